#pragma once
// Golden label jobs: tests/etiquetas/golden/<name>. The bytes of a job are
// compared whole with the file; BALCORA_GRAVA_GOLDEN=1 writes the file
// instead (a new layout's file is written once, read through by hand
// against the language's manual, and committed).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace balcora::testetiquetas {

inline QString arquivoGolden(const QString& nome) {
    return qEnvironmentVariable("BALCORA_SOURCE_DIR") + "/tests/etiquetas/golden/" + nome;
}

// The bytes made visible: control characters as <STX>, <CR>, <LF>, <ESC>
// or <xx>, so a failure shows where the jobs part.
inline std::string visivel(const QByteArray& b) {
    std::string r;
    for (unsigned char c : b) {
        if (c == 0x02) r += "<STX>";
        else if (c == '\r') r += "<CR>";
        else if (c == '\n') r += "<LF>\n";
        else if (c < 0x20 || c >= 0x7F) r += QString::asprintf("<%02X>", c).toStdString();
        else r += char(c);
    }
    return r;
}

inline void confereGolden(const QString& nome, const QByteArray& job) {
    const QString arquivo = arquivoGolden(nome);
    if (qEnvironmentVariableIntValue("BALCORA_GRAVA_GOLDEN") == 1) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << arquivo.toStdString();
        f.write(job);
        return;
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden file " << arquivo.toStdString();
    EXPECT_EQ(visivel(job), visivel(f.readAll())) << nome.toStdString();
}

}  // namespace balcora::testetiquetas
