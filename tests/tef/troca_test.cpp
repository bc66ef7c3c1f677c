// The file exchange against the simulated TEF client (tests/fakes/teffalso):
// the request on disk, the client in the exchange folder, answers on time,
// late, half-written or never, a client that stays running, and the
// operator giving up.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "data/acesso.h"
#include "link/registralog.h"
#include "support/ambienteteste.h"
#include "tef/clientetef.h"
#include "tef/simulador.h"

using namespace balcora;
using namespace balcora::tef;
using balcora::teftest::TefSimulado;

namespace {

RequisicaoTef venda1234() {
    RequisicaoTef r;
    r.valor = 1234.5;
    r.rede = "REDECARD";
    r.tipo_operacao = "01";
    r.cnpj_do_usuario = "11222333000181";
    return r;
}

// Gives up after `olhadas` looks; `antes` runs before answering.
class Desiste : public EsperaTef {
public:
    explicit Desiste(int olhadas, std::function<void()> antes = {})
        : olhadas_(olhadas), antes_(std::move(antes)) {}
    bool continua(qint64) override {
        if (++vistas < olhadas_) return true;
        if (antes_) antes_();
        return false;
    }
    int vistas = 0;

private:
    int olhadas_;
    std::function<void()> antes_;
};

class TrocaTef : public ::testing::Test {
protected:
    QString leLog() const {
        QFile f(log.arquivoDoDia(amb.hoje()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TefSimulado sim;
    QTemporaryDir trabalho;
    data::Operador operador;
    testsupport::AmbienteTeste amb;
    link::RegistroAtividades log{trabalho.path(), "CAIXA01", operador, amb};
    ClienteTef cliente{sim.config(), &log, amb};
    SemDesistencia semDesistir;
};

TEST_F(TrocaTef, ApprovalWithTheRequestOnDiskAndTheClientInTheExchangeFolder) {
    sim.cenario({"resposta=aprova"});
    // A stale answer of an earlier sale is never taken for this one.
    sim.escreveResposta(teftest::respostaAprovada("STALE"));
    const QString antes = QDir::currentPath();

    ASSERT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu);
    EXPECT_EQ(QDir::currentPath(), antes);
    EXPECT_EQ(sim.requisicao(),
              QByteArray("[TEF]\r\noperacao=VENDA\r\nvalor=      1.234,50\r\nrede=REDECARD\r\n"
                         "tipo_financiamento=00\r\ntipo_operacao=01\r\ncnpj_do_usuario=11222333000181\r\n"));
    const QStringList t = sim.transcricao();
    EXPECT_TRUE(t.contains("pasta " + QDir(sim.pasta()).canonicalPath())) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains("resposta_antiga nao"));
    EXPECT_TRUE(t.contains("requisicao ok"));
    EXPECT_TRUE(t.contains("valor 1.234,50"));

    TRetorno_TEF r;
    ASSERT_TRUE(cliente.leretornotef(r));
    EXPECT_EQ(r.NSU, "000123456");
    EXPECT_EQ(r.Codigo_de_autorizacao, "A1B2C3");
    EXPECT_EQ(r.Nome_do_Produto, "CRÉDITO À VISTA");
    EXPECT_EQ(r.Nome_do_cartao_padronizado, "MASTERCARD");
    EXPECT_DOUBLE_EQ(r.valor, 1234.5);
    EXPECT_EQ(leLog(), "");  // an ordinary approval is not an event of the log
}

TEST_F(TrocaTef, AnswersThatAreNotApprovals) {
    struct Caso {
        const char* cenario;
        const char* nsu;
        const char* autorizacao;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"resposta=aprova_sem_autorizacao", "000123456", "", "TRANSAÇÃO APROVADA"},
        {"resposta=recusa", "", "", "TRANSAÇÃO NEGADA"},
    };
    for (const Caso& c : casos) {
        sim.cenario({c.cenario});
        ASSERT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu) << c.cenario;
        TRetorno_TEF r;
        ASSERT_TRUE(cliente.leretornotef(r));
        EXPECT_EQ(r.NSU, c.nsu) << c.cenario;
        EXPECT_EQ(r.Codigo_de_autorizacao, c.autorizacao) << c.cenario;
        EXPECT_EQ(r.Mensagem_ao_operador, c.mensagem) << c.cenario;
    }
}

