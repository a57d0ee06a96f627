/*
 * Text lines, given as arrays of x and y points, are fitted to the image and broken ones are
 * joined. LineRefineBPD2B shifts each point up or down to the rows with the best signed vertical
 * gradient, using the chain solver for the cheapest sequence of shifts, then redraws long gaps,
 * rejects implausible lines and evens out small steps. It reads a row-major 16-bit gradient, the
 * layout that Gray2Gradient_Angle_mask writes. Post_Group works on the gray image and links
 * fragments that choose each other as nearest neighbours. Lines are changed in place, and a count
 * of 0 marks a rejected one.
 */
#include "LineRefine.h"

#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dewarp {

// Minimum-cost path by dynamic programming. unary holds count x k costs; pairwise is indexed by
// point, then next state, then current state. With k = 2, unary {0, 5}, {3, 0} and a cost of 2 for
// changing state, the path is 0, 1 at cost 2. On invalid input it returns 0 and leaves path
// untouched.
float FirstOrderChainVertibi(const float* unary, const float* pairwise, int* path, int count, int k) {
    LibdewarpProfile profile("FirstOrderChainVertibi");
    if (count <= 0 || k <= 0 || !unary || !path || (count > 1 && !pairwise)) return 0.0f;
    std::vector<float> acc(static_cast<size_t>(k), 0.0f), next(static_cast<size_t>(k));
    std::vector<int> back(size_t(count - 1) * k);
    for (int i = 0; i + 1 < count; ++i) {
        const float* u = unary + size_t(i) * k;
        for (int j = 0; j < k; ++j) {
            const float* p = pairwise + (size_t(i) * k + j) * k;
            float best = 1e20f;
            int from = 0;
            for (int s = 0; s < k; ++s) {
                const float v = acc[size_t(s)] + u[s] + p[s];
                // Equal costs go to the higher state.
                if (v <= best) {
                    best = v;
                    from = s;
                }
            }
            next[size_t(j)] = best;
            back[size_t(i) * k + j] = from;
        }
        // acc now holds the cheapest way into each state of point i + 1, without that point's own
        // unary cost.
        acc.swap(next);
    }
    const float* last = unary + size_t(count - 1) * k;
    float best = 1e20f;
    int state = 0;
    for (int j = 0; j < k; ++j)
        if (acc[size_t(j)] + last[j] <= best) {
            best = acc[size_t(j)] + last[j];
            state = j;
        }
    path[count - 1] = state;
    // The states are read backwards, because back stores the best predecessor of each state.
    for (int i = count - 2; i >= 0; --i)
        path[i] = back[size_t(i) * k + path[i + 1]];
    return best;
}

// Writes the weighted row above minus the row below, so the value is positive where bright lies
// over dark. Its range is -1020 to 1020, which fits 16 bits. Pixels with a zero mask stay 0, and
// an image of four rows or fewer gives all zeros.
void Gray2Gradient_Angle_mask(int width, int height, const unsigned char* gray, int16_t* gradient,
                              const unsigned char* mask) {
    if (height <= 0 || width < 1 || !gray || !gradient) {
        std::printf("invalid parameter!\n");
        return;
    }
    const int64_t w = width, size = w * height;
    std::fill(gradient, gradient + size, int16_t(0));
    if (size - 2 * w <= 2 * w) return;
    // At the ends of a row the outer terms fall into an adjacent row; leaving out two rows at top
    // and bottom keeps those reads inside the buffer.
    for (int64_t p = 2 * w; p < size - 2 * w; ++p) {
        if (mask && !mask[p]) continue;
        const int above = gray[p - w - 1] + 2 * gray[p - w] + gray[p - w + 1];
        const int below = gray[p + w - 1] + 2 * gray[p + w] + gray[p + w + 1];
        gradient[p] = int16_t(above - below);
    }
}

