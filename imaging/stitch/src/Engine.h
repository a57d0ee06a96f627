// The stitching engine behind a handle: every tuning value as a named property, the debug text and
// image log, and the registered pages.
#pragma once

#include "Fybmp.h"
#include "Trimming.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sheetjoin {

class PROPERTY {
public:
    virtual ~PROPERTY() = default;
    virtual void SetDefaultProperty() = 0;
    virtual void SetProperty(const char* key, const char* value) = 0;
};

struct PAPEREDGEINFO {
    std::vector<int32_t> vEdgeLeft, vEdgeRight, vEdgeTop, vEdgeBottom;
    void Clear() {
        vEdgeLeft.clear();
        vEdgeRight.clear();
        vEdgeTop.clear();
        vEdgeBottom.clear();
    }
    static void ContractForLREdge(std::vector<int32_t>* out, int newWidth, int newHeight,
                                  const std::vector<int32_t>& edge, int oldWidth);
};

struct IMAGEPAIRINFO {
    int32_t idLeft = -1, rotationLeft = 0, idRight = -1, rotationRight = 0;
    double score = 0;
};

// One block's DCT features: the radial power profile (DCT_SIZE entries), the DC log power and the
// not-valid flag after it.
using DCT2 = std::array<double, 256>;

// The colour features of the blocks along one paper side.
struct COLORDIST {
    std::vector<std::string> vMajorHue;
    std::vector<int32_t> vbWhiteBlock;
    std::vector<FYRECT> vRectBlock;
    FYBMP1 bmp1Bin;
    // Histogram entries {key, count}: count descending, equal counts by key descending.
    static int qsortFunc(const void* a, const void* b);
};
struct EDGEPIXELCOUNTDIST {
    COLORDIST left, right;
};

class SHEETJOIN : public PROPERTY {
public:
    // One seam row's feature: a long stroke (2, 4), a long empty band (8, 16), a traced edge (0x20,
    // 0x40) or none (1).
    struct EDGEFEATURE {
        int32_t type = 1;
        int32_t value = 0;    // weighted length, or the edge's direction in degrees
        int32_t strength = 0; // weighted length, or the number of traced points
    };
    struct IMAGECONCATINFO {
        struct LINEPAIR {
            int32_t leftRow = -1, rightRow = -1;
            int32_t type = 0x80; // the left row's feature type; 0x80: an anchor
            int32_t valueDiff = -1, strength = -1;
        };
        int32_t leftIndex = -1, rightIndex = -1;
        std::vector<LINEPAIR> pairs; // top to bottom
    };
    struct DPCOST {
        float cost = 0;
        uint8_t move = 0;
        int8_t run = 0;
    };
    static IMAGECONCATINFO::LINEPAIR Anchor(int32_t leftRow, int32_t rightRow) {
        return {leftRow, rightRow, 0x80, -1, -1};
    }

    struct IMAGEFEATURE {
        enum CUTOFF : int32_t { SINGLE = 0, LEFT = 1, RIGHT = 2, UNKNOWN = 3 };
        std::vector<DCT2> vdct2Left;
        double sigmaBiasLeft = 0;
        std::vector<DCT2> vdct2Right;
        double sigmaBiasRight = 0;
        EDGEPIXELCOUNTDIST edgePixelCountDist;
        CUTOFF cutoff = UNKNOWN;
        // The seam features per small-image row: [0] the left side, [1] the right side.
        std::vector<std::vector<EDGEFEATURE>> vvEdgeFeature = std::vector<std::vector<EDGEFEATURE>>(2);
        void Clear() {
            vdct2Left.clear();
            vdct2Right.clear();
            sigmaBiasLeft = sigmaBiasRight = 0;
            edgePixelCountDist = EDGEPIXELCOUNTDIST();
            cutoff = UNKNOWN;
            vvEdgeFeature.clear();
        }
    };
    struct EACHPAGE {
        int32_t idImage = INT32_MIN;
        int32_t depth = 0;
        int32_t dpi = 0;
        double widthMm = 0;
        double heightMm = 0;
        PAPEREDGEINFO paperEdge;
        int32_t heightSmallImage = 0;
        IMAGEFEATURE imageFeature;
    };

    SHEETJOIN();
    ~SHEETJOIN() override = default;

    void SetDefaultProperty() override;
    void SetProperty(const char* key, const char* value) override;
    void SetPropertyLog();
    void LogText(const std::string& text, const std::string& name = {});
    void LogText(std::string title, const std::vector<int32_t>& list, const std::string& name = {});
    void LogImage(const FYBMP& image, const std::string& name = {});
    bool TextLogOn() const { return (DEBUG_FLAG & 3) != 0; }

