/*
 * Holds the sale being typed at the counter: the item under edit (item_), the sale's header data
 * and its totals. Product lines live in the local table venda and payment lines in venda1. Typed
 * text enters through the digita* methods and teclaPreparacao, a found product is loaded by
 * tomaProduto, and saiCampo recalculates the item when a field is left. adicionaItem writes the
 * item as a product, return or title line, clears it and calls soma, which rebuilds the totals
 * from the lines and keeps the payable-title payment lines in step. r2 and r3 round amounts
 * through their displayed text.
 */
#include "sale/vendaatual.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>

#include "cash/formas.h"
#include "data/datas.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "sale/titulos.h"

namespace balcora::sale {

using data::LeValor;
using data::semacentos;
using data::Valor2d;
using data::Valor3d;

namespace {

// The number in a screen field; the key filters keep anything else out,
// and what slips through reads as 0 rather than stopping the sale.
double leia(const QString& texto) {
    try {
        return LeValor(texto);
    } catch (const data::ValorInvalido&) {
        return 0;
    }
}

// What the operator typed in a number field: nullopt when the value is
// data::kLimiteValor or more (more than eight digits before the comma,
// which the number reader may not even hold); otherwise as leia().
std::optional<double> leiaLimitado(const QString& texto) {
    // Counts the significant digits of the integer part only: leading zeros and everything from
    // the first comma on are skipped. Thus "00012345678,5" counts 8 and is parsed, while
    // "123456789" counts 9 and is refused before parsing.
    int digitos = 0;
    for (QChar c : texto) {
        if (c == ',') break;
        if (c >= '0' && c <= '9' && (digitos > 0 || c != '0')) ++digitos;
    }
    if (digitos > 8) return std::nullopt;
    const double v = leia(texto);
    // The parsed value still has to pass valorAdmissivel, which covers what the digit count alone
    // does not.
    if (!data::valorAdmissivel(v)) return std::nullopt;
    return v;
}

// Empty text, a zero code and an invalid date are written as SQL NULL rather than as empty values.
QVariant textoOuNulo(const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); }
QVariant inteiroOuNulo(int n) { return n == 0 ? QVariant() : QVariant(n); }
QVariant dataOuNula(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
// Text that is not a number reads as 0, which inteiroOuNulo then writes as NULL.
int inteiro(const QString& t) { return t.trimmed().toInt(); }

// Minimum and net unit prices compared as the three-decimal texts the
// operator sees, so that binary noise never asks for a password.
bool abaixoDoMinimo(double minimo, double liquido) {
    // For example, a minimum of 12.5 and a net price of 12.4999999999 both round to 12500, so the
    // price is not taken as below the minimum.
    return qRound64(minimo * 1000) > qRound64(liquido * 1000);
}

// The payment form used for the lines that pay payable titles in soma and reconciliaPagamentosCP.
const char* kFormaValeCompras = "VALE COMPRAS";

}  // namespace

// Rounds by formatting with two or three decimals and reading the text back, so a stored value
// equals the one displayed. Values that are not finite are returned without being formatted.
double VendaAtual::r2(double x) { return std::isfinite(x) ? LeValor(Valor2d(x)) : x; }
double VendaAtual::r3(double x) { return std::isfinite(x) ? LeValor(Valor3d(x)) : x; }

QString ItemVenda::textoQtde() const { return Valor3d(qtde).trimmed(); }
QString ItemVenda::textoValor() const { return Valor3d(valor).trimmed(); }
QString ItemVenda::textoDescontop() const { return Valor2d(descontop).trimmed(); }
QString ItemVenda::textoSubtotal() const { return Valor3d(Venda_Produto_Vl_Total).trimmed(); }
QString ItemVenda::textoEstoque() const { return Valor2d(Venda_Produto_Estoque).trimmed(); }
QString TotaisVenda::textoTotal() const { return Valor2d(total).trimmed(); }

// Reads the four settings from the path table. data::isTrue turns the three flag columns into
// booleans. When the table has no row, the ConfigVenda defaults stay.
ConfigVenda ConfigVenda::doPath(data::Database& dblocal) {
    ConfigVenda c;
    const auto r = dblocal.selectOne(
        "SELECT WQ_formaoperacao, " + data::isTrue("WQ_Editar_Valor_de_Venda") + ", " +
        data::isTrue("WQ_Mostrar_Mensagem_Estoque_baixo") + ", " +
        data::isTrue("WQ_Habilitar_Range_Codigo_de_Barras") + " FROM path");
    if (!r) return c;
    c.formaoperacao = r->at(0).toInt();
    c.editarValorDeVenda = r->at(1).toBool();
    c.mostrarEstoqueBaixo = r->at(2).toBool();
    c.rangeCodigoDeBarras = r->at(3).toBool();
    return c;
}

VendaAtual::VendaAtual(data::Database& dblocal, data::Database& banco, data::OperatorPrompt& prompt,
                       data::Operador& operador, ConfigVenda config,
                       const platform::Relogio& relogio)
    : dblocal_(dblocal),
      banco_(banco),
      prompt_(prompt),
      operador_(operador),
      config_(config),
      relogio_(relogio) {
    // Starts with a cleared item so the fields hold their defaults before the first product.
    novoprod();
}

// ----- the item -----

void VendaAtual::novoprod() {
    ItemVenda limpo;
    // What clearing the item leaves alone: the kind of item, the
    // return-to-supplier mode and the serial field (closed by the discount
    // field once a line is written).
    limpo.tipovenda = item_.tipovenda;
    limpo.devolucao_fornecedor = item_.devolucao_fornecedor;
    limpo.serieVisivel = item_.serieVisivel;
    limpo.serie = item_.serie;
    // The discount field is set afresh from the mode each time: hidden in fast mode, shown
    // otherwise.
    limpo.descontoVisivel = !config_.rapido();
    item_ = limpo;
}

void VendaAtual::limpaDadosVenda() {
    // Clears only the sale's header data (customer, identifiers, delivery address, service,
    // pre-sale). The lines in venda and the rest of the item stay as they are.
    Venda_Codigo_Cliente = 0;
    Venda_Nome_Cliente.clear();
    terminal_NFe_Destinatario = {};
    Venda_ID1.clear();
    Venda_ID2.clear();
    Venda_ID3.clear();
    Venda_ID4.clear();
    enderecoentrega.clear();
    bairroentrega.clear();
    cidadeentrega.clear();
    obsentrega.clear();
    terminal_codigo_servico = 0;
    terminal_descricao_servico.clear();
    terminal_valor_servico = 0;
    // A return to a supplier ends with its sale.
    numero_compra_devolvida = 0;
    compra_estorna_financeiro = false;
    item_.devolucao_fornecedor = false;
    prevenda = {};
}

// A value beyond the limit is refused and the field keeps what it had.
void VendaAtual::digitaNumero(const QString& texto, double& campo) {
    if (const auto v = leiaLimitado(texto)) {
        campo = *v;
        return;
    }
    prompt_.beep();
    prompt_.alerta("Valor acima do permitido (até 99.999.999,999) !", data::Mensagem, "* * *");
}

// Quantity, price and discount percent all go through digitaNumero, so the same eight-digit limit
// applies to each.
void VendaAtual::digitaQuantidade(const QString& texto) { digitaNumero(texto, item_.qtde); }
void VendaAtual::digitaPreco(const QString& texto) { digitaNumero(texto, item_.valor); }
void VendaAtual::digitaDesconto(const QString& texto) { digitaNumero(texto, item_.descontop); }

void VendaAtual::digitaEntrega(bool entregar, const QString& data, const QString& hora) {
    // The date and time are kept as typed; colunasEntrega checks and parses them when the line is
    // written.
    item_.Venda_Produto_Entregar = entregar;
    item_.Venda_Produto_Dt_Entrega = data;
    item_.Venda_Produto_Hr_Entrega = hora;
}

void VendaAtual::saiCampo(Campo campo) {
    auto& it = item_;
    // Leaving the code or description with a quantity that rounds to 0 sets it to 1, so a product
    // picked without a quantity counts as one unit.
    if ((campo == Campo::Codigo || campo == Campo::Descricao) && r3(it.qtde) == 0) it.qtde = 1;
    it.qtde = r3(it.qtde);
    it.descontop = r2(it.descontop);
    it.valor = r3(it.valor);
    // Example: valor 10.000 with descontop 5.00 gives a discount of 0.50 and a net of 9.500; with
    // qtde 3 the total is 28.500.
    it.Venda_Produto_Vl_Desconto = r2(it.valor * it.descontop / 100);
    it.Venda_Produto_Vl_Liquido = r3(it.valor - it.Venda_Produto_Vl_Desconto);
    it.Venda_Produto_Vl_Total = r3(it.qtde * it.Venda_Produto_Vl_Liquido);
}

bool VendaAtual::recusaProdutoInvalido(const data::Row& p) {
    QString coluna;
    // Columns are checked in this order, and only the first inadmissible one is named in the
    // warning.
    for (const char* c : {"venda", "custo", "qtde", "vlminimo", "vBCSTRet", "vICMSSTRet", "pST"})
        if (coluna.isEmpty() && !data::valorAdmissivel(p[c].toDouble())) coluna = c;
    if (coluna.isEmpty()) {
        const auto oferta = ofertaVigente(banco_, p["codigo"].toInt(), relogio_.agora());
        // The offer price is looked up only when every catalogue column has passed.
        if (oferta && !data::valorAdmissivel(oferta->venda)) coluna = "ofertas.venda";
    }
    if (coluna.isEmpty()) return false;
    avisaValorInvalido(p["codigo"].toInt(), p["descricao"].toString(), coluna);
    // A refused product leaves the item cleared, so none of its values remain in the fields.
    novoprod();
    return true;
}

void VendaAtual::avisaValorInvalido(int codigo, const QString& descricao, const QString& coluna) {
    prompt_.beep();
    prompt_.alerta(QStringLiteral("Produto %1 - %2: valor inválido no cadastro (%3) !")
                       .arg(codigo)
                       .arg(descricao.left(60).simplified(), coluna),
                   data::Mensagem, "* * *");
}

VendaAtual::Passo VendaAtual::tomaProduto(const data::Row& p, bool balanca) {
    if (recusaProdutoInvalido(p)) return Passo::Recusado;
    auto& it = item_;
    const int codigo = p["codigo"].toInt();
    const double venda = p["venda"].toDouble();
    it.Venda_Produto_Similar = p["similar"].toString();
    it.Venda_Produto_Codigo = codigo;
    it.ref = p["ref"].toString();
    it.Venda_Produto_Marca = p["marca"].toString();
    it.Venda_Produto_Barra = p["barra"].toString();
    // The description is cut to 60 characters. descricao_produto keeps this catalogue text so that
    // saiDescricao can tell whether the operator changed it.
    it.descricao = p["descricao"].toString().left(60);
    it.descricao_produto = it.descricao;
    it.un = p["un"].toString();
    it.Venda_Produto_Estoque = r2(p["qtde"].toDouble());
    it.Venda_Produto_Dt_Compra = p["data_ultima_compra"].toDate();
    it.Venda_Produto_Dt_Venda = p["data_ultima_venda"].toDate();
    it.Venda_Produto_Cod_Grupo = p["codigo_grupo"].toInt();
    it.Venda_Produto_Linha = p["linha"].toString();
    it.Venda_Produto_Prateleira = p["prateleira"].toString();
    it.Venda_Produto_Box = p["box"].toString();
    it.Venda_Produto_Vl_Custo = p["custo"].toDouble();
    it.Venda_Produto_Vl_Preco = venda;
    it.Venda_Produto_vBCSTRet = p["vBCSTRet"].toDouble();
    it.Venda_Produto_vICMSSTRet = p["vICMSSTRet"].toDouble();
    it.Venda_Produto_pST = p["pST"].toDouble();

    // A quantity typed before the product is kept; zero or less becomes 1.
    if (it.qtde <= 0) it.qtde = 1;
    // One look at the offers gives both the price and the flag.
    const auto oferta = ofertaVigente(banco_, codigo, relogio_.agora());
    const double preco = oferta ? oferta->venda : venda;
    if (config_.rapido()) {
        // Fast mode keeps what the prefix keys prepared.
        if (r3(it.valor) == 0) it.valor = r3(preco);
        // In fast mode a subtotal prepared with '/' sets the quantity. For example, a total of
        // 50.00 at a valor of 12.500 gives qtde 4.000.
        if (it.Venda_Produto_Vl_Total > 0 && it.valor > 0)
            it.qtde = r3(it.Venda_Produto_Vl_Total / it.valor);
        it.Venda_Produto_Vl_Desconto = r3(it.valor * it.descontop / 100);
        it.Venda_Produto_Vl_Liquido = r3(it.valor - it.Venda_Produto_Vl_Desconto);
    } else {
        // Normal mode takes the offer or catalogue price and drops any discount from an earlier
        // item.
        it.valor = r3(preco);
        it.descontop = 0;
        it.Venda_Produto_Vl_Desconto = 0;
        it.Venda_Produto_Vl_Liquido = r3(venda);
    }
    // `vlminimo` is a computed column the catalogue may not carry; without
    // it the catalogue price is the minimum.
    const double vlminimo = p["vlminimo"].toDouble();
    // Example: with vlminimo 0 and venda 20.00 the minimum is 20.00; an active offer at 18.00
    // lowers it to 18.000.
    it.Venda_Produto_Vl_Minimo = vlminimo > 0 ? vlminimo : venda;
    // An active offer is the shop's own price: selling at it needs no
    // supervisor, here nor in the sale's minimum total at F5.
    if (oferta) it.Venda_Produto_Vl_Minimo = std::min(it.Venda_Produto_Vl_Minimo, r3(oferta->venda));
    it.promocao = oferta.has_value();
    it.tipovenda = 0;

    // Fast mode returns here without saiCampo: the step is either a price query or adding the item
    // at once.
    if (config_.rapido()) return it.Venda_Produto_Consulta ? Passo::ConsultaPreco : Passo::Adicionar;
    // The focus leaves the code field: the item is recalculated as the
    // operator will see it.
    saiCampo(Campo::Codigo);
    // With balanca set, the quantity step is skipped and the focus goes straight to the discount.
    return balanca ? Passo::FocoDesconto : Passo::FocoQuantidade;
}

// The columns of a title line and of a product line alike.
data::Values VendaAtual::colunasComuns() const {
    const auto& it = item_;
    return {
        {"codigo", it.Venda_Produto_Codigo},
        {"ref", it.ref},
        {"descricao", semacentos(it.descricao)},
        {"informacao_complementar", textoOuNulo(semacentos(it.Venda_Produto_complementos))},
        {"serie", textoOuNulo(it.serieVisivel ? it.serie : it.Venda_Produto_Serie)},
        {"codigo_atendente", Venda_Atendente_Codigo},
        {"nome_atendente", Venda_Atendente_Nome},
        {"codigo_vendedor", Venda_Vendedor_Codigo},
        {"nome_vendedor", Venda_Vendedor_Nome},
    };
}

void VendaAtual::escreveLinha(const data::Values& valores) {
    // A new item inserts a line; an item loaded by produto() has novo cleared and updates its own
    // rowid.
    if (item_.novo)
        dblocal_.insert("venda", valores);
    else
        dblocal_.update("venda", valores, "rowid=?", {item_.linhaAtual});
}

Adicao VendaAtual::adicionaItem() {
    // The quantity is rounded before any branch, so title and product lines both see three
    // decimals.
    item_.qtde = r3(item_.qtde);
    if (item_.tipovenda == LinhaTituloReceber || item_.tipovenda == LinhaTituloPagar)
        return adicionaTitulo();
    return adicionaProduto();
}

// Written: the item clears before the totals are read, so a failure there
// cannot leave a written line in the fields for a second Enter.
Adicao VendaAtual::linhaGravada() {
    // The order matters: the serial closes and the item clears before soma, which may throw.
    item_.descricao_alterada = false;
    fechaSerie();
    novoprod();
    soma(false);
    return Adicao::Gravada;
}

// A receivable title is worth its corrected value; a payable title nothing
// (it is paid by a payment line of its own).
Adicao VendaAtual::adicionaTitulo() {
    auto& it = item_;
    double bruto = 0;
    // Only a receivable title is looked up in cr. A payable title keeps a bruto of 0.
    if (it.tipovenda == LinhaTituloReceber) {
        const auto cr = banco_.selectOne("SELECT valor, jurop, multap, vencimento FROM cr WHERE nro=?",
                                         {it.Venda_Produto_Codigo});
        // When the title has left cr, nothing is written; the totals are refreshed and the item
        // stays as it was.
        if (!cr) {
            soma(false);
            return Adicao::TituloSumiu;
        }
        // The tolerance comes from the first row of sistema by codigo and is passed to
        // valorcorrigido with today's date.
        const int tolerancia = banco_.scalar("SELECT tolerancia FROM sistema ORDER BY codigo").toInt();
        bruto = valorcorrigido(cr->at(0).toDouble(), cr->at(1).toDouble(), cr->at(2).toDouble(),
                               cr->at(3).toDate(), tolerancia, relogio_.hoje())
                    .vl_total;
    }
    data::Values v = colunasComuns();
    v.insert(v.end(), {
                          {"estoque", 0},
                          {"qtde", 1},
                          {"valor", it.valor},
                          {"descontop", it.descontop},
                          {"liquidou", it.Venda_Produto_Vl_Liquido},
                          {"liquido", it.Venda_Produto_Vl_Liquido * it.qtde},
                          {"preco", it.Venda_Produto_Vl_Preco},
                          {"minimo", it.Venda_Produto_Vl_Minimo},
                          {"desconto", it.Venda_Produto_Vl_Desconto},
                          {"custo", it.Venda_Produto_Vl_Custo},
                          {"bruto", bruto},
                          {"promocao", false},
                          {"tipo", it.tipovenda},
                          {"codigocli", it.titulo_cliente},
                      });
    // A receivable title takes the place of its own earlier line; a
    // payable title is kept out of the sale twice by the lookup.
    const auto anterior =
        it.tipovenda == LinhaTituloReceber
            ? dblocal_.scalar("SELECT rowid FROM venda WHERE codigo=? AND tipo=? ORDER BY rowid",
                              {it.Venda_Produto_Codigo, int(LinhaTituloReceber)})
            : QVariant();
    // An existing receivable line with the same code is overwritten, so the title appears only
    // once.
    if (anterior.isValid())
        dblocal_.update("venda", v, "rowid=?", {anterior});
    else
        dblocal_.insert("venda", v);
    // The title is in the sale: a further Enter must not add it again.
    it.tipovenda = 0;
    return linhaGravada();
}

Adicao VendaAtual::adicionaProduto() {
    auto& it = item_;
    // The discount and net price are computed again here, so they do not depend on saiCampo having
    // run for the last field.
    it.descontop = r2(it.descontop);
    it.valor = r3(it.valor);
    it.Venda_Produto_Vl_Desconto = r2(it.valor * it.descontop / 100);
    it.Venda_Produto_Vl_Liquido = r3(it.valor - it.valor * it.descontop / 100);
    // A zero price skips the minimum check. Selling below the minimum needs permission 236; with
    // it the sale only beeps and goes on.
    if (it.valor > 0 && abaixoDoMinimo(it.Venda_Produto_Vl_Minimo, it.Venda_Produto_Vl_Liquido)) {
        prompt_.beep();
        if (!acesso().temacesso(236)) {
            prompt_.beep();
            prompt_.alerta("Usuário não autorizado para a operacao !", data::Mensagem, "* * *");
            soma(false);
            return Adicao::RecusadaMinimo;
        }
    }
    data::Values v = colunasProduto();
    // The delivery and return columns are appended after the product columns. colunasDevolucao
    // rewrites "tipo", so it must run after colunasProduto.
    colunasEntrega(v);
    colunasDevolucao(v);
    escreveLinha(v);
    return linhaGravada();
}

// A product's line. A subtotal typed for the item fixes the line's value;
// the quantity follows from it.
data::Values VendaAtual::colunasProduto() const {
    const auto& it = item_;
    double qtde = it.qtde, liquido, bruto;
    // Example: a subtotal of 30.00 on a net of 12.000 gives qtde 2.5, with liquido and bruto both
    // 30.00. The subtotal is used only when all three conditions hold.
    if (it.Venda_Definiu_Subtotal && it.Venda_Subtotal_definido > 0 && it.Venda_Produto_Vl_Liquido > 0) {
        liquido = bruto = it.Venda_Subtotal_definido;
        qtde = it.Venda_Subtotal_definido / it.Venda_Produto_Vl_Liquido;
    } else {
        liquido = qtde * it.Venda_Produto_Vl_Liquido;
        bruto = qtde * it.valor;
    }
    data::Values v = colunasComuns();
    v.insert(v.end(), {
                          {"numero", textoOuNulo(it.Venda_Produto_Similar)},
                          {"marca", textoOuNulo(semacentos(it.Venda_Produto_Marca))},
                          {"un", it.un},
                          {"estoque", it.Venda_Produto_Estoque},
                          {"qtde", qtde},
                          {"valor", it.valor},
                          {"descontop", it.descontop},
                          {"liquidou", it.Venda_Produto_Vl_Liquido},
                          {"liquido", liquido},
                          {"preco", it.Venda_Produto_Vl_Preco},
                          {"minimo", it.Venda_Produto_Vl_Minimo},
                          {"desconto", it.Venda_Produto_Vl_Desconto},
                          {"bruto", bruto},
                          {"prateleira", textoOuNulo(it.Venda_Produto_Prateleira)},
                          {"box", textoOuNulo(it.Venda_Produto_Box)},
                          {"promocao", it.promocao},
                          {"linha", textoOuNulo(it.Venda_Produto_Linha)},
                          {"custo", it.Venda_Produto_Vl_Custo},
                          {"data_ultima_compra", dataOuNula(it.Venda_Produto_Dt_Compra)},
                          {"data_ultima_venda", dataOuNula(it.Venda_Produto_Dt_Venda)},
                          {"codigo_grupo", inteiroOuNulo(it.Venda_Produto_Cod_Grupo)},
                          {"vBCSTRet", it.Venda_Produto_vBCSTRet},
                          {"vICMSSTRet", it.Venda_Produto_vICMSSTRet},
                          {"pST", it.Venda_Produto_pST},
                          {"descricao_alternativa", textoOuNulo(semacentos(it.descricao_alternativa))},
                          {"tipo", it.tipovenda},
                      });
    return v;
}

// Delivery: a date or time that does not read as one becomes today / now.
void VendaAtual::colunasEntrega(data::Values& v) const {
    const auto& it = item_;
    // Without delivery, the columns are written as NULL and false, so rewriting a line also clears
    // a delivery it had before.
    if (!it.Venda_Produto_Entregar) {
        v.insert(v.end(), {{"data_entrega", QVariant()},
                           {"hora_entrega", QVariant()},
                           {"produto_nao_entregue", false}});
        return;
    }
    const QDateTime agora = relogio_.agora();
    QDate dia;
    if (data::datavalida(it.Venda_Produto_Dt_Entrega)) {
        // The text is split on '/' as day/month/year. A date that does not build a valid QDate
        // falls back to today below.
        const QStringList p = it.Venda_Produto_Dt_Entrega.trimmed().split('/');
        dia = QDate(p.value(2).toInt(), p.value(1).toInt(), p.value(0).toInt());
    }
    if (!dia.isValid()) dia = agora.date();
    QTime hora;
    if (data::horavalida(it.Venda_Produto_Hr_Entrega)) {
        const QStringList p = it.Venda_Produto_Hr_Entrega.trimmed().split(':');
        hora = QTime(p.value(0).toInt(), p.value(1).toInt(), p.value(2).toInt());
    }
    // The current time is rebuilt from hours, minutes and seconds, so its milliseconds are
    // dropped.
    if (!hora.isValid()) hora = QTime(agora.time().hour(), agora.time().minute(), agora.time().second());
    v.insert(v.end(), {{"data_entrega", dia}, {"hora_entrega", hora}, {"produto_nao_entregue", true}});
}

// Goods coming back: the sale and item they came from, where they go, and
// who returns them.
void VendaAtual::colunasDevolucao(data::Values& v) const {
    const auto& it = item_;
    // In return-to-supplier mode every item typed goes back.
    if (it.Venda_Produto_Devolucao || it.devolucao_fornecedor) {
        // Without a customer, the returned line goes to customer 1 under the name "CONSUMIDOR".
        const bool temCliente = Venda_Codigo_Cliente != 0;
        for (auto& [coluna, valor] : v)
            if (coluna == "tipo") valor = int(LinhaDevolucao);
        v.insert(v.end(), {
                              {"cupom", inteiroOuNulo(inteiro(it.Venda_Numero_venda))},
                              {"numero_do_item_para_devolucao", inteiroOuNulo(inteiro(it.Venda_Produto_Item))},
                              {"destino", inteiroOuNulo(inteiro(it.Venda_Produto_Destino_Dev))},
                              {"devolucao", true},
                              {"codigocli", temCliente ? Venda_Codigo_Cliente : 1},
                              {"nome_cliente", temCliente ? Venda_Nome_Cliente : "CONSUMIDOR"},
                          });
    } else {
        v.push_back({"devolucao", false});
    }
    // Written on every product line, whether or not it is a return.
    v.push_back({"devolucao_fornecedor", it.devolucao_fornecedor});
}

Preparo VendaAtual::teclaPreparacao(QChar tecla, const QString& texto) {
    // Handles the prefix keys typed in the code field: '*' quantity, '-' discount percent, '='
    // price, '/' subtotal, '+' search.
    static const QString teclas = "*-=/+";
    if (!teclas.contains(tecla)) return Preparo::NaoTratada;
    // Outside fast mode only '*' is handled; the other keys reach the field as typed.
    if (tecla != '*' && !config_.rapido()) return Preparo::NaoTratada;
    if (tecla == '+') {
        // '+' opens the search without reading the field, and clears the reference typed so far.
        item_.ref.clear();
        return Preparo::Pesquisa;
    }
    const QString t = texto.trimmed();
    // An empty field leaves the key to the field.
    if (t.isEmpty()) return Preparo::NaoTratada;

    // Only digits, commas and points make a number ("." read as ",").
    static const QRegularExpression soNumero("^[0-9,.]+$");
    std::optional<double> numero;
    // Text with anything other than digits, commas and points leaves numero empty, so each key
    // falls back to its own default.
    if (soNumero.match(t).hasMatch()) {
        const QString texto = QString(t).replace('.', ',');
        // Points become commas, so "1.5" reads as 1,5. The limit check runs first; reading again
        // with LeValor turns text such as ",," into no number at all rather than 0.
        numero = leiaLimitado(texto);
        if (!numero) {
            prompt_.beep();
            prompt_.alerta("Valor acima do permitido (até 99.999.999,999) !", data::Mensagem,
                           "* * *");
            return Preparo::Tratada;
        }
        try {
            numero = LeValor(texto);
        } catch (const data::ValorInvalido&) {
            numero.reset();
        }
    }
    auto& it = item_;
    switch (tecla.unicode()) {
        case '*':
            // '*' sets the quantity (1 when there is no number) and drops any subtotal prepared
            // with '/'.
            it.qtde = r3(numero.value_or(1));
            it.Venda_Produto_Vl_Total = 0;
            break;
        case '-':
            it.descontop = r2(numero.value_or(0));
            // The discount field is shown only when a positive discount was typed.
            it.descontoVisivel = it.descontop > 0;
            break;
        case '=':
            it.valor = r3(numero.value_or(0));
            break;
        case '/':
            // '/' with a number fixes the subtotal and sets the quantity to 1; tomaProduto later
            // divides the subtotal by the price. Without a number, the subtotal is dropped.
            if (numero) {
                it.Venda_Produto_Vl_Total = r2(*numero);
                it.Venda_Definiu_Subtotal = true;
                it.Venda_Subtotal_definido = *numero;
                it.qtde = 1;
            } else {
                it.Venda_Produto_Vl_Total = 0;
            }
            break;
    }
    // The prefix text is cleared from the reference so the field is empty for the product code.
    it.ref.clear();
    return Preparo::Tratada;
}

void VendaAtual::liberaDescricao() {
    // Only marks the description as editable; saiDescricao checks the permission again when the
    // field is left.
    if (podeAlterarDescricao()) item_.descricao_alterada = true;
}

bool VendaAtual::saiDescricao(const QString& texto) {
    auto& it = item_;
    bool aceito = true;
    const QString novo = texto.left(60);
    // Any change from the catalogue text needs permission 223. When refused, the catalogue text
    // comes back and false is returned.
    if (novo != it.descricao_produto) {
        if (acesso().temacesso(223)) {
            it.descricao = novo;
            it.descricao_alternativa = novo;
        } else {
            prompt_.beep();
            prompt_.alerta("Usuário não autorizado a efetuar a operação (223) !", data::Mensagem,
                           "* * *");
            it.descricao = it.descricao_produto;
            aceito = false;
        }
    } else {
        it.descricao = novo;
    }
    saiCampo(Campo::Descricao);
    return aceito;
}

void VendaAtual::liberaSerie() {
    if (podeLiberarSerie()) item_.serieVisivel = true;
}

void VendaAtual::fechaSerie() {
    // Clearing the flag and the text together means no serial carries over to the next item.
    item_.serieVisivel = false;
    item_.serie.clear();
}

// ----- the lines -----

bool VendaAtual::podeAlterar(qint64 rowid) {
    const QVariant tipo = dblocal_.scalar("SELECT tipo FROM venda WHERE rowid=?", {rowid});
    // A missing rowid gives an invalid QVariant, so only an existing plain sale line can be
    // edited.
    return tipo.isValid() && tipo.toInt() == LinhaVenda;
}

bool VendaAtual::produto(qint64 rowid) {
    const auto r = dblocal_.selectOne("SELECT * FROM venda WHERE rowid=?", {rowid});
    if (!r) return false;
    if (r->value("tipo").toInt() != LinhaVenda) {
        prompt_.beep();
        prompt_.alerta("Não é possível alterar este ítem !!", data::Mensagem, "* * *");
        return false;
    }
    // novoprod runs first so that any field not loaded here starts from its default.
    novoprod();
    auto& it = item_;
    const auto& l = *r;
    // Clearing novo and recording the rowid make escreveLinha update this line instead of
    // inserting a new one.
    it.novo = false;
    it.linhaAtual = rowid;
    it.Venda_Produto_Codigo = l["codigo"].toInt();
    it.Venda_Produto_Similar = l["numero"].toString();
    it.ref = l["ref"].toString();
    it.Venda_Produto_Marca = l["marca"].toString();
    it.descricao = l["descricao"].toString();
    it.descricao_produto = it.descricao;
    it.descricao_alternativa = l["descricao_alternativa"].toString();
    it.un = l["un"].toString();
    it.Venda_Produto_complementos = l["informacao_complementar"].toString();
    it.Venda_Produto_Estoque = r2(l["estoque"].toDouble());
    it.qtde = r3(l["qtde"].toDouble());
    it.valor = r3(l["valor"].toDouble());
    it.descontop = r2(l["descontop"].toDouble());
    it.Venda_Produto_Vl_Liquido = r3(l["liquidou"].toDouble());
    it.Venda_Produto_Vl_Preco = l["preco"].toDouble();
    it.Venda_Produto_Vl_Minimo = l["minimo"].toDouble();
    it.Venda_Produto_Vl_Desconto = r2(l["desconto"].toDouble());
    // The total is worked out from quantity and net price rather than read from the line.
    it.Venda_Produto_Vl_Total = r3(it.qtde * it.Venda_Produto_Vl_Liquido);
    it.Venda_Produto_Prateleira = l["prateleira"].toString();
    it.Venda_Produto_Box = l["box"].toString();
    it.Venda_Produto_Vl_Custo = l["custo"].toDouble();
    it.Venda_Produto_Dt_Compra = l["data_ultima_compra"].toDate();
    it.Venda_Produto_Dt_Venda = l["data_ultima_venda"].toDate();
    it.Venda_Produto_Entregar = l["produto_nao_entregue"].toBool();
    // The date and time are turned back into text, in the forms that colunasEntrega parses when
    // the line is rewritten.
    it.Venda_Produto_Dt_Entrega = l["data_entrega"].toDate().toString("dd/MM/yyyy");
    it.Venda_Produto_Hr_Entrega = l["hora_entrega"].toTime().toString("HH:mm:ss");
    // Kept so that rewriting the line does not lose them.
    it.promocao = l["promocao"].toBool();
    it.Venda_Produto_Linha = l["linha"].toString();
    it.Venda_Produto_Cod_Grupo = l["codigo_grupo"].toInt();
    it.Venda_Produto_Serie = l["serie"].toString();
    it.Venda_Produto_vBCSTRet = l["vBCSTRet"].toDouble();
    it.Venda_Produto_vICMSSTRet = l["vICMSSTRet"].toDouble();
    it.Venda_Produto_pST = l["pST"].toDouble();
    it.tipovenda = LinhaVenda;
    return true;
}

bool VendaAtual::apagaLinha(qint64 rowid) {
    const auto r =
        dblocal_.selectOne("SELECT codigo, qtde, liquidou FROM venda WHERE rowid=?", {rowid});
    if (!r) return false;
    // Nothing is logged or deleted unless the operator confirms.
    if (!prompt_.alerta("Apagar o ítem selecionado ?!", data::PerguntaClique, "* * *"))
        return false;
    // The removal is logged to pdv2 in banco_ inside a transaction, before the local delete. If
    // that insert throws, the local line is not deleted.
    if (const auto removida = linhaRemovida(*r)) {
        data::Transaction t(banco_);
        banco_.insert("pdv2", *removida);
        t.commit();
    }
    dblocal_.exec("DELETE FROM venda WHERE rowid=?", {rowid});
    soma(false);
    return true;
}

std::optional<data::Values> VendaAtual::linhaRemovida(const data::Row& linha) const {
    const int codigo = linha.value("codigo").toInt();
    // A line without a product code (0) is not logged.
    if (codigo == 0) return std::nullopt;
    const QDateTime agora = relogio_.agora();
    return data::Values{{"numero", turno_numero},
                        {"codigo", codigo},
                        {"qtde", linha.value("qtde").toDouble()},
                        {"valor", linha.value("liquidou").toDouble()},
                        {"data", agora.date()},
                        {"hora", QTime(agora.time().hour(), agora.time().minute(),
                                       agora.time().second())},
                        {"operador", operador_.quemfez}};
}

void VendaAtual::soma(bool /*finaliza_venda*/) {
    double bruto = 0, desconto = 0, liquido = 0, minimo = 0, mo = 0, despesas = 0,
           devolucao = 0, cr = 0, cp = 0;
    std::vector<std::pair<QString, double>> titulosPagar;
    // Each line counts as the grid shows it: quantities with three
    // decimals, amounts with two.
    for (const auto& l : dblocal_.select(
             "SELECT bruto, liquido, qtde, desconto, minimo, tipo, ref, " + data::isTrue("devolucao") +
             ", " + data::isTrue("devolucao_fornecedor") + " FROM venda ORDER BY rowid")) {
        const double lBruto = r2(l.at(0).toDouble());
        // A line with either return flag adds its bruto to devolucao only and is kept out of every
        // other total.
        if (l.at(7).toBool() || l.at(8).toBool()) {
            devolucao += lBruto;
            continue;
        }
        const double lLiquido = r2(l.at(1).toDouble());
        const double lQtde = r3(l.at(2).toDouble());
        bruto += lBruto;
        liquido += lLiquido;
        // desconto and minimo hold unit values and are multiplied by the quantity. For example,
        // qtde 2.000 with a minimo of 9.50 adds 19.00.
        desconto += lQtde * r2(l.at(3).toDouble());
        minimo += lQtde * r2(l.at(4).toDouble());
        switch (l.at(5).toInt()) {
            case LinhaTituloReceber: cr += lLiquido; break;
            case LinhaDespesas: despesas += lLiquido; break;
            // Services count by their gross value, and the other kinds count by net.
            case LinhaServicos: mo += lBruto; break;
            case LinhaTituloPagar:
                cp += lLiquido;
                // The line's reference is used as the title's document, which links it to its VALE
                // COMPRAS payment line.
                titulosPagar.push_back({l.at(6).toString(), lLiquido});
                break;
            default: break;
        }
    }
    totais_.Venda_Total_Bruto = r2(bruto);
    totais_.Venda_Total_Desconto = r2(desconto);
    totais_.Venda_Total_Liquido = r2(liquido);
    totais_.Venda_Total_Minimo = r2(minimo);
    totais_.Venda_Total_MO = r2(mo);
    totais_.Venda_Total_Despesas = r2(despesas);
    totais_.Venda_Total_Devolucao = r2(devolucao);
    totais_.Venda_Total_CR = r2(cr);
    totais_.Venda_Total_CP = r2(cp);
    // Example: a net of 100.00 with returns of 30.00 gives a total of 70.00.
    totais_.total = r2(liquido - devolucao);
    // Runs after the totals, with the payable titles in rowid order.
    reconciliaPagamentosCP(titulosPagar);
}

// A payable title in the sale is paid by one "VALE COMPRAS" payment line of
// its own (event 0, the title's document in `numero`, minus its net value).
// The lines follow the titles: one each however often the totals are
// computed, gone with the title, in the place they were first written.
void VendaAtual::reconciliaPagamentosCP(const std::vector<std::pair<QString, double>>& titulos) {
    struct Existente {
        qint64 rowid;
        QString numero;
        double valor;
        bool usado = false;
    };
    std::vector<Existente> existentes;
    for (const auto& r : dblocal_.select(
             "SELECT rowid, numero, valor FROM venda1 WHERE forma=? AND evento=? ORDER BY rowid",
             {kFormaValeCompras, int(cash::Evento::Caixa)}))
        existentes.push_back({r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toDouble()});
    // With no payable titles and no payment lines there is nothing to do, and the clock is not
    // read.
    if (titulos.empty() && existentes.empty()) return;

    const QDate hoje = relogio_.agora().date();
    for (const auto& [documento, liquido] : titulos) {
        // Each title takes the first unused line with its document, so two titles with the same
        // document keep two separate lines.
        auto e = std::find_if(existentes.begin(), existentes.end(), [&](const Existente& x) {
            return !x.usado && x.numero == documento;
        });
        if (e != existentes.end()) {
            e->usado = true;
            // Values are compared in cents, and a line is rewritten only when they differ. For
            // example, a title worth 45.30 expects a line valued -45.30.
            if (qRound64(e->valor * 100) != qRound64(-liquido * 100))
                dblocal_.update("venda1", {{"valor", -liquido}, {"vlnominal", -liquido}}, "rowid=?",
                                {e->rowid});
            continue;
        }
        // A title without a line gets a new one, dated today and valued at minus its net.
        dblocal_.insert("venda1", {{"venc", hoje},
                                   {"valor", -liquido},
                                   {"vlnominal", -liquido},
                                   {"forma", kFormaValeCompras},
                                   {"evento", int(cash::Evento::Caixa)},
                                   {"numero", documento}});
    }
    // Lines left unused belong to titles no longer in the sale and are deleted.
    for (const auto& e : existentes)
        if (!e.usado) dblocal_.exec("DELETE FROM venda1 WHERE rowid=?", {e.rowid});
}

std::vector<LinhaGrade> VendaAtual::linhas() {
    std::vector<LinhaGrade> out;
    int n = 0;
    // rowid is selected under its own alias so that it is not lost among the columns of *.
    for (const auto& r : dblocal_.select("SELECT rowid AS linha_rowid, * FROM venda ORDER BY rowid")) {
        const double liquido = r["liquido"].toDouble();
        const double custo = r["qtde"].toDouble() * r["custo"].toDouble();
        const bool devolucao = r["devolucao"].toBool();
        LinhaGrade g{r["linha_rowid"].toLongLong(), r};
        // Lines are numbered from 1 in rowid order, with zerosesquerda taking the number and 3.
        g.item_nro = data::zerosesquerda(++n, 3);
        // A return's net is shown as "(-value)"; any other is padded with spaces on both sides.
        g.showliquido = devolucao ? "(-" + Valor2d(liquido) + ")" : "  " + Valor2d(liquido) + " ";
        g.total_custo = Valor2d(custo);
        g.total_lucro = Valor2d(liquido - custo);
        switch (r["tipo"].toInt()) {
            case LinhaVenda: g.desc_tipo = "Venda"; break;
            case LinhaTituloReceber: g.desc_tipo = "Rcto.Título"; g.cor = CorLinha::Marinho; break;
            case LinhaDevolucao: g.desc_tipo = "Devolução"; g.cor = CorLinha::Vermelho; break;
            case LinhaDespesas: g.desc_tipo = "Despesas"; g.cor = CorLinha::Marrom; break;
            case LinhaServicos: g.desc_tipo = "Serviços"; g.cor = CorLinha::Verde; break;
            // A payable title gets the yellow colour but no type text.
            case LinhaTituloPagar: g.cor = CorLinha::Amarelo; break;
            default: break;
        }
        g.fundoEntrega = r["produto_nao_entregue"].toBool();
        out.push_back(std::move(g));
    }
    return out;
}

// Counts every line in venda, whatever its type.
int VendaAtual::quantidadeLinhas() { return dblocal_.scalar("SELECT count(*) FROM venda").toInt(); }

}  // namespace balcora::sale
