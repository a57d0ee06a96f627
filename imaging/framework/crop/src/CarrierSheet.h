// Whether the top of a fed page shows the printed header of a carrier sheet (a band of black and white
// bars across the sheet and a short vertical line at one end), which kind, and on which side the line
// stands.
#pragma once

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

#include <cstdint>

namespace qvfw::crop {

// Result codes of the inner tests.
enum : int32_t {
    kCsNot = 0,
    kCsFound = 1,
    kCsErrMemory = -1002,
    kCsErrImage = 1004, // no pixels, or a depth other than 8, 24 or 32
};
// Kinds written by QvSvcIsCarrierSheet (QvSvcPipeline.h).
enum : int32_t { kCsTypeNone = 0, kCsTypeSheet = 1, kCsTypeSmall = 2, kCsTypeBooklet = 3 };
// Side of the vertical line.
enum : int32_t { kCsSideLeft = 1, kCsSideRight = 2 };

// One integer of the carrier-sheet settings (the preference domain "<suite>.KELVAUNISET", by key);
// the default when the section or key is missing or the value is not a number.
int32_t getPrivateProfileInt_UNITE(const char* section, const char* key, int32_t def);
int32_t getKELVAUNISET_INIParam(const char* section, const char* key);

// Rows smoothed along the row, each channel by itself; a null band means the whole image.
struct SmoothBand {
    int32_t top, bottom, left, right;
};
int32_t getSmoothImage(const KELVAIMG* src, KELVAIMG* dst, const SmoothBand* band);
void freeSmoothImage(KELVAIMG* img);
// Sets the bits of the zero-filled 1-bit dst where the grey of src is at or below the threshold over
// rect (left, top, right, bottom): ends exclusive for depth 8, inclusive for 24 and 32.
struct ARECT2 {
    int32_t left, top, right, bottom;
};
void MarkCropToMono(const KELVAIMG* src, KELVAIMG* dst, int32_t threshold, const ARECT2* rect);
// The same with each byte first mapped through the 256-entry tone table; ends exclusive at every depth.
void MarkCropToMonoEx(const KELVAIMG* src, KELVAIMG* dst, int32_t threshold, const ARECT2* rect,
                      const uint8_t* toneTable);

int32_t kelvaunite_isCarrierSheetNewEx(KELVAIMG* img, int32_t* sizeOut, int32_t* codeOut, int32_t* sideOut);
int32_t kelvaunite_isCarrierSheet(KELVAIMG* img, int32_t* sizeOut, int32_t* codeOut);
int32_t isCarrierSheetFirstStep(const KELVAIMG* band);
int32_t isCarrierSheetSecondStep(const KELVAIMG* band);
bool checkBWRect(const KELVAIMG* strip);
int32_t kelvaunite_isCarrierSheetType(const KELVAIMG* img);
// Length class of the page; also shortens img to the content of its class.
int32_t changeCSPaperSize(KELVAIMG* img);
int32_t kelvaunite_isBookletCarrierSheet(KELVAIMG* img, int32_t* sizeOut, int32_t* codeOut,
                                         const int32_t* processMode, void* spare);
int32_t isBookletCarrierSheetFirstStep(const KELVAIMG* band);
int32_t isBookletCarrierSheetSecondStep(const KELVAIMG* band);
bool checkBWRect_BCS(const KELVAIMG* strip);

// The grey threshold last read by the standard bar test.
extern constinit thread_local int32_t SIKII;

} // namespace qvfw::crop
