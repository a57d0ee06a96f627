#include "QvSvcPCWIFI/TriggerController.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/Telegrams.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

using namespace qvpcwifi;

namespace {
// The controller whose delegate call this thread is making (it holds that controller's callback
// lock), null outside a delegate call.
thread_local const QvSvcPCWIFISCTriggerControllerCore* t_delivering = nullptr;
} // namespace

QvSvcPCWIFISCTriggerControllerCore::~QvSvcPCWIFISCTriggerControllerCore() {
    QVPCWIFI_LOG(3, "QvSvcPCWIFISCTriggerController dealloc");
    endRecvTrigger();
}

void QvSvcPCWIFISCTriggerControllerCore::setTriggerResponseDelegate(
    QvSvcPCWIFISCTriggerControllerDelegate* d) {
    std::lock_guard lock(_callbackLock);
    _triggerResponseDelegate = d;
}

void QvSvcPCWIFISCTriggerControllerCore::setPortNumber(std::optional<uint16_t> port) {
    std::lock_guard lock(_controlLock);
    _portNumber = port;
}

void QvSvcPCWIFISCTriggerControllerCore::setIpAddress(const std::optional<QString>& address) {
    std::lock_guard lock(_controlLock);
    _ipAddress = address;
}

void QvSvcPCWIFISCTriggerControllerCore::setIsScannerPowerOnNotificationTrigger(bool on) {
    _isScannerPowerOnNotificationTrigger = on;
}

bool QvSvcPCWIFISCTriggerControllerCore::startRecvTrigger() {
    std::lock_guard lock(_controlLock);
    QVPCWIFI_LOG(3, "RecvTrigger: Start");
    // Read without the callback lock: a delegate may start a new run from its own callback.
    const bool hasDelegate = _triggerResponseDelegate.load() != nullptr;
    // In reservation mode the scanner's address must be readable: only its telegrams are accepted.
    in_addr scanner{};
    const bool haveScanner =
        _ipAddress && inet_pton(AF_INET, _ipAddress->toLatin1().constData(), &scanner) == 1;
    if (!_portNumber || (!_isScannerPowerOnNotificationTrigger && !haveScanner) || !hasDelegate) {
        systemLog("QvSvcPCWIFISCTriggerController/startRecvTrigger: Property is not specified");
        return false;
    }
    if (_isRecvTriggerStart) {
        systemLog("QvSvcPCWIFISCTriggerController/startRecvTrigger: RecvTrigger is already start");
        return false;
    }
    if (_sctriggerControllerThread) _sctriggerControllerThread->cancel();
    if (_stoppedThread && !_stoppedThread->isCurrent()) _stoppedThread.reset(); // joins it
    _wake.drain();
    _boundPort = 0;
    auto run = std::make_shared<std::atomic<bool>>(true);
    _run = run;
    _isRecvTriggerStart = true;
    _sctriggerControllerThread =
        std::make_unique<QvSvcPCWIFIThread>([self = shared_from_this(), run]() mutable {
            self->triggerTransceiverProcess(*run);
            self.reset(); // the receiver may end here, with this thread handed to the reaper
        });
    _sctriggerControllerThread->start();
    return true;
}

void QvSvcPCWIFISCTriggerControllerCore::endRecvTrigger() {
    // One lock order everywhere: the callback lock before the control lock. A stop from inside a
    // delegate call already holds the callback lock (deliver); any other stop takes it first, which
    // also waits for a delegate call in progress, so that none comes after the stop.
    std::unique_lock cb(_callbackLock, std::defer_lock);
    if (t_delivering != this) cb.lock();
    std::unique_ptr<QvSvcPCWIFIThread> thread;
    {
        std::lock_guard lock(_controlLock);
        if (!_isRecvTriggerStart && !_sctriggerControllerThread) return;
        QVPCWIFI_LOG(3, "RecvTrigger: End");
        _isRecvTriggerStart = false;
        if (_run) *_run = false;
        if (cb.owns_lock()) cb.unlock();
        _wake.signal();
        qv::Clock::shared()->wakeAll();
        thread = std::move(_sctriggerControllerThread);
        if (thread && thread->isCurrent()) {
            // Stopped from the receive thread itself: it ends once its callback returns.
            if (_stoppedThread && !_stoppedThread->isCurrent()) _stoppedThread.reset();
            _stoppedThread = std::move(thread);
        }
        if (_stoppedThread && !_stoppedThread->isCurrent()) _stoppedThread.reset();
    }
    if (thread) thread->cancel(); // joins
}

void QvSvcPCWIFISCTriggerControllerCore::deliver(
    const std::atomic<bool>& run, const std::function<void(QvSvcPCWIFISCTriggerControllerDelegate*)>& call) {
    std::lock_guard cb(_callbackLock);
    const auto* outer = t_delivering;
    t_delivering = this;
    if (auto* d = _triggerResponseDelegate.load(); run && d) call(d);
    t_delivering = outer;
}

