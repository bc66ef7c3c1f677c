#pragma once
// The activity log: one plain-text file a day in the working folder,
// "qov_log/WQ_log_yyyymmdd.txt", one line per operator action worth
// auditing later:
//   W.Q. dd-mm-yyyy hh:mm:ss:<computer>:<text>:<operator code> <operator name>
// The operator is the author of the last authorised operation (quemfez);
// before anyone has logged in that is 0 with an empty name.
//
// User-interface thread.

#include <QDateTime>
#include <QString>
#include <functional>
#include <stdexcept>

#include "data/acesso.h"

namespace balcora::link {

// The log file could not be created or written.
class ErroLog : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RegistroAtividades {
public:
    using Relogio = std::function<QDateTime()>;
    // REQUIRES: `operador` outlives the log.
    RegistroAtividades(QString pastaTrabalho, QString computador, const data::Operador& operador,
                       Relogio relogio = &QDateTime::currentDateTime);

    // Appends one line; raises ErroLog when the file cannot be written.
    void registralog(const QString& texto);

    QString arquivoDoDia(const QDate& dia) const;  // full path of a day's file
    QString pasta() const;

private:
    QString pastaTrabalho_;
    QString computador_;
    const data::Operador& operador_;
    Relogio relogio_;
};

}  // namespace balcora::link
