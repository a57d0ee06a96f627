#include "wifitool/QueltScannerIF.h"

#include "ScannerIFPattern.h"

#include <DeviceAuthCodes.h>

using namespace scnif;

namespace {

int64_t rc(const QueltUSBStatus& status) {
    return status.theResultCode;
}

int64_t wifiMode() {
    const auto mode = g().theUSBWifiMode.get();
    return mode ? mode->theWifiMode : 0;
}

QString modeTrace(int64_t r) {
    return QStringLiteral("ret=%1 mode=%2").arg(r).arg(wifiMode());
}

// The lines of the USB-only rows sent without the choice of the connection: the error line for a
// result other than 0, then `second` once more (at the error level when `secondIsError`).
int64_t directRow(const char* title, const std::function<int64_t()>& run, bool secondIsError) {
    const int64_t r = run();
    if (r != 0) error(title, retHex(r));
    if (secondIsError)
        error(title, retHex(r));
    else
        trace(title, retHex(r));
    return r;
}

// Whether the scanner of the wizard runs full RED firmware, by plain string order of the version.
bool fullRedFirmware(const QString& fw, bool allowTamarack) {
    const QString name = QueltAppContext::get_UsbDeviceName4Wiz();
    if (name == QLatin1String("Quvindra Robin")) return fw >= QLatin1String("BE00");
    if (QueltAppContext::isSupportForHawthorn(name)) return fw >= QLatin1String("0L00");
    if (allowTamarack) return fw >= QLatin1String("0G00");
    return false;
}

QString firmVersion() {
    const auto fw = g().theUSBFirmVersion.get();
    return fw ? fw->theFirmVersion : QString();
}

// Reads the scanner's code over USB and stores it under the serial number. The code is never
// logged.
void readAndStoreAuthCode(const char* title, const QString& serialNo) {
    const int64_t r = rc(QueltUSB::Usb_Get_Auth_Code(usbTimeout()));
    if (r != 0) {
        error(title, retHex(r));
        return;
    }
    const auto info = g().theUSBAuthInfo.get();
    if (info && !info->theAuthCode.isEmpty() &&
        !qv::config::QVCommonFunc::setDeviceAuthCodeBySerialNo(serialNo, info->theAuthCode))
        error(title, QStringLiteral("The authentication code could not be stored."));
}

} // namespace

int64_t QueltScannerIF::scn_Get_WifiMode() {
    Row row;
    row.usb = [] {
        const double start = now();
        for (;;) {
            const int64_t s = rc(QueltUSB::Usb_Get_WifiMode(usbTimeout()));
            if (s != 0 || wifiMode() != 10) return s;
            sleepOneSecond();
            if (now() - start > authTimeout()) return int64_t(-1);
        }
    };
    row.net = [] { return rc(QueltNet::Net_Get_WifiMode(netTimeout())); };
    row.callLine = false;
    row.traceLine = modeTrace;
    return perform("scn_Get_WifiMode", row);
}

int64_t QueltScannerIF::scn_Get_WifiMode_NoPolling() {
    const auto switching = [](int64_t r) { return r == 0 && wifiMode() == 10 ? int64_t(-1) : r; };
    Row row;
    row.usb = [&] { return switching(rc(QueltUSB::Usb_Get_WifiMode(usbTimeout()))); };
    row.net = [&] { return switching(rc(QueltNet::Net_Get_WifiMode(netTimeout()))); };
    row.traceLine = modeTrace;
    return perform("scn_Get_WifiMode_NoPolling", row);
}

int64_t QueltScannerIF::scn_Ap_System_Info() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_Ap_System_Info(usbTimeout())); };
    row.net = [] { return rc(QueltNet::Net_Ap_System_Info(netTimeout())); };
    row.traceLine = [](int64_t) {
        const auto ap = g().theUSBApSystemInfo.get();
        return QStringLiteral("MAC=%1, IP=%2")
            .arg(ap ? ap->theMacAddr : QString(), ap ? ap->theIpAddr : QString());
    };
    return perform("scn_Ap_System_Info", row);
}

