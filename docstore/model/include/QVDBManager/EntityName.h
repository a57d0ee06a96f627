#pragma once
// The 22 entities of the document store.

#include "QVDBManager/Export.h"

#include <QString>

#include <optional>

namespace qv::db {

enum class QVEntityName {
    folder,
    folderAlias,
    content,
    document,
    photo,
    businessCard,
    receipt,
    label,
    rawData,
    scanInfo,
    cardNumber,
    cardType,
    category,
    currencySign,
    paymentMethod,
    vendor,
    taxCategory,
    taxType,
    dbVersionInfo,
    extractedDateInfo,
    extractedTitleInfo,
    region,
};

inline constexpr int kEntityCount = 22;

// "Folder", "FolderAlias", "Content", ... (the stored entity names).
QVDB_EXPORT QString rawValue(QVEntityName name);
// The case whose entity name equals `text` exactly; nullopt for any other text.
QVDB_EXPORT std::optional<QVEntityName> entityNameFromRawValue(const QString& text);

} // namespace qv::db
