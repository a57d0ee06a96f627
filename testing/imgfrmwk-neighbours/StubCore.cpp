/*
 * Keeps one call log and one table of values for all the entries, guarded by a single mutex, until
 * QvStubClear empties both.
 */
#include "StubCore.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {
std::mutex g_mutex;
std::string g_calls;
std::map<std::string, long> g_values;
} // namespace

extern "C" {

int QvStubCall(const char* name, int failure) {
    std::lock_guard lock(g_mutex);
    if (!g_calls.empty()) g_calls += ",";
    g_calls += name;
    // Read on every call, so a test can change the failing entries between calls.
    const char* fail = std::getenv("QV_STUB_FAIL");
    if (fail == nullptr) return 0;
    const std::string list = std::string(",") + fail + ",";
    return list.find(std::string(",") + name + ",") != std::string::npos ? failure : 0;
}

const char* QvStubCalls(void) {
    // A copy per thread keeps the returned pointer valid after the lock is released, until that
    // thread asks again.
    static thread_local std::string copy;
    std::lock_guard lock(g_mutex);
    copy = g_calls;
    return copy.c_str();
}

void QvStubClear(void) {
    std::lock_guard lock(g_mutex);
    g_calls.clear();
    g_values.clear();
}

void QvStubRecordValue(const char* name, long value) {
    std::lock_guard lock(g_mutex);
    g_values[name] = value;
}

long QvStubValue(const char* name) {
    std::lock_guard lock(g_mutex);
    const auto it = g_values.find(name);
    return it != g_values.end() ? it->second : -1;
}

} // extern "C"
