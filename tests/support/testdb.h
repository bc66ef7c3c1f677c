#pragma once
// A fresh database for each test, on SQLite and on PostgreSQL.
//
// SQLite: a file in a temporary folder. PostgreSQL: a new schema in the
// test cluster that scripts/test starts, found through the environment:
//   BALCORA_TEST_PGHOST (socket folder or address), BALCORA_TEST_PGPORT,
//   BALCORA_TEST_PGDATABASE, BALCORA_TEST_PGUSER.
// Without them the PostgreSQL cases are skipped, unless
// BALCORA_TEST_REQUIRE_PG=1 (scripts/test sets it), when they fail.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "data/database.h"

namespace balcora::testsupport {

// PostgreSQL settings of the test cluster (no schema); nullopt when absent.
std::optional<data::ConnectionSettings> testCluster();

// A throwaway database. Dropped (schema) or deleted (file) on destruction.
class ScratchDatabase {
public:
    explicit ScratchDatabase(data::Backend backend);
    ~ScratchDatabase();
    data::Database& db() { return *db_; }
    // Settings to open more connections to the same database (other
    // processes included).
    const data::ConnectionSettings& settings() const { return settings_; }
    std::unique_ptr<data::Database> openAnother() const;
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    data::ConnectionSettings settings_;
    std::unique_ptr<data::Database> db_;
};

// Base of the tests that run on both backends.
class BothBackends : public ::testing::TestWithParam<data::Backend> {
protected:
    void SetUp() override;
    void TearDown() override { scratch_.reset(); }
    data::Database& db() { return scratch_->db(); }
    ScratchDatabase& scratch() { return *scratch_; }
    data::Backend backend() const { return GetParam(); }

private:
    std::unique_ptr<ScratchDatabase> scratch_;
};

std::string backendName(const ::testing::TestParamInfo<data::Backend>& info);

}  // namespace balcora::testsupport

#define BALCORA_ON_BOTH_BACKENDS(Suite)                                                     \
    INSTANTIATE_TEST_SUITE_P(, Suite,                                                       \
                             ::testing::Values(balcora::data::Backend::SQLite,               \
                                               balcora::data::Backend::PostgreSQL),          \
                             balcora::testsupport::backendName)
