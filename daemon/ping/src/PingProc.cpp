#include "PingProc.h"

#include "QVLog/QVLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::resident::scan {

QString DisplayAddressForAddress(const QByteArray& data) {
    char host[1025];
    if (data.isEmpty() ||
        getnameinfo(reinterpret_cast<const sockaddr*>(data.constData()), socklen_t(data.size()), host,
                    sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return QString::fromLatin1(host);
}

namespace {

uint16_t checksum(const unsigned char* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i] << 8 | data[i + 1]);
    if (size % 2) sum += uint32_t(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

class IcmpPingHelper final : public PingHelper {
public:
    ~IcmpPingHelper() override { stop(); }

    void start(const QString& host, Delegate delegate) override {
        m_delegate = std::move(delegate);
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        const int rc = getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
        if (rc != 0 || !found) {
            if (m_delegate.failed) m_delegate.failed(QString::fromLocal8Bit(gai_strerror(rc)));
            return;
        }
        std::memcpy(&m_target, found->ai_addr, sizeof m_target);
        freeaddrinfo(found);
        m_raw = false;
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd < 0) {
            m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            m_raw = true;
        }
        if (m_fd < 0) {
            if (m_delegate.failed) m_delegate.failed(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_identifier = uint16_t(::getpid() & 0xFFFF);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readPacket(); });
        if (m_delegate.started)
            m_delegate.started(DisplayAddressForAddress(
                QByteArray(reinterpret_cast<const char*>(&m_target), int(sizeof m_target))));
    }

    void sendPing() override {
        if (m_fd < 0) return;
        unsigned char packet[8] = {ICMP_ECHO, 0, 0, 0, 0, 0, 0, 0};
        const uint16_t seq = m_sequence++;
        packet[4] = uint8_t(m_identifier >> 8);
        packet[5] = uint8_t(m_identifier);
        packet[6] = uint8_t(seq >> 8);
        packet[7] = uint8_t(seq);
        const uint16_t sum = checksum(packet, sizeof packet);
        packet[2] = uint8_t(sum >> 8);
        packet[3] = uint8_t(sum);
        const ssize_t n = ::sendto(m_fd, packet, sizeof packet, 0,
                                   reinterpret_cast<const sockaddr*>(&m_target), sizeof m_target);
        if (n == ssize_t(sizeof packet)) {
            if (m_delegate.sent) m_delegate.sent(seq);
        } else if (m_delegate.sendFailed) {
            m_delegate.sendFailed(seq, QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EMSGSIZE)));
        }
    }

    void stop() override {
        // Called from within the notifier's own signal: it goes once control is back in the loop.
        if (m_notifier) {
            m_notifier->setEnabled(false);
            m_notifier.release()->deleteLater();
        }
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    void readPacket() {
        unsigned char buffer[1500];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) return;
        size_t offset = 0;
        if (m_raw && n >= 20) offset = size_t(buffer[0] & 0x0F) * 4; // the IP header comes with a raw socket
        if (size_t(n) < offset + 8) {
            if (m_delegate.unexpectedShort) m_delegate.unexpectedShort(size_t(n));
            return;
        }
        const unsigned char* icmp = buffer + offset;
        const int type = icmp[0], code = icmp[1];
        const uint16_t identifier = uint16_t(icmp[4] << 8 | icmp[5]);
        const uint16_t seq = uint16_t(icmp[6] << 8 | icmp[7]);
        // A raw socket also sees our own requests on the loopback and other programs' replies.
        if (m_raw && (type == ICMP_ECHO || (type == ICMP_ECHOREPLY && identifier != m_identifier))) return;
        if (type == ICMP_ECHOREPLY) {
            if (m_delegate.replied) m_delegate.replied(seq);
        } else if (m_delegate.unexpected) {
            m_delegate.unexpected(seq, type, code, identifier);
        }
    }

    Delegate m_delegate;
    sockaddr_in m_target{};
    int m_fd = -1;
    bool m_raw = false;
    uint16_t m_identifier = 0;
    uint16_t m_sequence = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

std::unique_ptr<PingHelper> makeIcmpPingHelper() {
    return std::make_unique<IcmpPingHelper>();
}

PingProc::PingProc(HelperFactory factory) : m_factory(std::move(factory)) {
    connect(&m_sendTimer, &QTimer::timeout, this, &PingProc::sendPing);
}

PingProc::~PingProc() {
    stopProc();
    m_retired.reset();
}

void PingProc::trace(const QString& line) {
    QVLOG_NOTICE("%s", qUtf8Printable(line));
    m_trace += line + QLatin1Char('\n');
}

void PingProc::runWithHostName(const QString& host, int count, double intervalSeconds) {
    m_trace.clear();
    m_response = false;
    m_icmpType = 0;
    m_icmpCode = 0;
    m_count = count;
    m_interval = intervalSeconds;
    runWithHostName(host);
}

void PingProc::runWithHostName(const QString& host) {
    if (m_pinger) return;
    m_retired.reset();
    m_pinger = m_factory();
    if (!m_pinger) return;
    PingHelper::Delegate d;
    d.started = [this](const QString& address) {
        trace(QStringLiteral("pinging %1").arg(address));
        sendPing();
        m_sendTimer.start(std::max(1, int(m_interval * 1000)));
    };
    d.failed = [this](const QString& error) {
        trace(QStringLiteral("failed: %1").arg(error));
        stopProc();
    };
    d.sent = [this](uint16_t seq) { trace(QStringLiteral("#%1 sent").arg(seq)); };
    d.sendFailed = [this](uint16_t seq, const QString& error) {
        trace(QStringLiteral("#%1 send failed: %2").arg(seq).arg(error));
    };
    d.replied = [this](uint16_t seq) {
        trace(QStringLiteral("#%1 received").arg(seq));
        m_response = true;
        stopProc();
    };
    d.unexpected = [this](uint16_t seq, int type, int code, uint16_t identifier) {
        trace(QStringLiteral("#%1 unexpected ICMP type=%2, code=%3, identifier=%4")
                  .arg(seq)
                  .arg(type)
                  .arg(code)
                  .arg(identifier));
        m_icmpType = type;
        m_icmpCode = code;
        stopProc();
    };
    d.unexpectedShort = [this](size_t size) {
        trace(QStringLiteral("unexpected packet size=%1").arg(size));
        stopProc();
    };
    m_pinger->start(host, std::move(d));
    // The run ends when the helper is gone; each slice of the loop is half a second at most.
    QTimer slice;
    slice.start(500);
    while (m_pinger)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_retired.reset();
}

void PingProc::sendPing() {
    if (!m_pinger) return;
    if (m_count > 0) {
        --m_count;
        m_pinger->sendPing();
        return;
    }
    stopProc();
    QVLOG_NOTICE("Retry out!");
    m_trace += QStringLiteral("Retry Out\n");
    m_icmpType = -1;
}

void PingProc::stopProc() {
    m_sendTimer.stop();
    if (!m_pinger) return;
    m_pinger->stop();
    // The helper may be reporting from within one of its own calls: it is dropped after the run.
    m_retired = std::move(m_pinger);
}

} // namespace qv::resident::scan
