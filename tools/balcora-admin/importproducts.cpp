#include "importproducts.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <optional>

#include "data/schemabuilder.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "csvreader.h"
#include "productrows.h"

namespace balcora::admin {

namespace {

using data::Database;

QString lineError(int line, const QString& reason) {
    return QStringLiteral("linha %1: %2").arg(line).arg(reason);
}

// A value quoted in a message: long ones are cut, so that a field of
// megabytes gives a line of text.
QString quote(const CsvField& f) {
    constexpr qsizetype kShown = 40;
    const QString t = f.text.trimmed();
    return '"' + t.left(kShown) + (t.size() > kShown || f.cut ? QStringLiteral("…") : QString()) +
           '"';
}

// --- Reading values ------------------------------------------------------------

// A number as Brazilian spreadsheets write it ("1.234,50", "12,5") or with
// a decimal point ("12.50"). Without a comma, a point followed by groups of
// exactly three digits is a thousands point: "1.500" is one thousand five
// hundred, as it reads in Brazil; "0.500" and "1.5" are decimals.
std::optional<double> parseNumber(QString t) {
    static const QRegularExpression kBrazilian(
        QStringLiteral("^-?([1-9]\\d{0,2}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    static const QRegularExpression kPlain(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    t = t.trimmed();
    if (t.startsWith(QStringLiteral("R$"))) t = t.mid(2).trimmed();
    if (kBrazilian.match(t).hasMatch()) return t.remove('.').replace(',', '.').toDouble();
    if (kPlain.match(t).hasMatch()) return t.toDouble();
    return std::nullopt;
}

std::optional<qint64> parseCode(const QString& t) {
    static const QRegularExpression kDigits(QStringLiteral("^\\d{1,9}$"));
    const QString s = t.trimmed();
    if (!kDigits.match(s).hasMatch() || s.toLongLong() <= 0) return std::nullopt;
    return s.toLongLong();
}

std::optional<bool> parseFlag(const QString& t) {
    const QString s = t.trimmed().toUpper();
    if (s.isEmpty() || s == "N" || s == "NAO" || s == "NÃO" || s == "FALSE" || s == "0")
        return false;
    if (s == "S" || s == "SIM" || s == "TRUE" || s == "1") return true;
    return std::nullopt;
}

QString digitsOnly(const QString& t, const QString& allowed) {
    QString s = t.trimmed();
    for (QChar c : allowed) s.remove(c);
    return s;
}

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (c < '0' || c > '9') return false;
    return !s.isEmpty();
}

// --- Columns -------------------------------------------------------------------

enum class Kind { Text, Code, Number, Flag, Gtin, Ncm, Cfop, Cst };

struct ColumnSpec {
    const char* name;    // in the file's header
    const char* column;  // in `produtos`
    Kind kind;
    bool required;
};

const ColumnSpec kColumns[] = {
    {"codigo", "codigo", Kind::Code, false},
    {"descricao", "descricao", Kind::Text, true},
    {"venda", "venda", Kind::Number, true},
    {"ref", "ref", Kind::Text, false},
    {"barra", "barra", Kind::Gtin, false},
    {"un", "un", Kind::Text, false},
    {"marca", "marca", Kind::Text, false},
    {"ncm", "ncm", Kind::Ncm, false},
    {"custo", "custo", Kind::Number, false},
    {"qtde", "qtde", Kind::Number, false},
    {"cfop", "CFOP", Kind::Cfop, false},
    {"cst_csosn_icms", "CST_CSOSN_ICMS", Kind::Cst, false},
    {"balanca", "balanca", Kind::Flag, false},
    {"codigo_balanca", "codigo_balanca", Kind::Code, false},
    {"desconto", "desconto", Kind::Number, false},
    {"minimo", "minimo", Kind::Number, false},
};
constexpr int kColumnCount = int(std::size(kColumns));

// Numeric columns that are written as 0 when the file leaves them out.
bool zeroWhenEmpty(const char* name) {
    const QString n = QString::fromLatin1(name);
    return n == "custo" || n == "qtde" || n == "desconto" || n == "minimo";
}

// One value of a row read into what the column stores; an empty text
// gives a null value. On a bad value returns false with the reason.
bool readValue(const ColumnSpec& coluna, const CsvField& field, QVariant& out, QString& reason) {
    const QString t = field.text.trimmed();
    const QString q = quote(field);
    const QString name = QString::fromLatin1(coluna.name);
    out = QVariant();
    // A control character would reach the screens and the printers as a
    // command (ESC, BEL) or cut the text (NUL): such a value is refused.
    if (field.control >= 0) {
        reason = QStringLiteral("%1 contém um caractere de controle (código %2)")
                     .arg(name)
                     .arg(field.control);
        return false;
    }
    if (t.isEmpty()) {
        if (coluna.required) reason = QStringLiteral("%1 em branco").arg(name);
        return !coluna.required;
    }
    switch (coluna.kind) {
        case Kind::Text:
            out = t;
            return true;
        case Kind::Code:
            if (auto v = parseCode(t)) {
                out = *v;
                return true;
            }
            reason = QStringLiteral("%1 deve ser um número inteiro acima de zero: %2").arg(name, q);
            return false;
        case Kind::Number: {
            const auto v = field.cut ? std::nullopt : parseNumber(t);
            if (!v) {
                reason = QStringLiteral("%1 não é um número: %2").arg(name, q);
                return false;
            }
            // The terminal shows and counts amounts below this (a 400-digit
            // price would be read as infinity).
            if (!data::valorAdmissivel(*v)) {
                reason = QStringLiteral("%1 deve ser menor que 100.000.000: %2").arg(name, q);
                return false;
            }
            if (name == "venda" && *v <= 0) {
                reason = QStringLiteral("venda deve ser maior que zero: %1").arg(q);
                return false;
            }
            if ((name == "custo" || name == "minimo") && *v < 0) {
                reason = QStringLiteral("%1 não pode ser negativo: %2").arg(name, q);
                return false;
            }
            if (name == "desconto" && (*v < 0 || *v > 100)) {
                reason = QStringLiteral("desconto deve estar entre 0 e 100: %1").arg(q);
                return false;
            }
            out = *v;
            return true;
        }
        case Kind::Flag:
            if (auto v = parseFlag(t)) {
                out = *v;
                return true;
            }
            reason = QStringLiteral("%1 deve ser S ou N: %2").arg(name, q);
            return false;
        case Kind::Gtin:
            if (data::validagtin(t)) {
                out = t;
                return true;
            }
            reason = QStringLiteral("código de barras inválido: %1").arg(q);
            return false;
        case Kind::Ncm: {
            const QString d = digitsOnly(t, QStringLiteral(". "));
            if (d.size() == 8 && allDigits(d)) {
                out = d;
                return true;
            }
            reason = QStringLiteral("NCM deve ter 8 dígitos: %1").arg(q);
            return false;
        }
        case Kind::Cfop: {
            // Stored without the leading 5 of a sale inside the state, which
            // the NFC-e puts back.
            const QString d = digitsOnly(t, QStringLiteral(". "));
            if (allDigits(d) && (d.size() == 3 || (d.size() == 4 && d.startsWith('5')))) {
                out = d.right(3);
                return true;
            }
            reason = QStringLiteral("CFOP deve ser de venda dentro do estado (5xxx): %1").arg(q);
            return false;
        }
        case Kind::Cst:
            if (allDigits(t) && (t.size() == 2 || t.size() == 3)) {
                out = t;
                return true;
            }
            reason = QStringLiteral("CST/CSOSN deve ter 2 ou 3 dígitos: %1").arg(q);
            return false;
    }
    return false;
}

// The values of `column` among `values` that `produtos` already holds.
QSet<QString> alreadyInProducts(Database& db, const QString& column, const QVariantList& values) {
    QSet<QString> found;
    constexpr int kChunk = 500;
    for (qsizetype i = 0; i < values.size(); i += kChunk) {
        const QVariantList part = values.mid(i, kChunk);
        QStringList marks(part.size(), QStringLiteral("?"));
        for (const auto& r : db.select("SELECT " + column + " FROM produtos WHERE " + column +
                                           " IN (" + marks.join(',') + ")",
                                       part))
            found.insert(r.at(0).toString());
    }
    return found;
}

int columnIndex(const QString& name) {
    for (int i = 0; i < kColumnCount; ++i)
        if (name == QLatin1String(kColumns[i].name)) return i;
    return -1;
}

}  // namespace

// A row read and checked: a value (or null) for each known column.
struct ProductRow {
    int line = 0;
    QVariant value[kColumnCount];
};

struct ProductRows {
    std::vector<ProductRow> rows;
};

namespace {

using Row = ProductRow;

// Values that must not repeat, in the file nor in the table: the code,
// the bar code and the scale code.
void checkUnique(Database& db, const std::vector<Row>& rows, const char* name, const QString& what,
                 QHash<int, QStringList>& reasons) {
    const int col = columnIndex(QLatin1String(name));
    QHash<QString, int> firstLine;
    QVariantList values;
    for (const Row& r : rows) {
        const QVariant& v = r.value[col];
        if (v.isNull()) continue;
        const QString key = v.toString();
        if (firstLine.contains(key)) {
            reasons[r.line] << QStringLiteral("%1 %2 repetido (linha %3)")
                                   .arg(what, key)
                                   .arg(firstLine.value(key));
        } else {
            firstLine.insert(key, r.line);
            values << v;
        }
    }
    for (const QString& key :
         alreadyInProducts(db, QString::fromLatin1(kColumns[col].column), values))
        reasons[firstLine.value(key)]
            << QStringLiteral("%1 %2 já existe no cadastro").arg(what, key);
}

// The column of each field of the header, -1 for a nameless one (a
// spreadsheet's trailing separator, whose values must stay empty). Every
// name must be known and appear once, and the required ones must be there.
std::vector<int> readHeader(const CsvRecord& header, QStringList& errors) {
    std::vector<int> fieldColumn;
    QStringList unknown, twice, missing;
    QSet<int> seen;
    bool control = false;
    for (const CsvField& h : header.fields) {
        control = control || h.control >= 0;
        const QString name = h.text.trimmed().toLower();
        const int col = name.isEmpty() ? -1 : columnIndex(name);
        if (!name.isEmpty() && col < 0)
            unknown << quote(h).mid(1).chopped(1);
        else if (col >= 0 && seen.contains(col))
            twice << name;
        seen.insert(col);
        fieldColumn.push_back(col);
    }
    for (int i = 0; i < kColumnCount; ++i)
        if (kColumns[i].required && !seen.contains(i)) missing << kColumns[i].name;
    if (control)
        errors << lineError(1, QStringLiteral("o cabeçalho contém um caractere de controle"));
    if (header.moreFields)
        errors << lineError(1, QStringLiteral("o cabeçalho tem mais de %1 colunas")
                                   .arg(CsvReader::kMaxFields));
    if (!unknown.isEmpty())
        errors << lineError(1, QStringLiteral("colunas desconhecidas: %1").arg(unknown.join(", ")));
    if (!twice.isEmpty())
        errors << lineError(1, QStringLiteral("colunas repetidas: %1").arg(twice.join(", ")));
    if (!missing.isEmpty())
        errors << lineError(
            1, QStringLiteral("faltam as colunas obrigatórias: %1").arg(missing.join(", ")));
    return fieldColumn;
}

// Reads one record into a row; the reasons of its bad values go to `reasons`.
Row readRow(const CsvRecord& rec, const std::vector<int>& fieldColumn, QStringList& reasons) {
    Row row;
    row.line = rec.line;
    bool extra = rec.moreFields;
    for (size_t f = 0; f < rec.fields.size(); ++f) {
        const int col = f < fieldColumn.size() ? fieldColumn[f] : -1;
        if (col < 0) {
            extra = extra || !rec.fields[f].empty();
            continue;
        }
        QString reason;
        if (!readValue(kColumns[col], rec.fields[f], row.value[col], reason)) reasons << reason;
    }
    if (extra) reasons << QStringLiteral("valores fora das colunas do cabeçalho");
    // A short row leaves its last columns empty; the required ones count.
    for (size_t f = rec.fields.size(); f < fieldColumn.size(); ++f) {
        const int col = fieldColumn[f];
        if (col >= 0 && kColumns[col].required)
            reasons << QStringLiteral("%1 em branco").arg(kColumns[col].name);
    }
    return row;
}

// Writes the checked rows in one transaction. Rows without a code take the
// next ones after the highest in the table or in the file. A row the
// database refuses is named by its line; nothing is then written.
void insertRows(Database& db, std::vector<Row> rows, ImportResult& result,
                const std::function<void(qint64 done, qint64 total)>& progress) {
    const int codeCol = columnIndex(QStringLiteral("codigo"));
    qint64 next = db.scalar("SELECT coalesce(max(codigo), 0) FROM produtos").toLongLong();
    for (const Row& row : rows) next = std::max(next, row.value[codeCol].toLongLong());

    QStringList columns;
    for (const ColumnSpec& c : kColumns) columns << c.column;
    columns << "produto"
            << "origem";
    const qint64 total = qint64(rows.size());
    // Prepared before the transaction, so that after a refused row the
    // rollback comes first and the statement is then released cleanly.
    data::Prepared insert = db.prepareInsert("produtos", columns);
    data::Transaction tx(db);
    qint64 done = 0;
    for (Row& row : rows) {
        if (row.value[codeCol].isNull()) row.value[codeCol] = ++next;
        QVariantList values;
        for (int i = 0; i < kColumnCount; ++i) {
            QVariant v = row.value[i];
            if (v.isNull() && zeroWhenEmpty(kColumns[i].name)) v = 0.0;
            if (v.isNull() && kColumns[i].kind == Kind::Flag) v = false;
            values << v;
        }
        // The word search finds what is stored: the texts as cut to their
        // columns, not the whole of what the file held.
        auto stored = [&](const char* name) {
            const int col = columnIndex(QLatin1String(name));
            return db.catalog().fit("produtos", QString::fromLatin1(kColumns[col].column),
                                    row.value[col].toString());
        };
        values << productSearchText(
                      {stored("ref"), stored("descricao"), stored("barra"), stored("marca")})
               << 0;
        try {
            insert.exec(values);
        } catch (const data::DatabaseError& e) {
            result.errors << lineError(
                row.line, QStringLiteral("o banco de dados recusou a linha: %1").arg(e.message()));
            result.badRows = 1;
            return;  // the transaction rolls back
        }
        ++done;
        if (progress && (done % 200 == 0 || done == total)) progress(done, total);
    }
    tx.commit();
    result.imported = int(rows.size());
}

}  // namespace

ProductFile readProductFile(const QString& csvFile) {
    ProductFile result;
    QFile file(csvFile);
    if (!file.exists()) {
        result.errors << QStringLiteral("o arquivo %1 não existe").arg(csvFile);
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.errors
            << QStringLiteral("não foi possível abrir %1: %2").arg(csvFile, file.errorString());
        return result;
    }
    CsvReader reader(file);
    CsvRecord header;
    if (!reader.next(header)) {
        result.errors << (reader.error().isEmpty()
                              ? lineError(1, QStringLiteral("arquivo vazio: falta o cabeçalho"))
                              : reader.error());
        return result;
    }
    const std::vector<int> fieldColumn = readHeader(header, result.errors);
    if (!result.errors.isEmpty()) return result;

    // Every row read and checked before anything is written.
    auto rows = std::make_shared<ProductRows>();
    CsvRecord record;
    while (reader.next(record)) {
        QStringList reasons;
        rows->rows.push_back(readRow(record, fieldColumn, reasons));
        if (!reasons.isEmpty()) {
            result.errors << lineError(record.line, reasons.join("; "));
            ++result.badRows;
        }
    }
    if (!reader.error().isEmpty()) {
        result.errors << reader.error();
        return result;
    }
    if (result.errors.isEmpty()) result.rows = rows;
    return result;
}

ImportResult importProducts(data::Database& db, const ProductFile& file,
                            const std::function<void(qint64 done, qint64 total)>& progress) {
    ImportResult result;
    result.errors = file.errors;
    result.badRows = file.badRows;
    if (!result.errors.isEmpty() || !file.rows) return result;

    const std::vector<Row>& rows = file.rows->rows;
    QHash<int, QStringList> reasons;  // by line
    checkUnique(db, rows, "codigo", QStringLiteral("código"), reasons);
    checkUnique(db, rows, "barra", QStringLiteral("código de barras"), reasons);
    checkUnique(db, rows, "codigo_balanca", QStringLiteral("código de balança"), reasons);
    for (const Row& row : rows)
        if (!reasons.value(row.line).isEmpty()) {
            result.errors << lineError(row.line, reasons.value(row.line).join("; "));
            ++result.badRows;
        }
    if (!result.errors.isEmpty()) return result;

    insertRows(db, rows, result, progress);
    if (result.errors.isEmpty()) data::resyncKeySequences(db, "banco");
    return result;
}

ImportResult importProducts(data::Database& db, const QString& csvFile,
                            const std::function<void(qint64 done, qint64 total)>& progress) {
    return importProducts(db, readProductFile(csvFile), progress);
}

}  // namespace balcora::admin
