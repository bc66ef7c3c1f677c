// The page documents of a recorded sale, read back from their PDF
// (pdftotext): each holds the sale's figures as fechacupom recorded them,
// the summary shows only the lines that carry an amount, the delivery block
// only with an address, long sales break over pages, and a sale without
// the document's rows gets none.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "../closing/vendagravada.h"
#include "../printing/fixture.h"
#include "data/valores.h"
#include "relatorios/documentosvenda.h"
#include "support/loja.h"
#include "support/testdb.h"

using namespace balcora;
using namespace balcora::relatorios;

namespace {

// Runs pdftotext with -layout and "-" as output, so the text arrives on stdout, and waits up to 60
// s. simplified() collapses every run of whitespace into one space, so the checks do not depend on
// line breaks or column gaps. If the process cannot start or finish, the expectation fails and the
// text comes back empty.
QString textoDoPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// GTEST_SKIP returns from the test body, so this must be the first statement of any test that
// reads a PDF.
#define PRECISA_PDFTOTEXT()                                        \
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())     \
    GTEST_SKIP() << "needs poppler-utils (pdftotext): run scripts/setup"

class Documentos : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        // Returns before seeding when the base fixture skipped this backend or failed.
        if (IsSkipped() || HasFatalFailure()) return;
        testprinting::insereLoja(db());
        // The CEP set here appears on the voucher.
        db().exec("update sistema set email='loja@armazem.com.br', cep='96010-000'");
        testprinting::insereForma(db(), "DINHEIRO", 0, false);
        testprinting::insereForma(db(), "CREDIARIO", 1, false, true);
        // Both descriptions carry accents, so the PDF checks also cover the text encoding.
        testsupport::Loja(db(), false)
            .produto({{"codigo", 7}, {"ref", "CAF500"}, {"descricao", QString::fromUtf8("CAFÉ TORRADO 500G")},
                      {"un", "UN"}, {"marca", "PILAO"}})
            .produto({{"codigo", 8}, {"ref", "ACU1K"}, {"descricao", QString::fromUtf8("AÇÚCAR CRISTAL 1KG")},
                      {"un", "KG"}, {"marca", "UNIAO"}});
        testprinting::insereCliente(db(), {{"fone", "(53) 99999-0000"}});
        // The coffee is made of its beans and its pack.
        db().insert("prod1", {{"produto", 7}, {"codigo", 1}, {"ref", "GRAO"}, {"descricao", "GRAO ARABICA"},
                              {"un", "KG"}, {"qtde", 0.5}});
        // Component quantities are per unit sold. For the 2 coffees sold, the composition shows
        // 0,5 × 2 = 1,000 of beans and 1 × 2 = 2,000 packs.
        db().insert("prod1", {{"produto", 7}, {"codigo", 2}, {"ref", "EMB"}, {"descricao", "EMBALAGEM"},
                              {"un", "UN"}, {"qtde", 1.0}});
    }

    // Sale 42: 2 x 10,00 at 10% off + 1,5 kg x 8,00 (delivered later),
    // 25,00 cash and 10,00 on credit, 5,00 of change kept as a voucher,
    // delivered at an address, with an order number.
    int gravaVendaCompleta() {
        testsupport::VendaParaGravar v;
        v.numero = 42;
        // The sale's date and time; the documents show 09/03/2026.
        v.quando = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 30));
        // This path entry is the label printed before the sale's identifier: "PEDIDO PED-77".
        v.path = {{"idpdv1", "PEDIDO"}};
        closing::DadosFechamento& d = v.dados;
        d.Venda_Codigo_Cliente = 15;
        d.Venda_Nome_Cliente = "MARIA SILVA";
        d.Venda_Vendedor_Codigo = d.Venda_Atendente_Codigo = 3;
        d.Venda_Vendedor_Nome = d.Venda_Atendente_Nome = "JOAO";
        d.Venda_ID1 = "PED-77";
        d.tele_entrega = true;
        d.enderecoentrega = "RUA DA ENTREGA 99";
        d.bairroentrega = "FRAGATA";
        d.cidadeentrega = "PELOTAS";
        d.obsentrega = "PORTAO AZUL";
        d.cbvale = true;
        d.vlvale = 5.0;
        // Coffee: 2 × 10,00 less 10% = 18,00. Sugar: 1,5 × 8,00 = 12,00, flagged for later
        // delivery. That gives 32,00 gross, 2,00 off and 30,00 net. Payments of 25,00 + 10,00 =
        // 35,00 leave the 5,00 voucher.
        v.itens = {{7, 2.0, 10.0, 10.0}, {8, 1.5, 8.0, 0.0, true}};
        v.pagamentos = {{"DINHEIRO", 0, 25.0}, {"CREDIARIO", 1, 10.0, QDate(2026, 4, 9)}};
        return testsupport::gravaVenda(db(), v);
    }

    // Sale 43: one item at its price, paid in cash, nothing else.
    int gravaVendaSimples() {
        testsupport::VendaParaGravar v;
        v.numero = 43;
        v.quando = QDateTime(QDate(2026, 3, 9), QTime(15, 0));
        v.dados.Venda_Codigo_Cliente = 15;
        v.dados.Venda_Nome_Cliente = "MARIA SILVA";
        // A single item with no discount and no delivery, so the summary has no optional line to
        // show.
        v.itens = {{8, 1.0, 8.0}};
        v.pagamentos = {{"DINHEIRO", 0, 8.0}};
        return testsupport::gravaVenda(db(), v);
    }

    // Each document kind writes to its own file, doc<kind>.pdf, which is overwritten when the same
    // kind is built again.
    QString pdf(DocumentoVenda qual, int numero) {
        const DocumentosVenda d = montaDocumento(db(), qual, numero);
        EXPECT_FALSE(d.paginas.empty());
        const QString arquivo = pasta.filePath(QStringLiteral("doc%1.pdf").arg(int(qual)));
        EXPECT_TRUE(gravaPdf(arquivo, d.paginas));
        return textoDoPdf(arquivo);
    }

    QTemporaryDir pasta;
};

