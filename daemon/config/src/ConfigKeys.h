#pragma once

// The key tables of the configuration store: callers address values by small indices, the
// home-setting file by strings. Every table turns an index into its key; an index outside a table
// gives a null string.

#include <QString>

namespace qv::config {

// Common settings ("Common").
enum CommonKey : int {
    kComReceiptSetting = 0,
    kComReceptionPort = 1,
    kComCustomAppIndex = 2,
    kComFolder = 3,
    kComApplicationList = 4,
    kComExtensionAppList = 5,
    kComExternAppIndex = 6,
    kComCropReport = 7,
    kComAutoConnectWifi = 8,
    kComSpecifiedIP = 9,
    kComWifiInfo = 10,
    kComWifiConnectedScanner = 11,
    kComWifiConnectedMacAddress = 12,
    kComMultifeedDeleteScannedFile = 13,
    kComOCRLang = 14,
    kComExtensionAppSettingsForZove = 15,
    kComUserName = 16,
    kComUserID = 17,
    kComUserColor = 18,
    kComAccountName = 19,
    kComAccountColor = 20,
    kComNoiseReduction = 21,
    kComNoticeResult = 22,
    kComRAWDataSave = 23,
    kComAutoStart = 24,
    kComShowEscanMsg = 25,
    kComCloudServiceAppList = 26,
    kComInfoAutoHosei = 27,
    kComTitleAutoHosei = 28,
    kComShowTitleAutoHoseiMsg = 29,
    kComPredefineAppList = 30,
    kComShowProgressWindow = 31,
    kComShowScanFilesAfterScan = 32,
    kComAutoStartUp = 33,
    kComUserIcon = 34,
    kComShowDuplicateUserNameMsg = 35,
    kComProfileSync = 36,
    kComTaxSettings = 37,
    kComShowPageNotice = 38,
    kCommonKeyCount = 39,
};

// Top-level keys of a profile.
enum ProfileCommonKey : int {
    kPcNonViewer = 0,
    kPcApplicationID = 1,
    kPcNotRegisterToDazu = 2,
    kPcAppSettingsFolder = 3,
    kPcPreCorrection = 4,
    kPcBookDivideType = 5,
    kPcMultiCrop = 6,
    kPcPaperType = 7,
    kPcDocumentUnite = 8,
    kPcPageSizeCode = 9,
    kPcCustomPagesize = 10,
    kPcCSPageSizeCode = 11,
    kPcCSProcessMode = 12,
    kPcCSSepaPageSizeCode = 13,
    kPcContinueScan = 14,
    kPcContinueScanForReturnPath = 15,
    kPcAutoScan = 16,
    kPcRPP = 17,
    kPcDestination = 18,
    kPcDocType = 19,
    kPcFirstTimesScanInterval = 20,
    kPcSaveFolder = 21,
    kPcLabels = 22,
    kPcMixedPaperSizeScanWithMultifeed = 23,
    kPcProfileID = 24,
    kPcProfileIcon = 25,
    kPcOspreyContinueScanMode = 26,
    kPcOspreyContinueScanSetting = 27,
    kPcOspreyStartScanSetting = 28,
    kPcSecondTimesScanInterval = 29,
    kPcSettingName = 30,
    kPcTemplateID = 31,
    kPcVIAqCloud = 32,
    kPcHighQualityImage = 33,
    kPcExplanation = 34,
    kPcExtensionAppSettings = 35,
    kPcUserName = 36,
    kPcUserID = 37,
    kPcUserColor = 38,
    kPcHostName = 39,
    kPcSharedFolder = 40,
    kPcService = 41,
    kPcDarkMode = 42,
    kPcCheckGlazePaper = 43,
    kPcAutoName = 44,
    kPcReduceStraightLine = 45,
    kPcContentsCorrectionSetting = 46,
    kPcContentsCorrectionType = 47,
    kPcSNetworkFolderInfo = 48,
    kPcLongPageSizeScan = 49,
    kPcAutoDataSync = 50,
    kPcPaperTiltCorrection = 51,
    kPcFixedPositionUnite = 52,
    kPcDocumentUnitePosition = 53,
    kPcUseAISettings = 54,
    kProfileCommonKeyCount = 55,
};

// Keys of one document type's configuration in a profile's "Configs".
enum ProfileKey : int {
    kPfEScanMode = 0,
    kPfBWBrightnessSetting = 1,
    kPfButtonDefination = 2,
    kPfColorMode = 3,
    kPfDocType = 4,
    kPfDocumentMode = 5,
    kPfFileFormat = 6,
    kPfFileSplit = 7,
    kPfFileNameHead = 8,
    kPfFileNamingMethod = 9,
    kPfKatamukiHosei = 10,
    kPfMMR2 = 11,
    kPfMukiHosei = 12,
    kPfPDFLagOcr = 13,
    kPfPDFSearchable = 14,
    kPfQTbl = 15,
    kPfReduceBleedThrough = 16,
    kPfResolutions = 17,
    kPfSkipBlankPage = 18,
    kPfSplitPageNumber = 19,
    kPfTypFNUseDate = 20,
    kPfTypFNUseTime = 21,
    kPfTypFNUseItem = 22,
    kPfTypFNDateFormat = 23,
    kPfFileIndexDigits = 24,
    kPfUseFileIndexDigits = 25,
    kPfTypFNCustomFormat = 26,
    kPfPaperLagOcr = 27,
    kPfAutoHosei = 28,
    kPfRedEyeHosei = 29,
    kPfFadingHosei = 30,
    kPfSavePassword2 = 31,
    kPfPassword2 = 32,
    kPfWordSettings = 33,
    kPfExcelSettings = 34,
    kPfPowerPointSettings = 35,
    kPfTextOCRMethod = 36,
    kPfDocModeValue = 37,
    kProfileKeyCount = 38,
};

// Keys of a device record.
enum DeviceKey : int {
    kDevDeviceName = 0,
    kDevDeviceSerialNo = 1,
    kDevDeviceType = 2,
    kDevMacAddress = 3,
    kDevFirmwareVersion = 4,
    kDevProfiles = 5,
    kDevPowerOff = 6,
    kDevPowerOffTime = 7,
    kDevBatteryPowerOffTime = 8,
    kDevStartMode = 9,
    kDevCurrentProfileID = 10,
    kDevCreateDate = 11,
    kDevLastConnectMode = 12,
    kDevWifiDisableMode = 13,
    kDevDeviceMode = 14,
    kDevFirmCategory = 15,
    kDevAEDevice = 16,
    kDevSelectUserForTamarack = 17,
    kDevOtherProfilesCount = 18,
    kDevHasLocalHost = 19,
    kDevProfileOrderUpdate = 20,
    kDevNPSupportSearchPDF = 21,
    kDevModelColor = 22,
    kDevSupportLongPage = 23,
    kDeviceKeyCount = 24,
};

// Document types of a profile configuration.
enum DocType : int { kDocDocument = 1, kDocCard = 2, kDocReceipt = 3, kDocPhoto = 4 };

// Destinations of a profile.
enum Destination : int { kDestLocal = 0, kDestCloud = 3, kDestNetworkFolder = 4 };

QString getCommonKeyString(int index);
QString getProfileCommonKeyString(int index);
QString getProfileKeyString(int index);
QString getDeviceKeyString(int index);
QString getDeviceProfileKeyString(int index); // 0 "ID", 1 "LCDDisplay"
QString getDocTypeKeyString(int docType);     // 1-4
QString getReceiptSettingKeyString(int index);
QString getFolderKeyString(int index);
QString getOCRLangKeyString(int index);
QString getTaxSettingsKeyString(int index);
QString getAppKeyString(int index);
QString getTypFNUseItemKeyString(int index);
QString getTypFNUseItemBusinessCardKeyString(int index);
QString getTypFNUseItemReceiptKeyString(int index);
QString getWordSettingKeyString(int index);
QString getExcelSettingKeyString(int index);
QString getPowerPointSettingKeyString(int index);

inline constexpr int kTypFNItemCount = 12;
inline constexpr int kWordSettingCount = 9;
inline constexpr int kExcelSettingCount = 5;
inline constexpr int kPowerPointSettingCount = 7;
inline constexpr int kTaxRowCount = 5;

// Short forms of the lookups for the store's own code.
inline QString pkey(int index) {
    return getProfileCommonKeyString(index);
}
inline QString fkey(int index) {
    return getProfileKeyString(index);
}
inline QString dkey(int index) {
    return getDeviceKeyString(index);
}
inline QString str(const char* text) {
    return QString::fromLatin1(text);
}

// Colour numbers 1-8 and their texts: any number outside 2-8 gives the first colour, any text
// outside the table the number 1.
QString convertColor(int color);
int convertScannerColor(const QString& color);

// Keys of the home-setting file and its records that no table holds.
namespace key {
inline constexpr char kVersion[] = "Version";
inline constexpr char kModify[] = "Modify";
inline constexpr char kProfileVersion[] = "ProfileVersion";
inline constexpr char kCommon[] = "Common";
inline constexpr char kProfiles[] = "Profiles";
inline constexpr char kDevices[] = "Devices";
inline constexpr char kConfigs[] = "Configs";
inline constexpr char kQCloudCommon[] = "QCloudCommon";
inline constexpr char kSupportDevice[] = "SupportDevice";
inline constexpr char kUser[] = "User";
inline constexpr char kPassword[] = "Password";
inline constexpr char kDomain[] = "Domain";
inline constexpr char kDevProfileID[] = "ID";
inline constexpr char kDevProfileLCD[] = "LCDDisplay";
inline constexpr char kAllLocalProfiles[] = "AllLocalProfiles";
inline constexpr char kScanStatus[] = "ScanStatus";
inline constexpr char kScanProfile[] = "ScanProfile";
inline constexpr char kProfileName[] = "ProfileName";
inline constexpr char kSaveFolderOut[] = "SaveFolder";
} // namespace key

} // namespace qv::config
