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
#include <stdexcept>

#include "data/acesso.h"
#include "platform/ambiente.h"

namespace balcora::link {

// The log file could not be created or written.
class ErroLog : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RegistroAtividades {
public:
    // The day and time of a line come from `ambiente`'s clock, and the file
    // is written through it.
    // REQUIRES: `operador` and `ambiente` outlive the log.
    RegistroAtividades(QString pastaTrabalho, QString computador, const data::Operador& operador,
                       platform::Ambiente& ambiente);

    // Appends one line; raises ErroLog when the file cannot be written (a
    // line that went through only in part is taken back).
    void registralog(const QString& texto);

    QString arquivoDoDia(const QDate& dia) const;  // full path of a day's file
    QString pasta() const;

private:
    QString pastaTrabalho_;
    QString computador_;
    const data::Operador& operador_;
    platform::Ambiente& ambiente_;
};

}  // namespace balcora::link
