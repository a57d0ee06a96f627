// The TCP personas of the simulator: the application port (greeting, one request per connection) and
// the control port (busy greetings, command blocks, pages in pieces with CHECK CONDITION and sense),
// plain or over TLS, with stream faults. The telegram code here is the simulator's own; the socket
// transport under TLS is the framework's.
#include "qv/netsim/NetScannerSim.h"

#include "QvSvcPCWIFI/SocketBio.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace qv::netsim {

namespace {

void be16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void be32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}
uint32_t rd32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t rd16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

// The scanner's device identifier (the 12 bytes of the scanner-information read of kind 1) that
// carries `serial`, a serial number of four characters and the scanners' six-character number text
// (a letter or digit of the line's serial alphabet for the hundred thousands, then five digits): the
// number big-endian in bytes 0-3 and the four characters in bytes 6-9. Empty for another form.
std::vector<uint8_t> deviceIdOf(const std::string& serial) {
    // A character's position is its value, 0 to 29; the letters I, O, Q, S, X and Z are left out,
    // and a serial that has one of them in this place gives an empty result.
    static constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKLMNPRTUVWY";
    if (serial.size() != 10) return {};
    const size_t high = kAlphabet.find(serial[4]);
    if (high == std::string_view::npos) return {};
    // For "SIMN000031" the fifth character is 0 and the rest 31, so the number is 31 (00 00 00 1F)
    // and bytes 6-9 hold "SIMN". With "SIMNA00031" the A counts 10, which gives 1000031.
    uint32_t number = uint32_t(high) * 100000;
    uint32_t low = 0;
    for (size_t i = 5; i < 10; ++i) {
        if (serial[i] < '0' || serial[i] > '9') return {};
        low = low * 10 + uint32_t(serial[i] - '0');
    }
    number += low;
    std::vector<uint8_t> id(12, 0);
    be32(id.data(), number);
    std::memcpy(id.data() + 6, serial.data(), 4);
    return id;
}

// Leaves the port at 0, so the system picks a free one, which is read back into `port` after the
// bind. Returns -1 on failure with `port` untouched.
int listenOn(uint32_t address, uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t l = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
    *port = ntohs(a.sin_port);
    return fd;
}

} // namespace

// A self-signed certificate on a fresh P-256 key.
SSL_CTX* makeServerContext(std::vector<uint8_t>* fingerprint) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    if (!key || !cert) return nullptr;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until a day from now, so a simulator that runs longer than a day
    // presents an expired certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("sim-scanner"), -1, -1, 0);
    // Issuer equal to subject, together with signing by its own key, makes the certificate
    // self-signed. The signature covers the fields set above, so a field changed after X509_sign
    // would invalidate it.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // SHA-256 over the whole encoded certificate, signature included, so it can only be taken
    // after signing. A test gets it through certificateFingerprint to compare with what its client
    // saw.
    X509_digest(cert, EVP_sha256(), md, &n);
    fingerprint->assign(md, md + n);
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    // The context holds its own references to certificate and key; these calls drop only the local
    // ones.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ctx;
}

// Both ports carry the command as the big-endian word at byte 8; a shorter request gives 0.
uint32_t TcpRequest::command() const {
    return bytes.size() >= 12 ? rd32(bytes.data() + 8) : 0;
}
// The first byte of the command block, meaningful for control telegrams only. A 48-byte telegram
// is recorded padded to 64 bytes, so it gives 0 here.
uint8_t TcpRequest::opcode() const {
    return bytes.size() >= 49 ? bytes[48] : 0;
}

// What one persona's ports share across connections. The slot and each running connection hold it
// by shared_ptr, and the last holder closes the listeners and frees the TLS context. The atomics
// are used without a lock, the scan state under scanLock. Code that needs both locks takes the
// simulator's _mutex first and scanLock second; the reverse order anywhere could deadlock.
struct NetScannerSim::TcpState {
    int appListen = -1;
    int controlListen = -1;
    SSL_CTX* tls = nullptr;
    std::vector<uint8_t> fingerprint;
    std::atomic<int> busyLeft{0};
    std::atomic<int> appAccepted{0};
    std::atomic<int> controlAccepted{0};
    std::atomic<uint16_t> triggerPort{0};
    // Scan state of the control port.
    std::mutex scanLock;
    bool duplex = false;
    bool mutual = false;
    // Where the next READ of that page side goes on. SET PARAMS clears it, so pages are delivered
    // from their first byte again.
    std::map<std::pair<int, int>, size_t> sent; // (page, window) -> bytes sent
    // Written by READ and START PAPER when they end with status 2, and fetched by REQUEST SENSE,
    // which does not clear it.
    std::vector<uint8_t> sense = std::vector<uint8_t>(18, 0);
    // Counted by START PAPER; SET PARAMS leaves it as it is.
    size_t fed = 0; // sheets the feeder has taken
    std::atomic<size_t> downloadReads{0};
    ~TcpState() {
        if (appListen >= 0) ::close(appListen);
        if (controlListen >= 0) ::close(controlListen);
        if (tls) SSL_CTX_free(tls);
    }
};