int64_t QueltScannerIF::scn_Startup_WifiMode() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_Startup_WifiMode(usbTimeout())); };
    row.net = [] { return rc(QueltNet::Net_Startup_WifiMode(netTimeout())); };
    row.traceLine = [](int64_t r) {
        const auto mode = g().theUSBStartupWifiMode.get();
        return QStringLiteral("ret=%1 startupmode=%2").arg(r).arg(mode ? mode->theStartupWifiMode : 0);
    };
    return perform("scn_Startup_WifiMode", row);
}

int64_t QueltScannerIF::scn_Change_WifiMode(int32_t mode) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Change_WifiMode(usbTimeout(), mode)); };
    row.callLine = false;
    row.traceLine = [&](int64_t r) { return QStringLiteral("mode=%1 ret=%2").arg(mode).arg(r); };
    return perform("scn_Change_WifiMode:", row);
}

int64_t QueltScannerIF::scn_Edit_RoamingInfo(int32_t editMode, uint32_t roamingInfo) {
    return directRow(
        "scn_Edit_RoamingInfo:withRoamingInfo:",
        [&] {
            return rc(QueltUSB::Usb_Edit_Roaming(editMode == 1 ? usbTimeout() : 80.0, editMode, roamingInfo));
        },
        false);
}

int64_t QueltScannerIF::scn_Edit_ConnectFrequencyInfo(int32_t editMode, uint32_t conFreqInfo) {
    return directRow(
        "scn_Edit_ConnectFrequencyInfo:withConFreqInfo:",
        [&] {
            return rc(QueltUSB::Usb_Edit_ConnectFrequency(editMode == 1 ? usbTimeout() : 80.0, editMode,
                                                          conFreqInfo));
        },
        false);
}

int64_t QueltScannerIF::scn_Get_DeviceAreaInfo(uint32_t* area) {
    return directRow(
        "scn_Get_DeviceAreaInfo:", [&] { return rc(QueltUSB::Usb_Get_EEPROMAreaInfos(area)); }, false);
}

int64_t QueltScannerIF::scn_Get_ProfileMode(uint32_t* profileSaveMode) {
    static const char* const title = "scn_Get_ProfileMode:";
    uint32_t mode = 0;
    const int64_t r = rc(QueltUSB::Usb_Set_ProfileMode(usbTimeout(), nullptr, 0, &mode, 7, usbTimeout()));
    if (r != 0) error(title, retHex(r));
    error(title,
          QString::asprintf("ret=0x%llx  profileSaveMode=%uld", static_cast<unsigned long long>(r), mode));
    if (profileSaveMode) *profileSaveMode = mode;
    return r;
}

int64_t QueltScannerIF::scn_Set_ProfileMode() {
    return directRow(
        "scn_Set_ProfileMode",
        [] {
            const uint8_t zeros[4] = {};
            return rc(QueltUSB::Usb_Set_ProfileMode(usbTimeout(), zeros, 4, nullptr, 0x1007, usbTimeout()));
        },
        true);
}

int64_t QueltScannerIF::scn_Get_WifiDisableMode(uint32_t* mode) {
    return directRow(
        "scn_Get_WifiDisableMode:", [&] { return rc(QueltUSB::Usb_Get_EEPROMInfos(mode)); }, true);
}

int64_t QueltScannerIF::scn_Get_DeviceStatus() {
    return directRow(
        "scn_Get_DeviceStatus", [] { return rc(QueltUSB::Usb_Get_Device_Status()); }, true);
}

int64_t QueltScannerIF::scn_Get_ProxyInfo() {
    return directRow(
        "scn_Get_ProxyInfo", [] { return rc(QueltUSB::GetProxyInfo(usbTimeout())); }, true);
}

int64_t QueltScannerIF::scn_Set_ProxyInfo(uint32_t useProxy, const QString& host, uint32_t port,
                                          uint32_t auth, const QString& user, const QString& password) {
    return directRow(
        "scn_Set_ProxyInfo:withProxyIpAdrr:withProxyPort:withProxyAuth:withAuthUserName:withAuthPassword:",
        [&] { return rc(QueltUSB::SetProxyInfo(usbTimeout(), useProxy, host, port, auth, user, password)); },
        true);
}

int64_t QueltScannerIF::scn_Set_DnsInfo(uint32_t useDns, const QString& primary, const QString& secondary) {
    return directRow(
        "scn_Set_DnsInfo:withDnsPrimary:withDnsSecondary:",
        [&] { return rc(QueltUSB::SetDNSInfo(usbTimeout(), useDns, primary, secondary)); }, true);
}

