// The part of a traced path between two corners and the filling of unset curve samples.
#include "BoundaryRefine.h"
#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace dewarp {

// Checks and repairs traced paths and the curves made from them. To repair a path, refine_boundary
// turns it into row differences, thins them with remove_non_peak, widens each jump to a stretch
// through get_boundary_refine_range, which judges points by the line from EstimateLine, and raises
// the costs there with remove_noise_grad. The caller then traces again on the changed cost image.
// Cutting a path to its corner columns, filling curve gaps and finding the side line are separate
// services.
int get_end_ind(const tagPOINT* path, const int range[2], tagPOINT cornerA, tagPOINT cornerB, int* first,
                int* last) {
    LibdewarpProfile profile("get_end_ind");
    if (path == nullptr || range == nullptr || first == nullptr || last == nullptr) DEWARP_PARAM_ERROR();
    const int n = range[1];
    const int64_t lo = std::min(cornerA.x, cornerB.x), hi = std::max(cornerA.x, cornerB.x);
    int from = range[0];
    if (from < n - 1) {
        int i = std::max(from, 0);
        while (i <= n - 2 && path[i].x < lo)
            ++i;
        // No point before the last one reaches the left corner's column: the last point then
        // stands for both ends, without a test of its own.
        if (i > n - 2) {
            *first = *last = n - 1;
            return kDone;
        }
        from = i;
    }
    int to = n - 1;
    if (from < to) {
        int j = to;
        while (j > from && path[j].x > hi)
            --j;
        if (j == from) {
            *first = *last = from;
            return kDone;
        }
        to = j;
    }
    if (to < from) DEWARP_THROW(kDetectionFailed, "??????????????? ");
    *first = from;
    *last = to;
    return kDone;
}

int fill_empty_curve(double* samples, int count, int limit) {
    LibdewarpProfile profile("fill_empty_curve");
    if (count <= 0) return kDone;
    if (samples == nullptr) DEWARP_PARAM_ERROR();
    const auto valid = [limit](double v) { return v >= 0 && v < limit; };
    for (int i = 0; i < count;) {
        if (valid(samples[i])) {
            ++i;
            continue;
        }
        // Past index 0 the sample before a gap is valid, either as given or just filled. For 10,
        // -1, -1, 16 the gap runs from p = 0 to q = 3, the step is 2, and 12 and 14 go in.
        const int p = i == 0 ? 0 : i - 1;
        int q = p + 1;
        while (q < count && !valid(samples[q]))
            ++q;
        if (q >= count) q = count - 1;
        // A gap at the start or the end has one valid side, whose value serves for both and gives
        // a flat fill.
        const double f0 = valid(samples[p]) ? samples[p] : samples[q];
        const double f1 = valid(samples[q]) ? samples[q] : samples[p];
        if (!valid(f0) || !valid(f1)) return kBadArgument;
        const double step = q > p ? (f1 - f0) / (q - p) : 0.0;
        for (int k = i; k <= q; ++k)
            samples[k] = f0 + step * (k - p);
        i = q + 1;
    }
    for (int i = 0; i < count; ++i)
        if (!valid(samples[i])) return kBadArgument;
    return kDone;
}

} // namespace dewarp

