/*
 * Turns a field's element boxes into strings and decides for each string whether it is regular.
 * The steps called by memo_extract communicate through the element array itself: string links an
 * element to its root, and number drops to 0 when the element is set aside. The most frequent
 * height is measured first because it scales the joining distance and the later size limits.
 * Joining, splitting and setting aside must be finished before the member table is built, since
 * both judging steps work from its rows.
 */
#include "recog/MemoExtract.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Has to equal the mark yaxb stores for points without spread in x, because ahty_string_chk
// compares against it.
constexpr int32_t kNoSlope = std::numeric_limits<int32_t>::max();
// A first candidate nearer than this counts as confidently recognised.
constexpr int kConfidentDistance = 1500;

// Both corners belong to the box: x1 10 and x2 19 give 10. In int a reversed box comes out as 0 or
// less, which calc_rect_mode tests for.
int width(const MEMO_ELEMENT& e) {
    return int(e.x2) - int(e.x1) + 1;
}
int height(const MEMO_ELEMENT& e) {
    return int(e.y2) - int(e.y1) + 1;
}
int midX(const MEMO_ELEMENT& e) {
    return (int(e.x1) + int(e.x2)) / 2;
}
int midY(const MEMO_ELEMENT& e) {
    return (int(e.y1) + int(e.y2)) / 2;
}
bool isRoot(const MEMO_ELEMENT* elements, int k) {
    return elements[k].string == k;
}

// Frees every block of a call's work area, whichever of them were obtained.
struct WorkArea {
    uint16_t* centres = nullptr;
    MEMO_MEMBER* members = nullptr;
    MEMO_STRING* strings = nullptr;
    ~WorkArea() {
        GR_FREE(centres);
        GR_FREE(members);
        GR_FREE(strings);
    }
};

} // namespace

extern "C" {

uint16_t prop_width(const MEMO_ELEMENT* elements, int number) {
    return uint16_t(width(elements[number]));
}
uint16_t prop_height(const MEMO_ELEMENT* elements, int number) {
    return uint16_t(height(elements[number]));
}
uint16_t prop_midx(const MEMO_ELEMENT* elements, int number) {
    return uint16_t(midX(elements[number]));
}
uint16_t prop_midy(const MEMO_ELEMENT* elements, int number) {
    return uint16_t(midY(elements[number]));
}

// Overlapping boxes give negative gaps and pass. Both directions are tested because either box may
// come first. With horizontal 10, x2 100 and x1 120 still join, x1 121 does not.
int expand_merge_check(const MEMO_ELEMENT* elements, int i, int j, int horizontal, int vertical) {
    const MEMO_ELEMENT& a = elements[i];
    const MEMO_ELEMENT& b = elements[j];
    return int(b.x1) - int(a.x2) <= 2 * horizontal && int(a.x1) - int(b.x2) <= 2 * horizontal &&
           int(b.y1) - int(a.y2) <= 2 * vertical && int(a.y1) - int(b.y2) <= 2 * vertical;
}

int calc_rect_mode(const MEMO_ELEMENT* elements, int n, int* mode) {
    std::vector<int> counts(MEMO_MAX_COORD, 0);
    for (int k = 1; k <= n; ++k) {
        const int w = width(elements[k]), h = height(elements[k]);
        // A reversed box is as unusable as an oversized one.
        if (w >= MEMO_MAX_COORD || h >= MEMO_MAX_COORD || w <= 0 || h <= 0) return MEMO_ERR_SIZE;
        ++counts[size_t(h)];
    }
    if (n <= 0) return MEMO_OK;
    int best = 1;
    // The strict comparison keeps the smaller height on a tie: heights 20, 20, 31, 31 give 20.
    for (int h = 2; h < MEMO_MAX_COORD; ++h)
        if (counts[size_t(h)] > counts[size_t(best)]) best = h;
    *mode = best;
    return MEMO_OK;
}

int string_extract(MEMO_ELEMENT* elements, int n, int /*unused*/, uint16_t* centres, int tolerance) {
    // The roots' boxes grow during joining, so the originals are kept aside, entry 0 included.
    MEMO_ELEMENT* backup = static_cast<MEMO_ELEMENT*>(GR_MALLOC(sizeof(MEMO_ELEMENT) * size_t(n + 1)));
    if (!backup) return MEMO_ERR_BACKUP;
    std::memcpy(backup, elements, sizeof(MEMO_ELEMENT) * size_t(n + 1));

    // Sweep the roots in order, joining every later root close to the growing box of an earlier one,
    // until a sweep joins nothing.
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = 1; i < n; ++i) {
            if (!isRoot(elements, i)) continue;
            MEMO_ELEMENT& a = elements[i];
            // A box that has grown may reach an element already passed over, hence the further
            // sweeps. With tolerance 10, boxes 10 ... 20 and 35 ... 45 join into 10 ... 45, which
            // then reaches up to x 65.
            for (int j = i + 1; j <= n; ++j) {
                if (!isRoot(elements, j) || !expand_merge_check(elements, i, j, tolerance, 1)) continue;
                const MEMO_ELEMENT& b = elements[j];
                // Links lead from a higher number to a lower one, so they form no cycle and the
                // root is the string's lowest number.
                elements[j].string = i;
                a.x1 = std::min(a.x1, b.x1);
                a.y1 = std::min(a.y1, b.y1);
                a.x2 = std::max(a.x2, b.x2);
                a.y2 = std::max(a.y2, b.y2);
                joined = true;
            }
        }
    }
    // A root absorbed later leaves chains such as 5 to 3 to 1, which are shortened here to direct
    // links.
    for (int k = 1; k <= n; ++k) {
        int root = elements[k].string;
        while (!isRoot(elements, root))
            root = elements[root].string;
        elements[k].string = root;
    }
    // Must come before the boxes are restored: only now does the root's box still span the whole
    // string.
    for (int k = 1; k <= n; ++k)
        if (isRoot(elements, k)) centres[k] = uint16_t(midY(elements[k]));
    // Only the coordinates go back; copying whole entries would undo the links just made.
    for (int k = 0; k <= n; ++k) {
        elements[k].x1 = backup[k].x1;
        elements[k].y1 = backup[k].y1;
        elements[k].x2 = backup[k].x2;
        elements[k].y2 = backup[k].y2;
    }
    GR_FREE(backup);
    return MEMO_OK;
}

