// The file side of what a send-to program reports back after a scan: the scan-to-folder change of
// registered contents (planned, then moved with the store change through the file journal), the
// same change of saved files that nothing registered, the scan-to-home change, and the removal
// of a scan's contents or files when the user cancels the program.

#include "ScanContentOperate.h"

#include "AIController.h"
#include "DBContentHandle.h"
#include "DBContextMethod.h"
#include "DBController.h"
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "Other/MRCCommon.h"
#include "TaskVocabulary.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace qv::reg {

namespace {

const QStringList kDazu{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)};

QString folderOfPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).path());
}

// A title becomes a file name in the chosen folder: one name, not hidden, not a path.
bool isBadTitle(const QString& title) {
    return title.isEmpty() || title.startsWith(u'.') || title.contains(u'/') || title.contains(u':') ||
           title.contains(QChar(0));
}

void withdrawFromRecognition(const QString& contentID) {
    OCRControllerPro::shared().removeOCRInfo({contentID});
    AIController::shared().removeLearningText(contentID);
}

void planManagedFolderRemoval(FileTransaction& t, const QString& contentID) {
    for (const QString& f : {FileUtility::getRawManagedFolderPath(contentID),
                             FileUtility::getProfileManagedFolderPath(contentID),
                             FileUtility::getThumbnailManagedFolderPath(contentID),
                             FileUtility::getScanResultInfoManagedFolderPath(contentID),
                             FileUtility::getOcrResultInfoManagedFolderPath(contentID)})
        if (QFileInfo::exists(f)) t.remove(f);
}

void sendContentInfoChange(const QVariantMap& saved) {
    if (saved.isEmpty()) return;
    NotificationController::sendMessage(
        kDazu, {{"ACTION", QStringLiteral("ACTION_CONTENT_INFO_CHANGE")}, {"FROMSCAN", 0}, {"INFO", saved}});
}

// The files of a kept content's positions (not dropped) bookmarked under their positions from 1.
void rebookmark(const QString& contentID, const QStringList& paths, const QStringList& dropped) {
    for (qsizetype k = 0; k < paths.size(); ++k)
        if (!containsCanonical(dropped, paths[k]) &&
            FileHandler::createBookmark(paths[k], contentID, int(k + 1)) != ActErr_OK)
            QVLOG_WARN("%s: bookmark %lld not written", qUtf8Printable(contentID), qlonglong(k + 1));
}

// The moves of a plan's kept files, checked first; the dropped files go after the commit.
ActionErr planMoves(FileTransaction& t, const STFMoveData& plan, const QString& spaceFolder,
                    bool failOnMissing) {
    for (qsizetype k = 0; k < plan.oldFilePaths.size(); ++k) {
        const QString& old = plan.oldFilePaths[k];
        if (containsCanonical(plan.delpathsWithScanToXXX, old)) {
            if (isRegularFile(old)) t.remove(old);
            continue;
        }
        if (!isRegularFile(old)) {
            if (!failOnMissing) continue;
            QVLOG_ERROR("file not exist");
            return ActErr_FileNotExist;
        }
        const QString& to = plan.newFilePaths.value(k);
        if (to == old) continue;
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
            QVLOG_ERROR("same name file exist");
            return ActErr_SameNameFileExist;
        }
        try {
            if (FileHandler::isDiskOversize(old, spaceFolder) != ActErr_OK) {
                QVLOG_ERROR("out of disk");
                return ActErr_OutOfDisk;
            }
        } catch (const FileError& e) {
            return FileHandler::getActionErr(e);
        }
        t.move(old, to);
    }
    return ActErr_OK;
}

// The content's files in store order, bookmarks resolved ("" for one that no longer resolves);
// empty for an unknown content.
QStringList storedFilesOf(const QString& contentID) {
    const auto obj = DBController::getObjIDByContentID(contentID);
    if (!obj) return {};
    return DBController::getContentFullPathsByObjID(*obj).value_or(QStringList());
}

} // namespace

