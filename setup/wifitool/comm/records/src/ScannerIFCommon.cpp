#include "wifitool/ScannerIFCommon.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltUSBLists.h"
#include "wifitool/RecordBody.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/ScrambleKeys.h"
#include "QvSvcPCWIFI/WifiSetting.h"

#include <qv/Paths.h>
#include <qv/SuiteIdentifiers.h>
#include <qv/plist/QtPlist.h>

#include <QFile>

#include <cstring>
#include <string>

using qvpcwifi::putBE32;
using qvpcwifi::putLE16;
using qvpcwifi::putLE32;
using namespace wifitool;

namespace {

// The UTF-8 of the text, at most `width` bytes, into a cleared field.
void putText(uint8_t* field, size_t width, const QString& text) {
    if (text.isEmpty()) return;
    const QByteArray b = text.toUtf8();
    std::memcpy(field, b.constData(), std::min(width, size_t(b.size())));
}

void putI32(uint8_t* p, int32_t v) {
    putLE32(p, uint32_t(v));
}

// Fills an app_sfc_wifi_profile_st; false when a secret cannot be scrambled.
bool putWifiProfile(uint8_t* e, const QueltUSBProfile& p, bool onlyPresent) {
    const char* key = ScannerIFCommon::getEncryptionKey();
    putText(e + 0, 33, p.theSSID);
    putText(e + 33, 7, p.theAuth);
    putText(e + 40, 5, p.theCipher);
    putI32(e + 52, int32_t(p.theCaCheck));
    (void)onlyPresent; // empty texts write nothing either way
    putText(e + 45, 5, p.theEap);
    putText(e + 64, 9, p.thePhase2);
    putText(e + 73, 65, p.theUserId);
    putText(e + 331, 65, p.theAnonymous);
    putText(e + 589, 33, p.theCLCert);
    if (!ScannerIFCommon::scrambleField(e + 138, 193, p.thePasswd, key)) return false;
    if (!ScannerIFCommon::scrambleField(e + 396, 193, p.theSecKey, key)) return false;
    return true;
}

int64_t wifiBase(uint8_t* r, const QString& ssid, const QString& sec, const QString& enc, const QString& key,
                 const char* scrambleKey) {
    if (ssid.isEmpty()) return result::kNoSsid;
    if (sec.isEmpty()) return result::kNoSecurityType;
    if (enc.isEmpty()) return result::kNoEncryptionType;
    putText(r + 0, 33, ssid);
    putText(r + 36, 7, sec);
    putText(r + 44, 5, enc);
    if (!ScannerIFCommon::scrambleField(r + 52, 193, key, scrambleKey)) return result::kCannotScramble;
    return result::kSuccess;
}

} // namespace

const char* ScannerIFCommon::longKey() {
    return QvSvcPCWIFIScannerWifiSetting::wifiKey();
}

const char* ScannerIFCommon::shortKey() {
    // The other scanners take the first 64 characters of the same key.
    static const std::string key = std::string(longKey()).substr(0, 64);
    return key.c_str();
}

int ScannerIFCommon::shift() {
    return qvpcwifi::keys::kWifiCipherShift;
}

const char* ScannerIFCommon::getEncryptionKey() {
    const QString name = QueltAppContext::get_UsbDeviceName4Wiz();
    if (QueltAppContext::isSupportForHawthorn(name) || QueltAppContext::isSupportBrackenSerials(name))
        return longKey();
    return shortKey();
}

bool ScannerIFCommon::scrambleField(uint8_t* field, size_t width, const QString& secret, const char* key) {
    if (secret.isEmpty()) return true;
    QByteArray b = secret.toUtf8();
    const size_t capacity = width - 1;
    std::string digits(capacity, '\0');
    const bool ok = QvSvcPCWIFIScannerWifiSetting::svEncryption(
        reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()), digits.data(), capacity, key,
        std::strlen(key), shift());
    if (ok) {
        std::memcpy(field, digits.data(), size_t(b.size()) * 3);
        field[size_t(b.size()) * 3] = 0;
    }
    b.fill('\0');
    std::fill(digits.begin(), digits.end(), '\0');
    return ok;
}

