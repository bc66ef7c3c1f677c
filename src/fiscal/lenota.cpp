#include "fiscal/lenota.h"

#include <QFile>

#include "fiscal/xmlcomum.h"

namespace balcora::fiscal {

namespace {

using xml::kNsNFe;

xmlNode* filho(xmlNode* pai, const char* nome) { return xml::filho(pai, nome, kNsNFe); }

// The first element child, whatever its name: the one group inside ICMS,
// PIS and COFINS (ICMS00, ICMSSN102, PISAliq…).
xmlNode* primeiroElemento(xmlNode* pai) {
    for (xmlNode* c = pai ? pai->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return c;
    return nullptr;
}

QString nome(const xmlNode* no) {
    return QString::fromUtf8(reinterpret_cast<const char*>(no->name));
}

QString texto(xmlNode* pai, const char* tag) { return xml::texto(filho(pai, tag)).trimmed(); }

bool tem(xmlNode* pai, const char* tag) { return filho(pai, tag) != nullptr; }

// Numbers of the layout are written with a decimal point; a missing or
// unreadable one keeps the value the model starts with.
void le(xmlNode* pai, const char* tag, double& valor) {
    if (!tem(pai, tag)) return;
    bool ok = false;
    const double v = texto(pai, tag).toDouble(&ok);
    if (ok) valor = v;
}

void le(xmlNode* pai, const char* tag, int& valor) {
    if (!tem(pai, tag)) return;
    bool ok = false;
    const int v = texto(pai, tag).toInt(&ok);
    if (ok) valor = v;
}

void le(xmlNode* pai, const char* tag, qint64& valor) {
    if (!tem(pai, tag)) return;
    bool ok = false;
    const qint64 v = texto(pai, tag).toLongLong(&ok);
    if (ok) valor = v;
}

void le(xmlNode* pai, const char* tag, QString& valor) {
    if (tem(pai, tag)) valor = texto(pai, tag);
}

// Date and time with its UTC offset ("2025-01-15T10:30:00-03:00"); the
// offset is kept, so the time is written back as it was read.
void le(xmlNode* pai, const char* tag, QDateTime& valor) {
    if (tem(pai, tag)) valor = QDateTime::fromString(texto(pai, tag), Qt::ISODate);
}

Ide leIde(xmlNode* no) {
    Ide i;
    le(no, "cUF", i.cUF);
    le(no, "cNF", i.cNF);
    le(no, "natOp", i.natOp);
    le(no, "mod", i.mod);
    le(no, "serie", i.serie);
    le(no, "nNF", i.nNF);
    le(no, "dhEmi", i.dhEmi);
    le(no, "tpNF", i.tpNF);
    le(no, "idDest", i.idDest);
    le(no, "cMunFG", i.cMunFG);
    le(no, "tpImp", i.tpImp);
    le(no, "tpEmis", i.tpEmis);
    le(no, "cDV", i.cDV);
    le(no, "tpAmb", i.tpAmb);
    le(no, "finNFe", i.finNFe);
    le(no, "indFinal", i.indFinal);
    le(no, "indPres", i.indPres);
    le(no, "indIntermed", i.indIntermed);
    le(no, "procEmi", i.procEmi);
    le(no, "verProc", i.verProc);
    le(no, "dhCont", i.dhCont);
    le(no, "xJust", i.xJust);
    return i;
}

Endereco leEndereco(xmlNode* no) {
    Endereco e;
    le(no, "xLgr", e.xLgr);
    le(no, "nro", e.nro);
    le(no, "xCpl", e.xCpl);
    le(no, "xBairro", e.xBairro);
    le(no, "cMun", e.cMun);
    le(no, "xMun", e.xMun);
    le(no, "UF", e.UF);
    le(no, "CEP", e.CEP);
    le(no, "cPais", e.cPais);
    le(no, "xPais", e.xPais);
    le(no, "fone", e.fone);
    return e;
}

Emit leEmit(xmlNode* no) {
    Emit e;
    le(no, "CNPJ", e.CNPJ);
    le(no, "xNome", e.xNome);
    le(no, "xFant", e.xFant);
    if (xmlNode* ender = filho(no, "enderEmit")) e.enderEmit = leEndereco(ender);
    le(no, "IE", e.IE);
    le(no, "CRT", e.CRT);
    return e;
}

Dest leDest(xmlNode* no) {
    Dest d;
    le(no, "CNPJ", d.CNPJ);
    le(no, "CPF", d.CPF);
    le(no, "xNome", d.xNome);
    if (xmlNode* ender = filho(no, "enderDest")) d.enderDest = leEndereco(ender);
    le(no, "indIEDest", d.indIEDest);
    le(no, "email", d.email);
    return d;
}

Prod leProd(xmlNode* no) {
    Prod p;
    le(no, "cProd", p.cProd);
    le(no, "cEAN", p.cEAN);
    le(no, "xProd", p.xProd);
    le(no, "NCM", p.NCM);
    le(no, "CEST", p.CEST);
    le(no, "cBenef", p.cBenef);
    le(no, "CFOP", p.CFOP);
    le(no, "uCom", p.uCom);
    le(no, "qCom", p.qCom);
    le(no, "vUnCom", p.vUnCom);
    le(no, "vProd", p.vProd);
    le(no, "cEANTrib", p.cEANTrib);
    le(no, "uTrib", p.uTrib);
    le(no, "qTrib", p.qTrib);
    le(no, "vUnTrib", p.vUnTrib);
    le(no, "vFrete", p.vFrete);
    le(no, "vSeg", p.vSeg);
    le(no, "vDesc", p.vDesc);
    le(no, "vOutro", p.vOutro);
    le(no, "indTot", p.indTot);
    if (xmlNode* comb = filho(no, "comb")) {
        Comb c;
        le(comb, "cProdANP", c.cProdANP);
        le(comb, "descANP", c.descANP);
        le(comb, "UFCons", c.UFCons);
        p.comb = c;
    }
    return p;
}

// The one group inside ICMS; its name says the regime and the code, and
// ICMSST is the pass-on group of tax already retained.
Icms leIcms(xmlNode* icms) {
    Icms t;
    xmlNode* g = primeiroElemento(icms);
    if (!g) return t;
    t.repasse = nome(g) == QLatin1String("ICMSST");
    le(g, "orig", t.orig);
    le(g, "CST", t.CST);
    le(g, "CSOSN", t.CSOSN);
    le(g, "modBC", t.modBC);
    le(g, "pRedBC", t.pRedBC);
    le(g, "vBC", t.vBC);
    le(g, "pICMS", t.pICMS);
    le(g, "vICMS", t.vICMS);
    le(g, "modBCST", t.modBCST);
    le(g, "pMVAST", t.pMVAST);
    le(g, "pRedBCST", t.pRedBCST);
    le(g, "vBCST", t.vBCST);
    le(g, "pICMSST", t.pICMSST);
    le(g, "vICMSST", t.vICMSST);
    le(g, "vBCSTRet", t.vBCSTRet);
    le(g, "pST", t.pST);
    le(g, "vICMSSubstituto", t.vICMSSubstituto);
    le(g, "vICMSSTRet", t.vICMSSTRet);
    le(g, "pRedBCEfet", t.pRedBCEfet);
    le(g, "vBCEfet", t.vBCEfet);
    le(g, "pICMSEfet", t.pICMSEfet);
    le(g, "vICMSEfet", t.vICMSEfet);
    return t;
}

// PIS and COFINS differ only in the names of the rate and the value.
PisCofins lePisCofins(xmlNode* no, const char* aliquota, const char* valor) {
    PisCofins t;
    xmlNode* g = primeiroElemento(no);
    if (!g) return t;
    le(g, "CST", t.CST);
    le(g, "vBC", t.vBC);
    le(g, aliquota, t.aliquota);
    le(g, valor, t.valor);
    return t;
}

Det leDet(xmlNode* no) {
    Det d;
    d.nItem = xml::atributo(no, "nItem").toInt();
    if (xmlNode* prod = filho(no, "prod")) d.prod = leProd(prod);
    if (xmlNode* imposto = filho(no, "imposto")) {
        le(imposto, "vTotTrib", d.vTotTrib);
        d.icms = leIcms(filho(imposto, "ICMS"));
        d.pis = lePisCofins(filho(imposto, "PIS"), "pPIS", "vPIS");
        d.cofins = lePisCofins(filho(imposto, "COFINS"), "pCOFINS", "vCOFINS");
    }
    le(no, "infAdProd", d.infAdProd);
    return d;
}

IcmsTot leTotal(xmlNode* no) {
    IcmsTot t;
    le(no, "vBC", t.vBC);
    le(no, "vICMS", t.vICMS);
    le(no, "vICMSDeson", t.vICMSDeson);
    le(no, "vFCP", t.vFCP);
    le(no, "vBCST", t.vBCST);
    le(no, "vST", t.vST);
    le(no, "vFCPST", t.vFCPST);
    le(no, "vFCPSTRet", t.vFCPSTRet);
    le(no, "vProd", t.vProd);
    le(no, "vFrete", t.vFrete);
    le(no, "vSeg", t.vSeg);
    le(no, "vDesc", t.vDesc);
    le(no, "vII", t.vII);
    le(no, "vIPI", t.vIPI);
    le(no, "vIPIDevol", t.vIPIDevol);
    le(no, "vPIS", t.vPIS);
    le(no, "vCOFINS", t.vCOFINS);
    le(no, "vOutro", t.vOutro);
    le(no, "vNF", t.vNF);
    le(no, "vTotTrib", t.vTotTrib);
    return t;
}

Pag lePag(xmlNode* no) {
    Pag p;
    for (xmlNode* c = no->children; c; c = c->next) {
        if (!xml::eh(c, "detPag", kNsNFe)) continue;
        DetPag d;
        le(c, "tPag", d.tPag);
        le(c, "xPag", d.xPag);
        le(c, "vPag", d.vPag);
        if (xmlNode* card = filho(c, "card")) {
            Cartao k;
            le(card, "tpIntegra", k.tpIntegra);
            le(card, "CNPJ", k.CNPJ);
            le(card, "tBand", k.tBand);
            le(card, "cAut", k.cAut);
            d.card = k;
        }
        p.detPag << d;
    }
    le(no, "vTroco", p.vTroco);
    return p;
}

Protocolo leProtocolo(xmlNode* no) {
    Protocolo p;
    le(no, "tpAmb", p.tpAmb);
    le(no, "verAplic", p.verAplic);
    le(no, "chNFe", p.chNFe);
    le(no, "dhRecbto", p.dhRecbto);
    le(no, "nProt", p.nProt);
    le(no, "digVal", p.digVal);
    le(no, "cStat", p.cStat);
    le(no, "xMotivo", p.xMotivo);
    return p;
}

LeituraNota falha(const QString& erro) {
    LeituraNota r;
    r.erro = erro;
    return r;
}

}  // namespace

LeituraNota leNota(const QByteArray& conteudo) {
    xml::inicia();
    QString erro;
    const xml::Doc doc = xml::le(conteudo, true, &erro);
    if (!doc) return falha(erro);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* nfe = nullptr;
    xmlNode* prot = nullptr;
    if (xml::eh(raiz, "NFe", kNsNFe)) {
        nfe = raiz;
    } else if (xml::eh(raiz, "nfeProc", kNsNFe)) {
        nfe = filho(raiz, "NFe");
        prot = filho(filho(raiz, "protNFe"), "infProt");
        if (!nfe) return falha(QStringLiteral("O arquivo nfeProc não contém a NFe."));
    } else {
        const QString raizNome = raiz ? nome(raiz) : QString();
        return falha(QStringLiteral("O arquivo não contém uma NFC-e (elemento principal <%1>).")
                         .arg(raizNome));
    }
    xmlNode* inf = filho(nfe, "infNFe");
    if (!inf) return falha(QStringLiteral("A NFe não contém o grupo infNFe."));

    LeituraNota r;
    Nota& n = r.nota;
    if (const QString versao = xml::atributo(inf, "versao"); !versao.isEmpty()) n.versao = versao;
    n.chave = xml::atributo(inf, "Id");
    if (n.chave.startsWith(QLatin1String("NFe"))) n.chave.remove(0, 3);
    if (xmlNode* ide = filho(inf, "ide")) n.ide = leIde(ide);
    if (xmlNode* emit = filho(inf, "emit")) n.emit = leEmit(emit);
    if (xmlNode* dest = filho(inf, "dest")) n.dest = leDest(dest);
    for (xmlNode* c = inf->children; c; c = c->next) {
        if (xml::eh(c, "autXML", kNsNFe)) {
            n.autXML << (tem(c, "CNPJ") ? texto(c, "CNPJ") : texto(c, "CPF"));
        } else if (xml::eh(c, "det", kNsNFe)) {
            n.det << leDet(c);
        }
    }
    n.total = leTotal(filho(filho(inf, "total"), "ICMSTot"));
    le(filho(inf, "transp"), "modFrete", n.modFrete);
    if (xmlNode* pag = filho(inf, "pag")) n.pag = lePag(pag);
    le(filho(inf, "infAdic"), "infCpl", n.infCpl);
    if (xmlNode* supl = filho(nfe, "infNFeSupl")) {
        le(supl, "qrCode", n.qrCode);
        le(supl, "urlChave", n.urlChave);
    }
    if (prot) n.prot = leProtocolo(prot);
    return r;
}

LeituraNota leArquivoNota(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return falha(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                         .arg(caminho, f.errorString()));
    return leNota(f.readAll());
}

}  // namespace balcora::fiscal
