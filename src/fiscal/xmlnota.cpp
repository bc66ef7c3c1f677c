#include "fiscal/xmlnota.h"

#include <libxml/tree.h>

#include <cmath>

#include "data/textos.h"
#include "data/valores.h"
#include "fiscal/chave.h"
#include "fiscal/xmlcomum.h"

namespace balcora::fiscal {

namespace {

// Typographic marks that keyboards and imported catalogues bring in, with
// the Latin-1 text the layout accepts in their place.
QString substituto(char32_t c) {
    switch (c) {
        case 0x2018: case 0x2019: case 0x201A: case 0x2032: return QStringLiteral("'");
        case 0x201C: case 0x201D: case 0x201E: case 0x2033: return QStringLiteral("\"");
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212:
            return QStringLiteral("-");
        case 0x2026: return QStringLiteral("...");
        case 0x20AC: return QStringLiteral("EUR");
        default: break;
    }
    // A letter with a mark Latin-1 lacks (ŝ, ő…) keeps its base letter.
    const QString decomposto = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
    if (!decomposto.isEmpty() && decomposto.at(0).unicode() >= 0x20 &&
        decomposto.at(0).unicode() <= 0xFF && decomposto.at(0).unicode() != 0x7F)
        return decomposto.left(1);
    return {};
}

}  // namespace

QString textoFiscal(const QString& texto, int maximo) {
    QString limpo;
    limpo.reserve(texto.size());
    bool branco = false;
    for (char32_t c : texto.toUcs4()) {
        QString parte;
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xA0 ||
            QChar::isSpace(c))
            parte = QStringLiteral(" ");
        else if (c <= 0xFF)
            parte = QChar(char16_t(c));
        else
            parte = substituto(c);
        for (QChar ch : parte) {
            if (ch == u' ') {
                branco = !limpo.isEmpty();
                continue;
            }
            if (branco) limpo += u' ';
            branco = false;
            limpo += ch;
        }
    }
    if (maximo > 0 && limpo.size() > maximo) limpo = limpo.left(maximo).trimmed();
    return limpo;
}

