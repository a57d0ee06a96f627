// The access-point, Wi-Fi mode, profile and network-setting commands of the USB setting command
// set: the scanner's own access point, its Wi-Fi modes, its stored profiles, DNS and proxy,
// roaming and band, the authentication code and the encryption mode.
#include "wifitool/QueltUSBSetting.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltUSBDriver.h"
#include "wifitool/QueltUSBLists.h"
#include "wifitool/ScannerIFCommon.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <cstring>
#include <functional>
#include <vector>

using namespace wifitool;
using qvpcwifi::getLE32;
using qvpcwifi::putLE32;

namespace {

int64_t transferFailure() {
    return QueltUSBDriver::sharedInstance().theLastError() == QueltUSBDriver::kErrTimeout
               ? result::kTimeout
               : result::kTransferFailed;
}

// One command: the head (with `data` behind it), the answer into `rec`, the word mapped.
int64_t run(double timeout, uint32_t op, uint32_t opeSize, const uint8_t* data, uint32_t dataSize,
            uint8_t* rec, uint32_t recSize, const char* name) {
    // The head and the data travel in one buffer that starts zeroed, as setSEND_NOOPE_ST leaves
    // two bytes of the head alone.
    std::vector<uint8_t> send(kSendNoOpeSize + dataSize, 0);
    // opeSize is the size word of the head and can differ from dataSize: a reading passes 964 here
    // with no data behind the head, while setRecord passes the same number twice.
    QueltUSBSetting::setSEND_NOOPE_ST(send.data(), op, 0, opeSize);
    if (dataSize) std::memcpy(send.data() + kSendNoOpeSize, data, dataSize);
    std::memset(rec, 0, recSize);
    const int64_t rc =
        QueltUSBSetting::cmdExec(timeout, send.data(), uint32_t(send.size()), rec, recSize, name);
    // The request may hold a key or password, so it is cleared before the result is looked at and
    // on both ways out.
    std::fill(send.begin(), send.end(), 0);
    // Two results are told apart here. rc covers the transfer and the state byte; the word at
    // offset 8 is the command's own result and means something only when rc is 0. rec therefore
    // needs at least 12 bytes.
    if (rc != 0) return rc;
    return ScannerIFCommon::resultCode(rec + 8, op);
}

// A setting of one 32-bit value.
int64_t setValue(double timeout, uint32_t op, int32_t value, const char* name) {
    uint8_t data[4];
    putLE32(data, uint32_t(value));
    uint8_t reply[20];
    return run(timeout, op, 4, data, 4, reply, sizeof reply, name);
}

// A reading of one 32-bit value, stored only on success.
int64_t getValue(double timeout, uint32_t op, int32_t* value, const char* name) {
    // The answer is a 20-byte head with the value behind it, hence 24 bytes and the read at offset
    // 20.
    uint8_t reply[24];
    const int64_t rc = run(timeout, op, 0, nullptr, 0, reply, sizeof reply, name);
    if (rc == 0) *value = int32_t(getLE32(reply + 20));
    return rc;
}

// A setting with a record built behind the head.
int64_t setRecord(double timeout, uint32_t op, uint32_t size, const std::function<int64_t(uint8_t*)>& build,
                  const char* name) {
    std::vector<uint8_t> record(size, 0);
    // A record that can't be built, for instance because a field can't be scrambled, ends the call
    // before anything is sent, and the builder's code goes back to the caller.
    const int64_t b = build(record.data());
    if (b != 0) {
        std::fill(record.begin(), record.end(), 0);
        return b;
    }
    uint8_t reply[20];
    const int64_t rc = run(timeout, op, size, record.data(), size, reply, sizeof reply, name);
    std::fill(record.begin(), record.end(), 0);
    return rc;
}

// Sends the request and returns without reading the answer, which poll fetches later with the same
// op. This lets the caller stay responsive while the scanner waits. Since cmdExec isn't used, a
// scanner that has left setup mode isn't locked again here.
int64_t startOnly(uint32_t op, const QString& pin, bool withPin) {
    std::vector<uint8_t> send(kSendNoOpeSize + (withPin ? 8 : 0), 0);
    QueltUSBSetting::setSEND_NOOPE_ST(send.data(), op, 0, withPin ? 8 : 0);
    if (withPin) {
        // A PIN longer than 8 bytes is cut and a shorter one is padded by the zeros already in the
        // buffer.
        const QByteArray p = pin.toUtf8().left(8);
        std::memcpy(send.data() + kSendNoOpeSize, p.constData(), size_t(p.size()));
    }
    return QueltUSBSetting::sendDiagnostic(send.data(), uint32_t(send.size())) ? 0 : transferFailure();
}

// Reads the answer once and doesn't wait, so the caller repeats it while the result is kBusy. The
// checks go from the outside in: state byte, op, then the result word.
int64_t poll(uint32_t op) {
    uint8_t reply[20] = {};
    if (!QueltUSBSetting::receiveDiagnosticResult(reply, sizeof reply)) return transferFailure();
    if (reply[0] != 0) return QueltUSBSetting::cmdResult(reply[0]);
    // The answer repeats the op it belongs to. A different one means that the bytes answer another
    // command, so its result word must not be used.
    if (getLE32(reply + 4) != op) return result::kOtherOpcode;
    return ScannerIFCommon::resultCode(reply + 8, op);
}

bool tamarack() {
    return QueltAppContext::wizardScannerIsTamarack();
}

// Walks down nested maps by key. A missing key or a value that isn't a map on the way gives an
// invalid QVariant, which isNumber rejects and toMap turns into an empty map, so callers need no
// check per level.
QVariant at(const QVariantMap& m, std::initializer_list<const char*> path) {
    QVariant v = m;
    for (const char* key : path) {
        if (v.typeId() != QMetaType::QVariantMap) return QVariant();
        v = v.toMap().value(QLatin1String(key));
    }
    return v;
}

// JSON numbers arrive as double or 64-bit integers, depending on their form. Strings and booleans
// are left out on purpose of the type test, since toLongLong would convert "1" or true without
// complaint.
bool isNumber(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
           v.typeId() == QMetaType::Int || v.typeId() == QMetaType::ULongLong;
}

int64_t number(const QVariant& v, int64_t fallback = 0) {
    return isNumber(v) ? v.toLongLong() : fallback;
}

// Fills a fixed-width text field the way the binary record has it. At most width - 1 bytes are
// copied, so an ending zero remains: a 16-byte field takes 15 characters, just enough for
// 255.255.255.255. A value that isn't a string leaves the field empty.
void putField(uint8_t* field, size_t width, const QVariant& v) {
    std::memset(field, 0, width);
    if (v.typeId() != QMetaType::QString) return;
    const QByteArray b = v.toString().toUtf8();
    std::memcpy(field, b.constData(), std::min(size_t(b.size()), width - 1));
}

// Sends the request as JSON and parses the collected reply into out. An empty reply counts as
// success with out unchanged, so callers look for their key first. resultOp isn't sent; it selects
// the mapping of an error code, so both kinds of scanner report a failure under the same op.
int64_t tamarackGet(double timeout, const QVariantMap& request, uint32_t resultOp, QVariantMap* out,
                    const char* name, uint32_t code = 9) {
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
    const int64_t parse = QueltUSBSetting::ConvertCharToDictionary(out, collected);
    // The raw reply can contain a password in plain text, and the parsed copy in out is what the
    // caller goes on with.
    collected.fill('\0');
    return parse;
}

// Adds connector_id to a copy of the parameters, wraps them with the mode and posts them. A
// transfer that ends with 0 is taken as success without reading the reply's document; the document
// is used to find the code of a failure.
int64_t tamarackApply(double timeout, const QVariantMap& parameters, uint32_t resultOp, const char* name,
                      uint32_t code = 10, const char* mode = "apply") {
    QVariantMap params = parameters;
    params.insert("connector_id", ScannerIFCommon::getConnectId());
    QByteArray json;
    TamarackHead head;
    if (QueltUSBSetting::setSEND_TAMARACKHEAD_ST(&head, {{"mode", mode}, {"parameters", params}}, &json, code,
                                                 1) != 0)
        return result::kTransferFailed;
    // cmdPostInfoOnce clears and reads this whole length, so the buffer can't be made smaller to
    // fit an expected reply.
    std::vector<uint8_t> recv(kTamarackBuffer, 0);
    uint32_t total = 0;
    const int64_t rc = QueltUSBSetting::cmdPostInfoForTamarack(
        timeout, head, reinterpret_cast<const uint8_t*>(json.constData()), uint32_t(json.size()), recv.data(),
        &total, name);
    json.fill('\0');
    if (rc == 0) return 0;
    // total is the size the scanner claims for its reply. It is cut to what fits behind the reply
    // head, so the copy stays within recv.
    return QueltUSBSetting::resultCodeForTamarack(
        QByteArray(reinterpret_cast<const char*>(recv.data() + kReplyHeadSize),
                   qsizetype(std::min<uint32_t>(total, uint32_t(kTamarackBuffer - kReplyHeadSize)))),
        rc, resultOp);
}

} // namespace

