/*
 * Helpers that repair and join detected lines, follow ink through a bit image and fill run and
 * line records. Frames refer to lines by index and runs name their line through owner, so joined
 * lines stay in the array with state -1 instead of being erased, and owners are redirected.
 * S_tate_tsk is the tracer that RSrchShrtLineYoko uses to prove that two boxes are connected. The
 * sizes and tolerances are globals that must be set before the functions that read them are
 * called.
 */
#include "tables/sel/SelSupport.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int32_t WAKUMRG = 0;
int32_t KASURE_WAKU = 0;
int32_t HMRATE_KASURE = 3;
// Used in tenths: factor 5 with a value of 8 allows a gap of 5 * 8 / 10 = 4 rows.
int32_t LRATEx10 = 0;
// Limits the tracer's steps to the right; the row width in bytes for the sampling functions comes
// from SIZEX_ORG instead.
int32_t SIZEX = 0;
int32_t SIZEX_ORG = 0;
int32_t SIZEY_ORG = 0;

namespace {

// Negative coordinates read as white, but there is no upper limit, so callers must bound x and y
// themselves.
bool black(const uint8_t* image, int rowBytes, int x, int y) {
    return x >= 0 && y >= 0 && ((image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1);
}

int orgRowBytes() {
    return (SIZEX_ORG + 7) / 8;
}

// With no height set (0 or less) only the upper edge is checked.
bool rowInImage(int y) {
    return y >= 0 && (SIZEY_ORG <= 0 || y < SIZEY_ORG);
}

bool live(const SEL_YOKO& l) {
    return l.state != -1;
}

} // namespace

extern "C" {

// Adjusts line ends to the frames they belong to. Frames are handled in array order and share
// lines, so a change made for one frame is seen by the next. The four line indices of each frame
// must be valid, as they are used unchecked.
void SEL_lgth_hosei(SEL_TATE* tate, int tateCount, SEL_YOKO* yoko, int yokoCount, const SEL_WAKU* waku,
                    int wakuCount) {
    if (!tate || !yoko || !waku) return;
    for (int f = 0; f < wakuCount; ++f) {
        const SEL_WAKU& w = waku[f];
        SEL_YOKO& top = yoko[w.topLine];
        SEL_YOKO& bottom = yoko[w.bottomLine];
        SEL_TATE& left = tate[w.leftLine];
        SEL_TATE& right = tate[w.rightLine];
        for (int i = 0; i < tateCount; ++i) {
            SEL_TATE& v = tate[i];
            // Column ordinals, not pixels, decide what lies between the sides, so the side lines
            // themselves are excluded.
            if (v.state == -1 || v.column <= left.column || v.column >= right.column) continue;
            if (v.top < top.top && v.bottom > top.bottom) {
                v.bottom = v.bottomCopy = top.bottom;
                if (v.top < bottom.top && v.bottom > bottom.bottom) v.top = v.topCopy = bottom.top;
            }
        }
        for (int i = 0; i < yokoCount; ++i) {
            SEL_YOKO& h = yoko[i];
            if (!live(h) || h.row <= top.row || h.row >= bottom.row) continue;
            if (h.left < left.left && h.right > left.right) {
                h.right = h.rightX = left.right;
                if (h.left < right.left && h.right > right.right) h.left = h.leftX = right.left;
            }
        }
        // A side that stops short of the top or bottom line is drawn out to the frame's own edge.
        // With the top line ending at row 50, a side starting at 55 is moved up to w.top, while
        // one starting at 50 stays.
        for (SEL_TATE* v : {&left, &right}) {
            if (v->top > top.bottom) v->top = v->topCopy = w.top;
            if (v->bottom < bottom.top) v->bottom = v->bottomCopy = w.bottom;
        }
        for (SEL_YOKO* h : {&top, &bottom}) {
            if (h->right < right.left) h->right = h->rightX = w.right;
            if (h->left > left.right) h->left = h->leftX = w.left;
        }
    }
}

// Joins broken horizontal lines. Each live line in turn seeds a group that grows at both ends
// until a full pass adds nothing, since every new member can bring further lines into reach.
// Returns kSelErrMemory before touching any line if the member list cannot be allocated.
int SEL_yoko_tougou_hm_new(SEL_YOKO* yoko, int yokoCount, SEL_YOKO_RUN* runs, int runCount,
                           const SEL_AREA* area) {
    if (!yoko || yokoCount <= 0 || !area) return 0;
    auto* members = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * size_t(yokoCount)));
    if (!members) return kSelErrMemory;
    const int reach = HMRATE_KASURE * KASURE_WAKU;
    for (int i = 0; i < yokoCount; ++i) {
        if (!live(yoko[i])) continue;
        SEL_YOKO group = yoko[i];
        int memberCount = 0;
        members[memberCount++] = i;
        int rightmost = i, leftmost = i;
        for (bool merged = true; merged;) {
            merged = false;
            for (int j = 0; j < yokoCount; ++j) {
                SEL_YOKO& c = yoko[j];
                if (j == i || !live(c)) continue;
                // Lines of kind 1 join only with each other; the remaining kinds mix freely.
                if (c.kind != group.kind && (c.kind == 1 || group.kind == 1)) continue;
                const int g = group.right, d = group.left;
                // The gap may be at most reach columns. With a group ending at 100 and a reach of
                // 30, a line starting at 101 to 130 qualifies on the right; lines overlapping the
                // group's columns are passed over below.
                if (c.left - g > reach || c.right - d < -reach) continue;
                const bool toRight = c.left > g, toLeft = c.right < d;
                if (!toRight && !toLeft) continue;
                // The allowed vertical offset grows with the gap: 40 columns give 2.8, rounded to
                // 3 rows. It is measured against the outermost member on that side, not the whole
                // group, so a slightly tilted line can be followed.
                const int tol = int(std::lround(0.07 * (toRight ? c.left - g : d - c.right)));
                const SEL_YOKO& end = yoko[toRight ? rightmost : leftmost];
                if (c.top > end.bottom + tol || c.bottom < end.top - tol) continue;
                // Marking the line at once keeps it from being collected twice, which also bounds
                // members to yokoCount entries.
                c.state = -1;
                members[memberCount++] = j;
                if (c.right > group.right) {
                    group.right = c.right;
                    group.rightX = c.rightX;
                    group.rightY = c.rightY;
                    rightmost = j;
                }
                if (c.left < group.left) {
                    group.left = c.left;
                    group.leftX = c.leftX;
                    group.leftY = c.leftY;
                    leftmost = j;
                }
                group.top = std::min(group.top, c.top);
                group.bottom = std::max(group.bottom, c.bottom);
                merged = true;
            }
        }
        if (memberCount == 1) continue;
        // A group narrower than half the area's height is dissolved and its lines become live
        // again, open to later seeds. In an area 400 rows high a width of 199 is dissolved and 200
        // is kept.
        if (2 * (group.right - group.left) < area->bottom - area->top) {
            for (int k = 0; k < memberCount; ++k)
                yoko[members[k]].state = 0;
            continue;
        }
        SEL_YOKO& keep = yoko[i];
        keep.left = group.left;
        keep.right = group.right;
        keep.top = group.top;
        keep.bottom = group.bottom;
        keep.leftX = group.leftX;
        keep.leftY = group.leftY;
        keep.rightX = group.rightX;
        keep.rightY = group.rightY;
        keep.state = 0;
        // The absorbed lines are now state -1, so their runs must point to the surviving line i.
        // Member 0 is i itself and needs no change.
        if (runs)
            for (int r = 0; r < runCount; ++r)
                for (int k = 1; k < memberCount; ++k)
                    if (runs[r].owner == members[k]) runs[r].owner = i;
    }
    GR_FREE(members);
    return 0;
}

