// The overlap rule of dotted lines applied to the frame recognizer's line records: the lines kept
// close up with their side bytes and dot ranges.
#pragma once

#include "tables/dotted/DottedLines.h"
#include "tables/sel/DottedSel.h"
#include "tables/sel/FrameRecognizer.h"

namespace glyphread::tables {

// Removes overlapping dotted lines (the dotted-line module's overlap rule; dpi 0 gives a 20-pixel limit) and
// closes the gaps in the lines, their side bytes and their dot ranges; the new count, or -1 (memory).
template <typename Line, typename Tensen, typename ToTensen>
int removeOverlaps(Line* lines, int count, int8_t* sides, TSRANGE* ranges, ToTensen toTensen,
                   int32_t Tensen::*slot, void (*itvl)(Tensen*, int*, uint8_t*, TENSEN_RANGE*, int),
                   int dpi) {
    if (count <= 1) return count;
    GrArray<Tensen> work{size_t(count)};
    GrArray<uint8_t> flags{size_t(count)};
    GrArray<TENSEN_RANGE> spans{size_t(count)};
    GrArray<Line> keptLines{size_t(count)};
    GrArray<int8_t> keptSides{size_t(count)};
    GrArray<TSRANGE> keptRanges{size_t(count)};
    if (!work.ok() || !flags.ok() || !spans.ok() || !keptLines.ok() || !keptSides.ok() || !keptRanges.ok())
        return -1;
    for (int i = 0; i < count; ++i) {
        work[size_t(i)] = toTensen(lines[i]);
        work[size_t(i)].*slot = i; // the line's index rides along in a spare field
        flags[size_t(i)] = uint8_t(sides[i]);
        spans[size_t(i)] = TENSEN_RANGE{ranges[i].first, ranges[i].last};
    }
    int n = count;
    itvl(work.data(), &n, flags.data(), spans.data(), dpi);
    for (int k = 0; k < n; ++k) {
        const int i = work[size_t(k)].*slot;
        keptLines[size_t(k)] = lines[i], keptSides[size_t(k)] = sides[i], keptRanges[size_t(k)] = ranges[i];
    }
    for (int k = 0; k < n; ++k)
        lines[k] = keptLines[size_t(k)], sides[k] = keptSides[size_t(k)], ranges[k] = keptRanges[size_t(k)];
    return n;
}

// The new count, or -1 without memory.
inline int removeTateOverlaps(TATE_LINE* lines, int count, int8_t* sides, TSRANGE* ranges, int dpi) {
    return removeOverlaps<TATE_LINE, TENSEN_TATE>(
        lines, count, sides, ranges,
        [](const TATE_LINE& l) {
            return TENSEN_TATE{l.xmin,  l.xmax,     l.ymin, l.ymax, l.order, l.state,
                               l.y_top, l.y_bottom, 0,      0,      0};
        },
        &TENSEN_TATE::extra, SEL_tate_tensen_itvl, dpi);
}

inline int removeYokoOverlaps(YOKO_LINE* lines, int count, int8_t* sides, TSRANGE* ranges, int dpi) {
    return removeOverlaps<YOKO_LINE, TENSEN_YOKO>(
        lines, count, sides, ranges,
        [](const YOKO_LINE& l) {
            TENSEN_YOKO t{};
            t.top = l.ymin, t.bottom = l.ymax, t.left = l.x_left, t.right = l.x_right, t.state = l.state;
            return t;
        },
        &TENSEN_YOKO::spare0, SEL_yoko_tensen_itvl, dpi);
}

} // namespace glyphread::tables
