#pragma once

// The setting commands' framing over USB: the 31-byte command block of a SEND DIAGNOSTIC or
// RECEIVE DIAGNOSTIC RESULTS transfer, the plain "SETUP NET CMD   " heads and the Tamarack
// "EXEC APP FUNC   " JSON heads (bodies in chunks of 4056 bytes), one command's run with its busy
// polling (0.5 s steps on the injectable clock) and re-locking, the scanner's network setup mode
// and batch sessions, and the tool's USB error numbers.

#include <QString>
#include <QVariantMap>

#include <atomic>

class QueltUSBProfileList;
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wifitool {
inline constexpr size_t kCommandBlockSize = 31;
inline constexpr size_t kStatusBlockSize = 13;
inline constexpr size_t kPlistHeadSize = 20;    // tag_plisthead_st
inline constexpr size_t kInnerDataSize = 16;    // tag_innerdata_st
inline constexpr size_t kSendNoOpeSize = 36;    // tag_send_noope_st
inline constexpr size_t kReplyHeadSize = 20;    // tag_allochead_st + tag_innerdata_st
inline constexpr size_t kTamarackHeadSize = 40; // tag_tamaracksendhead_st
inline constexpr size_t kTamarackChunk = 4056;
inline constexpr size_t kTamarackBuffer = 4096;
inline constexpr uint32_t kTamarackReplyLimit = 1024 * 1024;
inline constexpr int kMaxReads = 360;
inline constexpr double kBusyStep = 0.5;
inline constexpr int64_t kBatchFailed = 8448;
inline constexpr uint64_t kBatchSetup = 0x10;
// Reply records of the reading commands.
inline constexpr uint32_t kRecvScannerInfoSize = 604;
inline constexpr uint32_t kRecvScannerInfoESize = 580;
inline constexpr uint32_t kRecvScannerInfoETamarackSize = 596;
inline constexpr uint32_t kRecvApListSize = 1948;
inline constexpr uint32_t kRecvApListTamarackSize = 2460;
inline constexpr uint32_t kRecvCertInfoSize = 2306;
inline constexpr uint32_t kRecvCertListSize = 3476;
inline constexpr uint32_t kConfigFileLimit = 4080;
inline constexpr uint16_t kHostIdDataLimit = 504;
inline constexpr int64_t kCertificateFileLimit = 0x100000;
inline constexpr int64_t kSecurityLowResult = 4608;
inline constexpr uint32_t kRecvApSystemInfoSize = 984;
inline constexpr uint32_t kRecvApSettingInfoSize = 732;
inline constexpr uint32_t kRecvProfileListSize = 3936;
inline constexpr uint32_t kRecvDnsSize = 56;
inline constexpr uint32_t kRecvProxySize = 1320;
inline constexpr uint32_t kRecvEncryptModeSize = 36;
inline constexpr double kHawthornModeTimeout = 80;
} // namespace wifitool

// The scanner sessions that are open (bit 0x10 the setting session, 0x01/0x02/0x04 batch modes;
// 1 for the Tamarack family's batch session).
extern std::atomic<uint64_t> g_BatchMode;

// A Tamarack head, numbers in host order; written big-endian by toBytes().
struct TamarackHead {
    uint32_t opeCode = 0;
    uint32_t total = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    uint8_t contentType = 1; // 1 JSON, 2 binary
    void toBytes(uint8_t* out) const;
};

class QueltUSBSetting {
public:
    // Transfers; true when the three USB transfers succeed.
    static bool sendDiagnostic(const uint8_t* data, uint32_t size);
    static bool receiveDiagnosticResult(uint8_t* buffer, uint32_t size, uint32_t* received = nullptr);
    static bool sendDiagnosticForTamarack(const uint8_t* data, uint32_t size);
    static bool receiveDiagnosticResultForTamarack(uint8_t* buffer, uint32_t size,
                                                   uint32_t* received = nullptr);
    static bool getHardwareStatus(uint8_t* buffer, uint32_t size);

