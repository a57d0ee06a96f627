/*
 * Matches disk changes and looks against a process-wide table of planned faults. beforeChange()
 * numbers a change by the global count, or by an entry's own count when that entry has a name;
 * beforeLook() considers only entries with the look prefix. Both hand the number to apply(), which
 * fails, kills, stops or lets it pass. The environment's plan is loaded once, at the first change
 * or look, unless setPlan() came first.
 */
#include "qv/fs/FaultHooks.h"
#include "qv/TestSwitches.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace qv::fs::faults {
namespace {

constexpr int kMaxEntries = 8;
// Includes the terminating null. The prefix "look:" takes 5 of the 31 usable bytes, which leaves
// 26 for an item's name.
constexpr size_t kMaxName = 32;

struct Entry {
    std::atomic<int> action{0};
    // 0 marks an unused entry, as events are numbered from 1.
    std::atomic<uint64_t> at{0};
    std::atomic<int> errnoValue{0};
    std::atomic<bool> onward{false};
    // An entry with a name counts the changes of that name in `matched`; the name is written only
    // while `at` is 0 and read after `at` is seen set.
    char what[kMaxName] = {};
    std::atomic<uint64_t> matched{0};
};

std::atomic<uint64_t> g_count{0};
Entry g_entries[kMaxEntries];
std::once_flag g_envOnce;

void store(const Plan* plans, int n) {
    for (int i = 0; i < kMaxEntries; ++i) {
        // Slots past `n` get an empty plan, so nothing of an earlier plan stays active.
        const Plan p = i < n ? plans[i] : Plan{};
        Entry& e = g_entries[i];
        e.at.store(0, std::memory_order_release);
        e.action = static_cast<int>(p.action);
        e.errnoValue = p.errnoValue;
        e.onward = p.onward;
        std::memset(e.what, 0, kMaxName);
        if (p.what) std::strncpy(e.what, p.what, kMaxName - 1);
        e.matched = 0;
        // Pairs with the acquire loads in beforeChange() and beforeLook(): a reader that sees this
        // value also sees the fields stored above.
        e.at.store(p.at, std::memory_order_release);
    }
    g_count = 0;
}

// Entries "kill@N", "stop@N", "errno:E@N" or "errno:E@N+", each optionally followed by "/name",
// separated by commas; "count" (or anything else) plans nothing.
void loadEnvironment() {
    const std::string text = testswitches::testSwitchOr(testswitches::kFsFault);
    if (text.empty()) return;
    Plan plans[kMaxEntries];
    // The plans point into these strings, so they must live until store() has copied the names.
    std::string names[kMaxEntries];
    int n = 0;
    std::string all(text);
    size_t start = 0;
    while (start <= all.size() && n < kMaxEntries) {
        size_t comma = all.find(',', start);
        std::string s = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // One past the end stops the loop after the last piece. For "kill@5,stop@2" `start` goes
        // from 0 to 7 and then to 14, beyond the size of 13.
        start = comma == std::string::npos ? all.size() + 1 : comma + 1;
        auto at = s.find('@');
        if (at == std::string::npos) continue;
        Plan plan;
        // An entry that was skipped may have left its name in this slot, since `n` moves on only
        // for accepted ones.
        names[n].clear();
        if (const auto slash = s.find('/', at); slash != std::string::npos) {
            names[n] = s.substr(slash + 1);
            s.erase(slash);
        }
        if (s.rfind("kill@", 0) == 0) {
            plan.action = Action::Kill;
        } else if (s.rfind("stop@", 0) == 0) {
            plan.action = Action::Stop;
        } else if (s.rfind("errno:", 0) == 0) {
            plan.action = Action::Fail;
            // In "errno:28@5" the "@" is at index 8, so two characters from index 6 give "28".
            plan.errnoValue = std::atoi(s.substr(6, at - 6).c_str());
        } else {
            continue;
        }
        char* end = nullptr;
        plan.at = std::strtoull(s.c_str() + at + 1, &end, 10);
        plan.onward = plan.action == Action::Fail && end && *end == '+';
        plans[n] = plan;
        if (!names[n].empty()) plans[n].what = names[n].c_str();
        ++n;
    }
    store(plans, n);
}

// What entry `e` does at its n-th counted event: the errno of a failure, or 0.
int apply(Entry& e, uint64_t n, uint64_t at) {
    // With `at` 5, an onward entry acts on events 5, 6, 7 and so on, any other entry on event 5
    // alone.
    if (e.onward.load() ? n < at : n != at) return 0;
    switch (static_cast<Action>(e.action.load())) {
    case Action::Kill:
        std::raise(SIGKILL);
        std::abort();
    case Action::Stop:
        std::raise(SIGSTOP);
        break;
    case Action::Fail:
        return e.errnoValue.load();
    case Action::None:
        break;
    }
    return 0;
}

constexpr char kLook[] = "look:";
constexpr size_t kLookLength = sizeof(kLook) - 1;

} // namespace

void setPlan(const Plan& plan) {
    // Uses up the flag with an empty call, so that a later first change does not load the
    // environment over this plan.
    std::call_once(g_envOnce, [] {});
    store(&plan, 1);
}

void reset() {
    setPlan({});
}

uint64_t changeCount() {
    return g_count.load();
}

int beforeChange(const char* what) {
    std::call_once(g_envOnce, loadEnvironment);
    const uint64_t all = ++g_count;
    for (Entry& e : g_entries) {
        const uint64_t at = e.at.load(std::memory_order_acquire);
        if (at == 0) continue;
        uint64_t n = all;
        if (e.what[0]) {
            if (!what || std::strcmp(what, e.what) != 0) continue;
            n = ++e.matched;
        }
        // The first failure ends the scan, so named entries further on do not count this change.
        if (const int err = apply(e, n, at)) return err;
    }
    return 0;
}

int beforeLook(const char* path) {
    std::call_once(g_envOnce, loadEnvironment);
    if (!path) return 0;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    for (Entry& e : g_entries) {
        const uint64_t at = e.at.load(std::memory_order_acquire);
        if (at == 0 || std::strncmp(e.what, kLook, kLookLength) != 0) continue;
        if (std::strcmp(e.what + kLookLength, name) != 0) continue;
        if (const int err = apply(e, ++e.matched, at)) return err;
    }
    return 0;
}

} // namespace qv::fs::faults
