// The Falcon's snapshot area against the firmware persona: the header blocks cleared first and
// written with the real header last, the data, the information record, and an older snapshot.

#include "RavenFixture.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmImage.h"
#include "qv/firmware/QVFirmController.h"
#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QFileInfo>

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

constexpr uint32_t kSnapLength = 0x40000 + 200 * 1024;
constexpr uint32_t kSnapOffset = 0x300;

std::vector<uint8_t> falconImage(const char* sub) {
    std::vector<uint8_t> v(kSnapOffset, 0);
    std::memcpy(v.data() + 0x230, sub, 8);
    for (int i = 0; i < 4; ++i) {
        v[0x248 + size_t(i)] = uint8_t(kSnapLength >> (8 * i));
        v[0x250 + size_t(i)] = uint8_t(kSnapOffset >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
        v[0x258 + size_t(i)] = uint8_t(0xA0 + i), v[0x260 + size_t(i)] = uint8_t(0xB0 + i);
    for (uint32_t k = 0; k < kSnapLength; ++k)
        v.push_back(uint8_t(k * 7 + (k >> 12)));
    return v;
}

struct SnapShot : fwtest::Raven {
    std::unique_ptr<QVFirmController> ctl;
    Sink sink;
    std::vector<uint8_t> image;

    void prepare(const char* imageSub, const char* scannerSub) {
        open(config(0x159F, "Quvindra Falcon "), 48);
        for (int i = 0; i < 6; ++i) {
            FlashBlock b;
            b.kind = i < 2 ? 0x12 : 0x13, b.sizeKiB = 64, b.version = 0x0100;
            flash->addBlock(b, true);
        }
        std::vector<uint8_t> snap(16, 0);
        std::memcpy(snap.data() + 8, scannerSub, 8);
        flash->setSnapshotVersion(snap);
        image = falconImage(imageSub);
        const QString path =
            QString::fromStdString(qv::testing::makeTempDir("snap")) + QStringLiteral("/Falcon_0A05_JP.bin");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
        f.close();
        ctl = std::make_unique<QVFirmController>(48, &clock);
        ctl->setRavenDevCtl(dev.get());
        ctl->setDeviceConnected(true);
        ctl->setProgressSink(&sink);
        UpdateFileInputs in;
        in.deviceType = 48;
        in.startFile = {{QStringLiteral("UpdateMode"), 1}, {QStringLiteral("FirmPath"), path}};
        ctl->setUpdateFileInputs(in);
    }
    // The data of each write of the first unit of snapshot block `block`, in order.
    std::vector<std::vector<uint8_t>> writesOf(uint16_t block) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : flash->received())
            if (r.params.size() > 8 && r.params[0] == 0xF9 && r.params[1] == 0x00 &&
                (r.params[2] << 8 | r.params[3]) == block && (r.params[6] << 8 | r.params[7]) == 0)
                out.emplace_back(r.params.begin() + 8, r.params.end());
        return out;
    }
};

} // namespace

