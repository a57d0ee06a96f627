#pragma once

// The facade's read-only store access: a search on the store's read connection that answers
// `fallback` when the store is not open or the search fails (the failure is logged).

#include "QVDBManager/DataStackManager.h"
#include "QVLog/QVLog.h"

#include <exception>

namespace qv::reg {

template <typename R, typename F> R readStore(const char* label, R fallback, F&& read) {
    db::DataStackManager* stack = db::DataStackManager::shared();
    if (!stack) return fallback;
    try {
        return stack->syncSearchForUI([&](db::ObjectContext& c) -> R { return read(*stack, c); });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", label, e.what());
        return fallback;
    }
}

} // namespace qv::reg
