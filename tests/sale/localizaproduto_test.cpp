// Product lookup from the code field: the lookup order, the search screen
// on several matches, scale labels, customer cards, receivable and payable
// titles, the low-stock message.

#include "sale/etiquetabalanca.h"
#include "vendafixture.h"

namespace balcora::saletest {
namespace {

class Lookup : public VendaFixture {
protected:
    // Codes of the products of `filtro`, as the search screen would list them.
    std::vector<int> codigosDo(const FiltroProdutos& f) {
        // Runs the filter's condition with its bound parameters against produtos and returns the
        // matching codes ordered by code. A test can then compare what a search screen would show
        // as a plain, order-stable list.
        std::vector<int> out;
        for (const auto& r : db().select("SELECT codigo FROM produtos WHERE " + f.condicao + " ORDER BY codigo", f.params))
            out.push_back(r.at(0).toInt());
        return out;
    }
    // Reopens the sale after changing the setting, so the lookups that follow run with the code
    // range on.
    void rangeLigado() {
        config.rangeCodigoDeBarras = true;
        abreVenda();
    }
};

TEST_P(Lookup, BarCodeComesBeforeReferenceAndReferenceBeforePrefixes) {
    // porBarra's barcode equals porRef's reference, so "7891" shows whether barcodes are tried
    // before references. "ZETA" is only a prefix of porRef2's ref2, so it reaches the prefix step.
    const int porBarra = produto({.ref = "X", .venda = 1, .barra = "7891"});
    const int porRef = produto({.ref = "7891", .venda = 2});
    const int porRef2 = produto({.ref = "Q", .venda = 3, .ref2 = "ZETA-9"});
    struct Caso {
        QString texto;
        int codigo;
    } casos[] = {{"7891", porBarra}, {"X", porBarra}, {"Q", porRef2}, {"ZETA", porRef2}};
    // novoprod clears the item between cases; otherwise each expectation would read the product
    // left by the previous text.
    for (const auto& c : casos) {
        const auto r = localiza->edtrefEnter(c.texto);
        ASSERT_EQ(r.tipo, ResultadoCodigo::Produto) << c.texto.toStdString();
        EXPECT_EQ(venda->item().Venda_Produto_Codigo, c.codigo) << c.texto.toStdString();
        venda->novoprod();
    }
    (void)porRef;
    // No search screen was opened, so every text resolved to exactly one product on its own.
    EXPECT_TRUE(telas.filtros.empty());
}

TEST_P(Lookup, SeveralReferencesOpenTheSearchScreenOnThem) {
    // "ABC" is a prefix of ABC1's ref and, ignoring case, of the second product's ref1, but not of
    // "AB". Exactly two products qualify, and the screen must open on those two.
    const int abc1 = produto({.ref = "ABC1", .venda = 1});
    const int abc2 = produto({.ref = "XYZ", .venda = 2, .ref1 = "abc2"});
    produto({.ref = "AB", .venda = 3});
    // Scripts the search screen's answer: the next screen opened returns abc2 as if the operator
    // had picked it.
    telas.pesquisas = {abc2};
    const auto r = localiza->edtrefEnter("ABC");
    ASSERT_EQ(telas.filtros.size(), 1u);
    EXPECT_EQ(codigosDo(telas.filtros[0]), (std::vector<int>{abc1, abc2}));
    EXPECT_EQ(r.tipo, ResultadoCodigo::Produto);
    EXPECT_EQ(venda->item().Venda_Produto_Codigo, abc2);
    // A product chosen on the screen sends focus to the quantity field.
    EXPECT_EQ(r.foco, Foco::Quantidade);

    // Leaving the search screen with Esc takes nothing, and says nothing:
    // the operator saw the products were there.
    telas.pesquisas = {0};
    const auto antes = prompt.mostrados().size();
    EXPECT_EQ(localiza->edtrefEnter("ABC").tipo, ResultadoCodigo::NaoEncontrado);
    EXPECT_EQ(prompt.mostrados().size(), antes) << prompt.mostrados().join('\n').toStdString();
    EXPECT_TRUE(venda->item().ref.isEmpty());
    // A text that matches nothing still says so.
    prompt.esperaAlerta("O ítem solicitado não foi encontrado ?");
    EXPECT_EQ(localiza->edtrefEnter("NADA").tipo, ResultadoCodigo::NaoEncontrado);
    // A product not found gives no beep, unlike the unknown customer card below, which beeps once.
    EXPECT_EQ(prompt.beeps(), 0);
    EXPECT_EQ(venda->item().Venda_Produto_Codigo, 0);
}

TEST_P(Lookup, WildcardsInTheTypedTextAreLiteral) {
    // This reference literally contains % and _. AXBY2 would match if they acted as SQL wildcards,
    // and A!B checks that the escape character itself is taken literally.
    const int literal = produto({.ref = "A%B_1", .venda = 1});
    produto({.ref = "AXBY2", .venda = 1});
    produto({.ref = "A!B", .venda = 1});
    EXPECT_EQ(codigosDo(localiza->filtroReferencias("A%B_")), (std::vector<int>{literal}));
    // Only A!B starts with "A!", so exactly one code is expected.
    EXPECT_TRUE(codigosDo(localiza->filtroReferencias("A!")).size() == 1);
    // The quotes stay part of the searched text. No product has such a reference, so the filter
    // yields nothing rather than a condition that holds for every row.
    EXPECT_TRUE(codigosDo(localiza->filtroReferencias("X' OR '1'='1")).empty());
}

TEST_P(Lookup, WordSearchWhenNoReferenceMatches) {
    // Every typed word must occur somewhere in the product. caboes has CABO only inside CABOS and
    // USB only inside its brand, yet it matches; C3 lacks USB and C4 lacks CABO.
    const int cabo = produto({.ref = "C1", .descricao = "CABO USB 2M", .venda = 10});
    const int caboes = produto({.ref = "C2", .descricao = "CABOS DE REDE", .venda = 11, .marca = "USBLINK"});
    produto({.ref = "C3", .descricao = "CABO HDMI", .venda = 12});
    produto({.ref = "C4", .descricao = "MOUSE USB", .venda = 13});
    telas.pesquisas = {caboes};
    // No reference starts with "CABO USB", so the lookup falls back to the word search, which
    // finds two products and opens the screen.
    EXPECT_EQ(localiza->edtrefEnter("CABO USB").tipo, ResultadoCodigo::Produto);
    ASSERT_EQ(telas.filtros.size(), 1u);
    EXPECT_EQ(codigosDo(telas.filtros[0]), (std::vector<int>{cabo, caboes}));
    EXPECT_EQ(venda->item().Venda_Produto_Codigo, caboes);
    venda->novoprod();

    // One match is taken at once.
    EXPECT_EQ(localiza->edtrefEnter("HDMI CAB").tipo, ResultadoCodigo::Produto);
    EXPECT_EQ(venda->item().descricao, "CABO HDMI");
    // Word order does not matter, and a single match opens no screen, so the filter count stays at
    // 1.
    EXPECT_EQ(telas.filtros.size(), 1u);

    // buscaprodutotexto orders by description.
    telas.pesquisas = {cabo};
    EXPECT_TRUE(localiza->buscaprodutotexto("USB").has_value());
    // USB is found in CABO USB 2M and MOUSE USB by description, and in CABOS DE REDE by its brand:
    // three in all.
    EXPECT_EQ(codigosDo(telas.filtros.back()).size(), 3u);
}

TEST_P(Lookup, EmptyFieldAndDotOpenTheScreens) {
    // Both products share one similar code, so the similar screen that "." opens while a is the
    // item can offer b.
    const int a = produto({.ref = "A", .venda = 1, .similar = "000010"});
    const int b = produto({.ref = "B", .venda = 2, .similar = "000010"});
    telas.pesquisas = {a};
    EXPECT_EQ(localiza->edtrefEnter("").tipo, ResultadoCodigo::Produto);
    // An empty field opens the general search screen, and its filter must be empty.
    EXPECT_TRUE(telas.filtros.back().vazio());
    EXPECT_EQ(venda->item().Venda_Produto_Similar, "000010");

    telas.similaresResp = {b};
    // "." opens the similar-products screen, and its scripted answer b becomes the item.
    EXPECT_EQ(localiza->edtrefEnter(".").tipo, ResultadoCodigo::Produto);
    EXPECT_EQ(venda->item().Venda_Produto_Codigo, b);

    telas.similaresResp = {0};
    // Closing that screen without a choice gives Nada rather than NaoEncontrado.
    EXPECT_EQ(localiza->edtrefEnter(".").tipo, ResultadoCodigo::Nada);

    telas.pesquisas = {0};
    // Blanks count as an empty field: the search screen opens, and its Esc also gives Nada.
    EXPECT_EQ(localiza->edtrefEnter("  ").tipo, ResultadoCodigo::Nada);
}

TEST_P(Lookup, FastModePriceCheckDecidesTheItem) {
    modoRapido();
    produto({.ref = "SUCO", .venda = 5});
    for (bool vende : {true, false}) {
        // The price-check flag is set before each lookup, so fast mode asks through
        // telas.consultas whether to sell instead of adding straight away.
        venda->item().Venda_Produto_Consulta = true;
        telas.consultas = {vende};
        const auto r = localiza->edtrefEnter("SUCO");
        // An answer of true adds the product and false only shows it. Either way the item is left
        // empty and the flag is reset, so the next scan starts over.
        EXPECT_EQ(r.itemAdicionado, vende);
        EXPECT_EQ(venda->item().Venda_Produto_Codigo, 0);  // added or cleared
        EXPECT_FALSE(venda->item().Venda_Produto_Consulta);
    }
    // Only the pass that answered true wrote a line.
    EXPECT_EQ(linhasVenda().size(), 1u);
}

TEST_P(Lookup, ScaleLabelGivesTheQuantityOfItsAmount) {
    // Worked example: the label's code digits give 12 and its total digits give 15,00. The
    // quantity is 15,00 / 40 = 0,375 and the subtotal 15,000.
    const int queijo = produto({.ref = "QUEIJO", .venda = 40, .codigo_balanca = 12});
    const QString etiqueta = ean("200012001500");
    const auto r = localiza->edtrefEnter(etiqueta);
    ASSERT_EQ(r.tipo, ResultadoCodigo::Produto);
    // The quantity comes from the label, so focus skips to the discount field.
    EXPECT_EQ(r.foco, Foco::Desconto);
    EXPECT_EQ(venda->item().Venda_Produto_Codigo, queijo);
    EXPECT_EQ(venda->item().textoQtde(), "0,375");
    EXPECT_EQ(venda->item().textoSubtotal(), "15,000");
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    EXPECT_EQ(venda->totais().textoTotal(), "15,00");

    // Fast mode adds it at once, with a quantity of three decimals.
    modoRapido();
    produto({.ref = "PRESUNTO", .venda = 7, .codigo_balanca = 13});
    EXPECT_TRUE(localiza->edtrefEnter(ean("200013001000")).itemAdicionado);
    // 10,00 / 7 = 1,428571…, stored as 1,429 with three decimals.
    EXPECT_EQ(milesimos(linhasVenda().back()["qtde"]), 1429);  // 10,00 / 7,000
}

TEST_P(Lookup, ScaleLabelsThatCannotBeSold) {
    // A product with price 0 is found by its scale code but refused with its own alert, not
    // reported as not found; the item stays empty.
    produto({.ref = "BRINDE", .venda = 0, .codigo_balanca = 14});
    prompt.esperaAlerta("Etiqueta de balança recusada");
    EXPECT_EQ(localiza->edtrefEnter(ean("200014001500")).tipo, ResultadoCodigo::Nada);
    EXPECT_EQ(venda->item().Venda_Produto_Codigo, 0);

    prompt.esperaAlerta("O ítem solicitado não foi encontrado ?");
    // Scale code 99 belongs to no product, so this is an ordinary not-found.
    EXPECT_EQ(localiza->edtrefEnter(ean("200099001500")).tipo, ResultadoCodigo::NaoEncontrado);

    // An 11-character mask cannot be laid over the 13-digit label, so decoding fails. The typed
    // label stays in the code field and no line is written.
    db().exec("UPDATE sistema SET balanca_mascara_leitura=?", {"2CCCCC0TTTT"});
    prompt.esperaAlerta("Codificação inválida!");
    const QString etiqueta = ean("200014001500");
    EXPECT_EQ(localiza->edtrefEnter(etiqueta).tipo, ResultadoCodigo::Nada);
    EXPECT_EQ(venda->item().ref, etiqueta);
    EXPECT_TRUE(linhasVenda().empty());
}

TEST(ScaleLabel, MaskLettersPlaceEachPart) {
    struct Caso {
        const char* mascara;
        QString etiqueta;
        int codigo;
        double peso, total;
    } casos[] = {
        {"2CCCCC0TTTTTD", ean("200012001500"), 12, 0, 15.00},
        {"2CCCCPPPPPPTD", ean("200340012501"), 34, 1.25, 0.01},
        {"2ccccc0tttttd", ean("200012001500"), 12, 0, 15.00},
    };
    // Worked example: with 2CCCCPPPPPPTD the label 200340012501 splits into 0034 (code 34), 001250
    // (weight 1,250, three decimals) and 1 (total 0,01, in cents). Lowercase letters place the
    // same parts as uppercase ones.
    for (const auto& c : casos) {
        const auto e = decodificaEtiqueta(c.mascara, c.etiqueta);
        ASSERT_TRUE(e.has_value()) << c.mascara;
        EXPECT_EQ(e->codigo, c.codigo) << c.mascara;
        EXPECT_DOUBLE_EQ(e->peso, c.peso) << c.mascara;
        EXPECT_DOUBLE_EQ(e->total, c.total) << c.mascara;
    }
    QString erro;
    // This mask has no D for the check digit and is one character shorter than the label. The
    // failure is reported through the optional error string.
    EXPECT_FALSE(decodificaEtiqueta("2CCCCC0TTTTT", ean("200012001500"), &erro));
    EXPECT_EQ(erro, "Codificação inválida!");
    EXPECT_TRUE(ehEtiquetaBalanca(ean("200012001500")));
    EXPECT_FALSE(ehEtiquetaBalanca("2000120015009"));  // wrong check digit
}

TEST_P(Lookup, CustomerCardChoosesTheCustomer) {
    rangeLigado();
    // With the range on, this code is read as a customer card and must select customer 7.
    const QString cartao = ean("540100000007");
    const auto r = localiza->edtrefEnter(cartao);
    EXPECT_EQ(r.tipo, ResultadoCodigo::Cliente);
    EXPECT_TRUE(r.clienteMudou);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 7);
    EXPECT_EQ(venda->Venda_Nome_Cliente, "JOANA SILVA");
    EXPECT_EQ((*r.cliente)["codigo"].toInt(), 7);
    // A customer card leaves the code field empty, and nothing is sold.
    EXPECT_TRUE(venda->item().ref.isEmpty());

