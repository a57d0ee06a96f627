// The setting commands of the USB setting command set: Wi-Fi, 802.1X, IP and system settings, the
// diagnosis, the reset, the operation mode, WPS and certificates, each in its plain record form or
// as a Tamarack document.
#include "wifitool/QueltUSBSetting.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltUSBDriver.h"
#include "wifitool/ScannerIFCommon.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <functional>
#include <vector>

using namespace wifitool;
using qvpcwifi::getBE32;
using qvpcwifi::getLE32;

namespace {

// Request size used by the mode change, the token erase and the certificate chunks. plainSetting
// takes the larger of this and header plus record, so whatever the record does not cover goes out
// as zeros.
constexpr uint32_t kBigBuffer = 4116;

// Reads the shared driver's last error, so call it straight after the transfer that failed, before
// another transfer can change that error. A timeout keeps its own code; every other error becomes
// kTransferFailed.
int64_t transferFailure() {
    return QueltUSBDriver::sharedInstance().theLastError() == QueltUSBDriver::kErrTimeout
               ? result::kTimeout
               : result::kTransferFailed;
}

// A plain setting: the record built into the request at byte 36, sent, the reply's word mapped.
int64_t plainSetting(double timeout, uint32_t op, uint32_t recordSize,
                     const std::function<int64_t(uint8_t*)>& build, const char* name, uint32_t sendSize = 0,
                     uint32_t replySize = 20) {
    // A 4-byte record with no sendSize gives 36 + 4 = 40 bytes; with sendSize 4116 the buffer is
    // 4116 bytes. Bytes the builder leaves alone stay zero.
    std::vector<uint8_t> send(std::max<uint32_t>(kSendNoOpeSize + recordSize, sendSize), 0);
    // The header gets the record's size, not the padded size of the buffer.
    QueltUSBSetting::setSEND_NOOPE_ST(send.data(), op, 0, recordSize);
    // A null builder means the command has no record, as for the diagnosis and the reset, and the
    // header goes alone.
    if (build) {
        const int64_t b = build(send.data() + kSendNoOpeSize);
        // When the builder refuses its input nothing is sent. The buffer is still wiped, since
        // part of a secret may already be in it.
        if (b != 0) {
            std::fill(send.begin(), send.end(), 0);
            return b;
        }
    }
    std::vector<uint8_t> reply(replySize, 0);
    const int64_t rc = QueltUSBSetting::cmdExec(timeout, send.data(), uint32_t(send.size()), reply.data(),
                                                uint32_t(reply.size()), name);
    // The request may hold a scrambled secret.
    std::fill(send.begin(), send.end(), 0);
    // The reply's bytes mean something only after a completed exchange, so a failed one returns
    // before they are read.
    if (rc != 0) return rc;
    // The result word sits at byte 8 of the reply, so replySize must be at least 12. The opcode
    // goes along because the mapping takes it into account.
    return ScannerIFCommon::resultCode(reply.data() + 8, op);
}

// What tamarackPost hands back: rc is 0 or an already mapped failure, and document is the raw
// reply text, which callers cut at the first NUL before parsing.
struct TamarackReply {
    int64_t rc = 0;
    QByteArray document; // the reply's document
};

// A Tamarack document posted; a failed run mapped for `resultOp`.
TamarackReply tamarackPost(double timeout, uint32_t code, QVariantMap doc, uint32_t resultOp,
                           const char* name) {
    TamarackReply out;
    // The document came in by value, so the caller's map stays as it was. A document without
    // "parameters", such as the diagnosis, gets a map holding the connector id alone.
    QVariantMap params = doc.value("parameters").toMap();
    params.insert("connector_id", ScannerIFCommon::getConnectId());
    doc.insert("parameters", params);
    QByteArray json;
    TamarackHead head;
    // This builds both the head and the JSON text. On failure the result carries the code and an
    // empty document, and nothing has been posted.
    out.rc = QueltUSBSetting::setSEND_TAMARACKHEAD_ST(&head, doc, &json, code, 1);
    if (out.rc != 0) return out;
    std::vector<uint8_t> recv(kTamarackBuffer, 0);
    uint32_t total = 0;
    const int64_t rc = QueltUSBSetting::cmdPostInfoForTamarack(
        timeout, head, reinterpret_cast<const uint8_t*>(json.constData()), uint32_t(json.size()), recv.data(),
        &total, name);
    // The JSON can hold a Wi-Fi key or a password, so its bytes are overwritten once the post is
    // over, whether it succeeded or not.
    json.fill('\0');
    // The text starts behind the reply head. The length is capped at the room left in recv, so a
    // larger reported total cannot make the copy read past the buffer. With total still 0 the
    // document is empty.
    out.document =
        QByteArray(reinterpret_cast<const char*>(recv.data() + kReplyHeadSize),
                   qsizetype(std::min<uint32_t>(total, uint32_t(kTamarackBuffer - kReplyHeadSize))));
    // On failure the reply's document helps to choose the code, and resultOp names the plain
    // opcode it is mapped for, so both forms of a setting report under the same opcode.
    out.rc = rc != 0 ? QueltUSBSetting::resultCodeForTamarack(out.document, rc, resultOp) : 0;
    return out;
}

// Gives the value under the key only when it was parsed as a number. A missing key or a string
// such as "5" gives an invalid QVariant, so callers test isValid() before toLongLong().
QVariant numberOf(const QVariantMap& doc, const char* key) {
    const QVariant v = doc.value(QLatin1String(key));
    const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                        v.typeId() == QMetaType::Int || v.typeId() == QMetaType::ULongLong;
    return number ? v : QVariant();
}

// The security-low flag from a Tamarack Wi-Fi setting's reply.
int64_t wifiSettingReply(const TamarackReply& r) {
    // Cleared before any check, so a failed or unreadable reply cannot leave the flag of an
    // earlier setting standing.
    QueltAppContext::setTheIsAPSecurityLow(false);
    if (r.rc != 0) return r.rc;
    QVariantMap doc;
    // Only the text before the first NUL is parsed; without a NUL, indexOf gives -1 and the whole
    // document is used.
    const int64_t parse = QueltUSBSetting::ConvertCharToDictionary(
        &doc, r.document.left(r.document.indexOf('\0') < 0 ? r.document.size() : r.document.indexOf('\0')));
    if (parse != 0) return parse;
    // A reply without a numeric result_code still counts as success. The code is looked at only
    // for the security-low value, which sets the flag and does not turn the result into an error.
    const QVariant code = numberOf(doc, "result_code");
    if (code.isValid() && code.toLongLong() == kSecurityLowResult)
        QueltAppContext::setTheIsAPSecurityLow(true);
    return 0;
}

// Null and empty differ here: a null QString leaves the key out of the document, while an empty
// one is sent as an empty value.
void putIfGiven(QVariantMap& m, const char* key, const QString& v) {
    if (!v.isNull()) m.insert(QLatin1String(key), v);
}

// Sends without reading a reply. The WPS starts use it, and their outcome is fetched later through
// sense().
int64_t sendOnly(const uint8_t* data, uint32_t size, bool tamarack) {
    const bool ok = tamarack ? QueltUSBSetting::sendDiagnosticForTamarack(data, size)
                             : QueltUSBSetting::sendDiagnostic(data, size);
    return ok ? 0 : transferFailure();
}

// Sends a WPS document as one block, head first and JSON right behind it, in place of the
// cmdPostInfoForTamarack exchange that tamarackPost uses. It therefore adds the connector id
// itself.
int64_t tamarackWps(const QVariantMap& doc) {
    QVariantMap d = doc;
    QVariantMap params = d.value("parameters").toMap();
    params.insert("connector_id", ScannerIFCommon::getConnectId());
    d.insert("parameters", params);
    QByteArray json;
    TamarackHead head;
    const int64_t b = QueltUSBSetting::setSEND_TAMARACKHEAD_ST(&head, d, &json, 15, 1);
    if (b != 0) return b;
    std::vector<uint8_t> send(kTamarackHeadSize + size_t(json.size()));
    // The length counts the JSON alone, without the head, and must be set before toBytes writes
    // the head into the buffer.
    head.length = uint32_t(json.size());
    head.toBytes(send.data());
    std::memcpy(send.data() + kTamarackHeadSize, json.constData(), size_t(json.size()));
    return sendOnly(send.data(), uint32_t(send.size()), true);
}

// Builds a plain request that is sent without waiting for its reply; empty data leaves the header
// alone, with a record size of 0.
int64_t plainStart(uint32_t op, const QByteArray& data) {
    std::vector<uint8_t> send(kSendNoOpeSize + size_t(data.size()), 0);
    QueltUSBSetting::setSEND_NOOPE_ST(send.data(), op, 0, uint32_t(data.size()));
    if (!data.isEmpty()) std::memcpy(send.data() + kSendNoOpeSize, data.constData(), size_t(data.size()));
    return sendOnly(send.data(), uint32_t(send.size()), false);
}

// 0 push, 1 PIN, 2 cancel.
int64_t sense(int kind) {
    // Indexed by kind, so kind must be 0, 1 or 2. These are the opcodes that StartWPSPush,
    // StartWPSPin and StartWPSCancel send in the plain form.
    static const uint32_t kStart[] = {0x1004, 0x1005, 0x1007};
    if (!QueltAppContext::wizardScannerIsTamarack()) {
        uint8_t reply[20] = {};
        if (!QueltUSBSetting::receiveDiagnosticResult(reply, sizeof reply)) return transferFailure();
        // A nonzero first byte is the command's status and is mapped at once; the opcode and
        // result word are read only when it is 0.
        if (reply[0] != 0) return QueltUSBSetting::cmdResult(reply[0]);
        // The reply repeats the opcode at byte 4. If it belongs to another command, its result
        // word must not be taken as the outcome of this WPS run.
        if (getLE32(reply + 4) != kStart[kind]) return result::kOtherOpcode;
        return ScannerIFCommon::resultCode(reply + 8, kStart[kind]);
    }
    std::vector<uint8_t> reply(kTamarackBuffer, 0);
    uint32_t received = 0;
    if (!QueltUSBSetting::receiveDiagnosticResultForTamarack(reply.data(), uint32_t(reply.size()), &received))
        return transferFailure();
    const uint8_t status = reply[0];
    // 0x81 is 129 in decimal and is returned as that number, without passing through cmdResult.
    if (status == 0x81) return 129;
    // Statuses 0, 0x10 and 0x99 go on to the document, which can carry a more exact code. Any
    // other status is mapped directly.
    if (status != 0 && status != 0x10 && status != 0x99) return QueltUSBSetting::cmdResult(status);
    // The document length is big-endian here, unlike the little-endian words of the plain reply.
    // It is capped to the buffer, since the value comes from the device.
    const uint32_t length =
        std::min<uint32_t>(getBE32(reply.data() + 4), uint32_t(kTamarackBuffer - kReplyHeadSize));
    QByteArray text(reinterpret_cast<const char*>(reply.data() + kReplyHeadSize), qsizetype(length));
    text = text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
    QVariantMap doc;
    // Without a readable document the status byte is all there is to report.
    if (QueltUSBSetting::ConvertCharToDictionary(&doc, text) != 0) return QueltUSBSetting::cmdResult(status);
    // A cancel succeeds only on code 4359 or 4360, whichever field holds it. Status 0x10 with
    // error_code 4360, for example, returns 0, while any other number gives kUnexpected.
    if (kind == 2) {
        const QVariant v = numberOf(doc, status == 0 ? "result_code" : "error_code");
        if (!v.isValid()) return QueltUSBSetting::cmdResult(status);
        return v.toLongLong() == 4359 || v.toLongLong() == 4360 ? 0 : result::kUnexpected;
    }
    if (status == 0) {
        // As in wifiSettingReply, the flag is cleared first and set again only if this run reports
        // the security-low code, which still returns 0.
        QueltAppContext::setTheIsAPSecurityLow(false);
        const QVariant v = numberOf(doc, "result_code");
        if (!v.isValid()) return QueltUSBSetting::cmdResult(status);
        if (v.toLongLong() == kSecurityLowResult) QueltAppContext::setTheIsAPSecurityLow(true);
        return 0;
    }
    const QVariant v = numberOf(doc, "error_code");
    if (!v.isValid()) return QueltUSBSetting::cmdResult(status);
    // A failed push or PIN run maps its error_code under the matching plain start opcode, so
    // callers see the same codes from both forms.
    return ScannerIFCommon::resultCode(uint32_t(v.toLongLong()), kStart[kind]);
}

// The certificate file's size when it is a regular, readable file of 1 byte to 1 MiB; -1 otherwise.
int64_t certificateSize(const QString& path) {
    const QFileInfo info(path);
    // Directories and missing or unreadable files are refused here, before any request is sent.
    if (!info.exists() || !info.isFile() || !info.isReadable()) return -1;
    const int64_t size = info.size();
    // An empty file is refused too, so the upload loop sends at least one chunk. The upper limit
    // also keeps the size well within the 32-bit fields it is cast to later.
    return size >= 1 && size <= kCertificateFileLimit ? size : -1;
}

// Turns the kind given to DeleteCertificateFile into the target name its Tamarack document needs.
// The plain record takes the number itself.
QString certificateTarget(uint16_t kind) {
    return kind == 0   ? QStringLiteral("client_certificate")
           : kind == 2 ? QStringLiteral("ca_certificate")
                       : QStringLiteral("");
}

} // namespace

