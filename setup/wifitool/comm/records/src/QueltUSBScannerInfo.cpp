/*
 * Fills scanner and mobile information objects from binary records. The plain record has its own
 * reader, while the two 802.1X layouts share build8021X(), which chooses offsets by a flag; all
 * three use the same helpers for the detail and IPv4 parts. In prototype mode the fields are set
 * directly and the record is not read. Each result is written to the trace log, with its key or
 * password masked, before it is returned.
 */
#include "wifitool/QueltUSBScannerInfo.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltLog.h"
#include "wifitool/RecordBody.h"

namespace {

constexpr char kDemoKey[] = "1357924680";
constexpr char kDemoMobilePassword[] = "2468";
constexpr int kFuncVersion0103 = 2;
// The same level that WLANApInfoListWithUSBAPInfo() passes as a plain 3.
constexpr int kFuncVersion0201 = 3;

// Detail part tag_sys_wifi_detail_st at `d`.
void readDetail(QueltUSBScannerInfo& s, const RecordBody& b, size_t d) {
    // Offsets count from the start of the part, which differs by layout: 324 in the plain record,
    // 304 and 320 in the two 802.1X ones. theChannel is thus read at 364, 344 or 360.
    s.theMacAddr = b.utf8(d + 0, 18);
    s.theMode = b.utf8(d + 20, 8);
    s.theFreq = b.utf8(d + 28, 11);
    s.theChannel = b.i32(d + 40);
    s.theSignalLevel = b.i32(d + 44);
    s.theSignalDsp = b.i32(d + 48);
    s.theProto = b.utf8(d + 56, 17);
}

// IPv4 part at `ip`.
void readIp(QueltUSBScannerInfo& s, const RecordBody& b, size_t ip) {
    // This part starts 116 bytes after the detail part in all three layouts: 440 - 324, 420 - 304
    // and 436 - 320.
    s.theDhcpMode = b.i32(ip + 0);
    s.theIpAddr = b.utf8(ip + 4, 16);
    s.theNetmask = b.utf8(ip + 20, 16);
    s.theGateway = b.utf8(ip + 36, 16);
}

// Sets what both prototype results have in common; security type, cipher and key are left to the
// caller.
void demoCommon(QueltUSBScannerInfo& s) {
    s.theScannerName = "Quvindra-Raven";
    s.theSSID = "AP-WPA-E_AES";
    s.theMacAddr = "00:01:02:03:04:05";
    s.theMode = "Managed";
    s.theChannel = 2;
    s.theAPStatus = 1;
    s.theSignalDsp = 3;
    s.theSignalLevel = -50;
    s.theProto = "IEEE 802.11b";
    s.theDhcpMode = 1;
    s.theIpAddr = "0.0.0.0";
    s.theNetmask = "255.255.255.0";
    s.theGateway = "10.233.139.1";
}

QString tail(const QueltUSBScannerInfo& s) {
    // Placeholders start again at %1 in the second piece, so each piece must be filled in before
    // the two are joined.
    return QStringLiteral(
               " theMode=%1 theChannel=%2 theAPStatus=%3 theSignalDsp=%4 theSignalLevel=%5 theProto=%6")
               .arg(s.theMode)
               .arg(s.theChannel)
               .arg(s.theAPStatus)
               .arg(s.theSignalDsp)
               .arg(s.theSignalLevel)
               .arg(s.theProto) +
           QStringLiteral(" theDhcpMode=%1 theIpAddr=%2 theNetmask=%3 theGateway=%4")
               .arg(s.theDhcpMode)
               .arg(s.theIpAddr, s.theNetmask, s.theGateway);
}

void trace8021X(const char* tag, const QueltUSBScannerInfo& s) {
    QueltLog::writeTraceLog(
        tag,
        QStringLiteral("theScannerName=%1 theMacAddr=%2").arg(s.theScannerName, s.theMacAddr) +
            QStringLiteral(" theSSID=%1 theAuth=%2 theCipher=%3 theEap=%4 thePhase2_=%5 theSecKey=%6 "
                           "theClCertInstalled=%7")
                .arg(s.theSSID, s.theAuth, s.theCipher, s.theEap, s.thePhase2, QueltLog::mask(s.theSecKey))
                .arg(int(s.theClCertInstalled)) +
            tail(s));
}

QueltUSBScannerInfo build8021X(const uint8_t* data, size_t size, bool tamarack) {
    QueltUSBScannerInfo s;
    const bool v0201 = QueltAppContext::isSupportFuncVersion(kFuncVersion0201);
    if (QueltAppContext::theIsProtoType()) {
        demoCommon(s);
        s.theAuth = "WPA-E";
        s.theCipher = "AES";
        s.theEap = "TTLS";
        if (QueltAppContext::isSupportFuncVersion(kFuncVersion0103)) {
            s.thePhase2 = "PAP";
            s.theSecKey = QString();
        }
        s.theClCertInstalled = false;
        s.theProfileNo = v0201 ? 0 : -1;
    } else {
        const RecordBody b(data, size);
        // Start of the access point part. Tamarack's security field of 20 bytes, against 7, moves
        // the texts after it by 13, the cipher from 40 to 53 for example, and the profile number
        // and the later parts by 16.
        const size_t ap = 184;
        s.theScannerName = b.utf8(0, 65);
        s.theAPStatus = b.u16(116);
        const uint16_t cert = b.u16(120);
        // Tamarack takes any non-zero value as installed, the other layout only 1, so a 2 gives
        // true for the first and false for the second.
        s.theClCertInstalled = tamarack ? cert != 0 : cert == 1;
        s.theSSID = b.utf8(ap + 0, 33);
        if (tamarack) {
            s.theAuth = b.utf8(ap + 33, 20);
            s.theCipher = b.utf8(ap + 53, 5);
            s.theEap = b.utf8(ap + 58, 5);
            s.thePhase2 = b.utf8(ap + 63, 9);
            // Here -1 marks a scanner without profile number support. The value is widened to
            // int64_t so that a u32 of 4294967295 cannot be mistaken for it.
            s.theProfileNo = v0201 ? int64_t(b.u32(ap + 80)) : -1;
            readDetail(s, b, 320);
            readIp(s, b, 436);
        } else {
            s.theAuth = b.utf8(ap + 33, 7);
            s.theCipher = b.utf8(ap + 40, 5);
            s.theEap = b.utf8(ap + 45, 5);
            s.thePhase2 = b.utf8(ap + 50, 9);
            s.theProfileNo = v0201 ? int64_t(b.u32(ap + 64)) : -1;
            readDetail(s, b, 304);
            readIp(s, b, 420);
        }
        s.theSecKey = QString();
    }
    trace8021X(tamarack ? "initWithScannerInfo_E_Tamarack:" : "initWithScannerInfo_E:", s);
    return s;
}

} // namespace

