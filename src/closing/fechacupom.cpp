#include "closing/fechacupom.h"

#include <QDir>

#include "cash/formas.h"
#include "closing/estoque.h"
#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "sale/cliente.h"
#include "sale/vendaatual.h"

namespace balcora::closing {

namespace {

QString pad(qint64 n, int largura) { return data::zerosesquerda(n, largura); }
QString comDigito(const QString& doze) { return doze + data::digitoEAN13(doze); }
QTime aosegundo(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }
bool vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// A line of the sale as the recording reads it: a `venda` row, or the
// additional service, which is recorded as a line of its own.
struct Linha {
    int codigo = 0;
    QString ref, descricao, un, marca, serie, descricao_alternativa;
    double qtde = 0, valor = 0, descontop = 0, liquidou = 0, liquido = 0, bruto = 0, custo = 0;
    double vl_juro = 0, vl_multa = 0;
    int tipo = 0;
    bool devolucao = false, devolucao_fornecedor = false, produto_nao_entregue = false;
    QVariant codigo_vendedor, codigo_atendente, osnro;
    QVariant data_entrega, hora_entrega;
    // Returned goods: the similar code (`numero`), the group's description,
    // the sale and customer they came from, the item of that sale (or of
    // the purchase, for a return to a supplier) and where they go.
    QString similar, linha;
    QVariant cupom, codigocli, item_origem;
    int destino = 0;
    bool retorno() const { return devolucao || devolucao_fornecedor; }
};

std::vector<Linha> linhasDaVenda(data::Database& dblocal, const DadosFechamento& d) {
    std::vector<Linha> r;
    for (const data::Row& v : dblocal.select("SELECT * FROM venda ORDER BY rowid")) {
        Linha l;
        l.codigo = v.value("codigo").toInt();
        l.ref = v.value("ref").toString();
        l.descricao = v.value("descricao").toString();
        l.un = v.value("un").toString();
        l.marca = v.value("marca").toString();
        l.serie = v.value("serie").toString();
        l.descricao_alternativa = v.value("descricao_alternativa").toString();
        l.qtde = v.value("qtde").toDouble();
        l.valor = v.value("valor").toDouble();
        l.descontop = v.value("descontop").toDouble();
        l.liquidou = v.value("liquidou").toDouble();
        l.liquido = v.value("liquido").toDouble();
        l.bruto = v.value("bruto").toDouble();
        l.custo = v.value("custo").toDouble();
        l.vl_juro = v.value("vl_juro").toDouble();
        l.vl_multa = v.value("vl_multa").toDouble();
        l.tipo = v.value("tipo").toInt();
        l.devolucao = v.value("devolucao").toBool();
        l.devolucao_fornecedor = v.value("devolucao_fornecedor").toBool();
        l.produto_nao_entregue = v.value("produto_nao_entregue").toBool();
        l.codigo_vendedor = v.value("codigo_vendedor");
        l.codigo_atendente = v.value("codigo_atendente");
        l.osnro = v.value("osnro");
        l.data_entrega = v.value("data_entrega");
        l.hora_entrega = v.value("hora_entrega");
        l.similar = v.value("numero").toString();
        l.linha = v.value("linha").toString();
        l.cupom = v.value("cupom");
        l.codigocli = v.value("codigocli");
        l.item_origem = v.value("numero_do_item_para_devolucao");
        l.destino = v.value("destino").toInt();
        r.push_back(l);
    }
    if (d.terminal_codigo_servico > 0) {
        Linha s;
        s.codigo = d.terminal_codigo_servico;
        s.descricao = d.terminal_descricao_servico;
        s.qtde = 1;
        s.valor = s.liquidou = s.liquido = s.bruto = d.terminal_valor_servico;
        s.tipo = sale::LinhaServicos;
        s.codigo_vendedor = d.Venda_Vendedor_Codigo;
        r.push_back(s);
    }
    return r;
}

QString semac(const QString& t) { return data::semacentos(t); }

// Who the sale is recorded for, as its receipt and its NFC-e show it: the
// fiscal recipient set for the sale's customer (register data, or what the
// sale-data dialog holds for it); on a sale to the terminal's consumer,
// a name or document the operator typed without a code; otherwise the
// register row of the sale's customer.
link::TCadastro_cliente clienteDaVenda(data::Database& banco, const DadosFechamento& d) {
    const link::TCadastro_cliente& r = d.terminal_NFe_Destinatario;
    link::TCadastro_cliente c;
    if (r.codigo != 0 && r.codigo == d.Venda_Codigo_Cliente) {
        c = r;
    } else {
        const QVariant consumidor = banco.scalar("SELECT codigo FROM cliente ORDER BY codigo LIMIT 1");
        const bool digitado = r.codigo == 0 && (!r.nome.trimmed().isEmpty() || !r.cnpj.trimmed().isEmpty());
        if (digitado && !consumidor.isNull() && consumidor.toInt() == d.Venda_Codigo_Cliente) {
            c = r;
        } else if (const auto row = banco.selectOne("SELECT * FROM cliente WHERE codigo=?",
                                                    {d.Venda_Codigo_Cliente})) {
            c = sale::cadastroCliente(*row);
        }
    }
    if (c.nome.trimmed().isEmpty()) c.nome = d.Venda_Nome_Cliente;
    return c;
}

// An employee's name as the sale screen holds it, else from `funcion`.
QString nomeFuncionario(data::Database& banco, int codigo, const QString& nome) {
    if (!nome.trimmed().isEmpty() || codigo <= 0) return nome.trimmed();
    return banco.scalar("SELECT nome FROM funcion WHERE codigo=?", {codigo}).toString().trimmed();
}

// The statements of one sale, group by group, in the order they run.
struct Montagem {
    Montagem(data::Database& banco, const DadosFechamento& d, int numero, double movimento,
             const QDateTime& agora)
        : banco(banco),
          d(d),
          numero(numero),
          movimento(movimento),
          agora(agora),
          hoje(agora.date()),
          hora(aosegundo(agora.time())),
          sistema(banco.selectOne("SELECT * FROM sistema")
                      .value_or(data::Row(std::make_shared<QStringList>(), {}))) {}

