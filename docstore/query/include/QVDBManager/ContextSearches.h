#pragma once
// The fixed searches of the store over one context: contents, folders, labels and options, the
// completions of typed text, the index lists and the counts by type and receipt status. Every
// failing fetch is thrown as QVCoreDataError internalError naming the search.

#include "QVDBManager/Entities.h"
#include "QVDBManager/ObjectContext.h"
#include "QVDBManager/SearchDomain.h"

#include <QVariantMap>

#include <map>
#include <optional>
#include <vector>

namespace qv::db {

struct QVDB_EXPORT ContextSearches {
    using ContentList = std::vector<std::shared_ptr<QVContentMO>>;
    using FolderList = std::vector<std::shared_ptr<QVFolderMO>>;
    using OptionList = QList<QVariantMap>;

    static ContentList
    searchContents(ObjectContext& c, const PredicatePtr& predicate,
                   const std::optional<QStringList>& relationshipKeyPaths = std::nullopt,
                   const std::optional<std::vector<SortDescriptor>>& sortDescriptors = std::nullopt);
    static FolderList searchAllRootFolders(ObjectContext& c);
    static FolderList searchAllTopLevelFolderItems(ObjectContext& c);
    // The sub-folders of a folder, or of the folder an alias points to; managedObjectNotExist when
    // the id names no folder.
    static FolderList searchSubFolders(ObjectContext& c, const ObjectID& folderID);

    // Completions: option dictionaries with the value and the position among the fetched rows.
    static OptionList searchFullName(ObjectContext& c, const QString& prefix, qint64 limit);
    static OptionList searchTitle(ObjectContext& c, const QString& prefix, qint64 limit);
    // The most recent import dates (values are dates); the prefix is not used.
    static OptionList searchImportHistoryOptions(ObjectContext& c, const QString& prefix, qint64 limit);

    // Options of one entity; the default order is sequence, then value.
    static std::vector<ObjectPtr>
    searchOptions(ObjectContext& c, QVEntityName entity, const PredicatePtr& predicate,
                  const std::optional<std::vector<SortDescriptor>>& sort = std::nullopt);
    // Options whose value begins with the text (any non-empty value for an empty text) that a
    // receipt outside the trash uses.
    static std::vector<ObjectPtr>
    searchOptions(ObjectContext& c, QVEntityName entity, const QString& begins, qint64 limit,
                  const std::optional<std::vector<SortDescriptor>>& sort = std::nullopt);
    static std::vector<SortDescriptor> defaultOptionSort();

    static OptionList searchAllIndexVendors(ObjectContext& c);
    static OptionList searchAllCompany(ObjectContext& c);
    static OptionList searchAllFullName(ObjectContext& c);

    // Contents outside the trash per document type; receipts per status. Types without contents
    // have no entry.
    static std::map<searchdomain::DocType, qint64> countGroupByDocType(ObjectContext& c);
    static std::map<searchdomain::DocTypeStatus, qint64> countGroupByReceiptStatus(ObjectContext& c);

    static std::vector<std::shared_ptr<QVLabelMO>> searchAllLabels(ObjectContext& c);

    // Folder predicates.
    static PredicatePtr predicateRootFolders();
    static PredicatePtr predicateTopLevelFolderItems();

    // An option dictionary of a derived list: code, value, optional pronunciation, isHidden and
    // isPreset false, reference counts 0.
    static QVariantMap optionDictionary(qint64 code, const QVariant& value,
                                        const std::optional<QString>& pronunciation = std::nullopt);
};

} // namespace qv::db
