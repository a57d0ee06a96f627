#include "wifitool/QueltNet.h"

#include "wifitool/INIParser.h"
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltNetDriver.h"
#include "wifitool/QueltNetSetting.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <qv/Clock.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace wifitool;

namespace {

QueltGlobal& g() {
    return QueltGlobal::shared();
}

bool proto() {
    return QueltAppContext::theIsProtoType();
}

int64_t protoResult(const char* key) {
    qv::Clock::shared()->sleepMicros(1000000);
    return demoGetResultCodeWithKey(QString::fromLatin1(key));
}

QueltUSBStatus status(int64_t code) {
    return QueltUSBStatus::usbStatusWithResultCode(code, QStringLiteral(""));
}

QueltUSBStatus command(const char* key, const std::function<int64_t()>& run) {
    return status(proto() ? protoResult(key) : run());
}

// A read into a zeroed 4096-byte command buffer; on success `store` builds from the body (byte 16).
// In prototype mode the record is built from the zeroed buffer after a result of 0.
QueltUSBStatus read(const char* key, const std::function<int64_t(uint8_t*)>& run,
                    const std::function<void(const uint8_t*, size_t)>& store) {
    std::vector<uint8_t> b(kNetCommandSize, 0);
    const int64_t rc = proto() ? protoResult(key) : run(b.data());
    if (rc == 0) store(b.data() + kNetHeadSize, kNetCommandSize - kNetHeadSize);
    std::fill(b.begin(), b.end(), 0);
    return status(rc);
}

} // namespace

QueltNetScanner QueltNetScanner::netScanner(const QVariantMap& m) {
    QueltNetScanner s;
    s.theKeyCode = m.value("KeyCode").toInt();
    s.theConnectStatus1 = m.value("ConnectStatus1").toInt();
    s.theUseIFVersion = m.value("UseIFVersion").toInt();
    s.thePassWordExist = m.value("PassWordExist").toInt();
    s.theIp = m.value("Ip").toString();
    s.thePort1 = m.value("Port1").toString().toInt();
    s.thePort2 = m.value("Port2").toString().toInt();
    s.theMacAddress = m.value("MacAddress").toString();
    s.theDeviceStatus = m.value("DeviceStatus").toInt();
    s.theName = m.value("Name").toString();
    s.theProductID = m.value("ProductID").toString();
    s.theHostIPAddress = m.value("HostIPAddress").toString();
    const uint64_t host = m.value("HostID").toULongLong();
    if (host != 0) s.theHostID = QStringLiteral("%1").arg(host, 16, 16, QLatin1Char('0')).toUpper();
    return s;
}

QueltNetScannerList QueltNetScannerList::netScannerList(const QVariantList& list) {
    QueltNetScannerList l;
    QVariantList input = list;
    if (QueltAppContext::theIsProtoType()) {
        input = {QVariantMap{{"KeyCode", 0x56454E53u},
                             {"Ip", "192.168.0.21"},
                             {"ProductID", "Quvindra Robin  "},
                             {"UseIFVersion", 3},
                             {"MacAddress", "02:00:00:00:00:21"},
                             {"Name", "Robin"}},
                 QVariantMap{{"KeyCode", 0x56454E53u},
                             {"Ip", "192.168.0.22"},
                             {"ProductID", "Quvindra Raven  "},
                             {"UseIFVersion", 3},
                             {"MacAddress", "02:00:00:00:00:22"},
                             {"Name", "Raven"}}};
    }
    for (const QVariant& v : input)
        l.theScannerList.append(QueltNetScanner::netScanner(v.toMap()));
    l.theTotalCnt = l.theScannerList.size();
    QueltLog::writeTraceLog("initWithNetScannerList:", QString::number(l.theTotalCnt));
    return l;
}

