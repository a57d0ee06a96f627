/*
 * Finds the ruled tables of a page and hands them back as a growing array of HYOU_INF. SEL_fr_hyou
 * is the driver: it walks the labelled components, and for a large enough one SEL_area_lines
 * traces horizontal and vertical lines into a SEL_AREA_WORK, then SEL_area_frames pairs those
 * lines into frames and appends a table. The work buffers are allocated once and reused, so what
 * one component leaves in them is gone after the next. SIZEX and SIZEY must be set before the area
 * functions run, and SEL_area_lines sets KASURE_WAKU and WAKUMRG, which the frame search reads, so
 * lines come before frames. Codes are 0 for success and nonzero for failure, except that
 * SEL_area_lines returns 1 for a component to skip.
 */
#include "tables/sel/FrameRecognizer.h"

#include "glyphread/Memory.h"
#include "tables/label/LabelBits.h"
#include "tables/sel/CellInterior.h"
#include "tables/sel/Corners.h"
#include "tables/sel/DoubleLines.h"
#include "tables/sel/LineMask.h"
#include "tables/sel/Lines.h"
#include "tables/sel/Output.h"
#include "tables/sel/Segments.h"
#include "tables/sel/SelSupport.h"
#include "tables/sel/Touching.h"
#include "tables/sel/Tracing.h"
#include "tables/sel/WorkImage.h"

#include <algorithm>
#include <cstring>

namespace {

// Counted in int32_t, so the buffer takes 12 MiB; DelNoise borrows the same memory as bytes before
// the cell checks use it.
constexpr int kCellWorkCells = 0x300000;
// The scan over the components in SEL_area_lines ends as soon as this many are listed.
constexpr int kAreaListCapacity = 100;

int boxX1(const LB32& b) {
    return int(b.xs);
}
int boxY1(const LB32& b) {
    return int(b.ys);
}
int boxX2(const LB32& b) {
    return int(b.xe);
}
int boxY2(const LB32& b) {
    return int(b.ye);
}

// The landed gap bridging and length correction take the other line-record family: the lines are
// copied over and back.
SEL_YOKO toSel(const YOKO_LINE& l) {
    // Starts from a zeroed record, so a field without a counterpart in YOKO_LINE reaches the
    // helper as 0.
    SEL_YOKO s{};
    s.left = l.xmin, s.top = l.ymin, s.right = l.xmax, s.bottom = l.ymax, s.row = l.order;
    s.rightX = l.x_right, s.leftX = l.x_left, s.rightY = l.y_right, s.leftY = l.y_left;
    s.state = l.state, s.candidate = l.pair_state, s.kind = l.kind, s.used = l.used;
    return s;
}
// Writes back only the box, the end points and the state. Order, pair_state, kind and used keep
// their old values in the line, even if the helper changed its copy.
void fromSel(const SEL_YOKO& s, YOKO_LINE& l) {
    l.xmin = s.left, l.ymin = s.top, l.xmax = s.right, l.ymax = s.bottom;
    l.x_right = s.rightX, l.x_left = s.leftX, l.y_right = s.rightY, l.y_left = s.leftY, l.state = s.state;
}
SEL_TATE toSel(const TATE_LINE& l) {
    SEL_TATE s{};
    s.left = l.xmin, s.right = l.xmax, s.top = l.ymin, s.bottom = l.ymax, s.column = l.order;
    s.state = l.state, s.topCopy = l.y_top, s.bottomCopy = l.y_bottom, s.leftCopy = l.x_top,
    s.rightCopy = l.x_bottom;
    return s;
}
// The x_top and x_bottom values went out as leftCopy and rightCopy but are not taken back; only
// the box, the state and the two y ends return.
void fromSel(const SEL_TATE& s, TATE_LINE& l) {
    l.xmin = s.left, l.xmax = s.right, l.ymin = s.top, l.ymax = s.bottom, l.state = s.state;
    l.y_top = s.topCopy, l.y_bottom = s.bottomCopy;
}

// Runs the gap bridging on converted copies and stores the result in place. The counts go in by
// value, so the number of lines and segments stays the same. After an error nothing is copied back
// and w is as it was before the call.
int bridgeYokoGaps(SEL_AREA_WORK& w, const LB32& area) {
    if (w.yokoCount <= 0) return 0;
    GrArray<SEL_YOKO> lines(size_t(w.yokoCount));
    // At least one element, because an area can have lines while its segment count is 0.
    GrArray<SEL_YOKO_RUN> runs(size_t(std::max(w.ysegCount, 1)));
    if (!lines.ok() || !runs.ok()) return kHyouErrMemory;
    for (int i = 0; i < w.yokoCount; ++i)
        lines[size_t(i)] = toSel(w.yoko[i]);
    for (int i = 0; i < w.ysegCount; ++i) {
        const YOKO_SENBUN& g = w.ysegs[i];
        runs[size_t(i)] = SEL_YOKO_RUN{g.sx,      g.ex,      g.sy,     g.ey,      g.used,   g.valid,
                                       g.line_no, g.x_right, g.x_left, g.y_right, g.y_left, int32_t(g.kind)};
    }
    const SEL_AREA box{boxX1(area), boxY1(area), boxX2(area), boxY2(area)};
    const int rc = SEL_yoko_tougou_hm_new(lines.data(), w.yokoCount, runs.data(), w.ysegCount, &box);
    if (rc != 0) return rc;
    for (int i = 0; i < w.yokoCount; ++i)
        fromSel(lines[size_t(i)], w.yoko[i]);
    // Of a segment only its owning line can change here; its coordinates and flags stay as traced.
    for (int i = 0; i < w.ysegCount; ++i)
        w.ysegs[i].line_no = runs[size_t(i)].owner;
    return 0;
}

// Corrects line lengths against the frames, again through copies. It does nothing and returns 0
// unless there are frames as well as lines of both directions. The frames are input only: their
// copy is dropped, so w.waku is unchanged afterwards.
int correctLengths(SEL_AREA_WORK& w) {
    if (w.wakuCount <= 0 || w.yokoCount <= 0 || w.tateCount <= 0) return 0;
    GrArray<SEL_YOKO> yoko(size_t(w.yokoCount));
    GrArray<SEL_TATE> tate(size_t(w.tateCount));
    GrArray<SEL_WAKU> waku(size_t(w.wakuCount));
    if (!yoko.ok() || !tate.ok() || !waku.ok()) return kHyouErrMemory;
    for (int i = 0; i < w.yokoCount; ++i)
        yoko[size_t(i)] = toSel(w.yoko[i]);
    for (int i = 0; i < w.tateCount; ++i)
        tate[size_t(i)] = toSel(w.tate[i]);
    for (int i = 0; i < w.wakuCount; ++i) {
        const WAKU& f = w.waku[i];
        // Filled by position with both x values before both y values, so the order here must
        // follow the declaration of SEL_WAKU.
        waku[size_t(i)] = SEL_WAKU{f.x1,       f.x2,          f.y1,         f.y2,       {0, 0, 0, 0},
                                   f.top_line, f.bottom_line, f.right_line, f.left_line};
    }
    SEL_lgth_hosei(tate.data(), w.tateCount, yoko.data(), w.yokoCount, waku.data(), w.wakuCount);
    for (int i = 0; i < w.yokoCount; ++i)
        fromSel(yoko[size_t(i)], w.yoko[i]);
    for (int i = 0; i < w.tateCount; ++i)
        fromSel(tate[size_t(i)], w.tate[i]);
    return 0;
}

// Empties the segments, lines, the first two masks and their counts, but leaves frames, component
// mask and component list alone; SEL_area_lines relies on that, having just filled the last two.
// The masks are cleared over SIZEY rows, so SIZEY must not exceed the height given to
// SEL_area_work_alloc.
void clearArea(SEL_AREA_WORK& w) {
    std::memset(w.ysegs, 0, sizeof(YOKO_SENBUN) * size_t(w.segmentCapacity));
    std::memset(w.tsegs, 0, sizeof(TATE_SENBUN) * size_t(w.segmentCapacity));
    std::memset(w.yoko, 0, sizeof(YOKO_LINE) * kHyouMaxLines);
    std::memset(w.tate, 0, sizeof(TATE_LINE) * kHyouMaxLines);
    std::memset(w.mask, 0, size_t(SIZEY) * size_t(w.rowBytes));
    std::memset(w.mask2, 0, size_t(SIZEY) * size_t(w.rowBytes));
    w.ysegCount = w.tsegCount = w.yokoCount = w.tateCount = 0;
}

} // namespace

