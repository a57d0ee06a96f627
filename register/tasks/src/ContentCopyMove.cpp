// The file side of the home application's copy and move of contents, planned into the caller's file
// transaction so that the files and the store change commit together, and the plans that undo a
// finished copy or move when the user cancels.

#include "ScanContentOperate.h"

#include "DBController.h"
#include "SettingsLookups.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>

namespace qv::reg {

namespace {

// An existing real folder is accepted at once; otherwise mkpath also makes the missing parents.
bool makeFolder(const QString& path) {
    if (isRealFolder(path)) return true;
    return QDir().mkpath(path);
}

// Every regular file of the tree `src` planned as a copy (or a link) to the same place below `dst`;
// the folders are made now. False when a folder cannot be made.
bool planTree(FileTransaction& t, const QString& src, const QString& dst, bool link) {
    // Folders appear on disk while their files are only planned, so a failure further on can leave
    // empty folders behind. The callers clear these with removeEmptyManagedFolders.
    if (!makeFolder(dst)) return false;
    const QDir dir(src);
    // Hidden and system entries are included so that the copy is complete. Symbolic links are left
    // out, which keeps the recursion inside the source tree. Sorting by name gives the plan a
    // stable order.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                     QDir::System | QDir::NoSymLinks,
                                                 QDir::Name)) {
        const auto to = checkedJoin(dst, fi.fileName());
        if (!to) continue;
        if (fi.isDir()) {
            if (!planTree(t, fi.filePath(), *to, link)) return false;
        } else if (fi.isFile()) {
            // A link shares the file's data with the source, while a copy gets its own and can
            // later change without touching the source.
            if (link)
                t.link(fi.filePath(), *to);
            else
                t.copy(fi.filePath(), *to);
        }
    }
    return true;
}

// The serial base of the title in the destination, or the code that says why it cannot be read.
ActionErr serialBaseIn(const QString& title, const QString& folder, int64_t folderType, int64_t& out) {
    // No value means the folder could not be read, which is different from a folder where the
    // title is not in use. The callers number their files from out + 1, so a base of 4 gives 5 to
    // the first file and a base of -1 gives it 0.
    const auto sn = FileUtility::getMaxSNUnderDesFolder(title, folder, std::nullopt);
    if (!sn) {
        QVLOG_ERROR("目標フォルダ読み取り失敗、連番情報を獲得失敗");
        // Type 3 counts as a network folder outright, type 1 only when the settings say so. An
        // unreadable folder of type 1 thus gives the network code under the Net setting and the
        // local code otherwise, type 2 gives the local code, and other types fall through to the
        // database error.
        const bool net =
            folderType == 3 || (folderType == 1 && getFolderTypeFromSettingFile() == DazuFolderType::Net);
        if (net) {
            QVLOG_ERROR("%s, netWork folder has no read access.", qUtf8Printable(folder));
            return ActErr_AccessError_NetFolder;
        }
        if (folderType == 1 || folderType == 2) {
            QVLOG_ERROR("%s, folder has no read access.", qUtf8Printable(folder));
            return ActErr_AccessError_LocalFolder;
        }
        QVLOG_ERROR("DB Error.");
        return ActErr_DBCoreDataError;
    }
    // -1 is the lowest base accepted; anything below it would make the first serial negative.
    if (*sn < -1) {
        QVLOG_ERROR("連番情報異常");
        return ActErr_FileNameSuccessionFail;
    }
    out = *sn;
    return ActErr_OK;
}

// The path and folder type mean something only while code is ActErr_OK; callers test code first.
struct Destination {
    ActionErr code = ActErr_OK;
    QString path;
    int64_t folderType = -1;
};

