/*
 * Carries one connection to a scanner, plain TCP or TLS, over a non-blocking socket whose waits
 * end at a deadline or on an interruption. StreamLink::open connects, lets TlsStream::handshake
 * negotiate and compare the certificate with the stored pin, and records the descriptor once all
 * of that has worked. Sending and receiving try the socket call first and go to waitFd when it is
 * not ready. The pin file is common to the links and guarded by one mutex; an atomic counter goes
 * up in open and down in close.
 */
#include "QvSvcPCWIFI/StreamLink.h"

#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/SocketBio.h"
#include "QvSvcPCWIFI/Telegrams.h"
#include "qv/Clock.h"
#include "qv/Paths.h"

#include <QFile>
#include <QSaveFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace qvpcwifi {

namespace {

std::atomic<int> g_openLinks{0};

// The two limits run one after the other, so a TLS open can wait 3 + 10 = 13 seconds, not counting
// name resolution, which has no limit here.
constexpr double kConnectWaitSeconds = 3.0;
constexpr double kHandshakeSeconds = 10.0;

SSL_CTX* clientContext() {
    // Built on first use; concurrent first callers wait for the one initialisation. A failed
    // creation is kept as null too, and handshake then reports it.
    static SSL_CTX* ctx = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        if (c) {
            SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
            // Scanners carry self-made certificates: the chain is not validated, the fingerprint is
            // pinned instead (TlsStream::handshake).
            SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
        }
        return c;
    }();
    return ctx;
}

// Held over the whole read, compare and rewrite of the pin file, so that two handshakes at once
// cannot each write back a list lacking the other's new pin.
std::mutex g_pinLock;

} // namespace

// A negative duration gives -1, which waitFd reads as no time limit.
double deadlineAfter(double seconds) {
    if (seconds < 0) return -1;
    return qv::Clock::shared()->now() + seconds;
}

// Returns 1 when fd has an event, 0 when the deadline has passed, -1 on interruption or a poll
// error. An error or hang-up on fd also counts as 1, because poll reports those unasked; the
// caller's next socket call then finds the cause.
int waitFd(int fd, short events, double deadline, const WakeFd& wake, const std::atomic<bool>& interrupted) {
    const auto clock = qv::Clock::shared();
    for (;;) {
        if (interrupted) return -1;
        int sliceMs = 50;
        if (deadline >= 0) {
            const double remaining = deadline - clock->now();
            if (remaining <= 0) return 0;
            // Rounding up with a floor of 1 ms keeps poll from spinning with a zero timeout just
            // before the deadline. 0.0123 s left gives 13 ms; 0.2 s left gives the cap of 50 ms,
            // after which flag and clock are read again.
            sliceMs = int(std::clamp(std::ceil(remaining * 1000.0), 1.0, 50.0));
        }
        pollfd fds[2] = {{fd, events, 0}, {wake.fd(), POLLIN, 0}};
        const int n = ::poll(fds, 2, sliceMs);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (interrupted) return -1;
        if (n == 0) continue;
        if (fds[0].revents) return 1;
    }
}

// ---------------------------------------------------------------------------------------------------
// TLS

namespace {
// What a TLS call that did not complete waits for (POLLIN or POLLOUT), 0 when it failed.
short wantedEvent(SSL* ssl, int rc) {
    const int e = SSL_get_error(ssl, rc);
    return e == SSL_ERROR_WANT_READ ? POLLIN : e == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
}
} // namespace

TlsStream::~TlsStream() {
    if (_ssl) SSL_free(_ssl);
}