// Builds either the plain record or a document with a one-entry profile list, depending on the
// scanner chosen in the wizard. Only the document form updates the security-low flag, through
// wifiSettingReply.
int64_t QueltUSBSetting::SetWifiSetting(double timeout, const QString& ssid, const QString& sec,
                                        const QString& enc, const QString& key) {
    if (!QueltAppContext::wizardScannerIsTamarack())
        return plainSetting(
            timeout, 0x1006, uint32_t(kWifiBaseSize),
            [&](uint8_t* r) { return ScannerIFCommon::setAPP_SFC_WIFI_BASE_ST(r, ssid, sec, enc, key); },
            "SetWifiSetting");
    QVariantMap entry;
    putIfGiven(entry, "ssid", ssid);
    putIfGiven(entry, "auth", sec);
    putIfGiven(entry, "cipher", enc);
    // With a null key the whole "personal" map is left out, not just the key inside it.
    if (!key.isNull()) entry.insert("personal", QVariantMap{{"security_key", key}});
    const QVariantMap doc{
        {"mode", "apply"},
        {"parameters",
         QVariantMap{{"network", QVariantMap{{"wlan", QVariantMap{{"profile", QVariantList{entry}}}},
                                             {"usage_mode", 1}}}}}};
    return wifiSettingReply(tamarackPost(timeout, 10, doc, 0x1006, "SetWifiSetting"));
}

