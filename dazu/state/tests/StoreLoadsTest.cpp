// Option lists from a real seeded store, in its dictionary form, loaded through the option-kind
// creators into the fifteen slices.
#include "FakeEditBus.h"
#include "TestSupport.h"

#include "dazu/state/OptionKindReducer.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/OptionOperations.h"
#include "QVDBManager/Presets.h"
#include "QVDBManager/RegionTable.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

using namespace statetest;
using namespace qv::db;
using qv::redux::StatusChangedAction;

namespace {

// Fetches every object of one entity and turns each into its UI dictionary. The slices hold
// entries in the same form, so the Vendor list can later be compared with its slice directly.
template <class T> QVariantList formsOf(TransactionContext& t) {
    QVariantList out;
    for (const auto& o : t.fetchObjects<T>(FetchRequest::forClass<T>()))
        out << DictionaryForm::asDictionaryForUI(*o);
    return out;
}

// {kind: entries} of the store: generated vendors, the preset regions and currency signs.
QVariantMap storeLists() {
    // The seeder has to be set before setUp(), which creates the store; the new temporary
    // directory makes sure there is no older store to open instead.
    DataStackManager::setNewStoreSeeder([](TransactionContext& t) { PresetCreator::createPresetData(t); });
    auto stack = DataStackManager::setUp(QString::fromStdString(qv::testing::makeTempDir("store")) +
                                         "/Managed/QuvindraDazu.sqlite");
    QVariantMap lists;
    // The call blocks until the work is done, so lists can be captured by reference and is
    // complete when returned.
    stack->performAndWait([&](TransactionContext& t) {
        for (int i = 0; i < 40; ++i)
            OptionOperations::createOptionIfNotExists(t, "Vendor", QStringLiteral("Vendor %1").arg(i));
        lists.insert("Vendor", formsOf<QVVendorMO>(t));
        lists.insert("Region", formsOf<QVRegionMO>(t));
        lists.insert("CurrencySign", formsOf<QVCurrencySignMO>(t));
    });
    return lists;
}

QStringList allKeys() {
    return QVOptionKindReducer::sidebarSliceKeys() + QVOptionKindReducer::startSliceKeys();
}

// Passes one action through the reducer of every key, each working on the state the previous one
// left. A reducer that reacted to lists not meant for it would show up in the result.
StateDict through(StateDict state, const qv::redux::Action& action) {
    for (const QString& key : allKeys())
        state = *QVOptionKindReducer(key).handleAction(state, action);
    return state;
}

} // namespace

TEST(StoreLoads, AFulfilmentChangesExactlyTheSlicesItNames) {
    ensureApp();
    // Region names are localised, so the language is fixed for the test; "ja-JP" has to find the
    // names of the "ja" resource read further down. The override is global and is taken back at
    // the end.
    QVOptionKindReducer::setUserLanguages(QStringList{"ja-JP", "en"});
    const QVariantMap lists = storeLists();
    ASSERT_GE(lists.value("Vendor").toList().size(), 40);
    ASSERT_FALSE(lists.value("Region").toList().isEmpty());

    // The engine answers the load with the store's lists; the creator renames them to slice keys.
    auto edit = std::make_shared<FakeEditBus>();
    setEditBus(edit);
    edit->setResponder([&](FakeEditBus& bus, const FakeEditBus::Request& r) {
        bus.deliver(r, {{"ERROR_CODE", 0}, {"METAINFOS", lists}});
    });
    // Cast to the async form so that its function can be run with a dispatch of the test's own,
    // which catches the resulting action without involving the shared store.
    auto load = std::dynamic_pointer_cast<const qv::redux::AsyncAction>(
        QVOptionKindActionCreator::loadInitState({"Vendor", "Region", "CurrencySign"}));
    std::mutex m;
    std::shared_ptr<const StatusChangedAction> fulfilled;
    load->asyncFunction()(
        [&](const qv::redux::ActionPtr& a) {
            // The answer may arrive on another thread, so the lock covers this write and the
            // polling read below. An action of another kind casts to null and the wait goes on.
            std::lock_guard lock(m);
            fulfilled = std::dynamic_pointer_cast<const StatusChangedAction>(a);
            return a;
        },
        {});
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(m);
        return fulfilled != nullptr;
    }));
    setEditBus(nullptr);

    StateDict before = through(StateDict{}, qv::redux::BaseAction(qv::redux::ActionTypes::Init, QString()));
    const StateDict after = through(before, *fulfilled);
    for (const QString& key : allKeys()) {
        // The load named kinds in the singular; the action carries slice keys, so Vendor has
        // become Vendors.
        const bool named = key == "Vendors" || key == "Regions" || key == "CurrencySigns";
        const auto model = sliceAs<QVMetasModel>(after, key);
        ASSERT_TRUE(model) << key.toStdString();
        // Init leaves each version at 0 and one fulfilment raises it by one, so 1 marks the three
        // loaded slices and 0 the untouched ones.
        EXPECT_EQ(model->_dataVersion, named ? 1u : 0u) << key.toStdString();
        if (!named) {
            EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
        }
    }
    EXPECT_EQ(sliceAs<QVMetasModel>(after, "Vendors")->_info, lists.value("Vendor").toList());

    // Preset regions carry the Japanese names of the store's own resource.
    const auto path = RegionTable::resourcePath(RegionTable::ResourceName_QVRegions, QStringLiteral("ja"));
    ASSERT_TRUE(path);
    const QVariantMap names = qv::plist::readPlist(*path).toMap();
    int named = 0;
    const QVariantList regions = sliceAs<QVMetasModel>(after, "Regions").value_or(QVMetasModel{})._info;
    for (const QVariant& r : regions) {
        const QVariantMap region = r.toMap();
        const QString id = region.value("optionID").toString();
        // Regions without an entry in the names table are skipped, so the count after the loop is
        // needed to show that more than ten were really compared.
        if (!names.contains(id)) continue;
        EXPECT_EQ(region.value("value"), names.value(id)) << id.toStdString();
        ++named;
    }
    EXPECT_GT(named, 10);
    QVOptionKindReducer::setUserLanguages(std::nullopt);
}
