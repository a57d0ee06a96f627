#pragma once

#include "QvSvcPCWIFI/Build.h"
#include "QvSvcPCWIFI/Runtime.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// The TCP connections to a scanner's application and control ports, plain or over TLS. Every wait
// runs on the process's clock (so tests move long time-outs on) and can be interrupted from another
// thread, which ends a receive blocked on this connection at once.

struct ssl_st;

namespace qvpcwifi {

// A TLS client stream over a connected, non-blocking socket. Scanners present self-made
// certificates, so the chain is not validated; instead the certificate's SHA-256 fingerprint is
// pinned per scanner on first use and every later connection must present the same one.
class TlsStream {
public:
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // Handshakes on `fd` (the stream does not own it). `pinKey` names the scanner (its MAC text); an
    // empty key pins nothing. None on failure, with the reason in `error`.
    static std::unique_ptr<TlsStream> handshake(int fd, const QString& peerName, const QString& pinKey,
                                                double deadline, const WakeFd& wake,
                                                const std::atomic<bool>& interrupted, QString* error);
    // Bytes read (> 0), 0 when the peer ended the stream or it failed, -1 when the deadline passed
    // or the wait was interrupted.
    ssize_t read(void* buffer, size_t size, double deadline, const WakeFd& wake,
                 const std::atomic<bool>& interrupted);
    // Bytes written (> 0), 0 when the stream took no bytes before the deadline, -1 on error.
    ssize_t write(const void* data, size_t size, double deadline, const WakeFd& wake,
                  const std::atomic<bool>& interrupted);
    void shutdown();
    QByteArray peerFingerprint() const { return _fingerprint; }

private:
    TlsStream() = default;
    ssl_st* _ssl = nullptr;
    int _fd = -1;
    QByteArray _fingerprint;
};

// Fingerprints of the scanners' certificates, kept per scanner in the user's preferences folder.
class TlsPinStore {
public:
    // True when `fingerprint` is the one pinned for `key`, or when none was and it is pinned now.
    static bool checkAndPin(const QString& key, const QByteArray& fingerprint);
    static void forget(const QString& key);
    static QString storePath();
};

// A send that makes no progress for this long has failed.
inline constexpr double kSendStallSeconds = 30.0;

// Waits until `fd` is ready for `events` (POLLIN/POLLOUT) or `deadline` (clock seconds; negative: no
// limit) passes. 1 ready, 0 time-out, -1 interrupted or poll error.
int waitFd(int fd, short events, double deadline, const WakeFd& wake, const std::atomic<bool>& interrupted);

// The deadline `seconds` from now on the process's clock; -1 (no limit) for a negative value.
double deadlineAfter(double seconds);

class StreamLink {
public:
    StreamLink() = default;
    ~StreamLink() { close(); }
    StreamLink(const StreamLink&) = delete;
    StreamLink& operator=(const StreamLink&) = delete;

    // Closes any old connection, then connects (non-blocking connect with a 3-second wait) and, with
    // `tls`, handshakes. False on failure.
    bool open(const QString& host, const QString& port, bool tls, const QString& pinKey);
    bool isOpen() const { return _fd >= 0; }
    bool isTLS() const { return bool(_tls); }
    // 1 when every byte went out, otherwise the failed write's value (0 when the stream took no
    // bytes, -1 on error).
    int sendAll(const uint8_t* data, size_t size);
    // Receives exactly `size` bytes within `timeout` seconds (negative: no limit): `size` on success,
    // 0 when the peer closed, -1 on error, time-out or interruption.
    int recvExact(uint8_t* buffer, size_t size, double timeout);
    // One read of at most `size` bytes before `deadline`: as recvExact.
    ssize_t recvSome(uint8_t* buffer, size_t size, double deadline);
    void close();
    // From any thread: a receive or send blocked on this connection ends now and fails, and so does
    // every later one until the next open.
    void interrupt();
    // Clears an interruption (the next command may connect anew).
    void clearInterrupt() { _interrupted = false; }
    bool interrupted() const { return _interrupted; }
    int fd() const { return _fd; }
    TlsStream* tls() { return _tls.get(); }
    const WakeFd& wake() const { return _wake; }
    const std::atomic<bool>& interruptFlag() const { return _interrupted; }

    // Test hook: the number of sockets this process's links have open now.
    static int openCount();

private:
    int _fd = -1;
    std::unique_ptr<TlsStream> _tls;
    WakeFd _wake;
    std::atomic<bool> _interrupted{false};
};

} // namespace qvpcwifi
