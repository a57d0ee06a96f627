/*
 * Finds rounded corners of ruled tables by counting black pixels along 45-degree diagonals.
 * RChckYokoLine and RChckTateLine follow arcs from the line ends, extend the lines and set rsize
 * and rfound in the shared SEL_COMMON; RLineChk then tests the frames against that rsize and sets
 * their corner flags, and R_MakeCornerInf uses up corner_flags while it splits the records in
 * common->band. That order matters, since each stage reads what an earlier one left. Rows grow
 * downwards, and the corner bits are 0x80 top left, 0x40 top right, 0x20 bottom right and 0x10
 * bottom left.
 */
#include "tables/sel/Corners.h"

#include "tables/sel/Tracing.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool black(const uint8_t* image, int rowBytes, int x, int y) {
    return image && x >= 0 && y >= 0 && x < rowBytes * 8 && (SIZEY <= 0 || y < SIZEY) &&
           ((image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1);
}

bool notPassed(int x, int end, int d) {
    return d > 0 ? x <= end : x >= end;
}

// The first set corner bit in the order top left, bottom left, top right, bottom right.
uint8_t firstCorner(uint8_t flags) {
    for (const uint8_t bit : {uint8_t(0x80), uint8_t(0x10), uint8_t(0x40), uint8_t(0x20)})
        if (flags & bit) return bit;
    return 0;
}

// Both methods shorten a crossed record in place to its left or upper part and append the rest to
// band as a new record, so indices held by the caller stay valid.
struct Cutter {
    const TATE_LINE* tate;
    const YOKO_LINE* yoko;
    SEL_COMMON* common;

    // Cuts every record that vertical line t crosses; q is the record being walked.
    void vertical(int t, int q, uint8_t corner) {
        const TATE_LINE& T = tate[t];
        // Taken before the loop, so pieces appended below are not cut again by the same line.
        const int n = common->band_count;
        for (int m = 0; m < n; ++m) {
            CORNER_WORK& r = common->band[m];
            if (!(tate[r.left_line].order < T.order && T.order < tate[r.right_line].order)) continue;
            if (!(T.ymin <= yoko[r.top_line].ymax && T.ymax >= yoko[r.bottom_line].ymin)) continue;
            const int oldRight = r.right_line, oldX = r.x_right;
            r.right_line = t;
            r.x_right = T.xmax;
            CORNER_WORK* added = nullptr;
            if (common->band_count < kHyouMaxCorners) {
                added = &common->band[common->band_count++];
                *added = r;
                added->left_line = t, added->right_line = oldRight;
                added->x_left = T.xmin, added->x_right = oldX;
                // 0x60 holds the two right corners, which move to the right piece; the left piece
                // keeps 0x90. A record with 0xC0 leaves 0x80 on the left and 0x40 on the right.
                added->flags = uint8_t(r.flags & 0x60);
                r.flags = uint8_t(r.flags & ~0x60);
            }
            if (m != q) continue;
            CORNER_WORK& cut = common->band[m];
            // A left corner means that the frame starts at line t and lies to its right, so the
            // flag belongs to the appended piece; for a right corner the frame ends at t and the
            // shortened record gets it.
            if (corner == 0x80 && added) added->flags |= 0x80;
            if (corner == 0x10 && added) added->flags |= 0x10;
            if (corner == 0x40) cut.flags |= 0x40;
            if (corner == 0x20) cut.flags |= 0x20;
        }
    }

