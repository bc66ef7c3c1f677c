/*
 * Handles the deliveries of sales recorded in cupom12: the status names, the printed delivery
 * document, and Entregas. Entregas lists the orders with a status up to 3, marks them, sends the
 * marked ones out (status 0 or null to 1) and concludes them (1 to 2). expede and conclui re-read
 * the marked orders inside a transaction with marcadosTravados. If the orders changed meanwhile,
 * they throw Recusa, which leaves the transaction uncommitted. Each refusal beeps, shows an alert
 * and returns false.
 */
#include "receitas/entregas.h"

#include "cash/formas.h"
#include "closing/fechacupom.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "printing/dadoslimpos.h"
#include "printing/vendagravada.h"

namespace balcora::receitas {

namespace {

// The second line of every alert shown here.
const char* const kLinha2 = "* * *";

// A refusal found inside a transaction: rolled back, then told.
struct Recusa {
    QString texto;
};

// Money text with surrounding spaces removed.
QString v2(double x) { return data::Valor2d(x).trimmed(); }
// Amounts are compared in whole cents. For example, 0.004 rounds to 0 and is treated as nothing.
qint64 centavos(double x) { return qRound64(x * 100); }

}  // namespace

// A null status and any value outside 1..3 are both named "Pendente". For example, 4 gives
// "Pendente".
QString nomeStatusEntrega(const QVariant& status) {
    if (status.isNull()) return "Pendente";
    switch (status.toInt()) {
        case 1: return "Entregando";
        case 2: return "Pronto";
        case 3: return "Encerrado";
        default: return "Pendente";
    }
}

QString ticketEntrega(int numero) { return closing::idEntrega(numero); }

// Returns no documents when the sale cannot be read. When there is no cupom12 row, the deliverer
// and the ID fall back to blank and ticketEntrega. The line width comes from the printer model.
printing::Documentos documentoEntrega(data::Database& banco, int numero, const printing::ModeloImpressora& m,
                                      const QString (&idpdv)[4]) {
    const auto lida = printing::carregaVenda(banco, numero);
    if (!lida) return {};
    const printing::VendaGravada v = printing::limpo(*lida);
    const auto pedido = banco.selectOne(
        "SELECT e.codigo_entregador, f.nome, e.id FROM cupom12 e LEFT JOIN funcion f ON f.codigo=e.codigo_entregador "
        "WHERE e.numero=?",
        {numero});
    const int w = m.largura;
    const QString igual(w, u'='), traco(w, u'-');
    QStringList L{igual};
    L << "Nro.......:" + data::zerosesquerda(numero, 6);
    L << "Emitido em:" + v.data.toString("dd/MM/yyyy") + "    Hora " + v.hora.toString("HH:mm:ss");
    L << "Entreg....:" + (pedido ? pedido->value("codigo_entregador").toString() : QString()) + " - " +
             (pedido ? pedido->value("nome").toString() : QString());
    L << "Cliente...:" + QString::number(v.codigo) + " " + v.nome_cliente;
    if (!v.endereco.isEmpty()) L << QStringList{v.endereco, v.numerocli, v.complemento}.join(" ").trimmed();
    if (!v.bairro.isEmpty()) L << v.bairro;
    if (!v.cidade.isEmpty()) L << v.cidade + " " + v.uf;
    if (!v.telefone.isEmpty()) L << v.telefone;
    if (!v.cnpj.isEmpty()) L << "CNPJ / CPF " + v.cnpj;
    if (!v.ie.isEmpty()) L << "Insc.Estadual / RG " + v.ie;
    L << igual;

    // With a discount, the net value is always printed. Without one, it is printed only when the
    // total exceeds the products by at least one cent.
    L << " Total           ---> " + v2(v.produtos);
    if (centavos(v.desconto) > 0) {
        if (centavos(v.servicos) > 0) L << " Serviços        ---> " + v2(v.servicos);
        L << " Desconto        ---> " + v2(v.desconto);
        if (centavos(v.encargos) > 0) L << " Encargos        ---> " + v2(v.encargos);
        if (centavos(v.arredondamento) > 0) L << " Arredondamento  ---> " + v2(v.arredondamento);
        L << " Valor liquido   ---> " + v2(v.total);
    } else {
        if (centavos(v.servicos) > 0) L << " Serviços        ---> " + v2(v.servicos);
        if (centavos(v.encargos) > 0) L << " Encargos        ---> " + v2(v.encargos);
        if (centavos(v.arredondamento) > 0) L << " Arredondamento  ---> " + v2(v.arredondamento);
        if (centavos(v.total) > centavos(v.produtos)) L << " Valor liquido   ---> " + v2(v.total);
    }

    L << traco << "   F O R M A   D E   P A G A M E N T O  " << " =======================================";
    double pagos = 0;
    // Every payment is added to pagos, including those whose event prints no line (the default
    // case).
    for (const printing::PagamentoGravado& p : v.pagamentos) {
        pagos += p.valor;
        const QString forma = " " + p.forma.leftJustified(20, u' ', true);
        switch (p.evento) {
            case 0: L << forma + "  *>PAGO<*   " + v2(p.valor); break;
            case 1: L << forma + "  " + p.venc.toString("dd/MM/yyyy") + "  " + v2(p.valor); break;
            case 2:
            case 3:
            case 4: L << forma + " *>CARTAO<*  " + v2(p.valor); break;
            case 5: L << forma + "  *>VALE<*   " + v2(p.valor); break;
            case 7: L << forma + " *>CONVENIO<*" + v2(p.valor); break;
            case 99: L << forma + "*>DEVOLUCAO<*" + v2(p.valor); break;
            default: break;
        }
    }
    L << traco;
    // Payments beyond the total, by one cent or more, print the paid amount and the change.
    if (centavos(pagos) > centavos(v.total)) {
        L << " Pagamentos -> R$ " + v2(pagos) << " Troco ------> R$ " + v2(pagos - v.total) << traco;
    }
    // The address block appears only when at least one of the four delivery fields has text.
    if (v.entrega && !(v.entrega->enderecoentrega + v.entrega->bairroentrega + v.entrega->cidadeentrega +
                       v.entrega->obsentrega)
                          .isEmpty()) {
        L << "       * * * > ENDERECO DE ENTREGA < * * *  " << traco;
        for (const QString& s : {v.entrega->enderecoentrega, v.entrega->bairroentrega, v.entrega->cidadeentrega,
                                 v.entrega->obsentrega})
            if (!s.isEmpty()) L << s;
    }
    if (v.identificacao) {
        QStringList ids;
        for (int k = 0; k < 4; ++k)
            if (!v.identificacao->id[k].isEmpty()) ids << idpdv[k] + " " + v.identificacao->id[k];
        if (!ids.isEmpty()) L << traco << ids << traco;
    }
    // An empty stored id falls back to ticketEntrega. The bar code takes the first 12 characters.
    const QString id = pedido && !pedido->value("id").toString().isEmpty() ? pedido->value("id").toString()
                                                                            : ticketEntrega(numero);
    L << "Entrega ID:" + id;
    L << m.codigoDeBarras(id.left(12));
    return {printing::Documento{L, true}};
}

Entregas::Entregas(data::Database& banco, data::OperatorPrompt& prompt, const platform::Relogio& relogio)
    : banco_(banco), prompt_(prompt), relogio_(relogio) {}

// Always returns false, so callers can return it straight away.
bool Entregas::recusa(const QString& texto) {
    prompt_.beep();
    prompt_.alerta(texto, data::Mensagem, kLinha2);
    return false;
}

data::Rows Entregas::pedidos() {
    // Lists the pending and in-progress orders, including those with a null status. codigo repeats
    // numero, and marcado is normalised through isTrue.
    data::Rows linhas = banco_.select(
        "SELECT e.numero, e.numero AS codigo, e.data, e.hora, e.status, e.cliente, e.codigo_entregador, e.id, " +
            data::isTrue("e.marcado") +
            " AS marcado, e.data_hora_saida, e.data_hora_entrega, c.nome, c.endereco, c.numero AS numerocli, "
            "c.complemento, c.bairro, c.cep, c.cidade, c.uf, c.fone, c.email, v.total AS valor, f.nome AS entregador "
            "FROM cupom12 e LEFT JOIN cliente c ON c.codigo=e.cliente LEFT JOIN cupom v ON v.numero=e.numero "
            "LEFT JOIN funcion f ON f.codigo=e.codigo_entregador WHERE coalesce(e.status,0)<=3 ORDER BY e.numero");
    return linhas;
}

void Entregas::inverteMarca(int numero) {
    data::Transaction t(banco_);
    // An unknown number reads as unmarked, and the update then changes no row.
    const bool marcado =
        banco_.scalar("SELECT " + data::isTrue("marcado") + " FROM cupom12 WHERE numero=?", {numero}).toBool();
    banco_.exec("update cupom12 set marcado=? where numero=?", {!marcado, numero});
    t.commit();
}

void Entregas::marcaTodos(bool marcado) {
    data::Transaction t(banco_);
    // Orders with a status above 3 keep their mark.
    banco_.exec("update cupom12 set marcado=? where coalesce(status,0)<=3", {marcado});
    t.commit();
}

bool Entregas::marcaTicket(const QString& id) {
    // Looks up the trimmed ticket among the open orders only. Both an unknown ticket and one
    // already marked are refused.
    const auto p = banco_.selectOne("SELECT numero, " + data::isTrue("marcado") +
                                        " FROM cupom12 WHERE id=? AND coalesce(status,0)<=3",
                                    {id.trimmed()});
    if (!p) return recusa("O pedido solicitado não foi encontrado, verifique a filtragem ou o TICKET !");
    if (p->at(1).toBool()) return recusa("O pedido solicitado já foi marcado !");
    data::Transaction t(banco_);
    banco_.exec("update cupom12 set marcado=? where numero=?", {true, p->at(0)});
    t.commit();
    return true;
}

std::vector<int> Entregas::marcadosTravados() {
    // On PostgreSQL, FOR UPDATE locks the marked rows until the caller's transaction ends. Other
    // backends read without a lock, so this must be called inside a transaction.
    const QString trava = banco_.backend() == data::Backend::PostgreSQL ? " FOR UPDATE" : "";
    std::vector<int> s;
    for (const data::Row& r :
         banco_.select("SELECT coalesce(status,0) FROM cupom12 WHERE " + data::isTrue("marcado") + trava))
        s.push_back(r.at(0).toInt());
    return s;
}

bool Entregas::expede() {
    const char* const kExpedidos = "Não é possível expedir todos os pedidos. Um ou mais pedidos já foram expedidos !";
    const data::Rows marcados =
        banco_.select("SELECT numero, coalesce(status,0) FROM cupom12 WHERE " + data::isTrue("marcado") +
                      " ORDER BY numero");
    // With nothing marked, it returns false without an alert. An order already out is refused
    // before the deliverer is asked for.
    if (marcados.empty()) return false;
    for (const data::Row& r : marcados)
        if (r.at(1).toInt() > 0) return recusa(kExpedidos);
    if (!escolheFuncionario) return false;
    const std::optional<int> entregador = escolheFuncionario();
    // A missing chooser, a cancelled choice or a code of 0 or less stops here, with nothing
    // written.
    if (!entregador || *entregador <= 0) return false;
    try {
        data::Transaction t(banco_);
        // Another terminal may have sent some of them out meanwhile.
        const std::vector<int> agora = marcadosTravados();
        // If the count changed since the first read, everything is refused. For example, 3 orders
        // marked before and 2 now.
        if (agora.size() != marcados.size()) throw Recusa{kExpedidos};
        for (int s : agora)
            if (s > 0) throw Recusa{kExpedidos};
        // Only marked orders still at status 0 get the deliverer, status 1 and the departure time.
        banco_.exec("update cupom12 set codigo_entregador=?,status=1,data_hora_saida=? where " +
                        data::isTrue("marcado") + " and coalesce(status,0)=0",
                    {*entregador, relogio_.agora()});
        t.commit();
    } catch (const Recusa& r) {
        return recusa(r.texto);
    }
    // Tickets are printed after the commit, for the list read before the transaction.
    if (imprimeTicket)
        for (const data::Row& r : marcados) imprimeTicket(r.at(0).toInt());
    return true;
}

bool Entregas::conclui() {
    const char* const kNao = "Existe um ou mais pedidos que não podem serem concluídos !";
    prompt_.beep();
    // Nothing changes unless the operator confirms.
    if (!prompt_.alerta("Os pedidos marcados serão concluídos ?!", data::Pergunta, kLinha2)) return false;
    try {
        data::Transaction t(banco_);
        const std::vector<int> marcados = marcadosTravados();
        // Unlike expede, an empty selection here is refused with an alert.
        if (marcados.empty()) throw Recusa{kNao};
        for (int s : marcados)
            if (s != 1) throw Recusa{kNao};
        // Every marked order must be at status 1. They all move to status 2 with the delivery
        // time.
        banco_.exec("update cupom12 set status=2,data_hora_entrega=? where " + data::isTrue("marcado") +
                        " and status=1",
                    {relogio_.agora()});
        t.commit();
    } catch (const Recusa& r) {
        return recusa(r.texto);
    }
    return true;
}

}  // namespace balcora::receitas
