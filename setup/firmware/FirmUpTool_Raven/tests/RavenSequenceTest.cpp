// The Raven's USB flash update end to end against the simulated scanner's firmware persona: what the
// flash holds afterwards, the information record, the progress, and the ways it ends early.

#include "RavenFixture.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmImage.h"
#include "qv/firmware/QVFirmController.h"
#include "qv/testing/TestEnv.h"

#include <QFile>

#include <cstring>

using namespace qv;
using namespace qv::device;
using namespace qv::firmware;
using namespace qv::scannersim;

namespace {

struct Sink : FirmProgressSink {
    std::vector<double> values;
    void progress(double value, int) override { values.push_back(value); }
    void remainTime(const QString&, int) override {}
    void finishing(int) override {}
    void dockProgress(int, int, int) override {}
};

void putLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(x >> (8 * i));
}

// The flash of the simulated Raven: load information, SCF main, ACF boot, ACF image and a root area
// of small blocks, at these addresses.
constexpr uint32_t kScfMainAddress = 0x00100000;
struct Layout {
    uint8_t kind;
    uint16_t sizeKiB;
    int blocks;
};
const std::vector<Layout> kFlash = {{0x10, 8, 1}, {0x00, 64, 3}, {0x81, 8, 1}, {0x02, 64, 2}, {0x01, 4, 12}};
// The Robin's flash counts its data in blocks of 256 KiB.
const std::vector<Layout> kRobinFlash = {
    {0x10, 256, 1}, {0x00, 256, 2}, {0x81, 256, 1}, {0x02, 256, 2}, {0x01, 256, 2}};
constexpr int kRootFirst = 1 + 3 + 1 + 2;

// A binary image: load 8 KiB, SCF boot 1 KiB, SCF main 100 KiB, ACF boot 8 KiB, ACF image 70 KiB,
// ACF root 10 KiB, each filled with its own pattern; sub versions "SUB0000n".
std::vector<uint8_t> ravenImage(char subVersion = '1') {
    const uint32_t lengths[6] = {8 * 1024, 1024, 100 * 1024, 8 * 1024, 70 * 1024, 10 * 1024};
    std::vector<uint8_t> v(BinImageHeader::kSize, 0);
    uint32_t at = uint32_t(v.size());
    for (int i = 0; i < 6; ++i) {
        const size_t slot = i == 0 ? 72 : 112 + 64 * (i - 1) + 16;
        putLe32(v, slot, i == 2 ? kScfMainAddress : 0x1000u * uint32_t(i));
        putLe32(v, slot + 8, lengths[i]);
        putLe32(v, slot + 16, at);
        if (i > 0) {
            const std::string sub = std::string("SUB0000") + subVersion;
            std::memcpy(v.data() + 112 + 64 * (i - 1), sub.data(), 8);
        }
        at += lengths[i];
    }
    for (int i = 0; i < 6; ++i)
        for (uint32_t k = 0; k < lengths[i]; ++k)
            v.push_back(uint8_t(0x11 * (i + 1) + k % 251));
    return v;
}

struct RavenSequence : fwtest::Raven {
    std::unique_ptr<QVFirmController> ctl;
    Sink sink;
    QString imagePath;

