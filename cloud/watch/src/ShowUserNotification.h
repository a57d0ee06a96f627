#pragma once

// The watcher's notices: each cloud event becomes a desktop notice with the text of its key, if the
// user receives that kind of notice; the suite's programs are told what to refresh; a click on a
// notice brings up the home application, in cloud mode on the document when the notice says so.

#include "NotificationInfo.h"

#include <QObject>
#include <QVariantMap>

namespace qv::cloud::watch {

class ShowUserNotification : public QObject {
    Q_OBJECT
public:
    ShowUserNotification();

    void sendUserNotification(NotificationInfo notificationInfo);
    // A Boolean of the cloud-information store; false when it is absent or no Boolean.
    static bool getInfoFromPlist(const QString& key);
    static bool isArabic();

private:
    void didActivate(quint64 id, const QVariantMap& userInfo);
    void send(const QString& destination, QVariantMap message);
};

} // namespace qv::cloud::watch