bool ScannerIFCommon::descrambleField(const uint8_t* field, size_t width, uint8_t* out, size_t outSize,
                                      const char* key) {
    size_t m = 0;
    while (m < width && field[m] != 0)
        ++m;
    std::memset(out, 0, outSize);
    const size_t keyLength = std::strlen(key);
    if (keyLength < m / 3) return false;
    return QvSvcPCWIFIScannerWifiSetting::svDecryption(reinterpret_cast<const char*>(field), m, out, outSize,
                                                       key, keyLength, shift());
}

int64_t ScannerIFCommon::setAPP_SFC_WIFI_BASE_ST(uint8_t* r, const QString& ssid, const QString& sec,
                                                 const QString& enc, const QString& key) {
    return wifiBase(r, ssid, sec, enc, key, getEncryptionKey());
}

int64_t ScannerIFCommon::setAPP_SFC_WIFI_BASE_ST_PLOVER(uint8_t* r, const QString& ssid, const QString& sec,
                                                        const QString& enc, const QString& key) {
    return wifiBase(r, ssid, sec, enc, key, longKey());
}

int64_t ScannerIFCommon::setAPP_SFC_SET_EAP_ST(uint8_t* r, const QString& ssid, const QString& sec,
                                               const QString& enc, const QString& eap, const QString& phase2,
                                               const QString& userId, const QString& password,
                                               const QString& anonymous, const QString& secKey,
                                               int32_t caCheck) {
    putText(r + 0, 33, ssid);
    putText(r + 33, 7, sec);
    putText(r + 40, 5, enc);
    putText(r + 45, 5, eap);
    putI32(r + 52, caCheck);
    putText(r + 98, 9, phase2);
    putText(r + 107, 65, userId);
    putText(r + 365, 65, anonymous);
    const char* key = getEncryptionKey();
    if (!scrambleField(r + 172, 193, password, key)) return result::kCannotScramble;
    if (!scrambleField(r + 430, 193, secKey, key)) return result::kCannotScramble;
    return result::kSuccess;
}

void ScannerIFCommon::setAPP_SFC_GET_CERT_ST(uint8_t* r, uint16_t kind, uint16_t getInfo,
                                             const QString& name) {
    putLE16(r + 0, kind);
    putLE16(r + 4, getInfo);
    putText(r + 8, 33, name);
}

void ScannerIFCommon::setAPP_SFC_GET_CERT_LST_ST(uint8_t* r, uint16_t kind) {
    putLE16(r, kind);
}

int64_t ScannerIFCommon::setAPP_SFC_FSEND_ST(uint8_t* r, const QString& path, const QString& name,
                                             uint32_t fileSize, uint32_t offset, uint32_t dataSize) {
    const size_t n = std::min<size_t>(dataSize, kFileSendData);
    if (!readCertFile(r + 80, path, offset, n)) return result::kCertificateFile;
    putText(r + 0, 33, name);
    putLE32(r + 36, fileSize);
    putLE32(r + 40, offset);
    putLE32(r + 44, uint32_t(n));
    return result::kSuccess;
}

int64_t ScannerIFCommon::setAPP_SFC_INSTALL_ST(uint8_t* r, uint16_t kind, const QString& name,
                                               const QString& password) {
    putLE16(r + 0, kind);
    putText(r + 8, 33, name);
    return scrambleField(r + 41, 193, password, getEncryptionKey()) ? result::kSuccess
                                                                    : result::kCannotScramble;
}

void ScannerIFCommon::setAPP_SFC_DEL_CERT_ST(uint8_t* r, uint16_t kind, const QString& name) {
    putLE16(r + 0, kind);
    putText(r + 4, 33, name);
}

void ScannerIFCommon::setAPP_SFC_IPV4INF_ST(uint8_t* r, int32_t dhcp, const QString& ip,
                                            const QString& subnet, const QString& gw) {
    putI32(r + 0, dhcp);
    putText(r + 4, 16, ip);
    putText(r + 20, 16, subnet);
    putText(r + 36, 16, gw);
}

