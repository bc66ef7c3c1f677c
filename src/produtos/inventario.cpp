/*
 * Checks, builds and runs a stock count over the terminal's sale lines. iniciainventario screens
 * the request and hands back the movement number that is later passed to inventario.
 * montainventario reads the local `venda` lines and the shop's catalogue, and turns them into one
 * StatementBatch of count rows, loss or entry rows and catalogue updates. inventario runs that
 * batch through a statement file in the working folder's "temp" and empties the three local sale
 * tables only when no DatabaseError was thrown.
 */
#include "produtos/inventario.h"

#include <QDir>

#include "data/contadores.h"
#include "data/sqltext.h"

namespace balcora::produtos {

namespace {
constexpr char kSemLinha[] = "* * *";
}

// The number is zero-padded to nine digits, so 42 gives "temp/inventa_000000042.txt" under the
// working folder.
QString arquivoInventario(const QString& pastatrabalho, int numero) {
    return QDir(pastatrabalho).filePath(QStringLiteral("temp/inventa_%1.txt").arg(numero, 9, 10, QChar(u'0')));
}

std::optional<int> iniciainventario(ContextoInventario& c, int numero_os_carregada) {
    // A list loaded from a service order is refused before any number is drawn.
    if (numero_os_carregada > 0) {
        c.prompt.beep();
        c.prompt.alerta(QStringLiteral("Operação não permitida. Dados procedentes de OS !"), data::Mensagem,
                        kSemLinha);
        return std::nullopt;
    }
    // Drawn before the remaining checks, so every later refusal or cancellation returns nothing
    // after proximomovimento has already been called.
    const int numero = int(data::proximomovimento(c.banco));
    if (c.dblocal.scalar(QStringLiteral("SELECT count(*) FROM venda")).toInt() == 0) {
        c.prompt.beep();
        c.prompt.alerta(QStringLiteral("Não foi selecionado produto para fechar o inventário !"), data::Mensagem,
                        kSemLinha);
        return std::nullopt;
    }
    // A false answer stops the count with no further message.
    if (!c.prompt.alerta(QStringLiteral("Deseja inventariar os produtos selecionados ?!"), data::Pergunta,
                         kSemLinha))
        return std::nullopt;
    // Access is checked only after the operator has confirmed.
    if (!c.acesso.temacesso(kAcessoInventario)) {
        c.prompt.beep();
        c.prompt.alerta(QStringLiteral("Usuário não autorizado a efetuar a operação !"), data::Mensagem, kSemLinha);
        return std::nullopt;
    }
    return numero;
}

data::StatementBatch montainventario(ContextoInventario& c, int numero, const QString& obs,
                                     const QDateTime& agora) {
    const QDate hoje = agora.date();
    // Milliseconds are dropped so each row of the count carries the same whole-second time.
    const QTime hora(agora.time().hour(), agora.time().minute(), agora.time().second());
    data::StatementBatch lote;
    // One group per product line code: the count is the sum of its lines;
    // its listed price and similar group are those of its last line.
    const data::Rows grupos = c.dblocal.select(
        QStringLiteral("SELECT codigo, sum(qtde) AS qtde, max(rowid) AS ultima FROM venda "
                       "WHERE tipo IS NULL OR tipo=0 GROUP BY codigo ORDER BY codigo"));
    // Lines with a nonzero tipo are left out of the sum. For example, lines of 3 and 2 for code 15
    // give a count of 5, and `ultima` is the rowid of the later line.
    for (const data::Row& g : grupos) {
        const int codigo = g.value("codigo").toInt();
        const auto p = c.banco.selectOne(
            QStringLiteral("SELECT qtde, custo, venda FROM produtos WHERE codigo=?"), {codigo});
        if (!p) continue;  // no longer in the catalogue: left out
        // The last line supplies ref, description, unit, brand, line, the similar group (from its
        // `numero` column) and the price; if that line is gone, the product is skipped.
        const auto l = c.dblocal.selectOne(QStringLiteral("SELECT * FROM venda WHERE rowid=?"), {g.value("ultima")});
        if (!l) continue;
        const double contagem = g.value("qtde").toDouble();
        const double estoque = p->value("qtde").toDouble();  // null stock: 0
        const double custo = p->value("custo").toDouble();
        const double venda = p->value("venda").toDouble();
        // Worked example: stock 8 and count 5 give d = −3, so saida is 3 and a `perdas` row has
        // qtde 3. Stock 8 and count 10 give d = 2, so entrada is 2, destino is 1 and a `devolve`
        // row has qtde 2.
        const double d = contagem - estoque;
        lote.insert(c.banco, QStringLiteral("estoque"),
                    {{"data", hoje},
                     {"hora", hora},
                     {"coo", numero},
                     {"codigo", codigo},
                     {"ref", l->value("ref")},
                     {"descricao", l->value("descricao")},
                     {"obs", obs},
                     {"un", l->value("un")},
                     {"marca", l->value("marca")},
                     {"linha", l->value("linha")},
                     {"similar", l->value("numero")},
                     {"estoque", estoque},
                     {"contagem", contagem},
                     {"entrada", d > 0 ? d : 0.0},
                     {"saida", d < 0 ? -d : 0.0},
                     {"destino", d > 0 ? 1 : 0},
                     {"custo", custo},
                     {"venda", venda},
                     {"status", 0},
                     {"atendente", c.atendente},
                     {"vendedor", c.vendedor}});
        // The values shared by the loss and entry rows: qtde is |d|, estoque is the stock before,
        // and estoqueatual is the count.
        const data::Values comuns = {{"data", hoje},
                                     {"hora", hora},
                                     {"codigo", codigo},
                                     {"ref", l->value("ref")},
                                     {"descricao", l->value("descricao")},
                                     {"un", l->value("un")},
                                     {"marca", l->value("marca")},
                                     {"similar", l->value("numero")},
                                     {"qtde", d < 0 ? -d : d},
                                     {"custo", custo},
                                     {"venda", venda},
                                     {"estoque", estoque},
                                     {"estoqueatual", contagem}};
        // When d is exactly 0, only the count row and the stock update are written.
        if (d < 0) {
            data::Values v = comuns;
            v.insert(v.end(), {{"funcion", c.vendedor}, {"motivo", 1}});
            lote.insert(c.banco, QStringLiteral("perdas"), v);
        } else if (d > 0) {
            data::Values v = comuns;
            // Entry rows also carry cliente 1, which loss rows do not.
            v.insert(v.end(), {{"cliente", 1}, {"funcion", c.vendedor}, {"motivo", 1}});
            lote.insert(c.banco, QStringLiteral("devolve"), v);
        }
        // The new price is the last line's `valor`, queued before the stock update.
        if (c.atualizarpreco)
            lote.add(QStringLiteral("update produtos set venda=? where codigo=?"),
                     {l->value("valor").toDouble(), codigo});
        // Stock is set to the count itself rather than adjusted by d.
        lote.add(QStringLiteral("update produtos set qtde=? where codigo=?"), {contagem, codigo});
    }
    return lote;
}

bool inventario(ContextoInventario& c, int numero, const QString& obs) {
    try {
        // One clock reading from the environment dates every row of the count.
        const data::StatementBatch lote = montainventario(c, numero, obs, c.ambiente.agora());
        // The folder must exist before the batch writes its statement file into it.
        c.ambiente.criaPasta(QDir(c.pastatrabalho).filePath(QStringLiteral("temp")));
        lote.run(c.banco, c.ambiente, arquivoInventario(c.pastatrabalho, numero));
    } catch (const data::DatabaseError& e) {
        c.prompt.beep();
        c.prompt.alerta(QStringLiteral("O inventário não foi gravado !"), data::Mensagem, e.message());
        return false;
    }
    // Reached only when the batch ran without a DatabaseError; after a failure the tables stay as
    // they were, so the count can be retried.
    c.dblocal.exec(QStringLiteral("delete from venda"));
    c.dblocal.exec(QStringLiteral("delete from venda1"));
    c.dblocal.exec(QStringLiteral("delete from venda2"));
    return true;
}

}  // namespace balcora::produtos
