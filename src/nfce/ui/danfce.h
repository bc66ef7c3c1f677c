#pragma once
// The painted DANFCe: the 80 mm roll form and the A4 form, drawn with
// QPainter on a printer, into a PDF file or in a print preview; and
// `imprimedanfce`, which prints a note the way the terminal is set up.
//
// The 80 mm form is one continuous page as long as its content: the roll's
// width from `WQ_Largura_Danfce` (see danfceopcoes.h), margins of 0.8 cm at
// the top, 0.5 cm at the sides and the feed lines × 0.423 cm at the end;
// quantities with 3 decimals, unit prices with 2, item lines in a 9-point
// monospaced font. The A4 form runs over as many pages as it needs, with
// 10 mm margins, quantities with 3 decimals and prices with 2. Both carry the
// QR code (libqrencode), drawn module by module so it stays sharp at any
// resolution.
//
// User-interface thread (fonts, printers, the preview dialog).

#include <QString>

#include "fiscal/nota.h"
#include "nfce/danfceopcoes.h"
#include "printing/saida.h"

class QPrinter;
class QWidget;

namespace balcora::nfce {

class FormularioDanfce {
  public:
    // REQUIRES: modelo is DanfceBobina80 or DanfceA4.
    FormularioDanfce(const fiscal::Nota& nota, int modelo, const OpcoesDanfce& opcoes);

    // The paper of the form: the 80 mm form's length follows its content at
    // `impressora`'s resolution. Call before painting.
    void preparaPapel(QPrinter& impressora) const;
    // Paints the whole form (every page). False when the printer would not
    // start.
    bool pinta(QPrinter& impressora) const;

  private:
    fiscal::Nota nota_;
    int modelo_;
    OpcoesDanfce opcoes_;
};

// Writes the 80 mm or A4 form to the PDF file `arquivo`.
ResultadoDanfce salvaDanfcePdf(const fiscal::Nota& nota, int modelo, const OpcoesDanfce& opcoes,
                               const QString& arquivo);

// Prints the 80 mm or A4 form on `opcoes.impressora` (the system's default
// printer when empty), shows it in a print preview first when
// `opcoes.preview`, or writes `opcoes.arquivoPdf` when that is set.
ResultadoDanfce imprimeDanfceGrafico(const fiscal::Nota& nota, int modelo,
                                     const OpcoesDanfce& opcoes, QWidget* pai = nullptr);

// The DANFCe of `nota` by `opcoes.modelo`: 0 the 80 mm form, 1 the A4 form,
// 2 the ESC/POS text through `saida` ("qov.txt" in the working folder);
// any other value prints nothing. The note is printed as an NFC-e DANFE
// (tpImp 4) whatever it says.
ResultadoDanfce imprimedanfce(const fiscal::Nota& nota, const OpcoesDanfce& opcoes,
                              printing::SaidaImpressora& saida, QWidget* pai = nullptr);

}  // namespace balcora::nfce
