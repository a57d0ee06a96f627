/*
 * Pairs horizontal ruled lines into the top and bottom of a row, cuts each row into frames at the
 * vertical lines that cross it, and writes lines, segments and corner records for the finished
 * table. S_mk_ywk_pair picks a pair and its x limits, and SEL_hyou turns such a pair into WAKU
 * entries. SEL_hyou calls SEL_ireko and SEL_ireko_sp for rows that have lines inside, and these
 * call SEL_hyou again one level lower. Line tables are shared and changed in place: state,
 * pair_state and double_mark carry decisions from one step to the next, and a state of -1 takes a
 * line out of the search.
 */
#include "tables/sel/Frames.h"

#include "glyphread/Memory.h"
#include "tables/label/LabelBits.h"
#include "tables/sel/SizeEstimate.h"

#include <algorithm>
#include <cstring>

// Overwrites the whole struct before allocating, so arrays held from an earlier call must be
// released with FreeCmn first. The margins are integer fractions of r: with r = 200, rmargin and
// rsize become 30 and rmin becomes 10.
int SetCmn(SEL_COMMON* common, int r, int value) {
    if (!common) return kHyouErrMemory;
    *common = SEL_COMMON{};
    common->tcorner = static_cast<int32_t(*)[4]>(GR_CALLOC(kHyouMaxCorners, sizeof(int32_t[4])));
    common->ycorner = static_cast<int32_t(*)[4]>(GR_CALLOC(kHyouMaxCorners, sizeof(int32_t[4])));
    common->band = static_cast<CORNER_WORK*>(GR_CALLOC(kHyouMaxCorners, sizeof(CORNER_WORK)));
    // One missing array fails the whole setup; FreeCmn then releases the others and resets the
    // struct, so the caller holds nothing after an error.
    if (!common->tcorner || !common->ycorner || !common->band) {
        FreeCmn(common);
        return kHyouErrMemory;
    }
    common->corner_cap = kHyouMaxCorners;
    common->rmargin = r * 15 / 100;
    common->rsize = r * 15 / 100;
    common->rstart = 0;
    common->rmin = r / 20;
    common->waku_base = value;
    common->rfound = 1;
    return 0;
}

// The final reset clears pointers and counts together, so the freed arrays can't be reached
// through the struct and band_count starts from zero again.
void FreeCmn(SEL_COMMON* common) {
    if (!common) return;
    GR_FREE(common->tcorner);
    GR_FREE(common->ycorner);
    GR_FREE(common->band);
    *common = SEL_COMMON{};
}

namespace {

// Index of the line ranked order, -1 none.
template <typename Line> int byOrder(const Line* lines, int count, int order) {
    // Lines stay at their index because segments refer to them by index through line_no; the rank
    // is therefore found by scanning. If two lines share an order, the lower index wins.
    for (int i = 0; i < count; ++i)
        if (lines[i].order == order) return i;
    return -1;
}

// Both ranges are closed, so one shared pixel is enough: 10..20 and 20..30 overlap, 10..20 and
// 21..30 do not.
bool overlaps(int a0, int a1, int b0, int b1) {
    return a0 <= b1 && b0 <= a1;
}

} // namespace

// Finds the next top line and the nearest usable line below it. *topOrder is moved past removed
// lines: if order 0 has state -1 and orders 1 and 2 have state 0, it becomes 1, with order 1 as
// top and order 2 as bottom. *top is -1 when no line has the wanted order, and *bottom equals *top
// when nothing below qualifies, which S_mk_ywk_pair tests for.
void S_up_bl_line(int yokoCount, const YOKO_LINE* yoko, int* topOrder, int* top, int* bottom) {
    int t = byOrder(yoko, yokoCount, *topOrder);
    while (t >= 0 && yoko[t].state == -1) {
        ++*topOrder;
        t = byOrder(yoko, yokoCount, *topOrder);
    }
    *top = *bottom = t;
    if (t < 0) return;
    for (int o = yoko[t].order + 1; o < yokoCount; ++o) {
        const int b = byOrder(yoko, yokoCount, o);
        // Orders may have gaps; a rank without a line is passed over and does not end the search.
        if (b < 0) continue;
        const YOKO_LINE& l = yoko[b];
        // An untouched line (state 0) can close a row at once. A line already taken by a pair
        // qualifies only if its pair_state is 1, 3 or 4, so one left at 0 or 2 is not offered as a
        // bottom again.
        if (l.state == 0 ||
            (l.state != -1 && (l.pair_state == 1 || l.pair_state == 3 || l.pair_state == 4))) {
            *bottom = b;
            return;
        }
    }
}

