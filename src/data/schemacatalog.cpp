/*
 * Parses the line-based schema text into tables, their columns and their indexes, and answers
 * width questions so texts can be cut to fit a column. An unindented line opens a table; the
 * indented lines after it add columns or indexes to that latest table; a '#' starts a comment.
 * Table lookup ignores case through a lower-case name map that holds positions in the table
 * vector. The standard catalog is parsed from the built-in text on its first use. Any malformed
 * line throws std::runtime_error naming its 1-based line.
 */
#include "data/schemacatalog.h"

#include <QRegularExpression>
#include <stdexcept>

namespace balcora::data {

extern const char* const kSchemaText;  // generated from schema/balcora.schema

namespace {

[[noreturn]] void bad(int line, const QString& why) {
    throw std::runtime_error(QStringLiteral("schema line %1: %2").arg(line).arg(why).toStdString());
}

// The caller has already made sure there are at least two words: the name, then the type. Any
// further words are flags, and a repeated "key" or "search" does no harm.
ColumnDef parseColumn(const QStringList& words, int line) {
    static const QRegularExpression textType("^text\\((\\d+)\\)$");
    ColumnDef c;
    c.name = words[0];
    const QString& t = words[1];
    if (t == "serial") c.type = ColumnType::Serial;
    else if (t == "integer") c.type = ColumnType::Integer;
    else if (t == "real") c.type = ColumnType::Real;
    else if (t == "boolean") c.type = ColumnType::Boolean;
    else if (t == "date") c.type = ColumnType::Date;
    else if (t == "time") c.type = ColumnType::Time;
    else if (t == "datetime") c.type = ColumnType::DateTime;
    else if (t == "memo") c.type = ColumnType::Memo;
    else if (t == "picture") c.type = ColumnType::Picture;
    else if (auto m = textType.match(t); m.hasMatch()) {
        c.type = ColumnType::Text;
        c.width = m.captured(1).toInt();
        if (c.width <= 0) bad(line, "text width must be positive");
    } else {
        bad(line, "unknown type " + t);
    }
    for (int i = 2; i < words.size(); ++i) {
        if (words[i] == "key") c.key = true;
        else if (words[i] == "search") c.search = true;
        else bad(line, "unknown flag " + words[i]);
    }
    return c;
}

}  // namespace

// This is a linear scan in file order. The pointer returned points into `columns`.
const ColumnDef* TableDef::column(const QString& name) const {
    for (const ColumnDef& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

SchemaCatalog SchemaCatalog::parse(const QString& text) {
    SchemaCatalog cat;
    const QStringList lines = text.split('\n');
    TableDef* current = nullptr;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // Everything after a '#' is dropped, even in the middle of a line.
        if (int hash = line.indexOf('#'); hash >= 0) line.truncate(hash);
        // Indentation must be tested before simplified() removes it, because it is the only thing
        // that tells a table line from a column line.
        const bool indented = line.startsWith(' ') || line.startsWith('\t');
        const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
        // Blank lines and comment-only lines are skipped, whether or not they are indented.
        if (words.isEmpty()) continue;
        const int lineNo = n + 1;
        if (!indented) {
            if (words[0] != "table" || words.size() != 3) bad(lineNo, "expected: table <name> <db>");
            if (words[2] != "banco" && words[2] != "dblocal") bad(lineNo, "unknown database");
            // The check ignores case, so "Cliente" and "cliente" clash.
            if (cat.byName_.contains(words[1].toLower())) bad(lineNo, "table repeated");
            // The size before push_back is the position the new table will take.
            cat.byName_.insert(words[1].toLower(), int(cat.tables_.size()));
            cat.tables_.push_back(TableDef{words[1], words[2], {}, {}});
            // Storage can move on a later push_back, but `current` is reset right after each one,
            // so it always points at the newest table.
            current = &cat.tables_.back();
            continue;
        }
        if (!current) bad(lineNo, "column outside a table");
        if (words[0] == "index") {
            // The accepted forms are "index a", "index a,b as ab" and "index nome as nomeidx
            // ptbr". Any five-word line that does not end in "ptbr" is rejected.
            const bool portugues = words.size() == 5 && words[4] == "ptbr";
            if (words.size() != 2 && !(words.size() == 4 && words[2] == "as") &&
                !(portugues && words[2] == "as"))
                bad(lineNo, "expected: index <columns> [as <name> [ptbr]]");
            // With no "as", the index is named by its column list: "index a,b" is named "a,b".
            IndexDef idx{words.size() >= 4 ? words[3] : words[1], words[1].split(','), portugues};
            // Only columns declared above the index line are found, so index lines must come after
            // their columns.
            for (const QString& c : idx.columns)
                if (!current->column(c)) bad(lineNo, "index on unknown column " + c);
            current->indexes.push_back(idx);
            continue;
        }
        if (words.size() < 2) bad(lineNo, "expected: <column> <type> [key] [search]");
        // Duplicate column names are caught without regard to case.
        if (current->column(words[0])) bad(lineNo, "column repeated: " + words[0]);
        current->columns.push_back(parseColumn(words, lineNo));
    }
    return cat;
}

const SchemaCatalog& SchemaCatalog::standard() {
    // Parsing happens once, on the first call. A malformed built-in text makes that call throw.
    static const SchemaCatalog catalog = parse(QString::fromUtf8(kSchemaText));
    return catalog;
}

const TableDef* SchemaCatalog::table(const QString& name) const {
    auto it = byName_.find(name.toLower());
    return it == byName_.end() ? nullptr : &tables_[*it];
}

std::vector<const TableDef*> SchemaCatalog::tablesOf(const QString& database) const {
    std::vector<const TableDef*> out;
    for (const TableDef& t : tables_)
        if (t.database == database) out.push_back(&t);
    return out;
}

int SchemaCatalog::width(const QString& table, const QString& column) const {
    const TableDef* t = this->table(table);
    const ColumnDef* c = t ? t->column(column) : nullptr;
    // Unknown tables, unknown columns, and Memo or other non-Text columns all give 0.
    return c && c->type == ColumnType::Text ? c->width : 0;
}

QString SchemaCatalog::fit(const QString& table, const QString& column, const QString& text) const {
    const int w = width(table, column);
    if (w <= 0 || text.size() <= w) return text;
    int n = w;
    // The width counts UTF-16 units. With width 3, "ab😀x" has a high surrogate at position 2, so n
    // becomes 2 and "ab" is returned rather than half an emoji.
    if (text.at(n - 1).isHighSurrogate()) --n;  // never split a character in two
    return text.left(n);
}

}  // namespace balcora::data
