#pragma once
// Test material for the fiscal layer: a small NFC-e built by hand, schema
// folders, and a throwaway certificate authority with a leaf exported to
// .pfx files (modern AES and legacy RC2/3DES), made with the openssl tool in
// a temporary folder for each test run.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace fiscalteste {

// One NFC-e with a single item, unsigned, key computed from its fields.
// tpEmis 9 adds dhCont and xJust. No formatting whitespace.
struct Nota {
    QString chave;
    QByteArray xml;
};
Nota notaMinima(int tpEmis = 1, qint64 nNF = 123, qint64 numeroVenda = 4711);

// The folders that hold the official schemas: the one the test script
// fetched (BALCORA_NFE_SCHEMAS) and the reference copy beside the repository,
// whichever exist.
QStringList pastasEsquemas();

// The public sample notes beside the repository, when that folder exists.
QString pastaAmostras();

struct Certificados {
    std::unique_ptr<QTemporaryDir> pasta;
    QString caPem, pfxModerno, pfxLegado;
    QByteArray senha;
    QString erro;  // why they could not be made
};
// Made once per process.
const Certificados& certificados();

// Runs a program; returns its exit code (-1 when it did not start) and
// its combined output.
int roda(const QString& programa, const QStringList& argumentos, QString* saida = nullptr);

}  // namespace fiscalteste
