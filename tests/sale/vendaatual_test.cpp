// The sale in progress: item entry in both modes, the minimum price, the
// lines of `venda`, the totals, deleting and changing lines, a sale that
// outlives the terminal.

#include "sale/titulos.h"
#include "vendafixture.h"

namespace balcora::saletest {
namespace {

// VendaFixture as it stands, under its own name for the item-entry tests.
class ItemEntry : public VendaFixture {};

TEST_P(ItemEntry, FastModePreparationKeysShapeTheLine) {
    struct Caso {
        const char* que;
        std::vector<std::pair<QChar, QString>> teclas;
        double preco;
        qint64 qtde, liquido, bruto, desconto;  // thousandths; cents for the unit discount
    } casos[] = {
        {"3* then the code", {{'*', "3"}}, 4.0, 3000, 12000, 12000, 0},
        {"/ 10,00 then a product at 4,000", {{'/', "10,00"}}, 4.0, 2500, 10000, 10000, 0},
        {"- 10 on 1,995", {{'-', "10"}}, 1.995, 1000, 1796, 1995, 20},
        {"= 5 overrides the price", {{'=', "5"}}, 4.0, 1000, 5000, 5000, 0},
        {"* with a point, read as a comma", {{'*', "1.5"}}, 4.0, 1500, 6000, 6000, 0},
        {"* that is not a number gives 1", {{'*', "AB"}}, 4.0, 1000, 4000, 4000, 0},
    };
    db().insert("acessos", {{"codigo", 1}, {"acesso", 236}});  // discounts below the minimum
    modoRapido();
    // Each case starts with an empty sale and a single product, so the one line read back belongs
    // to that case.
    for (const auto& c : casos) {
        dblocal().exec("DELETE FROM venda");
        const QString barra = ean("789000000001");
        db().exec("DELETE FROM produtos");
        // Worked example: "/ 10,00" at 4,000 gives 2,5 units (2500 thousandths). "- 10" on 1,995
        // takes 0,1995, kept as 0,20 in cents, and leaves 1,796 in thousandths.
        produto({.ref = "P1", .venda = c.preco, .barra = barra});
        // The keys are applied before the code. Each must be accepted without putting anything
        // into the code field.
        for (const auto& [tecla, texto] : c.teclas)
            EXPECT_EQ(venda->teclaPreparacao(tecla, texto), Preparo::Tratada) << c.que;
        EXPECT_TRUE(venda->item().ref.isEmpty()) << c.que;
        const auto r = localiza->edtrefEnter(barra);
        EXPECT_TRUE(r.itemAdicionado) << c.que;
        const auto l = linhasVenda();
        ASSERT_EQ(l.size(), 1u) << c.que;
        EXPECT_EQ(milesimos(l[0]["qtde"]), c.qtde) << c.que;
        EXPECT_EQ(milesimos(l[0]["liquido"]), c.liquido) << c.que;
        EXPECT_EQ(milesimos(l[0]["bruto"]), c.bruto) << c.que;
        EXPECT_EQ(centavos(l[0]["desconto"]), c.desconto) << c.que;
        // The next item starts clean.
        EXPECT_EQ(venda->item().qtde, 1.0) << c.que;
        EXPECT_FALSE(venda->item().Venda_Definiu_Subtotal) << c.que;
    }
}

TEST_P(ItemEntry, PreparationKeysOutsideFastModeOrWithoutText) {
    EXPECT_EQ(venda->teclaPreparacao('-', "10"), Preparo::NaoTratada);  // item by item
    EXPECT_EQ(venda->teclaPreparacao('*', "2"), Preparo::Tratada);      // "*" works in both
    EXPECT_EQ(venda->item().qtde, 2.0);
    modoRapido();
    // In fast mode a key with no text is not taken, except +, which opens the search.
    EXPECT_EQ(venda->teclaPreparacao('*', ""), Preparo::NaoTratada);
    EXPECT_EQ(venda->teclaPreparacao('+', ""), Preparo::Pesquisa);
    EXPECT_EQ(venda->teclaPreparacao('-', "5"), Preparo::Tratada);
    EXPECT_TRUE(venda->item().descontoVisivel);
    // A discount of 0 hides the discount field again.
    EXPECT_EQ(venda->teclaPreparacao('-', "0"), Preparo::Tratada);
    EXPECT_FALSE(venda->item().descontoVisivel);
}

// A number of 100.000.000 or more (one a double cannot even hold among
// them) is refused where it is typed; the field keeps what it had.
TEST_P(ItemEntry, TypedValuesBeyondTheLimitAreRefused) {
    // Valid values go in first, so the refused inputs can be shown to leave them unchanged.
    venda->digitaQuantidade("3");
    venda->digitaPreco("99999999,999");
    for (const QString& texto : {QString("100000000"), QString(400, '9')}) {
        prompt.esperaAlerta("Valor acima do permitido (até 99.999.999,999) !");
        venda->digitaQuantidade(texto);
        prompt.esperaAlerta("Valor acima do permitido");
        // Leading zeros do not bring a value under the limit, and the decimal part does not
        // matter.
        venda->digitaPreco("000" + texto + ",5");
        prompt.verify();
    }
    EXPECT_EQ(venda->item().textoQtde(), "3,000");
    EXPECT_EQ(venda->item().textoValor(), "99.999.999,999");
    modoRapido();
    prompt.esperaAlerta("Valor acima do permitido");
    // The key still counts as handled even though its value was refused; the quantity stays at
    // 1,000.
    EXPECT_EQ(venda->teclaPreparacao('*', QString(400, '9')), Preparo::Tratada);
    EXPECT_EQ(venda->item().textoQtde(), "1,000");
}

TEST_P(ItemEntry, ItemByItemDiscountRoundsTheUnitDiscountToCents) {
    produto({.ref = "CANETA", .venda = 1.995});
    const auto r = localiza->edtrefEnter("CANETA");
    EXPECT_EQ(r.foco, Foco::Quantidade);
    EXPECT_EQ(venda->item().textoValor(), "1,995");
    venda->digitaQuantidade("2");
    // 10 % of 1,995 is 0,1995 per unit, kept as 0,20 in cents. The net unit price of 1,7955 rounds
    // to 1,796.
    venda->digitaDesconto("10");
    // The minimum is the catalogue price: the supervisor signs for it.
    prompt.esperaSenha(236, {Tentativa::digita("BETO", "9999")});
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    const auto l = linhasVenda().at(0);
    EXPECT_EQ(centavos(l["desconto"]), 20);
    EXPECT_EQ(milesimos(l["liquidou"]), 1796);  // 1,995 − 0,1995 with three decimals
    // Line totals: 2 × 1,796 = 3,592 net and 2 × 1,995 = 3,990 gross.
    EXPECT_EQ(milesimos(l["liquido"]), 3592);
    EXPECT_EQ(milesimos(l["bruto"]), 3990);
    EXPECT_EQ(l["tipo"].toInt(), 0);
    // After the signature, quemfez holds 2.
    EXPECT_EQ(operador.quemfez, 2);
    // The total 3,592 shows as 3,59, and the discount total is 2 × 0,20.
    EXPECT_EQ(venda->totais().textoTotal(), "3,59");
    EXPECT_EQ(centavos(venda->totais().Venda_Total_Desconto), 40);
    EXPECT_TRUE(venda->item().novo);
    EXPECT_EQ(venda->item().Venda_Produto_Codigo, 0);
}

TEST_P(ItemEntry, BelowTheMinimumNeedsAccess236) {
    struct Caso {
        const char* que;
        bool atendenteTem;
        std::vector<Tentativa> tentativas;  // empty: no dialog expected
        bool grava;
    } casos[] = {
        {"attendant holds 236", true, {}, true},
        {"supervisor signs", false, {Tentativa::digita("BETO", "9999")}, true},
        {"dialog cancelled", false, {Tentativa::cancela()}, false},
        {"attendant signs without the right", false, {Tentativa::digita("ANA", "1234")}, false},
    };
    const int codigo = produto({.ref = "MESA", .venda = 100});
    // Each case resets the sale and operator 1's grant of 236. A discount of 5 on 100 puts the
    // item under its catalogue minimum.
    for (const auto& c : casos) {
        dblocal().exec("DELETE FROM venda");
        db().exec("DELETE FROM acessos WHERE codigo=1 AND acesso=236");
        if (c.atendenteTem) db().insert("acessos", {{"codigo", 1}, {"acesso", 236}});
        if (!c.tentativas.empty()) prompt.esperaSenha(236, c.tentativas);
        if (!c.grava) prompt.esperaAlerta("Usuário não autorizado para a operacao !");
        localiza->edtrefEnter("MESA");
        venda->digitaDesconto("5");
        // A refusal returns RecusadaMinimo and writes nothing.
        EXPECT_EQ(venda->adicionaItem(), c.grava ? Adicao::Gravada : Adicao::RecusadaMinimo) << c.que;
        EXPECT_EQ(linhasVenda().size(), c.grava ? 1u : 0u) << c.que;
        // Refused, the item stays for the operator to correct the price.
        if (!c.grava) {
            EXPECT_EQ(venda->item().Venda_Produto_Codigo, codigo) << c.que;
        }
        prompt.verify();
        // Clears the item that a refusal keeps before the next case.
        venda->novoprod();
    }
    // At the minimum itself nothing is asked.
    dblocal().exec("DELETE FROM venda");
    localiza->edtrefEnter("MESA");
    EXPECT_EQ(venda->adicionaItem(), Adicao::Gravada);
}

TEST_P(ItemEntry, OfferPriceAndFlagFollowTheWindow) {
    // Offer from the 1st to the 10th, 08:00–18:00, at 3,00 instead of 5,00.
    const int codigo = produto({.ref = "SUCO", .venda = 5});
    db().insert("ofertas", {{"codigo", codigo}, {"venda", 3.0}, {"dti", QDate(2024, 3, 1)},
                            {"hi", QTime(8, 0)}, {"dtf", QDate(2024, 3, 10)}, {"hf", QTime(18, 0)}});
    struct Caso {
        QDateTime quando;
        double preco;
    } casos[] = {
        {{QDate(2024, 3, 1), QTime(7, 59)}, 5},  {{QDate(2024, 3, 1), QTime(8, 0)}, 3},
        {{QDate(2024, 3, 5), QTime(2, 0)}, 3},   {{QDate(2024, 3, 5), QTime(23, 0)}, 3},
        {{QDate(2024, 3, 10), QTime(18, 0)}, 3}, {{QDate(2024, 3, 10), QTime(18, 1)}, 5},
        {{QDate(2024, 3, 11), QTime(9, 0)}, 5},  {{QDate(2024, 2, 29), QTime(9, 0)}, 5},
    };
    // The window's hours bound only its first and last days. 02:00 and 23:00 on the 5th are inside
    // it; 07:59 on the 1st and 18:01 on the 10th are not, and 29 February is before it.
    for (const auto& c : casos) {
        agora = c.quando;
        localiza->edtrefEnter("SUCO");
        EXPECT_EQ(venda->item().valor, c.preco) << c.quando.toString().toStdString();
        // The promotion flag follows the price that was chosen.
        EXPECT_EQ(venda->item().promocao, c.preco == 3) << c.quando.toString().toStdString();
        venda->novoprod();
    }
}

// The offer price is below the catalogue price, which is the minimum: the
// cashier still sells at it without a supervisor, in both modes, and the
// sale's minimum total follows.
TEST_P(ItemEntry, AnOfferSellsWithoutAskingForTheMinimum) {
    const int codigo = produto({.ref = "SUCO", .venda = 5});
    db().insert("ofertas", {{"codigo", codigo}, {"venda", 3.0}, {"dti", QDate(2024, 3, 1)},
                            {"hi", QTime(8, 0)}, {"dtf", QDate(2024, 3, 10)}, {"hf", QTime(18, 0)}});
    agora = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    // Mode 0 needs adicionaItem, while mode 1 adds during the lookup itself. No password is
    // expected, so verify fails if one was asked.
    for (int modo : {0, 1}) {
        venda->config().formaoperacao = modo;
        localiza->edtrefEnter("SUCO");
        if (modo == 0) {
            EXPECT_EQ(venda->adicionaItem(), Adicao::Gravada);
        }
        prompt.verify();  // no access asked
    }
    // Both lines sold at 3, and the minimum total follows the offer price: 2 × 3.
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda WHERE liquido=3").toInt(), 2);
    EXPECT_DOUBLE_EQ(venda->totais().Venda_Total_Minimo, 6);
    EXPECT_DOUBLE_EQ(venda->totais().Venda_Total_Liquido, 6);
}

TEST(OfferWindow, OneDayOfferHoldsBetweenItsHours) {
    // The offer starts and ends on the same day, from 08:00 to 12:00.
    const Oferta o{QDate(2024, 3, 5), QDate(2024, 3, 5), QTime(8, 0), QTime(12, 0), 1};
    EXPECT_FALSE(ofertaAtiva(o, {QDate(2024, 3, 5), QTime(7, 59)}));
    EXPECT_TRUE(ofertaAtiva(o, {QDate(2024, 3, 5), QTime(8, 0)}));
    EXPECT_TRUE(ofertaAtiva(o, {QDate(2024, 3, 5), QTime(12, 0)}));
    // The end hour is inclusive to the second: 12:00:00 is in and 12:00:01 is out.
    EXPECT_FALSE(ofertaAtiva(o, {QDate(2024, 3, 5), QTime(12, 0, 1)}));
}

TEST_P(ItemEntry, AReturnedItemIsTakenOffTheTotal) {
    produto({.ref = "TV", .venda = 100});
    produto({.ref = "CABO", .venda = 30});
    vende("TV");
    venda->Venda_Codigo_Cliente = 7;
    venda->Venda_Nome_Cliente = "JOANA SILVA";
    localiza->edtrefEnter("CABO");
    venda->item().Venda_Produto_Devolucao = true;  // the returns screen keeps the mode
    venda->item().Venda_Numero_venda = "1234";
    venda->item().Venda_Produto_Item = "2";
    // The returned item is written as a tipo 2 line carrying the current customer.
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);

