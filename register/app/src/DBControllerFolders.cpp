// Folder queries of the facade: a folder's facts by object id, folder ids by path, the registered
// folder trees below a path and the contents in them, on the store's read-only connection.

#include "DBContextMethod.h"
#include "DBController.h"
#include "DBControllerRead.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <exception>

namespace qv::reg {

using namespace qv::db;

namespace {

// The path of a stored index path (a file URL), without the trailing "/"; none when it is no URL.
std::optional<QString> pathOfIndex(const QVariant& indexPath) {
    // A null variant becomes an empty string here, so a record without an index path and one whose
    // text gives no path both end as nullopt.
    const QString url = indexPath.toString();
    if (url.isEmpty()) return std::nullopt;
    QString path = pathForFileURL(url);
    if (path.isEmpty()) return std::nullopt;
    // Stops at one character so that "/" survives as the path of the file system root.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

std::shared_ptr<QVFolderMO> folderByObjID(DataStackManager& stack, ObjectContext& c, const QString& objID) {
    // A string that the stack cannot turn into an object id gives nullptr without a fetch, so
    // callers need a single null check for a bad id and a missing record.
    const auto id = stack.managedObjectID(objID);
    return id ? c.fetchExistingObject<QVFolderMO>(*id) : nullptr;
}

// The registered folders outside the trash at the folder's directory URL, compared exactly.
std::vector<std::shared_ptr<QVFolderMO>> foldersAt(ObjectContext& c, const QString& folderPath) {
    return c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate(
        {Predicate::equal(QStringLiteral("indexPath"), DBContextMethod::folderURLOf(folderPath)),
         Predicate::notEqual(QStringLiteral("isInTrash"), true)})));
}

// The index path of `child` lies strictly below that of `parent`, by whole components.
bool isStrictlyBelow(const QString& childURL, const QString& parentURL) {
    QString p = parentURL;
    if (!p.endsWith(u'/')) p += u'/';
    QString c = childURL;
    if (!c.endsWith(u'/')) c += u'/';
    return c.size() > p.size() && c.startsWith(p);
}

} // namespace

// Collects the facts of one folder in a map. folderType is present whenever a folder was found,
// while folderId and indexPath are left out when they are empty, so callers must test for those
// keys. An empty or unknown id gives nullopt.
std::optional<QVariantMap> DBController::getFolderDicInfoByObjID(const QString& objID) {
    QVLOG_INFO("getFolderDicInfoByObjID Start");
    if (objID.isEmpty()) {
        QVLOG_INFO("getFolderDicInfoByObjID End");
        return std::nullopt;
    }
    auto out = readStore<std::optional<QVariantMap>>(
        "getFolderDicInfoByObjID", std::nullopt,
        [&](DataStackManager& s, ObjectContext& c) -> std::optional<QVariantMap> {
            const auto f = folderByObjID(s, c, objID);
            if (!f) {
                QVLOG_ERROR("getFolderDicInfoByObjID catch exception. DB Folder no found (13)");
                return std::nullopt;
            }
            QVariantMap m{{"folderType", f->folderType()}};
            const QString folderId = f->stringValue(QStringLiteral("folderId"));
            if (!folderId.isEmpty()) m.insert("folderId", folderId);
            if (const auto path = pathOfIndex(f->indexPath())) m.insert("indexPath", *path);
            return m;
        });
    QVLOG_INFO("getFolderDicInfoByObjID End");
    return out;
}

std::optional<QString> DBController::getFolderPathByObjID(const QString& objID) {
    const auto info = getFolderDicInfoByObjID(objID);
    // A missing key yields an invalid QVariant, whose type is not QString. The type test therefore
    // catches a folder that was found but has no usable index path.
    if (!info || info->value("indexPath").typeId() != QMetaType::QString) return std::nullopt;
    return info->value("indexPath").toString();
}

