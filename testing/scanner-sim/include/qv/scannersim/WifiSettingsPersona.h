#pragma once

// The Wi-Fi settings of a touch-panel scanner as the Wi-Fi set-up tool reads them: the scanner's
// name and station link, the access points it sees, its certificates, its configuration text and
// its versions. Installed on a TouchPanelSim, it answers the setting channel's reading opcodes in
// the binary records and the Tamarack family's JSON documents, built here from the layouts (with
// the simulator's own copy of the scramble), so that a fault of the tool cannot hide on both
// sides. Set the state before the exchange under test.

#include "qv/scannersim/TouchPanelSim.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv::scannersim {

class WifiSettingsPersona {
public:
    struct AccessPoint {
        std::string essid, auth, cipher;
        int32_t level = -50, dsp = 3;
    };
    struct Certificate {
        uint16_t kind = 2; // 0 client, 2 certificate authority
        std::string fileName, issuer, notAfter, subject;
        // The details the scanner gives for one certificate (version 2 is shown as "V3").
        std::string notBefore = "2026/01/01 00:00:00", serialNumber = "01 02",
                    signatureAlgorithm = "sha256RSA", publicKeyAlgorithm = "RSA 2048bit";
        uint16_t version = 2;
    };

    explicit WifiSettingsPersona(std::string scannerName);
    // Answers the panel's setting channel and, for the Tamarack family, its application requests.
    void install(TouchPanelSim& panel);

    std::string scannerName;
    std::string ssid = "Office", auth = "WPA2", cipher = "AES", secKey = "office-key";
    std::string macAddr = "00:11:22:33:44:55", mode = "Managed", freq = "2.4GHz", proto = "IEEE 802.11n";
    int32_t channel = 6, signalLevel = -48, signalDsp = 3, apStatus = 1, dhcpMode = 1;
    std::string ipAddr = "192.168.10.20", netmask = "255.255.255.0", gateway = "192.168.10.1";
    std::vector<AccessPoint> accessPoints;
    // The count the scanner reports for its access points; -1: their number.
    int32_t totalScanNum = -1;
    // The certificate-details read names one by kind and file name; a name the scanner does not
    // hold answers result word 16.
    std::vector<Certificate> certificates;
    std::string functionalVersion = "02.01", firmVersion = "0H00", serialNumber = "QV0001";
    std::string scfBoot = "0000"; // the boot firmware's line; a 1 in its fourth place marks BCP firmware
    // Configuration text.
    int32_t pwdMode = 1, pwdDsp = 1;
    std::string mobilePassword = "1234";
    int32_t readyPort = 53221; // -1: no such line
    // The size the configuration-size read reports; -1: the text's size.
    int32_t configSize = -1;
    // The Tamarack reply carries the "network" section.
    bool networkSection = true;

    // --- the scanner's own access point, modes, profiles and network settings
    std::string apSsid = "QV-Direct", apAuth = "WPA2", apCipher = "AES", apKey = "direct-key";
    int32_t apChannel = 11, apCurrentChannel = 6, apWpsStatus = 1;
    int32_t startupWifiMode = 0, wifiMode = 0, usageMode = 1;
    struct Profile {
        std::string ssid, auth, cipher, secKey, passwd;
    };
    std::vector<Profile> profiles;
    int32_t useDns = 0;
    std::string dnsPrimary, dnsSecondary;
    int32_t useProxy = 0, proxyPort = 0, proxyAuth = 0;
    std::string proxyHost, proxyUser, proxyPassword;
    int32_t roaming = 0, frequency = 0, encryptMode = 0;
    std::string authCode = "AUTHCODE-0001";
    int32_t authStatus = 0;

    // --- settings: the result word a setting opcode answers (0 unless set here), what the scanner
    // took, and the documents the Tamarack family answers to posted messages per code.
    std::map<uint32_t, uint32_t> resultWords;
    std::vector<uint32_t> operationModes;             // 0xF001, in order
    std::vector<std::vector<uint8_t>> settingRecords; // every setting record, from byte 36
    std::map<uint32_t, std::string> postReplies;      // default {"result_code":0}

    // Answers a network Wi-Fi tool record in place (4096 bytes: the 16-byte inner head, then the
    // data; the answer's result word at 4, its size at 12, its body from 16), from the same state.
    void answerNetRecord(std::vector<uint8_t>& record);
    std::vector<uint32_t> netOpcodes; // every network record's opcode, in order

    // The simulator's copy of the scramble: three decimal digits per byte.
    std::string scramble(const std::string& secret) const;
    // The long key's scramble (proxy passwords).
    std::string scrambleLong(const std::string& secret) const;
    std::string configText() const;

private:
    TouchPanelSim::SetupAnswer answer(uint32_t operation, const std::vector<uint8_t>& request);
    TouchPanelSim::AppReply appGet(uint32_t code, const std::vector<uint8_t>& request) const;
    bool longKeyFamily() const;
};

} // namespace qv::scannersim
