// The main window offscreen: its frame across runs as a table, its title, the cover and its reasons
// (two helper programs at once, real child processes ending), the program-ended rules as a table
// with the deferred check on an injected clock, the preview items, menu title, toggle and keys, the
// coalesced moves, the sheet position, the notices' reload on leaving full screen, and the bus
// message to a scripted scan daemon when the window becomes active.
#include "WindowTestSupport.h"
#include "dazu/mainwindow/QVHMainWndCtl.h"

#include "MainMenu.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/BundleIds.h"
#include "dazu/contentlist/QVHSendToApps.h"

#include "QVDBManager/ItemKeys.h"
#include "QVReduxKit/Action.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/BusTerminations.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::dazu;
using window_test::standIns;
using window_test::waitUntil;
namespace IK = qv::db::ItemKey;
namespace N = MainWndNotification;

namespace {

// SetUp calls this for its side effect: Qt needs the application object to exist before the first
// widget is built.
QApplication& app() {
    return qv::testing::testApp("qvdazumainwindow_window_tests");
}

// One shared store outlives each window, which is how a test plays several runs: close one window,
// open the next, and read what was left here.
qv::Defaults* defaults() {
    return qv::Defaults::standard();
}

// Asked from the platform each time, so the frame tests compute their sizes from the real screen
// and hold on a screen of another size.
QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The frame expected whenever a stored one is refused. On a 1920 x 1080 area at 0,0 it is 1024 x
// 768 at 448,156, since (1920 - 1024) / 2 = 448 and (1080 - 768) / 2 = 156.
QRect centredDefault() {
    QRect r(0, 0, 1024, 768);
    r.moveCenter(available().center());
    return r;
}

// Both sides of the window's outside world: the flags are answers the services give, the lists are
// what the window asked for. The services read the fields at the moment of the call, so a test may
// change an answer while the window is open.
struct Recorder {
    QStringList calls;
    bool tutorial = false, devices = false, sheet = false, delegate = true, ai = false;
    // Delay in milliseconds and task. Nothing runs these by itself; a test checks the delay and
    // calls the task by hand, so no test waits on a real timer.
    std::vector<std::pair<int, std::function<void()>>> deferred;
    QList<QVariantMap> sent;
    Qt::KeyboardModifiers modifiers;
    // Not owned; it points to a widget that the test keeps on its stack.
    QWidget* scan = nullptr;
    std::optional<pid_t> converter;
    bool dispatchOk = true;
};

// Starts from the default services and replaces those that would reach outside the window; what is
// not set here keeps its default. The lambdas hold the recorder by reference, so it must outlive
// the window built from the result.
QVHMainWndCtl::Services servicesFor(Recorder& r) {
    QVHMainWndCtl::Services s = QVHMainWndCtl::defaultServices();
    s.localize = [](const QString& key) -> QString {
        if (key == QLatin1String("IDS_Default_Window_Name")) return QStringLiteral("Zove");
        // The count goes in for %d here and the item's title for %@ in the next text. An unlisted
        // key comes back as itself, so a missing translation shows up in a failing comparison.
        if (key == QLatin1String("IDS_MainMenu_File_QuickLook_MultiFilesOpen"))
            return QStringLiteral("Preview %d items");
        if (key == QLatin1String("IDS_MainMenu_File_QuickLook_OneFileOpen"))
            return QStringLiteral("Preview \"%@\"");
        if (key == QLatin1String("IDS_MainMenu_File_QuickLook_Close")) return QStringLiteral("Close Preview");
        return key;
    };
    s.tutorialRunning = [&r] { return r.tutorial; };
    s.closeTutorial = [&r](int kind) { r.calls << QStringLiteral("close %1").arg(kind); };
    s.showTutorial = [&r](QVHMainWndCtl*) { r.calls << "showTutorial"; };
    s.tutorialFindsDevices = [&r] { return r.devices; };
    s.delegatePresent = [&r] { return r.delegate; };
    s.checkWindowSheetIsExist = [&r] { return r.sheet; };
    s.bringExtAppFront = [&r] { r.calls << "bringExtAppFront"; };
    s.activateApplication = [&r] { r.calls << "activate"; };
    s.scanWindow = [&r] { return r.scan; };
    s.openUpdateBrowser = [&r] { r.calls << "openUpdateBrowser"; };
    s.isShowAIControl = [&r] { return r.ai; };
    s.runAfter = [&r](int ms, std::function<void()> task) { r.deferred.emplace_back(ms, std::move(task)); };
    s.sendMessageToWatcher = [&r](const QVariantMap& m) { r.sent << m; };
    // Logged apart from dispatch, so a test can check that the action is made first and dispatched
    // second.
    s.noticeLoadAction = [&r] {
        r.calls << "loadInitState";
        return std::make_shared<qv::redux::ActionRecord>("load", "", QVariant(), QVariant(), false);
    };
    // The result comes from the recorder, so a failing dispatch can be tried without a real store.
    s.dispatch = [&r](const qv::redux::ActionPtr&) {
        r.calls << "dispatch";
        return r.dispatchOk;
    };
    s.convertAppProcessIdentifier = [&r] { return r.converter; };
    s.modifiers = [&r] { return r.modifiers; };
    // A bookmark "x.bookmark" names "x.jpg" beside it.
    s.resolveBookmark = [](const QString& path) -> std::optional<QString> {
        // The 9 taken off below is the length of ".bookmark" with its dot. Any other path gives no
        // value, which is different from an empty path.
        if (!path.endsWith(".bookmark")) return std::nullopt;
        return path.chopped(9) + ".jpg";
    };
    // An empty widget as content keeps the real content list out of these tests.
    s.makeContent = [](QVHMainWndCtl*) { return new QWidget; };
    return s;
}

// Owns the recorder and the window built on it. The recorder is declared first and therefore
// destroyed last, because the window's services refer to it.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // The store is shared between tests, so a frame, title or cloud flag left by an earlier
        // one would change how the next window opens.
        for (const char* k : {"mainWindowFrameKey", "isSetMainWindowDefaultFrame", "sidebarViewWidth",
                              "mainWindowTitleKey", "isQcloud"})
            defaults()->remove(QString::fromLatin1(k));
        // This is a process-wide value returned by reference; a leftover identifier would make an
        // unrelated program count as the launched one.
        appProcessIdentifier().reset();
    }
    void TearDown() override {
        // The window goes first, while the recorder its services refer to is still there. The
        // locale is put back here too, because a failed assertion can leave the preview test
        // before its own reset.
        window.reset();
        appProcessIdentifier().reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Opens the next run's window. The new window is built before the assignment destroys the old
    // one, so the old one must have stored its state through close() beforehand if the new one is
    // to see it.
    QVHMainWndCtl& open() {
        window = std::make_unique<QVHMainWndCtl>(servicesFor(rec));
        return *window;
    }
    Recorder rec;
    std::unique_ptr<QVHMainWndCtl> window;
};