// Judges one pair by comparing the ends of its lines within WAKUMRG. 0 accepts it and updates
// state and pair_state of both lines; 5 tells the caller to go on with the bottom as the new top;
// 1 and 4 make S_mk_ywk_pair try another line. The limits may already have been written when the
// pair is refused, so they count only after 0. Both indexes must be valid.
int S_ywk_decide(int tateCount, const TATE_LINE* tate, YOKO_LINE* yoko, int top, int bottom, int* rightLimit,
                 int* leftLimit, int mode) {
    YOKO_LINE& t = yoko[top];
    YOKO_LINE& b = yoko[bottom];
    const int W = WAKUMRG;
    // The bottom must lie wholly below the top and still be open: an accepted pair writes
    // pair_state 0 to a line it has used up, and that value bars the line from being a bottom
    // again.
    if (b.pair_state == 0 || t.ymax >= b.ymin || b.state == -1) return 1;
    if (t.pair_state > 1 && b.pair_state > 1) return 5;
    const int topWidth = t.x_right - t.x_left, bottomWidth = b.x_right - b.x_left;
    // A clearly narrower bottom might be a stray rule inside a cell. It is kept only if at least
    // two vertical lines inside the common x range reach from the top line to the bottom line,
    // since a frame needs a left and a right side.
    if (bottomWidth < topWidth - W) {
        int joining = 0;
        const int lo = std::max(t.x_left, b.x_left) - W, hi = std::min(t.x_right, b.x_right) + W;
        for (int i = 0; i < tateCount; ++i) {
            const TATE_LINE& v = tate[i];
            if (v.state == -1) continue;
            // The vertical may start up to W below the top line and stop up to W above the bottom
            // line, which tolerates small breaks where lines meet.
            if (t.ymax >= v.y_top - W && v.y_bottom + W >= b.ymin && v.xmin >= lo && v.xmax <= hi) ++joining;
        }
        if (joining < 2) return 4;
    }
    const bool rightAgree = std::abs(b.x_right - t.x_right) <= W;
    const bool leftAgree = std::abs(b.x_left - t.x_left) <= W;
    bool longer = false, disjoint = false;
    if (rightAgree) {
        *rightLimit = t.x_right + W;
        if (leftAgree) {
            *leftLimit = t.x_left - W;
            // Lines that agree at both ends are accepted in every mode. A top with pair_state 3
            // and a bottom with 2 keep that value; otherwise it drops to 0.
            t.state = b.state = 1;
            if (t.pair_state != 3) t.pair_state = 0;
            if (b.pair_state != 2) b.pair_state = 0;
            return 0;
        }
    } else {
        if (leftAgree) *leftLimit = t.x_left - W;
        // From here the limits become the x range common to both lines, widened by W. With W = 10,
        // a top of 100..500 and a bottom of 200..400 give a right limit of 410 and a left limit of
        // 190. longer records that the top sticks out beyond the bottom on some side; disjoint
        // records that the bottom ends before the top really begins.
        if (t.x_left < b.x_right - W) {
            if (t.x_right >= b.x_right + W) {
                *rightLimit = b.x_right + W;
                longer = true;
            } else {
                *rightLimit = t.x_right + W;
            }
        } else {
            *rightLimit = b.x_right + W;
            if (leftAgree) return 4;
            disjoint = true;
        }
    }
    if (!leftAgree) {
        if (t.x_right - b.x_left <= W) {
            *leftLimit = b.x_left - W;
            return 4;
        }
        if (t.x_left <= b.x_left - W) {
            *leftLimit = b.x_left - W;
            longer = true;
        } else {
            *leftLimit = t.x_left - W;
        }
        if (disjoint) return 4;
    }
    // Mode 2 accepts a bottom that reaches further than the top but refuses one the top sticks out
    // of. The row then takes the full width of the top, and the bottom stays open with 3, or 4 if
    // it had that already.
    if (mode == 2) {
        if (longer) return 1;
        *rightLimit = t.x_right + W;
        *leftLimit = t.x_left - W;
        t.state = b.state = 1;
        t.pair_state = 0;
        b.pair_state = b.pair_state == 4 ? 4 : 3;
        return 0;
    }
    // Mode 1 also accepts partly overlapping lines. The narrower one is closed with 0 and the
    // wider stays open for its remaining part: 2 for a top, 3 for a bottom, 4 once it has been
    // open in both roles. In the example of 100..500 over 200..400, the top gets 2 (4 if it held 3
    // or 4) and the bottom 0.
    if (mode == 1) {
        t.state = b.state = 1;
        if (bottomWidth < topWidth) {
            t.pair_state = (t.pair_state == 3 || t.pair_state == 4) ? 4 : 2;
            b.pair_state = 0;
        } else {
            t.pair_state = 0;
            b.pair_state = (b.pair_state == 2 || b.pair_state == 4) ? 4 : 3;
        }
        return 0;
    }
    return 1;
}

// Works from the outermost vertical lines that hang from the top line and may move *bottom further
// down. *bottom keeps its value when no such vertical exists or no later line meets the test.
void S_ywk_use_y_n(const YOKO_LINE* yoko, int yokoCount, const TATE_LINE* tate, int tateCount, int top,
                   int* bottom) {
    const int W = WAKUMRG;
    const YOKO_LINE& t = yoko[top];
    int leftmost = -1, rightmost = -1;
    for (int i = 0; i < tateCount; ++i) {
        const TATE_LINE& v = tate[i];
        // A vertical counts when it starts at or above the lower edge of the top line and runs
        // more than W below it, so short ticks and lines of lower rows have no influence.
        if (v.state == -1 || v.y_top > t.ymax || v.y_bottom <= t.ymax + W) continue;
        if (leftmost < 0 || v.xmin < tate[leftmost].xmin) leftmost = i;
        if (rightmost < 0 || v.xmax > tate[rightmost].xmax) rightmost = i;
    }
    if (leftmost < 0 || rightmost < 0 || *bottom < 0) return;
    for (int o = yoko[*bottom].order; o < yokoCount; ++o) {
        const int b = byOrder(yoko, yokoCount, o);
        if (b < 0 || yoko[b].state == -1) continue;
        if (std::abs(yoko[b].x_right - tate[rightmost].xmax) > W &&
            std::abs(yoko[b].x_left - tate[leftmost].xmin) > W) {
            *bottom = b;
            return;
        }
    }
}

