// The reading commands of the USB setting command set: plain records behind "SETUP NET CMD   ",
// the Tamarack family's JSON documents turned into the same records, the host-identifier keywords
// and the hardware status.
#include "wifitool/QueltUSBSetting.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltUSBDriver.h"
#include "wifitool/ScannerIFCommon.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <QVariantList>

#include <cstring>
#include <vector>

using namespace wifitool;
using qvpcwifi::getLE32;

namespace {

int64_t transferFailure() {
    return QueltUSBDriver::sharedInstance().theLastError() == QueltUSBDriver::kErrTimeout
               ? result::kTimeout
               : result::kTransferFailed;
}

// A plain read: the request (with `data` after the operation header), the reply into `rec`, the
// result word mapped for the opcode.
int64_t plainRead(double timeout, uint32_t op, uint32_t opeSize, const uint8_t* data, uint32_t dataSize,
                  uint8_t* rec, uint32_t recSize, const char* name) {
    std::vector<uint8_t> send(kSendNoOpeSize + dataSize);
    QueltUSBSetting::setSEND_NOOPE_ST(send.data(), op, 0, opeSize);
    if (dataSize) std::memcpy(send.data() + kSendNoOpeSize, data, dataSize);
    std::memset(rec, 0, recSize);
    const int64_t rc =
        QueltUSBSetting::cmdExec(timeout, send.data(), uint32_t(send.size()), rec, recSize, name);
    if (rc != 0) return rc;
    return ScannerIFCommon::resultCode(rec + 8, op);
}

// A Tamarack read: the request document, the reply document parsed into `out`.
int64_t tamarackRead(double timeout, uint32_t code, const QVariantMap& request, uint32_t resultOp,
                     QVariantMap* out, const char* name) {
    QByteArray json;
    TamarackHead head;
    if (QueltUSBSetting::setSEND_TAMARACKHEAD_ST(&head, request, &json, code, 1) != 0)
        return result::kTransferFailed;
    QByteArray collected;
    uint32_t total = 0;
    const int64_t rc = QueltUSBSetting::cmdGetInfoForTamarack(
        timeout, head, reinterpret_cast<const uint8_t*>(json.constData()), uint32_t(json.size()), &collected,
        &total, name);
    if (rc != 0) return QueltUSBSetting::resultCodeForTamarack(collected, rc, resultOp);
    if (QueltUSBSetting::ConvertCharToDictionary(out, collected) != 0) return result::kTransferFailed;
    return 0;
}

QVariantMap dict(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QVariant at(const QVariantMap& m, std::initializer_list<const char*> path) {
    QVariant v = m;
    for (const char* key : path) {
        if (v.typeId() != QMetaType::QVariantMap) return QVariant();
        v = v.toMap().value(QLatin1String(key));
    }
    return v;
}

QString text(const QVariant& v) {
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool isNumber(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
           v.typeId() == QMetaType::Int || v.typeId() == QMetaType::ULongLong;
}

int64_t number(const QVariant& v, int64_t fallback) {
    return isNumber(v) ? v.toLongLong() : fallback;
}

// A text into a field of `width` bytes: at most width - 1 bytes and a NUL.
void putField(uint8_t* field, size_t width, const QString& t) {
    const QByteArray b = t.toUtf8();
    const size_t n = std::min(size_t(b.size()), width - 1);
    std::memcpy(field, b.constData(), n);
    field[n] = 0;
}

void putI32(uint8_t* p, int64_t v) {
    qvpcwifi::putLE32(p, uint32_t(int32_t(v)));
}

// "GCMP" is sent as "AES" for the 192-bit enterprise security.
QString cipherOf(const QVariantMap& entry) {
    const QString c = text(entry.value("cipher"));
    return c == QLatin1String("GCMP") && text(entry.value("auth")) == QLatin1String("WPA3-E-192bit")
               ? QStringLiteral("AES")
               : c;
}

int64_t keyword(const char* word, const uint8_t* extra, size_t extraSize, uint8_t* reply,
                uint32_t replySize) {
    std::vector<uint8_t> send(16 + extraSize);
    std::memcpy(send.data(), word, 16);
    if (extraSize) std::memcpy(send.data() + 16, extra, extraSize);
    std::memset(reply, 0, replySize);
    if (!QueltUSBSetting::sendDiagnostic(send.data(), uint32_t(send.size())) ||
        !QueltUSBSetting::receiveDiagnosticResult(reply, replySize))
        return transferFailure();
    return 0;
}

int64_t hostIdStatus(uint8_t b) {
    return b == 0 || b == 0x80 || b == 0xFF ? int64_t(b) : result::kUnexpected;
}

} // namespace

int64_t QueltUSBSetting::GetConfigfileSize(double timeout, int32_t* fileSize) {
    uint8_t rec[24];
    const int64_t rc = plainRead(timeout, 1, 0, nullptr, 0, rec, sizeof rec, "GetConfigfileSize");
    if (rc != 0) return rc;
    *fileSize = int32_t(getLE32(rec + 20));
    return *fileSize == 0 || *fileSize > int32_t(kConfigFileLimit) ? result::kTimeout : 0;
}

int64_t QueltUSBSetting::GetConfigfile(double timeout, int32_t fileSize, bool takePort, uint8_t* conf) {
    if (QueltAppContext::wizardScannerIsTamarack()) {
        QVariantMap reply;
        const int64_t rc = tamarackRead(timeout, 0, {{"system", "parsed"}}, 2, &reply, "GetConfigfile");
        if (rc != 0) return rc;
        int64_t port = number(at(reply, {"parsed", "system", "notification_if_port"}), 0);
        if (port == 0) port = 53220;
        putI32(conf + 0, 0);
        putI32(conf + 56, 0);
        if (takePort) qvpcwifi::putLE16(conf + 60, uint16_t(port));
        return 0;
    }
    std::vector<uint8_t> rec(4100);
    const uint32_t size = uint32_t(std::clamp<int32_t>(fileSize, 0, int32_t(kConfigFileLimit)));
    int64_t rc = plainRead(timeout, 2, size, nullptr, 0, rec.data(), uint32_t(rec.size()), "GetConfigfile");
    if (rc != 0) return rc;
    // The text, cut to the size reported and always ended.
    std::vector<char> textBuf(size + 1, 0);
    std::memcpy(textBuf.data(), rec.data() + 20, std::min<size_t>(size, rec.size() - 20));
    char mode[8] = {}, code[49] = {}, disp[8] = {}, port[8] = {};
    ScannerIFCommon::getConfigString(textBuf.data(), mode, sizeof mode, "PwdMode=", "1");
    ScannerIFCommon::getConfigString(textBuf.data(), code, sizeof code, "PwdCode=", "");
    ScannerIFCommon::getConfigString(textBuf.data(), disp, sizeof disp, "PwdDisp=", "1");
    ScannerIFCommon::getConfigString(textBuf.data(), port, sizeof port, "ReadyNotificationPort=", "53220");
    uint8_t password[17] = {};
    if (!ScannerIFCommon::descrambleField(reinterpret_cast<const uint8_t*>(code), sizeof code, password, 16,
                                          ScannerIFCommon::getEncryptionKey()))
        rc = result::kCannotScramble;
    std::memset(code, 0, sizeof code);
    std::fill(textBuf.begin(), textBuf.end(), 0);
    std::fill(rec.begin(), rec.end(), 0);
    if (rc != 0) return rc;
    putI32(conf + 0, std::atoi(mode));
    std::memcpy(conf + 4, password, 17);
    std::memset(password, 0, sizeof password);
    putI32(conf + 56, std::atoi(disp));
    if (takePort) qvpcwifi::putLE16(conf + 60, uint16_t(std::atoi(port)));
    return 0;
}

int64_t QueltUSBSetting::GetFunctionalVersion(double timeout, QString* funcVer) {
    if (QueltAppContext::wizardScannerIsTamarack()) {
        QVariantMap reply;
        const int64_t rc =
            tamarackRead(timeout, 0, {{"firm_version", "parsed"}}, 10, &reply, "GetFunctionalVersion");
        if (rc != 0) return rc;
        funcVer->append(text(at(reply, {"parsed", "firm_version", "system_version"})));
        return 0;
    }
    uint8_t rec[36];
    const int64_t rc = plainRead(timeout, 10, 16, nullptr, 0, rec, sizeof rec, "GetFunctionalVersion");
    if (rc != 0) return rc;
    funcVer->append(QString::fromUtf8(reinterpret_cast<const char*>(rec + 20),
                                      qsizetype(strnlen(reinterpret_cast<const char*>(rec + 20), 16))));
    return 0;
}

int64_t QueltUSBSetting::GetScannerInfo(double timeout, uint8_t* rec, uint32_t size) {
    const int64_t rc = plainRead(timeout, 4, 584, nullptr, 0, rec, size, "GetScannerInfo");
    if (rc != 0 || size < kRecvScannerInfoSize) return rc;
    // The network key at byte 148 arrives scrambled.
    uint8_t plain[64] = {};
    const bool ok = ScannerIFCommon::descrambleField(rec + 148, 193, plain, sizeof plain,
                                                     ScannerIFCommon::getEncryptionKey());
    std::memset(rec + 148, 0, 193);
    if (!ok) return result::kCannotScramble;
    std::memcpy(rec + 148, plain, sizeof plain);
    std::memset(plain, 0, sizeof plain);
    return 0;
}

int64_t QueltUSBSetting::GetScannerInfo_8021X(double timeout, uint8_t* rec, uint32_t size) {
    return plainRead(timeout, 7, 560, nullptr, 0, rec, size, "GetScannerInfo_8021X");
}

int64_t QueltUSBSetting::GetScannerInfo_8021XForTamarack(double timeout, uint8_t* rec, uint32_t size) {
    if (size < kRecvScannerInfoETamarackSize) return result::kTransferFailed;
    std::memset(rec, 0, size);
    QVariantMap first;
    int64_t rc = tamarackRead(timeout, 0, {{"firm_version", "parsed"}, {"system", "parsed"}}, 7, &first,
                              "GetScannerInfo_8021XForTamarack");
    if (rc != 0 && rc != result::kTransferFailed) return rc;
    const QString name = text(at(first, {"parsed", "system", "scanner_name"}));
    const QString version = text(at(first, {"parsed", "firm_version", "system_version"}));
    QVariantMap doc;
    rc = tamarackRead(timeout, 9, {{"network", "wlan"}, {"server", "general"}}, 7, &doc,
                      "GetScannerInfo_8021XForTamarack");
    if (rc != 0) return rc;
    const QVariantMap w = dict(at(doc, {"network", "wlan"}));
    const QVariantMap i = dict(w.value("interface"));
    const QVariantMap s = dict(w.value("status"));
    const QVariantList profiles =
        w.value("profile").typeId() == QMetaType::QVariantList ? w.value("profile").toList() : QVariantList();
    const QVariantMap p = profiles.isEmpty() ? QVariantMap() : dict(profiles.first());
    putField(rec + 20, 65, name);
    const QByteArray v = version.toUtf8();
    std::memcpy(rec + 85, v.constData(), std::min<size_t>(6, size_t(v.size())));
    qvpcwifi::putLE16(rec + 136,
                      text(s.value("ap_connection_status")) == QLatin1String("disconnected") ? 0 : 1);
    qvpcwifi::putLE16(rec + 140, uint16_t(number(at(doc, {"server", "general", "secure_mode"}), 0)));
    putField(rec + 204, 33, text(p.value("ssid")));
    putField(rec + 237, 20, text(p.value("auth")));
    putField(rec + 257, 5, cipherOf(p));
    putField(rec + 262, 5, text(at(p, {"eap", "eap_mode"})));
    putField(rec + 267, 9, text(at(p, {"eap", "phase2auth"})));
    putField(rec + 340, 18, text(i.value("mac_addr")));
    putField(rec + 360, 8, text(i.value("mode")));
    putField(rec + 368, 11, text(i.value("frequency")));
    putI32(rec + 380, number(i.value("channel"), 0));
    putI32(rec + 384, number(s.value("wireless_signal_strength"), -1));
    putI32(rec + 388, number(s.value("wireless_signal_strength_level"), 0));
    putField(rec + 396, 17, text(i.value("standard")));
    putField(rec + 416, 17, text(i.value("bit_rate")));
    putI32(rec + 436, number(i.value("output_power"), 0));
    putI32(rec + 440, number(i.value("power_management"), 0));
    putField(rec + 444, 8, text(i.value("connection_quality")));
    putI32(rec + 452, number(i.value("noise_level"), -1));
    putI32(rec + 456, number(i.value("ipv4_setting_mode"), 0));
    putField(rec + 460, 16, text(i.value("ipv4_addr")));
    putField(rec + 476, 16, text(i.value("ipv4_subnetmask")));
    putField(rec + 492, 16, text(i.value("ipv4_gateway")));
    return 0;
}

int64_t QueltUSBSetting::GetAPList(double timeout, uint8_t* rec, uint32_t size) {
    return plainRead(timeout, 3, 1928, nullptr, 0, rec, size, "GetAPList");
}

int64_t QueltUSBSetting::GetAPList_8021X(double timeout, uint8_t* rec, uint32_t size) {
    return plainRead(timeout, 6, 1928, nullptr, 0, rec, size, "GetAPList_8021X");
}

int64_t QueltUSBSetting::GetAPList_8021XForTAMARACK(double timeout, uint8_t* rec, uint32_t size) {
    if (size < kRecvApListTamarackSize) return result::kTransferFailed;
    QVariantMap doc;
    const int64_t rc = tamarackRead(timeout, 11, {{"timing", "now"}}, 6, &doc, "GetAPList_8021XForTAMARACK");
    if (rc != 0) return rc;
    if (!doc.contains("ap_list")) return 0;
    const QVariantMap list = dict(doc.value("ap_list"));
    std::vector<uint8_t> body(2440, 0);
    const int64_t total = number(list.value("total_scan_num"), 0);
    putI32(body.data(), total);
    putI32(body.data() + 4, total);
    const QVariantList entries = list.value("ap_info").toList();
    for (qsizetype k = 0; k < entries.size() && k < 32; ++k) {
        const QVariantMap e = dict(entries[k]);
        uint8_t* b = body.data() + 8 + size_t(k) * 76;
        putField(b + 0, 33, text(e.value("essid")));
        putField(b + 36, 20, text(e.value("auth")));
        putField(b + 57, 5, cipherOf(e));
        putI32(b + 68, number(e.value("wireless_signal_strength"), 0));
        putI32(b + 72, number(e.value("wireless_signal_strength_level"), 0));
    }
    std::memcpy(rec + 20, body.data(), body.size());
    return 0;
}

int64_t QueltUSBSetting::GetCertificationInfo(double timeout, uint16_t kind, uint16_t getInfo,
                                              const QString& fileName, uint8_t* rec, uint32_t size) {
    if (!QueltAppContext::wizardScannerIsTamarack()) {
        uint8_t data[kGetCertSize] = {};
        ScannerIFCommon::setAPP_SFC_GET_CERT_ST(data, kind, getInfo, fileName);
        return plainRead(timeout, 8, kGetCertSize, data, sizeof data, rec, size, "GetCertificationInfo");
    }
    if (size < kRecvCertInfoSize) return result::kTransferFailed;
    QVariantMap doc;
    const int64_t rc =
        tamarackRead(timeout, 9, {{"security", "certificate"}}, 8, &doc, "GetCertificationInfo");
    if (rc != 0) return rc;
    for (const QVariant& v : at(doc, {"security", "certificate"}).toList()) {
        const QVariantMap e = dict(v);
        if (number(e.value("type"), -1) != kind || text(e.value("filename")) != fileName) continue;
        std::memset(rec + 20, 0, kCertDetailSize);
        qvpcwifi::putLE16(rec + 20, uint16_t(number(e.value("version"), 0)));
        putField(rec + 28, 60, text(e.value("serial_number")));
        if (e.contains("serial_number")) putField(rec + 88, 33, text(e.value("signature_algorithm")));
        putField(rec + 121, 1025, text(e.value("issuer")));
        putField(rec + 1146, 20, text(e.value("not_before")));
        putField(rec + 1166, 20, text(e.value("not_after")));
        putField(rec + 1186, 1025, text(e.value("subject")));
        putField(rec + 2211, 33, text(e.value("publickey_algorithm")));
    }
    return 0;
}

int64_t QueltUSBSetting::GetCertificateList(double timeout, uint16_t kind, uint8_t* rec, uint32_t size) {
    if (!QueltAppContext::wizardScannerIsTamarack()) {
        uint8_t data[kGetCertListSize] = {};
        ScannerIFCommon::setAPP_SFC_GET_CERT_LST_ST(data, kind);
        return plainRead(timeout, 9, 3456, data, sizeof data, rec, size, "GetCertificateList");
    }
    if (size < kRecvCertListSize) return result::kTransferFailed;
    QVariantMap doc;
    const int64_t rc = tamarackRead(timeout, 9, {{"security", "certificate"}}, 9, &doc, "GetCertificateList");
    if (rc != 0) return rc;
    const QVariant array = at(doc, {"security", "certificate"});
    if (array.typeId() != QMetaType::QVariantList) return 0;
    std::vector<uint8_t> body(3456, 0);
    int n = 0;
    for (const QVariant& v : array.toList()) {
        const QVariantMap e = dict(v);
        if (number(e.value("type"), -1) != kind || n >= 10) continue;
        uint8_t* b = body.data() + 16 + size_t(n) * 344;
        putField(b + 0, 33, text(e.value("filename")));
        putField(b + 33, 129, text(e.value("issuer_cn")));
        putField(b + 162, 20, text(e.value("not_after")));
        putField(b + 182, 129, text(e.value("subject_cn")));
        ++n;
    }
    putI32(body.data(), n);
    std::memcpy(rec + 20, body.data(), body.size());
    return 0;
}

QString QueltUSBSetting::GetFirmVersion(double timeout) {
    if (QueltAppContext::wizardScannerIsTamarack()) {
        QVariantMap doc;
        if (tamarackRead(timeout, 0, {{"firm_version", "parsed"}}, 5, &doc, "GetFirmVersion") != 0)
            return QString();
        return text(at(doc, {"parsed", "firm_version", "main_version"}));
    }
    QueltAppContext::setIsROBINBCPFirm(false);
    const QByteArray path = "/tmp/scanner/app/eeprom_info.ini";
    std::vector<uint8_t> rec(4100);
    const int64_t rc =
        plainRead(timeout, 5, uint32_t(path.size() + 1), reinterpret_cast<const uint8_t*>(path.constData()),
                  uint32_t(path.size() + 1), rec.data(), uint32_t(rec.size()), "GetFirmVersion");
    if (rc != 0 || getLE32(rec.data() + 16) > 4079) return QString();
    std::vector<char> textBuf(rec.begin() + 20, rec.end());
    textBuf.push_back(0);
    char version[5] = {};
    ScannerIFCommon::getConfigString(textBuf.data(), version, sizeof version, "MAIN_VAR=", "");
    if (QueltUSBDriver::sharedInstance().theDeviceName() == QLatin1String("Quvindra Robin"))
        QueltAppContext::setIsROBINBCPFirm(ScannerIFCommon::isBCPFirm(textBuf.data()));
    return QString::fromUtf8(version);
}

QString QueltUSBSetting::GetSerialNumber(double timeout) {
    QVariantMap doc;
    if (tamarackRead(timeout, 0, {{"eep", "parsed"}}, 10, &doc, "GetSerialNumber") != 0) return QString();
    return text(at(doc, {"parsed", "eep", "serial_number"}));
}

int64_t QueltUSBSetting::RegHostIDData(const QString& hostId, const QString& additional) {
    uint8_t ids[16] = {};
    ScannerIFCommon::convertHexStringToCharArray(hostId, ids, 8);
    ScannerIFCommon::convertHexStringToCharArray(additional, ids + 8, 8);
    uint8_t reply[2];
    const int64_t rc = keyword("REG HOSTID DATA ", ids, sizeof ids, reply, sizeof reply);
    return rc != 0 ? rc : hostIdStatus(reply[0]);
}

int64_t QueltUSBSetting::ClearHostIDData() {
    uint8_t reply[2];
    const int64_t rc = keyword("CLR HOSTID ADATA", nullptr, 0, reply, sizeof reply);
    return rc != 0 ? rc : hostIdStatus(reply[0]);
}

int64_t QueltUSBSetting::GetHostIDLen(uint16_t* length) {
    uint8_t reply[4];
    const int64_t rc = keyword("GET HOSTID LEN  ", nullptr, 0, reply, sizeof reply);
    if (rc != 0) return rc;
    *length = uint16_t((reply[0] << 8) | reply[1]);
    return *length == 0 || *length > kHostIdDataLimit ? result::kTimeout : 0;
}

int64_t QueltUSBSetting::GetHostIDData(uint16_t length, uint8_t* data) {
    return keyword("GET HOSTID DATA ", nullptr, 0, data, std::min<uint16_t>(length, kHostIdDataLimit));
}

int64_t QueltUSBSetting::GetWifiSwitchStatus() {
    uint8_t status[48] = {};
    const uint32_t n = QueltAppContext::wizardScannerIsTamarack() ? 48 : 32;
    return getHardwareStatus(status, n) ? 0 : transferFailure();
}

int64_t QueltUSBSetting::GetDeviceStatus() {
    uint8_t s[48] = {};
    const bool tamarack = QueltAppContext::wizardScannerIsTamarack();
    if (!getHardwareStatus(s, tamarack ? 48 : 32)) return transferFailure();
    const bool set = tamarack ? (s[19] & 0x80) : ((s[16] & 0x01) || (s[20] & 0x80));
    return set ? result::kDeviceStatus : 0;
}
