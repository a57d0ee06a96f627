// The crop engine: records, process-wide state and the operations of its steps. Points are (column,
// row) with rows counted downward; lines are held in the upward frame (ordinate = -row) as arrays of
// four in the order left, bottom, right, top.
#pragma once

#include <qv/pixel/ImageRecords.h>
#include <qv/pixel/Primitives.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarncrop {

// The engine's simple image record (the same 56-byte layout as the framework's).
using KelvaImage = KELVAIMG;

// Engine results.
enum : int {
    kCropOk = 0,
    kCropNoMemory = -1,
    kCropBadParam = -2,
    kCropNoDocument = -5,
    kDocNotFound = 33028,  // the analysis located no document
    kRotateFailed = 33025, // the final rotation primitive failed
    kOutputTooSmall = 32770,
    kOutputBelowRate = 54,
};

// Input and output image record of the engine (80 bytes).
struct WOLM_S_IMAGEINFO_EX {
    int32_t uSize;
    uint8_t reserved4[4];
    uint8_t* pbyData;
    int32_t nColorKind; // 0 bilevel, 1 grey, 2 colour
    int32_t nBitCount;
    int32_t nColorLayout; // colour: 1 or 6
    int32_t nWidth;
    int32_t nHeight;
    int32_t nRowBytes;
    int32_t nImageSize;
    int32_t nXResolution;
    int32_t nYResolution;
    uint8_t reserved52[16];
    int32_t nBackingWhite; // 0 dark backing, 1 white backing
    uint8_t reserved72[8];
};
static_assert(sizeof(WOLM_S_IMAGEINFO_EX) == 80);
static_assert(offsetof(WOLM_S_IMAGEINFO_EX, nBackingWhite) == 68);

using NotifyOutImg = int (*)(WOLM_S_IMAGEINFO_EX* out, void* argument);

// The crop request (96 bytes).
struct WOLM_CRP_S_CRPALL {
    int32_t uSize;
    uint32_t uFunction; // bit 0 tabs and auxiliary edges, bit 1 punch holes
    uint16_t wReserved8;
    uint16_t wZero;
    uint32_t uPunchFill;
    uint8_t bThinGrayZone;
    uint8_t reserved17;
    int16_t nGrayZone;  // tenths of a millimetre, -1 = default
    int16_t nBottomCut; // tenths of a millimetre, -1 = default
    uint16_t wReserved22;
    uint8_t reserved24[2];
    char szDevice[38];
    NotifyOutImg pfnNotifyOutImg;
    uint8_t bySendKind;
    uint8_t reserved73[7];
    const uint8_t* pSendData;
    uint8_t reserved88[8];
};
static_assert(sizeof(WOLM_CRP_S_CRPALL) == 96);
static_assert(offsetof(WOLM_CRP_S_CRPALL, szDevice) == 26);
static_assert(offsetof(WOLM_CRP_S_CRPALL, pfnNotifyOutImg) == 64);
static_assert(offsetof(WOLM_CRP_S_CRPALL, pSendData) == 80);

// Edge offsets in tenths of a millimetre: left, bottom, right, top; positive moves inward.
struct WOLM_CRP_S_OFFSET_VALUE {
    int16_t offsets[4];
};

struct WOLM_CRP_S_CRPALL2 {
    WOLM_CRP_S_CRPALL request;
    WOLM_CRP_S_OFFSET_VALUE offset;
};
static_assert(sizeof(WOLM_CRP_S_CRPALL2) == 104);

// White-background request: filled by the plug-in, not used by the engine (104 bytes).
struct WOLM_CRPWB_S_CRPALL {
    int32_t uSize;
    uint8_t bytes[100];
};
static_assert(sizeof(WOLM_CRPWB_S_CRPALL) == 104);

struct tagPOINT {
    int64_t x;
    int64_t y;
};

struct WOLM_CRP_S_PAPER_LAYOUT {
    double dblAngle; // degrees
    tagPOINT ptUpperLeft;
    tagPOINT ptUpperRight;
    tagPOINT ptLowerLeft;
    tagPOINT ptLowerRight;
    int32_t nLayoutWidth;
    int32_t nLayoutHeight;
};
static_assert(sizeof(WOLM_CRP_S_PAPER_LAYOUT) == 80);

struct tagRECT {
    int64_t left, top, right, bottom;
};

// One straight document edge: Y = dblA x + dblB, or x = dblX when vertical.
struct _STRTLINE {
    double dblA = 0;
    double dblB = 0;
    bool bVertical = false;
    double dblX = 0;
};

struct _ACCPT {
    double dblX, dblY;
};

struct _SINCOS {
    double dblSin, dblCos;
};

