// The finished-sale screen's commands on a recorded sale: which document
// each key prints (the printer's bytes), the messages when a sale has no
// such document, when the screen closes, and the automatic receipt.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "closing/fimvenda.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "printing/fixture.h"
#include "printing/layouts.h"
#include "printing/registros.h"
#include "printing/trace.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"
#include "support/loja.h"
#include "support/testdb.h"

using namespace balcora;
using namespace balcora::closing;
using namespace balcora::printing;
using namespace balcora::testprinting;

namespace {

// Records every job instead of printing it; refuses them all when `falha`.
class SaidaGravada : public SaidaImpressora {
public:
    // Bytes of each accepted job, in order.
    std::vector<QByteArray> jobs;
    bool falha = false;
    ResultadoEnvio envia(const QString&, const QString&, const QByteArray& b) override {
        // A refused job is not recorded, so `jobs` holds only what printed.
        if (falha) return {ResultadoEnvio::Falhou, "sem papel"};
        jobs.push_back(b);
        return {};
    }
};

class FimDeVenda : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Printer model 1 and the BALCAO80 configuration go in the local database; the shop, the
        // forms and sale 42 go in `banco`.
        insereModelo(dblocal(), 1, 40);
        insereConfiguracao(dblocal(), "BALCAO80", 1);
        insereLoja(db());
        insereForma(db(), "DINHEIRO", 0, false);
        insereForma(db(), "CREDIARIO", 1, false, true);
        // Cash 20,00 and credit 10,00; the credit line is what makes the receipt carry the term.
        insereVenda(db(), 0.0, {{"DINHEIRO", 0, 20.0}, {"CREDIARIO", 1, 10.0, QDate(2026, 4, 9)}});
        // Read once here; tests change the `config` field before opening a screen.
        config = ConfigFimVenda::doPath(dblocal());
        // Every printed document goes through `saida`.
        imp = std::make_unique<Impressao>(dblocal(), db(), prompt, saida);
    }
    // Each call replaces the screen on sale 42, so per-opening state such as an NFC-e already
    // emitted starts fresh; `operando` false is an opening from the history.
    FimVenda& abre(bool operando = true) {
        fim = std::make_unique<FimVenda>(db(), prompt, *imp, 42, operando, "CAIXA07", config, hoje);
        // The same term line as `opcoes`, so the expected receipts match byte for byte.
        fim->termo = [] { return QStringList{"RECONHECO A DIVIDA."}; };
        return *fim;
    }
    // The jobs a layout gives, as the printer receives them.
    std::vector<QByteArray> esperado(const Documentos& docs) {
        std::vector<QByteArray> r;
        // Rendered through the same Impressao, so the comparison covers the printer's exact bytes.
        for (const Documento& d : docs) r.push_back(imp->documento(d.linhas, {}, d.cabecalho));
        return r;
    }
    OpcoesComprovante opcoes() {
        OpcoesComprovante o;
        o.idpdv[0] = "PEDIDO";
        o.idpdv[1] = "OBRA";
        o.termo = {"RECONHECO A DIVIDA."};
        return o;
    }
    // Reloaded from `banco` on each call.
    VendaGravada venda() { return carregaVenda(db(), 42).value(); }
    ModeloImpressora modelo() { return ModeloImpressora::carrega(dblocal(), 1); }

    testsupport::ScriptedPrompt prompt;
    SaidaGravada saida;
    std::unique_ptr<Impressao> imp;
    ConfigFimVenda config;
    // Fixed clock and file environment for every screen this fixture opens.
    testsupport::AmbienteTeste hoje{QDateTime(QDate(2026, 3, 9), QTime(12, 0))};
    std::unique_ptr<FimVenda> fim;
};

