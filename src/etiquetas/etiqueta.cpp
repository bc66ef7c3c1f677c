/*
 * Loads label models and their elements from the database and works out the text each element
 * prints. modelosEtiqueta and elementosEtiqueta turn rows into structs through daLinha, which
 * reads each column with the null-tolerant helpers below. fontesDados fetches the product,
 * customer and shop rows once per label. comValores pairs each element with valorElemento's
 * result, which picks the source row, formats by data type and mask, strips control characters
 * and, for text elements, applies corta.
 */
#include "etiquetas/etiqueta.h"

#include "data/sqltext.h"
#include "etiquetas/formato.h"
#include "printing/comandos.h"

namespace balcora::etiquetas {

namespace {

// NULL or a value that does not convert to int gives nullopt, so each caller decides with value_or
// whether emptiness means 0; text "abc" reads as nullopt, not 0.
std::optional<int> inteiro(const data::Row& r, const char* nome) {
    const QVariant v = r.value(QString::fromLatin1(nome));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// Text columns are true only for "1", "t" or "true", ignoring case and surrounding spaces, so "T "
// is true and "yes" is false; other types go through QVariant::toBool and NULL is false.
bool logico(const data::Row& r, const char* nome) {
    const QVariant v = r.value(QString::fromLatin1(nome));
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == u"1" || t == u"t" || t == u"true";
    }
    return v.toBool();
}

QString texto(const data::Row& r, const char* nome) {
    const QVariant v = r.value(QString::fromLatin1(nome));
    return v.isNull() ? QString() : v.toString();
}

// Takes a date-time as is, a date at midnight, or text; text that is not a full ISO date-time
// falls back to its first ten characters as an ISO date at midnight, and if that fails too the
// result is invalid and formataDataHora prints nothing.
QDateTime dataHora(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString t = v.toString().trimmed();
    QDateTime d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) d = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
    return d;
}

}  // namespace

// Only ETQ_Temperatura, ETQ_Velocidade and ETQ_Unidade keep nullopt for an empty column; every
// other integer here collapses empty into 0.
ModeloEtiqueta ModeloEtiqueta::daLinha(const data::Row& r) {
    ModeloEtiqueta m;
    m.codigo = inteiro(r, "codigo").value_or(0);
    m.descricao = texto(r, "descricao");
    m.ETQ_Modelo = inteiro(r, "ETQ_Modelo").value_or(0);
    m.ETQ_Impressao_por_Script = logico(r, "ETQ_Impressao_por_Script");
    m.ETQ_PX = inteiro(r, "ETQ_PX").value_or(0);
    m.ETQ_PY = inteiro(r, "ETQ_PY").value_or(0);
    m.ETQ_Temperatura = inteiro(r, "ETQ_Temperatura");
    m.ETQ_Velocidade = inteiro(r, "ETQ_Velocidade");
    m.ETQ_Avanco = inteiro(r, "ETQ_Avanco").value_or(0);
    m.ETQ_BackFeed = logico(r, "ETQ_BackFeed");
    m.ETQ_DPI = inteiro(r, "ETQ_DPI").value_or(0);
    m.ETQ_MargemEsquerda = inteiro(r, "ETQ_MargemEsquerda").value_or(0);
    m.ETQ_Origem = inteiro(r, "ETQ_Origem").value_or(0);
    m.ETQ_PaginaDeCodigo = inteiro(r, "ETQ_PaginaDeCodigo").value_or(0);
    m.ETQ_Unidade = inteiro(r, "ETQ_Unidade");
    return m;
}

// The last two reads use the aliases etiq2_dado and etiq2_datatype that elementosEtiqueta gives
// the joined etiq2 columns; the two names must change together or every element loses its field.
ElementoEtiqueta ElementoEtiqueta::daLinha(const data::Row& r) {
    ElementoEtiqueta e;
    e.operacao = inteiro(r, "operacao");
    e.Horizontal = inteiro(r, "Horizontal");
    e.Vertical = inteiro(r, "Vertical");
    e.Orientacao = inteiro(r, "Orientacao");
    e.fonte = texto(r, "fonte");
    e.MultiplicadorH = inteiro(r, "MultiplicadorH");
    e.MultiplicadorV = inteiro(r, "MultiplicadorV");
    e.SubFonte = inteiro(r, "SubFonte");
    e.ImprimirReverso = logico(r, "ImprimirReverso");
    e.TipoBarras = inteiro(r, "TipoBarras");
    e.LarguraBarraLarga = inteiro(r, "LarguraBarraLarga");
    e.LarguraBarraFina = inteiro(r, "LarguraBarraFina");
    e.AlturaCodBarras = inteiro(r, "AlturaCodBarras");
    e.ExibeCodigo = inteiro(r, "ExibeCodigo");
    e.Largura = inteiro(r, "Largura");
    e.Altura = inteiro(r, "Altura");
    e.EspessuraVertical = inteiro(r, "EspessuraVertical");
    e.EspessuraHorizontal = inteiro(r, "EspessuraHorizontal");
    e.dado_fonte = inteiro(r, "dado_fonte");
    e.dado_campo = inteiro(r, "dado_campo");
    e.dado_literal = texto(r, "dado_literal");
    e.dado_pinicio = inteiro(r, "dado_pinicio");
    e.dado_pfim = inteiro(r, "dado_pfim");
    e.dado_mascara = texto(r, "dado_mascara");
    e.dado = texto(r, "etiq2_dado");
    e.DataType = inteiro(r, "etiq2_datatype");
    return e;
}

