/*
 * Writes the activity log. Each call builds one line from the clock, the computer, the text and
 * the current operator, makes sure the log folder exists, and appends the line as UTF-8 to the
 * day's file, raising ErroLog if either step fails.
 */
#include "link/registralog.h"

#include <QDir>

namespace balcora::link {

RegistroAtividades::RegistroAtividades(QString pastaTrabalho, QString computador,
                                       const data::Operador& operador,
                                       platform::Ambiente& ambiente)
    : pastaTrabalho_(std::move(pastaTrabalho)),
      computador_(std::move(computador)),
      operador_(operador),
      ambiente_(ambiente) {}

QString RegistroAtividades::pasta() const { return QDir(pastaTrabalho_).filePath("qov_log"); }

QString RegistroAtividades::arquivoDoDia(const QDate& dia) const {
    return QDir(pasta()).filePath("WQ_log_" + dia.toString("yyyyMMdd") + ".txt");
}

void RegistroAtividades::registralog(const QString& texto) {
    // Read once, so the stamp in the line and the day that picks the file come from the same
    // instant and cannot disagree across midnight.
    const QDateTime agora = ambiente_.agora();
    if (!ambiente_.criaPasta(pasta())) throw ErroLog("Não foi possível criar a pasta " + pasta().toStdString());
    const QString linha = "W.Q. " + agora.toString("dd-MM-yyyy HH:mm:ss") + ":" + computador_ + ":" +
                          texto + ":" + QString::number(operador_.quemfez) + " " +
                          operador_.nomequemfez + "\n";
    const QString arquivo = arquivoDoDia(agora.date());
    QString erro;
    if (!ambiente_.acrescenta(arquivo, linha.toUtf8(), &erro))
        throw ErroLog(("Não foi possível gravar " + arquivo + ": " + erro).toStdString());
}

}  // namespace balcora::link
