#pragma once
// One NFC-e (model 65, layout 4.00) as plain values: what `geranfce` fills
// from a recorded sale, what the XML writer turns into the document, what
// the reader rebuilds from a stored or authorised file, what the store and
// the DANFCe read.
//
// Field names are the layout's tags, so a value is found by the name the
// tax authority's manuals and answers use. Money and quantities are kept as
// the build computed them (up to four decimals, unit prices as doubles);
// the writer applies the layout's decimals. An empty text means "absent":
// optional elements with an empty text are not written.
//
// Plain data; copy freely; no thread affinity.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace balcora::fiscal {

struct Ide {
    int cUF = 0;              // IBGE code of the emitter's state
    QString cNF;              // 8 digits (codigoNumerico)
    QString natOp = QStringLiteral("VENDA");
    int mod = 65;
    int serie = 1;
    qint64 nNF = 0;
    QDateTime dhEmi;          // written with its UTC offset, to the second
    int tpNF = 1;             // 1 outgoing
    int idDest = 1;           // 1 inside the state
    int cMunFG = 0;           // IBGE municipality of the emitter
    int tpImp = 4;            // 4 DANFE NFC-e
    int tpEmis = 1;           // 1 normal, 9 offline contingency
    int cDV = 0;              // the key's check digit
    int tpAmb = 2;            // 1 production, 2 homologation
    int finNFe = 1;
    int indFinal = 1;
    int indPres = 1;
    int indIntermed = 0;
    int procEmi = 0;          // 0 issued by the taxpayer's own program
    QString verProc;
    QDateTime dhCont;         // contingency only
    QString xJust;            // contingency only
    bool operator==(const Ide&) const = default;
};

struct Endereco {
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;             // IBGE municipality; 0 or -1 when unknown
    QString xMun, UF;
    QString CEP;              // digits
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;             // digits
    bool vazio() const { return xLgr.isEmpty() && xMun.isEmpty() && UF.isEmpty(); }
    bool operator==(const Endereco&) const = default;
};

struct Emit {
    QString CNPJ;             // digits
    QString xNome, xFant;
    Endereco enderEmit;
    QString IE;               // digits
    int CRT = 1;              // 1 Simples Nacional, 2 excess, 3 normal regime
    bool operator==(const Emit&) const = default;
};

struct Dest {
    QString CNPJ, CPF;        // digits; one of them
    QString xNome;
    std::optional<Endereco> enderDest;
    int indIEDest = 9;        // 9 not a contributor
    QString email;
    bool operator==(const Dest&) const = default;
};

struct Comb {
    qint64 cProdANP = 0;
    QString descANP;
    QString UFCons;
    bool operator==(const Comb&) const = default;
};

struct Prod {
    QString cProd, cEAN, xProd, NCM, CEST, cBenef, CFOP, uCom;
    double qCom = 0, vUnCom = 0, vProd = 0;
    QString cEANTrib, uTrib;
    double qTrib = 0, vUnTrib = 0;
    double vFrete = 0, vSeg = 0, vDesc = 0, vOutro = 0;
    int indTot = 1;
    std::optional<Comb> comb;
    bool operator==(const Prod&) const = default;
};

// ICMS of one item. Which group of the layout is written follows from the
// regime (CSOSN set: Simples Nacional; CST set: normal regime), the code and
// `repasse` (the ICMSST group of CST 60, used by service rows with tax
// already retained).
struct Icms {
    int orig = 0;
    QString CST;              // normal regime: 2 digits ("00", "60")
    QString CSOSN;            // Simples Nacional: 3 digits ("102", "500")
    bool repasse = false;
    int modBC = 3;
    double pRedBC = 0, vBC = 0, pICMS = 0, vICMS = 0;
    double vICMSOp = 0, pDif = 0, vICMSDif = 0;  // CST 51 (deferral)
    int modBCST = 3;
    double pMVAST = 0, pRedBCST = 0, vBCST = 0, pICMSST = 0, vICMSST = 0;
    double vBCSTRet = 0, pST = 0, vICMSSubstituto = 0, vICMSSTRet = 0;
    double pRedBCEfet = 0, vBCEfet = 0, pICMSEfet = 0, vICMSEfet = 0;
    bool operator==(const Icms&) const = default;
};

