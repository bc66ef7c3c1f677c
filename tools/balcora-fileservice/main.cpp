// balcora-fileservice: the shop's back-office file service (see
// servicoarquivos.h). Runs in the foreground and logs one line per request
// on the standard output; SIGINT or SIGTERM ends it.
//
//   balcora-fileservice --dados /srv/balcora/dados [--nome NAME]
//                       [--porta 12003] [--endereco 0.0.0.0] [--porta-terminal 12080]
//                       [--chave-arquivo FILE] [--permitidos 192.168.0.0/24,...]
//
// The shop key comes from a file (--chave-arquivo) or from the environment
// variable BALCORA_SHOP_KEY, never from the command line, which every user
// of the machine can read.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "servicoarquivos.h"

using balcora::fileservice::ConfiguracaoServico;
using balcora::fileservice::ServicoArquivos;

namespace {

void escreve(const QString& linha) {
    std::fputs(qPrintable(linha + u'\n'), stdout);
    std::fflush(stdout);
}

int numero(const QCommandLineParser& p, const char* opcao, bool& ok) {
    bool certo = false;
    const int n = p.value(QString::fromLatin1(opcao)).toInt(&certo);
    if (!certo || n < 0 || n > 65535) ok = false;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    // The signals are taken by one thread with sigwait, set before any other
    // thread starts so that all of them inherit the mask.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("balcora-fileservice"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Serviço de arquivos da retaguarda da loja."));
    p.addHelpOption();
    p.addOption({QStringLiteral("dados"), QStringLiteral("Pasta de dados servida."),
                 QStringLiteral("pasta")});
    p.addOption(
        {QStringLiteral("nome"),
         QStringLiteral(
             "Nome da pasta de dados nos terminais (path.dados); padrão: o caminho da pasta."),
         QStringLiteral("nome")});
    p.addOption({QStringLiteral("porta"), QStringLiteral("Porta TCP (0: qualquer livre)."),
                 QStringLiteral("porta"), QStringLiteral("12003")});
    p.addOption({QStringLiteral("endereco"), QStringLiteral("Endereço IPv4 de escuta."),
                 QStringLiteral("endereco"), QStringLiteral("0.0.0.0")});
    p.addOption({QStringLiteral("porta-terminal"),
                 QStringLiteral("Porta do serviço embutido dos terminais (UPLOAD)."),
                 QStringLiteral("porta"), QStringLiteral("12080")});
    p.addOption({QStringLiteral("chave-arquivo"),
                 QStringLiteral("Arquivo com a chave da loja (ou a variável BALCORA_SHOP_KEY)."),
                 QStringLiteral("arquivo")});
    p.addOption({QStringLiteral("permitidos"),
                 QStringLiteral("Endereços e redes dos terminais (192.168.0.0/24,10.0.0.5); "
                                "vazio: qualquer um."),
                 QStringLiteral("lista")});
    p.process(app);

    ConfiguracaoServico cfg;
    cfg.pastadados = p.value(QStringLiteral("dados"));
    cfg.nome = p.value(QStringLiteral("nome"));
    cfg.endereco = p.value(QStringLiteral("endereco"));
    bool ok = true;
    cfg.porta = numero(p, "porta", ok);
    cfg.portaterminal = numero(p, "porta-terminal", ok);
    if (!ok) {
        escreve(QStringLiteral("balcora-fileservice: porta inválida"));
        return 2;
    }
    if (cfg.endereco.trimmed().isEmpty()) cfg.endereco = QStringLiteral("0.0.0.0");
    static const QRegularExpression separa(QStringLiteral("[,;\\s]+"));
    cfg.permitidos =
        p.value(QStringLiteral("permitidos")).split(separa, Qt::SkipEmptyParts);
    if (p.isSet(QStringLiteral("chave-arquivo"))) {
        QFile f(p.value(QStringLiteral("chave-arquivo")));
        if (!f.open(QIODevice::ReadOnly)) {
            escreve(QStringLiteral("balcora-fileservice: não foi possível ler a chave da loja em "
                                   "\"%1\"")
                        .arg(f.fileName()));
            return 2;
        }
        cfg.chave = QString::fromUtf8(f.readAll()).trimmed();
    } else {
        cfg.chave =
            QProcessEnvironment::systemEnvironment().value(QStringLiteral("BALCORA_SHOP_KEY"));
    }
    if (const QString problema = ServicoArquivos::problema(cfg); !problema.isEmpty()) {
        escreve(QStringLiteral("balcora-fileservice: ") + problema);
        return 2;
    }
    if (cfg.pastadados.isEmpty() || !QFileInfo(cfg.pastadados).isDir()) {
        escreve(QStringLiteral("balcora-fileservice: a pasta de dados não existe: \"%1\"")
                    .arg(cfg.pastadados));
        return 2;
    }
    // The folders the terminals write into.
    for (const char* sub : {"documentos", "imagens", "xml/nfce"})
        QDir(cfg.pastadados).mkpath(QString::fromLatin1(sub));

    ServicoArquivos servico(cfg, &escreve);
    const int porta = servico.inicia();
    if (porta < 0) {
        escreve(QStringLiteral("balcora-fileservice: não foi possível usar %1:%2")
                    .arg(cfg.endereco)
                    .arg(cfg.porta));
        return 1;
    }
    escreve(QStringLiteral("balcora-fileservice: pasta \"%1\" servida como \"%2\"")
                .arg(QFileInfo(cfg.pastadados).absoluteFilePath(),
                     cfg.nome.isEmpty() ? QFileInfo(cfg.pastadados).absoluteFilePath() : cfg.nome));
    if (cfg.chave.trimmed().isEmpty())
        escreve(QStringLiteral(
            "balcora-fileservice: ATENÇÃO: sem chave da loja - os pedidos não são autenticados e "
            "qualquer um que alcance a porta lê e grava a pasta de dados. Gere a chave com "
            "\"balcora-admin init --shop-key ARQUIVO\" e dê o arquivo aos terminais e a este "
            "serviço (--chave-arquivo); veja docs/protocol.md."));
    else
        escreve(QStringLiteral("balcora-fileservice: pedidos autenticados pela chave da loja"));
    escreve(cfg.permitidos.isEmpty()
                ? QStringLiteral("balcora-fileservice: pedidos de qualquer endereço")
                : QStringLiteral("balcora-fileservice: pedidos só de %1")
                      .arg(cfg.permitidos.join(QStringLiteral(", "))));
    escreve(QStringLiteral("balcora-fileservice: escutando em %1:%2").arg(cfg.endereco).arg(porta));

    // A signal that comes before the server's loop runs would find nothing
    // to stop: the request to stop is repeated until the loop has ended.
    std::atomic<bool> terminou = false;
    std::thread vigia([&] {
        int sinal = 0;
        sigwait(&sinais, &sinal);
        while (!terminou) {
            servico.para();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    servico.executa();
    terminou = true;
    pthread_kill(vigia.native_handle(), SIGTERM);  // when the loop ended without a signal
    vigia.join();
    escreve(QStringLiteral("balcora-fileservice: encerrado"));
    return 0;
}