extern "C" {

// Returns 1 when the box stays m pixels inside the working image, with a negative m taken as 0.
// With SIZEX 1000 and m 6, xs must be at least 6 and xe at most 994. The unsigned comparisons are
// why SIZEX and SIZEY are also required to be positive.
int SEL_area_keeps_margin(const LB32* box, int m) {
    const uint32_t um = uint32_t(std::max(m, 0));
    return um <= box->xs && um <= box->ys && box->xe <= uint32_t(SIZEX) - um &&
                   box->ye <= uint32_t(SIZEY) - um && SIZEX > 0 && SIZEY > 0
               ? 1
               : 0;
}

// Overwrites *w without freeing anything, so a record that still holds buffers must go through
// SEL_area_work_free first. On failure the buffers already obtained are released and the record is
// left zeroed.
int SEL_area_work_alloc(SEL_AREA_WORK* w, int width, int height, int segmentCapacity) {
    *w = SEL_AREA_WORK{};
    w->rowBytes = (width + 7) / 8;
    // The masks share one size: whole bytes per row, plus 16 spare bytes at the end.
    const size_t plane = size_t(height) * size_t(w->rowBytes) + 16;
    w->segmentCapacity = segmentCapacity;
    w->ysegs = static_cast<YOKO_SENBUN*>(GR_CALLOC(size_t(segmentCapacity), sizeof(YOKO_SENBUN)));
    w->tsegs = static_cast<TATE_SENBUN*>(GR_CALLOC(size_t(segmentCapacity), sizeof(TATE_SENBUN)));
    w->yoko = static_cast<YOKO_LINE*>(GR_CALLOC(kHyouMaxLines, sizeof(YOKO_LINE)));
    w->tate = static_cast<TATE_LINE*>(GR_CALLOC(kHyouMaxLines, sizeof(TATE_LINE)));
    w->waku = static_cast<WAKU*>(GR_CALLOC(kHyouMaxFrames, sizeof(WAKU)));
    w->mask = static_cast<uint8_t*>(GR_CALLOC(plane, 1));
    w->mask2 = static_cast<uint8_t*>(GR_CALLOC(plane, 1));
    w->mask3 = static_cast<uint8_t*>(GR_CALLOC(plane, 1));
    w->component = static_cast<uint8_t*>(GR_CALLOC(plane, 1));
    w->projection = static_cast<uint8_t*>(GR_CALLOC(size_t(2 * std::max(width, height) + 32), 1));
    if (!w->ysegs || !w->tsegs || !w->yoko || !w->tate || !w->waku || !w->mask || !w->mask2 || !w->mask3 ||
        !w->component || !w->projection) {
        SEL_area_work_free(w);
        return kHyouErrMemory;
    }
    return 0;
}

// Null pointers are skipped and the record is zeroed afterwards, so this works on a partly filled
// or never allocated record, and a second call does nothing.
void SEL_area_work_free(SEL_AREA_WORK* w) {
    for (void* p : {static_cast<void*>(w->ysegs), static_cast<void*>(w->tsegs), static_cast<void*>(w->yoko),
                    static_cast<void*>(w->tate), static_cast<void*>(w->waku), static_cast<void*>(w->mask),
                    static_cast<void*>(w->mask2), static_cast<void*>(w->mask3),
                    static_cast<void*>(w->component), static_cast<void*>(w->projection)})
        if (p) GR_FREE(p);
    *w = SEL_AREA_WORK{};
}

// Traces the lines of component index into the work record. Returns 0 when done, 1 when another
// component encloses this one, 30 when adding dotted lines fails, or else the code of the helper
// that failed. The caller must have released common beforehand, because SetCmn fills it anew here.
int SEL_area_lines(SEL_AREA_WORK* work, const SEL_AREA_INPUT* in, int index, SEL_COMMON* common,
                   int frameBase) {
    SEL_AREA_WORK& w = *work;
    const int D = in->dpi;
    // Lengths scale with the resolution. At 300 dpi L1 is 90 and L2 is 60, which gives e1 = 6, e2
    // = 4 and m = 6, while s1 and s2 both come out as 1. At 400 dpi L1 is 120 and s1 becomes 2.
    const int L1 = D * 30 / 100, L2 = D / 5;
    const int e1 = int(L1 * 0.07), e2 = int(L2 * 0.07), m = std::max(e1, e2);
    const int s1 = std::max(1, int(L1 * 0.07 * 0.25)), s2 = std::max(1, int(L2 * 0.07 * 0.25));
    const LB32* table = in->components;
    const LB32& area = table[index];
    const int rb = w.rowBytes;

    // These are globals, 6 and 15 at 300 dpi. searchFrames uses WAKUMRG later, so they must still
    // belong to the same resolution then.
    KASURE_WAKU = D / 50, WAKUMRG = D / 20;
    w.wakuCount = 0, w.tilt = 0.0;

    // The candidate's own pixels, for the inner-point check.
    const int cw = boxX2(area) - boxX1(area) + 1;
    // The buffer still holds the pixels of the component handled before, which would distort the
    // inner-point check.
    std::memset(w.component, 0, size_t(SIZEY) * size_t(rb));
    if (in->labelImage) {
        get_lbl_bit_lbimg(in->labelImage, rb * 8, &area, w.component);
    } else if (in->source) {
        get_lbl_bit(in->source->page, in->source->rowbits, in->source->kkrects, in->source->prect2,
                    in->source->singles, nullptr, in->source->singleCount, in->source->pileCount, w.component,
                    in->source->save, int32_t(area.number));
    }
    (void)cw;

    // Inner components.
    w.listCount = 0;
    // Entries are numbered from 1 to componentCount, so table[0] is not visited. Components too
    // near the image border or with value -1 are passed over, and so cannot enclose the area
    // either.
    for (int j = 1; j <= in->componentCount && w.listCount < kAreaListCapacity; ++j) {
        const LB32& c = table[j];
        if (!SEL_area_keeps_margin(&c, m) || int32_t(c.value) == -1) continue;
        // Strictly larger on all four sides: a component sharing even one border coordinate does
        // not count as enclosing, and the area itself never does.
        if (c.xs < area.xs && c.ys < area.ys && c.xe > area.xe && c.ye > area.ye) return 1;
        const bool within = c.xs >= area.xs && c.ys >= area.ys && c.xe <= area.xe && c.ye <= area.ye;
        // One long side is enough: at 300 dpi a component 61 pixels wide and 2 high passes, one of
        // 60 by 60 does not.
        if (!within || !(int(c.xe - c.xs + 1) > L2 || int(c.ye - c.ys + 1) > L2)) continue;
        // The area itself is listed without the point check. Another component needs a result
        // above 2 for the centre of its box, tested against the pixels just extracted.
        if (j == index || S_inner_check(int(c.xs + c.xe) / 2, int(c.ys + c.ye) / 2, w.component, &area) > 2)
            w.list[w.listCount++] = j;
    }

    clearArea(w);
    GrArray<uint8_t> scratch(size_t(rb + 1) * size_t(SIZEY) + 16);
    if (!scratch.ok()) return kHyouErrMemory;
    int rc = SEL_mask_y_inner_new(w.list, w.listCount, table, L1, in->search, w.mask, rb * 8, in->source,
                                  scratch.data(), SIZEY, in->labelImage);
    if (rc != 0) return rc;
    rc = SEL_mask_t_inner_new(w.list, w.listCount, table, L2, in->search, w.mask2, rb * 8, in->source,
                              scratch.data(), SIZEY, in->labelImage);
    if (rc != 0) return rc;

    // Horizontal lines.
    GrArray<uint16_t> counts(size_t(2 * std::max(s1, s2) + 64));
    if (!counts.ok()) return kHyouErrMemory;
    rc = SEL_yoko_rinsetsu(L1, s1, &w.ysegCount, w.ysegs, w.mask, rb, &area, counts.data(),
                           int(counts.size()));
    if (rc != 0) return rc;
    // The limit depends on SHIROMUKI: at 300 dpi it is 90 when the flag is 1 and 18 otherwise. The
    // vertical pass below uses 60 or 12 in the same way.
    S_yoko_snbn_futosa(L1, w.ysegCount, w.ysegs, in->search, rb, SHIROMUKI == 1 ? L1 : D * 30 / 500, &area);
    S_yoko_tansaku(s1, w.ysegCount, w.ysegs, in->search, rb);
    YokoSnbnTougouForNjsnCheck2(w.ysegCount, w.ysegs, w.yoko, in->page, SIZEX_ORG);
    rc = SEL_yoko_tougou(w.ysegCount, w.ysegs, &w.yokoCount, w.yoko, 0);
    if (rc != 0) return rc;
    int lengthSum = 0, driftSum = 0;
    S_yoko_tsk_no_lmt(w.yokoCount, w.yoko, &lengthSum, &driftSum, in->search, rb, &area);

    // A table needs at least two horizontal lines. With fewer, and unless only lines are wanted,
    // the rest of the tracing is skipped: the tilt stays 0 and no vertical lines are traced in
    // this block.
    if (in->linesOnly == 1 || w.yokoCount > 1) {
        // Vertical drift per pixel of line length, summed over the horizontal lines; a drift of 10
        // over a length of 2000 gives 0.005. The vertical searches below use the same value, which
        // is one reason why horizontal lines come first.
        w.tilt = lengthSum != 0 ? double(driftSum) / double(lengthSum) : 0.0;
        SEL_yoko_tougou_dpt_new(w.yokoCount, w.yoko, w.ysegCount, w.ysegs);
        YokoSnbnTougouForNjsnCheck(w.ysegCount, w.ysegs, in->page, SIZEX_ORG);
        YokoSnbnNjsnCheck(w.ysegCount, w.ysegs, w.yokoCount, w.yoko, in->page, SIZEX_ORG);
        YokoLineNjsnChck(w.ysegCount, w.ysegs, &w.yokoCount, w.yoko, in->page, SIZEX_ORG);
        // Dotted lines are appended behind the traced ones. The return value is the number added,
        // or negative on failure; the segment count is updated through its pointer.
        int added = tensen_yoko_hani(in->yDotted, in->yDottedCount, w.yoko, w.yokoCount, w.ysegs,
                                     &w.ysegCount, &area, in->ySides, 3 * L1, in->yDots, in->yRanges, 0);
        if (added < 0) return 30;
        w.yokoCount += added;
        S_yoko_tsk_no_lmt_ts(w.yokoCount, w.yoko, &lengthSum, &driftSum, in->search, rb);
        rc = S_yoko_tougou_hm(w.yokoCount, w.yoko, w.ysegCount, w.ysegs, &area);
        if (rc != 0) return rc;
        SEL_outotsu_yoko_tansaku(s1, w.ysegCount, w.ysegs, in->search, rb, w.yoko, w.tilt, &area,
                                 w.yokoCount);
        SEL_yoko_tougou_dpt_new(w.yokoCount, w.yoko, w.ysegCount, w.ysegs);
        rc = bridgeYokoGaps(w, area);
        if (rc != 0) return rc;
        // Bridging does not write the order field back, so the numbering has to be refreshed after
        // it.
        S_yoko_order(w.yokoCount, w.yoko);

        // Vertical lines.
        rc = SEL_tate_rinsetsu(L2, s2, w.tsegs, &w.tsegCount, w.mask2, rb, &area, counts.data(),
                               int(counts.size()));
        if (rc != 0) return rc;
        S_tate_snbn_futosa(L2, w.tsegCount, w.tsegs, in->search, rb, SHIROMUKI == 1 ? L2 : D / 25, &area);
        S_tate_tansaku(w.tsegCount, w.tsegs, in->search, rb, &area);
        TateSnbnTougouForNjsnCheck2(w.tsegCount, w.tsegs, w.tate, in->page, SIZEX_ORG);
        rc = SEL_tate_tougou(w.tsegCount, &w.tateCount, 0, w.tsegs, w.tate, 0);
        if (rc != 0) return rc;
        S_tate_tsk_no_lmt(L2, w.tateCount, w.tate, in->search, rb, &area);
        SEL_tate_tougou_dpt_new(w.tateCount, w.tate, w.tsegCount, w.tsegs);
        TateSnbnTougouForNjsnCheck(w.tsegCount, w.tsegs, in->page, SIZEX_ORG);
        TateSnbnNjsnCheck(w.tsegCount, w.tsegs, w.tateCount, w.tate, in->page, SIZEX_ORG);
        TateLineNjsnChck(w.tsegCount, w.tsegs, &w.tateCount, w.tate, in->page, SIZEX_ORG);
        added = tensen_tate_hani(in->tDotted, in->tDottedCount, w.tate, w.tateCount, w.tsegs, &w.tsegCount,
                                 &area, in->tSides, 3 * L2, in->tDots, in->tRanges, 0);
        if (added < 0) return 30;
        w.tateCount += added;
        S_tate_tsk_no_lmt_ts(w.tateCount, s2, w.tate, in->search, rb, L2);
        // May add both lines and segments, so it gets both vertical counts by pointer and runs
        // before the segments are matched to the lines again.
        if (YOKOAKI_HYOU == 1)
            SEL_tline_add(w.yoko, w.yokoCount, w.tate, w.tsegs, &w.tateCount, &w.tsegCount, w.tilt, &area,
                          L2);
        SEL_tate_tougou_dpt_new(w.tateCount, w.tate, w.tsegCount, w.tsegs);
        SEL_outotsu_tate_tansaku(s2, w.tsegCount, w.tsegs, in->search, rb, w.tate, w.tilt, &area,
                                 w.tateCount);
        S_tate_order(w.tateCount, w.tate);
    }

    rc = SetCmn(common, D, frameBase);
    if (rc != 0) return rc;
    // Takes the horizontal lines as given and the vertical counts by pointer; the call for the
    // vertical lines below mirrors this. Each may therefore alter the other direction, which is
    // why segment matching and horizontal bridging are repeated in between.
    rc = RChckYokoLine(common, &w.tsegCount, w.tsegs, w.ysegCount, w.ysegs, &w.tateCount, &area, w.tate,
                       w.yokoCount, w.yoko, in->search, rb, 0);
    if (rc != 0) return rc;
    SEL_yoko_tougou_dpt_new(w.yokoCount, w.yoko, w.ysegCount, w.ysegs);
    rc = bridgeYokoGaps(w, area);
    if (rc != 0) return rc;
    rc = RChckTateLine(common, &w.ysegCount, w.ysegs, w.tsegCount, w.tsegs, &w.yokoCount, &area, w.yoko,
                       w.tateCount, w.tate, in->search, rb, 0);
    if (rc != 0) return rc;
    SEL_tate_tougou_dpt_new(w.tateCount, w.tate, w.tsegCount, w.tsegs);
    // Both directions are renumbered last, since searchFrames finds rows and their neighbours by
    // the order field.
    S_yoko_order(w.yokoCount, w.yoko);
    S_tate_order(w.tateCount, w.tate);
    return 0;
}

} // extern "C"

