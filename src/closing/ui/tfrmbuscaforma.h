#pragma once
// The two lists of the closing: payment forms ("Formas de Pagamento",
// `Tfrmbuscaforma`) and instalment plans ("Formas de parcelamento",
// `Tfrmbuscapgto`). Enter or a double-click chooses; ESC chooses nothing.
// In the form list a typed letter chooses the form with that shortcut.
//
// Created for one use: exec() and read escolhida(). User-interface thread.

#include <QDialog>
#include <optional>
#include <vector>

#include "closing/pagamentos.h"
#include "closing/parcelas.h"
#include "data/prompt.h"
#include "ui/telalista.h"

class QTableWidget;

namespace balcora::closing::ui {

class Tfrmbuscaforma : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    Tfrmbuscaforma(std::vector<Forma> formas, data::OperatorPrompt& prompt, QWidget* parent = nullptr);
    const std::optional<Forma>& escolhida() const { return escolhida_; }

private:
    bool atalho(const QKeyEvent& e);
    std::vector<Forma> formas_;
    data::OperatorPrompt& prompt_;
    std::optional<Forma> escolhida_;
};

class Tfrmbuscapgto : public QDialog {
    Q_OBJECT
public:
    Tfrmbuscapgto(std::vector<Plano> planos, QWidget* parent = nullptr);
    const std::optional<Plano>& escolhido() const { return escolhido_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::vector<Plano> planos_;
    QTableWidget* grade_;
    std::optional<Plano> escolhido_;
};

// A read-only list grid with its headers (shared by the closing's lists).
QTableWidget* gradeLista(const QString& nome, const QStringList& titulos, QWidget* pai);

}  // namespace balcora::closing::ui