    void prepare(const std::vector<uint8_t>& image, const char* firmVer = "0M01",
                 const char* scannerVer = "0M00", int type = 16, SimConfig cfg = config(),
                 const std::vector<Layout>& layout = kFlash) {
        open(cfg, type);
        uint32_t address = 0;
        for (const Layout& l : layout) {
            for (int i = 0; i < l.blocks; ++i) {
                FlashBlock b;
                b.kind = l.kind, b.sizeKiB = l.sizeKiB, b.version = 0x1300;
                b.address = l.kind == 0x00 ? kScfMainAddress + uint32_t(i) * 65536 : address;
                address += l.sizeKiB * 1024u;
                flash->addBlock(b);
            }
        }
        std::vector<uint8_t> version(96, 0);
        std::memcpy(version.data(), scannerVer, 4);
        for (int s = 0; s < 5; ++s)
            std::memcpy(version.data() + 24 + 8 * s, "SUB00000", 8);
        flash->setVersionReply(version);
        flash->setVersionAfterUpdate(firmVer);
        imagePath =
            QString::fromStdString(qv::testing::makeTempDir("img")) + QStringLiteral("/Raven_0M01.bin");
        QFile f(imagePath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
        f.close();
        dev->UnlockDeviceNow(); // the sequence takes the lock itself
        ctl = std::make_unique<QVFirmController>(type, &clock);
        ctl->setRavenDevCtl(dev.get());
        ctl->setDeviceConnected(true);
        ctl->setProgressSink(&sink);
        UpdateFileInputs in;
        in.deviceType = type;
        in.startFile = {{QStringLiteral("UpdateMode"), 1},
                        {QStringLiteral("FirmPath"), imagePath},
                        {QStringLiteral("FirmVer"), QString::fromLatin1(firmVer)}};
        ctl->setUpdateFileInputs(in);
        openedCdbs = sim->cdbs().size();
    }
    size_t openedCdbs = 0;
    void TearDown() override {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
    }
    // The data of an area as the flash holds it, blocks in order.
    std::vector<uint8_t> flashArea(uint8_t kind) const {
        std::vector<uint8_t> out;
        for (const FlashBlock& b : flash->blocks())
            if (b.kind == kind) out.insert(out.end(), b.data.begin(), b.data.end());
        return out;
    }
};

std::vector<uint8_t> region(const std::vector<uint8_t>& image, int section) {
    // section: 0 load, 1 SCF boot, ... 5 ACF root
    const size_t slot = section == 0 ? 72 : 112 + 64 * (section - 1) + 16;
    uint32_t length = 0, offset = 0;
    std::memcpy(&length, image.data() + slot + 8, 4);
    std::memcpy(&offset, image.data() + slot + 16, 4);
    return std::vector<uint8_t>(image.begin() + offset, image.begin() + offset + length);
}

bool padded(const std::vector<uint8_t>& area, const std::vector<uint8_t>& data) {
    if (area.size() < data.size() || !std::equal(data.begin(), data.end(), area.begin())) return false;
    return std::all_of(area.begin() + long(data.size()), area.end(), [](uint8_t x) { return x == 0xFF; });
}

} // namespace

TEST_F(RavenSequence, WritesTheImageEndToEnd) {
    const std::vector<uint8_t> image = ravenImage();
    prepare(image);
    ASSERT_EQ(ctl->CM_FlashUpdatePaddingMain(), 0u);
    EXPECT_TRUE(padded(flashArea(0x10), region(image, 0)));
    EXPECT_TRUE(padded(flashArea(0x00), region(image, 2)));
    EXPECT_TRUE(padded(flashArea(0x81), region(image, 3)));
    EXPECT_TRUE(padded(flashArea(0x02), region(image, 4)));
    EXPECT_TRUE(padded(flashArea(0x01), region(image, 5)));
    // The information record: the new version code and each written block's checksum.
    for (const FlashBlock& b : flash->blocks()) {
        EXPECT_EQ(b.version, 0x0D01) << int(b.kind); // 'M' - 0x40, then "01"
        if (b.kind != 0x10) {
            EXPECT_EQ(b.checksum, blockChecksum(b.data.data(), b.data.size())) << int(b.kind);
        }
    }
    ASSERT_FALSE(sink.values.empty());
    EXPECT_EQ(sink.values.back(), kProgressDone);
    EXPECT_TRUE(flash->restarted());
    EXPECT_EQ(flash->mainVersion(), "0M01");
}

TEST_F(RavenSequence, KestrelWithItsOwnRecord) {
    const std::vector<uint8_t> image = ravenImage();
    personaCapacity = 158;
    prepare(image, "0M01", "0M00", 18, config(0x1630, "Quvindra Kestrel"));
    flash->setFirmUpReply(0);
    ASSERT_EQ(ctl->CM_FlashUpdatePaddingMain_KESTREL(), 0u);
    EXPECT_TRUE(padded(flashArea(0x00), region(image, 2)));
    EXPECT_TRUE(padded(flashArea(0x01), region(image, 5)));
    EXPECT_EQ(flash->sentInformation().size(), sizeof(FLASHDATASOC_KESTREL));
    bool firmUpStart = false;
    for (const std::string& k : sim->diagnosticKeywords())
        firmUpStart |= k == "FIRMUP START    ";
    EXPECT_TRUE(firmUpStart) << "the Kestrel always starts the firm-up";
    EXPECT_EQ(sink.values.back(), kProgressDone);
}

TEST_F(RavenSequence, EqualVersionWritesNothing) {
    prepare(ravenImage(), "0M00", "0M00");
    EXPECT_EQ(ctl->CM_FlashUpdatePaddingMain(), 0xFFFFFFFFu);
    EXPECT_EQ(sink.values.back(), kProgressNoUpdate);
    EXPECT_EQ(flash->flashWrites(), 0);
    EXPECT_FALSE(ctl->m_bUpdateFailed);
}

