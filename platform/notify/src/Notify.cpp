#include "qv/notify/DistributedNotifications.h"

#include "Listener.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/appevents/WireData.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace qv::notify {

namespace {

constexpr int kBusQueryTimeoutMs = 5000;

// Posting and listening use connections of their own, apart from other users of the session bus.
QDBusConnection listenConnection() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("qv-notify-listen"));
}
QDBusConnection postConnection() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("qv-notify-post"));
}

struct ObserverEntry {
    QString name;
    std::shared_ptr<Observer> observer;
};

struct State {
    std::mutex mutex;
    std::map<ObserverToken, ObserverEntry> observers;
    ObserverToken next = 1;
    QThread* thread = nullptr;
    detail::Listener* listener = nullptr;
    bool listening = false;
    std::map<QString, std::pair<uint, uint>> identities; // unique connection name -> pid, uid
};

State& state() {
    static State* s = new State; // never destroyed: the listening thread may outlive static destructors
    return *s;
}

std::atomic<qint64> g_maxSize{kDefaultMaxUserInfoSize};
std::atomic<qint64> g_trustedUid{-1};

uid_t trustedUid() {
    const qint64 uid = g_trustedUid;
    return uid < 0 ? ::geteuid() : uid_t(uid);
}

std::optional<uint> askBus(const QDBusConnection& conn, const char* method, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
    call << name;
    const QDBusMessage reply = conn.call(call, QDBus::Block, kBusQueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    bool ok = false;
    const uint value = reply.arguments().constFirst().toUInt(&ok);
    return ok ? std::optional<uint>(value) : std::nullopt;
}

void stopListening() {
    State& s = state();
    QThread* thread = nullptr;
    detail::Listener* listener = nullptr;
    {
        std::lock_guard lock(s.mutex);
        if (!s.listening) return;
        s.listening = false;
        thread = s.thread;
        listener = s.listener;
        s.thread = nullptr;
        s.listener = nullptr;
    }
    listenConnection().disconnect(QString(), QLatin1String(detail::kObjectPath),
                                  QLatin1String(detail::kInterface), QLatin1String(detail::kSignal), listener,
                                  SLOT(onPosted(QDBusMessage)));
    thread->quit();
    thread->wait();
    delete listener;
    delete thread;
}

bool listenLocked(State& s, QString* error) {
    if (s.listening) return true;
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        QVLOG_ERROR("cannot observe distributed notifications: %s", qUtf8Printable(text));
        return false;
    };
    if (!QCoreApplication::instance()) return fail(QStringLiteral("no QCoreApplication"));
    QDBusConnection conn = listenConnection();
    if (!conn.isConnected())
        return fail(QStringLiteral("no session bus: %1").arg(conn.lastError().message()));
    s.thread = new QThread;
    s.thread->setObjectName(QStringLiteral("notify-listener"));
    s.thread->start();
    s.listener = new detail::Listener;
    s.listener->moveToThread(s.thread);
    if (!conn.connect(QString(), QLatin1String(detail::kObjectPath), QLatin1String(detail::kInterface),
                      QLatin1String(detail::kSignal), s.listener, SLOT(onPosted(QDBusMessage)))) {
        s.thread->quit();
        s.thread->wait();
        delete s.listener;
        delete s.thread;
        s.listener = nullptr;
        s.thread = nullptr;
        return fail(QStringLiteral("cannot listen: %1").arg(conn.lastError().message()));
    }
    static bool postRoutine = false;
    if (!postRoutine) {
        postRoutine = true;
        qAddPostRoutine(stopListening);
    }
    s.listening = true;
    return true;
}

} // namespace

ObserverToken addObserver(const QString& name, Observer observer, QString* error) {
    if (!observer) {
        if (error) *error = QStringLiteral("no observer");
        return 0;
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!listenLocked(s, error)) return 0;
    const ObserverToken token = s.next++;
    s.observers[token] = {name, std::make_shared<Observer>(std::move(observer))};
    return token;
}

void removeObserver(ObserverToken token) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.observers.erase(token);
}

bool postNotification(const QString& name, const QVariantMap& userInfo, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        QVLOG_ERROR("notification %s not posted: %s", qUtf8Printable(name), qUtf8Printable(text));
        return false;
    };
    if (name.isEmpty()) return fail(QStringLiteral("no name"));
    bool ok = true;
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
    if (!conn.send(signal)) return fail(conn.lastError().message());
    return true;
}

QString replyName(const QString& name) {
    return name + QStringLiteral("_RE");
}

bool postReply(const DistributedNotification& to, const QVariantMap& userInfo, QString* error) {
    return postNotification(replyName(to.name), userInfo, error);
}

void setMaxUserInfoSize(qint64 bytes) {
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
        QVLOG_ERROR("malformed distributed notification from %s dropped", qUtf8Printable(message.service()));
        return;
    }
    DistributedNotification n;
    n.name = args[0].toString();
    const QByteArray data = args[1].toByteArray();
    if (n.name.isEmpty()) return;
    if (data.size() > maxUserInfoSize()) {
        QVLOG_ERROR("notification %s dropped: %lld bytes is too large", qUtf8Printable(n.name),
                    static_cast<long long>(data.size()));
        return;
    }
    if (!data.isEmpty()) {
        QString error;
        const QVariant v = plist::fromPlistData(data, &error);
        if (v.typeId() != QMetaType::QVariantMap) {
            QVLOG_ERROR("notification %s dropped: undecodable userInfo %s", qUtf8Printable(n.name),
                        qUtf8Printable(error));
            return;
        }
        n.userInfo = v.toMap();
    }

    State& s = state();
    std::vector<std::pair<ObserverToken, std::shared_ptr<Observer>>> targets;
    std::optional<std::pair<uint, uint>> identity;
    {
        std::lock_guard lock(s.mutex);
        for (const auto& [token, entry] : s.observers)
            if (entry.name.isEmpty() || entry.name == n.name) targets.emplace_back(token, entry.observer);
        auto it = s.identities.find(message.service());
        if (it != s.identities.end()) identity = it->second;
    }
    if (targets.empty()) return;
    if (!identity) {
        // A poster that has already gone stays unknown (pid 0); the session bus admits only this user.
        const QDBusConnection conn = listenConnection();
        const auto pid = askBus(conn, "GetConnectionUnixProcessID", message.service());
        const auto uid = askBus(conn, "GetConnectionUnixUser", message.service());
        if (pid && uid) {
            identity = std::make_pair(*pid, *uid);
            std::lock_guard lock(s.mutex);
            if (s.identities.size() > 4096) s.identities.clear();
            s.identities[message.service()] = *identity;
        }
    }
    if (identity && identity->second != trustedUid()) {
        QVLOG_ERROR("notification %s from uid %u refused", qUtf8Printable(n.name), identity->second);
        return;
    }
    n.posterPid = identity ? pid_t(identity->first) : 0;
    mainQueueAsync([targets = std::move(targets), n]() {
        State& s = state();
        for (const auto& [token, observer] : targets) {
            {
                // Removed while the notification was on its way: not called any more.
                std::lock_guard lock(s.mutex);
                if (!s.observers.count(token)) continue;
            }
            (*observer)(n);
        }
    });
}

} // namespace detail

} // namespace qv::notify
