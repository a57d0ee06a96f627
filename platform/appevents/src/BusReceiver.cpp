// The bus receiver: how the event receiver and the notification listener take bus traffic.
//
// Design
//   A receiver is a QObject living on a thread of its own, reached over a named connection to the
//   session bus that nothing else in the process uses. QtDBus delivers its calls and signals on that
//   thread, one at a time, in arrival order; so a busy or waiting main thread never stalls a sender,
//   and whatever the receiver hands to the main thread goes through the main queue.
//
// States
//   stopped --start()--> running --stop()--> stopped
//   start() makes the thread, then the receiver, moves the receiver to the thread and attaches it
//   to the connection; a failure at any step undoes the earlier ones, so a failed start leaves the
//   state stopped and nothing behind. stop() detaches first, so no new call reaches the receiver,
//   then ends the thread (a call being handled finishes first) and destroys the receiver and the
//   thread. The QCoreApplication's going stops a running receiver: its exit routine is registered on
//   each start, since the application forgets its routines when it goes.
//
// Invariants
//   - running  <=> thread and receiver exist, the receiver lives on the thread and is attached;
//   - the state changes only under the mutex; the slow parts of stop() (detaching, joining the
//     thread) run outside it, after the state already reads stopped;
//   - a sender is known only by what the bus says of its unique name (SenderIdentities).

#include "qv/appevents/BusReceiver.h"

#include "qv/LogSink.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QThread>

#include <optional>

namespace qv::appevents {

namespace {

constexpr int kBusQueryTimeoutMs = 5000;
constexpr std::size_t kMaxRememberedSenders = 4096;

std::optional<uint> askBus(const QDBusConnection& connection, const char* method, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
    call << name;
    const QDBusMessage reply = callAndWait(connection, call, kBusQueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    bool ok = false;
    const uint value = reply.arguments().constFirst().toUInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace

struct BusReceiver::Private {
    QString connectionName;
    QString threadName;
    QString purpose;
    Attach attach;
    Detach detach;
    void (*stopAtExit)() = nullptr;

    mutable std::mutex mutex; // guards the three below
    QThread* thread = nullptr;
    QObject* receiver = nullptr;
    bool running = false;
};

BusReceiver::BusReceiver(QString connectionName, QString threadName, QString purpose, Attach attach,
                         Detach detach, void (*stopAtExit)())
    : d(std::make_unique<Private>()) {
    d->connectionName = std::move(connectionName);
    d->threadName = std::move(threadName);
    d->purpose = std::move(purpose);
    d->attach = std::move(attach);
    d->detach = std::move(detach);
    d->stopAtExit = stopAtExit;
}

BusReceiver::~BusReceiver() = default;

QDBusConnection BusReceiver::connection() const {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, d->connectionName);
}

bool BusReceiver::start(const std::function<QObject*()>& make, QString* error) {
    std::lock_guard lock(d->mutex);
    if (d->running) return true;
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        QV_PLATFORM_LOG_ERROR("cannot %s: %s", qUtf8Printable(d->purpose), qUtf8Printable(text));
        return false;
    };
    if (!QCoreApplication::instance()) return fail(QStringLiteral("no QCoreApplication"));
    QDBusConnection conn = connection();
    if (!conn.isConnected())
        return fail(QStringLiteral("no session bus: %1").arg(conn.lastError().message()));
    auto* thread = new QThread;
    thread->setObjectName(d->threadName);
    thread->start();
    QObject* receiver = make();
    receiver->moveToThread(thread);
    QString text;
    if (!d->attach(conn, receiver, &text)) {
        thread->quit();
        thread->wait();
        delete receiver;
        delete thread;
        return fail(text);
    }
    d->thread = thread;
    d->receiver = receiver;
    d->running = true;
    if (d->stopAtExit) qAddPostRoutine(d->stopAtExit);
    return true;
}

void BusReceiver::stop() {
    QThread* thread = nullptr;
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(d->mutex);
        if (!d->running) return;
        d->running = false;
        thread = d->thread;
        receiver = d->receiver;
        d->thread = nullptr;
        d->receiver = nullptr;
    }
    QDBusConnection conn = connection();
    d->detach(conn, receiver);
    thread->quit();
    thread->wait();
    delete receiver;
    delete thread;
}

bool BusReceiver::isRunning() const {
    std::lock_guard lock(d->mutex);
    return d->running;
}

QDBusMessage callAndWait(const QDBusConnection& connection, const QDBusMessage& call, int timeoutMs) {
    // The pending call keeps its outcome to itself: a disconnected connection gives a pending call
    // whose reply is the disconnection error.
    QDBusPendingCall pending = connection.asyncCall(call, timeoutMs);
    pending.waitForFinished();
    return pending.reply();
}

bool SenderIdentities::identify(const QDBusConnection& connection, const QString& uniqueName,
                                Identity* identity) {
    {
        std::lock_guard lock(mutex_);
        auto it = known_.find(uniqueName);
        if (it != known_.end()) {
            *identity = it->second;
            return true;
        }
    }
    const auto pid = askBus(connection, "GetConnectionUnixProcessID", uniqueName);
    const auto uid = askBus(connection, "GetConnectionUnixUser", uniqueName);
    if (!pid || !uid) return false;
    *identity = Identity{*pid, *uid};
    std::lock_guard lock(mutex_);
    if (known_.size() > kMaxRememberedSenders) known_.clear();
    known_[uniqueName] = *identity;
    return true;
}

} // namespace qv::appevents
