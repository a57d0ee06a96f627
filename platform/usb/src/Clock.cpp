#include "qv/usb/Clock.h"

#include <chrono>
#include <thread>

namespace qv::usb {

uint64_t SystemClock::nowMicros() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::sleepMicros(uint64_t micros) {
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

void ManualClock::sleepMicros(uint64_t micros) {
    m_now.fetch_add(micros);
    m_slept.fetch_add(micros);
    // Let a thread that waits for this one's progress run; keeps polling loops from starving it.
    std::this_thread::yield();
}

} // namespace qv::usb
