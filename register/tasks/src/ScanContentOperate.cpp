/*
 * Checks scan and type-change records, then works out where their files belong: managed folders
 * named by the content id, and the save folder under title-based serial names. The planning
 * functions only add steps to the caller's FileTransaction and at once rewrite the record's paths
 * to the destinations, so those paths hold only once the transaction has run. Saving a scan and
 * undoing a registered one instead build a transaction on the shared engine journal and run it
 * themselves. The value checks must come before the matching planning call, which reads optional
 * fields without testing them again. The cancel and rollback helpers delete files directly,
 * outside any transaction.
 */
#include "ScanContentOperate.h"

#include "DBContentHandle.h"
#include "DBController.h"
#include "FileNames.h"
#include "MRCCommon.h"
#include "TaskInfoTypeChange.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"
#include "register/files/SerialMemo.h"

#include "QVDBManager/DataStackManager.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <atomic>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace qv::reg {

namespace {

QString joined(const QString& folder, const QString& name) {
    return QDir::cleanPath(folder) + u'/' + name;
}

// The copy goes into the plan only when its source is there; companions that the scan did not
// write are not an error.
bool planCopyIfExists(FileTransaction& t, QString& path, const QString& folder, const QString& name) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    const QString dst = joined(folder, name);
    // The path is rewritten while the copy is still only planned, so afterwards it names a file
    // that may not exist until the transaction runs. On false it keeps its old value.
    t.copy(path, dst);
    path = dst;
    return true;
}

// Folders are made at once and are not steps of a transaction, so an abandoned plan leaves them
// behind. A folder that is already there counts as success.
ActionErr makeFolder(const QString& path) {
    try {
        if (!QFileInfo(path).isDir()) FileUtility::createFolder(path);
        return ActErr_OK;
    } catch (const FileError& e) {
        QVLOG_ERROR("folder %s not made: %s", qUtf8Printable(path), qUtf8Printable(e.description()));
        return FileHandler::getActionErr(e);
    }
}

// The profile (under its own name) and the image-processing result ("ScanResultInfo.plist") of a
// new content into its managed folders; the record's paths become the places.
ActionErr planProfileAndResult(FileTransaction& t, std::optional<QString>& profile,
                               std::optional<QString>& result, const QString& id, bool logProfile) {
    // Both paths are worked on as copies, so the record changes only when both sources were found.
    // If the result file is missing, the profile's copy step is already in the transaction, so a
    // plan that ended in an error is incomplete. Both optionals must hold a value.
    QString p = *profile;
    if (!planCopyIfExists(t, p, FileUtility::getProfileManagedFolderPath(id), QFileInfo(p).fileName())) {
        if (logProfile) QVLOG_ERROR("プロファイルファイルをコピー失敗");
        return ActErr_FileNotExist;
    }
    QString r = *result;
    if (!planCopyIfExists(t, r, FileUtility::getScanResultInfoManagedFolderPath(id),
                          QStringLiteral("ScanResultInfo.plist"))) {
        QVLOG_ERROR("コンテンツ画処理結果ファイルをコピー失敗");
        return ActErr_FileNotExist;
    }
    profile = p;
    result = r;
    return ActErr_OK;
}

// For a save folder, an unreadable directory is reported as a folder access error; other callers
// of titleSerialBase choose their own code.
ActionErr serialBase(const QString& title, const QString& save, int64_t& out) {
    return titleSerialBase(title, save, out, ActErr_FolderAccessError);
}

} // namespace

// Gives the highest serial in use for the title, and new files are numbered from one above it. A
// result of -1 is valid and makes the first new serial 0; with 4 the next is 5. Anything below -1
// is an error, and `out` is left untouched on every failure.
ActionErr titleSerialBase(const QString& title, const QString& folder, int64_t& out, ActionErr unreadable,
                          const QStringList& plannedNames) {
    const auto sn = FileUtility::getMaxSNUnderDesFolder(title, folder, std::nullopt, plannedNames);
    if (!sn) {
        QVLOG_ERROR("目標フォルダ読み取り失敗、連番情報を獲得失敗");
        return unreadable;
    }
    if (*sn < -1) {
        QVLOG_ERROR("連番情報異常");
        return ActErr_FileNameSuccessionFail;
    }
    out = *sn;
    return ActErr_OK;
}

namespace {
// A second, non-owning view of the journal held inside engineJournal(). It lets
// flushEngineJournal() see whether a journal exists without creating one.
std::atomic<FileJournal*> g_engineJournal{nullptr};
} // namespace