    void RegisterImage(int* idImage, const FYBMP* image, int dpi, bool withoutPairingFeatures);
    void DetectPaperEdge(PAPEREDGEINFO* out, const FYBMP* image);
    void DeleteRegisteredImage(int idImage);
    void TrimPaperArea(FYBMP24* out, const FYBMP24& in, int idImage);
    void SearchImagePair(std::vector<IMAGEPAIRINFO>* pairs);
    // Returns the join's code: 0 when the pages were joined (or judged joinable).
    uint64_t Concatenate2Images(FYBMP* out, double* maxGapMm, const FYBMP& left, int idLeft, int rotationLeft,
                                const FYBMP& right, int idRight, int rotationRight);

    // Page features for pairing.
    bool CheckSiglePageEach(const FYBMP& image, int x0, int x1, bool rightSide, const PAPEREDGEINFO& edges);
    void CheckSinglePage(const FYBMP& image, int dpi, const PAPEREDGEINFO& edges);
    void ExtractImageFeatureForPairing(EACHPAGE* page, const FYBMP& image);
    void NiblackAndDiEr(FYBMP1* out, const FYBMP& image, int x0, int y0, int x1, int y1);
    // Block DCT features of both paper sides.
    void CalculateDCT_Gray(std::vector<DCT2>* left, double* sigmaLeft, std::vector<DCT2>* right,
                           double* sigmaRight, EDGEPIXELCOUNTDIST* dist, const FYBMP& image,
                           const PAPEREDGEINFO& edges);
    void GetSmallGrayImage(double** block, std::string* majorHue, int32_t* whiteBlock, const FYBMP& image,
                           int x, int y, int size);
    static double GetPowerSpectrumNormalizeByPower(double* coefficients, int n, double* dcLogPower);
    static void GetPowerByWaveLengthOfDCT(double* profile, size_t byteCount, const double* coefficients,
                                          int n);

    // Pair search.
    double CompareDct2Matrix(const std::vector<DCT2>& a, const std::vector<DCT2>& b, const COLORDIST& colA,
                             const COLORDIST& colB, bool reverse, int idA, int idB);
    double EstimateScoreOfPolarDct(const DCT2& a, const DCT2& b) const;
    static int edit_distance_bit(const std::string& s1, const std::string& s2);
    void FindEdgePairLR(std::vector<IMAGEPAIRINFO>* pairs,
                        std::map<int32_t, std::map<int32_t, double>>& mapScore);

    // Seam features for the join.
    void ExtractImageFeatureForConcat(EACHPAGE* page, const FYBMP& image, bool rotated, bool isRightPage,
                                      int smallHeight);
    void DetectHorizontalLongStroke(std::vector<EDGEFEATURE>* features, const FYBMP1& strip,
                                    const PAPEREDGEINFO& edges, bool fromRight);
    void DetectHorizontalEdgeOrientation(std::vector<EDGEFEATURE>* features, const FYBMP& image,
                                         const std::vector<int32_t>& edge, bool towardsRight,
                                         const FYRECT& excluded);
    void GetStaticsToTraceEdge(double* threshold, const FYBMP8& gradient, const FYRECT* excluded) const;
    static void GetDegreeOfEdgeOrientation(double* degrees, int dx, int dy);
    void DetectLocalDistortionEach(IMAGECONCATINFO* info, int dpi);
    void ExecuteDp(std::vector<IMAGECONCATINFO::LINEPAIR>* pairs, std::vector<EDGEFEATURE> right,
                   std::vector<EDGEFEATURE> left, int reserved, int window);

    // The join.
    // Steps 8 to 12 of the join: drops the pairs that are too far off or off the centre and raises
    // "not joinable" when the rest do not show the halves continue each other.
    void JudgeLinePairs(IMAGECONCATINFO* info, double* maxGapMm, int heightLeft, int heightRight);
    void ConcatenateImages(FYBMP24* out, FYBMP24* left, FYBMP24* right, const IMAGECONCATINFO& info,
                           int leftSmallHeight, int rightSmallHeight);
    // Pair rows are rows of the small image of `smallHeight` rows; edge lists have a row per pixel row.
    void DeskewImage(FYBMP24* image, std::vector<IMAGECONCATINFO::LINEPAIR>* pairsOut,
                     const std::vector<IMAGECONCATINFO::LINEPAIR>& pairsIn, int reserved,
                     const std::vector<int32_t>& edgeLeftIn, const std::vector<int32_t>& edgeRightIn,
                     std::vector<int32_t>* edgeLeftOut, std::vector<int32_t>* edgeRightOut, bool isLeftHalf,
                     int smallHeight) const;
    void AdjustImageHeight(const FYBMP24& left, FYBMP24* right, std::vector<IMAGECONCATINFO::LINEPAIR>* pairs,
                           std::vector<int32_t>* rightEdgeLeft, std::vector<int32_t>* rightEdgeRight,
                           int leftSmallHeight, int rightSmallHeight) const;
    void CoupleImages(FYBMP24* out, const FYBMP24& left, const std::vector<int32_t>& leftEdgeLeft,
                      const std::vector<int32_t>& leftEdgeRight, const FYBMP24& right,
                      const std::vector<int32_t>& rightEdgeLeft,
                      const std::vector<int32_t>& rightEdgeRight) const;
    static void CalcTiltByLeastSquareMethod(double* denominator, double* numerator,
                                            const std::vector<tagPOINT>& points);

