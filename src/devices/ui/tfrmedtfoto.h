#pragma once
// "Visualização e edição de foto": a stored picture of a customer or a
// product with its description, which "ENTER - Salvar" records.
//
// User-interface thread; created for one picture.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "data/prompt.h"
#include "devices/captura.h"

namespace balcora::devices::ui {

class Tfrmedtfoto : public QDialog {
    Q_OBJECT
public:
    // The row of picture `arquivo` of `codigo`; `baixa(arquivo)` fetches the
    // file from the data folder into a local copy (empty: it did not come),
    // which the editor deletes once shown.
    Tfrmedtfoto(FotosCadastro& fotos, data::OperatorPrompt& prompt, int codigo, QString arquivo,
                const QString& descricao, std::function<QString(const QString&)> baixa, QWidget* parent = nullptr);

    int imagem_tipo = -1;  // 0 customer (`cliente2`), 1 product (`prod4`); else nothing is written

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void salvar();

    FotosCadastro& fotos_;
    data::OperatorPrompt& prompt_;
    int codigo_;
    QString arquivo_;
    std::function<QString(const QString&)> baixa_;
    bool mostrada_ = false;
    QLabel* foto_;
    QLineEdit* edtdescricao_;
};

}  // namespace balcora::devices::ui
