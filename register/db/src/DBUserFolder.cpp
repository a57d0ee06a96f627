// User root folders in the store: one registered with its sidebar alias, released with everything
// below it but the user folders nested in it, ordered, and a cancelled registration taken back.
#include "DBCancelController.h"
#include "DBContextMethod.h"
#include "DBController.h"
#include "DBFolderFrame.h"
#include "DBFolderHandle.h"
#include "EngineTypes.h"
#include "FeedBackController.h"
#include "FileNames.h"
#include "OCRControllerPro.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContextSearches.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "register/files/FileUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

#include <algorithm>

namespace qv::reg {

using namespace qv::db;
using folderframe::folderOf;
using folderframe::transact;

namespace {

// Limit checked by addUserRootFolder before the new item is created: with 400 items present one
// more goes in, with 401 the addition is refused. The count is the size of topLevelItems, so
// whatever its predicate returns uses up room.
constexpr qsizetype kMaxTopLevelItems = 400;

// Relationship checks work on paths, so the stored URL is turned back into a path without a
// trailing slash. The loop stops at one character, which leaves the root "/" as it is.
QString pathOf(const QVFolderMO& f) {
    QString p = QDir::cleanPath(pathForFileURL(f.indexPath().toString()));
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

// addUserRootFolder takes the next sort index from the size of this list, and removeUserFolder
// walks the same list to close the gap a removal leaves. If the two used different predicates, the
// numbering would drift. Aliases come back typed as QVFolderMO and have to be cast by the caller.
std::vector<std::shared_ptr<QVFolderMO>> topLevelItems(TransactionContext& t) {
    return t.fetchObjects<QVFolderMO>(
        FetchRequest::forClass<QVFolderMO>(ContextSearches::predicateTopLevelFolderItems()));
}

} // namespace

// addUserRootFolder reads `indexPath` from these maps, and getCurrectFolderMO looks for
// `indexPath` and `folderType` in the root list it is given. A key renamed here has to be renamed
// in both.
QVariantList DBContextMethod::rootResults(TransactionContext& t) {
    QVariantList out;
    for (const auto& f : t.fetchObjects<QVFolderMO>(
             FetchRequest::forClass<QVFolderMO>(ContextSearches::predicateRootFolders())))
        out << QVariantMap{{"indexPath", f->indexPath()},
                           {"folderType", f->folderType()},
                           {"folderId", f->stringValue(QStringLiteral("folderId"))}};
    return out;
}

// Refusals inside the transaction set `result` and return before the first create, so a refused
// folder leaves no record behind. An exception comes back as ActErr_DBCoreDataError, and
// `_outFolder` is set only when `result` stayed ActErr_OK.
ActionErr DBFolderHandle::addUserRootFolder(ActionInfo& info) {
    QString path = QDir::cleanPath(info.value("_inPath").toString());
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    // The directory's facts are read before the store is touched.
    struct stat st {};
    // stat follows symbolic links, so a link to a directory is accepted. The same `st` later
    // supplies the inode number and the modification time of the record.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        QVLOG_ERROR("folder is not a directory");
        return ActErr_InvalidDesFolder;
    }
    const bool isNet = FileUtility::isNetWorkPath(path);
    const std::optional<QString> dazu = DBController::getDazuFolderPath();
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return ActErr_OK;
    ActionErr result = ActErr_OK;
    QVariantMap saved;
    try {
        stack->performAndWait(
            [&](TransactionContext& t) {
                // Matches a record at any depth, so a directory already stored as a subfolder is
                // refused as well. Records in the trash do not count.
                if (!DBContextMethod::searchFolderByUrl(DBContextMethod::folderURLOf(path), t).empty()) {
                    QVLOG_ERROR("folder is Exist");
                    result = ActErr_InvalidDesFolder;
                    return;
                }
                for (const QVariant& r : DBContextMethod::rootResults(t)) {
                    // The order of arguments matters: the root comes first, so ParentToChild means
                    // the root lies above the new path. With a root at /a/b, both /a/b and /a/b/c
                    // are refused, while /a passes, since a root below the new folder is allowed.
                    const auto rel = getFolderRelationShip(
                        QDir::cleanPath(pathForFileURL(r.toMap().value("indexPath").toString())), path);
                    if (rel == FolderRelationShip::Equal || rel == FolderRelationShip::ParentToChild) {
                        QVLOG_ERROR("folder already managed");
                        result = ActErr_InvalidDesFolder;
                        return;
                    }
                }
                // Here the new path comes first, so the refused case is a folder that contains the
                // one at `dazu`. When getDazuFolderPath gives no path, the check falls away.
                if (dazu && getFolderRelationShip(path, *dazu) == FolderRelationShip::ParentToChild) {
                    QVLOG_ERROR("folder is [Zove]`parent folder");
                    result = ActErr_InvalidDesFolder;
                    return;
                }
                // One number serves as the count for the limit and as the next index. Indexes
                // start at 0, so with 3 items present the new one gets 3 and stands last. That
                // holds as long as removals leave no gaps.
                const qsizetype n = qsizetype(topLevelItems(t).size());
                if (n > kMaxTopLevelItems) {
                    QVLOG_ERROR("folder's number is max!");
                    result = ActErr_UserFolder_OverMaxCount;
                    return;
                }
                const auto folder = t.create<QVFolderMO>([&](QVFolderMO& f) {
                    f.setValue("name", QFileInfo(path).fileName());
                    f.setValue("indexPath", DBContextMethod::folderURLOf(path));
                    f.setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
                    f.setValue("isExpanded", false);
                    f.setValue("sortIndex", qlonglong(n));
                    f.setValue("folderType", int(isNet ? FolderType::networkFolder : FolderType::userFolder));
                    f.setValue("fileSystemNumber", qlonglong(st.st_ino));
                    // Seconds and nanoseconds are joined into milliseconds: 12 s and 345678901 ns
                    // give 12000 + 345 = 12345, and the remainder below a millisecond is dropped.
                    f.setValue("modifiedDate",
                               QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                              st.st_mtim.tv_nsec / 1000000));
                });
                // The alias comes second because it takes the folder's name and links to the
                // folder. Both carry the same sortIndex, and removeUserFolder and orderUserFolder
                // change the two together.
                t.create<QVFolderAliasMO>([&](QVFolderAliasMO& a) {
                    a.setValue("name", folder->name());
                    a.setValue("isTopLevel", true);
                    a.setObject("originalFolder", folder);
                    a.setValue("sortIndex", qlonglong(n));
                });
            },
            [&](TransactionContext&, const SaveInfo& s) { saved = DictionaryForm::asDictionaryForUI(&s); });
    } catch (const std::exception& e) {
        QVLOG_ERROR("addUserRootFolder(info:) %s", e.what());
        return ActErr_DBCoreDataError;
    }
    if (result == ActErr_OK) info.set("_outFolder", saved);
    return result;
}

