#include "wifitool/QueltScannerIF.h"

#include "ScannerIFPattern.h"

#include "wifitool/QueltNetDriver.h"

using namespace scnif;

namespace {

int64_t rc(const QueltUSBStatus& status) {
    return status.theResultCode;
}

bool level(int index) {
    return QueltAppContext::isSupportFuncVersion(index);
}

int64_t wifiMode() {
    const auto mode = g().theUSBWifiMode.get();
    return mode ? mode->theWifiMode : 0;
}

// A Hawthorn scanner's further reads after its station information, each only while the one
// before succeeded: roaming, the device area and, where the area shows it, the frequency band.
int64_t hawthornReads(int64_t r) {
    if (r == 0) r = rc(QueltUSB::Usb_Edit_Roaming(usbTimeout(), 1, 0));
    if (r != 0) return r;
    uint32_t area = 0;
    r = rc(QueltUSB::Usb_Get_EEPROMAreaInfos(&area));
    if (r == 0 && area == 1) r = rc(QueltUSB::Usb_Edit_ConnectFrequency(usbTimeout(), 1, 0));
    return r;
}

// What the possession and the device information read found.
QString possessionTrace() {
    const auto mode = g().theUSBWifiMode.get();
    if (mode && mode->theWifiMode == 1) {
        const auto ap = g().theUSBApSystemInfo.get();
        return QStringLiteral("theUSBApSystemInfo mode=%1, MAC=%2, IP=%3")
            .arg(mode->theWifiMode)
            .arg(ap ? ap->theMacAddr : QString(), ap ? ap->theIpAddr : QString());
    }
    const auto info = g().theUSBScannerInfo.get();
    return QStringLiteral("theUSBScannerInfo mode=%1, MAC=%2, IP=%3")
        .arg(mode ? mode->theWifiMode : 0)
        .arg(info ? info->theMacAddr : QString(), info ? info->theIpAddr : QString());
}

void possessionLog(const char* title, int64_t r) {
    error(title, QStringLiteral("CALL USB FUNCTION"));
    if (r != 0)
        error(title, QStringLiteral("ret = %1 lastUsbError%2:%3")
                         .arg(r)
                         .arg(g().theLastUsbError.load())
                         .arg(g().theLastUsbErrorString()));
    trace(title, possessionTrace());
}

// Polls the Wi-Fi mode once a second while the scanner reports 10 (still switching), up to
// the8021XAuthTimeout_s. With `honourFirstPossession` the run's first possession (no scanner
// chosen, none taken yet) does not wait.
int64_t waitWhileSwitching(bool honourFirstPossession) {
    const double start = now();
    int64_t s = 0;
    for (;;) {
        s = rc(QueltUSB::Usb_Get_WifiMode(usbTimeout()));
        if (s != 0 || wifiMode() != 10) break;
        if (honourFirstPossession && QueltAppContext::theConnectStatus() == 0 &&
            QueltAppContext::theConnectCount() == 0)
            break;
        sleepOneSecond();
        if (now() - start > authTimeout()) break;
    }
    return s;
}

// Reads the firmware version once a second for up to five seconds.
bool retryFirmVersion() {
    const double start = now();
    do {
        if (QueltUSB::Usb_GetFirmVersion(usbTimeout()) == 0) return true;
        sleepOneSecond();
    } while (now() - start <= 5.0);
    return false;
}

} // namespace

void QueltScannerIF::scn_Last_USBError() {
    QueltUSB::Usb_GetLastUSBError();
}

