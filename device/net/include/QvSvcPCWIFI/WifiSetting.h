#pragma once

#include "QvSvcPCWIFI/Build.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <mutex>
#include <optional>

// Wi-Fi-tool command records (4096 bytes: a 16-byte little-endian header and a 4080-byte payload)
// for Wi-Fi, certificate, network-detail, cloud and maintenance settings, the checks of Wi-Fi
// settings dictionaries, the password scramble and the scanner's list of stored networks.
class QvSvcPCWIFIScannerWifiSetting {
public:
    static constexpr int kRecordSize = 4096;
    static constexpr int kHeaderSize = 16;
    static constexpr int kPayloadSize = 4080;
    static constexpr uint32_t kBuilt = 0;
    static constexpr uint32_t kCannotScramble = 95;
    static constexpr uint32_t kCannotReadFile = 100;

    // Header.
    static void setOpeCode(uint8_t* record, uint32_t operation, uint32_t offset, uint32_t payloadSize);

    // Builders; each writes into a zero-filled 4096-byte record.
    static void GetWifiMode(uint8_t* record);
    static void GetScannerInfo_8021X(uint8_t* record, uint8_t** answer);
    static void GenerateAuthInfo(uint8_t* record);
    static void GenerateAuthInfoCancel(uint8_t* record);
    static void GenerateAuthInfoResult(uint8_t* record);
    static void concurrentModeEnd(uint8_t* record);
    static void getConcurrentWifiInfo(uint8_t* record);
    static void GetCertificateList(uint8_t* record, uint16_t kind, uint8_t** answer);
    static uint32_t UploadCertificateFile(uint8_t* record, const QString& filePath, const QString& fileId,
                                          uint32_t wholeSize, uint32_t offset, uint32_t rest,
                                          uint32_t* chunkSize);
    static uint32_t RegisterCertificateFile(uint8_t* record, uint16_t kind, const QString& fileId,
                                            const QString& password);
    static void DeleteCertificateFile(uint8_t* record, uint16_t kind, const QString& fileName);
    static void com_GetProfileInfo(uint8_t* record, uint8_t** answer);
    static void com_ChangeOperationMode(uint8_t* record, uint8_t** answer, int32_t operation);
    // Remote commands: false (nothing written) when the command line does not fit the payload.
    static bool com_GetQVCloudStatus(uint8_t* record, uint8_t** answer, int statusKind, const QString& url);
    static bool com_SetQVCloudInfo(uint8_t* record, uint8_t** answer, const QString& userName,
                                   const QString& password, const QString& url, const QString& authUrl);
    static bool com_SetDeviceClassicMode(uint8_t* record, uint8_t** answer, int mode,
                                         const QString& profileId);
    static bool com_CommandProcess(uint8_t* record, uint8_t** answer, const QString& command);
    static bool com_GetSplitFile(uint8_t* record, uint32_t offset, const QString& fileName, uint8_t** answer);
#if !QV_PCWIFI_FOR_WIFITOOL
    static void CheckAuthInfo(uint8_t* record, const uint8_t* authData64);
    // 0 built; 4363 refused combination; 4360 bad key; 95 a value cannot be scrambled. `timeout`
    // receives the command's time-out in seconds.
    static uint32_t com_SetWiFiNetwork(uint8_t* record, float* timeout, const QVariantMap& settings);
    static uint32_t com_SetNetworkDetails(uint8_t* record, const QVariantMap& details, int32_t profileNo,
                                          uint8_t** answer);
    static uint32_t com_SetNetworkDetails_Plover(uint8_t* record, const QVariantMap& details,
                                                 uint8_t** answer);
#endif

    // Checks and conversions.
    static bool isValidWifiSettingDic(const QVariantMap& settings);
    static bool isValidAuthTypeAndCipherTypeForWiFiSetting(const QVariantMap& settings);
    static unsigned asciiLengthOfString(const QString& text);
    static QVariantMap do_InputDic(const QVariantMap& settings);
    // 0 valid, 1 wrong length, 2 not hexadecimal.
    static int check_SecKeyWithEncrypt(const QString& cipher, const QString& key);
    static QString securityWord(int n);
    static QString cipherWord(int n);
    static QString eapWord(int n);
    static QString phase2Word(int n);

    // Scramble: three decimal characters per input byte.
    static bool svEncryption(const uint8_t* in, size_t n, char* out, size_t outSize, const char* key,
                             size_t keyLength, int shift);
    static bool svDecryption(const char* digits, size_t m, uint8_t* out, size_t outSize, const char* key,
                             size_t keyLength, int shift);
    // Unscrambles a NUL-padded field of `fieldSize` bytes in place (Wi-Fi key, shift 11).
    static bool decodeSecKey(uint8_t* field, size_t fieldSize);
    static bool decodeAuthPasswd(uint8_t* field, size_t fieldSize) {
        return decodeSecKey(field, fieldSize);
    }
    // The Wi-Fi key (the block written 16 times) and the proxy key (the block).
    static const char* wifiKey();
    static const char* proxyKey();

    // Stored networks.
    static uint32_t ProfileInfoDecrypt(uint8_t* answer);
    static void initWithProfileInfo(const uint8_t* answer);
    static QvSvcPCWIFIScannerWifiSetting& sharedInstance();
    bool getProfileIndexWithSsid(const QString& ssid, int* index);
    QVariantList theConnectedWiFiNetworkList();
    void setTheConnectedWiFiNetworkList(const QVariantList& list);

    static uint32_t resultCode(const uint8_t* resultField, uint32_t operation);
    static uint32_t resultCode(uint32_t result, uint32_t operation);

    // A value as one single-quoted shell word.
    static QString shellQuoted(const QString& value);

private:
    std::mutex _lock;
    QVariantList _theConnectedWiFiNetworkList;
};

namespace qvpcwifi::wifikeys {
inline const char* const kSSID = "QVDeviceWiFiSettingSSID";
inline const char* const kAuthType = "QVDeviceWiFiSettingAuthType";
inline const char* const kCipherType = "QVDeviceWiFiSettingCipherType";
inline const char* const kSecurity = "QVDeviceWiFiSettingSecurity";
inline const char* const kEapType = "QVDeviceWiFiSettingEapType";
inline const char* const kPhase2Type = "QVDeviceWiFiSettingPhase2Type";
inline const char* const kUsername = "QVDeviceWiFiSettingUsername";
inline const char* const kPassword = "QVDeviceWiFiSettingPassword";
inline const char* const kDNSEnabled = "QVDeviceDNSEnabled";
inline const char* const kDNSPrimary = "QVDeviceDNSPrimary";
inline const char* const kDNSSecondary = "QVDeviceDNSSecondary";
inline const char* const kProxyEnabled = "QVDeviceProxyEnabled";
inline const char* const kProxyName = "QVDeviceProxyName";
inline const char* const kProxyPort = "QVDeviceProxyPort";
inline const char* const kProxyUserName = "QVDeviceProxyUserName";
inline const char* const kProxyPassword = "QVDeviceProxyPassword";
} // namespace qvpcwifi::wifikeys
