// The metadata panel's edit of contents: the store change, with the shooting date of photos also
// written into their JPEG files, which get their old bytes back when the store refuses the edit.

#include "AIController.h"
#include "ActionImplementFile.h"
#include "FeedBackController.h"
#include "TaskInfoFromDazu.h"

#include "DBCancelController.h"
#include "DBContentHandle.h"
#include "DBController.h"
#include "FileAttributes.h"
#include "FileNames.h"
#include "LanguageCodes.h"
#include "MRCCommon.h"
#include "ScanContentOperate.h"
#include "SettingsLookups.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVDBManager/Entities.h"
#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

namespace qv::reg {

namespace {

constexpr qsizetype kMaxTitleLength = 64; // UTF-16 code units
constexpr int64_t kFileTypeJPEG = 2;
constexpr int64_t kDocTypeDocument = 1;

// The search assistant gets the edited content's metadata text once the store holds it; a label
// edit changes nothing the text holds.
void handOverMetaInfo(const QString& objID, const QVariantMap& kinds) {
    if (kinds.contains(QStringLiteral("Label"))) return;
    const auto docType = DBController::getContentInfoByObjID(objID).first;
    // Store document types 1 document, 2 photo, 3 card, 4 receipt; content types 1 document,
    // 2 card, 3 receipt, 4 photo.
    static const int64_t kContentType[] = {0, 1, 4, 2, 3};
    if (docType && *docType >= 1 && *docType <= 4) updateMetaInfo(kContentType[*docType], objID);
}

// The folder's file-name rules learn from the title the user gave a plain document.
void learnFileName(const QString& objID) {
    const auto [docType, contentID] = DBController::getContentInfoByObjID(objID);
    if (docType != kDocTypeDocument || !contentID) return;
    const DocumentNamingInfo info = DBContentHandle::getDocumentInfo(*contentID);
    if (info.document && info.folderId)
        AIController::shared().analyzeFileNames(*info.folderId, *info.document);
}

void ignoreFailure(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

// Puts every file of the backups back: each replaced path gets its backup's bytes.
void restoreBackups(const QVariantMap& backups) {
    for (auto it = backups.cbegin(); it != backups.cend(); ++it)
        for (const QVariant& path : it.value().toList()) {
            const QString target = path.toString();
            if (QFileInfo::exists(target)) ignoreFailure([&] { FileUtility::deleteItem(target); });
            ignoreFailure([&] { FileUtility::copyItem(it.key(), target); });
        }
}

// Replaces `target` with `source`'s bytes through a hidden copy beside it, so the file is either
// the old one or the new one.
bool replaceWithCopy(const QString& source, const QString& target) {
    const QFileInfo t(target);
    const QString staged = t.path() + QStringLiteral("/.") + t.fileName() + QStringLiteral(".qvexif");
    QFile::remove(staged);
    if (!QFile::copy(source, staged)) return false;
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(staged);
        return false;
    }
    return true;
}

// Marks the recent contents but the edited one as under feedback and queues them as one batch;
// false when the marking failed.
bool startFeedback(const QStringList& ids, QVContentType type, const crh::OptText& editedContentID) {
    const QString edited = editedContentID ? QString::fromStdString(*editedContentID) : QString();
    const auto session = std::make_optional(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    std::vector<FeedbackInfoPtr> infos;
    for (const QString& id : ids) {
        if (!edited.isEmpty() && id == edited) continue;
        infos.push_back(std::make_shared<FeedbackInfo>(FeedbackInfo{session, type, id}));
    }
    QVariantMap marked;
    try {
        marked = DBContentHandle::setAllContentStatus(ids, edited,
                                                      int64_t(db::QVContentProcessStatus::feedbacking));
    } catch (const std::exception&) {
        return false;
    }
    FeedBackController::shared().appendFeedbackInfoAndStartFeedback(infos, marked);
    return true;
}

// A region option id as an integer whose base follows its prefix: "0x" hexadecimal, a leading 0
// octal, else decimal; 0 when it does not read or does not fit 32 bits.
int32_t regionNumber(const QString& id) {
    bool ok = false;
    const qlonglong n = id.trimmed().toLongLong(&ok, 0);
    return ok && n >= INT32_MIN && n <= INT32_MAX ? int32_t(n) : 0;
}

} // namespace

std::optional<QVariantMap> ActionImplementFile::writeEXIFToFile(const QStringList& filePaths,
                                                                const QDate& photoDate,
                                                                const QString& tmpFolder,
                                                                const QString& contentID, bool isFromQM,
                                                                const std::optional<QDateTime>& scanDate) {
    QVariantMap backups;
    const QString resultFolder =
        FileUtility::getRawManagedFolderPath(contentID) + QStringLiteral("/ResultFiles");
    const bool hasResultFiles = QFileInfo(resultFolder).isDir();
    const QString backFolder = tmpFolder + QStringLiteral("/back");
    const QString exifFolder = tmpFolder + QStringLiteral("/exif");
    if (!QDir().mkpath(backFolder) || !QDir().mkpath(exifFolder)) {
        QVLOG_ERROR("writeEXIFToFile: the folders below %s cannot be made", qPrintable(tmpFolder));
        QDir(tmpFolder).removeRecursively();
        return std::nullopt;
    }
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    for (const QString& path : filePaths) {
        const QString name = QFileInfo(path).fileName();
        const QString backup = backFolder + u'/' + name;
        const QString exifCopy = exifFolder + u'/' + name;
        bool ok = QFile::copy(path, backup);
        if (ok) {
            QVariantList replaced{path};
            QString digitized = now;
            if (!isFromQM) {
                if (const auto existing = MRCCommon::getJPGExifDigitTime(path))
                    digitized = *existing;
                else if (scanDate)
                    digitized = scanDate->toLocalTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
            }
            ok = MRCCommon::writeJPGMMExif(path, getPhotoDateFromDate(photoDate), digitized, exifCopy);
            QString resultFile;
            if (ok && hasResultFiles) {
                const QStringList files = FileHandler::getCurFolderItems(resultFolder).second;
                if (!files.isEmpty()) {
                    resultFile = files.first();
                    replaced << resultFile;
                }
            }
            backups.insert(backup, replaced);
            ok = ok && replaceWithCopy(exifCopy, path) &&
                 (resultFile.isEmpty() || replaceWithCopy(exifCopy, resultFile));
        }
        if (!ok) {
            QVLOG_ERROR("%s update exif info failed.", qPrintable(path));
            restoreBackups(backups);
            QDir(tmpFolder).removeRecursively();
            return std::nullopt;
        }
    }
    return backups;
}

void ActionImplementFile::metaEditFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    QVLOG_INFO("2.タイトル変更の処理がかどうか判断する");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    const QVariant idsValue = record ? record->value("_inMetaIDs") : QVariant();
    if (idsValue.typeId() != QMetaType::QVariantList && idsValue.typeId() != QMetaType::QStringList) {
        QVLOG_ERROR("情報エラー");
        reportError(ActErr_InfoError);
        return;
    }
    QStringList ids;
    for (const QVariant& v : idsValue.toList())
        ids << v.toString();
    const QVariantMap kinds = record->value("_inMetaInfoKind").toMap();
    const QVariant base = kinds.value(QStringLiteral("Base"));
    const QVariant title =
        base.typeId() == QMetaType::QVariantMap ? base.toMap().value(QStringLiteral("title")) : QVariant();

