#include "notateste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include "fiscal/chave.h"

namespace fiscalteste {

Nota notaMinima(int tpEmis, qint64 nNF, qint64 numeroVenda) {
    balcora::fiscal::CamposChave c;
    c.cUF = 35;
    c.emissao = QDate(2025, 1, 15);
    c.cnpj = QStringLiteral("11222333000181");
    c.nNF = nNF;
    c.tpEmis = tpEmis;
    c.cNF = balcora::fiscal::codigoNumerico(numeroVenda, nNF);
    Nota n;
    n.chave = balcora::fiscal::montaChave(c);
    const QString contingencia =
        tpEmis == 9 ? QStringLiteral("<dhCont>2025-01-15T10:30:00-03:00</dhCont>"
                                     "<xJust>SEM COMUNICACAO COM A SEFAZ</xJust>")
                    : QString();
    n.xml = QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                "<infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><cUF>35</cUF><cNF>%2</cNF>"
                "<natOp>VENDA</natOp><mod>65</mod><serie>1</serie><nNF>%3</nNF>"
                "<dhEmi>2025-01-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
                "<cMunFG>3550308</cMunFG><tpImp>4</tpImp><tpEmis>%4</tpEmis><cDV>%5</cDV>"
                "<tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres>"
                "<indIntermed>0</indIntermed><procEmi>0</procEmi><verProc>Balcora 0.1</verProc>%6"
                "</ide><emit><CNPJ>11222333000181</CNPJ><xNome>LOJA TESTE LTDA</xNome>"
                "<enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro>"
                "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP>"
                "<cPais>1058</cPais><xPais>BRASIL</xPais></enderEmit><IE>111111111111</IE>"
                "<CRT>1</CRT></emit>"
                "<det nItem=\"1\"><prod><cProd>1</cProd><cEAN>SEM GTIN</cEAN>"
                "<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>"
                "<NCM>21069090</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom>"
                "<vUnCom>150.00</vUnCom><vProd>150.00</vProd><cEANTrib>SEM GTIN</cEANTrib>"
                "<uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>150.00</vUnTrib><indTot>1</indTot>"
                "</prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"
                "</ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST>"
                "</COFINSNT></COFINS></imposto></det>"
                "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson>"
                "<vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST>"
                "<vFCPSTRet>0.00</vFCPSTRet><vProd>150.00</vProd><vFrete>0.00</vFrete>"
                "<vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
                "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
                "<vOutro>0.00</vOutro><vNF>150.00</vNF></ICMSTot></total>"
                "<transp><modFrete>9</modFrete></transp>"
                "<pag><detPag><tPag>01</tPag><vPag>150.00</vPag></detPag></pag>"
                "<infAdic><infCpl>VENDA 4711 &amp; CIA</infCpl></infAdic>"
                "</infNFe></NFe>")
                .arg(n.chave, c.cNF)
                .arg(nNF)
                .arg(tpEmis)
                .arg(n.chave.right(1), contingencia)
                .toUtf8();
    return n;
}

QStringList pastasEsquemas() {
    QStringList pastas;
    const QString baixada = qEnvironmentVariable("BALCORA_NFE_SCHEMAS");
    if (!baixada.isEmpty() && QFile::exists(baixada + QStringLiteral("/nfe_v4.00.xsd")))
        pastas << baixada;
    const QString referencia =
        qEnvironmentVariable("BALCORA_SOURCE_DIR") + QStringLiteral("/../shared/nfe-schemas");
    if (QFile::exists(referencia + QStringLiteral("/nfe_v4.00.xsd")))
        pastas << QDir::cleanPath(referencia);
    return pastas;
}

QString pastaAmostras() {
    const QString pasta = QDir::cleanPath(qEnvironmentVariable("BALCORA_SOURCE_DIR") +
                                          QStringLiteral("/../shared/nfe-samples"));
    return QFile::exists(pasta + QStringLiteral("/nfce_com_qrcode.xml")) ? pasta : QString();
}

int roda(const QString& programa, const QStringList& argumentos, QString* saida) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForStarted() || !p.waitForFinished(120000)) return -1;
    if (saida) *saida = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

namespace {

Certificados fazCertificados() {
    Certificados c;
    c.pasta = std::make_unique<QTemporaryDir>();
    const QString d = c.pasta->path() + u'/';
    // A fresh password per run: nothing secret lives in the source.
    c.senha = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QFile cnf(d + QStringLiteral("openssl.cnf"));
    cnf.open(QIODevice::WriteOnly);
    cnf.write("[req]\ndistinguished_name = dn\n[dn]\n"
              "[ac]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
              "subjectKeyIdentifier = hash\n"
              "[folha]\nbasicConstraints = CA:FALSE\n"
              "keyUsage = critical,digitalSignature,nonRepudiation,keyEncipherment\n"
              "authorityKeyIdentifier = keyid\n");
    cnf.close();
    const QString senha = QStringLiteral("pass:") + QString::fromLatin1(c.senha);
    const QList<QStringList> passos = {
        {"req", "-x509", "-config", d + "openssl.cnf", "-extensions", "ac", "-newkey", "rsa:2048",
         "-nodes", "-keyout", d + "ac.key", "-out", d + "ac.pem", "-days", "30", "-subj",
         "/C=BR/O=Balcora Testes/CN=AC Balcora Testes"},
        {"req", "-new", "-config", d + "openssl.cnf", "-newkey", "rsa:2048", "-nodes", "-keyout",
         d + "folha.key", "-out", d + "folha.csr", "-subj",
         "/C=BR/O=Balcora Testes/CN=LOJA TESTE LTDA:11222333000181"},
        {"x509", "-req", "-in", d + "folha.csr", "-CA", d + "ac.pem", "-CAkey", d + "ac.key",
         "-set_serial", "4660", "-days", "30", "-extfile", d + "openssl.cnf", "-extensions",
         "folha", "-out", d + "folha.pem"},
        {"pkcs12", "-export", "-inkey", d + "folha.key", "-in", d + "folha.pem", "-certfile",
         d + "ac.pem", "-passout", senha, "-out", d + "moderno.pfx"},
        {"pkcs12", "-export", "-legacy", "-inkey", d + "folha.key", "-in", d + "folha.pem",
         "-certfile", d + "ac.pem", "-passout", senha, "-out", d + "legado.pfx"},
    };
    for (const QStringList& passo : passos) {
        QString saida;
        if (roda(QStringLiteral("openssl"), passo, &saida) != 0) {
            c.erro = QStringLiteral("openssl %1 failed: %2").arg(passo.first(), saida);
            return c;
        }
    }
    c.caPem = d + QStringLiteral("ac.pem");
    c.pfxModerno = d + QStringLiteral("moderno.pfx");
    c.pfxLegado = d + QStringLiteral("legado.pfx");
    return c;
}

}  // namespace

const Certificados& certificados() {
    static const Certificados c = fazCertificados();
    return c;
}

}  // namespace fiscalteste
