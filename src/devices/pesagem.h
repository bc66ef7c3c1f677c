#pragma once
// The weighing screen without its window: the product being weighed, the
// weight and total, the five readings that decide when a weight is stable,
// and the line that goes into the sale in progress.
//
// A weight read five times in a row the same (above 15 g, with a product
// chosen) sells the item by itself; the readings fill five slots, a zero
// reading only holds its slot until a positive one replaces it, and once
// five positive readings are held the slots stay as they are (the operator
// then sells with "&Vender", at the weight shown last). The automatic sale
// is tried only by the reading that completes the five slots, so a refusal
// (a product without price) is told once, not at every reading after it.
//
// Thread: user-interface thread. The sale, the lookup and the search screen
// belong to the caller and outlive it.

#include <QString>
#include <array>
#include <optional>

#include "data/database.h"
#include "sale/localizaproduto.h"
#include "sale/telasproduto.h"
#include "sale/vendaatual.h"

namespace balcora::devices {

class Pesagem {
public:
    Pesagem(sale::VendaAtual& venda, sale::LocalizaProduto& localiza, sale::TelasProduto& telas);

    // ----- the product -----
    enum class Busca { Achado, NaoAchado, Desistiu };
    // Enter in the product field: with text, a bar code (a scale label
    // included), else a reference or description; without text, the product
    // search of the products sold in fractions. Not found: beep and "O item
    // solicitado não foi encontrado !".
    Busca entraProduto(const QString& texto);
    // A product already known when the screen opens (a `produtos` row).
    void defineProduto(const data::Row& produto);
    const std::optional<data::Row>& produto() const { return produto_; }
    int codigoProduto() const { return produto_ ? produto_->value("codigo").toInt() : 0; }
    double preco() const { return preco_; }

    // ----- the weight -----
    // A reading of the scale (a weight not above 0 counts as 0). True when
    // it completed five equal readings above 0.015 kg with a product chosen:
    // the screen then sells at once.
    bool recebePeso(double kg);
    // The weight typed by hand (the field's text, "," decimal).
    void digitaPeso(const QString& texto);
    double peso() const { return peso_; }
    double total() const { return total_; }
    // The five readings; -1 for an empty slot.
    const std::array<double, 5>& leituras() const { return leituras_; }
    // "##,###,##0.000" right-aligned in 14 characters.
    static QString formata(double x);

    // "&Vender": the weighed line into `venda`. A total not above 0: beep,
    // "Não é possível vender esse ítem !", false and nothing written.
    bool vender();

private:
    void recalcula();

    sale::VendaAtual& venda_;
    sale::LocalizaProduto& localiza_;
    sale::TelasProduto& telas_;
    std::optional<data::Row> produto_;
    double preco_ = 0;
    double peso_ = 0;
    double total_ = 0;
    std::array<double, 5> leituras_{-1, -1, -1, -1, -1};
};

}  // namespace balcora::devices
