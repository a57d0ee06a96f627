#include "QvSvcPCWIFI/DeviceFinder.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/ResultCodes.h"
#include "QvSvcPCWIFI/Telegrams.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace qvpcwifi;

namespace {

int defaultInt(const char* key) {
    return QvSvcPCWIFIDefaults::standardUserDefaults().intForKey(key);
}

struct FunctionTrace {
    const char* name;
    explicit FunctionTrace(const char* n) : name(n) { QVPCWIFI_LOG(1, "START FUNCTION: %s", name); }
    ~FunctionTrace() { QVPCWIFI_LOG(1, "END FUNCTION: %s", name); }
};
#define QVPCWIFI_TRACE FunctionTrace trace_(__PRETTY_FUNCTION__)

bool parseAddress(const QString& text, uint32_t* out) {
    in_addr a{};
    if (text.isEmpty() || inet_pton(AF_INET, text.toLatin1().constData(), &a) != 1) return false;
    *out = ntohl(a.s_addr);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Shared socket

int QvSvcPCWIFIUdpSearchSocket::create() {
    std::lock_guard lock(_lock);
    if (_fd != -1) return 0;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(defaultInt(keys::kPortOfReceive4Host)));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
        QVPCWIFI_LOG(7, "udpSearchSocket: bind to port %d failed: %s", defaultInt(keys::kPortOfReceive4Host),
                     std::strerror(errno));
        ::close(fd);
        return -1;
    }
    _fd = fd;
    return 0;
}

void QvSvcPCWIFIUdpSearchSocket::close() {
    std::lock_guard lock(_lock);
    closeSocket(_fd);
}

bool QvSvcPCWIFIUdpSearchSocket::isOpen() {
    std::lock_guard lock(_lock);
    return _fd >= 0;
}

int QvSvcPCWIFIUdpSearchSocket::fd() {
    std::lock_guard lock(_lock);
    return _fd;
}

ssize_t QvSvcPCWIFIUdpSearchSocket::send(uint32_t address, uint16_t port, const QByteArray& bytes) {
    std::lock_guard lock(_lock);
    if (_fd < 0) return -1;
    return sendDatagram(_fd, address, port, bytes);
}

uint16_t QvSvcPCWIFIUdpSearchSocket::boundPort() {
    std::lock_guard lock(_lock);
    if (_fd < 0) return 0;
    sockaddr_in a{};
    socklen_t l = sizeof a;
    getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &l);
    return ntohs(a.sin_port);
}

// ---------------------------------------------------------------------------------------------------
// Sender

QvSvcPCWIFISearchDeviceSend::QvSvcPCWIFISearchDeviceSend(std::shared_ptr<QvSvcPCWIFIUdpSearchSocket> s)
    : _sendSock(std::move(s)) {}

QvSvcPCWIFISearchDeviceSend::~QvSvcPCWIFISearchDeviceSend() {
    stopSendAll();
    joinFinishedSearchThreads(true);
}

void QvSvcPCWIFISearchDeviceSend::setKeepAliveDelegate(QvSvcPCWIFIKeepAliveDelegate* d) {
    std::lock_guard lock(_lock);
    _keepAliveDelegate = d;
}

void QvSvcPCWIFISearchDeviceSend::setSendUnicastScannerIp(const QString& ip) {
    std::lock_guard lock(_lock);
    _sendUnicastScannerIp = ip;
}

void QvSvcPCWIFISearchDeviceSend::setDictKeepAliveDeviceInfo(const std::optional<QVariantMap>& info) {
    std::lock_guard lock(_lock);
    _dictKeepAliveDeviceInfo = info;
}

std::optional<QVariantMap> QvSvcPCWIFISearchDeviceSend::dictKeepAliveDeviceInfo() {
    std::lock_guard lock(_lock);
    return _dictKeepAliveDeviceInfo;
}

