// A browser-started scan's result files placed in the web service's folder, and their removal when
// the web service's connection fails.

#include "ScanContentOperate.h"

#include "ExtFileHander.h"
#include "FileNames.h"
#include "MRCCommon.h"
#include "TaskVocabulary.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace qv::reg {

namespace {

// A failure found while placing: its own log line and the action error it stands for.
struct PlaceFailure {
    const char* message; // none for a raised error
    ActionErr code;
    QString description;
};

constexpr qsizetype kMaxNameLength = 255;

} // namespace

TaskError ContentOperate::copyFileToSDKFolder(const std::vector<ActionInfoScanPtr>& actionInfos) {
    if (actionInfos.empty() || !actionInfos.front()) {
        QVLOG_ERROR("actionInfosはnil");
        return TskErr_InvalidParam;
    }
    ActionInfo_SCAN& first = *actionInfos.front();
    if (!first._sdkSaveFolderPath) {
        QVLOG_ERROR("saveFolderPathSDKはnil");
        return TskErr_InvalidParam;
    }
    QString folder = *first._sdkSaveFolderPath;
    if (folder.isEmpty()) {
        const auto made = ExtFileHander::createResultFileSaveFolder();
        if (!made) {
            QVLOG_ERROR("臨時SDKディレクトリの作成に失敗しました。");
            return TskErr_FolderAccessError;
        }
        folder = *made;
        first._sdkSaveFolderPath = folder;
    } else if (!QFileInfo::exists(folder)) {
        QVLOG_ERROR("SDKFolderPathは存在しない");
        return TskErr_FolderNotFound;
    } else if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        QVLOG_ERROR("SDKFolderPathは書かない");
        return TskErr_FolderAccessError;
    }

    QStringList placed;
    const auto fail = [&](const PlaceFailure& f) {
        if (f.message) QVLOG_ERROR("%s", f.message);
        QVLOG_ERROR("%s", qUtf8Printable(f.description));
        for (const QString& p : placed) {
            try {
                FileUtility::deleteItem(p);
            } catch (const std::exception&) {
            }
        }
        return convertActionErrorToTaskError(f.code);
    };
    const PlaceFailure unreadableSerial{
        "目標フォルダ読み取り失敗、連番情報を獲得失敗", ActErr_FolderAccessError,
        QStringLiteral("file access error (%1)").arg(int(ActErr_FolderAccessError))};
    const PlaceFailure abnormalSerial{
        "連番情報異常", ActErr_FileNameSuccessionFail,
        QStringLiteral("file succession fail (%1)").arg(int(ActErr_FileNameSuccessionFail))};

    for (const auto& recordPtr : actionInfos) {
        if (!recordPtr) continue;
        ActionInfo_SCAN& record = *recordPtr;
        const QString title = record._title.value_or(QString());
        const bool titleNaming = record._customFigure == -1;
        int64_t base = 0;
        bool caseSensitive = true;
        QStringList registered;
        if (titleNaming) {
            const auto sn = FileUtility::getMaxSNUnderDesFolder(title, folder, std::nullopt);
            if (!sn) return fail(unreadableSerial);
            if (*sn < -1) return fail(abnormalSerial);
            base = *sn;
        } else {
            caseSensitive = checkIsSystemCaseSensitive(folder);
            registered = FileUtility::getRegisteredSubNamesInFolder(folder, caseSensitive);
        }
        const bool limited =
            !titleNaming ||
            Common::getTitleExtractMode(record._profileSetting.value_or(QString()), record._contentType) == 4;
        int64_t counter = 1;
        for (const auto& page : record._scanData.value_or(ScanDataList())) {
            if (!page || page->imgPath.isEmpty()) continue;
            if (::access(QFile::encodeName(page->imgPath).constData(), R_OK) != 0)
                return fail({"ファイルは読まない", ActErr_FileAccessError,
                             QStringLiteral("file no read access (%1)").arg(int(ActErr_FileAccessError))});
            const QFileInfo source(page->imgPath);
            const auto nameFor = [&](const QString& t, int64_t sn) {
                return titleNaming ? FileUtility::getNewFileNameWithTitle(source.fileName(), t, int32_t(sn))
                                   : FileUtility::getNewFileNameForCustom(t, int32_t(record._customFigure),
                                                                          source.suffix(), registered, folder,
                                                                          caseSensitive);
            };
            QString name = nameFor(title, base + counter);
            // Too long a name: the title is cut by the excess, whole characters only, until it fits
            // or nothing is left to cut.
            QString cut = title;
            while (limited && name.size() > kMaxNameLength && !cut.isEmpty()) {
                const QString shorter = substringToIndexEnsureCharacterIntegrity(
                    cut, std::max<qsizetype>(0, cut.size() - (name.size() - kMaxNameLength)));
                cut = shorter.size() < cut.size() ? shorter : cut.left(cut.size() - 1);
                if (titleNaming) {
                    const auto sn = FileUtility::getMaxSNUnderDesFolder(cut, folder, std::nullopt);
                    if (!sn) return fail(unreadableSerial);
                    if (*sn < -1) return fail(abnormalSerial);
                    name = nameFor(cut, *sn + 1);
                } else {
                    name = nameFor(cut, 0);
                }
            }
            ++counter;
            const QString target = folder + u'/' + name;
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
                return fail({"同名の文書がある", ActErr_SameNameFileExist,
                             QStringLiteral("file same name (%1)").arg(int(ActErr_SameNameFileExist))});
            try {
                if (FileHandler::isDiskOversize(page->imgPath, folder) != ActErr_OK)
                    return fail({"ディスク容量不足", ActErr_OutOfDisk,
                                 QStringLiteral("over disk (%1)").arg(int(ActErr_OutOfDisk))});
                if (::link(QFile::encodeName(page->imgPath).constData(),
                           QFile::encodeName(target).constData()) != 0) {
                    QVLOG_WARN("hardlink作成失敗,ファイルをコピーする");
                    FileUtility::copyItem(page->imgPath, target);
                }
            } catch (const FileError& e) {
                return fail({nullptr, FileHandler::getActionErr(e), e.description()});
            }
            page->imgSDKPath = target;
            placed << target;
        }
    }
    return TskErr_OK;
}

void RollbackOperate::rollbackCopyFileToSDKFolder(const std::vector<ActionInfoScanPtr>& actionInfos,
                                                  const QString& extResultFilePath) {
    if (actionInfos.empty() || !actionInfos.front() || !actionInfos.front()->_sdkSaveFolderPath) return;
    const QString folder = *actionInfos.front()->_sdkSaveFolderPath;
    for (const auto& record : actionInfos) {
        if (!record) continue;
        for (const auto& page : record->_scanData.value_or(ScanDataList()))
            if (page && !page->imgSDKPath.isEmpty()) FileUtility::deleteFile(page->imgSDKPath);
        const QString vcf = folder + u'/' + record->_contentID + QStringLiteral(".vcf");
        const QString xml = folder + u'/' + record->_contentID + QStringLiteral(".xml");
        if (!record->_contentID.isEmpty()) {
            if (QFileInfo::exists(vcf))
                FileUtility::deleteFile(vcf);
            else if (QFileInfo::exists(xml))
                FileUtility::deleteFile(xml);
        }
    }
    if (!extResultFilePath.isEmpty() && QFileInfo::exists(extResultFilePath))
        FileUtility::deleteFile(extResultFilePath);
}

} // namespace qv::reg