    prompt.esperaAlerta("O cliente solicitado não foi encontrado !");
    EXPECT_EQ(localiza->edtrefEnter(ean("540100000099")).tipo, ResultadoCodigo::Nada);
    // Unlike a product not found, a missing customer beeps once.
    EXPECT_EQ(prompt.beeps(), 1);
}

TEST_P(Lookup, WithoutTheRangeTheTerminalsCodesAreProducts) {
    const QString cartao = ean("540100000007");
    // The same code is registered as a product's barcode. With the range off it is an ordinary
    // barcode, and the sale's customer stays 0.
    const int p = produto({.ref = "ETIQ", .venda = 1, .barra = cartao});
    EXPECT_EQ(localiza->edtrefEnter(cartao).tipo, ResultadoCodigo::Produto);
    EXPECT_EQ(venda->item().Venda_Produto_Codigo, p);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 0);
}

TEST_P(Lookup, PreSaleCodesWaitForTheirHook) {
    rangeLigado();
    const QString id = ean("520000000042");
    // With no prevenda hook set, the code is reported as unhandled and left in the field.
    EXPECT_EQ(localiza->edtrefEnter(id).tipo, ResultadoCodigo::PreVendaNaoTratada);
    EXPECT_EQ(venda->item().ref, id);
    QString visto;
    // The hook receives the whole scanned code, and its result becomes the lookup's result.
    localiza->prevenda = [&](const QString& codigo) {
        visto = codigo;
        ResultadoCodigo r;
        r.tipo = ResultadoCodigo::PreVenda;
        return r;
    };
    EXPECT_EQ(localiza->edtrefEnter(id).tipo, ResultadoCodigo::PreVenda);
    EXPECT_EQ(visto, id);
}

