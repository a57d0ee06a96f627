// The REST peer and the scanner persona over it.
#include "qv/netsim/RestPersona.h"

#include "qv/Clock.h"
#include "qv/netsim/NetScannerSim.h"

#include <openssl/ssl.h>

#include <QCoreApplication>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::netsim {

// Qt keeps references to argc and argv for the application's whole life, hence the statics. An
// application that already exists is kept, so repeated calls create nothing.
void ensureCoreApplication() {
    static int argc = 1;
    static char name[] = "resttest";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Without a '?' find() returns npos and substr() keeps the whole target; "/a?mode=x" gives "/a".
std::string RestRequest::path() const {
    return target.substr(0, target.find('?'));
}

std::string RestRequest::query() const {
    const size_t q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
}

// Walks a multipart body from delimiter to delimiter and returns the raw bytes of the first part
// whose headers contain the wanted name. A missing content type, boundary or part gives an empty
// array.
QByteArray RestRequest::part(const std::string& name) const {
    const auto type = headers.find("content-type");
    if (type == headers.end()) return {};
    const size_t at = type->second.find("boundary=");
    if (at == std::string::npos) return {};
    // Everything behind "boundary=" counts as the boundary, so it has to be the last parameter of
    // the header, without quotes.
    const QByteArray delimiter = "--" + QByteArray::fromStdString(type->second.substr(at + 9));
    const QByteArray wanted = "name=\"" + QByteArray::fromStdString(name) + "\"";
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        const qsizetype headersAt = from + delimiter.size() + 2; // behind the line break
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", headersAt);
        if (headersEnd < 0) return {};
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd);
        if (next < 0) return {};
        if (body.mid(headersAt, headersEnd - headersAt).contains(wanted))
            return body.mid(headersEnd + 4, next - headersEnd - 4);
        // Skips only the line break, so that `from` stands on the delimiter that closed this part
        // and opens the next.
        from = next + 2;
    }
    return {};
}

// A multipart request carries its JSON in the part "json_data"; without that part the whole body
// is parsed. Text that is not a JSON object ends as an empty map.
QVariantMap RestRequest::json() const {
    const QByteArray jsonPart = part("json_data");
    return QJsonDocument::fromJson(jsonPart.isEmpty() ? body : jsonPart).toVariant().toMap();
}

// An empty map becomes an empty body, not "{}".
RestAnswer jsonAnswer(const QVariantMap& map, int status) {
    return {status,
            map.isEmpty() ? QByteArray() : QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact)};
}

namespace {
// The certificate every peer of the process presents, so that a client that pins it per address
// meets the same one at each new peer.
SSL_CTX* sharedContext() {
    static SSL_CTX* ctx = [] {
        std::vector<uint8_t> fingerprint;
        return makeServerContext(&fingerprint);
    }();
    // ~RestPeer frees its context whether shared or own. The reference taken here balances that
    // call, and the one held by the static keeps the context alive between peers.
    SSL_CTX_up_ref(ctx);
    return ctx;
}
} // namespace

// The thread starts last because serve() uses the context and both descriptors at once. If bind or
// listen fails, the constructor returns early and no thread runs.
RestPeer::RestPeer(Script script, Options options) : m_script(std::move(script)) {
    if (options.ownCertificate) {
        std::vector<uint8_t> fingerprint;
        m_ctx = makeServerContext(&fingerprint);
    } else {
        m_ctx = sharedContext();
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // sin_port stays 0, so the kernel picks a free port, which getsockname() reads back below.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 16) != 0) return;
    socklen_t l = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &l);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { serve(); });
}

RestPeer::~RestPeer() {
    m_stopping = true;
    // Nothing reads the eventfd, so it stays readable and later calls of waitReadable() return
    // false too. It ends a wait inside handle(); the shutdown of the listening socket ends a
    // blocked accept4().
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
    ::shutdown(m_fd, SHUT_RDWR);
    // The descriptors are closed only after the join, since until then the thread may still poll
    // or accept on them.
    if (m_thread.joinable()) m_thread.join();
    ::close(m_fd);
    ::close(m_wake);
    SSL_CTX_free(m_ctx);
}