// The 802.1X counterpart of SetWifiSetting, with the same choice of form. The document splits the
// values over an "eap" map for the methods and an "enterprise" map for identity and certificates.
int64_t QueltUSBSetting::SetWifiSetting_8021X(double timeout, const QString& ssid, const QString& sec,
                                              const QString& enc, const QString& eap, const QString& phase2,
                                              const QString& userId, const QString& password,
                                              const QString& anonymous, const QString& key,
                                              const QString& clCert, int32_t caCheck) {
    if (!QueltAppContext::wizardScannerIsTamarack())
        return plainSetting(
            timeout, 0x100D, uint32_t(kSetEapSize),
            [&](uint8_t* r) {
                return ScannerIFCommon::setAPP_SFC_SET_EAP_ST(r, ssid, sec, enc, eap, phase2, userId,
                                                              password, anonymous, key, caCheck);
            },
            "SetWifiSetting_8021X");
    QVariantMap entry, eapMap, enterprise;
    putIfGiven(entry, "ssid", ssid);
    putIfGiven(entry, "auth", sec);
    putIfGiven(entry, "cipher", enc);
    putIfGiven(eapMap, "eap_mode", eap);
    // The document spells this method "MS-CHAPv2". Other values pass unchanged, and a null one
    // stays null and is left out.
    putIfGiven(eapMap, "phase2auth",
               phase2 == QLatin1String("MSCHAPV2") ? QStringLiteral("MS-CHAPv2") : phase2);
    entry.insert("eap", eapMap);
    putIfGiven(enterprise, "user_id", userId);
    putIfGiven(enterprise, "anonymous_id", anonymous);
    putIfGiven(enterprise, "password", password);
    // Only caCheck 1 turns validation off; 0, 2 or any other value sends "enable".
    enterprise.insert("certificate_validation", caCheck == 1 ? "disable" : "enable");
    putIfGiven(enterprise, "client_certificate", clCert);
    // insert stores a copy, so the map must be complete before this line; later changes to
    // enterprise would not reach the document.
    entry.insert("enterprise", enterprise);
    const QVariantMap doc{
        {"mode", "apply"},
        {"parameters",
         QVariantMap{{"network", QVariantMap{{"wlan", QVariantMap{{"profile", QVariantList{entry}}}},
                                             {"usage_mode", 1}}}}}};
    return wifiSettingReply(tamarackPost(timeout, 10, doc, 0x100D, "SetWifiSetting_8021X"));
}