// The index is the 1-based position in the list and moves on even when a bookmark fails, so later
// files keep their own numbers. Failures are only logged.
void bookmarkPlacedFiles(const QStringList& filePaths, const QString& contentID) {
    int index = 1;
    for (const QString& p : filePaths) {
        if (FileHandler::createBookmark(p, contentID, index++) == ActErr_OK)
            QVLOG_DEBUG("実際ファイルのブックマークを作成成功");
        else
            QVLOG_ERROR("実際ファイルのブックマークを作成失敗");
    }
}

// The first call decides for the whole process: if the data stack is null at that moment, the null
// result is kept and later calls do not try again. The stack must therefore be up before the first
// use, and callers have to test the result. The static pointer keeps ownership.
FileJournal* engineJournal() {
    static std::once_flag once;
    static std::unique_ptr<FileJournal> journal;
    std::call_once(once, [] {
        if (auto* stack = db::DataStackManager::shared()) journal = std::make_unique<FileJournal>(*stack);
        g_engineJournal = journal.get();
    });
    return journal.get();
}

// Does nothing if no journal was ever made. Rows that cannot be flushed cause only a warning.
void flushEngineJournal() {
    if (FileJournal* journal = g_engineJournal.load())
        if (!journal->flushClosed()) QVLOG_WARN("finished journal rows are left to the next start");
}

bool isRemovableWorkingFolder(const QString& path) {
    struct stat st {};
    // lstat looks at the last path component itself, so a symbolic link is refused even when it
    // points to a directory. A missing path is refused as well. Links higher up in the path are
    // handled by the real-path comparison below.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // The folder and the roots are compared by their real paths, so no link inside leads out.
    const QString real = QFileInfo(path).canonicalFilePath();
    for (const std::string& root : {qv::paths::workDir(), qv::paths::runtimeDir()}) {
        const QString r = QFileInfo(QString::fromStdString(root)).canonicalFilePath();
        if (FileUtility::isStrictlyInside(real, r)) return true;
    }
    return false;
}

// Must succeed before planAllFileFromScan, which reads the optionals tested here directly. It is
// not a pure check: an out-of-range _notRegisterToDazu is corrected in the record.
ActionErr ContentOperate::checkScanValue(ActionInfo_SCAN& info) {
    auto present = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
    // The content id names the content's managed folders, so it must be a plain name.
    if (info._contentID.isEmpty() || !FileUtility::isValidContentID(info._contentID) || !info._scanData ||
        !present(info._saveFolderPath) || !present(info._profileSetting) || !present(info._contentFilePath) ||
        !present(info._title)) {
        QVLOG_ERROR("情報エラー");
        return ActErr_InfoError;
    }
    // -1 selects title naming in saveFileFromScan; 0 to 6 is the digit count for custom naming.
    if (info._customFigure < -1 || info._customFigure > 6) {
        QVLOG_ERROR("情報エラー");
        return ActErr_InfoError;
    }
    // Three groups of modes differ in what they ask of _extAppPath: the listed numbers ignore it,
    // the action picker needs it set but empty, and any other mode needs it set, where an empty
    // string is enough.
    switch (info._scanMode) {
    case 0:
    case 99:
    case 100:
    case 307:
        break;
    case kScanModeActionPicker:
        if (!info._extAppPath || !info._extAppPath->isEmpty()) {
            QVLOG_ERROR("ExtQMApp parameter Error!");
            return ActErr_InfoError;
        }
        break;
    default:
        if (!info._extAppPath) {
            QVLOG_ERROR("ExtApp parameter Error!");
            return ActErr_InfoError;
        }
    }
    if (!checkFileNameValid(*info._title)) {
        QVLOG_ERROR("タイトルは特殊文字があります、タイトルを使用されてはならない");
        return ActErr_InfoError;
    }
    // A bad value is replaced, not refused, and this has to happen before the folder test that
    // depends on it. For example 2 becomes 0, and then the save folder must exist; only a value of
    // 1 lets a missing folder pass.
    if (info._notRegisterToDazu > 1 || info._notRegisterToDazu < 0) {
        QVLOG_WARN("_notRegisterToDazu Error!%lld Use default value(0)", qlonglong(info._notRegisterToDazu));
        info._notRegisterToDazu = 0;
    }
    if (info._notRegisterToDazu != 1 && !QFileInfo::exists(*info._saveFolderPath)) {
        QVLOG_ERROR("%s 保存先フォルダが存在しない", qUtf8Printable(*info._saveFolderPath));
        return ActErr_FolderNotExist;
    }
    // The first test proves only that _scanData is set, not that it names any image.
    if (info.imagePaths().isEmpty()) {
        QVLOG_ERROR("ファイルは0ページです。");
        return ActErr_0Page;
    }
    return ActErr_OK;
}