// Returns 0 with the pair and its limits set, or 2 when no further pair can be found. *topOrder is
// both the starting rank and the place where the search has got to, so the caller must keep it
// between calls.
int S_mk_ywk_pair(YOKO_LINE* yoko, const TATE_LINE* tate, int tateCount, int yokoCount, int* topOrder,
                  int* top, int* bottom, int* rightLimit, int* leftLimit, int mode, int* firstFlag) {
    // Every pass either ends or moves the top or the bottom down; bound them by the lines twice over
    // (the bottom walk and the top walk).
    for (int attempts = 0; attempts <= 2 * yokoCount + 2; ++attempts) {
        S_up_bl_line(yokoCount, yoko, topOrder, top, bottom);
        if (*top < 0) return 2;
        // No partner was found for this top. The step to another top is granted once, recorded in
        // *firstFlag; meeting the same situation with the flag set ends the search.
        if (*bottom == *top) {
            if (*firstFlag == 1) return 2;
            *firstFlag = 1;
            int next = -1;
            if (S_nexttop(yoko, yoko[*bottom].order + 1, yokoCount - 1, yokoCount, &next) < 0) return 2;
            *topOrder = next;
            continue;
        }
        bool newTop = false;
        for (int inner = 0; inner <= 2 * yokoCount + 2 && !newTop; ++inner) {
            if (mode == 1) S_ywk_use_y_n(yoko, yokoCount, tate, tateCount, *top, bottom);
            const int rc = S_ywk_decide(tateCount, tate, yoko, *top, *bottom, rightLimit, leftLimit, mode);
            if (rc == 0) return 0;
            // Both lines are open towards other partners, so the bottom starts a row of its own.
            // S_up_bl_line has to run again to find its partner, hence the return to the outer
            // loop.
            if (rc == 5) {
                *topOrder = yoko[*bottom].order;
                newTop = true;
                break;
            }
            if (yokoCount == 2) return 2;
            // The next rank is taken whatever its state, because S_ywk_decide itself refuses a
            // removed line.
            const int below = byOrder(yoko, yokoCount, yoko[*bottom].order + 1);
            if (below >= 0) {
                *bottom = below;
                continue;
            }
            // The strict walk has reached the last line. It is repeated once from the line just
            // below the top in mode 1, which accepts partial overlap. As mode is a local copy,
            // later tops in this call are also judged in mode 1, while the caller's next call
            // starts with its own mode.
            if (mode == 2) {
                mode = 1;
                const int next = byOrder(yoko, yokoCount, yoko[*top].order + 1);
                if (next < 0) return 2;
                *bottom = next;
                continue;
            }
            // Nothing fits this top even in the loose walk, so another top is tried. Getting the
            // same rank back would repeat the walk, so that ends the search.
            int next = -1;
            if (S_nexttop(yoko, yoko[*bottom].order, yokoCount - 1, yokoCount, &next) < 0 ||
                next == yoko[*top].order)
                return 2;
            *topOrder = next;
            newTop = true;
        }
        if (!newTop) return 2;
    }
    return 2;
}

// Sets the x range of a frame from the pieces of its two side lines that lie at the frame's
// height, so a leaning line gives its local position instead of its full extent. y1 and y2 must be
// final beforehand, as they choose the pieces.
void S_waku_hanni_sp(WAKU* frame, int tateSegCount, const TATE_SENBUN* tateSegs, const TATE_LINE* tate,
                     int left, int right, double tilt) {
    bool found = false;
    int x1 = 0;
    for (int k = 0; k < tateSegCount; ++k) {
        const TATE_SENBUN& g = tateSegs[k];
        if (g.line_no != left || !overlaps(g.sy, g.ey, frame->y1, frame->y2)) continue;
        x1 = found ? std::min(x1, g.sx) : g.sx;
        found = true;
    }
    if (found)
        frame->x1 = x1;
    else if (tilt <= 0 && left >= 0)
        frame->x1 = std::min(frame->x1, tate[left].xmin - int((frame->y1 - tate[left].ymin) * tilt + 0.5));
    found = false;
    int x2 = 0;
    for (int k = 0; k < tateSegCount; ++k) {
        const TATE_SENBUN& g = tateSegs[k];
        if (g.line_no != right || !overlaps(g.sy, g.ey, frame->y1, frame->y2)) continue;
        x2 = found ? std::max(x2, g.ex) : g.ex;
        found = true;
    }
    // Without a piece at this height the position is projected along the tilt. With tilt 0.02, y1
    // = 600 and a right line with ymin 100 and xmax 300, the shift is int(10.5) = 10 and x2
    // becomes at least 310.
    if (found)
        frame->x2 = x2;
    else if (tilt > 0 && right >= 0)
        frame->x2 = std::max(frame->x2, int((frame->y1 - tate[right].ymin) * tilt + 0.5) + tate[right].xmax);
}

// Gives each vertical line a fresh state for the row between two horizontals: 1 when it joins
// them, 0 when it does not. Lines with state -1 or double_mark 1 are left as they are.
void S_tate_check(int segmentCount, int tateCount, TATE_LINE* tate, const YOKO_SENBUN* yokoSegs, int top,
                  int bottom) {
    const int W = WAKUMRG;
    for (int i = 0; i < tateCount; ++i) {
        TATE_LINE& v = tate[i];
        if (v.state == -1 || v.double_mark == 1) continue;
        v.state = 0;
        int upper = -1, lower = -1;
        for (int k = 0; k < segmentCount; ++k) {
            const YOKO_SENBUN& g = yokoSegs[k];
            if (g.line_no != top && g.line_no != bottom) continue;
            if (!overlaps(g.sx, g.ex, v.xmin - W, v.xmax + W)) continue;
            const int c = (g.sy + g.ey) / 2;
            // The highest and lowest nearby segments are chosen by their centres. Equal centres
            // replace both choices, so a single segment, or several at one height, ends with upper
            // equal to lower and the line stays at 0.
            if (upper < 0 || c <= (yokoSegs[upper].sy + yokoSegs[upper].ey) / 2) upper = k;
            if (lower < 0 || c >= (yokoSegs[lower].sy + yokoSegs[lower].ey) / 2) lower = k;
        }
        if (upper < 0 || upper == lower) continue;
        const YOKO_SENBUN& u = yokoSegs[upper];
        const YOKO_SENBUN& l = yokoSegs[lower];
        // Segments at 100..104 and 140..144 have centres 102 and 142, which is more than 10 apart;
        // the vertical then needs ymin of at most 104 and ymax of at least 140.
        if ((l.sy + l.ey) / 2 - (u.sy + u.ey) / 2 > 10 && v.ymax >= l.sy && u.ey >= v.ymin) v.state = 1;
    }
}