// The stored form of a frame: a binary property list. It takes any variant, so the tests can also
// wrap values of the wrong shape.
QByteArray frameData(const QVariant& frame) {
    return qv::plist::toPlistData(frame, qv::plist::Format::Binary);
}

// The four keys with whole numbers, the well-formed shape that the malformed cases depart from.
QVariantMap frameMap(int x, int y, int w, int h) {
    return {{"x", x}, {"y", y}, {"width", w}, {"height", h}};
}

} // namespace

TEST_F(MainWindow, FramesAcrossRuns) {
    // First start: the default, centred, and no pane width written.
    EXPECT_EQ(open().geometry(), centredDefault());
    EXPECT_FALSE(defaults()->isStored("sidebarViewWidth"));

    // A frame that fits comes back where it was, not centred.
    const QRect fits(available().x() + 7, available().y() + 9, 700, 500);
    // A corner offset by 7 and 9 cannot be mistaken for the centred default, so the comparison
    // after reopening tells the two apart.
    window->setGeometry(fits);
    window->close();
    EXPECT_FALSE(defaults()->boolValue("isSetMainWindowDefaultFrame", true));
    EXPECT_EQ(open().geometry(), fits);
    EXPECT_FALSE(defaults()->isStored("sidebarViewWidth"));

    // Wider or taller than the screen's available area: the default next time, the pane reset.
    for (const QSize& big : {QSize(available().width() + 40, 500), QSize(700, available().height() + 40)}) {
        // Each size breaks just one limit. On an area 1920 wide the first is 1960 x 500, too wide
        // but not too tall; the second is 700 wide and 40 too tall. Either one alone must set the
        // flag.
        window->setGeometry(QRect(available().topLeft(), big));
        window->close();
        EXPECT_TRUE(defaults()->boolValue("isSetMainWindowDefaultFrame"));
        // Written after the close and before the next start, so finding 218 afterwards shows that
        // the reset belongs to opening with the default, not to closing.
        defaults()->setValue("sidebarViewWidth", 300);
        EXPECT_EQ(open().geometry(), centredDefault());
        EXPECT_EQ(defaults()->integerValue("sidebarViewWidth"), 218);
    }

    // Closed in full screen: the frame from before full screen (after a run that stored its frame).
    window->setGeometry(fits);
    // The loop left the default flag set. This close with a fitting frame clears it, so the next
    // window really starts from a stored frame.
    window->close();
    // Shifted by 20,20, the expected frame differs from the stored one as well as from the
    // default, so it can only come from where the window stood before full screen.
    open().setGeometry(fits.translated(20, 20));
    window->show();
    window->showFullScreen();
    ASSERT_TRUE(waitUntil([&] { return window->isFullScreen(); }));
    window->close();
    EXPECT_EQ(open().geometry(), fits.translated(20, 20));

    // Malformed frames and flags give the default.
    struct Case {
        QVariant flag, frame;
    };
    // The first two cases carry a good frame, so only the flag's type can turn it down: a text and
    // a number are not taken as false. In the others the flag is good and the frame is unreadable,
    // a list, has a text for x, has no width, is a plain text or is missing.
    for (const Case& c :
         {Case{QString("no"), frameData(frameMap(5, 5, 700, 500))},
          Case{1, frameData(frameMap(5, 5, 700, 500))}, Case{false, QByteArray("not a property list")},
          Case{false, frameData(QVariantList{1, 2, 3, 4})},
          Case{false, frameData(QVariantMap{{"x", "5"}, {"y", 5}, {"width", 700}, {"height", 500}})},
          Case{false, frameData(frameMap(5, 5, 0, 500))}, Case{false, QString("5 5 700 500")},
          Case{false, QVariant()}}) {
        // The old window must be gone before the bad values are written; otherwise open() would
        // still have it alive while the new one reads them.
        window.reset();
        defaults()->setValue("isSetMainWindowDefaultFrame", c.flag);
        defaults()->setValue("mainWindowFrameKey", c.frame);
        EXPECT_EQ(open().geometry(), centredDefault()) << c.flag.toString().toStdString();
    }
}

