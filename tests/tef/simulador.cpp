#include "tef/simulador.h"

#include <gtest/gtest.h>

namespace balcora::teftest {

namespace {

QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void grava(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
    f.write(bytes);
}

}  // namespace

TefSimulado::TefSimulado() : pasta_(dir_.filePath("TEF")) { QDir().mkpath(pasta_); }

tef::ConfigTef TefSimulado::config() const {
    tef::ConfigTef c;
    c.pasta = pasta_;
    c.programa = qEnvironmentVariable("BALCORA_BIN_DIR") + "/teffalso";
    c.intervaloMs = 100;
    c.tempoLimiteMs = 4000;
    c.esperaParadaMs = 1000;
    return c;
}

void TefSimulado::cenario(const QStringList& linhas) {
    grava(pasta_ + "/cenario.ini", (linhas.join('\n') + '\n').toUtf8());
}

QStringList TefSimulado::transcricao() const {
    QStringList l = QString::fromUtf8(le(pasta_ + "/transcricao.txt")).split('\n');
    l.removeAll(QString());
    return l;
}

QByteArray TefSimulado::requisicao() const { return le(pasta_ + "/req/tef.txt"); }

void TefSimulado::escreveResposta(const QByteArray& bytes) const {
    QDir(pasta_).mkpath("resp");
    grava(pasta_ + "/resp/tef.txt", bytes);
}

bool TefSimulado::temResposta() const { return QFile::exists(pasta_ + "/resp/tef.txt"); }

QByteArray respostaAprovada(const QByteArray& nsu) {
    return "[TEF]\r\noperacao=VENDA\r\nvalor=1.234,50\r\nrede=CIELO\r\nNSU=" + nsu +
           "\r\nCodigo_de_autorizacao=998877\r\nNumero_do_cartao=5555666677778888\r\n"
           "nome_do_cliente=MARIA DAS DORES\r\n";
}

}  // namespace balcora::teftest
