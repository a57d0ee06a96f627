// The overhead scanner's USB flash update against the simulated scanner's firmware persona: the
// S-record image laid out and written, the information record, and the ways it ends early.

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmScanHost.h"
#include "qv/firmware/QVFirmController.h"

#include "qv/Clock.h"
#include "qv/device/QVUSBDriver.h"
#include "qv/scannersim/FlashPersona.h"
#include "qv/scannersim/ScannerSim.h"
#include "qv/testing/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

using namespace qv;
using namespace qv::firmware;
using namespace qv::scannersim;

namespace {

// Must match the sizeKiB given to the simulated blocks, because the expected image is cut into
// pieces of this size.
constexpr size_t kBlock = 32 * 1024;

// Computes count and checksum so that all bytes of the line sum to 0xFF in the low byte. The end
// record at 0x10000 has count 4 and sum 5, which gives S804010000FA.
std::string srec(int type, uint32_t address, const std::vector<uint8_t>& data) {
    const int addressBytes = (type == 2 || type == 8) ? 3 : (type == 3 || type == 7) ? 4 : 2;
    std::vector<uint8_t> body;
    for (int i = addressBytes - 1; i >= 0; --i)
        body.push_back(uint8_t(address >> (8 * i)));
    body.insert(body.end(), data.begin(), data.end());
    const uint8_t count = uint8_t(body.size() + 1);
    uint32_t sum = count;
    for (uint8_t b : body)
        sum += b;
    body.push_back(uint8_t(0xFF - (sum & 0xFF)));
    char buf[8];
    std::string line = "S" + std::to_string(type);
    std::snprintf(buf, sizeof buf, "%02X", count);
    line += buf;
    for (uint8_t b : body) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
    }
    return line + "\r\n";
}

// Steps of 3 from a seed, so misplaced bytes show up. With the seeds and lengths used here no
// value reaches 0xFF, the filler of the expected image.
std::vector<uint8_t> bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 3);
    return v;
}

// Keeps just the progress values; the last one tells how the update ended.
struct Sink : FirmProgressSink {
    std::vector<double> values;
    void progress(double value, int) override { values.push_back(value); }
    void remainTime(const QString&, int) override {}
    void finishing(int) override {}
    void dockProgress(int, int, int) override {}
};

// The controller works with plain pointers to `dev` and `sink`, while the fixture owns both, so
// the controller has to go before either of them.
struct GannetSequence : ::testing::Test {
    ManualClock clock;
    SimBus bus;
    FirmScanHost host;
    std::shared_ptr<SimScanner> sim;
    std::shared_ptr<FlashPersona> flash;
    std::unique_ptr<device::QVUSBDriver> driver;
    std::unique_ptr<QVDevCtlGannet> dev;
    std::unique_ptr<QVFirmController> ctl;
    Sink sink;

    // The records: 64 bytes at 0x10000, 32 right behind them, 16 at 0x400000 (buffer 0x70000).
    static std::string image() {
        // The record at 0x8000 lies below the first address written, 0x10000, and its bytes appear
        // nowhere in the expected blocks.
        return srec(0, 0, {'H'}) + srec(2, 0x8000, bytes(8, 1)) + srec(2, 0x10000, bytes(64, 5)) +
               srec(2, 0x10040, bytes(32, 9)) + srec(2, 0x400000, bytes(16, 7)) + srec(8, 0x10000, {});
    }
    void prepare(const std::string& text, const char* scannerVer = "0A00", const char* firmVer = "0A01") {
        SimConfig c;
        c.family = Family::Overhead;
        c.productId = device::QVDevCtlGannet::kProductIdB;
        c.productName = device::QVDevCtlGannet::kProductName;
        sim = std::make_shared<SimScanner>(c, &clock);
        flash = std::make_shared<FlashPersona>(160);
        // Each block starts with a different checksum, so a changed or misplaced information
        // record can be recognised.
        for (int i = 0; i < 149; ++i) {
            FlashBlock b;
            b.sizeKiB = 32, b.kind = 0, b.version = 0x0A00, b.checksum = uint16_t(0x1000 + i);
            flash->addBlock(b);
        }
        flash->setMainVersion(scannerVer);
        // The version shown after the update is set here and not taken from the image.
        flash->setVersionAfterUpdate(firmVer);
        sim->setExtension(flash);
        // The scanner is on the bus before the driver is given the IDs and location to look for.
        bus.plug(sim);
        driver = std::make_unique<device::QVUSBDriver>(bus, &host, &clock);
        driver->SetIDs(c.vendorId, c.productId);
        driver->SetLocationID(c.locationId);
        dev = std::make_unique<QVDevCtlGannet>(&host, &clock);
        dev->SetHardwareType(40);
        ASSERT_EQ(dev->Initialize(driver.get()), 0u);
        ASSERT_EQ(dev->CreateDevice(), 0u);
        const QString path = QString::fromStdString(qv::testing::makeTempDir("mot")) + "/Osprey_0A01.MOT";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qsizetype(text.size()));
        f.close();
        ctl = std::make_unique<QVFirmController>(kDevOsprey, &clock);
        ctl->setGannetDevCtl(dev.get());
        ctl->setProgressSink(&sink);
        UpdateFileInputs in;
        in.deviceType = kDevOsprey;
        // Mode 1 makes the controller take the file at FirmPath as it is, with no search in
        // shipped or download folders.
        in.startFile = {{"UpdateMode", 1}, {"FirmPath", path}, {"FirmVer", firmVer}};
        ctl->setUpdateFileInputs(in);
    }
    void TearDown() override {
        ctl.reset();
        // `dev` is still null when prepare stopped before creating it.
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
    }
};

