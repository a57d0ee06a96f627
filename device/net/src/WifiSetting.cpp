#include "QvSvcPCWIFI/WifiSetting.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/ScrambleKeys.h"

#include <qv/plist/QtPlist.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace qvpcwifi;
using W = QvSvcPCWIFIScannerWifiSetting;

namespace {

constexpr int P = W::kHeaderSize; // payload offset

// A bounded copy of the UTF-8 text into a field; a value that fills the field has no zero after it.
void putText(uint8_t* field, size_t size, const QString& text) {
    const QByteArray b = text.toUtf8();
    std::memcpy(field, b.constData(), std::min<size_t>(size, size_t(b.size())));
}

QString fieldText(const uint8_t* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != 0)
        ++n;
    return QString::fromUtf8(reinterpret_cast<const char*>(field), qsizetype(n));
}

bool numberIn(const QVariantMap& m, const char* key, int lo, int hi) {
    const auto it = m.constFind(key);
    if (it == m.constEnd() || !qv::plist::variantIsInteger(*it)) return false;
    const qint64 v = it->toLongLong();
    return v >= lo && v <= hi;
}

bool stringAtMost(const QVariantMap& m, const char* key, unsigned lo, unsigned hi) {
    const auto it = m.constFind(key);
    if (it == m.constEnd() || it->typeId() != QMetaType::QString) return false;
    const unsigned n = W::asciiLengthOfString(it->toString());
    return n >= lo && n <= hi;
}

// Scrambles `text` into `field` (at most maxDigits digits) with `key`; empty text writes nothing.
bool scrambleInto(uint8_t* field, size_t maxDigits, const QString& text, const char* key) {
    if (text.isEmpty()) return true;
    const QByteArray b = text.toUtf8();
    std::vector<char> out(maxDigits);
    if (!W::svEncryption(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()), out.data(),
                         maxDigits, key, std::strlen(key), keys::kWifiCipherShift))
        return false;
    std::memcpy(field, out.data(), size_t(b.size()) * 3);
    return true;
}

bool remoteCommand(uint8_t* record, uint8_t** answer, const QString& command) {
    const QByteArray b = command.toUtf8();
    if (b.size() + 1 > W::kPayloadSize) return false;
    W::setOpeCode(record, 61443, 0, uint32_t(b.size() + 1));
    std::memcpy(record + P, b.constData(), size_t(b.size()));
    record[P + b.size()] = 0;
    if (answer) *answer = record;
    return true;
}

const char* const kToolFolder = "/usr/local/scanner/bin/cldcmu/";

} // namespace

void W::setOpeCode(uint8_t* r, uint32_t op, uint32_t offset, uint32_t size) {
    putLE32(r, op);
    putLE32(r + 4, 0);
    putLE32(r + 8, offset);
    putLE32(r + 12, size);
}

void W::GetWifiMode(uint8_t* r) {
    setOpeCode(r, 260, 0, 0);
}
void W::GetScannerInfo_8021X(uint8_t* r, uint8_t** a) {
    setOpeCode(r, 7, 0, 560);
    if (a) *a = r;
}
void W::GenerateAuthInfo(uint8_t* r) {
    setOpeCode(r, 4372, 0, 0);
}
void W::GenerateAuthInfoCancel(uint8_t* r) {
    setOpeCode(r, 4373, 0, 0);
}
void W::GenerateAuthInfoResult(uint8_t* r) {
    setOpeCode(r, 274, 0, 0);
}
void W::concurrentModeEnd(uint8_t* r) {
    setOpeCode(r, 4361, 0, 0);
}
void W::getConcurrentWifiInfo(uint8_t* r) {
    setOpeCode(r, 265, 0, 0);
}

void W::GetCertificateList(uint8_t* r, uint16_t kind, uint8_t** a) {
    setOpeCode(r, 9, 0, 16);
    putLE16(r + P, kind);
    if (a) *a = r;
}

