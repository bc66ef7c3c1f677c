#pragma once
// Sending e-mail through the shop's SMTP server (libcurl): the settings of
// the shop's `confignf` row, a message with its body lines and its files
// attached as MIME parts.
//
// The password goes to the server only: it is never written to a log,
// never shown, and no error text built here carries it. (The shop keeps it
// in `confignf.smtp_senha` as the back office writes it: in the clear.)
//
// Thread: any; one call blocks until the server answered or the time-out.

#include <QString>
#include <QStringList>

#include "data/database.h"

namespace balcora::email {

struct ConfigSmtp {
    QString host;        // smtp_host
    int porta = 25;      // smtp_porta (0 or empty: 25, or 465 with SSL)
    QString usuario;     // smtp_user: also the sender's address
    QString senha;       // smtp_senha
    QString copia;       // smtp_cc: a copy of every message
    bool ssl = false;    // smtp_ssl: TLS from the first byte (smtps)
    bool tls = false;    // smtp_tls: STARTTLS required
    QString remetente;   // the sender's name (sistema.fantasia)
    int tempoLimite = 60;  // seconds for the whole exchange

    bool configurado() const { return !host.trimmed().isEmpty(); }
    // The shop's settings; not configurado() when there is no row or host.
    static ConfigSmtp carrega(data::Database& banco);
};

struct Mensagem {
    QStringList para;     // recipients
    QString assunto;
    QStringList corpo;    // body lines
    QStringList anexos;   // paths of the files to attach
};

// Sends `m`; an empty text when the server took it, else what went wrong
// (in words, without the password).
QString envia(const ConfigSmtp& c, const Mensagem& m);

}  // namespace balcora::email
