// The shop of the NFC-e transmission tests.
#include "nfce/lojanfce.h"

#include <QDir>
#include <QFile>

#include "closing/vendagravada.h"
#include "support/loja.h"
#include "fiscal/notateste.h"

namespace balcora::nfcetest {

using namespace balcora::nfce;

// The base backend is set up first, because every later step writes through db(); the order below
// matters, since the sale and the store need the shop's rows and the configuration needs the
// loaded certificate.
void LojaNfce::SetUp() {
    BothBackends::SetUp();
    // GTEST_SKIP and fatal assertions inside BothBackends::SetUp only return from that call, so
    // this check stops the fixture from loading certificates and rows on a skipped or broken
    // backend.
    if (IsSkipped() || HasFatalFailure()) return;
    const auto& c = fiscalteste::certificados();
    if (!c.erro.isEmpty() || fiscalteste::pastasEsquemas().isEmpty())
        GTEST_SKIP() << "no test certificate or schema folder";
    certificado = fiscal::CertificadoLoja::carregaArquivo(c.pfxModerno, c.senha).certificado;
    ASSERT_TRUE(certificado);

    // A counter of 9 means the sale's first note is number 10, which is the number the tests pass
    // to linhaNfce and eventos.
    testsupport::Loja(db())
        .emitenteNfce({{"numero_nfce", 9}, {"NFCe_Numero_sequencial", 0}})
        .forma("DINHEIRO", 0, {{"forma_nfe_nfce", 0}})
        .forma("CARTAO CREDITO", 2, {{"forma_nfe_nfce", 2}})
        .produto({{"codigo", 7},
                  {"descricao", "CAFE TORRADO 500G"},
                  {"ref", "CAF500"},
                  {"un", "UN"},
                  {"origem", 0},
                  {"ncm", "09012100"}})
        .cliente(2, "MARIA DA SILVA", {{"cnpj", "12345678909"}});
    // A sale of 100,00 paid 50,00 in cash and 60,00 by card: 10,00 change.
    testsupport::VendaParaGravar venda;
    venda.numero = kVenda;
    venda.quando = kAgora;
    venda.dados.Venda_Codigo_Cliente = 2;
    venda.dados.Venda_Nome_Cliente = "MARIA DA SILVA";
    venda.dados.Venda_Vendedor_Codigo = venda.dados.Venda_Atendente_Codigo = 1;
    // Product 7 with the figures 4.0 and 25.0, whose product is the sale's 100,00.
    venda.itens = {{7, 4.0, 25.0}};
    venda.pagamentos = {{"DINHEIRO", 0, 50.0}, {"CARTAO CREDITO", 2, 60.0}};
    // gravaVenda returns the stored sale's number, and every later lookup by kVenda depends on it
    // matching.
    ASSERT_EQ(testsupport::gravaVenda(db(), venda), kVenda);

    link::ConfiguracaoRetaguarda cfg;
    cfg.local = true;
    cfg.pastatrabalho = trabalho.path();
    link::Retaguarda::Ligacoes l;
    // The back office is told there is never internet, so it only works with the local folders set
    // on cfg.
    l.internet = [] { return false; };
    // This lets the retry loops driven by retentativas run without real delays.
    relogio.esperaInstantanea = true;
    retaguarda = std::make_unique<link::Retaguarda>(cfg, relogio, l);
    // Notes are written under dados, which is the folder that arquivo() reads back from.
    gravacao = std::make_unique<GravacaoNfce>(
        db(), *retaguarda, ConfiguracaoGravacao{trabalho.path(), dados.path(), true},
        relogio);

    config.confignf.NFCE_Serie = 1;
    config.confignf.NFCE_Motivo_Cancelamento = "VENDA NAO CONCLUIDA PELO CLIENTE";
    config.certificado = certificado;
    config.csc = {"000001", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
    // The scripted answers carry tpAmb 2, and the online QR code ends in "|3|2", which reflects
    // this environment.
    config.tpAmb = 2;
    config.uf = "SP";
    config.cUF = 35;
    config.pastaEsquemas = fiscalteste::pastasEsquemas().first();
    // With 3 retries the authorisation is sent four times in all: once, then three more times, as
    // the retry tests count.
    config.retentativas = 3;
    config.tentativas = 2;
}

// This dereferences canal, so a derived fixture must set it in its SetUp before any call. Each
// call builds a new transmission from the fixture's state at that moment, so config changes made
// earlier in a test are seen.
std::unique_ptr<TransmissaoNfce> LojaNfce::novaTransmissao() {
    TransmissaoNfce::Ligacoes l;
    l.sonda = sonda;
    return std::make_unique<TransmissaoNfce>(
        db(), *gravacao, *canal, prompt, config,
        "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode",
        "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta", alvoSonda, relogio, l);
}

// Each emission opens a session holding a new transmission. The print hook records the note number
// and its QR code text and always reports success, which lets tests count prints without any
// printer.
ResultadoEmissao LojaNfce::emissao(bool imprimir) {
    EmissaoVenda::Ganchos g;
    g.sessao = [this] {
        auto s = std::make_unique<SessaoNfce>();
        s->transmissao = novaTransmissao();
        return s;
    };
    g.imprime = [this](const fiscal::Nota& n, const PathNfce&) {
        impressas << n.ide.nNF;
        qrCodesImpressos << n.qrCode;
        return true;
    };
    return EmissaoVenda(db(), prompt, g, "DINHEIRO", relogio).emite(kVenda, imprimir);
}

// EXPECT rather than ASSERT keeps the test running. A missing row yields an empty Row, so later
// field reads give empty values instead of crashing.
data::Row LojaNfce::linhaNfce(qint64 nNF) {
    auto r = db().selectOne("SELECT * FROM nfce WHERE nfce_numero=?", {nNF});
    EXPECT_TRUE(r.has_value()) << "no row for " << nNF;
    return r ? *r : data::Row(std::make_shared<QStringList>(), {});
}

// The events of nfce4 are joined to the note through nfce.numero and ordered by time, then cStat.
// The two-argument arg fills %2 and %3 in one pass, so a % inside obs is not substituted again.
// trimmed() removes the trailing space when there is no protocol, for example "9999 EMISSÃO EM
// CONTINGÊNCIA".
QStringList LojaNfce::eventos(qint64 nNF) {
    QStringList l;
    for (const auto& r :
         db().select("SELECT e.cStat, e.obs, e.protocolo FROM nfce4 e JOIN nfce n ON "
                     "n.numero=e.numero WHERE n.nfce_numero=? ORDER BY e.hora, e.cStat",
                     {nNF}))
        l << QStringLiteral("%1 %2 %3")
                 .arg(r.at(0).toInt())
                 .arg(r.at(1).toString(), r.at(2).toString())
                 .trimmed();
    return l;
}

// A file that is missing or unreadable gives an empty array, so contains() checks fail rather than
// throw.
QByteArray LojaNfce::arquivo(const QString& nome) {
    QFile f(QDir(dados.path()).filePath("xml/nfce/" + nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace balcora::nfcetest
