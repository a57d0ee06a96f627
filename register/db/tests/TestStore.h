#pragma once

// The engine's own store in the test's home, opened on first use.

#include "QVDBManager/DataStackManager.h"

#include <stdexcept>

namespace qv::reg::testing {

inline db::DataStackManager& store() {
    db::DataStackManager* s = db::DataStackManager::shared();
    if (!s) throw std::runtime_error("the store did not open");
    return *s;
}

} // namespace qv::reg::testing
