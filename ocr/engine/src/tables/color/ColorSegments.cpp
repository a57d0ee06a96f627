/*
 * Finds straight pieces in sliding windows over a grey page and its bit images, chains them into
 * lines and gathers the lines into numbered tables. YokoRinsetsu and TateRinsetsu fill a segment
 * array window by window, and the merge relies on that order because it only looks forward. The
 * merge links segments by 1-based indices, so the segment array must not be reordered afterwards.
 * YokoSenbunFB and TateSenbunFB only set the weak flag, which a later merge then obeys.
 * SetHyouNumber works on the finished lines, moving them whole within their arrays and leaving the
 * segments alone.
 */
#include "tables/color/ColorSegments.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A merge pass stops at this count and still returns 1; segments not reached by then belong to no
// line.
constexpr int kMaxLines = 2000;
// kTaken lasts for one merge pass and is cleared at the start of the next. The merge does not
// clear kWeak, so a weak segment stays out of later merges too.
constexpr int32_t kTaken = 0x01, kWeak = 0x10;

struct Image {
    const uint8_t* g;
    int w, h;
    // Reads are clipped to the image.
    int at(int x, int y) const {
        // The image needs at least one pixel, since clamping to an upper bound of -1 is undefined.
        // Positions outside repeat the nearest edge pixel: x = -3 reads column 0.
        return g[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
    }
};

// Unlike Image::at this does not clip, so x and y must lie inside the bitmap. Rows fill whole
// bytes with the leftmost pixel in the highest bit: at width 100 a row takes 13 bytes, and x = 10
// is bit 5 of byte 1.
bool bit(const uint8_t* bits, int width, int x, int y) {
    return (bits[size_t(y) * size_t((width + 7) / 8) + size_t(x / 8)] >> (7 - x % 8)) & 1;
}

// Search windows along one direction of n pixels: [start, end] pairs and the three counts.
struct Windows {
    // Only first pixels are stored; the last pixel of a window is its start + span - 1.
    int starts[4096];
    int count = 0;
    int span = 0, full = 0, strong = 0, weak = 0;
    bool small = false;
};

// Windows of `size` pixels from 2 in steps of `step` over an extent of n pixels; the last one ends at
// n - 3; extents of size + 3 or less have the single window [2, n - 3].
void windowsOf(int n, int size, int step, int strong, int weak, Windows* w) {
    w->count = 0;
    if (n <= size + 3) {
        w->span = n - 4;
        // The thresholds shrink with the window and round down: n = 40 gives span 36, strong 35
        // and weak 33.
        w->full = w->span, w->strong = w->span * 98 / 100, w->weak = w->span * 92 / 100;
        // An extent of 4 pixels or fewer gets no window, so the search succeeds with no segments.
        if (w->span > 0) w->starts[w->count++] = 2;
        return;
    }
    w->span = size, w->full = size, w->strong = strong, w->weak = weak;
    int d = 2;
    // The limit of 4095 keeps a slot free for the closing window. With n = 100, size 52 and step 8
    // the loop stores 2, 10, 18, 26, 34 and 42, and the closing window starts at 46 and ends at
    // 97.
    for (; d + size - 1 < n - 3 && w->count < 4095; d += step)
        w->starts[w->count++] = d;
    w->starts[w->count++] = n - 3 - (size - 1);
}

// Walks the rows (columns) of one window: runs of line rows become segments. false when full.
template <typename IsLine>
bool walk(int n, SFB_SEGMENT* segments, int capacity, int* count, IsLine isLine, bool horizontal, int a1,
          int a2) {
    // Starts afresh in each window, so a run is never carried over from the window before, and
    // while it is true the last segment in the array belongs to this window.
    bool previous = false;
    for (int r = 0; r < n; ++r) {
        if (!isLine(r)) {
            previous = false;
            continue;
        }
        if (previous) {
            (horizontal ? segments[*count - 1].y2 : segments[*count - 1].x2) = r;
        } else {
            // Only a new run needs room; the last run can still grow in a full array. On false the
            // segments stored so far stay counted.
            if (*count >= capacity) return false;
            segments[(*count)++] =
                horizontal ? SFB_SEGMENT{0, 0, a1, r, a2, r} : SFB_SEGMENT{0, 0, r, a1, r, a2};
        }
        previous = true;
    }
    return true;
}

// Greedy chaining: each free segment starts a chain, and one forward scan appends every segment
// that touches the chain's latest member. Windows come in ascending order, so the far end of the
// line only moves forward.
template <bool Horizontal>
int segmTougou(int segmentCount, SFB_SEGMENT* s, int* lineCount, SFB_LINE* lines, int filter) {
    *lineCount = 0;
    auto* list = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * size_t(std::max(segmentCount, 1))));
    if (!list) return 0;
    for (int i = 0; i < segmentCount; ++i)
        s[i].flags &= ~kTaken;
    for (int i = 0; i < segmentCount && *lineCount < kMaxLines; ++i) {
        if (s[i].flags & (kTaken | kWeak)) continue;
        SFB_LINE line{0, 0, s[i].x1, s[i].y1, s[i].x2, s[i].y2};
        s[i].flags |= kTaken;
        int n = 0;
        list[n++] = i;
        SFB_SEGMENT cur = s[i];
        for (int j = i + 1; j < segmentCount; ++j) {
            const SFB_SEGMENT& t = s[j];
            if (t.flags & (kTaken | kWeak)) continue;
            // Touching means overlapping or adjacent in both directions, so windows 2..53 and
            // 10..61 join when their rows differ by at most 1. Two runs of the same window never
            // join, because at least one non-line row lies between them: rows 10..11 and 13 are
            // one too far apart.
            const bool joins =
                Horizontal
                    ? t.x1 - cur.x2 <= 1 && cur.x1 - t.x2 <= 1 && t.y1 <= cur.y2 + 1 && t.y2 >= cur.y1 - 1
                    : t.y2 >= cur.y1 && t.y1 - cur.y2 <= 1 && t.x1 <= cur.x2 + 1 && t.x2 >= cur.x1 - 1;
            if (!joins) continue;
            list[n++] = j;
            if (Horizontal)
                line.x2 = t.x2, line.y1 = std::min(line.y1, t.y1), line.y2 = std::max(line.y2, t.y2);
            else
                line.y2 = t.y2, line.x1 = std::min(line.x1, t.x1), line.x2 = std::max(line.x2, t.x2);
            // Later segments are compared with this newest member and not with the whole line,
            // which lets a slightly slanted line drift by a row at a time.
            cur = t;
        }
        const int length = Horizontal ? line.x2 - line.x1 : line.y2 - line.y1;
        // The length is the difference of the end coordinates. Columns 2..69 give 67 and are
        // dropped, while 2..77 give 75 and stay, so regular steps need four horizontal windows in
        // a row. Vertically 2..38 gives 36 and is dropped, and 2..42 stays.
        if (filter && length <= (Horizontal ? 73 : 36)) {
            for (int k = 0; k < n; ++k)
                s[list[k]].flags |= kWeak;
            continue;
        }
        for (int k = 0; k < n; ++k) {
            s[list[k]].flags |= kTaken;
            // The list holds 0-based indices and the links are 1-based, so that 0 can end the
            // chain: list 0, 3, 7 gives first = 1 and next = 4, 8, 0.
            s[list[k]].next = k + 1 < n ? list[k + 1] + 1 : 0;
        }
        line.first = list[0] + 1;
        lines[(*lineCount)++] = line;
    }
    GR_FREE(list);
    return 1;
}

