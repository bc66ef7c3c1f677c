#pragma once
// "Promoção em massa": the period of the offers ("Data início", "Hora
// início", "Data fim", "Hora fim") and "&Salvar". Enter or Down moves to the
// next field, Up to the previous one, Esc leaves ("ESC - Voltar"); Enter in
// "Hora fim" saves. Leaving a field: an invalid date becomes tomorrow, an
// invalid start time "00:00" and an invalid end time "23:59". What saving
// does is handed in (criapromocao); the screen closes when it succeeded.
//
// Created for one use: exec(). User-interface thread.

#include <QDialog>
#include <functional>

#include "produtos/promocao.h"

class QLineEdit;

namespace balcora::produtos {

class Tfrmpromocaomassa : public QDialog {
    Q_OBJECT
  public:
    using Salva = std::function<bool(const PeriodoPromocao&)>;
    Tfrmpromocaomassa(QDate hoje, Salva salva, QWidget* parent = nullptr);

    PeriodoPromocao periodo() const;
    QLineEdit* campo(int i) const { return campos_[i]; }  // 0 dti, 1 hi, 2 dtf, 3 hf
    void salvar();
    bool salvo() const { return salvo_; }

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

  private:
    void confere(int i);
    QDate hoje_;
    Salva salva_;
    QLineEdit* campos_[4];
    bool salvo_ = false;
};

}  // namespace balcora::produtos
