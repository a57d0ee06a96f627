/*
 * Checks how arrivals and removals on a simulated USB bus become device records, driver
 * assignments and connect callbacks. The client matches an arrival by vendor and product, hands
 * the scanner to the sheet-fed or overhead driver and calls the host, which logs the change for
 * the test to read. Nothing is reported until Initialize() has run; it also picks up scanners that
 * are already plugged in. Tests set host.connected0 themselves, since the client asks the host
 * which location is in use.
 */
#include "FakeHost.h"

#include "qv/device/QVDevTypes.h"
#include "qv/device/QVIOServiceClient.h"
#include "qv/scannersim/ScannerSim.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qv;
using namespace qv::device;
using namespace qv::scannersim;

namespace {

constexpr uint16_t kPetrel = 0x1096;

struct DeviceListFixture : ::testing::Test {
    // Order matters: the drivers and the client refer to the members above them. Destruction runs
    // backwards, so the client goes first and the bus, host and clock outlive their users.
    qv::ManualClock clock;
    SimBus bus;
    devtest::FakeHost host;
    QVUSBDriver sheetFed{bus, &host, &clock};
    QVUSBDriver overhead{bus, &host, &clock};
    std::unique_ptr<QVIOServiceClient> client;

    void SetUp() override {
        QVProductFilter filter;
        filter.add(kPetrel, QVProductFilter::Slot::SheetFed); // the older families are not in the table
        // Only built here. Tests call Initialize() themselves, so they can first prepare the host
        // or plug in a scanner.
        client = std::make_unique<QVIOServiceClient>(
            bus, host, &sheetFed, &overhead, [this](bool c, QVUSBDriver* d) { host.deviceChange(c, d); },
            filter);
    }
    // Makes a scanner without plugging it in. The caller keeps the pointer when it needs to unplug
    // the same one later.
    std::shared_ptr<SimScanner> scanner(uint32_t location, uint16_t product = kPetrel) {
        SimConfig cfg;
        cfg.locationId = location;
        cfg.productId = product;
        return std::make_shared<SimScanner>(cfg, &clock);
    }
};

} // namespace

TEST_F(DeviceListFixture, ArrivalGivesARecordAndTheConnectCallback) {
    auto s = scanner(0x14100000);
    bus.plug(s); // present before the watch starts
    ASSERT_EQ(client->Initialize(), QV_OK);
    auto changes = host.changesCopy();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].connected);
    EXPECT_EQ(changes[0].driver, &sheetFed);
    EXPECT_EQ(sheetFed.ProductID(), kPetrel);
    EXPECT_EQ(sheetFed.VendorID(), 0x2F1A);
    EXPECT_EQ(sheetFed.LocationID(), 0x14100000u);
    const auto list = client->GetUSBDeviceArray();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].serial, 1u);
    EXPECT_EQ(list[0].productId, kPetrel);
    EXPECT_EQ(sheetFed.OpenDevice(), QV_OK) << "the ids and location suffice to open it";
}

TEST_F(DeviceListFixture, ForeignAndUnknownDevicesAreIgnoredAndAnUnknownScannerIsReported) {
    ASSERT_EQ(client->Initialize(), QV_OK);
    // Carries a product id the filter knows, so only the vendor can be the reason it is ignored.
    bus.plugForeign(0x046D, kPetrel, 0x11000000); // another vendor
    bus.plug(scanner(0x12000000, 0x7777));        // the line's vendor, unknown product
    EXPECT_TRUE(host.changesCopy().empty());
    EXPECT_TRUE(client->GetUSBDeviceArray().empty());
    // Only the line's scanner is reported to the daemon, which tells the user it is not used.
    EXPECT_EQ(host.unknownProductsCopy(), std::vector<uint16_t>{0x7777});
}

TEST_F(DeviceListFixture, OverheadProductsGoToTheSecondDriver) {
    ASSERT_EQ(client->Initialize(), QV_OK);
    // The filter holds only kPetrel, so 4750 is recognised without an entry there.
    bus.plug(scanner(0x13000000, 4750));
    auto changes = host.changesCopy();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].driver, &overhead);
    EXPECT_EQ(overhead.ProductID(), 4750);
}