TEST_F(MainWindow, TitleFromTheSelectedItem) {
    open();
    EXPECT_EQ(window->windowTitle(), "Zove");
    // A text goes between the brackets, and the trailing space belongs to the title. A number or a
    // missing value leaves the bare window name.
    for (const auto& [stored, title] : {std::pair<QVariant, QString>{QString("Inbox"), "Zove - [Inbox] "},
                                        {QString(), "Zove - [] "},
                                        {42, "Zove"},
                                        {QVariant(), "Zove"}}) {
        defaults()->setValue("mainWindowTitleKey", stored);
        // Called directly, so the loop checks the wording without depending on the change of the
        // key being noticed.
        window->setMainWindowTitle();
        EXPECT_EQ(window->windowTitle(), title);
    }
    // A write of the key retitles the window.
    defaults()->setValue("mainWindowTitleKey", QString("Receipts"));
    // No direct call this time: the window has to notice the write by itself, possibly after some
    // turns of the event loop.
    EXPECT_TRUE(waitUntil([&] { return window->windowTitle() == "Zove - [Receipts] "; }));
}

TEST_F(MainWindow, CoverComesAndGoes) {
    open().show();
    // Counts what the sheet registry holds for this window, so the test sees the cover as other
    // code asking for sheets would.
    auto sheets = [&] { return qv::appkit::SheetRegistry::shared().sheets(window.get()).size(); };
    // Covering twice must give one sheet, and the single setEnable(true) further down takes it
    // away: the calls do not nest.
    window->setEnable(false);
    window->setEnable(false);
    EXPECT_TRUE(window->isCovering());
    EXPECT_EQ(sheets(), 1);
    EXPECT_FALSE(window->getIsEnable());
    EXPECT_FALSE(window->enableFlag());
    EXPECT_TRUE(window->subCoverWindow()->isVisible());
    EXPECT_EQ(window->subCoverWindow()->shield()->geometry(), window->rect());

    // The cover takes the keys meant for the window.
    auto* field = new QLineEdit(window->centralWidget());
    // A child added to a parent already on screen stays hidden until it is shown.
    field->show();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // Sent straight to the field, so focus plays no part: the text stays empty only if the event
    // is stopped before the field handles it.
    QApplication::sendEvent(field, &key);
    EXPECT_TRUE(field->text().isEmpty());

    window->setEnable(true);
    EXPECT_FALSE(window->isCovering());
    EXPECT_EQ(sheets(), 0);
    EXPECT_TRUE(window->getIsEnable());
    // A fresh event, because the first one's accepted state may have changed on its way.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(field, &again);
    EXPECT_EQ(field->text(), "a");

    // Uncovering without a cover changes only the flags.
    window->setIsEnable(false);
    window->setEnable(true);
    EXPECT_TRUE(window->getIsEnable());
    EXPECT_FALSE(window->isCovering());

    // Hidden: covering changes nothing, but a cover that is up still comes down.
    window->hide();
    // With the window hidden the request is dropped altogether: the flag stays true, so showing
    // the window again brings no late cover.
    window->setEnable(false);
    EXPECT_FALSE(window->isCovering());
    EXPECT_TRUE(window->enableFlag());
    window->show();
    // The cover goes up while the window is visible and comes down while it is minimized, so the
    // visibility rule applies to covering alone.
    window->setEnable(false);
    window->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); }));
    window->setEnable(true);
    EXPECT_FALSE(window->isCovering());
    EXPECT_TRUE(window->enableFlag());

    // A wait of the content list is one more reason.
    window->showNormal();
    // The cover stays as long as one reason is left. Here "merge" and setEnable(false) are both
    // held; setEnable(true) removes its own, and the cover falls when "merge" ends.
    window->beginDisable("merge");
    window->setEnable(false);
    window->setEnable(true);
    EXPECT_TRUE(window->isCovering());
    window->endDisable("merge");
    EXPECT_FALSE(window->isCovering());

    // So is the content list's wait for an outside application it sent contents to.
    ExtAppServices ext = extAppServices();
    ext.showWait = [](std::function<void()>) {};
    ext.endWait = [] {};
    setExtAppServices(ext);
    QVHFileListCommonCtl::accordingToExtAppWaitState(true);
    EXPECT_TRUE(window->isCovering());
    EXPECT_TRUE(window->disableReasons().contains(QStringLiteral("wait:") + QLatin1String(kExtAppWaitToken)));
    cancelExtAppWait();
    EXPECT_FALSE(window->isCovering());
    // These services are not part of the fixture and TearDown leaves them alone, so the test has
    // to clear its own replacement.
    setExtAppServices({});
}

