/*
 * Judges dotted lines by the width of the gaps between their dots and by components lying close
 * around the dots. The neighbour tests share neighbourCheck, which has a box grown around each
 * dot, asks neighbourQuery which boxes a component meets and passes the hits to neighbourVerdicts.
 * They write nothing but 1, so the caller must initialise verdicts, whereas the density tests
 * write 0 or 1 for each line.
 */
#include "tables/dotted/DottedQuery.h"

namespace {

using namespace glyphread::tables::dotted;

// Verdict 1 for every line of at most maxDots dots of which at least half hold a neighbour.
void neighbourVerdicts(const uint8_t* hit, int dotCount, const TSRANGE* ranges, int lineCount, int maxDots,
                       int32_t* verdicts) {
    // Lines that are empty, longer than maxDots or outside the dot array keep their old verdict.
    // Of 7 dots, 4 hits (0.57) give 1, while 3 (0.43) change nothing.
    for (int i = 0; i < lineCount; ++i) {
        const TSRANGE& r = ranges[i];
        const int n = r.last - r.first + 1;
        if (n <= 0 || n > maxDots || r.first < 0 || r.last >= dotCount) continue;
        int with = 0;
        for (int k = r.first; k <= r.last; ++k)
            with += hit[k] ? 1 : 0;
        if (float(with) / float(n) >= 0.5f) verdicts[i] = 1;
    }
}

// A candidate that meets a box counts without further test, unless it covers the whole box, as a
// large shape around the dot would.
template <typename BoxOf, typename IsCandidate>
int neighbourCheck(const LB32* table, int labelCount, int dotCount, const TSRANGE* ranges, int lineCount,
                   int maxDots, int32_t* verdicts, BoxOf boxOf, IsCandidate isCandidate) {
    if (dotCount <= 0 || lineCount <= 0) return 0;
    GrArray<uint8_t> hit(static_cast<size_t>(dotCount));
    if (!hit.ok()) return kDottedMemory;
    if (const int rc = neighbourQuery(
            table, labelCount, dotCount, boxOf, isCandidate, [](int, const LB&) { return true; }, hit.data()))
        return rc;
    neighbourVerdicts(hit.data(), dotCount, ranges, lineCount, maxDots, verdicts);
    return 0;
}

// Gaps of at least three times the leading dot's extent along the line, over 60 % of the gaps.
template <typename Gap>
void densityCheck(const TSRANGE* ranges, int lineCount, int32_t* verdicts, Gap wideGap) {
    // k counts gaps, not dots; a line without a gap gets 0 before the division by k. Of 5 gaps, 3
    // wide ones (0.6) are enough.
    for (int i = 0; i < lineCount; ++i) {
        const int k = ranges[i].last - ranges[i].first;
        if (k < 1) {
            verdicts[i] = 0;
            continue;
        }
        int wide = 0;
        for (int d = ranges[i].first; d < ranges[i].last; ++d)
            wide += wideGap(d) ? 1 : 0;
        verdicts[i] = float(wide) / float(k) >= 0.6f ? 1 : 0;
    }
}

} // namespace

extern "C" {

// The distance runs from a dot's last row to the next dot's first: after rows 10..12, height 3,
// the next dot must start at row 21 or later, as 21 - 12 = 9.
void verify_density_tate(const TSDOT* dots, const TSRANGE* ranges, int lineCount, int32_t* verdicts) {
    densityCheck(ranges, lineCount, verdicts, [&](int d) {
        return int(dots[d + 1].y1) - int(dots[d].y2) >= 3 * (int(dots[d].y2) - int(dots[d].y1) + 1);
    });
}

void verify_density_yoko(const TSDOT* dots, const TSRANGE* ranges, int lineCount, int32_t* verdicts) {
    densityCheck(ranges, lineCount, verdicts, [&](int d) {
        return int(dots[d + 1].x1) - int(dots[d].x2) >= 3 * (int(dots[d].x2) - int(dots[d].x1) + 1);
    });
}

// The box grows by the dot's width on all four sides, cut off at 0: columns 100..103 become
// 96..107. The horizontal version grows it by the height instead.
int verify_neighbor_tate(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                         const TSRANGE* ranges, int lineCount, int32_t* verdicts) {
    return neighbourCheck(
        table, labelCount, dotCount, ranges, lineCount, 10, verdicts,
        [&](int k) {
            const TSDOT& d = dots[k];
            const long w = long(d.x2) - d.x1 + 1;
            return Rect{std::max(0L, d.x1 - w), std::max(0L, d.y1 - w), d.x2 + w, d.y2 + w};
        },
        [](const LB32& l) { return longerSide(l) >= 4; });
}

int verify_neighbor_yoko(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                         const TSRANGE* ranges, int lineCount, int32_t* verdicts) {
    return neighbourCheck(
        table, labelCount, dotCount, ranges, lineCount, 10, verdicts,
        [&](int k) {
            const TSDOT& d = dots[k];
            const long h = long(d.y2) - d.y1 + 1;
            return Rect{std::max(0L, d.x1 - h), std::max(0L, d.y1 - h), d.x2 + h, d.y2 + h};
        },
        [](const LB32& l) { return longerSide(l) >= 4; });
}

// Looks for small components, 3 or 4 pixels long. The box reaches extend_box sideways but a third
// of that, rounded down, along the line. Lines of up to 30 dots are judged, against 10 in the
// horizontal version, which grows its box equally on all sides.
int verify_amiten_neighbor_tate(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                                const TSRANGE* ranges, int lineCount, int32_t* verdicts) {
    const long ex = extend_box, ey = extend_box / 3;
    return neighbourCheck(
        table, labelCount, dotCount, ranges, lineCount, 30, verdicts,
        [&](int k) {
            const TSDOT& d = dots[k];
            return Rect{std::max(0L, d.x1 - ex), std::max(0L, d.y1 - ey), d.x2 + ex, d.y2 + ey};
        },
        [](const LB32& l) {
            const int s = longerSide(l);
            return s == 3 || s == 4;
        });
}

int verify_amiten_neighbor_yoko(const LB32* table, int labelCount, const TSDOT* dots, int dotCount,
                                const TSRANGE* ranges, int lineCount, int32_t* verdicts) {
    const long e = extend_box;
    return neighbourCheck(
        table, labelCount, dotCount, ranges, lineCount, 10, verdicts,
        [&](int k) {
            const TSDOT& d = dots[k];
            return Rect{std::max(0L, d.x1 - e), std::max(0L, d.y1 - e), d.x2 + e, d.y2 + e};
        },
        [](const LB32& l) {
            const int s = longerSide(l);
            return s == 3 || s == 4;
        });
}

} // extern "C"
