// Records of the frame recognizer: the table result handed to the engine, the internal per-table
// records, the fixed-capacity working records of the line and frame search, and the process-wide
// parameter sets. Working records hold reduced-image pixels; the result holds page pixels.
#pragma once

#include "glyphread/Label.h"
#include "tables/sel/SelRecords.h"

#include <cstdint>

extern "C" {

// The ruled-line and outer-frame records of the table result; their layout lives with the result header.
typedef struct tagNKR_RULEDLINE_SEL NKR_RULEDLINE_SEL;
typedef struct tagNKR_CORNER_SEL NKR_CORNER_SEL;

typedef struct tagWAKU_SEL { // one frame (cell) of a table, page pixels
    uint16_t sx, sy, ex, ey; // the inside
    int32_t row;             // from 1 within the table
    int32_t col_flag;        // always 1
    uint16_t* rect;          // rect_count x (sx, sy, ex, ey), or null
    int16_t rect_count;
    uint16_t kind;       // 0 ordinary, 1 interior check answered 3, 2 crossed by a diagonal
    int32_t line_idx[4]; // left (tate), top (yoko), right (tate), bottom (yoko)
} WAKU_SEL;

typedef struct tagHYOU_SEL { // one table
    WAKU_SEL* waku;
    int32_t waku_count;
    NKR_RULEDLINE_SEL* yoko;
    int32_t yoko_count;
    NKR_RULEDLINE_SEL* tate;
    int32_t tate_count;
    NKR_CORNER_SEL* corner;
    int32_t corner_count;
} HYOU_SEL;

typedef struct tagHYOUALL { // the result of one table request
    HYOU_SEL* hyou;
    int32_t hyou_count;
    int32_t waku_total;
    int32_t yoko_total;
    int32_t tate_total;
    int32_t corner_total;
    int32_t rect_total;
} HYOUALL;

typedef struct tagSENBUN_INF { // one segment of a ruled line
    int32_t sx, sy, ex, ey;
    int32_t width; // the low 31 bits of the segment's flag word
} SENBUN_INF;

typedef struct tagKEISEN_INF { // one ruled line of a table
    int32_t sx, sy, ex, ey;
    int32_t kind;
    SENBUN_INF* seg;
    int32_t seg_count;
    int32_t valid;
    int32_t org_index; // index in the recognizer's line table
    double thickness;
} KEISEN_INF;

typedef struct tagWAKU_INF { // one frame of an internal table
    int32_t x0, y0, x1, y1;  // the inside
    int32_t line_idx[4];     // left, top, right, bottom
    int32_t kind;
    int32_t outer[4]; // x1, x2, y1, y2
    int16_t* rect;    // up to kHyouMaxRects x (sx, sy, ex, ey), page pixels
    int16_t rect_count;
} WAKU_INF;

typedef struct tagHYOU_INF { // one internal table
    LB32 label;              // the component that formed the table
    WAKU_INF* waku;
    int32_t waku_count;
    KEISEN_INF* yoko;
    int32_t yoko_count;
    KEISEN_INF* tate;
    int32_t tate_count;
    NKR_CORNER_SEL* corner;
    int32_t corner_count;
    int32_t corner_total; // first table only, after the whole page
} HYOU_INF;

typedef struct tagYOKO_SENBUN { // one horizontal segment
    int32_t sx, ex;
    int32_t sy, ey;
    int32_t used;    // 0 free, 1 taken or excluded from merging
    int32_t valid;   // 0 unconfirmed, 1 confirmed by tracing, -1 rejected
    int32_t line_no; // owning YOKO_LINE, -1 none
    int32_t x_right, x_left;
    int32_t y_right, y_left;
    uint32_t kind; // 0 solid, 1 dotted, 2 double; bit 31 a mark
} YOKO_SENBUN;

typedef struct tagTATE_SENBUN { // one vertical segment
    int32_t sx, ex;
    int32_t sy, ey;
    int32_t used; // 0 free, 1 taken, -1 invalid
    int32_t valid;
    int32_t line_no;
    int32_t cancel; // -1 never merge
    int32_t y_bottom, y_top;
    int32_t x_bottom, x_top;
    uint32_t kind;
} TATE_SENBUN;

typedef struct tagYOKO_LINE {
    int32_t xmin, ymin, xmax, ymax;
    int32_t order; // rank by centre height
    int32_t x_right, x_left, y_right, y_left;
    int32_t state;       // -1 removed
    int32_t pair_state;  // 1 at creation, then the row-pairing state
    int32_t kind;        // 0 solid, 1 dotted, 2 double, 3 diagonal
    int32_t double_mark; // 2: one stroke of a double line
    int32_t used;        // 1 = top or bottom side of a frame
    int32_t merged;
    int32_t corner;
    int32_t mean_thickness;
    double thickness; // page pixels; 2 when unknown
} YOKO_LINE;

typedef struct tagTATE_LINE {
    int32_t xmin, xmax, ymin, ymax;
    int32_t order; // rank by centre x
    int32_t state; // -1 removed
    int32_t y_top, y_bottom, x_top, x_bottom;
    int32_t kind;
    int32_t double_mark; // 2: one stroke of a double line
    int32_t used;        // 1 = left or right side of a frame
    int32_t merged;
    int32_t corner;
    int32_t mean_thickness;
    double thickness;
} TATE_LINE;

typedef struct tagWAKU {
    int32_t x1, x2, y1, y2; // outer box
    int32_t sy, ey, sx, ex; // inner box
    int32_t top_line, bottom_line, right_line, left_line;
    int32_t hyou_no;
    int32_t sub_row;        // 0 at the top level, 1, 2, ... for the rows of a nested table
    int32_t subframe_count; // how many of the following frames are its sub-frames
    int32_t sub_mark;       // 1: listed under an earlier frame's subframe_count
    uint8_t corner_flags;   // 0x80 top left, 0x40 top right, 0x10 bottom left, 0x20 bottom right
    uint8_t round_flags;
    uint8_t inner_is_outer; // the inner box came out empty or inverted: the outer box is output
    uint8_t touch[4];       // black pixels on the inner edge of the left, right, top, bottom side
    int32_t inner_lbl;
    int32_t kind;
    int32_t naname; // non-zero when a diagonal crosses the frame
} WAKU;

typedef struct tagCORNER_WORK {
    int32_t top_line, bottom_line, left_line, right_line;
    int32_t x_left, x_right, y_top, y_bottom;
    uint8_t flags; // the four corner notches
    int32_t sub;   // 1 = a sub-table the frame-flag pass skips
} CORNER_WORK;

// Parameters of the line search (read_param_nofile) and of the request kind (read_param_prcs_nofile).
extern int32_t TH_STRETCHDPI, WMAX, WMIN, HMAX, HMIN, LMAX, LMIN, GAP, OCRBNUM, LENGTH;
extern int32_t Y_WMAX, Y_WMIN, Y_HMAX, Y_HMIN, Y_LMAX, Y_LMIN, Y_GAP, Y_OCRBNUM, Y_LENGTH;
extern double LRATE;
extern int32_t REVISION, Y_REVISION;
extern int32_t YOKOAKI_HYOU, SHIROMUKI, GENGAZAHYOU, OVERLAY, NANAMESEN_OUT;
extern int32_t ZATUON_X_MAX, ZATUON_Y_MAX, MAX_FUTOSA;
// Geometry of the current request.
extern int32_t STR_SIZE, DPI_ORG, SIZEY;

// 0, or 1 for a set other than 0, 1, 150, 100, 200, 300, 400, 600 (nothing changes then).
int read_param_nofile(int th_stretchdpi);
// 0, or 1 for an argument other than 0 and 1 (nothing changes then).
int read_param_prcs_nofile(int yokoaki_hyou);
// Frees what the result points to, never the record itself.
void FreeHYOUALL(HYOUALL result);
// Frees the internal tables and their members, then items itself.
void FreeHYOU(HYOU_INF* items, int count);
}

constexpr int32_t kHyouMaxSegments = 6000;
constexpr int32_t kHyouMaxLines = 3000;
constexpr int32_t kHyouMaxFrames = 6000;
constexpr int32_t kHyouMaxCorners = 100;
constexpr int32_t kHyouMaxRects = 20;
constexpr int32_t kHyouErrMemory = 10;
constexpr int32_t kHyouErrLimit = 20;
