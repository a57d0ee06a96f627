#pragma once

// The computer's Wi-Fi, as NetworkManager reports it on the system bus: whether there is a Wi-Fi
// interface, whether its radio is on and the name of the network it has joined.

#include <QString>

#define QV_WLAN_EXPORT __attribute__((visibility("default")))

namespace qv::wlan {

struct WifiState {
    bool hasInterface = false; // a Wi-Fi device is present
    bool poweredOn = false;    // its radio is enabled (software and hardware switch)
    QString ssid;              // the joined network's name, empty when none
};

// Asks NetworkManager once; without NetworkManager or a system bus there is no interface.
QV_WLAN_EXPORT WifiState wifiState();

} // namespace qv::wlan