int64_t ScannerIFCommon::setAPP_SFC_SCANNER_ST(uint8_t* r, const QString& name, const QString& password,
                                               int32_t passwordDsp) {
    putText(r + 0, 65, name);
    putI32(r + 132, passwordDsp);
    if (password.isEmpty()) {
        putI32(r + 76, 0);
        return result::kSuccess;
    }
    putI32(r + 76, 1);
    return scrambleField(r + 80, 49, password, getEncryptionKey()) ? result::kSuccess
                                                                   : result::kCannotScramble;
}

void ScannerIFCommon::setAPP_SFC_SYS_EXT_INF_ST(uint8_t* r, int32_t port) {
    putI32(r, port);
}

int64_t ScannerIFCommon::setAPP_SFC_AP_WIFIINF_ST(uint8_t* r, const QString& ssid, int32_t stealth,
                                                  int32_t channel, const QString& sec, const QString& enc,
                                                  const QString& key, int32_t keyDsp) {
    putText(r + 0, 33, ssid);
    putText(r + 33, 7, sec);
    putText(r + 40, 5, enc);
    putI32(r + 320, keyDsp);
    putI32(r + 324, channel);
    putI32(r + 328, stealth);
    return scrambleField(r + 45, 193, key, getEncryptionKey()) ? result::kSuccess : result::kCannotScramble;
}

void ScannerIFCommon::setAPP_SFC_AP_NETINF_ST(uint8_t* r, const QString& ip, const QString& mask,
                                              int32_t dhcpsvr, int32_t term, const QString& from,
                                              const QString& to) {
    putText(r + 4, 16, ip);
    putText(r + 20, 16, mask);
    putI32(r + 140, dhcpsvr);
    putI32(r + 144, term);
    putText(r + 148, 16, from);
    putText(r + 164, 16, to);
}

int64_t ScannerIFCommon::setAPP_SFC_REGISTER_PROFILE_ST(uint8_t* r, int32_t no, const QString& ssid,
                                                        const QString& sec, const QString& enc,
                                                        const QString& eap, const QString& phase2,
                                                        const QString& userId, const QString& password,
                                                        const QString& anonymous, const QString& secKey,
                                                        const QString& clCert, int32_t caCheck) {
    if (ssid.isEmpty() || sec.isEmpty() || enc.isEmpty()) return result::kUnexpected;
    putI32(r + 0, no);
    QueltUSBProfile p;
    p.theSSID = ssid;
    p.theAuth = sec;
    p.theCipher = enc;
    p.theEap = eap;
    p.thePhase2 = phase2;
    p.theUserId = userId;
    p.thePasswd = password;
    p.theAnonymous = anonymous;
    p.theSecKey = secKey;
    p.theCLCert = clCert;
    p.theCaCheck = caCheck;
    return putWifiProfile(r + 16, p, false) ? result::kSuccess : result::kCannotScramble;
}

int64_t ScannerIFCommon::setAPP_SFC_PROFILE_LIST_ST(uint8_t* r, const QueltUSBProfileList& list) {
    const int n = int(std::clamp<int64_t>(list.theTotalCnt, 0,
                                          std::min<int64_t>(kMaxProfiles, list.theProfileList.size())));
    putI32(r + 0, n);
    for (int i = 0; i < n; ++i) {
        const QueltUSBProfile& p = list.theProfileList[i];
        uint8_t* e = r + 16 + size_t(i) * kProfileInfoSize;
        if (!putWifiProfile(e, p, true)) return result::kCannotScramble;
        putI32(e + 640, int32_t(p.theDhcpMode));
        putText(e + 644, 16, p.theIpAddr);
        putText(e + 660, 16, p.theNetmask);
        putText(e + 676, 16, p.theGateway);
    }
    return result::kSuccess;
}

int64_t ScannerIFCommon::setAPP_SFC_DNSINF_ST(uint8_t* r, int32_t use, const QString& primary,
                                              const QString& secondary) {
    putI32(r + 0, use);
    putText(r + 4, 16, primary);
    putText(r + 20, 16, secondary);
    return result::kSuccess;
}