    // The return subtracts, 100 − 30 = 70, while Venda_Total_Liquido keeps only the 100 sold.
    EXPECT_EQ(venda->totais().textoTotal(), "70,00");
    EXPECT_EQ(centavos(venda->totais().Venda_Total_Devolucao), 3000);
    EXPECT_EQ(centavos(venda->totais().Venda_Total_Liquido), 10000);
    const auto l = linhasVenda().at(1);
    EXPECT_EQ(l["tipo"].toInt(), 2);
    EXPECT_TRUE(l["devolucao"].toBool());
    // The original sale number and item number become cupom and numero_do_item_para_devolucao.
    EXPECT_EQ(l["cupom"].toInt(), 1234);
    EXPECT_EQ(l["numero_do_item_para_devolucao"].toInt(), 2);
    EXPECT_EQ(l["codigocli"].toInt(), 7);
    EXPECT_EQ(l["nome_cliente"].toString(), "JOANA SILVA");

    const auto grade = venda->linhas();
    // Return lines show their value negative, in parentheses and red. Ordinary values are padded
    // with spaces, and item numbers with zeros to three digits.
    EXPECT_EQ(grade[1].showliquido, "(-" + data::Valor2d(30) + ")");
    EXPECT_EQ(grade[1].desc_tipo, "Devolução");
    EXPECT_EQ(grade[1].cor, CorLinha::Vermelho);
    EXPECT_EQ(grade[0].item_nro, "001");
    EXPECT_EQ(grade[0].showliquido, "  " + data::Valor2d(100) + " ");
}

TEST_P(ItemEntry, AReturnWithoutCustomerGoesToTheConsumer) {
    produto({.ref = "CABO", .venda = 30});
    localiza->edtrefEnter("CABO");
    venda->item().Venda_Produto_Devolucao = true;
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    const auto l = linhasVenda().at(0);
    // With no customer chosen, the return is written to customer 1, CONSUMIDOR.
    EXPECT_EQ(l["codigocli"].toInt(), 1);
    EXPECT_EQ(l["nome_cliente"].toString(), "CONSUMIDOR");
}

TEST_P(ItemEntry, DeletingALineRecordsItInTheShift) {
    const int codigo = produto({.ref = "LAPIS", .venda = 2.5});
    produto({.ref = "BORRACHA", .venda = 1});
    vende("LAPIS");
    vende("BORRACHA");
    operador.quemfez = 2;
    // Fixes the operator and the time so the removal record's operator, date and hour can be
    // checked.
    agora = {QDate(2024, 3, 5), QTime(14, 30, 15)};

    // Not confirmed: nothing happens.
    prompt.esperaAlerta("Apagar o ítem selecionado ?!", false);
    // Declining the confirmation returns false and leaves both lines.
    EXPECT_FALSE(venda->apagaLinha(venda->linhas()[0].rowid));
    EXPECT_EQ(linhasVenda().size(), 2u);

    prompt.esperaAlerta("Apagar o ítem selecionado ?!", true);
    EXPECT_TRUE(venda->apagaLinha(venda->linhas()[0].rowid));
    // The deleted line is written to pdv2 with its product, quantity, unit value, date, hour and
    // operator.
    const auto pdv2 = db().select("SELECT numero, codigo, qtde, valor, data, hora, operador FROM pdv2");
    ASSERT_EQ(pdv2.size(), 1u);
    EXPECT_EQ(pdv2[0]["numero"].toInt(), 41);
    EXPECT_EQ(pdv2[0]["codigo"].toInt(), codigo);
    EXPECT_EQ(milesimos(pdv2[0]["qtde"]), 1000);
    EXPECT_EQ(centavos(pdv2[0]["valor"]), 250);
    EXPECT_EQ(pdv2[0]["data"].toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(pdv2[0]["hora"].toTime(), QTime(14, 30, 15));
    EXPECT_EQ(pdv2[0]["operador"].toInt(), 2);
    EXPECT_EQ(linhasVenda().size(), 1u);
    // Only the second product's 1,00 remains.
    EXPECT_EQ(venda->totais().textoTotal(), "1,00");
}

TEST_P(ItemEntry, ALineWithoutProductLeavesNoRemovedItem) {
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);  // Enter with nothing in the fields
    // Such a line is still written, with product code 0; deleting it leaves no pdv2 record.
    ASSERT_EQ(linhasVenda().at(0)["codigo"].toInt(), 0);
    prompt.esperaAlerta("Apagar o ítem selecionado ?!", true);
    EXPECT_TRUE(venda->apagaLinha(ultimaLinha()));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv2").toInt(), 0);
    EXPECT_TRUE(linhasVenda().empty());
}

TEST_P(ItemEntry, AFailedRemovalRecordKeepsTheLine) {
    produto({.ref = "LAPIS", .venda = 2.5});
    vende("LAPIS");
    // Without pdv2, writing the removal record fails. The exception reaches the caller and the
    // line remains.
    db().exec("DROP TABLE pdv2");
    prompt.esperaAlerta("Apagar o ítem selecionado ?!", true);
    EXPECT_THROW(venda->apagaLinha(ultimaLinha()), data::DatabaseError);
    EXPECT_EQ(linhasVenda().size(), 1u);
}

TEST_P(ItemEntry, ALineIsReopenedAndRewrittenInPlace) {
    produto({.ref = "LAPIS", .venda = 2.5});
    produto({.ref = "BORRACHA", .venda = 1});
    vende("LAPIS");
    vende("BORRACHA");
    const qint64 primeira = venda->linhas()[0].rowid;
    // Columns that item editing does not cover are set straight in the table, to check that they
    // survive the rewrite.
    dblocal().exec("UPDATE venda SET promocao=1, linha='ESCRITORIO', codigo_grupo=4 WHERE rowid=?", {primeira});
    // produto(rowid) loads the line into the item and marks it as not new.
    ASSERT_TRUE(venda->produto(primeira));
    EXPECT_FALSE(venda->item().novo);
    EXPECT_EQ(venda->item().ref, "LAPIS");
    EXPECT_EQ(venda->item().textoValor(), "2,500");
    venda->digitaQuantidade("4");
    // Leaving the quantity field recomputes the subtotal: 4 × 2,500 = 10,000.
    venda->saiCampo(Campo::Quantidade);
    EXPECT_EQ(venda->item().textoSubtotal(), "10,000");
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    const auto l = linhasVenda();
    // Still two lines, because the item is written back to its own row. The total is 10 + 1 =
    // 11,00.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0]["ref"].toString(), "LAPIS");
    EXPECT_EQ(milesimos(l[0]["qtde"]), 4000);
    // What the change does not touch stays on the line.
    EXPECT_TRUE(l[0]["promocao"].toBool());
    EXPECT_EQ(l[0]["linha"].toString(), "ESCRITORIO");
    EXPECT_EQ(l[0]["codigo_grupo"].toInt(), 4);
    EXPECT_EQ(venda->totais().textoTotal(), "11,00");
}

TEST_P(ItemEntry, OnlyProductLinesCanBeChanged) {
    db().insert("cr", {{"nro", 501}, {"codigo", 7}, {"nome", "JOANA SILVA"}, {"documento", "D501"},
                       {"valor", 50.0}, {"vencimento", QDate(2024, 3, 20)}});
    // A title line (tipo 1) written straight into the sale.
    dblocal().insert("venda", {{"codigo", 501}, {"ref", "D501"}, {"tipo", 1}, {"liquido", 50.0}, {"bruto", 50.0}});
    prompt.esperaAlerta("Não é possível alterar este ítem !!");
    // podeAlterar refuses with an alert; produto also returns false and leaves the item new.
    EXPECT_FALSE(venda->podeAlterar(ultimaLinha()));
    EXPECT_FALSE(venda->produto(ultimaLinha()));
    EXPECT_TRUE(venda->item().novo);
}

TEST_P(ItemEntry, ChangedDescriptionNeedsAccess223) {
    produto({.ref = "LAPIS", .descricao = "LAPIS PRETO", .venda = 2.5});
    localiza->edtrefEnter("LAPIS");
    ASSERT_TRUE(venda->podeAlterarDescricao());
    // Unlocks the description field for editing.
    venda->liberaDescricao();

    prompt.esperaSenha(223, {Tentativa::cancela()})
        .esperaAlerta("Usuário não autorizado a efetuar a operação (223) !");
    // With the password cancelled, the change is refused and the old description kept.
    EXPECT_FALSE(venda->saiDescricao("LAPIS AZUL"));
    EXPECT_EQ(venda->item().descricao, "LAPIS PRETO");

    prompt.esperaSenha(223, {Tentativa::digita("BETO", "9999")});
    // After the signature the accent is not kept: both description columns hold LAPIS AZUL.
    EXPECT_TRUE(venda->saiDescricao("LÁPIS AZUL"));
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    const auto l = linhasVenda().at(0);
    EXPECT_EQ(l["descricao"].toString(), "LAPIS AZUL");
    EXPECT_EQ(l["descricao_alternativa"].toString(), "LAPIS AZUL");
}

TEST_P(ItemEntry, SerialNumberFieldOpensWithADescriptionAndClosesAfterTheLine) {
    // Without a product, the serial field cannot be opened.
    EXPECT_FALSE(venda->podeLiberarSerie());
    produto({.ref = "CELULAR", .venda = 900});
    localiza->edtrefEnter("CELULAR");
    venda->liberaSerie();
    // While the serial field is open, the code field's caption changes. Once the line is written,
    // the field closes and the caption goes back.
    EXPECT_EQ(venda->item().legendaCodigo(), "Nº de série");
    venda->digitaSerie("SN-123");
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    EXPECT_EQ(linhasVenda().at(0)["serie"].toString(), "SN-123");
    EXPECT_FALSE(venda->item().serieVisivel);
    EXPECT_EQ(venda->item().legendaCodigo(), "Produto");
}

TEST_P(ItemEntry, DeliveryLinesGetTheirDateAndABackground) {
    produto({.ref = "GELADEIRA", .venda = 2000});
    produto({.ref = "FOGAO", .venda = 900});
    localiza->edtrefEnter("GELADEIRA");
    venda->digitaEntrega(true, "12/03/2024", "15:00");
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    localiza->edtrefEnter("FOGAO");
    venda->digitaEntrega(true, "31/02/2024", "99:00");  // neither is real: today and now
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);
    const auto l = linhasVenda();
    // A valid date and hour are kept as typed, and the invalid ones become the fixture's date and
    // time. A line with a delivery gets a background in the grid.
    EXPECT_EQ(l[0]["data_entrega"].toDate(), QDate(2024, 3, 12));
    EXPECT_EQ(l[0]["hora_entrega"].toTime(), QTime(15, 0));
    EXPECT_EQ(l[1]["data_entrega"].toDate(), agora.date());
    EXPECT_EQ(l[1]["hora_entrega"].toTime(), agora.time());
    EXPECT_TRUE(venda->linhas()[0].fundoEntrega);
}

