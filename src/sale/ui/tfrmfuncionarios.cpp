#include "sale/ui/tfrmfuncionarios.h"

#include <QLabel>
#include <QVBoxLayout>

namespace balcora::sale {

Tfrmfuncionarios::Tfrmfuncionarios(data::Database& banco, data::OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent), prompt_(prompt) {
    setObjectName("frmfuncionarios");
    setWindowTitle(QStringLiteral("Cadastro de Funcionários"));
    auto* titulo = new QLabel(QStringLiteral("Atendentes / Vendedores"), this);
    titulo->setObjectName("lbtitulo");
    auto* lbprocura = new QLabel(QStringLiteral("Procurar por"), this);
    edtprocura_ = new QLabel(this);
    edtprocura_->setObjectName("edtprocura");
    edtprocura_->setFrameShape(QFrame::StyledPanel);
    modelo_ = new TabelaLinhas({{"codigo", QStringLiteral("Código"), Formato::Inteiro},
                                {"nome", QStringLiteral("Nome do Funcionário")}},
                               this);
    modelo_->setRows(banco.select("SELECT codigo, nome FROM funcion ORDER BY " + banco.ordemTexto("nome") + ", codigo"));
    grade_ = criaGrade(modelo_, "gridfuncionarios", false, this);
    grade_->installEventFilter(this);
    if (modelo_->rowCount() > 0) grade_->setCurrentIndex(modelo_->index(0, 0));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(lbprocura);
    layout->addWidget(edtprocura_);
    layout->addWidget(grade_, 1);

    auto escolhe = [this] {
        const QModelIndex i = grade_->currentIndex();
        escolhido_ = i.isValid() ? modelo_->codigo(i.row()) : 0;
        if (escolhido_ > 0) accept();
    };
    connect(grade_, &QTableView::doubleClicked, this, escolhe);
    teclas_.liga(Qt::Key_Return, [escolhe](QObject*) { escolhe(); })
        .liga(Qt::Key_Escape,
              [this](QObject*) {
                  escolhido_ = 0;
                  reject();
              })
        .liga(Qt::Key_Backspace, [this](QObject*) { procura(procura_.chopped(procura_.isEmpty() ? 0 : 1)); });
    grade_->setFocus();
    resize(520, 420);
}

// The names are few and already in order: the first that begins with the
// text is found in the list itself.
void Tfrmfuncionarios::procura(const QString& texto) {
    int achada = -1;
    for (int i = 0; i < modelo_->rowCount() && achada < 0; ++i)
        if (modelo_->rows().at(i).value("nome").toString().trimmed().toUpper().startsWith(texto)) achada = i;
    if (achada < 0) {
        prompt_.beep();
        return;
    }
    procura_ = texto;
    edtprocura_->setText(procura_);
    grade_->setCurrentIndex(modelo_->index(achada, std::max(grade_->currentIndex().column(), 0)));
}

bool Tfrmfuncionarios::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, e);
    const auto& k = *static_cast<QKeyEvent*>(e);
    if (teclas_.trata(obj, k)) return true;
    const QString t = k.text();
    const Qt::KeyboardModifiers mods = k.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods == Qt::NoModifier && !t.isEmpty() && t.at(0).isPrint()) {
        procura(procura_ + t.toUpper());
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

int Tfrmfuncionarios::escolhe(data::Database& banco, data::OperatorPrompt& prompt, QWidget* parent) {
    Tfrmfuncionarios d(banco, prompt, parent);
    d.exec();
    return d.escolhido();
}

}  // namespace balcora::sale