int64_t ScannerIFCommon::setAPP_SFC_PROXYINF3_ST(uint8_t* r, int32_t use, const QString& host, int32_t port,
                                                 int32_t auth, const QString& user, const QString& password) {
    putI32(r + 0, use);
    putText(r + 4, 256, host);
    putI32(r + 260, port);
    putI32(r + 264, auth);
    putText(r + 268, 257, user);
    return scrambleField(r + 528, 769, password, longKey()) ? result::kSuccess : result::kCannotScramble;
}

void ScannerIFCommon::setProfileCmd(uint8_t* r, uint8_t funcType, uint32_t reqSize) {
    std::memcpy(r, "SETUP PROF INFO ", 16);
    r[16] = funcType;
    putBE32(r + 24, reqSize);
}

void ScannerIFCommon::setSEND_PROFILE_ST(uint8_t* r, uint8_t funcType, uint32_t op, uint32_t offset,
                                         uint32_t headSize, uint32_t opeSize) {
    if (op != 7 && op != 0x1007) return;
    setProfileCmd(r, funcType, headSize);
    putLE32(r + 32, op);
    putLE32(r + 36, 0);
    putLE32(r + 40, offset);
    putLE32(r + 44, opeSize);
}

int64_t ScannerIFCommon::resultCode(const uint8_t* field, uint32_t op) {
    return resultCode(qvpcwifi::getLE32(field), op);
}

int64_t ScannerIFCommon::resultCode(uint32_t w, uint32_t op) {
    if (w == 0) return 0;
    auto in = [w](uint32_t lo, uint32_t hi) { return w >= lo && w <= hi; };
    auto passOr = [w](bool pass) -> int64_t { return pass ? int64_t(w) : (w == 16 ? 1 : 91); };
    switch (op) {
    case 1:
    case 2:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 0x102:
    case 0x103:
    case 0x104:
    case 0x10F:
    case 0x110:
    case 0x111:
    case 0x113:
    case 0x1002:
    case 0x1003:
    case 0x1007:
    case 0x1008:
    case 0x100A:
    case 0x100B:
    case 0x100E:
    case 0x1012:
    case 0x1015:
    case 0x1017:
    case 0x101C:
    case 0x1101:
    case 0x1102:
    case 0x1105:
    case 0x1106:
    case 0x1107:
    case 0x110A:
    case 0x110F:
    case 0x1110:
    case 0x1111:
    case 0x1112:
    case 0x1113:
    case 0x1115:
    case 0x1116:
    case 0x1117:
    case 0xF001:
    case 0xF002:
        return passOr(false);
    case 3:
    case 4:
    case 6:
    case 7:
    case 0x101:
        return passOr(w == 258);
    case 5:
    case 0xF003:
        return passOr(w == 18);
    case 0x112:
        return passOr(w == 22);
    case 0x1114:
        return passOr(w == 21);
    case 0x1013:
        return passOr(w == 0x1001);
    case 0x105:
        return passOr(in(0x1100, 0x1106));
    case 0x1004:
    case 0x1010:
        return passOr(w == 0x1100 || w == 0x1101 || w == 0x1102 || w == 0x1104 || w == 0x1105);
    case 0x1005:
    case 0x1011:
        return passOr(w == 0x1100 || w == 0x1101 || w == 0x1102 || w == 0x1103 || w == 0x1105);
    case 0x1103:
        return passOr(w == 0x1100 || w == 0x1101 || w == 0x1104 || w == 0x1105);
    case 0x1104:
        return passOr(w == 0x1100 || w == 0x1101 || w == 0x1103 || w == 0x1105);
    case 0x1006:
    case 0x100D:
        return passOr(in(0x1000, 0x1007));
    case 0x1009:
    case 0x1014:
        if (in(1, 5)) return int64_t(w) + 10;
        return passOr(w == 258 || in(0x1000, 0x1007));
    case 0x100C:
        return passOr(in(32, 34));
    case 0x100F:
        return passOr(in(0x1000, 0x1007) || w == 256 || w == 257);
    default:
        return int64_t(w);
    }
}

