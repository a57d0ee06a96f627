/*
 * Puts sleep, wake and session changes, announced by a simulated logind on a system bus, to the
 * power handler and checks what becomes of an open scanner. The handler works on its own thread,
 * so a test sends a signal, waits until the handler's counter has moved, and then looks at the
 * connection. Reports to the host are read after its main queue has been drained. Two further
 * tests cover the auto-connect timer on the Qt event loop and the power settings sent to the
 * scanner.
 */
#include "ConnectionFixture.h"

#include "PowerHandler.h"
#include "PowerSettings.h"
#include "WifiAutoConnect.h"

#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/FakeLogind.h"

namespace qv::resident::connection::test {
namespace {

// GoogleTest runs this once before the first test, so the bus is there when a fixture constructs
// its FakeLogind member. It also takes ownership of the object registered below. A fatal failure
// here keeps the tests from running.
struct SystemBusEnvironment : ::testing::Environment {
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    }
};
::testing::Environment* const kSystemBus = ::testing::AddGlobalTestEnvironment(new SystemBusEnvironment);

// Waits on real time, not on the test's clock, because the work it waits for happens on another
// thread. The condition is tried before the deadline is looked at, and a true one returns at once;
// the 60 seconds are spent only on a failure.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct PowerTest : ConnectionTest {
    qv::testing::FakeLogind logind;
    std::unique_ptr<QVPowerHandler> power;
    std::shared_ptr<scannersim::SimScanner> sim;

    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_TRUE(logind.isValid());
        sim = plug(raven());
        // The handler is to start over a scanner that is already open; otherwise the checks for a
        // released scanner would pass without a release.
        ASSERT_TRUE(connection->primary() && connection->primary()->DeviceOpened());
        power = std::make_unique<QVPowerHandler>(*connection, host, &clock);
        ASSERT_TRUE(power->CreateSystemPowerThread());
    }
    void TearDown() override {
        // The handler holds a reference to the connection, so it must be gone before the base
        // class tears the connection down.
        power.reset();
        ConnectionTest::TearDown();
    }
    void sleepAndWait() {
        // The target is taken before the signal is sent, so a sleep handled very quickly is not
        // missed. Waiting for exactly one more also fails if the counter runs past it.
        const uint64_t n = power->sleepsHandled() + 1;
        logind.prepareForSleep(true);
        ASSERT_TRUE(eventually([&] { return power->sleepsHandled() == n; }));
    }
    void wakeAndWait() {
        const uint64_t n = power->wakesHandled() + 1;
        logind.prepareForSleep(false);
        ASSERT_TRUE(eventually([&] { return power->wakesHandled() == n; }));
    }
    // The batch mode last sent to the scanner (4 begin, 5 end).
    int lastBatchMode() const {
        const auto list = sim->lastDataOut(0x15);
        // The mode is byte 6 of the data sent with command 0x15. -1 means that none was sent, or
        // one too short to hold it.
        return list.size() > 6 ? list[6] : -1;
    }
};

TEST_F(PowerTest, SleepWaitsForTheDaemonAndIsRefusedDuringAScan) {
    // The delay inhibitor is held from the start, and the scan adds a block inhibitor beside it.
    // Ending the scan must give back the block alone.
    EXPECT_EQ(logind.activeInhibitors("delay"), 1);
    power->setScanRunning(true);
    EXPECT_EQ(logind.activeInhibitors("block"), 1);
    power->setScanRunning(true); // one inhibitor per scan
    EXPECT_EQ(logind.inhibitorsTaken("block"), 1);
    power->setScanRunning(false);
    // Polled, because the release may reach logind after setScanRunning has returned.
    EXPECT_TRUE(eventually([&] { return logind.activeInhibitors("block") == 0; }));
    EXPECT_EQ(logind.activeInhibitors("delay"), 1);
}