    void horizontal(int y, int q, uint8_t corner) {
        const YOKO_LINE& Y = yoko[y];
        const int n = common->band_count;
        for (int m = 0; m < n; ++m) {
            CORNER_WORK& r = common->band[m];
            if (!(yoko[r.top_line].order < Y.order && Y.order < yoko[r.bottom_line].order)) continue;
            if (!(Y.xmin <= tate[r.left_line].xmax && Y.xmax >= tate[r.right_line].xmin)) continue;
            const int oldBottom = r.bottom_line, oldY = r.y_bottom;
            r.bottom_line = y;
            r.y_bottom = Y.ymax;
            CORNER_WORK* added = nullptr;
            if (common->band_count < kHyouMaxCorners) {
                added = &common->band[common->band_count++];
                *added = r;
                added->top_line = y, added->bottom_line = oldBottom;
                added->y_top = Y.ymin, added->y_bottom = oldY;
                added->flags = uint8_t(r.flags & 0x30);
                r.flags = uint8_t(r.flags & ~0x30);
            }
            if (m != q) continue;
            CORNER_WORK& cut = common->band[m];
            if (corner == 0x80 && added) added->flags |= 0x80;
            if (corner == 0x40 && added) added->flags |= 0x40;
            if (corner == 0x10) cut.flags |= 0x10;
            if (corner == 0x20) cut.flags |= 0x20;
        }
    }
};

} // namespace

// The black test comes before the row test, so the first pixel outside the rows still counts.
// Whichever way the loop ends, the returned column is one step past the last pixel looked at.
int BsMitsudo(const SEL_COMMON*, const uint8_t* image, int rowBytes, int x, int xEnd, int y, int rowA,
              int rowB, int dx, int dy, int* count) {
    const int lo = std::min(rowA, rowB), hi = std::max(rowA, rowB);
    int n = 0;
    *count = 0;
    for (; notPassed(x, xEnd, dx); x += dx, y += dy) {
        if (black(image, rowBytes, x, y)) *count = ++n;
        if (y < lo || y > hi) {
            x += dx;
            break;
        }
    }
    return x;
}

int CornerMitsudoChk(SEL_COMMON* common, const WAKU* f, int dx, int dy, const uint8_t* image, int rowBytes) {
    if (!common || !f) return 0;
    const int M = common->rsize;
    // Thickness of the two lines at this corner, as the distance between the outer and the inner
    // box. A corner where one is more than six times the other is rejected.
    const int gx = dx > 0 ? f->x2 - f->ex : f->sx - f->x1;
    const int gy = dy > 0 ? f->sy - f->y1 : f->y2 - f->ey;
    int limit = std::min(f->x2 - f->x1, f->y2 - f->y1);
    if (gx > 6 * gy || gy > 6 * gx) return 0;
    const int u = dx > 0 ? f->x2 : f->x1, v = dy > 0 ? f->y1 : f->y2;
    const int o = dx > 0 ? f->ex : f->sx, t = dy > 0 ? f->sy : f->ey;
    // Counts black pixels on the diagonal that cuts off the corner: for the top right one it runs
    // from (u - distance, v) down to (u, v + distance).
    auto cut = [&](int distance) {
        int n = 0;
        BsMitsudo(common, image, rowBytes, u - dx * distance, u, v, v, v + dy * distance, dx, dy, &n);
        return n;
    };
    // A white cut across the corner at a distance of more than M / 4 and at most M / 2.
    int i = M / 2;
    // A square corner has black line pixels on such a cut, a rounded one leaves a white triangle
    // outside its arc. With M = 40 the distances 20 down to 11 are tried.
    if (M / 4 >= i) return 0;
    while (cut(i) != 0)
        if (M / 4 >= --i) return 0;
    // The arc.
    const int B = (gx + gy) / 2, j = (gx + gy) / 4;
    bool arc = false;
    // Moves inwards until a diagonal is at least 70 percent black: at F = 10 that takes 7 pixels.
    // Missing it is not final, but widens the inner search from M to 1.5 * M.
    for (int n = 0; n <= std::max(gx, gy) + B; ++n) {
        const int F = j + n;
        if (cut(F) >= int(F * 0.7 + 0.5)) {
            arc = true;
            break;
        }
    }
    const int R = arc ? M : int(M * 1.5);
    limit = std::min(limit, R);
    if (limit < j) return 0;
    // The inside of the arc.
    bool previous = arc, anyDense = false;
    // A growing k moves the diagonal away from the corner into the frame. region, once true, stays
    // true through previous; without an arc it takes a second dense diagonal. The first nearly
    // white diagonal after that confirms the corner: for B = 4 and k = 20 it may hold 2 black
    // pixels at most.
    for (int k = j; k <= limit; ++k) {
        if (k == 2) continue;
        int n = 0;
        BsMitsudo(common, image, rowBytes, u - dx * (B + k), o + dx, t + dy, t, t + dy * k, dx, dy, &n);
        const bool dense = n >= int((k - 2) * 0.7 + 0.5);
        const bool region = previous || (dense && anyDense);
        if (region && n <= int((B + k - 2) * 0.1)) {
            if (common->rfound == 0) {
                // The measured radius is collected only while the line checks found none; RLineChk
                // averages it.
                ++common->rsum_count;
                common->rsum += B + k;
            }
            return 1;
        }
        previous = region;
        anyDense = anyDense || dense;
    }
    return 0;
}

