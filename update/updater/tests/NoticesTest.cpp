// The update notices: which versions' texts an update shows, the document's notice elements, and the
// notice window's pages with Next and Cancel.

#include "RKXMainController.h"
#include "RKXUIController.h"
#include "RKXUpdateNotificationWndController.h"
#include "RKXUpdateNotificationXMLParser.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

namespace {

// Fixture around a temporary folder that takes the place of the suite's share folder: SetUp names
// it in QV_SHARE_DIR, installed() writes version records below it and offered() makes the updates
// on offer. GoogleTest builds a new fixture for each test, so the records of one test are gone in
// the next.
class Notices : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static because the application object keeps using argc and argv for as long as it lives,
        // which is longer than this function runs.
        static int argc = 1;
        static char name[] = "RKXUpdater_windows_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so one that another suite of the same
        // program has made is used again.
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        qputenv("QV_SHARE_DIR", dir.path().toUtf8());
        QDir().mkpath(dir.filePath("Software"));
    }
    void TearDown() override { qunsetenv("QV_SHARE_DIR"); }
    void installed(const QString& id, const QString& version) {
        qv::plist::writePlist(dir.filePath("Software/" + id + ".plist"), QVariantMap{{"Version", version}},
                              qv::plist::Format::Xml);
    }
    static std::shared_ptr<RKXUpdateDetail> offered(const QString& id, const QString& version) {
        auto d = std::make_shared<RKXUpdateDetail>();
        d->bundleID = id;
        d->version = version;
        // Marks the update as chosen; the window test clears it on one entry to see that entry
        // left out.
        d->isUpdate = true;
        return d;
    }
    QTemporaryDir dir;
};

TEST_F(Notices, AnUpdateShowsTheNoticesOfTheVersionsItJumpsOverHighestFirst) {
    installed("a.product", "1.2.0");
    RKXMainController controller;
    controller._updateDetail = {offered("a.product", "1.5.0"), offered("a.notinstalled", "2.0.0")};
    // With 1.2.0 installed and 1.5.0 offered, the text for 1.2.0 is already behind the user and
    // 1.6.0 lies beyond the offer, which leaves 1.3.0 and 1.5.0. Two more entries must not get
    // past the parser: "1.4" has two numbers instead of three, and 1.4.0 has an empty text. Of the
    // two texts for 1.3.0 the one without a lang attribute is expected.
    const QByteArray document = R"(<?xml version="1.0"?>
<quvIndra><update>
  <notification id="a.product">
    <information version="1.2.0"><content>for 1.2.0</content></information>
    <information version="1.3.0"><content lang="xx">other language</content><content>for 1.3.0</content></information>
    <information version="1.5.0"><content>for 1.5.0</content></information>
    <information version="1.6.0"><content>for 1.6.0</content></information>
    <information version="1.4"><content>not a version</content></information>
    <information version="1.4.0"><content></content></information>
  </notification>
  <notification id="a.notinstalled"><information version="1.0.0"><content>never</content></information></notification>
  <notification><information version="1.0.0"><content>no identifier</content></information></notification>
</update></quvIndra>)";
    const auto list = RKXUpdateNotificationXMLParser().parseData(document);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2u) << "the notification without identifier is dropped";
    // The four are 1.2.0, 1.3.0, 1.5.0 and 1.6.0: the parser compares nothing with the installed
    // version, that comes in getNeedNotificationDetailList().
    EXPECT_EQ((*list)[0].notificationContent.size(), 4u) << "the bad version and the empty text are dropped";
    controller.getNeedNotificationDetailList(*list);
    EXPECT_EQ(controller._updateDetail[0]->notificationContentForShow, "for 1.5.0\n\nfor 1.3.0");
    EXPECT_TRUE(controller._updateDetail[1]->notificationContentForShow.isEmpty())
        << "software not installed";

    // Refusal is an empty optional, not an empty list, so a caller can tell a rejected document
    // from one without notices.
    EXPECT_FALSE(RKXUpdateNotificationXMLParser()
                     .parseData("<!DOCTYPE x [<!ENTITY e \"e\">]><quvIndra/>")
                     .has_value());
}

TEST_F(Notices, TheWindowPagesThroughTheChosenUpdatesAndCancelReturnsToTheList) {
    auto first = offered("a.one", "1.0.0"), skipped = offered("a.two", "1.0.0"),
         second = offered("a.three", "1.0.0");
    first->notificationContentForShow = "<b>page one</b>";
    second->notificationContentForShow = "page two";
    skipped->isUpdate = false;
    skipped->notificationContentForShow = "not chosen";

    RKXMainController controller;
    RKXUIController coordinator(controller);
    // The list window must exist first: the cancel flag read in each round below is a member of
    // it.
    coordinator.showUpdateListWnd();
    ASSERT_NE(coordinator.updateListWnd(), nullptr);
    int cancels = 0;
    // The callback holds a reference to the local counter, so the observer has to be removed
    // before the test returns. An ASSERT placed between here and the removal would return early
    // and skip it.
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "NOTIFICATION_UPDATENOTIFICATION_WND_CANCELED", nullptr, [&](const qv::Notification&) { ++cancels; });

    // -1 matches no page, so that round goes through to the end; 0 closes the window at the first
    // page and 1 at the second.
    for (const int cancelAtPage : {-1, 0, 1}) {
        cancels = 0;
        coordinator.updateListWnd()->_isNotificaionWndCanceled = false;
        std::vector<QString> pages;
        // The window runs modally: it is worked from inside its loop.
        std::function<void()> step = [&] {
            auto* window = coordinator.updateNotificationWnd();
            // The window may not be up when the first timer fires, so the step tries again every
            // 10 ms.
            if (!window || !window->isVisible()) {
                QTimer::singleShot(10, step);
                return;
            }
            pages.push_back(window->findChild<QTextBrowser*>()->toPlainText());
            // The page just read has the index size - 1: after the first one the size is 1 and the
            // index 0.
            if (int(pages.size()) - 1 == cancelAtPage) {
                window->close(); // the close box cancels
                return;
            }
            // Next on the last page hides the window. The visibility check then stops the chain,
            // so no timer is left holding references to this round's locals.
            window->doNext();
            if (window->isVisible()) QTimer::singleShot(10, step);
        };
        // Queued before the post because the post returns only when the modal window has closed;
        // the timer fires inside the window's own loop.
        QTimer::singleShot(0, step);
        qv::NotificationCenter::defaultCenter().post(
            "NOTIFICATION_SHOW_UPDATENOTIFICATION_WND", nullptr,
            {{"object", QVariant::fromValue(RKXUpdateList{first, skipped, second})}});
        if (cancelAtPage < 0) {
            // The tags coming back from toPlainText() show that the notice was set as plain text;
            // read as HTML, the first page would give "page one".
            EXPECT_EQ(pages, (std::vector<QString>{"<b>page one</b>", "page two"}))
                << "shown as written, unchosen left out";
            EXPECT_EQ(cancels, 0);
            EXPECT_FALSE(coordinator.updateListWnd()->_isNotificaionWndCanceled);
        } else {
            EXPECT_EQ(int(pages.size()), cancelAtPage + 1);
            EXPECT_EQ(cancels, 1);
            EXPECT_TRUE(coordinator.updateListWnd()->_isNotificaionWndCanceled) << "the list stays on screen";
        }
    }
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace
