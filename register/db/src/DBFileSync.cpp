// The store side of files and folders that appeared in registered folders outside the suite: a
// folder below its parent's record, a file as a document of its folder, the JPEG pages of a
// ".qvjpgs" folder as one document, and a bookmarked content moved into the folder its file is in.
#include "DBContentHandle.h"
#include "DBContentImportEdit.h"
#include "DBContextMethod.h"
#include "DBFolderFrame.h"
#include "DBFolderHandle.h"
#include "EngineTypes.h"
#include "FileAttributes.h"
#include "TaskInfoScan.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;

// The record of a directory, as its object id text; none when the store records no folder there.
std::optional<QString> folderObjIDAt(const QString& directory) {
    // The lookup runs in a transaction of its own and only the id text leaves it, so a caller
    // fetches the record again inside its own transaction. A missing data stack gives the same
    // empty result as an unregistered directory, and the callers below report both as a missing
    // folder.
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    return stack->performAndWait([&](TransactionContext& t) -> std::optional<QString> {
        const auto found = DBContextMethod::searchFolderByUrl(DBContextMethod::folderURLOf(directory), t);
        if (found.empty()) return std::nullopt;
        return found.front()->stringObjectID();
    });
}

// Turns the id text from folderObjIDAt back into a record of the running transaction `t`. The
// folder may have gone between the two transactions, so a failed fetch throws with code 13, as a
// failed lookup does in the callers; the result is never null.
std::shared_ptr<QVFolderMO> folderOfObjID(TransactionContext& t, const QString& objID) {
    DataStackManager* stack = DataStackManager::shared();
    const auto id = stack ? stack->managedObjectID(objID) : std::nullopt;
    const auto folder = id ? t.fetchExistingObject<QVFolderMO>(*id) : nullptr;
    if (!folder) throw DBContentError(QStringLiteral("DB Folder no found"), 13);
    return folder;
}

// Runs `body` as one transaction and puts the saved changes into "_outValue" of `updateInfo` in
// the form the UI takes. What `body` captures by reference can be read once this returns.
template <typename F> void saving(ActionInfo& updateInfo, F&& body) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return;
    try {
        stack->performAndWait(body, [&updateInfo](TransactionContext&, const SaveInfo& saved) {
            updateInfo.set("_outValue", DictionaryForm::asDictionaryForUI(&saved));
        });
    } catch (const DBContentError&) {
        // Keeps the error's own code, such as the 13 of folderOfObjID; the handler below turns
        // other standard exceptions into kCoreData.
        throw;
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
}

} // namespace

// Adds one level only: the parent directory must already have a record. With just /a registered,
// /a/b/c gives ActErr_DBFolderNotExist until /a/b has been added, so a new tree has to be added
// from the top down.
ActionErr DBFolderHandle::addFolderByFullPath(ActionInfo& updateInfo) {
    // Cleaning drops a trailing slash. Left as "/a/b/", the path would yield an empty file name
    // and "/a/b" as its own parent; cleaned, it yields "b" and "/a".
    const QString path = QDir::cleanPath(updateInfo.value("_inPath").toString());
    if (path.isEmpty() || path == u"/") return ActErr_InfoError;
    // stat follows symbolic links, so a link to a directory is accepted, and the inode number and
    // time stored below are those of its target.
    struct stat st {};
    const bool isDir = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!isDir) return ActErr_FolderNotExist;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return ActErr_DBCoreDataError;
    // The lambda reports through this variable; its early return for a known folder leaves it at
    // ActErr_OK.
    ActionErr result = ActErr_OK;
    try {
        stack->performAndWait(
            [&](TransactionContext& t) {
                // A folder that already has a record counts as success and stays unchanged, so
                // repeating the call adds no second record.
                if (!DBContextMethod::searchFolderByUrl(DBContextMethod::folderURLOf(path), t).empty())
                    return;
                const auto parents = DBContextMethod::searchFolderByUrl(
                    DBContextMethod::folderURLOf(QFileInfo(path).path()), t);
                if (parents.empty()) {
                    result = ActErr_DBFolderNotExist;
                    return;
                }
                const auto parent = parents.front();
                t.create<QVFolderMO>([&](QVFolderMO& f) {
                    f.setValue("name", QFileInfo(path).fileName());
                    f.setValue("indexPath", DBContextMethod::folderURLOf(path));
                    f.setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
                    // The new folder takes the type of its parent.
                    f.setValue("folderType", parent->folderType());
                    f.setValue("isExpanded", false);
                    f.setValue("fileSystemNumber", qlonglong(st.st_ino));
                    // Seconds and nanoseconds are joined to whole milliseconds: 1700000000 s and
                    // 250999999 ns give 1700000000250, the rest being cut off.
                    f.setValue("modifiedDate",
                               QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                              st.st_mtim.tv_nsec / 1000000));
                    f.setObject("parentFolder", parent);
                });
            },
            [&](TransactionContext&, const SaveInfo& saved) {
                updateInfo.set("_outValue", DictionaryForm::asDictionaryForUI(&saved));
            });
    } catch (const std::exception& e) {
        QVLOG_ERROR("addFolderByFullPath catch exception. %s", e.what());
        return ActErr_DBCoreDataError;
    }
    return result;
}