void R_MakeCornerInf(int, const TATE_LINE* tate, int, const YOKO_LINE* yoko, int frameCount, WAKU* frames,
                     SEL_COMMON* common) {
    if (!common || !common->band) return;
    Cutter cutter{tate, yoko, common};
    // band_count is read anew each round, since cuts append records and these have to be matched
    // with the frames too.
    for (int q = 0; q < common->band_count; ++q)
        for (int i = 0; i < frameCount; ++i) {
            WAKU& f = frames[i];
            for (int turn = 0; turn < 4; ++turn) {
                // Copied on each turn because the cutter changes band[q]. After a cut at a left
                // side the frame lies in the appended piece and the test below ends the loop; its
                // other flags wait until q reaches that piece.
                const CORNER_WORK Q = common->band[q];
                if (!(yoko[Q.top_line].order <= yoko[f.top_line].order &&
                      yoko[f.bottom_line].order <= yoko[Q.bottom_line].order &&
                      tate[Q.left_line].order <= tate[f.left_line].order &&
                      tate[f.right_line].order <= tate[Q.right_line].order))
                    break;
                const uint8_t bit = firstCorner(f.corner_flags);
                if (!bit) break;
                f.corner_flags = uint8_t(f.corner_flags & ~bit);
                const bool top = bit == 0x80 || bit == 0x40, left = bit == 0x80 || bit == 0x10;
                const int fh = top ? f.top_line : f.bottom_line, qh = top ? Q.top_line : Q.bottom_line;
                const int fv = left ? f.left_line : f.right_line, qv = left ? Q.left_line : Q.right_line;
                // A corner that coincides with the record's own corner only marks it. If just the
                // horizontal line is shared, the frame's side line cuts the record; if just the
                // side line is shared, its top or bottom line does.
                if (fh == qh) {
                    if (fv == qv)
                        common->band[q].flags |= bit;
                    else
                        cutter.vertical(fv, q, bit);
                } else if (fv == qv) {
                    cutter.horizontal(fh, q, bit);
                }
            }
        }
}

void RTskAreaYoko(const YOKO_LINE* yoko, int index, int* size, int dx, int dy, const LB32* area) {
    const YOKO_LINE& l = yoko[index];
    const int x1 = int(area->xs), x2 = int(area->xe), y1 = int(area->ys), y2 = int(area->ye);
    // The limits are applied one after the other, so the smaller one stays. With xmin = 30 and an
    // area from 10, s becomes 21 before the rows are looked at.
    int s = 50;
    if (dx < 0) {
        if (l.xmin - 50 < x1) s = l.xmin - x1 + 1;
    } else if (l.xmax + 50 > x2) {
        s = x2 - l.xmax + 1;
    }
    if (dy >= 0) {
        if (l.ymax + s > y2) s = y2 - l.ymax + 1;
    } else if (l.ymin - s < y1) {
        s = l.ymin - y1 + 1;
    }
    *size = s;
}

void RTskAreaTate(const TATE_LINE* tate, int index, int* size, int dx, int dy, const LB32* area) {
    const TATE_LINE& l = tate[index];
    const int x1 = int(area->xs), x2 = int(area->xe), y1 = int(area->ys), y2 = int(area->ye);
    int s = 50;
    if (dy >= 0) {
        if (l.y_bottom + 50 > y2) s = y2 - l.y_bottom + 1;
    } else if (l.y_top - 50 < y1) {
        s = l.y_top - y1 + 1;
    }
    if (dx >= 0) {
        if (l.xmax + s > x2) s = x2 - l.xmax + 1;
    } else if (l.xmin - s < x1) {
        s = l.xmin - x1 + 1;
    }
    *size = s;
}

