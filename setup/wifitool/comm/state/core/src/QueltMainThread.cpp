/*
 * Hands a function to the main thread and, if asked, blocks the caller until it has run.
 */
#include "wifitool/QueltMainThread.h"

#include <QVDispatch/SerialQueue.h>

#include <QCoreApplication>

#include <future>
#include <memory>

void QueltMainThread::run(std::function<void()> fn, bool wait) {
    if (!fn) return;
    // On the main thread, queuing and then waiting would block the very thread that has to run the
    // work.
    if (!QCoreApplication::instance() || qv::isMainThread()) {
        fn();
        return;
    }
    if (!wait) {
        qv::mainQueueAsync(std::move(fn));
        return;
    }
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    if (!qv::mainQueueAsync([fn, ran] {
            fn();
            ran->set_value();
        })) {
        // Queuing failed, so nothing would ever fulfil the promise; the work runs on this thread
        // instead.
        fn();
        return;
    }
    done.wait();
}