QString RestPeer::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

std::vector<RestRequest> RestPeer::requests() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_requests;
}

std::vector<RestRequest> RestPeer::requestsTo(const std::string& path) {
    std::vector<RestRequest> out;
    // requests() takes the lock itself and returns a copy, so the lock must not be held here: a
    // std::mutex cannot be locked twice by one thread.
    for (const RestRequest& r : requests())
        if (r.path() == path) out.push_back(r);
    return out;
}

// Counts from the next request that handle() has read completely; a script already running is a
// copy and finishes unchanged.
void RestPeer::setScript(Script script) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_script = std::move(script);
}

// True when `fd` has something to read (or was closed by the client); false when the peer stops.
bool RestPeer::waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The stop is checked first, so it wins over client data that arrives at the same time.
        if (fds[1].revents) return false;
        if (fds[0].revents) return true;
    }
}

// Connections are served one after another, with one request each. While handle() waits or holds
// an answer, further clients stay in the listen queue.
void RestPeer::serve() {
    while (!m_stopping) {
        const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Counted before the handshake, so a client that rejects the certificate is counted too.
        ++m_connections;
        SSL* ssl = SSL_new(m_ctx);
        SSL_set_fd(ssl, c);
        if (SSL_accept(ssl) == 1) {
            handle(ssl, c);
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        ::close(c);
    }
}

// Reads one request, records it, asks the script and writes the answer. An early return sends no
// HTTP answer; serve() then closes the connection.
void RestPeer::handle(void* handle, int fd) {
    SSL* ssl = static_cast<SSL*>(handle);
    QByteArray in;
    char buf[16384];
    qsizetype headerEnd = -1;
    while (headerEnd < 0) {
        // Bytes that OpenSSL has already decrypted are invisible to poll(). Without asking
        // SSL_pending() first, the wait could last forever although data is there.
        if (SSL_pending(ssl) == 0 && !waitReadable(fd)) return;
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return;
        in.append(buf, n);
        // The whole buffer is searched again, since the blank line may be split between two reads.
        headerEnd = in.indexOf("\r\n\r\n");
    }
    RestRequest r;
    const QList<QByteArray> lines = in.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0).toStdString();
    r.target = first.value(1).toStdString();
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        // Lower-case keys let part() and own() find their headers however the client spells them.
        // A repeated header keeps its last value.
        const std::string key = line.left(colon).trimmed().toLower().toStdString();
        r.headers[key] = line.mid(colon + 1).trimmed().toStdString();
        if (key == "content-length") length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // The last read may have brought the beginning of the body: with 100 bytes announced and 30
    // here, the loop fetches the other 70.
    r.body = in.mid(headerEnd + 4);
    while (r.body.size() < length) {
        if (SSL_pending(ssl) == 0 && !waitReadable(fd)) return;
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return;
        r.body.append(buf, n);
    }
    Script script;
    {
        // Recorded before the script is asked, so dropped and held requests show up in requests()
        // too. The script is copied and runs outside the lock, which lets it call requests() or
        // setScript() itself.
        std::lock_guard<std::mutex> g(m_mutex);
        m_requests.push_back(r);
        script = m_script;
    }
    const RestAnswer answer = script ? script(r) : RestAnswer{404, {}};
    if (answer.drop) return;
    if (answer.hold) {
        // Until the client closes its end (its time-out) or the peer stops.
        while (waitReadable(fd))
            if (SSL_read(ssl, buf, sizeof buf) <= 0) return;
        return;
    }
    const QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) +
                           " X\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                           "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + answer.body;
    for (qsizetype sent = 0; sent < out.size();) {
        const int n = SSL_write(ssl, out.constData() + sent, int(out.size() - sent));
        if (n <= 0) return;
        sent += n;
    }
}

