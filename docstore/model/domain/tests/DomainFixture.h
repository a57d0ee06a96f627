#pragma once

#include "QVDBManager/Presets.h"

#include "qv/testing/TestEnv.h"

#include <memory>

namespace domaintest {

inline QString freshStorePath() {
    return QString::fromStdString(qv::testing::makeTempDir("store")) + "/Managed/QuvindraDazu.sqlite";
}

// A store seeded with the preset data, its defaults cached.
inline std::unique_ptr<qv::db::DataStackManager> openSeeded(const QString& path = freshStorePath()) {
    qv::db::DataStackManager::setNewStoreSeeder(
        [](qv::db::TransactionContext& t) { qv::db::PresetCreator::createPresetData(t); });
    auto stack = qv::db::DataStackManager::setUp(path);
    qv::db::DefaultOptions::cacheDefaultMOs(*stack);
    return stack;
}

inline qint64 count(qv::db::DataStackManager& s, qv::db::QVEntityName e, qv::db::PredicatePtr p = nullptr) {
    return s.fetchCount(qv::db::FetchRequest(e, std::move(p)));
}

} // namespace domaintest
