// The NFC-e of a recorded sale on both backends: a golden sale per item kind
// built from the shop's tables, signed and checked by the official schemas
// through xmllint and by xmlsec1 trusting the test CA; then the build's
// rules that a consumer or the authority would notice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <cmath>

#include "cash/formas.h"
#include "closing/vendagravada.h"
#include "data/valores.h"
#include "fiscal/certificado.h"
#include "fiscal/emissao.h"
#include "fiscal/xmlnota.h"
#include "fiscal/notateste.h"
#include "nfce/geranfce.h"
#include "nfce/transmissao.h"
#include "support/loja.h"
#include "support/ambienteteste.h"

using namespace balcora;
using nfce::GeradorNfce;

namespace {

// Sale number that every fixture helper writes into; the golden notes' cNF is this number padded
// to eight digits ("00000500").
constexpr int kVenda = 500;
// A fixed instant at UTC−3 carrying 250 ms; the notes are expected to drop the milliseconds, so
// dhEmi equals this instant less 250 ms.
const QDateTime kAgora(QDate(2025, 1, 15), QTime(10, 30, 0, 250), Qt::OffsetFromUTC, -3 * 3600);

// Fixture run once per database backend. It seeds an issuer whose last NFC-e number is 10, three
// payment forms, a city row, product 7 and an empty sale header, and helpers then add lines,
// payments or a terminal-recorded sale before gera builds the note.
class Geranfce : public testsupport::BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        // A skipped backend or a failed base setup leaves no database to seed, so seeding stops
        // here.
        if (IsSkipped() || HasFatalFailure()) return;
        // numero_nfce 10 makes the first number drawn 11, which several tests assert.
        // forma_nfe_nfce is the index the forms map to tPag (0 gives 01, 2 gives 03); −1 means
        // none, which is why CREDIARIO ends as 99.
        testsupport::Loja(db())
            .emitenteNfce({{"telefone", "(11) 3222-1000"}, {"numero_nfce", 10}},
                          {{"NFCE_ST_Cfop", "405"}, {"NFCE_ST_Cst", "500"},
                           {"tributos_nacionais", 10.0}})
            .forma("DINHEIRO", 0, {{"forma_nfe_nfce", 0}})
            .forma("CARTAO CREDITO", 2, {{"forma_nfe_nfce", 2}})
            .forma("CREDIARIO", 1, {{"forma_nfe_nfce", -1}});
        // Customer 33 is registered in CAMPINAS, SP; this row lets the consumer's address come out
        // with cMun 3509502.
        db().insert("cidades", {{"id", "3509502"}, {"uf", "SP"}, {"cidade", "CAMPINAS"}});
        produto(7, {{"ref", "CAF500"}, {"descricao", "CAFE TORRADO 500G"}, {"barra", "7891234567895"},
                    {"ncm", "09012100"}});
        venda();
    }

    // Inserts a product from the defaults merged with mais. A key in mais replaces the default of
    // the same name rather than being added twice, so produto(8, {{"descricao", ...}}) yields one
    // descricao column.
    void produto(int codigo, data::Values mais) {
        data::Values v = {{"codigo", codigo}, {"descricao", QStringLiteral("PRODUTO %1").arg(codigo)},
                          {"un", "UN"}, {"origem", 0}};
        for (auto& par : mais) {
            std::erase_if(v, [&](const auto& x) { return x.first == par.first; });
            v.push_back(par);
        }
        db().insert("produtos", v);
    }
    // Writes the header of sale kVenda. Unlike produto, the extra columns are appended without
    // replacing the defaults, so mais must not repeat numero, data or encargos.
    void venda(data::Values mais = {}) {
        data::Values v = {{"numero", kVenda}, {"data", kAgora.date()}, {"encargos", 0.0}};
        v.insert(v.end(), mais.begin(), mais.end());
        db().insert("cupom", v);
    }
    // One product line of sale kVenda. desconto is a percentage: item(1, 7, 2, 10.0, 10) gives
    // vDesc 2,00 on 20,00.
    void item(int n, int codigo, double qtde, double valor, double desconto = 0) {
        db().insert("cupom1", {{"numero", kVenda}, {"codigo", codigo}, {"qtde", qtde}, {"valor", valor},
                               {"desconto", desconto}, {"item", n}});
    }
    // One payment line of sale kVenda; mais carries the card columns (tpIntegra, CNPJ, tBand,
    // cAut) that end up in the payment's card group.
    void pagamento(const QString& forma, double valor, data::Values mais = {}) {
        data::Values v = {{"numero", kVenda}, {"forma", forma}, {"valor", valor}};
        v.insert(v.end(), mais.begin(), mais.end());
        db().insert("cupom2", v);
    }
    // The condition is always true, so every row of confignf takes the values.
    void configura(const data::Values& v) { db().update("confignf", v, "1=1"); }

    // Sale `numero` of `cliente` recorded by the terminal's recording: one
    // product 7 at 10,00 paid in cash, on the day of kAgora.
    int gravada(int numero, int cliente, testsupport::VendaParaGravar v = {}) {
        v.numero = numero;
        v.quando = kAgora;
        v.dados.Venda_Codigo_Cliente = cliente;
        // Zero means unset, and both default to employee 1. AdditionalInformationInOrder treats
        // that employee as the attendant, so a seller of 1 adds no seller piece.
        if (v.dados.Venda_Atendente_Codigo == 0) v.dados.Venda_Atendente_Codigo = 1;
        if (v.dados.Venda_Vendedor_Codigo == 0) v.dados.Venda_Vendedor_Codigo = 1;
        if (v.itens.empty()) v.itens = {{7, 1.0, 10.0}};
        // With no payments given, the sale is paid in cash for exactly the sum of qtde × valor.
        // For the default item that is 1 × 10,00 = 10,00, so the note shows no change.
        if (v.pagamentos.empty()) {
            double total = 0;
            for (const auto& i : v.itens) total += i.qtde * i.valor;
            v.pagamentos = {{"DINHEIRO", 0, total}};
        }
        return testsupport::gravaVenda(db(), v);
    }

    // Builds the note of sale numeroVenda. numero 0 draws a new NFC-e number, while the number
    // already tied to the sale rebuilds its note. The consumer dialog is replaced by a lambda that
    // counts calls in dialogos and answers with documentoDigitado.
    nfce::ResultadoGeracao gera(int numero = 0, int numeroVenda = kVenda) {
        GeradorNfce g(db(), relogio);
        g.identificaConsumidor = [this] {
            ++dialogos;
            return documentoDigitado;
        };
        auto r = g.geranfce(numero, QString::number(numeroVenda));
        // This is EXPECT rather than ASSERT, so a failed build is reported and the result still
        // goes back for the caller's own checks.
        EXPECT_TRUE(r.ok()) << qPrintable(r.erro);
        return r;
    }

    // Number of consumer-document dialogs shown across every gera call of the test.
    int dialogos = 0;
    // Clock and environment handed to each builder made by gera; it reports kAgora.
    testsupport::AmbienteTeste relogio{kAgora};
    // Document the dialog answers with; it stays empty until a test types one.
    QString documentoDigitado;
};

// ---------------------------------------------------------------------------
// Golden sales: build → sign → QR → schemas, checked again by the tools.

