/*
 * Works through a list of contents one at a time, asks AIController for better texts for each
 * receipt or card, and stores those that differ. Callers append entries from outside; the list,
 * counters and flags are then handled in tasks on one serial queue. A step takes the head,
 * processes it, records it as finished, drops it and queues the next step, until the empty list
 * ends the run and resets its state. Progress goes out as messages and as a file, changed records
 * go to the home process in groups, and each batch that changed something gets a notice.
 */
#include "FeedBackController.h"

#include "AIController.h"
#include "DBContentHandle.h"
#include "DBController.h"
#include "LanguageCodes.h"
#include "NoticeFiles.h"
#include "NotificationController.h"

#include "QVDBManager/Entities.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::reg {

namespace {

// Records are gathered up to this number and sent as one message; allFeedBackFinished sends the
// rest. A run that yields 1200 records sends 500, 500 and 200.
constexpr qsizetype kRecordsPerMessage = 500;
// The stored sync status that allFeedBackFinished looks for in the contents it has finished; one
// found in it is moved to kSyncErrOther.
constexpr int64_t kSyncing = 1;
constexpr int64_t kSyncErrOther = 999;

// Texts compared as the library holds them: two absent values are equal, absent and present differ.
bool differs(const crh::OptText& a, const crh::OptText& b) {
    return a != b;
}

// A suggested text that is not empty and is not the stored one.
bool suggestsOther(const std::string& suggested, const std::string& stored) {
    // An empty suggestion means there is nothing to offer, so it never counts as a difference,
    // even against a stored text.
    return !suggested.empty() && suggested != stored;
}

} // namespace

FeedBackController& FeedBackController::shared() {
    // Kept for the whole run: a step may still be queued at exit.
    static FeedBackController* instance = new FeedBackController;
    return *instance;
}

FeedBackController::FeedBackController() : queue_(std::make_unique<qv::SerialQueue>("FeedBackMetaData")) {}

// An empty task waits its turn behind the work already queued. A run queues its next step only
// from within the current one, so this does not wait for a whole run to end.
void FeedBackController::flush() {
    queue_->syncOrInline([] {});
}

bool FeedBackController::isDoingFeedback() {
    bool doing = false;
    // The flag is read on the queue, where the steps change it. The result is captured by
    // reference, so the call has to be a waiting one.
    queue_->syncOrInline([&] { doing = _isDoingFeedback; });
    return doing;
}

void FeedBackController::appendFeedbackInfoAndStartFeedback(const std::vector<FeedbackInfoPtr>& feedbackInfos,
                                                            const std::optional<QVariantMap>& metaDataInfos) {
    // With no entries nothing is queued at all, and metaDataInfos is not sent either;
    // appendFeedbackInfosToFeedbackList does send it in that case.
    if (feedbackInfos.empty()) return;
    queue_->async([this, feedbackInfos, metaDataInfos] {
        queueEntries(feedbackInfos, metaDataInfos);
        // A run under way reaches the new entries by itself, as they stand at the end of the list
        // it is working through.
        if (!_isDoingFeedback) {
            _isDoingFeedback = true;
            dispatchStep();
        }
    });
}

void FeedBackController::appendFeedbackInfosToFeedbackList(const std::vector<FeedbackInfoPtr>& feedbackInfos,
                                                           const std::optional<QVariantMap>& metaDataInfos,
                                                           bool startWhenIdle) {
    queue_->async([this, feedbackInfos, metaDataInfos, startWhenIdle] {
        queueEntries(feedbackInfos, metaDataInfos);
        // The list may hold entries from an earlier call that did not start a run, so this can
        // start one even when feedbackInfos is empty. An empty list must not set the flag: runStep
        // returns on it without clearing the flag again.
        if (startWhenIdle && !_isDoingFeedback && !_feedbackInfoList.empty()) {
            _isDoingFeedback = true;
            dispatchStep();
        }
    });
}

