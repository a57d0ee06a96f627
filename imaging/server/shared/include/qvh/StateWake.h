#pragma once

// A wake-up for the server's threads that wait on shared state (the page lists, the pages' states,
// the end flag): a thread that finds nothing to do sleeps until another announces a change or its
// bound passes, and then looks again. A change announced just before a thread starts to sleep is
// seen at the bound, so a missed announcement costs no more than the bound: the waits stay correct
// with no announcement at all, and announcements only make them shorter.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qvh {

class StateWake {
public:
    // Wakes every thread sleeping in `waitFor`.
    void announce() {
        {
            std::lock_guard lock(lock_);
            ++generation_;
        }
        changed_.notify_all();
    }
    // Sleeps until the next announcement or for `bound`, whichever comes first.
    void waitFor(std::chrono::milliseconds bound) {
        std::unique_lock lock(lock_);
        const uint64_t seen = generation_;
        changed_.wait_for(lock, bound, [&] { return generation_ != seen; });
    }
    // Sleeps until `done()` holds or for `bound`, whichever comes first; true when it holds. `done` is
    // looked at under the wake's lock before the sleep and at each announcement, so that a change
    // made before its announcement is never missed.
    template <typename Done> bool waitUntil(std::chrono::milliseconds bound, Done done) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, bound, done);
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    uint64_t generation_ = 0;
};

// The wake-up of this process's server threads.
inline StateWake& serverWake() {
    static StateWake wake;
    return wake;
}

} // namespace qvh