class Ferramentas {
public:
    // Loads the test certificate and fills the emission parameters. Any failure leaves a message
    // in erro and the parameters unfilled, so the tests check erro before using the tools.
    Ferramentas() {
        const auto& c = fiscalteste::certificados();
        erro = c.erro;
        if (!erro.isEmpty()) return;
        const auto carga = fiscal::CertificadoLoja::carregaArquivo(c.pfxModerno, c.senha);
        if (!carga.ok()) {
            erro = carga.erro;
            return;
        }
        parametros.certificado = carga.certificado;
        parametros.csc = {QStringLiteral("000001"), QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")};
        parametros.urlQrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
        parametros.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    }

    // Every check that an outsider could make of the finished note.
    void confere(fiscal::Nota nota, const char* caso) {
        // With no schema folder on the machine the external checks cannot run, so the note goes
        // unchecked instead of failing.
        const QStringList pastas = fiscalteste::pastasEsquemas();
        if (pastas.isEmpty()) {
            std::cerr << "[ NOTE     ] no NF-e schema folder; golden checks skipped\n";
            return;
        }
        // One scratch file in the certificate folder, overwritten for each schema folder and for
        // each tampered copy.
        const QString arquivo = fiscalteste::certificados().pasta->path() + QStringLiteral("/nota.xml");
        for (const QString& pasta : pastas) {
            parametros.pastaEsquemas = pasta;
            // The note is prepared again for each folder because the schema folder is one of the
            // parameters. nota is taken by value, so nothing done to it here reaches the caller.
            const fiscal::NotaPreparada p = fiscal::preparaNota(nota, parametros);
            ASSERT_TRUE(p.ok()) << caso << " " << qPrintable(pasta) << "\n" << qPrintable(p.erro);
            grava(arquivo, p.xml);
            QString saida;
            // xmllint exits with 0 only when the file validates against that folder's
            // nfe_v4.00.xsd; its output is printed when it does not.
            EXPECT_EQ(fiscalteste::roda("xmllint", {"--noout", "--schema", pasta + "/nfe_v4.00.xsd", arquivo},
                                        &saida),
                      0)
                << caso << " " << qPrintable(saida);
            // xmlsec1 must accept the signature. It finds the signed element through the Id
            // attribute of infNFe and trusts only the test CA's PEM.
            EXPECT_EQ(verifica(arquivo, &saida), 0) << caso << " " << qPrintable(saida);

            // One byte of the signed part changed: the signature no longer holds.
            QByteArray mudado = p.xml;
            // Adding 7, the length of "<xProd>", points at the first character of the first
            // product name. Writing Z there, or Y when it already is Z, always alters one signed
            // byte.
            const int i = mudado.indexOf("<xProd>") + 7;
            mudado[i] = mudado[i] == 'Z' ? 'Y' : 'Z';
            grava(arquivo, mudado);
            EXPECT_NE(verifica(arquivo, &saida), 0) << caso;
        }
    }

    QString erro;
    fiscal::ParametrosEmissao parametros;

private:
    // Truncation matters here: a shorter XML must not leave the tail of the previous file behind.
    static void grava(const QString& arquivo, const QByteArray& xml) {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(xml);
    }
    // Returns xmlsec1's exit status, which is zero when verification succeeds, and puts its output
    // in saida.
    static int verifica(const QString& arquivo, QString* saida) {
        return fiscalteste::roda("xmlsec1",
                                 {"--verify", "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe",
                                  "--trusted-pem", fiscalteste::certificados().caPem, arquivo},
                                 saida);
    }
};

// Each case resets the sale, seeds one item kind, builds the note and looks for a known XML
// fragment. It then runs the note through preparation, the schemas and the signature check.
TEST_P(Geranfce, GoldenSalePerItemKindPassesTheSchemasAndTheSignatureCheck) {
    Ferramentas f;
    ASSERT_TRUE(f.erro.isEmpty()) << qPrintable(f.erro);
    // One golden sale: monta seeds its rows on top of the reset, and esperado must appear verbatim
    // in the unsigned XML.
    struct Caso {
        const char* nome;
        std::function<void()> monta;
        const char* esperado;  // a piece of the note's XML
    };
    const std::vector<Caso> casos = {
        {"product, Simples Nacional 102",
         [&] { item(1, 7, 2, 10.0, 10); },
         "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"},
        {"service",
         [&] {
             db().insert("cupom3", {{"numero", kVenda}, {"codigo", 3}, {"descricao", "INSTALACAO"},
                                    {"qtde", 1.0}, {"valor", 50.0}});
         },
         "<cProd>3</cProd><cEAN>SEM GTIN</cEAN><xProd>INSTALACAO</xProd><NCM>00</NCM>"},
        {"expense",
         [&] {
             // A cupom4 line with no codigo is expected as code D1 with an empty cEAN and NCM
             // 00000000. The cupom3 service line above, by contrast, gets SEM GTIN and NCM 00.
             db().insert("cupom4", {{"numero", kVenda}, {"descricao", "FRETE"}, {"un", "SV"},
                                    {"qtde", 1.0}, {"valor", 15.0}});
         },
         "<cProd>D1</cProd><cEAN></cEAN><xProd>FRETE</xProd><NCM>00000000</NCM>"},
        {"fuel",
         [&] {
             db().insert("anp", {{"codigo", "320102001"}, {"descricao", "GASOLINA C COMUM"}});
             produto(20, {{"descricao", "GASOLINA COMUM"}, {"un", "L"}, {"ncm", "27101259"},
                          {"codigo_anp", "320102001"}, {"CST_CSOSN_ICMS", "060"}, {"CEST", "0600200"},
                          {"vBCSTRet", 5.0}, {"vICMSSTRet", 1.25}, {"pST", 25.0}});
             // Fuel is checked under crt 2 with CST 060. The expected comb group takes its
             // description from the anp row just inserted and has UFCons SP.
             configura({{"crt", 2}});
             item(1, 20, 10.5, 5.89);
         },
         "<comb><cProdANP>320102001</cProdANP><descANP>GASOLINA C COMUM</descANP><UFCons>SP</UFCons></comb>"},
        {"tax substitution 060, normal regime",
         [&] {
             produto(8, {{"ncm", "22021000"}, {"CEST", "0300700"}});
             // Both the regime and the shop's ST code move to 060. Product 8 has no retained
             // figures, so the expected vBCSTRet is 0.00.
             configura({{"crt", 2}, {"NFCE_ST_Cst", "060"}});
             db().insert("cf", {{"cf", "22021000"}, {"IRS", 18.0}});
             item(1, 8, 3, 4.5);
         },
         "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet>"},
        // The normal regime's own ICMS from the state's rate and reduction.
        {"normal regime 00",
         [&] {
             produto(8, {{"ncm", "22021000"}, {"CST_CSOSN_ICMS", "000"}});
             configura({{"crt", 2}});
             // 3 × 4,50 = 13,50 taxed at the 18 % of ISP gives 2,43.
             db().insert("cf", {{"cf", "22021000"}, {"ISP", 18.0}});
             item(1, 8, 3, 4.5);
         },
         "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>13.50</vBC><pICMS>18.00</pICMS>"
         "<vICMS>2.43</vICMS></ICMS00>"},
        {"normal regime 20",
         [&] {
             produto(8, {{"ncm", "22021000"}, {"CST_CSOSN_ICMS", "020"}});
             configura({{"crt", 2}});
             // A 33,33 % reduction turns 13,50 into 9,00, and 18 % of 9,00 is 1,62.
             db().insert("cf", {{"cf", "22021000"}, {"ISP", 18.0}, {"RSP", 33.33}});
             item(1, 8, 3, 4.5);
         },
         "<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>33.33</pRedBC><vBC>9.00</vBC>"
         "<pICMS>18.00</pICMS><vICMS>1.62</vICMS></ICMS20>"},
        {"normal regime 51",
         [&] {
             produto(8, {{"ncm", "22021000"}, {"CST_CSOSN_ICMS", "051"}});
             configura({{"crt", 2}});
             // 12 % of 100,00 is 12,00 for the operation, and all of it is deferred, leaving vICMS
             // 0,00.
             db().insert("cf", {{"cf", "22021000"}, {"ISP", 12.0}});
             item(1, 8, 1, 100.0);
         },
         "<ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>12.00</pICMS>"
         "<vICMSOp>12.00</vICMSOp><pDif>100.00</pDif><vICMSDif>12.00</vICMSDif><vICMS>0.00</vICMS></ICMS51>"},
        {"normal regime 90 and 41",
         [&] {
             produto(8, {{"ncm", "22021000"}, {"CST_CSOSN_ICMS", "090"}});
             produto(9, {{"ncm", "19053100"}, {"CST_CSOSN_ICMS", "041"}});
             configura({{"crt", 2}});
             // Product 8's 100,00 is reduced by 10 % to 90,00, and 7 % of that is 6,30. Product
             // 9's NCM has no cf row, which CST 41 does not need.
             db().insert("cf", {{"cf", "22021000"}, {"ISP", 7.0}, {"RSP", 10.0}});
             item(1, 8, 1, 100.0);
             item(2, 9, 1, 1.0);
         },
         "<ICMS90><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>90.00</vBC><pRedBC>10.00</pRedBC>"
         "<pICMS>7.00</pICMS><vICMS>6.30</vICMS></ICMS90>"},
        {"tax substitution 500, Simples Nacional",
         [&] {
             // The per-unit retained base 4,00 and tax 0,72 are multiplied by quantity 3, giving
             // 12,00 and 2,16.
             produto(8, {{"ncm", "22021000"}, {"CEST", "0300700"}, {"vBCSTRet", 4.0}, {"vICMSSTRet", 0.72},
                         {"pST", 18.0}});
             item(1, 8, 3, 4.5);
         },
         "<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>12.00</vBCSTRet><pST>18.00</pST>"
         "<vICMSSTRet>2.16</vICMSSTRet></ICMSSN500>"},
        {"technical responsible named",
         [&] {
             db().update("sistema", {{"cnpj_resp_tecnico", "11.444.777/0001-61"},
                                     {"resp_tecnico_contato", "SUPORTE BALCORA"},
                                     {"resp_tecnico_email", "suporte@example.com"},
                                     {"resp_tecnico_fone", "(11) 4000-1234"}},
                         "1=1");
             item(1, 7, 1, 10.0);
         },
         "<infRespTec><CNPJ>11444777000161</CNPJ><xContato>SUPORTE BALCORA</xContato>"
         "<email>suporte@example.com</email><fone>1140001234</fone></infRespTec>"},
    };
    // The reset runs before every case, the first included, so each case starts from the SetUp
    // sale header and product 7 alone.
    for (const Caso& c : casos) {
        // A fresh sale for each kind: the rows of the last one go.
        for (const char* t : {"cupom1", "cupom2", "cupom3", "cupom4", "cf", "anp"}) db().exec(QStringLiteral("delete from %1").arg(t));
        db().exec("delete from produtos where codigo<>7");
        // Cases change crt and NFCE_ST_Cst, so both are put back before each monta.
        configura({{"crt", 0}, {"NFCE_ST_Cst", "500"}});
        c.monta();
        // 200,00 in cash covers every case's total, the largest being 101,00, so no payment is
        // raised; the rest is change.
        pagamento("DINHEIRO", 200.0);
        const auto r = gera();
        ASSERT_TRUE(r.ok());
        ASSERT_FALSE(r.nota.det.isEmpty()) << c.nome;
        // escreveNota gives the plain XML the fragment is searched in; confere then prepares its
        // own copy from the note.
        const fiscal::ResultadoXml x = fiscal::escreveNota(r.nota);
        ASSERT_TRUE(x.ok()) << c.nome << qPrintable(x.erro);
        EXPECT_TRUE(x.xml.contains(c.esperado)) << c.nome << "\n" << x.xml.constData();
        f.confere(r.nota, c.nome);
    }
}

// Sales recorded by the terminal's own recording, as the closing screen
// handed them over: what the customer paid is what the note says.
TEST_P(Geranfce, EveryNoteSaysWhatTheSaleCharged) {
    // This test also runs the external tools, so a missing certificate fails it rather than
    // skipping it.
    Ferramentas f;
    ASSERT_TRUE(f.erro.isEmpty()) << qPrintable(f.erro);
    produto(8, {{"ncm", "22021000"}});
    produto(9, {{"ncm", "19053100"}});
    // PIX with index −1 and CARTAO DEBITO with index 3 join the forms that the cases pay with.
    db().insert("formas", {{"descricao", "PIX"}, {"forma_nfe_nfce", -1}});
    db().insert("formas", {{"descricao", "CARTAO DEBITO"}, {"forma_nfe_nfce", 3}});
    struct Caso {
        const char* nome;
        std::vector<testsupport::ItemParaGravar> itens;
        double descontoVenda;  // the discount dialog's value beyond the items' own
        double encargos;
        std::vector<testsupport::PagamentoParaGravar> pagamentos;  // valor 0: the total
        double vNF;
        double vTroco;
    };
    // Figures: 2,375 × 13,333 rounds to 31,67 and 0,5 × 0,03 to 0,02, so 11,65 + 31,67 + 0,02 =
    // 43,34 with 6,66 of change. 12,5 % of 99,99 is 12,50, and 87,49 + 29,97 − 7,77 = 109,69. 1,5
    // × 33,333 = 49,9995 gives 50,00, less 0,50 = 49,50, and 20 + 40 − 49,50 = 10,50 of change.
    const std::vector<Caso> casos = {
        // 1,621 × 7,19 = 11,65499: 11,65, not 11,66 by way of 11,655.
        {"quantities with 3 decimals", {{7, 1.621, 7.19}, {8, 2.375, 13.333}, {9, 0.5, 0.03}}, 0, 0,
         {{"DINHEIRO", 0, 50.0}}, 43.34, 6.66},
        // 50,07 off 493,40 (10,15 %): spread back to exactly 50,07; a card-only
        // sale has no change.
        {"sale discount, card only", {{7, 3, 100.0}, {8, 1, 150.4}, {9, 2, 21.5}}, 50.07, 0,
         {{"CARTAO CREDITO", 0, 0}}, 443.33, 0},
        {"item's own discount kept beside the sale's", {{7, 1, 99.99, 12.5}, {8, 3, 9.99}}, 7.77, 0,
         {{"DINHEIRO", 0, 110.0}}, 109.69, 0.31},
        {"charges spread by value", {{7, 1, 10.0}, {8, 1, 20.0}, {9, 1, 0.03}}, 0, 3.21,
         {{"CARTAO DEBITO", 0, 0}}, 33.24, 0},
        // Paid 20 by PIX and the rest in cash: change only from the cash.
        {"several means", {{7, 1.5, 33.333}}, 0.5, 0, {{"PIX", 0, 20.0}, {"DINHEIRO", 0, 40.0}}, 49.5, 10.5},
    };
    // Recorded sales start at 701, away from kVenda and the numbers other tests record.
    int numero = 700;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::VendaParaGravar v;
        v.itens = c.itens;
        // The closing screen: each line as the grid shows it, then the
        // sale's discount and charges.
        double bruto = 0, liquido = 0;
        for (const auto& i : c.itens) {
            // Gross is the sum of each line's rounded qtde × valor. The net line uses the unit
            // price less its own discount, rounded to three places.
            bruto += data::arredondaABNT(i.qtde * i.valor, 2);
            const double unitario = data::arredondaABNT(
                i.valor - data::arredondaABNT(i.valor * i.descontop / 100, 2), 3);
            liquido += data::arredondaABNT(i.qtde * unitario, 2);
        }
        v.dados.Venda_Total_Bruto = bruto;
        // The items' own discount is gross less net: 129,96 − 117,46 = 12,50 in the third case.
        v.dados.vldesconto_prod = data::arredondaABNT(bruto - liquido, 2);
        v.dados.vljuros = c.encargos;
        // The total charged: 493,40 − 50,07 = 443,33 in the card-only case.
        v.dados.vltotal = data::arredondaABNT(liquido - c.descontoVenda + c.encargos, 2);
        v.dados.junta_descontos = c.descontoVenda > 0;
        // The percentage joins the items' own discount and the sale's over gross: 50,07 / 493,40 ×
        // 100 = 10,148, which rounds to 10,15.
        v.dados.desconto = data::arredondaABNT((bruto - liquido + c.descontoVenda) / bruto * 100, 2);
        for (auto p : c.pagamentos) {
            if (p.valor == 0) p.valor = v.dados.vltotal;
            v.pagamentos.push_back(p);
        }
        ++numero;
        // gravaVenda returns the number under which it recorded the sale, and it must be the
        // number asked for.
        ASSERT_EQ(gravada(numero, 1, v), numero);
        const fiscal::Nota n = gera(0, numero).nota;

        // The sale's recorded total must match the expected figure as well as the note's vNF.
        const double total = db().scalar("select total from cupom where numero=?", {numero}).toDouble();
        EXPECT_DOUBLE_EQ(total, c.vNF);
        EXPECT_DOUBLE_EQ(n.total.vNF, c.vNF);
        EXPECT_DOUBLE_EQ(n.pag.vTroco, c.vTroco);
        // The sums are kept in whole cents via llround, so the comparisons are exact rather than
        // drifting with double addition.
        qint64 pago = 0, dinheiro = 0, vProd = 0, vDesc = 0, vOutro = 0, proprio = 0;
        for (const auto& p : n.pag.detPag) {
            pago += std::llround(p.vPag * 100);
            if (p.tPag == u"01") dinheiro += std::llround(p.vPag * 100);
        }
        // What was paid less the change equals vNF to the cent: 50,00 − 6,66 = 43,34 in the first
        // case.
        EXPECT_EQ(pago - std::llround(n.pag.vTroco * 100), std::llround(c.vNF * 100));
        // Change never exceeds the cash (tPag 01): in the last case 10,50 comes out of the 40,00
        // in cash, not out of the PIX.
        EXPECT_LE(std::llround(n.pag.vTroco * 100), dinheiro);
        for (int i = 0; i < n.det.size(); ++i) {
            const auto& d = n.det[i].prod;
            // Items come out in recorded order, so det[i] matches c.itens[i]. vProd is the gross
            // line, with discounts kept apart in vDesc.
            EXPECT_DOUBLE_EQ(d.vProd, data::arredondaABNT(c.itens[i].qtde * c.itens[i].valor, 2));
            EXPECT_LE(d.vDesc, d.vProd);
            vProd += std::llround(d.vProd * 100);
            vDesc += std::llround(d.vDesc * 100);
            vOutro += std::llround(d.vOutro * 100);
            const auto& it = c.itens[i];
            // Recomputes each item's own discount in cents just as the closing screen did. The
            // note's vDesc must then split exactly into this amount plus the sale's discount.
            proprio += std::llround(data::arredondaABNT(it.qtde * it.valor, 2) * 100) -
                       std::llround(data::arredondaABNT(
                                        it.qtde * data::arredondaABNT(
                                                      it.valor - data::arredondaABNT(it.valor * it.descontop / 100, 2),
                                                      3),
                                        2) *
                                    100);
            if (it.descontop > 0) {
                EXPECT_GT(std::llround(d.vDesc * 100), 0);
            }
        }
        // The discount given, to the cent: the items' own and the sale's.
        EXPECT_EQ(vDesc, proprio + std::llround(c.descontoVenda * 100));
        EXPECT_EQ(vOutro, std::llround(c.encargos * 100));
        EXPECT_EQ(vProd - vDesc + vOutro, std::llround(c.vNF * 100));
        // The approximate taxes (10 % here): each item's, their sum in the
        // total, and the same figure in the text for the consumer.
        qint64 tributos = 0;
        for (const auto& d : n.det) tributos += std::llround(d.vTotTrib * 100);
        EXPECT_EQ(tributos, std::llround(n.total.vTotTrib * 100));
        // 10 % of vNF, counted in cents, is vNF × 10. Each item's rounding may move the sum by a
        // cent, so the tolerance is one cent per item.
        EXPECT_NEAR(double(tributos), c.vNF * 10, n.det.size());
        // The consumer text starts with the same total formatted by Valor2d, trimmed and followed
        // by a space.
        EXPECT_TRUE(n.infCpl.startsWith(QStringLiteral("Vl.Aproximado tributos R$ ") +
                                        data::Valor2d(n.total.vTotTrib).trimmed() + u' '))
            << qPrintable(n.infCpl);
        f.confere(n, c.nome);
    }
}