// The key field starts at 249: the 20-byte answer head, 184 bytes, then 45 more. It arrives
// scrambled and is decoded in place. With a buffer smaller than kRecvApSystemInfoSize the decoding
// is skipped, because the field might lie beyond its end.
int64_t QueltUSBSetting::GetAPSystemInfo(double timeout, uint8_t* rec, uint32_t size) {
    const int64_t rc = run(timeout, 257, 964, nullptr, 0, rec, size, "GetAPSystemInfo");
    if (rc != 0 || size < kRecvApSystemInfoSize) return rc;
    return decodeSecKey(rec + 20 + 184 + 45, 193) ? 0 : result::kCannotScramble;
}

// The same 45-byte distance to the key as in GetAPSystemInfo, but without the 184 bytes in front,
// so the field starts at 65.
int64_t QueltUSBSetting::GetAPSettingInfo(double timeout, uint8_t* rec, uint32_t size) {
    const int64_t rc = run(timeout, 258, 712, nullptr, 0, rec, size, "GetAPSettingInfo");
    if (rc != 0 || size < kRecvApSettingInfoSize) return rc;
    return decodeSecKey(rec + 20 + 45, 193) ? 0 : result::kCannotScramble;
}

int64_t QueltUSBSetting::GetStartupWifiMode(double timeout, int32_t* mode) {
    return getValue(timeout, 259, mode, "GetStartupWifiMode");
}

