/*
 * Checks the activity log writer. RegistroAtividades takes the working folder, a terminal name, an
 * operator record and a test environment that supplies the clock and the disk. Each registralog
 * call appends one line to a qov_log file named after the current day, and a failed write throws
 * ErroLog.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/registralog.h"
#include "support/ambienteteste.h"

using namespace balcora;

namespace {

// A file that cannot be opened reads as "<missing>", so it fails the comparison visibly instead of
// matching empty text.
QString read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
}

TEST(ActivityLog, OneFilePerDayWithTheExactLine) {
    QTemporaryDir dir;
    data::Operador op;  // before anyone logged in: 0 and no name
    testsupport::AmbienteTeste amb(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 58)));
    link::RegistroAtividades log(dir.path(), "CAIXA01", op, amb);
    log.registralog("ENTRADA NO WQ.");
    // The operator is changed after the log was built, and the next line shows the new values, so
    // the operator is read at each write.
    op.quemfez = 2;
    op.nomequemfez = "BETO GERENTE";
    log.registralog("ABERTURA DA GAVETA MANUALMENTE");
    // Three seconds after 23:59:58 is 00:00:01 of the following day, so the third line goes to
    // that day's file.
    amb.avanca(3);
    log.registralog("ENCERRADA A EXECUÇÃO DO MÓDULO");

    // Each line has the prefix, the day-month-year time, the terminal, the message, and then the
    // operator number, a space and the name. With no operator the name is empty, which leaves a
    // trailing space.
    EXPECT_EQ(read(dir.filePath("qov_log/WQ_log_20261214.txt")),
              "W.Q. 14-12-2026 23:59:58:CAIXA01:ENTRADA NO WQ.:0 \n"
              "W.Q. 14-12-2026 23:59:58:CAIXA01:ABERTURA DA GAVETA MANUALMENTE:2 BETO GERENTE\n");
    EXPECT_EQ(read(dir.filePath("qov_log/WQ_log_20261215.txt")),
              QString("W.Q. 15-12-2026 00:00:01:CAIXA01:ENCERRADA A EXECUÇÃO DO MÓDULO:2 BETO GERENTE\n"));
}

TEST(ActivityLog, AFileThatCannotBeWrittenIsAnError) {
    QTemporaryDir dir;
    data::Operador op;
    // The log folder's place is taken by a plain file.
    QFile blocker(dir.filePath("qov_log"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testsupport::AmbienteTeste amb;
    link::RegistroAtividades log(dir.path(), "CAIXA01", op, amb);
    EXPECT_THROW(log.registralog("ENTRADA NO WQ."), link::ErroLog);
}

TEST(ActivityLog, ADiskThatFillsUpMidLineIsAnErrorAndLeavesNoHalfLine) {
    QTemporaryDir dir;
    data::Operador op;
    testsupport::AmbienteTeste amb;
    link::RegistroAtividades log(dir.path(), "CAIXA01", op, amb);
    log.registralog("ENTRADA NO WQ.");
    const QString antes = read(log.arquivoDoDia(amb.hoje()));
    // The disk fills partway through the next line. The test expects exactly one failure and the
    // day's file exactly as it was, with no half line.
    amb.discoCheioApos(10);
    EXPECT_THROW(log.registralog("ABERTURA DA GAVETA MANUALMENTE"), link::ErroLog);
    EXPECT_EQ(amb.falhas(), 1);
    EXPECT_EQ(read(log.arquivoDoDia(amb.hoje())), antes);
}

}  // namespace