// ---------------------------------------------------------------------------
// The build's rules.

TEST_P(Geranfce, NumberIsTiedToTheSaleAndReusedOnRebuild) {
    // No customer, and cash equal to the 10,00 total, so the note has no dest and no change.
    item(1, 7, 1, 10.0);
    pagamento("DINHEIRO", 10.0);
    const auto primeira = gera();
    // SetUp left the last number at 10, so the first draw is 11, and it is written back on the
    // sale in nfce_numero.
    EXPECT_EQ(primeira.numero_nfce, 11);
    EXPECT_EQ(db().scalar("select nfce_numero from cupom where numero=?", {kVenda}).toInt(), 11);
    // Rebuilding with the sale's own number keeps nNF and the code cNF, and the shop's counter
    // stays at 11.
    const auto segunda = gera(11);
    EXPECT_EQ(segunda.nota.ide.nNF, 11);
    EXPECT_EQ(segunda.nota.ide.cNF, primeira.nota.ide.cNF);
    EXPECT_EQ(db().scalar("select numero_nfce from sistema").toInt(), 11);

    // A sale that does not exist takes no number.
    GeradorNfce g(db(), relogio);
    // The error comes back before any number is drawn, so the counter still reads 11.
    EXPECT_EQ(g.geranfce(0, "9999").erro, QStringLiteral("Venda 9999 não encontrada."));
    EXPECT_EQ(db().scalar("select numero_nfce from sistema").toInt(), 11);

    const fiscal::Nota& n = primeira.nota;
    EXPECT_EQ(n.ide.cUF, 35);
    EXPECT_EQ(n.ide.cMunFG, 3550308);
    EXPECT_EQ(n.ide.tpAmb, 2);
    EXPECT_EQ(n.ide.cNF, QStringLiteral("00000500"));
    // The clock's 250 ms are dropped from the issue time.
    EXPECT_EQ(n.ide.dhEmi, kAgora.addMSecs(-250));
    EXPECT_EQ(n.ide.verProc, QStringLiteral("Balcora 0.1.0.0"));
    EXPECT_EQ(n.emit.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(n.emit.IE, QStringLiteral("111111111111"));
    EXPECT_EQ(n.emit.enderEmit.CEP, QStringLiteral("01001000"));
    EXPECT_EQ(n.emit.enderEmit.fone, QStringLiteral("1132221000"));
    EXPECT_EQ(n.emit.CRT, 1);
}

// The note's times are the shop's state's legal time whatever zone the
// terminal's clock runs in; an offline note entered contingency no later
// than it was issued.
TEST_P(Geranfce, DatesInTheShopsLegalTimeWhateverTheMachinesZone) {
    // Adds a second state's city so the shop can be moved to AM in some cases.
    db().insert("cidades", {{"id", "1302603"}, {"uf", "AM"}, {"cidade", "MANAUS"}});
    item(1, 7, 1, 10.0);
    pagamento("DINHEIRO", 10.0);
    // 13:30:05 UTC is 10:30:05 at −03:00 and 09:30:05 at −04:00. Each state is tried with the
    // clock in its own zone and in the other's, and the note must follow the shop's state.
    const QDateTime utc(QDate(2025, 1, 15), QTime(13, 30, 5), Qt::UTC);
    struct Caso {
        const char* uf;
        const char* cidade;
        QDateTime relogio;
        const char* dhEmi;
    };
    const Caso casos[] = {
        {"SP", "SAO PAULO", utc, "2025-01-15T10:30:05-03:00"},
        {"SP", "SAO PAULO", utc.toTimeZone(QTimeZone("America/Manaus")), "2025-01-15T10:30:05-03:00"},
        {"AM", "MANAUS", utc, "2025-01-15T09:30:05-04:00"},
        {"AM", "MANAUS", utc.toTimeZone(QTimeZone("America/Sao_Paulo")), "2025-01-15T09:30:05-04:00"},
    };
    int numero = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.relogio.toString(Qt::ISODate).toStdString());
        db().update("sistema", {{"uf", c.uf}, {"cidade", c.cidade}}, "1=1");
        // Each case gets its own clock; the fixture's relogio stays at kAgora.
        const testsupport::AmbienteTeste relogioDoCaso(c.relogio);
        GeradorNfce g(db(), relogioDoCaso);
        auto r = g.geranfce(numero, QString::number(kVenda));
        ASSERT_TRUE(r.ok()) << qPrintable(r.erro);
        // The first case draws a number and every later case rebuilds under it, so the counter
        // moves only once.
        numero = r.numero_nfce;
        EXPECT_EQ(fiscal::dataHoraFiscal(r.nota.ide.dhEmi), QString::fromLatin1(c.dhEmi));

        // Offline a minute later: dhCont in the same legal time, not after dhEmi.
        nfce::convertecontingencia(r.nota, c.relogio.addSecs(60));
        EXPECT_EQ(fiscal::dataHoraFiscal(r.nota.ide.dhCont), QString::fromLatin1(c.dhEmi));
        // Before the note (the authority was found offline earlier): kept.
        fiscal::Nota antes = g.geranfce(numero, QString::number(kVenda)).nota;
        // Two minutes before issue is earlier than dhEmi, so it is kept as given: 120 s apart, in
        // the note's offset.
        nfce::convertecontingencia(antes, utc.addSecs(-120));
        EXPECT_EQ(antes.ide.dhCont.secsTo(antes.ide.dhEmi), 120);
        EXPECT_EQ(antes.ide.dhCont.offsetFromUtc(), antes.ide.dhEmi.offsetFromUtc());
    }
}