// Both forms pass the dhcp number through unchanged. In the document form, null addresses are left
// out, so a call can send the mode alone.
int64_t QueltUSBSetting::SetIpAddress(double timeout, int32_t dhcp, const QString& ip, const QString& mask,
                                      const QString& gw) {
    if (!QueltAppContext::wizardScannerIsTamarack())
        return plainSetting(
            timeout, 0x1003, uint32_t(kIpInfoSize),
            [&](uint8_t* r) {
                ScannerIFCommon::setAPP_SFC_IPV4INF_ST(r, dhcp, ip, mask, gw);
                return int64_t(0);
            },
            "SetIpAddress");
    QVariantMap iface{{"ipv4_setting_mode", dhcp}};
    putIfGiven(iface, "ipv4_addr", ip);
    putIfGiven(iface, "ipv4_subnetmask", mask);
    putIfGiven(iface, "ipv4_gateway", gw);
    const QVariantMap doc{
        {"mode", "apply"},
        {"parameters", QVariantMap{{"network", QVariantMap{{"wlan", QVariantMap{{"interface", iface}}}}}}}};
    return tamarackPost(timeout, 10, doc, 0x1003, "SetIpAddress").rc;
}

// Has only the plain form and does not check the scanner type. The caller picks this method or
// SetSystemSettingForTamarack.
int64_t QueltUSBSetting::SetSystemSetting(double timeout, const QString& name, const QString& password,
                                          int32_t dsp) {
    return plainSetting(
        timeout, 0x1002, uint32_t(kScannerSize),
        [&](uint8_t* r) { return ScannerIFCommon::setAPP_SFC_SCANNER_ST(r, name, password, dsp); },
        "SetSystemSetting");
}

