#include "qv/fs/FaultHooks.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace qv::fs::faults {
namespace {

constexpr int kMaxEntries = 8;

struct Entry {
    std::atomic<int> action{0};
    std::atomic<uint64_t> at{0};
    std::atomic<int> errnoValue{0};
    std::atomic<bool> onward{false};
};

std::atomic<uint64_t> g_count{0};
Entry g_entries[kMaxEntries];
std::once_flag g_envOnce;

void store(const Plan* plans, int n) {
    for (int i = 0; i < kMaxEntries; ++i) {
        const Plan p = i < n ? plans[i] : Plan{};
        g_entries[i].action = static_cast<int>(p.action);
        g_entries[i].at = p.at;
        g_entries[i].errnoValue = p.errnoValue;
        g_entries[i].onward = p.onward;
    }
    g_count = 0;
}

// Entries "kill@N", "errno:E@N" or "errno:E@N+" separated by commas; "count" (or anything else) plans
// nothing.
void loadEnvironment() {
    const char* text = std::getenv("QV_FS_FAULT");
    if (!text || !*text) return;
    Plan plans[kMaxEntries];
    int n = 0;
    std::string all(text);
    size_t start = 0;
    while (start <= all.size() && n < kMaxEntries) {
        size_t comma = all.find(',', start);
        std::string s = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? all.size() + 1 : comma + 1;
        auto at = s.find('@');
        if (at == std::string::npos) continue;
        Plan plan;
        if (s.rfind("kill@", 0) == 0) {
            plan.action = Action::Kill;
        } else if (s.rfind("errno:", 0) == 0) {
            plan.action = Action::Fail;
            plan.errnoValue = std::atoi(s.substr(6, at - 6).c_str());
        } else {
            continue;
        }
        char* end = nullptr;
        plan.at = std::strtoull(s.c_str() + at + 1, &end, 10);
        plan.onward = plan.action == Action::Fail && end && *end == '+';
        plans[n++] = plan;
    }
    store(plans, n);
}

} // namespace

void setPlan(const Plan& plan) {
    std::call_once(g_envOnce, [] {});
    store(&plan, 1);
}

void reset() {
    setPlan({});
}

uint64_t changeCount() {
    return g_count.load();
}

int beforeChange(const char* /*what*/) {
    std::call_once(g_envOnce, loadEnvironment);
    const uint64_t n = ++g_count;
    for (const Entry& e : g_entries) {
        const uint64_t at = e.at.load();
        if (at == 0 || (e.onward.load() ? n < at : n != at)) continue;
        switch (static_cast<Action>(e.action.load())) {
        case Action::Kill:
            std::raise(SIGKILL);
            std::abort();
        case Action::Fail:
            return e.errnoValue.load();
        case Action::None:
            break;
        }
    }
    return 0;
}

} // namespace qv::fs::faults
