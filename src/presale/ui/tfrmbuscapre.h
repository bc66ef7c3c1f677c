#pragma once
// "Pesquisa em PRÉ VENDAS": the stored pre-sales and quotes by status and
// search text, with the current record's items and payment lines. Enter
// chooses the record for the caller to load; DEL deletes, F5 prints, F6
// reactivates or closes, F7 purges the taken ones (rules in BuscaPre).
//
// User-interface thread; created for one use.

#include <QLabel>
#include <QRadioButton>
#include <functional>

#include "presale/buscapre.h"
#include "ui/telalista.h"

namespace balcora::presale::ui {

class Tfrmbuscapre : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    // `imprime`: F5 on a record (its number, whether it is an open quote).
    // `pastaTrabalho`: where "gridbuscaprewq.cnf" lives.
    Tfrmbuscapre(BuscaPre& busca, data::OperatorPrompt& prompt, const QString& pastaTrabalho,
                 FiltroStatus inicial, int numero_pre_venda,
                 std::function<void(int numero, bool orcamento)> imprime, QWidget* parent = nullptr);

    // The chosen record (nothing after ESC).
    int numeroEscolhido() const { return escolhido(); }

private:
    void filtra(FiltroStatus filtro);
    void le(int numero);
    void digitaBusca(const QString& texto);
    void mostraDetalhes();

    BuscaPre& busca_;
    data::OperatorPrompt& prompt_;
    std::function<void(int, bool)> imprime_;
    FiltroStatus filtro_;
    bool ativacao_ = true;
    QString texto_;
    QLabel* edtbusca_;
    QList<QRadioButton*> status_;
    busca::TabelaLinhas* itens_;
    busca::TabelaLinhas* pagamentos_;
};

}  // namespace balcora::presale::ui