// The port is sent on every call, while a null name is left out of the document. Failures map
// under 0x1002, the opcode of the plain SetSystemSetting.
int64_t QueltUSBSetting::SetSystemSettingForTamarack(double timeout, const QString& name, uint32_t port) {
    QVariantMap system{{"notification_if_port", port}};
    putIfGiven(system, "scanner_name", name);
    const QVariantMap doc{{"mode", "apply"}, {"parameters", QVariantMap{{"system", system}}}};
    return tamarackPost(timeout, 1, doc, 0x1002, "SetSystemSettingForTamarack").rc;
}

// Sends the port in a plain record whatever the scanner type; this builder has no failure of its
// own to report.
int64_t QueltUSBSetting::SetEHInfo(double timeout, int32_t port) {
    return plainSetting(
        timeout, 0x100A, uint32_t(kSysExtSize),
        [&](uint8_t* r) {
            ScannerIFCommon::setAPP_SFC_SYS_EXT_INF_ST(r, port);
            return int64_t(0);
        },
        "SetEHInfo");
}

// The plain form returns the mapped result word directly. The Tamarack form has to take the
// diagnosis out of the reply's document and convert its numbering first.
int64_t QueltUSBSetting::WifiDiagnostic(double timeout) {
    if (!QueltAppContext::wizardScannerIsTamarack())
        return plainSetting(timeout, 0x1009, 0, nullptr, "WifiDiagnostic");
    const TamarackReply r = tamarackPost(timeout, 10, {{"mode", "diagnose"}}, 0x1009, "WifiDiagnostic");
    if (r.rc != 0) return r.rc;
    QVariantMap doc;
    const QByteArray text =
        r.document.left(r.document.indexOf('\0') < 0 ? r.document.size() : r.document.indexOf('\0'));
    const int64_t parse = ConvertCharToDictionary(&doc, text);
    if (parse != 0) return parse;
    const QVariant v = numberOf(doc, "result_code");
    // A document without a numeric result_code is taken as a diagnosis that found nothing wrong.
    if (!v.isValid()) return 0;
    const int64_t n = v.toLongLong();
    // The document counts the other way round from the plain codes: 1 becomes 4, 2 becomes 3, 3
    // becomes 2 and 4 becomes 1. Anything else, 0 included, becomes 5 before the mapping for
    // 0x1009.
    return ScannerIFCommon::resultCode(uint32_t(n >= 1 && n <= 4 ? 5 - n : 5), 0x1009);
}

