// A terminal that only draws numbers: opens the database named on its
// command line and draws N sale numbers, printing one per line ("ERR" for
// a draw that failed). Used by the contention tests.
//   counterworker sqlite FILE N
//   counterworker pg HOST PORT DATABASE USER SCHEMA N
#include <QCoreApplication>
#include <QTextStream>

#include "data/contadores.h"

using namespace balcora::data;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    ConnectionSettings s;
    int n = 0;
    if (a.size() == 4 && a[1] == "sqlite") {
        s.backend = Backend::SQLite;
        s.file = a[2];
        n = a[3].toInt();
    } else if (a.size() == 8 && a[1] == "pg") {
        s.backend = Backend::PostgreSQL;
        s.host = a[2];
        s.port = a[3].toInt();
        s.database = a[4];
        s.user = a[5];
        s.schema = a[6];
        n = a[7].toInt();
    } else {
        return 2;
    }
    QTextStream out(stdout);
    try {
        auto db = Database::open(s);
        for (int i = 0; i < n; ++i) {
            try {
                out << proximonumero(*db, Contador::Cupom) << "\n";
            } catch (const DatabaseError& e) {
                out << "ERR " << e.message() << "\n";
            }
        }
    } catch (const DatabaseError& e) {
        out << "ERR " << e.message() << "\n";
        return 1;
    }
    return 0;
}