uint32_t W::UploadCertificateFile(uint8_t* r, const QString& path, const QString& fileId, uint32_t wholeSize,
                                  uint32_t offset, uint32_t rest, uint32_t* chunkSize) {
    setOpeCode(r, 4107, 0, 4080);
    const uint32_t chunk = std::min<uint32_t>(rest, 4000);
    if (chunkSize) *chunkSize = chunk;
    putText(r + P, 33, fileId);
    putLE32(r + P + 36, wholeSize);
    putLE32(r + P + 40, offset);
    putLE32(r + P + 44, chunk);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset)) return kCannotReadFile;
    f.read(reinterpret_cast<char*>(r + P + 80), chunk);
    return kBuilt;
}

uint32_t W::RegisterCertificateFile(uint8_t* r, uint16_t kind, const QString& fileId,
                                    const QString& password) {
    setOpeCode(r, 4108, 0, 296);
    putLE16(r + P, kind);
    putText(r + P + 8, 33, fileId);
    return scrambleInto(r + P + 41, 192, password, wifiKey()) ? kBuilt : kCannotScramble;
}

void W::DeleteCertificateFile(uint8_t* r, uint16_t kind, const QString& fileName) {
    setOpeCode(r, 4110, 0, 102);
    putLE16(r + P, kind);
    putText(r + P + 4, 33, fileName);
}

void W::com_GetProfileInfo(uint8_t* r, uint8_t** a) {
    setOpeCode(r, 11, 0, 3916);
    if (a) *a = r;
}

void W::com_ChangeOperationMode(uint8_t* r, uint8_t** a, int32_t operation) {
    setOpeCode(r, 61441, 0, 4);
    putLE32(r + P, uint32_t(operation));
    if (a) *a = r;
}

QString W::shellQuoted(const QString& value) {
    QString v = value;
    v.replace("'", "'\\''");
    return "'" + v + "'";
}

bool W::com_GetQVCloudStatus(uint8_t* r, uint8_t** a, int kind, const QString& url) {
    QString c = QString(kToolFolder) + "show_token";
    if (kind == 1) c += " -a";
    if (!url.isEmpty()) c += " -C " + shellQuoted(url);
    return remoteCommand(r, a, c);
}

bool W::com_SetQVCloudInfo(uint8_t* r, uint8_t** a, const QString& user, const QString& password,
                           const QString& url, const QString& authUrl) {
    QString c = QString(kToolFolder) + "set_token -n " + shellQuoted(user) + " -p " + shellQuoted(password);
    if (!url.isEmpty() || !authUrl.isEmpty()) c += " -C " + shellQuoted(url) + " -A " + shellQuoted(authUrl);
    return remoteCommand(r, a, c);
}

bool W::com_SetDeviceClassicMode(uint8_t* r, uint8_t** a, int mode, const QString& profileId) {
    return remoteCommand(r, a,
                         QString("/usr/local/scanner/bin/gui/request_gui --sdk-classic %1 ").arg(mode) +
                             shellQuoted(profileId));
}

bool W::com_CommandProcess(uint8_t* r, uint8_t** a, const QString& command) {
    return remoteCommand(r, a, command);
}

bool W::com_GetSplitFile(uint8_t* r, uint32_t offset, const QString& fileName, uint8_t** a) {
    const QByteArray b = fileName.toUtf8();
    if (b.size() + 1 > kPayloadSize) return false;
    setOpeCode(r, 5, offset, uint32_t(b.size() + 1));
    std::memcpy(r + P, b.constData(), size_t(b.size()));
    if (a) *a = r;
    return true;
}

#if !QV_PCWIFI_FOR_WIFITOOL
void W::CheckAuthInfo(uint8_t* r, const uint8_t* data) {
    setOpeCode(r, 4374, 0, 64);
    if (data) std::memcpy(r + P, data, 64);
}

