// The checkout scale: each protocol's frames, the reader against a scale
// simulated on a pseudo-terminal (weights, unstable, overload, silence,
// noise, a cable pulled mid-frame), the five readings that sell by
// themselves, and the weighed line in the sale in progress.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "devices/leitorbalanca.h"
#include "devices/pesagem.h"
#include "devices/balancasimulada.h"
#include "sale/vendafixture.h"

namespace balcora::devicestest {
namespace {

using devices::EstadoPeso;
using devices::LeituraPeso;

constexpr char STX = 0x02, ETX = 0x03, ENQ = 0x05;
QByteArray quadro(const char* c) { return QByteArray(1, STX) + c + QByteArray(1, ETX); }

constexpr int kToledo = 2, kFilizola = 1, kUrano = 5;

// ----- frames -----

TEST(ProtocoloBalanca, QuadrosDeCadaModelo) {
    struct Caso {
        int modelo;
        QByteArray recebido;
        EstadoPeso estado;
        double kg;
        QByteArray resta;  // what stays in the buffer
    } casos[] = {
        {kToledo, quadro("00350"), EstadoPeso::Estavel, 0.350, {}},
        {kToledo, quadro("012345"), EstadoPeso::Estavel, 12.345, {}},
        {kToledo, quadro("IIIII"), EstadoPeso::Instavel, 0, {}},
        {kToledo, quadro("SSSSS"), EstadoPeso::Sobrecarga, 0, {}},
        {kToledo, quadro("NNNNN"), EstadoPeso::Negativo, 0, {}},
        {kToledo, quadro("0A350"), EstadoPeso::Ilegivel, 0, {}},
        {kToledo, quadro("35"), EstadoPeso::Ilegivel, 0, {}},
        // Noise before the frame goes; what follows it waits for the next.
        {kToledo, "\x7f\x10xx" + quadro("01500") + QByteArray(1, STX) + "00", EstadoPeso::Estavel, 1.5,
         QByteArray(1, STX) + "00"},
        {kFilizola, quadro("00999"), EstadoPeso::Estavel, 0.999, {}},
        {kFilizola, quadro("IIIII"), EstadoPeso::Instavel, 0, {}},
        {kUrano, QByteArray(1, STX) + "PESO:  0,350 kg\r", EstadoPeso::Estavel, 0.350, {}},
        {kUrano, "  1.250 kg\r\n", EstadoPeso::Estavel, 1.250, "\n"},
        {kUrano, "  350 g\r", EstadoPeso::Estavel, 0.350, {}},
        {kUrano, "PESO: IIIII kg\x03", EstadoPeso::Instavel, 0, {}},
        {kUrano, "SOBRECARGA\r", EstadoPeso::Sobrecarga, 0, {}},
        {kUrano, " -0,120 kg\r", EstadoPeso::Negativo, 0, {}},
        {kUrano, "ERRO\r", EstadoPeso::Ilegivel, 0, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.recebido.toHex().toStdString());
        const auto p = devices::protocoloDoModelo(c.modelo);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->pedido(), QByteArray(1, ENQ));
        QByteArray buffer = c.recebido;
        const auto l = p->interpreta(buffer);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->estado, c.estado);
        EXPECT_DOUBLE_EQ(l->kg, c.kg);
        EXPECT_EQ(buffer, c.resta);
    }
}

TEST(ProtocoloBalanca, QuadroIncompletoEsperaERuidoNaoTrava) {
    const auto toledo = devices::protocoloDoModelo(kToledo);
    QByteArray b = QByteArray(1, STX) + "003";
    EXPECT_FALSE(toledo->interpreta(b));
    EXPECT_EQ(b, QByteArray(1, STX) + "003");
    b += "50" + QByteArray(1, ETX);
    EXPECT_DOUBLE_EQ(toledo->interpreta(b)->kg, 0.350);

    // A frame start followed by endless noise ends as unreadable.
    QByteArray ruido = QByteArray(1, STX) + QByteArray(80, 'x');
    const auto l = toledo->interpreta(ruido);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->estado, EstadoPeso::Ilegivel);
    EXPECT_TRUE(ruido.isEmpty());

    const auto urano = devices::protocoloDoModelo(kUrano);
    QByteArray semfim(100, '7');
    EXPECT_EQ(urano->interpreta(semfim)->estado, EstadoPeso::Ilegivel);

    EXPECT_FALSE(devices::protocoloDoModelo(0));
    EXPECT_FALSE(devices::protocoloDoModelo(7));  // Magna: no protocol here
}

