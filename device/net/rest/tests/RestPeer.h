#pragma once

// A scripted HTTPS peer on 127.0.0.1 that plays a newer network scanner's REST side: each request is
// recorded and answered by the test's script (status and body), one request per connection.

#include "qv/netsim/NetScannerSim.h"

#include <openssl/ssl.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QString>
#include <QVariantMap>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

// The framework runs its exchanges in a local event loop, which needs an application object.
inline void ensureCoreApplication() {
    static int argc = 1;
    static char name[] = "resttest";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

struct RestRequest {
    std::string method, target;                 // target: path and query as sent
    std::map<std::string, std::string> headers; // names in lower case
    QByteArray body;
    std::string path() const { return target.substr(0, target.find('?')); }
    std::string query() const {
        const size_t q = target.find('?');
        return q == std::string::npos ? std::string() : target.substr(q + 1);
    }
    QVariantMap json() const { return QJsonDocument::fromJson(body).toVariant().toMap(); }
};

struct RestAnswer {
    int status = 200;
    QByteArray body;   // JSON text or raw bytes
    bool drop = false; // the connection is closed without an answer (the scanner went away)
};

inline RestAnswer jsonAnswer(const QVariantMap& map, int status = 200) {
    return {status,
            map.isEmpty() ? QByteArray() : QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact)};
}

class RestPeer {
public:
    using Script = std::function<RestAnswer(const RestRequest&)>;

    explicit RestPeer(Script script) : m_script(std::move(script)) {
        std::vector<uint8_t> fingerprint;
        m_ctx = qv::netsim::makeServerContext(&fingerprint);

        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 16);
        socklen_t l = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &l);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RestPeer() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
        SSL_CTX_free(m_ctx);
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    std::vector<RestRequest> requests() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_requests;
    }
    // The recorded requests to one path (without query).
    std::vector<RestRequest> requestsTo(const std::string& path) {
        std::vector<RestRequest> out;
        for (const RestRequest& r : requests())
            if (r.path() == path) out.push_back(r);
        return out;
    }
    void setScript(Script script) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_script = std::move(script);
    }

private:
    void serve() {
        for (;;) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, c);
            if (SSL_accept(ssl) == 1) handle(ssl);
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ::close(c);
        }
    }
    void handle(SSL* ssl) {
        QByteArray in;
        char buf[16384];
        int headerEnd = -1;
        while (headerEnd < 0) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) return;
            in.append(buf, n);
            headerEnd = int(in.indexOf("\r\n\r\n"));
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
            const std::string key = line.left(colon).trimmed().toLower().toStdString();
            r.headers[key] = line.mid(colon + 1).trimmed().toStdString();
            if (key == "content-length") length = line.mid(colon + 1).trimmed().toLongLong();
        }
        r.body = in.mid(headerEnd + 4);
        while (r.body.size() < length) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) return;
            r.body.append(buf, n);
        }
        Script script;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_requests.push_back(r);
            script = m_script;
        }
        const RestAnswer answer = script ? script(r) : RestAnswer{404, {}};
        if (answer.drop) return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) +
                         " X\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                         "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + answer.body;
        for (qsizetype sent = 0; sent < out.size();) {
            const int n = SSL_write(ssl, out.constData() + sent, int(out.size() - sent));
            if (n <= 0) return;
            sent += n;
        }
    }

    Script m_script;
    SSL_CTX* m_ctx = nullptr;
    int m_fd = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<RestRequest> m_requests;
};

} // namespace qvtest
