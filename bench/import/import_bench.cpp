// How fast the product import reads hostile CSV files, against a plain read
// of the same bytes in the same run (the file read in chunks, nothing done
// with them): a row whose description is one line of N MB, and an unquoted
// field made of many `a "` (quotes that do not open a quoted field).
//   import_bench [MB]      (default 100)
// Prints the peak memory of the process at the end: the reader keeps a
// chunk and the start of each field, never the whole line.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "csvreader.h"
#include "importproducts.h"

using namespace balcora;

namespace {

QTextStream out(stdout);

void writeFile(const QString& path, const QByteArray& head, const QByteArray& unit, qint64 bytes,
               const QByteArray& tail) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(head);
    const QByteArray block = unit.repeated(qMax<qsizetype>(1, (1 << 20) / unit.size()));
    for (qint64 n = 0; n < bytes; n += block.size()) f.write(block);
    f.write(tail);
}

double plainRead(const QString& path) {
    QElapsedTimer t;
    t.start();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    qint64 total = 0;
    while (!f.atEnd()) total += f.read(256 * 1024).size();
    if (total == 0) out << "  (empty read)\n";
    return t.nsecsElapsed() / 1e9;
}

double csvRead(const QString& path, int* records) {
    QElapsedTimer t;
    t.start();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    admin::CsvReader reader(f);
    admin::CsvRecord r;
    *records = 0;
    while (reader.next(r)) ++*records;
    return t.nsecsElapsed() / 1e9;
}

double checkFile(const QString& path, int* errors) {
    QElapsedTimer t;
    t.start();
    *errors = int(admin::readProductFile(path).errors.size());
    return t.nsecsElapsed() / 1e9;
}

QString peakMemory() {
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:")) return QString::fromLatin1(l.mid(6).trimmed());
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 mb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir dir;
    struct Input {
        const char* name;
        QByteArray unit;
    };
    const Input inputs[] = {{"one line of letters", "X"}, {"many `a \"`", "a \""}};
    out << "| input | MB | plain read s | CSV reader s | ratio | readProductFile s | ratio |\n";
    out << "|---|---|---|---|---|---|---|\n";
    for (const Input& in : inputs) {
        const QString path = dir.filePath("hostil.csv");
        writeFile(path, "descricao;venda\nLONGA ", in.unit, mb << 20, ";1\n");
        plainRead(path);  // warm the page cache for both
        const double plain = plainRead(path);
        int records = 0, errors = 0;
        const double reader = csvRead(path, &records);
        const double check = checkFile(path, &errors);
        out << "| " << in.name << " | " << mb << " | " << QString::number(plain, 'f', 3) << " | "
            << QString::number(reader, 'f', 2) << " | " << QString::number(reader / plain, 'f', 0)
            << " | " << QString::number(check, 'f', 2) << " | "
            << QString::number(check / plain, 'f', 0) << " |\n";
        if (records != 2 || errors != 0) out << "  (unexpected: " << records << " records, " << errors << " errors)\n";
        out.flush();
    }
    out << "\npeak memory of the process: " << peakMemory() << "\n";
    return 0;
}
