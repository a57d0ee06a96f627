// Slant of an area's text lines from the corners of their character boxes, merging of lines along
// that slant and of small pieces inside a line, underline boxes, cutting links of oversized boxes,
// and the removal of lines too small to be text.
#include "lineexe/Slant.h"

#include "api/EngineParams.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kHalfPi = 1.57079632675;
constexpr float kQuarterPi = 0.7853982f;
constexpr float kPi = 3.1415927f;
using glyphread::lineexe::kLineDropped;
// Absorbed lines carry the same mark that dropMarkedLines removes, so one call to it compacts the
// list after a pass.
constexpr int32_t kAbsorbed = kLineDropped;

// Narrows without a range check, so coordinates and counts passed in must fit 16 bits.
int16_t s16(int v) {
    return static_cast<int16_t>(v);
}

// Absorbs line m into line l: one rectangle array of l's rectangles followed by m's.
bool absorb(TEXT_LINE& l, TEXT_LINE& m) {
    const int n = l.count + m.count;
    auto* rects = static_cast<RECT_NODE*>(GR_MALLOC(sizeof(RECT_NODE) * static_cast<size_t>(std::max(n, 1))));
    // Nothing has been changed or freed yet, so a failed allocation leaves both lines as they
    // were.
    if (!rects) return false;
    if (l.count > 0) std::memcpy(rects, l.rects, sizeof(RECT_NODE) * static_cast<size_t>(l.count));
    if (m.count > 0) std::memcpy(rects + l.count, m.rects, sizeof(RECT_NODE) * static_cast<size_t>(m.count));
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int k = 0; k < n; ++k) {
        RECT_NODE& r = rects[k];
        // The copied links still point into the two old arrays, which are freed below, so they are
        // rebuilt for the new one.
        r.next = k + 1 < n ? &rects[k + 1] : nullptr;
        r.prev = k > 0 ? &rects[k - 1] : nullptr;
        x1 = k == 0 ? r.x : std::min<int>(x1, r.x);
        y1 = k == 0 ? r.y : std::min<int>(y1, r.y);
        // The line box is recomputed from the rectangles, with inclusive ends: x 10 and width 5
        // end at 14.
        x2 = k == 0 ? r.x + r.width - 1 : std::max(x2, r.x + r.width - 1);
        y2 = k == 0 ? r.y + r.height - 1 : std::max(y2, r.y + r.height - 1);
    }
    GR_FREE(l.rects);
    GR_FREE(m.rects);
    // Clearing the pointer and count leaves l as the sole owner; m remains in the array as an
    // empty, marked entry until the list is compacted.
    m.rects = nullptr;
    m.count = 0;
    l.rects = rects;
    l.count = s16(n);
    l.left = s16(x1), l.top = s16(y1), l.right = s16(x2), l.bottom = s16(y2);
    m.number = kAbsorbed;
    return true;
}

// Passes of `merges(l, m, box of l)` over the lines until none merges. `boxOf` picks the box a line is
// compared by (false: the line takes no part as the absorbing one).
template <typename BoxOf, typename Merges>
int mergePasses(TEXT_LINE** lines, int* count, BoxOf boxOf, Merges merges) {
    // Numbers are replaced by indices, which also clears any earlier drop mark that would make a
    // line look absorbed.
    for (int i = 0; i < *count; ++i)
        (*lines)[i].number = i;
    for (;;) {
        for (int i = 0; i < *count; ++i) {
            TEXT_LINE& l = (*lines)[i];
            if (l.number == kAbsorbed) continue;
            // The box is fixed before the inner loop, so growth of l by absorbing does not affect
            // the other comparisons of this pass; the next pass sees the larger line.
            int box[4];
            if (!boxOf(l, box)) continue;
            for (int j = 0; j < *count; ++j) {
                TEXT_LINE& m = (*lines)[j];
                if (j == i || m.number == kAbsorbed || !merges(box, m)) continue;
                if (!absorb(l, m)) return 1;
            }
        }
        int kept = 0;
        for (int i = 0; i < *count; ++i)
            kept += (*lines)[i].number != kAbsorbed ? 1 : 0;
        // A pass that absorbed nothing ends the loop. Otherwise the list gets shorter before the
        // next pass, so the number of passes is bounded by the number of lines.
        if (kept == *count) return 0;
        if (!glyphread::lineexe::dropMarkedLines(lines, count)) return 1;
    }
}

