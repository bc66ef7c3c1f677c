// The NFC-e configuration: "confnf.xml" created, read and left alone when
// broken; the TLS floor; the pre-checks and certificate errors of
// configuranfce, never with a secret in the message.
#include "nfce/configuracao.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fiscal/notateste.h"

using namespace balcora::nfce;

namespace {

QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escreve(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ConfNf, AMissingFileIsWrittenWithTheDefaultsAndReadBackTheSame) {
    QTemporaryDir pasta;
    const QString arquivo = arquivoConfnf(pasta.path());
    ASSERT_FALSE(QFile::exists(arquivo));

    const ConfNf c = leconfnf(pasta.path());
    EXPECT_EQ(c.TimeOut, 10000);
    EXPECT_EQ(c.retentativas, 3);
    ASSERT_TRUE(QFile::exists(arquivo));
    const QByteArray xml = le(arquivo);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<TimeOut>10000</TimeOut>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<retentativas>3</retentativas>"));
    EXPECT_TRUE(xml.contains("<AjustaAguardaConsultaRet>false</AjustaAguardaConsultaRet>"));

    // Deleted and read again ("restart"): the same record comes back.
    QFile::remove(arquivo);
    const ConfNf d = leconfnf(pasta.path());
    EXPECT_EQ(d.TimeOut, 10000);
    EXPECT_EQ(d.retentativas, 3);
    EXPECT_EQ(d.Tentativas, 5);
    EXPECT_EQ(d.IntervaloTentativas, 1000);
    EXPECT_EQ(d.AguardarConsultaRet, 0);
    EXPECT_EQ(d.SSLCryptLib, 3);
    EXPECT_EQ(d.SSLHttpLib, 2);
    EXPECT_EQ(d.SSLLib, 4);
    EXPECT_EQ(d.SSLXmlSignLib, 4);
    EXPECT_EQ(d.NFCE_NFE_TLS_Protocolo, 4);
}

TEST(ConfNf, TheCompanyConsultWritesItsOwnDefaultsOnlyWhenTheFileIsMissing) {
    QTemporaryDir pasta;
    const ConfNf c = leconfnfConsulta(pasta.path());
    EXPECT_EQ(c.SSLCryptLib, 2);
    EXPECT_EQ(c.SSLHttpLib, 4);
    EXPECT_EQ(c.SSLLib, 3);
    EXPECT_EQ(c.SSLXmlSignLib, 3);
    EXPECT_EQ(c.NFCE_NFE_TLS_Protocolo, 0);
    EXPECT_EQ(c.TimeOut, 10000);
    EXPECT_EQ(c.retentativas, 3);
    // The file is there now: the terminal reads what it says.
    EXPECT_EQ(leconfnf(pasta.path()).SSLLib, 3);
    // An existing terminal file is not replaced by the consult's defaults.
    QTemporaryDir outra;
    leconfnf(outra.path());
    EXPECT_EQ(leconfnfConsulta(outra.path()).SSLLib, 4);
}

TEST(ConfNf, AFileWithOtherValuesIsReadAndUnreadableFieldsKeepTheirDefaults) {
    QTemporaryDir pasta;
    const QString arquivo = arquivoConfnf(pasta.path());
    escreve(arquivo,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<confnf>\n"
            "  <AguardarConsultaRet>2500</AguardarConsultaRet>\n"
            "  <AjustaAguardaConsultaRet>true</AjustaAguardaConsultaRet>\n"
            "  <IntervaloTentativas>3000</IntervaloTentativas>\n"
            "  <Tentativas>abc</Tentativas>\n"
            "  <TimeOut> 30000 </TimeOut>\n"
            "  <retentativas>1</retentativas>\n"
            "  <NFCE_NFE_TLS_Protocolo>5</NFCE_NFE_TLS_Protocolo>\n"
            "  <Desconhecido>9</Desconhecido>\n"
            "</confnf>\n");
    const ConfNf c = leconfnf(pasta.path());
    EXPECT_EQ(c.AguardarConsultaRet, 2500);
    EXPECT_TRUE(c.AjustaAguardaConsultaRet);
    EXPECT_EQ(c.IntervaloTentativas, 3000);
    EXPECT_EQ(c.Tentativas, 5);  // "abc": default
    EXPECT_EQ(c.TimeOut, 30000);
    EXPECT_EQ(c.retentativas, 1);
    EXPECT_EQ(c.NFCE_NFE_TLS_Protocolo, 5);
    EXPECT_EQ(c.SSLLib, 4);  // absent: default

    // Written and read back: the same values.
    ASSERT_TRUE(gravaconfnf(c, arquivo));
    const ConfNf d = leconfnf(pasta.path());
    EXPECT_EQ(d.AguardarConsultaRet, 2500);
    EXPECT_TRUE(d.AjustaAguardaConsultaRet);
    EXPECT_EQ(d.TimeOut, 30000);
    EXPECT_EQ(d.retentativas, 1);
}

TEST(ConfNf, AFileThatIsNotTheRecordReadsAsDefaultsAndIsLeftAsItIs) {
    QTemporaryDir pasta;
    const QString arquivo = arquivoConfnf(pasta.path());
    for (const QByteArray& conteudo :
         {QByteArray("\x01\x02 binário antigo"), QByteArray("<outra><TimeOut>1</TimeOut></outra>")}) {
        escreve(arquivo, conteudo);
        const ConfNf c = leconfnf(pasta.path());
        EXPECT_EQ(c.TimeOut, 10000);
        EXPECT_EQ(c.retentativas, 3);
        EXPECT_EQ(le(arquivo), conteudo);
    }
}

TEST(ConfNf, TheTransportNeverGoesBelowTls12) {
    for (int protocolo = -1; protocolo <= 7; ++protocolo) {
        SCOPED_TRACE(protocolo);
        EXPECT_EQ(tlsMinimo(protocolo), VersaoTls::Tls1_2);
        EXPECT_EQ(tlsElevado(protocolo), protocolo != 5);
    }
    QTemporaryDir pasta;
    FontesConfiguracao f;
    f.pastaTrabalho = pasta.path();
    f.confnf.NFCE_NFE_TLS_Protocolo = 3;  // TLS 1.0
    const ConfiguracaoNfce c = configuranfce(f);
    EXPECT_EQ(c.tlsProtocolo, 3);  // kept as configured
    EXPECT_EQ(c.tlsMinimo, VersaoTls::Tls1_2);
}

class Configuranfce : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& c = fiscalteste::certificados();
        if (!c.erro.isEmpty()) GTEST_SKIP() << qPrintable(c.erro);
        f.pastaTrabalho = pasta.path();
        f.uf = "rs";
        f.confignf.NFCE_token = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        f.confignf.NFCE_id_token = "000001";
        f.path.tipo_certificado = 1;
        f.path.Pasta_arquivo_PFX = c.pfxModerno;
        f.path.Senha_Certificado_PFX = QString::fromUtf8(c.senha);
    }
    QTemporaryDir pasta;
    FontesConfiguracao f;
};

