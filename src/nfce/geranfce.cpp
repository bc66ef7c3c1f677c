#include "nfce/geranfce.h"

#include <algorithm>
#include <cmath>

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

// The shop's own ICMS of an item in the normal regime, from the rate and
// base reduction of its fiscal data, over `base` cents. The groups that
// carry a rate need it (and 20 its reduction): without it the note is
// refused, naming the product and the setting, since a note without the tax
// that is due is worse than no note. Codes that charge ICMS by substitution
// (10, 30, 70) are a contributor's operation, not a consumer's: the NFC-e
// carries the tax already retained (60) instead.
QString icmsProprio(fiscal::Icms& icms, const TDados_NCM& d, qint64 base, const QString& produto,
                    const QString& uf) {
    const QString& cst = icms.CST;
    const auto falta = [&](const QString& campo, const QString& coluna) {
        return QStringLiteral("Produto %1: %2 não informada para o CST %3 do ICMS (tabela de NCM %4, "
                              "coluna %5).")
            .arg(produto, campo, cst, d.NCM, coluna + uf);
    };
    if (cst == u"10" || cst == u"30" || cst == u"70")
        return QStringLiteral("Produto %1: o CST %2 do ICMS cobra substituição tributária, que a NFC-e "
                              "não aceita; use o CST 60 (ICMS retido anteriormente).")
            .arg(produto, cst);
    const bool reduz = cst == u"20";
    if (cst != u"00" && !reduz && cst != u"51" && cst != u"90") return {};
    if (d.aliquota_ICMS <= 0) {
        if (cst == u"51" || cst == u"90") return {};  // every value optional: code only
        return falta(QStringLiteral("alíquota do ICMS"), QStringLiteral("I"));
    }
    if (reduz && d.reducao_ICMS <= 0)
        return falta(QStringLiteral("redução da base do ICMS"), QStringLiteral("R"));
    icms.modBC = 3;
    icms.pICMS = d.aliquota_ICMS;
    icms.pRedBC = d.reducao_ICMS > 0 && cst != u"00" ? d.reducao_ICMS : 0;
    const double vBC = arredondaABNT(double(base) / 100 * (1 - icms.pRedBC / 100), 2);
    icms.vBC = vBC;
    const double vICMS = arredondaABNT(vBC * icms.pICMS / 100, 2);
    if (cst == u"51") {
        // Deferred whole: the operation's tax is stated, nothing is due now.
        icms.vICMSOp = vICMS;
        icms.pDif = 100;
        icms.vICMSDif = vICMS;
        icms.vICMS = 0;
    } else {
        icms.vICMS = vICMS;
    }
    return {};
}

