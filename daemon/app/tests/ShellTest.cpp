// The delegate's quit and notification routing, the notification controller, keyring items, the
// scan controller's test mode and USB arrival, and the small records.

#include "Alerts.h"
#include "InternalEvents.h"
#include "PasswordItems.h"
#include "QVMainController.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "QuietSession.h"
#include "UserNotify.h"

#include "FakeNotificationServer.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/scannersim/ScannerSim.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qv::resident;
using qv::testing::waitUntil;

namespace {

// Builds the whole delegate on in-memory settings, so the tests work from the outside: they set
// state fields on the UI and scan controllers, post an event or ask to quit, and look at alerts,
// settings calls or what arrives on the bus. Posted events are handled when the main event loop
// runs, which is why the tests process events themselves or use waitUntil.
class DelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test program does not carry the daemon's process name, so its own name is registered
        // for the device role. This is done before the delegate is made.
        QVXPCService::setProcessNameOverride("QVXPC_PROCESS_DEVICE", qv::testing::selfProcessName());
        setAlertPresenter([this](const AlertRequest& r) {
            alerts << r.text;
            return 0;
        });
        delegate = std::make_unique<QVMainController>(QStringList{"QvhResident"}, &config, nullptr);
        delegate->init();
        ASSERT_EQ(delegate->construct(), 0);
        ui = delegate->uiController();
        ASSERT_NE(ui, nullptr);
    }
    void TearDown() override {
        // The delegate goes first, so that an alert raised while it shuts down still reaches the
        // recorder and not the real presenter.
        delegate.reset();
        setAlertPresenter(nullptr);
    }
    InMemoryMonitorConfig config;
    std::unique_ptr<QVMainController> delegate;
    // Borrowed from the delegate and valid as long as that lives.
    QVUIController* ui = nullptr;
    QStringList alerts;
};

} // namespace

// Asking to quit has side effects once it is allowed: it releases the scanner and closes the bus
// link. The refused cases therefore come first.
TEST_F(DelegateTest, QuitIsRefusedDuringProfileCreationAndReleasesTheScannerFirst) {
    ui->m_bProfileCreationRunning = true;
    EXPECT_FALSE(delegate->applicationShouldTerminate());
    ui->m_bProfileCreationRunning = false;

    ui->m_bIsScanning = true; // monitor status 7
    EXPECT_FALSE(delegate->applicationShouldTerminate());
    // An exit caused by an error overrides the refusal, even while a scan is running.
    ui->m_bAppExitError = true;
    EXPECT_TRUE(delegate->applicationShouldTerminate());
    ui->m_bAppExitError = false;
    ui->m_bIsScanning = false;

    ui->m_siSettingWindowStatus = 1; // monitor status 1: a settings window holds the scanner
    // Marks the scanner as reserved, which the quit has to undo through one release call.
    ui->m_isDeviceReserve = true;
    EXPECT_TRUE(delegate->applicationShouldTerminate());
    EXPECT_EQ(config.releaseCalls, 1);
    EXPECT_FALSE(ui->m_isDeviceReserve);
    EXPECT_FALSE(delegate->xpcController()->isConnected()); // the bus link is closed before the quit

    ui->m_siSettingWindowStatus = 0;
    EXPECT_TRUE(delegate->applicationShouldTerminate());
    // The count is still 1: the first quit cleared the reservation, so the second has nothing to
    // release.
    EXPECT_EQ(config.releaseCalls, 1);
}

// A notification that arrives during a notice must be held back with all its data and handled
// later, without being sent again.
TEST_F(DelegateTest, NotificationsWaitWholeWhileANoticeIsOpen) {
    QVScanController* scan = delegate->scanController();
    // Gives type 51 a serial number and that number a device record, so the change concerns a
    // known scanner.
    scan->m_serialByType[51] = "SN-51";
    config.devices["SN-51"] = {};
    ui->m_isNeedDoUIDeviceChange = false; // the change then only records its status
    // Window type 10 imitates an open notice.
    ui->m_iWindowType = 10;
    const QVariantMap info{{"DeviceChange_HardWareType", 51},
                           {"DeviceChange_IsDeviceConnect", false},
                           {"DeviceChange_Status", 4}};
    SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("dcoc")), 2, &info);
    // Nothing happens that could be waited for, so real time has to pass. Events are processed
    // twice, so that a retry set up in the first round can also come due in the second.
    QThread::msleep(250);
    QCoreApplication::processEvents();
    QThread::msleep(150);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui->m_iOccupyStatus, 0); // not handled while the notice is open
    // Clearing the window type is all that is done. Status 4 is the DeviceChange_Status of the
    // notification sent earlier, so that one was kept.
    ui->m_iWindowType = 0;
    ASSERT_TRUE(waitUntil([&] { return ui->m_iOccupyStatus == 4; }));
    // The false set above counts for a single change: handling it switches the flag back on.
    EXPECT_TRUE(ui->m_isNeedDoUIDeviceChange);
}

