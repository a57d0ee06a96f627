/*
 * Defines the hidden function that pthread_available finds through its weak declaration, backed by
 * an atomic flag.
 */
#include "api/ThreadTestSwitch.h"

#include <atomic>

namespace {
std::atomic<int> threadsOn{0};
}

extern "C" __attribute__((visibility("hidden"))) int glyphread_thread_test_switch(void) {
    return threadsOn.load();
}

namespace glyphread {
void setThreadsAvailableForTests(bool on) {
    threadsOn.store(on ? 1 : 0);
}
} // namespace glyphread
