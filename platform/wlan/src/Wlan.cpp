#include "qv/wlan/Wlan.h"

#include "qv/LogSink.h"

#undef signals
#include <NetworkManager.h>

namespace qv::wlan {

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
