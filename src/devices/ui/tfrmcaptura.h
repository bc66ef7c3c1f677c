#pragma once
// "Captura imagem da WEB CAM": the camera's live picture refreshed about
// three times a second, "F2 - Capturar" takes it, "F3 - Carregar do
// arquivo" takes a picture file instead, "&Ok" leaves the picture as
// "foto.jpg" in the working folder (see devices::Captura) and closes.
//
// User-interface thread; created for one capture.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "data/prompt.h"
#include "devices/captura.h"

namespace balcora::devices::ui {

class Tfrmcaptura : public QDialog {
    Q_OBJECT
public:
    Tfrmcaptura(Captura& captura, data::OperatorPrompt& prompt, QWidget* parent = nullptr);

    // The file dialog of "F3 - Carregar do arquivo" (empty: none chosen).
    // Unset: the system's file dialog.
    std::function<QString()> escolheArquivo;

    QLabel* placa() const { return camera_titulo_; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void tick();
    void mostra();
    void capturar();
    void carregar();
    void confirma();
    void protege(const std::function<void()>& acao);

    Captura& captura_;
    data::OperatorPrompt& prompt_;
    QTimer timer_;
    bool fechando_ = false;
    QLabel *foto_camera_, *foto_, *camera_titulo_;
    QWidget* placa_camera_;
    QCheckBox* cbtransparente_;
};

}  // namespace balcora::devices::ui
