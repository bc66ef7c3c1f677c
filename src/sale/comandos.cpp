#include "sale/comandos.h"

#include "data/sqltext.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "link/registralog.h"
#include "sale/vendaatual.h"

namespace balcora::sale {

namespace {

QVariant textoOuNulo(const QVariant& v) {
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

qint64 centavos(double x) { return qRound64(data::arredondaABNT(x, 2) * 100); }

void avisa(data::OperatorPrompt& prompt, const QString& texto) {
    prompt.beep();
    prompt.alerta(texto, data::Mensagem, QStringLiteral("* * *"));
}

// A sale whose net is below its minimum (the sum of the lines' minimum
// prices) goes on only when the operator confirms the amounts and a
// supervisor grants access 241.
bool liberaMinimo(VendaAtual& venda, data::Acesso& acesso) {
    const TotaisVenda& t = venda.totais();
    if (centavos(t.Venda_Total_Minimo) <= centavos(t.Venda_Total_Liquido)) return true;
    const double original = venda.dblocal().scalar(QStringLiteral("SELECT sum(qtde*preco) FROM venda")).toDouble();
    const auto linha = [](const char* rotulo, double valor) { return QString::fromUtf8(rotulo) + data::Valor2d(valor); };
    const QStringList lista = {
        QString(),
        QString(),
        QStringLiteral("   Este movimento está definido com valores abaixo do mínimo permitido."),
        QStringLiteral("   Observe as informações abaixo para confirmar ou cancelar."),
        QString(),
        QString(),
        QString(),
        linha("         Valor original     -> R$ ", original),
        linha("         Mínimo             -> R$ ", t.Venda_Total_Minimo),
        linha("         Líquido            -> R$ ", t.Venda_Total_Liquido),
        linha("         Desconto concedido -> R$ ", original - t.Venda_Total_Liquido),
        linha("         Desconto máximo    -> R$ ", original - t.Venda_Total_Minimo),
    };
    return venda.prompt().alertalista(QStringLiteral("Valor abaixo do mínimo, liberar venda ?"), QStringLiteral("* * *"),
                                      &lista, true, data::Pergunta) &&
           acesso.temacesso(241);
}

}  // namespace

ResultadoLimpar limpar(VendaAtual& venda, link::RegistroAtividades& log, int prevendaCarregada,
                       const std::function<void(data::Database& banco, int numero)>& reabre) {
    if (prevendaCarregada <= 0) prevendaCarregada = venda.prevenda.Venda_Prevenda_Carregada_Numero;
    data::OperatorPrompt& prompt = venda.prompt();
    prompt.beep();
    if (!prompt.alerta(QStringLiteral("Todos os ítens selecionados serão excluídos ?!"), data::PerguntaClique,
                       QStringLiteral("* * *")))
        return ResultadoLimpar::Desistiu;

    // The removed items reach the shop's database first, all or none; the
    // local sale is only emptied once they are there.
    try {
        const data::Rows linhas = venda.dblocal().select("SELECT codigo, qtde, liquidou FROM venda ORDER BY rowid");
        data::Database& banco = venda.banco();
        data::Transaction t(banco);
        if (prevendaCarregada > 0) {
            if (reabre) reabre(banco, prevendaCarregada);
            else banco.exec("UPDATE pre SET status = 'A' WHERE numero = ?", {prevendaCarregada});
        }
        for (const data::Row& l : linhas)
            if (const auto removida = venda.linhaRemovida(l)) banco.insert("pdv2", *removida);
        t.commit();
    } catch (const data::DatabaseError& e) {
        prompt.beep();
        prompt.alerta(QStringLiteral("Não foi possível limpar a venda !"), data::Mensagem, e.message());
        return ResultadoLimpar::Falhou;
    }

    {
        data::Transaction t(venda.dblocal());
        venda.dblocal().exec(QStringLiteral("DELETE FROM venda"));
        venda.dblocal().exec(QStringLiteral("DELETE FROM venda1"));
        t.commit();
    }
    venda.limpaDadosVenda();
    ItemVenda& item = venda.item();
    item.Venda_Produto_Consulta = false;
    item.Venda_Produto_Devolucao = false;
    item.devolucao_fornecedor = false;
    venda.novoprod();
    venda.soma(false);
    try {
        log.registralog(QStringLiteral("REINICIADA A VENDA - LIMPEZA DOS ÍTENS DA TELA DO WQ"));
    } catch (const link::ErroLog&) {
        // The sale is already cleared; a log that cannot be written does not undo it.
    }
    return ResultadoLimpar::Limpa;
}

ResultadoRepete repeteultimavenda(VendaAtual& venda, const QString& textoCodigo) {
    if (!textoCodigo.trimmed().isEmpty()) venda.Venda_ID1 = textoCodigo.trimmed();
    if (venda.Venda_ID1.isEmpty()) return ResultadoRepete::SemIdentificacao;
    data::Database& banco = venda.banco();
    // The sale numbers come from one shared counter: the highest is the latest.
    const auto c = banco.selectOne(
        "SELECT c.numero, c.codigo, coalesce(cl.nome, c.nome_cliente) AS nome_cliente, c.vendedor, "
        "coalesce(f.nome, c.nomevendedor) AS nome_vendedor, n.id1, n.id2, n.id3, n.id4 "
        "FROM cupom c JOIN cupom9 n ON n.numero = c.numero "
        "LEFT JOIN cliente cl ON cl.codigo = c.codigo "
        "LEFT JOIN funcion f ON f.codigo = c.vendedor "
        "WHERE n.id1 = ? ORDER BY c.numero DESC LIMIT 1",
        {venda.Venda_ID1});
    if (!c) return ResultadoRepete::NaoEncontrada;

    venda.item().ref.clear();
    venda.Venda_Codigo_Cliente = c->value("codigo").toInt();
    venda.Venda_Nome_Cliente = c->value("nome_cliente").toString().trimmed();
    venda.Venda_Vendedor_Codigo = c->value("vendedor").toInt();
    venda.Venda_Vendedor_Nome = c->value("nome_vendedor").toString().trimmed();
    venda.Venda_ID1 = c->value("id1").toString();
    venda.Venda_ID2 = c->value("id2").toString();
    venda.Venda_ID3 = c->value("id3").toString();
    venda.Venda_ID4 = c->value("id4").toString();

    const data::Rows itens = banco.select(
        "SELECT i.codigo, i.qtde, i.valor, i.desconto, p.codigo AS cadastrado, p." + data::sqlName("similar") +
            " AS similar_, p.ref, p.marca, p.descricao, p.un, p.linha, p.custo, p.qtde AS estoque, "
            "p.venda AS preco, p.prateleira, p.box "
            "FROM cupom1 i LEFT JOIN produtos p ON p.codigo = i.codigo WHERE i.numero = ? ORDER BY i.item, i.codigo",
        {c->value("numero")});
    // Rows another program wrote may hold values that are no amounts:
    // the sale is not repeated rather than built on them.
    for (const data::Row& i : itens)
        for (const char* c : {"qtde", "valor", "desconto", "custo", "estoque", "preco"})
            if (!data::valorAdmissivel(i.value(c).toDouble())) {
                venda.avisaValorInvalido(i.value("codigo").toInt(), i.value("descricao").toString(),
                                         c);
                return ResultadoRepete::Recusada;
            }
    data::Database& local = venda.dblocal();
    data::Transaction t(local);
    for (const data::Row& i : itens) {
        const double qtde = VendaAtual::r3(i.value("qtde").toDouble());
        const double valor = VendaAtual::r3(i.value("valor").toDouble());
        const double descontop = VendaAtual::r2(i.value("desconto").toDouble());
        const double liquidou = VendaAtual::r3(valor - valor * descontop / 100);
        data::Values v = {
            {"codigo", i.value("codigo").toInt()},
            {"numero", textoOuNulo(i.value("similar_"))},
            {"ref", i.value("ref").toString()},
            {"marca", textoOuNulo(data::semacentos(i.value("marca").toString()))},
            {"descricao", data::semacentos(i.value("descricao").toString())},
            {"un", i.value("un").toString()},
            {"linha", textoOuNulo(i.value("linha"))},
            {"qtde", qtde},
            {"valor", valor},
            {"descontop", descontop},
            {"liquidou", liquidou},
            {"liquido", qtde * liquidou},
            {"desconto", VendaAtual::r2(valor * descontop / 100)},
            {"bruto", qtde * valor},
            {"mo", false},
            {"tipo", int(LinhaVenda)},
            {"codigo_atendente", venda.Venda_Atendente_Codigo},
            {"nome_atendente", venda.Venda_Atendente_Nome},
            {"codigo_vendedor", venda.Venda_Vendedor_Codigo},
            {"nome_vendedor", venda.Venda_Vendedor_Nome},
        };
        // A product still in the catalogue brings its cost, stock, prices
        // and place, as when it is typed.
        if (!i.value("cadastrado").isNull()) {
            // The catalogue price is the minimum, as for a product typed.
            const double preco = i.value("preco").toDouble();
            v.insert(v.end(), {{"custo", i.value("custo").toDouble()},
                               {"estoque", VendaAtual::r2(i.value("estoque").toDouble())},
                               {"preco", preco},
                               {"minimo", preco},
                               {"prateleira", textoOuNulo(i.value("prateleira"))},
                               {"box", textoOuNulo(i.value("box"))}});
        }
        local.insert("venda", v);
    }
    t.commit();
    venda.soma(false);
    return ResultadoRepete::Repetida;
}

bool defineVendedor(VendaAtual& venda, int codigo) {
    const auto f = venda.banco().selectOne("SELECT codigo, nome FROM funcion WHERE codigo = ?", {codigo});
    if (!f) return false;
    venda.Venda_Vendedor_Codigo = codigo;
    venda.Venda_Vendedor_Nome = f->value("nome").toString().trimmed();
    return true;
}

ConfigComandos ConfigComandos::doPath(data::Database& dblocal) {
    ConfigComandos c;
    const auto r = dblocal.selectOne("SELECT Balanca_Checkout_modelo, " +
                                     data::isTrue("WQ_Nao_Controlar_Limite_vl_minimo") + ", " +
                                     data::isTrue("WQ_prevenda") + " FROM path");
    if (!r) return c;
    c.Balanca_Checkout_modelo = r->at(0).toInt();
    c.WQ_Nao_Controlar_Limite_vl_minimo = r->at(1).toBool();
    c.WQ_prevenda = r->at(2).toBool();
    return c;
}

Finalizacao finalizaVenda(VendaAtual& venda, const ConfigComandos& config, const QString& textoCodigo,
                          const GanchosFinalizar& ganchos) {
    data::Database& local = venda.dblocal();
    data::OperatorPrompt& prompt = venda.prompt();
    Finalizacao f;
    // An Enter with nothing in the item leaves a line of code 0: it is no sale.
    local.exec(QStringLiteral("DELETE FROM venda WHERE codigo=0"));
    // The service order the lines came from: the last one in order (the
    // lines of one order share it); none without one.
    const QVariant os = local.scalar(QStringLiteral("SELECT max(osnro) FROM venda"));
    f.numero_os_carregada = os.isNull() ? -1 : os.toInt();
    venda.soma(false);

    data::Acesso acesso(venda.banco(), prompt, venda.operador());
    if (!acesso.temacesso(238)) {
        avisa(prompt, QStringLiteral("Usuário não autorizado a efetuar a operação !"));
        venda.novoprod();
        f.resultado = ResultadoFinaliza::SemAcesso;
        return f;
    }

    const bool temLinhas = venda.quantidadeLinhas() > 0;
    // A line whose return flag was never written is a sale line.
    const qint64 semDevolucoes = centavos(
        local.scalar("SELECT sum(liquido) FROM venda WHERE " + data::isNotTrue("devolucao")).toDouble());
    if (temLinhas && semDevolucoes > 0) {
        if (!config.WQ_Nao_Controlar_Limite_vl_minimo && !liberaMinimo(venda, acesso)) {
            avisa(prompt, QStringLiteral("A venda não foi realizada !"));
            f.resultado = ResultadoFinaliza::AbaixoMinimo;
            return f;
        }
        if (ganchos.fechamento)
            ganchos.fechamento(f.numero_os_carregada, config.WQ_prevenda ? textoCodigo : QString());
        venda.soma(true);
        f.resultado = ResultadoFinaliza::Fechamento;
    } else if (temLinhas && semDevolucoes == 0 && centavos(venda.totais().total) != 0) {
        if (ganchos.devolucoes) ganchos.devolucoes();
        venda.soma(false);
        f.resultado = ResultadoFinaliza::Devolucoes;
    } else {
        avisa(prompt, QStringLiteral("Não foi selecionado produto para venda !"));
        venda.novoprod();
        f.resultado = ResultadoFinaliza::SemProduto;
    }
    return f;
}

}  // namespace balcora::sale
