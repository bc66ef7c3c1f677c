/*
 * Reads and writes the workstation's label settings as a small XML file in the working folder,
 * with all file access going through platform::Ambiente. Reading is lenient: unknown elements are
 * skipped and bad numbers become empty values. A missing file, a wrong root or an XML error gives
 * the default record. Writing always produces all three elements, with an empty element standing
 * for an unset value.
 */
#include "etiquetas/configetq.h"

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace balcora::etiquetas {

namespace {

constexpr char kRaiz[] = "configetq";

std::optional<int> inteiro(const QString& t) {
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    // " 2 " gives 2; blank or non-numeric text gives no value.
    return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

QString arquivoConfigetq(const QString& pastaTrabalho) {
    return QDir(pastaTrabalho).filePath(QStringLiteral("configetq.xml"));
}

ConfigEtq leconfigetq(platform::Ambiente& ambiente, const QString& pastaTrabalho) {
    const std::optional<QByteArray> bytes = ambiente.le(arquivoConfigetq(pastaTrabalho));
    if (!bytes) return {};
    QXmlStreamReader r(*bytes);
    // Only the root's name is checked; any other first element returns the empty record.
    if (!r.readNextStartElement() || r.name() != QLatin1String(kRaiz)) return {};
    ConfigEtq c;
    while (r.readNextStartElement()) {
        const QString nome = r.name().toString();
        // Text inside nested elements is dropped, and a later duplicate element overwrites an
        // earlier one.
        const QString valor = r.readElementText(QXmlStreamReader::SkipChildElements);
        if (nome == u"etq_impressora_porta")
            c.etq_impressora_porta = valor.trimmed().left(100);
        else if (nome == u"etq_impressora_modelo")
            c.etq_impressora_modelo = inteiro(valor);
        else if (nome == u"etq_etiqueta_modelo")
            c.etq_etiqueta_modelo = inteiro(valor);
    }
    // A parse error anywhere discards everything read so far, including fields already filled.
    if (r.hasError()) return {};
    return c;
}

bool gravaconfigetq(platform::Ambiente& ambiente, const QString& pastaTrabalho, const ConfigEtq& conf,
                    QString* erro) {
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QString::fromLatin1(kRaiz));
    // The port is cut to 100 characters on both reading and writing.
    w.writeTextElement(QStringLiteral("etq_impressora_porta"), conf.etq_impressora_porta.left(100));
    w.writeTextElement(QStringLiteral("etq_impressora_modelo"),
                       conf.etq_impressora_modelo ? QString::number(*conf.etq_impressora_modelo) : QString());
    w.writeTextElement(QStringLiteral("etq_etiqueta_modelo"),
                       conf.etq_etiqueta_modelo ? QString::number(*conf.etq_etiqueta_modelo) : QString());
    w.writeEndElement();
    w.writeEndDocument();
    return ambiente.gravaArquivo(arquivoConfigetq(pastaTrabalho), bytes, erro);
}

}  // namespace balcora::etiquetas