// Resets the settings, then removes the cloud information. The reset opcode depends on the device
// name the wizard holds, and a failed reset returns before the cloud step.
int64_t QueltUSBSetting::SettingInitialize(double timeout) {
    const uint32_t op =
        QueltAppContext::isSupportForHawthorn(QueltAppContext::get_UsbDeviceName4Wiz()) ? 0x1113 : 0x1008;
    const int64_t rc = plainSetting(timeout, op, 0, nullptr, "SettingInitialize");
    return rc != 0 ? rc : DeleteQVCloudInfo(timeout);
}

// Puts the mode in a 4-byte little-endian record, with the request padded to kBigBuffer and a
// reply of 24 bytes. DeleteQVCloudInfo brackets its work with modes 1 and 0.
int64_t QueltUSBSetting::ChangeOperationMode(double timeout, int32_t mode) {
    return plainSetting(
        timeout, 0xF001, 4,
        [mode](uint8_t* r) {
            qvpcwifi::putLE32(r, uint32_t(mode));
            return int64_t(0);
        },
        "ChangeOperationMode", kBigBuffer, 24);
}

// Switches to mode 1, runs the erase program on the scanner and switches back. Mode 0 is requested
// on every path, even when the first switch failed, so the scanner is not left in mode 1 by an
// early return.
int64_t QueltUSBSetting::DeleteQVCloudInfo(double timeout) {
    if (ChangeOperationMode(timeout, 1) == 0) {
        const QByteArray path = "/usr/local/scanner/bin/cldcmu/erase_token";
        // The record is the path with its closing NUL: 41 characters plus 1 make 42 bytes.
        // QByteArray keeps a NUL behind its data, so copying size + 1 bytes stays in bounds.
        const int64_t erase = plainSetting(
            timeout, 0xF003, uint32_t(path.size() + 1),
            [&path](uint8_t* r) {
                std::memcpy(r, path.constData(), size_t(path.size()) + 1);
                return int64_t(0);
            },
            "DeleteQVCloudInfo", kBigBuffer, 4100);
        // A failed erase is only logged. The return value comes from the switch back to mode 0, so
        // 0 does not tell the caller that the erase worked.
        if (erase != 0)
            QueltLog::writeWarningLog("DeleteQVCloudInfo", QStringLiteral("erase_token(%1)").arg(erase));
    }
    return ChangeOperationMode(timeout, 0);
}