TEST_P(FimDeVenda, EachKeyPrintsItsDocument) {
    // Rows the return, voucher, delivery and payment-receipt documents need; without them those
    // keys only alert, as the next test shows.
    db().insert("cupom5", {{"numero", 42}, {"ref", "CAF500"}, {"descricao", "CAFE"}, {"qtde", 1.0},
                           {"valor", 9.0}, {"total", 9.0}});
    db().insert("cupom11", {{"numero", 42}, {"item", 42001}, {"ref", "CAF500"}, {"qtde", 2.0}});
    db().insert("cupom6", {{"numero", 42}, {"documento", "5340000000421"}, {"valor", 3.0}});
    db().insert("cr", {{"nro", 501}, {"codigo", 15}, {"nome", "MARIA SILVA"}, {"documento", "X1"},
                       {"valor", 50.0}, {"vlpgto", 50.0}});
    db().insert("cupom16", {{"numero", 42}, {"cr_nro", 501}});

    // Voucher fields matching the inserted rows and customer 15, so `valecompras40` gives what the
    // screen should print.
    ValeCompras vale{"CAIXA07", 15, "MARIA SILVA", "AV BRASIL 55", "PELOTAS", "RS",
                     "123.456.789-09", "", QDate(2026, 3, 9), "5340000000421", 3.0};
    struct Caso {
        char tecla;
        Documentos docs;
    };
    // Each key with the documents its layout builder gives for the same sale.
    const std::vector<Caso> casos = {
        {'e', cupom40(venda(), modelo(), opcoes())},
        {'R', cupom40_sem_desconto(venda(), modelo(), opcoes())},
        {'s', carne40(venda(), modelo(), opcoes())},
        {'o', imprime_vale_retirada_40(venda(), modelo())},
        {'h', devolucao40(*carregaDevolucaoDaVenda(db(), 42), modelo())},
        {'J', guiaentrega40(venda(), modelo())},
        {'k', valecompras40(vale, modelo())},
        {'t', comprovantepagamento40(*carregaTitulo(db(), 501, "CAIXA07"), modelo())},
    };
    for (const Caso& c : casos) {
        saida.jobs.clear();
        ComandoFim comando;
        // The key must map to a command; the stream names the key that did not.
        ASSERT_TRUE(comandoDaTecla(QChar(c.tecla), comando)) << c.tecla;
        // A fresh screen per key, so no state carries between cases.
        abre().executa(comando);
        EXPECT_EQ(saida.jobs, esperado(c.docs)) << c.tecla;
    }
    // The receipt is the sale's, with its term (the credit form asks for it).
    saida.jobs.clear();
    abre().executa(ComandoFim::Comprovante80);
    // Turns the first job's bytes into readable printer commands to check the title and the term.
    const QStringList t = trace(saida.jobs.at(0));
    EXPECT_TRUE(t.contains("GS ! 17 TEXT \"COMPROVANTE DE VENDA\" GS ! 0"));
    EXPECT_TRUE(t.contains("TEXT \"RECONHECO A DIVIDA.\""));
}

TEST_P(FimDeVenda, SalesWithoutTheDocument) {
    struct Caso {
        ComandoFim comando;
        const char* mensagem;
    };
    // Each missing document or unavailable command alerts and returns false, keeping the screen
    // open even with `fecharTelaDocumentos` set.
    for (const Caso& c : {Caso{ComandoFim::Devolucao80, "Esta receita não possui devoluções !!"},
                          Caso{ComandoFim::GuiaEntrega80, "Esta venda não possui programação de entrega !"},
                          Caso{ComandoFim::ValeCompras80, "Esta receita não possui vale compras !!"},
                          Caso{ComandoFim::ComprovantePagamento, "Este movimento não possui pagamentos !!"},
                          Caso{ComandoFim::EmailNFe, "Não é possível enviar email sem a emissão da NFe !!"},
                          Caso{ComandoFim::EmailNfce, "Não é possível enviar email sem a emissão da NFCe !!"},
                          Caso{ComandoFim::ComprovantePadrao, "ainda não está disponível"},
                          Caso{ComandoFim::NFe, "ainda não está disponível"},
                          Caso{ComandoFim::Nfce, "ainda não está disponível"}}) {
        prompt.esperaAlerta(c.mensagem);
        config.fecharTelaDocumentos = true;
        EXPECT_FALSE(abre().executa(c.comando)) << c.mensagem;
        // Fails unless the expected alert was shown.
        prompt.verify();
    }
    EXPECT_TRUE(saida.jobs.empty());
    // A sale that is not recorded prints nothing.
    prompt.esperaAlerta("Não é possível imprimir o movimento !!");
    // Sale 43 has no rows, so even the receipt is refused.
    FimVenda outra(db(), prompt, *imp, 43, false, "CAIXA07", config, hoje);
    EXPECT_FALSE(outra.executa(ComandoFim::Comprovante80));
}