std::unique_ptr<TlsStream> TlsStream::handshake(int fd, const QString& peerName, const QString& pinKey,
                                                double deadline, const WakeFd& wake,
                                                const std::atomic<bool>& interrupted, QString* error) {
    SSL_CTX* ctx = clientContext();
    if (!ctx) {
        if (error) *error = "no TLS context";
        return nullptr;
    }
    std::unique_ptr<TlsStream> s(new TlsStream);
    // The stream only borrows fd. When the handshake fails, the caller still has to close it.
    s->_fd = fd;
    s->_ssl = SSL_new(ctx);
    BIO* bio = s->_ssl ? noSignalSocketBio(fd) : nullptr;
    if (!bio) {
        if (error) *error = "no TLS session";
        return nullptr;
    }
    // SSL_set_bio takes over the single BIO reference although the BIO serves both directions, so
    // it is freed with the SSL object and must not be freed here.
    SSL_set_bio(s->_ssl, bio, bio);
    const QByteArray host = peerName.toUtf8();
    // The peer name is the scanner's address: an IP literal is no SNI host name.
    in_addr probe{};
    if (!host.isEmpty() && inet_pton(AF_INET, host.constData(), &probe) != 1)
        SSL_set_tlsext_host_name(s->_ssl, host.constData());
    SSL_set_connect_state(s->_ssl);
    for (;;) {
        // SSL_get_error also looks at this thread's error queue, so a stale entry from an earlier
        // call would make a plain want-read look like a failure.
        ERR_clear_error();
        const int rc = SSL_do_handshake(s->_ssl);
        if (rc == 1) break;
        const short ev = wantedEvent(s->_ssl, rc);
        if (!ev || waitFd(fd, ev, deadline, wake, interrupted) != 1) {
            if (error) *error = ev ? "TLS handshake timed out" : "TLS handshake failed";
            return nullptr;
        }
    }
    X509* cert = SSL_get1_peer_certificate(s->_ssl);
    if (!cert) {
        if (error) *error = "the scanner presented no certificate";
        return nullptr;
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLen = 0;
    const bool digested = X509_digest(cert, EVP_sha256(), md, &mdLen) == 1;
    X509_free(cert);
    if (!digested) {
        if (error) *error = "no certificate fingerprint";
        return nullptr;
    }
    s->_fingerprint = QByteArray(reinterpret_cast<const char*>(md), int(mdLen));
    // With an empty pinKey the fingerprint is kept in the stream but the pin file is not
    // consulted.
    if (!pinKey.isEmpty() && !TlsPinStore::checkAndPin(pinKey, s->_fingerprint)) {
        if (error) *error = "the scanner's certificate differs from the one pinned for it";
        return nullptr;
    }
    return s;
}

// Returns the bytes read, 0 when the stream has ended or failed, -1 when the wait ran out or was
// interrupted. A TLS read can need the socket to be writable, so the wait is for the event TLS
// asked for, not simply POLLIN.
ssize_t TlsStream::read(void* buffer, size_t size, double deadline, const WakeFd& wake,
                        const std::atomic<bool>& interrupted) {
    for (;;) {
        ERR_clear_error();
        size_t got = 0;
        const int rc = SSL_read_ex(_ssl, buffer, size, &got);
        if (rc == 1) return ssize_t(got);
        const short ev = wantedEvent(_ssl, rc);
        if (!ev) return 0;
        const int w = waitFd(_fd, ev, deadline, wake, interrupted);
        if (w != 1) return -1;
    }
}

// Returns the bytes taken, 0 when the deadline passed first, -1 on failure or interruption. The
// retry passes the same data and size, as OpenSSL requires after an incomplete write.
ssize_t TlsStream::write(const void* data, size_t size, double deadline, const WakeFd& wake,
                         const std::atomic<bool>& interrupted) {
    for (;;) {
        ERR_clear_error();
        size_t put = 0;
        const int rc = SSL_write_ex(_ssl, data, size, &put);
        if (rc == 1) return ssize_t(put);
        const short ev = wantedEvent(_ssl, rc);
        if (!ev) return -1;
        const int w = waitFd(_fd, ev, deadline, wake, interrupted);
        if (w == 0) return 0;
        if (w < 0) return -1;
    }
}

void TlsStream::shutdown() {
    if (_ssl) SSL_shutdown(_ssl);
}

QString TlsPinStore::storePath() {
    return QString::fromStdString(qv::paths::joinPath(qv::paths::preferencesDir(), "QvSvcPCWIFIScannerPins"));
}

namespace {
// The pins as stored: one "KEY HEX" line each. Called under g_pinLock.
QList<QByteArray> readPins() {
    QFile in(TlsPinStore::storePath());
    return in.open(QIODevice::ReadOnly) ? in.readAll().split('\n') : QList<QByteArray>{};
}
bool writePins(const QList<QByteArray>& lines) {
    qv::paths::ensureDir(qv::paths::preferencesDir());
    QSaveFile out(TlsPinStore::storePath());
    if (!out.open(QIODevice::WriteOnly)) return false;
    // Splitting the file at newlines leaves an empty last element; skipping empties keeps blank
    // lines from piling up with each rewrite.
    for (const QByteArray& line : lines)
        if (!line.isEmpty()) out.write(line + '\n');
    // Set before commit() puts the new file in place of the old one, so the pins do not appear
    // under their final name with wider permissions.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return out.commit();
}
} // namespace

// A key without a pin gets this fingerprint stored and passes; a known key passes only with the
// same fingerprint. Keys are upper-cased, so letter case does not matter. If a new pin cannot be
// written the result is false, and the handshake is refused.
bool TlsPinStore::checkAndPin(const QString& key, const QByteArray& fingerprint) {
    std::lock_guard lock(g_pinLock);
    QList<QByteArray> lines = readPins();
    const QByteArray k = key.toUpper().toUtf8();
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == k) return QByteArray::fromHex(parts[1]) == fingerprint;
    }
    lines.append(k + ' ' + fingerprint.toHex());
    QVPCWIFI_LOG(5, "TLS: pinned the certificate of scanner %s", k.constData());
    return writePins(lines);
}

