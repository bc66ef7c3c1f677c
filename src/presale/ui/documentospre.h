#pragma once
// The document screens of one record: "Pré Venda" (`Tfrmprevenda`) and the
// quote's "Orçamento" (`Tfrmfimo`). Each key prints or saves the record:
// the text documents on the receipt printer, the page documents on the page
// printer or as a PDF file.
//
// User-interface thread; created for one use.

#include <QDialog>
#include <QLabel>
#include <functional>

#include "data/prompt.h"
#include "presale/documentos.h"
#include "printing/modelo.h"
#include "ui/mapateclas.h"

namespace balcora::presale::ui {

struct RelatorioPre;

// What the document screens print with.
struct AmbienteDocumento {
    RegistroPre registro;
    printing::ModeloImpressora modelo;                // the receipt printer's model
    std::function<bool(const QStringList&)> imprime;  // a text document, with the shop's header
    data::OperatorPrompt* prompt = nullptr;
    bool codigoBarras = false;  // PREVENDA_Imprimir_Cod_Barras: the page documents draw the bar code
    bool previa = false;        // path.preview
    QString pastaTrabalho;      // "logo.bmp"
    // The PDF's file name, proposing `sugerido` ("Desktop" folder); empty: the
    // operator gave up. Unset: the system's file dialog.
    std::function<QString(const QString& sugerido)> arquivoPdf;
    // Opens the e-mail screen with `anexo` attached, the body lines `corpo`
    // and the subject `assunto` (the shop's name is appended by the
    // caller). Unset: this terminal sends no e-mail.
    std::function<void(const QString& anexo, const QStringList& corpo, const QString& assunto)> email;
};

// Shared by both screens: the keys, the buttons, the page documents.
class TelaDocumento : public QDialog {
    Q_OBJECT
protected:
    TelaDocumento(AmbienteDocumento ambiente, QWidget* parent);
    void botao(const QString& texto, const QString& nome, int tecla, std::function<void()> faz);
    void pagina(const QString& titulo, const QStringList& corpo);  // page printer
    void pdf(const QString& titulo, const QStringList& corpo, const QString& nome);
    // The page document as a PDF in the working folder, e-mailed, then
    // deleted: `nome` the file, `rotulo` the body's first caption
    // ("PRÉ-Venda Nr.:"), `assunto` the subject before the shop's name.
    void email(const QString& titulo, const QStringList& corpo, const QString& nome, const QString& rotulo,
               const QString& assunto);
    void avisa(const QString& texto);
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    AmbienteDocumento a_;
    QWidget* botoes_;
    balcora::ui::MapaTeclas teclas_;

private:
    RelatorioPre relatorio(const QString& titulo, const QStringList& corpo) const;
};

class Tfrmprevenda : public TelaDocumento {
    Q_OBJECT
public:
    explicit Tfrmprevenda(AmbienteDocumento ambiente, QWidget* parent = nullptr);
    QLabel* codigoBarras() const { return barras_; }

private:
    QStringList corpo() const;
    QLabel* barras_;
};

class Tfrmfimo : public TelaDocumento {
    Q_OBJECT
public:
    // `Tipo_de_Operacao`: 0 a quote; 1 a returns batch (printed by the returns).
    Tfrmfimo(AmbienteDocumento ambiente, int Tipo_de_Operacao = 0, QWidget* parent = nullptr);

private:
    bool modoQuote();
    QStringList corpo() const;
    int tipo_;
};

}  // namespace balcora::presale::ui
