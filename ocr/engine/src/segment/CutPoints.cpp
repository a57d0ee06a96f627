/*
 * Finds the rectangles of a text line that are too long for the character size and proposes cut
 * positions within them. The keep functions spread the line's rectangles over parallel arrays, and
 * the select functions report long ones by the same list index. With that index, those arrays and
 * the rectangle's projection profile, cutPoints narrows the rectangle from both ends, cutting each
 * time at the lower of two projection minima. One implementation serves both directions, with the
 * axes swapped for horizontal lines.
 */
#include "segment/CutPoints.h"

#include <algorithm>

namespace {

// Stands in for a projection value when a search has no room. It loses the comparison only against
// real values below 1000.
constexpr int32_t kNoWindow = 1000;

struct Found {
    int32_t pos;   // relative to the rectangle's start
    int32_t value; // projection value there
};

// The rectangle's profile; bins past its length read as the caller's cleared array (0).
struct Profile {
    const uint16_t* hist;
    int32_t length;
    int32_t at(int32_t i) const { return i >= 0 && i < length ? hist[i] : 0; }
};

// Smallest of the five bins from `start`, then widened backwards and forwards by at most `steps`
// bins each while the profile keeps falling.
Found scanWindow(const Profile& h, int32_t start, int32_t steps, bool widenBack) {
    // Comparisons are strict, so among equal bins the first wins: 3, 2, 2, 4, 5 gives the second
    // bin.
    Found best{start, h.at(start)};
    for (int32_t i = start + 1; i <= start + 4; ++i)
        if (h.at(i) < best.value) best = {i, h.at(i)};
    // Going backwards makes sense only if the minimum is still the first bin, since the profile
    // may keep falling before it.
    if (widenBack && best.value == h.at(start)) {
        for (int32_t i = start - 1, n = 0; n < steps && i >= 0 && h.at(i) < best.value; --i, ++n)
            best = {i, h.at(i)};
    }
    return best;
}

// Looks for a cut about one character size after e, the start of the current character. With size
// 40 and e at the rectangle's start, the window is bins 38..42. Positions are relative to r0,
// while e, top and bottom are line coordinates.
Found searchForward(const Profile& h, int32_t r0, int32_t e, int32_t top, int32_t bottom, int32_t s) {
    const int32_t start = std::max({e - r0 + 1, e - r0 + s - 2, 0});
    if (top - r0 + 1 >= start) return {start, kNoWindow};
    const int32_t w = 5 * s / 77;
    const bool small = s < 16;
    Found best = scanWindow(h, start, w, !small && top - r0 + 1 + w < start);
    // Continues past the window only if its last bin is as low as the minimum, and only away from
    // the rectangle's end.
    if (best.value == h.at(start + 4) && !small && start + 4 < (bottom - r0) - w + 1) {
        for (int32_t i = start + 5, n = 0; n < w && h.at(i) < best.value; ++i, ++n)
            best = {i, h.at(i)};
    }
    return best;
}

// Looks for a cut about one character size before bottom. For size 40 and bottom at bin 99 the
// window is 57..61, and a cut at 59 leaves exactly 40 bins behind it.
Found searchBackward(const Profile& h, int32_t r0, int32_t top, int32_t bottom, int32_t s) {
    const int32_t m0 = bottom - r0 - s - 2;
    const int32_t m = m0 >= 1 ? m0 : 0;
    const int32_t start = top - r0 < m ? m : top - r0 + 1;
    if (bottom - r0 < start) return {start, kNoWindow};
    // The reach shrinks as the size grows, opposite to the forward search: size 40 gives 9 here
    // and 2 there.
    const int32_t w = s > 0 ? 385 / s : 0;
    Found best = scanWindow(h, start, w, top - r0 + w + 1 < start);
    if (best.value == h.at(start + 4) && start + 4 < (bottom - r0) - w + 1 && w != 0) {
        for (int32_t i = start + 5, n = 0; n < w && h.at(i) < best.value; ++i, ++n)
            best = {i, h.at(i)};
    }
    return best;
}

// The list carries its length in entry 0, with the positions following it.
bool isKnownStart(const int16_t* known, int32_t position) {
    if (!known || known[0] <= 0) return false;
    const int16_t* last = known + 1 + known[0];
    return std::find(known + 1, last, position) != last;
}

// Writes the cuts of rectangle k and returns their number, at most kMaxSepPoints, which points
// must be able to hold. Cuts come in the order found, from either end, so they are not sorted by
// position.
int32_t cutPoints(const TEXT_LINE* line, const uint16_t* hist, SepPoint* points, int32_t k, int32_t s,
                  const int16_t* end, const int16_t* crossStart, const int16_t* length,
                  const int16_t* crossEnd, const int16_t* known, bool vertical) {
    if (!line || !hist || !points || k < 0) return 0;
    auto start = [&](int32_t j) { return static_cast<int16_t>(end[j] - length[j] + 1); };
    int32_t e = 0;
    if (k == 0) {
        e = line->rects ? (vertical ? line->rects->y : line->rects->x) : start(0);
    } else if (k == 1) {
        // If neither test holds, the previous rectangle is taken as the front part of the same
        // character and e moves back to its start. For size 40, starts at 100 and 110 are closer
        // than 19, so without a known start or a cross offset e becomes 100.
        const bool own = start(1) - start(0) >= s / 2 - 1 || isKnownStart(known, start(0)) ||
                         (crossStart[0] - crossStart[1] >= s / 4 && crossEnd[1] - crossEnd[0] <= s / 5);
        e = own ? start(1) : start(0);
    } else {
        const bool own =
            start(k) - end[k - 2] >= s / 2 ||
            (crossStart[k - 1] - crossStart[k] >= s / 4 && crossEnd[k] - crossEnd[k - 1] <= s / 5) ||
            isKnownStart(known, start(k - 1)) || end[k - 1] - start(k - 2) + 1 <= 3 * s / 4;
        e = own ? start(k) : start(k - 1);
    }
    // A piece up to a quarter over the size stays whole: with size 40, anything up to 50 is not
    // cut.
    const int32_t f = s + s / 4;
    if (length[k] <= f) return 0;
    const int32_t r0 = start(k);
    const Profile h{hist, length[k]};
    int32_t top = r0;
    int32_t bottom = end[k];
    int32_t remaining = length[k];
    // Every search narrows the interval; the bound only guards a profile that keeps repeating.
    int32_t guard = length[k] + 2 * kMaxSepPoints;
    int32_t i = 0;
    while (i < kMaxSepPoints && guard-- > 0) {
        const Found fw = searchForward(h, r0, e, top, bottom, s);
        const Found bw = searchBackward(h, r0, top, bottom, s);
        int32_t t = 0;
        int32_t value = 0;
        // On equal values the backward cut is taken.
        if (fw.value < bw.value) {
            t = r0 + fw.pos;
            value = fw.value;
            // A forward cut removes top..t from the front, and the next character starts right
            // after it.
            remaining -= t - top + 1;
            top = t + 1;
            e = t + 1;
        } else {
            t = r0 + bw.pos;
            value = bw.value;
            // A backward cut keeps top..t - 1, so the remainder is computed afresh from the cut
            // position.
            remaining = t - top;
            bottom = t - 1;
        }
        const int32_t previous = i > 0 ? (vertical ? points[i - 1].b : points[i - 1].a) : -1;
        const auto pos16 = static_cast<int16_t>(t);
        const auto val16 = static_cast<int16_t>(value);
        // Vertical lines store the value in a and the position in b, horizontal ones the reverse;
        // the lookup of the previous point depends on the same layout.
        points[i] = vertical ? SepPoint{val16, pos16} : SepPoint{pos16, val16};
        // A cut equal to the previous one does not advance i, so the next round overwrites it and
        // the count excludes it.
        if (i == 0 || t != previous) {
            if (remaining <= f) return i + 1;
            ++i;
        } else if (remaining <= f) {
            return i;
        }
    }
    return i;
}

// Writes four box values per long rectangle, with inclusive ends, and its index in the line's
// list. The index also counts skipped rectangles, which keeps it in step with the arrays of
// keepLine.
template <bool Vertical>
int32_t selectLong(const TEXT_LINE* line, int32_t s, int16_t* boxes, int16_t* indexes) {
    if (!line) return 0;
    int32_t n = 0;
    int16_t index = 0;
    for (const RECT_NODE* r = line->rects; r; r = r->next, ++index) {
        bool longRect = false;
        // For size 40 a vertical line needs a height above 50 and a width above 13, a horizontal
        // one a width above 60 and a height of at least 14. The zero width test has to stand
        // before the division.
        if (Vertical)
            longRect =
                r->height > s + s / 4 && r->width != 0 &&
                static_cast<double>(static_cast<float>(r->height) / static_cast<float>(r->width)) > 1.15 &&
                r->width > s / 3;
        else
            longRect = 2 * r->width > 3 * s && 2 * r->width > 3 * r->height && 3 * r->height > s;
        if (!longRect) continue;
        boxes[4 * n] = r->x;
        boxes[4 * n + 1] = r->y;
        boxes[4 * n + 2] = static_cast<int16_t>(r->x + r->width - 1);
        boxes[4 * n + 3] = static_cast<int16_t>(r->y + r->height - 1);
        indexes[n++] = index;
    }
    return n;
}

// Stores each rectangle's inclusive end and length along the line, and its extent across it. The
// arrays need one entry per rectangle; a null line writes nothing.
template <bool Vertical>
void keepLine(const TEXT_LINE* line, int16_t* end, int16_t* crossStart, int16_t* length, int16_t* crossEnd) {
    int32_t k = 0;
    for (const RECT_NODE* r = line ? line->rects : nullptr; r; r = r->next, ++k) {
        end[k] = static_cast<int16_t>(Vertical ? r->y + r->height - 1 : r->x + r->width - 1);
        crossStart[k] = Vertical ? r->x : r->y;
        length[k] = Vertical ? r->height : r->width;
        crossEnd[k] = static_cast<int16_t>(Vertical ? r->x + r->width - 1 : r->y + r->height - 1);
    }
}

} // namespace