void TlsPinStore::forget(const QString& key) {
    std::lock_guard lock(g_pinLock);
    QList<QByteArray> lines = readPins();
    const QByteArray k = key.toUpper().toUtf8();
    // The space makes the match cover the whole key: forgetting AB1 leaves the line of AB12 alone.
    lines.removeIf([&](const QByteArray& line) { return line.startsWith(k + ' '); });
    writePins(lines);
}

// ---------------------------------------------------------------------------------------------------
// Connections

bool StreamLink::open(const QString& host, const QString& port, bool tls, const QString& pinKey) {
    close();
    // The flag is cleared before the wake descriptor is drained. An interrupt() landing between
    // the two keeps its flag, which waitFd checks first; in the other order its flag would be
    // lost.
    _interrupted = false;
    _wake.drain();
    if (host.isEmpty() || port.isEmpty()) return false;
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), port.toUtf8().constData(), &hints, &res) != 0 || !res) {
        if (res) freeaddrinfo(res);
        return false;
    }
    const int fd = ::socket(res->ai_family, res->ai_socktype | SOCK_CLOEXEC, res->ai_protocol);
    if (fd < 0) {
        freeaddrinfo(res);
        return false;
    }
    const int one = 1;
    bool ok = setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ok = ok && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
    if (ok && ::connect(fd, res->ai_addr, res->ai_addrlen) != 0) {
        ok = errno == EINPROGRESS &&
             waitFd(fd, POLLOUT, deadlineAfter(kConnectWaitSeconds), _wake, _interrupted) == 1;
        // A connecting socket turns writable on failure as well as on success. SO_ERROR tells
        // which, for instance ECONNREFUSED.
        int err = 0;
        socklen_t len = sizeof err;
        ok = ok && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    freeaddrinfo(res);
    if (!ok) {
        ::close(fd);
        return false;
    }
    // The socket stays non-blocking: every wait goes through waitFd, which the clock and an
    // interruption can end.
    if (tls) {
        QString error;
        _tls = TlsStream::handshake(fd, host, pinKey, deadlineAfter(kHandshakeSeconds), _wake, _interrupted,
                                    &error);
        if (!_tls) {
            QVPCWIFI_LOG(7, "CFReadStreamOpen Failed");
            systemLog(QStringLiteral("Failed to open CFReadStreamOpen stream: %1").arg(error));
            ::close(fd);
            return false;
        }
    }
    // Set only now, so after a failure above the link still counts as closed and close() leaves
    // descriptor and counter alone.
    _fd = fd;
    ++g_openLinks;
    return true;
}

