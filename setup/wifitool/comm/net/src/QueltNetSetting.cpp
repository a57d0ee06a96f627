#include "wifitool/QueltNetSetting.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"

#include "wifitool/QueltNetDriver.h"
#include "wifitool/QueltUSBLists.h"
#include "wifitool/ScannerIFCommon.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <QFileInfo>
#include <QStringList>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

using namespace wifitool;
using qvpcwifi::getLE32;
using qvpcwifi::putLE32;

namespace {

// "key=value key=value": the arguments of a command for its trace line.
QString fields(std::initializer_list<std::pair<const char*, QString>> list) {
    QStringList parts;
    for (const auto& [key, value] : list)
        parts << QLatin1String(key) + QLatin1Char('=') + value;
    return parts.join(QLatin1Char(' '));
}

QString num(int64_t v) {
    return QString::number(v);
}

// What the trace line of an exchange shows: the command's name and its arguments, every secret
// among them already masked.
struct Trace {
    const char* name;
    QString args = QString();
};

void traceExchange(const Trace& t, uint32_t op, uint32_t size, int64_t rc, bool sent) {
    QString text = QStringLiteral("opeCode=%1 size=%2").arg(op).arg(size);
    if (!t.args.isEmpty()) text += QLatin1Char(' ') + t.args;
    text += QStringLiteral(" ret=%1").arg(rc);
    if (!sent) text += QStringLiteral(" (not sent)");
    QueltLog::writeTraceLog(QString::fromLatin1(t.name), text);
}

// One command in `buffer` (4096 bytes): head, data, exchange, the result word mapped when `check`;
// one trace line whatever the outcome.
int64_t command(const Trace& trace, double timeout, uint8_t* buffer, uint32_t op, uint32_t size,
                const std::function<int64_t(uint8_t*)>& data, bool check = true) {
    std::memset(buffer, 0, kNetCommandSize);
    QueltNetSetting::setINNERDATA_ST(buffer, op, 0, size);
    if (data) {
        const int64_t b = data(buffer + kNetHeadSize);
        if (b != 0) {
            std::memset(buffer, 0, kNetCommandSize);
            traceExchange(trace, op, size, b, false);
            return b;
        }
    }
    QueltNetDriver& driver = QueltNetDriver::sharedInstance();
    QueltGlobal::shared().theNetDriver = &driver;
    const uint32_t rc = driver.execWifiToolCmd(timeout, buffer, kNetCommandSize);
    const int64_t code = rc != 0 ? int64_t(rc) : check ? ScannerIFCommon::resultCode(buffer + 4, op) : 0;
    traceExchange(trace, op, size, code, true);
    return code;
}

int64_t value(const char* name, double timeout, uint32_t op, int32_t v, bool check) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command(
        {name, fields({{"value", num(v)}})}, timeout, b.data(), op, 4,
        [v](uint8_t* d) {
            putLE32(d, uint32_t(v));
            return int64_t(0);
        },
        check);
    return rc;
}

int64_t readValue(const char* name, double timeout, uint32_t op, int32_t* out) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command({name}, timeout, b.data(), op, 0, nullptr);
    if (rc == 0) *out = int32_t(getLE32(b.data() + kNetHeadSize));
    return rc;
}

int64_t simple(const char* name, double timeout, uint32_t op, bool check = true) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command({name}, timeout, b.data(), op, 0, nullptr, check);
}

int64_t withRecord(const Trace& trace, double timeout, uint32_t op, uint32_t size,
                   const std::function<int64_t(uint8_t*)>& build, bool check = true) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command(trace, timeout, b.data(), op, size, build, check);
    std::fill(b.begin(), b.end(), 0);
    return rc;
}

int64_t pinCommand(const char* name, double timeout, uint32_t op, const QString& pin, bool check) {
    return withRecord(
        {name, fields({{"pin", QueltLog::mask(pin.left(8))}})}, timeout, op, 8,
        [&pin](uint8_t* d) {
            const QByteArray p = pin.toUtf8().left(8);
            std::memcpy(d, p.constData(), size_t(p.size()));
            return int64_t(0);
        },
        check);
}