namespace {

// Runs of equal y: first point, length, value. The line's last run is not listed.
struct Run {
    int start, length, value;
};

// For 5 5 6 6 6 7 it returns the runs of 5 and 6 only. A run is recorded when the next value
// appears, which never happens for the last one.
std::vector<Run> equalRuns(const int* y, int n) {
    std::vector<Run> runs;
    int start = 0;
    for (int i = 1; i <= n; ++i)
        if (i == n || y[i] != y[start]) {
            if (i < n) runs.push_back({start, i - start, y[start]});
            start = i;
        }
    return runs;
}

void setRun(int* y, const Run& run, int value) {
    std::fill(y + run.start, y + run.start + run.length, value);
}

// One smoothing pass: a run of at most maxLength with a neighbour of at least minNeighbour points (or,
// with minNeighbour < 0, at least as long as itself) takes the y of its two neighbours when they agree.
void smoothPass(int* y, int n, int maxLength, int minNeighbour, bool first) {
    // The runs are measured once, so changes made during this pass do not affect its later
    // decisions; the next pass measures again.
    std::vector<Run> runs = equalRuns(y, n);
    // A short start has no left neighbour to agree with, so up to 5 points simply take the value
    // of a following run of 10 or more.
    if (first && runs.size() >= 2 && runs[0].length >= 1 && runs[0].length <= 5 && runs[1].length >= 10) {
        setRun(y, runs[0], runs[1].value);
        runs[0].value = runs[1].value;
    }
    if (runs.size() <= 2) return;
    // Only runs between two listed runs are changed: 20 points at 50, then 4 at 51, then 15 at 50
    // become level, provided the last stretch is not the line's final run.
    for (size_t r = 1; r + 1 < runs.size(); ++r) {
        const Run &before = runs[r - 1], &run = runs[r], &after = runs[r + 1];
        if (run.length > maxLength || before.value != after.value) continue;
        const int need = minNeighbour < 0 ? run.length : minNeighbour;
        if (before.length >= need || after.length >= need) setRun(y, run, before.value);
    }
}

// Looks for two runs of more than 10 points, at most 20 points apart, whose rows differ by more
// than half the gap: from 50 to 56 across 10 points is 0.6 and counts as a jump.
bool jumps(const int* y, int n) {
    const std::vector<Run> runs = equalRuns(y, n);
    for (size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].length <= 10) continue;
        // Starting at r + 3 leaves at least two runs in between, so the gap is at least 2 and the
        // division below is valid.
        for (size_t q = r + 3; q < runs.size(); ++q) {
            if (runs[q].start > runs[r].start + runs[r].length + 20) break;
            if (runs[q].length <= 10) continue;
            const int gap = runs[q].start - runs[r].start - runs[r].length;
            if (std::abs(runs[q].value - runs[r].value) / double(gap) > 0.5) return true;
        }
    }
    return false;
}

} // namespace

