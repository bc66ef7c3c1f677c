/*
 * Carries out the work on recorded sales: it builds the search condition on `cupom` and runs the
 * `Receitas` operations. Each operation reads the sale through `banco_`, asks or warns the
 * operator through `prompt_`, and writes inside one `data::Transaction`. A log line goes through
 * `registra` only after the commit. The cancellation draws its movement numbers before its
 * transaction opens. Inside the transaction it checks the sale again, puts the goods back,
 * reverses the money records, posts the cancellation lines and marks the sale. A `Recusa` thrown
 * at any step leaves the transaction uncommitted before the operator is told. The seller change
 * and the item scheduling need the `escolheFuncionario` and `programa` hooks; without them they
 * return false.
 */
#include "receitas/receitas.h"

#include <map>

#include "closing/estoque.h"
#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "link/registralog.h"

namespace balcora::receitas {

namespace {

// The second line of the refusals and questions shown in this file.
const char* const kLinha2 = "* * *";
const char* const kNaoAutorizado = "Usuário não autorizado a realizar a operação !";
const char* const kCancelada = "A receita foi cancelada !";

// An invalid date gives an empty text.
QString dataBr(const QVariant& d) { return d.toDate().toString("dd/MM/yyyy"); }
QString horaBr(const QVariant& h) {
    // A value the driver already hands over as a `QTime` is used as it is. Otherwise its text is
    // parsed, so "14:05:09" stored as text still prints. When neither works, the result is empty.
    const QTime t = h.toTime().isValid() ? h.toTime() : QTime::fromString(h.toString(), "HH:mm:ss");
    return t.toString("HH:mm:ss");
}

// A refusal found inside the cancellation's transaction: it is rolled back
// and the operator told.
struct Recusa {
    // Thrown only inside the cancellation's try block. The `data::Transaction` has left scope
    // uncommitted before the catch shows `texto`.
    QString texto;
};

}  // namespace

// With both dates invalid, any day of a 30-day month gives day 1 to day 30 of that month.
// `primeiro.addMonths(1)` is day 1 of the next month, and one day back is the last day.
std::pair<QDate, QDate> periodoReceitas(const FiltroReceitas& f, const QDate& hoje) {
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    return {f.inicio.isValid() ? f.inicio : primeiro,
            f.fim.isValid() ? f.fim : primeiro.addMonths(1).addDays(-1)};
}

// The SQL text and `r.params` grow in step, so each `?` meets its value in the order it was added.
busca::Filtro filtroReceitas(data::Database& banco, const FiltroReceitas& f, const QDate& hoje) {
    const auto [inicio, fim] = periodoReceitas(f, hoje);
    busca::Filtro r;
    // Without the general setting a terminal sees only its open shift's sales.
    if (!f.geral) {
        // Ends in "and " so that the date condition appended next continues it.
        r.condicao = "turno_numero=? and ";
        r.params << f.turno;
    }
    r.condicao += "data>=? and data<=?";
    // The dates go through `toDriver`, so each backend receives its own date form.
    r.params << banco.toDriver(inicio) << banco.toDriver(fim);
    const std::pair<const char*, int> codigos[] = {{"codigo", f.cliente},
                                                   {"atendente", f.atendente},
                                                   {"vendedor", f.vendedor},
                                                   {"filial_geradora_da_receita", f.filial}};
    // A code of 0 or less adds nothing. For example `cliente` 15 adds " and codigo=?" with 15.
    for (const auto& [coluna, valor] : codigos)
        if (valor > 0) {
            r.condicao += QString(" and ") + coluna + "=?";
            r.params << valor;
        }
    QString ids;
    QVariantList pids;
    // Prefix `k` filters column `id<k+1>` of `cupom9`, and the filled prefixes are joined with
    // "and", so a sale must match all of them.
    for (int k = 0; k < 4; ++k)
        if (!f.id[k].isEmpty()) {
            // The typed prefix is a value: its own % and _ match themselves.
            QString prefixo = f.id[k];
            // Backslashes are doubled first, so the escapes added for `%` and `_` are not doubled
            // again. For example "A_1" becomes "A\_1" and is searched as "A\_1%".
            prefixo.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
            ids += QString(" and id%1 like ? escape '\\'").arg(k + 1);
            pids << prefixo + "%";
        }
    if (!ids.isEmpty()) {
        QStringList numeros;
        // The matching sale numbers are fetched now, and the condition carries them as a fixed
        // list.
        for (const data::Row& l : banco.select("select numero from cupom9 where numero>0" + ids, pids))
            numeros << QString::number(l.value("numero").toLongLong());
        if (numeros.isEmpty()) {
            // A condition no positive sale number meets: identifiers that match nothing give an
            // empty search rather than being ignored.
            r.condicao += " and numero<0";
        } else {
            // One placeholder per number. Their values follow every earlier parameter, which keeps
            // the order of the `?` marks.
            QStringList marcas;
            for (const QString& n : numeros) {
                marcas << "?";
                r.params << n.toLongLong();
            }
            r.condicao += " and numero in (" + marcas.join(",") + ")";
        }
    }
    return r;
}

Receitas::Receitas(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
                   link::RegistroAtividades* log, cash::Caixa caixa, const platform::Relogio& relogio)
    : banco_(banco), prompt_(prompt), operador_(operador), log_(log), caixa_(std::move(caixa)), relogio_(relogio) {}

// Always false, so callers can write `return recusa(...)`.
bool Receitas::recusa(const QString& texto) {
    prompt_.beep();
    prompt_.alerta(texto, data::Mensagem, kLinha2);
    return false;
}

void Receitas::registra(const QString& texto) {
    // Does nothing when the object was built without a log.
    if (log_) log_->registralog(texto);
}

bool Receitas::temacesso(int acesso) {
    // A fresh `data::Acesso` per check, always for the current `operador_`.
    return data::Acesso(banco_, prompt_, operador_).temacesso(acesso);
}

bool Receitas::podeEstornar(int numero) {
    // False when the sale is not recorded as well as when it is already cancelled.
    const auto c = banco_.selectOne("SELECT " + data::isTrue("estornado") + " FROM cupom WHERE numero=?", {numero});
    return c && !c->at(0).toBool();
}

int Receitas::nfceAutorizada(int numero) {
    const QVariant nota = banco_.scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {numero});
    // No note number, or one of 0 or less, gives 0 without reading `nfce`.
    if (nota.isNull() || nota.toInt() <= 0) return 0;
    const auto n = banco_.selectOne("SELECT " + data::isTrue("NFCe_Transmitida") + ", " +
                                        data::isTrue("nfce_cancelada") + " FROM nfce WHERE nfce_numero=?",
                                    {nota.toInt()});
    // A note missing from `nfce` also gives 0, as does one not transmitted or already cancelled.
    return n && n->at(0).toBool() && !n->at(1).toBool() ? nota.toInt() : 0;
}