bool decodeInPlace(uint8_t* text, size_t size) {
    uint8_t plain[65] = {};
    const bool ok = ScannerIFCommon::descrambleField(text, size, plain, 64, ScannerIFCommon::shortKey());
    std::memcpy(text, plain, std::min<size_t>(65, size));
    std::memset(plain, 0, sizeof plain);
    return ok;
}

} // namespace

void QueltNetSetting::setINNERDATA_ST(uint8_t* b, uint32_t op, uint32_t offset, uint32_t size) {
    putLE32(b + 0, op);
    putLE32(b + 8, offset);
    putLE32(b + 12, size);
}

bool QueltNetSetting::decodeSecKey(uint8_t* text, size_t size) {
    return decodeInPlace(text, size);
}

bool QueltNetSetting::decodeAuthPasswd(uint8_t* text, size_t size) {
    return decodeInPlace(text, size);
}

int64_t QueltNetSetting::GetFunctionalVersion(double timeout, char* out) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command({"GetFunctionalVersion"}, timeout, b.data(), 10, 16, nullptr);
    if (rc == 0) std::memcpy(out, b.data() + kNetHeadSize, 6);
    return rc;
}

int64_t QueltNetSetting::GetConfigfileSize(double timeout, int32_t* size) {
    const int64_t rc = readValue("GetConfigfileSize", timeout, 1, size);
    if (rc != 0) return rc;
    return *size == 0 || *size > 4080 ? 1 : 0;
}

int64_t QueltNetSetting::GetConfigfile(double timeout, int32_t fileSize, bool takePort, uint8_t* conf) {
    std::vector<uint8_t> b(kNetCommandSize);
    const uint32_t size = uint32_t(std::clamp<int32_t>(fileSize, 0, 4080));
    const int64_t rc = command({"GetConfigfile"}, timeout, b.data(), 2, size, nullptr);
    if (rc != 0) return rc;
    std::vector<char> text(b.begin() + kNetHeadSize, b.begin() + kNetHeadSize + size);
    text.push_back(0);
    char mode[8] = {}, code[49] = {}, disp[8] = {}, port[8] = {};
    ScannerIFCommon::getConfigString(text.data(), mode, sizeof mode, "PwdMode=", "1");
    ScannerIFCommon::getConfigString(text.data(), code, sizeof code, "PwdCode=", "");
    ScannerIFCommon::getConfigString(text.data(), disp, sizeof disp, "PwdDisp=", "1");
    ScannerIFCommon::getConfigString(text.data(), port, sizeof port, "ReadyNotificationPort=", "53220");
    uint8_t password[17] = {};
    const bool ok = ScannerIFCommon::descrambleField(reinterpret_cast<const uint8_t*>(code), sizeof code,
                                                     password, 16, ScannerIFCommon::shortKey());
    std::memset(code, 0, sizeof code);
    std::fill(text.begin(), text.end(), 0);
    std::fill(b.begin(), b.end(), 0);
    if (!ok) return result::kCannotScramble;
    putLE32(conf + 0, uint32_t(std::atoi(mode)));
    std::memcpy(conf + 4, password, 17);
    std::memset(password, 0, sizeof password);
    putLE32(conf + 56, uint32_t(std::atoi(disp)));
    if (takePort) qvpcwifi::putLE16(conf + 60, uint16_t(std::atoi(port)));
    return 0;
}

int64_t QueltNetSetting::GetScannerInfo_8021X(double timeout, uint8_t* buffer) {
    return command({"GetScannerInfo_8021X"}, timeout, buffer, 7, 560, nullptr);
}

int64_t QueltNetSetting::GetApList_8021X(double timeout, uint8_t* buffer) {
    return command({"GetApList_8021X"}, timeout, buffer, 6, 1928, nullptr);
}

