/*
 * Turns the working frames, lines and corner areas of a table into its output records. OutCellInf
 * and OutCornerInf fill the last entry of the tables array and store line numbers as indices into
 * the working arrays tate and yoko. SEL_SetRuledLine rebuilds the table's line lists from the
 * lines that stay and notes each one's working index in org_index. RelateRuledLine and
 * RelateRuledLineCorner use that to turn stored indices into list positions, so they must run
 * after it, and once per filling. OutWakuFlagCheck edits the working lines in place, so functions
 * run later see the shifted kinds and shortened ends.
 */
#include "tables/sel/Output.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Limits two things: the line pieces gathered for one frame in frameRects, and the subframes a
// frame may have before OutCellInf gives it no rectangles.
constexpr int kMaxPieces = 16;
constexpr int kMaxCornerRecords = 100;

// Scaled to page pixels and cut to 16 bits.
int16_t page(int a, int v) {
    // Casting the result on to uint16_t, as OutCornerInf does, brings back values above 32767:
    // 40000 becomes -25536 here and 40000 again there.
    return int16_t(a * v);
}

struct Rect {
    int left, top, right, bottom;
};

// The corner size of the area.
int cornerSize(const SEL_COMMON* common) {
    return common ? common->rsize : 0;
}

// The rectangles of one frame into out (room for kHyouMaxRects); returns how many were kept.
int frameRects(const WAKU* frames, int index, const WAKU& f, int sx, int sy, int ex, int ey,
               const TATE_LINE* tate, const YOKO_LINE* yoko, int M, int a, int16_t* out) {
    // A frame of kind 1 or 2 gives its whole interior as one rectangle; other kinds give the lines
    // that divide their subframes, then a piece for each flagged corner. The subframes must
    // directly follow their frame in the frames array.
    std::vector<Rect> rects;
    const int kind = f.naname != 0 ? 2 : f.kind;
    // The bounds lie just inside the frame and every rectangle is clamped to them. With a = 4, sx
    // = 10, ex = 20, sy = 5 and ey = 9 they are columns 44 to 76 and rows 23 to 36.
    const int xLo = a * (sx + 1), xHi = ex < 2 ? 0 : a * (ex - 1), yLo = a * (sy + 1) - 1, yHi = a * ey;
    if (kind == 1 || kind == 2) {
        if (xLo < xHi && yLo < yHi) rects.push_back({xLo, yLo, xHi, yHi});
    } else {
        bool full = false;
        for (int k = 1; k <= f.subframe_count && !full; ++k) {
            const WAKU& s = frames[index + k];
            const int sides[4] = {s.right_line, s.left_line, s.top_line, s.bottom_line};
            const int own[4] = {f.right_line, f.left_line, f.top_line, f.bottom_line};
            for (int side = 0; side < 4; ++side) {
                // A side that is also the frame's own border divides nothing, and a negative index
                // means there is no line to look up.
                if (sides[side] == own[side] || sides[side] < 0) continue;
                if (int(rects.size()) == kMaxPieces) {
                    full = true;
                    break;
                }
                if (side < 2) {
                    const TATE_LINE& v = tate[sides[side]];
                    // The piece is as wide as the line but only as tall as this subframe, cut to
                    // the frame's rows. A line between two subframes therefore adds one piece for
                    // each of them.
                    rects.push_back({a * v.xmin, a * std::max(s.y1, sy), a * v.xmax, a * std::min(s.y2, ey)});
                } else {
                    const YOKO_LINE& h = yoko[sides[side]];
                    rects.push_back({a * std::max(s.x1, sx), a * h.ymin, a * std::min(s.x2, ex), a * h.ymax});
                }
            }
        }
        const int w = ex - sx + 1, h = ey - sy + 1;
        // The corner size may not exceed the frame's width or height, or a corner piece would
        // reach past the opposite side. With M = 8 and a frame 5 rows high, u is 5.
        int u = M;
        if (w > 0) u = std::min(u, w);
        if (h > 0) u = std::min(u, h);
        const int rightLeft = f.x2 <= u ? 0 : a * (f.x2 - u);
        auto corner = [&](Rect r) {
            if (r.left < r.right && r.top < r.bottom) rects.push_back(r);
        };
        // A corner piece is needed only where the frame starts within u of the outer edge. With a
        // = 4, u = 3, x1 = 10, y1 = 5, sx = 11 and sy = 6 it covers columns 48 to 52 and rows 27
        // to 35.
        if ((f.round_flags & 0x80) && sx < f.x1 + u && sy < f.y1 + u)
            corner({xLo, yLo, a * (f.x1 + u), a * (f.y1 + u + 1) - 1});
        // When y2 is smaller than u the top would fall above row 0, so a - 1 is used, which is
        // what the formula yields for row 0.
        if ((f.round_flags & 0x10) && sx < f.x1 + u && f.y2 - u < ey)
            corner({xLo, f.y2 < u ? a - 1 : a * (f.y2 - u + 1) - 1, a * (f.x1 + u), a * (ey + 1) - 1});
        if ((f.round_flags & 0x40) && f.x2 - u < ex && sy < f.y1 + u)
            corner({rightLeft, yLo, xHi, a * (f.y1 + u + 1) - 1});
        if ((f.round_flags & 0x20) && f.x2 - u < ex && f.y2 - u < ey)
            corner({rightLeft, f.y2 <= u ? a - 1 : a * (f.y2 - u + 1) - 1, xHi, a * (ey + 1) - 1});
    }
    int n = 0;
    for (Rect r : rects) {
        if (n == kHyouMaxRects) break;
        auto clampTo = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
        r.left = clampTo(r.left, xLo, xHi), r.right = clampTo(r.right, xLo, xHi);
        r.top = clampTo(r.top, yLo, yHi), r.bottom = clampTo(r.bottom, yLo, yHi);
        // With ex below 2, xHi is 0 while xLo may be larger, and clampTo tests the lower bound
        // first and would return xLo, so both columns are set to 0 here.
        if (ex < 2) r.left = r.right = 0;
        int16_t* o = out + 4 * n++;
        o[0] = int16_t(r.left), o[1] = int16_t(r.top), o[2] = int16_t(r.right), o[3] = int16_t(r.bottom);
    }
    return n;
}