// Walks from the point to the box edge in the four axis directions and counts those that meet a
// black pixel, so 4 means enclosed on all sides and 0 means open or invalid input. The starting
// pixel itself is not tested. Coordinates are image coordinates, while the bitmap covers just the
// box.
int S_inner_check(int x, int y, const uint8_t* bits, const LB32* box) {
    if (!bits || !box) return 0;
    const int w = int(box->xe) - int(box->xs) + 1, h = int(box->ye) - int(box->ys) + 1;
    const int rowBytes = (w + 7) / 8;
    const int cx = x - int(box->xs), cy = y - int(box->ys);
    if (w < 1 || h < 1 || cx < 0 || cy < 0 || cx >= w || cy >= h) return 0;
    // Rows are padded to whole bytes and the leftmost pixel is the highest bit: in a box 10 wide a
    // row takes 2 bytes, and pixel 9 is bit 6 of the second.
    auto black = [&](int px, int py) { return (bits[size_t(py) * rowBytes + px / 8] >> (7 - px % 8)) & 1; };
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int directions = 0;
    for (const auto& d : steps)
        for (int px = cx + d[0], py = cy + d[1]; px >= 0 && py >= 0 && px < w && py < h;
             px += d[0], py += d[1])
            if (black(px, py)) {
                ++directions;
                break;
            }
    return directions;
}

// Cuts a line into stacked pieces: 100..129 with height 12 gives 100..111, 112..123 and 124..129.
// A height below 1 is raised to 1, or the loop would not advance. The line is silently cut short
// when the segment table is full.
void mk_tsnbn(const TATE_LINE* line, TATE_SENBUN* segs, int* segCount, int pieceHeight) {
    if (pieceHeight < 1) pieceHeight = 1;
    for (int y = line->ymin; y <= line->ymax && *segCount < kHyouMaxSegments; y += pieceHeight) {
        TATE_SENBUN& g = segs[(*segCount)++];
        g = TATE_SENBUN{};
        g.sx = line->xmin, g.ex = line->xmax;
        g.sy = g.y_top = y;
        g.ey = g.y_bottom = std::min(y + pieceHeight - 1, line->ymax);
        g.x_top = g.x_bottom = (line->xmin + line->xmax) / 2;
        // The pieces belong to no line yet. Until a line index is written here, S_waku_hanni_sp
        // finds no piece for the new line and uses its fallback.
        g.line_no = -1;
    }
}

// Supplies the outer vertical lines of a table drawn with horizontals alone. It needs at least
// three horizontals covering 90 percent of the area width, for example 900 pixels in an area from
// 100 to 1100, whose mean ends reach the area edges within WAKUMRG.
void SEL_tline_add(const YOKO_LINE* yoko, int yokoCount, TATE_LINE* tate, TATE_SENBUN* tateSegs,
                   int* tateCount, int* tateSegCount, double, const LB32* area, int pieceHeight) {
    const int W = WAKUMRG;
    const int ax1 = int(area->xs), ax2 = int(area->xe);
    const int longest = int(0.9 * (ax2 - ax1));
    int first = -1, last = -1, count = 0;
    long sumMin = 0, sumMax = 0;
    for (int o = 0; o < yokoCount; ++o) {
        const int i = byOrder(yoko, yokoCount, o);
        if (i < 0 || yoko[i].xmax - yoko[i].xmin < longest) continue;
        if (first < 0) first = i;
        last = i;
        ++count;
        sumMin += yoko[i].xmin;
        sumMax += yoko[i].xmax;
    }
    if (count < 3) return;
    const int meanMin = int(sumMin / count), meanMax = int(sumMax / count);
    if (meanMin > ax1 + W || meanMax < ax2 - W) return;
    bool hasLeft = false, hasRight = false;
    for (int i = 0; i < *tateCount; ++i) {
        const TATE_LINE& v = tate[i];
        // Either edge of an existing vertical near the mean end is enough, whatever its height or
        // state, so a side that has some line there gets no second one.
        hasLeft = hasLeft || std::abs(v.xmin - meanMin) <= W || std::abs(v.xmax - meanMin) <= W;
        hasRight = hasRight || std::abs(v.xmin - meanMax) <= W || std::abs(v.xmax - meanMax) <= W;
    }
    if (hasLeft && hasRight) return;
    // The new line runs from the first long horizontal to the last. A full line table drops it
    // without an error.
    auto add = [&](int xmin, int xmax) {
        if (*tateCount >= kHyouMaxLines) return;
        TATE_LINE& v = tate[*tateCount];
        v = TATE_LINE{};
        v.xmin = xmin, v.xmax = xmax;
        v.ymin = v.y_top = yoko[first].ymin;
        v.ymax = v.y_bottom = yoko[last].ymax;
        v.x_top = v.x_bottom = (xmin + xmax) / 2;
        v.order = *tateCount;
        v.merged = 1;
        v.thickness = 3;
        v.mean_thickness = 3;
        ++*tateCount;
        mk_tsnbn(&v, tateSegs, tateSegCount, pieceHeight);
    };
    // Each added line is three pixels wide, matching the thickness of 3 set above, and grows
    // inwards so that it stays within the mean ends.
    if (!hasLeft) add(meanMin, meanMin + 2);
    if (!hasRight) add(meanMax - 2, meanMax);
}

