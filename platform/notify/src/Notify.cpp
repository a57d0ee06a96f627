/*
 * Sends named notifications over the session bus as signals and calls the observers registered for
 * them. postNotification encodes and size-checks the user data, then queues the signal on the
 * posting connection. On the receiving side onPosted checks it again, picks the matching observers
 * under the mutex and queues a block to the main thread, which looks each token up once more
 * before calling. The observer table is shared between threads through that mutex, while the size
 * limit and the trusted uid are atomics.
 */
#include "qv/notify/DistributedNotifications.h"

#include "Listener.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/LogSink.h"
#include "qv/appevents/BusReceiver.h"
#include "qv/appevents/WireData.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace qv::notify {

namespace {

// Posting uses a connection of its own (the listener has another), apart from other users of the
// session bus.
QDBusConnection postConnection() {
    // Qt keeps connections by name, so later calls get the same one; flushPosted relies on this
    // for its ping to queue behind the signals posted earlier.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("qv-notify-post"));
}

struct ObserverEntry {
    QString name;
    // Shared so that a delivery already queued keeps the callable alive after removeObserver has
    // erased the entry.
    std::shared_ptr<Observer> observer;
};

struct State {
    std::mutex mutex; // guards the observers
    std::map<ObserverToken, ObserverEntry> observers;
    // Starts at 1 because addObserver returns 0 for failure.
    ObserverToken next = 1;
};

State& state() {
    static State* s = new State; // never destroyed: the listening thread may outlive static destructors
    return *s;
}

void stopListening();

appevents::BusReceiver& listener() {
    static auto* r = new appevents::BusReceiver(
        QStringLiteral("qv-notify-listen"), QStringLiteral("notify-listener"),
        QStringLiteral("observe distributed notifications"),
        [](QDBusConnection& conn, QObject* object, QString* error) {
            // The empty service name accepts the signal from any sender. A slot taking the whole
            // QDBusMessage is called whatever the arguments are, so onPosted can check their types
            // and read the sender.
            if (conn.connect(QString(), QLatin1String(detail::kObjectPath), QLatin1String(detail::kInterface),
                             QLatin1String(detail::kSignal), object, SLOT(onPosted(QDBusMessage))))
                return true;
            *error = QStringLiteral("cannot listen: %1").arg(conn.lastError().message());
            return false;
        },
        [](QDBusConnection& conn, QObject* object) {
            conn.disconnect(QString(), QLatin1String(detail::kObjectPath), QLatin1String(detail::kInterface),
                            QLatin1String(detail::kSignal), object, SLOT(onPosted(QDBusMessage)));
        },
        stopListening);
    return *r;
}

appevents::SenderIdentities& posters() {
    static auto* s = new appevents::SenderIdentities;
    return *s;
}

std::atomic<qint64> g_maxSize{kDefaultMaxUserInfoSize};
std::atomic<qint64> g_trustedUid{-1};

uid_t trustedUid() {
    // Read once, so that the test and the conversion see the same value even if another thread
    // changes it; a negative one means the process's own effective uid.
    const qint64 uid = g_trustedUid;
    return uid < 0 ? ::geteuid() : uid_t(uid);
}

void stopListening() {
    listener().stop();
}

bool startListening(QString* error) {
    return listener().start([] { return new detail::Listener; }, error);
}

} // namespace

ObserverToken addObserver(const QString& name, Observer observer, QString* error) {
    if (!observer) {
        if (error) *error = QStringLiteral("no observer");
        return 0;
    }
    // Started before the entry is stored, so a failed start leaves nothing registered.
    if (!startListening(error)) return 0;
    State& s = state();
    std::lock_guard lock(s.mutex);
    const ObserverToken token = s.next++;
    s.observers[token] = {name, std::make_shared<Observer>(std::move(observer))};
    return token;
}

// On the main thread this also stops deliveries still queued there, because they look the token up
// again. An unknown token is ignored.
void removeObserver(ObserverToken token) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.observers.erase(token);
}

