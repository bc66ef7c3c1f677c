#pragma once
// The terminal's two databases: its own local `dblocal` (a SQLite file in
// the working folder, holding `path`, `configs` and the sale in progress)
// and the shop's shared `banco`, reached as the `path` row says: SQLite
// files in `path.dados` when `path.local` is TRUE, otherwise a PostgreSQL
// server.
//
// Lives for the whole run; used from the user-interface thread only.

#include <QString>
#include <memory>

#include "data/database.h"

namespace balcora::app {

// File names inside the working folder and the data folder.
inline constexpr auto kLocalDatabaseFile = "dblocal.db";
inline constexpr auto kSharedDatabaseFile = "banco.db";

// Connection settings of `banco` from a `path` row. Raises DatabaseError
// for a port that is not a number.
data::ConnectionSettings sharedSettings(const data::Row& path);

class Tdm {
public:
    // Opens both databases for the working folder `workdir`: creates its
    // "temp" folder and, when missing, the local tables with a `path` row
    // that points at a local `banco` in workdir/dados. Raises DatabaseError
    // with the database's message when a connection cannot be opened.
    static std::unique_ptr<Tdm> open(const QString& workdir);
    // A data module over databases opened elsewhere (tests, tools): nothing
    // is created but the "temp" folder.
    static std::unique_ptr<Tdm> adopt(const QString& workdir, std::unique_ptr<data::Database> dblocal,
                                      std::unique_ptr<data::Database> banco);

    data::Database& dblocal() { return *dblocal_; }
    data::Database& banco() { return *banco_; }
    const QString& workdir() const { return workdir_; }
    QString tempDir() const { return workdir_ + "/temp"; }
    bool bancoLocal() const { return banco_->backend() == data::Backend::SQLite; }

    // Opens (creating when missing) the local database of `workdir` with
    // its tables and its `path` row.
    static std::unique_ptr<data::Database> openLocal(const QString& workdir);

    // Set while the product search (`pesquisa_prod`) or the customer search
    // (`pesquisa_cli`) screen is open; the sale screen clears both whenever
    // it becomes active again.
    bool pesquisa_prod = false;
    bool pesquisa_cli = false;

private:
    QString workdir_;
    std::unique_ptr<data::Database> dblocal_;
    std::unique_ptr<data::Database> banco_;
};

}  // namespace balcora::app