bool QvSvcPCWIFISCTriggerControllerCore::waitReadable(int socket, double seconds,
                                                      const std::atomic<bool>& run) {
    const auto heldClock = qv::Clock::shared(); // held while this waits on it
    auto& clock = *heldClock;
    const double deadline = clock.now() + seconds;
    while (run) {
        pollfd fds[2] = {{socket, POLLIN, 0}, {_wake.fd(), POLLIN, 0}};
        const int r = ::poll(fds, 2, 50);
        if (r < 0 && errno != EINTR) return false;
        if (fds[1].revents) return false;
        if (fds[0].revents & POLLIN) return true;
        if (seconds >= 0 && clock.now() >= deadline) return false;
    }
    return false;
}

void QvSvcPCWIFISCTriggerControllerCore::triggerTransceiverProcess(const std::atomic<bool>& run) {
    QVPCWIFI_LOG(3, "RecvTrigger: Processing");
    _prevSequenceID = -1;
    uint16_t port;
    uint32_t expected = 0;
    {
        std::lock_guard lock(_controlLock);
        port = _portNumber.value_or(0);
        in_addr a{};
        if (_ipAddress && inet_pton(AF_INET, _ipAddress->toLatin1().constData(), &a) == 1)
            expected = ntohl(a.s_addr);
    }
    const bool powerOnMode = _isScannerPowerOnNotificationTrigger;
    bool loggedBindError = false;
    bool announced = false;
    while (run) {
        int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (sock >= 0) {
            const int one = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_ANY);
            if (::bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) closeSocket(sock);
        }
        if (sock < 0) {
            if (!loggedBindError) {
                QVPCWIFI_LOG(6, "ERROR: [[%s (L.%d)]]\n  ** description\nbind error no %d\n",
                             __PRETTY_FUNCTION__, __LINE__, errno);
                loggedBindError = true;
            }
            qv::Clock::shared()->waitFor(0.05, run);
            continue;
        }
        sockaddr_in bound{};
        socklen_t bl = sizeof bound;
        getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &bl);
        _boundPort = ntohs(bound.sin_port);
        if (!announced && !powerOnMode) {
            announced = true;
            deliver(run, [](auto* d) { d->scannerTriggerControllerCreateSocketSuccess(); });
        }
        // One socket for the whole run: telegrams between two passes wait in its queue.
        while (run && onePass(sock, expected, powerOnMode, run)) {
        }
        closeSocket(sock);
    }
}

