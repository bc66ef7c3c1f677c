#pragma once
// Withdrawals ("Sangria"), supplies ("Suprimento") and expenses ("Despesa")
// of the drawer during a shift: the logic of the screen "Operação com
// valores" without its window.
//
// Each operation draws one movement number and then writes, in one
// transaction, its movement line of the shift (`pdv1`), its cash-book rows
// (`caixa`) and, for an expense, its row of the shop's expenses
// (`despesas`): all of it or nothing. The settings an operation needs are
// read and checked before anything is written. The activity log line and
// the receipt come after the commit, so neither tells of money that was
// not recorded.
//
// User-interface thread.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "cash/movimento.h"
#include "data/acesso.h"
#include "data/database.h"
#include "data/prompt.h"
#include "link/registralog.h"
#include "printing/impressao.h"

namespace balcora::cash {

inline constexpr int kAcessoSuprimentoAlto = 217;  // a supply above R$ 1.000,00
inline constexpr int kAcessoTelaSangria = 218;     // the screen itself
inline constexpr double kLimiteSuprimento = 1000.00;

// What the operator typed on the screen.
struct Lancamento {
    double valor = 0;  // at two decimals, as the field shows it
    QString forma;
    QString descricao;
    QString documento;
};

// The screen's fixed fields on activation.
struct CabecalhoSuprimento {
    bool turno = false;  // the shift row was found (otherwise the fields stay empty)
    int operador = 0;    // who opened the shift
    QString nomeoperador;
    int autorizou = 0;   // who authorised opening the screen (`quem`)
    QString nomeautorizou;
    QString forma;       // path.WQ_formatroco
};

class OperacoesCaixa {
public:
    // REQUIRES: every reference outlives the object; `caixa.turno_numero`
    // is the open shift.
    OperacoesCaixa(data::Database& banco, data::Database& dblocal, data::OperatorPrompt& prompt,
                   data::Operador& operador, link::RegistroAtividades& log,
                   printing::Impressao& impressao, Caixa caixa)
        : banco_(banco),
          dblocal_(dblocal),
          prompt_(prompt),
          op_(operador),
          log_(log),
          impressao_(impressao),
          caixa_(std::move(caixa)) {}

    CabecalhoSuprimento ativa();
    // The description of the payment form whose shortcut is `letra` (upper
    // case); empty when none.
    QString formaDoAtalho(QChar letra);

    // Each returns true when the operation was recorded (the screen then
    // closes); false when it was refused or failed, with the operator told
    // (a withdrawal with no amount or form says nothing). A failed recording
    // is told and leaves nothing written; only drawing the movement number
    // raises DatabaseError (the screen's guard tells it).
    bool suprimento(const Lancamento& l, const QDateTime& agora);
    bool sangria(const Lancamento& l, const QDateTime& agora);
    bool despesa(const Lancamento& l, const QDateTime& agora);

    // The receipts, as printed.
    QStringList comprovantesangria(const Lancamento& l, const QDateTime& agora);
    QStringList comprovantesuprimento(const Lancamento& l, const QDateTime& agora);

private:
    bool grava(const std::vector<data::BoundStatement>& lote);
    void imprimeEnquanto(const QString& pergunta, const QStringList& linhas);
    QString nomefuncionario(int codigo);

    data::Database& banco_;
    data::Database& dblocal_;
    data::OperatorPrompt& prompt_;
    data::Operador& op_;
    link::RegistroAtividades& log_;
    printing::Impressao& impressao_;
    Caixa caixa_;
};

// The toolbar's "Registrar sangria, suprimento ou despesa": refused on a
// pre-sale terminal; otherwise access 218, asking a password only when the
// terminal asks passwords. True when the screen may open.
bool podeabrirsuprimento(data::Database& dblocal, data::Acesso& acesso, data::Operador& operador,
                         data::OperatorPrompt& prompt);

}  // namespace balcora::cash
