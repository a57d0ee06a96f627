#pragma once

// The Wi-Fi auto-connect: while no scanner is open the daemon keeps searching the network for the
// user's Wi-Fi scanner and connects it as soon as it answers. A one-second matching timer looks at
// the scanners found so far and picks one by the matching passes; a broadcast timer repeats the
// search. The loop runs for the normal auto-connect (status 0), while waiting for a scanner that
// another client occupies (status 1: 5 s broadcasts, given up after 900 ticks), and for the scanner
// the Wi-Fi setup tool handed over (status 2: falls back to the normal loop at tick 5).
//
// The timers are injected, so that tests drive the ticks themselves. Everything runs on the main
// thread.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace qv::resident::connection {

// Keys of the auto-connect information and of a found scanner.
namespace wifikey {
inline constexpr char kAutoConnect[] = "AutoConnectInfo_AutoConnect";
inline constexpr char kSpecifiedIP[] = "AutoConnectInfo_SpecifiedIP";
inline constexpr char kScannerInfo[] = "AutoConnectInfo_ScannerInfo";
inline constexpr char kScannerPSW[] = "AutoConnectInfo_ScannerPSW";
inline constexpr char kName[] = "Name";
inline constexpr char kProductID[] = "ProductID";
inline constexpr char kMacAddress[] = "MacAddress";
inline constexpr char kIp[] = "Ip";
inline constexpr char kSerialNo[] = "SerialNo";
inline constexpr char kHostID[] = "HostID";
inline constexpr char kDeviceStatus[] = "DeviceStatus";
inline constexpr char kDeviceQCloudStatus[] = "DeviceQCloudStatus";
inline constexpr char kDeviceSingleMode[] = "DeviceSingleMode";
inline constexpr char kProfileSaveMode[] = "ProfileSaveMode";
inline constexpr char kProfileDisplayMode[] = "ProfileDisplayMode";
inline constexpr char kSelectHostID[] = "SelectHostID";
inline constexpr char kDeviceInfoHardwareType[] = "DeviceInfo_HardwareType";
inline constexpr char kDeviceInfoDeviceConnect[] = "DeviceInfo_DeviceConnect";
inline constexpr char kDeviceInfoStatus[] = "DeviceInfo_Status";
inline constexpr char kDeviceInfoName[] = "DeviceInfo_NetworkQuvindraName";
inline constexpr char kAutoConnectedErrorCode[] = "Wifi_Auto_Connected_Error_Code";
inline constexpr char kAutoConnectedDeviceInfo[] = "Wifi_Auto_Connected_Device_Info";
inline constexpr char kAutoConnectedPassWord[] = "Wifi_Auto_Connected_PassWord";
inline constexpr char kAutoConnectedMode[] = "Wifi_Auto_Connected_Mode";
} // namespace wifikey

// The hardware type of a network scanner's product name, 0 for any other.
int hardwareTypeOfProductName(const QString& productName);

// What the loop needs of the daemon: the device finder, the user interface and the connection.
class WifiAutoConnectHost {
public:
    virtual ~WifiAutoConnectHost() = default;
    // --- device finder; false / empty without a finder
    virtual bool startSearch(int type, const QString& address, double interval, int count,
                             bool clearList) = 0;
    virtual void deleteSearch() {}
    virtual QVariantList foundScanners() = 0;
    // --- daemon state
    virtual int cloudMode() { return 0; }
    virtual bool cloudHandedOver() { return false; }
    virtual bool disableQCloud() { return false; }
    virtual bool wizardBlocksAutoConnect() { return false; } // the wizard runs in state 1 or 4
    virtual bool managerInstalled() { return false; }
    virtual bool activeDeviceOpen() = 0;
    virtual bool batchStarting() { return false; }
    virtual bool isSingleOccupy() { return false; }
    virtual uint64_t hostId() { return 0; }         // this computer's host id
    virtual uint64_t hostIdForPanel() { return 0; } // the touch-panel models' host id
    // --- the user interface
    virtual QVariantMap autoConnectInfo() { return {}; }
    virtual QVariantMap wifiToolScannerInfo() { return {}; }
    virtual void clearWifiToolScannerInfo() {}
    virtual QVariantMap wifiToolPlistScannerInfo() { return {}; }
    virtual QVariantList enabledScannerList() { return {}; }
    virtual void updateSingOccupyStatus(const QVariantList&) {}
    virtual void updateUIForSingleModeWifi(const QVariantMap&) {}
    virtual void deviceChangeWifi(const QVariantMap&) {}
    virtual void mobileOccupyChangeIcon() {}
    virtual void mobileOccupyChangeQCloudIcon() {}
    virtual void postAutoConnected(const QVariantMap&) {}
    // --- the Harrier's profile mode
    virtual QVariantMap connectorInfo() { return {}; }
    virtual bool deviceAllowsAllUsers(const QString& /*serial*/) { return false; }
    virtual uint32_t waitUntilSessionTimeout(const QVariantMap& /*candidate*/) { return 0; }
    // --- the connection
    virtual uint32_t deviceChangeForWifi(bool connect, const QVariantMap& scanner,
                                         const QString& password) = 0;
    virtual void deleteDeviceAuthCode(const QString& /*serial*/) {}
};

