// The cash shift of a terminal: finding its open shift, opening one, and
// the start-up check that lets only the shift's opener in.
#include "cash/turno.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/schemabuilder.h"
#include "support/scriptedprompt.h"
#include "support/loja.h"
#include "support/testdb.h"

using namespace balcora;
using testsupport::BothBackends;
using testsupport::ScriptedPrompt;

namespace {

// Fixed clock shared by every Turno and the log; the stored opening time keeps only whole seconds,
// so the opening test expects 09:05:03 and not the 420 ms.
const QDateTime kAgora(QDate(2024, 3, 7), QTime(9, 5, 3, 420));

// Employees 1 ANA and 2 BETO; terminal CAIXA01 at 10.0.0.7.
class Shift : public testsupport::LojaFixture {
protected:
    // Stops early when the fixture skipped the backend or already failed, so no employees are
    // inserted into a database that is not there.
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().funcionario(1, "ANA CAIXA");
        loja().funcionario(2, "BETO GERENTE");
    }
    // Each call builds a new Turno over the same database, so calling it again stands for a fresh
    // start of the terminal.
    cash::Turno turno() { return cash::Turno(db(), "CAIXA01", "10.0.0.7", [] { return kAgora; }); }
    // Inserts a shift opened the day before at 08:00. numero is not given, so the database assigns
    // it. fechou may be true, false or a typed null.
    void shift(const QString& terminal, int codigo, const QVariant& fechou) {
        db().insert("pdv", {{"codigo", codigo}, {"terminal", terminal}, {"dti", QDate(2024, 3, 6)},
                            {"hi", QTime(8, 0, 0)}, {"abriu", true}, {"fechou", fechou}});
    }
    int shifts() { return db().scalar("SELECT count(*) FROM pdv").toInt(); }
    // The lines of today's log.
    QStringList logged() {
        // A missing log file gives an empty list, which the start-up check reads as "no line
        // logged".
        QFile f(log.arquivoDoDia(kAgora.date()));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    data::Operador op;
    // The log writes into the temporary directory under the terminal's name, with the same clock
    // as the shift, so its daily file is found by kAgora's date.
    link::RegistroAtividades log{dir.path(), "CAIXA01", op, [] { return kAgora; }};
    ScriptedPrompt prompt;
};

// Only an unclosed row of this terminal is loaded, and a null fechou counts as unclosed. Of two
// unclosed rows, the one with the lower number wins, which is why aberto is read before the later
// row is inserted.
TEST_P(Shift, TheOpenShiftOfThisTerminalIsTheOneLoaded) {
    shift("CAIXA01", 2, true);   // closed
    shift("CAIXA02", 2, false);  // another workstation's
    shift("CAIXA01", 1, QVariant(QMetaType(QMetaType::Bool)));  // never stamped: still open
    const int aberto = db().scalar("SELECT max(numero) FROM pdv").toInt();
    shift("CAIXA01", 2, false);  // a later one for the same name

    auto t = turno();
    t.carregaturno();
    ASSERT_TRUE(t.turnoaberto());
    EXPECT_EQ(t.estado().turno_numero, aberto);
    EXPECT_EQ(t.estado().turno_quemabriu, 1);
    EXPECT_EQ(t.estado().turno_data, QDate(2024, 3, 6));
    EXPECT_EQ(t.estado().turno_hora, QTime(8, 0, 0));
    // The opener's name is the employee code, a space, then the employee's name.
    EXPECT_EQ(t.nomequemabriu(), "1 ANA CAIXA");

    // Once every row is closed, reloading finds no shift and the number falls back to 0.
    db().exec("UPDATE pdv SET fechou=?", {true});
    t.carregaturno();
    EXPECT_FALSE(t.turnoaberto());
    EXPECT_EQ(t.estado().turno_numero, 0);
}

TEST_P(Shift, OpeningWritesOneRowAndThenOnlyTheOpenerIsLetIn) {
    auto t = turno();
    t.carregaturno();
    ASSERT_TRUE(t.abreturno(1));
    auto r = db().selectOne("SELECT * FROM pdv");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value("codigo").toInt(), 1);
    EXPECT_EQ(r->value("terminal").toString(), "CAIXA01");
    EXPECT_EQ(r->value("serie").toString(), "10.0.0.7");
    EXPECT_EQ(r->value("dti").toDate(), kAgora.date());
    // The seconds survive and the milliseconds do not. The stored time also comes from the
    // injected clock, not the system time.
    EXPECT_EQ(r->value("hi").toTime(), QTime(9, 5, 3));
    EXPECT_TRUE(r->value("dtf").isNull());
    EXPECT_TRUE(r->value("hf").isNull());
    for (const char* c : {"entrada", "saida", "saldo"}) EXPECT_EQ(r->value(c).toDouble(), 0) << c;
    EXPECT_TRUE(r->value("abriu").toBool());
    EXPECT_FALSE(r->value("fechou").toBool());
    EXPECT_TRUE(t.turnoaberto());
    EXPECT_EQ(t.estado().turno_numero, r->value("numero").toInt());
    EXPECT_EQ(t.estado().turno_quemabriu, 1);