bool postNotification(const QString& name, const QVariantMap& userInfo, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        QV_PLATFORM_LOG_ERROR("notification %s not posted: %s", qUtf8Printable(name), qUtf8Printable(text));
        return false;
    };
    if (name.isEmpty()) return fail(QStringLiteral("no name"));
    bool ok = true;
    // No user data travels as an empty byte array, which onPosted takes as an empty map without
    // decoding.
    const QByteArray data = userInfo.isEmpty() ? QByteArray() : appevents::toWireData(userInfo, &ok);
    if (!ok) return fail(QStringLiteral("the userInfo cannot be encoded"));
    if (data.size() > maxUserInfoSize())
        return fail(QStringLiteral("the userInfo is too large (%1 bytes)").arg(data.size()));
    if (!QCoreApplication::instance()) return fail(QStringLiteral("no QCoreApplication"));
    QDBusConnection conn = postConnection();
    if (!conn.isConnected())
        return fail(QStringLiteral("no session bus: %1").arg(conn.lastError().message()));
    QDBusMessage signal =
        QDBusMessage::createSignal(QLatin1String(detail::kObjectPath), QLatin1String(detail::kInterface),
                                   QLatin1String(detail::kSignal));
    signal << name << data;
    // Success means the signal was queued, not that anyone received it.
    if (!conn.send(signal)) return fail(conn.lastError().message());
    return true;
}

void flushPosted() {
    if (!QCoreApplication::instance()) return;
    QDBusConnection conn = postConnection();
    if (!conn.isConnected()) return;
    // A connection delivers in order: the bus's answer comes after everything queued before it.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    // The answer itself is not used; the wait ends after 5000 ms at the latest.
    conn.call(ping, QDBus::Block, 5000);
}

QString replyName(const QString& name) {
    return name + QStringLiteral("_RE");
}

bool postReply(const DistributedNotification& to, const QVariantMap& userInfo, QString* error) {
    return postNotification(replyName(to.name), userInfo, error);
}

void setMaxUserInfoSize(qint64 bytes) {
    // 1024 bytes is the floor: 100 becomes 1024, 2048 stays.
    g_maxSize = std::max<qint64>(bytes, 1024);
}
qint64 maxUserInfoSize() {
    return g_maxSize;
}

void setTrustedUidForTesting(qint64 uid) {
    g_trustedUid = uid;
}

namespace detail {

void Listener::onPosted(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() != 2 || args[0].typeId() != QMetaType::QString ||
        args[1].typeId() != QMetaType::QByteArray) {
        QV_PLATFORM_LOG_ERROR("malformed distributed notification from %s dropped",
                              qUtf8Printable(message.service()));
        return;
    }
    DistributedNotification n;
    n.name = args[0].toString();
    const QByteArray data = args[1].toByteArray();
    if (n.name.isEmpty()) return;
    // Checked again because a signal can be sent without postNotification, or by a process with
    // another limit.
    if (data.size() > maxUserInfoSize()) {
        QV_PLATFORM_LOG_ERROR("notification %s dropped: %lld bytes is too large", qUtf8Printable(n.name),
                              static_cast<long long>(data.size()));
        return;
    }
    if (!data.isEmpty()) {
        QString error;
        const QVariant v = plist::fromPlistData(data, &error);
        if (v.typeId() != QMetaType::QVariantMap) {
            QV_PLATFORM_LOG_ERROR("notification %s dropped: undecodable userInfo %s", qUtf8Printable(n.name),
                                  qUtf8Printable(error));
            return;
        }
        n.userInfo = v.toMap();
    }

    State& s = state();
    std::vector<std::pair<ObserverToken, std::shared_ptr<Observer>>> targets;
    {
        std::lock_guard lock(s.mutex);
        // The map is ordered by token, so the targets keep the order of registration. Copying the
        // shared pointers lets the lock go before any observer runs.
        for (const auto& [token, entry] : s.observers)
            if (entry.name.isEmpty() || entry.name == n.name) targets.emplace_back(token, entry.observer);
    }
    if (targets.empty()) return;
    // A poster that has already gone stays unknown (pid 0); the session bus admits only this user.
    appevents::SenderIdentities::Identity poster;
    const bool known = posters().identify(listener().connection(), message.service(), &poster);
    if (known && poster.uid != trustedUid()) {
        QV_PLATFORM_LOG_ERROR("notification %s from uid %u refused", qUtf8Printable(n.name), poster.uid);
        return;
    }
    n.posterPid = known ? pid_t(poster.pid) : 0;
    mainQueueAsync([targets = std::move(targets), n]() {
        State& s = state();
        for (const auto& [token, observer] : targets) {
            {
                // Removed while the notification was on its way: not called any more.
                std::lock_guard lock(s.mutex);
                // The lock covers just the lookup: the mutex is not recursive, so an observer
                // calling addObserver or removeObserver would deadlock if it were still held. An
                // observer removed by an earlier one in this loop is skipped too.
                if (!s.observers.count(token)) continue;
            }
            (*observer)(n);
        }
    });
}

} // namespace detail

} // namespace qv::notify
