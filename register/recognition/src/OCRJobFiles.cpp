// The files and messages of one recognition job: the progress file, the server's start and finish
// messages, the page files a content's recognition may read and their copies, the message that a
// content's recognition has ended, and the batch of such messages for contents not from a scan.

#include "OCRControllerPro.h"

#include "DBContentHandle.h"
#include "DBController.h"
#include "FileAttributes.h"
#include "MRCCommon.h"
#include "NotificationController.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/Paths.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"
#include "register/files/FileUtility.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <mutex>
#include <unistd.h>

namespace qv::reg {

namespace {

// Guards gBatch; putInBatch(), batchCount() and sendBatchResultInfo() hold it for each access to
// the map.
std::mutex gBatchMutex;
// Content id to the content's information, in the order of the ids.
std::map<QString, QVariant> gBatch;

const QStringList& dazu() {
    static const QStringList names{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)};
    return names;
}

// Wraps one payload as a server event. The payload's key differs between events ("smck" for the
// start, "smok" for the finish), so it is passed in beside the event identifier.
QVariantMap smec(const char* eventId, const char* key, const QVariant& payload) {
    return {{QStringLiteral("EventClass"), QStringLiteral("smec")},
            {QStringLiteral("EventID"), QLatin1String(eventId)},
            {QLatin1String(key), payload}};
}

} // namespace

QString OCRControllerPro::getOCRProgressPlistPath() {
    const QString folder =
        QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/ProgressInfo");
    // The folder is made on demand so that the progress file can be written straight into it; the
    // file itself is not created here.
    if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
    return folder + QStringLiteral("/FileDrowOutDeal.plist");
}

QVariantMap OCRControllerPro::ocrStartInfo() {
    // The start message carries the identifier of this process, archived as a dictionary record.
    const QVariantMap start{{QStringLiteral("PROCESSID"), qint64(::getpid())}};
    return smec("smsi", "smck", qv::plist::archiveRecord(QStringLiteral("NSDictionary"), start));
}

QVariantMap OCRControllerPro::ocrFinishInfo() {
    return smec("smei", "smok", 1);
}

// Selects the pages by origin: a scan's files pass on their type alone, while files of any other
// origin must also be recognised as created by Quvindra. Files that fail are left out without an
// error, so the list can be shorter than the content's file list, or empty. A content without an
// identifier gives an empty list.
QStringList OCRControllerPro::getOCRFilePathList(const OCRInfo& currentOCRInfo) {
    QStringList out;
    if (!currentOCRInfo._contentID) return out;
    QString password;
    // The password is handed to the PDF origin check below; it stays empty when the settings hold
    // no string for it.
    if (currentOCRInfo._setting) {
        const QVariant p = currentOCRInfo._setting->value(QStringLiteral("PDF Password"));
        if (p.typeId() == QMetaType::QString) password = p.toString();
    }
    for (const QString& path : DBController::getFullPathsByContentID(*currentOCRInfo._contentID)) {
        const ImportFileType type = getFileType(path);
        // Tested before the origin, so a file of unknown type is dropped even when it comes from a
        // scan.
        if (type == ImportFileType::Unknow) continue;
        if (currentOCRInfo._ocrSource == OCRSource::FromScan) {
            out << path;
            continue;
        }
        const bool pdf = type == ImportFileType::pdf;
        QVLOG_INFO(pdf ? "isPdfCreatedbyQuvindra start" : "isJpgCreatedbyQuvindra start");
        const bool ours =
            pdf ? MRCCommon::isPdfCreatedByQuvindra(path, password) : MRCCommon::isJpgCreatedByQuvindra(path);
        if (ours) QVLOG_INFO(pdf ? "isPdfCreatedbyQuvindra:YES" : "isJpgCreatedbyQuvindra:YES");
        QVLOG_INFO(pdf ? "isPdfCreatedbyQuvindra end" : "isJpgCreatedbyQuvindra end");
        if (ours) out << path;
    }
    return out;
}

// Keeps the file name and returns the destination whether or not the copy succeeded: "/a/p1.pdf"
// into "/w" gives "/w/p1.pdf". A caller cannot detect a failed copy from the return value.
QString OCRControllerPro::copyFileForOCR(const QString& atPath, const QString& toWorkingPath) {
    const QString destination = toWorkingPath + u'/' + QFileInfo(atPath).fileName();
    if (atPath.isEmpty() || toWorkingPath.isEmpty()) return destination;
    bool copied = false;
    if (QFileInfo(atPath).isReadable()) {
        try {
            FileUtility::copyItem(atPath, destination);
            copied = true;
        } catch (const FileError&) {
            // a full disk, say: the recognition reads nothing, and says so below
        }
    }
    if (!copied) QVLOG_ERROR("copy file to OCR working path failed");
    return destination;
}

