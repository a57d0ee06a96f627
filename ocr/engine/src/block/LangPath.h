// The language path of a line: the four cheapest paths of its lattice, each prepared as the text the
// engine would output for it with the neighbouring lines as context and scored by the language
// module; the best-scoring path is taken. Also the language-segment list that hands every lattice
// of an area to the language module.
#pragma once

#include "api/ThreadData.h"
#include "bigram/Bigram.h"
#include "block/Block.h"
#include "glyphread/VumoOcr.h"
#include "lineexe/LineRecords.h"

#include <cstdint>

// The caller's parameters of the language path.
struct LangPathParam {
    uint8_t request[64]; // the text request's first bytes (callback and post-processing byte below)
    BlockCallback callback;
    uint8_t postProcess;
    int16_t areaHeight, areaWidth;
    const uint8_t* image; // first byte of the area in the bi-level image
    int16_t imageWidth;   // row width in pixels
    int16_t imageHeight;
    int32_t evaluate; // 1: paths are evaluated
    uint32_t options[4];
    int16_t area[4]; // x1, y1, x2, y2
    int16_t formatHeight, formatWidth;
};

// One kept path: its cost and its segments in order.
struct PathTrace {
    int32_t cost;
    int32_t count;
    SEGINFO** segs;
};

// The prepared text of one path for the language module.
struct LangEvalInput {
    LANG_ELEMENT* elements;
    uint16_t count;
    VUMOOCR_AREA area;
};

// The text records of a formatted line chain, ending with code 0xFFFE.
struct FormResult {
    uint16_t lines;
    uint16_t count;
    VUMOOCR_CHAR* records;
};

// One record of the language-segment list (the fields of a segment the language module reads).
struct LangSegRecord {
    LangSegRecord* next;
    LangSegRecord* prev;
    uint32_t* row;
    int32_t dist;
    int16_t first, last;
    int16_t left, top, right, bottom;
    int16_t space[4];
    int32_t certainty;
    int32_t region;
};

constexpr int32_t kLangPaths = 4;
constexpr int32_t kLangPathMaxSegments = 200;

extern "C" {
// The process-wide language-segment list and its candidate rows (70 words per record).
extern LangSegRecord* LangSeg;
extern uint32_t* LangSegCand;

// Text forming (given by the text-recognition layer). Each prepared path is scored by the language
// module's evaluation entry; without a module, or with one that gives no score, every language search
// keeps the first path.
int32_t apiform_area(TEXT_LINE* lines, FormResult* out, const int16_t* area, int32_t direction,
                     int32_t height, int32_t width, int32_t unused, int32_t spaceFlag, int32_t englishWord);

int32_t getpnt3(const SEGINFO* segment, const CharCandidate* cands, int32_t index, const TEXT_LINE* line,
                const GlobalData* work);
int32_t getpnt2(const SEGINFO* segment, int32_t index, const TEXT_LINE* line, const GlobalData* work);
// Up to k cheapest paths into traces (sorted by cost); 0, or 1 on failure or a path over 200
// segments.
int32_t kthdp_search_path(SEGINFO* segments, int32_t count, const TEXT_LINE* line, PathTrace* traces,
                          int32_t k, const GlobalData* work);
SEGINFO* output_traceSegInfo(int32_t place, PathTrace* traces, int32_t k);
void trace_list_initailize(PathTrace* traces, int32_t n);
void trace_list_free_(PathTrace* traces, int32_t n);
int32_t GetPrevExecLang(SEGINFO* path, LangEvalInput* input, int32_t n, int32_t* error, int32_t vertical,
                        TEXT_LINE* chain, TEXT_LINE* current, const LangPathParam* params, GlobalData* work);
SEGINFO* search_path_forLang(SEGINFO* segments, int32_t count, int32_t vertical, TEXT_LINE* chain,
                             TEXT_LINE* current, int32_t unused, const LangPathParam* params,
                             GlobalData* work);
// 1 when the last search gave none because memory ran out (then cleared): the block recogniser
// reports that as a failure instead of keeping the first path.
int32_t langSearchRanOutOfMemory(void);

// Appends count hypotheses to the language-segment list of *total records; error 1 when memory runs
// out or the total would be 0 or above 2^31 (the list is then unchanged).
void copy_LangSeg(const SEGINFO* lattice, int32_t count, int32_t* total, int32_t* error);
void free_LangSeg(void);
}
