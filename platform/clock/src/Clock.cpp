/*
 * Waits on real or manual time; the helpers in seconds become microsecond deadlines for the
 * virtual waitUntilMicros(). Both clocks block on a condition variable whose predicate reads the
 * caller's flag, so a stopping thread clears the flag first and then calls wakeAll() on the same
 * clock. The manual clock notifies its waiters whenever its time or its set of deadlines changes.
 */
#include "qv/Clock.h"

#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

namespace qv {

namespace {

std::mutex g_sharedMutex;
std::shared_ptr<Clock> g_shared;

uint64_t microsFromSeconds(double seconds) {
    // Negated so that NaN, like zero and negative lengths, gives 0; a plain seconds <= 0 would let
    // NaN through to the rounding.
    if (!(seconds > 0)) return 0;
    if (seconds >= 1.8e13) return UINT64_MAX; // beyond half a million years: never
    return uint64_t(std::llround(seconds * 1e6));
}

} // namespace

Clock::~Clock() = default;

bool Clock::waitUntil(double deadlineSeconds, const std::atomic<bool>& keepRunning) {
    return waitUntilMicros(microsFromSeconds(deadlineSeconds), keepRunning);
}

bool Clock::waitFor(double seconds, const std::atomic<bool>& keepRunning) {
    const uint64_t now = nowMicros(), d = microsFromSeconds(seconds);
    // Saturates instead of wrapping: an endless length would otherwise end up as a deadline in the
    // past.
    return waitUntilMicros(d > UINT64_MAX - now ? UINT64_MAX : now + d, keepRunning);
}

std::shared_ptr<Clock> Clock::shared() {
    std::lock_guard lock(g_sharedMutex);
    // The deleter does nothing because the system clock is a function-local static that no
    // shared_ptr may delete.
    if (!g_shared) g_shared = std::shared_ptr<Clock>(&SystemClock::instance(), [](Clock*) {});
    return g_shared;
}

void Clock::setShared(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(g_sharedMutex);
    g_shared = std::move(clock);
}

uint64_t SystemClock::nowMicros() {
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::sleepMicros(uint64_t micros) {
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

bool SystemClock::waitUntilMicros(uint64_t deadline, const std::atomic<bool>& keepRunning) {
    std::unique_lock lock(m_mutex);
    const auto pred = [&] { return !keepRunning.load(); };
    if (deadline == UINT64_MAX) {
        m_cv.wait(lock, pred);
    } else {
        const auto until = std::chrono::steady_clock::time_point(std::chrono::microseconds(deadline));
        m_cv.wait_until(lock, until, pred);
    }
    return keepRunning.load();
}

void SystemClock::wakeAll() {
    // Taking the mutex closes the gap between a waiter's look at its flag and its going to sleep;
    // a notification sent in that gap would be lost.
    std::lock_guard lock(m_mutex);
    m_cv.notify_all();
}

SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}

uint64_t ManualClock::nowMicros() {
    std::lock_guard lock(m_mutex);
    return m_now;
}

void ManualClock::sleepMicros(uint64_t micros) {
    {
        std::lock_guard lock(m_mutex);
        m_now += micros;
        m_slept += micros;
        m_cv.notify_all();
    }
    // Let a thread that waits for this one's progress run; keeps polling loops from starving it.
    std::this_thread::yield();
}

bool ManualClock::waitUntilMicros(uint64_t deadline, const std::atomic<bool>& keepRunning) {
    std::unique_lock lock(m_mutex);
    // Kept as an iterator so that the erase below removes this wait alone, not others with the
    // same deadline.
    const auto it = m_deadlines.insert(deadline);
    m_cv.notify_all();
    m_cv.wait(lock, [&] { return !keepRunning.load() || m_now >= deadline; });
    m_deadlines.erase(it);
    m_cv.notify_all();
    return keepRunning.load();
}

void ManualClock::wakeAll() {
    std::lock_guard lock(m_mutex);
    m_cv.notify_all();
}

void ManualClock::advanceMicros(uint64_t micros) {
    std::lock_guard lock(m_mutex);
    m_now += micros;
    m_cv.notify_all();
}

void ManualClock::advance(double seconds) {
    advanceMicros(microsFromSeconds(seconds));
}

uint64_t ManualClock::sleptMicros() {
    std::lock_guard lock(m_mutex);
    return m_slept;
}

bool ManualClock::waitForWaiters(int count, double timeoutSeconds) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        // Counts deadlines strictly after the present: at 31000000 a wait for 31000000 is left
        // out, even if its thread has not yet woken to erase its entry.
        return int(std::distance(m_deadlines.upper_bound(m_now), m_deadlines.end())) >= count;
    });
}

int ManualClock::waiters() {
    std::lock_guard lock(m_mutex);
    return int(m_deadlines.size());
}

} // namespace qv
