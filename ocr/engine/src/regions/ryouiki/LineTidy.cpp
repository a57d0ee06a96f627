/*
 * Splits built text lines into pieces at wide gaps, underlines and ruled lines, and measures line
 * and character sizes to set the gap thresholds. A splitting pass first records Segments, each
 * naming a source line and a span along its axis; replaceLines then has materialise copy the
 * characters into a fresh array before the old one is freed. Until that swap the input lines are
 * only read, so segments can refer to them by index. The histograms go through frequent, which
 * picks the typical size and frees them. Apart from this, line_align_med empties short lines and
 * sorts the array.
 */
#include "regions/ryouiki/LineTidy.h"

#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A piece of a line along its axis: [lo, hi] are left/right (horizontal) or top/bottom (vertical).
struct Segment {
    // Index into the line array being split, meaningful until replaceLines frees that array.
    int line;
    // hi is both a limit and a result: characters must end before it, and materialise stores it as
    // the new right or bottom edge. Where a pass sets hi to the old edge + 2, an unsplit line
    // ending at 100 comes out ending at 102.
    int lo, hi;
    int keepTo = -1; // characters must end before this; hi when negative
};

// Widens small sizes before they become gap thresholds: 4 gives 16, 5 gives 20 and 13 gives 36,
// while 14 and above stay as they are.
int adjustedSize(int f) {
    if (f <= 4) return 4 * f;
    if (f <= 13) return 2 * f + 10;
    return f;
}

bool tiny(const RECT_NODE& c) {
    return c.width <= 4 && c.height <= 4;
}

// Values index the histogram directly, so valueAt must not return a negative number and must
// answer the same on both passes. With n of 0 the result is one zero entry, with maximum and peak
// 0. On success the caller owns the array.
int histogramOf(int n, uint16_t** histogram, int* maximum, int* peak, auto&& valueAt) {
    int top = 0;
    for (int i = 0; i < n; ++i)
        top = std::max(top, valueAt(i));
    *histogram = static_cast<uint16_t*>(GR_CALLOC(static_cast<size_t>(top) + 1, sizeof(uint16_t)));
    if (!*histogram) return 1;
    int best = 0;
    for (int i = 0; i < n; ++i)
        best = std::max<int>(best, ++(*histogram)[valueAt(i)]);
    *maximum = top;
    *peak = best;
    return 0;
}

// Takes over the histogram and frees it on error too, which lets callers reuse the same pointer
// for their next histogram.
int frequent(uint16_t* histogram, int maximum, int peak, int* value) {
    int lower = 0, upper = 0, error = 0;
    *value = most_freq3(histogram, maximum, peak, &lower, &upper, &error);
    GR_FREE(histogram);
    return error != 0 ? 1 : 0;
}

