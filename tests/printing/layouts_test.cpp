/*
 * Checks the receipt layouts by rendering each one through Impressao::documento into a recording
 * output and comparing the byte trace line by line. The Receipts fixture puts three printer models
 * in the local database, whose output comes out 40, 42 and 48 columns wide. It also adds a
 * configuration naming BALCAO80 with model 1, and puts the shop and three payment forms in the
 * shop database. Each test then writes sale 42 or the other rows it needs, loads them back through
 * the carrega functions and lays them out. Expectations are trace lines, so text, commands and
 * padding are all compared exactly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "fixture.h"
#include "link/retaguarda.h"
#include "printing/impressao.h"
#include "printing/layouts.h"
#include "support/scriptedprompt.h"
#include "support/loja.h"
#include "support/testdb.h"
#include "trace.h"

using namespace balcora;
using namespace balcora::printing;
using namespace balcora::testprinting;

namespace {

// Records every job instead of printing it.
class SaidaGravada : public SaidaImpressora {
public:
    // One recorded send: the printer name, the job title and the raw bytes, kept in call order in
    // jobs.
    struct Job {
        QString impressora, trabalho;
        QByteArray bytes;
    };
    std::vector<Job> jobs;
    // Returns a default result, which Impressao takes as sent: imprimetexto returns true through
    // this output in the printer test.
    ResultadoEnvio envia(const QString& i, const QString& t, const QByteArray& b) override {
        jobs.push_back({i, t, b});
        return {};
    }
};

// Model numbers 1, 2 and 3 are the ones the tests load with ModeloImpressora::carrega and pass to
// jobTrace. CARTAO DEBITO is the only form inserted with the third flag set, and paying with it
// yields the second copy in the first test.
class Receipts : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        insereModelo(dblocal(), 1, 40);
        insereModelo(dblocal(), 2, 42);
        insereModelo(dblocal(), 3, 48);
        insereConfiguracao(dblocal(), "BALCAO80", 1);
        insereLoja(db());
        insereForma(db(), "DINHEIRO", 0, false);
        insereForma(db(), "CREDIARIO", 1, false, true);
        insereForma(db(), "CARTAO DEBITO", 2, true);
    }
    // Renders document i of docs for the given model number into the bytes a printer would get,
    // without sending them, and returns their trace. An i out of range fails the expectation, and
    // at() then throws, which ends the test as failed.
    QStringList jobTrace(const Documentos& docs, int modelo, size_t i = 0) {
        SaidaGravada saida;
        Impressao imp(dblocal(), db(), prompt, saida);
        EXPECT_TRUE(i < docs.size());
        return trace(imp.documento(docs.at(i).linhas, QString::number(modelo), docs.at(i).cabecalho));
    }
    // insereVenda writes sale number 42, which every expected header shows as 000042. value_or
    // hands back an empty sale so a failed load ends in mismatching lines rather than a crash.
    VendaGravada venda() {
        auto v = carregaVenda(db(), 42);
        EXPECT_TRUE(v.has_value());
        return v.value_or(VendaGravada{});
    }
    // The two labels the layouts use for a sale's extra identifiers, such as the "PEDIDO 778" line
    // of the pickup ticket.
    OpcoesComprovante opcoes() {
        OpcoesComprovante o;
        o.idpdv[0] = "PEDIDO";
        o.idpdv[1] = "OBRA";
        return o;
    }
    testsupport::ScriptedPrompt prompt;
};

// The trace line of a rule of w copies of c, as the layouts print separators; sep(40, '=') is TEXT
// "" around forty '=' characters.
QString sep(int w, char c) { return "TEXT \"" + QString(w, c) + "\""; }

TEST_P(Receipts, TheSaleReceiptLineByLine) {
    // Worked totals: 2 × 10,00 less 10% is 18,00 and 1,5 × 8,000 is 12,00, so Total is 30,00. The
    // 3,00 discount leaves 27,00 net, and the 20,00 + 10,00 paid leave 3,00 change.
    insereVenda(db(), 3.0, {{"DINHEIRO", 0, 20.0}, {"CARTAO DEBITO", 2, 10.0}});
    const auto docs = cupom40(venda(), ModeloImpressora::carrega(dblocal(), 1), opcoes());
    const QStringList esperado = {
        "ESC @",
        QString::fromUtf8("ESC E 1 TEXT \"             ARMAZÉM DO BAIRRO          \" ESC E 0"),
        "ESC E 1 TEXT \"          ARMAZEM DO BAIRRO LTDA        \" ESC E 0",
        "TEXT \"            RUA DAS FLORES, 120         \"",
        "TEXT \"                  CENTRO                \"",
        "TEXT \"                PELOTAS RS              \"",
        "TEXT \"           Fone(s)(53) 3222-1000        \"",
        "TEXT \"CNPJ 12.345.678/0001-90 I.E. 0930001234\"",
        sep(40, '='),
        "GS ! 17 TEXT \"COMPROVANTE DE VENDA\" GS ! 0",
        sep(40, '='),
        "TEXT \"Terminal..:CAIXA01\"",
        "TEXT \"Nro.......:000042\"",
        "TEXT \"Emitido em:09/03/2026    Hora 14:05:30\"",
        "TEXT \"Vendedor..:3 - JOAO\"",
        "TEXT \"Cliente...:15 MARIA SILVA\"",
        "TEXT \"AV BRASIL 55 \"",
        "TEXT \"PELOTAS RS\"",
        "TEXT \"CNPJ / CPF 123.456.789-09\"",
        sep(40, '='),
        QString::fromUtf8("ESC M 1 TEXT \"2,000   x CAFÉ TORRADO 500G          UN\" ESC M 0"),
        "ESC M 1 TEXT \"         CAF500 R$ 10,00 -10,00% = 18,00\" ESC M 0",
        QString::fromUtf8("ESC M 1 TEXT \"1,500   x AÇÚCAR CRISTAL 1KG         KG\" ESC M 0"),
        "ESC M 1 TEXT \"          ACU1K R$         8,000 =        12,00\" ESC M 0",
        sep(40, '-'),
        "TEXT \" Total           --->          30,00\"",
        "TEXT \" Desconto        --->           3,00\"",
        "TEXT \" Valor liquido   --->          27,00\"",
        sep(40, '-'),
        "TEXT \"  F O R M A   D E   P A G A M E N T O  \"",
        sep(39, '='),
        "TEXT \"DINHEIRO        *>PAGO<*           20,00\"",
        "TEXT \"CARTAO DEBITO  *>CARTAO<*          10,00\"",
        sep(40, '-'),
        "TEXT \" Pagamentos -> R$          30,00\"",
        "TEXT \" Troco ------> R$           3,00\"",
        sep(40, '='),
        "TEXT \" \"",
        "CUT 1",
    };
    // Model 1 is 40 columns wide, so every padded line here is 40 characters, apart from the
    // 39-character rule under the payment heading.
    EXPECT_EQ(jobTrace(docs, 1), esperado);
    // The card's form asks for an extra copy.
    ASSERT_EQ(docs.size(), 2u);
    // Both copies have the same lines and header, so the second is a plain repeat.
    EXPECT_EQ(docs[0], docs[1]);
}

TEST_P(Receipts, TotalsChangeAndWidthFollowTheSaleAndTheModel) {
    struct Caso {
        const char* nome;
        int modelo;
        double desconto;
        std::vector<Pagamento> pagamentos;
        bool codigoDeBarras;
        size_t copias;
        QStringList tem, naoTem;
    };
    // On the 48-column model the title is padded to 24 characters inside the same GS ! 17 … GS ! 0
    // pair.
    const QString titulo24 = "GS ! 17 TEXT \"   COMPROVANTE DE VENDA \" GS ! 0";
    // Case 1: paying exactly the 30,00 total leaves out the payments, change, net and
    // zero-discount lines. Case 2: paying 50,00 leaves 20,00 change. Case 3: an instalment prints
    // its due date instead of *>PAGO<* and is followed by the commitment term.
    const std::vector<Caso> casos = {
        {"payments equal the total: no change lines, no net line without discount", 2, 0.0,
         {{"DINHEIRO", 0, 30.0}}, false, 1,
         {sep(42, '-'), sep(42, '='), "TEXT \"DINHEIRO        *>PAGO<*           30,00\""},
         {"TEXT \" Pagamentos -> R$          30,00\"", "TEXT \" Valor liquido   --->          30,00\"",
          "TEXT \" Desconto        --->           0,00\""}},
        {"48 columns: header centred in 48, title in 24; bar codes instead of references", 3, 0.0,
         {{"DINHEIRO", 0, 50.0}}, true, 1,
         {sep(48, '='), titulo24, "ESC M 1 TEXT \"  7891234567895 R$ 10,00 -10,00% = 18,00\" ESC M 0",
          "TEXT \" Troco ------> R$          20,00\""},
         {sep(40, '=')}},
        {"instalments show their due date; the commitment term follows", 1, 0.0,
         {{"CREDIARIO", 1, 30.0, QDate(2026, 4, 9)}}, false, 1,
         {"TEXT \"CREDIARIO        09/04/2026           30,00\"",
          "TEXT \"    T E R M O   D E   C O M P R O M I S S O     \"", "TEXT \"PAGAREI EM DIA.\"",
          "TEXT \"     15 MARIA SILVA\""},
         {}},
    };
    // Only the presence or absence of single lines is checked here, not their order; the whole
    // trace is printed when a wanted line is missing.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The sale tables and products are emptied so that insereVenda can write sale 42 afresh
        // for each case.
        db().exec("delete from cupom2");
        db().exec("delete from cupom1");
        db().exec("delete from cupom");
        db().exec("delete from produtos");
        insereVenda(db(), c.desconto, c.pagamentos);
        auto o = opcoes();
        o.codigoDeBarras = c.codigoDeBarras;
        // The term is set in every case, but the assertions look for it only in the instalment
        // case.
        o.termo = {"PAGAREI EM DIA."};
        const auto docs = cupom40(venda(), ModeloImpressora::carrega(dblocal(), c.modelo), o);
        EXPECT_EQ(docs.size(), c.copias);
        const QStringList t = jobTrace(docs, c.modelo);
        for (const QString& l : c.tem) EXPECT_TRUE(t.contains(l)) << qPrintable(l) << "\n" << qPrintable(t.join('\n'));
        for (const QString& l : c.naoTem) EXPECT_FALSE(t.contains(l)) << qPrintable(l);
    }
}

TEST_P(Receipts, BookletTicketAndDeliveryAddress) {
    // Two instalments of 15,00 due a month apart, so the booklet has an instalment numbered 002.
    insereVenda(db(), 0.0, {{"CREDIARIO", 1, 15.0, QDate(2026, 4, 9)}, {"CREDIARIO", 1, 15.0, QDate(2026, 5, 9)}});
    // Delivery rows for sale 42: cupom10 holds the address and note printed in the receipt's
    // delivery block, and cupom9 holds the identifier that reappears as "PEDIDO 778" on the
    // ticket.
    db().insert("cupom10", {{"numero", 42}, {"enderecoentrega", "RUA B 10"}, {"obsentrega", "FUNDOS"}});
    db().insert("cupom9", {{"numero", 42}, {"id1", "778"}, {"descricao_id1", "PEDIDO"}});
    const auto m = ModeloImpressora::carrega(dblocal(), 1);

    // Only the first document of the booklet is traced, and it already carries the second
    // instalment's number and bar code.
    const QStringList carne = jobTrace(carne40(venda(), m, opcoes()), 1);
    EXPECT_TRUE(carne.contains("TEXT \"Parcela Nr. 002\""));
    // The second instalment's document as the recording numbered it.
    EXPECT_TRUE(carne.contains("TEXT \"Documento..: \" ESC E 1 TEXT \"514000004202\" ESC E 0"));
    EXPECT_TRUE(carne.contains("GS k 2 TEXT \"514000004202\" NUL"));  // bar code: 12 digits and NUL

    // The pickup ticket is two documents: a short first one with terminal, number and time, and a
    // second one naming the customer, the identifier and the shop.
    const auto ticket = imprime_vale_retirada_40(venda(), m);
    ASSERT_EQ(ticket.size(), 2u);
    EXPECT_EQ(jobTrace(ticket, 1, 0),
              QStringList({"ESC @", "GS ! 17 TEXT \"TIKET RETIRADA\" GS ! 0", "TEXT \"Terminal...:CAIXA01\"",
                           "TEXT \"Nro........: \" ESC E 1 TEXT \"000042\" ESC E 0",
                           "TEXT \"Emitido em.: 09/03/2026        Hora.:14:05:30\"", sep(40, '='), "TEXT \" \"",
                           "CUT 1"}));
    const QStringList segunda = jobTrace(ticket, 1, 1);
    EXPECT_TRUE(segunda.contains("TEXT \"Cliente....: 15 MARIA SILVA\""));
    EXPECT_TRUE(segunda.contains("TEXT \"PEDIDO 778\""));
    EXPECT_TRUE(segunda.contains("TEXT \"CNPJ 12.345.678/0001-90 I.E. 0930001234\""));

    const QStringList recibo = jobTrace(cupom40(venda(), m, opcoes()), 1);
    // ASSERT_GT also fails when the heading is missing, because indexOf then returns -1.
    const auto i = recibo.indexOf("TEXT \"       * * * > ENDERECO DE ENTREGA < * * *  \"");
    ASSERT_GT(i, 0);
    // The delivery block is a dash rule, then the address, then the delivery note, each on its own
    // line.
    EXPECT_EQ(recibo.mid(i + 1, 3), QStringList({sep(40, '-'), "TEXT \"RUA B 10\"", "TEXT \"FUNDOS\""}));
}

TEST_P(Receipts, JobsGoToTheConfiguredPrinterAndAMissingOneIsTold) {
    // Behaves like a system that knows only BALCAO80: any other name is refused as not found, and
    // nothing is recorded for it.
    struct Saida : SaidaGravada {
        ResultadoEnvio envia(const QString& i, const QString& t, const QByteArray& b) override {
            if (i != "BALCAO80") return {ResultadoEnvio::NaoEncontrada, {}};
            return SaidaGravada::envia(i, t, b);
        }
    } saida;
    Impressao imp(dblocal(), db(), prompt, saida);
    // With no printer named, the job goes to the configured BALCAO80 under the title "Balcora".
    // The accented letters arrive as one byte each, followed by CR LF.
    EXPECT_TRUE(imp.imprimetexto({QString::fromUtf8("AÇÃO")}));
    // The model's drawer command is sent raw under its own job title, so its trace has no CR LF at
    // the end.
    EXPECT_TRUE(imp.enviacomando(imp.modelo().gaveta));
    ASSERT_EQ(saida.jobs.size(), 2u);
    EXPECT_EQ(saida.jobs[0].impressora, "BALCAO80");
    EXPECT_EQ(saida.jobs[0].trabalho, "Balcora");
    EXPECT_TRUE(saida.jobs[0].bytes.contains("A\xc7\xc3O\r\n"));
    EXPECT_EQ(saida.jobs[1].trabalho, "NFCe - Comando");
    EXPECT_EQ(trace(saida.jobs[1].bytes), QStringList({"DRAWER 0 25 250 (no CR LF)"}));

    // The alert must come from the refused send; verify() fails if it was not shown.
    prompt.esperaAlerta("Impressora não encontrada");
    EXPECT_FALSE(imp.imprimetexto({"X"}, "OUTRA"));
    prompt.verify();
    // The refused send added no job.
    EXPECT_EQ(saida.jobs.size(), 2u);

    // Without a model: plain text, 40 columns, no feed, cut or drawer.
    const QStringList semModelo = trace(imp.documento({"X"}, "99"));
    // For a model number with no model, the header is plain text with no bold commands, and there
    // is no reset at the start.
    EXPECT_EQ(semModelo.first(), QString::fromUtf8("TEXT \"             ARMAZÉM DO BAIRRO          \""));
    // The document ends at its closing rule, with no feed line or cut after it.
    EXPECT_EQ(semModelo.last(), sep(40, '='));
}

// The lines of a document between the header's "=" line and the closing one.
QStringList corpo(const QStringList& t) {
    const auto i = t.indexOf(sep(40, '='));
    const auto f = t.lastIndexOf(sep(40, '='));
    return i >= 0 && f > i ? t.mid(i + 1, f - i - 1) : t;
}

TEST_P(Receipts, PaymentReceiptOfAReceivable) {
    loja().cliente(15, "MARIA SILVA", {{"cnpj", "123.456.789-09"}, {"ie", "1234567"}});
    struct Caso {
        const char* nome;
        double juro, multa, vlpgto;
        QString descricao;
        QStringList linhas;
    };
    // The lines before the charges; they are the same in every case because only juro, multa,
    // vlpgto and descricao change.
    const QStringList topo = {
        "TEXT \"        COMPROVANTE DE PAGAMENTO        \"", sep(40, '-'), "TEXT \"Terminal.........:CAIXA01\"",
        "TEXT \"Data do documento:10/01/2026\"",          "TEXT \"Documento.......:5100000000427\"",
        "TEXT \"Valor........R$.:100,00\""};
    const QStringList titular = {"TEXT \"Vencimento :10/02/2026\"", "TEXT \"Nominal a MARIA SILVA\"",
                                 "TEXT \"CPF / CNPJ :123.456.789-09 RG/IE:1234567\""};
    // Case 1: the 5,00 charges are the 3,00 interest plus the 2,00 fine, so the corrected value is
    // 105,00. Case 3: 60,00 paid against 102,00 corrected adds the partial-payment line. The ""
    // entries are trace lines made of a bare CR LF.
    const std::vector<Caso> casos = {
        {"late: charges, corrected value, interest and fine with their rates", 3.0, 2.0, 105.0, "CREDIARIO VENDA 42",
         topo + QStringList{"TEXT \"Encargos ....R$.:5,00\"", "TEXT \"Vl.Corrigido R$.:105,00\""} + titular +
             QStringList{"TEXT \"CREDIARIO VENDA 42\"", "", "TEXT \"Juro......:3,00 (3,00% ao Mes)\"",
                         "TEXT \"Multa.....:2,00 (2,00 %)\"", "TEXT \"Data Pgto.:12/03/2026\"",
                         "TEXT \"Vl. Pgto..:105,00\""}},
        {"on time, no description: no charge lines", 0.0, 0.0, 100.0, "",
         topo + titular +
             QStringList{"", "TEXT \"Data Pgto.:12/03/2026\"", "TEXT \"Vl. Pgto..:100,00\""}},
        {"less than the corrected value: partial payment", 0.0, 2.0, 60.0, "",
         topo + QStringList{"TEXT \"Encargos ....R$.:2,00\"", "TEXT \"Vl.Corrigido R$.:102,00\""} + titular +
             QStringList{"", "TEXT \"Multa.....:2,00 (2,00 %)\"", "TEXT \"Data Pgto.:12/03/2026\"",
                         "TEXT \"Vl. Pgto..:60,00\"", "TEXT \"* * * > Pagamento parcial < * * *\""}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db().exec("delete from cr");
        db().insert("cr", {{"codigo", 15}, {"nome", "MARIA SILVA"}, {"data", QDate(2026, 1, 10)},
                           {"documento", "5100000000427"}, {"vencimento", QDate(2026, 2, 10)}, {"valor", 100.0},
                           {"juro", c.juro}, {"multa", c.multa}, {"jurop", 3.0}, {"multap", 2.0},
                           {"descricao", c.descricao}, {"baixado", true}, {"dtbaixa", QDate(2026, 3, 12)},
                           {"vlpgto", c.vlpgto}});
        // The row just inserted has the highest nro, since the table was emptied first.
        const int nro = db().scalar("select max(nro) from cr").toInt();
        const auto t = carregaTitulo(db(), nro, "CAIXA01");
        ASSERT_TRUE(t.has_value());
        // 40 columns even on a wider printer.
        const QStringList job = jobTrace(comprovantepagamento40(*t, ModeloImpressora::carrega(dblocal(), 3)), 3);
        // The rules follow the 48-column model, while the lines between them keep the 40-column
        // layout.
        const auto i = job.indexOf(sep(48, '='));
        EXPECT_EQ(job.mid(i + 1, job.lastIndexOf(sep(48, '=')) - i - 1), c.linhas);
    }
    // An unknown title number yields no title instead of an empty one.
    EXPECT_FALSE(carregaTitulo(db(), 9999, "CAIXA01").has_value());
}

TEST_P(Receipts, ReturnReceiptOfASaleAndOfAReturnOperation) {
    insereVenda(db(), 0.0, {{"DINHEIRO", 0, 30.0}});
    // Two returned items: 1 × 9,00 and 0,5 × 8,00, so the total is 13,00.
    db().insert("cupom5", {{"numero", 42}, {"ref", "CAF500"}, {"descricao", QString::fromUtf8("CAFÉ TORRADO 500G")},
                           {"marca", "PILAO"}, {"qtde", 1.0}, {"valor", 9.0}, {"total", 9.0}});
    db().insert("cupom5", {{"numero", 42}, {"ref", "ACU1K"}, {"descricao", QString::fromUtf8("AÇÚCAR CRISTAL 1KG")},
                           {"marca", "UNIAO"}, {"qtde", 0.5}, {"valor", 8.0}, {"total", 4.0}});
    const auto m = ModeloImpressora::carrega(dblocal(), 1);
    const auto d = carregaDevolucaoDaVenda(db(), 42);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(corpo(jobTrace(devolucao40(*d, m), 1)),
              QStringList({
                  "TEXT \"                D E V O L U C A O               \"",
                  sep(40, '-'),
                  "TEXT \"Terminal..:CAIXA01\"",
                  "TEXT \"Nro.......:000042\"",
                  "TEXT \"Emitido em:09/03/2026     Hora 14:05:30\"",
                  "TEXT \"Vendedor..:3 - JOAO\"",
                  "TEXT \"Cliente...:15 MARIA SILVA\"",
                  sep(40, '-'),
                  QString::fromUtf8("ESC M 1 TEXT \"1,000 x CAFÉ TORRADO 500G                          \" ESC M 0"),
                  "ESC M 1 TEXT \"CAF500               PILAO                         \" ESC M 0",
                  "TEXT \"    R$ 9,00 ==> 9,00\"",
                  QString::fromUtf8("ESC M 1 TEXT \"0,500 x AÇÚCAR CRISTAL 1KG                         \" ESC M 0"),
                  "ESC M 1 TEXT \"ACU1K                UNIAO                         \" ESC M 0",
                  "TEXT \"    R$ 8,00 ==> 4,00\"",
                  sep(40, '-'),
                  "TEXT \"        Total          --->          13,00\"",
              }));
    // Sale 41 has no return rows, so nothing is loaded.
    EXPECT_FALSE(carregaDevolucaoDaVenda(db(), 41).has_value());

    // A return operation: the rows of its movement, names from the registers.
    loja().funcionario(4, "ANA");
    // Two rows of movement 777 at 9,50: 2 × 9,50 = 19,00 and 1 × 9,50 = 9,50, for a total of
    // 28,50. The row of movement 778 stays out.
    for (const double q : {2.0, 1.0})
        db().insert("devolve", {{"data", QDate(2026, 3, 10)}, {"hora", QTime(9, 0, 0)}, {"codigo", 7},
                                {"ref", "CAF500"}, {"descricao", "CAFE TORRADO 500G"}, {"marca", "PILAO"},
                                {"qtde", q}, {"venda", 9.5}, {"cliente", 15}, {"funcion", 4},
                                {"movimento", 777.0}, {"nrvenda", 42}});
    db().insert("devolve", {{"descricao", "OUTRA"}, {"qtde", 1.0}, {"venda", 1.0}, {"movimento", 778.0}});
    const auto op = carregaDevolucaoDoMovimento(db(), 777, "CAIXA02");
    ASSERT_TRUE(op.has_value());
    const QStringList t = corpo(jobTrace(devolucao40(*op, m), 1));
    // Skips the heading and its rule. The terminal comes from the argument, the number from the
    // movement, and the seller's name from employee 4.
    EXPECT_EQ(t.mid(2, 4), QStringList({"TEXT \"Terminal..:CAIXA02\"", "TEXT \"Nro.......:000777\"",
                                        "TEXT \"Emitido em:10/03/2026     Hora 09:00:00\"",
                                        "TEXT \"Vendedor..:4 - ANA\""}));
    EXPECT_TRUE(t.contains("TEXT \"    R$ 9,50 ==> 19,00\""));
    EXPECT_EQ(t.last(), "TEXT \"        Total          --->          28,50\"");
    // A movement with no rows yields no return.
    EXPECT_FALSE(carregaDevolucaoDoMovimento(db(), 1, "CAIXA02").has_value());
}

TEST_P(Receipts, DeliveryGuideOfASale) {
    insereCliente(db(), {{"email_nfe", "maria@exemplo.com.br"}, {"fone", "(53) 99999-0000"}});
    insereVenda(db(), 0.0, {{"DINHEIRO", 0, 30.0}});
    db().insert("cupom10", {{"numero", 42}, {"enderecoentrega", "RUA B 10"}, {"cidadeentrega", "PELOTAS"}});
    // Inserted with the higher item number first; the guide still prints the 42001 row first.
    db().insert("cupom11", {{"numero", 42}, {"item", 42002}, {"ref", "ACU1K"}, {"qtde", 1.5}, {"status", "A"},
                            {"descricao", QString::fromUtf8("AÇÚCAR CRISTAL 1KG EM SACO DE PAPEL KRAFT")}});
    db().insert("cupom11", {{"numero", 42}, {"item", 42001}, {"ref", "CAF500-MOIDO-EXTRA"}, {"qtde", 12.0},
                            {"status", "A"}, {"descricao", QString::fromUtf8("CAFÉ TORRADO 500G")}});
    // The guide is 40 columns wide whatever the model; its item table is wider.
    EXPECT_EQ(corpo(jobTrace(guiaentrega40(venda(), ModeloImpressora::carrega(dblocal(), 1)), 1)),
              QStringList({
                  "TEXT \"GUIA DE ENTREGA\"",
                  sep(40, '-'),
                  "TEXT \"Terminal.:CAIXA01\"",
                  "TEXT \"Venda Nr.:000042  Em:09/03/2026 T 14:05:30\"",
                  "TEXT \"Cliente:15 MARIA SILVA\"",
                  "TEXT \"CPF / CNPJ:123.456.789-09  RG/IE:\"",
                  "TEXT \"Endereco:AV BRASIL 55 \"",
                  "TEXT \"Bairro:\"",
                  "TEXT \"Cidade:PELOTAS RS\"",
                  "TEXT \"Telefone:(53) 99999-0000\"",
                  "TEXT \"Email:maria@exemplo.com.br\"",
                  "TEXT \"   ==================================   \"",
                  "TEXT \"   * * * > ENDERECO DE ENTREGA < * * *  \"",
                  "TEXT \"RUA B 10\"",
                  "TEXT \"PELOTAS\"",
                  "TEXT \" Qtde     Ref.           Descricao             \"",
                  "TEXT \"====== ========== =============================\"",
                  QString::fromUtf8("TEXT \"12,000 CAF500-MOI CAFÉ TORRADO 500G            \""),
                  QString::fromUtf8("TEXT \" 1,500 ACU1K      AÇÚCAR CRISTAL 1KG EM SACO DE\""),
                  "TEXT \"Recebi o(s) produto(s) acima descritos\"",
                  QString::fromUtf8("TEXT \"em perfeitas condições conforme combinado\""),
                  "TEXT \"Ass.:___________________________________\"",
                  "TEXT \"CPF / Nome do recebedor\"",
              }));
}

// carregatermo asks its reader for exactly one file, termo.txt under the documentos folder of the
// given data folder. It splits on CR LF, keeps blank lines between text and drops trailing ones,
// so empty or all-blank text gives no term.
TEST(CommitmentTerm, ReadFromTheDocumentsFolderOfTheDataFolder) {
    struct Caso {
        const char* nome;
        QString texto;
        QStringList linhas;
    };
    const std::vector<Caso> casos = {
        {"Windows line ends, blank lines inside kept, trailing ones dropped",
         QString::fromUtf8("PAGAREI EM DIA.\r\n\r\nASSINO ABAIXO.\r\n\r\n"),
         {"PAGAREI EM DIA.", "", "ASSINO ABAIXO."}},
        {"missing file or nothing came: no term", "", {}},
        {"only blank lines: no term", "\r\n\r\n", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList pedidos;
        const auto le = [&](const QString& pasta, const QString& arquivo) {
            pedidos << pasta + "|" + arquivo;
            return c.texto;
        };
        EXPECT_EQ(carregatermo(le, "/srv/dados"), c.linhas);
        EXPECT_EQ(pedidos, QStringList({"/srv/dados/documentos|termo.txt"}));
    }

    // A shop database opened as local files: the folder is read directly.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("dados/documentos"));
    QFile f(dir.filePath("dados/documentos/termo.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString::fromUtf8("RECONHEÇO A DÍVIDA.\r\n").toUtf8());
    f.close();
    link::ConfiguracaoRetaguarda cfg;
    cfg.local = true;
    cfg.pastatrabalho = dir.path();
    link::Retaguarda local(cfg);
    // The file's UTF-8 text comes back as one line without its CR LF.
    EXPECT_EQ(carregatermo(local, dir.filePath("dados")), QStringList({QString::fromUtf8("RECONHEÇO A DÍVIDA.")}));
}

}  // namespace

// TEST_P cases run only once the parameterized suite is instantiated, which this macro does for
// Receipts.
BALCORA_ON_BOTH_BACKENDS(Receipts);