// Each key is the element's top carried along the slope to x 0, so elements of one skewed line get
// similar keys: slope 100, top 150 and centre 500 give 150 - 50 = 100. xCentres matches the
// records only in their incoming order, so the keys are computed before the sort. Needs at least
// one record.
int ahty_string_chg(MEMO_SORT* records, int count, int32_t slope, int height, const int32_t* xCentres) {
    for (int k = 0; k < count; ++k)
        records[k].key = int32_t(int64_t(records[k].element->y1) - int64_t(slope) * xCentres[k] / 1000);
    heap_sort(0, count - 1, records);
    auto extent = [](const MEMO_SORT& r) { return int64_t(r.element->y2) - int64_t(r.element->y1); };
    // While a band is lower than this it takes the next record even across a gap, so a low element
    // does not become a band alone. Height 40 gives 32.
    const int64_t minBand = 8 * int64_t(height) / 10;
    int64_t top = records[0].key, bottom = top + extent(records[0]);
    int splits = 0;
    for (int k = 1; k < count; ++k) {
        const MEMO_SORT& r = records[k];
        if (r.key < bottom || bottom - top < minBand) {
            bottom = std::max(bottom, r.key + extent(r));
            top = std::min<int64_t>(top, r.key);
            continue;
        }
        // The first record below the band becomes the new root and the whole tail moves to it; a
        // later split moves its own tail again.
        const int32_t root = r.element->number;
        for (int m = k; m < count; ++m)
            records[m].element->string = root;
        top = r.key;
        bottom = top + extent(r);
        ++splits;
    }
    return splits;
}

int ahty_string_chk(MEMO_ELEMENT* elements, int n) {
    if (n <= 0) return 0;
    MEMO_SORT* records = static_cast<MEMO_SORT*>(GR_MALLOC(sizeof(MEMO_SORT) * size_t(n)));
    int32_t* xs = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * size_t(n)));
    int32_t* ys = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * size_t(n)));
    if (!records || !xs || !ys) {
        GR_FREE(records);
        GR_FREE(xs);
        GR_FREE(ys);
        return -1;
    }
    // The string fills the high 16 bits and the top the low ones, so one sort groups the strings
    // and orders each by top: string 3 with top 200 gives 196808.
    for (int k = 1; k <= n; ++k)
        records[k - 1] =
            MEMO_SORT{&elements[k], int32_t((uint32_t(elements[k].string) << 16) | elements[k].y1)};
    heap_sort(0, n - 1, records);

    // Every string, the last one included, in sort order.
    int splits = 0;
    for (int first = 0; first < n;) {
        const int32_t string = records[first].element->string;
        int end = first;
        int top = std::numeric_limits<int>::max(), bottom = 0, tallest = 0;
        for (; end < n && records[end].element->string == string; ++end) {
            const MEMO_ELEMENT& e = *records[end].element;
            xs[end] = midX(e);
            ys[end] = midY(e);
            top = std::min<int>(top, e.y1);
            bottom = std::max<int>(bottom, e.y2);
            tallest = std::max(tallest, int(e.y2) - int(e.y1));
        }
        const int count = end - first;
        if (string != 0 && count >= 5 && 2 * tallest < bottom - top) {
            int32_t slope = 0, intercept = 0;
            yaxbs(count, xs + first, ys + first, tallest, top, bottom, &slope, &intercept);
            // Elements stacked on one x centre have no slope and stay together.
            if (slope != kNoSlope)
                splits += ahty_string_chg(records + first, count, slope, tallest, xs + first);
        }
        first = end;
    }
    GR_FREE(records);
    GR_FREE(xs);
    GR_FREE(ys);
    return splits;
}

