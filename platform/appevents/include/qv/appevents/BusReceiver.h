#pragma once

// The start-up of an object that receives bus traffic on a thread of its own, and the identity of
// senders as the bus gives it. Shared by the event receiver and the notification listener.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#define QV_BUSRECEIVER_EXPORT __attribute__((visibility("default")))

namespace qv::appevents {

class QV_BUSRECEIVER_EXPORT BusReceiver {
public:
    // Hooks the receiver into the connection (exports it, connects it to a signal, ...); false, with
    // `error`, when the bus refuses.
    using Attach = std::function<bool(QDBusConnection& connection, QObject* receiver, QString* error)>;
    // Undoes what Attach did.
    using Detach = std::function<void(QDBusConnection& connection, QObject* receiver)>;

    // `connectionName`: the named session-bus connection the receiver uses; `threadName`: its
    // thread's name; `purpose`: what it is for, in the logged line of a failed start ("cannot
    // <purpose>: <why>"); `stopAtExit`: registered to run when the QCoreApplication goes (it should
    // call stop()).
    BusReceiver(QString connectionName, QString threadName, QString purpose, Attach attach, Detach detach,
                void (*stopAtExit)());
    ~BusReceiver();
    BusReceiver(const BusReceiver&) = delete;
    BusReceiver& operator=(const BusReceiver&) = delete;

    // Makes the receiver with `make`, gives it a thread of its own and attaches it. True at once when
    // already running. False, with `error`, when there is no QCoreApplication or session bus or the
    // attachment fails; then nothing is left behind, and the failure is logged.
    bool start(const std::function<QObject*()>& make, QString* error = nullptr);
    // Detaches the receiver, ends its thread and destroys both. Harmless when not running.
    void stop();
    bool isRunning() const;
    // The receiver's named connection.
    QDBusConnection connection() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Sends a method call on `connection` and waits on the calling thread, up to `timeoutMs`, for its
// reply or error. Several threads may call it at once on one connection: QDBusConnection::call
// records each blocking call's outcome in the connection's one last-error field without a lock, so
// calls ending together on two threads (an error reply on one) free that field's texts twice.
QV_BUSRECEIVER_EXPORT QDBusMessage callAndWait(const QDBusConnection& connection, const QDBusMessage& call,
                                               int timeoutMs);

// Who is behind a unique connection name, from the bus (GetConnectionUnixProcessID and
// GetConnectionUnixUser), never from a message. Remembered per name: the bus never reuses one.
class QV_BUSRECEIVER_EXPORT SenderIdentities {
public:
    struct Identity {
        uint pid = 0;
        uint uid = 0;
    };
    // False when the bus cannot say (the sender has left it, or the bus does not answer in time).
    bool identify(const QDBusConnection& connection, const QString& uniqueName, Identity* identity);

private:
    std::mutex mutex_;
    std::map<QString, Identity> known_;
};

} // namespace qv::appevents