struct _CHKTABPRM {
    uint32_t* puAve;
    int32_t* pnGrad;
    int32_t nLength;
    _STRTLINE* pLines;
    _STRTLINE* pAuxLines;
};

// ---- Process-wide engine state ----
struct EngineState {
    int32_t gnEdgeGrad = 4096;
    uint32_t guBGLvl = 16384;
    uint32_t guBGLvlInv = 49152;
    double gdblGrayZone = 0;
    double gd1mm = 0;
    bool gbInv = false;
    bool gbLowReso = false;
    uint8_t gbyLUT4InvXf[256] = {};
    _SINCOS* gpSinCos = nullptr;
    int32_t gnLayoutW = -1, gnLayoutH = -1;
    bool gbDoubtL = false, gbDoubtR = false, gbDoubtT = false, gbDoubtB = false;
    bool gbHWEdgeDetection = false;
    uint32_t guBGLvlHW = 10240;
    int32_t gnVerticalNoiseW = 8;
};
EngineState& state();

constexpr double kPi = 3.141592654;
constexpr int kSinCosEntries = 1801;

// First-pass and retry thresholds.
void SetFirstPassThresholds();
void SetRetryThresholds();

// ---- Records and checks ----
int checkParamCropAll2(const WOLM_S_IMAGEINFO_EX* in, const WOLM_CRP_S_CRPALL2* request,
                       const WOLM_S_IMAGEINFO_EX* out, const void* layout);
int checkImageinfoEx(const WOLM_S_IMAGEINFO_EX* info);
int checkInParam(const WOLM_CRP_S_CRPALL2* request);
int checkInParam(const WOLM_CRP_S_CRPALL* request);
int checkSendData(uint8_t kind, const uint8_t* block);
int checkOffsetValue(WOLM_CRP_S_OFFSET_VALUE offset);
void WolmII2KelvaII(const WOLM_S_IMAGEINFO_EX* in, KelvaImage* out);
void KelvaII2WolmII(const KelvaImage* in, WOLM_S_IMAGEINFO_EX* out);

// ---- Straight-line geometry ----
bool MakeSinCosTbl(_SINCOS** out);
double RoundHalfAway(double v);
void GetXPt(const _STRTLINE& l1, const _STRTLINE& l2, tagPOINT* out);
void GetXPt(const _STRTLINE& l1, const _STRTLINE& l2, _ACCPT* out);
void GetSLfm2Pts(tagPOINT p1, tagPOINT p2, _STRTLINE* out);
double GetDistance(tagPOINT p, const _STRTLINE& line);
void GetDskwAngle(const _STRTLINE& line, double* out);
bool IsOrthogonalEx(double a1, double a2);
void SortSLs(_STRTLINE lines[4]);
void SortXPts(tagPOINT points[4]);
void MakeRect(_STRTLINE lines[4]);
void MakeConvList(const _STRTLINE a[4], const _STRTLINE b[4], int map[4]);
void MakeConvList(const tagPOINT a[4], const tagPOINT b[4], int map[4]);
void GetAllXPts4(const _STRTLINE lines[4], tagPOINT out[4]);
void CrrctSLs(_STRTLINE lines[4], int dx, int dy);
// The output box of a rectangle turned upright by t: its origin in the turned frame and its size.
void RotatedBox(const _STRTLINE rect[4], double t, int64_t* x0, int64_t* y0, int64_t* width, int64_t* height);
void GetWolmPaperLayout(const _STRTLINE lines[4], double angle, WOLM_CRP_S_PAPER_LAYOUT* out);
int GetDiagonalLength(const KelvaImage* image);
bool PtInRect(const tagRECT* rect, tagPOINT p);
bool IsLongPage(const _STRTLINE lines[4], int dpi, bool a3);
// Angle of a line in radians: pi/2 for a vertical line, atan(slope) otherwise.
double LineAngle(const _STRTLINE& line);

// ---- Profiles and edge tests ----
uint32_t GetAve_C1(const uint8_t* centre, int stride, int window);
uint32_t GetAve_C3(const uint8_t* centre, int stride, int window);
void GetRowAve(const KelvaImage* image, int row, int window, uint32_t* averages);
void GetClmAve(const KelvaImage* image, int column, int window, uint32_t* averages);
// The window sums (levels through the table, not yet divided) across several columns at once, in one
// pass over the rows: the sums of columns[k] start at k x height x channels. A window of 0 or more.
std::vector<uint32_t> GetClmSums(const KelvaImage* image, const std::vector<int>& columns, int window);
// A column's profile, as GetClmAve gives it, from its part of GetClmSums.
void GetClmAveFromSums(const KelvaImage* image, const uint32_t* sums, int window, uint32_t* averages);
void GetAveOnSL(const KelvaImage* image, _STRTLINE line, int window, int* start, int* end,
                uint32_t* averages);
