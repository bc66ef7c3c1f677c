#pragma once
// A label model (`etiquetas`), its elements (`etiq1` with their data field
// of `etiq2`) and the value each element prints for a product.
//
// A job of one label is written in one of two ways, chosen by the model:
// the command script the terminal writes itself (script.h), or a printer
// language of our own generators (linguagens.h). Both take the elements
// with their values already worked out here, so the value rules live in
// one place; every value is cleaned of control characters where it leaves
// the database (printing::semComandos), so no product text can carry a
// command to the printer.
//
// Qt Core and Sql only. Thread: user-interface thread.

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "data/database.h"

namespace balcora::etiquetas {

// Printer languages of `ETQ_Modelo`.
enum class Linguagem { Nenhuma = 0, PPLA = 1, PPLB = 2, ZPL = 3, EPL2 = 4 };

// One row of `etiquetas`. An empty column is nullopt where its emptiness
// means something of its own; the other empty integers read 0.
struct ModeloEtiqueta {
    int codigo = 0;
    QString descricao;
    int ETQ_Modelo = 0;
    bool ETQ_Impressao_por_Script = false;
    int ETQ_PX = 0, ETQ_PY = 0;
    std::optional<int> ETQ_Temperatura;
    std::optional<int> ETQ_Velocidade;  // empty: −1, the printer's own speed
    int ETQ_Avanco = 0;
    bool ETQ_BackFeed = false;
    int ETQ_DPI = 0;  // 0 203 dpi, 1 300, 2 600
    int ETQ_MargemEsquerda = 0;
    int ETQ_Origem = 0;          // 0 none, 1 top, 2 bottom
    int ETQ_PaginaDeCodigo = 0;  // 0 none, 1 437, 2 850, 3 852, 4 860, 5 1250, 6 1252
    std::optional<int> ETQ_Unidade;  // 0 mm, 1 inches, 2 dots, 3 tenths of mm

    static ModeloEtiqueta daLinha(const data::Row& r);
};

// One row of `etiq1` with the data field it names in `etiq2`.
struct ElementoEtiqueta {
    std::optional<int> operacao;  // 0 text, 1 bar code, 2 box, 3 line
    std::optional<int> Horizontal, Vertical, Orientacao;
    QString fonte;
    std::optional<int> MultiplicadorH, MultiplicadorV, SubFonte;
    bool ImprimirReverso = false;
    std::optional<int> TipoBarras, LarguraBarraLarga, LarguraBarraFina, AlturaCodBarras, ExibeCodigo;
    std::optional<int> Largura, Altura, EspessuraVertical, EspessuraHorizontal;
    std::optional<int> dado_fonte, dado_campo;
    QString dado_literal;
    std::optional<int> dado_pinicio, dado_pfim;
    QString dado_mascara;
    // From `etiq2` (empty when the element names no field there).
    QString dado;                  // column of the source table
    std::optional<int> DataType;  // 0 text, 1/2 number, 3 boolean, 4/5 date-time

    static ElementoEtiqueta daLinha(const data::Row& r);
    int operacaoOu0() const { return operacao.value_or(0); }
};

// The rows an element's value can come from; an absent row gives empty
// values.
struct FontesDados {
    std::optional<data::Row> produto;  // 1 `produtos`
    std::optional<data::Row> cliente;  // 2 `cliente`
    std::optional<data::Row> sistema;  // 3 `sistema`
};

// An element with the value it prints, cleaned of control characters and
// (text elements) cut to its positions.
struct ElementoComValor {
    ElementoEtiqueta elemento;
    QString valor;
};

// The value of `e`: the literal (source 0) or the column `e.dado` of the
// source row, formatted by the field's data type and `dado_mascara`; a
// NULL, a column the source row does not have, or a source outside 0 to 3
// gives the empty text. Text elements then take the cut of their
// positions (corta).
QString valorElemento(const ElementoEtiqueta& e, const FontesDados& fontes);

// The cut of a text element: when `pinicio` (empty: 1) is less than `pfim`
// (empty: 1), the value padded with `pfim` spaces and cut from position
// `pinicio` (1-based), `pfim` − `pinicio` characters; otherwise whole.
QString corta(const QString& valor, std::optional<int> pinicio, std::optional<int> pfim);

// The column and row of an element: the model's offsets added (empty: 0).
inline int coluna(const ModeloEtiqueta& m, const ElementoEtiqueta& e) { return m.ETQ_PX + e.Horizontal.value_or(0); }
inline int linha(const ModeloEtiqueta& m, const ElementoEtiqueta& e) { return m.ETQ_PY + e.Vertical.value_or(0); }

// The label models in their stored order (by `codigo`).
std::vector<ModeloEtiqueta> modelosEtiqueta(data::Database& banco);

// The elements of model `numero` in the order they were stored, each with
// its data field of `etiq2` (left join by `dado_campo`).
std::vector<ElementoEtiqueta> elementosEtiqueta(data::Database& banco, int numero);

// The rows of one label: the product `produto`, the customer `cliente`
// (0: none) and the shop's `sistema` row.
FontesDados fontesDados(data::Database& banco, int produto, int cliente);

// The elements with their values.
std::vector<ElementoComValor> comValores(const std::vector<ElementoEtiqueta>& elementos,
                                         const FontesDados& fontes);

}  // namespace balcora::etiquetas