bool QvSvcPCWIFISCTriggerControllerCore::onePass(int sock, uint32_t expected, bool powerOnMode,
                                                 const std::atomic<bool>& run) {
    _command = QvSvcPCWIFITelScannerTrigger::kAwaiting;
    uint8_t record[48] = {};
    size_t have = 0;
    uint32_t sender = 0;
    QVPCWIFI_LOG(3, "RecvTrigger: recv start");
    while (have < 48) {
        if (!waitReadable(sock, -1, run)) return false;
        uint8_t buf[kForWiFiTool ? 1024 : 48];
        uint32_t src = 0;
        const ssize_t n = receiveDatagram(sock, buf, sizeof buf, &src);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        if (kForWiFiTool) systemLog(QString::asprintf("kk read size %d", int(n)));
        // In reservation mode only the reserved scanner may send triggers.
        if (!powerOnMode && expected != 0 && src != expected) continue;
        if (n == 0) continue;
        if (have > 0 && src != sender) {
            have = 0; // a telegram cannot be made of two senders' bytes
        }
        sender = src;
        const size_t take = std::min<size_t>(size_t(n), 48 - have);
        std::memcpy(record + have, buf, take);
        have += take;
    }
    QVPCWIFI_LOG(3, "RecvTrigger: recv end");
    _command = QvSvcPCWIFITelScannerTrigger::analyzeTriggerCommand(record, 48);
    QString dump = "TelScannerTrigger RECV";
    dump += QString::asprintf("\n DataSize 0x%08X\n KeyCode 0x%08X\n CommandCode 0x%08X", getBE32(record),
                              getBE32(record + 4), getBE32(record + 8));
    dump +=
        QString::asprintf("\n SensorCondition1 0x%02X\n SensorCondition2 0x%02X\n operationPanelCondition1 "
                          "0x%02X\n operationPanelCondition2 0x%02X\n SequenceID 0x%02X",
                          record[12], record[13], record[14], record[15], record[16]);
    uint8_t profileMode = 0;
    QString connector;
    const uint32_t dataSize = getBE32(record);
    if (!kForWiFiTool && dataSize == 68) {
        // The follow-up belongs to this telegram only when it comes from the same scanner; datagrams
        // of other hosts in between are dropped.
        const auto heldClock = qv::Clock::shared(); // held while this waits on it
        auto& clock = *heldClock;
        const double deadline = clock.now() + 3.0;
        uint8_t follow[68] = {};
        ssize_t n = -1;
        while (waitReadable(sock, std::max(0.0, deadline - clock.now()), run)) {
            uint32_t src = 0;
            n = receiveDatagram(sock, follow, sizeof follow, &src);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n >= 0 && src != sender) {
                n = -1;
                continue;
            }
            break;
        }
        if (n == 68) {
            profileMode = follow[48];
            connector = QvSvcPCWIFITelScannerTrigger::connectorInfo(follow);
            dump += QString::asprintf("\n ProfileSet 0x%02X", profileMode) + "\n strConnectorID " + connector;
        } else if (n >= 0) {
            systemLog("invalid bufprofile size");
        } else {
            if (!run) return false;
            dump += QString::asprintf("\n re-recv trigger error %d", 0);
        }
    }
    QVPCWIFI_LOG(2, "%s", dump.toUtf8().constData());

    const int32_t seq = record[16];
    const uint32_t c = _command;
    if (seq != _prevSequenceID || powerOnMode) {
        const bool reservationGroup =
            c == 1 || c == 16 || c == 17 || c == 32 || (!kForWiFiTool && (c == 0x10000001 || c == 34));
        const bool powerGroup = c == 33 || (!kForWiFiTool && (c == 35 || c == 48));
        if (reservationGroup) {
            if (!powerOnMode) {
                QVPCWIFI_LOG(3, "%s",
                             QvSvcPCWIFITelScannerTrigger::logLineForCommand(c).toUtf8().constData());
                const uint32_t value = c == 17 ? QvSvcPCWIFITelScannerTrigger::releaseValue(record[17]) : c;
                deliver(run, [value](auto* d) { d->recvTrigger(value); });
            } else {
                deliver(run, [](auto* d) { d->scannerTriggerControllerNetworkError(); });
            }
        } else if (powerGroup) {
            if (powerOnMode || (c == 35 && !connector.isEmpty())) {
                QVPCWIFI_LOG(3, "%s",
                             QvSvcPCWIFITelScannerTrigger::logLineForCommand(c).toUtf8().constData());
                if (dataSize == 68) putBE32(record + 20, sender);
                deliver(run,
                        [&](auto* d) { d->recvScannerPowerOnTrigger(record, connector, profileMode, c); });
            } else {
                deliver(run, [](auto* d) { d->scannerTriggerControllerNetworkError(); });
            }
        } else {
            QVPCWIFI_LOG(6, "%s", QvSvcPCWIFITelScannerTrigger::logLineForCommand(c).toUtf8().constData());
            deliver(run, [](auto* d) { d->scannerTriggerControllerNetworkError(); });
        }
    }
    if (run) _prevSequenceID = seq; // a stopped run leaves the next run's sequence alone
    return true;
}

std::unique_ptr<QvSvcPCWIFIThread> QvSvcPCWIFISCTriggerControllerCore::takeStoppedThread() {
    std::lock_guard lock(_controlLock);
    return std::move(_stoppedThread);
}

// ---------------------------------------------------------------------------------------------------
// The owners' side

namespace {
std::mutex g_reaperLock;
std::vector<std::unique_ptr<QvSvcPCWIFIThread>> g_reaped;
} // namespace

size_t QvSvcPCWIFISCTriggerController::reapStoppedThreads(bool all) {
    std::vector<std::unique_ptr<QvSvcPCWIFIThread>> done;
    {
        std::lock_guard lock(g_reaperLock);
        for (auto it = g_reaped.begin(); it != g_reaped.end();) {
            if ((*it)->isCurrent()) {
                ++it;
                continue;
            }
            if (all || (*it)->hasEnded()) {
                done.push_back(std::move(*it));
                it = g_reaped.erase(it);
            } else {
                ++it;
            }
        }
    }
    done.clear(); // joins, outside the lock
    std::lock_guard lock(g_reaperLock);
    return g_reaped.size();
}

QvSvcPCWIFISCTriggerController::QvSvcPCWIFISCTriggerController()
    : _core(std::make_shared<QvSvcPCWIFISCTriggerControllerCore>()) {}

QvSvcPCWIFISCTriggerController::~QvSvcPCWIFISCTriggerController() {
    _core->endRecvTrigger();
    // Stopped from its own receive thread: that thread ends once its callback returns; the reaper
    // joins it later from another thread.
    if (auto thread = _core->takeStoppedThread()) {
        std::lock_guard lock(g_reaperLock);
        g_reaped.push_back(std::move(thread));
    }
    reapStoppedThreads();
}

bool QvSvcPCWIFISCTriggerController::startRecvTrigger() {
    reapStoppedThreads();
    return _core->startRecvTrigger();
}

void QvSvcPCWIFISCTriggerController::endRecvTrigger() {
    _core->endRecvTrigger();
    reapStoppedThreads();
}
