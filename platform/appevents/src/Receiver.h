#pragma once

// The object that receives events. It lives on the receiving thread; QtDBus delivers each call
// there, one at a time, in arrival order.

#include <QByteArray>
#include <QDBusContext>
#include <QObject>

namespace qv::appevents::detail {

inline constexpr char kObjectPath[] = "/jp/co/quelt/AppEvents";
inline constexpr char kInterface[] = "jp.co.quelt.AppEvents";

class Receiver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "jp.co.quelt.AppEvents")
public:
    using QObject::QObject;

public slots:
    QByteArray Send(uint eventClass, uint eventId, const QByteArray& parameters);
};

} // namespace qv::appevents::detail