// flags is 0 for a detected point and non-zero for an interpolated one. x, y and count are updated
// in place.
void LineRefineBPD2B(const unsigned char*, const int16_t* gradient, const double*, int width, int height,
                     int* x, int* y, const unsigned char* flags, int& count, bool polarity,
                     unsigned char* marks, int lower, int upper, bool stepSmoothing) {
    LibdewarpProfile profile("LineRefineBPD2B");
    const int n = count;
    if (n <= 0 || !gradient || !x || !y || !flags || width <= 0 || height <= 0) return;
    // The candidate shifts are first to first + k - 1: lower = -3 and upper = 3 give the seven
    // shifts -3 to 3.
    const int first = std::min(lower, 0), k = upper + std::abs(lower) + 1;
    if (k <= 0) return;
    // Outside the image the gradient counts as flat.
    const auto g = [&](int i, int offset) -> float {
        const int row = y[i] + offset;
        if (x[i] < 0 || x[i] >= width || row < 0 || row >= height) return 0.0f;
        return gradient[size_t(row) * width + x[i]];
    };

    // Runs of two or more interpolated points after a detected one: the point before and the point after.
    struct Gap {
        int a, b;
    };
    std::vector<Gap> gaps;
    std::vector<char> inGap(size_t(n), 0);
    for (int i = 1; i < n; ++i) {
        // With flags 0, 255, 255, 255, 0 at points 10 to 14 the gap is a = 10, b = 14.
        // Interpolated points at the very start have no detected point before them and form no
        // gap.
        if (!flags[i] || flags[i - 1]) continue;
        int b = i;
        while (b < n && flags[b])
            ++b;
        if (b - i >= 2 && gaps.size() < 1000) {
            gaps.push_back({i - 1, b});
            std::fill(inGap.begin() + i, inGap.begin() + b, 1);
        }
        i = b - 1;
    }

    // Polarity selects the sign of gradient that lowers the cost.
    const float weight = polarity ? -2.5f : 2.5f;
    std::vector<float> unary(size_t(n) * k);
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < k; ++s)
            unary[size_t(i) * k + s] = 100.0f * std::abs(first + s) + weight * g(i, first + s);
    std::vector<float> pairwise(size_t(std::max(n - 1, 0)) * k * k, 0.0f);
    for (int i = 0; i + 1 < n; ++i) {
        const unsigned char f0 = flags[i], f1 = flags[i + 1];
        const bool detected = f0 == 0 && f1 == 0;
        const bool bridged = ((f0 == 0 || f0 == 255) && f1 == 255 && !inGap[size_t(i) + 1]) ||
                             (f0 == 255 && f1 == 0 && !inGap[size_t(i)]);
        // Pairs that touch a long gap keep zero cost, so the stretches on either side of it are
        // optimised independently.
        if (!detected && !bridged) continue;
        for (int j = 0; j < k; ++j)
            for (int s = 0; s < k; ++s) {
                const int d = std::abs((y[i] + first + s) - (y[i + 1] + first + j));
                // Between two detected points a step of one row is free; across a short
                // interpolated stretch it already costs 1200.
                float cost = d <= 1 && detected ? 0.0f : 1200.0f * d;
                if (detected) cost += 4.0f * std::abs(g(i, first + s) - g(i + 1, first + j));
                pairwise[(size_t(i) * k + j) * k + s] = cost;
            }
    }
    std::vector<int> path(static_cast<size_t>(n));
    FirstOrderChainVertibi(unary.data(), pairwise.data(), path.data(), n, k);
    for (int i = 0; i < n; ++i)
        y[i] += first + path[size_t(i)];

    // Long gaps are redrawn straight between their refined ends; a gap that rises steeply rejects the
    // line. A gap that runs to the line's end has no far end and keeps its refined points.
    for (const Gap& gap : gaps) {
        if (gap.b >= n) continue;
        const int dx = x[gap.b] - x[gap.a];
        if (dx <= 0) continue;
        const double slope = double(y[gap.b] - y[gap.a]) / dx;
        // On this exit count becomes 0 but the points keep their values, unlike the rejection
        // further down, which also zeroes them.
        if (dx > 2 && slope >= 1) {
            count = 0;
            return;
        }
        // Bounded by both the columns and the points available. From (100, 50) to (104, 52) the
        // slope is 0.5 and columns 101 to 103 get rows 51, 51 and 52.
        for (int s = 1; s < dx && gap.a + s < gap.b; ++s) {
            x[gap.a + s] = x[gap.a] + s;
            y[gap.a + s] = std::min(height - 1, int(std::floor(s * slope + y[gap.a] + 0.5)));
        }
    }

    // An edge of the other polarity along the line, or a jump between two long steady stretches.
    bool rejected = false;
    // Read at the refined rows. Only consecutive points of at least 301 in the wrong direction add
    // up, and it takes two or more: with polarity set, two at -750 reach -1500 and reject the
    // line, as do five at -301.
    for (int i = 0; i < n && !rejected;) {
        const float v = g(i, 0);
        if (polarity ? v > -301 : v < 301) {
            ++i;
            continue;
        }
        float sum = 0;
        int length = 0;
        for (; i < n && (polarity ? g(i, 0) <= -301 : g(i, 0) >= 301); ++i) {
            sum += g(i, 0);
            if (++length >= 2 && (polarity ? sum <= -1500 : sum >= 1501)) rejected = true;
        }
    }
    if (!rejected) rejected = jumps(y, n);
    if (rejected) {
        std::fill(x, x + n, 0);
        std::fill(y, y + n, 0);
        count = 0;
        return;
    }

    // The passes go from strict to broad: short runs between long neighbours first, then runs of
    // up to 30, and finally up to 50 where one neighbour is at least as long as the run. Each
    // builds on the rows the previous one left.
    if (stepSmoothing) {
        smoothPass(y, n, 10, 10, true);
        smoothPass(y, n, 10, 3, false);
        smoothPass(y, n, 30, 5, false);
        smoothPass(y, n, 30, 3, false);
        smoothPass(y, n, 50, -1, false);
    }
    if (marks && n > 1)
        for (int i = 0; i + 1 < n; ++i)
            if (x[i] >= 0 && x[i] < width && y[i] >= 0 && y[i] < height)
                marks[size_t(y[i]) * width + x[i]] = 1;
}