int64_t QueltNetSetting::GetAPSystemInfo(double timeout, uint8_t* buffer) {
    const int64_t rc = command({"GetAPSystemInfo"}, timeout, buffer, 257, 964, nullptr);
    if (rc != 0) return rc;
    return decodeSecKey(buffer + kNetHeadSize + 229, 193) ? 0 : result::kCannotScramble;
}

int64_t QueltNetSetting::GetProfileInfo(double timeout, uint8_t* buffer) {
    const int64_t rc = command({"GetProfileInfo"}, timeout, buffer, 11, 3916, nullptr);
    if (rc != 0) return rc;
    const int32_t count = std::min<int32_t>(int32_t(getLE32(buffer + kNetHeadSize)), kMaxProfiles);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* e = buffer + kNetHeadSize + 16 + size_t(i) * kProfileInfoSize;
        if (!decodeSecKey(e + 396, 193) || !decodeAuthPasswd(e + 138, 193)) return result::kCannotScramble;
    }
    return 0;
}

int64_t QueltNetSetting::SetSystemSetting(double timeout, const QString& name, const QString& password,
                                          int32_t dsp) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc =
        command({"SetSystemSetting",
                 fields({{"name", name}, {"password", QueltLog::mask(password)}, {"dsp", num(dsp)}})},
                timeout, b.data(), 4098, uint32_t(kScannerSize),
                [&](uint8_t* d) { return ScannerIFCommon::setAPP_SFC_SCANNER_ST(d, name, password, dsp); });
    std::fill(b.begin(), b.end(), 0);
    return rc;
}

int64_t QueltNetSetting::SettingInitialize(double timeout) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command({"SettingInitialize"}, timeout, b.data(), 4104, 0, nullptr);
}

int64_t QueltNetSetting::GetStartupWifiMode(double timeout, int32_t* mode) {
    return readValue("GetStartupWifiMode", timeout, 259, mode);
}

int64_t QueltNetSetting::GetWifiMode(double timeout, int32_t* mode) {
    return readValue("GetWifiMode", timeout, 260, mode);
}

int64_t QueltNetSetting::SetStartupWifiMode(double timeout, int32_t mode) {
    return value("SetStartupWifiMode", timeout, 4358, mode, true);
}

int64_t QueltNetSetting::ChangeWifiMode(double timeout, int32_t mode) {
    return value("ChangeWifiMode", timeout, 4359, mode, false);
}

int64_t QueltNetSetting::StartApWPSPush(double timeout) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command({"StartApWPSPush"}, timeout, b.data(), 4355, 0, nullptr);
}

int64_t QueltNetSetting::StartApWPSPin(double timeout, const QString& pin) {
    return pinCommand("StartApWPSPin", timeout, 4356, pin, true);
}

int64_t QueltNetSetting::WPSCancel(double timeout) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command({"WPSCancel"}, timeout, b.data(), 4103, 0, nullptr);
}

int64_t QueltNetSetting::SenseWPS(double timeout) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command({"SenseWPS"}, timeout, b.data(), 261, 0, nullptr);
}

int64_t QueltNetSetting::SetProfiles(double timeout, const QueltUSBProfileList& list) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command({"SetProfiles", fields({{"count", num(list.theProfileList.size())}})}, timeout,
                               b.data(), 4114, uint32_t(kProfileListSize), [&list](uint8_t* d) {
                                   return ScannerIFCommon::setAPP_SFC_PROFILE_LIST_ST(d, list);
                               });
    std::fill(b.begin(), b.end(), 0);
    return rc;
}

int64_t QueltNetSetting::GetAuthCode(double timeout, uint8_t* out) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command({"GetAuthCode"}, timeout, b.data(), 274, 0, nullptr);
    if (rc == 0) std::memcpy(out, b.data() + kNetHeadSize, 64);
    std::fill(b.begin(), b.end(), 0);
    return rc;
}

