/*
 * Helpers for service orders, built on the main database and on the local sale tables `venda` and
 * `venda1`. `salvaOS` opens a new order with its checklist and keeps the object, and `ordens`
 * lists open orders by searching the `dados` text that `textoDados` builds. `carregaOS` copies an
 * open order's parts, labour, expenses and payment plan into the local sale. `lancaParaOS` writes
 * the sale's product and service lines back to an order, recalculates its totals and empties the
 * sale. The remaining functions feed combos, searches and captions, and every query that looks up
 * an order by number only matches orders still in status 'O'.
 */
#include "os/ordemservico.h"

#include <QRegularExpression>

#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/statementbatch.h"
#include "data/transaction.h"
#include "sale/vendaatual.h"

namespace balcora::os {

namespace {

// Line kinds of the local sale, as the sale keeps them.
constexpr int kProduto = sale::LinhaVenda;
// Service lines are written to os2 by lancaParaOS and are also the kind that carregaOS and
// vendeServico add.
constexpr int kServico = sale::LinhaServicos;
// Expense lines only travel from an order into the sale; lancaParaOS does not write this kind
// back.
constexpr int kDespesa = sale::LinhaDespesas;

// In recalculaTotais this is passed to the batch together with a count of 1, for updates that only
// touch an order still in status 'O'.
const char* const kOSFechada = "A Ordem de Serviço não está mais aberta !";

// The register's settings of a list: its table and description column.
std::pair<QString, QString> tabelaLista(Lista l) {
    // The description column name differs per register (chklst spells it Descricao). A value
    // outside the enum yields an empty pair.
    switch (l) {
        case Lista::Situacoes: return {"situacao", "descricao"};
        case Lista::TiposOS: return {"chklst", "Descricao"};
        case Lista::TiposObjeto: return {"id", "descricao"};
    }
    return {};
}

// Orders an opener may take: the back office may leave status_baixar
// empty on an order it never released, which counts as 0.
QString condicaoFiltro(FiltroOS f) {
    // Any other value falls through to "1=1", so the WHERE clause built from it stays valid.
    switch (f) {
        case FiltroOS::Todas: return "coalesce(os.status_baixar,0)<100";
        case FiltroOS::ParaFechar: return "os.status_baixar=1";
        case FiltroOS::NaoLiberadas: return "coalesce(os.status_baixar,0)<>1";
    }
    return "1=1";
}

// Zero and negative codes are stored as NULL rather than as a reference to no row: 0 gives NULL, 7
// gives 7.
QVariant nuloSeZero(int v) { return v > 0 ? QVariant(v) : QVariant(); }

}  // namespace

// The code is zero-padded to three places: 7 with "Aberta" gives "007 Aberta". rightJustified does
// not truncate, so 1234 stays "1234".
QString textoCombo(int codigo, const QString& descricao) {
    return QString::number(codigo).rightJustified(3, '0') + ' ' + descricao;
}

// Inverse of textoCombo: " 007 Aberta" is trimmed, cut at the first space to "007", and gives 7.
// Text with no space is taken whole, and anything that is not a number gives 0.
int codigoCombo(const QString& texto) {
    const QString t = texto.trimmed();
    return t.left(t.indexOf(' ') < 0 ? t.size() : t.indexOf(' ')).toInt();
}

// The table and column names come from tabelaLista, never from the caller's text. Each row becomes
// one combo entry in code order.
QStringList entradasCombo(data::Database& banco, Lista lista) {
    const auto [tabela, coluna] = tabelaLista(lista);
    QStringList r;
    for (const data::Row& l : banco.select("SELECT codigo, " + coluna + " AS descricao FROM " + tabela +
                                           " ORDER BY codigo"))
        r << textoCombo(l.value("codigo").toInt(), l.value("descricao").toString());
    return r;
}

// Builds the searchable text stored in os.dados, which the word search in ordens matches. The
// customer's fields are included only when the code is positive and the customer exists. Blank
// parts are dropped and the rest trimmed, so "123", "" and " Ana " give "123 Ana".
QString textoDados(data::Database& banco, const NovaOS& os) {
    QStringList partes;
    if (os.codigo > 0)
        if (const auto c = banco.selectOne("SELECT cnpj, ie, nome, email FROM cliente WHERE codigo=?", {os.codigo}))
            partes << c->value("cnpj").toString() << c->value("ie").toString() << c->value("nome").toString()
                   << c->value("email").toString();
    for (const QString& i : os.id) partes << i;
    for (const QString& i : os.idcl) partes << i;
    partes << os.obs;
    QStringList cheias;
    for (const QString& p : partes)
        if (!p.trimmed().isEmpty()) cheias << p.trimmed();
    return cheias.join(' ');
}

// Returns the new order's number, or 0 when the order is refused. Nothing is written until
// lote.run, so a refusal leaves the database untouched.
int salvaOS(data::Database& banco, data::OperatorPrompt& prompt, const NovaOS& os) {
    // Beeps, shows the reason, then shows the fixed "not saved" notice. Its 0 is what salvaOS
    // returns.
    const auto recusa = [&](const QString& motivo) {
        prompt.beep();
        prompt.alerta(motivo, data::Mensagem, "* * *");
        prompt.alerta("A Ordem de Serviço não foi salva !", data::Mensagem, "* * *");
        return 0;
    };
    // An empty register and a code that is missing from it give the same message.
    if (banco.scalar("SELECT count(*) FROM id").toInt() == 0)
        return recusa("Nenhum tipo de objeto cadastrado ! Acesse utilitários.");
    if (banco.scalar("SELECT count(*) FROM chklst").toInt() == 0)
        return recusa("Nenhum tipo de OS cadastrado ! Acesse utilitários.");
    // The whole row is kept: its description and id1..id5 captions are copied into the object
    // below.
    const auto tipoObjeto = banco.selectOne("SELECT * FROM id WHERE codigo=?", {os.tipoobjeto});
    if (!tipoObjeto) return recusa("Nenhum tipo de objeto cadastrado ! Acesse utilitários.");
    if (!banco.selectOne("SELECT codigo FROM chklst WHERE codigo=?", {os.tipoos}))
        return recusa("Nenhum tipo de OS cadastrado ! Acesse utilitários.");
    int situacao = os.situacao;
    // A missing status falls back to the lowest registered code. If `situacao` is empty, min() is
    // NULL, toInt gives 0, and nuloSeZero stores NULL.
    if (situacao <= 0) situacao = banco.scalar("SELECT min(codigo) FROM situacao").toInt();
    // Only the first row of `sistema` is used. Without one, filial and codigo_usuario are stored
    // as NULL.
    const auto sistema = banco.selectOne("SELECT codigo, filial FROM sistema");
    // A customer code that does not exist is stored as NULL, because every later use tests
    // `cliente` and not `os.codigo`.
    const std::optional<data::Row> cliente =
        os.codigo > 0 ? banco.selectOne("SELECT nome FROM cliente WHERE codigo=?", {os.codigo}) : std::nullopt;

    const int numero = data::proximonumero(banco, data::Contador::OS);
    // Collects the order, its checklist and the object so that lote.run writes them together.
    data::StatementBatch lote;
    // A new order starts open ("O"), with status_baixar 0 and every money total at zero.
    // recalculaTotais fills the totals once lines exist.
    lote.insert(banco, "os", {{"numero", numero},
                              {"filial", sistema ? sistema->value("filial") : QVariant()},
                              {"codigo_usuario", sistema ? sistema->value("codigo") : QVariant()},
                              {"status", "O"},
                              {"status_baixar", 0},
                              {"data", os.data},
                              {"tipoobjeto", os.tipoobjeto},
                              {"id1", os.id[0]},
                              {"id2", os.id[1]},
                              {"id3", os.id[2]},
                              {"id4", os.id[3]},
                              {"id5", os.id[4]},
                              {"codigo", nuloSeZero(cliente ? os.codigo : 0)},
                              {"situacao", nuloSeZero(situacao)},
                              {"funcion", nuloSeZero(os.funcion)},
                              {"nomecontato", os.nomecontato},
                              {"fonecontato", os.fonecontato},
                              {"emailcontato", os.emailcontato},
                              {"tipoos", os.tipoos},
                              {"id1cl", os.idcl[0]},
                              {"id2cl", os.idcl[1]},
                              {"id3cl", os.idcl[2]},
                              {"obs", os.obs},
                              {"despesas", 0.0},
                              {"mo", 0.0},
                              {"pc", 0.0},
                              {"total", 0.0},
                              {"vl_recebido", 0.0},
                              {"vl_saldo", 0.0},
                              {"dados", textoDados(banco, os)}});
    // One unchecked os7 line is added for each checklist item of the chosen order type, in
    // description order.
    for (const data::Row& item :
         banco.select("SELECT descricao FROM chklst1 WHERE codigo=? ORDER BY descricao", {os.tipoos}))
        lote.insert(banco, "os7", {{"numero", numero}, {"descricao", item.value("descricao")}, {"status", false}});

    // The object is kept for its owner: an object of the same type and first
    // identifier already known for the customer is brought up to date.
    data::Values objeto{{"tipo", os.tipoobjeto},
                        {"descobjeto", tipoObjeto->value("descricao")},
                        {"id1", os.id[0]},
                        {"id2", os.id[1]},
                        {"id3", os.id[2]},
                        {"id4", os.id[3]},
                        {"id5", os.id[4]},
                        {"cliente", nuloSeZero(cliente ? os.codigo : 0)},
                        {"nome", cliente ? cliente->value("nome") : QVariant()}};
    // Each descidN holds the type's caption for that identifier, so the object carries its own
    // labels.
    for (int i = 1; i <= 5; ++i)
        objeto.push_back({QString("descid%1").arg(i), tipoObjeto->value(QString("id%1").arg(i))});
    // Only done when the first identifier is not blank. A match needs the same type, the same id1
    // and the same customer, with "no customer" compared as 0 on both sides. When several match,
    // the lowest code is updated.
    if (!os.id[0].trimmed().isEmpty()) {
        const QVariant existente =
            banco.scalar("SELECT min(codigo) FROM objeto WHERE tipo=? AND id1=? AND coalesce(cliente,0)=?",
                         {os.tipoobjeto, os.id[0], cliente ? os.codigo : 0});
        if (!existente.isNull())
            lote.add(data::buildUpdate(banco.catalog(), "objeto", objeto, "codigo=?", {existente}));
        else
            lote.insert(banco, "objeto", objeto);
    }
    lote.run(banco);
    return numero;
}

// Only open orders are listed. `codigo` repeats the number as the key column of the list, and the
// word search runs over the `dados` text written by textoDados.
data::Rows ordens(data::Database& banco, FiltroOS filtro, const QString& texto) {
    QString condicao = condicaoFiltro(filtro) + " AND os.status='O'";
    QVariantList params;
    if (!texto.trimmed().isEmpty()) {
        const data::BoundStatement b = data::wordSearch(banco.backend(), "os", "dados", texto);
        condicao += " AND (" + b.sql + ")";
        params = b.params;
    }
    return banco.select(
        "SELECT os.numero AS codigo, os.numero, os.data, os.codigo AS cliente, cliente.nome AS nome_cliente, "
        "os.id1, os.id2, os.id3, os.nomecontato, os.funcion, funcion.nome AS nome_funcion, os.total, "
        "os.vl_recebido, os.vl_saldo, os.status_baixar, os.obs FROM os "
        "LEFT JOIN cliente ON cliente.codigo=os.codigo LEFT JOIN funcion ON funcion.codigo=os.funcion "
        "WHERE " + condicao + " ORDER BY os.numero",
        params);
}

// The order of the two statements matters. The first stores the sums of parts (os1), labour (os2),
// expenses (os5) and payments (os10). The second derives total and saldo from those stored values.
// For example, pc 100, mo 50, despesas 10 and vl_recebido 60 give total 160 and vl_saldo 100.
void recalculaTotais(data::StatementBatch& lote, int numero) {
    lote.add({"update os set "
              "pc=coalesce((select sum(total) from os1 where os1.numero=?),0),"
              "mo=coalesce((select sum(total) from os2 where os2.numero=?),0),"
              "despesas=coalesce((select sum(total) from os5 where os5.numero=?),0),"
              "vl_recebido=coalesce((select sum(valor) from os10 where os10.numero=?),0) "
              "where numero=? and status='O'",
              {numero, numero, numero, numero, numero}},
             1, kOSFechada);
    lote.add({"update os set total=round(cast(despesas+mo+pc as numeric),2), "
              "vl_saldo=round(cast(despesas+mo+pc-vl_recebido as numeric),2) "
              "where numero=? and status='O'",
              {numero}},
             1, kOSFechada);
}

// Product lines go to os1 and service lines to os2. Lines of any other kind are not written. The
// batch runs before the local sale is emptied.
void lancaParaOS(data::Database& banco, data::Database& dblocal, int numero, int funcionario) {
    data::StatementBatch lote;
    // The same employee is written on every line, as NULL when zero.
    const QVariant func = nuloSeZero(funcionario);
    // rowid order keeps the lines in the order they were entered in the sale.
    for (const data::Row& l : dblocal.select("SELECT * FROM venda ORDER BY rowid")) {
        const int tipo = l.value("tipo").toInt();
        if (tipo == kProduto)
            lote.insert(banco, "os1", {{"numero", numero},
                                       {"codigo", l.value("codigo")},
                                       {"qtde", l.value("qtde")},
                                       {"custo", l.value("custo")},
                                       {"valor", l.value("liquidou")},
                                       {"total", l.value("liquido")},
                                       {"serie", l.value("serie")},
                                       {"funcion", func},
                                       {"ref", l.value("ref")},
                                       {"descricao", l.value("descricao")},
                                       {"un", l.value("un")},
                                       {"marca", l.value("marca")},
                                       {"linha", l.value("linha")}});
        else if (tipo == kServico)
            lote.insert(banco, "os2", {{"numero", numero},
                                       {"codigomo", l.value("codigo")},
                                       {"descricao", l.value("descricao")},
                                       {"un", l.value("un")},
                                       {"qtde", l.value("qtde")},
                                       {"valor", l.value("liquidou")},
                                       {"total", l.value("liquido")},
                                       {"codigo", func}});
    }
    // Added after the inserts in the same batch, so the totals include the lines just written.
    recalculaTotais(lote, numero);
    lote.run(banco);
    // The lines are in the order now: the sale in progress goes.
    dblocal.exec("delete from venda");
    // The payment plan of the sale is emptied as well.
    dblocal.exec("delete from venda1");
}

// Returns nullopt when the number is not an open order. Every remote query runs before the local
// transaction opens. venda1 is replaced, while the order's lines are appended to whatever `venda`
// already holds.
std::optional<OSCarregada> carregaOS(data::Database& banco, data::Database& dblocal, int numero, int atendente,
                                     const QString& nomeAtendente) {
    const auto os = banco.selectOne(
        "SELECT os.numero, os.codigo, cliente.nome AS nome_cliente, os.funcion, funcion.nome AS nome_funcion "
        "FROM os LEFT JOIN cliente ON cliente.codigo=os.codigo LEFT JOIN funcion ON funcion.codigo=os.funcion "
        "WHERE os.numero=? AND os.status='O'",
        {numero});
    if (!os) return std::nullopt;
    OSCarregada r;
    r.numero = numero;
    r.cliente = os->value("codigo").toInt();
    r.nomeCliente = os->value("nome_cliente").toString();
    r.funcion = os->value("funcion").toInt();
    r.nomeFuncion = os->value("nome_funcion").toString();

    // Each part is joined with its product's current stock, price, minimum, shelf and cost, which
    // the sale line carries alongside the price the order charged.
    const data::Rows pecas = banco.select(
        "SELECT os1.*, produtos.similar AS p_similar, produtos.qtde AS p_estoque, produtos.venda AS p_preco, "
        "produtos.minimo AS p_minimo, produtos.prateleira AS p_prateleira, produtos.box AS p_box, "
        "produtos.custo AS p_custo, funcion.nome AS nome_funcion FROM os1 "
        "LEFT JOIN produtos ON produtos.codigo=os1.codigo LEFT JOIN funcion ON funcion.codigo=os1.funcion "
        "WHERE os1.numero=? ORDER BY os1.codigo",
        {numero});
    const data::Rows maoDeObra = banco.select(
        "SELECT os2.*, funcion.nome AS nome_funcion FROM os2 LEFT JOIN funcion ON funcion.codigo=os2.codigo "
        "WHERE os2.numero=? ORDER BY os2.codigomo",
        {numero});
    const data::Rows despesas = banco.select("SELECT * FROM os5 WHERE numero=? ORDER BY descricao", {numero});
    const data::Rows plano = banco.select(
        "SELECT os11.*, formas.evento AS f_evento, formas.imprimeadicional AS f_adicional FROM os11 "
        "LEFT JOIN formas ON formas.descricao=os11.forma WHERE os11.numero=? ORDER BY os11.venc",
        {numero});

    // Every local insert is committed together at t.commit().
    data::Transaction t(dblocal);
    for (const data::Row& p : pecas) {
        // A negative or missing product minimum is stored as 0.
        const double minimo = p.value("p_minimo").toDouble();
        dblocal.insert("venda", {{"tipo", kProduto},
                                 {"osnro", numero},
                                 {"codigo", p.value("codigo")},
                                 {"numero", p.value("p_similar")},
                                 {"ref", p.value("ref")},
                                 {"marca", p.value("marca")},
                                 {"descricao", p.value("descricao")},
                                 {"un", p.value("un")},
                                 {"serie", p.value("serie")},
                                 {"linha", p.value("linha")},
                                 {"estoque", p.value("p_estoque").toDouble()},
                                 {"qtde", p.value("qtde")},
                                 {"valor", p.value("valor")},
                                 {"liquidou", p.value("valor")},
                                 {"liquido", p.value("total")},
                                 {"bruto", p.value("total")},
                                 {"descontop", 0.0},
                                 {"desconto", 0.0},
                                 {"preco", p.value("p_preco").toDouble()},
                                 {"minimo", minimo > 0 ? minimo : 0.0},
                                 {"prateleira", p.value("p_prateleira")},
                                 {"box", p.value("p_box")},
                                 {"custo", p.value("p_custo").toDouble()},
                                 {"mo", false},
                                 {"promocao", false},
                                 {"devolucao", false},
                                 {"destino", 0},
                                 {"codigo_atendente", p.value("funcion")},
                                 {"nome_atendente", p.value("nome_funcion")},
                                 {"codigo_vendedor", nuloSeZero(r.funcion)},
                                 {"nome_vendedor", r.nomeFuncion}});
    }
    // Labour and the order's expenses come in as lines of their own, priced
    // as the order priced them, with no stock of their own.
    const auto linhaOS = [&](int tipo, const QVariant& codigo, const data::Row& l, const QVariant& quem,
                             const QVariant& nome) {
        // Price, minimum and unit value all equal the order's value, and stock and cost are 0.
        // `mo` marks these as lines without stock.
        dblocal.insert("venda", {{"tipo", tipo},
                                 {"osnro", numero},
                                 {"mo", true},
                                 {"codigo", codigo},
                                 {"descricao", l.value("descricao")},
                                 {"un", l.value("un")},
                                 {"qtde", l.value("qtde")},
                                 {"valor", l.value("valor")},
                                 {"liquidou", l.value("valor")},
                                 {"preco", l.value("valor")},
                                 {"minimo", l.value("valor")},
                                 {"liquido", l.value("total")},
                                 {"bruto", l.value("total")},
                                 {"descontop", 0.0},
                                 {"desconto", 0.0},
                                 {"estoque", 0.0},
                                 {"custo", 0.0},
                                 {"promocao", false},
                                 {"devolucao", false},
                                 {"destino", 0},
                                 {"codigo_atendente", quem},
                                 {"nome_atendente", nome},
                                 {"codigo_vendedor", quem},
                                 {"nome_vendedor", nome}});
    };
    // On os2, `codigo` is the employee, so that employee becomes both attendant and seller of the
    // labour line.
    for (const data::Row& m : maoDeObra)
        linhaOS(kServico, m.value("codigomo"), m, m.value("codigo"), m.value("nome_funcion"));
    // Expenses carry the fixed code 1 and are credited to the operator loading the order.
    for (const data::Row& d : despesas) linhaOS(kDespesa, 1, d, nuloSeZero(atendente), nomeAtendente);
    // Each plan instalment enters with its nominal value and saldo equal to its value. The paid
    // flag and the payment form's settings come from the join with formas.
    dblocal.exec("delete from venda1");
    for (const data::Row& p : plano)
        dblocal.insert("venda1", {{"venc", p.value("venc")},
                                  {"valor", p.value("valor")},
                                  {"forma", p.value("forma")},
                                  {"pgto", p.value("pgto").toBool()},
                                  {"evento", p.value("f_evento")},
                                  {"vlnominal", p.value("valor")},
                                  {"saldo", p.value("valor")},
                                  {"imprimeadicional", p.value("f_adicional").toBool()}});
    t.commit();
    // Tells the caller whether the order brought a payment plan.
    r.pagamentos = !plano.empty();
    return r;
}

// Returns the highest order number on the sale's lines, or -1 when none carries one. For example,
// lines with osnro NULL and 12 give 12, and only NULL or 0 gives -1.
int osDaVenda(data::Database& dblocal) {
    const QVariant os = dblocal.scalar("SELECT max(osnro) FROM venda");
    return os.isNull() || os.toInt() <= 0 ? -1 : os.toInt();
}

std::optional<data::Row> servico(data::Database& banco, int codigo) {
    return banco.selectOne("SELECT * FROM servicos WHERE codigo=?", {codigo});
}

// Adds one unit of the service, with every price field set to the same value. No osnro is set, so
// osDaVenda does not count this line.
void vendeServico(data::Database& dblocal, const ServicoVendido& s) {
    dblocal.insert("venda", {{"tipo", kServico},
                             {"codigo", s.codigo},
                             {"descricao", s.descricao},
                             {"un", "UN"},
                             {"qtde", 1.0},
                             {"valor", s.valor},
                             {"liquidou", s.valor},
                             {"liquido", s.valor},
                             {"preco", s.valor},
                             {"minimo", s.valor},
                             {"bruto", s.valor},
                             {"descontop", 0.0},
                             {"desconto", 0.0},
                             {"mo", true},
                             {"promocao", false},
                             {"devolucao", false},
                             {"destino", 0},
                             {"codigo_atendente", nuloSeZero(s.atendente)},
                             {"nome_atendente", s.nomeAtendente},
                             {"codigo_vendedor", nuloSeZero(s.funcionario)},
                             {"nome_vendedor", s.nomeFuncionario}});
}

namespace {
// The trailing space lets WHERE or ORDER BY be appended directly.
const char* const kCamposObjeto =
    "SELECT objeto.*, id.descricao AS tipo_descricao FROM objeto LEFT JOIN id ON id.codigo=objeto.tipo ";
}

// An empty id1 lists every object. Otherwise id1 is matched as a substring, so "AB" finds "XABY".
data::Rows objetosPorId1(data::Database& banco, const QString& id1) {
    if (id1.isEmpty()) return banco.select(QString(kCamposObjeto) + "ORDER BY objeto.codigo");
    return banco.select(QString(kCamposObjeto) + "WHERE objeto.id1 LIKE ? ORDER BY objeto.codigo",
                        {"%" + id1 + "%"});
}

// One word search per identifier column, joined by OR. The parameters are appended in the same
// order as the conditions, so each "?" keeps its value.
data::Rows objetosPorTexto(data::Database& banco, const QString& texto) {
    QStringList ou;
    QVariantList params;
    for (int i = 1; i <= 5; ++i) {
        const data::BoundStatement b = data::wordSearch(banco.backend(), "objeto", QString("id%1").arg(i), texto);
        ou << "(" + b.sql + ")";
        params += b.params;
    }
    // The word conditions name the object's own columns, which the type's
    // captions (`id`.id1...) would make ambiguous in the join.
    return banco.select(QString(kCamposObjeto) + "WHERE objeto.codigo IN (SELECT codigo FROM objeto WHERE " +
                            ou.join(" OR ") + ") ORDER BY objeto.codigo",
                        params);
}

// The match on id1 is exact and not limited to open orders. The customer's address number is
// renamed so it does not clash with the order's numero.
data::Rows ordensDoObjeto(data::Database& banco, const QString& id1) {
    return banco.select(
        "SELECT os.numero AS codigo, os.numero, os.data, os.codigo AS cliente, cliente.cnpj, cliente.ie, "
        "cliente.nome, cliente.fantasia, cliente.cep, cliente.endereco, cliente.numero AS numero_endereco, "
        "cliente.complemento, cliente.bairro, cliente.idcidade, cliente.cidade, cliente.uf, cliente.fone, "
        "cliente.email, os.nomecontato, os.fonecontato, os.emailcontato, os.obs, os.despesas, os.mo, os.pc, "
        "os.total, os.dtbaixa, chklst.Descricao AS tipo_os, os.id1cl, os.id2cl, os.id3cl FROM os "
        "LEFT JOIN cliente ON cliente.codigo=os.codigo LEFT JOIN chklst ON chklst.codigo=os.tipoos "
        "WHERE os.id1=? ORDER BY os.numero",
        {id1});
}

// The customer filter and the text filter are joined by AND, and either may be absent. The
// parameters follow the "?" order: customer first, then the name search, then the description
// search.
data::Rows contatos(data::Database& banco, std::optional<int> cliente, const QString& texto) {
    QStringList e;
    QVariantList params;
    if (cliente) {
        e << "codigo=?";
        params << *cliente;
    }
    if (!texto.trimmed().isEmpty()) {
        // Both word searches stay inside the customer's contacts.
        const data::BoundStatement nome = data::wordSearch(banco.backend(), "cliente1", "nome", texto);
        const data::BoundStatement desc = data::wordSearch(banco.backend(), "cliente1", "descricao", texto);
        e << "((" + nome.sql + ") OR (" + desc.sql + "))";
        params += nome.params + desc.params;
    }
    // A contact has no key of its own: its place in the list stands for it.
    return banco.select("SELECT row_number() OVER (ORDER BY nome, descricao, telefone) AS codigo, "
                        "codigo AS cliente, nome, descricao, telefone, email FROM cliente1" +
                            (e.isEmpty() ? QString() : " WHERE " + e.join(" AND ")) +
                            " ORDER BY nome, descricao, telefone",
                        params);
}

}  // namespace balcora::os