TEST_F(RavenSequence, ForcedModeWritesAnOlderImage) {
    prepare(ravenImage('0'), "0L00", "0M00");
    ctl->setUpdateMode(1);
    ASSERT_EQ(ctl->CM_FlashUpdatePaddingMain(), 0u);
    EXPECT_GT(flash->flashWrites(), 0);
    EXPECT_EQ(sink.values.back(), kProgressDone);
}

TEST_F(RavenSequence, OlderSubVersionNeedsNoUpdate) {
    prepare(ravenImage('0'));
    std::vector<uint8_t> version(96, 0);
    std::memcpy(version.data(), "0M00", 4);
    for (int s = 0; s < 5; ++s)
        std::memcpy(version.data() + 24 + 8 * s, "SUB00001", 8);
    flash->setVersionReply(version);
    EXPECT_EQ(ctl->CM_FlashUpdatePaddingMain(), 0xFFFFFFFFu);
    EXPECT_EQ(sink.values.back(), kProgressNoUpdate);
    EXPECT_EQ(flash->flashWrites(), 0);
}

TEST_F(RavenSequence, ErasedPaddingBlockEndsItsArea) {
    const std::vector<uint8_t> image = ravenImage();
    prepare(image);
    // The root image covers blocks 0-2 of the root area and its measure reaches block 2; block 3
    // holds old data (written with padding), block 4 reads erased, so blocks 5-11 are left alone.
    // Block 7 holds old data that stays.
    const std::vector<uint8_t> old(4096, 0x5A);
    std::vector<FlashBlock> table = flash->blocks();
    auto persona = std::make_shared<FlashPersona>();
    for (size_t i = 0; i < table.size(); ++i) {
        if (int(i) == kRootFirst + 3 || int(i) == kRootFirst + 7) table[i].data = old;
        persona->addBlock(table[i]);
    }
    std::vector<uint8_t> version(96, 0);
    std::memcpy(version.data(), "0M00", 4);
    for (int s = 0; s < 5; ++s)
        std::memcpy(version.data() + 24 + 8 * s, "SUB00000", 8);
    persona->setVersionReply(version);
    flash = persona;
    sim->setExtension(persona);
    ASSERT_EQ(ctl->CM_FlashUpdatePaddingMain(), 0u);
    const auto after = flash->blocks();
    EXPECT_EQ(after[size_t(kRootFirst + 3)].data, std::vector<uint8_t>(4096, 0xFF));
    EXPECT_EQ(after[size_t(kRootFirst + 7)].data, old);
    int rootWrites = 0;
    for (const auto& r : flash->received())
        if (r.params.size() > 8 && r.params[0] == 0xFA && r.params[1] == 0x00 &&
            (r.params[2] << 8 | r.params[3]) >= kRootFirst)
            ++rootWrites;
    EXPECT_EQ(rootWrites, 4);
}

TEST_F(RavenSequence, ReadBackDifferenceFails) {
    prepare(ravenImage());
    flash->flipOnRead(uint16_t(1 + 1), 5000); // the second SCF main block
    EXPECT_EQ(ctl->CM_FlashUpdatePaddingMain(), 0xFFFFFFFFu);
    EXPECT_EQ(sink.values.back(), kProgressFailed);
    EXPECT_TRUE(ctl->m_bUpdateFailed);
    for (const FlashBlock& b : flash->blocks())
        EXPECT_NE(b.version, 0x0D01) << "no new information record after a bad read-back";
}

TEST_F(RavenSequence, DamagedImageReachesNothing) {
    std::vector<uint8_t> image = ravenImage();
    image.resize(image.size() - 100); // the root runs past the end
    prepare(image);
    EXPECT_EQ(ctl->CM_FlashUpdatePaddingMain(), 0xFFFFFFFFu);
    EXPECT_EQ(sink.values.back(), kProgressFailed);
    EXPECT_EQ(flash->flashWrites(), 0);
    for (const auto& r : flash->received())
        EXPECT_FALSE(r.params.size() >= 2 && r.params[0] == 0xFA && r.params[1] == 0x10) << "no write start";
}

