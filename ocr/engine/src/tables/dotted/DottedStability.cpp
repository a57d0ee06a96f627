/*
 * Keeps vertical dotted lines that look regular and cuts others at tall dots and long steps, with
 * a nearby regular line as the measure. tensen_tate_stability drives the pass on one mark per
 * line, 0 for regular: the stability check sets the marks, the gap test raises some to 2, and
 * membership of a large aligned group puts them back to 0. The order matters, as later steps
 * override earlier marks. The new ranges then go to remove_tensen_tate_stability, which rewrites
 * the lines and hands dropped dots back to the component table.
 */
#include "tables/dotted/DottedLines.h"
#include "tables/dotted/DottedQuery.h"
#include "tables/label/QuickSort.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace glyphread::tables;
using namespace glyphread::tables::dotted;

int height(const TSDOT& d) {
    return int(d.y2) - int(d.y1) + 1;
}

// Heights differ clearly when the smaller over the larger is at most 0.75.
bool clearlyOther(int h, int dot) {
    return double(std::min(h, dot)) / double(std::max(h, dot)) <= 0.75;
}

// The gap test on the lines whose mark is 0: a line with a foreign component in a gap becomes 2.
int gapTest(const LB32* table, int labelCount, const TSDOT* dots, int dotCount, const TSRANGE* ranges,
            int lineCount, int32_t* marks) {
    // A line of 6 dots has 5 gaps. The sum sizes the work arrays; above dotCount the test gives up
    // with kDottedGaps and marks nothing.
    long gaps = 0;
    for (int i = 0; i < lineCount; ++i)
        if (marks[i] == 0) gaps += std::max(ranges[i].last - ranges[i].first, 0);
    if (gaps > dotCount) return kDottedGaps;
    if (gaps == 0) return 0;
    GrArray<int32_t> owner(static_cast<size_t>(gaps)), upper(static_cast<size_t>(gaps));
    GrArray<uint8_t> foreign(static_cast<size_t>(gaps));
    if (!owner.ok() || !upper.ok() || !foreign.ok()) return kDottedMemory;
    int g = 0;
    for (int i = 0; i < lineCount; ++i) {
        if (marks[i] != 0) continue;
        for (int d = ranges[i].first; d < ranges[i].last; ++d)
            owner[size_t(g)] = i, upper[size_t(g++)] = d;
    }
    // The search box is the hull of the two dots around the gap. A component at least 4 pixels
    // long is foreign when its height clearly differs from both: against dots 8 high, a height of
    // 6 (0.75) counts and 7 (0.875) does not.
    const int rc = neighbourQuery(
        table, labelCount, g,
        [&](int k) {
            const TSDOT& a = dots[upper[size_t(k)]];
            const TSDOT& b = dots[upper[size_t(k)] + 1];
            return Rect{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2),
                        std::max(a.y2, b.y2)};
        },
        [](const LB32& l) { return longerSide(l) >= 4; },
        [&](int k, const LB& c) {
            const int h = int(c.ye) - int(c.ys) + 1;
            return clearlyOther(h, height(dots[upper[size_t(k)]])) &&
                   clearlyOther(h, height(dots[upper[size_t(k)] + 1]));
        },
        foreign.data());
    if (rc != 0) return rc;
    for (int k = 0; k < g; ++k)
        if (foreign[size_t(k)]) marks[owner[size_t(k)]] = 2;
    return 0;
}

int firstY1(const TSDOT* dots, const TSRANGE& r) {
    return dots[r.first].y1;
}

int lastY2(const TSDOT* dots, const TSRANGE& r) {
    return dots[r.last].y2;
}

long gap1d(long a0, long a1, long b0, long b1) {
    if (a1 >= b0 && b1 >= a0) return 0;
    return a1 < b0 ? b0 - a1 : a0 - b1;
}

} // namespace