TEST_P(Documentos, EachDocumentHoldsTheRecordedSale) {
    PRECISA_PDFTOTEXT();
    const int numero = gravaVendaCompleta();
    ASSERT_EQ(numero, 42);
    // The documents' total is the recorded one, to the cent.
    const QString total = data::Valor2d(db().scalar("select total from cupom where numero=42").toDouble()).trimmed();
    ASSERT_EQ(total, "30,00");
    // A returned row is added after recording, so the return document has one line: 1 × 9,00.
    db().insert("cupom5", {{"numero", 42}, {"codigo", 7}, {"ref", "CAF500"}, {"descricao", "CAFE TORRADO 500G"},
                           {"un", "UN"}, {"marca", "PILAO"}, {"qtde", 1.0}, {"valor", 9.0}, {"total", 9.0}});

    // Lines shared by the documents that carry the full heading.
    const QStringList cabecalho = {"ARMAZÉM DO BAIRRO", "Número: 42", "Data: 09/03/2026", "Cliente 15 MARIA SILVA",
                                   "Vendedor.: 3 JOAO", "PEDIDO PED-77", "Endereço de entrega.: RUA DA ENTREGA 99",
                                   "Obs.: PORTAO AZUL", "E-Mail: loja@armazem.com.br"};
    struct Caso {
        DocumentoVenda qual;
        QStringList textos;
    };
    const std::vector<Caso> casos = {
        {DocumentoVenda::Padrao,
         cabecalho + QStringList{"Referência", "CAF500", "CAFÉ TORRADO 500G", "PILAO", "2,000", "10,00", "18,00",
                                 "ACU1K", "1,500", "12,00", "Valor bruto R$ 32,00", "Desconto R$ 2,00",
                                 "Total R$ " + total, "DINHEIRO", "25,00", "CREDIARIO 09/04/2026 10,00"}},
        {DocumentoVenda::Simplificado,
         {"Pedido Nro.: 42", "Cliente.: 15 MARIA SILVA", "CAF500", "2,000 x 9,00 => 18,00", "Pagamento DINHEIRO",
          "Ct.Receber CREDIARIO 09/04/2026", "Valor bruto R$ 32,00", "Desconto R$ 2,00",
          "Valor líquido R$ " + total}},
        {DocumentoVenda::Canhoto,
         cabecalho + QStringList{"18,00", "Total R$ " + total,
                                 "Recebi(emos) de ARMAZÉM DO BAIRRO os produtos constantes no pedido.",
                                 "Data:_____/_____/_______", "CNPJ/CPF: 123.456.789-09"}},
        {DocumentoVenda::CanhotoLetraMaior,
         {"Número: 42", "Total R$ " + total, "Recebi(emos) de ARMAZÉM DO BAIRRO os produtos constantes no pedido."}},
        {DocumentoVenda::Composicao,
         {"Número: 42", "CAF500", "- GRAO GRAO ARABICA KG 1,000", "- EMB EMBALAGEM UN 2,000", "Total R$ " + total,
          "Recebi(emos) de ARMAZÉM DO BAIRRO"}},
        {DocumentoVenda::Devolucao,
         {"RECIBO DE DEVOLUÇÃO", "Número: 42", "Valor R$", "CAFE TORRADO 500G", "9,00",
          "Total R$ 9,00"}},
        {DocumentoVenda::Vale,
         {"VALE COMPRAS", "Venda Nr.: 42", "Cliente.: 15 MARIA SILVA", "Valor R$ 5,00", "Vale Nr.:",
          "CEP: 96010-000"}},
        {DocumentoVenda::GuiaEntrega,
         {"GUIA DE ENTREGA", "Número: 42", "ACU1K", "1,500", "LOCAL DE ENTREGA", "Endereço: RUA DA ENTREGA 99",
          "Bairro: FRAGATA", "Obs.: PORTAO AZUL"}},
    };
    // On failure, the message shows the kind's number, the missing text and the whole extracted
    // text.
    for (const Caso& c : casos) {
        const QString texto = pdf(c.qual, numero);
        for (const QString& t : c.textos)
            EXPECT_TRUE(texto.contains(t)) << int(c.qual) << ": " << qPrintable(t) << "\n" << qPrintable(texto);
    }
    // The page's title field holds the letter-spaced form, while the PDF text above is checked in
    // its plain form.
    EXPECT_EQ(montaDocumento(db(), DocumentoVenda::Devolucao, 42).paginas.at(0).cabecalho.titulo,
              QString::fromUtf8("R E C I B O   D E    D E V O L U Ç Ã O"));
    // The voucher's number is the one the sale recorded.
    const QString vale = db().scalar("select documento from cupom6 where numero=42").toString();
    ASSERT_FALSE(vale.isEmpty());
    EXPECT_TRUE(pdf(DocumentoVenda::Vale, numero).contains("Vale Nr.: " + vale));
    // Only the undelivered item goes on the guide.
    EXPECT_FALSE(pdf(DocumentoVenda::GuiaEntrega, numero).contains("CAF500"));
}

