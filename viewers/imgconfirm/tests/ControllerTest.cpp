// The host's controller in this process: bundle loading, closing, reporting to a daemon played by
// this process on its private bus, and the hand-over of the home application.

#include "Support.h"

#include "QVMCAppController.h"
#include "QVMCCommonFunc.h"

#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/Archive.h"
#include "qv/testing/DBusFixture.h"

#include <QMutex>
#include <unistd.h>

using namespace qv::imgconfirm;
using namespace imgconfirmtest;

namespace {

// The daemon's side of the result event, in this process.
struct Daemon {
    // The handler runs on the event receiver's thread while the tests read on the main thread, so
    // the list is shared under this lock.
    QMutex mutex;
    QList<QVariantMap> received;
    // What the handler answers as REPLY_CODE; 1 makes the host quit, while 0 and 7 leave it
    // running.
    int replyCode = 1;
};

Daemon& daemon() {
    // One instance for the whole process, because the handler is installed once per suite and
    // outlives each test's fixture.
    static Daemon d;
    return d;
}

class ControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // The private bus has to exist before the event system starts on it, and the application
        // object is made in between.
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        app();
        ASSERT_TRUE(qv::appevents::start());
        using qv::appevents::fourCharCode;
        qv::appevents::installHandler(
            fourCharCode("QVTC"), fourCharCode("QUIT"),
            [](const qv::appevents::Event& e) {
                // The event's data is an archived dictionary under "QVPa", with the values inside
                // "EncodeKey"; the reply below is packed the same way.
                const auto root =
                    qv::plist::unarchiveRecord(e.parameters.value("QVPa").toByteArray(), {"NSDictionary"});
                QMutexLocker lock(&daemon().mutex);
                // Data that cannot be unarchived is still recorded, under a key no test expects,
                // so a comparison fails visibly instead of a wait running out.
                daemon().received << (root ? root->value("EncodeKey").toMap()
                                           : QVariantMap{{"unreadable", true}});
                return QVariantMap{
                    {"QVPa",
                     qv::plist::archiveRecord(
                         "NSDictionary", {{"EncodeKey", QVariantMap{{"REPLY_CODE", daemon().replyCode}}}})}};
            },
            qv::appevents::Delivery::ReceiverThread);
    }

    // Some tests call this again in their body to start over with a new controller, zeroed
    // counters and an empty received list. Whatever a test changes, such as the reply code, the
    // finder or the launcher's name, must therefore be set after that call.
    void SetUp() override {
        dir = tempDir("controller");
        quits = forced = 0;
        record = dir + "/bundle.txt";
        {
            QMutexLocker lock(&daemon().mutex);
            daemon().received.clear();
            daemon().replyCode = 1;
        }
        // The daemon's identifier leads to this very process, so a report sent by the controller
        // comes back to the handler above. Any other program counts as not running.
        processFinder() = [](const QString& id) { return id == daemonBundleId() ? ::getpid() : pid_t(0); };
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The raw pointer is taken before ownership moves to the presenter slot; it is good only
        // until the next presenter is set.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        controller = std::make_unique<QVMCAppController>();
        // Counting replaces ending, otherwise the first quit would take the test program with it.
        controller->quitApplication = [this] { ++quits; };
        controller->forceQuitApplication = [this] { ++forced; };
        controller->awakeFromNib();
        controller->setLauncherName(kLauncherDaemon);
    }
    void TearDown() override {
        // The controller goes first, while the recording presenter is still in place; after the
        // next line `alerts` must not be used.
        controller.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }

    QList<QVariantMap> received() {
        // Returns a copy made under the lock, so callers can compare it while the handler may
        // still add entries.
        QMutexLocker lock(&daemon().mutex);
        return daemon().received;
    }

    // Launches as the daemon does: the lists, then flag, language, mode and SSE2.
    void launch(const QStringList& lists, const QString& flag, const QString& mode = QString()) {
        // The bundle's mode is chosen before the launch, since the launch loads the bundle. For
        // one list and flag "1" the arguments become: QVImgConfirm, the list, 1, 5, 0, 1, that is
        // language 5, mode 0 and SSE2 on.
        useTestBundle(record, mode);
        controller->applicationDidFinishLaunching(QStringList{"QVImgConfirm"} + lists +
                                                  QStringList{flag, "5", "0", "1"});
    }

    QString dir, record;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVMCAppController> controller;
    int quits = 0, forced = 0;
};

