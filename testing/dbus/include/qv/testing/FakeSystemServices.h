#pragma once

// Stand-ins for system services on the private system bus (see ensureSystemBus) that publish their
// state as objects through the standard object manager: the Bluetooth daemon (org.bluez, one adapter
// whose Powered property the test sets) and NetworkManager (org.freedesktop.NetworkManager, one Wi-Fi
// device whose radio and joined network the test sets, and the settings and secrets of its saved
// connections). Each serves the bus from a thread of its own, answers GetManagedObjects, the
// properties interface and the methods it was given, and refuses every other call.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace qv::testing {

class FakeObjectService;

class FakeBluez {
public:
    // Starts with one adapter, powered on.
    FakeBluez();
    ~FakeBluez();
    FakeBluez(const FakeBluez&) = delete;
    FakeBluez& operator=(const FakeBluez&) = delete;

    // False when the private system bus is missing or the name could not be owned.
    bool isValid() const;
    // nullopt removes the adapter; otherwise it is there with that Powered value.
    void setAdapter(std::optional<bool> powered);
    static constexpr char kAdapterPath[] = "/org/bluez/hci0";

private:
    std::unique_ptr<FakeObjectService> m_service;
};

class FakeNetworkManager {
public:
    // Starts with no device.
    FakeNetworkManager();
    ~FakeNetworkManager();
    FakeNetworkManager(const FakeNetworkManager&) = delete;
    FakeNetworkManager& operator=(const FakeNetworkManager&) = delete;

    bool isValid() const;
    // No Wi-Fi device (an Ethernet device only).
    void setNoWifi();
    // One Wi-Fi device with its radio on or off, joined to `ssid` (none when empty).
    void setWifi(bool radioOn, const QByteArray& ssid);

    // A network as its access point announces it (NetworkManager's flag words) and the passphrase a
    // saved connection keeps for it (none: no saved connection; empty: one without a secret).
    struct Network {
        QByteArray ssid;
        uint flags = 0, wpaFlags = 0, rsnFlags = 0; // NM_802_11_AP_FLAGS_*, NM_802_11_AP_SEC_*
        QString bssid = QStringLiteral("02:00:00:00:0a:01");
        std::optional<QString> passphrase;
        // The passphrase the access point takes (none: an open network).
        std::optional<QString> accepts;
    };
    // One Wi-Fi device with its radio on, joined to `joined` (none when its name is empty), seeing
    // it and the `others`; the saved connections answer their settings and secrets.
    void setWifi(const Network& joined, const QList<Network>& others = {});
    // The networks in sight, joined to the one of that name (none: to nothing); a join with the
    // passphrase a network takes moves the device onto it, and a disconnect leaves it.
    void setVisible(const QList<Network>& networks, const QByteArray& joined = {});
    // How many times a connection's secrets were asked for; the names joins were asked for, in
    // order; how many times the device was made to leave; the network it is on.
    int secretRequests() const;
    QList<QByteArray> joinAttempts() const;
    int leaves() const;
    QByteArray joinedSsid() const;

private:
    void publish();

    std::unique_ptr<FakeObjectService> m_service;
    std::atomic<int> m_secretRequests{0};
    mutable std::mutex m_mutex;
    QList<Network> m_networks;
    int m_joined = -1;
    QList<QByteArray> m_joins;
    int m_leaves = 0;
};

} // namespace qv::testing