// One accepted connection: blocking reads and writes (plain or TLS), with the close-at-byte fault.
struct SimConn {
    // Borrowed: serve() shuts it down and closes it.
    int fd = -1;
    SSL* ssl = nullptr;
    long written = 0;
    // Limit on the bytes written over the whole connection, greeting included; negative means
    // none. TLS connections count the bytes before encryption.
    long closeAt = -1;
    bool closed = false;

    // Loops because a stream may deliver a telegram in pieces. False when the peer closed or the
    // read failed; `p` may then be partly filled.
    bool readExact(uint8_t* p, size_t n) {
        size_t got = 0;
        while (got < n && !closed) {
            const ssize_t r = ssl ? SSL_read(ssl, p + got, int(n - got)) : ::recv(fd, p + got, n - got, 0);
            if (r <= 0) return false;
            got += size_t(r);
        }
        return got == n;
    }
    bool write(const std::vector<uint8_t>& b) {
        size_t n = b.size();
        // With closeAt 20, the 16-byte greeting goes out whole, the next write sends 4 bytes, and
        // the connection counts as closed. A limit met exactly, such as 16 here, takes effect at
        // the following write, which then sends nothing.
        if (closeAt >= 0 && written + long(n) > closeAt) n = size_t(std::max(0L, closeAt - written));
        size_t put = 0;
        while (put < n) {
            // MSG_NOSIGNAL turns a write to a vanished peer into an error result; without it
            // SIGPIPE could end the test process.
            const ssize_t r = ssl ? SSL_write(ssl, b.data() + put, int(n - put))
                                  : ::send(fd, b.data() + put, n - put, MSG_NOSIGNAL);
            if (r <= 0) return false;
            put += size_t(r);
        }
        written += long(n);
        if (n < b.size()) {
            // The false result makes the handlers return, and serve() then ends the connection.
            closed = true;
            return false;
        }
        return true;
    }
};

// Opens both ports on the persona's address; a repeated call changes nothing and returns true. On
// failure the local state's destructor closes whatever was opened, and the slot stays without TCP.
bool NetScannerSim::startTcp(int index) {
    std::lock_guard lock(_mutex);
    Slot& slot = _slots.at(size_t(index));
    if (slot.tcp) return true;
    auto state = std::make_shared<TcpState>();
    uint16_t appPort = 0, controlPort = 0;
    state->appListen = listenOn(slot.address, &appPort);
    state->controlListen = listenOn(slot.address, &controlPort);
    if (state->appListen < 0 || state->controlListen < 0) return false;
    if (slot.persona.tcp.tls) {
        state->tls = makeServerContext(&state->fingerprint);
        if (!state->tls) return false;
    }
    state->busyLeft = slot.persona.tcp.busyGreetings;
    // The search replies are built from these fields, so a client learns the real ports only from
    // replies sent after this call.
    slot.persona.appPort = appPort;
    slot.persona.controlPort = controlPort;
    slot.tcp = state;
    if (!_tcpRunning) {
        _tcpRunning = true;
        // Made before the thread, which polls it. The new thread waits at the mutex held here
        // until this call returns.
        _tcpWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        _acceptThread = std::thread([this] { acceptLoop(); });
    } else {
        // Wakes the accept loop so that it rebuilds its list with the new listeners now instead of
        // after its poll times out.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(_tcpWake, &one, sizeof one);
    }
    return true;
}

// Replaces the whole TCP side, sheets and faults included, except the TLS choice, which stays as
// it was given to addPersona. A control connection already open sees the change from its next
// telegram on.
void NetScannerSim::setTcp(int index, const TcpPersona& tcp) {
    std::lock_guard lock(_mutex);
    Slot& slot = _slots.at(size_t(index));
    const bool tls = slot.persona.tcp.tls;
    slot.persona.tcp = tcp;
    slot.persona.tcp.tls = tls; // fixed once the ports listen
    // Starts the count of busy greetings afresh for ports that already listen.
    if (slot.tcp) slot.tcp->busyLeft = tcp.busyGreetings;
}