class Titles : public Lookup {
protected:
    // Titles need the code range, so SetUp turns it on and grants operator 1 accesses 227 and 252.
    // Returning early after a skip or fatal failure keeps it from working on a fixture that did
    // not open.
    void SetUp() override {
        Lookup::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        rangeLigado();
        db().insert("acessos", {{"codigo", 1}, {"acesso", 227}});
        db().insert("acessos", {{"codigo", 1}, {"acesso", 252}});
    }
    // Inserts an open receivable and returns its document code: "51" plus nro padded to 10 digits,
    // passed through ean(), e.g. 501 gives ean("510000000501"). Every title gets 3 % interest and
    // a 2 % fine.
    QString receber(int nro, int cliente, double valor, QDate vencimento, bool baixado = false,
                    bool anulado = false) {
        const QString doc = ean(QString("51%1").arg(nro, 10, 10, QChar('0')));
        db().insert("cr", {{"nro", nro}, {"codigo", cliente}, {"nome", cliente == 7 ? "JOANA SILVA" : "PEDRO SOUZA"},
                           {"documento", doc}, {"valor", valor}, {"vencimento", vencimento}, {"jurop", 3.0},
                           {"multap", 2.0}, {"baixado", baixado}, {"anulado", anulado}});
        return doc;
    }
    // Same for a payable, with the prefix "53"; its description becomes the item's description
    // when scanned.
    QString pagar(int nro, int cliente, double valor) {
        const QString doc = ean(QString("53%1").arg(nro, 10, 10, QChar('0')));
        db().insert("cp", {{"nro", nro}, {"codigo", cliente}, {"nome", "JOANA SILVA"}, {"documento", doc},
                           {"descricao", "VALE COMPRAS DE TROCO"}, {"valor", valor}, {"baixado", false}});
        return doc;
    }
};

