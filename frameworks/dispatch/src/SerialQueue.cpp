/*
 * Runs queued blocks one at a time on a worker thread, and posts blocks to the Qt main thread.
 * Callers append under the state's mutex and signal its condition variable; the worker takes
 * blocks from the front. A thread-local pointer marks the worker's thread, which lets sync refuse
 * and syncOrInline run the block directly.
 */
#include "QVDispatch/SerialQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <future>

namespace qv {

namespace {
thread_local SerialQueue* t_current = nullptr;
}

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
    worker_ = std::thread(&SerialQueue::run, this, state_);
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->cv.notify_all();
    if (worker_.joinable()) {
        if (worker_.get_id() == std::this_thread::get_id())
            worker_.detach(); // destroyed from one of its own blocks; the worker owns the state
        else
            worker_.join();
    }
}

void SerialQueue::run(SerialQueue* owner, std::shared_ptr<State> state) {
    t_current = owner;
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(state->mutex);
            state->cv.wait(lock, [&] { return state->stopping || !state->blocks.empty(); });
            // Waking with nothing queued means stopping is set, so blocks still waiting at
            // shutdown run before the loop ends.
            if (state->blocks.empty())
                break;
            block = std::move(state->blocks.front());
            state->blocks.pop_front();
        }
        // Runs with the mutex released, so a block can itself call async on this queue. An
        // exception leaving a block here would end the process.
        block();
    }
    t_current = nullptr;
}

void SerialQueue::async(std::function<void()> block) {
    if (!block)
        return;
    // Once queued, the block may destroy this queue before the call returns: keep the state alive.
    const std::shared_ptr<State> state = state_;
    {
        std::lock_guard lock(state->mutex);
        state->blocks.push_back(std::move(block));
    }
    state->cv.notify_one();
}

bool SerialQueue::sync(const std::function<void()>& block) {
    if (isCurrent())
        return false;
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference works because this frame stays blocked in get() until the promise is
    // fulfilled.
    async([&] {
        try {
            if (block)
                block();
            done.set_value();
        } catch (...) {
            // Carries the exception to the waiting caller and keeps it out of the worker loop.
            done.set_exception(std::current_exception());
        }
    });
    finished.get(); // rethrows what the block threw
    return true;
}

void SerialQueue::syncOrInline(const std::function<void()>& block) {
    if (isCurrent()) {
        if (block)
            block();
        return;
    }
    sync(block);
}

bool SerialQueue::isCurrent() const { return t_current == this; }

SerialQueue* SerialQueue::current() { return t_current; }

bool mainQueueAsync(std::function<void()> block) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !block)
        return false;
    // A queued connection defers the block even when the caller is already on the main thread.
    return QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace qv
