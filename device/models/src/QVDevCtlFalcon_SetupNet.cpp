// The touch-panel class's network-setup channel: phase commands, setting records with their busy
// polling, the reading operations, network details, certificates, remote commands and the password
// scramble.

#include "qv/device/QVDevCtlFalcon.h"

#include "ByteOrder.h"

#include "QvSvcPCWIFI/ScrambleKeys.h"
#include "qv/device/DevLog.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv::device {

using namespace bytes;

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFalcon";
constexpr char kCmd[] = "SETUP NET CMD   ";
constexpr char kCmd2[] = "SETUP NET CMD2  ";
constexpr uint32_t kLargeBlock = 4116;
constexpr uint32_t kTimeLimit = 30;

// A text into a zero-padded field, cut to `limit` bytes.
void putText(uint8_t* field, const QString& text, size_t limit) {
    const QByteArray b = text.toUtf8();
    std::memcpy(field, b.constData(), std::min<size_t>(size_t(b.size()), limit));
}
QString fieldText(const uint8_t* p, size_t width) {
    return QString::fromUtf8(reinterpret_cast<const char*>(p),
                             int(strnlen(reinterpret_cast<const char*>(p), width)));
}
uint32_t general(uint32_t r) {
    return r == 0 ? 0 : r == 16 ? QV_NET_REFUSED : QV_NET_OTHER_RESULT;
}
// A value stays one argument of the scanner's command line.
bool safeArgument(const QString& v) {
    for (QChar c : v)
        if (c.isSpace() || QStringLiteral("'\"\\;&|$`<>").contains(c)) return false;
    return true;
}
} // namespace

// --- record filling

void QVDevCtlFalcon::setCmd(uint8_t* r, const char* keyword, uint32_t requestSize) {
    std::memset(r, ' ', 16);
    std::memcpy(r, keyword, std::min<size_t>(16, std::strlen(keyword)));
    r[16] = uint8_t(requestSize >> 8);
    r[17] = uint8_t(requestSize);
    r[18] = r[19] = 0;
}

void QVDevCtlFalcon::setOpeCode(uint8_t* r, uint32_t operation, uint32_t offset, uint32_t dataSize) {
    putLe32(r + 20, operation);
    putLe32(r + 24, 0);
    putLe32(r + 28, offset);
    putLe32(r + 32, dataSize);
}

uint32_t QVDevCtlFalcon::setSEND_NOOPE_ST(uint8_t* r, const char* keyword, uint32_t operation,
                                          uint32_t offset, uint32_t dataSize) {
    setCmd(r, keyword, dataSize + 16);
    setOpeCode(r, operation, offset, dataSize);
    return dataSize + 16;
}

// --- phases and setting commands

uint32_t QVDevCtlFalcon::SetupNetStart() {
    uint8_t reply = 0;
    const uint32_t rc =
        KeywordCommand("Setup Net Start", "SETUP NET START ", nullptr, 0, 16, &reply, 1, nullptr);
    return rc != QV_OK ? rc : reply;
}

uint32_t QVDevCtlFalcon::SetupNetEnd() {
    uint8_t reply = 0;
    const uint32_t rc =
        KeywordCommand("Setup Net End", "SETUP NET END   ", nullptr, 0, 16, &reply, 1, nullptr);
    return rc != QV_OK ? rc : reply;
}

