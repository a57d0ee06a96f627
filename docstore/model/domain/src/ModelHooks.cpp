// What the domain layer hands the model when the library loads: the preset data of a new shared
// store, the default-object cache of an opened one and the default options of a new receipt.

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Presets.h"

namespace qv::db {
namespace {

const bool kRegistered = [] {
    DataStackManager::setSharedStoreSeeder([](TransactionContext& t) { PresetCreator::createPresetData(t); });
    DataStackManager::setSharedStoreOpenHandler(
        [](DataStackManager& s) { DefaultOptions::cacheDefaultMOs(s); });
    DataStackManager::setReceiptInsertHook([](QVReceiptMO& r) { DefaultOptions::applyReceiptDefaults(r); });
    return true;
}();

} // namespace
} // namespace qv::db
