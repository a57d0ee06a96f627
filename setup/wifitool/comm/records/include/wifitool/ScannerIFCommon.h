#pragma once

// What the USB and the network setting commands share: the setting records sent to the scanner,
// byte for byte; the mapping of the scanner's result word to the tool's result code; the scramble
// of secrets inside the records; small readers of the scanner's configuration text; chunks of
// certificate files; and the certificate-details record.
//
// Records are little-endian; texts are fixed-width UTF-8 arrays, NUL-padded (a text that fills its
// array is not terminated). A secret travels as three decimal digits per byte and a NUL. Every
// builder writes into a record the caller cleared; a result of 0 means it was built.

#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>

class QueltUSBProfileList;

namespace wifitool {

// Record sizes.
inline constexpr size_t kWifiBaseSize = 248;         // tag_sys_wifi_base_st
inline constexpr size_t kSetEapSize = 880;           // app_sfc_set_eap_st
inline constexpr size_t kGetCertSize = 106;          // app_sfc_get_cert_st
inline constexpr size_t kGetCertListSize = 16;       // app_sfc_get_cert_lst_st
inline constexpr size_t kFileSendSize = 4080;        // app_sfc_fsend_st
inline constexpr size_t kFileSendData = 4000;        // its data area
inline constexpr size_t kInstallSize = 296;          // app_sfc_install_st
inline constexpr size_t kDelCertSize = 102;          // app_sfc_del_cert_st
inline constexpr size_t kIpInfoSize = 140;           // tag_sys_ipinf_st
inline constexpr size_t kScannerSize = 136;          // tag_sys_scanner_st
inline constexpr size_t kSysExtSize = 516;           // app_sfc_sys_ext_inf_st
inline constexpr size_t kApWifiSize = 476;           // tag_app_sfc_ap_wifiinf_st
inline constexpr size_t kApNetSize = 236;            // tag_app_sfc_ap_netinf_st
inline constexpr size_t kWifiProfileSize = 640;      // app_sfc_wifi_profile_st
inline constexpr size_t kRegisterProfileSize = 656;  // app_sfc_register_profile_st
inline constexpr size_t kProfileInfoSize = 780;      // app_sfc_profile_info_st
inline constexpr size_t kProfileListSize = 3916;     // app_sfc_profile_list_st
inline constexpr size_t kDnsSize = 36;               // app_sfc_dnsinf_st
inline constexpr size_t kProxySize = 1300;           // app_sfc_proxyinf3_st
inline constexpr size_t kProfileHeadSize = 32;       // tag_profilehead_st
inline constexpr size_t kSendProfileSize = 48;       // tag_send_profile_st
inline constexpr size_t kCertDetailSize = 2286;      // app_sfc_cert_detail_st
inline constexpr size_t kCertDetailReplySize = 2306; // tag_recv_certinf_st
inline constexpr int kMaxProfiles = 5;

// Result codes of the setting commands.
namespace result {
inline constexpr int64_t kSuccess = 0;
inline constexpr int64_t kTimeout = 1; // transaction time-out, or result word 16
inline constexpr int64_t kBusy = 3;
inline constexpr int64_t kStatus81 = 7;
inline constexpr int64_t kStillBusy = 9;
inline constexpr int64_t kTransferFailed = 90;
inline constexpr int64_t kUnexpected = 91;
inline constexpr int64_t kCannotScramble = 95;
inline constexpr int64_t kOtherOpcode = 97;
inline constexpr int64_t kCertificateFile = 100;
inline constexpr int64_t kStatus80 = 128;
inline constexpr int64_t kStatus82 = 130;
inline constexpr int64_t kCannotRelock = 131;
inline constexpr int64_t kDeviceStatus = 0x2100;
inline constexpr int64_t kNoSsid = 4097;
inline constexpr int64_t kNoSecurityType = 4098;
inline constexpr int64_t kNoEncryptionType = 4099;
} // namespace result

} // namespace wifitool

