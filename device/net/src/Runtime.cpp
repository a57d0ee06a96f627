/*
 * Provides the thread wrapper, an interruptible-safe sleep, an eventfd wake-up and small socket
 * helpers. A thread object starts its body once, and cancel raises the flag and then waits for the
 * body, unless the body itself is calling. Outgoing datagrams pass a process-wide hook first;
 * callers give and receive addresses in host byte order.
 */
#include "QvSvcPCWIFI/Runtime.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

std::mutex g_hookMutex;
qvpcwifi::DatagramHook g_hook;

// The thread that initialises this file's statics is the one that counts as main.
const std::thread::id g_mainThread = std::this_thread::get_id();

} // namespace

void QvSvcPCWIFIThread::start() {
    if (_bIsCancelled || _started) return;
    _started = true;
    _tid = std::thread([this] {
        _body();
        _ended = true;
    });
}

void QvSvcPCWIFIThread::cancel() {
    _bIsCancelled = true;
    if (_started && _tid.joinable()) {
        // A thread cannot join itself, so a body that cancels its own object is detached and runs
        // on to its end.
        if (isCurrent())
            _tid.detach();
        else
            _tid.join();
    }
}

bool QvSvcPCWIFIThread::isMainThread() {
    return std::this_thread::get_id() == g_mainThread;
}

void QvSvcPCWIFIThread::sleepForTimeInterval(double seconds) {
    if (seconds <= 0) return;
    timespec req{time_t(seconds), long(std::fmod(seconds, 1.0) * 1e9)};
    timespec rem{};
    // A signal can cut nanosleep short; the loop then sleeps only for the time left.
    while (nanosleep(&req, &rem) == -1 && errno == EINTR)
        req = rem;
}

namespace qvpcwifi {

WakeFd::WakeFd() : _fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
WakeFd::~WakeFd() {
    if (_fd >= 0) ::close(_fd);
}
void WakeFd::signal() {
    const uint64_t one = 1;
    if (_fd >= 0) [[maybe_unused]]
        ssize_t n = ::write(_fd, &one, sizeof one);
}
void WakeFd::drain() {
    uint64_t v;
    if (_fd >= 0) [[maybe_unused]]
        ssize_t n = ::read(_fd, &v, sizeof v);
}

void setDatagramHook(DatagramHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

ssize_t sendDatagram(int socket, uint32_t address, uint16_t port, const QByteArray& bytes) {
    DatagramHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    // The hook is a copy and runs after the lock is released, so it may call setDatagramHook
    // itself. When it returns false nothing is sent, yet the caller gets the full length.
    if (hook && !hook(address, port, bytes)) return bytes.size();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    return ::sendto(socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL,
                    reinterpret_cast<sockaddr*>(&to), sizeof to);
}

ssize_t receiveDatagram(int socket, void* buffer, size_t size, uint32_t* senderHostOrder) {
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    const ssize_t n = ::recvfrom(socket, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fl);
    if (n >= 0) *senderHostOrder = ntohl(from.sin_addr.s_addr);
    return n;
}

void closeSocket(int& socket) {
    if (socket >= 0) {
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        socket = -1;
    }
}

} // namespace qvpcwifi