template <bool Horizontal>
void senbunFB(const uint8_t* grey, const uint8_t* contrast, int width, int height, SFB_SEGMENT* segments,
              int count) {
    for (int i = 0; i < count; ++i) {
        SFB_SEGMENT& s = segments[i];
        const int x1 = std::max(s.x1, 0), y1 = std::max(s.y1, 0), x2 = std::min(s.x2, width - 1),
                  y2 = std::min(s.y2, height - 1);
        // A segment wholly outside the image keeps its flags.
        if (x1 > x2 || y1 > y2) continue;
        long sum = 0, n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (bit(contrast, width, x, y)) sum += grey[size_t(y) * size_t(width) + size_t(x)], ++n;
        // Mean grey of the segment's own black pixels in the contrast bitmap, or 0 when it has
        // none; the darkness threshold below follows it, so faint lines are measured against their
        // own shade.
        const int e = n ? int(sum / n) : 0;
        auto dark = [&](int x, int y) {
            return bit(contrast, width, x, y) || CalcDot(grey, width, height, 2, 2, x, y, e + 6) == 1;
        };
        int covered = 0;
        const int along1 = Horizontal ? x1 : y1, along2 = Horizontal ? x2 : y2;
        for (int a = along1; a <= along2; ++a) {
            // One dark pixel anywhere across the thickness covers this position.
            bool any = false;
            for (int c = Horizontal ? y1 : x1; c <= (Horizontal ? y2 : x2) && !any; ++c)
                any = Horizontal ? dark(a, c) : dark(c, a);
            covered += any;
        }
        // Taken from the unclipped ends, so any part beyond the image counts as uncovered.
        const int length = (Horizontal ? s.x2 - s.x1 : s.y2 - s.y1) + 1;
        // Exactly 90 % is still weak. A length of 52 needs 47 covered columns, since 4600 <= 4680
        // but 4700 is not; a length of 25 needs 23 covered rows.
        if (Horizontal ? covered * 100 <= length * 90 : covered <= length * 90 / 100) s.flags |= kWeak;
    }
}

} // namespace

