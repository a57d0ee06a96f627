// Folder records by location, and the records of a directory tree new to the store.
#include "DBContextMethod.h"

#include "EngineTypes.h"
#include "FileNames.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"
#include "register/files/FileUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <sys/stat.h>

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;

// The same form as the IDs written in the other places that create records: upper case, hyphens
// kept, no braces.
QString newUUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Cleaning comes first because QFileInfo gives an empty file name for a path that ends in a slash:
// "/a/b/" becomes "/a/b" and then "b".
QString lastComponent(const QString& path) {
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

// A missing key, or a value that cannot be read as a boolean, counts as false, so an entry is
// skipped or ignored only when its description says so.
bool flagOf(const QVariantMap& m, const char* key) {
    return qv::plist::variantAsBool(m.value(QLatin1String(key))).value_or(false);
}

// Strict about the type: a number or a list under the key gives nullopt instead of being
// converted. The tree walkers below then pass over the entry, and getCurrectFolderMO gives up its
// search.
std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// Anything but a QVariantList reads as an empty list, so a directory without "Folders" or "Files"
// simply runs no loop.
QVariantList listOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

// The record of a directory the walk described, below `parent`.
std::shared_ptr<QVFolderMO> createDescribedFolder(TransactionContext& t, const QString& path,
                                                  const std::shared_ptr<QVFolderMO>& parent,
                                                  FolderType folderType, const QVariantMap& description) {
    // The facts come from the walk's description and not from a stat, so the record reflects the
    // directory as the walk saw it. A missing inode number is stored as 0, while a missing or
    // mistyped date leaves `modifiedDate` unset here.
    return t.create<QVFolderMO>([&](QVFolderMO& f) {
        f.setValue("name", lastComponent(path));
        f.setValue("indexPath", DBContextMethod::folderURLOf(path));
        f.setValue("folderId", newUUID());
        f.setValue("folderType", int(folderType));
        f.setValue("isExpanded", false);
        f.setValue("fileSystemNumber", qlonglong(qv::plist::variantAsInteger(
                                                     description.value(QStringLiteral("fileSystemNumber")))
                                                     .value_or(0)));
        const QVariant modified = description.value(QStringLiteral("modifiedDate"));
        if (modified.typeId() == QMetaType::QDateTime) f.setValue("modifiedDate", modified);
        if (parent) f.setObject("parentFolder", parent);
    });
}

// The record of a directory between a root and a wanted folder, with the directory's own facts.
std::shared_ptr<QVFolderMO> createChainFolder(TransactionContext& t, const QString& path,
                                              const std::shared_ptr<QVFolderMO>& parent,
                                              const QVariant& type) {
    // `type` is handed on unchanged from the root's map, so the folders in between get the same
    // folderType as the root they hang below.
    return t.create<QVFolderMO>([&](QVFolderMO& f) {
        f.setValue("name", lastComponent(path));
        f.setValue("indexPath", DBContextMethod::folderURLOf(path));
        f.setValue("folderId", newUUID());
        f.setValue("folderType", type);
        f.setValue("isExpanded", false);
        struct stat st {};
        // A directory that cannot be read still gets its record, with inode 0 and the current
        // time. Failing here would break the chain and leave the wanted folder without a parent.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            f.setValue("fileSystemNumber", qlonglong(st.st_ino));
            f.setValue("modifiedDate", QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                                      st.st_mtim.tv_nsec / 1000000));
        } else {
            f.setValue("fileSystemNumber", qlonglong(0));
            f.setValue("modifiedDate", QDateTime::currentDateTimeUtc());
        }
        if (parent) f.setObject("parentFolder", parent);
    });
}