// Fills the transaction for a whole scan but does not run it. Managed files come first, then the
// page files with their serial names. Paths are rewritten along the way, so after an error the
// record can hold a mix of old and new ones.
ActionErr ContentOperate::planAllFileFromScan(ActionInfo_SCAN& info, FileTransaction& t,
                                              SavedPages savedPages, int64_t* highestSerial) {
    QVLOG_INFO("ContentOperate addAllFileFromScan start.");
    const QString save = QDir::cleanPath(*info._saveFolderPath);
    // Measured on the cleaned path in UTF-16 units, so a trailing slash does not count. The file
    // name is not included.
    if (save.size() > FileHandler::kMaxFolderLength) {
        QVLOG_ERROR("保存先目録は180文字を超える");
        return ActErr_OverMaxLength;
    }
    if (FileUtility::isIgnore(save)) return ActErr_InvalidDesFolder;
    const QString& id = info._contentID;
    const QString profileFolder = FileUtility::getProfileManagedFolderPath(id);
    const QString rawFolder = FileUtility::getRawManagedFolderPath(id);
    const QString thumbFolder = FileUtility::getThumbnailManagedFolderPath(id);
    const QString resultInfoFolder = FileUtility::getScanResultInfoManagedFolderPath(id);
    const QString ocrFolder = FileUtility::getOcrResultInfoManagedFolderPath(id);

    QStringList folders{profileFolder, resultInfoFolder};
    // This copies the list, but its elements are pointers to the same pages, so path changes made
    // through `pages` reach the record in `info`.
    const ScanDataList pages = info._scanData.value_or(ScanDataList());
    // A non-zero _ospreyMode keeps the raw data even when _needRawData is not 1.
    const bool keepRaw = info._needRawData == 1 || info._ospreyMode.value_or(0) != 0;
    for (const auto& s : pages) {
        // The raw and thumbnail folders are made only if some page needs them. The folders for OCR
        // results depend on page numbers and are made later, one by one.
        if (keepRaw && !s->rawDataArray.empty()) folders << rawFolder;
        if (!s->thumbnailArray.empty()) folders << thumbFolder;
    }
    folders.removeDuplicates();
    for (const QString& f : folders)
        if (ActionErr e = makeFolder(f); e != ActErr_OK) return e;

    if (ActionErr e = planProfileAndResult(t, info._profileSetting, info._contentFilePath, id, true);
        e != ActErr_OK)
        return e;

    // One working-folder raw file referred to twice is placed once, under its first name.
    QHash<QString, QString> rawPlaced;
    int thumbCounter = 1;
    for (const auto& s : pages) {
        for (const auto& r : s->rawDataArray) {
            // Raw files that are not kept are also blanked in the record, so it does not go on
            // naming files that were given no managed place.
            if (!keepRaw) {
                r->rawImgPathFront.clear();
                r->rawImgPathBack.clear();
                continue;
            }
            // A sheet may have only one side, but an entry with neither side is an error.
            if (r->rawImgPathFront.isEmpty() && r->rawImgPathBack.isEmpty()) {
                QVLOG_ERROR("rawファイルがない");
                return ActErr_InfoError;
            }
            // Side 1 is the front and side 2 the back, so the back of sheet 3 becomes "3-2.raw".
            for (int side : {1, 2}) {
                QString& p = side == 1 ? r->rawImgPathFront : r->rawImgPathBack;
                if (p.isEmpty()) continue;
                if (const auto it = rawPlaced.constFind(p); it != rawPlaced.constEnd()) {
                    p = *it;
                    continue;
                }
                // planCopyIfExists overwrites p with the destination, so the source path is saved
                // first as the lookup key. If front and back of sheet 1 name the same file, both
                // end up pointing at "1-1.raw" and no "1-2.raw" is planned.
                const QString source = p;
                if (!planCopyIfExists(t, p, rawFolder,
                                      QStringLiteral("%1-%2.raw").arg(r->rawSheetNum).arg(side))) {
                    QVLOG_ERROR("Rawデータを管理失敗");
                    return ActErr_FileNotExist;
                }
                rawPlaced.insert(source, p);
            }
        }
        // OCR results are optional: a folder that cannot be made or a missing file does not fail
        // the scan. They are placed even when raw data is not kept. The page number gives the
        // subfolder, so page 4's layout goes to "ResultFiles/4/LayoutRetFile.tsv".
        for (const auto& r : s->rawDataArray)
            for (int side : {1, 2}) {
                QString& layout = side == 1 ? r->layoutResFilePathFront : r->layoutResFilePathBack;
                QString& text = side == 1 ? r->allTextResFilePathFront : r->allTextResFilePathBack;
                if (layout.isEmpty() && text.isEmpty()) continue;
                const QString folder = joined(
                    ocrFolder,
                    QStringLiteral("ResultFiles/%1").arg(side == 1 ? r->pageNumFront : r->pageNumBack));
                if (makeFolder(folder) != ActErr_OK) continue;
                if (!layout.isEmpty() &&
                    !planCopyIfExists(t, layout, folder, QStringLiteral("LayoutRetFile.tsv")))
                    QVLOG_WARN("LayoutResFileコピーに失敗しました");
                if (!text.isEmpty() && !planCopyIfExists(t, text, folder, QStringLiteral("OcrRetFile.tsv")))
                    QVLOG_WARN("AllTextResFileコピーに失敗しました");
            }
        // Tested only here because raw and OCR files are placed even for a page without an image;
        // just its thumbnails are skipped.
        if (s->imgPath.isEmpty()) continue;
        for (const auto& th : s->thumbnailArray)
            for (int side : {1, 2}) {
                QString& p = side == 1 ? th->thumbnailImgPathFront : th->thumbnailImgPathBack;
                const int64_t page = side == 1 ? th->pageNumFront : th->pageNumBack;
                // With a single page entry the thumbnail takes the scan's page number. With
                // several entries one counter runs over them all and moves only when a copy was
                // planned, so a missing thumbnail leaves no gap: the next one found takes its
                // number.
                const QString name = pages.size() == 1 ? QStringLiteral("%1.thumbnail.jpg").arg(page)
                                                       : QStringLiteral("%1.thumbnail.jpg").arg(thumbCounter);
                if (planCopyIfExists(t, p, thumbFolder, name) && pages.size() > 1) ++thumbCounter;
            }
    }

    // The page files' new names in the save folder, from the serial after `sn`; empty for a page
    // that stays where it is.
    auto pageNames = [&](int64_t sn) {
        QStringList names;
        int32_t counter = 1;
        for (const auto& s : pages) {
            // Each page adds exactly one entry, empty or not, because the names are later matched
            // to the pages by index. Except in Copy mode, a file already in the save folder stays
            // there and uses up no serial.
            if (s->imgPath.isEmpty() || (savedPages != SavedPages::Copy && QFileInfo(s->imgPath).isFile() &&
                                         QDir::cleanPath(QFileInfo(s->imgPath).absolutePath()) == save)) {
                names << QString(); // already in the save folder under its name: registered where it is
                continue;
            }
            names << FileUtility::getNewFileNameWithTitle(QFileInfo(s->imgPath).fileName(), *info._title,
                                                          int32_t(sn) + counter);
            ++counter;
        }
        // The second value is the last serial handed out. With sn 4 and three pages, the second
        // already in place, the names get 5 and 6, the counter ends at 3, and 4 + 3 - 1 gives 6.
        // If no page needs a name, it is sn itself.
        return std::pair(names, sn + counter - 1);
    };
    // The serial the scan's previous content left in the folder holds while the folder is unchanged
    // and the names it gives are free; otherwise the folder and the store are read.
    std::optional<std::pair<QStringList, int64_t>> planned;
    if (const auto kept = SerialMemo::find(save, *info._title)) {
        planned = pageNames(*kept);
        // One taken name discards the whole set, because all serials run on from the same base and
        // that base has proved out of date.
        for (const QString& name : planned->first)
            if (!name.isEmpty() && QFileInfo::exists(joined(save, name))) {
                planned.reset();
                break;
            }
    }
    if (!planned) {
        int64_t sn = -1;
        if (const ActionErr r = serialBase(*info._title, save, sn); r != ActErr_OK) return r;
        planned = pageNames(sn);
    }
    // Set before the page steps are planned, so it can carry a value even when the function then
    // returns an error.
    if (highestSerial) *highestSerial = planned->second;
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto& s = pages[i];
        const QString& name = planned->first[qsizetype(i)];
        if (name.isEmpty()) continue;
        // In Move mode a page whose file is gone falls through to the copy below, where the
        // missing source becomes ActErr_FileNotExist.
        if (savedPages == SavedPages::Move && QFileInfo(s->imgPath).isFile()) {
            const QString dst = joined(save, name);
            t.move(s->imgPath, dst);
            s->imgPath = dst;
            continue;
        }
        if (!planCopyIfExists(t, s->imgPath, save, name)) {
            QVLOG_ERROR("実際ファイルのハードリンクを作成失敗");
            return ActErr_FileNotExist;
        }
    }
    QVLOG_INFO("ContentOperate addAllFileFromScan end.");
    return ActErr_OK;
}