uint32_t QVDevCtlFalcon::SetupNetExchange(uint32_t limitSeconds, int maxAsks, uint32_t waitMs,
                                          const uint8_t* request, uint32_t size, uint8_t* reply,
                                          uint32_t replySize, const char* logName, bool secret) {
    const uint64_t start = m_clock->nowMicros();
    uint32_t rc = SendDiag(logName, request, size, !secret);
    if (rc != QV_OK) return rc;
    std::vector<uint8_t> b(replySize);
    for (int ask = 0; ask < maxAsks; ++ask) {
        uint32_t got = 0;
        rc = ReceiveDiag(logName, b.data(), replySize, &got, !secret);
        if (rc != QV_OK) return rc;
        const uint8_t state = got ? b[0] : 0xFF;
        if (state == 0) {
            std::memcpy(reply, b.data(), got);
            return QV_OK;
        }
        if (state == 0x81) return QV_DEVFAIL(kSrc, QV_NET_NOT_READY, "Device is not ready");
        if (state != 1) return QV_DEVFAIL(kSrc, state, "Data Status not good");
        if (limitSeconds && m_clock->nowMicros() - start > uint64_t(limitSeconds) * 1000000)
            return QV_DEVFAIL(kSrc, QV_NET_TIME_LIMIT, "Operate Result Error");
        m_clock->sleepMillis(waitMs);
    }
    return QV_DEVFAIL(kSrc, QV_NET_REFUSED, "Exceed MAX_RETRY");
}

uint32_t QVDevCtlFalcon::SetupNetCmd(uint32_t limit, const uint8_t* request, uint32_t size, uint8_t* reply,
                                     uint32_t replySize, const char* logName, bool secret) {
    return SetupNetExchange(limit, 360, 500, request, size, reply, replySize, logName, secret);
}

uint32_t QVDevCtlFalcon::SetupNetCmd2(const uint8_t* request, uint32_t size, uint8_t* reply,
                                      uint32_t replySize, const char* logName) {
    return SetupNetExchange(0, 10, 1000, request, size, reply, replySize, logName, false);
}

uint32_t QVDevCtlFalcon::resultCode(const uint32_t* result, uint32_t op) {
    const uint32_t r = result ? *result : 0;
    if (r == 0) return 0;
    switch (op) {
    case 9:
    case 10:
    case 11:
    case 12:
    case 260:
    case 268:
    case 274:
    case 4107:
    case 4110:
    case 4121:
    case 4123:
    case 4124:
    case 61441:
    case 61442:
        return general(r);
    case 7:
        return r == 16 ? QV_NET_REFUSED : r == 258 ? 258 : QV_NET_OTHER_RESULT;
    case 4108:
        if (r == 16) return QV_NET_REFUSED;
        if (r == 32) QV_DEVLOG(kSrc, r, "ERROR: APP_SCT_RET_RGST_AUTH_PW_FAIL");
        if (r == 33) QV_DEVLOG(kSrc, r, "ERROR: APP_SCT_RET_RGST_AUTH_FMT_NG");
        if (r == 34) QV_DEVLOG(kSrc, r, "ERROR: APP_SCT_RET_RGST_AUTH_INST_MAX");
        return r >= 32 && r <= 34 ? r : QV_NET_OTHER_RESULT;
    case 61443:
        return r == 16 ? QV_NET_REFUSED : r == 18 ? 18 : QV_NET_OTHER_RESULT;
    default:
        return r;
    }
}

uint32_t QVDevCtlFalcon::SetupNetRead(uint32_t op, uint32_t dataSize, uint32_t sentSize, uint8_t* reply,
                                      uint32_t replySize, const char* logName, bool second) {
    std::vector<uint8_t> r(std::max<uint32_t>(sentSize, 36), 0);
    setSEND_NOOPE_ST(r.data(), second ? kCmd2 : kCmd, op, 0, dataSize);
    const uint32_t rc = second ? SetupNetCmd2(r.data(), sentSize, reply, replySize, logName)
                               : SetupNetCmd(kTimeLimit, r.data(), sentSize, reply, replySize, logName);
    if (rc != QV_OK) return rc;
    const uint32_t result = getLe32(reply + 8);
    return resultCode(&result, op);
}

