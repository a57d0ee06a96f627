// MB/s of one-sided image transfer from the simulator: the framework's getImageData (reservation,
// READ pieces of up to 3 MiB, CHECK CONDITION and REQUEST SENSE at the end of the side, the pieces
// joined in a growing buffer) against a raw loop on a connection of its own to the same simulator
// port, which sends the same READ and REQUEST SENSE telegrams and reads the same bytes with recv
// (plain) or SSL_read (TLS) into one preallocated buffer. Both sides move the same page through the
// same simulator; pairs alternate, the ratio is ours / raw (above 1: ours is slower).
#include "NetTestSupport.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/ControlCommands.h"
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "QvSvcPCWIFI/Telegrams.h"
#include "qv/bench/RunTimes.h"
#include "qv/netsim/NetScannerSim.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using namespace qvpcwifi;
using qv::netsim::NetScannerSim;
using qv::netsim::Persona;

namespace {

constexpr size_t kPage = 8u << 20; // one 8 MiB side
constexpr int kPairs = 11;         // ours reads pages 0-11, the raw loop pages 16-27
constexpr uint32_t kPiece = 0x300000 - 2;

void noEvent(const QVariantMap&, int32_t) {}

// The raw side: its own connection, the same telegrams, recv or SSL_read into one buffer.
class Raw {
public:
    Raw(const Persona& p, bool tls) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(p.controlPort));
        inet_pton(AF_INET, p.address.c_str(), &a.sin_addr);
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
        if (tls) {
            ctx_ = SSL_CTX_new(TLS_client_method());
            ssl_ = SSL_new(ctx_);
            SSL_set_fd(ssl_, fd_);
            if (SSL_connect(ssl_) != 1) std::abort();
        }
        buffer_.resize(kPage + kPiece);
        uint8_t greeting[16];
        readExact(greeting, 16);
    }
    ~Raw() {
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
        ::close(fd_);
    }
    // One side of `page`: READ until CHECK CONDITION, then REQUEST SENSE. The byte count.
    size_t side(uint8_t page) {
        size_t got = 0;
        for (uint8_t seq = 0;; ++seq) {
            const auto t = ctl::read(0, 2, 0, page, seq, false);
            write(t.telegram);
            uint8_t response[40];
            readExact(response, 40);
            const uint32_t size = getBE32(response);
            if (size > 40) {
                uint8_t header[2];
                readExact(header, 2);
                readExact(buffer_.data() + got, size - 42);
                got += size - 42;
            }
            if (response[15] == 2) break;
        }
        write(ctl::requestSense().telegram);
        uint8_t response[40], sense[18];
        readExact(response, 40);
        readExact(sense, 18);
        return got;
    }

private:
    void write(const QByteArray& b) {
        if (ssl_)
            SSL_write(ssl_, b.constData(), int(b.size()));
        else
            QvSvcPCWIFISendDataCommon::sendDataWithSocket(
                fd_, reinterpret_cast<const uint8_t*>(b.constData()), b.size());
    }
    void readExact(uint8_t* p, size_t n) {
        size_t got = 0;
        while (got < n) {
            const long r =
                ssl_ ? SSL_read(ssl_, p + got, int(n - got)) : long(::recv(fd_, p + got, n - got, 0));
            if (r <= 0) std::abort();
            got += size_t(r);
        }
    }
    int fd_ = -1;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    std::vector<uint8_t> buffer_;
};

} // namespace

int main(int argc, char** argv) {
    // A private home: the certificate pins of the simulated scanners never reach the user's folders.
    char home[] = "/tmp/qvnetbench-XXXXXX";
    if (!::mkdtemp(home)) return 1;
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        ::setenv(v, home, 1);
    struct Cleanup {
        const char* path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{home};
    QCoreApplication app(argc, argv);
    qvpcwifi::setSystemLogSink([](const QString&) {});
    nettest::injectPc();
    const uint16_t recvPort = nettest::freeUdpPort();
    NetScannerSim::Options o;
    o.searchPort = nettest::freeUdpPort();
    QvSvcPCWIFIDefaults::setOverrides(
        {{keys::kPortOfReceive4Host, recvPort}, {keys::kPortOfSearchScanner, o.searchPort}});
    NetScannerSim sim(o);
    std::vector<uint8_t> page(kPage);
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = uint8_t(i * 31 + (i >> 12));

    for (const bool tls : {false, true}) {
        Persona p;
        p.address = tls ? "127.0.0.3" : "127.0.0.2";
        p.mac[5] = tls ? 3 : 2;
        p.productId = "Quvindra Robin  ";
        p.tcp.tls = tls;
        p.tcp.pieceSize = kPiece;
        // A page for every call of both sides (each call reads the next page).
        p.tcp.sheets.assign(32, {page, {}});
        const int i = sim.addPersona(p);
        sim.startTcp(i);
        sim.start();
        const Persona live = sim.persona(i);
        QVariantMap info{{"KeyCode", live.keyCode},
                         {"Ip", QString::fromStdString(live.address)},
                         {"Port1", QString::number(live.controlPort)},
                         {"Port2", QString::number(live.appPort)},
                         {"MacAddress", macTextUpper(live.mac.data())},
                         {"ProductID", QString::fromStdString(live.productId)},
                         {"UseIFVersion", 4},
                         {"DeviceREDMode", tls ? 8 : 0},
                         {"DeviceSECMode", tls ? 4 : 0}};
        QvSvcPCWIFIDeviceFinder finder;
        QvSvcPCWIFIFrmwk facade(&finder);
        if (facade.reserveScanner(&info, QString(), 30, noEvent, 0, 0) != 0) return 1;
        _QvSvcPCWIFI_SendDataOutSetParams params{};
        _QvSvcPCWIFI_SendDataOutSetParamsWindowDescriptor window{};
        uint32_t st;
        Raw raw(live, tls);
        facade.setParams(0x50, &params, &window, &st);
        uint8_t rawPage = 16;
        std::vector<double> oursMs, peerMs;
        auto timed = [](std::vector<double>& into, auto&& fn) {
            const auto t0 = std::chrono::steady_clock::now();
            fn();
            into.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        };
        auto ours = [&] {
            timed(oursMs, [&] {
                uint8_t* data = nullptr;
                uint32_t size = 0;
                if (facade.getImageData(0, &data, &size, &st) != 0 || size != kPage) std::abort();
                facade.deleteImageData(&data);
            });
        };
        auto peer = [&] {
            timed(peerMs, [&] {
                if (raw.side(rawPage++) != kPage) std::abort();
            });
        };
        const char* name = tls ? "TLS 8 MiB side" : "TCP 8 MiB side";
        qv::bench::comparePaired(name, ours, tls ? "raw SSL_read" : "raw recv", peer,
                                 "getImageData / raw loop, same page and telegrams", kPairs);
        const double mb = double(kPage) / 1e6;
        const auto so = qv::bench::spreadOf(oursMs), sp = qv::bench::spreadOf(peerMs);
        std::printf("%-22s ours %.0f MB/s [%.0f-%.0f]  %s %.0f MB/s [%.0f-%.0f]  (%.1f MB a side)\n", "",
                    mb / so.median * 1e3, mb / so.high * 1e3, mb / so.low * 1e3,
                    tls ? "raw SSL_read" : "raw recv", mb / sp.median * 1e3, mb / sp.high * 1e3,
                    mb / sp.low * 1e3, mb);
        facade.releaseScanner(0);
    }
    return 0;
}
