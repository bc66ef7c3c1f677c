// Recording a finished sale: the rows it leaves in `banco`, the edge cases of
// its numbering, stock and payments, and what becomes of the local sale.
#include <QFile>

#include "data/textos.h"
#include "fechamentofixture.h"

namespace balcora::closingtest {
namespace {

class Fechacupom : public FechamentoFixture {};

TEST_P(Fechacupom, RecordsHeaderItemsStockAndPaymentsAndEmptiesTheLocalSale) {
    const auto [a, b] = vendaDoisItensCartao();
    const VendaGravada v = grava();
    EXPECT_EQ(v.numero, 1);
    EXPECT_EQ(v.movimento, 1001);
    EXPECT_FALSE(v.jaGravada);

    const auto c = db().selectOne("SELECT * FROM cupom");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->value("numero").toInt(), 1);
    EXPECT_EQ(c->value("data").toDate(), agora.date());
    EXPECT_EQ(c->value("hora").toTime(), QTime(10, 30, 15));
    EXPECT_EQ(c->value("codigo").toInt(), 7);
    EXPECT_EQ(centavos(c->value("produtos")), 4500);
    EXPECT_EQ(centavos(c->value("total")), 4500);
    EXPECT_EQ(c->value("movimento").toDouble(), 1001);
    EXPECT_EQ(c->value("id").toDouble(), dados.identificador);
    EXPECT_EQ(c->value("terminal").toString(), "CAIXA01");
    EXPECT_EQ(c->value("Turno_Numero").toInt(), 41);
    EXPECT_EQ(c->value("numero_receita_filial").toInt(), 1);
    EXPECT_EQ(c->value("filial_geradora_da_receita").toInt(), 3);
    EXPECT_EQ(c->value("chave_compra").toString(), "");

    const auto itens = linhas("SELECT item, codigo, qtde FROM cupom1 ORDER BY item");
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[0].value("item").toLongLong(), 101);
    EXPECT_EQ(itens[1].value("item").toLongLong(), 102);
    EXPECT_EQ(estoque(a), 8);
    EXPECT_EQ(estoque(b), 9);
    EXPECT_EQ(db().scalar("SELECT data_ultima_venda FROM produtos WHERE codigo=?", {a}).toDate(),
              agora.date());

    const auto pg = linhas("SELECT dup, forma, evento, vl_pgto_liquido FROM cupom2 ORDER BY dup");
    ASSERT_EQ(pg.size(), 2u);
    EXPECT_EQ(pg[0].value("dup").toString(), dupPagamento(1, 1));
    EXPECT_EQ(pg[1].value("forma").toString(), "CARTAO");
    const auto mov = linhas("SELECT * FROM pdv1 ORDER BY forma");
    ASSERT_EQ(mov.size(), 2u);
    EXPECT_EQ(mov[0].value("forma").toString(), "CARTAO");
    EXPECT_EQ(mov[0].value("coo").toString(), "000001");
    EXPECT_EQ(mov[1].value("coo").toString(), "000000001");
    for (const auto& m : mov) {
        EXPECT_EQ(m.value("status").toInt(), 1);
        EXPECT_EQ(m.value("numero").toInt(), 41);
        EXPECT_EQ(m.value("terminal").toString(), "CAIXA01");
        EXPECT_EQ(m.value("serie").toString(), "10.0.0.5");
        EXPECT_EQ(m.value("cupom").toInt(), 1);
        EXPECT_EQ(m.value("movimento").toDouble(), 1001);
        EXPECT_TRUE(m.value("operador").isNull());
    }
    EXPECT_EQ(centavos(db().scalar("SELECT sum(entrada) FROM pdv1")), 4500);

    for (const char* t : {"venda", "venda1", "venda2", "vendapendente"})
        EXPECT_EQ(conta(dblocal(), t), 0) << t;
    EXPECT_FALSE(QFile::exists(gravacao->arquivoVenda(1)));
}

TEST_P(Fechacupom, AdditionalServiceIsRecordedAsAServiceLine) {
    item({.codigo = produto(), .valor = 20});
    dados.terminal_codigo_servico = 77;
    dados.terminal_descricao_servico = "MONTAGEM";
    dados.terminal_valor_servico = 10;
    dados.vltotal += 10;
    paga({.valor = 30});
    grava();
    const auto s = db().selectOne("SELECT * FROM cupom3");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->value("codigo").toInt(), 77);
    EXPECT_EQ(centavos(s->value("vlliquido")), 1000);
    EXPECT_EQ(centavos(db().scalar("SELECT servicos FROM cupom")), 1000);
    EXPECT_EQ(conta(dblocal(), "venda"), 0);
}