// Position of the kept line whose org_index is index, or index itself.
int keptPosition(const KEISEN_INF* kept, int count, int index) {
    for (int k = 0; k < count; ++k)
        if (kept[k].org_index == index) return k;
    return index;
}

} // namespace

int OutCellInf(int tableCount, HYOU_INF* tables, int frameCount, const WAKU* frames, const TATE_LINE* tate,
               const YOKO_LINE* yoko, const SEL_COMMON* common, int a) {
    if (tableCount < 1 || !tables) return 0;
    HYOU_INF& t = tables[tableCount - 1];
    // An array that is already there is reused without a size check, so it must hold one entry for
    // each frame that is not a subframe.
    if (!t.waku) {
        t.waku = static_cast<WAKU_INF*>(GR_MALLOC(sizeof(WAKU_INF) * size_t(std::max(frameCount, 1))));
        if (!t.waku) return kHyouErrMemory;
        t.waku_count = 0;
    }
    const int M = cornerSize(common);
    int written = 0;
    // Steps over a frame together with its subframes, so subframes get no entry of their own; a
    // negative count moves on by one.
    for (int p = 0; p < frameCount; p += 1 + std::max(frames[p].subframe_count, 0)) {
        const WAKU& f = frames[p];
        WAKU_INF& w = t.waku[written];
        w = WAKU_INF{};
        int sx = f.sx, sy = f.sy, ex = f.ex, ey = f.ey;
        if (f.inner_is_outer) sx = f.x1, sy = f.y1, ex = f.x2, ey = f.y2;
        w.x0 = sx, w.y0 = sy, w.x1 = ex, w.y1 = ey;
        w.outer[0] = f.x1, w.outer[1] = f.x2, w.outer[2] = f.y1, w.outer[3] = f.y2;
        w.line_idx[0] = f.left_line, w.line_idx[1] = f.top_line, w.line_idx[2] = f.right_line,
        w.line_idx[3] = f.bottom_line;
        w.kind = f.naname != 0 ? 2 : f.kind;
        ++written;
        // Counted before the rectangles are allocated, so if that fails the count still includes
        // this entry, whose rect is null.
        t.waku_count = written;
        // Such a frame keeps its coordinates and line indices, but its rect stays null and
        // rect_count 0.
        if (f.subframe_count > kMaxPieces) continue;
        w.rect = static_cast<int16_t*>(GR_MALLOC(sizeof(int16_t) * 4 * kHyouMaxRects));
        if (!w.rect) return kHyouErrMemory;
        // Keeps frameRects inside the array when the last frame claims more subframes than follow
        // it: with 10 frames, p = 8 and a count of 3, only 1 is used.
        const int subs = std::min(f.subframe_count, frameCount - 1 - p);
        WAKU g = f;
        g.subframe_count = std::max(subs, 0);
        w.rect_count = int16_t(frameRects(frames, p, g, sx, sy, ex, ey, tate, yoko, M, a, w.rect));
    }
    t.waku_count = written;
    return 0;
}

