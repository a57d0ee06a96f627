#pragma once

// The setting commands for a scanner reached over the network: the USB command of the same name
// with the same opcode, records and result mapping, carried as one 4096-byte Wi-Fi tool command
// (the 16-byte inner head and the data) through the network driver; the answer comes back in the
// same buffer. Secrets in answers are unscrambled with the 64-character key whatever the model.

#include <QString>
#include <QVariantList>

#include <cstdint>

class QueltUSBProfileList;

namespace wifitool {
inline constexpr uint32_t kNetCommandSize = 4096;
inline constexpr uint32_t kNetHeadSize = 16;
} // namespace wifitool

class QueltNetSetting {
public:
    // The inner head: opcode, offset and data size as 32-bit little-endian words at 0, 8 and 12.
    static void setINNERDATA_ST(uint8_t* buffer, uint32_t opeCode, uint32_t offset, uint32_t opeSize);

    static int64_t GetFunctionalVersion(double timeout, char* funcVer6);
    static int64_t GetConfigfileSize(double timeout, int32_t* fileSize);
    static int64_t GetConfigfile(double timeout, int32_t fileSize, bool takePort, uint8_t* confData);
    // `buffer` is a 4096-byte command buffer; the body lies from byte 16 after a result of 0.
    static int64_t GetScannerInfo_8021X(double timeout, uint8_t* buffer);
    static int64_t GetApList_8021X(double timeout, uint8_t* buffer);
    static int64_t GetAPSystemInfo(double timeout, uint8_t* buffer);
    static int64_t GetProfileInfo(double timeout, uint8_t* buffer);
    static int64_t SetSystemSetting(double timeout, const QString& name, const QString& password,
                                    int32_t dsp);
    static int64_t SettingInitialize(double timeout);
    static int64_t GetStartupWifiMode(double timeout, int32_t* mode);
    static int64_t GetWifiMode(double timeout, int32_t* mode);
    static int64_t SetStartupWifiMode(double timeout, int32_t mode);
    static int64_t ChangeWifiMode(double timeout, int32_t mode);
    static int64_t StartApWPSPush(double timeout);
    static int64_t StartApWPSPin(double timeout, const QString& pin);
    static int64_t WPSCancel(double timeout);
    static int64_t SenseWPS(double timeout);
    static int64_t SetProfiles(double timeout, const QueltUSBProfileList& list);
    static int64_t GetAuthCode(double timeout, uint8_t* authCode64);
    static int64_t CheckAuthCode(double timeout, const QString& base64Code);
    static int64_t UploadCertificateFile(double timeout, const QString& path, const QString& fileId);
    static int64_t RegisterCertificateFile(double timeout, uint16_t kind, const QString& fileId,
                                           const QString& password);
    static int64_t DeleteCertificateFile(double timeout, uint16_t kind, const QString& fileName);
    static int64_t GetCertificationInfo(double timeout, uint16_t kind, uint16_t getInfo,
                                        const QString& fileName, uint8_t* buffer);
    static int64_t GetCertificateList(double timeout, uint16_t kind, uint8_t* buffer);
    static int64_t GetFirmInfo(double timeout);
    // Null when it cannot be read.
    static QString GetFirmWareInfo_Red(double timeout);
    static int64_t SetEHInfo(double timeout, int32_t port);
    static int64_t GetAPSettingInfo(double timeout, uint8_t* buffer);
    static int64_t SetAPWifiSetting(double timeout, const QString& ssid, int32_t stealth, int32_t channel,
                                    const QString& secType, const QString& encType, const QString& secKey,
                                    int32_t secKeyDsp);
    static int64_t SetAPWifiSettingForPLOVER(double timeout, const QString& ssid, const QString& secType,
                                             const QString& encType, const QString& secKey);
    static int64_t SetAPIpAddress(double timeout, const QString& ip, const QString& mask, int32_t dhcpsvr,
                                  int32_t term, const QString& from, const QString& to);
    static int64_t ChangeWPSStatus(double timeout, int32_t status);
    static int64_t RegisterProfile(double timeout, int32_t no, const QString& ssid, const QString& secType,
                                   const QString& encType, const QString& eapType, const QString& phase2,
                                   const QString& userId, const QString& password, const QString& anonymous,
                                   const QString& secKey, const QString& clCertFilename, int32_t caCheck);
    static int64_t StartProfileWPSPush(double timeout);
    static int64_t StartProfileWPSPin(double timeout, const QString& pin);
    static int64_t ReflectProfiles(double timeout);
    static int64_t WifiDiagnosticProfile(double timeout, int32_t no);
    static int64_t ResetInvalidation(double timeout, int32_t validation);
    static int64_t GetAuthCodeRequest(double timeout);
    static int64_t GetAuthCodeCancel(double timeout);

    // --- search and possession
    static constexpr int64_t kBadSearchArgument = 0x30007;
    static constexpr int kMaxSearchList = 32;
    static int64_t StartSearchWifiScanner(int32_t mode, const QString& ip, double interval, int32_t count,
                                          bool clearDeviceList);
    // The supported models found since the discovery started, without repeats, at most 32.
    static int64_t GetSearchScanner(QVariantList* out);
    // Every scanner found since the last fetch that is free and of the scanner type.
    static int64_t GetSearchScannerAll(QVariantList* out);
    static int64_t CancelSearchScanner();
    static bool isTarget(const QString& productId);
    static bool isTargetWithPLOVER(const QString& productId);
    static bool isListed(const QString& macAddress, const QVariantList& list);
    // Adds the target entries of `found` to `list` (free, scanner type, not yet listed), at most 32.
    static void addTargets(const QVariantList& found, QVariantList* list);
    // Finds the scanner at `ip` and reserves it; 9 when nothing answered within `timeout`.
    static int64_t InitScanner(double timeout, const QString& ip, const QString& password,
                               const QString& hostId, double interval, int32_t count);
    // Reserves the first of the given found scanners without a search (the direct-connection set-up);
    // with `noReserveDevice` in the framework's no-reserve mode, keeping the connection facts.
    static int64_t InitScannerPLOVERSetUp(const QVariantList& list, const QString& password,
                                          const QString& hostId, bool noReserveDevice);
    static int64_t UnlockScanner();
    static void SetLogInfo(const QString& path, int64_t level, int64_t sizeKB);

    static bool decodeSecKey(uint8_t* text, size_t size);
    static bool decodeAuthPasswd(uint8_t* text, size_t size);
};