// The Tamarack path reads the configuration as JSON and derives the mode from two values. A result
// of 0 doesn't prove that mode was written, since a missing or non-numeric value leaves it as it
// was; the caller should set it beforehand.
int64_t QueltUSBSetting::GetWifiMode(double timeout, int32_t* mode) {
    if (!tamarack()) return getValue(timeout, 260, mode, "GetWifiMode");
    QVariantMap doc;
    const int64_t rc = tamarackGet(timeout, {{"system", "base_conf"}}, 260, &doc, "GetWifiMode");
    if (rc != 0) return rc;
    const QVariant usage = at(doc, {"system", "base_conf", "nw_usage_mode"});
    if (!isNumber(usage)) return 0;
    // Clearing bit 1 lets the values 1 and 3 through: 3 & ~2 is 1, while 0 and 2 give 0. For those
    // two the mode is the device's own value; other numbers are reported as mode 3.
    if ((usage.toLongLong() & ~int64_t(2)) == 1) {
        const QVariant device = at(doc, {"system", "base_conf", "wifi_mode_device"});
        if (isNumber(device)) *mode = int32_t(device.toLongLong());
    } else {
        *mode = 3;
    }
    return 0;
}

int64_t QueltUSBSetting::SetAPWifiSetting(double timeout, const QString& ssid, int32_t stealth,
                                          int32_t channel, const QString& sec, const QString& enc,
                                          const QString& key, int32_t dsp) {
    return setRecord(
        timeout, 4353, uint32_t(kApWifiSize),
        [&](uint8_t* r) {
            return ScannerIFCommon::setAPP_SFC_AP_WIFIINF_ST(r, ssid, stealth, channel, sec, enc, key, dsp);
        },
        "SetAPWifiSetting");
}

// This record builder returns nothing, so the lambda supplies the 0 that setRecord needs to go on
// and send.
int64_t QueltUSBSetting::SetAPIpAddress(double timeout, const QString& ip, const QString& mask,
                                        int32_t dhcpsvr, int32_t term, const QString& from,
                                        const QString& to) {
    return setRecord(
        timeout, 4354, uint32_t(kApNetSize),
        [&](uint8_t* r) {
            ScannerIFCommon::setAPP_SFC_AP_NETINF_ST(r, ip, mask, dhcpsvr, term, from, to);
            return int64_t(0);
        },
        "SetAPIpAddress");
}