// An ID that is not a string is treated like a folder the store does not know. The two codes tell
// the cases apart: DBFolderNotExist when the store gives no path, FolderNotExist when it gives one
// that is no real folder on disk.
Destination destinationOf(const QVariant& folderID) {
    Destination d;
    const auto info = folderID.typeId() == QMetaType::QString
                          ? DBController::getFolderDicInfoByObjID(folderID.toString())
                          : std::nullopt;
    const QString path = info ? info->value("indexPath").toString() : QString();
    if (path.isEmpty()) {
        QVLOG_ERROR("目標フォルダパスを獲得失敗");
        d.code = ActErr_DBFolderNotExist;
        return d;
    }
    if (!isRealFolder(path)) {
        QVLOG_ERROR("目標フォルダパスが存在しない");
        d.code = ActErr_FolderNotExist;
        return d;
    }
    // The path is cleaned because moveContent compares it as plain text with the cleaned parent
    // folders of the files.
    d.path = QDir::cleanPath(path);
    d.folderType = info->value("folderType").toLongLong();
    return d;
}

// The work folder of the rewritten page lists of one copy; they are copied into the new raw
// folder by the plan, so the source's linked lists keep their own inodes.
QString pageListWorkFolder(const QString& contentID) {
    const QString f = QString::fromStdString(qv::paths::workDir()) + QStringLiteral("/copy-") + contentID;
    // Whatever an earlier run left under the same ID is cleared first, so old page lists cannot
    // mix with the new ones.
    QDir(f).removeRecursively();
    QDir().mkpath(f);
    return f;
}

// The raw data of the source linked item by item into the new raw folder: the page lists from 1
// while the next number exists, every other file but bookmarks and property lists, and the
// "ResultFiles" folder. Page lists are rewritten for the new folders when "ResultFiles" came along.
ActionErr planRawData(FileTransaction& t, const QString& srcID, const QString& newID) {
    const QString src = FileUtility::getRawManagedFolderPath(srcID);
    // A content without raw data is normal and leaves nothing to plan.
    if (!isRealFolder(src)) return ActErr_OK;
    const QString dst = FileUtility::getRawManagedFolderPath(newID);
    if (!makeFolder(dst)) {
        QVLOG_ERROR("Plistデータコピー失敗");
        return ActErr_FileWriteError;
    }
    const QString results = src + QStringLiteral("/ResultFiles");
    const bool withResults = isRealFolder(results);
    // The presence of "1.dat" decides whether the lists are rewritten in the book form.
    const bool book = isRegularFile(src + QStringLiteral("/1.dat"));
    QString work;
    for (int n = 1;; ++n) {
        // The count stops at the first gap. With 1.plist, 2.plist and 4.plist only the first two
        // are taken, and the file loop below does not pick up the third because it skips property
        // lists.
        const QString name = QString::number(n) + QStringLiteral(".plist");
        const QString from = src + u'/' + name;
        if (!isRegularFile(from)) break;
        // Without result files the lists go over unchanged, so a link is enough and no work folder
        // is made.
        if (!withResults) {
            t.link(from, dst + u'/' + name);
            continue;
        }
        if (work.isEmpty()) work = pageListWorkFolder(newID);
        const QString rewritten = work + u'/' + name;
        // The rewrite goes to the work folder at once, and only its copy into the new raw folder
        // is planned. Writing through a linked list instead would change the source's list too.
        if (!FileHandler::rewritePagePlist(from, rewritten, dst,
                                           FileUtility::getThumbnailManagedFolderPath(newID),
                                           FileUtility::getProfileManagedFolderPath(newID), book)) {
            QVLOG_ERROR("Plistデータコピー失敗");
            return ActErr_InfoError;
        }
        t.copy(rewritten, dst + u'/' + name);
    }
    const auto [folders, files] = FileHandler::getCurFolderItems(src);
    for (const QString& f : files) {
        const QFileInfo fi(f);
        const QString ext = fi.suffix().toLower();
        // The suffix is compared in lower case, so "1.PLIST" is skipped as well. Page lists were
        // handled above, and links and anything that is not a file are passed over.
        if (ext == u"bookmark" || ext == u"plist" || fi.isSymLink() || !fi.isFile()) continue;
        if (const auto to = checkedJoin(dst, fi.fileName())) t.link(fi.filePath(), *to);
    }
    if (withResults && !planTree(t, results, dst + QStringLiteral("/ResultFiles"), true)) {
        QVLOG_ERROR("Rawデータコピー失敗");
        return ActErr_FileWriteError;
    }
    return ActErr_OK;
}