bool underline(const LB& b, int size, int ruleMax) {
    const int w = b.xe - b.xs + 1, h = b.ye - b.ys + 1;
    // An underline spans at least three character sizes and is thinner than 3.1 percent of its
    // width: with size 20 and width 200, a height up to 6 qualifies. The configured height limit
    // applies only when it is positive.
    return b.xe - b.xs >= 3 * size && 1000 * h < 31 * w && (ruleMax <= 0 || h < ruleMax);
}

// Splits boxes into kept ones and underlines, both in input order; `keptOf` receives each box's fate.
int splitUnderlines(LB** boxes, int* count, int size, LB** underlines, int* underlineCount,
                    bool* isUnderline) {
    const int ruleMax = ENGPRM_getKeisenHeightMax();
    int lines = 0;
    for (int i = 0; i < *count; ++i) {
        isUnderline[i] = underline((*boxes)[i], size, ruleMax);
        lines += isUnderline[i] ? 1 : 0;
    }
    // At least one element is requested, so an empty group does not turn into a zero-byte
    // allocation whose null result would pass for a failure.
    auto* kept = static_cast<LB*>(GR_MALLOC(sizeof(LB) * static_cast<size_t>(std::max(*count - lines, 1))));
    auto* under = static_cast<LB*>(GR_MALLOC(sizeof(LB) * static_cast<size_t>(std::max(lines, 1))));
    if (!kept || !under) {
        GR_FREE(kept);
        GR_FREE(under);
        return 1;
    }
    int k = 0, u = 0;
    for (int i = 0; i < *count; ++i)
        (isUnderline[i] ? under[u++] : kept[k++]) = (*boxes)[i];
    // The input array is released only once both copies are filled; on failure the caller keeps it
    // unchanged. On success the caller receives two arrays, even if one holds no boxes.
    GR_FREE(*boxes);
    *boxes = kept;
    *count = k;
    *underlines = under;
    *underlineCount = u;
    return 0;
}

} // namespace

extern "C" {

// Fits a straight line through the top left corners of each text line's larger boxes and averages
// the angles, in radians. Every fitted line weighs the same, however many boxes it has. Mode 2
// expects angles near a right angle, other modes near 0; that value is also the result when no
// line can be fitted.
float calc_slant(const TEXT_LINE* lines, int count, int size, int mode, int* error) {
    *error = 0;
    const float d0 = mode == 2 ? 1.5707964f : 0.0f;
    const int h = static_cast<int>(static_cast<unsigned>(size) / 2);
    float sum = 0;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const TEXT_LINE& line = lines[i];
        double sx = 0, sy = 0;
        int n = 0;
        // Boxes under half the character size in either direction are left out, since the corners
        // of small marks do not follow the line. The second loop must apply the same test, because
        // it divides by this n.
        for (int k = 0; k < line.count; ++k)
            if (line.rects[k].width >= h && line.rects[k].height >= h)
                sx += line.rects[k].x, sy += line.rects[k].y, ++n;
        if (n < 2) continue;
        const double mx = sx / n, my = sy / n;
        double sxx = 0, sxy = 0;
        for (int k = 0; k < line.count; ++k) {
            const RECT_NODE& r = line.rects[k];
            if (r.width < h || r.height < h) continue;
            sxx += (r.x - mx) * (r.x - mx);
            sxy += (r.x - mx) * (r.y - my);
        }
        sxx /= n;
        sxy /= n;
        double theta = d0;
        if (sxx == 0 && sxy == 0) {
            theta = d0;
        } else if (std::fabs(sxx) >= std::fabs(sxy)) {
            // A horizontal variance under 1000 is too little spread for a reliable slope, so the
            // expected direction is used.
            theta = std::fabs(sxx) < 1000 ? d0 : std::atan(sxy / sxx);
        } else if (std::fabs(sxy) >= 1000) {
            // For steep lines the ratio is inverted and measured from the vertical, avoiding
            // division by a small sxx. With sxx 500, sxy 2000 gives about 1.326 and sxy -2000
            // gives about -1.326.
            theta = sxy >= 0 ? kHalfPi - std::atan(sxx / sxy) : std::fabs(std::atan(sxx / sxy)) - kHalfPi;
        }
        float t = static_cast<float>(theta);
        // Keeps vertical angles on one side of zero: -1.326 becomes 1.816, which averages with
        // 1.326 to about a right angle instead of cancelling to 0.
        if (mode == 2 && t < 0) t += kPi;
        sum += t;
        ++used;
    }
    return used > 0 ? sum / static_cast<float>(used) : d0;
}

