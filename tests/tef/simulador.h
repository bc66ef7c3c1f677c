#pragma once
// The simulated TEF client (tests/fakes/teffalso) in a fresh exchange
// folder: the scenario it plays, what it wrote down, the settings that
// make the terminal use it with short waits.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "tef/clientetef.h"

namespace balcora::teftest {

class TefSimulado {
public:
    TefSimulado();

    // The exchange folder ("…/TEF").
    QString pasta() const { return pasta_; }
    // Short waits: a look every 100 ms, 4 s at most, 1 s to stop.
    tef::ConfigTef config() const;

    // The scenario of the next starts, as "chave=valor" lines.
    void cenario(const QStringList& linhas);
    // The lines of the transcript so far (empty when never started).
    QStringList transcricao() const;
    int inicios() const { return int(transcricao().count("inicio")); }

    QByteArray requisicao() const;  // req/tef.txt as written
    void escreveResposta(const QByteArray& bytes) const;
    bool temResposta() const;

private:
    QTemporaryDir dir_;
    QString pasta_;
};

// An approval in the client's way of writing, in Windows-1252.
QByteArray respostaAprovada(const QByteArray& nsu = "000123456");

}  // namespace balcora::teftest
