#pragma once

// One thread that runs blocks at their due time, in due-time order. The bus client's request
// time-outs and refusals run here, off the caller's thread and off the bus's queues.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qv::dazu {

class DeadlineTimer {
public:
    using Clock = std::chrono::steady_clock;

    DeadlineTimer() : state_(std::make_shared<State>()) {
        thread_ = std::thread([state = state_] { run(state); });
    }
    // Drops what is not due yet. From one of its own blocks the thread is left to end by itself.
    ~DeadlineTimer() {
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
            state_->due.clear();
        }
        state_->cv.notify_all();
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    void at(Clock::time_point when, std::function<void()> block) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->stopping) return;
            state_->due.emplace(when, std::move(block));
        }
        state_->cv.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::multimap<Clock::time_point, std::function<void()>> due;
        bool stopping = false;
    };

    static void run(const std::shared_ptr<State>& state) {
        std::unique_lock lock(state->mutex);
        while (!state->stopping) {
            if (state->due.empty()) {
                state->cv.wait(lock);
                continue;
            }
            const auto first = state->due.begin();
            // A copy: the wait reads its deadline again after waking, when the entry may be gone.
            const Clock::time_point when = first->first;
            if (Clock::now() < when) {
                state->cv.wait_until(lock, when);
                continue;
            }
            std::function<void()> block = std::move(first->second);
            state->due.erase(first);
            lock.unlock();
            block();
            block = nullptr; // released before the lock is taken again
            lock.lock();
        }
    }

    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace qv::dazu