// Joins pieces of one text line that follow each other along the slant. Angles that contradict the
// writing direction return 0 with the list untouched.
int integ_string_slant(TEXT_LINE** lines, int* count, int size, int mode, float angle) {
    const bool horizontal = mode == 1;
    double t = 0;
    if (horizontal) {
        if (std::fabs(angle) > kQuarterPi) return 0;
        t = std::tan(angle);
    } else {
        if ((angle > 0 && angle < kQuarterPi) || (angle > -kQuarterPi && angle < 0)) return 0;
        // For vertical writing the slope is taken from the vertical axis, so t is the shift in x
        // for one step in y.
        t = std::tan(angle >= 0 ? kHalfPi - angle : std::fabs(angle) - kHalfPi);
    }
    const int h = size / 2;
    auto boxOf = [&](const TEXT_LINE& l, int* box) {
        const RECT_NODE* found = nullptr;
        // There is no break, so the last sufficiently large rectangle is kept: the line is
        // continued from its final full-size character. A line without one cannot absorb others
        // but can still be absorbed.
        for (int k = 0; k < l.count; ++k)
            if ((horizontal ? l.rects[k].height : l.rects[k].width) > h) found = &l.rects[k];
        if (!found) return false;
        box[0] = found->x, box[1] = found->y;
        box[2] = found->x + found->width - 1, box[3] = found->y + found->height - 1;
        return true;
    };
    auto merges = [&](const int* box, const TEXT_LINE& m) {
        if (m.count <= 0 || !m.rects) return false;
        const RECT_NODE& r = m.rects[0];
        // Along: x for horizontal writing, y for vertical; across the other axis.
        const int along = horizontal ? r.x : r.y, across = horizontal ? r.y : r.x;
        const int extent = horizontal ? r.height : r.width;
        const int end = horizontal ? box[2] : box[3];
        const int lo = horizontal ? box[1] : box[0], hi = horizontal ? box[3] : box[2];
        const int H = hi - lo + 1;
        // The other line must start at or beyond the end of the box, and the two extents must be
        // within a factor of 1.5: a box of 30 accepts 20 to 45. The gap along the line has no
        // limit.
        if (along < end || 3 * H < 2 * extent || 3 * extent < 2 * H) return false;
        // u is the drift expected over the gap. A slope of 0.25 over 40 gives 10, so a box from
        // 200 to 229 accepts a rectangle starting after 200 with across + extent at most 249; the
        // 10 on either side is tolerance.
        const int u = static_cast<int>(static_cast<float>(along - end + 1) * static_cast<float>(t));
        return lo + u - 10 < across && across + extent <= hi + u + 10;
    };
    return mergePasses(lines, count, boxOf, merges);
}

int integ_overlap_string(TEXT_LINE** lines, int* count, int size, int mode, float angle) {
    // Upright line boxes are compared below, which means little on slanted text, so this runs just
    // for horizontal writing with a slope up to 1 in 100.
    if (mode != 1 || std::fabs(angle) > kQuarterPi || std::fabs(std::tan(angle)) > 0.01) return 0;
    auto boxOf = [](const TEXT_LINE& l, int* box) {
        box[0] = l.left, box[1] = l.top, box[2] = l.right, box[3] = l.bottom;
        return true;
    };
    auto merges = [size](const int* box, const TEXT_LINE& m) {
        const int H = box[3] - box[1] + 1;
        // The piece must lie strictly between the left and right ends but need only touch the line
        // vertically. It must be lower than 30 percent of the line and half the character size:
        // line height 40 and size 36 allow up to 11.
        return m.right >= box[0] && m.bottom >= box[1] && box[2] >= m.left && box[3] >= m.top &&
               0.3 * H > m.bottom - m.top + 1 && box[0] < m.left && m.right < box[2] &&
               2 * (m.bottom - m.top) + 2 < size;
    };
    return mergePasses(lines, count, boxOf, merges);
}

int rm_underline_rect(LB** boxes, int* count, int size, LB** underlines, int* underlineCount) {
    *underlineCount = 0;
    auto* flags = static_cast<bool*>(GR_MALLOC(sizeof(bool) * static_cast<size_t>(std::max(*count, 1))));
    if (!flags) return 1;
    const int r = splitUnderlines(boxes, count, size, underlines, underlineCount, flags);
    GR_FREE(flags);
    return r;
}