    if (ids.size() == 1 && title.typeId() == QMetaType::QString) {
        QVLOG_DEBUG("タイトル変更の処理");
        if (title.toString().size() > kMaxTitleLength) {
            QVLOG_ERROR("タイトルは64文字超えた");
            reportError(ActErr_TitleOverLength);
            return;
        }
        FileJournal* journal = engineJournal();
        if (!journal) {
            reportError(ActErr_DBCoreDataError);
            return;
        }
        // The files take the new title's names and the store the edit, through the file journal:
        // a refused store change gives every file its old name back.
        FileTransaction files(*journal, QStringLiteral("metadata title"));
        const RenameContentResult plan = ContentOperate::renameContent(ids.first(), title.toString(), files);
        if (plan.ErrorCode != ActErr_OK) {
            QVLOG_ERROR("タイトル変更のファイル操作は失敗した");
            reportError(plan.ErrorCode);
            return;
        }
        QVLOG_INFO("3.DBにコンテンツ情報編集");
        const ActionErr code = files.run([&](db::TransactionContext& t) {
            DBContentHandle::editContentMetaData(t, *record);
            DBContentCopyMove::renameContent(t, ids.first(), title.toString(), plan.currentObjIDNewFileNames);
        });
        if (code != ActErr_OK) {
            QVLOG_ERROR("メタデータ編集操作は失敗した");
            reportError(code);
            return;
        }
        learnFileName(ids.first());
        handOverMetaInfo(ids.first(), kinds);
        if (delegate) delegate->actionFinished(_parameter);
        return;
    }

    // The card or receipt as it was, to learn from the user's correction once the edit is stored.
    const bool learnCard = kinds.value(QStringLiteral("BusinessCard")).typeId() == QMetaType::QVariantMap;
    const bool learnReceipt = kinds.value(QStringLiteral("Receipt")).typeId() == QMetaType::QVariantMap;
    const auto cardBefore = learnCard ? DBContentHandle::getCardInfo(ids.first()).first : nullptr;
    const auto receiptBefore = learnReceipt ? DBContentHandle::getReceiptInfo(ids.first()).first : nullptr;

