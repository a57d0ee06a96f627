/*
 * Plays a scanner's Wi-Fi and network settings for a simulated touch panel, from fields that hold
 * the scanner's state. Once install() has hooked the persona to a TouchPanelSim, binary setup
 * requests go to answer(), which builds fixed-layout replies, while app requests go to appGet(),
 * which writes much of the same state as JSON. answerNetRecord() wraps answer() for requests that
 * arrive as 4096-byte records. Some set operations change the mode fields that later reads report,
 * and requests are logged so that a test can inspect what was sent.
 */
#include "qv/scannersim/WifiSettingsPersona.h"

#include <cstdio>
#include <cstring>

namespace qv::scannersim {

namespace {

// The scanners' copy of the Wi-Fi settings scramble (the tool keeps its own).
constexpr char kWifiBlock[] = "Q7v2N9r4T1k8M3x6";
// With this shift and the block's characters, which run from '1' (49) to 'x' (120), the sums in
// the scramble methods lie between -68 and 258. Each group is therefore exactly three characters
// wide; a different shift or block could break that width.
constexpr int kShift = 11;

// Writes no terminator and doesn't grow the buffer: callers first size and zero-fill it, and the
// zeros left over end the text. Text longer than the width is cut there, so it can't spill into
// the next field.
void putText(std::vector<uint8_t>& b, size_t at, const std::string& t, size_t width) {
    std::memcpy(b.data() + at, t.data(), std::min(width, t.size()));
}
// Writes the low byte first, whatever the host's byte order. The unsigned cast keeps the bit
// pattern of negative values, so -1 becomes four 0xFF bytes.
void putI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
// Bytes past the end of the buffer read as zero, so a short request needs no check here: the two
// bytes 01 02 at the very end give 0x0201.
uint32_t getLe32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (at + size_t(i) < b.size() ? b[at + size_t(i)] : 0);
    return v;
}
void putU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// Puts a backslash before quotes and backslashes so that they can't end the JSON string early: a"b
// becomes "a\"b".
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

WifiSettingsPersona::WifiSettingsPersona(std::string name) : scannerName(std::move(name)) {}

// Matches whole names exactly, case included. The answer decides how much of a secret scramble()
// keeps.
bool WifiSettingsPersona::longKeyFamily() const {
    return scannerName == "Quvindra Plover" || scannerName == "Quvindra Falcon" ||
           scannerName == "Quvindra Condor" || scannerName == "Quvindra Harrier";
}

// Turns each byte into a three-character decimal group: the shift, plus the byte, plus the block
// character at that position modulo 16. A leading 'A' gives 11 + 65 + 81 = 157, and a space at
// index 9 gives 11 + 32 + 49 = 92, written "092". Bytes beyond the key length are dropped, and an
// empty secret gives an empty text.
std::string WifiSettingsPersona::scramble(const std::string& secret) const {
    const size_t keyLength = longKeyFamily() ? 256 : 64;
    std::string out;
    for (size_t i = 0; i < secret.size() && i < keyLength; ++i) {
        // The int8_t casts make bytes from 0x80 up count as negative on every platform, whether or
        // not plain char is signed.
        const int v = kShift + int(int8_t(secret[i])) + int(int8_t(kWifiBlock[i % 16]));
        char group[8];
        std::snprintf(group, sizeof group, "%03d", v);
        out += group;
    }
    return out;
}

// Uses the same sums as scramble(), but the limit is 256 bytes whatever the scanner's name, so the
// text can reach 768 characters. Operation 13 relies on this for the proxy password.
std::string WifiSettingsPersona::scrambleLong(const std::string& secret) const {
    std::string out;
    for (size_t i = 0; i < secret.size() && i < 256; ++i) {
        const int v = kShift + int(int8_t(secret[i])) + int(int8_t(kWifiBlock[i % 16]));
        char group[8];
        std::snprintf(group, sizeof group, "%03d", v);
        out += group;
    }
    return out;
}

std::string WifiSettingsPersona::configText() const {
    std::string t = "PwdMode=" + std::to_string(pwdMode) + "\nPwdCode=" + scramble(mobilePassword) +
                    "\nPwdDisp=" + std::to_string(pwdDsp) + "\n";
    // A negative port means the setting is absent, and the line is left out altogether.
    if (readyPort >= 0) t += "ReadyNotificationPort=" + std::to_string(readyPort) + "\n";
    return t;
}

// The responders hold a bare pointer to this persona, so it must stay alive and in place for as
// long as the panel may call them. They read the fields at the time of each call, so changes made
// after install() show in later replies.
void WifiSettingsPersona::install(TouchPanelSim& panel) {
    panel.setSetupResponder([this](uint32_t op, const std::vector<uint8_t>& r) { return answer(op, r); });
    // Code 11 is the access-point list that appGet() builds.
    panel.addGetCode(11);
    panel.setAppGetResponder(
        [this](uint32_t code, const std::vector<uint8_t>& r) { return appGet(code, r); });
    panel.setAppPostResponder([this](uint32_t code, const std::vector<uint8_t>&) {
        TouchPanelSim::AppReply r;
        // A reply set for the code is sent word for word; without one the post gets result code 0.
        // The posted data isn't looked at.
        const auto it = postReplies.find(code);
        const std::string json = it != postReplies.end() ? it->second : std::string("{\"result_code\":0}");
        r.data.assign(json.begin(), json.end());
        return r;
    });
}

// Each case fills the reply data for one operation, with integers low byte first and texts in
// fixed-width, zero-filled fields. Requests carry their own data from byte 36 on. The result
// override and the opcode echo come after the switch, so they apply to unknown operations too.
TouchPanelSim::SetupAnswer WifiSettingsPersona::answer(uint32_t op, const std::vector<uint8_t>& request) {
    TouchPanelSim::SetupAnswer a;
    std::vector<uint8_t>& d = a.data;
    switch (op) {
    case 1: {
        d.assign(4, 0);
        // Gives the length of the text operation 2 returns. A configSize of zero or more replaces
        // it, which lets a test announce a size that differs from the real text.
        putI32(d, 0, configSize >= 0 ? configSize : int32_t(configText().size()));
        break;
    }
    case 2: {
        const std::string t = configText();
        d.assign(t.begin(), t.end());
        break;
    }
    case 4: { // tag_sys_dev_dsp_st
        d.assign(584, 0);
        putText(d, 0, scannerName, 65);
        putText(d, 76, ssid, 33);
        putText(d, 112, auth, 7);
        putText(d, 120, cipher, 5);
        // The width of 193 holds 64 groups of three characters plus a closing zero.
        putText(d, 128, scramble(secKey), 193);
        putText(d, 324, macAddr, 18);
        putText(d, 344, mode, 8);
        putText(d, 352, freq, 11);
        putI32(d, 364, channel);
        putI32(d, 368, signalLevel);
        putI32(d, 372, signalDsp);
        putText(d, 380, proto, 17);
        putI32(d, 440, dhcpMode);
        putText(d, 444, ipAddr, 16);
        putText(d, 460, netmask, 16);
        putText(d, 476, gateway, 16);
        putI32(d, 580, apStatus);
        break;
    }
    case 7: { // app_sfc_dsp_info_st
        d.assign(560, 0);
        putText(d, 0, scannerName, 65);
        // The connection status takes two bytes here, but four in operation 4.
        putU16(d, 116, uint16_t(apStatus));
        putText(d, 184, ssid, 33);
        putText(d, 217, auth, 7);
        putText(d, 224, cipher, 5);
        putText(d, 304, macAddr, 18);
        putI32(d, 344, channel);
        putI32(d, 348, signalLevel);
        putI32(d, 352, signalDsp);
        putI32(d, 420, dhcpMode);
        putText(d, 424, ipAddr, 16);
        break;
    }
    case 3:
    case 6: { // tag_sys_aplist_st
        d.assign(1928, 0);
        // The count may exceed the entries that follow: it is totalScanNum when that isn't
        // negative, otherwise the full list size, while at most 32 entries are written. The last
        // of them starts at 8 + 31 * 60 = 1868 and ends at 1928, the reply's size.
        putI32(d, 0, totalScanNum >= 0 ? totalScanNum : int32_t(accessPoints.size()));
        for (size_t i = 0; i < accessPoints.size() && i < 32; ++i) {
            const size_t e = 8 + i * 60;
            putText(d, e, accessPoints[i].essid, 33);
            putText(d, e + 36, accessPoints[i].auth, 7);
            putText(d, e + 44, accessPoints[i].cipher, 5);
            putI32(d, e + 52, accessPoints[i].level);
            putI32(d, e + 56, accessPoints[i].dsp);
        }
        break;
    }
    case 9: { // app_sfc_cert_lst_st for the kind asked
        // The kind is the first two data bytes, low byte first. A request too short to hold them
        // asks for kind 0.
        const uint16_t kind = request.size() > 37 ? uint16_t(request[36] | (request[37] << 8)) : 0;
        d.assign(3456, 0);
        int32_t n = 0;
        for (const Certificate& c : certificates) {
            if (c.kind != kind) continue;
            if (n < 10) {
                const size_t e = 16 + size_t(n) * 344;
                putText(d, e, c.fileName, 33);
                putText(d, e + 33, c.issuer, 129);
                putText(d, e + 162, c.notAfter, 20);
                putText(d, e + 182, c.subject, 129);
            }
            // Counts matches beyond the tenth as well, so the total at offset 0 can be larger than
            // the ten entries the reply has room for (16 + 10 * 344 = 3456).
            ++n;
        }
        putI32(d, 0, n);
        break;
    }
    case 8: { // app_sfc_cert_detail_st of the certificate named by app_sfc_get_cert_st
        const uint16_t kind = request.size() > 37 ? uint16_t(request[36] | (request[37] << 8)) : 0;
        std::string name;
        // The file name starts eight bytes into the data and ends at a zero byte, after 33 bytes
        // or at the end of the request, whichever comes first.
        for (size_t i = 44; i < request.size() && i < 44 + 33 && request[i] != 0; ++i)
            name += char(request[i]);
        const Certificate* found = nullptr;
        // Kind and name must both match. The search doesn't stop at a hit, so the last of several
        // duplicates is the one described.
        for (const Certificate& c : certificates)
            if (c.kind == kind && c.fileName == name) found = &c;
        if (!found) {
            a.result = 16;
            break;
        }
        d.assign(2286, 0);
        putU16(d, 0, found->version);
        putText(d, 8, found->serialNumber, 60);
        putText(d, 68, found->signatureAlgorithm, 33);
        putText(d, 101, found->issuer, 1025);
        putText(d, 1126, found->notBefore, 20);
        putText(d, 1146, found->notAfter, 20);
        putText(d, 1166, found->subject, 1025);
        putText(d, 2191, found->publicKeyAlgorithm, 33);
        break;
    }
    case 5: { // a file by path: the firmware's information file
        // The request isn't read, so the reply is the same whatever path was asked for.
        const std::string t = "MAIN_VAR=" + firmVersion + "\nSCF_BOOT=" + scfBoot + "\n";
        d.assign(t.begin(), t.end());
        break;
    }
    case 10:
        d.assign(functionalVersion.begin(), functionalVersion.end());
        // Brings the reply to exactly 16 bytes: shorter versions are padded with zeros and longer
        // ones are cut.
        d.resize(16, 0);
        break;
    case 257: { // tag_app_sfc_ap_dspinf_st
        d.assign(964, 0);
        putText(d, 0, scannerName, 65);
        // The block at 184 places name, authentication, cipher, key and channel at the same
        // relative offsets as operation 258, so a layout change must be made in both.
        putText(d, 184, apSsid, 33);
        putText(d, 184 + 33, apAuth, 7);
        putText(d, 184 + 40, apCipher, 5);
        putText(d, 184 + 45, scramble(apKey), 193);
        putI32(d, 184 + 240, apWpsStatus);
        putI32(d, 184 + 324, apChannel);
        putText(d, 660, macAddr, 18);
        putI32(d, 680, apCurrentChannel);
        putText(d, 728 + 4, "192.168.0.1", 16);
        break;
    }
    case 258: { // tag_app_sfc_setting_info_ap_st
        d.assign(712, 0);
        putText(d, 0, apSsid, 33);
        putText(d, 33, apAuth, 7);
        putText(d, 40, apCipher, 5);
        putText(d, 45, scramble(apKey), 193);
        putI32(d, 324, apChannel);
        break;
    }
    case 259:
    case 260:
    case 272:
    case 273:
        d.assign(4, 0);
        // These four reads share one four-byte reply. The set operations below store into the same
        // fields, so a read after a set returns the new value.
        putI32(d, 0, op == 259 ? startupWifiMode : op == 260 ? wifiMode : op == 272 ? frequency : roaming);
        break;
    case 274:
        d.assign(64, 0);
        putText(d, 0, authCode, 64);
        break;
    case 275:
        d.assign(16, 0);
        putI32(d, 0, encryptMode);
        break;
    case 11: { // app_sfc_profile_list_st
        d.assign(3916, 0);
        // Reports all profiles, though only the first five fit: 16 + 5 * 780 = 3916 bytes.
        putI32(d, 0, int32_t(profiles.size()));
        for (size_t i = 0; i < profiles.size() && i < 5; ++i) {
            const size_t e = 16 + i * 780;
            putText(d, e, profiles[i].ssid, 33);
            putText(d, e + 33, profiles[i].auth, 7);
            putText(d, e + 40, profiles[i].cipher, 5);
            putText(d, e + 138, scramble(profiles[i].passwd), 193);
            putText(d, e + 396, scramble(profiles[i].secKey), 193);
        }
        break;
    }
    case 271:
        d.assign(36, 0);
        putI32(d, 0, useDns);
        putText(d, 4, dnsPrimary, 16);
        putText(d, 20, dnsSecondary, 16);
        break;
    case 13:
        d.assign(1300, 0);
        putI32(d, 0, useProxy);
        putText(d, 4, proxyHost, 256);
        putI32(d, 260, proxyPort);
        putI32(d, 264, proxyAuth);
        putText(d, 268, proxyUser, 257);
        // A 256-byte password scrambles to 768 characters, and the 769th byte stays zero to end
        // it.
        putText(d, 528, scrambleLong(proxyPassword), 769);
        break;
    case 4358:
    case 4359:
    case 4362:
    case 4370:
    case 4369:
    case 4368:
    case 4375: {
        // The new value is the first four data bytes, so the request must have at least 40 bytes;
        // a shorter one stores 0.
        const int32_t v = request.size() >= 40 ? int32_t(getLe32(request, 36)) : 0;
        if (op == 4358)
            startupWifiMode = v;
        else if (op == 4369)
            roaming = v;
        else if (op == 4368)
            frequency = v;
        else if (op == 4375)
            encryptMode = v;
        else
            wifiMode = v;
        // Keeps only the data after the 36-byte header. The min() holds the start inside a shorter
        // request, which is then logged as an empty record.
        settingRecords.emplace_back(request.begin() + std::min<size_t>(36, request.size()), request.end());
        break;
    }
    case 261:
    case 4119:
    case 4372:
    case 4373:
    case 4374:
    case 4353:
    case 4354:
    case 4355:
    case 4356:
    case 4357:
    case 4111:
    case 4112:
    case 4113:
    case 4114:
    case 4115:
    case 4116:
    case 4117:
    case 4367:
    case 4124:
        // These settings are only logged; no field changes, so later reads don't reflect them.
        settingRecords.emplace_back(request.begin() + std::min<size_t>(36, request.size()), request.end());
        break;
    case 0x1002:
    case 0x1003:
    case 0x1004:
    case 0x1005:
    case 0x1006:
    case 0x1007:
    case 0x1008:
    case 0x1009:
    case 0x100A:
    case 0x100B:
    case 0x100C:
    case 0x100D:
    case 0x100E:
    case 0x1113:
    case 0xF003:
        settingRecords.emplace_back(request.begin() + std::min<size_t>(36, request.size()), request.end());
        break;
    case 0xF001:
        // Logs -1 when the request is too short to carry a mode, so each request still leaves one
        // entry.
        operationModes.push_back(request.size() >= 40 ? int32_t(getLe32(request, 36)) : -1);
        break;
    default:
        a.result = 16; // not an operation the persona knows
        break;
    }
    // Runs last so that a result set by a test wins over the one chosen above, including the 16
    // for unknown operations. The data already built stays in the reply.
    const auto word = resultWords.find(op);
    if (word != resultWords.end()) a.result = word->second;
    // A setting's reply echoes its opcode.
    if (op >= 0x1000) a.echo = op;
    return a;
}

// The record is both request and reply. On arrival it holds the opcode at 0 and data from 16; on
// return it holds the opcode at 0, the result at 4, the data length at 12 and the data from 16.
// Its size is forced to 4096 bytes, so a setting logged through here is always 4080 bytes long,
// zero padding included.
void WifiSettingsPersona::answerNetRecord(std::vector<uint8_t>& record) {
    record.resize(4096, 0);
    const uint32_t op = getLe32(record, 0);
    netOpcodes.push_back(op);
    // The request as the setting channel carries it: the data from byte 36.
    std::vector<uint8_t> request(36 + record.size() - 16, 0);
    std::copy(record.begin() + 16, record.end(), request.begin() + 36);
    const TouchPanelSim::SetupAnswer a = answer(op, request);
    // Clears the request only after it has been copied and answered, so none of its bytes remain
    // behind a shorter reply.
    std::fill(record.begin(), record.end(), 0);
    putI32(record, 0, int32_t(op));
    putI32(record, 4, int32_t(a.result));
    // 4080 is what the record has left after its 16-byte head; longer data is cut, and the length
    // written is that of the cut data.
    const size_t n = std::min<size_t>(a.data.size(), 4080);
    putI32(record, 12, int32_t(n));
    std::copy(a.data.begin(), a.data.begin() + ptrdiff_t(n), record.begin() + 16);
}

// Builds the JSON for one code from the current fields; a code without a branch gets an empty
// reply.
TouchPanelSim::AppReply WifiSettingsPersona::appGet(uint32_t code, const std::vector<uint8_t>&) const {
    std::string json;
    if (code == 0) {
        json = "{\"parsed\":{\"system\":{\"scanner_name\":" + quoted(scannerName) +
               ",\"notification_if_port\":" + std::to_string(readyPort < 0 ? 0 : readyPort) +
               "},\"firm_version\":{\"system_version\":" + quoted(functionalVersion) +
               ",\"main_version\":" + quoted(firmVersion) +
               "},\"eep\":{\"serial_number\":" + quoted(serialNumber) + "}}}";
    } else if (code == 9) {
        json = "{";
        // The comma after the network section is written inside this block, so the object stays
        // well formed when the section is left out.
        if (networkSection) {
            json += "\"network\":{\"wlan\":{\"interface\":{\"mac_addr\":" + quoted(macAddr) +
                    ",\"mode\":" + quoted(mode) + ",\"frequency\":" + quoted(freq) +
                    ",\"channel\":" + std::to_string(channel) + ",\"standard\":" + quoted(proto) +
                    ",\"noise_level\":-90,\"ipv4_setting_mode\":" + std::to_string(dhcpMode) +
                    ",\"ipv4_addr\":" + quoted(ipAddr) + ",\"ipv4_subnetmask\":" + quoted(netmask) +
                    ",\"ipv4_gateway\":" + quoted(gateway) + "},\"status\":{\"ap_connection_status\":" +
                    quoted(apStatus ? "connected" : "disconnected") +
                    ",\"wireless_signal_strength\":" + std::to_string(signalLevel) +
                    ",\"wireless_signal_strength_level\":" + std::to_string(signalDsp) +
                    "},\"profile\":[{\"ssid\":" + quoted(ssid) + ",\"auth\":" + quoted(auth) +
                    ",\"cipher\":" + quoted(cipher) +
                    ",\"eap\":{\"eap_mode\":\"TTLS\",\"phase2auth\":\"PAP\"}}],\"dns\":{\"ipv4_mode\":" +
                    std::to_string(useDns) + ",\"ipv4_primary_host\":" + quoted(dnsPrimary) +
                    ",\"ipv4_secondary_host\":" + quoted(dnsSecondary) + "}}},";
        }
        json += "\"system\":{\"base_conf\":{\"nw_usage_mode\":" + std::to_string(usageMode) +
                ",\"wifi_mode_device\":" + std::to_string(wifiMode) + "}},";
        json += "\"server\":{\"general\":{\"secure_mode\":1},\"proxy\":{\"http\":{\"mode\":" +
                std::to_string(useProxy) + ",\"host\":" + quoted(proxyHost) +
                ",\"port\":" + std::to_string(proxyPort) + ",\"auth_mode\":" + std::to_string(proxyAuth) +
                ",\"user\":" + quoted(proxyUser) + ",\"password\":" + quoted(proxyPassword) +
                "}}},\"security\":{\"certificate\":[";
        // Lists certificates of all kinds without the limit of ten that operation 9 has. The one
        // issuer text fills both issuer fields, and likewise the subject.
        for (size_t i = 0; i < certificates.size(); ++i) {
            const Certificate& c = certificates[i];
            json += std::string(i ? "," : "") + "{\"type\":" + std::to_string(c.kind) +
                    ",\"filename\":" + quoted(c.fileName) + ",\"issuer_cn\":" + quoted(c.issuer) +
                    ",\"issuer\":" + quoted(c.issuer) + ",\"not_after\":" + quoted(c.notAfter) +
                    ",\"subject_cn\":" + quoted(c.subject) + ",\"subject\":" + quoted(c.subject) +
                    ",\"not_before\":" + quoted(c.notBefore) + ",\"version\":" + std::to_string(c.version) +
                    ",\"serial_number\":" + quoted(c.serialNumber) +
                    ",\"signature_algorithm\":" + quoted(c.signatureAlgorithm) +
                    ",\"publickey_algorithm\":" + quoted(c.publicKeyAlgorithm) + "}";
        }
        json += "]}}";
    } else if (code == 30) {
        json = "{\"auth_info\":{\"status\":" + std::to_string(authStatus) + ",\"data\":" + quoted(authCode) +
               "}}";
    } else if (code == 11) {
        // Uses the same total as operations 3 and 6, but the list below isn't cut at 32 entries.
        json = "{\"ap_list\":{\"total_scan_num\":" +
               std::to_string(totalScanNum >= 0 ? totalScanNum : int32_t(accessPoints.size())) +
               ",\"ap_info\":[";
        for (size_t i = 0; i < accessPoints.size(); ++i) {
            const AccessPoint& p = accessPoints[i];
            json += std::string(i ? "," : "") + "{\"essid\":" + quoted(p.essid) +
                    ",\"auth\":" + quoted(p.auth) + ",\"cipher\":" + quoted(p.cipher) +
                    ",\"wireless_signal_strength\":" + std::to_string(p.level) +
                    ",\"wireless_signal_strength_level\":" + std::to_string(p.dsp) + "}";
        }
        json += "]}}";
    }
    TouchPanelSim::AppReply r;
    r.data.assign(json.begin(), json.end());
    return r;
}

} // namespace qv::scannersim
