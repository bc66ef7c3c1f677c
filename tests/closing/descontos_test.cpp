// The discount dialog's arithmetic and the check digits of a typed CPF/CNPJ.
#include <gtest/gtest.h>

#include "closing/dadosvenda.h"
#include "closing/descontos.h"

using namespace balcora::closing;

namespace {

qint64 c(double x) { return qRound64(x * 100); }

void confere(const CamposDesconto& r, double percentual, double valor, double liquido) {
    EXPECT_EQ(c(r.percentual), c(percentual));
    EXPECT_EQ(c(r.valor), c(valor));
    EXPECT_EQ(c(r.liquido), c(liquido));
}

TEST(Descontos, EachFieldWorksTheOthersOut) {
    const CamposDesconto aberto = abreDescontos(100, 0, 0);
    confere(aberto, 0, 0, 100);

    CamposDesconto p = aberto;
    p.percentual = 10;
    confere(saiPercentual(p), 10, 10, 90);

    CamposDesconto l = aberto;
    l.liquido = 95;
    confere(saiLiquido(l), 5, 5, 95);

    CamposDesconto v = aberto;
    v.valor = 12.5;
    confere(saiValorDesconto(v), 12.5, 12.5, 87.5);

    // A percentage of 0 takes the discount away, whatever the value was.
    CamposDesconto zero = abreDescontos(80, 0, 8);
    confere(zero, 0, 8, 72);
    confere(saiPercentual(zero), 0, 0, 80);

    // Every figure in cents: 33,333…% of 10,00.
    CamposDesconto terco = abreDescontos(10, 0, 0);
    terco.liquido = 6.67;
    confere(saiLiquido(terco), 33.3, 3.33, 6.67);
}

TEST(Descontos, NoGrossNoPercentage) {
    CamposDesconto l = abreDescontos(0, 0, 0);
    l.liquido = -5;
    confere(saiLiquido(l), 0, 5, -5);
    CamposDesconto v = abreDescontos(0, 0, 0);
    v.valor = 3;
    confere(saiValorDesconto(v), 0, 3, -3);
}

// A net above the gross is a negative discount (the closing screen then
// raises the price).
TEST(Descontos, NetAboveTheGross) {
    CamposDesconto l = abreDescontos(100, 0, 0);
    l.liquido = 110;
    confere(saiLiquido(l), -10, -10, 110);
}

TEST(CpfCnpj, CheckDigits) {
    struct Caso {
        const char* texto;
        bool valido;
    };
    for (const Caso& k : {Caso{"529.982.247-25", true}, Caso{"52998224725", true},
                          Caso{"529.982.247-24", false}, Caso{"111.111.111-11", false},
                          Caso{"1234567890", false}, Caso{"11.222.333/0001-81", true},
                          Caso{"11222333000181", true}, Caso{"11.222.333/0001-80", false},
                          Caso{"00.000.000/0000-00", false}, Caso{"529.982.247-2X", false},
                          Caso{"", false}})
        EXPECT_EQ(cpfCnpjValido(k.texto), k.valido) << k.texto;
}

}  // namespace