// typeChangeWithRaw dereferences these optionals and the four arrays of each page without testing
// them. The arrays must be set but may be empty.
ActionErr ContentOperate::checkTypeChangeWithRawValue(const ActionInfo_TYPECHANGE& info) {
    auto present = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
    bool complete = present(info._contentFilePath) && present(info._profileSetting) && info._contentData &&
                    !info._contentID.isEmpty() && FileUtility::isValidContentID(info._contentID) &&
                    present(info._saveFolderPath) && present(info._oldContentID);
    if (complete)
        for (const ContentData& c : *info._contentData)
            if (!c.rawDataArray || !c.thumbnailArray || !c.cropDataArray || !c.bookDataArray)
                complete = false;
    if (!complete) {
        QVLOG_ERROR("情報エラー");
        return ActErr_InfoError;
    }
    return ActErr_OK;
}

// Plans the files of the new content into the caller's transaction and rewrites the record in
// place. The title and save folder are tested only after the managed files have been planned, so
// an error there also leaves a partly filled transaction.
ActionErr ContentOperate::typeChangeWithRaw(ActionInfo_TYPECHANGE& info, FileTransaction& t) {
    QVLOG_INFO("ContentOperate typeChangeWithRaw start.");
    const QString& id = info._contentID;
    const QString profileFolder = FileUtility::getProfileManagedFolderPath(id);
    const QString rawFolder = FileUtility::getRawManagedFolderPath(id);
    const QString thumbFolder = FileUtility::getThumbnailManagedFolderPath(id);
    const QString resultInfoFolder = FileUtility::getScanResultInfoManagedFolderPath(id);
    std::vector<ContentData>& pages = *info._contentData;
    QStringList folders{profileFolder, resultInfoFolder};
    for (const ContentData& c : pages) {
        // Crop and book files share the raw folder, so any of the three kinds calls for it.
        if (!c.rawDataArray->empty() || !c.cropDataArray->empty() || !c.bookDataArray->empty())
            folders << rawFolder;
        if (!c.thumbnailArray->empty()) folders << thumbFolder;
    }
    folders.removeDuplicates();
    for (const QString& f : folders)
        if (ActionErr e = makeFolder(f); e != ActErr_OK) return e;

    if (ActionErr e = planProfileAndResult(t, info._profileSetting, info._contentFilePath, id, false);
        e != ActErr_OK)
        return e;

    // A raw file named a second time gets a second name of the same file; crop and book files
    // share one counter over the whole record, and so do the thumbnails of several page files.
    QHash<QString, QString> rawPlaced;
    // Destinations given out in this run. They are not on disk yet, so a file existence test could
    // not detect a clash between them.
    QSet<QString> planned;
    int cropAndBook = 1;
    int thumbCounter = 1;
    for (ContentData& c : pages) {
        for (TypeChangeRawData& r : *c.rawDataArray) {
            if (r.rawImgPathFront.isEmpty() && r.rawImgPathBack.isEmpty()) {
                QVLOG_ERROR("rawファイルがない");
                return ActErr_InfoError;
            }
            for (int side : {1, 2}) {
                QString& p = side == 1 ? r.rawImgPathFront : r.rawImgPathBack;
                if (p.isEmpty()) continue;
                const QString dst =
                    joined(rawFolder, QStringLiteral("%1-%2.raw").arg(r.rawSheetNum).arg(side));
                // If sheets 1 and 2 name the same front file, it gets both "1-1.raw" and
                // "2-1.raw", and each entry points at its own name. If the destination was already
                // planned, no further link is added and the entry just takes that path.
                if (rawPlaced.contains(p)) {
                    if (!planned.contains(dst)) {
                        t.link(p, dst);
                        planned.insert(dst);
                    }
                    p = dst;
                    continue;
                }
                // Placed as a second name of the working file (a copy across volumes), so a
                // source named again gets one more name of the same file.
                if (planned.contains(dst) || !QFileInfo(p).isFile()) {
                    // A destination already planned here means that two different sources claim
                    // the same sheet and side, which is reported as a name clash and not as a
                    // missing file.
                    QVLOG_ERROR("Rawデータを管理失敗");
                    return planned.contains(dst) ? ActErr_SameNameFileExist : ActErr_FileNotExist;
                }
                t.link(p, dst);
                planned.insert(dst);
                rawPlaced.insert(p, dst);
                p = dst;
            }
        }
        if (c.imgPath.isEmpty()) continue;
        for (TypeChangeThumbnailData& th : *c.thumbnailArray)
            for (int side : {1, 2}) {
                QString& p = side == 1 ? th.thumbnailImgPathFront : th.thumbnailImgPathBack;
                const int64_t page = side == 1 ? th.pageNumFront : th.pageNumBack;
                const QString name =
                    QStringLiteral("%1.thumbnail.jpg").arg(pages.size() == 1 ? page : thumbCounter);
                // A thumbnail that cannot be placed never fails the change.
                if (planned.contains(joined(thumbFolder, name))) continue;
                // After a successful call p holds the destination, which is what goes into the
                // planned set. In a single-page record two entries for page 3 both ask for
                // "3.thumbnail.jpg", and the first one keeps it.
                if (planCopyIfExists(t, p, thumbFolder, name)) {
                    planned.insert(p);
                    if (pages.size() > 1) ++thumbCounter;
                }
            }
        // These names carry no side, so "1.raw" cannot clash with a sheet's "1-1.raw". The counter
        // is not reset per page: two crops and then a book become "1.raw", "2.raw" and "3.raw".
        for (TypeChangeCropData& crop : *c.cropDataArray) {
            if (crop.cropPath.isEmpty()) continue;
            if (!planCopyIfExists(t, crop.cropPath, rawFolder, QStringLiteral("%1.raw").arg(cropAndBook))) {
                QVLOG_ERROR("クロップデータを管理失敗");
                return ActErr_FileNotExist;
            }
            planned.insert(crop.cropPath);
            ++cropAndBook;
        }
        for (TypeChangeBookData& book : *c.bookDataArray) {
            if (book.bookPath.isEmpty()) continue;
            if (!planCopyIfExists(t, book.bookPath, rawFolder, QStringLiteral("%1.raw").arg(cropAndBook))) {
                QVLOG_ERROR("ブックデータを管理失敗");
                return ActErr_FileNotExist;
            }
            planned.insert(book.bookPath);
            ++cropAndBook;
        }
    }

    // The new files take the title stored for the old content, so that content must still be in
    // the database at this point.
    const auto title =
        info._oldContentID ? DBController::getTitleByContentID(*info._oldContentID) : std::nullopt;
    if (!title || title->isEmpty()) {
        QVLOG_ERROR("タイトル取得失敗");
        return ActErr_DBFileNotExist;
    }
    const QString save = QDir::cleanPath(*info._saveFolderPath);
    if (!isRealFolder(save)) {
        QVLOG_ERROR("%s 保存先フォルダが存在しない", qUtf8Printable(save));
        return ActErr_FolderNotExist;
    }
    int64_t sn = -1;
    if (const ActionErr r = serialBase(*title, save, sn); r != ActErr_OK) return r;
    int32_t counter = 1;
    // Pages without an image take no serial. With sn 2, the first two pages that have one get 3
    // and 4.
    for (ContentData& c : pages) {
        if (c.imgPath.isEmpty()) continue;
        const QString name = FileUtility::getNewFileNameWithTitle(QFileInfo(c.imgPath).fileName(), *title,
                                                                  int32_t(sn) + counter);
        ++counter;
        // The page keeps its working-folder path until its place is planned, so nothing of
        // someone else's is ever taken for the change's own.
        const auto to = checkedJoin(save, name);
        // A taken name is refused, neither overwritten nor skipped for the next serial. The join
        // result is tested first because the next test dereferences it.
        if (!to || QFileInfo::exists(*to) || !QFileInfo(c.imgPath).isFile()) {
            QVLOG_ERROR("実際ファイルのハードリンクを作成失敗");
            return !to                      ? ActErr_InvalidFileName
                   : QFileInfo::exists(*to) ? ActErr_SameNameFileExist
                                            : ActErr_FileNotExist;
        }
        t.copy(c.imgPath, *to);
        c.imgPath = *to;
    }
    QVLOG_INFO("ContentOperate typeChangeWithRaw end.");
    return ActErr_OK;
}

