// The message table, the panels' keys, the window switch and the engine's answers.

#include "QQMAppController.h"
#include "QQMAppLaunchNotification.h"
#include "QQMCenter.h"
#include "QQMCommon.h"
#include "QQMMessages.h"
#include "QQMProcessWindows.h"

#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/Archive.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/WaitUntil.h"
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace qv::quickmenu;
using qv::testing::waitUntil;

namespace {

// The fixture calls this before it touches widgets or notifications, as both need the application
// object.
QApplication* app() {
    static QApplication* a = [] {
        std::string error;
        EXPECT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quickmenu_messages_test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // The second argument is the answer the presenter gives to an alert, here 1. That is why
        // the table below expects 1001 for a shown message, whether it has one, two or three
        // buttons.
        auto p = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 1);
        recorder = p.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(p));
    }
    void TearDown() override { qv::appkit::AlertPresenter::setCurrent(nullptr); }
    qv::appkit::RecordingAlertPresenter* recorder = nullptr;
};

// Codes without a message still count as handled: 0 returns 0, and 14, 33 and the unknown 1234
// return -1, with no alert. In the escape column, -1 means that no button was given the Escape
// key, and 1 is the second button counted from 0.
TEST_F(MessagesTest, TableOfCodes) {
    const struct {
        unsigned code;
        const char* key; // empty: nothing shown
        const char* text;
        int buttons;
        int escape;
        int result;
    } cases[] = {
        {0, "", "", 0, -1, 0},
        {14, "", "", 0, -1, -1},
        {33, "", "", 0, -1, -1},
        {1234, "", "", 0, -1, -1},
        {10, "LAUNCH_APP_FAIL", "The application could not be started.", 1, -1, 1001},
        {12, "OPENPDFONLY", "This application opens JPEG files only. Scan again in JPEG format.", 1, -1,
         1001},
        {11, "OPENPDFONLY", "This application opens PDF files only. Scan again in PDF format.", 1, -1, 1001},
        {30, "SUPPORTDOCTYPE", "This application takes business cards only. Scan the business cards again.",
         1, -1, 1001},
        {9, "DISK_VOLUME_TOO_LITTLE+ENSURE_VOLUME+DELETEFILES",
         "There is not enough free disk space.\nFree some space and try again.\nDelete the scanned files?", 2,
         1, 1001},
        {2, "NOMIRODPIEXCELENT", "The images were scanned at a very high resolution. Go on?", 2, 1, 1001},
        // With a Cancel button, Escape is left alone.
        {1, "APPUNSUPPORTDPI",
         "The application does not support the resolution of these images. Convert them?", 3, -1, 1001},
    };
    for (const auto& c : cases) {
        // The recorder collects over the whole loop, so a case is judged by how much the count
        // grew.
        const qsizetype before = recorder->alerts().size();
        // A new spy for each case starts at zero and sees the signals of that one call.
        QSignalSpy status(&QQMCenter::shared(), &QQMCenter::statusChange);
        EXPECT_EQ(showErrMsg(c.code), c.result) << c.code;
        // The status signal and the mouse flag are checked before the branch, so they hold for
        // codes that show nothing as well.
        EXPECT_EQ(status.size(), 1) << c.code;
        EXPECT_EQ(g_mouseAction, 1) << c.code;
        if (!*c.key) {
            EXPECT_EQ(recorder->alerts().size(), before) << c.code;
            // Going on would compare the last alert of an earlier case.
            continue;
        }
        // An assertion rather than an expectation, because last() below needs a non-empty list.
        ASSERT_EQ(recorder->alerts().size(), before + 1) << c.code;
        const auto& a = recorder->alerts().last();
        EXPECT_EQ(a.key, c.key) << c.code;
        EXPECT_EQ(a.title, "Quick Menu") << c.code;
        EXPECT_EQ(a.informative, c.text) << c.code;
        EXPECT_EQ(a.buttons.size(), c.buttons) << c.code;
        EXPECT_EQ(a.escapeButton, c.escape) << c.code;
        EXPECT_EQ(g_isMsgShowed, 1);
    }
}

