#include "qv/testing/FakeSystemServices.h"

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
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

namespace qv::testing {

namespace {

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;

constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kObjectManager[] = "org.freedesktop.DBus.ObjectManager";

} // namespace

} // namespace qv::testing

// The macro has to stand at global scope and before the first QVariant::fromValue of these types,
// which is why the namespace is closed and reopened around it.
Q_DECLARE_METATYPE(qv::testing::InterfaceMap)
Q_DECLARE_METATYPE(qv::testing::ManagedObjects)

namespace qv::testing {

// The objects of one service: path -> interface -> properties, read by the serving thread and
// changed by the test under one mutex.
class FakeObjectService : public QDBusVirtualObject {
public:
    // Returns only after the serving thread has tried to register, so isValid() is final once
    // construction ends. With no bus address no thread is started and isValid() stays false, while
    // the setters still just store their tables.
    FakeObjectService(QString service, QString root)
        : m_service(std::move(service)), m_root(std::move(root)) {
        // Qt D-Bus can marshal these nested maps only once they are registered. Both the replies
        // and the qdbus_cast of a join's settings depend on it.
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ManagedObjects>();
        const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        if (address.isEmpty()) return;
        // The service name is part of the connection name, so the BlueZ and NetworkManager fakes
        // can each hold a connection in one process.
        m_connectionName = QStringLiteral("qv-fake-%1").arg(m_service);
        m_thread.reset(QThread::create([this, busAddress = QString::fromUtf8(address)] {
            QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
            // The checks run left to right and stop at the first failure. The service name is
            // claimed last, so the handler is already in place when a client can first see the
            // name.
            const bool ok = bus.isConnected() &&
                            bus.registerVirtualObject(m_root, this, QDBusConnection::SubPath) &&
                            bus.registerService(m_service);
            {
                // Both flags change under one lock, so the constructor cannot wake on m_ready and
                // then read an old m_valid.
                std::lock_guard lock(m_mutex);
                m_valid = ok;
                m_ready = true;
            }
            m_changed.notify_all();
            QEventLoop loop; // ended by QThread::quit()
            loop.exec();
            // Runs once the loop has ended, still on the serving thread that opened the
            // connection.
            bus.unregisterService(m_service);
            bus.unregisterObject(m_root, QDBusConnection::UnregisterTree);
            QDBusConnection::disconnectFromBus(m_connectionName);
        }));
        // The bus delivers calls on the object's own thread, which a caller blocked in a call never is.
        moveToThread(m_thread.get());
        m_thread->start();
        std::unique_lock lock(m_mutex);
        // The predicate covers the case where the thread finishes registering before this wait
        // begins, when the notification alone would be missed.
        m_changed.wait(lock, [this] { return m_ready; });
    }

    // Waiting for the thread keeps the tables, the mutex and the names alive until it has
    // withdrawn the service and closed its connection.
    ~FakeObjectService() override {
        if (m_thread) {
            m_thread->quit();
            m_thread->wait();
        }
    }

    bool isValid() const {
        std::lock_guard lock(m_mutex);
        return m_valid;
    }

    // Replaces the whole set in one step, so a call sees either the old objects or the new ones,
    // never a mix.
    void setObjects(std::map<QString, InterfaceMap> objects) {
        std::lock_guard lock(m_mutex);
        m_objects = std::move(objects);
    }

    // Methods answered besides the object manager and the properties: by path, interface and
    // member, the reply (or error) to the call (called on the serving thread, unlocked).
    using Method = std::function<QDBusMessage(const QDBusMessage&)>;
    void setMethods(std::map<std::tuple<QString, QString, QString>, Method> methods) {
        std::lock_guard lock(m_mutex);
        m_methods = std::move(methods);
    }

    QString introspect(const QString&) const override { return {}; }

