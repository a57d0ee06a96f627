#pragma once

// The crop process's settings of a scan, taken from the property list sent to the scanner and the
// scan's profile, the crop mode chosen afterwards, and a few small answers the run and its windows
// ask about the scan: the compression rates, the scan type, the excellent resolution.

#include "PropertyArray.h"

#include <QVariantMap>

#include <array>
#include <optional>

namespace qv::resident::scan {

struct CropScanningSettings {
    int iCMCompressQTbl = 0, iCardMode = 0, iColorMode = 0, iCompressQTbl = 0, iFileFormat = 0;
    int iMojikukiri = 0, iMonoLevel = 0, iPageSizeCode = 0, iResolution = 0, iScanMode = 0;
    int iKatamukihosei = 0;
    double dPageSizeHeight = 0, dPageSizeWidth = 0;
    int iIsDoMukihosei = 0, iIsDoMarkerOCR = 0, iIsDoSearchablePDF = 0, iOCRLanguageID = 0, iResourceID = 0;
    bool bIsEnglishVersion = false;
    int iOCRMode = 0, iSearchablePDFMode = 0, iPageSplitCnt = 0, iPageCntSplit = 0, iContinueScan = 0;
    int iContinue4Finch = 0, iPaperType = 0, iBookDivideType = 0, iMultiPreCorrection = 0, iMultiCrop = 0;
    int iBookPreCorrection = 0, iStartScanSetting = 0, iStartScanTime = 0, iContinueScanSetting = 0;
    int iContinueScanMode = 0, iContinueScanTime = 0, iCropModeForPlist = 0, iConfirmWindowStatus = 0;
    int iSeletedOrganize = 0, iDarkMode = 0, iContentsCorrection = 0, iMukihoseiMode = 0, iDocuniteMode = 0;
    int iBlankSkip = 0, iUintProcessMode = 0, iReduceBleedThrough = 0, iMultiFeed = 0;
    int iUintProcessPageSize = 0, iSenmeiHosei = 0, iLargeCutMode = 0, iDoContentsCorrection = 0, iRename = 0;
};

struct CropSettingsInputs {
    int hardwareType = 0;
    bool bookModeScan = false;
    // The unit settings 0, 3 and 4 (process mode, its page sizes); nullopt when they cannot be read.
    std::optional<std::array<int, 3>> unitSettings;
    bool languagePackageErrorShown = false; // a base or language package error was shown this run
};

// The compression rates by their names ("Compress Rate 1" to "Compress Rate 5").
QVariantMap getCompressRateInfo();

// The crop settings of a scan from its properties and its scan settings.
CropScanningSettings setScanningSettingsForQVCrop(const PropertyList& props, uint8_t count,
                                                  const QVariantMap& scanSettings,
                                                  const CropSettingsInputs& in);

// The crop mode chosen after the scan: 0 multi-crop, 1 book correction; other modes change nothing.
void setCropModeForQVCrop(CropScanningSettings* settings, int mode);

// The scan type the crop process and the windows use: 2 for the mobile and overhead models,
// otherwise the last scan type, or the settings' scan mode when that is 0.
uint32_t getLastScanType(int hardwareType, uint32_t lastScanType, int scanMode);

// Whether the scan uses the excellent resolution (code 4) for its document type, or for any type
// when it has none.
bool isResolutionBeExcellentForScan(const QVariantMap& scanSettings);

} // namespace qv::resident::scan