// Must run on the queue, as it changes the list and the counters. An entry without a content ID
// still joins the list, but leaves no ID behind.
void FeedBackController::queueEntries(const std::vector<FeedbackInfoPtr>& feedbackInfos,
                                      const std::optional<QVariantMap>& metaDataInfos) {
    for (const FeedbackInfoPtr& info : feedbackInfos) {
        if (!info) continue;
        _feedbackInfoList.push_back(info);
        if (info->_contentID) _feedbackContentIDs << *info->_contentID;
    }
    if (metaDataInfos)
        sendToHome({{QStringLiteral("ACTION"), QStringLiteral("ACTION_CONTENT_STATUS_CHANGE")},
                    {QStringLiteral("INFO"), *metaDataInfos}});
    _totalCount += int64_t(feedbackInfos.size());
    // Progress describes the entry at the head, the one being worked on, not the ones just added;
    // the new total goes out with it.
    if (!_feedbackInfoList.empty()) sendFeedBackProgress(*_feedbackInfoList.front());
}

void FeedBackController::startFeedBack() {
    queue_->async([this] { dispatchStep(); });
}

// One step of the run at a time waits on the queue: a step queued while another waits would only
// take the same head earlier.
void FeedBackController::dispatchStep() {
    if (stepQueued_) return;
    stepQueued_ = true;
    queue_->async([this] {
        // Cleared before the step runs, because runStep ends by asking for the next one. Were it
        // still set then, dispatchStep would drop that request and the run would stop after one
        // content.
        stepQueued_ = false;
        runStep();
    });
}

void FeedBackController::runStep() {
    // A removal may have emptied the list and ended the run while this step was waiting.
    if (!_isDoingFeedback || _feedbackInfoList.empty()) return;
    const FeedbackInfoPtr head = _feedbackInfoList.front();
    sendFeedBackProgress(*head);
    if (head->_contentID) {
        // For sessions A, A, B the notice for A goes out when B reaches the head, with the changes
        // counted over both A entries; the notice for B comes from allFeedBackFinished. This has
        // to precede the assignments below, since the notice takes its content type from
        // _contentType.
        if (_sessionId && (!head->_sessionID || *head->_sessionID != *_sessionId)) {
            // A new batch: the notice of the one before.
            if (createFeedbackNoticePlist())
                sendToHome({{QStringLiteral("ACTION"), QStringLiteral("ACTION_DAZU_METAINFO_FEEDBACK")}});
            _fileCount = 0;
        }
        _sessionId = head->_sessionID;
        _contentType = int64_t(head->_contentType);
        processEntry(*head);
        oneContentFinished(head);
    }
    doFeedBackForNextContent();
}

// The caller has checked that _contentID is set. A missing record, language, region or suggestion
// leaves the content as it is, and only a stored change raises _fileCount, the number shown in the
// notice.
void FeedBackController::processEntry(const FeedbackInfo& info) {
    const QString& id = *info._contentID;
    if (info._contentType == QVContentType::recepit) {
        const auto [receipt, language] = DBContentHandle::getReceiptInfoByContentID(id);
        if (!receipt || !language) return;
        const auto countryId = int32_t(getReceiptCountryId(language->toLongLong()));
        const auto suggested = AIController::shared().getSuggestedReceiptInfo(receipt, countryId);
        if (!suggested) return;
        if (!suggestsOther(suggested->Vendor(), receipt->Vendor()) &&
            !suggestsOther(suggested->VendorKana(), receipt->VendorKana()))
            return;
        DBController::updateReceipt(id, suggested);
        ++_fileCount;
        AddOrUpdateMetaInfo(int64_t(QVContentType::recepit), id, false);
    } else if (info._contentType == QVContentType::Card) {
        const auto [card, region] = DBContentHandle::getCardInfoByContentID(id);
        if (!card || !region) return;
        const auto suggested = AIController::shared().getSuggestedCardInfo(card, region->toInt());
        if (!suggested) return;
        // The suggestion is laid over a copy of the card, so the comparison sees what would really
        // be stored, and fields without a suggestion cannot look changed.
        const auto updated = std::make_shared<crh::BusinessCard>(withSuggestion(*card, *suggested));
        if (!isBusinessCardChanged(*card, *updated)) return;
        ++_fileCount;
        DBController::updateBusinessCard(id, updated);
        AddOrUpdateMetaInfo(int64_t(QVContentType::Card), id, false);
    }
}

