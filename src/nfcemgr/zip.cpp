// A plain zip archive (PKZIP 2.0: deflate, UTF-8 names, no zip64) written
// in memory over zlib, for the XML package the accountant receives.
#include <zlib.h>

#include <QDateTime>
#include <stdexcept>

#include "nfcemgr/gerenciador.h"

namespace balcora::nfcemgr {

namespace {

// Writes the low 16 bits little-endian, as zip headers require: 0x0800 becomes bytes 00 08.
void u16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
// Little-endian 32-bit value, written as its low half then its high half.
void u32(QByteArray& b, quint32 v) {
    u16(b, v & 0xffff);
    u16(b, v >> 16);
}

// Compresses the whole buffer in one call. deflateBound sizes the output so Z_FINISH can complete
// without a second pass.
QByteArray deflateBruto(const QByteArray& dados) {
    z_stream z{};
    // Raw deflate (negative window bits): the zip keeps its own headers.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = deflate(&z, Z_FINISH);
    // total_out is read before deflateEnd releases the stream, and the output is trimmed to that
    // length.
    const uLong total = z.total_out;
    deflateEnd(&z);
    if (r != Z_STREAM_END) throw std::runtime_error("deflate");
    saida.resize(qsizetype(total));
    return saida;
}

}  // namespace

QByteArray zipa(const std::vector<std::pair<QString, QByteArray>>& arquivos, const QDateTime& quando) {
    // DOS timestamps cannot hold years before 1980, so an invalid or earlier date becomes
    // 1980-01-01.
    const QDate d = quando.date().isValid() && quando.date().year() >= 1980 ? quando.date() : QDate(1980, 1, 1);
    const QTime t = quando.time().isValid() ? quando.time() : QTime(0, 0);
    // DOS time packs hours, minutes and seconds/2: 14:37:59 gives 14<<11 | 37<<5 | 29 = 29885, so
    // seconds are kept only to two.
    const quint32 hora = quint32(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
    // Year minus 1980 takes the top seven bits, the month four bits, the day five bits.
    const quint32 data = quint32((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    QByteArray zip, central;
    for (const auto& [nome, dados] : arquivos) {
        const QByteArray n = nome.toUtf8();
        const QByteArray comprimido = deflateBruto(dados);
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(dados.constData()),
                                          uInt(dados.size())));
        // The local header's offset, which the central directory entry needs to find this file.
        const quint32 deslocamento = quint32(zip.size());
        u32(zip, 0x04034b50);
        // Version needed 20, then the UTF-8 flag, then method 8 (deflate).
        u16(zip, 20);
        u16(zip, 0x0800);  // names in UTF-8
        u16(zip, 8);
        u16(zip, hora);
        u16(zip, data);
        u32(zip, crc);
        u32(zip, quint32(comprimido.size()));
        u32(zip, quint32(dados.size()));
        u16(zip, quint32(n.size()));
        u16(zip, 0);
        zip.append(n);
        zip.append(comprimido);

        // Central directory entry, built in a separate buffer and appended after all file data.
        u32(central, 0x02014b50);
        // Version made by, then version needed to extract.
        u16(central, 20);
        u16(central, 20);
        u16(central, 0x0800);
        u16(central, 8);
        u16(central, hora);
        u16(central, data);
        u32(central, crc);
        u32(central, quint32(comprimido.size()));
        u32(central, quint32(dados.size()));
        u16(central, quint32(n.size()));
        u16(central, 0);  // extra
        u16(central, 0);  // comment
        u16(central, 0);  // disk
        u16(central, 0);  // internal attributes
        u32(central, 0);  // external attributes
        u32(central, deslocamento);
        central.append(n);
    }
    // End-of-central-directory record. Disk numbers are 0 because the archive is one piece.
    const quint32 inicioCentral = quint32(zip.size());
    zip.append(central);
    u32(zip, 0x06054b50);
    u16(zip, 0);
    u16(zip, 0);
    // The entry count appears twice: entries on this disk and in total, which are the same here.
    u16(zip, quint32(arquivos.size()));
    u16(zip, quint32(arquivos.size()));
    u32(zip, quint32(central.size()));
    u32(zip, inicioCentral);
    // No archive comment.
    u16(zip, 0);
    return zip;
}

}  // namespace balcora::nfcemgr