// The IBS and CBS of an item from its product's settings (CST_IBSCBS,
// cClassTrib, and the rates pIBSUF, pIBSMun, pCBS in percent), over `base`
// cents (the item's value less the ICMS, PIS and COFINS it carries). A
// missing or malformed setting refuses the note, naming the item and the
// column: a note that leaves out a tax it was asked to carry is worse than
// no note. A rate of 0 is a rate; an empty one is missing.
QString ibsCbs(const std::optional<data::Row>& produto, qint64 base, const QString& nome,
               fiscal::Det& det) {
    const auto falta = [&](const QString& campo, const char* coluna) {
        return QStringLiteral("%1: %2 do IBS/CBS não informado(a) no cadastro do produto "
                              "(coluna %3).")
            .arg(nome, campo, QString::fromLatin1(coluna));
    };
    if (!produto) return falta(QStringLiteral("CST"), "CST_IBSCBS");
    const data::Row& p = *produto;
    fiscal::IbsCbs t;
    t.CST = texto(p["CST_IBSCBS"]);
    t.cClassTrib = texto(p["cClassTrib"]);
    const auto digitos = [](const QString& v, int n) { return v.size() == n && somentenumeros(v) == v; };
    if (!digitos(t.CST, 3)) return falta(QStringLiteral("CST (3 dígitos)"), "CST_IBSCBS");
    if (!digitos(t.cClassTrib, 6))
        return falta(QStringLiteral("classificação tributária (6 dígitos)"), "cClassTrib");
    if (t.comValores()) {
        struct Taxa {
            const char* coluna;
            QString campo;
            double* aliquota;
            double* valor;
        };
        const Taxa taxas[] = {
            {"pIBSUF", QStringLiteral("alíquota do IBS estadual"), &t.pIBSUF, &t.vIBSUF},
            {"pIBSMun", QStringLiteral("alíquota do IBS municipal"), &t.pIBSMun, &t.vIBSMun},
            {"pCBS", QStringLiteral("alíquota da CBS"), &t.pCBS, &t.vCBS}};
        t.vBC = double(std::max<qint64>(base, 0)) / 100;
        for (const Taxa& x : taxas) {
            const QVariant v = p[QString::fromLatin1(x.coluna)];
            if (v.isNull() || texto(v).isEmpty() || v.toDouble() < 0) return falta(x.campo, x.coluna);
            *x.aliquota = arredondaABNT(v.toDouble(), 4);
            *x.valor = arredondaABNT(t.vBC * *x.aliquota / 100, 2);
        }
    }
    det.ibscbs = t;
    return {};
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

void GeradorNfce::leConfiguracao() {
    confignf_ = banco_.selectOne(QStringLiteral("select * from confignf"));
    ufLoja_ = texto(banco_.scalar(QStringLiteral("select uf from sistema"))).toUpper();
    if (ufLoja_.size() != 2) ufLoja_ = QStringLiteral("RS");
}

QVariant GeradorNfce::config(const char* coluna) const {
    return confignf_ ? confignf_->value(QString::fromLatin1(coluna)) : QVariant();
}

QString GeradorNfce::formanfce(const QString& forma) {
    const auto linha = banco_.selectOne(
        QStringLiteral("select forma_nfe_nfce, NFCe_tPag from formas where descricao=?"), {forma});
    return linha ? cash::tPag(linha->at(0), linha->at(1)) : cash::tPag(QVariant());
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
        // The rate and the base reduction of the shop's own state (columns
        // I<UF> and R<UF> of the table), as the sale is inside it.
        d.aliquota_ICMS = numero(c.value(u'I' + ufLoja_));
        d.reducao_ICMS = numero(c.value(u'R' + ufLoja_));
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

// One item of the note while it is filled: the fiscal data it was built
// with (the record is reused from row to row, so each item keeps its own
// copy), the product row, and its net value at the counter.
struct ItemEmGeracao {
    TDados_NCM d;
    std::optional<data::Row> produto;
    enum Tipo { Produto, Servico, Despesa } tipo = Produto;
    qint64 liquido = 0;  // cents: vProd less the item's own discount
    bool achado = true;  // a service or expense row: its configured code is a product
};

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
    bool ibscbs = false;  // the shop writes the tax reform's IBS and CBS groups
    std::vector<ItemEmGeracao> itens;  // parallel to n.det
    qint64 fora = 0;  // cents of the sale that the note does not carry (titles, rows left out)
    QString erro;     // the first setting that keeps the note from being built
};

namespace {

qint64 centavos(double v) { return std::llround(arredondaABNT(v, 2) * 100); }
double reais(qint64 c) { return double(c) / 100; }

// What a row is worth at the counter, as the sale screen computed it: the
// unit price less its discount (two places), by the quantity (two places).
qint64 liquidoDaLinha(double qtde, double valor, double percentual) {
    const double unitario = arredondaABNT(valor - arredondaABNT(valor * percentual / 100, 2), 3);
    return centavos(qtde * unitario);
}

// `total` cents spread over the items by their weights, each share rounded
// to the cent and the last item taking the remainder; no item takes more
// than its ceiling (what is left over goes to the items before it that
// still have room).
std::vector<qint64> rateia(qint64 total, const std::vector<qint64>& pesos,
                           const std::vector<qint64>& tetos) {
    const std::size_t n = pesos.size();
    std::vector<qint64> partes(n, 0);
    if (n == 0 || total == 0) return partes;
    qint64 soma = 0;
    for (qint64 p : pesos) soma += std::max<qint64>(p, 0);
    qint64 dado = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (soma <= 0) break;
        const qint64 p = std::max<qint64>(pesos[i], 0);
        qint64 parte = qint64(std::llround(double(total) * double(p) / double(soma)));
        if (!tetos.empty()) parte = std::min(parte, tetos[i]);
        partes[i] = parte;
        dado += parte;
    }
    qint64 resto = total - dado;
    for (std::size_t k = n; k-- > 0 && resto != 0;) {
        if (resto > 0) {
            const qint64 espaco = tetos.empty() ? resto : std::max<qint64>(tetos[k] - partes[k], 0);
            const qint64 parte = std::min(resto, espaco);
            partes[k] += parte;
            resto -= parte;
        } else {
            // Shares rounded up past the total: taken back from the end.
            const qint64 parte = std::min(-resto, std::max<qint64>(partes[k], 0));
            partes[k] -= parte;
            resto += parte;
        }
    }
    // Nothing had room (a discount above the whole note): the last item
    // keeps it, and the layout's own checks say why.
    if (resto != 0) partes[n - 1] += resto;
    return partes;
}

}  // namespace