bool Receitas::estorna(int numero) {
    // A cheap check before the question, so the operator is not asked about a sale that cannot be
    // cancelled. The transaction checks again later.
    if (numero <= 0 || !podeEstornar(numero)) return recusa("Nõ existe movimento para cancelar !");
    prompt_.beep();
    if (!prompt_.alerta("A venda selecionada será cancelada ?!", data::Pergunta, kLinha2)) return false;
    if (!temacesso(219)) return recusa(kNaoAutorizado);

    const auto venda = banco_.selectOne("SELECT * FROM cupom WHERE numero=?", {numero});
    if (!venda) return recusa("Nõ existe movimento para cancelar !");
    // The sale's movement number. Together with the sale number, it finds the receivables,
    // payables, returns and payment lines the sale wrote.
    const QVariant M = venda->value("movimento");
    const QDate hoje = relogio_.hoje();
    const QDateTime agora = relogio_.agora();
    // The branch whose stock takes the goods back.
    const int filial = banco_.scalar("SELECT filial FROM sistema").toInt();

    // The goods that come back: every item with a product. One movement
    // number each, drawn before the transaction (a counter is never drawn
    // inside another transaction); a refusal leaves a gap, as a failed sale does.
    const data::Rows itens = banco_.select(
        "SELECT c.codigo, c.qtde, c.valor, c.item, p.ref, p.descricao, p.un, p.marca FROM cupom1 c "
        "LEFT JOIN produtos p ON p.codigo=c.codigo WHERE c.numero=? AND c.codigo>0 ORDER BY c.item",
        {numero});
    std::vector<double> movimentos;
    // `movimentos[k]` belongs to `itens[k]`. An item later skipped, because the service order
    // keeps all of it, leaves its number unused.
    for (std::size_t k = 0; k < itens.size(); ++k) movimentos.push_back(data::proximomovimento(banco_));

    try {
        data::Transaction t(banco_);
        // The sale's row is held until the commit: a second terminal
        // cancelling the same sale waits here and then finds it cancelled.
        const QString trava = banco_.backend() == data::Backend::PostgreSQL ? " FOR UPDATE" : "";
        const auto atual = banco_.selectOne(
            "SELECT " + data::isTrue("estornado") + " FROM cupom WHERE numero=?" + trava, {numero});
        // Read again under the lock: a missing row and a sale already cancelled are refused alike.
        if (!atual || atual->at(0).toBool()) throw Recusa{"Nõ existe movimento para cancelar !"};

        // Instalments already received, or the change voucher already spent,
        // are money that cannot be annulled silently.
        const QVariant recebidos = banco_.scalar(
            "SELECT count(*) FROM cr WHERE movimento=? AND cupom=? AND " + data::isTrue("baixado") + " AND " +
                data::isNotTrue("anulado"),
            {M, numero});
        if (recebidos.toInt() > 0)
            throw Recusa{"A venda possui parcelas já recebidas ! Estorne os recebimentos antes."};
        const QVariant vales = banco_.scalar(
            "SELECT count(*) FROM cp WHERE movimento=? AND cupom=? AND tipo=3 AND " + data::isTrue("baixado"),
            {M, numero});
        if (vales.toInt() > 0) throw Recusa{"O vale compras desta venda já foi utilizado !"};

        // Parts of a service order closed by this sale stay with the order,
        // which is reopened below: their stock was never taken by the sale.
        std::map<int, double> pecasDaOs;
        // Quantities are summed per product over all the service orders closed by this sale, so
        // several order lines of one product form one pool.
        for (const data::Row& p : banco_.select(
                 "SELECT o1.codigo, o1.qtde FROM os1 o1 JOIN os o ON o.numero=o1.numero WHERE o.numero_cupom=?",
                 {numero}))
            pecasDaOs[p.value("codigo").toInt()] += p.value("qtde").toDouble();

        // 1. The goods back to stock, each with its return row.
        for (std::size_t k = 0; k < itens.size(); ++k) {
            const data::Row& i = itens[k];
            const int codigo = i.value("codigo").toInt();
            double qtde = i.value("qtde").toDouble();
            // `operator[]` gives 0 for a product with no order parts. For example, a line of 5
            // units with 3 units in the pool keeps 3 with the order, returns 2 to stock and leaves
            // 0 in the pool for a later line of the same product.
            double& daOs = pecasDaOs[codigo];
            const double fica = std::min(daOs, qtde);
            daOs -= fica;
            qtde -= fica;
            // Skips a line the order covers entirely, with a small margin so a floating-point
            // remainder does not produce a return row.
            if (qtde <= 0.0000001) continue;
            // Stock before the update, read first so that `estoqueatual` is this value plus the
            // returned quantity.
            const double S = banco_.scalar("SELECT qtde FROM produtos WHERE codigo=?", {codigo}).toDouble();
            data::StatementBatch lote;
            closing::atualizaestoquevenda(banco_, codigo, filial, closing::SomaEstoque, lote, hoje, qtde,
                                          closing::ModoNenhum);
            // The stock statements the batch collected run one by one inside this transaction, so
            // a later refusal undoes them too.
            for (const auto& e : lote.statements()) banco_.exec(e.statement.sql, e.statement.params);
            const double N = movimentos[k];
            // A sale without an attendant is recorded with attendant 0.
            const QVariant atendente = venda->value("atendente").isNull() ? QVariant(0) : venda->value("atendente");
            // The row's own key is the table's; the movement number ties it
            // to this cancellation.
            banco_.insert("devolve", {{"data", hoje},
                                      {"hora", agora.time()},
                                      {"codigo", codigo},
                                      {"ref", i.value("ref").toString()},
                                      {"descricao", i.value("descricao").toString()},
                                      {"un", i.value("un").toString()},
                                      {"marca", i.value("marca").toString()},
                                      {"qtde", qtde},
                                      {"venda", i.value("valor").toDouble()},
                                      {"estoque", S},
                                      {"estoqueatual", S + qtde},
                                      {"cliente", venda->value("codigo")},
                                      {"funcion", operador_.quemfez},
                                      {"cupom", numero},
                                      {"motivo", 0},
                                      {"movimento", N},
                                      {"nrvenda", numero},
                                      {"codigo_atendente", atendente},
                                      {"codigo_vendedor", venda->value("vendedor")},
                                      {"dt_lcto", venda->value("data").toDate()},
                                      {"devolucao_lote", qint64(N)},
                                      {"numero_do_item_da_venda", i.value("item")}});
        }

        // 2. Goods returned inside this sale go back where they came from:
        // a customer's return taken into stock leaves it again, a return to
        // a supplier comes back into stock. Losses and warranty rows took
        // no stock and just go.
        for (const data::Row& d : banco_.select(
                 "SELECT codigo, qtde, nro_compra FROM devolve WHERE movimento=? AND cupom=?", {M, numero})) {
            const int codigo = d.value("codigo").toInt();
            const double qtde = d.value("qtde").toDouble();
            int tipo = -1;
            // A row with a purchase number was a return to a supplier, so its quantity comes back
            // into stock. Otherwise the quantity leaves stock only when no loss or warranty row of
            // the same product exists under movement `M`.
            if (!d.value("nro_compra").isNull() && d.value("nro_compra").toInt() != 0) {
                tipo = closing::SomaEstoque;
            } else {
                const QVariant outro = banco_.scalar(
                    "SELECT (SELECT count(*) FROM perdas WHERE movimento=? AND codigo=?) + "
                    "(SELECT count(*) FROM garantia WHERE movimento=? AND codigo=?)",
                    {M, codigo, M, codigo});
                if (outro.toInt() == 0) tipo = closing::SubtraiEstoque;
            }
            if (tipo < 0) continue;
            data::StatementBatch lote;
            closing::atualizaestoquevenda(banco_, codigo, filial, tipo, lote, hoje, qtde, closing::ModoNenhum);
            for (const auto& e : lote.statements()) banco_.exec(e.statement.sql, e.statement.params);
        }

        // 3. Money records. The sale's own receivables stay, annulled; the
        // titles the sale paid are open again (the customer gets the money
        // back through the cancellation lines); the change voucher, agreement
        // entries, returns, losses and warranty rows of the sale go.
        banco_.exec("update cr set anulado=? where movimento=? and cupom=?", {true, M, numero});
        // Titles paid by this sale, listed in `cupom16`, become open again with payment, date,
        // interest and fine cleared.
        banco_.exec("update cr set baixado=?,vlpgto=0,dtbaixa=null,juro=0,multa=? where movimento=? and nro in "
                    "(select cr_nro from cupom16 where numero=?)",
                    {false, 0.0, M, numero});
        banco_.exec("update cp set baixado=?,vlpgto=0,dtbaixa=null where movimento=? and " +
                        data::isTrue("baixado") + " and (cupom is null or cupom<>?)",
                    {false, M, numero});
        // The sale's own payables are removed. The return, warranty, record and loss tables are
        // then cleared by movement alone.
        banco_.exec("delete from cp where movimento=? and cupom=?", {M, numero});
        for (const char* tabela : {"devolve", "garantia", "ficha", "perdas"})
            banco_.exec(QString("delete from ") + tabela + " where movimento=?", {M});

        // 4. One cancellation line per payment line: the money leaves the drawer.
        for (const data::Row& p : banco_.select(
                 "SELECT forma, evento, valor, vl_pgto_liquido FROM cupom2 WHERE numero=? ORDER BY dup", {numero})) {
            const QVariant liquido = p.value("vl_pgto_liquido");
            cash::LinhaMovimento l;
            l.status = cash::StatusEstorno;
            l.cupom = numero;
            l.evento = p.value("evento").toInt();
            l.movimento = M.toDouble();
            // The net amount is posted when the payment line has one, otherwise the gross value.
            l.saida = liquido.isNull() ? p.value("valor").toDouble() : liquido.toDouble();
            l.forma = p.value("forma").toString();
            l.coo = QString::number(numero);
            l.descricao = "ESTORNO";
            // The line names the terminal that made the sale.
            cash::Caixa caixa = caixa_;
            caixa.terminal = venda->value("terminal").toString();
            const data::BoundStatement s =
                cash::lancapdv1Instrucao(banco_.catalog(), caixa, agora, l, operador_.quemfez);
            banco_.exec(s.sql, s.params);
        }

        // 5. A service order closed by this sale is open again; the sale is
        // marked cancelled, once.
        banco_.exec("update os set status='O' where numero_cupom=?", {numero});
        // Guarded by "not cancelled" and required to change exactly one row. Any other count
        // throws, undoing every step above.
        if (banco_.exec("update cupom set estornado=? where numero=? and " + data::isNotTrue("estornado"),
                        {true, numero}) != 1)
            throw Recusa{"Nõ existe movimento para cancelar !"};
        // The log line and the NFC-e warning come after the commit, so a refused or failed
        // cancellation logs nothing.
        t.commit();
    } catch (const Recusa& r) {
        return recusa(r.texto);
    }

    // `venda` was read before the transaction, so the log shows the sale as it stood before
    // cancellation.
    registra("ESTORNO (CANCELAMENTO) DE MOVIMENTO : VENDA REALIZADA EM " + QString::number(numero) + " " +
             dataBr(venda->value("data")) + " " + horaBr(venda->value("hora")) + " R$ " +
             data::Valor2d(venda->value("total").toDouble()).trimmed() + " CLIENTE :" + venda->value("codigo").toString() +
             " " + venda->value("nome_cliente").toString());
    // The note stays valid at the authority until it is cancelled there.
    if (const int nota = nfceAutorizada(numero)) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("A NFCe %1 desta venda continua autorizada na SEFAZ !").arg(nota),
                       data::Mensagem, "Cancele a NFCe no gerenciador de NFCe.");
    }
    return true;
}

