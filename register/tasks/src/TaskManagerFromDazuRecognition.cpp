// The home requests that the manager answers by itself, without queued actions: recognise stored
// contents again, clear or list their cloud recognition state, reset an account's remaining-pages
// notice.

#include "TaskManagerFromDazu.h"

#include "DBController.h"
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "OCRInfo.h"

#include "QVDBManager/Entities.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QCryptographicHash>

#include <set>

namespace qv::reg {

namespace {

using PS = qv::db::QVContentProcessStatus;

// Recipient list for every reply sent from these functions.
const QStringList kDazu{QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)};
constexpr int64_t kFilePDF = 1;
constexpr int64_t kNoAIOCR = 1;

// Reads a text value strictly: a missing key and a value of another type both give nullopt, with
// no conversion, so a number is not taken as its text.
std::optional<QString> stringIn(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A boolean is refused before the conversion, so a flag sent where a number belongs counts as
// absent and the caller's default applies.
std::optional<int64_t> integerIn(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() == QMetaType::Bool) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

// Only 3 and 4 select card and receipt; each other number, including the default 1 that the caller
// fills in, is treated as a document.
QVContentType contentTypeOfRecognition(int64_t docType) {
    switch (docType) {
    case 3:
        return QVContentType::Card;
    case 4:
        return QVContentType::recepit;
    default:
        return QVContentType::Doc;
    }
}

// Whether the content's file is a PDF; a failed look-up counts as not, and is logged.
bool isPDFContent(const std::optional<QString>& contentID) {
    const auto fileType = contentID ? DBController::getContentFileTypeByContentID(*contentID) : std::nullopt;
    if (!fileType) {
        QVLOG_ERROR("getContentFileTypeByContentID failed: %s", qPrintable(contentID.value_or(QString())));
        return false;
    }
    return *fileType == kFilePDF;
}

qv::SerialQueue& pageNoticeQueue() {
    static qv::SerialQueue* queue = new qv::SerialQueue("GetRemainCountQue"); // lives for the rest of the run
    return *queue;
}

// nullopt means the database work failed: the reply then carries the database error and no FILES
// key. An empty list is a success with nothing to report: error code 0 and an empty FILES.
QVariantMap aiStatusReply(const QString& sessionID, const std::optional<QVariantList>& files) {
    QVariantMap reply{{"ACTION", QStringLiteral("ACTION_FILE_RESETAISTATUS_RE")},
                      {"SESSIONID", sessionID},
                      {"ERROR_CODE", qint64(files ? 0 : raw(TaskError::TskErr_DBProcess))}};
    if (files) reply.insert("FILES", *files);
    return reply;
}

} // namespace

// Works through the ids one by one, writing the new processing status to the database first and
// collecting an OCR entry only where that write succeeded. The collected entries go to the OCR
// controller in one batch after the loop. A reply is sent on both outcomes; without a SESSIONID it
// simply lacks that key.
void TaskManagerFromDazu::doReRecogniseAction(const QVariantMap& taskInfo) {
    const auto sessionID = stringIn(taskInfo, "SESSIONID");
    const int64_t docType = integerIn(taskInfo, "RECOGNISE_TYPE").value_or(1);
    const int64_t language = integerIn(taskInfo, "RECOGNISE_LANG").value_or(0);
    const int64_t needSearchable = integerIn(taskInfo, "NEED_SEARCHABLEPDF").value_or(0);
    const int64_t aiType = integerIn(taskInfo, "OMBRA_OCRTYPE").value_or(kNoAIOCR);
    const QVContentType contentType = contentTypeOfRecognition(docType);

    QVariantMap reply{{"ACTION", QStringLiteral("ACTION_RE_RECOGNISE_RE")}};
    if (sessionID) reply.insert("SESSIONID", *sessionID);

    // An id given twice is one content: it is recognised once.
    QStringList objIDs;
    for (const QVariant& v : taskInfo.value("OBJECTIDS").toList())
        if (v.typeId() == QMetaType::QString && !objIDs.contains(v.toString())) objIDs << v.toString();

    // The two lists grow together, one element each per content whose status was saved: files goes
    // into the reply, entries to the OCR controller.
    QVariantList files;
    std::vector<OCRInfoPtr> entries;
    for (const QString& objID : objIDs) {
        OCRInfoPtr entry = DBController::getOCRInfoByObjID(objID);
        if (!entry) continue;
        entry->_contentID = DBController::getContentIDByObjID(objID, false);
        entry->_contentType = contentType;
        entry->_sessionID = sessionID;
        entry->_ocrSource = OCRSource::FromEdit;
        // Starts from the stored settings so that keys not set below survive; the language is
        // written under both keys.
        QVariantMap setting = entry->_setting.value_or(QVariantMap());
        setting.insert("Searchable OCR Lang", qint64(language));
        setting.insert("OCR Lang", qint64(language));

        // Example: a request with searchable 1 and a cloud type of 2 gives searchable 1 and type 2
        // for a PDF, but 0 and kNoAIOCR for an image. The PDF checks must come before the cloud
        // type forces searchable to 1, or a content that is no PDF would be marked for searchable
        // making.
        int64_t searchable = needSearchable == 1 ? 1 : 0;
        if (searchable == 1 && !isPDFContent(entry->_contentID)) searchable = 0;
        int64_t outType = aiType;
        if (outType != kNoAIOCR && !isPDFContent(entry->_contentID)) outType = kNoAIOCR;
        // The cloud recognition always makes a searchable PDF.
        if (outType != kNoAIOCR) searchable = 1;
        setting.insert("Searchable OCR", qint64(searchable));
        setting.insert("OUT_OCR_TYPE", qint64(outType));
        entry->_setting = setting;

        // The status is a set of bits naming the steps still to be done. A document gets summary
        // and title extraction, a card or receipt gets meta extraction, and the last two bits
        // follow the corrected searchable and outType, not the raw request.
        int64_t status = PS::fromEdit;
        status |= contentType == QVContentType::Doc ? (PS::summaryExtracting | PS::titleExtracting)
                                                    : PS::metaExtracting;
        if (searchable == 1) status |= PS::searchablePdfMaking;
        if (outType != kNoAIOCR) status |= PS::AIOCRExtracting;

        // Clears an earlier cloud recognition error before the new status is written. A failure
        // here is only logged, and the content is still recognised again.
        if (entry->_contentID && !DBController::resetAIPDFStatusFromError({*entry->_contentID}))
            QVLOG_WARN("AIError content reset default failed!--%s", qPrintable(*entry->_contentID));
        // Without a saved change the content is neither reported nor queued, so the reply and the
        // OCR list name the same contents.
        if (const auto change = DBController::reRecogSetStatusAndOCRLang(objID, status, language)) {
            files << *change;
            entries.push_back(entry);
        }
    }

    // Reached when no id was given, none was found or no status could be saved. The OCR controller
    // is then left alone.
    if (files.isEmpty() || entries.empty()) {
        reply.insert("ERROR_CODE", qint64(raw(TaskError::TskErr_NoHandleObject)));
        NotificationController::sendMessage(kDazu, reply);
        return;
    }
    OCRControllerPro::shared().appendOCRInfoToOCRList(entries);
    OCRControllerPro::shared().startOCR();
    reply.insert("ERROR_CODE", qint64(0));
    reply.insert("RECOGNISE_FILES", files);
    NotificationController::sendMessage(kDazu, reply);
    // The cloud storage's data-sync check of each content belongs to the data-sync controller,
    // which this engine does not carry: the contents' data-sync states stay as they are.
}

// Checks the whole request before touching the database: a single id that is not text drops it
// all, without a reply. There is no partial reset.
void TaskManagerFromDazu::reSetAIStatus(const QVariantMap& taskInfo) {
    const auto sessionID = stringIn(taskInfo, "SESSIONID");
    const QVariant ids = taskInfo.value("FILEIDS");
    if (!sessionID || ids.typeId() != QMetaType::QVariantList) return;
    QStringList contentIDs;
    for (const QVariant& v : ids.toList()) {
        if (v.typeId() != QMetaType::QString) return;
        contentIDs << v.toString();
    }
    const auto change = DBController::resetAIPDFContentStatus(contentIDs, std::nullopt, PS::finished);
    // A message cannot carry a null element: a reset that saved nothing lists no change.
    QVariantMap reply = aiStatusReply(*sessionID, change ? QVariantList{*change} : QVariantList());
    // The helper was given a list, so it wrote error code 0; this insert replaces it. A failed
    // reset therefore answers with the database error and an empty FILES.
    if (!change) reply.insert("ERROR_CODE", qint64(raw(TaskError::TskErr_DBProcess)));
    NotificationController::sendMessage(kDazu, reply);
}

void TaskManagerFromDazu::reGetDatasInAIOCR(const QVariantMap& taskInfo) {
    const auto sessionID = stringIn(taskInfo, "SESSIONID");
    if (!sessionID) return;
    // Stays nullopt when the folder's path cannot be found, which aiStatusReply turns into a
    // database error instead of an empty result.
    std::optional<QVariantList> list;
    if (const auto folderID = stringIn(taskInfo, "FOLDERID")) {
        if (const auto path = DBController::getFolderPathByObjID(*folderID))
            list = DBController::getAIingDatasUnderFolder(*path);
        else
            QVLOG_ERROR("%s find folderPath failed!", qPrintable(*folderID));
    } else {
        list = DBController::getDatasInAIOCR();
    }
    NotificationController::sendMessage(kDazu, aiStatusReply(*sessionID, list));
}

// The key is "remaining_" followed by the 128 hex digits of the SHA-512 of the account id, 138
// characters in all. The id itself does not appear in the settings, and code that looks up the
// notice must build the key here to find the same entry.
QString TaskManagerFromDazu::pageNoticeKey(const QString& accountID) {
    return QStringLiteral("remaining_") +
           QString::fromLatin1(
               QCryptographicHash::hash(accountID.toUtf8(), QCryptographicHash::Sha512).toHex());
}

// Runs in two hops: the request is copied and checked on the notice queue, where the key is also
// hashed, and only the finished key and number move to the main thread. No reply is sent.
void TaskManagerFromDazu::reSetPageAboveFlag(const QVariantMap& taskInfo) {
    pageNoticeQueue().async([taskInfo] {
        const auto state = integerIn(taskInfo, "pagenotice_state");
        const auto seq = integerIn(taskInfo, "pagenotice_seq");
        const auto account = stringIn(taskInfo, "AccountID");
        // Only a request for state 0 is carried out; another state or a missing value leaves the
        // stored notice as it was.
        if (!state || !seq || !account || *state != 0) return;
        // The settings object belongs to the main thread, which outlives this queue's work.
        qv::mainQueueAsync([key = pageNoticeKey(*account), seq = *seq] {
            qv::Defaults* defaults = qv::Defaults::standard();
            // Replaces the account's whole stored map, so popState and notice_seq change together.
            if (!defaults->setValue(key, QVariantMap{{"popState", qint64(0)}, {"notice_seq", qint64(seq)}}))
                QVLOG_ERROR("page notice not stored: %s", qPrintable(defaults->lastError()));
        });
    });
}

} // namespace qv::reg