TEST_F(RavenSequence, RemovalAfterTheTenthWrite) {
    // A dry run on a twin scanner finds how many transfers out come before the tenth unit write.
    const std::vector<uint8_t> image = ravenImage();
    prepare(image);
    ASSERT_EQ(ctl->CM_FlashUpdatePaddingMain(), 0u);
    int writes = 0, outs = 0;
    const auto cdbs = sim->cdbs();
    for (size_t i = openedCdbs; i < cdbs.size(); ++i) {
        const auto& c = cdbs[i];
        ++outs; // the command block
        if (c[0] == 0x1D && c[3] != 0 && c[4] == 0x08 && ++writes == 10) break;
        if (c[0] == 0x1D || c[0] == 0x15) ++outs; // its parameter list
    }
    ASSERT_EQ(writes, 10);
    TearDown();
    bus.unplug(sim);
    sink = Sink();
    prepare(image);
    // The tenth write's parameter list meets a scanner that is gone.
    sim->addFault({PipeSel::Out, outs, CallFault::Removal});
    EXPECT_EQ(ctl->CM_FlashUpdatePaddingMain(), QV_ERR_SEND_DATA);
    EXPECT_EQ(sink.values.back(), kProgressFailed);
    EXPECT_TRUE(ctl->m_bUpdateFailed);
    EXPECT_EQ(flash->flashWrites(), 9);
}

namespace {

// The Robin's image: the Raven's, whose root region ends where the value at 0x1A8 says, with the
// marks of hardware variant `mark` in the fourth characters of the first two sub versions.
std::vector<uint8_t> robinImage(char mark) {
    std::vector<uint8_t> v = ravenImage();
    putLe32(v, 0x1A8, uint32_t(v.size()));
    v[0x73] = uint8_t(mark);
    v[0xB3] = uint8_t(mark);
    return v;
}

struct RobinSequence : RavenSequence {
    // A Robin of the variant its version reply's byte 27 names ('0', '1' or another).
    void prepareRobin(const std::vector<uint8_t>& image, char variant, bool forced, SimConfig cfg = {}) {
        personaCapacity = 148;
        if (cfg.productName.empty() || cfg.productId == SimConfig().productId)
            cfg = config(0x03C8, "Quvindra Robin  ");
        prepare(image, "0M01", "0M00", 32, cfg, kRobinFlash);
        flash->setWideSizes(true);
        std::vector<uint8_t> version(96, 0);
        std::memcpy(version.data(), "0M00", 4);
        for (int s = 0; s < 5; ++s)
            std::memcpy(version.data() + 24 + 8 * s, "SUB00000", 8);
        version[27] = uint8_t(variant);
        flash->setVersionReply(version);
        flash->setFirmUpReply(0);
        if (forced) ctl->setUpdateMode(1);
    }
};

} // namespace

TEST_F(RobinSequence, WritesAnImageOfItsVariant) {
    const std::vector<uint8_t> image = robinImage('0');
    prepareRobin(image, '0', true);
    ASSERT_EQ(ctl->CM_FlashUpdatePaddingMain_ROBIN(), 0u);
    EXPECT_TRUE(padded(flashArea(0x00), region(image, 2)));
    EXPECT_TRUE(padded(flashArea(0x02), region(image, 4)));
    EXPECT_TRUE(padded(flashArea(0x01), region(image, 5)));
    EXPECT_EQ(flash->sentInformation().size(), sizeof(FLASHDATASOCEX));
    EXPECT_EQ(sink.values.back(), kProgressDone);
    EXPECT_EQ(flash->mainVersion(), "0M01");
}

// What a Robin refuses before it writes: an image or a file of the other variant, an unknown
// variant, a scanner in Red mode.
TEST_F(RobinSequence, RefusalsWriteNothing) {
    SimConfig red = config(0x03C8, "Quvindra Robin  ");
    red.vendorPage[130] = 0x80;
    struct Case {
        const char* name;
        char mark, variant;
        bool forced;
        SimConfig cfg;
        uint32_t result;
        double progress;
        bool failed;
    } cases[] = {
        {"image of the other variant, forced", '0', '1', true, {}, 0xFFFFFFFFu, kProgressFailed, true},
        {"unknown variant", '0', '7', true, {}, uint32_t(-13), -13, false},
        {"file named for another model", '0', '0', false, {}, 0xFFFFFFFFu, kProgressFailed, true},
        {"Red mode", '0', '0', true, red, 0xFFFFFFFFu, kProgressFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.values.clear();
        // Each case on a scanner of its own: the one before leaves the bus.
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        if (sim) bus.unplug(sim);
        prepareRobin(robinImage(c.mark), c.variant, c.forced, c.cfg);
        EXPECT_EQ(ctl->CM_FlashUpdatePaddingMain_ROBIN(), c.result);
        EXPECT_EQ(flash->flashWrites(), 0);
        ASSERT_FALSE(sink.values.empty());
        EXPECT_EQ(sink.values.back(), c.progress);
        EXPECT_EQ(ctl->m_bUpdateFailed.load(), c.failed);
        EXPECT_FALSE(ctl->m_bfirmUpdateStatus);
    }
}