bool Receitas::trocaVendedor(int numero) { return trocaVendedorEm(numero, false); }
bool Receitas::trocaVendedorEntregador(int numero) { return trocaVendedorEm(numero, true); }

// Checks run in this order: access 219, the sale, cancelled refused, then the hook. A missing hook
// or a choice of 0 or less returns false without a message.
bool Receitas::trocaVendedorEm(int numero, bool receber) {
    if (!temacesso(219)) return recusa("Usuário não autorizado a realizar a operação !!");
    const auto v = banco_.selectOne("SELECT * FROM cupom WHERE numero=?", {numero});
    if (!v) return false;
    if (v->value("estornado").toBool()) return recusa(kCancelada);
    if (!escolheFuncionario) return false;
    const std::optional<int> novo = escolheFuncionario();
    if (!novo || *novo <= 0) return false;
    const QString nomeNovo = banco_.scalar("SELECT nome FROM funcion WHERE codigo=?", {*novo}).toString();
    const int antigo = v->value("vendedor").toInt();
    // The names are read before the transaction. An unknown code gives an empty name in the log.
    const QString nomeAntigo = banco_.scalar("SELECT nome FROM funcion WHERE codigo=?", {antigo}).toString();
    {
        // A refusal returns from inside this block, so `t` is destroyed uncommitted.
        data::Transaction t(banco_);
        // Refused when another terminal cancelled it meanwhile.
        if (banco_.exec("update cupom set vendedor=?,nomevendedor=? where numero=? and " +
                            data::isNotTrue("estornado"),
                        {*novo, nomeNovo, numero}) != 1)
            return recusa(kCancelada);
        if (receber)
            banco_.exec("update cr set codigo_func_responsavel=? where movimento=?", {*novo, v->value("movimento")});
        t.commit();
    }
    if (receber)
        registra("TROCA DO VENDEDOR/ENTREGADOR NO TEM DA RECEITA NRo." + QString::number(numero) + " ANTES:" +
                 QString::number(antigo) + " " + nomeAntigo + " PARA :" + QString::number(*novo) + " " + nomeNovo);
    else
        registra("TROCA DE VENDEDOR EM RECEITA : VENDA REALIZADA EM " + QString::number(numero) + " " +
                 dataBr(v->value("data")) + " " + horaBr(v->value("hora")) + " R$ " +
                 data::Valor2d(v->value("total").toDouble()).trimmed() + " CLIENTE :" + v->value("codigo").toString() + " " +
                 v->value("nome_cliente").toString() + " ANTIGO:" + QString::number(antigo) + " " + nomeAntigo +
                 " PARA " + QString::number(*novo) + " " + nomeNovo);
    return true;
}

