// E-mail: a message with a PDF attached reaches a loopback SMTP server
// whole (recipients, copy, subject, body, the file's bytes); a refused
// login never shows the password; the e-mail screen's rules over the
// customer register (the address proposed, saved only for a registered
// customer other than 1) and the NFC-e message.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "email/envioemail.h"
#include "email/smtp.h"
#include "smtpfalso.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace balcora;
using namespace balcora::email;

namespace {

// A distinctive password, so a plain substring search can detect it in error texts or in the
// server's record.
const char* const kSenha = "s3nh@-secreta";

// Points a config at the loopback server on `porta`; the user name doubles as the address the
// server must see in MAIL FROM.
ConfigSmtp configLocal(int porta) {
    ConfigSmtp c;
    c.host = "127.0.0.1";
    c.porta = porta;
    c.usuario = "loja@armazem.com.br";
    c.senha = kSenha;
    c.remetente = QString::fromUtf8("ARMAZÉM DO BAIRRO");
    c.tempoLimite = 20;
    return c;
}

// The body of the MIME part that carries `arquivo`, decoded.
QByteArray anexo(const QByteArray& dados, const QByteArray& arquivo) {
    // Finds the part's filename header, then the blank line "\r\n\r\n" that ends its headers (+4
    // skips it). The body ends at the next "\r\n--" boundary line, and CRLFs are stripped before
    // base64 decoding. A missing filename gives an empty result, so the comparison fails instead
    // of crashing.
    const qsizetype i = dados.indexOf("filename=\"" + arquivo + "\"");
    if (i < 0) return {};
    const qsizetype inicio = dados.indexOf("\r\n\r\n", i) + 4;
    const qsizetype fim = dados.indexOf("\r\n--", inicio);
    return QByteArray::fromBase64(dados.mid(inicio, fim - inicio).replace("\r\n", ""));
}

TEST(Smtp, MessageWithItsPdfReachesTheServer) {
    testemail::SmtpFalso servidor;
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath("PD-42.pdf");
    // After the PDF header come 3000 bytes cycling through 0..255, so the decoded comparison
    // covers every byte value, including zero, CR and LF.
    QByteArray bytes("%PDF-1.4\n");
    for (int i = 0; i < 3000; ++i) bytes.append(char(i % 256));
    {
        // The inner block closes the QFile, so the bytes are on disk before envia reads the file.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ConfigSmtp c = configLocal(servidor.porta());
    // The copy address must appear both as the second RCPT and as a Cc header.
    c.copia = "contador@escritorio.com.br";
    const QString erro = envia(c, {{"maria@cliente.com.br"},
                                   QString::fromUtf8("Venda ARMAZÉM DO BAIRRO"),
                                   {"Venda Nr.:42", "Data.:09/03/2026  Hora.:14:05:30", "Nome.:MARIA SILVA"},
                                   {pdf}});
    // qPrintable shows the sender's error text when the send fails.
    ASSERT_TRUE(erro.isEmpty()) << qPrintable(erro);
    const auto s = servidor.ultima();
    EXPECT_TRUE(s.credenciais.contains("loja@armazem.com.br"));
    EXPECT_TRUE(s.credenciais.contains(kSenha));  // to the server, and only there
    EXPECT_EQ(s.de, "<loja@armazem.com.br>");
    // The primary recipient comes first and the copy second, matching the order of RCPT commands.
    EXPECT_EQ(s.para, (QStringList{"<maria@cliente.com.br>", "<contador@escritorio.com.br>"}));
    // The non-ASCII subject must travel as a UTF-8 base64 encoded-word.
    EXPECT_TRUE(s.dados.contains("Subject: =?UTF-8?B?" + QString::fromUtf8("Venda ARMAZÉM DO BAIRRO").toUtf8().toBase64()));
    EXPECT_TRUE(s.dados.contains("Cc: <contador@escritorio.com.br>"));
    EXPECT_TRUE(s.dados.contains("Venda Nr.:42"));
    EXPECT_TRUE(s.dados.contains("Nome.:MARIA SILVA"));
    EXPECT_TRUE(s.dados.contains("application/pdf"));
    EXPECT_EQ(anexo(s.dados, "PD-42.pdf"), bytes);
}

TEST(Smtp, FailuresSayWhyWithoutThePassword) {
    // With `true`, every AUTH is answered with 535.
    testemail::SmtpFalso recusa(true);
    const QString erro = envia(configLocal(recusa.porta()), {{"maria@cliente.com.br"}, "X", {"x"}, {}});
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(erro.contains(kSenha)) << qPrintable(erro);
    // sessoes() counts only completed DATA phases, so 0 shows no message went out after the
    // refused login.
    EXPECT_EQ(recusa.sessoes(), 0);

    ConfigSmtp semServidor = configLocal(1);  // nobody listens on port 1
    EXPECT_FALSE(envia(semServidor, {{"maria@cliente.com.br"}, "X", {"x"}, {}}).isEmpty());
    // A default-constructed config must also end in an error text rather than an empty
    // (successful) result.
    EXPECT_FALSE(envia(ConfigSmtp{}, {{"maria@cliente.com.br"}, "X", {"x"}, {}}).isEmpty());
    // An attachment path that does not exist also ends in an error.
    EXPECT_FALSE(envia(configLocal(recusa.porta()), {{"maria@cliente.com.br"}, "X", {"x"}, {"/nao/existe.pdf"}})
                     .isEmpty());
}

// Customer 15 has only email, 16 has both email and email_nfe, and 1 is the consumer with neither.
class TelaEmail : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        // Stops when the base fixture skipped or failed, so no rows are written to an unusable
        // database.
        if (IsSkipped() || HasFatalFailure()) return;
        testsupport::Loja loja(db(), false);
        loja.sistema({{"fantasia", "ARMAZEM"}, {"razao", "ARMAZEM LTDA"}, {"telefone", "(53) 3222-1000"}});
        loja.cliente(15, "MARIA SILVA", {{"fantasia", "MARIA"}, {"email", "maria@casa.com"}});
        loja.cliente(16, "JOSE", {{"email", "jose@casa.com"}, {"email_nfe", "nfe@jose.com"}});
        loja.cliente(1, "CONSUMIDOR", {});
    }
    // The sender: records the message and answers `erro`.
    Enviador grava(QString erro = {}) {
        // Captures `erro` by value and `this` to record into enviadas. An empty `erro` is a
        // successful send, as the success alerts in the tests show.
        return [this, erro](const ConfigSmtp&, const Mensagem& m) {
            enviadas.push_back(m);
            return erro;
        };
    }
    QString emailDe(int codigo, const char* coluna) {
        // The column name is spliced into the SQL text while the code is bound as a parameter.
        return db().scalar(QStringLiteral("select %1 from cliente where codigo=?").arg(coluna), {codigo}).toString();
    }
    testsupport::ScriptedPrompt prompt;
    std::vector<Mensagem> enviadas;
};