    // The shooting date goes into the JPEG files of photos the product made, each document's
    // backups in a folder of its own.
    const QString tempFolder = Common::getTempFolder();
    QDir().mkpath(tempFolder);
    QVariantMap backupsByID;
    const QVariant photo = kinds.value(QStringLiteral("Photo"));
    const QVariant photoDate = photo.typeId() == QMetaType::QVariantMap
                                   ? photo.toMap().value(QStringLiteral("photoDate"))
                                   : QVariant();
    if (photoDate.typeId() == QMetaType::QDateTime || photoDate.typeId() == QMetaType::QDate) {
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const auto contentID = DBController::getContentIDByObjID(ids[i], false);
            if (!contentID || !DBController::getScanDataPathByContentID(*contentID)) continue;
            const auto paths = DBController::getContentFullPathsByObjID(ids[i]);
            if (!paths || paths->isEmpty()) continue;
            const bool allMarkedJPEGs = std::all_of(paths->begin(), paths->end(), [](const QString& p) {
                return QFileInfo::exists(p) && int64_t(getFileType(p)) == kFileTypeJPEG &&
                       MRCCommon::isJpgCreatedByQuvindraNotEScan(p);
            });
            if (!allMarkedJPEGs) continue;
            const QDate day = photoDate.typeId() == QMetaType::QDate
                                  ? photoDate.toDate()
                                  : photoDate.toDateTime().toLocalTime().date();
            if (const auto backups =
                    writeEXIFToFile(*paths, day, tempFolder + u'/' + QString::number(i), *contentID, false,
                                    DBController::getScanDateByContentID(*contentID)))
                backupsByID.insert(ids[i], *backups);
        }
    }

    QVLOG_INFO("3.DBにコンテンツ情報編集");
    try {
        DBContentHandle::editContentMetaData(
            *record, backupsByID.isEmpty() ? std::nullopt : std::optional<QVariantMap>(backupsByID),
            DBContentHandle::probeRewrittenFiles(backupsByID));
    } catch (const std::exception&) {
        for (const QVariant& backups : backupsByID)
            restoreBackups(backups.toMap());
        QDir(tempFolder).removeRecursively();
        QVLOG_ERROR("メタデータ編集操作は失敗した");
        reportError(ActErr_DBCoreDataError);
        return;
    }
    QDir(tempFolder).removeRecursively();
    // Corrections the user typed teach the card and receipt hints library, and are passed on to
    // the recent cards or receipts they may apply to.
    const bool typed = record->value("_inMetaInfoSource").toLongLong() == 0;
    // The edit stays stored when its feedback cannot be started.
    auto feedbackFailed = [&] {
        QVLOG_ERROR("メタデータ編集操作は失敗した");
        reportError(ActErr_DBCoreDataError);
    };
    if (cardBefore) {
        const auto [cardAfter, region] = DBContentHandle::getCardInfo(ids.first());
        if (cardAfter && FeedBackController::isBusinessCardChanged(*cardBefore, *cardAfter)) {
            if (region && typed)
                AIController::shared().addCardModifiedInfo(cardBefore, cardAfter, regionNumber(*region));
            if (isNeedFeedback() && typed)
                if (const auto recent = DBController::getLatestBusinessCardIds(-14);
                    recent && !recent->isEmpty())
                    if (!startFeedback(*recent, QVContentType::Card, cardAfter->ContentID))
                        return feedbackFailed();
        }
    }
    if (receiptBefore) {
        const auto [receiptAfter, language] = DBContentHandle::getReceiptInfo(ids.first());
        if (receiptAfter && FeedBackController::isReceiptChanged(*receiptBefore, *receiptAfter)) {
            if (language && !language->isEmpty() && typed)
                AIController::shared().updateReceiptMetaInfo(
                    receiptBefore, receiptAfter, int32_t(getReceiptCountryId(language->toLongLong())));
            const bool vendorChanged = receiptBefore->Vendor() != receiptAfter->Vendor() ||
                                       receiptBefore->VendorKana() != receiptAfter->VendorKana();
            const std::string phone = receiptBefore->ReceiptPhoneNumber();
            if (isNeedFeedback() && typed && vendorChanged && !phone.empty())
                if (const auto recent = DBController::getLatestReceiptIds(-14, QString::fromStdString(phone));
                    recent && !recent->isEmpty())
                    if (!startFeedback(*recent, QVContentType::recepit, receiptAfter->ContentID()))
                        return feedbackFailed();
        }
    }
    handOverMetaInfo(ids.first(), kinds);
    if (delegate) delegate->actionFinished(_parameter);
}

} // namespace qv::reg
