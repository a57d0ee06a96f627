#pragma once
// The messages that reach a benchmark playing a peer of the suite's programs, each with the time
// it arrived; the benchmark waits for the next one that matches.

#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace qv::bench {

class MessageInbox {
public:
    using Clock = std::chrono::steady_clock;
    void add(const QVariantMap& message) {
        std::lock_guard lock(m_);
        q_.push_back({message, Clock::now()});
        cv_.notify_all();
    }
    // Takes the first message that matches, waiting at most `timeout`; none when none came.
    std::optional<std::pair<QVariantMap, Clock::time_point>>
    take(const std::function<bool(const QVariantMap&)>& matches, std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_);
        const auto is = [&](const auto& e) { return matches(e.first); };
        if (!cv_.wait_for(lock, timeout, [&] { return std::any_of(q_.begin(), q_.end(), is); }))
            return std::nullopt;
        const auto it = std::find_if(q_.begin(), q_.end(), is);
        auto out = *it;
        q_.erase(it);
        return out;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::pair<QVariantMap, Clock::time_point>> q_;
};

} // namespace qv::bench