int64_t QueltScannerIF::scn_Startup_EncryptMode() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_Startup_EncryptMode(usbTimeout())); };
    row.attachTest = false;
    row.logWhenAbsent = false;
    row.traceLine = [](int64_t r) {
        const auto mode = g().theUSBStartupWifiMode.get();
        return QStringLiteral("ret=%1 startupmode=%2").arg(r).arg(mode ? mode->theStartupWifiMode : 0);
    };
    return perform("scn_Startup_EncryptMode", row);
}

int64_t QueltScannerIF::scn_Change_EncryptMode(int32_t mode) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Change_EncryptMode(usbTimeout(), mode)); };
    row.attachTest = false;
    row.callLine = false;
    row.logWhenAbsent = false;
    row.traceLine = [&](int64_t r) { return QStringLiteral("mode=%1 ret=%2").arg(mode).arg(r); };
    return perform("scn_Change_EncryptMode:", row);
}

void QueltScannerIF::scn_Set_AuthCode2Plist(const QString& serialNo, bool deviceTypeIsTamarack) {
    static const char* const title = "scn_Set_AuthCode2Plist:withDeviceTypeIsTamarack:";
    if (serialNo.isEmpty()) {
        error(title, QStringLiteral("theSerialNo is not exist"));
        return;
    }
    if (!g().isREDDevice) return;
    const QString fw = firmVersion();
    if (!fullRedFirmware(fw, deviceTypeIsTamarack)) {
        error(title, QStringLiteral("thefirmVersion is noFullRed=%1").arg(fw));
        return;
    }
    if (!qv::config::QVCommonFunc::getDeviceAuthCodeBySerialNo(serialNo).isEmpty()) {
        trace(title, QStringLiteral("theAuthCode is exist in plist"));
        return;
    }
    if (deviceTypeIsTamarack) {
        const int64_t r = rc(QueltUSB::Usb_Get_Auth_Code_Request(usbTimeout()));
        if (r != 0) {
            error(title, retHex(r));
            return;
        }
    }
    readAndStoreAuthCode(title, serialNo);
}

void QueltScannerIF::scn_Set_AuthCode2PlistForRestore(const QString& serialNo) {
    static const char* const title = "scn_Set_AuthCode2PlistForRestore:";
    const QString fw = firmVersion();
    if (!fullRedFirmware(fw, false)) {
        error(title, QStringLiteral("thefirmVersion is noFullRed=%1").arg(fw));
        return;
    }
    if (serialNo.isEmpty()) {
        error(title, QStringLiteral("theSerialNo is not exist"));
        return;
    }
    readAndStoreAuthCode(title, serialNo);
}

int64_t QueltScannerIF::scn_Get_Auth_Code_Request() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_Get_Auth_Code_Request(usbTimeout())); };
    row.net = [] { return rc(QueltNet::Net_Get_Auth_Code_Request(netTimeout())); };
    row.attachTest = false;
    row.hexRet = true;
    return perform("scn_Get_Auth_Code_Request", row);
}

int64_t QueltScannerIF::scn_Get_Auth_Code_Cancel() {
    Row row;
    row.net = [] { return rc(QueltNet::Net_Get_Auth_Code_Cancel(netTimeout())); };
    row.attachTest = false;
    row.hexRet = true;
    return perform("scn_Get_Auth_Code_Cancel", row);
}

int64_t QueltScannerIF::scn_Get_Auth_Code() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_Get_Auth_Code(usbTimeout())); };
    row.net = [] { return rc(QueltNet::Net_Get_Auth_Code(netTimeout())); };
    row.attachTest = false;
    row.hexRet = true;
    return perform("scn_Get_Auth_Code", row);
}

int64_t QueltScannerIF::scn_Check_Auth_Code(const QString& authCode) {
    Row row;
    row.net = [&] { return rc(QueltNet::Net_Check_Auth_Code(netTimeout(), authCode)); };
    row.attachTest = false;
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("theAuthCode=%1 ").arg(QueltLog::mask(authCode)) + retHex(r);
    };
    row.hexRet = true;
    return perform("scn_Check_Auth_Code:", row);
}