TEST_F(MainWindow, TwoHelperProgramsKeepTheCoverUntilBothEnd) {
    open().show();
    QWidget scan;
    scan.show();
    rec.scan = &scan;
    // Sleeping for 60 seconds, the children stay alive until the test kills them, which lets it
    // choose the order in which they end.
    QProcess tool, converter;
    for (QProcess* p : {&tool, &converter}) {
        p->start("sleep", {"60"});
        ASSERT_TRUE(p->waitForStarted(10000));
    }
    // Set up front, so that its turning false at the end is a change made by the window.
    defaults()->setValue("isQcloud", true);
    auto& centre = qv::NotificationCenter::defaultCenter();
    // Must be set before the post: the notification carries no identifier, so the window has to
    // find it here.
    appProcessIdentifier() = pid_t(tool.processId());
    centre.post(N::AppDidLaunchNotification);
    ASSERT_TRUE(waitUntil([&] { return window->isCovering(); }));
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &scan; }))
        << "the scan window comes up";

    // The scan window is in front from the first launch. The main window has to be made active
    // again, or the check after the converter's launch would prove nothing.
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
    // The converter's identifier comes from its own service, not from the general one, so both
    // programs can be followed side by side.
    rec.converter = pid_t(converter.processId());
    centre.post(N::AppDidLaunchNotification, nullptr, {{N::process, N::DataConvert}});
    // Three reasons are held with both programs running. One is left after the tool ends, so the
    // tool accounted for two of them and the converter for one.
    ASSERT_TRUE(waitUntil([&] { return window->disableReasons().size() == 3; }));
    // Lets a pending activation happen now, so that a wrongly raised scan window would be seen by
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::activeWindow(), &scan) << "the converter does not raise the scan window";

    // The tool ends: the converter still runs, so the cover stays.
    tool.kill();
    tool.waitForFinished(10000);
    ASSERT_TRUE(waitUntil([&] { return window->disableReasons().size() == 1; }));
    EXPECT_TRUE(window->isCovering());
    // The tool's end must leave the cloud flag alone; the converter's end is what clears it.
    EXPECT_TRUE(defaults()->boolValue("isQcloud"));
    converter.kill();
    converter.waitForFinished(10000);
    ASSERT_TRUE(waitUntil([&] { return !window->isCovering(); }));
    EXPECT_FALSE(defaults()->boolValue("isQcloud")) << "the converter's end leaves the cloud view";
    // One activation for each program that ended.
    EXPECT_EQ(rec.calls.filter("activate").size(), 2);
}