// Walks the verticals in column order and makes a frame between each neighbouring pair that
// crosses the row: verticals A, B and C give A-B and B-C. Returns 0 or a positive error code; an
// invalid pair or a full frame table also gives 0. A frame with inner lines may be replaced by, or
// followed by, the frames of a nested search.
int SEL_hyou(const uint8_t* page, int tateCount, TATE_LINE* tate, int yokoCount, int yokoSegCount,
             const YOKO_SENBUN* yokoSegs, double tilt, int* frameCount, WAKU* frames, YOKO_LINE* yoko,
             int top, int bottom, int rightLimit, int leftLimit, int level, int value, int tateSegCount,
             const TATE_SENBUN* tateSegs, int pieceHeight, const uint8_t* image, int rowBytes, int reserved,
             int* subCounter, SEL_COMMON* common, const LB32* components, int componentCount) {
    if (top == bottom || top < 0 || bottom < 0 || *frameCount >= kHyouMaxFrames) return 0;
    const int W = WAKUMRG;
    for (int i = 0; i < yokoCount; ++i)
        if (yoko[i].state != -1) yoko[i].double_mark = 0;
    for (int i = 0; i < tateCount; ++i)
        if (tate[i].state != -1) tate[i].double_mark = 0;
    YOKO_LINE& T = yoko[top];
    YOKO_LINE& B = yoko[bottom];

    // The vertical lines in column order.
    int* byColumn = static_cast<int*>(GR_MALLOC(sizeof(int) * size_t(std::max(tateCount, 1))));
    if (!byColumn) return kHyouErrMemory;
    int columns = 0;
    for (int o = 0; o < tateCount; ++o) {
        const int i = byOrder(tate, tateCount, o);
        if (i >= 0) byColumn[columns++] = i;
    }

    // Row records are written by the outermost call alone, which is recognised by level 5; nested
    // calls arrive with a lower level. The slot after the last record is filled provisionally and
    // counts only once band_count is raised at the end.
    const bool topLevel = level == 5 && common && common->band;
    CORNER_WORK* band =
        topLevel && common->band_count < kHyouMaxCorners ? &common->band[common->band_count] : nullptr;
    int first = -1, left = -1;
    for (int c = 0; c < columns && *frameCount < kHyouMaxFrames; ++c) {
        const int vi = byColumn[c];
        TATE_LINE& V = tate[vi];
        if (V.double_mark == 1 || V.state == -1 || V.state == 2) continue;
        // The vertical must span the whole row, with W of slack at both ends, and touch the x
        // limits found for the pair.
        if (!(V.ymin <= T.ymax + W && V.ymax + W >= B.ymin)) continue;
        if (V.xmax < leftLimit || V.xmin > rightLimit) continue;
        // The first vertical just opens the row; a frame needs a second one.
        if (left < 0) {
            first = left = vi;
            if (band) {
                *band = CORNER_WORK{};
                band->top_line = top, band->bottom_line = bottom, band->left_line = vi, band->right_line = -1;
                band->x_left = V.xmin, band->y_top = T.ymin, band->y_bottom = B.ymax;
            }
            continue;
        }
        const TATE_LINE& L = tate[left];
        WAKU F{};
        F.x1 = L.xmin < SIZEX ? L.xmin : SIZEX;
        F.x2 = V.xmax;
        // The height starts as the bare gap between the two lines and is then widened to the line
        // segments that cross the side lines. On a sloping top line spanning 100..120, a segment
        // at 104..108 beside the frame gives y1 = 104, not 100.
        F.y1 = T.ymax;
        F.y2 = B.ymin;
        bool topMoved = false, bottomMoved = false;
        for (const TATE_LINE* side : {&L, static_cast<const TATE_LINE*>(&V)}) {
            // Sides of kind 1 may miss the horizontal segments by up to W; others have to reach
            // them.
            const int margin = side->kind == 1 ? W : 0;
            for (int k = 0; k < yokoSegCount; ++k) {
                const YOKO_SENBUN& g = yokoSegs[k];
                if (!overlaps(g.sx, g.ex, side->xmin, side->xmax)) continue;
                if (g.line_no == top && g.ey + margin >= side->ymin && g.sy < F.y1) {
                    F.y1 = g.sy;
                    topMoved = true;
                }
                if (g.line_no == bottom && g.sy - margin <= side->ymax && g.ey > F.y2) {
                    F.y2 = g.ey;
                    bottomMoved = true;
                }
            }
        }
        // If no segment widened the frame on one edge, the outer edge of the whole horizontal line
        // is used there.
        if (!topMoved) F.y1 = T.ymin;
        if (!bottomMoved) F.y2 = B.ymax;
        S_waku_hanni_sp(&F, tateSegCount, tateSegs, tate, left, vi, tilt);
        // The inner std::max keeps the upper bound from falling below 0, because std::clamp
        // requires ordered bounds.
        F.x1 = std::clamp(F.x1, 0, std::max(SIZEX, 0));
        F.x2 = std::clamp(F.x2, 0, std::max(SIZEX, 0));
        F.y1 = std::clamp(F.y1, 0, std::max(SIZEY, 0));
        F.y2 = std::clamp(F.y2, 0, std::max(SIZEY, 0));
        T.used = B.used = 1;
        tate[left].used = V.used = 1;
        if (subCounter) ++*subCounter;
        F.sub_row = value;
        F.top_line = top, F.bottom_line = bottom, F.right_line = vi, F.left_line = left;

        bool nested = false;
        // An order difference of 2 or more leaves room for a line inside the row. Each nesting
        // lowers level by one, so a start at 5 allows five nested searches and level 0 stops the
        // recursion.
        if (level > 0 && B.order - T.order >= 2) {
            SEL_IREKO_REQ req{F.x1, F.x2, F.y1, F.y2, top, bottom, T.order, B.order, vi, left};
            const int made =
                SEL_ireko(page, tateCount, tate, yokoCount, yokoSegCount, yokoSegs, tilt, frameCount, frames,
                          yoko, &req, 0, level - 1, value, tateSegCount, tateSegs, pieceHeight, image,
                          rowBytes, reserved, subCounter, common, components, componentCount);
            // Nested searches return a count or a negated error code; -10 is turned back into 10
            // here, and the column list must be released before leaving.
            if (made < 0) {
                GR_FREE(byColumn);
                return -made;
            }
            nested = made > 0;
        }
        // If full-width inner lines split the row, their frames stand in place of F. Otherwise F
        // is stored first and then searched for lines that start from one side; the frames found
        // follow it directly in the table.
        if (!nested && *frameCount < kHyouMaxFrames) {
            const int at = (*frameCount)++;
            frames[at] = F;
            if (level > 0 && B.order - T.order >= 2) {
                SEL_IREKO_REQ req{F.x1, F.x2, F.y1, F.y2, top, bottom, T.order, B.order, vi, left};
                const int made =
                    SEL_ireko_sp(page, tateCount, tate, yokoCount, yokoSegCount, yokoSegs, tilt, frameCount,
                                 frames, yoko, &req, 0, level - 1, value, tateSegCount, tateSegs, pieceHeight,
                                 image, rowBytes, reserved, subCounter, common, components, componentCount);
                if (made < 0) {
                    GR_FREE(byColumn);
                    return -made;
                }
                // The parent keeps the number of its sub-frames and those are marked, which relies
                // on them lying without a gap behind index at.
                if (made > 0) {
                    frames[at].subframe_count = made;
                    for (int k = at + 1; k < *frameCount; ++k)
                        frames[k].sub_mark = 1;
                }
            }
        }
        // The right side of this frame is the left side of the next.
        left = vi;
    }
    GR_FREE(byColumn);

    // Fewer than two crossing verticals make no row, and the provisional slot is left uncounted
    // for the next one. A row that continues the previous record, with the same outer verticals
    // and its top on that record's bottom line, just extends the record, so stacked rows of equal
    // width become a single record.
    if (band && first >= 0 && left != first) {
        band->right_line = left;
        band->x_right = tate[left].xmax;
        CORNER_WORK* previous = common->band_count > 0 ? &common->band[common->band_count - 1] : nullptr;
        if (previous && previous->bottom_line == top && previous->left_line == band->left_line &&
            previous->right_line == band->right_line) {
            previous->bottom_line = bottom;
            previous->y_bottom = B.ymax;
        } else {
            ++common->band_count;
        }
    }
    return 0;
}

