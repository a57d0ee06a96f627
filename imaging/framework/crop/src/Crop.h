// Page judgements and turns of the framework: quarter turns of plain bitmaps, rotation and skew of a
// page, the colour-mode and blank-page judgements, sharpening and grey adjustment, and the debug BMP
// files. Shared by the framework's units and its tests.
#pragma once

#include <qv/pixel/ImageRecords.h>

#include <cstdint>

namespace qvfw {

// ---- Quarter turns (24- and 32-bit pixels are moved; other depths get a described, empty block) ----
// Each returns the handle of dst's new pixels (owned by the caller), or null.
char** pv_integrot(ABITMAP* dst, const ABITMAP* src, int64_t angle);
char** pv_integrot90(ABITMAP* dst, const ABITMAP* src);
char** pv_integrot180(ABITMAP* dst, const ABITMAP* src);
char** pv_integrot270(ABITMAP* dst, const ABITMAP* src);

// ---- Rotation and skew of a page ----
OSErr QDRotate(QVIMG* image, ImageDescriptionExHandle desc, QVIMG** out, double angleDegrees);
OSErr QDRotate_f(QVIMG* image, ImageDescriptionExHandle desc, QVIMG** out, double angleDegrees);
OSErr QDNeedKatamuki(QVIMG* image, ImageDescriptionExHandle desc, double* angleDegrees,
                     uint8_t* deskewWanted);

// ---- Colour mode: 32 colour, 8 grey, 1 black and white ----
struct KELVADOptG {
    int32_t a3FacingPage;
    int32_t reserved[7];
};
enum { kColorDotPlain = 0, kColorDotCIS = 16, kColorDot3CIS = 17 };
int32_t QDGetColorMode(QVIMG* colour, ImageDescriptionExHandle colourDesc, QVIMG* grey,
                       ImageDescriptionExHandle greyDesc, int32_t a3Mode, int32_t dotMode, int32_t level);
int32_t KelvaGetBestDepth(const KELVAIMG* colour, const int32_t* level);
int32_t KelvaGetBestDepthEx(const KELVAIMG* colour, const int32_t* level, const KELVAIMG* grey,
                            KELVADOptG option);
int32_t KelvaGetBestDepthEx2(const KELVAIMG* colour, int64_t flags, int32_t reserved, const KELVAIMG* grey,
                             KELVADOptG option);
int32_t JudgeMonoOrColor(const KELVAIMG* img, int32_t minSize, int32_t chromaThreshold, int32_t dotMode,
                         int32_t* result);
int32_t JudgeMonoOrGray(const KELVAIMG* grey, KELVADOptG option, int32_t* result);
int32_t QDGray2Mono(QVIMG* grey, ImageDescriptionExHandle desc, QVIMG** out, int32_t darkLevel,
                    int32_t* converterResult);
int32_t QDGray2TimeScale(QVIMG* grey, ImageDescriptionExHandle desc, QVIMG** out, int32_t* converterResult);

// ---- Blank page: 1 blank, 0 not blank, -1003 not an 8-bit page, -1002 out of memory ----
struct KELVAJDGWP_OPTION {
    uint8_t isCarrierSheet;
    uint8_t reserved1[3];
    int32_t carrierSheetMode;
    int32_t reserved2[6];
};
int32_t KelvaJugWhitePaper(const KELVAIMG* img, const int32_t* level, void* reserved);
int32_t KelvaJugWhitePaper2(const KELVAIMG* img, const int32_t* level, void* reserved1, void* reserved2,
                            const uint8_t* doubleDistance);
int32_t KelvaJugWhitePaper3(const KELVAIMG* img, const int32_t* level, void* reserved1, void* reserved2,
                            const KELVAJDGWP_OPTION* option, uint32_t* index);
int32_t QDIsWhitePage(QVIMG* image, ImageDescriptionExHandle desc, int32_t lengthLimit, uint32_t* index,
                      uint8_t trimFlag, int32_t mode, int32_t carrierSheetMode);

// ---- Sharpening and grey adjustment ----
struct USMOptions {
    int32_t reserved;
    int32_t strength; // percent
};
int32_t QvSvcDoUSM2_Dazu(QVIMG* image, ImageDescriptionExHandle desc, void* reserved,
                         uint8_t classicSharpness, const USMOptions* options);
int32_t QvSvcDoUSM2(QVIMG* image, ImageDescriptionExHandle desc, void* reserved, const USMOptions* options);
bool DoUSM_NORMAL(KELVAIMG* page, const KELVAIMG* pageInfo, void* reserved, const USMOptions* options);
bool DoUSM2(KELVAIMG* page, const KELVAIMG* pageInfo);
bool DoUSM_BW(uint8_t* pixels, uint8_t blackLevel, uint8_t whiteLevel, uint8_t darkenStep, KELVAIMG page);

// ---- Debug BMP files: 1 on success, 0 on failure ----
int32_t BmpWrite(const KELVAIMG* img, const char* path);
int32_t BmpRead(KELVAIMG* img, const char* path);

} // namespace qvfw