TEST_P(TelaEmail, AddressProposedAndSavedForRegisteredCustomers) {
    PedidoEmail pedido;
    pedido.assunto = "Venda ARMAZEM";
    pedido.corpo = {"Venda Nr.:42"};
    pedido.arquivo_anexo = {"/tmp/PD-42.pdf"};
    {
        EnvioEmail e(db(), prompt, pedido, 16, {}, grava());
        // When a customer has email_nfe, it is proposed over email; customer 15 below has only
        // email, so that one is proposed.
        EXPECT_EQ(e.enderecoInicial(), "nfe@jose.com");
        EXPECT_EQ(e.titulo(), "Envio de Email");
        // The panel stays hidden whenever a customer code is given.
        EXPECT_FALSE(e.painelVisivel());
    }
    EnvioEmail e(db(), prompt, pedido, 15, {}, grava());
    EXPECT_EQ(e.enderecoInicial(), "maria@casa.com");
    EXPECT_EQ(e.nome(), "MARIA SILVA");
    // The scripted prompt must be told the alert before the call; an address of only spaces counts
    // as none.
    prompt.esperaAlerta(QString::fromUtf8("Não foi informado email do destinatário !!"));
    EXPECT_FALSE(e.enviar("  ", true));
    prompt.esperaAlerta("Email enviado com sucesso !");
    EXPECT_TRUE(e.enviar("Maria@Trabalho.com", true));
    ASSERT_EQ(enviadas.size(), 1u);
    EXPECT_EQ(enviadas[0].para, QStringList{"maria@trabalho.com"});
    EXPECT_EQ(enviadas[0].anexos, pedido.arquivo_anexo);
    EXPECT_EQ(enviadas[0].assunto, "Venda ARMAZEM");
    EXPECT_EQ(emailDe(15, "email_nfe"), "maria@trabalho.com");
    EXPECT_EQ(emailDe(15, "email"), "maria@casa.com");  // kept: it was not empty

    // The consumer (code 1) is never changed; nor is anyone when the box is off.
    EnvioEmail consumidor(db(), prompt, pedido, 1, {}, grava());
    prompt.esperaAlerta("Email enviado com sucesso !");
    EXPECT_TRUE(consumidor.enviar("x@y.com", true));
    // Even with the save box on, the consumer's email_nfe stays empty.
    EXPECT_EQ(emailDe(1, "email_nfe"), "");
    EnvioEmail semSalvar(db(), prompt, pedido, 16, {}, grava());
    prompt.esperaAlerta("Email enviado com sucesso !");
    EXPECT_TRUE(semSalvar.enviar("novo@jose.com", false));
    EXPECT_EQ(emailDe(16, "email_nfe"), "nfe@jose.com");

    // Without a customer the panel shows.
    EXPECT_TRUE(EnvioEmail(db(), prompt, pedido, 0, {}, grava()).painelVisivel());
}

