#pragma once

// The one clock of device code, simulators and timers. Every wait of the USB layer, the device
// classes, the network telegram framework and the simulators goes through a Clock, so that tests can
// replace waits of seconds or minutes by a manual clock that moves only when told.
//
// Two ways of waiting:
// - sleepMicros: a plain sleep (a manual clock advances by the sleep's length at once);
// - waitUntilMicros: a wait for a deadline that ends early when the caller's run flag is cleared and
//   wakeAll() is called (a manual clock ends it only when its time reaches the deadline).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#define QV_CLOCK_EXPORT __attribute__((visibility("default")))

namespace qv {

class QV_CLOCK_EXPORT Clock {
public:
    virtual ~Clock();
    // Monotonic time in microseconds since an arbitrary start.
    virtual uint64_t nowMicros() = 0;
    virtual void sleepMicros(uint64_t micros) = 0;
    // Waits until the clock reads `deadlineMicros`, or until `keepRunning` is cleared and wakeAll()
    // is called; false when the wait ended because of the flag.
    virtual bool waitUntilMicros(uint64_t deadlineMicros, const std::atomic<bool>& keepRunning) = 0;
    // Wakes every wait so that it looks at its flag again.
    virtual void wakeAll() = 0;

    uint64_t nowMillis() { return nowMicros() / 1000; }
    void sleepMillis(uint64_t ms) { sleepMicros(ms * 1000); }
    // The same in seconds, for loops whose intervals are given in seconds.
    double now() { return double(nowMicros()) / 1e6; }
    bool waitUntil(double deadlineSeconds, const std::atomic<bool>& keepRunning);
    bool waitFor(double seconds, const std::atomic<bool>& keepRunning);

    // The process's clock: the system clock unless a test installed another. Code that is not handed
    // a clock of its own waits on this one.
    static std::shared_ptr<Clock> shared();
    // nullptr restores the system clock.
    static void setShared(std::shared_ptr<Clock> clock);
};

// The steady system clock.
class QV_CLOCK_EXPORT SystemClock final : public Clock {
public:
    uint64_t nowMicros() override;
    void sleepMicros(uint64_t micros) override;
    bool waitUntilMicros(uint64_t deadlineMicros, const std::atomic<bool>& keepRunning) override;
    void wakeAll() override;
    static SystemClock& instance();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

// A clock for tests: time moves only when someone sleeps on it or calls advance(). A sleep advances
// the time by its length and yields the processor briefly, so that other threads polling the same
// clock get to run; a wait blocks until the time reaches its deadline or its flag is cleared.
class QV_CLOCK_EXPORT ManualClock final : public Clock {
public:
    explicit ManualClock(uint64_t startMicros = 1'000'000) : m_now(startMicros) {}
    uint64_t nowMicros() override;
    void sleepMicros(uint64_t micros) override;
    bool waitUntilMicros(uint64_t deadlineMicros, const std::atomic<bool>& keepRunning) override;
    void wakeAll() override;

    void advanceMicros(uint64_t micros);
    void advance(double seconds);
    // Total time slept through this clock.
    uint64_t sleptMicros();
    // Blocks (real time, at most `timeoutSeconds`) until `count` waits are pending whose deadline
    // lies ahead (a wait the last advance ended does not count).
    bool waitForWaiters(int count, double timeoutSeconds = 5);
    // Waits pending now, whatever their deadline.
    int waiters();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    uint64_t m_now;
    uint64_t m_slept = 0;
    std::multiset<uint64_t> m_deadlines;
};

} // namespace qv
