#include "closing/ui/tfrmlistacadastro.h"

namespace balcora::closing {

Tfrmlistacadastro::Tfrmlistacadastro(const QString& titulo, data::Rows linhas, QList<busca::Coluna> colunas,
                                     QWidget* parent)
    : TelaLista(nullptr, parent) {
    balcora::ui::DeclaracaoLista d;
    d.nome = "frmlistacadastro";
    d.titulo = titulo;
    d.tamanho = {560, 400};
    d.colunas = std::move(colunas);
    d.linhas = std::move(linhas);
    d.botoes = balcora::ui::Botoes::ADireita;
    d.fechaVazio = true;
    declara(std::move(d));
}

int Tfrmlistacadastro::funcionario(data::Database& banco, QWidget* parent) {
    Tfrmlistacadastro d(QStringLiteral("Cadastro de Funcionários"),
                        banco.select("SELECT codigo, nome FROM funcion ORDER BY " + banco.ordemTexto("nome") + ", codigo"),
                        {{"codigo", QStringLiteral("Código"), busca::Formato::Inteiro},
                         {"nome", QStringLiteral("Nome")}},
                        parent);
    d.exec();
    return d.escolhido();
}

int Tfrmlistacadastro::servico(data::Database& banco, QWidget* parent) {
    Tfrmlistacadastro d(
        QStringLiteral("Pesquisa em Serviços"),
        banco.select("SELECT codigo, descricao, valor FROM servicos ORDER BY descricao, codigo"),
        {{"codigo", QStringLiteral("Código"), busca::Formato::Inteiro},
         {"descricao", QStringLiteral("Descrição")},
         {"valor", QStringLiteral("Valor R$"), busca::Formato::Valor2d}},
        parent);
    d.exec();
    return d.escolhido();
}

}  // namespace balcora::closing
