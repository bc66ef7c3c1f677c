/*
 * Sets up the employee list on the shared TelaLista. The constructor fills a DeclaracaoLista with
 * the grid, its two columns, the query of every employee, the column that typed text searches, and
 * the label that mirrors that text; declara then hands it all to TelaLista. escolhe runs one modal
 * pass and returns what TelaLista recorded as chosen.
 */
#include "sale/ui/tfrmfuncionarios.h"

#include <QLabel>

namespace balcora::sale {

Tfrmfuncionarios::Tfrmfuncionarios(data::Database& banco, data::OperatorPrompt& prompt, QWidget* parent)
    : TelaLista(&prompt, parent) {
    auto* titulo = new QLabel(QStringLiteral("Atendentes / Vendedores"), this);
    titulo->setObjectName("lbtitulo");
    auto* edtprocura = new QLabel(this);
    edtprocura->setObjectName("edtprocura");
    edtprocura->setFrameShape(QFrame::StyledPanel);

    ui::DeclaracaoLista d;
    d.nome = "frmfuncionarios";
    d.titulo = QStringLiteral("Cadastro de Funcionários");
    d.tamanho = {520, 420};
    d.grade = "gridfuncionarios";
    d.colunas = {{"codigo", QStringLiteral("Código"), busca::Formato::Inteiro},
                 {"nome", QStringLiteral("Nome do Funcionário")}};
    d.banco = &banco;
    // Rows are ordered by name through the database's ordemTexto, then by code, so employees with
    // the same name keep a fixed order.
    d.consulta = {"SELECT codigo, nome FROM funcion ORDER BY " + banco.ordemTexto("nome") + ", codigo", {}};
    d.procura = QStringLiteral("nome");
    // TelaLista keeps the search text itself; this callback only copies it into the "Procurar por"
    // label.
    d.mostraProcura = [edtprocura](const QString& texto) { edtprocura->setText(texto); };
    d.botoes = ui::Botoes::Nenhum;
    d.acima = {titulo, new QLabel(QStringLiteral("Procurar por"), this), edtprocura};
    declara(std::move(d));
}

int Tfrmfuncionarios::escolhe(data::Database& banco, data::OperatorPrompt& prompt, QWidget* parent) {
    Tfrmfuncionarios d(banco, prompt, parent);
    d.exec();
    return d.escolhido();
}

}  // namespace balcora::sale