    // Tries the object manager at the root path first, then the method table, then Get and GetAll
    // on stored properties, and answers anything else with an UnknownMethod error. Only messages
    // that are not method calls are left unhandled. Each branch copies what it needs and unlocks
    // before sending.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        std::unique_lock lock(m_mutex);
        const QString path = message.path();
        const QString member = message.member();
        if (message.interface() == QLatin1String(kObjectManager) &&
            member == QLatin1String("GetManagedObjects") && path == m_root) {
            // Keys become QDBusObjectPath here because the object manager's reply carries object
            // paths, while the stored map uses plain strings.
            ManagedObjects all;
            for (const auto& [p, interfaces] : m_objects)
                all.insert(QDBusObjectPath(p), interfaces);
            lock.unlock();
            connection.send(message.createReply(QVariant::fromValue(all)));
            return true;
        }
        const auto method = m_methods.find({path, message.interface(), member});
        if (method != m_methods.end()) {
            // The copy and the unlock are both needed. A join handler calls publish(), which
            // replaces m_methods and would destroy the function while it runs, and which locks
            // this same non-recursive mutex through the setters.
            const Method run = method->second;
            lock.unlock();
            connection.send(run(message));
            return true;
        }
        const auto object = m_objects.find(path);
        if (message.interface() == QLatin1String(kProperties) && object != m_objects.end()) {
            const QList<QVariant> args = message.arguments();
            const InterfaceMap& interfaces = object->second;
            const QString interface = args.value(0).toString();
            // An interface the object does not list falls through to the error reply, but a listed
            // one with no properties gets an empty map.
            if (member == QLatin1String("GetAll") && interfaces.contains(interface)) {
                const QVariantMap properties = interfaces.value(interface);
                lock.unlock();
                connection.send(message.createReply(QVariant::fromValue(properties)));
                return true;
            }
            // value() gives an empty map for an unknown interface, so a missing interface and a
            // missing property both end in the error reply.
            if (member == QLatin1String("Get") &&
                interfaces.value(interface).contains(args.value(1).toString())) {
                const QVariant value = interfaces.value(interface).value(args.value(1).toString());
                lock.unlock();
                // Get returns a D-Bus variant, so the value is wrapped; unwrapped, the reply would
                // carry the bare type and a different signature.
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
                return true;
            }
        }
        lock.unlock();
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                 QStringLiteral("The stand-in does not answer %1.%2 on %3")
                                                     .arg(message.interface(), member, path)));
        return true;
    }

private:
    // These two are const and the connection name is set before the thread starts, so the serving
    // thread reads them without the mutex.
    const QString m_service;
    const QString m_root;
    QString m_connectionName;
    std::unique_ptr<QThread> m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_valid = false;
    std::map<QString, InterfaceMap> m_objects;
    std::map<std::tuple<QString, QString, QString>, Method> m_methods;
};

// ---- BlueZ

FakeBluez::FakeBluez()
    : m_service(std::make_unique<FakeObjectService>(QStringLiteral("org.bluez"), QStringLiteral("/"))) {
    setAdapter(true);
}

// Defined here because destroying the unique_ptr needs the complete FakeObjectService type.
FakeBluez::~FakeBluez() = default;

bool FakeBluez::isValid() const {
    return m_service->isValid();
}

// No value means no adapter: only /org/bluez remains. True or false publishes the adapter with
// that Powered state. Each call replaces the whole object set.
void FakeBluez::setAdapter(std::optional<bool> powered) {
    std::map<QString, InterfaceMap> objects;
    objects[QStringLiteral("/org/bluez")] = {{QStringLiteral("org.bluez.AgentManager1"), {}}};
    if (powered)
        objects[QString::fromLatin1(kAdapterPath)] = {
            {QStringLiteral("org.bluez.Adapter1"),
             {{QStringLiteral("Address"), QStringLiteral("00:11:22:33:44:55")},
              {QStringLiteral("Name"), QStringLiteral("test-adapter")},
              {QStringLiteral("Powered"), *powered}}},
            {QString::fromLatin1(kProperties), {}}};
    m_service->setObjects(std::move(objects));
}

// ---- NetworkManager

