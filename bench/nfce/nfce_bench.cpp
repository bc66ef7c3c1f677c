// NFC-e notes authorised per second against the SEFAZ simulator on
// loopback: each note built from the model (10 items), signed, given its QR
// code, validated against the schemas, stored before sending, sent over
// HTTPS with the shop's certificate (the simulator checks schemas,
// signature, key and CNPJ), and stored again with its protocol and nfeProc
// copy — transmitenfce whole, the reachability probe included. 1 and 4
// terminals at once, each with its own connection to the shared database,
// on SQLite and (when scripts/bench started a cluster) PostgreSQL.
//
// Baseline in the same run: the bare round trip of a status request
// (consStatServ) through the same transport, same terminals at once.
//   nfce_bench [notas por terminal, default 30]
// Prints a Markdown table: notes/s, ms per note, ms per status request and
// the ratio (note ÷ status request).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <atomic>
#include <iostream>
#include <thread>

#include "common/benchdb.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "fiscal/chave.h"
#include "fiscal/mensagens.h"
#include "fiscal/notamodelo.h"
#include "fiscal/notateste.h"
#include "link/retaguarda.h"
#include "nfce/transmissao.h"
#include "sefaz/sefazteste.h"

using namespace balcora;

namespace {

// Nobody at the counter: every prompt is answered "no".
struct SemOperador : data::OperatorPrompt {
    bool alerta(const QString&, data::TipoAlerta, const QString&) override { return false; }
    bool alertalista(const QString&, const QString&, const QStringList*, bool,
                     data::TipoAlerta) override {
        return false;
    }
    data::Assinatura senha(data::SenhaLogica&) override { return {}; }
    void beep() override {}
    void progresso(const QString&) override {}
};

struct Medida {
    double segundos = 0;
    int feitos = 0, falhas = 0;
};

// `terminais` threads, each running `porTerminal` times `trabalho(terminal, i)`.
template <typename Trabalho>
Medida roda(int terminais, int porTerminal, Trabalho trabalho) {
    std::atomic<int> falhas{0};
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> fios;
    for (int k = 0; k < terminais; ++k)
        fios.emplace_back([&, k] { falhas += trabalho(k, porTerminal); });
    for (auto& f : fios) f.join();
    return {t.nsecsElapsed() / 1e9, terminais * porTerminal, falhas};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int porTerminal = argc > 1 ? std::atoi(argv[1]) : 30;
    // The copies' web upload has no network here; its notices are noise.
    QLoggingCategory::setFilterRules(QStringLiteral("balcora.*.info=false"));
    const QStringList esquemas = sefazteste::esquemas();
    if (esquemas.isEmpty()) {
        std::cerr << "no NF-e schemas (BALCORA_NFE_SCHEMAS)\n";
        return 1;
    }
    // The authority's servers keep a client's connection open between
    // requests; so does the simulator here.
    sefazfalsa::Opcoes opcoes;
    opcoes.conexoesPersistentes = true;
    sefazteste::Ambiente ambiente(opcoes);
    const QString alvo = QStringLiteral("127.0.0.1:%1").arg(ambiente.sefaz->porta());

    std::cout << "| backend | terminals | notes/s | ms per note | ms per status request | ratio |\n"
                 "|---|---|---|---|---|---|\n";
    // One simulator for every run: numbers never repeat across runs.
    std::atomic<qint64> proximo{100000};
    std::vector<data::Backend> backends = {data::Backend::SQLite};
    if (bench::cluster()) backends.push_back(data::Backend::PostgreSQL);
    for (const data::Backend backend : backends) {
        for (const int terminais : {1, 4}) {
            QTemporaryDir pasta;
            const QString nome = QStringLiteral("nfcebench%1").arg(terminais);
            const data::ConnectionSettings s = bench::freshDatabase(backend, nome, pasta);
            {
                auto db = data::Database::open(s);
                data::applySchema(*db, data::SchemaCatalog::standard(), "banco");
                db->insert("sistema", {{"codigo", 1},
                                       {"cnpj", "11222333000181"},
                                       {"uf", "SP"},
                                       {"numero_nfce", 0},
                                       {"NFCe_Numero_sequencial", 0}});
            }

            const Medida status = roda(terminais, porTerminal, [&](int, int n) {
                sefaz::TransporteSefaz canal(ambiente.transporte());
                int f = 0;
                for (int i = 0; i < n; ++i)
                    f += canal.envia(sefaz::Servico::StatusServico, fiscal::consStatServ(2, 35))
                                 .respondida()
                             ? 0
                             : 1;
                return f;
            });

            const Medida notas = roda(terminais, porTerminal, [&](int k, int n) {
                auto db = data::Database::open(s);
                QTemporaryDir trabalho;
                link::ConfiguracaoRetaguarda rc;
                rc.local = true;
                rc.pastatrabalho = trabalho.path();
                link::Retaguarda::Ligacoes l;
                l.internet = [] { return false; };
                platform::AmbienteReal mundo;
                link::Retaguarda retaguarda(rc, mundo, l);
                nfce::GravacaoNfce gravacao(*db, retaguarda,
                                            {trabalho.path(), trabalho.path() + "/dados", true}, mundo);
                sefaz::TransporteSefaz canal(ambiente.transporte());
                SemOperador operador;
                nfce::ConfiguracaoNfce c;
                c.certificado = sefazteste::certificados().loja;
                c.csc = {"000001", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
                c.tpAmb = 2;
                c.uf = "SP";
                c.cUF = 35;
                c.pastaEsquemas = esquemas.first();
                nfce::TransmissaoNfce t(*db, gravacao, canal, operador, c,
                                        "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode",
                                        "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta",
                                        alvo, mundo);
                int f = 0;
                for (int i = 0; i < n; ++i) {
                    fiscal::Nota nota = fiscalteste::notaModelo(10);
                    nota.ide.nNF = ++proximo;
                    nota.ide.dhEmi = mundo.agora();
                    nota.ide.cNF = fiscal::codigoNumerico(k * 1000 + i + 1, nota.ide.nNF);
                    const nfce::TRetorno_NFe_Sefaz r = t.transmitenfce(nota, {k * 1000 + i + 1, 1});
                    if (r.retorno != 0) {
                        ++f;
                        std::cerr << "failure: " << r.retorno << ' ' << r.cStat << ' '
                                  << qPrintable(r.xMotivo) << ' '
                                  << qPrintable(r.mensagem.join(" | ")) << "\n";
                    }
                }
                return f;
            });

            const double msNota = notas.segundos * 1000.0 * terminais / notas.feitos;
            const double msStatus = status.segundos * 1000.0 * terminais / status.feitos;
            std::printf("| %s | %d | %.1f | %.1f | %.1f | %.1f |%s\n", bench::backendName(backend),
                        terminais, notas.feitos / notas.segundos, msNota, msStatus,
                        msNota / msStatus, notas.falhas + status.falhas ? " (failures!)" : "");
            std::fflush(stdout);
        }
    }
    if (!ambiente.sefaz->errosInternos().isEmpty())
        std::cerr << qPrintable(ambiente.sefaz->errosInternos().join('\n')) << "\n";
    return 0;
}
