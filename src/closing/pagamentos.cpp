/*
 * Reads payment forms and open purchase vouchers from the shop's database, keeps the sale's
 * payment lines in the local `venda1`, and does the card-charge arithmetic. Each PagamentosVenda
 * query rereads `venda1` through linhas(), so sums and checks see what adiciona, mudaVencimento
 * and atribuiTroco last wrote. Amounts are added as whole cents through centavos() before turning
 * back into money.
 */
#include "closing/pagamentos.h"

#include "data/sqltext.h"

namespace balcora::closing {

namespace {

// A NULL `evento` becomes −1, so a form with no kind is told apart from kind 0; other NULL columns
// read as 0, false or empty text.
Forma leForma(const data::Row& r) {
    Forma f;
    f.codigo = r.value("codigo").toInt();
    f.descricao = r.value("descricao").toString();
    f.evento = r.value("evento").isNull() ? -1 : r.value("evento").toInt();
    f.atalho = r.value("atalho").toString();
    f.taxa_encargo = r.value("taxa_encargo").toDouble();
    f.imprimeadicional = r.value("imprimeadicional").toBool();
    return f;
}

}  // namespace

std::optional<Forma> Forma::porDescricao(data::Database& banco, const QString& descricao) {
    const auto r = banco.selectOne("SELECT * FROM formas WHERE descricao=? ORDER BY codigo LIMIT 1",
                                   {descricao});
    if (!r) return std::nullopt;
    return leForma(*r);
}

std::optional<Forma> Forma::porAtalho(data::Database& banco, QChar letra) {
    // Several forms may share a shortcut letter; the lowest code wins.
    const auto r = banco.selectOne(
        "SELECT * FROM formas WHERE atalho=? AND descricao IS NOT NULL AND descricao<>'' "
        "ORDER BY codigo LIMIT 1",
        {QString(letra.toUpper())});
    if (!r) return std::nullopt;
    return leForma(*r);
}

std::vector<Forma> Forma::todas(data::Database& banco) {
    std::vector<Forma> r;
    for (const data::Row& row : banco.select("SELECT * FROM formas ORDER BY codigo"))
        r.push_back(leForma(row));
    return r;
}

std::optional<ValeCompras> ValeCompras::busca(data::Database& banco, const QString& numero) {
    // A blank number returns without a query; otherwise the trimmed number is matched, so " 123 "
    // finds document "123", and of several open vouchers the lowest `nro` wins.
    if (numero.trimmed().isEmpty()) return std::nullopt;
    const auto r = banco.selectOne("SELECT documento, codigo, nome, data, valor FROM cp "
                                   "WHERE tipo=3 AND " + data::isNotTrue("baixado") +
                                       " AND documento=? ORDER BY nro LIMIT 1",
                                   {numero.trimmed()});
    if (!r) return std::nullopt;
    ValeCompras v;
    v.numero = r->value("documento").toString();
    v.cliente = r->value("codigo").toInt();
    v.nome = r->value("nome").toString();
    v.data = r->value("data").toDate();
    v.valor = r2(r->value("valor").toDouble());
    return v;
}

// --- payment lines ------------------------------------------------------------------

void PagamentosVenda::adiciona(const LinhaPagamento& l) {
    // No rowid is written: the table assigns it, and linhas() reads it back so a line can be
    // addressed later.
    dblocal_.insert("venda1", {{"venc", l.venc},
                               {"valor", l.valor},
                               {"forma", l.forma},
                               {"pgto", l.pgto},
                               {"evento", l.evento},
                               {"numero", l.numero},
                               {"vlnominal", l.vlnominal},
                               {"saldo", l.saldo},
                               {"abatertroco", l.abatertroco},
                               {"valortroco", l.valortroco},
                               {"imprimeadicional", l.imprimeadicional},
                               {"imprimecarne", l.imprimecarne}});
}

std::vector<LinhaPagamento> PagamentosVenda::linhas() const {
    std::vector<LinhaPagamento> r;
    // Rowid order is the line order that "first" and "last" mean in atribuiTroco.
    for (const data::Row& row : dblocal_.select("SELECT rowid AS id, * FROM venda1 ORDER BY rowid")) {
        LinhaPagamento l;
        l.rowid = row.value("id").toLongLong();
        l.venc = row.value("venc").toDate();
        l.valor = row.value("valor").toDouble();
        l.forma = row.value("forma").toString();
        l.pgto = row.value("pgto").toBool();
        l.evento = row.value("evento").isNull() ? -1 : row.value("evento").toInt();
        l.numero = row.value("numero").toString();
        l.vlnominal = row.value("vlnominal");
        l.saldo = row.value("saldo");
        l.abatertroco = row.value("abatertroco").toBool();
        l.valortroco = row.value("valortroco").toDouble();
        l.imprimeadicional = row.value("imprimeadicional").toBool();
        l.imprimecarne = row.value("imprimecarne").toBool();
        r.push_back(l);
    }
    return r;
}

double PagamentosVenda::soma() const {
    qint64 c = 0;
    // Summing cents avoids binary drift: 0.10 and 0.20 add as 10 + 20 = 30 cents, giving 0.3.
    for (const LinhaPagamento& l : linhas()) c += centavos(l.valor);
    return double(c) / 100;
}

bool PagamentosVenda::tem(bool (*criterio)(const cash::PerfilEvento&)) const {
    for (const LinhaPagamento& l : linhas())
        if (const cash::PerfilEvento* p = cash::perfil(l.evento); p && criterio(*p)) return true;
    return false;
}

bool PagamentosVenda::temVale(const QString& numero) const {
    for (const LinhaPagamento& l : linhas()) {
        const cash::PerfilEvento* p = cash::perfil(l.evento);
        // Only voucher-settling lines count; the stored number is compared as is with the trimmed
        // argument.
        if (p && p->registro == cash::Registro::BaixaVale && l.numero == numero.trimmed()) return true;
    }
    return false;
}

double PagamentosVenda::credito() const {
    qint64 c = 0;
    for (const LinhaPagamento& l : linhas())
        if (const cash::PerfilEvento* p = cash::perfil(l.evento); p && p->credito)
            c += centavos(l.valor);
    return double(c) / 100;
}

bool PagamentosVenda::imprimeAdicional() const {
    for (const LinhaPagamento& l : linhas())
        if (l.imprimeadicional) return true;
    return false;
}

void PagamentosVenda::apagaTodas() { dblocal_.exec("DELETE FROM venda1"); }

void PagamentosVenda::mudaVencimento(qint64 rowid, const QDate& venc) {
    dblocal_.exec("UPDATE venda1 SET venc=? WHERE rowid=?", {venc, rowid});
}

void PagamentosVenda::atribuiTroco(double excesso, const QString& formatroco) {
    // A line marked by an earlier, refused attempt loses its mark too.
    dblocal_.exec("UPDATE venda1 SET saldo=valor, abatertroco=?, valortroco=?", {false, 0.0});
    if (centavos(excesso) <= 0) return;
    const std::vector<LinhaPagamento> ls = linhas();
    if (ls.empty()) return;
    const LinhaPagamento* alvo = nullptr;
    // First pass: the first line in the change form. Example: 50.00 in "Dinheiro" and 100.00 by
    // card, change 20.00 to "Dinheiro": the first line is marked, saldo 30.00.
    for (const LinhaPagamento& l : ls)
        if (!alvo && !formatroco.isEmpty() && l.forma == formatroco) alvo = &l;
    for (const LinhaPagamento& l : ls)
        if (!alvo && centavos(l.valor) > centavos(excesso)) alvo = &l;
    // When no line exceeds the change, the last line takes it, its saldo being its value minus the
    // change.
    if (!alvo) alvo = &ls.back();
    dblocal_.exec("UPDATE venda1 SET abatertroco=?, valortroco=?, saldo=? WHERE rowid=?",
                  {true, r2(excesso), r2(alvo->valor - excesso), alvo->rowid});
}

// --- card charge ----------------------------------------------------------------------

CalculoTaxa CalculoTaxa::de(double valor, double taxa) {
    // Value and rate are rounded first, then the charges come from the rate: 100 at 2.5 gives
    // charges 2.50 and total 102.50.
    CalculoTaxa c{r2(valor), r2(taxa), 0, 0};
    c.saiTaxa();
    return c;
}

void CalculoTaxa::saiTaxa() {
    vl_encargos = r2(valor * taxa / 100);
    total = r2(valor + vl_encargos);
}

void CalculoTaxa::saiEncargos() {
    // With a positive value the typed charges set the rate (100 with charges 3.00 gives rate
    // 3.00); otherwise the rate wins and the typed charges are overwritten.
    if (valor > 0) taxa = r2(vl_encargos / valor * 100);
    else vl_encargos = r2(valor * taxa / 100);
    total = r2(valor + vl_encargos);
}

void CalculoTaxa::saiTotal() {
    // A positive total sets the charges to total − value (100 and 105.00 give charges 5.00, rate
    // 5.00), keeping the rate when the value is 0. A total of zero or less is ignored and rebuilt
    // from the rate.
    if (total > 0) {
        vl_encargos = r2(total - valor);
        taxa = valor > 0 ? r2(vl_encargos / valor * 100) : taxa;
    } else {
        vl_encargos = r2(valor * taxa / 100);
    }
    total = r2(valor + vl_encargos);
}

bool CalculoTaxa::valido() const { return centavos(valor) > 0 && centavos(valor) <= centavos(total); }

}  // namespace balcora::closing