// An install whose table is missing or damaged shows the English texts built into the program; a
// key without a text shows as nothing, never as the key.
TEST_F(MessagesTest, AMissingOrDamagedTableGivesTheBuiltInEnglishTexts) {
    QTemporaryDir missing, damaged;
    ASSERT_TRUE(missing.isValid() && damaged.isValid());
    QFile file(damaged.filePath("Localizable.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text stops after a key, with no value and no closing tags, so the parser must fail.
    // Using DISKFULL as that key shows that half-read contents do not replace the built-in text.
    file.write("<?xml version=\"1.0\"?><plist><dict><key>DISKFULL</key>");
    file.close();
    // The first folder has no table file at all and the second has the broken one; both must give
    // the same complete set of texts.
    for (const QTemporaryDir* folder : {&missing, &damaged}) {
        const QVariantMap table = loadStringTable(folder->path());
        EXPECT_EQ(table.value("DISKFULL").toString(), "The disk is full.");
        EXPECT_EQ(table.value("OK_BUTTON").toString(), "OK");
    }
    // This goes through the program's own lookup rather than a table loaded from a given folder.
    EXPECT_EQ(qmLocalString("NO_SUCH_QUICK_MENU_KEY"), "");
    EXPECT_EQ(qmLocalString("DISKFULL"), "The disk is full.");
}

TEST_F(MessagesTest, ReturnOnTheCloseQuestionKeepsTheFiles) {
    QVShowAlertPanel(false, "QUVINDRA_MANAGER", {"DELETE_BUTTON", "NOTDELETE_BUTTON", "CANCEL_BUTTON"},
                     "QM_DELETE_FILE");
    ASSERT_EQ(recorder->alerts().size(), 1);
    // Buttons count from 0, so 2 is Cancel: pressing Return out of habit neither deletes the files
    // nor closes the question with a decision.
    EXPECT_EQ(recorder->alerts().first().defaultButton, 2);
    EXPECT_EQ(recorder->alerts().first().buttons.last(), "Cancel");
}

TEST_F(MessagesTest, DisablingTwiceMakesOneCover) {
    QWidget window;
    window.resize(300, 200);
    g_mainWindow = &window;
    setEnable(false);
    QWidget* cover = g_viewCover;
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 300, 200));
    // A second cover would leave the window blocked after one enable, since the global remembers a
    // single cover. The same pointer and a child count of 1 rule that out.
    setEnable(false);
    EXPECT_EQ(g_viewCover, cover);
    EXPECT_EQ(window.findChildren<QWidget*>("QQMConverView").size(), 1);
    EXPECT_EQ(g_mouseAction, 0);
    setEnable(true);
    EXPECT_EQ(g_viewCover, nullptr);
    // The event loop has not run since the enable, so the cover must leave the window at once and
    // not at some later deferred delete.
    EXPECT_TRUE(window.findChildren<QWidget*>("QQMConverView").isEmpty());
    EXPECT_EQ(g_mouseAction, 1);
    // The window is a local object, so the global must not go on naming it after the test.
    g_mainWindow = nullptr;
}