ScanToFolderPlan ContentOperate::getScanToFolderDataValue(const QList<STFContentData>& actionDataInfo) {
    ScanToFolderPlan r;
    QHash<QString, QStringList> planned; // destination folder to the names earlier contents take
    for (const STFContentData& d : actionDataInfo) {
        const QStringList paths = storedFilesOf(d.contentID);
        if (paths.isEmpty()) {
            QVLOG_ERROR("ファイル全経路を獲得失敗");
            r.actRes = ActErr_DBFileNotExist;
            return r;
        }
        QStringList kept;
        for (const QString& p : paths) {
            if (containsCanonical(d.delPaths, p)) continue;
            if (!isRegularFile(p)) {
                QVLOG_ERROR("ファイルが存在しません");
                r.actRes = ActErr_FileNotExist;
                return r;
            }
            kept << p;
        }
        const auto stored = DBController::getTitleByContentID(d.contentID);
        if (!stored) {
            QVLOG_ERROR("ファイルを獲得失敗");
            r.actRes = ActErr_DBCoreDataError;
            return r;
        }
        const QString newFolder = QDir::cleanPath(d.newFolderPath);
        if (sameCanonicalText(*stored, d.title) &&
            sameCanonicalText(folderOfPath(paths.front()), newFolder)) {
            r.filePathsNeedOpen += kept;
            continue;
        }
        if (!isRealFolder(newFolder)) {
            QVLOG_ERROR("目標フォルダパスが存在しない");
            r.actRes = ActErr_FolderNotExist;
            return r;
        }
        if (!FileHandler::isAccessible(newFolder, true)) {
            QVLOG_ERROR("目標フォルダに権限がありません");
            r.actRes = ActErr_FolderAccessError;
            return r;
        }
        const bool outManaged = DBController::isOutManaged(newFolder);
        // The title is a file name wherever the folder lies: a slash would leave the chosen folder.
        if (isBadTitle(d.title)) {
            r.actRes = ActErr_InvalidFileName;
            return r;
        }
        if (!outManaged) {
            if (newFolder.size() > FileUtility::kMaxPathLength) {
                r.actRes = ActErr_OverMaxLength;
                return r;
            }
            if (FileUtility::isIgnore(newFolder)) {
                r.actRes = ActErr_InvalidDesFolder;
                return r;
            }
            if (newFolder.contains(u'\\') || newFolder.contains(u':')) {
                r.actRes = ActErr_InvalidFileName;
                return r;
            }
        }
        int64_t base = -1;
        if (const ActionErr e =
                titleSerialBase(d.title, newFolder, base, ActErr_FolderAccessError, planned.value(newFolder));
            e != ActErr_OK) {
            r.actRes = e;
            return r;
        }
        STFMoveData plan;
        plan.title = d.title;
        plan.newFolderPath = newFolder;
        plan.isOutManaged = outManaged;
        plan.isFileNameChanged = false;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString& p = paths[i];
            const bool dropped = containsCanonical(d.delPaths, p);
            if (!dropped) {
                if (const ActionErr a = FileHandler::getItemAccess(p, false, false); a != ActErr_OK) {
                    QVLOG_ERROR("移動元ファイルに権限がありません");
                    r.actRes = a;
                    return r;
                }
            }
            const QString name =
                FileUtility::getNewFileNameWithTitle(QFileInfo(p).fileName(), d.title, int32_t(base + i + 1));
            const auto to = checkedJoin(newFolder, name);
            if (!to) {
                r.actRes = ActErr_InvalidFileName;
                return r;
            }
            if (name != QFileInfo(p).fileName()) plan.isFileNameChanged = true;
            if (!dropped) r.filePathsNeedOpen << *to;
            plan.newFilePaths << *to;
            plan.newFileNames << name;
        }
        planned[newFolder] += plan.newFileNames;
        plan.oldFilePaths = paths;
        plan.delpathsWithScanToXXX = d.delPaths;
        plan.isFileEditOrTitleChange =
            !d.delPaths.isEmpty() || !d.modifyPaths.isEmpty() || !sameCanonicalText(*stored, d.title);
        r.moveDataDic.append({d.contentID, plan});
    }
    return r;
}

