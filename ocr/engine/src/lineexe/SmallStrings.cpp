// Short strings (a dot, an accent, the loose stroke of a character) merged with the strings stacked
// next to them, when recognition says the combined pieces are characters.
#include "glyphread/Memory.h"
#include "lineexe/LineSearch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kShortString = 5;         // strings with fewer rectangles are short
constexpr int kUnrecognised = 10000;    // distance of a piece the classifier did not take
constexpr uint32_t kAllKinds = 0x1FFFF; // every category and character kind

int16_t s16(int v) {
    return static_cast<int16_t>(v);
}

// Start and end (inclusive) of a string on the stacking axis and on the reading axis.
struct Axes {
    // True for direction 2, where text reads from top to bottom and the strings therefore stack
    // along x; otherwise they stack along y.
    bool vertical;
    int stackStart(const TEXT_LINE& l) const { return vertical ? l.left : l.top; }
    int stackEnd(const TEXT_LINE& l) const { return vertical ? l.right : l.bottom; }
    int readStart(const TEXT_LINE& l) const { return vertical ? l.top : l.left; }
    int readEnd(const TEXT_LINE& l) const { return vertical ? l.bottom : l.right; }
    // Both ends are inclusive, hence the 1: a string from 10 to 19 is 10 thick.
    int thickness(const TEXT_LINE& l) const { return stackEnd(l) - stackStart(l) + 1; }
};

// Only the box grows; the rectangles, count and links of the first string stay as they are.
void unite(TEXT_LINE& box, const TEXT_LINE& other) {
    box.left = std::min(box.left, other.left);
    box.top = std::min(box.top, other.top);
    box.right = std::max(box.right, other.right);
    box.bottom = std::max(box.bottom, other.bottom);
}

// First code and distance of one rectangle (relative to the area's byte-aligned origin) recognised as
// a single character; distance kUnrecognised when the classifier refuses it. 0 or the error word.
uint32_t recognise(const StringImage& request, int x, int y, int width, int height, uint16_t* code,
                   int* distance) {
    VUMOOCR_IMAGE image = request.image;
    // Rectangles are measured from the byte boundary at or before the area's left edge. With a
    // left edge of 21 the origin is 16, so a rectangle at x 5 starts at image column 21.
    const int x0 = request.image.area.left & ~7, y0 = request.image.area.top;
    image.area = {static_cast<uint16_t>(x + x0), static_cast<uint16_t>(y + y0),
                  static_cast<uint16_t>(x + width - 1 + x0), static_cast<uint16_t>(y + height - 1 + y0)};
    // Changed in a copy, since the same request is read again for the next rectangle.
    VUMOOCR_PARAM param = request.param;
    // Every category and kind; the request's matching options stay.
    param.category = (param.category & 0xFFF00000u) | kAllKinds;
    VUMOOCR_CAND cands[kLineCandidates] = {};
    VUMOOCR_ONECHAR result{kLineCandidates, cands, 0, {}, {}};
    *code = 0;
    *distance = kUnrecognised;
    const uint32_t rc = vumo_ocr_char_1(nullptr, &result, image, param);
    // Any of these bits counts as a refusal and not as a failure: the caller sees success with the
    // distance still at kUnrecognised. Other nonzero results are passed up and end the whole
    // merge.
    if (rc & (0x1 | 0x2 | 0x8)) return 0;
    if (rc != 0) return rc;
    if (result.count <= 0) return 0;
    *code = cands[0].code;
    *distance = cands[0].distance;
    return 0;
}

// Characters drawn in separate pieces: their combination is taken whatever the pieces score.
bool piecedCharacter(uint16_t code) {
    return code == 0x69 || code == 0x6A || code == 0x8289 || code == 0x828A || code == 0x9569;
}

