/*
 * Builds the predicates that select contents, folders and labels; nothing is fetched here. Local
 * paths are first turned into file URL text, because the indexPath they are compared with holds
 * URLs. Some builders return nullptr when their input gives no usable condition, so callers must
 * check before combining or running the result.
 */
#include "QVDBManager/DomainPredicates.h"

#include "QVDBManager/Constants.h"

#include <QFileInfo>
#include <QUrl>

namespace qv::db {

namespace {
int caseOption(bool caseSensitive) {
    return caseSensitive ? NoOptions : CaseInsensitive;
}
// States that the path is a directory without a QFileInfo check, unlike underFolderPath().
QString directoryURL(const QString& path) {
    return fileURLForPath(path, true);
}
// Wraps each pointer in a QVariant, the form in which the predicate takes its list of objects.
QVariantList objectList(const std::vector<ObjectPtr>& objects) {
    QVariantList l;
    for (const auto& o : objects)
        l << QVariant::fromValue(o);
    return l;
}
} // namespace

PredicatePtr ContentPredicates::byIsInTrash(bool inTrash) {
    return Predicate::equal(ItemKey::isInTrashKey.key(), inTrash);
}
PredicatePtr ContentPredicates::byDocType(DocType type) {
    return Predicate::equal(ItemKey::docTypeKey.key(), int(type));
}
PredicatePtr ContentPredicates::bySyncStatus(DataSyncStatus status) {
    return Predicate::equal(ItemKey::dataSyncStatusKey.key(), int(status));
}
// The Any modifier is needed because a content has many labels: one label from the list is enough
// for a match, not all of them.
PredicatePtr ContentPredicates::withLabels(const std::vector<ObjectPtr>& labels) {
    return Predicate::in(ItemKey::labelsKey.key(), objectList(labels), NoOptions, Modifier::Any);
}
// Matches direct contents of this folder object; underFolderPath() works on a path prefix and so
// reaches subfolders too.
PredicatePtr ContentPredicates::underFolder(const ObjectPtr& folder) {
    return Predicate::equal(ItemKey::contentFolderKey.key(), QVariant::fromValue(folder));
}
PredicatePtr ContentPredicates::underDocCollection(const ObjectPtr& collection) {
    return Predicate::equal(ItemKey::docCollectionKey.key(), QVariant::fromValue(collection));
}
// Follows the key path from the content to its folder's identifier, so the folder object itself
// need not be at hand.
PredicatePtr ContentPredicates::withFolderID(const QString& folderId) {
    return Predicate::equal(QVItemAttributeKey::keyPath({ItemKey::contentFolderKey, ItemKey::folderIdKey}),
                            folderId);
}

// With both bounds the end is excluded, so adjoining ranges do not share a moment: January 1 to
// February 1 leaves out February 1 at 00:00. With only an end, that moment is included. Without
// bounds the result is nullptr.
PredicatePtr ContentPredicates::byHistory(const std::optional<QDateTime>& from,
                                          const std::optional<QDateTime>& to) {
    const QString key = ItemKey::createDateKey.key();
    if (from && to)
        return Predicate::andPredicate(
            {Predicate::compare(key, Op::GreaterOrEqual, *from), Predicate::compare(key, Op::Less, *to)});
    if (from) return Predicate::compare(key, Op::GreaterOrEqual, *from);
    if (to) return Predicate::compare(key, Op::LessOrEqual, *to);
    return nullptr;
}

PredicatePtr ContentPredicates::underFolderPath(const QString& folderPath, bool caseSensitive) {
    // Whether the path is treated as a directory depends on the disk at the time of the call;
    // isDir() is false for a path that does not exist.
    const QString url = fileURLForPath(folderPath, QFileInfo(folderPath).isDir());
    return Predicate::beginsWith(
        QVItemAttributeKey::keyPath({ItemKey::contentFolderKey, ItemKey::indexPathKey}), url,
        caseOption(caseSensitive));
}

PredicatePtr ContentPredicates::at(const QString& filePath, bool caseSensitive,
                                   const std::optional<qint64>& fileSystemNumber) {
    const QUrl url = QUrl::fromLocalFile(filePath);
    const QString name = url.fileName();
    const QString folder = url.adjusted(QUrl::RemoveFilename).toString(QUrl::FullyEncoded);
    // A path ending in a slash has no file name and cannot identify a file.
    if (folder.isEmpty() || name.isEmpty() || folder == name) return nullptr;
    const int opt = caseOption(caseSensitive);
    auto both = Predicate::andPredicate(
        {Predicate::compare(ItemKey::fileNameKey.key(), Op::Equal, name, opt),
         Predicate::compare(QVItemAttributeKey::keyPath({ItemKey::contentFolderKey, ItemKey::indexPathKey}),
                            Op::Equal, folder, opt)});
    // The number alone is sufficient, so a record is also found when its stored name or folder
    // differs from the given path.
    if (fileSystemNumber)
        return Predicate::orPredicate(
            {Predicate::equal(ItemKey::fileSystemNumberKey.key(), qlonglong(*fileSystemNumber)), both});
    return both;
}

// Aliases without a parent are left out here; topLevelFolderItems() does not exclude them and goes
// by the top-level flag.
PredicatePtr FolderPredicates::rootFolders() {
    return Predicate::andPredicate(
        {Predicate::isNull(ItemKey::parentFolderKey.key()),
         Predicate::notEqual(ItemKey::folderTypeKey.key(), int(FolderType::folderAlias))});
}
PredicatePtr FolderPredicates::topLevelFolderItems() {
    return Predicate::andPredicate({Predicate::isNull(ItemKey::parentFolderKey.key()),
                                    Predicate::equal(ItemKey::isTopLevelKey.key(), true)});
}
PredicatePtr FolderPredicates::byIsInTrash(bool inTrash) {
    return Predicate::equal(ItemKey::isFolderInTrashKey.key(), inTrash);
}
PredicatePtr FolderPredicates::byFolderType(FolderType type) {
    return Predicate::equal(ItemKey::folderTypeKey.key(), int(type));
}
// Takes a local path and converts it; atAbsolute() expects text already in the stored URL form.
PredicatePtr FolderPredicates::at(const QString& directoryPath, bool caseSensitive,
                                  const std::optional<qint64>& fileSystemNumber) {
    return atAbsolute(directoryURL(directoryPath), caseSensitive, fileSystemNumber);
}
// As for files, a given file system number is an alternative to the path, not an added condition.
PredicatePtr FolderPredicates::atAbsolute(const QString& indexPath, bool caseSensitive,
                                          const std::optional<qint64>& fileSystemNumber) {
    auto base =
        Predicate::compare(ItemKey::indexPathKey.key(), Op::Equal, indexPath, caseOption(caseSensitive));
    if (fileSystemNumber)
        return Predicate::orPredicate(
            {base, Predicate::equal(ItemKey::folderSystemNumberKey.key(), qlonglong(*fileSystemNumber))});
    return base;
}
// Works by text prefix at any depth, so a folder whose indexPath equals the converted path matches
// as well.
PredicatePtr FolderPredicates::allSubFolders(const QString& directoryPath, bool caseSensitive) {
    return Predicate::beginsWith(ItemKey::indexPathKey.key(), directoryURL(directoryPath),
                                 caseOption(caseSensitive));
}
// Takes URL text and writes it again fully encoded, so that it is spelled like the stored paths
// before the prefix comparison.
PredicatePtr FolderPredicates::allSubFoldersAbsolute(const QString& text, bool caseSensitive) {
    const QUrl url(text, QUrl::StrictMode);
    const QString value = url.isValid() && !text.isEmpty() ? url.toString(QUrl::FullyEncoded) : QString();
    return Predicate::beginsWith(ItemKey::indexPathKey.key(), value, caseOption(caseSensitive));
}

// Passes no case option, unlike the path searches, which let the caller choose.
PredicatePtr LabelPredicates::byName(const QString& name) {
    return Predicate::equal(QVItemAttributeKey::labelName.key(), name);
}

} // namespace qv::db
