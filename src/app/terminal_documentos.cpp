// The finished-sale screen's page documents (A, B, C, the larger-type stub,
// F, G, L, P), the sale and NFC-e e-mails (X, U) and the hand-over to the
// separate NF-e program (D).

#include <QApplication>
#include <QDir>
#include <QProcess>

#include "app/terminal.h"
#include "closing/fimvenda.h"
#include "data/sqltext.h"
#include "email/envioemail.h"
#include "relatorios/documentosvenda.h"
#include "relatorios/ui/imprimerelatorio.h"

namespace balcora::app {

namespace {

// Maps a finished-sale command to the page document it prints. Every command not listed here,
// including the plain receipt, falls to D::Padrao.
relatorios::DocumentoVenda documentoDoComando(closing::ComandoFim c) {
    using C = closing::ComandoFim;
    using D = relatorios::DocumentoVenda;
    switch (c) {
        case C::ComprovanteSimplificado: return D::Simplificado;
        case C::ComprovanteCanhoto: return D::Canhoto;
        case C::CanhotoLetraMaior: return D::CanhotoLetraMaior;
        case C::ComprovanteComposicao: return D::Composicao;
        case C::DevolucaoGrafico: return D::Devolucao;
        case C::ValeComprasGrafico: return D::Vale;
        case C::GuiaEntregaGrafico: return D::GuiaEntrega;
        default: return D::Padrao;
    }
}

}  // namespace

// Fills the finished-sale logic's folder, clock/disk environment and hooks. fim keeps a pointer to
// ambiente_, which lives as long as the Terminal.
void Terminal::ligaDocumentos(closing::FimVenda& fim) {
    Tdm& dm = inicio_->tdm();
    fim.pasta = dm.workdir();
    fim.ambiente = &ambiente_;
    // Builds the document of sale `numero`, then either writes it to `pdf` or prints it. Returns
    // true only when that step succeeded, and every failure beeps and alerts first.
    fim.relatorio = [this](closing::ComandoFim comando, int numero, const QString& pdf) {
        Tdm& dm = inicio_->tdm();
        const relatorios::DocumentosVenda doc = relatorios::montaDocumento(
            dm.banco(), documentoDoComando(comando), numero, QDir(dm.workdir()).filePath("logo.bmp"));
        // No pages means the sale could not be turned into this document, and nothing is written
        // or printed.
        if (doc.paginas.empty()) {
            prompt_->beep();
            prompt_->alerta(QStringLiteral("Não é possível imprimir o movimento !!"), data::Mensagem,
                            QStringLiteral("* * *"));
            return false;
        }
        // A non-empty `pdf` path saves the pages to that file instead of printing, so the preview
        // setting is not read on this path.
        if (!pdf.isEmpty()) {
            if (relatorios::gravaPdf(pdf, doc.paginas)) return true;
            prompt_->beep();
            prompt_->alerta(QStringLiteral("Não foi possível gravar o arquivo ") + pdf, data::Mensagem,
                            QStringLiteral("* * *"));
            return false;
        }
        // The preview flag is read from the local path table on each print, so a change takes
        // effect without rebuilding the hooks.
        const bool previa =
            dm.dblocal().scalar("SELECT " + data::isTrue("preview") + " FROM path").toBool();
        // An empty error string means the pages were printed or previewed.
        const QString erro = relatorios::imprime(doc.paginas, previa, QApplication::activeModalWidget());
        if (erro.isEmpty()) return true;
        prompt_->beep();
        prompt_->alerta(erro, data::Mensagem, QStringLiteral("* * *"));
        return false;
    };
    fim.iniciaNFe = [this] {
        const QString pasta = inicio_->tdm().workdir();
        // The NFe program runs detached, with the working folder as its current directory, so the
        // terminal does not wait for it. The result only says whether it started.
        return QProcess::startDetached(QDir(pasta).filePath(QStringLiteral("NFe.exe")), {}, pasta);
    };
    // Whether the shop set its SMTP server is read when the e-mail is asked
    // for (abreEmail tells the operator when it is not).
    {
        fim.email = [this](const closing::EmailFim& m) {
            // Only the non-NFC-e branch passes this customer on. The NFC-e branch takes the
            // recipient from the nfce row inside enviaEmailNfce.
            const int cliente =
                inicio_->tdm().banco().scalar("SELECT codigo FROM cupom WHERE numero=?", {m.venda}).toInt();
            // Type 1 is the NFC-e e-mail. It looks up the key of the NFC-e linked to the sale,
            // ordered so the latest nfce row comes first.
            if (m.tipo_de_email == 1) {
                const QString chave =
                    inicio_->tdm()
                        .banco()
                        .scalar("SELECT nfce.nfce_chave FROM nfce, cupom WHERE cupom.numero=? AND "
                                "nfce.nfce_numero=cupom.nfce_numero ORDER BY nfce.numero DESC",
                                {m.venda})
                        .toString();
                enviaEmailNfce(chave);
                return;
            }
            // Any other type copies the request's subject, body and attachment into an e-mail
            // request. abreEmail checks the SMTP settings before showing the screen.
            email::PedidoEmail p;
            p.tipo_de_email = m.tipo_de_email;
            p.assunto = m.assunto;
            p.corpo = m.corpo;
            p.arquivo_anexo = m.arquivo_anexo;
            abreEmail(p, cliente);
        };
    }
}

}  // namespace balcora::app