TEST_F(MainWindow, ProgramEndedRules) {
    const QString wizard = QString::fromLatin1(QVHOMEWIZARD_BUNDLEID);
    const QString firmware = QString::fromLatin1(QUELTQVFIRMWAREUPDATE_BUNDLEID);
    // One row is an ended program plus the state it ends in. The flags go into the recorder before
    // the window opens; calls and deferred are what must be recorded afterwards, in order and with
    // nothing extra.
    struct Case {
        const char* name;
        QVariant info;
        bool delegate, devices, tutorial, sheet, visible;
        QStringList calls;
        int deferred;
    };
    // An invalid identifier leaves the key out of the dictionary, which is a different case from a
    // value of the wrong type.
    auto info = [](const QString& bundle, const QVariant& pid) {
        QVariantMap m{{N::NSApplicationBundleIdentifier, bundle}};
        if (pid.isValid()) m.insert(N::NSApplicationProcessIdentifier, pid);
        return QVariant(m);
    };
    // For the wizard with its delegate, tutorial and devices decide first: with both, an open
    // sheet stops everything, a visible window closes the tutorial with kind 2 and a hidden one
    // shows it. If either is missing, one check is deferred. The wizard is known by its bundle
    // identifier, as the row without a process identifier shows.
    const Case cases[] = {
        {"wizard, tutorial with devices, a sheet open",
         info(wizard, 4000),
         true,
         true,
         true,
         true,
         true,
         {},
         0},
        {"wizard, tutorial with devices, window shown",
         info(wizard, 4000),
         true,
         true,
         true,
         false,
         true,
         {"close 2", "bringExtAppFront"},
         0},
        {"wizard, tutorial with devices, window hidden",
         info(wizard, 4000),
         true,
         true,
         true,
         false,
         false,
         {"showTutorial", "bringExtAppFront"},
         0},
        {"wizard, no devices", info(wizard, 4000), true, false, true, false, true, {"bringExtAppFront"}, 1},
        {"wizard, no tutorial",
         info(wizard, QVariant()),
         true,
         true,
         false,
         false,
         true,
         {"bringExtAppFront"},
         1},
        {"wizard without the delegate, unknown process",
         info(wizard, 4000),
         false,
         true,
         true,
         false,
         true,
         {},
         0},
        {"firmware tool", info(firmware, 4001), true, false, false, false, true, {"bringExtAppFront"}, 0},
        {"firmware tool without the delegate", info(firmware, 4001), false, false, false, false, true, {}, 0},
        {"no process identifier", info("x.y", QVariant()), true, false, false, false, true, {}, 0},
        {"identifier of another type", info("x.y", QString("4002")), true, false, false, false, true, {}, 0},
        {"unknown process", info("x.y", 999999), true, false, false, false, true, {}, 0},
        {"not a dictionary", QVariantList{1}, true, false, false, false, true, {}, 0},
        {"the general launcher's program",
         info("x.y", 4003),
         true,
         false,
         false,
         false,
         true,
         {"activate"},
         0},
    };
    // Matches the identifier of the last row only. The text "4002" and 999999 match nothing and
    // must cause no call.
    appProcessIdentifier() = 4003;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the references held by the window's services stay good and no row
        // inherits flags or calls from the one before.
        rec = Recorder();
        rec.delegate = c.delegate;
        rec.devices = c.devices;
        rec.tutorial = c.tutorial;
        rec.sheet = c.sheet;
        open();
        if (c.visible) window->show();
        // A cover raised beforehand lets the checks below tell an end that lifts it from one that
        // leaves it. A hidden window cannot be covered, so that row goes without.
        if (c.visible) window->setEnable(false);
        // Drops what opening, showing and covering the window recorded, so the list holds the
        // answer to the ended program alone.
        rec.calls.clear();
        window->noteApplicationTerminated(c.info);
        EXPECT_EQ(rec.calls, c.calls);
        EXPECT_EQ(int(rec.deferred.size()), c.deferred);
        if (QString(c.name) == "the general launcher's program") {
            EXPECT_FALSE(window->isCovering());
        }
        if (QString(c.name) == "unknown process") {
            EXPECT_TRUE(window->isCovering());
        }
    }

    // The check half a second after the wizard: only while no tutorial runs.
    for (const auto& [tutorial, ai, calls, posted] :
         {std::tuple{false, true, QStringList{"openUpdateBrowser"}, 1},
          std::tuple{false, false, QStringList{"openUpdateBrowser"}, 0},
          std::tuple{true, true, QStringList{}, 0}}) {
        rec = Recorder();
        open().show();
        window->noteApplicationTerminated(info(wizard, 4000));
        ASSERT_EQ(rec.deferred.size(), 1u);
        EXPECT_EQ(rec.deferred[0].first, 500);
        rec.calls.clear();
        // Changed after the task was deferred: the check must use the state at the time it runs. A
        // tutorial started in that half second cancels it, although none ran when the wizard
        // ended.
        rec.tutorial = tutorial;
        rec.ai = ai;
        int opened = 0;
        // Counts the second effect of the check. The browser opens whenever no tutorial runs; this
        // notification is posted only if isShowAIControl also says yes.
        const auto token = qv::NotificationCenter::defaultCenter().addObserver(
            N::openUseQuvindraCloudWnd, nullptr, [&](const qv::Notification&) { ++opened; });
        rec.deferred[0].second();
        // The observer refers to a counter local to this loop pass, so it has to go before the
        // pass ends.
        qv::NotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_EQ(rec.calls, calls);
        EXPECT_EQ(opened, posted);
    }
}

