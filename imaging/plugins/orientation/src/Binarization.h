// The binarisation unit: tone tables and curves, the tone step, pixel-format helpers, the median
// pre-filter and the edge-based local threshold with its band workers. Byte images have rows of
// `width` bytes; in binary byte images 0 is black and 1 white.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct LBL_DATA;

namespace zarn {

// ---- Parameter and status blocks ----
enum BinaryParamIndex : int {
    kParamContrast = 0,
    kParamBrightness = 1,
    kParamGamma = 2,
    kParamEdge = 3,
    kParamBackground = 4,
    kParamTextWide = 8,
    kParamBackGroundStep = 9,
    kParamGaussLogFilterM = 10,
    kParamThreadNum = 11,
    kParamTsenThreshold = 13,
    kParamTBContThreshold = 14,
    kParamBPixelRThreshold = 15,
    kParamCount = 32,
};
enum BinaryStatusIndex : int {
    kStatusContrastPoint = 0,
    kStatusContrast = 1,
    kStatusTextSens = 2,
    kStatusCheck = 3,
    kStatusGamma = 4,
    kStatusPreFilter = 9,
    kStatusThreshold = 10,
    kStatusHistClass = 12,
    kStatusNar0 = 13,
    kStatusMode2Max = 14,
    kStatusMode2Threshold = 15,
    kStatusCount = 16,
};
enum BinaryModeFlag : uint32_t {
    kModeAutoContrast = 1u << 0,
    kModePreProc = 1u << 1,
    kModeAnalyzeBackground = 1u << 2,
    kModeThreadAuto = 1u << 5,
    kModeNoiseAuto = 0x2004u, // noise analysis: bit 13 with bit 2
    kModeFunctionMask = 0xF0000000u,
};
// The parameter block's defaults where no settings file says otherwise.
void DefaultBinaryParam(int32_t params[kParamCount]);
// Median pre-filter level 1..5 -> mask size and filter kind; false for no pre-filter.
bool PreFilterOfLevel(int level, int* maskSize, int* kind);

// ---- Curves and tone tables ----
void CreateGammaTableF(int gamma, uint8_t table[256]);
void CreateBrightTableF(int brightness, uint8_t table[256]);
void CreateBrightTableLineF(int brightness, uint8_t table[256]);
int CreateContrastTableF(int contrast, uint8_t pivot, uint8_t table[256]);
int CreateContrastLinearTableF(int contrast, uint8_t pivot, uint8_t table[256]);
int BezierFunction(const int cx[4], const double cy[4], uint8_t* xOut, uint8_t* yOut);
void TrainLoop(int* x, double* y, int count, int* outCount);
void LinearFunction(const int* x, const double* y, int count, int firstX, int lastX, uint8_t* xOut,
                    uint8_t* yOut);
int SplineFunction(const int* x, const double* y, int count, int firstX, int lastX, uint8_t* xOut,
                   uint8_t* yOut);
int GaussJordan(int n, double* a, int m, const double* b, double* x);
int detMatDigenValue(int n, const double* a, double* det);

// ---- Filters and the tone step ----
// Second-order low-pass (cut-off 0.3) for smoothing histograms with DigfiltfilterF.
inline constexpr double kLowPassB[3] = {0.131106439916626, 0.262212879833252, 0.131106439916626};
inline constexpr double kLowPassA[3] = {1, -0.747789178258503, 0.272214937925007};
int DigfilterF(const double* x, double* y, const double* z, int length, double* a, double* b, int count);
int DigfiltfilterF(const double* x, double* y, int length, const double* a, const double* b, int count);
void filter_imLaplacian(const uint8_t* grey, uint8_t* out, int height, int width);
int CreateHistMax(const uint32_t* hist, int bins, int* index, uint32_t* maximum);
void CreateHist(const uint8_t* grey, int height, int width, uint32_t hist[256], int samples);
// Background analysis of a grey page: the text-sensitivity adjustment 0..25 in result[2] and 0, or -1
// without memory or with too few edges to judge (result[2] then untouched).
// Noise estimate of a page: NAR0..NAR5 (NAR3 untouched); 0, or -1 without memory or primitives.
// Positions from..to where f rises into the position by more than `rise` (or the rise before did) and
// does not rise after it.
std::vector<int> RisePeaks(const double* f, int from, int to, double rise);
int ImageNoiseFilterAnalyzeFunction(const uint8_t* grey, int height, int width, int nar[6]);
// Stain analysis of the page window richest in small components: record [5], [6] window centre,
// [7], [8] window size, [11] threshold; 0, or -1 without memory, primitives or labels.
int intelligenceStainNoiseAnalyzeFunction(const uint8_t* grey, int height, int width, int offset,
                                          const int32_t* params, int32_t* record, int32_t* status);
void GetHistPeackFunction(const double* v, int n, double maximum, int argMax, int* peaks, int* peakCount,
                          int* valleys, int* valleyCount);
int ippiResizeFunction(const uint8_t* src, int height, int width, uint8_t* dst, int newHeight, int newWidth,
                       double factor);
int advancedprocess(const uint8_t* image, int height, int width, int divisor, const int32_t* params,
                    int32_t* result, int options);
int PreProImage(const uint8_t* grey, int height, int width, const int32_t* params, uint32_t mode,
                uint8_t* out, int32_t* status, int samples);
// The histogram analysis behind the automatic tone: 0, or -1 with [0] = 127 and [1] = 0.
int AnalyHist(const uint32_t* hist, int bins, int32_t* status, int mode);

// ---- Pixel helpers and the median pre-filter ----
void rgb2y(const uint8_t* src, uint8_t* dst, int height, int width, int preset, int32_t weights[3]);
void y2rgb(const uint8_t* src, uint8_t* dst, int height, int width);
void bin2rgb(const uint8_t* src, uint8_t* dst, int height, int width);
void bin2byte(const uint8_t* src, uint8_t* dst, int height, int width);
void plane2rgb(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* dst, int height, int width);
void bin2pac(const uint8_t* src, uint8_t* dst, int height, int width);
void TabConv(const uint8_t* a, const uint8_t* b, uint8_t* out, int length);
void ImageConv(const uint8_t* grey, int height, int width, const uint8_t* table, uint8_t* out);
int FilterMedianIpp(const uint8_t* src, uint8_t* dst, int height, int width, int maskSize, int kind);

// ---- Edge, ring-sum and Laplacian-of-Gaussian filters ----
extern const int32_t kDefaultLogKernel[25];
void CreateLogFilter(double sigma, int n, int32_t* out);
void GetFilterModulus(int edge, int32_t out[25]);
void FilterGaussLaplacianIpp(const int16_t* src, int16_t* dst, const int32_t kernel[25], int height,
                             int width);
void CreateEdge2Ipp(const uint8_t* grey, const int16_t* log, uint8_t* edge, int height, int width, int lineA,
                    int blockB);
void CreateEdge2IppForNoiseF(const uint8_t* grey, const int16_t* log, uint8_t* edge, uint8_t* strength,
                             int height, int width, int lineA, int blockB);
void CreateEdgeIc4Ipp(const uint8_t* grey, const uint8_t* edge, int16_t* level, int height, int width,
                      int32_t histMin[64], int32_t histCentre[64], int weight);
int CreateSTreshold(const int32_t* histMin, const int32_t* histCentre, int bins, int adjustment,
                    uint8_t* threshold, int step);
void CreateSumFilter16SIpp(const int16_t* src, int16_t* dst, int height, int width, int16_t fill);
void CreateSumFilter8UIpp(const uint8_t* src, uint8_t* dst, int height, int width, uint8_t fill);
void CreateBinImg3Ipp(const uint8_t* grey, const int16_t* sum, const uint8_t* count, uint8_t* out, int height,
                      int width);
void RemoveisolatedNoiseEdge(const uint8_t* in, uint8_t* out, int height, int width);
void Set4SideByteMemery(uint8_t* image, int height, int width, int frame, int fill);
void Set4SideShortMemery(int16_t* image, int height, int width, int frame, int fill);

// Runs `work(firstRow, rows, ownFirst, ownEnd)` on each of `bands` row bands, one thread each, and
// waits for all: rows [firstRow, firstRow + rows) are read (`overlap` rows either side of the band's
// own), rows [ownFirst, ownEnd) are the band's results. One band is run on the caller's thread.
void RunBands(int height, int bands, int overlap, const std::function<void(int, int, int, int)>& work);

// Band forms: the same results computed by `bands` worker threads over overlapping row bands.
void FilterGaussLaplacianIppEx(const int16_t* src, int16_t* dst, const int32_t kernel[25], int height,
                               int width, int bands);
void CreateEdge2IppEx(const uint8_t* grey, const int16_t* log, uint8_t* edge, int height, int width,
                      int lineA, int blockB, int bands);
void CreateEdgeIc4IppEx(const uint8_t* grey, const uint8_t* edge, int16_t* level, int height, int width,
                        int32_t histMin[64], int32_t histCentre[64], int weight, int bands);
void CreateSumFilter16SIppEx(const int16_t* src, int16_t* dst, int height, int width, int16_t fill,
                             int bands);
void CreateSumFilter8UIppEx(const uint8_t* src, uint8_t* dst, int height, int width, uint8_t fill, int bands);
void CreateSumFilterIppEx(const uint8_t* src8, uint8_t* dst8, const int16_t* src16, int16_t* dst16,
                          int height, int width, uint8_t fill8, int16_t fill16, int bands);
void CreateBinImg3IppEx(const uint8_t* grey, const int16_t* sum, const uint8_t* count, uint8_t* out,
                        int height, int width, int bands);
void RemoveisolatedNoiseEdgeEx(const uint8_t* in, uint8_t* out, int height, int width, int bands);
int ippiConvert_8u16s_C1REx(const uint8_t* src, int srcStep, int16_t* dst, int dstStep, int width, int height,
                            int bands);

// ---- Morphology of 0/1 byte images (erosion shrinks the 1 regions) ----
int imageTextLine1LDilateF(const uint8_t* src, uint8_t* dst, int height, int width, int size);
int imageTextLine2LDilateF(const uint8_t* src, uint8_t* dst, int height, int width, int size);
int imageTextLine1LErodeF(const uint8_t* src, uint8_t* dst, int height, int width, int size);
int imageTextLine2LErodeF(const uint8_t* src, uint8_t* dst, int height, int width, int size);
int imageDilateFIpp(const uint8_t* src, uint8_t* dst, int height, int width, int size);
int imageErodeFIpp(const uint8_t* src, uint8_t* dst, int height, int width, int size);
int imageDilateF(const uint8_t* src, uint8_t* dst, int height, int width, int size);
int imageErodeF(const uint8_t* src, uint8_t* dst, int height, int width, int size);

// ---- Binary post-processing ----
struct MarginXY {
    int left = 0, right = 0, top = 0, bottom = 0;
};
// Labels the black (0) pixels of `rows` rows of a byte image with the label library; false on failure.
bool LabelBlack(const uint8_t* image, int width, int rows, ::LBL_DATA* labels);
// A window of an image and the summary of its labelling (boxes: min column, min row, height, width per
// provisional label k at entry k - 1, allocated with new[] and released by the caller).
struct LabelArea {
    int32_t x, y, rows, cols;
};
struct LabelInfo {
    int32_t (*boxes)[4];
    int32_t lastLabel;
    int32_t components;
    void* reserved;
    int32_t largest;
};
// Labels a window of a 0/1 image (0 black) into rows x cols labels; 0, or -1 without memory.
int GetbwlabelNew(const uint8_t* image, int, int stride, LabelArea area, uint32_t* labels, LabelInfo* info);
// Whole-image labelling of a 0/1 page (0 black): 0 white, a component's first provisional label (2 or
// more) black; 0, or -1 without memory.
int GetbwlabelOld(const uint8_t* image, uint32_t* labels, int rows, int cols);
// Copies src into dst inside the margins, whitening (1) components whose box extent is below `size`.
int RemoveObject(const uint8_t* src, uint8_t* dst, const uint32_t* labels, int rows, int cols, int size,
                 const MarginXY& margins);
int RemoveStain(const uint8_t* src, uint8_t* dst, int rows, int cols, int size, MarginXY margins);
int RemoveStainEx(const uint8_t* src, uint8_t* dst, int height, int width, int stain, int bands);
int RemoveObjectNew(const uint8_t* src, uint8_t* dst, int height, int width, int x, int y, int boxWidth,
                    int boxHeight, int stain, const MarginXY& margins);
int RemoveStainNew(const uint8_t* src, uint8_t* dst, int height, int width, int stain,
                   const MarginXY& margins);
int LineFilterIpp(const uint8_t* src, uint8_t* dst, int height, int width, int size);
int CouplayFilterIpp(const uint8_t* src, uint8_t* dst, int height, int width, int size);
int RemoveStainNewEx(const uint8_t* src, uint8_t* dst, int height, int width, int stain, int bands);
int LineFilterIppEx(const uint8_t* src, uint8_t* dst, int height, int width, int size, int bands);
int CouplayFilterIppEx(const uint8_t* src, uint8_t* dst, int height, int width, int size, int bands);
void Set4SideByteMemery2(uint8_t* image, int height, int width, int frame, uint8_t value);
// Sizes derived from the parameter block and flags.
int ConnectionSize(const int32_t* params);
int LineSize(const int32_t* params, uint32_t flags);
int PostProImage(const uint8_t* src, uint8_t* dst, int height, int width, const int32_t* params,
                 uint32_t flags, int32_t* status, bool threadAuto, int maxThreads);

// ---- Copy-mark removal ----
struct CopyMarkArea {
    int rows = 0, cols = 0;
    int resolution = 0;
    int sizeIndex = 1;            // 0 small, 1 medium, 2 large
    int offsetX = 0, offsetY = 0; // tenths of a millimetre in, pixels out
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int variant = 0;
    std::array<int, 4> margins{}; // top, bottom, left, right: hundredths of a millimetre in, pixels out
    int marginAdjust = 0;
};
// The built-in byte mark of one orientation variant (76 x 160, or 160 x 76 for variants 1 and 3).
const uint8_t* CopyMarkVariant(int variant);
int GetCopyMarkArea(CopyMarkArea& area, int height, int width, int orientation, int mode);
// Inverts the 0/1 byte image under the mark; 0, or -1 when no place fits.
int MergeCopyMark(uint8_t* image, int height, int width, const int32_t* params);

// ---- Grey to binary ----
// Through the helper library: 0, 34 without memory, -1 for a page below 7 pixels or a helper failure.
int Gray2BinImage(const uint8_t* grey, uint8_t* out, int height, int width, int offset, int background,
                  int weight, int step, uint32_t flags, bool actualHeight, bool kernelVariant,
                  int32_t* status, int mode);
int Gray2BinImageForNoiseF(const uint8_t* grey, uint8_t* out, uint8_t* strength, int height, int width,
                           int offset, int background, int weight, int step, uint32_t flags, int32_t* status);
int GetActualHeight(const uint8_t* grey, int width, int height);
int GetAverage(const uint8_t* bytes, int count);

// ---- Entry points ----
// Parameter block, mode flags and a kernel from a settings file's "InitParam", "FixParameters", "Mode"
// and device sections.
void GetDeviceParam(const char* path, const char* device, uint32_t* flags, int32_t params[kParamCount],
                    int32_t kernel[25]);
// The orientation form: grey (scratch, may be overwritten) to height x width bytes of 0 black, 1 white.
int TBinaryOrientation(uint8_t* grey, uint8_t* out, int height, int width, int margin, int32_t* params,
                       uint32_t flags, int32_t* status);
// The full form: a replicated margin, post-processing, copy-mark removal and a packed result; grey
// must hold (height + 2 margin) x (width + 2 margin) bytes.
int TBinary2(uint8_t* grey, uint8_t* out, int height, int width, int margin, int32_t* params, uint32_t flags,
             int32_t* status);
// Quality check of a binary result: marks low contrast (2) and too much black (4) in status[3].
void BinAIQC(const uint8_t* grey, const uint8_t* binary, int height, int width, int check,
             const int32_t* params, int32_t* status, int samples);
void RemoveLoopSameness(const int* p, const int* q, const int* r, int count, int* po, int* qo, int* ro,
                        int* outCount);
// The threshold offset of the orientation form.
int OrientationOffset(const int32_t* params, const int32_t* status, uint32_t flags, int nar1, int nar2);

} // namespace zarn
