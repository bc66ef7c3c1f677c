#pragma once
// The DANFCe as text for the receipt printer (the ESC/POS form): the rows of
// danfceconteudo.h laid out in the printer's columns, with the receipt
// printer model's codes (bold, condensed item lines, reset, cut) and the QR
// code drawn by the printer itself.
//
// The printer models of the terminal have no QR code command of their own,
// so the standard ESC/POS one is sent (GS ( k: model 2, module 4, error
// level L, store, print), centred with ESC a. With the "plain text" language
// there are no codes at all and no QR code: the key and the consult address
// are printed anyway.
//
// The job is written to "qov.txt" in the working folder first and then sent
// whole, as raw bytes, to the receipt printer (`WQ_Nome_Impressora_80mm`);
// the file stays, so the last form can be looked at or sent again.
//
// Any thread (no widgets); one printing at a time per working folder.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "fiscal/nota.h"
#include "nfce/danfceconteudo.h"
#include "nfce/danfceopcoes.h"
#include "printing/modelo.h"
#include "printing/saida.h"

namespace balcora::nfce {

inline constexpr auto kArquivoEscPos = "qov.txt";

// GS ( k sequence that stores `texto` and prints it as a QR code (model 2,
// module `modulo` dots, error level L), between ESC a 1 and ESC a 0.
QByteArray comandoQrCode(const QByteArray& texto, int modulo = 4);

// The form's lines as the printer gets them, command characters inside
// (printing/comandos.h), without the reset, feed and cut.
QStringList linhasDanfceTexto(const ConteudoDanfce& conteudo,
                              const printing::ModeloImpressora& modelo, int linguagem);

// The whole job: reset, the lines (each with CR LF), `opcoes.avanco` blank
// lines, the cut.
QByteArray danfceEscPos(const fiscal::Nota& nota, const OpcoesDanfce& opcoes);

// Writes the job to `opcoes.pastaTrabalho` + "/qov.txt" and sends that
// file's bytes as one job to `opcoes.impressoraRecibo`.
ResultadoDanfce imprimeDanfceEscPos(const fiscal::Nota& nota, const OpcoesDanfce& opcoes,
                                    printing::SaidaImpressora& saida);

// `texto` broken at blanks into lines of at most `largura` characters (a
// longer word is cut). An empty text gives one empty line.
QStringList quebraLinhas(const QString& texto, int largura);

}  // namespace balcora::nfce