// Looks up the folder by its id and reads the alias object attached to it. nullopt means that
// there is no such folder or it has no alias; an empty map means that the alias exists but has no
// name.
std::optional<QVariantMap> DBController::getAliasFolderDicInfoByRootID(const QString& folderID) {
    return readStore<std::optional<QVariantMap>>(
        "getAliasFolderDicInfoByRootID", std::nullopt,
        [&](DataStackManager&, ObjectContext& c) -> std::optional<QVariantMap> {
            const auto found = c.fetchObjects<QVFolderMO>(
                FetchRequest::forClass<QVFolderMO>(Predicate::equal(QStringLiteral("folderId"), folderID)));
            if (found.empty() || !found.front()) return std::nullopt;
            const ObjectPtr alias = found.front()->object(QStringLiteral("folderAlias"));
            if (!alias) return std::nullopt;
            QVariantMap m;
            const QString name = alias->stringValue(QStringLiteral("name"));
            if (!name.isEmpty()) m.insert("name", name);
            return m;
        });
}

// Finds the id of the folder outside the trash at this path. Unlike foldersAt, the comparison
// ignores case, so /a/Docs also finds a record stored as /a/docs.
std::optional<QString> DBController::getFolderId(const QString& folderPath) {
    return readStore<std::optional<QString>>(
        "getFolderId", std::nullopt, [&](DataStackManager&, ObjectContext& c) -> std::optional<QString> {
            const auto found =
                c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate(
                    {Predicate::notEqual(QStringLiteral("isInTrash"), true),
                     Predicate::compare(QStringLiteral("indexPath"), Op::Equal,
                                        DBContextMethod::folderURLOf(folderPath), CaseInsensitive)})));
            std::optional<QString> out;
            // The loop does not stop at the first hit: with several matches the last one that has
            // a non-empty id wins, in the order the store returned them.
            for (const auto& f : found)
                if (f && !f->stringValue(QStringLiteral("folderId")).isEmpty())
                    out = f->stringValue(QStringLiteral("folderId"));
            return out;
        });
}

// Classifies a folder in a fixed order: one with an alias object of its own is alias, one with an
// aliased folder somewhere below it is hasAlias, and the rest are normal. A missing id or an
// unknown folder also counts as normal, so that value alone does not prove that the folder exists.
DBController::FolderKind DBController::getFolderKind(const std::optional<QString>& objectID) {
    if (!objectID) return FolderKind::normal;
    return readStore<FolderKind>(
        "getFolderKind", FolderKind::normal, [&](DataStackManager& s, ObjectContext& c) -> FolderKind {
            const auto f = folderByObjID(s, c, *objectID);
            if (!f) {
                QVLOG_ERROR("DB folder no found (13)");
                return FolderKind::normal;
            }
            // Tested first because it needs no further query and takes precedence over aliases
            // deeper in the tree.
            if (f->object(QStringLiteral("folderAlias"))) return FolderKind::alias;
            const QString own = f->indexPath().toString();
            const auto top = c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
                Predicate::andPredicate({Predicate::isNull(QStringLiteral("parentFolder")),
                                         Predicate::equal(QStringLiteral("isTopLevel"), true)})));
            for (const auto& item : top) {
                // The cast gives null for an ordinary top-level folder, which is then skipped
                // together with aliases that have no original.
                const auto alias = std::dynamic_pointer_cast<QVFolderAliasMO>(item);
                const auto original = alias ? alias->originalFolder() : nullptr;
                if (!original || own.isEmpty()) continue;
                if (isStrictlyBelow(original->indexPath().toString(), own)) return FolderKind::hasAlias;
            }
            return FolderKind::normal;
        });
}

// Returns -1 when there is no store, no such content, or no folder holding the content. A failed
// read is thrown as an error, so -1 is not used for that.
int64_t DBController::getFolderTypeByContentID(const QString& contentID) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return -1;
    try {
        return stack->syncSearchForUI([&](ObjectContext& c) -> int64_t {
            const auto found = c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                Predicate::equal(QStringLiteral("contentId"), contentID)));
            if (found.empty() || !found.front()) return -1;
            const auto folder = found.front()->contentFolder();
            return folder ? folder->folderType() : -1;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("DB Core! %s", e.what());
        throw DBFacadeError(QStringLiteral("DB CoreData Error"), 27);
    }
}