namespace {

constexpr char kNmPath[] = "/org/freedesktop/NetworkManager";
constexpr char kNmDevice[] = "/org/freedesktop/NetworkManager/Devices/1";
constexpr char kNmAccessPoint[] = "/org/freedesktop/NetworkManager/AccessPoint/1";

// Builds the manager, its one device and, when joined, one access point. With wifi, radio on and
// ssid "home", the manager State is 70 and the device State 100. Without an ssid they are 20 and
// 30, and with the radio off 20 and 20. Without wifi the device is eth0, with 20 and 30 whatever
// the radio says.
std::map<QString, InterfaceMap> networkObjects(bool wifi, bool radioOn, const QByteArray& ssid) {
    std::map<QString, InterfaceMap> objects;
    const QList<QDBusObjectPath> devices{QDBusObjectPath(QString::fromLatin1(kNmDevice))};
    objects[QString::fromLatin1(kNmPath)] = {
        {QStringLiteral("org.freedesktop.NetworkManager"),
         {{QStringLiteral("Devices"), QVariant::fromValue(devices)},
          {QStringLiteral("AllDevices"), QVariant::fromValue(devices)},
          {QStringLiteral("WirelessEnabled"), radioOn},
          {QStringLiteral("WirelessHardwareEnabled"), true},
          {QStringLiteral("NetworkingEnabled"), true},
          {QStringLiteral("State"), uint(wifi && radioOn && !ssid.isEmpty() ? 70 : 20)},
          {QStringLiteral("Version"), QStringLiteral("1.42.4")}}}};
    const bool joined = wifi && radioOn && !ssid.isEmpty();
    QVariantMap device{{QStringLiteral("Interface"), wifi ? QStringLiteral("wlan0") : QStringLiteral("eth0")},
                       {QStringLiteral("DeviceType"), uint(wifi ? 2 : 1)},
                       {QStringLiteral("State"), uint(!radioOn && wifi ? 20
                                                      : joined         ? 100
                                                                       : 30)},
                       {QStringLiteral("Managed"), true},
                       {QStringLiteral("Real"), true}};
    InterfaceMap deviceInterfaces{{QStringLiteral("org.freedesktop.NetworkManager.Device"), device}};
    if (wifi) {
        // A D-Bus object path cannot be empty, so "/" stands for no active access point.
        const QDBusObjectPath ap(joined ? QString::fromLatin1(kNmAccessPoint) : QStringLiteral("/"));
        QList<QDBusObjectPath> aps;
        if (joined) aps << ap;
        deviceInterfaces.insert(QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless"),
                                {{QStringLiteral("ActiveAccessPoint"), QVariant::fromValue(ap)},
                                 {QStringLiteral("AccessPoints"), QVariant::fromValue(aps)},
                                 {QStringLiteral("HwAddress"), QStringLiteral("02:00:00:00:00:01")}});
        if (joined)
            objects[QString::fromLatin1(kNmAccessPoint)] = {
                {QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"),
                 {{QStringLiteral("Ssid"), ssid},
                  {QStringLiteral("Strength"), QVariant::fromValue(uchar(80))}}}};
    } else {
        deviceInterfaces.insert(QStringLiteral("org.freedesktop.NetworkManager.Device.Wired"),
                                {{QStringLiteral("HwAddress"), QStringLiteral("02:00:00:00:00:02")}});
    }
    objects[QString::fromLatin1(kNmDevice)] = deviceInterfaces;
    return objects;
}

} // namespace

namespace {

constexpr char kNmSettings[] = "/org/freedesktop/NetworkManager/Settings";

// Index 0 gives AccessPoint/1, the path networkObjects() uses for its joined access point, so
// publish() overwrites that entry instead of leaving a stray one.
QString accessPointPath(int i) {
    return QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/%1").arg(i + 1);
}

} // namespace

// The root lies above both the manager and its settings objects, so a single registration serves
// them all; GetManagedObjects is answered on that root path.
FakeNetworkManager::FakeNetworkManager()
    : m_service(std::make_unique<FakeObjectService>(QStringLiteral("org.freedesktop.NetworkManager"),
                                                    QStringLiteral("/org/freedesktop"))) {
    setNoWifi();
}

FakeNetworkManager::~FakeNetworkManager() = default;

bool FakeNetworkManager::isValid() const {
    return m_service->isValid();
}

// Clearing the method table means that joining, disconnecting and listing saved connections get
// the UnknownMethod error.
void FakeNetworkManager::setNoWifi() {
    m_service->setObjects(networkObjects(false, true, {}));
    m_service->setMethods({});
}