// Builds the new line array from the segments: each keeps the run of its line's characters (sorted
// along the axis) that lie inside it; empty segments are dropped.
int materialise(TEXT_LINE* lines, const Segment* segs, int segCount, bool vertical, bool keepSingle,
                TEXT_LINE** out, int* outCount) {
    // At least one entry is requested, since a zero-sized allocation may return null and would be
    // taken for a failure.
    auto* made = static_cast<TEXT_LINE*>(GR_CALLOC(segCount > 0 ? segCount : 1, sizeof(TEXT_LINE)));
    if (!made) return 1;
    int n = 0;
    for (int s = 0; s < segCount; ++s) {
        const TEXT_LINE& src = lines[segs[s].line];
        const int cc = src.count > 0 && src.rects ? src.count : 0;
        auto* sorted = static_cast<RECT_NODE*>(GR_MALLOC(sizeof(RECT_NODE) * (cc > 0 ? cc : 1)));
        if (!sorted) {
            for (int k = 0; k < n; ++k)
                GR_FREE(made[k].rects);
            GR_FREE(made);
            return 1;
        }
        if (cc > 0) std::memcpy(sorted, src.rects, sizeof(RECT_NODE) * cc);
        std::stable_sort(sorted, sorted + cc, [&](const RECT_NODE& a, const RECT_NODE& b) {
            return vertical ? a.y < b.y : a.x < b.x;
        });
        auto inside = [&](const RECT_NODE& c) {
            const int p = vertical ? c.y : c.x, len = vertical ? c.height : c.width;
            // The end test is strict. A character at 80 with length 20 ends at 100 and fits a hi
            // of 101, which is the value a split behind it sets.
            return p >= segs[s].lo && p + len < (segs[s].keepTo >= 0 ? segs[s].keepTo : segs[s].hi);
        };
        // Only the first unbroken run is taken: a character outside the span ends it, even if
        // later ones would fit again.
        int first = 0;
        while (first < cc && !inside(sorted[first]))
            ++first;
        int last = first;
        while (last < cc && inside(sorted[last]))
            ++last;
        // A lone character stays even when it sticks out of its span. Its line has no pair to
        // split at, hence one segment, so the character cannot be copied twice.
        if (keepSingle && cc == 1) first = 0, last = 1;
        const int kept = last - first;
        if (kept <= 0) {
            GR_FREE(sorted);
            continue;
        }
        if (first > 0) std::memmove(sorted, sorted + first, sizeof(RECT_NODE) * kept);
        // Links are set after the move because they point at the final positions inside this
        // array.
        for (int k = 0; k < kept; ++k) {
            sorted[k].next = k + 1 < kept ? &sorted[k + 1] : nullptr;
            sorted[k].prev = k > 0 ? &sorted[k - 1] : nullptr;
        }
        TEXT_LINE& line = made[n++];
        line = src;
        // The struct copy brought the source's pointers along; clearing these keeps the new line
        // from sharing them with the old array.
        line.cands = nullptr;
        line.owned[0] = line.owned[1] = nullptr;
        line.rects = sorted;
        line.count = static_cast<int16_t>(kept);
        if (vertical) {
            line.top = static_cast<int16_t>(segs[s].lo);
            line.bottom = static_cast<int16_t>(segs[s].hi);
        } else {
            line.left = static_cast<int16_t>(segs[s].lo);
            line.right = static_cast<int16_t>(segs[s].hi);
        }
    }
    for (int k = 0; k < n; ++k)
        made[k].next = k + 1 < n ? &made[k + 1] : nullptr;
    *out = made;
    *outCount = n;
    return 0;
}

// Upper bound: a line of 5 characters has 4 neighbour pairs, so at most 5 segments, and gets room
// for 6.
int roomForSegments(const TEXT_LINE* lines, int count) {
    int room = 0;
    for (int i = 0; i < count; ++i)
        room += 1 + std::max<int>(lines[i].count, 0);
    return room;
}

int replaceLines(TEXT_LINE** lines, int* count, const Segment* segs, int segCount, bool vertical,
                 bool keepSingle) {
    TEXT_LINE* made = nullptr;
    int n = 0;
    // The new lines are copied out of the old ones, so Free_Line may run only after this has
    // succeeded.
    if (materialise(*lines, segs, segCount, vertical, keepSingle, &made, &n) != 0) return 1;
    Free_Line(*lines);
    *lines = made;
    *count = n;
    return 0;
}

// The character compared with k: the next one, or the one after a tiny next one.
int comparedWith(const TEXT_LINE& line, int k) {
    // Only one tiny character is skipped: if the one at k + 2 is tiny as well, it is still the one
    // compared. A tiny last character is not skipped. The result is a valid index only while k + 1
    // is.
    if (k + 1 < line.count && tiny(line.rects[k + 1]) && k + 2 < line.count) return k + 2;
    return k + 1;
}