// Follows a stroke row by row towards limitY, moving at most one column per row and staying
// between leftLimit and rightLimit. Returns the last row reached, less the blank rows at its end;
// the outputs may be null.
int S_tate_tsk(int leftLimit, int rightLimit, int startX, int startY, int limitY, int step, int* outX,
               int* outY, int gapTolerance, const uint8_t* image, int rowBytes) {
    if (step != 1 && step != -1) step = 1;
    struct Trace {
        int x, row, gap;
    };
    int forkX = -1, forkY = -1;
    // Follows the line from (x, y); returns true when it ran out before the limit row.
    auto follow = [&](Trace& t, int y) {
        t.row = y;
        for (; step > 0 ? y <= limitY : y >= limitY; y += step) {
            t.row = y;
            const bool here = black(image, rowBytes, t.x, y);
            const bool onLeft = black(image, rowBytes, t.x - 1, y);
            const bool onRight = black(image, rowBytes, t.x + 1, y);
            // Ink on both sides but not in the middle is a fork. Only the latest one is
            // remembered.
            if (!here && onLeft && onRight) {
                forkX = t.x;
                forkY = y;
            }
            // Straight ahead wins over a sidestep, and left is tried before right. Any ink resets
            // the gap, so only consecutive blank rows count towards the tolerance.
            if (here) {
                t.gap = 0;
            } else if (t.x > 0 && t.x > leftLimit && onLeft) {
                --t.x;
                t.gap = 0;
            } else if (t.x < rightLimit && t.x < SIZEX - 1 && onRight) {
                ++t.x;
                t.gap = 0;
            } else {
                ++t.gap;
                if (t.x < leftLimit || t.x > rightLimit || t.gap >= gapTolerance) return true;
            }
        }
        return false;
    };
    Trace t{startX, startY, 0};
    if (follow(t, startY) && forkY >= 0) {
        // One more attempt from the last fork, on its other side.
        const Trace first = t;
        Trace second{forkX - step, forkY, 0};
        forkX = forkY = -1;
        follow(second, second.row);
        const bool shorter = step > 0 ? second.row < first.row : second.row > first.row;
        t = shorter ? Trace{first.x, first.row, 0} : second;
    }
    // Takes the trailing blank rows back off. Going down with ink to row 14 and a tolerance of 3,
    // the trace stops at row 17 with gap 3 and reports 14.
    const int row = t.row - step * t.gap;
    if (outX) *outX = t.x;
    if (outY) *outY = row;
    return row;
}

