/*
 * Shares the store set-up and a few general helpers among the domain tests.
 */
#pragma once

#include "../../tests/Fixture.h"

#include "QVDBManager/Presets.h"

#include "qv/testing/TestEnv.h"

#include <memory>

namespace domaintest {

using qvdbtest::count;
using qvdbtest::freshStorePath;
using qvdbtest::kindOf;

// A store seeded with the preset data, its defaults cached.
inline std::unique_ptr<qv::db::DataStackManager> openSeeded(const QString& path = freshStorePath()) {
    // The seeder must be registered before setUp creates the store, and the defaults can be cached
    // only once the stack exists.
    qv::db::DataStackManager::setNewStoreSeeder(
        [](qv::db::TransactionContext& t) { qv::db::PresetCreator::createPresetData(t); });
    auto stack = qv::db::DataStackManager::setUp(path);
    qv::db::DefaultOptions::cacheDefaultMOs(*stack);
    return stack;
}

} // namespace domaintest