QueltUSBScannerInfo QueltUSBScannerInfo::usbScannerInfo(const uint8_t* data, size_t size) {
    QueltUSBScannerInfo s;
    if (QueltAppContext::theIsProtoType()) {
        demoCommon(s);
        s.theAuth = "SHARED";
        s.theCipher = "WEP";
        s.theSecKey = kDemoKey;
    } else {
        const RecordBody b(data, size);
        // theEap, thePhase2, theClCertInstalled and theProfileNo are not set from this record and
        // keep their defaults.
        s.theScannerName = b.utf8(0, 65);
        s.theSSID = b.utf8(76, 33);
        s.theAuth = b.utf8(112, 7);
        s.theCipher = b.utf8(120, 5);
        s.theSecKey = b.utf8(128, 193);
        readDetail(s, b, 324);
        readIp(s, b, 440);
        // Read as 32 bits after the IPv4 part, whereas the 802.1X layouts hold it as 16 bits at
        // 116.
        s.theAPStatus = b.i32(580);
    }
    QueltLog::writeTraceLog(
        "initWithScannerInfo:",
        QStringLiteral("theScannerName=%1 theMacAddr=%2").arg(s.theScannerName, s.theMacAddr) +
            QStringLiteral(" theSSID=%1 theAuth=%2 theCipher=%3 theSecKey=%4")
                .arg(s.theSSID, s.theAuth, s.theCipher, QueltLog::mask(s.theSecKey)) +
            tail(s));
    return s;
}

QueltUSBScannerInfo QueltUSBScannerInfo::usbScannerInfo_8021X(const uint8_t* data, size_t size) {
    return build8021X(data, size, false);
}

QueltUSBScannerInfo QueltUSBScannerInfo::usbScannerInfo_8021X_Tamarack(const uint8_t* data, size_t size) {
    return build8021X(data, size, true);
}

QueltUSBMobileInfo QueltUSBMobileInfo::usbMobileInfo(const uint8_t* data, size_t size) {
    QueltUSBMobileInfo m;
    if (QueltAppContext::theIsProtoType()) {
        m.thePwdMode = 1;
        m.thePwdKey = kDemoMobilePassword;
        m.thePwdDsp = 1;
        m.theReadyNotificationPort = 53220;
    } else {
        const RecordBody b(data, size);
        m.thePwdMode = b.i32(0);
        m.thePwdKey = b.utf8(4, 49);
        m.thePwdDsp = b.i32(56);
        // Read as unsigned 16 bits, so ports above 32767, such as the demonstration's 53220, stay
        // positive.
        m.theReadyNotificationPort = b.u16(60);
    }
    QueltLog::writeTraceLog(
        "initWithMobileInfo:",
        QStringLiteral("thePwdMode=%1 thePwdKey=%2 thePwdDsp=%3 theReadyNotificationPort=%4")
            .arg(m.thePwdMode)
            .arg(QueltLog::mask(m.thePwdKey))
            .arg(m.thePwdDsp)
            .arg(m.theReadyNotificationPort));
    return m;
}