// The group's strings made into one: the survivor's record with the union box, all rectangles in
// merge order and the stacked ones integrated. false when memory runs out.
bool mergeStrings(const TEXT_LINE* strings, const int32_t* merged, int mergedCount, int survivor,
                  TEXT_LINE* out) {
    *out = strings[survivor];
    // The record starts as the survivor's and its box then takes in each merged string, so the
    // order of the merged list does not affect the box.
    int total = 0;
    for (int k = 0; k < mergedCount; ++k) {
        total += strings[merged[k]].count;
        unite(*out, strings[merged[k]]);
    }
    // At least one element is requested, so that a null result can only mean that memory ran out.
    auto* rects =
        static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(std::max(total, 1)), sizeof(RECT_NODE)));
    if (!rects) return false;
    int n = 0;
    for (int k = 0; k < mergedCount; ++k) {
        const TEXT_LINE& s = strings[merged[k]];
        for (int r = 0; r < s.count; ++r)
            rects[n++] = s.rects[r];
    }
    // The copied nodes still point into the arrays they came from, which are released later; the
    // links are rebuilt to stay inside the new array.
    for (int r = 0; r < n; ++r) {
        rects[r].next = r + 1 < n ? &rects[r + 1] : nullptr;
        rects[r].prev = r > 0 ? &rects[r - 1] : nullptr;
    }
    out->rects = rects;
    out->count = s16(n);
    out->number = strings[survivor].number;
    // On failure the new array is released here and the pointer cleared, which leaves the caller
    // nothing to free.
    if (up_down_rect_integ(out) != 0) {
        GR_FREE(out->rects);
        out->rects = nullptr;
        return false;
    }
    return true;
}

// Arrays of rectangles: those made here, and those no string uses any more.
struct RectArrays {
    RECT_NODE** made = nullptr;
    RECT_NODE** retired = nullptr;
    int madeCount = 0, retiredCount = 0;
    // Each merge of k strings retires k arrays, makes one and lowers the number of live strings by
    // k - 1. With n strings there are thus at most n - 1 merges and fewer than 2n retired arrays.
    // Three strings merged in two steps retire 4 arrays and make 2.
    bool reserve(int n) {
        made = static_cast<RECT_NODE**>(GR_MALLOC(sizeof(RECT_NODE*) * static_cast<size_t>(n)));
        retired = static_cast<RECT_NODE**>(GR_MALLOC(sizeof(RECT_NODE*) * static_cast<size_t>(n) * 2));
        return made && retired;
    }
    // Keeps the caller's arrays: only the ones made here are released.
    void discard() {
        for (int i = 0; i < madeCount; ++i)
            GR_FREE(made[i]);
        madeCount = 0;
    }
    void releaseRetired() {
        for (int i = 0; i < retiredCount; ++i)
            GR_FREE(retired[i]);
        retiredCount = 0;
    }
    // Frees the two lists only. The arrays they name belong to the strings unless discard or
    // releaseRetired has dealt with them.
    ~RectArrays() {
        GR_FREE(made);
        GR_FREE(retired);
    }
};

} // namespace

extern "C" {

// Sorts the parts by their start on the reading axis (y for direction 2, else x) and sweeps once,
// joining parts whose extents overlap there. Each part lands in exactly one combined entry, even
// when it stands alone, and the entry lists indices into the input array. Returns 0 or 1 for no
// memory; a result must be released with free_integ_combined.
int up_down_rect_integ_out(const IntegPart* parts, int count, int direction, int* outCount,
                           IntegCombined** out) {
    *outCount = 0;
    *out = nullptr;
    if (count <= 0) return 0;
    const bool byY = direction == 2;
    auto* order = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * static_cast<size_t>(count)));
    auto* combined =
        static_cast<IntegCombined*>(GR_CALLOC(static_cast<size_t>(count), sizeof(IntegCombined)));
    if (!order || !combined) {
        GR_FREE(order);
        GR_FREE(combined);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        order[i] = i;
    auto start = [&](int i) { return byY ? parts[i].y : parts[i].x; };
    // Stable, so parts with equal starts keep their input order.
    std::stable_sort(order, order + count, [&](int a, int b) { return start(a) < start(b); });
    int n = 0;
    for (int i = 0; i < count;) {
        const IntegPart& head = parts[order[i]];
        int x1 = head.x, y1 = head.y, x2 = head.x + head.width - 1, y2 = head.y + head.height - 1;
        int j = i + 1;
        // The end moves outwards as parts join, so a chain can link parts that do not overlap
        // directly. A part 5 wide at x 10 ends at 14: one starting at 14 joins it, one starting at
        // 15 opens a new entry.
        for (; j < count && start(order[j]) <= (byY ? y2 : x2); ++j) {
            const IntegPart& p = parts[order[j]];
            x1 = std::min<int>(x1, p.x);
            y1 = std::min<int>(y1, p.y);
            x2 = std::max(x2, p.x + p.width - 1);
            y2 = std::max(y2, p.y + p.height - 1);
        }
        IntegCombined& c = combined[n++];
        c = {s16(x1), s16(y1), s16(x2 - x1 + 1), s16(y2 - y1 + 1), j - i, nullptr};
        c.parts = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * static_cast<size_t>(j - i)));
        if (!c.parts) {
            // The entry being built is already counted in n; its null parts pointer is passed to
            // GR_FREE with the others.
            free_integ_combined(combined, n);
            GR_FREE(order);
            return 1;
        }
        std::memcpy(c.parts, order + i, sizeof(int32_t) * static_cast<size_t>(j - i));
        i = j;
    }
    GR_FREE(order);
    *out = combined;
    *outCount = n;
    return 0;
}

