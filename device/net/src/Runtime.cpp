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

class RealClock : public QvSvcPCWIFIClock {
public:
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    bool waitUntil(double deadline, const std::atomic<bool>& keepRunning) override {
        std::unique_lock lock(_m);
        const auto until = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(deadline)));
        _cv.wait_until(lock, until, [&] { return !keepRunning.load(); });
        return keepRunning.load();
    }
    void wakeAll() override {
        std::lock_guard lock(_m);
        _cv.notify_all();
    }

private:
    std::mutex _m;
    std::condition_variable _cv;
};

std::mutex g_clockMutex;
std::shared_ptr<QvSvcPCWIFIClock> g_clock;

std::mutex g_hookMutex;
qvpcwifi::DatagramHook g_hook;

const std::thread::id g_mainThread = std::this_thread::get_id();

} // namespace

std::shared_ptr<QvSvcPCWIFIClock> QvSvcPCWIFIClock::sharedPtr() {
    std::lock_guard lock(g_clockMutex);
    if (!g_clock) g_clock = std::make_shared<RealClock>();
    return g_clock;
}

QvSvcPCWIFIClock& QvSvcPCWIFIClock::shared() {
    return *sharedPtr();
}

void QvSvcPCWIFIClock::setShared(std::shared_ptr<QvSvcPCWIFIClock> clock) {
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

double QvSvcPCWIFIManualClock::now() {
    std::lock_guard lock(_m);
    return _now;
}

bool QvSvcPCWIFIManualClock::waitUntil(double deadline, const std::atomic<bool>& keepRunning) {
    std::unique_lock lock(_m);
    const auto it = _deadlines.insert(deadline);
    _cv.notify_all();
    _cv.wait(lock, [&] { return !keepRunning.load() || _now >= deadline - 1e-9; });
    _deadlines.erase(it);
    _cv.notify_all();
    return keepRunning.load();
}

void QvSvcPCWIFIManualClock::wakeAll() {
    std::lock_guard lock(_m);
    _cv.notify_all();
}

void QvSvcPCWIFIManualClock::advance(double seconds) {
    std::lock_guard lock(_m);
    _now += seconds;
    _cv.notify_all();
}

bool QvSvcPCWIFIManualClock::waitForWaiters(int count, double timeoutSeconds) {
    std::unique_lock lock(_m);
    return _cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        return int(std::distance(_deadlines.upper_bound(_now + 1e-9), _deadlines.end())) >= count;
    });
}

int QvSvcPCWIFIManualClock::waiters() {
    std::lock_guard lock(_m);
    return int(_deadlines.size());
}

void QvSvcPCWIFIThread::start() {
    if (_bIsCancelled || _started) return;
    _started = true;
    _tid = std::thread(_body);
}

void QvSvcPCWIFIThread::cancel() {
    _bIsCancelled = true;
    if (_started && _tid.joinable()) {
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