TEST_F(MessagesTest, EngineAnswersShowTheirMessageAndClose) {
    // The test posts the answers itself, so its own process number has to pass for the engine's.
    pid_t engine = ::getpid();
    // The number is captured by reference and asked for again when an answer arrives; changing the
    // variable further down is enough to turn the same sender into a stranger.
    QQMAppLaunchNotification observers([&engine] { return engine; });
    g_SupportDocType = 1;
    // Emptied so that the first recommended entry found at the end can only come from this test.
    g_dicRecommendApp.clear();
    const QVariantMap entry{{"Application Type", 1}, {"Application Bundle", "org.example.Viewer"}};
    // Besides starting the wait for an answer, this is the hand-over that records the entry as
    // recommended.
    observers.setCurrentAppInfo(entry);
    QSignalSpy close(&QQMCenter::shared(), &QQMCenter::closeQMWindow);
    // A good answer closes without a message and a failing one shows its message and closes too.
    // The code may be negative, as -3 for the reopening shows.
    const struct {
        const char* name;
        int code;
        const char* message; // empty: none
    } cases[] = {{"QMDoExtApp_RE", 0, ""},    {"QMDoExtApp_RE", 5, "LAUNCH_APP_FAIL"},
                 {"QMCancelClose_RE", 0, ""}, {"QMCancelClose_RE", 1, "QM_DELETE_FILE_FAIL"},
                 {"QMReopen_RE", 0, ""},      {"QMReopen_RE", -3, "QM_REOPEN_FAIL"}};
    int closes = 0;
    for (const auto& c : cases) {
        const qsizetype before = recorder->alerts().size();
        ASSERT_TRUE(qv::notify::postNotification(c.name, {{"ERROR_CODE", c.code}}));
        // Delivery is asynchronous, so the count is waited for. Running on before the close
        // arrives would mix the alerts of two answers.
        ASSERT_TRUE(waitUntil([&] { return close.size() == closes + 1; })) << c.name << c.code;
        ++closes;
        if (*c.message) {
            ASSERT_EQ(recorder->alerts().size(), before + 1) << c.name << c.code;
            EXPECT_EQ(recorder->alerts().last().key, c.message);
        } else {
            EXPECT_EQ(recorder->alerts().size(), before) << c.name << c.code;
        }
    }
    // The hand-over recorded the entry as recommended, whatever the answer.
    EXPECT_EQ(getRecommendAppList(1).value(0).toMap().value("Application Bundle"), "org.example.Viewer");

    // From any other process, the answer is dropped.
    engine = ::getpid() + 1;
    ASSERT_TRUE(qv::notify::postNotification("QMDoExtApp_RE", {{"ERROR_CODE", 5}}));
    ASSERT_TRUE(qv::notify::postNotification("QMReopen_RE", {{"ERROR_CODE", 0}}));
    // A marker this process receives after both: the dropped answers were delivered before it.
    bool marker = false;
    qv::notify::addObserver("QuickMenuTestMarker", [&](const auto&) { marker = true; });
    // Nothing can be waited for when the expected result is that nothing happens, so the marker
    // shows when the two answers have had their turn.
    ASSERT_TRUE(qv::notify::postNotification("QuickMenuTestMarker"));
    ASSERT_TRUE(waitUntil([&] { return marker; }));
    EXPECT_EQ(close.size(), closes);
}

TEST_F(MessagesTest, AnAnswerThatNeverComesGivesTheWindowBack) {
    QQMAppLaunchNotification observers([] { return ::getpid(); });
    QWidget window;
    g_mainWindow = &window;
    setEnable(false);
    QSignalSpy closeProcess(&QQMCenter::shared(), &QQMCenter::closeProcess);
    QSignalSpy close(&QQMCenter::shared(), &QQMCenter::closeQMWindow);
    // With the progress flag set, giving up must also end the waiting window, which shows as one
    // closeProcess signal below.
    g_isShowProgress = 1;
    // Short enough to run out while the test waits; no answer is posted in this half.
    observers.setAnswerBoundMs(50);
    observers.setCurrentAppInfo({{"Application Bundle", "org.example.Viewer"}});
    ASSERT_TRUE(waitUntil([&] { return !recorder->alerts().isEmpty(); }));
    EXPECT_EQ(recorder->alerts().first().key, "LAUNCH_APP_FAIL");
    EXPECT_EQ(closeProcess.size(), 1);
    // The main window was disabled above, and running out of time has to enable it again, or the
    // user could not choose another application.
    EXPECT_EQ(g_viewCover, nullptr);
    EXPECT_EQ(close.size(), 0); // the user chooses again
    // An answer in time stops the wait.
    observers.setAnswerBoundMs(60000);
    observers.setCurrentAppInfo({{"Application Bundle", "org.example.Viewer"}});
    EXPECT_TRUE(observers.isAwaitingAnswer());
    ASSERT_TRUE(qv::notify::postNotification("QMDoExtApp_RE", {{"ERROR_CODE", 0}}));
    // The close count is still 0 from the first half, so 1 means this answer and nothing else.
    ASSERT_TRUE(waitUntil([&] { return close.size() == 1; }));
    EXPECT_FALSE(observers.isAwaitingAnswer());
    g_isShowProgress = 0;
    g_mainWindow = nullptr;
}

