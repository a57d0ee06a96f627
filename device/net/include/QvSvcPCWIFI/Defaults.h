#pragma once

#include "QvSvcPCWIFI/Build.h"

#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The framework's named settings (built-in values, overridable by a resource property list) and the
// PC's own LAN address, which every telegram carries.

class QvSvcPCWIFIDefaults {
public:
    // The process-wide object, made at first use: built-in values, then the resource list over them.
    static QvSvcPCWIFIDefaults& standardUserDefaults();
    // Drops the shared object; the next use makes a new one.
    static void standardUserDefaultsClose();

    // Tests and programs: entries merged over the built-in values and the resource list of every
    // object made from now on (an empty map removes them). The shared object is remade.
    static void setOverrides(const QVariantMap& overrides);

    std::optional<QString> stringForKey(const QString& key) const;
    int intForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;

    // The built-in settings of this build.
    static QVariantMap builtInDefaults();
    // Where the resource list is looked up.
    static QString resourcePath();

private:
    QvSvcPCWIFIDefaults();
    QVariantMap _dictPlistContents;
};

// Setting keys.
namespace qvpcwifi::keys {
inline const char* const kPortOfReceive4Host = "Port_of_Receive4Host";
inline const char* const kPortOfSearchScanner = "Port_of_SearchScanner";
inline const char* const kUseIFVersion = "UseIFVersion";
inline const char* const kMaxTransferSizeOfRead = "MaxTransferSize_of_Read";
inline const char* const kMaxTransferSizeOfMutualRead = "MaxTransferSize_of_MutualRead";
inline const char* const kTransferModeOfRead = "TransferMode_of_Read";
inline const char* const kNotKeepAliveNGCheckDebug = "NotKeepAliveNGCheck_Debug";
// Text: the name of the interface whose address is the PC's LAN address; empty or absent chooses one.
inline const char* const kLanInterfaceName = "LanInterfaceName";
} // namespace qvpcwifi::keys

// One entry of the system's list of configured interface addresses.
struct QvSvcPCWIFIInterfaceEntry {
    QString name;        // as the system lists it; an alias such as "eth0:1" is cut at the ':'
    bool isIPv4 = false; // an IPv4 address entry (otherwise a link-layer entry carrying the MAC)
    bool up = false;
    bool loopback = false;
    bool broadcast = false;
    uint32_t ipv4 = 0; // host order
    std::array<uint8_t, 6> mac{};
    bool hasMac = false;
};

class QvSvcPCWIFIHostInfo {
public:
    using InterfaceProvider = std::function<std::optional<std::vector<QvSvcPCWIFIInterfaceEntry>>()>;

    QvSvcPCWIFIHostInfo() = default;

    // Refreshes the LAN IPv4 and MAC address from the interface list.
    void renewAllProperty();
    std::optional<QString> getLanIPAddress() const;
    std::optional<QString> getLanMACAddress() const;
#if !QV_PCWIFI_FOR_WIFITOOL
    std::optional<QString> wlanMACAddress() const {
        return getLanMACAddress();
    }
#endif

    // Process-wide source of the interface list (tests inject one; nullptr restores the system's).
    static void setInterfaceProvider(InterfaceProvider provider);
    // The system's list (getifaddrs); none when it cannot be read.
    static std::optional<std::vector<QvSvcPCWIFIInterfaceEntry>> systemInterfaces();
    // The choice itself: index into `entries` of the IPv4 entry that gives the LAN address, or -1.
    static int chooseLanEntry(const std::vector<QvSvcPCWIFIInterfaceEntry>& entries, const QString& pinned);
    // Names of virtual interfaces that never carry the LAN address (containers, bridges, tunnels).
    static bool isVirtualInterfaceName(const QString& name);

private:
    mutable QMutex _lock;
    std::optional<QString> wlanMACAddress_;
    std::optional<QString> wlanIPAddress_;
};

namespace qvpcwifi {
QString ipv4Text(uint32_t hostOrder);
QString macTextUpper(const uint8_t* mac);
QString macTextLower(const uint8_t* mac);
// Six colon-separated hexadecimal parts; a missing or unreadable part gives 0.
void parseMacText(const QString& text, uint8_t* out6);
// Dotted decimal parts, each cut to a byte; false (and zeros) when fewer than four parts.
bool parseIPv4Parts(const QString& text, uint8_t* out4);
} // namespace qvpcwifi
