/*
 * Lets one process hold a file lock and take text lines from later ones over a local socket. A
 * process calls acquire first; the one that gets the lock calls listen, and one that does not
 * calls forward. That order matters because listen deletes the socket file it finds.
 */
#include "SingleInstance.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv::dazu::app {

namespace {
// A forwarded line is a URL or a word; anything longer is not ours.
constexpr qint64 kMaxLine = 64 * 1024;
} // namespace

QString SingleInstance::lockPath() {
    return QString::fromStdString(qv::paths::runtimeDir()) + QStringLiteral("/QuvindraDazuMain.lock");
}

QString SingleInstance::socketPath() {
    return QString::fromStdString(qv::paths::runtimeDir()) + QStringLiteral("/QuvindraDazuMain.socket");
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    if (fd_ >= 0) ::close(fd_);
}

bool SingleInstance::acquire() {
    qv::paths::ensureDir(qv::paths::runtimeDir());
    // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
    // descriptor and keep the lock after this process ends.
    fd_ = ::open(lockPath().toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        QVLOG_ERROR("cannot open the instance lock %s", qPrintable(lockPath()));
        return false;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting for its holder.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool SingleInstance::listen(std::function<void(const QByteArray&)> received) {
    // Only the lock holder gets here, so a socket file left behind is stale.
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        QVLOG_ERROR("cannot listen on %s", qPrintable(socketPath()));
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this, received] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
                // One signal can bring several lines or part of one; an unfinished line stays
                // buffered for the next signal.
                while (socket->canReadLine()) {
                    QByteArray line = socket->readLine(kMaxLine);
                    if (line.endsWith('\n')) line.chop(1);
                    received(line);
                }
                if (socket->bytesAvailable() > kMaxLine) socket->abort();
            });
        }
    });
    return true;
}

bool SingleInstance::forward(const QByteArray& line) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // The blocking waits need no running event loop.
    if (!socket.waitForConnected(10000)) return false;
    // The newline ends the message for the receiver's canReadLine().
    socket.write(line + '\n');
    const bool written = socket.waitForBytesWritten(10000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(10000);
    // True means the bytes were written, not that the receiver acted on them.
    return written;
}

} // namespace qv::dazu::app
