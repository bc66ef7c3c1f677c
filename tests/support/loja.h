#pragma once
// The shop of a test, built the way the shop's own programs build it:
// `banco` gets the shop's tables as `balcora-admin init` applies them and
// the terminal's `dblocal` its local tables as the terminal creates them at
// start; then the register rows the back office would have written
// (the `sistema` row, payment forms, customers, employees with their
// accesses, products) through one builder, so every test folder describes
// its shop in a few lines instead of repeating the set-up.
//
//   class Loja_ : public testsupport::LojaFixture {
//       void SetUp() override {
//           LojaFixture::SetUp();
//           if (IsSkipped() || HasFatalFailure()) return;
//           loja().sistema({{"cnpj", "11.222.333/0001-81"}})
//               .forma("DINHEIRO", 0)
//               .cliente(7, "JOANA SILVA");
//       }
//   };

#include <initializer_list>
#include <memory>

#include "data/database.h"
#include "support/testdb.h"

namespace balcora::testsupport {

class Loja {
public:
    // Applies the shop's tables to `banco` (`aplica` false: they are there).
    explicit Loja(data::Database& banco, bool aplica = true);

    // The one `sistema` row: `codigo` 1 with `valores`.
    Loja& sistema(const data::Values& valores = {});
    // A payment form with its event (0 cash, 1 instalments, 2 TEF, …).
    Loja& forma(const QString& descricao, int evento, const data::Values& mais = {});
    Loja& cliente(int codigo, const QString& nome, const data::Values& mais = {});
    // An employee and the accesses he holds.
    Loja& funcionario(int codigo, const QString& nome, const data::Values& mais = {},
                      std::initializer_list<int> acessos = {});
    // A product row (`codigo` among `valores`).
    Loja& produto(const data::Values& valores);
    // The fiscal identity of the shop for the NFC-e: the `sistema` row with
    // LOJA TESTE LTDA, CNPJ 11.222.333/0001-81, IE 111.111.111.111, RUA DAS
    // FLORES 100, CENTRO, SAO PAULO/SP 01001-000 and `mais`; the city's code;
    // the NFC-e configuration row (Simples Nacional, CFOP and CST 102,
    // series 1).
    // `configuracao` adds to or changes the configuration row.
    Loja& emitenteNfce(const data::Values& mais = {}, const data::Values& configuracao = {});

    data::Database& banco() { return banco_; }

private:
    data::Database& banco_;
};

// The terminal's local database: a SQLite file with the local tables.
class TerminalLocal {
public:
    TerminalLocal();
    data::Database& db() { return local_.db(); }

private:
    ScratchDatabase local_{data::Backend::SQLite};
};

// Both backends, a shop in `banco` and the terminal's `dblocal`. The local
// database outlives everything the test fixture built on it (it goes with
// the fixture's base, after the fixture's own members).
class LojaFixture : public BothBackends {
protected:
    void SetUp() override;
    void TearDown() override;
    data::Database& dblocal() { return local_->db(); }
    Loja& loja() { return *loja_; }

private:
    std::unique_ptr<Loja> loja_;
    std::unique_ptr<TerminalLocal> local_;
};

}  // namespace balcora::testsupport
