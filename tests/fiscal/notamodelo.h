#pragma once
// A filled note model for the writer's tests and the fiscal benchmark: a
// Simples Nacional shop in São Paulo selling `itens` × 1 CAFE TORRADO 500G
// at 10,00, paid in cash, totalled. Unsigned, without key.

#include "fiscal/chave.h"
#include "fiscal/nota.h"
#include "fiscal/totaliza.h"

namespace fiscalteste {

inline balcora::fiscal::Nota notaModelo(int itens = 1) {
    using namespace balcora::fiscal;
    Nota n;
    n.ide.cUF = 35;
    n.ide.nNF = 321;
    n.ide.cNF = codigoNumerico(555, 321);
    n.ide.dhEmi = QDateTime(QDate(2025, 1, 15), QTime(10, 30), Qt::OffsetFromUTC, -3 * 3600);
    n.ide.cMunFG = 3550308;
    n.ide.verProc = QStringLiteral("Balcora 0.1.0.0");
    n.emit.CNPJ = QStringLiteral("11222333000181");
    n.emit.xNome = QStringLiteral("LOJA TESTE LTDA");
    n.emit.IE = QStringLiteral("111111111111");
    Endereco& e = n.emit.enderEmit;
    e.xLgr = QStringLiteral("RUA DAS FLORES");
    e.nro = QStringLiteral("100");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = 3550308;
    e.xMun = QStringLiteral("SAO PAULO");
    e.UF = QStringLiteral("SP");
    e.CEP = QStringLiteral("1001000");
    for (int i = 1; i <= itens; ++i) {
        Det d;
        d.nItem = i;
        d.prod.cProd = QString::number(6 + i);
        d.prod.cEAN = d.prod.cEANTrib = QStringLiteral("SEM GTIN");
        d.prod.xProd = QStringLiteral("CAFE TORRADO 500G");
        d.prod.NCM = QStringLiteral("09012100");
        d.prod.CFOP = QStringLiteral("5102");
        d.prod.uCom = d.prod.uTrib = QStringLiteral("UN");
        d.prod.qCom = d.prod.qTrib = 1;
        d.prod.vUnCom = d.prod.vUnTrib = 10;
        d.prod.vProd = 10;
        d.icms.CSOSN = QStringLiteral("102");
        d.pis.CST = d.cofins.CST = QStringLiteral("07");
        n.det << d;
    }
    n.pag.detPag << DetPag{QStringLiteral("01"), {}, 10.0 * itens, {}};
    totalizanfce(n);
    return n;
}

}  // namespace fiscalteste