std::optional<int> Receitas::podeEditarCliente(int numero, bool doBusca) {
    // The checks run in order: access 200, the sale, the consumer (code 1), then the customer's
    // register row. A sale that is not recorded returns nothing without a message.
    if (!temacesso(200)) {
        recusa("Usuário não autorizado a realizar a a operação !(200)");
        return std::nullopt;
    }
    const auto v = banco_.selectOne("SELECT codigo, nome_cliente, " + data::isTrue("estornado") +
                                        " AS cancelada FROM cupom WHERE numero=?",
                                    {numero});
    if (!v) return std::nullopt;
    const int codigo = v->value("codigo").toInt();
    if (codigo == 1) {
        recusa("Não é permitido alterar o cadastro do cliente consumidor !");
        return std::nullopt;
    }
    if (!banco_.selectOne("SELECT codigo FROM cliente WHERE codigo=?", {codigo})) {
        recusa("O cliente solicitado não foi encontrado !");
        return std::nullopt;
    }
    if (doBusca)
        registra("EDIÇÂO DO CADASTRO DO CLIENTE PELA VISUALIZAÇÃO DA RECEITA : RECEITA NRo. " +
                 QString::number(numero) + " " + v->value("nome_cliente").toString());
    return codigo;
}

bool Receitas::atualizaNomeCliente(int numero) {
    // The join with `cliente` means a sale whose customer has no register row is left alone and
    // gives false.
    const auto v = banco_.selectOne(
        "SELECT c.nome_cliente, l.nome FROM cupom c JOIN cliente l ON l.codigo=c.codigo WHERE c.numero=?", {numero});
    if (!v || v->value("nome").toString() == v->value("nome_cliente").toString()) return false;
    data::Transaction t(banco_);
    banco_.update("cupom", {{"nome_cliente", v->value("nome").toString()}}, "numero=?", {numero});
    t.commit();
    return true;
}

