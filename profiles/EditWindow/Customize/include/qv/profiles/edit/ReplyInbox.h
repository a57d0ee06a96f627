#pragma once

// Answers that arrive on other threads (the daemon's and the cloud's replies) for a window
// controller on the GUI thread: the steps are kept under a lock and only the call of the owner's
// slot goes through the event queue. Once the owner has gone (`close`), nothing more is taken.

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace qv::profiles {

class ReplyInbox {
public:
    // `slot`: the owner's invokable method that calls `run`.
    ReplyInbox(QObject* owner, const char* slot) : owner_(owner), slot_(slot) {}

    // From any thread.
    static void post(const std::shared_ptr<ReplyInbox>& inbox, std::function<void()> step) {
        std::lock_guard lock(inbox->mutex_);
        if (!inbox->owner_) return;
        inbox->steps_ << std::move(step);
        QMetaObject::invokeMethod(inbox->owner_, inbox->slot_, Qt::QueuedConnection);
    }
    // On the GUI thread: the steps posted so far, in order.
    void run() {
        QList<std::function<void()>> taken;
        {
            std::lock_guard lock(mutex_);
            taken.swap(steps_);
        }
        for (const auto& step : taken)
            step();
    }
    // The owner goes.
    void close() {
        std::lock_guard lock(mutex_);
        owner_ = nullptr;
        steps_.clear();
    }

private:
    std::mutex mutex_;
    QObject* owner_;
    const char* slot_;
    QList<std::function<void()>> steps_;
};

} // namespace qv::profiles