namespace dewarp {

template <class T> void remove_non_peak(T* values, int count) {
    if (values == nullptr || count < 4) return;
    // Compares on a copy, so a value just zeroed does not make its neighbour look like a peak. The
    // order is signed and ties stay: 0, -8, -8, -8, 0 keeps only the middle -8.
    const std::vector<T> c(values, values + count);
    for (int i = 1; i <= count - 2; ++i)
        if (c[size_t(i)] < c[size_t(i - 1)] || c[size_t(i)] < c[size_t(i + 1)]) values[i] = 0;
    if (c[0] < c[1]) values[0] = 0;
    if (c[size_t(count - 1)] < c[size_t(count - 2)]) values[count - 1] = 0;
}
// The header only declares the template, so the int version is made here for other files; another
// element type needs its own line.
template void remove_non_peak<int>(int*, int);

void remove_noise_grad(unsigned char* cost, int width, int height, const tagPOINT* points, int count,
                       int halfHeight) {
    LibdewarpProfile profile("remove_noise_grad");
    if (cost == nullptr || points == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const int64_t x = points[i].x, y = points[i].y;
        if (x < 0 || x >= width) continue;
        for (int64_t r = std::max<int64_t>(y - halfHeight, 0);
             r <= std::min<int64_t>(y + halfHeight, height - 1); ++r)
            cost[size_t(r) * size_t(width) + size_t(x)] = 255;
    }
}

void EstimateLine(const tagPOINT* points, int count, tagLine_PRM* line) {
    LibdewarpProfile profile("EstimateLine");
    if (line == nullptr) return;
    line->nLineA = line->nLineB = line->nLineC = 0;
    if (points == nullptr || count < 2) return;
    uint32_t state = 1;
    const auto draw = [&state] {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFF);
    };
    int best = 0, bestA = 0, bestB = 0, bestK = 0;
    tagPOINT pair1{}, pair2{};
    std::vector<int> inliers, kept;
    for (int iteration = 0; iteration < 150; ++iteration) {
        const int i1 = draw();
        int i2 = draw();
        while (i2 % count == i1 % count)
            i2 = draw();
        const tagPOINT p1 = points[i1 % count], p2 = points[i2 % count];
        const int32_t x1 = int32_t(p1.x), y1 = int32_t(p1.y), x2 = int32_t(p2.x), y2 = int32_t(p2.y);
        const int32_t A = y1 - y2, B = x2 - x1, K = x1 * y2 - x2 * y1;
        // A x + B y + K is the distance times the pair's length, so t stands for 4 pixels: the
        // pair (0, 0), (30, 40) has length 50 and t = 200. Two equal points give t = 0 and no
        // inliers.
        const int64_t t = int64_t(std::sqrt(double(A) * A + double(B) * B) * 4.0);
        inliers.clear();
        for (int i = 0; i < count; ++i)
            if (std::llabs(int64_t(A) * points[i].x + int64_t(B) * points[i].y + K) < t) inliers.push_back(i);
        if (int(inliers.size()) > best) {
            best = int(inliers.size());
            bestA = A, bestB = B, bestK = K;
            pair1 = p1, pair2 = p2;
            kept = inliers;
        }
    }
    if (best > 0) line->ptPair1 = pair1, line->ptPair2 = pair2;
    // From 30 points on, more than half must agree, below that more than 15. So 40 points need 21,
    // and 15 points or fewer leave A, B and K at 0 although the pair may be set.
    if (!(count >= 30 ? best > count / 2 : best > 15)) return;
    // x = g y + o through the kept inliers; the sums are 64-bit, the rows of a large image would not fit.
    int64_t sx = 0, sy = 0, syy = 0, sxy = 0;
    for (int i : kept) {
        sx += points[i].x, sy += points[i].y;
        syy += points[i].y * points[i].y, sxy += points[i].x * points[i].y;
    }
    const double m = double(best), den = m * double(syy) - double(sy) * double(sy);
    if (den != 0) {
        const double g = (m * double(sxy) - double(sx) * double(sy)) / den,
                     o = (double(sx) - double(sy) * g) / m;
        line->ptFit1 = {int64_t(g * double(pair1.y) + o), pair1.y};
        line->ptFit2 = {int64_t(g * double(pair2.y) + o), pair2.y};
    } else {
        // Every inlier in one row: the pair itself.
        line->ptFit1 = pair1, line->ptFit2 = pair2;
    }
    // The line keeps the winning pair's numbers; the least-squares fit goes only into the ptFit
    // points.
    line->nLineA = bestA, line->nLineB = bestB, line->nLineC = bestK;
}