// The start and poll calls come in pairs that share an op: 4355 and 4356 here, 4112 and 4113 for
// the profile calls below. Polling with the op of another pair would end in kOtherOpcode.
int64_t QueltUSBSetting::StartAPWPSPush() {
    return startOnly(4355, {}, false);
}
int64_t QueltUSBSetting::StartAPWPSPin(const QString& pin) {
    return startOnly(4356, pin, true);
}
int64_t QueltUSBSetting::SenceAPWPSPush() {
    return poll(4355);
}
int64_t QueltUSBSetting::SenceAPWPSPin() {
    return poll(4356);
}
int64_t QueltUSBSetting::StartProfileWPSPush() {
    return startOnly(4112, {}, false);
}
int64_t QueltUSBSetting::StartProfileWPSPin(const QString& pin) {
    return startOnly(4113, pin, true);
}
int64_t QueltUSBSetting::SenseProfileWPSPush() {
    return poll(4112);
}
int64_t QueltUSBSetting::SenseProfileWPSPin() {
    return poll(4113);
}

int64_t QueltUSBSetting::ChangeWPSStatus(double timeout, int32_t status) {
    return setValue(timeout, 4357, status, "ChangeWPSStatus");
}

int64_t QueltUSBSetting::SetStartupWifiMode(double timeout, int32_t mode) {
    return setValue(timeout, 4358, mode, "SetStartupWifiMode");
}

// Chooses the command by device. On Tamarack nw_usage_mode is written as 1 along with the mode,
// which is the condition under which GetWifiMode reads wifi_mode_device back.
int64_t QueltUSBSetting::ChangeWifiMode(double timeout, int32_t mode) {
    if (tamarack())
        return tamarackApply(timeout,
                             {{"system", QVariantMap{{"base_conf", QVariantMap{{"wifi_mode_device", mode},
                                                                               {"nw_usage_mode", 1}}}}}},
                             4359, "ChangeWifiMode");
    const QString name = QueltUSBDriver::sharedInstance().theDeviceName();
    // This test comes before the choice between 4362 and 4359 and replaces the caller's timeout
    // with kHawthornModeTimeout.
    if (QueltAppContext::isSupportForHawthorn(name))
        return setValue(kHawthornModeTimeout, 4370, mode, "ChangeWifiMode");
    return setValue(timeout, QueltAppContext::isSupportBrackenSerials(name) ? 4362 : 4359, mode,
                    "ChangeWifiMode");
}

// Reads the stored profiles and decodes two secret fields in each entry, at offsets 396 and 138.
// The first field that fails ends the call, with the entries before it already decoded in rec.
int64_t QueltUSBSetting::GetProfileInfo(double timeout, uint8_t* rec, uint32_t size) {
    const int64_t rc = run(timeout, 11, 3916, nullptr, 0, rec, size, "GetProfileInfo");
    if (rc != 0 || size < kRecvProfileListSize) return rc;
    // The count comes from the scanner and steers the loop below, so it is held between 0 and
    // kMaxProfiles; a negative count reads no entry.
    const int32_t count = std::clamp<int32_t>(int32_t(getLE32(rec + 20)), 0, kMaxProfiles);
    for (int32_t i = 0; i < count; ++i) {
        // Entries start at offset 36, after the 20-byte head and 16 bytes that begin with the
        // count.
        uint8_t* e = rec + 20 + 16 + size_t(i) * kProfileInfoSize;
        if (!decodeSecKey(e + 396, 193) || !decodeAuthPasswd(e + 138, 193)) return result::kCannotScramble;
    }
    return 0;
}

// The whole profile goes into one record of fixed size. If the builder refuses a value, nothing
// has reached the scanner.
int64_t QueltUSBSetting::RegisterProfile(double timeout, int32_t no, const QString& ssid, const QString& sec,
                                         const QString& enc, const QString& eap, const QString& phase2,
                                         const QString& user, const QString& password,
                                         const QString& anonymous, const QString& key, const QString& clCert,
                                         int32_t caCheck) {
    return setRecord(
        timeout, 4111, uint32_t(kRegisterProfileSize),
        [&](uint8_t* r) {
            return ScannerIFCommon::setAPP_SFC_REGISTER_PROFILE_ST(r, no, ssid, sec, enc, eap, phase2, user,
                                                                   password, anonymous, key, clCert, caCheck);
        },
        "RegisterProfile");
}

int64_t QueltUSBSetting::SetProfiles(double timeout, const QueltUSBProfileList& list) {
    return setRecord(
        timeout, 4114, uint32_t(kProfileListSize),
        [&](uint8_t* r) { return ScannerIFCommon::setAPP_SFC_PROFILE_LIST_ST(r, list); }, "SetProfiles");
}