// Returns 1 when everything was sent. A plain link gives -1 for a failure, while a TLS link can
// also give 0 for a stall, so callers should test for 1.
int StreamLink::sendAll(const uint8_t* data, size_t size) {
    if (_fd < 0) return -1;
    if (_tls) return QvSvcPCWIFISendDataCommon::sendDataWithSocket_TLS(this, data, int64_t(size));
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(_fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The stall limit starts anew at each wait: it bounds the time without progress, not
            // the whole transfer.
            const int w = waitFd(_fd, POLLOUT, deadlineAfter(kSendStallSeconds), _wake, _interrupted);
            if (w == 1) continue;
        }
        return -1;
    }
    return 1;
}

// Returns as soon as some bytes are there, possibly fewer than asked for; 0 means the peer closed
// the stream, or, with TLS, that the stream failed.
ssize_t StreamLink::recvSome(uint8_t* buffer, size_t size, double deadline) {
    if (_fd < 0) return -1;
    if (_tls) return _tls->read(buffer, size, deadline, _wake, _interrupted);
    for (;;) {
        const ssize_t n = ::recv(_fd, buffer, size, 0);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (waitFd(_fd, POLLIN, deadline, _wake, _interrupted) != 1) return -1;
    }
}

// One deadline covers all the pieces, so a peer sending byte by byte cannot stretch the timeout.
// On a short read the result is 0 or -1 and the count of bytes already in the buffer is lost. A
// size of 0 also returns 0.
int StreamLink::recvExact(uint8_t* buffer, size_t size, double timeout) {
    const double deadline = deadlineAfter(timeout);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = recvSome(buffer + got, size - got, deadline);
        if (n <= 0) return int(n);
        got += size_t(n);
    }
    return int(size);
}

void StreamLink::close() {
    if (_fd < 0) return;
    if (_tls) {
        // The TLS closing message needs the socket still open, so it goes out before the
        // descriptor is shut down and closed.
        _tls->shutdown();
        _tls.reset();
    }
    ::shutdown(_fd, SHUT_RDWR);
    ::close(_fd);
    _fd = -1;
    --g_openLinks;
}

void StreamLink::interrupt() {
    // The flag is set before the signal, so a waiter woken by it already sees the interruption.
    _interrupted = true;
    _wake.signal();
}

int StreamLink::openCount() {
    return g_openLinks;
}

} // namespace qvpcwifi

int QvSvcPCWIFISendDataCommon::sendDataWithSocket_TLS(qvpcwifi::StreamLink* link, const uint8_t* data,
                                                      int64_t size) {
    // Also refuses a link without a TLS stream. Otherwise returns 1 when all is sent, 0 after a
    // stall and -1 after a failed write.
    if (!link || !link->tls()) return -1;
    int64_t sent = 0;
    while (sent < size) {
        // Each write either moves on or ends the send: a stream that takes no bytes within the stall
        // limit has failed.
        const ssize_t n = link->tls()->write(data + sent, size_t(size - sent),
                                             qvpcwifi::deadlineAfter(qvpcwifi::kSendStallSeconds),
                                             link->wake(), link->interruptFlag());
        if (n <= 0) {
            qvpcwifi::systemLog(QStringLiteral("CFWriteStream error: %1")
                                    .arg(n == 0 ? QStringLiteral("the stream accepted no bytes")
                                                : QStringLiteral("write failed")));
            return int(n);
        }
        sent += n;
    }
    return 1;
}