    data::Database& banco;
    const DadosFechamento& d;
    const int numero;
    const double movimento;
    const QDateTime agora;
    const QDate hoje;
    const QTime hora;
    const data::Row sistema;
    std::optional<data::Row> path;  // the terminal's `path`
    QString terminal;
    cash::Caixa caixa;
    data::StatementBatch lote;

    QString doPath(const char* coluna) const {
        return path ? path->value(coluna).toString() : QString();
    }
    void insere(const QString& tabela, const data::Values& v) { lote.insert(banco, tabela, v); }
    void movimentoPdv(cash::LinhaMovimento l) {
        l.cupom = numero;
        l.movimento = movimento;
        lote.add(cash::lancapdv1venda(banco.catalog(), caixa, agora, l));
    }

    // Terminals on a server take a lock named after the sale's identifier
    // for as long as the transaction lives, so that a terminal resolving a
    // mark waits for a recording still finishing on the server.
    void trava() {
        if (banco.backend() == data::Backend::PostgreSQL)
            lote.add("SELECT pg_advisory_xact_lock(CAST(? AS bigint))", {qint64(d.identificador)});
    }

    // The header. The customer's and the employees' names and the
    // customer's address go with it: the receipt, the NFC-e and the sales
    // searches read them from it.
    void cabecalho(const std::vector<Linha>& linhas) {
        const link::TCadastro_cliente cliente = clienteDaVenda(banco, d);
        bool devolucaoFornecedor = false;
        for (const Linha& l : linhas) devolucaoFornecedor |= l.devolucao_fornecedor;
        insere("cupom", {{"numero", numero},
                         {"data", hoje},
                         {"hora", hora},
                         {"codigo", d.Venda_Codigo_Cliente},
                         {"produtos", d.Venda_Total_Bruto - d.Venda_Total_MO},
                         {"despesas", 0.0},
                         {"servicos", d.Venda_Total_MO + d.terminal_valor_servico},
                         {"desconto", d.vldesconto_prod},
                         {"arredondamento", d.vlarredondamento},
                         {"taxa_desc_total", d.junta_descontos ? d.desconto : 0.0},
                         {"encargos", d.vljuros},
                         {"total", d.vltotal},
                         {"movimento", movimento},
                         {"vendedor", d.Venda_Vendedor_Codigo},
                         {"terminal", terminal},
                         {"id", d.identificador},
                         {"Turno_Numero", d.turno_numero},
                         {"numero_receita_filial", numero},
                         {"filial_geradora_da_receita", sistema.value("filial")},
                         {"chave_compra", devolucaoFornecedor ? d.chave : QString("")},
                         {"nome_cliente", semac(cliente.nome)},
                         {"cnpj", cliente.cnpj},
                         {"ie", cliente.ie},
                         {"emailnfe", cliente.email},
                         {"cep", cliente.cep},
                         {"endereco", semac(cliente.endereco)},
                         {"nro", cliente.numero},
                         {"numerocli", cliente.numero},
                         {"complemento", semac(cliente.complemento)},
                         {"bairro", semac(cliente.bairro)},
                         {"cidade", semac(cliente.cidade)},
                         {"uf", cliente.uf},
                         {"telefone", cliente.fone},
                         {"atendente", d.Venda_Atendente_Codigo},
                         {"nomevendedor",
                          semac(nomeFuncionario(banco, d.Venda_Vendedor_Codigo, d.Venda_Vendedor_Nome))},
                         {"nomeatendente", semac(nomeFuncionario(banco, d.Venda_Atendente_Codigo,
                                                                 d.Venda_Atendente_Nome))}});
    }

    // The header's side tables: identification, delivery address, the
    // pre-sale's conference.
    void dadosDaVenda() {
        if (!d.Venda_ID1.isEmpty())
            insere("cupom9", {{"numero", numero},
                              {"id1", d.Venda_ID1},
                              {"id2", d.Venda_ID2},
                              {"id3", d.Venda_ID3},
                              {"id4", d.Venda_ID4},
                              {"descricao_id1", doPath("idpdv1")},
                              {"descricao_id2", doPath("idpdv2")},
                              {"descricao_id3", doPath("idpdv3")},
                              {"descricao_id4", doPath("idpdv4")}});
        if (!d.enderecoentrega.isEmpty())
            insere("cupom10", {{"numero", numero},
                               {"enderecoentrega", d.enderecoentrega},
                               {"bairroentrega", d.bairroentrega},
                               {"cidadeentrega", d.cidadeentrega},
                               {"obsentrega", d.obsentrega}});
        if (d.pre_venda_Conferida) {
            const bool conferente = d.Codigo_conferente > 0;
            insere("cupom8",
                   {{"numero", numero},
                    {"Conferencia_Aprovada", true},
                    {"Conferente", conferente ? QVariant(d.Codigo_conferente) : QVariant()},
                    {"data_conferencia", conferente ? QVariant(d.data_conferencia) : QVariant()},
                    {"hora_conferencia", conferente ? QVariant(d.hora_conferencia) : QVariant()},
                    {"data_prevenda", d.tem_pre_venda ? QVariant(d.data_pre_venda) : QVariant()},
                    {"hora_prevenda", d.tem_pre_venda ? QVariant(d.hora_pre_venda) : QVariant()}});
        }
    }

