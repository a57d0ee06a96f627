#pragma once

// The desktop's file manager on the test's private session bus (org.freedesktop.FileManager1):
// it answers ShowItems and keeps the URIs it was asked to show. It serves while the test's event
// loop runs (a test that waits processes events).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

namespace qv::testing {

class FakeFileManager : public QDBusVirtualObject {
public:
    static constexpr char kService[] = "org.freedesktop.FileManager1";
    static constexpr char kPath[] = "/org/freedesktop/FileManager1";
    // Owns the service's name on the session bus; isValid() says whether it could.
    FakeFileManager() {
        auto bus = QDBusConnection::sessionBus();
        valid_ = bus.registerService(QLatin1String(kService)) &&
                 bus.registerVirtualObject(QLatin1String(kPath), this);
    }
    ~FakeFileManager() override {
        auto bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QLatin1String(kPath));
        bus.unregisterService(QLatin1String(kService));
    }
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;
    bool isValid() const { return valid_; }
    // The URIs of the last ShowItems call.
    QStringList shown;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("ShowItems")) return false;
        shown = message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }

private:
    bool valid_ = false;
};

} // namespace qv::testing