TEST_P(Documentos, SummaryShowsOnlyTheLinesWithAnAmount) {
    // Sale 43: 8,00 in cash, with no discount, charges, delivery address or order number.
    gravaVendaSimples();
    for (DocumentoVenda qual : {DocumentoVenda::Padrao, DocumentoVenda::Simplificado, DocumentoVenda::Canhoto}) {
        // Reads the page texts directly, without a PDF, so this test does not need pdftotext.
        const QString texto = montaDocumento(db(), qual, 43).paginas.at(0).textos().join('\n');
        for (const char* oculto : {"Valor bruto", "Desconto R$", "Serviços R$", "Encargos R$", "Despesas R$",
                                   "Endereço de entrega", "PEDIDO"})
            EXPECT_FALSE(texto.contains(QString::fromUtf8(oculto))) << int(qual) << ": " << oculto;
        // The simplified document labels its total "Valor líquido"; the others label it "Total".
        EXPECT_TRUE(texto.contains(QString::fromUtf8(qual == DocumentoVenda::Simplificado ? "Valor líquido R$ 8,00"
                                                                                         : "Total R$ 8,00")));
    }
}

TEST_P(Documentos, SaleWithoutTheDocumentsRows) {
    gravaVendaSimples();
    // A sale lacking a document's rows names what is missing in `falta`.
    EXPECT_EQ(montaDocumento(db(), DocumentoVenda::Devolucao, 43).falta, FaltaDocumento::Devolucoes);
    EXPECT_EQ(montaDocumento(db(), DocumentoVenda::Vale, 43).falta, FaltaDocumento::Vales);
    EXPECT_EQ(montaDocumento(db(), DocumentoVenda::GuiaEntrega, 43).falta, FaltaDocumento::Entrega);
    // Sale 99 was never recorded, so the document reports the sale itself as missing and has no
    // pages.
    EXPECT_EQ(montaDocumento(db(), DocumentoVenda::Padrao, 99).falta, FaltaDocumento::Venda);
    EXPECT_TRUE(montaDocumento(db(), DocumentoVenda::Padrao, 99).paginas.empty());
}

BALCORA_ON_BOTH_BACKENDS(Documentos);

// A report longer than a page carries on under the same heading and column
// heads, with its page number, its stub at the foot of every page and its
// summary after the last row.
TEST(Bandas, LongReportBreaksOverPages) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "needs poppler-utils";
    Relatorio r;
    r.titulo = "TESTE";
    r.loja = {"LOJA TESTE"};
    r.colunas = {{"Referência", 2}, {"Total", 1, true}};
    // Numbers are zero-padded to three digits, so "ITEM001" cannot match inside another row's name
    // the way "ITEM1" would.
    for (int i = 1; i <= 150; ++i) r.linhas.push_back({QStringLiteral("ITEM%1").arg(i, 3, 10, QChar('0')), "1,00"});
    Banda soma;
    soma.linha({{"Total R$", "150,00"}});
    r.resumo.push_back(soma);
    // The stub is the footer, expected at the foot of every page.
    r.rodape.linha({{"", "CANHOTO"}});
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("longo.pdf");
    ASSERT_TRUE(gravaPdf(arquivo, {r}));
    const QString texto = textoDoPdf(arquivo);
    // 150 rows overflow the first page, so a second page number must appear.
    EXPECT_TRUE(texto.contains("Página: 2"));
    EXPECT_TRUE(texto.contains("ITEM001") && texto.contains("ITEM150"));
    // The column heads appear at least twice because they repeat on each page.
    EXPECT_GE(texto.count("Referência"), 2);
    // The stub appears as often as the store heading does, so it is printed once per page.
    EXPECT_EQ(texto.count("CANHOTO"), texto.count("LOJA TESTE"));
    EXPECT_TRUE(texto.endsWith("CANHOTO") || texto.contains("Total R$ 150,00"));
    // The summary comes after the last row.
    EXPECT_GT(texto.lastIndexOf("Total R$ 150,00"), texto.indexOf("ITEM150"));
}

}  // namespace