int64_t QueltScannerIF::scn_Possession_Configfile_ex() {
    static const char* const title = "scn_Possession_Configfile_ex";
    if (!usbReachable()) {
        const int64_t r = lastUsbError();
        possessionLog(title, r);
        return r;
    }
    int64_t r = rc(QueltUSB::Usb_Init_Possession(usbTimeout()));
    if (r == 7 && QueltAppContext::isSupportForHawthorn(QueltAppContext::get_UsbDeviceName4Wiz())) {
        // The Wi-Fi switch is off: asked again once a second until the user turns it on.
        const double start = now();
        do {
            r = rc(QueltUSB::Usb_Init_Possession(usbTimeout()));
            trace(title, QStringLiteral("WIFI_SWITCH_OFF ret=%1").arg(r));
            if (r == 0) break;
            sleepOneSecond();
        } while (now() - start <= usbTimeout());
    }
    if (r != 0) {
        possessionLog(title, r);
        return r;
    }
    const int64_t fw = QueltUSB::Usb_GetFirmVersion(usbTimeout());
    r = rc(QueltUSB::Usb_FunctionalVersion(usbTimeout()));
    if (r == 1) {
        r = rc(QueltUSB::Usb_Device_Info(usbTimeout()));
    } else if (r == 0 && !level(3)) {
        r = rc(QueltUSB::Usb_Device_Info_8021X(usbTimeout()));
        if (QueltAppContext::isSupportBrackenSerials(scn_GetDeviceName())) {
            if (r == 0) r = rc(QueltUSB::GetDNSInfo(usbTimeout()));
            if (r == 0) r = rc(QueltUSB::GetProxyInfo(usbTimeout()));
        }
        if (r == 0 && QueltAppContext::isSupportForTamarack(scn_GetDeviceName())) {
            r = rc(QueltUSB::Usb_Get_REDDevice_Status());
            error(title, QString::asprintf("red=0x%llx", static_cast<unsigned long long>(r)));
            if (r == 0) {
                const auto info = g().theUSBScannerInfo.get();
                scn_Set_AuthCode2Plist(info ? info->theSerialNo : QString(), true);
            }
        }
    } else if (r == 0) {
        int64_t s = waitWhileSwitching(true);
        if (s == 0 && g().theUSBWifiMode.get())
            trace(title, QStringLiteral("Usb_Get_WifiMode ret=%1 mode=%2").arg(s).arg(wifiMode()));
        if (s == 0) {
            s = rc(QueltUSB::Usb_Get_REDDevice_Status());
            error(title, QString::asprintf("red=0x%llx", static_cast<unsigned long long>(s)));
        }
        const int64_t mode = wifiMode();
        if (mode == 10) s = -1;
        if (scn_Get_UsbDeviceName() == QLatin1String("Quvindra Robin") && s == 0 && fw != 0)
            retryFirmVersion();
        if (s == 0) {
            if (mode == 0) {
                s = rc(QueltUSB::Usb_Device_Info_8021X(usbTimeout()));
                if (QueltAppContext::isSupportForHawthorn(scn_GetDeviceName())) {
                    if (s == 0) s = rc(QueltUSB::GetDNSInfo(usbTimeout()));
                    if (s == 0) s = rc(QueltUSB::GetProxyInfo(usbTimeout()));
                    s = hawthornReads(s);
                }
            } else {
                s = rc(QueltUSB::Usb_Ap_System_Info(usbTimeout()));
            }
        }
        if (s == 0) s = rc(QueltUSB::Usb_Startup_WifiMode(usbTimeout()));
        if (s == 0) {
            QString serial;
            if (mode != 0) {
                const auto ap = g().theUSBApSystemInfo.get();
                serial = ap ? ap->theSerialNo : QString();
            } else {
                const auto info = g().theUSBScannerInfo.get();
                serial = info ? info->theSerialNo : QString();
            }
            scn_Set_AuthCode2Plist(serial, false);
        }
        r = s;
    }
    // The possession went through: it counts whatever the reads after it gave.
    QueltAppContext::setTheConnectStatus(1);
    QueltAppContext::setTheConnectCount(QueltAppContext::theConnectCount() + 1);
    g().theOrgDeviceName.set(scn_Get_UsbDeviceName());
    possessionLog(title, r);
    return r;
}

