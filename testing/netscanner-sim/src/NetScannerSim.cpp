/*
 * Plays scanners on loopback addresses over UDP, so that a client's search finds them without
 * hardware. Each persona gets its own bound socket; one thread polls the sockets, records every
 * telegram it reads and answers those that carry the persona's key code, after the persona's
 * faults have altered the reply. Triggers and raw telegrams go out on the caller's thread through
 * the same persona socket, so the client sees the persona's address as sender. Personas and the
 * record are shared under one mutex and copied out before any sending. The index from addPersona
 * names the persona in the other calls.
 */
#include "qv/netsim/NetScannerSim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
void be64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (56 - 8 * i));
}
uint32_t rd32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t parseAddress(const std::string& text) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return 0;
    return ntohl(a.s_addr);
}

// Takes the address in host order. The socket is non-blocking, so a datagram that is gone by the
// time poll's caller reads it cannot stall the receive thread.
int bindUdp(uint32_t address, uint16_t port, bool reuse) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int one = 1;
    // Has to precede bind. Personas that listen for broadcasts all bind the same address and port,
    // which Linux refuses without this option.
    if (reuse) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// A telegram shorter than four bytes gives 0, the same as one that really carries key code 0.
uint32_t Received::keyCode() const {
    return bytes.size() >= 4 ? rd32(bytes.data()) : 0;
}
bool Received::keepAlive() const {
    return bytes.size() >= 8 && rd32(bytes.data() + 4) == 1;
}

NetScannerSim::NetScannerSim(Options options) : _options(options) {
    _wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

// Threads are joined before the sockets and the wake descriptor close, since they poll those
// descriptors until they end.
NetScannerSim::~NetScannerSim() {
    stop();
    stopTcpServers();
    for (auto& s : _slots) {
        if (s.unicast >= 0) ::close(s.unicast);
        if (s.broadcast >= 0) ::close(s.broadcast);
    }
    if (_wake >= 0) ::close(_wake);
}

// Returns the persona's index, or -1 when its own address cannot be bound. An address outside
// loopback aborts the process. A failed broadcast bind is tolerated: run() leaves out a negative
// descriptor.
int NetScannerSim::addPersona(const Persona& persona) {
    const uint32_t address = parseAddress(persona.address);
    if (!isLoopback(address)) {
        std::fprintf(stderr, "netscanner-sim: persona address %s is outside 127/8\n",
                     persona.address.c_str());
        std::abort();
    }
    Slot slot;
    slot.persona = persona;
    slot.address = address;
    slot.unicast = bindUdp(address, _options.searchPort, true);
    if (slot.unicast < 0) return -1;
    if (_options.listenBroadcast) slot.broadcast = bindUdp(0xFFFFFFFFu, _options.searchPort, true);
    std::lock_guard lock(_mutex);
    // May move the slots in memory, so other methods copy what they need under the lock and keep
    // no reference past it. A running receive loop picks the new slot up on its next round, within
    // about 200 ms.
    _slots.push_back(slot);
    return int(_slots.size() - 1);
}

void NetScannerSim::setFaults(int persona, const Faults& faults) {
    std::lock_guard lock(_mutex);
    _slots.at(size_t(persona)).persona.faults = faults;
}

void NetScannerSim::start() {
    if (_running) return;
    // Set before the thread exists, because run() tests it on entry and would return at once.
    _running = true;
    _thread = std::thread([this] { run(); });
}

void NetScannerSim::stop() {
    if (!_running) return;
    _running = false;
    const uint64_t one = 1;
    // Ends a poll that could otherwise sleep out its 200 ms.
    [[maybe_unused]] ssize_t n = ::write(_wake, &one, sizeof one);
    if (_thread.joinable()) _thread.join();
}

std::vector<Received> NetScannerSim::received() {
    std::lock_guard lock(_mutex);
    return _received;
}

void NetScannerSim::clearReceived() {
    std::lock_guard lock(_mutex);
    _received.clear();
}

// Counts everything recorded since the last clear, not only new arrivals, so it returns at once
// when `count` is already reached; false means the time ran out.
bool NetScannerSim::waitForReceived(size_t count, int timeoutMs) {
    std::unique_lock lock(_mutex);
    return _cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&] { return _received.size() >= count; });
}