TEST_F(GannetSequence, WritesTheImageIntoBlocks9To48) {
    prepare(image());
    ASSERT_EQ(ctl->CM_FlashUpdatePaddingMain_Gannet(), 0u);
    // Covers blocks 9 to 48. Bytes that no record fills are expected as 0xFF.
    std::vector<uint8_t> expected(40 * kBlock, 0xFF);
    const auto first = bytes(64, 5), second = bytes(32, 9), high = bytes(16, 7);
    std::copy(first.begin(), first.end(), expected.begin());
    std::copy(second.begin(), second.end(), expected.begin() + 0x40);
    // 0x70000 is 14 blocks of 0x8000 bytes into the image, so these bytes land in block 23.
    std::copy(high.begin(), high.end(), expected.begin() + 0x70000);
    const auto blocks = flash->blocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i < 9 || i > 48) {
            EXPECT_TRUE(std::all_of(blocks[i].data.begin(), blocks[i].data.end(), [](uint8_t x) {
                return x == 0xFF;
            })) << i;
            EXPECT_EQ(blocks[i].checksum, uint16_t(0x1000 + i)) << "kept";
            continue;
        }
        const std::vector<uint8_t> want(expected.begin() + long((i - 9) * kBlock),
                                        expected.begin() + long((i - 8) * kBlock));
        EXPECT_EQ(blocks[i].data, want) << i;
        // The block checksum is the plain byte sum cut to 16 bits: a block of only 0xFF sums to
        // 0x7F8000 and gives 0x8000.
        uint32_t sum = 0;
        for (uint8_t b : want)
            sum += b;
        EXPECT_EQ(blocks[i].checksum, uint16_t(sum)) << i;
    }
    // One write for each of the 40 blocks, with none repeated.
    EXPECT_EQ(flash->flashWrites(), 40);
    EXPECT_EQ(sink.values.back(), kProgressDone);
    EXPECT_EQ(flash->mainVersion(), "0A01");
    EXPECT_FALSE(ctl->m_bfirmUpdateStatus);
}

// The ways the sequence ends before or during the write.
TEST_F(GannetSequence, EndsEarly) {
    // The change turns a '0' into a '1', still a hex digit, so the line is refused for its sum and
    // not for its characters.
    std::string damaged = image();
    damaged[damaged.find("S2") + 8] ^= 1; // a data digit of the first line: the line's sum is off
    struct Case {
        const char* name;
        std::string text;
        const char* scannerVer;
        bool flip;
        double progress;
        // 0 when the sequence ends before the flash is touched. The flipped byte is noticed only
        // on reading back, when all 40 blocks have been written.
        int writes;
    } cases[] = {{"same version", image(), "0A01", false, kProgressNoUpdate, 0},
                 {"a line that does not sum", damaged, "0A00", false, kProgressFailed, 0},
                 {"a flipped byte read back", image(), "0A00", true, kProgressFailed, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round is taken down from the controller outwards, and its scanner is
        // unplugged so that the bus holds only the one prepare adds.
        ctl.reset();
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        if (sim) bus.unplug(sim);
        sink.values.clear();
        prepare(c.text, c.scannerVer);
        // Has to follow prepare, which creates a new flash persona each time.
        if (c.flip) flash->flipOnRead(20, 100);
        // All three endings return the same code, so the last progress value is what tells "no
        // update needed" from a failure.
        EXPECT_EQ(ctl->CM_FlashUpdatePaddingMain_Gannet(), 0xFFFFFFFFu);
        EXPECT_EQ(flash->flashWrites(), c.writes);
        // back() on an empty vector is undefined, so the test stops here if nothing was reported.
        ASSERT_FALSE(sink.values.empty());
        EXPECT_EQ(sink.values.back(), c.progress);
        // An equal version ends the sequence without setting the failure flag.
        EXPECT_EQ(ctl->m_bUpdateFailed.load(), c.progress == double(kProgressFailed));
        if (c.writes == 0) {
            EXPECT_EQ(flash->mainVersion(), c.scannerVer) << "nothing reached the scanner";
        }
    }
}

} // namespace