TEST(ConfigBalanca, PortasDoWindowsNaEstacao) {
    devices::ConfigBalanca c;
    c.porta = "COM1";
    EXPECT_EQ(c.dispositivo(), "/dev/ttyS0");
    c.porta = "com3";
    EXPECT_EQ(c.dispositivo(), "/dev/ttyS2");
    c.porta = "/dev/ttyUSB0";
    EXPECT_EQ(c.dispositivo(), "/dev/ttyUSB0");
}

// ----- the reader on a pseudo-terminal -----

// One request and what came of it.
struct Resultado {
    bool leu = false;
    LeituraPeso leitura;
    QString falha;
};

Resultado pede(devices::LeitorBalanca& leitor, int esperaMs) {
    Resultado r;
    QEventLoop laco;
    const auto c1 = QObject::connect(&leitor, &devices::LeitorBalanca::leitura, [&](const LeituraPeso& l) {
        r.leu = true;
        r.leitura = l;
        laco.quit();
    });
    const auto c2 = QObject::connect(&leitor, &devices::LeitorBalanca::falha, [&](const QString& m) {
        r.falha = m;
        laco.quit();
    });
    EXPECT_TRUE(leitor.pedePeso(esperaMs));
    laco.exec();
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    return r;
}

devices::ConfigBalanca configPorta(const BalancaSimulada& b, int modelo) {
    devices::ConfigBalanca c;
    c.modelo = modelo;
    c.porta = b.porta();
    return c;
}

TEST(LeitorBalanca, CadaProtocoloPelaPortaSerial) {
    // A long wait: the answers come at once; only silence waits it out.
    constexpr int kEspera = 5000;
    for (int modelo : {kToledo, kFilizola, kUrano}) {
        SCOPED_TRACE(modelo);
        BalancaSimulada balanca;
        ASSERT_TRUE(balanca.pronta());
        const bool texto = modelo == kUrano;
        balanca.responde(texto ? "PESO:  0,350 kg\r" : quadro("00350"));
        balanca.responde(texto ? "IIIII\r" : quadro("IIIII"));
        balanca.responde(texto ? "SSSSS\r" : quadro("SSSSS"));
        devices::LeitorBalanca leitor;
        ASSERT_TRUE(leitor.ativa(configPorta(balanca, modelo))) << leitor.erro().toStdString();

        Resultado r = pede(leitor, kEspera);
        ASSERT_TRUE(r.leu) << r.falha.toStdString();
        EXPECT_EQ(r.leitura.estado, EstadoPeso::Estavel);
        EXPECT_DOUBLE_EQ(r.leitura.kg, 0.350);
        EXPECT_EQ(pede(leitor, kEspera).leitura.estado, EstadoPeso::Instavel);
        EXPECT_EQ(pede(leitor, kEspera).leitura.estado, EstadoPeso::Sobrecarga);
        EXPECT_EQ(balanca.pedidos(), QByteArray(3, ENQ));
    }
}

TEST(LeitorBalanca, SilencioRuidoECaboArrancado) {
    BalancaSimulada balanca;
    ASSERT_TRUE(balanca.pronta());
    devices::LeitorBalanca leitor;
    ASSERT_TRUE(leitor.ativa(configPorta(balanca, kToledo)));

    // No answer: the wait ends with a failure, and the next request goes.
    Resultado r = pede(leitor, 50);
    EXPECT_FALSE(r.leu);
    EXPECT_EQ(r.falha, "A balança não respondeu");

    // Noise, then a frame in the same answer: the frame is read.
    balanca.responde("\xff\xfe garbage " + quadro("00420"));
    r = pede(leitor, 5000);
    ASSERT_TRUE(r.leu);
    EXPECT_DOUBLE_EQ(r.leitura.kg, 0.420);

    // Noise only: unreadable, never a weight.
    balanca.responde(QByteArray(1, STX) + QByteArray(70, '?'));
    r = pede(leitor, 5000);
    ASSERT_TRUE(r.leu);
    EXPECT_EQ(r.leitura.estado, EstadoPeso::Ilegivel);

    // Half a frame and the cable goes: a failure, no weight.
    balanca.responde(QByteArray(1, STX) + "003", true);
    r = pede(leitor, 300);
    EXPECT_FALSE(r.leu);
    EXPECT_FALSE(r.falha.isEmpty());
}

