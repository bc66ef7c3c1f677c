#include "sale/ui/tfrmsimilares.h"
#include "ui/botao.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/database.h"
#include "busca/tabelalinhas.h"
#include "sale/pesquisaprodutos.h"
#include "ui/grade.h"

namespace balcora::sale {

namespace {

using ui::botao;

QList<busca::Coluna> colunasSimilares() {
    return {
        {"similar", QStringLiteral("Cod. Similar")},
        {"ref", QStringLiteral("Referência")},
        {"descricao", QStringLiteral("Descrição do produto")},
        {"prateleira", QStringLiteral("Prateleira")},
        {"box", QStringLiteral("Box")},
        {"refs", QStringLiteral("Referências complementares"), busca::Formato::Texto,
         [](const data::Row& r) {
             QStringList refs;
             for (const char* c : {"ref1", "ref2", "ref3", "ref4"})
                 if (const QString s = r.value(QString::fromLatin1(c)).toString().trimmed();
                     !s.isEmpty())
                     refs << s;
             return QVariant(refs.join(u' '));
         }},
        {"un", QStringLiteral("UN")},
        {"marca", QStringLiteral("Marca / Fábrica")},
        {"venda", QStringLiteral("Preço R$"), busca::Formato::Valor2d},
        // The minimum price is a display the terminal never works out.
        {"vlminimo", QStringLiteral("Mínimo R$"), busca::Formato::Valor2d,
         [](const data::Row&) { return QVariant(); }},
        {"linha", QStringLiteral("Linha / Grupo")},
    };
}

}  // namespace

Tfrmsimilares::Tfrmsimilares(data::Database& banco, int codigo, const QString& pastatrabalho,
                             QWidget* parent)
    : QDialog(parent),
      banco_(banco),
      layout_(QDir(pastatrabalho).filePath(QStringLiteral("gridbuscasimilareswq.cnf"))) {
    setObjectName("frmsimilares");
    setWindowTitle(QStringLiteral("Tabela de Similaridade"));

    modelo_ = new busca::TabelaLinhas(colunasSimilares(), this);
    modelo_->setRows(similaresDe(banco_, codigo));
    grade_ = ui::criaGrade(modelo_, "gridsimilares", true, this);
    grade_->installEventFilter(this);
    connect(grade_, &QTableView::doubleClicked, this, [this] { escolhe(); });
    ui::aplicaLayout(grade_, layout_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grade_, 1);
    auto* btok = botao(QStringLiteral("ENTER - Ok"), "btok", this);
    auto* btvoltar = botao(QStringLiteral("ESC - Voltar"), "btvoltar", this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btvoltar);
    layout->addLayout(botoes);
    connect(btok, &QPushButton::clicked, this, [this] { escolhe(); });
    connect(btvoltar, &QPushButton::clicked, this, [this] { sai(); });

    teclas_.liga(Qt::Key_Return, [this](QObject*) { escolhe(); })
        .liga(Qt::Key_Escape, [this](QObject*) { sai(); });

    if (modelo_->rowCount() > 0)
        grade_->setCurrentIndex(modelo_->index(modelo_->rowCount() - 1, 0));
    grade_->setFocus();
    resize(900, 420);
}

void Tfrmsimilares::escolhe() {
    const int codigo = modelo_->codigo(grade_->currentIndex().row());
    escolhido_ = 0;
    try {
        if (codigo > 0 &&
            banco_.scalar(QStringLiteral("SELECT codigo FROM produtos WHERE codigo = ?"), {codigo})
                .isValid())
            escolhido_ = codigo;
    } catch (const data::DatabaseError&) {
        // Not confirmed: nothing is chosen, as for a product gone.
    }
    accept();
}

void Tfrmsimilares::sai() {
    escolhido_ = 0;
    reject();
}

void Tfrmsimilares::done(int r) {
    ui::salvaLayout(grade_, layout_);
    QDialog::done(r);
}

bool Tfrmsimilares::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress && teclas_.trata(obj, *static_cast<QKeyEvent*>(e)))
        return true;
    return QDialog::eventFilter(obj, e);
}

void Tfrmsimilares::keyPressEvent(QKeyEvent* e) {
    if (teclas_.trata(this, *e)) return;
    QDialog::keyPressEvent(e);
}

}  // namespace balcora::sale