void YokoTansakuBsProc(const uint8_t* image, int rowBytes, int x, int xEnd, int y, int lowY, int highY,
                       int dx, int dy, int* outX, int* outY, int gapLimit) {
    if ((xEnd - x) * dx < 0) {
        *outX = x, *outY = y;
        return;
    }
    int gap = 0;
    while (notPassed(x, xEnd, dx)) {
        // Each step goes one column on. A black pixel continues the diagonal; black one row back
        // means the arc is flatter, so the row is kept; black one row ahead in the previous column
        // means it is steeper, so two rows are taken.
        int rise = dy;
        if (black(image, rowBytes, x, y)) {
            gap = 0;
        } else if (y > lowY && black(image, rowBytes, x, y - dy)) {
            rise = 0;
        } else if (y < highY && black(image, rowBytes, x - dx, y + dy)) {
            rise = 2 * dy;
        } else if (y >= lowY && y <= highY && gap < gapLimit) {
            // With gapLimit = 1 and black up to column 14, 15 is bridged, 16 stops the walk and
            // outX becomes 15: open gaps are taken back from the column.
            ++gap;
        } else {
            break;
        }
        x += dx;
        y += rise;
    }
    *outX = x - gap * dx;
    *outY = y;
}

void TateTansakuBsProc(const uint8_t* image, int rowBytes, int y, int yEnd, int x, int lowX, int highX,
                       int dx, int dy, int* outX, int* outY, int gapLimit) {
    if ((yEnd - y) * dy < 0) {
        *outX = x, *outY = y;
        return;
    }
    int gap = 0;
    while (notPassed(y, yEnd, dy)) {
        // Where the arc leaves the diagonal, the next pixel is two diagonal steps from the black
        // neighbour: (x - dx, y) leads to (x + dx, y + 2 * dy), and (x, y - dy) to (x + 2 * dx, y
        // + dy).
        int drop = dy, shift = dx;
        if (black(image, rowBytes, x, y)) {
            gap = 0;
        } else if (x > lowX && black(image, rowBytes, x - dx, y)) {
            drop = 2 * dy;
        } else if (x < highX && black(image, rowBytes, x, y - dy)) {
            shift = 2 * dx;
        } else if (x >= lowX && x <= highX && gap < gapLimit) {
            ++gap;
        } else {
            break;
        }
        x += shift;
        y += drop;
    }
    *outX = x;
    *outY = y - gap * dy;
}

namespace {

// The corner size from the corners found: their mean extent plus three times the mean thickness.
void cornerSizeFrom(SEL_COMMON* common, int n, int extentSum, int thicknessSum) {
    // Integer means: 4 corners with extents of 80 and thicknesses of 12 in sum give 20 + 3 * 3 =
    // 29, as long as 3 is below MAX_FUTOSA. Without corners rsize is left alone, and rfound = 0
    // lets CornerMitsudoChk collect radii.
    if (n > 0) {
        common->rsize = extentSum / n + 3 * ((thicknessSum / n < MAX_FUTOSA ? thicknessSum : 10) / n);
        common->rfound = 1;
    } else {
        common->rfound = 0;
    }
}

} // namespace

