/*
 * Stores, loads, reopens, closes and deletes pre-sales and quotes. It moves data between the
 * terminal's local sale tables (venda, venda1, venda2) and the shop's pre, pre1 and pre2. Writes
 * are gathered in a StatementBatch. Its expected row counts make a concurrent change by another
 * terminal roll the whole batch back. reserva and libera pair each stock movement with the pre1
 * flag baixarestoque: reserva touches only rows not flagged, and libera only flagged ones.
 * gravaprevenda and gravaorcamento read the local sale and empty it after the run.
 * carregaprevendanro first claims a record, then copies it into the local sale.
 */
#include "presale/prevenda.h"

#include <QDir>
#include <QSet>

#include "closing/estoque.h"
#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "sale/vendaatual.h"

namespace balcora::presale {

namespace {

// Failure messages attached to statements whose expected row count is not met.
const char* const kOutroTerminal = "A pré venda selecionada já foi carregada em outro terminal !";
const char* const kNaoAberta = "A pré venda não está mais disponível para a operação !";

// Item rows whose goods a pre-sale holds: products (not titles, services or
// labour, whose codes are no product's) that are not returned goods.
const char* const kProdutoReservavel =
    "(tipo IS NULL OR tipo = 0) AND codigo > 0 AND devolucao IS NOT TRUE";

// Money rounded to 2 decimals by the ABNT rule.
double r2(double x) { return data::arredondaABNT(x, 2); }

// Sets column `c` of a row being built, in place when it is already there.
void poe(data::Values& v, const QString& c, const QVariant& x) {
    for (auto& e : v)
        if (e.first == c) {
            e.second = x;
            return;
        }
    v.push_back({c, x});
}

// A column read from the local database as it goes to the shop's: flags
// are integers on SQLite and booleans on PostgreSQL.
QVariant coluna(const data::Row& r, const char* c) {
    static const QSet<QString> flags{"mo", "promocao", "devolucao", "kit", "composto", "inteiro", "pgto",
                                     "abatertroco", "imprimeadicional", "imprimecarne", "baixarestoque"};
    const QVariant v = r[c];
    // Only the listed flags are converted. A null flag stays null rather than becoming false.
    if (flags.contains(QString::fromLatin1(c)) && !v.isNull()) return v.toBool();
    return v;
}

// Empty text is not a number, and any sign, space or separator rejects it, so toInt only ever sees
// digits.
bool soDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!c.isDigit()) return false;
    return true;
}

}  // namespace

ConfigPreVenda ConfigPreVenda::doPath(data::Database& dblocal) {
    ConfigPreVenda c;
    const auto r = dblocal.selectOne("SELECT " + data::isTrue("WQ_baixarestoqueprevenda") + ", " +
                                     data::isTrue("WQ_Ativar_Conferencia_de_PreVenda") + ", " +
                                     data::isTrue("PREVENDA_Imprimir_Cod_Barras") +
                                     ", idpdv1, idpdv2, idpdv3, idpdv4 FROM path");
    // Without a path row, the options keep ConfigPreVenda's defaults.
    if (!r) return c;
    c.baixarEstoque = r->at(0).toBool();
    c.conferencia = r->at(1).toBool();
    c.imprimirCodBarras = r->at(2).toBool();
    // The columns are read by position: the three flags at 0 to 2, then the four captions at 3 to
    // 6.
    for (int i = 0; i < 4; ++i) c.idpdv[i] = r->at(3 + i).toString();
    return c;
}

QString identificadorPreVenda(qint64 numero) {
    // Prefix 520 plus the number padded to 9 digits makes 12 digits, and the EAN-13 check digit
    // makes 13. Example: 42 gives 520000000042 followed by its check digit.
    const QString doze = "520" + data::zerosesquerda(numero, 9);
    return doze + data::digitoEAN13(doze);
}

QString situacao(const QVariant& status) {
    const QString s = status.toString();
    if (s == "A") return QStringLiteral("PRÉ VENDA MANIPULADA");
    if (s == "B") return QStringLiteral("PRÉ VENDA FINALIZADA");
    if (s == "O") return QStringLiteral("ORCAMMENTO");
    if (s == "P") return QStringLiteral("ORÇAMENTO FINALIZADO");
    // Any other status, 'C', empty and null included, reads as a plain pre-sale.
    return QStringLiteral("PRÉ VENDA");
}