TEST_P(ItemEntry, TheSaleComesBackAfterARestart) {
    produto({.ref = "LAPIS", .venda = 2.5, .custo = 1});
    vende("LAPIS");
    // A service line (tipo 9) written straight into the stored sale, beside the product line.
    dblocal().insert("venda", {{"codigo", 0}, {"tipo", 9}, {"qtde", 1.0}, {"bruto", 40.0},
                               {"liquido", 40.0}, {"codigocli", 8}});
    venda->soma();
    const auto antes = venda->totais();

    // abreVenda rebuilds the sale from the stored lines, and its totals must match those computed
    // before.
    abreVenda();
    venda->soma();
    EXPECT_EQ(venda->totais().textoTotal(), antes.textoTotal());
    // 2,50 + 40,00 = 42,50, with the 40,00 service counted in Venda_Total_MO.
    EXPECT_EQ(venda->totais().textoTotal(), "42,50");
    EXPECT_EQ(centavos(venda->totais().Venda_Total_MO), 4000);
    const auto grade = venda->linhas();
    ASSERT_EQ(grade.size(), 2u);
    // Cost 1,00 and profit 2,50 − 1,00 = 1,50. The grid pads these cells, hence the trim.
    EXPECT_EQ(grade[0].total_custo.trimmed(), "1,00");
    EXPECT_EQ(grade[0].total_lucro.trimmed(), "1,50");
    // Service lines show as Serviços, in green.
    EXPECT_EQ(grade[1].desc_tipo, "Serviços");
    EXPECT_EQ(grade[1].cor, CorLinha::Verde);
}