TEST_P(Fechacupom, ItemIdsOfSale123) {
    proximaVenda(123);
    for (int i = 0; i < 3; ++i) item({.codigo = produto()});
    item({.codigo = produto(), .serie = "SN1", .descricao_alternativa = "OUTRA",
          .entregar = true, .codigo_vendedor = 2, .codigo_atendente = 1});
    paga({.valor = 40});
    ASSERT_EQ(grava().numero, 123);
    EXPECT_EQ(db().scalar("SELECT max(item) FROM cupom1").toLongLong(), 12304);
    const auto s = db().selectOne("SELECT * FROM cupom13");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->value("item").toLongLong(), 12304);
    EXPECT_EQ(s->value("serie").toString(), "SN1");
    EXPECT_EQ(s->value("descricao_alternativa").toString(), "OUTRA");
    EXPECT_EQ(db().scalar("SELECT item FROM cupom15").toLongLong(), 12304);
    EXPECT_EQ(db().scalar("SELECT codigo_vendedor FROM cupom15").toInt(), 2);
    const auto e = db().selectOne("SELECT * FROM cupom11");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value("item").toLongLong(), 123004);
    EXPECT_EQ(e->value("status").toString(), "A");
    EXPECT_EQ(e->value("data_para_entregar").toDate(), QDate(2024, 3, 9));
}

TEST_P(Fechacupom, StockOfComponentsNullStockAndServiceOrderItems) {
    const int kit = produto(5);
    const int c1 = produto(10), c2 = produto(10), c3 = produto(10);
    for (auto [c, q] : {std::pair{c1, 2.0}, {c2, 1.0}, {c3, 0.5}})
        db().insert("prod1", {{"produto", kit}, {"codigo", c}, {"qtde", q}});
    const int nulo = produto(0, QVariant(QMetaType(QMetaType::Double)));
    const int daOs = produto(10);
    item({.codigo = kit, .qtde = 2});
    item({.codigo = nulo, .qtde = 3});
    item({.codigo = daOs, .qtde = 1, .osnro = 15});
    paga({.valor = 60});
    grava();
    EXPECT_EQ(estoque(kit), 5);
    EXPECT_EQ(estoque(c1), 6);
    EXPECT_EQ(estoque(c2), 8);
    EXPECT_EQ(estoque(c3), 9);
    EXPECT_EQ(estoque(nulo), -3);
    EXPECT_EQ(estoque(daOs), 10);
}

TEST_P(Fechacupom, LoadedServiceOrderIsClosedOrMarked) {
    db().insert("os", {{"numero", 15}, {"status", "O"}, {"status_baixar", 1}});
    db().insert("os", {{"numero", 16}, {"status", "O"}, {"status_baixar", 2}});
    item({.codigo = produto(), .osnro = 15});
    paga({.valor = 10});
    dados.numero_os_carregada = 15;
    const int n = grava().numero;
    auto os = db().selectOne("SELECT * FROM os WHERE numero=15");
    EXPECT_EQ(os->value("status").toString(), "B");
    EXPECT_EQ(os->value("numero_cupom").toInt(), n);
    EXPECT_EQ(os->value("dtbaixa").toDate(), agora.date());
    EXPECT_EQ(os->value("filial").toInt(), 3);

    item({.codigo = produto(), .osnro = 16});
    paga({.valor = 10});
    dados.numero_os_carregada = 16;
    grava();
    EXPECT_EQ(db().scalar("SELECT status_baixar FROM os WHERE numero=16").toInt(), 3);
}

TEST_P(Fechacupom, DeliverySaleOf42) {
    proximaVenda(42);
    item({.codigo = produto(), .valor = 42});
    paga({.valor = 50, .saldo = 42});
    dados.tele_entrega = true;
    grava();
    EXPECT_EQ(db().scalar("SELECT id FROM cupom12").toString(),
              "520000000042" + data::digitoEAN13("520000000042"));
    const auto m = linhas("SELECT * FROM pdv1");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].value("status").toInt(), 35);
    EXPECT_EQ(m[0].value("forma").toString(), "TELE");
    EXPECT_EQ(m[0].value("coo").toString(), "000042");
    EXPECT_EQ(centavos(m[0].value("entrada")), 4200);
    EXPECT_EQ(centavos(db().scalar("SELECT vl_pgto_liquido FROM cupom2")), 4200);
}

