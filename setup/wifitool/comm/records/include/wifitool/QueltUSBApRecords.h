#pragma once

// The scanner's own access point (running and stored settings), its DNS and proxy settings, the
// single values it reports (Wi-Fi modes, roaming, band, versions, authentication code) and the
// password of a scanner's setup network derived from the network's name.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace wifitool {
inline constexpr size_t kApDspInfoSize = 964;     // tag_app_sfc_ap_dspinf_st
inline constexpr size_t kApSettingInfoSize = 712; // tag_app_sfc_setting_info_ap_st
} // namespace wifitool

class QueltUSBApSystemInfo {
public:
    QString theSSID;
    int64_t theStealth = 0;
    QString theAuth, theCipher, theSecKey;
    int64_t theChannel = 0, theWpsStatus = 0;
    QString theMacAddr, theIpAddr, theNetmask;
    int64_t theDhcpsvr = 0, theIpLeaseTerm = 0;
    QString theIpLeaseFrom, theIpLeaseTo, theScannerName, theSerialNo;

    static QueltUSBApSystemInfo usbApSystemInfo(const uint8_t* body, size_t size);
};

class QueltUSBApSettingInfo {
public:
    QString theSSID;
    int64_t theStealth = 0;
    QString theAuth, theCipher, theSecKey;
    int64_t theSecKeyDsp = 0, theChannel = 0, theWpsStatus = 0;
    QString theIpAddr, theNetmask;
    int64_t theDhcpsvr = 0, theIpLeaseTerm = 0;
    QString theIpLeaseFrom, theIpLeaseTo;

    static QueltUSBApSettingInfo usbApSettingInfo(const uint8_t* body, size_t size);
};

class QueltUSBDnsInfo {
public:
    int64_t theDnsServer = 0;
    QString thePrimaryDns, theSecondaryDns;

    static QueltUSBDnsInfo usbDns(const uint8_t* body, size_t size);
};

class QueltUSBProxyInfo {
public:
    int64_t theProxyServer = 0;
    QString theProxyIpAddr;
    int64_t theProxyPort = 0, theProxyAuth = 0;
    QString theAuthUserName, theAuthPassword;

    static QueltUSBProxyInfo usbProxy(const uint8_t* body, size_t size);
};

struct QueltUSBStartupWifiMode {
    int64_t theStartupWifiMode = 0;
    static QueltUSBStartupWifiMode usbStartupWifiMode(int64_t value);
};
struct QueltUSBWifiMode {
    int64_t theWifiMode = 0;
    static QueltUSBWifiMode usbWifiMode(int64_t value);
};
struct QueltUSBRoamingInfo {
    int64_t theRoamingInfo = 0;
    static QueltUSBRoamingInfo usbRoamingInfo(int64_t value);
};
struct QueltUSBConnectFrequency {
    int64_t theConFreqInfo = 0;
    static QueltUSBConnectFrequency usbConnectFrequency(int64_t value);
};
struct QueltUSBFirmVersion {
    QString theFirmVersion;
    static QueltUSBFirmVersion usbFirmVersion(const QString& value);
};
struct QueltUSBFunctionalVL {
    QString theFunctionalVL;
    static QueltUSBFunctionalVL usbFunctionalVL(const QString& value);
};
struct QueltUSBAuthInfo {
    QString theAuthCode;
    static QueltUSBAuthInfo usbAuthInfo(const QString& value);
};

// The password of a scanner's setup network: 63 characters of 0-9, A-Z, a-z and a NUL into `out`.
// -1 (nothing written) when `outSize` is below 64 or the name is empty.
int make_ssid_password(char* out, size_t outSize, const char* ssid);