namespace {

// Pairs the horizontal lines into rows and searches the frames of every row; 0 or the frame search's
// code.
int searchFrames(SEL_AREA_WORK& w, const uint8_t* pageCopy, const uint8_t* search, int L2, int tableNo,
                 int* subCounter, SEL_COMMON* common, const LB32* components, int componentCount) {
    // A first of 1 tells the pairing to start afresh, 0 to continue from topOrder. The loop ends
    // when the pairing returns 2.
    int topOrder = 0, top = -1, bottom = -1, right = 0, left = 0, first = 1;
    while (S_mk_ywk_pair(w.yoko, w.tate, w.tateCount, w.yokoCount, &topOrder, &top, &bottom, &right, &left, 2,
                         &first) != 2) {
        first = 0;
        // Only frames added by this row get the table number below. That number is the count of
        // tables so far, which equals the index of the table about to be appended.
        const int before = w.wakuCount;
        const int rc =
            SEL_hyou(pageCopy, w.tateCount, w.tate, w.yokoCount, w.ysegCount, w.ysegs, w.tilt, &w.wakuCount,
                     w.waku, w.yoko, top, bottom, right + WAKUMRG, left - WAKUMRG, 5, 0, w.tsegCount, w.tsegs,
                     L2, search, w.rowBytes, 0, subCounter, common, components, componentCount);
        if (rc != 0) return rc;
        for (int k = before; k < w.wakuCount; ++k)
            w.waku[k].hyou_no = tableNo;
        const YOKO_LINE& t = w.yoko[top];
        const YOKO_LINE& b = w.yoko[bottom];
        for (int i = 0; i < w.yokoCount; ++i) {
            YOKO_LINE& l = w.yoko[i];
            // Looks at lines strictly between the row's top and bottom that are still in state 0.
            // Those overlapping both of them by more than WAKUMRG are retired with state -1. With
            // a margin of 15 and both borders running from 100 to 900, a line from 880 to 1200 is
            // retired and one from 890 to 1200 stays.
            if (l.order <= t.order || l.order >= b.order || l.state != 0) continue;
            if (l.x_right > t.x_left + WAKUMRG && l.x_right > b.x_left + WAKUMRG &&
                l.x_left < t.x_right - WAKUMRG && l.x_left < b.x_right - WAKUMRG)
                l.state = -1;
        }
        // If a line with the next order number exists, the bottom of this row becomes the top of
        // the next one. Otherwise S_nexttop looks for a new starting line, and the search ends if
        // it finds none.
        const int below = b.order + 1;
        bool exists = false;
        for (int i = 0; i < w.yokoCount && !exists; ++i)
            exists = w.yoko[i].order == below;
        if (exists) {
            topOrder = b.order;
        } else {
            first = 1;
            int next = -1;
            if (S_nexttop(w.yoko, below, w.yokoCount - 1, w.yokoCount, &next) == -1 || next < 0) break;
            topOrder = next;
        }
    }
    return 0;
}

// Appends one table for the area and fills it from the frames and lines; 0 or the first helper code.
int outputTable(SEL_AREA_WORK& w, HYOU_INF** tables, int* tableCount, const LB32& area, int linesOnly,
                SEL_COMMON* common, int scale, int* cornerCounter, bool colour) {
    // The array grows by one record per table. Records are moved bytewise, so whatever they point
    // to now belongs to the new array, and only the old array itself is freed.
    auto* grown = static_cast<HYOU_INF*>(GR_CALLOC(size_t(*tableCount + 1), sizeof(HYOU_INF)));
    if (!grown) return kHyouErrMemory;
    if (*tables) {
        std::memcpy(grown, *tables, sizeof(HYOU_INF) * size_t(*tableCount));
        GR_FREE(*tables);
    }
    *tables = grown;
    // Counted before it is filled, so that a failure further down still lets the caller release
    // this table with the others. The helpers take n counted from 1, while the record sits at n -
    // 1.
    const int n = ++*tableCount;
    HYOU_INF& t = grown[n - 1];
    t.label = area;
    // Fills common with the corners, which the output steps below read, so it has to come first.
    R_MakeCornerInf(w.tateCount, w.tate, w.yokoCount, w.yoko, w.wakuCount, w.waku, common);
    if (SEL_makeAMITENinf(w.waku, w.wakuCount, common) == -1) return kHyouErrMemory;
    int rc = OutCellInf(n, grown, w.wakuCount, w.waku, w.tate, w.yoko, common, scale);
    // The colour recognizer writes the corner records before the frame-line flags.
    if (rc == 0 && !colour) rc = OutWakuFlagCheck(common, w.tate, w.yoko);
    if (rc == 0) rc = OutCornerInf(n, grown, common, w.tate, w.yoko, scale, cornerCounter);
    if (rc == 0 && colour) rc = OutWakuFlagCheck(common, w.tate, w.yoko);
    if (rc == 0) rc = OutSegmtYoko(n, grown, w.yokoCount, w.yoko, w.ysegCount, w.ysegs, linesOnly);
    if (rc == 0) rc = OutSegmtTate(n, grown, w.tateCount, w.tate, w.tsegCount, w.tsegs, linesOnly);
    if (rc == 0)
        rc = SEL_SetRuledLine(w.yoko, w.yokoCount, w.tate, w.tateCount, w.ysegs, w.ysegCount, w.tsegs,
                              w.tsegCount, &t, linesOnly);
    if (rc != 0) return rc;
    if (colour) {
        // Kept lines as their bounding boxes; diagonals from end point to end point.
        for (int k = 0; k < t.yoko_count; ++k) {
            KEISEN_INF& e = t.yoko[k];
            // The org_index value points into w.yoko, so the lines must not be reordered or
            // removed between the output steps and this loop.
            const YOKO_LINE& l = w.yoko[e.org_index];
            e.sx = l.xmin, e.ex = l.xmax;
            e.sy = l.kind == 3 ? l.y_left : l.ymin, e.ey = l.kind == 3 ? l.y_right : l.ymax;
        }
        for (int k = 0; k < t.tate_count; ++k) {
            KEISEN_INF& e = t.tate[k];
            const TATE_LINE& l = w.tate[e.org_index];
            e.sx = l.xmin, e.sy = l.ymin, e.ex = l.xmax, e.ey = l.ymax;
        }
    }
    // Relating lines to each other and to corners comes last, after the colour case has replaced
    // the end points.
    RelateRuledLine(&t);
    RelateRuledLineCorner(&t);
    return 0;
}

} // namespace