TEST_P(Fechacupom, ChangeIsNetAndKeptAsAVoucherWhenAsked) {
    for (bool vale : {false, true}) {
        SCOPED_TRACE(vale);
        item({.codigo = produto(), .valor = 42});
        paga({.valor = 50, .saldo = 42});
        dados.cbvale = vale;
        dados.vlvale = vale ? 8 : 0;
        const int n = grava().numero;
        const auto c2 = db().selectOne("SELECT * FROM cupom2 WHERE numero=?", {n});
        EXPECT_EQ(centavos(c2->value("valor")), 5000);
        EXPECT_EQ(centavos(c2->value("vl_pgto_liquido")), 4200);
        EXPECT_EQ(centavos(db().scalar("SELECT entrada FROM pdv1 WHERE cupom=? AND status=1", {n})),
                  4200);
        const auto troco = linhas("SELECT * FROM pdv1 WHERE cupom=? AND status=4", {n});
        const auto cp = linhas("SELECT * FROM cp WHERE cupom=?", {n});
        ASSERT_EQ(troco.size(), vale ? 1u : 0u);
        ASSERT_EQ(cp.size(), vale ? 1u : 0u);
        if (!vale) {
            dados = novosDados();
            continue;
        }
        EXPECT_EQ(centavos(troco[0].value("entrada")), 800);
        EXPECT_EQ(troco[0].value("forma").toString(), "DINHEIRO");
        EXPECT_EQ(troco[0].value("descricao").toString(), QString("cupom_%1.txt").arg(n, 9, 10, QChar('0')));
        EXPECT_EQ(db().scalar("SELECT documento FROM cupom6 WHERE numero=?", {n}).toString(),
                  documentoVale(n));
        EXPECT_EQ(cp[0].value("documento").toString(), documentoVale(n));
        EXPECT_EQ(cp[0].value("tipo").toInt(), 3);
        EXPECT_FALSE(cp[0].value("baixado").toBool());
        EXPECT_EQ(cp[0].value("descricao").toString(), "VALE COMPRAS DE TROCO");
        EXPECT_EQ(centavos(cp[0].value("valor")), 800);
    }
}

TEST_P(Fechacupom, DupOfTheSecondLineOfSale57) {
    proximaVenda(57);
    item({.codigo = produto(), .valor = 20});
    paga({.valor = 10});
    paga({.valor = 10});
    grava();
    EXPECT_EQ(dupPagamento(57, 2), "514000005702" + data::digitoEAN13("514000005702"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cupom2 WHERE dup=?", {dupPagamento(57, 2)}).toInt(), 1);
}

TEST_P(Fechacupom, InstalmentsBecomeReceivablesOfTheCustomerOrOfTheCollector) {
    item({.codigo = produto(), .valor = 400});
    for (int i = 1; i <= 3; ++i)
        paga({.forma = "CREDIARIO", .evento = 1, .valor = 100, .pgto = false,
              .venc = agora.date().addMonths(i)});
    paga({.forma = "FINANCEIRA", .evento = 1, .valor = 100, .pgto = false});
    const int n = grava().numero;
    const auto cr = linhas("SELECT * FROM cr ORDER BY nro");
    ASSERT_EQ(cr.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cr[i].value("nro").toInt(), 501 + i);
        EXPECT_EQ(cr[i].value("cupom").toInt(), n);
        EXPECT_EQ(cr[i].value("documento").toString(), dupPagamento(n, i + 1));
        EXPECT_EQ(centavos(cr[i].value("valor")), 10000);
        EXPECT_EQ(cr[i].value("movimento").toDouble(), 1001);
        EXPECT_EQ(centavos(cr[i].value("jurop")), 200);
    }
    EXPECT_EQ(cr[0].value("codigo").toInt(), 7);
    EXPECT_EQ(cr[1].value("vencimento").toDate(), agora.date().addMonths(2));
    EXPECT_EQ(cr[3].value("codigo").toInt(), 50);
    EXPECT_EQ(cr[3].value("nome").toString(), "FINANCEIRA XYZ");
    EXPECT_EQ(cr[3].value("descricao").toString(), "VENDA PARA JOANA SILVA");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv1 WHERE status=30").toInt(), 4);
    EXPECT_EQ(db().scalar("SELECT CR_Numero_sequencial FROM sistema").toInt(), 504);
}

TEST_P(Fechacupom, HalfByAgreementHalfInCash) {
    const int a = produto(), b = produto();
    item({.codigo = a, .valor = 30});
    item({.codigo = b, .valor = 10});
    paga({.forma = "CONVENIO", .evento = 7, .valor = 20});
    paga({.valor = 20});
    const int n = grava().numero;
    const auto f = linhas("SELECT * FROM ficha ORDER BY ID_Lcto");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].value("produto").toInt(), a);
    EXPECT_EQ(centavos(f[0].value("debito")), 3000);
    EXPECT_EQ(f[0].value("documento").toString(), QString("CP-%1").arg(n, 9, 10, QChar('0')));
    EXPECT_EQ(f[0].value("venda").toInt(), n);
    EXPECT_EQ(f[1].value("produto").toInt(), b);
    EXPECT_EQ(f[2].value("descricao").toString(), "PAGAMENTO PARCIAL DINHEIRO");
    EXPECT_EQ(centavos(f[2].value("credito")), 2000);
    EXPECT_EQ(f[2].value("tipo_lancamento").toInt(), 4);
    EXPECT_EQ(db().scalar("SELECT evento FROM pdv1 WHERE forma='CONVENIO'").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT status FROM pdv1 WHERE forma='CONVENIO'").toInt(), 30);
}