void QvSvcPCWIFISearchDeviceSend::joinFinishedSearchThreads(bool all) {
    std::vector<std::unique_ptr<QvSvcPCWIFIThread>> done;
    {
        std::lock_guard lock(_lock);
        // Every thread but the newest has been told to end; join those.
        const size_t keep = all ? 0 : std::min<size_t>(1, _searchThreads.size());
        while (_searchThreads.size() > keep) {
            done.push_back(std::move(_searchThreads.front()));
            _searchThreads.erase(_searchThreads.begin());
        }
    }
    for (auto& t : done)
        if (!t->isCurrent()) t->cancel();
}

void QvSvcPCWIFISearchDeviceSend::searchDeviceWithTimeInterval(double seconds) {
    QVPCWIFI_TRACE;
    auto run = std::make_shared<std::atomic<bool>>(true);
    {
        std::lock_guard lock(_lock);
        if (_searchRun) *_searchRun = false;
        _searchRun = run;
        _isSearchDeviceLoop = true;
    }
    qv::Clock::shared()->wakeAll();
    if (kForWiFiTool) joinFinishedSearchThreads(true);
    const int32_t count = _sendCount;
    auto thread =
        std::make_unique<QvSvcPCWIFIThread>([this, run, seconds, count] { searchLoop(run, seconds, count); });
    thread->start();
    {
        std::lock_guard lock(_lock);
        _searchThreads.push_back(std::move(thread));
    }
    joinFinishedSearchThreads(false);
}

void QvSvcPCWIFISearchDeviceSend::searchLoop(std::shared_ptr<std::atomic<bool>> run, double interval,
                                             int32_t count) {
    static const uint32_t allKeys[] = {kKeyCodeVENS, kKeyCodeQvNR, kKeyCodeV2qv};
    const int nKeys = kForWiFiTool ? 1 : 3;
    const auto heldClock = qv::Clock::shared(); // held while this waits on it
    auto& clock = *heldClock;
    for (int cycle = 0; cycle < count && *run; ++cycle) {
        for (int k = 0; k < nKeys && *run; ++k) {
            g_searchKeyCodeUsing = allKeys[k];
            std::lock_guard lock(_lock); // a stopped loop never sends again
            if (!*run) break;
            const QString unicast = _sendUnicastScannerIp;
            const int32_t mode = _sendMode;
            QvSvcPCWIFIHostInfo host;
            host.renewAllProperty();
            if (!host.getLanIPAddress()) continue;
            if ((mode == 1 || mode == 2) && !unicast.isEmpty())
                sendDeviceDataWithAddress(unicast, uint16_t(defaultInt(keys::kPortOfSearchScanner)), false,
                                          allKeys[k]);
            if (mode == 0 || mode == 2)
                sendDeviceDataWithAddress("255.255.255.255", uint16_t(defaultInt(keys::kPortOfSearchScanner)),
                                          false, allKeys[k]);
        }
        if (!clock.waitFor(interval, *run)) break;
    }
    std::lock_guard lock(_lock);
    if (_searchRun == run) _isSearchDeviceLoop = false;
}

void QvSvcPCWIFISearchDeviceSend::sendSearchDevices(uint32_t keyCode) {
    std::lock_guard lock(_lock);
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    if (!host.getLanIPAddress()) return;
    const uint16_t port = uint16_t(defaultInt(keys::kPortOfSearchScanner));
    if ((_sendMode == 1 || _sendMode == 2) && !_sendUnicastScannerIp.isEmpty())
        sendDeviceDataWithAddress(_sendUnicastScannerIp, port, false, keyCode);
    if (_sendMode == 0 || _sendMode == 2) sendDeviceDataWithAddress("255.255.255.255", port, false, keyCode);
}

void QvSvcPCWIFISearchDeviceSend::sendDeviceDataWithAddress(const QString& address, uint16_t port,
                                                            bool keepAlive, uint32_t keyCode) {
    uint32_t to = 0;
    if (!parseAddress(address, &to)) return;
    QvSvcPCWIFITelSearchScanner::Fields f;
    f.keyCode = keepAlive ? g_connectKeyCode.load() : keyCode;
    f.keepAlive = keepAlive;
    f.recvPort = uint32_t(defaultInt(keys::kPortOfReceive4Host));
    f.interfaceKeyCode = keepAlive ? g_searchKeyCodeUsing.load() : keyCode;
    const auto telegram = QvSvcPCWIFITelSearchScanner::initCreateSendData(f);
    if (!telegram) return;
    _sendSock->send(to, port, *telegram); // send errors are not reported
}

