#pragma once
// The alert dialog ("Atenção") and its list variant: two lines of large
// black text, and under them, for the list variant, a read-only box with
// the lines of the list. A message (kind 0) only offers "ESC - Voltar"; a
// question offers "ENTER - OK" too. Enter confirms a question of kind 1
// only: a question of kind 2 (asked before deletions) is confirmed by a
// click on the button alone, so a key pressed out of habit never deletes.
// Esc always answers "ESC - Voltar".
//
// Created for one use: show it with exec() and read confirmado().
// Thread: user-interface thread only.

#include <QDialog>
#include <QStringList>

#include "data/prompt.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace balcora::ui {

class Tfrmalerta : public QDialog {
    Q_OBJECT
public:
    // `alerta`: callers pass "* * *" as the second line when they have none.
    Tfrmalerta(const QString& linha1, data::TipoAlerta tipo, const QString& linha2,
               QWidget* parent = nullptr);
    // `alertalista`: with `lista` null it is the plain alert above; `fixa`
    // shows the list in a fixed-width font (columns of figures line up).
    Tfrmalerta(const QString& linha1, const QString& linha2, const QStringList* lista, bool fixa,
               data::TipoAlerta tipo, QWidget* parent = nullptr);

    // True only when "ENTER - OK" ("Enter - Ok") was pressed.
    bool confirmado() const { return result() == QDialog::Accepted; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void monta(const QString& linha1, const QString& linha2, const QStringList* lista, bool fixa);

    data::TipoAlerta tipo_;
    QLabel* linha1_ = nullptr;
    QLabel* linha2_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* btok_ = nullptr;
    QPushButton* btvoltar_ = nullptr;
};

}  // namespace balcora::ui