// A voucher and a title must still be open when the sale is written; a
// second use finds none and the whole sale goes back.
TEST_P(Fechacupom, VoucherAndTitlesMustStillBeOpen) {
    db().insert("cp", {{"documento", "5340000000017"}, {"tipo", 3}, {"baixado", false},
                       {"valor", 20.0}});
    db().insert("cr", {{"nro", 300}, {"codigo", 7}, {"valor", 15.0}, {"baixado", false}});
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        const int p = produto();
        item({.codigo = p, .valor = 20});
        item({.codigo = 300, .valor = 15, .tipo = sale::LinhaTituloReceber});
        paga({.forma = "VALE", .evento = 5, .valor = 20, .pgto = false, .numero = "5340000000017"});
        paga({.valor = 15});
        if (vez == 0) {
            const int n = grava().numero;
            EXPECT_TRUE(db().scalar("SELECT baixado FROM cp").toBool());
            const auto cr = db().selectOne("SELECT * FROM cr WHERE nro=300");
            EXPECT_TRUE(cr->value("baixado").toBool());
            EXPECT_EQ(cr->value("dtbaixa").toDate(), agora.date());
            EXPECT_EQ(centavos(cr->value("vlpgto")), 1500);
            EXPECT_EQ(db().scalar("SELECT cr_nro FROM cupom16 WHERE numero=?", {n}).toInt(), 300);
            EXPECT_EQ(estoque(p), 9);
        } else {
            EXPECT_THROW(grava(), data::UnexpectedRowCount);
            EXPECT_EQ(conta(db(), "cupom"), 1);
            EXPECT_EQ(estoque(p), 10);
            EXPECT_EQ(conta(dblocal(), "venda"), 2);
            EXPECT_EQ(conta(dblocal(), "venda1"), 2);
        }
    }
}

TEST_P(Fechacupom, SideTablesOfIdentificationDeliveryAddressAndConference) {
    item({.codigo = produto()});
    paga({.valor = 10});
    dados.Venda_ID1 = "ABC1234";
    dados.Venda_ID2 = "12000";
    dados.enderecoentrega = "RUA DAS FLORES 10";
    dados.pre_venda_Conferida = true;
    dados.Codigo_conferente = 0;
    dados.tem_pre_venda = true;
    dados.data_pre_venda = QDate(2024, 3, 4);
    dados.hora_pre_venda = QTime(9, 0);
    grava();
    const auto id = db().selectOne("SELECT * FROM cupom9");
    EXPECT_EQ(id->value("id1").toString(), "ABC1234");
    EXPECT_EQ(id->value("descricao_id4").toString(), "MOTORISTA");
    EXPECT_EQ(db().scalar("SELECT enderecoentrega FROM cupom10").toString(), "RUA DAS FLORES 10");
    const auto conf = db().selectOne("SELECT * FROM cupom8");
    EXPECT_TRUE(conf->value("Conferencia_Aprovada").toBool());
    EXPECT_TRUE(conf->value("Conferente").isNull());
    EXPECT_TRUE(conf->value("data_conferencia").isNull());
    EXPECT_EQ(conf->value("data_prevenda").toDate(), QDate(2024, 3, 4));
}

