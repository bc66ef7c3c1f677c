/*
 * Tests gravatexto and letexto, which write and read a whole text file. A write replaces the file
 * entirely, and an empty text still leaves an empty file behind. A missing file or a folder reads
 * as "", an impossible target writes false, and Latin-1 files from older programs read as the same
 * text as UTF-8.
 */
#include "data/arquivos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace balcora::data;

TEST(Arquivos, RoundTripReplacesTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arquivo = dir.filePath("cores.xml");
    const QString texto =
        QString::fromUtf8("<cor_titulo_letra>Azul</cor_titulo_letra>\r\nAÇÚCAR ç ã €\n");

    // The longer file first shows that the next write truncates instead of overwriting in place.
    ASSERT_TRUE(gravatexto(QString(5000, 'x'), arquivo));
    ASSERT_TRUE(gravatexto(texto, arquivo));
    EXPECT_EQ(letexto(arquivo), texto);  // nothing of the longer old file is left

    ASSERT_TRUE(gravatexto("", arquivo));
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(letexto(arquivo), "");
}

TEST(Arquivos, MissingOrUnwritablePlaces) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(letexto(dir.filePath("nao-existe.txt")), "");
    EXPECT_EQ(letexto(dir.path()), "");  // a folder is not a text
    // gravatexto does not create a missing folder.
    EXPECT_FALSE(gravatexto("x", dir.filePath("sem-pasta/arquivo.txt")));
    EXPECT_FALSE(gravatexto("x", dir.path()));
}

TEST(Arquivos, ReadsLatin1FilesOfOlderPrograms) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arquivo = dir.filePath("antigo.txt");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "A\xc7\xda"
        "CAR");  // "AÇÚCAR" in Latin-1
    f.close();
    EXPECT_EQ(letexto(arquivo), QString::fromUtf8("AÇÚCAR"));
}
