#pragma once
// The stack's read-only searches for the programs that show the store: content lists in chunks of
// dictionaries, the folder tree, labels, and the option lists and completions of the metadata
// panels. All run on the stack's main context.

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/ContextSearches.h"
#include "QVDBManager/DataStackManager.h"

#include <QByteArray>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::db {

// Result dictionaries hold exactly one of these keys.
inline const QString kFetchedResultsKey = QStringLiteral("FetchedResultsKey");
inline const QString kErrorKey = QStringLiteral("ErrorKey");

// The error of a failed search as it travels in a result dictionary: the store error's
// dictionary form (QVCoreDataError::dictionaryForm), which a property list can carry over the
// bus; any other error arrives wrapped as internalError.
QVDB_EXPORT QVariant errorValue(const std::exception_ptr& error);
QVDB_EXPORT std::optional<QVCoreDataError> errorFromValue(const QVariant& value);

struct QVDB_EXPORT StackSearches {
    using Cancel = std::function<bool()>;
    using Chunks = QList<QVariantMap>; // each {"FetchedResultsKey": data}
    using ContentList = ContextSearches::ContentList;

    // Contents per chunk; 20000 unless set; values below 1 count as 1.
    static qint64 chunkLimit();
    static void setChunkLimit(std::optional<qint64> limit);
    // A chunk's contents: the binary property list of the array of content dictionaries.
    static QByteArray encodeChunk(const QVariantList& dictionaries);
    static QVariantList decodeChunk(const QByteArray& data);

    static const QStringList& defaultRelationshipKeyPaths();

    // Predicate pair (call inside syncSearchForUI).
    static ContentList searchContents(DataStackManager& m, const PredicatePtr& predicate,
                                      const std::optional<QStringList>& relationshipKeyPaths = std::nullopt);
    static Chunks asDictionaryForUI(const ContentList& contents,
                                    const std::optional<QStringList>& relationshipKeyPaths,
                                    const Cancel& cancel);
    static void searchContents(DataStackManager& m, const PredicatePtr& predicate,
                               const std::optional<QStringList>& relationshipKeyPaths, const Cancel& cancel,
                               const std::function<void(const QVariantMap&)>& completion);

    // Query search: the store search, receipts found by their tax amounts, sorted.
    static ContentList searchContents(DataStackManager& m, const QVContentQueryPredicate& query,
                                      const QVContentQueryPredicate::ContentIDsGetter& contentIDsGetter,
                                      const Cancel& cancel);
    static Chunks searchContentsForUI(DataStackManager& m, const QVContentQueryPredicate& query,
                                      const QVContentQueryPredicate::ContentIDsGetter& contentIDsGetter,
                                      const Cancel& cancel);
    // The dictionary of one content in a query search's result.
    static QVariantMap contentDictionary(const QVContentMO& content, const QVContentQueryPredicate& query);

    // Folders and labels: result dictionaries.
    static QVariantMap searchAllRootFolders(DataStackManager& m, bool includeExpandedSubFolders = false);
    static QVariantMap searchAllTopLevelItems(DataStackManager& m, bool includeExpandedSubFolders);
    static QVariantMap searchSubFolders(DataStackManager& m, const ObjectID& folder);
    static QVariantMap searchAllLabels(DataStackManager& m);
    static QVariantMap folderTree(QVFolderMO& folder);
};

// The option searches of the metadata panels.
struct QVDB_EXPORT OptionSearches {
    using OptionList = QList<QVariantMap>;
    using OptionKind = searchdomain::OptionKind;

    // {"FetchedResultsKey": {kind name: [option dictionary]}} or {"ErrorKey": error}.
    static QVariantMap searchOptions(DataStackManager& m, const QStringList& kinds);
    static QVariantMap searchCandidates(DataStackManager& m, const QStringList& kinds, const QString& key,
                                        qint64 limit);

    // Single searches; throw QVCoreDataError.
    static OptionList searchAllStored(DataStackManager& m, QVEntityName entity);
    static OptionList searchAllCategory(DataStackManager& m);
    static OptionList searchAllLabel(DataStackManager& m);
    static OptionList searchAllIndexVendors(DataStackManager& m);
    static OptionList searchAllCompany(DataStackManager& m);
    static OptionList searchAllFullName(DataStackManager& m);
    static OptionList searchAllHistoryOptions(DataStackManager& m);
    static OptionList searchAllDocumentType(DataStackManager& m);
    static OptionList searchImportHistoryOptions(DataStackManager& m);
    static OptionList searchVendor(DataStackManager& m, const QString& begins, qint64 limit);
};

} // namespace qv::db
