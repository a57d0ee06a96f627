/*
 * Decides for each undecided area whether it is a frame around text or a figure, and appends it to
 * the matching list. The components inside are merged into rectangles, filtered by size and linked
 * into text lines; the number, thickness and regularity of the long lines then give the verdict.
 * An area where a step finds nothing to work on stays a figure, while a failing step ends the
 * whole run with its error code. For frames the merged rectangles are also handed to the caller.
 */
#include "regions/ryouiki/FrameFigure.h"

#include "api/EngineParams.h"
#include "glyphread/Memory.h"
#include "lineexe/LineBuild.h"
#include "lineexe/LineRecords.h"
#include "lineexe/LineSearch.h"
#include "lineexe/Nest.h"
#include "lineexe/Orientation.h"
#include "lineexe/SizeHisto.h"
#include "regions/ryouiki/LineTidy.h"
#include "regions/ryouiki/RuledAreas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Side length from which an area is large enough to be a frame whenever it holds a thick line.
int frameSize(int R) {
    if (R >= 400) return 1500;
    if (R <= 100) return 375;
    // Scales linearly between the two fixed ends: 200 gives 750.
    return int(float(R) / 400.0f * 1500.0f);
}

// Whether component c lies inside box: strictly, or touching a side that carries no ruled line.
bool inside(const LB& c, const LB& box, int sides) {
    // A bit set in sides marks a ruled line, and a component touching that side is rejected as
    // part of the border. With sides 0 no touching is accepted anywhere.
    auto within = [&](bool strict, bool touch, int bit) {
        return strict || (touch && sides && !(sides & bit));
    };
    return within(box.xs < c.xs, box.xs == c.xs, FRAME_SIDE_LEFT) &&
           within(box.ys < c.ys, box.ys == c.ys, FRAME_SIDE_TOP) &&
           within(c.xe < box.xe, c.xe == box.xe, FRAME_SIDE_RIGHT) &&
           within(c.ye < box.ye, c.ye == box.ye, FRAME_SIDE_BOTTOM);
}

int thickness(const TEXT_LINE& l, int orientation) {
    return orientation == 1 ? l.bottom - l.top + 1 : l.right - l.left + 1;
}

// The second ratio decides: 20 and 29 are similar, 20 and 30 are not. A thickness of 0 is rejected
// before the division.
bool similar(int a, int b) {
    const float smaller = float(std::min(a, b)), larger = float(std::max(a, b));
    return smaller > 0 && smaller / larger > 0.5f && larger / smaller < 1.5f;
}