// ---------------------------------------------------------------------------------------------------
// The persona

namespace {
RestAnswer error(int status, const char* title) {
    return jsonAnswer({{"title", title}, {"status", status}}, status);
}
QVariantList bytes(const QByteArray& b) {
    QVariantList out;
    // Through uint8_t the byte 0x80 becomes 128; a signed char would give -128.
    for (char c : b)
        out << int(uint8_t(c));
    return out;
}
} // namespace

// The peer is created last, because its thread may call answer() as soon as it exists.
RestPersona::RestPersona(const QString& version, const QString& product) : m_product(product) {
    m_state.version = version;
    m_peer = std::make_unique<RestPeer>([this](const RestRequest& r) { return answer(r); });
}

// Joins the server thread before the other members are destroyed, since its script calls answer()
// on this object.
RestPersona::~RestPersona() {
    m_peer.reset();
}

RestPersona::State RestPersona::state() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_state;
}

// Order matters: when several rules apply to one request, the one added first decides.
void RestPersona::addFault(RestFault fault) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_faults.push_back(std::move(fault));
}

void RestPersona::setVersionAfterUpdate(const QString& version) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_nextVersion = version;
}

// Used by the next update; a restart already under way keeps its end time.
void RestPersona::setRestartSeconds(double seconds) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_restartSeconds = seconds;
}

// The script runs under m_mutex, so it must not call state(), addFault() or the setters of this
// persona.
void RestPersona::setMore(RestPeer::Script more) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_more = std::move(more);
}

// Asks in a fixed order: a running restart, the fault rules, the extra script, then own().
// Requests dropped during a restart return before the rules and are not counted by them.
RestAnswer RestPersona::answer(const RestRequest& r) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_restartEnds > 0) {
        // Restarting: nothing answers.
        if (qv::Clock::shared()->now() < m_restartEnds) return {0, {}, true};
        m_restartEnds = 0;
    }
    const std::string path = r.path();
    // Every rule counts the requests it matches, also those another rule answers.
    const RestFault* active = nullptr;
    for (size_t i = 0; i < m_faults.size(); ++i) {
        const RestFault& f = m_faults[i];
        if (f.path != path || (!f.mode.isEmpty() && f.mode != r.mode())) continue;
        // Matches count from 1: a rule with nth 2 and times 3 applies to matches 2, 3 and 4.
        const int seen = ++m_matches[i];
        if (!active && seen >= f.nth && seen < f.nth + f.times) active = &f;
    }
    if (active) {
        switch (active->kind) {
        case RestFault::Drop:
            return {0, {}, true};
        case RestFault::Hold:
            return {0, {}, false, true};
        case RestFault::Answer:
            return jsonAnswer(active->body, active->status);
        }
    }
    if (m_more) {
        RestAnswer a = m_more(r);
        // Status 0 with neither drop nor hold means that the script passes the request on to
        // own().
        if (a.status != 0 || a.drop || a.hold) return a;
    }
    return own(r);
}