int64_t QueltUSBSetting::ReflectProfiles(double timeout) {
    uint8_t reply[20];
    return run(timeout, 4115, 0, nullptr, 0, reply, sizeof reply, "ReflectProfiles");
}

int64_t QueltUSBSetting::WifiDiagnosticProfile(double timeout, int32_t no) {
    return setValue(timeout, 4116, no, "WifiDiagnosticProfile");
}

int64_t QueltUSBSetting::ResetInvalidation(double timeout, int32_t validation) {
    return setValue(timeout, 4117, validation, "ResetInvalidation");
}

// On Tamarack the JSON values are written into the layout of the binary answer, so callers read
// both alike: a 4-byte mode at 20 and two 16-byte addresses at 24 and 40, which make up the 36
// bytes asked for in the binary command. The first 20 bytes of rec aren't written on this path,
// and without a network entry rec is left as it was.
int64_t QueltUSBSetting::GetDNSInfo(double timeout, uint8_t* rec, uint32_t size) {
    if (!tamarack()) return run(timeout, 271, 36, nullptr, 0, rec, size, "GetDNSInfo");
    if (size < kRecvDnsSize) return result::kTransferFailed;
    QVariantMap doc;
    const int64_t rc = tamarackGet(timeout, {{"network", "wlan"}}, 271, &doc, "GetDNSInfo");
    if (rc != 0 || !doc.contains("network")) return rc;
    const QVariantMap dns = at(doc, {"network", "wlan", "dns"}).toMap();
    putLE32(rec + 20, uint32_t(number(dns.value("ipv4_mode"))));
    putField(rec + 24, 16, dns.value("ipv4_primary_host"));
    putField(rec + 40, 16, dns.value("ipv4_secondary_host"));
    return 0;
}

// Both paths end in the same layout behind the 20-byte head: mode at 0, host at 4, port at 260,
// authentication mode at 264, user at 268 and password at 528. The user field ends at 525, and the
// next one starts on a multiple of 4.
int64_t QueltUSBSetting::GetProxyInfo(double timeout, uint8_t* rec, uint32_t size) {
    if (!tamarack()) {
        const int64_t rc = run(timeout, 13, 1300, nullptr, 0, rec, size, "GetProxyInfo");
        if (rc != 0 || size < kRecvProxySize) return rc;
        // The binary answer has a scrambled password, while the JSON path below copies the text as
        // it comes; decoding there as well would destroy it.
        return decodeProxyPasswd(rec + 20 + 528, 769) ? 0 : result::kCannotScramble;
    }
    if (size < kRecvProxySize) return result::kTransferFailed;
    QVariantMap doc;
    const int64_t rc = tamarackGet(timeout, {{"server", "proxy"}}, 13, &doc, "GetProxyInfo");
    if (rc != 0 || !doc.contains("server")) return rc;
    const QVariantMap http = at(doc, {"server", "proxy", "http"}).toMap();
    // b counts from the end of the head, so the offsets here match the 528 used for decoding
    // above.
    uint8_t* b = rec + 20;
    putLE32(b + 0, uint32_t(number(http.value("mode"))));
    putField(b + 4, 256, http.value("host"));
    putLE32(b + 260, uint32_t(number(http.value("port"))));
    putLE32(b + 264, uint32_t(number(http.value("auth_mode"))));
    putField(b + 268, 257, http.value("user"));
    putField(b + 528, 769, http.value("password"));
    return 0;
}

// On Tamarack a null string leaves its key out of the request, whereas an empty string that isn't
// null is sent as a value. Callers have to keep the two apart.
int64_t QueltUSBSetting::SetDNSInfo(double timeout, int32_t use, const QString& primary,
                                    const QString& secondary) {
    if (tamarack()) {
        QVariantMap dns{{"ipv4_mode", use}};
        if (!primary.isNull()) dns.insert("ipv4_primary_host", primary);
        if (!secondary.isNull()) dns.insert("ipv4_secondary_host", secondary);
        return tamarackApply(timeout, {{"network", QVariantMap{{"wlan", QVariantMap{{"dns", dns}}}}}}, 4367,
                             "SetDNSInfo");
    }
    return setRecord(
        timeout, 4367, uint32_t(kDnsSize),
        [&](uint8_t* r) { return ScannerIFCommon::setAPP_SFC_DNSINF_ST(r, use, primary, secondary); },
        "SetDNSInfo");
}