// The characters along the line are regular in size: most neighbouring pairs differ by less than
// 10 pixels; `signedGap` compares next - current, otherwise the absolute difference.
bool regularRun(const TEXT_LINE& l, int orientation, bool signedGap) {
    std::vector<std::pair<int, int>> chars; // position along the line, size along it
    for (int i = 0; i < l.count; ++i) {
        const RECT_NODE& c = l.rects[i];
        chars.emplace_back(orientation == 1 ? c.x : c.y, orientation == 1 ? c.width : c.height);
    }
    std::sort(chars.begin(), chars.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int tiny = 0, regular = 0;
    for (size_t i = 0; i + 1 < chars.size(); ++i) {
        const int current = chars[i].second, next = chars[i + 1].second;
        // Specks of 4 pixels or less start no comparison and are taken off the total below, so
        // they do not count as irregular.
        if (current <= 4) {
            ++tiny;
            continue;
        }
        const int d = next - current;
        // In signed mode a following character that is smaller by any amount still counts as
        // regular.
        regular += signedGap ? d < 10 : std::abs(d) < 10;
    }
    const int n = int(chars.size()) - tiny;
    // Ten characters without specks need 4 regular pairs out of 9; five need 3 out of 4, so short
    // runs tolerate a single miss.
    return n > 6 ? regular > n / 3 : regular > n - 3;
}

// Owns the buffers of one judgement, so every early return in judge releases them. It belongs to
// the caller because the merged rectangles are read after judge returns.
struct Work {
    std::vector<LB> rects;
    LB* merged = nullptr;
    uint16_t mergedCount = 0;
    RectLink* links = nullptr;
    uint16_t* heads = nullptr;
    TEXT_LINE* lines = nullptr;
    int lineCount = 0;
    ~Work() { release(); }
    void release() {
        GR_FREE(merged);
        GR_FREE(links);
        GR_FREE(heads);
        // Each line has its own rectangle array, which must go before the line array; lineCount
        // therefore has to match lines.
        for (int i = 0; lines && i < lineCount; ++i)
            GR_FREE(lines[i].rects);
        GR_FREE(lines);
        merged = nullptr;
        links = nullptr;
        heads = nullptr;
        lines = nullptr;
        mergedCount = 0;
        lineCount = 0;
    }
};

// The components inside box, numbered by their running index.
void collect(const LB* components, uint16_t count, const LB& box, int sides, std::vector<LB>& out) {
    out.clear();
    for (uint16_t i = 0; i < count; ++i) {
        if (!inside(components[i], box, sides)) continue;
        LB r = components[i];
        // The number is the position in the output list, not in the original component array.
        r.number = uint16_t(out.size());
        out.push_back(r);
    }
}

enum class Verdict { Figure, Frame };

// Frame or figure for one undecided area; the merged rectangles of a frame stay in work.merged.
int judge(const LB* components, uint16_t componentCount, const AreaRec& a, int mode, int R, int width,
          int height, int nestLimit, Work& w, Verdict* verdict) {
    *verdict = Verdict::Figure;
    const int S = a.attr & 0xFF;
    // An area without ruled sides is examined only if its two extents add up to more than 2997;
    // 1500 and 1497 leave it a figure.
    if (S == 0 && (a.xe - a.xs) + (a.ye - a.ys) <= 2997) return 0;
    LB box{};
    box.xs = a.xs;
    box.ys = a.ys;
    box.xe = a.xe;
    box.ye = a.ye;
    // If everything merges into one rectangle, that is probably another enclosing border, so the
    // search repeats inside it. nestLimit bounds the passes, and a limit of 1 allows just the
    // first.
    for (int descents = 0;; ++descents) {
        collect(components, componentCount, box, S, w.rects);
        if (w.rects.empty()) return 0;
        GR_FREE(w.merged);
        w.merged = static_cast<LB*>(GR_CALLOC(w.rects.size(), sizeof(LB)));
        if (!w.merged) return 1;
        w.mergedCount = 0;
        if (const int rc = nest2d(w.rects.data(), uint16_t(w.rects.size()), w.merged, &w.mergedCount))
            return rc;
        if (w.mergedCount != 1 || descents + 1 >= nestLimit) break;
        box = w.merged[0];
    }
    if (w.mergedCount == 0) return 0;
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0;
    if (const int rc = size_histo_waku(w.merged, w.mergedCount, &histogram, &largest, &peak, 1)) return rc;
    int lower = 0, upper = 0, error = 0;
    const int F = histogram ? most_freq3(histogram, largest, peak, &lower, &upper, &error) : 0;
    GR_FREE(histogram);
    if (error) return error;
    // In fast mode, when the most frequent size is also the largest and exceeds the resolution,
    // the resolution serves as unit: 450 at 400 becomes 400.
    const int U = largest == F && F > R && ENGPRM_isFastModeLayoutLabel() ? R : F;
    // The frame hands on every merged rectangle, also those the size filter clears below.
    std::vector<LB> copy(w.merged, w.merged + w.mergedCount);
    // Oversized rectangles are zeroed in place, not removed, so indices and mergedCount stay valid
    // for the steps that follow.
    if (NestRectDel(w.merged, w.mergedCount, U) == 0) return 0;
    w.links = static_cast<RectLink*>(GR_CALLOC(w.mergedCount, sizeof(RectLink)));
    if (!w.links) return 1;
    if (const int rc = make_connect_hs(w.merged, w.mergedCount, w.links, U, width, height)) return rc;
    // Modes 0 and 1 fix orientation 1 or 2; mode 2 detects it from the links.
    int orientation = mode + 1;
    if (mode == 2) {
        int e = 0;
        orientation = detect_orientation2(w.links, w.merged, w.mergedCount, U, &e) == 2 ? 2 : 1;
        if (e) return e;
    }
    w.heads = static_cast<uint16_t*>(GR_CALLOC(kLineHeadCapacity, sizeof(uint16_t)));
    if (!w.heads) return 1;
    int lineCount = 0;
    if (const int rc = search_line(w.links, w.mergedCount, orientation, w.heads, &lineCount)) return rc;
    if (lineCount == 0) return 0;
    w.lines = static_cast<TEXT_LINE*>(GR_CALLOC(size_t(lineCount), sizeof(TEXT_LINE)));
    if (!w.lines) return 1;
    // Set before the lines are filled, so that the destructor also frees the rectangles of a
    // make_line that fails halfway.
    w.lineCount = lineCount;
    if (const int rc = make_line(w.links, w.merged, w.mergedCount, w.heads, lineCount, w.lines, orientation))
        return rc;
    int shortCount = 0;
    if (const int rc = line_align_med(&w.lines, w.lineCount, orientation, &shortCount)) return rc;
    const int L = w.lineCount - shortCount;
    if (L <= 0) return 0;
    // The short lines are at the front for orientation 1 and at the back otherwise, so this
    // selects the L long ones.
    const TEXT_LINE* longLines = orientation == 1 ? w.lines + shortCount : w.lines;
    int k = 0;
    LineMedNumber(longLines, L, orientation, &k);
    const int Z = frameSize(R);
    int frame = 0;
    // An area below the frame size in either extent must pass a test chosen by its count of thick
    // lines. When both extents reach it, one thick line is enough.
    if (a.xe - a.xs < Z || a.ye - a.ys < Z) {
        if (k == 1)
            LineToFrame1(longLines, 0, orientation, &frame);
        else if (k >= 2 && k <= 5)
            LineToFrame2_5(longLines, L, orientation, &frame);
        else
            LineToFrame6(longLines, L, orientation, &frame);
    } else {
        frame = k > 0;
    }
    if (frame) {
        *verdict = Verdict::Frame;
        // Undoes the zeroing by NestRectDel before the caller reads the rectangles.
        std::copy(copy.begin(), copy.end(), w.merged);
    }
    return 0;
}

} // namespace

