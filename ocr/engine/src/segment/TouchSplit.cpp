/*
 * Cuts rectangles that hold touching characters into pieces and gives a line the resulting
 * rectangle list. divide_contact_alph marks the components whose reading on the path is poor, or
 * odd in its Korean context, and keeps the earlier division for the rest. The upper and lower
 * outlines of a marked component are reduced to peaks and valleys, and valley columns with little
 * ink become cuts. The line receives the new array only after the steps that can fail; until then
 * its old list stays in place.
 */
#include "segment/TouchSplit.h"

#include "api/Engine.h"
#include "api/EngineParams.h"
#include "glyphread/Memory.h"
#include "segment/Cutting.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Eight pixels share a byte, the leftmost in the highest bit: x 10 is byte 1, mask 0x20. The point
// must lie inside the image.
bool ink(const uint8_t* image, int32_t rowBytes, int32_t x, int32_t y) {
    return image[static_cast<size_t>(y) * rowBytes + x / 8] & (0x80 >> (x % 8));
}

bool overlapsAlong(int32_t left1, int32_t right1, int32_t left2, int32_t right2) {
    return left1 <= right2 && right1 >= left2;
}

// Put as an inclusive width, this asks for two thirds of charSize: with 30, right - left must be
// at least 19, a box of 20 columns.
bool wideEnough(int32_t left, int32_t right, int32_t charSize) {
    return 3 * (right - left) >= 2 * charSize - 3;
}

void freeWork(OutlineWork& w) {
    GR_FREE(w.top);
    GR_FREE(w.bottom);
    GR_FREE(w.topGroups);
    GR_FREE(w.bottomGroups);
    // Leaves null pointers behind, as WorkHolder calls this a second time after a failed makeWork.
    w = OutlineWork{};
}

bool makeWork(OutlineWork& w, int32_t columns) {
    w = OutlineWork{};
    w.capacity = std::max(columns, 1);
    const auto n = static_cast<size_t>(w.capacity);
    w.top = static_cast<int32_t*>(GR_MALLOC(n * sizeof(int32_t)));
    w.bottom = static_cast<int32_t*>(GR_MALLOC(n * sizeof(int32_t)));
    // The extra entry is for the kGroupEnd mark. make_group closes at most one group per column
    // after the first.
    w.topGroups = static_cast<OutlineGroup*>(GR_MALLOC((n + 1) * sizeof(OutlineGroup)));
    w.bottomGroups = static_cast<OutlineGroup*>(GR_MALLOC((n + 1) * sizeof(OutlineGroup)));
    if (w.top && w.bottom && w.topGroups && w.bottomGroups) return true;
    freeWork(w);
    return false;
}

// Work arrays released together on every return path.
struct Held {
    // Setting a slot to null hands its array over to another owner, as divide_contact_alph does
    // with the new rectangle list.
    void* p[6] = {};
    ~Held() {
        for (void* q : p)
            GR_FREE(q);
    }
};

} // namespace

extern "C" {

// Follows the next links and stops at n records or at the end of the list, leaving further array
// entries untouched. Right and bottom are inclusive: x 10 with width 5 gives right 14.
void rects2seg(const RECT_NODE* rects, SEGINFO* list, int32_t n) {
    const RECT_NODE* r = rects;
    for (int32_t i = 0; i < n && r; ++i, r = r->next) {
        SEGINFO& s = list[i];
        s = SEGINFO{};
        s.left = r->x;
        s.top = r->y;
        s.right = static_cast<int16_t>(r->x + r->width - 1);
        s.bottom = static_cast<int16_t>(r->y + r->height - 1);
        s.status = r->parent;
        s.labels = r->labelCount;
        std::copy(r->labels, r->labels + 4, s.labelIds);
        s.extra = r->extra;
        s.prev = i > 0 ? &list[i - 1] : nullptr;
        if (i > 0) list[i - 1].next = &s;
    }
}

// Goes by array position and ignores the segments' own links. divide_contact_alph relies on status
// arriving in parent to find the component of a piece.
void seg2rects(const SEGINFO* list, RECT_NODE* rects, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const SEGINFO& s = list[i];
        RECT_NODE& r = rects[i];
        r = RECT_NODE{};
        r.x = s.left;
        r.y = s.top;
        r.width = static_cast<int16_t>(s.right - s.left + 1);
        r.height = static_cast<int16_t>(s.bottom - s.top + 1);
        r.parent = s.status;
        r.labelCount = s.labels;
        std::copy(s.labelIds, s.labelIds + 4, r.labels);
        r.extra = s.extra;
        r.prev = i > 0 ? &rects[i - 1] : nullptr;
        r.next = i + 1 < n ? &rects[i + 1] : nullptr;
    }
}

