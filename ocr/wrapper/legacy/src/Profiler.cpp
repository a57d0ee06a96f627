// The execution profiler: per section name the total time and the number of completed sections,
// summed over all threads, and per thread the sections open on it.
#include "glyphreadlegacy/Profiler.h"

#include "api/EngineParams.h"
#include "qv/Paths.h"

#include <pthread.h>
#include <sys/times.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct Total {
    int64_t time = 0; // microseconds
    int64_t count = 0;
};

struct Open {
    int64_t start = 0;
    int64_t depth = 0;
};

struct ThreadTable {
    std::map<std::string, Open> sections;
    std::vector<std::string> stack; // open sections, the latest last
};

// The global table; its existence means that profiling is on.
std::atomic<std::map<std::string, Total>*> gTable{nullptr};
std::mutex gMutex;
pthread_key_t tlsKey;
pthread_once_t gKeyOnce = PTHREAD_ONCE_INIT;
std::atomic<int64_t (*)()> gClock{nullptr};

void destroyThreadTable(void* table) {
    delete static_cast<ThreadTable*>(table);
}

void makeKey() {
    pthread_key_create(&tlsKey, destroyThreadTable);
}

// The process's elapsed real time in microseconds, from the clock ticks times() gives; -1 on failure.
int64_t now() {
    if (auto* clock = gClock.load()) return clock();
    struct tms t {};
    const clock_t ticks = times(&t);
    if (ticks == static_cast<clock_t>(-1)) return -1;
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (perSecond <= 0) return -1;
    return static_cast<int64_t>(ticks) * 1000000 / perSecond;
}

ThreadTable* threadTable(bool create) {
    auto* t = static_cast<ThreadTable*>(pthread_getspecific(tlsKey));
    if (t || !create) return t;
    t = new (std::nothrow) ThreadTable;
    if (t && pthread_setspecific(tlsKey, t) != 0) {
        delete t;
        t = nullptr;
    }
    return t;
}

// The profiler's own time is not charged to the sections open on the thread.
void discount(ThreadTable& t, int64_t spent) {
    for (const std::string& name : t.stack)
        t.sections[name].start += spent;
}

std::string profilePath(const char* path) {
    if (path[0] == '/') return path;
    const std::string dir = qv::paths::logsDir();
    if (!qv::paths::ensureDir(dir)) return {};
    return dir + "/" + path;
}

// "EnableProfile": "true" in any case switches profiling on, any other value or none off.
void enableFromParameter(const char* value) {
    profiler_setEnable(value && strcasecmp(value, "true") == 0 ? 1 : 0);
}

// The engine's entries reach the profiler through its hooks.
const bool gHooked = [] {
    glyphread::gProfilerHooks.enable = enableFromParameter;
    glyphread::gProfilerHooks.start = profiler_start;
    glyphread::gProfilerHooks.end = profiler_end;
    glyphread::gProfilerHooks.write = profiler_writeLog;
    return true;
}();

} // namespace

namespace glyphreadlegacy::profiler {

bool enabled() {
    return gTable.load() != nullptr;
}

void setClockForTests(int64_t (*clock)()) {
    gClock.store(clock);
}

} // namespace glyphreadlegacy::profiler

extern "C" {

void profiler_initialize(void) {
    if (gTable.load()) profiler_terminate();
    pthread_once(&gKeyOnce, makeKey);
    auto* table = new (std::nothrow) std::map<std::string, Total>;
    std::lock_guard<std::mutex> lock(gMutex);
    gTable.store(table);
}

void profiler_terminate(void) {
    std::lock_guard<std::mutex> lock(gMutex);
    delete gTable.exchange(nullptr);
}

void profiler_setEnable(int32_t enable) {
    if (!enable)
        profiler_terminate();
    else if (!gTable.load())
        profiler_initialize();
}

void profiler_start(const char* name) {
    if (!name || !gTable.load()) return;
    const int64_t t0 = now();
    if (t0 < 0) return;
    ThreadTable* t = threadTable(true);
    if (!t) return;
    Open& entry = t->sections[name];
    if (entry.depth > 0) {
        ++entry.depth;
        return;
    }
    const int64_t t1 = now();
    if (t1 < 0) return;
    discount(*t, t1 - t0);
    entry.start = t1;
    entry.depth = 1;
    t->stack.push_back(name);
}

void profiler_end(const char* name) {
    if (!name || !gTable.load()) return;
    const int64_t t0 = now();
    if (t0 < 0) return;
    ThreadTable* t = threadTable(false);
    if (!t) return;
    const auto it = t->sections.find(name);
    if (it == t->sections.end() || it->second.start == 0 || it->second.depth == 0) return;
    if (it->second.depth >= 2) {
        --it->second.depth;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (auto* table = gTable.load()) {
            Total& total = (*table)[name];
            total.time += t0 - it->second.start;
            total.count += 1;
        }
    }
    if (!t->stack.empty()) t->stack.pop_back();
    t->sections.erase(it);
    const int64_t t1 = now();
    if (t1 >= 0) discount(*t, t1 - t0);
    if (t->sections.empty() && t->stack.empty()) {
        pthread_setspecific(tlsKey, nullptr);
        delete t;
    }
}

void profiler_writeLog(const char* path) {
    if (!path || !path[0] || !gTable.load()) return;
    const std::string target = profilePath(path);
    if (target.empty()) return;
    std::lock_guard<std::mutex> lock(gMutex);
    const auto* table = gTable.load();
    if (!table) return;
    // The table is written beside its place and moved over it, so a reader never sees half of it.
    const std::string temporary = target + ".partial";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return;
    // "区間名","総時間[μs]","記録回数","平均時間[μs]" in Shift-JIS.
    static const char kHeader[] =
        "\x22\x8B\xE6\x8A\xD4\x96\xBC\x22\x2C\x22\x91\x8D\x8E\x9E\x8A\xD4\x5B\x83\xCA\x73"
        "\x5D\x22\x2C\x22\x8B\x4C\x98\x5E\x89\xF1\x90\x94\x22\x2C\x22\x95\xBD\x8B\xCF\x8E"
        "\x9E\x8A\xD4\x5B\x83\xCA\x73\x5D\x22\x0A";
    bool ok = std::fwrite(kHeader, 1, sizeof kHeader - 1, f) == sizeof kHeader - 1;
    for (const auto& [name, total] : *table) {
        const long long average = total.count ? static_cast<long long>(total.time / total.count) : 0;
        ok =
            ok && std::fprintf(f, "\"%s\",%lld,%lld,%lld\n", name.c_str(), static_cast<long long>(total.time),
                               static_cast<long long>(total.count), average) > 0;
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0) std::remove(temporary.c_str());
}

} // extern "C"