// A document closes the screen only when printed and when the terminal
// says so; the pick-up ticket always closes it.
TEST_P(FimDeVenda, WhenTheScreenCloses) {
    struct Caso {
        bool fechar, falha;
        ComandoFim comando;
        bool fecha;
    };
    // The screen closes only with the flag set and the print accepted; the pick-up ticket closes
    // it in every case, printed or refused.
    for (const Caso& c : {Caso{false, false, ComandoFim::Comprovante80, false},
                          Caso{true, false, ComandoFim::Comprovante80, true},
                          Caso{true, false, ComandoFim::Carne, true},
                          Caso{true, true, ComandoFim::Comprovante80, false},
                          Caso{false, false, ComandoFim::TicketRetirada, true},
                          Caso{false, true, ComandoFim::TicketRetirada, true}}) {
        config.fecharTelaDocumentos = c.fechar;
        saida.falha = c.falha;
        // A refused print shows this alert.
        if (c.falha) prompt.esperaAlerta("Falha na impressão");
        EXPECT_EQ(abre().executa(c.comando), c.fecha) << c.fechar << c.falha << int(c.comando);
        prompt.verify();
    }
}

// Q and Z open the address dialog and the sale's detail on this sale and
// never close the screen, even when documents close it.
TEST_P(FimDeVenda, AddressAndDetailOpenOnTheSale) {
    config.fecharTelaDocumentos = true;
    FimVenda& f = abre();
    int endereco = 0, receita = 0;
    // Both callbacks receive the sale number, 42 here.
    f.editaEndereco = [&](int n) { endereco = n; };
    f.verReceita = [&](int n) { receita = n; };
    EXPECT_FALSE(f.executa(ComandoFim::EnderecoEntrega));
    EXPECT_FALSE(f.executa(ComandoFim::VerReceita));
    EXPECT_EQ(endereco, 42);
    EXPECT_EQ(receita, 42);
}

TEST_P(FimDeVenda, TheAutomaticReceiptRunsOncePerOpening) {
    config.imprimirAutomatico = true;
    config.emitirNfceAutomatico = true;
    FimVenda& f = abre();
    QStringList ordem;
    // Records the call with the job count at that moment; `imprimir` decides the outcome, so both
    // success and failure can be seen.
    f.emiteNfce = [&](int numero, bool imprimir) {
        ordem << QString("nfce %1 %2 apos %3 jobs").arg(numero).arg(imprimir).arg(saida.jobs.size());
        return ResultadoNfce{imprimir, imprimir ? "NFC-e nº 5 autorizada - protocolo 135"
                                                : "NFC-e não enviada - 9999 Nota não enviada - Sem comunicação"};
    };
    f.mostraTitulo = [&](const QString& t, bool p) { ordem << t + (p ? " (vermelho)" : ""); };
    // Activation prints the receipt first, then emits with printing, then shows the done title;
    // false because documents do not close the screen here.
    EXPECT_FALSE(f.ativa());
    EXPECT_EQ(saida.jobs.size(), 1u);
    EXPECT_EQ(ordem, QStringList({"Processando NFCe... (vermelho)", "nfce 42 1 apos 1 jobs",
                                  "RECEITA REALIZADA"}));
    EXPECT_TRUE(f.podeEmailNfce());
    // The shown status is the emission's message as returned.
    EXPECT_EQ(f.situacaoNfce(), "NFC-e nº 5 autorizada - protocolo 135");
    EXPECT_FALSE(f.nfceFalhou());
    // A second activation of the same opening prints and emits nothing.
    EXPECT_FALSE(f.ativa());
    EXPECT_EQ(saida.jobs.size(), 1u);
    // N runs once per opening.
    prompt.esperaAlerta("A NFCe deste movimento já foi emitida !");
    // After the automatic emission, N only alerts.
    EXPECT_FALSE(f.executa(ComandoFim::Nfce));
    // I emits without printing and closes.
    EXPECT_TRUE(f.executa(ComandoFim::NfceSemImprimir));
    // The emission made by I, without printing and with no new job.
    EXPECT_EQ(ordem.at(4), "nfce 42 0 apos 1 jobs");
    // The screen shows the last outcome, a failure as well.
    EXPECT_EQ(f.situacaoNfce(), "NFC-e não enviada - 9999 Nota não enviada - Sem comunicação");
    EXPECT_TRUE(f.nfceFalhou());

    // Opened from the history: nothing automatic.
    saida.jobs.clear();
    // With `operando` false there is no receipt and no emission.
    EXPECT_FALSE(abre(false).ativa());
    EXPECT_TRUE(saida.jobs.empty());

    // Printing and closing: the screen closes once activation ends.
    config.fecharTelaDocumentos = true;
    config.emitirNfceAutomatico = false;
    // True now: documents close the screen and activation printed one.
    EXPECT_TRUE(abre().ativa());
}