// Follows the null rule of SetDNSInfo for host, user and password; mode, port and authentication
// mode are part of the request in each case.
int64_t QueltUSBSetting::SetProxyInfo(double timeout, int32_t use, const QString& host, int32_t port,
                                      int32_t auth, const QString& user, const QString& password) {
    if (tamarack()) {
        QVariantMap http{{"mode", use}, {"port", port}, {"auth_mode", auth}};
        if (!host.isNull()) http.insert("host", host);
        if (!user.isNull()) http.insert("user", user);
        if (!password.isNull()) http.insert("password", password);
        return tamarackApply(timeout, {{"server", QVariantMap{{"proxy", QVariantMap{{"http", http}}}}}}, 4124,
                             "SetProxyInfo");
    }
    return setRecord(
        timeout, 4124, uint32_t(kProxySize),
        [&](uint8_t* r) {
            return ScannerIFCommon::setAPP_SFC_PROXYINF3_ST(r, use, host, port, auth, user, password);
        },
        "SetProxyInfo");
}

int64_t QueltUSBSetting::getRoamingInfo(double timeout, int32_t* value) {
    return getValue(timeout, 273, value, "GetRoamingInfo");
}
int64_t QueltUSBSetting::setRoamingInfo(double timeout, int32_t value) {
    return setValue(timeout, 4369, value, "SetRoamingInfo");
}
int64_t QueltUSBSetting::getConnectFrequencyInfo(double timeout, int32_t* value) {
    return getValue(timeout, 272, value, "GetConnectFrequencyInfo");
}
int64_t QueltUSBSetting::setConnectFrequencyInfo(double timeout, int32_t value) {
    return setValue(timeout, 4368, value, "SetConnectFrequencyInfo");
}

// Copies the full 64 bytes on success without adding an ending zero, so out must hold 64 bytes and
// its text may fill them. The local answer is cleared either way.
int64_t QueltUSBSetting::GetAuthCode(double timeout, uint8_t* out) {
    uint8_t reply[84];
    const int64_t rc = run(timeout, 274, 0, nullptr, 0, reply, sizeof reply, "GetAuthCode");
    if (rc == 0) std::memcpy(out, reply + 20, 64);
    std::memset(reply, 0, sizeof reply);
    return rc;
}

// Asks with code 30 for what GetAuthCode reads by op 274. A result of 0 can also mean that the
// reply had no auth_info, in which case out is unchanged.
int64_t QueltUSBSetting::GetAuthCodeForTamarack(double timeout, uint8_t* out) {
    QVariantMap doc;
    const int64_t rc = tamarackGet(timeout, {{"local_id", ScannerIFCommon::getLocalId()}, {"target", 1}}, 274,
                                   &doc, "GetAuthCodeForTamarack", 30);
    if (rc != 0 || !doc.contains("auth_info")) return rc;
    const QVariantMap info = doc.value("auth_info").toMap();
    const QVariant data = info.value("data");
    if (data.typeId() == QMetaType::QString) {
        // out is cleared and at most 63 bytes are copied, so the text here ends with a zero. This
        // happens before the status is judged, so out may be filled although the result isn't 0.
        std::memset(out, 0, 64);
        const QByteArray b = data.toString().toUtf8();
        std::memcpy(out, b.constData(), std::min<size_t>(size_t(b.size()), 63));
    }
    const int64_t status = number(info.value("status"), 0);
    // The status is turned into a result: 1, 2 and 4096 give 1, 4097 gives 22, and other values or
    // a missing status give 0.
    return status == 1 || status == 2 || status == 4096 ? 1 : status == 4097 ? 22 : 0;
}

// Uses code 29 and the mode "create" in place of the defaults 10 and "apply"; tamarackApply still
// adds connector_id.
int64_t QueltUSBSetting::GetAuthCodeRequestForTamarack(double timeout) {
    return tamarackApply(timeout, {{"target", 1}}, 4372, "GetAuthCodeRequestForTamarack", 29, "create");
}

int64_t QueltUSBSetting::GetStartupEncryptMode(double timeout, uint8_t* rec, uint32_t size) {
    return run(timeout, 275, 16, nullptr, 0, rec, size, "GetStartupEncryptMode");
}