// The content's id, title and files as the store has them.
struct Source {
    // The other fields are filled only when code is ActErr_OK, all three together.
    ActionErr code = ActErr_OK;
    QString contentID, title;
    QStringList files;
};

// A failed lookup of the ID, the title or the files ends in the same code. An empty file list is
// no failure here; the caller decides what it means.
Source sourceOf(const QVariant& objID) {
    Source s;
    const QString id = objID.toString();
    const auto contentID = contentIDOfObject(id);
    if (!contentID) {
        s.code = ActErr_DBFileNotExist;
        return s;
    }
    const auto title = DBController::getTitleByContentID(*contentID);
    if (!title) {
        QVLOG_ERROR("srcTitleを獲得失敗");
        s.code = ActErr_DBFileNotExist;
        return s;
    }
    const auto files = contentFilesOfObject(id);
    if (!files) {
        s.code = ActErr_DBFileNotExist;
        return s;
    }
    s.contentID = *contentID;
    s.title = *title;
    s.files = *files;
    return s;
}

} // namespace

std::optional<QString> contentIDOfObject(const QString& objID) {
    auto contentID = DBController::getContentIDByObjID(objID, false);
    if (!contentID) QVLOG_ERROR("ファイルcontentID情報を獲得失敗");
    return contentID;
}

// The caller owns the returned lock. Null comes back when there is no record, when its file ID is
// not a string or when the store knows no content for it, so a caller has to be ready to go on
// without a lock or stop.
std::unique_ptr<ContentLock> lockContentOfRecord(const QVariant& parameter) {
    const ActionInfoPtr record = parameter.value<ActionInfoPtr>();
    const QVariant id = record ? record->value("_inFileID") : QVariant();
    if (id.typeId() != QMetaType::QString) return nullptr;
    const auto contentID = DBController::getContentIDByObjID(id.toString(), false);
    return contentID ? std::make_unique<ContentLock>(*contentID) : nullptr;
}

std::optional<QStringList> contentFilesOfObject(const QString& objID) {
    auto files = DBController::getContentFullPathsByObjID(objID);
    if (!files) QVLOG_ERROR("ファイル全経路を獲得失敗");
    return files;
}

// The name has to be a single path component: a slash, "." or ".." could lead out of the folder.
// The folder is cleaned and the name kept as it is, so "/a/b/" and "1.dat" give "/a/b/1.dat".
std::optional<QString> checkedJoin(const QString& folder, const QString& name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0)))
        return std::nullopt;
    return QDir::cleanPath(folder) + u'/' + name;
}

// QFileInfo::isFile follows links, so a link to a file has to be ruled out separately.
bool isRegularFile(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() && !fi.isSymLink();
}

// As with files, a link to a folder does not count. This keeps the tree walks and removals that
// test with it from starting at a folder somewhere else.
bool isRealFolder(const QString& path) {
    const QFileInfo fi(path);
    return fi.isDir() && !fi.isSymLink();
}

// File access codes become the network or the local variant according to where the path lies;
// other codes pass through unchanged.
ActionErr fileErrorByPlace(ActionErr code, const QString& path) {
    switch (code) {
    case ActErr_FileAccessError:
    case ActErr_FileNotExist:
    case ActErr_NoPermissionError:
    case ActErr_FileReadError:
    case ActErr_FileWriteError:
    case ActErr_FileLockingError:
        return FileUtility::isNetWorkPath(path) ? ActErr_AccessError_NetFile : ActErr_AccessError_LocalFile;
    default:
        return code;
    }
}

