// Projection area tables of label boxes, the flat character table of a recognised area with its line
// ends and spaces, and the reduction divisor of a layout.
#pragma once

#include "glyphread/Label.h"
#include "lineexe/LineRecords.h"

#include <cstdint>

constexpr uint16_t kApiLineEnd = 0x000A;
constexpr uint16_t kApiTerminator = 0xFFFE;
constexpr uint16_t kApiSpace = 0x8140; // full-width space
constexpr uint16_t kApiNotChar = 0xFFFF;

// One record of the result character table.
struct API_CHAR {
    uint32_t cands[kLineCandidates]; // candidate words, best first
    int32_t certainty;               // 0 to 999
    int16_t x1, y1, x2, y2;          // inclusive
    uint32_t spare[3];
};

struct API_RESULT {
    uint16_t lineCount;
    uint16_t recordCount; // the terminator included
    API_CHAR* chars;
};

extern "C" {
int make_area_table_touei(const LB* labels, uint16_t count, int width, int height, uint16_t*** columnLists,
                          uint16_t*** rowLists, uint16_t** columnCounts, uint16_t** rowCounts,
                          int minimumGap);
int make_area_table_touei2(const LB* labels, uint16_t count, int width, int height, uint16_t*** columnLists,
                           uint16_t*** rowLists, uint16_t** columnCounts, uint16_t** rowCounts,
                           int minimumGap);
int apiform(const TEXT_LINE* lines, API_RESULT* header, int step, int blankLines, int orientation,
            int horizontalUnit, int verticalUnit);
int automatic_indent(API_RESULT* header, int verticalUnit, int horizontalUnit, int orientation);
void layout_size(int width, int height, int widthLimit, int heightLimit, int* outWidth, int* outHeight,
                 int* divisor);
}