TEST_F(DelegateTest, StatusEventsReachTheHomeApplicationAndTheWizard) {
    // The two peers take the bus names of the home application and the wizard, and keep what they
    // receive in records().
    qv::testing::BusPeer home("QuvindraDazuMain", {"--name", "QVXPC_PROCESS_DAZU"}, "QVXPC_PROCESS_DEVICE");
    qv::testing::BusPeer wizard("QVDazuWizard", {"--name", "QVXPC_PROCESS_DAZU_WIZARD"},
                                "QVXPC_PROCESS_DEVICE");
    ASSERT_TRUE(home.ready());
    ASSERT_TRUE(wizard.ready());
    QVScanController* scan = delegate->scanController();
    scan->m_ucHardWareType = 17;
    scan->m_ulScannedPaperCount = 3;
    SendNotificationQueueToMonitor(int(fourCharCode("ussc")), 2); // no scan runs: nothing
    // The first event must be handled before m_bIsScanning is set below. Otherwise it would be
    // handled as part of a running scan and the home application would get a second record.
    QThread::msleep(50);
    QCoreApplication::processEvents();
    ui->m_bIsScanning = true;
    SendNotificationQueueToMonitor(int(fourCharCode("ussc")), 2);
    const QVariantMap lcd{{"LCD", 1}};
    SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("lcdc")), 2, &lcd);
    // The two peers receive independently, so both are waited for.
    ASSERT_TRUE(waitUntil([&] { return home.records().size() >= 1 && wizard.records().size() >= 1; }));
    // Exactly one record: this also proves that the event sent before the scan produced none.
    EXPECT_EQ(home.records().size(), 1);
    EXPECT_EQ(home.records()[0].toMap().value("ACTION").toString(), "ACTION_SCANNING_SHEETS");
    EXPECT_EQ(home.records()[0].toMap().value("Sheets").toInt(), 3);
    const QVariantMap change = wizard.records()[0].toMap();
    EXPECT_EQ(change.value("ACTION").toString(), "ACTION_DEVICE_LCD_STATUS_CHANGE");
    EXPECT_EQ(change.value("DeviceType").toInt(), 17);
    // The event carried LCD 1 and the wizard gets status 3, so the value is translated on the way.
    EXPECT_EQ(change.value("LCDStatus").toInt(), 3);
    // A scanner of the Finch family sends no sheet count.
    scan->m_ucHardWareType = 30;
    SendNotificationQueueToMonitor(int(fourCharCode("ussc")), 2);
    QThread::msleep(100);
    QCoreApplication::processEvents();
    // Pushes out whatever is still queued, so the unchanged count below means that nothing was
    // sent and not that it is still on its way.
    delegate->xpcController()->flushSends();
    QThread::msleep(100);
    EXPECT_EQ(home.records().size(), 1);
}

// An error code sent to the monitor turns into an alert text. While a window type is set, the next
// error must not add another.
TEST_F(DelegateTest, DeviceErrorsBecomeNoticesUnlessOneIsOpen) {
    SendNotificationErrorCodeToMonitor(0xD00400A7, 1);
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts[0].contains("Falcon")) << alerts[0].toStdString();
    ui->m_iWindowType = 10;
    SendNotificationErrorCodeToMonitor(0xD0010002, 1);
    // No alert is expected, so there is no condition to wait for; the pause gives the event time
    // to arrive and be handled.
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.size(), 1);
}