TEST_P(Titles, AnOverdueReceivableIsChargedAtItsCorrectedValue) {
    // Due ten days before the fixture's date; the expected VENC.24/02/2024 puts that date at
    // 05/03/2024.
    const QString doc = receber(501, 7, 100, agora.date().addDays(-10));
    const auto r = localiza->edtrefEnter(doc);
    ASSERT_EQ(r.tipo, ResultadoCodigo::TituloReceber);
    EXPECT_EQ(r.foco, Foco::Desconto);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 7);
    EXPECT_EQ(venda->Venda_Nome_Cliente, "JOANA SILVA");
    const auto& it = venda->item();
    EXPECT_EQ(it.tipovenda, 1);
    EXPECT_EQ(it.textoValor(), "103,000");  // 100 + 1,00 interest + 2,00 fine
    // The minimum stays at the nominal value, without interest or fine.
    EXPECT_EQ(it.Venda_Produto_Vl_Minimo, 100.0);
    EXPECT_EQ(it.descricao, "RECTO. " + doc + " VENC.24/02/2024");

    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    const auto l = linhasVenda().at(0);
    EXPECT_EQ(l["tipo"].toInt(), 1);
    EXPECT_EQ(l["codigo"].toInt(), 501);
    EXPECT_EQ(l["codigocli"].toInt(), 7);
    EXPECT_EQ(centavos(l["bruto"]), 10300);
    EXPECT_EQ(centavos(venda->totais().Venda_Total_CR), 10300);
    // Once the title is added, the item goes back to an ordinary sale (tipovenda 0).
    EXPECT_EQ(venda->item().tipovenda, 0);
    EXPECT_EQ(venda->linhas()[0].desc_tipo, "Rcto.Título");

    // Scanned again, it takes the place of its own line.
    localiza->edtrefEnter(doc);
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    // Still one line: the rescanned title replaces its own line instead of adding a second.
    EXPECT_EQ(linhasVenda().size(), 1u);
}

