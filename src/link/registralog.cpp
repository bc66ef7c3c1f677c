#include "link/registralog.h"

#include <QDir>
#include <QFile>

namespace balcora::link {

RegistroAtividades::RegistroAtividades(QString pastaTrabalho, QString computador,
                                       const data::Operador& operador, Relogio relogio)
    : pastaTrabalho_(std::move(pastaTrabalho)),
      computador_(std::move(computador)),
      operador_(operador),
      relogio_(std::move(relogio)) {}

QString RegistroAtividades::pasta() const { return QDir(pastaTrabalho_).filePath("qov_log"); }

QString RegistroAtividades::arquivoDoDia(const QDate& dia) const {
    return QDir(pasta()).filePath("WQ_log_" + dia.toString("yyyyMMdd") + ".txt");
}

void RegistroAtividades::registralog(const QString& texto) {
    const QDateTime agora = relogio_();
    if (!QDir().mkpath(pasta())) throw ErroLog("Não foi possível criar a pasta " + pasta().toStdString());
    const QString linha = "W.Q. " + agora.toString("dd-MM-yyyy HH:mm:ss") + ":" + computador_ + ":" +
                          texto + ":" + QString::number(operador_.quemfez) + " " +
                          operador_.nomequemfez + "\n";
    QFile f(arquivoDoDia(agora.date()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw ErroLog(("Não foi possível abrir " + f.fileName() + ": " + f.errorString()).toStdString());
    const QByteArray bytes = linha.toUtf8();
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw ErroLog(("Não foi possível gravar " + f.fileName() + ": " + f.errorString()).toStdString());
}

}  // namespace balcora::link