    // The plain command header and operation header for an opcode (nothing for an unknown opcode).
    static void setSEND_NOOPE_ST(uint8_t* rec, uint32_t opeCode, uint32_t offset, uint32_t opeSize);
    // The Tamarack head for a JSON body; 90 when the dictionary cannot be converted.
    static int64_t setSEND_TAMARACKHEAD_ST(TamarackHead* head, const QVariantMap& dic, QByteArray* json,
                                           uint32_t opeCode, uint8_t contentType);

    // One plain command: the reply's status byte decides; the result word is the caller's. Each
    // exchange below leaves one trace line (name, sizes, result), never its data.
    static int64_t cmdExec(double timeout, const uint8_t* send, uint32_t sendSize, uint8_t* recv,
                           uint32_t recvSize, const char* funcName);
    // One Tamarack exchange, timed from `start` (seconds on the clock).
    static int64_t docmdExeForTamarack(double start, double timeout, const uint8_t* send, uint32_t sendSize,
                                       uint8_t* recv, uint32_t recvSize);
    // A Tamarack body sent in chunks; *totalOut receives the reply's total length.
    static int64_t cmdPostInfoForTamarack(double timeout, TamarackHead head, const uint8_t* body,
                                          uint32_t bodySize, uint8_t* recv4096, uint32_t* totalOut,
                                          const char* funcName);
    // A Tamarack reply collected over as many reads as it takes.
    static int64_t cmdGetInfoForTamarack(double timeout, TamarackHead head, const uint8_t* body,
                                         uint32_t bodySize, QByteArray* collected, uint32_t* totalOut,
                                         const char* funcName);
    static int64_t resultCodeForTamarack(const QByteArray& reply, int64_t runResult, uint32_t opeCode);
    static int64_t cmdResult(uint8_t status);

    // The debug-dump hook every command run calls with its buffers and a tag; it keeps nothing.
    static void writeDebugLog(const uint8_t* data, uint32_t size, const char* tag);
    // Writes the bytes to the file in one piece, making `dir` (with its parents) first when one is
    // given; true when the whole write succeeded.
    static bool putInifile(const uint8_t* data, uint32_t size, const QString& dir, const QString& filePath);
    // One key of one section of an INI file (the INI reader's rules); 0 or nothing when the file
    // cannot be parsed.
    static int32_t getInifileInt(const QString& section, const QString& key, const QString& filePath);
    static QString getInifileString(const QString& section, const QString& key, const QString& filePath);

    static int64_t LockScanner();
    static int64_t UnlockScanner();
    static int64_t DoBatch(bool start, int mode);
    static int64_t DoBatchForTamarack(bool start);
    static int64_t ReleaseUSBConnection();
    static void GetLastUSBError();

    // De-scramble a NUL-terminated secret in place (64-character area, 16 for passwords).
    static bool decodeSecKey(uint8_t* buffer, size_t size);
    static bool decodeAuthPasswd(uint8_t* buffer, size_t size);
    static bool decodePassword(uint8_t* buffer, size_t size);

    // --- reading commands. Reply records are the 20-byte reply head and the body; each read
    // clears the record first and reads within its size.
    static int64_t GetConfigfileSize(double timeout, int32_t* fileSize);
    // Fills a conf_data_st (64 bytes); the port only when `takePort` is set.
    static int64_t GetConfigfile(double timeout, int32_t fileSize, bool takePort, uint8_t* confData);
    static int64_t GetFunctionalVersion(double timeout, QString* funcVer);
    static int64_t GetScannerInfo(double timeout, uint8_t* rec, uint32_t size);
    static int64_t GetScannerInfo_8021X(double timeout, uint8_t* rec, uint32_t size);
    static int64_t GetScannerInfo_8021XForTamarack(double timeout, uint8_t* rec, uint32_t size);
    static int64_t GetAPList(double timeout, uint8_t* rec, uint32_t size);
    static int64_t GetAPList_8021X(double timeout, uint8_t* rec, uint32_t size);
    static int64_t GetAPList_8021XForTAMARACK(double timeout, uint8_t* rec, uint32_t size);
    static int64_t GetCertificationInfo(double timeout, uint16_t kind, uint16_t getInfo,
                                        const QString& fileName, uint8_t* rec, uint32_t size);
    static int64_t GetCertificateList(double timeout, uint16_t kind, uint8_t* rec, uint32_t size);
    // Null when it cannot be read.
    static QString GetFirmVersion(double timeout);
    static QString GetSerialNumber(double timeout);
    static int64_t RegHostIDData(const QString& hostId, const QString& additionalInfo);
    static int64_t ClearHostIDData();
    static int64_t GetHostIDLen(uint16_t* length);
    static int64_t GetHostIDData(uint16_t length, uint8_t* hostIdData);
    static int64_t GetWifiSwitchStatus();
    static int64_t GetDeviceStatus();

