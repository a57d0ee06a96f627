#pragma once

#include "QVDispatch/Export.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {

struct Notification {
    QString name;
    const void* sender = nullptr;
    QVariantMap userInfo;
};

using ObserverToken = std::uint64_t;

// How a queued notification goes out: at once, before enqueue returns, or when the main thread's
// event loop has nothing else to do.
enum class PostingStyle { PostNow, PostWhenIdle };

// In-process notification centre. Delivery is synchronous on the posting thread, to the observers
// of that name (and sender, unless they observe any sender) in the order they were added. An
// observer may add or remove observers, or post, from inside its callback.
class QV_DISPATCH_EXPORT NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification; a null sender observes every sender.
    ObserverToken addObserver(const QString& name, const void* sender, Callback callback);
    void removeObserver(ObserverToken token);
    void post(const QString& name, const void* sender = nullptr, const QVariantMap& userInfo = {});

    // The main thread's notification queue; call it on the main thread only (false elsewhere, or
    // without a QCoreApplication, and nothing is queued). Notifications coalesce by name and sender:
    // at most one of a name and sender waits, and a newer one takes the waiting one's place with its
    // own user information. PostNow drops a waiting one of the same name and sender and delivers
    // before returning; PostWhenIdle delivers from the event loop once it is idle. `keepAlive` is
    // held until the notification has been delivered or dropped (the sender's owner, typically).
    bool enqueue(const Notification& note, PostingStyle style, std::shared_ptr<const void> keepAlive = {});
    // Notifications waiting for the idle moment.
    std::size_t idleQueueCount() const;

private:
    struct Entry {
        ObserverToken token;
        QString name;
        const void* sender;
        std::shared_ptr<Callback> callback;
    };
    struct Waiting {
        Notification note;
        std::shared_ptr<const void> keepAlive;
    };
    void flushIdle();

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    ObserverToken next_ = 1;
    // Touched on the main thread only.
    std::vector<Waiting> idle_;
    bool flushScheduled_ = false;
};

} // namespace qv
