#include "wifitool/QueltNetSetting.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"

#include "wifitool/QueltNetDriver.h"
#include "wifitool/QueltUSBLists.h"
#include "wifitool/ScannerIFCommon.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <QFileInfo>

#include <cstring>
#include <functional>
#include <vector>

using namespace wifitool;
using qvpcwifi::getLE32;
using qvpcwifi::putLE32;

namespace {

// One command in `buffer` (4096 bytes): head, data, exchange, the result word mapped when `check`.
int64_t command(double timeout, uint8_t* buffer, uint32_t op, uint32_t size,
                const std::function<int64_t(uint8_t*)>& data, bool check = true) {
    std::memset(buffer, 0, kNetCommandSize);
    QueltNetSetting::setINNERDATA_ST(buffer, op, 0, size);
    if (data) {
        const int64_t b = data(buffer + kNetHeadSize);
        if (b != 0) {
            std::memset(buffer, 0, kNetCommandSize);
            return b;
        }
    }
    QueltNetDriver& driver = QueltNetDriver::sharedInstance();
    QueltGlobal::shared().theNetDriver = &driver;
    const uint32_t rc = driver.execWifiToolCmd(timeout, buffer, kNetCommandSize);
    if (rc != 0) return rc;
    return check ? ScannerIFCommon::resultCode(buffer + 4, op) : 0;
}

int64_t value(double timeout, uint32_t op, int32_t v, bool check) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command(
        timeout, b.data(), op, 4,
        [v](uint8_t* d) {
            putLE32(d, uint32_t(v));
            return int64_t(0);
        },
        check);
    return rc;
}

int64_t readValue(double timeout, uint32_t op, int32_t* out) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command(timeout, b.data(), op, 0, nullptr);
    if (rc == 0) *out = int32_t(getLE32(b.data() + kNetHeadSize));
    return rc;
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
    const int64_t rc = command(timeout, b.data(), 10, 16, nullptr);
    if (rc == 0) std::memcpy(out, b.data() + kNetHeadSize, 6);
    return rc;
}

int64_t QueltNetSetting::GetConfigfileSize(double timeout, int32_t* size) {
    const int64_t rc = readValue(timeout, 1, size);
    if (rc != 0) return rc;
    return *size == 0 || *size > 4080 ? 1 : 0;
}

int64_t QueltNetSetting::GetConfigfile(double timeout, int32_t fileSize, bool takePort, uint8_t* conf) {
    std::vector<uint8_t> b(kNetCommandSize);
    const uint32_t size = uint32_t(std::clamp<int32_t>(fileSize, 0, 4080));
    const int64_t rc = command(timeout, b.data(), 2, size, nullptr);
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
    return command(timeout, buffer, 7, 560, nullptr);
}

int64_t QueltNetSetting::GetApList_8021X(double timeout, uint8_t* buffer) {
    return command(timeout, buffer, 6, 1928, nullptr);
}

int64_t QueltNetSetting::GetAPSystemInfo(double timeout, uint8_t* buffer) {
    const int64_t rc = command(timeout, buffer, 257, 964, nullptr);
    if (rc != 0) return rc;
    return decodeSecKey(buffer + kNetHeadSize + 229, 193) ? 0 : result::kCannotScramble;
}

int64_t QueltNetSetting::GetProfileInfo(double timeout, uint8_t* buffer) {
    const int64_t rc = command(timeout, buffer, 11, 3916, nullptr);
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
    const int64_t rc = command(timeout, b.data(), 4098, uint32_t(kScannerSize), [&](uint8_t* d) {
        return ScannerIFCommon::setAPP_SFC_SCANNER_ST(d, name, password, dsp);
    });
    std::fill(b.begin(), b.end(), 0);
    return rc;
}

int64_t QueltNetSetting::SettingInitialize(double timeout) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command(timeout, b.data(), 4104, 0, nullptr);
}

int64_t QueltNetSetting::GetStartupWifiMode(double timeout, int32_t* mode) {
    return readValue(timeout, 259, mode);
}

int64_t QueltNetSetting::GetWifiMode(double timeout, int32_t* mode) {
    return readValue(timeout, 260, mode);
}

int64_t QueltNetSetting::SetStartupWifiMode(double timeout, int32_t mode) {
    return value(timeout, 4358, mode, true);
}

int64_t QueltNetSetting::ChangeWifiMode(double timeout, int32_t mode) {
    return value(timeout, 4359, mode, false);
}

int64_t QueltNetSetting::StartApWPSPush(double timeout) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command(timeout, b.data(), 4355, 0, nullptr);
}

int64_t QueltNetSetting::StartApWPSPin(double timeout, const QString& pin) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command(timeout, b.data(), 4356, 8, [&pin](uint8_t* d) {
        const QByteArray p = pin.toUtf8().left(8);
        std::memcpy(d, p.constData(), size_t(p.size()));
        return int64_t(0);
    });
}