// Works through "Folders" only; "Files" are not looked at. Results go into `out` and not into a
// return value, so that the IDs gathered so far survive an exception. A folder's own ID is added
// before its children: A holding B and D, with C inside B, gives A, B, C, D.
void addFoldersInto(FolderTreeRecords& out, const QString& childfolderPath,
                    const std::shared_ptr<QVFolderMO>& parentFolderMO, FolderType folderType,
                    const QVariantMap& description, TransactionContext& t) {
    out.folder = createDescribedFolder(t, childfolderPath, parentFolderMO, folderType, description);
    out.addContentIDs << out.folder->value("folderId").toString();
    for (const QVariant& item : listOf(description, "Folders")) {
        const QVariantMap sub = item.toMap();
        // A skipped entry takes its whole subtree with it, since the recursion starts only further
        // down.
        if (sub.isEmpty() || flagOf(sub, "isDBSkip")) continue;
        const std::optional<QString> path = textOf(sub, "Path");
        if (!path) continue;
        if (flagOf(sub, "userChildIgnore")) {
            // Another root folder inside the tree keeps its record, now below the new folder.
            const auto found = DBContextMethod::searchFolderByUrl(DBContextMethod::folderURLOf(*path), t);
            // Without a record there is nothing to hang below the new folder, and none is created
            // for it either.
            if (found.empty()) continue;
            t.update<QVFolderMO>(std::static_pointer_cast<ManagedObject>(found.front()),
                                 [&](QVFolderMO& f) { f.setObject("parentFolder", out.folder); });
            // Existing folders are reported by object ID, new ones by folderId. Keeping them apart
            // matters when the registration is taken back: the new ones are deleted, the existing
            // ones only unlinked.
            out.modifyObjIDs << found.front()->stringObjectID();
            continue;
        }
        // Each level collects into its own records, because the recursive call assigns `folder`
        // and would otherwise overwrite the parent that the remaining siblings need.
        FolderTreeRecords child;
        const auto parent = out.folder;
        try {
            addFoldersInto(child, *path, parent, folderType, sub, t);
        } catch (...) {
            // The partial lists of the failed subtree are merged before the exception travels on.
            // Each level does the same, so addAllFolders ends up with the ID of each folder
            // created before the failure.
            out.addContentIDs << child.addContentIDs;
            out.modifyObjIDs << child.modifyObjIDs;
            throw;
        }
        out.addContentIDs << child.addContentIDs;
        out.modifyObjIDs << child.modifyObjIDs;
    }
}

} // namespace

// searchFolderByUrl compares `indexPath` for equality, so writing and searching both have to pass
// through here. Cleaning makes "/a/b/", "/a//b" and "/a/./b" the same URL.
QString DBContextMethod::folderURLOf(const QString& folderPath) {
    return fileURLForPath(QDir::cleanPath(folderPath), true);
}

// Records in the trash do not match, so a trashed folder does not stand in the way of a new one at
// the same place. Several matches are possible, and callers take the first. Errors are logged and
// thrown on, so that an empty result means not found.
std::vector<std::shared_ptr<QVFolderMO>> DBContextMethod::searchFolderByUrl(const QString& directoryURL,
                                                                            TransactionContext& t) {
    QVLOG_INFO("searchFolderByUrl Start");
    std::vector<std::shared_ptr<QVFolderMO>> out;
    try {
        out = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
            Predicate::andPredicate({Predicate::equal(QStringLiteral("indexPath"), directoryURL),
                                     Predicate::equal(QStringLiteral("isInTrash"), false)})));
    } catch (const std::exception& e) {
        QVLOG_ERROR("searchFolderByUrl catch exception. %s", e.what());
        throw;
    }
    QVLOG_INFO("searchFolderByUrl End");
    return out;
}

