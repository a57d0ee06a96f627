// The text-line finder: connected components of the working binary page are grown into horizontal
// and vertical text lines, checked, grouped into paragraphs and the best of them chosen for the
// direction recogniser. Coordinates are inclusive pixels of the working image (x right, y down); in
// its binary images 0 is ink.
#pragma once

#include <cstdint>
#include <vector>

namespace zarn {

// Statuses of the text-line units.
constexpr int kTextLineOk = 0;
constexpr int kTextLineNoMemory = 0xFFFF;
constexpr int kTextLineNoiseFailed = 0xFFFE;
constexpr int kTextLineCapacity = 0xFFFC;
constexpr int kTextLineListFull = 0xFFFA;

// Results of the over-segmentation test.
constexpr int kOverSegmented = -1;
constexpr int kOverSegmentNoMemory = 65535;

constexpr int kMaxChosenLines = 25;
constexpr int kParaTableSize = 200;
constexpr int kMergeCapacity = 1000;

struct tagRECT {
    int64_t left, top, right, bottom;
};
struct rect {
    int32_t left, top, right, bottom;
};

struct TEXTLINE {
    tagRECT box;
    tagRECT band;
    int32_t width;
    int32_t height;
    float aspect;
    uint8_t grouped;
    int32_t index;
    uint8_t selected;
    uint8_t contrastSelected;
    uint8_t underlined;
    uint8_t ruleLeft, ruleRight;
    uint8_t ruleAbove, ruleBelow;
    int32_t ruleAboveGap, ruleBelowGap, ruleLeftGap, ruleRightGap;
    int32_t memberCount;
    int32_t grownCount;
    uint8_t kept;
    int32_t verdict;
    float textureScore;
    float textureHits;
    int32_t textureCount;
    float textureValue;
    int32_t vertical;
    int32_t* members;
};

struct TEXT_PARA {
    int32_t lineCount;
    int32_t lines[kParaTableSize];
    uint8_t mark;
    tagRECT paraBox;
    float size;
};

struct MERGE_RECT {
    int32_t hLines[kMergeCapacity];
    int32_t vLines[kMergeCapacity];
    int32_t hCount;
    int32_t vCount;
    rect groupRect;
};

struct LINE_CANDIDATE {
    int32_t direction; // 0 horizontal, 1 vertical
    int32_t index;
    int32_t thickness;
};

// One connected component of the working page.
struct CC {
    int32_t label;
    int64_t left, top, right, bottom;
    int32_t width, height;
    uint8_t used;
    uint8_t noise;
};

// One axis view of boxes: along the text and across it.
struct Axes {
    bool vertical;
    int64_t& alongLo(tagRECT& r) const { return vertical ? r.top : r.left; }
    int64_t& alongHi(tagRECT& r) const { return vertical ? r.bottom : r.right; }
    int64_t& acrossLo(tagRECT& r) const { return vertical ? r.left : r.top; }
    int64_t& acrossHi(tagRECT& r) const { return vertical ? r.right : r.bottom; }
    int64_t alongLo(const CC& c) const { return vertical ? c.top : c.left; }
    int64_t alongHi(const CC& c) const { return vertical ? c.bottom : c.right; }
    int64_t acrossLo(const CC& c) const { return vertical ? c.left : c.top; }
    int64_t acrossHi(const CC& c) const { return vertical ? c.right : c.bottom; }
    int32_t thickness(const CC& c) const { return vertical ? c.width : c.height; }
    int32_t label(int32_t** rows, int64_t along, int64_t across) const {
        return vertical ? rows[along][across] : rows[across][along];
    }
};

// The labelling result: entries are indexed by label number (label 0, paper, has none of its own).
struct CC_IMG {
    int32_t* areas;
    rect* boxes;         // left = x1, top = y1, right = x2, bottom = y2
    int32_t* labelImage; // width x height, 0 paper
    int32_t* marks;      // negative: removed as noise
    int32_t labelCount;
    int32_t width;
    int32_t height;
};

// ---- Records and their small operations ----
int init_textline(TEXTLINE* line);
void release_textline(TEXTLINE* line);
void release_textlines(TEXTLINE** lines, int count);
int sort_textline_topdown(const void* a, const void* b);
int sort_textline_rightleft(const void* a, const void* b);
int sort_para_by_size(const void* a, const void* b);
int sort_tlindex_size(const void* a, const void* b);
tagRECT rect_merge(tagRECT a, tagRECT b);
rect rect_union(rect a, rect b);
rect rect_union_v3(tagRECT a, tagRECT b);
bool is_inside(tagRECT a, tagRECT b);

// ---- Interval measures ----
bool is_overlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2);
float overlap_rate(int32_t a1, int32_t a2, int32_t b1, int32_t b2);
float overlap_rate1(int32_t a1, int32_t a2, int32_t b1, int32_t b2, int32_t* length1, int32_t* length2,
                    int32_t* intersection);

// ---- Directional component search ----
int hist_peak(const int32_t* histogram, int first, int end, int fallback);
#define ZARN_SEARCH_ARGS                                                                                     \
    CC *components, int n, uint8_t *visits, int32_t *working, int32_t *skipped, int32_t **labelRows,         \
        int extent, TEXTLINE *line, int32_t *memberList, int32_t *histA, int32_t *histB
int search_left_v3_1(ZARN_SEARCH_ARGS);
int search_right_v3_1(ZARN_SEARCH_ARGS);
int search_left_v3_2(ZARN_SEARCH_ARGS);
int search_top_v2_1(ZARN_SEARCH_ARGS);
int search_bottom_v2_1(ZARN_SEARCH_ARGS);
int search_top_v2_2(ZARN_SEARCH_ARGS);
#undef ZARN_SEARCH_ARGS

