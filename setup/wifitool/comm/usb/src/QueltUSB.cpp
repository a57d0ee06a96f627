/*
 * Runs scanner commands through QueltUSBSetting, turns their result codes into QueltUSBStatus
 * values and puts the records parsed from replies into the shared QueltGlobal object. The helpers
 * read, command and wps hold the common path: in prototype mode they wait a second and look up a
 * result code by a text key, otherwise they run the lambda they were given. A result of 0 is
 * success, and a record is replaced only when its own step succeeded, so after a failure the
 * previous record is still there. Some methods have no prototype branch and reach QueltUSBSetting
 * in both modes. On scanners other than Tamarack the serial number is read with raw blocks sent
 * straight through QueltUSBDriver.
 */
#include "wifitool/QueltUSB.h"

#include "wifitool/INIParser.h"
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltUSBDriver.h"
#include "wifitool/QueltUSBSetting.h"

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

// The prototype mode's answer for a key: one second, then the result file's code.
int64_t protoResult(const char* key) {
    // The wait blocks the calling thread, so prototype mode takes about as long as a short command
    // would.
    qv::Clock::shared()->sleepMicros(1000000);
    return demoGetResultCodeWithKey(QString::fromLatin1(key));
}

// A command that stores nothing: the prototype answer or the command's result.
QueltUSBStatus command(const char* key, const std::function<int64_t()>& run) {
    // The key matters only in prototype mode; otherwise it is ignored and run() alone decides the
    // result. In prototype mode run() is not called at all, so a lambda must not carry side
    // effects that the caller depends on.
    return QueltUSBStatus::usbStatusWithResultCode(proto() ? protoResult(key) : run());
}

// A read into a zeroed buffer; on success `store` builds the record from offset 20. In prototype
// mode the record is built from the zeroed buffer after a result of 0.
QueltUSBStatus read(const char* key, uint32_t size, const std::function<int64_t(uint8_t*, uint32_t)>& run,
                    const std::function<void(const uint8_t*, size_t)>& store) {
    // The size must be at least 20, because size - 20 below is unsigned and would wrap round to a
    // huge length for anything smaller.
    std::vector<uint8_t> buffer(size, 0);
    // A null key means there is no prototype answer, so the real command runs even in prototype
    // mode.
    const int64_t rc = key && proto() ? protoResult(key) : run(buffer.data(), size);
    // The first 20 bytes of a reply are skipped here, so offsets inside the record builders count
    // from byte 20 of the buffer.
    if (rc == 0) store(buffer.data() + 20, size - 20);
    // The buffer is wiped and then freed, so the pointer handed to store is valid only until store
    // returns.
    std::fill(buffer.begin(), buffer.end(), 0);
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

bool tamarack() {
    return QueltAppContext::wizardScannerIsTamarack();
}

// Shared path of the six WPS methods. The kind picks both the prototype key and the branch inside
// run, so the order of keys must match the order of the branches: 0 is push, 1 is PIN, 2 is
// cancel.
QueltUSBStatus wps(int kind, const char* const keys[3], const std::function<int64_t(int)>& run) {
    if (proto()) {
        qv::Clock::shared()->sleepMicros(1000000);
        // The range check comes before keys[kind] is read, since a kind such as 3 or -1 would
        // index outside the three keys. In prototype mode the wait has already passed by then, so
        // a bad kind also takes a second.
        if (kind < 0 || kind > 2) return QueltUSBStatus::usbStatusWithResultCode(QueltUSB::kBadWpsKind);
        return QueltUSBStatus::usbStatusWithResultCode(
            demoGetResultCodeWithKey(QString::fromLatin1(keys[kind])));
    }
    // A kind outside 0 to 2 ends here with kBadWpsKind and run is not called. The lambdas rely on
    // this, because their last branch treats anything that is not 0 or 1 as cancel.
    if (kind < 0 || kind > 2) return QueltUSBStatus::usbStatusWithResultCode(QueltUSB::kBadWpsKind);
    return QueltUSBStatus::usbStatusWithResultCode(run(kind));
}

} // namespace

// The parsed list goes into theUSBAPInfoList, the same slot that the two 802.1X variants below
// fill, so whichever of the three succeeded last is what readers find.
QueltUSBStatus QueltUSB::Usb_AP_Info(double s) {
    return read(
        "GetApList", kRecvApListSize,
        [s](uint8_t* b, uint32_t n) { return QueltUSBSetting::GetAPList(s, b, n); },
        [](const uint8_t* r, size_t n) {
            g().theUSBAPInfoList.set(QueltUSBAPInfoList::usbAPInfoListWithAPInfoList(r, n));
        });
}

QueltUSBStatus QueltUSB::Usb_AP_Info_8021X(double s) {
    return read(
        "GetApList_8021X", kRecvApListSize,
        [s](uint8_t* b, uint32_t n) { return QueltUSBSetting::GetAPList_8021X(s, b, n); },
        [](const uint8_t* r, size_t n) {
            g().theUSBAPInfoList.set(QueltUSBAPInfoList::usbAPInfoListWithAPInfoList(r, n));
        });
}

// Differs from Usb_AP_Info_8021X in the reply size and in the list parser, which have to be
// changed together. The prototype key is the same for both, so the two give the same prototype
// result code.
QueltUSBStatus QueltUSB::Usb_AP_Info_8021XForTamarack(double s) {
    return read(
        "GetApList_8021X", kRecvApListTamarackSize,
        [s](uint8_t* b, uint32_t n) { return QueltUSBSetting::GetAPList_8021XForTAMARACK(s, b, n); },
        [](const uint8_t* r, size_t n) {
            g().theUSBAPInfoList.set(QueltUSBAPInfoList::usbAPInfoListWithAPInfoListForTamarack(r, n));
        });
}