extern "C" {

int32_t select_long_rect(const TEXT_LINE* line, int32_t size, int16_t* boxes, int16_t* indexes) {
    return selectLong<true>(line, size, boxes, indexes);
}
int32_t select_long_rect_H(const TEXT_LINE* line, int32_t size, int16_t* boxes, int16_t* indexes) {
    return selectLong<false>(line, size, boxes, indexes);
}
void keep_lower_line(const TEXT_LINE* line, int16_t* end, int16_t* crossStart, int16_t* length,
                     int16_t* crossEnd) {
    keepLine<true>(line, end, crossStart, length, crossEnd);
}
void keep_left_line(const TEXT_LINE* line, int16_t* end, int16_t* crossStart, int16_t* length,
                    int16_t* crossEnd) {
    keepLine<false>(line, end, crossStart, length, crossEnd);
}

int32_t discv_sep_point1(const TEXT_LINE* line, const uint16_t* hist, SepPoint* points, int32_t index,
                         int32_t size, int32_t /*rectCount*/, const int16_t* end, const int16_t* crossStart,
                         const int16_t* length, const int16_t* crossEnd, const int16_t* knownStarts) {
    return cutPoints(line, hist, points, index, size, end, crossStart, length, crossEnd, knownStarts, true);
}
int32_t discv_sep_point1_H(const TEXT_LINE* line, const uint16_t* hist, SepPoint* points, int32_t index,
                           int32_t size, int32_t /*rectCount*/, const int16_t* end, const int16_t* crossStart,
                           const int16_t* length, const int16_t* crossEnd, const int16_t* knownStarts) {
    return cutPoints(line, hist, points, index, size, end, crossStart, length, crossEnd, knownStarts, false);
}
}