namespace balcora::os {

// Describes the service search: its columns, the sort choices, and a word filter. The filter turns
// the typed text into a pattern and matches it in description, group or subgroup, joined by OR.
busca::Consulta consultaServicos() {
    busca::Consulta c;
    c.tabela = "servicos";
    c.colunas = {{"codigo", QStringLiteral("Código"), busca::Formato::Inteiro},
                 {"descricao", QStringLiteral("Descrição do serviço")},
                 {"valor", "Valor R$", busca::Formato::Valor2d},
                 {"grupo", "Grupo"},
                 {"subgrupo", "Subgrupo"}};
    c.ordens = {"descricao", "grupo"};
    c.palavras = [](data::Backend backend, const QString& texto) {
        const QString padrao = busca::padraobusca(texto);
        QStringList ou;
        QVariantList params;
        for (const char* col : {"descricao", "grupo", "subgrupo"}) {
            const data::BoundStatement b = data::wordSearch(backend, "servicos", col, padrao);
            ou << "(" + b.sql + ")";
            params += b.params;
        }
        return busca::Filtro{ou.join(" OR "), params};
    };
    return c;
}

}  // namespace balcora::os

#include "data/textos.h"

namespace balcora::os {

// Text with no digits finds nothing. The document is first compared as typed and as bare digits.
// Failing that, candidates containing the last four digits are compared digit by digit. For
// example, "12.345.678/0001-90" searches LIKE "%0190%" and accepts a cnpj whose digits are
// 12345678000190. The lowest code wins.
std::optional<data::Row> clientePorDocumento(data::Database& banco, const QString& documento) {
    const QString digitos = data::somentenumeros(documento);
    if (digitos.isEmpty()) return std::nullopt;
    if (auto c = banco.selectOne("SELECT * FROM cliente WHERE cnpj=? OR cnpj=? ORDER BY codigo LIMIT 1",
                                 {documento.trimmed(), digitos}))
        return c;
    // Registered with another punctuation: compared by its digits.
    for (const data::Row& c : banco.select("SELECT codigo, cnpj FROM cliente WHERE cnpj LIKE ? ORDER BY codigo",
                                           {"%" + digitos.right(4) + "%"}))
        if (data::somentenumeros(c.value("cnpj").toString()) == digitos)
            return banco.selectOne("SELECT * FROM cliente WHERE codigo=?", {c.value("codigo")});
    return std::nullopt;
}

// A blank caption, or a type that does not exist, shows "* * *" in that place.
std::array<QString, 5> legendasObjeto(data::Database& banco, int tipo) {
    std::array<QString, 5> r;
    const auto t = banco.selectOne("SELECT * FROM id WHERE codigo=?", {tipo});
    for (int i = 0; i < 5; ++i) {
        const QString c = t ? t->value(QString("id%1").arg(i + 1)).toString().trimmed() : QString();
        r[i] = c.isEmpty() ? QStringLiteral("* * *") : c;
    }
    return r;
}

// Same rule as legendasObjeto, over the order type's three captions.
std::array<QString, 3> legendasTipoOS(data::Database& banco, int tipoos) {
    std::array<QString, 3> r;
    const auto t = banco.selectOne("SELECT * FROM chklst WHERE codigo=?", {tipoos});
    for (int i = 0; i < 3; ++i) {
        const QString c = t ? t->value(QString("id%1").arg(i + 1)).toString().trimmed() : QString();
        r[i] = c.isEmpty() ? QStringLiteral("* * *") : c;
    }
    return r;
}

}  // namespace balcora::os