// Searches a whole page and returns 0 with the tables, a null list if none were found, or an error
// code with the list already released. *tables is overwritten, so it must not own anything on
// entry. rowWidth is in pixels and has to be a multiple of 8: row bytes are computed here by plain
// division but rounded up in SEL_area_work_alloc.
extern "C" int SEL_fr_hyou(const uint8_t* page, uint8_t* pageCopy, int* componentCount, LB32** table,
                           int rowWidth, const KKRECTS* kkrects, const PRECT2* prect2,
                           const LBSINGLE* singles, int singleCount, int pileCount, const TATE_LINE* tDotted,
                           const YOKO_LINE* yDotted, const int8_t* tSides, const int8_t* ySides,
                           int tDottedCount, int yDottedCount, const TSDOT* yDots, const TSDOT* tDots,
                           const TSRANGE* yRanges, const TSRANGE* tRanges, int D, int width, int height,
                           HYOU_INF** tables, int* tableCount, int linesOnly, int, const int32_t* labelImage,
                           const uint8_t* reduced, int useLabelImg) {
    *tables = nullptr, *tableCount = 0;
    auto* cellWork = static_cast<int32_t*>(GR_CALLOC(kCellWorkCells, sizeof(int32_t)));
    auto* cellWork2 =
        static_cast<int32_t*>(GR_CALLOC(size_t(16) * size_t((SIZEX_ORG + 7) / 8) + 16, sizeof(int32_t)));
    uint8_t* search = nullptr;
    SEL_AREA_WORK w{};
    SEL_COMMON common{};
    GrArray<uint8_t> save;
    int rc = 0;
    // Every exit goes through here once the first buffers are requested. It can run at any stage
    // because pointers start as null and the records as zero; an error also discards the tables
    // built so far.
    auto finish = [&](int code) {
        if (code != 0 && *tables) {
            FreeHYOU(*tables, *tableCount);
            *tables = nullptr, *tableCount = 0;
        }
        FreeCmn(&common);
        SEL_area_work_free(&w);
        if (search) GR_FREE(search);
        if (cellWork) GR_FREE(cellWork);
        if (cellWork2) GR_FREE(cellWork2);
        return code;
    };
    if (!cellWork || !cellWork2) return finish(kHyouErrMemory);
    SIZEX = width, SIZEY = height;
    const int scale = GENGAZAHYOU != 0 ? STR_SIZE : 1;
    const int rb = rowWidth / 8;
    // Without a reduced image, DelNoise produces the search image from pageCopy; with one, a
    // private copy is made. Either way search is owned here and freed by finish.
    if (!reduced) {
        rc = DelNoise(pageCopy, tDottedCount, yDottedCount, tDotted, yDotted, &search, D, cellWork2,
                      reinterpret_cast<uint8_t*>(cellWork));
        if (rc != 0) return finish(rc);
        // Set again so that the component loop works with the caller's size, whatever the call
        // above left in the globals.
        SIZEX = width, SIZEY = height;
    } else {
        search = static_cast<uint8_t*>(GR_MALLOC(size_t(rb) * size_t(height) + 16));
        if (!search) return finish(kHyouErrMemory);
        std::memcpy(search, reduced, size_t(rb) * size_t(height));
    }
    const int L2 = D / 5;
    const int L1 = D * 30 / 100;
    // Must stay the same margin as in SEL_area_lines. With a smaller one here, a component could
    // pass this test and then be missing from its own component list there.
    const int m = std::max(int(L1 * 0.07), int(L2 * 0.07));
    if (SEL_area_work_alloc(&w, rowWidth, height) != 0) return finish(kHyouErrMemory);
    if (!save.reset(size_t(rb + 2) * size_t(height + 2) + 64)) return finish(kHyouErrMemory);
    LB32* comps = *table;
    const int n = *componentCount;
    // Clears old marks, because a value of -1 makes SEL_area_lines pass over a component.
    for (int i = 1; i <= n; ++i)
        comps[i].value = 0;
    const SEL_LBL_SOURCE source{search,  rowWidth,    kkrects,   prect2,
                                singles, singleCount, pileCount, save.data()};
    SEL_AREA_INPUT in{page,
                      search,
                      comps,
                      n,
                      labelImage ? nullptr : &source,
                      labelImage,
                      yDotted,
                      tDotted,
                      ySides,
                      tSides,
                      yDottedCount,
                      tDottedCount,
                      yDots,
                      tDots,
                      yRanges,
                      tRanges,
                      D,
                      linesOnly};
    int frameBase = 0, cornerCounter = 0;
    SEL_FRAME_RUN run{page,      pageCopy,         search,    D,      comps,          n,
                      tables,    tableCount,       linesOnly, scale,  &cornerCounter, cellWork,
                      cellWork2, useLabelImg != 0, false,     &common};
    for (int i = 1; i <= n; ++i) {
        const LB32& c = comps[i];
        const int cw = int(c.xe) - int(c.xs) + 1, ch = int(c.ye) - int(c.ys) + 1;
        if (!SEL_area_keeps_margin(&c, m)) continue;
        // Tables need both a width above 50 and a height above 25, while a search for lines
        // accepts either. A rule of 400 by 3 pixels is thus skipped when linesOnly is 0 and taken
        // otherwise.
        if (linesOnly == 0 ? !(cw > 50 && ch > 25) : !(cw > 50 || ch > 25)) continue;
        FreeCmn(&common);
        rc = SEL_area_lines(&w, &in, i, &common, frameBase);
        // Enclosed by another component, which is no error.
        if (rc == 1) continue;
        if (rc != 0) return finish(rc);
        bool output = false;
        rc = SEL_area_frames(w, run, c, &output);
        if (rc != 0) return finish(rc);
        if (!output) continue;
        // The frame count of the table written last, not a running total; SetCmn receives it for
        // the next component. Components without output leave it unchanged.
        frameBase = w.wakuCount;
    }
    // The first table carries the corner count of all tables, since the counter runs on across
    // them.
    if (*tableCount > 0) (*tables)[0].corner_total = cornerCounter;
    return finish(0);
}

