// The note's XML as written from the model, its totals and the way to the
// signed, validated document: the tax groups chosen by regime and code
// (each signed and checked by the official schemas), texts and decimals as
// the layout's types accept them, the payment match, and the pre-checks.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "fiscal/certificado.h"
#include "fiscal/chave.h"
#include "fiscal/emissao.h"
#include "fiscal/totaliza.h"
#include "fiscal/xmlnota.h"
#include "notamodelo.h"
#include "notateste.h"

using namespace balcora::fiscal;

namespace {

const Csc kCsc{QStringLiteral("000001"), QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")};

Nota notaBase() { return fiscalteste::notaModelo(1); }

class NotaXml : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& c = fiscalteste::certificados();
        ASSERT_TRUE(c.erro.isEmpty()) << qPrintable(c.erro);
        const CargaCertificado carga = CertificadoLoja::carregaArquivo(c.pfxModerno, c.senha);
        ASSERT_TRUE(carga.ok()) << qPrintable(carga.erro);
        parametros.certificado = carga.certificado;
        parametros.csc = kCsc;
        parametros.urlQrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
        parametros.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
        pastas = fiscalteste::pastasEsquemas();
    }

    // Signed, QR code added and validated in every schema folder there is.
    void esperaValida(Nota n, const char* caso) {
        if (pastas.isEmpty()) GTEST_SKIP() << "no NF-e schema folder";
        for (const QString& pasta : pastas) {
            parametros.pastaEsquemas = pasta;
            const NotaPreparada p = preparaNota(n, parametros);
            EXPECT_TRUE(p.ok()) << caso << " " << qPrintable(pasta) << "\n" << qPrintable(p.erro);
        }
    }

    ParametrosEmissao parametros;
    QStringList pastas;
};

QString xmlDe(const Nota& n) {
    const ResultadoXml r = escreveNota(n);
    EXPECT_TRUE(r.ok()) << qPrintable(r.erro);
    return QString::fromUtf8(r.xml);
}

TEST_F(NotaXml, IcmsAndPisGroupsFollowRegimeAndCodeAndPassTheSchemas) {
    struct Caso {
        const char* cst;
        const char* csosn;
        bool repasse;
        const char* pis;
        const char* grupoIcms;
        const char* grupoPis;
    };
    const Caso casos[] = {
        {"", "102", false, "07", "ICMSSN102", "PISNT"},
        {"", "103", false, "04", "ICMSSN102", "PISNT"},
        {"", "500", false, "01", "ICMSSN500", "PISAliq"},
        {"", "900", false, "99", "ICMSSN900", "PISOutr"},
        {"", "101", false, "02", "ICMSSN101", "PISAliq"},
        {"00", "", false, "01", "ICMS00", "PISAliq"},
        {"20", "", false, "49", "ICMS20", "PISOutr"},
        {"40", "", false, "06", "ICMS40", "PISNT"},
        {"41", "", false, "08", "ICMS40", "PISNT"},
        {"60", "", false, "03", "ICMS60", "PISQtde"},
        {"60", "", true, "09", "ICMSST", "PISNT"},
        {"90", "", false, "99", "ICMS90", "PISOutr"},
    };
    for (const Caso& c : casos) {
        Nota n = notaBase();
        Icms& icms = n.det[0].icms;
        icms.CST = QString::fromLatin1(c.cst);
        icms.CSOSN = QString::fromLatin1(c.csosn);
        icms.repasse = c.repasse;
        icms.vBCSTRet = 8.5;
        icms.vICMSSTRet = 1.53;
        icms.pST = 18;
        n.emit.CRT = icms.CSOSN.isEmpty() ? 3 : 1;
        n.det[0].pis.CST = n.det[0].cofins.CST = QString::fromLatin1(c.pis);
        n.det[0].pis.vBC = 10;
        n.det[0].pis.aliquota = 1.65;
        n.det[0].pis.valor = 0.165;
        const QString xml = xmlDe(n);
        EXPECT_TRUE(xml.contains(QStringLiteral("<ICMS><%1>").arg(c.grupoIcms))) << c.grupoIcms;
        EXPECT_TRUE(xml.contains(QStringLiteral("<PIS><%1><CST>%2</CST>").arg(c.grupoPis, c.pis))) << c.grupoPis;
        if (QByteArray(c.grupoIcms) == "ICMS60" || QByteArray(c.grupoIcms) == "ICMSSN500") {
            EXPECT_TRUE(xml.contains(QStringLiteral("<vBCSTRet>8.50</vBCSTRet><pST>18.00</pST>"
                                                    "<vICMSSTRet>1.53</vICMSSTRet>")))
                << c.grupoIcms;
        }
        esperaValida(n, c.grupoIcms);
    }
}