TEST_F(MainWindow, PreviewItemsMenuToggleAndKeys) {
    QTemporaryDir dir;
    // Writes a small real picture and returns its path, so the panel has something it can load.
    auto file = [&](const QString& name) {
        const QString path = dir.filePath(name);
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(path, "JPEG");
        return path;
    };
    open().show();
    QAction* item = qv::dazu::app::menuItem(window->menuBar(), "2/5");
    ASSERT_NE(item, nullptr);
    // Three kinds of document: a path, a path with a title of its own, and a bookmark alone. The
    // collection's title is used for each, so "page" must not appear.
    const QVariantMap collection{
        {IK::fileTypeKey.key(), 3},
        {IK::titleKey.key(), "Trip"},
        {"documents",
         QVariantList{QVariantMap{{IK::fullPathKey.key(), file("a.jpg")}},
                      QVariantMap{{IK::fullPathKey.key(), file("b.jpg")}, {IK::titleKey.key(), "page"}},
                      QVariantMap{{IK::bookmarkPathKey.key(), dir.filePath("c.bookmark")}}}}};
    QStringList resolved;
    // Keeps a list of what it was asked, to show that a document with a full path is not sent
    // through the bookmark lookup.
    auto resolve = [&](const QString& path) -> std::optional<QString> {
        resolved << path;
        return dir.filePath("c.jpg");
    };
    // No value, rather than an empty path, is what sends the third document on to its bookmark.
    auto path = [](const QVariantMap& m) -> std::optional<QString> {
        if (m.contains(IK::fullPathKey.key())) return m.value(IK::fullPathKey.key()).toString();
        return std::nullopt;
    };
    const auto items = previewItemsOf({collection}, resolve, path);
    ASSERT_EQ(items.size(), 3);
    for (const QVHPreviewItem& i : items)
        EXPECT_EQ(i.title, "Trip");
    EXPECT_EQ(items[2].fullPath, dir.filePath("c.jpg"));
    EXPECT_EQ(resolved, QStringList{dir.filePath("c.bookmark")});

    // Through the notification: the menu counts the items.
    auto update = [&](const QVariantList& data) {
        // The list and the source rectangle travel together under one key, the shape that
        // updateQLPreview accepts. The event round after the post lets queued work finish before
        // the caller looks.
        qv::NotificationCenter::defaultCenter().post(
            N::UpdateTogglePreviewPanel, nullptr,
            {{N::object, QVariantMap{{N::previewData, data}, {N::rect, QRect(10, 10, 40, 40)}}}});
        QCoreApplication::processEvents();
    };
    update({collection});
    EXPECT_EQ(window->arrQLPreviewDatasource.size(), 3);
    EXPECT_EQ(item->text(), "Preview 3 items");
    update({QVariantMap{{IK::fullPathKey.key(), file("one.jpg")}, {IK::titleKey.key(), "One"}}});
    EXPECT_EQ(item->text(), "Preview \"One\"");

    // Without title or path nothing is left; the toggle does nothing; 0 in Arabic digits under Arabic.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // Each entry lacks one thing: the first has no path, the second no title, and the third has a
    // number where the path should be.
    update({QVariantMap{{IK::titleKey.key(), "No file"}}, QVariantMap{{IK::fullPathKey.key(), file("x.jpg")}},
            QVariantMap{{IK::fullPathKey.key(), 7}, {IK::titleKey.key(), "Number path"}}});
    EXPECT_TRUE(window->arrQLPreviewDatasource.isEmpty());
    EXPECT_EQ(item->text(), QString("Preview \u0660 items"));
    // Back to English before the later counts, which expect a plain 3.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    window->toggleQLPreviewPanel();
    // Existence is asked first, so the shared panel is not fetched just to find out that it is not
    // visible.
    EXPECT_FALSE(qv::quicklook::PreviewPanel::sharedPreviewPanelExists() &&
                 qv::quicklook::PreviewPanel::sharedPreviewPanel()->isVisible());
    // Malformed updates change nothing.
    update({collection});
    // In turn: no rectangle, a dictionary where the list belongs, and a list where the dictionary
    // belongs. The three items of the last good update must survive each one.
    for (const QVariant& bad :
         {QVariant(QVariantMap{{N::previewData, QVariantList{collection}}}),
          QVariant(QVariantMap{{N::previewData, collection}, {N::rect, QRect(1, 1, 2, 2)}}),
          QVariant(QVariantList{collection})}) {
        window->updateQLPreview(bad);
        EXPECT_EQ(window->arrQLPreviewDatasource.size(), 3);
    }

    // Shift: in front; Alt: full screen. The panel takes the window as its controller.
    rec.modifiers = Qt::ShiftModifier | Qt::AltModifier;
    window->performCommand(kQuickLookCommand);
    auto* panel = qv::quicklook::PreviewPanel::sharedPreviewPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isFullScreen());
    EXPECT_EQ(window->previewPanel(), panel);
    EXPECT_EQ(item->text(), "Close Preview");
    // The rectangle of the last good update; the 1,1,2,2 from a refused one must not have been
    // kept.
    EXPECT_EQ(window->sourceFrameOnScreen(panel, {}), QRect(10, 10, 40, 40));
    update({collection});
    EXPECT_EQ(item->text(), "Close Preview") << "the title stays while the panel is held";

    // Keys pressed in the panel reach the content list.
    int keys = 0;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        N::FileListViewKeyDown, nullptr, [&](const qv::Notification& n) {
            const QVariantMap object = n.userInfo.value(N::object).toMap();
            // The event travels as a bare pointer to an object on the sender's stack, so an
            // observer may read it during delivery but must not keep it.
            auto* event = static_cast<QKeyEvent*>(object.value(N::event).value<void*>());
            if (event && event->key() == Qt::Key_Right) ++keys;
        });
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(panel, &right);
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(panel->currentPreviewItemIndex(), 0) << "the panel leaves the key to the list";
    QEvent other(QEvent::KeyRelease);
    // A key release is not claimed: false leaves the event to the panel.
    EXPECT_FALSE(window->handleEvent(panel, &other));

    window->toggleQLPreviewPanel();
    // Closing also makes the window let go of the panel, and with that the menu title returns to
    // the item count.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(window->previewPanel(), nullptr);
    EXPECT_EQ(item->text(), "Preview 3 items");
    rec.modifiers = Qt::AltModifier;
    // The notification takes the same path as the command, with the modifiers read when it is
    // handled; Alt alone now gives full screen.
    qv::NotificationCenter::defaultCenter().post(N::OpenTogglePreviewPanel);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    EXPECT_TRUE(panel->isFullScreen());
    window->toggleQLPreviewPanel();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(MainWindow, MovesSheetsFullScreenAndActivation) {
    open().setGeometry(QRect(available().topLeft() + QPoint(10, 10), QSize(700, 500)));
    window->show();
    auto* suggestions = new QWidget(window.get(), Qt::Tool);
    // The window finds the suggestion list by this object name, so it must be set before the moves
    // are counted.
    suggestions->setObjectName(kSearchSuggestListWindowName);
    suggestions->resize(200, 100);
    suggestions->show();
    QCoreApplication::processEvents();
    // Showing the two windows may queue moves of its own. These extra rounds use them up, so the
    // count taken next is settled.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const int before = window->suggestionPlacements();
    for (int i = 1; i <= 3; ++i)
        window->windowDidMove();
    ASSERT_TRUE(waitUntil([&] { return window->suggestionPlacements() > before; }));
    // Another round after the first placement, so that a second one still waiting would be counted
    // and fail the test.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->suggestionPlacements(), before + 1);
    // Measured from the window's inner corner, not its frame. With the window 10,10 inside the
    // available area, the list lands 260,78 inside it.
    EXPECT_EQ(suggestions->pos(), window->geometry().topLeft() + QPoint(250, 68));

    // The sheet moves down by 60, from 10 to 70; its x and size stay as given.
    EXPECT_EQ(window->willPositionSheet(QRect(10, 10, 100, 50)), QRect(10, 70, 100, 50));

    // Leaving full screen reloads the notices, also when the dispatch fails.
    for (bool ok : {true, false}) {
        rec.calls.clear();
        rec.dispatchOk = ok;
        window->showFullScreen();
        ASSERT_TRUE(waitUntil([&] { return window->isFullScreen(); }));
        window->showNormal();
        ASSERT_TRUE(waitUntil([&] { return !window->isFullScreen(); }));
        // The exact list also shows that entering full screen loads nothing; the one load belongs
        // to leaving it.
        EXPECT_EQ(rec.calls, (QStringList{"loadInitState", "dispatch"}));
    }

    // Becoming active tells the scan daemon; while the tutorial runs its bubble gets the keyboard.
    rec.sent.clear();
    window->windowDidBecomeKey();
    ASSERT_EQ(rec.sent.size(), 1);
    EXPECT_EQ(rec.sent[0], (QVariantMap{{"ACTION", "ACTION_MAIN_WINDOW_UPDATEEXTAPPINFO"}}));
    rec.tutorial = true;
    window->windowDidBecomeKey();
    // Still one message: with the tutorial running, activation passes the keyboard on and tells
    // the daemon nothing.
    EXPECT_EQ(rec.sent.size(), 1);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == suggestions; }));
}