int get_boundary_refine_range(const tagPOINT* path, int count, int& low, int& high, bool leftSide,
                              int length) {
    LibdewarpProfile profile("get_boundary_refine_range");
    if (path == nullptr || count < 1) return kDone;
    // The line is fitted to the clamped window, so that window has to lie on the good side of the
    // jump. Without a line, low and high stay unchanged.
    const int lo = std::clamp(low, 0, count - 1), hi = std::clamp(high, 0, count - 1);
    if (hi < lo) return kDone;
    tagLine_PRM line;
    EstimateLine(path + lo, hi - lo + 1, &line);
    const double norm =
        double(int(std::sqrt(double(line.nLineA) * line.nLineA + double(line.nLineB) * line.nLineB)));
    // No line to judge the points by.
    if (norm == 0) return kDone;
    const auto on = [&](int i) {
        // Signed distance, rounded by adding 0.5 and cutting towards zero, so the accepted band
        // runs from -6.5 to 5.5, both excluded.
        const int d = int((double(line.nLineA) * double(path[i].x) + double(line.nLineB) * double(path[i].y) +
                           line.nLineC) /
                              norm +
                          0.5);
        return d >= -5 && d <= 5;
    };
    if (leftSide) {
        const int stop = std::max(low - length, 0);
        bool found = false;
        // Goes outward from low to the first point off the line, which becomes high, then on to
        // where the path meets the line again, which becomes low. With low = 100, length = 60 and
        // points 50 to 79 off the line, the result is 49 to 79.
        for (int i = std::min(low, count - 1); i >= stop; --i)
            if (!on(i)) {
                high = i;
                found = true;
                break;
            }
        if (!found && stop - 1 >= 0) high = stop - 1;
        const int stop2 = std::max(high - length, 0);
        int i = std::min(high, count - 1);
        while (i >= stop2 && !on(i))
            --i;
        low = std::max(i, 0);
    } else {
        const int end = std::min(high + length, count - 1);
        int l = end + 1;
        for (int i = std::max(high, 0); i <= end; ++i)
            if (!on(i)) {
                l = i;
                break;
            }
        if (l < count) low = l;
        int i = std::max(low, 0);
        while (i <= end && !on(i))
            ++i;
        high = std::min(i, count - 1);
    }
    return kDone;
}

int refine_boundary(unsigned char* cost, int width, int height, int shift, const tagPOINT* /*unusedPoint*/,
                    int /*unusedCount*/, const tagPOINT* path, int& count, int boundary, int& leftIndex,
                    int& rightIndex) {
    LibdewarpProfile profile("refine_boundary");
    const int n = count;
    if ((boundary != 0 && boundary != 1) || path == nullptr || n < 3) return kDone;
    const int f = iniInt("FIN_REF_BND_WIN");
    float u = float(iniDouble("FIN_REF_BND_MID_RAN"));
    if (boundary == 1) u *= 5.0f;
    const int mid = int(unsigned(n + 1) >> 1), s = shift + f;
    // The middle is left out: with n = 1000 and u = 1/64 the top path is tested up to 484 and from
    // 515, the bottom path, at five times u, up to 421 and from 578.
    const int leftEnd = int(mid - n * double(u)), rightStart = int(mid + n * double(u));
    std::vector<int> r(size_t(n), 0);
    // Each half compares a point with the one f places nearer its own end, so a sudden jump gives
    // a run of f large differences. The outermost s points stay at 0.
    for (int j = std::max(s, f); j <= std::min(leftEnd, n - 1); ++j)
        r[size_t(j)] = int(path[j].y) - int(path[j - f].y);
    for (int j = std::max(rightStart, 0); j < n - s && j + f < n; ++j)
        r[size_t(j)] = int(path[j].y) - int(path[j + f].y);
    remove_non_peak<int>(r.data(), n);
    const int T = iniInt("FIN_REF_BND_THR");
    int j = std::min(leftEnd, n - 1);
    // Searches from the middle outwards, so the jump nearest the middle counts; 0 means none on
    // this side.
    while (j >= f && std::abs(r[size_t(j)]) < T)
        --j;
    if (j < f) j = 0;
    int B = n;
    for (int k = std::max(rightStart, 0); k < n - f; ++k)
        if (std::abs(r[size_t(k)]) >= T) {
            // Steps back two windows towards the middle: with f = 10, a jump met at 700 gives B =
            // 680. B = n means none.
            B = k - 2 * f;
            break;
        }
    const int R = iniInt("FIN_REF_BND_RAN"), L = n / 5;
    // Up to 200 points on the inner side of the jump give the line by which the outer points are
    // judged.
    int leftLow = j, leftHigh = std::min(j + 200, mid);
    get_boundary_refine_range(path, n, leftLow, leftHigh, true, L);
    int rightLow = std::max(B - 200, mid), rightHigh = B;
    get_boundary_refine_range(path, n, rightLow, rightHigh, false, L);
    bool repaired = false;
    const auto erase = [&](int from, int to) {
        from = std::clamp(from, 0, n - 1), to = std::clamp(to, 0, n - 1);
        if (to >= from) remove_noise_grad(cost, width, height, path + from, to - from + 1, 7);
    };
    // A jump within R points of the path's start is left alone, and leftIndex then keeps the
    // caller's value.
    if (j > R) {
        erase(leftLow, leftHigh);
        leftIndex = j;
        repaired = true;
    }
    if (B < n - R) {
        erase(rightLow, rightHigh);
        rightIndex = B;
        repaired = true;
    }
    return repaired ? kDone : kBadArgument;
}