TEST_F(PowerTest, SleepReleasesTheScannerAndTheWakeBringsItBack) {
    // The setup may already have stopped the auto-connect, so the test looks for growth over this
    // value.
    const int stops = host.autoConnectStops;
    sleepAndWait();
    EXPECT_FALSE(connection->primary()->DeviceOpened());
    EXPECT_TRUE(connection->devicePowerOff());
    EXPECT_TRUE(power->deviceNotConnectBySleep());
    EXPECT_GT(host.autoConnectStops.load(), stops);
    // The sleep goes on once the daemon let go of its inhibitor.
    EXPECT_TRUE(eventually([&] { return logind.activeInhibitors("delay") == 0; }));
    // The report is delivered through the host's main queue; without draining it, back() could
    // still show an older one.
    ASSERT_TRUE(host.drainMain());
    EXPECT_EQ(host.reported().back(), (Report{16, false, 1}));

    wakeAndWait();
    // The inhibitor is taken again after the wake, so that the next sleep waits for the daemon
    // too.
    EXPECT_TRUE(eventually([&] { return logind.activeInhibitors("delay") == 1; }));
    ASSERT_TRUE(host.drainMain());
    // The scanner is still attached: its arrival is replayed and it opens again.
    EXPECT_TRUE(connection->primary()->DeviceOpened());
    EXPECT_EQ(host.reported().back(), (Report{16, true, 1}));
    EXPECT_FALSE(connection->flags(0).asleep);
}

TEST_F(PowerTest, AKeptScannerOnlyEndsItsJobAndIsCheckedAfterTheWake) {
    // The host now asks for the scanner to be kept, so the sleep marks it asleep but leaves it
    // open.
    host.releaseForSleep = false;
    sleepAndWait();
    EXPECT_TRUE(connection->primary()->DeviceOpened());
    EXPECT_TRUE(connection->flags(0).asleep);

    wakeAndWait();
    EXPECT_TRUE(connection->primary()->DeviceOpened());
    // The check after the wake leaves the scanner in a batch, which shows both in the device
    // object and in the last mode sent, 4.
    EXPECT_TRUE(connection->primary()->BatchMode());
    EXPECT_EQ(lastBatchMode(), 4);
    EXPECT_FALSE(connection->flags(0).asleep);
    EXPECT_TRUE(connection->flags(0).woke);

    // Now in a batch, the next sleep ends it.
    sleepAndWait();
    EXPECT_FALSE(connection->primary()->BatchMode());
    EXPECT_EQ(lastBatchMode(), 5);
    EXPECT_TRUE(connection->primary()->DeviceOpened());
}

TEST_F(PowerTest, AScannerThatFailsItsWakeCheckIsDropped) {
    host.releaseForSleep = false;
    sleepAndWait();
    // Set after the sleep, so that it is the wake check that meets the busy scanner. Two minutes
    // in 3 ms steps are about 40,000 polls, far fewer than the million set here, so the check runs
    // out of time before the scanner turns ready.
    sim->setUnitBusyPolls(1000000);
    // The check after the wake polls the busy scanner for two minutes of the test's clock in 3 ms
    // steps, each of which gives the processor away: on a loaded machine that alone took minutes.
    // The clock is moved on while the check polls.
    const uint64_t n = power->wakesHandled() + 1;
    // wakeAndWait would not do here, because its wait does not move the clock.
    logind.prepareForSleep(false);
    ASSERT_TRUE(eventually([&] {
        // The condition moves the clock by a second each time it is tried, so about 120 tries use
        // up the two minutes.
        clock.advance(1.0);
        return power->wakesHandled() == n;
    }));
    ASSERT_TRUE(host.drainMain());
    EXPECT_FALSE(connection->primary()->DeviceOpened());
    EXPECT_EQ(host.reported().back(), (Report{16, false, 1}));
}

TEST_F(PowerTest, AnotherUsersSessionTakesTheScannerAwayAndTheReturnBringsItBack) {
    // Checked first, since a handler that does not follow the session would not react to the
    // changes below.
    ASSERT_TRUE(power->followsSession());
    logind.setSessionActive(false);
    ASSERT_TRUE(host.drainMain());
    EXPECT_FALSE(connection->currentUser());
    EXPECT_FALSE(connection->primary()->DeviceOpened());
    EXPECT_EQ(host.reported().back(), (Report{16, false, 1}));

    logind.setSessionActive(true);
    ASSERT_TRUE(host.drainMain());
    EXPECT_TRUE(connection->currentUser());
    EXPECT_TRUE(connection->primary()->DeviceOpened());
    EXPECT_EQ(host.reported().back(), (Report{16, true, 1}));
}