// The second notification has the type of the first and must replace it, so the server sees two
// calls but lists one entry. A click is then led back to a callback through the id.
TEST(NotificationController, OnePerTypeAndClicksReachTheFirstCallbackOfTheirId) {
    qv::testing::FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    QVNotificationContorller* controller = QVNotificationContorller::sharedInstance();
    std::vector<std::pair<int, int>> calls;
    controller->addCallback([&](int id) { calls.emplace_back(1, id); }, 1003);
    // A second callback under the same id; the click below must reach just the first, which
    // records the pair 1, 1003.
    controller->addCallback([&](int id) { calls.emplace_back(2, id); }, 1003);
    controller->addCallback(nullptr, 1004);
    for (const char* text : {"first update", "second update"}) {
        QVUserNotificaton n;
        n.setInformativeText(text);
        n.setCallbackId(1003);
        n.setType(3);
        controller->showUserNotification(n);
        // Waits for this text before the next is sent, so the order at the server is fixed and the
        // second one meets a first that is already shown.
        waitUntil([&] { return !server.calls.empty() && server.calls.back().body == text; });
    }
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 2; }));
    // Leaves time for a late call that would change the list before it is checked.
    QThread::msleep(50);
    QCoreApplication::processEvents();
    ASSERT_EQ(server.listed.size(), 1u);
    EXPECT_EQ(server.listed.begin()->second.body, "second update");
    server.click(server.listed.begin()->first);
    ASSERT_TRUE(waitUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 1003}}));
    // No callback was added for id 1002, and the empty map on the next line holds no id at all.
    // Neither click may add a call.
    controller->clickUserNotification({{"USER_NOTIFICATION_CALLBACK_ID", 1002}});
    controller->clickUserNotification({});
    EXPECT_EQ(calls.size(), 1u);
}

// Passwords pass through a cache in front of the store. The store's call counter shows which of
// the two answered.
TEST(PasswordItems, CacheLookupOrderAndCopyOfTheOlderItem) {
    auto store = std::make_shared<qv::keychain::InMemoryStore>();
    qv::keychain::setDefaultStore(store);
    // The cache is shared by the whole test program, so an entry from elsewhere could answer in
    // place of the new store.
    clearPasswordCache();
    QString password;
    // Refused with -50 before the store is asked, as the count of 0 on the next line shows.
    EXPECT_EQ(copyPassword(&password, "", "AA"), -50);
    EXPECT_EQ(store->calls(), 0);
    EXPECT_EQ(copyPassword(&password, "AA", "AA"), -19);
    ASSERT_EQ(savePassword("s3cret", "AA", "AA"), 0);
    // Cleared again after saving, so that the next copy has to read the store.
    clearPasswordCache();
    EXPECT_EQ(copyPassword(&password, "AA", "AA"), 0);
    EXPECT_EQ(password, "s3cret");
    const int calls = store->calls();
    EXPECT_EQ(copyPassword(&password, "AA", "AA"), 0); // from the cache
    EXPECT_EQ(store->calls(), calls);
    EXPECT_EQ(deletePassword("AA", "AA"), 0);
    // The copy before the deletion came from the cache, so -19 here shows that deleting also
    // removes the cached password.
    EXPECT_EQ(copyPassword(&password, "AA", "AA"), -19);
    // Deleting an item that is gone gives -50, while copying it gives -19.
    EXPECT_EQ(deletePassword("AA", "AA"), -50);

    // Only the older manager's item: found, and copied into the daemon's own item.
    store->save({"BB", "BB", kManagerPasswordDescription, ""}, "older");
    EXPECT_EQ(copyKeyChainPassword(&password, "BB"), 0);
    EXPECT_EQ(password, "older");
    std::string own;
    // Asks the store directly, past the cache, to see that the copy was really written.
    EXPECT_EQ(store->find({"BB", "BB", kPasswordDescription, kPasswordService}, &own), 0);
    EXPECT_EQ(own, "older");
    // A refused access is final.
    clearPasswordCache();
    // From here on the store refuses access. The cache was cleared just before, since a cached
    // "older" could answer without the store being asked.
    store->failWith(qv::keychain::kAuthorizationDenied);
    EXPECT_EQ(copyKeyChainPassword(&password, "BB"), qv::keychain::kAuthorizationDenied);
    // Gives up the in-memory store, so later tests do not find it as the default.
    qv::keychain::setDefaultStore(nullptr);
}

