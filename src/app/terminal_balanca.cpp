// The devices of the running terminal: the checkout scale (F3 in the sale
// screen's fields, F8 in its code field and the toolbar's "F8 Balança") and
// the pictures of the customer register's "Imagens" page (the capture
// screen, the photo editor, the viewer).

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include "app/terminal.h"
#include "devices/leitorbalanca.h"
#include "devices/pesagem.h"
#include "devices/captura.h"
#include "devices/ui/paginaimagens.h"
#include "devices/ui/tfrmbalanca.h"
#include "devices/ui/tfrmcaptura.h"
#include "sale/ui/tfrmimagem.h"
#include "link/retaguarda.h"

namespace balcora::app {

void Terminal::ligaDispositivos() { tela_->abreBalanca = [this] { abreBalanca(); }; }

QString Terminal::baixaImagem(const QString& arquivo) {
    if (arquivo.trimmed().isEmpty()) return {};
    link::Retaguarda link = inicio_->retaguarda();
    const QString imagens = QDir(inicio_->pastadados()).filePath(QStringLiteral("imagens"));
    return link.baixaarquivo(imagens, arquivo.trimmed()) ? link.arquivobaixado(arquivo.trimmed()) : QString();
}

// The weighing screen on the product of the item being entered, if any; a
// weighed line clears the item and the sale is summed again.
void Terminal::abreBalanca() {
    Tdm& dm = inicio_->tdm();
    devices::Pesagem pesagem(*venda_, *localiza_, *telas_);
    if (venda_->item().tipovenda == 0 && venda_->item().temProduto())
        if (const auto p = localiza_->buscaprodutocodigo(venda_->item().Venda_Produto_Codigo))
            pesagem.defineProduto(*p);
    devices::ui::Tfrmbalanca tela(
        pesagem, *prompt_, [&dm] { return devices::ConfigBalanca::doPath(dm.dblocal()); },
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : tela_.get());
    tela.baixaFoto = [this, &dm](int codigo) {
        const QString arquivo =
            dm.banco().scalar("SELECT arquivo FROM prod4 WHERE codigo=? ORDER BY arquivo LIMIT 1", {codigo})
                .toString();
        return baixaImagem(arquivo);
    };
    tela.exec();
    if (tela.confirmar) {
        venda_->novoprod();
        venda_->soma();
    }
}

void Terminal::ligaImagensCliente(customers::TelasCadastro& t) {
    t.paginaImagens = [this](QWidget* pai) -> QWidget* {
        Tdm& dm = inicio_->tdm();
        auto fotos = std::make_shared<devices::FotosCadastro>(
            dm.banco(), ambiente_, *prompt_, [this](const QString& arquivo, const QString& local) {
                link::Retaguarda link = inicio_->retaguarda();
                return link.enviaparaservidor(QDir(inicio_->pastadados()).filePath(QStringLiteral("imagens")),
                                              arquivo, local);
            });
        devices::ui::LigacaoImagens l;
        l.captura = [this] { return capturaImagem(); };
        l.baixa = [this](const QString& arquivo) { return baixaImagem(arquivo); };
        l.mostra = [](const QString& arquivo, const QString& titulo) {
            sale::Tfrmimagem viewer(QApplication::activeModalWidget());
            viewer.setWindowTitle(titulo);
            if (!viewer.carrega(arquivo)) return false;
            viewer.exec();
            return true;
        };
        l.destinoExportacao = [](const QString& sugestao) {
            return QFileDialog::getSaveFileName(QApplication::activeModalWidget(), QString(), sugestao,
                                                QStringLiteral("Arquivos JPG (*.jpg)"));
        };
        return new devices::ui::PaginaImagens(dm.banco(), *prompt_, std::move(fotos), devices::FotosCadastro::Cliente,
                                              std::move(l), pai);
    };
    t.mostraImagens = [](QWidget* pagina, int codigo) {
        if (auto* p = qobject_cast<devices::ui::PaginaImagens*>(pagina)) p->defineCodigo(codigo);
    };
}

// The capture screen on the camera of `path.CAMERA_Host_IP`; the captured
// "foto.jpg", empty when nothing was captured.
QString Terminal::capturaImagem() {
    Tdm& dm = inicio_->tdm();
    const auto path = dm.dblocal().selectOne("SELECT CAMERA_Host_IP, CAMERA_qualidade FROM path");
    const QString url = path ? path->value("CAMERA_Host_IP").toString().trimmed() : QString();
    std::unique_ptr<devices::FonteHttp> camera;
    if (!url.isEmpty()) camera = std::make_unique<devices::FonteHttp>(url);
    devices::Captura captura(camera.get(), ambiente_, *prompt_, dm.workdir(),
                             path ? path->value("CAMERA_qualidade").toInt() : 0);
    captura.inicia();
    devices::ui::Tfrmcaptura tela(captura, *prompt_, QApplication::activeModalWidget());
    tela.exec();
    return ambiente_.existe(captura.arquivoFoto()) ? captura.arquivoFoto() : QString();
}

}  // namespace balcora::app
