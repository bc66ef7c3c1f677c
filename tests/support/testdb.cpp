#include "support/testdb.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QRandomGenerator>

namespace balcora::testsupport {

namespace {

QAtomicInt schemaCounter;

bool pgRequired() {
    return QProcessEnvironment::systemEnvironment().value("BALCORA_TEST_REQUIRE_PG") == "1";
}

}  // namespace

std::optional<data::ConnectionSettings> testCluster() {
    const auto env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("BALCORA_TEST_PGHOST")) return std::nullopt;
    data::ConnectionSettings s;
    s.backend = data::Backend::PostgreSQL;
    s.host = env.value("BALCORA_TEST_PGHOST");
    s.port = env.value("BALCORA_TEST_PGPORT", "5432").toInt();
    s.database = env.value("BALCORA_TEST_PGDATABASE", "balcora_test");
    s.user = env.value("BALCORA_TEST_PGUSER", "postgres");
    return s;
}

ScratchDatabase::ScratchDatabase(data::Backend backend) {
    if (backend == data::Backend::SQLite) {
        settings_.backend = backend;
        settings_.file = QDir(dir_.path()).filePath("banco.db");
    } else {
        auto cluster = testCluster();
        if (!cluster) throw std::runtime_error("no PostgreSQL test cluster");
        settings_ = *cluster;
        settings_.schema = QStringLiteral("t%1_%2_%3")
                               .arg(QCoreApplication::applicationPid())
                               .arg(schemaCounter.fetchAndAddRelaxed(1))
                               .arg(QRandomGenerator::global()->bounded(1000000));
        auto admin = data::Database::open(*cluster);
        admin->exec("CREATE SCHEMA " + settings_.schema);
    }
    db_ = data::Database::open(settings_);
}

ScratchDatabase::~ScratchDatabase() {
    db_.reset();
    if (settings_.backend == data::Backend::PostgreSQL) {
        try {
            auto cluster = testCluster();
            auto admin = data::Database::open(*cluster);
            admin->exec("DROP SCHEMA " + settings_.schema + " CASCADE");
        } catch (const std::exception&) {
        }
    }
}

std::unique_ptr<data::Database> ScratchDatabase::openAnother() const {
    return data::Database::open(settings_);
}

void BothBackends::SetUp() {
    if (GetParam() == data::Backend::PostgreSQL && !testCluster()) {
        if (pgRequired()) FAIL() << "BALCORA_TEST_REQUIRE_PG=1 but BALCORA_TEST_PGHOST is not set";
        GTEST_SKIP() << "no PostgreSQL test cluster (run scripts/test)";
    }
    scratch_ = std::make_unique<ScratchDatabase>(GetParam());
}

std::string backendName(const ::testing::TestParamInfo<data::Backend>& info) {
    return info.param == data::Backend::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace balcora::testsupport