TEST_F(NotaXml, CodesWithoutAGroupAreRefusedWithTheItem) {
    for (auto [cst, csosn] : {std::pair{"10", ""}, {"", "060"}, {"06", ""}}) {
        Nota n = notaBase();
        n.det[0].icms.CST = QString::fromLatin1(cst);
        n.det[0].icms.CSOSN = QString::fromLatin1(csosn);
        const ResultadoXml r = escreveNota(n);
        EXPECT_TRUE(r.erro.startsWith(QStringLiteral("Item 1:"))) << qPrintable(r.erro);
    }
    Nota n = notaBase();
    n.det[0].pis.CST = QStringLiteral("");
    EXPECT_FALSE(escreveNota(n).ok());
}

TEST_F(NotaXml, ConsumerFuelCardAndTextsAsTheLayoutAcceptsThem) {
    Nota n = notaBase();
    Dest dest;
    dest.CPF = QStringLiteral("52998224725");
    dest.xNome = QStringLiteral("  JOSÉ\tDA   SILVA – ME ");
    Endereco incompleto;
    incompleto.xLgr = QStringLiteral("RUA A");  // no number, district nor city
    dest.enderDest = incompleto;
    dest.email = QStringLiteral("jose@example.com");
    n.dest = dest;
    n.autXML << QStringLiteral("99888777000166");
    n.det[0].prod.xProd = QString(130, u'X');
    n.det[0].prod.vDesc = 0.5;
    n.det[0].prod.vOutro = 0.004;  // rounds to nothing: absent
    n.det[0].prod.comb = Comb{210203001, QStringLiteral("GLP"), QStringLiteral("SP")};
    n.det[0].prod.qCom = 2.5;
    n.det[0].prod.vUnCom = 4.3333333333333;
    n.det[0].infAdProd = QStringLiteral(" Nro.Série ABC123 ");
    n.pag.detPag[0] = DetPag{QStringLiteral("03"), {}, 20, Cartao{1, QStringLiteral("01425787000104"), QStringLiteral("02"), QStringLiteral("A1B2")}};
    n.pag.detPag << DetPag{QStringLiteral("99"), QStringLiteral("VALE <CASA> & CIA"), 1, {}};
    n.pag.detPag << DetPag{QStringLiteral("01"), {}, 5, {}};  // change comes out of cash
    n.infCpl = QStringLiteral("Vl.Aproximado tributos R$ 1,23 Fonte : IBPT  OBS 1 ");
    totalizanfce(n);
    const QString xml = xmlDe(n);

    EXPECT_TRUE(xml.contains(QStringLiteral("<dest><CPF>52998224725</CPF><xNome>JOSÉ DA SILVA - ME</xNome>"
                                            "<indIEDest>9</indIEDest><email>jose@example.com</email></dest>")))
        << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<autXML><CNPJ>99888777000166</CNPJ></autXML>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<xProd>%1</xProd>").arg(QString(120, u'X'))));
    EXPECT_TRUE(xml.contains(QStringLiteral("<qCom>2.5000</qCom><vUnCom>4.3333333333</vUnCom>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<vDesc>0.50</vDesc><indTot>1</indTot><comb><cProdANP>210203001</cProdANP>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<infAdProd>Nro.Série ABC123</infAdProd>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<card><tpIntegra>1</tpIntegra><CNPJ>01425787000104</CNPJ>"
                                            "<tBand>02</tBand><cAut>A1B2</cAut></card>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<xPag>VALE &lt;CASA&gt; &amp; CIA</xPag>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<vTroco>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<infCpl>Vl.Aproximado tributos R$ 1,23 Fonte : IBPT OBS 1</infCpl>")));
    EXPECT_FALSE(xml.mid(xml.indexOf(u"<NFe")).contains(QRegularExpression(QStringLiteral(">\\s+<"))));
    esperaValida(n, "consumer, fuel, card");
}

TEST(TextoFiscal, BlanksMarksAndLength) {
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("  A\t\tB\r\nC  "), QStringLiteral("A B C")},
        {QStringLiteral("“AÇÚCAR” 1kg — 5‰"), QStringLiteral("\"AÇÚCAR\" 1kg - 5")},
        {QStringLiteral("Gödel Erdős"), QStringLiteral("Gödel Erdos")},
        {QString(), QString()},
    };
    for (const auto& [entrada, saida] : casos) EXPECT_EQ(textoFiscal(entrada), saida) << qPrintable(entrada);
    EXPECT_EQ(textoFiscal(QStringLiteral("ABCDE FGH"), 6), QStringLiteral("ABCDE"));
}

