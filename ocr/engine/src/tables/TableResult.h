// The table module's result records: ruled lines and the outer frames of tables, in page pixels.
#pragma once

#include <cstdint>

extern "C" {

typedef struct tagNKR_RULEDLINE_SEL {
    uint16_t sx, sy; // start: left end of a horizontal line, top end of a vertical one
    uint16_t ex, ey; // end
    uint32_t kind;   // 0 solid, 1 dotted, 2 double, 3 diagonal; 8, 9, 10 the first three as outer frame lines
    float width;     // thickness in page pixels
} NKR_RULEDLINE_SEL;

typedef struct tagNKR_CORNER_SEL {
    uint16_t left, top, right, bottom;
    uint16_t topRect[4], rightRect[4], bottomRect[4], leftRect[4]; // x1, y1, x2, y2 of each frame line
    int32_t topLine, bottomLine, leftLine, rightLine;              // indices into the table's lines
    uint8_t cornerFlags;
    int16_t cornerMargin;
    int16_t subTableMark;
    float lineWidth; // mean thickness of the four frame lines
} NKR_CORNER_SEL;
}
