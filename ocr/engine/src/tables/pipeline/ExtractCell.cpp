// The cell stage's entry: line orders and groups, the intersection table and its links, outline
// search and selection, cell records, the grid with bridged cells, layers, blocks and frames. All
// working records are released on every path; on failure the outputs are released too.
#include "tables/pipeline/ExtractCell.h"

#include "glyphread/Memory.h"
#include "tables/TableSettings.h"
#include "tables/pipeline/CellWork.h"

#include <algorithm>
#include <cstring>

using namespace glyphread::tables;
using namespace glyphread::tables::cells;

// The helper r divides by 2000 and rounds halves up. At 200 dpi spanMargin is (80000 + 1000) /
// 2000 = 40, endTolerance 5 and cellMargin 2. The products are formed in 64 bits because a
// setting, 10 and the resolution are multiplied together. The fields set without r don't depend on
// the resolution.
extern "C" void EcSetCellParam(uint16_t dpi, HR_CELL_PARAM* p) {
    const int d = dpi;
    auto r = [](int64_t num) { return int32_t((num + 1000) / 2000); };
    p->spanMargin = r(400LL * d);
    p->endTolerance = r(50LL * d);
    p->reachTolerance = r(200LL * d);
    p->groupTolerance = r(50LL * d);
    p->overlapTolerance = r(100LL * d);
    p->spare = 5;
    p->keepPaths = 2;
    p->maxLineWidth = r(int64_t(iTbl_RlMaxWidth) * 10 * d);
    p->cellMargin = r(20LL * d);
    p->shortLength = r(int64_t(iTbl_RlShortLen) * 10 * d);
    p->longLength = r(int64_t(iTbl_RlLongLen) * 10 * d);
    p->maxPoints = iTbl_CeMaxPoint;
}

// Each cell is passed to freeCell before the array goes, so count must match the array exactly.
extern "C" void FreeHrCell(int32_t count, HR_CELL* cells) {
    if (!cells) return;
    for (int i = 0; i < count; ++i)
        freeCell(&cells[i]);
    GR_FREE(cells);
}

// The frames are one plain block, so the count is not needed.
extern "C" void FreeHrCorner(int32_t, NKR_CORNER_SEL* corners) {
    if (corners) GR_FREE(corners);
}

// Releases the contents but not the record itself, which may therefore live on the stack.
// cellCount must still describe cellGrid, because the arrays of each entry are freed first. The
// final clear makes a second call harmless.
extern "C" void FreeGridInfo(CELL_GRID_INFO* grid) {
    if (!grid) return;
    if (grid->rowY) GR_FREE(grid->rowY);
    if (grid->columnX) GR_FREE(grid->columnX);
    if (grid->horzLineGrid) GR_FREE(grid->horzLineGrid);
    if (grid->vertLineGrid) GR_FREE(grid->vertLineGrid);
    if (grid->cellGrid) {
        for (int i = 0; i < grid->cellCount; ++i) {
            CELL_GRID_IDX& g = grid->cellGrid[i];
            if (g.gridPoints) GR_FREE(g.gridPoints);
            if (g.boxes) GR_FREE(g.boxes);
            if (g.outAreas) GR_FREE(g.outAreas);
        }
        GR_FREE(grid->cellGrid);
    }
    if (grid->tables) GR_FREE(grid->tables);
    std::memset(grid, 0, sizeof *grid);
}

extern "C" void FreeHrRuledLine(HR_RULEDLINE* horz, HR_RULEDLINE* vert) {
    if (horz) GR_FREE(horz);
    if (vert) GR_FREE(vert);
}

namespace {

// Builds the sorted view of one direction without moving the lines themselves; each entry points
// into the caller's array, which must outlive it. Returns null when memory runs out, and otherwise
// the caller frees the result.
RlOrder* makeOrder(HR_RULEDLINE* lines, int32_t n, bool horizontal) {
    auto* o = static_cast<RlOrder*>(GR_CALLOC(size_t(n), sizeof(RlOrder)));
    if (!o) return nullptr;
    for (int i = 0; i < n; ++i)
        o[i] = RlOrder{&lines[i], horizontal ? 1 : 0, i, 0, 0};
    // The sort runs while centre and group are still 0, so the comparison can't depend on them.
    // Being stable, it leaves equal lines in their input order.
    std::stable_sort(o, o + n, [](const RlOrder& a, const RlOrder& b) { return cmpRlOrder(a, b) < 0; });
    for (int i = 0; i < n; ++i) {
        const HR_RULEDLINE& l = *o[i].line;
        // The middle of the line's two coordinates, halves rounded up: 10 and 13 give 12. Each
        // line starts as a group of its own, numbered by sorted position.
        o[i].centre = horizontal ? (l.y1 + l.y2 + 1) >> 1 : (l.x1 + l.x2 + 1) >> 1;
        o[i].group = i;
    }
    return o;
}

} // namespace