TEST_F(DeviceListFixture, SecondScannerLeavesTheOpenDriverAlone) {
    ASSERT_EQ(client->Initialize(), QV_OK);
    bus.plug(scanner(0x14100000));
    ASSERT_EQ(sheetFed.OpenDevice(), QV_OK);
    // Marks slot 0 as taken before the second scanner arrives. That scanner then gets a record,
    // but the driver keeps its location and stays open.
    host.connected0 = 0x14100000;
    bus.plug(scanner(0x14200000));
    EXPECT_EQ(sheetFed.LocationID(), 0x14100000u);
    EXPECT_TRUE(sheetFed.IsValid());
    EXPECT_EQ(client->GetUSBDeviceArray().size(), 2u);
    // Asking for the connected scanner again is refused.
    QV_REG_DEVICE rec;
    // Only the location is filled in, so the lookup has nothing else to go by.
    rec.locationId = 0x14100000;
    EXPECT_EQ(client->AddDeviceForDeviceList(rec), QV_ERR_NO_MATCHING_DEVICE);
    rec.locationId = 0x14200000;
    EXPECT_EQ(client->AddDeviceForDeviceList(rec), QV_OK);
}

TEST_F(DeviceListFixture, RemovalGivesTheDisconnectCallbackWithTheRemovedFlag) {
    ASSERT_EQ(client->Initialize(), QV_OK);
    auto s = scanner(0x14100000);
    bus.plug(s);
    host.connected0 = 0x14100000;
    bus.unplug(s);
    auto changes = host.changesCopy();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].connected);
    EXPECT_EQ(changes[1].driver, &sheetFed);
    EXPECT_TRUE(changes[1].removedFlag) << "set while the callback runs";
    EXPECT_EQ(changes[1].location, 0x14100000u);
    // The flag is already down again here. The true above is the copy FakeHost took during the
    // callback.
    EXPECT_FALSE(sheetFed.Removed());
    EXPECT_TRUE(client->GetUSBDeviceArray().empty());
}

TEST_F(DeviceListFixture, ReappearanceWithoutRemovalReconnects) {
    ASSERT_EQ(client->Initialize(), QV_OK);
    auto s = scanner(0x14100000);
    bus.plug(s);
    host.connected0 = 0x14100000;
    // The same port reports a new arrival without a removal notice in between.
    client->DeviceAdded(1, bus.enumerate());
    auto changes = host.changesCopy();
    // The first change is the arrival from plug(), the second the disconnect caused by the
    // repeated arrival.
    ASSERT_EQ(changes.size(), 2u) << "disconnect, then no reconnect while the location is connected";
    EXPECT_FALSE(changes[1].connected);
    // While the location counts as connected the scanner is held back. Once it is given up,
    // AddDeviceForController() can report it again as the third change.
    host.connected0 = 0;
    client->AddDeviceForController();
    changes = host.changesCopy();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(changes[2].connected);
    EXPECT_EQ(client->GetUSBDeviceArray().size(), 1u) << "the old record was dropped";
}

TEST_F(DeviceListFixture, ErrorLocationsAreRegisteredWithoutCallback) {
    host.errorLocations.insert(0x14100000);
    ASSERT_EQ(client->Initialize(), QV_OK);
    // Called directly with the scanner's info; the scanner itself never goes on the bus.
    client->DeviceAdded(0, {scanner(0x14100000)->info()});
    EXPECT_TRUE(host.changesCopy().empty());
    EXPECT_EQ(client->GetUSBDeviceArray().size(), 1u);
}

TEST_F(DeviceListFixture, InstalledManagerProductTurnsTheWatchOff) {
    host.manager = true;
    bus.plug(scanner(0x14100000));
    EXPECT_EQ(client->Initialize(), QV_OK);
    // One scanner is plugged in before Initialize() and one after, so both ways of noticing a
    // scanner are covered.
    bus.plug(scanner(0x14200000));
    EXPECT_TRUE(host.changesCopy().empty());
    QV_REG_DEVICE rec;
    rec.locationId = 0x14100000;
    EXPECT_EQ(client->AddDeviceForDeviceList(rec), QV_ERR_NO_MATCHING_DEVICE);
}

TEST_F(DeviceListFixture, ListCopiesAreSafeWhileScannersComeAndGo) {
    ASSERT_EQ(client->Initialize(), QV_OK);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            // The loop walks a copy of the list, so records can come and go meanwhile. A failed
            // ASSERT here ends only the reader thread.
            for (const auto& r : client->GetUSBDeviceArray())
                ASSERT_EQ(r.productId, kPetrel);
        }
    });
    // Four locations, 0x14000000 to 0x14300000, are used in turn, so each is registered and
    // dropped fifty times.
    for (int i = 0; i < 200; ++i) {
        auto s = scanner(0x14000000 + uint32_t(i % 4) * 0x00100000);
        bus.plug(s);
        bus.unplug(s);
    }
    // The reader loops until it sees this, so it has to be set before the join.
    done = true;
    reader.join();
    EXPECT_TRUE(client->GetUSBDeviceArray().empty());
}
