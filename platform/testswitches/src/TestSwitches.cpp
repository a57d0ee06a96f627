/*
 * Looks switches up in the environment afresh at each call; only the names already logged are kept
 * between calls.
 */
#include "qv/TestSwitches.h"

#include "qv/LogSink.h"

#include <cstdlib>
#include <mutex>
#include <set>

namespace qv::testswitches {

std::optional<std::string> testSwitch(const Switch& which) {
    const char* value = std::getenv(which.name);
    if (!value) return std::nullopt;
    static std::mutex mutex;
    static std::set<std::string>* const logged = new std::set<std::string>; // read until the process ends
    bool first = false;
    {
        std::lock_guard lock(mutex);
        // True only for the name's first insertion, so a value changed later is returned but not
        // logged.
        first = logged->insert(which.name).second;
    }
    if (first) QV_PLATFORM_LOG_WARN("test switch %s=%s is set", which.name, value);
    return std::string(value);
}

std::optional<std::string> libraryDir() {
    std::optional<std::string> dir = testSwitch(kLibraryDir);
    // Set but empty counts as unset here, though testSwitch may have logged it.
    if (dir && dir->empty()) return std::nullopt;
    return dir;
}

} // namespace qv::testswitches