// Unlike the planning functions, this one runs its own transaction, and the record's paths change
// only after it has succeeded. On any error the record still names the source files.
ActionErr ContentOperate::saveFileFromScan(ActionInfo_SCAN& info) {
    QVLOG_INFO("saveFileFromScan start");
    if (!info._saveFolderPath) {
        QVLOG_ERROR("saveFolderPath nil");
        return ActErr_InfoError;
    }
    const QString save = *info._saveFolderPath;
    if (!QFileInfo::exists(save)) {
        QVLOG_ERROR("%s 保存先フォルダが存在しない", qUtf8Printable(save));
        return ActErr_FolderNotExist;
    }
    FileJournal* journal = engineJournal();
    if (!journal) return ActErr_DBCoreDataError;
    const QString title = info._title.value_or(QString());
    // Title naming ("title", "title_001", …) or the scan settings' custom name with a number of
    // `_customFigure` digits.
    const bool custom = info._customFigure != -1;
    int64_t sn = -1;
    bool caseSensitive = true;
    QStringList registered;
    if (!custom) {
        if (const ActionErr r = serialBase(title, save, sn); r != ActErr_OK) return r;
    } else {
        // The folder's case rule and its registered names are read once, then the list is extended
        // in memory for each page.
        caseSensitive = checkIsSystemCaseSensitive(save);
        registered = FileUtility::getRegisteredSubNamesInFolder(save, caseSensitive);
    }
    FileTransaction t(*journal, QStringLiteral("scan save"));
    ScanDataList pages = info._scanData.value_or(ScanDataList());
    QStringList placed;
    int32_t counter = 1;
    for (const auto& s : pages) {
        if (s->imgPath.isEmpty()) continue;
        const QString oldName = QFileInfo(s->imgPath).fileName();
        QString name;
        if (!custom) {
            name = FileUtility::getNewFileNameWithTitle(oldName, title, int32_t(sn) + counter);
        } else {
            // Names planned in this run are taken too, though not yet on disk.
            QString cut = title;
            // The name is built again after each cut, since a shorter title may lead to a
            // different number. If a name measures 260 and its title 250, the excess is 5 and the
            // title is cut to 245 or a little less, so as not to split a character. The loop ends
            // when the name fits 255 or the title is used up.
            for (;;) {
                name = FileUtility::getNewFileNameForCustom(cut, int32_t(info._customFigure),
                                                            QFileInfo(oldName).suffix(), registered, save,
                                                            caseSensitive);
                const qsizetype excess = lengthD(name) - 255;
                if (excess <= 0 || cut.isEmpty()) break;
                cut = substringDToIndexEnsureCharacterIntegrity(
                    cut, std::max<qsizetype>(lengthD(cut) - excess, 0));
            }
            // Where case does not matter, names are kept in lower case, so "Scan.jpg" is entered
            // as "scan.jpg".
            registered << (caseSensitive ? name : name.toLower());
        }
        ++counter;
        const QString dst = joined(save, name);
        t.copy(s->imgPath, dst);
        placed << dst;
    }
    const ActionErr r = t.run();
    if (r != ActErr_OK) {
        QVLOG_ERROR("実際ファイルのハードリンクを作成失敗");
        return r;
    }
    qsizetype i = 0;
    // `placed` has entries only for pages with an image, so the same test is needed here to stay
    // in step. With an empty second page of three, entry 0 goes to the first page and entry 1 to
    // the third.
    for (const auto& s : pages)
        if (!s->imgPath.isEmpty()) s->imgPath = placed.value(i++);
    QVLOG_INFO("saveFileFromScan end");
    return ActErr_OK;
}