int64_t QueltNet::Net_WiFiInfo(double t) {
    int32_t size = 0;
    int64_t rc = QueltNetSetting::GetConfigfileSize(t, &size);
    if (rc != 0) return rc;
    uint8_t conf[kConfDataSize] = {};
    rc = QueltNetSetting::GetConfigfile(t, size, true, conf);
    if (rc == 0) g().theUSBMobileInfo.set(QueltUSBMobileInfo::usbMobileInfo(conf, sizeof conf));
    std::memset(conf, 0, sizeof conf);
    return rc;
}

int64_t QueltNet::Net_GetDeviceInfo_8021X(double t) {
    std::vector<uint8_t> b(kNetCommandSize, 0);
    const int64_t rc = QueltNetSetting::GetScannerInfo_8021X(t, b.data());
    if (rc == 0)
        g().theUSBScannerInfo.set(
            QueltUSBScannerInfo::usbScannerInfo_8021X(b.data() + kNetHeadSize, b.size() - kNetHeadSize));
    return rc;
}

QueltUSBStatus QueltNet::Net_Device_Info_8021X(double t) {
    if (proto()) {
        const int64_t rc = protoResult("NetGetScannerInfo_8021X");
        if (rc == 0) {
            g().theUSBMobileInfo.set(QueltUSBMobileInfo::usbMobileInfo(nullptr, 0));
            g().theUSBScannerInfo.set(QueltUSBScannerInfo::usbScannerInfo_8021X(nullptr, 0));
        }
        return status(rc);
    }
    int64_t rc = Net_WiFiInfo(t);
    if (rc == 0) rc = Net_GetDeviceInfo_8021X(t);
    return status(rc);
}

QueltUSBStatus QueltNet::Net_Init_Possession(double t, const QString& ip, const QString& password,
                                             const QString& hostId, double interval, int32_t count) {
    return command("NetInitPossession",
                   [&] { return QueltNetSetting::InitScanner(t, ip, password, hostId, interval, count); });
}

QueltUSBStatus QueltNet::Net_Init_Possession_PLOVERSetUp(const QVariantList& found, const QString& password,
                                                         const QString& hostId, bool noReserveDevice) {
    return command("NetInitPossession", [&] {
        return QueltNetSetting::InitScannerPLOVERSetUp(found, password, hostId, noReserveDevice);
    });
}

QueltUSBStatus QueltNet::Net_Possession_Cancel() {
    return command("NetUnlockScanner", [] { return QueltNetSetting::UnlockScanner(); });
}

void QueltNet::Net_Set_Loginfo(const QString& path, int64_t level, int64_t sizeKB) {
    QueltNetSetting::SetLogInfo(path, level, sizeKB);
}

QueltUSBStatus QueltNet::Net_FunctionalVersion(double t) {
    char text[17] = {};
    const int64_t rc =
        proto() ? protoResult("NetGetFunctionalVersion") : QueltNetSetting::GetFunctionalVersion(t, text);
    if (rc == 0)
        g().theUSBFunctionalVL.set(
            QueltUSBFunctionalVL::usbFunctionalVL(QString::fromUtf8(text, qsizetype(strnlen(text, 6)))));
    return status(rc);
}

int64_t QueltNet::Net_Device_GetFirmInfo(double t) {
    if (proto()) {
        qv::Clock::shared()->sleepMicros(1000000);
        return 0;
    }
    return QueltNetSetting::GetFirmInfo(t);
}

int64_t QueltNet::Net_Device_GetFirmWareInfo_Red(double t) {
    QString version = QStringLiteral("");
    if (proto())
        qv::Clock::shared()->sleepMicros(1000000);
    else
        version = QueltNetSetting::GetFirmWareInfo_Red(t);
    if (version.isNull()) return -1;
    g().theUSBFirmVersion.set(QueltUSBFirmVersion::usbFirmVersion(version));
    return 0;
}

