#pragma once

// The bus peer's answer to a content search from a real document store.

#include <QString>
#include <QVariantMap>

namespace qv::buspeer {

// The reply keys for a search message: FILES, the content dictionaries its SEARCH (a query's
// dictionary form) finds in the store at `storePath`, in the order of the store's search for lists
// and with the keys that query fetches, and ERROR_CODE 0; ERROR_CODE -1 and no FILES when SEARCH
// does not read as a query or the store cannot be searched. Stores stay open for later messages.
QVariantMap storeSearchReply(const QString& storePath, const QVariantMap& message);

} // namespace qv::buspeer
