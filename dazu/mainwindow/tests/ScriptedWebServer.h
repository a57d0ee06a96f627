/*
 * Plays a small HTTP/1.1 server on the test's own event loop. Bytes from each accepted socket go
 * into one buffer; once a blank line closes the request head, the request line is recorded and the
 * current mode picks the reply. A test sets the mode and body before it sends a request, asks for
 * the port, and reads the recorded lines afterwards. It all runs on signals, so the thread has to
 * keep processing events.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace qv::dazu::testing {

// A web server on 127.0.0.1 that answers every request with the scripted reply and records the
// request lines.
class ScriptedWebServer : public QObject {
public:
    enum class Mode { ok, notFound, cut, stall, large };
    Mode mode = Mode::ok;
    QByteArray body = "<countryInfo><eulaUrl>https://www.quelt.example/eula/</eulaUrl>"
                      "<country><code>JP</code><qzavarUruv>1</qzavarUruv></country></countryInfo>";
    QStringList requests;

    ScriptedWebServer() {
        // Port 0 lets the system pick a free port, which port() then reports.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

private:
    void serve(QTcpSocket* s) {
        // A request head may arrive in pieces, so bytes are kept until the blank line is in. The
        // sockets share the buffer, so requests have to come one after another.
        buffer_ += s->readAll();
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) return;
        requests << QString::fromLatin1(buffer_.left(buffer_.indexOf("\r\n")));
        buffer_.clear();
        // The length is passed apart from the content so that a reply can announce more than it
        // sends.
        auto reply = [&](const QByteArray& status, const QByteArray& content, qint64 length) {
            s->write("HTTP/1.1 " + status +
                     "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(length) + "\r\n\r\n" + content);
        };
        switch (mode) {
        case Mode::ok:
            reply("200 OK", body, body.size());
            break;
        case Mode::notFound:
            reply("404 Not Found", "<html><body>Not here</body></html>", 34);
            break;
        case Mode::cut:
            // Announces the whole body but sends at most its first 40 bytes and closes, so the
            // client sees the content end early.
            reply("200 OK", body.left(40), body.size());
            s->flush();
            s->disconnectFromHost();
            return;
        case Mode::stall:
            return; // nothing ever comes
        case Mode::large: {
            const QByteArray big((1 << 20) + 10, 'x');
            reply("200 OK", big, big.size());
            break;
        }
        }
        s->flush();
        s->disconnectFromHost();
    }
    QTcpServer server_;
    QByteArray buffer_;
};

} // namespace qv::dazu::testing