TEST(CorrectedValue, InterestAndFineFromTheToleranceOn) {
    // Every case uses a value of 100 with 3 % interest and a 2 % fine.
    const QDate hoje(2024, 3, 20);
    struct Caso {
        const char* que;
        QDate vencimento;
        int tolerancia;
        double juro, multa, total;
    } casos[] = {
        {"10 days late, tolerance 5", hoje.addDays(-10), 5, 1.00, 2.00, 103.00},
        {"4 days late, tolerance 5", hoje.addDays(-4), 5, 0, 0, 100.00},
        {"due next week, tolerance 0", hoje.addDays(7), 0, 0, 2.00, 102.00},
        {"no due date counts as today", QDate(), 0, 0, 2.00, 102.00},
    };
    for (const auto& c : casos) {
        // Worked example: 10 days late gives interest of 100 × 3 % × 10/30 = 1,00 plus the 2,00
        // fine. 4 days late, within a tolerance of 5, gives neither. With tolerance 0 the fine is
        // expected even before the due date, and a null due date counts as today.
        const auto v = valorcorrigido(100, 3, 2, c.vencimento, c.tolerancia, hoje);
        EXPECT_DOUBLE_EQ(v.vl_juro, c.juro) << c.que;
        EXPECT_DOUBLE_EQ(v.vl_multa, c.multa) << c.que;
        EXPECT_DOUBLE_EQ(v.vl_total, c.total) << c.que;
    }
}

// Instantiates the parameterized suite so its TEST_P cases run on both database backends.
BALCORA_ON_BOTH_BACKENDS(ItemEntry);

}  // namespace
}  // namespace balcora::saletest