void get_inter_point(double k1, double m1, double k2, double m2, double& x, double& y) {
    // Putting the second line into the first gives x (1 - k1 k2) = m1 + k1 m2: k1 = 0.5, m1 = 10,
    // k2 = 1, m2 = 4 meet at (24, 28). Parallel lines get the second line's point at x = 0.
    if (k1 * k2 != 1) {
        x = (m1 + k1 * m2) / (1 - k1 * k2);
        y = (m2 + m1 * k2) / (1 - k1 * k2);
    } else {
        x = 0;
        y = m2;
    }
}

int get_ver_line_4dirs(const unsigned char* first, const unsigned char* second,
                       const unsigned char* firstCorners, const unsigned char* secondCorners, int width,
                       int height, int seedX, int seedY, bool useFirst, dLine* line) {
    LibdewarpProfile profile("get_ver_line_4dirs");
    if (line == nullptr || firstCorners == nullptr || secondCorners == nullptr) DEWARP_PARAM_ERROR();
    if (seedX < 0 || seedX >= width || seedY < 0 || seedY >= height)
        DEWARP_THROW(kDetectionFailed, "??????????????? ");
    const unsigned char* test = useFirst ? first : second;
    if (test == nullptr) DEWARP_PARAM_ERROR();
    const int K = iniInt("OEM_BOU_VER_BND_SKW_BIN"), half = iniInt("OEM_BOU_VER_LIN_SKW_HAL_WID"),
              V = iniInt("OEM_BOU_VER_LIN_VAR_RAN");
    const auto at = [width](int x, int y) { return size_t(y) * size_t(width) + size_t(x); };
    const auto bandWidth = [&](int c) { return std::min(c + half, width - 1) - std::max(c - half, 0) + 1; };
    // The line through (x, seedY) with slope g (x change per row) of the most black band pixels.
    int bestX = seedX, bestScore = -1;
    double bestG = 0;
    for (int x = std::max(seedX - V, 0); x <= std::min(seedX + V, width - 1); ++x)
        for (int t = 0; t < K; ++t) {
            // The slopes stay within 0.99, just under 45 degrees either way; K = 98 tries -0.99 to
            // 0.95 in steps of 0.02.
            const double g = 1.98 / (K + 1) * t - 0.99;
            int score = 0;
            for (int v = 0; v < height; ++v) {
                const int c = int(v * g + x - seedY * g + 0.5);
                if (c >= 0 && c < width && test[at(c, v)] == 0) score += bandWidth(c);
            }
            if (score > bestScore) bestScore = score, bestX = x, bestG = g;
        }
    const int reject = iniInt("OEM_BOU_VER_LIN_REJ_RAT");
    // The least score is a share of the height, 250 for height 1000 and reject 4; a setting of 0
    // turns the test off.
    if (reject > 0 && bestScore < height / reject) DEWARP_THROW(kDetectionFailed, "??????????????? ");
    std::vector<int> rows, columns;
    for (int v = 0; v < height; ++v) {
        const int c = int(v * bestG + bestX - seedY * bestG + 0.5);
        if (c < 0 || c >= width || test[at(c, v)] != 0) continue;
        for (int b = std::max(c - half, 0); b <= std::min(c + half, width - 1); ++b)
            rows.push_back(v), columns.push_back(b);
    }
    // With fewer than two different rows no slope can be fitted, and the line stays vertical at
    // bestX.
    double fit[2] = {0, double(bestX)};
    if (rows.size() >= 2 && std::any_of(rows.begin(), rows.end(), [&](int v) { return v != rows.front(); }))
        fithorline(rows.data(), columns.data(), int(rows.size()), fit);
    const double slope = fit[0], b = fit[1];
    // How many corner pixels lie in a widening fan beside the line, row by row.
    const int reach = std::max(width / iniInt("OEM_BOU_TOP_SRC_LEN_RTO"), iniInt("OEM_BOU_TOP_SRC_LEN_MAX"));
    const double spread = iniDouble("OEM_BOU_COR_INT_VAR_SKW");
    std::vector<int> upper(size_t(height), 0), lower(size_t(height), 0);
    for (int k = 0; k < height; ++k) {
        const int E = int(k * slope + b + 0.5);
        const int from = useFirst ? E : std::min(E, width - 1),
                  to = useFirst ? std::min(E + reach, width - 1) : std::max(E - reach, 0);
        const int dir = useFirst ? 1 : -1;
        for (int l = from; dir > 0 ? l <= to : l >= to; l += dir) {
            if (l < 0 || l >= width) continue;
            // r follows the perpendicular of the line and w widens with the distance: 40 columns
            // to its right, slope 0.25 and spread 0.125 give rows k - 15 to k - 5.
            const int d = std::abs(l - E), r = int(k + slope * (E - l) + 0.5), w = int(d * spread);
            for (int y = std::max(r - w, 0); y <= std::min(r + w, height - 1); ++y) {
                upper[size_t(k)] += firstCorners[at(l, y)] == 0;
                lower[size_t(k)] += secondCorners[at(l, y)] == 0;
            }
        }
    }
    const double sigma = iniDouble("OEM_BOU_COR_PRJ_GAU");
    gauss1d<int>(upper.data(), height, sigma);
    gauss1d<int>(lower.data(), height, sigma);
    remove_non_peak<int>(upper.data(), height);
    remove_non_peak<int>(lower.data(), height);
    int top = 0, M = -1;
    for (int y = 0; y < seedY; ++y)
        if (upper[size_t(y)] > M) M = upper[size_t(y)], top = y;
    const double ratio = iniDouble("OEM_BOU_TOP_COR_PRJ_RTO");
    // Takes the uppermost peak that comes near the strongest one above the seed: with M = 40 and
    // ratio 0.5 the first above 20, looked for in the upper three quarters.
    for (int y = 0; y <= height - height / 4 - 1; ++y)
        if (upper[size_t(y)] > ratio * M) {
            top = y;
            break;
        }
    int bottom = height - 1;
    if (seedY < height - 1) {
        int best = -1;
        // Ties go to the lower row, so without a single corner pixel the last row becomes the
        // corner.
        for (int y = seedY + 1; y < height; ++y)
            if (lower[size_t(y)] >= best) best = lower[size_t(y)], bottom = y;
    }
    line->dX1 = slope * top + b;
    line->dX2 = slope * bottom + b;
    line->dY1 = top;
    line->dY2 = bottom;
    return kDone;
}

} // namespace dewarp