void QvSvcPCWIFISearchDeviceSend::stopSearchDevices() {
    QVPCWIFI_TRACE;
    {
        std::lock_guard lock(_lock);
        if (_searchRun) *_searchRun = false;
        _isSearchDeviceLoop = false;
    }
    qv::Clock::shared()->wakeAll();
    if (kForWiFiTool) joinFinishedSearchThreads(true);
}

void QvSvcPCWIFISearchDeviceSend::keepAliveDeviceWithTimeInterval(double seconds) {
    QVPCWIFI_TRACE;
    // The reservation's caller and the trigger thread (once the scanner is ready) may both start the
    // loop: the loop's threads change under their own lock, and an earlier loop is ended and joined
    // outside it (a loop may call in here itself) before the new one starts.
    for (;;) {
        std::unique_ptr<QvSvcPCWIFIThread> ended, endedReplaced;
        {
            std::lock_guard threads(_keepAliveThreadLock);
            {
                std::lock_guard lock(_lock);
                if (_keepAliveRun) *_keepAliveRun = false;
            }
            const bool fromLoop = _keepAliveThread && _keepAliveThread->isCurrent();
            if (!fromLoop) ended = std::move(_keepAliveThread);
            if (_replacedKeepAliveThread && !_replacedKeepAliveThread->isCurrent())
                endedReplaced = std::move(_replacedKeepAliveThread);
            if (!ended && !endedReplaced) {
                auto run = std::make_shared<std::atomic<bool>>(true);
                {
                    std::lock_guard lock(_lock);
                    _keepAliveRun = run;
                }
                _isKeepAliveLoop = true;
                // Asked from the keep-alive thread itself: that loop ends once this call returns to it.
                if (fromLoop) _replacedKeepAliveThread = std::move(_keepAliveThread);
                _keepAliveThread = std::make_unique<QvSvcPCWIFIThread>(
                    [this, seconds, run] { keepAliveLoop(seconds, run); });
                _keepAliveThread->start();
                return;
            }
        }
        qv::Clock::shared()->wakeAll();
    }
}

void QvSvcPCWIFISearchDeviceSend::keepAliveLoop(double interval, std::shared_ptr<std::atomic<bool>> runFlag) {
    const auto heldClock = qv::Clock::shared(); // held while this waits on it
    auto& clock = *heldClock;
    const std::atomic<bool>& run = *runFlag;
    if (!kForWiFiTool && !clock.waitFor(5.0, run)) return;
    const uint16_t port = uint16_t(defaultInt(keys::kPortOfSearchScanner));
    while (run) {
        bool haveTarget = true;
        double lastSend = clock.now();
        for (int i = 0; i < 3; ++i) {
            const auto target = dictKeepAliveDeviceInfo();
            if (!target) {
                haveTarget = false;
                break;
            }
            QvSvcPCWIFIHostInfo host;
            host.renewAllProperty();
            const QString mac = target->value("MacAddress").toString();
            const QString ip = target->value("Ip").toString();
            if (host.getLanIPAddress() && !mac.isEmpty() && !ip.isEmpty())
                sendDeviceDataWithAddress(ip, port, true, g_connectKeyCode.load());
            if (!run) return;
            if (i < 2) {
                if (!clock.waitFor(0.5, run)) return;
            } else {
                lastSend = clock.now();
            }
        }
        if (!haveTarget) {
            if (!clock.waitFor(0.5, run)) return;
            continue;
        }
        const bool ok =
            kForWiFiTool ? clock.waitFor(interval, run) : clock.waitUntil(lastSend + interval, run);
        if (!ok) return;
        QvSvcPCWIFIKeepAliveDelegate* delegate;
        {
            std::lock_guard lock(_lock);
            delegate = _keepAliveDelegate;
        }
        // A stop waits for this thread, so no notice comes after it returned.
        if (run && delegate) delegate->lastSentKeepAliveNotification();
    }
}

