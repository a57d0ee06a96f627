/*
 * Follows ruled lines pixel by pixel through the one-bit working image to find where they really
 * end and how unevenly they run. A start point is chosen inside a segment's box by S_yoko_tsk_st
 * or S_tate_tsk_st, and a walk then goes from there in both directions. traceRow is the walk for
 * horizontal lines and, with the axes exchanged, for the counting traces of vertical ones; the
 * other vertical traces go through S_tate_tsk. The tansaku functions work on segments and the
 * no_lmt functions on whole lines, writing traced ends back into the records, while the outotsu
 * pair uses step counts to drop lines that are too ragged.
 */
#include "tables/sel/Tracing.h"

#include "tables/sel/SelSupport.h"

#include <algorithm>
#include <cmath>

namespace {

// Places outside the image read as white. When SIZEY is not positive there is no lower limit for
// y, and the caller's row window has to keep the walk within the buffer.
bool black(const uint8_t* image, int rowBytes, int x, int y) {
    return x >= 0 && y >= 0 && x < rowBytes * 8 && (SIZEY <= 0 || y < SIZEY) &&
           ((image[size_t(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1);
}

} // namespace

namespace {

// Step counts of a counting trace.
struct Steps {
    int up = 0, down = 0, notches = 0;
};

// The walk of S_yoko_tsk; with steps, it also counts moves up and down and bridged notches. With
// vertical, the same walk down or up the columns: x is then the row, y the column, and up and down
// are left and right.
int traceRow(int startX, int endX, int startY, int lowY, int highY, int* outX, int* outY, int d, int g,
             const uint8_t* image, int rowBytes, Steps* steps, bool vertical = false) {
    // Hides the file's own black so that the walk below can be written once: its first coordinate
    // runs along the line and its second across it, whichever way the line lies.
    auto black = [&](const uint8_t* img, int rb, int a, int c) {
        return vertical ? ::black(img, rb, c, a) : ::black(img, rb, a, c);
    };
    if (d != 1 && d != -1) d = 1;
    Steps local;
    Steps& count = steps ? *steps : local;
    auto before = [&](int x) { return d > 0 ? x < endX : x > endX; };
    if (!before(startX)) {
        *outX = startX, *outY = startY;
        return startX;
    }
    // Last valid position across the line. Without SIZEY the window's own end has to serve for
    // rows; for columns the row length in bytes still gives a limit.
    const int lastRow = vertical    ? (SIZEX > 0 ? std::min(SIZEX, rowBytes * 8) : rowBytes * 8) - 1
                        : SIZEY > 0 ? SIZEY - 1
                                    : highY;
    // h counts the white pixels bridged since the last black one; every return to black sets it to
    // 0.
    int x = startX, y = startY, h = 0;
    bool forked = false, saved = false, lastNotch = false;
    int forkX = 0, forkY = 0, savedX = 0, savedY = 0;
    Steps atFork;
    while (before(x)) {
        bool notch = false;
        if (black(image, rowBytes, x, y)) {
            h = 0;
        } else {
            const bool up = black(image, rowBytes, x, y - 1);
            const bool down = y < lastRow && black(image, rowBytes, x, y + 1);
            // Black both above and below means the line splits around a white pixel. The place and
            // the counts before the move are kept, so that the lower branch can be tried if the
            // upper one ends. A later fork replaces an earlier one.
            if (up && down) forked = true, forkX = x, forkY = y, atFork = count;
            bool stop = false;
            // Up is preferred to down. The row changes within the same column, and the column then
            // advances as after a black pixel.
            if (y > lowY && y != 0 && up) {
                --y, h = 0, ++count.up;
            } else if (down && y < std::min(highY, lastRow)) {
                ++y, h = 0, ++count.down;
            } else if (y < lowY || y > highY) {
                stop = true;
            } else if (h < g) {
                ++h;
                // A notch is a bridged white pixel whose preceding column is black on both
                // neighbouring rows, a nick in the end of a thicker stroke.
                if (black(image, rowBytes, x - d, y - 1) && black(image, rowBytes, x - d, y + 1)) {
                    ++count.notches;
                    notch = true;
                }
            } else {
                stop = true;
            }
            if (stop) {
                if (!forked) break;
                // Walk the lower branch from the fork; the moves of the upper one no longer count.
                saved = true, savedX = x, savedY = y;
                // The pixel below the fork is known to be black, so the walk moves on at once and
                // any new fork lies further along. That is why the restarts come to an end.
                x = forkX, y = forkY + 1, h = 0;
                forked = false;
                count = atFork;
                ++count.down;
                lastNotch = false;
                continue;
            }
        }
        lastNotch = notch;
        x += d;
    }
    if (lastNotch) --count.notches; // the walk ended right after a notch
    // The branch given up last is taken back if it got further than the final one. A saved column
    // or row of 0 counts as nothing saved.
    if (saved && savedX != 0 && savedY != 0 && (d > 0 ? x < savedX : x > savedX))
        x = savedX, y = savedY, h = 1;
    *outX = x - h * d;
    *outY = y;
    // Taking off h drops the white pixels at the end, so the result is one step past the last
    // black pixel. With d 1, g 2 and the last black column 20, columns 21 and 22 are bridged, the
    // walk stops at 23 and gives 21.
    return *outX;
}

} // namespace

int S_yoko_tsk(int startX, int endX, int startY, int lowY, int highY, int* outX, int* outY, int d, int g,
               const uint8_t* image, int rowBytes) {
    return traceRow(startX, endX, startY, lowY, highY, outX, outY, d, g, image, rowBytes, nullptr);
}

int SEL_outotsu_yoko_tsk(int startX, int endX, int startY, int lowY, int highY, int* outX, int* outY, int d,
                         int g, const uint8_t* image, int rowBytes, int* up, int* down, int* notches) {
    Steps steps;
    const int x = traceRow(startX, endX, startY, lowY, highY, outX, outY, d, g, image, rowBytes, &steps);
    *up = steps.up, *down = steps.down, *notches = steps.notches;
    return x;
}

int SEL_outotsu_tate_tsk(int startY, int endY, int startX, int lowX, int highX, int* outY, int* outX, int d,
                         int g, const uint8_t* image, int rowBytes, int* left, int* right, int* notches) {
    // The rows are handed over as the walk's first coordinate, so its moves up and down are moves
    // to the left and right here.
    Steps steps;
    const int y =
        traceRow(startY, endY, startX, lowX, highX, outY, outX, d, g, image, rowBytes, &steps, true);
    *left = steps.up, *right = steps.down, *notches = steps.notches;
    return y;
}

void SEL_outotsu_tate_tansaku(int, int segmentCount, TATE_SENBUN* segments, const uint8_t* image,
                              int rowBytes, TATE_LINE* lines, double tilt, const LB32*, int lineCount) {
    // Each line is judged by the sum over its segments: pixels traced against sideways steps and
    // notches. Steps that the page tilt explains are taken off first, so that a straight line on a
    // tilted page survives.
    const double skew = std::fabs(tilt);
    for (int i = 0; i < lineCount; ++i) {
        TATE_LINE& l = lines[i];
        if (l.state == -1 || l.double_mark == 2) continue;
        long traced = 0, totalA = 0, totalB = 0, totalNotches = 0;
        bool any = false;
        for (int k = 0; k < segmentCount; ++k) {
            const TATE_SENBUN& s = segments[k];
            if (s.line_no != i) continue;
            any = true;
            // Skipped segments add neither length nor steps; the mask ignores the top bit of kind.
            if ((s.kind & 0x7FFFFFFFu) == 1 || s.cancel == -1) continue;
            int x = 0, y = 0, lo = 0, hi = 0;
            S_tate_tsk_st(s.sx, s.ex, s.sy, s.ey, &x, &y, &lo, &hi, image, rowBytes);
            int by = 0, bx = 0, ty = 0, tx = 0;
            Steps down, up;
            traceRow(y, s.ey, x, s.sx, s.ex, &by, &bx, +1, KASURE_WAKU, image, rowBytes, &down, true);
            traceRow(y, s.sy, x, s.sx, s.ex, &ty, &tx, -1, KASURE_WAKU, image, rowBytes, &up, true);
            traced += by - ty;
            // Sideways drift to expect from the tilt over the height of the piece: 400 rows at a
            // tilt of 0.01 give 4 columns.
            const double allowance = (s.ey - s.sy) * skew;
            if (allowance > s.ex - s.sx) continue; // steps of a slanted piece are not counted
            // A move to the left on the way down and one to the right on the way up are the same
            // lean, so the two half walks are added crosswise. The tilt allowance then comes off
            // one lean only, and never takes it below 0.
            int stepsA = down.up + up.down, stepsB = down.down + up.up;
            if (tilt < 0)
                stepsB = std::max(0, stepsB - int(allowance + 0.5));
            else
                stepsA = std::max(0, stepsA - int(allowance + 0.5));
            totalA += stepsA, totalB += stepsB;
            totalNotches += down.notches + up.notches;
        }
        if (!any) continue;
        // Needs 25 traced pixels for each step or notch. With 390 pixels traced, 15 steps ask for
        // 375 and the line stays; 16 ask for 400 and it goes. A line with nothing traced is not
        // judged.
        if (traced > 0 && traced < 25 * (totalA + totalB + totalNotches)) l.state = -1;
    }
}

void SEL_outotsu_yoko_tansaku(int a, int segmentCount, YOKO_SENBUN* segments, const uint8_t* image,
                              int rowBytes, YOKO_LINE* lines, double tilt, const LB32*, int lineCount) {
    const double skew = std::fabs(tilt);
    for (int i = 0; i < lineCount; ++i) {
        YOKO_LINE& l = lines[i];
        if (l.state == -1 || l.double_mark == 2) continue;
        // Compares the extent of the line's box with the distance between its traced ends, so both
        // must have been filled in before this call.
        if ((l.xmax - l.xmin) * LRATE > l.x_right - l.x_left) { // too little of it traced
            l.state = -1;
            continue;
        }
        long traced = 0, totalA = 0, totalB = 0, totalNotches = 0;
        for (int k = 0; k < segmentCount; ++k) {
            const YOKO_SENBUN& s = segments[k];
            if (s.line_no != i || (s.kind & 0x7FFFFFFFu) == 1) continue;
            int x = 0, y = 0, lo = 0, hi = 0;
            // Unlike the vertical case, which walks within the segment's box, the walk here is
            // held to the window of 2a rows around the start row.
            S_yoko_tsk_st(a, s.sx, s.ex, s.sy, s.ey, &x, &y, &lo, &hi, image, rowBytes);
            int rx = 0, ry = 0, lx = 0, ly = 0;
            Steps right, left;
            traceRow(x, s.ex, y, lo, hi, &rx, &ry, +1, KASURE_WAKU, image, rowBytes, &right);
            traceRow(x, s.sx, y, lo, hi, &lx, &ly, -1, KASURE_WAKU, image, rowBytes, &left);
            traced += rx - lx;
            const double allowance = (s.ex - s.sx) * skew;
            if (allowance > s.ey - s.sy) continue; // steps of a steep piece are not counted
            // Moving down on the way right and up on the way left is the same slope, so these are
            // added together.
            int stepsA = right.down + left.up, stepsB = right.up + left.down;
            if (tilt < 0)
                stepsB = std::max(0, stepsB - int(allowance));
            else
                stepsA = std::max(0, stepsA - int(allowance));
            totalA += stepsA, totalB += stepsB;
            totalNotches += right.notches + left.notches;
        }
        if (traced > 0 && traced < 25 * (totalA + totalB + totalNotches)) l.state = -1;
    }
}

int S_yoko_tsk_no_lmt(int count, YOKO_LINE* lines, int* lengthSum, int* driftSum, const uint8_t* image,
                      int rowBytes, const LB32* area) {
    *lengthSum = *driftSum = 0;
    // The walks start from the ends already stored in the line, so those must be set. An end
    // already at or beyond the area's border stays as it is. Box and end columns are overwritten
    // together and agree afterwards.
    for (int i = 0; i < count; ++i) {
        YOKO_LINE& l = lines[i];
        int x = 0, y = 0;
        S_yoko_tsk(l.x_right, int(area->xe), l.y_right, l.ymin, l.ymax, &x, &y, +1, KASURE_WAKU, image,
                   rowBytes);
        l.x_right = l.xmax = x, l.y_right = y;
        S_yoko_tsk(l.x_left, int(area->xs), l.y_left, l.ymin, l.ymax, &x, &y, -1, KASURE_WAKU, image,
                   rowBytes);
        l.x_left = l.xmin = x, l.y_left = y;
        *lengthSum += l.x_right - l.x_left;
        *driftSum += l.y_left - l.y_right;
    }
    return 0;
}

int S_tate_tsk_no_lmt(int a, int count, TATE_LINE* lines, const uint8_t* image, int rowBytes,
                      const LB32* area) {
    for (int i = 0; i < count; ++i) {
        TATE_LINE& l = lines[i];
        int x = 0, y = 0;
        // The search goes at most 4a rows past the present end and is cut at the area, so with a 3
        // a line can gain up to 12 rows at each end.
        S_tate_tsk(l.xmin, l.xmax, l.x_bottom, l.y_bottom, std::min(l.y_bottom + 4 * a, int(area->ye)), +1,
                   &x, &y, KASURE_WAKU, image, rowBytes);
        l.x_bottom = x, l.y_bottom = l.ymax = y;
        S_tate_tsk(l.xmin, l.xmax, l.x_top, l.y_top, std::max(l.y_top - 4 * a, int(area->ys)), -1, &x, &y,
                   KASURE_WAKU, image, rowBytes);
        l.x_top = x, l.y_top = l.ymin = y;
    }
    return 0;
}

int S_yoko_tsk_st(int a, int x1, int x2, int y1, int y2, int* outX, int* outY, int* outLow, int* outHigh,
                  const uint8_t* image, int rowBytes) {
    // Leaves out a sixth of the width at both sides, where corners and crossing lines would
    // disturb the start point.
    const int d = (x2 - x1 + 1) / 6;
    const int from = x1 + d, to = x2 - d;
    int column = x1, row = y2;
    if (y1 == y2) {
        for (int x = from; x <= to; ++x)
            if (black(image, rowBytes, x, y1)) {
                column = x;
                break;
            }
    } else {
        int narrowest = y2 - y1 + 1, lastBlack = -1;
        for (int x = from; x <= to; ++x) {
            int first = -1, last = -1;
            for (int y = y1; y <= y2; ++y)
                if (black(image, rowBytes, x, y)) {
                    if (first < 0) first = y;
                    last = y;
                }
            if (first < 0) continue;
            narrowest = std::min(narrowest, last - first + 1);
            // The column and its lowest black row come from the last column with any black, while
            // narrowest is the minimum over all of them. A crossing stroke therefore does not
            // inflate the thickness.
            column = x, lastBlack = last;
        }
        // Goes up half a line thickness from the lowest black row to land inside the line. With
        // lowest row 15 and narrowest 3 the row is 14. If no black was seen, the middle of the box
        // is used: 13 for rows 10 to 16.
        row = lastBlack >= 0 ? lastBlack - narrowest / 2 : y2 - (y2 - y1 + 1) / 2;
    }
    *outX = column, *outY = row;
    *outLow = row - 2 * a, *outHigh = row + 2 * a;
    return row + 2 * a;
}

void S_tate_tsk_st(int x1, int x2, int y1, int y2, int* outX, int* outY, int* outLeft, int* outRight,
                   const uint8_t* image, int rowBytes) {
    // These defaults hold when no black is found; in a box one column wide the search covers all
    // its rows, not just the middle third.
    int row = y2 - 8, column = x1;
    if (x1 == x2) {
        for (int y = y1; y <= y2; ++y)
            if (black(image, rowBytes, x1, y)) {
                row = y;
                break;
            }
    } else {
        const int e = (y2 - y1 + 1) / 3;
        // One more than the box width, so that a row black from side to side still passes the
        // strict comparison below.
        int narrowest = x2 - x1 + 2, lastBlack = -1;
        for (int y = y1 + e; y <= y2 - e; ++y) {
            int first = -1, last = -1;
            for (int x = x1; x <= x2; ++x)
                if (black(image, rowBytes, x, y)) {
                    if (first < 0) first = x;
                    last = x;
                }
            if (first <= 0) continue; // a first black column of 0 counts as none
            // Here the row itself is the narrowest one, the first in case of a tie, since a thin
            // place is least likely to lie on a crossing line.
            if (last - first + 1 < narrowest) narrowest = last - first + 1, row = y, lastBlack = last;
        }
        column = lastBlack >= 0 ? lastBlack - narrowest / 2 : x2 - (x2 - x1 + 2) / 2;
    }
    *outX = column, *outY = row;
    *outLeft = column - 4, *outRight = column + 4;
}

void S_tate_tansaku(int count, TATE_SENBUN* segments, const uint8_t* image, int rowBytes, const LB32* area) {
    for (int i = 0; i < count; ++i) {
        TATE_SENBUN& s = segments[i];
        const int h = s.ey - s.sy;
        int x = 0, y = 0, left = 0, right = 0;
        S_tate_tsk_st(s.sx, s.ex, s.sy, s.ey, &x, &y, &left, &right, image, rowBytes);
        // Both walks start from the same point and may leave the segment by 70 % of its height,
        // within the area. The segment's box is left unchanged; only the traced ends are stored.
        S_tate_tsk(s.sx, s.ex, x, y, std::min(int(area->ye), int(s.ey + 0.7 * h)), +1, &s.x_bottom,
                   &s.y_bottom, KASURE_WAKU, image, rowBytes);
        S_tate_tsk(s.sx, s.ex, x, y, std::max(int(area->ys), int(s.sy - 0.7 * h)), -1, &s.x_top, &s.y_top,
                   KASURE_WAKU, image, rowBytes);
        // Only the part of the trace inside the box counts. For rows 100 to 200 a trace from 120
        // to 190 gives 71 and passes, one from 125 to 190 gives 66 and does not. valid is never
        // cleared here.
        if (double(std::min(s.ey, s.y_bottom) - std::max(s.sy, s.y_top) + 1) >= 0.7 * h) s.valid = 1;
    }
}

void S_yoko_tansaku(int a, int count, YOKO_SENBUN* segments, const uint8_t* image, int rowBytes) {
    // The number of usable columns, which serves as an exclusive end for the walk to the right.
    const int lastColumn = SIZEX > 0 ? std::min(SIZEX, rowBytes * 8) : rowBytes * 8;
    for (int i = 0; i < count; ++i) {
        YOKO_SENBUN& s = segments[i];
        if (s.used != 0) continue;
        int x = 0, y = 0, low = 0, high = 0;
        S_yoko_tsk_st(a, s.sx, s.ex, s.sy, s.ey, &x, &y, &low, &high, image, rowBytes);
        // As for vertical segments, a trace reaches at most 70 % of the segment's length beyond it.
        const int reach = int(0.7 * (s.ex - s.sx));
        // The end column is exclusive, hence the extra 1: a segment from 100 to 201 has a reach of
        // 70 and may be followed up to column 271. On the left the matching bound is -1, so that
        // column 0 can still be visited.
        S_yoko_tsk(x, std::min(lastColumn, s.ex + reach + 1), y, low, high, &s.x_right, &s.y_right, +1,
                   KASURE_WAKU, image, rowBytes);
        S_yoko_tsk(x, std::max(-1, s.sx - reach - 1), y, low, high, &s.x_left, &s.y_left, -1, KASURE_WAKU,
                   image, rowBytes);
        // Has to be tested before the next line replaces sx and ex, as it measures against the
        // former length.
        if (double(std::min(s.ex, s.x_right) - s.x_left + 1) >= 0.7 * (s.ex - s.sx)) s.valid = 1;
        s.sx = s.x_left, s.ex = s.x_right;
    }
}

int S_yoko_tsk_no_lmt_ts(int count, YOKO_LINE* lines, int* lengthSum, int* driftSum, const uint8_t* image,
                         int rowBytes) {
    // The sums are added to and not reset, unlike in S_yoko_tsk_no_lmt, so they must hold a value
    // on entry.
    for (int i = 0; i < count; ++i) {
        YOKO_LINE& l = lines[i];
        if (l.kind != 1) continue;
        int x = 0, y = 0, low = 0, high = 0;
        // Looks just beyond the right end for the row of the line; only y is used and the end
        // column does not move.
        S_yoko_tsk_st(2, l.x_right, l.x_right + KASURE_WAKU, l.ymin, l.ymax, &x, &y, &low, &high, image,
                      rowBytes);
        l.y_right = y, l.xmax = l.x_right;
        // The left range is given reversed, so no column is scanned.
        l.xmin = l.x_left, l.y_left = l.ymax - (l.ymax - l.ymin + 1) / 2;
        *lengthSum += l.x_right - l.x_left;
        *driftSum += l.y_left - l.y_right;
    }
    return 0;
}

void S_tate_tsk_no_lmt_ts(int count, int a, TATE_LINE* lines, const uint8_t* image, int rowBytes, int) {
    (void)a;
    for (int i = 0; i < count; ++i) {
        TATE_LINE& l = lines[i];
        if (l.kind != 1) continue;
        int x = 0, y = 0, left = 0, right = 0;
        // Only the column is taken from the rows just below the line; its lower end stays at ymax.
        S_tate_tsk_st(l.xmin, l.xmax, l.ymax, l.ymax + KASURE_WAKU, &x, &y, &left, &right, image, rowBytes);
        l.x_bottom = x, l.y_bottom = l.ymax;
        // The top is not searched: it gets the middle column of the box, the same value
        // S_tate_tsk_st gives for a wider box without black.
        l.x_top = l.xmax - (l.xmax - l.xmin + 2) / 2, l.y_top = l.ymin;
    }
}
