#pragma once
// A throwaway SoftHSM token for tests: its own configuration and token
// folder in a temporary directory (SOFTHSM2_CONF points there for this
// process; the machine's token settings are never read or touched), filled
// with pkcs11-tool.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace fiscalteste {

inline const QString kModuloSoftHsm = QStringLiteral("/usr/lib/softhsm/libsofthsm2.so");

struct TokenTeste {
    QTemporaryDir pasta;
    QByteArray pin;
    QString pulo;  // why tests skip (softhsm2 or pkcs11-tool not installed)
    QString erro;  // why the token could not be made

    // Stores a certificate (DER) and, when given, its private key (PKCS#8
    // DER) under the same id. False with `erro` filled on failure.
    bool guarda(const QByteArray& certificadoDer, const QByteArray& chaveDer, const QString& id);
};

// A fresh initialized token; check `pulo` and `erro` before use.
TokenTeste* novoToken();

// A SoftHSM configuration over an empty token folder in `pasta`.
QString configuracaoVazia(const QString& pasta);

}  // namespace fiscalteste
