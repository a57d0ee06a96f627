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