// The two timers; the default runs them on the main event loop.
class AutoConnectTimers {
public:
    virtual ~AutoConnectTimers() = default;
    virtual void startMatching(double intervalSeconds, std::function<void()> tick) = 0;
    virtual void startBroadcast(double intervalSeconds, std::function<void()> fire) = 0;
    virtual void stopMatching() = 0;
    virtual void stopBroadcast() = 0;
    virtual bool matchingActive() const = 0;
    virtual double broadcastInterval() const = 0; // 0 when none runs
};
std::unique_ptr<AutoConnectTimers> makeEventLoopTimers();

class QVWifiAutoConnect {
public:
    enum Status : int { kNormal = 0, kWaitOccupied = 1, kByWifiTool = 2 };
    static constexpr uint32_t kAuthCodeInvalid = 0x4003;
    static constexpr uint32_t kGiveUpTick = 900;

    QVWifiAutoConnect(WifiAutoConnectHost& host,
                      std::unique_ptr<AutoConnectTimers> timers = makeEventLoopTimers());
    ~QVWifiAutoConnect();

    // "WifiConnectTimeInterval" (60 s when 0) and "MobileBroadCastInterval" (5 s when 0).
    void setBroadcastIntervals(double normalSeconds, double occupiedSeconds);

    uint32_t doTryAutoConnectWifiScanner(const QVariantMap& info, bool first, int status);
    void doStopAutoConnectWifiScanner();
    uint32_t sendBroadCast(const QVariantMap& info);
    // One tick of the matching timer; returns the tick's connection result.
    uint32_t getSpecifyIPAndMacAdressToConnect();

    // --- state
    bool running() const;
    int status() const { return m_status; }
    uint32_t tickCount() const { return m_tick; }
    double broadcastInterval() const { return m_timers->broadcastInterval(); }
    bool mobileOccupy() const { return m_mobileOccupy; }
    bool toolOccupy() const { return m_toolOccupy; }
    bool cloudToolOccupy() const { return m_cloudToolOccupy; }
    void clearOccupancy() { m_mobileOccupy = m_toolOccupy = m_cloudToolOccupy = false; }
    int broadcastsSent() const { return m_broadcasts; }

private:
    enum class Examined { Next, Stop, Connect, Return };
    // Examines a matched candidate; `code` is set for Stop and Return.
    Examined examine(QVariantMap& candidate, uint32_t* code);
    uint32_t connect(const QVariantMap& candidate, const QString& password, bool* failedAttempt);
    uint32_t tail(uint32_t code, bool failedAttempt);
    // A fresh loop: counter and status set, the old search and timers gone, one broadcast out.
    void restart(const QVariantMap& info, int status);
    void startTimers(bool withBroadcast, double interval);
    void normalise(QVariantMap& scanner) const;

    WifiAutoConnectHost& m_host;
    std::unique_ptr<AutoConnectTimers> m_timers;
    QVariantMap m_info; // the running timer's user information
    uint32_t m_tick = 0;
    int m_status = kNormal;
    double m_normalInterval = 60;
    double m_occupiedInterval = 5;
    bool m_mobileOccupy = false;
    bool m_toolOccupy = false;
    bool m_cloudToolOccupy = false;
    int m_broadcasts = 0;
    // Keeps two connection attempts from overlapping.
    std::mutex m_connectDeviceLock;
};

} // namespace qv::resident::connection
