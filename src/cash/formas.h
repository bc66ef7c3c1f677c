#pragma once
// The kinds of payment (`formas.evento`) as one table. A payment form's kind
// is stored as an integer in `formas`, on every payment line (`venda1`,
// `cupom2`) and, as the movement's own event, in `pdv1`: the integers
// below are stored data and never change. Everything the terminal decides
// by the kind reads its profile here: the names shown, what the closing
// screen does with a payment, what the recording writes besides the
// payment row, the movement line's status by operation, the receipt's tag,
// whether it is a card.
//
// A new kind is a new enumerator and a new row of the table (formas.cpp);
// the closing screen only changes when the kind needs a dialog of its own
// (a new `Pagamento`).
//
// The NFC-e's means of payment (`tPag`) is not a matter of the kind: the
// form chooses it by its own `forma_nfe_nfce`; its codes are here too.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace balcora::data {
class Database;
}

namespace balcora::cash {

// `formas.evento`; returned goods carry 99 on their payment line. A form
// not found in `formas` reads as −1, which is no kind.
enum class Evento : int {
    Caixa = 0,           // "Lcto.Caixa": into the cash drawer
    Receber = 1,         // "Ct.Receber": receivable instalments
    Tef = 2,             // "TEF Integrado": card through the TEF client
    CartaoEncargo = 3,   // "Cartao POS - c/encargo": stand-alone card machine, with a charge
    CartaoDigitado = 4,  // "TEF ou POS digitável": card data typed by the operator
    Vale = 5,            // "VALE": a purchase voucher issued earlier
    Nenhuma = 6,         // "Nenhuma ação": no cash effect
    Convenio = 7,        // "Convênio": the customer's agreement account
    Devolucao = 99,      // goods returned in the sale
};

// What the closing screen does with a payment in a form of the kind.
enum class Pagamento {
    Simples,           // one line of the amount
    Parcelas,          // the instalment panel
    TefIntegrado,      // one line; at most one card line per sale; charged at F12
    CartaoComEncargo,  // one line of the amount plus the card charge
    CartaoDigitado,    // the typed-card dialog writes the line
    Vale,              // the voucher dialog: the voucher's whole value
    Convenio,          // sales only, with a customer
};

// What the recording writes for a line besides its payment row and its
// movement line.
enum class Registro {
    Nenhum,
    Receber,    // a receivable (`cr`) of the line
    BaixaVale,  // the voucher (`cp` of type 3) is used up
    Convenio,   // the sale goes to the customer's agreement account (`ficha`)
};

struct PerfilEvento {
    Evento evento;
    const char* nomeForma;  // in the form list ("Ação para a forma de pagamento"); "" for none
    const char* nomeLinha;  // on payment lines ("TEF" for every card); "" for none
    // On the sale's receipt, between the form and the value; nullptr: the
    // line's due date.
    const char* comprovante;
    bool cartao;       // a card: one per sale with TEF, the finished sale asks for its NFC-e
    bool pagoNaHora;   // `pgto` of a line of the kind: false for what is paid later
    bool credito;      // counts in the customer's credit check
    bool gaveta;       // money into the drawer: it opens once the sale is recorded
    Pagamento pagamento;
    Registro registro;
    // The movement line (`pdv1`) of a line: its status by operation type
    // (columns: 0 sale / 1 or 2 / 5 / 6 or 7 / any other type), the event
    // it carries and the width of its document number (`coo`).
    std::array<int, 5> status;
    Evento eventoMovimento;
    int digitosCoo;

    constexpr int codigo() const { return int(evento); }
    int statusPdv(int tipo_operacao) const;
};

// Every kind, in code order.
inline constexpr std::array kEventos{Evento::Caixa, Evento::Receber,       Evento::Tef,
                                     Evento::CartaoEncargo, Evento::CartaoDigitado,
                                     Evento::Vale,  Evento::Nenhuma,       Evento::Convenio,
                                     Evento::Devolucao};

const PerfilEvento& perfil(Evento evento);
// The profile of a stored code; nullptr for a code that is no kind.
const PerfilEvento* perfil(int evento);
// The same for a column read from a row: null reads as −1 (no kind).
const PerfilEvento* perfil(const QVariant& evento);

// The kind's names; empty for a code that is no kind.
QString nomeForma(int evento);
QString nomeLinha(int evento);
// Whether a stored code is a card kind.
bool cartao(int evento);
// `pgto` of a line of the code: true for a code that is no kind.
bool pagoNaHora(int evento);
// Whether a stored code is receivable instalments (its due date may change,
// it becomes a `cr` row and a page of the instalment booklet).
bool parcela(int evento);

// The NFC-e's means of payment of a form's `forma_nfe_nfce`: 0 to 8 give
// "01" cash, "02" cheque, "03" credit card, "04" debit card, "05" store
// credit, "10" food, "11" meal, "12" gift, "13" fuel voucher; null, −1 or
// anything else "99" (others). Index 9 (trade bill, "14") is no means of the
// NFC-e, which refuses it: "99" too. `codigo` (the form's `NFCe_tPag`), when
// it is a means the NFC-e accepts, wins over the index: it is how a form says
// PIX ("17"), bank slip ("15"), transfer ("18") and the others.
QString tPag(const QVariant& forma_nfe_nfce, const QVariant& codigo = {});
// The means the NFC-e accepts: 01–05, 10–13, 15–20, 90, 99.
bool tPagNfce(const QString& tPag);
// "03", "04" and "17" (dynamic PIX): the note must carry the payment's card group.
bool tPagCartao(const QString& tPag);
// The card forms (a card kind, or a card means of the NFC-e) that name no
// acquirer's CNPJ (`CNPJ_credenciadora`): their integrated payments reach
// the note without one whenever the TEF answer carries none, which the
// stricter states refuse. Descriptions, in code order.
QStringList formasCartaoSemCredenciadora(data::Database& banco);

}  // namespace balcora::cash
