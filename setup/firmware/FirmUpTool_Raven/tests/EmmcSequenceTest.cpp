// The eMMC updates over USB against the firmware persona: the Harrier's image in KiB records, the
// Plover's in Red mode with its sign file, the write, and the version the scanner comes back with.

#include "RavenFixture.h"

#include "qv/firmware/FirmCommon.h"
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

struct EmmcSequence : fwtest::Raven {
    std::unique_ptr<QVFirmController> ctl;
    Sink sink;

    // A Harrier (51) or a Plover (50, in Red mode when `red`), an image of `size` bytes and, when
    // `signBytes` is not 0, its sign file.
    void prepare(int type, size_t size, bool red, size_t signBytes, const char* after = "0W01") {
        SimConfig cfg = type == 51 ? config(0x031A, "Quvindra Harrier") : config(0x162C, "Quvindra Plover ");
        if (red) cfg.vendorPage[130] = 0x80;
        open(cfg, type);
        std::vector<uint8_t> version(96, 0);
        std::memcpy(version.data(), "0W00", 4);
        flash->setVersionReply(version);
        flash->setVersionAfterUpdate(after);
        flash->setSignRequired(red);
        const QString dir = QString::fromStdString(qv::testing::makeTempDir("emmc"));
        const QString image =
            dir + (type == 51 ? QStringLiteral("/Harrier_0W01.bin") : QStringLiteral("/Plover_0W01.bin"));
        writeFile(image, size, 0x3C);
        if (signBytes) {
            QString sign = image;
            writeFile(sign.replace(QStringLiteral(".bin"), QStringLiteral(".sign")), signBytes, 0x5E);
        }
        dev->UnlockDeviceNow();
        ctl = std::make_unique<QVFirmController>(type, &clock);
        ctl->setRavenDevCtl(dev.get());
        ctl->setDeviceConnected(true);
        ctl->setProgressSink(&sink);
        UpdateFileInputs in;
        in.deviceType = type;
        in.startFile = {{QStringLiteral("UpdateMode"), 1},
                        {QStringLiteral("FirmPath"), image},
                        {QStringLiteral("FirmVer"), QStringLiteral("0W01")}};
        ctl->setUpdateFileInputs(in);
    }
    static void writeFile(const QString& path, size_t size, uint8_t seed) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(qsizetype(size), 0);
        for (size_t i = 0; i < size; ++i)
            bytes[qsizetype(i)] = char(uint8_t(seed + i * 3));
        f.write(bytes);
    }
    int emmcSends() const {
        int n = 0;
        for (const auto& r : flash->received())
            n += r.params.size() > 8 && (r.params[0] == 0xF8 || r.params[0] == 0xFA) && r.params[1] == 0x20;
        return n;
    }
};

} // namespace

TEST_F(EmmcSequence, HarrierImageSizes) {
    prepare(51, 767, false, 0);
    EXPECT_EQ(ctl->CM_EMMCUpdatePaddingMain_HARRIER(), 0xFFFFFFFFu);
    EXPECT_EQ(sink.values.back(), kProgressFailed);
    EXPECT_EQ(emmcSends(), 0);
    TearDown();
    bus.unplug(sim);

    sink = Sink();
    prepare(51, 768, false, 0);
    ASSERT_EQ(ctl->CM_EMMCUpdatePaddingMain_HARRIER(), 0u);
    const std::vector<uint8_t> store = flash->emmcStore();
    ASSERT_EQ(store.size(), 1024u) << "768 bytes go as one KiB";
    EXPECT_TRUE(std::all_of(store.begin() + 768, store.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(store[0], 0x3C);
    EXPECT_EQ(sink.values.back(), kProgressDone);
}

TEST_F(EmmcSequence, HarrierAtAnotherVersionAfterwardsFails) {
    prepare(51, 4096, false, 0, "0W00");
    EXPECT_EQ(ctl->CM_EMMCUpdatePaddingMain_HARRIER(), 0xFFFFFFFFu);
    EXPECT_EQ(sink.values.back(), kProgressFailed);
    EXPECT_TRUE(ctl->m_bUpdateFailed);
}

TEST_F(EmmcSequence, HarrierAlreadyCurrent) {
    prepare(51, 4096, false, 0);
    ctl->setUpdateFileInputs([&] {
        UpdateFileInputs in = ctl->updateFileInputs();
        in.startFile[QStringLiteral("FirmVer")] = QStringLiteral("0W00");
        return in;
    }());
    EXPECT_EQ(ctl->CM_EMMCUpdatePaddingMain_HARRIER(), 0xFFFFFFFFu);
    EXPECT_EQ(sink.values.back(), kProgressNoUpdate);
    EXPECT_EQ(emmcSends(), 0);
}

TEST_F(EmmcSequence, PloverInRedModeKeepsBytesAndSendsTheSign) {
    prepare(50, 768, true, 300);
    ASSERT_EQ(ctl->CM_EMMCUpdatePaddingMain(), 0u);
    EXPECT_EQ(flash->emmcStore().size(), 768u) << "the Red form counts bytes";
    EXPECT_EQ(flash->signData().size(), 300u);
    EXPECT_EQ(sink.values.back(), kProgressDone);
    EXPECT_EQ(flash->mainVersion(), "0W01");
}

TEST_F(EmmcSequence, PloverWithoutItsSignSendsNothing) {
    prepare(50, 4096, true, 0);
    EXPECT_EQ(ctl->CM_EMMCUpdatePaddingMain(), 0xFFFFFFFFu);
    EXPECT_EQ(sink.values.back(), kProgressFailed);
    EXPECT_EQ(emmcSends(), 0);
}

TEST_F(EmmcSequence, PloverFifteenRefusedWritesFail) {
    prepare(50, 4096, true, 64);
    flash->setEmmcNotReady(15);
    EXPECT_EQ(ctl->CM_EMMCUpdatePaddingMain(), kErrNotReadyReply);
    EXPECT_EQ(sink.values.back(), kProgressFailed);
    int starts = 0;
    for (const auto& r : flash->received())
        starts += r.params.size() == 8 && r.params[0] == 0xFA && r.params[1] == 0x21;
    EXPECT_EQ(starts, 15);
    TearDown();
    bus.unplug(sim);
    // Fourteen, and the fifteenth goes through.
    sink = Sink();
    prepare(50, 4096, true, 64);
    flash->setEmmcNotReady(14);
    EXPECT_EQ(ctl->CM_EMMCUpdatePaddingMain(), 0u);
    EXPECT_EQ(sink.values.back(), kProgressDone);
}