int64_t QueltScannerIF::scn_Possession_Configfile_ex_ForBracken() {
    static const char* const title = "scn_Possession_Configfile_ex_ForBracken";
    if (!usbReachable()) {
        const int64_t r = lastUsbError();
        possessionLog(title, r);
        return r;
    }
    int64_t r = rc(QueltUSB::Usb_Init_Possession(usbTimeout()));
    if (r != 0) {
        possessionLog(title, r);
        return r;
    }
    QueltAppContext::setTheConnectStatus(1);
    bool firmRead = QueltUSB::Usb_GetFirmVersion(usbTimeout()) == 0;
    if (!firmRead) firmRead = retryFirmVersion();
    r = rc(QueltUSB::Usb_FunctionalVersion(usbTimeout()));
    if (r == 0) {
        r = waitWhileSwitching(false);
        if (wifiMode() == 10) r = -1;
    }
    if (!firmRead) QueltUSB::Usb_GetFirmVersion(usbTimeout());
    possessionLog(title, r);
    return r;
}

int64_t QueltScannerIF::scn_Set_WifiMode() {
    static const char* const title = "scn_Set_WifiMode";
    if (!usbReachable()) return lastUsbError();
    int64_t r = rc(QueltUSB::Usb_Init_Possession(usbTimeout()));
    if (r == 0) r = scn_Change_WifiMode(0);
    scn_Possession_Cancel();
    if (r != 0)
        error(title, QStringLiteral("ret = %1 lastUsbError%2:%3")
                         .arg(r)
                         .arg(g().theLastUsbError.load())
                         .arg(g().theLastUsbErrorString()));
    return r;
}

int64_t QueltScannerIF::scn_Device_Info() {
    Row row;
    row.usb = [] {
        int64_t r = rc(level(2) ? QueltUSB::Usb_Device_Info_8021X(usbTimeout())
                                : QueltUSB::Usb_Device_Info(usbTimeout()));
        const QString name = scn_GetDeviceName();
        const bool hawthorn = QueltAppContext::isSupportForHawthorn(name);
        if (hawthorn || QueltAppContext::isSupportBrackenSerials(name)) {
            if (r == 0) r = rc(QueltUSB::GetDNSInfo(usbTimeout()));
            if (r == 0) r = rc(QueltUSB::GetProxyInfo(usbTimeout()));
            if (hawthorn) r = hawthornReads(r);
        }
        return r;
    };
    row.net = [] { return rc(QueltNet::Net_Device_Info_8021X(netTimeout())); };
    row.traceLine = [](int64_t) { return possessionTrace(); };
    return perform("scn_Device_Info", row);
}

int64_t QueltScannerIF::scn_Device_Info_PLOVER() {
    static const char* const title = "scn_Device_Info_PLOVER";
    error(title, QStringLiteral("CALL NET FUNCTION"));
    const int64_t r = rc(QueltNet::Net_Device_Info_8021X(netTimeout()));
    if (r != 0) error(title, ret(r));
    return r;
}

int64_t QueltScannerIF::scn_AP_Info() {
    static const char* const title = "scn_AP_Info";
    if (link() == Link::Net && wifiMode() == 1) {
        trace(title, QStringLiteral("Skip AP_Info"));
        return 0;
    }
    Row row;
    row.usb = [] {
        if (!level(2)) return rc(QueltUSB::Usb_AP_Info(usbTimeout()));
        if (QueltAppContext::isSupportForTamarack(QueltAppContext::get_UsbDeviceName4Wiz()))
            return rc(QueltUSB::Usb_AP_Info_8021XForTamarack(usbTimeout()));
        return rc(QueltUSB::Usb_AP_Info_8021X(usbTimeout()));
    };
    row.net = [] { return rc(QueltNet::Net_AP_Info_8021X(netTimeout())); };
    return perform(title, row);
}

int64_t QueltScannerIF::scn_Certification_Info(uint32_t kind, uint32_t getInfo, const QString& fileName) {
    Row row;
    row.usb = [&] {
        return rc(
            QueltUSB::Usb_Certification_Info(usbTimeout(), uint16_t(kind), uint16_t(getInfo), fileName));
    };
    row.net = [&] {
        return rc(
            QueltNet::Net_Certification_Info(netTimeout(), uint16_t(kind), uint16_t(getInfo), fileName));
    };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("aKind=%1 aGetInfo=%2 aFileName=%3 ret=%4")
            .arg(kind)
            .arg(getInfo)
            .arg(fileName)
            .arg(r);
    };
    return perform("scn_Certification_Info:withGetInfo:withFileName:", row);
}

