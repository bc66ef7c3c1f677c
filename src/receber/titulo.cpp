/*
 * Builds Titulo values from rows of cr and formats them as receipt lines. selectTitulos gives the
 * query, to which callers add their WHERE. Titulo::de copies the row's columns and adds the delay,
 * interest, fine and corrected total that sale::valorcorrigido computes for the given day and
 * tolerance. leTitulo combines the two for one number. The receipt functions only format a Titulo
 * into lists of text lines, with money through dinheiro and dates as dd/MM/yyyy.
 */
#include "receber/titulo.h"

#include "data/valores.h"

namespace balcora::receber {

namespace {

// An invalid date gives an empty field.
QString dataTexto(const QDate& d) { return d.isValid() ? d.toString("dd/MM/yyyy") : QString(); }
const QString kTraco(40, '-');

// The holder's lines: name, documents, the title's description when it has one.
void titular(QStringList& l, const Titulo& t) {
    l << "Nominal a " + t.nome << "CPF / CNPJ :" + t.cnpj + " RG/IE:" + t.ie;
    if (!t.descricao.trimmed().isEmpty()) l << t.descricao;
}

// Interest and fine lines appear only when their computed amounts are above zero, each with its
// rate.
void jurosEMulta(QStringList& l, const Titulo& t) {
    if (t.vl_juro > 0) l << "Juro......:" + dinheiro(t.vl_juro) + " (" + dinheiro(t.jurop) + "% ao Mes)";
    if (t.vl_multa > 0) l << "Multa.....:" + dinheiro(t.vl_multa) + " (" + dinheiro(t.multap) + " %)";
}

// Common shape of the abatement and settlement receipts. segunda is the second heading line, and
// the amount and date of payment are passed in rather than read from the title.
QStringList comprovanteOperacao(const char* segunda, const Titulo& t, double pago, const QDate& pagamento) {
    QStringList l{"        COMPROVANTE DE PAGAMENTO        ", QString::fromUtf8(segunda), kTraco,
                  "Data do documento:" + dataTexto(t.data), "Documento.....:" + t.documento,
                  "Valor nominal.:" + dinheiro(t.valor), "Vencimento    :" + dataTexto(t.vencimento)};
    titular(l, t);
    l << "";
    jurosEMulta(l, t);
    l << "Data Pgto.:" + dataTexto(pagamento) << "Vl. Pgto..:" + dinheiro(pago) << "" << "";
    return l;
}

}  // namespace

// Valor2d's text with its surrounding spaces removed.
QString dinheiro(double valor) { return data::Valor2d(valor).trimmed(); }

// Uses the stored juro and multa, not the computed vl_juro and vl_multa that make up vl_total.
double Titulo::total() const { return data::arredondaABNT(valor + juro + multa, 2); }

// Columns are taken from the row as they are. cupom and movimentocaixa stay QVariants, so a null
// can be told apart from zero.
Titulo Titulo::de(const data::Row& r, int tolerancia, const QDate& hoje) {
    Titulo t;
    t.nro = r.value("nro").toInt();
    t.codigo = r.value("codigo").toInt();
    t.nome = r.value("nome").toString();
    t.documento = r.value("documento").toString();
    t.descricao = r.value("descricao").toString();
    t.cnpj = r.value("cnpj").toString();
    t.ie = r.value("ie").toString();
    t.forma_pgto = r.value("forma_pgto").toString();
    t.data = r.value("data").toDate();
    t.vencimento = r.value("vencimento").toDate();
    t.dtbaixa = r.value("dtbaixa").toDate();
    t.valor = r.value("valor").toDouble();
    t.jurop = r.value("jurop").toDouble();
    t.multap = r.value("multap").toDouble();
    t.juro = r.value("juro").toDouble();
    t.multa = r.value("multa").toDouble();
    t.vl_abatimento = r.value("vl_abatimento").toDouble();
    t.vlpgto = r.value("vlpgto").toDouble();
    t.baixado = r.value("baixado").toBool();
    t.cupom = r.value("cupom");
    t.movimentocaixa = r.value("movimentocaixa");
    t.tipo = r.value("tipo").toInt();
    // The corrected values depend on hoje and the tolerance, so the same row read on another day
    // can give other amounts.
    const sale::ValorCorrigido v =
        sale::valorcorrigido(t.valor, t.jurop, t.multap, t.vencimento, tolerancia, hoje);
    t.atraso = v.atraso;
    t.vl_juro = v.vl_juro;
    t.vl_multa = v.vl_multa;
    t.vl_total = v.vl_total;
    return t;
}

int tolerancia(data::Database& banco) {
    // Takes the tolerance of the sistema row with the lowest codigo.
    return banco.scalar("SELECT tolerancia FROM sistema ORDER BY codigo LIMIT 1").toInt();
}

QString selectTitulos() {
    // The LEFT JOIN keeps titles whose customer row is missing, with null cnpj and ie.
    return "SELECT cr.*, cliente.cnpj AS cnpj, cliente.ie AS ie FROM cr LEFT JOIN cliente ON "
           "cliente.codigo=cr.codigo";
}

std::optional<Titulo> leTitulo(data::Database& banco, int nro, const QDate& hoje) {
    const auto r = banco.selectOne(selectTitulos() + " WHERE cr.nro=?", {nro});
    if (!r) return std::nullopt;
    // The tolerance is read again on each call.
    return Titulo::de(*r, tolerancia(banco), hoje);
}

QStringList comprovanteAbatimento(const Titulo& antes, double pago, const QDate& pagamento) {
    return comprovanteOperacao("          PARCIAL - ABATIMENTO          ", antes, pago, pagamento);
}

QStringList comprovanteQuitacaoTitulo(const Titulo& antes, double pago, const QDate& pagamento) {
    return comprovanteOperacao("           QUITACAO DE TITULO           ", antes, pago, pagamento);
}

QStringList comprovanteQuitacao(const Titulo& t) {
    QStringList l{"        COMPROVANTE DE PAGAMENTO        ", kTraco, "Data do documento:" + dataTexto(t.data),
                  "Documento..:" + t.documento, "Valor......:" + dinheiro(t.valor)};
    // The block with delay, interest, fine and total appears only when interest or fine are above
    // zero.
    if (t.vl_juro + t.vl_multa > 0)
        l << "Atraso.....:" + QString::number(t.atraso) + " dias." << "Juros......:" + dinheiro(t.vl_juro)
          << "Multa......:" + dinheiro(t.vl_multa) << "Total......:" + dinheiro(t.vl_total);
    l << "Vencimento :" + dataTexto(t.vencimento);
    titular(l, t);
    // The payment date and amount come from the recorded dtbaixa and vlpgto.
    l << "" << "Data Pgto.:" + dataTexto(t.dtbaixa);
    // A discount line appears when the recorded payment is below the corrected value after
    // rounding: corrected 105.00 and paid 100.00 print 5.00 of discount.
    if (data::arredondaABNT(t.vl_total - t.vlpgto, 2) > 0)
        l << "Desconto..:" + dinheiro(t.vl_total - t.vlpgto);
    l << "Vl. Pgto..:" + dinheiro(t.vlpgto) << "" << "";
    return l;
}

QStringList comprovanteParcial(const Titulo& t, double valorAntes, const QDate& vencimentoAntes, double pago,
                               const QDateTime& agora, double saldo) {
    // The value and due date are those passed in from before the payment, since t is read after
    // it.
    QStringList l{"    COMPROVANTE DE PAGAMENTO PARCIAL    ", kTraco, "Data do documento:" + dataTexto(t.data),
                  "Documento.....:" + t.documento, "Valor.........:" + dinheiro(valorAntes),
                  "Vencimento....:" + dataTexto(vencimentoAntes)};
    titular(l, t);
    l << "" << "Data Pgto.....:" + dataTexto(agora.date()) + "  " + agora.time().toString("HH:mm:ss")
      << "Vl. Pgto......:" + dinheiro(pago) << "Saldo devedor.:" + dinheiro(saldo) << "" << "";
    return l;
}

QStringList impressoTitulo(const Titulo& t, const QString& barras, int tolerancia) {
    QStringList l{"            TITULO / PARCELA            ", kTraco, "Data do documento:" + dataTexto(t.data),
                  "Documento..:" + t.documento, "Valor......:" + dinheiro(t.valor),
                  "Vencimento :" + dataTexto(t.vencimento)};
    if (t.vl_juro + t.vl_multa > 0)
        l << "Atraso.....:" + QString::number(t.atraso) + " dias." << "Juros......:" + dinheiro(t.vl_juro)
          << "Multa......:" + dinheiro(t.vl_multa) << "Total......:" + dinheiro(t.vl_total);
    titular(l, t);
    if (!barras.isEmpty()) l << barras;
    // The late-payment notice appears only when a rate is set. It quotes the tolerance in days and
    // each rate above zero.
    if (t.jurop > 0 || t.multap > 0) {
        QString aviso = "Apos atraso de " + QString::number(tolerancia) + " dias , sera cobrado ";
        if (t.jurop > 0) aviso += dinheiro(t.jurop) + "% de juros ao mes";
        if (t.multap > 0) aviso += " e multa de " + dinheiro(t.multap) + "%";
        l << aviso;
    }
    return l;
}

QStringList reciboAbatimento(const Titulo& t) {
    // The nominal line adds the abatements back onto valor. The amount paid is the whole recorded
    // abatement, dated dtbaixa.
    QStringList l{"        COMPROVANTE DE PAGAMENTO        ", "          PARCIAL - ABATIMENTO          ", kTraco,
                  "Data do documento:" + dataTexto(t.data), "Documento.....:" + t.documento,
                  "Valor nominal.:" + dinheiro(t.valor + t.vl_abatimento),
                  "Vencimento    :" + dataTexto(t.vencimento)};
    titular(l, t);
    l << "";
    jurosEMulta(l, t);
    l << "Data Pgto.:" + dataTexto(t.dtbaixa) << "Vl. Pgto..:" + dinheiro(t.vl_abatimento) << "" << "";
    return l;
}

}  // namespace balcora::receber