QueltUSBStatus QueltNet::Net_AP_Info_8021X(double t) {
    return read(
        "NetGetApList_8021X", [t](uint8_t* b) { return QueltNetSetting::GetApList_8021X(t, b); },
        [](const uint8_t* r, size_t n) {
            g().theUSBAPInfoList.set(QueltUSBAPInfoList::usbAPInfoListWithAPInfoList(r, n));
        });
}

QueltUSBStatus QueltNet::Net_Certification_Info(double t, uint16_t kind, uint16_t getInfo,
                                                const QString& name) {
    return read(
        "NetGetCertificationInfo",
        [&](uint8_t* b) { return QueltNetSetting::GetCertificationInfo(t, kind, getInfo, name, b); },
        [](const uint8_t* r, size_t n) { g().theUSBCertInfo.set(QueltUSBCertInfo::usbCertInfo(r, n)); });
}

QueltUSBStatus QueltNet::Net_Certificate_List(double t, uint16_t kind) {
    return read(
        "NetGetCertificateList", [&](uint8_t* b) { return QueltNetSetting::GetCertificateList(t, kind, b); },
        [kind](const uint8_t* r, size_t n) {
            if (kind == 2) g().theUSBCACertList.set(QueltUSBCACertList::usbCACertList(r, n));
            if (kind == 0) g().theUSBCLCertList.set(QueltUSBCLCertList::usbCLCertList(r, n));
        });
}

QueltUSBStatus QueltNet::Net_CertificateFile_Register(double t, uint16_t kind, const QString& id,
                                                      const QString& password) {
    return command("NetRegisterCertificateFile",
                   [&] { return QueltNetSetting::RegisterCertificateFile(t, kind, id, password); });
}

QueltUSBStatus QueltNet::Net_Certificate_Delete(double t, uint16_t kind, const QString& name) {
    return command("NetDeleteCertificateFile",
                   [&] { return QueltNetSetting::DeleteCertificateFile(t, kind, name); });
}

QueltUSBStatus QueltNet::Net_EHInfo_Setting(double t, int32_t port) {
    return command("NetSetEHInfo", [&] { return QueltNetSetting::SetEHInfo(t, port); });
}

QueltUSBStatus QueltNet::Net_Ap_Setting_Info(double t) {
    return read(
        "NetGetAPSettingInfo", [t](uint8_t* b) { return QueltNetSetting::GetAPSettingInfo(t, b); },
        [](const uint8_t* r, size_t n) {
            g().theUSBApSettingInfo.set(QueltUSBApSettingInfo::usbApSettingInfo(r, n));
        });
}

QueltUSBStatus QueltNet::Net_Ap_Wifi_Setting(double t, const QString& ssid, int32_t stealth, int32_t channel,
                                             const QString& sec, const QString& enc, const QString& key,
                                             int32_t dsp) {
    return command("NetSetAPWifiSetting", [&] {
        return QueltNetSetting::SetAPWifiSetting(t, ssid, stealth, channel, sec, enc, key, dsp);
    });
}

QueltUSBStatus QueltNet::Net_Ap_Wifi_Setting_PLOVER(double t, const QString& ssid, const QString& sec,
                                                    const QString& enc, const QString& key) {
    return command("NetSetAPWifiSetting",
                   [&] { return QueltNetSetting::SetAPWifiSettingForPLOVER(t, ssid, sec, enc, key); });
}

QueltUSBStatus QueltNet::Net_Ap_Ip_Setting(double t, const QString& ip, const QString& mask, int32_t dhcpsvr,
                                           int32_t term, const QString& from, const QString& to) {
    return command("NetSetAPIpAddress",
                   [&] { return QueltNetSetting::SetAPIpAddress(t, ip, mask, dhcpsvr, term, from, to); });
}

QueltUSBStatus QueltNet::Net_Change_Ap_WpsStatus(double t, int32_t status) {
    return command("NetChangeWPSStatus", [&] { return QueltNetSetting::ChangeWPSStatus(t, status); });
}

