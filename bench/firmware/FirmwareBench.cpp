// The firmware tool's USB flash update of a Raven against the floor of the same link: the whole
// sequence (versions, block table, write brackets, the blocks in transfer-size pieces, their read
// back, the information record, the restart) against the bare flash writes it sent, replayed as
// command, data and status blocks on a driver of their own to the same kind of simulated scanner.
// Every call gets a freshly plugged scanner (not timed); pairs alternate which side goes first and
// the ratio is the median of the pairs' ratios (ours / floor, above 1: the sequence costs more than
// moving its bytes).
//
//   firmware_bench [--mib 16] [--pairs 15]

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmImage.h"
#include "qv/firmware/FirmScanHost.h"
#include "qv/firmware/QVDevCtlRaven.h"
#include "qv/firmware/QVFirmController.h"

#include "qv/Clock.h"
#include "qv/bench/MachineLoad.h"
#include "qv/bench/RunTimes.h"
#include "qv/device/QVUSBDriver.h"
#include "qv/scannersim/FlashPersona.h"
#include "qv/scannersim/ScannerSim.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::device;
using namespace qv::firmware;
using namespace qv::scannersim;

namespace {

constexpr int kRaven = 16;
constexpr uint32_t kScfMainAddress = 0x00100000;
constexpr uint32_t kBlockKiB = 64;

struct Quiet : FirmProgressSink {
    double last = 0;
    void progress(double value, int) override { last = value; }
    void remainTime(const QString&, int) override {}
    void finishing(int) override {}
    void dockProgress(int, int, int) override {}
};

void putLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(x >> (8 * i));
}

// A binary image of about `mib` MiB: load 8 KiB, SCF boot 1 KiB, SCF main and ACF image sharing the
// rest in 64 KiB blocks, ACF boot 8 KiB, ACF root 10 KiB; each section its own pattern.
struct Image {
    std::vector<uint8_t> bytes;
    int mainBlocks = 0, imageBlocks = 0;
};

Image ravenImage(uint32_t mib) {
    Image img;
    const uint32_t body = std::max<uint32_t>(mib * 1024, 2 * kBlockKiB + 27) - 27; // KiB for main + image
    const uint32_t mainKiB = body / 2, imageKiB = body - mainKiB;
    img.mainBlocks = int((mainKiB + kBlockKiB - 1) / kBlockKiB);
    img.imageBlocks = int((imageKiB + kBlockKiB - 1) / kBlockKiB);
    const uint32_t lengths[6] = {8 * 1024, 1024, mainKiB * 1024, 8 * 1024, imageKiB * 1024, 10 * 1024};
    std::vector<uint8_t>& v = img.bytes;
    v.assign(BinImageHeader::kSize, 0);
    uint32_t at = uint32_t(v.size());
    for (int i = 0; i < 6; ++i) {
        const size_t slot = i == 0 ? 72 : 112 + 64 * (i - 1) + 16;
        putLe32(v, slot, i == 2 ? kScfMainAddress : 0x1000u * uint32_t(i));
        putLe32(v, slot + 8, lengths[i]);
        putLe32(v, slot + 16, at);
        if (i > 0) std::memcpy(v.data() + 112 + 64 * (i - 1), "SUB00001", 8);
        at += lengths[i];
    }
    v.reserve(at);
    for (int i = 0; i < 6; ++i)
        for (uint32_t k = 0; k < lengths[i]; ++k)
            v.push_back(uint8_t(0x11 * (i + 1) + k % 251));
    return img;
}

SimConfig ravenConfig() {
    SimConfig c;
    c.family = Family::Curlew;
    c.productId = 0x132B;
    c.productName = "Quvindra Raven  ";
    c.firmware = "0A00";
    return c;
}

// A Raven at 0M00 on a simulated bus with the tool's device object over it, the flash laid out for
// the image.
struct Rig {
    ManualClock clock;
    SimBus bus;
    FirmScanHost host;
    std::shared_ptr<SimScanner> sim;
    std::shared_ptr<FlashPersona> flash;
    std::unique_ptr<QVUSBDriver> driver;
    std::unique_ptr<QVDevCtlRaven> dev;

