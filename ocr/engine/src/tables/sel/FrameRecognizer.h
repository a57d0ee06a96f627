// The frame recognizer of binary pages: every large component of the labelled reduced image is a
// candidate table area; its ruled lines are searched, paired into rows of frames, checked, and every
// accepted area becomes one HYOU_INF. Working tables have the fixed capacities of HyouRecords.h.
#pragma once

#include "glyphread/Memory.h"
#include "tables/label/LabelNest.h"
#include "tables/sel/DottedSel.h"
#include "tables/sel/Frames.h"
#include "tables/sel/HyouRecords.h"
#include "tables/sel/LineMask.h"

#include <cstdint>

extern "C" {

// The working tables of one request, cleared for every area.
typedef struct tagSEL_AREA_WORK {
    YOKO_SENBUN* ysegs;
    TATE_SENBUN* tsegs;
    YOKO_LINE* yoko;
    TATE_LINE* tate;
    WAKU* waku;
    int32_t ysegCount, tsegCount, yokoCount, tateCount, wakuCount;
    int32_t list[100];
    int32_t listCount;
    uint8_t *mask, *mask2, *mask3, *component; // SIZEY x rowBytes each
    uint8_t* projection;                       // 2 x max(SIZEX, SIZEY) + 32 bytes
    int32_t rowBytes;
    int32_t segmentCapacity; // of each segment table: 6000, or 30000 for the colour recognizer
    double tilt;             // the mean slope of the horizontal lines
} SEL_AREA_WORK;

// Where an area's components and dotted lines come from.
typedef struct tagSEL_AREA_INPUT {
    const uint8_t* page;    // page image, SIZEX_ORG x SIZEY_ORG
    const uint8_t* search;  // the search image, SIZEX x SIZEY
    const LB32* components; // 1..componentCount
    int32_t componentCount;
    const SEL_LBL_SOURCE* source; // component pixels from the nesting records, or null
    const int32_t* labelImage;    // component pixels from a label image (SIZEX int32 a row), or null
    const YOKO_LINE* yDotted;
    const TATE_LINE* tDotted;
    const int8_t* ySides;
    const int8_t* tSides;
    int32_t yDottedCount, tDottedCount;
    const TSDOT* yDots;
    const TSDOT* tDots;
    const TSRANGE* yRanges;
    const TSRANGE* tRanges;
    int32_t dpi;       // working dpi D
    int32_t linesOnly; // 1: the lines are wanted even with a single horizontal line
} SEL_AREA_INPUT;

// Allocates (0) or frees the working tables; 10 when an allocation fails (nothing is held then).
int SEL_area_work_alloc(SEL_AREA_WORK* work, int width, int height, int segmentCapacity = kHyouMaxSegments);
void SEL_area_work_free(SEL_AREA_WORK* work);

// The ruled-line search of one candidate area (component index): inner components, masks, segments,
// tracing, merging, double and dotted lines, unevenness, corners. 0, 1 when another component encloses
// the area (nothing searched), or the first non-zero code of a helper.
int SEL_area_lines(SEL_AREA_WORK* work, const SEL_AREA_INPUT* input, int index, SEL_COMMON* common,
                   int frameBase);

// 1 when the component box keeps the margin m from every edge of a SIZEX x SIZEY image.
int SEL_area_keeps_margin(const LB32* box, int m);

// The frame recognizer of binary pages (see the file comment). It returns 0, 10 (memory), 30 (a dotted
// range step failed) or a helper's code; on a non-zero return the tables built so far are freed and
// *tables is null.
int SEL_fr_hyou(const uint8_t* page, uint8_t* pageCopy, int* componentCount, LB32** table, int rowWidth,
                const KKRECTS* kkrects, const PRECT2* prect2, const LBSINGLE* singles, int singleCount,
                int pileCount, const TATE_LINE* tDotted, const YOKO_LINE* yDotted, const int8_t* tSides,
                const int8_t* ySides, int tDottedCount, int yDottedCount, const TSDOT* yDots,
                const TSDOT* tDots, const TSRANGE* yRanges, const TSRANGE* tRanges, int dpi, int width,
                int height, HYOU_INF** tables, int* tableCount, int linesOnly, int passThrough,
                const int32_t* labelImage, const uint8_t* reduced, int useLabelImg);
}

// What the frame search and output of an area read, for the binary and the colour recognizer.
struct SEL_FRAME_RUN {
    const uint8_t* page;
    uint8_t* pageCopy;
    const uint8_t* search;
    int dpi;
    const LB32* components;
    int componentCount;
    HYOU_INF** tables;
    int* tableCount;
    int linesOnly;
    int scale;
    int* cornerCounter;
    void* cellWork;  // the union-find area of the interior check
    void* cellWork2; // its row buffer
    bool useLabelImg;
    bool colour; // no interior check, corner records before the line flags, lines as boxes
    SEL_COMMON* common;
};

// The frame search, checks and output of one area whose lines were found (the area's table is
// appended when it has frames, or always with lines only): 0 or a helper's code; *output tells whether
// a table was appended.
int SEL_area_frames(SEL_AREA_WORK& w, const SEL_FRAME_RUN& run, const LB32& area, bool* output);

// Clears the working tables for a new area.
void SEL_area_clear(SEL_AREA_WORK& w);
// The gap bridging of the horizontal lines of the area (SEL_yoko_tougou_hm_new); 0 or 10.
int SEL_area_bridge_yoko(SEL_AREA_WORK& w, const LB32& area);

// A zero-filled array from the tracked allocator, freed with its owner; check ok() after making it.
template <typename T> class GrArray {
public:
    GrArray() = default;
    explicit GrArray(size_t n) { reset(n); }
    GrArray(const GrArray&) = delete;
    GrArray& operator=(const GrArray&) = delete;
    ~GrArray() { reset(0); }
    // Frees what is held and allocates n elements (none for 0); false when the allocation fails.
    bool reset(size_t n) {
        if (p_) GR_FREE(p_);
        p_ = n ? static_cast<T*>(GR_CALLOC(n, sizeof(T))) : nullptr;
        n_ = p_ ? n : 0;
        return n == 0 || p_;
    }
    bool ok() const { return p_ != nullptr; }
    T* data() const { return p_; }
    size_t size() const { return n_; }
    T& operator[](size_t i) const { return p_[i]; }

private:
    T* p_ = nullptr;
    size_t n_ = 0;
};
