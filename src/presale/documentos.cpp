/*
 * Turns a stored pre-sale or quote into lines of text for the receipt printer. carregaRegistro
 * reads the header, the items, the payments and the three names once. The three builders then only
 * format that RegistroPre, sharing helpers for the identification block, the totals, the payments
 * and the delivery and identification fields. Names, descriptions and other free texts pass
 * through semComandos. The model supplies the width, the compressed-mode codes and the bar code.
 */
#include "presale/documentos.h"

#include "data/sqltext.h"
#include "data/textos.h"
#include "data/valores.h"
#include "printing/comandos.h"

namespace balcora::presale {

namespace {

using data::alinhaesquerda;
using data::Valor2d;
using data::Valor3d;

// Texts of the record as they may reach the printer: no command bytes.
QString txt(const QVariant& v) { return printing::semComandos(v.toString()).trimmed(); }
// Money with two decimals and no surrounding spaces.
QString v2(const QVariant& v) { return Valor2d(v.toDouble()).trimmed(); }
// A rule of w copies of c. Callers pass the model's largura.
QString linha(int w, QChar c) { return QString(w, c); }
QString dataBr(const QVariant& v) { return v.toDate().toString("dd/MM/yyyy"); }
QString horaBr(const QVariant& v) { return v.toTime().toString("hh:mm:ss"); }

// Number, emission, seller and customer lines.
void identificacao(QStringList& L, const RegistroPre& r) {
    const data::Row& p = r.pre;
    // The number is padded with zeros to 6 digits, so 42 prints as 000042.
    L << "Nro.......:" + data::zerosesquerda(p["numero"].toLongLong(), 6);
    L << "Emitido em:" + dataBr(p["data"]) + " Hora " + horaBr(p["hora"]);
    L << "Vendedor..:" + p["vendedor"].toString() + " - " + printing::semComandos(r.nomeVendedor);
    L << "Cliente...:" + p["codigo"].toString() + " " + printing::semComandos(r.nomeCliente);
}

// orcamento picks the rules. The pre-sale prints its discount block only when a general discount
// exists. The quote prints its block when the discount plus rounding is positive.
void totais(QStringList& L, const RegistroPre& r, bool orcamento) {
    const data::Row& p = r.pre;
    L << " Total          ---> " + v2(p["vlbruto"]);
    if (!orcamento && p["vl_descontos_geral"].toDouble() > 0) {
        L << " Desconto       ---> " + v2(p["vldescontos"]);
        L << " Arredondamento ---> " + v2(p["arredondamento"]);
        L << " Desc.Geral     ---> " + v2(p["vl_descontos_geral"]);
        L << " Valor liquido  ---> " + v2(p["vl_liquido_geral"]);
    }
    if (orcamento && p["vldescontos"].toDouble() + p["arredondamento"].toDouble() > 0) {
        L << " Desconto       ---> " + v2(p["vldescontos"]);
        L << " Valor liquido  ---> " + v2(p["vlliquido"]);
    }
    if (p["vldevolucao"].toDouble() > 0) L << " Devolucoes     ---> " + v2(p["vldevolucao"]);
    if (p["vlcr"].toDouble() > 0) L << " Recebimentos   ---> " + v2(p["vlcr"]);
    // Compared in cents, so 10.00 and 9.999999 both round to 1000 and nothing extra prints.
    if (orcamento && qRound64(p["vlpgto"].toDouble() * 100) != qRound64(p["vlliquido"].toDouble() * 100))
        L << " Valor total    ---> " + v2(p["vlpgto"]);
}

void pagamentos(QStringList& L, const RegistroPre& r, const printing::ModeloImpressora& m, bool orcamento) {
    if (r.pagamentos.empty()) return;
    const int w = m.largura;
    L << linha(w, '-') << "    F O R M A   D E   P A G A M E N T O  " << "  ============= ========== ==============";
    double soma = 0;
    for (const data::Row& g : r.pagamentos) {
        const QString F = alinhaesquerda(txt(g["forma"]), 13);
        const QString V = v2(g["valor"]);
        // The event code picks the form of the line. Codes not listed print nothing, but their
        // value still adds to soma.
        switch (g["evento"].toInt()) {
            case 0: L << "  " + F + "  *>PAGO<*   " + V; break;
            case 1: L << "  " + F + " " + dataBr(g["venc"]) + "  " + V; break;
            case 2:
            case 3:
            // For events 2 to 4, the quote shows blanks where the pre-sale shows the card mark.
            case 4: L << (orcamento ? "  " + F + data::espacos(13) + V : "  " + F + " *>CARTAO<*  " + V); break;
            case 5: L << "  " + F + "  *>VALE<*   " + V; break;
            case 99: L << "  " + F + "*>DEVOLUCAO<*" + V; break;
            default: break;
        }
        soma += g["valor"].toDouble();
    }
    L << linha(w, '-');
    const double vlpgto = r.pre["vlpgto"].toDouble();
    // Change shows only when the payments exceed vlpgto by at least a cent after rounding.
    // Example: vlpgto 100.00 and payments 120.00 print 120.00 and a change of 20.00.
    if (qRound64(vlpgto * 100) < qRound64(soma * 100)) {
        L << " Pagamentos -> R$ " + Valor2d(soma).trimmed();
        L << " Troco ------> R$ " + Valor2d(soma - vlpgto).trimmed();
        L << linha(w, '-');
    }
}

void entregaEIdentificacao(QStringList& L, const RegistroPre& r, const printing::ModeloImpressora& m) {
    const data::Row& p = r.pre;
    const int w = m.largura;
    QStringList entrega;
    for (const char* c : {"enderecoentrega", "bairroentrega", "cidadeentrega", "obsentrega"})
        if (!txt(p[c]).isEmpty()) entrega << txt(p[c]);
    if (!entrega.isEmpty()) L << "       * * * > ENDERECO DE ENTREGA < * * *  " << linha(w, '-') << entrega;
    // The block opens when id1, id2 or id3 is filled, then prints every filled field among the
    // four with its caption from idpdv. id4 alone does not open it.
    if (!txt(p["id1"]).isEmpty() || !txt(p["id2"]).isEmpty() || !txt(p["id3"]).isEmpty()) {
        L << linha(w, '-');
        for (int k = 0; k < 4; ++k) {
            const QString v = txt(p[QString("id%1").arg(k + 1)]);
            if (!v.isEmpty()) L << printing::semComandos(r.idpdv[k]) + " " + v;
        }
        L << linha(w, '-');
    }
}

}  // namespace

// Answers nullopt only when the header is missing. The items and payments may be empty.
std::optional<RegistroPre> carregaRegistro(data::Database& banco, int numero, const QString (&idpdv)[4]) {
    const auto pre = banco.selectOne("SELECT * FROM pre WHERE numero = ?", {numero});
    if (!pre) return std::nullopt;
    RegistroPre r{*pre, {}, {}, {}, {}, {}, {}};
    // Each item carries its product's similar code. An item with no matching product row gets a
    // null there.
    r.itens = banco.select("SELECT pre1.*, produtos." + data::sqlName("similar") +
                               " AS similar_produto FROM pre1 LEFT JOIN produtos ON produtos.codigo = pre1.codigo "
                               "WHERE pre1.nropre = ?",
                           {numero});
    r.pagamentos = banco.select("SELECT * FROM pre2 WHERE nropre = ?", {numero});
    const auto nome = [&](const char* tabela, const QVariant& codigo) {
        return banco.scalar(QString("SELECT nome FROM %1 WHERE codigo = ?").arg(tabela), {codigo}).toString().trimmed();
    };
    r.nomeCliente = nome("cliente", pre->value("codigo"));
    // When the customer lookup yields an empty name, the name stored on the pre-sale is used.
    if (r.nomeCliente.isEmpty()) r.nomeCliente = pre->value("nome_cliente").toString();
    r.nomeVendedor = nome("funcion", pre->value("vendedor"));
    r.nomeAtendente = nome("funcion", pre->value("atendente"));
    for (int k = 0; k < 4; ++k) r.idpdv[k] = idpdv[k];
    return r;
}

QStringList documentoPreVenda(const RegistroPre& r, const printing::ModeloImpressora& m) {
    const data::Row& p = r.pre;
    const int w = m.largura;
    const QString& cl = m.comprimidoLiga;
    const QString& cd = m.comprimidoDesliga;
    QStringList L{"      * * *    P R E    V E N D A    * * *  ", linha(w, '=')};
    // The identifier the terminal made is always a valid EAN-13: the code
    // field finds the pre-sale by it.
    const QString identificador = txt(p["identificador"]);
    if (data::validagtin(identificador)) L << m.codigoDeBarras(identificador);
    L << "IDENTIFICADOR: " + txt(p["id"]);
    identificacao(L, r);
    L << linha(w, '-');
    for (const data::Row& i : r.itens) {
        // Returned goods are left out of the item lines. Their value can still show as Devolucoes
        // in the totals.
        if (i["devolucao"].toBool()) continue;
        const double q = i["qtde"].toDouble(), v = i["valor"].toDouble(), d = i["descontop"].toDouble();
        // The line total applies the item's percent discount. Example: value 10.00, 5% and
        // quantity 3 give (10 − 0.5) × 3 = 28.50.
        const double total = (v - v * d / 100) * q;
        L << cl + Valor3d(q).trimmed() + " x " + alinhaesquerda(txt(i["ref"]), 20) + " " + txt(i["similar_produto"]) + cd;
        L << cl + txt(i["descricao"]) + cd;
        if (d > 0)
            L << cl + "   R$ " + Valor2d(v).trimmed() + " - " + Valor2d(d).trimmed() + "% => " + Valor2d(total).trimmed() + cd;
        else
            L << cl + "    R$ " + Valor2d(v).trimmed() + " ==> " + Valor2d(total).trimmed() + cd;
    }
    L << linha(w, '-');
    totais(L, r, false);
    pagamentos(L, r, m, false);
    entregaEIdentificacao(L, r, m);
    return L;
}

// The ticket is only the header. The bar code comes from the id, and only when the id is a valid
// GTIN.
QStringList ticketPreVenda(const RegistroPre& r, const printing::ModeloImpressora& m) {
    const data::Row& p = r.pre;
    const int w = m.largura;
    QStringList L{"      * * *    P R E    V E N D A    * * *  ", linha(w, '=')};
    L << "Ticket Nr.:" + p["numero"].toString();
    L << "Emitido em:" + dataBr(p["data"]) + " Hora " + horaBr(p["hora"]);
    L << "Atendente.:" + p["atendente"].toString() + " - " + printing::semComandos(r.nomeAtendente);
    L << "Vendedor..:" + p["vendedor"].toString() + " - " + printing::semComandos(r.nomeVendedor);
    L << "Cliente...:" + p["codigo"].toString() + " " + printing::semComandos(r.nomeCliente);
    const QString id = txt(p["id"]);
    if (data::validagtin(id)) L << m.codigoDeBarras(id);
    L << "IDENTIFICADOR: " + id;
    L << linha(w, '-');
    return L;
}

QStringList documentoOrcamento(const RegistroPre& r, const printing::ModeloImpressora& m) {
    const int w = m.largura;
    const QString& cl = m.comprimidoLiga;
    const QString& cd = m.comprimidoDesliga;
    // The quote starts with the model's initialisation codes.
    QStringList L{m.inicializar, "    * * *       O R C A M E N T O       * * *   ", linha(w, '=')};
    identificacao(L, r);
    L << linha(w, '-');
    for (const data::Row& i : r.itens) {
        if (i["devolucao"].toBool()) continue;
        const double q = i["qtde"].toDouble(), v = i["valor"].toDouble(), d = i["descontop"].toDouble();
        const double total = (v - v * d / 100) * q;
        const QString descricao = txt(i["descricao"]);
        // A description over 43 characters gets its own line after the quantity. A shorter one is
        // padded to 43 and printed beside the quantity.
        if (descricao.size() > 43) {
            L << cl + Valor3d(q).trimmed() + " x " + cd;
            L << cl + descricao + cd;
        } else {
            L << cl + Valor3d(q).trimmed() + " x " + alinhaesquerda(descricao, 43) + cd;
        }
        if (d > 0)
            L << cl + "        R$ " + Valor2d(v).trimmed() + " -" + Valor2d(d).trimmed() + "% ==> " + Valor2d(total).trimmed() + cd;
        else
            L << cl + "    R$ " + Valor2d(v).trimmed() + " ==> " + Valor2d(total).trimmed() + cd;
    }
    L << linha(w, '-');
    totais(L, r, true);
    pagamentos(L, r, m, true);
    entregaEIdentificacao(L, r, m);
    // The observation is split on line breaks, and each non-blank line prints trimmed.
    for (const QString& o : printing::semComandos(r.pre["obs"].toString(), true).split('\n'))
        if (!o.trimmed().isEmpty()) L << o.trimmed();
    return L;
}

}  // namespace balcora::presale