void QvSvcPCWIFISearchDeviceSend::stopKeepAliveDeviceOnly() {
    QVPCWIFI_TRACE;
    std::unique_ptr<QvSvcPCWIFIThread> ended, endedReplaced;
    {
        std::lock_guard threads(_keepAliveThreadLock);
        _isKeepAliveLoop = false;
        {
            std::lock_guard lock(_lock);
            if (_keepAliveRun) *_keepAliveRun = false;
        }
        // From the keep-alive thread itself only the flag is cleared: the loop ends on its own.
        if (!(_keepAliveThread && _keepAliveThread->isCurrent())) {
            ended = std::move(_keepAliveThread);
            if (_replacedKeepAliveThread && !_replacedKeepAliveThread->isCurrent())
                endedReplaced = std::move(_replacedKeepAliveThread);
        }
    }
    qv::Clock::shared()->wakeAll();
    // The ended loops are joined here, outside the lock.
}

void QvSvcPCWIFISearchDeviceSend::stopKeepAliveDevice() {
    stopKeepAliveDeviceOnly();
    setDictKeepAliveDeviceInfo(std::nullopt);
}

void QvSvcPCWIFISearchDeviceSend::stopSendAll() {
    stopSearchDevices();
    stopKeepAliveDevice();
}

// ---------------------------------------------------------------------------------------------------
// Receiver

QvSvcPCWIFISearchDeviceRecv::QvSvcPCWIFISearchDeviceRecv(std::shared_ptr<QvSvcPCWIFIUdpSearchSocket> s,
                                                         QvSvcPCWIFIDeviceFinder* finder,
                                                         QvSvcPCWIFISearchDeviceSend* sender)
    : _recvUdpSock(std::move(s)), _deviceFindDelegate(finder), _sender(sender) {}

QvSvcPCWIFISearchDeviceRecv::~QvSvcPCWIFISearchDeviceRecv() {
    stopRecv();
}

void QvSvcPCWIFISearchDeviceRecv::setKeepAliveDelegate(QvSvcPCWIFIKeepAliveDelegate* d) {
    std::lock_guard lock(_callbackLock);
    _keepAliveDelegate = d;
}

void QvSvcPCWIFISearchDeviceRecv::startRecv() {
    QVPCWIFI_TRACE;
    if (_recvRoopFlag) return;
    if (_searchScannerRecvThread) _searchScannerRecvThread->cancel();
    _wake.drain();
    _recvRoopFlag = true;
    _searchScannerRecvThread = std::make_unique<QvSvcPCWIFIThread>([this] { recvScannerProcess(); });
    _searchScannerRecvThread->start();
}

void QvSvcPCWIFISearchDeviceRecv::stopRecv() {
    QVPCWIFI_TRACE;
    // A delegate may stop the receiver from its own callback: that thread holds the callback lock
    // already and only clears the flag; its loop then ends and closes the socket.
    const bool fromReceiver = _searchScannerRecvThread && _searchScannerRecvThread->isCurrent();
    {
        std::unique_lock cb(_callbackLock, std::defer_lock); // waits for a delegate call in progress
        if (!fromReceiver) cb.lock();
        _recvRoopFlag = false;
    }
    _wake.signal();
    if (fromReceiver) return;
    if (_searchScannerRecvThread) {
        _searchScannerRecvThread->cancel();
        _searchScannerRecvThread.reset();
    }
    _recvUdpSock->close();
}

void QvSvcPCWIFISearchDeviceRecv::recvScannerProcess() {
    while (_recvRoopFlag) {
        uint8_t buffer[164] = {};
        uint32_t sender = 0;
        const int n = recvScannerLoopProcessWithBuf(buffer, &sender);
        if (!_recvRoopFlag) break;
        if (n > 0) checkSearchRecvTelWithRecvData(buffer, size_t(n), sender);
        // Failed or empty reads are only reported (status 5), which the finder ignores.
    }
    _recvUdpSock->close(); // the socket is closed by the thread that reads it
}