void FakeNetworkManager::setWifi(bool radioOn, const QByteArray& ssid) {
    m_service->setObjects(networkObjects(true, radioOn, ssid));
    m_service->setMethods({});
}

// The joined network, if it has an ssid, takes index 0 and the others follow; an empty ssid means
// none is joined. The lock is released before publish(), which takes it again.
void FakeNetworkManager::setWifi(const Network& joined, const QList<Network>& others) {
    {
        std::lock_guard lock(m_mutex);
        m_networks.clear();
        if (!joined.ssid.isEmpty()) m_networks << joined;
        m_networks << others;
        m_joined = joined.ssid.isEmpty() ? -1 : 0;
    }
    publish();
}

// Rebuilds both service tables from a snapshot of the network list. It is called by the setters on
// the test's thread and by the join and disconnect handlers on the serving thread, so callers must
// not hold m_mutex.
void FakeNetworkManager::publish() {
    QList<Network> seen;
    int joinedIndex = -1;
    {
        std::lock_guard lock(m_mutex);
        seen = m_networks;
        joinedIndex = m_joined;
    }
    // An empty ssid tells networkObjects() that nothing is joined, so the wifi device gets State
    // 30 instead of 100.
    const QByteArray joinedSsid = joinedIndex >= 0 ? seen[joinedIndex].ssid : QByteArray();
    std::map<QString, InterfaceMap> objects = networkObjects(true, true, joinedSsid);
    QList<QDBusObjectPath> aps;
    for (int i = 0; i < seen.size(); ++i) {
        const Network& n = seen[i];
        aps << QDBusObjectPath(accessPointPath(i));
        objects[accessPointPath(i)] = {{QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"),
                                        {{QStringLiteral("Ssid"), n.ssid},
                                         {QStringLiteral("Flags"), n.flags},
                                         {QStringLiteral("WpaFlags"), n.wpaFlags},
                                         {QStringLiteral("RsnFlags"), n.rsnFlags},
                                         {QStringLiteral("HwAddress"), n.bssid},
                                         {QStringLiteral("Strength"), QVariant::fromValue(uchar(80))}}}};
    }
    // networkObjects() was called with wifi on, so this entry exists. Its access point list holds
    // at most the joined one and is replaced by the full list here.
    QVariantMap& wireless = objects[QString::fromLatin1(kNmDevice)]
                                   [QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless")];
    wireless[QStringLiteral("AccessPoints")] = QVariant::fromValue(aps);
    wireless[QStringLiteral("ActiveAccessPoint")] = QVariant::fromValue(
        QDBusObjectPath(joinedIndex < 0 ? QStringLiteral("/") : accessPointPath(joinedIndex)));
    m_service->setObjects(std::move(objects));

    // The saved connections: their settings and secrets, answered as NetworkManager's settings
    // service does (kept out of the managed objects, which the tool's reads never need); joining
    // and leaving a network.
    std::map<std::tuple<QString, QString, QString>, FakeObjectService::Method> methods;
    QList<QDBusObjectPath> connections;
    const QString connectionInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
    for (int i = 0; i < seen.size(); ++i) {
        // Copied because the handlers below capture it and outlive the snapshot.
        const Network n = seen[i];
        // No passphrase means no saved connection; an empty one means a saved connection without a
        // stored secret. Numbers follow the list index, so if only the first and third networks
        // are saved their paths end in 1 and 3.
        if (!n.passphrase) continue;
        const QString path = QStringLiteral("%1/%2").arg(QString::fromLatin1(kNmSettings)).arg(i + 1);
        connections << QDBusObjectPath(path);
        methods[{path, connectionInterface, QStringLiteral("GetSettings")}] = [n](const QDBusMessage& call) {
            InterfaceMap settings{{QStringLiteral("802-11-wireless"), {{QStringLiteral("ssid"), n.ssid}}}};
            return call.createReply(QVariant::fromValue(settings));
        };
        methods[{path, connectionInterface, QStringLiteral("GetSecrets")}] = [this,
                                                                              n](const QDBusMessage& call) {
            // Counts each request, including those answered with an empty map.
            ++m_secretRequests;
            InterfaceMap secrets;
            if (!n.passphrase->isEmpty())
                secrets[QStringLiteral("802-11-wireless-security")] = {
                    {QStringLiteral("psk"), *n.passphrase}};
            return call.createReply(QVariant::fromValue(secrets));
        };
    }
    methods[{QString::fromLatin1(kNmSettings), QStringLiteral("org.freedesktop.NetworkManager.Settings"),
             QStringLiteral("ListConnections")}] = [connections](const QDBusMessage& call) {
        return call.createReply(QVariant::fromValue(connections));
    };
    methods[{QString::fromLatin1(kNmPath), QStringLiteral("org.freedesktop.NetworkManager"),
             QStringLiteral("AddAndActivateConnection")}] = [this](const QDBusMessage& call) {
        // A call without arguments gives an empty map, hence an empty ssid and psk, and goes
        // through the same matching.
        const InterfaceMap settings = qdbus_cast<InterfaceMap>(call.arguments().value(0));
        const QByteArray ssid =
            settings.value(QStringLiteral("802-11-wireless")).value(QStringLiteral("ssid")).toByteArray();
        const QString psk = settings.value(QStringLiteral("802-11-wireless-security"))
                                .value(QStringLiteral("psk"))
                                .toString();
        bool joined = false;
        {
            std::lock_guard lock(m_mutex);
            // Logged before matching, so refused attempts appear in joinAttempts() too.
            m_joins << ssid;
            for (int i = 0; i < m_networks.size(); ++i) {
                const Network& n = m_networks[i];
                // A network without an accepted passphrase matches only an empty psk. For two
                // networks named "cafe" that accept "a" and "b", a join with "b" skips the first
                // and picks the second. If nothing matches, the previous join stays as it was.
                if (n.ssid != ssid || n.accepts.value_or(QString()) != psk) continue;
                m_joined = i;
                joined = true;
                break;
            }
        }
        if (!joined)
            return call.createErrorReply(QStringLiteral("org.freedesktop.NetworkManager.Device.Error"),
                                         QStringLiteral("The network refused the connection."));
        // Publishing before the reply is sent lets a client that reads the state after its reply
        // find the new access point active.
        publish();
        // The list makes two separate reply arguments, not one array. Both paths are fixed,
        // whichever network was joined.
        return call.createReply(QVariantList{QVariant::fromValue(QDBusObjectPath(QStringLiteral(
                                                 "/org/freedesktop/NetworkManager/Settings/99"))),
                                             QVariant::fromValue(QDBusObjectPath(QStringLiteral(
                                                 "/org/freedesktop/NetworkManager/ActiveConnection/1")))});
    };
    // The network list is kept, so the network left can be joined again. The leave is counted even
    // when none was joined.
    methods[{QString::fromLatin1(kNmDevice), QStringLiteral("org.freedesktop.NetworkManager.Device"),
             QStringLiteral("Disconnect")}] = [this](const QDBusMessage& call) {
        {
            std::lock_guard lock(m_mutex);
            m_joined = -1;
            ++m_leaves;
        }
        publish();
        return call.createReply();
    };
    m_service->setMethods(std::move(methods));
}

// Returns a copy in order of arrival; the lock is needed because joins are appended on the serving
// thread.
QList<QByteArray> FakeNetworkManager::joinAttempts() const {
    std::lock_guard lock(m_mutex);
    return m_joins;
}

int FakeNetworkManager::leaves() const {
    std::lock_guard lock(m_mutex);
    return m_leaves;
}

QByteArray FakeNetworkManager::joinedSsid() const {
    std::lock_guard lock(m_mutex);
    return m_joined >= 0 ? m_networks[m_joined].ssid : QByteArray();
}

// Finds the joined network by ssid. An empty or unlisted ssid leaves none joined, and among
// entries with the same ssid the last one is taken.
void FakeNetworkManager::setVisible(const QList<Network>& networks, const QByteArray& joined) {
    {
        std::lock_guard lock(m_mutex);
        m_networks = networks;
        m_joined = -1;
        for (int i = 0; i < networks.size(); ++i)
            if (!joined.isEmpty() && networks[i].ssid == joined) m_joined = i;
    }
    publish();
}

int FakeNetworkManager::secretRequests() const {
    return m_secretRequests;
}

} // namespace qv::testing
