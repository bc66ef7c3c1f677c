#pragma once
// The working folder a screen test gives the running Terminal: the local
// settings (the sale program, no password asked) and the shop's SQLite
// database with its schema, the counters, employee 1 ANA CAIXA, customer 1
// CONSUMIDOR and a shift open on this workstation. `local` adds the test's
// own rows to the terminal's local database; the shop's database is
// returned for the rest.

#include <QDir>
#include <QString>
#include <functional>
#include <memory>

#include "app/tdm.h"
#include "data/database.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "platform/estacao.h"

namespace balcora::testsupport {

inline std::unique_ptr<data::Database> preparaTerminal(
    const QString& pasta, const std::function<void(data::Database&)>& local = {}) {
    {
        auto l = app::Tdm::openLocal(pasta);
        l->insert("configs", {{"programa", "VENDA"}, {"senha", false}});
        if (local) local(*l);
    }
    QDir(pasta).mkpath("dados");
    data::ConnectionSettings s;
    s.backend = data::Backend::SQLite;
    s.file = QDir(pasta).filePath(QStringLiteral("dados/") + app::kSharedDatabaseFile);
    auto banco = data::Database::open(s);
    data::applySchema(*banco, data::SchemaCatalog::standard(), "banco");
    banco->insert("sistema", {{"codigo", 1}, {"movimento", 100}, {"CUPOM_Numero_sequencial", 0}});
    banco->insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}});
    banco->insert("cliente", {{"codigo", 1}, {"nome", "CONSUMIDOR"}});
    banco->insert("pdv", {{"codigo", 1}, {"terminal", platform::nometerminal()}, {"fechou", false}});
    return banco;
}

}  // namespace balcora::testsupport
