#include "schemas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace balcora::admin {

namespace {
constexpr char kNoteSchema[] = "nfe_v4.00.xsd";
}

QString downloadedSchemaFolder() {
    const auto holdsSchemas = [](const QString& folder) {
        return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(kNoteSchema)).isFile();
    };
    const QString folder = qEnvironmentVariable("BALCORA_NFE_SCHEMAS");
    if (holdsSchemas(folder)) return folder;
    // An installed package carries them beside the program.
    const QString shipped = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                            QStringLiteral("/../share/balcora/Schemas"));
    return folder.isEmpty() && QCoreApplication::instance() && holdsSchemas(shipped) ? shipped
                                                                                       : QString();
}

bool copySchemas(const QString& source, const QString& workdir, QString* why) {
    const auto fail = [why](const QString& text) {
        if (why) *why = text;
        return false;
    };
    const QDir from(source);
    if (!QFileInfo(from.filePath(kNoteSchema)).isFile())
        return fail(QStringLiteral("no %1 in %2").arg(kNoteSchema, source));
    const QDir to(QDir(workdir).filePath(QStringLiteral("Schemas")));
    if (!QDir().mkpath(to.path())) return fail(QStringLiteral("cannot create ") + to.path());
    // The schemas include each other by plain file name: one flat folder.
    for (const QString& name : from.entryList(QDir::Files)) {
        QFile::remove(to.filePath(name));
        if (!QFile::copy(from.filePath(name), to.filePath(name)))
            return fail(QStringLiteral("cannot copy ") + from.filePath(name));
    }
    return true;
}

}  // namespace balcora::admin