TEST_P(Titles, TitlesThatCannotBeTaken) {
    struct Caso {
        const char* que;
        QString codigo;
        const char* alerta;
        int cliente;  // the sale's customer before the scan (0: none)
    };
    // Only the last case has a customer set, so customer 8's title triggers the wrong-customer
    // alert.
    const Caso casos[] = {
        {"paid", receber(601, 7, 50, agora.date(), true), "O título solicitado não foi encontrado !!", 0},
        {"cancelled", receber(602, 7, 50, agora.date(), false, true), "O título solicitado não foi encontrado !!", 0},
        {"unknown", ean("510000000999"), "O título solicitado não foi encontrado !!", 0},
        {"another customer's", receber(603, 8, 50, agora.date()),
         "O título não é do cliente solicitado. Selecione o cliente adequado !!", 7},
    };
    for (const auto& c : casos) {
        // The customer is reset before each scan so no case inherits one chosen by the previous
        // case.
        venda->Venda_Codigo_Cliente = c.cliente;
        prompt.esperaAlerta(c.alerta);
        EXPECT_EQ(localiza->edtrefEnter(c.codigo).tipo, ResultadoCodigo::Nada) << c.que;
        EXPECT_TRUE(venda->item().ref.isEmpty()) << c.que;
        EXPECT_EQ(venda->item().tipovenda, 0) << c.que;
        // Checks that each case's alert was consumed before the next case queues another.
        prompt.verify();
    }
    // Without access 227 and no one to sign.
    db().exec("DELETE FROM acessos WHERE codigo=1 AND acesso=227");
    venda->Venda_Codigo_Cliente = 0;
    // The dialog asks for access 227; when it is cancelled, the refusal alert follows.
    prompt.esperaSenha(227, {Tentativa::cancela()}).esperaAlerta("Usuário não autorizado a realizar a operação !");
    EXPECT_EQ(localiza->edtrefEnter(receber(604, 7, 50, agora.date())).tipo, ResultadoCodigo::Nada);
}

