#pragma once

// A notification server for tests: owns org.freedesktop.Notifications on its own connection to the
// (private) session bus, records what it is asked and can click or close a notification.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <map>

namespace qv::testing {

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
    };

    FakeNotificationServer()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("fake-notifications"))) {}
    ~FakeNotificationServer() override {
        // Off the bus before this object goes, so the connection's thread no longer looks at it.
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }
    bool start() {
        return m_bus.isConnected() &&
               m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    // Notifications on screen, by server id.
    std::map<uint, Shown> listed;
    // Every Notify call in order.
    std::vector<Shown> calls;

    void click(uint id) { emitSignal("ActionInvoked", {id, QStringLiteral("default")}); }
    void dismiss(uint id) {
        listed.erase(id);
        emitSignal("NotificationClosed", {id, 2u});
    }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap&, int) {
        const uint id = replacesId != 0 && listed.count(replacesId) ? replacesId : m_next++;
        const Shown shown{appName, replacesId, summary, body, actions};
        listed[id] = shown;
        calls.push_back(shown);
        return id;
    }
    void CloseNotification(uint id) {
        if (listed.erase(id)) emitSignal("NotificationClosed", {id, 3u});
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    void emitSignal(const char* name, const QVariantList& args) {
        QDBusMessage signal =
            QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), QLatin1String(name));
        signal.setArguments(args);
        m_bus.send(signal);
    }
    QDBusConnection m_bus;
    uint m_next = 1;
};

} // namespace qv::testing