extern "C" {

// Counts lines whose edge coordinates differ by more than 15 across the writing direction, which
// means at least 17 pixels thick.
int LineMedNumber(const TEXT_LINE* lines, int count, int orientation, int* thick) {
    *thick = 0;
    for (int i = 0; i < count; ++i)
        *thick += (orientation == 1 ? lines[i].bottom - lines[i].top : lines[i].right - lines[i].left) > 15;
    return 0;
}

// Writes at *index and advances it; the list must have room, as no limit is checked.
void FigureToResult(AreaRec* list, int* index, const AreaRec* areas, int i) {
    const AreaRec& a = areas[i];
    list[(*index)++] = AreaRec{a.xs, a.ys, a.xe, a.ye, AREA_FIGURES, a.attr};
}

void FrameToResult(AreaRec* list, int* index, const AreaRec* areas, int i) {
    const AreaRec& a = areas[i];
    list[(*index)++] = AreaRec{a.xs, a.ys, a.xe, a.ye, AREA_FRAMES, a.attr};
}

// Clears rectangles whose width and height extents sum to more than four units and returns how
// many remain. With unit 40, extents of 100 and 70 exceed 160 and are cleared.
int NestRectDel(LB* rects, int count, int unit) {
    int left = 0;
    for (int i = 0; i < count; ++i) {
        LB& r = rects[i];
        if (r.xe + r.ye - r.xs - r.ys > 4 * unit)
            r.xs = r.ys = r.xe = r.ye = 0;
        else
            ++left;
    }
    return left;
}

// Looks at the first line only: it needs three characters and a regular run in signed mode.
int LineToFrame1(const TEXT_LINE* line, int, int orientation, int* isFrame) {
    *isFrame = line->count >= 3 && regularRun(*line, orientation, true);
    return 0;
}

int LineToFrame2_5(const TEXT_LINE* lines, int count, int orientation, int* isFrame) {
    *isFrame = 0;
    int s = 0;
    for (int i = 0; i + 1 < count; ++i)
        s += similar(thickness(lines[i], orientation), thickness(lines[i + 1], orientation));
    if (count == 2) {
        // Two lines make a frame if they are similar, or if they differ extremely while both are
        // thick, such as 21 and 421.
        const int a = thickness(lines[0], orientation), b = thickness(lines[1], orientation);
        const int smaller = std::min(a, b), larger = std::max(a, b);
        *isFrame = s == 1 || (larger > 20 * smaller && smaller > 20);
        return 0;
    }
    // Three or more lines need two similar neighbouring pairs; then the line with the most
    // characters, the first on a tie, must be regular.
    if (count < 3 || s < 2) return 0;
    int most = 0;
    for (int i = 1; i < count; ++i)
        if (lines[i].count > lines[most].count) most = i;
    *isFrame = lines[most].count >= 2 && regularRun(lines[most], orientation, false);
    return 0;
}

// Needs at least three similar neighbouring pairs with both lines over 15 thick, so fewer than
// four lines never pass.
int LineToFrame6(const TEXT_LINE* lines, int count, int orientation, int* isFrame) {
    int similarPairs = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const int a = thickness(lines[i], orientation), b = thickness(lines[i + 1], orientation);
        if (a > 15 && b > 15) similarPairs += similar(a, b);
    }
    *isFrame = similarPairs > 2;
    return 0;
}