TEST_P(Titles, APayableTitleIsPaidByOneVoucherLine) {
    const QString doc = pagar(701, 7, 25);
    const auto r = localiza->edtrefEnter(doc);
    ASSERT_EQ(r.tipo, ResultadoCodigo::TituloPagar);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 7);
    EXPECT_EQ(venda->item().descricao, "VALE COMPRAS DE TROCO");
    EXPECT_EQ(venda->Valor_CP, 25.0);
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    const auto l = linhasVenda().at(0);
    // Payable lines are tipo 10, with the value in liquido and 0 in bruto.
    EXPECT_EQ(l["tipo"].toInt(), 10);
    EXPECT_EQ(centavos(l["liquido"]), 2500);
    EXPECT_EQ(centavos(l["bruto"]), 0);
    EXPECT_EQ(venda->linhas()[0].cor, CorLinha::Amarelo);

    // However often the totals are computed, one payment line per title.
    venda->soma();
    venda->soma(true);
    // soma with and without its flag must still leave exactly one row in venda1 for the title.
    const auto pagamentos = dblocal().select("SELECT valor, vlnominal, forma, evento, numero, venc FROM venda1");
    ASSERT_EQ(pagamentos.size(), 1u);
    // The payment row holds minus the title's value, dated today and numbered by the document.
    EXPECT_EQ(centavos(pagamentos[0]["valor"]), -2500);
    EXPECT_EQ(centavos(pagamentos[0]["vlnominal"]), -2500);
    EXPECT_EQ(pagamentos[0]["forma"].toString(), "VALE COMPRAS");
    EXPECT_EQ(pagamentos[0]["evento"].toInt(), 0);
    EXPECT_EQ(pagamentos[0]["numero"].toString(), doc);
    EXPECT_EQ(pagamentos[0]["venc"].toDate(), agora.date());
    EXPECT_EQ(centavos(venda->totais().Venda_Total_CP), 2500);

    // The same title is not taken twice.
    prompt.esperaAlerta("O título solicitado já está na venda !!");
    EXPECT_EQ(localiza->edtrefEnter(doc).tipo, ResultadoCodigo::Nada);
    // The refused rescan leaves Valor_CP at 25, not 50.
    EXPECT_EQ(venda->Valor_CP, 25.0);

    // Other payment lines stay; the title's goes with its line.
    dblocal().insert("venda1", {{"forma", "DINHEIRO"}, {"evento", 0}, {"valor", 10.0}});
    prompt.esperaAlerta("Apagar o ítem selecionado ?!", true);
    ASSERT_TRUE(venda->apagaLinha(ultimaLinha()));
    const auto resto = dblocal().select("SELECT forma FROM venda1");
    ASSERT_EQ(resto.size(), 1u);
    EXPECT_EQ(resto[0]["forma"].toString(), "DINHEIRO");
}

