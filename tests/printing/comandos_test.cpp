#include <gtest/gtest.h>

#include "printing/comandos.h"
#include "printing/impressao.h"
#include "trace.h"

using namespace balcora;
using namespace balcora::printing;
using balcora::testprinting::trace;

namespace {

TEST(PrinterCommands, TheHashNotationDecodes) {
    struct Caso {
        const char* texto;
        QByteArray bytes;
    };
    const Caso casos[] = {
        {"#27#64", QByteArray("\x1b\x40")},
        {"27#64", QByteArray("\x1b\x40")},           // no leading mark
        {"#27x#64", QByteArray("\x1b\x40")},         // a stray letter is ignored
        {"#27##64#", QByteArray("\x1b\x40")},        // empty numbers emit nothing
        {"#27#112#0#25#250", QByteArray("\x1b\x70\x00\x19\xfa", 5)},
        {"", QByteArray()},
        {"#", QByteArray()},
        {"abc", QByteArray()},
    };
    for (const Caso& c : casos) EXPECT_EQ(decodificaComando(c.texto), c.bytes) << c.texto;
}

TEST(PrinterCommands, TextGoesOutInWindows1252AndCommandsUntouched) {
    // Accents and the 0x80..0x9F specials of the code page; a character it
    // lacks becomes "?"; command bytes above 127 pass as they are.
    EXPECT_EQ(paraImpressora(QString::fromUtf8("AÇÃO é €5 – “x”")),
              QByteArray("A\xc7\xc3O \xe9 \x80" "5 \x96 \x93x\x94"));
    EXPECT_EQ(paraImpressora(QString::fromUtf8("→ 😀")), QByteArray("? ?"));
    EXPECT_EQ(paraImpressora(comando("#27#112#0#25#250") + "ú"), QByteArray("\x1b\x70\x00\x19\xfa\xfa", 6));
    EXPECT_EQ(paraImpressora(comando("#128#159")), QByteArray("\x80\x9f"));
}

// Data never carries a command: control characters and the characters
// that carry command bytes inside lines are removed; line breaks stay
// only when asked for, and every other character is left alone.
TEST(PrinterCommands, DataLosesItsControlCharacters) {
    const QString hostil = QStringLiteral("CAFE\x1bp0\x19 \aMOIDO\x7f\u0085\tX\r\nY") +
                           comando("#27#112#0#25#250") + QString(QChar(0)) + "Z";
    EXPECT_EQ(semComandos(hostil), "CAFEp0 MOIDOXYZ");
    EXPECT_EQ(semComandos(hostil, true), "CAFEp0 MOIDOX\r\nYZ");
    const QString limpo = QString::fromUtf8("AÇÃO é €5 – “x” \u00a0~");
    EXPECT_EQ(semComandos(limpo), limpo);
}

TEST(PrinterCommands, WithoutAModelADocumentIsPlainText) {
    ModeloImpressora nenhum;
    EXPECT_EQ(trace(montaDocumento({"LINHA"}, nenhum, {})),
              QStringList({"TEXT \"LINHA\"", "TEXT \"" + QString(40, '=') + "\""}));
}

TEST(PrinterCommands, AModelFramesTheDocument) {
    ModeloImpressora m;
    m.largura = 42;
    m.avanco = 2;
    m.inicializar = comando("#27#64#27#116#16");
    m.guilhotina = comando("#29#86#1");
    m.gaveta = comando("#27#112#0#25#250");
    EXPECT_EQ(trace(montaDocumento({"A"}, m, {"CAB"})),
              QStringList({"ESC @ ESC t 16", "TEXT \"CAB\"", "TEXT \"A\"", "TEXT \"" + QString(42, '=') + "\"",
                           "TEXT \" \"", "TEXT \" \"", "CUT 1"}));
}

}  // namespace
