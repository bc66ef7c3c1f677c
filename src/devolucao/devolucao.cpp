/*
 * Finishes a return sale. `ativa` fills the screen fields from the sale in progress, and the Enter
 * handlers resolve the customer and seller against the shared database. `finalizar` then
 * dispatches on `opcao`. Each money option draws a movement number N, queues the goods' records
 * (`registradevolucao`) and its own money rows in one `StatementBatch`, runs it through `grava`,
 * and offers receipts; `finalizar` then clears the local sale. The supplier option instead hands
 * the sale to a hook and does not clear it. `movimento_` and `vale_` carry the last operation into
 * printing.
 */
#include "devolucao/devolucao.h"

#include <QDir>
#include <cmath>

#include "cash/movimento.h"
#include "closing/estoque.h"
#include "closing/fechacupom.h"
#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "printing/registros.h"
#include "sale/vendaatual.h"

namespace balcora::devolucao {

namespace {

// Drops the milliseconds, so 14:03:27.845 is stored as 14:03:27.
QTime aosegundo(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }
QString semac(const QString& t) { return data::semacentos(t); }
// A null, blank or zero value becomes SQL NULL, and so does non-numeric text such as "abc", since
// it converts to 0. "42" becomes the integer 42.
QVariant codigoOuNulo(const QVariant& v) {
    return v.isNull() || v.toString().trimmed().isEmpty() || v.toLongLong() == 0 ? QVariant()
                                                                                  : QVariant(v.toLongLong());
}
// An unreadable total counts as 0 rather than throwing, so `valorDevolvido` yields 0 for it.
double leia(const QString& t) {
    try {
        return data::LeValor(t);
    } catch (const data::ValorInvalido&) {
        return 0;
    }
}

}  // namespace

Devolucao::Devolucao(sale::VendaAtual& venda, platform::Ambiente& ambiente, QString pasta, cash::Caixa caixa,
                     int turno_quemabriu, printing::ModeloImpressora modelo, GanchosDevolucao ganchos)
    : venda_(venda),
      ambiente_(ambiente),
      pasta_(std::move(pasta)),
      caixa_(std::move(caixa)),
      turno_quemabriu_(turno_quemabriu),
      modelo_(std::move(modelo)),
      ganchos_(std::move(ganchos)) {}

void Devolucao::avisa(const QString& texto) {
    venda_.prompt().beep();
    venda_.prompt().alerta(texto, data::Mensagem, "* * *");
}

// The amount is rounded to cents before the sign is dropped: a total read as -12.345 gives
// round(-1234.5) = -1235, so -12.35, and the result is 12.35.
double Devolucao::valorDevolvido() const { return std::abs(std::round(leia(total) * 100) / 100); }

void Devolucao::ativa() {
    executou = false;
    total = venda_.totais().textoTotal();
    // Zero codes show as empty fields, so Enter on them opens the search. The seller's name is
    // copied even when its code is 0.
    clienteCodigo = venda_.Venda_Codigo_Cliente != 0 ? QString::number(venda_.Venda_Codigo_Cliente) : QString();
    clienteNome = venda_.Venda_Codigo_Cliente != 0 ? venda_.Venda_Nome_Cliente : QString();
    vendedorCodigo = venda_.Venda_Vendedor_Codigo != 0 ? QString::number(venda_.Venda_Vendedor_Codigo) : QString();
    vendedorNome = venda_.Venda_Vendedor_Nome;
}

bool Devolucao::enterCliente() {
    // If the search hook is unset, cancelled or returns 0 or less, the method returns false and
    // leaves both fields as they were.
    if (clienteCodigo.trimmed().isEmpty()) {
        const std::optional<int> c = ganchos_.buscaCliente ? ganchos_.buscaCliente() : std::nullopt;
        if (!c || *c <= 0) return false;
        clienteCodigo = QString::number(*c);
    }
    bool ok = false;
    // A code that is not a number fails `toInt`, is treated as not found, and so is warned about
    // and cleared.
    const int codigo = clienteCodigo.trimmed().toInt(&ok);
    const auto c = ok ? venda_.banco().selectOne(
                            "SELECT codigo, nome, codigo_representante FROM cliente WHERE codigo=?", {codigo})
                      : std::nullopt;
    if (!c) {
        avisa(QStringLiteral("O cliente solicitado não foi encontrado !"));
        clienteCodigo.clear();
        clienteNome.clear();
        return false;
    }
    clienteNome = c->value("nome").toString();
    const int representante = c->value("codigo_representante").toInt();
    // A representative replaces any seller already typed. A code of 0 or less keeps the current
    // seller.
    if (representante > 0) {
        vendedorCodigo = QString::number(representante);
        vendedorNome = venda_.banco().scalar("SELECT nome FROM funcion WHERE codigo=?", {representante}).toString();
    }
    return true;
}

bool Devolucao::enterVendedor() {
    if (vendedorCodigo.trimmed().isEmpty()) {
        const std::optional<int> f = ganchos_.buscaVendedor ? ganchos_.buscaVendedor() : std::nullopt;
        if (!f || *f <= 0) return false;
        vendedorCodigo = QString::number(*f);
    }
    bool ok = false;
    const int codigo = vendedorCodigo.trimmed().toInt(&ok);
    const auto f = ok ? venda_.banco().selectOne("SELECT nome FROM funcion WHERE codigo=?", {codigo})
                      : std::nullopt;
    if (!f) {
        avisa(QStringLiteral("O funcionário solicitado não foi encontrado !"));
        vendedorCodigo.clear();
        vendedorNome.clear();
        return false;
    }
    vendedorNome = f->value("nome").toString();
    return true;
}

void Devolucao::escolheForma() {
    if (!ganchos_.buscaForma) return;
    // A hook returning nothing or an empty form keeps the current form; the default is "DINHEIRO".
    if (const auto f = ganchos_.buscaForma(); f && !f->isEmpty()) forma = *f;
}

bool Devolucao::finalizar() {
    if (!venda_.prompt().alerta(QStringLiteral("Deseja executar a operação de devolução ?!"), data::Pergunta,
                                "* * *"))
        return false;
    // A missing seller stops the operation without a message. The customer is checked by each
    // option itself.
    if (vendedorCodigo.trimmed().isEmpty()) return false;
    // Goods going back to a supplier leave the stock: only the supplier
    // return records them.
    const bool paraFornecedor =
        venda_.dblocal()
            .scalar("SELECT count(*) FROM venda WHERE " + data::isTrue("devolucao_fornecedor"))
            .toInt() > 0;
    // The reverse case is allowed: "Devolução p/ Fornecedor" without any supplier line proceeds.
    if (paraFornecedor && opcao != Financeiro::Fornecedor) {
        avisa(QStringLiteral("Produtos para o fornecedor: use \"Devolução p/ Fornecedor\" !"));
        return false;
    }
    bool feito = false;
    try {
        switch (opcao) {
            case Financeiro::ValeCompras: feito = vale(); break;
            case Financeiro::DevolverValor: feito = devolveValor(); break;
            case Financeiro::CreditoConvenio: feito = creditoConvenio(); break;
            // Returns directly: `executou` stays false and the sale is not cleared here, because
            // the closing screen takes over.
            case Financeiro::Fornecedor: return fornecedor();
        }
    } catch (const data::DatabaseError& e) {
        venda_.prompt().beep();
        venda_.prompt().alerta(QStringLiteral("A devolução não foi gravada !"), data::Mensagem, e.what());
        return false;
    }
    // An option refusing (for example, with no consumer) leaves the sale and the fields intact.
    if (!feito) return false;
    executou = true;
    limpaVenda();
    return true;
}

// Without a customer the consumer (the register's first customer) takes
// the voucher or the refund.
bool Devolucao::consumidor() {
    // The consumer is the customer with the lowest code. An empty customer table makes the voucher
    // and refund options stop.
    if (!clienteCodigo.trimmed().isEmpty()) return true;
    const auto c = venda_.banco().selectOne("SELECT codigo, nome FROM cliente ORDER BY codigo LIMIT 1");
    if (!c) return false;
    clienteCodigo = QString::number(c->value("codigo").toInt());
    clienteNome = c->value("nome").toString();
    return true;
}

// Only queues statements; nothing reaches the database until `grava` runs the batch. Every local
// line, including supplier-return lines, adds its quantity back to stock and gets one `devolve`
// row.
void Devolucao::registradevolucao(data::StatementBatch& lote, double movimento) {
    data::Database& banco = venda_.banco();
    const QDateTime agora = venda_.agora();
    const QDate hoje = agora.date();
    // The branch comes from the first `sistema` row by code.
    const int filial = banco.scalar("SELECT filial FROM sistema ORDER BY codigo").toInt();
    for (const data::Row& l : venda_.dblocal().select("SELECT * FROM venda ORDER BY rowid")) {
        const int codigo = l.value("codigo").toInt();
        const double qtde = l.value("qtde").toDouble();
        closing::atualizaestoquevenda(banco, codigo, filial, closing::SomaEstoque, lote, hoje, qtde,
                                      closing::ModoNenhum);
        lote.insert(banco, "devolve",
                    {{"data", hoje},
                     {"hora", aosegundo(agora.time())},
                     {"codigo", codigo},
                     {"ref", semac(l.value("ref").toString())},
                     {"descricao", semac(l.value("descricao").toString())},
                     {"un", semac(l.value("un").toString())},
                     {"marca", semac(l.value("marca").toString())},
                     {"similar", semac(l.value("numero").toString())},
                     {"qtde", qtde},
                     {"custo", l.value("custo").toDouble()},
                     {"venda", l.value("valor").toDouble()},
                     {"cliente", clienteCodigo.trimmed().toInt()},
                     {"funcion", vendedorCodigo.trimmed().toInt()},
                     {"motivo", 0},
                     {"movimento", movimento},
                     {"nrvenda", codigoOuNulo(l.value("cupom"))},
                     {"codigo_vendedor", codigoOuNulo(l.value("codigo_vendedor"))},
                     {"codigo_atendente", codigoOuNulo(l.value("codigo_atendente"))}});
        // Lines typed without a sale reference, or without an item number, have no
        // returned-quantity counter to update.
        const QVariant venda = codigoOuNulo(l.value("cupom"));
        const QVariant item = codigoOuNulo(l.value("numero_do_item_para_devolucao"));
        if (venda.isNull() || item.isNull()) continue;
        // The returned quantity of the sold item grows, never past what it
        // sold: the same goods returned twice (here or on another terminal)
        // fail the whole return.
        lote.add("INSERT INTO cupom14 (numero,item,qtde_devolvida) SELECT ?,?,0 WHERE NOT EXISTS "
                 "(SELECT 1 FROM cupom14 WHERE numero=? AND item=?)",
                 {venda, item, venda, item});
        // The row changes only if the new total stays within the sold quantity plus 0.0005 of
        // rounding slack. For example, with 3 sold and 2 returned, 1.0004 more gives 3.0004 and
        // passes, while 2 more gives 4 and matches no row. The message names that item and sale.
        lote.add({"UPDATE cupom14 SET qtde_devolvida=coalesce(qtde_devolvida,0)+? WHERE numero=? AND item=? "
                  "AND coalesce(qtde_devolvida,0)+? <= (SELECT coalesce(sum(qtde),0) FROM cupom1 "
                  "WHERE numero=? AND item=?)+0.0005",
                  {qtde, venda, item, qtde, venda, item}},
                 1,
                 QStringLiteral("A quantidade devolvida passa do saldo do ítem %1 da venda %2 !")
                     .arg(item.toLongLong())
                     .arg(venda.toLongLong()));
    }
}

void Devolucao::grava(data::StatementBatch& lote, double movimento) {
    // The hook sees the complete batch, goods and money rows together, just before it runs.
    if (antesDeGravar) antesDeGravar(lote);
    // The statement file's name carries the movement number, truncated to an integer.
    const QString arquivo = QDir(pasta_)
                                .filePath("temp/devolucao_" + data::zerosesquerda(qint64(movimento), 9) + ".txt");
    lote.run(venda_.banco(), ambiente_, arquivo,
             QStringLiteral("devolucao, movimento %1").arg(qint64(movimento)));
    // Set only after the run returns, so a throwing run leaves the previous movement.
    movimento_ = movimento;
}

bool Devolucao::vale() {
    if (!consumidor()) return false;
    data::Database& banco = venda_.banco();
    // The voucher number and N are drawn before the batch is built. N is shared by the goods'
    // rows, the payable and the statement file.
    const int numero = data::proximonumero(banco, data::Contador::CR);
    const QString documento = closing::documentoVale(numero);
    const double N = data::proximomovimento(banco);
    const double A = valorDevolvido();
    data::StatementBatch lote;
    registradevolucao(lote, N);
    const QDate hoje = venda_.agora().date();
    // The payable is worth A, due the same day and not settled, and both its movement and its cash
    // movement are N.
    lote.insert(banco, "cp",
                {{"codigo", clienteCodigo.trimmed().toInt()},
                 {"nome", semac(clienteNome)},
                 {"data", hoje},
                 {"descricao", "VALE COMPRAS DE TROCO"},
                 {"documento", documento},
                 {"vencimento", hoje},
                 {"valor", A},
                 {"juro", 0.0},
                 {"multa", 0.0},
                 {"movimento", N},
                 {"movimentocaixa", N},
                 {"baixado", false},
                 {"tipo", 3},
                 {"id", 61},
                 {"cc", banco.scalar("SELECT ccvenda FROM sistema ORDER BY codigo").toInt()},
                 {"cupom", 0}});
    grava(lote, N);
    // Stored before printing, because `imprimeComprovantes` reads it for the voucher.
    vale_ = documento;
    imprimeComprovantes(true);
    return true;
}

bool Devolucao::devolveValor() {
    if (!consumidor()) return false;
    data::Database& banco = venda_.banco();
    const double N = data::proximomovimento(banco);
    data::StatementBatch lote;
    registradevolucao(lote, N);
    cash::LinhaMovimento m;
    m.status = cash::StatusDevolucaoValor;
    m.movimento = N;
    // A leaves the drawer as `saida` in the form chosen through `escolheForma`.
    m.saida = valorDevolvido();
    m.forma = forma;
    m.descricao = QStringLiteral("DEVOLUCAO DE VALOR - DEVOLUCAO DE VENDA");
    lote.add(cash::lancapdv1Instrucao(banco.catalog(), caixa_, venda_.agora(), m, venda_.operador().quem));
    grava(lote, N);
    imprimeComprovantes(false);
    return true;
}

bool Devolucao::creditoConvenio() {
    const QString c = clienteCodigo.trimmed();
    // Customer "1" counts as no customer here, and unlike the voucher and refund options there is
    // no fallback to the consumer.
    if (c.isEmpty() || c == QLatin1String("1")) {
        avisa(QStringLiteral("Falta especificar o cliente para executar o processo !"));
        return false;
    }
    data::Database& banco = venda_.banco();
    const double N = data::proximomovimento(banco);
    data::StatementBatch lote;
    registradevolucao(lote, N);
    const QDateTime agora = venda_.agora();
    // Only lines flagged `devolucao` become credits, while `registradevolucao` has queued every
    // line. Each line is credited its gross `bruto` and net `liquido`, with `descontop` as the
    // discount.
    for (const data::Row& l : venda_.dblocal().select("SELECT * FROM venda WHERE " + data::isTrue("devolucao") +
                                                      " ORDER BY rowid"))
        lote.insert(banco, "ficha",
                    {{"codigo", c.toInt()},
                     {"data", agora.date()},
                     {"hora", aosegundo(agora.time())},
                     {"qtde", l.value("qtde").toDouble()},
                     {"descricao", "DEVOLUCAO - " + semac(l.value("descricao").toString())},
                     {"documento", QVariant()},
                     {"debito", 0.0},
                     {"credito", l.value("bruto").toDouble()},
                     {"desconto", l.value("descontop").toDouble()},
                     {"debito_liquido", 0.0},
                     {"credito_liquido", l.value("liquido").toDouble()},
                     {"movimento", N},
                     {"movimentocaixa", N},
                     {"baixado", false},
                     {"produto", l.value("codigo").toInt()},
                     {"ref", semac(l.value("ref").toString())},
                     {"funcion", turno_quemabriu_},
                     {"lctomanual", false},
                     {"tipo_lancamento", 2}});
    grava(lote, N);
    imprimeComprovantes(false);
    return true;
}

// The closing screen records the sale as a return to a supplier; the
// returns screen closes whatever became of it.
bool Devolucao::fornecedor() {
    QString chave;
    // The key stays empty when the sale did not come from a purchase (`numero_compra_devolvida`
    // 0).
    if (venda_.numero_compra_devolvida > 0)
        chave = venda_.banco()
                    .scalar("SELECT chave FROM compra WHERE numero=?", {venda_.numero_compra_devolvida})
                    .toString();
    if (ganchos_.fornecedor) ganchos_.fornecedor(chave);
    // Recomputes the totals after the hook, so they reflect whatever the closing screen left in
    // the sale.
    venda_.soma();
    return true;
}

void Devolucao::imprimeComprovantes(bool comVale) {
    // Repeats for as long as the operator answers yes, printing once per answer. Without a print
    // hook, the question simply repeats.
    while (venda_.prompt().alerta(QStringLiteral("Imprimir comprovante ?!"), data::Pergunta, "* * *")) {
        if (!ganchos_.imprime) continue;
        printing::Documentos docs;
        if (comVale) {
            printing::ValeCompras v;
            v.terminal = caixa_.terminal;
            v.codigo = clienteCodigo.trimmed().toInt();
            v.nome = clienteNome;
            if (const auto c = venda_.banco().selectOne("SELECT * FROM cliente WHERE codigo=?", {v.codigo})) {
                // `simplified` collapses the blanks, so a missing number or complement leaves no
                // double spaces.
                v.endereco = (c->value("endereco").toString() + " " + c->value("numero").toString() + " " +
                              c->value("complemento").toString())
                                 .simplified();
                v.cidade = c->value("cidade").toString();
                v.uf = c->value("uf").toString();
                v.cnpj = c->value("cnpj").toString();
                v.ie = c->value("ie").toString();
            }
            v.data = venda_.agora().date();
            v.numero = vale_;
            v.valor = valorDevolvido();
            docs = printing::valecompras40(v, modelo_);
        }
        // The return document is looked up by the last movement and this terminal. If none is
        // found, only the voucher (or nothing) is printed.
        if (const auto d = printing::carregaDevolucaoDoMovimento(venda_.banco(), int(movimento_), caixa_.terminal)) {
            const printing::Documentos r = printing::devolucao40(*d, modelo_);
            docs.insert(docs.end(), r.begin(), r.end());
        }
        ganchos_.imprime(docs);
    }
}

// The sale is over: lines, payment lines and plans go, and the sale
// screen starts afresh with the attendant as the seller.
void Devolucao::limpaVenda() {
    data::Database& local = venda_.dblocal();
    {
        // All three local sale tables are emptied in one transaction, before the in-memory sale is
        // reset.
        data::Transaction t(local);
        local.exec("DELETE FROM venda");
        local.exec("DELETE FROM venda1");
        local.exec("DELETE FROM venda2");
        t.commit();
    }
    venda_.limpaDadosVenda();
    venda_.novoprod();
    venda_.item().Venda_Produto_Devolucao = false;
    // The seller goes back to the attendant, and return mode is switched off, so the next sale
    // starts as a normal one.
    venda_.Venda_Vendedor_Codigo = venda_.Venda_Atendente_Codigo;
    venda_.Venda_Vendedor_Nome = venda_.Venda_Atendente_Nome;
    venda_.soma();
    if (ganchos_.vendaLimpa) ganchos_.vendaLimpa();
}

}  // namespace balcora::devolucao