// Raises the kinds of the lines around each area by 8 when OVERLAY is 1, takes that back for lines
// lying inside another area, and shortens the lines of areas with corner flags.
int OutWakuFlagCheck(const SEL_COMMON* common, TATE_LINE* tate, YOKO_LINE* yoko) {
    if (!common || !common->band) return 0;
    const int n = common->band_count, M = cornerSize(common);
    // Kinds 0 to 2 become 8 to 10, which the test no longer matches, so a line shared by several
    // areas is raised only once.
    auto mark = [](int32_t& kind) {
        if (kind >= 0 && kind <= 2) kind += 8;
    };
    auto unmark = [](int32_t& kind) {
        if (kind >= 8 && kind <= 10) kind -= 8;
    };
    if (OVERLAY == 1)
        for (int i = 0; i < n; ++i) {
            const CORNER_WORK& c = common->band[i];
            if (c.sub == 1) continue;
            mark(yoko[c.top_line].kind), mark(yoko[c.bottom_line].kind);
            mark(tate[c.left_line].kind), mark(tate[c.right_line].kind);
        }
    for (int i = 0; i < n; ++i) {
        const CORNER_WORK& c = common->band[i];
        if (c.sub == 1) continue;
        // Areas whose sub is 1 are skipped in the outer loop but still count here as enclosing
        // areas.
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            const CORNER_WORK& o = common->band[j];
            const TATE_LINE &oL = tate[o.left_line], &oR = tate[o.right_line];
            const YOKO_LINE &oT = yoko[o.top_line], &oB = yoko[o.bottom_line];
            for (const int v : {c.left_line, c.right_line}) {
                TATE_LINE& l = tate[v];
                // The line must lie wholly between the inner edges of the other area's four lines;
                // touching an edge still counts as inside.
                if (l.xmin >= oL.xmax && l.xmax <= oR.xmin && l.ymin >= oT.ymax && l.ymax <= oB.ymin)
                    unmark(l.kind);
            }
            for (const int h : {c.top_line, c.bottom_line}) {
                YOKO_LINE& l = yoko[h];
                if (l.ymin >= oT.ymax && l.ymax <= oB.ymin && l.xmin >= oL.xmax && l.xmax <= oR.xmin)
                    unmark(l.kind);
            }
        }
        // Any one of these four bits shortens the lines on all sides, not just at one corner.
        if ((c.flags & 0xF0) == 0) continue;
        const YOKO_LINE top = yoko[c.top_line], bottom = yoko[c.bottom_line];
        const TATE_LINE left = tate[c.left_line], right = tate[c.right_line];
        for (const int v : {c.left_line, c.right_line}) {
            TATE_LINE& l = tate[v];
            // Only an end that does not stick out past the crossing line is pulled in. With
            // top.ymin = 100 and M = 6, a ymin of 102 becomes 108, while 90 stays.
            if (l.ymin >= top.ymin) l.ymin += M;
            if (l.ymax <= bottom.ymax) l.ymax -= M;
        }
        for (const int h : {c.top_line, c.bottom_line}) {
            YOKO_LINE& l = yoko[h];
            if (l.xmin >= left.xmin) l.xmin += M;
            if (l.xmax <= right.xmax) l.xmax -= M;
        }
    }
    return 0;
}