// Only starts the run: 0 means the request was sent, not that a connection was made. SenceWPSPush
// reads the outcome.
int64_t QueltUSBSetting::StartWPSPush() {
    if (QueltAppContext::wizardScannerIsTamarack())
        return tamarackWps(
            {{"mode", "execute"}, {"parameters", QVariantMap{{"wifi_mode", 0}, {"connect_mode", 0}}}});
    return plainStart(0x1004, {});
}

// The document carries the PIN as given, while the plain form needs a field of exactly 8 bytes.
// Read the outcome with SenceWPSPin.
int64_t QueltUSBSetting::StartWPSPin(const QString& pin) {
    if (QueltAppContext::wizardScannerIsTamarack())
        return tamarackWps(
            {{"mode", "execute"},
             {"parameters", QVariantMap{{"wifi_mode", 0}, {"connect_mode", 1}, {"pincode", pin}}}});
    // Cut to 8 bytes first, so the padding size below cannot go negative. "1234" becomes four
    // digits and four zero bytes.
    QByteArray data = pin.toUtf8().left(8);
    data.append(QByteArray(8 - data.size(), '\0'));
    return plainStart(0x1005, data);
}

// Asks the scanner to stop a WPS run; SenceWPSCancel then tells whether it did.
int64_t QueltUSBSetting::StartWPSCancel() {
    if (QueltAppContext::wizardScannerIsTamarack())
        return tamarackWps(
            {{"mode", "cancel"}, {"parameters", QVariantMap{{"cancel_mode", 0}, {"wifi_mode", 0}}}});
    return plainStart(0x1007, {});
}

// Reads one result for the push start. The kind passed to sense() must match the start that was
// sent, or a plain reply is refused as kOtherOpcode.
int64_t QueltUSBSetting::SenceWPSPush() {
    return sense(0);
}

int64_t QueltUSBSetting::SenceWPSPin() {
    return sense(1);
}

// Unlike the other two, a cancel read from a Tamarack scanner leaves the security-low flag alone.
int64_t QueltUSBSetting::SenceWPSCancel() {
    return sense(2);
}

// Sends the file in pieces of at most kFileSendData bytes, each a complete plain setting with its
// own reply. A file of two full pieces plus 10 bytes takes three rounds, the last with a chunk of
// 10.
int64_t QueltUSBSetting::UploadCertificateFile(double timeout, const QString& path, const QString& fileId) {
    const int64_t size = certificateSize(path);
    if (size < 0) return result::kCertificateFile;
    for (int64_t offset = 0; offset < size;) {
        const uint32_t chunk = uint32_t(std::min<int64_t>(size - offset, int64_t(kFileSendData)));
        // The record keeps its full size even for a short last piece; chunk tells how many bytes
        // of it count.
        const int64_t rc = plainSetting(
            timeout, 0x100B, uint32_t(kFileSendSize),
            [&](uint8_t* r) {
                return ScannerIFCommon::setAPP_SFC_FSEND_ST(r, path, fileId, uint32_t(size), uint32_t(offset),
                                                            chunk);
            },
            "UploadCertificateFile", kBigBuffer);
        // The first failed piece ends the upload with its code; nothing is retried or resumed.
        if (rc != 0) return rc;
        offset += chunk;
    }
    return 0;
}

// Sends no file data, only the kind, the file id and the password, so the file has to be uploaded
// beforehand.
int64_t QueltUSBSetting::RegisterCertificateFile(double timeout, uint16_t kind, const QString& fileId,
                                                 const QString& password) {
    return plainSetting(
        timeout, 0x100C, uint32_t(kInstallSize),
        [&](uint8_t* r) { return ScannerIFCommon::setAPP_SFC_INSTALL_ST(r, kind, fileId, password); },
        "RegisterCertificateFile");
}

