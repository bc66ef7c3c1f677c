#pragma once
// What decides how a DANFCe is printed: the terminal's settings (the `path`
// row), the shop's A4 logo (`confignf.pastalogo`), the receipt printer and
// its model, the working folder and the program's version, as plain values
// so that any caller can fill them.
//
// Units of the paper settings as this terminal takes them:
//   - `WQ_Largura_Danfce` is the roll's printable width in screen pixels at
//     96 per inch: 280 is 74 mm, the printable width of an 80 mm roll. Below
//     150 (0 when never set) the form is 280 wide.
//   - `NFCE_Avanco_Impressora_ESC_POS` counts text lines of 1/6 inch; the
//     80 mm form keeps that much blank paper at its end (× 0.423 cm), so it
//     clears the cutter as the text form does with its blank lines.
//
// Plain data; any thread.

#include <QFile>
#include <QString>

#include "printing/modelo.h"

namespace balcora::nfce {

// `NFCE_Modelo_de_DANFCE`.
enum ModeloDanfce { DanfceBobina80 = 0, DanfceA4 = 1, DanfceEscPos = 2 };

// `NFCE_Modelo_de_Impressora_ESC_POS`: the printer's command language. Only
// "plain text" changes the output (no control codes at all, no QR code
// command); the others drive the printer with the model's codes and the
// standard ESC/POS QR code command.
enum LinguagemEscPos {
    EscPosBematech = 0,
    EscPosDaruma = 1,
    EscPosTextoPuro = 2,
    EscPosEpson = 3,
    EscPosVox = 4,
    EscPosDiebold = 5,
};

struct OpcoesDanfce {
    int modelo = DanfceBobina80;              // NFCE_Modelo_de_DANFCE
    bool preview = false;                     // nfce_preview
    QString impressora;                       // NFCE_Nome_impressora_padrao (80 mm and A4 forms)
    int largura = 0;                          // WQ_Largura_Danfce
    int avanco = 0;                           // NFCE_Avanco_Impressora_ESC_POS
    int linguagem = EscPosEpson;              // NFCE_Modelo_de_Impressora_ESC_POS
    QString logo;                             // NFCe_Pasta_Logo
    QString logoA4;                           // confignf.pastalogo
    QString pastaTrabalho;                    // the terminal's working folder ("qov.txt")
    QString impressoraRecibo;                 // WQ_Nome_Impressora_80mm (ESC/POS form)
    printing::ModeloImpressora modeloRecibo;  // the receipt printer's codes and widths
    QString versao;                           // the program's version
    // 80 mm and A4 forms: when set, the form is written to this PDF file
    // instead of going to a printer (no preview).
    QString arquivoPdf;
};

// How a printing ended: `erro` for the operator, empty when the form went
// out whole (or nothing was to be printed).
struct ResultadoDanfce {
    QString erro;
    bool ok() const { return erro.isEmpty(); }
};

// The roll width in 1/96 inch.
inline int larguraPapel(int largura) { return largura < 150 ? 280 : largura; }

// The blank paper after the 80 mm form, in centimetres.
inline double margemInferiorCm(int avanco) { return qMax(0, avanco) * 0.423; }

// The program's line at the foot of every form.
inline QString textoSistema(const QString& versao) {
    return QStringLiteral("QOV R.V. WQ - v.") + versao;
}

// The logo to print: the terminal's DANFCe logo when its file exists; on the
// A4 form the shop's A4 logo otherwise. Empty when neither file exists (a
// missing logo is skipped without a word).
inline QString logoDanfce(const OpcoesDanfce& o, int modelo) {
    if (!o.logo.isEmpty() && QFile::exists(o.logo)) return o.logo;
    if (modelo == DanfceA4 && !o.logoA4.isEmpty() && QFile::exists(o.logoA4)) return o.logoA4;
    return {};
}

}  // namespace balcora::nfce
