#pragma once

#include "QvSvcPCWIFI/Build.h"
#include "qv/Clock.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

// Threads, wake-up descriptors and the datagram gate of the framework's loops.

// Every loop of the framework waits on the process's clock (qv::Clock::shared()); tests install a
// manual clock so that waits of many seconds run in no time.

// A thread that runs one operation; `cancel` joins unless called from the thread itself.
class QvSvcPCWIFIThread {
public:
    explicit QvSvcPCWIFIThread(std::function<void()> body) : _body(std::move(body)) {}
    ~QvSvcPCWIFIThread() { cancel(); }
    void start();
    void cancel();
    bool isCancelled() const { return _bIsCancelled; }
    // The body has returned (the thread may still be finishing; a join does not wait).
    bool hasEnded() const { return _ended; }
    bool isCurrent() const { return _tid.get_id() == std::this_thread::get_id(); }
    static bool isMainThread();
    static void sleepForTimeInterval(double seconds);

private:
    std::function<void()> _body;
    std::thread _tid;
    std::atomic<bool> _bIsCancelled{false};
    std::atomic<bool> _ended{false};
    bool _started = false;
};

namespace qvpcwifi {

// An eventfd that wakes a poll in another thread.
class WakeFd {
public:
    WakeFd();
    ~WakeFd();
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;
    int fd() const { return _fd; }
    void signal();
    void drain();

private:
    int _fd = -1;
};

// Every datagram the framework sends passes this gate: a hook (tests) may record it and decide
// whether it really goes out. Returns what sendto returned, or the length when the hook kept it.
using DatagramHook = std::function<bool(uint32_t addressHostOrder, uint16_t port, const QByteArray& bytes)>;
void setDatagramHook(DatagramHook hook);
ssize_t sendDatagram(int socket, uint32_t addressHostOrder, uint16_t port, const QByteArray& bytes);

// One datagram without waiting (recvfrom with MSG_DONTWAIT): its length, or -1 with errno set.
// `senderHostOrder` receives the sender's IPv4 address when a datagram was read.
ssize_t receiveDatagram(int socket, void* buffer, size_t size, uint32_t* senderHostOrder);

// Shuts a socket down in both directions, closes it and sets it to -1 (nothing for -1).
void closeSocket(int& socket);

} // namespace qvpcwifi
