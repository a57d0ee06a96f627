// The disk side of moving the home folder (its check, the trash carried over, the new home's files
// described and the old home's items copied under free names, the undo and the clean-up) and of the
// user folders registered in place (their walk, and the engine's own files of a released one).
#include "FolderOperate.h"

#include "AIController.h"
#include "DBController.h"
#include "EngineTypes.h"
#include "FileAttributes.h"
#include "FileNames.h"
#include "ScanContentOperate.h"
#include "TaskInfoScan.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVDBManager/Constants.h"
#include "QVLog/QVLog.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace qv::reg {

namespace {

// The loop stops at one character, so "/" stays "/". Example: "/a/b/../c/" is cleaned to "/a/c".
// The relation checks and the prefix cuts by length further down take paths in this form.
QString trimmed(QString path) {
    path = QDir::cleanPath(path);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Turns a folder URL as the database gives it into the same trimmed form as the plain paths, so
// that both can be compared with == or getFolderRelationShip.
QString rootPathOf(const QString& url) {
    return trimmed(db::pathForFileURL(url));
}

bool readable(const QString& p) {
    return FileHandler::isAccessible(p, false);
}
bool writable(const QString& p) {
    return FileHandler::isAccessible(p, true);
}

// Keeps "not given" apart from false: a missing or null entry gives nullopt, and the caller picks
// the default with value_or.
std::optional<bool> flag(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toBool();
}

// The first page of the file drawn into the content's thumbnail folder.
bool createThumbnailFileByFilePath(const QString& filePath, const QString& contentID) {
    const QString folder = FileUtility::getThumbnailManagedFolderPath(contentID);
    // mkpath also succeeds when the folder is already there, so drawing a second time for the same
    // content is no error.
    if (!QDir().mkpath(folder)) return false;
    return writeThumbnail(filePath, folder + QStringLiteral("/1.thumbnail.jpg"));
}

void deleteThumbnails(const QVariantList& registerDataArr) {
    for (const QVariant& r : registerDataArr) {
        const QVariant id = r.toMap().value(QStringLiteral("fileID"));
        // An entry without a well-formed ID is passed over, because the path to delete is built
        // from that ID.
        if (id.typeId() != QMetaType::QString || !FileUtility::isValidContentID(id.toString())) continue;
        FileHandler::delManagedFileByPath(FileUtility::getThumbnailManagedFolderPath(id.toString()));
    }
}

// Deletes the destination of each record and returns how many could not be deleted. One failure
// does not stop the rest. A null record or a destination that is not there is passed over and not
// counted, so records for items inside an already deleted folder do no harm.
int deleteCopies(const MergeList& records, const char* prefix, const char* suffix) {
    int failed = 0;
    for (const auto& r : records) {
        if (!r || !FileUtility::isPathExists(r->desFullPath)) continue;
        try {
            FileUtility::deleteItem(r->desFullPath);
        } catch (const FileError&) {
            QVLOG_WARN("%s%s%s", prefix, qUtf8Printable(r->desFullPath), suffix);
            ++failed;
        }
    }
    return failed;
}

// The codes with which a hidden item of the old home is passed over rather than stopping the change.
bool passesOverHidden(ActionErr code) {
    switch (code) {
    case ActErr_FileAccessError:
    case ActErr_NoPermissionError:
    case ActErr_CorruptFileError:
    case ActErr_FileReadError:
    case ActErr_FileWriteError:
    case ActErr_FileLockingError:
        return true;
    // Any other code, such as a full disk or a name problem, would hit the remaining items too or
    // spoil the result, so it is not excused even for a hidden item.
    default:
        return false;
    }
}

// Deletes the folders below `root` (not `root`) that hold nothing or only ".DS_Store", deepest first.
void deleteEmptyFoldersBelow(const QString& root) {
    const auto [folders, files] = FileHandler::getCurFolderItems(root);
    for (const QString& sub : folders) {
        // A link is neither entered nor deleted, which keeps the walk from reaching folders
        // outside `root`.
        if (QFileInfo(sub).isSymLink()) continue;
        // Going down first lets emptiness travel upwards: if x holds only y, and y only
        // ".DS_Store", y is deleted first and x is then found empty in the same pass.
        deleteEmptyFoldersBelow(sub);
        // Listed afresh after the recursion, since the subfolders may just have gone. Hidden
        // entries are asked for, so a folder holding a hidden file counts as filled.
        const QStringList left = QDir(sub).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (left.isEmpty() || left == QStringList{QStringLiteral(".DS_Store")}) {
            try {
                FileUtility::deleteItem(sub);
            } catch (const FileError&) {
            }
        }
    }
}

} // namespace

// Judges a candidate for the new home without changing anything. The checks run from cheap to
// costly: type, length, name, existence, access, then the relation to the folders already
// registered. The first one that fails decides the code.
ActionErr FolderOperate::changeRootFolderCheck(const ActionInfo& info) {
    const QVariant in = info.value("_inPath");
    if (in.typeId() != QMetaType::QString) {
        QVLOG_ERROR("情報エラー");
        return ActErr_InfoError;
    }
    const QString path = in.toString();
    // The length is measured on the path as given, before trimming, so a trailing slash counts.
    if (path.size() > kMaxFolderPath) {
        QVLOG_ERROR("changeRootFolderCheck MAX length.Path:%s", qUtf8Printable(path));
        return ActErr_OverMaxLength;
    }
    // Only the last component is checked. Trimming first matters: for "/a/b/" QFileInfo would give
    // an empty file name instead of "b".
    if (!checkFolderNameValid(QFileInfo(trimmed(path)).fileName())) {
        QVLOG_ERROR("this path contains illegal characters!:%s", qUtf8Printable(path));
        return ActErr_InvalidFileName;
    }
    // Three outcomes: nullopt is reported as a folder that does not exist, false as something
    // there that is not a folder, and true goes on.
    const std::optional<bool> isDir = FileUtility::isDirectory(path);
    if (!isDir) return ActErr_FolderNotExist;
    if (!*isDir) return ActErr_DazuFolder_Invalid;
    if (!readable(path)) {
        QVLOG_ERROR("NO Readable.Path:%s", qUtf8Printable(path));
        return ActErr_FolderAccessError;
    }
    if (!writable(path)) {
        QVLOG_ERROR("NO Writable.Path:%s", qUtf8Printable(path));
        return ActErr_FolderAccessError;
    }
    if (!FileUtility::checkOS1015AccessForDazu(path, true, FileUtility::isNetWorkPath(path))) {
        QVLOG_ERROR("FileManager.default.contentsOfDirectory failed.Path:%s", qUtf8Printable(path));
        return ActErr_FolderAccessError;
    }
    const std::optional<QString> dazu = DBController::getDazuFolderPath();
    if (dazu) {
        // The relation reads from the first argument to the second. ParentToChild means the
        // present home contains the candidate: home "/H" and path "/H/A" end here.
        switch (getFolderRelationShip(*dazu, path)) {
        case FolderRelationShip::ParentToChild:
            QVLOG_ERROR("folder is child folder");
            return ActErr_DazuFolder_Parent2Child;
        case FolderRelationShip::ChildToParent:
            QVLOG_ERROR("Folder is parent folder");
            return ActErr_DazuFolder_Child2Parent;
        case FolderRelationShip::Equal:
            QVLOG_ERROR("folder already used");
            return ActErr_DazuFolder_Exist;
        case FolderRelationShip::NONE:
            break;
        }
    }
    // An unreadable list counts as empty. Unlike the home above, any relation to a user folder,
    // above, below or equal, gives the same refusal.
    for (const QString& url : DBController::getRootFolderURLs().value_or(QStringList())) {
        const QString root = rootPathOf(url);
        // The home itself may be among the root folders. It has been judged above with its own
        // codes, so it must not be reported here as a user folder.
        if (dazu && root == trimmed(*dazu)) continue;
        if (getFolderRelationShip(root, path) != FolderRelationShip::NONE) {
            QVLOG_ERROR("folder is user folder");
            return ActErr_DazuFolder_Invalid;
        }
    }
    return ActErr_OK;
}

// Copies the trash into the new home and leaves the old one where it is. A trash already at the
// destination is replaced, not merged.
ActionErr FolderOperate::changRootActionMoveTrash(const QString& oldTrashFolder,
                                                  const QString& newSaveFolder) {
    const QString newTrash = trimmed(newSaveFolder) + QStringLiteral("/.Trash");
    // With no old trash there is nothing to carry, and a trash already in the new home is left
    // untouched because this return comes before the delete.
    if (!FileUtility::isPathExists(oldTrashFolder)) return ActErr_OK;
    try {
        if (FileUtility::isPathExists(newTrash)) FileUtility::deleteItem(newTrash);
        if (!readable(oldTrashFolder)) return ActErr_FolderAccessError;
        if (const ActionErr space = FileHandler::isDiskOversize(oldTrashFolder, newSaveFolder);
            space != ActErr_OK)
            return space;
        FileUtility::copyItem(oldTrashFolder, newTrash);
    } catch (const FileError& e) {
        return FileHandler::getActionErr(e);
    }
    return ActErr_OK;
}

// For a new home inside the old one: no document file is moved, but the engine's own data is
// dropped for each document whose folder lies outside the new home. With old "/H" and new "/H/A",
// a document in "/H/A/x" stays and one in "/H/B" is dropped.
ActionErr FolderOperate::changeSaveFolder_ParentFolder2ChildFolder(const ActionInfo& info,
                                                                   const Progress& progress) {
    const std::optional<QString> old = DBController::getDazuFolderPath();
    if (!old) {
        QVLOG_ERROR("DBに保存先情報がない");
        return ActErr_DBFolderNotExist;
    }
    if (!FileUtility::isPathExists(*old)) {
        QVLOG_ERROR("保存先は存在しない");
        return ActErr_FolderNotExist;
    }
    const QVariant in = info.value("_inPath");
    if (in.typeId() != QMetaType::QString) {
        QVLOG_ERROR("情報エラー");
        return ActErr_InfoError;
    }
    const QString newPath = trimmed(in.toString());
    if (!FileUtility::isPathExists(newPath)) {
        QVLOG_ERROR("新しい保存先は存在しない");
        return ActErr_FolderNotExist;
    }
    const DBController::FolderContents documents =
        DBController::getAllContentIDsInFolder(std::nullopt, *old, false);
    // No list of IDs means no documents, which is a success. The caller still gets one progress
    // call, with a total of 0.
    if (!documents.strContentIDs) {
        if (progress) progress(0, 0);
        return ActErr_OK;
    }
    const QStringList& ids = *documents.strContentIDs;
    const int64_t n = ids.size();
    const bool delSynced = flag(info.value("_isDelSyncedData")).value_or(false);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // dicInfos is read by the same index as the IDs. value(i) gives an empty variant past the
        // end, so a document without a known folder fails the type test below and keeps its data.
        const QVariant folderURL =
            documents.dicInfos.value(i).toMap().value(QStringLiteral("contentFolderPath"));
        if (folderURL.typeId() == QMetaType::QString) {
            const auto rel = getFolderRelationShip(newPath, rootPathOf(folderURL.toString()));
            if (rel != FolderRelationShip::Equal && rel != FolderRelationShip::ParentToChild) {
                // The document leaves the home folder: the engine's own files of it go.
                FileHandler::deleteManagedFileByContentID(ids[i]);
                // The trashed file is looked up below the new home, where changRootActionMoveTrash
                // puts the carried trash, so it is the copy there that goes.
                const QString trash = FileUtility::getFileInTrashPath(newPath, ids[i]);
                if (FileUtility::isPathExists(trash)) {
                    try {
                        // A trashed file that cannot be deleted is left behind. It does not stop
                        // the loop or change the result.
                        FileUtility::deleteItem(trash);
                    } catch (const FileError&) {
                    }
                }
                AIController::shared().removeLearningText(ids[i]);
                if (delSynced) QVLOG_INFO("removeSyncData");
            }
        }
        if (progress) progress(i + 1, n);
    }
    return ActErr_OK;
}