// Looks at every pair of boxes for two pieces of one vertical line with a small inked gap between
// them, and appends one run and one line per match. A box may take part in several matches. When a
// list is full, the entries added so far stay and their counts are valid.
int RSrchShrtLineYoko(SEL_TATE_RUN* shortLines, int* shortCount, SEL_TATE* tate, int* tateCount, int factor,
                      const uint8_t* image, int rowBytes, const SEL_BOX_LIST* boxes, int largeLists) {
    if (!shortLines || !shortCount || !tate || !tateCount || !image || !boxes || !boxes->boxes) return 0;
    const int allowedGap = factor * LRATEx10 / 10;
    const int shortLimit = largeLists ? kSelMaxShortLarge : kSelMaxShortSmall;
    for (int a = 0; a < boxes->count; ++a)
        for (int b = a + 1; b < boxes->count; ++b) {
            const SEL_BOX& r = boxes->boxes[a];
            const SEL_BOX& s = boxes->boxes[b];
            // The column test looks only at the later box's right end, which must lie within the
            // earlier box; the result takes its columns from the earlier box too.
            if (s.right < r.left || s.right > r.right) continue;
            const SEL_BOX* upper;
            const SEL_BOX* lower;
            if (s.bottom < r.top && r.top - s.bottom <= allowedGap) {
                upper = &s;
                lower = &r;
            } else if (r.bottom < s.top && s.top - r.bottom <= allowedGap) {
                upper = &r;
                lower = &s;
            } else {
                continue;
            }
            // The gap between the two boxes must be ink all the way, without a break.
            const int reached = S_tate_tsk(r.left, r.right, r.left, upper->bottom, lower->top, 1, nullptr,
                                           nullptr, 0, image, rowBytes);
            // With a tolerance of 0 the first blank row ends the trace, so falling short of the
            // lower box's top means the ink is broken.
            if (reached < lower->top) continue;
            if (*tateCount >= kSelMaxTate || *shortCount >= shortLimit) return kSelErrMemory;
            const int top = upper->top, bottom = lower->bottom;
            SEL_TATE_RUN& run = shortLines[*shortCount];
            run = SEL_TATE_RUN{};
            run.left = r.left;
            run.right = r.right;
            run.top = top;
            run.bottom = bottom;
            run.type = 1;
            run.number = *shortCount;
            run.owner = -1;
            run.bottomCopy = bottom;
            run.topCopy = top;
            run.column0 = r.right;
            run.column1 = r.left;
            ++*shortCount;
            SEL_TATE& v = tate[*tateCount];
            v = SEL_TATE{};
            v.left = v.leftCopy = r.left;
            v.right = v.rightCopy = r.right;
            v.top = v.topCopy = top;
            v.bottom = v.bottomCopy = bottom;
            // The ordinal is simply the index in the list; the entries are not sorted by position
            // here.
            v.column = *tateCount;
            v.state = 0;
            ++*tateCount;
        }
    return 0;
}

