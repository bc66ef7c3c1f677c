// The state registration of every federative unit: registrations published
// as examples by the states' registers (valid), the same with a check digit
// changed, a wrong prefix or a wrong length (invalid), and the punctuation
// each comes back with.

#include <gtest/gtest.h>

#include "customers/inscricaoestadual.h"

namespace balcora::customers {
namespace {

struct Caso {
    const char* uf;
    const char* valida;
    const char* formatada;
    std::vector<const char*> invalidas;
};

const Caso kCasos[] = {
    {"AC", "0100482300112", "01.004.823/001-12", {"0100482300113", "0200482300112", "010048230011"}},
    {"AL", "240000048", "240000048", {"240000049", "250000048", "24000004"}},
    {"AL", "248440950", "248440950", {"248440999"}},
    {"AP", "030123459", "030123459", {"030123456", "040123459"}},
    {"AM", "999999990", "99.999.999-0", {"999999991", "99999999"}},
    {"BA", "12345663", "123456-63", {"12345665", "12345673"}},
    {"BA", "61234557", "612345-57", {"61234559"}},           // 8 digits, modulus 11
    {"BA", "100000306", "1000003-06", {"100000307"}},      // 9 digits, modulus 10
    {"BA", "162345651", "1623456-51", {"162345652"}},      // 9 digits, modulus 11
    {"CE", "060000015", "06000001-5", {"060000014", "0600000151"}},
    {"DF", "0730000100109", "07300001001-09", {"0730000100108", "0630000100109"}},
    {"ES", "999999990", "999.999.99-0", {"999999991"}},
    {"GO", "109876547", "10.987.654-7", {"109876548", "129876547"}},
    {"GO", "101199961", "10.119.996-1", {"101199960"}},  // remainder 1 inside the old range
    {"MA", "120000385", "120000385", {"120000387", "130000385"}},
    {"MT", "00130000019", "0013000001-9", {"00130000018", "95192196672"}},
    {"MT", "130000019", "0013000001-9", {}},  // left zeros may be left out
    {"MS", "280000006", "280000006", {"280000008", "290000006"}},
    {"MG", "0623079040081", "062.307.904/0081", {"0623079040082", "0623079040091", "062307904008"}},
    {"PA", "159999995", "15-999999-5", {"159999990", "169999995"}},
    {"PB", "060000015", "06000001-5", {"060000014"}},
    {"PR", "1234567850", "12345678-50", {"1234567857", "1234567860"}},
    {"PE", "032141840", "0321418-40", {"032141830", "032141841"}},
    {"PE", "18100100000049", "18.1.001.0000004-9", {"18100100000048"}},  // before eFisco
    {"PI", "012345679", "012345679", {"012345670"}},
    {"RJ", "99999993", "99.999.99-3", {"99999994", "10022001"}},
    {"RN", "200400401", "20.040.040-1", {"200400405", "210400401"}},
    {"RN", "2000400400", "20.0.040.040-0", {"2000400407"}},
    {"RS", "2243658792", "224/3658792", {"2243658791", "224365879"}},
    {"RO", "00000000625213", "0000000062521-3", {"00000000625214"}},
    {"RO", "101625213", "101.62521-3", {"101625214"}},
    {"RR", "240066281", "24006628-1", {"240066282", "250066281"}},
    {"SC", "251040852", "251.040.852", {"251040858"}},
    {"SP", "110042490114", "110.042.490.114", {"110042490115", "110042491114"}},
    {"SP", "P-01100424.3/002", "P-01100424.3/002", {"P011004248003", "T011004243002"}},
    {"SE", "271234563", "27123456-3", {"271234566"}},
    {"TO", "29010227836", "29010227836", {"29010227833", "29050227836"}},
};

TEST(InscricaoEstadual, EveryStateByItsOwnRule) {
    QStringList cobertas;
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.valida);
        EXPECT_TRUE(inscricaoValida(c.valida, c.uf));
        EXPECT_EQ(formataInscricao(c.valida, c.uf), c.formatada);
        // The punctuated form is read back the same.
        EXPECT_TRUE(inscricaoValida(c.formatada, c.uf));
        for (const char* i : c.invalidas) EXPECT_FALSE(inscricaoValida(i, c.uf)) << i;
        cobertas << c.uf;
    }
    for (const QString& uf : unidadesFederativas()) EXPECT_TRUE(cobertas.contains(uf)) << uf.toStdString();
}

TEST(InscricaoEstadual, AnotherStateOrNoStateRefuses) {
    EXPECT_FALSE(inscricaoValida("2243658792", "SP"));   // a valid RS registration
    EXPECT_FALSE(inscricaoValida("2243658792", ""));
    EXPECT_FALSE(inscricaoValida("2243658792", "XX"));
    EXPECT_TRUE(inscricaoValida("2243658792", " rs "));
    EXPECT_FALSE(inscricaoValida("22436587A2", "RS"));   // a letter is not punctuation
    EXPECT_FALSE(inscricaoValida("", "RS"));
    EXPECT_TRUE(inscricaoValida("isento", "MG"));
    EXPECT_EQ(formataInscricao("isento", "MG"), "ISENTO");
    EXPECT_EQ(formataInscricao("123", "RS"), "123");  // not valid: as typed
}

}  // namespace
}  // namespace balcora::customers