class ScannerIFCommon {
public:
    // Wi-Fi base record; the key is scrambled with the current scanner's key.
    static int64_t setAPP_SFC_WIFI_BASE_ST(uint8_t* rec, const QString& ssid, const QString& secType,
                                           const QString& encType, const QString& secKey);
    // The same; the key is always scrambled with the 256-character key.
    static int64_t setAPP_SFC_WIFI_BASE_ST_PLOVER(uint8_t* rec, const QString& ssid, const QString& secType,
                                                  const QString& encType, const QString& secKey);
    static int64_t setAPP_SFC_SET_EAP_ST(uint8_t* rec, const QString& ssid, const QString& secType,
                                         const QString& encType, const QString& eapType,
                                         const QString& phase2, const QString& userId,
                                         const QString& password, const QString& anonymous,
                                         const QString& secKey, int32_t caCheck);
    static void setAPP_SFC_GET_CERT_ST(uint8_t* rec, uint16_t kind, uint16_t getInfo,
                                       const QString& fileName);
    static void setAPP_SFC_GET_CERT_LST_ST(uint8_t* rec, uint16_t kind);
    // 100 when the file cannot be opened (nothing else filled).
    static int64_t setAPP_SFC_FSEND_ST(uint8_t* rec, const QString& filePath, const QString& fileName,
                                       uint32_t fileSize, uint32_t offset, uint32_t dataSize);
    static int64_t setAPP_SFC_INSTALL_ST(uint8_t* rec, uint16_t kind, const QString& fileName,
                                         const QString& filePassword);
    static void setAPP_SFC_DEL_CERT_ST(uint8_t* rec, uint16_t kind, const QString& fileName);
    static void setAPP_SFC_IPV4INF_ST(uint8_t* rec, int32_t dhcp, const QString& ip, const QString& subnet,
                                      const QString& gw);
    static int64_t setAPP_SFC_SCANNER_ST(uint8_t* rec, const QString& scannerName, const QString& password,
                                         int32_t passwordDsp);
    static void setAPP_SFC_SYS_EXT_INF_ST(uint8_t* rec, int32_t port);
    static int64_t setAPP_SFC_AP_WIFIINF_ST(uint8_t* rec, const QString& ssid, int32_t stealth,
                                            int32_t channel, const QString& secType, const QString& encType,
                                            const QString& secKey, int32_t secKeyDsp);
    static void setAPP_SFC_AP_NETINF_ST(uint8_t* rec, const QString& ipAddr, const QString& netMask,
                                        int32_t dhcpsvr, int32_t leaseIpTerm, const QString& leaseIpFrom,
                                        const QString& leaseIpTo);
    // 91 when SSID, security or encryption type is missing (nothing written).
    static int64_t setAPP_SFC_REGISTER_PROFILE_ST(uint8_t* rec, int32_t profileNo, const QString& ssid,
                                                  const QString& secType, const QString& encType,
                                                  const QString& eapType, const QString& phase2,
                                                  const QString& userId, const QString& password,
                                                  const QString& anonymous, const QString& secKey,
                                                  const QString& clCertFilename, int32_t caCheck);
    static int64_t setAPP_SFC_PROFILE_LIST_ST(uint8_t* rec, const QueltUSBProfileList& list);
    static int64_t setAPP_SFC_DNSINF_ST(uint8_t* rec, int32_t useDnsServer, const QString& dnsPrimary,
                                        const QString& dnsSecondary);
    // The password is scrambled with the 256-character key.
    static int64_t setAPP_SFC_PROXYINF3_ST(uint8_t* rec, int32_t useProxyServer, const QString& proxyIpAddr,
                                           int32_t proxyPort, int32_t proxyAuth, const QString& authUserName,
                                           const QString& authPassword);
    static void setProfileCmd(uint8_t* rec, uint8_t funcType, uint32_t reqSize);
    // Only for opcodes 7 and 0x1007; any other opcode leaves the buffer untouched.
    static void setSEND_PROFILE_ST(uint8_t* rec, uint8_t funcType, uint32_t opeCode, uint32_t offset,
                                   uint32_t headSize, uint32_t opeSize);

    // The tool's result code for the scanner's result word of an opcode.
    static int64_t resultCode(uint32_t word, uint32_t opeCode);
    static int64_t resultCode(const uint8_t* wordField, uint32_t opeCode);

    // The scramble key of the current scanner (256 characters for the Hawthorn model and the Bracken
    // series, 64 for the others), the 256-character key and the shift.
    static const char* getEncryptionKey();
    static const char* longKey();
    static const char* shortKey();
    static int shift();
    // Scrambles `secret` into a field of `width` bytes (digits and a NUL); false when it does not fit
    // or the key is too short. An empty secret writes nothing.
    static bool scrambleField(uint8_t* field, size_t width, const QString& secret, const char* key);
    // De-scrambles the NUL-terminated digits at `field` (at most `width` bytes) into `out`
    // (`outSize` bytes, cleared first).
    static bool descrambleField(const uint8_t* field, size_t width, uint8_t* out, size_t outSize,
                                const char* key);

    // Configuration text ("KEY=value\n" lines).
    static void getConfigString(const char* config, char* out, size_t outSize, const char* key,
                                const char* defaultText);
    static bool isBCPFirm(const char* config);
    // Hexadecimal text to bytes: at most 2 * size characters; a lone last digit is the high nibble.
    static void convertHexStringToCharArray(const QString& hex, uint8_t* out, size_t size);
    // Hexadecimal text read with its eight bytes reversed; 0 for no text.
    static uint64_t convertIDToUInt64(const QString& hex);
    // The home application's settings file, its "UserID" of "Common" (empty when there is none),
    // and the identifier dictionary the Tamarack documents carry as "connector_id".
    static QString getQVDazuSettingFilePath();
    static QString getLocalId();
    static QVariantMap getConnectId();
    // A chunk of a file; false when it cannot be opened.
    static bool readCertFile(uint8_t* buffer, const QString& path, uint64_t offset, size_t size);
};

// The certificate-details record as eight texts for display.
class QueltUSBCertInfo {
public:
    QString theVersion, theSerialNo, theSignAlgorithm, theIssure, theValidityBefore, theValidityAfter,
        theSubject, thePublicKeyAlgorithm;

    // From an app_sfc_cert_detail_st body (demonstration values in prototype mode).
    static QueltUSBCertInfo usbCertInfo(const uint8_t* body, size_t size);
};
