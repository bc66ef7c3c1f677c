#pragma once
// The page documents of a pre-sale or quote (A4): a title with the number,
// the shop's logo when the working folder has one, the record's lines in a
// fixed-pitch block and, when asked, the identifier's EAN-13 bar code. To
// the page printer (previewed when `path.preview` says so) or to a PDF file.
//
// User-interface thread.

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace balcora::presale::ui {

struct RelatorioPre {
    QString titulo;        // "Pré Venda Nro:" + number, "ORCAMENTO Nr.:" + number...
    QStringList linhas;    // the body, as the text document has it (no command codes)
    QString codigoBarras;  // an EAN-13 to draw; empty: none
    QString logo;          // the logo picture; empty or missing: none
};

// The bars of an EAN-13 (13 digits) as a picture `largura` × `altura`
// pixels; a null image for a code that is not 13 digits.
QImage desenhaEan13(const QString& codigo, int largura, int altura);

bool gravarelatoriopdf(const RelatorioPre& r, const QString& arquivo);
// An empty text, or why nothing was printed.
QString imprimerelatorio(const RelatorioPre& r, bool previa, QWidget* pai);

}  // namespace balcora::presale::ui
