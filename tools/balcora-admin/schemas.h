#pragma once
// The official NFC-e schemas in a terminal's working folder ("Schemas"),
// where the fiscal layer validates every note before it is sent. The files
// come from the folder that scripts/schemas fetched and checked (passed in
// BALCORA_NFE_SCHEMAS); they are never part of the repository.

#include <QString>

namespace balcora::admin {

// The schema folder named by BALCORA_NFE_SCHEMAS; when the variable is
// unset, the package's copy (share/balcora/Schemas beside the program's
// bin folder). Empty when neither holds nfe_v4.00.xsd.
QString downloadedSchemaFolder();

// Copies every file of `source` into `workdir`/Schemas (created when
// missing, files replaced). Returns false, with the reason in `why`, when
// `source` holds no note schema or a file cannot be copied.
bool copySchemas(const QString& source, const QString& workdir, QString* why = nullptr);

}  // namespace balcora::admin