// Splits every line at the ruled lines of the other direction that cross it between two characters.
int splitAtRules(TEXT_LINE** lines, int* count, int keisenCount, const AreaRec* keisen, bool vertical) {
    if (!lines || !count) return 1;
    const uint16_t across = vertical ? RYOU_LINE_H : RYOU_LINE_V;
    bool any = false;
    for (int r = 0; r < keisenCount && keisen; ++r)
        any = any || keisen[r].tag == across;
    const int n = *count;
    // Without a rule of the crossing direction the array is left alone, edges included.
    if (!any || n <= 0 || !*lines) return 0;
    TEXT_LINE* ls = *lines;
    auto* segs = static_cast<Segment*>(GR_MALLOC(sizeof(Segment) * roomForSegments(ls, n)));
    if (!segs) return 1;
    int ns = 0;
    for (int i = 0; i < n; ++i) {
        const TEXT_LINE& line = ls[i];
        // The margin of 2 goes with the strict end test: a last character with x + width equal to
        // right + 1 must still pass.
        const int end = (vertical ? line.bottom : line.right) + 2;
        segs[ns++] = Segment{i, vertical ? line.top : line.left, end};
        for (int k = 0; k + 1 < line.count; ++k) {
            const RECT_NODE& a = line.rects[k];
            const RECT_NODE& b = line.rects[k + 1];
            bool split = false;
            for (int r = 0; r < keisenCount && !split; ++r) {
                const AreaRec& rl = keisen[r];
                if (rl.tag != across) continue;
                if (vertical) {
                    // Rules at or beyond the line's own ends are ignored; they have no characters
                    // to separate.
                    const bool within = line.top < rl.ys && rl.ye < line.bottom;
                    const bool crosses = (rl.xs <= line.left && line.left < rl.xe) ||
                                         (rl.xs < line.right && line.right <= rl.xe);
                    split = within && crosses && rl.ye < b.y && a.y <= rl.ys;
                } else {
                    // Example: a line spans x 10 to 200 and y 20 to 40, a rule x 50 to 52 and y 0
                    // to 30. With characters starting at 30 and 60 it splits there. The rule has
                    // to straddle just one long edge, and of the first character only the start
                    // must lie before it.
                    const bool within = line.left < rl.xs && rl.xe < line.right;
                    const bool crosses = (rl.ys < line.top && line.top < rl.ye) ||
                                         (rl.ys < line.bottom && line.bottom <= rl.ye);
                    split = within && crosses && rl.xe < b.x && a.x < rl.xs;
                }
            }
            if (split) {
                // Closes the open segment behind a and opens the next at b; a later split on the
                // same line shortens that one in turn.
                segs[ns - 1].hi = vertical ? a.y + a.height + 1 : a.x + a.width + 1;
                segs[ns++] = Segment{i, vertical ? b.y : b.x, end};
            }
        }
    }
    const int rc = replaceLines(lines, count, segs, ns, vertical, vertical);
    GR_FREE(segs);
    return rc;
}

} // namespace

