/*
 * Carries out the drawer's supplies, withdrawals and expenses for the open shift and builds their
 * 40-column receipts. Each operation checks what was typed and the settings it needs, draws a
 * movement number, and builds one batch of inserts: the pdv1 line through lancapdv1Instrucao, then
 * its caixa rows and, for an expense, a despesas row. It hands the batch to grava to run in one
 * transaction. Only after grava succeeds does it write the activity-log line and offer the
 * receipt, which is reprinted for as long as the operator answers yes. podeabrirsuprimento decides
 * whether the screen may open before any of this runs.
 */
#include "cash/suprimento.h"

#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/transaction.h"
#include "data/valores.h"

namespace balcora::cash {

namespace {

// The detail text passed to alerta by the messages that have no detail of their own.
constexpr char kSemLinha[] = "* * *";

// Drops the milliseconds so the cash-book hour is stored to the second, e.g. 14:05:09.873 becomes
// 14:05:09.
QTime aosegundo(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

// The timestamp in the log lines: day/month/year, then 24-hour time to the second.
QString quando(const QDateTime& agora) { return agora.toString("dd/MM/yyyy HH:mm:ss"); }

// An account of `sistema` that falls back to `padrao` when empty.
QVariant conta(const data::Row& sistema, const char* coluna, int padrao) {
    // A null column means the setting is unset; any other value is converted to int, so a stored
    // account of 3 gives QVariant(3), and a null contasangria gives the default 1.
    const QVariant v = sistema.value(coluna);
    return v.isNull() ? QVariant(padrao) : QVariant(v.toInt());
}

}  // namespace

// When no pdv row has the shift number, the header is returned with turno false and every other
// field empty or zero.
CabecalhoSuprimento OperacoesCaixa::ativa() {
    CabecalhoSuprimento c;
    // LEFT JOIN keeps the shift row even when its opener has no funcion row; nome then comes back
    // null and reads as an empty string.
    const auto pdv = banco_.selectOne(
        "SELECT pdv.codigo, funcion.nome FROM pdv LEFT JOIN funcion ON funcion.codigo=pdv.codigo "
        "WHERE pdv.numero=?",
        {caixa_.turno_numero});
    if (!pdv) return c;
    c.turno = true;
    c.operador = pdv->value("codigo").toInt();
    c.nomeoperador = pdv->value("nome").toString();
    c.autorizou = op_.quem;
    c.nomeautorizou = op_.nomequem;
    // The form is read from the terminal's local database, not from the shop's.
    c.forma = dblocal_.scalar("SELECT WQ_formatroco FROM path").toString();
    return c;
}

// The letter is upper-cased first, so 'd' and 'D' look up the same shortcut. Forms with no
// description are skipped, and ORDER BY fixes which description comes first when several forms
// share one shortcut.
QString OperacoesCaixa::formaDoAtalho(QChar letra) {
    return banco_
        .scalar("SELECT descricao FROM formas WHERE atalho=? AND descricao IS NOT NULL AND descricao<>'' "
                "ORDER BY descricao",
                {QString(letra.toUpper())})
        .toString();
}

QString OperacoesCaixa::nomefuncionario(int codigo) {
    return banco_.scalar("SELECT nome FROM funcion WHERE codigo=?", {codigo}).toString();
}

// The statements run in their given order inside one transaction. A DatabaseError from any of them
// or from the commit skips commit(), so the batch is not kept. The operator hears a beep and sees
// the error message, and the caller gets false. Any other exception passes through.
bool OperacoesCaixa::grava(const std::vector<data::BoundStatement>& lote) {
    try {
        data::Transaction tx(banco_);
        for (const data::BoundStatement& s : lote) banco_.exec(s.sql, s.params);
        tx.commit();
        return true;
    } catch (const data::DatabaseError& e) {
        prompt_.beep();
        prompt_.alerta("O lançamento não foi gravado !", data::Mensagem, e.message());
        return false;
    }
}

// Prints once per yes answer and stops at the first no, so the operator may get zero, one or
// several copies.
void OperacoesCaixa::imprimeEnquanto(const QString& pergunta, const QStringList& linhas) {
    while (prompt_.alerta(pergunta, data::Pergunta, kSemLinha)) impressao_.imprimetexto(linhas);
}

bool OperacoesCaixa::suprimento(const Lancamento& l, const QDateTime& agora) {
    // The negated comparison also refuses a NaN amount, and zero or negative amounts fail it too.
    if (!(l.valor > 0) || l.forma.isEmpty()) {
        prompt_.beep();
        prompt_.alerta("Não foi especificado valor para o suprimento !", data::Mensagem, kSemLinha);
        return false;
    }
    // Only amounts strictly above the limit need authorisation; exactly 1000.00 goes straight
    // through. Past a yes, the true argument makes pedesenha ask a password even on terminals that
    // normally skip it.
    if (l.valor > kLimiteSuprimento) {
        prompt_.beep();
        if (!prompt_.alerta("O valor do suprimento é acima de R$ 1.000,00. Deseja continuar ?!",
                            data::Pergunta, kSemLinha))
            return false;
        data::Acesso acesso(banco_, prompt_, op_);
        if (!acesso.pedesenha(kAcessoSuprimentoAlto, true)) {
            prompt_.beep();
            prompt_.alerta("Usuário não aurtorizado a realizar a operação! (217)", data::Mensagem, kSemLinha);
            return false;
        }
    }
    // The settings are read and the movement number is drawn before the transaction begins. A
    // DatabaseError from proximomovimento therefore escapes this method untold, with nothing yet
    // written.
    const QString formatroco = dblocal_.scalar("SELECT WQ_formatroco FROM path").toString();
    const QVariant contacaixa = banco_.scalar("SELECT contacaixa FROM sistema");
    const double n = data::proximomovimento(banco_);
    const data::SchemaCatalog& cat = banco_.catalog();
    // The drawer receives the change form's money; the cash book gives out
    // the form typed.
    const std::vector<data::BoundStatement> lote{
        lancapdv1Instrucao(cat, caixa_, agora,
                           {StatusSuprimento, 0, 0, n, l.valor, 0, formatroco, l.documento, l.descricao},
                           op_.quem),
        data::buildInsert(cat, "caixa",
                          {{"data", agora.date()},
                           {"hora", aosegundo(agora.time())},
                           {"descricao", "SUPRIMENTO - " + l.descricao},
                           {"documento", l.documento},
                           {"entrada", 0.0},
                           {"saida", l.valor},
                           {"forma", l.forma},
                           {"movimento", n},
                           {"movimentocaixa", n},
                           {"id", 71},
                           {"terminal", caixa_.terminal},
                           {"status", "INCLUSÃO"},
                           {"origem", "WQ BALCAO"},
                           {"caixa", contacaixa.isNull() ? QVariant(1) : QVariant(contacaixa.toInt())},
                           {"serial", caixa_.endereco},
                           {"operador", op_.Venda_Atendente_Codigo}})};
    // Nothing is logged or printed when recording fails, so neither the log nor a receipt tells of
    // an unrecorded supply.
    if (!grava(lote)) return false;
    // The log names the change form recorded on the pdv1 line, not the form the operator typed.
    log_.registralog("SUPRIMENTO REALIZADO EM " + quando(agora) + " R$ " + data::Valor2d(l.valor).trimmed() +
                     " FORMA.:" + formatroco);
    imprimeEnquanto("Imprimir comprovante do suprimento ?!", comprovantesuprimento(l, agora));
    return true;
}

bool OperacoesCaixa::sangria(const Lancamento& l, const QDateTime& agora) {
    // Unlike supply and expense, a missing amount or form is refused here with no beep or message.
    if (!(l.valor > 0) || l.forma.isEmpty()) return false;
    // When sistema has no contacaixa, the cash-book row is booked to account 1.
    const QVariant contacaixa = banco_.scalar("SELECT contacaixa FROM sistema");
    const double n = data::proximomovimento(banco_);
    const data::SchemaCatalog& cat = banco_.catalog();
    // The drawer gives the money out; the cash book receives it.
    const std::vector<data::BoundStatement> lote{
        lancapdv1Instrucao(cat, caixa_, agora,
                           {StatusSangria, 0, 0, n, 0, l.valor, l.forma, l.documento, l.descricao},
                           op_.quem),
        data::buildInsert(cat, "caixa",
                          {{"data", agora.date()},
                           {"descricao", l.descricao},
                           {"documento", l.documento},
                           {"forma", l.forma},
                           {"entrada", l.valor},
                           {"saida", 0.0},
                           {"movimento", n},
                           {"movimentocaixa", n},
                           {"status", "INCLUSÃO"},
                           {"origem", "BALCAO"},
                           {"hora", aosegundo(agora.time())},
                           {"id", 81},
                           {"terminal", caixa_.terminal},
                           {"caixa", contacaixa.isNull() ? QVariant(1) : QVariant(contacaixa.toInt())},
                           {"serial", caixa_.endereco},
                           {"operador", op_.Venda_Atendente_Codigo}})};
    // As with a supply, a failed batch stops here, before the log and the receipt.
    if (!grava(lote)) return false;
    log_.registralog("SANGRIA REALIZADA EM " + quando(agora) + " R$ " + data::Valor2d(l.valor).trimmed() +
                     " FORMA.:" + l.forma + (l.descricao.isEmpty() ? QString() : " Obs:" + l.descricao));
    imprimeEnquanto("Imprimir o comprovante da Sangria ?!", comprovantesangria(l, agora));
    return true;
}

bool OperacoesCaixa::despesa(const Lancamento& l, const QDateTime& agora) {
    // An expense needs all four fields, document and description included, whereas a withdrawal
    // needs only amount and form.
    if (l.forma.isEmpty() || !(l.valor > 0) || l.descricao.isEmpty() || l.documento.isEmpty()) {
        prompt_.beep();
        prompt_.alerta("Falta dados para efetivar o lançamento !", data::Mensagem, kSemLinha);
        return false;
    }
    // The cost centres and the account of an expense have no default: an
    // expense booked to no centre would be lost to the back office, so the
    // shop's settings are checked before anything is drawn or written.
    const auto sistema = banco_.selectOne("SELECT contacaixa, contasangria, cccaixa, ccdespesas FROM sistema");
    // When sistema has no row at all, all three column names are listed as missing.
    QStringList faltam;
    for (const char* c : {"cccaixa", "ccdespesas", "contacaixa"})
        if (!sistema || sistema->value(c).isNull()) faltam << c;
    if (!faltam.isEmpty()) {
        prompt_.beep();
        prompt_.alerta("Centro de custo ou conta do caixa não configurados !", data::Mensagem,
                       "Falta em sistema: " + faltam.join(", "));
        return false;
    }
    const double n = data::proximomovimento(banco_);
    // The movement number rounded to an int becomes nro, shared by the second caixa row and the
    // despesas row; e.g. a drawn 1532.0 gives nro 1532.
    const int r = static_cast<int>(qRound64(n));
    // Only contasangria has a default (1); the three columns checked above are used as read.
    const QVariant contasangria = conta(*sistema, "contasangria", 1);
    // cccaixa goes on the cash-book entry and ccdespesas on both the cash-book exit and the
    // expense row.
    const QVariant cccaixa = sistema->value("cccaixa").toInt();
    const QVariant ccdespesas = sistema->value("ccdespesas").toInt();
    const QDate hoje = agora.date();
    const QTime hora = aosegundo(agora.time());
    const data::SchemaCatalog& cat = banco_.catalog();
    // The money leaves the drawer as a withdrawal, enters the cash book and
    // leaves it again as the expense.
    const std::vector<data::BoundStatement> lote{
        lancapdv1Instrucao(cat, caixa_, agora,
                           {StatusSangria, 0, 0, n, 0, l.valor, l.forma, l.documento, l.descricao},
                           op_.quem),
        data::buildInsert(cat, "caixa",
                          {{"data", hoje},
                           {"descricao", l.descricao},
                           {"documento", l.documento},
                           {"forma", l.forma},
                           {"entrada", l.valor},
                           {"saida", 0.0},
                           {"movimento", n},
                           {"movimentocaixa", n},
                           {"status", "INCLUSÃO"},
                           {"origem", "BALCAO"},
                           {"hora", hora},
                           {"id", 81},
                           {"terminal", caixa_.terminal},
                           {"caixa", contasangria},
                           {"serial", caixa_.endereco},
                           {"operador", op_.Venda_Atendente_Codigo},
                           {"cc", cccaixa}}),
        data::buildInsert(cat, "caixa",
                          {{"nro", r},
                           {"data", hoje},
                           {"hora", hora},
                           {"descricao", l.descricao},
                           {"documento", l.documento},
                           {"entrada", 0.0},
                           {"saida", l.valor},
                           {"forma", l.forma},
                           {"movimento", n},
                           {"movimentocaixa", n},
                           {"id", 10},
                           {"terminal", caixa_.terminal},
                           {"status", "INCLUSÃO"},
                           {"origem", "DESPESAS"},
                           {"caixa", contasangria},
                           {"serial", caixa_.endereco},
                           {"operador", op_.quem},
                           {"cc", ccdespesas}}),
        data::buildInsert(cat, "despesas",
                          {{"nro", r},
                           {"data", hoje},
                           {"descricao", l.descricao},
                           {"documento", l.documento},
                           {"valor", l.valor},
                           {"forma", l.forma},
                           {"movimento", n},
                           {"movimentocaixa", n},
                           {"classe", 2},
                           {"conta", sistema->value("contacaixa").toInt()},
                           {"cc", ccdespesas}})};
    // All four inserts commit together or none do; the log and receipt follow only a commit.
    if (!grava(lote)) return false;
    log_.registralog("DESPESA REALIZADA EM " + quando(agora) + " R$ " + data::Valor2d(l.valor).trimmed() +
                     " FORMA.:" + l.forma + (l.descricao.isEmpty() ? QString() : " Obs:" + l.descricao));
    // An expense offers the same receipt as a withdrawal.
    imprimeEnquanto("Imprimir o comprovante da Sangria ?!", comprovantesangria(l, agora));
    return true;
}

QStringList OperacoesCaixa::comprovantesangria(const Lancamento& l, const QDateTime& agora) {
    // The receipt is built from the printer model current when it is asked for.
    const printing::ModeloImpressora m = impressao_.modelo();
    const auto pdv = banco_.selectOne(
        "SELECT pdv.codigo, funcion.nome FROM pdv LEFT JOIN funcion ON funcion.codigo=pdv.codigo "
        "WHERE pdv.numero=?",
        {caixa_.turno_numero});
    // Signature lines are 35 wide inside the 40-wide frame of dashes.
    const QString traco(40, '-');
    return {traco,
            m.expandidoLiga + "    S A N G R I A   " + m.expandidoDesliga,
            traco,
            "Terminal..:" + caixa_.terminal + " Turno Nr.:" + QString::number(caixa_.turno_numero),
            "Aut. por..:" + QString::number(op_.quem) + " " + nomefuncionario(op_.quem),
            "Operador..:" + (pdv ? pdv->value("codigo").toString() + " " + pdv->value("nome").toString()
                                 : QString()),
            "Data......:" + agora.date().toString("dd/MM/yyyy"),
            "Hora......:" + agora.time().toString("HH:mm:ss"),
            "Descricao.:" + l.descricao,
            "Valor R$..:" + data::Valor2d(l.valor).trimmed(),
            "Forma.....:" + l.forma,
            traco,
            " ",
            QString(35, '_'),
            "Assinatura do responsavel",
            " ",
            QString(35, '_'),
            "Assinatura do Operador"};
}

QStringList OperacoesCaixa::comprovantesuprimento(const Lancamento& l, const QDateTime& agora) {
    const printing::ModeloImpressora m = impressao_.modelo();
    const auto pdv = banco_.selectOne(
        "SELECT pdv.numero, pdv.codigo, pdv.terminal, funcion.nome FROM pdv LEFT JOIN funcion "
        "ON funcion.codigo=pdv.codigo WHERE pdv.numero=?",
        {caixa_.turno_numero});
    // Each field reads empty when the shift row is missing, so the receipt still prints with blank
    // operator, terminal and shift number.
    const auto campo = [&pdv](const char* c) { return pdv ? pdv->value(c).toString() : QString(); };
    const QString traco(40, '-');
    return {traco,
            m.expandidoLiga + " S U P R I M E N T O" + m.expandidoDesliga,
            traco,
            "Aut. por..:" + QString::number(op_.quem) + " " + op_.nomequem,
            "Operador..:" + campo("codigo") + " " + campo("nome"),
            "Terminal..:" + campo("terminal") + " Turno Nr.: " + campo("numero"),
            "Data......:" + agora.date().toString("dd/MM/yyyy"),
            "Hora......:" + agora.time().toString("HH:mm:ss"),
            "Descricao.:" + l.descricao,
            "Valor R$..:" + data::Valor2d(l.valor).trimmed(),
            "Forma.....:" + l.forma,
            traco,
            " ",
            " ",
            QString(35, '_'),
            "Assinatura do responsavel",
            " ",
            QString(35, '_'),
            "Assinatura do Operador"};
}

bool podeabrirsuprimento(data::Database& dblocal, data::Acesso& acesso, data::Operador& operador,
                         data::OperatorPrompt& prompt) {
    // isTrue builds the SQL truth test of WQ_prevenda. A pre-sale terminal is refused before any
    // password is asked.
    if (dblocal.scalar("SELECT " + data::isTrue("WQ_prevenda") + " FROM path").toBool()) {
        prompt.beep();
        prompt.alerta("O balcora não está habilitado para essa operação !", data::Mensagem, kSemLinha);
        return false;
    }
    // Whether access 218 asks a password follows the operator's pedirsenha flag, unlike the forced
    // password of a large supply.
    if (!acesso.pedesenha(kAcessoTelaSangria, operador.pedirsenha)) {
        prompt.beep();
        prompt.alerta("Usuário não autorizado a realizar a operação !", data::Mensagem, kSemLinha);
        return false;
    }
    return true;
}

}  // namespace balcora::cash