// construct() reads the settings file and copies the modes into globals. The test therefore goes
// from no file, to a shared file, to a folder of its own, and puts the globals back at the end.
TEST(ScanController, TestModeSettings) {
    QVScanController scan(nullptr);
    QVariantList out;
    // Asked before any settings exist, so the function fails with an error code and not with an
    // empty result.
    EXPECT_EQ(scan.processFuncForTestMode(kTestProfileConfig, {1}, &out), 0xF0000001u);
    // A missing file is no error: construction succeeds and the no-device mode stays 0.
    EXPECT_EQ(scan.construct(), 0);
    EXPECT_EQ(g_bNoDeviceMode.load(), 0);

    const QString dir = QString::fromStdString(qv::paths::dataDirs().front()) + "/Quelt/Quvindra/Zove/Config";
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(qv::plist::writePlist(
        dir + "/QueltQvTestMode.plist",
        QVariantMap{{"NoDeviceMode", 1},
                    {"PerformaceMode", 4},
                    {"SerialNo", "SIM0001"},
                    {"ReadInfoFromPlist", true},
                    {"DeviceInfoFromPlist", QVariantMap{{"WifiMode", 3}, {"QuickMode", 1}}}},
        qv::plist::Format::Xml));
    // The same object is constructed a second time and picks up the file written in between.
    EXPECT_EQ(scan.construct(), 0);
    EXPECT_EQ(g_bNoDeviceMode.load(), 1);
    EXPECT_EQ(g_PermanceStartupMode.load(), 4);
    EXPECT_TRUE(scan.noDeviceMode());
    ASSERT_EQ(scan.processFuncForTestMode(kTestProfileConfig, {1}, &out), 0u);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].toByteArray(), QByteArray(kEmptyProfileConfigJson));
    // The second value is the length of the JSON text in bytes, without the terminating null.
    EXPECT_EQ(out[1].toLongLong(), qint64(std::strlen(kEmptyProfileConfigJson)));
    ASSERT_EQ(scan.processFuncForTestMode(kTestWifiMode, {}, &out), 0u);
    // The list still held the two profile values, so a 3 in first place shows that each call
    // replaces the old contents.
    EXPECT_EQ(out.value(0).toInt(), 3);
    EXPECT_EQ(scan.testModeSettings()->serialNo, "SIM0001");

    // A folder of the run's own takes the place of the data folders, also when its file is missing.
    const QString own = QString::fromStdString(qv::paths::cachesDir()) + "/own-test-mode";
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(qv::plist::writePlist(own + "/QueltQvTestMode.plist",
                                      QVariantMap{{"NoDeviceMode", 1}, {"SerialNo", "OWN0002"}},
                                      qv::plist::Format::Xml));
    ::setenv(kTestModeDirVariable, own.toLocal8Bit().constData(), 1);
    // There is no new construct() call: the variable is looked at whenever the settings are asked
    // for.
    ASSERT_TRUE(scan.testModeSettings());
    EXPECT_EQ(scan.testModeSettings()->serialNo, "OWN0002");
    QFile::remove(own + "/QueltQvTestMode.plist");
    EXPECT_FALSE(scan.getQueltQvTestModePlistPathInfo());
    ::unsetenv(kTestModeDirVariable);
    // With the variable gone, the shared file counts again; it was not touched in the meantime.
    EXPECT_EQ(scan.testModeSettings()->serialNo, "SIM0001");

    // construct() wrote these globals, and other tests in this program read them.
    g_bNoDeviceMode = 0;
    g_PermanceStartupMode = 0;
    // Left behind, the file would switch later tests that call construct() into no-device mode.
    QFile::remove(dir + "/QueltQvTestMode.plist");
}

// The same line is written once with the switch off and once with it on. The number in the text
// shows which of the two got through.
TEST(ScanController, OcrTimingLinesReachTheLogFileOnlyWhileSwitchedOn) {
    QVScanController scan(nullptr);
    QFile log(QString::fromStdString(qv::paths::logsDir() + "/Log.txt"));
    // Lines from earlier tests would spoil the exact comparison at the end.
    log.remove();
    for (int mode : {0, 1}) {
        OCR_COST_TIMES_LOG_MODE = mode;
        EXPECT_EQ(scan.ocrCostTimesLogMode(), mode == 1);
        scan.writeOcrCostTimesLog("Scan is begin at " + std::to_string(mode) + ".\n");
    }
    OCR_COST_TIMES_LOG_MODE = 0;
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Compares the whole file, so it also shows that the line is written as given, with nothing
    // added.
    EXPECT_EQ(log.readAll(), QByteArray("Scan is begin at 1.\n"));
}