// The string link survives, so a root that is set aside remains a root; sort_inner_string skips
// the element because number no longer equals its position. With a stored centre of 100 and limit
// 20, top 105 with height 8 is set aside, while height 20 stays.
void comma_off(MEMO_ELEMENT* elements, int n, const uint16_t* centres, int limit) {
    for (int k = 1; k <= n; ++k) {
        MEMO_ELEMENT& e = elements[k];
        const int root = e.string;
        if (root < 1 || root > n || !isRoot(elements, root)) continue;
        if (centres[root] < e.y1 && height(e) < limit) e.number = 0;
    }
}

int sort_inner_string(MEMO_MEMBER* members, MEMO_STRING* summaries, int* count, const MEMO_ELEMENT* elements,
                      int n) {
    int strings = 0;
    *count = 0;
    // The count rises only after a row is complete, so an error return reports the finished
    // strings.
    for (int root = 1; root <= n; ++root) {
        if (!isRoot(elements, root)) continue;
        if (strings == MEMO_MAX_STRINGS) return MEMO_ERR_STRINGS;
        MEMO_MEMBER* row = members + size_t(strings) * MEMO_MAX_MEMBERS;
        MEMO_STRING& s = summaries[strings];
        s = MEMO_STRING{};
        int m = 0;
        for (int k = 1; k <= n; ++k) {
            const MEMO_ELEMENT& e = elements[k];
            if (e.string != root || e.number != k) continue;
            if (m == MEMO_MAX_MEMBERS) return MEMO_ERR_MEMBERS;
            row[m] = MEMO_MEMBER{midX(e), root, uint16_t(k), 0};
            // The first member sets the box, since a minimum against the zeroed summary would pin
            // x1 and y1 at 0.
            if (m == 0) {
                s.x1 = e.x1, s.y1 = e.y1, s.x2 = e.x2, s.y2 = e.y2;
            } else {
                s.x1 = std::min(s.x1, e.x1), s.y1 = std::min(s.y1, e.y1);
                s.x2 = std::max(s.x2, e.x2), s.y2 = std::max(s.y2, e.y2);
            }
            ++m;
        }
        s.count = uint16_t(m);
        s.judge = MEMO_UNDECIDED;
        *count = ++strings;
    }
    for (int s = 0; s < strings; ++s) {
        MEMO_MEMBER* row = members + size_t(s) * MEMO_MAX_MEMBERS;
        for (int a = 0; a < summaries[s].count; ++a)
            for (int b = a + 1; b < summaries[s].count; ++b)
                if (row[b].xCentre < row[a].xCentre) std::swap(row[a], row[b]);
    }
    return MEMO_OK;
}

// This step only raises strings to regular; the others stay undecided for memo_judge. An error
// returns at once, leaving later strings unexamined.
int string_regularity(const MEMO_MEMBER* members, MEMO_STRING* summaries, int count,
                      const MEMO_ELEMENT* elements, int /*n*/, int mode) {
    uint16_t ys[MEMO_MAX_MEMBERS], bottoms[MEMO_MAX_MEMBERS], heights[MEMO_MAX_MEMBERS],
        pitches[MEMO_MAX_MEMBERS];
    for (int s = 0; s < count; ++s) {
        const int m = summaries[s].count;
        if (m < 5) continue;
        const MEMO_MEMBER* row = members + size_t(s) * MEMO_MAX_MEMBERS;
        // Every value is checked before any is measured.
        for (int k = 0; k < m; ++k) {
            const MEMO_ELEMENT& e = elements[row[k].number];
            if (midX(e) >= MEMO_MAX_COORD || midY(e) >= MEMO_MAX_COORD) return MEMO_ERR_REGULARITY_CENTRE;
            if (e.y2 >= MEMO_MAX_COORD) return MEMO_ERR_REGULARITY_BOTTOM;
            if (height(e) >= MEMO_MAX_COORD) return MEMO_ERR_REGULARITY_HEIGHT;
        }
        for (int k = 0; k + 1 < m; ++k)
            if (row[k + 1].xCentre - row[k].xCentre >= MEMO_MAX_COORD) return MEMO_ERR_REGULARITY_PITCH;

        int used = 0;
        for (int k = 0; k < m; ++k) {
            const MEMO_ELEMENT& e = elements[row[k].number];
            ys[k] = uint16_t(midY(e));
            bottoms[k] = e.y2;
            const int w = width(e);
            int h = height(e);
            // An element more than 3.5 times as wide as high, such as 40 by 10, counts with height
            // 0.
            if (float(w) / float(h) > 3.5f) h = 0;
            // Selects the heights to compare. With mode 40 an element must be wider than 10 or 11
            // ... 20 high, so one 8 wide and 30 high is left out; used may even stay 0.
            if (w > mode / 4 || (h > mode / 4 && h <= mode / 2)) heights[used++] = uint16_t(h);
            if (k + 1 < m) pitches[k] = uint16_t(row[k + 1].xCentre - row[k].xCentre);
        }
        float dy = 0, dm = 0, dh = 0, sh = 0, dp = 0, unused = 0;
        param_variance(ys, m, &dy, &unused, "y centre");
        param_variance(bottoms, m, &dm, &unused, "bottom");
        param_variance(heights, used, &dh, &sh, "height");
        param_variance(pitches, m - 1, &dp, &unused, "pitch");
        // Either centres or bottoms lie level with even pitches and heights, or the heights alone
        // agree closely. The second way needs at least ten selected heights, since param_variance
        // reports spread 100 for fewer.
        if (((dy < 3.0f || dm < 3.0f) && dp < 10.0f && dh < 3.3f) || (sh < 1.0f && dh < 5.0f))
            summaries[s].judge = MEMO_REGULAR;
    }
    return MEMO_OK;
}