// Returns the folderId of each deleted folder, those below first and the root itself last; kept
// folders are not listed. The content IDs are gathered inside the transaction, while the records
// still exist, and used after it.
QStringList DBFolderHandle::removeUserFolder(ActionInfo& info) {
    QStringList result, contentIDs;
    transact(
        "removeUserFolder",
        [&](TransactionContext& t, DataStackManager& s) {
            const auto R = folderOf(t, s, info.value("_inObjectID").toString());
            // Only a user root folder is released this way, never the home folder.
            if (R->parentFolder() || (R->folderType() != int(FolderType::userFolder) &&
                                      R->folderType() != int(FolderType::networkFolder)))
                throw DBFolderError(QStringLiteral("DB folder no found"), 13);
            const QString rPath = pathOf(*R);
            // Taken once before the loop, as the threshold that decides which items move up.
            const qint64 rIndex = R->integerValue(QStringLiteral("sortIndex"));
            std::vector<std::shared_ptr<QVFolderMO>> keep;
            std::shared_ptr<ManagedObject> ownAlias;
            // A single pass finds the folder's own alias, collects the nested roots and shifts the
            // indexes. Items that are no alias, or whose alias has no original folder, are passed
            // over.
            for (const auto& item : topLevelItems(t)) {
                const auto alias = std::dynamic_pointer_cast<QVFolderAliasMO>(item);
                const auto F = alias ? alias->originalFolder() : nullptr;
                if (!F) continue;
                if (F.get() == R.get()) {
                    ownAlias = alias;
                    continue;
                }
                // The other folder is the first argument, so ChildToParent means it lies below the
                // folder being removed.
                if (getFolderRelationShip(pathOf(*F), rPath) == FolderRelationShip::ChildToParent)
                    keep.push_back(F);
                // Removing index 2 out of 0 to 4 turns 3 into 2 and 4 into 3, while 0 and 1 stay.
                // Folder and alias are each lowered from their own value, so they stay in step
                // only if they were before.
                if (rIndex < F->integerValue(QStringLiteral("sortIndex"))) {
                    F->setValue("sortIndex", F->integerValue(QStringLiteral("sortIndex")) - 1);
                    alias->setValue("sortIndex", alias->integerValue(QStringLiteral("sortIndex")) - 1);
                }
            }
            // `keep` has to be complete at this point, because the enumeration uses it to leave
            // the nested roots out of what is deleted.
            auto [contents, folders] = DBContextMethod::enumerateFolderMO(*R, keep);
            for (const auto& c : contents) {
                contentIDs << c->stringValue(QStringLiteral("contentId"));
                DBContentCopyMove::deleteContent(t, c, true);
            }
            // A kept folder inside becomes a root again: its record no longer hangs below R.
            for (const auto& k : keep)
                if (k->parentFolder()) k->setObject("parentFolder", nullptr);
            // The folderId is noted before the record is deleted, as the caller gets nothing else
            // to identify it by.
            for (const auto& f : folders) {
                result << f->stringValue(QStringLiteral("folderId"));
                t.deleteObject(f);
            }
            result << R->stringValue(QStringLiteral("folderId"));
            if (ownAlias) t.deleteObject(ownAlias);
            t.deleteObject(R);
        },
        &info);
    if (!contentIDs.isEmpty()) {
        OCRControllerPro::shared().removeOCRInfo(contentIDs);
        FeedBackController::shared().removeFeedbackInfo(contentIDs);
        if (info.value("_isDelSyncedData").toBool()) QVLOG_INFO("removeSyncData");
    }
    QVLOG_INFO("removeUserFolder End");
    return result;
}

