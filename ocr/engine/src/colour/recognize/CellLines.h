// Table lines cut at the borders of the cells they bound, and joined again by colour after colour
// addition. The record keeps the original lines, the pieces and the join lines between the two steps and
// for the conversion into the layout.
#pragma once

#include <stdint.h>

#include "colour/recognize/ColourPalette.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/Memory.h"

extern "C" {

typedef struct tagJoinLine JoinLine;
typedef struct tagOriginalLine OriginalLine;

typedef struct tagCellLineInfo {
    ArrayList originals; // OriginalLine*
    ArrayList pieces;    // DividedLine*
    ArrayList joins;     // JoinLine*
    void* borderSets;    // the pieces along each cell border, keyed by cell and side
} CellLineInfo;

struct tagOriginalLine {
    tagRuledLineColor* line;
    ArrayList pieces;   // DividedLine*, in order along the line
    int32_t cornerArm;  // a border line of one of its related corners
    int32_t kept;       // stays in the layout
    int32_t horizontal; // |y2 - y1| < |x2 - x1|
};

typedef struct tagDividedLine {
    OriginalLine* original;
    tagRuledLineColor* piece;
    OriginalLine* start; // transverse border at the start, null at an end of the line
    OriginalLine* end;
    tagCellColor* before; // the cell above or left of the piece
    tagCellColor* after;  // the cell below or right of it
    JoinLine* join;
    int32_t isShort;
} DividedLine;

struct tagJoinLine {
    ArrayList pieces; // DividedLine*
    tagRuledLineColor* line;
};

// Frame forms of the plain styles: 0, 1, 4 become 6, 7, 8 and back.
int32_t markFrameStyle(int32_t style);
int32_t unmarkFrameStyle(int32_t style);

void CellLineInfo_Init(CellLineInfo* info);
// 1, or 0 when memory runs out.
int divideCellLines(tagCellColor* page, CellLineInfo* info, int32_t resolution);
// layers: the table colour layers (an ArrayList of TABLE_COLOR_LAYER), or null for none.
int joinCellLines(tagCellColor* page, CellLineInfo* info, COLOR_PALETTE* palette, ArrayList* layers);
// success: after the layout was built (join lines and kept originals stay); otherwise every line made
// here is freed and the tree forgets its lines.
void CellLineInfo_Release(CellLineInfo* info, COLOR_PALETTE* palette, int success, tagCellColor* page);
// For a tree that is thrown away after a failure: frees the tables' own lines (the originals, also
// those already replaced by pieces, and the lines still listed that were not made here) and makes the
// tree forget its lines. Call before the failure's CellLineInfo_Release.
void CellLineInfo_FreeTableLines(CellLineInfo* info, COLOR_PALETTE* palette, tagCellColor* page);

OriginalLine* CellLineInfo_findOriginal(CellLineInfo* info, const tagRuledLineColor* line);
DividedLine* CellLineInfo_findDivided(CellLineInfo* info, const tagRuledLineColor* line);
JoinLine* CellLineInfo_findJoin(CellLineInfo* info, const tagRuledLineColor* line);
JoinLine* CellLineInfo_findSameJoin(CellLineInfo* info, const JoinLine* join);
// Appends each distinct join of the original's pieces to list (of JoinLine*); 0 when memory runs out.
int OriginalLine_extractJoins(OriginalLine* original, ArrayList* list);
// The pieces along one border of a cell between division and joining (0 left, 1 top, 2 right, 3 bottom);
// count 0 when none were attached.
DividedLine* const* CellLineInfo_borderPieces(CellLineInfo* info, const tagCellColor* cell, int side,
                                              uint32_t* count);
}
