// Real terminal processes recording sales: killed at random moments, and
// four at once against one database. Whatever happens, every sale in
// `banco` is whole, none is there twice, a sale missing from `banco` is
// still in its terminal's local tables, and the numbers are never shared.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <set>

#include "closing/fechacupom.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "support/testdb.h"

namespace balcora::closingtest {
namespace {

constexpr double kEstoqueInicial = 100000;

class Processos : public testsupport::BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        data::applySchema(db(), data::SchemaCatalog::standard(), "banco");
        db().insert("sistema", {{"codigo", 1}, {"filial", 1}, {"movimento", 0},
                                {"CUPOM_Numero_sequencial", 0}});
        db().insert("formas", {{"descricao", "DINHEIRO"}, {"evento", 0}});
        db().insert("formas", {{"descricao", "CARTAO"}, {"evento", 2}});
        for (int c = 1; c <= 3; ++c)
            db().insert("produtos", {{"codigo", c}, {"descricao", "ITEM"}, {"qtde", kEstoqueInicial}});
    }

    // The working folder of terminal `nome`, with its local tables.
    QString terminal(const QString& nome) {
        const QString pasta = QDir(scratch().folder()).filePath(nome);
        QDir().mkpath(pasta);
        data::ConnectionSettings s;
        s.file = pasta + "/dblocal.db";
        auto local = data::Database::open(s);
        data::applySchema(*local, data::SchemaCatalog::standard(), "dblocal");
        local->exec("CREATE TABLE iniciadas (k integer)");
        return pasta;
    }

    QProcess* inicia(const QString& pasta, const QString& nome, int vendas) {
        auto* p = new QProcess;
        QStringList args{pasta, nome, QString::number(vendas)};
        const data::ConnectionSettings& s = scratch().settings();
        if (s.backend == data::Backend::SQLite)
            args << "sqlite" << s.file;
        else
            args << "pg" << s.host << QString::number(s.port) << s.database << s.user << s.schema;
        p->start(QDir(QProcessEnvironment::systemEnvironment().value("BALCORA_BIN_DIR"))
                     .filePath("closingworker"),
                 args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    std::unique_ptr<data::Database> local(const QString& pasta) {
        data::ConnectionSettings s;
        s.file = pasta + "/dblocal.db";
        return data::Database::open(s);
    }

    static qint64 centavos(const QVariant& v) { return qRound64(v.toDouble() * 100); }

    // Every recorded sale is whole: three items, payments and movement
    // lines adding up to its total, under its own movement number.
    void confereVendasInteiras() {
        for (const data::Row& c : db().select("SELECT numero, total, movimento FROM cupom")) {
            const int n = c.value("numero").toInt();
            SCOPED_TRACE(n);
            EXPECT_EQ(db().scalar("SELECT count(*) FROM cupom1 WHERE numero=?", {n}).toInt(), 3);
            EXPECT_EQ(centavos(db().scalar("SELECT sum(vl_pgto_liquido) FROM cupom2 WHERE numero=?", {n})),
                      centavos(c.value("total")));
            EXPECT_EQ(centavos(db().scalar("SELECT sum(entrada) FROM pdv1 WHERE cupom=?", {n})),
                      centavos(c.value("total")));
            EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv1 WHERE cupom=? AND movimento<>?",
                                  {n, c.value("movimento")}).toInt(), 0);
        }
        EXPECT_EQ(db().scalar("SELECT count(DISTINCT numero) FROM cupom").toInt(),
                  db().scalar("SELECT count(*) FROM cupom").toInt());
        EXPECT_EQ(db().scalar("SELECT count(DISTINCT movimento) FROM cupom").toInt(),
                  db().scalar("SELECT count(*) FROM cupom").toInt());
        // Stock moved by exactly what was recorded.
        for (int c = 1; c <= 3; ++c) {
            const double vendido =
                db().scalar("SELECT coalesce(sum(qtde), 0) FROM cupom1 WHERE codigo=?", {c}).toDouble();
            EXPECT_EQ(qRound64((kEstoqueInicial - vendido) * 1000),
                      qRound64(db().scalar("SELECT qtde FROM produtos WHERE codigo=?", {c}).toDouble() * 1000))
                << "product " << c;
        }
    }
};