QStringList DBController::getAllFolders(const QString& folderPath) {
    // The requested path is placed first before the store is asked, so the result holds at least
    // that entry even when nothing is registered there.
    QStringList out{folderPath};
    // The paths are gathered through the captured list and the returned bool is not used; it just
    // gives readStore a result type.
    readStore<bool>("getAllFolders", false, [&](DataStackManager&, ObjectContext& c) {
        const auto found = foldersAt(c, folderPath);
        if (!found.empty() && found.front())
            found.front()->enumerateFolderTree(
                false, [](QVFolderMO&) { return true; }, [](QVFolderMO&) { return false; },
                [](QVContentMO&) {},
                [&](QVFolderMO& f) {
                    // The comparison is by exact text, and pathOfIndex strips trailing slashes.
                    // folderPath should therefore come without one, or the same folder could be
                    // listed a second time in its shorter spelling.
                    if (const auto path = pathOfIndex(f.indexPath()); path && !out.contains(*path))
                        out << *path;
                });
        QVLOG_INFO("getAllFolders End");
        return true;
    });
    return out;
}

// Lists the paths of registered folders at or below a URL, outside the trash. The argument is a
// file URL, but the results are plain paths. With isIgnoreAlias, folders that have an alias object
// are left out.
std::optional<QStringList> DBController::getAllSubFolders(const QString& underURL, bool isIgnoreAlias) {
    QVLOG_INFO("getAllSubFolders Start");
    auto out = readStore<std::optional<QStringList>>(
        "getAllSubFolders", std::nullopt,
        [&](DataStackManager&, ObjectContext& c) -> std::optional<QStringList> {
            QString base = underURL;
            if (!base.endsWith(u'/')) base += u'/';
            // Whole components: the folder itself ("…/Docs/") and what lies below it.
            const auto found =
                c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate(
                    {Predicate::notEqual(QStringLiteral("isInTrash"), true),
                     Predicate::beginsWith(QStringLiteral("indexPath"), base, CaseInsensitive)})));
            QStringList paths;
            for (const auto& f : found) {
                if (!f || (isIgnoreAlias && f->object(QStringLiteral("folderAlias")))) continue;
                if (const auto path = pathOfIndex(f->indexPath())) paths << *path;
            }
            return paths;
        });
    QVLOG_INFO("getAllSubFolders End");
    return out;
}

// Finds the longest registered path at or below the folder, measured in QString characters and not
// in depth. Folders with an alias object are not considered.
QString DBController::getFolderMaxPath(const QString& folderPath) {
    const auto paths = getAllSubFolders(fileURLForPath(folderPath, QFileInfo(folderPath).isDir()), true);
    // A failed look-up and a folder with nothing registered both fall back to the given path, so
    // the caller gets a usable path in either case.
    if (!paths || paths->isEmpty()) return folderPath;
    QString longest = paths->front();
    for (const QString& p : *paths)
        if (p.size() > longest.size()) longest = p;
    return longest;
}

// Lists the paths of the top-level entries, meaning records without a parent that are marked
// isTopLevel. Entries whose index path gives no path are dropped, so the list can be shorter than
// the number of records.
QStringList DBController::getAllTopLevelFolder() {
    QVLOG_INFO("getAllTopLevelFolder Start");
    auto out = readStore<QStringList>("getAllTopLevelFolder", {}, [&](DataStackManager&, ObjectContext& c) {
        QStringList paths;
        const auto top = c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
            Predicate::andPredicate({Predicate::isNull(QStringLiteral("parentFolder")),
                                     Predicate::equal(QStringLiteral("isTopLevel"), true)})));
        for (const auto& item : top) {
            if (!item) continue;
            const auto alias = std::dynamic_pointer_cast<QVFolderAliasMO>(item);
            const auto original = alias ? alias->originalFolder() : nullptr;
            // An alias is listed under the path of the folder it points to. When its original is
            // missing, its own index path is used, as for an ordinary folder.
            if (const auto path = pathOfIndex(original ? original->indexPath() : item->indexPath()))
                paths << *path;
        }
        return paths;
    });
    QVLOG_INFO("getAllTopLevelFolder End");
    return out;
}