// A normal-regime note without the tax that is due is not built: it is
// refused with the product and the setting, and no number is spent on it.
TEST_P(Geranfce, AMissingTaxSettingRefusesTheNoteBeforeANumberIsDrawn) {
    // crt 2 is the normal regime here. Only product 8's NCM gets a cf row, so product 7 has no
    // rate at all.
    configura({{"crt", 2}});
    produto(8, {{"descricao", "REFRIGERANTE 2L"}, {"ncm", "22021000"}});
    db().insert("cf", {{"cf", "22021000"}, {"ISP", 18.0}});
    item(1, 7, 1, 10.0);
    item(2, 8, 1, 5.0);
    pagamento("DINHEIRO", 15.0);
    struct Caso {
        const char* cst;
        const char* erro;  // empty: built
    };
    // Each code is set on both products in this order. A refusal must leave the counter at 10 and
    // nfce_numero null; 040 needs no rate and draws 11.
    const Caso casos[] = {
        {"000", "Produto 7 (CAFE TORRADO 500G): alíquota do ICMS não informada para o CST 00 do ICMS "
                "(tabela de NCM 09012100, coluna ISP)."},
        {"020", "Produto 7 (CAFE TORRADO 500G): alíquota do ICMS não informada para o CST 20 do ICMS "
                "(tabela de NCM 09012100, coluna ISP)."},
        {"070", "Produto 7 (CAFE TORRADO 500G): o CST 70 do ICMS cobra substituição tributária, que a "
                "NFC-e não aceita; use o CST 60 (ICMS retido anteriormente)."},
        {"040", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cst);
        db().update("produtos", {{"CST_CSOSN_ICMS", c.cst}}, "1=1");
        GeradorNfce g(db(), relogio);
        const auto r = g.geranfce(0, QString::number(kVenda));
        EXPECT_EQ(r.erro, QString::fromUtf8(c.erro));
        // An empty expected message marks the case that builds.
        const bool feita = QByteArray(c.erro).isEmpty();
        EXPECT_EQ(r.numero_nfce, feita ? 11 : 0);
        EXPECT_EQ(db().scalar("select numero_nfce from sistema").toInt(), feita ? 11 : 10);
        EXPECT_EQ(db().scalar("select nfce_numero from cupom where numero=?", {kVenda}).isNull(), !feita);
    }
    // The product's rate set, the same code is built.
    db().update("produtos", {{"CST_CSOSN_ICMS", "020"}}, "codigo=?", {8});
    // A reduction of 0 counts as not informed for CST 20, so the message names the RSP column.
    db().update("cf", {{"RSP", 0.0}}, "1=1");
    GeradorNfce g(db(), relogio);
    EXPECT_EQ(g.geranfce(11, QString::number(kVenda)).erro,
              QStringLiteral("Produto 8 (REFRIGERANTE 2L): redução da base do ICMS não informada para o CST "
                             "20 do ICMS (tabela de NCM 22021000, coluna RSP)."));
}