// Follows one sheet through a full run and then, on the same sheet, through a run that fails, so
// it also shows that the sheet can be shown again after a hand-over.
TEST_F(MessagesTest, AIRecognitionSheetCountsPagesAndHandsOver) {
    QWidget window;
    AIOCRProcessWindowController sheet(&window);
    std::function<void()> later;
    int delay = -1;
    // Replaces the timer: the requested delay is noted and the work is kept for the test to run by
    // hand. An empty function therefore means that nothing was scheduled.
    sheet.setScheduler([&](int ms, std::function<void()> work) {
        delay = ms;
        later = std::move(work);
    });
    QSignalSpy handOver(&sheet, &AIOCRProcessWindowController::doButtonAction2);
    QSignalSpy error(&sheet, &AIOCRProcessWindowController::showAIOCRErrMsg);
    const QVariantMap entry{{"Application Bundle", "org.example.Viewer"}};
    sheet.showAIOCRWindow(entry, 5);
    EXPECT_EQ(sheet.progressLine(), "Recognising page 0 of 5. Please wait.");
    const auto progress = [](int done, int total, int code) {
        return QVariantMap{{"DonePages", done}, {"TotalPages", total}, {"ErrorCode", code}};
    };
    // Through the program's event: only the line moves.
    QQMAppController controller;
    // The progress is wrapped twice, as kMessage inside an archived dictionary, which is itself
    // the event's qmed parameter. The controller has to unpack both layers before the sheet hears
    // of it.
    controller.handleReviceEventCallBack(
        {{"qmed", qv::plist::archiveRecord("NSDictionary", {{"kMessage", progress(4, 5, 0)}})}});
    ASSERT_TRUE(waitUntil([&] { return sheet.progressLine().contains("page 4 of 5"); }));
    EXPECT_TRUE(sheet.isVisible());
    // Four of five pages must not schedule the hand-over.
    EXPECT_FALSE(later);
    // All pages: the hand-over half a second later, not before.
    sheet.handleAppleEventFromRegister(progress(5, 5, 0));
    // The sheet stays up with its finished line for this time, and the hand-over signal is held
    // back until the scheduled work runs.
    EXPECT_EQ(delay, 500);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(handOver.size(), 0);
    later();
    EXPECT_FALSE(sheet.isVisible());
    ASSERT_EQ(handOver.size(), 1);
    // The entry given when the sheet was shown comes back unchanged, so the launch can go on with
    // the user's choice.
    EXPECT_EQ(handOver.first().first().toMap(), entry);
    EXPECT_FALSE(sheet.isIndicatorRunning());

    // An error ends it at once, whatever the counts.
    later = nullptr;
    sheet.showAIOCRWindow(entry, 5);
    sheet.handleAppleEventFromRegister(progress(5, 5, 302));
    EXPECT_FALSE(sheet.isVisible());
    // With 5 of 5 pages and no error this would have been scheduled, so an empty function shows
    // that the error code is looked at before the counts.
    EXPECT_FALSE(later);
    ASSERT_EQ(error.size(), 1);
    EXPECT_EQ(error.first().first().toMap().value("ErrorCode"), 302);
    // Still the one from the successful run.
    EXPECT_EQ(handOver.size(), 1);
}

// The cancel goes out as a notification to another process, so repeated clicks must not send it
// again.
TEST_F(MessagesTest, CancellingReprocessingTwicePostsOnce) {
    int cancels = 0;
    const auto token = qv::notify::addObserver("QMDoImgProcess_Cancel", [&](const auto&) { ++cancels; });
    ReDoImgProcessWindowController sheet;
    EXPECT_FALSE(sheet.isCancel());
    sheet.cancelButton()->click();
    sheet.cancelButton()->click();
    // The direct call takes the path without the button, so the guard cannot rest on the button
    // being disabled alone.
    sheet.doCancel();
    EXPECT_TRUE(sheet.isCancel());
    bool marker = false;
    qv::notify::addObserver("QuickMenuSheetMarker", [&](const auto&) { marker = true; });
    ASSERT_TRUE(qv::notify::postNotification("QuickMenuSheetMarker"));
    // Once the marker is here, a second cancel posted before it would have been counted as well.
    ASSERT_TRUE(waitUntil([&] { return marker; }));
    EXPECT_EQ(cancels, 1);
    sheet.endImageProgressing();
    // Ending the work clears the cancelled state, so a later run does not begin as cancelled.
    EXPECT_FALSE(sheet.isCancel());
    qv::notify::removeObserver(token);
}

} // namespace

