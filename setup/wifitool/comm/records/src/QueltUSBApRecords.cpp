#include "wifitool/QueltUSBApRecords.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltLog.h"
#include "wifitool/RecordBody.h"
#include "wifitool/SetupNetworkRule.h"

#include <openssl/sha.h>

#include <cctype>
#include <cstring>

namespace {

constexpr char kDemoApKey[] = "demo-key9";
constexpr char kDemoProxyPassword[] = "demo-pass";

template <class Info> void demoAp(Info& a) {
    a.theSSID = "Robin-SSID-WPA2_AES";
    a.theStealth = 0;
    a.theAuth = "WPA2";
    a.theCipher = "AES";
    a.theSecKey = kDemoApKey;
    a.theWpsStatus = 1;
    a.theIpAddr = "192.168.0.1";
    a.theNetmask = "255.255.255.0";
    a.theDhcpsvr = 1;
    a.theIpLeaseTerm = 24;
    a.theIpLeaseFrom = "192.168.0.100";
    a.theIpLeaseTo = "192.168.0.200";
}

// The Wi-Fi part at `w` and the network part at `n`.
template <class Info> void readAp(Info& a, const RecordBody& b, size_t w, size_t n) {
    a.theSSID = b.utf8(w + 0, 33);
    a.theAuth = b.utf8(w + 33, 7);
    a.theCipher = b.utf8(w + 40, 5);
    a.theSecKey = b.utf8(w + 45, 193);
    a.theWpsStatus = b.i32(w + 240);
    a.theStealth = b.i32(w + 328);
    a.theIpAddr = b.utf8(n + 4, 16);
    a.theNetmask = b.utf8(n + 20, 16);
    a.theDhcpsvr = b.i32(n + 140);
    a.theIpLeaseTerm = b.i32(n + 144);
    a.theIpLeaseFrom = b.utf8(n + 148, 16);
    a.theIpLeaseTo = b.utf8(n + 164, 16);
}

} // namespace

QueltUSBApSystemInfo QueltUSBApSystemInfo::usbApSystemInfo(const uint8_t* data, size_t size) {
    QueltUSBApSystemInfo a;
    if (QueltAppContext::theIsProtoType()) {
        demoAp(a);
        a.theChannel = 11;
        a.theMacAddr = "00:01:02:03:04:05";
        a.theScannerName = "RobinSerialNo";
    } else {
        const RecordBody b(data, size);
        readAp(a, b, 184, 728);
        a.theScannerName = b.utf8(0, 65);
        a.theMacAddr = b.utf8(660, 18);
        a.theChannel = b.i32(680);
    }
    QueltLog::writeTraceLog(
        "initWithApSystemInfo:",
        QStringLiteral(
            " theSSID=%1 theStealth=%2 theAuth=%3 theCipher=%4 theSecKey=%5 theChannel=%6 theWPAStatus=%7 ")
                .arg(a.theSSID)
                .arg(a.theStealth)
                .arg(a.theAuth, a.theCipher, QueltLog::mask(a.theSecKey))
                .arg(a.theChannel)
                .arg(a.theWpsStatus) +
            QStringLiteral(" theMacAddr=%1 theIpAddr=%2 theNetmask=%3 theDhcpsvr=%4 theIpLeaseTerm=%5 "
                           "theIpLeaseFrom=%6 theIpLeaseTo=%7 theScannerName=%8 ")
                .arg(a.theMacAddr, a.theIpAddr, a.theNetmask)
                .arg(a.theDhcpsvr)
                .arg(a.theIpLeaseTerm)
                .arg(a.theIpLeaseFrom, a.theIpLeaseTo, a.theScannerName));
    return a;
}

QueltUSBApSettingInfo QueltUSBApSettingInfo::usbApSettingInfo(const uint8_t* data, size_t size) {
    QueltUSBApSettingInfo a;
    if (QueltAppContext::theIsProtoType()) {
        demoAp(a);
        a.theSecKeyDsp = 1;
        a.theChannel = 0;
    } else {
        const RecordBody b(data, size);
        readAp(a, b, 0, 476);
        a.theSecKeyDsp = b.i32(320);
        a.theChannel = b.i32(324);
    }
    QueltLog::writeTraceLog("initWithApSettingInfo:",
                            QStringLiteral(" theSSID=%1 theStealth=%2 theAuth=%3 theCipher=%4 theSecKey=%5 "
                                           "theSecKeyDsp=%6 theChannel=%7 theWPAStatus=%8 ")
                                    .arg(a.theSSID)
                                    .arg(a.theStealth)
                                    .arg(a.theAuth, a.theCipher, QueltLog::mask(a.theSecKey))
                                    .arg(a.theSecKeyDsp)
                                    .arg(a.theChannel)
                                    .arg(a.theWpsStatus) +
                                QStringLiteral(" theIpAddr=%1 theNetmask=%2 theDhcpsvr=%3 theIpLeaseTerm=%4 "
                                               "theIpLeaseFrom=%5 theIpLeaseTo=%6 ")
                                    .arg(a.theIpAddr, a.theNetmask)
                                    .arg(a.theDhcpsvr)
                                    .arg(a.theIpLeaseTerm)
                                    .arg(a.theIpLeaseFrom, a.theIpLeaseTo));
    return a;
}

