/*
 * Fills a new pair of SQLite databases with a complete, repeatable demo shop: cost centres, access
 * rights and employees, cities, customers, payment forms and instalment plans, product groups, a
 * product catalogue with a composed basket, offers, fiscal tables and company settings in the
 * shared database, and printer and terminal settings in the local one. All random values come from
 * fixed-seed Dice generators, so every run produces the same codes, prices and stock. The
 * Catalogue is built in memory first and then written by several seeders that read its products by
 * code. createDemoShop creates the folders and files and calls seedDemoShop, which runs
 * seedDemoShared inside one transaction and then the terminal settings inside a second. If seeding
 * fails, both database files are deleted.
 */
#include "demoshop.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTime>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "app/tdm.h"
#include "data/schemabuilder.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "demodata.h"
#include "productrows.h"

namespace balcora::admin {

namespace {

using data::Database;

// A small deterministic generator (splitmix64): the demo shop comes out the
// same on every run and every machine, which the standard distributions do
// not promise.
class Dice {
  public:
    explicit Dice(quint64 seed) : state_(seed) {}
    // Each call moves the state on by a fixed step and mixes the result, so the whole sequence
    // depends only on the seed. Every draw also changes all the draws after it.
    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1 from the remainder of one draw. n must be at least 1.
    int below(int n) { return int(next() % quint64(n)); }
    double between(double lo, double hi) {
        // Keeps the top 53 bits of a draw and divides them by 2^53, which gives a fraction in [0,
        // 1). The result therefore lies in [lo, hi) and never reaches hi.
        return lo + (hi - lo) * double(next() >> 11) / double(1ULL << 53);
    }
    // Makes n independent decimal digits, so leading zeros are possible, for example "0471". The
    // number of draws used equals n.
    QString digits(int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += QChar('0' + below(10));
        return s;
    }