uint32_t W::com_SetWiFiNetwork(uint8_t* r, float* timeout, const QVariantMap& settings) {
    using namespace wifikeys;
    QVariantMap d = do_InputDic(settings);
    const QString sec = d.value(kAuthType).toString();
    const QString cipher = d.value(kCipherType).toString();
    if (sec == "WPA" || (sec == "WPA2" && cipher == "TKIP") || sec == "WPA-E" ||
        (sec == "WPA2-E" && cipher == "TKIP"))
        return 4363;
    const bool enterprise = sec == "802.1X" || sec == "WPA2-E" || sec == "WPA-E" || sec == "MIX-E";
    if (enterprise) {
        if (timeout) *timeout = 80;
        if (!d.value(kUsername).toString().isEmpty() && !d.value(kPassword).toString().isEmpty()) {
            if (d.value(kEapType).toString().isEmpty()) d[kEapType] = "PEAP";
            if (d.value(kPhase2Type).toString().isEmpty()) d[kPhase2Type] = "MSCHAPV2";
        }
    } else {
        if (timeout) *timeout = 30;
        d.remove(kEapType);
        d.remove(kPhase2Type);
        d.remove(kUsername);
        d.remove(kPassword);
    }
    const QString key = d.value(kSecurity).toString();
    if (sec == "WPA2" || sec == "WPA" || sec == "MIX" ||
        (cipher == "WEP" && (!enterprise || d.value(kEapType).toString() == "MD5"))) {
        if (check_SecKeyWithEncrypt(cipher, key) != 0) return 4360;
    }
    std::memset(r, 0, 896);
    setOpeCode(r, 4360, 0, 880);
    uint8_t* e = r + P;
    putText(e, 33, d.value(kSSID).toString());
    putText(e + 33, 7, sec);
    putText(e + 40, 5, cipher);
    if (d.contains(kEapType)) putText(e + 45, 5, d.value(kEapType).toString());
    if (d.contains(kPhase2Type)) putText(e + 98, 9, d.value(kPhase2Type).toString());
    if (d.contains(kUsername)) putText(e + 107, 65, d.value(kUsername).toString());
    if (!scrambleInto(e + 172, 192, d.value(kPassword).toString(), wifiKey())) return kCannotScramble;
    if (!scrambleInto(e + 430, 192, key, wifiKey())) return kCannotScramble;
    putLE32(e + 52, 1);
    return kBuilt;
}

uint32_t W::com_SetNetworkDetails(uint8_t* r, const QVariantMap& m, int32_t profileNo, uint8_t** a) {
    using namespace wifikeys;
    setOpeCode(r, 4121, 0, 376);
    if (a) *a = r;
    uint8_t* p = r + P;
    const int dnsMode = m.value(kDNSEnabled).toInt();
    const int proxyMode = m.value(kProxyEnabled).toInt();
    putLE32(p, uint32_t(profileNo));
    putLE32(p + 4, uint32_t(dnsMode));
    if (dnsMode == 1) {
        putText(p + 8, 16, m.value(kDNSPrimary).toString());
        putText(p + 24, 16, m.value(kDNSSecondary).toString());
    }
    putLE32(p + 40, uint32_t(proxyMode));
    if (proxyMode == 1) putText(p + 44, 256, m.value(kProxyName).toString());
    putLE32(p + 300, uint32_t(m.value(kProxyPort).toInt()));
    if (m.contains(kProxyUserName)) putText(p + 304, 17, m.value(kProxyUserName).toString());
    if (!scrambleInto(p + 324, 48, m.value(kProxyPassword).toString(), proxyKey())) return kCannotScramble;
    return kBuilt;
}

