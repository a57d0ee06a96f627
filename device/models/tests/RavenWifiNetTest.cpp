// The Wi-Fi device class over the network framework's facade, against the network scanner
// simulator's TCP personas.
#include "ConnTestSupport.h"
#include "FalconFixture.h"

#include "qv/device/QVDevCtlRavenWifi.h"
#include "qv/device/QVPCWIFIFrmwkLink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

using namespace qv::device;
using conntest::Persona;

namespace {

class RavenWifiNet : public conntest::Fixture {
protected:
    qv::ManualClock clock;
    devtest::PanelHost host;
    std::unique_ptr<QVDevCtlRavenWifi> dev;

    int addRaven(const char* product = "Quvindra Raven  ") {
        Persona p;
        p.tcp.inquiryName = product;
        return addScanner(p);
    }
    void make(uint8_t type = 16) {
        finder = std::make_unique<QvSvcPCWIFIDeviceFinder>();
        dev = std::make_unique<QVDevCtlRavenWifi>(&host, QVPCWIFIFrmwkLink::Create(finder.get()), &clock);
        dev->setDevCtlType(type);
    }
    uint32_t create(int i) {
        return dev->CreateDevice(info(i), QString(), 30.0, conntest::recordEvent, 0x42);
    }
    void TearDown() override {
        if (dev && dev->Created()) {
            dev->LockDeviceForCall();
            dev->ReleaseDevice(false);
        }
        dev.reset();
        conntest::Fixture::TearDown();
    }
    std::vector<uint32_t> appCommands() {
        std::vector<uint32_t> out;
        for (const auto& r : requests(false))
            out.push_back(r.command());
        return out;
    }
    // The simulator records a request as it reads it, which may be after our call returned.
    bool appCommandsBecome(const std::vector<uint32_t>& expected) {
        const bool ok = conntest::eventually([&] { return appCommands() == expected; });
        if (!ok) ADD_FAILURE() << "application commands: " << ::testing::PrintToString(appCommands());
        return ok;
    }
    std::vector<uint8_t> controlOpcodes() {
        std::vector<uint8_t> out;
        for (const auto& r : requests(true))
            out.push_back(r.opcode());
        return out;
    }
    static bool lockFileFree() {
        const int fd = ::open(QVDevCtlRavenWifi::WifiLockFilePath().c_str(), O_RDWR | O_CREAT, 0600);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        return free;
    }
    // The device lock can be taken exactly once.
    void expectDeviceLockFree() {
        EXPECT_EQ(dev->LockDevice(), QV_OK);
        EXPECT_EQ(dev->LockDevice(), uint32_t(QV_ERR_LOCK_BUSY));
        dev->UnlockDevice();
    }
};

} // namespace

TEST_F(RavenWifiNet, NoFinderMeansNoFrameworkObject) {
    EXPECT_EQ(QVPCWIFIFrmwkLink::Create(nullptr), nullptr);
    QVDevCtlRavenWifi bare(&host, QVPCWIFIFrmwkLink::Create(nullptr), &clock);
    const int i = addRaven();
    EXPECT_EQ(bare.CreateDevice(info(i), QString(), 30.0, nullptr, 0), uint32_t(QV_ERR_GENERAL));
    EXPECT_TRUE(requests(false).empty());
}

TEST_F(RavenWifiNet, CreateReservesChecksTheScannerAndReleaseGivesEverythingBack) {
    const int i = addRaven();
    make();
    ASSERT_EQ(create(i), QV_OK);
    EXPECT_TRUE(dev->Created());
    EXPECT_FALSE(lockFileFree()) << "another program must not take a network scanner now";
    // The identity came from the scanner: inquiry, scanner id, then the hardware status.
    const auto ops = controlOpcodes();
    for (uint8_t op : {0x12, 0xE7, 0xC2})
        EXPECT_NE(std::find(ops.begin(), ops.end(), op), ops.end()) << std::hex << int(op);
    EXPECT_EQ(std::string(dev->FirmwareRevision(), 4), "1.02");

    ASSERT_TRUE(dev->LockDeviceForCall());
    EXPECT_EQ(dev->ReleaseDevice(true), QV_OK);
    EXPECT_FALSE(dev->Created());
    EXPECT_TRUE(appCommandsBecome({0x11, 0x12}));
    EXPECT_TRUE(lockFileFree());
    expectDeviceLockFree();
}

TEST_F(RavenWifiNet, AnotherProductReleasesTheReservationItMade) {
    const int i = addRaven("Quvindra Plover ");
    make();
    EXPECT_EQ(create(i), uint32_t(QV_ERR_WRONG_PRODUCT));
    EXPECT_FALSE(dev->Created());
    EXPECT_TRUE(appCommandsBecome({0x11, 0x12}));
    EXPECT_TRUE(lockFileFree());
    expectDeviceLockFree();
}

TEST_F(RavenWifiNet, ARefusedReservationPassesTheFrameworkCodeAndHoldsNothing) {
    const int i = addRaven();
    auto tcp = sim->persona(i).tcp;
    tcp.reserveStatus = -4; // occupied by another computer
    sim->setTcp(i, tcp);
    make();
    EXPECT_EQ(create(i), QV_WIFI_ALREADY_OCCUPIED);
    EXPECT_FALSE(dev->Created());
    EXPECT_EQ(appCommands(), (std::vector<uint32_t>{0x11}));
    EXPECT_TRUE(lockFileFree());
    expectDeviceLockFree();
}
