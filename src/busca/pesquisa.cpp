/*
 * Drives the grid of one search screen. abre fixes the base filter and ordering, ordena changes
 * the ordering over the rows shown, and busca turns typed text into a row to stand on or into a
 * narrower filter. Every path ends in mostra, which gives the grid its filter and ordering column
 * and then loads the rows either around a code or from the first row.
 */
#include "busca/pesquisa.h"

#include "data/sqltext.h"

namespace balcora::busca {

Pesquisa::Pesquisa(data::Database& banco, Consulta consulta)
    : banco_(banco),
      consulta_(std::move(consulta)),
      grade_(banco, consulta_.tabela, consulta_.campos + consulta_.ordens, consulta_.colunas),
      localizador_(banco, consulta_.tabela, {}, {{consulta_.localiza.isEmpty() ? QStringLiteral("codigo")
                                                                               : consulta_.localiza, {}}}) {
    grade_.ordemPortuguesa(consulta_.portuguesas);
    localizador_.ordemPortuguesa(consulta_.portuguesas);
}

void Pesquisa::mostra(const Filtro& filtro, int atual) {
    // An ordering index outside ordens falls back to ordering by codigo.
    grade_.define(filtro, consulta_.ordens.value(ordem_, QStringLiteral("codigo")));
    if (atual > 0)
        grade_.posicionaCodigo(atual);
    else
        grade_.primeiro();
}

void Pesquisa::abre(const Filtro& base, int ordem, int atual) {
    base_ = base;
    ordem_ = ordem;
    mostra(base_, atual);
}

void Pesquisa::ordena(int ordem, int atual) {
    ordem_ = ordem;
    mostra(grade_.filtro(), atual);
}

void Pesquisa::busca(const QString& texto) {
    if (texto.isEmpty()) {
        mostra(base_, 0);
        return;
    }
    if (consulta_.localiza.isEmpty()) {
        if (const auto chave = grade_.localiza(texto)) {
            grade_.posiciona(*chave);
            return;
        }
    } else {
        localizador_.define(base_, consulta_.localiza);
        if (const auto chave = localizador_.localiza(texto)) {
            mostra(base_, chave->codigo);
            return;
        }
    }
    // This line runs only when no row begins with the text. Without a word condition, the base
    // rows are shown again.
    mostra(consulta_.palavras ? combina(base_, consulta_.palavras(banco_.backend(), texto)) : base_, 0);
}

}  // namespace balcora::busca