void SEL_area_clear(SEL_AREA_WORK& w) {
    clearArea(w);
}

int SEL_area_bridge_yoko(SEL_AREA_WORK& w, const LB32& area) {
    return bridgeYokoGaps(w, area);
}

// Turns the lines left in w by SEL_area_lines into frames and appends one table. A return of 0
// with *output false means that the area gave no table, so callers must check both.
int SEL_area_frames(SEL_AREA_WORK& w, const SEL_FRAME_RUN& run, const LB32& c, bool* output) {
    *output = false;
    const uint8_t* page = run.page;
    uint8_t* pageCopy = run.pageCopy;
    const uint8_t* search = run.search;
    const int D = run.dpi, L1 = D * 30 / 100, L2 = D / 5, rb = w.rowBytes, linesOnly = run.linesOnly,
              scale = run.scale;
    const LB32* comps = run.components;
    const int n = run.componentCount;
    HYOU_INF** tables = run.tables;
    int* tableCount = run.tableCount;
    SEL_COMMON& common = *run.common;
    int rc = 0;
    w.wakuCount = 0;
    int subCounter = 0;
    // With linesOnly 1 no frames are searched, so the steps below see none and the table holds
    // lines without cells.
    if (linesOnly != 1) {
        rc = searchFrames(w, pageCopy, search, L2, *tableCount, &subCounter, &common, comps, n);
        if (rc != 0) return rc;
    }
    // A result of -1 drops the area quietly instead of failing the page. If the horizontal step
    // fails, the vertical one is not run.
    if (SEL_yoko_line_futosa(L1, w.ysegCount, w.ysegs, pageCopy, (SIZEX_ORG + 7) / 8, w.yoko, w.yokoCount) ==
            -1 ||
        SEL_tate_line_futosa(L2, w.tsegCount, w.tsegs, pageCopy, (SIZEX_ORG + 7) / 8, w.tate, w.tateCount) ==
            -1)
        return 0;
    rc = correctLengths(w);
    if (rc != 0) return rc;
    // Without frames no line borders a cell, so all are set to state -1.
    if (w.wakuCount == 0) {
        for (int k = 0; k < w.yokoCount; ++k)
            w.yoko[k].state = -1;
        for (int k = 0; k < w.tateCount; ++k)
            w.tate[k].state = -1;
    }
    for (int k = 0; k < w.wakuCount; ++k) {
        rc = S_tch_moji_line(pageCopy, w.waku, k, w.ysegCount, w.ysegs, w.yoko, w.tilt, w.tsegCount, w.tsegs,
                             w.tate, search, rb);
        if (rc != 0) return rc;
    }
    NijyuusenTantenExt(w.yokoCount, w.yoko, w.wakuCount, w.waku, L1, page, SIZEX_ORG);
    NijyuusenTantenExtTate(w.tateCount, w.tate, w.wakuCount, w.waku, L2, page, SIZEX_ORG);
    // Sets naname for the frames; the next call turns it into extra horizontal lines, raising
    // yokoCount, and RLineChk then sees them too. The loop over the frames below also depends on
    // naname, so this order has to be kept.
    NanameSenChck(page, w.waku, w.wakuCount, &common);
    NanameSenSet(w.waku, w.wakuCount, &w.yokoCount, w.yoko);
    RLineChk(search, rb, &common, w.yokoCount, w.yoko, w.tateCount, w.tate, w.waku, w.wakuCount);
    // Frames are required for a table except when only lines were asked for.
    if (w.wakuCount == 0 && linesOnly != 1) return 0;
    for (int k = 0; k < w.wakuCount; ++k) {
        WAKU& f = w.waku[k];
        // With a label image the frame gets kind 1 at once, and inner_lbl and the inner box are
        // left as the search set them.
        if (run.useLabelImg) {
            f.kind = 1;
            continue;
        }
        if (run.colour) { // no interior check and no inner-box copy
            f.inner_lbl = 0;
            f.kind = f.naname != 0 ? 1 : 0;
            continue;
        }
        int answer = 0;
        // A frame crossed by a diagonal is not examined inside; its answer stays 0.
        if (f.naname == 0) {
            int status = 0;
            answer = cell_inner_lbl(page, pageCopy, &f, run.cellWork, run.cellWork2, &status);
            if (status != 0) return status;
        }
        // The frame's own border serves as the inner box in this case, replacing whatever the
        // interior check stored.
        if (f.inner_is_outer == 1) f.sx = f.x1, f.ex = f.x2, f.sy = f.y1, f.ey = f.y2;
        // Without a diagonal, answer 1 gives inner_lbl 1 and kind 0, and answer 3 gives inner_lbl
        // 0 and kind 1; other answers leave both 0. A diagonal always gives inner_lbl 0 and kind
        // 1.
        f.inner_lbl = f.naname == 0 && answer == 1 ? 1 : 0;
        f.kind = f.naname != 0 || answer == 3 ? 1 : 0;
    }
    rc = outputTable(w, tables, tableCount, c, linesOnly, &common, scale, run.cornerCounter, run.colour);
    if (rc != 0) return rc;
    *output = true;
    return 0;
}
