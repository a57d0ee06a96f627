/*
 * Runs a task and then holds the caller in a local event loop until leave() is called or a time
 * bound runs out. A wait on the GUI thread also filters out user input until it ends. One
 * WaitState for the process, guarded by its mutex, joins the two sides, so a second wait started
 * meanwhile gets Busy and its task does not run.
 */
#include "dazu/common/QVHActionHelper.h"

#include "QVDispatch/SerialQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace qv::dazu {

namespace {

// Drops the user's input to every window of the application while installed.
class InputBlocker : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};

struct WaitState {
    std::mutex mutex;
    bool waiting = false;
    bool left = false;
    QEventLoop* loop = nullptr; // cleared under the mutex before the loop goes
};

WaitState& state() {
    static WaitState s;
    return s;
}

} // namespace

QVHActionHelper::Result QVHActionHelper::runBackgroundTaskAndWait(const std::function<void()>& task,
                                                                  int boundMs) {
    WaitState& s = state();
    QEventLoop loop;
    {
        std::lock_guard lock(s.mutex);
        if (s.waiting) return Result::Busy;
        s.waiting = true;
        s.left = false;
        s.loop = &loop;
    }
    InputBlocker blocker;
    QCoreApplication* app = QCoreApplication::instance();
    const bool onGui = app && isMainThread();
    if (onGui) app->installEventFilter(&blocker);

    // Runs on the calling thread with the mutex free, so the task may call leave() itself; the
    // loop is then skipped.
    if (task) task();
    bool timedOut = false;
    bool leftAlready = false;
    {
        std::lock_guard lock(s.mutex);
        leftAlready = s.left;
    }
    if (!leftAlready) {
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        // A negative bound counts as 0, so the timer fires as soon as the loop gets to it.
        bound.start(std::max(boundMs, 0));
        // A leave() between the check above and here has queued its quit already.
        loop.exec();
    }
    if (onGui) app->removeEventFilter(&blocker);
    std::lock_guard lock(s.mutex);
    // Read under the lock, so a leave() that arrives just as the timer fires still gives Done.
    const bool left = s.left;
    s.waiting = false;
    s.left = false;
    s.loop = nullptr;
    return left || !timedOut ? Result::Done : Result::TimedOut;
}

void QVHActionHelper::leave() {
    WaitState& s = state();
    std::lock_guard lock(s.mutex);
    // Without a wait the call is dropped, not saved for the next one; a repeated call queues no
    // second quit.
    if (!s.waiting || s.left) return;
    s.left = true;
    // Queued because the loop belongs to the waiting thread and a quit() before exec() would be
    // lost.
    if (s.loop) QMetaObject::invokeMethod(s.loop, "quit", Qt::QueuedConnection);
}

bool QVHActionHelper::isWaiting() {
    WaitState& s = state();
    std::lock_guard lock(s.mutex);
    return s.waiting;
}

} // namespace qv::dazu