ResultadoGeracao GeradorNfce::monta(int numero_nfce, const QString& numero_venda) {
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
    const auto sistemaLido = banco_.selectOne(QStringLiteral("select * from sistema"));
    const data::Row sistema = sistemaLido ? *sistemaLido : data::Row(std::make_shared<QStringList>(), {});
    NotaEmGeracao g{r.nota, venda, *achado, sistema, inteiro(config("crt")) > 0,
                    texto(sistema["uf"]).toUpper(), TDados_NCM{}, 0, 0, false, {}, 0, {}};
    // Only a normal-regime shop (CRT 3) that asks for them.
    g.ibscbs = inteiro(config("crt")) == 2 && config("NFCe_Informar_IBSCBS").toBool();
    autXML(g);
    ide(g);
    emitente(g);
    destinatario(g);
    detProdutos(g);
    detSemProduto(g);
    rateio(g);
    for (std::size_t i = 0; i < g.itens.size() && g.erro.isEmpty(); ++i)
        impostos(g, g.itens[i], g.n.det[int(i)]);
    if (!g.erro.isEmpty()) {
        // Refused before a number is drawn: nothing to void at the authority.
        r.erro = g.erro;
        return r;
    }
    pag(g);
    infAdic(g);
    fiscal::totalizanfce(g.n);
    if (numero_nfce >= 1) {
        r.numero_nfce = numero_nfce;
        r.nota.ide.nNF = numero_nfce;
        r.nota.ide.cNF = fiscal::codigoNumerico(venda, numero_nfce);
    }
    return r;
}

void GeradorNfce::numera(ResultadoGeracao& r, const QString& numero_venda) {
    const qint64 venda = numero_venda.trimmed().toLongLong();
    // The sale is tied to its number at once, so a rebuild after a failed
    // send keeps it.
    if (r.numero_nfce < 1) r.numero_nfce = data::proximonumero_nfce(banco_, true);
    {
        data::Transaction t(banco_);
        banco_.exec(QStringLiteral("update cupom set nfce_numero=? where numero=?"),
                    {r.numero_nfce, venda});
        t.commit();
    }
    r.nota.ide.nNF = r.numero_nfce;
    r.nota.ide.cNF = fiscal::codigoNumerico(venda, r.numero_nfce);
}

ResultadoGeracao GeradorNfce::geranfce(int numero_nfce, const QString& numero_venda) {
    ResultadoGeracao r = monta(numero_nfce, numero_venda);
    // Only a note that could be built takes a number.
    if (r.ok()) numera(r, numero_venda);
    return r;
}

// The technical contact's CNPJ may download the note; with the contact's
// name, e-mail and phone filled, the note names its technical responsible
// (infRespTec), as the states that demand it require.
void GeradorNfce::autXML(NotaEmGeracao& g) {
    const QString responsavel = somentenumeros(texto(g.sistema["cnpj_resp_tecnico"]));
    if (!responsavel.isEmpty()) g.n.autXML << responsavel;
    fiscal::RespTec r{responsavel, texto(g.sistema["resp_tecnico_contato"]),
                      texto(g.sistema["resp_tecnico_email"]),
                      somentenumeros(texto(g.sistema["resp_tecnico_fone"]))};
    if (responsavel.size() == 14 && r.xContato.size() >= 2 && r.email.size() >= 6 &&
        r.fone.size() >= 6 && r.fone.size() <= 14)
        g.n.infRespTec = r;
}

