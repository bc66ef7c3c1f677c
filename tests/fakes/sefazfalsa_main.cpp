// sefazfalsa: the SEFAZ simulator as a program, for training on the terminal
// in homologation without the internet. See docs/sefaz.md.
//
//   sefazfalsa --pasta DIR [--porta 8443] [--esquemas DIR]... [--autoridades AC.pem]...
//              [--certificado-treino "NOME:CNPJ" --senha SENHA] [--assincrono] [--pedidos DIR]
//
// Writes into DIR the server's authority (ac-sefazfalsa.pem) and a
// "webservices.xml" to copy into the terminal's working folder; with
// --certificado-treino also a training certificate (treino.pfx) and its
// authority (ac-treino.pem), which the simulator then accepts; with --pedidos
// every request's message is kept in that folder. Runs until
// interrupted; one line per request on the standard output.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>
#include <cstdio>

#include "sefazfalsa.h"

namespace {

volatile std::sig_atomic_t fim = 0;
void aoSinal(int) { fim = 1; }

bool grava(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dados) == dados.size();
}

int uso() {
    std::fputs("uso: sefazfalsa --pasta DIR [--porta N] [--esquemas DIR]... [--autoridades AC.pem]...\n"
               "                [--certificado-treino \"NOME:CNPJ\" --senha SENHA] [--assincrono] [--pedidos DIR]\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    sefazfalsa::Opcoes op;
    op.porta = 8443;
    QString pasta, treino;
    QByteArray senha;
    for (int i = 1; i < a.size(); ++i) {
        const QString& o = a[i];
        const QString v = i + 1 < a.size() ? a[i + 1] : QString();
        if (o == QLatin1String("--assincrono")) {
            op.assincrono = true;
            continue;
        }
        if (v.isEmpty()) return uso();
        ++i;
        if (o == QLatin1String("--pasta")) pasta = v;
        else if (o == QLatin1String("--porta")) op.porta = v.toInt();
        else if (o == QLatin1String("--esquemas")) op.pastasEsquemas << v;
        else if (o == QLatin1String("--certificado-treino")) treino = v;
        else if (o == QLatin1String("--senha")) senha = v.toUtf8();
        else if (o == QLatin1String("--pedidos")) op.pastaPedidos = v;
        else if (o == QLatin1String("--autoridades")) {
            QFile f(v);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "sefazfalsa: não foi possível ler %s\n", qPrintable(v));
                return 1;
            }
            op.autoridadesClientes << f.readAll();
        } else return uso();
    }
    if (pasta.isEmpty() || (!treino.isEmpty() && senha.isEmpty())) return uso();
    if (op.pastasEsquemas.isEmpty()) {
        const QString baixada = qEnvironmentVariable("BALCORA_NFE_SCHEMAS");
        if (!baixada.isEmpty()) op.pastasEsquemas << baixada;
        op.pastasEsquemas << QDir::current().filePath(QStringLiteral("Schemas"));
    }
    QDir().mkpath(pasta);
    const QDir dir(pasta);
    if (!treino.isEmpty()) {
        const qsizetype dois = treino.lastIndexOf(u':');
        if (dois < 0) return uso();
        const sefazfalsa::Par ac = sefazfalsa::novaAutoridade(QStringLiteral("AC Treino Balcora"));
        const QByteArray pfx = sefazfalsa::pfxCliente(ac, treino.left(dois), treino.mid(dois + 1), senha);
        if (pfx.isEmpty() || !grava(dir.filePath(QStringLiteral("treino.pfx")), pfx) ||
            !grava(dir.filePath(QStringLiteral("ac-treino.pem")), ac.certificadoPem)) {
            std::fputs("sefazfalsa: não foi possível gravar o certificado de treino\n", stderr);
            return 1;
        }
        op.autoridadesClientes << ac.certificadoPem;
    }
    if (op.autoridadesClientes.isEmpty()) {
        std::fputs("sefazfalsa: informe --autoridades ou --certificado-treino\n", stderr);
        return 2;
    }
    op.registro = [](const QString& linha) {
        std::printf("%s\n", qPrintable(linha));
        std::fflush(stdout);
    };
    sefazfalsa::SefazFalsa sefaz(op);
    QString erro;
    if (!sefaz.inicia(&erro)) {
        std::fprintf(stderr, "sefazfalsa: %s\n", qPrintable(erro));
        return 1;
    }
    const QString ac = dir.absoluteFilePath(QStringLiteral("ac-sefazfalsa.pem"));
    if (!grava(ac, sefaz.autoridadeServidorPem()) ||
        !grava(dir.filePath(QStringLiteral("webservices.xml")), sefaz.webservicesXml(ac))) {
        std::fputs("sefazfalsa: não foi possível gravar na pasta\n", stderr);
        return 1;
    }
    std::printf("SEFAZ simulada em https://127.0.0.1:%d (homologação); webservices.xml em %s\n",
                sefaz.porta(), qPrintable(dir.absolutePath()));
    std::fflush(stdout);
    std::signal(SIGINT, aoSinal);
    std::signal(SIGTERM, aoSinal);
    while (!fim) QThread::msleep(200);
    sefaz.para();
    return 0;
}