// Finds the record of a folder, or creates it together with the missing folders between it and its
// root. Null means that no root lies above the path, that a root entry is unusable or that the
// store failed; exceptions are turned into null and not passed on. The path has to be absolute, as
// the climb to the parents ends at "/".
std::shared_ptr<QVFolderMO> DBContextMethod::getCurrectFolderMO(const QString& folderPath,
                                                                const QVariantList& rootResults,
                                                                TransactionContext& t) {
    QVLOG_INFO("getCurrectFolderMO Start");
    const QString path = QDir::cleanPath(folderPath);
    try {
        const auto found = searchFolderByUrl(folderURLOf(path), t);
        if (!found.empty()) {
            QVLOG_INFO("getCurrectFolderMO End");
            return found.front();
        }
    } catch (const std::exception& e) {
        QVLOG_ERROR("getCurrectFolderMO catch exception. %s", e.what());
        return nullptr;
    }
    // The folder and each folder above it, the folder first.
    QStringList candidates{path};
    // For /a/b/c the list becomes /a/b/c, /a/b, /a and /. An empty path does not enter the loop.
    for (QString p = path; p != u"/" && !p.isEmpty();) {
        p = QFileInfo(p).path();
        candidates << p;
    }
    std::shared_ptr<QVFolderMO> current;
    for (const QVariant& r : rootResults) {
        const QVariantMap root = r.toMap();
        const std::optional<QString> index = textOf(root, "indexPath");
        // One entry without a valid local file URL ends the whole search with null; it is not just
        // passed over.
        if (root.isEmpty() || !index || !QUrl(*index).isValid() || !QUrl(*index).isLocalFile()) {
            QVLOG_INFO("getCurrectFolderMO End");
            return nullptr;
        }
        QString rootPath = QUrl(*index).toLocalFile();
        while (rootPath.size() > 1 && rootPath.endsWith(u'/'))
            rootPath.chop(1);
        // Equality needs no case of its own, because a root at exactly this path would have been
        // found by the search at the top.
        if (getFolderRelationShip(rootPath, path) != FolderRelationShip::ParentToChild) continue;
        const QVariant type = root.value(QStringLiteral("folderType"));
        try {
            // Runs backwards from the topmost folder, so each parent exists before its child is
            // created and `current` is the parent for the next step.
            for (qsizetype i = candidates.size(); i-- > 0;) {
                // Comparing lengths is enough, since each candidate and the root lie on the same
                // line of ancestors. With root /a/b and path /a/b/c, "/" and "/a" are shorter and
                // skipped, while /a/b and /a/b/c are looked up or created.
                if (candidates[i].size() < rootPath.size()) continue;
                const auto existing = searchFolderByUrl(folderURLOf(candidates[i]), t);
                current =
                    !existing.empty() ? existing.front() : createChainFolder(t, candidates[i], current, type);
            }
        } catch (const std::exception& e) {
            QVLOG_ERROR("getCurrectFolderMO catch exception. %s", e.what());
            return nullptr;
        }
    }
    QVLOG_INFO("getCurrectFolderMO End");
    return current;
}

// Exceptions are logged and swallowed here, and the records collected up to that point are
// returned. A caller therefore cannot tell a failure from the result alone, but it does hold the
// IDs needed to take the partial tree back. Null `folder` and empty lists mean there was nothing
// to add.
FolderTreeRecords DBContextMethod::addAllFolders(const QString& childfolderPath,
                                                 const std::shared_ptr<QVFolderMO>& parentFolderMO,
                                                 FolderType folderType,
                                                 const std::optional<QVariantMap>& folderDicInfo,
                                                 TransactionContext& t) {
    FolderTreeRecords out;
    if (!folderDicInfo || folderDicInfo->isEmpty() || flagOf(*folderDicInfo, "isDBSkip")) return out;
    try {
        // A description with `userChildIgnore` as its sole entry stands for a folder that has its
        // own record. That record is returned as it is, without a new parent and without an entry
        // in either ID list. If none is found, the folder is created like any other.
        if (folderDicInfo->size() == 1 && flagOf(*folderDicInfo, "userChildIgnore")) {
            const auto found = searchFolderByUrl(folderURLOf(childfolderPath), t);
            if (!found.empty()) {
                out.folder = found.front();
                return out;
            }
        }
        addFoldersInto(out, childfolderPath, parentFolderMO, folderType, *folderDicInfo, t);
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
    }
    return out;
}

