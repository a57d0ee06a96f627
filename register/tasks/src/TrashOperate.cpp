#include "TrashOperate.h"

#include "DBController.h"
#include "ScanContentOperate.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFileInfo>

namespace qv::reg {

namespace {

// The trash folder of a content below the home folder; none for an id that is not the store's form.
std::optional<QString> trashFolderOf(const QString& contentID) {
    const auto home = DBController::getDazuFolderPath();
    if (!home || !FileUtility::isValidContentID(contentID)) return std::nullopt;
    return FileUtility::getFileInTrashPath(QDir::cleanPath(*home), contentID);
}

} // namespace

RemoveCheck RemoveOperate::checkRemoveActionInfo(const ActionInfo& info) {
    RemoveCheck r;
    const QVariant id = info.value("_inFileID");
    if (id.typeId() != QMetaType::QString) {
        QVLOG_ERROR("情報エラー");
        r.actRes = ActErr_InfoError;
        return r;
    }
    const auto contentID = contentIDOfObject(id.toString());
    if (!contentID) {
        r.actRes = ActErr_DBFileNotExist;
        return r;
    }
    const auto files = contentFilesOfObject(id.toString());
    if (!files) {
        r.actRes = ActErr_DBFileNotExist;
        return r;
    }
    r.contentID = contentID;
    r.filePaths = files;
    return r;
}

ActionErr RemoveOperate::moveContentToTrash(const QStringList& filePaths, const QString& contentID,
                                            FileTransaction& t) {
    QVLOG_INFO("ContentOperate moveContentToTrash start.");
    const auto folder = trashFolderOf(contentID);
    if (!folder) {
        QVLOG_ERROR("保存先経路を獲得失敗");
        return ActErr_DBFolderNotExist;
    }
    // A trash folder left by an earlier attempt holds nothing of the store's: it is made anew.
    if (QFileInfo::exists(*folder) && !QDir(*folder).isEmpty()) {
        QVLOG_ERROR("%s trash folder is not empty", qUtf8Printable(*folder));
        return ActErr_SameNameFolder;
    }
    if (!QDir().mkpath(*folder)) {
        QVLOG_ERROR("%s trash folder not made", qUtf8Printable(*folder));
        return ActErr_FolderAccessError;
    }
    for (const QString& p : filePaths) {
        if (!isRegularFile(p)) {
            QVLOG_WARN("%s　ファイルが存在しない", qUtf8Printable(p));
            continue;
        }
        const auto to = checkedJoin(*folder, QFileInfo(p).fileName());
        if (!to) continue;
        t.move(p, *to);
    }
    QVLOG_INFO("ContentOperate moveContentToTrash end.");
    return ActErr_OK;
}

void RemoveOperate::removeContentFiles(const QStringList& filePaths, const QString& contentID, bool withFiles,
                                       FileTransaction& t) {
    QVLOG_INFO("ContentOperate removeContentFiles start.");
    if (withFiles)
        for (const QString& p : filePaths) {
            if (p.isEmpty()) continue;
            if (!isRegularFile(p)) {
                QVLOG_WARN("%s　ファイルが存在しない", qUtf8Printable(p));
                continue;
            }
            QVLOG_DEBUG("☆★☆★☆★徹底削除☆★☆★☆★");
            t.remove(p);
        }
    if (FileUtility::isValidContentID(contentID))
        for (const QString& f : {FileUtility::getRawManagedFolderPath(contentID),
                                 FileUtility::getProfileManagedFolderPath(contentID),
                                 FileUtility::getThumbnailManagedFolderPath(contentID),
                                 FileUtility::getScanResultInfoManagedFolderPath(contentID),
                                 FileUtility::getOcrResultInfoManagedFolderPath(contentID)})
            if (isRealFolder(f)) t.remove(f);
    QVLOG_INFO("ContentOperate removeContentFiles end.");
}

TrashDeleteData TrashOperate::getDeleteFromTrashActionDatas(const ActionInfo& info) {
    TrashDeleteData d;
    const QVariant id = info.value("_inFileID");
    if (id.typeId() != QMetaType::QString) {
        QVLOG_ERROR("情報エラー");
        d.actRes = ActErr_InfoError;
        return d;
    }
    d.contentID = DBController::getContentIDByObjID(id.toString(), false);
    if (!d.contentID) {
        d.actRes = ActErr_DBCoreDataError;
        return d;
    }
    d.docType = DBController::getContentTypeByContentID(*d.contentID);
    if (!d.docType) {
        d.actRes = ActErr_DBCoreDataError;
        return d;
    }
    const auto folder = trashFolderOf(*d.contentID);
    if (!folder) {
        d.actRes = ActErr_DBFolderNotExist;
        return d;
    }
    d.contentFolderPathInTrash = *folder;
    return d;
}

void TrashOperate::deleteFilesInTrash(const QString& contentFolderPathInTrash, FileTransaction& t) {
    if (isRealFolder(contentFolderPathInTrash)) t.remove(contentFolderPathInTrash);
}

void TrashOperate::removeEmptyTrashFolder(const QString& contentFolderPathInTrash) {
    if (contentFolderPathInTrash.isEmpty()) return;
    QDir().rmdir(contentFolderPathInTrash);
    const QString parent = QFileInfo(contentFolderPathInTrash).path();
    const QStringList left = QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (left.isEmpty() || left == QStringList{QStringLiteral(".DS_Store")}) {
        if (!left.isEmpty()) QFile::remove(parent + QStringLiteral("/.DS_Store"));
        QDir().rmdir(parent);
    }
}

TrashReturnData TrashOperate::returnFromTrash(const ActionInfo& info, FileTransaction& t) {
    QVLOG_INFO("TrashOperate returnFromTrash start.");
    TrashReturnData r;
    const QVariant id = info.value("_inFileID");
    if (id.typeId() != QMetaType::QString) {
        QVLOG_ERROR("情報エラー");
        r.actRes = ActErr_InfoError;
        return r;
    }
    const QString objID = id.toString();
    const auto contentID = DBController::getContentIDByObjID(objID, false);
    if (!contentID) {
        r.actRes = ActErr_DBFileNotExist;
        return r;
    }
    const auto title = DBController::getTitleByContentID(*contentID);
    if (!title) {
        QVLOG_ERROR("Titleを獲得失敗");
        r.actRes = ActErr_DBFileNotExist;
        return r;
    }
    const QStringList names = DBController::getFileNamesByContentID(*contentID).value_or(QStringList());
    if (names.contains(QString())) {
        QVLOG_WARN("DBにファイル名が存在しないので、ファイルは処理しません");
        return r;
    }
    const auto inView = DBController::isContentInDirectoryView(objID);
    if (inView && *inView) {
        const QStringList paths = DBController::getFullPathsByContentID(*contentID);
        if (paths.isEmpty()) {
            QVLOG_ERROR("ファイルパスを獲得失敗");
            r.actRes = ActErr_DBFileNotExist;
            return r;
        }
        for (const QString& p : paths)
            if (!p.isEmpty()) {
                r.returnDesFolderPath = QDir::cleanPath(QFileInfo(p).path());
                break;
            }
    } else if (inView) {
        r.returnDesFolderPath = DBController::getDazuFolderPath().value_or(QString());
    }
    if (r.returnDesFolderPath.isEmpty() || !isRealFolder(r.returnDesFolderPath)) {
        QVLOG_ERROR("%s 元り戻る目録は存在しない", qUtf8Printable(r.returnDesFolderPath));
        r.actRes = ActErr_FolderNotExist;
        return r;
    }
    if (!QFileInfo(r.returnDesFolderPath).isWritable()) {
        QVLOG_ERROR("元り戻る目録はアクセスがない");
        r.actRes = ActErr_FolderAccessError;
        return r;
    }
    const auto sn = FileUtility::getMaxSNUnderDesFolder(*title, r.returnDesFolderPath, std::nullopt);
    if (!sn) {
        QVLOG_ERROR("目標フォルダ読み取り失敗、連番情報を獲得失敗");
        r.actRes = ActErr_FolderAccessError;
        return r;
    }
    if (*sn < -1) {
        QVLOG_ERROR("連番情報異常");
        r.actRes = ActErr_FileNameSuccessionFail;
        return r;
    }
    const auto folder = trashFolderOf(*contentID);
    if (!folder) {
        r.actRes = ActErr_DBCoreDataError;
        return r;
    }
    for (qsizetype k = 0; k < names.size(); ++k) {
        const auto inTrash = checkedJoin(*folder, names[k]);
        const QString newName = FileUtility::getNewFileNameWithTitle(names[k], *title, int32_t(*sn + k + 1));
        const auto to = checkedJoin(r.returnDesFolderPath, newName);
        if (!inTrash || !to) {
            r.actRes = ActErr_InvalidFileName;
            r.returnedFileNames.clear();
            return r;
        }
        if (isRegularFile(*inTrash)) t.move(*inTrash, *to);
        r.returnedFileNames << newName;
        r.filePathsInTrash << *inTrash;
    }
    QVLOG_INFO("TrashOperate returnFromTrash end.");
    return r;
}

} // namespace qv::reg
