// The firmware tool's updates against the floor of the same link, in one run:
// - USB: the Raven's flash update through the whole sequence (versions, block table, write
//   brackets, the blocks in transfer-size pieces, their read back, the information record, the
//   restart) against the bare flash writes it sent, replayed as command, data and status blocks on
//   the driver of the same kind of simulated scanner;
// - REST: the Harrier's firmware upload in 2 MiB pieces to the network simulator's REST persona
//   against curl posting the same pieces (the same multipart bodies) to the same kind of persona,
//   on one connection, with the scanner's public key pinned as the tool pins it.
// Every call gets a fresh scanner with its session (not timed); pairs alternate which side goes
// first and the ratio is the median of the pairs' ratios (ours / floor, above 1: ours costs more).
//
//   firmware_bench [--mib 16] [--rest-mib 5] [--pairs 15]

#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmImage.h"
#include "qv/firmware/FirmScanHost.h"
#include "qv/firmware/QVDevCtlRaven.h"
#include "qv/firmware/QVFirmController.h"
#include "qv/firmware/QVFirmNetDevCtl.h"

#include "qv/Clock.h"
#include "qv/bench/MachineLoad.h"
#include "qv/bench/RunTimes.h"
#include "qv/device/QVUSBDriver.h"
#include "qv/netsim/RestPersona.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "qv/scannersim/FlashPersona.h"
#include "qv/scannersim/ScannerSim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// --- REST

constexpr int kHarrier = 51;
constexpr char kUploadPath[] = "/api/v2/maintenance/firmware-control/";

QByteArray pattern(qsizetype size) {
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char(3 + i * 7 + (i >> 11));
    return b;
}

// A Harrier at 0A00 on the REST persona with the tool's session and lock on it.
struct RestRig {
    std::unique_ptr<qv::netsim::RestPersona> persona = std::make_unique<qv::netsim::RestPersona>("0A00");
    QvSvcPCWIFIDeviceFinder finder;
    QVFirmNetDevCtl net{&finder};

    RestRig() {
        net.setDevCtlType(kHarrier);
        net.setStartFile({{"FirmVer", "0A01"}});
        if (net.CreateDevice({{"Ip", persona->address()}}, QString(), 30.0, nullptr) != 0 ||
            net.CreateDeviceForFirmUp() != 0) {
            std::fprintf(stderr, "No session could be opened on the simulated Harrier.\n");
            std::exit(1);
        }
    }
};

// The upload of the firmware as the tool's network update does it (2 MiB pieces).
bool restUpload(RestRig& rig, const QByteArray& firmware) {
    Quiet sink;
    QVFirmController ctl(kHarrier, &SystemClock::instance());
    ctl.setNetworkDevCtl(&rig.net);
    ctl.setProgressSink(&sink);
    return ctl.CM_DoEmmcDataUploadForWifi(reinterpret_cast<const uint8_t*>(firmware.constData()),
                                          uint32_t(firmware.size()), 1, 1) == 0;
}

// The public key of the certificate the persona presents, as curl's pin ("sha256//" and the base64
// of its hash): the first sight of the scanner is trusted, as the tool's own pins are.
std::string publicKeyPin(uint16_t port) {
    std::string pin;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(ctx);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && SSL_set_fd(ssl, fd) == 1 &&
        SSL_connect(ssl) == 1) {
        if (X509* cert = SSL_get1_peer_certificate(ssl)) {
            unsigned char* der = nullptr;
            const int n = i2d_PUBKEY(X509_get0_pubkey(cert), &der);
            unsigned char hash[EVP_MAX_MD_SIZE];
            unsigned int hashLength = 0;
            if (n > 0 && EVP_Digest(der, size_t(n), hash, &hashLength, EVP_sha256(), nullptr) == 1) {
                unsigned char text[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
                EVP_EncodeBlock(text, hash, int(hashLength));
                pin = "sha256//" + std::string(reinterpret_cast<char*>(text));
            }
            OPENSSL_free(der);
            X509_free(cert);
        }
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ::close(fd);
    return pin;
}

// A file only the user may read.
bool writePrivate(const std::string& path, const QByteArray& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) break;
        done += n;
    }
    return ::close(fd) == 0 && done == bytes.size();
}

// The pieces the tool sent, for curl to send again: method, target, content type and body.
struct Piece {
    std::string method, target, contentType;
    std::string bodyFile;
};

