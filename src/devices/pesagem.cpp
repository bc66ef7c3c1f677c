/*
 * Holds the weighing screen's state (the chosen product, its price, the weight, the total and five
 * stability slots) and turns it into a `venda` line. entraProduto and defineProduto set the
 * product and price; recebePeso and digitaPeso set the weight; each of them ends in recalcula, so
 * the total always matches the last price and weight. vender reads that state and inserts one row
 * into the local database.
 */
#include "devices/pesagem.h"

#include <QLocale>

#include "busca/filtro.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/valores.h"
#include "sale/etiquetabalanca.h"

namespace balcora::devices {

namespace {

// An empty text becomes a null QString variant, so the column is written as null instead of "".
QVariant textoOuNulo(const QVariant& v) {
    const QString t = v.toString();
    return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
}

}  // namespace

Pesagem::Pesagem(sale::VendaAtual& venda, sale::LocalizaProduto& localiza, sale::TelasProduto& telas)
    : venda_(venda), localiza_(localiza), telas_(telas) {}

Pesagem::Busca Pesagem::entraProduto(const QString& texto) {
    std::optional<data::Row> p;
    const QString t = texto.trimmed().toUpper();
    if (t.isEmpty()) {
        // With no text, the search lists only the products not sold whole and opens at the current
        // product's code; a result of 0 means the operator left the search.
        const busca::Filtro fracionados{data::isNotTrue("inteiro"), {}};
        const int codigo = telas_.pesquisa(fracionados, codigoProduto());
        if (codigo == 0) return Busca::Desistiu;
        p = localiza_.buscaprodutocodigo(codigo);
    } else if (sale::ehEtiquetaBalanca(t)) {
        // The label is decoded with the mask of the first `sistema` row; a label that does not
        // decode leaves `p` empty and falls through to the not-found message.
        const QString mascara =
            venda_.banco().scalar("SELECT balanca_mascara_leitura FROM sistema ORDER BY codigo").toString();
        if (const auto e = sale::decodificaEtiqueta(mascara, t)) p = localiza_.buscaprodutobalanca(e->codigo);
    } else {
        p = localiza_.buscaproduto(t);
    }
    if (!p || venda_.recusaProdutoInvalido(*p)) {
        // Any failure clears the product and price, so no earlier product can be sold at the
        // weight on screen.
        produto_.reset();
        preco_ = 0;
        recalcula();
        if (p) return Busca::NaoAchado;  // refused, and told so
        venda_.prompt().beep();
        venda_.prompt().alerta(QStringLiteral("O item solicitado não foi encontrado !"), data::Mensagem,
                               QStringLiteral("* * *"));
        return Busca::NaoAchado;
    }
    defineProduto(*p);
    return Busca::Achado;
}

void Pesagem::defineProduto(const data::Row& produto) {
    produto_ = produto;
    preco_ = sale::VendaAtual::r3(produto.value("venda").toDouble());
    recalcula();
}

bool Pesagem::recebePeso(double kg) {
    // The negated test also turns NaN into 0.
    if (!(kg > 0)) kg = 0;
    peso_ = kg;
    recalcula();
    int vazio = -1;
    // The first slot not above 0 is taken, either still -1 or holding a zero reading. With
    // readings 0.350, 0.350, 0 and then 0.350, the zero in slot 2 is replaced.
    for (int i = 0; i < 5; ++i)
        if (!(leituras_[i] > 0)) {
            vazio = i;
            break;
        }
    if (vazio < 0) return false;  // five held: they stay
    leituras_[vazio] = kg;
    // Slots 0–3 are positive here, so a 0 in slot 4 never makes all five equal.
    if (vazio != 4) return false;
    for (double l : leituras_)
        if (l != leituras_[0]) return false;
    // Five readings of 0.350 sell on the fifth; five of 0.010 do not, being at or below 0.015.
    return leituras_[0] > 0.015 && produto_.has_value();
}

void Pesagem::digitaPeso(const QString& texto) {
    const double kg = data::LeValor(texto);
    // A value that fails valorAdmissivel, or one not above 0, becomes a weight of 0.
    peso_ = data::valorAdmissivel(kg) && kg > 0 ? kg : 0;
    recalcula();
}

// The total is rounded with arredondaABNT to 4 decimals: 1.234 kg × 5.67 = 6.99678 gives 6.9968.
void Pesagem::recalcula() { total_ = data::arredondaABNT(peso_ * preco_, 4); }

QString Pesagem::formata(double x) {
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // The Brazilian locale groups with "." and uses "," for decimals: 1234.5 becomes "1.234,500",
    // padded on the left to 14 characters.
    return br.toString(x, 'f', 3).rightJustified(14);
}

bool Pesagem::vender() {
    if (!(total_ > 0) || !produto_) {
        venda_.prompt().beep();
        venda_.prompt().alerta(QStringLiteral("Não é possível vender esse ítem !"), data::Mensagem,
                               QStringLiteral("* * *"));
        return false;
    }
    const data::Row& p = *produto_;
    // A null int variant, used so the line has no customer code.
    const QVariant nulo(QMetaType::fromType<int>());
    // `qtde` is the weight, `valor` and `liquidou` the price per kg, and `liquido` and `bruto` the
    // same total, since no discount applies. `preco` is the product's unrounded `venda`, and the
    // description is stripped of accents and cut to 60 characters.
    const data::Values v = {
        {"codigo", p.value("codigo")},
        {"numero", textoOuNulo(p.value("similar"))},
        {"ref", p.value("ref")},
        {"marca", textoOuNulo(data::semacentos(p.value("marca").toString()))},
        {"descricao", data::semacentos(p.value("descricao").toString()).left(60)},
        {"un", p.value("un")},
        {"linha", textoOuNulo(p.value("linha"))},
        {"prateleira", textoOuNulo(p.value("prateleira"))},
        {"box", textoOuNulo(p.value("box"))},
        {"custo", p.value("custo").toDouble()},
        {"data_ultima_compra", p.value("data_ultima_compra")},
        {"data_ultima_venda", p.value("data_ultima_venda")},
        {"codigo_grupo", p.value("codigo_grupo")},
        {"estoque", p.value("qtde").toDouble()},
        {"qtde", peso_},
        {"valor", preco_},
        {"liquidou", preco_},
        {"liquido", total_},
        {"bruto", total_},
        {"preco", p.value("venda").toDouble()},
        {"minimo", p.value("vlminimo").toDouble()},
        {"descontop", 0},
        {"desconto", 0},
        {"serie", QVariant(QMetaType::fromType<QString>())},
        {"informacao_complementar", QVariant(QMetaType::fromType<QString>())},
        {"mo", false},
        {"promocao", false},
        {"devolucao", false},
        {"produto_nao_entregue", false},
        {"destino", 0},
        {"cupom", 0},
        {"nro", 0},
        {"tipo", 0},
        {"codigocli", nulo},
        {"codigo_atendente", venda_.Venda_Atendente_Codigo},
        {"nome_atendente", venda_.Venda_Atendente_Nome},
        {"codigo_vendedor", venda_.Venda_Vendedor_Codigo},
        {"nome_vendedor", venda_.Venda_Vendedor_Nome},
        {"nome_cliente", venda_.Venda_Nome_Cliente},
    };
    venda_.dblocal().insert("venda", v);
    return true;
}

}  // namespace balcora::devices