extern "C" {

int MaskY1line(const uint8_t* row, int start, int end) {
    int n = 0;
    for (int x = start; x <= end; ++x)
        n += (row[x / 8] >> (7 - x % 8)) & 1;
    return n;
}

int CalcAverage(const uint8_t* grey, int width, int height, int x1, int y1, int x2, int y2) {
    if (x1 > x2 || y1 > y2 || width <= 0 || height <= 0) return 0;
    const Image img{grey, width, height};
    long sum = 0, n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            sum += img.at(x, y), ++n;
    return int((sum + n / 2) / n);
}

// Compares the grey sum of two neighbouring pixels with that of the pair three further on, and at
// each position keeps the smallest change over all rows (columns) of the piece. One smooth row is
// therefore enough for a low result.
int CalcDeltaGByLineMinDiff(const uint8_t* grey, int width, int height, int x1, int y1, int x2, int y2) {
    if (width <= 0 || height <= 0) return 0;
    const Image img{grey, width, height};
    const bool horizontal = y2 - y1 < x2 - x1;
    const int a1 = horizontal ? x1 : y1, a2 = horizontal ? x2 : y2;
    const int c1 = horizontal ? y1 : x1, c2 = horizontal ? y2 : x2;
    if (a1 >= a2 - 2) return 0;
    auto g = [&](int a, int c) { return horizontal ? img.at(a, c) : img.at(c, a); };
    long sum = 0;
    // The last position reads a + 4 = a2 + 1, one pixel past the piece, which at the image edge
    // repeats the edge pixel.
    for (int a = a1; a <= a2 - 3; ++a) {
        int least = 1 << 30;
        for (int c = c1; c <= c2; ++c)
            least = std::min(least, std::abs((g(a, c) + g(a + 1, c)) - (g(a + 3, c) + g(a + 4, c))));
        sum += least;
    }
    const long n = a2 - a1 - 2;
    // Each difference covers two pixels, hence the division by 2n: a steady change of 20 between
    // pair sums gives 10.
    return int((sum + n) / (2 * n));
}

// Compares the piece with two parallel strips of the same size, one on each side.
int CheckSenbun(const uint8_t* grey, int width, int height, int x1, int y1, int x2, int y2, int mode) {
    int ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2, bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
    if (x2 - x1 > y2 - y1) {
        // Leaves a gap of one row between piece and strip, so a blurred edge weighs less: rows
        // 10..12 are compared with 6..8 and 14..16. At the image border a strip is pushed back
        // inside and may become thinner or fall on the piece itself.
        const int off = (y2 - y1) + 2;
        ay1 -= off, ay2 -= off, by1 += off, by2 += off;
        if (ay1 < 0) {
            ay1 = 0;
            if (ay2 < 0) ay2 = 0;
        }
        if (by2 >= height) {
            by2 = height - 1;
            if (by1 >= height) by1 = height - 1;
        }
    } else {
        const int off = (x2 - x1) + 2;
        ax1 -= off, ax2 -= off, bx1 += off, bx2 += off;
        if (ax1 < 0) {
            ax1 = 0;
            if (ax2 < 0) ax2 = 0;
        }
        if (bx2 >= width) {
            bx2 = width - 1;
            if (bx1 >= width) bx1 = width - 1;
        }
    }
    const int d0 = CalcDeltaGByLineMinDiff(grey, width, height, x1, y1, x2, y2);
    const int da = CalcDeltaGByLineMinDiff(grey, width, height, ax1, ay1, ax2, ay2);
    const int db = CalcDeltaGByLineMinDiff(grey, width, height, bx1, by1, bx2, by2);
    const int m0 = CalcAverage(grey, width, height, x1, y1, x2, y2);
    const int ma = CalcAverage(grey, width, height, ax1, ay1, ax2, ay2);
    const int mb = CalcAverage(grey, width, height, bx1, by1, bx2, by2);
    // The grey value changes too much along the piece itself.
    if (d0 > 20) return 0;
    // Piece and both sides are about equally bright and equally smooth, so nothing stands out.
    if (std::max({std::abs(ma - mb), std::abs(ma - m0), std::abs(mb - m0)}) <= 11 && std::abs(da - db) < 20)
        return 0;
    const int brightD = ma <= mb ? db : da, darkD = ma <= mb ? da : db;
    // Rejects a piece whose brighter side is restless while its darker side is calm.
    if (brightD >= 26 && darkD < 25) return 0;
    // Mode 1 is the stricter one: it also wants the two sides to differ by 20 or more. Sides of
    // 200 and 170 pass both modes, equal sides of 200 only mode 0.
    return mode == 0 || std::abs(ma - mb) >= 20 ? 1 : 0;
}

int YokoRinsetsu(const uint8_t* grey, const uint8_t* bits, int width, int height, SFB_SEGMENT* segments,
                 int capacity, int* count) {
    auto* rows = static_cast<int32_t*>(GR_CALLOC(size_t(std::max(height, 0)) + 2, sizeof(int32_t)));
    if (!rows) return 0;
    // Raw memory, so the member initialisers of Windows do not run; windowsOf must fill it before
    // anything is read.
    auto* w = static_cast<Windows*>(GR_MALLOC(sizeof(Windows)));
    if (!w) {
        GR_FREE(rows);
        return 0;
    }
    windowsOf(width, 52, 8, 50, 47, w);
    const size_t rowBytes = size_t((width + 7) / 8);
    *count = 0;
    int result = 1;
    for (int k = 0; k < w->count && result; ++k) {
        const int x1 = w->starts[k], x2 = x1 + w->span - 1;
        for (int r = 0; r < height; ++r)
            rows[r + 1] = MaskY1line(bits + size_t(r) * rowBytes, x1, x2);
        auto isLine = [&](int r) {
            const int c = rows[r + 1];
            // 50 of 52 black pixels are enough with the mode 0 test; 47 to 49 need the stricter
            // mode 1 test. The count is checked first, which spares most rows the costly grey
            // test.
            return (c >= w->strong && CheckSenbun(grey, width, height, x1, r, x2, r, 0)) ||
                   (c >= w->weak && CheckSenbun(grey, width, height, x1, r, x2, r, 1));
        };
        if (!walk(height, segments, capacity, count, isLine, true, x1, x2)) result = 0;
    }
    GR_FREE(w);
    GR_FREE(rows);
    return result;
}

int TateRinsetsu(const uint8_t* grey, const uint8_t* bits, int width, int height, SFB_SEGMENT* segments,
                 int capacity, int* count) {
    auto* w = static_cast<Windows*>(GR_MALLOC(sizeof(Windows)));
    if (!w) return 0;
    windowsOf(height, 25, 4, 24, 23, w);
    *count = 0;
    int result = 1;
    for (int k = 0; k < w->count && result; ++k) {
        const int y1 = w->starts[k], y2 = y1 + w->span - 1;
        // Columns are not contiguous in the bitmap, so the black pixels are counted here bit by
        // bit, with 24 and 23 of 25 as the thresholds.
        auto isLine = [&](int x) {
            int c = 0;
            for (int y = y1; y <= y2; ++y)
                c += bit(bits, width, x, y);
            return (c >= w->strong && CheckSenbun(grey, width, height, x, y1, x, y2, 0)) ||
                   (c >= w->weak && CheckSenbun(grey, width, height, x, y1, x, y2, 1));
        };
        if (!walk(width, segments, capacity, count, isLine, false, y1, y2)) result = 0;
    }
    GR_FREE(w);
    return result;
}

int YokoSegmTougou(int segmentCount, SFB_SEGMENT* segments, int* lineCount, SFB_LINE* lines, int filter) {
    return segmTougou<true>(segmentCount, segments, lineCount, lines, filter);
}

int TateSegmTougou(int segmentCount, SFB_SEGMENT* segments, int* lineCount, SFB_LINE* lines, int filter) {
    return segmTougou<false>(segmentCount, segments, lineCount, lines, filter);
}

// Values below t count at once and values from t + 32 up never do. In between, the pixel counts
// only if its neighbourhood has a variance above 100: 5 pixels of 100 among 20 of 130 give 144 and
// count, an even patch gives 0.
int CalcDot(const uint8_t* grey, int width, int height, int rx, int ry, int x, int y, int t) {
    const Image img{grey, width, height};
    const int g = img.at(x, y);
    if (g < t) return 1;
    if (g >= t + 32) return 0;
    float sum = 0, squares = 0;
    int n = 0;
    for (int yy = std::max(y - ry, 0); yy <= std::min(y + ry, height - 1); ++yy)
        for (int xx = std::max(x - rx, 0); xx <= std::min(x + rx, width - 1); ++xx) {
            const float v = float(img.at(xx, yy));
            sum += v, squares += v * v, ++n;
        }
    if (n == 0) return 0;
    const float m = sum / float(n);
    return squares / float(n) - m * m > 100.0f ? 1 : 0;
}

void YokoSenbunFB(const uint8_t* grey, const uint8_t* contrast, int width, int height, SFB_SEGMENT* segments,
                  int count) {
    senbunFB<true>(grey, contrast, width, height, segments, count);
}

void TateSenbunFB(const uint8_t* grey, const uint8_t* contrast, int width, int height, SFB_SEGMENT* segments,
                  int count) {
    senbunFB<false>(grey, contrast, width, height, segments, count);
}

// One counter for the whole process: SetHyouNumber resets it, while SetHyouNumberSub alone goes on
// from its current value.
int32_t iHyouNum_GlobalInSenbunFB = 0;

// Grows a box from the seed and takes in every line whose extent meets it. The box decides, not
// the lines, so a line lying free inside a large frame joins too. The order within the arrays
// changes.
void MoveConnectableLinesToArrayTop(int yokoCount, SFB_LINE* yoko, int tateCount, SFB_LINE* tate,
                                    const SFB_LINE* seed, int* yokoGroup, int* tateGroup) {
    constexpr int kReach = 20;
    int bx1 = seed->x1 - kReach, by1 = seed->y1 - kReach, bx2 = seed->x2 + kReach, by2 = seed->y2 + kReach;
    auto meets = [&](const SFB_LINE& l) { return l.x2 >= bx1 && l.x1 <= bx2 && l.y2 >= by1 && l.y1 <= by2; };
    auto grow = [&](const SFB_LINE& l) {
        bx1 = std::min(bx1, l.x1 - kReach), by1 = std::min(by1, l.y1 - kReach);
        bx2 = std::max(bx2, l.x2 + kReach), by2 = std::max(by2, l.y2 + kReach);
    };
    int i = 0, j = 0;
    // Each pass takes at most one line from each array and then rescans the rest, because the
    // larger box may now reach lines skipped earlier. Seed x 100..300, y 50 has the box 80..320 by
    // 30..70; a vertical line at x = 310, y 60..400 extends it to 330 and 420.
    for (bool found = true; found;) {
        found = false;
        for (int k = i; k < yokoCount; ++k)
            if (meets(yoko[k])) {
                std::swap(yoko[k], yoko[i]);
                grow(yoko[i++]);
                found = true;
                break;
            }
        for (int k = j; k < tateCount; ++k)
            if (meets(tate[k])) {
                std::swap(tate[k], tate[j]);
                grow(tate[j++]);
                found = true;
                break;
            }
    }
    *yokoGroup = i, *tateGroup = j;
}

void SetHyouNumberSub(int yokoCount, SFB_LINE* yoko, int tateCount, SFB_LINE* tate) {
    struct Set {
        SFB_LINE *yoko, *tate;
        int h, v;
    };
    // Each set is a slice of both arrays, and regrouping swaps lines only within its slice, so
    // finished tables stay contiguous.
    std::vector<Set> sets = {{yoko, tate, yokoCount, tateCount}};
    while (!sets.empty()) {
        const Set set = sets.back();
        sets.pop_back();
        int x1 = 1 << 30, y1 = 1 << 30, x2 = -(1 << 30), y2 = -(1 << 30);
        for (const auto& [lines, n] : {std::pair{set.yoko, set.h}, std::pair{set.tate, set.v}})
            for (int k = 0; k < n; ++k)
                x1 = std::min(x1, lines[k].x1), y1 = std::min(y1, lines[k].y1),
                x2 = std::max(x2, lines[k].x2), y2 = std::max(y2, lines[k].y2);
        // Seeds nearest to the corners, horizontal before vertical at each corner.
        bool split = false;
        // The group found depends on the seed: a frame's line can reach a small table inside it,
        // while that table's own lines may not reach the frame. A set counts as one table only
        // when the seeds of all four corners gather it completely.
        for (int corner = 0; corner < 4 && !split; ++corner) {
            const bool right = corner == 1 || corner == 3, bottom = corner >= 2;
            const int cx = right ? x2 : x1, cy = bottom ? y2 : y1;
            for (const bool horizontal : {true, false}) {
                SFB_LINE* lines = horizontal ? set.yoko : set.tate;
                const int n = horizontal ? set.h : set.v;
                if (n == 0) continue;
                int best = 0;
                long bestDistance = -1;
                for (int k = 0; k < n; ++k) {
                    const long d = std::labs(long(right ? lines[k].x2 : lines[k].x1) - cx) +
                                   std::labs(long(bottom ? lines[k].y2 : lines[k].y1) - cy);
                    // On equal distance the earlier line in the array wins.
                    if (bestDistance < 0 || d < bestDistance) best = k, bestDistance = d;
                }
                const SFB_LINE seed = lines[best];
                int gh = 0, gv = 0;
                MoveConnectableLinesToArrayTop(set.h, set.yoko, set.v, set.tate, &seed, &gh, &gv);
                // The seed meets its own box, so the group is not empty, and a remainder is left
                // too. Both new sets are smaller than this one, which ends the loop.
                if (gh < set.h || gv < set.v) {
                    // The rest after the group, then the group itself, which is numbered first.
                    sets.push_back({set.yoko + gh, set.tate + gv, set.h - gh, set.v - gv});
                    sets.push_back({set.yoko, set.tate, gh, gv});
                    split = true;
                    break;
                }
            }
        }
        if (split) continue;
        // An empty set has no seeds and comes straight here, which is why no lines still raise the
        // count to 1.
        for (int k = 0; k < set.h; ++k)
            set.yoko[k].hyou_no = iHyouNum_GlobalInSenbunFB;
        for (int k = 0; k < set.v; ++k)
            set.tate[k].hyou_no = iHyouNum_GlobalInSenbunFB;
        ++iHyouNum_GlobalInSenbunFB;
    }
}

void SetHyouNumber(int yokoCount, SFB_LINE* yoko, int tateCount, SFB_LINE* tate) {
    iHyouNum_GlobalInSenbunFB = 0;
    SetHyouNumberSub(yokoCount, yoko, tateCount, tate);
}

} // extern "C"
