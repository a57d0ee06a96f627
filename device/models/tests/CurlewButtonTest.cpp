#include "CurlewFixture.h"
#include "FalconFixture.h"

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

// The session side the watch posts its notices to and asks.
struct WatchHost : PanelHost {
    bool checkCanDeviceAdd() override { return canAdd; }
    void updateDeviceConnected() override { ++connectedUpdates; }
    bool continueScanWindowOpen() override { return continueWindow; }
    int scanIntValue(int type) override { return type == 12 ? scanValue12 : 0; }
    std::optional<std::string> profileCommonKeyText(int key) override {
        return key == 24 ? std::optional<std::string>(profileId) : std::nullopt;
    }
    std::string profileId;
    bool canAdd = true, continueWindow = false;
    int scanValue12 = 0;
    int connectedUpdates = 0;
};

struct CurlewWatch : ::testing::Test {
    qv::ManualClock clock;
    SimBus bus;
    WatchHost host;
    std::shared_ptr<SimScanner> sim;
    std::unique_ptr<QVUSBDriver> driver;
    std::unique_ptr<QVDevCtlCurlew> dev;
    void TearDown() override {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
    }
    void openAs(SimConfig cfg) {
        plugCurlew(cfg, bus, host, clock, sim, driver, dev);
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
        dev->SetPowerOffTimerArmed(true);
    }
    bool poll() {
        bool pressed = false;
        EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
        return pressed;
    }
    std::vector<bool> occupyNotices() {
        std::vector<bool> v;
        for (const auto& n : host.notes)
            if (n.name == panelnotes::DeviceChangeOccupy)
                v.push_back(n.info[panelnotes::IsDeviceConnect].toBool());
        return v;
    }
};

} // namespace

TEST_F(CurlewWatch, EachOccupancyChangeIsPostedOnce) {
    openAs(ravenConfig());
    poll();
    EXPECT_TRUE(occupyNotices().empty());
    sim->setHardwareStatusByte(16, 0x40 | 0x20); // occupied by another connection (detail 1)
    poll();
    poll();
    EXPECT_EQ(occupyNotices(), (std::vector<bool>{false}));
    sim->setHardwareStatusByte(16, 0x40 | 0x10); // still occupied, by someone else
    poll();
    poll();
    EXPECT_EQ(occupyNotices(), (std::vector<bool>{false, false}));
    sim->setHardwareStatusByte(16, 0); // released
    poll();
    poll();
    EXPECT_EQ(occupyNotices(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(host.count("Do Firm Update"), 1u);

    dev->SetPowerOffTimerArmed(false); // occupancy is not followed while the timer is off
    sim->setHardwareStatusByte(16, 0x40 | 0x20);
    poll();
    EXPECT_EQ(occupyNotices().size(), 3u);
}

TEST_F(CurlewWatch, ScanButtonCountsOnlyWhileNobodyElseHoldsTheScanner) {
    openAs(ravenConfig());
    sim->pressScanButton();
    EXPECT_TRUE(poll());
    EXPECT_EQ(host.clicks, 1);
    sim->setHardwareStatusByte(16, 0x40);
    poll();
    sim->pressScanButton();
    EXPECT_FALSE(poll());
    sim->setHardwareStatusByte(16, 0x04); // the cloud service asks for the scanner
    poll();
    sim->pressScanButton();
    EXPECT_FALSE(poll());
    EXPECT_EQ(host.clicks, 1);
}

TEST_F(CurlewWatch, RobinReportsItsBatteryEveryTenthPollAndSleepWhileArmed) {
    openAs(robinConfig());
    sim->setHardwareStatusByte(17, 0x80 | 0x40 | 0x10); // battery present, charging, battery sleep
    sim->setHardwareStatusByte(18, 42);
    for (int i = 0; i < 11; ++i)
        poll();
    ASSERT_EQ(host.count("Robin Battery Low"), 2u) << "the first poll after opening and the eleventh";
    const auto& note = host.notes.front();
    EXPECT_EQ(note.info["robin_battery_status"].toInt(), 4);
    EXPECT_EQ(note.info["robin_battery_power"].toInt(), 42);
    EXPECT_EQ(host.count("DevBatterySleep"), 11u);

    // The continue-scan window takes an inserted sheet as an automatic feed.
    host.continueWindow = true;
    EXPECT_FALSE(poll());
    EXPECT_EQ(host.autoFeeds, 0) << "no sheet inserted";
    sim->addSheet(Sheet{});
    EXPECT_TRUE(poll());
    EXPECT_EQ(host.autoFeeds, 1);
}

TEST_F(CurlewWatch, HarrierBatchPagesNameTheProfileOrTheConnector) {
    openAs(curlewConfig(794, "Quvindra Harrier"));
    host.profileId = "ABCD0102030405060708"; // 20 characters: 4 in the first value, 16 in the second
    host.connector = {{"local_id", "ABCDEF0123"}, {"account_id", "0A0B"}};
    ASSERT_EQ(dev->DoBatch(false), QV_OK);
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    const std::vector<uint8_t> plain = sim->lastDataOut(0x15);
    const std::vector<uint8_t> expectPlain = {0, 0, 0,    0,    0x2C, 0x12, 4, 0, 0, 0, 0, 0,
                                              0, 0, 0xAB, 0xCD, 1,    2,    3, 4, 5, 6, 7, 8};
    EXPECT_EQ(plain, expectPlain);

    dev->SetBatchReasons(false, false, true); // the cloud reason
    ASSERT_EQ(dev->DoBatch(false), QV_OK);
    const std::vector<uint8_t> withReason = sim->lastDataOut(0x15);
    ASSERT_EQ(withReason.size(), 42u);
    EXPECT_EQ(std::vector<uint8_t>(withReason.begin() + 4, withReason.begin() + 10),
              (std::vector<uint8_t>{0x27, 0x24, 0, 0, 0, 2}));
    EXPECT_EQ(std::vector<uint8_t>(withReason.begin() + 10, withReason.begin() + 18),
              (std::vector<uint8_t>{0, 0, 0, 0xAB, 0xCD, 0xEF, 0x01, 0x23}));
    EXPECT_EQ(withReason[32], 0x0A);
    EXPECT_EQ(withReason[33], 0x0B);
    EXPECT_EQ(sim->cdbs().back()[0], 0x15);
}