TEST_F(Configuranfce, AConfiguredShopGetsItsCertificateCscEnvironmentStateAndFolders) {
    f.confnf.TimeOut = 20000;
    f.confnf.Tentativas = 2;
    f.confnf.IntervaloTentativas = 500;
    f.confnf.retentativas = 4;
    f.path.NFCe_Pasta_Logo = pasta.filePath("logo.png");
    const ConfiguracaoNfce c = configuranfce(f);
    ASSERT_TRUE(c.ok()) << qPrintable(c.erro());
    ASSERT_TRUE(c.certificado);
    EXPECT_FALSE(c.certificado->numeroSerie().isEmpty());
    EXPECT_EQ(c.csc.id, "000001");
    EXPECT_EQ(c.csc.token, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(c.tpAmb, 2);  // operacao 0: homologation
    EXPECT_EQ(c.uf, "RS");
    EXPECT_EQ(c.cUF, 43);
    EXPECT_EQ(c.pastaEsquemas, pasta.filePath("Schemas"));
    EXPECT_EQ(c.pastaXml, pasta.filePath("xml"));
    EXPECT_EQ(c.timeOutMs, 20000);
    EXPECT_EQ(c.tentativas, 2);
    EXPECT_EQ(c.intervaloTentativasMs, 500);
    EXPECT_EQ(c.retentativas, 4);
    EXPECT_TRUE(c.logo.isEmpty());  // the logo file does not exist
    EXPECT_TRUE(c.path.Senha_Certificado_PFX.isEmpty());  // used for the load only

    f.confignf.operacao = 1;
    escreve(pasta.filePath("logo.png"), "png");
    const ConfiguracaoNfce p = configuranfce(f);
    EXPECT_EQ(p.tpAmb, 1);
    EXPECT_EQ(p.logo, pasta.filePath("logo.png"));
}

TEST_F(Configuranfce, MissingSettingsAndCertificateFailuresGiveClearMessagesWithoutSecrets) {
    const QString senhaErrada = "Segredo#Errado42";
    struct Caso {
        const char* nome;
        std::function<void(FontesConfiguracao&)> muda;
        QString esperado;
    };
    const std::vector<Caso> casos = {
        {"sem CSC", [](FontesConfiguracao& x) { x.confignf.NFCE_token = "  "; },
         "O CSC da NFC-e (identificador e código) não está configurado !"},
        {"sem id do CSC", [](FontesConfiguracao& x) { x.confignf.NFCE_id_token.clear(); },
         "O CSC da NFC-e (identificador e código) não está configurado !"},
        {"sem UF", [](FontesConfiguracao& x) { x.uf.clear(); }, "A UF da empresa não está configurada !"},
        {"sem arquivo", [](FontesConfiguracao& x) { x.path.Pasta_arquivo_PFX.clear(); },
         "O arquivo do certificado digital não está configurado !"},
        {"senha errada",
         [&](FontesConfiguracao& x) { x.path.Senha_Certificado_PFX = senhaErrada; },
         "Não foi possível carregar o certificado digital: Senha do certificado incorreta."},
        {"arquivo ausente",
         [&](FontesConfiguracao& x) {
             x.path.Pasta_arquivo_PFX = pasta.filePath("nao-existe.pfx");
             x.path.Senha_Certificado_PFX = senhaErrada;
         },
         "Não foi possível carregar o certificado digital: Arquivo do certificado não "
         "encontrado: " + pasta.filePath("nao-existe.pfx")},
        {"repositório sem série",
         [](FontesConfiguracao& x) { x.path.tipo_certificado = 0; },
         "O número de série do certificado digital não está configurado !"},
        {"token sem módulo",
         [&](FontesConfiguracao& x) {
             x.path.tipo_certificado = 0;
             x.confignf.serie = "4A3F";
             x.path.Modulo_PKCS11 = pasta.filePath("nao-existe.so");
         },
         "Não foi possível carregar o certificado digital: Módulo PKCS#11 do token não "
         "encontrado: " + pasta.filePath("nao-existe.so")},
    };
    const QString senhaBoa = f.path.Senha_Certificado_PFX;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        FontesConfiguracao x = f;
        caso.muda(x);
        const ConfiguracaoNfce c = configuranfce(x);
        ASSERT_FALSE(c.ok());
        EXPECT_EQ(c.erros, QStringList{caso.esperado});
        for (const QString& segredo : {senhaErrada, senhaBoa, f.confignf.NFCE_token})
            EXPECT_FALSE(c.erro().contains(segredo));
    }
}

