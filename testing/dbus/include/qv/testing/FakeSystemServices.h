#pragma once

// Stand-ins for system services on the private system bus (see ensureSystemBus) that publish their
// state as objects through the standard object manager: the Bluetooth daemon (org.bluez, one adapter
// whose Powered property the test sets) and NetworkManager (org.freedesktop.NetworkManager, one Wi-Fi
// device whose radio and joined network the test sets). Each serves the bus from a thread of its own,
// answers GetManagedObjects and the properties interface, and refuses every other call.

#include <QString>

#include <memory>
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

private:
    std::unique_ptr<FakeObjectService> m_service;
};

} // namespace qv::testing