int64_t QueltNetSetting::WPSCancel(double timeout) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command(timeout, b.data(), 4103, 0, nullptr);
}

int64_t QueltNetSetting::SenseWPS(double timeout) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command(timeout, b.data(), 261, 0, nullptr);
}

int64_t QueltNetSetting::SetProfiles(double timeout, const QueltUSBProfileList& list) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command(timeout, b.data(), 4114, uint32_t(kProfileListSize), [&list](uint8_t* d) {
        return ScannerIFCommon::setAPP_SFC_PROFILE_LIST_ST(d, list);
    });
    std::fill(b.begin(), b.end(), 0);
    return rc;
}

int64_t QueltNetSetting::GetAuthCode(double timeout, uint8_t* out) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command(timeout, b.data(), 274, 0, nullptr);
    if (rc == 0) std::memcpy(out, b.data() + kNetHeadSize, 64);
    std::fill(b.begin(), b.end(), 0);
    return rc;
}

int64_t QueltNetSetting::CheckAuthCode(double timeout, const QString& code) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command(timeout, b.data(), 4374, 64, [&code](uint8_t* d) {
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
        const int64_t rc = command(timeout, b.data(), 4107, uint32_t(kFileSendSize), [&](uint8_t* d) {
            return ScannerIFCommon::setAPP_SFC_FSEND_ST(d, path, fileId, uint32_t(size), uint32_t(offset),
                                                        chunk);
        });
        if (rc != 0) return rc;
        offset += chunk;
    }
    return 0;
}

namespace {

int64_t simple(double timeout, uint32_t op, bool check = true) {
    std::vector<uint8_t> b(kNetCommandSize);
    return command(timeout, b.data(), op, 0, nullptr, check);
}

int64_t withRecord(double timeout, uint32_t op, uint32_t size, const std::function<int64_t(uint8_t*)>& build,
                   bool check = true) {
    std::vector<uint8_t> b(kNetCommandSize);
    const int64_t rc = command(timeout, b.data(), op, size, build, check);
    std::fill(b.begin(), b.end(), 0);
    return rc;
}

int64_t pinCommand(double timeout, uint32_t op, const QString& pin, bool check) {
    return withRecord(
        timeout, op, 8,
        [&pin](uint8_t* d) {
            const QByteArray p = pin.toUtf8().left(8);
            std::memcpy(d, p.constData(), size_t(p.size()));
            return int64_t(0);
        },
        check);
}

const char kEepromInfoPath[] = "/tmp/scanner/app/eeprom_info.ini";

int64_t firmInfo(double timeout, std::vector<uint8_t>* b) {
    b->assign(kNetCommandSize, 0);
    const uint32_t size = uint32_t(sizeof kEepromInfoPath);
    return command(timeout, b->data(), 5, size, [size](uint8_t* d) {
        std::memcpy(d, kEepromInfoPath, size);
        return int64_t(0);
    });
}

} // namespace

int64_t QueltNetSetting::RegisterCertificateFile(double timeout, uint16_t kind, const QString& id,
                                                 const QString& password) {
    return withRecord(timeout, 4108, uint32_t(kInstallSize), [&](uint8_t* d) {
        return ScannerIFCommon::setAPP_SFC_INSTALL_ST(d, kind, id, password);
    });
}

int64_t QueltNetSetting::DeleteCertificateFile(double timeout, uint16_t kind, const QString& name) {
    return withRecord(timeout, 4110, uint32_t(kDelCertSize), [&](uint8_t* d) {
        ScannerIFCommon::setAPP_SFC_DEL_CERT_ST(d, kind, name);
        return int64_t(0);
    });
}

int64_t QueltNetSetting::GetCertificationInfo(double timeout, uint16_t kind, uint16_t getInfo,
                                              const QString& name, uint8_t* buffer) {
    return command(timeout, buffer, 8, uint32_t(kGetCertSize), [&](uint8_t* d) {
        ScannerIFCommon::setAPP_SFC_GET_CERT_ST(d, kind, getInfo, name);
        return int64_t(0);
    });
}

int64_t QueltNetSetting::GetCertificateList(double timeout, uint16_t kind, uint8_t* buffer) {
    return command(timeout, buffer, 9, uint32_t(kGetCertListSize), [kind](uint8_t* d) {
        ScannerIFCommon::setAPP_SFC_GET_CERT_LST_ST(d, kind);
        return int64_t(0);
    });
}

int64_t QueltNetSetting::GetFirmInfo(double timeout) {
    std::vector<uint8_t> b;
    const int64_t rc = firmInfo(timeout, &b);
    if (rc != 0) return rc;
    std::vector<char> text(b.begin() + kNetHeadSize, b.end());
    text.push_back(0);
    QueltAppContext::setIsROBINBCPFirm(ScannerIFCommon::isBCPFirm(text.data()));
    return 0;
}