// The ID is checked first because the folder paths are built from it.
void removeEmptyManagedFolders(const QString& contentID) {
    if (!FileUtility::isValidContentID(contentID)) return;
    // Only folders that hold nothing go, deepest first; no file is ever removed here.
    std::function<void(const QString&)> prune = [&](const QString& folder) {
        // The lambda calls itself, which is why it is held in a std::function.
        if (!isRealFolder(folder)) return;
        for (const QFileInfo& fi :
             QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
            prune(fi.filePath());
        // rmdir refuses a folder that still holds something, and that refusal is what protects
        // files. Its result is ignored because a folder left standing is an expected outcome.
        QDir().rmdir(folder);
    };
    for (const QString& f : {FileUtility::getRawManagedFolderPath(contentID),
                             FileUtility::getProfileManagedFolderPath(contentID),
                             FileUtility::getThumbnailManagedFolderPath(contentID),
                             FileUtility::getScanResultInfoManagedFolderPath(contentID),
                             FileUtility::getOcrResultInfoManagedFolderPath(contentID)})
        prune(f);
}

ActionErr ContentOperate::planCompanionCopy(FileTransaction& t, const QString& srcID, const QString& newID) {
    // The managed companions: profile, scan results, raw data (linked), thumbnails, OCR results.
    struct Companion {
        // The same getter is called with the source ID and with the new ID, which gives both ends
        // of one copy.
        QString (*path)(const QString&);
        const char* failure;
    };
    // Raw data is not in this table because it is linked and its page lists may need rewriting;
    // planRawData takes care of it below.
    const Companion copied[] = {
        {&FileUtility::getProfileManagedFolderPath, "プロファイルファイルコピー失敗"},
        {&FileUtility::getScanResultInfoManagedFolderPath, "コンテンツ画処理結果ファイルコピー失敗"},
        {&FileUtility::getThumbnailManagedFolderPath, "thumnailファイルコピー失敗"},
        {&FileUtility::getOcrResultInfoManagedFolderPath, "OCR結果ファイルコピー失敗"},
    };
    for (const Companion& c : copied) {
        const QString from = c.path(srcID);
        // A source that lacks one of these folders is still copied; only what exists is planned.
        if (!isRealFolder(from)) continue;
        if (!planTree(t, from, c.path(newID), false)) {
            QVLOG_ERROR("%s", c.failure);
            // Files are only planned so far, so the folders already made for the new ID are empty
            // and can be pruned.
            removeEmptyManagedFolders(newID);
            return ActErr_FileWriteError;
        }
    }
    if (const ActionErr e = planRawData(t, srcID, newID); e != ActErr_OK) {
        removeEmptyManagedFolders(newID);
        return e;
    }
    return ActErr_OK;
}

// The steps run from checks that change nothing to those that make folders: parameters, source,
// destination, companions, serial base and last the content's own files. Failures after the
// companion step must therefore prune the new managed folders. The transaction may already hold
// steps when an error comes back, so the caller should run it only when actionErr is ActErr_OK.
CopyContentResult ContentOperate::copyContent(const ActionInfo& info, FileTransaction& t) {
    QVLOG_INFO("ContentOperate copyContent start.");
    CopyContentResult r;
    const QString newID = info.value("_inContentID").toString();
    if (newID.isEmpty() || info.value("_inFileID").typeId() != QMetaType::QString ||
        info.value("_inDSTFolderID").typeId() != QMetaType::QString) {
        QVLOG_ERROR("パラメータエラー");
        r.actionErr = ActErr_InfoError;
        return r;
    }
    // The new id names managed folders that are written below: it must be the store's id form.
    if (!FileUtility::isValidContentID(newID)) {
        QVLOG_ERROR("パラメータエラー");
        r.actionErr = ActErr_InfoError;
        return r;
    }
    const Source src = sourceOf(info.value("_inFileID"));
    if (src.code != ActErr_OK) {
        r.actionErr = src.code;
        return r;
    }
    // The source's files and ID are set before the later checks, so the caller has them even when
    // the copy fails afterwards.
    r.srcFilePaths = src.files;
    r.srcContentID = src.contentID;
    if (src.files.isEmpty()) {
        // Nothing to copy; the source stays as it is (a copy never changes its source).
        QVLOG_INFO("ContentOperate copyContent end.");
        return r;
    }
    QStringList work;
    bool emptyEntry = false;
    for (const QString& f : src.files) {
        // An empty path ends the check of the list. The companions are still copied in that case,
        // but none of the content's own files are, not even those already put in work.
        if (f.isEmpty()) {
            emptyEntry = true;
            break;
        }
        if (!isRegularFile(f)) {
            QVLOG_ERROR("%s ファイル存在しない", qUtf8Printable(f));
            r.actionErr = ActErr_FileAccessError;
            return r;
        }
        work << f;
    }
    // The destination is resolved before the companions because planning them makes folders; a bad
    // destination can then return with nothing to clean up.
    const Destination dst = destinationOf(info.value("_inDSTFolderID"));
    if (dst.code != ActErr_OK) {
        r.actionErr = dst.code;
        return r;
    }
    if (const ActionErr e = planCompanionCopy(t, src.contentID, newID); e != ActErr_OK) {
        r.actionErr = e;
        return r;
    }
    if (emptyEntry) {
        QVLOG_WARN("DBにファイル名が存在しないので、ファイルは処理しません");
        QVLOG_INFO("ContentOperate copyContent end.");
        return r;
    }
    int64_t sn = -1;
    if (const ActionErr e = serialBaseIn(src.title, dst.path, dst.folderType, sn); e != ActErr_OK) {
        removeEmptyManagedFolders(newID);
        r.actionErr = e;
        return r;
    }
    // Serials follow the order of the source's files. With a base of 4 and three files, they get
    // 5, 6 and 7.
    for (qsizetype i = 0; i < work.size(); ++i) {
        const QString name = FileUtility::getNewFileNameWithTitle(QFileInfo(work[i]).fileName(), src.title,
                                                                  int32_t(sn + 1 + i));
        const auto to = checkedJoin(dst.path, name);
        if (!to) {
            removeEmptyManagedFolders(newID);
            r.actionErr = ActErr_InvalidFileName;
            return r;
        }
        t.copy(work[i], *to);
        // The planned places are returned in the order of srcFilePaths.
        r.filePaths << *to;
    }
    QVLOG_INFO("ContentOperate copyContent end.");
    return r;
}

// No managed folders are touched, because the content keeps its ID and only its own files change
// place. Moves planned before a failure remain in the transaction although filePaths is cleared,
// so the caller must not run it after an error.
MoveContentResult ContentOperate::moveContent(const ActionInfo& info, FileTransaction& t) {
    QVLOG_INFO("ContentOperate moveContent start.");
    MoveContentResult r;
    if (info.value("_inFileID").typeId() != QMetaType::QString ||
        info.value("_inDSTFolderID").typeId() != QMetaType::QString) {
        QVLOG_ERROR("情報エラー");
        r.actionErr = ActErr_InfoError;
        return r;
    }
    const QString objID = info.value("_inFileID").toString();
    const auto contentID = DBController::getContentIDByObjID(objID, false);
    if (!contentID) {
        QVLOG_ERROR("ファイルcontentID情報を獲得失敗");
        r.actionErr = ActErr_DBFileNotExist;
        return r;
    }
    const auto title = DBController::getTitleByContentID(*contentID);
    if (!title) {
        QVLOG_ERROR("srcTitleを獲得失敗");
        r.actionErr = ActErr_DBFileNotExist;
        return r;
    }
    const Destination dst = destinationOf(info.value("_inDSTFolderID"));
    if (dst.code != ActErr_OK) {
        r.actionErr = dst.code;
        return r;
    }
    const auto files = DBController::getContentFullPathsByObjID(objID);
    if (!files) {
        QVLOG_ERROR("ファイル全経路を獲得失敗");
        r.actionErr = ActErr_DBFileNotExist;
        return r;
    }
    // A null QString equals an empty one, so this finds both. One such entry means that no file is
    // moved; the result goes back without an error code being set and with both path lists
    // unfilled.
    if (files->contains(QString())) {
        QVLOG_WARN("DBにファイル名が存在しないので、ファイルは処理しません");
        return r;
    }
    // The content counts as already in place only if every file lies directly in the destination.
    // If one of two files is there and the other is not, both are moved and both get new serials.
    const bool allThere = std::all_of(files->begin(), files->end(), [&](const QString& f) {
        return QDir::cleanPath(QFileInfo(f).path()) == dst.path;
    });
    // This is set before the early return below, so the caller knows the current paths even when
    // there is nothing to do.
    r.originFilePaths = *files;
    if (files->isEmpty() || allThere) {
        QVLOG_DEBUG("目標フォルダは親フォルダ");
        r.actionErr = ActErr_NoNeedToOperate;
        return r;
    }
    int64_t sn = -1;
    if (const ActionErr e = serialBaseIn(*title, dst.path, dst.folderType, sn); e != ActErr_OK) {
        r.actionErr = e;
        return r;
    }
    for (qsizetype i = 0; i < files->size(); ++i) {
        const QString& f = (*files)[i];
        if (!isRegularFile(f)) {
            // A missing file fails the move; nothing is planned for the others.
            QVLOG_ERROR("%s ファイルコピー失敗", qUtf8Printable(f));
            r.actionErr = ActErr_FileAccessError;
            r.filePaths.clear();
            return r;
        }
        // Serials start one above the base, as in the copy: a base of -1 gives 0 to the first file
        // and 1 to the second.
        const QString name =
            FileUtility::getNewFileNameWithTitle(QFileInfo(f).fileName(), *title, int32_t(sn + 1 + i));
        const auto to = checkedJoin(dst.path, name);
        if (!to) {
            r.actionErr = ActErr_InvalidFileName;
            r.filePaths.clear();
            return r;
        }
        t.move(f, *to);
        // Entry i here belongs to entry i of originFilePaths. cancelMoveContent pairs the two
        // lists by position, so the order has to be kept.
        r.filePaths << *to;
    }
    QVLOG_INFO("ContentOperate moveContent end.");
    return r;
}

// A missing list is an error, but an empty one is not: the managed folders are still planned for
// removal. The removals are only planned into the transaction and take effect when the caller runs
// it.
bool CancelOperateHome::deleteFileAndManagedFile(const QString& contentID,
                                                 const std::optional<QStringList>& filePathsAfterOp,
                                                 FileTransaction& t) {
    QVLOG_INFO("CancelOperate deleteFileAndManagedFile start.");
    if (!filePathsAfterOp) {
        QVLOG_ERROR("情報エラー");
        return false;
    }
    // Files that are already gone are skipped, so an operation that was only partly done can be
    // undone too.
    for (const QString& p : *filePathsAfterOp)
        if (!p.isEmpty() && isRegularFile(p)) t.remove(p);
    // With an ID not in the store's form the managed folders are left alone, but the files above
    // stay planned and the result is still true.
    if (FileUtility::isValidContentID(contentID))
        for (const QString& f : {FileUtility::getRawManagedFolderPath(contentID),
                                 FileUtility::getProfileManagedFolderPath(contentID),
                                 FileUtility::getThumbnailManagedFolderPath(contentID),
                                 FileUtility::getScanResultInfoManagedFolderPath(contentID),
                                 FileUtility::getOcrResultInfoManagedFolderPath(contentID)})
            if (isRealFolder(f)) t.remove(f);
    QVLOG_INFO("CancelOperate deleteFileAndManagedFile end.");
    return true;
}

// The two lists must be the ones from before and after the same move, in the same order, since
// entry i of one is moved back to entry i of the other. Lists of different length cannot be paired
// and are refused before anything is planned.
bool CancelOperateHome::cancelMoveContent(const std::optional<QStringList>& filePathsBefore,
                                          const std::optional<QStringList>& filePathsAfter,
                                          FileTransaction& t) {
    if (!filePathsBefore || !filePathsAfter) return false;
    if (filePathsBefore->size() != filePathsAfter->size()) {
        QVLOG_WARN("content対応ファイル数が一緻しない, ファイル移動操作キャンセル失敗した");
        return false;
    }
    // A file goes back only if it is still at its new place and its old place is free, so nothing
    // there is overwritten. Other pairs are passed over without changing the result: if one of
    // three old places is taken, two moves are planned and true is returned.
    for (qsizetype i = 0; i < filePathsAfter->size(); ++i)
        if (isRegularFile((*filePathsAfter)[i]) && !QFileInfo::exists((*filePathsBefore)[i]))
            t.move((*filePathsAfter)[i], (*filePathsBefore)[i]);
    return true;
}

} // namespace qv::reg
