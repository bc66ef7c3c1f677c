/*
 * Builds each printed document as a list of lines, with the model's command texts (bold, expanded,
 * compressed, barcode) joined straight onto the words. Each public builder first copies its record
 * through limpo, so every text taken from records is cleaned before use, then assembles the lines
 * with shared helpers for the sale header, customer, payments, delivery and identification, and
 * the commitment term, and returns Documentos with each one's header flag. Money comparisons go
 * through centavos, so values that differ only below the cent count as equal. The term readers at
 * the end turn a file or a back-office text into lines.
 */
#include "printing/layouts.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cmath>

#include "cash/formas.h"
#include "data/textos.h"
#include "data/valores.h"
#include "link/retaguarda.h"
#include "printing/dadoslimpos.h"

namespace balcora::printing {

using data::alinhadireita;
using data::arredondaABNT;
using data::alinhaesquerda;
using data::centraliza;
using data::Valor2d;
using data::Valor3d;
using data::zerosesquerda;

namespace {

// A width of zero or below gives an empty line instead of a negative-sized string.
QString linha(int w, char16_t c) { return QString(qMax(0, w), QChar(c)); }
QString dataBr(const QDate& d) { return d.toString("dd/MM/yyyy"); }
QString v2(double x) { return Valor2d(x).trimmed(); }
// Rounds to two places, then to whole cents, so floating noise vanishes: 0.1 + 0.2 gives 30 and
// 19.999 gives 2000.
qint64 centavos(double x) { return std::llround(data::arredondaABNT(x, 2) * 100.0); }

void cliente(QStringList& L, const VendaGravada& v) {
    // The parts are joined with single spaces even when the number or complement is empty, leaving
    // trailing spaces.
    if (!v.endereco.isEmpty()) L << v.endereco + " " + v.numerocli + " " + v.complemento;
    if (!v.bairro.isEmpty()) L << v.bairro;
    if (!v.cidade.isEmpty()) L << v.cidade + " " + v.uf;
    if (!v.telefone.isEmpty()) L << v.telefone;
    if (!v.cnpj.isEmpty()) L << "CNPJ / CPF " + v.cnpj;
    if (!v.ie.isEmpty()) L << "Insc.Estadual / RG " + v.ie;
}

void cabecalhoVenda(QStringList& L, const VendaGravada& v, const ModeloImpressora& m) {
    const int w = m.largura;
    // The title is centred within w / 2 columns between the expanded codes: 24 columns on a
    // 48-column model.
    L << m.expandidoLiga + centraliza("COMPROVANTE DE VENDA", w / 2) + m.expandidoDesliga;
    L << linha(w, u'=');
    L << "Terminal..:" + v.terminal;
    L << "Nro.......:" + zerosesquerda(v.numero, 6);
    L << "Emitido em:" + dataBr(v.data) + "    Hora " + v.hora.toString("hh:mm:ss");
    L << "Vendedor..:" + QString::number(v.vendedor) + " - " + v.nomevendedor;
    L << "Cliente...:" + QString::number(v.codigo) + " " + v.nome_cliente;
    cliente(L, v);
    L << linha(w, u'=');
}

void pagamentos(QStringList& L, const VendaGravada& v, const ModeloImpressora& m) {
    const int w = m.largura;
    L << linha(w, u'-');
    L << "  F O R M A   D E   P A G A M E N T O  ";
    L << "=======================================";
    // `soma` adds every payment, including one whose kind has no profile and prints no line.
    double soma = 0;
    for (const auto& p : v.pagamentos) {
        const QString f = alinhaesquerda(p.forma, 15);
        const QString val = Valor2d(p.valor);
        // Every kind has its tag (instalments their due date); a line of no
        // kind prints nothing but counts.
        if (const cash::PerfilEvento* k = cash::perfil(p.evento))
            L << f + (k->comprovante ? QString::fromUtf8(k->comprovante) : "  " + dataBr(p.venc) + "  ") + val;
        soma += p.valor;
    }
    L << linha(w, u'-');
    // The totals and change print only when the payments exceed the sale by at least one cent:
    // total 47.50 paid with 50.00 prints 50.00 and change 2.50; an exact payment prints neither.
    if (centavos(soma) > centavos(v.total)) {
        L << " Pagamentos -> R$ " + Valor2d(soma);
        L << " Troco ------> R$ " + Valor2d(soma - v.total);
    }
}

void entregaEIdentificacao(QStringList& L, const VendaGravada& v, const ModeloImpressora& m,
                           const OpcoesComprovante& o) {
    const int w = m.largura;
    if (v.entrega) {
        // The delivery block prints only when the sale has one; empty address parts are skipped.
        L << linha(w, u'-') << "       * * * > ENDERECO DE ENTREGA < * * *  " << linha(w, u'-');
        for (const QString& t : {v.entrega->enderecoentrega, v.entrega->bairroentrega,
                                 v.entrega->cidadeentrega, v.entrega->obsentrega})
            if (!t.isEmpty()) L << t;
    }
    if (v.identificacao) {
        L << linha(w, u'-');
        for (int k = 0; k < 4; ++k)
            if (!v.identificacao->id[k].isEmpty()) L << o.idpdv[k] + " " + v.identificacao->id[k];
        L << linha(w, u'-');
    }
}

void termo(QStringList& L, const VendaGravada& v, const OpcoesComprovante& o) {
    // The term is left out whole when no payment form asks for it or when the term has no lines.
    if (!v.algumaFormaImprimeTermo() || o.termo.isEmpty()) return;
    L << "   " << "   " << "    T E R M O   D E   C O M P R O M I S S O     " << "   ";
    L << o.termo;
    L << "   " << "Ass.:___________________________________";
    L << "     " + QString::number(v.codigo) + " " + v.nome_cliente;
}

// The first document always carries the header; when a payment form asks for an additional copy,
// an identical second document is appended and printed as its own job.
Documentos comCopia(const VendaGravada& v, QStringList linhas) {
    Documentos d{Documento{linhas, true}};
    if (v.algumaFormaImprimeAdicional()) d.push_back(d.front());
    return d;
}

}  // namespace

Documentos cupom40(const VendaGravada& gravada, const ModeloImpressora& m, const OpcoesComprovante& opcoes) {
    const VendaGravada v = limpo(gravada);
    const OpcoesComprovante o = limpo(opcoes);
    const int w = m.largura;
    QStringList L;
    cabecalhoVenda(L, v, m);
    const QString& cl = m.comprimidoLiga;
    const QString& cd = m.comprimidoDesliga;
    for (const auto& i : v.itens) {
        // The code column shows the barcode or the reference, as the option says, right-aligned in
        // 15 columns.
        const QString cod = alinhadireita(o.codigoDeBarras ? i.barra : i.ref, 15);
        // The description gets w - 14 columns, 34 on a 48-column model, after the 7-column
        // quantity and " x ".
        L << cl + alinhaesquerda(Valor3d(i.qtde).trimmed(), 7) + " x " + alinhaesquerda(i.descricao, w - 14) +
                 " " + i.un + cd;
        // A discounted item shows its unit price, its percentage and its total; otherwise the unit
        // price with three decimals and the total right-aligned in 12 columns.
        if (i.desconto > 0)
            L << cl + cod + " R$ " + v2(i.valor) + " -" + v2(i.desconto) + "% = " + v2(i.total()) + cd;
        else
            L << cl + cod + " R$" + Valor3d(i.valor) + " = " + alinhadireita(v2(i.total()), 12) + cd;
    }
    L << linha(w, u'-');
    L << " Total           ---> " + Valor2d(v.produtos);
    // The encargos and rounding lines are shared, so with a discount they come after it and before
    // the net value, and without one they still come before any net line.
    const auto opcionais = [&] {
        if (v.encargos > 0) L << " Encargos        ---> " + Valor2d(v.encargos);
        if (v.arredondamento > 0) L << " Arredondamento  ---> " + Valor2d(v.arredondamento);
    };
    // Services print before the discount line, whenever they are above zero.
    if (v.servicos > 0) L << QString::fromUtf8(" Serviços        ---> ") + Valor2d(v.servicos);
    if (v.desconto > 0) {
        L << " Desconto        ---> " + Valor2d(v.desconto);
        opcionais();
        L << " Valor liquido   ---> " + Valor2d(v.total);
    } else {
        opcionais();
        // Without a discount the net value prints only when the total is at least a cent above the
        // products: products 100.00 with total 105.00 prints it, equal values do not.
        if (centavos(v.total) > centavos(v.produtos)) L << " Valor liquido   ---> " + Valor2d(v.total);
    }
    pagamentos(L, v, m);
    entregaEIdentificacao(L, v, m, o);
    termo(L, v, o);
    return comCopia(v, L);
}

Documentos cupom40_sem_desconto(const VendaGravada& gravada, const ModeloImpressora& m,
                                const OpcoesComprovante& opcoes) {
    const VendaGravada v = limpo(gravada);
    const OpcoesComprovante o = limpo(opcoes);
    const int w = m.largura;
    QStringList L;
    cabecalhoVenda(L, v, m);
    const QString& cl = m.comprimidoLiga;
    const QString& cd = m.comprimidoDesliga;
    // Each item total is rounded to two places before it is added, so the Total line matches the
    // printed item totals: 1.004 and 2.004 give 3.00, where the raw sum 3.008 would show 3.01.
    double liquido = 0;
    for (const auto& i : v.itens) {
        // The description is split at 35 characters: a 50-character description prints 35 on the
        // quantity line and the last 15 on the next.
        L << cl + Valor3d(i.qtde).trimmed() + " x " + i.descricao.left(35) + cd;
        if (i.descricao.size() > 35) L << cl + i.descricao.mid(35) + cd;
        L << cl + alinhaesquerda(QString::number(i.codigo), 6) + " " + alinhaesquerda(i.ref, 20) + " " +
                 alinhaesquerda(i.marca, 20) + cd;
        L << "   R$ " + v2(i.liquidoUnitario()) + " ==> " + v2(i.total());
        liquido += data::arredondaABNT(i.total(), 2);
    }
    L << linha(w, u'-');
    L << " Total           ---> " + Valor2d(liquido);
    if (v.servicos > 0) L << QString::fromUtf8(" Serviços        ---> ") + Valor2d(v.servicos);
    if (v.encargos > 0) L << " Encargos        ---> " + Valor2d(v.encargos);
    // The total always prints here, with no discount line, since each item already shows its net
    // unit price.
    L << " Valor Total     ---> " + Valor2d(v.total);
    pagamentos(L, v, m);
    entregaEIdentificacao(L, v, m, o);
    termo(L, v, o);
    return comCopia(v, L);
}

Documentos carne40(const VendaGravada& gravada, const ModeloImpressora& m, const OpcoesComprovante& opcoes) {
    const VendaGravada v = limpo(gravada);
    const OpcoesComprovante o = limpo(opcoes);
    const int w = m.largura;
    QStringList L;
    L << m.expandidoLiga + "CARNE DE PAGAMENTO" + m.expandidoDesliga;
    L << "Terminal..:" + v.terminal;
    L << "Venda Nro.:" + zerosesquerda(v.numero, 6) + " Em:" + dataBr(v.data) + " " + v.hora.toString("hh:mm");
    L << "Valor tot.:" + v2(v.total);
    L << "Cliente...:" + QString::number(v.codigo) + " " + v.nome_cliente;
    if (!v.endereco.isEmpty()) L << v.endereco + " " + v.numerocli + " " + v.complemento;
    if (!v.cidade.isEmpty()) L << v.cidade + " " + v.uf;
    L << "CPF/CNPJ:" + v.cnpj;
    L << "RG/Insc.Estadual:" + v.ie;
    // Only payments that cash::parcela accepts get a stub, and `n` numbers the stubs 1, 2, 3 with
    // the other payments skipped.
    int n = 0;
    for (const auto& p : v.pagamentos) {
        if (!cash::parcela(p.evento)) continue;
        L << linha(w, u'-') << "";
        L << "Parcela Nr. " + zerosesquerda(++n, 3);
        // The document number is cut to 12 characters on the stub, while the barcode below gets
        // the whole number.
        L << "Documento..: " + m.negritoLiga + p.dup.left(12) + m.negritoDesliga;
        L << "Vencimento.: " + dataBr(p.venc);
        L << "Valor R$...: " + v2(p.valor);
        L << m.codigoDeBarras(p.dup);
    }
    termo(L, v, o);
    // All the stubs and the term form one document, so the booklet is a single job.
    return {Documento{L, true}};
}

Documentos imprime_vale_retirada_40(const VendaGravada& gravada, const ModeloImpressora& m) {
    const VendaGravada v = limpo(gravada);
    // The title, number and time lines are built once and shared by the stub and the ticket.
    const QString titulo = m.expandidoLiga + "TIKET RETIRADA" + m.expandidoDesliga;
    const QString nro = "Nro........: " + m.negritoLiga + zerosesquerda(v.numero, 6) + m.negritoDesliga;
    const QString emitido =
        "Emitido em.: " + dataBr(v.data) + "        Hora.:" + v.hora.toString("hh:mm:ss");
    // The stub prints without the shop header and holds only the title, terminal, number and time.
    Documento canhoto{{titulo, "Terminal...:" + v.terminal, nro, emitido}, false};
    QStringList L{titulo, "", nro, emitido};
    // The customer block is left out when the customer code is 1.
    if (v.codigo != 1) {
        L << "Cliente....: " + QString::number(v.codigo) + " " + v.nome_cliente;
        cliente(L, v);
    }
    // Here the captions come from the record's own descriptions, unlike the sale receipt, which
    // takes them from the settings.
    if (v.identificacao)
        for (int k = 0; k < 4; ++k)
            if (!v.identificacao->id[k].isEmpty())
                L << v.identificacao->descricao[k] + " " + v.identificacao->id[k];
    return {canhoto, Documento{L, true}};
}

Documentos valecompras40(const ValeCompras& dados, const ModeloImpressora& m) {
    const ValeCompras vale = limpo(dados);
    const int w = m.largura;
    // Two empty lines open the voucher.
    QStringList L{"", ""};
    L << linha(w, u'-');
    L << "Terminal..:" + vale.terminal;
    L << m.expandidoLiga + centraliza("VALE COMPRAS", w / 2) + m.expandidoDesliga;
    L << linha(w, u'-');
    L << "Cliente...:" + QString::number(vale.codigo) + " " + vale.nome;
    if (!vale.endereco.isEmpty()) L << vale.endereco;
    if (!vale.cidade.isEmpty()) L << vale.cidade + " " + vale.uf;
    L << "CPF/CNPJ:" + vale.cnpj;
    L << "RG/Insc.Estadual:" + vale.ie;
    L << linha(w, u'-');
    L << "Data.....:" + dataBr(vale.data);
    // The voucher number prints expanded and again, below, as a barcode.
    L << "Vale Nro.:" + m.expandidoLiga + vale.numero + m.expandidoDesliga;
    L << "Valor R$.:" + v2(vale.valor);
    L << m.codigoDeBarras(vale.numero);
    L << "";
    return {Documento{L, true}};
}

Documentos comprovantepagamento40(const TituloPago& titulo, const ModeloImpressora&) {
    const TituloPago t = limpo(titulo);
    // Widths are fixed at 40 columns, so the model is not used.
    QStringList L{"        COMPROVANTE DE PAGAMENTO        ", linha(40, u'-')};
    L << "Terminal.........:" + t.terminal;
    L << "Data do documento:" + dataBr(t.data);
    L << "Documento.......:" + t.documento;
    L << "Valor........R$.:" + v2(t.valor);
    const double corrigido = t.corrigido();
    // The charges lines print only when the corrected value is at least a cent above the face
    // value: 100.00 corrected to 102.35 prints charges 2.35 and 102.35.
    if (centavos(corrigido) > centavos(t.valor)) {
        L << "Encargos ....R$.:" + v2(corrigido - t.valor);
        L << "Vl.Corrigido R$.:" + v2(corrigido);
    }
    L << "Vencimento :" + dataBr(t.vencimento);
    L << "Nominal a " + t.nome;
    L << "CPF / CNPJ :" + t.cnpj + " RG/IE:" + t.ie;
    if (!t.descricao.isEmpty()) L << t.descricao;
    L << "";
    // Interest and fine lines print only when they reach one cent.
    if (centavos(t.juro) > 0) L << "Juro......:" + v2(t.juro) + " (" + v2(t.jurop) + "% ao Mes)";
    if (centavos(t.multa) > 0) L << "Multa.....:" + v2(t.multa) + " (" + v2(t.multap) + " %)";
    L << "Data Pgto.:" + dataBr(t.dtbaixa);
    L << "Vl. Pgto..:" + v2(t.vlpgto);
    // The partial-payment notice prints when the amount paid is at least a cent below the
    // corrected value.
    if (centavos(t.vlpgto) < centavos(corrigido)) L << "* * * > Pagamento parcial < * * *";
    return {Documento{L, true}};
}

Documentos devolucao40(const DevolucaoGravada& devolucao, const ModeloImpressora& m) {
    const DevolucaoGravada d = limpo(devolucao);
    const int w = m.largura;
    const QString& cl = m.comprimidoLiga;
    const QString& cd = m.comprimidoDesliga;
    QStringList L{"                D E V O L U C A O               ", linha(w, u'-')};
    L << "Terminal..:" + d.terminal;
    L << "Nro.......:" + zerosesquerda(d.numero, 6);
    L << "Emitido em:" + dataBr(d.data) + "     Hora " + d.hora.toString("hh:mm:ss");
    L << "Vendedor..:" + QString::number(d.vendedor) + " - " + d.nomevendedor;
    L << "Cliente...:" + QString::number(d.codigo) + " " + d.nome_cliente;
    L << linha(w, u'-');
    // As in the net receipt, each line total is rounded to two places before it is added, so the
    // Total matches the printed lines.
    double total = 0;
    for (const auto& i : d.itens) {
        L << cl + Valor3d(i.qtde).trimmed() + " x " + alinhaesquerda(i.descricao, 43) + cd;
        L << cl + alinhaesquerda(i.ref, 20) + " " + alinhaesquerda(i.marca, 30) + cd;
        L << "    R$ " + v2(i.valor) + " ==> " + v2(i.total);
        total += arredondaABNT(i.total, 2);
    }
    L << linha(w, u'-');
    L << "        Total          ---> " + Valor2d(total);
    return {Documento{L, true}};
}

Documentos guiaentrega40(const VendaGravada& gravada, const ModeloImpressora&) {
    const VendaGravada v = limpo(gravada);
    // A fixed 40-column rule, whatever the model's width.
    QStringList L{"GUIA DE ENTREGA", linha(40, u'-')};
    L << "Terminal.:" + v.terminal;
    L << "Venda Nr.:" + zerosesquerda(v.numero, 6) + "  Em:" + dataBr(v.data) + " T " + v.hora.toString("hh:mm:ss");
    L << "Cliente:" + QString::number(v.codigo) + " " + v.nome_cliente;
    L << "CPF / CNPJ:" + v.cnpj + "  RG/IE:" + v.ie;
    L << "Endereco:" + v.endereco + " " + v.numerocli + " " + v.complemento;
    L << "Bairro:" + v.bairro;
    L << "Cidade:" + v.cidade + " " + v.uf;
    L << "Telefone:" + v.telefone;
    L << "Email:" + v.emailnfe;
    L << "   ==================================   ";
    L << "   * * * > ENDERECO DE ENTREGA < * * *  ";
    // Without a delivery address the heading lines still print, with nothing under them.
    if (v.entrega)
        for (const QString& t : {v.entrega->enderecoentrega, v.entrega->bairroentrega, v.entrega->cidadeentrega,
                                 v.entrega->obsentrega})
            if (!t.isEmpty()) L << t;
    L << " Qtde     Ref.           Descricao             ";
    L << "====== ========== =============================";
    // Only the items scheduled for delivery are listed, not all the sale's items.
    for (const auto& i : v.aentregar)
        L << alinhadireita(Valor3d(i.qtde).trimmed(), 6) + " " + alinhaesquerda(i.ref, 10) + " " +
                 alinhaesquerda(i.descricao, 29);
    L << "Recebi o(s) produto(s) acima descritos";
    L << QString::fromUtf8("em perfeitas condições conforme combinado");
    L << "Ass.:___________________________________";
    L << "CPF / Nome do recebedor";
    return {Documento{L, true}};
}

QStringList lertermo(const QString& arquivo) {
    QFile f(arquivo);
    // A file that is missing or cannot be opened gives an empty term, which leaves the term out of
    // the receipts.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    // The shop writes the term with a Windows editor.
    const QByteArray bruto = f.readAll();
    QString texto = QString::fromUtf8(bruto);
    // Text that is not valid UTF-8 is read again as Latin-1, where every byte maps to one
    // character, so no byte of the file is lost.
    if (texto.contains(QChar::ReplacementCharacter)) texto = QString::fromLatin1(bruto);
    return linhasdotermo(texto);
}

QStringList linhasdotermo(const QString& texto) {
    // Empty text gives no lines, so the term is left out.
    if (texto.isEmpty()) return {};
    // Splitting on LF and dropping a final CR accepts both CR LF and LF: "a\r\n\r\nb\r\n\r\n"
    // gives "a", "", "b", as inner blank lines stay and only trailing ones go.
    QStringList linhas = texto.split('\n');
    for (QString& l : linhas)
        if (l.endsWith('\r')) l.chop(1);
    while (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

QStringList carregatermo(const LeTexto& le, const QString& pastadados) {
    // The folder is "documentos" joined under the data folder by QDir.
    return linhasdotermo(le(QDir(pastadados).filePath("documentos"), "termo.txt"));
}

QStringList carregatermo(link::Retaguarda& retaguarda, const QString& pastadados) {
    // The lambda only forwards to recebetexto; it holds `retaguarda` by reference, which is safe
    // as the call uses it at once.
    return carregatermo([&](const QString& p, const QString& a) { return retaguarda.recebetexto(p, a); },
                        pastadados);
}

}  // namespace balcora::printing