bool Receitas::programaEntregaItem(int numero, qint64 item) {
    // Checked before the question, so the operator is not asked about an item already scheduled.
    if (banco_.selectOne("SELECT item FROM cupom11 WHERE item=? AND numero=?", {item, numero}))
        return recusa("A entrega para este produto já foi programada !");
    prompt_.beep();
    if (!prompt_.alerta("O produto selecionado será programado para ser entregue ?!", data::Pergunta, kLinha2))
        return false;
    if (!programa) return false;
    const QDateTime agora = relogio_.agora();
    // The dialog opens on the current date and time with delivery ticked.
    const std::optional<Programacao> p = programa({agora.date(), agora.time(), true});
    if (!p || !p->entregar) return false;
    const auto i = banco_.selectOne(
        "SELECT c.codigo, c.qtde, p.ref, p.descricao, p.un, p.marca FROM cupom1 c "
        "LEFT JOIN produtos p ON p.codigo=c.codigo WHERE c.numero=? AND c.item=?",
        {numero, item});
    // An item that is not in the sale gives false without a message, before any transaction opens.
    if (!i) return false;
    data::Transaction t(banco_);
    // One row per item: checked again under the write, so two terminals
    // scheduling the same item leave one row.
    if (banco_.selectOne("SELECT item FROM cupom11 WHERE item=? AND numero=?", {item, numero}))
        return recusa("A entrega para este produto já foi programada !");
    banco_.insert("cupom11", {{"numero", numero},
                              {"item", item},
                              {"codigo", i->value("codigo")},
                              {"ref", i->value("ref").toString()},
                              {"descricao", i->value("descricao").toString()},
                              {"un", i->value("un").toString()},
                              {"marca", i->value("marca").toString()},
                              {"qtde", i->value("qtde").toDouble()},
                              {"status", "A"},
                              {"data_para_entregar", p->data},
                              {"hora_para_entrega", p->hora}});
    t.commit();
    return true;
}