int QvSvcPCWIFISearchDeviceRecv::recvScannerLoopProcessWithBuf(uint8_t* buffer, uint32_t* senderOut) {
    size_t total = 0;
    uint32_t sender = 0;
    while (_recvRoopFlag) {
        const int fd = _recvUdpSock->fd();
        pollfd fds[2] = {{fd, POLLIN, 0}, {_wake.fd(), POLLIN, 0}};
        const int r = ::poll(fds, 2, fd < 0 ? 50 : -1);
        if (r < 0 && errno != EINTR) return -1;
        if (fds[1].revents || !_recvRoopFlag) return -1;
        if (fd < 0 || !(fds[0].revents & POLLIN)) {
            if (fd >= 0 && (fds[0].revents & (POLLNVAL | POLLERR))) return -1;
            continue;
        }
        uint8_t datagram[164];
        uint32_t src = 0;
        const ssize_t n = receiveDatagram(fd, datagram, sizeof datagram, &src);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return -1;
        }
        if (n == 0) {
            if (total >= 12) return 0; // a short reply ended by an empty datagram is dropped
            continue;
        }
        if (total > 0 && src != sender) total = 0; // never join two senders' bytes
        sender = src;
        const size_t take = std::min<size_t>(size_t(n), 164 - total);
        std::memcpy(buffer + total, datagram, take);
        total += take;
        if (total >= 12 &&
            (QvSvcPCWIFITelSearchScanner::isKeepAliveTelScanner(datagram, size_t(n)) || total > 123))
            break;
    }
    if (!_recvRoopFlag) return -1;
    // Both builds note the sender: keep-alive answers count only from the reserved scanner.
    *senderOut = sender;
    return int(total);
}

void QvSvcPCWIFISearchDeviceRecv::checkSearchRecvTelWithRecvData(const uint8_t* data, size_t length,
                                                                 uint32_t sender) {
    const auto parsed = QvSvcPCWIFITelSearchScanner::analyzeSearchScanner(data, length);
    if (!parsed) return;
    if (QvSvcPCWIFITelSearchScanner::isKeepAliveTelScanner(data, length)) {
        // Only the reserved scanner's answer counts as its keep-alive.
        const auto target = _sender ? _sender->dictKeepAliveDeviceInfo() : std::nullopt;
        uint32_t expected = 0;
        if (!target || !parseAddress(target->value("Ip").toString(), &expected) || expected != sender) return;
        std::lock_guard cb(_callbackLock);
        if (_recvRoopFlag && _keepAliveDelegate) _keepAliveDelegate->notificationScannerKeepAlive();
        return;
    }
    if (!QvSvcPCWIFITelSearchScanner::isTelSearchScanner(data, length)) return;
    QVariantMap info = *parsed;
    if (!kForWiFiTool && sender != 0 && info.value("ProductID").toString().contains("Quvindra Harrier"))
        info["Ip"] = ipv4Text(sender);
    QVPCWIFI_LOG_DETAIL(2, "%s", QvSvcPCWIFITelSearchScanner::replySummary(info).toUtf8().constData());
    if (!QvSvcPCWIFITelSearchScanner::isListable(info)) return;
    std::lock_guard cb(_callbackLock);
    if (_recvRoopFlag && _deviceFindDelegate) _deviceFindDelegate->notificationBroadCastDeviceData(info);
}

// ---------------------------------------------------------------------------------------------------
// Finder

QvSvcPCWIFIDeviceFinder::QvSvcPCWIFIDeviceFinder() {
    if (kForWiFiTool) QvSvcPCWIFILogManager::sharedManager();
    _socket = std::make_shared<QvSvcPCWIFIUdpSearchSocket>();
    _searchDeviceSend = std::make_unique<QvSvcPCWIFISearchDeviceSend>(_socket);
    _searchDeviceRecv = std::make_unique<QvSvcPCWIFISearchDeviceRecv>(_socket, this, _searchDeviceSend.get());
    if (_socket->create() != 0) return;
    _searchDeviceRecv->startRecv();
    _valid = true;
}