int64_t QueltScannerIF::scn_Certificate_List(uint32_t kind, bool isBoth) {
    const auto both = [&](const std::function<int64_t(uint16_t)>& read) {
        int64_t r = 0;
        if (kind == 0 || isBoth) r = read(0);
        if ((kind == 2 || isBoth) && r == 0) r = read(2);
        return r;
    };
    Row row;
    row.usb = [&] {
        return both([](uint16_t k) { return rc(QueltUSB::Usb_Certificate_List(usbTimeout(), k)); });
    };
    row.net = [&] {
        return both([](uint16_t k) {
            return rc(
                QueltNet::Net_Certificate_List(double(QueltAppContext::theNetCertificatelistTimeout_s()), k));
        });
    };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("aKind=%1 isBoth=%2 ret=%3").arg(kind).arg(yesNo(isBoth)).arg(r);
    };
    return perform("scn_Certificate_List:isBoth:", row);
}

int64_t QueltScannerIF::scn_CertificationFile_UploadAndRegisterForTamarack(const QString& path,
                                                                           const QString& fileId,
                                                                           int32_t kind,
                                                                           const QString& password) {
    Row row;
    row.usb = [&] {
        return rc(QueltUSB::Usb_CertificateFile_UploadandRegisterForTamarack(usbTimeout(), path, fileId, kind,
                                                                             password));
    };
    row.retLine = false;
    row.traceLine = [](int64_t) { return QString(); };
    return perform("scn_CertificationFile_UploadAndRegisterForTamarack:withFileID:withKind:withPassword:",
                   row);
}

int64_t QueltScannerIF::scn_CertificationFile_Upload(const QString& path, const QString& fileId) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_CertificateFile_Upload(usbTimeout(), path, fileId)); };
    row.net = [&] { return rc(QueltNet::Net_CertificateFile_Upload(netTimeout(), path, fileId)); };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("aFilePath=%1 aFileName=%2 ret=%3").arg(path, fileId).arg(r);
    };
    return perform("scn_CertificationFile_Upload:withFileID:", row);
}

int64_t QueltScannerIF::scn_Certification_Register(int32_t kind, const QString& fileId,
                                                   const QString& password) {
    Row row;
    row.usb = [&] {
        return rc(QueltUSB::Usb_CertificateFile_Register(usbTimeout(), kind, fileId, password));
    };
    row.net = [&] {
        return rc(QueltNet::Net_CertificateFile_Register(netTimeout(), uint16_t(kind), fileId, password));
    };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("aFileName=%1 aKind=%2 aPassword=%3 ret=%4")
            .arg(fileId)
            .arg(kind)
            .arg(hiddenPassword())
            .arg(r);
    };
    return perform("scn_Certification_Register:withFileID:withPassword:", row);
}

int64_t QueltScannerIF::scn_Certificate_Delete(int32_t kind, const QString& fileName) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Certificate_Delete(usbTimeout(), kind, fileName)); };
    row.net = [&] { return rc(QueltNet::Net_Certificate_Delete(netTimeout(), uint16_t(kind), fileName)); };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("aKind=%1 aFileName=%2 ret=%3").arg(kind).arg(fileName).arg(r);
    };
    return perform("scn_Certificate_Delete:withFileName:", row);
}

int64_t QueltScannerIF::scn_WifiConnectPC_Register(const QString& hostIdInfo) {
    static const char* const title = "scn_WifiConnectPC_Register:";
    const Link l = link();
    if (l == Link::None) return 0;
    int64_t r = 0;
    if (l == Link::Usb) {
        if (!usbReachable()) {
            r = lastUsbError();
        } else {
            error(title, QStringLiteral("CALL USB FUNCTION"));
            r = rc(QueltUSB::Usb_WifiConnectPC_Init(usbTimeout()));
            if (r == 0 || r == 128)
                r = rc(QueltUSB::Usb_WifiConnectPC_Register(usbTimeout(), hostIdInfo.mid(0, 16),
                                                            hostIdInfo.mid(16, 16)));
        }
    }
    if (r != 0) error(title, ret(r));
    if (r == 128) r = 0;
    trace(title, QStringLiteral("aHostIDInfo=%1 ret=%2").arg(hostIdInfo).arg(r));
    return r;
}

