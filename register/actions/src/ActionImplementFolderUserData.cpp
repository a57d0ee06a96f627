// The folder executor's user-data kinds: the export and import of archives around their runs (the
// information files of a paused run, the destination and its checks, the archive opened and closed)
// and the wizard's checks before them.

#include "AIController.h"
#include "ActionImplementFolder.h"
#include "DBController.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"
#include "register/files/ZipHandler.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFileInfo>

namespace qv::reg {

namespace {

// An empty path or a missing file counts as done, so callers can clean up without knowing how far
// an earlier run got.
void removeIfThere(const QString& path) {
    if (!path.isEmpty() && QFileInfo::exists(path)) FileUtility::deleteFile(path);
}

// Tells a field that is missing or not text (no value) from one that is an empty string;
// toString() alone gives an empty string for both. The import picks its destination by which field
// is present.
std::optional<QString> textField(const ActionInfo& record, const char* field) {
    const QVariant v = record.value(field);
    return v.typeId() == QMetaType::QString ? std::optional(v.toString()) : std::nullopt;
}

} // namespace

// Like progressRelay, but each report can also carry a map of extra data. It too copies the
// delegate pointer, and it is empty without a delegate.
FolderOperate::DataProgress ActionImplementFolder::dataProgressRelay() {
    if (!delegate) return {};
    ActionImplementDelegate* to = delegate;
    return [to](int64_t done, int64_t total, const std::optional<QVariantMap>& data) {
        to->actionProgressWithData(done, total, data);
    };
}

// Follows the convention of canceled(): it reports, then returns false so that the dispatcher adds
// nothing.
bool ActionImplementFolder::paused() {
    if (delegate) delegate->actionWasPaused(_parameter);
    return false;
}

bool ActionImplementFolder::userData(FolderActionType kind, ActionInfo& record) {
    // Reads the flag anew at each call, so a long check notices a cancel made while it runs; a
    // copied bool would keep its first value.
    const FolderOperate::Probe isCancel = [this] { return _cancelAction.load(); };
    switch (kind) {
    case FolderActionType::ContentsExport:
        return contentsExport(record);
    case FolderActionType::ContentsImport:
        return contentsImport(record);
    case FolderActionType::CheckImpPause:
        // The two continue checks have no failing outcome here: the answer goes into the record as
        // a number and the action finishes normally.
        record.set("_outContinueKind", qint32(FolderOperate::checkImpContinue(record)));
        return true;
    case FolderActionType::CheckExpPause:
        record.set("_outContinueKind", qint32(FolderOperate::checkExpContinue(record)));
        return true;
    case FolderActionType::CheckImpMerge: {
        const ActionErr code = FolderOperate::checkMergeState(record, isCancel);
        if (code != ActErr_OK) return fail("merge check failed", code), false;
        return true;
    }
    case FolderActionType::CalExpSize: {
        const ActionErr code = FolderOperate::calculateSize(record, isCancel, dataProgressRelay());
        // A canceled calculation counts as finished, not as canceled: both sizes are set to 0 so
        // that the record holds no partial sums.
        if (code == ActErr_CancelOK) {
            record.set("_outContentFileSizes", qint64(0));
            record.set("_outContentManagedSizes", qint64(0));
            return true;
        }
        if (code != ActErr_OK) return fail("size calculation failed", code), false;
        return true;
    }
    default:
        return fail("folder action without a home executor", ActErr_InfoError), false;
    }
}

// A fresh run clears what an earlier one left and takes the archive path from the record; a
// continued run takes it from the information file. How the run ends decides whether that file and
// the working file are kept for later.
bool ActionImplementFolder::contentsExport(ActionInfo& record) {
    QVLOG_NOTICE("Export: 1.Dazuからアクション情報取得");
    QVLOG_NOTICE("Export: 2.Export情报获取");
    const QString infoPath = FileUtility::getUserExportInfoPath(false);
    std::optional<JsonData_ExportInfo> pauseInfo;
    QString archivePath;
    if (record.value("_inIsContinue").toBool()) {
        const auto dic = JSONHandler::readDicInfoFromJSON(infoPath);
        JsonData_ExportInfo info;
        // Without readable information there is no archive path to go on with, so a continued
        // export stops before touching a file.
        if (!dic || !info.fromDic(dic)) {
            QVLOG_ERROR("can`t pause. filepath:%s", qUtf8Printable(infoPath));
            return fail("export information unreadable", ActErr_JSONDATA), false;
        }
        archivePath = info.ExportSummary.ExportZipPath;
        pauseInfo = info;
    } else {
        QVLOG_NOTICE("Export: 2.清除前回中断情报");
        // Read before it is deleted, since it names the earlier run's working file, which may lie
        // in another folder than the new archive. An empty path is passed over, or the name to
        // delete would be just "~".
        if (const auto dic = JSONHandler::readDicInfoFromJSON(infoPath)) {
            JsonData_ExportInfo earlier;
            if (earlier.fromDic(dic) && !earlier.ExportSummary.ExportZipPath.isEmpty())
                removeIfThere(earlier.ExportSummary.ExportZipPath + u'~');
        }
        removeIfThere(infoPath);
        archivePath = record.value("_inFilePath").toString();
    }
    QVLOG_NOTICE("Export: 3.Size和权限检查");
    // The working file is the archive path with a tilde added: "/b/data.zip" gives "/b/data.zip~".
    // The checks below look at its folder, "/b", as the file itself need not exist yet.
    const QString working = archivePath + u'~';
    const QString folder = QFileInfo(working).path();
    if (!QFileInfo(folder).isDir()) {
        QVLOG_ERROR("Folder No exist. folderPath:%s", qUtf8Printable(folder));
        return fail("export folder missing", ActErr_FolderNotExist), false;
    }
    if (!FileHandler::isAccessible(folder, true)) {
        QVLOG_ERROR("Access Error! path%s", qUtf8Printable(folder));
        return fail("export folder not writable", ActErr_FolderAccessError), false;
    }
    QVLOG_NOTICE("export: 4.数据导出");
    // Paired with finishExportLearningText, which is called before the result is examined so that
    // the cancel, pause, success and error returns below all come after it.
    AIController::shared().prepareForExportLearningText();
    const ActionErr code = FolderOperate::contentExpImp_Export(
        record, pauseInfo, dataProgressRelay(), [this] { return _cancelAction.load(); },
        [this] { return _pauseAction.load(); });
    AIController::shared().finishExportLearningText();
    // The flag outweighs the returned code: with a cancel requested, the files are removed and the
    // action ends as canceled even if the run came back with another result.
    if (_cancelAction || code == ActErr_CancelOK) {
        QVLOG_NOTICE("export: 5.取消处理");
        removeIfThere(infoPath);
        removeIfThere(working);
        return canceled();
    }
    // Nothing is deleted here: a later run with _inIsContinue needs the information file to find
    // its archive.
    if (code == ActErr_PauseOK) {
        QVLOG_NOTICE("export: 5.中断处理");
        return paused();
    }
    if (code == ActErr_OK) return true;
    QVLOG_NOTICE("export: 5.错误处理");
    // On a full disk both files stay, as after a pause; any other error removes them.
    if (code != ActErr_OutOfDisk) {
        removeIfThere(infoPath);
        removeIfThere(working);
    }
    return fail("export failed", code), false;
}

// Settles the destination, creating directories where needed, then checks access and space before
// the archive is opened. The directories listed in created are removed again if one of those
// checks fails.
bool ActionImplementFolder::contentsImport(ActionInfo& record) {
    QVLOG_NOTICE("import: 1.Dazuからアクション情報取得");
    QVLOG_NOTICE("import: 2.JSON文件获取");
    const bool isContinue = record.value("_inIsContinue").toBool();
    const bool isMerge = record.value("_inIsMerge").toBool();
    QString jsonPath;
    if (isContinue) {
        // A continued import reads the engine's own saved information. A fresh one deletes that
        // file and reads the one named in the record.
        jsonPath = FileUtility::getUserImportInfoPath(false);
    } else {
        QVLOG_NOTICE("import: 删除中断文件");
        removeIfThere(FileUtility::getUserImportInfoPath(false));
        const auto given = textField(record, "_inExportFilePath");
        if (!given) {
            QVLOG_ERROR("jsonFilePath nil");
            return fail("import information missing", ActErr_InfoError), false;
        }
        jsonPath = *given;
    }
    QVLOG_NOTICE("import: 3.ExportInfo情報取得");
    JsonData_ExportInfo info;
    const auto dic = JSONHandler::readDicInfoFromJSON(jsonPath);
    // An empty ExportData has to be refused here, because first() below requires at least one
    // entry.
    if (!dic || !info.fromDic(dic) || info.ExportData.isEmpty()) {
        QVLOG_ERROR("readExportInfoFromJSON Failed!path:%s", qUtf8Printable(jsonPath));
        return fail("import information unreadable", ActErr_JSONDATA), false;
    }
    QVLOG_NOTICE("import: 4.Size和权限检查");
    // A reference, not a copy: the ImportFolder set below becomes part of info, which is what the
    // import run receives.
    Data_ExportData& first = info.ExportData.first();
    QString checkPath;
    QStringList created;
    const QString topName = first.Folders.isEmpty() ? QString() : first.Folders.first().FolderName;
    // The top folder's name becomes a path component: one plain name only.
    if (!topName.isEmpty() && (topName.contains(u'/') || topName == u"." || topName == u"..")) {
        QVLOG_ERROR("readExportInfoFromJSON Failed!path:%s", qUtf8Printable(jsonPath));
        return fail("import information unreadable", ActErr_JSONDATA), false;
    }
    if (const auto dst = textField(record, "_inDstFolderObjID")) {
        // The object id takes precedence over a source path. If the store knows no folder for it,
        // checkPath stays empty at this point.
        if (const auto path = DBController::getFolderPathByObjID(*dst)) {
            first.ImportFolder = *path;
            checkPath = *path;
            // A merge checks the exported top folder inside the destination: "/h/Docs" with the
            // top folder "Work" gives "/h/Docs/Work".
            if (isMerge && !topName.isEmpty()) {
                checkPath = QDir::cleanPath(*path + u'/' + topName);
                if (QFileInfo(*path).isDir() && !QFileInfo(checkPath).exists()) {
                    // A failure needs no handling here, as the directory test below finds the
                    // folder missing and reports it. Only a folder really made goes into created,
                    // so an existing one is not deleted later.
                    try {
                        FileUtility::createFolder(checkPath);
                        created << checkPath;
                    } catch (const std::exception&) {
                    }
                }
            }
        }
    } else if (const auto source = textField(record, "_inSourceFolderPath")) {
        first.ImportFolder = *source;
        checkPath = *source;
        if (isMerge && !topName.isEmpty()) {
            const auto home = DBController::getDazuFolderPath();
            // True for type 1 with a relative path of one part: "Home" or "/Home/" gives 1, as
            // empty parts are skipped, while "Home/Work" gives 2. The current home folder's name
            // then replaces the exported one, since the two may differ.
            const bool wholeHome =
                info.ExportSummary.ExportFolderType == 1 &&
                info.ExportSummary.ExportRelativeFolderPath.split(u'/', Qt::SkipEmptyParts).size() == 1;
            checkPath = QDir::cleanPath(checkPath + u'/' +
                                        (wholeHome && home ? QFileInfo(*home).fileName() : topName));
        }
        created = FileUtility::createFolderOneByOne(checkPath);
    }
    // A continued run goes back to the recorded import folder and makes the top folder again if it
    // disappeared during the pause. This replaces any checkPath chosen above.
    if (isContinue && !topName.isEmpty()) {
        checkPath = QDir::cleanPath(first.ImportFolder + u'/' + topName);
        if (QFileInfo(first.ImportFolder).isDir() && !QFileInfo(checkPath).exists()) {
            try {
                FileUtility::createFolder(checkPath);
            } catch (const std::exception&) {
            }
        }
    }
    QVLOG_NOTICE("checkFolderPath:%s", qUtf8Printable(checkPath));
    // Deletes only the first entry, together with what is in it. This relies on created starting
    // with the outermost new directory.
    auto removeCreated = [&] {
        if (!created.isEmpty() && QFileInfo::exists(created.first())) FileUtility::deleteDir(created.first());
    };
    if (checkPath.isEmpty() || !QFileInfo(checkPath).isDir()) {
        QVLOG_ERROR("Folder No exist. folderPath:%s", qUtf8Printable(checkPath));
        removeCreated();
        // If the import folder exists and only the folder inside it is missing, that one could not
        // be made, which is an access error. If the import folder itself is missing, the code is
        // ActErr_FolderNotExist.
        const bool recorded = !first.ImportFolder.isEmpty() && QFileInfo(first.ImportFolder).isDir();
        return fail("import destination missing",
                    recorded ? ActErr_FolderAccessError : ActErr_FolderNotExist),
               false;
    }
    if (!FileHandler::isAccessible(checkPath, true)) {
        QVLOG_ERROR("Access Error! path%s", qUtf8Printable(checkPath));
        removeCreated();
        return fail("import destination not writable", ActErr_FolderAccessError), false;
    }
    // Measured by the remaining sizes in ImportSummary, not by the size of the whole export.
    const ActionErr space = FileHandler::checkSizeBeforeImport(
        info.ImportSummary.ImageFileRemainingSize, info.ImportSummary.ManagedFileRemainingSize, checkPath);
    if (space != ActErr_OK) {
        QVLOG_ERROR("OutOfDisk. folderPath:%s", qUtf8Printable(checkPath));
        removeCreated();
        return fail("import destination too full", space), false;
    }
    QVLOG_NOTICE("import: 5.导入数据");
    // The path in the record replaces the stored one, so an archive that now lies elsewhere can
    // still be opened.
    if (const auto zip = textField(record, "_inZipFilePath")) info.ExportSummary.ExportZipPath = *zip;
    // ZipHandler is used without a handle, so the open archive is its own shared state. Each path
    // from here calls unzipClose, the failed open included.
    if (!ZipHandler::unzipOpen(info.ExportSummary.ExportZipPath)) {
        QVLOG_ERROR("Open zip File failed!path%s", qUtf8Printable(info.ExportSummary.ExportZipPath));
        ZipHandler::unzipClose();
        return fail("archive cannot be opened", ActErr_ZIP_FailedOpenZipFile), false;
    }
    const ActionErr code = FolderOperate::contentExpImp_Import(
        record, info, dataProgressRelay(), [this] { return _cancelAction.load(); },
        [this] { return _pauseAction.load(); });
    // Closed before the code is judged, so cancel, pause and error do not leave the archive open.
    // A failing close is logged and does not change the result.
    if (!ZipHandler::unzipClose())
        QVLOG_ERROR("close zip File failed!path%s", qUtf8Printable(info.ExportSummary.ExportZipPath));
    // Cancel is tested before pause, so it wins when both have been requested.
    if (code == ActErr_CancelOK || _cancelAction) {
        QVLOG_NOTICE("export: 6.取消处理");
        return canceled();
    }
    if (code == ActErr_PauseOK || _pauseAction) {
        QVLOG_NOTICE("export: 6.中断处理");
        return paused();
    }
    if (code == ActErr_OK) return true;
    QVLOG_ERROR("Import Error. folderPath:%s", qUtf8Printable(first.ImportFolder));
    return fail("import failed", code), false;
}

} // namespace qv::reg
