#include "fiscal/totaliza.h"

#include <algorithm>
#include <cmath>

#include "data/valores.h"

namespace balcora::fiscal {

namespace {

qint64 centavos(double v) { return std::llround(data::arredondaABNT(v, 2) * 100); }
double reais(qint64 c) { return double(c) / 100; }

}  // namespace

bool daTroco(const QString& tPag) { return tPag == u"01"; }

void totalizanfce(Nota& nota) {
    qint64 vProd = 0, vFrete = 0, vSeg = 0, vDesc = 0, vOutro = 0, vBC = 0, vICMS = 0, vPIS = 0,
           vCOFINS = 0, vTotTrib = 0;
    for (const Det& d : nota.det) {
        vProd += centavos(d.prod.vProd);
        vFrete += centavos(d.prod.vFrete);
        vSeg += centavos(d.prod.vSeg);
        vDesc += centavos(d.prod.vDesc);
        vOutro += centavos(d.prod.vOutro);
        vBC += centavos(d.icms.vBC);
        vICMS += centavos(d.icms.vICMS);
        vPIS += centavos(d.pis.valor);
        vCOFINS += centavos(d.cofins.valor);
        vTotTrib += centavos(d.vTotTrib);
    }
    const qint64 vNF = vProd + vFrete + vSeg + vOutro - vDesc;
    IcmsTot& t = nota.total;
    t.vProd = reais(vProd);
    t.vFrete = reais(vFrete);
    t.vSeg = reais(vSeg);
    t.vDesc = reais(vDesc);
    t.vOutro = reais(vOutro);
    t.vBC = reais(vBC);
    t.vICMS = reais(vICMS);
    t.vPIS = reais(vPIS);
    t.vCOFINS = reais(vCOFINS);
    t.vTotTrib = reais(vTotTrib);
    t.vNF = reais(vNF);

    // IBS and CBS, when the items carry them.
    nota.ibscbsTot.reset();
    qint64 bIbs = 0, vUF = 0, vMun = 0, vCBS = 0;
    for (const Det& d : nota.det) {
        if (!d.ibscbs) continue;
        if (!nota.ibscbsTot) nota.ibscbsTot = IbsCbsTot{};
        if (!d.ibscbs->comValores()) continue;
        bIbs += centavos(d.ibscbs->vBC);
        vUF += centavos(d.ibscbs->vIBSUF);
        vMun += centavos(d.ibscbs->vIBSMun);
        vCBS += centavos(d.ibscbs->vCBS);
    }
    if (nota.ibscbsTot) {
        nota.ibscbsTot->vBCIBSCBS = reais(bIbs);
        nota.ibscbsTot->vIBSUF = reais(vUF);
        nota.ibscbsTot->vIBSMun = reais(vMun);
        nota.ibscbsTot->vIBS = reais(vUF + vMun);
        nota.ibscbsTot->vCBS = reais(vCBS);
    }

    qint64 pago = 0, emDinheiro = 0;
    for (const DetPag& p : nota.pag.detPag) {
        pago += centavos(p.vPag);
        if (daTroco(p.tPag) || p.troco) emDinheiro += centavos(p.vPag);
    }
    nota.pag.vTroco = 0;
    if (pago > vNF) {
        // Change comes out of the money given in cash; what is left over
        // beyond it was never paid, so the other means are brought down to
        // what they paid (from the last line back).
        const qint64 troco = std::min(pago - vNF, emDinheiro);
        nota.pag.vTroco = reais(troco);
        qint64 sobra = pago - vNF - troco;
        for (qsizetype i = nota.pag.detPag.size(); i-- > 0 && sobra > 0;) {
            DetPag& p = nota.pag.detPag[i];
            if (daTroco(p.tPag) || p.troco) continue;
            const qint64 tira = std::min(sobra, centavos(p.vPag));
            p.vPag = reais(centavos(p.vPag) - tira);
            sobra -= tira;
        }
    } else if (pago < vNF && !nota.pag.detPag.isEmpty()) {
        nota.pag.detPag.first().vPag = reais(centavos(nota.pag.detPag.first().vPag) + vNF - pago);
    }
}

}  // namespace balcora::fiscal