void RollbackOperate::rollbackScanToFolderAction(
    const QStringList& filePathsAfterMove, const QList<std::pair<QString, QString>>* bakFilePathInfoDic) {
    for (const QString& p : filePathsAfterMove) {
        try {
            FileUtility::deleteItem(p);
        } catch (const FileError& e) {
            QVLOG_ERROR("%s: %s", qUtf8Printable(p), qUtf8Printable(e.description()));
        }
    }
    if (!bakFilePathInfoDic) return;
    for (const auto& [backup, original] : *bakFilePathInfoDic) {
        if (backup.isEmpty() || original.isEmpty()) continue;
        try {
            FileUtility::moveItem(backup, original);
        } catch (const FileError& e) {
            QVLOG_ERROR("%s: %s", qUtf8Printable(original), qUtf8Printable(e.description()));
        }
    }
}

std::pair<TaskError, QVariantMap>
ContentOperate::saveScanToFolderChange(const QList<STFContentData>& actionDataInfo) {
    QVLOG_INFO("ContentOperate saveDirSaveLauncherChange start.");
    const ScanToFolderPlan plan = getScanToFolderDataValue(actionDataInfo);
    if (plan.actRes != ActErr_OK) {
        QVLOG_ERROR("DirSaveLauncherデータを検査失敗した");
        return {convertActionErrorToTaskError(plan.actRes), {}};
    }
    STFPhotoList photos;
    for (const STFContentData& d : actionDataInfo) {
        if (!d.photoDate) continue;
        const auto same =
            std::find_if(photos.begin(), photos.end(), [&](const auto& e) { return e.first == d.contentID; });
        if (same != photos.end())
            same->second = d;
        else
            photos.append({d.contentID, d});
    }
    bool registered = true;
    QVariantMap reply;
    const auto end = [&](ActionErr e) {
        reply = {{"isFileRegisterToDazu", registered}, {"newFilePaths", plan.filePathsNeedOpen}};
        QVLOG_INFO("ContentOperate saveDirSaveLauncherChange end.");
        return std::pair<TaskError, QVariantMap>{convertActionErrorToTaskError(e), reply};
    };
    FileJournal* journal = engineJournal();
    if (!journal) return end(ActErr_DBCoreDataError);
    FileTransaction t(*journal, QStringLiteral("scan-to-folder change"));
    QStringList leaving;
    QList<std::pair<QString, const STFMoveData*>> rebookmarked;
    for (const auto& [contentID, move] : plan.moveDataDic) {
        if (const ActionErr e = planMoves(t, move, move.newFolderPath, true); e != ActErr_OK) return end(e);
        if (!move.isOutManaged) continue;
        if (sameCanonicalText(folderOfPath(move.oldFilePaths.front()), move.newFolderPath)) {
            if (move.isFileNameChanged) rebookmarked.append({contentID, &move});
            continue;
        }
        if (!DBController::getContentTypeByContentID(contentID)) {
            QVLOG_ERROR("DB Error");
            return end(ActErr_DBCoreDataError);
        }
        leaving << contentID;
        registered = false;
        planManagedFolderRemoval(t, contentID);
    }
    std::optional<QVariantList> roots;
    if (!plan.moveDataDic.isEmpty() || !photos.isEmpty()) {
        roots = DBController::getAllRootResultsInfo();
        if (!roots) {
            QVLOG_WARN("DB Error!Search Root Folder Failed!");
            return end(ActErr_DBCoreDataError);
        }
    }
    // A photo's edited file: its attributes now, read before the store transaction.
    QHash<QString, ContentFileAttributes> photoFiles;
    for (const auto& [id, d] : photos)
        if (const auto a = DBContextMethod::readFileAttributes(storedFilesOf(id).value(0)))
            photoFiles.insert(id, *a);
    QVariantMap saved;
    const ActionErr run = t.run([&](db::TransactionContext& tc) {
        saved.clear();
        if (roots)
            DBContentHandle::moveContentByContentID(tc, plan.moveDataDic, photos, *roots, photoFiles, saved);
    });
    if (run != ActErr_OK) return end(run);
    // The store has the new paths now; bookmarks of files outside the managed folders follow them.
    for (const auto& [contentID, move] : rebookmarked)
        rebookmark(contentID, move->newFilePaths, move->delpathsWithScanToXXX);
    for (const QString& id : leaving)
        withdrawFromRecognition(id);
    // A photo's copy in its raw folder follows its file.
    for (const auto& [id, d] : photos) {
        if (leaving.contains(id)) continue;
        const QString results = FileUtility::getRawManagedFolderPath(id) + QStringLiteral("/ResultFiles");
        if (!isRealFolder(results)) continue;
        const QStringList files = FileHandler::getCurFolderItems(results).second;
        const QStringList paths = storedFilesOf(id);
        if (paths.size() != 1 || !isRegularFile(paths.front()) || files.size() != 1) continue;
        const QString copy = results + u'/' + QFileInfo(files.front()).fileName();
        try {
            FileUtility::deleteItem(copy);
            FileUtility::copyItem(paths.front(), copy);
        } catch (const FileError&) {
            // The copy in the raw folder is a convenience; the content stands without it.
        }
    }
    sendContentInfoChange(saved);
    return end(ActErr_OK);
}