    explicit Rig(const Image& img) {
        const SimConfig cfg = ravenConfig();
        sim = std::make_shared<SimScanner>(cfg, &clock);
        flash = std::make_shared<FlashPersona>(1084);
        sim->setExtension(flash);
        bus.plug(sim);
        driver = std::make_unique<QVUSBDriver>(bus, &host, &clock);
        driver->SetIDs(cfg.vendorId, cfg.productId);
        driver->SetLocationID(cfg.locationId);
        dev = std::make_unique<QVDevCtlRaven>(&host, &clock, kRaven);
        if (dev->Initialize(driver.get()) != QV_OK || dev->CreateDevice() != QV_OK) {
            std::fprintf(stderr, "The simulated Raven could not be opened.\n");
            std::exit(1);
        }
        struct Area {
            uint8_t kind, sizeKiB;
            int blocks;
        };
        const Area areas[] = {{0x10, 8, 1},
                              {0x00, uint8_t(kBlockKiB), img.mainBlocks},
                              {0x81, 8, 1},
                              {0x02, uint8_t(kBlockKiB), img.imageBlocks},
                              {0x01, 4, 3}};
        uint32_t address = 0;
        for (const Area& a : areas)
            for (int i = 0; i < a.blocks; ++i) {
                FlashBlock b;
                b.kind = a.kind, b.sizeKiB = a.sizeKiB, b.version = 0x1300;
                b.address = a.kind == 0x00 ? kScfMainAddress + uint32_t(i) * kBlockKiB * 1024 : address;
                address += a.sizeKiB * 1024u;
                flash->addBlock(b);
            }
        std::vector<uint8_t> version(96, 0);
        std::memcpy(version.data(), "0M00", 4);
        for (int s = 0; s < 5; ++s)
            std::memcpy(version.data() + 24 + 8 * s, "SUB00000", 8);
        flash->setVersionReply(version);
        flash->setVersionAfterUpdate("0M01");
    }
    ~Rig() {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
    }
};

// The update through the tool's controller; false unless it ended at 101 with the scanner restarted
// at the new version.
bool sequence(Rig& rig, const QString& imagePath) {
    Quiet sink;
    QVFirmController ctl(kRaven, &rig.clock);
    ctl.setRavenDevCtl(rig.dev.get());
    ctl.setDeviceConnected(true);
    ctl.setProgressSink(&sink);
    UpdateFileInputs in;
    in.deviceType = kRaven;
    in.startFile = {{QStringLiteral("UpdateMode"), 1},
                    {QStringLiteral("FirmPath"), imagePath},
                    {QStringLiteral("FirmVer"), QStringLiteral("0M01")}};
    ctl.setUpdateFileInputs(in);
    return ctl.CM_FlashUpdatePaddingMain() == 0 && int(sink.last) == int(kProgressDone) &&
           rig.flash->restarted() && rig.flash->mainVersion() == "0M01";
}

// One command on the bare link: the command block, the parameter list, the status block.
bool bare(QVUSBDriver& driver, const std::vector<uint8_t>& params) {
    uint8_t block[31] = {0x43};
    const uint32_t n = uint32_t(params.size());
    const uint8_t cdb[6] = {0x1D, 0, 0, uint8_t(n >> 8), uint8_t(n), 0};
    std::memcpy(block + 19, cdb, 6);
    uint8_t status[13];
    uint32_t got = 0;
    return driver.RawWriteData(block, sizeof block) == QV_OK &&
           driver.RawWriteData(params.data(), n) == QV_OK &&
           driver.RawReadData(status, sizeof status, &got) == QV_OK && got == 13 && status[0] == 0x53 &&
           (status[9] & 0x3E) == 0;
}

// What the floor sends: the write brackets and the flash writes of the sequence, in its order.
std::vector<std::vector<uint8_t>> flashWrites(const FlashPersona& flash) {
    std::vector<std::vector<uint8_t>> out;
    for (const FlashPersona::Received& r : flash.received()) {
        const auto& p = r.params;
        if (p.size() < 2 || p[0] != 0xFA) continue; // the main flash area only
        if ((p[1] == 0x00 && p.size() > 8) || p[1] == 0x10 || p[1] == 0x11) out.push_back(p);
    }
    return out;
}

