#include "qv/firmware/FirmTimer.h"

#include "QVDispatch/SerialQueue.h"

namespace qv::firmware {

void FirmTimer::start(double seconds, bool repeating, std::function<void()> action) {
    stop();
    auto running = std::make_shared<std::atomic<bool>>(true);
    auto live = std::make_shared<std::atomic<bool>>(true);
    m_running = running;
    m_live = live;
    const auto interval = uint64_t(seconds * 1e6);
    qv::Clock* clock = m_clock;
    m_thread = std::thread([clock, interval, repeating, running, live, action = std::move(action)] {
        uint64_t deadline = clock->nowMicros() + interval;
        do {
            if (!clock->waitUntilMicros(deadline, *running) || !*running) return;
            deadline += interval;
            if (!repeating) running->store(false);
            // A stop before the action's turn on the main thread drops it.
            qv::mainQueueAsync([live, action] {
                if (live->load()) action();
            });
        } while (repeating && *running);
    });
}

void FirmTimer::stop() {
    if (m_running) m_running->store(false);
    if (m_live) m_live->store(false);
    m_clock->wakeAll();
    if (m_thread.joinable()) m_thread.join();
    m_running.reset();
    m_live.reset();
}

} // namespace qv::firmware