// Translates the sync request into a file import action and lets importContent_Document create the
// record. `imp` carries the input in and the "_out" values back, so it is read only after the
// transaction has ended.
void DBContentHandle::fileSyncAddContent(ActionInfo& updateInfo, const ActionInfo& info) {
    QVLOG_INFO("fileSyncAddContent Start");
    const QString path = updateInfo.value("_inPath").toString();
    const auto folder = folderObjIDAt(QFileInfo(path).path());
    if (!folder) throw DBContentError(QStringLiteral("DB Folder no found"), 13);
    ActionInfo imp;
    imp.className = QStringLiteral("ActionInfo_ACTION_FILE_IMPORT");
    imp.set("_inDSTFolderID", *folder);
    imp.set("_inFile", path);
    imp.set("_inContentID", info.value("_inContentID"));
    imp.set("_inOCRLang", updateInfo.value("_inOCRLang"));
    saving(updateInfo, [&](TransactionContext& t) { DBContentImportEdit::importContent_Document(t, imp); });
    // The import's own handler takes the saved changes.
    if (updateInfo.value("_outValue").toMap().isEmpty()) updateInfo.set("_outValue", imp.value("_outFile"));
    updateInfo.set("_outIsNeedOCR", imp.value("_outIsNeedOCR").toBool());
    QVLOG_INFO("fileSyncAddContent End");
}

// Pages, collection record and the links between them are made in one transaction, so a failure in
// any step keeps no loose pages. The folder record is looked up by the directory of the first
// page.
void DBContentHandle::fileSyncAddContent_JPGCollection(ActionInfo& updateInfo, const QString& contentID) {
    QVLOG_INFO("fileSyncAddContent_JPGCollection Start");
    const QString setFolder = QDir::cleanPath(updateInfo.value("_inQvJpgsFolderPath").toString());
    const QStringList pages = updateInfo.value("_inQvJpgsFilePaths").toStringList();
    // Must come before the uses of pages.front() below, which an empty list does not allow.
    if (pages.isEmpty()) throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    // Only the last suffix goes: "Trip.2024.qvjpgs" becomes "Trip.2024".
    const QString title = QFileInfo(setFolder).completeBaseName();
    const auto folder = folderObjIDAt(QFileInfo(pages.front()).path());
    if (!folder) throw DBContentError(QStringLiteral("DB Folder no found"), 13);
    const int64_t lang = updateInfo.value("_inOCRLang").toLongLong();
    // The first page stands for the whole set: its modification time and file type are given to
    // the collection record.
    const QDateTime firstModified = QFileInfo(pages.front()).lastModified();
    const std::optional<QString> uti = getUniformTypeId(pages.front());
    saving(updateInfo, [&](TransactionContext& t) {
        const auto f = folderOfObjID(t, *folder);
        const auto pageMOs = DBContextMethod::addJpegCollection_Document(pages, t, lang);
        auto c = t.create<QVDocumentMO>(QVEntityName::document);
        // The path is empty because a collection has no single file of its own; type and date are
        // therefore filled in from the first page afterwards.
        DBContextMethod::createdefaultContentMOByPath(*c, QString(), lang, false, false, 0);
        if (c->value("uniformTypeId").isNull() && uti) c->setValue("uniformTypeId", *uti);
        if (firstModified.isValid()) c->setValue("modifiedDate", firstModified);
        c->setValue("title", title);
        c->setValue("contentId", contentID);
        c->setValue("isImportContent", true);
        c->setValue("documentDate", QDateTime::currentDateTimeUtc());
        c->setValue("documentMemo", QString());
        c->setObject("contentFolder", f);
        // Without a recognition language nothing is left to do and the content is finished at
        // once. Otherwise the flags are combined, marking it as imported with summary and title
        // extraction still open.
        c->setValue("processStatus",
                    qlonglong(lang == kNoOcrLanguage
                                  ? PS::finished
                                  : PS::summaryExtracting | PS::fromImport | PS::titleExtracting));
        DBContextMethod::setJPGCollectionMOAttri(*c, pageMOs);
    });
    QVLOG_INFO("fileSyncAddContent_JPGCollection End");
}

// Only the link to the folder changes; the content keeps its record and its other values. An
// unregistered target folder is an error, whereas an unknown content ends the call without a
// change.
void DBContentHandle::fileSyncAddContent_Bookmark(ActionInfo& updateInfo) {
    const auto folder = folderObjIDAt(QDir::cleanPath(updateInfo.value("_inBookmarkFolderPath").toString()));
    if (!folder) throw DBContentError(QStringLiteral("DB Folder no found"), 13);
    const QVariant objID = updateInfo.value("_inBookmarkObjId");
    saving(updateInfo, [&](TransactionContext& t) {
        const auto f = folderOfObjID(t, *folder);
        // Checked by type because toString() would also turn a number into text, which would then
        // be looked up as an id.
        if (objID.typeId() != QMetaType::QString) return;
        const auto content = t.fetchExistingObject<QVContentMO>(objID.toString());
        if (!content) return;
        t.update<QVContentMO>(std::static_pointer_cast<ManagedObject>(content),
                              [&](QVContentMO& c) { c.setObject("contentFolder", f); });
    });
}

} // namespace qv::reg