TaskError ContentOperate::cancelScanToXXX(const QStringList& contentIDs) {
    QStringList paths;
    for (const QString& id : contentIDs) {
        const QStringList files = storedFilesOf(id);
        if (files.isEmpty()) {
            QVLOG_ERROR("DBからパスを取得失敗した");
            return TskErr_DBProcess;
        }
        paths += files;
    }
    FileJournal* journal = engineJournal();
    if (!journal) return TskErr_DBProcess;
    FileTransaction t(*journal, QStringLiteral("send-to cancel"));
    for (const QString& p : paths)
        if (isRegularFile(p)) t.remove(p);
    for (const QString& id : contentIDs)
        planManagedFolderRemoval(t, id);
    QVariantMap saved;
    const ActionErr r = t.run([&](db::TransactionContext& tc) {
        saved.clear();
        DBContentHandle::deleteContentsByID(tc, contentIDs, saved);
    });
    if (r != ActErr_OK) {
        QVLOG_ERROR("DBを削除してエラーが発生しました");
        return TskErr_DBProcess;
    }
    for (const QString& id : contentIDs)
        withdrawFromRecognition(id);
    sendContentInfoChange(saved);
    return TskErr_OK;
}

std::pair<TaskError, QVariantMap>
ContentOperate::STFSaveFolderDBReg(const QList<STFDBNotRegInfo>& dataInfos) {
    if (!dataInfos.isEmpty() && !isRealFolder(dataInfos.front().newSaveFolderPath)) {
        QVLOG_ERROR("Folder Not Exist!path:%s", qUtf8Printable(dataInfos.front().newSaveFolderPath));
        return {TskErr_FolderNotFound, {}};
    }
    FileJournal* journal = engineJournal();
    if (!journal) return {TskErr_DBProcess, {}};
    // Every changed file takes the title's next free serial, after those planned before it; the
    // old names go once every new one is in place.
    FileTransaction t(*journal, QStringLiteral("scan-to-folder save"));
    QHash<QString, QStringList> planned;
    QStringList newFilePaths;
    for (const STFDBNotRegInfo& d : dataInfos) {
        if (d.filePaths.isEmpty()) continue;
        const QString& src = d.filePaths.front();
        const QString folder = QDir::cleanPath(d.newSaveFolderPath);
        const QString ext = QFileInfo(src).suffix();
        const QString name = ext.isEmpty() ? d.newTitle : d.newTitle + u'.' + ext;
        if (sameCanonicalText(name, QFileInfo(src).fileName()) &&
            sameCanonicalText(folderOfPath(src), folder)) {
            newFilePaths += d.filePaths;
            continue;
        }
        if (isBadTitle(d.newTitle) || !isRegularFile(src)) {
            QVLOG_ERROR("%s copy failed!", qUtf8Printable(src));
            return {convertActionErrorToTaskError(isBadTitle(d.newTitle) ? ActErr_InvalidFileName
                                                                         : ActErr_FileAccessError),
                    {}};
        }
        int64_t base = -1;
        if (const ActionErr e =
                titleSerialBase(d.newTitle, folder, base, ActErr_FolderAccessError, planned.value(folder));
            e != ActErr_OK)
            return {e == ActErr_FolderAccessError ? TskErr_FolderAccessError : TskErr_OtherError, {}};
        const QString numbered =
            FileUtility::getNewFileNameWithTitle(QFileInfo(src).fileName(), d.newTitle, int32_t(base + 1));
        if (lengthD(numbered) > 255) {
            QVLOG_ERROR("%s 長さ255を超える", qUtf8Printable(numbered));
            return {TskErr_OverMaxLength, {}};
        }
        const auto to = checkedJoin(folder, numbered);
        if (!to || !FileHandler::isAccessible(folder, true)) {
            QVLOG_ERROR("%s copy failed!", qUtf8Printable(src));
            return {convertActionErrorToTaskError(to ? ActErr_FolderAccessError : ActErr_InvalidFileName),
                    {}};
        }
        t.move(src, *to);
        planned[folder] << numbered;
        newFilePaths << *to;
    }
    if (const ActionErr r = t.run(); r != ActErr_OK) return {convertActionErrorToTaskError(r), {}};
    return {TskErr_OK, {{"newFilePaths", newFilePaths}}};
}

