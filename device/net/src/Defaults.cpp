#include "QvSvcPCWIFI/Defaults.h"

#include <qv/Paths.h>
#include <qv/plist/QtPlist.h>

#include <QFile>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

std::mutex g_defaultsMutex;
std::unique_ptr<QvSvcPCWIFIDefaults> g_PCWIFIDefaults;
QVariantMap g_overrides;

std::mutex g_providerMutex;
QvSvcPCWIFIHostInfo::InterfaceProvider g_provider;

} // namespace

QVariantMap QvSvcPCWIFIDefaults::builtInDefaults() {
    QVariantMap d;
    d.insert(qvpcwifi::keys::kPortOfReceive4Host, 55264);
    d.insert(qvpcwifi::keys::kPortOfSearchScanner, 52217);
    d.insert(qvpcwifi::keys::kUseIFVersion, qvpcwifi::kForWiFiTool ? 5 : 256);
    d.insert(qvpcwifi::keys::kMaxTransferSizeOfRead, 0x300000);
    d.insert(qvpcwifi::keys::kMaxTransferSizeOfMutualRead, 0x20000);
    d.insert(qvpcwifi::keys::kTransferModeOfRead, 2);
    d.insert(qvpcwifi::keys::kNotKeepAliveNGCheckDebug, false);
    return d;
}

QString QvSvcPCWIFIDefaults::resourcePath() {
    return QString::fromStdString(
        qv::paths::joinPath(qv::paths::resourceDir("QvSvcPCWIFIFrmwk"), "QvSvcPCWIFIDefaults.plist"));
}

QvSvcPCWIFIDefaults::QvSvcPCWIFIDefaults() {
    _dictPlistContents = builtInDefaults();
    const QString path = resourcePath();
    if (QFile::exists(path)) {
        const QVariant list = qv::plist::readPlist(path);
        if (list.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = list.toMap();
            for (auto it = map.begin(); it != map.end(); ++it)
                _dictPlistContents.insert(it.key(), it.value());
        }
    }
    for (auto it = g_overrides.begin(); it != g_overrides.end(); ++it)
        _dictPlistContents.insert(it.key(), it.value());
}

QvSvcPCWIFIDefaults& QvSvcPCWIFIDefaults::standardUserDefaults() {
    std::lock_guard lock(g_defaultsMutex);
    if (!g_PCWIFIDefaults) g_PCWIFIDefaults.reset(new QvSvcPCWIFIDefaults());
    return *g_PCWIFIDefaults;
}

void QvSvcPCWIFIDefaults::standardUserDefaultsClose() {
    // The object stays valid for threads that still hold a reference: it is kept until replaced.
    std::lock_guard lock(g_defaultsMutex);
    static std::vector<std::unique_ptr<QvSvcPCWIFIDefaults>> retired;
    if (g_PCWIFIDefaults) retired.push_back(std::move(g_PCWIFIDefaults));
    if (retired.size() > 8) retired.erase(retired.begin());
}

void QvSvcPCWIFIDefaults::setOverrides(const QVariantMap& overrides) {
    {
        std::lock_guard lock(g_defaultsMutex);
        g_overrides = overrides;
    }
    standardUserDefaultsClose();
}