int RChckYokoLine(SEL_COMMON* common, int*, TATE_SENBUN*, int, YOKO_SENBUN*, int*, const LB32* area,
                  TATE_LINE*, int yokoCount, YOKO_LINE* yoko, const uint8_t* image, int rowBytes, int) {
    const int r = common->rstart, m = common->rmin;
    int n = 0, extentSum = 0, thicknessSum = 0;
    for (int i = 0; i < yokoCount; ++i) {
        YOKO_LINE& l = yoko[i];
        if (l.state == -1 || l.kind == 1) continue;
        struct Found {
            int x, y, dx;
        };
        Found found[4];
        int count = 0;
        // All four directions are searched before the line is changed, so both searches at an end
        // start from the same point.
        for (const int dx : {-1, 1})
            for (const int dy : {1, -1}) {
                int s = 0;
                RTskAreaYoko(yoko, i, &s, dx, dy, area);
                const int x0 = dx < 0 ? l.x_left + r : l.x_right - r, y0 = dx < 0 ? l.y_left : l.y_right;
                int ex = 0, ey = 0;
                YokoTansakuBsProc(image, rowBytes, x0, dx < 0 ? l.x_left - s : l.x_right + s, y0, y0 - s,
                                  y0 + s, dx, dy, &ex, &ey, 1);
                // An arc has to move at least rmin both ways; a thin straight end gains columns
                // but hardly any rows and is left out.
                const bool rows = dy > 0 ? ey >= y0 + m : ey <= y0 - m;
                const bool cols = dx < 0 ? ex <= x0 - m : ex >= x0 + m;
                if (rows && cols) found[count++] = {ex, ey, dx};
            }
        for (int k = 0; k < count; ++k) {
            const Found& c = found[k];
            l.corner = 1;
            const int y0 = c.dx < 0 ? l.y_left : l.y_right;
            if (c.dx < 0)
                l.xmin = l.x_left = c.x;
            else
                l.xmax = l.x_right = c.x;
            if (common->ycorner_count >= common->corner_cap) return kSelErrFull;
            int32_t* stub = common->ycorner[common->ycorner_count++];
            // The stub stands for the piece of vertical line at the arc's end, stored as x1, y1,
            // x2, y2. A left arc ending at (100, 40) on a line with ymin = 60 gives columns 100 to
            // 103 and rows 40 to 60.
            stub[0] = c.dx < 0 ? c.x : c.x - 3, stub[2] = c.dx < 0 ? c.x + 3 : c.x;
            stub[1] = std::min(l.ymin, c.y), stub[3] = std::max(l.ymin, c.y);
            extentSum += std::abs(c.y - y0);
            thicknessSum += l.mean_thickness;
            ++n;
        }
    }
    cornerSizeFrom(common, n, extentSum, thicknessSum);
    return 0;
}

int RChckTateLine_extnd(SEL_COMMON* common, TATE_SENBUN*, TATE_LINE* line, int a, int b, int e, int, int dy) {
    if (dy == 1)
        line->ymax = line->y_bottom = e;
    else
        line->ymin = line->y_top = e;
    if (common->tcorner_count >= common->corner_cap) return kSelErrFull;
    int32_t* stub = common->tcorner[common->tcorner_count++];
    stub[0] = std::min(a, b), stub[2] = std::max(a, b);
    stub[1] = dy == 1 ? e - 3 : e, stub[3] = dy == 1 ? e : e + 3;
    return 0;
}

