#include "qv/wlan/Wlan.h"

#include "qv/LogSink.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <chrono>
#include <thread>

#undef signals
#include <NetworkManager.h>

using SettingsMap = QMap<QString, QVariantMap>;
Q_DECLARE_METATYPE(SettingsMap)

namespace qv::wlan {

namespace {

NMClient* newClient() {
    GError* error = nullptr;
    NMClient* client = nm_client_new(nullptr, &error);
    if (!client) {
        QV_PLATFORM_LOG_WARN("NetworkManager cannot be asked for the Wi-Fi state: %s",
                             error ? error->message : "no client");
        if (error) g_error_free(error);
    }
    return client;
}

NMDeviceWifi* firstWifiDevice(NMClient* client) {
    const GPtrArray* devices = nm_client_get_devices(client);
    for (guint i = 0; devices && i < devices->len; ++i) {
        NMDevice* device = NM_DEVICE(g_ptr_array_index(devices, i));
        if (NM_IS_DEVICE_WIFI(device)) return NM_DEVICE_WIFI(device);
    }
    return nullptr;
}

QByteArray ssidOf(NMAccessPoint* ap) {
    GBytes* ssid = ap ? nm_access_point_get_ssid(ap) : nullptr;
    if (!ssid) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(ssid, &size));
    return QByteArray(data, qsizetype(size));
}

Security securityOf(NMAccessPoint* ap) {
    const guint flags = nm_access_point_get_flags(ap);
    const guint wpa = nm_access_point_get_wpa_flags(ap);
    const guint rsn = nm_access_point_get_rsn_flags(ap);
    if (wpa == NM_802_11_AP_SEC_NONE && rsn == NM_802_11_AP_SEC_NONE)
        return (flags & NM_802_11_AP_FLAGS_PRIVACY) ? Security::Wep : Security::None;
    if ((wpa | rsn) & NM_802_11_AP_SEC_KEY_MGMT_802_1X) return Security::Other;
    const bool wpaPsk = wpa & NM_802_11_AP_SEC_KEY_MGMT_PSK;
    const bool rsnPsk = rsn & NM_802_11_AP_SEC_KEY_MGMT_PSK;
    if (rsn & NM_802_11_AP_SEC_KEY_MGMT_SAE)
        return rsnPsk || wpaPsk ? Security::Other : Security::Wpa3Personal;
    if (wpaPsk && rsnPsk) return Security::WpaWpa2Personal;
    if (wpaPsk) return Security::WpaPersonal;
    if (rsnPsk) return Security::Wpa2Personal;
    return Security::Other;
}

constexpr char kNmService[] = "org.freedesktop.NetworkManager";

// The D-Bus path of the first Wi-Fi device; empty without one.
QString wifiDevicePath() {
    QString path;
    if (NMClient* client = newClient()) {
        if (NMDeviceWifi* wifi = firstWifiDevice(client))
            path = QString::fromLatin1(nm_object_get_path(NM_OBJECT(wifi)));
        g_object_unref(client);
    }
    return path;
}

} // namespace

WifiState wifiState() {
    WifiState state;
    GError* error = nullptr;
    NMClient* client = nm_client_new(nullptr, &error);
    if (!client) {
        QV_PLATFORM_LOG_WARN("NetworkManager cannot be asked for the Wi-Fi state: %s",
                             error ? error->message : "no client");
        if (error) g_error_free(error);
        return state;
    }
    const bool radio =
        nm_client_wireless_get_enabled(client) && nm_client_wireless_hardware_get_enabled(client);
    const GPtrArray* devices = nm_client_get_devices(client);
    for (guint i = 0; devices && i < devices->len; ++i) {
        NMDevice* device = NM_DEVICE(g_ptr_array_index(devices, i));
        if (!NM_IS_DEVICE_WIFI(device)) continue;
        if (!state.hasInterface) {
            state.hasInterface = true;
            state.poweredOn = radio && nm_device_get_state(device) > NM_DEVICE_STATE_UNAVAILABLE;
        }
        NMAccessPoint* ap = nm_device_wifi_get_active_access_point(NM_DEVICE_WIFI(device));
        GBytes* ssid = ap ? nm_access_point_get_ssid(ap) : nullptr;
        if (!ssid) continue;
        gsize size = 0;
        const auto* data = static_cast<const guint8*>(g_bytes_get_data(ssid, &size));
        if (char* text = nm_utils_ssid_to_utf8(data, size)) {
            state.ssid = QString::fromUtf8(text);
            g_free(text);
        }
        if (!state.ssid.isEmpty()) {
            state.poweredOn = radio;
            break;
        }
    }
    g_object_unref(client);
    return state;
}

} // namespace qv::wlan