// Works in three stages: plan the copies, describe the files already in the new home with
// thumbnails and attributes, then copy. Nothing in the old home is deleted here;
// deleteSaveFolderItems does that from the records of finished copies. A failure once copying has
// begun is undone through rollbackRootChange before returning.
FolderOperate::RootChangeResult
FolderOperate::changeSaveFolder(const ActionInfo& info, const std::atomic<bool>& bCancel,
                                const std::optional<BookmarkList>& bookMarkInfoDics,
                                const Progress& progress) {
    QVLOG_INFO("FolderOperate changeSaveFolder start.");
    RootChangeResult out;
    // Ends with a clean result: `out` is reset so that a refusal carries its code and no
    // half-filled lists. An empty text means nothing is logged.
    const auto refuse = [&](ActionErr code, const char* log) {
        if (*log) QVLOG_ERROR("%s", log);
        out = RootChangeResult{};
        out.errorCode = code;
        return out;
    };
    const std::optional<QString> oldOpt = DBController::getDazuFolderPath();
    if (!oldOpt) return refuse(ActErr_DBFolderNotExist, "DBに保存先情報がない");
    const QVariant in = info.value("_inPath");
    if (in.typeId() != QMetaType::QString) return refuse(ActErr_InfoError, "情報エラー");
    const QString old = trimmed(*oldOpt);
    const QString newPath = trimmed(in.toString());
    if (!FileUtility::isPathExists(newPath)) return refuse(ActErr_FolderNotExist, "新しい保存先は存在しない");

    const bool moveData = info.value("_inMoveData").toBool();
    const bool oldAccess = info.value("_inOldDazuAccess").toBool();
    const int64_t ocrLang = info.value("_inOCRLang").toLongLong();
    std::optional<QString> skip;
    bool copy = false;
    // Copying is considered only when neither folder contains the other. With nested folders
    // `copy` stays false, whatever _inMoveData says.
    switch (getFolderRelationShip(old, newPath)) {
    case FolderRelationShip::ParentToChild:
        break;
    case FolderRelationShip::ChildToParent:
        // The new home contains the old one, so the walk of the new home leaves the old home's
        // tree out.
        skip = old;
        break;
    case FolderRelationShip::NONE:
    case FolderRelationShip::Equal:
        copy = moveData;
        break;
    }

    FileHandler::FolderWalk walk = FileHandler::getAllFilesInFolder(newPath, bCancel, skip, std::nullopt);
    if (walk.res == ActErr_FolderAccessError) return refuse(ActErr_FolderAccessError, "");
    // The flag is not read again after this point. Here no thumbnail has been drawn and no item
    // copied by this method, so there is nothing to undo.
    if (bCancel) {
        QVLOG_WARN("user canceled");
        return refuse(ActErr_CancelOK, "");
    }

    QList<MergeList> folderMoveInfo;
    MergeList fileMoveInfo;
    if (copy) {
        // Tested at the destination, because that volume decides whether "A.pdf" and "a.pdf" can
        // stand side by side.
        const bool cs = checkIsSystemCaseSensitive(newPath);
        if (oldAccess)
            if (const ActionErr a = FolderMerge::getFolderAccess(old, true); a != ActErr_OK)
                return refuse(a, "");
        RegisteredFolderItems view;
        try {
            view = DBController::getRegisteredFilePathsInFolder(old);
        } catch (const FileError& e) {
            QVLOG_ERROR("%s", qUtf8Printable(e.description()));
            return refuse(FileHandler::getActionErr(e), "");
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s", e.what());
            return refuse(ActErr_DBCoreDataError, "");
        }
        QStringList names;
        QStringList unregistered;
        for (const QString& p : FileUtility::getUnRegFilePathsInFolder(old, view.subItemPathArr)) {
            const QString name = QFileInfo(p).fileName();
            // changRootActionMoveTrash carries the trash separately. Planning it here as well
            // would copy it twice.
            if (name == u".Trash") {
                QVLOG_DEBUG("ゴミ箱はもう早めに処理しました");
                continue;
            }
            // ".localized" stays with the old home: it is not copied here, and
            // deleteSaveFolderItems spares it too.
            if (name == u".localized") {
                QVLOG_DEBUG("%s", qUtf8Printable(p));
                continue;
            }
            unregistered << p;
        }
        MergeList planned;
        // A working copy, so the list in `view` stays as it was read, whatever the planning calls
        // do with theirs.
        QStringList regPaths = view.subItemPathArr;
        // The plan is built in three parts: unregistered items, registered files, registered
        // folders. `names` is passed to all three. A failure in any part refuses the change before
        // anything is copied.
        const MergePlan a = FolderMerge::getUnRegFileAndFolderMoveData(unregistered, newPath, names, cs);
        if (a.actionResult != ActErr_OK) return refuse(a.actionResult, "");
        if (a.mergeReturnData) planned << *a.mergeReturnData;
        const MergePlan b =
            FolderMerge::getRegFileMoveData(view.titleAndFilePathsDic, newPath, regPaths, names, cs);
        if (b.actionResult != ActErr_OK) return refuse(b.actionResult, "");
        if (b.mergeReturnData) planned << *b.mergeReturnData;
        const MergePlan c = FolderMerge::getRegFolderMoveData(regPaths, newPath, names, cs);
        if (c.actionResult != ActErr_OK) return refuse(c.actionResult, "連番失敗");
        if (c.mergeReturnData) planned << *c.mergeReturnData;
        // The files directly in the old home, and one list for each of its folders.
        QHash<QString, qsizetype> listOf;
        for (const auto& r : planned) {
            // Example with old "/H": "/H/x.pdf" gives "x.pdf" and joins the single files;
            // "/H/A/b/c.pdf" gives "A/b/c.pdf" and joins the list for "A"; the folder "/H/A"
            // itself gives "A" and joins that same list.
            const QString rel = QDir(old).relativeFilePath(r->srcFullPath);
            const QString top = rel.section(u'/', 0, 0);
            if (!rel.contains(u'/') && !r->isFolder) {
                fileMoveInfo << r;
                continue;
            }
            if (!listOf.contains(top)) {
                // The index is kept rather than a reference, since appending to folderMoveInfo may
                // move its lists in memory.
                listOf.insert(top, folderMoveInfo.size());
                folderMoveInfo << MergeList{};
            }
            folderMoveInfo[listOf.value(top)] << r;
        }
    }

    int64_t planCount = 0;
    for (const MergeList& l : folderMoveInfo)
        planCount += l.size();
    planCount += fileMoveInfo.size();
    // Planned items count only if they will be copied. With 5 files in the new home and 7 planned
    // items the total is 12 with access to the old home, and 5 without.
    const int64_t total = walk.fileInfos.size() + (oldAccess ? planCount : 0);
    int64_t count = 0;
    if (progress) progress(0, total);
    QVLOG_INFO("変更先ファイルのサムネイルを作成開始する");

    QVariantList registerfiles;
    QVariantMap registerFileAttr;
    for (const QVariant& v : walk.fileInfos) {
        QVariantMap file = v.toMap();
        const QVariant pathV = file.value(QStringLiteral("Path")), idV = file.value(QStringLiteral("fileID"));
        if (pathV.typeId() != QMetaType::QString || idV.typeId() != QMetaType::QString) {
            QVLOG_ERROR("fileData Error!.");
            // registerfiles holds the entries handled so far, so this removes exactly their
            // thumbnails. The current file has none yet.
            deleteThumbnails(registerfiles);
            return refuse(ActErr_InfoError, "");
        }
        const QString path = pathV.toString(), id = idV.toString();
        // The walk ended earlier, so a file can have vanished since, for example with a lost
        // network volume. The whole change is then given up.
        if (!FileUtility::isPathExists(path)) {
            QVLOG_ERROR("%s file no exist!.Path or network abort!", qUtf8Printable(path));
            deleteThumbnails(registerfiles);
            return refuse(ActErr_AddUserAbort, "");
        }
        // A file that fails this check is still appended to registerfiles, but without thumbnail,
        // type or page count.
        if (FileHandler::checkIsValidFile(path, true, false) == ActErr_OK) {
            if (FileUtility::getObjIDInBookmarkDics(path, bookMarkInfoDics)) {
                // A file found among the bookmarks is only marked. It gets no new thumbnail and no
                // entry in registerFileAttr.
                file.insert(QStringLiteral("isDBSkip"), true);
            } else {
                // A missing thumbnail is only logged; the file is registered all the same.
                if (!createThumbnailFileByFilePath(path, id))
                    QVLOG_WARN("%s createThumbnailFile failed.", qUtf8Printable(path));
                const ImportFileType type = getFileType(path);
                const bool isPDF = type == ImportFileType::pdf;
                QVariantMap attr{
                    {"fileType", static_cast<qint64>(type)},
                    {"fileCount", qint64(isPDF ? std::max<int64_t>(1, getPDFPageCount(path)) : 1)}};
                if (const auto uti = getUniformTypeId(path)) attr.insert(QStringLiteral("fileUTI"), *uti);
                bool needOCR = false;
                if (ocrLang != kNoOcrLanguage)
                    needOCR = isPDF ? !isPDFEncrypted(path) : type == ImportFileType::jpg;
                attr.insert(QStringLiteral("fileNeedOCR"), needOCR);
                // The attributes go both into the file's own entry and, below, into
                // registerFileAttr under its ID.
                for (auto it = attr.begin(); it != attr.end(); ++it)
                    file.insert(it.key(), it.value());
                registerFileAttr.insert(id, attr);
            }
        }
        registerfiles << file;
        if (progress) progress(++count, total);
    }

    MergeList done;
    // A record for the carried trash, placed first so that an undo removes it with the copies. No
    // source path is set, so deleteSaveFolderItems passes it over.
    auto trash = std::make_shared<MergeReturnData>();
    trash->desFullPath = newPath + QStringLiteral("/.Trash");
    trash->isRegistered = true;
    done << trash;
    // Without access to the old home the plan is still returned in folderMoveInfo and
    // fileMoveInfo, but no item is copied.
    if (copy && oldAccess) {
        QVLOG_INFO("変更前のフォルダにあるデータを変更先のフォルダに移動開始する");
        MergeList order;
        for (const MergeList& l : folderMoveInfo)
            order << l;
        // Marks the border in `order`: entries before it come from the folder lists, those after
        // it are single files that go straight into the new home.
        const qsizetype mergeEntries = order.size();
        order << fileMoveInfo;
        // Undoes the thumbnails and the copies finished so far, then refuses with the given code.
        const auto stop = [&](ActionErr code) {
            rollbackRootChange(registerfiles, done);
            return refuse(code, "");
        };
        for (qsizetype i = 0; i < order.size(); ++i) {
            const auto& item = order[i];
            // An item whose source has gone in the meantime is not an error. It skips the copy but
            // is still recorded and counted.
            if (FileUtility::isPathExists(item->srcFullPath)) {
                // Only entries from the folder lists may need their folder created first. If that
                // fails, the copy below decides the outcome.
                if (i < mergeEntries && !FileUtility::isPathExists(item->desFolder)) {
                    try {
                        FileUtility::createFolder(item->desFolder);
                    } catch (const FileError&) {
                    }
                }
                ActionErr code = ActErr_OK;
                // A folder is measured by its own new path, a file by the folder it goes into.
                // Unregistered items are not limited.
                const QString& limited = item->isFolder ? item->desFullPath : item->desFolder;
                if (item->isRegistered && limited.size() > kMaxFolderPath) {
                    QVLOG_ERROR("%s 長さが180を超える", qUtf8Printable(limited));
                    return stop(ActErr_OverMaxLength);
                }
                if (item->isRegistered && item->isFolder)
                    code = FileHandler::copyFileToDesFullPath(item->srcFullPath, item->desFullPath, false);
                else
                    code = FileHandler::copyFileWithoutLengthCheck(item->srcFullPath, item->desFullPath);
                if (code != ActErr_OK) {
                    QVLOG_ERROR("%s コピー失敗", qUtf8Printable(item->srcFullPath));
                    // The failed item never enters `done`, so the rollback would not reach what
                    // lies at its destination. It is removed here instead.
                    if (code == ActErr_CaseSensitiveError) {
                        try {
                            FileUtility::deleteItem(item->desFullPath);
                        } catch (const FileError&) {
                        }
                    }
                    // A hidden item of the old home (by its place below it) is passed over.
                    if (item->srcFullPath.mid(old.size()).contains(QStringLiteral("/.")) &&
                        passesOverHidden(code)) {
                        // Counted so that progress still reaches the total, but not recorded in
                        // `done`: neither the undo nor the clean-up gets a record for it.
                        if (progress) progress(++count, total);
                        continue;
                    }
                    return stop(code);
                }
            }
            // Recorded only once the copy has succeeded, as an undo deletes the destination of
            // each record in this list.
            done << item;
            if (progress) progress(++count, total);
        }
    }
    out.errorCode = ActErr_OK;
    out.successedItemDatas = done;
    out.registerDic = walk.folderDicInfo;
    out.registerfiles = registerfiles;
    out.registerFileAttr = registerFileAttr;
    out.folderMoveInfo = folderMoveInfo;
    out.fileMoveInfo = fileMoveInfo;
    out.progressData = {count, total};
    QVLOG_INFO("FolderOperate changeSaveFolder end.");
    return out;
}

