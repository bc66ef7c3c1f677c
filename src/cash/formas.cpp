/*
 * Builds at compile time the table of payment-kind profiles declared in formas.h, and answers
 * lookups on it by stored integer code. It also resolves the NFC-e means-of-payment code of a
 * form. `linha` gives one kind's row, `montaTabela` lays the rows out in the order of `kEventos`,
 * and a static_assert checks during the build that the table follows that order with strictly
 * rising codes. Every lookup scans `kTabela`, and the helpers that take an integer treat a code
 * with no row as no kind instead of failing.
 */
#include "cash/formas.h"

#include <QStringList>

#include "data/database.h"
#include "data/textos.h"

namespace balcora::cash {

namespace {

// The table, one case a kind: the compiler names a kind left out (the
// switch has no default). The integers are stored data.
// clang-format off
constexpr PerfilEvento linha(Evento e) {
    // Each case sets every member of PerfilEvento by designated initializers. `status` is later
    // read by statusPdv one column per operation type: a Caixa line of operation 6, for example,
    // takes status[3], which is 2.
    switch (e) {
        case Evento::Caixa:
            return {.evento = e, .nomeForma = "Lcto.Caixa", .nomeLinha = "Lcto.Caixa",
                    .comprovante = " *>PAGO<*  ", .cartao = false, .pagoNaHora = true,
                    .credito = false, .gaveta = true,
                    .pagamento = Pagamento::Simples, .registro = Registro::Nenhum,
                    .status = {1, 7, 9, 2, 9}, .eventoMovimento = Evento::Caixa, .digitosCoo = 9};
        case Evento::Receber:
            return {.evento = e, .nomeForma = "Ct.Receber", .nomeLinha = "Ct.Receber",
                    .comprovante = nullptr, .cartao = false, .pagoNaHora = false,
                    .credito = true, .gaveta = false,
                    .pagamento = Pagamento::Parcelas, .registro = Registro::Receber,
                    .status = {30, 7, 9, 2, 99}, .eventoMovimento = Evento::Receber, .digitosCoo = 9};
        // The three card kinds (2, 3, 4) share the line name "TEF", a six-digit `coo` and
        // eventoMovimento Caixa, so their movement lines carry event 0 and not their own code.
        case Evento::Tef:
            return {.evento = e, .nomeForma = "TEF Integrado", .nomeLinha = "TEF",
                    .comprovante = "*>CARTAO<* ", .cartao = true, .pagoNaHora = true,
                    .credito = false, .gaveta = false,
                    .pagamento = Pagamento::TefIntegrado,
                    .registro = Registro::Nenhum, .status = {1, 7, 9, 0, 0},
                    .eventoMovimento = Evento::Caixa, .digitosCoo = 6};
        case Evento::CartaoEncargo:
            return {.evento = e, .nomeForma = "Cartao POS - c/encargo", .nomeLinha = "TEF",
                    .comprovante = "*>CARTAO<* ", .cartao = true, .pagoNaHora = true,
                    .credito = false, .gaveta = false,
                    .pagamento = Pagamento::CartaoComEncargo,
                    .registro = Registro::Nenhum, .status = {1, 7, 9, 0, 0},
                    .eventoMovimento = Evento::Caixa, .digitosCoo = 6};
        case Evento::CartaoDigitado:
            return {.evento = e, .nomeForma = "TEF ou POS digitável", .nomeLinha = "TEF",
                    .comprovante = "*>CARTAO<* ", .cartao = true, .pagoNaHora = true,
                    .credito = false, .gaveta = false,
                    .pagamento = Pagamento::CartaoDigitado,
                    .registro = Registro::Nenhum, .status = {1, 7, 9, 0, 0},
                    .eventoMovimento = Evento::Caixa, .digitosCoo = 6};
        case Evento::Vale:
            return {.evento = e, .nomeForma = "VALE", .nomeLinha = "VALE/CONTRAVALE",
                    .comprovante = " *>VALE<*  ", .cartao = false, .pagoNaHora = false,
                    .credito = false, .gaveta = false,
                    .pagamento = Pagamento::Vale, .registro = Registro::BaixaVale,
                    .status = {1, 7, 9, 2, 9}, .eventoMovimento = Evento::Vale, .digitosCoo = 6};
        case Evento::Nenhuma:
            return {.evento = e, .nomeForma = "Nenhuma ação", .nomeLinha = "",
                    .comprovante = " *>TROCA<*  ", .cartao = false, .pagoNaHora = true,
                    .credito = false, .gaveta = false,
                    .pagamento = Pagamento::Simples, .registro = Registro::Nenhum,
                    .status = {6, 7, 9, 2, 9}, .eventoMovimento = Evento::Nenhuma, .digitosCoo = 6};
        // Convênio counts in the credit check, and its movement line carries the Receber event (1)
        // instead of its own code 7.
        case Evento::Convenio:
            return {.evento = e, .nomeForma = "Convênio", .nomeLinha = "CONVENIO",
                    .comprovante = " >CONVENIO<", .cartao = false, .pagoNaHora = true,
                    .credito = true, .gaveta = false,
                    .pagamento = Pagamento::Convenio, .registro = Registro::Convenio,
                    .status = {30, 7, 9, 2, 9}, .eventoMovimento = Evento::Receber, .digitosCoo = 6};
        case Evento::Devolucao:
            // Never a form's kind: the returned-goods line of the closing.
            return {.evento = e, .nomeForma = "", .nomeLinha = "",
                    .comprovante = ">DEVOLUCAO<", .cartao = false, .pagoNaHora = true,
                    .credito = false, .gaveta = false,
                    .pagamento = Pagamento::Simples, .registro = Registro::Nenhum,
                    .status = {6, 7, 9, 2, 9}, .eventoMovimento = Evento::Nenhuma, .digitosCoo = 6};
    }
    // Only a value outside the named enumerators reaches here. `montaTabela` passes only members
    // of `kEventos`, all of which have a case, so the table never holds this empty row.
    return {};
}
// clang-format on

constexpr auto montaTabela() {
    // The array is value-initialised first so the loop can assign each slot inside a constant
    // expression; slot i holds the profile of kEventos[i].
    std::array<PerfilEvento, kEventos.size()> t{};
    for (std::size_t i = 0; i < kEventos.size(); ++i) t[i] = linha(kEventos[i]);
    return t;
}

constexpr auto kTabela = montaTabela();

// Two rules are checked for every slot: the row at i is the kind at kEventos[i], and each code is
// greater than the one before. A kind listed twice or out of order therefore fails the build,
// while codes 0 to 7 followed by 99 pass.
constexpr bool emOrdem() {
    for (std::size_t i = 0; i < kTabela.size(); ++i) {
        if (kTabela[i].evento != kEventos[i]) return false;
        if (i > 0 && kTabela[i - 1].codigo() >= kTabela[i].codigo()) return false;
    }
    return true;
}
static_assert(emOrdem(), "every kind once, in code order");

// The NFC-e's means of payment by `forma_nfe_nfce` 0..9.
constexpr const char* kTPag[] = {"01", "02", "03", "04", "05", "10", "11", "12", "13"};

}  // namespace

// Maps an operation type to one of the five status columns; types 3, 4, anything above 7 and
// negatives fall to column 4. For Receber, type 5 gives 9 and type 3 gives 99.
int PerfilEvento::statusPdv(int tipo_operacao) const {
    switch (tipo_operacao) {
        case 0: return status[0];
        case 1: case 2: return status[1];
        case 5: return status[2];
        case 6: case 7: return status[3];
        default: return status[4];
    }
}

// Linear scan over the nine rows. It returns a pointer into the static table, valid for the whole
// program, or nullptr for −1 or any code not listed.
const PerfilEvento* perfil(int evento) {
    for (const PerfilEvento& p : kTabela)
        if (p.codigo() == evento) return &p;
    return nullptr;
}

// Dereferences without a check, relying on the kind being one of the rows of `kTabela`.
const PerfilEvento& perfil(Evento evento) { return *perfil(int(evento)); }

// Without the null test a null column would read as 0 through toInt and match Caixa.
const PerfilEvento* perfil(const QVariant& evento) {
    return evento.isNull() ? nullptr : perfil(evento.toInt());
}

QString nomeForma(int evento) {
    const PerfilEvento* p = perfil(evento);
    return p ? QString::fromUtf8(p->nomeForma) : QString();
}

QString nomeLinha(int evento) {
    const PerfilEvento* p = perfil(evento);
    return p ? QString::fromUtf8(p->nomeLinha) : QString();
}

bool cartao(int evento) {
    const PerfilEvento* p = perfil(evento);
    return p && p->cartao;
}

// An unknown code counts as paid at once, the opposite of cartao and parcela, which answer false
// for it.
bool pagoNaHora(int evento) {
    const PerfilEvento* p = perfil(evento);
    return !p || p->pagoNaHora;
}

// In the table only Receber has registro Receber, so this is true for code 1 alone.
bool parcela(int evento) {
    const PerfilEvento* p = perfil(evento);
    return p && p->registro == Registro::Receber;
}

bool tPagNfce(const QString& tPag) {
    static const QStringList validos = {"01", "02", "03", "04", "05", "10", "11", "12", "13", "15",
                                        "16", "17", "18", "19", "20", "90", "99"};
    return validos.contains(tPag);
}

// The form's own code wins when it is one the NFC-e accepts; otherwise the index chooses from
// kTPag. Codigo "17" with index 0 gives "17"; codigo " 14 " trims to "14", which is refused, so
// index 2 gives "03"; index 9 or a null index gives "99".
QString tPag(const QVariant& forma_nfe_nfce, const QVariant& codigo) {
    const QString escolhido = codigo.isNull() ? QString() : codigo.toString().trimmed();
    if (tPagNfce(escolhido)) return escolhido;
    if (forma_nfe_nfce.isNull()) return QStringLiteral("99");
    const int f = forma_nfe_nfce.toInt();
    // kTPag holds nine entries, indices 0 to 8, so the bound keeps index 9 and negatives off the
    // array.
    return f >= 0 && f <= 8 ? QString::fromLatin1(kTPag[f]) : QStringLiteral("99");
}

bool tPagCartao(const QString& tPag) { return tPag == u"03" || tPag == u"04" || tPag == u"17"; }

// Reads every form in code order. A form counts as a card when its kind is a card kind or when its
// resolved tPag is 03, 04 or 17, so a PIX form of kind 0 is listed too. A form is listed by its
// trimmed description unless its CNPJ, as somentenumeros returns it, has exactly 14 characters.
QStringList formasCartaoSemCredenciadora(data::Database& banco) {
    QStringList formas;
    for (const data::Row& f : banco.select(QStringLiteral(
             "select descricao, evento, forma_nfe_nfce, NFCe_tPag, CNPJ_credenciadora from formas "
             "order by codigo"))) {
        const bool deCartao = (!f.at(1).isNull() && cartao(f.at(1).toInt())) ||
                              tPagCartao(tPag(f.at(2), f.at(3)));
        const QString cnpj = data::somentenumeros(f.at(4).toString());
        if (deCartao && cnpj.size() != 14) formas << f.at(0).toString().trimmed();
    }
    return formas;
}

}  // namespace balcora::cash