uint32_t W::com_SetNetworkDetails_Plover(uint8_t* r, const QVariantMap& m, uint8_t** a) {
    using namespace wifikeys;
    setOpeCode(r, 4124, 0, 1300);
    if (a) *a = r;
    uint8_t* p = r + P;
    putLE32(p, uint32_t(m.value(kProxyEnabled).toInt()));
    putText(p + 4, 256, m.value(kProxyName).toString());
    putLE32(p + 260, uint32_t(m.value(kProxyPort).toInt()));
    const QString user = m.value(kProxyUserName).toString();
    putLE32(p + 264, user.isEmpty() ? 0 : 1);
    putText(p + 268, 257, user);
    if (!scrambleInto(p + 528, 48, m.value(kProxyPassword).toString(), proxyKey())) return kCannotScramble;
    return kBuilt;
}
#endif

unsigned W::asciiLengthOfString(const QString& text) {
    unsigned n = 0;
    for (QChar c : text)
        n += c.unicode() >= 128 ? 2 : 1;
    return n;
}

bool W::isValidAuthTypeAndCipherTypeForWiFiSetting(const QVariantMap& m) {
    using namespace wifikeys;
    const int sec = m.value(kAuthType).toInt();
    const int cipher = m.value(kCipherType).toInt();
    const bool key =
        m.value(kSecurity).typeId() == QMetaType::QString && !m.value(kSecurity).toString().isEmpty();
    switch (sec) {
    case 0:
        return (cipher == 0 || cipher == 1) && key;
    case 1:
        return cipher >= 0 && cipher <= 2 && key;
    case 2:
        return (cipher == 1 || cipher == 2) && key;
    case 3:
        return cipher == 3 && key;
    case 4:
        return (cipher == 3 && key) || cipher == 4;
    case 5:
        return cipher == 3 || cipher == 4;
    case 6:
        return cipher == 0 || cipher == 1;
    case 7:
        return cipher >= 0 && cipher <= 2;
    case 8:
        return cipher == 1 || cipher == 2;
    default:
        return false;
    }
}

bool W::isValidWifiSettingDic(const QVariantMap& m) {
    using namespace wifikeys;
    if (m.isEmpty()) return false;
    if (!stringAtMost(m, kSSID, 1, 32)) return false;
    if (!numberIn(m, kAuthType, 0, 8) || !numberIn(m, kCipherType, 0, 4)) return false;
    if (m.contains(kSecurity) && !stringAtMost(m, kSecurity, 0, 64)) return false;
    if (m.contains(kEapType) && !numberIn(m, kEapType, 0, 5)) return false;
    if (m.contains(kPhase2Type) && !numberIn(m, kPhase2Type, 0, 2)) return false;
    if (m.contains(kUsername) && !stringAtMost(m, kUsername, 0, 64)) return false;
    if (m.contains(kPassword) && !stringAtMost(m, kPassword, 0, 64)) return false;
    return isValidAuthTypeAndCipherTypeForWiFiSetting(m);
}

QString W::securityWord(int n) {
    static const char* const w[] = {"MIX",    "WPA",   "WPA2",  "SHARED", "OPEN",
                                    "802.1X", "MIX-E", "WPA-E", "WPA2-E"};
    return (n >= 0 && n <= 8) ? w[n] : "MIX";
}
QString W::cipherWord(int n) {
    static const char* const w[] = {"AUTO", "AES", "TKIP", "WEP", "NONE"};
    return (n >= 0 && n <= 4) ? w[n] : "NONE";
}
QString W::eapWord(int n) {
    static const char* const w[] = {"PEAP", "FAST", "TLS", "TTLS", "LEAP", "MD5"};
    return (n >= 0 && n <= 5) ? w[n] : "PEAP";
}
QString W::phase2Word(int n) {
    static const char* const w[] = {"MSCHAPV2", "PAP", "CHAP"};
    return (n >= 0 && n <= 2) ? w[n] : "MSCHAPV2";
}