TEST_F(TrocaTef, AHalfWrittenAnswerIsReadOnlyWhenWhole) {
    // The client stops in the middle of the NSU line for a second.
    sim.cenario({"resposta=meio", "pausa_ms=1000", "fica=1"});
    ASSERT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu);
    TRetorno_TEF r;
    ASSERT_TRUE(cliente.leretornotef(r));
    EXPECT_EQ(r.NSU, "000123456");
    EXPECT_EQ(r.Codigo_de_autorizacao, "A1B2C3");
}

// The client pauses between two lines, before the NSU: what is there ends in
// a line break and reads as a refusal, but the client is still writing.
TEST_F(TrocaTef, AnAnswerWithoutNsuFromARunningClientIsGivenTimeToFinish) {
    sim.cenario({"resposta=meio", "corte=linha", "pausa_ms=1000", "fica=1"});
    ASSERT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu);
    TRetorno_TEF r;
    ASSERT_TRUE(cliente.leretornotef(r));
    EXPECT_EQ(r.NSU, "000123456");
}

// A refusal was taken, then the client writes an approval after all: the
// next exchange logs it before it goes. An approval that was taken is not
// logged again when the next exchange finds it.
TEST_F(TrocaTef, AnApprovalAfterARefusalIsLoggedByTheNextExchange) {
    sim.cenario({"resposta=recusa"});
    ASSERT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu);
    sim.escreveResposta(teftest::respostaAprovada("778"));
    sim.cenario({"resposta=aprova"});
    ASSERT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu);
    EXPECT_TRUE(leLog().contains(":TEF APROVADO APOS ABANDONO REDE:CIELO NSU:778 ")) << leLog().toStdString();

    sim.cenario({"resposta=recusa"});
    ASSERT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu);
    EXPECT_EQ(leLog().count("APOS ABANDONO"), 1) << leLog().toStdString();
}

TEST_F(TrocaTef, ALateAnswerWithinTheLimitIsWaitedFor) {
    sim.cenario({"resposta=aprova", "atraso_ms=1500"});
    Desiste nunca(1000);
    ASSERT_EQ(cliente.solicitatef(venda1234(), nunca), ResultadoTef::Respondeu);
    EXPECT_GE(nunca.vistas, 10);  // a look every 100 ms
    TRetorno_TEF r;
    ASSERT_TRUE(cliente.leretornotef(r));
    EXPECT_TRUE(r.aprovado());
}

TEST_F(TrocaTef, NoAnswerWithinTheLimitStopsTheClientAndIsLogged) {
    auto cfg = sim.config();
    cfg.tempoLimiteMs = 1000;
    cliente.setConfig(cfg);
    sim.cenario({"resposta=aprova", "atraso_ms=10000"});
    EXPECT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::TempoEsgotado);
    EXPECT_FALSE(cliente.clienteRodando());
    EXPECT_TRUE(sim.transcricao().contains("parado"));
    EXPECT_TRUE(leLog().contains(":TEF SEM RESPOSTA NO TEMPO LIMITE R$ 1.234,50:")) << leLog().toStdString();
}

TEST_F(TrocaTef, AClientThatEndsWithoutAnswerLeavesTheWaitToTheLimit) {
    auto cfg = sim.config();
    cfg.tempoLimiteMs = 800;
    cliente.setConfig(cfg);
    sim.cenario({"resposta=nenhuma"});
    EXPECT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::TempoEsgotado);
    EXPECT_FALSE(sim.temResposta());
}

TEST_F(TrocaTef, TheOperatorGivesUpAndALaterApprovalIsLoggedByTheNextExchange) {
    sim.cenario({"resposta=nenhuma", "fica=1"});
    Desiste desiste(3);
    EXPECT_EQ(cliente.solicitatef(venda1234(), desiste), ResultadoTef::Desistiu);
    EXPECT_EQ(desiste.vistas, 3);
    EXPECT_FALSE(cliente.clienteRodando());
    EXPECT_EQ(sim.transcricao().last(), "parado");
    EXPECT_TRUE(leLog().contains(":TEF ABANDONADO PELO OPERADOR R$ 1.234,50:"));

    // The charge went through after all: the answer turns up late.
    sim.escreveResposta(teftest::respostaAprovada("777"));
    sim.cenario({"resposta=recusa"});
    EXPECT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu);
    EXPECT_TRUE(leLog().contains(":TEF APROVADO APOS ABANDONO REDE:CIELO NSU:777 AUT:998877 R$ 1.234,50:"))
        << leLog().toStdString();
    EXPECT_TRUE(sim.transcricao().contains("resposta_antiga nao"));
    // Card number and holder never reach the log.
    EXPECT_FALSE(leLog().contains("5555666677778888"));
    EXPECT_FALSE(leLog().contains("MARIA DAS DORES"));
}

