#pragma once
// The picture viewer ("Visualização de imagem"): one picture `foto`, which
// the caller loads, under the caption the caller sets. Esc closes.
//
// Created for one use. Thread: user-interface thread only.

#include <QDialog>

class QLabel;

namespace balcora::sale {

class Tfrmimagem : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmimagem(QWidget* parent = nullptr);
    // Loads the picture file into `foto`; false when it is missing or cannot
    // be decoded (then `foto` stays empty).
    bool carrega(const QString& arquivo);

  private:
    QLabel* foto_;
};

}  // namespace balcora::sale