namespace qv::quickmenu {
namespace {

// Packs a record the way the event carries it: an archived dictionary under the parameter sfrc.
QVariantMap checkRecord(const QVariantMap& record) {
    return {{"sfrc", qv::plist::archiveRecord("NSDictionary", record)}};
}

// An event has to match three things before it counts: a started application is recorded, the
// sender is that process, and the record inside can be read and names the same number. Failing one
// of them leaves the window, the result file and the close signal untouched.
TEST_F(MessagesTest, ACheckFinishedEventCountsOnlyFromTheStartedApplication) {
    // The number is only compared, so no such process has to exist; the events are built in memory
    // and handed straight to the observer.
    const pid_t started = 4242;
    using qv::appevents::fourCharCode;
    using qv::appevents::FourCharCode;
    const FourCharCode sfec = fourCharCode("sfec"), qmid = fourCharCode("qmid"), qvec = fourCharCode("qvec"),
                       qvwt = fourCharCode("qvwt");
    auto event = [&](FourCharCode cls, FourCharCode id, pid_t sender, const QVariantMap& parameters) {
        qv::appevents::Event e;
        e.eventClass = cls;
        e.eventId = id;
        e.senderPid = sender;
        e.parameters = parameters;
        return e;
    };
    // The closes tidy the temporary folders: a private one.
    QTemporaryDir tmp;
    // The old value is kept to be put back at the end, because the environment belongs to the
    // whole process.
    const QByteArray keepTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    // The low half carries the process number and the high half is 0.
    const QVariantMap serial{{"NSApplicationProcessSerialNumberLow", started},
                             {"NSApplicationProcessSerialNumberHigh", 0}};
    auto with = [&](int checkResult) {
        QVariantMap r = serial;
        r.insert("CheckResult", checkResult);
        return checkRecord(r);
    };
    // Changes the number inside the record while the sender stays right, so this case fails on the
    // record alone.
    QVariantMap otherSerial = serial;
    otherSerial.insert("NSApplicationProcessSerialNumberLow", started + 1);
    const struct {
        const char* what;
        pid_t recorded;
        qv::appevents::Event e;
        int closes;      // "Notify_CloseQMWindow" posted
        bool windowBack; // mode 2: the window is shown for another choice
        bool resultGone; // mode 1 after a waiting application: the scan result is deleted
    } cases[] = {
        {"nothing started", 0, event(sfec, qmid, started, with(1)), 0, false, false},
        {"another sender", started, event(sfec, qmid, started + 1, with(1)), 0, false, false},
        {"another serial number", started, event(sfec, qmid, started, checkRecord(otherSerial)), 0, false,
         false},
        {"no record", started, event(sfec, qmid, started, {}), 0, false, false},
        {"a damaged record", started, event(sfec, qmid, started, {{"sfrc", QByteArray("junk")}}), 0, false,
         false},
        {"checked", started, event(sfec, qmid, started, with(1)), 1, false, true},
        {"the files do not fit", started, event(sfec, qmid, started, with(2)), 0, true, false},
        {"a partner's check", started, event(qvec, qvwt, started, checkRecord(serial)), 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString result = dir.filePath("ScanResult.plist");
        // The result names a settings file under INFO, which gives the reopened-window case
        // something to remove. A return of 0 means the file was written.
        ASSERT_EQ(overwritePlist(result, {{"INFO", QVariantMap{{"AppSetting", dir.filePath("s.plist")}}}}),
                  0);
        QWidget window;
        g_mainWindow = &window;
        QQMAppLaunchNotification observers([] { return pid_t(1); });
        auto info = QSharedPointer<QQMQVInfo>::create();
        // Marks the application as one that is waited for; with it, an accepted check also deletes
        // the scan result.
        info->Wait = 1;
        observers.setCurrentAppInfo({{"APP_INFO", QVariant::fromValue(info)}});
        observers.setScanResultPath(result);
        // Zero stands for no started application, which is what the first case uses to have a
        // fitting event dropped.
        g_currentExAppPsn = c.recorded;
        QSignalSpy closes(&QQMCenter::shared(), &QQMCenter::closeQMWindow);
        // Called directly, so the effects are there when it returns and no waiting is needed.
        observers.noteApplicationCheckFinished(c.e);
        EXPECT_EQ(closes.size(), c.closes);
        if (c.closes) {
            // The close tells its receivers not to bring the program to the front.
            EXPECT_TRUE(closes.first().first().toMap().value("NOTIFY_KEY_NONEED_ACTIVE").toBool());
            // The recorded application is forgotten after the close, so a repeat of the same event
            // would be dropped like the first case.
            EXPECT_EQ(g_currentExAppPsn, 0);
        }
        EXPECT_EQ(window.isVisible(), c.windowBack);
        // A check result of 1 deletes the file and 2 keeps it, since the window comes back and the
        // same scan is offered again.
        EXPECT_EQ(!QFile::exists(result), c.resultGone);
        if (c.windowBack) {
            QVariantMap after;
            ASSERT_EQ(loadPlist(result, &after), 0);
            // The settings path belonged to the application that turned the files down and must
            // not reach the next choice.
            EXPECT_FALSE(after.value("INFO").toMap().contains("AppSetting"));
        }
        // Both globals are cleared for each round, as the window is about to go and the next case
        // sets its own process number.
        g_mainWindow = nullptr;
        g_currentExAppPsn = 0;
    }
    qputenv("TMPDIR", keepTmp);
}

TEST(QuickMenuTempFiles, DeletingTheTemporaryFoldersFollowsNoLink) {
    QTemporaryDir tmp;
    const QByteArray keep = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    // Asked for after TMPDIR has been changed, so the folders made and deleted here belong to this
    // test.
    const QString root = temporaryItemsFolder(), outside = tmp.filePath("outside");
    const QStringList all{"ResultFiles", "CardModeFiles", "IMFRFiles", "CropInfo"};
    // Fills the four folders and puts a link to an outside folder into one of them. A deletion
    // that walked through the link would take mine.txt with it.
    auto make = [&] {
        for (const QString& name : all) {
            ASSERT_TRUE(QDir().mkpath(root + "/" + name + "/page"));
            QFile f(root + "/" + name + "/page/1.jpg");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir().mkpath(outside));
        QFile f(outside + "/mine.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile::link(outside, root + "/ResultFiles/link");
    };
    // Collects the survivors in the order of the full list, so the result can be compared directly
    // with the expected lists.
    auto left = [&] {
        QStringList out;
        for (const QString& name : all)
            if (QFileInfo::exists(root + "/" + name)) out << name;
        return out;
    };
    const QString organizer = organizerBundleIdentifier();
    // Mode 1 spares the card-mode folder and -1 spares nothing. The organizer keeps everything in
    // mode 0 only; in mode 1 it is treated like another application.
    const struct {
        const char* what;
        int mode;
        QString identifier;
        QStringList left;
    } cases[] = {
        {"after a card-mode application", 1, "org.example.viewer", {"CardModeFiles"}},
        {"on a close", -1, "", {}},
        {"after the earlier organizer", 0, organizer, all},
        {"the organizer in mode 1", 1, organizer, {"CardModeFiles"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make();
        deleteTempFiles(c.mode, c.identifier);
        EXPECT_EQ(left(), c.left);
        EXPECT_TRUE(QFile::exists(outside + "/mine.txt")); // the link went, not what it names
        // Removes what the case left over, so the next one starts complete. After the last round
        // the name is free for the link made below.
        removeFolder(root);
    }
    // A temporary folder that is itself a link is left alone.
    ASSERT_TRUE(QDir().mkpath(outside + "/ResultFiles"));
    ASSERT_TRUE(QFile::link(outside, root));
    // Mode -1 deletes the four folders, so following the link would remove the ResultFiles folder
    // just made outside.
    deleteTempFiles(-1, "");
    EXPECT_TRUE(QFileInfo::exists(outside + "/ResultFiles"));
    qputenv("TMPDIR", keep);
}

// A usable code is a number in a readable file. A missing key, a text such as "2", a missing file
// and a folder in its place all give -1, so a caller has one value to test for.
TEST(QuickMenuTempFiles, TheApplicationsReturnCode) {
    QTemporaryDir dir;
    const struct {
        const char* what;
        QVariant code; // invalid: no key
        bool write;
        int read;
    } cases[] = {{"written", 2, true, 2},
                 {"no code", QVariant(), true, -1},
                 {"a text", "2", true, -1},
                 {"no file", QVariant(), false, -1}};
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case its own file, so a case that writes nothing cannot find the
        // file of an earlier one.
        const QString path = dir.filePath(QString("s%1.plist").arg(++n));
        QVariantMap settings{{"LaunchMode", 4}};
        // An invalid variant leaves the key out, which makes a readable file without a code.
        if (c.code.isValid()) settings.insert("ReturnCode", c.code);
        if (c.write) {
            ASSERT_EQ(overwritePlist(path, settings), 0);
        }
        EXPECT_EQ(getExAppCloseMode(path), c.read) << c.what;
    }
    EXPECT_EQ(getExAppCloseMode(dir.path()), -1); // a folder
    // A missing result counts as done and is not an error.
    EXPECT_EQ(deleteScanResultFiles(dir.filePath("missing.plist")), 0);
}

} // namespace
} // namespace qv::quickmenu