void NetScannerSim::run() {
    while (_running) {
        std::vector<pollfd> fds;
        // Runs parallel to `fds`: slot index and whether the socket is the broadcast one. The wake
        // descriptor comes last and has no entry here, hence the `i + 1` bound below.
        std::vector<std::pair<int, bool>> who;
        {
            std::lock_guard lock(_mutex);
            for (size_t i = 0; i < _slots.size(); ++i) {
                fds.push_back({_slots[i].unicast, POLLIN, 0});
                who.push_back({int(i), false});
                if (_slots[i].broadcast >= 0) {
                    fds.push_back({_slots[i].broadcast, POLLIN, 0});
                    who.push_back({int(i), true});
                }
            }
        }
        fds.push_back({_wake, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
        if (fds.back().revents) break;
        for (size_t i = 0; i + 1 < fds.size(); ++i)
            if (fds[i].revents & POLLIN) handle(who[i].first, fds[i].fd, who[i].second);
    }
}

void NetScannerSim::handle(int index, int fd, bool broadcast) {
    uint8_t buf[2048];
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
    if (n < 0) return;
    Received r;
    r.persona = index;
    r.from = ntohl(from.sin_addr.s_addr);
    r.fromPort = ntohs(from.sin_port);
    r.broadcast = broadcast;
    r.bytes.assign(buf, buf + n);
    Persona p;
    int replyFd;
    {
        // The copy lets the reply be built without the lock; faults set meanwhile apply from the
        // next telegram on.
        std::lock_guard lock(_mutex);
        p = _slots[size_t(index)].persona;
        replyFd = _slots[size_t(index)].unicast;
    }
    // Counters change before the telegram is recorded, so a test that saw it sees them too.
    std::vector<uint8_t> reply;
    uint32_t pc = 0;
    uint16_t port = 0;
    // A sender outside loopback is counted and gets no answer, but its telegram is still recorded
    // below.
    if (!isLoopback(r.from)) {
        ++_violations;
    } else if (n == 32 && rd32(buf) == p.keyCode) { // answers only its own key code
        const bool keepAlive = rd32(buf + 4) == 1;
        // The reply goes to the address and port written in the telegram, not to the datagram's
        // source, so that address is checked as well.
        pc = rd32(buf + 8);
        port = uint16_t(rd32(buf + 20));
        if (!isLoopback(pc)) {
            ++_violations;
        } else if (!p.faults.silent && !(keepAlive && p.faults.keepAliveSilent)) {
            reply = buildReply(p, keepAlive);
            // Faults apply in this order, so truncation wins over growth: a 144-byte reply with
            // oversizeTo 200 and truncateAt 100 goes out with 100 bytes. A cut to 0 leaves nothing
            // to send.
            if (p.faults.foreignKeyCode) be32(reply.data(), p.keyCode ^ 0x01010101u);
            if (p.faults.oversizeTo > reply.size()) reply.resize(p.faults.oversizeTo, 0xEE);
            if (p.faults.truncateAt >= 0 && size_t(p.faults.truncateAt) < reply.size())
                reply.resize(size_t(p.faults.truncateAt));
            ++_replies;
        }
    }
    {
        // Recorded before the reply is sent, so a client that holds the reply can rely on
        // received() showing its telegram.
        std::lock_guard lock(_mutex);
        _received.push_back(r);
        _cv.notify_all();
    }
    if (!reply.empty()) sendTo(replyFd, pc, port, reply);
}

// The sends of this class's UDP side all pass here; a destination outside 127/8 ends the process
// instead of reaching a real network.
void NetScannerSim::sendTo(int fd, uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes) {
    if (!isLoopback(address)) {
        std::fprintf(stderr, "netscanner-sim: refusing to send outside 127/8\n");
        std::abort();
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    ::sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

std::vector<uint8_t> NetScannerSim::buildReply(const Persona& p, bool keepAlive) {
    const bool harrier = p.productId.find("Quvindra Harrier") != std::string::npos;
    // A Harrier reply is 20 bytes longer for the fields from byte 144 on. Bytes that no line below
    // sets stay zero.
    std::vector<uint8_t> r(harrier ? 164 : 144, 0);
    uint8_t* b = r.data();
    be32(b, p.keyCode);
    be16(b + 4, keepAlive ? 0x8001 : uint16_t(p.connectStatus1));
    be16(b + 6, uint16_t(p.connectStatus2));
    be16(b + 8, uint16_t(p.interfaceVersion));
    be16(b + 10, uint16_t(p.type));
    be32(b + 12, p.password ? 1 : 0);
    be32(b + 16, parseAddress(p.address));
    be32(b + 20, p.controlPort);
    be32(b + 24, p.appPort);
    std::memcpy(b + 28, p.mac.data(), 6);
    b[36] = p.modeBits;
    b[37] = p.stateBits;
    be16(b + 38, p.deviceStatus);
    // Text fields are cut to their width and zero-padded. A name of 64 bytes or more fills bytes
    // 40 to 103 and has no terminator.
    std::memcpy(b + 40, p.name.data(), std::min<size_t>(64, p.name.size()));
    std::memcpy(b + 104, p.productId.data(), std::min<size_t>(16, p.productId.size()));
    be32(b + 120, 0);
    be64(b + 124, p.hostId);
    std::memcpy(b + 132, p.serial.data(), std::min<size_t>(10, p.serial.size()));
    if (harrier) {
        be16(b + 144, uint16_t(p.reserveMode));
        b[146] = p.profileBits;
        std::memcpy(b + 148, p.selectHostId.data(), 16);
    }
    return r;
}

std::vector<uint8_t> NetScannerSim::buildTrigger(const Persona& p, const Trigger& t) {
    std::vector<uint8_t> r(48, 0);
    uint8_t* b = r.data();
    // Written as the test gives it, not derived from the 48 bytes built here.
    be32(b, t.dataSize);
    be32(b + 4, t.keyCode.value_or(p.keyCode));
    be32(b + 8, t.command);
    b[14] = t.panelCondition1;
    b[16] = t.sequence;
    b[17] = t.releaseReason;
    be32(b + 20, parseAddress(p.address));
    std::memcpy(b + 24, p.mac.data(), 6);
    be64(b + 32, t.hostId);
    return r;
}

void NetScannerSim::sendTrigger(int persona, uint16_t port, const Trigger& t, const std::string& to) {
    Persona p;
    int fd;
    {
        std::lock_guard lock(_mutex);
        p = _slots.at(size_t(persona)).persona;
        fd = _slots.at(size_t(persona)).unicast;
    }
    const std::vector<uint8_t> telegram = buildTrigger(p, t);
    const uint32_t dest = parseAddress(to);
    for (int rep = 0; rep < t.repeats; ++rep) {
        if (t.split.empty()) {
            sendTo(fd, dest, port, telegram);
        } else {
            size_t off = 0;
            for (size_t part : t.split) {
                // Each part is clamped to what is left: {20, 100} sends 20 and 28 bytes. Parts
                // that add up to less leave the tail unsent: {16, 16} sends only the first 32
                // bytes.
                const size_t n = std::min(part, telegram.size() - off);
                sendTo(fd, dest, port,
                       std::vector<uint8_t>(telegram.begin() + long(off), telegram.begin() + long(off + n)));
                off += n;
            }
        }
        if (t.followUp) {
            // Follows the trigger in each repetition; the 16 bytes at 52 end exactly at 68.
            std::vector<uint8_t> f(68, 0);
            f[48] = t.followUp->first;
            std::memcpy(f.data() + 52, t.followUp->second.data(), 16);
            sendTo(fd, dest, port, f);
        }
    }
}

// Sends the bytes unaltered from the persona's own socket; the loopback check of sendTo still
// applies.
void NetScannerSim::sendRaw(int persona, uint16_t port, const std::vector<uint8_t>& bytes,
                            const std::string& to) {
    int fd;
    {
        std::lock_guard lock(_mutex);
        fd = _slots.at(size_t(persona)).unicast;
    }
    sendTo(fd, parseAddress(to), port, bytes);
}

} // namespace qv::netsim