TEST_F(MainWindow, TheBusCarriesActivationAndTheEndsOfProgramsOthersStarted) {
    std::string error;
    // The bus has to be up before the client connects and before any peer claims a name on it.
    ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    // Checked straight after the call, so the callback must already have run; the starting -1
    // would show that it had not.
    ASSERT_EQ(code, 0);
    qv::testing::BusPeer daemon("QvhResident", {"--name", "QVXPC_PROCESS_DEVICE"});
    ASSERT_TRUE(daemon.ready());
    auto services = servicesFor(rec);
    // Puts back the real sender in place of the recording one, so the message crosses the bus; the
    // other services still record.
    services.sendMessageToWatcher = QVHMainWndCtl::defaultServices().sendMessageToWatcher;
    window = std::make_unique<QVHMainWndCtl>(services);
    window->show();
    QEvent activate(QEvent::WindowActivate);
    // Sent by hand, so the test does not depend on the platform granting activation.
    QApplication::sendEvent(window.get(), &activate);
    ASSERT_TRUE(waitUntil([&] { return !daemon.records("ACTION_MAIN_WINDOW_UPDATEEXTAPPINFO").isEmpty(); }));
    EXPECT_EQ(daemon.records("ACTION_MAIN_WINDOW_UPDATEEXTAPPINFO").first().value("ACTION"),
              "ACTION_MAIN_WINDOW_UPDATEEXTAPPINFO");

    // The firmware tool, started by another program, ends: the delegate brings the next one forward.
    qv::launch::Registry::shared().setProgram(
        {QString::fromLatin1(QUELTQVFIRMWAREUPDATE_BUNDLEID), "/nowhere/QueltQvFirmwareUpdate", {}, {}});
    {
        // The inner block is the tool's lifetime: leaving it destroys the peer, and that is the
        // end the window must notice. No launch notification is posted for it.
        qv::testing::BusPeer tool("QueltQvFirmwareUpdate", {"--name", "QVXPC_PROCESS_FIRMWARE_TEST"});
        ASSERT_TRUE(tool.ready());
        // Without this wait the tool could be gone before the window follows it, and its end would
        // pass unseen.
        ASSERT_TRUE(waitUntil([&] { return window->busTerminations()->isFollowing(tool.pid()); }));
        rec.calls.clear();
    }
    EXPECT_TRUE(waitUntil([&] { return rec.calls.contains("bringExtAppFront"); }));
    // The registry is shared by the whole process, so the entry must not reach later tests.
    qv::launch::Registry::shared().clear();
}
