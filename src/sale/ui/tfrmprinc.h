#pragma once
// The sale screen: the terminal's main window. For now the frame alone:
// the heading plate with its label and an empty work area.

#include <QLabel>
#include <QMainWindow>

namespace balcora::sale {

class Tfrmprinc : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmprinc(QWidget* parent = nullptr);

private:
    QWidget* placatitulo_;
    QLabel* titulo_;
};

}  // namespace balcora::sale