QString decimalFiscal(double valor, int minCasas, int maxCasas) {
    // The ABNT rule works up to 8 decimals; beyond (unit prices), the
    // nearest decimal of the binary value is as exact as the value itself.
    double v = maxCasas <= 8 ? data::arredondaABNT(valor, maxCasas) : valor;
    QString t = QString::number(v, 'f', maxCasas);
    if (QString(t).remove(u'0').remove(u'.').remove(u'-').isEmpty()) t.remove(u'-');  // never "-0.00"
    int corte = t.size();
    const int ponto = t.indexOf(u'.');
    while (corte - ponto - 1 > minCasas && t.at(corte - 1) == u'0') --corte;
    t.truncate(corte);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

QString dataHoraFiscal(const QDateTime& dh) {
    const int desvio = dh.offsetFromUtc() / 60;
    const int absoluto = std::abs(desvio);
    return dh.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(desvio < 0 ? QStringLiteral("-") : QStringLiteral("+"))
               .arg(absoluto / 60, 2, 10, QLatin1Char('0'))
               .arg(absoluto % 60, 2, 10, QLatin1Char('0'));
}

QString chaveDaNota(const Nota& nota) {
    CamposChave c;
    c.cUF = nota.ide.cUF;
    c.emissao = nota.ide.dhEmi.date();
    c.cnpj = nota.emit.CNPJ;
    c.modelo = nota.ide.mod;
    c.serie = nota.ide.serie;
    c.nNF = nota.ide.nNF;
    c.tpEmis = nota.ide.tpEmis;
    c.cNF = nota.ide.cNF;
    return montaChave(c);
}

bool atualizaChave(Nota& nota) {
    nota.chave = chaveDaNota(nota);
    if (nota.chave.isEmpty()) return false;
    nota.ide.cDV = nota.chave.right(1).toInt();
    return true;
}

namespace {

QString moeda(double v) { return decimalFiscal(v, 2, 2); }
QString quantidade(double v) { return decimalFiscal(v, 4, 4); }
QString unitario(double v) { return decimalFiscal(v, 2, 10); }
QString taxa(double v) { return decimalFiscal(v, 2, 4); }
bool zeroEmCentavos(double v) { return data::arredondaABNT(v, 2) == 0; }

// Appends elements under one parent; every child inherits the NFe namespace.
class Escritor {
public:
    explicit Escritor(xmlNode* no) : no_(no) {}
    Escritor grupo(const char* nome) const {
        return Escritor(xmlNewChild(no_, nullptr, BAD_CAST nome, nullptr));
    }
    // A required element: written even when empty (the schema then says why).
    void campo(const char* nome, const QString& valor) const {
        xmlNewTextChild(no_, nullptr, BAD_CAST nome, BAD_CAST valor.toUtf8().constData());
    }
    void campo(const char* nome, qint64 valor) const { campo(nome, QString::number(valor)); }
    // An optional element: left out when empty.
    void opcional(const char* nome, const QString& valor) const {
        if (!valor.isEmpty()) campo(nome, valor);
    }
    void texto(const char* nome, const QString& valor, int maximo) const {
        campo(nome, textoFiscal(valor, maximo));
    }
    void textoOpcional(const char* nome, const QString& valor, int maximo) const {
        opcional(nome, textoFiscal(valor, maximo));
    }
    void atributo(const char* nome, const QString& valor) const {
        xmlSetProp(no_, BAD_CAST nome, BAD_CAST valor.toUtf8().constData());
    }

private:
    xmlNode* no_;
};

QString digitosCep(const QString& cep) {
    const QString d = data::somentenumeros(cep);
    if (d.isEmpty() || d.size() > 8) return d;
    return d.rightJustified(8, u'0');
}

QString fone(const QString& f) {
    const QString d = data::somentenumeros(f);
    return d.size() >= 6 && d.size() <= 14 ? d : QString();
}

QString municipio(int cMun) { return QString::number(cMun).rightJustified(7, u'0'); }

void escreveEndereco(const Escritor& e, const Endereco& end, bool doEmitente) {
    e.texto("xLgr", end.xLgr, 60);
    e.texto("nro", end.nro, 60);
    e.textoOpcional("xCpl", end.xCpl, 60);
    e.texto("xBairro", end.xBairro, 60);
    e.campo("cMun", end.cMun > 0 ? municipio(end.cMun) : QString::number(end.cMun));
    e.texto("xMun", end.xMun, 60);
    e.campo("UF", end.UF.trimmed().toUpper());
    if (doEmitente)
        e.campo("CEP", digitosCep(end.CEP));
    else
        e.opcional("CEP", digitosCep(end.CEP));
    e.campo("cPais", end.cPais);
    e.texto("xPais", end.xPais, 60);
    e.opcional("fone", fone(end.fone));
}

// The consumer's address is optional in an NFC-e; one missing a required
// part would make the whole note fail, so such an address is left out.
bool enderecoCompleto(const Endereco& end) {
    return !textoFiscal(end.xLgr).isEmpty() && !textoFiscal(end.nro).isEmpty() &&
           !textoFiscal(end.xBairro).isEmpty() && end.cMun > 0 &&
           !textoFiscal(end.xMun).isEmpty() && end.UF.trimmed().size() == 2;
}

void escreveIde(const Escritor& ide, const Ide& d, const QString& chave) {
    ide.campo("cUF", d.cUF);
    ide.campo("cNF", d.cNF);
    ide.texto("natOp", d.natOp, 60);
    ide.campo("mod", d.mod);
    ide.campo("serie", d.serie);
    ide.campo("nNF", d.nNF);
    ide.campo("dhEmi", dataHoraFiscal(d.dhEmi));
    ide.campo("tpNF", d.tpNF);
    ide.campo("idDest", d.idDest);
    ide.campo("cMunFG", d.cMunFG > 0 ? municipio(d.cMunFG) : QString::number(d.cMunFG));
    ide.campo("tpImp", d.tpImp);
    ide.campo("tpEmis", d.tpEmis);
    ide.campo("cDV", chave.right(1));
    ide.campo("tpAmb", d.tpAmb);
    ide.campo("finNFe", d.finNFe);
    ide.campo("indFinal", d.indFinal);
    ide.campo("indPres", d.indPres);
    ide.campo("indIntermed", d.indIntermed);
    ide.campo("procEmi", d.procEmi);
    ide.texto("verProc", d.verProc, 20);
    if (d.tpEmis != 1 && d.dhCont.isValid()) {
        ide.campo("dhCont", dataHoraFiscal(d.dhCont));
        ide.texto("xJust", d.xJust, 256);
    }
}

void escreveEmit(const Escritor& emit, const Emit& e) {
    emit.campo("CNPJ", e.CNPJ);
    emit.texto("xNome", e.xNome, 60);
    emit.textoOpcional("xFant", e.xFant, 60);
    escreveEndereco(emit.grupo("enderEmit"), e.enderEmit, true);
    emit.campo("IE", e.IE);
    emit.campo("CRT", e.CRT);
}

void escreveDest(const Escritor& dest, const Dest& d) {
    if (!d.CNPJ.isEmpty())
        dest.campo("CNPJ", d.CNPJ);
    else
        dest.campo("CPF", d.CPF);
    const QString nome = textoFiscal(d.xNome, 60);
    if (nome.size() >= 2) dest.campo("xNome", nome);
    if (d.enderDest && enderecoCompleto(*d.enderDest))
        escreveEndereco(dest.grupo("enderDest"), *d.enderDest, false);
    dest.campo("indIEDest", d.indIEDest);
    dest.textoOpcional("email", d.email, 60);
}

void escreveProd(const Escritor& p, const Prod& d) {
    p.texto("cProd", d.cProd, 60);
    p.campo("cEAN", d.cEAN);
    p.texto("xProd", d.xProd, 120);
    p.campo("NCM", d.NCM);
    p.opcional("CEST", d.CEST);
    p.opcional("cBenef", d.cBenef.trimmed());
    p.campo("CFOP", d.CFOP);
    p.texto("uCom", d.uCom, 6);
    p.campo("qCom", quantidade(d.qCom));
    p.campo("vUnCom", unitario(d.vUnCom));
    p.campo("vProd", moeda(d.vProd));
    p.campo("cEANTrib", d.cEANTrib);
    p.texto("uTrib", d.uTrib, 6);
    p.campo("qTrib", quantidade(d.qTrib));
    p.campo("vUnTrib", unitario(d.vUnTrib));
    // The layout refuses these at zero: absent means none.
    if (!zeroEmCentavos(d.vFrete)) p.campo("vFrete", moeda(d.vFrete));
    if (!zeroEmCentavos(d.vSeg)) p.campo("vSeg", moeda(d.vSeg));
    if (!zeroEmCentavos(d.vDesc)) p.campo("vDesc", moeda(d.vDesc));
    if (!zeroEmCentavos(d.vOutro)) p.campo("vOutro", moeda(d.vOutro));
    p.campo("indTot", d.indTot);
    if (d.comb) {
        const Escritor c = p.grupo("comb");
        c.campo("cProdANP", QString::number(d.comb->cProdANP).rightJustified(9, u'0'));
        c.texto("descANP", d.comb->descANP, 95);
        c.campo("UFCons", d.comb->UFCons.trimmed().toUpper());
    }
}

// Tax retained earlier by substitution (ICMS60, ICMSSN500, ICMSST).
void escreveRetido(const Escritor& g, const Icms& i) {
    g.campo("vBCSTRet", moeda(i.vBCSTRet));
    g.campo("pST", taxa(i.pST));
    if (!zeroEmCentavos(i.vICMSSubstituto)) g.campo("vICMSSubstituto", moeda(i.vICMSSubstituto));
    g.campo("vICMSSTRet", moeda(i.vICMSSTRet));
}

// The effective ICMS the consumer would have paid; only when a rate is known.
void escreveEfetivo(const Escritor& g, const Icms& i) {
    if (i.pICMSEfet == 0 && i.pRedBCEfet == 0 && zeroEmCentavos(i.vBCEfet)) return;
    g.campo("pRedBCEfet", taxa(i.pRedBCEfet));
    g.campo("vBCEfet", moeda(i.vBCEfet));
    g.campo("pICMSEfet", taxa(i.pICMSEfet));
    g.campo("vICMSEfet", moeda(i.vICMSEfet));
}

void escreveProprio(const Escritor& g, const Icms& i, bool reducao) {
    g.campo("modBC", i.modBC);
    if (reducao) g.campo("pRedBC", taxa(i.pRedBC));
    g.campo("vBC", moeda(i.vBC));
    g.campo("pICMS", taxa(i.pICMS));
    g.campo("vICMS", moeda(i.vICMS));
}

void escreveST(const Escritor& g, const Icms& i) {
    g.campo("modBCST", i.modBCST);
    if (i.pMVAST != 0) g.campo("pMVAST", taxa(i.pMVAST));
    if (i.pRedBCST != 0) g.campo("pRedBCST", taxa(i.pRedBCST));
    g.campo("vBCST", moeda(i.vBCST));
    g.campo("pICMSST", taxa(i.pICMSST));
    g.campo("vICMSST", moeda(i.vICMSST));
}

// Returns an error text when the code has no group in the layout.
QString escreveIcms(const Escritor& icms, const Icms& i, int nItem) {
    const QString orig = QString::number(i.orig);
    if (!i.CSOSN.isEmpty()) {
        const QString& c = i.CSOSN;
        const char* grupo = nullptr;
        if (c == u"101") grupo = "ICMSSN101";
        else if (c == u"102" || c == u"103" || c == u"300" || c == u"400") grupo = "ICMSSN102";
        else if (c == u"201") grupo = "ICMSSN201";
        else if (c == u"202" || c == u"203") grupo = "ICMSSN202";
        else if (c == u"500") grupo = "ICMSSN500";
        else if (c == u"900") grupo = "ICMSSN900";
        else
            return QStringLiteral("Item %1: CSOSN \"%2\" não existe no leiaute da NFC-e.")
                .arg(nItem)
                .arg(c);
        const Escritor g = icms.grupo(grupo);
        g.campo("orig", orig);
        g.campo("CSOSN", c);
        if (c == u"201" || c == u"202" || c == u"203") escreveST(g, i);
        if (c == u"101" || c == u"201") {
            g.campo("pCredSN", taxa(0));
            g.campo("vCredICMSSN", moeda(0));
        } else if (c == u"500") {
            escreveRetido(g, i);
            escreveEfetivo(g, i);
        } else if (c == u"900" && !zeroEmCentavos(i.vBC)) {
            escreveProprio(g, i, false);
        }
        return {};
    }
    const QString& c = i.CST;
    if (c == u"00") {
        const Escritor g = icms.grupo("ICMS00");
        g.campo("orig", orig);
        g.campo("CST", c);
        escreveProprio(g, i, false);
    } else if (c == u"20") {
        const Escritor g = icms.grupo("ICMS20");
        g.campo("orig", orig);
        g.campo("CST", c);
        escreveProprio(g, i, true);
    } else if (c == u"51") {
        // Every field after CST is optional: without a rate only the code.
        const Escritor g = icms.grupo("ICMS51");
        g.campo("orig", orig);
        g.campo("CST", c);
        if (i.pICMS != 0) {
            g.campo("modBC", i.modBC);
            if (i.pRedBC != 0) g.campo("pRedBC", taxa(i.pRedBC));
            g.campo("vBC", moeda(i.vBC));
            g.campo("pICMS", taxa(i.pICMS));
            g.campo("vICMSOp", moeda(i.vICMSOp));
            g.campo("pDif", taxa(i.pDif));
            g.campo("vICMSDif", moeda(i.vICMSDif));
            g.campo("vICMS", moeda(i.vICMS));
        }
    } else if (c == u"40" || c == u"41" || c == u"50") {
        const Escritor g = icms.grupo("ICMS40");
        g.campo("orig", orig);
        g.campo("CST", c);
    } else if (c == u"60" && i.repasse) {
        const Escritor g = icms.grupo("ICMSST");
        g.campo("orig", orig);
        g.campo("CST", c);
        escreveRetido(g, i);
        g.campo("vBCSTDest", moeda(0));
        g.campo("vICMSSTDest", moeda(0));
        escreveEfetivo(g, i);
    } else if (c == u"60") {
        const Escritor g = icms.grupo("ICMS60");
        g.campo("orig", orig);
        g.campo("CST", c);
        escreveRetido(g, i);
        escreveEfetivo(g, i);
    } else if (c == u"90") {
        const Escritor g = icms.grupo("ICMS90");
        g.campo("orig", orig);
        g.campo("CST", c);
        if (!zeroEmCentavos(i.vBC)) {
            g.campo("modBC", i.modBC);
            g.campo("vBC", moeda(i.vBC));
            if (i.pRedBC != 0) g.campo("pRedBC", taxa(i.pRedBC));
            g.campo("pICMS", taxa(i.pICMS));
            g.campo("vICMS", moeda(i.vICMS));
        }
    } else {
        return QStringLiteral("Item %1: CST do ICMS \"%2\" não é aceito na NFC-e.").arg(nItem).arg(c);
    }
    return {};
}

// PIS or COFINS (`tributo` "PIS"/"COFINS"); the group follows the CST.
QString escrevePisCofins(const Escritor& imposto, const PisCofins& t, const QByteArray& tributo,
                         int nItem) {
    static const QStringList naoTributados = {"04", "05", "06", "07", "08", "09"};
    static const QStringList outros = {"49", "50", "51", "52", "53", "54", "55", "56",
                                       "60", "61", "62", "63", "64", "65", "66", "67",
                                       "70", "71", "72", "73", "74", "75", "98", "99"};
    const Escritor g = imposto.grupo(tributo.constData());
    const QByteArray aliquota = "p" + tributo, valor = "v" + tributo;
    if (t.CST == u"01" || t.CST == u"02" || outros.contains(t.CST)) {
        const Escritor s = g.grupo((tributo + (outros.contains(t.CST) ? "Outr" : "Aliq")).constData());
        s.campo("CST", t.CST);
        s.campo("vBC", moeda(t.vBC));
        s.campo(aliquota.constData(), taxa(t.aliquota));
        s.campo(valor.constData(), moeda(t.valor));
    } else if (t.CST == u"03") {
        const Escritor s = g.grupo((tributo + "Qtde").constData());
        s.campo("CST", t.CST);
        s.campo("qBCProd", quantidade(0));
        s.campo("vAliqProd", quantidade(0));
        s.campo(valor.constData(), moeda(t.valor));
    } else if (naoTributados.contains(t.CST)) {
        g.grupo((tributo + "NT").constData()).campo("CST", t.CST);
    } else {
        return QStringLiteral("Item %1: CST do %2 \"%3\" não existe no leiaute.")
            .arg(nItem)
            .arg(QString::fromLatin1(tributo), t.CST);
    }
    return {};
}

// IBS and CBS of an item (after COFINS in `imposto`).
void escreveIbsCbs(const Escritor& imposto, const IbsCbs& t) {
    const Escritor g = imposto.grupo("IBSCBS");
    g.campo("CST", t.CST);
    g.campo("cClassTrib", t.cClassTrib);
    if (!t.comValores()) return;
    const Escritor v = g.grupo("gIBSCBS");
    v.campo("vBC", moeda(t.vBC));
    const Escritor uf = v.grupo("gIBSUF");
    uf.campo("pIBSUF", taxa(t.pIBSUF));
    uf.campo("vIBSUF", moeda(t.vIBSUF));
    const Escritor mun = v.grupo("gIBSMun");
    mun.campo("pIBSMun", taxa(t.pIBSMun));
    mun.campo("vIBSMun", moeda(t.vIBSMun));
    v.campo("vIBS", moeda(t.vIBSUF + t.vIBSMun));
    const Escritor cbs = v.grupo("gCBS");
    cbs.campo("pCBS", taxa(t.pCBS));
    cbs.campo("vCBS", moeda(t.vCBS));
}

// The note's IBS and CBS totals (after ICMSTot in `total`); nothing is
// deferred, returned or presumed in a consumer sale.
void escreveIbsCbsTot(const Escritor& total, const IbsCbsTot& t) {
    const Escritor g = total.grupo("IBSCBSTot");
    g.campo("vBCIBSCBS", moeda(t.vBCIBSCBS));
    const Escritor ibs = g.grupo("gIBS");
    const Escritor uf = ibs.grupo("gIBSUF");
    uf.campo("vDif", moeda(0));
    uf.campo("vDevTrib", moeda(0));
    uf.campo("vIBSUF", moeda(t.vIBSUF));
    const Escritor mun = ibs.grupo("gIBSMun");
    mun.campo("vDif", moeda(0));
    mun.campo("vDevTrib", moeda(0));
    mun.campo("vIBSMun", moeda(t.vIBSMun));
    ibs.campo("vIBS", moeda(t.vIBS));
    ibs.campo("vCredPres", moeda(0));
    ibs.campo("vCredPresCondSus", moeda(0));
    const Escritor cbs = g.grupo("gCBS");
    cbs.campo("vDif", moeda(0));
    cbs.campo("vDevTrib", moeda(0));
    cbs.campo("vCBS", moeda(t.vCBS));
    cbs.campo("vCredPres", moeda(0));
    cbs.campo("vCredPresCondSus", moeda(0));
}

void escreveTotal(const Escritor& total, const IcmsTot& t) {
    const Escritor g = total.grupo("ICMSTot");
    g.campo("vBC", moeda(t.vBC));
    g.campo("vICMS", moeda(t.vICMS));
    g.campo("vICMSDeson", moeda(t.vICMSDeson));
    g.campo("vFCP", moeda(t.vFCP));
    g.campo("vBCST", moeda(t.vBCST));
    g.campo("vST", moeda(t.vST));
    g.campo("vFCPST", moeda(t.vFCPST));
    g.campo("vFCPSTRet", moeda(t.vFCPSTRet));
    g.campo("vProd", moeda(t.vProd));
    g.campo("vFrete", moeda(t.vFrete));
    g.campo("vSeg", moeda(t.vSeg));
    g.campo("vDesc", moeda(t.vDesc));
    g.campo("vII", moeda(t.vII));
    g.campo("vIPI", moeda(t.vIPI));
    g.campo("vIPIDevol", moeda(t.vIPIDevol));
    g.campo("vPIS", moeda(t.vPIS));
    g.campo("vCOFINS", moeda(t.vCOFINS));
    g.campo("vOutro", moeda(t.vOutro));
    g.campo("vNF", moeda(t.vNF));
    g.campo("vTotTrib", moeda(t.vTotTrib));
}

void escrevePag(const Escritor& pag, const Pag& p) {
    for (const DetPag& d : p.detPag) {
        const Escritor g = pag.grupo("detPag");
        g.campo("tPag", d.tPag);
        if (d.tPag == u"99") {
            const QString x = textoFiscal(d.xPag, 60);
            g.campo("xPag", x.size() >= 2 ? x : QStringLiteral("OUTROS"));
        }
        g.campo("vPag", moeda(d.vPag));
        if (d.card && (d.card->tpIntegra == 1 || d.card->tpIntegra == 2)) {
            const Escritor c = g.grupo("card");
            c.campo("tpIntegra", d.card->tpIntegra);
            if (d.card->tpIntegra == 1) c.opcional("CNPJ", d.card->CNPJ);
            c.opcional("tBand", d.card->tBand);
            c.textoOpcional("cAut", d.card->cAut, 128);
        }
    }
    if (!zeroEmCentavos(p.vTroco)) pag.campo("vTroco", moeda(p.vTroco));
}

}  // namespace

ResultadoXml escreveNota(const Nota& nota) {
    ResultadoXml r;
    const xml::Doc doc = escreveDocumento(nota, r);
    if (doc) r.xml = xml::grava(doc.get());
    return r;
}

xml::Doc escreveDocumento(const Nota& nota, ResultadoXml& r) {
    r.chave = chaveDaNota(nota);
    if (r.chave.isEmpty()) {
        r.erro = QStringLiteral(
            "Não foi possível montar a chave de acesso da NFC-e (UF, data, CNPJ, série, número "
            "ou código numérico inválidos).");
        return nullptr;
    }
    xml::inicia();
    xml::Doc doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* raiz = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "NFe", nullptr);
    xmlDocSetRootElement(doc.get(), raiz);
    xmlSetNs(raiz, xmlNewNs(raiz, BAD_CAST xml::kNsNFe, nullptr));

    const Escritor inf = Escritor(raiz).grupo("infNFe");
    inf.atributo("Id", idNFe(r.chave));
    inf.atributo("versao", nota.versao);
    escreveIde(inf.grupo("ide"), nota.ide, r.chave);
    escreveEmit(inf.grupo("emit"), nota.emit);
    if (nota.dest && (!nota.dest->CNPJ.isEmpty() || !nota.dest->CPF.isEmpty()))
        escreveDest(inf.grupo("dest"), *nota.dest);
    for (const QString& autorizado : nota.autXML) {
        if (autorizado.size() == 14)
            inf.grupo("autXML").campo("CNPJ", autorizado);
        else if (autorizado.size() == 11)
            inf.grupo("autXML").campo("CPF", autorizado);
    }
    for (const Det& d : nota.det) {
        const Escritor det = inf.grupo("det");
        det.atributo("nItem", QString::number(d.nItem));
        escreveProd(det.grupo("prod"), d.prod);
        const Escritor imposto = det.grupo("imposto");
        if (!zeroEmCentavos(d.vTotTrib)) imposto.campo("vTotTrib", moeda(d.vTotTrib));
        for (const QString& erro :
             {escreveIcms(imposto.grupo("ICMS"), d.icms, d.nItem),
              escrevePisCofins(imposto, d.pis, "PIS", d.nItem),
              escrevePisCofins(imposto, d.cofins, "COFINS", d.nItem)}) {
            if (!erro.isEmpty()) {
                r.erro = erro;
                return nullptr;
            }
        }
        if (d.ibscbs) escreveIbsCbs(imposto, *d.ibscbs);
        det.textoOpcional("infAdProd", d.infAdProd, 500);
    }
    const Escritor total = inf.grupo("total");
    escreveTotal(total, nota.total);
    if (nota.ibscbsTot) escreveIbsCbsTot(total, *nota.ibscbsTot);
    inf.grupo("transp").campo("modFrete", nota.modFrete);
    escrevePag(inf.grupo("pag"), nota.pag);
    const QString infCpl = textoFiscal(nota.infCpl, 5000);
    if (!infCpl.isEmpty()) inf.grupo("infAdic").campo("infCpl", infCpl);
    if (nota.infRespTec) {
        const Escritor r = inf.grupo("infRespTec");
        r.campo("CNPJ", nota.infRespTec->CNPJ);
        r.texto("xContato", nota.infRespTec->xContato, 60);
        r.campo("email", textoFiscal(nota.infRespTec->email, 60));
        r.campo("fone", nota.infRespTec->fone);
    }
    return doc;
}

}  // namespace balcora::fiscal
