// Region result records: the flat list of text, table, figure, frame, ruled-line, underline and
// hand-written regions that the page segmentation hands out, the area lists they are filled from,
// and the builders.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "regions/ryouiki/Element.h"

#include <stdint.h>

struct TEXT_LINE;

// Region kinds.
#define RYOU_TEXT 0
#define RYOU_TABLE 1
#define RYOU_FIGURE 2
#define RYOU_FRAME 3
#define RYOU_LINE_H 4
#define RYOU_LINE_V 5
#define RYOU_HANDWRITTEN 6

// Area-set entries.
#define AREA_TABLES 0
#define AREA_UNDECIDED 1
#define AREA_FIGURES 2
#define AREA_FRAMES 3
#define AREA_PHOTOS 4

GR_BEGIN_C

// One line of a text region.
typedef struct tagRyouikiChild {
    uint16_t xs, ys, xe, ye;
    uint8_t vertical; // 1 for a vertical line
    uint8_t spare;
} RyouikiChild;

typedef struct tagRyouikiResult {
    int16_t kind;
    uint16_t xs, ys, xe, ye;
    uint8_t attr1;
    uint8_t attr2;
    uint32_t childCount;
    RyouikiChild* children;
} RyouikiResult;

// Records are appended at count; one that would reach the capacity is dropped.
typedef struct tagRyouikiList {
    RyouikiResult* records;
    int16_t capacity;
    int16_t count;
} RyouikiList;

typedef struct tagAreaRec {
    uint16_t xs, ys, xe, ye;
    uint16_t tag;  // label index, class code or line kind, by list
    uint16_t attr; // low byte: a frame's side mask
} AreaRec;

typedef struct tagAreaEntry {
    int16_t code;
    uint16_t count;
    AreaRec* areas;
} AreaEntry;

typedef struct tagAreaSet {
    AreaEntry entry[5];
} AreaSet;

typedef struct tagKeisenList {
    uint16_t count;
    AreaRec* lines; // tag 4 horizontal, 5 vertical
} KeisenList;

// Blocks of a line array in reading order: lead single lines, blocks, tail single lines.
typedef struct tagDanLayout {
    int16_t leadCount;
    uint16_t blockCount;
    int16_t* linesPerBlock;
    int16_t tailCount;
} DanLayout;

// A caller's region mark: a rectangle and a flag (1 = not hand-written).
typedef struct tagRegionMark {
    uint16_t unused;
    uint16_t flag;
    uint16_t xs, ys, xe, ye;
} RegionMark;

GR_API int AllResultNew(RyouikiList* list, int direction, const Elemset* texts, const Elemset* figures,
                        const Elemset* tables, const Elemset* ruledLines, const Elemset* frames,
                        const Elemset* underlines, const RegionMark* regions, int regionCount,
                        int withChildren);
GR_API int AllResult(RyouikiList* list, struct TEXT_LINE* lines, const DanLayout* layout,
                     const AreaSet* areas, int direction, const KeisenList* keisen, const LB* underlines,
                     int underlineCount);
GR_API void DanResult(int first, struct TEXT_LINE* lines, int blockCount, const int16_t* linesPerBlock,
                      RyouikiList* list, int directionCode, int leadCount);
GR_API void DanResult_Tate(int first, struct TEXT_LINE* lines, int blockCount, const int16_t* linesPerBlock,
                           RyouikiList* list, int directionCode, int leadCount);
GR_API void RyouInteg(RyouikiList* list, int first);
GR_API void ResultChk(RyouikiList* list);
GR_API void AreaRigLeftChange(RyouikiList* list, int distance, int vertical);
GR_API void WakuResult(const AreaRec* frames, int count, RyouikiList* list);
// rects: count plain rectangles of four u16 (xs, ys, xe, ye).
GR_API void LineRigLeftChange(uint16_t* rects, int count, int height);
GR_API int Ryouikicompare_y(const void* lhs, const void* rhs);
GR_API int Ryouikicompare_x(const void* lhs, const void* rhs);

GR_END_C