uint32_t QVDevCtlFalcon::SetupNetWrite(uint32_t op, const uint8_t* data, uint32_t dataSize, uint32_t sentSize,
                                       uint8_t* reply, uint32_t replySize, const char* logName, bool secret) {
    std::vector<uint8_t> r(std::max<uint32_t>(sentSize, 36 + dataSize), 0);
    setSEND_NOOPE_ST(r.data(), kCmd, op, 0, dataSize);
    if (dataSize) std::memcpy(r.data() + 36, data, dataSize);
    std::vector<uint8_t> local(std::max<uint32_t>(replySize, 20), 0);
    uint8_t* out = reply ? reply : local.data();
    const uint32_t rc = SetupNetCmd(kTimeLimit, r.data(), sentSize, out, replySize, logName, secret);
    if (rc != QV_OK) return rc;
    const uint32_t result = getLe32(out + 8);
    return resultCode(&result, op);
}

// --- reading operations

uint32_t QVDevCtlFalcon::getDeviceDetailInfo(uint8_t* reply) {
    if (!reply) return QV_ERR_BAD_ARGUMENT;
    return SetupNetRead(7, 560, 36, reply, kDetailReply, "get Device Detail Info");
}

uint32_t QVDevCtlFalcon::getWifiMode(uint8_t* reply) {
    if (!reply) return QV_ERR_BAD_ARGUMENT;
    return SetupNetRead(260, 4, 36, reply, 24, "get Wifi Mode");
}

uint32_t QVDevCtlFalcon::getFunctionalVersion(char* text) {
    if (!text) return QV_ERR_BAD_ARGUMENT;
    uint8_t reply[36] = {0};
    const uint32_t rc = SetupNetRead(10, 16, 36, reply, 36, "getFunctionalVersion");
    if (rc != QV_OK) return rc;
    std::memcpy(text, reply + 20, 16);
    text[5] = 0;
    return QV_OK;
}

uint32_t QVDevCtlFalcon::getConnectedWiFiNetworkList() {
    std::vector<uint8_t> request(kLargeBlock, 0);
    setSEND_NOOPE_ST(request.data(), kCmd, 11, 0, 3916);
    std::vector<uint8_t> reply(kNetListReply, 0);
    uint32_t rc = SetupNetCmd(kTimeLimit, request.data(), kLargeBlock, reply.data(), kNetListReply,
                              "get Connected WiFi Network List");
    if (rc != QV_OK) return rc;
    const uint32_t result = getLe32(reply.data() + 8);
    if (result != 0) return resultCode(&result, 11);
    rc = ProfileInfoDecrypt(reply.data());
    if (rc != QV_OK) return rc;
    initWithProfileInfo(reply.data());
    return QV_OK;
}

namespace {
constexpr int kEntry = 780;
constexpr int kMaxEntries = 5;
struct EntryField {
    int offset, width;
    const char* key;
};
constexpr EntryField kEntryFields[] = {
    {0, 33, falconkeys::WiFiSSID},        {33, 7, falconkeys::WiFiAuthType},
    {40, 5, falconkeys::WiFiCipherType},  {45, 19, falconkeys::WiFiEapType},
    {64, 9, falconkeys::WiFiPhase2Type},  {73, 65, falconkeys::WiFiUsername},
    {138, 258, falconkeys::WiFiPassword}, {396, 384, falconkeys::WiFiSecurity}};
int entryCount(const uint8_t* reply) {
    const int32_t n = int32_t(getLe32(reply + 20));
    return n <= 0 ? 0 : std::min(n, kMaxEntries); // only entries inside the record can be read
}
} // namespace

uint32_t QVDevCtlFalcon::ProfileInfoDecrypt(uint8_t* reply) {
    for (int i = 0; i < entryCount(reply); ++i) {
        uint8_t* e = reply + 36 + i * kEntry;
        // Each field is zero-terminated inside its width; the unscramble needs 65 bytes of room.
        char sec[385] = {0}, pw[259] = {0};
        std::memcpy(sec, e + 396, 384);
        std::memcpy(pw, e + 138, 258);
        if (!decodeSecKey(sec) || !decodeAuthPasswd(pw))
            return QV_DEVFAIL(kSrc, QV_NET_CANNOT_SCRAMBLE, "decode");
        std::memcpy(e + 396, sec, 384);
        std::memcpy(e + 138, pw, 258);
    }
    return QV_OK;
}