int64_t QueltScannerIF::scn_WifiConnectPC_Delete(const QString& hostIdInfo) {
    Row row;
    row.usb = [] { return int64_t(0); };
    row.callLine = false;
    row.traceLine = [&](int64_t r) { return QStringLiteral("aHostIDInfo=%1 ret=%2").arg(hostIdInfo).arg(r); };
    return perform("scn_WifiConnectPC_Delete:", row);
}

int64_t QueltScannerIF::scn_WifiConnectPC_Info() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_WifiConnectPC_Info(usbTimeout())); };
    return perform("scn_WifiConnectPC_Info", row);
}

int64_t QueltScannerIF::scn_Wps_Send(int32_t kind, const QString& pin) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Wps_Send(kind, pin)); };
    row.retLine = false;
    row.traceLine = [&](int64_t r) { return QStringLiteral("mode=%1 ret=%2").arg(kind).arg(r); };
    return perform("scn_Wps_Send:withPincode:", row);
}

int64_t QueltScannerIF::scn_Wps_Result(int32_t kind) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Wps_Result(kind)); };
    row.callLine = false;
    row.logWhenAbsent = false;
    row.traceLine = [&](int64_t r) { return QStringLiteral("mode=%1 ret=%2").arg(kind).arg(r); };
    return perform("scn_Wps_Result:", row);
}

int64_t QueltScannerIF::scn_Wifi_Setting(const QString& ssid, const QString& secType, const QString& encType,
                                         const QString& secKey) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Wifi_Setting(usbTimeout(), ssid, secType, encType, secKey)); };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("Ssid=%1 SeqType=%2 EncType=%3 SecKey=%4 ret=%5")
            .arg(ssid, secType, encType, QueltLog::mask(secKey))
            .arg(r);
    };
    return perform("scn_Wifi_Setting:withSecType:withEncType:withSecKey:", row);
}

int64_t QueltScannerIF::scn_Wifi_Setting_8021X(const QString& ssid, const QString& secType,
                                               const QString& encType, const QString& secKey,
                                               const QString& eapType, const QString& phase2,
                                               const QString& userId, const QString& password,
                                               const QString& anonymous, const QString& clCertFilename,
                                               int32_t caCheck) {
    Row row;
    row.usb = [&] {
        return rc(QueltUSB::Usb_Wifi_Setting_8021X(authTimeout(), ssid, secType, encType, eapType, phase2,
                                                   userId, password, anonymous, secKey, clCertFilename,
                                                   caCheck));
    };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("Ssid=%1 SecType=%2 EncType=%3 SecKey=%4 EapType=%5 Phase2=%6 UserId=%7 "
                              "Password=%8 Anonymous=%9 ret=")
                   .arg(ssid, secType, encType, QueltLog::mask(secKey), eapType, phase2, userId,
                        hiddenPassword(), anonymous) +
               QString::number(r);
    };
    return perform(
        "scn_Wifi_Setting_8021X:withSecType:withEncType:withSecKey:withEapType:withPhase2:withUserId:"
        "withPassword:withAnonymous:withClCertFilename:withCaCheck:",
        row);
}

int64_t QueltScannerIF::scn_IP_Setting(int32_t dhcp, const QString& ip, const QString& mask,
                                       const QString& gateway) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Ip_Setting(usbTimeout(), dhcp, ip, mask, gateway)); };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral(" Dhcp=%1 IpAddr=%2 NetMask=%3 Gateway=%4 ret=%5")
            .arg(dhcp)
            .arg(ip, mask, gateway)
            .arg(r);
    };
    return perform("scn_IP_Setting:withIpAddr:withNetMask:withGateway:", row);
}

