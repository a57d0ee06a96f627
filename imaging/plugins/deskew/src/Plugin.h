// The plug-in's glue between the image-unit records and the crop engine, and its library operations.
#pragma once

#include "CropEngine.h"

#include <qv/deskew/DeskewCropping.h>

#include <string>

namespace zarncrop {

// Argument handed unchanged to the output-image callback.
struct ZarnCropNotifyImageArg {
    uint32_t uMaxWidth;    // 0 = no limit
    uint32_t uMaxHeight;   // 0 = no limit
    int32_t nMinRateLevel; // negative = no rate check
    int32_t nOrgWidth;
    int32_t nOrgHeight;
};

// Result codes of the plug-in's own steps.
enum : int {
    kPageNoPixels = 51,
    kAdvancedUnsupported = 59, // the advanced engine is not part of this build
    kRefusedRecordBase = 2058, // a crop-engine code e other than -1 and -5 becomes e + 2058
};

bool IsInitialised();
// The folder the primitive library is loaded from: $QV_LIBRARY_DIR when set, else `pluginFolder`.
std::string LibraryFolder(const std::string& pluginFolder);
// The 1034-byte gamma send-data block built by the initialisation.
const uint8_t* GammaPattern();

int CropPage(ZarnPageInfo* page, int kind, const char* device, int, int, bool* tab, int minRateLevel,
             int force, ZarnImageInfo* image);
int AdvancedCropPage(ZarnPageInfo* page, int kind, int, int, bool* tab, int minRateLevel,
                     ZarnImageInfo* image);
int CropPageMain(ZarnPageInfo* page, const char* device, int, int, WOLM_S_IMAGEINFO_EX in,
                 WOLM_S_IMAGEINFO_EX& out, ZarnCropNotifyImageArg argument, int kind, int offset, int,
                 bool keepInput, int, int, int fullAnalysis, bool* tab, int*);
bool IsA3Scanner(const char* device);
int NotifyOutImgInfo(WOLM_S_IMAGEINFO_EX* out, void* argument);
int GetCroppedSizeMinRate(int level);
int CropImageFixedSize(ZarnImageInfo* image, unsigned rows, unsigned columns);
void SetWOLMCrpParam(WOLM_CRP_S_CRPALL* request, int kind, const ZarnPageInfo* page, const char* device);
void SetWOLMCrpWBParam(WOLM_CRPWB_S_CRPALL* request, const ZarnPageInfo* page, int a, int b);
void SetWOLMImageInfoFromZarnImageInfo(WOLM_S_IMAGEINFO_EX* out, const ZarnImageInfo* in);
void SetZarnImageInfoFromWOLMImageInfo(ZarnImageInfo* out, const WOLM_S_IMAGEINFO_EX* in);
int ZarnCommonConvertToPixel(int hundredthsMm, int dpi);
ZarnImageInfo CreateKELVAIMGToZarnImageInfo(KELVAIMG image);

// Bytes 6 (format) and 7 (border margin) of the image-unit record.
void SetFormatAndMargin(ZarnImageInfo* image, uint8_t format, uint8_t margin);
uint8_t Margin(const ZarnImageInfo* image);

} // namespace zarncrop