PreVendas::PreVendas(sale::VendaAtual& venda, platform::Ambiente& ambiente, QString pasta,
                     ConfigPreVenda config)
    : venda_(venda),
      banco_(venda.banco()),
      dblocal_(venda.dblocal()),
      ambiente_(ambiente),
      pasta_(std::move(pasta)),
      config_(std::move(config)) {}

// Read again from `sistema` on each call.
int PreVendas::filial() { return banco_.scalar("SELECT filial FROM sistema").toInt(); }

// Pre-sales and quotes share the movement counter with the sales: every
// terminal draws from it, so no two records get one number.
int PreVendas::proximoNumero() {
    const double n = data::proximomovimento(banco_);
    // A counter at zero or below raises an error before anything is written. A valid value is
    // truncated to int.
    if (n <= 0) throw data::DatabaseError("O contador de movimentos da loja não está definido !");
    return int(n);
}

// All the discounts of the sale as a share of its gross, in %.
double PreVendas::percentualGeral(const closing::ParametrosPreVenda& p) const {
    const sale::TotaisVenda& t = venda_.totais();
    // Example: general discount 5.00, item discounts 15.00 and gross 200.00 give 20.00 / 200 × 100
    // = 10%. A gross of zero gives 0 instead of dividing.
    const double descontos = r2(r2(p.desconto_geral) + t.Venda_Total_Desconto);
    return t.Venda_Total_Bruto > 0 ? descontos / t.Venda_Total_Bruto * 100 : 0;
}

// The header of a record stored from the sale in progress.
data::Values PreVendas::cabecalho(const closing::ParametrosPreVenda& p, int numero, const QString& id,
                                  const QString& identificador) {
    const sale::TotaisVenda& t = venda_.totais();
    const QDateTime agora = ambiente_.agora();
    const double D = r2(p.desconto_geral);
    const double T = t.total;
    const double descontos = r2(D + t.Venda_Total_Desconto);
    int cliente = venda_.Venda_Codigo_Cliente;
    QString nome = venda_.Venda_Nome_Cliente;
    // A sale with no customer is stored under code 1 as CONSUMIDOR.
    if (cliente == 0) {
        cliente = 1;
        nome = QStringLiteral("CONSUMIDOR");
    }
    // D is stored as arredondamento, and vlpgto and vl_liquido_geral both hold T − D. Example:
    // total 150.00 and D 5.00 give 145.00.
    return {{"numero", numero},
            {"id", id},
            {"identificador", identificador},
            {"data", agora.date()},
            {"hora", agora.time()},
            {"codigo", cliente},
            {"nome_cliente", nome},
            {"atendente", venda_.Venda_Atendente_Codigo},
            {"vendedor", venda_.Venda_Vendedor_Codigo},
            {"enderecoentrega", venda_.enderecoentrega},
            {"bairroentrega", venda_.bairroentrega},
            {"cidadeentrega", venda_.cidadeentrega},
            {"obsentrega", venda_.obsentrega},
            {"id1", venda_.Venda_ID1},
            {"id2", venda_.Venda_ID2},
            {"id3", venda_.Venda_ID3},
            {"id4", venda_.Venda_ID4},
            {"descricao_id1", config_.idpdv[0]},
            {"descricao_id2", config_.idpdv[1]},
            {"descricao_id3", config_.idpdv[2]},
            {"descricao_id4", config_.idpdv[3]},
            {"vlbruto", t.Venda_Total_Bruto},
            {"vldescontos", t.Venda_Total_Desconto},
            {"vlminimo", t.Venda_Total_Minimo},
            {"vldevolucao", t.Venda_Total_Devolucao},
            {"vlcr", t.Venda_Total_CR},
            {"arredondamento", D},
            {"servicos", t.Venda_Total_MO},
            {"encargos", r2(p.encargos)},
            {"despesas", t.Venda_Total_Despesas},
            {"vlliquido", T},
            {"vlpgto", r2(T - D)},
            {"vl_descontos_geral", descontos},
            {"vl_liquido_geral", r2(T - D)},
            {"percentual_desconto_geral", percentualGeral(p)},
            {"formas", p.formas}};
}