// Mean length of the horizontal ink runs, rounded down: runs of 3, 4 and 4 pixels give 11 / 3 = 3.
// A rectangle without ink gives 0.
int32_t calc_charline_width(const uint8_t* image, int32_t width, const RECT_NODE* rect) {
    const int32_t rowBytes = (width + 7) / 8;
    int64_t pixels = 0, runs = 0;
    for (int32_t y = rect->y; y < rect->y + rect->height; ++y) {
        bool inRun = false;
        for (int32_t x = rect->x; x < rect->x + rect->width; ++x) {
            const bool b = ink(image, rowBytes, x, y);
            pixels += b;
            if (b && !inRun) ++runs;
            inRun = b;
        }
    }
    return runs > 0 ? static_cast<int32_t>(pixels / runs) : 0;
}

void make_outline(const uint8_t* image, int32_t width, const RECT_NODE* rect, int32_t* top, int32_t* bottom) {
    const int32_t rowBytes = (width + 7) / 8;
    const int32_t h = rect->height;
    for (int32_t i = 0; i < rect->width; ++i) {
        const int32_t x = rect->x + i;
        int32_t first = -1, last = -1;
        for (int32_t r = 0; r < h; ++r)
            if (ink(image, rowBytes, x, rect->y + r)) {
                if (first < 0) first = r;
                last = r;
            }
        // Both values grow with the reach of the ink: with h 20 and ink in rows 4 to 15, top is 16
        // and bottom 15. A blank column gives 20 and 0, the highest top and the lowest bottom.
        top[i] = first < 0 ? h : h - first;
        bottom[i] = last < 0 ? 0 : last;
    }
}

// Splits an outline into alternating peaks (direction 1) and valleys (0), ignoring swings of up to
// t. With t 1, the values 5 5 9 9 8 3 3 give a valley over columns 0 to 1 and a peak over 2 to 4.
// The low run at the end is not reported, as a group is closed only when the outline turns; an
// outline that stays within t has no groups.
int32_t make_group(const RECT_NODE* rect, const int32_t* v, OutlineGroup* groups, int32_t t) {
    const int32_t w = rect->width;
    int32_t n = 0;
    auto close = [&](int32_t start, int32_t end, int32_t direction, int32_t lo, int32_t hi) {
        groups[n++] = OutlineGroup{start, end, direction, lo, hi};
    };
    // The leading run of values within t of each other.
    int32_t lo = w > 0 ? v[0] : 0, hi = lo, i = 1;
    for (; i < w; ++i) {
        const int32_t a = std::min(lo, v[i]), b = std::max(hi, v[i]);
        if (b - a > t) break;
        lo = a;
        hi = b;
    }
    if (i < w) {
        const bool below = v[i] < lo;
        close(0, i - 1, below ? 1 : 0, lo, hi);
        bool rising = v[i] > hi;
        // From here lo and hi form a band of height t that hangs from the highest value while
        // rising and stands on the lowest while falling. Leaving it on the other side means the
        // outline has turned.
        lo = rising ? v[i] - t : v[i];
        hi = rising ? v[i] : v[i] + t;
        for (++i; i < w; ++i) {
            const int32_t x = v[i];
            if (rising) {
                if (x > hi) {
                    hi = x;
                    lo = x - t;
                } else if (x < lo) {
                    // Goes back to the first column still within t of the peak, which leaves out
                    // the slope before it. This can reach into the previous group: 5 6 7 5 with t
                    // 1 gives a valley over 0 to 1 and a peak over 1 to 2.
                    int32_t j = i - 1;
                    while (j >= 0 && v[j] >= lo)
                        --j;
                    close(j + 1, i - 1, 1, lo, hi);
                    rising = false;
                    lo = x;
                    hi = x + t;
                }
            } else {
                if (x < lo) {
                    lo = x;
                    hi = x + t;
                } else if (x > hi) {
                    int32_t j = i - 1;
                    while (j >= 0 && v[j] <= hi)
                        --j;
                    close(j + 1, i - 1, 0, lo, hi);
                    rising = true;
                    lo = x - t;
                    hi = x;
                }
            }
        }
    }
    groups[n] = OutlineGroup{kGroupEnd, kGroupEnd, kGroupEnd, 0, 0};
    return n;
}

