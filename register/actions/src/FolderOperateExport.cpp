// The user-data export run: a folder tree of the store with its contents into one archive, written
// under the archive's name with "~" and put in place only when complete; a pause or a full disk
// leaves the export information file from which a later run continues. Also the checks the export
// wizard asks before: whether a paused export can go on and how much an export will write.

#include "AIController.h"
#include "DBController.h"
#include "FileAttributes.h"
#include "FileNames.h"
#include "FolderOperate.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"
#include "register/files/ZipHandler.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/Entities.h"
#include "QVLog/QVLog.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <cstdio>

namespace qv::reg {

namespace {

// Guards g_clock, which setClock may replace while a run on another thread reads it through
// clockMs.
std::mutex g_clockMutex;
FolderOperate::Clock g_clock;

// Joins two path parts through cleanPath, so a b that starts with a slash is fine: "B" and "/C/D"
// give "B//C/D", cleaned to "B/C/D". An empty b or a lone "/" means the folder itself and returns
// a unchanged.
QString joinComponents(const QString& a, const QString& b) {
    if (b.isEmpty() || b == u"/") return a;
    return QDir::cleanPath(a + u'/' + b);
}

// Cuts the first occurrence of part out of text, case-sensitively; text that does not contain it
// comes back whole. The export uses it to make paths relative: "/s/A/B/C" without "/s/A/B" leaves
// "/C", and a folder taken from itself leaves "", which joinComponents accepts.
QString removeFirst(const QString& text, const QString& part) {
    if (part.isEmpty()) return text;
    QString out = text;
    const qsizetype at = out.indexOf(part);
    if (at >= 0) out.remove(at, part.size());
    return out;
}

// The content's record file; (document type, error).
std::pair<int64_t, ActionErr> writeSingleContentToJSON(const QString& jsonPath, const QString& contentID) {
    const auto dic = DBController::getContentInfoFromDB(contentID);
    if (!dic) return {0, ActErr_DBCoreDataError};
    if (!JSONHandler::writeDicToJSON(jsonPath, *dic)) return {0, ActErr_FileWriteError};
    // A record without DocType yields 0 here, a value for which learnedTextTravels answers false,
    // so such a content goes out without SearchInfo.json.
    return {dic->value(QStringLiteral("DocType")).toLongLong(), ActErr_OK};
}

// Decides whether a content gets a SearchInfo.json. Type 1 does unconditionally; types 3 and 4
// need an object ID and a known process status without the AIOCRExtracting bit, so text still
// being extracted is not exported half done. An unreadable status counts as no.
bool learnedTextTravels(int64_t docType, const QString& contentID) {
    if (docType == 1) return true;
    if (docType != 3 && docType != 4) return false;
    if (!DBController::getObjIDByContentID(contentID)) return false;
    const auto status = DBController::getProcessStatusByContentID(contentID);
    return status && !(*status & db::QVContentProcessStatus::AIOCRExtracting);
}

} // namespace

namespace {
// The number of contents after which holdHook waits. The export passes counts that start at 1, so
// the initial -1 matches none and the hook stays off until setHoldAfterContents is called.
std::atomic<int64_t> g_holdAfter{-1};
} // namespace

void FolderOperate::setHoldAfterContents(int64_t contents) {
    g_holdAfter = contents;
}

// Stops the run after a chosen number of contents until a cancel or pause is asked for. It returns
// no result: the caller's loop finds the request itself at its next stop check. The caller owns
// held, which limits the wait to one per run.
void FolderOperate::holdHook(int64_t handledInRun, bool& held, const Probe& isCancel,
                             const Probe& userPause) {
    if (held || handledInRun != g_holdAfter.load()) return;
    held = true;
    // Bounded, so that a test that never asks leaves no engine behind.
    QDeadlineTimer deadline(std::chrono::minutes(5));
    // Polls every 5 ms. Either probe may be empty, hence the test before each call; with both
    // empty the deadline alone ends the wait.
    while (!(isCancel && isCancel()) && !(userPause && userPause()) && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void FolderOperate::setClock(Clock clock) {
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

// Milliseconds for measuring durations, from the clock given to setClock or else from a timer
// started at the first call that needs it. The origin is arbitrary, so use differences between two
// readings and not the value as a time of day.
int64_t FolderOperate::clockMs() {
    FolderOperate::Clock clock;
    {
        // The function is copied under the lock and called after its release, so a clock that
        // itself calls setClock does not deadlock.
        std::lock_guard lock(g_clockMutex);
        clock = g_clock;
    }
    if (clock) return clock();
    // A function-local static is initialised once even when several threads arrive together, so
    // they all share the same origin.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

namespace {
int64_t nowMs() {
    return FolderOperate::clockMs();
}
} // namespace

// Works out what is still to be exported: reads the folder tree from the database again and drops
// the contents the pause record lists as done. With a record that has folders, its first folder
// replaces expFolderObjID as the root. Folders with nothing left stay in the plan with empty
// Contents. Both lists are filled only with ActErr_OK; the other returns leave them empty, so
// check actionErr before dereferencing.
FolderOperate::ExportPlan
FolderOperate::exportContinueDataArrange(const std::optional<JsonData_ExportInfo>& pauseExportInfo,
                                         const std::optional<QString>& expFolderObjID, const Probe& isCancel,
                                         const Probe& isPause) {
    QVLOG_NOTICE("exportContinueDataArrange start");
    // Cancel is asked before pause, so it wins when both are set. An empty result means carry on.
    auto stop = [&]() -> std::optional<ActionErr> {
        if (isCancel && isCancel()) {
            QVLOG_WARN("User Cancel");
            return ActErr_CancelOK;
        }
        if (isPause && isPause()) {
            QVLOG_WARN("User Pause");
            return ActErr_PauseOK;
        }
        return std::nullopt;
    };
    std::optional<QString> folderObjID = expFolderObjID;
    // IDs already in the archive, gathered from all recorded folders; a set, because each content
    // in the tree is looked up in it.
    QSet<QString> exported;
    if (pauseExportInfo && !pauseExportInfo->ExportData.isEmpty() &&
        !pauseExportInfo->ExportData.first().Folders.isEmpty()) {
        const QList<Data_Folder>& folders = pauseExportInfo->ExportData.first().Folders;
        for (qsizetype i = 0; i < folders.size(); ++i) {
            if (const auto s = stop()) return {*s, {}, {}};
            for (const Data_Content& c : folders[i].Contents)
                exported.insert(c.ExpContentId);
            // The first recorded folder is the root of the export, and checkExpContinue relies on
            // the same order. Whoever changes how the folder list is built must keep the root in
            // front, or a continued run would read a different tree.
            if (i == 0) {
                folderObjID = DBController::getObjIDByFolderID(folders[i].ExpFolderId);
                if (!folderObjID) {
                    QVLOG_ERROR("DB Data Error!");
                    return {ActErr_DBCoreDataError, {}, {}};
                }
            }
        }
    } else if (!folderObjID) {
        QVLOG_ERROR("DB Data Error!");
        return {ActErr_DBCoreDataError, {}, {}};
    }
    const DBController::ExportDatas data = DBController::getExportDatasInFolder(folderObjID);
    if (!data.folderInfoDics || !data.contentIDs) {
        QVLOG_ERROR("DB Data Error!");
        return {ActErr_DBCoreDataError, {}, {}};
    }
    ExportPlan plan{ActErr_OK, QList<Data_Folder>(), QList<std::pair<QString, int64_t>>()};
    for (const QVariant& v : *data.folderInfoDics) {
        if (const auto s = stop()) return {*s, {}, {}};
        const QVariantMap f = v.toMap();
        // Tests for a stored QString, not for something convertible to one. A missing key gives an
        // invalid variant and fails too, so absent and mistyped fields both end as a data error.
        auto isText = [&](const QVariantMap& m, const char* key) {
            return m.value(QLatin1String(key)).typeId() == QMetaType::QString;
        };
        if (!isText(f, "FolderId") || !isText(f, "FolderName") || !isText(f, "ParentFolderId") ||
            !isText(f, "IndexPath") ||
            f.value(QStringLiteral("Contents")).typeId() != QMetaType::QVariantList) {
            QVLOG_ERROR("DB Data Error!dicInfo:%s", qUtf8Printable(QDebug::toString(f)));
            return {ActErr_DBCoreDataError, {}, {}};
        }
        Data_Folder folder;
        folder.ExpFolderId = f.value(QStringLiteral("FolderId")).toString();
        folder.FolderName = f.value(QStringLiteral("FolderName")).toString();
        folder.ParentExpFolderId = f.value(QStringLiteral("ParentFolderId")).toString();
        folder.tmpExpFolderPath = db::pathForFileURL(f.value(QStringLiteral("IndexPath")).toString());
        // Trailing slashes go so that "/s/A/" and "/s/A" give the same relative path later. The
        // size test keeps a bare "/" from becoming empty.
        while (folder.tmpExpFolderPath.size() > 1 && folder.tmpExpFolderPath.endsWith(u'/'))
            folder.tmpExpFolderPath.chop(1);
        for (const QVariant& cv : f.value(QStringLiteral("Contents")).toList()) {
            if (const auto s = stop()) return {*s, {}, {}};
            const QVariantMap c = cv.toMap();
            if (!isText(c, "ID") || !isText(c, "Title") ||
                !c.value(QStringLiteral("DocType")).canConvert<qlonglong>()) {
                QVLOG_ERROR("DB Data Error!dicInfo:%s", qUtf8Printable(QDebug::toString(c)));
                return {ActErr_DBCoreDataError, {}, {}};
            }
            const QString id = c.value(QStringLiteral("ID")).toString();
            // Skipped contents are missing from both lists, so the size check and the total
            // computed from the plan cover the remaining ones alone.
            if (exported.contains(id)) continue;
            Data_Content content;
            content.ExpContentId = id;
            content.ContentName = c.value(QStringLiteral("Title")).toString();
            folder.Contents.append(content);
            plan.contentIDAndTypeDic->append({id, c.value(QStringLiteral("DocType")).toLongLong()});
        }
        plan.exportFolderData->append(folder);
    }
    QVLOG_NOTICE("exportContinueDataArrange end");
    return plan;
}

// Runs in phases: summary from the pause record or the database, plan, size check, opening the
// working archive, one step per content, then either a pause record or the closing record and the
// rename. Inside the loops a problem is kept in state rather than returned, so that the clean-up,
// the record and zipClose after them still run.
ActionErr FolderOperate::contentExpImp_Export(ActionInfo& info,
                                              const std::optional<JsonData_ExportInfo>& pauseExportInfo,
                                              const DataProgress& progress, const Probe& isCancel,
                                              const Probe& userPause) {
    QVLOG_NOTICE("export:导出数据");
    // Counts the contents handled in this run, failed ones included, and starts at 0 in a
    // continued run as well; exportedCount is the figure that spans runs.
    int64_t handledInRun = 0;
    const Probe& isPause = userPause;
    bool held = false;
    Data_ImportSummary importSummary;
    Data_ExportSummary summary;
    QList<Data_Folder> exported;
    summary.ExportDate = JSONHandler::getDateString(QDateTime::currentDateTimeUtc());
    const QVariant folderObjIDValue = info.value("_inFolderObjID");
    const std::optional<QString> folderObjID = folderObjIDValue.typeId() == QMetaType::QString
                                                   ? std::optional(folderObjIDValue.toString())
                                                   : std::nullopt;
    // Both hold the contents done by earlier runs. startCount feeds the total and the displayed
    // progress; recordedCount is taken off again for the time estimate, which must rest on this
    // run's work.
    int64_t startCount = 0;
    int64_t recordedCount = 0;
    if (pauseExportInfo) {
        QVLOG_NOTICE("再开情报处理");
        if (!pauseExportInfo->ExportData.isEmpty()) exported = pauseExportInfo->ExportData.first().Folders;
        // A continued run takes folder, archive path and options from the record and ignores the
        // matching inputs in info, so it goes on with the archive it began.
        summary = pauseExportInfo->ExportSummary;
        importSummary = pauseExportInfo->ImportSummary;
        startCount = recordedCount = summary.ExportContentNum;
    } else {
        QVLOG_NOTICE("新规情报处理");
        const auto roots = DBController::getAllRootResultsInfo();
        if (!roots) {
            QVLOG_WARN("DB Error!Search Root Folder Failed!");
            return ActErr_DBCoreDataError;
        }
        const auto folder = folderObjID ? DBController::getFolderDicInfoByObjID(*folderObjID) : std::nullopt;
        if (folder && folder->value(QStringLiteral("indexPath")).typeId() == QMetaType::QString &&
            folder->contains(QStringLiteral("folderType"))) {
            summary.ExportRelativeFolderPath.clear();
            summary.ExportFolderType = folder->value(QStringLiteral("folderType")).toLongLong();
            summary.ExportAbsoluteFolderPath = folder->value(QStringLiteral("indexPath")).toString();
            // Looks for the store root that contains the export folder and swaps that root's path
            // for a display name. With root "/s/R", alias "Docs" and export folder "/s/R/A/B", the
            // rest is "/A/B" and the result "Docs/A/B"; exporting the root itself gives "Docs".
            for (const QVariant& r : *roots) {
                const QVariantMap root = r.toMap();
                const QString index = root.value(QStringLiteral("indexPath")).toString();
                const QString rootID = root.value(QStringLiteral("folderId")).toString();
                if (index.isEmpty() || rootID.isEmpty()) continue;
                QString rootPath = db::pathForFileURL(index);
                while (rootPath.size() > 1 && rootPath.endsWith(u'/'))
                    rootPath.chop(1);
                if (rootPath.isEmpty()) continue;
                const FolderRelationShip rel =
                    getFolderRelationShip(rootPath, summary.ExportAbsoluteFolderPath);
                if (rel != FolderRelationShip::Equal && rel != FolderRelationShip::ParentToChild) continue;
                // The relation found above does not by itself prove that the root's text occurs in
                // the path, and removeFirst works on text. Without a match the relative path stays
                // empty.
                if (!summary.ExportAbsoluteFolderPath.contains(rootPath)) break;
                const QString rest = removeFirst(summary.ExportAbsoluteFolderPath, rootPath);
                QString display;
                if (summary.ExportFolderType == 1) {
                    display = QStringLiteral("Quvindra Zove");
                } else if (const auto alias = DBController::getAliasFolderDicInfoByRootID(rootID);
                           alias && !alias->value(QStringLiteral("name")).toString().isEmpty()) {
                    display = alias->value(QStringLiteral("name")).toString();
                } else {
                    // Last choice when the root has no alias or an empty one: the folder's own
                    // name on disk. It works because trailing slashes were removed above;
                    // fileName() of a path ending in "/" is empty.
                    display = QFileInfo(rootPath).fileName();
                }
                summary.ExportRelativeFolderPath = joinComponents(display, rest);
                break;
            }
            summary.IsExportMetaInfo = info.value("_inExportMetaInfo").toLongLong();
            summary.ExportZipPath = info.value("_inFilePath").toString();
            if (isUserChildFolder(summary.ExportAbsoluteFolderPath)) summary.IsCurrentUserNameFolder = 1;
        }
    }
    // Lies in the same folder as the final archive, which lets the closing rename stay within one
    // file system. checkExpContinue builds the name in the same way, so the suffix must change in
    // both places.
    const QString workingPath = summary.ExportZipPath + u'~';
    const ExportPlan plan = exportContinueDataArrange(pauseExportInfo, folderObjID, isCancel, isPause);
    if (plan.actionErr != ActErr_OK) {
        QVLOG_ERROR("Error!. ret:%lld", qlonglong(plan.actionErr));
        return plan.actionErr;
    }
    // The plan holds only what is left, so earlier contents are added back: 40 done and 60 planned
    // show as 40 of 100 from the first report.
    const int64_t total = startCount + int64_t(plan.contentIDAndTypeDic->size());
    // With _inIsContinue set, the sizes in the record are kept as they are; otherwise they are
    // measured anew for the planned contents.
    if (!info.value("_inIsContinue").toBool()) {
        const FileHandler::ExportSizes sizes =
            FileHandler::checkSizeBeforeExport(*plan.contentIDAndTypeDic, workingPath, isCancel, isPause);
        if (sizes.actRes != ActErr_OK) {
            QVLOG_ERROR("Error!. ret:%lld", qlonglong(sizes.actRes));
            return sizes.actRes;
        }
        summary.ExportImageFileTotalSize = summary.ImageFileRemainingSize = sizes.imageFilesSizeForExport;
        summary.ExportManagedFileTotalSize = summary.ManagedFileRemainingSize =
            sizes.manageFilesSizeForExport;
        importSummary.ImageFileRemainingSize = sizes.imageFilesSizeForImport;
        importSummary.ManagedFileRemainingSize = sizes.manageFilesSizeForImport;
        // The new measurement leaves out what is already in the archive, but an import has to read
        // that as well. It is the recorded total minus the recorded remainder: 100 and 30 add 70.
        // The figures come from pauseExportInfo because those in summary have just been
        // overwritten.
        if (pauseExportInfo) {
            importSummary.ImageFileRemainingSize += pauseExportInfo->ExportSummary.ExportImageFileTotalSize -
                                                    pauseExportInfo->ExportSummary.ImageFileRemainingSize;
            importSummary.ManagedFileRemainingSize +=
                pauseExportInfo->ExportSummary.ExportManagedFileTotalSize -
                pauseExportInfo->ExportSummary.ManagedFileRemainingSize;
        }
    }
    const QList<Data_Folder> toExport = *plan.exportFolderData;
    if (progress) progress(startCount, total, std::nullopt);
    QVLOG_NOTICE("Export Start");
    // A new export starts its working archive afresh; the user's archive at the final path stays
    // until the new one is complete.
    if (!ZipHandler::zipOpen(workingPath, pauseExportInfo.has_value())) {
        QVLOG_ERROR("Zip File Failed.path%s", qUtf8Printable(workingPath));
        ZipHandler::zipClose();
        return ActErr_ZIP_FailedOpenZipFile;
    }
    // The old record goes only after the archive has opened, so a failed open can still be
    // continued. From here its counts would no longer match the archive; a pause or a full disk
    // writes a new one.
    const QString infoPath = FileUtility::getUserExportInfoPath(false);
    if (QFileInfo::exists(infoPath)) FileUtility::deleteFile(infoPath);
    // The last part of the display path, "B" for "Docs/A/B"; the measured relative paths start
    // with it.
    const QString relativeRoot = QFileInfo(summary.ExportRelativeFolderPath).fileName();
    const QString archiveFolder = QFileInfo(workingPath).path();
    const QString runTemp = Common::getTempFolder();

    ActionErr state = ActErr_OK;
    // exportedCount grows only when a content is in the archive and ends up in the record.
    // progressCount is for display: it also counts a failed content and stands still once a stop
    // has been asked for.
    int64_t exportedCount = startCount;
    int64_t progressCount = startCount;
    int64_t totalMs = 0;
    int64_t lastReport = 0;
    // A cancel or pause asked for: its state (logged), none otherwise.
    auto userStop = [&]() -> std::optional<ActionErr> {
        if (isCancel && isCancel()) {
            QVLOG_WARN("User Cancel");
            return ActErr_CancelOK;
        }
        if (isPause && isPause()) {
            QVLOG_WARN("User Pause");
            return ActErr_PauseOK;
        }
        return std::nullopt;
    };
    for (const Data_Folder& source : toExport) {
        if (const auto stop = userStop()) {
            state = *stop;
            break;
        }
        if (state != ActErr_OK) break;
        // Collects only what this run finishes in the folder; earlier contents are joined to it
        // after the inner loop.
        Data_Folder folder;
        folder.ExpFolderId = source.ExpFolderId;
        folder.FolderName = source.FolderName;
        folder.ParentExpFolderId = source.ParentExpFolderId;
        // For the export folder "/s/A/B", the source "/s/A/B/C/D" leaves "/C/D" and becomes
        // "B/C/D", length 5; the export folder itself becomes "B". The maximum carries on from the
        // record in a continued run.
        const QString relFolder = joinComponents(
            relativeRoot, removeFirst(source.tmpExpFolderPath, summary.ExportAbsoluteFolderPath));
        summary.MaxRelativeFolderPathLength =
            std::max<int64_t>(summary.MaxRelativeFolderPathLength, relFolder.size());
        for (const Data_Content& content : source.Contents) {
            const int64_t start = nowMs();
            QVLOG_NOTICE("export: content导出");
            if (const auto stop = userStop()) {
                state = *stop;
                break;
            }
            // A failure in the content's own step does not leave the loop at once, so that its
            // temporary folder is removed and the content counted. The loop ends here on the next
            // turn; after a folder's last content, the check in the outer loop does it.
            if (state != ActErr_OK) {
                QVLOG_ERROR("出错时，退出循环");
                break;
            }
            const QString id = content.ExpContentId;
            // Measured again for each content, since the sizes serve twice: for the free space
            // check and, after success, to reduce the remaining amounts.
            const FileHandler::SizeResult image = FileHandler::getImageFilesSize({id}, isCancel);
            if (image.actRes != ActErr_OK) {
                QVLOG_ERROR("%s getImageFilesSize failed", qUtf8Printable(id));
                state = image.actRes;
                break;
            }
            const FileHandler::SizeResult managed = FileHandler::getManagedFilesSize({id}, 0, true, isCancel);
            if (managed.actRes != ActErr_OK) {
                QVLOG_ERROR("%s getManagedFilesSize failed", qUtf8Printable(id));
                state = managed.actRes;
                break;
            }
            // Checked before anything of this content is written, so a full disk stops the run
            // between two contents. With 500 free, 300 of images and 250 managed, 500 < 550 ends
            // it; exactly enough passes. ActErr_OutOfDisk is later treated like a pause and can be
            // continued.
            try {
                const int64_t free = FileHandler::freeSpaceOf(archiveFolder);
                if (free < image.size + managed.size) {
                    QVLOG_ERROR("Disk Full!path:%s", qUtf8Printable(archiveFolder));
                    state = ActErr_OutOfDisk;
                    break;
                }
            } catch (const FileError&) {
                // The free space cannot be read: the check is skipped.
            }
            // The content's own step.
            {
                // One temporary folder per content, named by its ID. The JSON files in it must
                // exist until zipContentFiles returns; it is removed afterwards whether or not the
                // step succeeded.
                const QString temp = runTemp + u'/' + id;
                QDir().mkpath(temp);
                QVLOG_NOTICE("export:ContentInfo.json作成");
                const QString infoJson = temp + QStringLiteral("/ContentInfo.json");
                const auto [docType, written] = writeSingleContentToJSON(infoJson, id);
                if (written != ActErr_OK) {
                    QVLOG_ERROR("writeJson failed.ret:%lld path:%s", qlonglong(written),
                                qUtf8Printable(infoJson));
                    // No break here: the following steps each test state and are skipped, and
                    // control still reaches the removal of the temporary folder.
                    state = written;
                }
                QVLOG_NOTICE("export:实际文件和管理文件的导出");
                QStringList files;
                if (state == ActErr_OK) {
                    files = DBController::getFullPathsByContentID(id);
                    // Only the longest path is made relative. With no files it stays empty, and
                    // joinComponents then returns relativeRoot alone.
                    QString longest;
                    for (const QString& f : files)
                        if (f.size() > longest.size()) longest = f;
                    const QString rel =
                        joinComponents(relativeRoot, removeFirst(longest, summary.ExportAbsoluteFolderPath));
                    summary.MaxRelativeFilePathLength =
                        std::max<int64_t>(summary.MaxRelativeFilePathLength, rel.size());
                }
                QVLOG_NOTICE("export:SearchInfo.json作成");
                // Stays empty when there is no learned text, or when exporting or writing it
                // fails. Such a failure is logged but leaves state alone, so the content is still
                // exported, just without its SearchInfo.json.
                QString searchJson;
                if (state == ActErr_OK && learnedTextTravels(docType, id)) {
                    const QString path = temp + QStringLiteral("/SearchInfo.json");
                    if (const auto text = AIController::shared().exportLearningText(id)) {
                        if (JSONHandler::writeDicToJSON(path, *text))
                            searchJson = path;
                        else
                            QVLOG_ERROR("writeJson AI failed.ret:%lld path:%s",
                                        qlonglong(ActErr_FileWriteError), qUtf8Printable(path));
                    } else {
                        QVLOG_ERROR("writeJson AI failed.ret:%lld path:%s", qlonglong(ActErr_AI_Failed),
                                    qUtf8Printable(path));
                    }
                }
                if (state == ActErr_OK) {
                    state = ZipHandler::zipContentFiles(id, docType, infoJson, searchJson, files);
                    if (state != ActErr_OK) QVLOG_ERROR("zipContentFiles failed.ret:%lld", qlonglong(state));
                }
                // Record, remaining sizes and count change together, and only after the content
                // has been zipped. A pause record written later therefore lists what went in, and
                // a continued run neither skips nor repeats a content.
                if (state == ActErr_OK) {
                    Data_Content done;
                    done.ExpContentId = id;
                    done.ContentName = content.ContentName;
                    folder.Contents.append(done);
                    summary.ImageFileRemainingSize -= image.size;
                    summary.ManagedFileRemainingSize -= managed.size;
                    ++exportedCount;
                }
                QDir(temp).removeRecursively();
                ++handledInRun;
            }
            const int64_t now = nowMs();
            // Sums the handling time alone: it includes the size checks but not the wait in
            // holdHook, which would spoil the estimate.
            totalMs += now - start;
            if (progress && !(isCancel && isCancel()) && !(isPause && isPause())) {
                ++progressCount;
                // Reports at most about every 100 ms, but lets the last content through
                // regardless, so the display reaches the total.
                if (now - lastReport > 100 || progressCount >= total) {
                    // Contents of this run only. Continued at 40 of 100, after 5 more
                    // progressCount is 45, step 5 and 55 remain, matched with the time those 5
                    // took. Below 4 the estimate is withheld, as there is too little to go by.
                    const int64_t step = progressCount - recordedCount;
                    const int64_t rest = getRestTime(step, total - progressCount, totalMs);
                    if (step < 4)
                        progress(progressCount, total, std::nullopt);
                    else
                        progress(progressCount, total, QVariantMap{{"REST_TIME", qint64(rest)}});
                    lastReport = now;
                }
            }
            // Comes after the report, so whoever waits for the hold has had the chance to see this
            // content's progress.
            holdHook(handledInRun, held, isCancel, userPause);
        }
        // A folder begun in an earlier run is already in the list: 3 recorded contents and 2 new
        // ones become one entry with 5. Others are appended, even when empty, which keeps the
        // whole tree in the record. A stop inside the inner loop also passes here, so a half-done
        // folder is recorded too.
        bool merged = false;
        for (Data_Folder& e : exported)
            if (e.ExpFolderId == folder.ExpFolderId) {
                e.Contents.append(folder.Contents);
                merged = true;
                break;
            }
        if (!merged) exported.append(folder);
    }
    QDir(runTemp).removeRecursively();
    QVLOG_NOTICE("export:ExportInfo.json作成");
    // A continued run reads this back as its startCount, so it must be the count over all runs.
    summary.ExportContentNum = exportedCount;
    // Writes the same structure for the pause record and for the ExportInfo.json in the archive.
    // It captures summary by reference, so changes made before the call, such as the zeroed
    // remainders below, are in the file.
    auto writeInfo = [&](const QString& path) -> ActionErr {
        JsonData_ExportInfo record;
        record.ExportSummary = summary;
        record.ImportSummary = importSummary;
        Data_ExportData data;
        data.Folders = exported;
        record.ExportData = {data};
        if (JSONHandler::writeDicToJSON(path, record.toDicExport())) return ActErr_OK;
        QVLOG_ERROR("writeJson failed.ret:%lld path:%s", qlonglong(ActErr_FileWriteError),
                    qUtf8Printable(path));
        return ActErr_FileWriteError;
    };
    // A pause noticed after the last content leaves nothing to continue: the archive is completed.
    const bool contentsLeft = exportedCount < total;
    // The list must not be empty because the first folder names the root to continue from. A new
    // run stopped before its first folder has nothing to resume and leaves through the next block,
    // without a record.
    if (!exported.isEmpty() &&
        (state == ActErr_PauseOK || state == ActErr_OutOfDisk || (isPause && isPause() && contentsLeft))) {
        QVLOG_WARN("Do Pause.code:%lld", qlonglong(state));
        writeInfo(FileUtility::getUserExportInfoPath(true));
        ZipHandler::zipClose();
        return state == ActErr_OK ? ActErr_PauseOK : state;
    }
    // Cancel and errors end here. The former record was deleted at the start and none is written,
    // so this run cannot be continued.
    if (state != ActErr_OK) {
        ZipHandler::zipClose();
        return state;
    }
    // Must precede writeInfo: the record inside a complete archive says that nothing is left to
    // export. The remaining sizes in importSummary stay, as the import has yet to do that work.
    summary.ImageFileRemainingSize = 0;
    summary.ManagedFileRemainingSize = 0;
    const QString infoFolder =
        Common::getTempFolder() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(infoFolder);
    const QString exportInfoJson = infoFolder + QStringLiteral("/ExportInfo.json");
    ActionErr result = writeInfo(exportInfoJson);
    if (result == ActErr_OK) result = ZipHandler::zipExportInfoJsonFile(exportInfoJson);
    // Removes the parent of infoFolder, that is the temporary folder itself, and so has to wait
    // until the JSON file has been zipped.
    QDir(QFileInfo(infoFolder).path()).removeRecursively();
    if (QFileInfo::exists(infoPath)) FileUtility::deleteFile(infoPath);
    // zipClose stands on the left of the && so that it runs even after an earlier failure; its own
    // failure replaces result only if that was still OK, which keeps the first error.
    if (!ZipHandler::zipClose() && result == ActErr_OK) result = ActErr_ZIP_FailedZipFile;
    // Leaves before the rename, so an archive with a failed record or a failed close stays under
    // its "~" name and the user's old archive is kept.
    if (result != ActErr_OK) return result;
    if (workingPath.endsWith(u'~') && !summary.ExportZipPath.isEmpty()) {
        // The complete archive replaces the user's old one in one step.
        if (std::rename(QFile::encodeName(workingPath).constData(),
                        QFile::encodeName(summary.ExportZipPath).constData()) != 0) {
            QVLOG_ERROR("move %s failed", qUtf8Printable(workingPath));
            return ActErr_FileWriteError;
        }
    }
    return result;
}

// Answers 1 when the paused export can go on, 0 when there is no readable record file or the
// database version has changed, 2 when the record, the working archive or the folder no longer
// fits, and 4 when isExpCanContinue refuses. The checks run in that order and the first that fails
// decides.
int32_t FolderOperate::checkExpContinue(ActionInfo&) {
    const auto dic = JSONHandler::readDicInfoFromJSON(FileUtility::getUserExportInfoPath(false));
    if (!dic) return 0;
    JsonData_ExportInfo record;
    if (!record.fromDic(dic)) return 2;
    const double current = DBController::getDBVersion();
    // Compared as float, so a tiny difference in the double read back from JSON does not count as
    // a new version: 1.1 and 1.1000000001 are the same float.
    if (float(current) != float(record.ExportSummary.DBVersion)) {
        QVLOG_ERROR("DB update.cur:%f pre:%f", current, record.ExportSummary.DBVersion);
        return 0;
    }
    const QString working = record.ExportSummary.ExportZipPath + u'~';
    if (!QFileInfo::exists(working)) {
        QVLOG_ERROR("zipFile not exist. zipFile:%s", qUtf8Printable(working));
        return 2;
    }
    const QString abs = record.ExportSummary.ExportAbsoluteFolderPath;
    // The two emptiness tests must stay in front, since first() on an empty list is not allowed.
    // The store must still give the path the recorded root's ID, so another folder now at that
    // path is refused, and the directory must exist on disk.
    const bool folderOK =
        !record.ExportData.isEmpty() && !record.ExportData.first().Folders.isEmpty() &&
        DBController::getFolderId(abs) == record.ExportData.first().Folders.first().ExpFolderId &&
        QFileInfo(abs).isDir();
    if (!folderOK) {
        QVLOG_ERROR("Error!expFolder:%s", qUtf8Printable(abs));
        return 2;
    }
    const ActionErr code = FileHandler::isExpCanContinue(
        record.ExportSummary.ImageFileRemainingSize, record.ExportSummary.ManagedFileRemainingSize, working);
    if (code == ActErr_OK) return 1;
    QVLOG_ERROR("Error!. ret:%lld", qlonglong(code));
    return 4;
}

// Adds up image and managed sizes over the folder's contents and returns them through actionInfo.
// A cancel noticed between contents sets both sizes to 0 and returns ActErr_OK, while one noticed
// at the start of a content's measurement returns ActErr_CancelOK and leaves the sums so far.
// _outContentCount keeps the full number in either case.
ActionErr FolderOperate::calculateSize(ActionInfo& actionInfo, const Probe& isCancel,
                                       const DataProgress& progress) {
    const QVariant objID = actionInfo.value("_inFolderObjID");
    if (objID.typeId() != QMetaType::QString) return ActErr_InfoError;
    const DBController::ExportDatas data = DBController::getExportDatasInFolder(objID.toString());
    if (!data.contentIDs) return data.folderInfoDics ? ActErr_OK : ActErr_DBCoreDataError;
    const int64_t total = data.contentIDs->size();
    QVariantMap details;
    if (progress) progress(0, total, details);
    actionInfo.set("_outContentCount", qint64(total));
    auto zero = [&] {
        actionInfo.set("_outContentFileSizes", qint64(0));
        actionInfo.set("_outContentManagedSizes", qint64(0));
        return ActErr_OK;
    };
    if (!data.folderInfoDics || data.folderInfoDics->isEmpty()) return ActErr_OK;
    if (isCancel && isCancel()) return zero();
    int64_t files = 0, managedSum = 0, handled = 0, totalMs = 0, lastReport = 0;
    // Avoids asking for a cancel again right after the check above; it turns false with the first
    // content, not the first folder, so leading empty folders do not change it.
    bool first = true;
    for (const QVariant& fv : *data.folderInfoDics) {
        if (!first && isCancel && isCancel()) return zero();
        const QVariant contents = fv.toMap().value(QStringLiteral("Contents"));
        if (contents.typeId() != QMetaType::QVariantList) {
            QVLOG_ERROR("DB Data Error!dicInfo:%s", qUtf8Printable(QDebug::toString(fv)));
            return ActErr_DBCoreDataError;
        }
        for (const QVariant& cv : contents.toList()) {
            if (!first && isCancel && isCancel()) return zero();
            first = false;
            const QVariantMap c = cv.toMap();
            if (c.value(QStringLiteral("ID")).typeId() != QMetaType::QString ||
                !c.contains(QStringLiteral("DocType"))) {
                QVLOG_ERROR("DB Data Error!dicInfo:%s", qUtf8Printable(QDebug::toString(c)));
                return ActErr_DBCoreDataError;
            }
            const QString id = c.value(QStringLiteral("ID")).toString();
            const int64_t start = nowMs();
            QVLOG_INFO("SizeCheck: export image files size start");
            if (isCancel && isCancel()) {
                QVLOG_ERROR("%s getImageFilesSize failed", qUtf8Printable(id));
                return ActErr_CancelOK;
            }
            // Gets an empty probe, so a cancel is not noticed inside this call; the check just
            // before it covers that. The managed size call below does receive isCancel.
            const FileHandler::SizeResult image = FileHandler::getImageFilesSize({id}, {});
            if (image.actRes != ActErr_OK) {
                QVLOG_ERROR("%s getImageFilesSize failed", qUtf8Printable(id));
                return image.actRes;
            }
            QVLOG_INFO("SizeCheck: export image files size end");
            const FileHandler::SizeResult managed = FileHandler::getManagedFilesSize(
                {id}, c.value(QStringLiteral("DocType")).toLongLong(), true, isCancel);
            if (managed.actRes != ActErr_OK) {
                QVLOG_ERROR("%s getManagedFilesSize failed", qUtf8Printable(id));
                return managed.actRes;
            }
            files += image.size;
            managedSum += managed.size;
            // Stored after each content and before the report, so a progress callback that reads
            // actionInfo finds the sums up to this content.
            actionInfo.set("_outContentFileSizes", qint64(files));
            actionInfo.set("_outContentManagedSizes", qint64(managedSum));
            const int64_t now = nowMs();
            totalMs += now - start;
            ++handled;
            // Same limit of about 100 ms as in the export, with the last content let through. From
            // the fourth on an estimate is added: 4 of 10 handled in 800 ms calls getRestTime(4,
            // 6, 800). The key then stays in details and is renewed at each report.
            if (progress && (now - lastReport > 100 || handled >= total)) {
                if (handled >= 4)
                    details.insert(QStringLiteral("REST_TIME"),
                                   qint64(getRestTime(handled, total - handled, totalMs)));
                progress(handled, total, details);
                lastReport = now;
            }
        }
    }
    return ActErr_OK;
}

} // namespace qv::reg
