#pragma once

// Whether a scanner answers ICMP echo requests at an address (before the daemon tries to connect to
// it, and after the Wi-Fi set-up tool gave it its network): a run of requests at an interval, ended by the
// first reply, the first unexpected packet, a failure or the last unanswered request, with a text trace of
// what happened. A run blocks its thread while the thread's event loop delivers the helper's callbacks and
// the timer.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qv::resident::scan {

// The ping helper: resolves the host, sends echo requests and reports through its delegate.
class PingHelper {
public:
    struct Delegate {
        std::function<void(const QString& address)> started;
        std::function<void(const QString& error)> failed;
        std::function<void(uint16_t sequence)> sent;
        std::function<void(uint16_t sequence, const QString& error)> sendFailed;
        std::function<void(uint16_t sequence)> replied;
        // An ICMP packet that is no reply of ours (header fields), or one too short for a header.
        std::function<void(uint16_t sequence, int type, int code, uint16_t identifier)> unexpected;
        std::function<void(size_t size)> unexpectedShort;
    };
    virtual ~PingHelper() = default;
    virtual void start(const QString& host, Delegate delegate) = 0;
    virtual void sendPing() = 0;
    virtual void stop() = 0;
};

// The helper over an ICMP socket (a datagram ICMP socket, or a raw one where those are not allowed).
std::unique_ptr<PingHelper> makeIcmpPingHelper();
// The numeric host text of a socket address; empty when it cannot be made.
QString DisplayAddressForAddress(const QByteArray& sockaddrData);

class PingProc : public QObject {
    Q_OBJECT
public:
    using HelperFactory = std::function<std::unique_ptr<PingHelper>()>;
    explicit PingProc(HelperFactory factory = makeIcmpPingHelper);
    ~PingProc() override;
    // Runs to the end of the ping and returns.
    void runWithHostName(const QString& host, int count, double intervalSeconds);
    void runWithHostName(const QString& host);
    QString theTryTrace() const { return m_trace; }
    bool theIsGetResponse() const { return m_response; }
    int theICMP_Type() const { return m_icmpType; }
    int theICMP_Code() const { return m_icmpCode; }

private:
    void sendPing();
    void stopProc();
    void trace(const QString& line);
    HelperFactory m_factory;
    std::unique_ptr<PingHelper> m_pinger;
    std::unique_ptr<PingHelper> m_retired;
    QTimer m_sendTimer;
    int m_count = 10;
    double m_interval = 0.5;
    QString m_trace;
    bool m_response = false;
    int m_icmpType = 0;
    int m_icmpCode = 0;
};

} // namespace qv::resident::scan