void serch_status(const RECT_NODE* rect, const OutlineGroup* topGroups, const OutlineGroup* bottomGroups,
                  uint8_t* status) {
    const int32_t w = rect->width;
    std::fill(status, status + std::max(w, 0), 0);
    auto mark = [&](const OutlineGroup* g, uint8_t peak, uint8_t valley) {
        for (; g && g->start != kGroupEnd; ++g)
            for (int32_t c = std::max(g->start, 0); c <= g->end && c < w; ++c)
                status[c] |= g->direction == 1 ? peak : valley;
    };
    mark(topGroups, kTopPeak, kTopValley);
    mark(bottomGroups, kBottomPeak, kBottomValley);
    // Groups can share columns, which then carry both bits of an outline. Such a column loses both
    // and cannot become a cut candidate through that outline.
    for (int32_t c = 0; c < w; ++c) {
        if ((status[c] & (kTopPeak | kTopValley)) == (kTopPeak | kTopValley))
            status[c] &= static_cast<uint8_t>(~(kTopPeak | kTopValley));
        if ((status[c] & (kBottomPeak | kBottomValley)) == (kBottomPeak | kBottomValley))
            status[c] &= static_cast<uint8_t>(~(kBottomPeak | kBottomValley));
    }
}

// qsort is not stable, so the column breaks ties and candidates with equal ink are tried from left
// to right.
int sorthist(const void* a, const void* b) {
    const CutCandidate& p = *static_cast<const CutCandidate*>(a);
    const CutCandidate& q = *static_cast<const CutCandidate*>(b);
    if (p.value != q.value) return p.value < q.value ? -1 : 1;
    if (p.column != q.column) return p.column < q.column ? -1 : 1;
    return 0;
}

