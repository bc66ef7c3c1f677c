#pragma once
// The search text of a product, shared by the demo shop and the import.

#include <QRegularExpression>
#include <QStringList>
#include <QVariantList>


namespace balcora::admin {

// The word-search text of a product (`produtos.produto`): reference,
// description, bar code, brand and line, one space apart, with "/", "\",
// "," and the double quote turned into spaces, as the notes editor of the
// terminal rewrites it.
inline QString productSearchText(const QStringList& parts) {
    static const QRegularExpression kBreaks(QStringLiteral("[/\\\\,\"]"));
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    QString text = kept.join(' ');
    text.replace(kBreaks, QStringLiteral(" "));
    return text.replace(kSpaces, QStringLiteral(" ")).trimmed();
}

}  // namespace balcora::admin
