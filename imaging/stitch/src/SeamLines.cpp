// The seam features of a page side (long strokes and empty bands that start at the paper edge,
// and the direction of printed edges that run into it) and the pairing of the left half's rows
// with the right half's rows by dynamic programming.
#include "Engine.h"

#include "Error64.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace sheetjoin {

namespace {

using LINEPAIR = SHEETJOIN::IMAGECONCATINFO::LINEPAIR;

// Set bits in `count` bytes from `bytes`, walking down the addresses when `backwards`.
int32_t CountBits(const uint8_t* bytes, int count, bool backwards) {
    // bytes[0] is counted in either direction; walking backwards covers bytes, bytes - 1 and so
    // on, so the caller has to pass the byte nearest the seam. A count of zero gives 0.
    int32_t n = 0;
    for (int i = 0; i < count; ++i)
        n += std::popcount(static_cast<unsigned>(backwards ? *(bytes - i) : *(bytes + i)));
    return n;
}

// Set bits are ink, so a byte counts as stroke when at most one of its eight pixels is missing:
// 0xF7 passes, 0xE7 with two clear bits does not. The cast back to uint8_t is needed because ~b is
// an int whose upper bits are all set and would be counted too.
bool strokeByte(uint8_t b) {
    return std::popcount(static_cast<unsigned>(static_cast<uint8_t>(~b))) <= 1;
}
// Tolerates one speck: 0x10 passes, 0x18 does not. No byte can pass both this test and strokeByte,
// so the order in which a caller tries them does not matter.
bool blankByte(uint8_t b) {
    return std::popcount(static_cast<unsigned>(b)) <= 1;
}

// One row of the 1-bit strip, walked from a start byte inwards; bytes outside the row end a walk.
struct RowWalk {
    const uint8_t* row;
    int rowBytes;
    // A byte index, not a pixel column. It may lie outside the row, in which case Run and Bits
    // give 0.
    int start;
    bool backwards;
    bool Inside(int i) const {
        const int b = backwards ? start - i : start + i;
        return b >= 0 && b < rowBytes;
    }
    // Does no range check, so Inside(i) has to hold first, as Run ensures by the order of its loop
    // condition.
    uint8_t At(int i) const { return row[backwards ? start - i : start + i]; }
    // How many consecutive bytes from the start satisfy `test`, at most `limit`.
    template <typename Test> int Run(Test test, int limit) const {
        int n = 0;
        while (n < limit && Inside(n) && test(At(n)))
            ++n;
        return n;
    }
    // The set bits of up to `count` bytes from the start, within the row.
    int32_t Bits(int count) const {
        int n = 0;
        // The length is cut to the bytes inside the row before CountBits runs, since CountBits
        // knows nothing of the row's limits.
        while (n < count && Inside(n))
            ++n;
        return n > 0 ? CountBits(row + start, n, backwards) : 0;
    }
};

} // namespace

