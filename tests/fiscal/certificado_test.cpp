// Loading A1 certificates: modern and legacy .pfx files, wrong passwords,
// files that are not certificates.
#include <gtest/gtest.h>

#include <QFile>

#include "fiscal/certificado.h"
#include "notateste.h"

using namespace balcora::fiscal;
using fiscalteste::certificados;

TEST(CertificadoLoja, ModernAndLegacyFilesLoadTheLeafOnly) {
    const auto& c = certificados();
    ASSERT_TRUE(c.erro.isEmpty()) << qPrintable(c.erro);

    // The legacy file really uses the old ciphers.
    QString info;
    ASSERT_EQ(fiscalteste::roda(QStringLiteral("openssl"),
                                {"pkcs12", "-info", "-noout", "-legacy", "-in", c.pfxLegado,
                                 "-passin", "pass:" + QString::fromLatin1(c.senha)},
                                &info),
              0)
        << qPrintable(info);
    EXPECT_TRUE(info.contains(QStringLiteral("RC2"))) << qPrintable(info);

    for (const QString& pfx : {c.pfxModerno, c.pfxLegado}) {
        const CargaCertificado carga = CertificadoLoja::carregaArquivo(pfx, c.senha);
        ASSERT_TRUE(carga.ok()) << qPrintable(pfx) << ": " << qPrintable(carga.erro);
        EXPECT_EQ(carga.certificado->titular(), QStringLiteral("LOJA TESTE LTDA:11222333000181"));
        EXPECT_EQ(carga.certificado->numeroSerie(), QStringLiteral("1234"));  // 4660
        EXPECT_GT(carga.certificado->validoAte(), QDateTime::currentDateTimeUtc());
        EXPECT_FALSE(carga.certificado->der().isEmpty());
    }
}

TEST(CertificadoLoja, FailuresAreClearAndNeverShowThePassword) {
    const auto& c = certificados();
    ASSERT_TRUE(c.erro.isEmpty()) << qPrintable(c.erro);
    QFile lixo(c.pasta->path() + QStringLiteral("/lixo.pfx"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("isto nao e um certificado");
    lixo.close();

    struct Caso {
        QString arquivo;
        QByteArray senha;
        CargaCertificado::Falha falha;
    };
    const Caso casos[] = {
        {c.pfxModerno, "senha-errada", CargaCertificado::SenhaIncorreta},
        {c.pfxLegado, "senha-errada", CargaCertificado::SenhaIncorreta},
        {c.pfxModerno, "", CargaCertificado::SenhaIncorreta},
        {c.pasta->path() + QStringLiteral("/nao-existe.pfx"), c.senha, CargaCertificado::ArquivoAusente},
        {lixo.fileName(), c.senha, CargaCertificado::ArquivoInvalido},
    };
    for (const Caso& k : casos) {
        const CargaCertificado carga = CertificadoLoja::carregaArquivo(k.arquivo, k.senha);
        EXPECT_EQ(carga.falha, k.falha) << qPrintable(k.arquivo) << " " << qPrintable(carga.erro);
        EXPECT_FALSE(carga.certificado);
        EXPECT_FALSE(carga.erro.isEmpty());
        EXPECT_FALSE(carga.erro.contains(QString::fromLatin1(c.senha)));
        if (!k.senha.isEmpty()) {
            EXPECT_FALSE(carga.erro.contains(QString::fromLatin1(k.senha)));
        }
    }
    EXPECT_EQ(CertificadoLoja::carregaArquivo(c.pfxModerno, "x").erro,
              QStringLiteral("Senha do certificado incorreta."));
}
