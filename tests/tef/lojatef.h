#pragma once
// A shop for the card-payment tests: `banco` on the backend under test with
// the shop's CNPJ, the card network's customer 50 and three payment forms
// (DINHEIRO; CARTAO CREDITO TEF, evento 2, network REDECARD, operation
// "01"; CARTAO DIGITADO, evento 4, brand 2), and the terminal's `dblocal`
// as a SQLite file.

#include <gtest/gtest.h>

#include <memory>

#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "support/testdb.h"

namespace balcora::teftest {

class LojaTef : public testsupport::BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        data::applySchema(db(), data::SchemaCatalog::standard(), "banco");
        local_ = std::make_unique<testsupport::ScratchDatabase>(data::Backend::SQLite);
        data::applySchema(dblocal(), data::SchemaCatalog::standard(), "dblocal");
        db().insert("sistema", {{"codigo", 1}, {"cnpj", "11.222.333/0001-81"}});
        db().insert("cliente", {{"codigo", 50}, {"nome", "REDE ADQUIRENTE"}, {"cnpj", "60.746.948/0001-12"}});
        db().insert("formas", {{"descricao", "DINHEIRO"}, {"evento", 0}});
        db().insert("formas", {{"descricao", "CARTAO CREDITO TEF"}, {"evento", 2}, {"rede", "REDECARD"},
                               {"tipo_operacao", "01"}, {"codigo_cliente", 50}, {"bandeira_cartao", -1}});
        db().insert("formas", {{"descricao", "CARTAO DIGITADO"}, {"evento", 4}, {"codigo_cliente", 50},
                               {"bandeira_cartao", 2}});
    }
    void TearDown() override {
        local_.reset();
        BothBackends::TearDown();
    }

    data::Database& dblocal() { return local_->db(); }

private:
    std::unique_ptr<testsupport::ScratchDatabase> local_;
};

}  // namespace balcora::teftest