void QVDevCtlFalcon::initWithProfileInfo(const uint8_t* reply) {
    m_connectedWiFiNetworks.clear();
    for (int i = 0; i < entryCount(reply); ++i) {
        const uint8_t* e = reply + 36 + i * kEntry;
        QVariantMap d;
        for (const EntryField& f : kEntryFields) {
            const QString t = fieldText(e + f.offset, size_t(f.width));
            if (!t.isEmpty()) d.insert(f.key, t);
        }
        m_connectedWiFiNetworks.append(d);
    }
}

bool QVDevCtlFalcon::getProfileIndexWithSsid(const QString& ssid, uint32_t* index) const {
    for (int i = 0; i < m_connectedWiFiNetworks.size(); ++i) {
        if (m_connectedWiFiNetworks[i].toMap().value(falconkeys::WiFiSSID).toString() == ssid) {
            if (index) *index = uint32_t(i);
            return true;
        }
    }
    return false;
}

// --- network details

uint32_t QVDevCtlFalcon::setNetworkDetailsCommon(const QVariantMap& d, bool longFields) {
    const QString ssid = d.value(falconkeys::SSID).toString();
    if (ssid.isEmpty()) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "SSID is empty");
    uint32_t index = 0;
    if (!getProfileIndexWithSsid(ssid, &index)) {
        const uint32_t rc = getConnectedWiFiNetworkList();
        if (rc != QV_OK) return rc;
        if (!getProfileIndexWithSsid(ssid, &index))
            return QV_DEVFAIL(kSrc, QV_NET_UNKNOWN_SSID, "SSID not found");
    }
    const int32_t dns = d.value(falconkeys::DNSEnabled).toInt();
    const int32_t proxy = d.value(falconkeys::ProxyEnabled).toInt();
    const uint32_t port = d.value(falconkeys::ProxyPort).toUInt();
    const QString user = d.value(falconkeys::ProxyUserName).toString();
    const QByteArray password = d.value(falconkeys::ProxyPassword).toString().toUtf8();
    const bool plover = IsType(50);
    std::vector<uint8_t> rec(plover ? 1300 : longFields ? 1336 : 376, 0);
    uint8_t* r = rec.data();
    bool scrambled = true;
    if (plover) {
        putLe32(r, uint32_t(proxy));
        if (d.contains(falconkeys::ProxyName)) putText(r + 4, d.value(falconkeys::ProxyName).toString(), 256);
        putLe32(r + 260, port);
        putLe32(r + 264, user.isEmpty() ? 0 : 1);
        putText(r + 268, user, 257);
        if (!password.isEmpty())
            scrambled =
                svEncryption(reinterpret_cast<const uint8_t*>(password.constData()), size_t(password.size()),
                             reinterpret_cast<char*>(r + 528), 48, shortScrambleKey(), scrambleAddend());
    } else {
        putLe32(r, index);
        putLe32(r + 4, uint32_t(dns));
        if (dns == 1) {
            putText(r + 8, d.value(falconkeys::DNSPrimary).toString(), 16);
            putText(r + 24, d.value(falconkeys::DNSSecondary).toString(), 16);
        }
        putLe32(r + 40, uint32_t(proxy));
        if (proxy == 1) putText(r + 44, d.value(falconkeys::ProxyName).toString(), 256);
        putLe32(r + 300, port);
        if (!longFields) {
            putText(r + 304, user, 17);
            if (!password.isEmpty())
                scrambled = svEncryption(reinterpret_cast<const uint8_t*>(password.constData()),
                                         size_t(password.size()), reinterpret_cast<char*>(r + 324), 48,
                                         shortScrambleKey(), scrambleAddend());
        } else {
            putText(r + 304, user, 257);
            if (!password.isEmpty())
                scrambled = svEncryption(reinterpret_cast<const uint8_t*>(password.constData()),
                                         size_t(password.size()), reinterpret_cast<char*>(r + 564), 768,
                                         longScrambleKey(), scrambleAddend());
        }
    }
    if (!scrambled) return QV_DEVFAIL(kSrc, QV_NET_CANNOT_SCRAMBLE, "The password cannot be scrambled");
    const uint32_t op = plover ? 4124 : longFields ? 4123 : 4121;
    const uint32_t sent = plover ? 1336 : kLargeBlock;
    const uint32_t replySize = plover ? 20 : longFields ? 1356 : 396;
    return SetupNetWrite(op, r, uint32_t(rec.size()), sent, nullptr, replySize, "set Network Details", true);
}

