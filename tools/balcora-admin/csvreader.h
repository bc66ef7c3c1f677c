#pragma once
// The CSV reader of the product import (format in docs/import-products.md).
//
// Reads a UTF-8 file in chunks, in time linear in its size and in memory
// bounded by the chunk and the fields it keeps: a field keeps its first
// kKeep characters after the leading spaces (no column of the catalogue is
// wider, so a longer text is stored the same), and a record its first
// kMaxFields fields. Control characters are never kept: the field records
// the first one it held, so the row can be refused naming it.
//
// Not thread-safe; the device belongs to the caller and must outlive it.

#include <QIODevice>
#include <QString>
#include <vector>

namespace balcora::admin {

struct CsvField {
    QString text;        // without the leading spaces; at most CsvReader::kKeep characters
    bool cut = false;    // the field held more than kKeep characters
    int control = -1;    // code of the first control character it held, or -1
    bool empty() const { return text.isEmpty() && control < 0; }
};

struct CsvRecord {
    int line = 0;                 // line of the file where it starts (the header is line 1)
    std::vector<CsvField> fields;
    bool moreFields = false;      // it had non-empty fields beyond kMaxFields
};

class CsvReader {
public:
    static constexpr qsizetype kKeep = 1000;
    static constexpr int kMaxFields = 256;

    // REQUIRES: `input` is open for reading.
    explicit CsvReader(QIODevice& input);

    // The next record that is not blank. False at the end of the input or
    // when the input cannot be read further (error() then says why).
    bool next(CsvRecord& record);
    // Why reading stopped early: not UTF-8, a quote never closed, a read
    // error; empty when the input was read to its end.
    const QString& error() const { return error_; }
    // ';', or ',' when the header line has no ';' but has commas.
    QChar separator() const { return sep_; }

private:
    bool fill();                   // appends the next chunk; false at the end or on error
    bool ensure(qsizetype count);  // at least `count` characters after pos_
    void add(CsvField& f, QChar c);

    QIODevice& input_;
    QByteArray pending_;  // bytes of a character split by the chunk's end
    QString buf_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    QString error_;
    QChar sep_ = u';';
    int line_ = 1;
};

}  // namespace balcora::admin
