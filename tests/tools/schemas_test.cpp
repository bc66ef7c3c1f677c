// The NFC-e schemas copied into a working folder's "Schemas": every file of
// the fetched folder, flat, so the schemas' includes resolve there; a folder
// without the note schema is refused.
#include "schemas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace balcora;

namespace {

void write(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Schemas, EveryFileOfTheFetchedFolderGoesIntoSchemas) {
    QTemporaryDir source, workdir;
    write(source.filePath("nfe_v4.00.xsd"), "<xs:include schemaLocation=\"leiauteNFe_v4.00.xsd\"/>");
    write(source.filePath("leiauteNFe_v4.00.xsd"), "leiaute");
    QDir(workdir.path()).mkpath("Schemas");
    write(workdir.filePath("Schemas/leiauteNFe_v4.00.xsd"), "old");

    QString why;
    ASSERT_TRUE(admin::copySchemas(source.path(), workdir.path(), &why)) << qPrintable(why);
    QFile f(workdir.filePath("Schemas/leiauteNFe_v4.00.xsd"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "leiaute");  // replaced
    EXPECT_TRUE(QFile::exists(workdir.filePath("Schemas/nfe_v4.00.xsd")));

    QTemporaryDir empty;
    EXPECT_FALSE(admin::copySchemas(empty.path(), workdir.path(), &why));
    EXPECT_TRUE(why.contains("nfe_v4.00.xsd"));

    qputenv("BALCORA_NFE_SCHEMAS", empty.path().toUtf8());
    EXPECT_TRUE(admin::downloadedSchemaFolder().isEmpty());
    qputenv("BALCORA_NFE_SCHEMAS", source.path().toUtf8());
    EXPECT_EQ(admin::downloadedSchemaFolder(), source.path());
    qunsetenv("BALCORA_NFE_SCHEMAS");
}

}  // namespace