std::pair<TaskError, QVariantMap>
ContentOperate::saveScanToFolderChangeDBNotReg(const QList<STFDBNotRegInfo>& dataInfos) {
    QVLOG_INFO("ContentOperate saveDirSaveLauncherChangeDBNotReg start.");
    if (dataInfos.isEmpty() || !isRealFolder(dataInfos.front().newSaveFolderPath)) {
        QVLOG_ERROR("Folder Not Exist!path:%s",
                    qUtf8Printable(dataInfos.isEmpty() ? QString() : dataInfos.front().newSaveFolderPath));
        return {TskErr_FolderNotFound, {}};
    }
    const QString newFolder = QDir::cleanPath(dataInfos.front().newSaveFolderPath);
    const bool caseSensitive = FileUtility::checkIsSystemCaseSensitive(newFolder);
    const auto fold = [&](const QString& s) {
        const QString n = s.normalized(QString::NormalizationForm_C);
        return caseSensitive ? n : n.toLower();
    };
    // Backups and names moved aside wait in a hidden folder on the save folder's own volume.
    const QString temp =
        newFolder + QStringLiteral("/.qvstage-stf-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<std::pair<QString, QString>> backups; // backup to the place it came from
    QStringList copied, sources, newFilePaths;
    const auto finish = [&](TaskError code) {
        if (code != TskErr_OK) RollbackOperate::rollbackScanToFolderAction(copied, &backups);
        FileUtility::deleteDir(temp);
        QVLOG_INFO("ContentOperate saveDirSaveLauncherChangeDBNotReg end.");
        return std::pair<TaskError, QVariantMap>{code, {{"newFilePaths", newFilePaths}}};
    };
    const auto nameOf = [](const STFDBNotRegInfo& d) {
        const QString ext = QFileInfo(d.filePaths.front()).suffix();
        return ext.isEmpty() ? d.newTitle : d.newTitle + u'.' + ext;
    };
    try {
        FileUtility::createFolder(temp);
        QList<STFDBNotRegInfo> records = dataInfos;
        const QString oldFolder =
            records.front().filePaths.isEmpty() ? QString() : folderOfPath(records.front().filePaths.front());
        if (!oldFolder.isEmpty() && sameCanonicalText(oldFolder, newFolder)) {
            // A file standing where another is to go is moved aside first: two files can swap
            // names, and a name can change only in letter case.
            QStringList targets;
            for (const auto& d : records)
                if (!d.filePaths.isEmpty())
                    targets << fold(QDir::cleanPath(d.newSaveFolderPath) + u'/' + nameOf(d));
            for (auto& d : records) {
                if (d.filePaths.isEmpty() ||
                    sameCanonicalText(nameOf(d), QFileInfo(d.filePaths.front()).fileName()))
                    continue;
                if (!targets.contains(fold(d.filePaths.front()))) continue;
                const QString aside = temp + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                      u'.' + QFileInfo(d.filePaths.front()).suffix();
                FileUtility::copyItem(d.filePaths.front(), aside);
                sources << d.filePaths.front();
                d.filePaths[0] = aside;
            }
        }
        for (const auto& d : records) {
            if (d.filePaths.isEmpty()) continue;
            const QString src = d.filePaths.front();
            const QString folder = QDir::cleanPath(d.newSaveFolderPath);
            if (isBadTitle(d.newTitle)) {
                QVLOG_ERROR("%s copy failed!", qUtf8Printable(src));
                return finish(TskErr_InvalidFileName);
            }
            if (sameCanonicalText(nameOf(d), QFileInfo(src).fileName()) &&
                sameCanonicalText(folderOfPath(src), folder)) {
                newFilePaths << src;
                continue;
            }
            QString target = folder + u'/' + nameOf(d);
            if (QFileInfo::exists(target)) {
                QString existing = target;
                if (!caseSensitive)
                    for (const QString& n :
                         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
                        if (fold(n) == fold(nameOf(d))) existing = folder + u'/' + n;
                const QString backup = temp + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                       u'.' + QFileInfo(existing).suffix();
                FileUtility::copyItem(existing, backup);
                FileUtility::deleteItem(existing);
                backups.append({backup, existing});
            } else {
                const QStringList registered =
                    FileUtility::getRegisteredSubNamesInFolder(folder, caseSensitive);
                QStringList foldedRegistered;
                for (const QString& n : registered)
                    foldedRegistered << fold(n);
                if (foldedRegistered.contains(fold(nameOf(d)))) {
                    int64_t base = -1;
                    if (const ActionErr e =
                            titleSerialBase(d.newTitle, folder, base, ActErr_FolderAccessError);
                        e != ActErr_OK)
                        return finish(e == ActErr_FolderAccessError ? TskErr_FolderAccessError
                                                                    : TskErr_OtherError);
                    const QString numbered = FileUtility::getNewFileNameWithTitle(
                        QFileInfo(src).fileName(), d.newTitle, int32_t(base + 1));
                    if (lengthD(numbered) > 255) {
                        QVLOG_ERROR("%s 長さ255を超える", qUtf8Printable(numbered));
                        return finish(TskErr_OverMaxLength);
                    }
                    target = folder + u'/' + numbered;
                }
            }
            if (const ActionErr e = FileHandler::copyFileWithoutLengthCheck(src, target); e != ActErr_OK)
                return finish(convertActionErrorToTaskError(e));
            copied << target;
            newFilePaths << target;
            if (!src.startsWith(temp + u'/')) sources << src;
        }
    } catch (const FileError& e) {
        return finish(convertActionErrorToTaskError(FileHandler::getActionErr(e)));
    }
    // Every copy is in place: the originals go, those moved aside with the hidden folder.
    for (const QString& s : sources)
        if (!containsCanonical(newFilePaths, s)) FileUtility::deleteFile(s);
    return finish(TskErr_OK);
}

TaskError ContentOperate::cancelScanToXXX_NotRegister(const QStringList& savedFilePaths) {
    for (const QString& p : savedFilePaths) {
        if (!QFileInfo::exists(p) && !QFileInfo(p).isSymLink()) continue;
        try {
            FileUtility::deleteItem(p);
        } catch (const FileError&) {
            QVLOG_WARN("%s削除失敗した", qUtf8Printable(p));
        }
    }
    return TskErr_OK;
}

std::pair<ActionErr, STQVDazuMoveList>
ContentOperate::getSTQVDazuDataValue(const QList<STQVDazuDataInfo>& actionDataInfo) {
    STQVDazuMoveList plans;
    QStringList planned;
    for (const STQVDazuDataInfo& d : actionDataInfo) {
        const QStringList paths = storedFilesOf(d.contentID);
        if (paths.isEmpty()) {
            QVLOG_ERROR("ファイル全経路を獲得失敗");
            return {ActErr_DBFileNotExist, {}};
        }
        for (const QString& p : paths)
            if (!containsCanonical(d.delPaths, p) && !isRegularFile(p)) {
                QVLOG_ERROR("ファイルが存在しません");
                return {ActErr_FileNotExist, {}};
            }
        const auto stored = DBController::getTitleByContentID(d.contentID);
        if (!stored) {
            QVLOG_ERROR("ファイルを獲得失敗");
            return {ActErr_DBCoreDataError, {}};
        }
        STQVDazuMoveData plan;
        plan.title = d.title;
        plan.oldFilePaths = paths;
        plan.docTypeStatus = d.docTypeStatus;
        plan.delpathsWithScanToXXX = d.delPaths;
        plan.receiptMetaInfo = d.receiptMetaInfo;
        if (sameCanonicalText(*stored, d.title)) {
            plan.newFilePaths = paths;
            plans.append({d.contentID, plan});
            continue;
        }
        const QString folder = QDir::cleanPath(d.saveFolderPath);
        if (!isRealFolder(folder)) {
            QVLOG_ERROR("目標フォルダパスが存在しない");
            return {ActErr_FolderNotExist, {}};
        }
        if (!FileHandler::isAccessible(folder, true)) {
            QVLOG_ERROR("目標フォルダに権限がありません");
            return {ActErr_FolderAccessError, {}};
        }
        if (isBadTitle(d.title)) return {ActErr_InvalidFileName, {}};
        int64_t base = -1;
        if (const ActionErr e = titleSerialBase(d.title, folder, base, ActErr_FolderAccessError, planned);
            e != ActErr_OK)
            return {e, {}};
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (!containsCanonical(d.delPaths, paths[i]))
                if (const ActionErr a = FileHandler::getItemAccess(paths[i], false, false); a != ActErr_OK) {
                    QVLOG_ERROR("移動元ファイルに権限がありません");
                    return {a, {}};
                }
            const QString name = FileUtility::getNewFileNameWithTitle(QFileInfo(paths[i]).fileName(), d.title,
                                                                      int32_t(base + i + 1));
            const auto to = checkedJoin(folder, name);
            if (!to) return {ActErr_InvalidFileName, {}};
            plan.newFilePaths << *to;
            planned << name;
        }
        plan.isTitleChanged = true;
        plans.append({d.contentID, plan});
    }
    return {ActErr_OK, plans};
}

TaskError ContentOperate::saveSTQVDazuChange(const QList<STQVDazuDataInfo>& actionDataInfo,
                                             const QString& saveFolderPath) {
    const auto [actRes, plans] = getSTQVDazuDataValue(actionDataInfo);
    if (actRes != ActErr_OK) {
        QVLOG_ERROR("QVDazuデータを検査失敗した");
        return convertActionErrorToTaskError(actRes);
    }
    FileJournal* journal = engineJournal();
    if (!journal) return TskErr_DBProcess;
    FileTransaction t(*journal, QStringLiteral("scan-to-home change"));
    const bool outManaged = DBController::isOutManaged(saveFolderPath);
    QList<std::pair<QString, const STQVDazuMoveData*>> rebookmarked;
    for (const auto& [contentID, plan] : plans) {
        if (!plan.isTitleChanged) continue;
        STFMoveData move;
        move.oldFilePaths = plan.oldFilePaths;
        move.newFilePaths = plan.newFilePaths;
        move.delpathsWithScanToXXX = plan.delpathsWithScanToXXX;
        // A kept file someone else removed since the planning is passed over.
        if (const ActionErr e = planMoves(t, move, saveFolderPath, false); e != ActErr_OK)
            return convertActionErrorToTaskError(e);
        if (outManaged) rebookmarked.append({contentID, &plan});
    }
    QVariantMap saved;
    const ActionErr run = t.run([&](db::TransactionContext& tc) {
        saved.clear();
        DBContentHandle::updateInvoiceInfo(tc, plans, saved);
    });
    if (run != ActErr_OK) return convertActionErrorToTaskError(run);
    for (const auto& [contentID, plan] : rebookmarked)
        rebookmark(contentID, plan->newFilePaths, plan->delpathsWithScanToXXX);
    sendContentInfoChange(saved);
    return TskErr_OK;
}

} // namespace qv::reg
