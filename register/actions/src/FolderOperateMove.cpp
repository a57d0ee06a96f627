// The disk side of moving a folder (copy by plan, then the store follows, then the source goes)
// and of removing one (its documents into the trash one by one, then the emptied folders).
#include "FolderOperate.h"

#include "AIController.h"
#include "DBController.h"
#include "DBFolderHandle.h"
#include "DBTrashHandle.h"
#include "EngineTypes.h"
#include "FileNames.h"
#include "OCRControllerPro.h"
#include "ScanContentOperate.h"
#include "TrashOperate.h"

#include "register/files/FileHandler.h"
#include "register/files/FileTransaction.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/fs/Fs.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace qv::reg {

namespace {

// fs::listDir takes bytes, so the name is encoded the way Qt encodes file names for the system.
std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Guards g_probe, which one thread may replace while another is starting a move.
std::mutex g_probeMutex;
FolderOperate::CaseProbe g_probe;

// The probe is copied under the lock and called outside it, so a slow probe does not block the
// setter and one that calls the setter does not deadlock. Without a probe the system check
// answers.
bool caseSensitive(const QString& folder) {
    FolderOperate::CaseProbe probe;
    {
        const std::lock_guard lock(g_probeMutex);
        probe = g_probe;
    }
    return probe ? probe(folder) : checkIsSystemCaseSensitive(folder);
}

bool readable(const QString& p) {
    return FileHandler::isAccessible(p, false);
}
bool writable(const QString& p) {
    return FileHandler::isAccessible(p, true);
}

// "/a/b" gives "/a"; "/a" and a name without a slash give "/". The path must not end in a slash,
// or "/a/b/" would give "/a/b".
QString parentOf(const QString& path) {
    const qsizetype at = path.lastIndexOf(u'/');
    return at <= 0 ? QStringLiteral("/") : path.left(at);
}

std::optional<QString> folderPathOf(const QVariant& objID) {
    if (objID.typeId() != QMetaType::QString) return std::nullopt;
    return DBController::getFolderPathByObjID(objID.toString());
}

// Deletes the copy of each record that exists; the number of copies that stay.
int deleteCopies(const MergeList& records, const char* prefix, const char* suffix) {
    int failed = 0;
    for (const auto& r : records) {
        // A copy that is not there is no failure: a record whose source had vanished is in the
        // list without having been copied.
        if (!FileUtility::isPathExists(r->desFullPath)) continue;
        try {
            FileUtility::deleteItem(r->desFullPath);
        } catch (const FileError&) {
            QVLOG_WARN("%s%s%s", prefix, qUtf8Printable(r->desFullPath), suffix);
            ++failed;
        }
    }
    return failed;
}

} // namespace

void FolderOperate::setCaseSensitivityProbe(CaseProbe probe) {
    const std::lock_guard lock(g_probeMutex);
    g_probe = std::move(probe);
}

