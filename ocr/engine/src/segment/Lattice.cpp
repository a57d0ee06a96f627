/*
 * Turns a line's rectangles into candidate character segments and measures lines and rectangles
 * for the sizes this needs. seg_char_pre makes a segment from each single rectangle, and seg_char
 * makes one from each run of neighbours that could form one character. Both number rectangles by
 * list position, so they have to be given the same unchanged list. comple_hole alters the list by
 * joining fragments between two character-like rectangles, and simple_layout groups lines into
 * blocks by changes of size.
 */
#include "segment/Lattice.h"

#include "api/ThreadData.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Bit of optionWord that raises the run bound of horizontal lines and accepts runs within the
// bound whatever their shape.
constexpr uint16_t kModeRelaxedRuns = 0x0010;

const TEXT_LINE* lineAt(const TEXT_LINE* line, int32_t index) {
    for (int32_t i = 0; line && i < index; ++i)
        line = line->next;
    return line;
}

// Lines from..to of the chain, visited in order.
template <typename F> void forLines(const TEXT_LINE* line, int32_t from, int32_t to, F f) {
    const TEXT_LINE* l = lineAt(line, from);
    // `to` is inclusive, and a chain that ends earlier just ends the visit.
    for (int32_t i = from; l && i <= to; ++i, l = l->next)
        f(*l);
}

int16_t layout(const TEXT_LINE* line, BlockMark* marks, bool vertical) {
    if (!line || !marks) return 0;
    auto size = [vertical](const TEXT_LINE& l) -> int32_t {
        return vertical ? l.right - l.left + 1 : l.bottom - l.top + 1;
    };
    auto lead = [vertical](const TEXT_LINE& l) -> int32_t {
        return l.rects ? (vertical ? l.rects->y : l.rects->x) : 0;
    };
    const int32_t l0 = lead(*line);
    int16_t counter = 0;
    marks[0] = {0, 0};
    const TEXT_LINE* prev = line;
    int16_t i = 1;
    for (const TEXT_LINE* l = line->next; l; prev = l, l = l->next, ++i) {
        const int32_t a = size(*prev);
        const int32_t b = size(*l);
        // The last line stands in for its own successor, so the comparison of neighbours falls
        // back on the step from the previous line.
        const int32_t n = l->next ? size(*l->next) : b;
        const int32_t d = std::abs(a - b);
        // A new block needs a step of at least 1/8 of this line's size that the next line does not
        // undo, and also either a step of 1/5 of both sizes or a start at least 4 pixels off the
        // first line's. Sizes 40, 20, 20 start one: d = 20, and 5 * 20 exceeds both. Sizes 40, 34,
        // 34 give 5 * 6 = 30, below 40, so the start has to decide.
        if (8 * d >= b && (8 * std::abs(b - n) >= b || 8 * std::abs(a - n) >= n) &&
            ((5 * d >= a && 5 * d >= b) || std::abs(l0 - lead(*l)) >= 4))
            ++counter;
        marks[i] = {i, counter};
    }
    return counter;
}

int16_t averageRects(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to, bool widths) {
    int64_t sum = 0;
    int64_t count = 0;
    forLines(line, from, to, [&](const TEXT_LINE& l) {
        for (const RECT_NODE* r = l.rects; r; r = r->next) {
            sum += widths ? r->width : r->height;
            ++count;
        }
    });
    const int64_t average = count > 0 ? sum / count : 0;
    // At least 1, even without rectangles, and capped to the 16-bit range; averageLines gives 0
    // when there are no lines.
    const auto result = static_cast<int16_t>(average > 0 ? std::min<int64_t>(average, INT16_MAX) : 1);
    if (out) *out = result;
    return result;
}

int16_t averageLines(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to, bool widths) {
    int64_t sum = 0;
    int64_t count = 0;
    forLines(line, from, to, [&](const TEXT_LINE& l) {
        sum += widths ? l.right - l.left + 1 : l.bottom - l.top + 1;
        ++count;
    });
    const auto result = static_cast<int16_t>(count > 0 ? sum / count : 0);
    if (out) *out = result;
    return result;
}

