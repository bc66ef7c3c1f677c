/*
 * Reads and writes a grid's column layout as tab-separated text, one field name and width per
 * line. leLayout skips any line it cannot use instead of failing. gravaLayout writes the whole
 * list through a QSaveFile, so the old file is replaced only when commit succeeds.
 */
#include "ui/layoutgrade.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace balcora::ui {

QList<ColunaLayout> leLayout(const QString& arquivo) {
    QList<ColunaLayout> colunas;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return colunas;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString linha = in.readLine().trimmed();
        if (linha.isEmpty() || linha.startsWith(u'#')) continue;
        const QStringList partes = linha.split(u'\t');
        if (partes.size() != 2) continue;
        bool ok = false;
        const int largura = partes[1].trimmed().toInt(&ok);
        const QString campo = partes[0].trimmed();
        // A line such as "ref\t0" or "ref\tabc" is dropped, and the rest of the file still loads.
        if (!ok || largura <= 0 || campo.isEmpty()) continue;
        colunas.append({campo, largura});
    }
    return colunas;
}

bool gravaLayout(const QString& arquivo, const QList<ColunaLayout>& colunas) {
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    out << "# balcora grid layout\n";
    for (const ColunaLayout& c : colunas) out << c.campo << '\t' << c.largura << '\n';
    out.flush();
    return f.commit();
}

}  // namespace balcora::ui