// Copies only; the source is left as it is, and deleteMovedFolder removes it in a later call. The
// returned list holds the handled records, so the caller can still pass it to rollbackMoveFolder
// if a later step fails.
FolderOperate::MoveResult FolderOperate::moveFolder(const ActionInfo& info, const std::atomic<bool>& bCancel,
                                                    const Progress& progress) {
    QVLOG_INFO("FolderOperate moveFolder start.");
    // Used only before the first copy, so the list is empty and there is nothing to roll back.
    const auto refuse = [](ActionErr code, const char* log) {
        if (*log) QVLOG_ERROR("%s", log);
        return MoveResult{code, std::nullopt, MergeList{}, false};
    };
    const QVariant srcID = info.value("_inFolderID"), dstID = info.value("_inDSTFolderID");
    if (srcID.typeId() != QMetaType::QString || dstID.typeId() != QMetaType::QString)
        return refuse(ActErr_InfoError, "情報エラー");
    const auto src = folderPathOf(srcID);
    if (!src) return refuse(ActErr_DBFolderNotExist, "元フォルダパスを獲得失敗");
    if (!QFileInfo(*src).isDir() || QFileInfo(*src).isSymLink())
        return refuse(ActErr_FolderNotExist, "元フォルダパスが存在しない");
    // The parent has to be writable as well, because removing the source at the end changes the
    // parent directory.
    if (!readable(*src) || !writable(*src) || !writable(parentOf(*src)))
        return refuse(ActErr_FolderAccessError, "");
    if (const ActionErr a = FolderMerge::getFolderAccess(*src, false); a != ActErr_OK) return refuse(a, "");
    const auto dst = folderPathOf(dstID);
    if (!dst) return refuse(ActErr_DBFolderNotExist, "目標フォルダパスを獲得失敗");
    if (!QFileInfo(*dst).isDir()) return refuse(ActErr_FolderNotExist, "目標フォルダパスが存在しない");
    if (const auto dazu = DBController::getDazuFolderPath()) {
        const auto rel = getFolderRelationShip(*dazu, *dst);
        const auto kind = DBController::getFolderKind(srcID.toString());
        // Only normal folders may go into the home folder or below it. When the home path is
        // unknown the test is skipped.
        if ((rel == FolderRelationShip::ParentToChild || rel == FolderRelationShip::Equal) &&
            kind != DBController::FolderKind::normal)
            return refuse(ActErr_InvalidDesFolder,
                          "フォルダ移動時、割当フォルダは保存先のサブフォルダできません！！！");
    }
    // Into itself or below itself: the copy would never end.
    if (QDir::cleanPath(*dst) == QDir::cleanPath(*src) || FileUtility::checkIsChildFolder(*dst, *src))
        return refuse(ActErr_InvalidDesFolder, "目標フォルダは元フォルダのサブフォルダ");
    // Probed at the destination, since that is where names differing only in case would collide.
    const bool cs = caseSensitive(*dst);
    // The plan has three early ends: a failure goes back with the plan's own data, a missing list
    // is success without records, and an empty list is success with nothing to copy.
    const MergePlan plan = FolderMerge::getAllMergeFolderResult(*src, *dst, cs, std::nullopt);
    if (plan.actionResult != ActErr_OK) return {plan.actionResult, *src, plan.mergeReturnData, false};
    if (!plan.mergeReturnData) return {ActErr_OK, *src, std::nullopt, cs};
    const MergeList& items = *plan.mergeReturnData;
    if (items.isEmpty()) return {ActErr_OK, *src, MergeList{}, cs};

    const int64_t n = items.size();
    if (progress) progress(0, n);
    MergeList done;
    // The failing item is not yet in done, so the rollback covers just the items handled before
    // it.
    const auto stop = [&](ActionErr code) {
        rollbackMoveFolder(done);
        return MoveResult{code, std::nullopt, done, cs};
    };
    for (const auto& item : items) {
        // An item whose source has vanished is passed over but still joins done, which lets the
        // progress reach n.
        if (FileUtility::isPathExists(item->srcFullPath)) {
            if (!FileUtility::isPathExists(item->desFolder)) {
                try {
                    // A failure is swallowed here; the copy that follows decides the code.
                    FileUtility::createFolder(item->desFolder);
                } catch (const FileError&) {
                }
            }
            ActionErr code = ActErr_OK;
            // Unregistered items are copied without a length limit. For a registered folder the
            // full path counts, for a registered file only its folder: with a limit of 180, a file
            // whose folder has 175 characters passes even if its name adds 20.
            if (!item->isRegistered) {
                code = FileHandler::copyFileWithoutLengthCheck(item->srcFullPath, item->desFullPath);
            } else if (item->isFolder) {
                if (item->desFullPath.size() > kMaxFolderPath) {
                    QVLOG_ERROR("%s 長さが180を超える", qUtf8Printable(item->desFullPath));
                    return stop(ActErr_OverMaxLength);
                }
                code = FileHandler::copyFileToDesFullPath(item->srcFullPath, item->desFullPath, false);
            } else {
                if (item->desFolder.size() > kMaxFolderPath) {
                    QVLOG_ERROR("%s 長さが180を超える", qUtf8Printable(item->desFolder));
                    return stop(ActErr_OverMaxLength);
                }
                code = FileHandler::copyFileWithoutLengthCheck(item->srcFullPath, item->desFullPath);
            }
            if (code != ActErr_OK) {
                QVLOG_ERROR("%s コピー失敗", qUtf8Printable(item->srcFullPath));
                // This item is not in done, so the rollback would miss what lies at its
                // destination; it is removed here first.
                if (code == ActErr_CaseSensitiveError) {
                    try {
                        FileUtility::deleteItem(item->desFullPath);
                    } catch (const FileError&) {
                    }
                }
                return stop(code);
            }
        }
        done << item;
        // Asked after the item was added, so the copy just made is removed too. A cancel during
        // the last item still cancels the whole move.
        if (bCancel) {
            QVLOG_DEBUG("User canceled");
            return {cancelMoveFolder(done), std::nullopt, done, cs};
        }
        if (progress) progress(done.size(), n);
    }
    QVLOG_INFO("FolderOperate moveFolder end.");
    return {ActErr_OK, *src, done, cs};
}

