/*
 * Builds and reads the back-office protocol texts as plain string work. The request builders paste
 * their arguments between fixed tags, and valorxml pulls a value back out by plain search. The
 * escape pair converts entity text both ways, and the form pair turns a request into a
 * percent-encoded body and back. Both name checks rely on temproibido, which keeps unescaped names
 * from adding markup to a request.
 */
#include "link/protocolo.h"

#include <QRegularExpression>
#include <QUrl>

namespace balcora::link {

namespace {

// True at the first "<", ">", "&", control character below U+0020 (tab and line breaks included)
// or DEL; an empty text has none of them and passes.
bool temproibido(const QString& t) {
    for (const QChar c : t) {
        if (c == u'<' || c == u'>' || c == u'&' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

}  // namespace

QString valorxml(const QString& texto, const QString& elemento) {
    const QString abre = u'<' + elemento + u'>';
    const QString fecha = QStringLiteral("</") + elemento + u'>';
    const qsizetype i = texto.indexOf(abre);
    const qsizetype f = texto.indexOf(fecha);
    if (i < 0 || f < 0) return {};
    const qsizetype inicio = i + abre.size();
    // Both searches start at the text's beginning, so in "</a><a>x</a>" the first closing tag
    // comes before the opening one and the result is empty rather than "x".
    if (f < inicio) return {};
    return texto.mid(inicio, f - inicio);
}

QString escapaxml(const QString& valor) {
    QString t;
    // The input's length is the least the output can need; the apostrophe is left as it is, though
    // desescapaxml reads "&apos;".
    t.reserve(valor.size());
    for (QChar c : valor) {
        switch (c.unicode()) {
            case u'&': t += QStringLiteral("&amp;"); break;
            case u'<': t += QStringLiteral("&lt;"); break;
            case u'>': t += QStringLiteral("&gt;"); break;
            case u'"': t += QStringLiteral("&quot;"); break;
            default: t += c;
        }
    }
    return t;
}

QString desescapaxml(const QString& texto) {
    if (!texto.contains(u'&')) return texto;
    QString t = texto;
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));  // last: "&amp;lt;" stays "&lt;"
    return t;
}

// Only presence counts, not order or nesting: "</req><req></qov><qov>" passes.
bool temmarcadores(const QString& texto) {
    return texto.contains(QLatin1String("<qov>")) && texto.contains(QLatin1String("</qov>")) &&
           texto.contains(QLatin1String("<req>")) && texto.contains(QLatin1String("</req>"));
}

bool pastavalida(const QString& pasta) {
    if (pasta.isEmpty() || temproibido(pasta)) return false;
    static const QRegularExpression separador(QStringLiteral("[/\\\\]"));
    // Splitting on either separator makes "dados/../x" and "dados\..\x" both yield a ".." part and
    // be refused; a part such as "..velhos" is allowed.
    const QStringList partes = pasta.split(separador);
    return !partes.contains(QStringLiteral(".."));
}

bool arquivovalido(const QString& arquivo) {
    // Stricter than pastavalida: ".." anywhere fails, so "a..b" is refused too, and "." alone is
    // refused.
    return !arquivo.isEmpty() && !temproibido(arquivo) && !arquivo.contains(u'/') &&
           !arquivo.contains(u'\\') && !arquivo.contains(QLatin1String("..")) && arquivo != u'.';
}

QString textoenvio(const QString& pasta, const QString& arquivo, const QString& texto) {
    return QStringLiteral("<qov><req><tpreq>ENVIO</tpreq><pasta>") + pasta +
           QStringLiteral("</pasta><arquivo>") + arquivo + QStringLiteral("</arquivo><texto>") +
           texto + QStringLiteral("</texto></req></qov>");
}

QString textorectxt(const QString& pasta, const QString& arquivo) {
    return QStringLiteral("<qov><req><tpreq>RECTXT</tpreq><pasta>") + pasta +
           QStringLiteral("</pasta><arquivo>") + arquivo + QStringLiteral("</arquivo></req></qov>");
}

QString textoativo() { return QStringLiteral("<qov><req><tpreq>ATIVO</tpreq></req></qov>"); }

QString textopath(const QString& pasta) {
    return QStringLiteral("<qov><req><tpreq>PATH</tpreq><pasta>") + pasta +
           QStringLiteral("</pasta></req></qov>");
}

QString textoupload(const QString& pasta, const QString& arquivo, const QString& origem) {
    return QStringLiteral("<qov><req><tpreq>UPLOAD</tpreq><pasta>") + pasta +
           QStringLiteral("</pasta><arquivo>") + arquivo + QStringLiteral("</arquivo><origem>") +
           origem + QStringLiteral("</origem></req></qov>");
}

QString textodownload(const QString& pasta, const QString& arquivo) {
    return QStringLiteral("<qov><req><tpreq>DOWNLOAD</tpreq><pasta>") + pasta +
           QStringLiteral("</pasta><arquivo>") + arquivo + QStringLiteral("</arquivo></req></qov>");
}

// The key goes in unescaped; only the CNPJ is escaped.
QString textopart(const QString& chave, const QString& cnpj) {
    return QStringLiteral("<qov><req><chave>") + chave +
           QStringLiteral("</chave><tpreq>PART</tpreq><cnpj>") + escapaxml(cnpj) +
           QStringLiteral("</cnpj></req></qov>");
}

QString textocep(const QString& chave, const QString& cep, const QString& uf) {
    QString t = QStringLiteral("<qov><req><chave>") + chave +
                QStringLiteral("</chave><tpreq>CEP</tpreq><cep>") + escapaxml(cep) + QStringLiteral("</cep>");
    // The uf element is left out entirely when uf is empty.
    if (!uf.isEmpty()) t += QStringLiteral("<uf>") + escapaxml(uf) + QStringLiteral("</uf>");
    return t + QStringLiteral("</req></qov>");
}

QString textoresposta(const QString& status, const QString& elementos) {
    return QStringLiteral("<qov><resp><status>") + status + QStringLiteral("</status>") +
           elementos + QStringLiteral("</resp></qov>");
}

QByteArray codificaformulario(const QString& texto) { return QUrl::toPercentEncoding(texto); }

QString decodificaformulario(const QByteArray& corpo) {
    QByteArray b = corpo;
    // Plus signs become blanks before percent-decoding, so a plus sent as "%2B" comes back as "+"
    // while a form's bare "+" becomes a blank; the decoded bytes are then read as UTF-8.
    b.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(b));
}

}  // namespace balcora::link
