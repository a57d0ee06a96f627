#pragma once

// The REST side of the newer network scanners on 127.0.0.1: an HTTPS peer that records every request
// and answers it from a script (RestPeer), and the scanner persona over it (RestPersona) that keeps a
// session, the lock, the keep-alives, the uploaded firmware chunks and the update with its restart,
// and follows a script of faults (a dropped connection, a request never answered, an error answer).

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace qv::netsim {

// The REST clients run their exchanges in a local event loop, which needs an application object.
void ensureCoreApplication();

struct RestRequest {
    std::string method, target;                 // target: path and query as sent
    std::map<std::string, std::string> headers; // names in lower case
    QByteArray body;
    std::string path() const;
    std::string query() const;
    // The JSON body, or for a multipart body its "json_data" part.
    QVariantMap json() const;
    // The content of the multipart part named `name` (empty when there is none).
    QByteArray part(const std::string& name) const;
    // The JSON body's "mode" text.
    QString mode() const { return json().value("mode").toString(); }
};

struct RestAnswer {
    int status = 200;
    QByteArray body;   // JSON text or raw bytes
    bool drop = false; // the connection is closed without an answer (the scanner went away)
    bool hold = false; // the request is never answered: the connection stays open until the client gives up
};

RestAnswer jsonAnswer(const QVariantMap& map, int status = 200);

class RestPeer {
public:
    using Script = std::function<RestAnswer(const RestRequest&)>;
    struct Options {
        // A certificate of its own instead of the one every peer of the process presents (a scanner
        // replaced by another at the same address).
        bool ownCertificate = false;
    };

    explicit RestPeer(Script script) : RestPeer(std::move(script), Options{}) {}
    RestPeer(Script script, Options options);
    ~RestPeer();
    RestPeer(const RestPeer&) = delete;
    RestPeer& operator=(const RestPeer&) = delete;

    QString address() const;
    uint16_t port() const { return m_port; }
    std::vector<RestRequest> requests();
    // The recorded requests to one path (without query).
    std::vector<RestRequest> requestsTo(const std::string& path);
    void setScript(Script script);
    // Connections accepted, also those whose handshake failed or that carried no request.
    int connections() const { return m_connections; }

private:
    void serve();
    void handle(void* ssl, int fd);
    bool waitReadable(int fd);

    Script m_script;
    ssl_ctx_st* m_ctx = nullptr;
    int m_fd = -1;
    int m_wake = -1;
    uint16_t m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<RestRequest> m_requests;
};

// One fault of the persona's script: the `nth` request (1-based) that matches `path` (without
// query) and, when given, the body's `mode` is answered this way, and so are the `times - 1`
// matching requests after it.
struct RestFault {
    enum Kind { Drop, Hold, Answer };
    std::string path;
    QString mode;
    int nth = 1;
    int times = 1;
    Kind kind = Drop;
    int status = 500;
    QVariantMap body;
};

// A network scanner's REST side. Every request but the session's carries the session's bearer token
// (else 404 "no_session"). A firmware upload arrives in chunks (multipart, "upload_info" with
// "total_size", "current_size" and "offset" as decimal texts, the chunk as "upload_file"), each one
// at the offset the chunks before it reached; the update takes the whole uploaded firmware, answers,
// and restarts: for `restartSeconds` on the process's clock (qv::Clock::shared()) every connection is
// closed unanswered, then the scanner answers again at the new version with no session.
// A client's HTTP stack may send a request again when its connection was closed unanswered; each
// such try is a request of its own here (and counts towards a fault's `times`).
class RestPersona {
public:
    struct Chunk {
        int target = 0;
        qint64 total = 0, size = 0, offset = 0;
    };
    struct State {
        QString sessionId; // empty: no session
        int sessions = 0;  // sessions opened
        bool locked = false;
        int keepAlives = 0;
        QString version;     // the version in the device information
        QByteArray firmware; // what the uploads of target 1 left, and of target 2 (the sign)
        QByteArray sign;
        std::vector<Chunk> chunks;
        int updates = 0; // update requests taken
        QVariantMap updateParameters;
        int restarts = 0;
    };

    explicit RestPersona(const QString& version = QStringLiteral("0A00"),
                         const QString& product = QStringLiteral("Quvindra Harrier"));
    ~RestPersona();

    QString address() const { return m_peer->address(); }
    RestPeer& peer() { return *m_peer; }
    State state();

    void addFault(RestFault fault);
    // The version the scanner comes back at after an update (its own version when not set).
    void setVersionAfterUpdate(const QString& version);
    void setRestartSeconds(double seconds);
    // Answers of other paths, before the persona's own (return status 0 to leave a request to it).
    void setMore(RestPeer::Script more);

private:
    RestAnswer answer(const RestRequest& r);
    RestAnswer own(const RestRequest& r);

    std::mutex m_mutex;
    State m_state;
    QString m_product;
    QString m_nextVersion;
    double m_restartSeconds = 30;
    double m_restartEnds = 0; // clock seconds; 0: not restarting
    std::vector<RestFault> m_faults;
    std::map<size_t, int> m_matches; // per fault: matching requests seen
    RestPeer::Script m_more;
    std::unique_ptr<RestPeer> m_peer;
};

} // namespace qv::netsim