// Works in three passes: R gets a signed run length for each row, P keeps just the rows where a
// stroke or band has its boundary, and each kept row becomes a feature typed by which side of it
// holds more ink. Rows without a boundary keep a default EDGEFEATURE, so the list stays indexable
// by row.
void SHEETJOIN::DetectHorizontalLongStroke(std::vector<EDGEFEATURE>* features, const FYBMP1& strip,
                                           const PAPEREDGEINFO& edges, bool fromRight) {
    SJ_ERROR("DetectHorizontalLongStroke", 0x0601);
    try {
        error.CheckNull(features);
        LogImage(strip, "LongStrokiBinImage");
        const int N = strip.height;
        const std::vector<int32_t>& edge = fromRight ? edges.vEdgeRight : edges.vEdgeLeft;
        error.Throw(N < 0 || edge.size() < static_cast<size_t>(N), ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_INDEX_RANGE));
        const int rowBytes = static_cast<int>(FYBMP::RowBytesFor(1, strip.width));
        auto walk = [&](int y) {
            const int e = edge[static_cast<size_t>(y)];
            // Rounds away from the paper edge to a whole byte, so no pixel nearer the edge than
            // the offset is read. With e plus offset = 100 the left walk starts at byte 13 (pixel
            // 104); with e minus offset = 100 the right walk starts at byte 11, whose last pixel
            // is 95.
            const int start = fromRight ? (e - LONGLINE_OFFSET_TO_START_TRACE) / 8 - 1
                                        : (e + LONGLINE_OFFSET_TO_START_TRACE + 7) / 8;
            return RowWalk{strip.pixels + static_cast<int64_t>(y) * strip.stride, rowBytes, start, fromRight};
        };
        const int minB = MINLENGTH_OF_HORIZONTAL_LONG_BACKGROUND;
        const int wS = WEIGHT_OF_SPACE_LINE_COMPARED_TO_BACKROUND;
        const double rate = THRE_RECORD_LONG_STROKE_AND_BACKGROUND_OF_DIFF_RATE;

        // Runs: strokes that start at the seam (positive), rows where a long empty band begins or
        // ends (negative).
        std::vector<int32_t> R(static_cast<size_t>(N), 0);
        // Starting with the longest possible run makes a page that opens with a full empty band
        // compare as unchanged, so its first row is not reported as the start of a band.
        int prev = LENGTH_OF_TRACE_HORIZONTAL_LONG_BACKGROUND;
        for (int y = 1; y < N; ++y) {
            const RowWalk w = walk(y);
            const uint8_t first = w.Inside(0) ? w.At(0) : 0x55; // outside the row: neither kind
            if (blankByte(first) && w.Inside(0)) {
                const int o = w.Run(blankByte, LENGTH_OF_TRACE_HORIZONTAL_LONG_BACKGROUND);
                // Two short runs, or two runs that differ by less than the given share of the
                // longer one, belong to the same stretch. With a rate of 0.3, going from 40 to 50
                // is no change (10 < 15), while going from 40 to 80 is (40 >= 24).
                if ((o < minB && prev < minB) || std::abs(o - prev) < std::max(o, prev) * rate) {
                    R[y] = 0;
                } else if (o > prev) {
                    // The band grew, so it begins on this row.
                    R[y] = -(o * wS);
                } else {
                    // The band shrank, so its last long row was the one above, and that row gets
                    // the mark with the old length.
                    R[y - 1] = -(prev * wS);
                    R[y] = 0;
                }
                prev = o;
            } else if (strokeByte(first) && w.Inside(0)) {
                const int s = w.Run(strokeByte, MAXLENGTH_OF_HORIZONTAL_LONG_STROKE);
                // Ink at the seam ends a band that was still long on the row above. Setting prev
                // to 0 afterwards lets the next long empty row count as a new beginning.
                if (prev >= minB) R[y - 1] = -(prev * wS);
                R[y] =
                    s >= MINLENGTH_OF_HORIZONTAL_LONG_STROKE ? s * WEIGHT_OF_STROKE_COMPARED_TO_BACKROUND : 0;
                prev = 0;
            } else {
                if (prev >= minB) R[y - 1] = -(prev * wS);
                R[y] = 0;
                prev = 0;
            }
        }
        // Clamped to 0..N so that neither fill runs past the vector when the strip has fewer rows
        // than the margin.
        const int margin = std::min(std::max(MARGIN_TOP_BOTTOM_TO_IGNORE, 0), N);
        std::fill(R.begin(), R.begin() + margin, 0);
        std::fill(R.end() - margin, R.end(), 0);
        // Band values are negative, so this lower limit caps the length a band can claim. Strokes
        // are already capped by the limit given to Run.
        const int floorValue = -(MAXLENGTH_OF_HORIZONTAL_LONG_BACKGROUND * wS);
        for (int32_t& r : R)
            r = std::max(r, floorValue);

        // Peaks: one row for each stroke's upper and lower boundary, and the band rows.
        std::vector<int32_t> P(static_cast<size_t>(N), 0);
        if (N > 2) {
            // Going down, the first sharp rise of a positive run marks the stroke's upper
            // boundary, and the rest of that run is skipped. Values below 1 are band marks or
            // zeros and are copied as they are.
            for (int f = 1; f < N - 1; ++f) {
                if (R[f] < 1) {
                    P[f] = R[f];
                } else if (R[f - 1] < R[f] * rate) {
                    // A first row that is only partly covered hands the mark to the next one. For
                    // R = 0, 40, 100 the row with 40 is 60 from its successor and 40 from its
                    // predecessor, so the mark goes to the row with 100.
                    if (std::abs(R[f] - R[f + 1]) < std::abs(R[f] - R[f - 1]))
                        P[f] = R[f];
                    else
                        P[f + 1] = R[f + 1];
                    while (f + 1 < N && R[f + 1] > 0)
                        ++f;
                }
            }
            // The same search upwards finds the lower boundary. It adds to the same P, so a stroke
            // one row thick has both boundaries on one row and yields one feature.
            for (int j = N - 2; j >= 1;) {
                if (R[j] < 1) {
                    P[j] = R[j];
                    --j;
                } else if (R[j + 1] < R[j] * rate) {
                    if (std::abs(R[j] - R[j - 1]) < std::abs(R[j] - R[j + 1]))
                        P[j] = R[j];
                    else
                        P[j - 1] = R[j - 1];
                    while (j > 0 && R[j] > 0)
                        --j;
                    if (j == 0) break;
                } else {
                    --j;
                }
            }
        }

        features->assign(static_cast<size_t>(N), EDGEFEATURE{});
        for (int k = 1; k <= N - 2; ++k) {
            if (P[k] == 0) continue;
            const int n = std::abs(P[k]) / 8;
            // The neighbouring rows are read from row k's own start byte, so both counts cover the
            // same columns. k runs from 1 to N - 2, which keeps both rows inside the strip.
            RowWalk above = walk(k), below = walk(k);
            above.row -= strip.stride;
            below.row += strip.stride;
            const int32_t a = above.Bits(n), b = below.Bits(n);
            EDGEFEATURE& f = (*features)[static_cast<size_t>(k)];
            if (P[k] > 0) {
                // Type 2 has more ink below, as at a stroke's upper boundary; type 4 covers the
                // rest, including equal counts. Types 8 and 16 make the same distinction for
                // bands. ExecuteDp tests these values as bits.
                f = {a < b ? 2 : 4, P[k], P[k]};
            } else if (a < b) {
                f = {8, -P[k], -P[k]};
            } else {
                f = {16, -R[k], -R[k]};
            }
        }
    } catch (...) {
        error.Unify();
    }
}

