/*
 * Runs the conference of a pre-sale as a small state machine fed by scanned codes. enter tells a
 * badge from a pre-sale code by its prefix and GTIN check digit. cracha sets the checker fields.
 * codigoPreVenda loads the record and has compara set confere_ by matching the terminal's counted
 * sale lines against the stored items. When all three flags first become true, aprova writes the
 * approval to the shop's database, guarded by the open condition, then empties the local sale
 * tables and resets the sale. ok runs the same approval by hand, or explains what is still
 * pending.
 */
#include "presale/conferencia.h"

#include <map>

#include "data/textos.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "presale/prevenda.h"
#include "sale/vendaatual.h"

namespace balcora::presale {

namespace {
// Quantities are compared in thousandths after ABNT rounding to 3 places, so differences below
// that do not count. Example: 0.0004 rounds to 0 and matches, while 0.001 gives 1 and does not.
qint64 milesimos(double q) { return qRound64(data::arredondaABNT(q, 3) * 1000); }
}  // namespace

Conferencia::Conferencia(sale::VendaAtual& venda)
    : venda_(venda), banco_(venda.banco()), dblocal_(venda.dblocal()), prompt_(venda.prompt()) {}

void Conferencia::avisa(const QString& texto) {
    prompt_.beep();
    prompt_.alerta(texto, data::Mensagem, QStringLiteral("* * *"));
}

Conferencia::Resultado Conferencia::enter(const QString& entrada) {
    const QString t = entrada.trimmed();
    // tinha records whether the conference was complete before this scan, so aprova runs only on
    // the scan that completes it. Scanning again once complete returns Nada instead of approving
    // twice.
    const bool tinha = completa();
    // Text with neither prefix, or with a bad check digit, changes nothing.
    if (t.startsWith("56") && data::validagtin(t)) cracha(t);
    else if (t.startsWith("52") && data::validagtin(t)) codigoPreVenda(t);
    if (!tinha && completa()) return aprova();
    return Resultado::Nada;
}

// An employee badge: the checker, when he holds access 216. Only the
// badge's employee code is used: no password travels here.
void Conferencia::cracha(const QString& t) {
    const auto f = banco_.selectOne("SELECT codigo, nome FROM funcion WHERE id = ?", {t});
    if (!f) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Usuário não encontrado !"), data::Mensagem, QStringLiteral("* * *"));
        return;
    }
    const int codigo = f->value("codigo").toInt();
    // Access 216 is counted in `acessos`. A badge of any other employee clears a checker already
    // identified, so a wrong badge undoes a right one.
    if (banco_.scalar("SELECT count(*) FROM acessos WHERE codigo = ? AND acesso = 216", {codigo}).toInt() > 0) {
        conferente_ = codigo;
        nomeConferente_ = f->value("nome").toString();
        identificado_ = true;
        return;
    }
    conferente_ = 0;
    nomeConferente_.clear();
    identificado_ = false;
    avisa(QStringLiteral("Conferente não encontrado para realizar a operação !"));
}

void Conferencia::codigoPreVenda(const QString& t) {
    // A new code throws away the previous record and comparison before the lookup, so a failed
    // lookup leaves nothing loaded.
    prevenda_.reset();
    nomeVendedor_.clear();
    linhas_.clear();
    carregada_ = confere_ = false;
    // Matches either the typed id or the generated identifier. Among several open records with
    // that code, the highest number wins.
    const auto p = banco_.selectOne(
        QString("SELECT * FROM pre WHERE (id = ? OR identificador = ?) AND %1 ORDER BY numero DESC LIMIT 1")
            .arg(kAberta),
        {t, t});
    if (!p) {
        avisa(QStringLiteral("Pré venda solicitada não encontrada ou não disponível para conferência !"));
        return;
    }
    prevenda_ = p;
    nomeVendedor_ = banco_.scalar("SELECT nome FROM funcion WHERE codigo = ?", {p->value("vendedor")}).toString();
    confere_ = compara(p->value("numero").toInt());
    carregada_ = true;
}

