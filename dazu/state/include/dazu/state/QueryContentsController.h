#pragma once
// One content search of the main window against the registration engine. With a batch size of 0
// it asks once for the details of every match; otherwise it asks for a small index record of every
// match, then for the details in consecutive batches of content ids, one request at a time, in
// the order of the index reply. Answers go to the owner through three callbacks on the owner's
// queue; a controller serves one search and is never restarted.

#include "QVDBManager/ContentQuery.h"

#include "QVDispatch/SerialQueue.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv::dazu {

// A unit count; a child adds its pending units to its parent's completed count when it completes.
class QVProgress : public std::enable_shared_from_this<QVProgress> {
public:
    explicit QVProgress(qint64 total) : total_(total) {}
    qint64 totalUnitCount() const;
    qint64 completedUnitCount() const;
    void setCompletedUnitCount(qint64 count);
    bool isFinished() const;
    void addChild(const std::shared_ptr<QVProgress>& child, qint64 pendingUnits);

private:
    void addCompleted(qint64 units);

    mutable std::mutex mutex_;
    qint64 total_;
    qint64 completed_ = 0;
    std::weak_ptr<QVProgress> parent_;
    qint64 pendingInParent_ = 0;
};

class QVQueryContentsController : public std::enable_shared_from_this<QVQueryContentsController> {
    struct Private {};

public:
    using Self = std::shared_ptr<QVQueryContentsController>;
    using ReplyHandler =
        std::function<void(bool isFinished, const QVariantMap& replyInfo, const Self& controller)>;
    using ErrorHandler = std::function<void(int code, bool isFinished, const Self& controller)>;
    // Runs a block on the owner's queue.
    using NoteQueue = std::function<void(std::function<void()>)>;

    static constexpr qint64 kOverallUnits = 10;

    static Self make(db::QVContentQueryPredicate query, NoteQueue queue);
    QVQueryContentsController(Private, db::QVContentQueryPredicate query, NoteQueue queue);
    ~QVQueryContentsController();

    // Batch size of index mode when the predicate's is below 1: "MaxLimits_SearchResults" of the
    // application's bundle information, 200 without it.
    static qint64 MaxLimits();

    void setRegistrationHandler(ReplyHandler handler);
    void setProgressHandler(ReplyHandler handler);
    void setErrorHandler(ErrorHandler handler);

    void startSearch();
    // The completion gets the session to cancel (the last details request, else the index
    // request); it is not called when nothing is running.
    void cancelSearch(std::function<void(const QStringList& sessionIDs)> completion);

    const db::QVContentQueryPredicate& query() const { return query_; }
    std::optional<QString> sessionID() const;
    QStringList subSessionIDs() const;
    int lastErrorCode() const;
    void setLastErrorCode(int code);
    bool isFinished() const;
    std::shared_ptr<QVProgress> overallProgress() const { return overall_; }
    std::shared_ptr<QVProgress> fetchIndexInfoProgress() const;
    std::shared_ptr<QVProgress> fetchDetailsProgress() const;

    static db::QVContentQueryPredicate indexInfoQuery(const db::QVContentQueryPredicate& with);
    static db::QVContentQueryPredicate detailsQuery(const db::QVContentQueryPredicate& with);
    static db::QVContentQueryPredicate detailsQuery(const QStringList& byContentIDs,
                                                    const db::QVContentQueryPredicate& forQuery);

private:
    enum class Kind { Index, Details };
    using WorkItem = std::function<void()>;

    template <class F> void onQueue(F&& f) const { internalQueue_->syncOrInline(std::forward<F>(f)); }
    void addWorkItems(std::vector<WorkItem> items);
    std::optional<WorkItem> nextWorkItem();
    void runNext();
    WorkItem indexWorkItem();
    WorkItem directDetailsWorkItem();
    void dispatch(const db::QVContentQueryPredicate& predicate, Kind kind);
    void onReply(Kind kind, const QVariantMap& reply);
    void didReceiveIndexInfo(const QString& session, const QVariantMap& reply);
    void prepareDetailsWorkItems(const QVariantList& files);
    void didReceiveDetails(const QString& session, const QVariantMap& reply);
    bool finishedLocked() const;
    void post(std::function<void(const Self&)> call) const;

    const db::QVContentQueryPredicate query_;
    std::unique_ptr<SerialQueue> internalQueue_;
    NoteQueue noteQueue_;
    // Owned by the internal queue:
    ReplyHandler registrationHandler_, progressHandler_;
    ErrorHandler errorHandler_;
    int lastErrorCode_ = 0;
    std::optional<QString> sessionID_;
    QStringList subSessionIDs_;
    std::shared_ptr<QVProgress> overall_;
    std::shared_ptr<QVProgress> indexProgress_, detailsProgress_;
    std::deque<WorkItem> workItems_;
};

} // namespace qv::dazu
