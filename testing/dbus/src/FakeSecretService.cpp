/*
 * Answers the secret store's calls through one virtual object registered for the root path and all
 * below it; the reply is chosen from the path, interface and member of the call. Items live in a
 * map keyed by a number that also ends their bus path, so a path leads back to its item without a
 * bus object for each. Calls are served on one thread while the test reads from another, so both
 * sides go through one mutex. The bus address is read from the environment at construction, so
 * ensureSessionBus has to come first.
 */
#include "qv/testing/FakeSecretService.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QThread>

#include <condition_variable>
#include <map>
#include <mutex>

namespace qv::testing {

namespace {

constexpr char kService[] = "org.freedesktop.secrets";
constexpr char kRoot[] = "/org/freedesktop/secrets";
constexpr char kCollection[] = "/org/freedesktop/secrets/collection/login";
constexpr char kDefaultAlias[] = "/org/freedesktop/secrets/aliases/default";
constexpr char kItemPrefix[] = "/org/freedesktop/secrets/collection/login/";
constexpr char kSessionPrefix[] = "/org/freedesktop/secrets/session/";
constexpr char kServiceInterface[] = "org.freedesktop.Secret.Service";
constexpr char kCollectionInterface[] = "org.freedesktop.Secret.Collection";
constexpr char kItemInterface[] = "org.freedesktop.Secret.Item";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

} // namespace

using StringMap = QMap<QString, QString>;

// A secret as the bus carries it: (session, parameters, value, content type).
struct WireSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

using SecretMap = QMap<QDBusObjectPath, WireSecret>;

} // namespace qv::testing

Q_DECLARE_METATYPE(qv::testing::StringMap)
Q_DECLARE_METATYPE(qv::testing::WireSecret)
Q_DECLARE_METATYPE(qv::testing::SecretMap)

namespace qv::testing {

// The field order is the wire format, so the reading operator below has to keep to the same one.
QDBusArgument& operator<<(QDBusArgument& arg, const WireSecret& s) {
    arg.beginStructure();
    arg << s.session << s.parameters << s.value << s.contentType;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, WireSecret& s) {
    arg.beginStructure();
    arg >> s.session >> s.parameters >> s.value >> s.contentType;
    arg.endStructure();
    return arg;
}

namespace {

// True when every pair of the query is among the attributes; further attributes do not matter, and
// an empty query matches any item.
bool matches(const StringMap& attributes, const StringMap& query) {
    // value() gives an empty string for a missing key, so contains() is what tells a missing
    // attribute from one stored empty.
    for (auto it = query.constBegin(); it != query.constEnd(); ++it)
        if (attributes.value(it.key()) != it.value() || !attributes.contains(it.key())) return false;
    return true;
}

} // namespace

class SecretObjects : public QDBusVirtualObject {
public:
    SecretObjects() {
        // Qt can marshal and unpack these types only once they are registered, so this comes
        // before the bus is joined.
        qDBusRegisterMetaType<StringMap>();
        qDBusRegisterMetaType<WireSecret>();
        qDBusRegisterMetaType<SecretMap>();
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        if (address.isEmpty()) return;
        m_thread.reset(QThread::create([this, busAddress = QString::fromUtf8(address)] {
            QDBusConnection bus =
                QDBusConnection::connectToBus(busAddress, QStringLiteral("qv-fake-secrets"));
            const bool ok = bus.isConnected() &&
                            bus.registerVirtualObject(QLatin1String(kRoot), this, QDBusConnection::SubPath) &&
                            bus.registerService(QLatin1String(kService));
            {
                std::lock_guard lock(m_mutex);
                m_valid = ok;
                // Set on failure too, or the constructor would wait for ever; m_valid carries the
                // outcome.
                m_ready = true;
            }
            m_changed.notify_all();
            QEventLoop loop; // ended by QThread::quit()
            loop.exec();
            bus.unregisterService(QLatin1String(kService));
            bus.unregisterObject(QLatin1String(kRoot), QDBusConnection::UnregisterTree);
            QDBusConnection::disconnectFromBus(QStringLiteral("qv-fake-secrets"));
        }));
        // Calls are delivered on the object's own thread, which a caller blocked in a call never is.
        moveToThread(m_thread.get());
        m_thread->start();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready; });
    }

    ~SecretObjects() override {
        if (m_thread) {
            // The thread uses the mutex and the items, so it must have finished before the members
            // are destroyed.
            m_thread->quit();
            m_thread->wait();
        }
    }

    bool isValid() const {
        std::lock_guard lock(m_mutex);
        return m_valid;
    }

    std::vector<FakeSecretService::Item> items() const {
        std::lock_guard lock(m_mutex);
        std::vector<FakeSecretService::Item> out;
        for (const auto& [id, item] : m_items)
            out.push_back(item);
        return out;
    }

    void clear() {
        std::lock_guard lock(m_mutex);
        // The counters stay as they are, so an item stored afterwards does not get the path of a
        // cleared one.
        m_items.clear();
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        connection.send(answer(message));
        return true;
    }