    // Change kept as a voucher: an open payable of type 3 whose document is
    // the printed voucher number.
    void valeDeTroco() {
        if (!d.cbvale || d.vlvale <= 0) return;
        const QString doc = documentoVale(numero);
        movimentoPdv({cash::StatusRecebimentoAntecipado, 0, 0, 0, d.vlvale, 0,
                      doPath("WQ_formatroco"), pad(numero, 9), "cupom_" + pad(numero, 9) + ".txt"});
        insere("cupom6", {{"numero", numero}, {"documento", doc}, {"valor", d.vlvale}});
        insere("cp", {{"codigo", d.Venda_Codigo_Cliente},
                      {"nome", d.Venda_Nome_Cliente},
                      {"data", hoje},
                      {"descricao", "VALE COMPRAS DE TROCO"},
                      {"documento", doc},
                      {"vencimento", hoje},
                      {"valor", d.vlvale},
                      {"juro", 0.0},
                      {"multa", 0.0},
                      {"movimento", movimento},
                      {"movimentocaixa", movimento},
                      {"baixado", false},
                      {"tipo", 3},
                      {"id", 61},
                      {"cc", sistema.value("ccvenda").toInt()},
                      {"cupom", numero}});
    }

    // The lines; returned goods are recorded with their return.
    void itens(const std::vector<Linha>& linhas) {
        // The compositions of every product sold, read in one query.
        std::vector<int> vendidos;
        for (const Linha& l : linhas)
            if (!l.retorno() && l.tipo == sale::LinhaVenda) vendidos.push_back(l.codigo);
        if (!vendidos.empty()) composicoes.emplace(banco, vendidos);
        int item_nro = 0;
        for (const Linha& l : linhas) {
            ++item_nro;
            if (l.retorno()) {
                devolucao(l);
                continue;
            }
            switch (l.tipo) {
                case sale::LinhaTituloReceber:
                case sale::LinhaTituloPagar: titulo(l); break;
                case sale::LinhaDespesas: despesa(l); break;
                case sale::LinhaServicos: servico(l); break;
                case sale::LinhaVenda: produto(l, item_nro); break;
                default: break;
            }
        }
    }

    // A title paid inside the sale must still be open: another terminal may
    // have settled it since it was taken into the sale.
    void titulo(const Linha& l) {
        const QString tabela = l.tipo == sale::LinhaTituloReceber ? "cr" : "cp";
        lote.add({"update " + tabela +
                      " set baixado=?,movimento=?,vlpgto=?,dtbaixa=?,juro=?,multa=? "
                      "where nro=? and " + data::isNotTrue("baixado"),
                  {true, movimento, l.liquidou, hoje, l.vl_juro, l.vl_multa, l.codigo}},
                 1, QStringLiteral("O título %1 não está mais em aberto !").arg(l.codigo));
        if (l.tipo == sale::LinhaTituloReceber)
            insere("cupom16", {{"numero", numero}, {"cr_nro", l.codigo}});
    }

    // ----- returned goods -----

    // Goods coming back in the sale. A customer's goods go back to stock,
    // to the losses or to warranty by their destination; goods going back
    // to a supplier leave the stock and mark the purchase item returned.
    // A product no longer in the register writes nothing.
    void devolucao(const Linha& l) {
        const auto p = banco.selectOne("SELECT qtde, barra, codigo_grupo, custo FROM produtos WHERE codigo=?",
                                       {l.codigo});
        if (!p) return;
        const double S = p->value("qtde").toDouble();
        const bool fornecedor = l.devolucao_fornecedor;
        data::Values cupom5{{"numero", numero},
                            {"codigo", l.codigo},
                            {"ref", semac(l.ref)},
                            {"descricao", semac(l.descricao)},
                            {"un", l.un},
                            {"barra", p->value("barra").toString()},
                            {"marca", semac(l.marca)},
                            {"grupo_codigo", p->value("codigo_grupo")},
                            {"grupo_descricao", semac(l.linha)},
                            {"qtde", l.qtde},
                            {"valor", l.liquidou},
                            {"total", l.liquidou * l.qtde},
                            {"data", hoje},
                            {"hora", hora},
                            {"venda_origem_numero", codigoOuNulo(l.cupom)},
                            {"venda_origem_cliente", codigoOuNulo(l.codigocli)}};
        // The stock after the movement: goods from a customer come in,
        // goods to a supplier go out.
        data::Values devolve{{"data", hoje},
                             {"hora", hora},
                             {"codigo", l.codigo},
                             {"ref", semac(l.ref)},
                             {"descricao", semac(l.descricao)},
                             {"un", l.un},
                             {"marca", semac(l.marca)},
                             {"similar", semac(l.similar)},
                             {"qtde", l.qtde},
                             {"custo", l.custo},
                             {"venda", l.valor},
                             {"estoque", S},
                             {"estoqueatual", fornecedor ? S - l.qtde : S + l.qtde},
                             {"funcion", d.Venda_Vendedor_Codigo},
                             {"motivo", 0},
                             {"movimento", movimento}};
        const int filial = sistema.value("filial").toInt();
        if (fornecedor) {
            cupom5.emplace_back("compra_origem_nro", codigoOuNulo(d.numero_compra_devolvida));
            insere("cupom5", cupom5);
            const auto c = compra();
            devolve.emplace_back("cliente", c ? c->value("codigo") : QVariant(d.Venda_Codigo_Cliente));
            devolve.emplace_back("nro_compra", codigoOuNulo(d.numero_compra_devolvida));
            insere("devolve", devolve);
            atualizaestoquevenda(banco, l.codigo, filial, SubtraiEstoque, lote, hoje, l.qtde, ModoNenhum);
            itemDaCompraDevolvido(l);
            return;
        }
        insere("cupom5", cupom5);
        devolve.emplace_back("cliente", d.Venda_Codigo_Cliente);
        devolve.emplace_back("cupom", numero);
        devolve.emplace_back("nrvenda", codigoOuNulo(l.cupom));
        devolve.emplace_back("codigo_vendedor", codigoOuNulo(l.codigo_vendedor));
        devolve.emplace_back("codigo_atendente", codigoOuNulo(l.codigo_atendente));
        insere("devolve", devolve);
        const data::Values comum{{"data", hoje},
                                 {"hora", hora},
                                 {"codigo", l.codigo},
                                 {"ref", semac(l.ref)},
                                 {"descricao", semac(l.descricao)},
                                 {"un", l.un},
                                 {"marca", semac(l.marca)},
                                 {"similar", semac(l.similar)},
                                 {"qtde", l.qtde},
                                 {"custo", p->value("custo").toDouble()},
                                 {"venda", l.valor}};
        switch (l.destino) {
            case 0:
                atualizaestoquevenda(banco, l.codigo, filial, SomaEstoque, lote, hoje, l.qtde, ModoNenhum);
                break;
            case 1: {
                data::Values v = comum;
                v.insert(v.end(), {{"estoque", S},
                                   {"estoqueatual", S + l.qtde},
                                   {"funcion", d.Venda_Vendedor_Codigo},
                                   {"motivo", 0},
                                   {"movimento", movimento}});
                insere("perdas", v);
                break;
            }
            case 2: {
                data::Values v = comum;
                v.insert(v.end(), {{"funcion", d.Venda_Atendente_Codigo},
                                   {"status", 0},
                                   {"movimento", movimento}});
                insere("garantia", v);
                break;
            }
            default: break;
        }
        quantidadeDevolvida(l);
    }

