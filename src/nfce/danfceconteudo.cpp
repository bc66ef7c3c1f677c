#include "nfce/danfceconteudo.h"

#include <QHash>

#include "data/valores.h"

namespace balcora::nfce {

namespace {

using L = LinhaDanfce;

L texto(const QString& t, L::Alinhamento a = L::Centro, bool negrito = false,
        L::Tamanho tam = L::Normal) {
    L l;
    l.texto = t;
    l.alinhamento = a;
    l.negrito = negrito;
    l.tamanho = tam;
    return l;
}

L par(const QString& esquerda, const QString& direita, bool negrito = false) {
    L l;
    l.tipo = L::Par;
    l.texto = esquerda;
    l.valor = direita;
    l.negrito = negrito;
    return l;
}

L especial(L::Tipo tipo, const QString& t = {}) {
    L l;
    l.tipo = tipo;
    l.texto = t;
    l.alinhamento = L::Centro;
    return l;
}

QString junta(const QStringList& partes, const QString& sep) {
    QStringList cheias;
    for (const QString& p : partes)
        if (!p.trimmed().isEmpty()) cheias << p.trimmed();
    return cheias.join(sep);
}

QString endereco(const fiscal::Endereco& e) {
    const QString rua = junta({e.xLgr, e.nro, e.xCpl}, QStringLiteral(", "));
    const QString cidade = junta({e.xMun, e.UF}, QStringLiteral(" - "));
    return junta({rua, e.xBairro, cidade}, QStringLiteral(", "));
}

void emitente(ConteudoDanfce& c, const fiscal::Emit& e, const QString& logo) {
    if (!logo.isEmpty()) c << especial(L::Logo, logo);
    if (!e.xFant.isEmpty() && e.xFant != e.xNome) c << texto(e.xFant, L::Centro, true, L::Grande);
    c << texto(e.xNome, L::Centro, true);
    c << texto(junta({QStringLiteral("CNPJ: ") + documentoFormatado(e.CNPJ),
                      e.IE.isEmpty() ? QString() : QStringLiteral("IE: ") + e.IE},
                     QStringLiteral("  ")),
               L::Centro, false, L::Pequeno);
    c << texto(endereco(e.enderEmit), L::Centro, false, L::Pequeno);
}

void itens(ConteudoDanfce& c, const QList<fiscal::Det>& det) {
    c << especial(L::CabecalhoItens);
    for (const fiscal::Det& d : det) {
        L l;
        l.tipo = L::Item;
        l.item.codigo = d.prod.cProd;
        l.item.descricao = d.prod.xProd;
        l.item.unidade = d.prod.uCom;
        l.item.quantidade = d.prod.qCom;
        l.item.unitario = d.prod.vUnCom;
        l.item.total = d.prod.vProd;
        c << l;
    }
}

void totais(ConteudoDanfce& c, const fiscal::Nota& n) {
    const fiscal::IcmsTot& t = n.total;
    c << par(QStringLiteral("Qtde. total de itens"), QString::number(n.det.size()));
    c << par(QStringLiteral("Valor total R$"), dinheiro(t.vProd));
    if (t.vDesc > 0.004) c << par(QStringLiteral("Desconto R$"), dinheiro(t.vDesc));
    const double acrescimo = t.vOutro + t.vFrete + t.vSeg;
    if (acrescimo > 0.004) c << par(QStringLiteral("Acréscimo R$"), dinheiro(acrescimo));
    c << par(QStringLiteral("Valor a Pagar R$"), dinheiro(t.vNF), true);
    c << par(QStringLiteral("FORMA PAGAMENTO"), QStringLiteral("VALOR PAGO R$"), true);
    for (const fiscal::DetPag& p : n.pag.detPag) c << par(nomePagamento(p), dinheiro(p.vPag));
    if (n.pag.vTroco > 0.004) c << par(QStringLiteral("Troco R$"), dinheiro(n.pag.vTroco));
}

void mensagemFiscal(ConteudoDanfce& c, const fiscal::Nota& n) {
    if (n.ide.tpAmb == 2) c << texto(QString::fromUtf16(kHomologacao), L::Centro, true);
    if (n.ide.tpEmis == 9) {
        c << texto(QString::fromUtf16(kContingencia), L::Centro, true, L::Grande);
        c << texto(QString::fromUtf16(kPendente), L::Centro, true);
    }
    c << texto(QString::fromUtf16(kConsulteChave), L::Centro, true);
    if (!n.urlChave.isEmpty()) c << texto(n.urlChave, L::Centro, false, L::Pequeno);
    c << texto(chaveEmGrupos(n.chave), L::Centro, false, L::Pequeno);
}

void consumidor(ConteudoDanfce& c, const std::optional<fiscal::Dest>& d) {
    if (!d || (d->CPF.isEmpty() && d->CNPJ.isEmpty())) {
        c << texto(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"), L::Centro, true);
        return;
    }
    const QString doc = d->CNPJ.isEmpty() ? QStringLiteral("CPF: ") + documentoFormatado(d->CPF)
                                          : QStringLiteral("CNPJ: ") + documentoFormatado(d->CNPJ);
    c << texto(QStringLiteral("CONSUMIDOR - ") + doc, L::Centro, true);
    if (!d->xNome.isEmpty()) c << texto(d->xNome, L::Centro);
    if (d->enderDest) c << texto(endereco(*d->enderDest), L::Centro, false, L::Pequeno);
}

void identificacao(ConteudoDanfce& c, const fiscal::Nota& n) {
    c << texto(QStringLiteral("NFC-e nº %1 Série %2 %3")
                   .arg(n.ide.nNF, 9, 10, QChar(u'0'))
                   .arg(n.ide.serie, 3, 10, QChar(u'0'))
                   .arg(n.ide.dhEmi.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))),
               L::Centro, true);
    if (!n.prot.nProt.isEmpty()) {
        c << texto(QStringLiteral("Protocolo de autorização: ") + n.prot.nProt, L::Centro, false,
                   L::Pequeno);
        // The authority answers in Brasília time; the form shows both times
        // on the shop's clock, the one the note was issued by.
        if (n.prot.dhRecbto.isValid())
            c << texto(QStringLiteral("Data de autorização: ") +
                           n.prot.dhRecbto.toOffsetFromUtc(n.ide.dhEmi.offsetFromUtc())
                               .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                       L::Centro, false, L::Pequeno);
    }
}

}  // namespace

