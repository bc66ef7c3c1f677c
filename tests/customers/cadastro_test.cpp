// The customer register's save on both backends: a new customer and its
// change read back whole (texts cut to the register's widths), the
// duplicate found by the document's digits whatever the punctuation, the
// customer card of a customer without one, the note and the back office's
// copy only after the commit, and the copy's escaped names arriving as
// typed at the central service's double. Also the fields' rules.

#include <QDir>

#include "customers/cadastrocliente.h"
#include "customers/historico.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "fakes/centralfalsa.h"
#include "link/protocolo.h"
#include "link/retaguarda.h"
#include "support/ambienteteste.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"

namespace balcora::customers {
namespace {

class Cadastro : public testsupport::LojaFixture {
  protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().sistema({{"filial", 3}, {"CLI_Numero_sequencial", 40}}).cliente(1, "CONSUMIDOR");
        ligacao.lenota = [this](const QString& a) { return notas.value(a); };
        ligacao.gravanota = [this](const QString& a, const QString& t) {
            // The customer is already in the register (committed) when its note is written.
            const int codigo = QString(a).remove("obscli_").remove(".txt").toInt();
            EXPECT_EQ(db().scalar("SELECT count(*) FROM cliente WHERE codigo = ?", {codigo}).toInt(), 1) << a.toStdString();
            notas[a] = t;
            return true;
        };
        ligacao.cadastraparticipante = [this](const link::TCadastro_cliente& c) { enviados.push_back(c); };
    }
    CadastroCliente cadastro() { return CadastroCliente(db(), prompt, relogio, ligacao); }

    testsupport::ScriptedPrompt prompt;
    testsupport::AmbienteTeste relogio{QDateTime(QDate(2024, 12, 20), QTime(10, 30, 0))};
    LigacaoCadastro ligacao;
    QMap<QString, QString> notas;
    std::vector<link::TCadastro_cliente> enviados;
};

TEST_P(Cadastro, ANewCustomerAndItsChangeReadBackWhole) {
    FichaCliente f;
    f.nome = QString(90, u'a');  // typed beyond the register's 80
    f.email = QString(70, u'X') + "@loja.com";
    f.cnpj = "11.222.333/0001-81";
    f.ie = "110.042.490.114";
    f.uf = "sp";
    f.cidade = "São Paulo";
    f.limite = 1500.5;
    f.limitar = true;
    f.dtnascim = QDate(1980, 1, 5);
    f.nota = "Cliente desde 2010\nPrefere boleto";
    CadastroCliente c = cadastro();
    ASSERT_TRUE(c.salva(f));

    EXPECT_EQ(f.codigo, 41);  // the customer counter's next number
    EXPECT_EQ(f.id, "5403000000417");
    EXPECT_TRUE(data::validagtin(f.id));
    const auto lido = c.carrega(41);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->nome, QString(80, u'A'));
    EXPECT_EQ(lido->email.size(), 60);
    EXPECT_TRUE(lido->email.startsWith("xxx"));
    EXPECT_EQ(lido->uf, "SP");
    EXPECT_EQ(lido->cidade, QString::fromUtf8("SÃO PAULO"));
    EXPECT_EQ(lido->datacadastro, QDate(2024, 12, 20));  // none typed: today
    EXPECT_EQ(lido->dtnascim, QDate(1980, 1, 5));
    EXPECT_DOUBLE_EQ(lido->limite, 1500.5);
    EXPECT_TRUE(lido->limitar && lido->cliente && !lido->fornecedor);
    EXPECT_EQ(lido->nota, f.nota);
    EXPECT_EQ(notas.keys(), QStringList{"obscli_41.txt"});
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0].cnpj, "11.222.333/0001-81");

    // The change: same row, no new code, the birth date taken away.
    FichaCliente m = *lido;
    m.nome = "M&M <DOCES> LTDA";
    m.dtnascim = {};
    m.bloqueio = true;
    relogio.avanca(3600);
    ASSERT_TRUE(c.salva(m));
    EXPECT_EQ(m.codigo, 41);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cliente").toInt(), 2);
    const auto r = db().selectOne("SELECT * FROM cliente WHERE codigo = 41");
    EXPECT_EQ(r->value("nome").toString(), "M&M <DOCES> LTDA");
    EXPECT_TRUE(r->value("dtnascim").isNull());
    EXPECT_TRUE(r->value("bloqueio").toBool());
    EXPECT_EQ(r->value("id").toString(), "5403000000417");
    EXPECT_EQ(r->value("hora_alteracao").toTime(), QTime(11, 30, 0));
    EXPECT_EQ(creditoDisponivel(m.bloqueio, m.limitar, m.limite), 0);
}

