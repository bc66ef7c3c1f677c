// Reading a note back: the hand-built note, the note with the authority's
// answer, the public samples, and documents that are not a note.
#include "fiscal/lenota.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fiscal/xmlnota.h"
#include "notateste.h"

using namespace balcora::fiscal;

namespace {

QByteArray troca(QByteArray xml, const QByteArray& de, const QByteArray& para) {
    EXPECT_TRUE(xml.contains(de)) << de.constData();
    return xml.replace(de, para);
}

// The hand-built note with the optional groups the minimal one leaves out:
// a consumer with an address, an XML reader, fuel data, a card payment with
// change, and the ICMS pass-on group.
QByteArray notaCompleta() {
    QByteArray x = fiscalteste::notaMinima().xml;
    x = troca(x, "</emit>",
              "</emit><dest><CPF>12345678909</CPF><xNome>MARIA DA SILVA</xNome><enderDest>"
              "<xLgr>RUA B</xLgr><nro>5</nro><xCpl>AP 2</xCpl><xBairro>VILA</xBairro>"
              "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01002000</CEP>"
              "<cPais>1058</cPais><xPais>BRASIL</xPais><fone>11999990000</fone></enderDest>"
              "<indIEDest>9</indIEDest><email>maria@example.com</email></dest>"
              "<autXML><CNPJ>99888777000166</CNPJ></autXML>");
    x = troca(x, "<indTot>1</indTot></prod>",
              "<indTot>1</indTot><comb><cProdANP>320102001</cProdANP>"
              "<descANP>GASOLINA C COMUM</descANP><UFCons>SP</UFCons></comb></prod>");
    x = troca(x, "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>",
              "<ICMSST><orig>1</orig><CST>60</CST><vBCSTRet>10.00</vBCSTRet>"
              "<vICMSSTRet>1.80</vICMSSTRet><vBCSTDest>0.00</vBCSTDest>"
              "<vICMSSTDest>0.00</vICMSSTDest></ICMSST>");
    x = troca(
        x, "<PISNT><CST>07</CST></PISNT>",
        "<PISAliq><CST>01</CST><vBC>150.00</vBC><pPIS>1.6500</pPIS><vPIS>2.48</vPIS></PISAliq>");
    x = troca(x, "<pag><detPag><tPag>01</tPag><vPag>150.00</vPag></detPag></pag>",
              "<pag><detPag><tPag>03</tPag><vPag>100.00</vPag><card><tpIntegra>1</tpIntegra>"
              "<CNPJ>01027058000191</CNPJ><tBand>01</tBand><cAut>A1B2</cAut></card></detPag>"
              "<detPag><tPag>99</tPag><xPag>PIX MANUAL</xPag><vPag>60.00</vPag></detPag>"
              "<vTroco>10.00</vTroco></pag>");
    return x;
}

QByteArray comProtocolo(const QByteArray& nfe, const QString& chave) {
    QByteArray corpo = nfe;
    corpo.remove(0, corpo.indexOf("<NFe"));
    corpo = troca(
        corpo, "</infNFe>",
        "</infNFe><infNFeSupl><qrCode><![CDATA[https://qr.example/nfce?p=" + chave.toLatin1() +
            "|2|2|1|ABC]]></qrCode><urlChave>https://example/consulta</urlChave></infNFeSupl>");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
           corpo +
           "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_1</verAplic>"
           "<chNFe>" +
           chave.toLatin1() +
           "</chNFe><dhRecbto>2025-01-15T10:30:05-03:00</dhRecbto>"
           "<nProt>135250000000001</nProt><digVal>m9ZrQTKMxv7A1Blnf/nmNGVX+N8=</digVal>"
           "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
           "</nfeProc>";
}

}  // namespace