// The command takes a 16-byte body with the mode in its first four bytes and zeros behind it, so
// setValue with its 4-byte data doesn't fit.
int64_t QueltUSBSetting::ChangeEncryptMode(double timeout, int32_t mode) {
    uint8_t body[16] = {};
    putLE32(body, uint32_t(mode));
    uint8_t reply[20];
    return run(timeout, 4375, 16, body, sizeof body, reply, sizeof reply, "ChangeEncryptMode");
}

// Works like decodeInPlace but with longKey and a text area of 768 bytes, which needs a field of
// 769 for the ending zero. Using the key of the shorter fields would not give the password back. A
// failed decoding leaves the field as it was, and the plain copy is cleared in both cases.
bool QueltUSBSetting::decodeProxyPasswd(uint8_t* field, size_t size) {
    if (size < 769) return false;
    std::vector<uint8_t> plain(768, 0);
    const bool ok =
        ScannerIFCommon::descrambleField(field, size, plain.data(), plain.size(), ScannerIFCommon::longKey());
    if (ok) {
        std::memcpy(field, plain.data(), 768);
        field[768] = 0;
    }
    std::fill(plain.begin(), plain.end(), 0);
    return ok;
}

namespace {

// The request is a 16-byte text command sent without the usual head, and the answer has no state
// byte or result word. The offsets used by the callers therefore count from the first byte of the
// dump.
int64_t eepromDump(std::vector<uint8_t>* dump) {
    dump->assign(512, 0);
    if (!QueltUSBSetting::sendDiagnostic(reinterpret_cast<const uint8_t*>("DEBUG,E2T,RED  W"), 16) ||
        !QueltUSBSetting::receiveDiagnosticResult(dump->data(), uint32_t(dump->size())))
        return transferFailure();
    return 0;
}

} // namespace

int64_t QueltUSBSetting::GetEEPROMInfos(uint32_t* flag) {
    std::vector<uint8_t> d;
    const int64_t rc = eepromDump(&d);
    // The flag is 1 when bits 5 and 4 of byte 328 read 01, or when the top bit of byte 346 is set.
    // With 0x1F the first test holds, as 0x1F & 0x30 is 0x10; with 0x30 it doesn't.
    if (rc == 0) *flag = ((d[328] & 0x30) == 0x10 || (d[346] & 0x80)) ? 1 : 0;
    return rc;
}

int64_t QueltUSBSetting::GetEEPROMAreaInfos(uint32_t* flag) {
    std::vector<uint8_t> d;
    const int64_t rc = eepromDump(&d);
    // The test is for the exact value 1, so a byte of 0 also sets the flag.
    if (rc == 0) *flag = d[119] != 1 ? 1 : 0;
    return rc;
}

// Builds its block by hand because commandBlock would leave bytes 20 and 21 zero, and this command
// needs 0x01 and 0xF0 there. The driver is stored in the global state first, as the other
// transfers do.
bool QueltUSBSetting::inquiry(uint8_t* buffer, uint16_t size) {
    QueltUSBDriver& d = QueltUSBDriver::sharedInstance();
    QueltGlobal::shared().theUSBDriver = &d;
    uint8_t block[kCommandBlockSize] = {};
    block[0] = 0x43;
    // The size follows in big-endian order: 144 becomes 00 90.
    const uint8_t cdb[5] = {0x12, 0x01, 0xF0, uint8_t(size >> 8), uint8_t(size)};
    std::memcpy(block + 19, cdb, sizeof cdb);
    uint32_t n = size;
    uint8_t status[kStatusBlockSize] = {};
    uint32_t s = sizeof status;
    return d.writeData(block, sizeof block) && d.readData(buffer, &n) && d.readData(status, &s);
}

// Reads the page by inquiry and reports the top bit of byte 130. When the transfer fails, flag
// keeps its value.
int64_t QueltUSBSetting::getREDDeviceStatus(uint32_t* flag) {
    uint8_t page[144] = {};
    if (!inquiry(page, sizeof page)) return transferFailure();
    *flag = (page[130] & 0x80) ? 1 : 0;
    return 0;
}

