#include "closing/ui/tfrmlistacadastro.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/botao.h"

namespace balcora::closing {

Tfrmlistacadastro::Tfrmlistacadastro(const QString& titulo, data::Rows linhas,
                                     QList<sale::Coluna> colunas, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmlistacadastro");
    setWindowTitle(titulo);
    modelo_ = new sale::TabelaLinhas(std::move(colunas), this);
    modelo_->setRows(std::move(linhas));
    grade_ = sale::criaGrade(modelo_, "gridlista", false, this);
    grade_->installEventFilter(this);
    if (modelo_->rowCount() > 0) grade_->setCurrentIndex(modelo_->index(0, 0));

    auto escolhe = [this] {
        escolhido_ = modelo_->codigo(grade_->currentIndex().row());
        accept();
    };
    auto sai = [this] {
        escolhido_ = 0;
        reject();
    };
    connect(grade_, &QTableView::doubleClicked, this, escolhe);
    auto* btok = ui::botao(QStringLiteral("ENTER - Ok"), "btok", this);
    auto* btvoltar = ui::botao(QStringLiteral("ESC - Voltar"), "btvoltar", this);
    connect(btok, &QPushButton::clicked, this, escolhe);
    connect(btvoltar, &QPushButton::clicked, this, sai);
    teclas_.liga(Qt::Key_Return, [escolhe](QObject*) { escolhe(); })
        .liga(Qt::Key_Escape, [sai](QObject*) { sai(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grade_, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btvoltar);
    layout->addLayout(botoes);
    grade_->setFocus();
    resize(560, 400);
}

bool Tfrmlistacadastro::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress && teclas_.trata(obj, *static_cast<QKeyEvent*>(e)))
        return true;
    return QDialog::eventFilter(obj, e);
}

int Tfrmlistacadastro::funcionario(data::Database& banco, QWidget* parent) {
    Tfrmlistacadastro d(QStringLiteral("Cadastro de Funcionários"),
                        banco.select("SELECT codigo, nome FROM funcion ORDER BY " + banco.ordemTexto("nome") + ", codigo"),
                        {{"codigo", QStringLiteral("Código"), sale::Formato::Inteiro},
                         {"nome", QStringLiteral("Nome")}},
                        parent);
    d.exec();
    return d.escolhido();
}

int Tfrmlistacadastro::servico(data::Database& banco, QWidget* parent) {
    Tfrmlistacadastro d(
        QStringLiteral("Pesquisa em Serviços"),
        banco.select("SELECT codigo, descricao, valor FROM servicos ORDER BY descricao, codigo"),
        {{"codigo", QStringLiteral("Código"), sale::Formato::Inteiro},
         {"descricao", QStringLiteral("Descrição")},
         {"valor", QStringLiteral("Valor R$"), sale::Formato::Valor2d}},
        parent);
    d.exec();
    return d.escolhido();
}

}  // namespace balcora::closing
