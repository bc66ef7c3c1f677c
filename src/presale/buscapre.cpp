/*
 * Builds the rows of the pre-sale search screen from the shop's `pre` table and guards the
 * commands that change records. linhas joins the status filter, the opening mode and the search
 * text into one WHERE clause. podeEscolher, apaga, reativa and limpaFechadas ask the operator
 * through the prompt and check access 245 through data::Acesso. They then hand the actual writing
 * to PreVendas. Apart from its references, the object keeps only the carregar flag, so its methods
 * may be called in any order.
 */
#include "presale/buscapre.h"

#include "busca/filtro.h"
#include "data/sqltext.h"

namespace balcora::presale {

BuscaPre::BuscaPre(PreVendas& prevendas, data::OperatorPrompt& prompt, data::Operador& operador, bool carregar)
    : pre_(prevendas), banco_(prevendas.banco()), prompt_(prompt), operador_(operador), carregar_(carregar) {}

data::Rows BuscaPre::linhas(FiltroStatus filtro, const QString& texto, bool ativacao) {
    QString condicao;
    switch (filtro) {
        case FiltroStatus::Abertas:
            // With ativacao, the opening filter leaves out status 'C'. Both forms count a NULL or
            // empty status as open.
            condicao = ativacao ? "(pre.status IS NULL OR pre.status = '' OR pre.status = 'A')"
                                : "(pre.status IS NULL OR pre.status IN ('', 'C', 'A'))";
            break;
        case FiltroStatus::Finalizadas: condicao = "pre.status = 'B'"; break;
        case FiltroStatus::OrcamentosAbertos: condicao = "pre.status = 'O'"; break;
        case FiltroStatus::OrcamentosFinalizados: condicao = "pre.status = 'P'"; break;
        case FiltroStatus::Tudo: break;
    }
    // When the screen opens and the conference is on, only approved records show. The approval
    // test goes first and is joined by AND, or stands alone when the filter is Tudo.
    if (ativacao && pre_.config().conferencia)
        condicao = data::isTrue("pre.Conferencia_Aprovada") + (condicao.isEmpty() ? "" : " AND " + condicao);
    QVariantList params;
    const QString t = texto.trimmed();
    if (!t.isEmpty()) {
        // Both searches use the same trimmed text. Their parameters are joined id first, the same
        // order as their SQL inside busca, so the placeholders line up.
        const data::BoundStatement id = data::wordSearch(banco_.backend(), "pre", "id", t);
        const data::BoundStatement nome = data::wordSearch(banco_.backend(), "pre", "nome_cliente", t);
        const QString busca = "((" + id.sql + ") OR (" + nome.sql + "))";
        condicao = condicao.isEmpty() ? busca : condicao + " AND " + busca;
        params = id.params + nome.params;
    }
    // The LEFT JOINs keep records whose customer, seller or attendant code has no row. The
    // customer name then falls back to the name stored on the pre-sale.
    data::Rows rows = banco_.select(
        "SELECT pre.numero AS codigo, pre.numero, pre.id, pre.identificador, pre.data, pre.hora, "
        "pre.codigo AS codigo_cliente, pre.atendente, pre.vendedor, pre.vlbruto, pre.vldescontos, "
        "pre.vl_descontos_geral, pre.vl_liquido_geral, pre.status, pre.Conferencia_Aprovada, "
        "coalesce(cliente.nome, pre.nome_cliente) AS nome, "
        "vendedor.nome AS nome_vendedor, atendente.nome AS nome_atendente FROM pre "
        "LEFT JOIN cliente ON cliente.codigo = pre.codigo "
        "LEFT JOIN funcion vendedor ON vendedor.codigo = pre.vendedor "
        "LEFT JOIN funcion atendente ON atendente.codigo = pre.atendente" +
            (condicao.isEmpty() ? QString() : " WHERE " + condicao) + " ORDER BY pre.numero",
        params);
    return rows;
}

// Beeps, then asks a yes/no question. Answers true when the operator confirms.
bool BuscaPre::pergunta(const QString& texto) {
    prompt_.beep();
    return prompt_.alerta(texto, data::Pergunta, QStringLiteral("* * *"));
}

void BuscaPre::avisa(const QString& texto) {
    prompt_.beep();
    prompt_.alerta(texto, data::Mensagem, QStringLiteral("* * *"));
}

// Every command here depends on access 245. A refusal shows `recusa` and answers false.
bool BuscaPre::acesso245(const QString& recusa) {
    if (data::Acesso(banco_, prompt_, operador_).temacesso(245)) return true;
    avisa(recusa);
    return false;
}

// A record not yet loaded (status other than 'B') is chosen at once, unless the conference is on
// and the record is not approved. A loaded one needs a confirmation and then access 245.
bool BuscaPre::podeEscolher(const data::Row& pre) {
    if (pre.value("status").toString() != "B") {
        if (!pre_.config().conferencia || pre.value("Conferencia_Aprovada").toBool()) return true;
        avisa(QStringLiteral("A PRÉ Venda selecionada não foi conferida ainda !"));
        return false;
    }
    if (!pergunta(QStringLiteral("A pré venda selecionada já foi carregada. Continuar ?!"))) return false;
    return acesso245(QStringLiteral("Usuário não autorizado a efetuar a operação !"));
}

// With no current record, answers false without any message, unlike reativa. The question comes
// before the access check.
bool BuscaPre::apaga(const data::Row* pre) {
    if (!pre) return false;
    if (!pergunta(QStringLiteral("A pré venda selecionada será excluída ?!"))) return false;
    if (!acesso245(QStringLiteral("Usuário não autorizado a efetuar a operação !"))) return false;
    return pre_.exclui(pre->value("numero").toInt());
}

bool BuscaPre::reativa(const data::Row* pre) {
    if (!pre) {
        avisa(QStringLiteral("Não foi selecionada PRÉ VENDA para a operação"));
        return false;
    }
    if (!acesso245(QStringLiteral("Usuário não autorizado a efetuar a operação !!"))) return false;
    const int numero = pre->value("numero").toInt();
    // Status 'B' goes back to open through PreVendas::reativa, and any other status is closed
    // through desativa, so F6 flips a record between the two.
    if (pre->value("status").toString() == "B") {
        if (!prompt_.alerta(QStringLiteral("A pré venda será reativada ?!"), data::Pergunta, QStringLiteral("* * *")))
            return false;
        return pre_.reativa(numero);
    }
    if (!prompt_.alerta(QStringLiteral("A pré venda será desativada ?!"), data::Pergunta, QStringLiteral("* * *")))
        return false;
    return pre_.desativa(numero);
}

// Here the access check comes before the question. PreVendas deletes only numbers still in status
// 'B', so the answer is false when none of the numbers shown was loaded.
bool BuscaPre::limpaFechadas(const QList<int>& numeros) {
    if (!acesso245(QStringLiteral("Usuário não autorizado a efetuar a operação !"))) return false;
    if (!pergunta(QStringLiteral("As pré vendas já carregadas serão excluídas ?!"))) return false;
    return pre_.limpaFechadas(numeros) > 0;
}

}  // namespace balcora::presale
