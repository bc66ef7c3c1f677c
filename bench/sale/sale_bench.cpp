// The sale's hot paths on a large catalogue, each against a baseline
// measured in the same run:
//   (a) item entry: a bar code typed in the code field (fast mode) until
//       the line is in `venda` and the totals are computed, against the
//       bare indexed lookup `select * from produtos where barra=?` through
//       QtSql;
//   (b) word-prefix search of two words over the products' search text
//       (every matching code fetched, as the search screen lists them),
//       against the same search done as two LIKE '%word%' conditions.
//   sale_bench [catalogue size] [entries]      (defaults 1,000,000 and 2,000)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>

#include "../common/benchdb.h"
#include "catalogue.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "sale/localizaproduto.h"
#include "sale/vendaatual.h"

using namespace balcora;

namespace {

QTextStream out(stdout);

// Nothing in these paths may ask the operator anything.
class SemOperador : public data::OperatorPrompt {
public:
    bool alerta(const QString& l1, data::TipoAlerta, const QString&) override {
        qFatal("unexpected alert: %s", qPrintable(l1));
    }
    bool alertalista(const QString& l1, const QString&, const QStringList*, bool, data::TipoAlerta) override {
        qFatal("unexpected alert: %s", qPrintable(l1));
    }
    data::Assinatura senha(data::SenhaLogica&) override { qFatal("unexpected password dialog"); }
    void beep() override {}
    void progresso(const QString&) override {}
};

class SemTelas : public sale::TelasProduto {
public:
    int pesquisa(const sale::FiltroProdutos&, int) override { qFatal("unexpected search screen"); }
    int similares(int) override { qFatal("unexpected similar-products screen"); }
    bool consultapreco(int) override { qFatal("unexpected price check"); }
};

struct Tempos {
    double mediana = 0, p99 = 0;  // milliseconds
};

Tempos resume(std::vector<qint64> ns) {
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) { return ns[std::min(ns.size() - 1, size_t(q * double(ns.size())))] / 1e6; };
    return {at(0.5), at(0.99)};
}

QString fmt(double ms) { return QString::number(ms, 'f', 3); }

void linha(const char* backend, const char* caminho, Tempos nosso, Tempos base) {
    out << "| " << backend << " | " << caminho << " | " << fmt(nosso.mediana) << " | " << fmt(nosso.p99) << " | "
        << fmt(base.mediana) << " | " << fmt(base.p99) << " | " << QString::number(nosso.mediana / base.mediana, 'f', 2)
        << " |\n";
    out.flush();
}

void roda(data::Backend backend, qint64 tamanho, int entradas, QTemporaryDir& dir) {
    const auto settings = bench::freshDatabase(backend, "bench_sale", dir);
    auto banco = data::Database::open(settings);
    data::applySchema(*banco, banco->catalog(), "banco");
    banco->insert("sistema", {{"codigo", 1}, {"tolerancia", 0}});
    admin::insertCatalogue(*banco, tamanho);
    if (backend == data::Backend::PostgreSQL) banco->exec("ANALYZE produtos");

    data::ConnectionSettings localSettings;
    localSettings.file = dir.filePath("dblocal_bench.db");
    QFile::remove(localSettings.file);
    auto dblocal = data::Database::open(localSettings);
    data::applySchema(*dblocal, dblocal->catalog(), "dblocal");

    SemOperador prompt;
    SemTelas telas;
    data::Operador operador;
    operador.pedirsenha = false;
    sale::ConfigVenda config;
    config.formaoperacao = 1;  // a scanner at the counter: each code is added at once
    platform::AmbienteReal mundo;
    sale::VendaAtual venda(*dblocal, *banco, prompt, operador, config, mundo);
    venda.Venda_Atendente_Codigo = venda.Venda_Vendedor_Codigo = 1;
    sale::LocalizaProduto localiza(venda, telas);

    // The same codes and words on both databases, so their row counts compare.
    QRandomGenerator seeded(20241214);
    auto* rng = &seeded;
    std::vector<QString> barras;
    for (int i = 0; i < entradas; ++i)
        barras.push_back(admin::catalogueProduct(1 + qint64(rng->bounded(quint64(tamanho)))).at(4).toString());

    // (a) item entry, in sales of 100 items (emptied between sales, untimed).
    std::vector<qint64> nosso, base;
    QElapsedTimer t;
    for (int i = 0; i < entradas; ++i) {
        if (i % 100 == 0) {
            dblocal->exec("DELETE FROM venda");
            dblocal->exec("DELETE FROM venda1");
        }
        t.start();
        const auto r = localiza.edtrefEnter(barras[i]);
        nosso.push_back(t.nsecsElapsed());
        if (!r.itemAdicionado) qFatal("bar code %s not sold", qPrintable(barras[i]));
    }
    {
        QSqlDatabase db = bench::bareConnection(settings);
        {
            QSqlQuery q(db);
            q.prepare("select * from produtos where barra=?");
            for (const QString& b : barras) {
                t.start();
                q.bindValue(0, b);
                if (!q.exec() || !q.next()) qFatal("bare lookup: %s", qPrintable(q.lastError().text()));
                q.finish();
                base.push_back(t.nsecsElapsed());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("bare");
    linha(bench::backendName(backend), "item entry (bar code → line + totals)", resume(nosso), resume(base));

    // (b) two-word prefix search: the start of a product noun and a size.
    static const char* const nomes[] = {"ARRO", "FEIJ", "CAFE", "LEIT", "SABA", "PARAF", "LAMP", "CABO",
                                        "CANET", "CADER", "BISC", "MACAR", "PILH", "TINT", "PINC", "DETER"};
    const int buscas = std::max(50, entradas / 10);
    std::vector<std::pair<QString, QString>> pares;
    for (int i = 0; i < buscas; ++i)
        pares.push_back({nomes[rng->bounded(int(std::size(nomes)))], QString::number(1 + rng->bounded(997))});
    nosso.clear();
    base.clear();
    qint64 linhasNosso = 0, linhasBase = 0;
    for (const auto& [w1, w2] : pares) {
        t.start();
        const auto f = localiza.filtroPalavras(w1 + " " + w2);
        linhasNosso += qint64(banco->select("SELECT codigo FROM produtos WHERE " + f.condicao, f.params).size());
        nosso.push_back(t.nsecsElapsed());
        t.start();
        linhasBase += qint64(banco->select("SELECT codigo FROM produtos WHERE produto LIKE ? AND produto LIKE ?",
                                           {"%" + w1 + "%", "%" + w2 + "%"})
                                 .size());
        base.push_back(t.nsecsElapsed());
    }
    linha(bench::backendName(backend), "word search, 2 words (index vs LIKE scan)", resume(nosso), resume(base));
    out << "|  |  (rows found: word search " << linhasNosso << ", LIKE " << linhasBase << ") | | | | | |\n";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 tamanho = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const int entradas = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;
    QTemporaryDir dir;
    out << "sale on a catalogue of " << tamanho << " products, " << entradas
        << " entries (ms; ratio = balcora median / baseline median)\n";
    out << "| backend | path | median | p99 | baseline median | baseline p99 | ratio |\n"
           "|---|---|---|---|---|---|---|\n";
    for (data::Backend b : {data::Backend::SQLite, data::Backend::PostgreSQL}) {
        if (b == data::Backend::PostgreSQL && !bench::cluster()) {
            out << "| PostgreSQL | (no cluster: run scripts/bench) | | | | | |\n";
            continue;
        }
        roda(b, tamanho, entradas, dir);
    }
    return 0;
}