// One `pre1` row per `venda` row, with the general discount `percentual`
// spread over the items; `reservar`: the product rows' goods are taken out
// of stock now and the rows marked as holding them.
void PreVendas::itensDaVenda(data::StatementBatch& lote, int numero, double percentual, bool reservar) {
    // The branch is read only when reserving. Otherwise f stays 0 and is not used.
    const int f = reservar ? filial() : 0;
    const QDate hoje = ambiente_.hoje();
    // rowid order keeps the sale's line order in pre1.
    for (const data::Row& v : dblocal_.select("SELECT * FROM venda ORDER BY rowid")) {
        const double qtde = v["qtde"].toDouble(), valor = v["valor"].toDouble();
        const int tipo = v["tipo"].toInt();
        const int codigo = v["codigo"].toInt();
        // A row holds goods only when reserving, and only if it is a product (tipo 0, positive
        // code) that is not a return. baixarestoque records this on the row, so libera later gives
        // back exactly those goods.
        const bool reservavel = reservar && (tipo == 0) && codigo > 0 && !v["devolucao"].toBool();
        data::Values linha{{"nropre", numero}, {"baixarestoque", reservavel}};
        for (const char* c : {"codigo", "numero", "ref", "marca", "descricao", "un", "serie", "linha",
                              "estoque", "qtde", "valor", "descontop", "liquidou", "liquido", "preco",
                              "minimo", "desconto", "bruto", "prateleira", "box", "mo", "promocao",
                              "devolucao", "destino", "cupom", "nro", "tipo", "codigocli", "osnro",
                              "codigo_atendente", "nome_atendente", "codigo_vendedor", "nome_vendedor",
                              "kit", "composto", "inteiro", "codigokit", "descricao_alternativa"})
            linha.push_back({c, coluna(v, c)});
        linha.push_back({"percentual_desconto_geral", percentual});
        // Not rounded. Example: valor 20.00 with a 10% general share gives 18.00 per unit, and
        // 54.00 in total for qtde 3.
        linha.push_back({"valor_liquido_unitario", valor * (1 - percentual / 100)});
        linha.push_back({"valor_total_liquido_geral", qtde * valor * (1 - percentual / 100)});
        linha.push_back({"valor_desconto_geral", v["bruto"].toDouble() * percentual / 100});
        lote.insert(banco_, "pre1", linha);
        if (reservavel)
            closing::atualizaestoquevenda(banco_, codigo, f, closing::SubtraiEstoque, lote, hoje, qtde,
                                          closing::ModoNenhum);
    }
}

void PreVendas::pagamentosDaVenda(data::StatementBatch& lote, int numero, bool formas) {
    // Earlier payments are always deleted, even when formas is false, so a record joined again
    // keeps only the latest forms.
    lote.add("DELETE FROM pre2 WHERE nropre = ?", {numero});
    if (!formas) return;
    for (const data::Row& p : dblocal_.select("SELECT * FROM venda1 ORDER BY rowid")) {
        data::Values linha{{"nropre", numero}};
        for (const char* c : {"venc", "valor", "forma", "pgto", "evento", "numero", "descricao", "vlnominal",
                              "abatertroco", "valortroco", "saldo", "cupomtef", "imprimeadicional",
                              "imprimecarne"})
            linha.push_back({c, coluna(p, c)});
        lote.insert(banco_, "pre2", linha);
    }
}

// The goods of the record's product rows that are not held yet go out of
// stock, and the rows say they are held.
void PreVendas::reserva(data::StatementBatch& lote, int numero) {
    const int f = filial();
    const QDate hoje = ambiente_.hoje();
    const QString onde = QString("nropre = ? AND %1 AND baixarestoque IS NOT TRUE").arg(kProdutoReservavel);
    // Only rows not yet holding goods are read, so a row already held is not subtracted twice.
    const data::Rows itens = banco_.select("SELECT codigo, qtde FROM pre1 WHERE " + onde, {numero});
    if (itens.empty()) return;
    // The flags change first and must change exactly the rows read: another
    // terminal that got there in between makes this batch roll back.
    lote.add({"UPDATE pre1 SET baixarestoque = ? WHERE " + onde, {true, numero}}, int(itens.size()),
             QString::fromUtf8(kOutroTerminal));
    for (const data::Row& i : itens)
        closing::atualizaestoquevenda(banco_, i["codigo"].toInt(), f, closing::SubtraiEstoque, lote, hoje,
                                      i["qtde"].toDouble(), closing::ModoNenhum);
}