    // The returned quantity of the item of the earlier sale grows, and may
    // never pass what that item sold: another terminal returning the same
    // goods meanwhile makes this sale fail whole.
    void quantidadeDevolvida(const Linha& l) {
        if (vazio(l.cupom) || vazio(l.item_origem) || l.cupom.toInt() == 0 || l.item_origem.toLongLong() == 0)
            return;
        const QVariant venda = l.cupom.toInt();
        const QVariant item = l.item_origem.toLongLong();
        lote.add("INSERT INTO cupom14 (numero,item,qtde_devolvida) SELECT ?,?,0 WHERE NOT EXISTS "
                 "(SELECT 1 FROM cupom14 WHERE numero=? AND item=?)",
                 {venda, item, venda, item});
        lote.add({"UPDATE cupom14 SET qtde_devolvida=coalesce(qtde_devolvida,0)+? WHERE numero=? AND item=? "
                  "AND coalesce(qtde_devolvida,0)+? <= (SELECT coalesce(sum(qtde),0) FROM cupom1 "
                  "WHERE numero=? AND item=?)+0.0005",
                  {l.qtde, venda, item, l.qtde, venda, item}},
                 1,
                 QStringLiteral("A quantidade devolvida passa do saldo do ítem %1 da venda %2 !")
                     .arg(item.toLongLong())
                     .arg(venda.toInt()));
    }

    // The purchase being returned to its supplier (read once).
    std::optional<data::Row> compra() {
        if (d.numero_compra_devolvida <= 0) return std::nullopt;
        if (!compra_)
            compra_ = banco.selectOne("SELECT numero, codigo, movimento FROM compra WHERE numero=?",
                                      {d.numero_compra_devolvida});
        return *compra_;
    }

    // The purchase item goes back once: an item already returned (by
    // another terminal meanwhile) makes the sale fail whole.
    void itemDaCompraDevolvido(const Linha& l) {
        if (d.numero_compra_devolvida <= 0) return;
        if (!vazio(l.item_origem) && l.item_origem.toLongLong() != 0)
            lote.add({"UPDATE compra1 SET devolvido=? WHERE numero=? AND item=? AND " +
                          data::isNotTrue("devolvido"),
                      {true, d.numero_compra_devolvida, l.item_origem.toLongLong()}},
                     1,
                     QStringLiteral("O ítem %1 da compra %2 já foi devolvido !")
                         .arg(l.item_origem.toLongLong())
                         .arg(d.numero_compra_devolvida));
        else
            lote.add("UPDATE compra1 SET devolvido=? WHERE numero=? AND codigo=?",
                     {true, d.numero_compra_devolvida, l.codigo});
    }

    // After the returned items: the purchase's payables and cash-book rows
    // go when asked (only those of its own movement: a purchase without
    // one removes nothing), and the purchase counts as wholly returned once
    // every item of it is.
    void compraDevolvida(const std::vector<Linha>& linhas) {
        if (d.numero_compra_devolvida <= 0 || !compra()) return;
        bool fornecedor = false;
        for (const Linha& l : linhas) fornecedor |= l.devolucao_fornecedor;
        if (!fornecedor) return;
        const QVariant mov = compra()->value("movimento");
        if (d.compra_estorna_financeiro && !vazio(mov) && mov.toDouble() > 0) {
            lote.add("DELETE FROM cp WHERE movimento=?", {mov.toDouble()});
            lote.add("DELETE FROM caixa WHERE movimento=?", {mov.toDouble()});
        }
        lote.add("UPDATE compra SET devolvida_completa=? WHERE numero=? AND NOT EXISTS "
                 "(SELECT 1 FROM compra1 WHERE compra1.numero=? AND " +
                     data::isNotTrue("compra1.devolvido") + ")",
                 {true, d.numero_compra_devolvida, d.numero_compra_devolvida});
    }

