#pragma once
// "Aquisição de peso da balança de checkout": the weighing screen. The
// operator picks the product, the screen reads the scale continuously and a
// stable weight sells the item by itself (see devices::Pesagem); the weight
// may also be typed, and "&Vender" sells at the weight shown.
//
// The scale is read without ever holding the screen: the timer asks for one
// weight, stops until the answer (or the reader's time-out) comes, and
// starts again. A scale that never answers leaves the screen open for the
// weight typed by hand.
//
// User-interface thread. Created for one weighing and released after it.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <functional>

#include "data/prompt.h"
#include "devices/leitorbalanca.h"
#include "devices/pesagem.h"

namespace balcora::devices::ui {

class Tfrmbalanca : public QDialog {
    Q_OBJECT
public:
    // `leConfig` reads the scale settings afresh at every activation.
    Tfrmbalanca(Pesagem& pesagem, data::OperatorPrompt& prompt, std::function<ConfigBalanca()> leConfig,
                QWidget* parent = nullptr);
    ~Tfrmbalanca() override;

    // The product's picture fetched into a local file (empty: none); the
    // screen shows it and deletes the file. Unset: no picture.
    std::function<QString(int codigo)> baixaFoto;
    // A line for the activity log / console (settings the port could not
    // honour, communication failures). Unset: the console only.
    std::function<void(const QString&)> registra;

    bool confirmar = false;  // an item was added to the sale

    // For the tests: the reader the screen drives.
    LeitorBalanca& leitor() { return leitor_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ativa();
    void tick();
    void recebe(const LeituraPeso& l);
    void falhou(const QString& motivo);
    void entraProduto();
    void mostraProduto();
    void mostraPeso(bool campoPeso);
    void vender();
    void cancela();
    void moveFoco(QWidget* campo, int direcao);
    void protege(const std::function<void()>& acao);

    Pesagem& pesagem_;
    data::OperatorPrompt& prompt_;
    std::function<ConfigBalanca()> leConfig_;
    LeitorBalanca leitor_;
    QTimer timer_;
    bool ativada_ = false;
    QLineEdit *edtref_, *edtdescricao_, *edtun_, *edtvalor_, *edtqtde_, *edttotal_, *edtmodelobalanca_;
    std::array<QLineEdit*, 5> edtpeso_{};
    QLabel *foto_, *status_;
    QPushButton *btok_, *btvolta_;
};

}  // namespace balcora::devices::ui
