#pragma once
// Shared pieces of the state tests: the application object, waits on the event loop, the shared
// store with the slices under test, and an in-process stand-in for the registration engine.

#include "FakeEditBus.h"

#include "dazu/state/FileReducer.h"
#include "dazu/state/Models.h"
#include "dazu/state/SmallSlices.h"
#include "dazu/state/StateBus.h"

#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

namespace statetest {

using namespace qv::dazu;
using qv::redux::StateDict;

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "qvdazustate_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Spins the event loop until done() (generous bound: a wait, never a timing assertion).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

inline void drainStore() {
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
}

inline StateDict sharedState() {
    drainStore();
    return qv::redux::QVStore::shared()->currentState().value_or(StateDict());
}

// The shared store with the Files reducer and the small slices installed (once per process).
inline void installReducers() {
    static const bool done = [] {
        silenceEditBus();
        qv::redux::QVStore::shared()->replaceReducers(
            {QVFileReducer::reducer(), QVHScanStateReducer::reducer(), QVHErrorReducer::reducer(),
             QVHEExtAppListReducer::reducer(), QVHSearchCandidateReducer::reducer()});
        return true;
    }();
    (void)done;
    drainStore();
}

inline void dispatch(const qv::redux::ActionPtr& action) {
    qv::redux::QVStore::shared()->dispatch(action);
    drainStore();
}

inline QVFilesModel filesSlice() {
    return sliceAs<QVFilesModel>(sharedState(), QLatin1String(SliceKey::Files)).value_or(QVFilesModel());
}

// An in-process stand-in for the engine and the daemon: requests are recorded, and each is
// answered by the responder (when one is set) from the bus's own receive thread, after the request
// method has returned, as the bus client does.
class FakeBus final : public StateBus {
public:
    struct Request {
        QString kind;
        QString sessionID;
        QVariantMap message;
        MessageHandler reply, progress;
        CommunicateError error;
        Predicate accept;
    };
    using Responder = std::function<void(FakeBus& bus, const Request& request)>;

    void setResponder(Responder r) {
        std::lock_guard lock(mutex_);
        responder_ = std::move(r);
    }
    // Request methods wait for `until` (a minute at most) before they return, holding their
    // caller's thread.
    void holdRequests(std::shared_future<void> until) {
        std::lock_guard lock(mutex_);
        hold_ = std::move(until);
    }
    QList<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    QList<std::pair<QString, int>> cancels() const {
        std::lock_guard lock(mutex_);
        return cancels_;
    }
    // Delivers a reply on the receive thread, passing it through the acceptance test as the
    // client does before the reply handler.
    void deliver(const Request& request, QVariantMap reply) {
        receive_.async([request, reply]() mutable {
            if (request.accept && !request.accept(reply)) reply.remove(QStringLiteral("FILES"));
            if (request.reply) request.reply(reply);
        });
    }
    void deliverProgress(const Request& request, const QVariantMap& message) {
        receive_.async([request, message] {
            if (request.progress) request.progress(message);
        });
    }
    void failSend(const Request& request, int code) {
        receive_.async([request, code] {
            if (request.error) request.error(QVXPCError{QString(), code, QString()});
        });
    }
    // Waits until everything delivered so far has been handled.
    void drain() {
        receive_.sync([] {});
    }

    QString searchFiles(const QVariantMap& with, MessageHandler reply, CommunicateError error,
                        Predicate accept) override {
        return record({"search", {}, with, std::move(reply), {}, std::move(error), std::move(accept)});
    }
    void confirmCancel(const QString& sessionID, int confirmInfo, const QString&, CommunicateError) override {
        std::lock_guard lock(mutex_);
        cancels_.append({sessionID, confirmInfo});
    }
    QString getConnectAppList(MessageHandler reply, CommunicateError error) override {
        return record({"extapps", {}, {}, std::move(reply), {}, std::move(error), {}});
    }
    QString searchCandidatesMetaData(const QStringList& kinds, bool isKeywordSearch,
                                     const std::optional<QVariantMap>& predicate, const QString& text,
                                     int limit, MessageHandler reply, MessageHandler progress,
                                     CommunicateError error) override {
        QVariantMap m{{"METAOPTIONTYPE", kinds},
                      {"ISKEYWORDSEARCH", isKeywordSearch},
                      {"KEY_WORD", text},
                      {"LIMIT_COUNT", limit}};
        if (predicate) m.insert("CANDIDATEPREDICATE", *predicate);
        return record({"candidates", {}, m, std::move(reply), std::move(progress), std::move(error), {}});
    }
    QString fileOperation(const FileRequest& request, MessageHandler reply, MessageHandler progress,
                          CommunicateError error) override {
        QVariantMap m{{"op", int(request.op)},      {"items", request.items},
                      {"folder", request.folderID}, {"options", QVariant::fromValue(request.options)},
                      {"flag", request.flag},       {"title", request.title}};
        return record({"file", {}, m, std::move(reply), std::move(progress), std::move(error), {}});
    }
    QString removeSyncFiles(const QVariantList& files, MessageHandler reply, MessageHandler progress,
                            CommunicateError error) override {
        return record({"removesync",
                       {},
                       {{"FILES", files}},
                       std::move(reply),
                       std::move(progress),
                       std::move(error),
                       {}});
    }
    QString getSyncFiles(const QVariantMap& searchInfo, bool doMerge, MessageHandler reply,
                         MessageHandler progress, CommunicateError error) override {
        return record({"syncfiles",
                       {},
                       {{"SEARCHINFO", searchInfo}, {"DOMERGE", doMerge}},
                       std::move(reply),
                       std::move(progress),
                       std::move(error),
                       {}});
    }

private:
    QString record(Request r) {
        r.sessionID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        Responder responder;
        std::shared_future<void> hold;
        {
            std::lock_guard lock(mutex_);
            requests_.append(r);
            responder = responder_;
            hold = hold_;
        }
        if (hold.valid()) hold.wait_for(std::chrono::minutes(1));
        if (responder) {
            // After the request method returns: the caller keeps the session id first.
            receive_.async([this, responder, r] { responder(*this, r); });
        }
        return r.sessionID;
    }

    mutable std::mutex mutex_;
    QList<Request> requests_;
    QList<std::pair<QString, int>> cancels_;
    Responder responder_;
    std::shared_future<void> hold_;
    qv::SerialQueue receive_{"statetest.receive"};
};

} // namespace statetest