void ScannerIFCommon::getConfigString(const char* config, char* out, size_t outSize, const char* key,
                                      const char* def) {
    if (!out || outSize == 0) return;
    const char* at = config && key ? std::strstr(config, key) : nullptr;
    const char* end = at ? std::strchr(at + std::strlen(key), '\n') : nullptr;
    if (!at || !end) {
        const size_t n = def ? std::min(std::strlen(def), outSize - 1) : 0;
        if (n) std::memcpy(out, def, n);
        out[n] = 0;
        return;
    }
    const char* value = at + std::strlen(key);
    const size_t n = std::min(size_t(end - value), outSize - 1);
    std::memcpy(out, value, n);
}

bool ScannerIFCommon::isBCPFirm(const char* config) {
    char value[16] = {};
    getConfigString(config, value, sizeof value, "SCF_BOOT=", "");
    return value[3] == '1';
}

void ScannerIFCommon::convertHexStringToCharArray(const QString& hex, uint8_t* out, size_t size) {
    if (hex.isNull() || !out) return;
    const QByteArray t = hex.toLatin1().left(qsizetype(size * 2));
    for (qsizetype i = 0; i < t.size(); i += 2) {
        const QByteArray pair = i + 1 < t.size() ? t.mid(i, 2) : t.mid(i, 1) + "0";
        out[i / 2] = uint8_t(pair.toUInt(nullptr, 16));
    }
}

uint64_t ScannerIFCommon::convertIDToUInt64(const QString& hex) {
    if (hex.isEmpty()) return 0;
    const uint64_t v = hex.toULongLong(nullptr, 16);
    return __builtin_bswap64(v);
}

bool ScannerIFCommon::readCertFile(uint8_t* buffer, const QString& path, uint64_t offset, size_t size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (!f.seek(qint64(offset))) return true;
    f.read(reinterpret_cast<char*>(buffer), qint64(size));
    return true;
}

QueltUSBCertInfo QueltUSBCertInfo::usbCertInfo(const uint8_t* data, size_t size) {
    QueltUSBCertInfo c;
    if (QueltAppContext::theIsProtoType()) {
        c.theVersion = "3";
        c.theSerialNo = "01 02 03 04 05";
        c.theSignAlgorithm = "sha1RSA";
        c.theIssure = "CN=Demo Root OU=Demo Trust Network O=Demo Certificates C=US";
        c.theValidityBefore = "2013/02/04 18:39:10";
        c.theValidityAfter = "2018/02/03 18:39:10";
        c.theSubject = "CN=Raven OU=Demo Trust Network O=Demo Certificates C=US";
        c.thePublicKeyAlgorithm = "RSA 1024bit";
    } else {
        const RecordBody b(data, size);
        c.theVersion = QStringLiteral("V%1").arg(int(b.u16(0)) + 1);
        c.theSerialNo = b.utf8(8, 60);
        c.theSignAlgorithm = b.utf8(68, 33);
        c.theIssure = b.utf8(101, 1025);
        c.theValidityBefore = b.utf8(1126, 20);
        c.theValidityAfter = b.utf8(1146, 20);
        c.theSubject = b.utf8(1166, 1025);
        c.thePublicKeyAlgorithm = b.utf8(2191, 33);
    }
    QueltLog::writeTraceLog("initWithCertInfo:",
                            QStringList{c.theVersion, c.theSerialNo, c.theSignAlgorithm, c.theIssure,
                                        c.theValidityBefore, c.theValidityAfter, c.theSubject,
                                        c.thePublicKeyAlgorithm}
                                .join('\t'));
    return c;
}

QString ScannerIFCommon::getQVDazuSettingFilePath() {
    const std::string dir = qv::paths::preferencesDir();
    if (dir.empty()) return QString();
    return QString::fromStdString(dir) + QLatin1Char('/') + QLatin1String(qv::kHomeAppBundleId) +
           QLatin1String(".plist");
}

QString ScannerIFCommon::getLocalId() {
    const QString path = getQVDazuSettingFilePath();
    if (path.isEmpty() || !QFile::exists(path)) return QStringLiteral("");
    const QVariant common = qv::plist::readPlist(path).toMap().value(QStringLiteral("Common"));
    const QVariant id = common.toMap().value(QStringLiteral("UserID"));
    return id.typeId() == QMetaType::QString ? id.toString() : QStringLiteral("");
}

QVariantMap ScannerIFCommon::getConnectId() {
    return {{QStringLiteral("local_id"), getLocalId()}};
}
