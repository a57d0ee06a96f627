#pragma once

// Receives the notification signals on a thread of its own and hands them to the main thread.

#include <QDBusMessage>
#include <QObject>

namespace qv::notify::detail {

inline constexpr char kObjectPath[] = "/jp/co/quelt/Notifications";
inline constexpr char kInterface[] = "jp.co.quelt.Notifications";
inline constexpr char kSignal[] = "Posted";

class Listener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void onPosted(const QDBusMessage& message);
};

} // namespace qv::notify::detail