    // Opening again as the opener succeeds without a second row. Any other operator is refused
    // while this shift is open.
    EXPECT_TRUE(t.abreturno(1));
    EXPECT_FALSE(t.abreturno(2));
    EXPECT_EQ(shifts(), 1);

    // A fresh start finds the same shift.
    auto outra = turno();
    outra.carregaturno();
    EXPECT_EQ(outra.estado().turno_numero, t.estado().turno_numero);
}

TEST_P(Shift, TheOpenerWithoutAnEmployeeRowHasNoName) {
    shift("CAIXA01", 9, false);
    auto t = turno();
    t.carregaturno();
    // An opener with no employee row gives an empty name, not the bare code.
    EXPECT_EQ(t.nomequemabriu(), "");
}

TEST_P(Shift, TheStartUpCheck) {
    struct Caso {
        const char* nome;
        std::function<void()> antes;
        std::function<void(ScriptedPrompt&)> roteiro;
        bool segue;
        int turnos;  // rows of pdv afterwards
        // Expected text at the end of the one log line. When empty, no log file may exist at all.
        QString linha;  // log line's text, empty: none
    } casos[] = {
        {"no shift, the operator opens one", [] {},
         [](ScriptedPrompt& p) { p.esperaAlerta("Caixa Fechado. Deseja realizar abertura ?!", true); },
         true, 1, ""},
        {"no shift, the operator declines", [] {},
         [](ScriptedPrompt& p) { p.esperaAlerta("Caixa Fechado. Deseja realizar abertura ?!", false); },
         false, 0, "USUÁRIO NÃO CONFIRMOU ABERTURA DE NOVO TURNO."},
        {"another operator's shift", [this] { shift("CAIXA01", 2, false); },
         [](ScriptedPrompt& p) { p.esperaAlerta("O terminal foi aberto por 2 BETO GERENTE"); }, false, 1,
         "ACESSO DO USUÁRIO NÂO FOI POSSÍVEL. CAIXA COM TURNO ABERTO POR OUTRO USUÁRIO : 2 BETO GERENTE"},
        {"the operator's own shift", [this] { shift("CAIXA01", 1, false); },
         [](ScriptedPrompt&) {}, true, 1, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from an empty pdv and no log file for today, so one case's rows and
        // lines cannot leak into the next.
        db().exec("DELETE FROM pdv");
        QFile::remove(log.arquivoDoDia(kAgora.date()));
        c.antes();
        // The expected alerts are scripted before confere runs, and verify then checks that every
        // one of them was shown.
        c.roteiro(prompt);
        auto t = turno();
        EXPECT_EQ(t.confere(1, prompt, log), c.segue);
        prompt.verify();
        EXPECT_EQ(shifts(), c.turnos);
        // No case closes a shift. Refusing access or declining leaves rows as they were.
        EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv WHERE fechou IS TRUE").toInt(), 0);
        EXPECT_EQ(t.turnoaberto(), c.turnos == 1);
        const QStringList linhas = logged();
        if (c.linha.isEmpty()) {
            EXPECT_TRUE(linhas.isEmpty()) << linhas.join('\n').toStdString();
        } else {
            ASSERT_EQ(linhas.size(), 1);
            // Only the message and the fixed ":0 " suffix are checked, not the rest of the log
            // line's format.
            EXPECT_TRUE(linhas[0].endsWith(":" + c.linha + ":0 ")) << linhas[0].toStdString();
        }
    }
}

BALCORA_ON_BOTH_BACKENDS(Shift);

}  // namespace