    const std::vector<EACHPAGE>& Pages() const { return vEachpage; }
    std::vector<EACHPAGE>& Pages() { return vEachpage; }
    int32_t LogCount() const { return count; }

    // Properties.
    int32_t MODE_CONCAT;
    double WIDTH_CONCAT_PAPER_MAX, WIDTH_CONCAT_PAPER_MIN, HEIGHT_CONCAT_PAPER_MAX, HEIGHT_CONCAT_PAPER_MIN;
    double THRESHOLD_PAIRING_PAPER_HEIGHT_DIFFERENTIAL_RATIO_MAX, THRESHOLD_PAIRING_DCT_MATCHING_SCORE,
        THRESHOLD_PAIRING_ACCEPTABLE_RATIO_OF_GAP_NUMBER;
    int32_t THRESHOLD_PAIRING_MIN_SCAN_LINE_PAIR_TO_CONCATENATE;
    double THRESHOLD_PAIRING_MIN_SATURATION_TO_USE_HUE, THRESHOLD_PAIRING_MIN_VALUE_TO_USE_HUE;
    int32_t THRESHOLD_PAIRING_SIMILAR_COLOR_DIST_EDIT_DISTANCE;
    double THRESHOLD_PAIRING_ACCEPTABLE_RATIO_BLOCK_COLOR_MATCHING1,
        THRESHOLD_PAIRING_ACCEPTABLE_RATIO_BLOCK_COLOR_MATCHING2,
        THRESHOLD_PAIRING_RATIO_OF_EDGE_RANGE_TO_MAKE_SCORE, WIDTH_TO_CHECK_EXISTENCE_OF_PRINT_ELEMENT,
        GAP_LENGTH_TO_IGNORE;
    int32_t HEIGHT_SMALL_IMAGE, DCT_SIZE, PAPER_SHADOW_MARGIN_FOR_DCT;
    double THRE_DCT_WB_PIXEL_RATIO_FOR_VALID_BLOCK;
    int32_t DCT_BLOCK_STEP;
    double WEIGHT_FREQUENCY_ANALYSIS_DCT, THRE_MAX_SATURATION_TO_JUDGE_WHITE_BLOCK,
        THRE_MIN_VALUE_TO_JUDGE_WHITE_BLOCK;
    int32_t NIBLACK_DELTAG_WINDOW_SIZE;
    double NIBLACK_DELTAG_PARAMETER;
    int32_t NIBLACK_DELTAG_HEIKIN_NOUDOSA, NIBLACK_DELTAG_HEIKIN_EDGE_TSUYOSA, NIBLACK_DELTAG_EDGE_SUU;
    int32_t DEBUG_FLAG;
    std::string DEBUG_FILE_PREFIX;
    int32_t MAXLENGTH_OF_HORIZONTAL_LONG_STROKE, MINLENGTH_OF_HORIZONTAL_LONG_STROKE,
        MAXLENGTH_OF_HORIZONTAL_LONG_BACKGROUND, MINLENGTH_OF_HORIZONTAL_LONG_BACKGROUND,
        LENGTH_OF_TRACE_HORIZONTAL_LONG_BACKGROUND, WEIGHT_OF_STROKE_COMPARED_TO_BACKROUND,
        WEIGHT_OF_SPACE_LINE_COMPARED_TO_BACKROUND, MARGIN_TOP_BOTTOM_TO_IGNORE;
    double THRE_RECORD_LONG_STROKE_AND_BACKGROUND_OF_DIFF_RATE;
    int32_t LENGTH_TO_SEARCH_LOCAL_MAX, MAX_LENGTH_TO_TRACE_PATTERN_EDGE, MIN_LENGTH_AS_RELIABLE_ORIENTATION;
    double ADDITIONAL_STD_RATIO_FOR_THRE_OF_EDGE_STRENGTH;
    int32_t DELTA_WIDTH_MARGINE_TO_IGNORE_EDGE_WHEN_NO_EDGE_DETECTION;
    double THRE_SIGMA_SIDE_WITH_SOME_DRAWINGS;
    int32_t LONGLINE_OFFSET_TO_START_TRACE, CROP_CHECK_FRONTPOS, CHECK_MERGE_PAIR, MERGE_LEVEL,
        MODE_CONCAT_JUDGEMENT_ONLY;

private:
    // The debug file `suffix` after the prefix, in the per-user logs folder; empty when refused.
    std::string DebugPath(const std::string& suffix) const;

    std::vector<FYBMP> vImageRegistered;
    std::vector<EACHPAGE> vEachpage;
    TRIMMINGPAPER trimming;
    int32_t count = 0;
};

// A value written as a text stream writes it (six significant digits for reals).
std::string ToString(int64_t value, int width = 0);
std::string ToString(int32_t value, int width = 0);
std::string ToString(double value, int width = 0);
std::string ToString(const std::string& value, int width = 0);

} // namespace sheetjoin