// The count of copies that could not be deleted is dropped; they appear only as warnings in the
// log.
void FolderOperate::rollbackMoveFolder(const MergeList& info) {
    QVLOG_INFO("RollbackOperate rollbackMoveFolder start.");
    deleteCopies(info, "フォルダ移動操作 ", " ロールバックが失敗した");
    QVLOG_INFO("RollbackOperate rollbackMoveFolder end.");
}

// Unlike the rollback, it tells the caller when a copy stays behind: one failed deletion is enough
// for ActErr_CancelError.
ActionErr FolderOperate::cancelMoveFolder(const MergeList& info) {
    QVLOG_INFO("CancelOperate cancelMoveFolder start.");
    if (deleteCopies(info, "フォルダ移動操作：", " キャンセル失敗した") > 0) return ActErr_CancelError;
    QVLOG_INFO("CancelOperate cancelMoveFolder end.");
    return ActErr_CancelOK;
}

// The caller gets no sign of a failed deletion; it is only logged.
void FolderOperate::deleteMovedFolder(const QString& folderPath) {
    QVLOG_INFO("FolderOperate deleteMovedFolder start.");
    if (FileUtility::isPathExists(folderPath)) {
        try {
            FileUtility::deleteItem(folderPath);
        } catch (const FileError& e) {
            QVLOG_ERROR("%s", qUtf8Printable(e.description()));
        }
    }
    QVLOG_INFO("FolderOperate deleteMovedFolder end.");
}

// Works document by document and stops at the first failure without bringing back those already
// removed. bCancel is read once, before the first document; from then on only an error ends the
// loop early. The folders themselves stay until deleteRemovedFolder gets the returned list.
FolderOperate::RemoveResult FolderOperate::moveFolderSubContentToTrash(ActionInfo& info,
                                                                       const std::atomic<bool>& bCancel,
                                                                       const Progress& progress) {
    QVLOG_INFO("FolderOperate moveFolderSubContentToTrash start.");
    const QVariant folderID = info.value("_inFolderID");
    if (folderID.typeId() != QMetaType::QString) {
        QVLOG_ERROR("情報エラー");
        return {ActErr_InfoError, {}};
    }
    const auto folder = DBController::getFolderDicInfoByObjID(folderID.toString());
    if (!folder || folder->value("indexPath").typeId() != QMetaType::QString ||
        !folder->contains("folderType")) {
        QVLOG_ERROR("フォルダ情報を獲得失敗");
        return {ActErr_DBFolderNotExist, {}};
    }
    const QString path = folder->value("indexPath").toString();
    const int64_t type = folder->value("folderType").toLongLong();
    // Folders of type 3, and of type 1 when the home folder is of the Net kind, lose their
    // documents for good. The others send them to the trash.
    const bool forGood = type == 3 || (type == 1 && info.value("_inDazuFolderType").toLongLong() ==
                                                        int64_t(DazuFolderType::Net));
    const auto dazu = DBController::getDazuFolderPath();
    if (!dazu) {
        QVLOG_ERROR("保存先経路を獲得失敗");
        return {ActErr_DBFolderNotExist, {}};
    }
    // A top-level folder (the home folder, a root folder) is never removed this way.
    if (DBController::getAllTopLevelFolder().contains(path)) {
        QVLOG_ERROR("フォルダ情報を獲得失敗");
        return {ActErr_DBCoreDataError, {}};
    }
    RemoveResult out;
    // If the directory is gone from disk, the folder list stays empty but the documents are still
    // taken out of the store.
    if (QFileInfo(path).isDir()) {
        out.subRegFolderPaths = DBController::getAllFolders(path);
        if (out.subRegFolderPaths.isEmpty()) {
            QVLOG_ERROR("サブフォルダを獲得失敗");
            return {ActErr_DBCoreDataError, {}};
        }
    }
    const auto documents = DBController::getAllContentIDsInFolder(folderID.toString(), std::nullopt, true);
    if (!documents.strContentIDs) {
        QVLOG_WARN("登録したサバファイルがない");
        if (progress) progress(0, 0);
        return out;
    }
    const QStringList& ids = *documents.strContentIDs;
    const int64_t n = ids.size();
    if (progress) progress(0, n);
    if (bCancel) {
        QVLOG_DEBUG("user canceled");
        out.actionRes = ActErr_CancelOK;
        return out;
    }
    QVariantList outFiles = info.value("_outFiles").toList();
    // Documents finished before the stop are really gone from the folder, so they are reported
    // along with the error code.
    const auto stopped = [&](ActionErr code) {
        info.set("_outFiles", outFiles);
        out.actionRes = code;
        return out;
    };
    FileJournal* journal = engineJournal();
    if (!journal) return stopped(ActErr_DBCoreDataError);
    int64_t finished = 0;
    for (const QString& id : ids) {
        const QStringList files = DBController::getFullPathsByContentID(id);
        const auto objID = DBController::getObjIDByContentID(id);
        // Both the file paths and the object id are needed to remove files and record together, so
        // a document lacking either stops the run.
        if (files.isEmpty() || !objID) {
            QVLOG_INFO("FolderOperate moveFolderSubContentToTrash end.");
            return stopped(ActErr_DBCoreDataError);
        }
        // One document at a time, its files and its record in one journalled change.
        ActionInfo record;
        record.className = QStringLiteral("ActionInfo_ACTION_FILE_REMOVE");
        record.set("_inFileID", *objID);
        FileTransaction change(*journal, QStringLiteral("folder remove"));
        ActionErr code = ActErr_OK;
        if (forGood) {
            if (!DBController::getContentTypeByContentID(id)) {
                QVLOG_INFO("FolderOperate moveFolderSubContentToTrash end.");
                return stopped(ActErr_DBCoreDataError);
            }
            // The file changes go into the transaction first, and run then takes the store change.
            // The learning text is dropped only after run succeeded, so a failed removal keeps it.
            RemoveOperate::removeContentFiles(files, id, true, change);
            code = change.run([&](db::TransactionContext& t) { DBTrashHandle::deleteContent(t, record); });
            if (code != ActErr_OK) return stopped(code);
            AIController::shared().removeLearningText(id);
        } else {
            // Every file must be movable before anything of this document changes.
            for (const QString& f : files) {
                // A file that is already missing does not block its document.
                if (!FileUtility::isPathExists(f)) continue;
                bool locked = false;
                try {
                    locked = FileUtility::isPathLocked(f);
                } catch (const FileError&) {
                    QVLOG_ERROR("%sはアクセスがない、コピーされない", qUtf8Printable(f));
                    return stopped(ActErr_IoUnknownError);
                }
                // Moving a file away changes its directory, so the parent must be writable as
                // well.
                if (!readable(f) || locked || !writable(parentOf(f)) || FileUtility::isBusyFile(f)) {
                    QVLOG_ERROR("%sはアクセスがない、コピーされない", qUtf8Printable(f));
                    return stopped(ActErr_FileAccessError);
                }
            }
            code = RemoveOperate::moveContentToTrash(files, id, change);
            if (code != ActErr_OK) return stopped(code);
            code = change.run(
                [&](db::TransactionContext& t) { DBTrashHandle::removeContentToTrash(t, record); });
            if (code != ActErr_OK) {
                // Nothing moved: the trash folder made for the document goes again.
                TrashOperate::removeEmptyTrashFolder(FileUtility::getFileInTrashPath(*dazu, id));
                return stopped(code);
            }
        }
        QVLOG_INFO("removeSyncData");
        // The store step was given this record; its _outFile is read only after the change went
        // through.
        outFiles << record.value("_outFile");
        OCRControllerPro::shared().removeOCRInfo({id});
        if (progress) progress(++finished, n);
    }
    info.set("_outFiles", outFiles);
    QVLOG_INFO("FolderOperate moveFolderSubContentToTrash end.");
    return out;
}

