// The customer search over a register of N customers (default 1,000,000):
// - by name prefix: the search screen's typing (PesquisaClientes::busca:
//   locate the first name that begins with the text and read the page of
//   rows around it), against the bare indexed query of the first page of
//   names from that prefix;
// - by CPF: F2 with a typed CPF (sale::localizaCliente) and the register's
//   duplicate check (customers::clienteComDocumento), against the bare
//   indexed lookup of the punctuated CPF.
// Median and p99 in milliseconds, both backends, in the same run.
//   clientes_bench [customers] [searches]     (default 1000000, 300)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <random>

#include "../common/benchdb.h"
#include "customers/cadastrocliente.h"
#include "data/schemabuilder.h"
#include "data/transaction.h"
#include "sale/cliente.h"
#include "sale/pesquisaclientes.h"

using namespace balcora;

namespace {

// Each list holds 16 words, matching the % 16 in escolhe.
const char* kPrimeiros[] = {"ANA", "BRUNO", "CARLA", "DANIEL", "EDUARDA", "FABIO", "GABRIELA", "HUGO",
                            "IRENE", "JOAO", "KARINA", "LUCAS", "MARIA", "NELSON", "OLGA", "PAULO"};
const char* kSobrenomes[] = {"SILVA", "SOUZA", "OLIVEIRA", "SANTOS", "PEREIRA", "LIMA", "COSTA", "RIBEIRO",
                             "ALVES", "CARVALHO", "GOMES", "MARTINS", "ROCHA", "DIAS", "MOURA", "BARROS"};

// The case expression that picks word `i % 16` of `palavras`.
QString escolhe(const char* const* palavras, const QString& i) {
    // For example, i = "n / 16" gives CASE (n / 16) % 16 WHEN 0 THEN 'SILVA' … END. Because n is
    // an integer, the division truncates.
    QString s = "CASE (" + i + ") % 16";
    for (int k = 0; k < 16; ++k) s += QString(" WHEN %1 THEN '%2'").arg(k).arg(palavras[k]);
    return s + " END";
}

// The CPF of customer n, punctuated, as the register stores it.
QString cpfDe(qint64 n) {
    // The base always falls between 100000000 and 999999999.
    const qint64 base = 100000000 + (n * 7919) % 900000000;  // 9 digits, spread over every beginning
    QString d = QString::number(base);
    // The check digits, so the register holds valid documents.
    for (int k = 0; k < 2; ++k) {
        int soma = 0;
        for (int i = 0; i < d.size(); ++i) soma += d[i].digitValue() * (d.size() + 1 - i);
        const int r = soma % 11;
        d += QString::number(r < 2 ? 0 : 11 - r);
    }
    return sale::formataCpf(d);
}

// One statement fills the register: n from 2 to `total` + 1 (1 is the consumer).
void preenche(data::Database& banco, int total) {
    // Code 1 is inserted by hand, so the generated codes start at 2.
    data::applySchema(banco, banco.catalog(), "banco");
    banco.insert("sistema", {{"codigo", 1}, {"filial", 1}});
    banco.insert("cliente", {{"codigo", 1}, {"nome", "CONSUMIDOR"}});
    const bool pg = banco.backend() == data::Backend::PostgreSQL;
    // The name is the first name picked by n % 16, surnames picked by (n / 16) % 16 and (n / 256)
    // % 16, then n itself; n = 17 gives "BRUNO SOUZA SILVA 17".
    const QString nome = escolhe(kPrimeiros, "n") + " || ' ' || " + escolhe(kSobrenomes, "n / 16") + " || ' ' || " +
                         escolhe(kSobrenomes, "n / 256") + " || ' ' || " + (pg ? "n::text" : "n");
    // The same digits as cpfDe(), worked out in SQL.
    const QString base = pg ? "(100000000 + (n::bigint * 7919) % 900000000)::text"
                            : "CAST(100000000 + (n * 7919) % 900000000 AS TEXT)";
    QString soma1, soma2;
    // soma1 weighs the nine base digits from 10 down to 2. soma2 weighs them from 11 down to 3 and
    // adds d1 × 2, the tenth digit's weight, so d1 and d2 are the digits cpfDe appends.
    for (int i = 0; i < 9; ++i) soma1 += QString("%1CAST(substr(b, %2, 1) AS INTEGER) * %3").arg(i ? " + " : "").arg(i + 1).arg(10 - i);
    const QString d1 = "(CASE WHEN (" + soma1 + ") % 11 < 2 THEN 0 ELSE 11 - (" + soma1 + ") % 11 END)";
    for (int i = 0; i < 9; ++i) soma2 += QString("CAST(substr(b, %1, 1) AS INTEGER) * %2 + ").arg(i + 1).arg(11 - i);
    const QString d2 = "(CASE WHEN (" + soma2 + d1 + " * 2) % 11 < 2 THEN 0 ELSE 11 - (" + soma2 + d1 + " * 2) % 11 END)";
    const QString cpf = "substr(b, 1, 3) || '.' || substr(b, 4, 3) || '.' || substr(b, 7, 3) || '-' || " +
                        QString(pg ? "(%1)::text || (%2)::text" : "CAST(%1 AS TEXT) || CAST(%2 AS TEXT)").arg(d1, d2);
    // Both forms produce rows n = 2 … total + 1 with b the nine-digit base as text:
    // generate_series on PostgreSQL, a recursive CTE on SQLite.
    const QString numeros = pg ? QString("SELECT n, %1 AS b FROM generate_series(2, %2) AS n").arg(base).arg(total + 1)
                               : QString("WITH RECURSIVE s(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                                         "SELECT n, %2 AS b FROM s")
                                     .arg(total + 1)
                                     .arg(base);
    data::Transaction t(banco);
    // The register is filled by one INSERT … SELECT inside one transaction, and the boolean
    // literals differ by backend.
    banco.exec("INSERT INTO cliente (codigo, nome, cidade, cnpj, cliente, fornecedor) SELECT n, " + nome +
               ", 'PORTO ALEGRE', " + cpf + ", " + (pg ? "true, false" : "1, 0") + " FROM (" + numeros + ") AS g");
    t.commit();
    // ANALYZE refreshes PostgreSQL's planner statistics after the bulk load, before any search is
    // timed.
    if (pg) banco.exec("ANALYZE cliente");
}

struct Medida {
    double mediana, p99;
};
// A copy is sorted, and the p99 index is the floor of size × 0.99, capped at the last: 300 samples
// use index 297, and 5 samples use the maximum.
Medida mede(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return {0, 0};
    return {v[v.size() / 2], v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))]};
}