// profile and runs need one entry per column, and pieces needs room for as many records. The
// result is 1 with the unchanged rectangle when nothing can be cut, and 0 only together with error
// 1.
int32_t separate_rects(const RECT_NODE* rect, int32_t, const OutlineGroup* topGroups,
                       const OutlineGroup* bottomGroups, RECT_NODE* pieces, int32_t lineHeight, int32_t,
                       int32_t strokeWidth, const int32_t* profile, const int32_t* runs, int32_t* error) {
    *error = 0;
    const int32_t w = rect->width, h = rect->height;
    auto whole = [&] {
        pieces[0] = *rect;
        return 1;
    };
    if (w < 3) return whole();
    Held held;
    auto* status = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(w), 1));
    // A valley run yields at most two candidates and runs do not overlap, so twice the width is
    // enough.
    auto* cands = static_cast<CutCandidate*>(GR_CALLOC(static_cast<size_t>(2 * w), sizeof(CutCandidate)));
    held.p[0] = status;
    held.p[1] = cands;
    if (!status || !cands) {
        *error = 1;
        return 0;
    }
    serch_status(rect, topGroups, bottomGroups, status);

    // Candidate columns from the valley runs.
    int32_t n = 0;
    // Used twice: to tell short valley runs from long ones and, further down, as the ink limit of
    // a cut column. A line height of 40 gives 8, so a cut column has fewer than 8 ink pixels.
    const int32_t shortRun = lineHeight / 5;
    for (int32_t i = 1; i <= w - 2;) {
        const uint8_t bits = status[i] & (kTopValley | kBottomValley);
        if (!bits) {
            ++i;
            continue;
        }
        // j counts the columns after the first. A run that starts in both valleys goes on while
        // either remains; one that starts in a single valley ends with it.
        int32_t j = 0;
        while (i + j + 1 <= w - 2 && (status[i + j + 1] & bits))
            ++j;
        if (j < shortRun) {
            // A short run gives one candidate: the middle, 12 for columns 10 to 14, unless a
            // column crossed by at most two strokes has less ink.
            int32_t c = (2 * i + j) / 2;
            int32_t best = -1;
            for (int32_t k = i; k <= i + j; ++k)
                if (runs[k] <= 2 && (best < 0 || profile[k] < profile[best])) best = k;
            if (best >= 0 && profile[best] < profile[c]) c = best;
            cands[n++] = CutCandidate{c, profile[c], 1};
        } else {
            // A long run offers its two ends instead: columns 10 to 20 with a shortRun of 8 give
            // 10 and 20.
            cands[n++] = CutCandidate{i, profile[i], 1};
            cands[n++] = CutCandidate{i + j, profile[i + j], 1};
        }
        i += j + 1;
    }
    std::qsort(cands, static_cast<size_t>(n), sizeof(CutCandidate), sorthist);

    // Accepted cuts in order of their value; each clears the candidates near it.
    const int32_t m = std::max(h / 5, strokeWidth);
    auto* accepted = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(w), 1));
    held.p[2] = accepted;
    if (!accepted) {
        *error = 1;
        return 0;
    }
    int32_t acceptedCount = 0;
    for (int32_t k = 0; k < n; ++k) {
        CutCandidate& c = cands[k];
        if (!c.flag) continue;
        c.flag = 0;
        // A refused column does not clear its neighbours, so a candidate close by can still be
        // accepted.
        if (runs[c.column] > 2 || c.column < m || c.column > w - m || c.value >= shortRun) continue;
        accepted[c.column] = 1;
        ++acceptedCount;
        const int32_t from = std::max(c.column - m - 1, 0), to = std::min(c.column + m + 1, w - 1);
        for (int32_t q = 0; q < n; ++q)
            if (cands[q].column >= from && cands[q].column <= to) cands[q].flag = 0;
    }
    if (acceptedCount == 0 || w < 4) return whole();

    int32_t count = 0, start = 0;
    auto piece = [&](int32_t a, int32_t b) {
        RECT_NODE& p = pieces[count++];
        p = *rect;
        p.x = static_cast<int16_t>(rect->x + a);
        p.width = static_cast<int16_t>(b - a + 1);
    };
    // The cut column opens the piece on its right: width 30 with cuts at 10 and 20 gives 0 to 9,
    // 10 to 19 and 20 to 29. Cuts lie between 1 and w - 2, so no piece is empty.
    for (int32_t k = 1; k <= w - 2; ++k) {
        if (!accepted[k]) continue;
        piece(start, k - 1);
        start = k;
    }
    piece(start, w - 1);
    // The pieces are copies of rect, so the last one keeps rect's own next link.
    for (int32_t i = 0; i + 1 < count; ++i)
        pieces[i].next = &pieces[i + 1];
    return count;
}