// The position in the list becomes the sort index. Folders not listed keep their old index, so a
// partial list can produce equal indexes; an ID listed twice ends with its later position.
void DBFolderHandle::orderUserFolder(ActionInfo& info) {
    const QVariant ids = info.value("_inFolderIDs");
    if ((ids.typeId() != QMetaType::QVariantList && ids.typeId() != QMetaType::QStringList) ||
        !DataStackManager::shared()) {
        QVLOG_INFO("orderUserFolder Start");
        QVLOG_INFO("orderUserFolder End");
        return;
    }
    const QStringList list = ids.toStringList();
    transact("orderUserFolder", [&](TransactionContext& t, DataStackManager& s) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const auto folder = folderOf(t, s, list[i]);
            // An unchanged folder is skipped to spare a write, which relies on its alias already
            // having the same index.
            if (folder->integerValue(QStringLiteral("sortIndex")) == i) continue;
            folder->setValue("sortIndex", qlonglong(i));
            if (const ObjectPtr alias = folder->object(QStringLiteral("folderAlias")))
                alias->setValue("sortIndex", qlonglong(i));
        }
    });
}

// The first and third lists hold `folderId` and `contentId` values and are resolved by a query;
// the second and fourth hold object IDs and are fetched directly. FolderTreeRecords collects its
// folder lists in the same two forms.
void DBCancelController::cancelAddFolder(const QStringList& addFolderContentIDs,
                                         const QStringList& modifyFolderIDs,
                                         const QStringList& addFilecontentIDs,
                                         const QStringList& modifyFileIDs) {
    DataStackManager* stack = DataStackManager::shared();
    if (stack) {
        try {
            stack->performAndWait([&](TransactionContext& t) {
                for (const QString& id : addFolderContentIDs) {
                    if (id.isEmpty()) continue;
                    const auto found = t.fetchObjects<QVFolderMO>(
                        FetchRequest::forClass<QVFolderMO>(Predicate::equal(QStringLiteral("folderId"), id)));
                    if (!found.empty()) t.deleteObject(found.front());
                }
                for (const QString& objID : modifyFolderIDs) {
                    const auto f = t.fetchExistingObject<QVFolderMO>(objID);
                    // An id gone since the registration (the folder was removed) has nothing to undo.
                    if (f && !f->isDeleted()) f->setObject("parentFolder", nullptr);
                }
                for (const QString& id : addFilecontentIDs) {
                    if (id.isEmpty()) continue;
                    const auto found = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                        Predicate::equal(QStringLiteral("contentId"), id)));
                    if (!found.empty()) DBContentCopyMove::deleteContent(t, found.front(), false);
                }
                // Only the link to the folder is cut. The content record survives, and no earlier
                // folder is put back.
                for (const QString& objID : modifyFileIDs) {
                    const auto c = t.fetchExistingObject<QVContentMO>(objID);
                    if (c && !c->isDeleted()) c->setObject("contentFolder", nullptr);
                }
            });
        } catch (const std::exception& e) {
            QVLOG_ERROR(
                "cancelAddFolder(addFolderContentIDs:modifyFolderIDs:addFilecontentIDs:modifyFileIDs:) %s",
                e.what());
            // After a failed transaction the OCR info is left alone, since the contents it belongs
            // to may still be in the store.
            return;
        }
    }
    if (!addFilecontentIDs.isEmpty()) OCRControllerPro::shared().removeOCRInfo(addFilecontentIDs);
}

} // namespace qv::reg