// Values below a millisecond get three decimals, and the rest get two.
QString ms(double v) { return QString::number(v, 'f', v < 1 ? 3 : 2); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int total = args.size() > 0 ? args[0].toInt() : 1000000;
    const int buscas = args.size() > 1 ? args[1].toInt() : 300;
    QTextStream out(stdout);
    out << "customer search over " << total << " customers, " << buscas
        << " searches each (ms; ratio = ours / bare indexed query, medians)\n";
    out << "| backend | search | ours median | ours p99 | bare median | bare p99 | ratio |\n"
           "|---|---|---|---|---|---|---|\n";
    for (data::Backend b : {data::Backend::SQLite, data::Backend::PostgreSQL}) {
        if (b == data::Backend::PostgreSQL && !bench::cluster()) continue;
        QTemporaryDir dir;
        const auto s = bench::freshDatabase(b, "bench_clientes", dir);
        auto banco = data::Database::open(s);
        QElapsedTimer enchimento;
        enchimento.start();
        preenche(*banco, total);
        const double segundos = enchimento.elapsed() / 1000.0;
        // This check guards that the SQL digits match cpfDe, since the searches below derive their
        // CPFs from cpfDe.
        if (cpfDe(2) != banco->scalar("SELECT cnpj FROM cliente WHERE codigo = 2").toString())
            qFatal("the generated CPF differs from the bench's own");

        // A fixed seed picks the same customers on every run and on both backends.
        std::mt19937 sorte(20261214);
        std::uniform_int_distribution<int> cliente(2, total + 1);
        std::vector<QString> prefixos, cpfs;
        for (int i = 0; i < buscas; ++i) {
            const int n = cliente(sorte);
            const QString nome = banco->scalar("SELECT nome FROM cliente WHERE codigo = ?", {n}).toString();
            // The name is kept up to its first space plus two letters of the surname: a space at
            // index 5 keeps 8 characters.
            prefixos.push_back(nome.left(nome.indexOf(' ') + 3));  // "MARIA SO"
            cpfs.push_back(QString(cpfDe(n)).remove('.').remove('-'));  // typed as digits
        }
        QSqlDatabase nua = bench::bareConnection(s, "nua");
        qint64 controle = 0;

        // By name prefix.
        sale::PesquisaClientes pesquisa(*banco);
        pesquisa.abre({}, 1);
        std::vector<double> nossos, nus;
        QSqlQuery q(nua);
        // The bare baseline reads the 40 names from the prefix onward, in name order.
        q.prepare("SELECT codigo, nome, fantasia, fone, cnpj FROM cliente WHERE nome >= ? ORDER BY nome LIMIT 40");
        for (const QString& p : prefixos) {
            QElapsedTimer t;
            t.start();
            pesquisa.busca(p);
            nossos.push_back(t.nsecsElapsed() / 1e6);
            // A search counts when it leaves a current row in the grid.
            controle += pesquisa.grade().linhaAtual() >= 0;
            t.restart();
            q.addBindValue(p);
            if (!q.exec()) qFatal("bare name query failed");
            while (q.next()) ++controle;
            nus.push_back(t.nsecsElapsed() / 1e6);
            // The search is cleared outside the timed span, so the next prefix starts from empty
            // text.
            pesquisa.busca(QString());
        }
        Medida a = mede(nossos), c = mede(nus);
        out << "| " << bench::backendName(b) << " | name prefix (search screen) | " << ms(a.mediana) << " | "
            << ms(a.p99) << " | " << ms(c.mediana) << " | " << ms(c.p99) << " | "
            << QString::number(a.mediana / c.mediana, 'f', 1) << " |\n";

        // By CPF: F2 with the typed digits, and the register's duplicate check.
        std::vector<double> f2, dup;
        // The bare CPF times reuse this vector, and `c` computed from them is the baseline for all
        // three CPF rows.
        nus.clear();
        QSqlQuery k(nua);
        k.prepare("SELECT codigo FROM cliente WHERE cnpj = ?");
        for (const QString& d : cpfs) {
            QElapsedTimer t;
            t.start();
            // Each lookup adds to the check only when it finds a customer code above 0.
            controle += sale::localizaCliente(*banco, d).value_or(0) > 0;
            f2.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            controle += customers::clienteComDocumento(*banco, d).value_or(0) > 0;
            dup.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            // The bare query looks up the punctuated form, which is the one stored.
            k.addBindValue(sale::formataCpf(d));
            if (!k.exec()) qFatal("bare CPF query failed");
            while (k.next()) ++controle;
            nus.push_back(t.nsecsElapsed() / 1e6);
        }
        c = mede(nus);
        a = mede(f2);
        out << "| " << bench::backendName(b) << " | CPF typed (F2, localizaCliente) | " << ms(a.mediana) << " | "
            << ms(a.p99) << " | " << ms(c.mediana) << " | " << ms(c.p99) << " | "
            << QString::number(a.mediana / c.mediana, 'f', 1) << " |\n";
        a = mede(dup);
        out << "| " << bench::backendName(b) << " | CPF duplicate check (register) | " << ms(a.mediana) << " | "
            << ms(a.p99) << " | " << ms(c.mediana) << " | " << ms(c.p99) << " | "
            << QString::number(a.mediana / c.mediana, 'f', 1) << " |\n";
        // A document nobody has (beginning as the register's do): the
        // duplicate check also looks at every other punctuation.
        const QString novoCpf = QString(cpfDe(total + 100)).remove('.').remove('-');
        // The document's n lies past the filled codes, 2 to total + 1, and a not-found result (0)
        // is what counts here.
        std::vector<double> novo;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            controle += customers::clienteComDocumento(*banco, novoCpf).value_or(0) == 0;
            novo.push_back(t.nsecsElapsed() / 1e6);
        }
        a = mede(novo);
        out << "| " << bench::backendName(b) << " | new CPF duplicate check (5 runs) | " << ms(a.mediana) << " | "
            << ms(a.p99) << " | " << ms(c.mediana) << " | " << ms(c.p99) << " | "
            << QString::number(a.mediana / c.mediana, 'f', 0) << " |\n";
        out << "(" << bench::backendName(b) << ": " << total << " customers filled in " << QString::number(segundos, 'f', 1)
            << " s by one INSERT … SELECT)\n";
        out.flush();
        // The queries are released and the connection dropped before removeDatabase, which the
        // next backend's "nua" needs.
        q = QSqlQuery();
        k = QSqlQuery();
        nua.close();
        nua = QSqlDatabase();
        QSqlDatabase::removeDatabase("nua");
        // Zero means none of the searches returned anything, and the run is aborted.
        if (controle == 0) qFatal("nothing found");
    }
    return 0;
}