// Splits a frame at inner lines that run across its full width and sends each strip to SEL_hyou.
// Returns the number of frames added, or the negated error code. With top and bottom orders 3 and
// 6 it looks at orders 4, 5 and 6, the last one closing the final strip.
int SEL_ireko(const uint8_t* page, int tateCount, TATE_LINE* tate, int yokoCount, int yokoSegCount,
              const YOKO_SENBUN* yokoSegs, double tilt, int* frameCount, WAKU* frames, YOKO_LINE* yoko,
              const SEL_IREKO_REQ* requests, int index, int level, int value, int tateSegCount,
              const TATE_SENBUN* tateSegs, int pieceHeight, const uint8_t* image, int rowBytes, int reserved,
              int* subCounter, SEL_COMMON* common, const LB32* components, int componentCount) {
    (void)value;
    const SEL_IREKO_REQ& r = requests[index];
    if (r.bottom_order - r.top_order <= 1) return 0;
    const int W = WAKUMRG;
    const int before = *frameCount;
    int failed = 0; // a code of the nested search ends the walk
    int u = r.top, v = 1;
    for (int o = r.top_order; o < r.bottom_order && failed == 0; ++o) {
        for (int i = 0; i < yokoCount; ++i) {
            YOKO_LINE& l = yoko[i];
            if (l.order != o + 1 || l.state == -1 || l.double_mark != 0) continue;
            // With no inner line accepted, the only strip would be the frame itself, and searching
            // it would repeat the caller's work.
            if (u == r.top && i == r.bottom) break;
            if (!(l.xmin <= r.x1 + W && l.xmax >= r.x2 - W)) continue;
            int fromHeights = 0, fromWidths = 0;
            const int estimate = size_suitei_forHYOU(components, componentCount, r.x1, r.y1, r.x2, r.y2,
                                                     &fromHeights, &fromWidths);
            // Running out of memory ends the walk. Any other non-zero estimate gives up just this
            // line, and the loop goes on with the next order.
            if (estimate == kHyouErrMemory) {
                failed = estimate;
                break;
            }
            if (estimate != 0) break;
            if (r.x2 - r.x1 < 2 * fromWidths || r.y2 - r.y1 < 2 * fromWidths) break;
            // State 2 with pair_state 0 keeps an inner line from being chosen later as the bottom
            // of an outer row. The bottom of the request keeps its pair_state, which belongs to
            // the outer pairing.
            l.state = 2;
            if (i != r.bottom) l.pair_state = 0;
            S_tate_check(yokoCount, tateCount, tate, yokoSegs, u, i);
            failed = SEL_hyou(page, tateCount, tate, yokoCount, yokoSegCount, yokoSegs, tilt, frameCount,
                              frames, yoko, u, i, r.x2, r.x1, level, v, tateSegCount, tateSegs, pieceHeight,
                              image, rowBytes, reserved, subCounter, common, components, componentCount);
            if (failed != 0) break;
            // The line just used as a bottom becomes the top of the next strip, while v numbers
            // the strips for sub_row.
            if (i != r.bottom) u = i;
            ++v;
        }
    }
    for (int i = 0; i < yokoCount; ++i)
        if (yoko[i].state != -1) yoko[i].double_mark = 0;
    for (int i = 0; i < tateCount; ++i)
        if (tate[i].state != -1) tate[i].double_mark = 0;
    return failed != 0 ? -failed : *frameCount - before;
}