int32_t alongStart(const RECT_NODE& r, bool vertical) {
    return vertical ? r.y : r.x;
}
int32_t alongEnd(const RECT_NODE& r, bool vertical) {
    return vertical ? r.y + r.height - 1 : r.x + r.width - 1;
}

bool characterLike(const RECT_NODE& r, int32_t s) {
    if (r.width == 0) return false;
    const int32_t dh = r.height - s;
    const double ratio = static_cast<float>(r.height) / static_cast<float>(r.width);
    // For s = 40 the height must be 34 to 44, and the sides may differ by less than a fifth of the
    // width.
    return -7 * s / 40 < dh && dh < s / 8 && 0.8 < ratio && ratio < 1.2;
}

bool estimateHole(const RECT_NODE& q, const RECT_NODE& r, int32_t s, int32_t d) {
    // Compares the space between q and r with one character size. For s = 40, g must lie from -7
    // to 9; q at y = 100 with height 40 and r at y = 180 leave 40 pixels, so g = 2 passes.
    const int32_t g = r.y - q.y - q.height - s + 2;
    if (g <= -(s / 5) || g >= s / 4) return false;
    // A distance of 3 means exactly two rectangles in between. They must lie close together or
    // both be small, or they may be two separate characters.
    if (d != 3) return true;
    const RECT_NODE& p1 = *q.next;
    const RECT_NODE& p2 = *p1.next;
    if (p2.y - (p1.y + p1.height) + 1 <= s / 6) return true;
    return p1.height <= s / 3 && p2.height <= s / 3;
}

} // namespace