// The goods the record holds go back into stock, and the rows say so.
void PreVendas::libera(data::StatementBatch& lote, int numero) {
    const int f = filial();
    const QDate hoje = ambiente_.hoje();
    // Reads every flagged row of the record, whatever its type.
    const data::Rows itens =
        banco_.select("SELECT codigo, qtde FROM pre1 WHERE nropre = ? AND baixarestoque IS TRUE", {numero});
    if (itens.empty()) return;
    // The same rule: the flags must clear on exactly the rows read.
    lote.add({"UPDATE pre1 SET baixarestoque = ? WHERE nropre = ? AND baixarestoque IS TRUE", {false, numero}},
             int(itens.size()), QString::fromUtf8(kOutroTerminal));
    for (const data::Row& i : itens)
        closing::atualizaestoquevenda(banco_, i["codigo"].toInt(), f, closing::SomaEstoque, lote, hoje,
                                      i["qtde"].toDouble(), closing::ModoNenhum);
}

void PreVendas::esvaziaVendaLocal() {
    // The three local tables are emptied together in one transaction.
    data::Transaction t(dblocal_);
    dblocal_.exec("DELETE FROM venda");
    dblocal_.exec("DELETE FROM venda1");
    dblocal_.exec("DELETE FROM venda2");
    t.commit();
}

int PreVendas::gravaprevenda(const closing::ParametrosPreVenda& p) {
    // soma runs first, so the header takes current totals.
    venda_.soma();
    const int n = proximoNumero();
    const QString G = identificadorPreVenda(n);
    // When the caller gives a blank identifier, the generated EAN-13 also becomes the id.
    // identificador always holds the generated code.
    const QString id = p.identificador.trimmed().isEmpty() ? G : p.identificador.trimmed();
    data::StatementBatch lote;
    lote.insert(banco_, "pre", cabecalho(p, n, id, G));
    itensDaVenda(lote, n, percentualGeral(p), config_.baixarEstoque);
    pagamentosDaVenda(lote, n, p.formas);
    // The hook adds its statements to the same batch, so they are written or rolled back with the
    // record.
    if (antesDeGravar) antesDeGravar(lote);
    // The file path is temp/pre_ followed by the number padded to 9 digits. Example: 42 gives
    // temp/pre_000000042.txt under pasta_.
    lote.run(banco_, ambiente_, QDir(pasta_).filePath("temp/pre_" + data::zerosesquerda(n, 9) + ".txt"));
    // Only what the shop's database holds leaves the terminal.
    esvaziaVendaLocal();
    return n;
}

