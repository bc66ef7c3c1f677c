#pragma once
// The shop's file service program of the build, started on a free loopback
// port over the data folder `dados` (with `extra` arguments) for a test,
// and stopped with it.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

class ServicoEmExecucao {
  public:
    explicit ServicoEmExecucao(const QString& dados, QStringList extra = {}) {
        processo_.setProgram(qEnvironmentVariable("BALCORA_BIN_DIR") + "/balcora-fileservice");
        processo_.setArguments(
            QStringList{"--dados", dados, "--porta", "0", "--endereco", "127.0.0.1"} + extra);
        processo_.setProcessChannelMode(QProcess::MergedChannels);
        processo_.start();
        static const QRegularExpression escutando("escutando em 127\\.0\\.0\\.1:(\\d+)");
        while (processo_.waitForReadyRead(10000)) {
            saida_ += processo_.readAll();
            const auto m = escutando.match(QString::fromUtf8(saida_));
            if (m.hasMatch()) {
                porta_ = m.captured(1).toInt();
                break;
            }
        }
    }
    ~ServicoEmExecucao() { para(); }
    void para() {
        if (processo_.state() == QProcess::NotRunning) return;
        processo_.terminate();
        if (!processo_.waitForFinished(5000)) processo_.kill();
        processo_.waitForFinished(5000);
    }
    int porta() const { return porta_; }
    QString registro() {
        processo_.waitForReadyRead(100);
        saida_ += processo_.readAll();
        return QString::fromUtf8(saida_);
    }

  private:
    QProcess processo_;
    QByteArray saida_;
    int porta_ = 0;
};
