#pragma once

// The records the daemon keeps about scanners outside a scan: the Wi-Fi scanners enabled for
// automatic connection, the MAC addresses of scanners ever connected over Wi-Fi, the scanner the
// Wi-Fi set-up tool handed over, the serial numbers the online updater reports, the cloud-mode switch
// and two keys of the firmware-update file. Most live in the configuration; three are files that
// other programs of the suite read too.

#include "Contracts.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

namespace qv::device {
class QVDevCtl;
}

namespace qv::resident {

// Codes of the serial-number record.
inline constexpr int kSerialRecordNoFolder = 153;
inline constexpr int kSerialRecordNotAccessible = 4097;
inline constexpr int kSerialRecordNotBuilt = 4099;

// The settings (daemon domain) of the serial-number scramble shared with the update service, and of
// the password the host-id models pair with; their defaults are the values the suite ships.
inline constexpr char kSerialScrambleKeySetting[] = "SerialNumberScrambleKey";
inline constexpr char kSerialScrambleOffsetSetting[] = "SerialNumberScrambleOffset";
inline constexpr char kDefaultSerialScrambleKey[] = "q7Vr2LzW9pXc4NbT8hKs3MdY6gFj1RwQ5uE"; // 35
inline constexpr int kDefaultSerialScrambleOffset = 11;
inline constexpr char kHostIdPasswordSetting[] = "HostIdModelPassword";
inline constexpr char kDefaultHostIdPassword[] = "0000";

// Keys of the auto-connect candidates and of the enabled-scanner list.
inline constexpr char kAutoConnectScannerInfo[] = "AutoConnectInfo_ScannerInfo";
inline constexpr char kAutoConnectScannerPassword[] = "AutoConnectInfo_ScannerPSW";
inline constexpr char kAutoConnectSpecifiedIP[] = "AutoConnectInfo_SpecifiedIP";
inline constexpr char kAutoConnectAutoConnect[] = "AutoConnectInfo_AutoConnect";

class ScannerRecords {
public:
    // Where the records read and write; tests point them at their own folders.
    struct Places {
        std::function<QString()> wizardPlist;        // the set-up tool's hand-over plist
        std::function<QString()> machineSupportDir;  // machine-wide application support, empty: none
        std::function<QString()> firmwareUpdateFile; // the firmware-update file
        std::function<std::optional<QString>(const std::optional<QString>&)> decryptPassword;
        std::function<int(QString* password, const QString& mac)> keychainPassword;
    };
    // The connected scanner of a hardware type, or null (the firmware and serial reads).
    using DeviceLookup = std::function<device::QVDevCtl*(int hardwareType, bool forFirmware)>;

    ScannerRecords(QVMonitorConfig* config, Places places);
    static Places defaultPlaces();
    // The machine-wide application-support folder (empty: none).
    QString machineSupportDir() const {
        return m_places.machineSupportDir ? m_places.machineSupportDir() : QString();
    }
    void setDeviceLookup(DeviceLookup lookup) { m_deviceLookup = std::move(lookup); }

    // ---- enabled scanners for automatic connection
    // Newest first; empty (nil) when none is kept.
    QVariantList getEnabledScannerList();
    void setEnabledScannerListWithConnectedInfo(const QVariantMap* scanner, int specifiedIP, bool remove);
    void modifyEnabledScannerListInfo(const QVariantMap& scanner);
    void saveWifiConnectedMacAddressToR10U10(const QString* mac);
    QStringList getWifiConnectedMacAddressFromR10U10() const;
    std::optional<QString> getWifiAutoConnectedIPFromR10U10() const;
    // Empty map when the hand-over plist cannot be read; nullopt when it names no scanner.
    std::optional<QVariantMap> getWifiToolPlistScannerInfo() const;

    // Scanners whose keychain password the user refused to release in this run.
    const QStringList& disconnectMacAddresses() const { return m_arrDisconnectMacAddress; }
    void addDisconnectMacAddress(const QString& mac);
    void deleteDisconnectMacAddress(const QString& mac);
    // A scanner pairing by host id (stored type 17, 18, 19, 50, 51 or 52 for its MAC address).
    bool checkWhetherDeviceIsFALCON(const QString& mac) const;
    static QString hostIdModelPassword();

    // ---- the connected scanner
    std::optional<QString> getFirmVersionByDeviceType(int hardwareType) const;
    std::optional<QString> getSerialNoByDeviceType(int hardwareType) const;
    // The serial number an open device object reports, or nullopt.
    static std::optional<QString> serialNoOfDevice(device::QVDevCtl* device);
    // The firmware version a device object reports, or nullopt.
    static std::optional<QString> firmwareOfDevice(device::QVDevCtl* device);
    static QString getScannerIconNameByDeviceType(int hardwareType, bool blackModelRegion);

    // ---- the serial-number record the online updater reads
    int saveSerialNoToQueltDevPlist(const QString* serial) const;
    static std::optional<QVariantMap> dictionaryForQueltDevPlist(const std::optional<QVariantMap>& current,
                                                                 const QString* serial);
    static std::optional<QString> encryptSerNoString(const QString& serial);

    // ---- shared files
    // 0, or 0xF0000001.
    uint32_t deleteKeyCheckedDateAndErrBatteryInFirmwareUpdateFile() const;
    int getQCloudMode() const;
    void checkAndResetCloudMode(const QString& serial, bool resetCloudReady) const;

    void setLastScanError(int code) { m_siLastScanError = code; }
    int getLastScanError() const { return m_siLastScanError; }

private:
    QVariantList enabledList() const;
    int storedTypeOfSerial(const QString& serial) const;

    QVMonitorConfig* m_config;
    Places m_places;
    DeviceLookup m_deviceLookup;
    QStringList m_arrDisconnectMacAddress;
    int m_siLastScanError = 0;
};

} // namespace qv::resident
