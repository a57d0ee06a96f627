#include "QVDispatch/SerialQueue.h"
#include "QVDispatch/DrainQueues.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {

namespace {
thread_local SerialQueue* t_current = nullptr;

// What a queue was given and what it has run to the end, for drainSerialQueues.
struct Counts {
    std::mutex mutex;
    std::condition_variable completedCv;
    uint64_t queued = 0;
    uint64_t completed = 0;
};

// Every queue alive. Never destroyed: queues that are static objects go at exit.
std::mutex& liveMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::map<const SerialQueue*, std::shared_ptr<Counts>>& liveQueues() {
    static auto* queues = new std::map<const SerialQueue*, std::shared_ptr<Counts>>;
    return *queues;
}
std::shared_ptr<Counts> countsOf(const SerialQueue* q) {
    std::lock_guard lock(liveMutex());
    const auto it = liveQueues().find(q);
    return it == liveQueues().end() ? nullptr : it->second;
}
} // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    {
        std::lock_guard lock(liveMutex());
        liveQueues().emplace(this, std::make_shared<Counts>());
    }
    worker_ = std::thread(&SerialQueue::run, this, state_);
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(liveMutex());
        liveQueues().erase(this);
    }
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
            state->running = false;
            state->cv.wait(lock, [&] { return !state->held && (state->stopping || !state->blocks.empty()); });
            if (state->blocks.empty()) break;
            block = std::move(state->blocks.front());
            state->blocks.pop_front();
            state->running = true;
        }
        block();
        block = nullptr;
    }
    t_current = nullptr;
}

bool drainSerialQueues(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // A block may give more work to another queue: the rounds go on until one finds every queue idle.
    for (;;) {
        std::vector<std::pair<std::shared_ptr<Counts>, uint64_t>> busy;
        {
            std::lock_guard lock(liveMutex());
            for (const auto& [queue, counts] : liveQueues()) {
                if (queue->isCurrent()) continue;
                std::lock_guard countsLock(counts->mutex);
                if (counts->completed < counts->queued) busy.emplace_back(counts, counts->queued);
            }
        }
        if (busy.empty()) return true;
        for (const auto& [counts, target] : busy) {
            std::unique_lock lock(counts->mutex);
            if (!counts->completedCv.wait_until(lock, deadline, [&] { return counts->completed >= target; }))
                return false;
        }
    }
}

void SerialQueue::async(std::function<void()> block) {
    if (!block) return;
    if (std::shared_ptr<Counts> counts = countsOf(this)) {
        {
            std::lock_guard lock(counts->mutex);
            ++counts->queued;
        }
        block = [counts, inner = std::move(block)]() mutable {
            inner();
            inner = nullptr; // what it holds goes before it counts as run
            {
                std::lock_guard lock(counts->mutex);
                ++counts->completed;
            }
            counts->completedCv.notify_all();
        };
    }
    // Once the block is queued, the worker may run it at once, and a block may destroy the queue:
    // from then on nothing of the queue object is read. The state stays alive through this copy.
    const std::shared_ptr<State> state = state_;
    {
        std::lock_guard lock(state->mutex);
        state->blocks.push_back(std::move(block));
    }
    state->cv.notify_one();
}

bool SerialQueue::sync(const std::function<void()>& block) {
    if (isCurrent()) return false;
    // The hand-back lives as long as either side holds it, and goes through a mutex and condition
    // (which the thread checker sees), so the worker never touches this frame once the caller has
    // returned.
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool finished = false;
        std::exception_ptr error;
    };
    const auto done = std::make_shared<Done>();
    async([done, &block] {
        std::exception_ptr error;
        try {
            if (block) block();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(done->mutex);
            done->error = error;
            done->finished = true;
        }
        done->cv.notify_all();
    });
    {
        std::unique_lock lock(done->mutex);
        done->cv.wait(lock, [&] { return done->finished; });
    }
    if (done->error) std::rethrow_exception(done->error); // what the block threw
    return true;
}