TEST(LeNota, HandBuiltNoteReadsEveryField) {
    const fiscalteste::Nota feita = fiscalteste::notaMinima(9);
    const LeituraNota r = leNota(feita.xml);
    ASSERT_TRUE(r.ok()) << qPrintable(r.erro);
    const Nota& n = r.nota;
    EXPECT_EQ(n.versao, "4.00");
    EXPECT_EQ(n.chave, feita.chave);
    EXPECT_EQ(n.ide.cUF, 35);
    EXPECT_EQ(n.ide.cNF, feita.chave.mid(35, 8));
    EXPECT_EQ(n.ide.nNF, 123);
    EXPECT_EQ(n.ide.serie, 1);
    EXPECT_EQ(n.ide.tpEmis, 9);
    EXPECT_EQ(n.ide.tpAmb, 2);
    EXPECT_EQ(n.ide.cDV, feita.chave.right(1).toInt());
    EXPECT_EQ(n.ide.cMunFG, 3550308);
    EXPECT_EQ(n.ide.verProc, "Balcora 0.1");
    // The time keeps the offset it was written with.
    EXPECT_EQ(n.ide.dhEmi.offsetFromUtc(), -3 * 3600);
    EXPECT_EQ(n.ide.dhEmi.toString(Qt::ISODate), "2025-01-15T10:30:00-03:00");
    EXPECT_EQ(n.ide.dhCont.toString(Qt::ISODate), "2025-01-15T10:30:00-03:00");
    EXPECT_EQ(n.ide.xJust, "SEM COMUNICACAO COM A SEFAZ");
    EXPECT_EQ(n.emit.CNPJ, "11222333000181");
    EXPECT_EQ(n.emit.xNome, "LOJA TESTE LTDA");
    EXPECT_EQ(n.emit.enderEmit.xLgr, "RUA DAS FLORES");
    EXPECT_EQ(n.emit.enderEmit.cMun, 3550308);
    EXPECT_EQ(n.emit.enderEmit.CEP, "01001000");
    EXPECT_EQ(n.emit.IE, "111111111111");
    EXPECT_EQ(n.emit.CRT, 1);
    EXPECT_FALSE(n.dest.has_value());
    ASSERT_EQ(n.det.size(), 1);
    const Det& d = n.det.first();
    EXPECT_EQ(d.nItem, 1);
    EXPECT_EQ(d.prod.cEAN, "SEM GTIN");
    EXPECT_EQ(d.prod.NCM, "21069090");
    EXPECT_DOUBLE_EQ(d.prod.qCom, 1.0);
    EXPECT_DOUBLE_EQ(d.prod.vUnCom, 150.0);
    EXPECT_EQ(d.icms.CSOSN, "102");
    EXPECT_TRUE(d.icms.CST.isEmpty());
    EXPECT_FALSE(d.icms.repasse);
    EXPECT_EQ(d.pis.CST, "07");
    EXPECT_EQ(d.cofins.CST, "07");
    EXPECT_DOUBLE_EQ(n.total.vNF, 150.0);
    EXPECT_DOUBLE_EQ(n.total.vProd, 150.0);
    EXPECT_EQ(n.modFrete, 9);
    ASSERT_EQ(n.pag.detPag.size(), 1);
    EXPECT_EQ(n.pag.detPag.first().tPag, "01");
    EXPECT_FALSE(n.pag.detPag.first().card.has_value());
    EXPECT_EQ(n.infCpl, "VENDA 4711 & CIA");
    EXPECT_TRUE(n.qrCode.isEmpty());
    EXPECT_TRUE(n.prot.vazio());
}

TEST(LeNota, OptionalGroupsAndTheAuthoritysAnswer) {
    const QString chave = fiscalteste::notaMinima().chave;
    const LeituraNota r = leNota(comProtocolo(notaCompleta(), chave));
    ASSERT_TRUE(r.ok()) << qPrintable(r.erro);
    const Nota& n = r.nota;
    ASSERT_TRUE(n.dest.has_value());
    EXPECT_EQ(n.dest->CPF, "12345678909");
    EXPECT_TRUE(n.dest->CNPJ.isEmpty());
    EXPECT_EQ(n.dest->xNome, "MARIA DA SILVA");
    ASSERT_TRUE(n.dest->enderDest.has_value());
    EXPECT_EQ(n.dest->enderDest->xCpl, "AP 2");
    EXPECT_EQ(n.dest->enderDest->fone, "11999990000");
    EXPECT_EQ(n.dest->email, "maria@example.com");
    EXPECT_EQ(n.autXML, QStringList{"99888777000166"});

    const Det& d = n.det.first();
    ASSERT_TRUE(d.prod.comb.has_value());
    EXPECT_EQ(d.prod.comb->cProdANP, 320102001);
    EXPECT_EQ(d.prod.comb->UFCons, "SP");
    EXPECT_TRUE(d.icms.repasse);
    EXPECT_EQ(d.icms.orig, 1);
    EXPECT_EQ(d.icms.CST, "60");
    EXPECT_DOUBLE_EQ(d.icms.vICMSSTRet, 1.80);
    EXPECT_DOUBLE_EQ(d.pis.aliquota, 1.65);
    EXPECT_DOUBLE_EQ(d.pis.valor, 2.48);

    ASSERT_EQ(n.pag.detPag.size(), 2);
    const DetPag& cartao = n.pag.detPag[0];
    ASSERT_TRUE(cartao.card.has_value());
    EXPECT_EQ(cartao.card->tpIntegra, 1);
    EXPECT_EQ(cartao.card->CNPJ, "01027058000191");
    EXPECT_EQ(cartao.card->tBand, "01");
    EXPECT_EQ(cartao.card->cAut, "A1B2");
    EXPECT_EQ(n.pag.detPag[1].xPag, "PIX MANUAL");
    EXPECT_DOUBLE_EQ(n.pag.vTroco, 10.0);

    // A CDATA section reads like plain text.
    EXPECT_EQ(n.qrCode, "https://qr.example/nfce?p=" + chave + "|2|2|1|ABC");
    EXPECT_EQ(n.urlChave, "https://example/consulta");
    EXPECT_EQ(n.prot.tpAmb, 2);
    EXPECT_EQ(n.prot.verAplic, "SP_NFCE_1");
    EXPECT_EQ(n.prot.chNFe, chave);
    EXPECT_EQ(n.prot.nProt, "135250000000001");
    EXPECT_EQ(n.prot.digVal, "m9ZrQTKMxv7A1Blnf/nmNGVX+N8=");
    EXPECT_EQ(n.prot.cStat, 100);
    EXPECT_EQ(n.prot.xMotivo, "Autorizado o uso da NF-e");
    EXPECT_EQ(n.prot.dhRecbto.toString(Qt::ISODate), "2025-01-15T10:30:05-03:00");
}