TEST(TimerScan, CountdownBlinksNearTheEndThenStartsTheScanOnce) {
    InMemoryMonitorConfig config;
    QVXPCController xpc;
    QVUIController ui(&config, &xpc);
    QVScanController scan(nullptr);
    ui.setScanController(&scan);
    // Time moves just when the test advances this clock, and the ticks are called by hand, so no
    // real seconds pass.
    auto clock = std::make_shared<qv::ManualClock>();
    ui.setClock(clock);
    scan.m_iContinueScanTime = 5;

    ui.timerScanCountdownStart();
    EXPECT_EQ(ui.m_iTimerScanInterval, 5);
    // The countdown is kept in tenths of a second: 5 seconds give 50.
    EXPECT_EQ(ui.m_iTimerScanCountdownTime, 50);
    EXPECT_TRUE(ui.timerScanCountdownRunning());
    struct Step {
        double advance;
        int lights, starts;
        bool running;
    };
    // The elapsed times are 1.0, 1.9, 2.1, 3.1, 4.1, 5.0 and 6.0 seconds. With 3.1 seconds left
    // there is no light request; with 2.9 left there is one, and later ticks add none. The start
    // comes at 5.0, and the tick at 6.0 must not repeat it.
    const Step steps[] = {{1.0, 0, 0, true}, {0.9, 0, 0, true},  {0.2, 1, 0, true}, {1.0, 1, 0, true},
                          {1.0, 1, 0, true}, {0.9, 1, 1, false}, {1.0, 1, 1, false}};
    for (const Step& s : steps) {
        clock->advance(s.advance);
        ui.timerFireMethod();
        EXPECT_EQ(scan.m_timerScanLightRequests, s.lights);
        EXPECT_EQ(scan.m_timerScanStartRequests, s.starts);
        EXPECT_EQ(ui.timerScanCountdownRunning(), s.running);
        // The overhead page loop reads the requests as bits of its flag word (and clears them).
        EXPECT_EQ(scan.timerScanFlag().load(), (s.lights ? 1 : 0) | (s.starts ? 2 : 0));
    }
    // The profile's interval was taken once; a cancel stops the countdown and the scan.
    scan.m_iContinueScanTime = 9;
    ui.timerScanCountdownStart();
    // Still 50 and not 90, although the profile's value has changed to 9.
    EXPECT_EQ(ui.m_iTimerScanCountdownTime, 50);
    // The cancel reaches the scan run.
    struct CancelledSession : qv::resident::testing::QuietSession {
        int cancels = 0;
        int64_t cancelScan() override { return ++cancels, 0; }
    } session;
    scan.setScanSession(&session);
    ui.cancelTimerScan();
    scan.setScanSession(nullptr);
    EXPECT_FALSE(ui.timerScanCountdownRunning());
    EXPECT_EQ(scan.m_iTimerScanStopFlag, 2);
    EXPECT_EQ(scan.m_cancelScanRequests, 1);
    EXPECT_EQ(session.cancels, 1);
    // Ten seconds are more than the whole countdown, so a timer still alive would start a second
    // scan here.
    clock->advance(10);
    ui.timerFireMethod();
    EXPECT_EQ(scan.m_timerScanStartRequests, 1);

    // Timers that ended, and one still running when its controller goes, never tick into a
    // controller that has gone.
    {
        QVUIController gone(&config, &xpc);
        gone.setScanController(&scan);
        gone.setClock(clock);
        // Covers three states in a row: started, cancelled, and started again. The second
        // countdown is still running when the block ends and the controller is destroyed.
        gone.countDownStartWithSecounds(1);
        gone.cancelTimerScan();
        gone.countDownStartWithSecounds(2);
    }
    // Real time this time: a system timer left over from the destroyed controller would come due
    // here and be delivered by processEvents().
    QThread::msleep(250);
    QCoreApplication::processEvents();
    EXPECT_EQ(scan.m_timerScanStartRequests, 1);
}

namespace {
// A session that only hears the countdown.
struct CountdownSession : qv::resident::testing::QuietSession {
    std::vector<int> starts;
    // Seconds left at each tick, with fractions.
    std::vector<double> ticks;
    void timerScanCountdownStarted(int seconds) override { starts.push_back(seconds); }
    void timerScanCountdownTick(double remaining) override { ticks.push_back(remaining); }
};
} // namespace