// Without content information the "INFO" key is absent, and the message then tells only that a
// recognition has ended.
QVariantMap OCRControllerPro::convertInfoToDazuDictionary(const std::optional<QVariantMap>& contentInfo) {
    QVariantMap m{{QStringLiteral("ACTION"), QStringLiteral("ACTION_CONTENT_INFO_CHANGE")},
                  {QStringLiteral("FROMSCAN"), 0},
                  {QStringLiteral("OCR_Finished"), 1}};
    if (contentInfo) m.insert(QStringLiteral("INFO"), *contentInfo);
    return m;
}

// Closes the recognition state of a failed content and reports it. The origin decides the route: a
// scan's message goes out at once, other origins wait in the batch until sendBatchResultInfo() is
// called.
void OCRControllerPro::setOCRProcessStatusWhenOCRFailed(const OCRInfo& ocrInfo) {
    // A content that a cloud recognition still follows keeps its state.
    bool mayFinish = true;
    if ((ocrInfo._ocrSource == OCRSource::FromScan || ocrInfo._ocrSource == OCRSource::FromTypeChange) &&
        ocrInfo._isNeedAIOCRAfterReg)
        mayFinish = false;
    // For an edited content an integer other than 1 keeps the state open: 2 gives mayFinish false,
    // while 1, a missing entry or a non-integer leaves it true.
    if (ocrInfo._ocrSource == OCRSource::FromEdit && ocrInfo._setting) {
        const QVariant out = ocrInfo._setting->value(QStringLiteral("OUT_OCR_TYPE"));
        if (qv::plist::variantIsInteger(out) && out.toLongLong() != 1) mayFinish = false;
    }
    std::optional<QVariantMap> info;
    try {
        info = DBContentHandle::finishOCRProcessStatus(ocrInfo._contentID.value_or(QString()), mayFinish);
    } catch (const std::exception&) {
        QVLOG_ERROR("update OCR process status error");
        // When the store throws, no message is sent and the batch stays as it was.
        return;
    }
    // No information means that there is nothing to put in a batch, so the bare message is sent at
    // once for every origin.
    if (!info) {
        QVLOG_ERROR("content is deleted or no update!");
        NotificationController::sendMessage(dazu(), convertInfoToDazuDictionary(std::nullopt));
        return;
    }
    if (ocrInfo._ocrSource == OCRSource::FromScan) {
        QVLOG_NOTICE("OCRBatch========Failed, FromScan, Send");
        NotificationController::sendMessage(dazu(), convertInfoToDazuDictionary(info));
        return;
    }
    QVLOG_NOTICE("OCRBatch========Failed, Not FromScan, Append to dic");
    putInBatch(ocrInfo._contentID.value_or(QString()), info);
}

// The batch holds one entry per content: a later result replaces the earlier one, and a call
// without information withdraws an entry that is still waiting.
void OCRControllerPro::putInBatch(const QString& contentID, const std::optional<QVariantMap>& info) {
    std::lock_guard lock(gBatchMutex);
    if (info)
        gBatch[contentID] = *info;
    else
        gBatch.erase(contentID);
}

size_t OCRControllerPro::batchCount() {
    std::lock_guard lock(gBatchMutex);
    return gBatch.size();
}

void OCRControllerPro::sendBatchResultInfo() {
    QVariantList infos;
    {
        // The entries are copied out and the map is cleared under one lock, so no entry put in
        // between is lost or sent twice. The message itself goes out after the lock is released,
        // and putInBatch() on another thread does not have to wait for it.
        std::lock_guard lock(gBatchMutex);
        QVLOG_NOTICE("OCRBatch========SendBatch Count====== %zu", gBatch.size());
        if (gBatch.empty()) return;
        for (const auto& [id, value] : gBatch)
            if (value.typeId() == QMetaType::QVariantMap) infos << value;
        gBatch.clear();
    }
    if (infos.isEmpty()) return;
    NotificationController::sendMessage(
        dazu(), {{QStringLiteral("ACTION"), QStringLiteral("ACTION_CONTENT_INFO_CHANGE")},
                 {QStringLiteral("FROMSCAN"), 0},
                 {QStringLiteral("ISARRAY"), true},
                 {QStringLiteral("INFO"), infos},
                 {QStringLiteral("OCR_Finished"), 1}});
}

} // namespace qv::reg
