/*
 * Finishes dotted lines already grouped from dots: it stretches vertical ends to nearby ink,
 * grades the regularity of dot spacing and removes overlapping lines. The edge and regularity
 * functions reach the dots through inclusive index ranges. The two overlap functions mark losers
 * with state -1 and then compact lines, flags and ranges together, so an index stays valid across
 * the three arrays.
 */
#include "tables/dotted/DottedLines.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool black(const uint8_t* image, int rowBytes, int x, int y) {
    return (image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

// Slack in pixels for the overlap tests: 300 dpi gives 15, and an unknown resolution falls back to
// 20.
int toleranceFor(int dpi) {
    return dpi <= 0 ? 20 : dpi / 20;
}

// Keeps the lines not removed, with their flag byte and dot range, in order.
template <typename Line> void compact(Line* lines, int* count, uint8_t* flags, TENSEN_RANGE* ranges) {
    // Entries beyond the new count keep old contents and must not be read.
    int kept = 0;
    for (int i = 0; i < *count; ++i) {
        if (lines[i].state == -1) continue;
        if (kept != i) {
            lines[kept] = lines[i];
            if (flags) flags[kept] = flags[i];
            if (ranges) ranges[kept] = ranges[i];
        }
        ++kept;
    }
    *count = kept;
}

} // namespace

extern "C" {

void tensen_tate_edge(const uint8_t* image, int width, int height, const TENSEN_DOT* dots, TENSEN_TATE* lines,
                      int count, const TENSEN_RANGE* ranges) {
    if (!image || !dots || !lines || !ranges || width <= 0 || height <= 0) return;
    const int rowBytes = (width + 7) / 8;
    for (int i = 0; i < count; ++i) {
        TENSEN_TATE& line = lines[i];
        for (int end = 0; end < 2; ++end) {
            const TENSEN_DOT& dot = dots[end == 0 ? ranges[i].first : ranges[i].last];
            const int w = dot.right - dot.left + 1, ht = dot.bottom - dot.top + 1;
            // The searched band is the dot widened by half its width on both sides and clipped to
            // the page.
            const int c0 = std::max(0, dot.left - w / 2), c1 = std::min(width - 1, dot.right + w / 2);
            const int step = end == 0 ? -1 : 1;
            const int from = end == 0 ? line.top - 1 : line.bottom + 1;
            int best = end == 0 ? line.top : line.bottom;
            for (int x = c0; x <= c1; ++x)
                for (int k = 0; k < 2 * ht; ++k) {
                    const int y = from + step * k;
                    if (y < 0 || y >= height) break;
                    if (black(image, rowBytes, x, y)) {
                        // Each column stops at its first ink, and the farthest hit over all
                        // columns wins, so an end only moves outwards.
                        best = end == 0 ? std::min(best, y) : std::max(best, y);
                        break;
                    }
                }
            (end == 0 ? line.top : line.bottom) = best;
        }
    }
}

void tensen_tate_stability_check(const TENSEN_DOT* dots, const TENSEN_RANGE* ranges, int count,
                                 int32_t* results) {
    if (!dots || !ranges || !results) return;
    for (int i = 0; i < count; ++i) {
        const int first = ranges[i].first, last = ranges[i].last;
        if (last - first + 1 < 4) {
            results[i] = TENSEN_FEW_DOTS;
            continue;
        }
        int run = 0;
        int result = -1;
        // Compares two successive pitches, so n dots give n - 2 tests.
        for (int k = first; k + 2 <= last; ++k) {
            const int a = std::abs(dots[k + 1].top - dots[k].top);
            const int b = std::abs(dots[k + 2].top - dots[k + 1].top);
            const int lo = std::min(a, b), hi = std::max(a, b);
            // Pitches of 10 and 5 pass with 0.5, while 10 and 3 fail with 0.3. Testing hi first
            // avoids dividing by zero when the tops coincide.
            const bool regular = hi > 0 && double(lo) / hi > 0.4;
            if (regular) {
                ++run;
            } else if (run < 4) {
                result = TENSEN_IRREGULAR;
                break;
            } else {
                run = 0;
            }
        }
        // The run still open at the end must have four tests, so a regular line needs at least six
        // dots.
        if (result < 0) result = run > 3 ? TENSEN_REGULAR : TENSEN_IRREGULAR;
        results[i] = result;
    }
}

void SEL_tate_tensen_itvl(TENSEN_TATE* lines, int* count, uint8_t* flags, TENSEN_RANGE* ranges, int dpi) {
    if (!lines || !count) return;
    const int t = toleranceFor(dpi);
    // Lines already marked still take part, so a removed line can remove others.
    for (int i = 0; i < *count; ++i)
        for (int j = i + 1; j < *count; ++j) {
            TENSEN_TATE& a = lines[i];
            TENSEN_TATE& b = lines[j];
            const bool overlap =
                b.bottom >= a.top && a.bottom >= b.top && b.right >= a.left - t && a.right + t >= b.left;
            if (!overlap) continue;
            const int la = a.bottom - a.top, lb = b.bottom - b.top;
            TENSEN_TATE& shorter = la < lb ? a : b; // j on a tie
            TENSEN_TATE& longer = la < lb ? b : a;
            const int ls = std::min(la, lb), ll = std::max(la, lb);
            shorter.state = -1;
            // The longer line survives only a much shorter rival: against length 100, one of 10 is
            // dropped alone, but one of 20 takes both out.
            if (ls > 0.15 * ll) longer.state = -1;
        }
    compact(lines, count, flags, ranges);
}

void SEL_yoko_tensen_itvl(TENSEN_YOKO* lines, int* count, uint8_t* flags, TENSEN_RANGE* ranges, int dpi) {
    if (!lines || !count) return;
    const int t = toleranceFor(dpi);
    for (int i = 0; i < *count; ++i)
        for (int j = i + 1; j < *count; ++j) {
            TENSEN_YOKO& a = lines[i];
            TENSEN_YOKO& b = lines[j];
            // Horizontal lines must truly share columns; the slack applies to the vertical
            // distance only. Both lines go, whatever their lengths.
            if (b.right >= a.left && a.right >= b.left && b.bottom >= a.top - t && a.bottom + t >= b.top) {
                a.state = -1;
                b.state = -1;
            }
        }
    compact(lines, count, flags, ranges);
}

} // extern "C"