    // --- setting commands
    static int64_t SetWifiSetting(double timeout, const QString& ssid, const QString& secType,
                                  const QString& encType, const QString& secKey);
    static int64_t SetWifiSetting_8021X(double timeout, const QString& ssid, const QString& secType,
                                        const QString& encType, const QString& eapType, const QString& phase2,
                                        const QString& userId, const QString& password,
                                        const QString& anonymous, const QString& secKey,
                                        const QString& clCertFilename, int32_t caCheck);
    static int64_t SetIpAddress(double timeout, int32_t dhcp, const QString& ipAddr, const QString& netMask,
                                const QString& gateway);
    static int64_t SetSystemSetting(double timeout, const QString& scanName, const QString& password,
                                    int32_t passwordDsp);
    static int64_t SetSystemSettingForTamarack(double timeout, const QString& scanName, uint32_t port);
    static int64_t SetEHInfo(double timeout, int32_t port);
    static int64_t WifiDiagnostic(double timeout);
    static int64_t SettingInitialize(double timeout);
    static int64_t ChangeOperationMode(double timeout, int32_t mode);
    static int64_t DeleteQVCloudInfo(double timeout);
    static int64_t StartWPSPush();
    static int64_t StartWPSPin(const QString& pin);
    static int64_t StartWPSCancel();
    static int64_t SenceWPSPush();
    static int64_t SenceWPSPin();
    static int64_t SenceWPSCancel();
    // 100 when the file is missing, empty, larger than 1 MiB, not a regular file or unreadable.
    static int64_t UploadCertificateFile(double timeout, const QString& filePath, const QString& fileId);
    static int64_t RegisterCertificateFile(double timeout, uint16_t kind, const QString& fileId,
                                           const QString& password);
    static int64_t UploadAndRegisterCertificateFileForTamarack(double timeout, const QString& filePath,
                                                               const QString& fileId, uint16_t kind,
                                                               const QString& password);
    static int64_t DeleteCertificateFile(double timeout, uint16_t kind, const QString& fileName);