// With an identifier, an open record with that id that is not yet taken gets this sale added to
// it. Otherwise a new record is written, with status 'O' and the observation when there is no
// identifier, or status 'C' and the first line's osnro when there is one.
int PreVendas::gravaorcamento(const closing::ParametrosPreVenda& p, const QString& obs) {
    venda_.soma();
    const int n = proximoNumero();
    const QString G = identificadorPreVenda(n);
    const QString id = p.identificador.trimmed();
    data::StatementBatch lote;
    int numero = n;
    double P = 0;
    std::optional<data::Row> aberto;
    if (!id.isEmpty())
        aberto = banco_.selectOne(QString("SELECT numero, percentual_desconto_geral, status FROM pre "
                                          "WHERE id = ? AND %1 ORDER BY numero DESC LIMIT 1")
                                      .arg(kNaoTomada),
                                  {id});
    const sale::TotaisVenda& t = venda_.totais();
    if (aberto) {
        // The items join the open record; its totals grow by this sale's,
        // and the record must still be open when they are written.
        numero = aberto->value("numero").toInt();
        // The new lines use the stored record's general percent, not this sale's.
        P = aberto->value("percentual_desconto_geral").toDouble();
        // The totals grow by this sale's, and formas is replaced. vlliquido, vlpgto and
        // vl_liquido_geral all grow by the same total. Exactly one row must match.
        lote.add({QString("UPDATE pre SET vlbruto = coalesce(vlbruto, 0) + ?, vldescontos = "
                          "coalesce(vldescontos, 0) + ?, vlliquido = coalesce(vlliquido, 0) + ?, "
                          "vlpgto = coalesce(vlpgto, 0) + ?, vl_liquido_geral = coalesce(vl_liquido_geral, 0) + ?, "
                          "vl_descontos_geral = coalesce(vl_descontos_geral, 0) + ?, formas = ? "
                          "WHERE numero = ? AND %1")
                      .arg(kNaoTomada),
                  {t.Venda_Total_Bruto, t.Venda_Total_Desconto, t.total, t.total, t.total,
                   t.Venda_Total_Desconto, p.formas, numero}},
                 1, QString::fromUtf8(kNaoAberta));
    } else {
        data::Values cab = cabecalho(p, n, id.isEmpty() ? G : id, G);
        P = percentualGeral(p);
        if (id.isEmpty()) {
            cab.push_back({"status", "O"});
            cab.push_back({"obs", obs});
        } else {
            // Taken from the first local line by rowid.
            const QVariant os = dblocal_.scalar("SELECT osnro FROM venda ORDER BY rowid LIMIT 1");
            cab.push_back({"status", "C"});
            cab.push_back({"vlvale", 0.0});
            cab.push_back({"osnro", os});
        }
        lote.insert(banco_, "pre", cab);
    }
    itensDaVenda(lote, numero, P, config_.baixarEstoque);
    pagamentosDaVenda(lote, numero, p.formas);
    if (antesDeGravar) antesDeGravar(lote);
    // Unlike gravaprevenda, run is called with the database only.
    lote.run(banco_);
    // Like gravaprevenda, the local sale is emptied only after run returns.
    esvaziaVendaLocal();
    return numero;
}

std::optional<data::Row> PreVendas::localizaprevenda(const QString& identificador) {
    const QString t = identificador.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Columns are tried in the order id, id1, identificador. The first column with a record not in
    // status 'B' wins, and within it the highest number.
    for (const char* coluna : {"id", "id1", "identificador"})
        if (auto r = banco_.selectOne(QString("SELECT * FROM pre WHERE %1 = ? AND (status IS NULL OR status <> 'B') "
                                              "ORDER BY numero DESC LIMIT 1")
                                          .arg(coluna),
                                      {t}))
            return r;
    return std::nullopt;
}

// A record found this way is claimed as taken, status 'B'.
Carga PreVendas::carregaprevenda(const QString& identificador) {
    const auto r = localizaprevenda(identificador);
    if (!r) return Carga::NaoEncontrada;
    return carregaprevendanro(r->value("numero").toString(), Marca::Tomada);
}