// The session hears the start once with the full length, then the time left at each tick, but
// nothing at the tick that ends the countdown.
TEST(TimerScan, TheSessionHearsTheCountdownUntilItsEnd) {
    InMemoryMonitorConfig config;
    QVXPCController xpc;
    QVUIController ui(&config, &xpc);
    QVScanController scan(nullptr);
    CountdownSession session;
    scan.setScanSession(&session);
    ui.setScanController(&scan);
    auto clock = std::make_shared<qv::ManualClock>();
    ui.setClock(clock);
    // Sets the length directly, without the interval from the scan controller.
    ui.countDownStartWithSecounds(3);
    EXPECT_EQ(session.starts, std::vector<int>{3});
    // The elapsed times are 0.3, 2.3, 2.95 and 3.05 seconds, which leaves 2.7, 0.7 and 0.05. At
    // the fourth step the time is up.
    for (double step : {0.3, 2.0, 0.65, 0.1}) {
        clock->advance(step);
        ui.timerFireMethod();
    }
    ASSERT_EQ(session.ticks.size(), 3u) << "the tick that ends the countdown starts the scan instead";
    EXPECT_NEAR(session.ticks[0], 2.7, 1e-9);
    EXPECT_NEAR(session.ticks[1], 0.7, 1e-9);
    EXPECT_NEAR(session.ticks[2], 0.05, 1e-9);
    EXPECT_EQ(scan.m_timerScanStartRequests, 1);
    // The session is destroyed before the scan controller, which must not keep a pointer to it.
    scan.setScanSession(nullptr);
}