TEST_F(PowerTest, ASessionSwitchDuringAScanKeepsTheScanner) {
    // A set monitor stands for a running scan. The handler is called directly, so no signal has to
    // be waited for: the user counts as away, but the scanner stays open.
    host.monitor = 7;
    power->switchHandler(false);
    EXPECT_FALSE(connection->currentUser());
    EXPECT_TRUE(connection->primary()->DeviceOpened());
}

// The auto-connect on the event loop's timers: a tick that connects stops its own timer.
class OneScannerHost : public WifiAutoConnectHost {
public:
    QVariantMap scanner{{"Name", "desk"},
                        {"ProductID", "Quvindra Falcon "},
                        {"MacAddress", "02:00:00:00:00:07"},
                        {"Ip", "127.0.0.7"},
                        {"SerialNo", "FA1"},
                        {"DeviceStatus", 1}};
    int connects = 0;
    bool open = false;
    bool startSearch(int, const QString&, double, int, bool) override { return true; }
    // The search result is the same record that the test passes as the wanted scanner, so the
    // first look at the results can match.
    QVariantList foundScanners() override { return {scanner}; }
    bool activeDeviceOpen() override { return open; }
    uint32_t deviceChangeForWifi(bool, const QVariantMap&, const QString&) override {
        ++connects;
        // From here on activeDeviceOpen answers true, as it would after a real connection.
        open = true;
        return 0;
    }
};

TEST(AutoConnectOnTheEventLoop, AConnectingTickStopsItsOwnTimer) {
    OneScannerHost host;
    QVWifiAutoConnect loop(host);
    loop.doTryAutoConnectWifiScanner({{wifikey::kScannerInfo, host.scanner},
                                      {wifikey::kScannerPSW, ""},
                                      {wifikey::kSpecifiedIP, 0},
                                      {wifikey::kAutoConnect, 1}},
                                     true, 0);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return host.connects == 1; }, 10000));
    EXPECT_FALSE(loop.running());
    // Gives a timer that was left running the chance to fire; the count must still be 1
    // afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.connects, 1);
}

TEST_F(PowerTest, ScannerPowerSettingsGoToTheModelThatTakesThem) {
    QVDevicePowerSettings settings(*connection, host, &clock);
    // The auto power-off after 240 minutes (code 16), then switched off (bit 7).
    EXPECT_EQ(settings.setDeviceShouldSleep(true, 240, 0), 0);
    EXPECT_EQ(sim->powerOffValue(), 16);
    EXPECT_EQ(settings.setDeviceShouldSleep(false, 240, 16), 0);
    // 0x90 is 0x80 | 0x10: the switch-off bit set over the same code 16.
    EXPECT_EQ(sim->powerOffValue(), 0x90);
    // Another type is not this scanner: nothing is sent.
    EXPECT_EQ(settings.setDeviceShouldSleep(true, 15, 17), 0);
    // The call returned 0 although nothing was sent, so a 0 does not prove that the scanner took
    // the value. The unchanged 0x90 does show that it was left alone.
    EXPECT_EQ(sim->powerOffValue(), 0x90);
    EXPECT_EQ(settings.setBatteryShouldSave(true, 20, 16), 0);
    EXPECT_EQ(sim->batterySaveValue(), 20);

    // The countdown restarts with a batch start and end.
    const auto batches = [&] {
        // Counts the commands whose first byte is 0x15, the one that carries both the begin and
        // the end of a batch.
        int n = 0;
        for (const auto& cdb : sim->cdbs())
            if (cdb[0] == 0x15) ++n;
        return n;
    };
    // Earlier traffic may hold such commands already, so the difference counts: one begin and one
    // end make 2.
    int before = batches();
    EXPECT_EQ(settings.ResetPowerOffTimer(16), 0);
    EXPECT_EQ(batches() - before, 2);
    EXPECT_EQ(settings.ResetPowerOffTimer(17), 0); // no such scanner
    // The lock is given back on every path.
    ASSERT_EQ(connection->primary()->Driver()->LockDevice(), 0u);
    connection->primary()->Driver()->UnlockDevice();
}

} // namespace
} // namespace qv::resident::connection::test