Carga PreVendas::carregaprevendanro(const QString& texto, Marca marca, bool retomar) {
    const QString t = texto.trimmed();
    // Text that is not all digits answers NaoEncontrada without a query.
    if (!soDigitos(t)) return Carga::NaoEncontrada;
    const int numero = t.toInt();
    const auto pre = banco_.selectOne("SELECT * FROM pre WHERE numero = ?", {numero});
    if (!pre) return Carga::NaoEncontrada;

    // The claim first: of two terminals only one changes the row; the batch
    // of the other one rolls back whole, the goods given back included.
    data::StatementBatch lote;
    // Tomada marks 'B'. The other mark sets 'P'.
    const QString status = marca == Marca::Tomada ? "B" : "P";
    // retomar drops the kNaoTomada guard, so a record already taken can be claimed again.
    lote.add({"UPDATE pre SET status = ? WHERE numero = ?" + (retomar ? QString() : QString(" AND ") + kNaoTomada),
              {status, numero}},
             1, QString::fromUtf8(kOutroTerminal));
    // Goods the record holds go back to stock in the same batch as the claim.
    libera(lote, numero);
    try {
        lote.run(banco_);
    } catch (const data::UnexpectedRowCount&) {
        return Carga::JaTomada;
    }

    // Read after the claim was committed.
    const data::Rows itens = this->itens(numero);
    const data::Rows pags = pagamentos(numero);
    {
        data::Transaction tx(dblocal_);
        for (const data::Row& i : itens) {
            data::Values v;
            for (const char* c : {"codigo", "numero", "ref", "marca", "descricao", "un", "serie", "linha",
                                  "qtde", "valor", "descontop", "liquidou", "liquido", "preco", "minimo",
                                  "desconto", "bruto", "prateleira", "box", "mo", "promocao", "devolucao",
                                  "destino", "cupom", "nro", "tipo", "codigocli", "osnro", "codigo_atendente",
                                  "nome_atendente", "codigo_vendedor", "nome_vendedor", "kit", "composto",
                                  "inteiro", "codigokit", "descricao_alternativa"})
                v.push_back({c, i[c]});
            const QString alternativa = i["descricao_alternativa"].toString().trimmed();
            // A non-blank alternative description replaces descricao on the local line.
            if (!alternativa.isEmpty()) poe(v, "descricao", alternativa);
            // Stock and cost as the product stands now.
            poe(v, "estoque", i["estoque"]);
            // Product rows take the current qtde, custo and barra. When the product row is
            // missing, the stored estoque stays and no custo or barra is set.
            if (i["tipo"].toInt() == 0)
                if (const auto prod = banco_.selectOne("SELECT qtde, custo, barra FROM produtos WHERE codigo = ?",
                                                       {i["codigo"]})) {
                    poe(v, "estoque", prod->value("qtde"));
                    poe(v, "custo", prod->value("custo"));
                    poe(v, "barra", prod->value("barra"));
                }
            dblocal_.insert("venda", v);
        }
        for (const data::Row& p : pags) {
            data::Values v;
            for (const char* c : {"venc", "valor", "forma", "pgto", "evento", "numero", "descricao", "vlnominal",
                                  "abatertroco", "valortroco", "saldo", "cupomtef", "imprimeadicional",
                                  "imprimecarne"})
                v.push_back({c, p[c]});
            dblocal_.insert("venda1", v);
        }
        tx.commit();
    }

    // The sale takes the record's people and data.
    const int cliente = pre->value("codigo").toInt();
    venda_.Venda_Codigo_Cliente = cliente;
    venda_.Venda_Nome_Cliente = banco_.scalar("SELECT nome FROM cliente WHERE codigo = ?", {cliente}).toString();
    if (venda_.Venda_Nome_Cliente.isEmpty()) venda_.Venda_Nome_Cliente = pre->value("nome_cliente").toString();
    // The seller changes only when the record has a positive seller code. Otherwise the sale keeps
    // its current seller.
    if (const int vendedor = pre->value("vendedor").toInt(); vendedor > 0) {
        venda_.Venda_Vendedor_Codigo = vendedor;
        venda_.Venda_Vendedor_Nome = banco_.scalar("SELECT nome FROM funcion WHERE codigo = ?", {vendedor}).toString();
    }
    venda_.Venda_ID1 = pre->value("id1").toString();
    venda_.Venda_ID2 = pre->value("id2").toString();
    venda_.Venda_ID3 = pre->value("id3").toString();
    venda_.Venda_ID4 = pre->value("id4").toString();
    venda_.enderecoentrega = pre->value("enderecoentrega").toString();
    venda_.bairroentrega = pre->value("bairroentrega").toString();
    venda_.cidadeentrega = pre->value("cidadeentrega").toString();
    venda_.obsentrega = pre->value("obsentrega").toString();
    sale::EstadoPreVenda& e = venda_.prevenda;
    e.Venda_Prevenda_Carregada_Numero = numero;
    e.tem_pre_venda = true;
    e.data_pre_venda = pre->value("data").toDate();
    e.hora_pre_venda = pre->value("hora").toTime();
    e.pre_venda_Conferida = pre->value("Conferencia_Aprovada").toBool();
    e.Codigo_conferente = pre->value("Conferente").toInt();
    // The conference date and time are copied only when a checker code is stored.
    if (e.Codigo_conferente > 0) {
        e.data_conferencia = pre->value("data_conferencia").toDate();
        e.hora_conferencia = pre->value("hora_conferencia").toTime();
    }
    // True when the record brought payments, which are already in venda1.
    e.pre_venda_formas = !pags.empty();
    e.Venda_Total_Arredondamento = pre->value("arredondamento").toDouble();
    // Totals are recomputed from the lines just loaded.
    venda_.soma();
    return Carga::Carregada;
}