extern "C" int32_t ExtractCell(int32_t horzCount, HR_RULEDLINE* horzLines, int32_t vertCount,
                               HR_RULEDLINE* vertLines, int32_t* cellCount, HR_CELL** cells,
                               int32_t* frameCount, NKR_CORNER_SEL** frames, CELL_GRID_INFO* grid,
                               uint16_t dpi) {
    // Fewer than two lines in a direction can't enclose a cell; this returns success and leaves
    // the outputs as they were.
    if (horzCount < 2 || vertCount < 2 || !horzLines || !vertLines || !cellCount || !cells || !frameCount ||
        !frames)
        return 0;
    HR_CELL_PARAM p;
    EcSetCellParam(dpi, &p);
    CELL_GRID_INFO own{};
    // The later stages need a grid even when the caller wants none, so a local one stands in and
    // is released at the end.
    CELL_GRID_INFO* g = grid ? grid : &own;
    Lines lines{horzCount, horzLines, vertCount, vertLines};
    RlOrder* ho = nullptr;
    RlOrder* vo = nullptr;
    RlGroup* hg = nullptr;
    RlGroup* vg = nullptr;
    int32_t hgn = 0, vgn = 0;
    IsTable t;
    CandTable cands;
    int32_t rc = 0;
    bool fail = false;
    do {
        ho = makeOrder(horzLines, horzCount, true);
        vo = makeOrder(vertLines, vertCount, false);
        if (!ho || !vo || makeRlGroup(ho, horzCount, &hg, &hgn, p) ||
            makeRlGroup(vo, vertCount, &vg, &vgn, p)) {
            rc = 1, fail = true;
            break;
        }
        // Lines that fall into fewer than two groups in a direction give no cells, which is
        // success and not failure.
        if (hgn < 2 || vgn < 2) break;
        if (initIsTable(&t, hgn, vgn)) {
            rc = 1, fail = true;
            break;
        }
        // Rows of the table are horizontal groups and columns vertical groups. Both directions are
        // entered before either is checked, and the table must be finished before the outline
        // search below reads it.
        presetIsRlArea(t, ho, horzCount, vo, vertCount, hg, vg, p);
        setIsInfoRl(t, ho, horzCount, hg, vg, true, p);
        setIsInfoRl(t, vo, vertCount, hg, vg, false, p);
        checkIsInfoRl(t, ho, horzCount, hg, vg, true, p);
        checkIsInfoRl(t, vo, vertCount, hg, vg, false, p);
        delSingleHline(t);
        setLocalCenter(t, vg, hg);
        setNextHline(t);
        setIsEdge(t);
        // One candidate slot for each crossing of a vertical and a horizontal group.
        cands.cands = static_cast<ExtCellCand*>(GR_CALLOC(size_t(vgn) * hgn, sizeof(ExtCellCand)));
        if (!cands.cands) {
            rc = 1, fail = true;
            break;
        }
        cands.columnCount = vgn, cands.rowCount = hgn;
        if (searchOutlines(t, cands, lines, p) || searchCellCand(t, cands, p) ||
            setCellResult(t, cands, lines, cellCount, cells, p)) {
            rc = 1, fail = true;
            break;
        }
        // Without cells the grid and frame stages are skipped and 0 is returned.
        if (*cellCount == 0) break;
        mergeRuledLineByCL(t, *cellCount, *cells, lines);
        setRuledLineFlag(*cellCount, *cells, lines);
        if (makeCornerResult(*cellCount, *cells, frameCount, frames, lines, p) ||
            makeGridInfo(hg, hgn, vg, vgn, lines, ho, vo, *cellCount, *cells, t, cands, g)) {
            rc = 1, fail = true;
            break;
        }
        // Only the value 1 counts as a failure here. The count and the array are passed by
        // address, so later calls must read them afresh and not keep an older pointer.
        const int br = bridgeCellGrid(cellCount, cells, g, t, lines);
        if (br == 1) {
            rc = 1, fail = true;
            break;
        }
        // This result is returned as it is, so a code other than 1 can reach the caller.
        rc = makeCellGridLayer(g, *cellCount, *cells);
        if (rc != 0) {
            fail = true;
            break;
        }
        if (sortCellResult(g, *cellCount, *cells) ||
            makeCornerResultFromGrid(g, frameCount, frames, *cellCount, *cells, lines, p)) {
            rc = 1, fail = true;
            break;
        }
    } while (false);
    // The release walks whatever the outputs hold, even if the first stage failed. That is why the
    // caller must pass in 0 and null.
    if (fail) {
        FreeHrCell(*cellCount, *cells);
        *cells = nullptr;
        *cellCount = 0;
        FreeHrCorner(*frameCount, *frames);
        *frames = nullptr;
        *frameCount = 0;
        FreeGridInfo(g);
    }
    // Needed on success too. After a failure it was already released above, and the cleared record
    // makes the repeat harmless.
    if (g == &own) FreeGridInfo(&own);
    if (ho) GR_FREE(ho);
    if (vo) GR_FREE(vo);
    if (hg) GR_FREE(hg);
    if (vg) GR_FREE(vg);
    // These also run when the table was never set up, so both records must be releasable straight
    // from their construction.
    freeIsTable(&t);
    freeCandTable(&cands);
    return rc;
}