bool Receitas::cancelaEntregaItem(int numero, qint64 item) {
    // The row is deleted inside the transaction. If another terminal removed it after this check,
    // the delete changes nothing and the call still returns true.
    if (!banco_.selectOne("SELECT item FROM cupom11 WHERE item=? AND numero=?", {item, numero}))
        return recusa("Não existe entrega para cancelar !");
    prompt_.beep();
    if (!prompt_.alerta("Deseja cancelar a programação da entrega ?!", data::Pergunta, kLinha2)) return false;
    data::Transaction t(banco_);
    banco_.exec("delete from cupom11 where numero=? and item=?", {numero, item});
    t.commit();
    return true;
}

EnderecoEntrega Receitas::endereco(int numero) {
    EnderecoEntrega e;
    if (const auto r = banco_.selectOne(
            "SELECT enderecoentrega, bairroentrega, cidadeentrega, obsentrega FROM cupom10 WHERE numero=?", {numero})) {
        // Read by position, in the order of the select's columns.
        e.endereco = r->at(0).toString();
        e.bairro = r->at(1).toString();
        e.cidade = r->at(2).toString();
        e.observacao = r->at(3).toString();
    }
    return e;
}

void Receitas::salvaEndereco(int numero, const EnderecoEntrega& e) {
    const data::Values v{{"enderecoentrega", e.endereco},
                         {"bairroentrega", e.bairro},
                         {"cidadeentrega", e.cidade},
                         {"obsentrega", e.observacao}};
    data::Transaction t(banco_);
    // A count of 0 means the sale has no address row yet. The row is then created with `numero`
    // first, followed by the same values.
    if (banco_.update("cupom10", v, "numero=?", {numero}) == 0) {
        data::Values n{{"numero", numero}};
        n.insert(n.end(), v.begin(), v.end());
        banco_.insert("cupom10", n);
    }
    t.commit();
}

}  // namespace balcora::receitas
