/*
 * Checks a new or renamed folder and then makes the change on disk. Each operation answers with a
 * Plan whose code tells the outcome and whose paths tell the rollback functions what to undo.
 * Nothing is remembered between calls, so the caller has to keep the Plan until its store change
 * has succeeded. Arguments are tested first, then the store and the disk; the disk can still
 * change after a check, so the error of the final call is handled as well.
 */
#include "FolderOperate.h"

#include "DBController.h"
#include "MRCCommon.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVDBManager/Constants.h"
#include "QVLog/QVLog.h"
#include "qv/fs/Fs.h"

#include <QFileInfo>

namespace qv::reg {

namespace {

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The paths stay empty, which makes both rollback functions return at once for a refused Plan.
FolderOperate::Plan refused(ActionErr code, const char* log) {
    QVLOG_ERROR("%s", log);
    return {code, {}, {}, false};
}

// Keeps a parent of "/" from giving "//name".
QString joined(const QString& parent, const QString& name) {
    return parent.endsWith(u'/') ? parent + name : parent + u'/' + name;
}

// Called with the parent, because adding or renaming an entry needs write permission on the folder
// that contains it.
bool isWritableFolder(const QString& path) {
    return QFileInfo(path).isWritable();
}

} // namespace

bool FolderOperate::isValidFolderName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    // The limit counts UTF-8 bytes, not characters: 100 kana at three bytes each make 300 and do
    // not fit.
    return qv::fs::nameFits(name.toUtf8().toStdString());
}

FolderOperate::Plan FolderOperate::createNewFolder(const ActionInfo& info) {
    QVLOG_INFO("FolderOperate createNewFolder start.");
    const QVariant parentID = info.value("_inDSTFolderID");
    const QVariant nameValue = info.value("_inFolderName");
    if (parentID.typeId() != QMetaType::QString || nameValue.typeId() != QMetaType::QString)
        return refused(ActErr_InfoError, "情報エラー");
    const QString name = nameValue.toString();
    if (!isValidFolderName(name)) return refused(ActErr_InvalidFileName, "フォルダ名が無効");
    const auto parent = DBController::getFolderPathByObjID(parentID.toString());
    if (!parent) return refused(ActErr_DBFolderNotExist, "親フォルダパスを獲得失敗");
    if (!QFileInfo(*parent).isDir()) return refused(ActErr_FolderNotExist, "親フォルダパスが存在しない");
    if (!isWritableFolder(*parent)) return refused(ActErr_FolderAccessError, "親フォルダ権限がない");
    const QString path = joined(*parent, name);
    // A parent of 170 units and a name of 9 give 170 + 1 + 9 = 180 and pass; a name of 10 gives
    // 181 and is refused.
    if (path.size() > kMaxFolderPath)
        return refused(ActErr_OverMaxLength, "フォルダフルパスで最大長さを超え");
    if (qv::fs::exists(local(path))) return refused(ActErr_SameNameFolder, "同じ名前のフォルダが存在");
    // The store may still hold a folder whose directory has gone from the disk, so a name that is
    // free on disk is not enough.
    if (DBController::isFolderInDB(path))
        return refused(ActErr_SameNameFolder, "DB中同じ名前のフォルダが存在");
    if (const qv::fs::Error e = qv::fs::makeDir(local(path))) {
        QVLOG_ERROR("%s", e.message().c_str());
        // newPath is left empty, so a rollback cannot remove a folder that something else made
        // under this name.
        return {FileHandler::getActionErr(FileError::posix(e.code, path)), {}, {}, false};
    }
    QVLOG_INFO("FolderOperate createNewFolder end.");
    return {ActErr_OK, {}, path, false};
}