// The tax reform's IBS and CBS: written only for a normal-regime shop (CRT 3)
// that asks for them, per item from its product and totalled, over the
// item's value less the ICMS, PIS and COFINS it carries; valid against the
// PL_010 layout. A missing setting refuses the note before a number is drawn.
TEST_P(Geranfce, IbsCbsForANormalRegimeShopThatAsksForThem) {
    // crt 2 with the flag on. Product 7's NCM gets an 18 % ICMS row so that its IBS/CBS base is
    // reduced by the ICMS.
    configura({{"crt", 2}, {"NFCe_Informar_IBSCBS", true}});
    db().insert("cf", {{"cf", "09012100"}, {"ISP", 18.0}});
    db().update("produtos",
                {{"CST_CSOSN_ICMS", "000"}, {"CST_IBSCBS", "000"}, {"cClassTrib", "000001"},
                 {"pIBSUF", 0.1}, {"pIBSMun", 0.0}, {"pCBS", 0.9}},
                "codigo=7");
    // Product 8 has CST 410 and no rates; it carries a group without values and adds nothing to
    // the base.
    produto(8, {{"descricao", "LIVRO"}, {"ncm", "49019900"}, {"CST_CSOSN_ICMS", "040"},
                {"CST_IBSCBS", "410"}, {"cClassTrib", "410999"}});
    item(1, 7, 2, 50.0);
    item(2, 8, 1, 5.0);
    pagamento("DINHEIRO", 105.0);

    // Refused, naming the product and the column; no number is drawn.
    struct Falta {
        const char* coluna;
        QVariant valor;
        const char* erro;
    };
    // Each row breaks one column of product 7, either with null or with a class of four digits
    // where six are needed. pIBSMun is refused when null, although its stored 0.0 is accepted.
    const Falta faltas[] = {
        {"CST_IBSCBS", QVariant(), "Produto 7 (CAFE TORRADO 500G): CST (3 dígitos) do IBS/CBS não "
                                   "informado(a) no cadastro do produto (coluna CST_IBSCBS)."},
        {"cClassTrib", "1234", "Produto 7 (CAFE TORRADO 500G): classificação tributária (6 dígitos) do "
                               "IBS/CBS não informado(a) no cadastro do produto (coluna cClassTrib)."},
        {"pCBS", QVariant(), "Produto 7 (CAFE TORRADO 500G): alíquota da CBS do IBS/CBS não "
                             "informado(a) no cadastro do produto (coluna pCBS)."},
        {"pIBSMun", QVariant(), "Produto 7 (CAFE TORRADO 500G): alíquota do IBS municipal do IBS/CBS "
                                "não informado(a) no cadastro do produto (coluna pIBSMun)."},
    };
    for (const Falta& f : faltas) {
        SCOPED_TRACE(f.coluna);
        // The column's value is saved and restored after the case, so each case tests a single
        // missing setting.
        const QVariant antes = db().scalar(QStringLiteral("select %1 from produtos where codigo=7").arg(f.coluna));
        db().update("produtos", {{f.coluna, f.valor}}, "codigo=7");
        GeradorNfce g(db(), relogio);
        EXPECT_EQ(g.geranfce(0, QString::number(kVenda)).erro, QString::fromUtf8(f.erro));
        EXPECT_EQ(db().scalar("select numero_nfce from sistema").toInt(), 10);
        EXPECT_TRUE(db().scalar("select nfce_numero from cupom where numero=?", {kVenda}).isNull());
        db().update("produtos", {{f.coluna, antes}}, "codigo=7");
    }

    // Built only after every column is restored; numero 0 draws 11.
    const fiscal::Nota n = gera().nota;
    ASSERT_EQ(n.det.size(), 2);
    ASSERT_TRUE(n.det[0].ibscbs && n.det[1].ibscbs && n.ibscbsTot);
    // 100,00 less 18,00 of ICMS: 0,1 % and 0,9 % of 82,00.
    EXPECT_DOUBLE_EQ(n.det[0].ibscbs->vBC, 82.0);
    EXPECT_DOUBLE_EQ(n.det[0].ibscbs->vIBSUF, 0.08);
    EXPECT_DOUBLE_EQ(n.det[0].ibscbs->vCBS, 0.74);
    EXPECT_FALSE(n.det[1].ibscbs->comValores());
    EXPECT_DOUBLE_EQ(n.ibscbsTot->vBCIBSCBS, 82.0);
    EXPECT_DOUBLE_EQ(n.ibscbsTot->vIBS, 0.08);
    EXPECT_DOUBLE_EQ(n.ibscbsTot->vCBS, 0.74);
    EXPECT_DOUBLE_EQ(n.total.vNF, 105.0);  // IBS and CBS are not added to the note's total

    const QByteArray xml = fiscal::escreveNota(n).xml;
    EXPECT_TRUE(xml.contains(
        "</COFINS><IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>82.00</vBC>"
        "<gIBSUF><pIBSUF>0.10</pIBSUF><vIBSUF>0.08</vIBSUF></gIBSUF><gIBSMun><pIBSMun>0.00</pIBSMun>"
        "<vIBSMun>0.00</vIBSMun></gIBSMun><vIBS>0.08</vIBS><gCBS><pCBS>0.90</pCBS><vCBS>0.74</vCBS>"
        "</gCBS></gIBSCBS></IBSCBS></imposto>"));
    EXPECT_TRUE(xml.contains("<IBSCBS><CST>410</CST><cClassTrib>410999</cClassTrib></IBSCBS>"));

    // Valid against the layout that has the groups; the one before it refuses them.
    Ferramentas f;
    if (!f.erro.isEmpty()) GTEST_SKIP() << qPrintable(f.erro);
    int comReforma = 0;
    for (const QString& pasta : fiscalteste::pastasEsquemas()) {
        QFile leiaute(pasta + "/leiauteNFe_v4.00.xsd");
        ASSERT_TRUE(leiaute.open(QIODevice::ReadOnly));
        // A folder's layout counts as having the reform groups when its leiaute file mentions
        // IBSCBSTot, and preparation must succeed exactly then.
        const bool reforma = leiaute.readAll().contains("IBSCBSTot");
        comReforma += reforma;
        f.parametros.pastaEsquemas = pasta;
        fiscal::Nota copia = n;
        const fiscal::NotaPreparada p = fiscal::preparaNota(copia, f.parametros);
        EXPECT_EQ(p.ok(), reforma) << qPrintable(pasta) << "\n" << qPrintable(p.erro);
    }
    if (comReforma == 0) std::cerr << "[ NOTE     ] no PL_010 schema folder; IBS/CBS schema check skipped\n";

    // Not asked for, or not a normal-regime shop (CRT 3): no such group.
    for (const data::Values& v : {data::Values{{"crt", 2}, {"NFCe_Informar_IBSCBS", false}},
                                  data::Values{{"crt", 1}, {"NFCe_Informar_IBSCBS", true}}}) {
        configura(v);
        const fiscal::Nota sem = gera(11).nota;
        EXPECT_FALSE(sem.ibscbsTot || sem.det[0].ibscbs);
        EXPECT_FALSE(fiscal::escreveNota(sem).xml.contains("IBSCBS"));
    }
}

