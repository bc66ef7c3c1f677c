/*
 * Writes off the local sale's products as losses. After the service-order and access checks it
 * reads each product line and gathers the stock statements from `baixa`, plus one `perdas` insert
 * per line, into a single batch. The batch runs in one transaction on `banco`, and only after that
 * does the code empty the local `venda` and `venda1`.
 */
#include "cash/perdas.h"

#include "data/sqltext.h"
#include "data/transaction.h"

namespace balcora::cash {

namespace {
// Detail text of the two refusal alerts, which have no error message to show.
constexpr char kSemLinha[] = "* * *";
}

bool lancaperdas(const Perdas& p, int numero_os_carregada, const QDateTime& agora) {
    // The service-order check comes before the access check, so a sale loaded from an OS is
    // refused even for an authorised user.
    if (numero_os_carregada > 0) {
        p.prompt.beep();
        p.prompt.alerta("Operação não permitida. Dados procedentes de OS !", data::Mensagem, kSemLinha);
        return false;
    }
    if (!p.acesso.temacesso(kAcessoPerdas)) {
        p.prompt.beep();
        p.prompt.alerta("Usuário não autorizado para a operacao !!", data::Mensagem, kSemLinha);
        return false;
    }
    const QDate hoje = agora.date();
    const QTime hora(agora.time().hour(), agora.time().minute(), agora.time().second());
    std::vector<data::BoundStatement> lote;
    // Product lines in table order; services and other kinds are left alone.
    for (const data::Row& l :
         p.dblocal.select("SELECT * FROM venda WHERE tipo IS NULL OR tipo=0 ORDER BY rowid")) {
        const int codigo = l.value("codigo").toInt();
        const double qtde = l.value("qtde").toDouble();
        // These reads run before the transaction opens. The stock before the loss comes from
        // produtos.qtde: stock 10 and quantity 3 store estoque 10 and estoqueatual 7. A code
        // missing from produtos gives cost 0 and stock 0, so its estoqueatual is −3.
        const auto produto = p.banco.selectOne("SELECT qtde, custo FROM produtos WHERE codigo=?", {codigo});
        // A product without a stock figure has none: 0.
        const double estoque = produto ? produto->value("qtde").toDouble() : 0;
        for (data::BoundStatement& s : p.baixa(codigo, qtde)) lote.push_back(std::move(s));
        lote.push_back(data::buildInsert(p.banco.catalog(), "perdas",
                                         {{"data", hoje},
                                          {"dt_lcto", hoje},
                                          {"hora", hora},
                                          {"codigo", codigo},
                                          {"ref", l.value("ref")},
                                          {"descricao", l.value("descricao")},
                                          {"un", l.value("un")},
                                          {"marca", l.value("marca")},
                                          {"similar", l.value("numero")},
                                          {"qtde", qtde},
                                          {"custo", produto ? produto->value("custo").toDouble() : 0.0},
                                          {"venda", l.value("valor").toDouble()},
                                          {"estoque", estoque},
                                          {"estoqueatual", estoque - qtde},
                                          {"funcion", p.operador.quemfez},
                                          {"motivo", 0}}));
    }
    try {
        data::Transaction tx(p.banco);
        for (const data::BoundStatement& s : lote) p.banco.exec(s.sql, s.params);
        tx.commit();
    } catch (const data::DatabaseError& e) {
        p.prompt.beep();
        p.prompt.alerta("As perdas não foram lançadas !", data::Mensagem, e.message());
        return false;
    }
    // Reached only after the commit succeeded; a failed write returns above and leaves the local
    // sale as it was.
    p.dblocal.exec("delete from venda");
    p.dblocal.exec("delete from venda1");
    return true;
}

}  // namespace balcora::cash