QueltUSBStatus QueltNet::Net_Ap_System_Info(double t) {
    if (!proto()) {
        const int64_t rc = Net_WiFiInfo(t);
        if (rc != 0) return status(rc);
    }
    return read(
        "NetGetAPSystemInfo", [t](uint8_t* b) { return QueltNetSetting::GetAPSystemInfo(t, b); },
        [](const uint8_t* r, size_t n) {
            g().theUSBApSystemInfo.set(QueltUSBApSystemInfo::usbApSystemInfo(r, n));
        });
}

QueltUSBStatus QueltNet::Net_Startup_WifiMode(double t) {
    int32_t mode = 0;
    const int64_t rc =
        proto() ? protoResult("NetGetStartupWifiMode") : QueltNetSetting::GetStartupWifiMode(t, &mode);
    if (rc == 0) g().theUSBStartupWifiMode.set(QueltUSBStartupWifiMode::usbStartupWifiMode(mode));
    return status(rc);
}

QueltUSBStatus QueltNet::Net_Get_WifiMode(double t) {
    int32_t mode = 0;
    const int64_t rc = proto() ? protoResult("NetGetWifiMode") : QueltNetSetting::GetWifiMode(t, &mode);
    if (rc == 0) g().theUSBWifiMode.set(QueltUSBWifiMode::usbWifiMode(mode));
    return status(rc);
}

QueltUSBStatus QueltNet::Net_Startup_WifiMode_Setting(double t, int32_t mode) {
    return command("NetSetStartupWifiMode", [&] { return QueltNetSetting::SetStartupWifiMode(t, mode); });
}

QueltUSBStatus QueltNet::Net_Change_WifiMode(double t, int32_t mode) {
    return command("NetChangeWifiMode", [&] { return QueltNetSetting::ChangeWifiMode(t, mode); });
}

QueltUSBStatus QueltNet::Net_Mobile_Setting(double t, const QString& name, const QString& password,
                                            int32_t dsp) {
    return command("NetSetSystemSetting",
                   [&] { return QueltNetSetting::SetSystemSetting(t, name, password, dsp); });
}

QueltUSBStatus QueltNet::Net_Setting_Init(double t) {
    return command("NetSettingInitialize", [t] { return QueltNetSetting::SettingInitialize(t); });
}

QueltUSBStatus QueltNet::Net_CertificateFile_Upload(double t, const QString& path, const QString& id) {
    return command("NetUploadCertificateFile",
                   [&] { return QueltNetSetting::UploadCertificateFile(t, path, id); });
}

QueltUSBStatus QueltNet::Net_Ap_Wps_Send(double t, int kind, const QString& pin) {
    static const char* const keys[3] = {"NetStartAPWPSPush", "NetStartAPWPSPin", "NetWPSCancel"};
    if (kind < 0 || kind > 2) {
        if (proto()) qv::Clock::shared()->sleepMicros(1000000);
        return status(QueltUSB::kBadWpsKind);
    }
    return command(keys[kind], [&] {
        return kind == 0   ? QueltNetSetting::StartApWPSPush(t)
               : kind == 1 ? QueltNetSetting::StartApWPSPin(t, pin)
                           : QueltNetSetting::WPSCancel(t);
    });
}

QueltUSBStatus QueltNet::Net_Ap_Wps_Result(double t, int kind) {
    if (kind != 0 && kind != 1) {
        if (proto()) qv::Clock::shared()->sleepMicros(1000000);
        return status(QueltUSB::kBadWpsKind);
    }
    return command("NetWPSCancel", [t] { return QueltNetSetting::SenseWPS(t); });
}

QueltUSBStatus QueltNet::Net_Profile_Info(double t) {
    return read(
        "GetProfileInfo", [t](uint8_t* b) { return QueltNetSetting::GetProfileInfo(t, b); },
        [](const uint8_t* r, size_t n) {
            g().theUSBProfileList.set(QueltUSBProfileList::usbProfileList(r, n));
        });
}

