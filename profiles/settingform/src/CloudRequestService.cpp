/*
 * Issues named cloud requests and delivers one answer for each to the GUI thread, whether it is a
 * reply, a refusal or a time-out. A request wraps its callback in a Pending that lets only the
 * first answer through; that answer is queued in ReplyPump, which runs the callback from the event
 * loop. The process shares one replaceable service, and a scripted implementation answers from a
 * prepared table.
 */
#include "qv/profiles/settingform/CloudRequestService.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <thread>

namespace qv::profiles::settingform {

namespace {
std::unique_ptr<QVCloudRequestService>& sharedSlot() {
    // Starting with the unavailable service means shared() has an object to dereference before
    // setShared is ever called.
    static std::unique_ptr<QVCloudRequestService> service =
        std::make_unique<UnavailableCloudRequestService>();
    return service;
}

// The answers waiting for the GUI thread, kept under a lock and run there by name, so that nothing
// of a reply is handed between threads but through this queue.
class ReplyPump : public QObject {
    Q_OBJECT
public:
    static ReplyPump& shared() {
        static ReplyPump* pump = [] {
            auto* p = new ReplyPump;
            // Queued calls run in the thread the pump belongs to, so it is moved to the
            // application's thread whichever thread makes it first. The application object must
            // already exist.
            p->moveToThread(QCoreApplication::instance()->thread());
            return p;
        }();
        return *pump;
    }
    void post(QVCloudRequestService::Reply reply, CloudReply r) {
        {
            std::lock_guard lock(mutex_);
            waiting_.append({std::move(reply), std::move(r)});
        }
        // Queued even when the caller is on the GUI thread, so a callback does not run inside the
        // request call that caused it.
        QMetaObject::invokeMethod(this, "run", Qt::QueuedConnection);
    }
    Q_INVOKABLE void run() {
        QList<std::pair<QVCloudRequestService::Reply, CloudReply>> now;
        {
            std::lock_guard lock(mutex_);
            // Taking the whole list lets callbacks run without the lock; one that issues a new
            // request can then post again without deadlocking. A later queued run may find the
            // list empty and does nothing.
            now.swap(waiting_);
        }
        for (auto& [reply, r] : now)
            reply(r);
    }

private:
    std::mutex mutex_;
    QList<std::pair<QVCloudRequestService::Reply, CloudReply>> waiting_;
};

// The one answer of a request: whichever of reply and time-out comes first.
struct Pending {
    std::atomic<bool> answered{false};
    QVCloudRequestService::Reply reply; // set before the request is issued, read once after
    void answer(const CloudReply& r) {
        // The exchange returns the earlier value, so of two racing threads exactly one sees false
        // and posts; the other answer is dropped.
        if (answered.exchange(true)) return;
        ReplyPump::shared().post(reply, r);
    }
};
} // namespace

void QVCloudRequestService::request(const QString& name, const QVariantMap& parameters, Reply reply,
                                    std::chrono::milliseconds timeout) {
    ReplyPump::shared(); // made on the GUI thread
    auto pending = std::make_shared<Pending>();
    pending->reply = std::move(reply);
    // A refusal travels the same queued path as a reply, and no timer is started for it.
    if (!issue(name, parameters, [pending](CloudReply r) { pending->answer(r); })) {
        CloudReply notIssued;
        notIssued.issued = false;
        pending->answer(notIssued);
        return;
    }
    // The timer is not cancelled when a reply arrives; it then finds the request answered. Its
    // lambda shares ownership of the Pending, which therefore outlives this call.
    QTimer::singleShot(timeout, QCoreApplication::instance(), [pending] {
        CloudReply late;
        late.timedOut = true;
        pending->answer(late);
    });
}

QVCloudRequestService& QVCloudRequestService::shared() {
    return *sharedSlot();
}

void QVCloudRequestService::setShared(std::unique_ptr<QVCloudRequestService> service) {
    // The previous service is destroyed here, so a reference obtained from shared() must not be
    // held across this call. Null brings back the unavailable service.
    sharedSlot() = service ? std::move(service) : std::make_unique<UnavailableCloudRequestService>();
}

void ScriptedCloudRequestService::script(const QString& name, Answer answer) {
    std::lock_guard lock(mutex_);
    script_[name] = std::move(answer);
}

QList<std::pair<QString, QVariantMap>> ScriptedCloudRequestService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool ScriptedCloudRequestService::issue(const QString& name, const QVariantMap& parameters,
                                        std::function<void(CloudReply)> done) {
    Answer a;
    {
        std::lock_guard lock(mutex_);
        requests_.append({name, parameters});
        a = script_.value(name);
    }
    if (!a.issue) return false;
    // Without a scripted answer the request still counts as issued but done is not called, which
    // leaves the time-out to answer. The separate thread makes the reply arrive off the GUI
    // thread.
    if (a.answer) std::thread([done = std::move(done), r = a.reply] { done(r); }).detach();
    return true;
}

} // namespace qv::profiles::settingform

#include "CloudRequestService.moc"