uint32_t QVDevCtlFalcon::setNetworkDetails(const QVariantMap& d) {
    return setNetworkDetailsCommon(d, false);
}
uint32_t QVDevCtlFalcon::setNetworkDetails2(const QVariantMap& d) {
    return setNetworkDetailsCommon(d, true);
}
uint32_t QVDevCtlFalcon::setNetworkDetails_Plover(const QVariantMap& d) {
    return setNetworkDetailsCommon(d, false);
}

uint32_t QVDevCtlFalcon::changeOperationMode(uint32_t code) {
    uint8_t data[4];
    putLe32(data, code);
    return SetupNetWrite(0xF001, data, 4, kLargeBlock, nullptr, 24, "change Operation Mode");
}

// --- remote commands

uint32_t QVDevCtlFalcon::RemoteCommand(const QByteArray& line, const char* logName, bool secret,
                                       int8_t* exitStatus) {
    if (line.size() + 1 > 4080) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "The command line is too long");
    std::vector<uint8_t> reply(4100, 0);
    const uint32_t rc =
        SetupNetWrite(0xF003, reinterpret_cast<const uint8_t*>(line.constData()), uint32_t(line.size()) + 1,
                      kLargeBlock, reply.data(), 4100, logName, secret);
    if (rc != QV_OK) return rc;
    *exitStatus = int8_t(reply[20]);
    return QV_OK;
}

uint32_t QVDevCtlFalcon::getQVCloudStatus(int flag, const QString& address) {
    if (!safeArgument(address)) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "The address is refused");
    QByteArray line = "/usr/local/scanner/bin/cldcmu/show_token";
    if (flag == 1) line += " -a";
    if (!address.isEmpty()) line += " -C " + address.toUtf8();
    int8_t status = 0;
    const uint32_t rc = RemoteCommand(line, "get QVCloud Status", false, &status);
    if (rc != QV_OK) return rc;
    if (!address.isEmpty()) return status >= -4 && status <= 0 ? 0 : QV_NET_COMMAND_FAILED;
    return status == 0 ? 0 : QV_NET_COMMAND_FAILED;
}

uint32_t QVDevCtlFalcon::setQVCloudInfo(const QVariantMap& d) {
    const QString user = d.value(falconkeys::CloudUsername).toString();
    const QString password = d.value(falconkeys::CloudPassword).toString();
    const QString url = d.value(falconkeys::CloudURL).toString();
    const QString auth = d.value(falconkeys::CloudAuthURL).toString();
    if (user.isEmpty() || password.isEmpty())
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "user name or password empty");
    for (const QString& v : {user, password, url, auth})
        if (!safeArgument(v)) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "A value is refused");
    QByteArray line =
        "/usr/local/scanner/bin/cldcmu/set_token -n " + user.toUtf8() + " -p " + password.toUtf8();
    if (!url.isEmpty() || !auth.isEmpty()) line += " -C " + url.toUtf8() + " -A " + auth.toUtf8();
    int8_t status = 0;
    const uint32_t rc = RemoteCommand(line, "set QVCloud Info", true, &status);
    if (rc != QV_OK) return rc;
    return status == 0 ? 0 : QV_NET_COMMAND_FAILED;
}

