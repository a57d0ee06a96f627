// Removal of underlines from text lines: thick black bands along the bottom of a line are erased from
// the page's 1-bit image and the line's character rectangles are made again from the cleaned area.
#pragma once

#include "lineexe/LineRecords.h"

#include <cstdint>

constexpr int kUnderlineMaxRuns = 5120;
constexpr int kUnderlineMaxCandidates = 384;
constexpr int kUnderlineMaxPieces = 100;
constexpr int kUnderlineMaxLineHeight = 6615;
// ff_rt's answer when its work array cannot be allocated (-9: more than kUnderlineMaxRuns runs).
constexpr int kUnderlineNoMemory = -1;

// A stretch of rows more than 80 % black over one strip of columns.
struct UL_RUN {
    int16_t x0, x1;
    uint16_t y0, y1;
    uint16_t count; // black pixels of the first row within the strip
    uint8_t kind;   // 0 thin, 9 thick, 1 chain start, 2 joined to a chain
    uint8_t pad;
};

// Runs chained along a line.
struct UL_CAND {
    uint16_t x0, x1, y0, y1;
    uint16_t sum;
    uint8_t thickness;
    uint8_t pad;
};

struct UL_PIECE {
    int16_t x0, y0, x1, y1;
};

extern "C" {
int ff_rt(const uint8_t* image, int x, int y, int width, int height, int imageWidth, int stripLength,
          int halfWindow, UL_RUN* runs);
int ff_togo3(int runCount, UL_RUN* runs, int top, int bottom, UL_CAND* candidates);
void delete_img(uint8_t* image, int imageWidth, int x0, int y0, int x1, int y1);
int cut_image(const uint8_t* image, int imageWidth, int imageHeight, int x0, int y0, int x1, int y1,
              uint8_t** bitmap, int* width, int* height);
int ff_b_touei2(const uint8_t* image, int row, int x0, int x1, int rowWidth);
int rm_underline400dpi(TEXT_LINE* lines, int lineCount, uint8_t* image, int imageWidth, int imageHeight,
                       int size, int scale);
int ex_underline400dpi(TEXT_LINE* lines, int lineCount, uint8_t* image, int imageWidth, int imageHeight,
                       int size, int scale, UL_PIECE* pieces, uint16_t* pieceCount);
}