private:
    // Builds the reply to one call with the mutex held throughout, so a call sees and changes the
    // items in one step. A call that no branch takes falls through to the error at the end, which
    // lets the caller fail at once instead of waiting for its time-out.
    QDBusMessage answer(const QDBusMessage& message) {
        const QString path = message.path(), member = message.member(), interface = message.interface();
        const QList<QVariant> args = message.arguments();
        std::lock_guard lock(m_mutex);
        if (interface == QLatin1String(kProperties)) return properties(message, path, args);
        if (path == QLatin1String(kRoot) && interface == QLatin1String(kServiceInterface)) {
            if (member == QLatin1String("OpenSession")) {
                if (args.value(0).toString() != QLatin1String("plain"))
                    return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                                    QStringLiteral("Only the plain session is offered."));
                // Only the counter is kept: the first session ends in 1, and Close below has
                // nothing to undo. The plain session negotiates nothing, so the output beside the
                // path is an empty string.
                const QDBusObjectPath session(QLatin1String(kSessionPrefix) + QString::number(++m_sessions));
                return message.createReply(
                    {QVariant::fromValue(QDBusVariant(QString())), QVariant::fromValue(session)});
            }
            if (member == QLatin1String("SearchItems")) {
                const StringMap query = qdbus_cast<StringMap>(args.value(0));
                QList<QDBusObjectPath> found;
                for (const auto& [id, item] : m_items)
                    if (matches(item.attributes, query)) found << itemPath(id);
                // The reply has two lists, unlocked and locked items; the second is empty because
                // no item here is ever locked.
                return message.createReply(
                    {QVariant::fromValue(found), QVariant::fromValue(QList<QDBusObjectPath>())});
            }
            if (member == QLatin1String("Unlock")) {
                const QList<QDBusObjectPath> objects = qdbus_cast<QList<QDBusObjectPath>>(args.value(0));
                // Whatever was asked for comes back as unlocked, and the path "/" says that no
                // prompt is needed.
                return message.createReply(
                    {QVariant::fromValue(objects), QVariant::fromValue(QDBusObjectPath("/"))});
            }
            if (member == QLatin1String("GetSecrets")) {
                const QList<QDBusObjectPath> objects = qdbus_cast<QList<QDBusObjectPath>>(args.value(0));
                const QDBusObjectPath session = qdbus_cast<QDBusObjectPath>(args.value(1));
                SecretMap secrets;
                for (const QDBusObjectPath& object : objects) {
                    const auto it = m_items.find(idOf(object.path()));
                    // An unknown item is left out rather than failing the call, so the map may be
                    // smaller than the request.
                    if (it == m_items.end()) continue;
                    secrets.insert(object,
                                   WireSecret{session, {}, it->second.secret, QStringLiteral("text/plain")});
                }
                return message.createReply(QVariant::fromValue(secrets));
            }
            if (member == QLatin1String("ReadAlias"))
                return message.createReply(QVariant::fromValue(QDBusObjectPath(
                    args.value(0).toString() == QLatin1String("default") ? kCollection : "/")));
        }
        if ((path == QLatin1String(kCollection) || path == QLatin1String(kDefaultAlias)) &&
            interface == QLatin1String(kCollectionInterface) && member == QLatin1String("CreateItem")) {
            const QVariantMap props = qdbus_cast<QVariantMap>(args.value(0));
            const WireSecret secret = qdbus_cast<WireSecret>(args.value(1));
            const bool replace = args.value(2).toBool();
            FakeSecretService::Item item;
            item.label = props.value(QStringLiteral("org.freedesktop.Secret.Item.Label")).toString();
            const QVariant attributes = props.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes"));
            // A map inside the property dictionary can arrive still in wire form, as a
            // QDBusArgument to be unpacked; a value that is already a map is taken as it is.
            item.attributes = attributes.canConvert<QDBusArgument>() ? qdbus_cast<StringMap>(attributes)
                                                                     : attributes.value<StringMap>();
            item.secret = secret.value;
            int id = 0;
            // Replacing needs exactly the same attributes, not a subset as in a search. The map is
            // walked in rising order, so the last of several equals is taken: with items 2 and 5
            // alike, 5 is overwritten. Without replace, equal items stand side by side.
            if (replace)
                for (const auto& [existing, old] : m_items)
                    if (old.attributes == item.attributes) id = existing;
            // Numbers start at 1 and are not reused, so 0 can mean none: after items 1 to 3,
            // deleting 3 and storing another gives 4.
            if (id == 0) id = ++m_lastItem;
            m_items[id] = item;
            return message.createReply(
                {QVariant::fromValue(itemPath(id)), QVariant::fromValue(QDBusObjectPath("/"))});
        }
        if (path.startsWith(QLatin1String(kItemPrefix)) && interface == QLatin1String(kItemInterface) &&
            member == QLatin1String("Delete")) {
            // Deleting an item that is gone erases nothing and is still answered as done, with no
            // prompt.
            m_items.erase(idOf(path));
            return message.createReply(QVariant::fromValue(QDBusObjectPath("/")));
        }
        if (path.startsWith(QLatin1String(kSessionPrefix)) && member == QLatin1String("Close"))
            return message.createReply();
        return message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
            QStringLiteral("The secret store's stand-in does not answer %1.%2 on %3")
                .arg(interface, member, path));
    }

    // Gathers the values of the path, then serves the member from them. The caller holds the
    // mutex, which is not recursive, so it must not be locked here again. GetAll on an unknown
    // path gives an empty map, while Get of an absent name, or any other member, ends in the
    // error.
    QDBusMessage properties(const QDBusMessage& message, const QString& path, const QList<QVariant>& args) {
        QVariantMap values;
        if (path == QLatin1String(kRoot)) {
            values.insert(QStringLiteral("Collections"),
                          QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kCollection)}));
        } else if (path == QLatin1String(kCollection) || path == QLatin1String(kDefaultAlias)) {
            QList<QDBusObjectPath> all;
            for (const auto& [id, item] : m_items)
                all << itemPath(id);
            values.insert(QStringLiteral("Items"), QVariant::fromValue(all));
            values.insert(QStringLiteral("Label"), QStringLiteral("Login"));
            values.insert(QStringLiteral("Locked"), false);
        } else if (const auto it = m_items.find(idOf(path)); it != m_items.end()) {
            values.insert(QStringLiteral("Label"), it->second.label);
            values.insert(QStringLiteral("Attributes"), QVariant::fromValue(it->second.attributes));
            values.insert(QStringLiteral("Locked"), false);
        }
        if (message.member() == QLatin1String("GetAll"))
            return message.createReply(QVariant::fromValue(values));
        // Get carries the interface and then the name, so the name is argument 1; the reply type
        // is a D-Bus variant, hence the wrapping.
        if (message.member() == QLatin1String("Get") && values.contains(args.value(1).toString()))
            return message.createReply(
                QVariant::fromValue(QDBusVariant(values.value(args.value(1).toString()))));
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                        QStringLiteral("No such property on %1").arg(path));
    }

    static QDBusObjectPath itemPath(int id) {
        return QDBusObjectPath(QLatin1String(kItemPrefix) + QString::number(id));
    }
    // The reverse of itemPath: a path ending in /login/7 gives 7. The collection's own path, or an
    // ending that is no number, gives 0, which no item has.
    static int idOf(const QString& path) {
        if (!path.startsWith(QLatin1String(kItemPrefix))) return 0;
        return path.mid(int(qstrlen(kItemPrefix))).toInt();
    }

    std::unique_ptr<QThread> m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_valid = false;
    int m_sessions = 0;
    int m_lastItem = 0;
    std::map<int, FakeSecretService::Item> m_items;
};

struct FakeSecretService::Impl {
    SecretObjects objects;
};

FakeSecretService::FakeSecretService() : d(std::make_unique<Impl>()) {}
FakeSecretService::~FakeSecretService() = default;

bool FakeSecretService::isValid() const {
    return d->objects.isValid();
}

std::vector<FakeSecretService::Item> FakeSecretService::items() const {
    return d->objects.items();
}

// Searches a copy taken under the mutex, in the order of the item numbers, so the lowest-numbered
// match answers. An item stored with an empty secret looks the same as no item.
QByteArray FakeSecretService::secretOf(const QMap<QString, QString>& attributes) const {
    for (const Item& item : items())
        if (matches(item.attributes, attributes)) return item.secret;
    return {};
}

void FakeSecretService::clear() {
    d->objects.clear();
}

} // namespace qv::testing
