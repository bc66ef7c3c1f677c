// One NFC-e of 1, 10 and 100 items made ready to send in process — XML
// written from the note, signed (xmlsec1 library), QR code added, checked
// against the official schemas (libxml2) — against the command-line tools
// doing the same signature and validation on the same note in the same run:
// `xmlsec1 --sign` over the note with a signature template, then
// `xmllint --noout --schema nfe_v4.00.xsd`; and against its floor, one
// RSA-2048 signature plus one validation of the parsed note.
//   fiscal_bench [Google Benchmark options]
// Prints Google Benchmark's table, then median times and the ratios
// (balcora ÷ floor, balcora ÷ tools) as a Markdown table.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <map>

#include "fiscal/assinatura.h"
#include "fiscal/certificado.h"
#include "fiscal/chave.h"
#include "fiscal/emissao.h"
#include "fiscal/esquemas.h"
#include "fiscal/notamodelo.h"
#include "fiscal/notateste.h"
#include "fiscal/totaliza.h"
#include "fiscal/xmlcomum.h"
#include "fiscal/xmlnota.h"

using namespace balcora::fiscal;

namespace {

ParametrosEmissao parametros;
QString pastaTrabalho;

// The model note with `itens` items and the approximate-tax text.
Nota nota(int itens) {
    Nota n = fiscalteste::notaModelo(itens);
    n.ide.nNF = 1000 + itens;
    n.ide.cNF = codigoNumerico(777, n.ide.nNF);
    n.infCpl = QStringLiteral("Vl.Aproximado tributos R$ 12,34 Fonte : IBPT");
    return n;
}

void BM_Balcora(benchmark::State& state) {
    const Nota base = nota(int(state.range(0)));
    for (auto _ : state) {
        Nota n = base;
        const NotaPreparada p = preparaNota(n, parametros);
        if (!p.ok()) {
            state.SkipWithError(qPrintable(p.erro));
            break;
        }
        benchmark::DoNotOptimize(p.xml.data());
    }
}

// The floor of the same work in the same run: one RSA-2048 signature (of
// a SignedInfo-sized text) plus one validation of the same signed note,
// already parsed, against the schema already compiled — what no way of
// making the note ready can avoid.
void BM_Piso(benchmark::State& state) {
    Nota n = nota(int(state.range(0)));
    const NotaPreparada p = preparaNota(n, parametros);
    QString erro;
    const xml::Doc doc = xml::le(p.xml, false, &erro);
    const QByteArray signedInfo(600, 'x');
    if (!p.ok() || !doc) {
        state.SkipWithError("the note could not be made ready");
        return;
    }
    for (auto _ : state) {
        const QString assinatura = assinaTexto(signedInfo, *parametros.certificado);
        const ResultadoValidacao v = validaEsquema(doc.get(), parametros.pastaEsquemas,
                                                   DocumentoFiscal::Nota);
        if (assinatura.isEmpty() || !v.valido) {
            state.SkipWithError("floor: signature or validation failed");
            break;
        }
        benchmark::DoNotOptimize(assinatura.data());
    }
}

int roda(const QString& comando) { return std::system(comando.toLocal8Bit().constData()); }

void BM_Ferramentas(benchmark::State& state) {
    Nota n = nota(int(state.range(0)));
    atualizaChave(n);
    QByteArray xml = escreveNota(n).xml;
    // The signature template xmlsec1 fills in.
    const QByteArray modelo =
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#NFe" + n.chave.toLatin1() + "\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/>"
        "</Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/>"
        "</X509Data></KeyInfo></Signature>";
    xml.replace("</NFe>", modelo + "</NFe>");
    const QString entrada = pastaTrabalho + QStringLiteral("/modelo.xml");
    const QString assinado = pastaTrabalho + QStringLiteral("/assinado.xml");
    QFile f(entrada);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(xml);
    f.close();
    const QString certs = fiscalteste::certificados().pasta->path();
    const QString assina =
        QStringLiteral("xmlsec1 --sign --privkey-pem %1/folha.key,%1/folha.pem --id-attr:Id "
                       "http://www.portalfiscal.inf.br/nfe:infNFe --output %2 %3")
            .arg(certs, assinado, entrada);
    const QString valida = QStringLiteral("xmllint --noout --schema %1/nfe_v4.00.xsd %2 2>/dev/null")
                               .arg(parametros.pastaEsquemas, assinado);
    for (auto _ : state) {
        if (roda(assina) != 0 || roda(valida) != 0) {
            state.SkipWithError("xmlsec1 or xmllint failed");
            break;
        }
    }
}

BENCHMARK(BM_Balcora)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)
    ->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_Piso)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)
    ->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_Ferramentas)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)
    ->Repetitions(15)->ReportAggregatesOnly(true);

// Keeps the medians for the ratio table.
class Medianas : public benchmark::ConsoleReporter {
public:
    Medianas() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.aggregate_name == "median")
                medianas[r.run_name.function_name][r.run_name.args] = r.GetAdjustedRealTime();
    }
    std::map<std::string, std::map<std::string, double>> medianas;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("BALCORA_SOURCE_DIR")) qputenv("BALCORA_SOURCE_DIR", BALCORA_SOURCE_DIR);
    const auto& c = fiscalteste::certificados();
    const QStringList pastas = fiscalteste::pastasEsquemas();
    if (!c.erro.isEmpty() || pastas.isEmpty()) {
        std::cerr << "fiscal_bench: " << (pastas.isEmpty() ? "no schema folder" : qPrintable(c.erro)) << "\n";
        return 1;
    }
    const CargaCertificado carga = CertificadoLoja::carregaArquivo(c.pfxModerno, c.senha);
    parametros.certificado = carga.certificado;
    parametros.csc = {QStringLiteral("000001"), QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")};
    parametros.urlQrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
    parametros.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    parametros.pastaEsquemas = pastas.first();
    QTemporaryDir trabalho;
    pastaTrabalho = trabalho.path();

    benchmark::Initialize(&argc, argv);
    Medianas relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    benchmark::Shutdown();

    std::cout << "\nSchemas: " << qPrintable(parametros.pastaEsquemas) << "\n\n"
              << "| items | balcora ms (median) | floor ms (median) | ÷ floor | xmlsec1 + xmllint ms "
                 "(median) | ÷ tools |\n"
              << "|---|---|---|---|---|---|\n";
    for (const auto& [itens, t] : relatorio.medianas["BM_Balcora"]) {
        const double piso = relatorio.medianas["BM_Piso"][itens];
        const double f = relatorio.medianas["BM_Ferramentas"][itens];
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.3f |\n", itens.c_str(), t, piso,
                    piso > 0 ? t / piso : 0.0, f, f > 0 ? t / f : 0.0);
    }
    return 0;
}
