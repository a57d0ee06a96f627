#pragma once

#include "qv/defaults/StoredPassword.h"

// The scan-settings file "QvhImgScanSettings.plist" the scan daemon writes for every scan, and its
// four per-document-type blocks. Read-only after loading, except the PDF password the server
// receives during the job (guarded, since the output thread waits for it).

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace qvh {

class ImageParam {
public:
    ImageParam() = default;
    static ImageParam initWithDictionary(const QVariantMap& dict);

    uint8_t uiFileFormat = 0;
    uint32_t u32FileSplit = 0;
    uint32_t ucCompressQTbl = 0;
    uint8_t u8ScanMode = 0;
    uint8_t ucColorMode = 0;
    uint8_t uiResoMode = 0;
    uint8_t ucMonoLevel = 0;
    uint8_t uiKatamukiHosei = 0;
    int8_t uimukiHosei = 0;
    uint8_t uiBlankSkip = 0;
    uint8_t uiBleedThrough = 0;
    uint8_t u8MojiKukiri = 0;
    bool bSearchable = false;
    int32_t uiSearchableOCRLang = 0;
    uint8_t uiGetTitle = 0;
    uint8_t uiDateFormat = 0;
    std::optional<QString> strCustomFileName;
    int32_t iOCRLang = 0;
    bool bEscan = false;
    bool bRedEyeCorrection = false;
    bool bFadingCorrection = false;
    bool bAutomationCorrection = false;
    uint8_t uiSavePassword = 0;
    // The fixed PDF password, deciphered; nullopt when it does not decipher.
    std::optional<QString> strPassword;
    bool bInitOK = true;
};

// Which program reads the file: the worker's copy reads one more key and two fewer.
enum class SettingsReader { Server, Worker };

class ScanSettingPlist {
public:
    ScanSettingPlist() = default;
    static std::shared_ptr<ScanSettingPlist>
    initWithContentOfFile(const QString& path, SettingsReader reader = SettingsReader::Server);

    // The block of a document type: 2 card, 3 receipt, 4 photo, anything else document.
    const ImageParam& imageParamForDocType(int docType) const;

    uint8_t u8DeviceType = 0;
    uint8_t u8BCPDevice = 0;
    uint8_t u8AEDevice = 0;
    int8_t nConfirmMode = 0;
    QString deviceSerial;
    uint32_t ulogMode = 0;
    uint32_t deleteFileMode = 0;
    uint32_t logImageMode = 0;
    QString saveFolder;
    QString application;
    bool bForceGetMetaInfo = false;
    uint8_t uiDarkMode = 0;
    uint8_t uiconnectMode = 0;
    uint32_t langID = 0;
    uint32_t bestDepthFunction = 0;
    uint32_t longPaperCrop = 0;
    uint32_t u32DocumentMode = 0;
    uint32_t u32PageSize = 0;
    double dCustomPaperSizeHeight = 0;
    double dCustomPaperSizeWidth = 0;
    uint8_t uiPaperTiltCorrectionPaper = 0; // worker only
    uint8_t uiA3ProcessMode = 0;
    uint8_t uiA3PageSizeComposit = 0;
    uint8_t uiA3PageSizeCrop = 0;
    uint8_t uiA3AutoMerge = 0;
    uint8_t uiBookMode = 0;
    uint8_t uiMultiCrop = 0;
    uint8_t uiPaperType = 0;
    int32_t uiLocaleInfo = 0;
    uint8_t u8RegionType = 0;
    uint8_t u8RegistToDazu = 1;
    uint8_t u8ScanSettingVersion = 0;
    std::optional<ImageParam> imageStructDocument;
    std::optional<ImageParam> imageStructCard;
    std::optional<ImageParam> imageStructReceipt;
    std::optional<ImageParam> imageStructPhoto;
    uint8_t uiRemoveStreak = 0;
    uint8_t u8ContentsCorrect = 0;
    uint8_t uiDeviceSmoothON = 0;
    uint32_t u32MaxFileSize = 0;
    int32_t uiForceA3AutoMerge = -1;
    QString strPlistFilePath;
    bool bInitOK = true;

    // The password received during the job; nullopt until the requester's answer sets it.
    std::optional<QString> strPassword() const;
    void setStrPassword(const std::optional<QString>& password);

private:
    mutable std::mutex passwordMutex_;
    std::optional<QString> password_;
};

// The stored-password key and its decipherment are the defaults layer's.
using qv::aes256Decrypt;
using qv::openStoredPassword;
using qv::storedPasswordKey;

} // namespace qvh