// PIS or COFINS of one item: base, rate and value for CST 01/99, else zeros.
struct PisCofins {
    QString CST;              // 2 digits
    double vBC = 0, aliquota = 0, valor = 0;  // pPIS/vPIS or pCOFINS/vCOFINS
    bool operator==(const PisCofins&) const = default;
};

// IBS and CBS of one item (the tax reform's groups, layout PL_010 on):
// the situation, its classification and, unless the situation carries no
// values (400 exempt, 410 immune or not levied), the base, the rates
// (percent) and the values of the state's and the municipality's IBS and of
// the CBS.
struct IbsCbs {
    QString CST;              // 3 digits
    QString cClassTrib;       // 6 digits
    double vBC = 0;
    double pIBSUF = 0, vIBSUF = 0, pIBSMun = 0, vIBSMun = 0, pCBS = 0, vCBS = 0;
    bool comValores() const { return CST != u"400" && CST != u"410"; }
    bool operator==(const IbsCbs&) const = default;
};

struct Det {
    int nItem = 0;
    Prod prod;
    double vTotTrib = 0;
    Icms icms;
    PisCofins pis, cofins;
    std::optional<IbsCbs> ibscbs;
    QString infAdProd;
    bool operator==(const Det&) const = default;
};

struct IcmsTot {
    double vBC = 0, vICMS = 0, vICMSDeson = 0, vFCP = 0, vBCST = 0, vST = 0, vFCPST = 0,
           vFCPSTRet = 0, vProd = 0, vFrete = 0, vSeg = 0, vDesc = 0, vII = 0, vIPI = 0,
           vIPIDevol = 0, vPIS = 0, vCOFINS = 0, vOutro = 0, vNF = 0, vTotTrib = 0;
    bool operator==(const IcmsTot&) const = default;
};

// The note's IBS and CBS totals: present when any item carries the group.
struct IbsCbsTot {
    double vBCIBSCBS = 0, vIBSUF = 0, vIBSMun = 0, vIBS = 0, vCBS = 0;
    bool operator==(const IbsCbsTot&) const = default;
};

struct Cartao {
    int tpIntegra = 0;        // 1 integrated (TEF), 2 not integrated; 0 not informed
    QString CNPJ;             // the acquirer's, digits; integrated only
    QString tBand;            // "01".."09", "99"; empty when unknown
    QString cAut;
    bool operator==(const Cartao&) const = default;
};

struct DetPag {
    QString tPag;             // "01" cash … "99" others
    QString xPag;             // only with tPag 99
    double vPag = 0;
    std::optional<Cartao> card;
    bool troco = false;       // not written: the sale gave change out of this payment
    bool operator==(const DetPag&) const = default;
};

struct Pag {
    QList<DetPag> detPag;
    double vTroco = 0;
    bool operator==(const Pag&) const = default;
};

// The technical responsible for the program that issued the note.
struct RespTec {
    QString CNPJ;             // digits
    QString xContato, email;
    QString fone;             // digits
    bool operator==(const RespTec&) const = default;
};

// The authority's answer for an authorised (or denied) note, kept with it.
struct Protocolo {
    int tpAmb = 0;
    QString verAplic, chNFe, nProt, digVal, xMotivo;
    QDateTime dhRecbto;
    int cStat = 0;
    bool vazio() const { return nProt.isEmpty() && cStat == 0; }
    bool operator==(const Protocolo&) const = default;
};

struct Nota {
    QString versao = QStringLiteral("4.00");
    QString chave;            // 44 digits; the infNFe Id is "NFe" + chave
    Ide ide;
    Emit emit;
    std::optional<Dest> dest;
    QStringList autXML;       // CNPJs (digits) allowed to read the XML
    QList<Det> det;
    IcmsTot total;
    std::optional<IbsCbsTot> ibscbsTot;
    int modFrete = 9;         // 9 no transport
    Pag pag;
    QString infCpl;           // additional information for the consumer
    std::optional<RespTec> infRespTec;

    // Outside the signed part (infNFeSupl) and the authority's answer.
    QString qrCode, urlChave;
    Protocolo prot;
    bool operator==(const Nota&) const = default;
};

}  // namespace balcora::fiscal