int64_t QueltNetSetting::CheckAuthCode(double timeout, const QString& code) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc =
        command({"CheckAuthCode", fields({{"code", QueltLog::mask(code)}})}, timeout, b.data(), 4374, 64,
                [&code](uint8_t* d) {
                    if (!code.isNull()) {
                        QByteArray raw = QByteArray::fromBase64(code.toLatin1());
                        std::memcpy(d, raw.constData(), std::min<size_t>(64, size_t(raw.size())));
                        raw.fill('\0');
                    }
                    return int64_t(0);
                });
    std::fill(b.begin(), b.end(), 0);
    return rc;
}

int64_t QueltNetSetting::UploadCertificateFile(double timeout, const QString& path, const QString& fileId) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable()) return result::kCertificateFile;
    const int64_t size = info.size();
    if (size < 1 || size > 0x100000) return result::kCertificateFile;
    std::vector<uint8_t> b(kNetCommandSize);
    for (int64_t offset = 0; offset < size;) {
        const uint32_t chunk = uint32_t(std::min<int64_t>(size - offset, int64_t(kFileSendData)));
        const int64_t rc =
            command({"UploadCertificateFile",
                     fields({{"fileID", fileId}, {"offset", num(offset)}, {"length", num(chunk)}})},
                    timeout, b.data(), 4107, uint32_t(kFileSendSize), [&](uint8_t* d) {
                        return ScannerIFCommon::setAPP_SFC_FSEND_ST(d, path, fileId, uint32_t(size),
                                                                    uint32_t(offset), chunk);
                    });
        if (rc != 0) return rc;
        offset += chunk;
    }
    return 0;
}

namespace {

const char kEepromInfoPath[] = "/tmp/scanner/app/eeprom_info.ini";

int64_t firmInfo(const char* name, double timeout, std::vector<uint8_t>* b) {
    b->assign(kNetCommandSize, 0);
    const uint32_t size = uint32_t(sizeof kEepromInfoPath);
    return command({name}, timeout, b->data(), 5, size, [size](uint8_t* d) {
        std::memcpy(d, kEepromInfoPath, size);
        return int64_t(0);
    });
}

} // namespace

int64_t QueltNetSetting::RegisterCertificateFile(double timeout, uint16_t kind, const QString& id,
                                                 const QString& password) {
    return withRecord({"RegisterCertificateFile",
                       fields({{"kind", num(kind)}, {"fileID", id}, {"password", QueltLog::mask(password)}})},
                      timeout, 4108, uint32_t(kInstallSize), [&](uint8_t* d) {
                          return ScannerIFCommon::setAPP_SFC_INSTALL_ST(d, kind, id, password);
                      });
}

int64_t QueltNetSetting::DeleteCertificateFile(double timeout, uint16_t kind, const QString& name) {
    return withRecord({"DeleteCertificateFile", fields({{"kind", num(kind)}, {"fileName", name}})}, timeout,
                      4110, uint32_t(kDelCertSize), [&](uint8_t* d) {
                          ScannerIFCommon::setAPP_SFC_DEL_CERT_ST(d, kind, name);
                          return int64_t(0);
                      });
}

int64_t QueltNetSetting::GetCertificationInfo(double timeout, uint16_t kind, uint16_t getInfo,
                                              const QString& name, uint8_t* buffer) {
    return command({"GetCertificationInfo",
                    fields({{"kind", num(kind)}, {"getInfo", num(getInfo)}, {"fileName", name}})},
                   timeout, buffer, 8, uint32_t(kGetCertSize), [&](uint8_t* d) {
                       ScannerIFCommon::setAPP_SFC_GET_CERT_ST(d, kind, getInfo, name);
                       return int64_t(0);
                   });
}