void GetGrad(const uint32_t* averages, int n, bool colour, int32_t* gradients);
bool IsPeak(const int32_t* g, int n, int i, bool* maximum);
void GetBothEnds(const uint32_t* averages, int n, bool colour, int* first, int* last);
void GetEdge(const int32_t* g, int n, int first, int last, std::vector<int>& list, const uint32_t* averages,
             bool colour);
void GetEdgeLevel(int n, const uint32_t* averages, int channels, int ch, int first, int last,
                  std::vector<int>& list);
bool IsPhantomEdge(const uint32_t* averages, int n, int position, bool colour);
bool IsSolid(const uint32_t* averages, int32_t* gradients, bool colour, int n, int start, int end);
void MakeLUT4InvXf(uint8_t kind, const uint8_t* block);
bool AllcAveBuff(int n, bool colour, uint32_t** averages, int32_t** gradients);
void FreeAveBuff(uint32_t** averages, int32_t** gradients);

// ---- Document position ----
// One cell of the Hough vote: angle in tenths of a degree, signed distance, votes.
struct HoughPeak {
    int theta = 0, rho = 0, votes = 0;
};
constexpr int kHoughPeaks = 384;
// The kHoughPeaks strongest cells of at least `minimum` votes of the vote of `a` and `b` (column, row
// points) over the angles 0, 0.2, .. 179.8 degrees of `table` and the distances -diag .. diag - 1; equal
// votes in the order of a scan of the accumulator by distance, then angle; empty cells after them.
// False when memory cannot be had.
bool HoughStrongestCells(const std::vector<tagPOINT>& a, const std::vector<tagPOINT>& b, int diag,
                         const _SINCOS* table, int minimum, HoughPeak peaks[kHoughPeaks]);
int GetDocPos(const KelvaImage* image, uint32_t* averages, int32_t* gradients, int length, _STRTLINE lines[4],
              double* angle, int* count, std::vector<tagPOINT>* points);

// ---- Tabs, auxiliary edges and offsets ----
bool CheckTabs(const KelvaImage* image, _CHKTABPRM* prm);
bool MoveAUXLines(const KelvaImage* image, _CHKTABPRM* prm, int voted, bool allSides);
void MoveSLs4Tab2(const KelvaImage* image, _STRTLINE rect[4], uint32_t* averages, int32_t* gradients,
                  int length);
void MoveSL4Tab(const KelvaImage* image, _STRTLINE rect[4], int slot, uint32_t* averages, int32_t* gradients,
                int length);
void MoveSLs4FHK(_STRTLINE lines[4], WOLM_CRP_S_OFFSET_VALUE offset, double dpi);
// Moves each side of a rectangle in slot order inward by k[slot] pixels (outward when negative).
void MoveSLsInward(_STRTLINE lines[4], const double k[4]);

// ---- Analysis image, clip and final rotation ----
int GetImg4Anlz(const KelvaImage* source, KelvaImage* analysis, double* scale, bool* owns);
void Expand1LineBy4Times(const uint8_t* source, int count, bool colour, uint8_t* destination);
void ConvBW2Gray(const KelvaImage* bits, KelvaImage* grey);
void ConvGray2BW(const KelvaImage* grey, KelvaImage* bits);
// With `view` given, a box that lies wholly on the page is not copied: the clip then views the working
// image's pixels (*view true) and lives no longer than they do.
int ClipOuterFrame(const KelvaImage* working, const _STRTLINE rect[4], KelvaImage* clipped, double* dx,
                   double* dy, bool* view = nullptr);
int CropImg(const KelvaImage* clipped, const _STRTLINE rect[4], double angle, bool bilevel,
            const WOLM_CRP_S_CRPALL* request, WOLM_S_IMAGEINFO_EX* output, void* argument);
void LoadFbParam(int16_t* grayZone, int16_t* bottomCut);
void LoadCustomParam(int* out);

// The bound rotation primitives; null until the plug-in initialises.
extern decltype(&::IPPShare_ippiRotate_8u_C1R) gIPPShare_ippiRotate_8u_C1R;
extern decltype(&::IPPShare_ippiRotate_8u_C3R) gIPPShare_ippiRotate_8u_C3R;

// ---- Driver ----
int WolmCrp_CropAll2(const WOLM_S_IMAGEINFO_EX* input, WOLM_CRP_S_CRPALL2* request,
                     WOLM_S_IMAGEINFO_EX* output, WOLM_CRP_S_PAPER_LAYOUT* layout, void* argument,
                     bool* tabFlag);

} // namespace zarncrop
