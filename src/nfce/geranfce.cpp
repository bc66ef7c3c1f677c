#include "nfce/geranfce.h"

#include "cash/formas.h"
#include "data/contadores.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "fiscal/chave.h"
#include "fiscal/totaliza.h"

namespace balcora::nfce {

using data::arredondaABNT;
using fiscal::Det;
using fiscal::Nota;

namespace {

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
double numero(const QVariant& v) { return v.isNull() ? 0 : v.toDouble(); }
int inteiro(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

// The CFOP is kept as the three digits after the leading 5; a full CFOP
// typed in a register ("5102") gives its last three, not "55102".
QString cfop3(const QString& cfop) {
    const QString d = cfop.trimmed();
    return d.size() == 4 && somentenumeros(d) == d ? d.mid(1) : d;
}

// The card brand of the layout for the register's code 0..9.
QString bandeira(const QVariant& tBand) {
    if (tBand.isNull()) return {};
    const int b = tBand.toInt();
    if (b >= 0 && b <= 8) return QStringLiteral("%1").arg(b + 1, 2, 10, QLatin1Char('0'));
    if (b == 9) return QStringLiteral("99");
    return {};
}

// The retained-tax block of an item (tax already paid by substitution).
void impostoRetido(fiscal::Icms& icms, const std::optional<data::Row>& produto,
                   const TDados_NCM& d, double qCom, double vUnCom) {
    const auto coluna = [&](const char* nome) {
        return produto ? numero(produto->value(QString::fromLatin1(nome))) : 0.0;
    };
    icms.vBCSTRet = coluna("vBCSTRet") * qCom;
    icms.vICMSSTRet = coluna("vICMSSTRet") * qCom;
    icms.pST = coluna("pST");
    if (!icms.CST.isEmpty()) icms.CST = QStringLiteral("60");
    icms.pRedBCEfet = d.reducao_ICMS;
    icms.pICMSEfet = d.aliquota_ICMS;
    if (d.aliquota_ICMS != 0) {
        icms.vBCEfet = vUnCom * qCom;
        icms.vICMSEfet = arredondaABNT(d.aliquota_ICMS / 100 * icms.vBCEfet, 2);
    }
}

bool codigoRetido(const QString& codigo) { return codigo == u"500" || codigo == u"060"; }

// CST or CSOSN of an item by the regime: the code as a whole in Simples
// Nacional, its last two characters in the normal regime ("060" → "60").
void situacaoIcms(fiscal::Icms& icms, const QString& codigo, bool regimeNormal) {
    if (regimeNormal)
        icms.CST = codigo.mid(1, 2);
    else
        icms.CSOSN = codigo;
}

fiscal::Endereco endereco(const data::Row& r, const QString& nro, const QString& xCpl) {
    fiscal::Endereco e;
    e.xLgr = texto(r["endereco"]);
    e.nro = nro;
    e.xCpl = xCpl;
    e.xBairro = texto(r["bairro"]);
    e.xMun = texto(r["cidade"]);
    e.UF = texto(r["uf"]).toUpper();
    e.CEP = somentenumeros(texto(r["cep"]));
    return e;
}

// The NCM of a service or expense row when no product bears the configured
// code: the configured NCM itself when it is one, else `padrao`.
QString ncmConfigurado(const QString& configurado, const QString& achado, const QString& padrao) {
    if (!achado.isEmpty()) return achado;
    const QString d = somentenumeros(configurado);
    return d.size() == 8 ? d : padrao;
}

}  // namespace

QString codigoIcms(const QString& codigo) {
    const QString c = codigo.trimmed();
    return !c.isEmpty() && c.size() < 3 ? c.rightJustified(3, u'0') : c;
}

QString codigoPisCofins(const QString& codigo) {
    const QString c = codigo.trimmed();
    if (c.size() == 1) return u'0' + c;
    if (c.size() == 3 && c.startsWith(u'0')) return c.mid(1);
    return c;
}

GeradorNfce::GeradorNfce(data::Database& banco, const platform::Relogio& relogio)
    : banco_(banco), relogio_(relogio) {}

void GeradorNfce::leConfiguracao() { confignf_ = banco_.selectOne(QStringLiteral("select * from confignf")); }

QVariant GeradorNfce::config(const char* coluna) const {
    return confignf_ ? confignf_->value(QString::fromLatin1(coluna)) : QVariant();
}

QString GeradorNfce::formanfce(const QString& forma) {
    const auto linha = banco_.selectOne(
        QStringLiteral("select forma_nfe_nfce from formas where descricao=?"), {forma});
    return cash::tPag(linha ? linha->at(0) : QVariant());
}

QString GeradorNfce::descricaoanp(const QString& codigo) {
    const QString d =
        texto(banco_.scalar(QStringLiteral("select descricao from anp where codigo=?"), {codigo}));
    return d.isEmpty() ? QStringLiteral("GENERICO") : d;
}

int GeradorNfce::codigomunicipio(const QString& cidade, const QString& uf) {
    const QVariant id = banco_.scalar(
        QStringLiteral("select id from cidades where cidade=? and uf=?"), {cidade, uf});
    bool ok = false;
    const int codigo = texto(id).toInt(&ok);
    return ok ? codigo : -1;
}

bool GeradorNfce::buscadadosncm(const QString& codigo_produto, TDados_NCM& dados) {
    leConfiguracao();
    return buscadados(codigo_produto, dados);
}

bool GeradorNfce::buscadados(const QString& codigo, TDados_NCM& d) {
    d.NCM.clear();
    d.CEST.clear();
    d.CFOP = cfop3(texto(config("NFCE_sem_ST_Cfop")));
    d.descricao.clear();
    d.IBPT_Total_tributos = d.IBPT_ibpt_aliq_est = numero(config("tributos_nacionais"));
    d.IBPT_ibpt_aliq_fed = d.IBPT_ibpt_aliq_mun = 0;
    d.ICMS_CST_CSOSN = codigoIcms(texto(config("NFCE_sem_ST_Cst")));
    d.CST_PIS_COFINS = QStringLiteral("07");
    d.aliquota_ICMS = d.reducao_ICMS = d.aliquota_COFINS = d.aliquota_PIS = d.mva =
        d.Aliq_ICMS_Destino = 0;

    // The product code is an integer key: a text that is not one finds nothing.
    bool numerico = false;
    const qint64 chave = codigo.trimmed().toLongLong(&numerico);
    if (!numerico) return false;
    auto produto =
        banco_.selectOne(QStringLiteral("select * from produtos where codigo=?"), {chave});
    if (!produto) return false;
    produto_ = produto;
    const data::Row& p = *produto;

    const QString ncm = p["ncm"].isNull() ? QString() : p["ncm"].toString();
    d.NCM = ncm.size() == 8 ? ncm : QStringLiteral("00000000");
    d.Qtde_trib = numero(p["Qtde_Trib"]);
    d.UN_Trib = texto(p["UN_Trib"]);
    if (!texto(p["CEST"]).isEmpty()) {
        d.CEST = texto(p["CEST"]);
        d.CFOP = cfop3(texto(config("NFCE_ST_Cfop")));
        d.ICMS_CST_CSOSN = codigoIcms(texto(config("NFCE_ST_Cst")));
    }
    if (const auto cf = banco_.selectOne(QStringLiteral("select * from cf where cf=?"), {d.NCM})) {
        const data::Row& c = *cf;
        if (!texto(c["CFOP"]).isEmpty()) d.CFOP = cfop3(texto(c["CFOP"]));
        if (!texto(c["ICMS_CST_CSOSN"]).isEmpty())
            d.ICMS_CST_CSOSN = codigoIcms(texto(c["ICMS_CST_CSOSN"]));
        if (!texto(c["PIS_COFINS_CST"]).isEmpty())
            d.CST_PIS_COFINS = codigoPisCofins(texto(c["PIS_COFINS_CST"]));
        d.descricao = texto(c["descricao"]);
        d.IBPT_Total_tributos = numero(c["IBPT_Trib_Total"]);
        d.IBPT_ibpt_aliq_fed = numero(c["IBPT_Trib_Fed"]);
        d.IBPT_ibpt_aliq_est = numero(c["IBPT_Trib_Est"]);
        d.IBPT_ibpt_aliq_mun = numero(c["IBPT_Trib_Mun"]);
        d.aliquota_ICMS = numero(c["IRS"]);
        d.reducao_ICMS = numero(c["RRS"]);
        d.aliquota_COFINS = numero(c["COFINS_Aliq"]);
        d.aliquota_PIS = numero(c["PIS_Aliq"]);
        d.mva = d.Aliq_ICMS_Destino = 0;
    }
    if (numero(p["pis"]) > 0) d.aliquota_PIS = numero(p["pis"]);
    if (numero(p["cofins"]) > 0) d.aliquota_COFINS = numero(p["cofins"]);
    if (!texto(p["cstpis_cofins"]).isEmpty())
        d.CST_PIS_COFINS = codigoPisCofins(texto(p["cstpis_cofins"]));
    if (!texto(p["CST_CSOSN_ICMS"]).isEmpty())
        d.ICMS_CST_CSOSN = codigoIcms(texto(p["CST_CSOSN_ICMS"]));
    if (!texto(p["CFOP"]).isEmpty()) d.CFOP = cfop3(texto(p["CFOP"]));
    return true;
}

// One note being filled: the sale and the shop, and what runs on from row to
// row (the fiscal data record, the item number, the approximate taxes).
struct NotaEmGeracao {
    Nota& n;
    qint64 venda;
    const data::Row& cupom;  // the sale's header
    data::Row sistema;
    bool regimeNormal;
    QString ufEmitente;
    TDados_NCM d;
    double tributosAproximados = 0;
    int nItem = 0;
};

namespace {

// The amounts of a product item: its discount is the sale's overall rate
// when there is one, else the item's own.
struct ValoresItem {
    double qtde, valor, liquido, descontos;
};

ValoresItem valoresItem(const NotaEmGeracao& g, const data::Row& item) {
    const double taxa = numero(g.cupom["taxa_desc_total"]);
    const double qtde = numero(item["qtde"]), valor = numero(item["valor"]);
    const double percentual = taxa != 0 ? taxa : numero(item["desconto"]);
    return {qtde, valor, arredondaABNT(valor - valor * percentual / 100, 5),
            arredondaABNT(qtde * (valor * percentual / 100), 4)};
}

}  // namespace

ResultadoGeracao GeradorNfce::geranfce(int numero_nfce, const QString& numero_venda) {
    ResultadoGeracao r;
    leConfiguracao();
    bool numerica = false;
    const qint64 venda = numero_venda.trimmed().toLongLong(&numerica);
    if (!numerica || venda <= 0) {
        r.erro = QStringLiteral("Venda não informada para a NFC-e.");
        return r;
    }
    // The sale is found before a number is drawn: a number drawn for nothing
    // would be a gap to void at the authority.
    const auto achado = banco_.selectOne(QStringLiteral("select * from cupom where numero=?"), {venda});
    if (!achado) {
        r.erro = QStringLiteral("Venda %1 não encontrada.").arg(venda);
        return r;
    }
    r.numero_nfce = numero_nfce >= 1 ? numero_nfce : data::proximonumero_nfce(banco_, true);
    {
        data::Transaction t(banco_);
        banco_.exec(QStringLiteral("update cupom set nfce_numero=? where numero=?"),
                    {r.numero_nfce, venda});
        t.commit();
    }

    const auto sistemaLido = banco_.selectOne(QStringLiteral("select * from sistema"));
    const data::Row sistema = sistemaLido ? *sistemaLido : data::Row(std::make_shared<QStringList>(), {});
    NotaEmGeracao g{r.nota, venda, *achado, sistema, inteiro(config("crt")) > 0,
                    texto(sistema["uf"]).toUpper(), TDados_NCM{}, 0, 0};
    autXML(g);
    ide(g, r.numero_nfce);
    emitente(g);
    destinatario(g);
    detProdutos(g);
    detSemProduto(g);
    pag(g);
    infAdic(g);
    fiscal::totalizanfce(g.n);
    return r;
}

// The technical contact's CNPJ may download the note.
void GeradorNfce::autXML(NotaEmGeracao& g) {
    const QString responsavel = somentenumeros(texto(g.sistema["cnpj_resp_tecnico"]));
    if (!responsavel.isEmpty()) g.n.autXML << responsavel;
}

void GeradorNfce::ide(NotaEmGeracao& g, int numero_nfce) {
    fiscal::Ide& ide = g.n.ide;
    ide.cUF = fiscal::codigoUF(g.ufEmitente);
    ide.nNF = numero_nfce;
    ide.cNF = fiscal::codigoNumerico(g.venda, numero_nfce);
    ide.serie = config("NFCE_Serie").isNull() ? 1 : config("NFCE_Serie").toInt();
    ide.dhEmi = relogio_.agora();
    ide.dhEmi = ide.dhEmi.addMSecs(-ide.dhEmi.time().msec());
    ide.cMunFG = codigomunicipio(texto(g.sistema["cidade"]), g.ufEmitente);
    ide.tpAmb = inteiro(config("operacao")) != 0 ? 1 : 2;
    ide.verProc = QStringLiteral("Balcora " BALCORA_VERSION);
}

void GeradorNfce::emitente(NotaEmGeracao& g) {
    const data::Row& sistema = g.sistema;
    fiscal::Emit& e = g.n.emit;
    e.CNPJ = somentenumeros(texto(sistema["cnpj"]));
    e.IE = somentenumeros(texto(sistema["ie"]));
    e.xNome = texto(sistema["razao"]);
    e.xFant = texto(sistema["fantasia"]);
    e.enderEmit = endereco(sistema, texto(sistema["nro"]), texto(sistema["complemento"]));
    e.enderEmit.cMun = g.n.ide.cMunFG;
    e.enderEmit.fone = somentenumeros(texto(sistema["telefone"]));
    const int crt = inteiro(config("crt"));
    e.CRT = crt <= 0 ? 1 : crt == 1 ? 2 : 3;
}

// The consumer: only a registered customer, and only with a valid document.
void GeradorNfce::destinatario(NotaEmGeracao& g) {
    const data::Row& cupom = g.cupom;
    if (cupom["codigo"].isNull() ||
        !banco_.selectOne(QStringLiteral("select codigo from cliente where codigo=?"),
                          {cupom["codigo"].toLongLong()}))
        return;
    QString documento;
    if (!texto(cupom["cnpj"]).isEmpty())
        documento = somentenumeros(texto(cupom["cnpj"]));
    else if (identificaConsumidor)
        documento = somentenumeros(identificaConsumidor());
    if (!cpfValido(documento) && !cnpjValido(documento)) return;
    fiscal::Dest dest;
    (documento.size() == 11 ? dest.CPF : dest.CNPJ) = documento;
    dest.email = texto(cupom["emailnfe"]);
    dest.xNome = texto(cupom["nome_cliente"]);
    fiscal::Endereco e = endereco(cupom, texto(cupom["nro"]), texto(cupom["complemento"]));
    if (!e.xMun.isEmpty()) e.cMun = codigomunicipio(e.xMun, e.UF);
    e.fone = somentenumeros(texto(cupom["telefone"]));
    dest.enderDest = e;
    g.n.dest = dest;
}

// Product items; rows whose product was deleted are left out.
void GeradorNfce::detProdutos(NotaEmGeracao& g) {
    bool primeiro = true;
    for (const data::Row& item :
         banco_.select(QStringLiteral("select * from cupom1 where numero=? order by item"), {g.venda})) {
        if (!buscadados(texto(item["codigo"]), g.d)) continue;
        Det det;
        det.nItem = ++g.nItem;
        prodProduto(g, item, det, primeiro);
        primeiro = false;
        impostoProduto(g, item, det);
        g.n.det << det;
    }
}

// The product data of an item; the sale's charges go with the first one.
void GeradorNfce::prodProduto(NotaEmGeracao& g, const data::Row& item, Det& det, bool primeiro) {
    const data::Row& p = *produto_;
    const TDados_NCM& d = g.d;
    const ValoresItem v = valoresItem(g, item);
    const QString serie = texto(banco_.scalar(
        QStringLiteral("select serie from cupom13 where numero=? and item=?"),
        {g.venda, inteiro(item["item"])}));

    fiscal::Prod& prod = det.prod;
    const QString ref = texto(p["ref"]), barra = texto(p["barra"]), un = texto(p["un"]);
    prod.cProd = ref.isEmpty() ? texto(item["codigo"]) : ref;
    prod.cEAN = prod.cEANTrib = validagtin(barra) ? barra : QStringLiteral("SEM GTIN");
    prod.xProd = texto(p["descricao"]);
    prod.NCM = d.NCM;
    prod.CEST = somentenumeros(d.CEST);
    prod.CFOP = u'5' + d.CFOP;
    if (g.regimeNormal) prod.cBenef = texto(p["cBenef"]);
    prod.uCom = un.isEmpty() ? QStringLiteral("UN") : un;
    prod.uTrib = !d.UN_Trib.isEmpty() ? d.UN_Trib : prod.uCom;
    prod.qCom = v.qtde;
    prod.vUnCom = v.valor;
    if (d.Qtde_trib > 0) {
        prod.qTrib = v.qtde * d.Qtde_trib;
        prod.vUnTrib = v.valor / d.Qtde_trib;
    } else {
        prod.qTrib = v.qtde;
        prod.vUnTrib = v.valor;
    }
    prod.vProd = arredondaABNT(v.qtde * v.valor, 4);
    prod.vDesc = arredondaABNT(v.descontos, 2);
    if (primeiro && numero(g.cupom["encargos"]) > 0) prod.vOutro = numero(g.cupom["encargos"]);
    if (!serie.isEmpty()) det.infAdProd = QStringLiteral(" Nro.Série ") + serie + u' ';
    const QString anp = texto(p["codigo_anp"]);
    if (!anp.isEmpty()) {
        const QString ufConsumo =
            texto(g.cupom["uf"]).isEmpty() ? g.ufEmitente : texto(g.cupom["uf"]).toUpper();
        prod.comb = fiscal::Comb{anp.toLongLong(), descricaoanp(anp), ufConsumo};
    }
}

// ICMS, PIS and COFINS of a product item, and its share of the approximate
// taxes.
void GeradorNfce::impostoProduto(NotaEmGeracao& g, const data::Row& item, Det& det) {
    const TDados_NCM& d = g.d;
    const ValoresItem v = valoresItem(g, item);
    det.icms.orig = inteiro((*produto_)["origem"]);
    situacaoIcms(det.icms, d.ICMS_CST_CSOSN, g.regimeNormal);
    if (codigoRetido(d.ICMS_CST_CSOSN)) impostoRetido(det.icms, produto_, d, v.qtde, v.valor);

    det.pis.CST = det.cofins.CST = d.CST_PIS_COFINS;
    if (d.CST_PIS_COFINS == u"01" || d.CST_PIS_COFINS == u"99") {
        const double vBC = arredondaABNT(v.qtde * v.liquido, 3);
        det.pis.vBC = det.cofins.vBC = vBC;
        det.pis.aliquota = arredondaABNT(d.aliquota_PIS, 3);
        det.cofins.aliquota = arredondaABNT(d.aliquota_COFINS, 3);
        det.pis.valor = arredondaABNT(det.pis.aliquota / 100 * vBC, 3);
        det.cofins.valor = arredondaABNT(det.cofins.aliquota / 100 * vBC, 3);
    }
    g.tributosAproximados += v.qtde * v.liquido * d.IBPT_Total_tributos / 100;
}

// Service and expense rows, when the shop sends them in the NFC-e.
void GeradorNfce::detSemProduto(NotaEmGeracao& g) {
    if (inteiro(config("NFCe_Servicos_forma")) == 0) {
        const QString ncm = texto(config("NFCe_NCM_Servicos"));
        for (const data::Row& s :
             banco_.select(QStringLiteral("select * from cupom3 where numero=?"), {g.venda})) {
            Det det = itemSemProduto(g, s, ncm, QStringLiteral("00"), true);
            det.prod.cProd = texto(s["codigo"]);
            g.n.det << det;
        }
    }
    if (inteiro(config("NFCe_Despesas_forma")) == 0) {
        const QString ncm = texto(config("NFCe_NCM_Despesas"));
        for (const data::Row& s :
             banco_.select(QStringLiteral("select * from cupom4 where numero=?"), {g.venda})) {
            Det det = itemSemProduto(g, s, ncm, QStringLiteral("00000000"), false);
            det.prod.cProd = texto(s["codigo"]).isEmpty() ? QStringLiteral("D1") : texto(s["codigo"]);
            g.n.det << det;
        }
    }
}

// A service or expense row: the fiscal data of the configured code, tax
// exempt for PIS and COFINS.
Det GeradorNfce::itemSemProduto(NotaEmGeracao& g, const data::Row& linha, const QString& ncmConfig,
                                const QString& ncmPadrao, bool servico) {
    TDados_NCM& d = g.d;
    const bool achou = buscadados(ncmConfig, d);
    Det det;
    det.nItem = ++g.nItem;
    fiscal::Prod& prod = det.prod;
    prod.cEAN = prod.cEANTrib = servico ? QStringLiteral("SEM GTIN") : QString();
    prod.xProd = texto(linha["descricao"]);
    prod.NCM = ncmConfigurado(ncmConfig, achou ? d.NCM : QString(), ncmPadrao);
    prod.CEST = somentenumeros(d.CEST);
    prod.CFOP = u'5' + d.CFOP;
    const QString un = texto(linha["un"]);
    prod.uCom = prod.uTrib = un.isEmpty() ? QStringLiteral("UN") : un;
    const double qtde = numero(linha["qtde"]), valor = numero(linha["valor"]);
    prod.qCom = prod.qTrib = qtde;
    prod.vUnCom = prod.vUnTrib = valor;
    prod.vProd = arredondaABNT(qtde * valor, 4);

    det.icms.orig = 0;
    situacaoIcms(det.icms, d.ICMS_CST_CSOSN, g.regimeNormal);
    if (servico && codigoRetido(d.ICMS_CST_CSOSN)) {
        impostoRetido(det.icms, produto_, d, qtde, valor);
        det.icms.repasse = g.regimeNormal;
    }
    det.pis.CST = det.cofins.CST = QStringLiteral("07");
    const double aliquota =
        d.IBPT_Total_tributos > 0 ? d.IBPT_Total_tributos : numero(config("tributos_nacionais"));
    g.tributosAproximados += qtde * valor * aliquota / 100;
    return det;
}

// One detPag per payment row, in table order.
void GeradorNfce::pag(NotaEmGeracao& g) {
    for (const data::Row& pg :
         banco_.select(QStringLiteral("select * from cupom2 where numero=?"), {g.venda})) {
        fiscal::DetPag dp;
        const QString forma = texto(pg["forma"]);
        dp.tPag = formanfce(forma);
        dp.vPag = numero(pg["valor"]);
        if (dp.tPag == u"99") dp.xPag = forma;
        fiscal::Cartao card;
        const int integra = inteiro(pg["tpIntegra"]);
        card.tpIntegra = integra == 1 || integra == 2 ? integra : 0;
        if (card.tpIntegra == 1) card.CNPJ = somentenumeros(texto(pg["CNPJ"]));
        card.tBand = bandeira(pg["tBand"]);
        card.cAut = texto(pg["cAut"]);
        // The authority refuses a card payment without its card group: a
        // card not marked as integrated is written as not integrated.
        if (card.tpIntegra == 0 && cash::tPagCartao(dp.tPag)) card.tpIntegra = 2;
        if (card.tpIntegra != 0) dp.card = card;
        g.n.pag.detPag << dp;
    }
}

// Additional information for the consumer.
void GeradorNfce::infAdic(NotaEmGeracao& g) {
    const qint64 venda = g.venda;
    const data::Row& cupom = g.cupom;
    QString infCpl;
    if (g.tributosAproximados > 0)
        infCpl += QStringLiteral("Vl.Aproximado tributos R$ ") +
                  data::Valor2d(g.tributosAproximados).trimmed() + QStringLiteral(" Fonte : IBPT ");
    for (const char* obs : {"obs1", "obs2", "obs3", "obs4"})
        if (!texto(config(obs)).isEmpty()) infCpl += texto(config(obs)) + u' ';
    if (const auto entrega = banco_.selectOne(
            QStringLiteral("select * from cupom10 where numero=?"), {venda})) {
        if (!texto((*entrega)["enderecoentrega"]).isEmpty())
            infCpl += QStringLiteral("Entrega ") + texto((*entrega)["enderecoentrega"]) + u' ';
        for (const char* c : {"bairroentrega", "cidadeentrega", "obsentrega"})
            if (!texto((*entrega)[QString::fromLatin1(c)]).isEmpty())
                infCpl += texto((*entrega)[QString::fromLatin1(c)]) + u' ';
    }
    if (const auto ids = banco_.selectOne(QStringLiteral("select * from cupom9 where numero=?"), {venda})) {
        for (int i = 1; i <= 3; ++i) {
            const QString id = texto((*ids)[QStringLiteral("id%1").arg(i)]);
            if (!id.isEmpty())
                infCpl += texto((*ids)[QStringLiteral("descricao_id%1").arg(i)]) + u' ' + id + u' ';
        }
    }
    if (texto(cupom["vendedor"]) != texto(cupom["atendente"]))
        infCpl += QStringLiteral("Vendedor ") + texto(cupom["vendedor"]) + u' ' +
                  texto(cupom["nomevendedor"]) + u' ';
    g.n.infCpl = infCpl;
}

}  // namespace balcora::nfce
