/*
 * Shows the mass promotion period as four masked fields, filled first from periodoPadrao(): start
 * date, start time, end date and end time, in that order in campos_. Each field is corrected when
 * it is left. salvar() corrects all four, builds the period with periodo() and hands it to the
 * salva_ callback; only a true result sets salvo_ and accepts the dialog.
 */
#include "produtos/ui/tfrmpromocaomassa.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/botao.h"

namespace balcora::produtos {

namespace {
const QString kData = QStringLiteral("dd/MM/yyyy");
const QString kHora = QStringLiteral("HH:mm");
}  // namespace

Tfrmpromocaomassa::Tfrmpromocaomassa(QDate hoje, Salva salva, QWidget* parent)
    : QDialog(parent), hoje_(hoje), salva_(std::move(salva)) {
    setObjectName("frmpromocaomassa");
    setWindowTitle(QStringLiteral("Promoção em massa"));
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Promoção de preços"), this);
    titulo->setObjectName("lbtitulo");
    titulo->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo);
    auto* grade = new QGridLayout;
    const std::pair<const char*, const char*> campos[] = {
        {"Data início", "edtdti"}, {"Hora início", "edthi"}, {"Data fim", "edtdtf"}, {"Hora fim", "edthf"}};
    for (int i = 0; i < 4; ++i) {
        campos_[i] = new QLineEdit(this);
        campos_[i]->setObjectName(campos[i].second);
        // Even indexes hold dates and odd ones times; the grid puts the start pair on row 0 and
        // the end pair on row 1.
        campos_[i]->setInputMask(i % 2 == 0 ? QStringLiteral("99/99/9999") : QStringLiteral("99:99"));
        campos_[i]->installEventFilter(this);
        grade->addWidget(new QLabel(QString::fromUtf8(campos[i].first), this), i / 2, (i % 2) * 2);
        grade->addWidget(campos_[i], i / 2, (i % 2) * 2 + 1);
    }
    raiz->addLayout(grade);
    auto* botoes = new QHBoxLayout;
    QPushButton* salvar = ui::botao(QStringLiteral("&Salvar"), "btsalvar", this);
    connect(salvar, &QPushButton::clicked, this, [this] { this->salvar(); });
    QPushButton* voltar = ui::botao(QStringLiteral("ESC - Voltar"), "btvoltar", this);
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(salvar);
    botoes->addWidget(voltar);
    botoes->addStretch();
    raiz->addLayout(botoes);

    const PeriodoPromocao p = periodoPadrao(hoje_);
    campos_[0]->setText(p.dti.toString(kData));
    campos_[1]->setText(p.hi.toString(kHora));
    campos_[2]->setText(p.dtf.toString(kData));
    campos_[3]->setText(p.hf.toString(kHora));
    campos_[0]->setFocus();
}

PeriodoPromocao Tfrmpromocaomassa::periodo() const {
    // PeriodoPromocao is ordered dti, dtf, hi, hf, so the fields are taken as 0, 2, 1, 3.
    return {QDate::fromString(campos_[0]->text(), kData), QDate::fromString(campos_[2]->text(), kData),
            QTime::fromString(campos_[1]->text(), kHora), QTime::fromString(campos_[3]->text(), kHora)};
}

void Tfrmpromocaomassa::confere(int i) {
    const QString t = campos_[i]->text();
    if (i % 2 == 0) {
        // An invalid date becomes tomorrow, the default of both dates.
        if (!QDate::fromString(t, kData).isValid()) campos_[i]->setText(hoje_.addDays(1).toString(kData));
    } else if (!QTime::fromString(t + QStringLiteral(":00"), QStringLiteral("HH:mm:ss")).isValid()) {
        // An invalid time becomes the default for its side: 00:00 for the start, 23:59 for the
        // end; e.g. "25:10" in "Hora fim" becomes "23:59".
        campos_[i]->setText(i == 1 ? QStringLiteral("00:00") : QStringLiteral("23:59"));
    }
}

void Tfrmpromocaomassa::salvar() {
    // Corrects a field still being typed in, which has not lost focus yet, so periodo() reads the
    // corrected values.
    for (int i = 0; i < 4; ++i) confere(i);
    // With no callback nothing is saved and the dialog stays open.
    if (salva_ && salva_(periodo())) {
        salvo_ = true;
        accept();
    }
}

bool Tfrmpromocaomassa::eventFilter(QObject* obj, QEvent* e) {
    for (int i = 0; i < 4; ++i) {
        if (obj != campos_[i]) continue;
        // The focus loss is not consumed, so the focus still moves.
        if (e->type() == QEvent::FocusOut) confere(i);
        if (e->type() != QEvent::KeyPress) return false;
        switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (i == 3) {
                    salvar();
                    return true;
                }
                [[fallthrough]];
            case Qt::Key_Down:
                confere(i);
                // Enter on fields 0 to 2 and Down move to the next field; e.g. Enter in "Hora
                // início" (1) goes to "Data fim" (2), and Down on field 3 stays there.
                campos_[std::min(i + 1, 3)]->setFocus();
                return true;
            case Qt::Key_Up:
                confere(i);
                campos_[std::max(i - 1, 0)]->setFocus();
                return true;
            case Qt::Key_Escape: reject(); return true;
            default: return false;
        }
    }
    return QDialog::eventFilter(obj, e);
}

}  // namespace balcora::produtos