int RSrchShrtLineTate(YOKO_SENBUN* yokoSegs, int* yokoSegCount, YOKO_LINE* yoko, int* yokoCount, int a,
                      const uint8_t* image, int rowBytes, SEL_COMMON* common, int largeLists) {
    const int G = a * LRATEx10 / 10;
    const int segCap = largeLists ? kSelMaxShortLarge : kSelMaxShortSmall;
    for (int p = 0; p < common->tcorner_count; ++p)
        for (int q = p + 1; q < common->tcorner_count; ++q) {
            const int32_t* P = common->tcorner[p];
            const int32_t* Q = common->tcorner[q];
            if (!(P[1] <= Q[3] && Q[3] <= P[3])) continue;
            int gx1 = 0, gx2 = 0, gy1 = 0, gy2 = 0;
            const int32_t *leftStub = nullptr, *rightStub = nullptr;
            // Q's lower edge lies within P's rows at this point. One stub also has to begin 1 to G
            // columns after the other ends; pairs that overlap in columns are passed over.
            if (P[0] - Q[2] >= 1 && P[0] - Q[2] <= G) {
                gx1 = Q[2], gx2 = P[0], gy1 = gy2 = P[3];
                leftStub = Q, rightStub = P;
            } else if (Q[0] - P[2] >= 1 && Q[0] - P[2] <= G) {
                gx1 = P[2], gx2 = Q[0], gy1 = P[1], gy2 = P[3];
                leftStub = P, rightStub = Q;
            } else {
                continue;
            }
            int sx = 0, sy = 0, low = 0, high = 0, ex = 0, ey = 0;
            S_yoko_tsk_st(2, gx1, gx2, gy1, gy2, &sx, &sy, &low, &high, image, rowBytes);
            S_yoko_tsk(sx, gx2 + 1, sy, gy1, gy2, &ex, &ey, 1, 0, image, rowBytes);
            // The trace across the gap has to reach the right stub, otherwise no line is made for
            // this pair.
            if (ex < rightStub[0]) continue;
            if (*yokoCount >= kHyouMaxLines || *yokoSegCount >= segCap) return kSelErrMemory;
            YOKO_SENBUN& g = yokoSegs[*yokoSegCount];
            g = YOKO_SENBUN{};
            g.sx = g.x_left = leftStub[0], g.ex = g.x_right = rightStub[2];
            g.sy = g.y_left = gy1, g.ey = g.y_right = gy2;
            g.used = 1;
            g.valid = *yokoSegCount;
            ++*yokoSegCount;
            YOKO_LINE& l = yoko[*yokoCount];
            l = YOKO_LINE{};
            l.xmin = l.x_left = leftStub[0], l.xmax = l.x_right = rightStub[2];
            l.ymin = l.y_left = gy1, l.ymax = l.y_right = gy2;
            l.order = *yokoCount;
            ++*yokoCount;
        }
    return 0;
}

int RChckTateLine(SEL_COMMON* common, int* yokoSegCount, YOKO_SENBUN* yokoSegs, int, TATE_SENBUN* tateSegs,
                  int* yokoCount, const LB32* area, YOKO_LINE* yoko, int tateCount, TATE_LINE* tate,
                  const uint8_t* image, int rowBytes, int largeLists) {
    const int r = common->rstart, m = common->rmin;
    int n = 0, extentSum = 0, thicknessSum = 0;
    for (int i = 0; i < tateCount; ++i) {
        TATE_LINE& l = tate[i];
        if (l.state == -1 || l.kind == 1) continue;
        struct Found {
            int x, y, x0, dx, dy;
        };
        Found found[4];
        int count = 0;
        for (const int dy : {-1, 1})
            for (const int dx : {1, -1}) {
                int s = 0;
                RTskAreaTate(tate, i, &s, dx, dy, area);
                const int x0 = dy < 0 ? l.x_top : l.x_bottom, y0 = dy < 0 ? l.y_top + r : l.y_bottom - r;
                int ex = 0, ey = 0;
                TateTansakuBsProc(image, rowBytes, y0, dy < 0 ? l.y_top - s : l.y_bottom + s, x0, x0 - s,
                                  x0 + s, dx, dy, &ex, &ey, 1);
                const bool cols = std::abs(ex - x0) >= m;
                const bool rows = dy < 0 ? ey <= y0 - m : ey >= y0 + m;
                if (rows && cols) found[count++] = {ex, ey, x0, dx, dy};
            }
        for (int k = 0; k < count; ++k) {
            const Found& c = found[k];
            l.corner = 1;
            const int rc = RChckTateLine_extnd(common, tateSegs, &l, l.xmin, c.x, c.y, c.dx, c.dy);
            if (rc != 0) return rc;
            extentSum += std::abs(c.x - c.x0);
            thicknessSum += l.mean_thickness;
            ++n;
        }
    }
    // Joining waits until the vertical lines have all been followed, since it pairs stubs that may
    // come from different lines.
    const int rc =
        RSrchShrtLineTate(yokoSegs, yokoSegCount, yoko, yokoCount, 2, image, rowBytes, common, largeLists);
    if (rc != 0) return rc;
    cornerSizeFrom(common, n, extentSum, thicknessSum);
    return 0;
}