int OutCornerInf(int tableCount, HYOU_INF* tables, const SEL_COMMON* common, const TATE_LINE* tate,
                 const YOKO_LINE* yoko, int a, int* counter) {
    if (tableCount < 1 || !tables || !common) return 0;
    HYOU_INF& t = tables[tableCount - 1];
    const int n = common->band ? common->band_count : 0;
    t.corner_count = n;
    t.corner = nullptr;
    if (n == 0) return 0;
    t.corner = static_cast<NKR_CORNER_SEL*>(GR_MALLOC(sizeof(NKR_CORNER_SEL) * size_t(n)));
    if (!t.corner) {
        t.corner_count = 0;
        return kHyouErrMemory;
    }
    // If the loop stops at the limit, corner_count still covers all n records, and the unfilled
    // ones read as zero.
    std::memset(t.corner, 0, sizeof(NKR_CORNER_SEL) * size_t(n));
    const int M = cornerSize(common);
    for (int i = 0; i < n; ++i) {
        // The counter belongs to the caller and is not reset here, so the limit spans all calls
        // that share it.
        if (*counter > kMaxCornerRecords) return kHyouErrLimit;
        const CORNER_WORK& c = common->band[i];
        NKR_CORNER_SEL& r = t.corner[i];
        r.left = uint16_t(page(a, c.x_left - 1)), r.top = uint16_t(page(a, c.y_top - 1));
        r.right = uint16_t(page(a, c.x_right + 1)), r.bottom = uint16_t(page(a, c.y_bottom + 1));
        auto horizontal = [&](uint16_t* rect, const YOKO_LINE& l) {
            rect[0] = uint16_t(page(a, l.xmin)), rect[2] = uint16_t(page(a, l.xmax));
            // The line is reduced to a single row at its middle height: y_left = 10 and y_right =
            // 13 give 11, or 44 with a = 4.
            rect[1] = rect[3] = uint16_t(page(a, (l.y_right + l.y_left) / 2));
        };
        auto vertical = [&](uint16_t* rect, const TATE_LINE& l) {
            rect[1] = uint16_t(page(a, l.ymin)), rect[3] = uint16_t(page(a, l.ymax));
            rect[0] = rect[2] = uint16_t(page(a, (l.x_top + l.x_bottom) / 2));
        };
        horizontal(r.topRect, yoko[c.top_line]);
        horizontal(r.bottomRect, yoko[c.bottom_line]);
        vertical(r.rightRect, tate[c.right_line]);
        vertical(r.leftRect, tate[c.left_line]);
        r.topLine = c.top_line, r.bottomLine = c.bottom_line, r.leftLine = c.left_line,
        r.rightLine = c.right_line;
        r.cornerFlags = c.flags;
        r.cornerMargin = page(a, M);
        r.subTableMark = int16_t(c.sub & 0xFFFF);
        r.lineWidth = float(yoko[c.top_line].thickness + tate[c.right_line].thickness +
                            yoko[c.bottom_line].thickness + tate[c.left_line].thickness) *
                      0.25f;
        ++*counter;
    }
    return 0;
}

// Rewrites the four indices of each cell in place. An index with no kept line, including a
// negative one, stays as it is.
int RelateRuledLine(HYOU_INF* table) {
    for (int i = 0; i < table->waku_count; ++i) {
        WAKU_INF& w = table->waku[i];
        w.line_idx[1] = keptPosition(table->yoko, table->yoko_count, w.line_idx[1]);
        w.line_idx[3] = keptPosition(table->yoko, table->yoko_count, w.line_idx[3]);
        w.line_idx[0] = keptPosition(table->tate, table->tate_count, w.line_idx[0]);
        w.line_idx[2] = keptPosition(table->tate, table->tate_count, w.line_idx[2]);
    }
    return table->waku_count;
}

int RelateRuledLineCorner(HYOU_INF* table) {
    for (int i = 0; i < table->corner_count; ++i) {
        NKR_CORNER_SEL& c = table->corner[i];
        c.topLine = keptPosition(table->yoko, table->yoko_count, c.topLine);
        c.bottomLine = keptPosition(table->yoko, table->yoko_count, c.bottomLine);
        c.leftLine = keptPosition(table->tate, table->tate_count, c.leftLine);
        c.rightLine = keptPosition(table->tate, table->tate_count, c.rightLine);
    }
    return table->corner_count;
}

