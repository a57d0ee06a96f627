#pragma once

#include "QVDispatch/Export.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QObject;

namespace qv {

// A serial work queue: one worker thread runs the blocks in the order they were queued.
// `sync` waits for its block; called from the queue's own thread it would wait for itself, so it
// refuses (returns false and runs nothing) instead of deadlocking.
class QV_DISPATCH_EXPORT SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue(); // runs what is queued, then joins the worker
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    void async(std::function<void()> block);
    bool sync(const std::function<void()>& block);
    // Runs the block now when called on this queue, else like sync().
    void syncOrInline(const std::function<void()>& block);
    // Like sync(), but when the queue is idle the block runs on the calling thread, as this
    // queue's own (isCurrent() holds in it) while the worker waits: no hand-over to the worker and
    // back. Only for blocks that need the queue's order, not its thread.
    bool syncHere(const std::function<void()>& block);

    bool isCurrent() const;
    // The queue whose worker is the calling thread, or nullptr.
    static SerialQueue* current();

private:
    // The state the worker uses lives apart from the queue object, so a queue may be destroyed
    // from one of its own blocks: the worker keeps the state alive until it has drained and ends.
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<std::function<void()>> blocks;
        bool stopping = false;
        bool running = false; // the worker runs a block
        bool held = false;    // a block of syncHere runs on its caller's thread
    };
    static void run(SerialQueue* owner, std::shared_ptr<State> state);

    std::string label_;
    std::shared_ptr<State> state_;
    std::thread worker_;
};

// Queues a block on the main thread's Qt event loop (the "main queue"). Runs nothing until the
// loop runs. Without a QCoreApplication the block is dropped and false is returned.
// The blocks pass from the queuing thread to the main thread under a lock of ours, never only inside
// Qt's events, so that the hand-over (the block's captures included) is one thread checkers see:
// code that hands work to the main thread from another thread goes through here.
QV_DISPATCH_EXPORT bool mainQueueAsync(std::function<void()> block);
// The same for work on behalf of `context`, an object of the main thread: the block runs only
// while that object is alive, and is dropped once it has gone.
QV_DISPATCH_EXPORT bool mainQueueAsync(const QObject* context, std::function<void()> block);
// True on the thread of the QCoreApplication.
QV_DISPATCH_EXPORT bool isMainThread();

} // namespace qv
