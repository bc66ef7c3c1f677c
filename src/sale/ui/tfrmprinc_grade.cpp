/*
 * Presents the lines of the sale in progress as a Qt table model. Each row is one LinhaGrade, and
 * each column is one entry of kColunas, whose position in that table is the column index. mostra
 * replaces every row inside a model reset, so attached views query all cells again. rowid and
 * linhaDe translate between a row position and the rowid of the stored line. data formats each
 * cell by its column's Formato, aligns numbers to the right, colours text by the kind of line and
 * paints a yellow background on lines with a delivery pending.
 */
#include "sale/ui/tfrmprinc_grade.h"

#include <QColor>
#include <QDate>

#include "data/valores.h"
#include "ui/grade.h"

namespace balcora::sale {

namespace {

// How a cell is shown: as plain text, with two or three decimals, or as a day/month/year date.
enum class Formato { Texto, Valor2, Valor3, Data };

// One grid column: its header title, the field it reads and how that field is formatted.
struct Coluna {
    const char* titulo;
    const char* campo;  // column of `venda`, or a computed one below
    Formato formato;
};

// The sale grid's columns, in the order the operator first sees them.
const Coluna kColunas[] = {
    {"Ítem", "item_nro", Formato::Texto},
    {"Qtde", "qtde", Formato::Valor3},
    {"Referência", "ref", Formato::Texto},
    {"Descrição", "descricao", Formato::Texto},
    {"UN", "un", Formato::Texto},
    {"Líquido R$", "liquidou", Formato::Valor3},
    {"Total. Liq.", "showliquido", Formato::Texto},
    {"Desconto %", "descontop", Formato::Valor2},
    {"Preço", "preco", Formato::Valor2},
    {"Desconto R$", "desconto", Formato::Valor2},
    {"Total Bruto", "bruto", Formato::Valor2},
    {"Similar", "numero", Formato::Texto},
    {"Estoque", "estoque", Formato::Valor2},
    {"Marca / Fábrica", "marca", Formato::Texto},
    {"Prateleira", "prateleira", Formato::Texto},
    {"Box", "box", Formato::Texto},
    {"Tipo de ítem", "desc_tipo", Formato::Texto},
    {"Ult.Compra", "data_ultima_compra", Formato::Data},
    {"Ult.Venda", "data_ultima_venda", Formato::Data},
    {"Data da Entrega", "data_entrega", Formato::Data},
    {"Hora da Entrega", "hora_entrega", Formato::Texto},
    {"Valor", "valor", Formato::Valor2},
};

// Three fields are worked out per line rather than stored, so they are answered from LinhaGrade's
// own members first. Every other field is looked up by name in the row and formatted by the
// column's Formato.
QString texto(const LinhaGrade& l, const Coluna& c) {
    const QString campo = QString::fromLatin1(c.campo);
    if (campo == "item_nro") return l.item_nro;
    if (campo == "showliquido") return l.showliquido;
    if (campo == "desc_tipo") return l.desc_tipo;
    const QVariant v = l.dados.value(campo);
    switch (c.formato) {
        case Formato::Valor2: return data::Valor2d(v.toDouble()).trimmed();  // null shows 0
        case Formato::Valor3: return data::Valor3d(v.toDouble()).trimmed();
        // A null date gives an empty cell rather than the text of an invalid date.
        case Formato::Data: return v.isNull() ? QString() : v.toDate().toString("dd/MM/yyyy");
        case Formato::Texto: break;
    }
    // Texto columns show the row value converted to a string; a field absent from the row converts
    // to an empty string.
    return v.toString();
}

// Padrao falls out of the switch to a default QColor, which is invalid; data() reads that as "no
// colour" and returns nothing, so the view keeps its own text colour.
QColor corTexto(CorLinha cor) {
    switch (cor) {
        case CorLinha::Marinho: return QColor(0, 0, 128);
        case CorLinha::Vermelho: return QColor(255, 0, 0);
        case CorLinha::Marrom: return QColor(128, 0, 0);
        case CorLinha::Verde: return QColor(0, 128, 0);
        case CorLinha::Amarelo: return QColor(160, 140, 0);
        case CorLinha::Padrao: break;
    }
    return {};
}

}  // namespace

// Taking the vector by value lets callers move their lines in. The reset signals make attached
// views drop their old indexes and selections.
void ModeloGradeVenda::mostra(std::vector<LinhaGrade> linhas) {
    beginResetModel();
    linhas_ = std::move(linhas);
    endResetModel();
}

qint64 ModeloGradeVenda::rowid(int linha) const {
    // Any position outside the lines, such as -1, gives 0 instead of indexing the vector.
    return linha >= 0 && linha < int(linhas_.size()) ? linhas_[linha].rowid : 0;
}

int ModeloGradeVenda::linhaDe(qint64 rowid) const {
    // Linear scan that returns the first line holding that rowid.
    for (int i = 0; i < int(linhas_.size()); ++i)
        if (linhas_[i].rowid == rowid) return i;
    return -1;
}

int ModeloGradeVenda::columnCount(const QModelIndex&) const { return int(std::size(kColunas)); }

QVariant ModeloGradeVenda::data(const QModelIndex& index, int role) const {
    // Invalid indexes and rows past the end give an empty QVariant for every role.
    if (!index.isValid() || index.row() >= int(linhas_.size())) return {};
    const LinhaGrade& l = linhas_[index.row()];
    const Coluna& c = kColunas[index.column()];
    switch (role) {
        case Qt::DisplayRole: return texto(l, c);
        case Qt::TextAlignmentRole:
            // Both numeric formats align right so that their decimal places line up; text and
            // dates align left.
            return c.formato == Formato::Valor2 || c.formato == Formato::Valor3
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (QColor cor = corTexto(l.cor); cor.isValid()) return cor;
            return {};
        case Qt::BackgroundRole:
            // A yellow background marks a line whose product is still to be delivered.
            return l.fundoEntrega ? QVariant(QColor(255, 255, 0)) : QVariant();
        default: return {};
    }
}

QVariant ModeloGradeVenda::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections beyond the column table get no header data.
    if (orientation != Qt::Horizontal || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(kColunas[section].titulo);
    // kCampoRole returns the field behind a column, so a column can be tied to its field wherever
    // it has been moved.
    if (role == ui::kCampoRole) return QString::fromLatin1(kColunas[section].campo);
    return {};
}

}  // namespace balcora::sale