// The page documents: each key hands its document to the terminal, once
// the sale holds what the document lists; the screen closes after one
// when the terminal says so.
TEST_P(FimDeVenda, PageDocumentsNeedTheirRows) {
    std::vector<ComandoFim> pedidos;
    const auto liga = [&](FimVenda& f) {
        // Stands in for the page report: checks the sale and that no PDF path is asked for,
        // records the command and reports it produced.
        f.relatorio = [&](ComandoFim c, int numero, const QString& pdf) {
            EXPECT_EQ(numero, 42);
            EXPECT_TRUE(pdf.isEmpty());
            pedidos.push_back(c);
            return true;
        };
    };
    struct Caso {
        char tecla;
        const char* falta;  // the message while the sale lacks the rows
    };
    config.fecharTelaDocumentos = true;
    // The first four keys need no rows; the rest alert and hand nothing over while the sale lacks
    // theirs.
    for (const Caso& c : {Caso{'a', nullptr}, Caso{'B', nullptr}, Caso{'c', nullptr}, Caso{'f', nullptr},
                          Caso{'g', "Esta receita não possui devoluções !!"},
                          Caso{'L', "Esta receita não possui vale compras !!"},
                          Caso{'p', "Esta venda não possui programação de entrega !"}}) {
        ComandoFim comando;
        ASSERT_TRUE(comandoDaTecla(QChar(c.tecla), comando));
        pedidos.clear();
        FimVenda& f = abre();
        liga(f);
        if (c.falta) {
            prompt.esperaAlerta(QString::fromUtf8(c.falta));
            EXPECT_FALSE(f.executa(comando)) << c.tecla;
            EXPECT_TRUE(pedidos.empty()) << c.tecla;
        } else {
            EXPECT_TRUE(f.executa(comando)) << c.tecla;
            EXPECT_EQ(pedidos, std::vector<ComandoFim>{comando}) << c.tecla;
        }
        prompt.verify();
    }
    // With these rows the graphic return, voucher and delivery documents reach the terminal.
    db().insert("cupom5", {{"numero", 42}, {"ref", "CAF500"}, {"qtde", 1.0}, {"valor", 9.0}, {"total", 9.0}});
    db().insert("cupom6", {{"numero", 42}, {"documento", "5340000000421"}, {"valor", 3.0}});
    db().insert("cupom11", {{"numero", 42}, {"item", 42001}, {"ref", "CAF500"}, {"qtde", 2.0}});
    for (ComandoFim c : {ComandoFim::DevolucaoGrafico, ComandoFim::ValeComprasGrafico, ComandoFim::GuiaEntregaGrafico,
                         ComandoFim::CanhotoLetraMaior}) {
        pedidos.clear();
        FimVenda& f = abre();
        liga(f);
        EXPECT_TRUE(f.executa(c));
        EXPECT_EQ(pedidos, std::vector<ComandoFim>{c});
    }
    // Not produced (printer refused, preview closed unprinted): the screen stays.
    FimVenda& f = abre();
    // Not produced, so the call returns false and the screen stays.
    f.relatorio = [](ComandoFim, int, const QString&) { return false; };
    EXPECT_FALSE(f.executa(ComandoFim::ComprovantePadrao));
    // A sale that is not recorded.
    FimVenda outra(db(), prompt, *imp, 43, false, "CAIXA07", config, hoje);
    liga(outra);
    prompt.esperaAlerta("Não é possível imprimir o movimento !!");
    EXPECT_FALSE(outra.executa(ComandoFim::ComprovantePadrao));
}