// The search starts the finder and then fetches its list again and again until a scanner matches
// or the passes run out. The fake finder counts the fetches, which shows when a search stopped.
TEST(WifiSearch, RunsOnAWorkerAndAnswersOnTheMainThread) {
    InMemoryMonitorConfig config;
    // The settings hold a MAC address for SN-2, so this scanner can be found even when it reports
    // another serial number.
    config.devices["SN-2"][kDevMacAddress] = "02:00:00:00:00:22";
    QVXPCController xpc;
    QVUIController ui(&config, &xpc);
    QVScanController scan(nullptr);
    ui.setScanController(&scan);
    ui.setClock(std::make_shared<qv::ManualClock>());
    // A search by serial number starts at this stored address, as startedAt shows below.
    ui.m_dictScannerInfo = {{"Ip", "127.0.0.9"}};

    // The finder's list grows pass by pass; each search counts its fetches.
    std::mutex m;
    QVariantList found;
    int fetches = 0;
    uint32_t startResult = 0;
    QStringList startedAt;
    std::vector<QVariantList> perPass;
    scan.setWifiSearch(
        [&](int mode, const QString& address, double interval, int count, bool clear) {
            // Both fake functions lock because the search calls them from its worker thread.
            std::lock_guard l(m);
            EXPECT_EQ(mode, 2);
            EXPECT_EQ(interval, 0.5);
            EXPECT_EQ(count, 3);
            EXPECT_TRUE(clear);
            startedAt << address;
            // Starting a search sets the count back, so fetches belongs to the latest search.
            fetches = 0;
            return startResult;
        },
        [&] {
            std::lock_guard l(m);
            const size_t pass = size_t(fetches++);
            // After the last list the same one is repeated, like a finder that discovers nothing
            // more. perPass must therefore hold at least one list.
            return pass < perPass.size() ? perPass[pass] : perPass.back();
        });
    auto run = [&](auto&& start) {
        // Two layers are needed: the outer one tells whether the callback has run, the inner one
        // whether a scanner was found. With one layer, a search that finds nothing would look like
        // one that has not answered yet.
        std::optional<std::optional<QVariantMap>> answer;
        bool onMain = false;
        start([&](const std::optional<QVariantMap>& r) {
            answer = r;
            onMain = QThread::currentThread() == qApp->thread();
        });
        // Checked before events are processed, so an answer given inside the starting call would
        // show up here.
        EXPECT_FALSE(answer.has_value()) << "the caller is never held up";
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_TRUE(onMain);
        return answer.value_or(std::nullopt);
    };
    const QVariantMap other{{"SerialNo", "SN-1"}, {"Ip", "127.0.0.8"}, {"ProductID", "Quvindra Falcon "}};
    const QVariantMap byMac{
        {"SerialNo", "renamed"}, {"MacAddress", "02:00:00:00:00:22"}, {"Ip", "127.0.0.9"}};
    perPass = {{}, {other}, {other, byMac}};
    auto bySerial = [&](const QString& serial) {
        return run([&](auto done) { ui.searchAndGetDeviceInfoByWifi(serial, done); });
    };
    // Matched by the stored MAC address, although the entry calls itself "renamed". It appears in
    // the third list, hence three fetches.
    EXPECT_EQ(bySerial("SN-2"), byMac);
    EXPECT_EQ(fetches, 3);
    EXPECT_EQ(startedAt.last(), "127.0.0.9");
    EXPECT_EQ(bySerial("SN-1"), other);
    EXPECT_EQ(bySerial("SN-3"), std::nullopt);
    // A serial number that does not turn up costs six fetches before the search gives up.
    EXPECT_EQ(fetches, 6);
    startResult = 0xF0000001u;
    EXPECT_EQ(bySerial("SN-1"), std::nullopt);
    // When the start fails, the list is not fetched at all.
    EXPECT_EQ(fetches, 0);
    startResult = 0;

    // By address: the first scanner there decides at once.
    const QVariantMap plover{{"SerialNo", "SN-4"}, {"Ip", "127.0.0.4"}, {"ProductID", "Quvindra Plover "}};
    const QVariantMap unknownModel{
        {"SerialNo", "SN-5"}, {"Ip", "127.0.0.4"}, {"ProductID", "Another Model   "}};
    auto byAddress = [&](const QString& address, const QString& serial) {
        return run([&](auto done) { ui.searchAndGetDeviceInfoByIP(address, serial, done); });
    };
    perPass = {{other}, {other, plover}};
    EXPECT_EQ(byAddress("127.0.0.4", QString()), plover);
    EXPECT_EQ(startedAt.last(), "127.0.0.4");
    EXPECT_EQ(byAddress("127.0.0.4", "SN-4"), plover);
    EXPECT_EQ(byAddress("127.0.0.4", "SN-9"), std::nullopt);
    // The scanner at this address shows up in the second list as SN-4. Since it is not SN-9, the
    // search ends there and does not use its remaining passes.
    EXPECT_EQ(fetches, 2);
    perPass = {{unknownModel, plover}};
    // The unknown model comes first at this address and settles the answer, although a known model
    // at the same address follows. One fetch is enough.
    EXPECT_EQ(byAddress("127.0.0.4", QString()), std::nullopt);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(byAddress("127.0.0.77", QString()), std::nullopt);
    // Nobody answers at this address; the search gives up after five fetches, one fewer than the
    // search by serial number.
    EXPECT_EQ(fetches, 5);
    const int starts = int(startedAt.size());
    EXPECT_EQ(byAddress(QString(), QString()), std::nullopt);
    // Without an address the finder is not even started.
    EXPECT_EQ(startedAt.size(), starts);

    // A plain lookup by serial number in a given list, with no search behind it.
    EXPECT_EQ(QVUIController::getDeviceInfo("SN-4", {other, plover}), plover);
    EXPECT_EQ(QVUIController::getDeviceInfo("SN-7", {other, plover}), std::nullopt);
}

// Plugging in happens on another thread, and the coordinator must still be told on the main
// thread.
TEST(ScanController, UsbArrivalReachesTheCoordinatorOnTheMainThread) {
    qv::scannersim::SimBus bus;
    InMemoryMonitorConfig config;
    QVXPCController xpc;
    QVUIController ui(&config, &xpc);
    ASSERT_EQ(ui.construct(), 0);
    QVScanController scan(&bus);
    // The two controllers know each other; the link is set in both directions before the scan
    // controller is constructed.
    scan.setUIController(&ui);
    ui.setScanController(&scan);
    ASSERT_NE(scan.usbFilter(), nullptr);
    auto scanner = std::make_shared<qv::scannersim::SimScanner>();
    // The product must be in the filter before the scanner is plugged in, so that it is recognised
    // as a sheet-fed model.
    scan.usbFilter()->add(scanner->config().productId, qv::device::QVProductFilter::Slot::SheetFed);
    ASSERT_EQ(scan.construct(), 0);
    std::vector<std::pair<QVariantMap, bool>> seen;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "Scanner Connect by USB", nullptr, [&](const qv::Notification& n) {
            // Notes the thread the observer runs on, because that is what the test is about.
            seen.emplace_back(n.userInfo, QThread::currentThread() == qApp->thread());
        });
    std::thread plugger([&] { bus.plug(scanner); });
    // The plugging thread has ended by now. The notification then arrives while waitUntil
    // processes events on the main thread.
    plugger.join();
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_TRUE(seen[0].second);
    EXPECT_EQ(seen[0].first.value("USB Device Type").toInt(), scan.m_ucHardWareType);
    // The observer writes to a local vector, so it has to be removed before the test returns.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

