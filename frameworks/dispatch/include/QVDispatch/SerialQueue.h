#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qv {

// A serial work queue: one worker thread runs the blocks in the order they were queued.
// `sync` waits for its block; called from the queue's own thread it would wait for itself, so it
// refuses (returns false and runs nothing) instead of deadlocking.
class SerialQueue {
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

    bool isCurrent() const;
    // The queue whose worker is the calling thread, or nullptr.
    static SerialQueue* current();

private:
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> blocks_;
    bool stopping_ = false;
    std::thread worker_;
};

// Queues a block on the main thread's Qt event loop (the "main queue"). Runs nothing until the
// loop runs. Without a QCoreApplication the block is dropped and false is returned.
bool mainQueueAsync(std::function<void()> block);
// True on the thread of the QCoreApplication.
bool isMainThread();

} // namespace qv