int32_t separate_outline_rects(const TEXT_LINE* line, const uint8_t* image, int32_t width,
                               const RECT_NODE* component, RECT_NODE* pieces, const SEGINFO*,
                               OutlineWork* work, int32_t* error) {
    *error = 0;
    const int32_t w = component->width, h = component->height;
    if (w <= 0 || h <= 0) {
        pieces[0] = *component;
        return 1;
    }
    OutlineWork own{};
    struct OwnWork {
        OutlineWork* w;
        ~OwnWork() {
            if (w) freeWork(*w);
        }
    } ownHolder{nullptr};
    // The caller's arrays are used if they are wide enough. Otherwise local ones are made, and
    // ownHolder frees only those, since its pointer stays null in the other case.
    if (!work || work->capacity < w) {
        if (!makeWork(own, w)) {
            *error = 1;
            return 0;
        }
        work = &own;
        ownHolder.w = &own;
    }
    const int32_t strokeWidth = calc_charline_width(image, width, component);
    std::fill(work->top, work->top + w, std::numeric_limits<int32_t>::max());
    std::fill(work->bottom, work->bottom + w, std::numeric_limits<int32_t>::max());
    make_outline(image, width, component, work->top, work->bottom);
    make_group(component, work->top, work->topGroups, 1);
    make_group(component, work->bottom, work->bottomGroups, 1);

    Held held;
    auto* profile = static_cast<int32_t*>(GR_CALLOC(static_cast<size_t>(w), sizeof(int32_t)));
    auto* runs = static_cast<int32_t*>(GR_CALLOC(static_cast<size_t>(w), sizeof(int32_t)));
    held.p[0] = profile;
    held.p[1] = runs;
    if (!profile || !runs) {
        *error = 1;
        return 0;
    }
    const int32_t rowBytes = (width + 7) / 8;
    for (int32_t i = 0; i < w; ++i) {
        bool inRun = false;
        for (int32_t r = 0; r < h; ++r) {
            const bool b = ink(image, rowBytes, component->x + i, component->y + r);
            // profile counts the ink pixels of a column, runs the separate strokes it crosses;
            // separate_rects judges a cut by both.
            profile[i] += b;
            if (b && !inRun) ++runs[i];
            inRun = b;
        }
    }
    const int32_t lineHeight = line ? line->bottom - line->top + 1 : h;
    const int32_t n = separate_rects(component, 0, work->topGroups, work->bottomGroups, pieces, lineHeight, 0,
                                     strokeWidth, profile, runs, error);
    // The pieces of a following component are expected right after these in the same array.
    // divide_contact_alph clears next beforehand, so no such link arises there.
    if (n > 0 && component->next) pieces[n - 1].next = &pieces[n];
    return n;
}