// The closeAtByte and deaf faults are read once when a connection starts, so they affect new
// connections only. On an open control connection the others apply from its next telegram.
void NetScannerSim::setStreamFaults(int index, const StreamFaults& faults) {
    std::lock_guard lock(_mutex);
    _slots.at(size_t(index)).persona.tcp.faults = faults;
}

// A copy, with the ports that startTcp filled in.
Persona NetScannerSim::persona(int index) {
    std::lock_guard lock(_mutex);
    return _slots.at(size_t(index)).persona;
}

std::vector<TcpRequest> NetScannerSim::tcpReceived() {
    std::lock_guard lock(_mutex);
    return _tcpReceived;
}

void NetScannerSim::clearTcpReceived() {
    std::lock_guard lock(_mutex);
    _tcpReceived.clear();
}

// serve() counts a connection before its TLS handshake, so failed handshakes are included. 0 when
// the ports were not started.
int NetScannerSim::connectionsAccepted(int index, bool control) {
    std::lock_guard lock(_mutex);
    const auto& t = _slots.at(size_t(index)).tcp;
    return t ? (control ? t->controlAccepted.load() : t->appAccepted.load()) : 0;
}

// The port named by the latest reserve request, stored whatever status that request was answered
// with; 0 before the first.
uint16_t NetScannerSim::announcedTriggerPort(int index) {
    std::lock_guard lock(_mutex);
    const auto& t = _slots.at(size_t(index)).tcp;
    return t ? t->triggerPort.load() : 0;
}

// Empty for a persona without TLS or whose ports were not started.
std::vector<uint8_t> NetScannerSim::certificateFingerprint(int index) {
    std::lock_guard lock(_mutex);
    const auto& t = _slots.at(size_t(index)).tcp;
    return t ? t->fingerprint : std::vector<uint8_t>{};
}