int64_t QueltNetSetting::GetCertificateList(double timeout, uint16_t kind, uint8_t* buffer) {
    return command({"GetCertificateList", fields({{"kind", num(kind)}})}, timeout, buffer, 9,
                   uint32_t(kGetCertListSize), [kind](uint8_t* d) {
                       ScannerIFCommon::setAPP_SFC_GET_CERT_LST_ST(d, kind);
                       return int64_t(0);
                   });
}

int64_t QueltNetSetting::GetFirmInfo(double timeout) {
    QueltAppContext::setIsROBINBCPFirm(false);
    std::vector<uint8_t> b;
    const int64_t rc = firmInfo("GetFirmInfo", timeout, &b);
    if (rc != 0) return rc;
    std::vector<char> text(b.begin() + kNetHeadSize, b.end());
    text.push_back(0);
    QueltAppContext::setIsROBINBCPFirm(ScannerIFCommon::isBCPFirm(text.data()));
    return 0;
}

QString QueltNetSetting::GetFirmWareInfo_Red(double timeout) {
    std::vector<uint8_t> b;
    if (firmInfo("GetFirmWareInfo_Red", timeout, &b) != 0 || getLE32(b.data() + 12) > 4079) return QString();
    std::vector<char> text(b.begin() + kNetHeadSize, b.end());
    text.push_back(0);
    char version[5] = {};
    ScannerIFCommon::getConfigString(text.data(), version, sizeof version, "MAIN_VAR=", "");
    return QString::fromUtf8(version);
}

int64_t QueltNetSetting::SetEHInfo(double timeout, int32_t port) {
    return withRecord({"SetEHInfo", fields({{"port", num(port)}})}, timeout, 4106, uint32_t(kSysExtSize),
                      [port](uint8_t* d) {
                          ScannerIFCommon::setAPP_SFC_SYS_EXT_INF_ST(d, port);
                          return int64_t(0);
                      });
}

int64_t QueltNetSetting::GetAPSettingInfo(double timeout, uint8_t* buffer) {
    const int64_t rc = command({"GetAPSettingInfo"}, timeout, buffer, 258, 712, nullptr);
    if (rc != 0) return rc;
    return decodeSecKey(buffer + kNetHeadSize + 45, 193) ? 0 : result::kCannotScramble;
}

int64_t QueltNetSetting::SetAPWifiSetting(double timeout, const QString& ssid, int32_t stealth,
                                          int32_t channel, const QString& sec, const QString& enc,
                                          const QString& key, int32_t dsp) {
    return withRecord({"SetAPWifiSetting", fields({{"ssid", ssid},
                                                   {"stealth", num(stealth)},
                                                   {"channel", num(channel)},
                                                   {"secType", sec},
                                                   {"encType", enc},
                                                   {"secKey", QueltLog::mask(key)},
                                                   {"dsp", num(dsp)}})},
                      timeout, 4353, uint32_t(kApWifiSize), [&](uint8_t* d) {
                          return ScannerIFCommon::setAPP_SFC_AP_WIFIINF_ST(d, ssid, stealth, channel, sec,
                                                                           enc, key, dsp);
                      });
}

int64_t QueltNetSetting::SetAPWifiSettingForPLOVER(double timeout, const QString& ssid, const QString& sec,
                                                   const QString& enc, const QString& key) {
    // The one command of 264 bytes: the head and the 248-byte record.
    std::vector<uint8_t> b(kNetHeadSize + kWifiBaseSize, 0);
    setINNERDATA_ST(b.data(), 4119, 0, uint32_t(kWifiBaseSize));
    const Trace trace{
        "SetAPWifiSettingForPLOVER",
        fields({{"ssid", ssid}, {"secType", sec}, {"encType", enc}, {"secKey", QueltLog::mask(key)}})};
    const int64_t built =
        ScannerIFCommon::setAPP_SFC_WIFI_BASE_ST_PLOVER(b.data() + kNetHeadSize, ssid, sec, enc, key);
    if (built != 0) {
        std::fill(b.begin(), b.end(), 0);
        traceExchange(trace, 4119, uint32_t(kWifiBaseSize), built, false);
        return built;
    }
    QueltNetDriver& driver = QueltNetDriver::sharedInstance();
    QueltGlobal::shared().theNetDriver = &driver;
    const uint32_t rc = driver.execWifiToolCmd(timeout, b.data(), uint32_t(b.size()));
    const int64_t mapped = rc != 0 ? int64_t(rc) : ScannerIFCommon::resultCode(b.data() + 4, 4119);
    std::fill(b.begin(), b.end(), 0);
    traceExchange(trace, 4119, uint32_t(kWifiBaseSize), mapped, true);
    return mapped;
}

