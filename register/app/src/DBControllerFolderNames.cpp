/*
 * Answers which files, names and folders the store has recorded at a path, and whether a save
 * folder lies outside the registered roots. The per-folder queries go through withFolder, which
 * finds the folder record and runs a reader on it over a read-only connection. Failures are
 * treated differently by design of each signature: withFolder logs and rethrows, isFolderInDB
 * turns that into false, and getRootFolderURLs returns nullopt. installStoreNameLookups hands
 * these queries to the file handling and export code as callbacks, so that code reaches the store
 * through them.
 */
#include "DBController.h"
#include "SettingsLookups.h"

#include "register/files/ExportRecords.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"
#include "register/files/FileHandler.h"

#include <QDir>
#include <QSet>

#include <exception>
#include <type_traits>

#include <QDir>
#include <QUrl>

namespace qv::reg {

using namespace qv::db;

namespace {

// The folder recorded at the path (its index path is kept as a file URL, with or without the
// trailing slash).
std::shared_ptr<QVFolderMO> folderAt(ObjectContext& c, const QString& folderPath) {
    // Cleaning makes "/a/b/" and "/a/x/../b" search for the same two URLs. The trash flag is not
    // part of the query, so a folder in the trash is found as well.
    QString trimmed = QDir::cleanPath(folderPath);
    const auto found = c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(Predicate::in(
        QStringLiteral("indexPath"), {fileURLForPath(trimmed, true), fileURLForPath(trimmed, false)})));
    return found.empty() ? nullptr : found.front();
}

// Runs `read` on the folder at the path on a read-only connection; store failures reach the caller.
template <typename R, typename F> R withFolder(const QString& folderPath, F&& read) {
    DataStackManager* stack = DataStackManager::shared();
    // An empty R stands for three cases: no store, an empty path, and no folder recorded there. A
    // failed read is not among them, since it leaves by exception.
    if (!stack || folderPath.isEmpty()) return R{};
    try {
        return stack->syncSearchForUI([&](ObjectContext& c) {
            const auto folder = folderAt(c, folderPath);
            if (!folder) return R{};
            // The reader's signature selects the call. One that runs further queries takes the
            // context and the shared pointer, while a simpler one takes just the folder. The
            // branch not chosen is discarded at compile time, so a reader needs to support one
            // form. It must return exactly R, because the lambda's return type is deduced from
            // both this call and the R{} above.
            if constexpr (std::is_invocable_v<F, ObjectContext&, const std::shared_ptr<QVFolderMO>&>)
                return read(c, folder);
            else
                return read(*folder);
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("DB CoreData Error (27): registered items of %s not read: %s", qUtf8Printable(folderPath),
                    e.what());
        // Rethrown so that the caller can tell a failed read from a folder without items.
        throw;
    }
}

QStringList contentFiles(const QVContentMO& content) {
    QStringList out;
    for (const auto& page : content.documents())
        if (const auto path = page ? ContentProperties::fullPath(*page) : std::nullopt) out << *path;
    // The content's own file is the fallback when no page gave a path, which covers both a content
    // without pages and one whose pages have no resolvable path.
    if (out.isEmpty())
        if (const auto path = ContentProperties::fullPath(content)) out << *path;
    return out;
}

} // namespace

RegisteredFolderItems DBController::getRegisteredFilePathsInFolder(const QString& folderPath) {
    return withFolder<RegisteredFolderItems>(folderPath, [](const QVFolderMO& folder) {
        RegisteredFolderItems out;
        for (const auto& content : folder.contents()) {
            if (!content || content->isInTrash()) continue;
            const QStringList files = contentFiles(*content);
            // Contents with the same title share one key and their files are appended. Two
            // contents titled "Scan" with 1.pdf and 2.pdf give one entry holding both files.
            out.titleAndFilePathsDic[content->title()] << files;
            out.subItemPathArr << files;
        }
        // A subfolder adds its own path to subItemPathArr and nothing to the title dictionary;
        // what it contains is not entered here.
        for (const auto& sub : folder.subFolders())
            if (sub && !sub->isInTrash())
                if (const QString path = pathForFileURL(sub->indexPath().toString()); !path.isEmpty())
                    out.subItemPathArr << QDir::cleanPath(path);
        return out;
    });
}

QStringList DBController::getRegisteredFileNamesInFolder(const QString& folderPath) {
    // Only the names, read as rows of the folder's own records (its keys are indexed): a folder of
    // many contents costs a few queries, not a few per content. The names decide the next serial
    // of each copy, move and rename into the folder.
    return withFolder<QStringList>(
        folderPath, [](ObjectContext& c, const std::shared_ptr<QVFolderMO>& folder) {
            // The folder object itself is the value compared, so the queries below match on the
            // relationship to this record and not on path text.
            const QVariant self = QVariant::fromValue(ObjectPtr(folder));
            const auto rows = [&](const QString& entity, const QString& key,
                                  std::initializer_list<const char*> keys) {
                FetchRequest r(entity, Predicate::equal(key, self));
                // Dictionary results carry just the requested key paths, which avoids loading a
                // managed object per row. The key path is also the key in the returned map, such
                // as "docCollection.isInTrash".
                r.resultType = FetchRequest::ResultType::Dictionaries;
                for (const char* k : keys)
                    r.propertiesToFetch.push_back(PropertyDescription::keyPathProperty(QLatin1String(k)));
                return c.fetchDictionaries(r);
            };
            QStringList out;
            // The page files of the folder's collections outside the trash, then the file of each
            // other content outside the trash (a collection without named pages counts as one).
            QSet<QString> collections;
            // This loop has to run before the next one, because it fills the set of collections
            // that the next one skips. A collection with pages p1.png and p2.png beside a content
            // doc.pdf gives p1.png, p2.png and doc.pdf, without the collection's own file name.
            for (const QVariantMap& page :
                 rows(rawValue(QVEntityName::content), QStringLiteral("docCollection.contentFolder"),
                      {"docCollection.contentId", "docCollection.isInTrash", "fileName"})) {
                const QString name = page.value("fileName").toString();
                if (page.value("docCollection.isInTrash").toBool() || name.isEmpty()) continue;
                // A page without a name does not reach this line, so a collection whose pages are
                // all unnamed stays out of the set and is counted by its own file name below.
                collections.insert(page.value("docCollection.contentId").toString());
                out << name;
            }
            for (const QVariantMap& content :
                 rows(rawValue(QVEntityName::content), QStringLiteral("contentFolder"),
                      {"contentId", "isInTrash", "fileName"})) {
                if (content.value("isInTrash").toBool() ||
                    collections.contains(content.value("contentId").toString()))
                    continue;
                if (const QString name = content.value("fileName").toString(); !name.isEmpty()) out << name;
            }
            // Subfolder names are included because files and folders in one directory share the
            // same set of names.
            for (const QVariantMap& sub :
                 rows(rawValue(QVEntityName::folder), QStringLiteral("parentFolder"), {"isInTrash", "name"}))
                if (!sub.value("isInTrash").toBool()) out << sub.value("name").toString();
            return out;
        });
}

// False covers both a folder that is not recorded and a read that failed, so it does not prove
// that the folder is absent.
bool DBController::isFolderInDB(const QString& pathInDB) {
    try {
        return withFolder<bool>(pathInDB, [](const QVFolderMO&) { return true; });
    } catch (const std::exception&) {
        return false;
    }
}

// Returns the index paths as stored, that is as URLs and not as local paths. An empty list means
// that no root was found, nullopt that the store could not be read.
std::optional<QStringList> DBController::getRootFolderURLs() {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    try {
        return stack->syncSearchForUI([](ObjectContext& c) {
            QStringList out;
            const auto roots =
                c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate(
                    {Predicate::isNull(QStringLiteral("parentFolder")),
                     Predicate::notEqual(QStringLiteral("folderType"), int(FolderType::folderAlias))})));
            for (const auto& f : roots)
                if (f && !f->indexPath().toString().isEmpty()) out << f->indexPath().toString();
            return out;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("root folder look-up failed: %s", e.what());
        return std::nullopt;
    }
}

// True when the folder is neither a root nor below one. Roots passed in save a query; without them
// they are read here, and if that yields nothing the folder counts as outside.
bool DBController::isOutManaged(const QString& saveFolderPath,
                                const std::optional<QVariantList>& rootResults) {
    const auto roots = rootResults ? rootResults : getAllRootResultsInfo();
    if (!roots) return true;
    const QString folder = QDir::cleanPath(saveFolderPath);
    for (const QVariant& r : *roots) {
        const QString url = r.toMap().value(QStringLiteral("indexPath")).toString();
        // The entry may hold a file URL or a plain path, and both are reduced to a cleaned path
        // without a trailing slash.
        const QString root = QDir::cleanPath(url.startsWith(u"file:") ? QUrl(url).toLocalFile() : url);
        // An empty root would turn into the prefix "/" below and claim every absolute path.
        if (root.isEmpty()) continue;
        // The added slash keeps the match on whole components: root /data/Docs covers /data/Docs/x
        // but not /data/Docs2. The root "/" already ends in one, and "//" would match nothing.
        if (folder == root || folder.startsWith(root == u"/" ? root : root + u'/')) return false;
    }
    return true;
}

void DBController::installStoreNameLookups() {
    FileUtility::setStoreNameLookups({&DBController::getRegisteredFilePathsInFolder,
                                      &DBController::getRegisteredFileNamesInFolder,
                                      &DBController::isFolderInDB});
    // The reader is a function and not a stored value, so the folders are looked up at the time of
    // each call and later changes to the roots are seen.
    FileHandler::setRegisteredFoldersReader([] {
        return FileHandler::RegisteredFolders{getDazuFolderPath(), getRootFolderURLs()};
    });
    FileHandler::setContentPathsReader([](const QString& contentID) -> std::optional<QStringList> {
        // Checking the id first separates an unknown content, reported as nullopt, from a known
        // one whose path list may be empty.
        if (!getObjIDByContentID(contentID)) return std::nullopt;
        return getFullPathsByContentID(contentID);
    });
    Data_ExportSummary::setVersionSources(&getQvDazuVersion, &DBController::getDBVersion);
}

} // namespace qv::reg
