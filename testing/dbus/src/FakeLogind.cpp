#include "qv/testing/FakeLogind.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace qv::testing {

namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kInterface[] = "org.freedesktop.login1.Manager";
constexpr char kConnectionName[] = "qv-fake-logind";

struct Inhibitor {
    QString what;
    QString mode;
    int readEnd; // hangs up once the holder closed its descriptor
};

} // namespace

class FakeLogindObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    mutable std::mutex mutex;
    std::vector<Inhibitor> inhibitors;
    std::vector<QString> taken;

    ~FakeLogindObject() override {
        for (const Inhibitor& i : inhibitors)
            ::close(i.readEnd);
    }

    void prune() const {
        auto& list = const_cast<std::vector<Inhibitor>&>(inhibitors);
        for (auto it = list.begin(); it != list.end();) {
            pollfd p{it->readEnd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLIN))) {
                ::close(it->readEnd);
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        Q_UNUSED(who);
        Q_UNUSED(why);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return {};
        QDBusUnixFileDescriptor fd(fds[1]); // a copy travels to the caller
        ::close(fds[1]);
        std::lock_guard lock(mutex);
        inhibitors.push_back({what, mode, fds[0]});
        taken.push_back(mode);
        return fd;
    }

    QDBusObjectPath GetSessionByPID(uint pid) {
        Q_UNUSED(pid);
        return QDBusObjectPath(QString::fromLatin1(FakeLogind::kSessionPath));
    }

Q_SIGNALS:
    void PrepareForSleep(bool start);
};

class FakeSessionObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)
public:
    std::atomic<bool> isActive{true};
    bool active() const { return isActive; }
};

struct FakeLogind::Impl {
    QThread thread;
    FakeLogindObject* object = nullptr;
    FakeSessionObject* session = nullptr;
    bool valid = false;
};

FakeLogind::FakeLogind() : d(std::make_unique<Impl>()) {
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty()) return;
    d->thread.start();
    d->object = new FakeLogindObject;
    d->object->moveToThread(&d->thread);
    d->session = new FakeSessionObject;
    d->session->moveToThread(&d->thread);
    QMetaObject::invokeMethod(
        d->object,
        [this, address] {
            QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), kConnectionName);
            d->valid =
                bus.isConnected() &&
                bus.registerObject(kPath, d->object,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                bus.registerService(kService);
        },
        Qt::BlockingQueuedConnection);
}

FakeLogind::~FakeLogind() {
    if (d->object) {
        QMetaObject::invokeMethod(
            d->object,
            [this] {
                QDBusConnection bus(kConnectionName);
                bus.unregisterService(kService);
                bus.unregisterObject(kPath);
                bus.unregisterObject(kSessionPath);
                delete d->object;
                d->object = nullptr;
                delete d->session;
                d->session = nullptr;
                QDBusConnection::disconnectFromBus(kConnectionName);
            },
            Qt::BlockingQueuedConnection);
    }
    d->thread.quit();
    d->thread.wait();
}

bool FakeLogind::isValid() const {
    return d->valid;
}

int FakeLogind::activeInhibitors(const QString& mode) const {
    if (!d->object) return 0;
    std::lock_guard lock(d->object->mutex);
    d->object->prune();
    int n = 0;
    for (const Inhibitor& i : d->object->inhibitors)
        if (i.what.split(QLatin1Char(':')).contains(QLatin1String("sleep")) && i.mode == mode) ++n;
    return n;
}

int FakeLogind::inhibitorsTaken(const QString& mode) const {
    if (!d->object) return 0;
    std::lock_guard lock(d->object->mutex);
    int n = 0;
    for (const QString& m : d->object->taken)
        if (m == mode) ++n;
    return n;
}

void FakeLogind::prepareForSleep(bool start) {
    if (!d->object) return;
    QMetaObject::invokeMethod(
        d->object, [this, start] { Q_EMIT d->object->PrepareForSleep(start); }, Qt::BlockingQueuedConnection);
}

void FakeLogind::setSessionActive(bool active) {
    if (!d->session) return;
    QMetaObject::invokeMethod(
        d->session,
        [this, active] {
            d->session->isActive = active;
            QDBusMessage changed =
                QDBusMessage::createSignal(kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("PropertiesChanged"));
            changed << QStringLiteral("org.freedesktop.login1.Session")
                    << QVariantMap{{QStringLiteral("Active"), active}} << QStringList();
            QDBusConnection(kConnectionName).send(changed);
        },
        Qt::BlockingQueuedConnection);
}

} // namespace qv::testing

#include "FakeLogind.moc"
