#pragma once
// The filter dialog of the registers ("Filtragem de Cadastros"): one field
// per column that can be filtered, "Cadastro de Clientes" (F2, F3, F5) and
// "Cadastro de Fornecedores" (F6, F7, F8). "&Aplicar" and "&Limpar" close
// it; the caller then reads acao() and filtro() (filtroCadastro gives the
// bound condition). Esc leaves with nothing to do.
//
// Created for one use. Thread: user-interface thread only.

#include <QDialog>

#include "sale/cliente.h"
#include "ui/mapateclas.h"

class QLineEdit;
class QRadioButton;

namespace balcora::sale {

class Tfrmfiltro : public QDialog {
    Q_OBJECT
  public:
    enum class Acao { Nenhuma, Aplicar, Limpar };

    explicit Tfrmfiltro(QWidget* parent = nullptr);
    Acao acao() const { return acao_; }
    FiltroCadastro filtro() const;

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

  private:
    QLineEdit* campo(const QString& nome);

    ui::MapaTeclas teclas_;
    Acao acao_ = Acao::Nenhuma;
    QList<QLineEdit*> campos_;
    QRadioButton *rbclientes_, *rbnaoclientes_, *rbtodosclientes_;
    QRadioButton *rbfornecedores_, *rbnaofornecedores_, *rbtodosfornecedores_;
};

}  // namespace balcora::sale
