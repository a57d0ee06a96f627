/*
 * Keeps one replaceable callback behind a mutex and answers false while none is set.
 */
#include "qv/preferences/window/PreferencesAppState.h"

#include <mutex>

namespace qv::preferences {

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::function<bool()>& source() {
    static std::function<bool()> s;
    return s;
}

} // namespace

void setCondorEZRAddSource(std::function<bool()> s) {
    const std::lock_guard guard(lock());
    source() = std::move(s);
}

bool isCondorEZRAdd() {
    std::function<bool()> s;
    {
        // Only the copy needs the lock; calling outside it lets the callback set a new source
        // without deadlock.
        const std::lock_guard guard(lock());
        s = source();
    }
    return s && s();
}

} // namespace qv::preferences
