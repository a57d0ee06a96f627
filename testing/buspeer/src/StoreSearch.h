#pragma once

// The bus peer's answer to a content search from a real document store.

#include <QString>
#include <QVariantMap>

namespace qv::buspeer {

// The reply keys for a search message as the engine sends them: FILES, the chunks
// ({"FetchedResultsKey": encoded content dictionaries}) of what its SEARCH (a query's dictionary
// form) finds in the store at `storePath` through the store's search for lists, with the keys that
// query fetches, and ERROR_CODE 0; ERROR_CODE -1 and no FILES when SEARCH
// does not read as a query or the store cannot be searched. Stores stay open for later messages.
QVariantMap storeSearchReply(const QString& storePath, const QVariantMap& message);

} // namespace qv::buspeer