// A state on QR code version 3 needs no CSC; back on version 2 it does.
TEST_F(Configuranfce, QrCodeVersion3NeedsNoCsc) {
    f.confignf.NFCE_token.clear();
    ConfiguracaoNfce c = configuranfce(f);
    ASSERT_FALSE(c.ok());
    usaQrCode(c, 3);
    EXPECT_TRUE(c.ok()) << qPrintable(c.erro());
    EXPECT_EQ(c.versaoQrCode, 3);
    usaQrCode(c, 2);
    EXPECT_EQ(c.erros, QStringList{"O CSC da NFC-e (identificador e código) não está configurado !"});
}

TEST_F(Configuranfce, TheStoreModeUsesTheSerialNumberOfConfignf) {
    f.path.tipo_certificado = 0;
    f.confignf.serie = " 4A3F ";
    QString pedida;
    f.repositorio = [&](const QString& serie) {
        pedida = serie;
        return balcora::fiscal::CertificadoLoja::carregaArquivo(fiscalteste::certificados().pfxModerno,
                                                             fiscalteste::certificados().senha);
    };
    const ConfiguracaoNfce c = configuranfce(f);
    EXPECT_TRUE(c.ok()) << qPrintable(c.erro());
    EXPECT_EQ(pedida, "4A3F");
    EXPECT_TRUE(c.certificado);
}

}  // namespace
