#pragma once

// The computer's Wi-Fi, as NetworkManager reports it on the system bus: whether there is a Wi-Fi
// interface, whether its radio is on, the network it has joined with its security and BSSID, the
// networks it sees, and the passphrase NetworkManager keeps for a network; joining and leaving a
// network. The passphrase, join and leave calls go over the system bus and need the application
// object.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#define QV_WLAN_EXPORT __attribute__((visibility("default")))

namespace qv::wlan {

struct WifiState {
    bool hasInterface = false; // a Wi-Fi device is present
    bool poweredOn = false;    // its radio is enabled (software and hardware switch)
    QString ssid;              // the joined network's name, empty when none
};

// Asks NetworkManager once; without NetworkManager or a system bus there is no interface.
QV_WLAN_EXPORT WifiState wifiState();

// The security a network's access point announces.
enum class Security {
    None,            // open
    Wep,             // privacy without WPA
    WpaPersonal,     // WPA with a pre-shared key
    WpaWpa2Personal, // WPA and WPA2 with a pre-shared key
    Wpa2Personal,    // WPA2 with a pre-shared key
    Wpa3Personal,    // WPA3 (SAE) alone
    Other,           // enterprise, WPA3 transition, enhanced open and the like
};

struct JoinedNetwork {
    bool hasInterface = false;
    bool poweredOn = false;
    QByteArray ssid; // the name's bytes; empty when not joined
    Security security = Security::None;
    QString bssid; // empty when not known
};

// The first Wi-Fi device's joined network.
QV_WLAN_EXPORT JoinedNetwork joinedNetwork();
// The names of the networks the Wi-Fi device sees; none, with the reason, when it cannot tell.
QV_WLAN_EXPORT std::optional<QList<QByteArray>> visibleNetworks(QString* error = nullptr);
// The passphrase (or WEP key) NetworkManager keeps for the network of that name, asked of its saved
// connections; none, with the reason, when it has none or does not hand it out. Never logged.
QV_WLAN_EXPORT std::optional<QString> passphraseOf(const QByteArray& ssid, QString* error = nullptr);
// Joins the network of that name with its passphrase (none for an open network) and waits, up to
// `waitMs`, until the Wi-Fi device is on it. The passphrase goes to NetworkManager only.
QV_WLAN_EXPORT bool joinNetwork(const QByteArray& ssid, const QString& passphrase, int waitMs = 20000,
                                QString* error = nullptr);
// Makes the Wi-Fi device leave the network it is on.
QV_WLAN_EXPORT bool leaveNetwork(QString* error = nullptr);

} // namespace qv::wlan