QVariantMap W::do_InputDic(const QVariantMap& m) {
    using namespace wifikeys;
    QVariantMap d = m;
    if (m.contains(kAuthType)) d[kAuthType] = securityWord(m.value(kAuthType).toInt());
    if (m.contains(kCipherType)) d[kCipherType] = cipherWord(m.value(kCipherType).toInt());
    if (m.contains(kEapType)) d[kEapType] = eapWord(m.value(kEapType).toInt());
    if (m.contains(kPhase2Type)) d[kPhase2Type] = phase2Word(m.value(kPhase2Type).toInt());
    return d;
}

int W::check_SecKeyWithEncrypt(const QString& cipher, const QString& key) {
    const QByteArray b = key.toUtf8();
    const int n = int(b.size());
    auto allHex = [&] {
        for (char c : b)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    if (cipher == "WEP") {
        if (n != 5 && n != 10 && n != 13 && n != 26) return 1;
        if ((n == 10 || n == 26) && !allHex()) return 2;
        return 0;
    }
    if (cipher == "TKIP" || cipher == "AES" || cipher == "AUTO") {
        if (n < 8 || n > 64) return 1;
        if (n == 64 && !allHex()) return 2;
        return 0;
    }
    return 0;
}

const char* W::wifiKey() {
    static const std::string key = [] {
        std::string k;
        for (int i = 0; i < 16; ++i)
            k += keys::kWifiCipherBlock;
        return k;
    }();
    return key.c_str();
}

const char* W::proxyKey() {
    return keys::kWifiCipherBlock;
}

bool W::svEncryption(const uint8_t* in, size_t n, char* out, size_t outSize, const char* key,
                     size_t keyLength, int shift) {
    if (!key || !out || !in || outSize < 3 * n || outSize % 3 != 0 || shift >= 100 || keyLength < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const int sum = shift + int(int8_t(in[i])) + int(int8_t(key[i]));
        if (sum < -99 || sum > 999) return false;
        char group[8];
        std::snprintf(group, sizeof group, "%03d", sum);
        std::memcpy(out + 3 * i, group, 3);
    }
    return true;
}

bool W::svDecryption(const char* digits, size_t m, uint8_t* out, size_t outSize, const char* key,
                     size_t keyLength, int shift) {
    if (m % 3 != 0 || !digits || !out || !key || outSize < m / 3 || shift >= 100) return false;
    if (keyLength < 16 && m > 0) return false;
    for (size_t j = 0; j < m / 3; ++j) {
        char group[4] = {digits[3 * j], digits[3 * j + 1], digits[3 * j + 2], 0};
        const long v = std::strtol(group, nullptr, 10);
        out[j] = uint8_t(v - shift - uint8_t(key[j % 16]));
    }
    return true;
}

bool W::decodeSecKey(uint8_t* field, size_t fieldSize) {
    size_t m = 0;
    while (m < fieldSize && field[m] != 0)
        ++m;
    uint8_t plain[64] = {};
    if (m > 192 || !svDecryption(reinterpret_cast<const char*>(field), m, plain, sizeof plain, wifiKey(), 256,
                                 keys::kWifiCipherShift))
        return false;
    if (fieldSize < 65) return false;
    std::memcpy(field, plain, 64);
    field[64] = 0;
    if (fieldSize > 65) std::memset(field + 65, 0, fieldSize - 65);
    return true;
}

namespace {
constexpr int kListCount = W::kHeaderSize;        // offset of the count
constexpr int kListEntries = W::kHeaderSize + 16; // offset of the first entry
constexpr int kEntrySize = 780;
} // namespace

uint32_t W::ProfileInfoDecrypt(uint8_t* a) {
    const int32_t count = int32_t(getLE32(a + kListCount));
    for (int i = 0; i < std::min(count, 5); ++i) {
        uint8_t* e = a + kListEntries + i * kEntrySize;
        if (!decodeSecKey(e + 396, 193) || !decodeAuthPasswd(e + 138, 193)) return kCannotScramble;
    }
    return kBuilt;
}

void W::initWithProfileInfo(const uint8_t* a) {
    QVariantList list;
    const int32_t count = int32_t(getLE32(a + kListCount));
    for (int i = 0; i < std::min(count, 5); ++i) {
        const uint8_t* e = a + kListEntries + i * kEntrySize;
        QVariantMap d;
        auto put = [&](const char* key, int off, int size) {
            const QString v = fieldText(e + off, size_t(size));
            if (!v.isEmpty()) d.insert(key, v);
        };
        put(wifikeys::kSSID, 0, 33);
        put(wifikeys::kSecurity, 396, 193);
        put(wifikeys::kAuthType, 33, 7);
        put(wifikeys::kCipherType, 40, 5);
        put(wifikeys::kEapType, 45, 5);
        put(wifikeys::kPhase2Type, 64, 9);
        put(wifikeys::kUsername, 73, 65);
        put(wifikeys::kPassword, 138, 193);
        list.append(d);
    }
    sharedInstance().setTheConnectedWiFiNetworkList(list);
}

W& W::sharedInstance() {
    static W instance;
    return instance;
}

QVariantList W::theConnectedWiFiNetworkList() {
    std::lock_guard lock(_lock);
    return _theConnectedWiFiNetworkList;
}

void W::setTheConnectedWiFiNetworkList(const QVariantList& list) {
    std::lock_guard lock(_lock);
    _theConnectedWiFiNetworkList = list;
}

bool W::getProfileIndexWithSsid(const QString& ssid, int* index) {
    const QVariantList list = theConnectedWiFiNetworkList();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].toMap().value(wifikeys::kSSID).toString() == ssid) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