// Moves one end of a line to endX and records the added end as a box four columns wide, such as
// 197 to 200 for a right end at 200. For downward == 1 measuredRow must be the upper row,
// otherwise the lower one.
int RChckYokoLine_extnd(SEL_BOX_LIST* boxes, SEL_YOKO_RUN*, SEL_YOKO* line, int measuredRow, int endX,
                        int reachedRow, int direction, int downward) {
    if (!boxes || !line) return 0;
    SEL_BOX box{};
    if (direction > 0) {
        line->right = line->rightX = endX;
        box.left = endX - 3;
        box.right = endX;
    } else {
        line->left = line->leftX = endX;
        box.left = endX;
        box.right = endX + 3;
    }
    box.top = downward == 1 ? measuredRow : reachedRow;
    box.bottom = downward == 1 ? reachedRow : measuredRow;
    // The line has already been moved when this returns, so a full list leaves the new end without
    // a box.
    if (!boxes->boxes || boxes->count >= boxes->capacity) return kSelErrFull;
    boxes->boxes[boxes->count++] = box; // each extension keeps its own box
    return 0;
}

// Finds the outer lines of a group of frames and checks that they start flush at the upper left.
// Returns 1 if they do, within WAKUMRG.
int RLineSymmetry(const SEL_WAKU* waku, int wakuCount, const SEL_TATE* tate, const SEL_YOKO* yoko,
                  int* leftLine, int* rightLine, int* topLine, int* bottomLine) {
    if (!waku || wakuCount <= 0 || !tate || !yoko) return 0;
    int left = waku[0].leftLine, right = waku[0].rightLine, top = waku[0].topLine,
        bottom = waku[0].bottomLine;
    for (int f = 1; f < wakuCount; ++f) {
        const SEL_WAKU& w = waku[f];
        // Frame 0 must be the leftmost and topmost; if not, the outputs stay unwritten.
        if (tate[w.leftLine].column < tate[left].column || yoko[w.topLine].row < yoko[top].row) return 0;
        // The right side advances when a frame begins where the last one ended: frames with sides
        // 0-1 and 1-2 give 2. This works in array order only, so neighbours must be listed from
        // left to right.
        if (w.leftLine == right) right = w.rightLine;
        if (w.leftLine == left) bottom = w.bottomLine;
    }
    // Written before the alignment test, so the outputs can be set even when the result is 0.
    if (leftLine) *leftLine = left;
    if (rightLine) *rightLine = right;
    if (topLine) *topLine = top;
    if (bottomLine) *bottomLine = bottom;
    const int edge = tate[left].right + WAKUMRG;
    const int topEdge = yoko[top].bottom + WAKUMRG;
    return yoko[top].left <= edge && yoko[bottom].left <= edge && tate[left].top <= topEdge &&
                   tate[right].top <= topEdge
               ? 1
               : 0;
}

// Tests for ink along lines parallel to the slope from (x0, y0) to (x1, y1), shifted sideways from
// either end. Returns 2 as soon as one is more than 80 percent black, otherwise 1, also for a null
// image or a width of one column.
int NanameSenOutSideAreaChck(const uint8_t* image, int x0, int y0, int x1, int y1) {
    if (!image || x1 - x0 < 1) return 1;
    const int rowBytes = orgRowBytes();
    const int h = std::abs(y0 - y1) + 1, w = x1 - x0 + 1, half = w / 2;
    // The shifts run from about 30 percent of the width to half of it: for x0 = 0 and x1 = 99, e
    // is 30 and the starts are 30 to 50.
    const int e = (30 * (x1 - x0) + 30) / 100;
    auto sample = [&](int x, int y) {
        return x >= 0 && x < SIZEX_ORG && rowInImage(y) && black(image, rowBytes, x, y);
    };
    for (int s = x0 + e; s <= x0 + half; ++s) {
        int hits = 0;
        for (int x = s, n = 0; x <= x1 - 1; ++x, ++n) {
            const int d = n * h / w;
            hits += sample(x, y1 < y0 ? y0 - d : y0 + d);
        }
        // x1 - s is the number of samples taken. Starting at 30 of 0 to 99 there are 69, so 56
        // must be black. Points outside the image count as white.
        if (hits > 0.8 * (x1 - s)) return 2;
    }
    for (int s = x1 - e; s >= x1 - half; --s) {
        int hits = 0;
        for (int x = s, n = 0; x >= x0 + 1; --x, ++n) {
            const int d = n * h / w;
            hits += sample(x, y1 < y0 ? y1 + d : y1 - d);
        }
        if (hits > 0.8 * (s - x0)) return 2;
    }
    return 1;
}

