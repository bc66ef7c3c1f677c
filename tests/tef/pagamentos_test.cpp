// The card payments of the sale in progress through the simulated TEF
// client: what reaches the payment lines, what the operator sees, and that
// a card is never charged twice.
#include <gtest/gtest.h>

#include <QFile>

#include "data/acesso.h"
#include "link/registralog.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"
#include "tef/lojatef.h"
#include "tef/cartao.h"
#include "tef/pagamentostef.h"
#include "tef/simulador.h"

using namespace balcora;
using namespace balcora::tef;

namespace {

class PagamentosTefTest : public teftest::LojaTef {
protected:
    void SetUp() override {
        LojaTef::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cliente_ = std::make_unique<ClienteTef>(sim.config(), &log, amb);
        tef_ = std::make_unique<PagamentosTef>(db(), dblocal(), *cliente_, &log);
    }
    void TearDown() override {
        tef_.reset();
        cliente_.reset();
        LojaTef::TearDown();
    }

    qint64 linha(const QString& forma, int evento, double valor) {
        dblocal().insert("venda1", {{"venc", QDate(2026, 3, 14)}, {"valor", valor}, {"forma", forma},
                                    {"pgto", true}, {"evento", evento}, {"saldo", valor}});
        return dblocal().scalar("SELECT max(rowid) FROM venda1").toLongLong();
    }
    data::Row le(qint64 rowid) { return *dblocal().selectOne("SELECT * FROM venda1 WHERE rowid = ?", {rowid}); }
    QString leLog() const {
        QFile f(log.arquivoDoDia(amb.hoje()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    teftest::TefSimulado sim;
    QTemporaryDir trabalho;
    data::Operador operador;
    testsupport::AmbienteTeste amb;
    link::RegistroAtividades log{trabalho.path(), "CAIXA01", operador, amb};
    SemDesistencia espera;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<ClienteTef> cliente_;
    std::unique_ptr<PagamentosTef> tef_;
};

TEST_P(PagamentosTefTest, ACashOnlySaleNeverStartsTheClient) {
    linha("DINHEIRO", 0, 50);
    EXPECT_TRUE(tef_->finalizaTef(prompt, espera));
    EXPECT_EQ(sim.inicios(), 0);
    EXPECT_TRUE(sim.requisicao().isEmpty());
}

TEST_P(PagamentosTefTest, AnApprovalFillsTheLineWithTheCardGroupOfTheNfce) {
    linha("DINHEIRO", 0, 20);
    const qint64 cartao = linha("CARTAO CREDITO TEF", 2, 1234.5);
    sim.cenario({"resposta=aprova", "bandeira=Visa Electron"});

    ASSERT_TRUE(tef_->finalizaTef(prompt, espera));
    EXPECT_EQ(sim.inicios(), 1);
    // The form's network and operation, the shop's CNPJ.
    EXPECT_EQ(sim.requisicao(),
              QByteArray("[TEF]\r\noperacao=VENDA\r\nvalor=      1.234,50\r\nrede=REDECARD\r\n"
                         "tipo_financiamento=00\r\ntipo_operacao=01\r\ncnpj_do_usuario=11222333000181\r\n"));
    const data::Row l = le(cartao);
    EXPECT_EQ(l["NSU"].toString(), "000123456");
    EXPECT_EQ(l["rede"].toString(), "REDECARD");
    EXPECT_EQ(l["Nome_do_Produto"].toString(), "CRÉDITO À VISTA");
    EXPECT_EQ(l["cAut"].toString(), "A1B2C3");
    EXPECT_EQ(l["tipo_integracao"].toInt(), IntegracaoTef);
    EXPECT_EQ(l["cnpj_integradora"].toString(), "60746948000112");
    EXPECT_EQ(l["bandeira_cartao"].toInt(), 0);  // Visa
    EXPECT_EQ(tef_->nsusAprovados(), QStringList{"000123456"});
    EXPECT_TRUE(prompt.mostrados().isEmpty());
}

TEST_P(PagamentosTefTest, AnApprovalWithoutAuthorisationCodeLeavesItEmpty) {
    const qint64 cartao = linha("CARTAO CREDITO TEF", 2, 10);
    sim.cenario({"resposta=aprova_sem_autorizacao", "bandeira=BANDEIRA NOVA"});
    ASSERT_TRUE(tef_->processatef(espera));
    const data::Row l = le(cartao);
    EXPECT_EQ(l["NSU"].toString(), "000123456");
    EXPECT_EQ(l["cAut"].toString(), "");
    EXPECT_EQ(l["bandeira_cartao"].toInt(), kBandeiraOutros);  // a brand of no list, no form brand
}

TEST_P(PagamentosTefTest, DeclinedOrUnansweredTheOperatorSeesWhyAndTheLineStaysAsItWas) {
    struct Caso {
        QStringList cenario;
        QString motivo;
    };
    auto cfg = sim.config();
    cfg.tempoLimiteMs = 800;
    cliente_->setConfig(cfg);
    const Caso casos[] = {
        {{"resposta=recusa"}, "TRANSAÇÃO NEGADA"},
        {{"resposta=nenhuma"}, mensagemResultado(ResultadoTef::TempoEsgotado)},
    };
    const qint64 cartao = linha("CARTAO CREDITO TEF", 2, 1234.5);
    for (const Caso& c : casos) {
        sim.cenario(c.cenario);
        prompt.esperaAlerta(kFalhaTef);
        EXPECT_FALSE(tef_->finalizaTef(prompt, espera));
        prompt.verify();
        EXPECT_EQ(prompt.mostrados().last(), "alerta: " + kFalhaTef + " / " + c.motivo);
        const data::Row l = le(cartao);
        EXPECT_TRUE(l["NSU"].isNull());
        EXPECT_TRUE(l["tipo_integracao"].isNull());
        EXPECT_DOUBLE_EQ(l["valor"].toDouble(), 1234.5);
    }
    EXPECT_EQ(prompt.beeps(), 2);
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda1").toInt(), 1);
}

TEST_P(PagamentosTefTest, ALineThatAlreadyHasAnNsuIsNeverSentAgain) {
    const qint64 cartao = linha("CARTAO CREDITO TEF", 2, 1234.5);
    sim.cenario({"resposta=aprova"});
    ASSERT_TRUE(tef_->processatef(espera));
    ASSERT_EQ(sim.inicios(), 1);
    // The recording failed; F12 again.
    sim.cenario({"resposta=aprova", "nsu=999999"});
    EXPECT_TRUE(tef_->finalizaTef(prompt, espera));
    EXPECT_EQ(sim.inicios(), 1);
    EXPECT_EQ(le(cartao)["NSU"].toString(), "000123456");
}

TEST_P(PagamentosTefTest, DiscardingAnApprovedCardAsksAndLogsTheNsu) {
    // Without an approved line nothing is asked.
    linha("CARTAO CREDITO TEF", 2, 10);
    EXPECT_TRUE(tef_->podeDescartar(prompt));

    sim.cenario({"resposta=aprova"});
    ASSERT_TRUE(tef_->processatef(espera));
    prompt.esperaAlerta("NSU 000123456", false);
    EXPECT_FALSE(tef_->podeDescartar(prompt));
    prompt.verify();
    EXPECT_EQ(leLog(), "");

    prompt.esperaAlerta("Descartar os pagamentos", true);
    EXPECT_TRUE(tef_->podeDescartar(prompt));
    prompt.verify();
    const QString l = leLog();
    EXPECT_TRUE(l.contains(":PAGAMENTOS DESCARTADOS COM TEF APROVADO NSU:000123456:")) << l.toStdString();
    EXPECT_FALSE(l.contains("4111111111111111"));
}

BALCORA_ON_BOTH_BACKENDS(PagamentosTefTest);

}  // namespace