TEST(LeitorBalanca, PedidoEmCursoRecusaOutro) {
    BalancaSimulada balanca;
    ASSERT_TRUE(balanca.pronta());
    devices::LeitorBalanca leitor;
    ASSERT_TRUE(leitor.ativa(configPorta(balanca, kToledo)));
    EXPECT_TRUE(leitor.pedePeso(5000));
    EXPECT_FALSE(leitor.pedePeso(5000));
    leitor.desativa();
    EXPECT_FALSE(leitor.pedePeso(5000));
}

TEST(LeitorBalanca, PortaOuModeloIndisponivel) {
    devices::LeitorBalanca leitor;
    devices::ConfigBalanca c;
    c.modelo = kToledo;
    c.porta = "/dev/nao-existe-balanca";
    EXPECT_FALSE(leitor.ativa(c));
    EXPECT_TRUE(leitor.erro().startsWith("Não foi possível abrir a porta"));
    c.modelo = 7;
    EXPECT_FALSE(leitor.ativa(c));
    EXPECT_TRUE(leitor.erro().contains("Magna"));
}

TEST(LeitorBalanca, UmBitEMeioDeParadaEAvisado) {
    BalancaSimulada balanca;
    ASSERT_TRUE(balanca.pronta());
    devices::LeitorBalanca leitor;
    devices::ConfigBalanca c = configPorta(balanca, kToledo);
    c.stopbits = 1;
    ASSERT_TRUE(leitor.ativa(c));
    EXPECT_EQ(leitor.avisos(), QStringList{"1,5 bit de parada não é possível nesta porta: usando 2"});
}

// ----- weighing into the sale -----

class Pesagem_ : public saletest::VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        queijo = produto({.ref = "QUEIJO", .descricao = "QUEIJO MINAS", .venda = 39.90, .barra = "7890000000017",
                          .custo = 20});
        pesagem = std::make_unique<devices::Pesagem>(*venda, *localiza, telas);
        venda->Venda_Nome_Cliente = "JOANA SILVA";
    }
    int queijo = 0;
    std::unique_ptr<devices::Pesagem> pesagem;
};

TEST_P(Pesagem_, CincoLeiturasIguaisVendemSozinhas) {
    ASSERT_EQ(pesagem->entraProduto("QUEIJO"), devices::Pesagem::Busca::Achado);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(pesagem->recebePeso(0.350));
    EXPECT_TRUE(pesagem->recebePeso(0.350));
    EXPECT_DOUBLE_EQ(pesagem->total(), 13.965);
    EXPECT_EQ(pesagem->formata(pesagem->peso()), "         0,350");
}

TEST_P(Pesagem_, LeiturasQueNaoVendemSozinhas) {
    ASSERT_EQ(pesagem->entraProduto("QUEIJO"), devices::Pesagem::Busca::Achado);
    // 10 g never sells by itself, however many readings.
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(pesagem->recebePeso(0.010));

    devices::Pesagem outra(*venda, *localiza, telas);
    outra.defineProduto(*localiza->buscaprodutocodigo(queijo));
    // A zero reading only holds its slot until a weight comes.
    EXPECT_FALSE(outra.recebePeso(0));
    EXPECT_DOUBLE_EQ(outra.leituras()[0], 0);
    for (double kg : {0.350, 0.352, 0.350, 0.350, 0.350}) EXPECT_FALSE(outra.recebePeso(kg));
    EXPECT_EQ(outra.leituras(), (std::array<double, 5>{0.350, 0.352, 0.350, 0.350, 0.350}));
    // Full: the slots stay, the weight shown follows the scale.
    EXPECT_FALSE(outra.recebePeso(0.360));
    EXPECT_DOUBLE_EQ(outra.leituras()[4], 0.350);
    ASSERT_TRUE(outra.vender());
    const auto linhas = linhasVenda();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(milesimos(linhas[0]["qtde"]), 360);

    // Without a product five equal readings sell nothing.
    devices::Pesagem semProduto(*venda, *localiza, telas);
    for (int i = 0; i < 4; ++i) semProduto.recebePeso(0.5);
    EXPECT_FALSE(semProduto.recebePeso(0.5));
}