void FeedBackController::oneContentFinished(const FeedbackInfoPtr& info) {
    // Counted before the status is written, so a content whose update fails still moves the
    // progress on. After such a failure runStep carries on with the next entry.
    ++_completeCount;
    std::optional<QVariantMap> record;
    try {
        record = DBContentHandle::setFeedbackStatus(info->_contentID.value_or(QString()),
                                                    int64_t(qv::db::QVContentProcessStatus::finished));
    } catch (const std::exception&) {
        QVLOG_ERROR("oneContentFinished: update feedback status error");
        return;
    }
    // The entry must still be the head: a removal may have taken it meanwhile.
    if (_feedbackInfoList.empty() ? info->_contentID.has_value() : _feedbackInfoList.front() != info) return;
    if (record) converUserInfos << *record;
    if (info->_contentID) _doneFeedBackContentIDs << *info->_contentID;
    if (converUserInfos.size() >= kRecordsPerMessage) {
        sendToHome(convertInfoToDazuDictionary(QVariant(converUserInfos)));
        converUserInfos.clear();
    }
}

// The next step is queued rather than run in a loop, so appends, removals and queries waiting on
// the queue get their turn between two contents.
void FeedBackController::doFeedBackForNextContent() {
    if (!_feedbackInfoList.empty()) _feedbackInfoList.pop_front();
    if (!_feedbackInfoList.empty())
        dispatchStep();
    else
        allFeedBackFinished();
}

void FeedBackController::allFeedBackFinished() {
    if (!converUserInfos.isEmpty()) {
        sendToHome(convertInfoToDazuDictionary(QVariant(converUserInfos)));
        converUserInfos.clear();
    }
    // The finished message is built before the counters are zeroed, so it carries the final
    // counts. The notice below likewise needs _fileCount and _contentType before the reset.
    NotificationController::sendProgressMessage(convertToFeedBackProgressInfo(State::Finished));
    QFile::remove(getFeedBackProgressPlistPath());
    _totalCount = _completeCount = 0;
    _isDoingFeedback = false;
    if (createFeedbackNoticePlist())
        sendToHome({{QStringLiteral("ACTION"), QStringLiteral("ACTION_DAZU_METAINFO_FEEDBACK")}});
    _sessionId.reset();
    _fileCount = 0;
    // A content the feedback changed while it was being uploaded is not uploaded as it was.
    for (const QString& id : std::as_const(_doneFeedBackContentIDs)) {
        if (DBController::getDataSyncStatus(id) != kSyncing) continue;
        QVLOG_WARN("%s current invironment not allowed", qPrintable(id));
        QVariantMap message{{QStringLiteral("ACTION"), QStringLiteral("ACTION_CONTENT_INFO_CHANGE")},
                            {QStringLiteral("FROMSCAN"), 0}};
        if (const auto changes = DBController::updateDataSyncStatus({id}, kSyncErrOther))
            message.insert(QStringLiteral("INFO"), *changes);
        sendToHome(message);
    }
    _feedbackContentIDs.clear();
    _doneFeedBackContentIDs.clear();
}

void FeedBackController::removeFeedbackInfo(const QStringList& contentIDs) {
    queue_->async([this, contentIDs] {
        if (_feedbackInfoList.empty()) return;
        // Each listed ID takes out at most one entry, the last that matches: from A, B, A the list
        // {A} leaves A, B. The break is also needed because erase has made the iterator invalid.
        for (auto id = contentIDs.crbegin(); id != contentIDs.crend(); ++id) {
            for (auto it = _feedbackInfoList.end(); it != _feedbackInfoList.begin();) {
                --it;
                if ((*it)->_contentID == *id) {
                    _feedbackInfoList.erase(it);
                    // A removed entry counts as complete, since _totalCount still includes it and
                    // the progress could not reach the total otherwise.
                    ++_completeCount;
                    break;
                }
            }
        }
        if (_feedbackInfoList.empty()) {
            allFeedBackFinished();
            return;
        }
        sendFeedBackProgress(*_feedbackInfoList.front());
        if (_isDoingFeedback) dispatchStep();
    });
}

// The same map is sent as a message and written to the progress file, which stays until
// allFeedBackFinished removes it. A failed write is logged and does not hold up the run.
void FeedBackController::sendFeedBackProgress(const FeedbackInfo& info) {
    const State state = info._contentType == QVContentType::Card      ? State::BusinessCardFeedback
                        : info._contentType == QVContentType::recepit ? State::ReceiptFeedback
                                                                      : State::Finished;
    const QVariantMap progress = convertToFeedBackProgressInfo(state);
    NotificationController::sendProgressMessage(progress);
    if (!writeProgressPlist(getFeedBackProgressPlistPath(), progress))
        QVLOG_ERROR("progress file not written");
}