TEST_P(Lookup, LowStockMessageVariants) {
    config.mostrarEstoqueBaixo = true;
    abreVenda();
    struct Caso {
        const char* que;
        double qtde, minimo, medio;
        bool busca, pesquisa;  // shown after a typed code / after the search screen
    } casos[] = {
        {"below the minimum", 2, 5, 12, true, true},
        {"at the minimum", 5, 5, 12, true, true},
        {"above the minimum", 6, 5, 12, false, false},
        {"no minimum, stock zero", 0, 0, 3, false, true},
        {"negative stock", -1, 5, 12, true, false},
    };
    // In each case the catalogue is rebuilt with one product, which is looked up once by typed
    // code and once through the search screen. The two paths warn under different conditions, e.g.
    // negative stock warns only on a typed code.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        db().exec("DELETE FROM produtos");
        const int p = produto({.ref = "ITEM", .venda = 1, .qtde = c.qtde, .minimo = c.minimo, .medio = c.medio});
        // The suggested quantity is medio − qtde, e.g. 12 − 2 = 10 in the first case. The search
        // screen's message puts a prefix before the same text.
        const QString sugestao = data::Valor2d(c.medio - c.qtde) + " unidades !";
        if (c.busca) prompt.esperaAlerta(sugestao);
        localiza->edtrefEnter("ITEM");
        prompt.verify();
        venda->novoprod();
        if (c.pesquisa) prompt.esperaAlerta("Estoque baixo - Sugestão de compra: " + sugestao);
        telas.pesquisas = {p};
        localiza->pesquisaProduto();
        prompt.verify();
        venda->novoprod();
    }
}

