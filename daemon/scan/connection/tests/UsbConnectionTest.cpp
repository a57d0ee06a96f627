#include "ConnectionFixture.h"

#include "ModelTable.h"
#include "Reachability.h"
#include "WifiAutoConnect.h"
#include "qv/device/QVDevCtlFinch.h"

namespace qv::resident::connection::test {
namespace {

TEST(ModelTable, ProductIdsTypesClassesAndCodes) {
    struct Row {
        uint16_t pid;
        int type;
        DeviceClass cls;
    } rows[] = {{0x1096, 0, DeviceClass::Petrel},  {0x114F, 16, DeviceClass::Grebe},
                {0x132B, 16, DeviceClass::Curlew}, {0x13F4, 32, DeviceClass::Curlew},
                {0x031A, 51, DeviceClass::Falcon}, {0x128E, 40, DeviceClass::Gannet}};
    for (const Row& r : rows) {
        const auto row = modelOfProduct(r.pid);
        ASSERT_TRUE(row) << r.pid;
        EXPECT_EQ(getDeviceType(r.pid), r.type) << r.pid;
        EXPECT_EQ(row->deviceClass, r.cls) << r.pid;
    }
    EXPECT_EQ(getDeviceType(0x1999), -1);
    EXPECT_EQ(getProductIDWithHardwareType(40), 0x128E);
    EXPECT_EQ(getProductIDWithHardwareType(99), 0x1200);
    EXPECT_EQ(inUseErrorCode(17), 0xD00400A7u);
    EXPECT_EQ(inUseErrorCode(51), 0xD00400CCu);
    EXPECT_EQ(inUseErrorCode(0), 0xD00400A1u);
}

// The rows of the product filter that send raw lines have their device classes, the Finch and the
// Finchi among them.
TEST(ModelTable, RawLineModelsAreMadeForTheirRows) {
    for (const uint16_t pid : {0x1156, 0x11ED, 0x128D, 0x1200, 0x1447}) {
        const auto row = modelOfProduct(pid);
        ASSERT_TRUE(row) << pid;
        const auto device = QVUsbConnection::makeDevice(row->deviceClass, nullptr, nullptr);
        EXPECT_NE(device, nullptr) << pid;
        if (pid == 0x1200 || pid == 0x1447) {
            EXPECT_NE(dynamic_cast<device::QVDevCtlFinch*>(device.get()), nullptr) << pid;
        }
    }
}

TEST_F(ConnectionTest, ArrivalOpensTheScannerInItsSlotAndRemovalFallsBackToWifi) {
    auto sim = plug(raven());
    ASSERT_EQ(results, std::vector<uint32_t>{0});
    ASSERT_NE(connection->primary(), nullptr);
    EXPECT_TRUE(connection->primary()->DeviceOpened());
    EXPECT_EQ(connection->active(), connection->primary());
    EXPECT_EQ(connection->hardwareType(), 16);
    EXPECT_EQ(connection->connectingLocation(0), 0x14100000u);
    EXPECT_TRUE(connection->isDeviceConnected());
    EXPECT_EQ(host.reports, (std::vector<Report>{{16, true, 1}}));
    EXPECT_EQ(host.autoSleep, std::vector<int>{16});
    EXPECT_EQ(host.autoConnectStops.load(), 1);
    EXPECT_EQ(host.autoConnectStarts.load(), 0);

    // The overhead scanner goes to the second slot beside it.
    plug([] {
        scannersim::SimConfig c;
        c.productId = 0x128E;
        c.locationId = 0x14300000;
        return c;
    }());
    // One scanner at a time: the overhead one is refused as a second device.
    EXPECT_EQ(connection->overhead(), nullptr);
    EXPECT_EQ(connection->multiDevError(), 1);

    bus.unplug(sim);
    EXPECT_FALSE(connection->primary()->DeviceOpened());
    EXPECT_EQ(connection->connectingLocation(0), 0u);
    EXPECT_FALSE(connection->isDeviceConnected());
    EXPECT_TRUE(connection->devicePowerOff());
    EXPECT_EQ(host.reports.back(), (Report{16, false, 1}));
    EXPECT_EQ(host.autoConnectStarts.load(), 1);
}

TEST_F(ConnectionTest, OverheadScannerLivesInTheSecondSlot) {
    scannersim::SimConfig c;
    c.productId = 0x128E;
    c.locationId = 0x14300000;
    plug(c);
    ASSERT_NE(connection->overhead(), nullptr);
    EXPECT_EQ(connection->primary(), nullptr);
    EXPECT_TRUE(connection->overhead()->DeviceOpened());
    EXPECT_EQ(connection->connectingLocation(1), 0x14300000u);
    EXPECT_EQ(connection->hardwareType(), 40);
    EXPECT_EQ(host.reports, (std::vector<Report>{{40, true, 1}}));
}

TEST_F(ConnectionTest, UnknownProductIdChangesNoSlotAndStartsTheAutoConnect) {
    scannersim::SimConfig c;
    c.productId = 0x1999;
    plug(c);
    EXPECT_EQ(results, std::vector<uint32_t>{kConnGeneralFailure});
    EXPECT_EQ(connection->primary(), nullptr);
    EXPECT_EQ(connection->active(), nullptr);
    EXPECT_TRUE(host.reports.empty());
    EXPECT_EQ(host.autoConnectStarts.load(), 1);
}

TEST_F(ConnectionTest, SecondScannerIsRefusedAndAWifiScannerHearsOfIt) {
    // A Wi-Fi scanner is the open primary device.
    host.wifiOpen = true;
    plug(raven());
    plug(falcon());
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(connection->primary(), nullptr);
    EXPECT_EQ(connection->multiDevError(), 1);
    // Only the first refused scanner is announced to the Wi-Fi side.
    EXPECT_EQ(host.usbAddNotices, std::vector<uint16_t>{0x132B});
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(ConnectionTest, BusyOpenIsRetriedFiveTimesHalfASecondApart) {
    auto sim = std::make_shared<scannersim::SimScanner>(raven(), &clock);
    sim->setBusyOpens(3);
    const uint64_t before = clock.nowMicros();
    bus.plug(sim);
    // The arrival answers at once; the retries run from timers of the main thread.
    EXPECT_EQ(results, std::vector<uint32_t>{0});
    EXPECT_FALSE(connection->primary()->DeviceOpened());
    EXPECT_TRUE(connection->openRetryPending());
    EXPECT_EQ(host.fireTimers(clock), 3);
    EXPECT_TRUE(connection->primary()->DeviceOpened());
    EXPECT_FALSE(connection->openRetryPending());
    EXPECT_EQ(sim->busyOpenAnswers(), 3);
    EXPECT_GE(clock.nowMicros() - before, 3 * 500'000u);
    EXPECT_TRUE(host.codes().empty());
    EXPECT_EQ(host.reported(), (std::vector<Report>{{16, true, 1}}));
}

TEST_F(ConnectionTest, AScannerUnpluggedWhileItsOpenWaitsIsNotOpenedLater) {
    auto sim = std::make_shared<scannersim::SimScanner>(raven(), &clock);
    sim->setBusyOpens(-1);
    bus.plug(sim);
    ASSERT_TRUE(connection->openRetryPending());
    bus.unplug(sim);
    sim->setBusyOpens(0);
    host.fireTimers(clock);
    EXPECT_FALSE(connection->primaryOpen());
    const std::vector<uint32_t> codes = host.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0xD00400A3u), 0)
        << "no in-use report for a scanner that left";
    EXPECT_EQ(sim->busyOpenAnswers(), 1) << "no retry reached the scanner";
}

TEST_F(ConnectionTest, ScannerHeldByAnotherProgramGetsTheModelsInUseCode) {
    auto sim = std::make_shared<scannersim::SimScanner>(falcon(), &clock);
    sim->setBusyOpens(-1);
    bus.plug(sim);
    EXPECT_EQ(host.fireTimers(clock), QVUsbConnection::kOpenRetries);
    EXPECT_EQ(sim->busyOpenAnswers(), 1 + QVUsbConnection::kOpenRetries);
    EXPECT_EQ(host.codes(), std::vector<uint32_t>{0xD00400A7u});
    EXPECT_EQ(host.monitor, 9);
    EXPECT_TRUE(connection->otherUsedErrOccur());
    EXPECT_TRUE(connection->devicePowerOff());
    EXPECT_EQ(host.autoConnectStarts.load(), 1);

    // While a scanner stays held, another one that opens is undone and reported the same way.
    host.monitor = 0;
    plug(raven(0x14500000));
    EXPECT_EQ(results.back(), kConnOpenFailed);
    EXPECT_FALSE(connection->primary()->DeviceOpened());
    EXPECT_EQ(host.codes().back(), 0xD00400A3u);

    // Its removal forgets it, and the next scanner opens.
    bus.unplug(sim);
    EXPECT_FALSE(connection->hasOtherUsedLocations());
}

TEST_F(ConnectionTest, CloudCapableScannerIsHandedOverWhileTheCloudModeIsOn) {
    host.cloud = 1;
    host.cloudEnabled = true;
    auto sim = plug(raven());
    EXPECT_FALSE(connection->primary()->DeviceOpened());
    EXPECT_EQ(connection->cloudDeviceLocation(), 0x14100000u);
    EXPECT_EQ(connection->connectingLocation(0), 0u);
    EXPECT_EQ(host.reports, (std::vector<Report>{{16, false, 2}}));
    // While it is handed over no other scanner is taken.
    plug(falcon());
    EXPECT_EQ(connection->multiDevError(), 1);
    EXPECT_FALSE(connection->primary()->DeviceOpened());

    // The cloud mode ends: the scanner, still attached, is taken back.
    host.cloud = 0;
    connection->qCloudModeDidChanged(false);
    EXPECT_EQ(connection->cloudDeviceLocation(), 0u);
    EXPECT_TRUE(connection->primary()->DeviceOpened());
    EXPECT_EQ(connection->connectingLocation(0), 0x14100000u);
    EXPECT_EQ(host.reports.back(), (Report{16, true, 1}));
}

TEST_F(ConnectionTest, HandedOverScannerThatIsUnpluggedIsReportedFree) {
    host.cloud = 1;
    host.cloudEnabled = true;
    auto sim = plug(raven());
    ASSERT_EQ(connection->cloudDeviceLocation(), 0x14100000u);
    const int starts = host.autoConnectStarts;
    bus.unplug(sim);
    EXPECT_EQ(connection->cloudDeviceLocation(), 0u);
    EXPECT_EQ(host.reports.back(), (Report{16, false, 1}));
    EXPECT_EQ(host.autoConnectStarts.load(), starts + 1);
}

TEST_F(ConnectionTest, RefusedArrivalIsDeferred) {
    host.canAdd = false;
    plug(raven());
    EXPECT_EQ(connection->primary(), nullptr);
    EXPECT_TRUE(connection->needDeviceChangeByManyScanner());
}

TEST_F(ConnectionTest, LosingTheNetworkLetsTheWifiSideGoAndRegainingItSearchesAgain) {
    QVReachability reach(*connection, host);
    host.stored = {{wifikey::kScannerInfo,
                    QVariantMap{{wifikey::kName, "desk"}, {wifikey::kProductID, "Quvindra Robin  "}}}};
    // A mobile device held the Wi-Fi scanner: the user interface hears it is free.
    host.mobile = true;
    reach.updateInterfaceWithReachability(QVReachability::kNotReachable);
    EXPECT_TRUE(reach.networkCutOff());
    EXPECT_EQ(host.autoConnectStops.load(), 1);
    ASSERT_EQ(host.wifiReports.size(), 1u);
    EXPECT_EQ(host.wifiReports[0].value(wifikey::kDeviceInfoHardwareType).toInt(), 32);
    EXPECT_EQ(host.wifiReports[0].value(wifikey::kDeviceInfoStatus).toInt(), 1);
    EXPECT_FALSE(host.mobile);

    // An open Wi-Fi scanner is disconnected.
    host.wifiOpen = true;
    reach.updateInterfaceWithReachability(QVReachability::kNotReachable);
    EXPECT_EQ(host.wifiDisconnects.size(), 1u);

    // Back: the auto-connect starts only without an open scanner.
    reach.updateInterfaceWithReachability(QVReachability::kReachableViaWiFi);
    EXPECT_FALSE(reach.networkCutOff());
    EXPECT_EQ(host.autoConnectStarts.load(), 0);
    host.wifiOpen = false;
    reach.updateInterfaceWithReachability(QVReachability::kReachableViaWiFi);
    EXPECT_EQ(host.autoConnectStarts.load(), 1);

    // With a USB scanner open nothing is let go.
    plug(raven());
    reach.updateInterfaceWithReachability(QVReachability::kNotReachable);
    EXPECT_TRUE(connection->primary()->DeviceOpened());
    EXPECT_EQ(host.wifiDisconnects.size(), 1u);
}

} // namespace
} // namespace qv::resident::connection::test
