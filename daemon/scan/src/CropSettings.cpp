/*
 * Turns the property list meant for the scanner into the settings of the crop process. A first
 * pass copies property values by their number; the fields that depend on several properties are
 * worked out after it, since the list may come in any order. The profile and the caller's inputs
 * then settle continuing, unit processing and searchable PDF. setCropModeForQVCrop later adjusts
 * the same struct once a crop mode has been chosen.
 */
#include "CropSettings.h"

#include "ScanModels.h"
#include "ScanSettingsKeys.h"

#include <algorithm>

namespace qv::resident::scan {

namespace {

// 40 to 149 without 50 to 52: 45 is an overhead model, 51 and 150 are not.
bool isOverheadModel(int t) {
    return t >= 40 && t <= 149 && (t < 50 || t > 52);
}

// The compression rate of the JPEG quality byte, from the table.
int compressRateOf(uint8_t quality) {
    // Four byte values have a rate of their own and any other falls to rate 3, so 0x80 gives 389
    // and 0xFF gives 0. A key missing from the table would also give 0 without any error, so the
    // names here and in getCompressRateInfo must match.
    const char* key = quality == 0x33   ? "Compress Rate 1"
                      : quality == 0x66 ? "Compress Rate 2"
                      : quality == 0xCC ? "Compress Rate 4"
                      : quality == 0xFF ? "Compress Rate 5"
                                        : "Compress Rate 3";
    return getCompressRateInfo().value(QLatin1String(key)).toInt();
}

} // namespace

QVariantMap getCompressRateInfo() {
    return {{QStringLiteral("Compress Rate 1"), 788},
            {QStringLiteral("Compress Rate 2"), 450},
            {QStringLiteral("Compress Rate 3"), 389},
            {QStringLiteral("Compress Rate 4"), 286},
            {QStringLiteral("Compress Rate 5"), 0}};
}

CropScanningSettings setScanningSettingsForQVCrop(const PropertyList& props, uint8_t count,
                                                  const QVariantMap& scanSettings,
                                                  const CropSettingsInputs& in) {
    CropScanningSettings c;
    const bool overhead = isOverheadModel(in.hardwareType);
    // Bounded by both the given count and the real list size, so too large a count cannot read
    // past the end. A property that is absent leaves its field at 0, and a repeated one takes the
    // last value.
    for (uint8_t i = 0; i < count && i < props.size(); ++i) {
        const device::QV_PROPVALUE& v = props[i].value;
        // The first byte serves the one-byte properties; page sizes, the size code and multi-feed
        // are wider and read through get with their own type.
        const int byte = v.scalar[0];
        switch (props[i].id) {
        case 1:
            c.iScanMode = byte == 3 ? 1 : 2;
            break;
        case 4:
            c.iPageSizeCode = v.get<uint16_t>();
            break;
        case 5:
            c.dPageSizeWidth = v.get<double>();
            break;
        case 6:
            c.dPageSizeHeight = v.get<double>();
            break;
        case 8:
            c.iMultiFeed = v.get<uint16_t>();
            break;
        case 11:
            c.iColorMode = byte + 1;
            break;
        case 12:
            c.iMonoLevel = byte;
            break;
        case 13:
            c.iMojikukiri = byte;
            break;
        case 14:
            c.iBlankSkip = byte;
            break;
        case 15:
            c.iKatamukihosei = byte;
            break;
        case 16:
            c.iIsDoMukihosei = byte;
            break;
        case 17:
            c.iSenmeiHosei = byte;
            break;
        case 18:
            c.iReduceBleedThrough = byte;
            break;
        case 19:
            c.iDarkMode = byte;
            break;
        case 20:
            c.iContentsCorrection = byte;
            break;
        case 21:
            c.iFileFormat = byte;
            break;
        case 24:
            c.iCompressQTbl = compressRateOf(uint8_t(byte));
            break;
        case 38:
            c.iResolution = byte;
            break;
        case 40:
            c.iCMCompressQTbl = byte;
            break;
        case 41:
            c.iCardMode = byte;
            break;
        case 42:
            c.iMultiCrop = byte;
            break;
        case 43:
            c.iPaperType = byte;
            break;
        case 44:
            c.iBookDivideType = byte;
            break;
        case 45:
            // Both pre-corrections are kept for overhead models alone; elsewhere they are 0
            // whatever was sent.
            c.iMultiPreCorrection = overhead ? byte : 0;
            break;
        case 46:
            c.iBookPreCorrection = overhead ? byte : 0;
            break;
        case 47:
            c.iStartScanSetting = byte;
            break;
        case 48:
            c.iStartScanTime = byte;
            break;
        case 49:
            c.iContinueScanSetting = byte;
            break;
        case 50:
            c.iContinueScanMode = byte;
            break;
        case 51:
            c.iContinueScanTime = byte;
            break;
        case 53:
            c.iMukihoseiMode = byte;
            break;
        case 54:
            c.iDocuniteMode = byte;
            break;
        default:
            break;
        }
    }
    // A book is not turned upright on the overhead scanner.
    if (overhead && c.iPaperType == 2) c.iIsDoMukihosei = 0;
    // Books use modes 2 to 4 by their divide type: 1 gives 3, 2 gives 4, and the rest give 2.
    // Other paper gives 1 with multi-crop on and 0 without.
    if (c.iPaperType == 2)
        c.iCropModeForPlist = c.iBookDivideType == 2 ? 4 : c.iBookDivideType == 1 ? 3 : 2;
    else
        c.iCropModeForPlist = c.iMultiCrop == 1 ? 1 : 0;
    // Here 3 stands for a book to confirm, 2 for multi-crop and 1 for paper type 0. Contents
    // correction 1 applies to paper type 1, 2 to books and 3 to both, so a book with value 1 is
    // not corrected. Other models leave both fields at 0.
    if (overhead) {
        if (c.iPaperType == 2) {
            if (c.iBookPreCorrection == 1) c.iConfirmWindowStatus = 3;
            if (c.iContentsCorrection == 2 || c.iContentsCorrection == 3) c.iDoContentsCorrection = 1;
        } else if (c.iPaperType == 0) {
            c.iConfirmWindowStatus = 1;
        } else if (c.iPaperType == 1) {
            if (c.iMultiPreCorrection == 1) c.iConfirmWindowStatus = 2;
            if (c.iContentsCorrection == 1 || c.iContentsCorrection == 3) c.iDoContentsCorrection = 1;
        }
    }
    const ScanSettingsView s(scanSettings);
    const int continueScan = s.common(kPcContinueScan);
    // Mobile models have a continue field of their own and leave iContinueScan at 0. On the others
    // a book mode scan continues whatever the profile says.
    if (isMobileGroup(in.hardwareType))
        c.iContinue4Finch = continueScan;
    else
        c.iContinueScan = in.bookModeScan ? 1 : continueScan;
    if (in.unitSettings) {
        c.iUintProcessMode = (*in.unitSettings)[0];
        // Process mode 1 takes the first page size and any other mode the second: {1, 3, 4} gives
        // 3 and {0, 3, 4} gives 4.
        c.iUintProcessPageSize = c.iUintProcessMode == 1 ? (*in.unitSettings)[1] : (*in.unitSettings)[2];
    }
    const int d = s.docType();
    // Document type 0, and type 1 with profile file formats 7 to 9, get no searchable PDF;
    // otherwise the profile decides.
    if (d == 0 || (d == 1 && (s.value(1, kPfFileFormat) >= 7 && s.value(1, kPfFileFormat) <= 9)))
        c.iIsDoSearchablePDF = 0;
    else
        c.iIsDoSearchablePDF = s.value(d, kPfPDFSearchable);
    // Has to come last, because it overrides the profile's choice.
    if (c.iFileFormat == 2 || in.languagePackageErrorShown) c.iIsDoSearchablePDF = 0;
    return c;
}

// Switches one pre-correction on and the other off, so the two are not both set afterwards. The
// plist mode follows the same numbering as in setScanningSettingsForQVCrop: book mode with divide
// type 1 gives 3.
void setCropModeForQVCrop(CropScanningSettings* c, int mode) {
    if (mode == 1) {
        if (c->iContentsCorrection == 2 || c->iContentsCorrection == 3) c->iDoContentsCorrection = 1;
        c->iBookPreCorrection = 1;
        c->iMultiPreCorrection = 0;
        c->iCropModeForPlist = c->iBookDivideType == 2 ? 4 : c->iBookDivideType == 1 ? 3 : 2;
    } else if (mode == 0) {
        if (c->iContentsCorrection == 1 || c->iContentsCorrection == 3) c->iDoContentsCorrection = 1;
        c->iMultiPreCorrection = 1;
        c->iBookPreCorrection = 0;
        c->iCropModeForPlist = c->iMultiCrop == 1 ? 1 : 0;
    }
}

uint32_t getLastScanType(int t, uint32_t lastScanType, int scanMode) {
    if (isMobileGroup(t) || isOverheadModel(t)) return 2;
    // The clamp keeps a negative scan mode from wrapping around: -1 would become 4294967295 as an
    // unsigned number, and here it gives 0.
    return lastScanType != 0 ? lastScanType : uint32_t(std::max(0, scanMode));
}

bool isResolutionBeExcellentForScan(const QVariantMap& scanSettings) {
    const ScanSettingsView s(scanSettings);
    const int d = s.docType();
    if (d != 0) return s.value(d, kPfResolutions) == 4;
    // With no document type set, one of the types 1 to 4 at code 4 is enough.
    for (int t = 1; t <= 4; ++t)
        if (s.value(t, kPfResolutions) == 4) return true;
    return false;
}

} // namespace qv::resident::scan
