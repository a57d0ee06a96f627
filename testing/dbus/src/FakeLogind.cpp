/*
 * Runs a small login manager on a bus connection served by its own thread. The constructor takes
 * the bus address from the environment, so ensureSystemBus has to come first; without an address
 * the thread is not started and the public methods answer false or zero, or do nothing. Work on
 * the bus objects goes through runTask, which blocks the caller until the task has run, while the
 * counts are read on the caller's thread under the object's mutex. Each inhibitor is a pipe whose
 * read end stays here.
 */
#include "qv/testing/FakeLogind.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <functional>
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

    // Drops the inhibitors that have ended; the caller holds the mutex. Nothing watches the pipes
    // meanwhile, so an ended one stays listed until the next count.
    void prune() const {
        auto& list = const_cast<std::vector<Inhibitor>&>(inhibitors);
        for (auto it = list.begin(); it != list.end();) {
            pollfd p{it->readEnd, POLLIN, 0};
            // The zero time-out makes this a mere look: poll answers 0 while a write end is still
            // open, and POLLHUP once the last copy is closed.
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
        // Close-on-exec keeps both ends out of programs started later, where an inherited write
        // end would prolong the inhibitor. On failure nothing is recorded.
        if (::pipe2(fds, O_CLOEXEC) != 0) return {};
        // The wrapper duplicates the descriptor, so the original has to be closed here, or this
        // process would itself keep the pipe from hanging up.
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

// The fake's objects live on a thread of their own, which serves their bus connection. Work for
// that thread goes through a queue under a standard mutex, and Qt only wakes the thread by a
// slot's name: every hand-off is one the thread checker sees.
class FakeLogindRunner : public QObject {
    Q_OBJECT
public:
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    size_t done = 0;

public Q_SLOTS:
    // Runs the queued tasks in order. The mutex is released around each task so that other threads
    // can queue more, and done grows only after the task has returned.
    void drain() {
        std::unique_lock lock(mutex);
        while (!tasks.empty()) {
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
            ++done;
            changed.notify_all();
        }
    }
};

class FakeLogindThread : public QThread {
public:
    std::mutex mutex;
    std::condition_variable ready;
    FakeLogindRunner* runner = nullptr;
    size_t queued = 0;

    // Runs `task` on the thread and returns once it has run.
    void runTask(std::function<void()> task) {
        FakeLogindRunner* r = waitForRunner();
        size_t ticket = 0;
        {
            std::lock_guard lock(r->mutex);
            r->tasks.push_back(std::move(task));
            // Tasks run first in, first out, so the ticket compares with the runner's count: the
            // third task gets ticket 3, and its caller goes on once done reaches 3. A task must
            // not call runTask itself, as it would wait for its own thread.
            ticket = ++queued;
        }
        QMetaObject::invokeMethod(r, "drain", Qt::QueuedConnection);
        std::unique_lock lock(r->mutex);
        r->changed.wait(lock, [&] { return r->done >= ticket; });
    }

protected:
    void run() override {
        FakeLogindRunner own;
        {
            std::lock_guard lock(mutex);
            runner = &own;
        }
        ready.notify_all();
        exec();
        // A wake-up still pending when the loop ends is not delivered, so tasks left in the queue
        // run here; otherwise their callers would wait for ever.
        own.drain();
        std::lock_guard lock(mutex);
        runner = nullptr;
    }

private:
    FakeLogindRunner* waitForRunner() {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return runner != nullptr; });
        return runner;
    }
};

struct FakeLogind::Impl {
    FakeLogindThread thread;
    FakeLogindObject* object = nullptr;
    FakeSessionObject* session = nullptr;
    bool valid = false;
};

FakeLogind::FakeLogind() : d(std::make_unique<Impl>()) {
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty()) return;
    d->thread.start();
    const QString busAddress = QString::fromUtf8(address);
    d->thread.runTask([this, busAddress] {
        d->object = new FakeLogindObject;
        d->session = new FakeSessionObject;
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, kConnectionName);
        // The name comes last: a program that sees it on the bus finds the manager in place, and
        // it is not claimed when an earlier step failed.
        d->valid = bus.isConnected() &&
                   bus.registerObject(kPath, d->object,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                   bus.registerService(kService);
    });
}

FakeLogind::~FakeLogind() {
    if (d->object) {
        // The objects belong to the serving thread, so they are deleted there, while its loop
        // still runs and before quit.
        d->thread.runTask([this] {
            QDBusConnection bus(kConnectionName);
            bus.unregisterService(kService);
            bus.unregisterObject(kPath);
            bus.unregisterObject(kSessionPath);
            delete d->object;
            d->object = nullptr;
            delete d->session;
            d->session = nullptr;
            QDBusConnection::disconnectFromBus(kConnectionName);
        });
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
    // An inhibitor names what it holds back as a colon-separated list, so "idle:sleep" counts as
    // well as "sleep"; only a whole entry matches.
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
    d->thread.runTask([this, start] { Q_EMIT d->object->PrepareForSleep(start); });
}

void FakeLogind::setSessionActive(bool active) {
    if (!d->session) return;
    d->thread.runTask([this, active] {
        d->session->isActive = active;
        // Qt does not send PropertiesChanged by itself, so it is built by hand: the interface, the
        // changed values, and an empty list of properties that are merely invalidated.
        QDBusMessage changed =
            QDBusMessage::createSignal(kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.freedesktop.login1.Session")
                << QVariantMap{{QStringLiteral("Active"), active}} << QStringList();
        QDBusConnection(kConnectionName).send(changed);
    });
}

} // namespace qv::testing

#include "FakeLogind.moc"