void GeradorNfce::ide(NotaEmGeracao& g) {
    fiscal::Ide& ide = g.n.ide;
    ide.cUF = fiscal::codigoUF(g.ufEmitente);
    ide.serie = config("NFCE_Serie").isNull() ? 1 : config("NFCE_Serie").toInt();
    // In the shop's state's legal time, whatever zone the machine runs in.
    const QDateTime agora = relogio_.agora();
    ide.dhEmi = fiscal::horaLegal(agora.addMSecs(-agora.time().msec()), g.ufEmitente);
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
    bool digitado = false;
    if (!texto(cupom["cnpj"]).isEmpty()) {
        documento = somentenumeros(texto(cupom["cnpj"]));
    } else if (identificaConsumidor) {
        documento = somentenumeros(identificaConsumidor());
        digitado = true;
    }
    if (!cpfValido(documento) && !cnpjValido(documento)) return;
    // A document typed for this note stays with the sale: the note made again
    // (contingency, a new emission) names the same consumer without asking.
    if (digitado)
        banco_.exec(QStringLiteral("update cupom set cnpj=? where numero=?"), {documento, g.venda});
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

// Product items; rows whose product was deleted are left out (their value
// is part of the sale the note does not carry).
void GeradorNfce::detProdutos(NotaEmGeracao& g) {
    for (const data::Row& item :
         banco_.select(QStringLiteral("select * from cupom1 where numero=? order by item"), {g.venda})) {
        if (!buscadados(texto(item["codigo"]), g.d)) {
            g.fora += liquidoDaLinha(numero(item["qtde"]), numero(item["valor"]), numero(item["desconto"]));
            continue;
        }
        Det det;
        det.nItem = ++g.nItem;
        prodProduto(g, item, det);
        g.itens.push_back({g.d, produto_, ItemEmGeracao::Produto,
                           liquidoDaLinha(det.prod.qCom, det.prod.vUnCom, numero(item["desconto"]))});
        g.n.det << det;
    }
}

// The product data of an item: vProd rounded once, its own discount as the
// sale screen gave it (the sale's discount and charges are spread later).
void GeradorNfce::prodProduto(NotaEmGeracao& g, const data::Row& item, Det& det) {
    const data::Row& p = *produto_;
    const TDados_NCM& d = g.d;
    const double qtde = numero(item["qtde"]), valor = numero(item["valor"]);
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
    prod.qCom = qtde;
    prod.vUnCom = valor;
    if (d.Qtde_trib > 0) {
        prod.qTrib = qtde * d.Qtde_trib;
        prod.vUnTrib = valor / d.Qtde_trib;
    } else {
        prod.qTrib = qtde;
        prod.vUnTrib = valor;
    }
    const qint64 vProd = centavos(qtde * valor);
    prod.vProd = reais(vProd);
    prod.vDesc = reais(std::clamp<qint64>(vProd - liquidoDaLinha(qtde, valor, numero(item["desconto"])),
                                          0, vProd));
    if (!serie.isEmpty()) det.infAdProd = QStringLiteral(" Nro.Série ") + serie + u' ';
    const QString anp = texto(p["codigo_anp"]);
    if (!anp.isEmpty()) {
        const QString ufConsumo =
            texto(g.cupom["uf"]).isEmpty() ? g.ufEmitente : texto(g.cupom["uf"]).toUpper();
        prod.comb = fiscal::Comb{anp.toLongLong(), descricaoanp(anp), ufConsumo};
    }
}

// The sale's own discount and charges, spread over the items by their net
// value. What the sale recorded is what the customer paid: the note's total
// is `cupom.total` (less what of the sale the note does not carry, which
// takes its share), so the difference between the items' net sum plus the
// charges and that total is the sale's discount (or, the other way round,
// a charge). A sale recorded without a total (rows from an older terminal)
// falls back to its overall rate.
void GeradorNfce::rateio(NotaEmGeracao& g) {
    if (g.itens.empty()) return;
    std::vector<qint64> liquidos;
    qint64 liquido = 0;
    for (const ItemEmGeracao& i : g.itens) {
        liquidos.push_back(i.liquido);
        liquido += i.liquido;
    }
    // Titles paid in the sale are in its total but no item of the note.
    g.fora += centavos(numero(banco_.scalar(
        QStringLiteral("select sum(c.vlpgto) from cr c join cupom16 t on t.cr_nro=c.nro where t.numero=?"),
        {g.venda})));
    const qint64 encargos = std::max<qint64>(centavos(numero(g.cupom["encargos"])), 0);
    qint64 ajuste = 0;  // > 0 discount, < 0 charge
    if (!g.cupom["total"].isNull()) {
        const qint64 total = centavos(numero(g.cupom["total"]));
        const qint64 daVenda = liquido + g.fora + encargos - total;
        ajuste = g.fora == 0 || liquido + g.fora == 0
                     ? daVenda
                     : qint64(std::llround(double(daVenda) * double(liquido) / double(liquido + g.fora)));
    } else {
        ajuste = centavos(reais(liquido) * numero(g.cupom["taxa_desc_total"]) / 100);
    }
    const std::vector<qint64> descontos = rateia(std::max<qint64>(ajuste, 0), liquidos, liquidos);
    const std::vector<qint64> outros = rateia(encargos + std::max<qint64>(-ajuste, 0), liquidos, {});
    for (std::size_t i = 0; i < g.itens.size(); ++i) {
        fiscal::Prod& prod = g.n.det[int(i)].prod;
        prod.vDesc = reais(centavos(prod.vDesc) + descontos[i]);
        prod.vOutro = reais(outros[i]);
    }
}

// ICMS, PIS and COFINS of an item, and its share of the approximate taxes,
// over its value once the sale's discount and charges are in.
void GeradorNfce::impostos(NotaEmGeracao& g, const ItemEmGeracao& item, Det& det) {
    const TDados_NCM& d = item.d;
    const fiscal::Prod& prod = det.prod;
    const double qtde = prod.qCom, valor = prod.vUnCom;
    const qint64 liquido = centavos(prod.vProd) - centavos(prod.vDesc);
    const qint64 base = liquido + centavos(prod.vOutro) + centavos(prod.vFrete) + centavos(prod.vSeg);

    det.icms.orig = item.tipo == ItemEmGeracao::Produto ? inteiro((*item.produto)["origem"]) : 0;
    situacaoIcms(det.icms, d.ICMS_CST_CSOSN, g.regimeNormal);
    if (item.tipo == ItemEmGeracao::Produto) {
        if (codigoRetido(d.ICMS_CST_CSOSN))
            impostoRetido(det.icms, item.produto, d, qtde, valor);
        else if (g.regimeNormal)
            g.erro = icmsProprio(det.icms, d, base, QStringLiteral("%1 (%2)")
                                                         .arg(texto((*item.produto)["codigo"]),
                                                              texto((*item.produto)["descricao"])),
                                 ufLoja_);
    } else if (item.tipo == ItemEmGeracao::Servico && codigoRetido(d.ICMS_CST_CSOSN)) {
        impostoRetido(det.icms, item.produto, d, qtde, valor);
        det.icms.repasse = g.regimeNormal;
    }

    if (item.tipo == ItemEmGeracao::Produto) {
        det.pis.CST = det.cofins.CST = d.CST_PIS_COFINS;
        if (d.CST_PIS_COFINS == u"01" || d.CST_PIS_COFINS == u"99") {
            det.pis.vBC = det.cofins.vBC = reais(liquido);
            det.pis.aliquota = arredondaABNT(d.aliquota_PIS, 4);
            det.cofins.aliquota = arredondaABNT(d.aliquota_COFINS, 4);
            det.pis.valor = reais(centavos(det.pis.aliquota / 100 * reais(liquido)));
            det.cofins.valor = reais(centavos(det.cofins.aliquota / 100 * reais(liquido)));
        }
    } else {
        det.pis.CST = det.cofins.CST = QStringLiteral("07");
    }

    if (g.ibscbs && g.erro.isEmpty()) {
        const QString nome =
            item.tipo == ItemEmGeracao::Produto
                ? QStringLiteral("Produto %1 (%2)")
                      .arg(texto((*item.produto)["codigo"]), texto((*item.produto)["descricao"]))
                : QStringLiteral("%1 %2 (código %3)")
                      .arg(item.tipo == ItemEmGeracao::Servico ? QStringLiteral("Serviço")
                                                                : QStringLiteral("Despesa"),
                           prod.xProd,
                           texto(config(item.tipo == ItemEmGeracao::Servico ? "NFCe_NCM_Servicos"
                                                                            : "NFCe_NCM_Despesas")));
        const qint64 baseIbsCbs = base - centavos(det.icms.vICMS) - centavos(det.pis.valor) -
                                  centavos(det.cofins.valor);
        g.erro = ibsCbs(item.achado ? item.produto : std::nullopt, baseIbsCbs, nome, det);
    }

    double aliquota = d.IBPT_Total_tributos;
    if (item.tipo != ItemEmGeracao::Produto && aliquota <= 0)
        aliquota = numero(config("tributos_nacionais"));
    det.vTotTrib = aliquota > 0 ? reais(centavos(reais(base) * aliquota / 100)) : 0;
    g.tributosAproximados += det.vTotTrib;
}

// Service and expense rows, when the shop sends them in the NFC-e; when it
// does not, their value is part of the sale the note does not carry.
void GeradorNfce::detSemProduto(NotaEmGeracao& g) {
    const bool servicos = inteiro(config("NFCe_Servicos_forma")) == 0;
    const QString ncmServicos = texto(config("NFCe_NCM_Servicos"));
    for (const data::Row& s :
         banco_.select(QStringLiteral("select * from cupom3 where numero=?"), {g.venda})) {
        const qint64 liquido = liquidoDaLinha(numero(s["qtde"]), numero(s["valor"]), numero(s["desconto"]));
        if (!servicos) {
            g.fora += liquido;
            continue;
        }
        Det det = itemSemProduto(g, s, ncmServicos, QStringLiteral("00"), true, liquido);
        det.prod.cProd = texto(s["codigo"]);
        g.n.det << det;
    }
    const bool despesas = inteiro(config("NFCe_Despesas_forma")) == 0;
    const QString ncmDespesas = texto(config("NFCe_NCM_Despesas"));
    for (const data::Row& s :
         banco_.select(QStringLiteral("select * from cupom4 where numero=?"), {g.venda})) {
        const qint64 liquido = centavos(numero(s["qtde"]) * numero(s["valor"]));
        if (!despesas) {
            g.fora += liquido;
            continue;
        }
        Det det = itemSemProduto(g, s, ncmDespesas, QStringLiteral("00000000"), false, liquido);
        det.prod.cProd = texto(s["codigo"]).isEmpty() ? QStringLiteral("D1") : texto(s["codigo"]);
        g.n.det << det;
    }
}

// A service or expense row: the fiscal data of the configured code, tax
// exempt for PIS and COFINS.
Det GeradorNfce::itemSemProduto(NotaEmGeracao& g, const data::Row& linha, const QString& ncmConfig,
                                const QString& ncmPadrao, bool servico, qint64 liquido) {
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
    const qint64 vProd = centavos(qtde * valor);
    prod.vProd = reais(vProd);
    prod.vDesc = reais(std::clamp<qint64>(vProd - liquido, 0, vProd));
    g.itens.push_back({d, produto_, servico ? ItemEmGeracao::Servico : ItemEmGeracao::Despesa,
                       vProd - centavos(prod.vDesc), achou});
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
        // The recording took the change out of this line (its net value is
        // below what was given): the note's change comes out of it too.
        dp.troco = !pg["vl_pgto_liquido"].isNull() &&
                   centavos(numero(pg["vl_pgto_liquido"])) < centavos(dp.vPag);
        if (dp.tPag == u"99") dp.xPag = forma;
        fiscal::Cartao card;
        const int integra = inteiro(pg["tpIntegra"]);
        card.tpIntegra = integra == 1 || integra == 2 ? integra : 0;
        if (card.tpIntegra == 1) {
            // The acquirer of the TEF answer, else the one the form names.
            card.CNPJ = somentenumeros(texto(pg["CNPJ"]));
            if (card.CNPJ.isEmpty())
                card.CNPJ = somentenumeros(texto(banco_.scalar(
                    QStringLiteral("select CNPJ_credenciadora from formas where descricao=?"), {forma})));
            if (card.CNPJ.size() != 14) card.CNPJ.clear();
        }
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
