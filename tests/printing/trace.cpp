/*
 * Turns printer bytes into readable lines for test expectations. Printable bytes collect into TEXT
 * runs, ESC and GS followed by a known letter become a named command with its decimal arguments,
 * and any other control byte becomes NUL or 0xNN. Each CR LF closes a line.
 */
#include "trace.h"

#include <map>

namespace balcora::testprinting {

namespace {

struct Comando {
    const char* nome;
    int argumentos;
};

// ESC and GS commands the terminal's models use, with their argument counts.
const std::map<int, Comando> kEsc = {{'@', {"ESC @", 0}},  {'t', {"ESC t", 1}}, {'E', {"ESC E", 1}},
                                     {'M', {"ESC M", 1}},  {'!', {"ESC !", 1}}, {'a', {"ESC a", 1}},
                                     {'p', {"DRAWER", 3}}, {'B', {"BEEP", 2}},  {'d', {"ESC d", 1}}};
const std::map<int, Comando> kGs = {{'!', {"GS !", 1}}, {'V', {"CUT", 1}}, {'h', {"GS h", 1}},
                                    {'H', {"GS H", 1}}, {'w', {"GS w", 1}}, {'k', {"GS k", 1}}};

// A byte maps to the same code point, except 0x80, which maps to U+20AC, and 0x81–0x9F, which are
// written as \xNN escapes.
QString texto(const QByteArray& b) {
    QString s;
    for (const char c : b) {
        const auto u = quint8(c);
        if (u == 0x80)
            s += QChar(0x20AC);
        else if (u >= 0x80 && u < 0xA0)
            s += QString("\\x%1").arg(u, 2, 16, QChar('0'));
        else
            s += QChar(u);
    }
    return "TEXT \"" + s + "\"";
}

}  // namespace

QStringList trace(const QByteArray& bytes) {
    QStringList linhas;
    QStringList atual;
    QByteArray run;
    const auto fechaTexto = [&] {
        if (!run.isEmpty()) atual << texto(run);
        run.clear();
    };
    // The loop index skips past a command's letter and arguments, or past the LF of a CR LF.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes[i]);
        // Only CR followed by LF ends a line; a lone CR falls through to the 0x0d form. A CR LF
        // alone yields an empty line.
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            fechaTexto();
            linhas << atual.join(' ');
            atual.clear();
            ++i;
            continue;
        }
        // Bytes from 0x80 up count as text too, so accented letters stay inside the run.
        if (b >= 0x20 && b != 0x7F) {
            run.append(char(b));
            continue;
        }
        fechaTexto();
        const std::map<int, Comando>* tabela = b == 0x1B ? &kEsc : b == 0x1D ? &kGs : nullptr;
        if (tabela && i + 1 < bytes.size()) {
            const auto c = tabela->find(quint8(bytes[i + 1]));
            // Needs the letter and every argument byte in range. For example, GS k needs two bytes
            // after GS, and a truncated command falls back to its hex form.
            if (c != tabela->end() && i + 1 + c->second.argumentos < bytes.size()) {
                QString t = c->second.nome;
                for (int k = 0; k < c->second.argumentos; ++k) t += ' ' + QString::number(quint8(bytes[i + 2 + k]));
                atual << t;
                i += 1 + c->second.argumentos;
                continue;
            }
        }
        // An ESC or GS whose letter is unknown is written as 0x1b or 0x1d, and the next byte is
        // then read on its own.
        atual << (b == 0 ? QString("NUL") : QString("0x%1").arg(b, 2, 16, QChar('0')));
    }
    fechaTexto();
    // Output left over without a final CR LF is marked, as with "CUT 1 (no CR LF)".
    if (!atual.isEmpty()) linhas << atual.join(' ') + " (no CR LF)";
    return linhas;
}

}  // namespace balcora::testprinting
