/*
 * Recognizes table frames area by area, taking the line segments from the grey page.
 * SEL_fr_hyou_WbCl cleans the page copy, picks the outermost large components, and for each cuts a
 * grey crop that ColorSenbun turns into horizontal and vertical segments. These are merged into
 * lines, joined by the dotted lines, rechecked against the other direction and passed to
 * SEL_area_frames. One work area is cleared and reused for each component, while the table list
 * and the corner counter run through all of them. Page size and two tolerances travel in globals,
 * which are set before the helpers run.
 */
#include "tables/color/ColorFrameRecognizer.h"

#include "glyphread/Memory.h"
#include "tables/color/ColorLineFinder.h"
#include "tables/sel/Corners.h"
#include "tables/sel/DottedSel.h"
#include "tables/sel/DoubleLines.h"
#include "tables/sel/Frames.h"
#include "tables/sel/Lines.h"
#include "tables/sel/Tracing.h"
#include "tables/sel/WorkImage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kColourSegments = 30000;
constexpr int kCellWorkCells = 0x300000;

} // namespace

extern "C" {

// The rectangle must lie inside the image, as nothing is clipped. The early return keeps a
// negative width from wrapping to a huge size_t; with y2 < y1 nothing is copied. The result is 0
// in either case.
int Cut_Gray_Img(const uint8_t* grey, int width, int, int x1, int y1, int x2, int y2, uint8_t* out) {
    if (x2 < x1) return 0;
    const size_t w = size_t(x2 - x1 + 1);
    for (int y = y1; y <= y2; ++y)
        std::memcpy(out + size_t(y - y1) * w, grey + size_t(y) * size_t(width) + size_t(x1), w);
    return 0;
}

// Gathers the segments of all tables found in the crop into two flat lists, dropping the grouping
// by table. A finder failure leaves result empty, so it looks like a crop without lines: counts 0
// and return value 0.
int ColorSenbun(const uint8_t* crop, YOKO_SENBUN* yokoSegs, TATE_SENBUN* tateSegs, int* yokoCount,
                int* tateCount, int capacity, int x1, int y1, int x2, int y2, int S) {
    HYOU_LINE result{};
    GetHyouLineBySenbunFB_Sub(crop, x2 - x1 + 1, y2 - y1 + 1, 5, 5, &result, -0.3f);
    *yokoCount = *tateCount = 0;
    int rc = 0;
    S = std::max(S, 1);
    for (int t = 0; t < result.hyou_count && rc == 0; ++t) {
        const HYOU_LINE_TBL& h = result.hyou[t];
        // A single table must stay below the capacity, while the running total may reach it. On 30
        // the segments of earlier tables remain in the lists and counts.
        if (h.yoko_seg_count >= capacity || h.tate_seg_count >= capacity ||
            *yokoCount + h.yoko_seg_count > capacity || *tateCount + h.tate_seg_count > capacity) {
            rc = 30;
            break;
        }
        for (int k = 0; k < h.yoko_seg_count; ++k) {
            const COLOR_YOKO_SEG& g = h.yoko_seg[k];
            YOKO_SENBUN& s = yokoSegs[(*yokoCount)++];
            s = YOKO_SENBUN{};
            // The crop origin is added before dividing, so rounding follows the page grid: x1 =
            // 100, g.x1 = 7 and S = 2 give 107 / 2 = 53.
            s.sx = (x1 + g.x1) / S, s.ex = (x1 + g.x2) / S, s.sy = (y1 + g.y1) / S, s.ey = (y1 + g.y2) / S;
            // No line owns the segment yet, hence line_no -1; the merging steps come later.
            s.valid = 1, s.line_no = -1, s.x_right = s.ex, s.x_left = s.sx;
            s.y_right = s.y_left = (y1 + (g.y1 + g.y2) / 2) / S;
        }
        for (int k = 0; k < h.tate_seg_count; ++k) {
            const COLOR_TATE_SEG& g = h.tate_seg[k];
            TATE_SENBUN& s = tateSegs[(*tateCount)++];
            s = TATE_SENBUN{};
            s.sx = (x1 + g.x1) / S, s.ex = (x1 + g.x2) / S, s.sy = (y1 + g.y1) / S, s.ey = (y1 + g.y2) / S;
            s.valid = 1, s.line_no = -1, s.y_bottom = s.ey, s.y_top = s.sy;
            s.x_bottom = s.x_top = (x1 + (g.x1 + g.x2) / 2) / S;
        }
    }
    FreeHyouLine(&result);
    return rc;
}

int SEL_fr_hyou_WbCl(const uint8_t* page, uint8_t* pageCopy, int* componentCount, LB32** table, int rowWidth,
                     const void*, const void*, const void*, int, int, const TATE_LINE* tDotted,
                     const YOKO_LINE* yDotted, const int8_t* tSides, const int8_t* ySides, int tDottedCount,
                     int yDottedCount, const TSDOT* yDots, const TSDOT* tDots, const TSRANGE* yRanges,
                     const TSRANGE* tRanges, int D, int width, int height, HYOU_INF** tables, int* tableCount,
                     int linesOnly, int, const uint8_t* grey, int greyWidth, int greyHeight) {
    *tables = nullptr, *tableCount = 0;
    auto* cellWork = static_cast<int32_t*>(GR_CALLOC(kCellWorkCells, sizeof(int32_t)));
    auto* cellWork2 =
        static_cast<int32_t*>(GR_CALLOC(size_t(2 * (SIZEX_ORG + 7)) / 16 * 16 + 16, sizeof(int32_t)));
    uint8_t* search = nullptr;
    // Both structures start zeroed because finish hands them to their free functions even when an
    // early exit comes before they are filled.
    SEL_AREA_WORK w{};
    SEL_COMMON common{};
    // Every exit after this point goes through here. The work memory is released in all cases; the
    // tables are freed and reset only for a non-zero code, otherwise they pass to the caller.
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
    const int scale = GENGAZAHYOU != 0 ? STR_SIZE : 1, S = std::max(STR_SIZE, 1);
    int rc = DelNoise(pageCopy, tDottedCount, yDottedCount, tDotted, yDotted, &search, D, cellWork2,
                      reinterpret_cast<uint8_t*>(cellWork));
    if (rc != 0) return finish(rc);
    // Set again so that the steps below see the page size whatever DelNoise left in these globals.
    SIZEX = width, SIZEY = height;
    if (SEL_area_work_alloc(&w, rowWidth, height, kColourSegments) != 0) return finish(kHyouErrMemory);
    // Lengths scale with D: 300 gives L1 = 90, L2 = 60, a margin m of 6 and s2 = 1.
    const int L1 = D * 30 / 100, L2 = D / 5;
    const int m = std::max(int(L1 * 0.07), int(L2 * 0.07)), s2 = std::max(1, int(L2 * 0.07 * 0.25));
    const int rb = rowWidth / 8;
    LB32* comps = *table;
    const int n = *componentCount;
    // A value of -1 stops a component from counting as an enclosing one below, so marks from
    // before this call must not survive.
    for (int i = 1; i <= n; ++i)
        comps[i].value = 0;
    int frameBase = 0, cornerCounter = 0;
    const SEL_FRAME_RUN run{page,      pageCopy,   search,    D,      comps,          n,
                            tables,    tableCount, linesOnly, scale,  &cornerCounter, cellWork,
                            cellWork2, false,      true,      &common};
    for (int i = 1; i <= n; ++i) {
        const LB32& c = comps[i];
        const int cw = int(c.xe) - int(c.xs) + 1, ch = int(c.ye) - int(c.ys) + 1;
        if (!SEL_area_keeps_margin(&c, m)) continue;
        // With linesOnly 0 an area needs both width over 50 and height over 25, with 1 either is
        // enough, and any other value skips every area. A 60 x 20 component is therefore taken
        // only with 1.
        if (linesOnly == 0 ? !(cw > 50 && ch > 25) : linesOnly == 1 ? !(cw > 50 || ch > 25) : true) continue;
        KASURE_WAKU = D / 50, WAKUMRG = D / 20;
        bool inside = false;
        // An area whose box lies within another's is skipped. Equal boxes do not count, which also
        // covers j == i, so two components with the same box are both processed.
        for (int j = 1; j <= n && !inside; ++j) {
            const LB32& o = comps[j];
            if (!SEL_area_keeps_margin(&o, m) || int32_t(o.value) == -1) continue;
            const bool same = o.xs == c.xs && o.ys == c.ys && o.xe == c.xe && o.ye == c.ye;
            inside = !same && o.xs <= c.xs && o.ys <= c.ys && o.xe >= c.xe && o.ye >= c.ye;
        }
        if (inside) continue;
        SEL_area_clear(w);
        w.wakuCount = 0, w.tilt = 0.0;
        // The grey crop around the area, cut to the grey page; outside it is white.
        const int gx1 = (int(c.xs) - 1) * S, gy1 = (int(c.ys) - 1) * S, gx2 = (int(c.xe) + 1) * S,
                  gy2 = (int(c.ye) + 1) * S;
        // The crop reaches one page pixel beyond the box on each side, scaled by S: xs = 10, xe =
        // 59 and S = 2 give columns 18 to 120, a width of 103.
        const size_t cropW = size_t(gx2 - gx1 + 1), cropH = size_t(gy2 - gy1 + 1);
        auto* crop = static_cast<uint8_t*>(GR_MALLOC(cropW * cropH));
        if (!crop) return finish(kHyouErrMemory);
        std::memset(crop, 255, cropW * cropH);
        for (int y = std::max(gy1, 0); y <= std::min(gy2, greyHeight - 1); ++y) {
            const int x1 = std::max(gx1, 0), x2 = std::min(gx2, greyWidth - 1);
            if (x1 <= x2)
                std::memcpy(crop + size_t(y - gy1) * cropW + size_t(x1 - gx1),
                            grey + size_t(y) * size_t(greyWidth) + x1, size_t(x2 - x1 + 1));
        }
        rc = ColorSenbun(crop, w.ysegs, w.tsegs, &w.ysegCount, &w.tsegCount, kColourSegments, gx1, gy1, gx2,
                         gy2, S);
        GR_FREE(crop);
        if (rc != 0) return finish(rc);

        YokoSnbnTougouForNjsnCheck2(w.ysegCount, w.ysegs, w.yoko, page, SIZEX_ORG);
        rc = SEL_yoko_tougou(w.ysegCount, w.ysegs, &w.yokoCount, w.yoko, 1);
        if (rc != 0) return finish(rc);
        // With linesOnly 0, fewer than two horizontal lines skip the dotted lines and the whole
        // vertical merge; the rechecks after this block still run.
        if (linesOnly == 1 || w.yokoCount >= 2) {
            SEL_yoko_tougou_dpt_new(w.yokoCount, w.yoko, w.ysegCount, w.ysegs);
            YokoSnbnTougouForNjsnCheck(w.ysegCount, w.ysegs, page, SIZEX_ORG);
            YokoSnbnNjsnCheck(w.ysegCount, w.ysegs, w.yokoCount, w.yoko, page, SIZEX_ORG);
            YokoLineNjsnChck(w.ysegCount, w.ysegs, &w.yokoCount, w.yoko, page, SIZEX_ORG);
            // Dotted lines are appended behind the merged ones and may bring segments of their
            // own, as the segment count goes in by address. A negative result is an error,
            // reported as 30.
            int added = tensen_yoko_hani(yDotted, yDottedCount, w.yoko, w.yokoCount, w.ysegs, &w.ysegCount,
                                         &c, ySides, 3 * L1, yDots, yRanges, 1);
            if (added < 0) return finish(30);
            w.yokoCount += added;
            int lengthSum = 0, driftSum = 0;
            S_yoko_tsk_no_lmt_ts(w.yokoCount, w.yoko, &lengthSum, &driftSum, search, rb);
            rc = S_yoko_tougou_hm(w.yokoCount, w.yoko, w.ysegCount, w.ysegs, &c);
            if (rc != 0) return finish(rc);
            SEL_yoko_tougou_dpt_new(w.yokoCount, w.yoko, w.ysegCount, w.ysegs);
            rc = SEL_area_bridge_yoko(w, c);
            if (rc != 0) return finish(rc);
            S_yoko_order(w.yokoCount, w.yoko);

            TateSnbnTougouForNjsnCheck2(w.tsegCount, w.tsegs, w.tate, page, SIZEX_ORG);
            rc = SEL_tate_tougou(w.tsegCount, &w.tateCount, s2, w.tsegs, w.tate, 1);
            if (rc != 0) return finish(rc);
            SEL_tate_tougou_dpt_new(w.tateCount, w.tate, w.tsegCount, w.tsegs);
            TateSnbnTougouForNjsnCheck(w.tsegCount, w.tsegs, page, SIZEX_ORG);
            TateSnbnNjsnCheck(w.tsegCount, w.tsegs, w.tateCount, w.tate, page, SIZEX_ORG);
            TateLineNjsnChck(w.tsegCount, w.tsegs, &w.tateCount, w.tate, page, SIZEX_ORG);
            added = tensen_tate_hani(tDotted, tDottedCount, w.tate, w.tateCount, w.tsegs, &w.tsegCount, &c,
                                     tSides, 3 * L2, tDots, tRanges, 1);
            if (added < 0) return finish(30);
            w.tateCount += added;
            S_tate_tsk_no_lmt_ts(w.tateCount, s2, w.tate, search, rb, L2);
            if (YOKOAKI_HYOU == 1)
                SEL_tline_add(w.yoko, w.yokoCount, w.tate, w.tsegs, &w.tateCount, &w.tsegCount, 0.0, &c, L2);
            SEL_tate_tougou_dpt_new(w.tateCount, w.tate, w.tsegCount, w.tsegs);
            S_tate_order(w.tateCount, w.tate);
        }
        // The common data belongs to one area, so that of the previous area is released before
        // SetCmn fills it again.
        FreeCmn(&common);
        rc = SetCmn(&common, D, frameBase);
        if (rc != 0) return finish(rc);
        // Each recheck takes the counts of the other direction by address: this one can change the
        // number of vertical lines and segments, RChckTateLine that of the horizontal ones. Both
        // line tables are therefore put in order only after the two have run.
        rc = RChckYokoLine(&common, &w.tsegCount, w.tsegs, w.ysegCount, w.ysegs, &w.tateCount, &c, w.tate,
                           w.yokoCount, w.yoko, search, rb, 1);
        if (rc != 0) return finish(rc);
        SEL_yoko_tougou_dpt_new(w.yokoCount, w.yoko, w.ysegCount, w.ysegs);
        rc = SEL_area_bridge_yoko(w, c);
        if (rc != 0) return finish(rc);
        rc = RChckTateLine(&common, &w.ysegCount, w.ysegs, w.tsegCount, w.tsegs, &w.yokoCount, &c, w.yoko,
                           w.tateCount, w.tate, search, rb, 1);
        if (rc != 0) return finish(rc);
        SEL_tate_tougou_dpt_new(w.tateCount, w.tate, w.tsegCount, w.tsegs);
        S_yoko_order(w.yokoCount, w.yoko);
        S_tate_order(w.tateCount, w.tate);
        bool output = false;
        rc = SEL_area_frames(w, run, c, &output);
        if (rc != 0) return finish(rc);
        // An area without output leaves the base for the next SetCmn as it was.
        if (output) frameBase = w.wakuCount;
    }
    // The corner count of all areas is stored in the first table only.
    if (*tableCount > 0) (*tables)[0].corner_total = cornerCounter;
    return finish(0);
}

} // extern "C"
