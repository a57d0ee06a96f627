// The search view over the real store and content area: what the user types and picks is searched
// by the content area through a scripted engine that searches the library fixture's store file, and
// the list shown equals the store's own search of the view's query. The window is on a private X
// server (offscreen where Xvfb is missing).
#include "ContentAreaSupport.h"

#include "dazu/mainwindow/QVHSearchViewCtl.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/state/SmallSlices.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/StackSearches.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace contentarea;
using qv::db::QVContentQueryPredicate;
using qv::testing::LibraryFixture;

namespace {

// The list is shown on a private X server where there is one, as a user sees it.
QApplication* const kApp = [] { return app(qv::testing::VirtualDisplay::shared().ok()); }();

QStringList contentIdsOf(const QVariantList& records) {
    QStringList ids;
    for (const QVariant& r : records)
        ids << r.toMap().value("contentId").toString();
    ids.sort();
    return ids;
}

// The store's own search of a query, as content ids.
QStringList storeSearch(LibraryFixture& library, QVContentQueryPredicate query) {
    query.keysToFetch = qv::db::ItemKey::contentKeysForUI();
    QVariantList out;
    for (const QVariantMap& chunk :
         qv::db::StackSearches::searchContentsForUI(library.stack(), query, {}, {}))
        out << qv::db::StackSearches::decodeChunk(chunk.value(qv::db::kFetchedResultsKey).toByteArray());
    return contentIdsOf(out);
}

} // namespace

TEST(SearchList, TheListShownIsTheStoresSearchOfTheViewsQuery) {
    clearDefaults();
    QString error;
    auto library = LibraryFixture::make(QString::fromStdString(qv::testing::makeTempDir("library")), &error);
    ASSERT_TRUE(library) << error.toStdString();
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
    for (const QString& rule :
         {"ACTION_FILE_SEARCH search " + library->storePath(), QString("ACTION_FILE_SEARCH reply")})
        args << "--on" << rule;
    qv::testing::BusPeer engine("QvhRegister", args);
    ASSERT_TRUE(engine.ready());
    ASSERT_TRUE(qv::redux::QVStore::shared()->replaceReducers({QVHErrorReducer::reducer()}));

    defaults()->setValue(FileListDefaultsKey::isQcloud, false);
    defaults()->setValue(FileListDefaultsKey::currentIndexListModeTagKey, 3);
    defaults()->setValue(FileListDefaultsKey::currentViewModeTag, 0);
    Recorder rec;
    QVHFileListViewCtl::Services s = rec.services(true);
    const QVHFileListViewCtl::Services real = QVHFileListViewCtl::defaultServices();
    s.searchFiles = real.searchFiles;
    s.cancelSearch = real.cancelSearch;
    QVHFileListViewCtl area(s, standInListFactories());
    area.resize(600, 400);
    area.loadViewIfNeeded();
    ASSERT_TRUE(waitUntil(
        [] { return qv::redux::QVStore::SharedStoreInfo::installedReducerKeys().contains("Files"); }));
    auto* summary = summaryOf(area);

    // The sidebar's listing: the whole library.
    const auto base = QVContentQueryPredicate::queryAllContents(false);
    qv::redux::QVStore::shared()->dispatch(QVFileActionCreator::searchFiles(base, searchWhereType::sidebar));
    ASSERT_TRUE(waitUntil(
        [&] {
            return !summary->dataSources.isEmpty() &&
                   contentIdsOf(summary->dataSources.last()) == library->listedContentIds();
        },
        30000));

    // The view searches on top of that listing through the real dispatch.
    QVHSearchViewCtl::Services vs = QVHSearchViewCtl::defaultServices();
    vs.storedSearch = [&] {
        return std::optional<QVHSearchDataModel>(QVHSearchDataModel{base, searchWhereType::sidebar});
    };
    vs.localize = [](const QString& key) { return key; };
    vs.isDataSync = [] { return false; };
    vs.followStore = false;
    std::optional<QVContentQueryPredicate> sent;
    const auto dispatch = vs.searchFiles;
    vs.searchFiles = [&](const QVContentQueryPredicate& q, searchWhereType w) {
        sent = q;
        return dispatch(q, w);
    };
    QWidget window;
    auto* view = new QVHSearchViewCtl(vs, &window);
    window.resize(500, 60);
    window.show();
    view->loadViewIfNeeded();
    QLineEdit* editor = view->searchField()->editor();
    editor->setFocus();

    struct Step {
        const char* what;
        std::function<void()> act;
        int expectedCount;
    };
    const Step steps[] = {
        {"the keyword card",
         [&] {
             QTest::keyClicks(editor, "card");
             QTest::keyClick(editor, Qt::Key_Return);
         },
         2},
        {"and the photos", [&] { view->menuItemAction("Photo"); }, 0},
        {"the photos alone", [&] { view->deleteImageAction(view->model().tokens().front().id); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const auto before = summary->dataSources.size();
        step.act();
        ASSERT_TRUE(sent);
        const QStringList expected = storeSearch(*library, *sent);
        EXPECT_EQ(expected.size(), step.expectedCount);
        ASSERT_TRUE(waitUntil(
            [&] {
                return summary->dataSources.size() > before &&
                       contentIdsOf(summary->dataSources.last()) == expected;
            },
            30000))
            << contentIdsOf(summary->dataSources.last()).join(",").toStdString();
    }
    clearDefaults();
}