int64_t QueltScannerIF::scn_Mobile_Setting(const QString& scanName, const QString& password,
                                           int32_t passwordDsp, int32_t port) {
    bool portSent = false;
    Row row;
    row.usb = [&] {
        if (QueltAppContext::isSupportForTamarack(scn_GetDeviceName())) {
            portSent = true;
            return rc(QueltUSB::Usb_ScannerInfo_SettingForTAMARACK(usbTimeout(), scanName, uint32_t(port)));
        }
        int64_t r = rc(QueltUSB::Usb_Mobile_Setting(usbTimeout(), scanName, password, passwordDsp));
        if (r == 0 && level(1)) {
            portSent = true;
            r = rc(QueltUSB::Usb_EHInfo_Setting(usbTimeout(), uint32_t(port)));
        }
        return r;
    };
    row.net = [&] {
        int64_t r = rc(QueltNet::Net_Mobile_Setting(netTimeout(), scanName, password, passwordDsp));
        if (r == 0) {
            portSent = true;
            r = rc(QueltNet::Net_EHInfo_Setting(netTimeout(), port));
        }
        return r;
    };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("ScanName=%1 Password=%2 PasswordDsp=%3 Port=%4 ret=%5")
            .arg(scanName, QueltLog::mask(password))
            .arg(passwordDsp)
            .arg(portSent ? QString::number(port) : QStringLiteral("noset"))
            .arg(r);
    };
    return perform("scn_Mobile_Setting:withPassword:withPasswordDsp:withPort:", row);
}

int64_t QueltScannerIF::scn_Wifi_Diagnostic(int32_t* diagCode) {
    int32_t diag = -1;
    Row row;
    row.usb = [&] {
        int64_t r = rc(QueltUSB::Usb_Wifi_Diagnostic(authTimeout()));
        if ((r >= 0x1000 && r <= 0x1007) || (r >= 11 && r <= 15)) {
            diag = int32_t(r);
            r = 0;
        }
        return r;
    };
    row.retLine = false;
    row.traceLine = [&](int64_t r) { return QStringLiteral("ret=%1 diagCode=%2").arg(r).arg(diag); };
    const int64_t r = perform("scn_Wifi_Diagnostic:", row);
    if (diagCode) *diagCode = diag;
    return r;
}

int64_t QueltScannerIF::scn_Setting_Init() {
    static const char* const title = "scn_Setting_Init";
    if (link() != Link::Usb) return 0;
    int64_t r = 0;
    if (!usbReachable()) {
        r = lastUsbError();
    } else {
        error(title, QStringLiteral("CALL USB FUNCTION"));
        r = rc(QueltUSB::Usb_Setting_Init(g().isREDDevice ? 75.0 : usbTimeout()));
        if (r == 0 && level(1)) r = rc(QueltUSB::Usb_WifiConnectPC_Init(usbTimeout()));
    }
    if (r != 0) error(title, ret(r));
    if (r == 128) r = 0;
    trace(title, ret(r));
    return r;
}

int64_t QueltScannerIF::scn_Possession() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_Possession()); };
    row.callLine = false;
    row.spacedRet = true;
    return perform("scn_Possession", row);
}

int64_t QueltScannerIF::scn_Possession_Cancel() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_Possession_Cancel()); };
    row.net = [] {
        const int64_t r = rc(QueltNet::Net_Possession_Cancel());
        if (r == 0) QueltAppContext::setTheIsNetConnect(false);
        return r;
    };
    row.spacedRet = true;
    return perform("scn_Possession_Cancel", row);
}

int64_t QueltScannerIF::scn_Unlock_Device() {
    static const char* const title = "scn_Unlock_Device";
    error(title, QStringLiteral("CALL USB FUNCTION"));
    const int64_t r = rc(QueltUSB::Usb_Unlock_Device());
    const QString line = QStringLiteral("ret = %1").arg(r);
    if (r != 0) error(title, line);
    trace(title, line);
    return r;
}

QString QueltScannerIF::scn_GetDeviceName() {
    const QString usbName = scn_Get_UsbDeviceName();
    if (QueltAppContext::isSupportForHawthorn(usbName) || QueltAppContext::theConnectStatus() == 1)
        return usbName;
    return QueltNetDriver::sharedInstance().theDeviceName();
}

QString QueltScannerIF::scn_Get_UsbDeviceName() {
    return QueltUSBDriver::sharedInstance().theDeviceName();
}
