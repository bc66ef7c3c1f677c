#include "importproducts.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <optional>

#include "data/schemabuilder.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "productrows.h"

namespace balcora::admin {

namespace {

using data::Database;

// --- Reading the file ----------------------------------------------------------

struct Record {
    int line = 0;  // line of the file where the record starts (the header is line 1)
    QStringList fields;
};

QString lineError(int line, const QString& reason) {
    return QStringLiteral("linha %1: %2").arg(line).arg(reason);
}

// Splits CSV text into records. A field between double quotes may hold the
// separator, line breaks and doubled quotes; blank lines are skipped.
std::vector<Record> splitCsv(const QString& text, QChar sep, QStringList& errors) {
    std::vector<Record> records;
    Record current;
    QString field;
    bool quoted = false, fieldStarted = false;
    int line = 1;
    current.line = 1;
    auto endField = [&] {
        current.fields << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        const bool blank = current.fields.size() == 1 && current.fields[0].trimmed().isEmpty();
        if (!blank) records.push_back(current);
        current = Record{line, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++line;
                field += c;
            }
        } else if (c == '"' && field.trimmed().isEmpty() && !fieldStarted) {
            field.clear();
            quoted = fieldStarted = true;
        } else if (c == sep) {
            endField();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            endRecord();
        } else {
            field += c;
        }
    }
    if (quoted)
        errors << lineError(current.line, QStringLiteral("aspas abertas e nunca fechadas"));
    else if (!field.isEmpty() || !current.fields.isEmpty())
        endRecord();
    return records;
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
bool readValue(const ColumnSpec& coluna, const QString& raw, QVariant& out, QString& reason) {
    const QString t = raw.trimmed();
    const QString name = QString::fromLatin1(coluna.name);
    out = QVariant();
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
            reason =
                QStringLiteral("%1 deve ser um número inteiro acima de zero: \"%2\"").arg(name, t);
            return false;
        case Kind::Number: {
            const auto v = parseNumber(t);
            if (!v) {
                reason = QStringLiteral("%1 não é um número: \"%2\"").arg(name, t);
                return false;
            }
            if (name == "venda" && *v <= 0) {
                reason = QStringLiteral("venda deve ser maior que zero: \"%1\"").arg(t);
                return false;
            }
            if ((name == "custo" || name == "minimo") && *v < 0) {
                reason = QStringLiteral("%1 não pode ser negativo: \"%2\"").arg(name, t);
                return false;
            }
            if (name == "desconto" && (*v < 0 || *v > 100)) {
                reason = QStringLiteral("desconto deve estar entre 0 e 100: \"%1\"").arg(t);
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
            reason = QStringLiteral("%1 deve ser S ou N: \"%2\"").arg(name, t);
            return false;
        case Kind::Gtin:
            if (data::validagtin(t)) {
                out = t;
                return true;
            }
            reason = QStringLiteral("código de barras inválido: \"%1\"").arg(t);
            return false;
        case Kind::Ncm: {
            const QString d = digitsOnly(t, QStringLiteral(". "));
            if (d.size() == 8 && allDigits(d)) {
                out = d;
                return true;
            }
            reason = QStringLiteral("NCM deve ter 8 dígitos: \"%1\"").arg(t);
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
            reason =
                QStringLiteral("CFOP deve ser de venda dentro do estado (5xxx): \"%1\"").arg(t);
            return false;
        }
        case Kind::Cst:
            if (allDigits(t) && (t.size() == 2 || t.size() == 3)) {
                out = t;
                return true;
            }
            reason = QStringLiteral("CST/CSOSN deve ter 2 ou 3 dígitos: \"%1\"").arg(t);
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

// A row read and checked: a value (or null) for each known column.
struct Row {
    int line = 0;
    QVariant value[kColumnCount];
};

int columnIndex(const char* name) {
    for (int i = 0; i < kColumnCount; ++i)
        if (qstrcmp(kColumns[i].name, name) == 0) return i;
    return -1;
}

// Values that must not repeat, in the file nor in the table: the code,
// the bar code and the scale code.
void checkUnique(Database& db, const std::vector<Row>& rows, const char* name, const QString& what,
                 QHash<int, QStringList>& reasons) {
    const int col = columnIndex(name);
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
std::vector<int> readHeader(const Record& header, QStringList& errors) {
    std::vector<int> fieldColumn;
    QStringList unknown, twice, missing;
    QSet<int> seen;
    for (const QString& h : header.fields) {
        const QString name = h.trimmed().toLower();
        const int col = name.isEmpty() ? -1 : columnIndex(name.toLatin1().constData());
        if (!name.isEmpty() && col < 0)
            unknown << h.trimmed();
        else if (col >= 0 && seen.contains(col))
            twice << name;
        seen.insert(col);
        fieldColumn.push_back(col);
    }
    for (int i = 0; i < kColumnCount; ++i)
        if (kColumns[i].required && !seen.contains(i)) missing << kColumns[i].name;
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
Row readRow(const Record& rec, const std::vector<int>& fieldColumn, QStringList& reasons) {
    Row row;
    row.line = rec.line;
    bool extra = false;
    for (int f = 0; f < rec.fields.size(); ++f) {
        const int col = f < int(fieldColumn.size()) ? fieldColumn[size_t(f)] : -1;
        if (col < 0) {
            extra = extra || !rec.fields[f].trimmed().isEmpty();
            continue;
        }
        QString reason;
        if (!readValue(kColumns[col], rec.fields[f], row.value[col], reason)) reasons << reason;
    }
    if (extra) reasons << QStringLiteral("valores fora das colunas do cabeçalho");
    // A short row leaves its last columns empty; the required ones count.
    for (int f = int(rec.fields.size()); f < int(fieldColumn.size()); ++f) {
        const int col = fieldColumn[size_t(f)];
        if (col >= 0 && kColumns[col].required)
            reasons << QStringLiteral("%1 em branco").arg(kColumns[col].name);
    }
    return row;
}

// Writes the checked rows in one transaction. Rows without a code take the
// next ones after the highest in the table or in the file.
void insertRows(Database& db, std::vector<Row>& rows,
                const std::function<void(qint64 done, qint64 total)>& progress) {
    const int codeCol = columnIndex("codigo");
    qint64 next = db.scalar("SELECT coalesce(max(codigo), 0) FROM produtos").toLongLong();
    for (const Row& row : rows) next = std::max(next, row.value[codeCol].toLongLong());

    QStringList columns;
    for (const ColumnSpec& c : kColumns) columns << c.column;
    columns << "produto"
            << "origem";
    const qint64 total = qint64(rows.size());
    data::Transaction tx(db);
    data::Prepared insert = db.prepareInsert("produtos", columns);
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
        auto text = [&](const char* name) { return row.value[columnIndex(name)].toString(); };
        values << productSearchText({text("ref"), text("descricao"), text("barra"), text("marca")})
               << 0;
        insert.exec(values);
        ++done;
        if (progress && (done % 200 == 0 || done == total)) progress(done, total);
    }
    tx.commit();
}

}  // namespace

ImportResult importProducts(data::Database& db, const QString& csvFile,
                            const std::function<void(qint64 done, qint64 total)>& progress) {
    ImportResult result;
    QFile file(csvFile);
    if (!file.open(QIODevice::ReadOnly)) {
        result.errors
            << QStringLiteral("não foi possível abrir %1: %2").arg(csvFile, file.errorString());
        return result;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(file.readAll());
    if (utf8.hasError()) {
        result.errors << QStringLiteral("o arquivo não está em UTF-8: salve-o como \"CSV UTF-8\"");
        return result;
    }
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    // The separator is ';' unless the header has none and has commas.
    const QString headerLine = text.section('\n', 0, 0);
    const QChar sep =
        !headerLine.contains(';') && headerLine.contains(',') ? QChar(',') : QChar(';');
    const std::vector<Record> records = splitCsv(text, sep, result.errors);
    if (!result.errors.isEmpty()) return result;
    if (records.empty()) {
        result.errors << lineError(1, QStringLiteral("arquivo vazio: falta o cabeçalho"));
        return result;
    }
    const std::vector<int> fieldColumn = readHeader(records.front(), result.errors);
    if (!result.errors.isEmpty()) return result;

    // Every row read and checked before anything is written.
    QHash<int, QStringList> reasons;  // by line
    std::vector<Row> rows;
    for (size_t r = 1; r < records.size(); ++r)
        rows.push_back(readRow(records[r], fieldColumn, reasons[records[r].line]));
    checkUnique(db, rows, "codigo", QStringLiteral("código"), reasons);
    checkUnique(db, rows, "barra", QStringLiteral("código de barras"), reasons);
    checkUnique(db, rows, "codigo_balanca", QStringLiteral("código de balança"), reasons);
    for (const Row& row : rows)
        if (!reasons.value(row.line).isEmpty())
            result.errors << lineError(row.line, reasons.value(row.line).join("; "));
    if (!result.errors.isEmpty()) return result;

    insertRows(db, rows, progress);
    data::resyncKeySequences(db, "banco");
    result.imported = int(rows.size());
    return result;
}

}  // namespace balcora::admin