  private:
    quint64 state_;
};

// Rounds to whole cents, for example 1.006 becomes 1.01.
double cents(double v) { return std::round(v * 100.0) / 100.0; }

// --- Documents ---------------------------------------------------------------

// The modulus-11 check digit of the federal revenue (and of the RS state
// registration) over `digits` with `weights`.
int mod11(const QString& digits, const std::vector<int>& weights) {
    // digits must have at least as many characters as weights. Each digit is multiplied by the
    // weight at the same position. A remainder of 0 or 1 gives check digit 0, and any other
    // remainder r gives 11 - r: a sum of 100 (remainder 1) gives 0, and a sum of 101 (remainder 2)
    // gives 9.
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) sum += digits.at(int(i)).digitValue() * weights[i];
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

// A CPF from its first nine digits, written 000.000.000-00 as the customer
// register stores it.
QString cpf(const QString& nine) {
    // The first check digit is taken over the nine digits with weights 10 to 2. The second is
    // taken over all ten, including the first check digit, with weights 11 to 2, which gives the
    // eleven digits that are then split 3/3/3/2.
    QString d = nine;
    d += QString::number(mod11(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    d += QString::number(mod11(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

// A CNPJ from its first twelve digits, written 00.000.000/0000-00.
QString cnpj(const QString& twelve) {
    // Works the same way as cpf: twelve digits give the thirteenth, and those thirteen give the
    // fourteenth, which are then split 2/3/3/4/2.
    QString d = twelve;
    d += QString::number(mod11(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    d += QString::number(mod11(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

// A state registration of Rio Grande do Sul from its first nine digits
// (three of the tax office, six of the firm), written 000/0000000.
QString ieRS(const QString& nine) {
    // The nine digits plus one check digit make ten, written as the first three, a slash, and the
    // remaining seven.
    const QString d = nine + QString::number(mod11(nine, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d.left(3) + '/' + d.mid(3);
}

// An EAN-13 from its first twelve digits.
QString ean13(const QString& twelve) { return twelve + data::digitoEAN13(twelve); }

// The terminal's own 13-digit codes: a two-digit range ("54" customer
// cards, "56" employee badges), ten digits and the EAN-13 check digit.
QString ownCode(const char* range, const QString& ten) { return ean13(QLatin1String(range) + ten); }

// --- The shop ------------------------------------------------------------------

const char* const kShopCnpjBase = "293847160001";
const char* const kPhone = "(51) 3342-1870";
// Written as the company's branch and used as two digits in every customer card code.
constexpr int kBranch = 1;

// Cost centres, in the order of their codes.
enum CostCentre { ccVendas = 1, ccCompras, ccDespesas, ccCaixa, ccFinanceiras };

// Access numbers the terminal asks for, and whether the cashier holds them:
// the everyday work of the counter, but nothing that lets money or stock go
// without a supervisor.
struct Access {
    int number;
    const char* name;
    bool cashier;
};

const Access kAccess[] = {
    {100, "EXCLUIR CLIENTE", false},
    {170, "ABRIR O CONTROLE DE CONVENIOS", true},
    {175, "FECHAR CONTA DE CONVENIO / CHEQUE EM CONVENIO", false},
    {200, "INCLUIR OU ALTERAR CLIENTE", true},
    {211, "ENTRAR NO TERMINAL DE VENDAS", true},
    {212, "DEVOLUCOES E TROCAS", true},
    {213, "LANCAR PERDAS", false},
    {215, "ABRIR A GAVETA", true},
    {216, "CONFERIR PRE-VENDA", true},
    {217, "CONFIRMAR SUPRIMENTO OU SANGRIA", false},
    {218, "ABRIR A TELA DE SANGRIAS E SUPRIMENTOS", true},
    {219, "VENDAS REALIZADAS: ABRIR, CANCELAR, TROCAR VENDEDOR", false},
    {220, "FINALIZAR VENDA COM ITENS SEM ESTOQUE", false},
    {223, "ALTERAR A DESCRICAO DO ITEM", false},
    {224, "RESUMO E LISTA DE TURNOS", true},
    {227, "RECEBER TITULOS", true},
    {235, "ORCAMENTOS E PRE-VENDAS", true},
    {236, "VENDER ABAIXO DO PRECO MINIMO", false},
    {237, "LIBERAR VENDA ACIMA DO LIMITE DE CREDITO", false},
    {238, "FINALIZAR A VENDA (F5)", true},
    {240, "CONTAGEM DE ESTOQUE", true},
    {241, "LIBERAR VENDA ABAIXO DO VALOR MINIMO", false},
    {245, "PESQUISA DE PRE-VENDAS: ESCOLHER, EXCLUIR, REATIVAR", true},
    {246, "REFAZER A NFC-E DE UMA VENDA", false},
    {252, "PAGAR TITULOS A PAGAR", false},
    {5000, "EXCLUIR LANCAMENTO MANUAL DE CONVENIO", false},
    {5001, "EXCLUIR LANCAMENTO DE VENDA DE CONVENIO", false},
    {5002, "DESCONTO EM CONTA DE CONVENIO", false},
    {5003, "DEVOLUCAO DE ITEM EM CONTA DE CONVENIO", false},
};

// An employee's code is its position in kEmployees plus one, and that code also builds the badge
// number.
struct Employee {
    const char* nome;
    const char* user;
    const char* senha;
    bool supervisor;
    CostCentre cc;
    double salario;
    double comissao;
};

// CAIXA becomes code 1 and GERENTE becomes code 2. Only GERENTE has supervisor set, so only
// GERENTE gets the access numbers with cashier false.
const Employee kEmployees[] = {
    {"CAIXA", "CAIXA", "1234", false, ccVendas, 2150.00, 1.0},
    {"GERENTE", "GERENTE", "9999", true, ccDespesas, 4800.00, 0.0},
};

// Payment forms: one for every kind of payment the closing screen knows.
// `nfce` is the position in the NFC-e payment list (0 cash, 1 cheque,
// 2 credit card, 3 debit card, 4 store credit; -1 other, named by the form).
struct Form {
    // seedPaymentForms treats evento 2 to 4 as a card form and fills the card columns only for
    // those.
    const char* descricao;
    int evento;
    char atalho;
    int nfce;
    const char* tipoOperacao;  // for the TEF client; "00" lets it ask
    double taxa;               // card charge %
    int prazo;                 // days until the money is in the bank
    bool termo;                // print the commitment term
    bool integrator;           // belongs to the card network's customer row
};

// The descriptions are written as they stand, and kCashForm, kReturnForm and kCreditForm refer to
// forms by these strings, so renaming a form here means changing those constants too.
const Form kForms[] = {
    {"DINHEIRO", 0, 'D', 0, nullptr, 0, 0, false, false},
    {"CHEQUE", 0, 'Q', 1, nullptr, 0, 2, false, false},
    {"CREDIARIO", 1, 'C', 4, nullptr, 0, 30, true, false},
    {"CARTAO CREDITO TEF", 2, 'T', 2, "01", 0, 30, false, false},
    {"CARTAO DEBITO TEF", 2, 'E', 3, "02", 0, 1, false, false},
    {"CARTAO CREDITO POS", 3, 'R', 2, nullptr, 3.5, 30, false, false},
    {"CARTAO DEBITO POS", 3, 'B', 3, nullptr, 1.5, 1, false, false},
    {"CARTAO DIGITADO", 4, 'G', 2, nullptr, 0, 30, false, true},
    {"VALE", 5, 'V', -1, nullptr, 0, 0, false, false},
    {"TROCA", 6, 'X', -1, nullptr, 0, 0, false, false},
    {"PIX", 6, 'P', -1, nullptr, 0, 0, false, false},
    {"CONVENIO", 7, 'N', 4, nullptr, 0, 30, false, false},
};
// Each of these three strings must equal a descricao in kForms. The terminal settings and every
// instalment plan name their form by this text.
const char* const kCashForm = "DINHEIRO";
const char* const kReturnForm = "TROCA";
const char* const kCreditForm = "CREDIARIO";

// Instalment plans: by terms (days to the first, days between) and
// monthly (due day, counted from next month).
struct Plan {
    // For tipo 2 the plan uses partida and periodo and leaves dia at 0. For tipo 1 it uses dia and
    // leaves partida and periodo at 0.
    const char* descricao;
    int tipo;  // 1 monthly, 2 by terms
    int parcelas;
    int partida;
    int periodo;
    int dia;  // 32: asked at the sale
    bool juro;
    bool entrada;
};

// Every plan is written with kCreditForm as its form. Of these plans, only "MENSAL 1+2 COM
// ENTRADA" has entrada set.
const Plan kPlans[] = {
    {"30 DIAS", 2, 1, 30, 30, 0, false, false},
    {"30/60", 2, 2, 30, 30, 0, false, false},
    {"30/60/90", 2, 3, 30, 30, 0, false, false},
    {"28/56/84/112 COM JUROS", 2, 4, 28, 28, 0, true, false},
    {"MENSAL 2X SEM JUROS", 1, 2, 0, 0, 10, false, false},
    {"MENSAL 3X SEM JUROS", 1, 3, 0, 0, 10, false, false},
    {"MENSAL 1+2 COM ENTRADA", 1, 3, 0, 0, 10, false, true},
    {"MENSAL 6X COM JUROS", 1, 6, 0, 0, 10, true, false},
    {"MENSAL 4X VENC. A ESCOLHER", 1, 4, 0, 0, 32, false, false},
};

// NCMs of the basic food basket, taxed at the reduced state rate.
bool basicBasket(const QString& ncm) {
    // Exact match on the eight-digit NCM string. seedFiscal uses the result to choose 7% or 17%
    // ICMS for RS.
    static const QStringList kBasic = {"10063021", "07133319", "17019900", "11010010", "15079011",
                                       "25010020", "04012010", "19021900", "09012100", "09030090"};
    return kBasic.contains(ncm);
}

// --- Products ------------------------------------------------------------------

struct Product {
    // codigo stays 0 until Catalogue::add numbers the product. Empty strings become NULL when
    // seedProducts writes them.
    qint64 codigo = 0;
    QString ref, descricao, un, barra, marca, ncm, linha, similar, prateleira;
    QString item;  // the kind of product, without variant and brand
    QString complemento1, complemento2, pisCofins;
    int grupo = 0;
    double custo = 0, venda = 0, qtde = 0, minimo = 0, medio = 0, desconto = 0;
    bool balanca = false, inteiro = true, substitution = false;
    int codigoBalanca = 0;
};

// A shelf price: whole reais less ten cents above ten, tenths less a
// cent above one, plain cents below.
double shelfPrice(double v) {
    // For example, 12.34 becomes ceil 13 minus 0.10, which is 12.90; 10.00 becomes 9.90; 3.42
    // becomes ceil(34.2)/10 minus 0.01, which is 3.49; and 0.03 is raised to the floor of 0.05.
    if (v >= 10) return cents(std::ceil(v) - 0.10);
    if (v >= 1) return cents(std::ceil(v * 10) / 10 - 0.01);
    return std::max(0.05, cents(v));
}

class Catalogue {
  public:
    // The order matters. makeBasket looks up shelf products by description, so shelves must exist
    // first. The basket must be the last product added, because basket() returns back().
    // stockTheFirstSale runs after every product exists. Changing the order also changes which
    // Dice draws each product receives.
    explicit Catalogue(const QHash<QString, int>& groups) : groups_(groups) {
        makeShelves();
        makeScaleCounter();
        makeBasket();
        stockTheFirstSale();
    }
    // In code order: product n is products()[n - 1].
    const std::vector<Product>& products() const { return products_; }
    // This works because add numbers products 1, 2, 3 and so on with no gaps. A code outside that
    // range throws std::out_of_range.
    const Product& at(qint64 codigo) const { return products_.at(size_t(codigo - 1)); }
    // The composed product (the last one) and its parts with their quantities.
    const Product& basket() const { return products_.back(); }
    // Pairs of part code and whole quantity, in kParts order, collected by makeBasket.
    const std::vector<std::pair<qint64, int>>& basketParts() const { return basketParts_; }

    // Returns the first match in code order. When nothing matches, it throws std::logic_error
    // instead of returning a placeholder.
    const Product& find(const std::function<bool(const Product&)>& match) const {
        for (const Product& p : products_)
            if (match(p)) return p;
        throw std::logic_error("demo catalogue: product missing");
    }

  private:
    // The code is the current count plus one. The returned reference points into products_ and
    // becomes invalid at the next push_back, so each caller finishes filling a product before it
    // adds another.
    Product& add(const QString& ref, const QString& descricao, const char* group) {
        Product p;
        p.codigo = qint64(products_.size()) + 1;
        p.ref = ref;
        p.descricao = descricao;
        p.linha = QString::fromUtf8(group);
        p.grupo = groups_.value(p.linha);
        products_.push_back(p);
        return products_.back();
    }

    // A draw below 6 out of 100 leaves about 6% of products with no stock. KG and MT items get 5
    // to 300 rounded to three decimals, and other items get 1 to 150. minimo ranges from 2 to 11,
    // and medio is always three times minimo.
    void stock(Product& p) {
        const bool loose = p.un == "KG" || p.un == "MT";
        if (dice_.below(100) < 6)
            p.qtde = 0;
        else
            p.qtde = loose ? std::round(dice_.between(5, 300) * 1000) / 1000
                           : double(1 + dice_.below(150));
        p.minimo = 2 + dice_.below(10);
        p.medio = p.minimo * 3;
    }

    // Goes through every category, item, variant and brand. seq numbers references within a
    // category, shelf counts items within a category, and similarGroup counts variants across the
    // whole catalogue, so all brands of one variant share the same similar code.
    void makeShelves() {
        int similarGroup = 0;
        // Each new brand gets the next prefix in steps of 73, in order of first appearance: the
        // first brand gets 1000, the second 1073, the third 1146.
        QHash<QString, int> brandPrefix;
        const auto& cats = demo::categories();
        for (size_t ci = 0; ci < cats.size(); ++ci) {
            const demo::Category& c = cats[ci];
            int seq = 0, shelf = 0;
            for (const demo::Item& item : c.items) {
                ++shelf;
                for (const demo::Variant& v : item.variants) {
                    ++similarGroup;
                    // When a variant has no text, it is described as complemento1 plus " TAM "
                    // plus complemento2.
                    const QString variant = v.text ? QString::fromUtf8(v.text)
                                                   : QString::fromUtf8(v.complemento1) + " TAM " +
                                                         QString::fromUtf8(v.complemento2);
                    for (const char* brand : c.brands) {
                        const QString marca = QString::fromUtf8(brand);
                        const QString ref = QString::fromUtf8(c.refPrefix) +
                                            QStringLiteral("%1").arg(++seq, 4, 10, QChar('0'));
                        Product& p =
                            add(ref, QString::fromUtf8(item.name) + ' ' + variant + ' ' + marca,
                                c.group);
                        if (!brandPrefix.contains(marca))
                            brandPrefix.insert(marca, 1000 + 73 * int(brandPrefix.size()));
                        p.item = QString::fromUtf8(item.name);
                        p.marca = marca;
                        p.un = QString::fromUtf8(item.unit);
                        p.ncm = QString::fromUtf8(item.ncm);
                        // "789", the brand prefix and the code in five digits make twelve digits.
                        // For example, the second brand and code 5 give "789" "1073" "00005", and
                        // ean13 then adds the check digit.
                        p.barra = ean13(QStringLiteral("789%1%2")
                                            .arg(brandPrefix.value(marca))
                                            .arg(p.codigo, 5, 10, QChar('0')));
                        p.similar = QStringLiteral("%1").arg(similarGroup, 6, 10, QChar('0'));
                        // The shelf letter comes from the category's position and the number from
                        // the item's position: the second item of the third category gives "C02".
                        p.prateleira = QStringLiteral("%1%2")
                                           .arg(QChar('A' + int(ci)))
                                           .arg(shelf, 2, 10, QChar('0'));
                        if (v.complemento1) p.complemento1 = QString::fromUtf8(v.complemento1);
                        if (v.complemento2) p.complemento2 = QString::fromUtf8(v.complemento2);
                        p.substitution = c.substitution;
                        p.pisCofins = QString::fromUtf8(c.pisCofins);
                        // The list price is scaled by the variant factor and a random 0.88 to
                        // 1.15, then rounded to a shelf price. Cost is that price divided by a
                        // random 1.35 to 1.8, so price is always above cost.
                        p.venda = shelfPrice(item.price * v.factor * dice_.between(0.88, 1.15));
                        p.custo = cents(p.venda / dice_.between(1.35, 1.8));
                        // The discount draw gives 0, 5 or 10.
                        p.desconto = 5.0 * dice_.below(3);
                        p.inteiro = !(p.un == "KG" || p.un == "MT");
                        stock(p);
                    }
                }
            }
        }
    }

    // Sold from scale labels: by the kilogram, no bar code of their own.
    void makeScaleCounter() {
        // References run BAL0001, BAL0002 and so on, in scaleItems order, and the same running
        // number becomes codigoBalanca. That is the five-digit code the company's scale label mask
        // reads. These products get no bar code, so barra is written as NULL.
        int n = 0;
        for (const demo::ScaleItem& s : demo::scaleItems()) {
            ++n;
            Product& p = add(QStringLiteral("BAL%1").arg(n, 4, 10, QChar('0')),
                             QString::fromUtf8(s.name), s.group);
            p.item = p.descricao;
            p.un = "KG";
            p.ncm = QString::fromUtf8(s.ncm);
            p.balanca = true;
            p.inteiro = false;
            p.codigoBalanca = n;
            p.pisCofins = "49";
            p.venda = s.price;
            // Cost is a fixed 1/1.6 of the price, for example 16.00 gives 10.00. Stock is 5 to 60
            // kg, rounded to grams.
            p.custo = cents(s.price / 1.6);
            p.prateleira = "BALCAO";
            p.qtde = std::round(dice_.between(5, 60) * 1000) / 1000;
            p.minimo = 2;
            p.medio = 10;
        }
    }

    // The products a new operator sells first (docs/walkthrough.md: rice by
    // bar code or reference MER0017, black beans by a word search, the scale
    // counter by label) are on the shelf, so the first sale meets no stock
    // shortage; the rest of the catalogue keeps its random gaps.
    void stockTheFirstSale() {
        // Only raises stock: an item already above 40 keeps its quantity, and one at 0 or 12 goes
        // up to 40.
        for (Product& p : products_)
            if (p.descricao.startsWith("ARROZ BRANCO TIPO 1") ||
                p.descricao.startsWith("FEIJAO PRETO") || p.balanca)
                p.qtde = std::max(p.qtde, 40.0);
    }

    // One composed product: a basic food basket made of shelf products.
    void makeBasket() {
        // Each name must equal a descricao built by makeShelves, which is item name, variant text
        // and brand separated by spaces. Otherwise find throws while the catalogue is being built.
        static const std::pair<const char*, int> kParts[] = {
            {"ARROZ BRANCO TIPO 1 5KG PAMPA", 1},   {"FEIJAO PRETO TIPO 1 1KG PAMPA", 2},
            {"ACUCAR CRISTAL 5KG PAMPA", 1},        {"OLEO DE SOJA 900ML PAMPA", 2},
            {"CAFE TORRADO E MOIDO 500G PAMPA", 1}, {"MACARRAO ESPAGUETE 500G PAMPA", 2},
            {"SAL REFINADO 1KG PAMPA", 1},          {"FARINHA DE TRIGO 1KG PAMPA", 1},
            {"EXTRATO DE TOMATE 340G PAMPA", 2},
        };
        double custo = 0, venda = 0;
        // Cost and price are summed with each part's quantity, for example two units of a 5.00
        // part add 10.00.
        for (const auto& [name, qtde] : kParts) {
            const QString wanted = QString::fromUtf8(name);
            const Product& part = find([&](const Product& p) { return p.descricao == wanted; });
            basketParts_.push_back({part.codigo, qtde});
            custo += part.custo * qtde;
            venda += part.venda * qtde;
        }
        Product& p = add("KIT0001", "CESTA BASICA PAMPA", "MERCEARIA");
        p.item = p.descricao;
        p.un = "UN";
        p.marca = "PAMPA";
        p.ncm = "10063021";
        // "7890000" plus the kit code in five digits makes twelve digits before the check digit.
        p.barra = ean13(QStringLiteral("7890000%1").arg(p.codigo, 5, 10, QChar('0')));
        p.pisCofins = "49";
        p.custo = cents(custo);
        // The kit sells for 5% below the sum of its parts, rounded to a shelf price. Its cost is
        // the exact sum of the part costs, rounded to cents.
        p.venda = shelfPrice(venda * 0.95);
        p.qtde = 15;
        p.minimo = 3;
        p.medio = 20;
        p.prateleira = "A01";
    }

    // Held by reference: the hash given to the constructor must outlive the Catalogue, and in
    // seedDemoShared it is a local declared before the catalogue.
    const QHash<QString, int>& groups_;
    // A fixed seed means the same prices and stock on every run, but only while products are added
    // in the same order with the same number of draws each.
    Dice dice_{20240501};
    std::vector<Product> products_;
    std::vector<std::pair<qint64, int>> basketParts_;
};

// --- Seeding -------------------------------------------------------------------

void seedCostCentres(Database& db) {
    // Written in enum order, so codes 1 to 5 match the CostCentre values.
    const std::pair<CostCentre, const char*> kCentres[] = {
        {ccVendas, "VENDAS"},
        {ccCompras, "COMPRAS DE MERCADORIAS"},
        {ccDespesas, "DESPESAS OPERACIONAIS"},
        {ccCaixa, "CAIXA"},
        {ccFinanceiras, "RECEITAS E DESPESAS FINANCEIRAS"},
    };
    // Only COMPRAS and DESPESAS have the custo flag set.
    for (const auto& [code, name] : kCentres)
        db.insert("cc", {{"codigo", int(code)},
                         {"descricao", name},
                         {"entrada", 0.0},
                         {"saida", 0.0},
                         {"custo", code == ccCompras || code == ccDespesas}});
}

void seedAccess(Database& db) {
    for (const Access& a : kAccess)
        db.insert("acesso", {{"codigo", a.number}, {"descricao", a.name}});
    // This generator is separate from the catalogue's, so employee CPFs stay the same when
    // products change.
    Dice dice(211);
    int code = 0;
    for (const Employee& e : kEmployees) {
        ++code;
        db.insert("funcion",
                  {{"codigo", code},
                   {"nome", e.nome},
                   {"codenome", e.user},
                   {"senha", e.senha},
                   {"telefone", kPhone},
                   {"codigo_cc", int(e.cc)},
                   {"salario", e.salario},
                   {"email", QString::fromLatin1(e.user).toLower() + "@armazemdobairro.com.br"},
                   {"cpf", cpf(dice.digits(9))},
                   {"comissao", e.comissao},
                   {"id", ownCode("56", QStringLiteral("%1").arg(code, 10, 10, QChar('0')))}});
        // Each access row pairs an employee code with an access number. A supervisor gets a row
        // for every entry in kAccess, and the cashier gets rows only for those flagged cashier.
        for (const Access& a : kAccess)
            if (e.supervisor || a.cashier)
                db.insert("acessos", {{"codigo", code}, {"acesso", a.number}});
    }
}

void seedCities(Database& db) {
    for (const demo::City& c : demo::cities()) {
        // The first two characters of the code become codigouf and the rest becomes an integer,
        // for example "1234567" gives "12" and 34567.
        const QString ibge = QString::fromLatin1(c.ibge);
        db.insert("cidades", {{"id", ibge},
                              {"codigouf", ibge.left(2)},
                              {"uf", "RS"},
                              {"codigo", ibge.mid(2).toInt()},
                              {"cidade", QString::fromUtf8(c.name)}});
    }
}

// The anonymous consumer first (the terminal takes the first customer in
// code order as the consumer), then the shop's customers. Returns the
// highest code and the code of the card network's row.
std::pair<int, int> seedCustomers(Database& db) {
    // Both the consumer and the company use the first city in demo::cities() as home.
    const demo::City& home = demo::cities().front();
    db.insert("cliente", {{"codigo", 1},
                          {"nome", "CONSUMIDOR FINAL"},
                          {"cidade", QString::fromUtf8(home.name)},
                          {"uf", "RS"},
                          {"idcidade", home.ibge},
                          {"datacadastro", QDate(2023, 1, 2)},
                          {"cliente", true},
                          {"fornecedor", false},
                          {"bloqueio", false},
                          {"alerta", false},
                          {"limitar", false}});
    Dice dice(54);
    // code starts at 1 because the consumer takes that code, so listed customers start at 2.
    // network stays 0 when the list has no entry at index 19.
    int code = 1, network = 0;
    const auto& list = demo::customers();
    for (size_t i = 0; i < list.size(); ++i) {
        const demo::Customer& c = list[i];
        ++code;
        const demo::City& city = demo::cities().at(c.city);
        // A customer with a fantasia name is treated as a company: CNPJ, RS state registration,
        // trade name and contact. Any other customer gets a CPF, ten random digits as ie, birth
        // date and profession.
        const bool company = c.fantasia != nullptr;
        const QString nome = QString::fromUtf8(c.name);
        const QString mail =
            nome.section(' ', 0, 0).toLower() + QStringLiteral("%1@exemplo.com.br").arg(code);
        // The card code is "54", branch 01 in two digits and the code in eight digits, for example
        // code 2 gives "54" "01" "00000002" plus the check digit. Registration dates are spaced 23
        // days apart by list position.
        data::Values v = {
            {"codigo", code},
            {"id", ownCode("54", QStringLiteral("%1%2")
                                     .arg(kBranch, 2, 10, QChar('0'))
                                     .arg(code, 8, 10, QChar('0')))},
            {"nome", nome},
            {"endereco", QString::fromUtf8(c.street)},
            {"numero", c.number},
            {"bairro", QString::fromUtf8(c.bairro)},
            {"cep", city.cep},
            {"cidade", QString::fromUtf8(city.name)},
            {"uf", "RS"},
            {"idcidade", city.ibge},
            {"fone", QStringLiteral("(51) 9%1-%2").arg(dice.digits(4), dice.digits(4))},
            {"email", mail},
            {"email_nfe", mail},
            {"cnpj", company ? cnpj(dice.digits(8) + "0001") : cpf(dice.digits(9))},
            {"ie", company ? ieRS(QStringLiteral("096") + dice.digits(6)) : dice.digits(10)},
            {"datacadastro", QDate(2023, 1, 2).addDays(int(i) * 23)},
            {"cliente", true},
            {"fornecedor", false},
            {"bloqueio", false},
            {"alerta", false},
            {"limitar", false},
            {"limite", 0.0},
        };
        if (company) {
            v.push_back({"fantasia", QString::fromUtf8(c.fantasia)});
            v.push_back({"contato", "SETOR DE COMPRAS"});
        } else {
            v.push_back({"dtnascim", QDate(c.birthYear, c.birthMonth, c.birthDay)});
            v.push_back({"profissao", QString::fromUtf8(c.profession)});
        }
        // Replaces the value of a column already present in v; it adds nothing. That is why obs is
        // appended instead of being set.
        auto set = [&v](const char* column, const QVariant& value) {
            for (auto& [name, old] : v)
                if (name == column) old = value;
        };
        // The cases go by position in the list, not by code: index 0 is customer code 2 and index
        // 19 is code 21.
        switch (i) {
            case 0:  // buys on credit up to a limit
                set("limite", 1500.0);
                set("limitar", true);
                break;
            case 4:  // credit blocked
                set("bloqueio", true);
                break;
            case 8:  // a note shown when the customer is chosen
                set("alerta", true);
                v.push_back({"obs", "CHEQUE DEVOLVIDO EM MARCO. VENDER SOMENTE A VISTA."});
                break;
            case 14:  // a builder with an account
                set("limite", 8000.0);
                set("limitar", true);
                break;
            case 18:  // the shop's grocery supplier
                set("cliente", false);
                set("fornecedor", true);
                break;
            case 19:  // the card network behind the typed card payments
                set("cliente", false);
                set("fornecedor", true);
                network = code;
                break;
            default:
                break;
        }
        db.insert("cliente", v);
    }
    // Returns the last code used (list size plus one) and the card network's code, which
    // seedPaymentForms and seedCompany need.
    return {code, network};
}

void seedPaymentForms(Database& db, int network) {
    for (const Form& f : kForms) {
        // Events 2 to 4 count as card forms. They get financing type "00", an operation type that
        // defaults to "00" when the form names none, and the acquirer's CNPJ. Every other form
        // gets NULL in those columns.
        const bool card = f.evento >= 2 && f.evento <= 4;
        db.insert("formas", {{"descricao", f.descricao},
                             {"evento", f.evento},
                             {"atalho", QString(QChar(f.atalho))},
                             {"imprimirtermo", f.termo},
                             {"prazo_compensacao", f.prazo},
                             {"codigo_cliente", f.integrator ? QVariant(network) : QVariant()},
                             {"forma_nfe_nfce", f.nfce},
                             {"bandeira_cartao", -1},
                             {"tipo_financiamento", card ? QVariant("00") : QVariant()},
                             {"tipo_operacao", f.tipoOperacao ? QVariant(f.tipoOperacao)
                                               : card         ? QVariant("00")
                                                              : QVariant()},
                             {"imprimeadicional", false},
                             {"taxa_encargo", f.taxa},
                             // The acquirer the demo's card payments go through
                             // (a made-up CNPJ with valid check digits).
                             {"CNPJ_credenciadora", card ? QVariant("11222333000181") : QVariant()}});
    }
    // Every plan is credit-sale instalments. inicio_parcelamento_mes_atual is 1 exactly for the
    // monthly plans (tipo 1).
    for (const Plan& p : kPlans)
        db.insert("desdobra", {{"descricao", p.descricao},
                               {"parcelas", p.parcelas},
                               {"periodo", p.periodo},
                               {"partida", p.partida},
                               {"forma", kCreditForm},
                               {"tipo", p.tipo},
                               {"vencimento_dia", p.dia},
                               {"inicio_parcelamento_mes_atual", p.tipo == 1 ? 1 : 0},
                               {"aplicar_juro", p.juro},
                               {"com_entrada", p.entrada}});
}

QHash<QString, int> seedGroups(Database& db) {
    QStringList names;
    // Category groups come first, in category order. Scale groups are then added only when not
    // already listed, so a group shared with a category keeps the category's code.
    for (const demo::Category& c : demo::categories()) names << c.group;
    for (const demo::ScaleItem& s : demo::scaleItems())
        if (!names.contains(s.group)) names << s.group;
    QHash<QString, int> codes;
    for (const QString& n : names) {
        // Codes are 1, 2, 3 and so on in list order. Catalogue::add looks up these names to fill
        // grupo, and a name missing from the hash gives 0.
        codes.insert(n, int(codes.size()) + 1);
        db.insert("grupos", {{"codigo", codes.value(n)}, {"descricao", n}});
    }
    return codes;
}

// The service orders' lists: object types with the captions of their
// identifiers, order types, situations and services.
void seedObjectTypes(Database& db) {
    // Each object type names up to five identifier captions, and the types without a fifth or
    // fourth identifier leave those columns out.
    db.insert("id", {{"codigo", 1},
                     {"descricao", "VEICULO"},
                     {"id1", "PLACA"},
                     {"id2", "MARCA"},
                     {"id3", "MODELO"},
                     {"id4", "ANO"},
                     {"id5", "CHASSI"}});
    db.insert("id", {{"codigo", 2},
                     {"descricao", "ELETRODOMESTICO"},
                     {"id1", "MARCA"},
                     {"id2", "MODELO"},
                     {"id3", "NUMERO DE SERIE"},
                     {"id4", "VOLTAGEM"}});
    db.insert("id", {{"codigo", 3},
                     {"descricao", "FERRAMENTA"},
                     {"id1", "MARCA"},
                     {"id2", "MODELO"},
                     {"id3", "NUMERO DE SERIE"}});
    // What a new order is opened with: its types with their checklists,
    // the situations, the default object type, and the loose services the
    // counter sells.
    db.insert("chklst", {{"codigo", 1}, {"Descricao", "CONSERTO"}, {"id1", "DEFEITO"}, {"id2", "ACESSORIOS"}});
    // A chklst1 row belongs to the checklist with the same codigo: items 1 go with CONSERTO and
    // items 2 with REVISAO.
    db.insert("chklst", {{"codigo", 2}, {"Descricao", "REVISAO"}, {"id1", "KM"}});
    for (const char* item : {"LIGA", "ACESSORIOS CONFERIDOS", "SEM AVARIAS APARENTES"})
        db.insert("chklst1", {{"codigo", 1}, {"descricao", item}});
    for (const char* item : {"OLEO", "FREIOS", "PNEUS"}) db.insert("chklst1", {{"codigo", 2}, {"descricao", item}});
    db.insert("situacao", {{"codigo", 1}, {"descricao", "AGUARDANDO ORCAMENTO"}});
    db.insert("situacao", {{"codigo", 2}, {"descricao", "EM ANDAMENTO"}});
    db.insert("situacao", {{"codigo", 3}, {"descricao", "PRONTO"}});
    // Object type 2 is the ELETRODOMESTICO row inserted above.
    db.insert("configos", {{"tipo_objeto", 2}});
    db.insert("servicos", {{"codigo", 1}, {"descricao", "MAO DE OBRA - HORA TECNICA"}, {"valor", 80.0},
                           {"grupo", "MAO DE OBRA"}, {"subgrupo", "OFICINA"}});
    db.insert("servicos", {{"codigo", 2}, {"descricao", "INSTALACAO"}, {"valor", 45.0},
                           {"grupo", "MAO DE OBRA"}, {"subgrupo", "EXTERNO"}});
    db.insert("servicos", {{"codigo", 3}, {"descricao", "TAXA DE ENTREGA"}, {"valor", 10.0},
                           {"grupo", "TAXAS"}, {"subgrupo", "ENTREGA"}});
}

void seedProducts(Database& db, const Catalogue& catalogue) {
    // The values passed to exec must follow this column order exactly. There are 27 columns, and
    // produto receives the search text built from reference, description, bar code, brand and
    // group.
    data::Prepared rows = db.prepareInsert("produtos", {"codigo",       "ref",
                                                        "descricao",    "un",
                                                        "barra",        "marca",
                                                        "ncm",          "custo",
                                                        "venda",        "minimo",
                                                        "medio",        "balanca",
                                                        "prateleira",   "similar",
                                                        "desconto",     "linha",
                                                        "produto",      "codigo_grupo",
                                                        "origem",       "cstpis_cofins",
                                                        "qtde",         "complemento1",
                                                        "complemento2", "CST_CSOSN_ICMS",
                                                        "CFOP",         "codigo_balanca",
                                                        "inteiro"});
    // Empty strings become NULL, so scale products have no bar code and plain products have no
    // complements.
    auto text = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    for (const Product& p : catalogue.products())
        rows.exec({p.codigo,
                   p.ref,
                   p.descricao,
                   p.un,
                   text(p.barra),
                   p.marca,
                   p.ncm,
                   p.custo,
                   p.venda,
                   p.minimo,
                   p.medio,
                   p.balanca,
                   p.prateleira,
                   text(p.similar),
                   p.desconto,
                   p.linha,
                   productSearchText({p.ref, p.descricao, p.barra, p.marca, p.linha}),
                   p.grupo,
                   0,
                   p.pisCofins,
                   p.qtde,
                   text(p.complemento1),
                   text(p.complemento2),
                   p.substitution ? "500" : "102",
                   p.substitution ? "405" : "102",
                   p.codigoBalanca ? QVariant(p.codigoBalanca) : QVariant(),
                   p.inteiro});

    // One prod1 row per part, each tied to the kit's code and carrying a copy of the part's
    // description, prices and group.
    const Product& kit = catalogue.basket();
    for (const auto& [code, qtde] : catalogue.basketParts()) {
        const Product& part = catalogue.at(code);
        db.insert("prod1", {{"produto", kit.codigo},
                            {"codigo", part.codigo},
                            {"ref", part.ref},
                            {"descricao", part.descricao},
                            {"un", part.un},
                            {"marca", part.marca},
                            {"qtde", double(qtde)},
                            {"custo", part.custo},
                            {"venda", part.venda},
                            {"codigo_linha", part.grupo},
                            {"linha", part.linha}});
    }
}

// Offers around today: running ones (a grocery, a drink, tomatoes by the
// kilo), finished ones and one still to come.
void seedOffers(Database& db, const Catalogue& catalogue) {
    // Dates are relative to the day the seed runs, so the running offers are current whenever the
    // demo is created.
    const QDate today = QDate::currentDate();
    auto firstOf = [&](const char* group) {
        return catalogue.find([group](const Product& p) { return p.linha == group; }).codigo;
    };
    // Takes the scale product with label code 1, which is the first entry of scaleItems.
    const qint64 tomato =
        catalogue.find([](const Product& p) { return p.codigoBalanca == 1; }).codigo;
    struct Offer {
        qint64 codigo;
        int from, to;  // days from today
    };
    // firstOf returns the first code of a group. The +1, +2 and +3 offsets pick the products that
    // many codes later, and catalogue.at throws if such a code does not exist.
    const Offer kOffers[] = {{firstOf("MERCEARIA"), -3, 30},
                             {firstOf("BEBIDAS"), -3, 30},
                             {tomato, 0, 6},
                             {firstOf("LIMPEZA") + 1, -60, -31},
                             {firstOf("FERRAGENS") + 2, -45, -15},
                             {firstOf("PAPELARIA") + 3, 10, 40}};
    for (const Offer& o : kOffers) {
        const Product& p = catalogue.at(o.codigo);
        // Scale products are reduced by 25% to the cent, and others by 10% to a shelf price, for
        // example 12.90 × 0.9 = 11.61, which becomes 11.90. An offer is active unless its last day
        // has passed, so the future offer is active too.
        db.insert("ofertas",
                  {{"codigo", p.codigo},
                   {"ref", p.ref},
                   {"venda", p.balanca ? cents(p.venda * 0.75) : shelfPrice(p.venda * 0.9)},
                   {"dti", today.addDays(o.from)},
                   {"hi", QTime(0, 0)},
                   {"dtf", today.addDays(o.to)},
                   {"hf", QTime(23, 59, 59)},
                   {"ativo", o.to >= 0}});
    }
}

// Fiscal data of every NCM sold: ICMS of Rio Grande do Sul (17%, 7% for
// the basic basket; 12% or 7% to other states), approximate tax rates for
// the consumer's receipt, and the Simples Nacional codes.
void seedFiscal(Database& db, const Catalogue& catalogue) {
    static const char* const kStates[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                          "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                          "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    static const QStringList kSouthEast = {"MG", "PR", "RJ", "SC", "SP"};
    QStringList done;
    // One cf row per distinct NCM. The first product in code order with that NCM supplies the
    // description, substitution flag and PIS/COFINS code.
    for (const Product& p : catalogue.products()) {
        if (done.contains(p.ncm)) continue;
        done << p.ncm;
        const double icms = basicBasket(p.ncm) ? 7.0 : 17.0;
        // For example, NCM 10063021 leaves remainder 47 when divided by 97, so federal is 4.2 +
        // 4.7 = 8.9, the external rate is 10.9 and the total with 7% ICMS is 15.9. The federal
        // rate always falls between 4.2 and 13.8.
        const double federal = 4.2 + double(p.ncm.toLongLong() % 97) / 10.0;
        data::Values v = {{"cf", p.ncm}, {"descricao", p.item}};
        for (const char* uf : kStates) {
            const QString s = QString::fromLatin1(uf);
            // RS gets the ICMS rate chosen above, the five states in kSouthEast get 12 and every
            // other state gets 7.
            v.push_back({s, s == "RS" ? icms : kSouthEast.contains(s) ? 12.0 : 7.0});
        }
        v.push_back({"IRS", icms});
        v.push_back({"IVRS", p.substitution ? 45.0 : 0.0});
        v.push_back({"RRS", 0.0});
        v.push_back({"ibpt_aliq_interna", federal});
        v.push_back({"ibpt_aliq_externa", federal + 2.0});
        v.push_back({"IBPT_Trib_Fed", federal});
        v.push_back({"IBPT_Trib_Est", icms});
        v.push_back({"IBPT_Trib_Mun", 0.0});
        v.push_back({"IBPT_Trib_Total", federal + icms});
        v.push_back({"ICMS_CST_CSOSN", p.substitution ? "500" : "102"});
        v.push_back({"CFOP", p.substitution ? "405" : "102"});
        v.push_back({"PIS_Aliq", 0.0});
        v.push_back({"COFINS_Aliq", 0.0});
        v.push_back({"PIS_COFINS_CST", p.pisCofins});
        db.insert("cf", v);
    }
}

// NFC-e settings for the tax authority's homologation environment, with a
// made-up consumer security code: the shop replaces it with its own.
void seedFiscalSettings(Database& db) {
    db.insert("confignf",
              {{"operacao", 0},  // homologation
               {"serie", ""},
               {"crt", 0},  // Simples Nacional
               {"obs1", "DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL"},
               {"obs2", "NAO GERA DIREITO A CREDITO FISCAL DE ICMS"},
               {"tributos_nacionais", 31.45},
               {"NFCE_token", "DEMO0000HOMOLOGACAO0000000000000001"},
               {"NFCE_id_token", "000001"},
               {"NFCE_Motivo_Cancelamento", "VENDA CANCELADA A PEDIDO DO CLIENTE"},
               {"NFCE_Emitir_Contingencia", true},
               {"NFCe_Servicos_forma", 1},
               {"NFCe_Despesas_forma", 1},
               {"NFCe_NCM_Servicos", "00000000"},
               {"NFCe_NCM_Despesas", "00000000"},
               {"NFCe_NCM_produtos", "00000000"},
               {"NFCE_ST_Cfop", "405"},
               {"NFCE_ST_Cst", "500"},
               {"NFCE_sem_ST_Cfop", "102"},
               {"NFCE_sem_ST_Cst", "102"},
               {"NFCE_Serie", 1},
               {"smtp_porta", 587},
               {"smtp_ssl", false},
               {"smtp_tls", true},
               {"WQ_Lancar_Turno_detalhado", false}});
}

void seedCompany(Database& db, int lastCustomer, qint64 lastProduct) {
    const demo::City& home = demo::cities().front();
    // CLI_Numero_sequencial and PROD_Numero_sequencial start at the last codes seeded, while every
    // other counter starts at 0.
    db.insert("sistema", {{"codigo", 1},
                          {"fantasia", "ARMAZEM DO BAIRRO"},
                          {"razao", "ARMAZEM DO BAIRRO COMERCIO DE VARIEDADES LTDA"},
                          {"cnpj", cnpj(kShopCnpjBase)},
                          {"ie", ieRS("096123456")},
                          {"endereco", "AV. ASSIS BRASIL"},
                          {"nro", "1234"},
                          {"complemento", "LOJA 2"},
                          {"bairro", "PASSO D'AREIA"},
                          {"cidade", QString::fromUtf8(home.name)},
                          {"uf", "RS"},
                          {"cep", "91010-004"},
                          {"telefone", kPhone},
                          {"email", "contato@armazemdobairro.com.br"},
                          {"pagina", "www.armazemdobairro.com.br"},
                          {"juro", 2.5},   // % a month on instalment plans
                          {"mora", 3.0},   // % a month on late receivables
                          {"multa", 2.0},  // % fine on late receivables
                          {"tolerancia", 3},
                          {"movimento", 0},
                          {"contacaixa", 1},
                          {"contasangria", 2},
                          {"nf", 0},
                          {"filial", kBranch},
                          {"ccvenda", int(ccVendas)},
                          {"cccompra", int(ccCompras)},
                          {"ccdespesas", int(ccDespesas)},
                          {"cccaixa", int(ccCaixa)},
                          {"ccfinanceiras", int(ccFinanceiras)},
                          {"numero_nfce", 0},
                          {"desc_compl1_prod", "COR"},
                          {"desc_compl2_prod", "TAMANHO"},
                          // Labels of the scale: "2", five digits of codigo_balanca, a
                          // zero, the total in cents over five digits, the check digit.
                          {"balanca_mascara_leitura", "2CCCCC0TTTTTD"},
                          {"OS_Numero_sequencial", 0},
                          {"CUPOM_Numero_sequencial", 0},
                          {"CLI_Numero_sequencial", lastCustomer},
                          {"CR_Numero_sequencial", 0},
                          {"PROD_Numero_sequencial", lastProduct},
                          {"COMPRA_Numero_sequencial", 0},
                          {"NFCe_Numero_sequencial", 0},
                          {"nome", "ARMAZEM DO BAIRRO"},
                          {"fone", kPhone}});
}

// --- The terminal ---------------------------------------------------------------

// Two receipt printers. Commands are decimal byte values each after a "#".
void seedPrinters(Database& db) {
    struct Model {
        const char* descricao;
        int largura, comprimido, avanco;
    };
    // The two models share every command and differ only in normal width, compressed width and
    // paper feed.
    const Model kModels[] = {{"ESC/POS 80MM 48 COLUNAS (EPSON TM-T20)", 48, 64, 4},
                             {"ESC/POS 80MM 42 COLUNAS", 42, 56, 3}};
    for (const Model& m : kModels)
        db.insert("iescpos",
                  {{"descricao", m.descricao},
                   {"gaveta", "#27#112#0#25#250"},
                   {"guilhotina", "#29#86#1"},
                   {"barras", "#29#104#80#29#72#2#29#107#2"},  // EAN-13, digits below
                   {"avanco", m.avanco},
                   {"beep", "#27#66#2#1"},
                   {"ativa_negrito", "#27#69#1"},
                   {"desativa_negrito", "#27#69#0"},
                   {"ativa_comprimido", "#27#77#1"},
                   {"desativa_comprimido", "#27#77#0"},
                   {"ativa_expandido", "#29#33#17"},
                   {"desativa_expandido", "#29#33#0"},
                   {"qrcode", "#29#40#107#4#0#49#65#50#0#29#40#107#3#0#49#67#4"},
                   {"largura", m.largura},
                   {"inicializar", "#27#64#27#116#16"},  // reset, Windows-1252 characters
                   {"largura_comprimido", m.comprimido}});
}

void seedTerminal(Database& db) {
    seedPrinters(db);
    // One configs row for the terminal program with password entry switched on.
    db.insert("configs", {{"programa", "VENDA"}, {"senha", true}});
    const data::Values settings = {
        {"preview", true},
        {"idpdv1", "PEDIDO"},
        {"idpdv2", "OBRA"},
        {"idpdv3", "PLACA"},
        {"idpdv4", "REQUISICAO"},
        {"nfce_preview", false},
        {"NFCE_Nome_impressora_padrao", "BALCAO80"},
        {"NFCE_Modelo_de_DANFCE", 2},
        {"NFCE_Modelo_de_Impressora_ESC_POS", 3},
        {"NFCE_Avanco_Impressora_ESC_POS", 4},
        {"WQ_Nome_Impressora_80mm", "BALCAO80"},
        {"WQ_Impressora_modelo", 1},
        {"WQ_Solicitar_Vendedor", false},
        {"WQ_Solicitar_Cliente", false},
        {"tipo_certificado", 1},
        {"Balanca_Checkout_modelo", 0},
        {"Balanca_Checkout_porta", "/dev/ttyUSB0"},
        {"Balanca_Checkout_porta_Baud", 9600},
        {"Balanca_Checkout_Data_bits", 8},
        {"Balanca_Checkout_Paridade", 0},
        {"Balanca_Checkout_Stop_bits", 1},
        {"Balanca_Checkout_intervalo", 200},
        {"Balanca_Checkout_Handshack", 0},
        {"WQ_Emitir_NFCe_Automatico", false},
        {"WQ_Imprimir_Cupom_Automatico", false},
        {"WQ_Fechar_Tela_de_Fim_Automatico", false},
        {"WQ_Usar_Logo_na_Tela", false},
        {"WQ_Fechar_Tela_Documentos", false},
        {"NFCE_Processar_Pendecias_Automaticamente", false},
        {"WQ_formatroca", kReturnForm},
        {"WQ_formatroco", kCashForm},
        {"WQ_baixarestoqueprevenda", false},
        {"WQ_prevenda", false},
        {"WQ_mostrar_custo_no_WQ", false},
        {"WQ_Atualizar_Preco_Produtos_em_inventario", false},
        {"WQ_formaoperacao", 0},
        {"WQ_Ativar_Conferencia_de_PreVenda", false},
        {"WQ_Editar_Valor_de_Venda", false},
        {"WQ_Mostrar_Mensagem_Estoque_baixo", true},
        {"WQ_Senha_Vender_Sem_Estoque", true},
        {"WQ_Habilitar_Range_Codigo_de_Barras", true},
        {"WQ_Processar_Receitas_Geral", false},
        {"WQ_Nao_Controlar_Limite_vl_minimo", false},
        {"WQ_Largura_Danfce", 280},
        {"WQ_Editar_Taxa_Encargos", true},
        {"WQ_Imprimir_Codigo_de_Barra_Comprovante", false},
        {"PREVENDA_Imprimir_Cod_Barras", true},
        {"CAMERA_qualidade", 80},
        {"WQ_infos_prod", false},
        {"alerta_aniver", 1},
        {"nfce_segunda_via", false},
    };
    // When path already has rows, every row is overwritten with these settings, because the
    // condition is 1=1. Otherwise a single row is inserted.
    if (db.scalar("SELECT count(*) FROM path").toInt() > 0)
        db.update("path", settings, "1=1");
    else
        db.insert("path", settings);
}

void removeDatabaseFile(const QString& file) {
    // Removes the database file and the SQLite journal and WAL side files. Files that are not
    // there are skipped, because QFile::remove only returns false for them.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(file + suffix);
}

}  // namespace

void seedDemoShared(data::Database& banco) {
    {
        // Everything in the shared database is seeded in one transaction, and tx.commit() is
        // reached only when every step returns without throwing.
        data::Transaction tx(banco);
        seedCostCentres(banco);
        seedAccess(banco);
        seedCities(banco);
        // Customers come before payment forms because the typed-card form needs the network's
        // customer code.
        const auto [lastCustomer, network] = seedCustomers(banco);
        seedPaymentForms(banco, network);
        const QHash<QString, int> groups = seedGroups(banco);
        seedObjectTypes(banco);
        // Groups must be seeded first because the catalogue maps group names to their codes. The
        // catalogue must exist before the products, offers, fiscal rows and company counters that
        // read it.
        const Catalogue catalogue(groups);
        seedProducts(banco, catalogue);
        seedOffers(banco, catalogue);
        seedFiscal(banco, catalogue);
        seedFiscalSettings(banco);
        seedCompany(banco, lastCustomer, catalogue.products().back().codigo);
        tx.commit();
    }
    // Runs after the transaction block has closed and the seed has been committed.
    data::resyncKeySequences(banco, "banco");
}

void seedDemoShop(data::Database& banco, data::Database& dblocal) {
    seedDemoShared(banco);
    // The local database has its own transaction, begun only after the shared seed has committed.
    data::Transaction tx(dblocal);
    seedTerminal(dblocal);
    tx.commit();
}

bool createDemoShop(const QString& folder, QTextStream& log) {
    const QDir dir(QDir(folder).absolutePath());
    const QString localFile = dir.filePath(app::kLocalDatabaseFile);
    const QString dados = dir.filePath("dados");
    const QString sharedFile = QDir(dados).filePath(app::kSharedDatabaseFile);
    // If either database file already exists, the function returns false without creating or
    // changing anything.
    if (QFile::exists(localFile) || QFile::exists(sharedFile)) return false;
    // The data folder with its "documentos", where the customer and product
    // notes are kept as files (written directly in local mode).
    if (!QDir().mkpath(dados) || !QDir(dados).mkpath("documentos"))
        throw std::runtime_error("cannot create the folder " + dados.toStdString());
    // Any exception from here on deletes both database files with their side files and is then
    // rethrown. The folders made above are not removed.
    try {
        // The local database is opened in the chosen folder itself, while the shared one lives in
        // its dados subfolder.
        auto dblocal = app::Tdm::openLocal(dir.path());
        data::ConnectionSettings s;
        s.backend = data::Backend::SQLite;
        s.file = sharedFile;
        auto banco = Database::open(s);
        // The shared schema is applied before seeding, because every seeder inserts into tables
        // that must already exist.
        data::applySchema(*banco, banco->catalog(), "banco");
        seedDemoShop(*banco, *dblocal);

        log << "demo shop created in " << dir.path() << "\n"
            << "  shared database: " << sharedFile << "\n"
            << "  products: " << banco->scalar("SELECT count(*) FROM produtos").toInt()
            << ", customers: " << banco->scalar("SELECT count(*) FROM cliente").toInt()
            << ", payment forms: " << banco->scalar("SELECT count(*) FROM formas").toInt() << "\n";
        // Lists each employee's user name, password and badge code in code order, so the operator
        // can log in to the new shop.
        for (const auto& r :
             banco->select("SELECT codenome, senha, id FROM funcion ORDER BY codigo"))
            log << "  user " << r.at(0).toString() << ", password " << r.at(1).toString()
                << ", badge " << r.at(2).toString() << "\n";
        log.flush();
    } catch (...) {
        removeDatabaseFile(sharedFile);
        removeDatabaseFile(localFile);
        throw;
    }
    return true;
}

}  // namespace balcora::admin