int64_t QueltNetSetting::SetAPIpAddress(double timeout, const QString& ip, const QString& mask,
                                        int32_t dhcpsvr, int32_t term, const QString& from,
                                        const QString& to) {
    return withRecord(
        {"SetAPIpAddress", fields({{"ipAddr", ip},
                                   {"netMask", mask},
                                   {"dhcpsvr", num(dhcpsvr)},
                                   {"leaseTerm", num(term)},
                                   {"from", from},
                                   {"to", to}})},
        timeout, 4354, uint32_t(kApNetSize),
        [&](uint8_t* d) {
            ScannerIFCommon::setAPP_SFC_AP_NETINF_ST(d, ip, mask, dhcpsvr, term, from, to);
            return int64_t(0);
        },
        false);
}

int64_t QueltNetSetting::ChangeWPSStatus(double timeout, int32_t status) {
    return value("ChangeWPSStatus", timeout, 4357, status, false);
}

int64_t QueltNetSetting::RegisterProfile(double timeout, int32_t no, const QString& ssid, const QString& sec,
                                         const QString& enc, const QString& eap, const QString& phase2,
                                         const QString& user, const QString& password,
                                         const QString& anonymous, const QString& key, const QString& cl,
                                         int32_t ca) {
    return withRecord(
        {"RegisterProfile", fields({{"no", num(no)},
                                    {"ssid", ssid},
                                    {"secType", sec},
                                    {"encType", enc},
                                    {"eapType", eap},
                                    {"phase2", phase2},
                                    {"userId", user},
                                    {"password", QueltLog::mask(password)},
                                    {"anonymous", anonymous},
                                    {"secKey", QueltLog::mask(key)},
                                    {"clCert", cl},
                                    {"caCheck", num(ca)}})},
        timeout, 4111, uint32_t(kRegisterProfileSize),
        [&](uint8_t* d) {
            return ScannerIFCommon::setAPP_SFC_REGISTER_PROFILE_ST(d, no, ssid, sec, enc, eap, phase2, user,
                                                                   password, anonymous, key, cl, ca);
        },
        false);
}

int64_t QueltNetSetting::StartProfileWPSPush(double timeout) {
    return simple("StartProfileWPSPush", timeout, 4112, false);
}

int64_t QueltNetSetting::StartProfileWPSPin(double timeout, const QString& pin) {
    return pinCommand("StartProfileWPSPin", timeout, 4113, pin, false);
}

int64_t QueltNetSetting::ReflectProfiles(double timeout) {
    return simple("ReflectProfiles", timeout, 4115, false);
}

int64_t QueltNetSetting::WifiDiagnosticProfile(double timeout, int32_t no) {
    return value("WifiDiagnosticProfile", timeout, 4116, no, true);
}

int64_t QueltNetSetting::ResetInvalidation(double timeout, int32_t validation) {
    return value("ResetInvalidation", timeout, 4117, validation, true);
}

int64_t QueltNetSetting::GetAuthCodeRequest(double timeout) {
    return simple("GetAuthCodeRequest", timeout, 4372);
}

int64_t QueltNetSetting::GetAuthCodeCancel(double timeout) {
    return simple("GetAuthCodeCancel", timeout, 4373);
}
