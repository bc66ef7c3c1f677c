#pragma once
// Printer choice ("ENTER - Ok", "ESC - Voltar"): lists the printers of the
// machine, preselects the current one and gives back the chosen name
// (empty on ESC). The list is handed in, so the dialog never asks CUPS
// itself (see printing::impressorasInstaladas).
//
// Created for one use; user-interface thread.

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace balcora::printing::ui {

class Tfrmbuscaimpressoras : public QDialog {
    Q_OBJECT
public:
    Tfrmbuscaimpressoras(const QStringList& portas, const QString& porta_impressora,
                         QWidget* parent = nullptr);
    // The chosen printer; empty when the dialog was left with ESC.
    QString porta_impressora() const { return porta_impressora_; }

private:
    void confirma();

    QListWidget* portas_;
    QString porta_impressora_;
};

}  // namespace balcora::printing::ui
