#pragma once

// The clock of device code and simulators. Every wait of the USB layer, the device classes and the
// scanner simulator goes through one Clock, so that tests can replace waits of seconds or minutes by
// a manual clock that advances instantly.

#include <atomic>
#include <cstdint>

namespace qv::usb {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time in microseconds since an arbitrary start.
    virtual uint64_t nowMicros() = 0;
    // Sleeps for the given time (a manual clock advances instead).
    virtual void sleepMicros(uint64_t micros) = 0;

    uint64_t nowMillis() { return nowMicros() / 1000; }
    void sleepMillis(uint64_t ms) { sleepMicros(ms * 1000); }
};

// The steady system clock.
class SystemClock final : public Clock {
public:
    uint64_t nowMicros() override;
    void sleepMicros(uint64_t micros) override;
    static SystemClock& shared();
};

// A clock for tests: time moves only when someone sleeps or calls advance(). A sleep advances the
// time by the sleep's length and yields the processor briefly, so that other threads polling the
// same clock get to run.
class ManualClock final : public Clock {
public:
    explicit ManualClock(uint64_t startMicros = 1'000'000) : m_now(startMicros) {}
    uint64_t nowMicros() override { return m_now.load(); }
    void sleepMicros(uint64_t micros) override;
    void advanceMicros(uint64_t micros) { m_now.fetch_add(micros); }
    // Total time slept through this clock.
    uint64_t sleptMicros() const { return m_slept.load(); }

private:
    std::atomic<uint64_t> m_now;
    std::atomic<uint64_t> m_slept{0};
};

} // namespace qv::usb
