/*
 * Hands notifications to observers, either inside the call or later from the main thread's event
 * loop. enqueue parks idle ones in idle_ and starts at most one timer, whose timeout runs
 * flushIdle, and that passes each to post. mutex_ guards the observer list and the token counter,
 * and is never held while a callback runs. idle_ and flushScheduled_ have no lock and rely on the
 * main thread.
 */
#include "QVDispatch/NotificationCenter.h"

#include "QVDispatch/SerialQueue.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace qv {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const QString& name, const void* sender, Callback callback) {
    std::lock_guard lock(mutex_);
    const ObserverToken token = next_++;
    // The callback is shared so that a snapshot taken by post keeps it alive after its entry is
    // erased.
    entries_.push_back({token, name, sender, std::make_shared<Callback>(std::move(callback))});
    return token;
}

void NotificationCenter::removeObserver(ObserverToken token) {
    std::lock_guard lock(mutex_);
    // An unknown token removes nothing, and a callback already running is not waited for.
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const QString& name, const void* sender, const QVariantMap& userInfo) {
    // Take a snapshot so callbacks run without the lock held and may change the observer list.
    std::vector<std::pair<ObserverToken, std::shared_ptr<Callback>>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_) {
            if ((e.name.isEmpty() || e.name == name) && (!e.sender || e.sender == sender))
                targets.emplace_back(e.token, e.callback);
        }
    }
    const Notification note{name, sender, userInfo};
    for (auto& [token, callback] : targets) {
        // Looked up again before each call, so an observer removed by an earlier callback is
        // skipped; one added meanwhile is not in the snapshot.
        bool stillObserving;
        {
            std::lock_guard lock(mutex_);
            stillObserving = std::any_of(entries_.begin(), entries_.end(),
                                         [t = token](const Entry& e) { return e.token == t; });
        }
        if (stillObserving && *callback) (*callback)(note);
    }
}

bool NotificationCenter::enqueue(const Notification& note, PostingStyle style,
                                 std::shared_ptr<const void> keepAlive) {
    if (!isMainThread()) return false;
    auto same = [&](const Waiting& w) { return w.note.name == note.name && w.note.sender == note.sender; };
    if (style == PostingStyle::PostNow) {
        std::erase_if(idle_, same);
        post(note.name, note.sender, note.userInfo);
        return true;
    }
    auto waiting = std::find_if(idle_.begin(), idle_.end(), same);
    if (waiting != idle_.end()) {
        // The waiting one keeps its place: A, B, then A again goes out as the new A, then B.
        waiting->note.userInfo = note.userInfo;
        waiting->keepAlive = std::move(keepAlive);
        return true;
    }
    idle_.push_back({note, std::move(keepAlive)});
    if (!flushScheduled_) {
        // A zero-interval timer (not a posted call) fires once the loop has handled what is pending.
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(0);
        // Tells the two ends of the timer apart: it is also destroyed after a normal timeout, and
        // must not then clear what was queued since.
        auto fired = std::make_shared<bool>(false);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, fired] {
            *fired = true;
            timer->deleteLater();
            flushIdle();
        });
        // The application ended first: what waits is dropped, and the next application starts afresh.
        QObject::connect(timer, &QObject::destroyed, [this, fired] {
            if (*fired) return;
            flushScheduled_ = false;
            idle_.clear();
        });
        timer->start();
        flushScheduled_ = true;
    }
    return true;
}

std::size_t NotificationCenter::idleQueueCount() const {
    return idle_.size();
}

void NotificationCenter::flushIdle() {
    // Cleared before posting, so an observer that enqueues from its callback starts a new timer.
    flushScheduled_ = false;
    std::vector<Waiting> due;
    // The swap keeps such additions out of this loop, and due holds each keepAlive until all are
    // posted.
    due.swap(idle_);
    for (const Waiting& w : due)
        post(w.note.name, w.note.sender, w.note.userInfo);
}

} // namespace qv