// ---- Seeded line building and the extraction entry ----
float hist_overlap(TEXTLINE* a, TEXTLINE* b, const CC* components, int, int direction, float alongOverlap,
                   float acrossOverlap);
int cc2textline_horizontal_init_v4(CC* components, int n, TEXTLINE** lines, int* count, int32_t** labelRows,
                                   const uint8_t*, int W, int H, int, int, int, int coverage);
int cc2textline_vertical_init_v4(CC* components, int n, TEXTLINE** lines, int* count, int32_t** labelRows,
                                 const uint8_t*, int W, int H, int, int, int, int coverage);
int find_merged_rect_v3(const TEXTLINE* hLines, int nh, const TEXTLINE* vLines, int nv, int32_t** matrix,
                        MERGE_RECT* group);
int hv_overlap_textline_detection(TEXTLINE* hLines, int nh, TEXTLINE* vLines, int nv, MERGE_RECT* groups,
                                  int* groupCount);
int cc2textline(CC* components, int n, TEXTLINE** hLines, int* nh, TEXTLINE** vLines, int* nv,
                int32_t** labelRows, const uint8_t* binary, int W, int H, int, int* dominant, int, int,
                int coverage);

// ---- Components of the working page ----
// The most labels an 8-connected labelling of a W x H page can give.
int MaxLabels(int W, int H);
// Labels the binary page (0 ink; its frame is whitened) into `img`, whose arrays the caller sized for
// the page and for MaxLabels + 1 entries; false when labelling failed.
bool labeling_and_get_bound(uint8_t* binary, CC_IMG* img);
// The component array from a labelling result: one per label, in label order; `noise` set for a
// non-zero mark. The caller frees it with delete[]; null when memory ran out.
CC* BuildComponents(const CC_IMG& img, int* count);

// ---- Noise components, verification, multi-line tests ----
int noise_cc_removal_v1(uint8_t* binary, int W, int H, CC_IMG* img, int sizeLimit);
int textline_verification(uint8_t** rows, int W, int H, TEXTLINE* input, int inputCount, TEXTLINE* output,
                          int* outCount, int direction);
int likelyhood_size(const uint8_t* image, int width, int height, float factor, float* value);
int is_multi_line_v1(uint8_t** rows, int W, int H, tagRECT box, int* flag);
int is_multi_line_v1_strict(uint8_t** rows, int W, int H, tagRECT box, int* flag);
bool is_multi_line_v2(uint8_t** rows, int W, int H, tagRECT box);

// ---- Rule lines ----
int detect_horizontal_underline(CC_IMG img, TEXTLINE* line, int scale);
int detect_vertical_underline(CC_IMG img, TEXTLINE* line, int scale);
bool is_underlined_textline(CC_IMG img, TEXTLINE line);

// ---- Selection ----
int search_horizontal_textblocks(TEXTLINE* lines, int count, int scale, TEXT_PARA* table, int* paraCount);
int search_vertical_textblocks(TEXTLINE* lines, int count, int scale, TEXT_PARA* table, int* paraCount);
int textline_selection_v2(int, int pageW, int pageH, const uint8_t* grey, const uint8_t* binary, int W, int H,
                          int scale, TEXTLINE* hLines, int nh, TEXTLINE* vLines, int nv, int dominant,
                          TEXTLINE** hOut, int* hCount, TEXTLINE** vOut, int* vCount);
int textline_selection_v3(int, int pageW, int pageH, const uint8_t* grey, const uint8_t* binary, int W, int H,
                          CC_IMG img, int scale, TEXTLINE* hLines, int nh, TEXTLINE* vLines, int nv,
                          int dominant, TEXTLINE** hOut, int* hCount, TEXTLINE** vOut, int* vCount);

// ---- Line image tests ----
// The boxes of the image's 8-connected ink components (0 = ink), in label order; the image's frame
// becomes paper. Empty when memory runs out.
std::vector<rect> ComponentBoxes(uint8_t* image, int width, int height);
int CheckTextvalidate(uint8_t* image, int W, int H, int& strong);
int CheckTextvalidate_v1(uint8_t* image, int width, int height, int& flag);
int BinNoiseNumber(uint8_t* image, int width, int height);
void Iscomplex_background(const uint8_t* grey, const void*, const uint8_t* binary, int width, int height,
                          int& cls);
int is_over_segmented(const uint8_t* image, int width, int height);
int is_over_segmented(uint8_t** rows, int, int, tagRECT box);
void binary_simliarity(uint8_t** raw, uint8_t** cleaned, int W, int H, tagRECT box, int scale,
                       const uint8_t* fine, int bw, int bh, int sampling, float& similarity, const char*,
                       const char*);
void binary_simliarity_samesize(uint8_t** raw, uint8_t** cleaned, int, int, tagRECT box, const uint8_t* image,
                                int, int, float& similarity, const char*, const char*);
bool is_bad_layer(uint8_t** cleaned, uint8_t** raw, int left, int right, int top, int bottom);

// ---- Labelling of 8-bit pages ----
namespace CLbl {
void RemoveEdgePixels(int width, int height, uint8_t* image);
int LabelingScan8(int width, int height, uint8_t* image, int32_t* labels, int32_t* counts);
void GetBound(int width, int height, const int32_t* labels, int n, rect* boxes);
} // namespace CLbl

} // namespace zarn