// Walks the load results by calling `launchViewBundle` directly, without launch arguments. A
// library without the class and a path with no file share one result, kBundleMissing; a failing
// init, nib or view counts as incomplete, like a missing required call.
TEST_F(ControllerTest, LoadingResultsAndTheirLogLines) {
    struct Case {
        const char* mode;
        int32_t result;
    } cases[] = {{"", kBundleLoaded},
                 {"noclass", kBundleMissing},
                 {"noinstance", kBundleNoInstance},
                 {"incomplete", kBundleIncomplete},
                 {"initfail", kBundleIncomplete},
                 {"nibfail", kBundleIncomplete},
                 {"noview", kBundleIncomplete}};
    for (const Case& c : cases) {
        SetUp();
        useTestBundle(record, c.mode);
        EXPECT_EQ(controller->launchViewBundle(QString(QV_TEST_BUNDLE_DIR) + "/PieceCutter.so"), c.result)
            << c.mode;
    }
    SetUp();
    EXPECT_EQ(controller->launchViewBundle(dir + "/none.so"), kBundleMissing);
}

TEST_F(ControllerTest, FailedLoadEndsTheHostWithoutAnAlert) {
    launch({dir + "/a.plist"}, "1", "initfail");
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(alerts->alerts().isEmpty());
}

// The "required" mode must leave exactly three recorded calls, so a call the bundle does not
// answer is skipped without ending the host. The second half checks the full sequence, where the
// folder, toolbar, flag and language come before the view is asked for.
TEST_F(ControllerTest, OptionalCallsOnlyWhenAnsweredAndInOrder) {
    writeFile(dir + "/a.plist", "<plist/>");
    launch({dir + "/a.plist"}, "1", "required");
    EXPECT_EQ(lines(record), (QStringList{"InitWithInfoFiles " + dir + "/a.plist[bak]", "LoadNib",
                                          "GetMainView " + QString("%1x%2")
                                                               .arg(controller->bundleView()->width())
                                                               .arg(controller->bundleView()->height())}));
    EXPECT_EQ(quits, 0);

    // From the home application the results folder is handed on first.
    SetUp();
    controller->setLauncherName(kLauncherHome);
    controller->setStrFolderForSaveResults(dir + "/results");
    // The leading "0" fills the ignored place of the home application's arguments; the expected
    // record shows that it does not reach the bundle as a list.
    launch({"0"}, "2");
    const QStringList calls = lines(record);
    // Stops here when calls are missing, because `at` below needs indexes up to 6; `value(7)`
    // gives an empty string when there is no eighth entry.
    ASSERT_GE(calls.size(), 7);
    EXPECT_EQ(calls.mid(0, 2), (QStringList{"InitWithInfoFiles ", "LoadNib"}));
    EXPECT_EQ(calls.at(2), "setSaveFloderPath " + dir + "/results");
    EXPECT_TRUE(calls.at(3).startsWith("addToolbar "));
    EXPECT_EQ(calls.mid(4, 2), (QStringList{"setLaunchFlg 2", "setOCRLangId 5 0 1"}));
    EXPECT_TRUE(calls.at(6).startsWith("GetMainView "));
    EXPECT_EQ(calls.value(7), "MainWindowBecomeFirstResponds");
}

TEST_F(ControllerTest, ClosingWithTheDefaultButtonRestoresAndReports) {
    const QString a = dir + "/a.plist", b = dir + "/b.plist";
    writeFile(a, "first");
    writeFile(b, "second");
    launch({a, b}, "1");
    // The bundle's work changed the lists after the backup.
    writeFile(a, "changed");
    writeFile(b, "changed");
    controller->closeWindow();
    // The report arrives on another thread, so the test waits for it before comparing.
    ASSERT_TRUE(waitUntil([&] { return !received().isEmpty(); }));
    EXPECT_EQ(received(), (QList<QVariantMap>{{{"RtnCode", 0}, {"Modified", 2}}}));
    EXPECT_EQ(readFile(a), "first");
    EXPECT_EQ(readFile(b), "second");
    // The restore moves the backup over the list, so none is left behind.
    EXPECT_FALSE(QFile::exists(a + ".bak"));
    EXPECT_EQ(quits, 1); // REPLY_CODE 1
    ASSERT_EQ(alerts->alerts().size(), 1);
    const qv::appkit::Alert& alert = alerts->alerts().first();
    EXPECT_EQ(alert.key, "WINDOW_CLOSE");
    EXPECT_EQ(alert.buttons, (QStringList{localized("WINDOW_CLOSE_OK"), localized("WINDOW_CLOSE_CANCEL")}));
    EXPECT_EQ(alert.escapeButton, 1); // Escape in the sheet is the cancel button
    EXPECT_TRUE(alerts->shown().first().sheet);
}