// Undo after a failure. Copies that cannot be deleted are logged, but the caller is not told.
void FolderOperate::rollbackRootChange(const QVariantList& registerDataArr,
                                       const MergeList& successedItemDatas) {
    QVLOG_INFO("RollbackOperate rollbackRootChange start.");
    deleteCopies(successedItemDatas, "保存先変更操作 ", " ロールバックが失敗した");
    deleteThumbnails(registerDataArr);
    QVLOG_INFO("RollbackOperate rollbackRootChange end.");
}

// The same undo as rollbackRootChange, but the result tells whether it was complete: a single copy
// left behind gives ActErr_CancelError. The thumbnails are deleted in either case.
ActionErr FolderOperate::cancelRootChange(const QVariantList& registerDataArr,
                                          const MergeList& successedItemDatas) {
    QVLOG_INFO("CancelOperate cancelRootChange start.");
    const int failed = deleteCopies(successedItemDatas, "保存先変更操作 ", " キャンセル失敗した");
    deleteThumbnails(registerDataArr);
    if (failed > 0) return ActErr_CancelError;
    QVLOG_INFO("CancelOperate cancelRootChange end.");
    return ActErr_CancelOK;
}

// Deletes the originals of the copied items. It must run only when the change is final, since an
// undo removes the copies and these originals would then be the only ones left.
void FolderOperate::deleteSaveFolderItems(const QString& srcSaveFolder, const MergeList& copied) {
    QVLOG_INFO("FolderOperate deleteSaveFolderObjWithRelation start.");
    const QString root = trimmed(srcSaveFolder);
    const QString localized = root + QStringLiteral("/.localized");
    for (const auto& item : copied) {
        if (!item || item->srcFullPath.isEmpty()) continue;
        const QString src = trimmed(item->srcFullPath);
        // Only what lies below the old home, never the home itself nor its ".localized" folder.
        if (getFolderRelationShip(root, src) != FolderRelationShip::ParentToChild) continue;
        if (src == localized || getFolderRelationShip(localized, src) == FolderRelationShip::ParentToChild)
            continue;
        // A link whose target is gone may count as not existing, so links are asked for separately
        // and still deleted.
        if (!FileUtility::isPathExists(src) && !QFileInfo(src).isSymLink()) continue;
        // Only the part below the old home counts: with root "/u/.h", "/u/.h/a.pdf" leaves
        // "/a.pdf" and is not hidden, while "/u/.h/.b/c" is.
        if (src.mid(root.size()).contains(QStringLiteral("/."))) {
            // Starts as locked, so that a lock test that throws leaves the file in place. For a
            // folder the test is not run and the value becomes false.
            bool locked = true;
            try {
                locked = !QFileInfo(src).isDir() && FileUtility::isPathLocked(src);
            } catch (const FileError&) {
            }
            const bool ok = QFileInfo(src).isDir()
                                ? readable(src) && writable(src)
                                : readable(src) && !locked && !FileUtility::isBusyFile(src);
            if (!ok) continue;
        }
        try {
            // An original that cannot be deleted simply stays in the old home; the other items are
            // still handled.
            FileUtility::deleteItem(src);
        } catch (const FileError&) {
        }
    }
    // Runs last, because folders become empty only once their items are gone. It looks at the
    // folders found below the root, not just at those in `copied`.
    deleteEmptyFoldersBelow(root);
    QVLOG_INFO("FolderOperate deleteSaveFolderObjWithRelation end.");
}