QVariantMap FeedBackController::convertToFeedBackProgressInfo(std::optional<State> state) const {
    return {{QStringLiteral("ACTION"), QStringLiteral("ACTION_FEEDBACK")},
            {QStringLiteral("FEEDBACK_STATUS"), state.value_or(State::Finished) != State::Finished},
            {QStringLiteral("INFO"),
             QVariantList{QVariantMap{{QStringLiteral("COMPLETE_COUNT"), qint64(_completeCount)},
                                      {QStringLiteral("TOTAL_COUNT"), qint64(_totalCount)}}}}};
}

std::optional<QString> FeedBackController::createFeedbackNoticePlist() {
    // Nothing is written for a batch that changed no content, and the callers then send no message
    // to the home process either.
    if (_fileCount <= 0 || !_contentType) return std::nullopt;
    return writeNoticeErrorPlist({{QStringLiteral("MetaInfo_Feedback"),
                                   QVariantMap{{QStringLiteral("fileCount"), qint64(_fileCount)},
                                               {QStringLiteral("contentType"), qint64(*_contentType)}}}});
}

void FeedBackController::sendToHome(const QVariantMap& message) {
    NotificationController::sendMessage({QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)}, message);
}

QVariantMap FeedBackController::convertInfoToDazuDictionary(const std::optional<QVariant>& contentInfo) {
    // ISARRAY marks INFO as a list of records; the messages allFeedBackFinished sends for single
    // contents use the same action without it.
    QVariantMap out{{QStringLiteral("ACTION"), QStringLiteral("ACTION_CONTENT_INFO_CHANGE")},
                    {QStringLiteral("ISARRAY"), true}};
    if (contentInfo) out.insert(QStringLiteral("INFO"), *contentInfo);
    return out;
}

QString FeedBackController::getFeedBackProgressPlistPath() {
    const QString folder =
        QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/ProgressInfo");
    if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
    return folder + QStringLiteral("/Feedback.plist");
}

bool FeedBackController::isEmailChanged(const crh::OptText& before, const crh::OptText& after) {
    if (!before || !after) return false;
    const auto at1 = before->find('@'), at2 = after->find('@');
    if (at1 == std::string::npos || at2 == std::string::npos) return false;
    const std::string d1 = before->substr(at1 + 1), d2 = after->substr(at2 + 1);
    return !d1.empty() && !d2.empty() && d1 != d2;
}

bool FeedBackController::isBusinessCardChanged(const crh::BusinessCard& before,
                                               const crh::BusinessCard& after) {
    return differs(before.Company, after.Company) || differs(before.CompanyKana, after.CompanyKana) ||
           differs(before.CardAddress, after.CardAddress) || isEmailChanged(before.Email, after.Email) ||
           differs(before.Website, after.Website) || differs(before.ZipCode, after.ZipCode);
}

crh::BusinessCard FeedBackController::withSuggestion(const crh::BusinessCard& card,
                                                     const crh::BusinessCard& suggested) {
    crh::BusinessCard out = card;
    // An absent or empty suggestion keeps the card's own value, so a suggestion can replace a text
    // but never clear it. Fields not listed below, such as ZipCode, stay as they are on the card.
    const auto take = [](crh::OptText& field, const crh::OptText& value) {
        if (value && !value->empty()) field = value;
    };
    take(out.Company, suggested.Company);
    take(out.CompanyKana, suggested.CompanyKana);
    take(out.CardAddress, suggested.CardAddress);
    take(out.Email, suggested.Email);
    take(out.Website, suggested.Website);
    return out;
}

// The texts are compared as they stand, so a vendor that became empty counts as a change here,
// unlike in suggestsOther.
bool FeedBackController::isReceiptChanged(const crh::Receipt& before, const crh::Receipt& after) {
    return before.Vendor() != after.Vendor() || before.VendorKana() != after.VendorKana() ||
           before.ReceiptAddress() != after.ReceiptAddress() ||
           before.ReceiptPhoneNumber() != after.ReceiptPhoneNumber();
}

} // namespace qv::reg