bool SerialQueue::syncHere(const std::function<void()>& block) {
    if (isCurrent()) return false;
    const std::shared_ptr<State> state = state_;
    bool idle = false;
    {
        std::lock_guard lock(state->mutex);
        idle = !state->running && !state->held && state->blocks.empty() && !state->stopping;
        if (idle) state->held = true;
    }
    if (!idle) return sync(block);
    const std::shared_ptr<Counts> counts = countsOf(this);
    if (counts) {
        std::lock_guard lock(counts->mutex);
        ++counts->queued;
    }
    // The queue is given back however the block ends; what it threw goes to the caller.
    struct Release {
        SerialQueue* outer;
        const std::shared_ptr<State>& state;
        const std::shared_ptr<Counts>& counts;
        ~Release() {
            t_current = outer;
            {
                std::lock_guard lock(state->mutex);
                state->held = false;
            }
            state->cv.notify_all();
            if (!counts) return;
            {
                std::lock_guard lock(counts->mutex);
                ++counts->completed;
            }
            counts->completedCv.notify_all();
        }
    } release{t_current, state, counts};
    t_current = this;
    if (block) block();
    return true;
}

void SerialQueue::syncOrInline(const std::function<void()>& block) {
    if (isCurrent()) {
        if (block) block();
        return;
    }
    sync(block);
}

bool SerialQueue::isCurrent() const {
    return t_current == this;
}

SerialQueue* SerialQueue::current() {
    return t_current;
}

namespace {

// The main queue: blocks wait in a list of ours, and each event posted to the application's thread
// runs the oldest. The blocks pass between threads under this mutex rather than inside Qt's
// events, so the hand-over is one that thread checkers can see.
class MainQueue : public QObject {
public:
    // Queues the block on the application's main queue (made on first use, gone with the
    // application). Done under the lock, so the queue cannot go meanwhile.
    static bool async(QCoreApplication* app, std::function<void()> block) {
        std::lock_guard lock(s_mutex);
        if (!s_instance || s_app != app) {
            s_instance = new MainQueue;
            s_instance->moveToThread(app->thread());
            s_app = app;
            qAddPostRoutine(&MainQueue::release); // run, and forgotten, when this application goes
        }
        s_instance->blocks_.push_back(std::move(block));
        QCoreApplication::postEvent(s_instance, new QEvent(runEvent()));
        return true;
    }

protected:
    bool event(QEvent* event) override {
        bool ours = false;
        {
            // Our events are made under the lock; reading one after taking it orders the read
            // after the making for thread checkers too.
            std::lock_guard lock(s_mutex);
            ours = event->type() == runEvent();
        }
        if (!ours) return QObject::event(event);
        runOne();
        return true;
    }

private:
    static QEvent::Type runEvent() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    void runOne() {
        std::function<void()> block;
        {
            std::lock_guard lock(s_mutex);
            if (blocks_.empty()) return;
            block = std::move(blocks_.front());
            blocks_.pop_front();
        }
        block();
    }

    // Blocks still waiting when the application goes are dropped without running, as Qt drops
    // events that were never delivered.
    static void release() {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(s_mutex);
            if (s_instance) dropped.swap(s_instance->blocks_);
            delete s_instance;
            s_instance = nullptr;
            s_app = nullptr;
        }
    }

    std::deque<std::function<void()>> blocks_;
    static inline std::recursive_mutex s_mutex; // recursive: moveToThread sends an event while it is held
    static inline MainQueue* s_instance = nullptr;
    static inline QCoreApplication* s_app = nullptr;
};

} // namespace

bool mainQueueAsync(std::function<void()> block) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !block) return false;
    return MainQueue::async(app, std::move(block));
}

bool mainQueueAsync(const QObject* context, std::function<void()> block) {
    if (!context || !block) return false;
    return mainQueueAsync([guard = QPointer<const QObject>(context), block = std::move(block)] {
        if (guard) block();
    });
}

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace qv