void PreVendas::reabre(data::Database& banco, int numero) {
    // A record not in status 'B' changes nothing and returns quietly.
    if (banco.exec("UPDATE pre SET status = 'A' WHERE numero = ? AND status = 'B'", {numero}) != 1) return;
    if (!config_.baixarEstoque) return;
    data::StatementBatch lote;
    reserva(lote, numero);
    // Unlike reativa, it runs on the database passed in and executes the reserva statements one at
    // a time. It checks each expected count and throws UnexpectedRowCount with that statement's
    // message.
    for (const auto& s : lote.statements())
        if (const int n = banco.exec(s.statement.sql, s.statement.params); s.expectedRows >= 0 && n != s.expectedRows)
            throw data::UnexpectedRowCount(s.failure);
}

bool PreVendas::reativa(int numero) {
    data::StatementBatch lote;
    // The record must still be in status 'B'. When stock reservation is on, its goods are held
    // again in the same batch.
    lote.add({"UPDATE pre SET status = 'A' WHERE numero = ? AND status = 'B'", {numero}}, 1,
             QString::fromUtf8(kNaoAberta));
    if (config_.baixarEstoque) reserva(lote, numero);
    try {
        lote.run(banco_);
    } catch (const data::UnexpectedRowCount&) {
        return false;
    }
    return true;
}

bool PreVendas::desativa(int numero) {
    data::StatementBatch lote;
    // Any status other than 'B' is closed, and the goods it holds go back in the same batch. False
    // when the record is already 'B' or gone.
    lote.add({"UPDATE pre SET status = 'B' WHERE numero = ? AND (status IS NULL OR status <> 'B')", {numero}}, 1,
             QString::fromUtf8(kNaoAberta));
    libera(lote, numero);
    try {
        lote.run(banco_);
    } catch (const data::UnexpectedRowCount&) {
        return false;
    }
    return true;
}

// A deleted record gives back the goods it holds.
void PreVendas::exclusao(data::StatementBatch& lote, int numero) {
    // libera reads the flagged rows before their deletion is queued. The header is deleted by the
    // caller, with its own condition.
    libera(lote, numero);
    lote.add("DELETE FROM pre1 WHERE nropre = ?", {numero});
    lote.add("DELETE FROM pre2 WHERE nropre = ?", {numero});
}

bool PreVendas::exclui(int numero) {
    data::StatementBatch lote;
    exclusao(lote, numero);
    // Exactly one header must go. A record already deleted rolls back the item and payment
    // deletions too.
    lote.add({"DELETE FROM pre WHERE numero = ?", {numero}}, 1, QString::fromUtf8(kNaoAberta));
    try {
        lote.run(banco_);
    } catch (const data::UnexpectedRowCount&) {
        return false;
    }
    return true;
}

int PreVendas::limpaFechadas(const QList<int>& numeros) {
    data::StatementBatch lote;
    int n = 0;
    for (int numero : numeros) {
        // The status is read for each number before the batch. The DELETE repeats status 'B', so a
        // record reopened in the meantime rolls the whole batch back.
        if (banco_.scalar("SELECT status FROM pre WHERE numero = ?", {numero}).toString() != "B") continue;
        exclusao(lote, numero);
        lote.add({"DELETE FROM pre WHERE numero = ? AND status = 'B'", {numero}}, 1, QString::fromUtf8(kNaoAberta));
        ++n;
    }
    // With nothing queued, no run happens and 0 is returned. Otherwise n counts the numbers
    // queued.
    if (n > 0) lote.run(banco_);
    return n;
}

data::Rows PreVendas::itens(int numero) {
    // Every item row of the record, whatever its type or returned flag.
    return banco_.select("SELECT * FROM pre1 WHERE nropre = ?", {numero});
}

data::Rows PreVendas::pagamentos(int numero) {
    return banco_.select("SELECT * FROM pre2 WHERE nropre = ?", {numero});
}

}  // namespace balcora::presale