std::optional<QString> QvSvcPCWIFIDefaults::stringForKey(const QString& key) const {
    if (key.isEmpty()) return std::nullopt;
    const auto it = _dictPlistContents.constFind(key);
    if (it == _dictPlistContents.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

int QvSvcPCWIFIDefaults::intForKey(const QString& key) const {
    if (key.isEmpty()) return 0;
    const auto it = _dictPlistContents.constFind(key);
    if (it == _dictPlistContents.constEnd()) return 0;
    return int(qv::plist::variantAsInteger(*it).value_or(0));
}

bool QvSvcPCWIFIDefaults::boolForKey(const QString& key) const {
    if (key.isEmpty()) return false;
    const auto it = _dictPlistContents.constFind(key);
    if (it == _dictPlistContents.constEnd()) return false;
    return qv::plist::variantAsBool(*it).value_or(false);
}

// ---------------------------------------------------------------------------------------------------

namespace qvpcwifi {

QString ipv4Text(uint32_t a) {
    return QString::asprintf("%u.%u.%u.%u", (a >> 24) & 0xFF, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
}

QString macTextUpper(const uint8_t* m) {
    return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
}

QString macTextLower(const uint8_t* m) {
    return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
}

void parseMacText(const QString& text, uint8_t* out) {
    std::memset(out, 0, 6);
    const QStringList parts = text.split(':');
    for (int i = 0; i < 6 && i < parts.size(); ++i) {
        bool ok = false;
        const uint v = parts[i].toUInt(&ok, 16);
        out[i] = ok ? uint8_t(v) : 0;
    }
}

bool parseIPv4Parts(const QString& text, uint8_t* out) {
    std::memset(out, 0, 4);
    const QStringList parts = text.split('.');
    if (parts.size() < 4) return false;
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(parts[i].toLongLong());
    return true;
}

} // namespace qvpcwifi

void QvSvcPCWIFIHostInfo::setInterfaceProvider(InterfaceProvider provider) {
    std::lock_guard lock(g_providerMutex);
    g_provider = std::move(provider);
}

std::optional<std::vector<QvSvcPCWIFIInterfaceEntry>> QvSvcPCWIFIHostInfo::systemInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        std::fprintf(stderr, "socket error: %s\n", std::strerror(errno));
        return std::nullopt;
    }
    std::vector<QvSvcPCWIFIInterfaceEntry> out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || !a->ifa_name) continue;
        QvSvcPCWIFIInterfaceEntry e;
        e.name = QString::fromUtf8(a->ifa_name);
        e.up = (a->ifa_flags & IFF_UP) != 0;
        e.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        e.broadcast = (a->ifa_flags & IFF_BROADCAST) != 0;
        if (a->ifa_addr->sa_family == AF_INET) {
            e.isIPv4 = true;
            e.ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        } else if (a->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            if (ll->sll_halen == 6) {
                std::memcpy(e.mac.data(), ll->sll_addr, 6);
                e.hasMac = true;
            }
        } else {
            continue;
        }
        out.push_back(e);
    }
    freeifaddrs(list);
    return out;
}

bool QvSvcPCWIFIHostInfo::isVirtualInterfaceName(const QString& name) {
    static const char* const prefixes[] = {"docker",  "veth",    "br",        "virbr", "lxc",    "lxd",
                                           "cni",     "flannel", "cali",      "vxlan", "tun",    "tap",
                                           "wg",      "ppp",     "tailscale", "zt",    "podman", "vmnet",
                                           "vboxnet", "ip6tnl",  "sit",       "gre",   "ipip"};
    for (const char* p : prefixes)
        if (name.startsWith(QLatin1String(p))) return true;
    return false;
}

int QvSvcPCWIFIHostInfo::chooseLanEntry(const std::vector<QvSvcPCWIFIInterfaceEntry>& entries,
                                        const QString& pinned) {
    QString previous;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (!e.isIPv4) continue;
        const QString name = e.name.section(':', 0, 0);
        if (name == previous) continue; // an alias right after its interface counts once
        previous = name;
        if (!e.up || e.ipv4 == 0 || e.ipv4 == 0x7F000001) continue;
        if (!pinned.isEmpty()) {
            if (name == pinned) return int(i);
            continue;
        }
        if (e.loopback || !e.broadcast || isVirtualInterfaceName(name)) continue;
        return int(i);
    }
    return -1;
}

void QvSvcPCWIFIHostInfo::renewAllProperty() {
    QMutexLocker locker(&_lock);
    wlanIPAddress_.reset();
    wlanMACAddress_.reset();
    InterfaceProvider provider;
    {
        std::lock_guard lock(g_providerMutex);
        provider = g_provider;
    }
    const auto entries = provider ? provider() : systemInterfaces();
    if (!entries) return;
    const QString pinned = QvSvcPCWIFIDefaults::standardUserDefaults()
                               .stringForKey(qvpcwifi::keys::kLanInterfaceName)
                               .value_or(QString());
    const int chosen = chooseLanEntry(*entries, pinned);
    if (chosen < 0) return;
    const auto& e = (*entries)[size_t(chosen)];
    wlanIPAddress_ = qvpcwifi::ipv4Text(e.ipv4);
    const QString name = e.name.section(':', 0, 0);
    for (const auto& m : *entries) {
        if (!m.isIPv4 && m.hasMac && m.name.section(':', 0, 0) == name) {
            wlanMACAddress_ = qvpcwifi::macTextUpper(m.mac.data());
            break;
        }
    }
}

std::optional<QString> QvSvcPCWIFIHostInfo::getLanIPAddress() const {
    QMutexLocker locker(&_lock);
    return wlanIPAddress_;
}

std::optional<QString> QvSvcPCWIFIHostInfo::getLanMACAddress() const {
    QMutexLocker locker(&_lock);
    return wlanMACAddress_;
}