// X: the standard receipt as a PDF in the working folder, handed to the
// e-mail screen with the sale's body and subject, and gone afterwards.
TEST_P(FimDeVenda, SaleByEmailLeavesNoPdfBehind) {
    QTemporaryDir pasta;
    FimVenda& f = abre();
    f.pasta = pasta.path();
    f.ambiente = &hoje;
    // Writes a small PDF at the path given and reports it produced.
    f.relatorio = [](ComandoFim c, int, const QString& pdf) {
        EXPECT_EQ(c, ComandoFim::ComprovantePadrao);
        QFile arquivo(pdf);
        return arquivo.open(QIODevice::WriteOnly) && arquivo.write("%PDF-1.4") > 0;
    };
    std::vector<EmailFim> emails;
    f.email = [&](const EmailFim& m) {
        // For the sale e-mail the attachment must exist while the e-mail screen holds it.
        if (m.tipo_de_email == 3) {
            EXPECT_TRUE(QFile::exists(m.arquivo_anexo.value(0)));
        }
        emails.push_back(m);
    };
    config.fecharTelaDocumentos = true;
    // Handing over to the e-mail screen does not close this one.
    EXPECT_FALSE(f.executa(ComandoFim::EmailVenda));
    ASSERT_EQ(emails.size(), 1u);
    EXPECT_EQ(emails[0].tipo_de_email, 3);
    // The PDF is named after the sale, in the screen's folder.
    EXPECT_EQ(emails[0].arquivo_anexo, QStringList{pasta.filePath("PD-42.pdf")});
    // The body's date and time come from the recorded sale, not from the environment's clock.
    EXPECT_EQ(emails[0].corpo,
              (QStringList{"Venda Nr.:42", "Data.:09/03/2026  Hora.:14:05:30", "Nome.:MARIA SILVA"}));
    EXPECT_EQ(emails[0].assunto, QString::fromUtf8("Venda ARMAZÉM DO BAIRRO"));
    // The PDF is removed once the e-mail screen returns.
    EXPECT_FALSE(QFile::exists(pasta.filePath("PD-42.pdf")));

    // U opens the e-mail screen for the note once an NFC-e was emitted here.
    f.emiteNfce = [](int, bool) { return ResultadoNfce{true, "NFC-e nº 5 autorizada"}; };
    // An emission in this opening is what enables U.
    f.executa(ComandoFim::Nfce);
    EXPECT_FALSE(f.executa(ComandoFim::EmailNfce));
    ASSERT_EQ(emails.size(), 2u);
    EXPECT_EQ(emails[1].tipo_de_email, 1);
    // The note's e-mail is type 1 and carries the sale number.
    EXPECT_EQ(emails[1].venda, 42);

    // Without e-mail on this terminal X says so.
    FimVenda& sem = abre();
    // The new opening has no `email` callback, so X alerts instead.
    prompt.esperaAlerta(QString::fromUtf8("O envio de email não está configurado neste terminal !"));
    EXPECT_FALSE(sem.executa(ComandoFim::EmailVenda));
}

// D: the sale's number in "nfe_cupom.ini", then the NF-e program.
TEST_P(FimDeVenda, NfeHandsTheSaleToItsProgram) {
    QTemporaryDir pasta;
    FimVenda& f = abre();
    f.pasta = pasta.path();
    f.ambiente = &hoje;
    int iniciado = 0;
    // Counts launches and reports that the program started.
    f.iniciaNFe = [&] {
        ++iniciado;
        return true;
    };
    config.fecharTelaDocumentos = true;
    // Handing over to the program does not close the screen.
    EXPECT_FALSE(f.executa(ComandoFim::NFe));
    EXPECT_EQ(iniciado, 1);
    // The number is written with a CRLF line end through the environment's file access.
    EXPECT_EQ(hoje.le(pasta.filePath("nfe_cupom.ini")).value_or(""), "42\r\n");
    // A failed launch alerts and the screen stays.
    f.iniciaNFe = [] { return false; };
    prompt.esperaAlerta(QString::fromUtf8("Não foi possível executar o programa NFe.exe !"));
    EXPECT_FALSE(f.executa(ComandoFim::NFe));
}

TEST(FimDeVendaTeclas, ThreeKeysDoNotMatchTheirHints) {
    struct Caso {
        QChar tecla;
        ComandoFim comando;
        const char* dica;
    };
    for (const Caso& c : {Caso{'o', ComandoFim::TicketRetirada, "Q - Ticket retirada"},
                          Caso{'P', ComandoFim::GuiaEntregaGrafico, "O - Guia de Entrega gráfico"},
                          Caso{'q', ComandoFim::EnderecoEntrega, "P - Editar endereço de entrega"},
                          Caso{'e', ComandoFim::Comprovante80, "E - Comprovante 80mm Texto"},
                          Caso{'I', ComandoFim::NfceSemImprimir, ""}}) {
        ComandoFim comando;
        ASSERT_TRUE(comandoDaTecla(c.tecla, comando));
        EXPECT_EQ(comando, c.comando);
        for (const BotaoFim& b : botoesFimVenda()) {
            if (b.comando == c.comando) {
                EXPECT_EQ(b.dica, QString::fromUtf8(c.dica));
            }
        }
    }
    ComandoFim nada;
    // These keys map to no command.
    for (QChar t : {QChar('v'), QChar('w'), QChar('y'), QChar('1')}) EXPECT_FALSE(comandoDaTecla(t, nada));
}

BALCORA_ON_BOTH_BACKENDS(FimDeVenda);

}  // namespace
