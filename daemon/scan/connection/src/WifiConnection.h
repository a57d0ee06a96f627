#pragma once

// The scan controller's network scanner: connecting one found scanner (its device object lives in
// the network class's slot and becomes the primary device), disconnecting it, the signal read, the
// close of the telegram connection after connecting, and the events the network framework reports
// on its own thread (scan button, connection ended, scanner held by another client, sleep).
//
// Connect and disconnect run on the main thread or on the framework's callback thread; the device
// object is replaced only under g_Lock.

#include "ConnectionHost.h"
#include "UsbConnection.h"

#include "qv/device/QVDevCtlRavenWifi.h"
#include "qv/device/QVDevCtlTamarack.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

namespace qv::resident::connection {

// One row of the network model table, by the scanner's 16-character product name.
struct NetworkModelRow {
    const char* productName;
    uint8_t hardwareType;
    uint16_t productId;
};
const NetworkModelRow* networkModelOfProductName(const QString& productName);

inline constexpr uint32_t kWifiRefused = 0xF0000001u;

// The profile mode of the Harrier family from its hardware-status record (bytes 91 and 92): 0 to 4;
// 0 for a record too short to hold them.
// The profile mode from the switch flag and the mode selector (0x18: 4, 0x10: 1, 0: 2, else 0;
// the flag: 3), as both status records carry them.
int profileModeOf(bool switched, uint8_t selector);
int profileModeOfStatus(const uint8_t* status, size_t length);
// Whether host information names this computer for a profile mode: modes 2 and 3 compare it with
// the connector's "local_id", the others but 0 with its "account_id" (ignoring case). `connector`
// is the connector's ids ("connector_info" → "connector_id").
bool compareHostInfoWithProfileMode(int mode, const QString& hostInfo, const QVariantMap& connector);
// The same profile mode from the status the REST family reports over the network: its mode byte
// (21) carries the flag that reads as byte 91 and the selector that reads as byte 92.
int profileModeOfStatus(const device::QVTamarack_HARDWARE_STATUS& status);
// A Harrier's session stays open on the scanner this long after the last exchange.
inline constexpr int kTamarackSessionSeconds = 70;
inline constexpr uint32_t kWifiMultiDevice = 0xD0010002u;

// The file the scanner-log tool reads the last network scanner from, in Application Support.
QString deviceTraceWifiInfoPath();

// The wizard's list of the scanners it set up ("Mac_Address", "Serial_Number" per entry).
QString wizardDevicesPath();
// The serial number the wizard registered for a MAC address (compared ignoring case): 0, or
// 0xF0000001 without a match, an address or an output.
uint32_t getSerialNoWithMacAddress(const QString& macAddress, QString* serialNo);

class QVWifiConnection {
public:
    using LinkFactory = std::function<std::unique_ptr<device::QVWifiScannerLink>()>;
    using DeviceFactory = std::function<std::unique_ptr<device::QVDevCtlRavenWifi>(
        std::unique_ptr<device::QVWifiScannerLink>, device::QVScanHost*, qv::Clock*)>;
    // The REST family's device objects (Harrier).
    using TamarackFactory = std::function<std::unique_ptr<device::QVDevCtlTamarack>(
        std::unique_ptr<device::QVWifiScannerLink>, device::QVScanHost*, qv::Clock*)>;

    QVWifiConnection(ConnectionHost& host, QVUsbConnection& usb, device::QVScanHost* scanHost,
                     LinkFactory links, qv::Clock* clock = nullptr);
    ~QVWifiConnection();
    QVWifiConnection(const QVWifiConnection&) = delete;
    QVWifiConnection& operator=(const QVWifiConnection&) = delete;

    void setDeviceFactory(DeviceFactory factory) { m_factory = std::move(factory); }
    void setTamarackFactory(TamarackFactory factory) { m_tamarackFactory = std::move(factory); }
    // This computer's host ids: the Raven generation's and the touch-panel generation's.
    void setHostIds(uint64_t hostId, uint64_t panelHostId) {
        m_hostId = hostId;
        m_panelHostId = panelHostId;
    }
    uint64_t panelHostId() const { return m_panelHostId; }
    // The auto-connect state reported with a connection ("Wifi_Auto_Connected_Mode").
    void setAutoConnectedMode(int mode) { m_autoConnectedMode = mode; }

    // Connects (true) or disconnects (false) the scanner `scannerInfo` describes.
    uint32_t deviceChangeForWifi(bool connect, const QVariantMap& scannerInfo, const QString& password);
    // Closes the telegram connection of the connected scanner; the device object stays open.
    void closeWifiConnection();
    // The signal value of the connected scanner; -1 without one or when the read fails.
    int getWifiScannerIntensity();
    // The host id and user name registered in a scanner that is not connected ("HostID",
    // "UserName"), read through a device object that lives only for the call. 0xF0000001 while a
    // network scanner is open.
    uint32_t getHostIdInfo(QVariantMap* result, const QVariantMap& deviceInfo);

