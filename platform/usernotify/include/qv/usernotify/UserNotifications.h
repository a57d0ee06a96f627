#pragma once

// User notifications in the desktop's notification centre (org.freedesktop.Notifications on the
// session bus). A notification carries a user-information dictionary that stays in this process;
// a click on it (the "default" action) is reported with that dictionary. Showing a notification
// with the same replacement key as a listed one replaces it in place (replaces_id).
//
// The centre lives on the main thread; calls from other threads are handed to it without waiting.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>

#define QV_USERNOTIFY_EXPORT __attribute__((visibility("default")))

namespace qv::usernotify {

struct UserNotification {
    QString title;
    QString subtitle;
    QString informativeText;
    QVariantMap userInfo;
};

class QV_USERNOTIFY_EXPORT UserNotificationCenter : public QObject {
    Q_OBJECT
public:
    // The application name given to the server.
    static UserNotificationCenter* defaultCenter();
    static void setApplicationName(const QString& name);

    // Delivers a notification; a listed one with the same non-empty `replaceKey` is replaced.
    // Returns this process's id of the notification (> 0).
    quint64 deliver(const UserNotification& notification, const QString& replaceKey = QString());
    // Removes a delivered notification from the centre.
    void remove(quint64 id);
    // The notifications delivered and not yet closed, by id.
    std::map<quint64, UserNotification> delivered() const;

signals:
    // A click on the notification.
    void activated(quint64 id, const QVariantMap& userInfo);

private slots:
    void onActionInvokedSlot(uint serverId, const QString& action) { onActionInvoked(serverId, action); }
    void onClosedSlot(uint serverId, uint reason) { onClosed(serverId, reason); }

private:
    UserNotificationCenter();
    struct Entry {
        UserNotification notification;
        QString replaceKey;
        quint32 serverId = 0;
        bool closeWhenKnown = false;
    };
    void send(quint64 id);
    void onActionInvoked(quint32 serverId, const QString& action);
    void onClosed(quint32 serverId, quint32 reason);
    quint64 idOfServerId(quint32 serverId) const;

    std::map<quint64, Entry> m_entries;
    quint64 m_nextId = 1;
};

} // namespace qv::usernotify
