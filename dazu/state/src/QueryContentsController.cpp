/*
 * Runs a content search as a chain of requests on the state bus: an index request first, then one
 * details request for each batch of the ids it returned. A query whose batchSize is 0 skips the
 * index and asks for the details at once. Requests wait as work items and run on a serial queue,
 * which also guards the session ids, the error code and the handlers; a reply starts the next item
 * as long as no error is recorded. Handlers are called through the note queue, so they should be
 * set before startSearch. Progress objects credit their share to an overall one, which decides
 * when the search is finished.
 */
#include "dazu/state/QueryContentsController.h"
#include "dazu/state/Models.h"
#include "dazu/state/StateBus.h"

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/ItemKeys.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

namespace qv::dazu {

using db::QVContentQueryPredicate;
namespace ItemKey = db::ItemKey;

// ---- progress ----

qint64 QVProgress::totalUnitCount() const {
    std::lock_guard lock(mutex_);
    return total_;
}

qint64 QVProgress::completedUnitCount() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

bool QVProgress::isFinished() const {
    std::lock_guard lock(mutex_);
    // A total of zero never counts as finished, so an object without units cannot credit its
    // parent.
    return total_ > 0 && completed_ >= total_;
}

// The parent is credited only when this call takes the count from unfinished to finished. For a
// child with 3 units that stands for 8 in its parent, counts 1 and 2 pass nothing on, 3 adds 8,
// and a repeated 3 adds nothing.
void QVProgress::setCompletedUnitCount(qint64 count) {
    std::shared_ptr<QVProgress> parent;
    qint64 pending = 0;
    {
        std::lock_guard lock(mutex_);
        const bool wasFinished = total_ > 0 && completed_ >= total_;
        completed_ = count;
        if (!wasFinished && total_ > 0 && completed_ >= total_) {
            parent = parent_.lock();
            pending = pendingInParent_;
        }
    }
    // Called after the lock is released: the parent takes its own lock and may go on to its own
    // parent, so no two locks are held together.
    if (parent) parent->addCompleted(pending);
}

// Goes through the setter so that reaching the total is noticed here too and passed further up.
void QVProgress::addCompleted(qint64 units) {
    setCompletedUnitCount(completedUnitCount() + units);
}

// The link is stored in the child and is weak, so neither object keeps the other alive. The
// child's units arrive in one piece when it finishes, which means the shares handed out must add
// up to this object's total for it to complete.
void QVProgress::addChild(const std::shared_ptr<QVProgress>& child, qint64 pendingUnits) {
    if (!child) return;
    std::lock_guard lock(child->mutex_);
    child->parent_ = weak_from_this();
    child->pendingInParent_ = pendingUnits;
}

// ---- controller ----

QVQueryContentsController::Self QVQueryContentsController::make(QVContentQueryPredicate query,
                                                                NoteQueue queue) {
    // The object has to be owned by a shared_ptr, because the work items and replies reach it
    // through weak_from_this. The Private tag steers creation to this function.
    return std::make_shared<QVQueryContentsController>(Private{}, std::move(query), std::move(queue));
}

QVQueryContentsController::QVQueryContentsController(Private, QVContentQueryPredicate query, NoteQueue queue)
    : query_(std::move(query)), internalQueue_(std::make_unique<SerialQueue>(
                                    std::string(kSuitePrefix) + ".QVDazuMain.QueryContentsTask.Serial")),
      noteQueue_(std::move(queue)), overall_(std::make_shared<QVProgress>(kOverallUnits)) {}

QVQueryContentsController::~QVQueryContentsController() = default;

qint64 QVQueryContentsController::MaxLimits() {
    // Read once, on first use, and kept for the life of the process. If the key holds no integer,
    // the limit is 200.
    static const qint64 limit = [] {
        const QString path =
            QString::fromStdString(qv::paths::resourceDir("QuvindraDazu")) + QStringLiteral("/Info.plist");
        const auto value =
            asInteger(qv::plist::readPlist(path).toMap().value(QStringLiteral("MaxLimits_SearchResults")));
        return value ? *value : qint64(200);
    }();
    return limit;
}

void QVQueryContentsController::setRegistrationHandler(ReplyHandler handler) {
    onQueue([&] { registrationHandler_ = std::move(handler); });
}
void QVQueryContentsController::setProgressHandler(ReplyHandler handler) {
    onQueue([&] { progressHandler_ = std::move(handler); });
}
void QVQueryContentsController::setErrorHandler(ErrorHandler handler) {
    onQueue([&] { errorHandler_ = std::move(handler); });
}

// The getters here return what the lambda wrote through a reference, so they rely on onQueue
// having run it before it returns. Code that is already on the queue uses the fields directly.
std::optional<QString> QVQueryContentsController::sessionID() const {
    std::optional<QString> out;
    onQueue([&] { out = sessionID_; });
    return out;
}
QStringList QVQueryContentsController::subSessionIDs() const {
    QStringList out;
    onQueue([&] { out = subSessionIDs_; });
    return out;
}
int QVQueryContentsController::lastErrorCode() const {
    int out = 0;
    onQueue([&] { out = lastErrorCode_; });
    return out;
}
bool QVQueryContentsController::isFinished() const {
    bool out = false;
    onQueue([&] { out = finishedLocked(); });
    return out;
}
std::shared_ptr<QVProgress> QVQueryContentsController::fetchIndexInfoProgress() const {
    std::shared_ptr<QVProgress> out;
    onQueue([&] { out = indexProgress_; });
    return out;
}
std::shared_ptr<QVProgress> QVQueryContentsController::fetchDetailsProgress() const {
    std::shared_ptr<QVProgress> out;
    onQueue([&] { out = detailsProgress_; });
    return out;
}

// To be called on the internal queue, as it reads the error code without protection of its own. A
// recorded error ends the search just as a full count does; the test is for equality, so a count
// beyond the total would not pass.
bool QVQueryContentsController::finishedLocked() const {
    return lastErrorCode_ != 0 || overall_->completedUnitCount() == overall_->totalUnitCount();
}

// Hands a handler call to the note queue with only a weak reference, so a call still waiting when
// the controller is gone is dropped. Without a note queue no handler is called.
void QVQueryContentsController::post(std::function<void(const Self&)> call) const {
    if (!noteQueue_) return;
    std::weak_ptr<const QVQueryContentsController> weak = weak_from_this();
    noteQueue_([weak, call = std::move(call)] {
        if (auto self = weak.lock()) call(std::const_pointer_cast<QVQueryContentsController>(self));
    });
}

void QVQueryContentsController::setLastErrorCode(int code) {
    onQueue([&] {
        lastErrorCode_ = code;
        const bool finished = finishedLocked();
        // The handler is copied into the posted call, so replacing it later does not affect a
        // notification already on its way.
        if (ErrorHandler handler = errorHandler_)
            post([handler, code, finished](const Self& self) { handler(code, finished, self); });
    });
}

void QVQueryContentsController::addWorkItems(std::vector<WorkItem> items) {
    onQueue([&] {
        for (auto& item : items)
            workItems_.push_back(std::move(item));
    });
}

std::optional<QVQueryContentsController::WorkItem> QVQueryContentsController::nextWorkItem() {
    std::optional<WorkItem> out;
    onQueue([&] {
        if (workItems_.empty()) return;
        out = std::move(workItems_.front());
        workItems_.pop_front();
    });
    return out;
}

// Starts at most one item. The item ends once its request is sent, and the reply calls this again;
// an empty list ends the chain.
void QVQueryContentsController::runNext() {
    if (auto item = nextWorkItem()) internalQueue_->async(std::move(*item));
}

// An index search is recognised as started by its session id. A direct one stores its id only
// among the sub sessions, which is why that branch has a test of its own.
void QVQueryContentsController::startSearch() {
    if (sessionID()) return;
    if (query_.batchSize != 0) {
        addWorkItems({indexWorkItem()});
    } else {
        if (!subSessionIDs().isEmpty()) return;
        addWorkItems({directDetailsWorkItem()});
    }
    if (lastErrorCode() != 0) return;
    runNext();
}

QVQueryContentsController::WorkItem QVQueryContentsController::indexWorkItem() {
    std::weak_ptr<QVQueryContentsController> weak = weak_from_this();
    // The item holds the controller weakly, so a waiting search does not keep an abandoned
    // controller alive.
    return [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->indexProgress_ = std::make_shared<QVProgress>(1);
        // The index counts as a single step worth 2 units of the whole. It is attached before the
        // request goes out, so the reply finds it in place.
        self->overall_->addChild(self->indexProgress_, 2);
        self->dispatch(indexInfoQuery(self->query_), Kind::Index);
    };
}

QVQueryContentsController::WorkItem QVQueryContentsController::directDetailsWorkItem() {
    std::weak_ptr<QVQueryContentsController> weak = weak_from_this();
    return [weak] {
        auto self = weak.lock();
        if (!self) return;
        const QVContentQueryPredicate details = detailsQuery(self->query_);
        self->detailsProgress_ = std::make_shared<QVProgress>(1);
        // There is only one request in this mode, so its single step carries all the overall units
        // and its answer completes the search.
        self->overall_->addChild(self->detailsProgress_, kOverallUnits);
        self->dispatch(details, Kind::Details);
    };
}

// Runs on the internal queue, inside a work item: the session id is stored before any reply can
// be accepted, since the acceptance test reads it through this queue.
void QVQueryContentsController::dispatch(const QVContentQueryPredicate& predicate, Kind kind) {
    std::weak_ptr<QVQueryContentsController> weak = weak_from_this();
    auto reply = [weak, kind](const QVariantMap& message) {
        if (auto self = weak.lock()) self->onReply(kind, message);
    };
    auto error = [weak](const QVXPCError& e) {
        // Code 0 is not an error; storing it would overwrite an earlier code and notify the error
        // handler for nothing.
        if (e.code == 0) return;
        if (auto self = weak.lock()) self->setLastErrorCode(e.code);
    };
    auto accept = [weak, kind](const QVariantMap& message) {
        auto self = weak.lock();
        // A message without an integer code is refused as well, since an empty optional differs
        // from 0.
        if (!self || asInteger(message.value(QLatin1String(ReplyKey::ErrorCode))) != 0) return false;
        const QVariant session = message.value(QLatin1String(ReplyKey::SessionID));
        if (session.typeId() != QMetaType::QString) return false;
        return kind == Kind::Index ? self->sessionID() == session.toString()
                                   : self->subSessionIDs().contains(session.toString());
    };
    const QString session = stateBus()->searchFiles(predicate.asDictionary(), reply, error, accept);
    if (kind == Kind::Index)
        sessionID_ = session;
    else
        subSessionIDs_.append(session);
}

// A missing code or session id is recorded as -1, while a nonzero code from the reply is kept as
// it is. Only a reply that passes both checks reaches the stage it belongs to.
void QVQueryContentsController::onReply(Kind kind, const QVariantMap& reply) {
    const auto code = asInteger(reply.value(QLatin1String(ReplyKey::ErrorCode)));
    if (!code) return setLastErrorCode(-1);
    if (*code != 0) return setLastErrorCode(static_cast<int>(*code));
    const QVariant session = reply.value(QLatin1String(ReplyKey::SessionID));
    if (session.typeId() != QMetaType::QString) return setLastErrorCode(-1);
    if (kind == Kind::Index)
        didReceiveIndexInfo(session.toString(), reply);
    else
        didReceiveDetails(session.toString(), reply);
}

void QVQueryContentsController::didReceiveIndexInfo(const QString& session, const QVariantMap& reply) {
    const auto files = asListOfMaps(reply.value(QLatin1String(ReplyKey::Files)));
    if (!files) return setLastErrorCode(-1);
    onQueue([&] {
        if (!sessionID_ || *sessionID_ != session) return;
        if (indexProgress_) indexProgress_->setCompletedUnitCount(1);
        // With no files there will be no details requests, so the search is completed here. It
        // must follow the line above: in the other order the index's 2 units would land on top of
        // the full count, and the equality test in finishedLocked would fail.
        if (files->isEmpty()) overall_->setCompletedUnitCount(kOverallUnits);
        const bool finished = finishedLocked();
        if (ReplyHandler handler = registrationHandler_)
            post([handler, finished, reply](const Self& self) { handler(finished, reply, self); });
    });
    prepareDetailsWorkItems(*files);
    if (lastErrorCode() == 0) runNext();
}

// Splits the found ids into batches and queues one details request for each. With 450 ids and a
// batch of 200 the parts hold 200, 200 and 50 ids, giving three items and a details progress of
// three steps. Files without a string id are left out.
void QVQueryContentsController::prepareDetailsWorkItems(const QVariantList& files) {
    QStringList ids;
    const QString key = ItemKey::contentIdKey.key();
    for (const QVariant& file : files)
        if (const QVariant id = file.toMap().value(key); id.typeId() == QMetaType::QString)
            ids << id.toString();
    qint64 batch = query_.batchSize;
    // Reached with a negative batch size, as startSearch sends 0 down the direct path.
    if (batch < 1) batch = MaxLimits();
    std::vector<WorkItem> items;
    std::weak_ptr<QVQueryContentsController> weak = weak_from_this();
    for (qsizetype from = 0; from < ids.size(); from += batch) {
        const QStringList part = ids.mid(from, batch);
        items.push_back([weak, part] {
            if (auto self = weak.lock()) self->dispatch(detailsQuery(part, self->query_), Kind::Details);
        });
    }
    const qint64 count = static_cast<qint64>(items.size());
    addWorkItems(std::move(items));
    // Set up before the caller starts the first item, so that the first details reply already has
    // a progress to report to. It is worth 8 units beside the index's 2.
    onQueue([&] {
        detailsProgress_ = std::make_shared<QVProgress>(count);
        overall_->addChild(detailsProgress_, 8);
    });
}

void QVQueryContentsController::didReceiveDetails(const QString& session, const QVariantMap& reply) {
    onQueue([&] {
        if (subSessionIDs_.isEmpty() || !subSessionIDs_.contains(session)) return;
        // The requests go out one at a time, so the number of sessions opened so far equals the
        // number answered. Over three batches the count goes 1, 2, 3, and the last one credits the
        // overall progress.
        if (detailsProgress_) detailsProgress_->setCompletedUnitCount(subSessionIDs_.size());
        const bool finished = finishedLocked();
        if (ReplyHandler handler = progressHandler_)
            post([handler, finished, reply](const Self& self) { handler(finished, reply, self); });
    });
    if (lastErrorCode() == 0) runNext();
}

// The completion gets one id at most: the latest details session, or the index session if no
// details were asked for yet. It runs on the internal queue, not on the note queue, and is not
// called when the search has failed, finished or never sent a request.
void QVQueryContentsController::cancelSearch(std::function<void(const QStringList&)> completion) {
    // The cancel holds the controller until it has run: a new search drops the one it replaces
    // right after asking its cancel, and the engine must still hear of it.
    internalQueue_->async([self = shared_from_this(), completion = std::move(completion)] {
        if (self->lastErrorCode_ != 0 || self->overall_->isFinished()) return;
        QStringList ids;
        if (!self->subSessionIDs_.isEmpty())
            ids << self->subSessionIDs_.last();
        else if (self->sessionID_)
            ids << *self->sessionID_;
        if (ids.isEmpty() || !completion) return;
        completion(ids);
    });
}

// ---- predicates ----

namespace {
// Builds a new query that takes over only the conditions and the sort order. The details form asks
// for all keys the interface shows, including those of scan info and sub documents; the index form
// asks for a few, the content id among them, which the batches are made from.
QVContentQueryPredicate withFetch(const QVContentQueryPredicate& base, bool details) {
    QVContentQueryPredicate q(base.queryPredicates(), base.sortInfos);
    if (details) {
        q.keysToFetch = ItemKey::contentKeysForUI();
        q.KeysOfRelationToFetch =
            QVContentQueryPredicate::KeysOfRelation{{ItemKey::scanInfoKey, ItemKey::scanInfoKeysForUI()},
                                                    {ItemKey::documentsKey, ItemKey::subDocKeysForUI()}};
        q.includesInfoOfSubEntity = true;
    } else {
        q.keysToFetch = db::KeyList{ItemKey::contentIdKey,  ItemKey::docTypeKey,      ItemKey::titleKey,
                                    ItemKey::createDateKey, ItemKey::modifiedDateKey, ItemKey::draftDateKey,
                                    ItemKey::scanInfoKey};
        q.KeysOfRelationToFetch =
            QVContentQueryPredicate::KeysOfRelation{{ItemKey::scanInfoKey, {ItemKey::scanInfoCreateDateKey}}};
        q.includesInfoOfSubEntity = false;
    }
    // Batching is done by the controller through the id lists, so the single requests carry no
    // batch size themselves.
    q.batchSize = 0;
    q.searchAPIVersion = 2;
    return q;
}
} // namespace

QVContentQueryPredicate QVQueryContentsController::indexInfoQuery(const QVContentQueryPredicate& with) {
    return withFetch(with, false);
}

QVContentQueryPredicate QVQueryContentsController::detailsQuery(const QVContentQueryPredicate& with) {
    return withFetch(with, true);
}

QVContentQueryPredicate QVQueryContentsController::detailsQuery(const QStringList& byContentIDs,
                                                                const QVContentQueryPredicate& forQuery) {
    // The ids are already the outcome of the original conditions, so those are not repeated; the
    // sort order is kept so that each batch arrives in the order of the search.
    QVContentQueryPredicate q = withFetch(QVContentQueryPredicate(std::nullopt, forQuery.sortInfos), true);
    q.addContentID(byContentIDs);
    return q;
}

} // namespace qv::dazu