uint32_t option(int argc, char** argv, const char* flag, uint32_t fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    // A private home: the tool's records never reach the user's folders.
    char home[] = "/tmp/qvfirmbench-XXXXXX";
    if (!::mkdtemp(home)) return 1;
    for (const char* v :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        ::setenv(v, home, 1);
    struct Cleanup {
        const char* path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{home};
    QCoreApplication app(argc, argv);
    const uint32_t mib = std::max<uint32_t>(1, option(argc, argv, "--mib", 16));
    const int pairs = int(std::max<uint32_t>(1, option(argc, argv, "--pairs", 15)));

    const Image img = ravenImage(mib);
    const QString imagePath = QString::fromLatin1(home) + QStringLiteral("/Raven_0M01.bin");
    {
        QFile f(imagePath);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(reinterpret_cast<const char*>(img.bytes.data()), qsizetype(img.bytes.size())) !=
                qsizetype(img.bytes.size())) {
            std::fprintf(stderr, "The image could not be written to %s.\n", qPrintable(imagePath));
            return 1;
        }
    }

    // The floor's commands, taken from one untimed update, and whether both sides leave the same flash.
    std::vector<std::vector<uint8_t>> writes;
    std::vector<FlashBlock> written;
    {
        Rig rig(img);
        if (!sequence(rig, imagePath)) {
            std::fprintf(stderr, "The update of the simulated Raven did not end at 101.\n");
            return 1;
        }
        writes = flashWrites(*rig.flash);
        written = rig.flash->blocks();
    }
    size_t floorBytes = 0;
    for (const auto& w : writes)
        floorBytes += w.size();
    auto floor = [&](Rig& rig) {
        for (const auto& w : writes)
            if (!bare(*rig.driver, w)) return false;
        return true;
    };
    {
        Rig rig(img);
        const bool ok = floor(rig);
        const std::vector<FlashBlock> blocks = rig.flash->blocks();
        bool same = ok && blocks.size() == written.size();
        for (size_t i = 0; same && i < blocks.size(); ++i)
            same = blocks[i].data == written[i].data;
        if (!same) {
            std::fprintf(stderr, "The bare writes did not leave the flash the update left.\n");
            return 1;
        }
    }

    using Clock = std::chrono::steady_clock;
    auto timedOn = [&](auto&& side) {
        Rig rig(img);
        const auto t0 = Clock::now();
        const bool ok = side(rig);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!ok) {
            std::fprintf(stderr, "A timed run failed.\n");
            std::exit(1);
        }
        return ms;
    };
    auto ours = [&](Rig& rig) { return sequence(rig, imagePath); };
    std::vector<double> o, p, ratio;
    for (int i = 0; i < pairs; ++i) {
        double a, b;
        if (i % 2 == 0) {
            a = timedOn(ours);
            b = timedOn(floor);
        } else {
            b = timedOn(floor);
            a = timedOn(ours);
        }
        o.push_back(a);
        p.push_back(b);
        ratio.push_back(a / b);
    }
    const auto so = qv::bench::spreadOf(o), sp = qv::bench::spreadOf(p), sr = qv::bench::spreadOf(ratio);
    std::sort(ratio.begin(), ratio.end());
    std::printf("load %s; image %.1f MiB, %zu flash commands, %.1f MiB on the link\n",
                qv::bench::machineLoad().c_str(), double(img.bytes.size()) / 1048576.0, writes.size(),
                double(floorBytes) / 1048576.0);
    std::printf("%-22s ours %8.1f ms [%.1f-%.1f]  %-13s %8.1f ms [%.1f-%.1f]  ratio %.2f [%.2f-%.2f]  n=%zu  "
                "update sequence / bare flash writes, same bytes and link\n",
                "USB Raven update", so.median, so.low, so.high, "bare writes", sp.median, sp.low, sp.high,
                sr.median, ratio[ratio.size() / 4], ratio[ratio.size() * 3 / 4], sr.count);
    return 0;
}
