#pragma once

// Network fixtures of the framework tests: an injected interface list, free ports, a datagram gate
// that records every send and lets nothing leave 127/8, and a private network namespace for
// broadcast tests.
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/Runtime.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace nettest {

struct Sent {
    uint32_t address;
    uint16_t port;
    QByteArray bytes;
    double at;
};

class SendLog {
public:
    void install(bool allowBroadcast, std::shared_ptr<qv::Clock> clock) {
        qvpcwifi::setDatagramHook([this, allowBroadcast, clock](uint32_t a, uint16_t p, const QByteArray& b) {
            std::lock_guard lock(_m);
            _sent.push_back({a, p, b, clock ? clock->now() : 0});
            const bool loopback = (a >> 24) == 127;
            if (!loopback && !(allowBroadcast && a == 0xFFFFFFFFu) && a != 0xFFFFFFFFu) std::abort();
            return loopback || allowBroadcast; // a broadcast outside a private namespace is dropped
        });
    }
    static void uninstall() { qvpcwifi::setDatagramHook(nullptr); }
    std::vector<Sent> sent() {
        std::lock_guard lock(_m);
        return _sent;
    }
    void clear() {
        std::lock_guard lock(_m);
        _sent.clear();
    }

private:
    std::mutex _m;
    std::vector<Sent> _sent;
};

inline uint16_t freeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t l = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Moves this thread (and every thread it starts afterwards) into a new network namespace with the
// loopback up and a local route for 255.255.255.255 on it. False when that is not possible here.
inline bool enterPrivateNetworkNamespace() {
    if (::unshare(CLONE_NEWNET) != 0) return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    up = up && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    ::close(fd);
    if (!up) return false;
    return std::system(
               "ip route add broadcast 255.255.255.255 dev lo table local src 127.0.0.1 >/dev/null 2>&1") ==
           0;
}

// An IPv4 address entry of an interface (by default up and broadcast-capable).
inline QvSvcPCWIFIInterfaceEntry lanEntry(const char* name, const char* ip, bool up = true,
                                          bool broadcast = true, bool loopback = false) {
    QvSvcPCWIFIInterfaceEntry e;
    e.name = name;
    e.isIPv4 = true;
    e.up = up;
    e.broadcast = broadcast;
    e.loopback = loopback;
    e.ipv4 = ntohl(inet_addr(ip));
    return e;
}

// The link-layer entry of an interface, carrying its MAC.
inline QvSvcPCWIFIInterfaceEntry linkEntry(const char* name, std::array<uint8_t, 6> mac) {
    QvSvcPCWIFIInterfaceEntry e;
    e.name = name;
    e.mac = mac;
    e.hasMac = true;
    return e;
}

// The PC as the tests see it: "eth0" at `ip` (in 127/8, so that replies stay on this machine).
inline void injectPc(const char* ip = "127.0.0.10") {
    const std::vector<QvSvcPCWIFIInterfaceEntry> list = {
        linkEntry("eth0", {0x02, 0x00, 0x00, 0x00, 0x00, 0x0A}), lanEntry("eth0", ip)};
    QvSvcPCWIFIHostInfo::setInterfaceProvider([list] { return std::optional(list); });
}

// Points the framework at free ports of its own and at the injected PC: returns its reception port
// and the search port a simulator is to listen on.
inline std::pair<uint16_t, uint16_t> useFreePortsAndInjectedPc() {
    const uint16_t recvPort = freeUdpPort();
    uint16_t searchPort = freeUdpPort();
    while (searchPort == recvPort)
        searchPort = freeUdpPort();
    QvSvcPCWIFIDefaults::setOverrides({{qvpcwifi::keys::kPortOfReceive4Host, recvPort},
                                       {qvpcwifi::keys::kPortOfSearchScanner, searchPort}});
    injectPc();
    return {recvPort, searchPort};
}

inline void injectNoNetwork() {
    QvSvcPCWIFIHostInfo::setInterfaceProvider(
        [] { return std::optional(std::vector<QvSvcPCWIFIInterfaceEntry>{}); });
}

} // namespace nettest