// The list must start with the top folder, whose existence is tested first, and name parents
// before children. It is walked backwards: for "/a", "/a/b" the inner folder goes first, which can
// leave "/a" empty for its own turn.
void FolderOperate::deleteRemovedFolder(const QStringList& allSubFoldersInDB) {
    QVLOG_INFO("FolderOperate deleteRemovedFolder start.");
    if (!allSubFoldersInDB.isEmpty() && FileUtility::isPathExists(allSubFoldersInDB.front())) {
        for (auto it = allSubFoldersInDB.rbegin(); it != allSubFoldersInDB.rend(); ++it) {
            // A link is passed over, so a folder outside the tree is not judged or deleted through
            // it.
            if (!QFileInfo(*it).isDir() || QFileInfo(*it).isSymLink()) continue;
            const auto names = fs::listDir(local(*it));
            if (!names) continue;
            // A folder holding only the .DS_Store file that macOS writes counts as empty. Any
            // other entry keeps the folder, and with it the folders above, since they then still
            // contain something.
            if (names->empty() || (names->size() == 1 && names->front() == ".DS_Store")) {
                try {
                    // A folder that cannot be deleted is passed over silently; its parent is then
                    // not empty and stays too.
                    FileUtility::deleteItem(*it);
                } catch (const FileError&) {
                }
            }
        }
    }
    QVLOG_INFO("FolderOperate deleteRemovedFolder end.");
}

} // namespace qv::reg