// Like addAllFolders, but it also creates the files, and it throws on errors instead of returning
// a partial result. Each level of the recursion logs and rethrows, so one failure deep in the tree
// appears once per level in the log. Null means the description was missing, empty or marked to be
// skipped.
std::shared_ptr<QVFolderMO> DBContextMethod::addAllSubItems(
    const QString& childfolderPath, const std::shared_ptr<QVFolderMO>& parentFolderMO, FolderType folderType,
    const std::optional<QVariantMap>& folderDicInfo, TransactionContext& t, std::optional<int64_t> ocrLang,
    const std::optional<QVariantMap>& registerFileAttr,
    const std::optional<QList<QHash<QString, QString>>>& bookMarkInfoDics) {
    if (!folderDicInfo || folderDicInfo->isEmpty() || flagOf(*folderDicInfo, "isDBSkip")) return nullptr;
    try {
        const auto folder =
            createDescribedFolder(t, childfolderPath, parentFolderMO, folderType, *folderDicInfo);
        // The return value of the recursion is not needed, as each subfolder links itself to
        // `folder` when it is created.
        for (const QVariant& item : listOf(*folderDicInfo, "Folders")) {
            const QVariantMap sub = item.toMap();
            if (sub.isEmpty() || flagOf(sub, "isDBSkip")) continue;
            const std::optional<QString> path = textOf(sub, "Path");
            if (!path) continue;
            addAllSubItems(*path, folder, folderType, sub, t, ocrLang, registerFileAttr, bookMarkInfoDics);
        }
        for (const QVariant& item : listOf(*folderDicInfo, "Files")) {
            const QVariantMap file = item.toMap();
            if (file.isEmpty() || flagOf(file, "isDBSkip")) continue;
            const std::optional<QString> path = textOf(file, "Path");
            const std::optional<QString> fileID = textOf(file, "fileID");
            // Both are required: the path locates the file, and the ID becomes its contentId and
            // is the key into `registerFileAttr`.
            if (!path || !fileID) continue;
            // A file gone since the walk ends the files of this folder.
            if (!QFileInfo::exists(*path)) break;
            if (const auto objID = FileUtility::getObjIDInBookmarkDics(*path, bookMarkInfoDics)) {
                // The file has its record already: it moves into the new folder.
                const auto id = t.stack().managedObjectID(*objID);
                // When the object ID leads to no content record, the file is passed over all the
                // same and no new record is made.
                if (const auto content = id ? t.fetchExistingObject<QVContentMO>(*id) : nullptr)
                    t.update<QVContentMO>(std::static_pointer_cast<ManagedObject>(content),
                                          [&](QVContentMO& c) {
                                              c.setObject("contentFolder", folder);
                                              c.setValue("modifiedDate", QDateTime::currentDateTimeUtc());
                                          });
                continue;
            }
            const QVariant a = registerFileAttr ? registerFileAttr->value(*fileID) : QVariant();
            const std::optional<QVariantMap> attributes =
                a.typeId() == QMetaType::QVariantMap ? std::optional(a.toMap()) : std::nullopt;
            t.create<QVDocumentMO>([&](QVDocumentMO& mo) {
                // The defaults have to come first, because they also write a random contentId, a
                // title and an empty contentFolder, which the lines below replace. The file itself
                // is examined for type and pages only when no attributes were supplied, hence
                // `!attributes`.
                createdefaultContentMOByPath(mo, *path, ocrLang, !attributes, true, 0);
                if (attributes) {
                    const QVariant pages = attributes->value(QStringLiteral("fileCount"));
                    if (qv::plist::variantIsInteger(pages)) mo.setValue("totalPages", pages.toLongLong());
                    const int64_t type =
                        qv::plist::variantAsInteger(attributes->value(QStringLiteral("fileType")))
                            .value_or(0);
                    // 1 and 2 are kept and anything else becomes 4, so 3 or a missing type ends as
                    // 4. These are the same three values createdefaultContentMOByPath assigns.
                    mo.setValue("fileType", qlonglong(type == 1 || type == 2 ? type : 4));
                    const QVariant uti = attributes->value(QStringLiteral("fileUTI"));
                    mo.setValue("uniformTypeId", uti.typeId() == QMetaType::QString ? uti : QVariant());
                    // Both conditions have to hold: the attributes ask for OCR, and the language
                    // is not the one that stands for none. Otherwise the file is stored as
                    // finished at once.
                    const bool needOCR =
                        flagOf(*attributes, "fileNeedOCR") && ocrLang.value_or(0) != kNoOcrLanguage;
                    mo.setValue("processStatus", qlonglong(needOCR ? PS::summaryExtracting |
                                                                         PS::titleExtracting | PS::fromImport
                                                                   : PS::finished));
                }
                mo.setValue("contentId", *fileID);
                const QString fileName = QFileInfo(*path).fileName();
                mo.setValue("fileName", fileName);
                // completeBaseName cuts only the last suffix, so "a.b.pdf" gives "a.b". A title
                // that is empty after trimming is stored as null.
                const QString title = Common::trimContentTitle(QFileInfo(fileName).completeBaseName());
                mo.setValue("title", title.isEmpty() ? QVariant() : QVariant(title));
                mo.setValue("documentMemo", QString());
                // Reads back what the defaults took from the file, so it has to stay after that
                // call. Without a creation date the current time is used.
                const QVariant created = mo.value(QStringLiteral("fileCreateDate"));
                mo.setValue("documentDate", created.typeId() == QMetaType::QDateTime
                                                ? created
                                                : QVariant(QDateTime::currentDateTimeUtc()));
                mo.setObject("contentFolder", folder);
            });
        }
        return folder;
    } catch (const std::exception& e) {
        QVLOG_ERROR("addAllSubItems catch exception. %s", e.what());
        throw;
    }
}

} // namespace qv::reg
