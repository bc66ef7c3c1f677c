#pragma once
// The shop key: the secret the terminals and the file service share to sign
// and check every file request (see src/link/assinatura.h). `init` makes it
// once and hands it on like the database password: to the file service
// through a file readable by its owner only, to each terminal through the
// `Chave_Loja` column of its `path` row.

#include <QString>

namespace balcora::admin {

struct ShopKeyOutcome {
    bool ok = true;
    QString message;  // what was done, never the key itself
};

// Makes the shop key exist in `keyFile` (empty: none) and in the `path` row
// of the working folder `workdir` (empty: none). The key is that of
// `keyFile` when it exists, else the terminal's, else a new one. A key file
// that is made is created readable by its owner only.
ShopKeyOutcome ensureShopKey(const QString& keyFile, const QString& workdir);

}  // namespace balcora::admin