TEST_P(Geranfce, ConsumerOnlyWhenRegisteredAndWithAValidDocument) {
    item(1, 7, 1, 10.0);
    pagamento("DINHEIRO", 10.0);
    // No customer: no dest, no dialog.
    EXPECT_FALSE(gera().nota.dest.has_value());
    EXPECT_EQ(dialogos, 0);

    // A registered customer without a document: the dialog asks for one;
    // the name and address are the ones the sale was recorded with.
    db().insert("cliente", {{"codigo", 33}, {"nome", "JOSE DA SILVA"}, {"cidade", "CAMPINAS"}, {"uf", "SP"},
                            {"endereco", "RUA B"}, {"numero", "5"}, {"bairro", "VILA"}, {"cep", "13010-000"},
                            {"fone", "(19) 3333-4444"}, {"email_nfe", "jose@example.com"}});
    ASSERT_EQ(gravada(501, 33), 501);
    // A CPF of one repeated digit is refused: the dialog was shown, but no dest is written.
    documentoDigitado = QStringLiteral("111.111.111-11");  // one repeated digit
    const auto semCpf = gera(0, 501);
    EXPECT_FALSE(semCpf.nota.dest.has_value());
    EXPECT_EQ(dialogos, 1);
    // The number drawn here is reused by the rebuilds below, so sale 501 keeps a single note
    // number.
    const int numero = semCpf.numero_nfce;

    documentoDigitado = QStringLiteral("529.982.247-25");
    // The dialog is shown again because the refused CPF was not stored. The accepted CPF brings
    // the name, e-mail and address from the register, with only the digits kept for CEP and phone.
    const auto comCpf = gera(numero, 501);
    ASSERT_TRUE(comCpf.nota.dest.has_value());
    EXPECT_EQ(comCpf.nota.dest->CPF, QStringLiteral("52998224725"));
    EXPECT_EQ(comCpf.nota.dest->xNome, QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(comCpf.nota.dest->email, QStringLiteral("jose@example.com"));
    EXPECT_EQ(comCpf.nota.dest->enderDest->xLgr, QStringLiteral("RUA B"));
    EXPECT_EQ(comCpf.nota.dest->enderDest->nro, QStringLiteral("5"));
    EXPECT_EQ(comCpf.nota.dest->enderDest->cMun, 3509502);
    EXPECT_EQ(comCpf.nota.dest->enderDest->CEP, QStringLiteral("13010000"));
    EXPECT_EQ(comCpf.nota.dest->enderDest->fone, QStringLiteral("1933334444"));
    EXPECT_EQ(dialogos, 2);
    // The typed CPF stays with the sale (a refused one did not): the note
    // made again names the same consumer without asking.
    EXPECT_EQ(db().scalar("SELECT cnpj FROM cupom WHERE numero = 501").toString(), "52998224725");
    EXPECT_EQ(gera(numero, 501).nota.dest->CPF, QStringLiteral("52998224725"));
    EXPECT_EQ(dialogos, 2);

    // A customer whose register holds the document: the sale carries it and
    // no dialog is shown.
    db().insert("cliente", {{"codigo", 34}, {"nome", "COMERCIO LTDA"}, {"cnpj", "11.444.777/0001-61"}});
    ASSERT_EQ(gravada(502, 34), 502);
    const auto comCnpj = gera(0, 502);
    ASSERT_TRUE(comCnpj.nota.dest.has_value());
    EXPECT_EQ(comCnpj.nota.dest->CNPJ, QStringLiteral("11444777000161"));
    EXPECT_EQ(comCnpj.nota.dest->xNome, QStringLiteral("COMERCIO LTDA"));
    EXPECT_EQ(dialogos, 2);
}

TEST_P(Geranfce, ItemsDeletedProductsNcmGtinAndCharges) {
    // The cf row under "00000000" is the one the short NCM falls back to.
    produto(8, {{"ncm", "2202"}, {"barra", "78912345"}});  // short NCM, bad GTIN
    db().insert("cf", {{"cf", "00000000"}, {"PIS_COFINS_CST", "01"}, {"PIS_Aliq", 1.65},
                       {"COFINS_Aliq", 7.6}});
    // 2 × 10,00 at 10 % gives vDesc 2,00 and a net of 18,00.
    item(1, 7, 2, 10.0, 10);
    // Product 99 does not exist, and its line is expected to be absent: det holds three entries,
    // numbered 1 to 3.
    item(2, 99, 1, 5.0);  // product deleted from the catalogue
    item(3, 8, 1, 20.0);
    // The cupom4 line with codigo 4 becomes cProd 4 with empty GTINs.
    db().insert("cupom4", {{"numero", kVenda}, {"codigo", 4}, {"descricao", "TAXA"}, {"qtde", 1.0},
                           {"valor", 3.0}});
    // Sale charges of 2,00, to be spread over the lines.
    db().update("cupom", {{"encargos", 2.0}}, "numero=?", {kVenda});
    pagamento("DINHEIRO", 50.0);
    pagamento("CARTAO CREDITO", 60.0, {{"tpIntegra", 1}, {"CNPJ", "01.425.787/0001-04"}, {"tBand", 1},
                                       {"cAut", "123456"}});
    const fiscal::Nota n = gera().nota;
    ASSERT_EQ(n.det.size(), 3);
    EXPECT_EQ(n.det[0].nItem, 1);
    EXPECT_EQ(n.det[1].nItem, 2);
    EXPECT_EQ(n.det[2].nItem, 3);
    EXPECT_EQ(n.det[0].prod.cProd, QStringLiteral("CAF500"));
    EXPECT_EQ(n.det[0].prod.cEAN, QStringLiteral("7891234567895"));
    EXPECT_DOUBLE_EQ(n.det[0].prod.vDesc, 2.0);
    // The charges spread by the items' net value (18, 20, 3), the last
    // taking the remainder.
    EXPECT_DOUBLE_EQ(n.det[0].prod.vOutro, 0.88);
    EXPECT_EQ(n.det[1].prod.cProd, QStringLiteral("8"));
    EXPECT_EQ(n.det[1].prod.NCM, QStringLiteral("00000000"));
    EXPECT_EQ(n.det[1].prod.cEAN, QStringLiteral("SEM GTIN"));
    EXPECT_EQ(n.det[1].prod.cEANTrib, QStringLiteral("SEM GTIN"));
    EXPECT_DOUBLE_EQ(n.det[1].prod.vOutro, 0.98);
    // PIS at 1,65 % of 20,00 is 0,33, and COFINS at 7,6 % is 1,52.
    EXPECT_EQ(n.det[1].pis.CST, QStringLiteral("01"));  // from cf under "00000000"
    EXPECT_DOUBLE_EQ(n.det[1].pis.vBC, 20);
    EXPECT_DOUBLE_EQ(n.det[1].pis.valor, 0.33);
    EXPECT_DOUBLE_EQ(n.det[1].cofins.valor, 1.52);
    EXPECT_EQ(n.det[2].prod.cProd, QStringLiteral("4"));
    EXPECT_TRUE(n.det[2].prod.cEAN.isEmpty());
    EXPECT_TRUE(n.det[2].prod.cEANTrib.isEmpty());
    EXPECT_DOUBLE_EQ(n.det[2].prod.vOutro, 0.14);
    // 20 − 2 + 20 + 3 + 2 = 43; paid 110, of which 50 in cash: the change
    // comes only out of the cash, the card paid the rest.
    EXPECT_DOUBLE_EQ(n.total.vNF, 43);
    // 50 in cash and 60 by card were paid. The card is written as 43 and all 50 of cash comes back
    // as change, so 50 + 43 − 50 = 43.
    EXPECT_DOUBLE_EQ(n.pag.vTroco, 50);
    EXPECT_DOUBLE_EQ(n.pag.detPag[1].vPag, 43);
    ASSERT_EQ(n.pag.detPag.size(), 2);
    EXPECT_EQ(n.pag.detPag[0].tPag, QStringLiteral("01"));
    EXPECT_FALSE(n.pag.detPag[0].card.has_value());
    ASSERT_TRUE(n.pag.detPag[1].card.has_value());
    EXPECT_EQ(n.pag.detPag[1].tPag, QStringLiteral("03"));
    EXPECT_EQ(n.pag.detPag[1].card->CNPJ, QStringLiteral("01425787000104"));
    EXPECT_EQ(n.pag.detPag[1].card->tBand, QStringLiteral("02"));
}

TEST_P(Geranfce, ShortPaymentIsRaisedAndFormsMapToTheLayout) {
    item(1, 7, 10, 10.0);
    // 95,00 paid against a 100,00 total: the payment is raised to the total.
    pagamento("CREDIARIO", 95.0);
    const fiscal::Nota n = gera().nota;
    EXPECT_DOUBLE_EQ(n.total.vNF, 100);
    EXPECT_DOUBLE_EQ(n.pag.detPag[0].vPag, 100);
    // CREDIARIO's index −1 gives tPag 99 with the form's name in xPag.
    EXPECT_EQ(n.pag.detPag[0].tPag, QStringLiteral("99"));
    EXPECT_EQ(n.pag.detPag[0].xPag, QStringLiteral("CREDIARIO"));

    GeradorNfce g(db(), relogio);
    // For index 0 and index 2 the code is the index plus one, written as two digits; an unknown
    // form gives 99.
    EXPECT_EQ(g.formanfce("DINHEIRO"), QStringLiteral("01"));
    EXPECT_EQ(g.formanfce("CARTAO CREDITO"), QStringLiteral("03"));
    EXPECT_EQ(g.formanfce("NAO EXISTE"), QStringLiteral("99"));
    // An unknown ANP code yields a fixed description, and an unknown city yields −1.
    EXPECT_EQ(g.descricaoanp("999"), QStringLiteral("GENERICO"));
    EXPECT_EQ(g.codigomunicipio("PELOTAS", "RS"), -1);
}

// Every means of the NFC-e can be written: the form's own code where the
// index cannot say it; the trade bill (14) never; the card group for cards
// and dynamic PIX, with the acquirer of the TEF answer or else the form's.
TEST_P(Geranfce, PaymentMeansAndTheAcquirer) {
    Ferramentas f;
    ASSERT_TRUE(f.erro.isEmpty()) << qPrintable(f.erro);
    // Index −1 or 9 with NFCe_tPag set: the form's own code is expected. DUPLICATA's 14 is the
    // exception and becomes 99 with its name.
    db().insert("formas", {{"descricao", "PIX"}, {"evento", 0}, {"forma_nfe_nfce", -1}, {"NFCe_tPag", "17"}});
    db().insert("formas", {{"descricao", "BOLETO"}, {"evento", 1}, {"forma_nfe_nfce", 9}, {"NFCe_tPag", "15"}});
    db().insert("formas", {{"descricao", "DUPLICATA"}, {"evento", 1}, {"forma_nfe_nfce", 9}, {"NFCe_tPag", "14"}});
    // This CNPJ_credenciadora is used when a TEF answer names no acquirer, and it keeps TEF
    // CREDITO out of the start-up list below.
    db().insert("formas", {{"descricao", "TEF CREDITO"}, {"evento", 2}, {"forma_nfe_nfce", 2},
                           {"CNPJ_credenciadora", "01.027.058/0001-91"}});
    db().insert("formas", {{"descricao", "POS DEBITO"}, {"evento", 3}, {"forma_nfe_nfce", 3}});
    item(1, 7, 10, 10.0);
    pagamento("PIX", 10.0);
    pagamento("BOLETO", 10.0);
    pagamento("DUPLICATA", 10.0);
    pagamento("TEF CREDITO", 10.0, {{"tpIntegra", 1}});  // the TEF answer named no acquirer
    pagamento("TEF CREDITO", 10.0, {{"tpIntegra", 1}, {"CNPJ", "01.425.787/0001-04"}});
    pagamento("POS DEBITO", 50.0, {{"tpIntegra", 2}});
    const fiscal::Nota n = gera().nota;
    struct Esperado {
        const char* tPag;
        const char* xPag;
        int tpIntegra;  // 0: no card group
        const char* cnpj;
    };
    // These follow payment order: PIX gets a card group with tpIntegra 2 and no CNPJ, the two TEF
    // lines differ only in acquirer, and POS debit is 04 with tpIntegra 2.
    const Esperado esperados[] = {
        {"17", "", 2, ""},  {"15", "", 0, ""}, {"99", "DUPLICATA", 0, ""},
        {"03", "", 1, "01027058000191"}, {"03", "", 1, "01425787000104"}, {"04", "", 2, ""},
    };
    ASSERT_EQ(n.pag.detPag.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const fiscal::DetPag& p = n.pag.detPag[i];
        EXPECT_EQ(p.tPag, QString::fromLatin1(esperados[i].tPag));
        EXPECT_EQ(p.xPag, QString::fromLatin1(esperados[i].xPag));
        EXPECT_EQ(p.card ? p.card->tpIntegra : 0, esperados[i].tpIntegra);
        if (p.card) {
            EXPECT_EQ(p.card->CNPJ, QString::fromLatin1(esperados[i].cnpj));
        }
    }
    // The payments sum to the 100,00 total, so nothing is over and no change arises.
    EXPECT_DOUBLE_EQ(n.pag.vTroco, 0);  // nothing paid in cash: no change
    f.confere(n, "payment means");

    // The card forms that would send a card without its acquirer, told at start-up.
    EXPECT_EQ(cash::formasCartaoSemCredenciadora(db()), (QStringList{"CARTAO CREDITO", "PIX", "POS DEBITO"}));
}

// For each regime and stored code, checks the CST or CSOSN written and whether the retained ST
// values are carried.
TEST_P(Geranfce, IcmsCodeByRegimeAndRetainedTax) {
    struct Caso {
        int crt;
        const char* codigo;
        const char* cst;
        const char* csosn;
        bool retido;
    };
    // As expected here, a three-digit code under crt 2 drops its first digit (060 gives 60, 600
    // gives 00), and a four-digit one keeps its second and third (0060 gives 06). 500 under crt 2
    // is written as CST 60. Only 60 and 500 carry the retained values.
    const Caso casos[] = {
        {2, "60", "60", "", true},   {2, "060", "60", "", true}, {2, "0060", "06", "", false},
        {2, "600", "00", "", false}, {2, "000", "00", "", false}, {0, "500", "", "500", true},
        {2, "500", "60", "", true},  {0, "102", "", "102", false},
    };
    // The per-unit retained figures times quantity 2 give 8,00 and 1,44 when they are carried.
    produto(8, {{"vBCSTRet", 4.0}, {"vICMSSTRet", 0.72}, {"pST", 18.0}});
    db().insert("cf", {{"cf", "00000000"}, {"ISP", 18.0}});
    item(1, 8, 2, 5.0);
    pagamento("DINHEIRO", 10.0);
    int numero = 0;
    for (const Caso& c : casos) {
        configura({{"crt", c.crt}});
        db().update("produtos", {{"CST_CSOSN_ICMS", c.codigo}}, "codigo=?", {8});
        // The first case draws a number, and later cases rebuild under it.
        const auto r = gera(numero);
        numero = r.numero_nfce;
        const fiscal::Icms& icms = r.nota.det[0].icms;
        EXPECT_EQ(icms.CST, QString::fromLatin1(c.cst)) << c.codigo;
        EXPECT_EQ(icms.CSOSN, QString::fromLatin1(c.csosn)) << c.codigo;
        EXPECT_DOUBLE_EQ(icms.vBCSTRet, c.retido ? 8.0 : 0) << c.codigo;
        EXPECT_DOUBLE_EQ(icms.vICMSSTRet, c.retido ? 1.44 : 0) << c.codigo;
        EXPECT_DOUBLE_EQ(icms.pST, c.retido ? 18 : 0) << c.codigo;
    }
}

TEST_P(Geranfce, FiscalDataOfAProductAndTheReusedRecord) {
    produto(8, {{"ncm", "22021000"}, {"Qtde_Trib", 12.0}, {"UN_Trib", "CX"}, {"CEST", "0300700"},
                {"cstpis_cofins", "1"}, {"pis", 0.65}});
    db().insert("cf", {{"cf", "22021000"}, {"CFOP", "5405"}, {"descricao", "REFRIGERANTES"},
                       {"IBPT_Trib_Total", 31.5}, {"ISP", 18.0}, {"RSP", 10.0}, {"IRS", 12.0},
                       {"PIS_Aliq", 1.65}});
    GeradorNfce g(db(), relogio);
    nfce::TDados_NCM d;
    // Looks product 8 up together with its NCM row in cf and reports whether it was found.
    ASSERT_TRUE(g.buscadadosncm("8", d));
    EXPECT_EQ(d.NCM, QStringLiteral("22021000"));
    EXPECT_EQ(d.CEST, QStringLiteral("0300700"));
    EXPECT_EQ(d.CFOP, QStringLiteral("405"));  // the full CFOP of the table keeps its last three
    EXPECT_EQ(d.ICMS_CST_CSOSN, QStringLiteral("500"));
    // The product's "1" is padded to 01, and the product's own pis of 0,65 wins over the table's
    // 1,65.
    EXPECT_EQ(d.CST_PIS_COFINS, QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(d.aliquota_PIS, 0.65);
    EXPECT_DOUBLE_EQ(d.aliquota_ICMS, 18);  // the shop's state's column, not another's
    EXPECT_DOUBLE_EQ(d.reducao_ICMS, 10);
    EXPECT_DOUBLE_EQ(d.IBPT_Total_tributos, 31.5);

    // Not found: the defaults, but the tributary unit of the last product stays.
    EXPECT_FALSE(g.buscadadosncm("12345", d));
    EXPECT_TRUE(d.NCM.isEmpty());
    EXPECT_EQ(d.CFOP, QStringLiteral("102"));
    EXPECT_EQ(d.ICMS_CST_CSOSN, QStringLiteral("102"));
    EXPECT_EQ(d.CST_PIS_COFINS, QStringLiteral("07"));
    EXPECT_DOUBLE_EQ(d.IBPT_Total_tributos, 10);
    EXPECT_DOUBLE_EQ(d.Qtde_trib, 12);
    EXPECT_EQ(d.UN_Trib, QStringLiteral("CX"));
}

// Observations 1 and 3 are set and 2 is left empty; employee 4 exists so the seller can be named.
TEST_P(Geranfce, AdditionalInformationInOrder) {
    configura({{"obs1", "TROCAS EM 7 DIAS"}, {"obs3", "OBRIGADO"}});
    db().insert("funcion", {{"codigo", 4}, {"nome", "ANA"}});
    struct Caso {
        int vendedor;  // the attendant is employee 1
        QString fim;
    };
    // 10 % of 1.234,50 gives the 123,45 of taxes. The text then runs source, observations,
    // delivery address, the first id label with its value, and finally the seller when the seller
    // is not the attendant.
    const Caso casos[] = {
        {4, QStringLiteral("PEDIDO 77 Vendedor 4 ANA ")},
        {1, QStringLiteral("PEDIDO 77 ")},  // the attendant sold it: no seller piece
    };
    int numero = 600;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.vendedor);
        testsupport::VendaParaGravar v;
        // Only idpdv1's label appears, because the sale sets Venda_ID1 and no second id.
        v.path = {{"idpdv1", "PEDIDO"}, {"idpdv2", "OBRA"}};
        v.dados.Venda_Vendedor_Codigo = c.vendedor;
        v.dados.Venda_ID1 = "77";
        v.dados.enderecoentrega = "RUA C 10";
        v.dados.cidadeentrega = "SAO PAULO";
        v.itens = {{7, 1.0, 1234.5}};
        ++numero;
        ASSERT_EQ(gravada(numero, 1, v), numero);
        EXPECT_EQ(gera(0, numero).nota.infCpl,
                  QStringLiteral("Vl.Aproximado tributos R$ 123,45 Fonte : IBPT TROCAS EM 7 DIAS OBRIGADO "
                                 "Entrega RUA C 10 SAO PAULO ") + c.fim);
    }
}

// Instantiates every TEST_P of the fixture on both database backends.
BALCORA_ON_BOTH_BACKENDS(Geranfce);

}  // namespace