    static QVariant codigoOuNulo(const QVariant& v) {
        return vazio(v) || v.toLongLong() == 0 ? QVariant() : QVariant(v.toLongLong());
    }
    std::optional<std::optional<data::Row>> compra_;
    std::optional<Composicoes> composicoes;  // of the products sold

    void despesa(const Linha& l) {
        insere("cupom4", {{"numero", numero},
                          {"codigo", l.codigo},
                          {"descricao", semac(l.descricao)},
                          {"un", l.un},
                          {"qtde", l.qtde},
                          {"valor", l.valor},
                          {"total", l.valor * l.qtde},
                          {"funcion", l.codigo_atendente},
                          {"codigo_quem_executou", l.codigo_vendedor}});
    }

    void servico(const Linha& l) {
        insere("cupom3", {{"numero", numero},
                          {"codigo", l.codigo},
                          {"descricao", semac(l.descricao)},
                          {"valor", l.valor},
                          {"desconto", l.descontop},
                          {"vlliquido", l.liquidou},
                          {"funcion", l.codigo_vendedor},
                          {"un", l.un},
                          {"qtde", l.qtde}});
    }

    // A product: its serial number or other description, a seller other
    // than the attendant, the item, the stock, goods to deliver later.
    void produto(const Linha& l, int item_nro) {
        const qint64 item = itemVenda(numero, item_nro);
        if (!l.serie.isEmpty() || !l.descricao_alternativa.isEmpty()) {
            data::Values v{{"numero", numero}, {"item", item}, {"codigo", l.codigo}};
            if (!l.serie.isEmpty()) v.emplace_back("serie", l.serie);
            if (!l.descricao_alternativa.isEmpty())
                v.emplace_back("descricao_alternativa", semac(l.descricao_alternativa));
            insere("cupom13", v);
        }
        if (!vazio(l.codigo_vendedor) && l.codigo_vendedor.toInt() != 0 &&
            l.codigo_vendedor.toInt() != l.codigo_atendente.toInt())
            insere("cupom15", {{"numero", numero}, {"item", item}, {"codigo_vendedor", l.codigo_vendedor}});
        insere("cupom1", {{"numero", numero},
                          {"item", item},
                          {"codigo", l.codigo},
                          {"qtde", l.qtde},
                          {"valor", l.valor},
                          {"custo", l.custo},
                          {"desconto", l.descontop}});
        if (vazio(l.osnro) || l.osnro.toInt() == 0)
            atualizaestoquevenda(banco, *composicoes, l.codigo, SubtraiEstoque, lote, hoje, l.qtde, ModoVenda);
        if (l.produto_nao_entregue)
            insere("cupom11", {{"numero", numero},
                               {"item", itemEntrega(numero, item_nro)},
                               {"codigo", l.codigo},
                               {"ref", semac(l.ref)},
                               {"descricao", semac(l.descricao)},
                               {"un", l.un},
                               {"marca", semac(l.marca)},
                               {"qtde", l.qtde},
                               {"status", "A"},
                               {"data_para_entregar", l.data_entrega},
                               {"hora_para_entrega", l.hora_entrega}});
    }

    // A payment row (`cupom2`); with the card group except on a delivery.
    void cupom2(const data::Row& p, const QString& dup, bool cartao) {
        data::Values v{{"numero", numero},
                       {"dup", dup},
                       {"venc", p.value("venc")},
                       {"valor", p.value("valor").toDouble()},
                       {"forma", p.value("forma").toString()},
                       {"pgto", p.value("pgto").toBool()},
                       {"evento", p.value("evento")},
                       {"imprimiradicional", p.value("imprimeadicional").toBool()},
                       {"imprimircarne", p.value("imprimecarne").toBool()}};
        if (cartao) {
            v.insert(v.end(), {{"tpIntegra", p.value("tipo_integracao")},
                               {"CNPJ", p.value("cnpj_integradora").toString()},
                               {"tBand", p.value("bandeira_cartao")},
                               {"cAut", p.value("cAut").toString()}});
        }
        v.emplace_back("vl_pgto_liquido", p.value("saldo").toDouble());
        insere("cupom2", v);
    }

    // A delivery is paid when it arrives: one movement line of the whole
    // total and the payment rows, nothing else.
    void pagamentosDeEntrega(const data::Rows& pagamentos) {
        movimentoPdv({cash::StatusTeleEntrega, 0, 6, 0, d.vltotal, 0, "TELE", pad(numero, 6), ""});
        int registro = 0;
        for (const data::Row& p : pagamentos) cupom2(p, dupPagamento(numero, ++registro), false);
    }

    // Every payment line: its movement line and what its kind writes, then
    // its payment row. A line of no kind (a form not in `formas`) has no
    // movement line. True when a line goes to the agreement account.
    bool pagamentos(const data::Rows& pagamentos, const std::vector<int>& crs) {
        bool convenio = false;
        int registro = 0;
        std::size_t proximoCr = 0;
        for (const data::Row& p : pagamentos) {
            const QString dup = dupPagamento(numero, ++registro);
            if (const cash::PerfilEvento* k = cash::perfil(p.value("evento"))) {
                movimentoPdv({k->statusPdv(d.tipo_operacao), 0, int(k->eventoMovimento), 0,
                              p.value("saldo").toDouble(), 0, p.value("forma").toString(),
                              pad(numero, k->digitosCoo), ""});
                switch (k->registro) {
                    case cash::Registro::Nenhum: break;
                    case cash::Registro::Receber: receber(p, dup, crs.at(proximoCr++)); break;
                    case cash::Registro::BaixaVale: baixaVale(p.value("numero").toString()); break;
                    case cash::Registro::Convenio: convenio = true; break;
                }
            }
            if (!operacaoPagamento(d.tipo_operacao)) cupom2(p, dup, true);
        }
        return convenio;
    }