namespace {

constexpr double kDegrees = 180 / 3.1416;

// Handles the vertical case separately to avoid dividing by zero; coinciding points count as
// level.
double angleThrough(int x0, int y0, int x1, int y1) {
    if (x1 == x0) return y1 == y0 ? 0.0 : (y1 > y0 ? 90.0 : -90.0);
    return std::atan(double(y1 - y0) / (x1 - x0)) * kDegrees;
}

} // namespace

// Each fragment of more than 15 points picks its cheapest predecessor and successor, and a pair
// that agrees is tested for direction, gap and image evidence. A joined line is stored under both
// indices and the number of lines does not change. Each row of xs and ys must hold width points.
void Post_Group(int** xs, int** ys, int* counts, int lines, const unsigned char* gray, int width,
                int height) {
    LibdewarpProfile profile("Post_Group");
    if (!xs || !ys || !counts || !gray || lines <= 1 || width <= 0 || height <= 0) return;
    // These read the live arrays, so once B has absorbed A, a later join of B with C carries all
    // three.
    const auto startX = [&](int i) { return xs[i][0]; };
    const auto startY = [&](int i) { return ys[i][0]; };
    const auto endX = [&](int i) { return xs[i][counts[i] - 1]; };
    const auto endY = [&](int i) { return ys[i][counts[i] - 1]; };

    std::vector<int> pred(size_t(lines), -1), succ(size_t(lines), -1);
    for (int i = 0; i < lines; ++i) {
        // More than 15 points also guarantees that the indices up to 6 and from np - 7 used below
        // exist.
        if (counts[i] <= 15) continue;
        int bestPred = 100, bestSucc = 100;
        for (int j = 0; j < lines; ++j) {
            if (j == i || counts[j] <= 15) continue;
            const int dyPred = std::abs(startY(i) - endY(j));
            // The predecessor must end at or before this start, within 40 rows. The cost is the
            // column gap plus the row gap and must stay below 100; on a tie the lower index is
            // kept.
            if (startX(i) >= endX(j) && dyPred <= 40) {
                const int cost = startX(i) - endX(j) + dyPred;
                if (cost < bestPred) {
                    bestPred = cost;
                    pred[size_t(i)] = j;
                }
            }
            const int dySucc = std::abs(endY(i) - startY(j));
            if (startX(j) >= endX(i) && dySucc <= 40) {
                const int cost = startX(j) - endX(i) + dySucc;
                if (cost < bestSucc) {
                    bestSucc = cost;
                    succ[size_t(i)] = j;
                }
            }
        }
    }

    std::vector<int> joinedX, joinedY;
    for (int j = 0; j < lines; ++j) {
        const int p = pred[size_t(j)];
        if (p < 0 || succ[size_t(p)] != j || counts[p] <= 15 || counts[j] <= 15) continue;
        const int np = counts[p], nj = counts[j];
        const int dx = startX(j) - endX(p), t = dx - 2;
        // Angles are taken one point in from the ends; tail and head each span five points.
        double u = angleThrough(xs[p][np - 2], ys[p][np - 2], xs[j][1], ys[j][1]);
        const double tail = angleThrough(xs[p][np - 7], ys[p][np - 7], xs[p][np - 2], ys[p][np - 2]);
        const double head = angleThrough(xs[j][1], ys[j][1], xs[j][6], ys[j][6]);
        const double w1 = std::abs(u - tail), w2 = std::abs(u - head);
        double d;
        // Small gaps make u unreliable, so the better of the two deviations counts, less 20
        // degrees, and u is eased by 10. With t below width / 50, u = 12, tail = 2 and head = 5,
        // the deviations are 10 and 7, so d = 0 and u = 2.
        if (t < width / 50) {
            d = std::max(std::min(w1, w2) - 20, 0.0);
            u -= 10;
        } else {
            d = (w1 + w2) / 2;
        }
        if (t < width / 80 && width != 1500) {
            // This tolerance is measured from the u already lowered above, so the two reductions
            // add up.
            d = std::max(std::min(std::abs(u - tail), std::abs(u - head)) - 30, 0.0);
            u -= width > 1500 ? 20 : 18;
        }
        if (std::abs(dx) >= 80) continue;
        const bool longEnough = np + nj > width / 10;
        // A deviation of up to 8 is tolerated only for gaps under 40 columns; both cases need more
        // than a tenth of the width in points.
        if (!((std::abs(d) < 5 && u < 20 && longEnough) ||
              (std::abs(dx) < 40 && std::abs(d) < 8 && u < 20 && longEnough)))
            continue;
        pred[size_t(j)] = -1;
        succ[size_t(p)] = -1;

        // The gap is drawn straight between the fragments' ends and must cross the text's edges.
        const int ex = endX(p), ey = endY(p), sx = startX(j), sy = startY(j);
        // This many columns next to each fragment are not probed for edges, which is why 2 * reach
        // is taken off the gap columns below.
        const int reach = std::abs(dx) / 10;
        const int half =
            (t > (width < 1350 ? 8 : width / 150) && std::abs(ey - sy) > 0.8 * std::abs(dx)) ? 8 : 5;
        joinedX.assign(xs[p], xs[p] + np);
        joinedY.assign(ys[p], ys[p] + np);
        int gapColumns = 0, edgeColumns = 0;
        for (int gx = ex + 1; gx < sx; ++gx) {
            const int gy = int(std::floor(sy + double(ey - sy) / (ex - sx) * (gx - sx) + 0.5));
            joinedX.push_back(gx);
            joinedY.push_back(gy);
            ++gapColumns;
            // The row margin of 10 covers the largest probe, half = 8 plus the row r + 1.
            if (gx < ex + reach + 1 || sx - gx <= reach || gy <= 10 || gy >= height - 10 || gx < 0 ||
                gx >= width)
                continue;
            // A column counts as soon as two vertically adjacent pixels near the drawn line differ
            // by more than 48.
            for (int r = gy - half; r <= gy + half; ++r)
                if (std::abs(int(gray[size_t(r) * width + gx]) - int(gray[size_t(r + 1) * width + gx])) >
                    48) {
                    ++edgeColumns;
                    break;
                }
        }
        // Very small gaps are joined without this evidence. A gap of dx = 41 has 40 columns and
        // reach 4, so 0.667 * 32 = 21.3 and at least 22 columns must show an edge.
        if (t >= (width < 1800 ? 8 : width / 200) && edgeColumns < 0.667 * (gapColumns - 2 * reach)) continue;
        joinedX.insert(joinedX.end(), xs[j], xs[j] + nj);
        joinedY.insert(joinedY.end(), ys[j], ys[j] + nj);
        // Each line's rows hold one point per column of the image.
        if (joinedX.size() > size_t(width)) continue;
        const int joined = int(joinedX.size());
        for (int line : {p, j}) {
            std::copy(joinedX.begin(), joinedX.end(), xs[line]);
            std::copy(joinedY.begin(), joinedY.end(), ys[line]);
            counts[line] = joined;
        }
    }
}

} // namespace dewarp