TEST_P(TelaEmail, FailedSendingChangesNothing) {
    // The recording sender answers "Login denied", which counts as a failure.
    EnvioEmail e(db(), prompt, PedidoEmail{}, 15, {}, grava("Login denied"));
    prompt.esperaAlerta(QString::fromUtf8("Não foi possível enviar o email !!!"));
    EXPECT_FALSE(e.enviar("outro@casa.com", true));
    // The sender's own text reaches the user among the shown messages.
    EXPECT_TRUE(prompt.mostrados().join('\n').contains("Login denied"));
    // The save box was on, yet nothing is written when sending fails.
    EXPECT_EQ(emailDe(15, "email_nfe"), "");
}

TEST_P(TelaEmail, NfceMessageCarriesTheNoteAndItsXml) {
    PedidoEmail pedido;
    // tipo_de_email 1 switches to the NFC-e form: a different title, and a subject and body built
    // from `nota` and the store data.
    pedido.tipo_de_email = 1;
    EnvioEmail e(db(), prompt, pedido, 15, {}, grava());
    EXPECT_EQ(e.titulo(), "Envio de Email para destinatario de NFC-e");
    const QString chave = "43260312345678000190650010000000421000000420";
    e.nota = NotaEmail{42, chave, "https://sefaz/qrcode?p=" + chave, "/tmp/" + chave + "-nfe.xml"};
    prompt.esperaAlerta("Email enviado com sucesso !");
    EXPECT_TRUE(e.enviar("maria@casa.com", false));
    ASSERT_EQ(enviadas.size(), 1u);
    const Mensagem& m = enviadas[0];
    EXPECT_EQ(m.assunto, "NFCe - XML - ARMAZEM");
    // 42 is zero-padded to "000042", and the key follows "Chave NFe" without a space. Then come
    // the QR link, razao, fantasia and telefone as set in SetUp; the subject is "NFCe - XML - "
    // plus fantasia.
    EXPECT_EQ(m.corpo, (QStringList{"NFC-e Nr.000042 Chave NFe" + chave, "https://sefaz/qrcode?p=" + chave,
                                    "ARMAZEM LTDA", "ARMAZEM", "(53) 3222-1000"}));
    // Only the note's XML is attached, since pedido.arquivo_anexo was left empty.
    EXPECT_EQ(m.anexos, QStringList{"/tmp/" + chave + "-nfe.xml"});
}

// TEST_P cases run only for the parameters a fixture is instantiated with; this line supplies that
// instantiation for TelaEmail.
BALCORA_ON_BOTH_BACKENDS(TelaEmail);

}  // namespace