void SHEETJOIN::GetDegreeOfEdgeOrientation(double* degrees, int dx, int dy) {
    double d = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / 3.141592653589793;
    // A line has no direction, so opposite vectors must give the same angle. dx = -10, dy = 10
    // gives 135, folded to -45, which is also what dx = 10, dy = -10 gives.
    if (d < -90) d += 180;
    if (d > 90) d -= 180;
    *degrees = d;
}

// The threshold is the mean plus a multiple of the standard deviation of the absolute differences
// between each pixel and its lower and right neighbours. Differences of 1 and 3 give A = 4, Q =
// 10, n = 2, hence mean 2 and variance (10 - 16 / 2) / 1 = 2. If no pixel is left to measure, the
// threshold is 0.
void SHEETJOIN::GetStaticsToTraceEdge(double* threshold, const FYBMP8& G, const FYRECT* excluded) const {
    double Q = 0, A = 0, n = 0;
    // Leaves out the whole cross of the rectangle's rows and columns, not just the rectangle's own
    // area.
    auto out = [&](int x, int y) {
        return excluded != nullptr && ((y >= excluded->top && y < excluded->top + excluded->height) ||
                                       (x >= excluded->left && x < excluded->left + excluded->width));
    };
    for (int y = 0; y <= G.height - 2; ++y)
        for (int x = 0; x <= G.width - 2; ++x) {
            if (out(x, y)) continue;
            const double d1 = G.GetPixel(x, y) - G.GetPixel(x, y + 1);
            const double d2 = G.GetPixel(x, y) - G.GetPixel(x + 1, y);
            Q += d1 * d1 + d2 * d2;
            A += std::abs(d1) + std::abs(d2);
            n += 2;
        }
    *threshold = n > 1 ? std::sqrt(std::max(0.0, (Q - A * A / n) / (n - 1))) *
                                 ADDITIONAL_STD_RATIO_FOR_THRE_OF_EDGE_STRENGTH +
                             A / n
                       : 0;
}