QString QueltNetSetting::GetFirmWareInfo_Red(double timeout) {
    std::vector<uint8_t> b;
    if (firmInfo(timeout, &b) != 0 || getLE32(b.data() + 12) > 4079) return QString();
    std::vector<char> text(b.begin() + kNetHeadSize, b.end());
    text.push_back(0);
    char version[5] = {};
    ScannerIFCommon::getConfigString(text.data(), version, sizeof version, "MAIN_VAR=", "");
    return QString::fromUtf8(version);
}

int64_t QueltNetSetting::SetEHInfo(double timeout, int32_t port) {
    return withRecord(timeout, 4106, uint32_t(kSysExtSize), [port](uint8_t* d) {
        ScannerIFCommon::setAPP_SFC_SYS_EXT_INF_ST(d, port);
        return int64_t(0);
    });
}

int64_t QueltNetSetting::GetAPSettingInfo(double timeout, uint8_t* buffer) {
    const int64_t rc = command(timeout, buffer, 258, 712, nullptr);
    if (rc != 0) return rc;
    return decodeSecKey(buffer + kNetHeadSize + 45, 193) ? 0 : result::kCannotScramble;
}

int64_t QueltNetSetting::SetAPWifiSetting(double timeout, const QString& ssid, int32_t stealth,
                                          int32_t channel, const QString& sec, const QString& enc,
                                          const QString& key, int32_t dsp) {
    return withRecord(timeout, 4353, uint32_t(kApWifiSize), [&](uint8_t* d) {
        return ScannerIFCommon::setAPP_SFC_AP_WIFIINF_ST(d, ssid, stealth, channel, sec, enc, key, dsp);
    });
}

int64_t QueltNetSetting::SetAPWifiSettingForPLOVER(double timeout, const QString& ssid, const QString& sec,
                                                   const QString& enc, const QString& key) {
    // The one command of 264 bytes: the head and the 248-byte record.
    std::vector<uint8_t> b(kNetHeadSize + kWifiBaseSize, 0);
    setINNERDATA_ST(b.data(), 4119, 0, uint32_t(kWifiBaseSize));
    const int64_t built =
        ScannerIFCommon::setAPP_SFC_WIFI_BASE_ST_PLOVER(b.data() + kNetHeadSize, ssid, sec, enc, key);
    if (built != 0) return built;
    QueltNetDriver& driver = QueltNetDriver::sharedInstance();
    QueltGlobal::shared().theNetDriver = &driver;
    const uint32_t rc = driver.execWifiToolCmd(timeout, b.data(), uint32_t(b.size()));
    const int64_t mapped = rc != 0 ? int64_t(rc) : ScannerIFCommon::resultCode(b.data() + 4, 4119);
    std::fill(b.begin(), b.end(), 0);
    return mapped;
}

int64_t QueltNetSetting::SetAPIpAddress(double timeout, const QString& ip, const QString& mask,
                                        int32_t dhcpsvr, int32_t term, const QString& from,
                                        const QString& to) {
    return withRecord(
        timeout, 4354, uint32_t(kApNetSize),
        [&](uint8_t* d) {
            ScannerIFCommon::setAPP_SFC_AP_NETINF_ST(d, ip, mask, dhcpsvr, term, from, to);
            return int64_t(0);
        },
        false);
}

int64_t QueltNetSetting::ChangeWPSStatus(double timeout, int32_t status) {
    return value(timeout, 4357, status, false);
}

int64_t QueltNetSetting::RegisterProfile(double timeout, int32_t no, const QString& ssid, const QString& sec,
                                         const QString& enc, const QString& eap, const QString& phase2,
                                         const QString& user, const QString& password,
                                         const QString& anonymous, const QString& key, const QString& cl,
                                         int32_t ca) {
    return withRecord(
        timeout, 4111, uint32_t(kRegisterProfileSize),
        [&](uint8_t* d) {
            return ScannerIFCommon::setAPP_SFC_REGISTER_PROFILE_ST(d, no, ssid, sec, enc, eap, phase2, user,
                                                                   password, anonymous, key, cl, ca);
        },
        false);
}

int64_t QueltNetSetting::StartProfileWPSPush(double timeout) {
    return simple(timeout, 4112, false);
}

int64_t QueltNetSetting::StartProfileWPSPin(double timeout, const QString& pin) {
    return pinCommand(timeout, 4113, pin, false);
}

int64_t QueltNetSetting::ReflectProfiles(double timeout) {
    return simple(timeout, 4115, false);
}

int64_t QueltNetSetting::WifiDiagnosticProfile(double timeout, int32_t no) {
    return value(timeout, 4116, no, true);
}

int64_t QueltNetSetting::ResetInvalidation(double timeout, int32_t validation) {
    return value(timeout, 4117, validation, true);
}

int64_t QueltNetSetting::GetAuthCodeRequest(double timeout) {
    return simple(timeout, 4372);
}

int64_t QueltNetSetting::GetAuthCodeCancel(double timeout) {
    return simple(timeout, 4373);
}
