// The sale screen's status line as its logic unit computes it: the notes
// still open, the receipt printer from the settings, the shift from the
// shift's own opening, what the start-up treatment settled, and the
// authority's probe (against a local listener and a closed port).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>

#include "app/estadoterminal.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "support/loja.h"
#include "support/testdb.h"

using namespace balcora;
using namespace balcora::app;

namespace {

// The shift reads this fixed clock, so the opening time the turno field shows is known in advance,
// to the minute.
const QDateTime kAgora(QDate(2025, 1, 15), QTime(8, 5, 30));

class LinhaEstado : public testsupport::LojaFixture {
  protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Printer name and model 1 in the local settings; model 1 matches iescpos's one row, whose
        // description joins the name in the field.
        dblocal().insert("path", {{"WQ_Nome_Impressora_80mm", "BALCAO80"}, {"WQ_Impressora_modelo", 1}});
        dblocal().insert("iescpos", {{"codigo", 1}, {"descricao", "EPSON TM-T20"}});
        loja().funcionario(3, "ANA CAIXA");
        turno = std::make_unique<cash::Turno>(db(), "CAIXA01", "10.0.0.7", [] { return kAgora; });
    }
    // A new EstadoTerminal each call, so the fields reflect the databases as they are now.
    QList<CampoEstado> campos() { return EstadoTerminal(db(), dblocal(), *turno).campos(); }
    CampoEstado campo(const QList<CampoEstado>& c, const QString& nome) {
        for (const CampoEstado& x : c)
            if (x.nome == nome) return x;
        // A field not in the list comes back default-built, so a comparison against it fails
        // instead of crashing.
        return {};
    }
    // Each named mark is set true; marks not named keep the column's default.
    void nota(int numero, std::initializer_list<const char*> marcas) {
        data::Values v{{"numero", numero}, {"nfce_numero", numero}, {"nfce_data_emissao", kAgora.date()}};
        for (const char* m : marcas) v.emplace_back(QString::fromLatin1(m), true);
        db().insert("nfce", v);
    }

    std::unique_ptr<cash::Turno> turno;
};

TEST_P(LinhaEstado, EveryFieldReadNow) {
    // Notes in every state: only the two never settled are open.
    nota(1, {"NFCe_Transmitida"});
    nota(2, {"NFCe_Transmitida", "NFCE_Emitida_em_Contingencia"});
    nota(3, {"NFCE_Numero_Inutilizado"});
    nota(4, {"NFCe_Transmitida", "nfce_cancelada"});
    nota(5, {"NFCe_Denegada", "NFCe_Transmitida", "NFCe_Arquivada"});
    nota(6, {"NFCe_Arquivada"});
    nota(7, {"NFCE_Emitida_em_Contingencia"});
    nota(8, {});
    // Notes 7 and 8 are the only ones with none of the transmitted, voided-number or archived
    // marks, and the count of 2 is theirs; contingency alone leaves note 7 open.
    EXPECT_EQ(notasPendentes(db()), 2);

    QList<CampoEstado> c = campos();
    // Before any probe the authority field reads as checking, with no alert. Open notes and no
    // open shift are both alerted. There is no aviso field yet.
    EXPECT_EQ(c, (QList<CampoEstado>{
                     {"sefaz", "SEFAZ: verificando...", false},
                     {"pendentes", "NFC-e pendentes: 2", true},
                     {"impressora", "Impressora: BALCAO80 - EPSON TM-T20", false},
                     {"turno", "Sem turno aberto", true},
                 }));

    // The shift as its opening wrote it; the start-up treatment's summary.
    ASSERT_TRUE(turno->abreturno(3));
    // Marking notes 7 and 8 transmitted takes the count to 0 and clears its alert.
    db().exec("UPDATE nfce SET NFCe_Transmitida=? WHERE numero IN (7, 8)", {true});
    EstadoTerminal estado(db(), dblocal(), *turno);
    estado.defineSefaz(Sefaz::Acessivel);
    estado.defineAbertura("1 enviada, 1 ainda pendente");
    c = estado.campos();
    EXPECT_EQ(campo(c, "sefaz"), (CampoEstado{"sefaz", "SEFAZ: acessível", false}));
    EXPECT_EQ(campo(c, "pendentes"), (CampoEstado{"pendentes", "NFC-e pendentes: 0", false}));
    EXPECT_EQ(campo(c, "turno").texto,
              QStringLiteral("Turno %1 aberto desde 15/01/2025 08:05 por 3 ANA CAIXA")
                  .arg(turno->estado().turno_numero));
    EXPECT_FALSE(campo(c, "turno").alerta);
    // The aviso field appears only once defineAbertura gives a summary, and it is always alerted.
    EXPECT_EQ(campo(c, "aviso"),
              (CampoEstado{"aviso", "NFC-e na abertura: 1 enviada, 1 ainda pendente", true}));
    estado.defineSefaz(Sefaz::Inacessivel);
    // A failed probe is alerted, and the authority field stays first in the list.
    EXPECT_EQ(estado.campos().first(), (CampoEstado{"sefaz", "SEFAZ: sem comunicação", true}));
}