namespace qv::wlan {

JoinedNetwork joinedNetwork() {
    JoinedNetwork joined;
    NMClient* client = newClient();
    if (!client) return joined;
    if (NMDeviceWifi* wifi = firstWifiDevice(client)) {
        joined.hasInterface = true;
        const bool radio =
            nm_client_wireless_get_enabled(client) && nm_client_wireless_hardware_get_enabled(client);
        // The radio's switches say whether it is on (a device not yet set up reports no state).
        joined.poweredOn = radio;
        if (NMAccessPoint* ap = nm_device_wifi_get_active_access_point(wifi)) {
            joined.ssid = ssidOf(ap);
            joined.security = securityOf(ap);
            if (const char* bssid = nm_access_point_get_bssid(ap)) joined.bssid = QString::fromLatin1(bssid);
        }
    }
    g_object_unref(client);
    return joined;
}

std::optional<QList<QByteArray>> visibleNetworks(QString* error) {
    NMClient* client = newClient();
    if (!client) {
        if (error) *error = QStringLiteral("NetworkManager does not answer.");
        return std::nullopt;
    }
    std::optional<QList<QByteArray>> names;
    if (NMDeviceWifi* wifi = firstWifiDevice(client)) {
        names.emplace();
        const GPtrArray* aps = nm_device_wifi_get_access_points(wifi);
        for (guint i = 0; aps && i < aps->len; ++i)
            names->append(ssidOf(NM_ACCESS_POINT(g_ptr_array_index(aps, i))));
    } else if (error) {
        *error = QStringLiteral("There is no Wi-Fi device.");
    }
    g_object_unref(client);
    return names;
}

std::optional<QString> passphraseOf(const QByteArray& ssid, QString* error) {
    qDBusRegisterMetaType<SettingsMap>();
    const auto fail = [error](const QString& why) -> std::optional<QString> {
        if (error) *error = why;
        return std::nullopt;
    };
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return fail(QStringLiteral("There is no system bus."));
    QDBusInterface settings(QString::fromLatin1(kNmService),
                            QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
                            QStringLiteral("org.freedesktop.NetworkManager.Settings"), bus);
    const QDBusReply<QList<QDBusObjectPath>> list = settings.call(QStringLiteral("ListConnections"));
    if (!list.isValid()) return fail(list.error().message());
    for (const QDBusObjectPath& path : list.value()) {
        QDBusInterface connection(QString::fromLatin1(kNmService), path.path(),
                                  QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"), bus);
        const QDBusReply<SettingsMap> got = connection.call(QStringLiteral("GetSettings"));
        if (!got.isValid()) continue;
        if (got.value()
                .value(QStringLiteral("802-11-wireless"))
                .value(QStringLiteral("ssid"))
                .toByteArray() != ssid)
            continue;
        const QDBusReply<SettingsMap> secrets =
            connection.call(QStringLiteral("GetSecrets"), QStringLiteral("802-11-wireless-security"));
        if (!secrets.isValid()) return fail(secrets.error().message());
        const QVariantMap security = secrets.value().value(QStringLiteral("802-11-wireless-security"));
        for (const char* key : {"psk", "wep-key0"}) {
            const QString value = security.value(QString::fromLatin1(key)).toString();
            if (!value.isEmpty()) return value;
        }
        return fail(QStringLiteral("NetworkManager keeps no passphrase for this network."));
    }
    return fail(QStringLiteral("NetworkManager has no saved connection for this network."));
}

} // namespace qv::wlan

namespace qv::wlan {

bool joinNetwork(const QByteArray& ssid, const QString& passphrase, int waitMs, QString* error) {
    qDBusRegisterMetaType<SettingsMap>();
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString device = wifiDevicePath();
    if (device.isEmpty()) return fail(QStringLiteral("There is no Wi-Fi device."));
    SettingsMap settings;
    settings[QStringLiteral("connection")] = {{QStringLiteral("type"), QStringLiteral("802-11-wireless")},
                                              {QStringLiteral("id"), QString::fromUtf8(ssid)}};
    settings[QStringLiteral("802-11-wireless")] = {
        {QStringLiteral("ssid"), ssid}, {QStringLiteral("mode"), QStringLiteral("infrastructure")}};
    if (!passphrase.isEmpty())
        settings[QStringLiteral("802-11-wireless-security")] = {
            {QStringLiteral("key-mgmt"), QStringLiteral("wpa-psk")}, {QStringLiteral("psk"), passphrase}};
    QDBusInterface nm(QString::fromLatin1(kNmService), QStringLiteral("/org/freedesktop/NetworkManager"),
                      QStringLiteral("org.freedesktop.NetworkManager"), QDBusConnection::systemBus());
    const QDBusMessage reply =
        nm.call(QStringLiteral("AddAndActivateConnection"), QVariant::fromValue(settings),
                QVariant::fromValue(QDBusObjectPath(device)),
                QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))));
    if (reply.type() == QDBusMessage::ErrorMessage) return fail(reply.errorMessage());
    // The activation goes on in NetworkManager: the device is asked until it is on the network.
    for (int waited = 0;; waited += 100) {
        if (joinedNetwork().ssid == ssid) return true;
        if (waited >= waitMs)
            return fail(QStringLiteral("The Wi-Fi device did not join the network in time."));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool leaveNetwork(QString* error) {
    const QString device = wifiDevicePath();
    if (device.isEmpty()) {
        if (error) *error = QStringLiteral("There is no Wi-Fi device.");
        return false;
    }
    QDBusInterface wifi(QString::fromLatin1(kNmService), device,
                        QStringLiteral("org.freedesktop.NetworkManager.Device"),
                        QDBusConnection::systemBus());
    const QDBusMessage reply = wifi.call(QStringLiteral("Disconnect"));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (error) *error = reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace qv::wlan
