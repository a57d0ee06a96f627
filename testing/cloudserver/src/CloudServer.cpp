/*
 * Runs a loopback HTTPS and WebSocket server that plays a cloud service for tests, with its state
 * in an SQLite file. start() mints certificates, opens the database and starts one accept thread
 * per listener; an accepted connection is then served on its own thread. serve() parses one
 * request, records it, and either upgrades it to a WebSocket session or sends what answer() builds
 * from a queued fault, the routes callback, the built-in endpoints or a stored reply. Test code
 * steers the server through public methods that write the same tables under dbLock, so start()
 * must succeed before they are used. stop() wakes the waiting threads through one pipe and joins
 * them before the state they use is released.
 */
#include "qv/cloudserver/CloudServer.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sqlite3.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QVariantMap>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace qv::cloudsim {

namespace {

// Owns a key and its certificate and frees both, which is harmless while they are still null. A
// copy would free the same objects twice, so pass it by reference.
struct KeyCert {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~KeyCert() {
        EVP_PKEY_free(key);
        X509_free(cert);
    }
};

// Builds an extension from its text form and appends it to the certificate. The context carries
// the issuer and the subject because values such as "hash" and "keyid:always" are worked out from
// their keys. X509_add_ext stores a copy, so the local extension is freed here.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// A certificate for `subject`: an authority when `issuer` is null (self-signed), else a server
// certificate for `altName` signed by the issuer.
bool makeCertificate(KeyCert& out, const char* subject, const KeyCert* issuer, const char* altName,
                     long serial) {
    // The results go straight into the caller's KeyCert, so a half-made pair is still freed by its
    // destructor after a failure.
    out.key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    out.cert = X509_new();
    if (!out.key || !out.cert) return false;
    // The version field counts from zero, so 2 means X.509 version 3, which certificates with
    // extensions need.
    X509_set_version(out.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(out.cert), serial);
    // Validity starts an hour in the past, so a clock that runs slightly behind does not reject a
    // new certificate, and ends two days from now.
    X509_gmtime_adj(X509_getm_notBefore(out.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(out.cert), 2 * 86400);
    X509_set_pubkey(out.cert, out.key);
    X509_NAME* name = X509_get_subject_name(out.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(subject), -1,
                               -1, 0);
    // A self-signed authority is its own issuer, so its subject must be filled in before the
    // issuer name is copied from it.
    X509* issuerCert = issuer ? issuer->cert : out.cert;
    X509_set_issuer_name(out.cert, X509_get_subject_name(issuerCert));
    if (!issuer) {
        addExtension(out.cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(out.cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The "hash" value is taken from the certificate's public key, so the key has to be set
        // before this point.
        addExtension(out.cert, issuerCert, NID_subject_key_identifier, "hash");
    } else {
        addExtension(out.cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(out.cert, issuerCert, NID_key_usage, "critical,digitalSignature,keyAgreement");
        addExtension(out.cert, issuerCert, NID_ext_key_usage, "serverAuth");
        addExtension(out.cert, issuerCert, NID_subject_alt_name, altName);
        // The key identifier is copied from the issuer's subject key identifier, so the authority
        // must be finished before its server certificates are made.
        addExtension(out.cert, issuerCert, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    // X509_sign returns the signature's length, or 0 on failure, hence the comparison.
    return X509_sign(out.cert, issuer ? issuer->key : out.key, EVP_sha256()) > 0;
}

// Writes the certificate into a memory BIO and copies the text out before the BIO, which owns that
// buffer, is freed.
std::string pemOf(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string out(data, size_t(n));
    BIO_free(bio);
    return out;
}

// Makes a TLS context that presents the leaf followed by its authority. The caller owns the
// context, and a null result means it could not be created.
SSL_CTX* serverContext(const KeyCert& leaf, const KeyCert& issuer) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return nullptr;
    SSL_CTX_use_certificate(ctx, leaf.cert);
    SSL_CTX_use_PrivateKey(ctx, leaf.key);
    // SSL_CTX_add_extra_chain_cert takes over the caller's reference. The extra one taken here
    // keeps the KeyCert's own reference valid; without it the certificate would be freed twice.
    X509_up_ref(issuer.cert);
    SSL_CTX_add_extra_chain_cert(ctx, issuer.cert);
    return ctx;
}

int listenOnLoopback(uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Zeroing the address leaves the port at 0, which asks the kernel for a free one, so parallel
    // test runs do not collide on a fixed number.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    // The chosen port is known after bind, so it is read back from the socket.
    socklen_t l = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
    *port = ntohs(a.sin_port);
    return fd;
}

// Two upper-case digits come from each random byte, high half first: the byte 0xAF gives "AF", and
// 24 bytes give 48 characters.
std::string randomHex(int bytes) {
    std::vector<unsigned char> raw(static_cast<size_t>(bytes));
    RAND_bytes(raw.data(), bytes);
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Gives the text for the status line. A status without an entry, which a fault or a stored reply
// may carry, gets a generic word so that the line stays well formed.
const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 403:
        return "Forbidden";
    case 409:
        return "Conflict";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 416:
        return "Range Not Satisfiable";
    case 423:
        return "Locked";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// What serve() is to send back. Several places fill it by position, so a new member belongs at the
// end or those initialisers change meaning.
struct Answer {
    int status = 200;
    QByteArray body = "{}";
    std::string wwwAuthenticate;
    // The connection is closed without a single response byte, and the other members are then
    // ignored.
    bool drop = false;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers = {};
    int64_t cutAfter = -1; // body bytes sent before the connection is closed; -1: all
};

Answer json(int status, const QVariantMap& map) {
    return {status, QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact), {}, false};
}

// Puts the error code in the JSON body and, together with the description, in the bearer challenge
// header, so a client may read it from either place.
Answer unauthorized(const std::string& error, const std::string& description) {
    Answer a = json(401, {{"error", QString::fromStdString(error)}});
    a.wwwAuthenticate =
        "Bearer realm=\"cloud\", error=\"" + error + "\", error_description=\"" + description + "\"";
    return a;
}

} // namespace

// Holds the state and the work behind the public class. Accept, connection and session threads use
// it at the same time as the test's own thread, so the mutexes below say which data may be touched
// when.
struct CloudServer::Impl {
    Options options;
    KeyCert authority, serverCert, otherAuthority, strangerCert, otherHostCert;
    SSL_CTX* mainCtx = nullptr;
    SSL_CTX* unknownCtx = nullptr;
    SSL_CTX* otherHostCtx = nullptr;
    // One listening socket with the TLS context it presents. Its accept thread holds a pointer to
    // it, as do the connection threads started from there.
    struct Listener {
        std::string name;
        int fd = -1;
        uint16_t port = 0;
        SSL_CTX* ctx = nullptr;
        std::thread thread;
    };
    // The order is fixed by start(): main, unknown-authority, other-host, notify. The port
    // accessors and notifyBase() rely on these positions, and the vector must not grow while
    // threads point into it.
    std::vector<Listener> listeners;
    // stop() writes one byte here and nobody reads it, so the read end stays readable and wakes
    // each thread that polls it, however many there are.
    int wake[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    // Counts accepted connections still being served, leaving out those of the notify listener.
    // waitUntilIdle() watches it.
    std::atomic<int> serving{0};
    std::mutex connectionsLock;
    std::vector<std::thread> connections;
    // Guards the change of the stopping flag for waits on the condition variable, so that a
    // delayed answer can be cut short.
    std::mutex stopLock;
    std::condition_variable stopped;

    // Held while the database is used once the threads run. It is not recursive: a helper
    // described as called with the database locked must not lock it again, nor call
    // liveAccessToken() or issue().
    mutable std::mutex dbLock;
    sqlite3* db = nullptr;

    // The open WebSocket sessions: what the test asks of each is queued and written by the session's
    // own thread (one TLS connection is never used from two threads).
    struct Session {
        std::mutex lock;
        std::vector<std::pair<int, QByteArray>> outbox; // (opcode or -1 to drop, payload)
        // The session's thread polls the read end; other threads write a byte to the other end
        // after they queue something.
        int wakeRead = -1, wakeWrite = -1;
    };
    mutable std::mutex sessionsLock;
    std::vector<std::shared_ptr<Session>> sessions;
    // Close frames that clients sent first. Replies to a close begun by the server are not added.
    std::vector<SocketClose> closes;

    // The threads must have been joined by now, which CloudServer's destructor ensures through
    // stop(). The contexts hold their own references to the certificates, so the KeyCert members
    // can be freed afterwards.
    ~Impl() {
        SSL_CTX_free(mainCtx);
        SSL_CTX_free(unknownCtx);
        SSL_CTX_free(otherHostCtx);
        if (db) sqlite3_close(db);
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
    }

    // Runs SQL without parameters, also several statements separated by semicolons. The error text
    // is freed unread and the caller learns just success or failure.
    bool exec(const char* sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }

    // A prepared statement that is finalised when it goes out of scope. Parameters are numbered
    // from 1 but columns from 0. Binding makes SQLite copy the value, so temporaries may be passed
    // in a chain of calls.
    struct Statement {
        sqlite3_stmt* s = nullptr;
        Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
        ~Statement() { sqlite3_finalize(s); }
        Statement& text(int i, const std::string& v) {
            sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
            return *this;
        }
        Statement& blob(int i, const QByteArray& v) {
            sqlite3_bind_blob(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            return *this;
        }
        Statement& integer(int i, int64_t v) {
            sqlite3_bind_int64(s, i, v);
            return *this;
        }
        // Executes the statement or moves to the next row. True means a row is ready, so a
        // successful INSERT, UPDATE or DELETE also gives false; the result is no error check.
        bool step() { return sqlite3_step(s) == SQLITE_ROW; }
        // A NULL column becomes an empty string. The text is copied, so it outlives the next step.
        std::string col(int i) const {
            const unsigned char* t = sqlite3_column_text(s, i);
            return t ? reinterpret_cast<const char*>(t) : "";
        }
        // Copies the bytes together with their length, so a body containing zero bytes comes back
        // whole.
        QByteArray colBlob(int i) const {
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)),
                              sqlite3_column_bytes(s, i));
        }
        int64_t colInt(int i) const { return sqlite3_column_int64(s, i); }
    };

    // Stores the request with its headers as a JSON object. The table's growing id keeps the order
    // in which requests were stored, which requests() returns them in.
    void record(const std::string& listener, const RecordedRequest& r) {
        QVariantMap headers;
        for (const auto& [k, v] : r.headers)
            headers.insert(QString::fromStdString(k), QString::fromStdString(v));
        std::lock_guard lock(dbLock);
        Statement(db, "INSERT INTO requests(listener, method, target, headers, body) VALUES(?,?,?,?,?)")
            .text(1, listener)
            .text(2, r.method)
            .text(3, r.target)
            .text(4, QJsonDocument::fromVariant(headers).toJson(QJsonDocument::Compact).toStdString())
            .blob(5, r.body)
            .step();
    }

    // Takes the oldest fault queued for this exact path, uses up one of its turns, and returns
    // none when nothing is queued. Reading and counting down happen under one lock, so two
    // connections cannot spend the same turn.
    std::optional<Fault> takeFault(const std::string& path) {
        std::lock_guard lock(dbLock);
        Statement q(
            db, "SELECT id, kind, status, body, error, description, delay_ms, times, cut_after FROM faults "
                "WHERE path = ? ORDER BY id LIMIT 1");
        q.text(1, path);
        if (!q.step()) return std::nullopt;
        Fault f;
        f.kind = Fault::Kind(q.colInt(1));
        f.status = int(q.colInt(2));
        f.body = q.colBlob(3);
        f.error = QString::fromStdString(q.col(4));
        f.description = QString::fromStdString(q.col(5));
        f.delayMs = int(q.colInt(6));
        f.cutAfter = q.colInt(8);
        // With times at 2, the first request lowers it to 1 and the second deletes the row. A
        // value of 0 or less matches neither branch, so that fault stays until clearFaults().
        const int64_t times = q.colInt(7);
        if (times == 1)
            Statement(db, "DELETE FROM faults WHERE id = ?").integer(1, q.colInt(0)).step();
        else if (times > 1)
            Statement(db, "UPDATE faults SET times = times - 1 WHERE id = ?").integer(1, q.colInt(0)).step();
        return f;
    }

    // True for a token that was issued and not expired since. It takes dbLock itself, so callers
    // must ask before they lock the database.
    bool liveAccessToken(const std::string& token) {
        std::lock_guard lock(dbLock);
        Statement q(db, "SELECT 1 FROM tokens WHERE access = ? AND expired = 0");
        q.text(1, token);
        return q.step();
    }

    // Creates and stores a new pair of access and refresh tokens. It takes dbLock itself, so the
    // caller must have let go of it.
    std::pair<std::string, std::string> issue() {
        const std::string access = randomHex(24), refresh = randomHex(24);
        std::lock_guard lock(dbLock);
        Statement(db, "INSERT INTO tokens(access, refresh, expired) VALUES(?,?,0)")
            .text(1, access)
            .text(2, refresh)
            .step();
        return {access, refresh};
    }

    // Decodes the part after the six characters "Basic " and compares it with the configured id
    // and secret joined by a colon. Another scheme gives false.
    bool basicMatches(const std::string& header) {
        if (header.rfind("Basic ", 0) != 0) return false;
        const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(header.substr(6)));
        return decoded.toStdString() == options.clientId + ":" + options.clientSecret;
    }

    std::string base(uint16_t port) const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }
    // The notify listener is the fourth entry. Before start() and after stop() there is none, and
    // the result is empty.
    std::string notifyBase() const {
        return listeners.size() > 3 ? "wss://127.0.0.1:" + std::to_string(listeners[3].port) : std::string();
    }

    // ---- WebSocket sessions

    static QByteArray frame(int opcode, const QByteArray& payload) {
        // Builds one complete, unmasked frame: 0x80 marks it as final and the low bits hold the
        // opcode. Lengths below 126 fit in the second byte, while larger ones put 126 or 127 there
        // and follow with the real length, high byte first.
        QByteArray out;
        out.append(char(0x80 | opcode));
        const qsizetype n = payload.size();
        if (n < 126) {
            out.append(char(n));
        } else if (n < 65536) {
            // For 300 bytes, which is 0x012C, this writes 126, 0x01 and 0x2C.
            out.append(char(126)).append(char(n >> 8)).append(char(n & 0xff));
        } else {
            out.append(char(127));
            for (int i = 7; i >= 0; --i)
                out.append(char((uint64_t(n) >> (8 * i)) & 0xff));
        }
        return out + payload;
    }

    // Sends the whole buffer even on a non-blocking socket. False means the connection failed,
    // possibly after part of the data went out.
    static bool writeAll(SSL* ssl, int fd, const QByteArray& data) {
        qsizetype done = 0;
        while (done < data.size()) {
            const int n = SSL_write(ssl, data.constData() + done, int(data.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            // TLS may need to read before it can write, so the wait follows whichever direction
            // OpenSSL names. The next try passes the same pointer and length, because OpenSSL
            // expects an interrupted write to be repeated unchanged.
            const int e = SSL_get_error(ssl, n);
            if (e != SSL_ERROR_WANT_WRITE && e != SSL_ERROR_WANT_READ) return false;
            pollfd p{fd, short(e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
            ::poll(&p, 1, 1000);
        }
        return true;
    }

    // The upgrade answer of a handshake; false when it was refused (and answered).
    bool upgrade(SSL* ssl, int fd, const RecordedRequest& r) {
        const std::string auth = r.header("authorization");
        // An upgrade needs the right method and path, the client type somewhere in the query, a
        // live bearer token and a WebSocket key. A failure of any of them gets the same 401.
        const bool good = r.method == "GET" && r.path == "/api" &&
                          r.query.find("client_type=12") != std::string::npos &&
                          auth.rfind("Bearer ", 0) == 0 && liveAccessToken(auth.substr(7)) &&
                          !r.header("sec-websocket-key").empty();
        if (!good) {
            const std::string head =
                "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            writeAll(ssl, fd, QByteArray::fromStdString(head));
            return false;
        }
        // The accept value proves that the server understood the handshake: the client's key with
        // the protocol's fixed suffix, hashed with SHA-1 and written in base64. The 20-byte digest
        // becomes 28 characters.
        const QByteArray key =
            QByteArray::fromStdString(r.header("sec-websocket-key")) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char digest[20];
        unsigned int length = 0;
        EVP_Digest(key.constData(), size_t(key.size()), digest, &length, EVP_sha1(), nullptr);
        const QByteArray accept = QByteArray(reinterpret_cast<const char*>(digest), int(length)).toBase64();
        const QByteArray head =
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: " +
            accept + "\r\n\r\n";
        return writeAll(ssl, fd, head);
    }

    // Serves one upgraded session until it is closed, dropped or the server stops.
    void session(SSL* ssl, int fd) {
        // Shared ownership, because the sessions list holds the object as well as this thread.
        auto me = std::make_shared<Session>();
        int pipeFds[2];
        // Non-blocking at both ends: the draining loop below ends once the pipe is empty, and a
        // sender is not held up when it is full.
        if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        me->wakeRead = pipeFds[0];
        me->wakeWrite = pipeFds[1];
        {
            // From here toSessions() can queue messages and openSockets() counts the session. The
            // client may already have seen the upgrade answer a moment earlier.
            std::lock_guard lock(sessionsLock);
            sessions.push_back(me);
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // Holds received bytes that do not yet form a whole frame. The socket was just made
        // non-blocking, so reading stops when nothing is left and queued messages get their turn.
        QByteArray in;
        bool open = true;
        bool serverClosing = false; // the client's close frame then only answers ours
        while (open && !stopping) {
            pollfd fds[3] = {{fd, POLLIN, 0}, {me->wakeRead, POLLIN, 0}, {wake[0], POLLIN, 0}};
            // Bytes that OpenSSL has already decrypted do not show up in poll, so waiting while
            // some are pending could stall a frame that has arrived. An interrupted poll starts
            // the loop over.
            if (SSL_pending(ssl) == 0 && ::poll(fds, 3, -1) < 0) continue;
            // The server is stopping: the session ends without a close frame.
            if (fds[2].revents) break;
            if (fds[1].revents) {
                // The pipe is emptied before the outbox is taken. In the opposite order, a message
                // queued in between would lose its wake byte and wait for the next event.
                char drain[64];
                while (::read(me->wakeRead, drain, sizeof drain) > 0) {
                }
                std::vector<std::pair<int, QByteArray>> out;
                {
                    // The messages are swapped out under the lock and written without it, so a
                    // slow client does not block the thread that queues more.
                    std::lock_guard lock(me->lock);
                    out.swap(me->outbox);
                }
                for (const auto& [opcode, payload] : out) {
                    if (opcode < 0) {
                        open = false; // dropped: no close frame
                        break;
                    }
                    // Set before the frame goes out, so the client's reply is recognised as an
                    // answer and not recorded as a close of its own.
                    if (opcode == 0x8) serverClosing = true;
                    if (!writeAll(ssl, fd, frame(opcode, payload))) open = false;
                }
                if (!open) break;
            }
            char buf[4096];
            // Reads until OpenSSL has nothing more to give. When the connection ends here, frames
            // received before that are still handled below.
            for (;;) {
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n > 0) {
                    in.append(buf, n);
                    continue;
                }
                const int e = SSL_get_error(ssl, n);
                if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) open = false;
                break;
            }
            // The client's frames (masked).
            while (in.size() >= 2) {
                const int opcode = uchar(in[0]) & 0x0f;
                // The low seven bits are the length itself up to 125; 126 means that two length
                // bytes follow, and 127 means eight. If those have not arrived yet, the bytes stay
                // in the buffer for the next round.
                uint64_t length = uchar(in[1]) & 0x7f;
                qsizetype at = 2;
                if (length == 126) {
                    if (in.size() < 4) break;
                    length = (uint64_t(uchar(in[2])) << 8) | uchar(in[3]);
                    at = 4;
                } else if (length == 127) {
                    if (in.size() < 10) break;
                    length = 0;
                    for (int i = 0; i < 8; ++i)
                        length = (length << 8) | uchar(in[2 + i]);
                    at = 10;
                }
                const bool masked = uchar(in[1]) & 0x80;
                // Header, mask key and payload together. A frame starting 0x81 0x85 is masked text
                // of 5 bytes, so it needs 2 + 4 + 5 = 11 bytes before it is handled.
                const qsizetype need = at + (masked ? 4 : 0) + qsizetype(length);
                if (in.size() < need) break;
                QByteArray payload = in.mid(at + (masked ? 4 : 0), qsizetype(length));
                // The payload is XORed with the four key bytes in turn. The key still lies in the
                // input buffer, so the frame must not be removed before this is done.
                if (masked)
                    for (qsizetype i = 0; i < payload.size(); ++i)
                        payload[i] = char(payload[i] ^ in[at + (i % 4)]);
                in.remove(0, need);
                // The client has answered the server's close, so the closing handshake is
                // complete.
                if (opcode == 0x8 && serverClosing) {
                    open = false;
                    break;
                }
                if (opcode == 0x8) {
                    SocketClose c;
                    // The first two payload bytes are the code, high byte first: 0x03 0xE8 is
                    // 1000. The rest is the reason. A close without a code leaves the SocketClose
                    // at its defaults.
                    if (payload.size() >= 2) {
                        c.code = (uchar(payload[0]) << 8) | uchar(payload[1]);
                        c.reason = payload.mid(2).toStdString();
                    }
                    {
                        std::lock_guard lock(sessionsLock);
                        closes.push_back(c);
                    }
                    // The answer repeats the code without the reason, and the session ends once it
                    // has been sent.
                    writeAll(ssl, fd, frame(0x8, payload.left(2)));
                    open = false;
                    break;
                }
                // A ping is answered with a pong carrying the same payload. Frames with other
                // opcodes, text included, are taken off the buffer and ignored.
                if (opcode == 0x9) writeAll(ssl, fd, frame(0xA, payload));
            }
        }
        {
            // The session leaves the list before its pipe is closed. toSessions() writes to the
            // pipe under this lock, and would otherwise write to a closed descriptor or to one
            // reused by another connection.
            std::lock_guard lock(sessionsLock);
            sessions.erase(std::remove(sessions.begin(), sessions.end(), me), sessions.end());
        }
        ::close(me->wakeRead);
        ::close(me->wakeWrite);
    }

    // Queues one frame for each open session, or a drop when the opcode is -1. The message goes in
    // before the wake byte, so the session finds it when it wakes. A failed write to a full pipe
    // does no harm, since bytes already waiting there wake the session.
    void toSessions(int opcode, const QByteArray& payload) {
        std::lock_guard lock(sessionsLock);
        for (const auto& s : sessions) {
            {
                std::lock_guard sessionLock(s->lock);
                s->outbox.emplace_back(opcode, payload);
            }
            (void)!::write(s->wakeWrite, "x", 1);
        }
    }

    // Checks the client's credentials first, then the grant, and issues a new token pair for a
    // known user or refresh token. The locks end with their branches because issue() locks the
    // database again.
    Answer tokenEndpoint(const RecordedRequest& r) {
        if (!basicMatches(r.header("authorization"))) return unauthorized("invalid_client", "Invalid client");
        const QUrlQuery form(QString::fromUtf8(r.body));
        const QString grant = form.queryItemValue("grant_type", QUrl::FullyDecoded);
        if (grant == "password") {
            const std::string user = form.queryItemValue("username", QUrl::FullyDecoded).toStdString();
            const std::string password = form.queryItemValue("password", QUrl::FullyDecoded).toStdString();
            std::lock_guard lock(dbLock);
            Statement q(db, "SELECT 1 FROM users WHERE name = ? AND password = ?");
            q.text(1, user).text(2, password);
            if (!q.step())
                return json(400, {{"error", "invalid_grant"}, {"error_description", "Invalid user"}});
        } else if (grant == "refresh_token") {
            const std::string refresh =
                form.queryItemValue("refresh_token", QUrl::FullyDecoded).toStdString();
            std::lock_guard lock(dbLock);
            // The expired flag is not looked at, so a refresh token still works after
            // expireAccessTokens(). Its row stays too, so it can be used more than once.
            Statement q(db, "SELECT 1 FROM tokens WHERE refresh = ?");
            q.text(1, refresh);
            if (!q.step())
                return json(
                    400, {{"error", "invalid_grant"}, {"error_description", "The refresh token is expired"}});
        } else {
            return json(400, {{"error", "unsupported_grant_type"}});
        }
        const auto [access, refresh] = issue();
        return json(200, {{"access_token", QString::fromStdString(access)},
                          {"refresh_token", QString::fromStdString(refresh)},
                          {"expires_in", 3600},
                          {"token_type", "bearer"},
                          {"scope", "all"}});
    }

    // Applies a queued fault before anything else, the routes callback included. Some faults alter
    // the normal answer, others replace it, and a slow one delays it.
    Answer answer(const RecordedRequest& r, uint16_t port) {
        std::optional<Fault> fault = takeFault(r.path);
        // These three need the normal answer first, since they spoil its body or the request that
        // led to it.
        if (fault && (fault->kind == Fault::Cut || fault->kind == Fault::IgnoreRange ||
                      fault->kind == Fault::Corrupt)) {
            RecordedRequest asked = r;
            // serve() stores header names in lower case, so this key matches however the client
            // wrote it. The copy keeps the caller's request unchanged.
            if (fault->kind == Fault::IgnoreRange) asked.headers.erase("range");
            Answer a = answerNormally(asked, port);
            // The limit is held to the body's size: cutting after 100 bytes sends 40 of a 40-byte
            // body.
            if (fault->kind == Fault::Cut) a.cutAfter = std::min<int64_t>(fault->cutAfter, a.body.size());
            // Flips bits in the middle byte and keeps the length, so the damage shows in the
            // content alone. For "{}" the byte at index 1 changes from 0x7D to 0x28, giving "{(".
            // An empty body has nothing to change.
            if (fault->kind == Fault::Corrupt && !a.body.isEmpty())
                a.body[a.body.size() / 2] = char(a.body[a.body.size() / 2] ^ 0x55);
            return a;
        }
        if (fault) {
            switch (fault->kind) {
            case Fault::Drop:
                return {0, {}, {}, true};
            case Fault::ExpiredToken:
                return unauthorized("invalid_token", "The access token is expired");
            case Fault::NotJson:
                return {200, "<html>this is not JSON</html>", {}, false};
            case Fault::NotXml:
                return {200, "this is not XML <<", {}, false, "text/xml"};
            case Fault::WrongRoot:
                // Well-formed XML, unlike the case above, so it gets past the parser and tests the
                // check of the root element.
                return {200, "<?xml version=\"1.0\"?><other><item/></other>", {}, false, "text/xml"};
            case Fault::Gone:
                return json(404, {{"error", "not_found"}});
            case Fault::Slow: {
                // Waits on the condition variable instead of sleeping, so stop() ends the delay at
                // once and the connection is dropped. After an undisturbed wait the normal answer
                // follows.
                std::unique_lock lock(stopLock);
                stopped.wait_for(lock, std::chrono::milliseconds(fault->delayMs),
                                 [&] { return stopping.load(); });
                if (stopping) return {0, {}, {}, true};
                break;
            }
            case Fault::Status: {
                // Sends the stored status and body, and adds a bearer challenge when the fault
                // carries an error text.
                Answer a{fault->status, fault->body, {}, false};
                if (!fault->error.isEmpty())
                    a.wwwAuthenticate = "Bearer realm=\"cloud\", error=\"" + fault->error.toStdString() +
                                        "\", error_description=\"" + fault->description.toStdString() + "\"";
                return a;
            }
            // Handled before the switch; listed here so that it names these kinds too.
            case Fault::Cut:
            case Fault::IgnoreRange:
            case Fault::Corrupt:
                break;
            }
        }
        return answerNormally(r, port);
    }

    Answer answerNormally(const RecordedRequest& r, uint16_t port) {
        // With a routes callback set, it answers each request that reaches this point, and the
        // endpoints, token checks and stored replies below are not used.
        if (options.routes) {
            const Reply reply = options.routes(r);
            return {reply.status, reply.body, {}, false, reply.contentType, reply.headers};
        }
        // The token and region endpoints come before the lookup in the replies table, so
        // setReply() has no effect on them.
        if (r.method == "POST" && r.path == "/api/oauth2/token") return tokenEndpoint(r);
        if (r.method == "GET" && r.path.rfind("/api/notificationserverurl/", 0) == 0) {
            const std::string auth = r.header("authorization");
            if (auth.rfind("Bearer ", 0) != 0 || !liveAccessToken(auth.substr(7)))
                return unauthorized("invalid_token", "The access token is expired");
            // Locked after the token check, because liveAccessToken() takes the same mutex. A
            // stored reply then wins over the default address.
            std::lock_guard lock(dbLock);
            Statement q(db, "SELECT status, body FROM replies WHERE method = ? AND path = ?");
            q.text(1, r.method).text(2, r.path);
            if (q.step()) return {int(q.colInt(0)), q.colBlob(1), {}, false};
            return json(200, {{"notify_url", QString::fromStdString(notifyBase())}});
        }
        if (r.method == "GET" && r.path.rfind("/api/region/", 0) == 0) {
            // The port is the main listener's whichever listener was asked, so the returned
            // addresses lead there. No token is looked at for this endpoint.
            const std::string b = base(port);
            return json(200, {{"api_url", QString::fromStdString(b)},
                              {"auth_url", QString::fromStdString(b)},
                              {"notify_url", QString::fromStdString(b + "notify/")},
                              {"social_login_url", QString::fromStdString(b + "social/")}});
        }
        const std::string auth = r.header("authorization");
        // The image-processing family (paths without a version) carries the caller's own token, which
        // this stand-in does not issue.
        const bool versioned = r.path.size() > 6 && r.path.rfind("/api/v", 0) == 0 && std::isdigit(r.path[6]);
        const bool issuedTokens = versioned || r.path.rfind("/api/DeviceAuth", 0) == 0;
        // Refuses a bearer token that is not live, or basic credentials that do not match. A
        // request with no authorization header goes on to the lookups below.
        if (issuedTokens && auth.rfind("Bearer ", 0) == 0 && !liveAccessToken(auth.substr(7)))
            return unauthorized("invalid_token", "The access token is expired");
        if (auth.rfind("Basic ", 0) == 0 && !basicMatches(auth))
            return unauthorized("invalid_client", "Invalid client");
        // Held until the answer is ready. The token check above had to come first, and the
        // handlers below count on the lock being held.
        std::lock_guard lock(dbLock);
        Statement q(db, "SELECT status, body FROM replies WHERE method = ? AND path = ?");
        q.text(1, r.method).text(2, r.path);
        // A stored reply wins over the handlers that follow. Those return none when the request is
        // not theirs, and the next one is tried.
        if (q.step()) return {int(q.colInt(0)), q.colBlob(1), {}, false};
        if (std::optional<Answer> kept = profiles(r)) return *kept;
        if (std::optional<Answer> level = folderLevel(r)) return *level;
        if (std::optional<Answer> consent = consentPage(r)) return *consent;
        if (std::optional<Answer> concur = concurUsers(r)) return *concur;
        // The nonce is stored as unused, so that consentPage() can accept it once. Sixteen random
        // bytes make 32 characters.
        if (r.method == "GET" && r.path == "/api/v5/nonce") {
            const std::string nonce = randomHex(16);
            Statement(db, "INSERT INTO nonces(nonce, used) VALUES(?, 0)").text(1, nonce).step();
            return json(200, {{"nonce", QString::fromStdString(nonce)}});
        }
        if (r.path == "/api/v9/account") return json(200, {{"use_quvindracloud", true}});
        // An unknown path gets an empty JSON object with status 200, not a 404.
        return {200, "{}", {}, false};
    }

    // The profiles the service keeps: the scanners' profile records (kind "record") and the local
    // profiles in the service's form (kind "local"), by profile id in the order they were first
    // stored. Called with the database locked; none for any other request.
    std::optional<Answer> profiles(const RecordedRequest& r) {
        struct Resource {
            const char* kind;
            const char* one;  // POST (and, for local profiles, PUT) stores, DELETE one/<id> removes
            const char* list; // the list, and its method and key
            const char* listMethod;
            const char* listKey;
        };
        static const Resource kResources[] = {
            {"record", "/api/v5/profile", "/api/v5/profiles", "POST", "profiles"},
            {"local", "/api/v12/localprofile", "/api/v12/localprofiles", "GET", "LocalProfiles"},
        };
        for (const Resource& res : kResources) {
            // The slash ends the prefix, so a DELETE matches "/api/v5/profile/<id>" but not the
            // list path "/api/v5/profiles".
            const std::string one = res.one, prefix = one + "/";
            if (r.path == res.list && r.method == res.listMethod) {
                QVariantList list;
                Statement q(db, "SELECT body FROM profiles WHERE kind = ? ORDER BY position");
                q.text(1, res.kind);
                // The stored bodies are parsed so that they are nested in the answer as JSON
                // values, not as quoted text.
                while (q.step())
                    list << QJsonDocument::fromJson(q.colBlob(0)).toVariant();
                return json(200, {{QString::fromLatin1(res.listKey), list}});
            }
            if (r.path == one &&
                (r.method == "POST" || (r.method == "PUT" && res.kind == std::string("local")))) {
                const QJsonDocument doc = QJsonDocument::fromJson(r.body);
                const QString id = doc.object().value(QStringLiteral("prof_id")).toString();
                // The body must be an object whose "prof_id" is a non-empty string. A number there
                // reads as an empty string and is refused too.
                if (!doc.isObject() || id.isEmpty()) return json(400, {{"error", "invalid_request"}});
                Statement known(db, "SELECT 1 FROM profiles WHERE kind = ? AND id = ?");
                known.text(1, res.kind).text(2, id.toStdString());
                const bool exists = known.step();
                if (r.method == "PUT" && !exists) return json(404, {{"error", "not_found"}});
                // An update keeps the row's position and so its place in the list. Replacing the
                // row would give it a new position and move it to the end.
                if (exists)
                    Statement(db, "UPDATE profiles SET body = ? WHERE kind = ? AND id = ?")
                        .blob(1, r.body)
                        .text(2, res.kind)
                        .text(3, id.toStdString())
                        .step();
                else
                    Statement(db, "INSERT INTO profiles(kind, id, body) VALUES(?,?,?)")
                        .text(1, res.kind)
                        .text(2, id.toStdString())
                        .blob(3, r.body)
                        .step();
                return json(200, {{"prof_id", id}});
            }
            if (r.method == "DELETE" && r.path.rfind(prefix, 0) == 0) {
                Statement(db, "DELETE FROM profiles WHERE kind = ? AND id = ?")
                    .text(1, res.kind)
                    .text(2, r.path.substr(prefix.size()))
                    .step();
                // Reports how many rows the last statement on this connection changed. The answer
                // belongs to the DELETE above because the database lock keeps other statements
                // out.
                if (sqlite3_changes(db) == 0) return json(404, {{"error", "not_found"}});
                return json(200, {});
            }
        }
        return std::nullopt;
    }

    // One level of an outside service's folder tree, asked for by the service, the business mode and
    // the folder's id and path as the form names them; a level not kept is not found. Called with
    // the database locked; none for any other request.
    std::optional<Answer> folderLevel(const RecordedRequest& r) {
        if (r.method != "POST" || r.path != "/api/v5/hierarchyinfo") return std::nullopt;
        const QUrlQuery form(QString::fromUtf8(r.body));
        auto field = [&](const char* key) {
            return form.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toStdString();
        };
        Statement q(db,
                    "SELECT body FROM folders WHERE service = ? AND business = ? AND id = ? AND path = ?");
        // The service name is lower-cased here and in setFolderLevel(), so its case does not
        // matter, while id and path must match exactly. Any mode other than "true" counts as 0,
        // and a missing field is looked up as an empty string.
        q.text(1, QString::fromStdString(field("external_service")).toLower().toStdString())
            .integer(2, field("for_business_mode") == "true" ? 1 : 0)
            .text(3, field("folder_id"))
            .text(4, field("external_folder_path"));
        if (!q.step()) return json(404, {{"error", "not_found"}});
        return Answer{200, q.colBlob(0), {}, false};
    }

    // An outside service's consent page as the browser opens it: with a nonce this service issued and
    // that was not used yet, the consent is given and the browser is sent to the page's redirect with
    // the nonce; any other nonce is refused. Called with the database locked; none for any other path.
    std::optional<Answer> consentPage(const RecordedRequest& r) {
        if (r.method != "GET") return std::nullopt;
        Statement page(db, "SELECT redirect FROM consent_pages WHERE path = ?");
        page.text(1, r.path);
        if (!page.step()) return std::nullopt;
        const std::string redirect = page.col(0);
        const QUrlQuery query(QString::fromStdString(r.query));
        const std::string nonce =
            query.queryItemValue(QStringLiteral("nonce"), QUrl::FullyDecoded).toStdString();
        // Checks and spends the nonce in one statement: an unknown or already used one matches no
        // row, so the change count read next is 0.
        Statement(db, "UPDATE nonces SET used = 1 WHERE nonce = ? AND used = 0").text(1, nonce).step();
        if (nonce.empty() || sqlite3_changes(db) == 0) return json(403, {{"error", "invalid_nonce"}});
        QUrl back(QString::fromStdString(redirect));
        // Starts from the redirect's own query so that its parameters survive: one ending in
        // "?a=1" becomes "?a=1&nonce=..." with the nonce filled in.
        QUrlQuery backQuery(back);
        backQuery.addQueryItem(QStringLiteral("nonce"), QString::fromStdString(nonce));
        back.setQuery(backQuery);
        Answer a{302, {}, {}, false, "text/html"};
        a.headers.emplace_back("Location", back.toString(QUrl::FullyEncoded).toStdString());
        return a;
    }

    // The account's Concur users and its delegator: the list, the delegator, and a new delegator, which
    // must be one of the users (otherwise 409). Called with the database locked.
    std::optional<Answer> concurUsers(const RecordedRequest& r) {
        if (r.method == "GET" && r.path == "/api/v5/concuruserslist") {
            QVariantList users;
            Statement q(db, "SELECT body FROM concur_users ORDER BY position");
            while (q.step())
                users << QJsonDocument::fromJson(q.colBlob(0)).toVariant();
            return json(200, {{"category", users}});
        }
        if (r.path != "/api/v5/concurdelegator") return std::nullopt;
        if (r.method == "GET") {
            Statement q(db, "SELECT id FROM concur_delegator");
            return json(200, {{"delegator", q.step() ? QString::fromStdString(q.col(0)) : QString()}});
        }
        if (r.method != "PUT") return std::nullopt;
        // A body that is not JSON, or that has no such string, gives an empty id, which is then
        // refused like an unknown user.
        const std::string id = QJsonDocument::fromJson(r.body)
                                   .object()
                                   .value(QStringLiteral("delegator"))
                                   .toString()
                                   .toStdString();
        Statement known(db, "SELECT 1 FROM concur_users WHERE id = ?");
        known.text(1, id);
        if (id.empty() || !known.step()) return json(409, {{"error", "conflict"}});
        // The table has no key to replace on, so it is emptied first and holds at most one
        // delegator.
        exec("DELETE FROM concur_delegator");
        Statement(db, "INSERT INTO concur_delegator(id) VALUES(?)").text(1, id).step();
        return json(200, {});
    }

    // One request per connection.
    void serve(int fd, SSL_CTX* ctx, std::string listener, uint16_t port) {
        // A receive timeout of ten seconds bounds each wait in the handshake and while reading, so
        // a silent client cannot keep stop() waiting for this thread for ever.
        timeval tv{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            QByteArray data;
            char buf[16384];
            // Stays -1 until the blank line after the headers has arrived; the head is then parsed
            // once, and later reads just add to the body.
            qsizetype headEnd = -1;
            int64_t length = 0;
            RecordedRequest r;
            bool complete = false;
            while (!stopping) {
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) break;
                data.append(buf, n);
                if (headEnd < 0) {
                    headEnd = data.indexOf("\r\n\r\n");
                    if (headEnd < 0) continue;
                    // Lines are split at the line feed, and trimming removes the carriage return
                    // left at their ends.
                    const QList<QByteArray> lines = data.left(headEnd).split('\n');
                    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                    r.method = first.value(0).toStdString();
                    r.target = first.value(1).toStdString();
                    for (qsizetype i = 1; i < lines.size(); ++i) {
                        const qsizetype colon = lines[i].indexOf(':');
                        if (colon <= 0) continue;
                        // Names are stored in lower case, which the lookups elsewhere rely on.
                        // When a header is repeated, the last value stays.
                        r.headers[lines[i].left(colon).trimmed().toLower().toStdString()] =
                            lines[i].mid(colon + 1).trimmed().toStdString();
                    }
                    // The leading zero lets an empty value parse as 0, while "42" becomes "042",
                    // which is still 42 in base ten.
                    length = std::stoll("0" + r.header("content-length"));
                }
                // The 4 is the blank line's length: with the head ending at 100 and a body of 20
                // bytes, the request is complete at 124. Bytes beyond that are left out of the
                // body.
                if (data.size() - headEnd - 4 >= length) {
                    r.body = data.mid(headEnd + 4, length);
                    complete = true;
                    break;
                }
            }
            // A request that broke off or timed out is neither recorded nor answered.
            if (complete) {
                const size_t q = r.target.find('?');
                r.path = r.target.substr(0, q);
                r.query = q == std::string::npos ? std::string() : r.target.substr(q + 1);
                // Recorded before it is answered, so dropped and faulty answers leave a trace in
                // requests() as well.
                record(listener, r);
                if (listener == "notify") {
                    // The notify listener accepts upgrades alone; the session runs on this thread
                    // and returns when it is over.
                    if (upgrade(ssl, fd, r)) session(ssl, fd);
                    SSL_free(ssl);
                    ::close(fd);
                    return;
                }
                const Answer a = answer(r, port);
                if (!a.drop) {
                    std::string head =
                        "HTTP/1.1 " + std::to_string(a.status) + " " + reason(a.status) + "\r\n";
                    // The length is that of the full body even when the answer is cut, so the
                    // client can tell that bytes are missing.
                    head += "Content-Type: " + a.contentType +
                            "\r\nContent-Length: " + std::to_string(a.body.size()) +
                            "\r\nConnection: close\r\n";
                    if (!a.wwwAuthenticate.empty()) head += "WWW-Authenticate: " + a.wwwAuthenticate + "\r\n";
                    for (const auto& [name, value] : a.headers)
                        head += name + ": " + value + "\r\n";
                    head += "\r\n";
                    const QByteArray out = QByteArray::fromStdString(head) +
                                           (a.cutAfter < 0 ? a.body : a.body.left(qsizetype(a.cutAfter)));
                    // Large bodies go out in pieces, so a stop is not held up by a slow reader.
                    for (qsizetype sent = 0; sent < out.size() && !stopping;) {
                        // At most 1 MiB goes into one write, and the stop flag is checked between
                        // writes.
                        const int n = SSL_write(ssl, out.constData() + sent,
                                                int(std::min<qsizetype>(out.size() - sent, 1 << 20)));
                        if (n <= 0) break;
                        sent += n;
                    }
                    // A cut answer ends without the TLS close, as a server that went away.
                    if (a.cutAfter < 0) SSL_shutdown(ssl);
                }
            }
        }
        // Also reached after a failed handshake. SSL_free leaves the socket open because
        // SSL_set_fd does not hand over its ownership, so it is closed separately.
        SSL_free(ssl);
        ::close(fd);
    }

    // Accepts connections until the wake pipe becomes readable, and starts a thread for each. A
    // failed poll or accept goes back to the loop's check of the stop flag.
    void acceptLoop(Listener* l) {
        while (!stopping) {
            pollfd fds[2] = {{l->fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents || stopping) break;
            const int c = ::accept4(l->fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::lock_guard lock(connectionsLock);
            // A WebSocket session stays open: it is not a request being served.
            const bool counted = l->name != "notify";
            // Counted before the thread starts; otherwise waitUntilIdle() could see zero between
            // the accept and the thread's first step.
            if (counted) ++serving;
            // Finished threads stay in the vector too, and are joined by stop().
            connections.emplace_back([this, c, l, counted] {
                serve(c, l->ctx, l->name, listeners[0].port);
                // Frees OpenSSL's data for this thread before the connection stops counting as
                // served.
                OPENSSL_thread_stop();
                if (counted) --serving;
            });
        }
    }
};

CloudServer::CloudServer(Options options) : d(std::make_unique<Impl>()) {
    d->options = std::move(options);
}

// Joins the threads before the Impl they use is destroyed. After an earlier stop() this does
// nothing.
CloudServer::~CloudServer() {
    stop();
}

// Sets things up in order of need: certificates, TLS contexts, database, wake pipe, listeners and
// finally threads. On failure it gives the reason, if asked, and leaves what was already made to
// the destructor.
bool CloudServer::start(std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // An authority comes before the certificates it signs. Two certificates are meant to be
    // rejected: one names another host under the main authority, the other names the right address
    // under an authority the client does not know.
    if (!makeCertificate(d->authority,
                         d->options.authorityName.empty() ? "Cloud stand-in test authority"
                                                          : d->options.authorityName.c_str(),
                         nullptr, nullptr, 1) ||
        !makeCertificate(d->serverCert, "127.0.0.1", &d->authority, "IP:127.0.0.1", 2) ||
        !makeCertificate(d->otherHostCert, "other-host.invalid", &d->authority, "DNS:other-host.invalid",
                         3) ||
        !makeCertificate(d->otherAuthority, "Untrusted authority", nullptr, nullptr, 4) ||
        !makeCertificate(d->strangerCert, "127.0.0.1", &d->otherAuthority, "IP:127.0.0.1", 5))
        return fail("the certificates could not be made");
    d->mainCtx = serverContext(d->serverCert, d->authority);
    d->unknownCtx = serverContext(d->strangerCert, d->otherAuthority);
    d->otherHostCtx = serverContext(d->otherHostCert, d->authority);
    if (!d->mainCtx || !d->unknownCtx || !d->otherHostCtx) return fail("the TLS contexts could not be made");
    // Written to a file so that a client can be told to trust it. The directory in the options
    // must already exist.
    std::ofstream(authorityPath()) << authorityPem();

    // Tables are created when absent, so a database already in the directory keeps its users,
    // tokens and recorded requests. The position columns grow with each insert and give the lists
    // their order.
    if (sqlite3_open_v2(databasePath().c_str(), &d->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK ||
        !d->exec(
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE IF NOT EXISTS requests(id INTEGER PRIMARY KEY AUTOINCREMENT, listener TEXT, method "
            "TEXT,"
            " target TEXT, headers TEXT, body BLOB);"
            "CREATE TABLE IF NOT EXISTS faults(id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT, kind INTEGER,"
            " status INTEGER, body BLOB, error TEXT, description TEXT, delay_ms INTEGER, times INTEGER, "
            "cut_after INTEGER);"
            "CREATE TABLE IF NOT EXISTS replies(method TEXT, path TEXT, status INTEGER, body BLOB,"
            " PRIMARY KEY(method, path));"
            "CREATE TABLE IF NOT EXISTS users(name TEXT PRIMARY KEY, password TEXT);"
            "CREATE TABLE IF NOT EXISTS tokens(access TEXT PRIMARY KEY, refresh TEXT, expired INTEGER);"
            "CREATE TABLE IF NOT EXISTS folders(service TEXT, business INTEGER, id TEXT, path TEXT, body "
            "BLOB,"
            " PRIMARY KEY(service, business, id, path));"
            "CREATE TABLE IF NOT EXISTS profiles(position INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT, id "
            "TEXT,"
            " body BLOB, UNIQUE(kind, id));"
            "CREATE TABLE IF NOT EXISTS nonces(nonce TEXT PRIMARY KEY, used INTEGER);"
            "CREATE TABLE IF NOT EXISTS consent_pages(path TEXT PRIMARY KEY, redirect TEXT);"
            "CREATE TABLE IF NOT EXISTS concur_users(position INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT, "
            "body "
            "BLOB);"
            "CREATE TABLE IF NOT EXISTS concur_delegator(id TEXT);"))
        return fail("the database could not be opened");
    if (::pipe2(d->wake, O_CLOEXEC) != 0) return fail("no wake pipe");
    // This order sets the indexes used by the port accessors. The notify listener shares the main
    // context, so it presents the same certificate.
    for (auto [name, ctx] : {std::pair<const char*, SSL_CTX*>{"main", d->mainCtx},
                             {"unknown-authority", d->unknownCtx},
                             {"other-host", d->otherHostCtx},
                             {"notify", d->mainCtx}}) {
        Impl::Listener l;
        l.name = name;
        l.ctx = ctx;
        l.fd = listenOnLoopback(&l.port);
        if (l.fd < 0) return fail("cannot listen on 127.0.0.1");
        d->listeners.push_back(std::move(l));
    }
    // Threads start once the vector is complete, because a later push_back could move the
    // listeners and leave the threads with dangling pointers.
    for (auto& l : d->listeners)
        l.thread = std::thread([this, p = &l] { d->acceptLoop(p); });
    return true;
}

// Stops accepting, ends the delays and sessions, and waits for the threads. The listeners are
// cleared at the end, so a second call returns at once.
void CloudServer::stop() {
    if (d->listeners.empty()) return;
    {
        // The flag changes under the lock that a delayed answer waits with. It therefore cannot
        // fall between that thread's check and its sleep, where the notification would be lost.
        std::lock_guard lock(d->stopLock);
        d->stopping = true;
    }
    d->stopped.notify_all();
    if (d->wake[1] >= 0) (void)!::write(d->wake[1], "x", 1);
    // The accept threads are joined first, so no new connection thread can appear afterwards. A
    // thread that was not started, as after a failed start(), is skipped.
    for (auto& l : d->listeners) {
        if (l.thread.joinable()) l.thread.join();
        ::close(l.fd);
    }
    std::vector<std::thread> connections;
    {
        // The threads are moved out under the lock and joined without it.
        std::lock_guard lock(d->connectionsLock);
        connections.swap(d->connections);
    }
    for (auto& t : connections)
        t.join();
    // Connection threads read the listeners' context, name and port, so the list may be cleared
    // just after they have been joined.
    d->listeners.clear();
}

// Gives 0 before start() and after stop(), as the two other port methods do.
uint16_t CloudServer::port() const {
    return d->listeners.empty() ? 0 : d->listeners[0].port;
}
std::string CloudServer::baseUrl() const {
    return d->base(port());
}
uint16_t CloudServer::unknownAuthorityPort() const {
    return d->listeners.size() > 1 ? d->listeners[1].port : 0;
}
uint16_t CloudServer::otherHostPort() const {
    return d->listeners.size() > 2 ? d->listeners[2].port : 0;
}
// Needs the certificate that start() makes.
std::string CloudServer::authorityPem() const {
    return pemOf(d->authority.cert);
}
std::string CloudServer::authorityPath() const {
    return d->options.dir + "/authority.pem";
}
std::string CloudServer::databasePath() const {
    return d->options.dir + "/cloud.sqlite";
}

void CloudServer::addUser(const std::string& user, const std::string& password) {
    std::lock_guard lock(d->dbLock);
    Impl::Statement(d->db, "INSERT OR REPLACE INTO users(name, password) VALUES(?,?)")
        .text(1, user)
        .text(2, password)
        .step();
}

std::pair<std::string, std::string> CloudServer::issueTokens() {
    return d->issue();
}

// Marks the tokens issued so far as expired. They stay in the table, so their refresh tokens can
// still be exchanged for a new pair.
void CloudServer::expireAccessTokens() {
    std::lock_guard lock(d->dbLock);
    d->exec("UPDATE tokens SET expired = 1");
}

// Appends to the queue. Several faults on one path are used oldest first, so the next one takes
// over when the previous has spent its turns.
void CloudServer::addFault(const std::string& path, const Fault& f) {
    std::lock_guard lock(d->dbLock);
    Impl::Statement(
        d->db, "INSERT INTO faults(path, kind, status, body, error, description, delay_ms, times, cut_after) "
               "VALUES(?,?,?,?,?,?,?,?,?)")
        .text(1, path)
        .integer(2, f.kind)
        .integer(3, f.status)
        .blob(4, f.body)
        .text(5, f.error.toStdString())
        .text(6, f.description.toStdString())
        .integer(7, f.delayMs)
        .integer(8, f.times)
        .integer(9, f.cutAfter)
        .step();
}

void CloudServer::clearFaults() {
    std::lock_guard lock(d->dbLock);
    d->exec("DELETE FROM faults");
}

// Sets the answer for an exact method and path, replacing an earlier one. The path is compared
// without the query, so it must not contain one.
void CloudServer::setReply(const std::string& method, const std::string& path, int status,
                           const QByteArray& body) {
    std::lock_guard lock(d->dbLock);
    Impl::Statement(d->db, "INSERT OR REPLACE INTO replies(method, path, status, body) VALUES(?,?,?,?)")
        .text(1, method)
        .text(2, path)
        .integer(3, status)
        .blob(4, body)
        .step();
}

// An empty path selects every recorded request.
std::vector<RecordedRequest> CloudServer::requests() const {
    return requests({});
}

std::vector<RecordedRequest> CloudServer::requests(const std::string& path) const {
    std::vector<RecordedRequest> out;
    std::lock_guard lock(d->dbLock);
    Impl::Statement q(d->db, "SELECT id, listener, method, target, headers, body FROM requests ORDER BY id");
    while (q.step()) {
        RecordedRequest r;
        r.id = q.colInt(0);
        r.listener = q.col(1);
        r.method = q.col(2);
        r.target = q.col(3);
        // Just the full target is stored, so path and query are split again here by the same rule
        // as in serve(). The path filter is therefore applied after reading and not in the SQL.
        const size_t mark = r.target.find('?');
        r.path = r.target.substr(0, mark);
        r.query = mark == std::string::npos ? std::string() : r.target.substr(mark + 1);
        // Turns the JSON object written by record() back into the header map.
        const QVariantMap headers =
            QJsonDocument::fromJson(QByteArray::fromStdString(q.col(4))).toVariant().toMap();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            r.headers[it.key().toStdString()] = it.value().toString().toStdString();
        r.body = q.colBlob(5);
        if (path.empty() || r.path == path) out.push_back(std::move(r));
    }
    return out;
}

void CloudServer::clearReply(const std::string& method, const std::string& path) {
    std::lock_guard lock(d->dbLock);
    Impl::Statement(d->db, "DELETE FROM replies WHERE method = ? AND path = ?")
        .text(1, method)
        .text(2, path)
        .step();
}

// Stores one folder level, replacing one with the same service, mode, id and path. The service
// name is lower-cased to match the lookup in folderLevel().
void CloudServer::setFolderLevel(const std::string& service, bool business, const std::string& folderId,
                                 const std::string& folderPath, const QByteArray& level) {
    std::lock_guard lock(d->dbLock);
    Impl::Statement(d->db,
                    "INSERT OR REPLACE INTO folders(service, business, id, path, body) VALUES(?,?,?,?,?)")
        .text(1, QString::fromStdString(service).toLower().toStdString())
        .integer(2, business ? 1 : 0)
        .text(3, folderId)
        .text(4, folderPath)
        .blob(5, level)
        .step();
}

void CloudServer::clearFolders() {
    std::lock_guard lock(d->dbLock);
    d->exec("DELETE FROM folders");
}

// Opening this path with an unused nonce then redirects the browser to the given address.
void CloudServer::setConsentPage(const std::string& path, const std::string& redirect) {
    std::lock_guard lock(d->dbLock);
    Impl::Statement(d->db, "INSERT OR REPLACE INTO consent_pages(path, redirect) VALUES(?,?)")
        .text(1, path)
        .text(2, redirect)
        .step();
}

std::vector<std::string> CloudServer::nonces(bool used) const {
    std::lock_guard lock(d->dbLock);
    std::vector<std::string> out;
    // Row order is the order in which the nonces were issued, for used and unused ones alike.
    Impl::Statement q(d->db, "SELECT nonce FROM nonces WHERE used = ? ORDER BY rowid");
    q.integer(1, used ? 1 : 0);
    while (q.step())
        out.push_back(q.col(0));
    return out;
}

void CloudServer::setConcurUsers(const QVariantList& users) {
    std::lock_guard lock(d->dbLock);
    // The delegator goes with the old users, because it must be one of the users listed.
    d->exec("DELETE FROM concur_users; DELETE FROM concur_delegator;");
    // The "child_id" field becomes the id that a new delegator is checked against. The whole entry
    // is kept as JSON, and inserting in sequence preserves the order of the list.
    for (const QVariant& user : users)
        Impl::Statement(d->db, "INSERT INTO concur_users(id, body) VALUES(?,?)")
            .text(1, user.toMap().value(QStringLiteral("child_id")).toString().toStdString())
            .blob(2, QJsonDocument::fromVariant(user).toJson(QJsonDocument::Compact))
            .step();
}

std::string CloudServer::concurDelegator() const {
    std::lock_guard lock(d->dbLock);
    Impl::Statement q(d->db, "SELECT id FROM concur_delegator");
    return q.step() ? q.col(0) : std::string();
}

void CloudServer::clearProfiles() {
    std::lock_guard lock(d->dbLock);
    d->exec("DELETE FROM profiles");
}

std::string CloudServer::notifyUrl() const {
    return d->notifyBase();
}

// Counts sessions that have registered themselves. This happens just after the upgrade answer is
// sent, so a test may have to wait briefly for the number to rise.
int CloudServer::openSockets() const {
    std::lock_guard lock(d->sessionsLock);
    return int(d->sessions.size());
}

// Queues a text frame for the sessions open now and returns without waiting for delivery.
void CloudServer::sendToSockets(const QByteArray& text) {
    d->toSessions(0x1, text);
}

void CloudServer::closeSockets(int code, const std::string& reason) {
    // WebSocket reserves 1006 for a connection lost without a close frame, so it is not sent; the
    // sessions are told to drop the connection instead.
    if (code == 1006) {
        d->toSessions(-1, {});
        return;
    }
    QByteArray payload;
    // The code goes first, high byte before low: 1000 becomes 0x03 0xE8, followed by the reason
    // text.
    payload.append(char(code >> 8)).append(char(code & 0xff)).append(QByteArray::fromStdString(reason));
    d->toSessions(0x8, payload);
}

// Returns a copy taken under the lock, as session threads may be adding to the list.
std::vector<SocketClose> CloudServer::socketCloses() const {
    std::lock_guard lock(d->sessionsLock);
    return d->closes;
}

void CloudServer::clearRequests() {
    std::lock_guard lock(d->dbLock);
    d->exec("DELETE FROM requests");
}

} // namespace qv::cloudsim

namespace qv::cloudsim {

// Checks every 10 ms until no counted connection is being served, and gives false when the time
// runs out first. Open WebSocket sessions do not count, nor does a connection that has not been
// accepted yet.
bool CloudServer::waitUntilIdle(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (d->serving.load() > 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace qv::cloudsim
