/*
 * Picks a product's offer price for a moment: ofertaAtiva tests one row's window, ofertaVigente
 * keeps the active row with the latest first day, and the price and the flag queries both rest on
 * that single pick.
 */
#include "sale/ofertas.h"

namespace balcora::sale {

bool ofertaAtiva(const Oferta& o, const QDateTime& agora) {
    // A row missing either day is never active, whatever its times.
    if (!o.dti.isValid() || !o.dtf.isValid()) return false;
    const QDate d = agora.date();
    const QTime t = agora.time();
    // An offer row without times runs from the first moment of its first
    // day to the last moment of its last day.
    const QTime hi = o.hi.isValid() ? o.hi : QTime(0, 0);
    const QTime hf = o.hf.isValid() ? o.hf : QTime(23, 59, 59, 999);
    // Example: dti 1 Mar, dtf 3 Mar, hf 12:00; on 2 Mar any hour holds, while on 3 Mar at 12:30
    // the next test returns false.
    if (d > o.dti && d < o.dtf) return true;
    if (d > o.dti && d == o.dtf) return t <= hf;
    if (d == o.dti && d < o.dtf) return t >= hi;
    if (d == o.dti && d == o.dtf) return hi <= t && t <= hf;
    return false;
}

std::optional<Oferta> ofertaVigente(data::Database& banco, int codigo, const QDateTime& agora) {
    std::optional<Oferta> vigente;
    for (const auto& r : banco.select("SELECT dti, hi, dtf, hf, venda FROM ofertas WHERE codigo=?",
                                      {codigo})) {
        Oferta o{r.at(0).toDate(), r.at(2).toDate(), r.at(1).toTime(), r.at(3).toTime(),
                 r.at(4).toDouble()};
        // On equal first days the row read first stays, since only a strictly later dti replaces
        // it.
        if (ofertaAtiva(o, agora) && (!vigente || o.dti > vigente->dti)) vigente = o;
    }
    return vigente;
}

double precopromocional(data::Database& banco, int codigo, double preco, const QDateTime& agora) {
    const auto o = ofertaVigente(banco, codigo, agora);
    return o ? o->venda : preco;
}

bool emoferta(data::Database& banco, int codigo, const QDateTime& agora) {
    return ofertaVigente(banco, codigo, agora).has_value();
}

}  // namespace balcora::sale