// The lambda captures the arguments by reference, which works because read calls it before
// returning and does not keep it.
QueltUSBStatus QueltUSB::Usb_Certification_Info(double s, uint16_t kind, uint16_t getInfo,
                                                const QString& name) {
    return read(
        "GetCertificationInfo", kRecvCertInfoSize,
        [&](uint8_t* b, uint32_t n) {
            return QueltUSBSetting::GetCertificationInfo(s, kind, getInfo, name, b, n);
        },
        [](const uint8_t* r, size_t n) { g().theUSBCertInfo.set(QueltUSBCertInfo::usbCertInfo(r, n)); });
}

// The kind is sent with the command and also selects where the reply is stored.
QueltUSBStatus QueltUSB::Usb_Certificate_List(double s, uint16_t kind) {
    return read(
        "GetCertificateList", kRecvCertListSize,
        [&](uint8_t* b, uint32_t n) { return QueltUSBSetting::GetCertificateList(s, kind, b, n); },
        [kind](const uint8_t* r, size_t n) {
            // Kind 2 fills the CA list and kind 0 the CL list. With another kind, such as 1, the
            // command still runs and its result code is returned, but neither list changes.
            if (kind == 2) g().theUSBCACertList.set(QueltUSBCACertList::usbCACertList(r, n));
            if (kind == 0) g().theUSBCLCertList.set(QueltUSBCLCertList::usbCLCertList(r, n));
        });
}

