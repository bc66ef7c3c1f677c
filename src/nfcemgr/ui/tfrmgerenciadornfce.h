#pragma once
// `Tfrmgerenciadornfce` ("Gerenciamento de NFCe"): the declared list of the
// notes of a period (GerenciadorNfce does the work), the filter above the
// grid, the note's items, history and the payments of the period below it,
// and the commands: F2 consult, F5 DANFCe, F6 cancel, F8 export the XML, F9
// export the files, the pending treatment, the consults, CSV, the package
// for the accountant, archiving, voiding and deletion.
//
// E-mail is sent by the terminal's e-mail screen, connected through the two
// hooks below; while a hook is unset its button says "O envio de email não
// está configurado neste terminal !" (the accountant's package is still
// written, and its place shown).
//
// Created for one use: exec() it. User-interface thread.

#include <functional>

#include "nfcemgr/gerenciador.h"
#include "ui/telalista.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace balcora::nfcemgr::ui {

class Tfrmgerenciadornfce : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    Tfrmgerenciadornfce(GerenciadorNfce& logica, data::OperatorPrompt& prompt, QWidget* parent = nullptr);

    // "Enviar email": the selected note by e-mail (the e-mail screen with
    // `tipo_de_email` 1 for that note).
    std::function<void(const NotaGerenciada& nota)> enviaEmail;
    // "Enviar XML p/Contab.": the e-mail screen with `tipo_de_email` 3, the
    // zip and "formas.txt" attached, subject and panel caption given.
    std::function<void(const EmailArquivos& email)> enviaArquivos;
    // Choosing files and folders (the screens' own dialogs when unset; tests
    // answer here). Empty: cancelled.
    std::function<QString(const QString& proposta)> escolheArquivoXml;
    std::function<QString()> escolhePasta;
    std::function<QString()> escolheArquivoCsv;

    // "&Aplicar": reads the filter fields and shows the result.
    void aplica(int codigo = 0);
    // The voiding screen, on the number of the current line when it is one
    // to void.
    void abreInutilizacao();

    QLineEdit* campo(const char* nome) const;
    QRadioButton* situacao(FiltroNfce::Situacao s) const { return rgstatus_.value(s); }
    QLabel* arquivos() const { return lbarquivos_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    FiltroNfce filtro() const;
    void mostraDetalhes();
    void executa(const std::function<bool(int)>& acao);

    GerenciadorNfce& logica_;
    data::OperatorPrompt& prompt_;
    bool entrou_ = false;
    QLineEdit *edtdti_, *edtdtf_, *edtcodigo_, *edtnome_, *edtbusca_, *edtvlprod_;
    QList<QRadioButton*> rgstatus_, rgordem_;
    QLabel* lbarquivos_;
    busca::TabelaLinhas *itens_, *eventos_, *formas_;
};

}  // namespace balcora::nfcemgr::ui