// Counted (the sale's lines) against stored (the pre-sale's product rows),
// product by product.
bool Conferencia::compara(int numero) {
    // porCodigo merges both sources by product code. ordem keeps the order in which codes were
    // first seen, counted products first, then those only in the pre-sale, and linhas_ follows it.
    std::map<int, LinhaConferencia> porCodigo;
    std::vector<int> ordem;
    // The first row seen for a code supplies its descriptive fields, so a product present in both
    // sources keeps the counted row's texts.
    const auto linha = [&](const data::Row& r) -> LinhaConferencia& {
        const int c = r.value("codigo").toInt();
        auto it = porCodigo.find(c);
        if (it == porCodigo.end()) {
            LinhaConferencia l;
            l.codigo = c;
            l.ref = r.value("ref").toString();
            l.barra = r.value("barra").toString();
            l.marca = r.value("marca").toString();
            l.descricao = r.value("descricao").toString();
            l.un = r.value("un").toString();
            it = porCodigo.emplace(c, l).first;
            ordem.push_back(c);
        }
        return it->second;
    };
    for (const data::Row& r : dblocal_.select(
             "SELECT codigo, sum(qtde) AS qtde, max(ref) AS ref, max(barra) AS barra, max(marca) AS marca, "
             "max(descricao) AS descricao, max(un) AS un FROM venda WHERE codigo > 0 GROUP BY codigo"))
        linha(r).qtde_conferida = r.value("qtde").toDouble();
    // Only the pre-sale's product rows are compared: tipo null or 0, and a positive code.
    for (const data::Row& r : banco_.select(
             "SELECT codigo, sum(qtde) AS qtde, max(ref) AS ref, max(marca) AS marca, max(descricao) AS descricao, "
             "max(un) AS un FROM pre1 WHERE nropre = ? AND coalesce(tipo, 0) = 0 AND codigo > 0 GROUP BY codigo",
             {numero}))
        linha(r).qtde_prevenda = r.value("qtde").toDouble();
    bool igual = true;
    for (int c : ordem) {
        LinhaConferencia& l = porCodigo[c];
        l.qtde_diferenca = l.qtde_prevenda - l.qtde_conferida;
        // A single product with a nonzero difference makes the whole comparison fail. This
        // includes a product counted but not stored, or stored but not counted. Example: stored 2,
        // counted 1.5 gives 0.5, which is 500 thousandths.
        if (milesimos(l.qtde_diferenca) != 0) igual = false;
        linhas_.push_back(l);
    }
    // An empty comparison, with nothing counted and nothing stored, never counts as matching.
    return igual && !linhas_.empty();
}

Conferencia::Resultado Conferencia::ok() {
    if (!completa()) {
        avisa(QStringLiteral("A conferência está pendente de alguma informação. Revise e tente novamente !"));
        return Resultado::Nada;
    }
    return aprova();
}

Conferencia::Resultado Conferencia::aprova() {
    const QDateTime agora = venda_.agora();
    const int numero = prevenda_->value("numero").toInt();
    {
        data::Transaction t(banco_);
        // The UPDATE repeats the open condition, so the approval lands only if the record is still
        // open at this moment. Exactly one row must change.
        const int n = banco_.exec(
            QString("UPDATE pre SET conferencia_aprovada = ?, conferente = ?, data_conferencia = ?, "
                    "hora_conferencia = ? WHERE numero = ? AND %1")
                .arg(kAberta),
            {true, conferente_, agora.date(), agora.time(), numero});
        if (n != 1) {
            // Taken or deleted meanwhile by another terminal.
            carregada_ = confere_ = false;
            prevenda_.reset();
            linhas_.clear();
            avisa(QStringLiteral("Pré venda solicitada não encontrada ou não disponível para conferência !"));
            return Resultado::Nada;
        }
        // The commit is reached only when exactly one row changed.
        t.commit();
    }
    // The counted goods were only for the comparison.
    {
        // Clearing the local tables is a separate transaction, run only after the shop's commit.
        data::Transaction t(dblocal_);
        dblocal_.exec("DELETE FROM venda");
        dblocal_.exec("DELETE FROM venda1");
        dblocal_.exec("DELETE FROM venda2");
        t.commit();
    }
    venda_.limpaDadosVenda();
    // The next sale starts with the attendant as its seller, before a new line is opened and the
    // totals are recomputed.
    venda_.Venda_Vendedor_Codigo = venda_.Venda_Atendente_Codigo;
    venda_.Venda_Vendedor_Nome = venda_.Venda_Atendente_Nome;
    venda_.novoprod();
    venda_.soma();
    return Resultado::Aprovada;
}

}  // namespace balcora::presale