// Deletes at once and carries on after a failure, so one locked file does not keep the others from
// being removed. Empty and missing paths are skipped.
void CancelOperate::cancelSavedFiles(const QStringList& savedFilePaths) {
    for (const QString& p : savedFilePaths) {
        if (p.isEmpty() || !QFileInfo::exists(p)) continue;
        try {
            FileUtility::deleteItem(p);
        } catch (const FileError& e) {
            QVLOG_WARN("saved file not deleted: %s", qUtf8Printable(e.description()));
        }
    }
}

RegisteredContents CancelOperate::getCancelRegisteredContentInfos(const QVariantList& contentInfo) {
    RegisteredContents out;
    auto [ids, paths] = DBContentHandle::registeredFiles(contentInfo);
    // Ids that do not pass the check are dropped, because removeRegisteredContents builds the
    // paths of the folders it deletes from them.
    for (const QString& id : ids)
        if (FileUtility::isValidContentID(id)) out.contentIDs << id;
    out.registeredFilePaths = paths;
    return out;
}

// Files, managed folders and database rows are removed in one journaled transaction. What is
// already gone from disk is not planned, so a missing file does not stand in the way of removing
// the rest.
ActionErr CancelOperate::removeRegisteredContents(const QVariantList& contentInfo,
                                                  const RegisteredContents& contents,
                                                  QVariantList* outContentInfo) {
    FileJournal* journal = engineJournal();
    if (!journal) return ActErr_DBCoreDataError;
    FileTransaction t(*journal, QStringLiteral("scan undo"));
    for (const QString& p : contents.registeredFilePaths)
        if (QFileInfo::exists(p)) t.remove(p);
    for (const QString& id : contents.contentIDs)
        for (const QString& f :
             {FileUtility::getRawManagedFolderPath(id), FileUtility::getProfileManagedFolderPath(id),
              FileUtility::getThumbnailManagedFolderPath(id),
              FileUtility::getScanResultInfoManagedFolderPath(id),
              FileUtility::getOcrResultInfoManagedFolderPath(id)})
            if (QFileInfo::exists(f)) t.remove(f);
    QVariantList removed;
    const ActionErr r = t.run([&](db::TransactionContext& tc) {
        // Emptied at the start of the callback, so that running it again would not list an entry
        // twice.
        removed.clear();
        DBContentHandle::removeContents(tc, contentInfo, &removed);
    });
    // The removed entries are appended to what the caller's list already holds, and only after
    // success.
    if (r == ActErr_OK && outContentInfo) *outContentInfo += removed;
    return r;
}