    // The receivable of an instalment; a form with a customer of its own (a
    // card company collecting the instalments) holds it for that customer.
    void receber(const data::Row& p, const QString& dup, int nro) {
        const QString forma = p.value("forma").toString();
        int codigo = d.Venda_Codigo_Cliente;
        QString nome = d.Venda_Nome_Cliente, descricao;
        const QVariant terceiro =
            banco.scalar("SELECT codigo_cliente FROM formas WHERE descricao=?", {forma});
        if (!terceiro.isNull() && terceiro.toInt() != 0) {
            codigo = terceiro.toInt();
            nome = semac(banco.scalar("SELECT nome FROM cliente WHERE codigo=?", {codigo}).toString());
            descricao = "VENDA PARA " + d.Venda_Nome_Cliente;
        }
        insere("cr", {{"nro", nro},
                      {"codigo", codigo},
                      {"nome", nome},
                      {"descricao", descricao},
                      {"data", hoje},
                      {"documento", dup},
                      {"forma_pgto", forma},
                      {"vencimento", p.value("venc")},
                      {"valor", p.value("valor").toDouble()},
                      {"baixado", false},
                      {"movimento", movimento},
                      {"tipo", 0},
                      {"cupom", numero},
                      {"id", 61},
                      {"cc", sistema.value("ccvenda")},
                      {"jurop", sistema.value("mora")},
                      {"multap", sistema.value("multa")},
                      {"tolerancia", sistema.value("tolerancia")},
                      {"codigo_func_responsavel", d.Venda_Vendedor_Codigo}});
    }

    // A voucher used as payment is used up; it must still be open.
    void baixaVale(const QString& vale) {
        lote.add({"update cp set baixado=? where documento=? and tipo=3 and " + data::isNotTrue("baixado"),
                  {true, vale}},
                 1, "O vale " + vale + " não está mais em aberto !");
    }

    // An agreement sale: every item debited to the customer's account, the
    // part paid at once in other forms credited against it.
    void convenio(const std::vector<Linha>& linhas, const data::Rows& pagamentos) {
        const QString doc = "CP-" + pad(numero, 9);
        for (const Linha& l : linhas) {
            // Goods coming back are no debit: their credit is the sale's
            // returned-goods line, credited below with the other payments.
            if (l.retorno()) continue;
            insere("ficha", {{"codigo", d.Venda_Codigo_Cliente},
                             {"data", hoje},
                             {"hora", hora},
                             {"qtde", l.qtde},
                             {"descricao", semac(l.descricao)},
                             {"documento", doc},
                             {"debito", l.bruto},
                             {"credito", 0.0},
                             {"desconto", l.descontop},
                             {"debito_liquido", l.liquido},
                             {"credito_liquido", 0.0},
                             {"movimento", movimento},
                             {"movimentocaixa", movimento},
                             {"baixado", false},
                             {"produto", l.codigo},
                             {"ref", semac(l.ref)},
                             {"funcion", d.turno_quemabriu},
                             {"lctomanual", false},
                             {"tipo_lancamento", 0},
                             {"venda", numero}});
        }
        for (const data::Row& p : pagamentos) {
            const cash::PerfilEvento* k = cash::perfil(p.value("evento"));
            if (k && k->registro == cash::Registro::Convenio) continue;
            const double saldo = p.value("saldo").toDouble();
            insere("ficha", {{"codigo", d.Venda_Codigo_Cliente},
                             {"data", hoje},
                             {"hora", hora},
                             {"qtde", 1},
                             {"descricao", "PAGAMENTO PARCIAL " + p.value("forma").toString()},
                             {"documento", doc},
                             {"debito", 0.0},
                             {"credito", saldo},
                             {"debito_liquido", 0.0},
                             {"credito_liquido", saldo},
                             {"desconto", 0.0},
                             {"movimento", movimento},
                             {"movimentocaixa", movimento},
                             {"baixado", false},
                             {"funcion", d.turno_quemabriu},
                             {"lctomanual", false},
                             {"tipo_lancamento", 4}});
        }
    }

    // The service order the sale came from.
    void ordemDeServico() {
        if (d.numero_os_carregada <= 0) return;
        const auto os = banco.selectOne("SELECT status_baixar FROM os WHERE numero=?", {d.numero_os_carregada});
        if (!os) return;
        const int status = os->value("status_baixar").toInt();
        // Only an open order is closed: of two terminals closing the same
        // order one records its sale and the other is told.
        if (status == 1)
            lote.add({"update os set dtbaixa=?,status=?,movimento=?,codigo_usuario=?,filial=?,"
                      "numero_cupom=? where numero=? and status='O'",
                      {hoje, "B", movimento, sistema.value("codigo"), sistema.value("filial"), numero,
                       d.numero_os_carregada}},
                     1, QStringLiteral("A Ordem de Serviço %1 já foi encerrada !").arg(d.numero_os_carregada));
        else if (status == 2)
            lote.add("update os set status_baixar=3 where numero=?", {d.numero_os_carregada});
    }