int memo_judge(const MEMO_ELEMENT* elements, MEMO_STRING* summaries, int count, const MEMO_MEMBER* members) {
    for (int s = 0; s < count; ++s) {
        if (summaries[s].judge != MEMO_UNDECIDED) continue;
        const MEMO_MEMBER* row = members + size_t(s) * MEMO_MAX_MEMBERS;
        const int m = summaries[s].count;
        int confident = 0;
        for (int k = 0; k < m; ++k)
            if (elements[row[k].number].cand[0].distance < kConfidentDistance) ++confident;
        // Half the members suffice: 3 of 6 make a string regular, 3 of 7 do not. A string left
        // without members becomes irregular.
        summaries[s].judge = m > 0 && 2 * confident >= m ? MEMO_REGULAR : MEMO_IRREGULAR;
    }
    return MEMO_OK;
}

int memo_extract(int n, MEMO_ELEMENT* elements, MEMO_STRING** summaries, int* count) {
    *summaries = nullptr;
    *count = 0;
    // n is itself an index into centres, so it must stay below the table's length; 0 is accepted
    // and yields no strings.
    if (n < 0 || n >= MEMO_MAX_ELEMENTS) return MEMO_ERR_ELEMENTS;
    WorkArea work;
    work.centres = static_cast<uint16_t*>(GR_CALLOC(MEMO_MAX_ELEMENTS, sizeof(uint16_t)));
    work.members = static_cast<MEMO_MEMBER*>(
        GR_CALLOC(size_t(MEMO_MAX_STRINGS) * MEMO_MAX_MEMBERS, sizeof(MEMO_MEMBER)));
    work.strings = static_cast<MEMO_STRING*>(GR_CALLOC(MEMO_MAX_STRINGS, sizeof(MEMO_STRING)));
    if (!work.centres || !work.members || !work.strings) return MEMO_ERR_MEMORY;

    int mode = 0;
    int rc = calc_rect_mode(elements, n, &mode);
    if (rc != MEMO_OK) return rc;
    // expand_merge_check doubles the tolerance, so with mode 40 facing edges up to 40 apart in x
    // still join.
    rc = string_extract(elements, n, 0, work.centres, mode / 2);
    if (rc != MEMO_OK) return rc;
    // Splitting must precede comma_off, because a new root is taken from number, which comma_off
    // clears.
    if (ahty_string_chk(elements, n) < 0) return MEMO_ERR_MEMORY;
    comma_off(elements, n, work.centres, mode / 2);
    int strings = 0;
    rc = sort_inner_string(work.members, work.strings, &strings, elements, n);
    if (rc != MEMO_OK) return rc;
    rc = string_regularity(work.members, work.strings, strings, elements, n, mode);
    // After an error the strings not reached keep MEMO_UNDECIDED and go out together with the
    // error code.
    if (rc == MEMO_OK) memo_judge(elements, work.strings, strings, work.members);

    if (strings > 0) {
        MEMO_STRING* out = static_cast<MEMO_STRING*>(GR_MALLOC(sizeof(MEMO_STRING) * size_t(strings)));
        // Without the result the caller would read the field as holding no strings: a failure.
        if (!out) return MEMO_ERR_MEMORY;
        std::memcpy(out, work.strings, sizeof(MEMO_STRING) * size_t(strings));
        *summaries = out;
        *count = strings;
    }
    return rc;
}

} // extern "C"