extern "C" {

void tensen_tate_quick_sort_num(int first, int last, int32_t* list, const TSRANGE* ranges) {
    moduleQuickSort(first, last, list, [&](int32_t i) { return ranges[i].last - ranges[i].first; });
}

void tensen_tate_quick_sort_start(int first, int last, int32_t* list, const TSDOT* dots,
                                  const TSRANGE* ranges) {
    moduleQuickSort(first, last, list, [&](int32_t i) { return firstY1(dots, ranges[i]); });
}

void tensen_tate_quick_sort_end(int first, int last, int32_t* list, const TSDOT* dots,
                                const TSRANGE* ranges) {
    moduleQuickSort(first, last, list, [&](int32_t i) { return lastY2(dots, ranges[i]); });
}

// Sorts by dot count, then each run of equal counts by start. The histogram test needs this order
// because it takes its groups as consecutive stretches of the list.
void tensen_tate_quick_sort_num_start(int first, int last, int32_t* list, const TSDOT* dots,
                                      const TSRANGE* ranges) {
    tensen_tate_quick_sort_num(first, last, list, ranges);
    auto num = [&](int p) { return ranges[list[p]].last - ranges[list[p]].first; };
    for (int a = first; a <= last;) {
        int b = a;
        while (b + 1 <= last && num(b + 1) == num(a))
            ++b;
        tensen_tate_quick_sort_start(a, b, list, dots, ranges);
        a = b + 1;
    }
}

int verify_neighbor_tate_stability(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                                   const TSRANGE* ranges, int lineCount, int32_t* marks) {
    return gapTest(table, labelCount, dots, dotCount, ranges, lineCount, marks);
}

// Sets the mark to 0, whatever it held, for lines that form a group of ten or more with equal dot
// counts and close starts and ends. The gap test runs again on a separate list, so lines it
// rejects stay out, while lines marked by the stability check can be restored.
int tensen_tate_stability_hist(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                               const TSRANGE* ranges, int lineCount, int32_t* marks) {
    if (lineCount < 10) return 0;
    GrArray<int32_t> clean(static_cast<size_t>(lineCount)), list(static_cast<size_t>(lineCount)),
        group(static_cast<size_t>(lineCount));
    if (!clean.ok() || !list.ok() || !group.ok()) return kDottedMemory;
    if (const int rc = gapTest(table, labelCount, dots, dotCount, ranges, lineCount, clean.data())) return rc;
    int listed = 0;
    for (int i = 0; i < lineCount; ++i)
        if (clean[size_t(i)] == 0) list[size_t(listed++)] = i;
    if (listed < 10) return 0;
    tensen_tate_quick_sort_num_start(0, listed - 1, list.data(), dots, ranges);
    auto num = [&](int i) { return ranges[i].last - ranges[i].first; };
    auto start = [&](int i) { return firstY1(dots, ranges[i]); };
    auto end = [&](int i) { return lastY2(dots, ranges[i]); };
    // A window takes lines with as many dots as line b that start at most 4 pixels after it; below
    // ten lines it is ignored. The same sliding is then done on the ends, in a copy, since list
    // must stay in start order.
    for (int b = 0; b + 10 <= listed;) {
        const int lb = list[size_t(b)];
        int e = b;
        while (e + 1 < listed && num(list[size_t(e + 1)]) == num(lb) &&
               start(list[size_t(e + 1)]) - start(lb) <= 4)
            ++e;
        const int size = e - b + 1;
        if (size >= 10) {
            for (int k = 0; k < size; ++k)
                group[size_t(k)] = list[size_t(b + k)];
            tensen_tate_quick_sort_end(0, size - 1, group.data(), dots, ranges);
            for (int d = 0; d + 10 <= size;) {
                const int ld = group[size_t(d)];
                int f = d;
                while (f + 1 < size && end(group[size_t(f + 1)]) - end(ld) <= 4)
                    ++f;
                if (f - d + 1 >= 10)
                    for (int k = d; k <= f; ++k)
                        marks[group[size_t(k)]] = 0;
                int next = d + 1;
                while (next <= f && end(group[size_t(next)]) == end(ld))
                    ++next;
                d = next <= f ? next : f + 1;
            }
        }
        // Windows may overlap, so a group cut by one can be found by the next. Equal starts are
        // skipped because they would open the same window: with starts 100, 100, 103, 105 the
        // second window opens at 103.
        int next = b + 1;
        while (next <= e && start(list[size_t(next)]) == start(lb))
            ++next;
        b = next <= e ? next : e + 1;
    }
    return 0;
}

// Finds the mark-0 line nearest to line i by squared distance between the boxes; the lower index
// wins a tie. Gives -1 if there is none or it is more than five v_moji_size away, 25 being that
// factor squared.
int tensen_tate_stable(const TATE_LINE* lines, int lineCount, const int32_t* marks, int i) {
    int best = -1;
    long bestDist = 0;
    for (int j = 0; j < lineCount; ++j) {
        if (j == i || marks[j] != 0) continue;
        const long dx = gap1d(lines[i].xmin, lines[i].xmax, lines[j].xmin, lines[j].xmax);
        const long dy = gap1d(lines[i].y_top, lines[i].y_bottom, lines[j].y_top, lines[j].y_bottom);
        const long dist = dx * dx + dy * dy;
        if (best < 0 || dist < bestDist) best = j, bestDist = dist;
    }
    if (best >= 0 && bestDist > 25L * v_moji_size * v_moji_size) return -1;
    return best;
}

// Measures the largest dot height and the largest step from one dot's top to the next. A one-dot
// line returns -1 but still fills both outputs, with pitch 0.
int tensen_tate_max_wd(const TSDOT* dots, const TSRANGE* ranges, int line, int* heightOut, int* pitchOut) {
    const TSRANGE& r = ranges[line];
    int h = 0, p = 0;
    for (int k = r.first; k <= r.last; ++k) {
        h = std::max(h, height(dots[k]));
        if (k > r.first) p = std::max(p, int(dots[k].y1) - int(dots[k - 1].y1));
    }
    *heightOut = h;
    *pitchOut = p;
    return r.last == r.first ? -1 : 0;
}

// Splits line i at tall dots and long steps and writes the pieces of at least v_y_ocrbnum dots.
// Pieces share no dots, so out needs no more entries than the line has dots. A one-dot line, or
// one with nothing but tall dots, yields 0 and so drops out.
int tensen_tate_reintegrate(const TSDOT* dots, const TSRANGE* ranges, int i, int heightLimit, int pitchLimit,
                            TSRANGE* out) {
    const int first = ranges[i].first, last = ranges[i].last;
    if (last <= first) return 0;
    // The difference is one less than the inclusive height, so at limit 6 a dot on rows 10..16 is
    // tall and one on rows 10..15 is not.
    auto tall = [&](int k) { return int(dots[k].y2) - int(dots[k].y1) >= heightLimit; };
    int k = first;
    while (k <= last && tall(k))
        ++k;
    if (k > last) return 0;
    int written = 0, segFirst = k, segLast = k;
    auto close = [&] {
        if (segLast - segFirst + 1 >= v_y_ocrbnum) out[written++] = TSRANGE{segFirst, segLast};
    };
    for (int j = k + 1; j <= last; ++j) {
        if (!tall(j)) {
            if (int(dots[j].y1) - int(dots[segLast].y1) <= pitchLimit) {
                segLast = j;
            } else {
                close();
                segFirst = segLast = j;
            }
            continue;
        }
        // A tall run closes the piece before it; a short dot after the run opens the next piece,
        // and the loop's increment then steps past it.
        while (j <= last && tall(j))
            ++j;
        close();
        segFirst = segLast = std::min(j, last);
    }
    close();
    return written;
}

// Rebuilds lines and flags from the new ranges and appends the dots left without a line to table.
// Both range lists must ascend, because the source search moves forward and kept is sized from the
// last old range. lines and flags need room for newCount, which splitting can push above the old
// count.
int remove_tensen_tate_stability(int capacity, const TSDOT* dots, LB32* table, int* labelCount,
                                 TATE_LINE* lines, int* lineCount, int8_t* flags, const TSRANGE* oldRanges,
                                 const TSRANGE* newRanges, int newCount) {
    const int oldCount = *lineCount;
    if (oldCount <= 0) {
        *lineCount = 0;
        return 0;
    }
    GrArray<TATE_LINE> oldLines(static_cast<size_t>(oldCount));
    GrArray<int8_t> oldFlags(static_cast<size_t>(oldCount));
    GrArray<uint8_t> kept(static_cast<size_t>(oldRanges[oldCount - 1].last + 1));
    if (!oldLines.ok() || !oldFlags.ok() || !kept.ok()) return kDottedMemory;
    std::memcpy(oldLines.data(), lines, sizeof(TATE_LINE) * size_t(oldCount));
    std::memcpy(oldFlags.data(), flags, size_t(oldCount));
    int from = 0;
    for (int k = 0; k < newCount; ++k) {
        const TSRANGE& r = newRanges[k];
        int o = from;
        // The source is the first old line that ends at or after the new range, so a split line is
        // copied more than once: old 0..9 serves both 0..3 and 5..9.
        while (o < oldCount - 1 && oldRanges[o].last < r.last)
            ++o;
        from = o;
        lines[k] = oldLines[size_t(o)];
        lines[k].order = k;
        flags[k] = oldFlags[size_t(o)];
        if (r.first != oldRanges[o].first || r.last != oldRanges[o].last) {
            int x1 = dots[r.first].x1, x2 = dots[r.first].x2, y1 = dots[r.first].y1, y2 = dots[r.first].y2;
            for (int d = r.first; d <= r.last; ++d) {
                x1 = std::min(x1, int(dots[d].x1)), x2 = std::max(x2, int(dots[d].x2));
                y1 = std::min(y1, int(dots[d].y1)), y2 = std::max(y2, int(dots[d].y2));
            }
            lines[k].xmin = x1, lines[k].xmax = x2, lines[k].y_top = y1, lines[k].y_bottom = y2;
        }
        for (int d = r.first; d <= r.last; ++d)
            if (size_t(d) < kept.size()) kept[size_t(d)] = 1;
    }
    for (int o = 0; o < oldCount; ++o)
        for (int d = oldRanges[o].first; d <= oldRanges[o].last; ++d) {
            if (size_t(d) < kept.size() && kept[size_t(d)]) continue;
            if (*labelCount >= capacity) return kDottedLabels;
            LB32& l = table[++*labelCount];
            l = LB32{uint32_t(*labelCount), dots[d].x1, dots[d].y1, dots[d].x2, dots[d].y2, 0, 0};
        }
    *lineCount = newCount;
    return 0;
}

// Work stays in local arrays until the copy back into ranges, so an earlier error leaves the
// caller's lines and ranges untouched. oldRanges is kept because the removal step compares old and
// new.
int tensen_tate_stability(int capacity, const TSDOT* dots, int dotCount, LB32* table, int* labelCount,
                          TATE_LINE* lines, int* lineCount, int8_t* flags, TSRANGE* ranges) {
    const int n = *lineCount;
    if (n <= 0) return 0;
    GrArray<int32_t> marks(static_cast<size_t>(n));
    GrArray<TSRANGE> oldRanges(static_cast<size_t>(n)), newRanges(static_cast<size_t>(std::max(dotCount, n)));
    if (!marks.ok() || !oldRanges.ok() || !newRanges.ok()) return kDottedMemory;
    std::memcpy(oldRanges.data(), ranges, sizeof(TSRANGE) * size_t(n));
    static_assert(sizeof(TSDOT) == sizeof(TENSEN_DOT) && sizeof(TSRANGE) == sizeof(TENSEN_RANGE));
    tensen_tate_stability_check(reinterpret_cast<const TENSEN_DOT*>(dots),
                                reinterpret_cast<const TENSEN_RANGE*>(ranges), n, marks.data());
    if (const int rc =
            verify_neighbor_tate_stability(table, *labelCount, dots, dotCount, ranges, n, marks.data()))
        return rc;
    if (const int rc =
            tensen_tate_stability_hist(table, *labelCount, dots, dotCount, ranges, n, marks.data()))
        return rc;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        // A marked line with no regular line near enough stays whole, as there is nothing to
        // measure it by.
        const int model = marks[size_t(i)] == 0 ? -1 : tensen_tate_stable(lines, n, marks.data(), i);
        if (model < 0) {
            newRanges[size_t(count++)] = ranges[i];
            continue;
        }
        int h = 0, p = 0;
        tensen_tate_max_wd(dots, ranges, model, &h, &p);
        // Limits are one and a half times the model's largest values, halved in integers: height 5
        // gives 7, pitch 9 gives 13.
        count += tensen_tate_reintegrate(dots, ranges, i, h + h / 2, p + p / 2, newRanges.data() + count);
    }
    std::memcpy(ranges, newRanges.data(), sizeof(TSRANGE) * size_t(count));
    return remove_tensen_tate_stability(capacity, dots, table, labelCount, lines, lineCount, flags,
                                        oldRanges.data(), ranges, count);
}

} // extern "C"