// curl sending the pieces on one connection to the rig's persona with the rig's session; the
// token goes in a header file, never on the command line. True when every piece was answered 2xx.
bool curlUpload(RestRig& rig, const std::vector<Piece>& pieces, const std::string& pin,
                const std::string& dir) {
    const std::string headers = dir + "/curl-headers";
    // No "Expect: 100-continue": the scanner never answers it, and curl would wait a second a piece.
    const QByteArray auth =
        "Authorization: Bearer " + rig.persona->state().sessionId.toUtf8() + "\nExpect:\n";
    std::vector<std::string> args{"curl"};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string file = headers + std::to_string(i);
        if (!writePrivate(file,
                          auth + "Content-Type: " + QByteArray::fromStdString(pieces[i].contentType) + "\n"))
            return false;
        if (i) args.push_back("--next");
        // The persona's certificate is its own, not a CA's: the pinned key is what is checked.
        for (const char* a : {"--silent", "--show-error", "--fail", "--insecure", "--output", "/dev/null"})
            args.push_back(a);
        args.insert(args.end(), {"--pinnedpubkey", pin, "--request", pieces[i].method, "--header", "@" + file,
                                 "--data-binary", "@" + pieces[i].bodyFile,
                                 "https://" + rig.persona->address().toStdString() + pieces[i].target});
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("curl", argv.data());
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ours against the floor, call by call: each call on a fresh rig (made and checked untimed), the
// two alternating which goes first, one line with both medians, their ranges and the median of the
// pairs' ratios with its middle half.
template <class RigT, class Make, class Ours, class Floor, class Check>
void paired(const char* name, const char* floorName, const char* meaning, int pairs, Make make, Ours ours,
            Floor floor, Check check) {
    auto timed = [&](auto& side) {
        const std::unique_ptr<RigT> rig = make();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = side(*rig);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!ok || !check(*rig)) {
            std::fprintf(stderr, "%s: a timed run failed.\n", name);
            std::exit(1);
        }
        return ms;
    };
    std::vector<double> o, p, ratio;
    for (int i = 0; i < pairs; ++i) {
        double a, b;
        if (i % 2 == 0) {
            a = timed(ours);
            b = timed(floor);
        } else {
            b = timed(floor);
            a = timed(ours);
        }
        o.push_back(a);
        p.push_back(b);
        ratio.push_back(a / b);
    }
    const auto so = qv::bench::spreadOf(o), sp = qv::bench::spreadOf(p), sr = qv::bench::spreadOf(ratio);
    std::sort(ratio.begin(), ratio.end());
    std::printf(
        "%-22s ours %8.1f ms [%.1f-%.1f]  %-13s %8.1f ms [%.1f-%.1f]  ratio %.2f [%.2f-%.2f]  n=%zu  %s\n",
        name, so.median, so.low, so.high, floorName, sp.median, sp.low, sp.high, sr.median,
        ratio[ratio.size() / 4], ratio[ratio.size() * 3 / 4], sr.count, meaning);
    std::fflush(stdout);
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
    // The home settings' user id, which the scanner's reservation names.
    {
        const QString settings = qv::firmware::getQVDazuSettingFilePath();
        QFile f(settings);
        if (settings.isEmpty() || !QDir().mkpath(QFileInfo(settings).absolutePath()) ||
            !f.open(QIODevice::WriteOnly) ||
            f.write(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Common</key>"
                "<dict><key>UserID</key><string>00ab12cd</string></dict></dict></plist>\n") < 0) {
            std::fprintf(stderr, "The home settings could not be written to %s.\n", qPrintable(settings));
            return 1;
        }
    }
    const uint32_t mib = std::max<uint32_t>(1, option(argc, argv, "--mib", 16));
    const uint32_t restMib = std::max<uint32_t>(1, option(argc, argv, "--rest-mib", 5));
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

    std::printf("load %s; image %.1f MiB, %zu flash commands, %.1f MiB on the link\n",
                qv::bench::machineLoad().c_str(), double(img.bytes.size()) / 1048576.0, writes.size(),
                double(floorBytes) / 1048576.0);
    auto ours = [&](Rig& rig) { return sequence(rig, imagePath); };
    paired<Rig>(
        "USB Raven update", "bare writes", "update sequence / bare flash writes, same bytes and link", pairs,
        [&] { return std::make_unique<Rig>(img); }, ours, floor, [](Rig&) { return true; });

    // REST: the pieces the tool sends, taken from one untimed upload, for curl.
    const QByteArray firmware = pattern(qsizetype(restMib) * 1024 * 1024);
    std::vector<Piece> pieces;
    {
        RestRig rig;
        if (!restUpload(rig, firmware) || rig.persona->state().firmware != firmware) {
            std::fprintf(stderr, "The upload to the simulated Harrier did not arrive whole.\n");
            return 1;
        }
        for (const qv::netsim::RestRequest& r : rig.persona->peer().requestsTo(kUploadPath)) {
            if (r.json().value("mode").toString() != QStringLiteral("upload")) continue;
            Piece piece{r.method, r.target, {}, std::string(home) + "/piece" + std::to_string(pieces.size())};
            const auto type = r.headers.find("content-type");
            if (type != r.headers.end()) piece.contentType = type->second;
            if (!writePrivate(piece.bodyFile, r.body)) {
                std::fprintf(stderr, "A piece could not be written to %s.\n", piece.bodyFile.c_str());
                return 1;
            }
            pieces.push_back(std::move(piece));
        }
    }
    std::string pin;
    {
        RestRig rig;
        pin = publicKeyPin(rig.persona->peer().port());
        if (pin.empty()) {
            std::fprintf(stderr, "The simulated Harrier's certificate could not be read.\n");
            return 1;
        }
    }
    auto arrived = [&](RestRig& rig) { return rig.persona->state().firmware == firmware; };
    {
        RestRig rig;
        if (!curlUpload(rig, pieces, pin, home) || !arrived(rig)) {
            std::fprintf(stderr, "curl's upload to the simulated Harrier did not arrive whole.\n");
            return 1;
        }
    }
    std::printf("firmware %.1f MiB in %zu pieces\n", double(firmware.size()) / 1048576.0, pieces.size());
    paired<RestRig>(
        "REST Harrier upload", "curl", "firmware upload / curl posting the same pieces, same persona", pairs,
        [] { return std::make_unique<RestRig>(); }, [&](RestRig& rig) { return restUpload(rig, firmware); },
        [&](RestRig& rig) { return curlUpload(rig, pieces, pin, home); }, arrived);
    return 0;
}