FolderOperate::Plan FolderOperate::renameFolder(const ActionInfo& info) {
    QVLOG_INFO("FolderOperate renameFolder start.");
    const QVariant folderID = info.value("_inFolderID");
    const QVariant nameValue = info.value("_inFolderName");
    if (folderID.typeId() != QMetaType::QString || nameValue.typeId() != QMetaType::QString)
        return refused(ActErr_InfoError, "情報エラー");
    const QString name = nameValue.toString();
    if (!isValidFolderName(name)) return refused(ActErr_InvalidFileName, "フォルダ名が無効");
    const auto folder = DBController::getFolderDicInfoByObjID(folderID.toString());
    if (!folder) return refused(ActErr_DBFolderNotExist, "フォルダパスを獲得失敗");
    // Returns ahead of the path checks, so such a record can be renamed even when its folder
    // cannot be reached.
    if (folder->value("folderType").toLongLong() == 4) {
        QVLOG_WARN("フォルダは割当根フォルダーです。パスの変更は行わない");
        return {ActErr_OK, {}, {}, true};
    }
    if (folder->value("indexPath").typeId() != QMetaType::QString)
        return refused(ActErr_DBFolderNotExist, "フォルダパスを獲得失敗");
    const QString oldPath = folder->value("indexPath").toString();
    if (!QFileInfo(oldPath).isDir()) {
        QVLOG_ERROR("%s フォルダパスが存在しない", qUtf8Printable(oldPath));
        return {ActErr_FolderNotExist, {}, {}, false};
    }
    const QString oldName = oldPath.mid(oldPath.lastIndexOf(u'/') + 1);
    // The same text can be stored composed or decomposed: "が" as one code point and as "か" plus a
    // combining mark are equal after normalizing.
    if (oldName.normalized(QString::NormalizationForm_C) == name.normalized(QString::NormalizationForm_C)) {
        QVLOG_INFO("フォルダ名は変えてない");
        return {ActErr_NoNeedToOperate, oldPath, oldPath, false};
    }
    const QString parent = oldPath.left(oldPath.lastIndexOf(u'/'));
    const QString newPath = joined(parent.isEmpty() ? QStringLiteral("/") : parent, name);
    // isPathLocked can throw FileError; it is turned into a result code here so that the caller
    // only has to look at the Plan.
    try {
        if (FileUtility::isPathLocked(oldPath)) return {ActErr_FolderAccessError, {}, {}, false};
    } catch (const FileError& e) {
        QVLOG_ERROR("%s", qUtf8Printable(e.description()));
        return {FileHandler::getActionErr(e), {}, {}, false};
    }
    if (!isWritableFolder(parent)) return {ActErr_FolderAccessError, {}, {}, false};
    // For "Docs" to "docs" on a volume that ignores case, the old folder itself answers to the new
    // name, and the same-name checks would refuse the rename.
    const bool caseOnly = FileUtility::isOnlyCaseConversion(oldName, name);
    if (!caseOnly) {
        // The deepest registered folder below keeps its tail under the new name.
        const QString longestBefore = DBController::getFolderMaxPath(oldPath);
        // With /r/old and the longest path /r/old/sub/x, the tail is /sub/x, so a rename to
        // /r/newer is measured as /r/newer/sub/x.
        const QString tail =
            longestBefore.startsWith(oldPath) ? longestBefore.mid(oldPath.size()) : QString();
        const QString longestAfter = newPath + tail;
        if (longestAfter.size() > kMaxFolderPath) {
            const bool wasTooLong = longestBefore.size() > kMaxFolderPath;
            // A tree that was already over the limit may be renamed as long as its path does not
            // grow by lengthD; otherwise even a shorter name would be refused.
            if (wasTooLong && lengthD(newPath) <= lengthD(oldPath)) {
                QVLOG_INFO("変名前のフォルダフルパス180を超え: %s", qUtf8Printable(longestBefore));
            } else {
                QVLOG_ERROR("変名後のフォルダフルパスで最大長さを超え: %s", qUtf8Printable(longestAfter));
                return {ActErr_OverMaxLength, {}, {}, false};
            }
        }
        if (qv::fs::exists(local(newPath))) return refused(ActErr_SameNameFolder, "同名のフォルダがある");
    }
    if (DBController::isFolderInDB(newPath) && !caseOnly)
        return refused(ActErr_SameNameFolder, "DB中同じ名前のフォルダが存在");
    // The checks above only look. Refusing to replace at this point protects a folder that
    // appeared under the new name in the meantime.
    if (const qv::fs::Error e = qv::fs::renameNoReplace(local(oldPath), local(newPath))) {
        QVLOG_ERROR("%s", e.message().c_str());
        return {FileHandler::getActionErr(FileError::posix(e.code, oldPath)), {}, {}, false};
    }
    QVLOG_INFO("FolderOperate renameFolder end.");
    return {ActErr_OK, oldPath, newPath, false};
}

void FolderOperate::rollbackAddFolder(const Plan& plan) {
    if (plan.newPath.isEmpty()) return;
    if (const qv::fs::Error e = qv::fs::removeDir(local(plan.newPath))) QVLOG_WARN("%s", e.message().c_str());
}

// Skips plans that moved nothing: store-only, refused, or with equal paths. If something now
// occupies the old path, the folder keeps its new name and only the log tells.
void FolderOperate::rollbackRenameFolder(const Plan& plan) {
    if (plan.storeOnly || plan.oldPath.isEmpty() || plan.oldPath == plan.newPath) return;
    if (const qv::fs::Error e = qv::fs::renameNoReplace(local(plan.newPath), local(plan.oldPath)))
        QVLOG_WARN("%s", e.message().c_str());
}

} // namespace qv::reg