// For each row, starts at the strongest edge pixel near the paper edge and follows the edge
// inwards column by column. The angle between the ends of the trace becomes the feature's value
// and the number of points its strength; rows without a long enough trace keep a default feature.
void SHEETJOIN::DetectHorizontalEdgeOrientation(std::vector<EDGEFEATURE>* features, const FYBMP& image,
                                                const std::vector<int32_t>& edge, bool towardsRight,
                                                const FYRECT& excluded) {
    SJ_ERROR("DetectHorizontalEdgeOrientation", 0x0602);
    try {
        error.CheckNull(features);
        const int depth = image.Depth();
        error.Throw(depth != 8 && depth != 24, ERROR64::STATUS_IMAGE_FORMAT, 0);
        const int W = image.width, H = image.height;
        error.Throw(edge.size() < static_cast<size_t>(std::max(H, 0)), ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_INDEX_RANGE));
        // The edge image: the interior's rows and columns are left out.
        FYBMP8 G;
        if (depth == 24) {
            FYBMP24 colour;
            static_cast<const FYBMP24&>(image).RobertsFilter(&colour, &excluded);
            colour.RgbToGray(&G, 0.3, 0.3, 0.3);
        } else {
            static_cast<const FYBMP8&>(image).RobertsFilter(&G, &excluded);
        }
        // The difference taken in the column before the excluded area reads into that area, so one
        // more column on each side is kept out of the statistics.
        FYRECT widened = excluded;
        widened.left -= 1;
        widened.width += 2;
        double threshold = 0;
        GetStaticsToTraceEdge(&threshold, G, &widened);

        // The brightness of a pixel: the sum of the three colours of a colour image.
        auto level = [&](int x, int y) {
            const uint8_t* p = image.pixels + static_cast<int64_t>(y) * image.stride;
            return depth == 24 ? p[3 * x] + p[3 * x + 1] + p[3 * x + 2] : p[x];
        };
        features->assign(static_cast<size_t>(std::max(H, 0)), EDGEFEATURE{});
        const int L = MAX_LENGTH_TO_TRACE_PATTERN_EDGE;
        const int step = towardsRight ? 1 : -1;
        struct Point {
            int x, y;
        };
        std::vector<Point> trace;
        for (int y = L + 2; y < H - L - 2; ++y) {
            const int x0 = edge[static_cast<size_t>(y)];
            int start = -1, best = -1;
            for (int i = 0; i <= LENGTH_TO_SEARCH_LOCAL_MAX; ++i) {
                const int x = x0 + step * i;
                if (x < 0 || x >= W) break;
                // best starts at -1, so even an all-zero stretch yields a start. Among equal
                // values the one nearest the paper edge wins.
                if (G.GetPixel(x, y) > best) best = G.GetPixel(x, y), start = x;
            }
            if (start < 0) continue;
            trace.assign(1, Point{start, y});
            for (int t = 0; t < L; ++t) {
                const Point last = trace.back();
                const int x = last.x + step;
                // Rows from last.y - 2 to last.y + 1 are read below, which is what these row
                // limits protect.
                if (x < 0 || x >= W || last.y < 2 || last.y + 1 >= H) break;
                const int gUp = G.GetPixel(x, last.y - 1), gMid = G.GetPixel(x, last.y),
                          gDown = G.GetPixel(x, last.y + 1);
                // The trace moves at most one row for each column. On equal values the lower row
                // wins over the middle one, and the middle one over the upper.
                int bestRow = last.y + 1, bestValue = gDown;
                if (gMid > bestValue) bestRow = last.y, bestValue = gMid;
                if (gUp > bestValue) bestRow = last.y - 1, bestValue = gUp;
                const int low = std::min({G.GetPixel(x, last.y - 2), gUp, gMid, gDown});
                // The trace ends where the best pixel no longer stands out from its surroundings
                // by more than the image's usual variation.
                if (bestValue - low <= threshold) break;
                trace.push_back(Point{x, bestRow});
            }
            if (static_cast<int>(trace.size()) < MIN_LENGTH_AS_RELIABLE_ORIENTATION) continue;
            double degrees = 0;
            GetDegreeOfEdgeOrientation(&degrees, trace.back().x - trace.front().x,
                                       trace.back().y - trace.front().y);
            // Brightness on both sides of the trace decides the type: 0x40 when the upper side is
            // darker or equal, 0x20 when the lower side is darker.
            int64_t above = 0, below = 0;
            for (const Point& p : trace) {
                // The trace stays within L rows of y, so two rows above and below lie inside.
                above += level(p.x, p.y - 1) + level(p.x, p.y - 2);
                below += level(p.x, p.y + 1) + level(p.x, p.y + 2);
            }
            (*features)[static_cast<size_t>(y)] = {above <= below ? 0x40 : 0x20,
                                                   static_cast<int32_t>(degrees),
                                                   static_cast<int32_t>(trace.size())};
        }
    } catch (...) {
        error.Unify();
    }
}