namespace {

// One step of the profile-mode transfer: the 32-byte head (and the inner data of the open code when
// `inner`), then the data; the answer into `reply`.
int64_t profileStep(double timeout, uint8_t funcType, uint32_t openCode, uint32_t requestSize, bool inner,
                    uint32_t innerSize, const uint8_t* data, uint32_t dataSize, std::vector<uint8_t>* reply,
                    const char* name) {
    std::vector<uint8_t> send((inner ? kSendProfileSize : kProfileHeadSize) + dataSize, 0);
    if (inner)
        ScannerIFCommon::setSEND_PROFILE_ST(send.data(), funcType, openCode, 0, requestSize, innerSize);
    else
        ScannerIFCommon::setProfileCmd(send.data(), funcType, requestSize);
    // The data is placed after the full head with its inner part, so a step with data must pass
    // inner as true. The steps without it pass a dataSize of 0.
    if (dataSize) std::memcpy(send.data() + kSendProfileSize, data, dataSize);
    return QueltUSBSetting::cmdExec(timeout, send.data(), uint32_t(send.size()), reply->data(),
                                    uint32_t(reply->size()), name);
}

} // namespace

// The five calls from here on use function types 0 to 4 of one sequence: start, set, execute, get,
// end. The request size is the data size plus the 16 bytes of inner data in front of it, so a size
// of 4 is announced as 20.
int64_t QueltUSBSetting::StartProfileInfo(double timeout, uint32_t code, uint32_t size) {
    std::vector<uint8_t> reply(24, 0);
    const int64_t rc =
        profileStep(timeout, 0, code, size + 16, true, size, nullptr, 0, &reply, "StartProfileInfo");
    if (rc != 0) return rc;
    // The little-endian word at 12 belongs to the inner data of the answer; a value other than 0
    // is reported as kTimeout even though the transfer went through.
    return getLE32(reply.data() + 12) != 0 ? result::kTimeout : 0;
}

// Differs from StartProfileInfo in that the data itself goes along, so the size appears both in
// the head and as the number of bytes sent.
int64_t QueltUSBSetting::SetSetupProfileInfo(double timeout, uint32_t code, const uint8_t* data,
                                             uint32_t size) {
    std::vector<uint8_t> reply(24, 0);
    const int64_t rc =
        profileStep(timeout, 1, code, size + 16, true, size, data, size, &reply, "SetSetupProfileInfo");
    if (rc != 0) return rc;
    return getLE32(reply.data() + 12) != 0 ? result::kTimeout : 0;
}

// Sends the short head without inner data, so code isn't part of the request. The size it returns
// is what GetProfileInfo takes as profileSize, and it is big-endian, unlike the inner words.
int64_t QueltUSBSetting::ExecProfileInfo(double timeout, uint32_t code, uint32_t* profileSize) {
    std::vector<uint8_t> reply(8, 0);
    const int64_t rc = profileStep(timeout, 2, code, 0, false, 0, nullptr, 0, &reply, "ExecProfileInfo");
    if (rc == 0) *profileSize = qvpcwifi::getBE32(reply.data() + 4);
    return rc;
}

int64_t QueltUSBSetting::GetProfileInfo(double timeout, uint32_t code, uint32_t profileSize,
                                        uint32_t sendSize, uint32_t* saveMode) {
    // The profile answer is small (the open codes exchange a few bytes); bound it all the same.
    const uint32_t size = std::min<uint32_t>(profileSize, 4096);
    // The answer has an 8-byte head in front of the profile bytes, hence size + 8.
    std::vector<uint8_t> reply(size + 8, 0);
    const int64_t rc =
        profileStep(timeout, 3, code, size, true, sendSize, nullptr, 0, &reply, "GetProfileInfo");
    if (rc != 0) return rc;
    // The result word takes up bytes 12 to 15, so with a profile of fewer than 8 bytes there is
    // none to test.
    if (reply.size() >= 16 && getLE32(reply.data() + 12) != 0) return result::kTimeout;
    // The value is read when no send size was given and the answer goes beyond the 16 bytes of
    // inner data; otherwise saveMode isn't written.
    if (sendSize == 0 && size > 16 && saveMode) {
        uint8_t out[4] = {};
        // The data starts at 24, after 8 bytes of head and 16 of inner data. A profile size of 20
        // gives a 28-byte answer and a full copy of bytes 24 to 27; a size of 18 copies two bytes
        // and leaves the upper half zero.
        std::memcpy(out, reply.data() + 24, std::min<uint32_t>(size - 16, 4));
        *saveMode = getLE32(out);
    }
    return 0;
}

int64_t QueltUSBSetting::EndSetupProfileInfo(double timeout) {
    std::vector<uint8_t> reply(8, 0);
    return profileStep(timeout, 4, 7, 0, false, 0, nullptr, 0, &reply, "EndSetupProfileInfo");
}
