// Working records of the cell stage: line orders and groups, the intersection table with its links
// and corner scores, and the candidate outlines of every start intersection.
#pragma once

#include "tables/pipeline/ExtractCell.h"

#include <cstdint>

namespace glyphread::tables::cells {

// The record points at the ruled line instead of holding it, so an array of these can be reordered
// while the lines stay in place; the line array must outlive the records and must not move.
struct RlOrder {
    HR_RULEDLINE* line;
    int32_t isHorizontal;
    int32_t inputIndex;
    int32_t centre;
    int32_t group;
};

struct RlGroup {
    int32_t centre;
    int32_t index;
};

// Directions: 0 right, 1 down, 2 left, 3 up. Link bit of direction d: 0x1000 << d.
struct IsEntry {
    int32_t flags;
    uint8_t cornerScore[12];
    // Each of these five arrays is indexed by the direction numbers above, so linkScore[1],
    // nextStep[1] and linkLine[1] all belong to the downward link.
    int32_t linkScore[4];
    int32_t nextStep[4];
    int32_t linkLine[4];
    int32_t linkKind[4];
    int32_t linkPos[4];
    int32_t localX, localY;
    int32_t vertPresent, horzPresent;
    uint8_t visited;
};

// Directions 0 to 3 give 0x1000, 0x2000, 0x4000 and 0x8000, that is bits 12 to 15; d is not
// checked, so another value would leave that range.
constexpr int32_t linkBit(int d) {
    return 0x1000 << d;
}

// The struct has no destructor: copies share the same entries, and letting one go out of scope
// releases nothing.
struct IsTable {
    IsEntry* entries = nullptr; // [column][row]
    int32_t columnCount = 0;
    int32_t rowCount = 0;
    // Entries of one column lie side by side: with rowCount 5, at(2, 3) is entry 13. Neither index
    // is checked, and row 5 of column 2 would land on row 0 of column 3.
    IsEntry& at(int c, int r) { return entries[c * rowCount + r]; }
    const IsEntry& at(int c, int r) const { return entries[c * rowCount + r]; }
};

struct IsIdx {
    int32_t column, row, code;
};

struct CellBox {
    int32_t column, row, border;
};

// Two arrays hang off a path, each with its own count: pointCount goes with points and boxCount
// with boxes. A plain copy shares both arrays, so they must be released through one of the copies
// only.
struct ExtCellPath {
    int32_t pointCount;
    IsIdx* points;
    int32_t passCount;
    int32_t scoreSum;
    int32_t score;
    int32_t perimeter;
    int32_t boxCount;
    CellBox* boxes;
    int32_t minColumn, maxColumn, minRow, maxRow;
    int32_t areaLabel;
};

// Unlike CandTable this record has no default values, so its count and pointer must be set or
// zeroed before they are read.
struct ExtCellCand {
    int32_t count;
    int32_t allocCount;
    ExtCellPath* paths;
};

// The layout matches IsTable, so when the row counts agree the same column and row address an
// intersection and its candidates.
struct CandTable {
    ExtCellCand* cands = nullptr; // [column][row]
    int32_t columnCount = 0;
    int32_t rowCount = 0;
    ExtCellCand& at(int c, int r) { return cands[c * rowCount + r]; }
};

struct Lines {
    int32_t horzCount;
    HR_RULEDLINE* horz;
    int32_t vertCount;
    HR_RULEDLINE* vert;
};

// Groups and links (the first stages).
int cmpRlOrder(const RlOrder& a, const RlOrder& b);
// The array and its length come back through the two pointer arguments; the int result is separate
// from the group count.
int makeRlGroup(RlOrder* order, int32_t count, RlGroup** groups, int32_t* groupCount, const HR_CELL_PARAM& p);
// The row count comes before the column count, the reverse of at(c, r). Both are int32_t, so
// swapped arguments compile.
int initIsTable(IsTable* table, int32_t rowCount, int32_t columnCount);
void freeIsTable(IsTable* table);
void presetIsRlArea(IsTable& t, const RlOrder* horz, int32_t hn, const RlOrder* vert, int32_t vn,
                    const RlGroup* hg, const RlGroup* vg, const HR_CELL_PARAM& p);
// Links of the lines of one direction (horizontal: right/left along rows).
void setIsInfoRl(IsTable& t, const RlOrder* order, int32_t n, const RlGroup* hg, const RlGroup* vg,
                 bool horizontal, const HR_CELL_PARAM& p);
void checkIsInfoRl(IsTable& t, const RlOrder* order, int32_t n, const RlGroup* hg, const RlGroup* vg,
                   bool horizontal, const HR_CELL_PARAM& p);
void delSingleHline(IsTable& t);
// The vertical groups come first here, while the functions above take hg before vg; the pointer
// types are equal, so a swap compiles.
void setLocalCenter(IsTable& t, const RlGroup* vg, const RlGroup* hg);
void setNextHline(IsTable& t);
void setIsEdge(IsTable& t);

// Outline search.
int getIsXy(const IsEntry& e, int code, int* x, int* y, int* vertLine, int* horzLine);
int searchOutlines(IsTable& t, CandTable& cands, Lines& lines, const HR_CELL_PARAM& p);
void freePath(ExtCellPath& path);
void freeCandTable(CandTable* cands);

// Selection.
int searchCellCand(IsTable& t, CandTable& cands, const HR_CELL_PARAM& p);
// The most partial solutions one area row kept since the last reset (a measure for benchmarks).
int32_t mostStatesKept();
// The measure takes no table argument and is kept between calls, so reset it before a run to
// measure that run alone.
void resetMostStatesKept();

// Results, grid, layers and blocks.
int setCellResult(IsTable& t, CandTable& cands, Lines& lines, int32_t* cellCount, HR_CELL** cells,
                  const HR_CELL_PARAM& p);
void mergeRuledLineByCL(IsTable& t, int32_t cellCount, HR_CELL* cells, Lines& lines);
void setRuledLineFlag(int32_t cellCount, const HR_CELL* cells, Lines& lines);
void addCornerCell(NKR_CORNER_SEL& f, const HR_CELL& e, const Lines& lines);
int makeCornerResult(int32_t cellCount, const HR_CELL* cells, int32_t* frameCount, NKR_CORNER_SEL** frames,
                     const Lines& lines, const HR_CELL_PARAM& p);
int makeGridInfo(const RlGroup* hg, int32_t hgn, const RlGroup* vg, int32_t vgn, const Lines& lines,
                 const RlOrder* horzOrder, const RlOrder* vertOrder, int32_t cellCount, const HR_CELL* cells,
                 const IsTable& t, CandTable& cands, CELL_GRID_INFO* grid);
// Count and array are passed by address and may both change, so don't keep pointers into the cell
// array across this call.
int bridgeCellGrid(int32_t* cellCount, HR_CELL** cells, CELL_GRID_INFO* grid, const IsTable& t,
                   const Lines& lines);
int makeCellGridLayer(CELL_GRID_INFO* grid, int32_t cellCount, HR_CELL* cells);
int sortCellResult(CELL_GRID_INFO* grid, int32_t cellCount, HR_CELL* cells);
int makeCornerResultFromGrid(const CELL_GRID_INFO* grid, int32_t* frameCount, NKR_CORNER_SEL** frames,
                             int32_t cellCount, const HR_CELL* cells, const Lines& lines,
                             const HR_CELL_PARAM& p);
void freeCell(HR_CELL* cell);

} // namespace glyphread::tables::cells
