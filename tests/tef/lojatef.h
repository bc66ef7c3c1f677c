#pragma once
// A shop for the card-payment tests: `banco` on the backend under test with
// the shop's CNPJ, the card network's customer 50 and three payment forms
// (DINHEIRO; CARTAO CREDITO TEF, evento 2, network REDECARD, operation
// "01"; CARTAO DIGITADO, evento 4, brand 2), and the terminal's `dblocal`
// as a SQLite file.

#include <gtest/gtest.h>

#include <memory>

#include "support/loja.h"

namespace balcora::teftest {

class LojaTef : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja()
            .sistema({{"cnpj", "11.222.333/0001-81"}})
            .cliente(50, "REDE ADQUIRENTE", {{"cnpj", "60.746.948/0001-12"}})
            .forma("DINHEIRO", 0)
            .forma("CARTAO CREDITO TEF", 2,
                   {{"rede", "REDECARD"}, {"tipo_operacao", "01"}, {"codigo_cliente", 50},
                    {"bandeira_cartao", -1}})
            .forma("CARTAO DIGITADO", 4, {{"codigo_cliente", 50}, {"bandeira_cartao", 2}});
    }
};

}  // namespace balcora::teftest