uint32_t QVDevCtlFalcon::setDeviceClassicMode(int code, const QString& profileId) {
    if (profileId.isEmpty() || !safeArgument(profileId))
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "The profile id is refused");
    const QByteArray line = "/usr/local/scanner/bin/gui/request_gui --sdk-classic " +
                            QByteArray::number(code) + " " + profileId.toUtf8();
    int8_t status = 0;
    const uint32_t rc = RemoteCommand(line, "set device classic mode", false, &status);
    if (rc != QV_OK) return rc;
    return status == 0 ? 0 : status == 1 ? QV_NET_CLASSIC_REFUSED : QV_NET_COMMAND_FAILED;
}

// --- system setting, MAC address, certificates, authentication result

uint32_t QVDevCtlFalcon::GetSystemSetting(uint8_t* reply) {
    if (!reply) return QV_ERR_BAD_ARGUMENT;
    return SetupNetRead(12, 652, 36, reply, 672, "Get System Setting", true);
}

uint32_t QVDevCtlFalcon::GetScannerMacAddress(uint8_t* reply) {
    if (!reply) return QV_ERR_BAD_ARGUMENT;
    return SetupNetRead(268, 4, 40, reply, 38, "Get Scanner Mac Address", true);
}

uint32_t QVDevCtlFalcon::GetCertificateList(uint16_t kind, uint8_t* reply) {
    if (!reply) return QV_ERR_BAD_ARGUMENT;
    uint8_t data[16] = {uint8_t(kind), uint8_t(kind >> 8)};
    return SetupNetWrite(9, data, 16, 52, reply, 3476, "Get Certificate List");
}

uint32_t QVDevCtlFalcon::DeleteCertificateFile(uint16_t kind, const QString& name) {
    uint8_t data[102] = {uint8_t(kind), uint8_t(kind >> 8)};
    putText(data + 4, name, 32);
    return SetupNetWrite(4110, data, 102, 138, nullptr, 20, "Delete Certificate File");
}

uint32_t QVDevCtlFalcon::UploadCertificateFile(const QString& path, const QString& name) {
    const QFileInfo info(path);
    const int64_t size = info.isFile() ? info.size() : 0;
    if (size <= 0 || size > 1048576)
        return QV_DEVFAIL(kSrc, QV_NET_BAD_CERT_FILE, "The certificate file is refused");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QV_DEVFAIL(kSrc, QV_NET_BAD_CERT_FILE, "readCertFile");
    std::vector<uint8_t> data(4080);
    for (int64_t offset = 0; offset < size;) {
        const uint32_t chunk = uint32_t(std::min<int64_t>(size - offset, 4000));
        std::fill(data.begin(), data.end(), 0);
        putText(data.data(), name, 32);
        putLe32(data.data() + 36, uint32_t(size));
        putLe32(data.data() + 40, uint32_t(offset));
        putLe32(data.data() + 44, chunk);
        if (!file.seek(offset) || file.read(reinterpret_cast<char*>(data.data() + 80), chunk) != chunk)
            return QV_DEVFAIL(kSrc, QV_NET_BAD_CERT_FILE, "readCertFile");
        const uint32_t rc =
            SetupNetWrite(4107, data.data(), 4080, kLargeBlock, nullptr, 20, "Upload Certificate File");
        if (rc != QV_OK) return rc;
        offset += chunk;
    }
    return QV_OK;
}

uint32_t QVDevCtlFalcon::RegisterCertificateFile(uint32_t kind, const QString& name,
                                                 const QString& password) {
    uint8_t data[296] = {uint8_t(kind), uint8_t(kind >> 8)};
    putText(data + 8, name, 32);
    const QByteArray pw = password.toUtf8();
    if (!pw.isEmpty() &&
        (pw.size() > 64 ||
         !svEncryption(reinterpret_cast<const uint8_t*>(pw.constData()), size_t(pw.size()),
                       reinterpret_cast<char*>(data + 41), 192, longScrambleKey(), scrambleAddend())))
        return QV_DEVFAIL(kSrc, QV_NET_CANNOT_SCRAMBLE, "The password cannot be scrambled");
    return SetupNetWrite(4108, data, 296, 332, nullptr, 20, "Register Certificate File", true);
}