// The listener polls every 0.02 seconds whether the program is running, and calls back once when
// it no longer is.
TEST(SmallRecords, ListenerAndApplicationRecords) {
    int called = 0;
    bool running = true;
    QVAppRunningListener listener(
        "jp.co.quelt.QvhRegister", 0.02, [&] { ++called; }, [&](const QString&) { return running; });
    listener.startListener();
    // Three polling intervals pass with the program still running, and no call may come.
    QThread::msleep(60);
    QCoreApplication::processEvents();
    EXPECT_EQ(called, 0);
    running = false;
    ASSERT_TRUE(waitUntil([&] { return called == 1; }));
    // Three more intervals after the call: the listener has to stop by itself and not report
    // again.
    QThread::msleep(60);
    QCoreApplication::processEvents();
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(listener.isListening());

    QVExtensionApp app;
    app.setData({{"Application Bundle", "jp.example.viewer"}, {"Application Type", 1}});
    EXPECT_EQ(app.getData(),
              (QVariantMap{{"Application Bundle", "jp.example.viewer"}, {"Application Type", 1}}));

    QVApplication section;
    section.setData({{"AppSetting", 2}, {"UseAppSetting", 1}, {"SettingFile", "../../.ssh/config"}});
    // Drops the AppSetting value 2, which is not accepted, and leaves UseAppSetting alone.
    section.verifyValid();
    EXPECT_FALSE(section.appSetting.isValid());
    EXPECT_EQ(section.useAppSetting.toInt(), 1);
    EXPECT_TRUE(section.settingFileName().isEmpty()); // only a bare name is accepted
    section.settingFile = "Settings.plist";
    EXPECT_EQ(section.settingFileName(), "Settings.plist");
}

// Each step sets one more condition and leaves the earlier ones on, so a changed status proves
// that the new rule ranks above all those before it. Read from the bottom up, the steps give the
// order of the rules; moving one would lose that proof.
TEST(MonitorStatus, FirstRuleThatApplies) {
    InMemoryMonitorConfig config;
    QVScanController scan(nullptr);
    QVUIController ui(&config, nullptr);
    ui.setScanController(&scan);
    auto status = [&] {
        // Setting the fields does not change the status by itself, so it is worked out anew before
        // each reading.
        ui.updateMonitorStatus();
        return ui.m_MonitorStatus.load();
    };
    EXPECT_EQ(status(), 0u);
    ui.m_siMenuBarStatus = 1;
    EXPECT_EQ(status(), 6u);
    ui.m_siWizardStatus = 3;
    EXPECT_EQ(status(), 5u);
    ui.m_siDazuWindowStatus = 1;
    EXPECT_EQ(status(), 8u);
    ui.m_siSettingWindowStatus = 4;
    EXPECT_EQ(status(), 4u);
    ui.m_iWindowType = 10;
    EXPECT_EQ(status(), 9u);
    scan.m_bScanOrProcessing = true;
    EXPECT_EQ(status(), 12u);
    ui.m_bEScanMessageWindowOpen = true;
    EXPECT_EQ(status(), 11u);
    ui.m_bCropMessageWindowOpen = true;
    EXPECT_EQ(status(), 10u);
    ui.m_bErrorWindowOpen = true;
    EXPECT_EQ(status(), 9u);
    ui.m_bIsScanning = true;
    EXPECT_EQ(status(), 7u);
    scan.m_bAbsoluteErr = true;
    // Three rules lead to status 9: a window type of 10, an open error window and this error. The
    // number alone does not tell which one applied.
    EXPECT_EQ(status(), 9u);
}