    // --- state
    // The primary network device object (of either class), null before the first connection.
    device::QVDevCtlRavenWifi* device() const { return m_device; }
    // The primary object when it is the telegram class's (Raven to Plover), else null.
    device::QVDevCtlRavenWifi* ravenDevice() const { return m_device == m_raven.get() ? m_device : nullptr; }
    // The primary object when it is the REST family's (Harrier), else null.
    device::QVDevCtlTamarack* tamarackDevice() const {
        return m_device && m_device == m_tamarack.get() ? m_tamarack.get() : nullptr;
    }
    // Whether the Harrier that last held the session of `serialNo` may still hold it: with
    // `checkOnly`, or once the time is up, the answer comes at once; otherwise the call waits (in
    // 100 ms steps, at most kTamarackSessionSeconds) until it is up and answers false.
    bool waitUntilSessionTimemouForTamarack(const QString& serialNo, bool checkOnly);
    // Before the computer sleeps: a Harrier held by this computer in single mode ends its job and
    // releases its occupation. 0 otherwise; 0xF0000001 without an open Harrier.
    uint32_t DoEndJobWhenSleepForTamarack();
    // Before the computer sleeps: the open network scanner is released through its own class (the
    // reservation too) and reported gone. The caller may hold g_Lock; nothing waits for the main
    // thread.
    void releaseForSleep();
    // Stops the REST requests of the open Harrier, keeping its session.
    uint32_t DoStopNetworkCommunicationForTamarack();
    // Whether the connection runs on the main thread (waits there must not block it).
    void setOnMainThread(std::function<bool()> onMain) { m_onMainThread = std::move(onMain); }
    bool primaryOpen() const;
    // The found scanner's dictionary of the connected scanner (empty without one).
    QVariantMap info() const { return m_device ? m_info : QVariantMap(); }
    // Reserves the connected scanner again for a setting command (the Plover with its host id):
    // 0 or the scanner's answer; 0xF0000001 without a connected scanner. The caller holds its lock.
    uint32_t reserveForSettings(uint32_t reserveMode);
    // The connected scanner keeps itself for one computer (the Plover always).
    bool isDeviceSingleMode() const;
    bool isDeviceConnected() const { return m_connected.load(); }
    uint8_t hardwareType() const { return m_hardwareType.load(); }
    bool mobileOccupy() const { return m_mobileOccupy.load(); }
    bool toolOccupy() const { return m_toolOccupy.load(); }
    bool cloudToolOccupy() const { return m_cloudToolOccupy.load(); }
    void clearOccupancy();

    // An event of the framework about the connected scanner (any thread).
    void connectEvent(const QVariantMap& scannerInfo, int32_t event);
    // The plain callback handed to the device objects; it forwards to the connection in use.
    static void deviceConnectCallback(const QVariantMap& scannerInfo, int32_t event);

    // --- the device finder's announcements (WifiNotifications.cpp); any thread, the work runs on
    // the main thread. The plain callbacks forward to the connection in use.
    // A scanner announced that it can be connected: the scanner the user wants is searched for.
    void canConnectNotification(const QString& address, const QString& macAddress);
    // A scanner's profiles changed: the profile sync runs when it is the connected scanner.
    void profileUpdateNotification(const QString& address, const QString& macAddress);
    // A scanner's registered host changed (only while no scanner is open here).
    void hostIdNotification(const QString& address, const QString& macAddress, const QString& hostInfo,
                            uint8_t profileStatus, uint64_t hostId);
    // An event of the network framework itself (1: the Harrier's connection is gone).
    void frameworkEvent(int32_t event);
    static void canConnectCallback(const char* address, const char* macAddress);
    static void profileUpdateCallback(const char* address, const char* macAddress);
    static void hostIdCallback(const char* address, const char* macAddress, const char* hostInfo,
                               uint8_t profileStatus, uint64_t hostId);
    static void frameworkCallback(int32_t event);
    // The connection the plain callbacks reach (the newest one alive), or null.
    static QVWifiConnection* current();

    // The Wi-Fi mode of the connected scanner (0 to 3), -1 without one or when the read fails.
    int getWifiScannerWifiMode();
    // The stored scanner is shown as free again (`cloud`: as held by the cloud service), with the
    // occupancy flags cleared; without stored information nothing happens, and the plain form only
    // when automatic connection is off.
    void mobileOccupyChangeIcon(bool cloud);

private:
    uint32_t connect(const QVariantMap& info, QString password);
    uint32_t disconnect(const QVariantMap& info);
    void report(bool connected, const QVariantMap* info);
    void writeTraceFile(const QVariantMap& info);
    // Takes the device lock, polling while it is busy; false once the device closed.
    bool lockWhileOpen();
    // Releases the primary object through its own class (true: the reservation too).
    void releasePrimary(bool notify);
    // The connected Harrier's button: the button code reaches its own watch.
    void tamarackButton(int32_t event);

    ConnectionHost& m_host;
    QVUsbConnection& m_usb;
    device::QVScanHost* m_scanHost;
    LinkFactory m_links;
    DeviceFactory m_factory;
    TamarackFactory m_tamarackFactory;
    std::function<bool()> m_onMainThread;
    qv::Clock* m_clock;
    // The two slots; the primary is one of them. An object stays in its slot until the next
    // connection of its class (the Harrier's keeps the time its session may stay open).
    std::unique_ptr<device::QVDevCtlRavenWifi> m_raven;
    std::unique_ptr<device::QVDevCtlTamarack> m_tamarack;
    device::QVDevCtlRavenWifi* m_device = nullptr;
    QVariantMap m_info;
    QString m_password; // of the connected scanner, for its later reservations
    uint64_t m_hostId = 0, m_panelHostId = 0;
    std::atomic<int> m_autoConnectedMode{0};
    std::atomic<uint8_t> m_hardwareType{0};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_mobileOccupy{false}, m_toolOccupy{false}, m_cloudToolOccupy{false};
};

} // namespace qv::resident::connection