// Walks the folder tree and fills several lists that belong together by position: entry i of the
// ids, scan flags, info maps and document types describes the same content. objID takes
// precedence, and folderPath is used just when no objID is given. With neither, the result stays
// at its defaults.
DBController::FolderContents DBController::getAllContentIDsInFolder(const std::optional<QString>& objID,
                                                                    const std::optional<QString>& folderPath,
                                                                    bool isSkipTrashData) {
    QVLOG_INFO("getAllContentIDsInFolder Start");
    FolderContents out;
    if (!objID && !folderPath) {
        QVLOG_INFO("getAllContentIDsInFolder End");
        return out;
    }
    QStringList ids;
    readStore<bool>("getAllContentIDsInFolder", false, [&](DataStackManager& s, ObjectContext& c) {
        std::shared_ptr<QVFolderMO> folder;
        if (objID) {
            folder = folderByObjID(s, c, *objID);
            if (!folder) QVLOG_WARN("DB Folder no found");
        } else {
            // This look-up leaves out folders in the trash, whereas the one by object id above
            // does not test for it.
            const auto found = foldersAt(c, *folderPath);
            if (!found.empty()) folder = found.front();
        }
        if (folder)
            folder->enumerateFolderTree(
                false, [](QVFolderMO&) { return false; }, [](QVFolderMO&) { return false; },
                [&](QVContentMO& content) {
                    // Both early returns stand before the first append, so a skipped content
                    // leaves no gap. Of three contents where one has no id, each list receives two
                    // entries.
                    if (isSkipTrashData && content.isInTrash()) return;
                    const QString id = content.stringValue(QStringLiteral("contentId"));
                    if (id.isEmpty()) return;
                    ids << id;
                    out.bScanedArrs << bool(content.object(QStringLiteral("scanInfo")));
                    QVariantMap info;
                    if (const auto p = ContentProperties::contentFolderPath(content))
                        info.insert("contentFolderPath", *p);
                    // The map is appended even when no folder path was found, because leaving it
                    // out would shift the later entries against the ids.
                    out.dicInfos << info;
                    out.contentDocType << content.docType();
                },
                [](QVFolderMO&) {});
        QVLOG_INFO("getAllContentIDsInFolder End");
        return true;
    });
    // Set just when something was collected, so a folder without matching contents leaves
    // strContentIDs at its default value.
    if (!ids.isEmpty()) out.strContentIDs = ids;
    QVLOG_INFO("getAllContentIDsInFolder End");
    return out;
}

// Has three outcomes: true when the content belongs to a folder, false when it exists without one,
// and nullopt when the id leads to no content. Callers should not read nullopt as false.
std::optional<bool> DBController::isContentInDirectoryView(const QString& objID) {
    QVLOG_INFO("isContentInDirectoryView Start");
    auto out =
        readStore<std::optional<bool>>("isContentInDirectoryView", std::nullopt,
                                       [&](DataStackManager& s, ObjectContext& c) -> std::optional<bool> {
                                           const auto id = s.managedObjectID(objID);
                                           const auto content =
                                               id ? c.fetchExistingObject<QVContentMO>(*id) : nullptr;
                                           QVLOG_INFO("isContentInDirectoryView End");
                                           if (!content) {
                                               QVLOG_WARN("DB file no exist");
                                               return std::nullopt;
                                           }
                                           return content->contentFolder() != nullptr;
                                       });
    QVLOG_INFO("isContentInDirectoryView End");
    return out;
}

} // namespace qv::reg
