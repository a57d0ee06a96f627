// The simulator's own behaviour: it answers only its own key code, from its own address, to the
// PC address and port the telegram carries, and never answers outside 127/8.
#include "qv/netsim/NetScannerSim.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

using namespace qv::netsim;

namespace {

struct Udp {
    int fd = -1;
    uint16_t port = 0;
    Udp() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(0x7F000001);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t l = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
        port = ntohs(a.sin_port);
    }
    ~Udp() { ::close(fd); }
    void sendTo(const char* ip, uint16_t p, const std::vector<uint8_t>& b) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(p);
        inet_pton(AF_INET, ip, &a.sin_addr);
        ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // One datagram and its sender, or empty after `ms`.
    std::vector<uint8_t> recv(int ms, uint32_t* from = nullptr) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return {};
        uint8_t buf[2048];
        sockaddr_in a{};
        socklen_t l = sizeof a;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&a), &l);
        if (from) *from = ntohl(a.sin_addr.s_addr);
        // A failed read returns -1, which the max() turns into an empty result.
        return std::vector<uint8_t>(buf, buf + std::max<ssize_t>(n, 0));
    }
};

// The socket closes on return, which frees the port for the simulator to bind.
uint16_t freePort() {
    Udp u;
    return u.port;
}

// Builds a 32-byte search telegram with numbers in network byte order: key code at 0, keep-alive
// flag at 7, PC address at 8 and port at 22. Port 0x1234 gives the bytes 0x12 and 0x34.
std::vector<uint8_t> search(uint32_t key, bool keepAlive, const uint8_t ip[4], uint16_t port) {
    std::vector<uint8_t> t(32, 0);
    for (int i = 0; i < 4; ++i)
        t[size_t(i)] = uint8_t(key >> (24 - 8 * i));
    t[7] = keepAlive ? 1 : 0;
    std::memcpy(t.data() + 8, ip, 4);
    t[22] = uint8_t(port >> 8);
    t[23] = uint8_t(port);
    return t;
}

} // namespace

TEST(NetScannerSim, AnswersOwnKeyCodeFromOwnAddressToCarriedPort) {
    const uint16_t searchPort = freePort();
    NetScannerSim sim({searchPort, false});
    Persona a;
    a.address = "127.0.0.7";
    a.keyCode = kQvNR;
    ASSERT_EQ(sim.addPersona(a), 0);
    sim.start();
    Udp pc;
    const uint8_t ip[4] = {127, 0, 0, 1};
    // The wrong key code goes first: a reply to it would otherwise be taken for the answer to the
    // next telegram.
    pc.sendTo("127.0.0.7", searchPort, search(kVENS, false, ip, pc.port));
    EXPECT_TRUE(pc.recv(200).empty()); // another family's key code
    pc.sendTo("127.0.0.7", searchPort, search(kQvNR, false, ip, pc.port));
    uint32_t from = 0;
    const auto reply = pc.recv(2000, &from);
    ASSERT_EQ(reply.size(), 144u);
    EXPECT_EQ(from, 0x7F000007u);
    EXPECT_EQ(reply[0], 0x71);
    pc.sendTo("127.0.0.7", searchPort, search(kQvNR, true, ip, pc.port));
    const auto ka = pc.recv(2000);
    ASSERT_EQ(ka.size(), 144u);
    EXPECT_EQ(ka[4], 0x80);
    EXPECT_EQ(ka[5], 0x01);

    // A telegram naming a PC outside 127/8 is never answered.
    const uint8_t outside[4] = {192, 168, 0, 10};
    pc.sendTo("127.0.0.7", searchPort, search(kQvNR, false, outside, pc.port));
    // Silence alone would not show that the telegram arrived. Waiting for the fourth one makes
    // sure that the counters below include it; the two replies are those to the search and the
    // keep-alive.
    ASSERT_TRUE(sim.waitForReceived(4, 2000));
    EXPECT_EQ(sim.violations(), 1);
    EXPECT_EQ(sim.repliesSent(), 2u);
}

// Sets one fault after another on a running persona and checks the effect on its next reply. No
// key code is set, so the searches rely on the persona's default answering kVENS.
TEST(NetScannerSim, FaultHooksAndTriggers) {
    const uint16_t searchPort = freePort();
    NetScannerSim sim({searchPort, false});
    Persona a;
    a.address = "127.0.0.8";
    a.productId = "Quvindra Harrier";
    ASSERT_EQ(sim.addPersona(a), 0);
    sim.start();
    Udp pc;
    const uint8_t ip[4] = {127, 0, 0, 1};
    Faults f;
    f.truncateAt = 20;
    sim.setFaults(0, f);
    pc.sendTo("127.0.0.8", searchPort, search(kVENS, false, ip, pc.port));
    EXPECT_EQ(pc.recv(2000).size(), 20u);
    // Starts from cleared faults, since a truncation left over from the step before would affect
    // this reply as well.
    f = {};
    f.oversizeTo = 400;
    f.foreignKeyCode = true;
    sim.setFaults(0, f);
    pc.sendTo("127.0.0.8", searchPort, search(kVENS, false, ip, pc.port));
    const auto big = pc.recv(2000);
    ASSERT_EQ(big.size(), 400u);
    // 0x56 would be the first byte of the persona's own key code.
    EXPECT_NE(big[0], 0x56);
    f = {};
    f.silent = true;
    sim.setFaults(0, f);
    pc.sendTo("127.0.0.8", searchPort, search(kVENS, false, ip, pc.port));
    EXPECT_TRUE(pc.recv(200).empty());

    // The silent fault is still set here: it suppresses search replies but not triggers.
    Trigger t;
    t.command = 17;
    t.releaseReason = 2;
    t.sequence = 9;
    // The telegram leaves as two datagrams of 20 and 28 bytes, so rest[0] is its byte 20 and
    // rest[3] its byte 23, the first and last byte of 127.0.0.8.
    t.split = {20, 28};
    sim.sendTrigger(0, pc.port, t);
    EXPECT_EQ(pc.recv(2000).size(), 20u);
    const auto rest = pc.recv(2000);
    ASSERT_EQ(rest.size(), 28u);
    EXPECT_EQ(rest[0], 0x7F); // byte 20: the persona's address
    EXPECT_EQ(rest[3], 0x08);
}
