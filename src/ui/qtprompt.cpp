#include "ui/qtprompt.h"

#include <QApplication>
#include <QLabel>
#include <cstdio>

#include "data/senha.h"
#include "ui/tfrmalerta.h"
#include "ui/tfrmsenha.h"

namespace balcora::ui {

namespace {

// What the operator is told also goes to the terminal's console, one line
// per alert, for whoever reads a terminal's output after the fact (the
// installer, the support, the end-to-end test).
void ecoa(const QString& linha1, const QString& linha2) {
    const QByteArray t = ("balcora: Atenção: " + linha1 + " | " + linha2 + '\n').toUtf8();
    std::fwrite(t.constData(), 1, size_t(t.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

bool QtPrompt::alerta(const QString& linha1, data::TipoAlerta tipo, const QString& linha2) {
    ecoa(linha1, linha2);
    Tfrmalerta dlg(linha1, tipo, linha2, QApplication::activeWindow());
    dlg.exec();
    return dlg.confirmado();
}

bool QtPrompt::alertalista(const QString& linha1, const QString& linha2, const QStringList* lista,
                           bool fixa, data::TipoAlerta tipo) {
    ecoa(linha1, linha2);
    Tfrmalerta dlg(linha1, linha2, lista, fixa, tipo, QApplication::activeWindow());
    dlg.exec();
    return dlg.confirmado();
}

data::Assinatura QtPrompt::senha(data::SenhaLogica& logica) {
    Tfrmsenha dlg(logica, QApplication::activeWindow());
    dlg.exec();
    return dlg.assinatura();
}

void QtPrompt::beep() { QApplication::beep(); }

void QtPrompt::setHeading(QLabel* heading) {
    if (heading_ == heading) return;
    progresso({});
    heading_ = heading;
}

void QtPrompt::progresso(const QString& texto) {
    if (!heading_) {
        emProgresso_ = false;
        return;
    }
    if (texto.isEmpty()) {
        if (emProgresso_) {
            heading_->setText(textoProprio_);
            heading_->setPalette(paletaPropriaDefinida_ ? paletaPropria_ : QPalette());
            emProgresso_ = false;
        }
    } else {
        if (!emProgresso_) {
            textoProprio_ = heading_->text();
            paletaPropria_ = heading_->palette();
            paletaPropriaDefinida_ = heading_->testAttribute(Qt::WA_SetPalette);
            emProgresso_ = true;
        }
        QPalette p = paletaPropria_;
        p.setColor(QPalette::WindowText, Qt::darkRed);
        heading_->setPalette(p);
        heading_->setText(texto);
    }
    // Long work runs on this thread: let the label paint now. Typing waits
    // until the work is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace balcora::ui