// The customer as the receipt and the NFC-e will show it, and the names of
// the employees, go with the header.
TEST_P(Fechacupom, TheCustomerAndTheEmployeesGoWithTheHeader) {
    db().insert("cliente", {{"codigo", 1}, {"nome", "CONSUMIDOR"}});
    db().update("cliente",
                {{"cnpj", "529.982.247-25"}, {"ie", "1234567"}, {"email_nfe", "joana@exemplo.com"},
                 {"endereco", QString::fromUtf8("RUA DAS ACÁCIAS")}, {"numero", "12"}, {"complemento", "AP 3"},
                 {"bairro", "CENTRO"}, {"cep", "96010-000"}, {"cidade", "PELOTAS"}, {"uf", "RS"},
                 {"fone", "(53) 3222-0000"}},
                "codigo=7");
    db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}});
    const QString joana =
        "JOANA SILVA|529.982.247-25|1234567|joana@exemplo.com|96010-000|RUA DAS ACACIAS|12|12|AP 3|CENTRO|"
        "PELOTAS|RS|(53) 3222-0000";
    link::TCadastro_cliente dialogo;  // what the sale-data dialog holds for customer 7
    dialogo.codigo = 7;
    dialogo.nome = "JOANA SILVA";
    dialogo.cnpj = "529.982.247-25";
    dialogo.endereco = "RUA DA OBRA";
    dialogo.numero = "900";
    dialogo.cidade = "CAPAO DO LEAO";
    dialogo.uf = "RS";
    link::TCadastro_cliente digitado;  // a name and CPF typed without a code
    digitado.nome = "JOSE DA SILVA";
    digitado.cnpj = "111.444.777-35";
    link::TCadastro_cliente outro;  // left from another customer
    outro.codigo = 50;
    outro.nome = "FINANCEIRA XYZ";
    struct Caso {
        const char* nome;
        int cliente;
        link::TCadastro_cliente destinatario;
        QString esperado;
    };
    const Caso casos[] = {
        {"the register of the sale's customer", 7, {}, joana},
        {"the sale-data dialog's data for the customer", 7, dialogo,
         "JOANA SILVA|529.982.247-25||||RUA DA OBRA|900|900|||CAPAO DO LEAO|RS|"},
        {"a recipient of another customer is not this sale's", 7, outro, joana},
        {"typed data do not rename a registered customer", 7, digitado, joana},
        {"a name and CPF typed for the consumer", 1, digitado, "JOSE DA SILVA|111.444.777-35|||||||||||"},
        {"the consumer", 1, {}, "CONSUMIDOR||||||||||||"},
    };
    int numero = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dados = novosDados();
        dados.Venda_Codigo_Cliente = c.cliente;
        dados.Venda_Nome_Cliente = c.destinatario.nome;
        dados.terminal_NFe_Destinatario = c.destinatario;
        dados.Venda_Vendedor_Codigo = 2;
        dados.Venda_Vendedor_Nome = "BETO VENDEDOR";
        dados.Venda_Atendente_Codigo = 1;  // its name comes from the register
        item({.codigo = produto()});
        paga({.valor = 10});
        numero = grava().numero;
        const auto r = db().selectOne("SELECT * FROM cupom WHERE numero=?", {numero});
        ASSERT_TRUE(r);
        QStringList t;
        for (const char* col : {"nome_cliente", "cnpj", "ie", "emailnfe", "cep", "endereco", "nro", "numerocli",
                                "complemento", "bairro", "cidade", "uf", "telefone"})
            t << r->value(col).toString();
        EXPECT_EQ(t.join('|'), c.esperado);
        EXPECT_EQ(r->value("vendedor").toInt(), 2);
        EXPECT_EQ(r->value("nomevendedor").toString(), "BETO VENDEDOR");
        EXPECT_EQ(r->value("atendente").toInt(), 1);
        EXPECT_EQ(r->value("nomeatendente").toString(), "ANA CAIXA");
    }
}

BALCORA_ON_BOTH_BACKENDS(Fechacupom);

}  // namespace
}  // namespace balcora::closingtest