// Collects what is needed to register a folder in place, taking account of the roots already
// registered above or below it.
FolderOperate::UserFolderInfos FolderOperate::getUserFolderInfos(const ActionInfo& info,
                                                                 const std::atomic<bool>& bCancel) {
    QVLOG_INFO("getUserFolderInfos start.");
    const QString path = trimmed(info.value("_inPath").toString());
    QStringList skip;
    for (const QString& url : DBController::getRootFolderURLs().value_or(QStringList())) {
        const QString root = rootPathOf(url);
        switch (getFolderRelationShip(root, path)) {
        case FolderRelationShip::ChildToParent:
            // A registered root inside the chosen folder is left out of the walk, so its files are
            // not collected a second time.
            skip << root;
            break;
        case FolderRelationShip::ParentToChild:
            // The folder lies in a registered root and is itself known, so there is nothing to
            // add. The marker userChildIgnore tells the caller so, with ActErr_OK and no files. If
            // it is not yet known, the walk goes ahead.
            if (DBController::isFolderInDB(path)) {
                QVLOG_INFO("getUserFolderInfos end.");
                return {ActErr_OK, QVariantMap{{"userChildIgnore", true}}, {}};
            }
            break;
        default:
            break;
        }
    }
    FileHandler::FolderWalk walk = FileHandler::getAllFilesInFolder(path, bCancel, std::nullopt, skip);
    return {walk.res, walk.folderDicInfo, walk.fileInfos};
}

// The keys of `infos` are the content IDs; the values are not read. For each valid ID the engine's
// own files, its file in the home's trash and its learning text are removed.
void FolderOperate::removeUserFolder(const QVariantMap& infos, const Progress& progress) {
    QVLOG_INFO("FolderOperate removeUserFolder start.");
    const int64_t n = infos.size();
    if (progress) progress(0, n);
    const std::optional<QString> dazu = DBController::getDazuFolderPath();
    int64_t done = 0;
    for (auto it = infos.begin(); it != infos.end(); ++it) {
        const QString& id = it.key();
        if (FileUtility::isValidContentID(id)) {
            FileHandler::deleteManagedFileByContentID(id);
            // Without a home folder only the trash step is left out.
            if (dazu) {
                const QString trash = FileUtility::getFileInTrashPath(*dazu, id);
                if (FileUtility::isPathExists(trash)) {
                    try {
                        FileUtility::deleteItem(trash);
                    } catch (const FileError&) {
                    }
                }
            }
            AIController::shared().removeLearningText(id);
        }
        // Entries with an invalid ID count as well, so progress ends at n of n.
        if (progress) progress(++done, n);
    }
    QVLOG_INFO("FolderOperate removeUserFolder end.");
}

} // namespace qv::reg
