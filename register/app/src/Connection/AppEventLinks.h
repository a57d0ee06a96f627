#pragma once

// The private event pairs with two companions: the accounting-service program (`NotificationToQBO`)
// and the quick menu (`NotificationToNQM`). Each link sends one message dictionary at a time to the
// companion the engine launched and receives message dictionaries from it; events of any other
// process are refused. Every send waits a bounded time for the answer.

#include <QByteArray>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace qv {
class SerialQueue;
}

namespace qv::reg {

class AppEventLink {
public:
    using EventHandler = std::function<void(const QVariantMap&)>;
    struct Codes {
        const char* peerBundleSuffix; // after the suite prefix
        quint32 eventClass, eventId, messageKeyword, replyKeyword;
        const char* queueLabel;
    };
    // The longest wait for a companion's answer.
    static constexpr int kDefaultSendTimeoutMs = 30000;

    explicit AppEventLink(const Codes& codes);
    ~AppEventLink();

    // The companion the engine launched; its events alone are taken and it alone is sent to.
    void setPeerPid(pid_t pid);
    pid_t peerPid() const;
    // Starts listening: received messages go to `handler`, one at a time on the link's queue.
    void notifiRegister(EventHandler handler);
    void notifiUnregister();
    // Sends the message (an empty dictionary when absent) to the companion and waits for its
    // answer; the status: 0 delivered and answered, -1 no usable answer, an event status (timeout,
    // no such process) otherwise. Without a running companion nothing is sent and 0 is returned.
    int send(const std::optional<QVariantMap>& message);
    int sendEventWithProcessID(pid_t pid, const QByteArray& data);
    void setSendTimeoutMs(int ms);

private:
    QVariantMap receive(pid_t sender, const QVariantMap& parameters);
    Codes codes_;
    mutable std::mutex lock_;
    pid_t peer_ = 0;
    int timeoutMs_ = kDefaultSendTimeoutMs;
    std::shared_ptr<EventHandler> handler_;
    std::unique_ptr<qv::SerialQueue> queue_;
};

struct NotificationToQBO {
    static AppEventLink& shared();
};
struct NotificationToNQM {
    static AppEventLink& shared();
};

} // namespace qv::reg