namespace {

// The kept entries of one direction; the segment arrays of entries the walk consumes are listed in
// dropped and freed only once the call can no longer fail.
template <typename Line, typename Keep>
void keepLines(Line* lines, int count, KEISEN_INF* current, int currentCount, bool diagonals, int allLines,
               std::vector<KEISEN_INF>& kept, std::vector<SENBUN_INF*>& dropped, Keep keep) {
    // The current entries are matched to the lines by order alone: each kept line takes the next
    // one, each dropped line with merged 0 uses one up, and other merged lines take none. With
    // entries A, B, C and only the second of three unmerged lines unused, A and C stay with
    // org_index 0 and 2, and B's segments are dropped. RelateRuledLine later maps index 2 to
    // position 1.
    int read = 0;
    for (int i = 0; i < count; ++i) {
        Line& l = lines[i];
        // This comes before the test below, so a forced line is kept even if its state was -1.
        if (allLines == 1 || (diagonals && NANAMESEN_OUT == 1 && l.kind == 3)) {
            l.used = 1;
            l.state = 0;
        }
        if (l.used == 1 && l.state != -1) {
            KEISEN_INF e = read < currentCount ? current[read] : KEISEN_INF{};
            // The segment array now belongs to the kept entry e, so the old entry must not refer
            // to it as well.
            if (read < currentCount) current[read].seg = nullptr;
            ++read;
            keep(e, l);
            e.valid = 1;
            e.org_index = i;
            kept.push_back(e);
        } else if (l.merged == 0) {
            if (read < currentCount) {
                dropped.push_back(current[read].seg);
                current[read].seg = nullptr;
            }
            ++read;
        }
    }
    for (; read < currentCount; ++read) {
        dropped.push_back(current[read].seg);
        current[read].seg = nullptr;
    }
}

KEISEN_INF* exactCopy(const std::vector<KEISEN_INF>& kept, bool* failed) {
    // No kept lines is a valid result, a null list with count 0, and does not set failed.
    if (kept.empty()) return nullptr;
    auto* out = static_cast<KEISEN_INF*>(GR_MALLOC(sizeof(KEISEN_INF) * kept.size()));
    if (!out) {
        *failed = true;
        return nullptr;
    }
    std::copy(kept.begin(), kept.end(), out);
    return out;
}

} // namespace

int SEL_SetRuledLine(YOKO_LINE* yoko, int yokoCount, TATE_LINE* tate, int tateCount, const YOKO_SENBUN*, int,
                     const TATE_SENBUN*, int, HYOU_INF* table, int allLines) {
    if (!table) return 0;
    // Decide on copies so that a failure leaves the table as it was.
    std::vector<KEISEN_INF> curY(table->yoko, table->yoko + std::max(table->yoko_count, 0));
    std::vector<KEISEN_INF> curT(table->tate, table->tate + std::max(table->tate_count, 0));
    std::vector<YOKO_LINE> ylines(yoko, yoko + std::max(yokoCount, 0));
    std::vector<TATE_LINE> tlines(tate, tate + std::max(tateCount, 0));
    std::vector<KEISEN_INF> keptY, keptT;
    std::vector<SENBUN_INF*> dropped;
    keepLines(ylines.data(), yokoCount, curY.data(), int(curY.size()), true, allLines, keptY, dropped,
              [](KEISEN_INF& e, const YOKO_LINE& l) {
                  e.sx = l.xmin, e.sy = l.y_left, e.ex = l.xmax, e.ey = l.y_right;
                  e.kind = l.kind;
                  e.thickness = l.thickness;
              });
    keepLines(tlines.data(), tateCount, curT.data(), int(curT.size()), false, allLines, keptT, dropped,
              [](KEISEN_INF& e, const TATE_LINE& l) {
                  // The columns come from the line's top and bottom ends, so a slanted line keeps
                  // its slant.
                  e.sx = l.x_top, e.ex = l.x_bottom, e.sy = l.ymin, e.ey = l.ymax;
                  e.kind = l.kind;
                  e.thickness = l.thickness;
              });
    bool failed = false;
    KEISEN_INF* newY = exactCopy(keptY, &failed);
    KEISEN_INF* newT = failed ? nullptr : exactCopy(keptT, &failed);
    if (failed) {
        // Only the new arrays are released; the segment arrays they point to still belong to the
        // table's old entries.
        GR_FREE(newY);
        GR_FREE(newT);
        return kHyouErrMemory;
    }
    for (SENBUN_INF* s : dropped)
        GR_FREE(s);
    // Frees the entry arrays alone, because the segment arrays of kept entries live on in the new
    // lists.
    GR_FREE(table->yoko);
    GR_FREE(table->tate);
    table->yoko = newY;
    table->yoko_count = int32_t(keptY.size());
    table->tate = newT;
    table->tate_count = int32_t(keptT.size());
    // The caller's lines receive the forced used and state values only now, after the last step
    // that can fail.
    std::copy(ylines.begin(), ylines.end(), yoko);
    std::copy(tlines.begin(), tlines.end(), tate);
    return 0;
}