uint32_t QVDevCtlFalcon::Usb_Get_GenerateAuthInfoResult(uint8_t* reply) {
    if (!reply) return QV_ERR_BAD_ARGUMENT;
    std::vector<uint8_t> r(36, 0);
    setSEND_NOOPE_ST(r.data(), kCmd, 274, 0, 0);
    const uint32_t rc = SetupNetCmd(kTimeLimit, r.data(), 36, reply, 84, "Generate Auth Info Result", true);
    if (rc != QV_OK) return rc;
    const uint32_t result = getLe32(reply + 8);
    return resultCode(&result, 274);
}

void QVDevCtlFalcon::writeDeviceDetailInfoToDictionary(const uint8_t* r, QVariantMap* dictionary) {
    if (!r || !dictionary) return;
    QVariantMap ap;
    const EntryField texts[] = {{204, 33, falconkeys::WiFiSSID},      {237, 7, falconkeys::WiFiAuthType},
                                {244, 5, falconkeys::WiFiCipherType}, {249, 5, falconkeys::WiFiEapType},
                                {254, 9, falconkeys::WiFiPhase2Type}, {444, 16, falconkeys::WiFiIPv4Info}};
    for (const EntryField& f : texts) {
        const QString t = fieldText(r + f.offset, size_t(f.width));
        if (!t.isEmpty()) ap.insert(f.key, t);
    }
    uint16_t status;
    std::memcpy(&status, r + 136, 2);
    ap.insert(falconkeys::WiFiSignalLevel, int32_t(getLe32(r + 368)));
    ap.insert(falconkeys::WiFiSignalDsp, int32_t(getLe32(r + 372)));
    ap.insert(falconkeys::WiFiAPConnectStatus, int(status));
    dictionary->insert(falconkeys::WiFiAPInfo, ap);
}

// --- the scramble

const char* QVDevCtlFalcon::shortScrambleKey() {
    return qvpcwifi::keys::kWifiCipherBlock;
}

const char* QVDevCtlFalcon::longScrambleKey() {
    static const std::string key = [] {
        std::string k;
        for (int i = 0; i < 16; ++i)
            k += qvpcwifi::keys::kWifiCipherBlock;
        return k;
    }();
    return key.c_str();
}

int QVDevCtlFalcon::scrambleAddend() {
    return qvpcwifi::keys::kWifiCipherShift;
}

bool QVDevCtlFalcon::svEncryption(const uint8_t* data, size_t n, char* out, size_t outSize, const char* key,
                                  int addend) {
    if (!data || !out || !key || outSize < 3 * n || outSize % 3 != 0 || addend >= 100 || std::strlen(key) < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const int v = addend + int(int8_t(data[i])) + int(int8_t(key[i]));
        char group[16];
        std::snprintf(group, sizeof group, "%03d", v);
        std::memcpy(out + 3 * i, group, 3);
    }
    return true;
}

int QVDevCtlFalcon::svDecryption(const char* text, size_t m, uint8_t* out, size_t outSize, const char* key,
                                 int addend) {
    if (m % 3 != 0 || !text || !out || !key || outSize < m / 3 || addend >= 100) return 0;
    if (m > 0 && std::strlen(key) < 16) return 0;
    for (size_t j = 0; j < m / 3; ++j) {
        const char group[4] = {text[3 * j], text[3 * j + 1], text[3 * j + 2], 0};
        const long v = std::strtol(group, nullptr, 10);
        out[j] = uint8_t(v - addend - int(int8_t(key[j % 16])));
    }
    return 1;
}

int QVDevCtlFalcon::decodeSecKey(char* text) {
    const size_t m = std::strlen(text);
    uint8_t plain[65] = {0};
    const int ok = m <= 192 ? svDecryption(text, m, plain, 64, longScrambleKey(), scrambleAddend()) : 0;
    std::memcpy(text, plain, 64);
    text[64] = 0;
    return ok;
}

int QVDevCtlFalcon::decodeAuthPasswd(char* text) {
    return decodeSecKey(text);
}

} // namespace qv::device