extern "C" {

int line_seiri_yoko_hj(TEXT_LINE** lines, int* count, int keisenCount, const AreaRec* keisen) {
    return splitAtRules(lines, count, keisenCount, keisen, false);
}

int line_seiri_tate_hj(TEXT_LINE** lines, int* count, int keisenCount, const AreaRec* keisen) {
    return splitAtRules(lines, count, keisenCount, keisen, true);
}

int size_histo_filed_width(const TEXT_LINE* lines, int from, int to, uint16_t** histogram, int* maximum,
                           int* peak, int sizeKind) {
    // abs copes with edges stored in exchanged order, and + 1 counts both end pixels.
    return histogramOf(to - from, histogram, maximum, peak, [&](int i) {
        const TEXT_LINE& l = lines[from + i];
        return sizeKind == 1 ? std::abs(l.right - l.left) + 1 : std::abs(l.bottom - l.top) + 1;
    });
}

int size_histo_mojisize(const TEXT_LINE* lines, int from, int to, uint16_t** histogram, int* maximum,
                        int* peak, int sizeKind) {
    int total = 0;
    for (int i = from; i < to; ++i)
        total += std::max<int>(lines[i].count, 0);
    // Character sizes are flattened into one list because histogramOf asks for values by a single
    // index. Negative sizes become 0 so that they remain valid indexes.
    auto* values = static_cast<int*>(GR_MALLOC(sizeof(int) * (total > 0 ? total : 1)));
    if (!values) return 1;
    int n = 0;
    for (int i = from; i < to; ++i)
        for (int k = 0; k < lines[i].count; ++k)
            values[n++] =
                std::max<int>(0, sizeKind == 1 ? lines[i].rects[k].width : lines[i].rects[k].height);
    const int rc = histogramOf(n, histogram, maximum, peak, [&](int i) { return values[i]; });
    GR_FREE(values);
    return rc;
}

int rectcomparex(const void* a, const void* b) {
    return static_cast<const RECT_NODE*>(a)->x - static_cast<const RECT_NODE*>(b)->x;
}

int rectcomparey(const void* a, const void* b) {
    return static_cast<const RECT_NODE*>(a)->y - static_cast<const RECT_NODE*>(b)->y;
}

int sortbystring_y(const void* a, const void* b) {
    return static_cast<const TEXT_LINE*>(a)->top - static_cast<const TEXT_LINE*>(b)->top;
}

int sortbystring_x(const void* a, const void* b) {
    // The operands are swapped to get descending order, the rightmost line first.
    return static_cast<const TEXT_LINE*>(b)->right - static_cast<const TEXT_LINE*>(a)->right;
}

int intcompare(const void* a, const void* b) {
    // Both values are promoted to int before the subtraction, so even -32768 against 32767 gets
    // the right sign.
    return *static_cast<const int16_t*>(a) - *static_cast<const int16_t*>(b);
}

int size_histo_filed(const TEXT_LINE* lines, int from, int to, uint16_t** histogram, int* maximum, int* peak,
                     int sizeKind) {
    // Measures the distance between the starts of neighbouring lines, so n lines give n - 1 values
    // and a single line gives none.
    return histogramOf(std::max(0, to - from - 1), histogram, maximum, peak, [&](int i) {
        const TEXT_LINE& a = lines[from + i];
        const TEXT_LINE& b = lines[from + i + 1];
        return sizeKind == 1 ? std::abs(b.top - a.top) + 1 : std::abs(b.left - a.left) + 1;
    });
}

int line_align_med(TEXT_LINE** lines, int count, int orientation, int* shortCount) {
    if (!lines || !shortCount) return 1;
    *shortCount = 0;
    if (count <= 0 || !*lines) return 0;
    auto* copy = static_cast<TEXT_LINE*>(GR_MALLOC(sizeof(TEXT_LINE) * count));
    if (!copy) return 1;
    std::memcpy(copy, *lines, sizeof(TEXT_LINE) * count);
    int shortLines = 0;
    for (int i = 0; i < count; ++i) {
        TEXT_LINE& l = copy[i];
        const int length = orientation == 1 ? l.right - l.left : l.bottom - l.top;
        // The length leaves out the + 1: a line from 0 to 39 is short, one from 0 to 40 is kept.
        if (length >= 40) continue;
        // This box also steers the sort below: top 0 puts emptied lines ahead of lines with a
        // larger top, and right 1 puts them behind lines with a larger right edge.
        l.left = 0, l.top = 0, l.right = 1, l.bottom = 1;
        // The original line holds the same pointer, so from here on only the copy may be used, and
        // no error return may follow.
        GR_FREE(l.rects);
        l.rects = nullptr;
        l.count = 0;
        ++shortLines;
    }
    std::stable_sort(copy, copy + count, [&](const TEXT_LINE& a, const TEXT_LINE& b) {
        return orientation == 1 ? sortbystring_y(&a, &b) < 0 : sortbystring_x(&a, &b) < 0;
    });
    for (int i = 0; i < count; ++i)
        copy[i].next = i + 1 < count ? &copy[i + 1] : nullptr;
    GR_FREE(*lines); // the characters now belong to the copy
    *lines = copy;
    *shortCount = shortLines;
    return 0;
}

int line_seiri_yoko(TEXT_LINE** lines, int* count, int sizeKind) {
    if (!lines || !count) return 1;
    const int n = *count;
    if (n <= 0 || !*lines) return 0;
    TEXT_LINE* ls = *lines;
    uint16_t* h = nullptr;
    int maximum = 0, peak = 0, L = 0, f = 0;
    if (size_histo_filed_width(ls, 0, n, &h, &maximum, &peak, sizeKind) != 0 ||
        frequent(h, maximum, peak, &L) != 0)
        return 1;
    if (size_histo_mojisize(ls, 0, n, &h, &maximum, &peak, sizeKind) != 0 ||
        frequent(h, maximum, peak, &f) != 0)
        return 1;
    const int g = adjustedSize(f);
    // A size of 12 is adjusted to 34 and gives a threshold of 51; a size of 20 stays 20 and gives
    // 30.
    const int t = g + g / 2;
    const int examinedWidth = 2 * L / 5;
    auto* segs = static_cast<Segment*>(GR_MALLOC(sizeof(Segment) * roomForSegments(ls, n)));
    if (!segs) return 1;
    int ns = 0;
    for (int i = 0; i < n; ++i) {
        const TEXT_LINE& line = ls[i];
        const int unsplitEnd = line.right + 2;
        segs[ns++] = Segment{i, line.left, unsplitEnd};
        // Lines of at most two fifths of the typical width pass unsplit: with L of 500, those up
        // to 200 wide.
        if (std::abs(line.right - line.left) + 1 <= examinedWidth || line.count < 2) continue;
        for (int k = 0; k + 1 < line.count;) {
            const int c = comparedWith(line, k);
            const RECT_NODE& a = line.rects[k];
            const RECT_NODE& b = line.rects[c];
            // A tiny character that comparedWith skipped and that lies in this gap falls into
            // neither segment, so the split drops it.
            if (b.x - (a.x + a.width + 1) > t) {
                segs[ns - 1].hi = a.x + a.width + 1;
                segs[ns++] = Segment{i, b.x, unsplitEnd};
            }
            k = c;
        }
    }
    const int rc = replaceLines(lines, count, segs, ns, false, false);
    GR_FREE(segs);
    return rc;
}

int line_seiri_tate(TEXT_LINE** lines, int* count, int sizeKind, const LB* underlines, int underlineCount) {
    if (!lines || !count) return 1;
    const int n = *count;
    if (n <= 0 || !*lines) return 0;
    TEXT_LINE* ls = *lines;
    uint16_t* h = nullptr;
    int maximum = 0, peak = 0, f = 0;
    if (size_histo_mojisize(ls, 0, n, &h, &maximum, &peak, sizeKind) != 0 ||
        frequent(h, maximum, peak, &f) != 0)
        return 1;
    const int m = adjustedSize(f);
    auto* segs = static_cast<Segment*>(GR_MALLOC(sizeof(Segment) * roomForSegments(ls, n)));
    if (!segs) return 1;
    int ns = 0;
    for (int i = 0; i < n; ++i) {
        const TEXT_LINE& line = ls[i];
        // An unsplit line keeps its bottom; its last character, which ends on that bottom, stays in it.
        segs[ns++] = Segment{i, line.top, line.bottom, line.bottom + 2};
        if (line.count < 2) continue;
        long sum = 0;
        for (int k = 0; k < line.count; ++k)
            sum += line.rects[k].height;
        const int mean = static_cast<int>(sum / line.count);
        // A line with clearly larger characters is judged by its own mean. With m of 20, a mean of
        // 30 gives a gap limit of 50, while a mean of 24 keeps m and a limit of 33.
        const int g = mean > m + 5 ? mean : m;
        for (int k = 0; k + 1 < line.count;) {
            const int c = comparedWith(line, k);
            const RECT_NODE& a = line.rects[k];
            const RECT_NODE& b = line.rects[c];
            if (b.y - (a.y + a.height + 1) > 5 * g / 3) {
                segs[ns - 1].hi = a.y + a.height + 1;
                // The allowance of the unsplit line has to go, or the piece above the gap would
                // accept characters down to the old bottom.
                segs[ns - 1].keepTo = -1;
                segs[ns++] = Segment{i, b.y, line.bottom + 2};
            }
            k = c;
        }
    }
    int rc = replaceLines(lines, count, segs, ns, true, true);
    GR_FREE(segs);
    if (rc != 0 || underlineCount <= 0 || !underlines) return rc;

    // Underlines reaching into a line from either side split it between the characters above and
    // below them.
    ls = *lines;
    // The gap pass replaced the array and may have changed the count, so both are read again
    // before new segments are built.
    const int n2 = *count;
    // The extra entry keeps the request above zero when the gap pass left no lines.
    segs = static_cast<Segment*>(GR_MALLOC(sizeof(Segment) * (roomForSegments(ls, n2) + 1)));
    if (!segs) return 1;
    ns = 0;
    for (int i = 0; i < n2; ++i) {
        const TEXT_LINE& line = ls[i];
        const int end = line.bottom + 2;
        segs[ns++] = Segment{i, line.top, end};
        // Unlike the gap pass, this tests every adjacent pair, tiny characters included, and
        // splits a pair once however many underlines fit.
        for (int k = 0; k + 1 < line.count; ++k) {
            const RECT_NODE& a = line.rects[k];
            const RECT_NODE& b = line.rects[k + 1];
            bool split = false;
            for (int u = 0; u < underlineCount && !split; ++u) {
                const LB& ul = underlines[u];
                const bool within = line.top < ul.ys && ul.ye < line.bottom;
                const bool crosses =
                    (ul.xs <= line.left && line.left < ul.xe) || (ul.xs < line.right && line.right <= ul.xe);
                split = within && crosses && ul.ye < b.y && a.y < ul.ys;
            }
            if (split) {
                segs[ns - 1].hi = a.y + a.height + 1;
                segs[ns++] = Segment{i, b.y, end};
            }
        }
    }
    rc = replaceLines(lines, count, segs, ns, true, true);
    GR_FREE(segs);
    return rc;
}

} // extern "C"
