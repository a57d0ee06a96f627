// Internal steps of the blank-page plug-in, reached by its tests.
#pragma once

#include <qv/blankpage/DetectBlankPage.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace blank {

inline constexpr const char* kIniFileName = "ZarnDetectBlankPage.plist";
inline constexpr const char* kIniAppCommon = "COMMON";
inline constexpr const char* kIniKeyLogMode = "LogMode";
inline constexpr const char* kIniKeyLegacy = "Legacy";
inline constexpr const char* kLogFile = "ZarnDetectBlankPage.log";

enum : int { kLogError = 1, kLogSummary = 4, kLogTrace = 64 };

void BlankPageLogInit();
// The attribute lets the compiler check the arguments from the third parameter on against the
// format in the second.
void BlankPageLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void BlankPageLogV(int level, const char* format, va_list args);
std::string BlankPageLogPath();

// Library binding: 0, 55, 129 or -1; and -1 or 0.
int LoadHelperLibrary();
void FreeHelperLibrary();
int LoadZarnShare();
void FreeZarnShare();
bool IsInitialised();
// Initialises from `folder` (the plug-in's own folder when empty).
int InitializeAt(const std::string& folder);

// Reduction to at most 150 dpi; false (and no buffer) when not reduced.
bool DownSample(const ZarnImageInfo& in, ZarnImageInfo& out);
// Both ends are inclusive, so the width is right - left + 1.
struct Margins {
    int left, top, right, bottom;
};
// The judged rectangle {left, top, right, bottom} (inclusive) of a page at `resolution`.
Margins GetValidPixelArea(int width, int height, int resolution);

// Work record of the back-side edge counts.
struct INHERIT_INF {
    // Plain data with borrowed pointers: the record has no destructor that frees pixels, so the
    // image must outlive it.
    int errorCode = 0;
    // Horizontal resolution divided by 25, e.g. 8 at 200 dpi; it sets the sampling step and scales
    // the allowance of marks.
    int pixelsPerMm = 0;
    // A sample counts as a mark when a neighbour is brighter by more than this.
    int edgeThreshold = 0;
    uint8_t* image = nullptr;
    int rowBytes = 0, width = 0, height = 0, size = 0;
    int xResolution = 0, yResolution = 0, bits = 8;
    int left = 0, top = 0, right = 0, bottom = 0;
    // Points into `image` at (left, top); it is not a buffer of its own.
    uint8_t* region = nullptr;
    int regionWidth = 0, regionHeight = 0;
    // Inclusive and relative to `region`, so they are regionWidth - 1 and regionHeight - 1.
    int lastColumn = 0, lastRow = 0;
    int callerOwned = 1;
};
// The pointer type picks the overload below: INHERIT_INF2 selects the count that skips the
// margins, INHERIT_INF the one that covers the whole region.
struct INHERIT_INF2 : INHERIT_INF {
    // Multiplies the distance to the compared neighbours; 2.0 when the option asks for double
    // distance.
    double distanceFactor = 1.0;
};
// Returns 1 for white and 0 for not white; a region too thin to sample gives 0.
int img_gray2mono_imgall_uragami(uint8_t* region, int rowBytes, int width, int height, int size, int xRes,
                                 int yRes, int firstColumn, int firstRow, int lastColumn, int lastRow,
                                 int allowedMarks, INHERIT_INF* work);
int img_gray2mono_imgall_uragami(uint8_t* region, int rowBytes, int width, int height, int size, int xRes,
                                 int yRes, int firstColumn, int firstRow, int lastColumn, int lastRow,
                                 int allowedMarks, INHERIT_INF2* work);
// `weakCount` may be null; otherwise it is read as a running total and written back, so it must be
// initialised before the first call.
int img_gray2mono_imgall_uragami3(uint8_t* region, int rowBytes, int width, int height, int size, int xRes,
                                  int yRes, int firstColumn, int firstRow, int lastColumn, int lastRow,
                                  int allowedMarks, INHERIT_INF2* work, unsigned* weakCount,
                                  int sensitivityType);
// A mask byte of 0 is a dark pixel. `band` is the border width in pixels, and corner pixels count
// once.
int Count_Page_Edge_Black(const uint8_t* mask, int band, int height, int width);
void img_hist_make(const KELVAIMG* image, double hist[256]);
void img_hist_bw(const double hist[256], uint8_t* level);

// White-page indicator: 0 none, 1 the face, 2 the back. 0 done, -1 out of memory.
int ShowThroughDelBlankPage(ZarnImageInfo* face, ZarnImageInfo* back, ZarnImageInfo* out, bool copy,
                            int reference, int filterSize, int* indicator);

// The statistical look at a whole grey page.
struct Thresholds {
    // Edge limits are percentages of pixels and coverages are fractions from 0 to 1, so 0.8 and
    // 0.98 are on different scales.
    int gateMaxHistWidth = 20;
    double gateMaxEntropy = 3.0;
    double gateMaxEdge = 0.8;
    uint8_t whiteLevel = 240;
    double whiteCoverage = 0.98;
    double monoMaxStd = 4.0;
    double monoMaxEntropy = 2.5;
    double monoMaxEdge = 0.3;
    int contentHistWidth = 30;
    double contentEntropy = 3.5;
    double contentEdge = 1.0;
    double contentLaplace = 8.0;
    double marginRatio = 0.06;
    double roiRatio = 0.9;
};
struct ROI {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
};
// When an early test decides, the measures not yet taken stay 0, so read them together with
// `reason`.
struct JudgeResult {
    bool blank = false;
    std::string reason;
    double stddev = 0, entropy = 0, edgeDensity = 0, laplaceVar = 0;
    int histWidth = 0;
};
using Bytes = std::vector<uint8_t>;
// Throws std::runtime_error unless the depth is 8.
JudgeResult judgeKELVAIMG(const KELVAIMG& image);
JudgeResult judge_gray_image(const Bytes& pixels, int width, int height, const Thresholds& t);
double calc_stddev(const Bytes& v);
int hist_width(const Bytes& v);
double entropy_value(const Bytes& v);
double edge_density(const Bytes& v, int width, int height);
double laplace_variance(const Bytes& v, int width, int height);
bool allow_big_dust_gate(const Bytes& v, int width, int height, int darkLevel, double maxDark,
                         double maxBlob);
double white_coverage(const Bytes& v, int rowLength, const ROI& roi, int level);
int percentile_from_hist(const Bytes& v, double fraction);
void extractGray(const KELVAIMG& image, Bytes& out);

} // namespace blank