ConteudoDanfce conteudoDanfce(const fiscal::Nota& n, const QString& logo, const QString& sistema) {
    ConteudoDanfce c;
    emitente(c, n.emit, logo);
    c << especial(L::Separador);
    c << texto(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
               L::Centro, true);
    c << especial(L::Separador);
    itens(c, n.det);
    c << especial(L::Separador);
    totais(c, n);
    c << especial(L::Separador);
    mensagemFiscal(c, n);
    c << especial(L::Separador);
    consumidor(c, n.dest);
    c << especial(L::Separador);
    identificacao(c, n);
    if (!n.qrCode.isEmpty()) {
        c << texto(QStringLiteral("Consulta via leitor de QR Code"), L::Centro, false, L::Pequeno);
        c << especial(L::QrCode, n.qrCode);
    }
    if (n.total.vTotTrib > 0.004)
        c << texto(QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ ") +
                       dinheiro(n.total.vTotTrib),
                   L::Centro, false, L::Pequeno);
    if (!n.infCpl.isEmpty()) {
        c << especial(L::Separador);
        c << texto(n.infCpl, L::Esquerda, false, L::Pequeno);
    }
    c << especial(L::Separador);
    c << texto(sistema, L::Centro, false, L::Pequeno);
    return c;
}

QString chaveEmGrupos(const QString& chave) {
    QStringList grupos;
    for (int i = 0; i < chave.size(); i += 4) grupos << chave.mid(i, 4);
    return grupos.join(u' ');
}

QString documentoFormatado(const QString& d) {
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(d.left(2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12));
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.left(3), d.mid(3, 3), d.mid(6, 3), d.mid(9));
    return d;
}

QString dinheiro(double valor) { return data::Valor2d(valor).trimmed(); }

QString quantidade(double valor, int casas) {
    return (casas == 3 ? data::Valor3d(valor) : data::Valor2d(valor)).trimmed();
}

QString nomePagamento(const fiscal::DetPag& p) {
    static const QHash<QString, QString> nomes = {
        {QStringLiteral("01"), QStringLiteral("Dinheiro")},
        {QStringLiteral("02"), QStringLiteral("Cheque")},
        {QStringLiteral("03"), QStringLiteral("Cartão de Crédito")},
        {QStringLiteral("04"), QStringLiteral("Cartão de Débito")},
        {QStringLiteral("05"), QStringLiteral("Crédito Loja")},
        {QStringLiteral("10"), QStringLiteral("Vale Alimentação")},
        {QStringLiteral("11"), QStringLiteral("Vale Refeição")},
        {QStringLiteral("12"), QStringLiteral("Vale Presente")},
        {QStringLiteral("13"), QStringLiteral("Vale Combustível")},
        {QStringLiteral("15"), QStringLiteral("Boleto Bancário")},
        {QStringLiteral("16"), QStringLiteral("Depósito Bancário")},
        {QStringLiteral("17"), QStringLiteral("Pagamento Instantâneo (PIX)")},
        {QStringLiteral("18"), QStringLiteral("Transferência bancária, Carteira Digital")},
        {QStringLiteral("19"), QStringLiteral("Programa de fidelidade, Cashback, Crédito Virtual")},
        {QStringLiteral("20"), QStringLiteral("Pagamento Instantâneo (PIX) - Estático")},
        {QStringLiteral("21"), QStringLiteral("Crédito em Loja")},
        {QStringLiteral("22"), QStringLiteral("Pagamento Eletrônico não Informado")},
        {QStringLiteral("90"), QStringLiteral("Sem pagamento")},
        {QStringLiteral("99"), QStringLiteral("Outros")},
    };
    if (p.tPag == QLatin1String("99") && !p.xPag.isEmpty()) return p.xPag;
    return nomes.value(p.tPag, p.tPag);
}

}  // namespace balcora::nfce