// Does upload and registration in two posts under one head: first the JSON, then the file's bytes
// as a continuation. The size is checked before anything is sent.
int64_t QueltUSBSetting::UploadAndRegisterCertificateFileForTamarack(double timeout, const QString& path,
                                                                     const QString&, uint16_t kind,
                                                                     const QString& password) {
    const int64_t size = certificateSize(path);
    if (size < 0) return result::kCertificateFile;
    QVariantMap params{{"target", kind == 4 ? "client_certificate" : "ca_certificate"},
                       {"connector_id", ScannerIFCommon::getConnectId()}};
    // Only kind 4, the client certificate, sends the password; other kinds go as a CA certificate
    // without it.
    if (kind == 4) params.insert("password", password);
    QByteArray json;
    TamarackHead head;
    int64_t rc = setSEND_TAMARACKHEAD_ST(&head, {{"mode", "register"}, {"parameters", params}}, &json, 13, 1);
    if (rc != 0) return rc;
    // The total covers both posts, so it can be set only once the JSON exists. With 200 bytes of
    // JSON and a 1500-byte file it is 1700, and the second post starts at offset 200.
    head.total = uint32_t(json.size() + size);
    std::vector<uint8_t> recv(kTamarackBuffer, 0);
    uint32_t total = 0;
    rc = cmdPostInfoForTamarack(timeout, head, reinterpret_cast<const uint8_t*>(json.constData()),
                                uint32_t(json.size()), recv.data(), &total,
                                "UploadAndRegisterCertificateFileForTamarack");
    if (rc != 0)
        return resultCodeForTamarack(QByteArray(reinterpret_cast<const char*>(recv.data() + 20),
                                                qsizetype(std::min<uint32_t>(total, 4076))),
                                     rc, 0x100B);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return result::kCertificateFile;
    QByteArray data = f.read(size);
    // The first post already announced the file's size. If the file changed or was cut short since
    // the check, the data would no longer fit that total, so the run stops here.
    if (data.size() != size) return result::kCertificateFile;
    head.offset = uint32_t(json.size());
    head.contentType = 2;
    // The buffer is reused, and clearing it keeps text of the first reply out of an error document
    // read after the second post.
    std::fill(recv.begin(), recv.end(), 0);
    rc = cmdPostInfoForTamarack(timeout, head, reinterpret_cast<const uint8_t*>(data.constData()),
                                uint32_t(data.size()), recv.data(), &total,
                                "UploadAndRegisterCertificateFileForTamarack");
    data.fill('\0');
    // A failure here maps under 0x100C, the plain register opcode, while one in the first post
    // maps under 0x100B, the plain upload opcode.
    if (rc != 0)
        return resultCodeForTamarack(QByteArray(reinterpret_cast<const char*>(recv.data() + 20),
                                                qsizetype(std::min<uint32_t>(total, 4076))),
                                     rc, 0x100C);
    return 0;
}

// The plain record takes the kind as a number, and the document takes it as a target name from
// certificateTarget. Both report failures under 0x100E.
int64_t QueltUSBSetting::DeleteCertificateFile(double timeout, uint16_t kind, const QString& name) {
    if (!QueltAppContext::wizardScannerIsTamarack())
        return plainSetting(
            timeout, 0x100E, uint32_t(kDelCertSize),
            [&](uint8_t* r) {
                ScannerIFCommon::setAPP_SFC_DEL_CERT_ST(r, kind, name);
                return int64_t(0);
            },
            "DeleteCertificateFile");
    const QVariantMap doc{
        {"mode", "delete"},
        {"parameters", QVariantMap{{"target", certificateTarget(kind)}, {"filename", name}}}};
    return tamarackPost(timeout, 13, doc, 0x100E, "DeleteCertificateFile").rc;
}
