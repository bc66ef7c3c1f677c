#pragma once
// The closing's dialogs as Qt screens: each is created for one call,
// shown modally over `pai` and released when it returns.
//
// User-interface thread. The databases and the prompt outlive the object.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "closing/fechamento.h"

namespace balcora::closing::ui {

class TelasFechamentoQt : public TelasFechamento {
public:
    TelasFechamentoQt(data::Database& banco, data::Database& dblocal, data::OperatorPrompt& prompt,
                      const platform::Relogio& relogio, QWidget* pai = nullptr);
    void definePai(QWidget* pai) { pai_ = pai; }

    std::optional<QString> buscaForma() override;
    std::optional<int> buscaPlano() override;
    double taxa(double valor, double taxa) override;
    std::optional<ValeCompras> pagamentoVale(const QString& forma) override;
    std::optional<std::vector<Parcela>> entrada(const Plano& plano, double valor) override;
    std::optional<QDate> data(const QString& titulo, const QDate& proposta) override;
    std::optional<int> buscaCliente() override;
    std::optional<int> buscaFuncionario() override;

    // Customer and employee searches built elsewhere; unset: nothing chosen.
    std::function<std::optional<int>()> pesquisaCliente;
    std::function<std::optional<int>()> pesquisaFuncionario;

private:
    data::Database& banco_;
    data::Database& dblocal_;
    data::OperatorPrompt& prompt_;
    const platform::Relogio& relogio_;
    QPointer<QWidget> pai_;
};

}  // namespace balcora::closing::ui