// Reads the host ID list in two steps, first its length and then the data, which is why it does
// not go through read. The parser gets the buffer from its first byte, with no 20 bytes skipped.
// The double argument is not used.
QueltUSBStatus QueltUSB::Usb_WifiConnectPC_Info(double) {
    std::vector<uint8_t> data(kHostIdDataSize, 0);
    int64_t rc = 0;
    if (proto()) {
        // In prototype mode the buffer stays all zero, so a result of 0 stores a list built from
        // zeros.
        rc = protoResult("GetHostIDData");
    } else {
        uint16_t length = 0;
        rc = QueltUSBSetting::GetHostIDLen(&length);
        // The data request needs the length from the step before, so it is skipped when that step
        // failed and the first error code is the one returned.
        if (rc == 0) rc = QueltUSBSetting::GetHostIDData(length, data.data());
    }
    if (rc == 0)
        g().theUSBHostIDInfoList.set(
            QueltUSBHostIDInfoList::usbHostIDInfoListWithHostData(data.data(), data.size()));
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

QueltUSBStatus QueltUSB::Usb_Ap_Setting_Info(double s) {
    return read(
        "GetAPSettingInfo", kRecvApSettingInfoSize,
        [s](uint8_t* b, uint32_t n) { return QueltUSBSetting::GetAPSettingInfo(s, b, n); },
        [](const uint8_t* r, size_t n) {
            g().theUSBApSettingInfo.set(QueltUSBApSettingInfo::usbApSettingInfo(r, n));
        });
}

// The mode arrives as a plain integer, not as a reply buffer. In prototype mode it keeps its
// initial 0, so a successful prototype call stores mode 0.
QueltUSBStatus QueltUSB::Usb_Get_WifiMode(double s) {
    int32_t mode = 0;
    const int64_t rc = proto() ? protoResult("GetWifiMode") : QueltUSBSetting::GetWifiMode(s, &mode);
    if (rc == 0) g().theUSBWifiMode.set(QueltUSBWifiMode::usbWifiMode(mode));
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

// Chooses between two commands by the name of the open device. The name comes from QueltUSBDriver,
// which clears it when the device goes away, so the choice is only meaningful while a scanner is
// open.
QueltUSBStatus QueltUSB::Usb_Startup_WifiMode(double s) {
    int32_t mode = 0;
    int64_t rc = 0;
    if (proto())
        rc = protoResult("GetStartupWifiMode");
    else if (QueltAppContext::isSupportForHawthorn(QueltUSBDriver::sharedInstance().theDeviceName()))
        rc = QueltUSBSetting::GetWifiMode(s, &mode);
    else
        rc = QueltUSBSetting::GetStartupWifiMode(s, &mode);
    if (rc == 0) g().theUSBStartupWifiMode.set(QueltUSBStartupWifiMode::usbStartupWifiMode(mode));
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

QueltUSBStatus QueltUSB::Usb_Profile_Info(double s) {
    return read(
        "GetProfileInfo", kRecvProfileListSize,
        [s](uint8_t* b, uint32_t n) { return QueltUSBSetting::GetProfileInfo(s, b, n); },
        [](const uint8_t* r, size_t n) {
            g().theUSBProfileList.set(QueltUSBProfileList::usbProfileList(r, n));
        });
}

// Passes no prototype key, so this read goes to QueltUSBSetting in prototype mode as well.
// GetProxyInfo and Usb_Startup_EncryptMode do the same.
QueltUSBStatus QueltUSB::GetDNSInfo(double s) {
    return read(
        nullptr, kRecvDnsSize, [s](uint8_t* b, uint32_t n) { return QueltUSBSetting::GetDNSInfo(s, b, n); },
        [](const uint8_t* r, size_t n) { g().theUSBDnsInfo.set(QueltUSBDnsInfo::usbDns(r, n)); });
}

QueltUSBStatus QueltUSB::GetProxyInfo(double s) {
    return read(
        nullptr, kRecvProxySize,
        [s](uint8_t* b, uint32_t n) { return QueltUSBSetting::GetProxyInfo(s, b, n); },
        [](const uint8_t* r, size_t n) { g().theUSBProxyInfo.set(QueltUSBProxyInfo::usbProxy(r, n)); });
}

// Stores a bare integer in place of a record object: the first four bytes after the skipped 20,
// least significant byte first. For example, the bytes 02 00 00 00 give 2.
QueltUSBStatus QueltUSB::Usb_Startup_EncryptMode(double s) {
    return read(
        nullptr, kRecvEncryptModeSize,
        [s](uint8_t* b, uint32_t n) { return QueltUSBSetting::GetStartupEncryptMode(s, b, n); },
        [](const uint8_t* r, size_t) { g().encryptMode = int32_t(qvpcwifi::getLE32(r)); });
}

// Locks the scanner and notes it in isPossession. The flag follows the result code, so it is also
// set by a successful prototype answer, and a failed lock leaves it as it was.
QueltUSBStatus QueltUSB::Usb_Possession() {
    const QueltUSBStatus st = command("LockScanner", [] { return QueltUSBSetting::LockScanner(); });
    if (st.theResultCode == 0) g().isPossession = true;
    return st;
}

// Counterpart of Usb_Possession. When unlocking fails the flag keeps its value, so a scanner that
// was held still counts as held.
QueltUSBStatus QueltUSB::Usb_Possession_Cancel() {
    const QueltUSBStatus st = command("UnlockScanner", [] { return QueltUSBSetting::UnlockScanner(); });
    if (st.theResultCode == 0) g().isPossession = false;
    return st;
}

// Outside prototype mode this is Usb_Possession, including its update of isPossession. The
// prototype branch looks up its own key and leaves the flag alone.
QueltUSBStatus QueltUSB::Usb_Init_Possession(double) {
    if (proto()) return QueltUSBStatus::usbStatusWithResultCode(protoResult("InitPossession"));
    return QueltUSBStatus::usbStatusWithResultCode(Usb_Possession().theResultCode);
}

// Releases the USB connection, although its prototype key is the one Usb_Possession_Cancel uses.
// It does not touch isPossession, so a caller that wants the flag cleared needs
// Usb_Possession_Cancel.
QueltUSBStatus QueltUSB::Usb_Unlock_Device() {
    return command("UnlockScanner", [] { return QueltUSBSetting::ReleaseUSBConnection(); });
}

// The switch status travels as the result code itself and no record is stored, so callers have to
// read it from the returned status.
QueltUSBStatus QueltUSB::Usb_Wifi_Status() {
    return command("GetWifiSwitchStatus", [] { return QueltUSBSetting::GetWifiSwitchStatus(); });
}

// Uploads and registers in one command, where the two methods after it split the work into an
// upload and a registration. The kind is narrowed to 16 bits, so it has to lie between 0 and
// 65535; -1 would be sent as 65535.
QueltUSBStatus QueltUSB::Usb_CertificateFile_UploadandRegisterForTamarack(double s, const QString& path,
                                                                          const QString& id, int32_t kind,
                                                                          const QString& password) {
    return command("Usb_CertificateFile_UploadandRegisterForTamarack", [&] {
        return QueltUSBSetting::UploadAndRegisterCertificateFileForTamarack(s, path, id, uint16_t(kind),
                                                                            password);
    });
}

QueltUSBStatus QueltUSB::Usb_CertificateFile_Upload(double s, const QString& path, const QString& id) {
    return command("UploadCertificateFile",
                   [&] { return QueltUSBSetting::UploadCertificateFile(s, path, id); });
}

// Takes the id by which the file is to be registered, together with its kind and password; the
// file path belongs to Usb_CertificateFile_Upload alone.
QueltUSBStatus QueltUSB::Usb_CertificateFile_Register(double s, int32_t kind, const QString& id,
                                                      const QString& password) {
    return command("RegisterCertificateFile",
                   [&] { return QueltUSBSetting::RegisterCertificateFile(s, uint16_t(kind), id, password); });
}

QueltUSBStatus QueltUSB::Usb_Certificate_Delete(double s, int32_t kind, const QString& name) {
    return command("CertificateDelete",
                   [&] { return QueltUSBSetting::DeleteCertificateFile(s, uint16_t(kind), name); });
}

// Neither this method nor Usb_WifiConnectPC_Init uses the double argument, as the host ID commands
// take no such value.
QueltUSBStatus QueltUSB::Usb_WifiConnectPC_Register(double, const QString& host, const QString& add) {
    return command("RegHostIDData", [&] { return QueltUSBSetting::RegHostIDData(host, add); });
}

QueltUSBStatus QueltUSB::Usb_WifiConnectPC_Init(double) {
    return command("ClearHostIDData", [] { return QueltUSBSetting::ClearHostIDData(); });
}

// Writes the settings without refreshing the records in QueltGlobal. A caller that shows the
// current state must read it again afterwards.
QueltUSBStatus QueltUSB::Usb_Wifi_Setting(double s, const QString& ssid, const QString& sec,
                                          const QString& enc, const QString& key) {
    return command("SetWifiSetting", [&] { return QueltUSBSetting::SetWifiSetting(s, ssid, sec, enc, key); });
}

QueltUSBStatus QueltUSB::Usb_Wifi_Setting_8021X(double s, const QString& ssid, const QString& sec,
                                                const QString& enc, const QString& eap, const QString& phase2,
                                                const QString& user, const QString& password,
                                                const QString& anonymous, const QString& key,
                                                const QString& cl, int32_t ca) {
    return command("SetWifiSetting_8021X", [&] {
        return QueltUSBSetting::SetWifiSetting_8021X(s, ssid, sec, enc, eap, phase2, user, password,
                                                     anonymous, key, cl, ca);
    });
}

QueltUSBStatus QueltUSB::Usb_Ip_Setting(double s, int32_t dhcp, const QString& ip, const QString& mask,
                                        const QString& gw) {
    return command("SetIpAddress", [&] { return QueltUSBSetting::SetIpAddress(s, dhcp, ip, mask, gw); });
}

QueltUSBStatus QueltUSB::Usb_Mobile_Setting(double s, const QString& name, const QString& password,
                                            int32_t dsp) {
    return command("SetSystemSetting",
                   [&] { return QueltUSBSetting::SetSystemSetting(s, name, password, dsp); });
}

// Shares its prototype key with Usb_Mobile_Setting, so one entry in the prototype results decides
// the answer of both.
QueltUSBStatus QueltUSB::Usb_ScannerInfo_SettingForTAMARACK(double s, const QString& name, uint32_t port) {
    return command("SetSystemSetting",
                   [&] { return QueltUSBSetting::SetSystemSettingForTamarack(s, name, port); });
}

QueltUSBStatus QueltUSB::Usb_EHInfo_Setting(double s, uint32_t port) {
    return command("SetEHInfo", [&] { return QueltUSBSetting::SetEHInfo(s, int32_t(port)); });
}

// Does not use command, because the prototype answer needs a change before it is returned.
QueltUSBStatus QueltUSB::Usb_Wifi_Diagnostic(double s) {
    if (proto()) {
        const int64_t rc = protoResult("WifiDiagnostic");
        // A prototype result of 0 is reported as 11, while other codes pass through unchanged. The
        // real command's result is returned as it is, including a 0.
        return QueltUSBStatus::usbStatusWithResultCode(rc == 0 ? 11 : rc);
    }
    return QueltUSBStatus::usbStatusWithResultCode(QueltUSBSetting::WifiDiagnostic(s));
}

QueltUSBStatus QueltUSB::Usb_Setting_Init(double s) {
    return command("SettingInitialize", [s] { return QueltUSBSetting::SettingInitialize(s); });
}

QueltUSBStatus QueltUSB::Usb_Ap_Wifi_Setting(double s, const QString& ssid, int32_t stealth, int32_t channel,
                                             const QString& sec, const QString& enc, const QString& key,
                                             int32_t dsp) {
    return command("SetAPWifiSetting", [&] {
        return QueltUSBSetting::SetAPWifiSetting(s, ssid, stealth, channel, sec, enc, key, dsp);
    });
}

QueltUSBStatus QueltUSB::Usb_Ap_Ip_Setting(double s, const QString& ip, const QString& mask, int32_t dhcpsvr,
                                           int32_t term, const QString& from, const QString& to) {
    return command("SetAPIpAddress",
                   [&] { return QueltUSBSetting::SetAPIpAddress(s, ip, mask, dhcpsvr, term, from, to); });
}

QueltUSBStatus QueltUSB::Usb_Change_Ap_WpsStatus(double s, int32_t status) {
    return command("ChangeWPSStatus", [&] { return QueltUSBSetting::ChangeWPSStatus(s, status); });
}

QueltUSBStatus QueltUSB::Usb_Startup_WifiMode_Setting(double s, int32_t mode) {
    return command("SetStartupWifiMode", [&] { return QueltUSBSetting::SetStartupWifiMode(s, mode); });
}

// Changes the mode but leaves theUSBWifiMode as it was; Usb_Get_WifiMode has to be called to bring
// that record up to date.
QueltUSBStatus QueltUSB::Usb_Change_WifiMode(double s, int32_t mode) {
    return command("ChangeWifiMode", [&] { return QueltUSBSetting::ChangeWifiMode(s, mode); });
}

QueltUSBStatus QueltUSB::Usb_Profile_Register(double s, int32_t no, const QString& ssid, const QString& sec,
                                              const QString& enc, const QString& eap, const QString& phase2,
                                              const QString& user, const QString& password,
                                              const QString& anonymous, const QString& key, const QString& cl,
                                              int32_t ca) {
    return command("RegisterProfile", [&] {
        return QueltUSBSetting::RegisterProfile(s, no, ssid, sec, enc, eap, phase2, user, password, anonymous,
                                                key, cl, ca);
    });
}

// The list is captured by reference and used before the call returns, so the caller keeps
// ownership of it.
QueltUSBStatus QueltUSB::Usb_Profile_Setting(double s, const QueltUSBProfileList& list) {
    return command("SetProfiles", [&] { return QueltUSBSetting::SetProfiles(s, list); });
}

QueltUSBStatus QueltUSB::Usb_Profile_Reflect(double s) {
    return command("ReflectProfiles", [s] { return QueltUSBSetting::ReflectProfiles(s); });
}

// The outcome of the check for profile number no is the result code. Unlike Usb_Wifi_Diagnostic, a
// prototype result of 0 stays 0.
QueltUSBStatus QueltUSB::Usb_Profile_Check(double s, int32_t no) {
    return command("WifiDiagnosticProfile", [&] { return QueltUSBSetting::WifiDiagnosticProfile(s, no); });
}

QueltUSBStatus QueltUSB::Usb_Reset_invalidation(double s, int32_t v) {
    return command("ResetInvalidation", [&] { return QueltUSBSetting::ResetInvalidation(s, v); });
}

// Has no prototype branch, so the setting is sent in prototype mode too. The same holds for
// SetProxyInfo and Usb_Change_EncryptMode.
QueltUSBStatus QueltUSB::SetDNSInfo(double s, uint32_t use, const QString& primary,
                                    const QString& secondary) {
    return QueltUSBStatus::usbStatusWithResultCode(
        QueltUSBSetting::SetDNSInfo(s, int32_t(use), primary, secondary));
}

QueltUSBStatus QueltUSB::SetProxyInfo(double s, uint32_t use, const QString& host, uint32_t port,
                                      uint32_t auth, const QString& user, const QString& password) {
    return QueltUSBStatus::usbStatusWithResultCode(
        QueltUSBSetting::SetProxyInfo(s, int32_t(use), host, int32_t(port), int32_t(auth), user, password));
}

QueltUSBStatus QueltUSB::Usb_Change_EncryptMode(double s, int32_t mode) {
    return QueltUSBStatus::usbStatusWithResultCode(QueltUSBSetting::ChangeEncryptMode(s, mode));
}

QueltUSBStatus QueltUSB::Usb_Get_Device_Status() {
    return QueltUSBStatus::usbStatusWithResultCode(QueltUSBSetting::GetDeviceStatus());
}

QueltUSBStatus QueltUSB::Usb_Get_EEPROMInfos(uint32_t* flag) {
    return QueltUSBStatus::usbStatusWithResultCode(QueltUSBSetting::GetEEPROMInfos(flag));
}

// The flag pointer must not be null, since it is read here after a successful command.
QueltUSBStatus QueltUSB::Usb_Get_EEPROMAreaInfos(uint32_t* flag) {
    const int64_t rc = QueltUSBSetting::GetEEPROMAreaInfos(flag);
    // The meaning is inverted: a flag of 0 hides the connection frequency, and a non-zero flag
    // shows it. On failure the old setting stays.
    if (rc == 0) g().theConnectFreqHiddenFlag = *flag == 0;
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

// The status starts at 0, and the trace line is written whatever the result, so a logged 0 can
// also come from a failed command.
QueltUSBStatus QueltUSB::Usb_Get_REDDevice_Status() {
    uint32_t red = 0;
    const int64_t rc = QueltUSBSetting::getREDDeviceStatus(&red);
    QueltLog::writeTraceLog("Usb_Get_REDDevice_Status", QStringLiteral("aREDStatus=%1").arg(red));
    // Only the exact value 1 marks the device; 0, 2 or higher values clear the flag.
    if (rc == 0) g().isREDDevice = red == 1;
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

// Sends a setup profile as one batch: start, send the data, execute, fetch the result, end. The
// first failing step stops the ones after it, and its code is returned. The argument seconds is
// used only for ending after a failure; the other profile steps use usbTimeout.
QueltUSBStatus QueltUSB::Usb_Set_ProfileMode(double seconds, const uint8_t* data, uint32_t sendSize,
                                             uint32_t* saveMode, uint32_t openCode, double usbTimeout) {
    int64_t rc = QueltUSBSetting::DoBatch(true, 2);
    // From here on a successful start has to be paired with EndSetupProfileInfo, which is why the
    // end calls sit inside the next block and are skipped if starting failed.
    if (rc == 0) rc = QueltUSBSetting::StartProfileInfo(usbTimeout, openCode, sendSize);
    if (rc == 0) {
        rc = QueltUSBSetting::SetSetupProfileInfo(usbTimeout, openCode, data, sendSize);
        uint32_t profileSize = 0;
        // The execute step reports the size of the profile, and the fetch below needs it, so these
        // two cannot change places.
        if (rc == 0) rc = QueltUSBSetting::ExecProfileInfo(usbTimeout, openCode, &profileSize);
        if (rc == 0)
            rc = QueltUSBSetting::GetProfileInfo(usbTimeout, openCode, profileSize, sendSize, saveMode);
        // The profile is ended on both paths and only the timeout differs. The result of ending is
        // dropped, so rc still tells how the steps before it went.
        if (rc == 0)
            QueltUSBSetting::EndSetupProfileInfo(usbTimeout);
        else
            QueltUSBSetting::EndSetupProfileInfo(seconds);
    }
    // Batch mode is switched off on all paths, also when switching it on failed, and without
    // changing rc.
    QueltUSBSetting::DoBatch(false, 2);
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

// The PIN is used for kind 1 only; for push and cancel it is ignored.
QueltUSBStatus QueltUSB::Usb_Wps_Send(int kind, const QString& pin) {
    static const char* const keys[3] = {"StartWPSPush", "StartWPSPin", "WPSCancel"};
    return wps(kind, keys, [&pin](int k) {
        return k == 0   ? QueltUSBSetting::StartWPSPush()
               : k == 1 ? QueltUSBSetting::StartWPSPin(pin)
                        : QueltUSBSetting::StartWPSCancel();
    });
}

// Cancel has no access point command of its own: kind 2 runs the same StartWPSCancel as
// Usb_Wps_Send.
QueltUSBStatus QueltUSB::Usb_Ap_Wps_Send(int kind, const QString& pin) {
    static const char* const keys[3] = {"StartAPWPSPush", "StartAPWPSPin", "StartWPSCancel"};
    return wps(kind, keys, [&pin](int k) {
        return k == 0   ? QueltUSBSetting::StartAPWPSPush()
               : k == 1 ? QueltUSBSetting::StartAPWPSPin(pin)
                        : QueltUSBSetting::StartWPSCancel();
    });
}

QueltUSBStatus QueltUSB::Usb_Profile_Wps_Send(int kind, const QString& pin) {
    static const char* const keys[3] = {"StartProfileWPSPush", "StartProfileWPSPin", "StartWPSCancel"};
    return wps(kind, keys, [&pin](int k) {
        return k == 0   ? QueltUSBSetting::StartProfileWPSPush()
               : k == 1 ? QueltUSBSetting::StartProfileWPSPin(pin)
                        : QueltUSBSetting::StartWPSCancel();
    });
}

// Asks for the outcome of what Usb_Wps_Send started, so it should be given the same kind. The
// answer is the result code; no record is stored.
QueltUSBStatus QueltUSB::Usb_Wps_Result(int kind) {
    static const char* const keys[3] = {"SenseWPSPush", "SenseWPSPin", "SenseWPSCancel"};
    return wps(kind, keys, [](int k) {
        return k == 0   ? QueltUSBSetting::SenceWPSPush()
               : k == 1 ? QueltUSBSetting::SenceWPSPin()
                        : QueltUSBSetting::SenceWPSCancel();
    });
}

QueltUSBStatus QueltUSB::Usb_Ap_Wps_Result(int kind) {
    static const char* const keys[3] = {"SenseAPWPSPush", "SenseAPWPSPin", "SenseWPSCancel"};
    return wps(kind, keys, [](int k) {
        return k == 0   ? QueltUSBSetting::SenceAPWPSPush()
               : k == 1 ? QueltUSBSetting::SenceAPWPSPin()
                        : QueltUSBSetting::SenceWPSCancel();
    });
}

// Push and PIN have profile commands of their own, while kind 2 asks through the same
// SenceWPSCancel as the other two result methods.
QueltUSBStatus QueltUSB::Usb_Profile_Wps_Result(int kind) {
    static const char* const keys[3] = {"SenseProfileWPSPush", "SenseProfileWPSPin", "SenseWPSCancel"};
    return wps(kind, keys, [](int k) {
        return k == 0   ? QueltUSBSetting::SenseProfileWPSPush()
               : k == 1 ? QueltUSBSetting::SenseProfileWPSPin()
                        : QueltUSBSetting::SenceWPSCancel();
    });
}

// Reads the configuration data into theUSBMobileInfo and returns the raw result code. It does not
// look at prototype mode, so callers such as Usb_Device_Info deal with that first.
int64_t QueltUSB::Usb_WiFiInfo(double s) {
    uint8_t conf[kConfDataSize] = {};
    int64_t rc = 0;
    if (tamarack()) {
        // Tamarack scanners are asked directly with a size of 0; for others the size is queried
        // first and passed on.
        rc = QueltUSBSetting::GetConfigfile(s, 0, true, conf);
    } else {
        int32_t size = 0;
        rc = QueltUSBSetting::GetConfigfileSize(s, &size);
        if (rc == 0) rc = QueltUSBSetting::GetConfigfile(s, size, true, conf);
    }
    if (rc == 0) g().theUSBMobileInfo.set(QueltUSBMobileInfo::usbMobileInfo(conf, sizeof conf));
    // The local copy of the configuration is cleared on success and failure alike, after the
    // record has been built.
    std::memset(conf, 0, sizeof conf);
    return rc;
}

// Fills two records from one reply: the functional version and the scanner information.
int64_t QueltUSB::Usb_GetDeviceInfo(double s) {
    std::vector<uint8_t> b(kRecvScannerInfoSize, 0);
    const int64_t rc = QueltUSBSetting::GetScannerInfo(s, b.data(), uint32_t(b.size()));
    if (rc == 0) {
        // The version text starts at byte 88 of the whole reply, which is byte 68 of the part
        // after the skipped 20. It may lack a terminating zero, so strnlen stops at six
        // characters.
        const char* v = reinterpret_cast<const char*>(b.data() + 88);
        g().theUSBFunctionalVL.set(
            QueltUSBFunctionalVL::usbFunctionalVL(QString::fromUtf8(v, qsizetype(strnlen(v, 6)))));
        g().theUSBScannerInfo.set(QueltUSBScannerInfo::usbScannerInfo(b.data() + 20, b.size() - 20));
    }
    std::fill(b.begin(), b.end(), 0);
    return rc;
}

// The buffer size, the command and the parser all depend on the scanner type, so the type is read
// once and kept in t to hold the three together.
int64_t QueltUSB::Usb_GetDeviceInfo_8021X(double s) {
    const bool t = tamarack();
    std::vector<uint8_t> b(t ? kRecvScannerInfoETamarackSize : kRecvScannerInfoESize, 0);
    const int64_t rc = t ? QueltUSBSetting::GetScannerInfo_8021XForTamarack(s, b.data(), uint32_t(b.size()))
                         : QueltUSBSetting::GetScannerInfo_8021X(s, b.data(), uint32_t(b.size()));
    if (rc != 0) return rc;
    QueltUSBScannerInfo info =
        t ? QueltUSBScannerInfo::usbScannerInfo_8021X_Tamarack(b.data() + 20, b.size() - 20)
          : QueltUSBScannerInfo::usbScannerInfo_8021X(b.data() + 20, b.size() - 20);
    // The serial number is not in this reply and takes a further exchange with the scanner. If
    // that yields an empty string, the record is still stored and 0 is returned.
    info.theSerialNo = Usb_GetDeviceSerialNo(s);
    g().theUSBScannerInfo.set(info);
    return 0;
}

// Reads the configuration first and the scanner information second. If the second step fails,
// theUSBMobileInfo has already been replaced while theUSBScannerInfo still holds its old value.
QueltUSBStatus QueltUSB::Usb_Device_Info(double s) {
    if (proto()) {
        const int64_t rc = protoResult("GetScannerInfo");
        if (rc == 0) {
            // There is no reply in prototype mode, so both records are built from a null pointer
            // with length 0, and the builders have to accept that.
            g().theUSBMobileInfo.set(QueltUSBMobileInfo::usbMobileInfo(nullptr, 0));
            g().theUSBScannerInfo.set(QueltUSBScannerInfo::usbScannerInfo(nullptr, 0));
        }
        return QueltUSBStatus::usbStatusWithResultCode(rc);
    }
    int64_t rc = Usb_WiFiInfo(s);
    if (rc == 0) rc = Usb_GetDeviceInfo(s);
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

// Same order as Usb_Device_Info, but with the 802.1X reply, which also brings in the serial
// number.
QueltUSBStatus QueltUSB::Usb_Device_Info_8021X(double s) {
    if (proto()) {
        const int64_t rc = protoResult("GetScannerInfo_8021X");
        if (rc == 0) {
            g().theUSBMobileInfo.set(QueltUSBMobileInfo::usbMobileInfo(nullptr, 0));
            g().theUSBScannerInfo.set(QueltUSBScannerInfo::usbScannerInfo_8021X(nullptr, 0));
        }
        return QueltUSBStatus::usbStatusWithResultCode(rc);
    }
    int64_t rc = Usb_WiFiInfo(s);
    if (rc == 0) rc = Usb_GetDeviceInfo_8021X(s);
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

// Refreshes theUSBMobileInfo before asking for the access point data, and returns early if that
// first read fails.
QueltUSBStatus QueltUSB::Usb_Ap_System_Info(double s) {
    std::vector<uint8_t> b(kRecvApSystemInfoSize, 0);
    int64_t rc = 0;
    if (proto()) {
        rc = protoResult("GetAPSystemInfo");
        if (rc == 0) g().theUSBMobileInfo.set(QueltUSBMobileInfo::usbMobileInfo(nullptr, 0));
    } else {
        rc = Usb_WiFiInfo(s);
        if (rc != 0) return QueltUSBStatus::usbStatusWithResultCode(rc);
        rc = QueltUSBSetting::GetAPSystemInfo(s, b.data(), uint32_t(b.size()));
    }
    if (rc == 0) {
        // In prototype mode the buffer was never filled, so this record is built from zeros.
        QueltUSBApSystemInfo info = QueltUSBApSystemInfo::usbApSystemInfo(b.data() + 20, b.size() - 20);
        // Prototype mode is checked again because reading the serial number would talk to the
        // scanner.
        info.theSerialNo = proto() ? QString() : Usb_GetDeviceSerialNo(s);
        g().theUSBApSystemInfo.set(info);
    }
    std::fill(b.begin(), b.end(), 0);
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

QueltUSBStatus QueltUSB::Usb_FunctionalVersion(double s) {
    QString version;
    const int64_t rc =
        proto() ? protoResult("FunctionalVersion") : QueltUSBSetting::GetFunctionalVersion(s, &version);
    // Keeps at most five characters, so "01.234" is stored as "01.23". In prototype mode the
    // version is empty, and so is the text passed on.
    if (rc == 0) g().theUSBFunctionalVL.set(QueltUSBFunctionalVL::usbFunctionalVL(version.left(5)));
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

// Returns 0 or -1 instead of a status object. Prototype mode stores an empty version at once,
// without the usual wait.
int64_t QueltUSB::Usb_GetFirmVersion(double s) {
    if (proto()) {
        g().theUSBFirmVersion.set(QueltUSBFirmVersion::usbFirmVersion(QString()));
        return 0;
    }
    const QString v = QueltUSBSetting::GetFirmVersion(s);
    // A null string stands for failure here. An empty string that is not null passes and is
    // stored.
    if (v.isNull()) return -1;
    g().theUSBFirmVersion.set(QueltUSBFirmVersion::usbFirmVersion(v));
    return 0;
}

// One method for both directions: mode 1 reads the value into theUSBRoamingInfo and ignores the
// value argument, any other mode writes it. Writing does not update the stored record.
QueltUSBStatus QueltUSB::Usb_Edit_Roaming(double s, int32_t mode, uint32_t value) {
    if (mode != 1)
        return QueltUSBStatus::usbStatusWithResultCode(QueltUSBSetting::setRoamingInfo(s, int32_t(value)));
    int32_t v = 0;
    const int64_t rc = QueltUSBSetting::getRoamingInfo(s, &v);
    if (rc == 0) g().theUSBRoamingInfo.set(QueltUSBRoamingInfo::usbRoamingInfo(v));
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

// Follows the same mode rule as Usb_Edit_Roaming, with theUSBConFrequencyInfo as the record that
// reading fills.
QueltUSBStatus QueltUSB::Usb_Edit_ConnectFrequency(double s, int32_t mode, uint32_t value) {
    if (mode != 1)
        return QueltUSBStatus::usbStatusWithResultCode(
            QueltUSBSetting::setConnectFrequencyInfo(s, int32_t(value)));
    int32_t v = 0;
    const int64_t rc = QueltUSBSetting::getConnectFrequencyInfo(s, &v);
    if (rc == 0) g().theUSBConFrequencyInfo.set(QueltUSBConnectFrequency::usbConnectFrequency(v));
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

QueltUSBStatus QueltUSB::Usb_Get_Auth_Code(double s) {
    // One byte longer than the 64 that are used below, and zeroed, so the text form stays
    // terminated within the array.
    uint8_t code[65] = {};
    int64_t rc = 0;
    QString text;
    if (tamarack()) {
        rc = QueltUSBSetting::GetAuthCodeForTamarack(s, code);
        // The Tamarack code is already text and ends at the first zero byte or after 64 bytes.
        text = QString::fromUtf8(reinterpret_cast<const char*>(code),
                                 qsizetype(strnlen(reinterpret_cast<const char*>(code), 64)));
    } else {
        rc = QueltUSBSetting::GetAuthCode(s, code);
        // Here the code is binary, so all 64 bytes are encoded, zero bytes included, which gives
        // 88 Base64 characters.
        text = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(code), 64).toBase64());
    }
    if (rc == 0) g().theUSBAuthInfo.set(QueltUSBAuthInfo::usbAuthInfo(text));
    // Clears the raw code once the text has been made, whether or not the command succeeded.
    std::memset(code, 0, sizeof code);
    return QueltUSBStatus::usbStatusWithResultCode(rc);
}

// Only Tamarack scanners need a request; for others the method reports success without contacting
// the device.
QueltUSBStatus QueltUSB::Usb_Get_Auth_Code_Request(double s) {
    return QueltUSBStatus::usbStatusWithResultCode(
        tamarack() ? QueltUSBSetting::GetAuthCodeRequestForTamarack(s) : 0);
}

// Builds a fixed-size command block around a short descriptor. Bytes not set here stay zero, and
// the full block is sent whatever the descriptor's length.
bool QueltUSB::RawWriteCommand(const uint8_t* descriptor, uint32_t size) {
    uint8_t block[kCommandBlockSize] = {};
    block[0] = 0x43;
    // The descriptor starts at byte 19 and is cut at 12 bytes, so it never goes past byte 30. A
    // six-byte descriptor takes bytes 19 to 24.
    std::memcpy(block + 19, descriptor, std::min<uint32_t>(size, 12));
    return QueltUSBDriver::sharedInstance().writeData(block, sizeof block);
}

// Returns whether the transfer worked, not whether the status was good. If the block has the wrong
// length or does not start with 'S', *status is left untouched, so callers preset it to a value
// that means failure.
bool QueltUSB::RawReadStatus(uint8_t* status) {
    uint8_t block[kStatusBlockSize] = {};
    uint32_t n = sizeof block;
    const bool ok = QueltUSBDriver::sharedInstance().readData(block, &n);
    // The mask keeps bits 1 to 5, so 0x41 becomes 0 and 0x03 becomes 0x02.
    if (ok && n == kStatusBlockSize && block[0] == 'S' && status) *status = block[9] & 0x3E;
    return ok;
}

// Builds the printed serial number: an optional four-character prefix from bytes 6 to 9, then six
// characters for the big-endian number in bytes 0 to 3. The text array holds 4 + 6 characters and
// the closing zero.
QString QueltUSB::formatSerialNumber(const uint8_t r[12]) {
    // The 30 characters leave out I, O, Q, S, X and Z. Their count sets the limit of 2999999
    // below, as 2999999 / 100000 is 29, the last index.
    static const char kAlphabet[] = "0123456789ABCDEFGHJKLMNPRTUVWY";
    char text[11] = {};
    const uint32_t n = qvpcwifi::getBE32(r);
    size_t at = 0;
    if (r[6] || r[7] || r[8] || r[9]) {
        std::memcpy(text, r + 6, 4);
        at = 4;
    }
    // A larger number would index past the alphabet and also need more digits than the layout has,
    // so six dashes take its place.
    if (n > 2999999) {
        std::memset(text + at, '-', 6);
    } else {
        // One character stands for the hundred thousands and five digits for the rest. For
        // 1234567, 1234567 / 100000 is 12, which is 'C'; the digits are "1234567", and skipping
        // two leaves "34567", so the result is "C34567".
        text[at] = kAlphabet[n / 100000];
        char digits[8];
        std::snprintf(digits, sizeof digits, "%07u", n);
        std::memcpy(text + at + 1, digits + 2, 5);
    }
    return QString::fromLatin1(text);
}

// Returns an empty string when a step of the raw exchange fails. The exchange has two rounds, a
// request and a reply, and in both the command block goes first, then the data, then the status
// block.
QString QueltUSB::Usb_GetDeviceSerialNo(double s) {
    if (tamarack()) return QueltUSBSetting::GetSerialNumber(s);
    QueltUSBDriver& d = QueltUSBDriver::sharedInstance();
    // Byte 4 equals the length of the data that follows: 0x10 for the 16 bytes written, 0x0C for
    // the 12 bytes read. It has to change along with them.
    const uint8_t send[6] = {0x1D, 0, 0, 0, 0x10, 0};
    const uint8_t receive[6] = {0x1C, 0, 0, 0, 0x0C, 0};
    uint8_t status = 0xFF;
    // The || chain keeps the order and stops at the first failed transfer. The text is padded with
    // three spaces to reach 16 bytes.
    if (!RawWriteCommand(send, sizeof send) ||
        !d.writeData(reinterpret_cast<const uint8_t*>("GET DEVICE ID   "), 16) || !RawReadStatus(&status))
        return QString();
    uint8_t reply[12] = {};
    uint32_t n = sizeof reply;
    // Set back to 0xFF so that a status block RawReadStatus does not accept cannot pass for the 0
    // that the check below demands.
    status = 0xFF;
    if (!RawWriteCommand(receive, sizeof receive) || !d.readData(reply, &n) || !RawReadStatus(&status) ||
        status != 0)
        return QString();
    return formatSerialNumber(reply);
}

void QueltUSB::Usb_GetLastUSBError() {
    QueltUSBSetting::GetLastUSBError();
}