// Share of black pixels in the rectangle, both corners included: 25 in a 10 by 10 area give 0.25.
// The far corner must lie inside the image, as it is not checked.
float kurogaso_mitsudo(const uint8_t* image, int x0, int y0, int x1, int y1) {
    if (!image || y1 < y0 || x1 < x0) return 0.0f;
    const int rowBytes = orgRowBytes();
    long hits = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            hits += black(image, rowBytes, x, y);
    return float(double(hits) / (double(y1 - y0 + 1) * double(x1 - x0 + 1)));
}

int Cp_ColorSenbun(const SEL_COLOR_SENBUN* entries, int entryCount, SEL_YOKO_RUN* yokoOut, int yokoRoom,
                   int* yokoCount, SEL_TATE_RUN* tateOut, int tateRoom, int* tateCount, int xOffset,
                   int yOffset, int divisor) {
    if (!entries || entryCount < 0 || !yokoCount || !tateCount) return kSelErrFull;
    if (divisor < 1) divisor = 1;
    // All sizes are checked before the first write, so a refusal leaves the outputs and counts
    // untouched. Negative counts are taken as 0, and the 64-bit totals cannot overflow when many
    // entries add up.
    int64_t yokoTotal = 0, tateTotal = 0;
    for (int e = 0; e < entryCount; ++e) {
        if (entries[e].yokoCount >= kSelMaxColorRuns || entries[e].tateCount >= kSelMaxColorRuns)
            return kSelErrFull;
        yokoTotal += std::max(entries[e].yokoCount, 0);
        tateTotal += std::max(entries[e].tateCount, 0);
    }
    if (yokoTotal > yokoRoom || tateTotal > tateRoom || (yokoTotal && !yokoOut) || (tateTotal && !tateOut))
        return kSelErrFull;
    // The offset is added before dividing: offset 10, value 25 and divisor 2 give 17, with the
    // fraction dropped.
    auto cx = [&](int v) { return (xOffset + v) / divisor; };
    auto cy = [&](int v) { return (yOffset + v) / divisor; };
    int ny = 0, nt = 0;
    for (int e = 0; e < entryCount; ++e) {
        for (int k = 0; k < entries[e].yokoCount; ++k) {
            const SEL_BOX& b = entries[e].yoko[k];
            SEL_YOKO_RUN& r = yokoOut[ny++];
            r = SEL_YOKO_RUN{};
            r.left = r.leftCopy = cx(b.left);
            r.right = r.rightCopy = cx(b.right);
            r.top = cy(b.top);
            r.bottom = cy(b.bottom);
            r.traced = 1;
            r.owner = -1;
            // The middle is taken in source pixels and scaled once, which avoids averaging two
            // already rounded edges.
            r.rightRow = r.leftRow = cy((b.top + b.bottom) / 2);
        }
        for (int k = 0; k < entries[e].tateCount; ++k) {
            const SEL_BOX& b = entries[e].tate[k];
            SEL_TATE_RUN& r = tateOut[nt++];
            r = SEL_TATE_RUN{};
            r.left = cx(b.left);
            r.right = cx(b.right);
            r.top = r.topCopy = cy(b.top);
            r.bottom = r.bottomCopy = cy(b.bottom);
            r.number = 1;
            r.owner = -1;
            r.column0 = r.column1 = cx((b.left + b.right) / 2);
        }
    }
    *yokoCount = ny;
    *tateCount = nt;
    return 0;
}

} // extern "C"
