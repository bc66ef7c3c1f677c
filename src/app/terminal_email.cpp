// E-mail from the terminal: the e-mail screen "Envio de email da NFCe"
// over the shop's SMTP settings, for a free message (a sale's or a
// pre-sale's PDF) or for an NFC-e with its authorised XML.

#include <QApplication>
#include <QDir>

#include "app/ambientenfce.h"
#include "app/terminal.h"
#include "email/envioemail.h"
#include "email/ui/tfrmemailnfce.h"
#include "nfce/transmissao.h"

namespace balcora::app {

// A database error while reading the SMTP settings counts as "not configured", so callers show the
// usual warning instead of letting the exception through.
bool Terminal::emailConfigurado() {
    try {
        return email::ConfigSmtp::carrega(inicio_->tdm().banco()).configurado();
    } catch (const data::DatabaseError&) {
        return false;
    }
}

// Returns false only when SMTP is not configured. Otherwise it returns true once the screen
// closes, whether or not anything was sent. Loading the settings is not guarded here, so a
// DatabaseError propagates.
bool Terminal::abreEmail(const email::PedidoEmail& pedido, int cliente) {
    Tdm& dm = inicio_->tdm();
    const email::ConfigSmtp config = email::ConfigSmtp::carrega(dm.banco());
    if (!config.configurado()) {
        prompt_->beep();
        prompt_->alerta(QStringLiteral("O envio de email não está configurado neste terminal !"), data::Mensagem,
                        QStringLiteral("* * *"));
        return false;
    }
    email::EnvioEmail envio(dm.banco(), *prompt_, pedido, cliente, config);
    email::Tfrmemailnfce(envio, QApplication::activeModalWidget()).exec();
    return true;
}

void Terminal::enviaEmailNfce(const QString& chave) {
    Tdm& dm = inicio_->tdm();
    const auto avisa = [this](const QString& texto) {
        prompt_->beep();
        prompt_->alerta(texto, data::Mensagem, QStringLiteral("* * *"));
    };
    // A blank key skips the query altogether. If several rows share the key, the one with the
    // highest numero comes first.
    const auto linha = chave.trimmed().isEmpty()
                           ? std::nullopt
                           : dm.banco().selectOne(
                                 "SELECT numero, destinatario_codigo FROM nfce WHERE nfce_chave=? ORDER BY numero DESC",
                                 {chave.trimmed()});
    if (!linha) {
        avisa(QStringLiteral("Não é possível enviar email sem a emissão da NFCe !!"));
        return;
    }
    // The checks run in order: an NFC-e must exist, then SMTP must be configured, then the
    // authorised XML must load. Each failure warns and returns before anything is written.
    if (!emailConfigurado()) {
        avisa(QStringLiteral("O envio de email não está configurado neste terminal !"));
        return;
    }
    // The authorised XML, read back as the DANFCe reprint reads it.
    const auto sessao =
        nfce::ganchosEmissao(ambienteNfce(*inicio_, ambiente_, *prompt_, *impressao_, saida_)).sessao();
    // The session may be absent, and the XML is loaded by the nfce row's numero, not by the key.
    if (!sessao || !sessao->transmissao->carreganfce(linha->at(0).toInt())) {
        avisa(QStringLiteral("Não existe um XML válido para enviar !"));
        return;
    }
    const fiscal::Nota& nota = sessao->transmissao->nota();
    // The XML goes to the "temp" subfolder as "<chave>-nfe.xml", for example temp/<44-digit
    // key>-nfe.xml.
    const QString arquivo = QDir(dm.workdir()).filePath(QStringLiteral("temp/") + nota.chave + "-nfe.xml");
    QString erro;
    if (!ambiente_.gravaArquivo(arquivo, sessao->transmissao->xml(), &erro)) {
        avisa(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
        return;
    }
    email::PedidoEmail pedido;
    pedido.tipo_de_email = 1;
    // The recipient is the row's destinatario_codigo, and the SMTP settings are loaded again here.
    email::EnvioEmail envio(dm.banco(), *prompt_, pedido, linha->at(1).toInt(), email::ConfigSmtp::carrega(dm.banco()));
    envio.nota = email::NotaEmail{nota.ide.nNF, nota.chave, nota.qrCode, arquivo};
    email::Tfrmemailnfce(envio, QApplication::activeModalWidget()).exec();
    // The temporary XML is deleted as soon as the screen closes, so it exists only while the
    // operator is sending.
    ambiente_.remove(arquivo);
}

}  // namespace balcora::app