// Handles inner lines that start from one side of the frame and stop within it, as in a cell
// divided in part. Each strip is searched in the columns of its line only. Returns like SEL_ireko:
// a count, or a negated error code.
int SEL_ireko_sp(const uint8_t* page, int tateCount, TATE_LINE* tate, int yokoCount, int yokoSegCount,
                 const YOKO_SENBUN* yokoSegs, double tilt, int* frameCount, WAKU* frames, YOKO_LINE* yoko,
                 const SEL_IREKO_REQ* requests, int index, int level, int value, int tateSegCount,
                 const TATE_SENBUN* tateSegs, int pieceHeight, const uint8_t* image, int rowBytes,
                 int reserved, int* subCounter, SEL_COMMON* common, const LB32* components,
                 int componentCount) {
    const SEL_IREKO_REQ& r = requests[index];
    const int W = WAKUMRG;
    const int before = *frameCount;
    (void)value;
    int u = r.top, v = 1;
    int right = r.x2, left = r.x1; // the columns of the sub-table's rows
    bool side = false;
    int failed = 0; // a code of the nested search ends the walk
    for (int o = r.top_order + 1; o <= r.bottom_order && failed == 0; ++o) {
        for (int i = 0; i < yokoCount; ++i) {
            YOKO_LINE& l = yoko[i];
            if (l.order != o || l.state == -1 || l.double_mark != 0) continue;
            const bool isBottom = i == r.bottom;
            // Inner lines with pair_state 0 are already used up by a pairing or by SEL_ireko and
            // are not split on again.
            if (!isBottom && l.pair_state == 0) continue;
            if (isBottom && u == r.top) break;
            if (!isBottom) {
                const bool fromLeft = l.xmin < r.x1 + W && r.x1 + W < l.xmax;
                const bool fromRight = l.xmin < r.x2 - W && r.x2 - W < l.xmax;
                // Equal flags mean the line touches both sides or neither, and both cases are
                // passed over. With W = 10 and a frame of 100..500, a line of 95..300 crosses x =
                // 110 but not 490, so the strip covers 100..300. The bottom line later reuses the
                // columns of the last such line.
                if (fromLeft == fromRight) continue;
                left = fromLeft ? r.x1 : l.xmin;
                right = fromLeft ? l.xmax : r.x2;
                side = true;
            } else if (!side) {
                break;
            }
            l.state = 2;
            if (!isBottom) l.pair_state = 0;
            S_tate_check(yokoCount, tateCount, tate, yokoSegs, u, i);
            const int had = *frameCount;
            failed = SEL_hyou(page, tateCount, tate, yokoCount, yokoSegCount, yokoSegs, tilt, frameCount,
                              frames, yoko, u, i, right, left, level, v, tateSegCount, tateSegs, pieceHeight,
                              image, rowBytes, reserved, subCounter, common, components, componentCount);
            if (failed != 0) break;
            if (!isBottom) u = i;
            if (*frameCount == had) ++v;
        }
    }
    for (int i = 0; i < yokoCount; ++i)
        if (yoko[i].state != -1) yoko[i].double_mark = 0;
    for (int i = 0; i < tateCount; ++i)
        if (tate[i].state != -1) tate[i].double_mark = 0;
    return failed != 0 ? -failed : *frameCount - before;
}

namespace {

// The line entries of one direction: Line access through rec(line, index) -> KEISEN_INF fields and
// seg(segment) -> SENBUN_INF; ownSeg(segment, index) tells the segments of a line.
template <typename Line, typename Seg, typename Fill, typename FillSeg, typename Bare>
int outSegments(KEISEN_INF** entries, int32_t* entryCount, int lineCount, Line* lines, int segCount,
                const Seg* segs, int linesOnly, bool diagonalsToo, Fill fill, FillSeg fillSeg, Bare bare) {
    for (int i = 0; i < lineCount; ++i) {
        Line& l = lines[i];
        if (linesOnly == 1 || (diagonalsToo && l.kind == 3 && NANAMESEN_OUT == 1)) {
            l.used = 1;
            l.state = 0;
        }
    }
    // An existing array is kept and appended to without being resized; a new one has room for one
    // entry per line.
    if (!*entries) {
        *entries = static_cast<KEISEN_INF*>(GR_MALLOC(sizeof(KEISEN_INF) * size_t(std::max(lineCount, 1))));
        if (!*entries) return kHyouErrMemory;
        *entryCount = 0;
    }
    for (int i = 0; i < lineCount; ++i) {
        const Line& l = lines[i];
        if (l.used == 1 && l.state != -1) continue;
        // The segments are counted first so that the record array can be sized exactly, then
        // copied in a second pass.
        int own = 0;
        for (int k = 0; k < segCount; ++k)
            own += segs[k].line_no == i;
        auto* records = static_cast<SENBUN_INF*>(GR_MALLOC(sizeof(SENBUN_INF) * size_t(std::max(own, 1))));
        // The entry is counted only after its records were obtained, so a failure here leaves
        // every counted entry with a valid seg pointer for the owner of the table to free.
        if (!records) return kHyouErrMemory;
        KEISEN_INF& e = (*entries)[(*entryCount)++];
        e = KEISEN_INF{};
        fill(e, l);
        e.org_index = i;
        e.valid = 1;
        e.seg = records;
        // A line without segments still gets one record covering its whole extent, so seg_count is
        // at least 1.
        if (own == 0) {
            bare(records[0], l);
            e.seg_count = 1;
            continue;
        }
        for (int k = 0; k < segCount; ++k)
            if (segs[k].line_no == i) fillSeg(records[e.seg_count++], segs[k]);
    }
    return 0;
}

} // namespace