void RollbackOperate::rollbackScanAdd(const ActionInfo_SCAN& info, bool isCopyImageFile) {
    QVLOG_INFO("RollbackOperate rollbackScanAdd start.");
    if (isCopyImageFile) {
        if (!info._saveFolderPath || !info._scanData) return;
        for (const auto& s : *info._scanData) {
            // Only a page file lying directly in the save folder is deleted. A page whose path
            // still names its working folder was not placed there and is kept.
            if (s->imgPath.isEmpty() || QFileInfo(s->imgPath).path() != *info._saveFolderPath ||
                !QFileInfo::exists(s->imgPath))
                continue;
            try {
                FileUtility::deleteItem(s->imgPath);
            } catch (const FileError&) {
                QVLOG_WARN("常駐连携操作：%s ロールバックが失敗した", qUtf8Printable(s->imgPath));
            }
        }
    }
    // The managed files are removed even when isCopyImageFile is false; that flag governs only the
    // page files.
    FileHandler::deleteManagedFileByContentID(info._contentID);
    QVLOG_INFO("RollbackOperate rollbackScanAdd end.");
}

// Only works out a source and destination pair; no file is created or reserved. A caller asking
// for several names must add each result to usedNames before the next call, or it can get the same
// one again.
std::pair<ActionErr, QVariantMap> OfficeOperate::getPDFToTmpNewName(const ActionInfo_SCAN& actionInfo,
                                                                    const QStringList& usedNames,
                                                                    const QString& ext) {
    const auto pages = actionInfo._scanData.value_or(ScanDataList());
    if (pages.empty() || !pages.front() || pages.front()->imgPath.isEmpty() || !actionInfo._saveFolderPath ||
        !actionInfo._title || actionInfo._title->isEmpty() || !checkFileNameValid(*actionInfo._title) ||
        ext.isEmpty())
        return {ActErr_InfoError, {}};
    const QString folder = QDir::cleanPath(*actionInfo._saveFolderPath);
    if (!QFileInfo(folder).isDir()) return {ActErr_FolderNotExist, {}};
    const QString& title = *actionInfo._title;
    // The plain title is tried first, then "_001" to "_999", a thousand candidates in all. With
    // "doc.pdf" taken, title "doc" and ext "pdf" give "doc_001.pdf".
    for (int n = 0; n < 1000; ++n) {
        const QString name =
            (n == 0 ? title : QStringLiteral("%1_%2").arg(title).arg(n, 3, 10, QLatin1Char('0'))) + u'.' +
            ext;
        const QString path = joined(folder, name);
        // usedNames covers names that are not on disk yet. They are compared without regard to
        // case, so "Doc.pdf" also blocks "doc.pdf".
        if (usedNames.contains(name, Qt::CaseInsensitive) || QFileInfo::exists(path)) continue;
        return {ActErr_OK, {{"SrcPath", pages.front()->imgPath}, {"DesPath", path}}};
    }
    return {ActErr_FileNameSuccessionFail, {}};
}

} // namespace qv::reg
