// The user-data import run: the archive's folder tree placed under the destination through the
// store side, each content extracted by the positions of its entries, registered under a new id
// with its learning text; a content that fails is listed in the result file and the run goes on.
// A pause or a full disk leaves the continue-information file; the next run skips what was
// imported. Also the checks the import wizard asks before: continue and merge.

#include "AIController.h"
#include "DBController.h"
#include "EngineTypes.h"
#include "FileAttributes.h"
#include "FileNames.h"
#include "FolderOperate.h"
#include "ScanContentOperate.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"
#include "register/files/ZipHandler.h"

#include "QVDBManager/Constants.h"
#include "QVLog/QVLog.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUuid>

#include <map>

namespace qv::reg {

namespace {

// Compared with QString::size(), so the limit counts UTF-16 units of the full path, not bytes on
// disk.
constexpr qsizetype kMaxFolderPath = 180;
// Compared verbatim with ExportRelativeFolderPath to choose how the old path length is worked out.
// Its own length goes into that sum too, so changing the text changes both the test and the
// result.
const QString kHomeDisplayName = QStringLiteral("Quvindra Zove");

int64_t steadyMs() {
    return FolderOperate::clockMs();
}

// The continued run's or the store layer's folder failure ends the run at once.
struct RunEnded {};

// cleanPath also folds doubled slashes and resolves "..": "/a/" and "b" give "/a/b", while "/a/b"
// and ".." give "/a".
QString join(const QString& a, const QString& b) {
    return QDir::cleanPath(a + u'/' + b);
}

// One content of the archive into the folder: its record, its files, the store, its learning text.
// `status` arrives as ActErr_OK or the folder's own failure; each step runs only while it is OK.
ActionErr importOneContent(Data_Content& content, const QString& newID, const QString& work,
                           const IMPED_FolderInfo& folder, bool caseSensitive, int64_t metaInfo,
                           const std::optional<QDateTime>& importDate, ActionErr status,
                           QVariantList& outFiles, QStringList& failedTags, FolderSerials* serials) {
    if (status != ActErr_OK) return status;
    QVLOG_NOTICE("unzip contentInfo.json");
    const auto [code, jsonPath] = ZipHandler::unzipContentJSONFile(content.ExpContentId, work);
    if (code != ActErr_OK) {
        QVLOG_ERROR("unzipContentJSONFile Failed!%lld", qlonglong(code));
        return code;
    }
    auto record = JSONHandler::readDicInfoFromJSON(jsonPath);
    if (!record) {
        QVLOG_WARN("read Jsondata failed! path%s", qUtf8Printable(jsonPath));
        return ActErr_JSONDATA;
    }
    // The type comes from the JSON file through its own reader and replaces any DocType already in
    // the record, so the store and the steps below work with the same value.
    const int64_t docType = getContentTypeByJsonFile(jsonPath);
    record->insert(QStringLiteral("DocType"), qint64(docType));
    const QVariant titleValue = record->value(QStringLiteral("Title"));
    if (titleValue.typeId() != QMetaType::QString) return ActErr_JSONDATA;
    const QString title = Common::trimContentTitle(titleValue.toString());
    // The title names the content's files: it must be one plain file name.
    if (!checkFileNameValid(title) || title == u"..") {
        QVLOG_ERROR("refused title of %s", qUtf8Printable(content.ExpContentId));
        return ActErr_InvalidFileName;
    }
    QStringList names;
    // Entries without a text FileName are dropped without an error, and a record without the list
    // gives an empty one. Only the names gathered here are asked of the extraction.
    for (const QVariant& f : record->value(QStringLiteral("ExpImpFiles")).toList()) {
        const QVariant n = f.toMap().value(QStringLiteral("FileName"));
        if (n.typeId() == QMetaType::QString) names << n.toString();
    }
    QVLOG_NOTICE("unzip ImageFile,Managed Files!");
    // The files are written before the store knows the content. Each failure up to the
    // registration therefore has to take back the returned paths, or files would stay in the
    // folder with no record.
    const auto [unzipped, paths] = ZipHandler::unzipContentFiles(
        content.ExpContentId, newID, title, caseSensitive, names, folder.newFolderPath, false, serials);
    if (unzipped != ActErr_OK) {
        QVLOG_ERROR("DB Import Failed!%lld", qlonglong(unzipped));
        RollbackOperate::rollbackImportFiles(newID, paths);
        return unzipped;
    }
    QVLOG_NOTICE("import:Content的DB登录");
    const auto [saved, tags] = DBController::importData_singleContent(*record, folder.newFolderID, newID,
                                                                      paths, metaInfo, importDate);
    if (!saved) {
        QVLOG_ERROR("DB Import Failed!");
        RollbackOperate::rollbackImportFiles(newID, paths);
        return ActErr_DBCoreDataError;
    }
    // From here the content counts as imported and no later step returns an error. Trouble with
    // the learning text is at most logged.
    outFiles.append(*saved);
    // The names join the cached set only once the store has taken the content, so names of files
    // that were rolled back are not added here. Later contents of the folder see them without
    // another directory read.
    if (serials)
        for (const QString& p : paths)
            serials->add(QFileInfo(p).fileName());
    // Tags that failed do not undo the import. Each is listed once for the whole run, and result 2
    // marks the content as imported with a loss; the caller keeps that 2 instead of setting 1.
    if (!tags.isEmpty()) {
        for (const QString& t : tags)
            if (!failedTags.contains(t)) failedTags << t;
        content.ImpResult = 2;
    }
    QVLOG_NOTICE("import:SearchInfo处理");
    // Type 2, which the table below maps to photos, gets no learning text.
    if (docType != 2) {
        const auto [searchCode, searchPath] = ZipHandler::unzipSearchInfoJSONFile(content.ExpContentId, work);
        if (searchCode != ActErr_OK) {
            QVLOG_WARN("AI Failed.contentID:%s %lld", qUtf8Printable(content.ExpContentId),
                       qlonglong(searchCode));
        } else if (const auto text = JSONHandler::readDicInfoFromJSON(searchPath)) {
            AIController::shared().importLearningText(newID, *text);
        }
    }
    // The search assistant gets the content's metadata text; it counts business cards as 2,
    // receipts as 3 and photos as 4.
    QVLOG_NOTICE("import:MetaInfo处理");
    // Indexed by docType: 1 gives 1, 2 gives 4, 3 gives 2 and 4 gives 3. A type outside 1 to 4 is
    // read as 1, so entry 0 only fills the place.
    static constexpr int64_t kAssistantType[] = {1, 1, 4, 2, 3};
    AddOrUpdateMetaInfo(kAssistantType[docType >= 1 && docType <= 4 ? docType : 1], newID, true);
    return ActErr_OK;
}

} // namespace

// Walks the folder list in order, placing each folder and then its contents, and writes new ids
// and results straight into exportInfo. That same object becomes the continue-information file
// when the run stops early, so its marks must be right at every stop. ExportData must hold at
// least one entry. Cancel, pause, a full disk and store failures leave the loop and meet in the
// common ending; the first folder's checks return directly.
ActionErr FolderOperate::contentExpImp_Import(ActionInfo& info, JsonData_ExportInfo& exportInfo,
                                              const DataProgress& progress, const Probe& isCancel,
                                              const Probe& userPause) {
    // Counts the contents tried in this run. Unlike processed, it leaves out those skipped as
    // already imported.
    int64_t handledInRun = 0;
    const Probe& isPause = userPause;
    bool held = false;
    Data_ExportSummary& summary = exportInfo.ExportSummary;
    Data_ImportSummary& importSummary = exportInfo.ImportSummary;
    // The counters go on from the values in the record, so a continued run subtracts from what the
    // earlier run had left.
    int64_t imageRemaining = importSummary.ImageFileRemainingSize;
    int64_t managedRemaining = importSummary.ManagedFileRemainingSize;
    const QVariant zipPath = info.value("_inZipFilePath");
    const QVariant dstObj = info.value("_inDstFolderObjID");
    const std::optional<QString> dstObjID =
        dstObj.typeId() == QMetaType::QString ? std::optional(dstObj.toString()) : std::nullopt;
    // With a zip path in the action, the record's path, meta flag and date are set afresh. Without
    // one they stay as they came, which lets a record read back from a paused run keep its first
    // import date.
    if (zipPath.typeId() == QMetaType::QString) {
        summary.ExportZipPath = zipPath.toString();
        summary.IsExportMetaInfo = info.value("_inImportMetaInfo").toLongLong();
        importSummary.ImportDate = JSONHandler::getDateString(QDateTime::currentDateTimeUtc());
        if (dstObjID) importSummary.ImportType = 1;
    }
    const std::optional<QDateTime> importDate = JSONHandler::getDateFromString(importSummary.ImportDate);
    const int64_t total = summary.ExportContentNum;
    if (progress) progress(0, total, std::nullopt);
    auto roots = DBController::getAllRootResultsInfo();
    if (!roots) {
        QVLOG_WARN("DB Error!Search Root Folder Failed!");
        return ActErr_DBCoreDataError;
    }
    const QString continuePath = FileUtility::getUserImportInfoPath(false);
    // Deleted only after the root lookup succeeded, so the early return above leaves an earlier
    // file in place.
    if (QFileInfo::exists(continuePath)) FileUtility::deleteFile(continuePath);
    DBController::ImportFolders table;
    // The longest path of the original export, rebuilt from its relative length. For the home
    // folder the display name is swapped for the real path: longest 40, absolute path 30, name 13
    // give 40 + 30 - 13 = 57. Otherwise the parent's path and one slash are added: for
    // "/Users/a/Docs" that is 40 + 8 + 1 = 49.
    table.OldExportFolderMaxPathLength =
        summary.ExportRelativeFolderPath == kHomeDisplayName
            ? summary.MaxRelativeFolderPathLength + summary.ExportAbsoluteFolderPath.size() -
                  kHomeDisplayName.size()
            : summary.MaxRelativeFolderPathLength +
                  QFileInfo(summary.ExportAbsoluteFolderPath).path().size() + 1;
    // Stays false until the folder without a parent has been placed and its path can be probed.
    // serialsOf captures it by reference and so reads the probed value.
    bool caseSensitive = false;
    const bool isContinue = info.value("_inIsContinue").toBool();
    bool isMerge = info.value("_inIsMerge").toBool();
    Data_ExportData& data = exportInfo.ExportData.first();
    const QString importFolder = data.ImportFolder;
    QVariantList outFolders = info.value("_outFolders").toList();
    QVariantList outFiles = info.value("_outFiles").toList();
    QStringList failedContents, failedTags;
    ActionErr status = ActErr_OK;
    int64_t processed = 0, skipped = 0, totalMs = 0, lastReport = 0;
    bool stopRun = false;
    ActionErr storeError = ActErr_OK;
    QString keptRootName;
    // Each destination folder's names, read when its first content comes and kept up to date.
    std::map<QString, FolderSerials> serialsByFolder;
    // The pointer handed out stays valid while other folders are added, because std::map does not
    // move its nodes. A folder that cannot be read is not cached, so the next content tries it
    // again.
    auto serialsOf = [&](const QString& folderPath) -> FolderSerials* {
        auto it = serialsByFolder.find(folderPath);
        if (it == serialsByFolder.end()) {
            auto read = FolderSerials::read(folderPath, caseSensitive);
            if (!read) return nullptr; // the extraction reports the unreadable folder
            it = serialsByFolder.emplace(folderPath, std::move(*read)).first;
        }
        return &it->second;
    };

    // Besides answering, it writes the stop reason into status, which later decides the return
    // code. Cancel is asked before pause and wins when both are set; a full disk is recognised
    // from the last content's status.
    auto askStop = [&]() -> bool {
        if (isCancel && isCancel()) {
            QVLOG_WARN("User Cancel");
            status = ActErr_CancelOK;
            return true;
        }
        if (isPause && isPause()) {
            QVLOG_WARN("User Pause");
            status = ActErr_PauseOK;
            return true;
        }
        if (status == ActErr_OutOfDisk) {
            QVLOG_ERROR("unzip content disk full");
            return true;
        }
        return false;
    };
    // A step without a record removes the folder's entry, and the lookup that follows then ends
    // the run. The store's result is appended in both cases.
    auto takeStep = [&](const DBController::ImportStep& step, const QString& oldID) {
        if (step.record)
            table.folders.insert(oldID, *step.record);
        else
            table.folders.remove(oldID);
        outFolders.append(step.DBResult);
    };

    try {
        for (qsizetype fi = 0; fi < data.Folders.size() && !stopRun; ++fi) {
            if (askStop()) break;
            Data_Folder& folder = data.Folders[fi];
            if (fi == 0) {
                const QString source =
                    isContinue ? importFolder : info.value("_inSourceFolderPath").toString();
                // The earlier run may already have made the root folder, so a continued run merges
                // into it.
                if (isContinue) isMerge = true;
                const QString full = join(importFolder, folder.FolderName);
                // An overlong root is refused only if the original export kept within the limit.
                // With a full path of 190, an old maximum of 170 is refused, while an old maximum
                // of 200 is only logged and the run goes on.
                if (full.size() > kMaxFolderPath) {
                    if (table.OldExportFolderMaxPathLength <= kMaxFolderPath) {
                        QVLOG_ERROR("フォルダフルパスで最大長さを超え: %s", qUtf8Printable(full));
                        return ActErr_OverMaxLength;
                    }
                    QVLOG_INFO("元のエクスポートフォルダフルパスで最大長さ180を超え: %lld",
                               qlonglong(table.OldExportFolderMaxPathLength));
                }
                const QString home = DBController::getDazuFolderPath().value_or(QString());
                // Merging into a folder that contains the home folder is refused before the store
                // or the disk is touched.
                if (isMerge && !home.isEmpty() &&
                    getFolderRelationShip(full, home) == FolderRelationShip::ParentToChild) {
                    QVLOG_ERROR("It`s Zove ParentFolder.sourceFolderPath:%s,Zove:%s", qUtf8Printable(full),
                                qUtf8Printable(home));
                    return ActErr_InvalidDesFolder;
                }
                // An exported home folder goes back into the home folder, whatever that is called
                // here. One path part means the home folder itself: "Quvindra Zove" has one,
                // "Quvindra Zove/Work" has two. checkMergeState makes the same test, so the two
                // must be changed together.
                if (importSummary.ImportType == 0 && summary.ExportFolderType == 1 &&
                    summary.ExportRelativeFolderPath.split(u'/', Qt::SkipEmptyParts).size() == 1) {
                    isMerge = true;
                    folder.FolderName = QFileInfo(home).fileName();
                }
                QVLOG_NOTICE("import:文件夹处理");
                // Exactly one of destination id and source path is passed on; the id wins when
                // both are known.
                takeStep(DBController::importData_rootFolder(
                             dstObjID, dstObjID ? std::nullopt : std::optional(source), folder.ExpFolderId,
                             folder.ImpFolderId, folder.FolderName, isMerge, *roots, table),
                         folder.ExpFolderId);
                // Read again because placing the root may have changed the set of roots, and the
                // child and repair steps below work with this list.
                roots = DBController::getAllRootResultsInfo();
                if (!roots) {
                    QVLOG_WARN("DB Error!Search Root Folder Failed!");
                    return ActErr_DBCoreDataError;
                }
            } else {
                // The table holds just the folders handled so far, so the list has to bring a
                // parent before its children.
                takeStep(DBController::importData_childFolder(folder.ExpFolderId, folder.ImpFolderId,
                                                              folder.FolderName, folder.ParentExpFolderId,
                                                              isContinue, *roots, table),
                         folder.ExpFolderId);
            }
            auto found = table.folders.find(folder.ExpFolderId);
            if (found == table.folders.end()) {
                QVLOG_ERROR("ParentFolder Find failed.findData:%s", qUtf8Printable(table.description()));
                throw RunEnded{};
            }
            // A copy, not a reference: a repair step further down changes the table, which could
            // leave a reference into it dangling.
            IMPED_FolderInfo record = found.value();
            // The folder may have got another name on disk. Writing it back matters because a
            // continued run builds the root path from this field.
            if (fi == 0) folder.FolderName = QFileInfo(record.newFolderPath).fileName();
            if (!record.newDBFolderName.isEmpty()) keptRootName = record.newDBFolderName;
            folder.ImpFolderId = record.newFolderID;
            folder.ImpResult = 0;
            // Probed once, at the folder without a parent, and used for the folders that follow.
            if (folder.ParentExpFolderId.isEmpty())
                caseSensitive = checkIsSystemCaseSensitive(record.newFolderPath);
            for (qsizetype ci = 0; ci < folder.Contents.size(); ++ci) {
                // The break leaves only the contents loop; stopRun is what ends the folder loop as
                // well.
                if (askStop()) {
                    stopRun = true;
                    break;
                }
                Data_Content& content = folder.Contents[ci];
                // Cleared for each content, so that one failure does not make the next content
                // fail at once in importOneContent.
                status = ActErr_OK;
                const int64_t start = steadyMs();
                QString titlePath = join(record.newFolderPath, content.ContentName);
                // Shortens the path shown to the user to the part below the import folder and puts
                // the kept root name back. With "/dst" as import folder, "/dst/Work(1)/Memo"
                // becomes "/Work(1)/Memo", and with "Work" kept, "/Work/Memo". At least two parts
                // are required, or the content's own name would be replaced.
                if (titlePath.size() > importFolder.size() && titlePath.startsWith(importFolder)) {
                    titlePath = titlePath.mid(importFolder.size());
                    QStringList parts = titlePath.split(u'/', Qt::SkipEmptyParts);
                    if (parts.size() >= 2 && !keptRootName.isEmpty()) parts[0] = keptRootName;
                    titlePath = u'/' + parts.join(u'/');
                }
                QVariantMap details{{"CONTENT_TITLE", titlePath}};
                // Results 1 and 2 were imported by an earlier run; 3, a failure, is tried again.
                // Skipped contents still count as processed, so the progress starts where the
                // earlier run stopped.
                if (content.ImpResult == 1 || content.ImpResult == 2) {
                    ++processed;
                    ++skipped;
                } else {
                    // The folder is repaired only when a content still has to go into it, so a
                    // folder whose contents were all imported is left alone. The repair can bring
                    // a new id and path, hence the fresh lookup and the update of ImpFolderId.
                    if (isContinue && record.Reopen_isNotExist) {
                        takeStep(
                            DBController::importData_Repair_ParentFolder(
                                folder.ExpFolderId, record.newFolderID, record.newFolderPath, *roots, table),
                            folder.ExpFolderId);
                        const auto again = table.folders.find(folder.ExpFolderId);
                        if (again == table.folders.end()) {
                            QVLOG_ERROR("ParentFolder Find failed.findData:%s",
                                        qUtf8Printable(table.description()));
                            throw RunEnded{};
                        }
                        record = again.value();
                        folder.ImpFolderId = record.newFolderID;
                    }
                    // Does not end the run: importOneContent hands this status straight back, and
                    // the content is listed as failed like any other.
                    if (record.isPathOverLengthErr) {
                        QVLOG_ERROR("Parent Folder Create Error.Path:%s",
                                    qUtf8Printable(record.newFolderPath));
                        status = ActErr_OverMaxLength;
                    }
                    const QString newID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
                    const QString work = join(Common::getTempFolder(), newID);
                    QDir().mkpath(work);
                    status =
                        importOneContent(content, newID, work, record, caseSensitive,
                                         summary.IsExportMetaInfo, importDate, status, outFiles, failedTags,
                                         status == ActErr_OK ? serialsOf(record.newFolderPath) : nullptr);
                    // This removes the parent of the work folder, the whole temp folder, after
                    // success and failure alike. Nothing kept there outlives a content; mkpath
                    // creates it again for the next one, and the result file is written there only
                    // after the loop.
                    QDir(QFileInfo(work).path()).removeRecursively();
                    if (status != ActErr_OK) {
                        content.ImpResult = 3;
                        failedContents << titlePath;
                    } else {
                        content.ImpContentId = newID;
                        // A 2 set by importOneContent for failed tags must survive here.
                        if (content.ImpResult != 2) content.ImpResult = 1;
                        const auto image = FileHandler::getImageFilesSize({newID}, {});
                        if (image.actRes != ActErr_OK)
                            QVLOG_WARN("%s getImageFilesSize failed", qUtf8Printable(newID));
                        const auto managed = FileHandler::getManagedFilesSize(
                            {newID}, DBController::getContentTypeByContentID(newID).value_or(0), false, {});
                        if (managed.actRes != ActErr_OK)
                            QVLOG_WARN("%s getManagedFilesSize failed", qUtf8Printable(newID));
                        // Only imported contents are subtracted. checkImpContinue later measures
                        // the free space against what remains.
                        imageRemaining -= image.size;
                        managedRemaining -= managed.size;
                    }
                    ++processed;
                    ++handledInRun;
                    totalMs += steadyMs() - start;
                }
                const int64_t now = steadyMs();
                if (progress && !(isCancel && isCancel()) && !(isPause && isPause())) {
                    // Reports come at least 101 ms apart, but the last content is reported
                    // whatever the interval.
                    if (now - lastReport >= 101 || processed >= total) {
                        // The estimate rests on contents tried in this run, as skipped ones took
                        // no time. With a total of 100, 40 processed and 30 skipped, the time of
                        // 10 contents is projected onto the other 60. It is shown only once more
                        // than 3 are processed.
                        const int64_t step = processed - skipped;
                        const int64_t rest = getRestTime(step, total - processed, totalMs);
                        if (processed > 3 && rest >= 0)
                            details.insert(QStringLiteral("REST_TIME"), qint64(rest));
                        details.insert(QStringLiteral("CONTENT_RESULT"), qint64(status));
                        progress(processed, total, details);
                        lastReport = now;
                    }
                }
                holdHook(handledInRun, held, isCancel, userPause);
                // Not asked after a folder's last content; the next folder's start does that. A
                // stop that arrives after the very last content of the run therefore leaves status
                // as it is.
                if (ci + 1 < folder.Contents.size() && askStop()) {
                    stopRun = true;
                    break;
                }
                // Catches a full disk on the folder's last content, where the check above is not
                // made.
                if (status == ActErr_OutOfDisk) {
                    QVLOG_ERROR("unzip content disk full");
                    stopRun = true;
                    break;
                }
            }
        }
    } catch (const RunEnded&) {
        // Both handlers only note the code and fall through, so the results gathered so far are
        // still handed out and the continue file can be written.
        storeError = ActErr_JSONDATA;
    } catch (const DBFacadeError& e) {
        QVLOG_ERROR("%s", e.what());
        storeError = ActErr_DBCoreDataError;
    }
    info.set("_outFolders", outFolders);
    info.set("_outFiles", outFiles);
    // The recorded sizes and the measured ones can differ: 500 left and 520 imported is stored as
    // 0, not as -20.
    importSummary.ImageFileRemainingSize = std::max<int64_t>(0, imageRemaining);
    importSummary.ManagedFileRemainingSize = std::max<int64_t>(0, managedRemaining);
    // A store failure ends the run with its code; what was imported so far can be continued.
    const bool paused = storeError != ActErr_OK || (isPause && isPause()) || status == ActErr_PauseOK ||
                        status == ActErr_OutOfDisk;
    // The file is written only if this action has something to go on from, and a cancel rules it
    // out even when a pause or an error came too.
    if ((!outFiles.isEmpty() || !outFolders.isEmpty()) && paused && !(isCancel && isCancel())) {
        if (!JSONHandler::writeDicToJSON(FileUtility::getUserImportInfoPath(true), exportInfo.toDicImport()))
            QVLOG_ERROR("writeImportResultToJSON failed.ret:%lld", qlonglong(ActErr_FileWriteError));
    } else if (status == ActErr_OK && QFileInfo::exists(continuePath)) {
        FileUtility::deleteFile(continuePath);
    }
    if (!failedContents.isEmpty() || !failedTags.isEmpty()) {
        if (const auto file =
                FileHandler::WriteImportResInfoFile(failedContents, failedTags, Common::getTempFolder()))
            info.set("_outImportInfoFile", *file);
    }
    // The order sets the priority: a store failure hides the other codes, and a full disk is
    // passed on as the code the user can continue from. The status of a failed last content is not
    // returned, since such failures are in the result file.
    if (storeError != ActErr_OK) return storeError;
    if (status == ActErr_OutOfDisk) {
        QVLOG_ERROR("Import disk full!suport pause");
        return ActErr_ImportDiskFull;
    }
    // The executor tells a stop by the user from the end of the run by these two.
    if (status == ActErr_CancelOK || status == ActErr_PauseOK) return status;
    return ActErr_OK;
}

// Answers 0 for nothing to continue, 1 for ready, 2 for an unusable record or a missing archive, 3
// for a missing destination and 4 for too little space. A file that cannot be read as JSON counts
// as 0; one that reads but does not fit the record gives 2.
int32_t FolderOperate::checkImpContinue(ActionInfo&) {
    const QString path = FileUtility::getUserImportInfoPath(false);
    if (!QFileInfo::exists(path)) {
        QVLOG_WARN("No pause File");
        return 0;
    }
    JsonData_ExportInfo record;
    const auto dic = JSONHandler::readDicInfoFromJSON(path);
    if (!dic) return 0;
    if (!record.fromDic(dic)) return 2;
    const double current = DBController::getDBVersion();
    // Compared as float, so differences beyond float precision, such as 1.1 against 1.10000000001,
    // do not count as a database update.
    if (float(current) != float(record.ExportSummary.DBVersion)) {
        QVLOG_ERROR("DB update.cur:%f pre:%f", current, record.ExportSummary.DBVersion);
        return 0;
    }
    if (record.ExportData.isEmpty() || record.ExportData.first().Folders.isEmpty() ||
        !QFileInfo::exists(record.ExportSummary.ExportZipPath)) {
        QVLOG_ERROR("Error JSON Data.path:%s zip:%s", qUtf8Printable(path),
                    qUtf8Printable(record.ExportSummary.ExportZipPath));
        return 2;
    }
    const QString destination = record.ExportData.first().ImportFolder;
    // Import type 1 is set when a destination object was chosen, so the store must still know that
    // folder. For other types it is enough that the directory exists.
    const bool known =
        record.ImportSummary.ImportType != 1 || DBController::getFolderId(destination).has_value();
    if (!known || !QFileInfo(destination).isDir()) {
        QVLOG_ERROR("No Folder.path:%s", qUtf8Printable(destination));
        return 3;
    }
    if (FileHandler::checkSizeBeforeImport(record.ImportSummary.ImageFileRemainingSize,
                                           record.ImportSummary.ManagedFileRemainingSize,
                                           destination) == ActErr_OK)
        return 1;
    QVLOG_ERROR("Disk Full.path:%s", qUtf8Printable(destination));
    return 4;
}

// Returns ActErr_OK for three outcomes told apart by _outMergeKind: 0 for the home folder merging
// with itself, 1 for a name already taken, and not set when there is no clash. _outNewFolderName
// starts as the archive's root name and changes only on a clash.
ActionErr FolderOperate::checkMergeState(ActionInfo& info, const Probe&) {
    const QVariant infoPath = info.value("_inExportInfoPath");
    JsonData_ExportInfo record;
    const auto dic = infoPath.typeId() == QMetaType::QString
                         ? JSONHandler::readDicInfoFromJSON(infoPath.toString())
                         : std::nullopt;
    if (!dic || !record.fromDic(dic) || record.ExportData.isEmpty() ||
        record.ExportData.first().Folders.isEmpty()) {
        QVLOG_ERROR("readExportInfoFromJSON Failed!");
        return ActErr_JSONDATA;
    }
    const QString rootName = record.ExportData.first().Folders.first().FolderName;
    info.set("_outNewFolderName", rootName);
    QString destination;
    const QVariant dstPath = info.value("_inDstFolderPath");
    if (dstPath.typeId() == QMetaType::QString) {
        if (record.ImportSummary.ImportType == 0 && record.ExportSummary.ExportFolderType == 1 &&
            record.ExportSummary.ExportRelativeFolderPath.split(u'/', Qt::SkipEmptyParts).size() == 1) {
            QVLOG_WARN("Quvindra Zove Merge!");
            info.set("_outMergeKind", qint32(0));
            return ActErr_OK;
        }
        destination = dstPath.toString();
    } else {
        const QVariant obj = info.value("_inDstFolderObjID");
        if (obj.typeId() == QMetaType::QString)
            destination = DBController::getFolderPathByObjID(obj.toString()).value_or(QString());
    }
    if (destination.isEmpty()) {
        QVLOG_ERROR("DB no exist.");
        return ActErr_DBFolderNotExist;
    }
    // Checked before the join, where ".." would turn the candidate into the destination's parent.
    if (!checkFolderNameValid(rootName) || rootName == u"..") {
        QVLOG_ERROR("readExportInfoFromJSON Failed!");
        return ActErr_JSONDATA;
    }
    const QString candidate = join(destination, rootName);
    QStringList names;
    bool inStore = false;
    try {
        // When the store knows the candidate, the registered sibling names are collected too, so
        // the proposed name also avoids folders that exist only as records.
        if (DBController::getFolderId(candidate)) {
            inStore = true;
            names << rootName;
            const auto all = FileUtility::getRegisteredSubNamesInFolder(destination, true);
            names << all;
        }
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        return ActErr_DBCoreDataError;
    }
    // Either place is enough for a clash: a folder on disk that the store does not know also gets
    // kind 1, with an empty name list.
    if (!inStore && !FileUtility::isPathExists(candidate)) return ActErr_OK;
    info.set("_outMergeKind", qint32(1));
    info.set("_outNewFolderName", QFileInfo(FileUtility::getNewFolderPath(candidate, names)).fileName());
    return ActErr_OK;
}

} // namespace qv::reg
