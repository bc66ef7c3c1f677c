// The product history of one product with N sale lines: the time to show
// it (the history built into `histprod`, its figures and the list read
// back, as "Histórico de Produtos" does when it opens) against the bare
// query of the same sales through the QtSql driver, in the same run.
//   produtos_bench [sale lines] [repetitions]     (default 100000, 5)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "../common/benchdb.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "data/transaction.h"
#include "produtos/historico.h"

using namespace balcora;

namespace {

// Nothing is asked while the history is built.
class Mudo : public data::OperatorPrompt {
  public:
    // Mudo answers every alert and list prompt with true and returns an empty signature for
    // password requests, so building the history never waits on a person.
    bool alerta(const QString&, data::TipoAlerta, const QString&) override { return true; }
    bool alertalista(const QString&, const QString&, const QStringList*, bool, data::TipoAlerta) override {
        return true;
    }
    data::Assinatura senha(data::SenhaLogica&) override { return {}; }
    void beep() override {}
    void progresso(const QString&) override {}
};

// A fixed "today" keeps the sale dates and the 180-day window the same on every run and on both
// backends.
const QDate kHoje(2026, 12, 14);

// Product 1 sold on `linhas` sales of one line each over the last 170 days,
// to 50 customers by 5 employees; 1,000 other products with a sale each.
void prepara(data::Database& banco, int linhas) {
    data::applySchema(banco, banco.catalog(), "banco");
    // All inserts share one transaction, committed at the end of prepara.
    data::Transaction tx(banco);
    for (int f = 1; f <= 5; ++f) banco.insert("funcion", {{"codigo", f}, {"nome", QString("FUNCIONARIO %1").arg(f)}});
    for (int c = 1; c <= 50; ++c) banco.insert("cliente", {{"codigo", c}, {"nome", QString("CLIENTE %1").arg(c)}});
    for (int p = 1; p <= 1001; ++p)
        banco.insert("produtos", {{"codigo", p}, {"ref", QString("R%1").arg(p)}, {"descricao", "PRODUTO"},
                                  {"venda", 10.0}, {"qtde", 100.0}});
    data::Prepared cupom = banco.prepareInsert("cupom", {"numero", "data", "hora", "codigo", "vendedor", "atendente"});
    data::Prepared item = banco.prepareInsert("cupom1", {"numero", "codigo", "qtde", "valor", "desconto", "item"});
    // Worked example with linhas = 100000: n from 1 to 100000 sells product 1, n = 100001 sells
    // product 2, and n = 101000 sells product 1001, so products 2 to 1001 get one sale each.
    const int total = linhas + 1000;
    for (int n = 1; n <= total; ++n) {
        const int produto = n <= linhas ? 1 : n - linhas + 1;
        // Dates go back n % 170 days (0 to 169), inside the 180-day window main queries. Customers
        // run 1 to 50, employees 1 to 5, and times start at 08:00 plus up to 35999 seconds.
        cupom.exec({n, kHoje.addDays(-(n % 170)), QTime(8, 0).addSecs(n % 36000), n % 50 + 1, n % 5 + 1, n % 5 + 1});
        // The quantity cycles through 1, 2 and 3, and the discount alternates between 0 and 5.
        item.exec({n, produto, 1.0 + n % 3, 10.0, double(n % 2) * 5, 1});
    }
    tx.commit();
}

// The vector is taken by value, so sorting leaves the caller's samples alone. An even count picks
// the upper middle (4 values give index 2), and an empty vector gives 0.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int linhas = args.size() > 0 ? args[0].toInt() : 100000;
    const int repeticoes = args.size() > 1 ? args[1].toInt() : 5;
    QTextStream out(stdout);
    out << "product history of one product with " << linhas
        << " sale lines (median ms; ratio = history shown / bare sales query)\n";
    out << "| backend | history shown ms | bare query ms | ratio |\n|---|---|---|---|\n";
    for (data::Backend b : {data::Backend::SQLite, data::Backend::PostgreSQL}) {
        if (b == data::Backend::PostgreSQL && !bench::cluster()) continue;
        QTemporaryDir dir;
        const auto s = bench::freshDatabase(b, "bench_hist", dir);
        auto banco = data::Database::open(s);
        prepara(*banco, linhas);
        // The local database is always a SQLite file in the temporary folder, whichever backend
        // holds the sales.
        data::ConnectionSettings ls;
        ls.backend = data::Backend::SQLite;
        ls.file = dir.filePath("dblocal.db");
        auto dblocal = data::Database::open(ls);
        data::applySchema(*dblocal, data::SchemaCatalog::standard(), "dblocal");
        // The bare connection is named "nua". It is closed, and its handle dropped, before
        // removeDatabase("nua") runs after the loop.
        QSqlDatabase nua = bench::bareConnection(s, "nua");
        Mudo prompt;
        std::vector<double> nossos, nus;
        // Every result from both paths is added into controle, so the work is used. A total of
        // zero stops the run with qFatal.
        qint64 controle = 0;
        for (int r = 0; r < repeticoes; ++r) {
            QElapsedTimer t;
            t.start();
            // A new HistoricoProduto is built on each repetition, so its construction counts in
            // the time.
            produtos::HistoricoProduto h(*banco, *dblocal, prompt);
            // The window starts 180 days before kHoje, which covers all of product 1's sales,
            // since prepara dates them at most 169 days back.
            const produtos::FigurasHistorico f = h.recalcula(1, produtos::Escopo::Individual, kHoje.addDays(-180), kHoje);
            controle += qint64(h.linhas(0, kHoje.addDays(-180)).size()) + qint64(f.vendido);
            nossos.push_back(t.nsecsElapsed() / 1e6);

            t.restart();
            QSqlQuery q(nua);
            q.prepare("SELECT cupom1.*, cupom.data, cupom.hora, cupom.vendedor, cupom.codigo, cupom.atendente, "
                      "produtos.ref, produtos.descricao FROM cupom1, cupom, produtos WHERE "
                      "cupom.numero=cupom1.numero AND produtos.codigo=cupom1.codigo AND cupom1.codigo=? "
                      "AND cupom.data>=?");
            q.addBindValue(1);
            // The cutoff date is bound as ISO text on SQLite and as a QDate on PostgreSQL.
            q.addBindValue(b == data::Backend::SQLite ? QVariant(kHoje.addDays(-180).toString(Qt::ISODate))
                                                       : QVariant(kHoje.addDays(-180)));
            if (!q.exec()) qFatal("bare query failed");
            qint64 n = 0;
            while (q.next()) n += q.value(1).toInt() > 0;
            controle += n;
            nus.push_back(t.nsecsElapsed() / 1e6);
            // This check runs after the time is taken. It requires that every one of the linhas
            // sale lines came back with column 1 positive.
            if (n != linhas) qFatal("bare query read %lld rows", n);
        }
        nua.close();
        nua = QSqlDatabase();
        QSqlDatabase::removeDatabase("nua");
        // The ratio divides the history median by the bare-query median, so 2.0 means showing the
        // history took twice as long.
        const double nosso = mediana(nossos), nu = mediana(nus);
        out << "| " << bench::backendName(b) << " | " << QString::number(nosso, 'f', 1) << " | "
            << QString::number(nu, 'f', 1) << " | " << QString::number(nosso / nu, 'f', 1) << " |\n";
        out.flush();
        if (controle == 0) qFatal("nothing built");
    }
    return 0;
}
