// The NFC-e manager of the running terminal: F11 "S - Gerenciador de NFCe
// emitida" opens "Gerenciamento de NFCe" over the shop's notes, with the
// terminal's session to the authority, its DANFCe printers and the back
// office's XML copies.

#include <QApplication>

#include "app/terminal.h"
#include "data/sqltext.h"
#include "link/retaguarda.h"
#include "nfce/ui/emissaoterminal.h"
#include "nfcemgr/gerenciador.h"
#include "nfcemgr/ui/tfrmgerenciadornfce.h"

namespace balcora::app {

void Terminal::abreGerenciadorNfce() {
    Tdm& dm = inicio_->tdm();
    nfce::AmbienteTerminal a;
    a.ambiente = &ambiente_;
    a.banco = &dm.banco();
    a.dblocal = &dm.dblocal();
    a.prompt = prompt_.get();
    a.impressao = impressao_.get();
    a.saida = &saida_;
    Startup* inicio = inicio_.get();
    a.retaguarda = [inicio] { return inicio->retaguarda(); };
    a.pastaTrabalho = dm.workdir();
    a.pastaDados = inicio_->pastadados();
    a.local = dm.dblocal().scalar("SELECT " + data::isTrue("local") + " FROM path").toBool();
    a.versao = QApplication::applicationVersion();
    a.janela = [] { return QApplication::activeModalWidget(); };

    nfcemgr::GerenciadorNfce::Ligacoes l;
    l.sessao = [a] { return nfce::abreSessaoNfce(a); };
    l.imprime = nfce::ganchosEmissao(a).imprime;
    const QString pastaXml = a.pastaDados + QStringLiteral("/xml/nfce");
    l.leXml = [inicio, pastaXml](const QString& arquivo) {
        return inicio->retaguarda().recebetexto(pastaXml, arquivo).toUtf8();
    };
    nfcemgr::GerenciadorNfce logica(dm.banco(), *prompt_, ambiente_, dm.workdir(), std::move(l));
    nfcemgr::ui::Tfrmgerenciadornfce tela(
        logica, *prompt_, QApplication::activeModalWidget() ? QApplication::activeModalWidget() : tela_.get());
    // E-mail: tela.enviaEmail and tela.enviaArquivos are connected to the
    // e-mail screen where the terminal has one.
    tela.exec();
}

}  // namespace balcora::app
