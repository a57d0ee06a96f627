// The re-sort of the collection controllers through the real store and bus client: the scripted peer
// playing the engine answers from a library fixture and is asked the same search in the new order.
#include "CollectionTestSupport.h"

#include "dazu/contentlist/QVHSummaryDataViewCtl.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using qv::testing::waitUntil;

// Follows one re-sort from the saved defaults, through the controller and the bus, to the request
// the peer records and to the search kept in the store. The library, connection, reducers and peer
// must stand before sortBy runs, because that call starts the search.
TEST(CollectionResort, AnotherKeyAsksTheEngineTheSameSearchInTheNewOrder) {
    qv::testing::testApp("qvdazucontentlist_resort_peer_tests");
    QString error;
    auto library = qv::testing::LibraryFixture::make(
        QString::fromStdString(qv::testing::makeTempDir("library")), &error);
    ASSERT_TRUE(library) << error.toStdString();
    // Starts at -1, so a callback that has not run by the check below fails the test just as an
    // error code would.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    qv::redux::QVStore::shared()->replaceReducers({QVFileReducer::reducer(), QVHErrorReducer::reducer()});
    // Both rules are for the same action: the first searches the fixture's store, the second
    // replies.
    qv::testing::BusPeer engine("QvhRegister", {"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE),
                                                "--on", "ACTION_FILE_SEARCH search " + library->storePath(),
                                                "--on", "ACTION_FILE_SEARCH reply"});
    ASSERT_TRUE(engine.ready());

    collectiontest::ManualEnvironment env;
    QVHSummaryDataViewCtl ctl(env.environment());
    // The stored search says sidebar, so toolbarsort in the store at the end can only have been
    // set by the re-sort.
    ctl.reloadServices.storedSearch = [] {
        return QVHSearchDataModel{db::QVContentQueryPredicate(), searchWhereType::sidebar};
    };
    auto* d = Defaults::standard();
    const QString title = QVHGroupedDataSource::titleSortKey();
    const QString modified = QVHGroupedDataSource::modifiedDateSortKey();
    // The clicked key stands second here. sortBy has to bring it forward without losing the other:
    // [modified, title] with SortKey title becomes [title, modified].
    d->setValue("arrSortInfos", QStringList{modified, title});
    d->setValue("SortKey", title);
    d->setValue("ascendingTag", true);
    ctl.sortBy();
    EXPECT_EQ(d->value("arrSortInfos").toStringList(), (QStringList{title, modified}));
    EXPECT_TRUE(ctl._bsort);

    std::optional<db::QVContentQueryPredicate> asked;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QVariant& r : engine.records())
                if (r.toMap().value("ACTION") == "ACTION_FILE_SEARCH")
                    asked = db::QVContentQueryPredicate::fromDictionary(r.toMap().value("SEARCH").toMap());
            return asked.has_value();
        },
        20000));
    ASSERT_TRUE(asked->sortInfos);
    QStringList order;
    for (const auto& info : *asked->sortInfos) {
        order << info.sortKeyName;
        EXPECT_TRUE(info.isAscending);
    }
    EXPECT_EQ(order, (QStringList{title, modified}));
    // The search was started from the sort toolbar.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    // Read only after the empty task has run synchronously on the store's queue, so that the
    // search queued ahead of it is in the state.
    const auto state = qv::redux::QVStore::shared()->currentState();
    ASSERT_TRUE(state);
    const QVariant search = state->value("SearchDic").toMap().value("searchDic");
    // The type is checked first because QVariant::value gives a default-constructed object on a
    // mismatch, which would hide the real cause.
    ASSERT_EQ(search.metaType(), QMetaType::fromType<QVHSearchDataModel>());
    EXPECT_EQ(search.value<QVHSearchDataModel>().whereType, searchWhereType::toolbarsort);
    // Runs the deferred steps while the controller still lives, including those that a step adds
    // itself.
    while (env.runNext()) {
    }
}

} // namespace
} // namespace qv::dazu
