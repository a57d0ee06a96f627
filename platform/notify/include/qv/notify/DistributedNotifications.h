#pragma once

// Distributed notifications: a name and a userInfo dictionary posted to every program of the user
// that observes the name, this one included. They travel as D-Bus signals on the session bus
// (the userInfo as a binary property list); the poster's pid comes from the bus. A reply is by
// convention a notification of the same name with "_RE" appended.
//
// Observers are called on the main thread (the Qt event loop), in the order the notifications were
// posted by one poster. A QCoreApplication must exist.

#include <QString>
#include <QVariantMap>

#include <functional>
#include <sys/types.h>

#define QV_NOTIFY_EXPORT __attribute__((visibility("default")))

namespace qv::notify {

struct DistributedNotification {
    QString name;
    QVariantMap userInfo;
    pid_t posterPid = 0; // from the bus; 0 when the poster has already left it
};

using Observer = std::function<void(const DistributedNotification&)>;
using ObserverToken = quint64;

// Encoded userInfo above this size is refused when posting and dropped when received.
inline constexpr qint64 kDefaultMaxUserInfoSize = 1024 * 1024;

// Observes one name (an empty name observes every notification). Returns 0, with `error`, when the
// bus is not available.
QV_NOTIFY_EXPORT ObserverToken addObserver(const QString& name, Observer observer, QString* error = nullptr);
QV_NOTIFY_EXPORT void removeObserver(ObserverToken token);

// Posts to every observer. False, with `error`, when the name is empty, the userInfo cannot be
// encoded or is too large, or the bus is not available.
QV_NOTIFY_EXPORT bool postNotification(const QString& name, const QVariantMap& userInfo = {},
                                       QString* error = nullptr);
// Waits (up to five seconds) until what this process posted has left for the bus: posting only
// queues a notification, so a program that posts and then ends calls this first.
QV_NOTIFY_EXPORT void flushPosted();
// name + "_RE".
QV_NOTIFY_EXPORT QString replyName(const QString& name);
// Posts the reply to a received notification.
QV_NOTIFY_EXPORT bool postReply(const DistributedNotification& to, const QVariantMap& userInfo = {},
                                QString* error = nullptr);

QV_NOTIFY_EXPORT void setMaxUserInfoSize(qint64 bytes);
QV_NOTIFY_EXPORT qint64 maxUserInfoSize();

// Notifications are taken only from posters of this user (the effective uid). Tests set another uid
// to see this process's own notifications refused; -1 restores the default.
QV_NOTIFY_EXPORT void setTrustedUidForTesting(qint64 uid);

} // namespace qv::notify