TEST(LeNota, PublicSamples) {
    const QString pasta = fiscalteste::pastaAmostras();
    if (pasta.isEmpty()) GTEST_SKIP() << "the public sample notes are not beside the repository";

    const LeituraNota com = leArquivoNota(pasta + QStringLiteral("/nfce_com_qrcode.xml"));
    ASSERT_TRUE(com.ok()) << qPrintable(com.erro);
    const Nota& n = com.nota;
    EXPECT_EQ(n.chave, "29181033657677000156650010001654399001654399");
    EXPECT_EQ(n.ide.tpEmis, 9);
    EXPECT_EQ(n.ide.nNF, 165439);
    EXPECT_EQ(n.ide.dhEmi.offsetFromUtc(), -4 * 3600);
    EXPECT_EQ(n.ide.xJust, "PROBLEMAS TECNICOS");
    EXPECT_EQ(n.emit.xFant, "PMZ CENTRO NORTE S/A");
    EXPECT_EQ(n.emit.CRT, 3);
    ASSERT_EQ(n.det.size(), 2);
    EXPECT_EQ(n.det[0].icms.CST, "60");
    EXPECT_FALSE(n.det[0].icms.repasse);
    EXPECT_DOUBLE_EQ(n.det[0].vTotTrib, 17.32);
    EXPECT_TRUE(n.det[1].prod.cEAN.isEmpty());
    EXPECT_EQ(n.det[1].pis.CST, "01");
    EXPECT_DOUBLE_EQ(n.det[1].cofins.aliquota, 7.60);
    EXPECT_DOUBLE_EQ(n.det[1].cofins.valor, 4.09);
    EXPECT_EQ(n.det[1].infAdProd, "Valor Aprox. dos Tributos : R$ 18.43");
    EXPECT_DOUBLE_EQ(n.total.vTotTrib, 35.75);
    EXPECT_DOUBLE_EQ(n.total.vNF, 150.0);
    EXPECT_EQ(n.pag.detPag.first().tPag, "04");
    EXPECT_TRUE(n.qrCode.startsWith("http://hnfe.sefaz.ba.gov.br/"));
    EXPECT_TRUE(n.qrCode.endsWith("|1|9C886E1A36ADC68CAFDF114F3424CD30E8371631"));
    EXPECT_EQ(n.urlChave, "http://hinternet.sefaz.ba.gov.br/nfce/consulta");

    // The same note before its QR code was added: everything else alike.
    const LeituraNota sem = leArquivoNota(pasta + QStringLiteral("/nfce_sem_qrcode.xml"));
    ASSERT_TRUE(sem.ok()) << qPrintable(sem.erro);
    EXPECT_TRUE(sem.nota.qrCode.isEmpty());
    EXPECT_TRUE(sem.nota.urlChave.isEmpty());
    EXPECT_EQ(sem.nota.chave, n.chave);
    EXPECT_EQ(sem.nota.infCpl, n.infCpl);

    const LeituraNota online =
        leArquivoNota(pasta + QStringLiteral("/exemplo_xml_envia_lote_modelo_65.xml"));
    ASSERT_TRUE(online.ok()) << qPrintable(online.erro);
    EXPECT_EQ(online.nota.ide.tpEmis, 1);
    EXPECT_EQ(online.nota.emit.enderEmit.xMun, QString::fromUtf8("Venâncio Aires"));
    EXPECT_EQ(online.nota.det.first().pis.CST, "99");
    EXPECT_FALSE(online.nota.qrCode.isEmpty());
}