TEST_P(Cadastro, TheDuplicateIsFoundByTheDocumentsDigits) {
    loja().cliente(7, "JA CADASTRADO", {{"cnpj", "11222333000181"}})  // stored bare
        .cliente(8, "OUTRO CPF", {{"cnpj", "123 456 789-09"}});        // punctuated by another program
    EXPECT_EQ(clienteComDocumento(db(), "11.222.333/0001-81"), 7);
    EXPECT_EQ(clienteComDocumento(db(), "12345678909"), 8);
    EXPECT_EQ(clienteComDocumento(db(), "123.456.789-09", 8), std::nullopt);  // itself is no duplicate
    EXPECT_EQ(clienteComDocumento(db(), ""), std::nullopt);

    FichaCliente f;
    f.nome = "NOVO NOME";
    f.cnpj = "11.222.333/0001-81";
    prompt.esperaAlerta("Cliente já cadastrado. Atualizar dados ?!", false);
    EXPECT_FALSE(cadastro().salva(f));  // declined: nothing written
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cliente").toInt(), 3);
    EXPECT_TRUE(notas.isEmpty() && enviados.empty());

    prompt.esperaAlerta("Cliente já cadastrado. Atualizar dados ?!", true);
    EXPECT_TRUE(cadastro().salva(f));  // accepted: the registered customer is updated
    EXPECT_EQ(f.codigo, 7);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cliente").toInt(), 3);
    EXPECT_EQ(db().scalar("SELECT nome FROM cliente WHERE codigo = 7").toString(), "NOVO NOME");
    // It had no customer card: it gets one from its code.
    EXPECT_EQ(db().scalar("SELECT id FROM cliente WHERE codigo = 7").toString(), idCliente(3, 7));
    EXPECT_TRUE(idCliente(3, 7).startsWith("54030000000"));
}

TEST_P(Cadastro, ADocumentSearchLoadsTheRegisteredOneOrAsksTheBackOffice) {
    loja().cliente(9, "JA AQUI", {{"cnpj", "123.456.789-09"}});
    FichaCliente f;
    EXPECT_EQ(cadastro().procuraDocumento("12345678909", f), Procura::Registrado);
    EXPECT_EQ(f.codigo, 9);

    ligacao.consultaparticipante = [](const QString& d, link::TCadastro_cliente& c) {
        if (d != "11222333000181") return false;
        c.nome = "Ferragem Sul";
        c.uf = "RS";
        c.ie = "2243658792";
        return true;
    };
    FichaCliente g;
    EXPECT_EQ(cadastro().procuraDocumento("11.222.333/0001-81", g), Procura::Retaguarda);
    EXPECT_EQ(g.nome, "FERRAGEM SUL");
    EXPECT_EQ(g.ie, "224/3658792");
    EXPECT_EQ(g.cnpj, "11.222.333/0001-81");
    EXPECT_EQ(g.codigo, 0);
    FichaCliente h;
    EXPECT_EQ(cadastro().procuraDocumento("529.982.247-25", h), Procura::NaoEncontrado);
    EXPECT_EQ(h.cnpj, "529.982.247-25");
    EXPECT_EQ(cadastro().procuraDocumento("529.982.247-24", h), Procura::Invalido);
}

TEST_P(Cadastro, TheBackOfficeCopyArrivesAsTyped) {
    testes::CentralFalsa central;
    link::ConfiguracaoRetaguarda cfg;
    cfg.hostcentral = "127.0.0.1";
    cfg.portacentral = central.porta();
    cfg.constantechave = "BLC19";
    link::Retaguarda::Ligacoes l;
    l.internet = [] { return true; };
    link::Retaguarda retaguarda(cfg, relogio, l);
    ligacao.cadastraparticipante = [&](const link::TCadastro_cliente& c) { retaguarda.cadastraparticipante(c); };

    FichaCliente f;
    f.nome = "M&M <doces>";
    f.cnpj = "11.222.333/0001-81";
    ASSERT_TRUE(cadastro().salva(f));
    ASSERT_EQ(central.pedidos().size(), 1u);
    const QString texto = central.pedidos().front().texto;
    EXPECT_EQ(link::desescapaxml(link::valorxml(texto, "xNome")), "M&M <DOCES>");
    EXPECT_TRUE(texto.contains("<xNome>M&amp;M &lt;DOCES&gt;</xNome>"));
}