QvSvcPCWIFIDeviceFinder::~QvSvcPCWIFIDeviceFinder() {
    _searchDeviceRecv->stopRecv();
    _searchDeviceSend->stopSendAll();
    {
        std::lock_guard lock(_devicesListLock);
        _arrDevicesInfoList.clear();
    }
    if (_triggerCon) _triggerCon->endRecvTrigger();
    _triggerCon.reset();
    _searchDeviceRecv.reset();
    _searchDeviceSend.reset();
    QvSvcPCWIFILogManager::sharedManagerClose();
    QvSvcPCWIFIDefaults::standardUserDefaultsClose();
}

uint32_t QvSvcPCWIFIDeviceFinder::searchScanner(int32_t mode, const QString& ipAddress, double interval,
                                                int32_t count, bool clear) {
    if (clear) deleteSearchScanner();
    if (count < 1 || mode < 0 || mode > 2) return kResultBadArgument;
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    if (!host.getLanIPAddress()) {
        if (!kForWiFiTool) return kResultNoLanAddress;
        QVPCWIFI_LOG(6, "searchScanner: failed to getLanIPAddress");
    }
    _searchDeviceSend->setSendUnicastScannerIp(ipAddress);
    if (!_socket->isOpen() && _socket->create() != 0) return kResultSendRecvError;
    _searchDeviceRecv->startRecv();
    _searchDeviceSend->setSendMode(mode);
    _searchDeviceSend->setSendCount(count);
    _searchDeviceSend->searchDeviceWithTimeInterval(interval);
    return kResultSuccess;
}

uint32_t QvSvcPCWIFIDeviceFinder::getSearchScanner(QVariantList* out) {
    if (!out) return kResultBadArgument;
    // A copy of its own: a list sharing the finder's buffer would let the receive thread grow that
    // buffer in place while the caller is still releasing its reference.
    QVariantList copy;
    {
        std::lock_guard lock(_devicesListLock);
        copy.reserve(_arrDevicesInfoList.size());
        for (const QVariant& v : _arrDevicesInfoList)
            copy.append(v);
    }
    *out = std::move(copy);
    return kResultSuccess;
}

void QvSvcPCWIFIDeviceFinder::cancelSearchScanner() {
    _searchDeviceSend->stopSearchDevices();
}

void QvSvcPCWIFIDeviceFinder::deleteSearchScanner() {
    std::lock_guard lock(_devicesListLock);
    _arrDevicesInfoList.clear();
}

void QvSvcPCWIFIDeviceFinder::notificationBroadCastDeviceData(const QVariantMap& info) {
    QVariantMap record = info;
    record.insert(dev::kLastestDate, QDateTime::currentDateTime());
    const QString mac = info.value(dev::kMacAddress).toString();
    const QString ip = info.value(dev::kIp).toString();
    std::lock_guard lock(_devicesListLock);
    for (auto& existing : _arrDevicesInfoList) {
        const QVariantMap m = existing.toMap();
        if ((!mac.isEmpty() && m.value(dev::kMacAddress).toString() == mac) ||
            (!ip.isEmpty() && m.value(dev::kIp).toString() == ip)) {
            existing = record;
            return;
        }
    }
    _arrDevicesInfoList.append(record);
}