TEST_F(SnapShot, HeaderClearedThenReal) {
    prepare("SNAP0002", "SNAP0001");
    ASSERT_EQ(ctl->CM_FlashUpdateSnapShotPaddingMain(), 0u);
    const auto writes = writesOf(0);
    ASSERT_GE(writes.size(), 2u);
    EXPECT_TRUE(std::all_of(writes.front().begin(), writes.front().end(), [](uint8_t b) {
        return b == 0xFF;
    })) << "the header is first written cleared";
    const std::vector<uint8_t>& last = writes.back();
    EXPECT_EQ(std::string(last.begin() + 16, last.begin() + 24), "SNAP0002");
    EXPECT_EQ(last[32], 0xA7);
    EXPECT_EQ(last[39], 0xA0);
    EXPECT_EQ(last[48], 0xB7);

    const auto blocks = flash->blocks(true);
    std::vector<uint8_t> header(image.begin() + kSnapOffset, image.begin() + kSnapOffset + 128 * 1024);
    std::memcpy(header.data() + 16, "SNAP0002", 8);
    for (int i = 0; i < 8; ++i)
        header[32 + size_t(i)] = uint8_t(0xA7 - i), header[48 + size_t(i)] = uint8_t(0xB7 - i);
    EXPECT_TRUE(std::equal(blocks[0].data.begin(), blocks[0].data.end(), header.begin()));
    EXPECT_TRUE(std::equal(blocks[1].data.begin(), blocks[1].data.end(), header.begin() + 64 * 1024));
    std::vector<uint8_t> data;
    for (int i = 2; i < 6; ++i)
        data.insert(data.end(), blocks[size_t(i)].data.begin(), blocks[size_t(i)].data.end());
    const std::vector<uint8_t> expected(image.begin() + kSnapOffset + 0x40000, image.end());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data.begin()));
    EXPECT_TRUE(
        std::all_of(data.begin() + long(expected.size()), data.end(), [](uint8_t b) { return b == 0xFF; }));
    for (const FlashBlock& b : blocks) {
        EXPECT_EQ(b.version, 0x0105);
        EXPECT_EQ(b.checksum, blockChecksum(b.data.data(), b.data.size()));
    }
    // The session is closed.
    const std::vector<uint8_t> sent = flash->received().back().params;
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 2), (std::vector<uint8_t>{0xF9, 0x11}));
}

TEST_F(SnapShot, OlderSnapshotNeedsNoUpdate) {
    prepare("SNAP0001", "SNAP0002");
    ctl->setUpdateFileInputs([&] {
        UpdateFileInputs in = ctl->updateFileInputs();
        in.startFile[QStringLiteral("UpdateMode")] = 0;
        in.startFile[QStringLiteral("FirmPath")] = in.startFile.value(QStringLiteral("FirmPath"));
        return in;
    }());
    // With UpdateMode 0 the file comes from the download folder: point it at the image's folder.
    UpdateFileInputs in = ctl->updateFileInputs();
    in.downloadFolder = QFileInfo(in.startFile.value(QStringLiteral("FirmPath")).toString()).absolutePath();
    ctl->setUpdateFileInputs(in);
    EXPECT_EQ(ctl->CM_FlashUpdateSnapShotPaddingMain(), 0xFFFFFFFFu);
    EXPECT_EQ(sink.values.back(), kProgressNoUpdate);
    EXPECT_TRUE(writesOf(0).empty());
    const std::vector<uint8_t> sent = flash->received().back().params;
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 2), (std::vector<uint8_t>{0xF9, 0x11}));
}

namespace {

void putLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

constexpr uint32_t kFalconScfAddress = 0x00200000;

// A whole Falcon image: load information, SCF boot, SCF main, ACF boot, ACF image, ACF root, the
// firm-up root and the snapshot, each with its own pattern, all sub versions "SUB00001".
struct FalconImage {
    std::vector<uint8_t> bytes;
    uint32_t offset[8], length[8];
};
FalconImage wholeFalconImage() {
    FalconImage f;
    const uint32_t lengths[8] = {8 * 1024,  1024,      100 * 1024, 8 * 1024,
                                 70 * 1024, 10 * 1024, 20 * 1024,  kSnapLength};
    f.bytes.assign(0x300, 0);
    for (int i = 0; i < 8; ++i) {
        f.offset[i] = uint32_t(f.bytes.size());
        f.length[i] = lengths[i];
        for (uint32_t k = 0; k < lengths[i]; ++k)
            f.bytes.push_back(uint8_t(0x13 * (i + 1) + k % 241 + (k >> 12)));
    }
    std::vector<uint8_t>& v = f.bytes;
    putLe32(v, 0x58, f.offset[0]);
    putLe32(v, 0x90, f.offset[1]);
    putLe32(v, 0xC0, kFalconScfAddress);
    putLe32(v, 0xD0, f.offset[2]);
    putLe32(v, 0x110, f.offset[3]);
    putLe32(v, 0x150, f.offset[4]);
    putLe32(v, 0x190, f.offset[5]);
    putLe32(v, 0x210, f.offset[6]);
    putLe32(v, 0x250, f.offset[7]);
    putLe32(v, 0x248, kSnapLength);
    putLe32(v, 0x2A8, f.offset[7] + kSnapLength);
    for (uint32_t sub : {0xB0u, 0xF0u, 0x130u, 0x170u, 0x1F0u})
        std::memcpy(v.data() + sub, "SUB00001", 8);
    std::memcpy(v.data() + 0x230, "SNAP0002", 8);
    for (int i = 0; i < 8; ++i)
        v[0x258 + size_t(i)] = uint8_t(0xA0 + i), v[0x260 + size_t(i)] = uint8_t(0xB0 + i);
    return f;
}

struct FalconSequence : fwtest::Raven {
    std::unique_ptr<QVFirmController> ctl;
    Sink sink;
    FalconImage image = wholeFalconImage();

