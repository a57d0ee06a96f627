#pragma once

// A timer of the firmware tool on its clock (so that tests move its time): after the interval, and
// every interval when it repeats, its action runs on the main thread. A new start or a stop ends the
// running wait at once; an action already queued when the timer stops is dropped.

#include "qv/Clock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace qv::firmware {

class FirmTimer {
public:
    explicit FirmTimer(qv::Clock* clock) : m_clock(clock) {}
    ~FirmTimer() { stop(); }
    FirmTimer(const FirmTimer&) = delete;
    FirmTimer& operator=(const FirmTimer&) = delete;

    void start(double seconds, bool repeating, std::function<void()> action);
    void stop();
    bool active() const { return m_running && m_running->load(); }

private:
    qv::Clock* m_clock;
    std::shared_ptr<std::atomic<bool>> m_running, m_live;
    std::thread m_thread;
};

} // namespace qv::firmware