// Example: "AB" with positions 1 and 4 is padded to "AB" plus four spaces and cut from index 0 for
// 3 characters, giving "AB ", so a short value still fills fim − inicio places; a start of 0 or
// less is taken from the first character.
QString corta(const QString& valor, std::optional<int> pinicio, std::optional<int> pfim) {
    const int inicio = pinicio.value_or(1), fim = pfim.value_or(1);
    if (inicio >= fim) return valor;
    const QString longo = valor + QString(fim, u' ');
    return longo.mid(std::max(inicio - 1, 0), fim - inicio);
}

QString valorElemento(const ElementoEtiqueta& e, const FontesDados& fontes) {
    const int fonte = e.dado_fonte.value_or(0);
    // A literal (source 0) is always printed as text, whatever DataType the element carries.
    const int tipo = fonte != 0 ? e.DataType.value_or(0) : 0;
    QVariant v;
    switch (fonte) {
        case 0: v = e.dado_literal; break;
        case 1: if (fontes.produto) v = fontes.produto->value(e.dado); break;
        case 2: if (fontes.cliente) v = fontes.cliente->value(e.dado); break;
        case 3: if (fontes.sistema) v = fontes.sistema->value(e.dado); break;
        default: break;  // a source the terminal does not know prints nothing
    }
    // A field naming no column of its source reads as NULL (invalid).
    QString valor;
    // With a row source but no column name, whatever the lookup of the empty name returned is
    // discarded, so the element prints nothing.
    if (fonte != 0 && e.dado.trimmed().isEmpty()) v = QVariant();
    if (v.isValid() && !v.isNull()) {
        switch (tipo) {
            case 0: valor = v.toString(); break;
            case 1:
            case 2: {
                bool ok = false;
                const double n = v.toDouble(&ok);
                // A value that does not convert to a number prints nothing rather than 0.
                if (ok) valor = formataNumero(n, e.dado_mascara);
                break;
            }
            case 3: {
                bool b = v.toBool();
                if (v.typeId() == QMetaType::QString) {
                    const QString t = v.toString().trimmed().toLower();
                    b = t == u"1" || t == u"t" || t == u"true";
                }
                valor = b ? QStringLiteral("True") : QStringLiteral("False");
                break;
            }
            case 4:
            // An unparsable date text becomes an invalid QDateTime in dataHora and prints nothing.
            case 5: valor = formataDataHora(dataHora(v), e.dado_mascara); break;
            // A DataType outside 0 to 5 prints nothing.
            default: break;
        }
    }
    // What the database holds reaches the printer as text, never as a command.
    valor = printing::semComandos(valor);
    // The cut runs after the cleanup, so positions count the cleaned characters; bar codes, boxes
    // and lines keep the whole value.
    if (e.operacaoOu0() == 0) valor = corta(valor, e.dado_pinicio, e.dado_pfim);
    return valor;
}

std::vector<ModeloEtiqueta> modelosEtiqueta(data::Database& banco) {
    std::vector<ModeloEtiqueta> r;
    for (const data::Row& row : banco.select(QStringLiteral("SELECT * FROM etiquetas ORDER BY codigo")))
        r.push_back(ModeloEtiqueta::daLinha(row));
    return r;
}

std::vector<ElementoEtiqueta> elementosEtiqueta(data::Database& banco, int numero) {
    // etiq1 has no key: the rows are taken in the order they were stored.
    const QString ordem = banco.backend() == data::Backend::PostgreSQL ? QStringLiteral("etiq1.ctid")
                                                                      : QStringLiteral("etiq1.rowid");
    // The left join keeps elements whose dado_campo matches no etiq2 row, such as literals, boxes
    // and lines; their dado is empty and DataType nullopt. The model number is bound as a
    // parameter.
    const data::Rows rows = banco.select(
        "SELECT etiq1.*, etiq2.dado AS etiq2_dado, etiq2." + data::sqlName(QStringLiteral("DataType")) +
            " AS etiq2_datatype FROM etiq1 LEFT JOIN etiq2 ON etiq2.codigo = etiq1.dado_campo"
            " WHERE etiq1.numero = ? ORDER BY " + ordem,
        {numero});
    std::vector<ElementoEtiqueta> r;
    for (const data::Row& row : rows) r.push_back(ElementoEtiqueta::daLinha(row));
    return r;
}

FontesDados fontesDados(data::Database& banco, int produto, int cliente) {
    FontesDados f;
    f.produto = banco.selectOne(QStringLiteral("SELECT * FROM produtos WHERE codigo = ?"), {produto});
    // A customer of 0 or less is not queried, so customer fields print empty; sistema is the
    // single row selectOne returns, with no filter.
    if (cliente > 0) f.cliente = banco.selectOne(QStringLiteral("SELECT * FROM cliente WHERE codigo = ?"), {cliente});
    f.sistema = banco.selectOne(QStringLiteral("SELECT * FROM sistema"));
    return f;
}

std::vector<ElementoComValor> comValores(const std::vector<ElementoEtiqueta>& elementos,
                                         const FontesDados& fontes) {
    std::vector<ElementoComValor> r;
    r.reserve(elementos.size());
    // One entry per element in the same order, so the writers see the elements as stored.
    for (const ElementoEtiqueta& e : elementos) r.push_back({e, valorElemento(e, fontes)});
    return r;
}

}  // namespace balcora::etiquetas
