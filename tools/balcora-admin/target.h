#pragma once
// Which shared database a balcora-admin command works on, from its options:
//   --folder DIR         SQLite files in DIR (a local `banco`)
//   --workdir DIR        the `banco` that the terminal of working folder DIR uses
//   --pg-host H [--pg-port P] --pg-database D --pg-user U [--pg-schema S]
//                        a PostgreSQL server; the password is read from the
//                        environment variable BALCORA_PG_PASSWORD (never from
//                        the command line, where other users could read it)

#include <QStringList>
#include <memory>

#include "data/database.h"

namespace balcora::admin {

// Removes the target options from `args`; raises std::runtime_error for a
// missing or malformed target. Creates nothing: a --workdir must already
// hold a terminal.
data::ConnectionSettings parseTarget(QStringList& args);

// Opens the target, creating the folder of a SQLite file when missing.
// Raises data::DatabaseError.
std::unique_ptr<data::Database> openTarget(const data::ConnectionSettings& settings);

}  // namespace balcora::admin