    // A delivery sale.
    void entrega() {
        if (!d.tele_entrega) return;
        insere("cupom12", {{"numero", numero},
                           {"data", hoje},
                           {"hora", hora},
                           {"status", 0},
                           {"cliente", d.Venda_Codigo_Cliente > 0 ? d.Venda_Codigo_Cliente : 1},
                           {"codigo_entregador", d.Venda_Vendedor_Codigo > 0 ? d.Venda_Vendedor_Codigo : 1},
                           {"id", idEntrega(numero)}});
    }
};

}  // namespace

// --- codes ---------------------------------------------------------------------

QString documentoVale(int numero) { return comDigito("534" + pad(numero, 9)); }
QString dupPagamento(int numero, int registro) {
    return comDigito("514" + pad(numero, 7) + pad(registro, 2));
}
QString idEntrega(int numero) { return comDigito("520000" + pad(numero, 6)); }
qint64 itemVenda(int numero, int item_nro) {
    return qint64(numero % 100000000) * 100 + item_nro % 100;
}
qint64 itemEntrega(int numero, int item_nro) { return qint64(numero) * 1000 + item_nro % 1000; }

DadosFechamento DadosFechamento::daVenda(const sale::VendaAtual& venda) {
    DadosFechamento d;
    d.Venda_Codigo_Cliente = venda.Venda_Codigo_Cliente;
    d.Venda_Nome_Cliente = venda.Venda_Nome_Cliente;
    d.terminal_NFe_Destinatario = venda.terminal_NFe_Destinatario;
    d.Venda_Vendedor_Codigo = venda.Venda_Vendedor_Codigo;
    d.Venda_Vendedor_Nome = venda.Venda_Vendedor_Nome;
    d.Venda_Atendente_Codigo = venda.Venda_Atendente_Codigo;
    d.Venda_Atendente_Nome = venda.Venda_Atendente_Nome;
    d.Venda_Total_Bruto = venda.totais().Venda_Total_Bruto;
    d.Venda_Total_MO = venda.totais().Venda_Total_MO;
    d.vldesconto_prod = venda.totais().Venda_Total_Desconto;
    d.vltotal = venda.totais().total;
    d.turno_numero = venda.turno_numero;
    d.terminal_codigo_servico = venda.terminal_codigo_servico;
    d.terminal_descricao_servico = venda.terminal_descricao_servico;
    d.terminal_valor_servico = venda.terminal_valor_servico;
    d.Venda_ID1 = venda.Venda_ID1;
    d.Venda_ID2 = venda.Venda_ID2;
    d.Venda_ID3 = venda.Venda_ID3;
    d.Venda_ID4 = venda.Venda_ID4;
    d.enderecoentrega = venda.enderecoentrega;
    d.bairroentrega = venda.bairroentrega;
    d.cidadeentrega = venda.cidadeentrega;
    d.obsentrega = venda.obsentrega;
    d.numero_compra_devolvida = venda.numero_compra_devolvida;
    d.compra_estorna_financeiro = venda.compra_estorna_financeiro;
    const sale::EstadoPreVenda& p = venda.prevenda;
    d.pre_venda_Conferida = p.pre_venda_Conferida;
    d.Codigo_conferente = p.Codigo_conferente;
    d.data_conferencia = p.data_conferencia;
    d.hora_conferencia = p.hora_conferencia;
    d.tem_pre_venda = p.tem_pre_venda;
    d.data_pre_venda = p.data_pre_venda;
    d.hora_pre_venda = p.hora_pre_venda;
    return d;
}

// --- the recording ---------------------------------------------------------------

GravacaoVenda::GravacaoVenda(data::Database& banco, data::Database& dblocal, QString terminal,
                             QString endereco, QString pasta, platform::Ambiente& ambiente)
    : banco_(banco),
      dblocal_(dblocal),
      terminal_(std::move(terminal)),
      endereco_(std::move(endereco)),
      pasta_(std::move(pasta)),
      ambiente_(ambiente) {}

QString GravacaoVenda::arquivoVenda(int numero) const {
    return QDir(pasta_).filePath("temp/cupom_" + pad(numero, 9) + ".txt");
}

data::StatementBatch GravacaoVenda::montaVenda(const DadosFechamento& d, int numero,
                                               double movimento,
                                               const std::vector<int>& crs) const {
    Montagem m(banco_, d, numero, movimento, ambiente_.agora());
    m.terminal = terminal_;
    m.caixa = cash::Caixa{terminal_, endereco_, d.turno_numero};
    m.path = dblocal_.selectOne("SELECT * FROM path");
    const std::vector<Linha> linhas = linhasDaVenda(dblocal_, d);
    const data::Rows pagamentos = dblocal_.select("SELECT * FROM venda1 ORDER BY rowid");

    m.trava();
    m.cabecalho(linhas);
    m.dadosDaVenda();
    m.valeDeTroco();
    m.itens(linhas);
    m.compraDevolvida(linhas);
    if (d.tele_entrega) {
        m.pagamentosDeEntrega(pagamentos);
    } else {
        const bool convenio = m.pagamentos(pagamentos, crs);
        if (convenio) m.convenio(linhas, pagamentos);
    }
    m.ordemDeServico();
    m.entrega();
    return std::move(m.lote);
}

data::StatementBatch GravacaoVenda::montaOperacao(const DadosFechamento& d, int numero, double movimento,
                                                  const std::vector<int>& crs, ParteOperacao& parte) const {
    Montagem m(banco_, d, numero, movimento, ambiente_.agora());
    m.terminal = terminal_;
    m.caixa = cash::Caixa{terminal_, endereco_, d.turno_numero};
    m.path = dblocal_.selectOne("SELECT * FROM path");
    const data::Rows pagamentos = dblocal_.select("SELECT * FROM venda1 ORDER BY rowid");
    std::size_t instalments = 0;
    for (const data::Row& p : pagamentos)
        if (const cash::PerfilEvento* k = cash::perfil(p.value("evento")))
            instalments += k->registro == cash::Registro::Receber;
    const int nroSaldo = crs.size() > instalments ? crs.back() : 0;

    m.trava();
    // The operation's own rows first, then its payment lines as a sale's.
    parte = closing::montaOperacao(banco_, m.lote, d.operacao, pagamentos, d.vltotal, d.Venda_Codigo_Cliente,
                                   numero, movimento, m.agora, d.turno_quemabriu, d.Venda_Atendente_Codigo,
                                   nroSaldo);
    m.pagamentos(pagamentos, crs);
    return std::move(m.lote);
}

VendaGravada GravacaoVenda::fechacupom(const DadosFechamento& d) {
    const Pendencia antes = resolvePendente();
    if (antes.situacao == Pendencia::Gravada) return {antes.numero, antes.movimento, true, {}, {}};
    const bool operacao = operacaoPagamento(d.tipo_operacao);

    // Numbers first, each committed on its own: a failure from here on
    // leaves gaps, never a number used twice.
    int instalments = 0;
    if (!d.tele_entrega)
        for (const data::Row& p : dblocal_.select("SELECT evento FROM venda1"))
            if (const cash::PerfilEvento* k = cash::perfil(p.value("evento")))
                instalments += k->registro == cash::Registro::Receber;
    const auto [movimento, numero] = data::movimentoEVenda(banco_);
    // A payment on account that leaves a balance opens a title for it.
    if (operacao && operacaoDeixaSaldo(banco_, d.operacao, d.Venda_Codigo_Cliente, d.vltotal,
                                       ambiente_.agora().date()))
        ++instalments;
    std::vector<int> crs;
    for (int i = 0; i < instalments; ++i)
        crs.push_back(data::proximonumero(banco_, data::Contador::CR));

    ParteOperacao parte;
    data::StatementBatch lote =
        operacao ? montaOperacao(d, numero, movimento, crs, parte) : montaVenda(d, numero, movimento, crs);
    if (antesDeGravar) antesDeGravar(lote);

    {
        // The mark replaced in one local commit (one wait for the disk).
        data::Transaction marca(dblocal_);
        dblocal_.exec("DELETE FROM vendapendente");
        dblocal_.insert("vendapendente", {{"identificador", d.identificador},
                                          {"movimento", movimento},
                                          {"numero", numero},
                                          {"tipo_operacao", d.tipo_operacao}});
        marca.commit();
    }
    // The file names the sale's identifier: whoever finds it left behind can
    // tell whether the sale is recorded (`cupom.id`) before thinking of a replay.
    lote.run(banco_, ambiente_, arquivoVenda(numero),
             QStringLiteral("venda %1, identificador %2 (gravada quando cupom.id=%2)")
                 .arg(numero)
                 .arg(qint64(d.identificador)));
    // Recorded: the local sale goes before anything else can happen.
    limpaVendaLocal(operacao);
    return {numero, movimento, false, parte.comprovante, parte.pergunta};
}

void GravacaoVenda::limpaVendaLocal(bool operacao) {
    data::Transaction tx(dblocal_);
    if (!operacao) dblocal_.exec("DELETE FROM venda");
    dblocal_.exec("DELETE FROM venda1");
    dblocal_.exec("DELETE FROM venda2");
    dblocal_.exec("DELETE FROM vendapendente");
    tx.commit();
}

Pendencia GravacaoVenda::resolvePendente() {
    const auto marca =
        dblocal_.selectOne("SELECT identificador, movimento, numero, tipo_operacao FROM vendapendente");
    if (!marca) return {};
    Pendencia p;
    p.identificador = marca->value("identificador").toDouble();
    p.movimento = marca->value("movimento").toDouble();
    p.numero = marca->value("numero").toInt();
    p.operacao = operacaoPagamento(marca->value("tipo_operacao").toInt());
    bool gravada;
    {
        // Behind the recording's lock (server) or the write lock (local
        // files): a recording that is still finishing is waited for.
        data::Transaction tx(banco_);
        if (banco_.backend() == data::Backend::PostgreSQL)
            banco_.exec("SELECT pg_advisory_xact_lock(CAST(? AS bigint))", {qint64(p.identificador)});
        if (p.operacao) {
            // A payment operation has no header: its movement number in the
            // rows it writes tells.
            gravada = false;
            for (const char* sql : {"SELECT 1 FROM pdv1 WHERE movimento=?", "SELECT 1 FROM cr WHERE movimentocaixa=?",
                                    "SELECT 1 FROM ficha WHERE movimento=?", "SELECT 1 FROM os10 WHERE movimento=?"})
                gravada = gravada || banco_.selectOne(sql, {p.movimento}).has_value();
        } else {
            gravada = banco_.selectOne("SELECT numero FROM cupom WHERE numero=? AND id=?",
                                       {p.numero, p.identificador})
                          .has_value();
        }
        tx.commit();
    }
    if (gravada) {
        p.situacao = Pendencia::Gravada;
        // Killed between the commit and the file's removal: the sale is
        // recorded, so its statements must never be run again by hand. The
        // file goes before the mark: a kill in between leaves the mark, and
        // the next start comes back here.
        ambiente_.remove(arquivoVenda(p.numero));
        limpaVendaLocal(p.operacao);
    } else {
        p.situacao = Pendencia::NaoGravada;
        dblocal_.exec("DELETE FROM vendapendente");
    }
    return p;
}

Pendencia GravacaoVenda::resolvePendente(data::OperatorPrompt& prompt) {
    const Pendencia p = resolvePendente();
    if (p.situacao == Pendencia::Gravada) {
        prompt.beep();
        if (p.operacao)
            prompt.alerta("O pagamento anterior já estava gravado.", data::Mensagem,
                          "Os pagamentos lançados foram encerrados.");
        else
            prompt.alerta(QStringLiteral("A venda %1 já estava gravada.").arg(p.numero),
                          data::Mensagem, "A venda em andamento foi encerrada.");
    }
    return p;
}

}  // namespace balcora::closing
