// The home application's deletion of kept raw scan data: of every content (book scans of the
// overhead scanner aside), content by content, or of one book scan. Each content's raw files and
// records go together through the file journal.

#include "ActionImplementFile.h"

#include "DBController.h"
#include "FileNames.h"
#include "RawDataWatcher.h"
#include "ScanContentOperate.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/fs/Fs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace qv::reg {

namespace {

std::string local(const QString& path) {
    return path.toStdString();
}

// Removes the content's raw files and its raw-data records in one journalled change. A file that is
// gone already is passed over; one that cannot be removed gives its error.
ActionErr deleteRawDataOf(const QString& contentID, const std::vector<RawDataInfo>& raws,
                          const std::optional<QString>& folder, FileJournal& journal) {
    FileTransaction files(journal, QStringLiteral("raw data delete"));
    files.setCloseDeferred(true); // the task manager flushes the journal when the task ends
    QStringList planned;
    // Only paths built from an id of the store's form are joined; nothing else is removed.
    const bool joinable = folder && FileUtility::isValidContentID(contentID);
    if (!joinable)
        QVLOG_WARN("%s: raw files left alone (no raw folder or id form)", qUtf8Printable(contentID));
    for (const RawDataInfo& r : raws) {
        if (!joinable || !r._rawDataPath) continue;
        const QString path = *folder + u'/' + *r._rawDataPath;
        fs::Error e;
        const auto st = fs::statItem(local(path), &e);
        if (!st) {
            if (e.code == ENOENT) continue;
            QVLOG_ERROR("deleteFile catch exception:%s", e.message().c_str());
            return FileHandler::getActionErr(FileError::posix(e.code, path));
        }
        if (!S_ISREG(st->st_mode)) {
            QVLOG_WARN("%s is no regular file: left alone", qUtf8Printable(path));
            continue;
        }
        files.remove(path);
        planned << path;
    }
    const ActionErr code =
        files.run([&](db::TransactionContext& t) { DBController::deleteRawDataRecords(t, contentID); });
    if (code != ActErr_OK) {
        QVLOG_ERROR("deleteFile catch exception:%lld", qlonglong(code));
        return code;
    }
    // The journal removes the files after the commit and keeps what it could not for the next
    // start; such a file is reported by what keeps it.
    for (const QString& path : planned) {
        if (!fs::exists(local(path))) continue;
        if (const fs::Error e = fs::removeFile(local(path)); e && e.code != ENOENT) {
            QVLOG_ERROR("deleteFile catch exception:%s", e.message().c_str());
            return FileHandler::getActionErr(FileError::posix(e.code, path));
        }
    }
    return ActErr_OK;
}

} // namespace

void ActionImplementFile::rawDataDeleteFromDazu() {
    RawDataWatcher& watcher = RawDataWatcher::shared();
    watcher.stop();
    watcher.waitForPass(); // a pass under way ends before this one starts
    // Every way out starts the watcher again before the report.
    auto report = [&](const std::function<void()>& r) {
        watcher.start();
        r();
    };
    FileJournal* journal = engineJournal();
    const auto table = journal ? DBController::getRawDataDic() : std::nullopt;
    if (!table) {
        QVLOG_ERROR("DB検索は失敗した");
        report([&] { reportError(ActErr_DBCoreDataError); });
        return;
    }
    QStringList contentIDs = table->keys();
    contentIDs.sort();
    const int64_t total = contentIDs.size();
    if (delegate) delegate->actionProgress(0, total);
    const std::optional<QString> folder = watcher.rawDataAbsoluteDir();
    int64_t done = 0;
    for (const QString& contentID : contentIDs) {
        if (_cancelAction) {
            report([&] {
                if (delegate) delegate->actionWasCanceled(_parameter);
            });
            return;
        }
        // The raw data of an overhead book scan stays: the scan can still be corrected.
        if (!isOspreyBookDataPath(contentID)) {
            const ActionErr e = deleteRawDataOf(contentID, table->value(contentID), folder, *journal);
            if (e != ActErr_OK) {
                report([&] { reportError(e); });
                return;
            }
        }
        if (delegate) delegate->actionProgress(++done, total);
    }
    report([&] { finish(); });
}

void ActionImplementFile::bookRawDataDeleteFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    QVLOG_INFO("2.rawファイルとDBを処理する");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    const ActionErr code = record ? ContentOperate::deleteBookRawData(*record) : ActErr_InfoError;
    if (code != ActErr_OK) {
        reportError(code);
        return;
    }
    QVLOG_INFO("３.処理進捗報告");
    if (delegate) delegate->actionProgress(-1, -1);
    finish();
}

} // namespace qv::reg