extern "C" {

int16_t count_line(const TEXT_LINE* line) {
    int16_t n = 0;
    for (; line; line = line->next)
        ++n;
    return n;
}

int16_t simple_layout(const TEXT_LINE* line, BlockMark* marks) {
    return layout(line, marks, true);
}
int16_t simple_layout_H(const TEXT_LINE* line, BlockMark* marks) {
    return layout(line, marks, false);
}

int16_t ave_width_block(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to) {
    return averageRects(line, out, from, to, true);
}
int16_t ave_height_block(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to) {
    return averageRects(line, out, from, to, false);
}
int16_t std_wdth_block(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to) {
    return averageLines(line, out, from, to, true);
}
int16_t std_height_block(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to) {
    return averageLines(line, out, from, to, false);
}
int16_t std_wdth_block_H(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to) {
    // A horizontal line's size across its direction is its height.
    return averageLines(line, out, from, to, false);
}

int32_t seg_char_pre(SEGINFO* segments, const RECT_NODE* rects) {
    int32_t n = 0;
    for (const RECT_NODE* r = rects; r; r = r->next, ++n) {
        SEGINFO& s = segments[n];
        s = SEGINFO{};
        s.first = s.last = static_cast<int16_t>(n);
        s.left = r->x;
        s.top = r->y;
        s.right = static_cast<int16_t>(r->x + r->width - 1);
        s.bottom = static_cast<int16_t>(r->y + r->height - 1);
        s.labels = r->labelCount;
        std::copy(r->labels, r->labels + 4, s.labelIds);
        s.extra = r->extra;
    }
    return n;
}

int32_t seg_char(SEGINFO* segments, const RECT_NODE* rects, int32_t vertical, int32_t horizontalSize,
                 int32_t verticalSize, int32_t existing, int32_t* error, const GlobalData* work) {
    const bool relaxed = work && work->thread && (work->thread->optionWord & kModeRelaxedRuns);
    const bool v = vertical != 0;
    const int32_t size = v ? verticalSize : horizontalSize;
    // For size 40 the bound is 50 in vertical lines and 60 in horizontal ones, or 80 when relaxed.
    const int32_t bound =
        v ? verticalSize + verticalSize / 4 : (relaxed ? 2 * horizontalSize : 3 * horizontalSize / 2);
    int32_t appended = 0;
    auto full = [&] {
        // Also tested after each append, so filling the last entry already counts as overflow:
        // error 8 and a result of 0. `existing` only enters this limit; writing starts at
        // segments[0].
        if (existing + appended > kMaxSegments - 1) {
            if (error) *error = 8;
            return true;
        }
        return false;
    };
    int32_t e = 0;
    for (const RECT_NODE* q = rects; q && q->next; q = q->next, ++e) {
        if (full()) return 0;
        int32_t x1 = q->x, y1 = q->y, x2 = q->x + q->width - 1, y2 = q->y + q->height - 1;
        int32_t index = e;
        for (const RECT_NODE* r = q->next; r; r = r->next) {
            ++index;
            x1 = std::min<int32_t>(x1, r->x);
            y1 = std::min<int32_t>(y1, r->y);
            x2 = std::max<int32_t>(x2, r->x + r->width - 1);
            y2 = std::max<int32_t>(y2, r->y + r->height - 1);
            const int32_t g = alongEnd(*r, v) - alongStart(*q, v);
            // Relies on the list being sorted along the line: later rectangles are taken to reach
            // beyond the bound too.
            if (g > bound) break;
            const int32_t x = v ? x2 - x1 : y2 - y1;
            bool output = relaxed || g <= size;
            if (!output) {
                // Between size and bound the run's shape decides. With size 40 and x = 35, g = 50
                // passes (100 <= 105) and g = 55 does not; a thin run with x = 10 and g = 45
                // passes as g >= 3 * x.
                output = 5 * g <= 6 * size ? g <= 2 * x : 2 * g <= 3 * x;
                output = output || g >= 3 * x;
            }
            // Goes on rather than stopping, since a further rectangle may make the run thicker and
            // acceptable.
            if (!output) continue;
            SEGINFO& s = segments[appended++];
            s = SEGINFO{};
            s.first = static_cast<int16_t>(e);
            s.last = static_cast<int16_t>(index);
            s.left = static_cast<int16_t>(v ? x1 : q->x);
            s.right = static_cast<int16_t>(v ? x2 : alongEnd(*r, v));
            s.top = static_cast<int16_t>(v ? q->y : y1);
            s.bottom = static_cast<int16_t>(v ? alongEnd(*r, v) : y2);
            for (const RECT_NODE* m = q;; m = m->next) {
                // Collects the distinct labels of the run's rectangles, up to the four that
                // labelIds holds.
                for (int32_t k = 0; k < std::min(m->labelCount, 4); ++k) {
                    const int32_t label = m->labels[k];
                    if (s.labels < 4 &&
                        std::find(s.labelIds, s.labelIds + s.labels, label) == s.labelIds + s.labels)
                        s.labelIds[s.labels++] = label;
                }
                if (m == r) break;
            }
            if (full()) return 0;
        }
    }
    return appended;
}

int32_t comple_hole(RECT_NODE* rects, int32_t size, int32_t* countOut, RECT_NODE* out) {
    RECT_NODE* q = nullptr;
    int32_t qPos = 0;
    int32_t pos = 0;
    for (RECT_NODE* r = rects; r; r = r->next) {
        ++pos;
        if (!characterLike(*r, size)) continue;
        if (q) {
            const int32_t d = std::max(0, pos - qPos);
            // Three steps or more guarantee the two rectangles after q that estimateHole reads.
            if (d >= 3 && estimateHole(*q, *r, size, d)) {
                RECT_NODE* a = q->next;
                RECT_NODE* before = r->prev;
                // Taken before a->x moves, because a->width still refers to the old x.
                const int32_t right = std::max(a->x + a->width, before->x + before->width);
                a->x = std::min(a->x, before->x);
                a->width = static_cast<int16_t>(right - a->x);
                a->height = static_cast<int16_t>(before->y + before->height - a->y);
                // Linking the widened rectangle directly to r, both ways, drops the other
                // fragments from the chain.
                a->next = r;
                r->prev = a;
            }
        }
        q = r;
        qPos = pos;
    }
    int32_t n = 0;
    for (const RECT_NODE* r = rects; r; r = r->next)
        out[n++] = *r;
    // The copied links still point into the input list, so they are rebuilt for `out`, which needs
    // room for the whole remaining chain.
    for (int32_t i = 0; i < n; ++i) {
        out[i].prev = i > 0 ? &out[i - 1] : nullptr;
        out[i].next = i + 1 < n ? &out[i + 1] : nullptr;
    }
    if (countOut) *countOut = n;
    return n;
}
}