TEST_F(TrocaTef, AnApprovalThatCameWhileTheOperatorWasGivingUpIsKept) {
    sim.cenario({"resposta=aprova", "espera_arquivo=libera"});
    // The operator reads the warning while the client answers.
    Desiste desiste(1, [&] {
        QFile(sim.pasta() + "/libera").open(QIODevice::WriteOnly);
        for (int i = 0; i < 500 && !sim.transcricao().contains("fim"); ++i) QThread::msleep(10);
    });
    EXPECT_EQ(cliente.solicitatef(venda1234(), desiste), ResultadoTef::Respondeu);
    TRetorno_TEF r;
    ASSERT_TRUE(cliente.leretornotef(r));
    EXPECT_EQ(r.NSU, "000123456");
    const QString l = leLog();
    EXPECT_TRUE(l.contains(":TEF APROVADO APOS DESISTENCIA DO OPERADOR REDE:REDECARD NSU:000123456 "
                           "AUT:A1B2C3 R$ 1.234,50:"))
        << l.toStdString();
    EXPECT_FALSE(l.contains("4111111111111111"));
    EXPECT_FALSE(l.contains("JOSÉ DA SILVA"));
}

TEST_F(TrocaTef, AClientLeftRunningIsAskedToStopBeforeTheNextRequest) {
    sim.cenario({"resposta=aprova", "fica=1"});
    ASSERT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu);
    EXPECT_TRUE(cliente.clienteRodando());  // the answer was taken without waiting for its end

    sim.cenario({"resposta=aprova"});
    ASSERT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu);
    const QStringList t = sim.transcricao();
    const int segundo = int(t.lastIndexOf("inicio"));
    ASSERT_GT(segundo, 0);
    EXPECT_EQ(t.at(segundo - 1), "parado") << t.join('|').toStdString();
}

TEST_F(TrocaTef, AClientThatIgnoresTheRequestToStopIsEnded) {
    sim.cenario({"resposta=aprova", "fica=1", "ignora_parada=1"});
    ASSERT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::Respondeu);
    ASSERT_TRUE(cliente.clienteRodando());
    cliente.paraCliente();
    EXPECT_FALSE(cliente.clienteRodando());
}

TEST_F(TrocaTef, FailuresBeforeTheWait) {
    auto cfg = sim.config();
    cfg.programa = sim.pasta() + "/nao-existe";
    cliente.setConfig(cfg);
    EXPECT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::NaoIniciou);

    cfg.pasta.clear();
    cliente.setConfig(cfg);
    EXPECT_EQ(cliente.solicitatef(venda1234(), semDesistir), ResultadoTef::SemPasta);
    TRetorno_TEF r;
    r.NSU = "intocado";
    EXPECT_FALSE(cliente.leretornotef(r));
    EXPECT_EQ(r.NSU, "intocado");
}

TEST(ConfigTef, FromThePathRow) {
    auto nomes = std::make_shared<const QStringList>(
        QStringList{"TEF_Pasta_Integrar", "TEF_Programa", "TEF_Tempo_Limite"});
    const ConfigTef c = ConfigTef::doPath(data::Row(nomes, {"C:\\TEF\\", QVariant(), 90}));
    EXPECT_EQ(c.pasta, "C:/TEF");
    EXPECT_EQ(c.programaEfetivo(), "C:/TEF/tef.exe");
    EXPECT_EQ(c.arquivoRequisicao(), "C:/TEF/req/tef.txt");
    EXPECT_EQ(c.arquivoResposta(), "C:/TEF/resp/tef.txt");
    EXPECT_EQ(c.tempoLimiteMs, 90000);
    EXPECT_EQ(c.intervaloMs, 500);

    // A `path` table without the optional columns.
    auto so = std::make_shared<const QStringList>(QStringList{"TEF_Pasta_Integrar"});
    const ConfigTef d = ConfigTef::doPath(data::Row(so, {"/srv/tef"}));
    EXPECT_EQ(d.programaEfetivo(), "/srv/tef/tef.exe");
    EXPECT_EQ(d.tempoLimiteMs, 180000);
}

}  // namespace
