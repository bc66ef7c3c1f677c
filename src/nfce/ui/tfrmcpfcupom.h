#pragma once
// `Tfrmcpfcupom`: asks the CPF/CNPJ of the consumer of an NFC-e. Enter
// accepts an empty field, a valid CPF or a valid CNPJ (digits only count);
// otherwise a beep, "CPF inválido !!!" and the text selected. Esc closes
// without changes. F2 runs the customer search given by the caller, whose
// document fills the field and is accepted at once.
//
// Wired to GeradorNfce::identificaConsumidor by `perguntaDocumento`.
// User-interface thread only.

#include <QDialog>
#include <functional>

#include "data/prompt.h"

class QLineEdit;

namespace balcora::nfce {

class Tfrmcpfcupom : public QDialog {
    Q_OBJECT
public:
    // `pastaTrabalho` holds "imagem_cpf.bmp" when the shop has one.
    // `buscaCliente` returns the chosen customer's document (empty: none).
    Tfrmcpfcupom(const QString& documento, const QString& pastaTrabalho, data::OperatorPrompt& prompt,
                 std::function<QString()> buscaCliente = {}, QWidget* parent = nullptr);

    QString documento() const;  // the accepted text

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ok();
    bool documentoAceito() const;

    QLineEdit* edtcpf_;
    data::OperatorPrompt& prompt_;
    std::function<QString()> buscaCliente_;
};

// The hook for GeradorNfce::identificaConsumidor: shows the dialog modally
// and returns what it accepted (empty when closed with Esc).
std::function<QString()> perguntaDocumento(const QString& pastaTrabalho, data::OperatorPrompt& prompt,
                                           QWidget* parent = nullptr);

}  // namespace balcora::nfce