QueltUSBDnsInfo QueltUSBDnsInfo::usbDns(const uint8_t* data, size_t size) {
    QueltUSBDnsInfo d;
    if (QueltAppContext::theIsProtoType()) {
        d.theDnsServer = 0;
        d.thePrimaryDns = "192.168.0.1";
        d.theSecondaryDns = "192.168.0.2";
    } else {
        const RecordBody b(data, size);
        d.theDnsServer = b.i32(0);
        d.thePrimaryDns = b.utf8(4, 16);
        d.theSecondaryDns = b.utf8(20, 16);
    }
    QueltLog::writeTraceLog("initWithDns:",
                            QStringLiteral(" theDnsServer=%1 thePrimaryDns=%2 theSecondaryDns=%3")
                                .arg(d.theDnsServer)
                                .arg(d.thePrimaryDns, d.theSecondaryDns));
    return d;
}

QueltUSBProxyInfo QueltUSBProxyInfo::usbProxy(const uint8_t* data, size_t size) {
    QueltUSBProxyInfo p;
    if (QueltAppContext::theIsProtoType()) {
        p.theProxyServer = 1;
        p.theProxyIpAddr = "hostName";
        p.theProxyPort = 100;
        p.theProxyAuth = 1;
        p.theAuthUserName = "userName";
        p.theAuthPassword = kDemoProxyPassword;
        return p;
    }
    const RecordBody b(data, size);
    p.theProxyServer = b.i32(0);
    p.theProxyIpAddr = b.utf8(4, 256);
    p.theProxyPort = b.i32(260);
    p.theProxyAuth = b.i32(264);
    p.theAuthUserName = b.utf8(268, 257);
    p.theAuthPassword = b.utf8(528, 769);
    return p;
}

namespace {
template <class R, class V> R single(V R::*field, V value, V demo, const char* tag, const QString& line) {
    R r;
    r.*field = QueltAppContext::theIsProtoType() ? demo : value;
    QueltLog::writeTraceLog(tag, line.arg(r.*field));
    return r;
}
} // namespace

QueltUSBStartupWifiMode QueltUSBStartupWifiMode::usbStartupWifiMode(int64_t v) {
    return single(&QueltUSBStartupWifiMode::theStartupWifiMode, v, int64_t(2),
                  "initWithStartupWifiMode:", " theStartupWifiMode=%1 ");
}

QueltUSBWifiMode QueltUSBWifiMode::usbWifiMode(int64_t v) {
    return single(&QueltUSBWifiMode::theWifiMode, v, int64_t(1), "initWithWifiMode:", " theWifiMode=%1 ");
}

QueltUSBRoamingInfo QueltUSBRoamingInfo::usbRoamingInfo(int64_t v) {
    return single(&QueltUSBRoamingInfo::theRoamingInfo, v, int64_t(0),
                  "initWithRoamingInfo:", " theRoamingInfo=%1 ");
}

QueltUSBConnectFrequency QueltUSBConnectFrequency::usbConnectFrequency(int64_t v) {
    return single(&QueltUSBConnectFrequency::theConFreqInfo, v, int64_t(0),
                  "initWithConFreqInfo:", " theFrequencyMode=%1 ");
}

QueltUSBFirmVersion QueltUSBFirmVersion::usbFirmVersion(const QString& v) {
    return single(&QueltUSBFirmVersion::theFirmVersion, v, QStringLiteral("0H00"),
                  "initWithFirmVersion:", "theFirmVersion=%1");
}

QueltUSBFunctionalVL QueltUSBFunctionalVL::usbFunctionalVL(const QString& v) {
    return single(&QueltUSBFunctionalVL::theFunctionalVL, v, QStringLiteral("02.01"),
                  "initWithFunctionalVL:", "theFunctionalVL=%1");
}

QueltUSBAuthInfo QueltUSBAuthInfo::usbAuthInfo(const QString& v) {
    QueltUSBAuthInfo a;
    a.theAuthCode = QueltAppContext::theIsProtoType() ? QStringLiteral("") : v;
    QueltLog::writeTraceLog("initWithAuthCode:",
                            QStringLiteral("theAuthCode=%1 ").arg(QueltLog::mask(a.theAuthCode)));
    return a;
}

int make_ssid_password(char* out, size_t outSize, const char* ssid) {
    using namespace wifitool::setupnet;
    if (!out || outSize < 64 || !ssid || ssid[0] == 0) return -1;
    const size_t n = std::strlen(ssid);
    const unsigned char last = static_cast<unsigned char>(ssid[n - 1]);
    int rounds = kBaseRounds;
    if (std::isdigit(last))
        rounds += last - '0';
    else if (std::isalpha(last))
        rounds += (std::tolower(last) - 'a') % 16;
    unsigned char block[64] = {};
    std::memcpy(block, ssid, std::min<size_t>(n, 64));
    for (int i = 0; i < rounds; ++i) {
        unsigned char digest[64];
        SHA512(block, sizeof block, digest);
        std::memcpy(block, digest, 64);
    }
    for (int k = 0; k < 63; ++k) {
        const uint32_t w = (uint32_t(block[k % 64]) << 24) | (uint32_t(block[(k + 1) % 64]) << 16) |
                           (uint32_t(block[(k + 2) % 64]) << 8) | uint32_t(block[(k + 3) % 64]);
        out[k] = kAlphabet[(w >> kWordShift) % 62];
    }
    out[63] = 0;
    return 0;
}