// Resets both result lists, then fills them in the order of the undecided areas. An error returns
// at once and leaves the results gathered up to that point.
int FameFigDis(const LB* components, uint16_t componentCount, AreaSet* areas, LB* innerRects,
               uint16_t* innerCount, int mode, int resolution, int width, int height, int nestLimit) {
    *innerCount = 0;
    AreaEntry& undecided = areas->entry[AREA_UNDECIDED];
    AreaEntry& figures = areas->entry[AREA_FIGURES];
    AreaEntry& frames = areas->entry[AREA_FRAMES];
    figures.code = AREA_FIGURES;
    frames.code = AREA_FRAMES;
    figures.count = frames.count = 0;
    if (undecided.count == 0 || !undecided.areas) return 0;
    // Both lists were made by the table test with room for every large area.
    if (!figures.areas || !frames.areas) return 1;
    // innerRects must have space for componentCount entries, the limit applied over all frames
    // together.
    int room = componentCount;
    for (int i = 0; i < undecided.count; ++i) {
        const AreaRec& a = undecided.areas[i];
        // A new Work per area frees its buffers each time round, after the rectangles have been
        // copied out by value.
        Work w;
        Verdict v = Verdict::Figure;
        if (const int rc =
                judge(components, componentCount, a, mode, resolution, width, height, nestLimit, w, &v))
            return rc;
        if (v == Verdict::Figure) {
            int next = figures.count;
            FigureToResult(figures.areas, &next, undecided.areas, i);
            figures.count = uint16_t(next);
            continue;
        }
        int next = frames.count;
        FrameToResult(frames.areas, &next, undecided.areas, i);
        frames.count = uint16_t(next);
        // Nested frames can offer the same components twice: what exceeds the room is not stored.
        for (uint16_t m = 0; m < w.mergedCount && *innerCount < room; ++m)
            innerRects[(*innerCount)++] = w.merged[m];
    }
    return 0;
}

} // extern "C"
