/*
 * Tests the manual drawer opening. abregaveta asks the prompt for a signature with access 215,
 * sends the configured model's drawer code through Impressao, and writes a line to the daily
 * activity log. The fixture creates model 1 (48 columns, with a drawer code) and model 2 (42
 * columns, none), plus two employees, and only employee 2 gets access 215. A capturing output
 * turns each job into one string so a case compares whole jobs.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "fixture.h"
#include "printing/gaveta.h"
#include "support/scriptedprompt.h"
#include "support/loja.h"
#include "support/testdb.h"
#include "trace.h"

using namespace balcora;
using namespace balcora::printing;
using namespace balcora::testprinting;

namespace {

class Gaveta : public testsupport::LojaFixture {
protected:
    struct Saida : SaidaImpressora {
        QStringList jobs;
        ResultadoEnvio envia(const QString& i, const QString& t, const QByteArray& b) override {
            // Joins printer, title and traced bytes into one string, so an expected job is a
            // single literal.
            jobs << i + " / " + t + " / " + trace(b).join(" | ");
            return {};
        }
    };
    void SetUp() override {
        LojaFixture::SetUp();
        insereModelo(dblocal(), 1, 48);
        insereModelo(dblocal(), 2, 42, false);
        insereLoja(db());
        loja().funcionario(1, "ANA CAIXA", {{"codenome", "ANA"}, {"senha", "1234"}});
        loja().funcionario(2, "BETO GERENTE", {{"codenome", "BETO"}, {"senha", "9999"}});
        // Only BETO (code 2) holds access 215, so a signature by BETO is accepted while the
        // operator, ANA, lacks it.
        db().insert("acessos", {{"codigo", 2}, {"acesso", 215}});
        op.Venda_Atendente_Codigo = 1;
    }
    QString log() {
        // The file name's date matches the fixed clock given to RegistroAtividades in the test.
        QFile f(dir.filePath("qov_log/WQ_log_20260309.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    testsupport::ScriptedPrompt prompt;
    data::Operador op;
    QTemporaryDir dir;
    Saida saida;
};

TEST_P(Gaveta, TheDrawerNeedsAccess215AndIsLogged) {
    struct Caso {
        const char* nome;
        int modelo;
        std::vector<testsupport::Tentativa> assinatura;
        QStringList jobs;
        QString linhaLog;
    };
    using T = testsupport::Tentativa;
    const std::vector<Caso> casos = {
        {"signed by the supervisor: the model's drawer code", 1, {T::digita("BETO", "9999")},
         {"BALCAO80 / NFCe - Comando / DRAWER 0 25 250 (no CR LF)"},
         "W.Q. 09-03-2026 10:00:00:CAIXA01:ABERTURA DA GAVETA MANUALMENTE:2 BETO GERENTE\n"},
        {"a model without a drawer code sends nothing, but the opening is logged", 2,
         {T::digita("BETO", "9999")}, {},
         "W.Q. 09-03-2026 10:00:00:CAIXA01:ABERTURA DA GAVETA MANUALMENTE:2 BETO GERENTE\n"},
        {"refused: nothing sent, nothing logged", 1, {T::cancela()}, {}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case re-points the configuration at its model and removes the previous log, so
        // output and log start empty.
        insereConfiguracao(dblocal(), "BALCAO80", c.modelo);
        QFile::remove(dir.filePath("qov_log/WQ_log_20260309.txt"));
        saida.jobs.clear();
        prompt.esperaSenha(215, c.assinatura);
        Impressao imp(dblocal(), db(), prompt, saida);
        // The fixed clock yields the "09-03-2026 10:00:00" stamp in the expected log line.
        link::RegistroAtividades registro(dir.path(), "CAIXA01", op,
                                          [] { return QDateTime(QDate(2026, 3, 9), QTime(10, 0)); });
        data::Acesso acesso(db(), prompt, op);
        // The result is true exactly when the opening was logged, including model 2, which sends
        // no job.
        EXPECT_EQ(abregaveta(acesso, imp, registro), !c.linhaLog.isEmpty());
        prompt.verify();
        EXPECT_EQ(saida.jobs, c.jobs);
        EXPECT_EQ(log(), c.linhaLog);
    }
}

}  // namespace

BALCORA_ON_BOTH_BACKENDS(Gaveta);
