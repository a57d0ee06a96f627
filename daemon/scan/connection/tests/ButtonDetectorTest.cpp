#include "ConnectionFixture.h"

#include "ButtonDetector.h"
#include "SettingCommands.h"

namespace qv::resident::connection::test {
namespace {

using scannersim::CallFault;
using scannersim::FaultHook;
using scannersim::PipeSel;

struct ButtonTest : ConnectionTest {
    std::shared_ptr<scannersim::SimScanner> sim;
    void SetUp() override {
        ConnectionTest::SetUp();
        sim = plug(raven());
        ASSERT_TRUE(connection->primary() && connection->primary()->DeviceOpened());
    }
    void stall(int reads) {
        for (int i = 0; i < reads; ++i)
            sim->addFault(FaultHook{PipeSel::In, 0, CallFault::Stall, 1});
    }
    bool waitRounds(QVButtonDetector& d, uint64_t n) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (d.rounds() < n) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(ButtonTest, PressReachesTheScanController) {
    QVButtonDetector detector(*connection, host, &clock);
    ASSERT_EQ(detector.CreateButtonDetectorThread(), 0u);
    sim->pressScanButton();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (scanHost.clicks == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    detector.stop();
    EXPECT_GE(scanHost.clicks.load(), 1);
}

TEST_F(ButtonTest, TwentyStalledReadsInARowDropTheDevice) {
    QVButtonDetector detector(*connection, host, &clock);
    // 19 stalls, then good reads: the count starts again.
    stall(QVButtonDetector::kDefaultUsbErrorTimes - 1);
    ASSERT_EQ(detector.CreateButtonDetectorThread(), 0u);
    ASSERT_TRUE(waitRounds(detector, 40));
    EXPECT_TRUE(host.codes().empty());
    EXPECT_TRUE(connection->primary()->DeviceOpened());

    stall(QVButtonDetector::kDefaultUsbErrorTimes);
    ASSERT_TRUE(host.drainMain());
    detector.stop();
    EXPECT_EQ(host.codes(), std::vector<uint32_t>{kConnDeviceTimeOut});
    EXPECT_FALSE(connection->primary()->DeviceOpened());
    EXPECT_TRUE(connection->hasErrorLocation(0x14100000));
    EXPECT_EQ(host.reports.back(), (Report{16, false, 1}));
}

TEST_F(ButtonTest, SettingCommandsAndTheButtonPollTakeTurnsOnTheScanner) {
    // The main thread's setting commands and the button thread's polls exchange commands with the
    // one scanner; each holds the device lock for its whole exchange, so no two interleave (the
    // thread checker of the `tsan` run reports any that did).
    QVButtonDetector detector(*connection, host, &clock);
    QVSettingCommands settings(*connection, nullptr, &clock);
    ASSERT_EQ(detector.CreateButtonDetectorThread(), 0u);
    const uint64_t first = detector.rounds();
    // The manual clock runs a lock's bounded wait out at once: a command that met the button
    // thread's exchange may answer busy, never anything else, and fifty of them go through.
    // On a loaded machine the button thread may wait long for its turn: the bound is a deadline,
    // never a count of commands.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int done = 0;
    for (int i = 0; done < 50 || detector.rounds() < first + 50; ++i) {
        bool supported = true;
        const uint32_t rc = settings.DoGetDeviceSupportsQCloudStatus(&supported);
        if (rc != kConnLockBusy) {
            ASSERT_EQ(rc, 0u) << "command " << i;
            ++done;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the button thread made no rounds";
        std::this_thread::yield();
    }
    detector.stop();
    EXPECT_TRUE(connection->primary()->DeviceOpened());
    EXPECT_TRUE(host.codes().empty());
}

TEST_F(ButtonTest, NoDeviceModeEndsTheThreadAtOnce) {
    QVButtonDetector detector(*connection, host, &clock);
    ASSERT_EQ(detector.CreateButtonDetectorThread(true), 0u);
    detector.stop();
    EXPECT_EQ(detector.rounds(), 0u);
}

} // namespace
} // namespace qv::resident::connection::test