int rm_underline_rect2(LB** boxes, int* count, int size, LB** underlines, int* underlineCount,
                       int* groupCount, int* groupStarts) {
    *underlineCount = 0;
    auto* flags = static_cast<bool*>(GR_MALLOC(sizeof(bool) * static_cast<size_t>(std::max(*count, 1))));
    if (!flags) return 1;
    const int total = *count;
    const int r = splitUnderlines(boxes, count, size, underlines, underlineCount, flags);
    if (r == 0) {
        // groupStarts holds one more entry than there are groups. It is rewritten in place to
        // count kept boxes, and groups left empty vanish: starts 0, 3, 5, 8 with one, two and no
        // underlines in the groups become 0, 2, 5 with two groups.
        int groups = 0, remaining = 0, start = groupStarts[0];
        groupStarts[0] = 0;
        for (int g = 0; g < *groupCount; ++g) {
            const int end = std::min(groupStarts[g + 1], total);
            int kept = 0;
            for (int i = std::max(start, 0); i < end; ++i)
                kept += flags[i] ? 0 : 1;
            // The old boundary must be read before the write below, which can land on this same
            // entry.
            start = groupStarts[g + 1];
            if (kept == 0) continue;
            remaining += kept;
            groupStarts[++groups] = remaining;
        }
        *groupCount = groups;
    }
    GR_FREE(flags);
    return r;
}

void cut_large_than_freq(RectLink* links, const LB* boxes, int count, int size) {
    using glyphread::lineexe::LinkDir;
    const int t = 3 * size;
    auto width = [&](int i) { return boxes[i].xe - boxes[i].xs + 1; };
    auto height = [&](int i) { return boxes[i].ye - boxes[i].ys + 1; };
    for (int i = 0; i < count; ++i) {
        const struct {
            LinkDir d;
            const RectLinkDir* link;
            bool byWidth;
        } dirs[] = {{LinkDir::Up, &links[i].up, true},
                    {LinkDir::Down, &links[i].down, true},
                    {LinkDir::Left, &links[i].left, false},
                    {LinkDir::Right, &links[i].right, false}};
        for (const auto& e : dirs) {
            const int n = e.link->index;
            if (n == 0xFFFF || n >= count) continue;
            // Links up and down are judged by width and side links by height, that is, by the size
            // across the link. One oversized end is enough to cut it.
            const bool large = e.byWidth ? width(i) > t || width(n) > t : height(i) > t || height(n) > t;
            if (e.link->distance > t || large) glyphread::lineexe::cutLink(links, i, e.d);
        }
    }
}

int isRemoveSmallStr(const TEXT_LINE* lines, int i, int count, int size, int orientation, float slant) {
    const TEXT_LINE& l = lines[i];
    const int w = l.right - l.left + 1, h = l.bottom - l.top + 1;
    // The floor of 16 keeps the test meaningful for tiny type. With size 20, a piece over 5 in
    // both directions is kept at once.
    const int e = std::max(size, 16);
    if (4 * w > e && 4 * h > e) return 0;
    const int m = std::max(w, h);
    // Of the thin pieces, those longer than one and a half characters or shorter than a quarter go
    // without a look at the neighbours: with size 20, lengths over 30 or under 5.
    if (2 * m > 3 * size || 4 * m < size) return 1;
    if (i > 0 && isSameLine(&lines[i - 1], &l, orientation, slant)) return 0;
    if (i + 1 < count && isSameLine(&l, &lines[i + 1], orientation, slant)) return 0;
    // A short piece on a line of its own stays only when it reaches three quarters of a character.
    return 4 * m >= 3 * size ? 0 : 1;
}

int remove_small_string(TEXT_LINE** lines, int* count, int size, int orientation) {
    if (*count <= 0 || !*lines) return 8;
    int error = 0;
    const float slant = calc_slant(*lines, *count, size, orientation, &error);
    if (error) return 1;
    auto* remove = static_cast<bool*>(GR_MALLOC(sizeof(bool) * static_cast<size_t>(*count)));
    if (!remove) return 1;
    int kept = 0;
    for (int i = 0; i < *count; ++i) {
        // All decisions are made before any line is marked or moved, because each one compares a
        // line with its neighbours in the original list.
        remove[i] = isRemoveSmallStr(*lines, i, *count, size, orientation, slant) != 0;
        kept += remove[i] ? 0 : 1;
    }
    int result = 0;
    // If nothing would remain, the list is left whole and 8 is returned, the same code as for an
    // empty list.
    if (kept == 0) {
        result = 8;
    } else if (kept < *count) {
        for (int i = 0; i < *count; ++i)
            (*lines)[i].number = remove[i] ? kLineDropped : i;
        if (!glyphread::lineexe::dropMarkedLines(lines, count)) result = 1;
    }
    GR_FREE(remove);
    return result;
}

} // extern "C"