    // --- access point, modes, profiles, network settings, authentication code, encryption mode
    static int64_t GetAPSystemInfo(double timeout, uint8_t* rec, uint32_t size);
    static int64_t GetAPSettingInfo(double timeout, uint8_t* rec, uint32_t size);
    static int64_t GetStartupWifiMode(double timeout, int32_t* mode);
    static int64_t GetWifiMode(double timeout, int32_t* mode);
    static int64_t SetAPWifiSetting(double timeout, const QString& ssid, int32_t stealth, int32_t channel,
                                    const QString& secType, const QString& encType, const QString& secKey,
                                    int32_t secKeyDsp);
    static int64_t SetAPIpAddress(double timeout, const QString& ipAddr, const QString& netMask,
                                  int32_t dhcpsvr, int32_t leaseTerm, const QString& leaseFrom,
                                  const QString& leaseTo);
    static int64_t StartAPWPSPush();
    static int64_t StartAPWPSPin(const QString& pin);
    static int64_t SenceAPWPSPush();
    static int64_t SenceAPWPSPin();
    static int64_t ChangeWPSStatus(double timeout, int32_t status);
    static int64_t SetStartupWifiMode(double timeout, int32_t mode);
    static int64_t ChangeWifiMode(double timeout, int32_t mode);
    static int64_t GetProfileInfo(double timeout, uint8_t* rec, uint32_t size);
    static int64_t RegisterProfile(double timeout, int32_t profileNo, const QString& ssid,
                                   const QString& secType, const QString& encType, const QString& eapType,
                                   const QString& phase2, const QString& userId, const QString& password,
                                   const QString& anonymous, const QString& secKey,
                                   const QString& clCertFilename, int32_t caCheck);
    static int64_t StartProfileWPSPush();
    static int64_t StartProfileWPSPin(const QString& pin);
    static int64_t SenseProfileWPSPush();
    static int64_t SenseProfileWPSPin();
    static int64_t SetProfiles(double timeout, const QueltUSBProfileList& list);
    static int64_t ReflectProfiles(double timeout);
    static int64_t WifiDiagnosticProfile(double timeout, int32_t profileNo);
    static int64_t ResetInvalidation(double timeout, int32_t validation);
    static int64_t GetDNSInfo(double timeout, uint8_t* rec, uint32_t size);
    static int64_t GetProxyInfo(double timeout, uint8_t* rec, uint32_t size);
    static int64_t SetDNSInfo(double timeout, int32_t useDnsServer, const QString& primary,
                              const QString& secondary);
    static int64_t SetProxyInfo(double timeout, int32_t useProxyServer, const QString& host, int32_t port,
                                int32_t auth, const QString& user, const QString& password);
    static int64_t getRoamingInfo(double timeout, int32_t* value);
    static int64_t setRoamingInfo(double timeout, int32_t value);
    static int64_t getConnectFrequencyInfo(double timeout, int32_t* value);
    static int64_t setConnectFrequencyInfo(double timeout, int32_t value);
    static int64_t GetAuthCode(double timeout, uint8_t* authCode64);
    static int64_t GetAuthCodeForTamarack(double timeout, uint8_t* authCode64);
    static int64_t GetAuthCodeRequestForTamarack(double timeout);
    static int64_t GetStartupEncryptMode(double timeout, uint8_t* rec, uint32_t size);
    static int64_t ChangeEncryptMode(double timeout, int32_t mode);
    static bool decodeProxyPasswd(uint8_t* field, size_t size);
    // The Wi-Fi disable mode and the band-setting area flag from the scanner's EEPROM dump.
    static int64_t GetEEPROMInfos(uint32_t* flag);
    static int64_t GetEEPROMAreaInfos(uint32_t* flag);
    // INQUIRY of the vendor page 0xF0; true when the three transfers succeeded.
    static bool inquiry(uint8_t* buffer, uint16_t size);
    static int64_t getREDDeviceStatus(uint32_t* flag);
    // The profile-mode transfer under an open code (7 reads the profile save mode, 4103 writes the
    // profile mode), in five steps.
    static int64_t StartProfileInfo(double timeout, uint32_t openCode, uint32_t sendSize);
    static int64_t SetSetupProfileInfo(double timeout, uint32_t openCode, const uint8_t* data,
                                       uint32_t sendSize);
    static int64_t ExecProfileInfo(double timeout, uint32_t openCode, uint32_t* profileSize);
    static int64_t GetProfileInfo(double timeout, uint32_t openCode, uint32_t profileSize, uint32_t sendSize,
                                  uint32_t* profileSaveMode);
    static int64_t EndSetupProfileInfo(double timeout);

    // JSON of a dictionary (compact, or pretty-printed for option 1) and back.
    static int64_t ConvertDictionarytoChar(const QVariantMap& dic, QByteArray* out, int option);
    static int64_t ConvertCharToDictionary(QVariantMap* dic, const QByteArray& text);

private:
    // The exchanges themselves; the public forms add one trace line each.
    static int64_t cmdExecOnce(double timeout, const uint8_t* send, uint32_t sendSize, uint8_t* recv,
                               uint32_t recvSize, const char* funcName);
    static int64_t cmdPostInfoOnce(double timeout, TamarackHead head, const uint8_t* body, uint32_t bodySize,
                                   uint8_t* recv4096, uint32_t* totalOut, const char* funcName);
    static int64_t cmdGetInfoOnce(double timeout, TamarackHead head, const uint8_t* body, uint32_t bodySize,
                                  QByteArray* collected, uint32_t* totalOut, const char* funcName);
};