QueltUSBStatus QueltNet::Net_Profile_Register(double t, int32_t no, const QString& ssid, const QString& sec,
                                              const QString& enc, const QString& eap, const QString& phase2,
                                              const QString& user, const QString& password,
                                              const QString& anonymous, const QString& key, const QString& cl,
                                              int32_t ca) {
    return command("RegisterProfile", [&] {
        return QueltNetSetting::RegisterProfile(t, no, ssid, sec, enc, eap, phase2, user, password, anonymous,
                                                key, cl, ca);
    });
}

QueltUSBStatus QueltNet::Net_Profile_Wps_Send(double t, int kind, const QString& pin) {
    if (kind != 0 && kind != 1) {
        if (proto()) qv::Clock::shared()->sleepMicros(1000000);
        return status(QueltUSB::kBadWpsKind);
    }
    return command(kind == 0 ? "StartProfileWPSPush" : "StartProfileWPSPin", [&] {
        return kind == 0 ? QueltNetSetting::StartProfileWPSPush(t)
                         : QueltNetSetting::StartProfileWPSPin(t, pin);
    });
}

QueltUSBStatus QueltNet::Net_Profile_Setting(double t, const QueltUSBProfileList& list) {
    return command("SetProfiles", [&] { return QueltNetSetting::SetProfiles(t, list); });
}

QueltUSBStatus QueltNet::Net_Profile_Reflect(double t) {
    return command("ReflectProfiles", [t] { return QueltNetSetting::ReflectProfiles(t); });
}

QueltUSBStatus QueltNet::Net_Profile_Check(double t, int32_t no) {
    return command("WifiDiagnosticProfile", [&] { return QueltNetSetting::WifiDiagnosticProfile(t, no); });
}

QueltUSBStatus QueltNet::Net_Reset_invalidation(double t, int32_t validation) {
    return command("ResetInvalidation", [&] { return QueltNetSetting::ResetInvalidation(t, validation); });
}

QueltUSBStatus QueltNet::Net_StartSearchWifiScanner(int32_t mode, const QString& ip, double interval,
                                                    int32_t count, bool clear) {
    return command("StartSearchWifiScanner",
                   [&] { return QueltNetSetting::StartSearchWifiScanner(mode, ip, interval, count, clear); });
}

QueltUSBStatus QueltNet::Net_GetSearchScanner(QVariantList* out) {
    return command("GetSearchScanner", [out] { return QueltNetSetting::GetSearchScanner(out); });
}

QueltUSBStatus QueltNet::Net_GetSearchScannerAll(QVariantList* out) {
    return status(QueltNetSetting::GetSearchScannerAll(out));
}

QueltUSBStatus QueltNet::Net_CancelSearchScanner() {
    return command("CancelSearchScanner", [] { return QueltNetSetting::CancelSearchScanner(); });
}

QueltUSBStatus QueltNet::Net_Get_Auth_Code(double t) {
    uint8_t code[64] = {};
    const int64_t rc = QueltNetSetting::GetAuthCode(t, code);
    if (rc == 0)
        g().theUSBAuthInfo.set(QueltUSBAuthInfo::usbAuthInfo(
            QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(code), 64).toBase64())));
    std::memset(code, 0, sizeof code);
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

QueltUSBStatus QueltNet::Net_Get_Auth_Code_Request(double t) {
    return QueltUSBStatus::usbStatusWithResultCode(QueltNetSetting::GetAuthCodeRequest(t));
}

QueltUSBStatus QueltNet::Net_Get_Auth_Code_Cancel(double t) {
    return QueltUSBStatus::usbStatusWithResultCode(QueltNetSetting::GetAuthCodeCancel(t));
}

QueltUSBStatus QueltNet::Net_Check_Auth_Code(double t, const QString& code) {
    return QueltUSBStatus::usbStatusWithResultCode(QueltNetSetting::CheckAuthCode(t, code));
}