// Values another program wrote into the catalogue that are no amounts (an
// import that read a 400-digit price as infinity, a NaN): taking such a
// product, by code, in fast mode or from a scale label, is refused with a
// message naming it, and nothing is written.
TEST_P(Lookup, ProductsWhoseValuesAreNoAmountsAreRefusedByName) {
    // The backend decides how an out-of-range number is written: PostgreSQL takes quoted Infinity,
    // the other backend an overflowing literal.
    const bool pg = db().backend() == data::Backend::PostgreSQL;
    // Literals as the outside program wrote them, straight into the table.
    const QString infinito = pg ? "'Infinity'" : "9e999";
    const QString menosInfinito = pg ? "'-Infinity'" : "-9e999";
    struct Caso {
        const char* nome;
        QString sql;       // applied to product 900 (ref "RUIM", scale code 90)
        QString coluna;    // named in the message
        QString codigo;    // typed in the code field
        bool rapido = false;
    } casos[] = {
        {"an infinite price", "UPDATE produtos SET venda=" + infinito + " WHERE codigo=900", "venda",
         "RUIM"},
        {"the same in fast mode", "UPDATE produtos SET venda=" + infinito + " WHERE codigo=900",
         "venda", "RUIM", true},
        {"the same on a scale label", "UPDATE produtos SET venda=" + infinito + " WHERE codigo=900",
         "venda", ean("200090001500")},
        {"a stock of minus infinity", "UPDATE produtos SET qtde=" + menosInfinito + " WHERE codigo=900",
         "qtde", "RUIM"},
        {"a cost beyond the limit", "UPDATE produtos SET custo=1e300 WHERE codigo=900", "custo",
         "RUIM"},
        {"an infinite offer price",
         "INSERT INTO ofertas (codigo, venda, dti, hi, dtf, hf) VALUES (900, " + infinito +
             ", '2024-03-01', '00:00:00', '2024-03-31', '23:59:59')",
         "ofertas.venda", "RUIM"},
    };
    // Each case recreates product 900 at price 5 and clears the offers, then spoils one column, so
    // only that column can be named in the alert.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db().exec("DELETE FROM produtos");
        db().exec("DELETE FROM ofertas");
        produto({.codigo = 900, .ref = "RUIM", .descricao = "CAFE TORRADO", .venda = 5,
                 .codigo_balanca = 90});
        db().exec(c.sql);
        if (c.rapido) modoRapido();
        // The message carries the product code, its description and the spoiled column;
        // ofertas.venda names the offer table's column.
        prompt.esperaAlerta("Produto 900 - CAFE TORRADO: valor inválido no cadastro (" + c.coluna +
                            ") !");
        ResultadoCodigo r;
        // The lookup, and the fast-mode add, must not throw. The result is Nada, with focus back
        // on the code field.
        EXPECT_NO_THROW(r = localiza->edtrefEnter(c.codigo));
        prompt.verify();
        EXPECT_EQ(r.tipo, ResultadoCodigo::Nada);
        EXPECT_EQ(r.foco, Foco::Codigo);
        EXPECT_FALSE(venda->item().temProduto());
        EXPECT_TRUE(linhasVenda().empty());
    }
    if (pg) {
        // Only PostgreSQL keeps a NaN (SQLite stores it as null).
        db().exec("UPDATE produtos SET venda='NaN' WHERE codigo=900");
        prompt.esperaAlerta("valor inválido no cadastro (venda)");
        EXPECT_EQ(localiza->edtrefEnter("RUIM").tipo, ResultadoCodigo::Nada);
    }
}

// Instantiates the parameterized suite so its TEST_P cases run on both database backends.
BALCORA_ON_BOTH_BACKENDS(Lookup);
BALCORA_ON_BOTH_BACKENDS(Titles);

}  // namespace
}  // namespace balcora::saletest