TEST_P(LinhaEstado, ThePrinterAsTheSettingsNameIt) {
    struct Caso {
        QString impressora;
        int modelo;
        CampoEstado esperado;
    };
    // An empty name is alerted. Model 0 means none and is shown without alert. Model 4 has no row
    // in iescpos and is alerted.
    const Caso casos[] = {
        {"BALCAO80", 1, {"impressora", "Impressora: BALCAO80 - EPSON TM-T20", false}},
        {"", 1, {"impressora", "Impressora: não configurada", true}},
        {"socket://10.0.0.9:9100", 0, {"impressora", "Impressora: socket://10.0.0.9:9100 (sem modelo)", false}},
        {"BALCAO80", 4, {"impressora", "Impressora: BALCAO80 (modelo 4 não cadastrado)", true}},
    };
    for (const Caso& c : casos) {
        dblocal().exec("UPDATE path SET WQ_Nome_Impressora_80mm=?, WQ_Impressora_modelo=?",
                        {c.impressora, c.modelo});
        EXPECT_EQ(campo(campos(), "impressora"), c.esperado) << qPrintable(c.impressora);
    }
}

// Runs each case on both database backends.
BALCORA_ON_BOTH_BACKENDS(LinhaEstado);

// The probe answers yes for a port that listens and no for one that does
// not, on the screen's thread or in the background.
TEST(SondaSefaz, ReachableOnlyWhereSomethingListens) {
    QTcpServer ouvinte;
    ASSERT_TRUE(ouvinte.listen(QHostAddress::LocalHost));
    // Listening on a port and then closing it gives an address where nothing listens.
    const QString aberto = QStringLiteral("127.0.0.1:%1").arg(ouvinte.serverPort());
    QTcpServer fechado;
    ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost));
    const QString semNinguem = QStringLiteral("127.0.0.1:%1").arg(fechado.serverPort());
    fechado.close();

    EXPECT_TRUE(sondaSefaz(aberto));
    EXPECT_FALSE(sondaSefaz(semNinguem));

    QObject contexto;
    QList<bool> respostas;
    QEventLoop laco;
    // Both background probes run at once and answer in any order, hence the sort before comparing;
    // the loop ends on the second answer.
    for (const QString& alvo : {aberto, semNinguem})
        sondaSefazAoFundo(alvo, &contexto, [&](bool ok) {
            respostas << ok;
            if (respostas.size() == 2) laco.quit();
        });
    // If an answer never comes, the loop still ends after a minute and the comparison fails.
    QTimer::singleShot(60000, &laco, &QEventLoop::quit);  // a guard, not a measure
    laco.exec();
    std::sort(respostas.begin(), respostas.end());
    EXPECT_EQ(respostas, (QList<bool>{false, true}));
}

}  // namespace