void free_integ_combined(IntegCombined* combined, int count) {
    if (!combined) return;
    for (int i = 0; i < count; ++i)
        GR_FREE(combined[i].parts);
    GR_FREE(combined);
}

// Flattens the group's rectangles into one list, joins those that overlap on the reading axis and
// asks the classifier whether a join across strings is a better character than its pieces. The
// answer is left in the request: merged, mergedCount, mergedStrings and mergedLine, whose
// rectangle array passes to the caller. mergedStrings must have room for groupSize indices and the
// group may not be empty. Returns 0 also when nothing merges.
int check_integ_string(const TEXT_LINE* strings, const int* group, int groupSize, const int*, int,
                       int* survivor, StringImage* request) {
    request->merged = 0;
    request->mergedCount = 0;
    std::memset(&request->mergedLine, 0, sizeof request->mergedLine);
    *survivor = group[0];
    int partCount = 0;
    for (int g = 0; g < groupSize; ++g)
        partCount += strings[group[g]].count;
    if (partCount <= 0) return 0;
    auto* parts = static_cast<IntegPart*>(GR_CALLOC(static_cast<size_t>(partCount), sizeof(IntegPart)));
    if (!parts) return 1;
    int n = 0;
    for (int g = 0; g < groupSize; ++g) {
        const TEXT_LINE& s = strings[group[g]];
        for (int r = 0; r < s.count; ++r, ++n) {
            const RECT_NODE& rect = s.rects[r];
            // Position in the string, index of the string, then the next and previous part, with
            // -1 at either end of the list.
            parts[n] = {s16(r),     s16(group[g]), s16(n + 1 < partCount ? n + 1 : -1),
                        s16(n - 1), rect.x,        rect.y,
                        rect.width, rect.height};
        }
    }
    IntegCombined* combined = nullptr;
    int combinedCount = 0;
    if (up_down_rect_integ_out(parts, partCount, strings[group[0]].direction, &combinedCount, &combined) !=
        0) {
        GR_FREE(parts);
        return 1;
    }
    // Written straight into the caller's buffer, which the caller reads back after a merge.
    int32_t* taken = request->mergedStrings;
    int takenCount = 0;
    uint32_t error = 0;
    for (int c = 0; c < combinedCount && error == 0; ++c) {
        const IntegCombined& box = combined[c];
        // A rectangle of one string's pieces alone merges nothing.
        bool severalStrings = false;
        for (int k = 1; k < box.partCount; ++k)
            severalStrings |= parts[box.parts[k]].stringIndex != parts[box.parts[0]].stringIndex;
        if (!severalStrings) continue;
        uint16_t code = 0;
        int d1 = 0;
        if ((error = recognise(*request, box.x, box.y, box.width, box.height, &code, &d1)) != 0) break;
        bool accept = piecedCharacter(code);
        if (!accept) {
            // Smaller distances are better. The combination wins when the mean distance of the
            // recognised pieces is above its own, compared without a division: pieces at 400 and
            // 600 give 1000, which beats 2 * 450 but not 2 * 500. Refused pieces are left out of
            // the mean, and if none is recognised any distance from 1 to 9999 is enough.
            long sum = 0;
            int counted = 0;
            for (int k = 0; k < box.partCount && error == 0; ++k) {
                const IntegPart& p = parts[box.parts[k]];
                uint16_t partCode = 0;
                int d = 0;
                error = recognise(*request, p.x, p.y, p.width, p.height, &partCode, &d);
                if (d < kUnrecognised) sum += d, ++counted;
            }
            if (error != 0) break;
            accept =
                d1 >= 1 && d1 <= kUnrecognised - 1 && (counted == 0 || sum > static_cast<long>(counted) * d1);
        }
        if (!accept) continue;
        // One accepted combination brings in the whole strings it touches. All accepted
        // combinations of a group share this list, so a join of strings 1 and 2 and another of 3
        // and 4 yield a single string made of the four.
        for (int k = 0; k < box.partCount; ++k) {
            const int owner = parts[box.parts[k]].stringIndex;
            if (std::find(taken, taken + takenCount, owner) == taken + takenCount)
                taken[takenCount++] = owner;
        }
        request->merged = 1;
    }
    free_integ_combined(combined, combinedCount);
    GR_FREE(parts);
    if (error != 0) {
        // An earlier combination may already have set the flag, while mergedLine has not been
        // built.
        request->merged = 0;
        return static_cast<int>(error);
    }
    if (!request->merged) return 0;
    // The string with the most rectangles lends its record; on a tie the one taken first stays.
    int best = taken[0];
    for (int k = 1; k < takenCount; ++k)
        if (strings[taken[k]].count > strings[best].count) best = taken[k];
    if (!mergeStrings(strings, taken, takenCount, best, &request->mergedLine)) {
        request->merged = 0;
        return 1;
    }
    request->mergedCount = takenCount;
    *survivor = best;
    return 0;
}