// Pairs list 0 of the right page with list 1 of the left page. The index and size checks come
// first because both lookups are unchecked.
void SHEETJOIN::DetectLocalDistortionEach(IMAGECONCATINFO* info, int dpi) {
    SJ_ERROR("DetectLocalDistortionEach", 0x0603);
    try {
        error.CheckNull(info);
        const int n = static_cast<int>(vEachpage.size());
        error.Throw(info->leftIndex < 0 || info->leftIndex >= n || info->rightIndex < 0 ||
                        info->rightIndex >= n,
                    ERROR64::STATUS_INVALID_ARGUMENT, ERROR64::Detail(ERROR64::DETAIL_INDEX_RANGE));
        const auto& rightLists = vEachpage[static_cast<size_t>(info->rightIndex)].imageFeature.vvEdgeFeature;
        const auto& leftLists = vEachpage[static_cast<size_t>(info->leftIndex)].imageFeature.vvEdgeFeature;
        error.Throw(rightLists.size() < 2 || leftLists.size() < 2, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_EMPTY_SLOT));
        // Turns a length in millimetres into rows and doubles it: at 200 dpi a gap of 5 mm gives
        // 200 * 5 / 25.4 * 2 = 78.7, so 78.
        const int window = static_cast<int>(dpi * GAP_LENGTH_TO_IGNORE / 25.4 * 2);
        std::vector<LINEPAIR> result;
        ExecuteDp(&result, rightLists[0], leftLists[1], 0, window);
        // ExecuteDp collects from the last row back, so the reversed copy puts the pairs in
        // ascending row order.
        info->pairs.assign(result.rbegin(), result.rend());
    } catch (...) {
        error.Unify();
    }
}

