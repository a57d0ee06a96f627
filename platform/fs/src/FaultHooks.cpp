#include "qv/fs/FaultHooks.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace qv::fs::faults {
namespace {

std::atomic<uint64_t> g_count{0};
std::atomic<int> g_action{0};
std::atomic<uint64_t> g_at{0};
std::atomic<int> g_errno{0};
std::once_flag g_envOnce;

void store(const Plan& plan) {
    g_action = static_cast<int>(plan.action);
    g_at = plan.at;
    g_errno = plan.errnoValue;
    g_count = 0;
}

// "kill@N", "errno:E@N", "count"
void loadEnvironment() {
    const char* text = std::getenv("QV_FS_FAULT");
    if (!text || !*text) return;
    std::string s(text);
    Plan plan;
    auto at = s.find('@');
    if (s.rfind("kill@", 0) == 0) {
        plan.action = Action::Kill;
    } else if (s.rfind("errno:", 0) == 0 && at != std::string::npos) {
        plan.action = Action::Fail;
        plan.errnoValue = std::atoi(s.substr(6, at - 6).c_str());
    } else {
        return;
    }
    plan.at = at == std::string::npos ? 0 : std::strtoull(s.c_str() + at + 1, nullptr, 10);
    store(plan);
}

} // namespace

void setPlan(const Plan& plan) {
    std::call_once(g_envOnce, [] {});
    store(plan);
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
    if (n != g_at.load()) return 0;
    switch (static_cast<Action>(g_action.load())) {
    case Action::Kill:
        std::raise(SIGKILL);
        std::abort();
    case Action::Fail:
        return g_errno.load();
    case Action::None:
        break;
    }
    return 0;
}

} // namespace qv::fs::faults