TEST_P(Pesagem_, VenderSemPesoOuSemPrecoERecusado) {
    ASSERT_EQ(pesagem->entraProduto("QUEIJO"), devices::Pesagem::Busca::Achado);
    prompt.esperaAlerta("Não é possível vender esse ítem !");
    EXPECT_FALSE(pesagem->vender());

    // A product without price: the automatic sale is refused once, not at
    // every reading that follows.
    const int brinde = produto({.ref = "BRINDE", .descricao = "BRINDE", .venda = 0});
    devices::Pesagem p(*venda, *localiza, telas);
    p.defineProduto(*localiza->buscaprodutocodigo(brinde));
    for (int i = 0; i < 4; ++i) p.recebePeso(0.2);
    ASSERT_TRUE(p.recebePeso(0.2));
    prompt.esperaAlerta("Não é possível vender esse ítem !");
    EXPECT_FALSE(p.vender());
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(p.recebePeso(0.2));
    EXPECT_TRUE(linhasVenda().empty());
}

TEST_P(Pesagem_, ProdutoPorCodigoEtiquetaOuPesquisa) {
    const int pesado = produto({.ref = "PRESUNTO", .descricao = "PRESUNTO FATIADO", .venda = 30,
                                .codigo_balanca = 123});
    // A scale label finds its product by the label's code.
    ASSERT_EQ(pesagem->entraProduto(saletest::ean("200123000150")), devices::Pesagem::Busca::Achado);
    EXPECT_EQ(pesagem->codigoProduto(), pesado);
    ASSERT_EQ(pesagem->entraProduto("7890000000017"), devices::Pesagem::Busca::Achado);
    EXPECT_EQ(pesagem->codigoProduto(), queijo);

    // No text: the search of products sold in fractions.
    telas.pesquisas << pesado;
    ASSERT_EQ(pesagem->entraProduto(""), devices::Pesagem::Busca::Achado);
    EXPECT_EQ(pesagem->codigoProduto(), pesado);
    ASSERT_EQ(telas.filtros.size(), 1u);
    EXPECT_TRUE(telas.filtros[0].condicao.contains("inteiro")) << telas.filtros[0].condicao.toStdString();

    prompt.esperaAlerta("O item solicitado não foi encontrado !");
    EXPECT_EQ(pesagem->entraProduto("NADA DISSO"), devices::Pesagem::Busca::NaoAchado);
    EXPECT_EQ(pesagem->codigoProduto(), 0);
    EXPECT_DOUBLE_EQ(pesagem->preco(), 0);
}

// The whole road: a Toledo scale on the port, five stable readings, the
// weighed line in `venda` as the sale grid and the closing read it.
TEST_P(Pesagem_, PesoDaBalancaChegaALinhaDaVenda) {
    BalancaSimulada balanca;
    ASSERT_TRUE(balanca.pronta());
    for (int i = 0; i < 5; ++i) balanca.responde(quadro("00350"));
    devices::LeitorBalanca leitor;
    ASSERT_TRUE(leitor.ativa(configPorta(balanca, kToledo)));
    ASSERT_EQ(pesagem->entraProduto("QUEIJO"), devices::Pesagem::Busca::Achado);

    bool vende = false;
    for (int i = 0; i < 5 && !vende; ++i) {
        const Resultado r = pede(leitor, 5000);
        ASSERT_TRUE(r.leu);
        vende = pesagem->recebePeso(r.leitura.kg);
    }
    ASSERT_TRUE(vende);
    ASSERT_TRUE(pesagem->vender());

    const auto linhas = linhasVenda();
    ASSERT_EQ(linhas.size(), 1u);
    const auto& l = linhas[0];
    EXPECT_EQ(l["codigo"].toInt(), queijo);
    EXPECT_EQ(l["ref"].toString(), "QUEIJO");
    EXPECT_EQ(milesimos(l["qtde"]), 350);
    EXPECT_EQ(centavos(l["valor"]), 3990);
    EXPECT_EQ(centavos(l["liquidou"]), 3990);
    EXPECT_DOUBLE_EQ(l["liquido"].toDouble(), 13.965);
    EXPECT_DOUBLE_EQ(l["bruto"].toDouble(), 13.965);
    EXPECT_EQ(centavos(l["custo"]), 2000);
    EXPECT_EQ(l["tipo"].toInt(), 0);
    EXPECT_EQ(l["nome_vendedor"].toString(), "ANA CAIXA");
    EXPECT_EQ(l["nome_cliente"].toString(), "JOANA SILVA");
    EXPECT_TRUE(l["codigocli"].isNull());

    // The sale's total is the line as recorded, to the cent.
    venda->soma();
    EXPECT_EQ(venda->totais().textoTotal(), "13,96");  // ABNT: 13,965 to the even cent
}

BALCORA_ON_BOTH_BACKENDS(Pesagem_);

}  // namespace
}  // namespace balcora::devicestest
