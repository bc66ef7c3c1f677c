#include "csvreader.h"

#include <QStringDecoder>

namespace balcora::admin {

namespace {

constexpr qint64 kChunk = 256 * 1024;
// The header line decides the separator; no header is longer than this.
constexpr qsizetype kHeaderPeek = 1024 * 1024;

// How many bytes of `b` end on a whole UTF-8 character: a character cut by
// the chunk's end waits for the next chunk.
qsizetype wholeCharacters(const QByteArray& b) {
    const qsizetype n = b.size();
    qsizetype i = n;
    while (i > 0 && n - i < 3 && (uchar(b[i - 1]) & 0xC0) == 0x80) --i;
    if (i == 0) return n;  // only continuation bytes: the decoder refuses them
    const uchar lead = uchar(b[i - 1]);
    const int length = lead < 0x80           ? 1
                       : (lead & 0xE0) == 0xC0 ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 1;
    return (i - 1) + length > n ? i - 1 : n;
}

// Characters no catalogue text may hold: C0 controls, DEL and the C1
// controls (bytes of another code page read as UTF-8 land there too).
bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

CsvReader::CsvReader(QIODevice& input) : input_(input) {
    while (!eof_ && !buf_.contains(u'\n') && buf_.size() < kHeaderPeek && fill()) {
    }
    if (buf_.startsWith(QChar(0xFEFF))) buf_.remove(0, 1);
    const QString header = buf_.left(buf_.indexOf(u'\n'));
    sep_ = !header.contains(u';') && header.contains(u',') ? u',' : u';';
}

bool CsvReader::fill() {
    if (eof_ || !error_.isEmpty()) return false;
    QByteArray bytes = pending_ + input_.read(kChunk);
    pending_.clear();
    if (input_.atEnd() || bytes.isEmpty()) eof_ = true;
    if (!eof_) {
        const qsizetype whole = wholeCharacters(bytes);
        pending_ = bytes.mid(whole);
        bytes.truncate(whole);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        error_ = QStringLiteral("o arquivo não está em UTF-8: salve-o como \"CSV UTF-8\"");
        return false;
    }
    buf_.remove(0, pos_);
    pos_ = 0;
    buf_ += text;
    return !text.isEmpty() || !eof_;
}

bool CsvReader::ensure(qsizetype count) {
    while (pos_ + count > buf_.size())
        if (!fill()) return false;
    return true;
}

void CsvReader::add(CsvField& f, QChar c) {
    if (f.text.isEmpty() && c.isSpace()) return;  // spaces around a value are dropped
    if (f.text.size() < kKeep)
        f.text += c;
    else
        f.cut = true;
}

bool CsvReader::next(CsvRecord& r) {
    for (;;) {
        r = CsvRecord{line_, {}, false};
        CsvField field;
        bool quoted = false, started = false, any = false;
        const auto endField = [&] {
            if (int(r.fields.size()) < kMaxFields)
                r.fields.push_back(std::move(field));
            else if (!field.empty())
                r.moreFields = true;
            field = CsvField{};
            started = false;
        };
        bool ended = false;
        while (!ended) {
            if (pos_ >= buf_.size() && !fill()) {
                if (!error_.isEmpty()) return false;
                if (quoted) {
                    error_ = QStringLiteral("linha %1: aspas abertas e nunca fechadas").arg(r.line);
                    return false;
                }
                if (!any) return false;
                endField();
                ended = true;
                break;
            }
            const QChar c = buf_.at(pos_++);
            any = true;
            if (quoted) {
                if (c == u'"') {
                    if (ensure(1) && buf_.at(pos_) == u'"') {
                        add(field, c);
                        ++pos_;
                    } else {
                        quoted = false;
                    }
                } else if (c == u'\n' || c == u'\r') {
                    // A quoted line break belongs to the value.
                    if (c == u'\n') ++line_;
                    add(field, c);
                } else if (isControl(c.unicode())) {
                    if (field.control < 0) field.control = c.unicode();
                } else {
                    add(field, c);
                }
            } else if (c == u'"' && field.text.isEmpty() && !started) {
                quoted = started = true;
            } else if (c == sep_) {
                endField();
            } else if (c == u'\n' || c == u'\r') {
                if (c == u'\r' && ensure(1) && buf_.at(pos_) == u'\n') ++pos_;
                ++line_;
                endField();
                ended = true;
            } else if (isControl(c.unicode())) {
                if (field.control < 0) field.control = c.unicode();
            } else {
                add(field, c);
            }
        }
        const bool blank = r.fields.size() == 1 && r.fields[0].empty() && !r.fields[0].cut;
        if (!blank) return true;
    }
}

}  // namespace balcora::admin