// Called under m_mutex.
RestAnswer RestPersona::own(const RestRequest& r) {
    const std::string path = r.path();
    const QString mode = r.mode();
    if (path == "/api/v2/session/") {
        if (mode == "create") {
            // A new session replaces the earlier one: after "sess-2" is given out, the token
            // "sess-1" no longer matches. Creating and deleting come before the token check and
            // need no authorization header.
            m_state.sessionId = QStringLiteral("sess-%1").arg(++m_state.sessions);
            m_state.locked = false;
            return jsonAnswer({{"session_id", m_state.sessionId}});
        }
        if (mode == "delete") {
            if (m_state.sessionId.isEmpty()) return error(404, "no_session");
            m_state.sessionId.clear();
            m_state.locked = false;
            return jsonAnswer({});
        }
        return error(400, "invalid_parameter");
    }
    const auto auth = r.headers.find("authorization");
    // Guards all paths below, so an unknown path gets the plain 404 at the end only with a valid
    // session.
    if (m_state.sessionId.isEmpty() || auth == r.headers.end() ||
        auth->second != "Bearer " + m_state.sessionId.toStdString())
        return error(404, "no_session");

    if (path == "/api/v2/init-function/device/") {
        if (mode == "lock") {
            if (m_state.locked) return error(400, "invalid_parameter");
            m_state.locked = true;
            return jsonAnswer({});
        }
        if (mode == "keep_alive") {
            ++m_state.keepAlives;
            return jsonAnswer({});
        }
        return error(400, "invalid_parameter");
    }
    if (path == "/api/v2/term-function/device/" && mode == "unlock") {
        m_state.locked = false;
        return jsonAnswer({});
    }
    if (path == "/api/v2/device-info") {
        // Product name in bytes 16 to 31, version in 32 to 35, as in standard SCSI INQUIRY data.
        // leftJustified() pads and also cuts, so the array stays at 96 bytes; "1.2" becomes "1.2
        // ".
        QByteArray inquiry(96, '\0');
        inquiry.replace(16, 16, m_product.toLatin1().leftJustified(16, ' ', true));
        inquiry.replace(32, 4, m_state.version.toLatin1().leftJustified(4, ' ', true));
        return jsonAnswer({{"raw", QVariantMap{{"inquiry", QVariantMap{{"product_data", bytes(inquiry)}}}}}});
    }
    if (path == "/api/v2/device-info/hardware-status")
        return jsonAnswer({{"hardware_status", QVariantMap{}}});
    if (path == "/api/v2/maintenance/firmware-control/") {
        const QVariantMap p = r.json().value("parameters").toMap();
        if (mode == "upload") {
            const QVariantMap info = p.value("upload_info").toMap();
            Chunk chunk;
            chunk.target = p.value("target").toInt();
            bool ok1 = false, ok2 = false, ok3 = false;
            chunk.total = info.value("total_size").toString().toLongLong(&ok1);
            chunk.size = info.value("current_size").toString().toLongLong(&ok2);
            chunk.offset = info.value("offset").toString().toLongLong(&ok3);
            const QByteArray data = r.part("binary_data");
            QByteArray* into = chunk.target == 1   ? &m_state.firmware
                               : chunk.target == 2 ? &m_state.sign
                                                   : nullptr;
            if (!into || !ok1 || !ok2 || !ok3 || chunk.size != data.size() ||
                chunk.offset + chunk.size > chunk.total)
                return error(400, "invalid_parameter");
            // Offset 0 begins the image anew; later chunks must join without a gap. After 4 bytes
            // only offset 4 is accepted, so a chunk sent twice is refused.
            if (chunk.offset == 0) into->clear();
            if (chunk.offset != into->size()) return error(400, "invalid_parameter");
            into->append(data);
            m_state.chunks.push_back(chunk);
            return jsonAnswer({});
        }
        if (mode == "update") {
            const Chunk* last = nullptr;
            for (const Chunk& chunk : m_state.chunks)
                if (chunk.target == 1) last = &chunk;
            // The total announced by the last firmware chunk decides whether the image is
            // complete: with a total of 10, an update after 8 bytes is refused.
            if (!last || m_state.firmware.size() != last->total) return error(400, "invalid_parameter");
            ++m_state.updates;
            m_state.updateParameters = p;
            // The scanner writes the firmware and restarts at the new version, without its session.
            if (!m_nextVersion.isEmpty()) m_state.version = m_nextVersion;
            m_state.sessionId.clear();
            m_state.locked = false;
            ++m_state.restarts;
            // This request is still answered; the restart shows from the next call of answer() on.
            m_restartEnds = qv::Clock::shared()->now() + m_restartSeconds;
            return jsonAnswer({});
        }
        return error(400, "invalid_parameter");
    }
    return {404, {}};
}

} // namespace qv::netsim