    // A Falcon, or a Plover (50) with its own record form.
    void prepare(int type = 48, bool red = false) {
        personaCapacity = type == 50 ? 256 : 512;
        SimConfig cfg = type == 50 ? config(0x162C, "Quvindra Plover ") : config(0x159F, "Quvindra Falcon ");
        if (red) cfg.vendorPage[130] = 0x80; // the scanner takes its firmware to the eMMC
        plug(cfg, type);
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
        flash->setWideSizes(true);
        const struct {
            uint8_t kind;
            int blocks;
        } layout[] = {{0x10, 1}, {0x00, 2}, {0x81, 1}, {0x02, 2}, {0x01, 2}, {0x82, 1}};
        uint32_t address = 0;
        for (const auto& l : layout)
            for (int i = 0; i < l.blocks; ++i) {
                FlashBlock b;
                b.kind = l.kind, b.sizeKiB = 256, b.version = 0x0D00;
                b.address = l.kind == 0x00 ? kFalconScfAddress + uint32_t(i) * 256 * 1024 : address;
                address += 256 * 1024;
                flash->addBlock(b);
            }
        for (int i = 0; i < 6; ++i) {
            FlashBlock b;
            b.kind = i < 2 ? 0x12 : 0x13, b.sizeKiB = 64, b.version = 0x0100;
            flash->addBlock(b, true);
        }
        std::vector<uint8_t> version(96, 0);
        std::memcpy(version.data(), "0M00", 4);
        for (int s = 0; s < 9; ++s)
            std::memcpy(version.data() + 24 + 8 * s, "SUB00000", 8);
        flash->setVersionReply(version);
        flash->setVersionAfterUpdate("0M01");
        std::vector<uint8_t> snap(16, 0);
        std::memcpy(snap.data() + 8, "SNAP0001", 8);
        flash->setSnapshotVersion(snap);
        flash->setFirmUpReply(0);
        const QString path = QString::fromStdString(qv::testing::makeTempDir("falcon")) +
                             QStringLiteral("/Falcon_0M01_JP.bin");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(image.bytes.data()), qsizetype(image.bytes.size()));
        f.close();
        ctl = std::make_unique<QVFirmController>(type, &clock);
        ctl->setRavenDevCtl(dev.get());
        ctl->setDeviceConnected(true);
        ctl->setProgressSink(&sink);
        UpdateFileInputs in;
        in.deviceType = type;
        in.startFile = {{QStringLiteral("UpdateMode"), 1},
                        {QStringLiteral("FirmPath"), path},
                        {QStringLiteral("FirmVer"), QStringLiteral("0M01")}};
        ctl->setUpdateFileInputs(in);
    }
    std::vector<uint8_t> region(int i) const {
        return std::vector<uint8_t>(image.bytes.begin() + image.offset[i],
                                    image.bytes.begin() + image.offset[i] + image.length[i]);
    }
    std::vector<uint8_t> flashArea(uint8_t kind) const {
        std::vector<uint8_t> out;
        for (const FlashBlock& b : flash->blocks())
            if (b.kind == kind) out.insert(out.end(), b.data.begin(), b.data.end());
        return out;
    }
    static bool padded(const std::vector<uint8_t>& area, const std::vector<uint8_t>& data) {
        return area.size() >= data.size() && std::equal(data.begin(), data.end(), area.begin()) &&
               std::all_of(area.begin() + long(data.size()), area.end(), [](uint8_t x) { return x == 0xFF; });
    }
};

} // namespace