namespace {

// The table's outermost lines: the top and bottom lines ranked first and last among the frames' top
// and bottom lines, the left and right lines likewise among their side lines.
struct Outermost {
    int top = -1, bottom = -1, left = -1, right = -1;
};

Outermost outermost(const YOKO_LINE* yoko, const TATE_LINE* tate, const WAKU* frames, int frameCount) {
    Outermost o;
    for (int i = 0; i < frameCount; ++i) {
        const WAKU& f = frames[i];
        if (o.top < 0 || yoko[f.top_line].order < yoko[o.top].order) o.top = f.top_line;
        if (o.bottom < 0 || yoko[f.bottom_line].order > yoko[o.bottom].order) o.bottom = f.bottom_line;
        if (o.left < 0 || tate[f.left_line].order < tate[o.left].order) o.left = f.left_line;
        if (o.right < 0 || tate[f.right_line].order > tate[o.right].order) o.right = f.right_line;
    }
    return o;
}

} // namespace

void RLineChk(const uint8_t* image, int rowBytes, SEL_COMMON* common, int, const YOKO_LINE* yoko, int,
              const TATE_LINE* tate, WAKU* frames, int frameCount) {
    if (!common || frameCount <= 0) return;
    const Outermost o = outermost(yoko, tate, frames, frameCount);
    const int status = 0;
    // Markers per corner kind: -1 none, 0 found by the density test, else 1 + a frame's index.
    struct Kind {
        uint8_t bit;
        int dx, dy;
        int marker;
    };
    Kind kinds[4] = {{0x80, -1, 1, -1}, {0x40, 1, 1, -1}, {0x10, -1, -1, -1}, {0x20, 1, -1, -1}};
    for (int i = 0; i < frameCount; ++i) {
        WAKU& f = frames[i];
        // Reset before the size tests, so skipped frames carry no flags from an earlier run.
        f.corner_flags = f.round_flags = 0;
        const int ow = f.x2 - f.x1, oh = f.y2 - f.y1, iw = f.ex - f.sx, ih = f.ey - f.sy;
        if (ow < common->rmargin || oh < common->rmargin || iw <= 0 || ih <= 0) continue;
        // The inner box has to fill at least 80 percent of the outer one each way: an outer width
        // of 100 needs an inner width of 80.
        if (iw * 5 < ow * 4 || ih * 5 < oh * 4) continue;
        for (Kind& k : kinds) {
            const bool top = k.dy > 0, left = k.dx < 0;
            const int h = top ? f.top_line : f.bottom_line, v = left ? f.left_line : f.right_line;
            const bool hOuter = h == (top ? o.top : o.bottom), vOuter = v == (left ? o.left : o.right);
            // The frame on both outermost lines holds the table's own corner. The index is stored
            // plus 1 so that frame 0 is not taken for a found corner, marked 0.
            if (hOuter && vOuter) k.marker = i + 1;
            if (!hOuter && !vOuter) continue;
            const bool vReaches = top ? tate[v].ymin < f.y1 : tate[v].ymax > f.y2;
            const bool hReaches = left ? yoko[h].xmin < f.x1 : yoko[h].xmax > f.x2;
            if (!vReaches || !hReaches) continue;
            if (CornerMitsudoChk(common, &f, k.dx, k.dy, image, rowBytes) == 1) {
                f.corner_flags |= k.bit;
                f.round_flags |= k.bit;
                k.marker = 0;
            }
        }
    }
    int found = 0;
    for (const Kind& k : kinds)
        found += k.marker == 0;
    // Two confirmed kinds are enough to treat the remaining table corners as rounded as well,
    // though their own test did not succeed.
    if (status == 0 && found >= 2)
        for (const Kind& k : kinds)
            if (k.marker > 0) {
                frames[k.marker - 1].corner_flags |= k.bit;
                frames[k.marker - 1].round_flags |= k.bit;
            }
    // Done after the loop, because CornerMitsudoChk reads rsize for the frames and would otherwise
    // judge them by different sizes.
    if (common->rfound == 0 && common->rsum_count != 0) common->rsize = common->rsum / common->rsum_count;
}