TEST_F(ControllerTest, CancellingTheCloseKeepsEverything) {
    const QString a = dir + "/a.plist";
    writeFile(a, "first");
    launch({a}, "1");
    writeFile(a, "changed");
    // Answer 1 is the index of the second button, the cancel one.
    alerts->setAnswer(1);
    controller->closeWindow();
    // There is no event to wait for here, so pending work gets its chance to run before the test
    // checks that nothing was sent.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(received().isEmpty());
    EXPECT_EQ(readFile(a), "changed");
    EXPECT_EQ(readFile(a + ".bak"), "first");
    EXPECT_EQ(quits, 0);
}

TEST_F(ControllerTest, BookCorrectionCloseKeepsListsAndFinishesTheBundle) {
    const QString a = dir + "/a.plist";
    writeFile(a, "book");
    // A leftover backup with other content: if closing with flag 2 restored lists, the list would
    // read "older" afterwards.
    writeFile(a + ".bak", "older");
    launch({a}, "2");
    controller->closeWindow();
    ASSERT_TRUE(waitUntil([&] { return !received().isEmpty(); }));
    EXPECT_EQ(readFile(a), "book");
    EXPECT_TRUE(lines(record).contains("ProcessFinished 0"));
}

// Only the reply 1 ends the host. The "post=3:0" mode makes the bundle report 3 and 0, which must
// arrive as RtnCode 3 and Modified 0. The window stays visible in each case, even after the
// counted quit.
TEST_F(ControllerTest, ReportsTheBundlesResultAndFollowsTheReply) {
    struct Case {
        int replyCode;
        int quits;
    } cases[] = {{1, 1}, {0, 0}, {7, 0}};
    for (const Case& c : cases) {
        SetUp();
        daemon().replyCode = c.replyCode;
        launch({dir + "/a.plist"}, "1", "post=3:0");
        ASSERT_TRUE(waitUntil([&] { return !received().isEmpty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(received(), (QList<QVariantMap>{{{"RtnCode", 3}, {"Modified", 0}}})) << c.replyCode;
        EXPECT_EQ(quits, c.quits) << c.replyCode;
        EXPECT_TRUE(controller->window()->isVisible()) << c.replyCode;
    }
}

TEST_F(ControllerTest, NoDaemonEndsTheHost) {
    // Replaces the finder for this test only, as the next SetUp sets it again. With pid 0 the send
    // gives -50 without an event, and the host quits instead of waiting for an answer.
    processFinder() = [](const QString&) { return pid_t(0); };
    controller->sendAE({{"RtnCode", 0}, {"Modified", 2}});
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(received().isEmpty());
}

TEST_F(ControllerTest, OnlyTheLaunchersEndEndsTheHost) {
    // The launcher was set to the daemon in SetUp, so the home application's end is ignored and
    // the daemon's takes the forced way out.
    controller->dealWithAppTermination(homeAppBundleId());
    EXPECT_EQ(forced, 0);
    controller->dealWithAppTermination(daemonBundleId());
    EXPECT_EQ(forced, 1);
}

TEST_F(ControllerTest, BackupReplacesOnlyWithACompleteCopyAndRestoreNeverLosesTheList) {
    const QString a = dir + "/a.plist";
    writeFile(a, "list");
    writeFile(a + ".bak", "older");
    backUpCropPlist({a, dir + "/missing.plist"});
    EXPECT_EQ(readFile(a + ".bak"), "list");
    EXPECT_FALSE(QFile::exists(dir + "/missing.plist.bak"));
    // A list that cannot be read keeps the earlier backup.
    writeFile(dir + "/b.plist", "b");
    writeFile(dir + "/b.plist.bak", "older b");
    QFile::setPermissions(dir + "/b.plist", QFileDevice::Permissions());
    // Root can read a file without permission bits, so the copy would succeed and the check would
    // mean nothing.
    if (::geteuid() != 0) {
        backUpCropPlist({dir + "/b.plist"});
        EXPECT_EQ(readFile(dir + "/b.plist.bak"), "older b");
    }
    // Exactly the backups of a and b exist; the missing list got none.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).filter(".plist.bak").size(), 2);
    // Neither the finished copy nor a refused one may leave a temporary file beside the lists.
    EXPECT_TRUE(QDir(dir).entryList({"*.tmp*", "*~*"}, QDir::Files).isEmpty());
    restoreCropPlist({a});
    EXPECT_EQ(readFile(a), "list");
    EXPECT_FALSE(QFile::exists(a + ".bak"));
}

} // namespace