// Tries each short string with its neighbours, first those before it on the stacking axis and then
// those after it. All merging happens on a copy, and the caller's array is replaced only at the
// end, so an error leaves its boxes and rectangles as they were; just the numbers are rewritten.
// The line array and the rectangle arrays must come from the GR allocator, because merged ones are
// freed here.
int integ_small_strings(TEXT_LINE** strings, int* count, int height, int width, int direction,
                        StringImage* request) {
    const int n = *count;
    TEXT_LINE* lines = *strings;
    if (n <= 0 || !lines) return 0;
    int shortCount = 0, total = 0;
    for (int i = 0; i < n; ++i) {
        // Replaces whatever number came in, since the field later carries the mark
        // kStringMergedAway.
        lines[i].number = i;
        shortCount += lines[i].count < kShortString ? 1 : 0;
        total += lines[i].count;
    }
    if (shortCount == 0) return 0;

    const Axes axes{direction == 2};
    // Limit for the extent of a combined character on the stacking axis. In small areas the other
    // dimension may raise it: for horizontal text with height 40 and width 48, across is 52, used
    // when there are at most 30 rectangles.
    int reach = axes.vertical ? width : height;
    const int across = static_cast<int>(1.1 * (axes.vertical ? height : width));
    if (across > reach && total <= 30) reach = across;

    auto* work = static_cast<TEXT_LINE*>(GR_MALLOC(sizeof(TEXT_LINE) * static_cast<size_t>(n)));
    auto* shortList = static_cast<int*>(GR_MALLOC(sizeof(int) * static_cast<size_t>(shortCount)));
    auto* inShort = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(n), 1));
    auto* sorted = static_cast<int*>(GR_MALLOC(sizeof(int) * static_cast<size_t>(n)));
    auto* group = static_cast<int*>(GR_MALLOC(sizeof(int) * static_cast<size_t>(n)));
    auto* taken = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * static_cast<size_t>(n)));
    RectArrays arrays;
    auto release = [&] {
        GR_FREE(work);
        GR_FREE(shortList);
        GR_FREE(inShort);
        GR_FREE(sorted);
        GR_FREE(group);
        GR_FREE(taken);
    };
    if (!work || !shortList || !inShort || !sorted || !group || !taken || !arrays.reserve(n)) {
        release();
        return 1;
    }
    // The copied records share their rectangle arrays with the caller's, so no array may be freed
    // before the outcome is settled.
    std::memcpy(work, lines, sizeof(TEXT_LINE) * static_cast<size_t>(n));
    for (int i = 0, k = 0; i < n; ++i) {
        sorted[i] = i;
        if (lines[i].count < kShortString) shortList[k++] = i, inShort[i] = 1;
    }
    int (*order)(const void*, const void*) = axes.vertical ? sort_string_area_x : sort_string_area_y;
    // Sorted once, before any merge; a survivor keeps its place although its box has grown.
    std::stable_sort(sorted, sorted + n, [&](int a, int b) { return order(&work[a], &work[b]) < 0; });
    auto gone = [&](int i) { return work[i].number == kStringMergedAway; };

    bool anyMerged = false;
    // Runs one group through the check and applies a merge. 0 or an error.
    auto tryGroup = [&](int groupSize) -> int {
        if (groupSize < 2) return 0;
        int survivor = 0;
        request->mergedStrings = taken;
        if (int rc = check_integ_string(work, group, groupSize, shortList, shortCount, &survivor, request))
            return rc;
        if (!request->merged) return 0;
        for (int k = 0; k < request->mergedCount; ++k) {
            const int m = taken[k];
            // The survivor's old array is retired as well, because the merged line holds copies of
            // all rectangles.
            arrays.retired[arrays.retiredCount++] = work[m].rects;
            if (m != survivor) {
                work[m].number = kStringMergedAway;
                inShort[m] = 0;
            }
        }
        work[survivor] = request->mergedLine;
        work[survivor].next = nullptr;
        arrays.made[arrays.madeCount++] = work[survivor].rects;
        // Having reached five rectangles, the string no longer starts a search of its own.
        if (work[survivor].count >= kShortString) inShort[survivor] = 0;
        anyMerged = true;
        return 0;
    };

    int rc = 0;
    for (int q = 0; q < shortCount && rc == 0; ++q) {
        const int s = shortList[q];
        // An earlier round may have merged this string away or made it long enough.
        if (!inShort[s] || gone(s)) continue;
        // Grows with each candidate accepted and is kept for the second scan, whereas t0 stays the
        // thickness at the start.
        TEXT_LINE box = work[s];
        const int t0 = axes.thickness(work[s]);
        const int pos = static_cast<int>(std::find(sorted, sorted + n, s) - sorted);
        // Looks at one candidate; false stops the scan.
        auto consider = [&](int c, bool backward, int& groupSize) {
            if (gone(c) || c == s) return true;
            const TEXT_LINE& cand = work[c];
            // Largest gap allowed: the thinner string's thickness, but at least a third of the
            // reach. With reach 60, a dot 6 thick beside a string 40 thick gets 20 and not 6.
            const int t = std::max(std::min(t0, axes.thickness(cand)), reach / 3);
            const int bs = axes.stackStart(box), be = axes.stackEnd(box);
            const int cs = axes.stackStart(cand), ce = axes.stackEnd(cand);
            // Measured between inclusive ends, so touching strings have a gap of 1 and overlapping
            // ones 0 or less, which does not count as adjacent.
            const int gap = backward ? bs - ce : cs - be;
            const int span = std::max(be, ce) - std::min(bs, cs) + 1;
            const bool adjacent = gap > 0 && gap <= t && span < reach;
            if (!adjacent) {
                // Extent from the box's far end to the candidate's. The scan stops only when the
                // starts are at least t apart and this extent is outside 1 to reach; a nearer
                // misfit is just skipped. With reach 60 and t 20, a box at 0 to 9 and a candidate
                // at 55 to 80 stop a forward scan.
                const int reachBack = backward ? be - cs : ce - bs;
                return !(std::abs(bs - cs) >= t && !(reachBack > 0 && reachBack <= reach));
            }
            // Neighbours must also share some stretch of the reading axis; one that does not is
            // passed over and the scan goes on.
            if (axes.readStart(cand) <= axes.readEnd(box) && axes.readStart(box) <= axes.readEnd(cand)) {
                group[groupSize++] = c;
                unite(box, cand);
            }
            return true;
        };
        int groupSize = 0;
        group[groupSize++] = s;
        for (int p = pos - 1; p >= 0 && consider(sorted[p], true, groupSize); --p) {
        }
        if ((rc = tryGroup(groupSize)) != 0) break;
        groupSize = 0;
        // If the first group merged this string into another, its rectangles already belong to the
        // survivor and must not enter a group twice.
        if (!gone(s)) group[groupSize++] = s;
        for (int p = pos + 1; p < n && consider(sorted[p], false, groupSize); ++p) {
        }
        rc = tryGroup(groupSize);
    }
    if (rc != 0) {
        // Releases just the merged arrays; the caller's strings still use the originals.
        arrays.discard();
        release();
        return rc;
    }
    if (!anyMerged) {
        release();
        return 0;
    }
    int kept = 0;
    for (int i = 0; i < n; ++i)
        kept += gone(i) ? 0 : 1;
    auto* fresh =
        static_cast<TEXT_LINE*>(GR_CALLOC(static_cast<size_t>(std::max(kept, 1)), sizeof(TEXT_LINE)));
    if (!fresh) {
        arrays.discard();
        release();
        return 1;
    }
    // Survivors keep their original order, not the sorted one, and get consecutive numbers and
    // links into the new array.
    for (int i = 0, k = 0; i < n; ++i) {
        if (gone(i)) continue;
        fresh[k] = work[i];
        fresh[k].number = k;
        fresh[k].next = k + 1 < kept ? &fresh[k + 1] : nullptr;
        ++k;
    }
    // The arrays of every string that went into a merge, merged strings made here included; a merged
    // string that survived holds a newer array.
    for (int i = 0; i < arrays.retiredCount; ++i)
        for (int k = 0; k < kept; ++k)
            if (fresh[k].rects == arrays.retired[i]) arrays.retired[i] = nullptr;
    arrays.releaseRetired();
    // Only the records go; the remaining rectangle arrays now belong to the new ones.
    GR_FREE(lines);
    *strings = fresh;
    *count = kept;
    release();
    return 0;
}

} // extern "C"