TEST(LeNota, DocumentsThatAreNotANote) {
    const QByteArray nota = fiscalteste::notaMinima().xml;
    QByteArray corpo = nota;
    corpo.remove(0, corpo.indexOf("<NFe"));
    struct Caso {
        const char* nome;
        QByteArray xml;
        const char* esperado;
    };
    const Caso casos[] = {
        {"not XML", "venda 4711", "XML mal formado"},
        {"cut short", nota.left(nota.size() / 2), "XML mal formado"},
        {"a batch",
         "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"
         "<indSinc>1</indSinc>" +
             corpo + "</enviNFe>",
         "<enviNFe>"},
        {"another namespace",
         QByteArray(corpo).replace("http://www.portalfiscal.inf.br/nfe", "urn:outro"), "<NFe>"},
        {"nfeProc without the note",
         "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
         "versao=\"4.00\"><protNFe/></nfeProc>",
         "nfeProc"},
        {"no infNFe", "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>", "infNFe"},
    };
    for (const Caso& c : casos) {
        const LeituraNota r = leNota(c.xml);
        EXPECT_FALSE(r.ok()) << c.nome;
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.esperado)))
            << c.nome << ": " << qPrintable(r.erro);
    }

    QTemporaryDir pasta;
    const LeituraNota ausente = leArquivoNota(pasta.filePath(QStringLiteral("nada.xml")));
    EXPECT_FALSE(ausente.ok());
    EXPECT_TRUE(ausente.erro.contains("nada.xml")) << qPrintable(ausente.erro);
}

// What the writer writes, the reader reads back whole: writing the note read
// from a written note gives the same bytes. Every ICMS group is tried with
// its values filled, so a value the reader passes over shows as a change.
TEST(LeNota, WriterReaderWriterGivesTheSameBytes) {
    const auto idaEVolta = [](const Nota& n, const QString& caso) {
        const ResultadoXml primeiro = escreveNota(n);
        ASSERT_TRUE(primeiro.ok()) << qPrintable(caso) << ": " << qPrintable(primeiro.erro);
        const LeituraNota lida = leNota(primeiro.xml);
        ASSERT_TRUE(lida.ok()) << qPrintable(caso) << ": " << qPrintable(lida.erro);
        const ResultadoXml segundo = escreveNota(lida.nota);
        ASSERT_TRUE(segundo.ok()) << qPrintable(caso) << ": " << qPrintable(segundo.erro);
        EXPECT_EQ(QString::fromUtf8(segundo.xml), QString::fromUtf8(primeiro.xml))
            << qPrintable(caso);
        EXPECT_EQ(lida.nota.chave, primeiro.chave) << qPrintable(caso);
    };

    const Nota completa = leNota(notaCompleta()).nota;
    idaEVolta(completa, QStringLiteral("consumer, fuel, card, pass-on ICMS"));
    idaEVolta(leNota(fiscalteste::notaMinima(9).xml).nota, QStringLiteral("offline contingency"));

    struct Grupo {
        const char* cst;
        const char* csosn;
    };
    const Grupo grupos[] = {{"00", ""},  {"20", ""},  {"40", ""},  {"60", ""},  {"90", ""},
                            {"", "101"}, {"", "102"}, {"", "201"}, {"", "500"}, {"", "900"}};
    for (const Grupo& g : grupos) {
        Nota n = completa;
        n.emit.CRT = QString::fromLatin1(g.csosn).isEmpty() ? 3 : 1;
        Icms& i = n.det[0].icms;
        i = Icms{};
        i.orig = 2;
        i.CST = QString::fromLatin1(g.cst);
        i.CSOSN = QString::fromLatin1(g.csosn);
        i.modBC = 0, i.pRedBC = 10, i.vBC = 135, i.pICMS = 18, i.vICMS = 24.3;
        i.modBCST = 4, i.pMVAST = 40, i.pRedBCST = 5, i.vBCST = 189, i.pICMSST = 18,
        i.vICMSST = 9.72;
        i.vBCSTRet = 100, i.pST = 18, i.vICMSSubstituto = 12, i.vICMSSTRet = 6;
        i.pRedBCEfet = 1, i.vBCEfet = 148.5, i.pICMSEfet = 17, i.vICMSEfet = 25.25;
        n.det[0].pis = {QStringLiteral("99"), 150, 0.65, 0.98};
        n.det[0].cofins = {QStringLiteral("01"), 150, 3, 4.5};
        idaEVolta(n, QStringLiteral("ICMS %1%2").arg(g.cst, g.csosn));
    }

    const QString pasta = fiscalteste::pastaAmostras();
    if (pasta.isEmpty()) return;
    idaEVolta(leArquivoNota(pasta + QStringLiteral("/nfce_com_qrcode.xml")).nota,
              QStringLiteral("public sample"));
}
