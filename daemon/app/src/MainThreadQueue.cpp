#include "MainThreadQueue.h"

#include "QVDispatch/SerialQueue.h"

#include <deque>
#include <future>
#include <mutex>

namespace qv::resident {

namespace {

struct Pending {
    Notification notification;
    std::shared_ptr<std::promise<void>> posted; // set for style 3 from another thread
};

std::mutex g_mutex;
std::deque<Pending> g_pending;
bool g_flushScheduled = false;

bool coalesces(const Notification& waiting, const Notification& incoming, unsigned mask) {
    if (mask == kCoalesceNone) return false;
    if (!waiting.userInfo.isEmpty() || !incoming.userInfo.isEmpty()) return false;
    if ((mask & kCoalesceOnName) && waiting.name != incoming.name) return false;
    if ((mask & kCoalesceOnSender) && waiting.sender != incoming.sender) return false;
    return true;
}

void flush() {
    for (;;) {
        Pending next;
        {
            std::lock_guard lock(g_mutex);
            if (g_pending.empty()) {
                g_flushScheduled = false;
                return;
            }
            next = std::move(g_pending.front());
            g_pending.pop_front();
        }
        NotificationCenter::defaultCenter().post(next.notification.name, next.notification.sender,
                                                 next.notification.userInfo);
        if (next.posted) next.posted->set_value();
    }
}

// Queues under the lock; true when a flush must be scheduled.
bool queue(const Notification& notification, unsigned mask, std::shared_ptr<std::promise<void>> posted) {
    std::lock_guard lock(g_mutex);
    bool merged = false;
    if (!posted)
        for (const Pending& p : g_pending)
            if (coalesces(p.notification, notification, mask)) merged = true;
    if (!merged) g_pending.push_back(Pending{notification, std::move(posted)});
    if (g_flushScheduled) return false;
    g_flushScheduled = true;
    return true;
}

void scheduleFlush() {
    if (!mainQueueAsync(flush)) {
        std::lock_guard lock(g_mutex);
        g_flushScheduled = false;
    }
}

} // namespace

void enqueueNotificationOnMainThread(const Notification& notification, int postingStyle,
                                     unsigned coalesceMask) {
    if (postingStyle == kPostNow) {
        if (isMainThread()) {
            // Deliver what waits first, so the order of posting holds.
            flush();
            NotificationCenter::defaultCenter().post(notification.name, notification.sender,
                                                     notification.userInfo);
            return;
        }
        auto posted = std::make_shared<std::promise<void>>();
        std::future<void> done = posted->get_future();
        if (queue(notification, coalesceMask, posted)) scheduleFlush();
        done.wait();
        return;
    }
    if (queue(notification, coalesceMask, nullptr)) scheduleFlush();
}

void enqueueNotificationOnMainThreadNoCoalescing(const Notification& notification, int postingStyle) {
    enqueueNotificationOnMainThread(notification, postingStyle, kCoalesceNone);
}

int pendingMainThreadNotifications() {
    std::lock_guard lock(g_mutex);
    return int(g_pending.size());
}

} // namespace qv::resident
