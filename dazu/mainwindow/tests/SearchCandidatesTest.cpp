// The view's candidates through the shared store and a scripted bus: of two requests answered out of
// order, only the newest one's answer reaches the list.
#include "TestSupport.h"

#include "dazu/mainwindow/QVHSearchViewCtl.h"

#include "dazu/common/CLCommon.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

QApplication* app() {
    // QApplication keeps using argc and argv for as long as it lives, so both are static. The
    // platform variable must be set before the constructor, which reads it.
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumainwindow_search_candidate_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
QApplication* const kApp = app();

// Runs the event loop in short turns until the condition holds, so that queued signals and posted
// store updates are delivered meanwhile. Gives false after 20 seconds instead of hanging.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace

TEST(SearchCandidates, OnlyTheNewestRequestsAnswerIsShown) {
    // Clears what an earlier run left on disk before the view is made.
    QDir(getQuvindraDazuFolderPath()).removeRecursively();
    auto bus = std::make_shared<statetest::FakeBus>();
    setStateBus(bus);
    ASSERT_TRUE(qv::redux::QVStore::shared()->replaceReducers({QVHErrorReducer::reducer()}));
    QVHSearchViewCtl::Services s = QVHSearchViewCtl::defaultServices();
    s.localize = [](const QString& key) { return key; };
    s.storedSearch = [] { return std::optional<QVHSearchDataModel>(); };
    s.isDataSync = [] { return false; };
    {
        QWidget window;
        auto* view = new QVHSearchViewCtl(s, &window);
        window.resize(500, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->loadViewIfNeeded();
        // The answers below reach the list through this reducer, so nothing is typed until the
        // store reports it as installed.
        ASSERT_TRUE(waitFor([] {
            return qv::redux::QVStore::SharedStoreInfo::installedReducerKeys().contains("SearchCandidates");
        }));
        QLineEdit* editor = view->searchField()->editor();
        editor->setFocus();
        QTest::keyClicks(editor, "ab");
        // Firing the timer by hand replaces the typing delay. Each firing sends one request: first
        // for "ab", then for "abc".
        ASSERT_TRUE(view->fireSuggestionTimer());
        QTest::keyClicks(editor, "c");
        ASSERT_TRUE(view->fireSuggestionTimer());
        ASSERT_TRUE(waitFor([&] { return bus->requests().size() == 2; })) << bus->requests().size();
        const auto requests = bus->requests();
        EXPECT_EQ(requests[1].message.value("KEY_WORD"), "abc");
        // The answer carries the session id of the request it belongs to, so the two can be told
        // apart whatever their order.
        auto answer = [&](const statetest::FakeBus::Request& r, const QString& word) {
            bus->deliver(r, {{"ERROR_CODE", 0},
                             {"SESSIONID", r.sessionID},
                             {"METAINFOS", QVariantMap{{"KeywordCandicate", QStringList{word}}}}});
        };
        // The newest request is answered first. The stale answer then comes last, where it would
        // replace the right one if the view simply took the latest arrival.
        answer(requests[1], "abc newest");
        answer(requests[0], "ab oldest");
        ASSERT_TRUE(waitFor([&] { return view->suggestion() == QStringList{"abc newest"}; }));
        // The older answer, arriving last, changes nothing.
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        // The empty block above waits on the store's queue; these turns of the loop then deliver
        // what was posted to this thread, so a wrong update would have time to show.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(view->suggestion(), QStringList{"abc newest"});
        // Part 1 of the shown list holds the candidates. A missing part reads as an empty list and
        // fails the comparison.
        EXPECT_EQ(view->displayList().value(1), QStringList{"abc newest"});
    }
    // The window, and the view as its child, were destroyed at the end of the block above, before
    // the bus is taken away.
    setStateBus(nullptr);
}