// The listener list is rebuilt each round, with the wake descriptor last, and every accepted
// connection gets a thread of its own running serve().
void NetScannerSim::acceptLoop() {
    while (_tcpRunning) {
        std::vector<pollfd> fds;
        std::vector<std::pair<int, bool>> who;
        {
            std::lock_guard lock(_mutex);
            for (size_t i = 0; i < _slots.size(); ++i) {
                if (!_slots[i].tcp) continue;
                fds.push_back({_slots[i].tcp->appListen, POLLIN, 0});
                who.push_back({int(i), false});
                fds.push_back({_slots[i].tcp->controlListen, POLLIN, 0});
                who.push_back({int(i), true});
            }
        }
        fds.push_back({_tcpWake, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
        if (fds.back().revents) {
            uint64_t v;
            // The read resets the event counter; left set, it would make each later poll return at
            // once. Going round again rechecks the running flag and gathers new listeners.
            [[maybe_unused]] ssize_t n = ::read(_tcpWake, &v, sizeof v);
            continue;
        }
        for (size_t i = 0; i + 1 < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            const int fd = ::accept4(fds[i].fd, reinterpret_cast<sockaddr*>(&from), &fl, SOCK_CLOEXEC);
            if (fd < 0) continue;
            if (!isLoopback(ntohl(from.sin_addr.s_addr))) {
                ++_violations;
                ::close(fd);
                continue;
            }
            const int one = 1;
            // A response header and its data are separate writes; without this option the second,
            // if small, could wait for the peer's acknowledgement.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // Descriptor and thread are registered under one lock, which also holds back a
            // short-lived serve() from erasing its descriptor before both are listed.
            std::lock_guard lock(_connMutex);
            _connFds.push_back(fd);
            _connThreads.emplace_back(
                [this, index = who[i].first, fd, control = who[i].second] { serve(index, fd, control); });
        }
    }
}

// The order matters: once the accept thread is joined, no connection can be added; shutting the
// sockets down then wakes connection threads blocked on them, and only after that can those be
// joined.
void NetScannerSim::stopTcpServers() {
    if (!_tcpRunning) return;
    _tcpRunning = false;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(_tcpWake, &one, sizeof one);
    if (_acceptThread.joinable()) _acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(_connMutex);
        for (int fd : _connFds)
            ::shutdown(fd, SHUT_RDWR);
        // The threads are taken out and joined without the lock, because serve() needs it for its
        // last step and joining under it would deadlock.
        threads.swap(_connThreads);
    }
    for (auto& t : threads)
        t.join();
    ::close(_tcpWake);
}

// Runs one connection from the TLS handshake to the close on its own thread. The state is held by
// shared_ptr, so the TLS context outlives the connection.
void NetScannerSim::serve(int index, int fd, bool control) {
    std::shared_ptr<TcpState> state;
    TcpPersona tcp;
    {
        std::lock_guard lock(_mutex);
        state = _slots.at(size_t(index)).tcp;
        tcp = _slots.at(size_t(index)).persona.tcp;
    }
    (control ? state->controlAccepted : state->appAccepted)++;
    SimConn c;
    c.fd = fd;
    c.closeAt = tcp.faults.closeAtByte;
    if (state->tls) {
        c.ssl = SSL_new(state->tls);
        BIO* bio = qvpcwifi::noSignalSocketBio(fd);
        // The same BIO serves reading and writing; the SSL object takes it over and frees it in
        // SSL_free.
        SSL_set_bio(c.ssl, bio, bio);
        // A failed handshake skips the request handlers but still passes through the teardown
        // below.
        if (SSL_accept(c.ssl) != 1) c.closed = true;
    }
    if (!c.closed) {
        if (control)
            serveControl(index, c);
        else
            serveApp(index, c);
    }
    if (c.ssl) {
        SSL_shutdown(c.ssl);
        SSL_free(c.ssl);
    }
    ::shutdown(fd, SHUT_RDWR);
    // Closing and erasing happen under one lock; otherwise stopTcpServers could shut down a
    // descriptor number that the system had already given to something else.
    std::lock_guard lock(_connMutex);
    ::close(fd);
    std::erase(_connFds, fd);
}

void NetScannerSim::serveApp(int index, SimConn& c) {
    TcpPersona tcp;
    uint32_t keyCode;
    std::shared_ptr<TcpState> state;
    {
        std::lock_guard lock(_mutex);
        tcp = _slots.at(size_t(index)).persona.tcp;
        keyCode = _slots.at(size_t(index)).persona.keyCode;
        state = _slots.at(size_t(index)).tcp;
    }
    std::vector<uint8_t> greeting(16, 0);
    // A status other than 0 turns the client away: the greeting is sent and the connection ends
    // before a request is read.
    be32(greeting.data() + 8, tcp.appGreetingStatus);
    if (!c.write(greeting) || tcp.appGreetingStatus != 0) return;
    uint8_t head[4];
    if (!c.readExact(head, 4)) return;
    const uint32_t length = rd32(head);
    // The length counts its own four bytes, which is why only length - 4 more are read. Other
    // lengths end the connection unanswered and unrecorded.
    if (length < 24 || length > 300000) return;
    std::vector<uint8_t> req(length);
    std::memcpy(req.data(), head, 4);
    if (!c.readExact(req.data() + 4, length - 4)) return;
    {
        // Recorded before any fault or answer, so a test can wait for the request even when it is
        // never answered.
        std::lock_guard lock(_mutex);
        _tcpReceived.push_back({index, false, req});
        _cv.notify_all();
    }
    if (tcp.faults.stall) {
        uint8_t b;
        // Blocks until the peer closes or sends another byte, or stopTcpServers shuts the socket
        // down.
        c.readExact(&b, 1); // until the peer goes
        return;
    }
    if (!tcp.faults.rawReply.empty()) {
        // Stands in for the whole reply. The command is not carried out, so a reserve answered
        // this way stores no trigger port.
        c.write(tcp.faults.rawReply);
        return;
    }
    const uint32_t command = rd32(req.data() + 8);
    // The reply echoes the key code of the request, not the persona's. The fault flips the lowest
    // bit of each byte: 0x00000000 becomes 0x01010101.
    const uint32_t key =
        tcp.faults.foreignKeyCode ? rd32(req.data() + 4) ^ 0x01010101u : rd32(req.data() + 4);
    (void)keyCode;
    // Builds `n` zeroed bytes with length, key code and status in the first twelve. appReplyLength
    // changes only the length announced, not the bytes sent.
    auto reply = [&](size_t n, int32_t status) {
        std::vector<uint8_t> r(n, 0);
        be32(r.data(), tcp.faults.appReplyLength ? tcp.faults.appReplyLength : uint32_t(n));
        be32(r.data() + 4, key);
        be32(r.data() + 8, uint32_t(status));
        return r;
    };
    std::vector<uint8_t> r;
    switch (command) {
    case 0x11: // reserve
        state->triggerPort = uint16_t(rd32(req.data() + 48));
        r = reply(20, tcp.reserveStatus);
        be16(r.data() + 12, uint16_t(tcp.scannerIFVersion));
        break;
    case 0x12: // release
        // This form of release expects no answer; the connection just closes.
        if (rd32(req.data() + 24) == 1) return;
        r = reply(16, tcp.releaseStatus);
        break;
    case 0x13: // device information
        r = reply(112, 0);
        for (int i = 0; i < 64; ++i)
            r[16 + size_t(i)] = uint8_t(i + 1);
        r[80] = 0x90;
        break;
    case 0x30: // Wi-Fi status
        r = reply(32, 0);
        be32(r.data() + 16, tcp.signalCode);
        r[20] = 1, r[21] = 2, r[22] = 0xE0, r[23] = 77;
        break;
    case 0x40: { // Wi-Fi-tool command
        const size_t n = std::min<size_t>(rd16(req.data() + 34), 4096);
        std::vector<uint8_t> record(4096, 0);
        std::memcpy(record.data(), req.data() + 36, n);
        // The script starts from the client's own record, and what it leaves there goes back.
        // Without a script the client gets its record back with bytes 4-7 zeroed. The reply's 4116
        // bytes are 20 of header and the 4096 of the record.
        if (tcp.wifiTool) {
            tcp.wifiTool(record);
        } else {
            std::memset(record.data() + 4, 0, 4); // result 0
        }
        r = reply(4116, 0);
        be16(r.data() + 18, 4096);
        std::memcpy(r.data() + 20, record.data(), 4096);
        break;
    }
    case 0x41: { // profile information: the command's header back with result 0, then its data
        const uint32_t internal = rd32(req.data() + 32);
        if (internal < 16 || 36 + internal > req.size()) return;
        // The copied block starts at byte 20, so the result zeroed at byte 24 lies four bytes into
        // the block.
        r = reply(20 + internal, 0);
        be32(r.data() + 16, internal);
        std::memcpy(r.data() + 20, req.data() + 36, internal);
        std::memset(r.data() + 24, 0, 4);
        break;
    }
    case 0x62: // quick mode
        r = reply(28, 0);
        // A request with 2 at byte 32 is answered with 1; others read the persona's setting, which
        // this command does not change.
        be32(r.data() + 16, rd32(req.data() + 32) == 2 ? 1 : tcp.quickMode);
        break;
    case 0x51: // firmware update: the scanner restarts at its new revision
        r = reply(32, tcp.updateStatus);
        if (tcp.updateStatus == 0 && !tcp.revisionAfterUpdate.empty()) {
            std::lock_guard lock(_mutex);
            // Written to the live persona, not to the local copy, so that later INQUIRY commands
            // on the control port report the new revision.
            _slots.at(size_t(index)).persona.tcp.inquiryRevision = tcp.revisionAfterUpdate;
        }
        break;
    case 0x52:
        r = reply(32, 0);
        break;
    case 0x53: { // firmware download status
        TcpPersona::DownloadStep step{3, 1048576, 1048576};
        if (!tcp.downloadScript.empty()) {
            // Each status read moves one step on and the last step repeats: with three steps, the
            // fourth read has n = 3 and takes index 2. The count lives in the shared state because
            // every read comes on a new connection.
            const size_t n = state->downloadReads++;
            step = tcp.downloadScript[std::min(n, tcp.downloadScript.size() - 1)];
        }
        r = reply(32, 0);
        be32(r.data() + 16, step.status);
        be32(r.data() + 20, step.total);
        be32(r.data() + 24, step.downloaded);
        break;
    }
    default:
        // An unknown command is answered with status -1 (0xFFFFFFFF) in a bare 16-byte reply.
        r = reply(16, -1);
    }
    c.write(r);
}

// Greets the client, then answers telegrams on the same connection until the peer goes, a telegram
// has a length out of range or a fault ends it. Settings are read anew for each telegram, while
// the scan progress is kept in the shared TcpState.
void NetScannerSim::serveControl(int index, SimConn& c) {
    std::shared_ptr<TcpState> state;
    {
        std::lock_guard lock(_mutex);
        state = _slots.at(size_t(index)).tcp;
    }
    std::vector<uint8_t> greeting(16, 0);
    // Each refused connection uses up one count: with busyGreetings 2, the first two connections
    // get status 1 and are closed, and the third is served.
    if (state->busyLeft > 0) {
        --state->busyLeft;
        be32(greeting.data() + 8, 1);
        c.write(greeting);
        return;
    }
    if (!c.write(greeting)) return;
    bool deaf;
    {
        std::lock_guard lock(_mutex);
        deaf = _slots.at(size_t(index)).persona.tcp.faults.deaf;
    }
    while (deaf && _tcpRunning) {
        // POLLIN is left out on purpose of this wait: telegrams that arrive do not end it, only
        // the peer's going does. The 20 ms limit lets the loop notice that the servers stop.
        pollfd p{c.fd, POLLRDHUP, 0};
        if (::poll(&p, 1, 20) > 0) return; // the peer went
    }
    for (;;) {
        // Control telegrams are 64 bytes and more; the paper-dust telegram (command 0x61) is 48.
        uint8_t lead[4];
        if (!c.readExact(lead, 4)) return;
        const uint32_t total = rd32(lead);
        if (total < 48 || total > 64 + 65536) return;
        // At least 64 bytes even for a 48-byte telegram, so the 16 bytes of command block at
        // offset 48 exist in every case; the padding is zero.
        std::vector<uint8_t> telegram(std::max<uint32_t>(total, 64), 0);
        std::memcpy(telegram.data(), lead, 4);
        if (!c.readExact(telegram.data() + 4, total - 4)) return;
        const uint8_t* head = telegram.data();
        if (total < 64 && rd32(head + 8) != 0x61) return;
        TcpPersona tcp;
        {
            // The persona without its sheets, which READ reads in place under the same lock.
            std::lock_guard lock(_mutex);
            TcpPersona& live = _slots.at(size_t(index)).persona.tcp;
            std::vector<ScanSheet> sheets;
            // Set aside so that the copy does not duplicate every page image for each telegram.
            // They must be swapped back before the lock is released, or other connections would
            // find no sheets.
            std::swap(sheets, live.sheets);
            tcp = live;
            std::swap(sheets, live.sheets);
            _tcpReceived.push_back({index, true, telegram});
            _cv.notify_all();
        }
        if (tcp.faults.stall) {
            uint8_t b;
            c.readExact(&b, 1);
            return;
        }
        if (!tcp.faults.rawReply.empty()) {
            c.write(tcp.faults.rawReply);
            return;
        }
        const uint32_t key = tcp.faults.foreignKeyCode ? rd32(head + 4) ^ 0x01010101u : rd32(head + 4);
        const uint8_t* cdb = head + 48;
        // The amount of answer data the client asks for; many cases below size their data by it.
        const uint32_t readSize = rd32(head + 36);
        // The default for every command. READ of page data and REQUEST SENSE set their own status,
        // and a diagnostics script may.
        uint8_t status = tcp.scannerStatus;
        std::vector<uint8_t> data;
        std::vector<uint8_t> response(40, 0);
        bool dust = rd32(head + 8) == 0x61;
        if (dust) {
            const uint32_t op = rd32(telegram.data() + 32);
            if (op == 2) {
                // Operation 2 stores the setting in the live persona for later telegrams and in
                // the local copy for this answer; other operations only report it.
                std::lock_guard lock(_mutex);
                _slots.at(size_t(index)).persona.tcp.dustDisplay = telegram[36] == 1;
                tcp.dustDisplay = telegram[36] == 1;
            }
            std::vector<uint8_t> r(28, 0);
            be32(r.data(), 28);
            be32(r.data() + 4, key);
            r[15] = status;
            r[16] = tcp.dustDisplay ? 1 : 0;
            if (!c.write(r)) return;
            // This telegram has its own 28-byte reply and skips the usual response, but the
            // connection stays open.
            continue;
        }
        // A test's script answers first; what it leaves goes to the simulator's own answers.
        const std::vector<uint8_t> written(telegram.begin() + 64, telegram.end());
        const bool scripted = tcp.diagnostics && tcp.diagnostics(cdb, written, readSize, data, status);
        // An opcode is 0 to 255, so -1 matches no case, and the script's data and status go out as
        // they are.
        switch (scripted ? -1 : int(cdb[0])) {
        case 0x12: // INQUIRY
            data.assign(readSize, 0);
            // The standard answer needs 96 bytes of room; a smaller request for page 0 takes the
            // branch below and gets no name or revision.
            if (cdb[2] == 0 && data.size() >= 96) {
                std::memcpy(data.data() + 16, tcp.inquiryName.data(),
                            std::min<size_t>(16, tcp.inquiryName.size()));
                std::memcpy(data.data() + 32, tcp.inquiryRevision.data(),
                            std::min<size_t>(4, tcp.inquiryRevision.size()));
            } else if (data.size() >= 8) {
                be16(data.data() + 5, 0x0102);
                if (cdb[2] == 0xF0)
                    std::copy_n(tcp.vendorInquiry.begin(), std::min(tcp.vendorInquiry.size(), data.size()),
                                data.begin());
            }
            break;
        case 0xD4: { // SET PARAMS
            std::lock_guard lock(state->scanLock);
            // Bytes from 64 on are the data sent with the command, so these are its bytes 1 and
            // 13. A telegram too short to hold them switches the setting off.
            state->duplex = telegram.size() > 65 && telegram[65] == 3;
            state->mutual = telegram.size() > 77 && telegram[77] == 0x80;
            state->sent.clear();
            break;
        }
        case 0xD5: // START JOB
            data.assign(8, 0);
            be32(data.data(), 0x1234);
            break;
        case 0x03: { // REQUEST SENSE
            std::lock_guard lock(state->scanLock);
            // Returns what the last failed READ or START PAPER left, or zeros before the first.
            // Status is 0 here even when the persona's scannerStatus is not.
            data = state->sense;
            status = 0;
            break;
        }
        case 0x28: { // READ
            const uint8_t type = cdb[2];
            const uint8_t window = cdb[5];
            const uint32_t transfer = (uint32_t(cdb[6]) << 16) | (uint32_t(cdb[7]) << 8) | cdb[8];
            const uint8_t page = cdb[10];
            if (type == 0x80 || type == 0x81) {
                data.assign(type == 0x80 ? 32 : 8, 0);
                be16(data.data() + 4, 0x0A0B);
                break;
            }
            // READ holds both locks while it works: the sheets are read in place and must not be
            // replaced by setTcp meanwhile.
            std::lock_guard lock(_mutex);
            std::lock_guard scan(state->scanLock);
            const std::vector<ScanSheet>& sheets = _slots.at(size_t(index)).persona.tcp.sheets;
            // In duplex two page numbers share a sheet: pages 4 and 5 are both sheet 2, while in
            // simplex page 4 is sheet 4. The window picks the side, not the page number.
            const size_t sheet = state->duplex ? page / 2 : page;
            const std::vector<uint8_t>* side = nullptr;
            if (sheet < sheets.size()) side = window == 0x80 ? &sheets[sheet].back : &sheets[sheet].front;
            // The first READ of a page and window creates its entry at 0.
            size_t& off = state->sent[{page, window}];
            // 0 for a sheet that does not exist. The inner min covers an offset beyond the end, as
            // when setTcp put in a shorter page.
            const size_t left = side ? side->size() - std::min(off, side->size()) : 0;
            // Two bytes of each transfer go to the page header put in front of the data.
            const size_t capacity = transfer >= 2 ? transfer - 2 : 0;
            // A side of 100000 bytes with pieceSize 65536 and transfer 65538 gives 65536 bytes
            // with status 0, then 34464 with status 2.
            const size_t n = std::min({left, size_t(tcp.pieceSize), capacity});
            data.assign(2, 0);
            data[0] = page;
            data[1] = cdb[11];
            if (side) data.insert(data.end(), side->begin() + long(off), side->begin() + long(off + n));
            off += n;
            status = 0;
            // The last piece itself carries status 2, so the client gets its data and has to ask
            // for sense. A missing sheet or a READ past the end gives the two header bytes and
            // status 2.
            if (off >= (side ? side->size() : 0)) {
                status = 2;
                std::fill(state->sense.begin(), state->sense.end(), 0);
                state->sense[0] = 0x70;
                // The number of bytes after this one: 8 + 10 make the 18 of the buffer.
                state->sense[7] = 10;
                if (tcp.faults.endSenseKey == 3) {
                    state->sense[2] = 3;
                    state->sense[12] = 0x80, state->sense[13] = 1;
                } else {
                    state->sense[2] = uint8_t(0x60 | tcp.faults.endSenseKey);
                    // The bytes of the last request that were not delivered.
                    const uint32_t cap = state->mutual ? 131070 : uint32_t(capacity);
                    // In the example above the last READ leaves 65536 - 34464 = 31072; with
                    // `mutual` set it is counted from 131070 and gives 96606.
                    be32(state->sense.data() + 3, cap - uint32_t(n));
                }
            }
            break;
        }
        case 0xC2:
            // Sized by the command block, not by readSize. Later steps override earlier ones: the
            // persona's hardwareStatus covers the defaults, and the feeder's bits go on top.
            data.assign(rd16(cdb + 7), 0);
            if (data.size() >= 14) data[12] = 1, data[13] = 2;
            std::copy_n(tcp.hardwareStatus.begin(), std::min(tcp.hardwareStatus.size(), data.size()),
                        data.begin());
            if (tcp.feeder && data.size() >= 7) {
                std::lock_guard lock(_mutex);
                std::lock_guard scan(state->scanLock);
                const bool left = state->fed < _slots.at(size_t(index)).persona.tcp.sheets.size();
                // The two bits are opposites: the top bit of byte 2 is set while sheets remain,
                // that of byte 6 once none are left. The persona's hardwareStatus keeps its other
                // bits.
                data[2] = uint8_t(left ? data[2] | 0x80 : data[2] & 0x7F);
                if (tcp.hopperSensor) data[6] = uint8_t(left ? data[6] & 0x7F : data[6] | 0x80);
            }
            break;
        case 0xE0: // START PAPER
            // With a feeder each command takes one sheet: with two sheets loaded, the third
            // command ends with status 2 and the sense below. Without a feeder the command only
            // returns the default status.
            if (tcp.feeder) {
                std::lock_guard lock(_mutex);
                std::lock_guard scan(state->scanLock);
                if (state->fed < _slots.at(size_t(index)).persona.tcp.sheets.size()) {
                    ++state->fed;
                } else {
                    status = 2;
                    std::fill(state->sense.begin(), state->sense.end(), 0);
                    state->sense[0] = 0x70;
                    state->sense[7] = 10;
                    state->sense[2] = 3;
                    state->sense[12] = 0x80, state->sense[13] = 3; // no paper
                }
            }
            break;
        case 0xE7:
            // The device identifier tells the serial number the search reply carries.
            if (cdb[2] == 1) {
                std::lock_guard lock(_mutex);
                data = deviceIdOf(_slots.at(size_t(index)).persona.serial);
                // A serial of another form gives no identifier; the command then falls through to
                // the counting pattern.
                if (!data.empty()) break;
            }
            [[fallthrough]];
        case 0xD9:
        case 0xDD:
            data.assign(readSize, 0);
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = uint8_t(i);
            break;
        case 0xDA:
            data.assign(32, 0);
            break;
        case 0xE6:
        case 0xEB:
            // Other values send a response without data.
            if (cdb[2] == 1) data = {9, 8, 7, 6};
            break;
        case 0xE8: // SEND TEST CMD
            // The length depends on the sub-command at byte 2: 2304 bytes for 26, 2 for 0, and the
            // requested size for others.
            data.assign(cdb[2] == 26 ? 2304 : cdb[2] == 0 ? 2 : readSize, 0x5A);
            break;
        case 0xE3:
            data.assign(cdb[2] == 0 ? 2 : readSize, 0x3C);
            break;
        case 0xE2: {
            // Bit 0x20 is ignored, so 0x21 is answered like 1, with 4 bytes.
            const uint8_t op = cdb[2] & ~0x20;
            const size_t n = (op == 0 || op == 4 || op == 6 || op == 10)  ? 2
                             : (op == 1 || op == 2 || op == 7 || op == 8) ? 4
                                                                          : readSize;
            data.assign(n, 0x11);
            break;
        }
        case 0xE5:
        case 0xE4:
            data.assign(readSize, 0x77);
            break;
        case 0xDC:
            switch (cdb[2]) {
            case 1:
                data.assign(24, 0);
                data[0] = 1;
                for (int i = 0; i < 8; ++i)
                    data[8 + size_t(i)] = uint8_t(0xA0 + i);
                break;
            case 4:
                data = {0x00, 0x18, 0, 0};
                break;
            default:
                data = {tcp.hostIdResult, 0};
            }
            break;
        default:
            break;
        }
        // Done before the length is computed, so the response announces 40 bytes and stays
        // consistent with what is sent.
        if (tcp.faults.omitData) data.clear();
        // The length covers the 40-byte response and its data. announceDataSize replaces it only
        // when data follows, and the data is still sent in full.
        be32(response.data(), tcp.faults.announceDataSize && !data.empty() ? tcp.faults.announceDataSize
                                                                           : uint32_t(40 + data.size()));
        be32(response.data() + 4, key);
        response[15] = status;
        if (!c.write(response)) return;
        if (!data.empty() && !c.write(data)) return;
    }
}

} // namespace qv::netsim
