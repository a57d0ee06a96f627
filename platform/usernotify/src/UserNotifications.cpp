/*
 * Sends notifications to the desktop's server over D-Bus and matches the server's signals to the
 * entries kept here. deliver() hands out a local id at once, stores an entry and calls Notify
 * asynchronously; the reply fills in the server's id. Until then the entry's serverId is 0, and a
 * removal or replacement can only mark it to be closed later. Clicks and closings arrive with the
 * server's id and are translated back to the local one. Changes to m_entries run on the main
 * thread, which is why the map has no lock.
 */
#include "qv/usernotify/UserNotifications.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/LogSink.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <atomic>
#include <mutex>

namespace qv::usernotify {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
constexpr int kCallTimeoutMs = 5000;

// Guards g_appName, which may be set on one thread while a delivery reads it on another.
std::mutex g_nameMutex;
QString g_appName = QStringLiteral("Quvindra");

QString appName() {
    std::lock_guard lock(g_nameMutex);
    return g_appName;
}

// Atomic because deliver() draws the id on the calling thread. Starts at 1, as idOfServerId()
// returns 0 for no match.
std::atomic<quint64> g_nextId{1};

} // namespace

UserNotificationCenter* UserNotificationCenter::defaultCenter() {
    static UserNotificationCenter* center = [] {
        auto* c = new UserNotificationCenter;
        // The first call may come from a worker thread; the move lets the slots run on the
        // application's thread.
        if (QCoreApplication::instance()) c->moveToThread(QCoreApplication::instance()->thread());
        return c;
    }();
    return center;
}

void UserNotificationCenter::setApplicationName(const QString& name) {
    std::lock_guard lock(g_nameMutex);
    g_appName = name;
}

UserNotificationCenter::UserNotificationCenter() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QV_PLATFORM_LOG_WARN("user notifications: the session bus is not available");
        return;
    }
    // These string-based connections are resolved at run time, so the SLOT signatures must match
    // the slots declared in the header.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvokedSlot(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onClosedSlot(uint, uint)));
}

quint64 UserNotificationCenter::deliver(const UserNotification& notification, const QString& replaceKey) {
    const quint64 id = g_nextId.fetch_add(1);
    // Captures copies, since the work may run after the caller's arguments are gone.
    auto work = [this, id, notification, replaceKey] {
        Entry entry{notification, replaceKey, 0, false};
        quint32 replaces = 0;
        if (!replaceKey.isEmpty()) {
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                if (it->second.replaceKey != replaceKey) {
                    ++it;
                    continue;
                }
                if (it->second.serverId == 0) {
                    // Not on screen yet: it goes as soon as its id is known.
                    it->second.closeWhenKnown = true;
                    // Without its key, this entry is not matched again by a later delivery with
                    // the same key.
                    it->second.replaceKey.clear();
                    ++it;
                    continue;
                }
                replaces = it->second.serverId;
                it = m_entries.erase(it);
            }
        }
        // Stored before the call goes out, so that a remove() or a replacement finds it while the
        // reply is pending.
        m_entries[id] = entry;
        // Subtitle "A" and text "B" give "A", a line break and "B"; if one is empty, the other
        // stands alone.
        QString body = notification.subtitle;
        if (!notification.informativeText.isEmpty())
            body =
                body.isEmpty() ? notification.informativeText : body + u'\n' + notification.informativeText;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        // Order and integer types must fit the Notify signature. A replaces value of 0 asks for a
        // new notification, and -1 leaves the expiry to the server.
        call << appName() << replaces << QString() << notification.title << body
             << QStringList{kDefaultAction, QString()} << QVariantMap() << qint32(-1);
        auto* watcher =
            new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<quint32> reply = *w;
            const auto it = m_entries.find(id);
            if (reply.isError()) {
                QV_PLATFORM_LOG_WARN("user notification not shown: %s",
                                     qUtf8Printable(reply.error().message()));
                if (it != m_entries.end()) m_entries.erase(it);
                return;
            }
            if (it == m_entries.end()) return;
            it->second.serverId = reply.value();
            // The server id must be set first, or remove() would only set the flag again.
            if (it->second.closeWhenKnown) remove(id);
        });
    };
    if (isMainThread())
        work();
    else
        mainQueueAsync(work);
    return id;
}

void UserNotificationCenter::remove(quint64 id) {
    auto work = [this, id] {
        const auto it = m_entries.find(id);
        if (it == m_entries.end()) return;
        if (it->second.serverId == 0) {
            it->second.closeWhenKnown = true;
            return;
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
        call << it->second.serverId;
        QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs);
        // Dropped without waiting for the server, so the NotificationClosed signal that follows
        // finds no entry and does nothing.
        m_entries.erase(it);
    };
    if (isMainThread())
        work();
    else
        mainQueueAsync(work);
}

// Reads m_entries directly, so call it on the main thread. Entries still waiting for their server
// id are included.
std::map<quint64, UserNotification> UserNotificationCenter::delivered() const {
    std::map<quint64, UserNotification> list;
    for (const auto& [id, entry] : m_entries)
        list[id] = entry.notification;
    return list;
}

// The check against 0 keeps a signal from matching entries that have no server id yet.
quint64 UserNotificationCenter::idOfServerId(quint32 serverId) const {
    for (const auto& [id, entry] : m_entries)
        if (entry.serverId == serverId && serverId != 0) return id;
    return 0;
}

void UserNotificationCenter::onActionInvoked(quint32 serverId, const QString& action) {
    const quint64 id = idOfServerId(serverId);
    if (id == 0 || action != kDefaultAction) return;
    // A copy: a receiver may remove the notification, and its entry with it.
    const QVariantMap userInfo = m_entries[id].notification.userInfo;
    emit activated(id, userInfo);
}

// The reason is ignored: however the notification was closed, its entry goes.
void UserNotificationCenter::onClosed(quint32 serverId, quint32) {
    if (const quint64 id = idOfServerId(serverId)) m_entries.erase(id);
}

} // namespace qv::usernotify