// Returns 1 when line->rects has been replaced, 0 when there is nothing to cut, and -1 with error
// 1 on failure, when the line keeps its old list. The status words of before and after may be
// overwritten even when the result is 0 or -1.
int32_t divide_contact_alph(TEXT_LINE* line, SEGINFO* path, SEGINFO* before, SEGINFO* after,
                            const uint8_t* image, int32_t width, int32_t beforeCount, int32_t afterCount,
                            int32_t charSize, int32_t* error) {
    int32_t localError = 0;
    if (!error) error = &localError;
    *error = 0;
    if (!line || !before || beforeCount <= 0) return 0;
    const bool japanese = glyphread::gCharSet == glyphread::kCharSetShiftJis;
    const bool korean = glyphread::gCharSet == glyphread::kCharSetEucKr;
    int32_t threshold = ENGPRM_getDivTouchDistanceTh() & 0xFFFF;
    if (japanese) threshold = threshold * 3 / 2;

    Held held;
    auto* marks = static_cast<int32_t*>(GR_CALLOC(static_cast<size_t>(beforeCount), sizeof(int32_t)));
    held.p[0] = marks;
    if (!marks) {
        *error = 1;
        return -1;
    }
    bool any = false;
    auto markOverlapping = [&](const SEGINFO& s, bool widthRule) {
        for (int32_t i = 0; i < beforeCount; ++i) {
            const SEGINFO& c = before[i];
            if (!overlapsAlong(c.left, c.right, s.left, s.right)) continue;
            if (widthRule && !wideEnough(c.left, c.right, charSize)) continue;
            ++marks[i];
            any = true;
        }
    };
    const SEGINFO* previous = nullptr;
    for (SEGINFO* s = path; s; previous = s, s = s->next) {
        if (!s->row) continue;
        const uint16_t code = candCode(s->row[0]);
        const int32_t d = candDistance(s->row[0]);
        // This code's distance is raised by the same 3/2 as the Japanese limit, so it is held to
        // the unscaled one: with a setting of 600 the limit is 900, and a distance of 600 already
        // counts as 900.
        const int32_t effective = japanese && d < 10000 && code == 0x9240 ? d * 3 / 2 : d;
        if (effective >= threshold && wideEnough(s->left, s->right, charSize)) markOverlapping(*s, true);
        if (korean && previous && previous->row && s->next && s->next->row) {
            const uint16_t before1 = candCode(previous->row[0]), after1 = candCode(s->next->row[0]);
            // In EUC-KR the Hanja lie from 0xCAA1 to 0xFDFE. One that stands between two codes
            // below that range, with no '(' before it and no ')' after it, is marked whatever its
            // distance or width.
            if (before1 < 0xCAA1 && before1 != 0x28 && code >= 0xCAA1 && code <= 0xFDFE && after1 < 0xCAA1 &&
                after1 != 0x29) {
                markOverlapping(*s, false);
                any = true;
                // Changes the caller's path: the code stays and the distance grows by half, 1000
                // to 1500, capped to fit 16 bits.
                s->row[0] = makeCand(code, static_cast<uint16_t>(std::min(d * 3 / 2, 0xFFFF)));
            }
        }
    }
    // status now names a component by its index. An earlier piece that overlaps several components
    // ends up with the last of them, so it is copied at most once.
    for (int32_t i = 0; i < beforeCount; ++i)
        before[i].status = static_cast<int16_t>(i);
    for (int32_t k = 0; k < afterCount; ++k)
        for (int32_t i = 0; i < beforeCount; ++i)
            if (overlapsAlong(after[k].left, after[k].right, before[i].left, before[i].right))
                after[k].status = static_cast<int16_t>(i);
    if (!any) return 0;

    // Room: every piece of the earlier division, and one piece per column of a cut component.
    int64_t room = std::max(afterCount, 0);
    int32_t widest = 1;
    for (int32_t i = 0; i < beforeCount; ++i) {
        const int32_t w = std::max(before[i].right - before[i].left + 1, 1);
        if (marks[i]) room += w;
        widest = std::max(widest, w);
    }
    auto* components =
        static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(beforeCount), sizeof(RECT_NODE)));
    auto* pieces = static_cast<RECT_NODE*>(
        GR_CALLOC(static_cast<size_t>(std::max<int32_t>(afterCount, 1)), sizeof(RECT_NODE)));
    auto* out = static_cast<RECT_NODE*>(
        GR_CALLOC(static_cast<size_t>(std::max<int64_t>(room, 1)), sizeof(RECT_NODE)));
    held.p[1] = components;
    held.p[2] = pieces;
    held.p[3] = out;
    OutlineWork work{};
    struct WorkHolder {
        OutlineWork* w;
        ~WorkHolder() { freeWork(*w); }
    } workHolder{&work};
    // Sized for the widest component too, so separate_outline_rects can use these arrays for each
    // cut instead of allocating its own.
    if (!components || !pieces || !out || !makeWork(work, std::max(line->right - line->left + 1, widest))) {
        *error = 1;
        return -1;
    }
    seg2rects(before, components, beforeCount);
    if (afterCount > 0) seg2rects(after, pieces, afterCount);

    int32_t n = 0;
    for (int32_t i = 0; i < beforeCount; ++i) {
        if (marks[i]) {
            RECT_NODE component = components[i];
            component.next = nullptr;
            const int32_t made =
                separate_outline_rects(line, image, width, &component, out + n, nullptr, &work, error);
            if (made <= 0) {
                if (!*error) *error = 1;
                return -1;
            }
            n += made;
        } else {
            // Going through the components in order keeps the output in their order. The earlier
            // pieces of a marked component are left out, as the new cuts replace them.
            for (int32_t k = 0; k < afterCount; ++k)
                if (pieces[k].parent == i) out[n++] = pieces[k];
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        RECT_NODE& r = out[k];
        int32_t top = 0, bottom = 0;
        if (new_yzahyou(image, width, r.y, r.height, &top, &bottom, &r)) {
            *error = 1;
            return -1;
        }
        // top and bottom are taken off the two ends: y 100 and height 40 with 6 and 4 become y 106
        // and height 30.
        r.y = static_cast<int16_t>(r.y + top);
        r.height = static_cast<int16_t>(r.height - bottom - top);
        // The component index has done its work, and links copied from other arrays give way to
        // links within out.
        r.parent = 0;
        r.prev = k > 0 ? &out[k - 1] : nullptr;
        r.next = k + 1 < n ? &out[k + 1] : nullptr;
    }
    // The old list is freed only here, after the last step that can fail. Clearing the slot in
    // held then leaves the line as the owner of out.
    GR_FREE(line->rects);
    line->rects = out;
    held.p[3] = nullptr;
    line->count = static_cast<int16_t>(n);
    return 1;
}
}
