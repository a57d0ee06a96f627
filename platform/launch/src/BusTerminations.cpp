/*
 * Follows connections through the bus's NameOwnerChanged signal and reports the end of those that
 * belong to registered programs. A new name goes to follow(), which asks for its process without
 * blocking; the name waits in pending_ and moves to peers_ once its program is known. A departure
 * is reported from peers_, or marked in pending_ for the answer to report.
 */
#include "qv/launch/BusTerminations.h"

#include "qv/launch/Launch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace qv::launch {

namespace {

constexpr char kService[] = "org.freedesktop.DBus";
constexpr char kPath[] = "/org/freedesktop/DBus";

} // namespace

BusTerminations::BusTerminations(QObject* parent) : QObject(parent) {
    // Without an address there is no session to follow; none is started for it.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Subscribed before the names are listed, so a connection that joins after the list is drawn
    // up still arrives as a signal.
    watching_ = bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                            QString::fromLatin1(kService), QStringLiteral("NameOwnerChanged"), this,
                            SLOT(nameOwnerChanged(QString, QString, QString)));
    if (!watching_) return;
    QDBusMessage list =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kService), QStringLiteral("ListNames"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(list), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) return;
        // Each connection has one unique name, such as ":1.42"; other names only point to a
        // connection already in the list.
        for (const QString& name : reply.value())
            if (name.startsWith(u':')) follow(name);
    });
}

BusTerminations::~BusTerminations() = default;

bool BusTerminations::isFollowing(pid_t pid) const {
    for (const Peer& peer : peers_)
        if (peer.pid == pid) return true;
    return false;
}

void BusTerminations::follow(const QString& uniqueName) {
    if (peers_.contains(uniqueName)) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (uniqueName == bus.baseService()) return;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kService),
        QStringLiteral("GetConnectionUnixProcessID"));
    ask << uniqueName;
    // Entered before the answer can arrive, so that a departure in between finds an entry to mark.
    pending_.insert(uniqueName, false);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    // The watcher is this object's child and the callback is bound to this object, so neither
    // outlives it.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, uniqueName](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // Taken out ahead of the early returns, so that a failed or foreign answer leaves
                // no entry behind.
                const bool left = pending_.take(uniqueName);
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError() || reply.value() == 0) return;
                const pid_t pid = pid_t(reply.value());
                // The executable is read while the process still runs: it names the program.
                const QString bundleId = Registry::shared().bundleIdOfPid(pid);
                if (bundleId.isEmpty()) return;
                // The departure signal has already passed, so an entry in peers_ would never be
                // removed.
                if (left) {
                    emit terminated(pid, bundleId);
                    return;
                }
                peers_.insert(uniqueName, Peer{pid, bundleId});
            });
}

void BusTerminations::nameOwnerChanged(const QString& name, const QString& oldOwner,
                                       const QString& newOwner) {
    if (!name.startsWith(u':')) return;
    // For a unique name, an empty old owner means it joined and an empty new owner means it left.
    if (oldOwner.isEmpty() && !newOwner.isEmpty()) {
        follow(name);
        return;
    }
    if (!newOwner.isEmpty()) return;
    const auto it = peers_.constFind(name);
    if (it == peers_.constEnd()) {
        // Gone before its process was known: reported once the answer comes.
        if (pending_.contains(name)) pending_[name] = true;
        return;
    }
    // Copied and erased before the signal, so a slot that calls isFollowing() no longer finds this
    // connection and the values outlive the erased entry.
    const Peer peer = it.value();
    peers_.erase(it);
    emit terminated(peer.pid, peer.bundleId);
}

} // namespace qv::launch
