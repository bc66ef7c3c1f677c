// QR code v2 texts, with a test CSC the hashes can be recomputed from.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "fiscal/qrcode.h"

using namespace balcora::fiscal;

namespace {

const Csc kCscTeste{QStringLiteral("000001"), QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")};
const QString kUrl = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");

QString sha1Hex(const QString& s) {
    return QString::fromLatin1(QCryptographicHash::hash(s.toLatin1(), QCryptographicHash::Sha1).toHex()).toUpper();
}

}  // namespace

TEST(QrCode, OnlineAndOfflineFormsMatchTheWorkedExamples) {
    DadosQrCode online;
    online.chave = QStringLiteral("35250111222333000181650010000001231123456785");
    online.tpAmb = 2;
    EXPECT_EQ(textoQrCode(kUrl, online, kCscTeste),
              kUrl + QStringLiteral("?p=35250111222333000181650010000001231123456785|2|2|1|"
                                    "00580DC6470B1090352E01150D7122C9E72383BA"));

    DadosQrCode offline;
    offline.chave = QStringLiteral("35250111222333000181650010000001249876543211");
    offline.tpAmb = 2;
    offline.diaEmissao = 15;
    offline.vNF = QStringLiteral("150.00");
    offline.digestValue = QStringLiteral("m9ZrQTKMxv7A1Blnf/nmNGVX+N8=");
    EXPECT_EQ(parametroQrCode(offline, kCscTeste),
              QStringLiteral("35250111222333000181650010000001249876543211|2|2|15|150.00|"
                             "6d395a7251544b4d7876374131426c6e662f6e6d4e4756582b4e383d|1|"
                             "BDDB68DAABB4253368EB7944B12C363AB97820FD"));
}

TEST(QrCode, HashIsSha1OfTheFieldsAndTheTokenWhichNeverAppears) {
    DadosQrCode d;
    d.chave = QStringLiteral("35250111222333000181650010000001231123456785");
    d.tpAmb = 1;
    const QString p = parametroQrCode(d, kCscTeste);
    const QString campos = p.left(p.lastIndexOf(u'|'));
    EXPECT_EQ(p.mid(p.lastIndexOf(u'|') + 1), sha1Hex(campos + kCscTeste.token));
    EXPECT_FALSE(p.contains(kCscTeste.token));
    EXPECT_FALSE(p.contains(u'&'));

    // Another CSC gives another hash.
    Csc outro = kCscTeste;
    outro.token = QStringLiteral("ZYXWVUTSRQPONMLKJIHGFEDCBA9876543210");
    EXPECT_NE(parametroQrCode(d, outro), p);
}

TEST(QrCode, IdWithoutLeadingZerosAndUrlForms) {
    EXPECT_EQ(idCscQrCode(QStringLiteral("000001")), QStringLiteral("1"));
    EXPECT_EQ(idCscQrCode(QStringLiteral("000120")), QStringLiteral("120"));
    EXPECT_EQ(idCscQrCode(QStringLiteral("000000")), QStringLiteral("0"));
    EXPECT_EQ(idCscQrCode(QStringLiteral("2")), QStringLiteral("2"));

    DadosQrCode d;
    d.chave = QStringLiteral("35250111222333000181650010000001231123456785");
    const QString p = parametroQrCode(d, kCscTeste);
    for (const QString& url : {kUrl, kUrl + u'?', kUrl + QStringLiteral("?p=")})
        EXPECT_EQ(textoQrCode(url, d, kCscTeste), kUrl + QStringLiteral("?p=") + p) << qPrintable(url);
}

TEST(QrCode, MissingDataGivesNoText) {
    DadosQrCode offline;
    offline.chave = QStringLiteral("35250111222333000181650010000001249876543211");
    offline.diaEmissao = 15;
    offline.vNF = QStringLiteral("150.00");
    // Offline without the signature's digest: not yet signed.
    EXPECT_TRUE(parametroQrCode(offline, kCscTeste).isEmpty());
    offline.digestValue = QStringLiteral("m9ZrQTKMxv7A1Blnf/nmNGVX+N8=");
    EXPECT_FALSE(parametroQrCode(offline, kCscTeste).isEmpty());
    EXPECT_TRUE(parametroQrCode(offline, Csc{}).isEmpty());
    offline.chave.chop(1);
    EXPECT_TRUE(parametroQrCode(offline, kCscTeste).isEmpty());
}

// Version 3: no CSC; the offline fields (with the consumer's document when
// there is one) end in the signature, which only an offline key carries.
TEST(QrCode, Version3Fields) {
    const QString online = QStringLiteral("35250111222333000181650010000001231123456785");
    const QString offline = QStringLiteral("35250111222333000181650010000001249876543211");
    struct Caso {
        QString chave, tpIdDest, idDest, assinatura;
        int dia;
        QString esperado;
    };
    const Caso casos[] = {
        {online, {}, {}, {}, 0, online + "|3|2"},
        {online, "2", "12345678909", "QUJD", 15, online + "|3|2"},
        {offline, "2", "12345678909", "QUJD", 15, offline + "|3|2|15|150.00|2|12345678909|QUJD"},
        {offline, "1", "11222333000181", "QUJD", 5, offline + "|3|2|05|150.00|1|11222333000181|QUJD"},
        {offline, {}, {}, "QUJD", 15, offline + "|3|2|15|150.00|||QUJD"},
        {offline, "2", {}, "QUJD", 15, offline + "|3|2|15|150.00|||QUJD"},  // a type without a document
        {offline, {}, {}, {}, 15, {}},    // offline, not signed
        {offline, {}, {}, "QUJD", 0, {}},  // no day
    };
    for (const Caso& c : casos) {
        DadosQrCode d;
        d.chave = c.chave;
        d.tpAmb = 2;
        d.diaEmissao = c.dia;
        d.vNF = QStringLiteral("150.00");
        d.tpIdDest = c.tpIdDest;
        d.idDest = c.idDest;
        EXPECT_EQ(parametroQrCodeV3(d, c.assinatura), c.esperado) << qPrintable(c.esperado);
        if (!c.esperado.isEmpty() && c.chave == offline) {
            EXPECT_EQ(camposQrCodeV3(d) + u'|' + c.assinatura, c.esperado);
        }
    }
}
