#pragma once
// The operator prompt of the running terminal: alerts and the password
// dialog as modal Qt dialogs over the window in front, beeps through the
// desktop, and progress text in the heading label of the screen in front.
//
// Each dialog is created for one call and released when it returns.
// Thread: user-interface thread only.

#include <QPalette>
#include <QPointer>
#include <QString>

#include "data/prompt.h"

class QLabel;

namespace balcora::ui {

class QtPrompt : public data::OperatorPrompt {
public:
    explicit QtPrompt(QLabel* heading = nullptr) { setHeading(heading); }

    // The label that shows progress text; the screen in front hands over its
    // heading when it opens (nullptr: progress goes nowhere). A label still
    // showing progress gets its own text back first.
    void setHeading(QLabel* heading);

    bool alerta(const QString& linha1, data::TipoAlerta tipo, const QString& linha2) override;
    bool alertalista(const QString& linha1, const QString& linha2, const QStringList* lista,
                     bool fixa, data::TipoAlerta tipo) override;
    data::Assinatura senha(data::SenhaLogica& logica) override;
    void beep() override;
    void progresso(const QString& texto) override;

private:
    QPointer<QLabel> heading_;
    bool emProgresso_ = false;  // the label shows progress; its own text is kept below
    QString textoProprio_;
    QPalette paletaPropria_;
    bool paletaPropriaDefinida_ = false;  // set on the label, not inherited
};

}  // namespace balcora::ui
