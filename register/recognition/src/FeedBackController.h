#pragma once

// The feedback run: after a user corrected a business card or a receipt, the recent cards or
// receipts of the same kind are asked of the card and receipt hints library again, one after the
// other, and those whose suggestion now differs from what the store holds get the suggestion. The
// home application hears the run's progress, the changed contents (in messages of up to 500) and,
// through a notice, how many contents each correction changed.
//
// The queue, the counters and the batch live on the controller's own serial queue: appends and
// removals from any thread are queued there, between two contents of the run.

#include "FeedbackInfo.h"

#include "CardReceiptHints/CardRecords.h"
#include "CardReceiptHints/Receipt.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace qv {
class SerialQueue;
}

namespace qv::reg {

class FeedBackController {
public:
    static FeedBackController& shared();

    // Queues the entries and starts a run when none is active; an empty list does nothing.
    void appendFeedbackInfoAndStartFeedback(const std::vector<FeedbackInfoPtr>& feedbackInfos,
                                            const std::optional<QVariantMap>& metaDataInfos);
    // Queues the entries, tells the home application of `metaDataInfos` and sends the progress; at
    // start-up also starts a run when none is active (`startWhenIdle`).
    void appendFeedbackInfosToFeedbackList(const std::vector<FeedbackInfoPtr>& feedbackInfos,
                                           const std::optional<QVariantMap>& metaDataInfos,
                                           bool startWhenIdle = false);
    // Drops the queued entries of the contents (one per id, found from the end); a queue left empty
    // ends the run.
    void removeFeedbackInfo(const QStringList& contentIDs);
    // Dispatches the next step of the run.
    void startFeedBack();

    // Whether the fields that matter differ: company, its reading, address, the e-mail domain,
    // website and postal code of a card; vendor, its reading, address and phone number of a receipt.
    static bool isBusinessCardChanged(const crh::BusinessCard& cardBefore,
                                      const crh::BusinessCard& cardAfter);
    static bool isReceiptChanged(const crh::Receipt& receiptBefore, const crh::Receipt& receiptAfter);
    // The card as the library's suggestion leaves it: each suggested field that has text replaces
    // the card's; a field the suggestion lacks, or holds empty, keeps the card's value.
    static crh::BusinessCard withSuggestion(const crh::BusinessCard& card,
                                            const crh::BusinessCard& suggested);
    // Only the part after the first at sign counts; an address without one is unchanged.
    static bool isEmailChanged(const crh::OptText& emailBefore, const crh::OptText& emailAfter);

    static QVariantMap convertInfoToDazuDictionary(const std::optional<QVariant>& contentInfo);
    // <suite support>/ProgressInfo/Feedback.plist (the folder is made when missing).
    static QString getFeedBackProgressPlistPath();

    // Waits until what was queued on the controller so far has run (tests and shutdown).
    void flush();
    bool isDoingFeedback();

private:
    FeedBackController();
    enum class State : int64_t { Finished = 0, BusinessCardFeedback = 1, ReceiptFeedback = 2 };

    void queueEntries(const std::vector<FeedbackInfoPtr>& feedbackInfos,
                      const std::optional<QVariantMap>& metaDataInfos);
    void dispatchStep();
    void runStep();
    void processEntry(const FeedbackInfo& info);
    void oneContentFinished(const FeedbackInfoPtr& info);
    void doFeedBackForNextContent();
    void allFeedBackFinished();
    void sendFeedBackProgress(const FeedbackInfo& info);
    QVariantMap convertToFeedBackProgressInfo(std::optional<State> state) const;
    std::optional<QString> createFeedbackNoticePlist();
    void sendToHome(const QVariantMap& message);

    std::deque<FeedbackInfoPtr> _feedbackInfoList;
    int64_t _completeCount = 0;
    int64_t _totalCount = 0;
    bool _isDoingFeedback = false;
    QStringList _feedbackContentIDs;
    QStringList _doneFeedBackContentIDs;
    int64_t _fileCount = 0;
    std::optional<int64_t> _contentType;
    std::optional<QString> _sessionId;
    QVariantList converUserInfos;
    bool stepQueued_ = false; // one step of the run waits on the queue
    std::unique_ptr<qv::SerialQueue> queue_;
};

} // namespace qv::reg