uint32_t W::resultCode(const uint8_t* field, uint32_t op) {
    return field ? resultCode(getLE32(field), op) : 91;
}

uint32_t W::resultCode(uint32_t r, uint32_t op) {
    if (r == 0) return 0;
    const uint32_t busyOrError = r == 16 ? 1 : 91;
    auto in = [&](uint32_t lo, uint32_t hi) { return r >= lo && r <= hi; };
    switch (op) {
    case 1:
    case 2:
    case 8:
    case 9:
    case 10:
    case 11:
    case 258:
    case 259:
    case 260:
    case 4098:
    case 4099:
    case 4103:
    case 4104:
    case 4106:
    case 4107:
    case 4110:
    case 4114:
    case 4117:
    case 4121:
    case 4124:
    case 4353:
    case 4354:
    case 4357:
    case 4358:
    case 4359:
    case 61441:
    case 61442:
        return busyOrError;
    case 3:
    case 4:
    case 6:
    case 7:
    case 257:
        return r == 258 ? 258 : busyOrError;
    case 5:
    case 61443:
        return r == 18 ? 18 : busyOrError;
    case 261:
        return in(4352, 4358) ? r : busyOrError;
    case 4100:
    case 4112:
        return in(4352, 4357) && r != 4355 ? r : busyOrError;
    case 4101:
    case 4113:
        return in(4352, 4357) && r != 4356 ? r : busyOrError;
    case 4102:
    case 4109:
        return in(4096, 4103) ? r : busyOrError;
    case 4105:
    case 4116:
        if (in(1, 5)) return r + 10;
        if (r == 16) return 1;
        if (r == 258 || in(4096, 4103)) return r;
        return 91;
    case 4108:
        return (r == 32 || r == 33 || r == 34) ? r : busyOrError;
    case 4111:
        return (in(4096, 4103) || r == 256 || r == 257) ? r : busyOrError;
    case 4115:
        return r == 4097 ? 4097 : busyOrError;
    case 4355:
        return (r == 4352 || r == 4353 || r == 4356 || r == 4357) ? r : busyOrError;
    case 4356:
        return (r == 4352 || r == 4353 || r == 4355 || r == 4357) ? r : busyOrError;
    case 274:
    case 4372:
    case 4373:
        return kForWiFiTool ? busyOrError : r;
    default:
        return r;
    }
}
