// Store steps of the user-data import: where each exported folder goes (reused when merging, a free
// name on a clash, a new top-level folder outside every root), the folder of a resumed import, and
// one content registered in its new folder. A failed folder step removes the directories it made.

#include "DBContextMethod.h"
#include "DBController.h"

#include "FileNames.h"

#include "register/files/FileUtility.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContextSearches.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

namespace qv::reg {

using namespace qv::db;

namespace {

// Counted in UTF-16 units by QString::size(). lengthAllowed accepts a path of exactly 180 and
// looks at the exported tree's own longest path before it refuses one of 181.
constexpr qsizetype kMaxFolderPath = 180;
// newFolder compares this with the top-level items already stored before it finishes a folder
// without a parent. Folders under a parent are not counted.
constexpr qint64 kMaxTopLevelItems = 400;

// An inner failure of a folder step: its domain and code, logged before the frame's error.
struct StepError : std::exception {
    QString domain;
    int code;
    QByteArray text;
    // The members are initialised in declaration order, so text is built from the domain member
    // after d was moved into it. Keeping the UTF-8 bytes in the object lets what() return a
    // pointer that lives as long as the exception; a temporary QByteArray would leave it dangling.
    StepError(QString d, int c) : domain(std::move(d)), code(c), text(domain.toUtf8()) {}
    const char* what() const noexcept override { return text.constData(); }
};

// Upper case without braces gives a 36-character id. Folder ids are looked up as plain strings by
// folderByID, so ids made here keep this one form.
QString newUUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Trailing slashes are dropped so that the result can be compared with QDir::cleanPath output,
// which has none: "/a/b//" becomes "/a/b". The size check stops at one character, so the root "/"
// survives.
QString pathOfURL(const QString& url) {
    QString p = pathForFileURL(url);
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

// A regular file at the path gives false, while a symbolic link to a directory gives true, because
// QFileInfo follows links.
bool isDir(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Returns the first match, or null when the id is unknown. Callers use null to detect a folder
// that is no longer registered.
std::shared_ptr<QVFolderMO> folderByID(TransactionContext& t, const QString& folderID) {
    const auto found = t.fetchObjects<QVFolderMO>(
        FetchRequest::forClass<QVFolderMO>(Predicate::equal(QStringLiteral("folderId"), folderID)));
    return found.empty() ? nullptr : found.front();
}

// The alias name wins because it is the one shown for a top-level folder, which newFolder gives an
// alias. A folder without an alias, or with an empty alias name, falls back to its own name.
QString nameOf(const QVFolderMO& f) {
    if (const ObjectPtr alias = f.object(QStringLiteral("folderAlias"))) {
        const QString n = alias->stringValue(QStringLiteral("name"));
        if (!n.isEmpty()) return n;
    }
    return f.name();
}

// A path that is not a directory is skipped without an error, so a folder whose directory could
// not be made can still be registered. A directory whose attributes cannot be read fails the whole
// step.
void setFileSystemNumber(QVFolderMO& f, const QString& path) {
    if (!isDir(path)) return;
    const auto a = DBContextMethod::readFileAttributes(path);
    if (!a) throw StepError(QStringLiteral("file attributes"), 27);
    f.setValue("fileSystemNumber", qint64(a->fileSystemNumber));
}

// Builds the record in one of two forms. With a parent it becomes a collapsed subfolder that
// inherits the parent's type; without one it takes its type from its location and gets a
// folderAlias object as its top-level entry. The directory should be made first, since
// setFileSystemNumber reads it.
std::shared_ptr<QVFolderMO> newFolder(TransactionContext& t, const QString& path,
                                      const std::shared_ptr<QVFolderMO>& parent, const QString& id) {
    // The importer searches for folders with this same folderURLOf form, so the stored indexPath
    // must be built by it too.
    const QString url = DBContextMethod::folderURLOf(path);
    auto f = t.create<QVFolderMO>();
    f->setValue("name", QFileInfo(path).fileName());
    f->setValue("indexPath", url);
    f->setValue("folderId", id);
    if (parent) {
        f->setObject("parentFolder", parent);
        f->setValue("isTopLevel", false);
        f->setValue("isExpanded", false);
        f->setValue("folderType", parent->folderType());
        setFileSystemNumber(*f, path);
        return f;
    }
    // One count serves two purposes: the limit check and the sortIndex shared by the folder and
    // its alias. With 5 items counted, the new entry gets index 5 and follows entries numbered 0
    // to 4.
    const qint64 count =
        t.fetchCount(FetchRequest::forClass<QVFolderMO>(ContextSearches::predicateTopLevelFolderItems()));
    if (count > kMaxTopLevelItems) {
        QVLOG_ERROR("folder's number is max!");
        throw StepError(QStringLiteral("JSON Data Error"), 51);
    }
    f->setValue("sortIndex", count);
    // There is no parent to inherit from, so a network path gives type 3 and another path type 2.
    // Subfolders added later copy this value through the parent branch above.
    f->setValue("folderType", qint64(FileUtility::isNetWorkPath(path) ? 3 : 2));
    setFileSystemNumber(*f, path);
    // The alias carries isTopLevel and the shown name, and originalFolder leads back to the real
    // folder. importData_rootFolder follows that link when the chosen destination is an alias.
    auto alias = t.create(QVEntityName::folderAlias);
    alias->setValue("name", f->name());
    alias->setValue("isTopLevel", true);
    alias->setValue("folderType", qint64(FolderType::folderAlias));
    alias->setValue("sortIndex", count);
    alias->setObject("originalFolder", f);
    return f;
}

// Runs a folder step in one transaction; a failure removes the first directory it made and ends
// in the frame's error.
template <typename F> DBController::ImportStep folderStep(const char* label, F&& body) {
    // Without a store the caller gets this default step and no exception, so an empty record is a
    // possible result besides success and DBFacadeError.
    DBController::ImportStep out;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return out;
    QStringList created;
    try {
        stack->performAndWait([&](TransactionContext& t) {
            // Both results restart from empty inside the block, so a repeated run of it would not
            // mix its record or directories with those of an earlier run.
            created.clear();
            out = DBController::ImportStep{};
            out.record = body(t, created);
            // The changes are known only at the save, after body has returned, so they are
            // collected by a subscriber. It writes to out by reference, which stays valid because
            // out outlives the performAndWait call.
            t.subscribe([&out](TransactionContext&, const SaveInfo& saved) {
                out.DBResult = DictionaryForm::asDictionaryForUI(&saved);
            });
        });
    } catch (const std::exception& e) {
        // Directories are not covered by the store's transaction, so they must be removed by hand.
        // The list is declared outside the block to be readable here, and its first entry is the
        // directory made earliest.
        if (!created.isEmpty() && QFileInfo::exists(created.first())) FileUtility::deleteDir(created.first());
        QVLOG_ERROR("%s catch exception. %s", label, e.what());
        // Whatever the inner error was, callers see this one domain and code; the cause is found
        // only in the log line above.
        throw DBFacadeError(QStringLiteral("DB CoreData Error"), 27);
    }
    return out;
}

// Does nothing when the directory exists, and records a path only after creating it, so the
// clean-up in folderStep cannot remove a directory that was there before. With failIsError false a
// failure is logged and the caller goes on without the directory.
void makeDir(const QString& path, QStringList& created, bool failIsError) {
    if (isDir(path)) return;
    try {
        FileUtility::createFolder(path);
        created << path;
    } catch (const std::exception& e) {
        if (failIsError) throw;
        QVLOG_ERROR("createFolder %s: %s", qUtf8Printable(path), e.what());
    }
}

// The path-length rule of placed folders; false (logged) when the path is too long.
bool lengthAllowed(const QString& path, const DBController::ImportFolders& table) {
    // Over the limit, the deciding value is the longest path of the old export, not this path's
    // length. A path of 190 passes when the old maximum was 200 and is refused when it was 150.
    if (path.size() <= kMaxFolderPath) return true;
    if (table.OldExportFolderMaxPathLength > kMaxFolderPath) {
        QVLOG_INFO("元のエクスポートフォルダフルパスで最大長さ180を超え: %lld",
                   qlonglong(table.OldExportFolderMaxPathLength));
        return true;
    }
    QVLOG_ERROR("フォルダフルパスで最大長さを超え: %s", qUtf8Printable(path));
    return false;
}

// A folder name from the archive becomes a path component only when it is one plain name.
bool isPlainName(const QString& name) {
    // "." and ".." would survive as names but resolve to the parent or above once joined and
    // cleaned. The size is measured in UTF-8 bytes, the usual file system limit for one component:
    // 85 three-byte characters make 255 and pass, 86 make 258 and fail.
    return checkFolderNameValid(name) && name != u"." && name != u".." && name.toUtf8().size() <= 255;
}

} // namespace

// Text for the log when a parent cannot be found. The keys are folder ids of the export, each
// shown with the path the folder received in this import.
QString DBController::ImportFolders::description() const {
    QStringList parts;
    for (auto it = folders.begin(); it != folders.end(); ++it)
        parts << it.key() + QStringLiteral("=") + it.value().newFolderPath;
    return QStringLiteral("{OldExportFolderMaxPathLength=%1, %2}")
        .arg(OldExportFolderMaxPathLength)
        .arg(parts.join(QStringLiteral(", ")));
}

// Places one exported top folder. The order matters: first try the folder of an earlier run, then
// find the target path, its parent and any record already there, then settle a clash by reuse or a
// new name, and only then make the directory and the record. A destination path takes precedence
// over a destination object id.
DBController::ImportStep DBController::importData_rootFolder(const std::optional<QString>& desObjId,
                                                             const std::optional<QString>& desFolderPath,
                                                             const QString&, const QString& newFolderId,
                                                             const QString& oldFolderName, bool isMerge,
                                                             const QVariantList& rootResults,
                                                             const ImportFolders&) {
    // Checked before the transaction opens, so a refused name leaves neither a directory nor a
    // record behind.
    if (!isPlainName(oldFolderName)) {
        QVLOG_ERROR("importData_rootFolder: refused folder name %s", qUtf8Printable(oldFolderName));
        throw DBFacadeError(QStringLiteral("DB CoreData Error"), 27);
    }
    const QString home = getDazuFolderPath().value_or(QString());
    return folderStep("importData_rootFolder", [&](TransactionContext& t, QStringList& created) {
        // Stays empty when only an object id was given; the path is then built from that folder's
        // stored location further down.
        QString P = desFolderPath ? QDir::cleanPath(*desFolderPath + u'/' + oldFolderName) : QString();
        auto record = [&](const QVFolderMO& f, const QString& path, bool isNew) {
            IMPED_FolderInfo r;
            r.newFolderID = f.stringValue(QStringLiteral("folderId"));
            r.newFolderPath = path;
            r.isDBNewRegistered = isNew;
            // A new folder reports the last part of its final path, which may differ from
            // oldFolderName after a rename. A reused one reports the name the user sees, through
            // its alias if it has one.
            r.newDBFolderName = isNew ? QFileInfo(path).fileName() : nameOf(f);
            return r;
        };
        // A non-empty id comes from an earlier run. That folder is reused only if it is still
        // registered at the expected path; if it was deleted, renamed or moved, a warning is
        // logged and the import continues as for a new folder.
        if (!newFolderId.isEmpty()) {
            if (const auto f = folderByID(t, newFolderId)) {
                const QString stored = pathOfURL(f->indexPath().toString());
                if (stored == P) {
                    // Here a failed creation aborts the step, unlike the later makeDir call,
                    // because the record is returned as a folder ready for use.
                    makeDir(P, created, true);
                    return record(*f, stored, false);
                }
                QVLOG_WARN("Folder Rename/Move %s DBPath:%s ", qUtf8Printable(P), qUtf8Printable(stored));
            } else {
                QVLOG_WARN("Not Found.User Delete new create");
            }
        }
        std::shared_ptr<QVFolderMO> parent;
        std::shared_ptr<QVFolderMO> existing;
        if (desFolderPath) {
            const auto found = DBContextMethod::searchFolderByUrl(DBContextMethod::folderURLOf(P), t);
            if (!found.empty()) {
                existing = found.front();
                // The parent is kept even if the existing record is dropped later, so a renamed
                // copy is registered beside the folder it clashed with.
                parent = existing->parentFolder();
            } else {
                const FolderRelationShip rel = getFolderRelationShip(P, home);
                // The target would contain the home folder. Merging into it is refused; without
                // merging, parent stays null and the folder becomes a top-level one.
                if (rel == FolderRelationShip::ParentToChild) {
                    if (isMerge) {
                        QVLOG_ERROR("It`s Zove ParentFolder.sourceFolderPath:%s home:%s",
                                    qUtf8Printable(*desFolderPath), qUtf8Printable(home));
                        throw StepError(QStringLiteral("JSON Data Error"), 26);
                    }
                } else if (rel == FolderRelationShip::ChildToParent || rel == FolderRelationShip::Equal) {
                    // The target is the home folder or lies inside it, so it must have a
                    // registered parent. Continuing with a null parent would register it as
                    // top-level, hence the error.
                    parent = DBContextMethod::getCurrectFolderMO(*desFolderPath, rootResults, t);
                    if (!parent) {
                        QVLOG_ERROR("ParentFolder create failed.sourceFolderPath:%s",
                                    qUtf8Printable(*desFolderPath));
                        throw StepError(QStringLiteral("JSON Data Error"), 27);
                    }
                } else {
                    // Outside home, the first root that equals or contains the destination
                    // supplies the parent, and only that root is passed on. When no root matches,
                    // parent stays null and the folder becomes a new top-level entry.
                    for (const QVariant& r : rootResults) {
                        const QString rootPath =
                            pathOfURL(r.toMap().value(QStringLiteral("indexPath")).toString());
                        if (rootPath.isEmpty()) continue;
                        const FolderRelationShip inRoot = getFolderRelationShip(*desFolderPath, rootPath);
                        if (inRoot == FolderRelationShip::ChildToParent ||
                            inRoot == FolderRelationShip::Equal) {
                            parent = DBContextMethod::getCurrectFolderMO(*desFolderPath, {r}, t);
                            break;
                        }
                    }
                }
            }
        } else if (desObjId) {
            const auto id = t.stack().managedObjectID(*desObjId);
            parent = id ? t.fetchExistingObject<QVFolderMO>(*id) : nullptr;
            // An alias has no place of its own on disk for the import, so it is replaced by the
            // folder it stands for. A failed cast or a missing original ends in the "no found"
            // error below.
            if (parent && parent->folderType() == int(FolderType::folderAlias)) {
                const auto alias = std::dynamic_pointer_cast<QVFolderAliasMO>(parent);
                parent = alias ? alias->originalFolder() : nullptr;
            }
            if (!parent) throw StepError(QStringLiteral("DB Folder no found"), 13);
            P = pathOfURL(parent->indexPath().toString()) + u'/' + oldFolderName;
            const auto found = DBContextMethod::searchFolderByUrl(DBContextMethod::folderURLOf(P), t);
            if (!found.empty()) existing = found.front();
        }
        // Reached with an empty path when the caller gave neither a destination path nor an object
        // id.
        if (P.isEmpty()) throw StepError(QStringLiteral("JSON Data Error"), 27);
        bool rename = false;
        if (existing) {
            // Without merging, a registered folder is never reused. Clearing existing makes the
            // code below create a record, and rename gives it a free name.
            if (!isMerge) {
                rename = true;
                existing.reset();
            } else if (isDir(P)) {
                return record(*existing, P, false);
            } else {
                // The record exists but its directory is gone. The record is kept, and makeDir
                // below tries to restore the directory.
                QVLOG_WARN("DB Exist");
            }
        } else if (isDir(P)) {
            // The directory exists but is not registered. A merge adopts it as it is and adds a
            // record; otherwise it is left alone and a new name is chosen.
            if (isMerge)
                QVLOG_WARN("Folder Exist.path:%s", qUtf8Printable(P));
            else
                rename = true;
        }
        if (rename) {
            // Names of registered siblings are passed along with the path, because a sibling can
            // be in the store while its directory is missing from disk. For a top-level folder the
            // list is empty.
            QStringList names;
            if (parent)
                for (const auto& s : parent->subFolders())
                    if (s) names << s->name();
            P = FileUtility::getNewFolderPath(P, names);
        }
        makeDir(P, created, false);
        if (existing) return record(*existing, P, false);
        // P is final at this point, so the record's name and URL both follow the renamed path.
        const auto f = newFolder(t, P, parent, newUUID());
        return record(*f, P, true);
    });
}

// Places one subfolder below its already placed parent. Parents must therefore be imported before
// their children: the parent's new path and id are read from foldersDicInfo, and a missing entry
// is an error.
DBController::ImportStep
DBController::importData_childFolder(const QString& oldFolderId, const QString& newFolderId,
                                     const QString& oldFolderName, const QString& oldParentFolderId,
                                     bool isContinue, const QVariantList& rootResults,
                                     const ImportFolders& foldersDicInfo) {
    (void)oldFolderId;
    const auto parentRecord = foldersDicInfo.folders.constFind(oldParentFolderId);
    if (parentRecord == foldersDicInfo.folders.constEnd()) {
        QVLOG_ERROR("ParentFolder Find failed.findData:%s", qUtf8Printable(foldersDicInfo.description()));
        throw DBFacadeError(QStringLiteral("DB CoreData Error"), 27);
    }
    if (!isPlainName(oldFolderName)) {
        QVLOG_ERROR("importData_childFolder: refused folder name %s", qUtf8Printable(oldFolderName));
        throw DBFacadeError(QStringLiteral("DB CoreData Error"), 27);
    }
    const IMPED_FolderInfo parentInfo = parentRecord.value();
    const QString P = QDir::cleanPath(parentInfo.newFolderPath + u'/' + oldFolderName);
    // Containment after joining: the folder lies directly in its parent.
    if (QFileInfo(P).path() != QDir::cleanPath(parentInfo.newFolderPath)) {
        QVLOG_ERROR("importData_childFolder: %s leaves its parent", qUtf8Printable(P));
        throw DBFacadeError(QStringLiteral("DB CoreData Error"), 27);
    }
    // An id from an earlier run is returned at once with Reopen_isNotExist set, before the length
    // check and without touching disk or store.
    if (!newFolderId.isEmpty()) {
        IMPED_FolderInfo r;
        r.newFolderID = newFolderId;
        r.newFolderPath = P;
        r.Reopen_isNotExist = true;
        return {r, {}};
    }
    // A path that is too long is reported in the record, not thrown. The record has a fresh id and
    // the expected path, but nothing is created under them.
    if (!lengthAllowed(P, foldersDicInfo)) {
        IMPED_FolderInfo r;
        r.newFolderID = newUUID();
        r.newFolderPath = P;
        r.isPathOverLengthErr = true;
        return {r, {}};
    }
    return folderStep("importData_childFolder", [&](TransactionContext& t, QStringList& created) {
        // The result of createFolderOneByOne goes into created, so a later failure in this step
        // can remove what was made.
        if (!isDir(P)) created << FileUtility::createFolderOneByOne(P);
        IMPED_FolderInfo r;
        r.newFolderPath = P;
        const auto found = DBContextMethod::searchFolderByUrl(DBContextMethod::folderURLOf(P), t);
        // A folder already registered at this path is reused whatever its origin, and
        // isDBNewRegistered keeps its default.
        if (!found.empty()) {
            r.newFolderID = found.front()->stringValue(QStringLiteral("folderId"));
            return r;
        }
        // A continued import resolves the parent by path through the roots; a first run uses the
        // id that was recorded when the parent was placed.
        const auto parent =
            isContinue ? DBContextMethod::getCurrectFolderMO(parentInfo.newFolderPath, rootResults, t)
                       : folderByID(t, parentInfo.newFolderID);
        if (!parent) {
            QVLOG_ERROR("ParentFolder Find failed.findData:%s", qUtf8Printable(foldersDicInfo.description()));
            throw StepError(QStringLiteral("JSON Data Error"), 51);
        }
        makeDir(P, created, false);
        const auto f = newFolder(t, P, parent, newUUID());
        r.newFolderID = f->stringValue(QStringLiteral("folderId"));
        r.isDBNewRegistered = true;
        return r;
    });
}

// Makes sure that a folder of a resumed import exists again on disk and in the store. The record
// is sought by id, then by path, and last through getCurrectFolderMO. A too-long path is returned
// as a flagged record, as for a child folder.
DBController::ImportStep DBController::importData_Repair_ParentFolder(const QString&,
                                                                      const QString& newFolderId,
                                                                      const QString& newFolderPath,
                                                                      const QVariantList& rootResults,
                                                                      const ImportFolders& foldersDicInfo) {
    if (!lengthAllowed(newFolderPath, foldersDicInfo)) {
        IMPED_FolderInfo r;
        r.newFolderID = newFolderId;
        r.newFolderPath = newFolderPath;
        r.isPathOverLengthErr = true;
        return {r, {}};
    }
    return folderStep("importData_Repair_ParentFolder", [&](TransactionContext& t, QStringList& created) {
        if (!isDir(newFolderPath)) created << FileUtility::createFolderOneByOne(newFolderPath);
        IMPED_FolderInfo r;
        r.newFolderPath = newFolderPath;
        std::shared_ptr<QVFolderMO> folder = folderByID(t, newFolderId);
        // A record that now points elsewhere was moved or renamed. It is dropped so that the
        // import continues at the expected path and not in the moved folder.
        if (folder && pathOfURL(folder->indexPath().toString()) != QDir::cleanPath(newFolderPath))
            folder.reset();
        if (!folder) {
            const auto found =
                DBContextMethod::searchFolderByUrl(DBContextMethod::folderURLOf(newFolderPath), t);
            if (!found.empty()) folder = found.front();
        }
        if (!folder) {
            folder = DBContextMethod::getCurrectFolderMO(newFolderPath, rootResults, t);
            r.isDBNewRegistered = true;
        }
        if (!folder) {
            QVLOG_ERROR("Create FolderFailed.path:%s", qUtf8Printable(newFolderPath));
            throw StepError(QStringLiteral("JSON Data Error"), 27);
        }
        // This id can differ from the newFolderId passed in, when the record was found by path or
        // made anew, so later steps must use the returned one.
        r.newFolderID = folder->stringValue(QStringLiteral("folderId"));
        return r;
    });
}

// Registers one content and reports failure by value: nullopt means the transaction failed, an
// empty map that nothing was reported as saved. Unlike the folder steps, it lets no std::exception
// from the transaction reach the caller.
std::pair<std::optional<QVariantMap>, QStringList> DBController::importData_singleContent(
    const QVariantMap& contentJsonDatas, const QString& newFolderID, const QString& newContentID,
    const QStringList& filepaths, int64_t needImportMetaInfo, const std::optional<QDateTime>& importDate) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return {QVariantMap(), {}};
    QStringList failedTags;
    std::optional<QVariantMap> saved;
    try {
        stack->performAndWait([&](TransactionContext& t) {
            failedTags.clear();
            const auto folder = folderByID(t, newFolderID);
            if (!folder) {
                QVLOG_ERROR("Get ParentFolder Failed! newfolderUUID:%s", qUtf8Printable(newFolderID));
                throw StepError(QStringLiteral("Json Data Error"), 51);
            }
            // A single file is passed as the main file with no pages. Otherwise the main path is
            // empty and the whole list becomes pages: three files give "" and three pages.
            const QString main = filepaths.size() == 1 ? filepaths.first() : QString();
            const QStringList pages = filepaths.size() == 1 ? QStringList() : filepaths;
            const qint64 docType = contentJsonDatas.value(QStringLiteral("DocType")).toLongLong();
            using Import = DBContextMethod::ContentImport (*)(
                TransactionContext&, const std::shared_ptr<QVFolderMO>&, const QString&, const QStringList&,
                const std::optional<QVariantMap>&, const QString&, int64_t, const std::optional<QDateTime>&);
            // The four import functions share one signature, so the switch only picks a function
            // and the call is written once.
            Import import = nullptr;
            switch (docType) {
            case 1:
                import = &DBContextMethod::contentImport_document;
                break;
            case 2:
                import = &DBContextMethod::contentImport_photo;
                break;
            case 3:
                import = &DBContextMethod::contentImport_card;
                break;
            case 4:
                import = &DBContextMethod::contentImport_receipt;
                break;
            default:
                // An unknown or absent DocType leaves the block before anything is changed or
                // subscribed, so the caller gets an empty map and no failed tags.
                return;
            }
            failedTags =
                import(t, folder, main, pages, contentJsonDatas, newContentID, needImportMetaInfo, importDate)
                    .failedTags;
            t.subscribe([&saved](TransactionContext&, const SaveInfo& s) {
                saved = DictionaryForm::asDictionaryForUI(&s);
            });
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("importData_singleContent catch exception. %s", e.what());
        // failedTags was filled before the save, so tags that failed are still reported when the
        // transaction itself fails afterwards.
        return {std::nullopt, failedTags};
    }
    return {saved.value_or(QVariantMap()), failedTags};
}

} // namespace qv::reg