TEST(DecimalFiscal, LayoutDecimals) {
    EXPECT_EQ(decimalFiscal(2.675, 2, 2), QStringLiteral("2.68"));   // typed half, even digit 8
    EXPECT_EQ(decimalFiscal(2.665, 2, 2), QStringLiteral("2.66"));
    EXPECT_EQ(decimalFiscal(-0.001, 2, 2), QStringLiteral("0.00"));
    EXPECT_EQ(decimalFiscal(10, 2, 10), QStringLiteral("10.00"));
    EXPECT_EQ(decimalFiscal(1.65, 2, 4), QStringLiteral("1.65"));
    EXPECT_EQ(decimalFiscal(1.23456, 2, 4), QStringLiteral("1.2346"));
    EXPECT_EQ(decimalFiscal(3, 4, 4), QStringLiteral("3.0000"));
    EXPECT_EQ(dataHoraFiscal(QDateTime(QDate(2025, 1, 5), QTime(8, 3, 9, 450),
                                       Qt::OffsetFromUTC, -4 * 3600)),
              QStringLiteral("2025-01-05T08:03:09-04:00"));
}

TEST(Totaliza, PaymentsMeetTheNoteTotal) {
    struct Caso {
        std::vector<double> pagos;
        double troco;
        double primeiro;
        QStringList meios = {};  // tPag per payment (empty: cash); "T": a line the sale took change from
    };
    const Caso casos[] = {
        {{50, 60}, 10, 50},    // change
        {{95}, 0, 100},        // raised to the total
        {{40, 50}, 0, 50},     // the first payment takes the shortfall
        {{100}, 0, 100},
        // Change only out of what gives change; beyond it the other means
        // are brought down to what they paid.
        {{60, 50}, 10, 60, {"03", "01"}},
        {{110}, 0, 100, {"03"}},
        {{20, 90}, 10, 20, {"03", "T"}},
        {{105, 5}, 5, 100, {"99", "01"}},
    };
    for (const Caso& c : casos) {
        Nota n = notaBase();
        n.det[0].prod.vProd = 100.004;  // 100.00 once rounded
        n.det[0].prod.vDesc = 1.005;    // ABNT: 1.00
        n.det[0].prod.vOutro = 1.005;
        n.pag.detPag.clear();
        for (std::size_t i = 0; i < c.pagos.size(); ++i) {
            const QString meio = c.meios.value(int(i), QStringLiteral("01"));
            DetPag p{meio == u"T" ? QStringLiteral("99") : meio, {}, c.pagos[i], {}};
            p.troco = meio == u"T";
            n.pag.detPag << p;
        }
        totalizanfce(n);
        EXPECT_DOUBLE_EQ(n.total.vNF, 100);
        EXPECT_DOUBLE_EQ(n.total.vProd, 100);
        EXPECT_DOUBLE_EQ(n.pag.vTroco, c.troco);
        EXPECT_DOUBLE_EQ(n.pag.detPag[0].vPag, c.primeiro);
        double pago = 0;
        for (const DetPag& p : n.pag.detPag) pago += p.vPag;
        EXPECT_DOUBLE_EQ(pago - n.pag.vTroco, 100);
    }
}

TEST_F(NotaXml, PreChecksNameWhatIsMissing) {
    Nota n = notaBase();
    n.ide.cMunFG = n.emit.enderEmit.cMun = -1;
    EXPECT_TRUE(preparaNota(n, parametros).erro.contains(QStringLiteral("município")));
    n = notaBase();
    ParametrosEmissao semCsc = parametros;
    semCsc.csc.token.clear();
    EXPECT_EQ(preparaNota(n, semCsc).erro, QStringLiteral("CSC ou identificador do CSC não configurado."));
    ParametrosEmissao semCertificado = parametros;
    semCertificado.certificado.reset();
    EXPECT_EQ(preparaNota(n, semCertificado).erro, QStringLiteral("Nenhum certificado digital carregado."));
}

TEST_F(NotaXml, OfflineNoteCarriesItsContingencyAndTheLongQrCode) {
    if (pastas.isEmpty()) GTEST_SKIP() << "no NF-e schema folder";
    Nota n = notaBase();
    n.ide.tpEmis = 9;
    n.ide.dhCont = n.ide.dhEmi;
    n.ide.xJust = QStringLiteral("SEM COMUNICACAO COM A SEFAZ");
    parametros.pastaEsquemas = pastas.first();
    const NotaPreparada p = preparaNota(n, parametros);
    ASSERT_TRUE(p.ok()) << qPrintable(p.erro);
    EXPECT_EQ(p.chave.at(34), u'9');
    EXPECT_EQ(n.chave, p.chave);
    EXPECT_EQ(n.ide.cDV, p.chave.right(1).toInt());
    EXPECT_EQ(p.qrCode.section(u'|', 3, 4), QStringLiteral("15|10.00"));
    EXPECT_EQ(p.qrCode.section(u'|', 5, 5), digValHex(p.digestValue));
    EXPECT_TRUE(p.xml.contains("<dhCont>2025-01-15T10:30:00-03:00</dhCont>"));
}

}  // namespace