TEST_F(FalconSequence, WritesEveryAreaThenTheSnapshotAndWaitsUntilReady) {
    prepare();
    sim->setUnitBusyPolls(3);
    ASSERT_EQ(ctl->CM_FlashUpdatePaddingMain_FALCON(), 0u);
    EXPECT_TRUE(padded(flashArea(0x10), region(0)));
    EXPECT_TRUE(padded(flashArea(0x00), region(2)));
    EXPECT_TRUE(padded(flashArea(0x81), region(3)));
    EXPECT_TRUE(padded(flashArea(0x02), region(4)));
    EXPECT_TRUE(padded(flashArea(0x01), region(5)));
    EXPECT_TRUE(padded(flashArea(0x82), region(6)));
    for (const FlashBlock& b : flash->blocks()) {
        EXPECT_EQ(b.version, 0x0D01) << int(b.kind);
        EXPECT_EQ(b.checksum, blockChecksum(b.data.data(), b.data.size())) << int(b.kind);
    }
    const auto snap = flash->blocks(true);
    EXPECT_EQ(std::string(snap[0].data.begin() + 16, snap[0].data.begin() + 24), "SNAP0002");
    ASSERT_FALSE(sink.values.empty());
    EXPECT_EQ(sink.values.back(), kProgressDone);
    EXPECT_EQ(flash->mainVersion(), "0M01");
    EXPECT_FALSE(ctl->m_bfirmUpdateStatus);
}

TEST_F(FalconSequence, AFlippedByteEndsBeforeTheSnapshot) {
    prepare();
    flash->flipOnRead(1, 4096); // a byte of SCF main's first block
    EXPECT_EQ(ctl->CM_FlashUpdatePaddingMain_FALCON(), 0xFFFFFFFFu);
    EXPECT_EQ(sink.values.back(), kProgressFailed);
    EXPECT_TRUE(ctl->m_bUpdateFailed);
    const auto snap = flash->blocks(true);
    EXPECT_TRUE(std::all_of(snap[0].data.begin(), snap[0].data.end(), [](uint8_t x) { return x == 0xFF; }));
}

TEST_F(FalconSequence, PloverWritesItsAreasAndItsSnapshot) {
    prepare(50);
    ASSERT_EQ(ctl->CM_FlashUpdatePaddingMain_PLOVER(), 0u);
    EXPECT_TRUE(padded(flashArea(0x00), region(2)));
    EXPECT_TRUE(padded(flashArea(0x01), region(5)));
    EXPECT_TRUE(padded(flashArea(0x82), region(6)));
    EXPECT_EQ(flash->sentInformation().size(), sizeof(FLASHDATASOC_PLOVER));
    const auto snap = flash->blocks(true);
    EXPECT_EQ(std::string(snap[0].data.begin() + 16, snap[0].data.begin() + 24), "SNAP0002");
    EXPECT_EQ(sink.values.back(), kProgressDone);
    EXPECT_EQ(flash->mainVersion(), "0M01");
}

TEST_F(FalconSequence, PloverInRedModeIsRefused) {
    prepare(50, true);
    EXPECT_EQ(ctl->CM_FlashUpdatePaddingMain_PLOVER(), 0xFFFFFFFFu);
    EXPECT_EQ(flash->flashWrites(), 0);
    EXPECT_EQ(sink.values.back(), kProgressFailed);
}