TEST_P(Processos, KilledAtRandomMomentsNothingIsLostHalfWrittenOrDoubled) {
    const QString pasta = terminal("T1");
    auto* rng = QRandomGenerator::global();
    // The kill falls at a random moment after the worker is connected. On a
    // loaded machine the same delay covers less of its work: when the recent
    // kills let too few sales begin, later kills fall later.
    auto iniciadasAgora = [&] { return local(pasta)->scalar("SELECT count(*) FROM iniciadas").toInt(); };
    int atraso = 0, iniciadasAntes = 0;
    for (int vez = 0; vez < 200 || (iniciadasAntes <= 10 && vez < 1000); ++vez) {
        std::unique_ptr<QProcess> p(inicia(pasta, "T1", 0));
        QByteArray saida;
        while (!saida.contains("pronto") && p->state() != QProcess::NotRunning) {
            p->waitForReadyRead(1000);
            saida += p->readAllStandardOutput();
        }
        QThread::msleep(atraso + rng->bounded(1, 90));
        p->kill();
        p->waitForFinished(5000);
        saida += p->readAllStandardOutput();
        ASSERT_FALSE(saida.contains("ERR")) << saida.constData();
        if ((vez + 1) % 20 == 0) {
            const int iniciadas = iniciadasAgora();
            if (iniciadas - iniciadasAntes < 3) atraso += 25;
            iniciadasAntes = iniciadas;
        }
    }
    // The next start resolves what the last kill left.
    {
        auto l = local(pasta);
        balcora::platform::AmbienteReal amb;
        closing::GravacaoVenda g(db(), *l, "T1", "127.0.0.1", pasta, amb);
        g.resolvePendente();
    }
    confereVendasInteiras();
    auto l = local(pasta);
    const data::Rows iniciadas = l->select("SELECT k FROM iniciadas ORDER BY k");
    ASSERT_GT(iniciadas.size(), 10u) << "the kills never let a sale through";
    const QVariant pendente = l->scalar("SELECT codigocli FROM venda");
    std::set<int> gravadas;
    for (const data::Row& r : db().select("SELECT codigo FROM cupom")) {
        EXPECT_TRUE(gravadas.insert(r.value("codigo").toInt()).second)
            << "sale " << r.value("codigo").toInt() << " recorded twice";
    }
    for (const data::Row& r : iniciadas) {
        const int k = r.value("k").toInt();
        if (gravadas.count(k)) {
            EXPECT_NE(pendente.toInt(), k) << "sale " << k << " recorded and still pending";
        } else {
            EXPECT_EQ(pendente.toInt(), k) << "sale " << k << " lost";
        }
    }
    EXPECT_EQ(gravadas.size() + (pendente.isNull() ? 0 : 1), iniciadas.size());
    // A statement file left behind is never one of a recorded sale.
    for (const QString& f : QDir(pasta + "/temp").entryList({"cupom_*.txt"})) {
        const int numero = f.mid(6, 9).toInt();
        EXPECT_EQ(db().scalar("SELECT count(*) FROM cupom WHERE numero=?", {numero}).toInt(), 0)
            << f.toStdString() << " is left for a recorded sale";
    }
}

TEST_P(Processos, FourTerminalsShareNoNumberAndMoveStockByWhatTheySold) {
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int t = 1; t <= 4; ++t) {
        const QString nome = QString("T%1").arg(t);
        ps.emplace_back(inicia(terminal(nome), nome, 100));
    }
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().constData();
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cupom").toInt(), 400);
    for (int t = 1; t <= 4; ++t)
        EXPECT_EQ(db().scalar("SELECT count(DISTINCT codigo) FROM cupom WHERE vendedor=?", {t}).toInt(), 100);
    EXPECT_EQ(db().scalar("SELECT count(DISTINCT movimento) FROM pdv1").toInt(), 400);
    confereVendasInteiras();
}

BALCORA_ON_BOTH_BACKENDS(Processos);

}  // namespace
}  // namespace balcora::closingtest
