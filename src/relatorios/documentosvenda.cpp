/*
 * Builds the printable documents of one recorded sale as Relatorio values for the band layout.
 * montaDocumento loads the sale, its cupom row and the sistema row once into Dados, then switches
 * on the requested document and assembles heading, columns or fixed-pitch lines, summary bands and
 * footer from shared helpers. Each document yields one Relatorio except the voucher, which yields
 * one per voucher. When the sale, or the rows a document needs, are absent, no Relatorio is
 * produced and falta says what was missing.
 */
#include "relatorios/documentosvenda.h"

#include "data/textos.h"
#include "data/valores.h"
#include "printing/vendagravada.h"

namespace balcora::relatorios {

using data::alinhaesquerda;

namespace {

// Money and quantity texts, trimmed, from data::Valor2d and data::Valor3d.
QString v2(double x) { return data::Valor2d(x).trimmed(); }
QString v3(double x) { return data::Valor3d(x).trimmed(); }
// An invalid date or time prints as an empty string.
QString dataBr(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString horaBr(const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }
// Zero at cent precision: 0.004 rounds to 0 cents and counts as zero, 0.005 rounds to 1 cent and
// does not.
bool zero(double x) { return qRound64(x * 100) == 0; }
QString codigoNome(int codigo, const QString& nome) {
    // A code above zero is put before the name: (12, "CONSUMIDOR") gives "12 CONSUMIDOR"; zero or
    // less gives the name alone.
    return codigo > 0 ? QString::number(codigo) + ' ' + nome : nome;
}

// Everything the sale documents read, loaded once.
struct Dados {
    printing::VendaGravada venda;
    data::Row cupom, sistema;
    QString logo;

    QString s(const char* col) const { return sistema.value(col).toString(); }
    QString c(const char* col) const { return cupom.value(col).toString(); }
    // Expenses are read from the cupom row, while the other totals come from the loaded sale.
    double despesas() const { return cupom.value("despesas").toDouble(); }
    // A delivery counts only when there is one and its address is not blank once trimmed.
    bool comEntrega() const { return venda.entrega && !venda.entrega->enderecoentrega.trimmed().isEmpty(); }
};

QStringList linhasLoja(const Dados& d, bool comCep = false) {
    // For instance "Rua A" with number 10 and no complement gives "Rua A, 10"; trimming removes
    // the trailing space the empty complement leaves.
    const QString completo =
        (d.s("endereco") + (d.s("nro").isEmpty() ? QString() : ", " + d.s("nro")) + ' ' + d.s("complemento"))
            .trimmed();
    QStringList l{d.s("fantasia"), d.s("razao"),
                  QStringLiteral("Endereço: ") + completo + QStringLiteral("   Bairro: ") + d.s("bairro"),
                  QStringLiteral("Cidade: ") + d.s("cidade") + QStringLiteral("   UF: ") + d.s("uf") +
                      (comCep ? QStringLiteral("   CEP: ") + d.s("cep") : QString()),
                  QStringLiteral("Telefone(s): ") + d.s("telefone") + QStringLiteral("   E-Mail: ") + d.s("email")};
    return l;
}

Relatorio base(const Dados& d, const QString& titulo) {
    Relatorio r;
    r.titulo = titulo;
    r.logo = d.logo;
    // The heading every framed document shares: title, logo and the five shop lines; no columns
    // yet.
    r.loja = linhasLoja(d);
    return r;
}

// The common sale heading: number, date, customer, attendant and seller,
// identification, the customer's contacts and, when there is one, the
// delivery address.
Banda cabecalhoVenda(const Dados& d) {
    const printing::VendaGravada& v = d.venda;
    Banda b;
    b.moldura = true;
    // The first three lines are always present; later lines hold fields that may be empty.
    b.linha({{QStringLiteral("Número:"), QString::number(v.numero)},
             {QStringLiteral("Data:"), dataBr(v.data)},
             {QStringLiteral("Hora:"), horaBr(v.hora)}});
    b.linha({{QStringLiteral("Cliente"), codigoNome(v.codigo, v.nome_cliente)}});
    b.linha({{QStringLiteral("Atendente.:"), codigoNome(d.cupom.value("atendente").toInt(), d.c("nomeatendente"))},
             {QStringLiteral("Vendedor.:"), codigoNome(v.vendedor, v.nomevendedor)}});
    if (v.identificacao) {
        std::vector<Campo> ids;
        // Up to four identification slots, each shown only when its id is not blank, captioned by
        // its own description; the line is left out when none is filled.
        for (int k = 0; k < 4; ++k)
            if (!v.identificacao->id[k].trimmed().isEmpty())
                ids.push_back({v.identificacao->descricao[k], v.identificacao->id[k]});
        if (!ids.empty()) b.linha(ids);
    }
    b.linha({{QStringLiteral("Telefone:"), v.telefone}, {QStringLiteral("Email:"), v.emailnfe}});
    b.linha({{QStringLiteral("Endereço:"), v.endereco},
             {QStringLiteral("Nro.:"), v.numerocli},
             {QStringLiteral("Compl.:"), v.complemento}});
    b.linha({{QStringLiteral("Cidade:"), v.cidade}, {QStringLiteral("UF:"), v.uf}, {QStringLiteral("Bairro:"), v.bairro}});
    // The delivery lines appear only when comEntrega() holds.
    if (d.comEntrega()) {
        const printing::EntregaGravada& e = *v.entrega;
        b.linha({{QStringLiteral("Endereço de entrega.:"), e.enderecoentrega}});
        b.linha({{QStringLiteral("Cidade:"), e.cidadeentrega},
                 {QStringLiteral("Bairro:"), e.bairroentrega},
                 {QStringLiteral("Obs.:"), e.obsentrega}});
    }
    return b;
}

// The summary lines between the gross and the total; `descontoGeral`: the
// discount shown (with the rounding in the standard receipt).
Banda resumoValores(const Dados& d, double desconto, bool comEncargos, const QString& legendaTotal) {
    const printing::VendaGravada& v = d.venda;
    std::vector<Campo> meio;
    // Each middle field appears only when it is not zero at cent precision; the gross value is
    // shown only when at least one does, so a sale with nothing but products shows the total
    // alone.
    if (!zero(desconto)) meio.push_back({QStringLiteral("Desconto R$"), v2(desconto)});
    if (!zero(v.servicos)) meio.push_back({QStringLiteral("Serviços R$"), v2(v.servicos)});
    // The simplified receipt passes false and never shows charges or expenses.
    if (comEncargos && !zero(v.encargos)) meio.push_back({QStringLiteral("Encargos R$"), v2(v.encargos)});
    if (comEncargos && !zero(d.despesas())) meio.push_back({QStringLiteral("Despesas R$"), v2(d.despesas())});
    Banda b;
    b.moldura = true;
    std::vector<Campo> linha;
    if (!meio.empty()) linha.push_back({QStringLiteral("Valor bruto R$"), v2(v.produtos)});
    linha.insert(linha.end(), meio.begin(), meio.end());
    linha.push_back({legendaTotal, v2(v.total)});
    b.linha(linha);
    return b;
}

// The payment memos: the first `primeiros` lines, then the rest.
void memosPagamento(Relatorio& r, const QStringList& linhas, int primeiros) {
    Banda a, b;
    a.fixo = b.fixo = true;
    // Lines with index below primeiros go to the first band, the rest to the second; with 7 lines
    // and primeiros 4 that is bands of 4 and 3. Empty bands are not added.
    for (int i = 0; i < linhas.size(); ++i) (i < primeiros ? a : b).linha({{QString(), linhas.at(i)}});
    if (!a.vazia()) r.resumo.push_back(a);
    if (!b.vazia()) r.resumo.push_back(b);
}

std::vector<Coluna> colunasItens() {
    // Weights total 15.7; the last four columns are figures and are right-aligned.
    return {{QStringLiteral("Referência"), 2},     {QStringLiteral("Descrição do Produto"), 5},
            {QStringLiteral("Marca / Fabricante"), 2.5}, {QStringLiteral("UN"), 0.7},
            {QStringLiteral("Qtde"), 1.2, true},   {QStringLiteral("Preço"), 1.4, true},
            {QStringLiteral("Desc. %"), 1.4, true}, {QStringLiteral("Total"), 1.5, true}};
}

void linhasItens(Relatorio& r, const Dados& d) {
    r.colunas = colunasItens();
    // Cells follow colunasItens' order; the description is cut to 40 characters.
    for (const printing::ItemGravado& i : d.venda.itens)
        r.linhas.push_back({i.ref, i.descricao.left(40), i.marca, i.un, v3(i.qtde), v2(i.valor),
                            v2(i.desconto), v2(i.total())});
}

// The tear-off stub at the foot of the page.
Banda canhoto(const Dados& d) {
    const printing::VendaGravada& v = d.venda;
    Banda b;
    // The stub mixes the sale's data with blank lines to be filled in by hand.
    b.linha({{QString(), QStringLiteral("Recebi(emos) de ") + d.s("fantasia") +
                             QStringLiteral(" os produtos constantes no pedido.")}});
    b.linha({{QStringLiteral("Número:"), QString::number(v.numero)},
             {QString(), QStringLiteral("Data:_____/_____/_______")}});
    b.linha({{QStringLiteral("Cliente"), codigoNome(v.codigo, v.nome_cliente)}});
    b.linha({{QString(), QStringLiteral("Ass.:___________________________________________________")},
             {QString(), QStringLiteral("Telefone :___________________________")}});
    b.linha({{QStringLiteral("Endereço:"), v.endereco},
             {QStringLiteral("Nro.:"), v.numerocli},
             {QStringLiteral("Compl.:"), v.complemento}});
    b.linha({{QStringLiteral("Bairro:"), v.bairro}, {QStringLiteral("Cidade:"), v.cidade}, {QStringLiteral("UF:"), v.uf}});
    b.linha({{QStringLiteral("CNPJ/CPF:"), v.cnpj},
             {QStringLiteral("Insc.Estadual:"), v.ie},
             {QStringLiteral("Telefone:"), v.telefone}});
    return b;
}

// An invalid due date becomes ten spaces, the width of dd/MM/yyyy, so the fixed-pitch memo lines
// stay aligned.
QString vencimento(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("          "); }

// The simplified receipt's text list: items, services, payments.
QStringList listaSimplificada(data::Database& banco, const Dados& d) {
    QStringList l;
    // One fixed-pitch line per item, built with alinhaesquerda at widths 5, 10 and 40.
    for (const printing::ItemGravado& i : d.venda.itens)
        l << alinhaesquerda(QString::number(i.codigo), 5) + ' ' + alinhaesquerda(i.ref, 10) + ' ' +
                 alinhaesquerda(i.descricao, 40) + ' ' + v3(i.qtde) + " x " + v2(i.liquidoUnitario()) + " => " +
                 v2(i.total());
    const QString tracos(95, u'-');
    const int numero = d.venda.numero;
    const data::Rows servicos =
        banco.select("SELECT codigo, descricao, vlliquido FROM cupom3 WHERE numero=? ORDER BY codigo", {numero});
    if (!servicos.empty()) {
        l << tracos;
        for (const data::Row& s : servicos)
            l << QStringLiteral(" Serviço  ") + alinhaesquerda(s.value("codigo").toString(), 3) + ' ' +
                     alinhaesquerda(s.value("descricao").toString(), 40) + QString(37, u' ') +
                     v2(s.value("vlliquido").toDouble());
    }
    l << tracos;
    // Payments are ordered by the backend's row identifier: rowid on SQLite, ctid otherwise.
    const QString chave = banco.backend() == data::Backend::SQLite ? "rowid" : "ctid";
    for (const data::Row& p : banco.select(
             "SELECT forma, venc, dup, valor, evento, numero_do_vale FROM cupom2 WHERE numero=? ORDER BY " + chave,
             {numero})) {
        const QString f = alinhaesquerda(p.value("forma").toString(), 35);
        const QString v = v2(p.value("valor").toDouble());
        // Event 0 is a payment, 1 a receivable with due date and document, 2 to 4 are Sem efeito,
        // 5 a voucher with its number and 7 a CONVENIO; any other code adds an empty line.
        switch (p.value("evento").toInt()) {
            case 0: l << " Pagamento     " + f + QString(35, u' ') + v; break;
            case 1:
                l << " Ct.Receber    " + f + ' ' + vencimento(p.value("venc").toDate()) + QString(5, u' ') +
                         alinhaesquerda(p.value("dup").toString(), 13) + QString(6, u' ') + v;
                break;
            case 2: case 3: case 4: l << " Sem efeito    " + f + QString(37, u' ') + v; break;
            case 5:
                l << " VALE COMPRAS  " + f + ' ' + alinhaesquerda(p.value("numero_do_vale").toString(), 13) +
                         QString(21, u' ') + v;
                break;
            case 7: l << " CONVENIO      " + f + QString(35, u' ') + v; break;
            default: l << QString(); break;
        }
    }
    return l;
}

// The composition list: each item and, under it, the parts it is made of.
QStringList listaComposicao(data::Database& banco, const Dados& d) {
    QStringList l;
    // Each item, then its parts from prod1; a part's quantity is scaled by the item's: 0.5 per
    // unit with 4 sold prints 2.
    for (const printing::ItemGravado& i : d.venda.itens) {
        l << alinhaesquerda(i.ref, 10) + ' ' + alinhaesquerda(i.descricao, 40) + ' ' + alinhaesquerda(i.un, 2) + ' ' +
                 v3(i.qtde) + " x " + v2(i.liquidoUnitario()) + " => " + v2(i.total());
        for (const data::Row& c : banco.select(
                 "SELECT ref, descricao, un, qtde FROM prod1 WHERE produto=? ORDER BY codigo", {i.codigo}))
            l << "     - " + alinhaesquerda(c.value("ref").toString(), 10) + ' ' +
                     alinhaesquerda(c.value("descricao").toString(), 40) + ' ' +
                     alinhaesquerda(c.value("un").toString(), 2) + ' ' + v3(c.value("qtde").toDouble() * i.qtde);
    }
    return l;
}

Relatorio receitaComCanhoto(data::Database& banco, const Dados& d, const QString& titulo, bool composicao,
                            double escala) {
    // Shared by Canhoto, CanhotoLetraMaior and Composicao; escala enlarges the type, and
    // composicao swaps the item columns for fixed-pitch lines, since no columns are set in that
    // case.
    Relatorio r = base(d, titulo);
    r.escala = escala;
    r.cabecalho = cabecalhoVenda(d);
    if (composicao) {
        for (const QString& l : listaComposicao(banco, d)) r.linhas.push_back({l});
    } else {
        linhasItens(r, d);
    }
    const printing::VendaGravada& v = d.venda;
    // The discount shown includes the sale's rounding.
    r.resumo.push_back(resumoValores(d, v.desconto + v.arredondamento, true, QStringLiteral("Total R$")));
    // Memos 20 characters wide, the first 5 lines in one band and the rest in a second.
    memosPagamento(r, linhasPagamento(banco, v.numero, 20), 5);
    // The stub is painted at the foot of every page.
    r.rodape = canhoto(d);
    return r;
}

}  // namespace

// One line per payment: method padded to largura, due date or ten spaces, two spaces, value,
// ordered like the simplified list's payments.
QStringList linhasPagamento(data::Database& banco, int numero, int largura) {
    QStringList l;
    const QString chave = banco.backend() == data::Backend::SQLite ? "rowid" : "ctid";
    for (const data::Row& p :
         banco.select("SELECT forma, venc, valor FROM cupom2 WHERE numero=? ORDER BY " + chave, {numero}))
        l << alinhaesquerda(p.value("forma").toString(), largura) + ' ' + vencimento(p.value("venc").toDate()) +
                 "  " + v2(p.value("valor").toDouble());
    return l;
}

DocumentosVenda montaDocumento(data::Database& banco, DocumentoVenda qual, int numero, const QString& logo) {
    DocumentosVenda r;
    const auto venda = printing::carregaVenda(banco, numero);
    const auto cupom = banco.selectOne("SELECT * FROM cupom WHERE numero=?", {numero});
    // Both the loaded sale and its cupom row are needed; without either, no document is produced.
    if (!venda || !cupom) {
        r.falta = FaltaDocumento::Venda;
        return r;
    }
    const auto sistema = banco.selectOne("SELECT * FROM sistema");
    // A missing sistema row is replaced by a Row with no columns, so the shop lines are built from
    // it instead of the call failing.
    Dados d{*venda, *cupom,
            sistema.value_or(data::Row(std::make_shared<const QStringList>(), QVariantList{})), logo};
    const printing::VendaGravada& v = d.venda;
    switch (qual) {
        case DocumentoVenda::Padrao: {
            Relatorio p = base(d, QStringLiteral("Venda Nr.: %1").arg(numero));
            p.cabecalho = cabecalhoVenda(d);
            linhasItens(p, d);
            p.resumo.push_back(resumoValores(d, v.desconto + v.arredondamento, true, QStringLiteral("Total R$")));
            // Memos 15 characters wide, the first 4 lines in their own band.
            memosPagamento(p, linhasPagamento(banco, numero, 15), 4);
            r.paginas.push_back(p);
            break;
        }
        case DocumentoVenda::Simplificado: {
            Relatorio p;
            p.titulo = QStringLiteral("Pedido Nro.: %1").arg(numero);
            p.logo = d.logo;
            // Only the trade name heads this receipt, and no columns are set, so its rows paint as
            // fixed-pitch lines.
            p.loja = QStringList{d.s("fantasia")};
            p.cabecalho.linha({{QStringLiteral("Pedido Nro.:"), QString::number(numero)},
                               {QStringLiteral("Data:"), dataBr(v.data)},
                               {QStringLiteral("Hora:"), horaBr(v.hora)}});
            p.cabecalho.linha({{QStringLiteral("Cliente.:"), codigoNome(v.codigo, v.nome_cliente)},
                               {QStringLiteral("Vendedor.:"), codigoNome(v.vendedor, v.nomevendedor)}});
            for (const QString& l : listaSimplificada(banco, d)) p.linhas.push_back({l});
            // Without charges or expenses, and labelled as the net value.
            p.resumo.push_back(resumoValores(d, v.desconto + v.arredondamento, false, QStringLiteral("Valor líquido R$")));
            r.paginas.push_back(p);
            break;
        }
        case DocumentoVenda::Canhoto:
            r.paginas.push_back(receitaComCanhoto(banco, d, QStringLiteral("Venda Nr.: %1").arg(numero), false, 1.0));
            break;
        case DocumentoVenda::CanhotoLetraMaior:
            // The same stub document with type 1.3 times larger.
            r.paginas.push_back(receitaComCanhoto(banco, d, QStringLiteral("Venda Nr.: %1").arg(numero), false, 1.3));
            break;
        case DocumentoVenda::Composicao:
            r.paginas.push_back(receitaComCanhoto(banco, d, QStringLiteral("Venda Nr.: %1").arg(numero), true, 1.0));
            break;
        case DocumentoVenda::Devolucao: {
            const data::Rows linhas = banco.select(
                "SELECT ref, descricao, un, marca, qtde, valor, total FROM cupom5 WHERE numero=? ORDER BY codigo, ref",
                {numero});
            // No returned items: no receipt, falta says Devolucoes.
            if (linhas.empty()) {
                r.falta = FaltaDocumento::Devolucoes;
                return r;
            }
            Relatorio p = base(d, QStringLiteral("Recibo de devolução - venda %1").arg(numero));
            p.cabecalho = cabecalhoVenda(d);
            // The title is set after cabecalhoVenda(), which leaves it empty.
            p.cabecalho.titulo = QStringLiteral("R E C I B O   D E    D E V O L U Ç Ã O");
            p.colunas = {{QStringLiteral("Referência"), 2},         {QStringLiteral("Descrição do Produto"), 5},
                         {QStringLiteral("UN"), 0.7},               {QStringLiteral("Marca / Fabricante"), 2.5},
                         {QStringLiteral("Qtde"), 1.2, true},       {QStringLiteral("Valor R$"), 1.5, true},
                         {QStringLiteral("Total R$"), 1.5, true}};
            double total = 0;
            for (const data::Row& l : linhas) {
                p.linhas.push_back({l.value("ref").toString(), l.value("descricao").toString().left(40),
                                    l.value("un").toString(), l.value("marca").toString(),
                                    v3(l.value("qtde").toDouble()), v2(l.value("valor").toDouble()),
                                    v2(l.value("total").toDouble())});
                // The total comes from the returned rows, not from the sale's totals.
                total += l.value("total").toDouble();
            }
            Banda soma;
            soma.moldura = true;
            soma.linha({{QStringLiteral("Total R$"), v2(total)}});
            p.resumo.push_back(soma);
            r.paginas.push_back(p);
            break;
        }
        case DocumentoVenda::Vale: {
            const data::Rows vales =
                banco.select("SELECT documento, valor FROM cupom6 WHERE numero=? ORDER BY documento", {numero});
            if (vales.empty()) {
                r.falta = FaltaDocumento::Vales;
                return r;
            }
            // One Relatorio per voucher, so pinta() starts each on its own page; their shop lines
            // include the CEP.
            for (const data::Row& vale : vales) {
                Relatorio p;
                p.titulo = QStringLiteral("Vale compras ") + vale.value("documento").toString();
                p.logo = d.logo;
                p.loja = linhasLoja(d, true);
                p.cabecalho.titulo = QStringLiteral("VALE COMPRAS");
                p.cabecalho.moldura = true;
                p.cabecalho.linha({{QStringLiteral("Venda Nr.:"), QString::number(numero)},
                                   {QStringLiteral("Data.:"), dataBr(v.data)}});
                p.cabecalho.linha({{QStringLiteral("Cliente.:"), codigoNome(v.codigo, v.nome_cliente)}});
                p.cabecalho.linha({{QStringLiteral("Valor R$"), v2(vale.value("valor").toDouble())},
                                   {QStringLiteral("Vale Nr.:"), vale.value("documento").toString()}});
                r.paginas.push_back(p);
            }
            break;
        }
        case DocumentoVenda::GuiaEntrega: {
            const data::Rows itens = banco.select(
                "SELECT ref, descricao, un, marca, qtde, data_para_entregar, hora_para_entrega FROM cupom11 "
                "WHERE numero=? ORDER BY item",
                {numero});
            // No items in cupom11: no guide, falta says Entrega.
            if (itens.empty()) {
                r.falta = FaltaDocumento::Entrega;
                return r;
            }
            Relatorio p = base(d, QStringLiteral("Guia de entrega - venda %1").arg(numero));
            p.cabecalho = cabecalhoVenda(d);
            p.cabecalho.titulo = QStringLiteral("GUIA DE ENTREGA");
            p.colunas = {{QStringLiteral("Referência"), 2},   {QStringLiteral("Descrição do Produto"), 5},
                         {QStringLiteral("UN"), 0.7},         {QStringLiteral("Marca / Fabricante"), 2.5},
                         {QStringLiteral("Qtde"), 1.2, true}, {QStringLiteral("Entregar em"), 1.6},
                         {QStringLiteral("Hora"), 1.1}};
            // The delivery time is printed as HH:mm only.
            for (const data::Row& i : itens)
                p.linhas.push_back({i.value("ref").toString(), i.value("descricao").toString().left(40),
                                    i.value("un").toString(), i.value("marca").toString(),
                                    v3(i.value("qtde").toDouble()), dataBr(i.value("data_para_entregar").toDate()),
                                    i.value("hora_para_entrega").toTime().toString(QStringLiteral("HH:mm"))});
            Banda local;
            local.moldura = true;
            local.titulo = QStringLiteral("LOCAL DE ENTREGA");
            // Without a delivery record a default one is used, so the LOCAL DE ENTREGA band still
            // prints, with blank fields.
            const printing::EntregaGravada e = v.entrega.value_or(printing::EntregaGravada{});
            local.linha({{QStringLiteral("Endereço:"), e.enderecoentrega}});
            local.linha({{QStringLiteral("Cidade:"), e.cidadeentrega},
                         {QStringLiteral("Bairro:"), e.bairroentrega},
                         {QStringLiteral("Obs.:"), e.obsentrega}});
            p.resumo.push_back(local);
            r.paginas.push_back(p);
            break;
        }
    }
    return r;
}

}  // namespace balcora::relatorios