#if QV_PCWIFI_FOR_WIFITOOL
uint32_t QvSvcPCWIFIDeviceFinder::setScannerPowerOnNotificationWithPort(uint16_t port,
                                                                        PowerOnCallback callBack) {
    PowerOnCallback profileCallBack = nullptr;
    HostIDCallback hostIDCallBack = nullptr;
#else
uint32_t QvSvcPCWIFIDeviceFinder::setScannerPowerOnNotificationWithPort(uint16_t port,
                                                                        PowerOnCallback callBack,
                                                                        PowerOnCallback profileCallBack,
                                                                        HostIDCallback hostIDCallBack) {
#endif
    if (!callBack) return kResultBadArgument;
    if (port == defaultInt(keys::kPortOfReceive4Host) || port == defaultInt(keys::kPortOfSearchScanner))
        return kResultBadArgument;
    if (_triggerCon) _triggerCon->endRecvTrigger();
    _triggerCon.reset();
    {
        std::lock_guard lock(_triggerLock);
        _triggerPort.reset();
        _triggerRecvScannerIpAddress.reset();
        _triggerRecvScannerMacAddress.reset();
    }
    _triggerCon = std::make_unique<QvSvcPCWIFISCTriggerController>();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kResultSendRecvError;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    int s = fd;
    closeSocket(s);
    if (!bound) return kResultSendRecvError;
    std::lock_guard lock(_triggerLock);
    _triggerPort = port;
    _pCallBackFunc = callBack;
    _pCallBackFuncProfile = profileCallBack;
    _pCallBackFuncHostID = hostIDCallBack;
    return kResultSuccess;
}

void QvSvcPCWIFIDeviceFinder::startScannerPowerOnNotification() {
    std::optional<uint16_t> port;
    {
        std::lock_guard lock(_triggerLock);
        if (!_triggerCon || !_triggerPort || !_pCallBackFunc) return;
        port = _triggerPort;
    }
    _triggerCon->setPortNumber(port);
    _triggerCon->setIsScannerPowerOnNotificationTrigger(true);
    _triggerCon->setIpAddress(std::nullopt);
    _triggerCon->setTriggerResponseDelegate(this);
    _triggerCon->startRecvTrigger();
}

void QvSvcPCWIFIDeviceFinder::stopScannerPowerOnNotification() {
    if (_triggerCon) _triggerCon->endRecvTrigger();
}

uint16_t QvSvcPCWIFIDeviceFinder::triggerBoundPort() const {
    return _triggerCon && _triggerCon->isRunning() ? _triggerCon->boundPort() : 0;
}

void QvSvcPCWIFIDeviceFinder::recvScannerPowerOnTrigger(const uint8_t* record, const QString& connectorInfo,
                                                        uint8_t profileMode, uint32_t command) {
    if (!record) return;
    const QString ip = QString::asprintf("%u.%u.%u.%u", record[20], record[21], record[22], record[23]);
    const QString mac = macTextLower(record + 24);
    PowerOnCallback power, profile;
    HostIDCallback hostId;
    QByteArray ipCopy, macCopy, connectorCopy;
    uint8_t mode;
    uint64_t id;
    {
        std::lock_guard lock(_triggerLock);
        if (kForWiFiTool) {
            _triggerRecvScannerIpAddress = ip;
            _triggerRecvScannerMacAddress = mac;
        } else {
            const double now = qv::Clock::shared()->now();
            if (command == 0x21) {
                if (_triggerRecvScannerIpAddress && _triggerRecvScannerMacAddress &&
                    *_triggerRecvScannerIpAddress == ip && *_triggerRecvScannerMacAddress == mac &&
                    _lastPowerTriggerDate && now - *_lastPowerTriggerDate < 1.0)
                    return;
                _lastPowerTriggerDate = now;
            }
            _triggerRecvScannerIpAddress = ip;
            _triggerRecvScannerMacAddress = mac;
            _triggerRecvScannerHostID = getBE64(record + 32);
            if (!connectorInfo.isEmpty()) {
                _triggerRecvScannerConnectorInfo = connectorInfo;
                _triggerRecvScannerProfileMode = profileMode;
            } else {
                _triggerRecvScannerConnectorInfo.reset();
            }
        }
        power = _pCallBackFunc;
        profile = _pCallBackFuncProfile;
        hostId = _pCallBackFuncHostID;
        ipCopy = _triggerRecvScannerIpAddress->toLatin1();
        macCopy = _triggerRecvScannerMacAddress->toLatin1();
        connectorCopy = _triggerRecvScannerConnectorInfo.value_or(QString()).toLatin1();
        mode = _triggerRecvScannerProfileMode;
        id = _triggerRecvScannerHostID;
    }
    if (kForWiFiTool) {
        if (power) power(ipCopy.constData(), macCopy.constData());
        return;
    }
    if (command == 0x21 && power)
        power(ipCopy.constData(), macCopy.constData());
    else if (command == 0x23 && hostId)
        hostId(ipCopy.constData(), macCopy.constData(), connectorCopy.constData(), mode, id);
    else if (command == 0x30 && profile)
        profile(ipCopy.constData(), macCopy.constData());
}