TEST_P(Cadastro, ContactsNeedANameOrAPhone) {
    EXPECT_FALSE(gravaContato(db(), 1, std::nullopt, {}));
    ASSERT_TRUE(gravaContato(db(), 1, std::nullopt, {"ana", "compras", "", "ANA@LOJA.COM"}));
    ASSERT_TRUE(gravaContato(db(), 1, std::nullopt, {"", "", "5133330000", ""}));
    auto lista = contatosCliente(db(), 1);
    ASSERT_EQ(lista.size(), 2u);
    const Contato ana = lista[1].nome == "ANA" ? lista[1] : lista[0];
    EXPECT_EQ(ana, (Contato{"ANA", "COMPRAS", "", "ana@loja.com"}));
    ASSERT_TRUE(gravaContato(db(), 1, ana, {"ANA PAULA", "COMPRAS", "", "ana@loja.com"}));
    apagaContato(db(), 1, Contato{"", "", "5133330000", ""});
    lista = contatosCliente(db(), 1);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].nome, "ANA PAULA");
}

BALCORA_ON_BOTH_BACKENDS(Cadastro);

TEST(CamposDoCadastro, DocumentAndRegistrationOnLeaving) {
    EXPECT_EQ(documentoDigitado(""), QString());
    EXPECT_EQ(documentoDigitado("52998224725"), "529.982.247-25");
    EXPECT_EQ(documentoDigitado("11222333000181"), "11.222.333/0001-81");
    EXPECT_EQ(documentoDigitado("529982247251"), std::nullopt);  // 12 digits
    EXPECT_EQ(documentoDigitado("52998224724"), std::nullopt);   // wrong check digit
    EXPECT_EQ(documentoDigitado("11111111111"), std::nullopt);   // one repeated digit

    EXPECT_EQ(inscricaoDigitada("2243658792", "11.222.333/0001-81", "RS"), "224/3658792");
    EXPECT_EQ(inscricaoDigitada("2243658792", "11.222.333/0001-81", ""), std::nullopt);  // no UF
    EXPECT_EQ(inscricaoDigitada("2243658791", "11.222.333/0001-81", "RS"), std::nullopt);
    EXPECT_EQ(inscricaoDigitada("12.345.678-9", "529.982.247-25", ""), "12.345.678-9");  // a person's RG
    EXPECT_EQ(inscricaoDigitada("", "11.222.333/0001-81", "RS"), "");

    EXPECT_EQ(creditoDisponivel(true, true, 500), 0);
    EXPECT_EQ(creditoDisponivel(false, true, 500), 500);
    EXPECT_EQ(creditoDisponivel(false, false, 500), 9999999.00);
}

}  // namespace
}  // namespace balcora::customers

namespace balcora::customers {
namespace {

// The search screen lists customers by name in Portuguese order from a
// given name on: that reads the register's index in that order, never the
// whole register (a million customers would take seconds a keystroke).
TEST_P(Cadastro, TheNameOrderReadsAnIndex) {
    const QString col = db().ordemTexto("nome");
    const QString sql = "SELECT codigo FROM cliente WHERE " + col + " >= ? AND (" + col +
                        " > ? OR codigo >= ?) ORDER BY " + col + ", codigo LIMIT 40";
    QString plano;
    if (backend() == data::Backend::SQLite) {
        for (const auto& r : db().select("EXPLAIN QUERY PLAN " + sql, {"JO", "JO", 0})) plano += r.value("detail").toString();
        EXPECT_FALSE(plano.contains("TEMP B-TREE")) << plano.toStdString();  // no sort of the register
    } else {
        data::Transaction t(db());
        for (const char* s : {"enable_seqscan", "enable_bitmapscan", "enable_sort"})
            db().exec(QString("SET LOCAL %1 = off").arg(s));  // an ordered index read when there is one
        // EXPLAIN takes no bound values: the test's own constants.
        const QString literal = QString(sql).replace("?", "'JO'").replace("codigo >= 'JO'", "codigo >= 0");
        for (const auto& r : db().select("EXPLAIN " + literal)) plano += r.at(0).toString() + "\n";
        EXPECT_FALSE(plano.contains("Sort")) << plano.toStdString();
    }
    EXPECT_TRUE(plano.contains("cliente_nomept")) << plano.toStdString();
}

}  // namespace
}  // namespace balcora::customers