// Writes to the last table in the list, so it must run after that table is appended and before the
// next one. Ends come from x_left and x_right and the height from ymin and ymax. The mask on the
// segment kind drops the top bit, so 0x80000002 is stored as 2.
int OutSegmtYoko(int tableCount, HYOU_INF* tables, int yokoCount, YOKO_LINE* yoko, int segCount,
                 const YOKO_SENBUN* segs, int linesOnly) {
    if (tableCount < 1 || !tables) return 0;
    HYOU_INF& h = tables[tableCount - 1];
    return outSegments(
        &h.yoko, &h.yoko_count, yokoCount, yoko, segCount, segs, linesOnly, true,
        [](KEISEN_INF& e, const YOKO_LINE& l) {
            e.sx = l.x_left, e.sy = l.ymin, e.ex = l.x_right, e.ey = l.ymax;
            e.kind = l.kind;
            e.thickness = l.thickness;
        },
        [](SENBUN_INF& r, const YOKO_SENBUN& g) {
            r = SENBUN_INF{g.x_left, g.sy, g.x_right, g.ey, int32_t(g.kind & 0x7FFFFFFFu)};
        },
        [](SENBUN_INF& r, const YOKO_LINE& l) {
            r = SENBUN_INF{l.x_left, l.ymin, l.x_right, l.ymax, 0};
        });
}

// The counterpart for vertical lines: the length comes from y_top and y_bottom, the width from
// xmin and xmax, and lines of kind 3 get no special treatment.
int OutSegmtTate(int tableCount, HYOU_INF* tables, int tateCount, TATE_LINE* tate, int segCount,
                 const TATE_SENBUN* segs, int linesOnly) {
    if (tableCount < 1 || !tables) return 0;
    HYOU_INF& h = tables[tableCount - 1];
    return outSegments(
        &h.tate, &h.tate_count, tateCount, tate, segCount, segs, linesOnly, false,
        [](KEISEN_INF& e, const TATE_LINE& l) {
            e.sx = l.xmin, e.sy = l.y_top, e.ex = l.xmax, e.ey = l.y_bottom;
            e.kind = l.kind;
            e.thickness = l.thickness;
        },
        [](SENBUN_INF& r, const TATE_SENBUN& g) {
            r = SENBUN_INF{g.sx, g.y_top, g.ex, g.y_bottom, int32_t(g.kind & 0x7FFFFFFFu)};
        },
        [](SENBUN_INF& r, const TATE_LINE& l) {
            r = SENBUN_INF{l.xmin, l.y_top, l.xmax, l.y_bottom, 0};
        });
}

// Joins neighbouring frames with inner_lbl 1 into larger rectangles and appends them to the corner
// records with sub = 1. It works on a copy, so the caller's frames stay unchanged; x2 = 0 marks an
// entry that is empty or merged away. Returns -1 when memory runs out, else 1, even if nothing was
// appended.
int SEL_makeAMITENinf(const WAKU* frames, int frameCount, SEL_COMMON* common) {
    const int n = std::min(frameCount, kHyouMaxFrames);
    auto* work = static_cast<WAKU*>(GR_MALLOC(sizeof(WAKU) * kHyouMaxFrames));
    if (!work) return -1;
    auto clear = [](WAKU& f) { f.x1 = f.x2 = f.y1 = f.y2 = 0; };
    for (int i = 0; i < n; ++i) {
        work[i] = frames[i];
        if (work[i].inner_lbl != 1) clear(work[i]);
    }
    // One pass isn't enough, because a merge can make two rectangles match that did not before. In
    // a 2 x 2 block the first pass joins each row sideways, and the second joins the two rows,
    // whose outer lines now agree.
    for (int pass = 0; pass < 7; ++pass)
        for (int s = 0; s < n; ++s) {
            WAKU& a = work[s];
            if (a.inner_lbl != 1 || a.x2 == 0) continue;
            for (int p = s + 1; p < n; ++p) {
                WAKU& b = work[p];
                if (b.inner_lbl != 1) {
                    clear(b);
                    continue;
                }
                if (b.x2 == 0) continue;
                if (b.top_line == a.top_line && b.bottom_line == a.bottom_line &&
                    b.left_line == a.right_line) {
                    a.x2 = b.x2;
                    a.right_line = b.right_line;
                    // The widened rectangle takes its two right corners (0x40 and 0x20) from the
                    // frame on the right and keeps its own left ones: 0x90 joined with 0x60 gives
                    // 0xF0. The downward merge does the same with the bottom corners, 0x20 and
                    // 0x10.
                    a.corner_flags = uint8_t((a.corner_flags & ~0x60) | (b.corner_flags & 0x60));
                    clear(b);
                } else if (b.left_line == a.left_line && b.right_line == a.right_line &&
                           b.top_line == a.bottom_line) {
                    a.y2 = b.y2;
                    a.bottom_line = b.bottom_line;
                    a.corner_flags = uint8_t((a.corner_flags & ~0x30) | (b.corner_flags & 0x30));
                    clear(b);
                }
            }
        }
    // Fixed before appending, so new records are compared with the earlier ones and not with each
    // other.
    const int existing = common ? common->band_count : 0;
    for (int i = 0; i < n && common && common->band && common->band_count < kHyouMaxCorners; ++i) {
        const WAKU& f = work[i];
        if (f.x2 == 0) continue;
        CORNER_WORK c{};
        c.top_line = f.top_line, c.bottom_line = f.bottom_line, c.left_line = f.left_line,
        c.right_line = f.right_line;
        c.x_left = f.x1, c.x_right = f.x2, c.y_top = f.y1, c.y_bottom = f.y2;
        c.flags = f.corner_flags;
        c.sub = 1;
        // A corner is flagged when an earlier record has the same horizontal and the same vertical
        // line there: 0x80 top left, 0x40 top right, 0x20 bottom right, 0x10 bottom left.
        for (int k = 0; k < existing; ++k) {
            const CORNER_WORK& o = common->band[k];
            if (o.top_line == c.top_line) {
                if (o.left_line == c.left_line) c.flags |= 0x80;
                if (o.right_line == c.right_line) c.flags |= 0x40;
            }
            if (o.bottom_line == c.bottom_line) {
                if (o.right_line == c.right_line) c.flags |= 0x20;
                if (o.left_line == c.left_line) c.flags |= 0x10;
            }
        }
        common->band[common->band_count++] = c;
    }
    GR_FREE(work);
    return 1;
}