// Aligns the rows of both halves along the cheapest path, where i is a left row and j a right row.
// It fills a cost table, walks back from the last cell to gather the matches on the path, then
// thins them to the stronger half and to one pair around each strong match.
void SHEETJOIN::ExecuteDp(std::vector<LINEPAIR>* pairs, std::vector<EDGEFEATURE> right,
                          std::vector<EDGEFEATURE> left, int, int window) {
    SJ_ERROR("ExecuteDp", 0x0604);
    try {
        error.CheckNull(pairs);
        pairs->clear();
        const int NL = static_cast<int>(left.size()), NR = static_cast<int>(right.size());
        if (NL < 1 || NR < 1) return;

        // Match costs near the diagonal; negative is a good match.
        auto S = [&](int i, int j) -> float {
            if (j < std::max(0, i - window) || j >= std::min(i + window, NR - 1)) return 0;
            const EDGEFEATURE& f = left[static_cast<size_t>(i)];
            const EDGEFEATURE& g = right[static_cast<size_t>(j)];
            // Matches lose weight with their distance from the diagonal: offsets 0 to 9 divide by
            // 1, an offset of 25 by 3.
            const int div = std::abs(i - j) / 10 + 1;
            if (f.type == g.type) {
                if ((f.type & 0x18) != 0)
                    return static_cast<float>(-20.0 * std::abs(f.value - g.value) / div);
                if ((f.type & 0x06) != 0)
                    return static_cast<float>(-180.0 * std::max(f.value, g.value) / div);
                if ((f.type & 0x60) != 0) {
                    // The closer the angles, the better the match. Equal angles cost -16500 and 30
                    // degrees apart costs 0; 10 degrees apart at a row offset of 10 gives (5500 -
                    // 16500) / 2 = -5500.
                    const int d = std::abs(f.value - g.value);
                    if (d <= 30) return static_cast<float>(static_cast<int>((550.0 * d - 16500.0) / div));
                }
                return 0;
            }
            // Bits 0x22 mark rows with the darker side below, bits 0x44 rows with it above.
            // Pairing opposite kinds is penalised so that the path avoids it.
            if (((f.type & 0x22) != 0 && (g.type & 0x44) != 0) ||
                ((f.type & 0x44) != 0 && (g.type & 0x22) != 0))
                return 2000;
            return 0;
        };

        // The moves reach at most four rows back: the costs of the last five rows are kept, and every
        // cell's move and step length (one byte a cell) for the way back.
        constexpr int kRows = 5;
        std::vector<DPCOST> D(static_cast<size_t>(kRows) * static_cast<size_t>(NR));
        auto cell = [&](int i, int j) -> DPCOST& { return D[static_cast<size_t>(i % kRows) * NR + j]; };
        std::vector<uint8_t> steps(static_cast<size_t>(NL) * static_cast<size_t>(NR));
        auto step = [&](int i, int j) -> uint8_t& { return steps[static_cast<size_t>(i) * NR + j]; };
        constexpr float kNone = 1000000.0f;
        // The step length carries over from cell to cell in scan order, also across row ends. A
        // diagonal move shortens it and the others lengthen it, within 1 to 3, so the longest
        // reach is i - 1 - 3, which fits the five kept rows.
        int k = 2;
        for (int i = 0; i < NL; ++i)
            for (int j = 0; j < NR; ++j) {
                const float s = S(i, j);
                float e = kNone, f = kNone, g = kNone;
                // This move takes k + 1 left rows for k right rows and adds the cost of the cells
                // it passes. The block for g mirrors it with k + 1 right rows for k left rows. A
                // move that would leave the table keeps the cost kNone.
                if (i - 1 - k >= 0 && j - k >= 0) {
                    e = s;
                    for (int t = 0; t < k; ++t)
                        e += S(i - 1 - t, j - t);
                    e += cell(i - 1 - k, j - k).cost;
                }
                if (i > 0 && j > 0) f = cell(i - 1, j - 1).cost + s;
                if (i - k >= 0 && j - k - 1 >= 0) {
                    g = s;
                    for (int t = 0; t < k; ++t)
                        g += S(i - t, j - 1 - t);
                    g += cell(i - k, j - 1 - k).cost;
                }
                uint8_t move;
                float chosen;
                if (e <= f) {
                    if (g < e || (g == e && j < i))
                        move = 1, chosen = g;
                    else
                        move = 3, chosen = e;
                } else {
                    if (g <= f)
                        move = 1, chosen = g;
                    else
                        move = 2, chosen = f;
                }
                cell(i, j) = DPCOST{chosen, move, static_cast<int8_t>(k)};
                // The move takes the low two bits and the step length the bits above. The length
                // has to be stored because k differs from cell to cell and the way back could not
                // derive it.
                step(i, j) = static_cast<uint8_t>(move | (k << 2));
                k = move == 2 ? std::max(k - 1, 1) : std::min(k + 1, 3);
            }

        // Back from the last cell, collecting the good matches on the way.
        struct Match {
            int i, j, cost;
        };
        std::vector<Match> found;
        auto collect = [&](int i, int j) {
            const float s = S(i, j);
            if (s < 0) found.push_back({i, j, static_cast<int>(s)});
        };
        int i = NL - 1, j = NR - 1;
        collect(i, j);
        while (i >= 0 && j >= 0) {
            const int move = step(i, j) & 3, run = step(i, j) >> 2;
            if (move == 3) {
                // Retraces the same cells that were summed for e: (i - 1, j), (i - 2, j - 1) and
                // so on, ending at (i - 1 - k, j - k). The index checks stop it at the border,
                // where a cell can carry a move with no real predecessor.
                for (int r = 0; r < run && i > 0 && j >= 0; ++r) {
                    --i;
                    collect(i, j);
                    --j;
                }
                --i;
            } else if (move == 2) {
                --i;
                --j;
            } else {
                for (int r = 0; r < run && i >= 0 && j > 0; ++r) {
                    --j;
                    collect(i, j);
                    --i;
                }
                --j;
            }
            if (i >= 0 && j >= 0) collect(i, j);
        }
        if (found.empty()) return;
        std::vector<int> costs;
        costs.reserve(found.size());
        for (const Match& m : found)
            costs.push_back(m.cost);
        std::sort(costs.begin(), costs.end());
        // Good costs are negative, so dropping everything above the median keeps the better half.
        // From -16500, -9000 and -400 the median is -9000 and -400 goes.
        const int M = costs[costs.size() / 2];
        std::erase_if(found, [&](const Match& m) { return m.cost > M; });

        // Near a strong match, weaker ones are not pairs of their own.
        const int T = static_cast<int>(NR * 0.025);
        auto strong = [](const Match& m) { return m.cost < -9999; };
        auto near = [&](const Match& a, const Match& b) {
            return std::abs(a.i - b.i) <= T || std::abs(a.j - b.j) <= T;
        };
        auto pairOf = [&](const Match& m) {
            const EDGEFEATURE& f = left[static_cast<size_t>(m.i)];
            const EDGEFEATURE& g = right[static_cast<size_t>(m.j)];
            return LINEPAIR{m.i, m.j, f.type, std::abs(f.value - g.value), std::max(f.strength, g.strength)};
        };
        for (size_t a = 0; a < found.size();) {
            const Match& m = found[a];
            if (strong(m)) {
                pairs->push_back(pairOf(m));
                ++a;
                // found runs from high rows to low, so this drops the weaker matches that follow a
                // strong one.
                while (a < found.size() && !strong(found[a]) && near(found[a], m))
                    ++a;
                continue;
            }
            bool dropped = false;
            // A weak match is also dropped when a strong one comes later within its neighbourhood.
            // The search ends at the first match that is not near.
            for (size_t b = a + 1; b < found.size() && near(found[b], m); ++b)
                if (strong(found[b])) {
                    dropped = true;
                    break;
                }
            if (!dropped) pairs->push_back(pairOf(m));
            ++a;
        }
    } catch (...) {
        error.Unify();
    }
}

} // namespace sheetjoin
