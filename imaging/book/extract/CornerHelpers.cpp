// Shared measures of the corner searches: distances, extremum searches, running means, an index sort,
// the least-squares and the seeded robust line fits, and the two-direction gradient.
#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace dewarp {

// Supplies the numeric groundwork of the corner searches: distances, extremum and cumulative-sum
// searches, smoothing, index sorting, line fitting and an inverted gradient. The functions keep no
// state between calls. Most of the array helpers return 0 or -1 and hand their results back
// through pointers, whereas the point distance is returned directly. Both robust fits run through
// ransacCore and differ in the refit they pass and in how they treat bad arguments. Both public
// gradient functions share one kernel and differ in their work buffers and error handling.
double EuclideanDistance(const tagPOINT& a, const tagPOINT& b, double* out) {
    const int64_t dx = a.x - b.x, dy = a.y - b.y;
    const double d = std::sqrt(double(dx * dx + dy * dy));
    if (out != nullptr) *out = d;
    return d;
}

// Unlike the point overload, this returns a status; the distance itself goes to `out`, which is
// set to -1 on bad input.
int EuclideanDistance(const double* a, const double* b, int n, double* out) {
    if (a == nullptr || b == nullptr || out == nullptr || n <= 0) {
        if (out != nullptr) *out = -1;
        return -1;
    }
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += (a[i] - b[i]) * (a[i] - b[i]);
    *out = std::sqrt(s);
    return 0;
}

// Computes the root of d'Md with d = v - mean. The matrix is used as given, so for a true
// Mahalanobis distance the caller passes the covariance already inverted, as n row pointers.
int MahalanobisDistance(const double* v, const double* mean, double** m, int n, double* out) {
    if (v == nullptr || mean == nullptr || m == nullptr || out == nullptr || n <= 0) {
        if (out != nullptr) *out = -1;
        return -1;
    }
    std::vector<double> d(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        d[size_t(i)] = v[i] - mean[i];
    double s = 0;
    for (int i = 0; i < n; ++i) {
        double t = 0;
        for (int j = 0; j < n; ++j)
            t += d[size_t(j)] * m[j][i];
        s += d[size_t(i)] * t;
    }
    // A vector equal to its mean gives zero and lands here too. The sum is then stored without a
    // root, and the call still returns 0.
    if (s <= 0) {
        std::printf("Invalid Mahalanobis distance!\n");
        *out = s;
    } else {
        *out = std::sqrt(s);
    }
    return 0;
}

// Ties keep the lowest index. Fewer than two values are refused, so a single element yields -1 and
// leaves the outputs untouched.
int FindMaxIdx(const double* values, int n, double* maximum, int* index) {
    if (values == nullptr || maximum == nullptr || index == nullptr || n < 2) return -1;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (values[i] > values[best]) best = i;
    *maximum = values[best];
    *index = best;
    return 0;
}

// `last` is inclusive and must lie above `first`, so the range holds at least two values; the
// index returned counts from the start of the array, not from `first`.
int FindMaxIdx(const double* values, int n, int first, int last, double* maximum, int* index) {
    if (values == nullptr || maximum == nullptr || index == nullptr || first < 0 || first >= last ||
        last >= n)
        return -1;
    int best = first;
    for (int i = first + 1; i <= last; ++i)
        if (values[i] > values[best]) best = i;
    *maximum = values[best];
    *index = best;
    return 0;
}

int FindMinIdx(const double* values, int n, int first, int last, double* minimum, int* index) {
    if (values == nullptr || minimum == nullptr || index == nullptr || first < 0 || first >= last ||
        last >= n)
        return -1;
    int best = first;
    for (int i = first + 1; i <= last; ++i)
        if (values[i] < values[best]) best = i;
    *minimum = values[best];
    *index = best;
    return 0;
}

int FindMaxIdx(const int32_t* values, int n, int32_t* maximum, int* index) {
    if (values == nullptr || maximum == nullptr || index == nullptr || n < 2) return -1;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (values[i] > values[best]) best = i;
    *maximum = values[best];
    *index = best;
    return 0;
}

int FindMaxMin(const double* values, int n, int first, int last, double* maximum, double* minimum) {
    if (values == nullptr || maximum == nullptr || minimum == nullptr || n < 2 || first < 0 ||
        first >= last || last >= n)
        return -1;
    double hi = values[first], lo = values[first];
    for (int i = first + 1; i <= last; ++i) {
        // The else is enough because lo never exceeds hi: a value above hi cannot also be below
        // lo.
        if (values[i] > hi)
            hi = values[i];
        else if (values[i] < lo)
            lo = values[i];
    }
    *maximum = hi;
    *minimum = lo;
    return 0;
}

int FindMaxMin(const double* values, int n, double* maximum, double* minimum) {
    return FindMaxMin(values, n, 0, n - 1, maximum, minimum);
}

// Finds the first index at which the running sum reaches the given share of the total. For {1, 2,
// 3, 4} and 0.5 the goal is 5 and the sums run 1, 3, 6, so the index is 2. A failed call leaves -1
// in `index`.
int CalCumSumIdx(const double* values, int n, double fraction, int* index) {
    if (index == nullptr) return -1;
    *index = -1;
    if (values == nullptr || n <= 0 || !(fraction > 0 && fraction <= 1)) return -1;
    double total = 0;
    for (int i = 0; i < n; ++i)
        total += values[i];
    if (total <= 0) return -1;
    const double goal = total * fraction;
    double run = 0;
    for (int i = 0; i < n; ++i) {
        run += values[i];
        if (run >= goal) {
            *index = i;
            return 0;
        }
    }
    *index = 0;
    return 0;
}

namespace {

template <class T, class S> void meanSmooth(T* values, int n, int w) {
    if (values == nullptr || !(1 < w && w < n)) return;
    // The sums are completed before any value is overwritten, so smoothing in place never averages
    // already smoothed values.
    std::vector<S> prefix(static_cast<size_t>(n));
    S run = 0;
    for (int i = 0; i < n; ++i)
        prefix[size_t(i)] = run += S(values[i]);
    // The difference of two prefix sums covers the values after lo up to and including hi. With
    // ten values, w = 3 and j = 5, lo is 4 and hi is 7, giving the mean of values 5 to 7. Near the
    // end hi is clamped and the divisor shrinks with it.
    for (int j = 0; j < n; ++j) {
        int lo = j - w / 2;
        if (lo < 1) lo = 0;
        const int hi = std::min(lo + w, n - 1);
        if (hi > lo) values[j] = T((prefix[size_t(hi)] - prefix[size_t(lo)]) / S(hi - lo));
    }
}

} // namespace

void MeanSmooth(double* values, int n, int window) {
    meanSmooth<double, double>(values, n, window);
}

// Sums in 64 bits so that long arrays do not overflow; the integer division drops the fraction of
// each mean.
void MeanSmooth(int32_t* values, int n, int window) {
    meanSmooth<int32_t, int64_t>(values, n, window);
}

// Sorts the indices in [lo, hi) by ascending key and leaves the keys in place; equal keys may
// change their order. For keys {5, 2, 5, 1} and indices 0 to 3 the result is 3, 1, 2, 0.
void quicksort(int* index, const int32_t* keys, int lo, int hi) {
    while (lo < hi - 1) {
        const int32_t pivot = keys[index[(lo + hi - 1) / 2]];
        int lt = lo;
        for (int i = lo; i < hi; ++i)
            if (keys[index[i]] < pivot) std::swap(index[i], index[lt++]);
        int eq = lt;
        for (int i = lt; i < hi; ++i)
            if (keys[index[i]] == pivot) std::swap(index[i], index[eq++]);
        quicksort(index, keys, lo, lt);
        // The keys equal to the pivot are already in their final place, so the loop goes on with
        // the larger ones. At least the pivot itself drops out each round, which guarantees an
        // end.
        lo = eq;
    }
}

// Fits v = line[0] * u + line[1] from the means. Points (0, 1) and (2, 5) give a denominator of 2
// - 1 = 1, slope 2 and intercept 1. The u values must not all be equal, or the denominator is
// zero, and coordinates must stay within 46340 in magnitude for their products to fit 32 bits.
int FitLineMSE(const int32_t* u, const int32_t* v, int n, double line[2]) {
    if (u == nullptr || v == nullptr || line == nullptr || n <= 0) return -1;
    double mu = 0, mv = 0, muu = 0, muv = 0;
    for (int i = 0; i < n; ++i) {
        mu += u[i];
        mv += v[i];
        // The products are formed in 32 bits, as the searches' coordinates are small.
        muu += double(int32_t(uint32_t(u[i]) * uint32_t(u[i])));
        muv += double(int32_t(uint32_t(u[i]) * uint32_t(v[i])));
    }
    mu /= n;
    mv /= n;
    muu /= n;
    muv /= n;
    const double den = muu - mu * mu;
    line[0] = (muv - mu * mv) / den;
    line[1] = (mv * muu - mu * muv) / den;
    return 0;
}

namespace {

// The robust fit shared by both searches: `refit` fits the marked points, independent variable first.
template <class Refit>
int ransacCore(const int32_t* x, const int32_t* y, int n, bool horizontal, double line[2], int32_t* inliers,
               Refit refit) {
    // The coordinate along the line becomes the independent one, keeping slopes finite for upright
    // lines. When `horizontal` is false the result therefore reads x = line[0] * y + line[1].
    const int32_t* u = horizontal ? x : y;
    const int32_t* v = horizontal ? y : x;
    *inliers = 0;
    bool varied = false;
    for (int i = 1; i < n && !varied; ++i)
        varied = u[i] != u[0];
    // `line` stays unwritten here, and also when no trial gathers enough points; zero inliers
    // tells the caller so.
    if (!varied) return kDone;
    const double consensus = iniDouble("BVL_RAN_CSS_SIZE");
    const int dist = iniInt("BVL_RAN_DIS"), acceptMax = iniInt("BVL_RAN_ITR_MAX"),
              trialMax = iniInt("BOOK_LINE_CON_ITR_MAX"), pointDist = iniInt("BOOK_LINE_RANSAC_PNTDIST");
    const int need = int(consensus * n);
    // The fixed seed makes the same points give the same line on every run. The first draw yields
    // 41, which for ten points is index 1.
    uint32_t state = 1;
    auto draw = [&] {
        state = state * 214013u + 2531011u;
        return int(((state >> 16) & 0x7FFF) % uint32_t(n));
    };
    std::vector<char> marked(static_cast<size_t>(n));
    std::vector<int32_t> mu, mv;
    int accepted = 0, best = 0;
    // Every trial counts against trialMax, but only those that reach the needed consensus count
    // against acceptMax.
    for (int trial = 0; trial < trialMax && accepted < acceptMax; ++trial) {
        std::fill(marked.begin(), marked.end(), 0);
        const int i1 = draw();
        int i2 = draw();
        for (int k = 0; k < trialMax && u[i2] == u[i1]; ++k)
            i2 = draw();
        if (u[i2] == u[i1]) continue; // no second point off the first one's coordinate
        marked[size_t(i1)] = marked[size_t(i2)] = 1;
        const double slope = double(v[i2] - v[i1]) / double(u[i2] - u[i1]);
        const double intercept = v[i2] - u[i2] * slope;
        const double norm = std::sqrt(slope * slope + 1);
        // The two seed points are already marked and skipped below, so they are counted in
        // advance.
        int count = 2;
        // Dividing by the norm turns the residual along v into a perpendicular distance: with
        // slope 0.75 a residual of 5 becomes 5 / 1.25 = 4.
        for (int i = 0; i < n; ++i)
            if (!marked[size_t(i)] && std::fabs(v[i] - slope * u[i] - intercept) / norm < dist) {
                marked[size_t(i)] = 1;
                ++count;
            }
        if (count < need) continue;
        mu.clear();
        mv.clear();
        for (int i = 0; i < n; ++i)
            if (marked[size_t(i)]) {
                mu.push_back(u[i]);
                mv.push_back(v[i]);
            }
        double fit[2];
        refit(mu.data(), mv.data(), int(mu.size()), fit);
        const double fnorm = std::sqrt(fit[0] * fit[0] + 1);
        // Support is counted afresh over all points against the refitted line, with its own
        // distance limit, so it can differ from the consensus count. On a tie the earlier line
        // stays.
        int support = 0;
        for (int i = 0; i < n; ++i)
            if (std::fabs(v[i] - fit[0] * u[i] - fit[1]) / fnorm < pointDist) ++support;
        if (support > best) {
            best = support;
            line[0] = fit[0];
            line[1] = fit[1];
        }
        ++accepted;
    }
    *inliers = best;
    return kDone;
}

} // namespace

int FitLineRANSAC(const int32_t* x, const int32_t* y, int n, bool horizontal, double line[2],
                  int32_t* inliers) {
    LibdewarpProfile profile("FitLineRANSAC");
    if (x == nullptr || y == nullptr || line == nullptr || inliers == nullptr || n < 1) DEWARP_PARAM_ERROR();
    return ransacCore(
        x, y, n, horizontal, line, inliers,
        [](const int32_t* u, const int32_t* v, int m, double* out) { FitLineMSE(u, v, m, out); });
}

// Reports bad arguments by return code, with the inlier count already zeroed, where FitLineRANSAC
// uses DEWARP_PARAM_ERROR.
int fitline_ransac(const int* xs, const int* ys, int count, bool horizontal, double line[2], int* inliers) {
    LibdewarpProfile profile("fitline_ransac");
    if (inliers != nullptr) *inliers = 0;
    if (xs == nullptr || ys == nullptr || line == nullptr || inliers == nullptr || count < 1)
        return kBadArgument;
    return ransacCore(
        xs, ys, count, horizontal, line, inliers,
        [](const int32_t* u, const int32_t* v, int m, double* out) { fithorline(u, v, m, out); });
}

int fit_line(const int* xs, const int* ys, int count, double line[2]) {
    LibdewarpProfile profile("fit_line");
    return fithorline(xs, ys, count, line);
}

namespace {

// Inverted gradient: 255 is flat, lower is stronger. `out` must not share memory with `g`, since
// it is filled with 255 before `g` is read; that fill also remains as a two-pixel border, or
// everywhere if a side is under five pixels.
void gradient(int w, int h, const unsigned char* g, unsigned char* out, unsigned char* s, unsigned char* t) {
    std::memset(out, 255, size_t(w) * h);
    auto G = [&](int x, int y) { return int(g[size_t(y) * w + x]); };
    // The weights add up to 512, so the shift by 9 keeps the brightness. Each smoothing runs
    // across the direction in which its result is later differentiated.
    for (int y = 2; y <= h - 3; ++y)
        for (int x = 0; x < w; ++x)
            s[size_t(y) * w + x] = uint8_t(
                (28 * (G(x, y - 2) + G(x, y + 2)) + 125 * (G(x, y - 1) + G(x, y + 1)) + 206 * G(x, y)) >> 9);
    for (int y = 0; y < h; ++y)
        for (int x = 2; x <= w - 3; ++x)
            t[size_t(y) * w + x] = uint8_t(
                (28 * (G(x - 2, y) + G(x + 2, y)) + 125 * (G(x - 1, y) + G(x + 1, y)) + 206 * G(x, y)) >> 9);
    auto S = [&](int x, int y) { return int(s[size_t(y) * w + x]); };
    auto T = [&](int x, int y) { return int(t[size_t(y) * w + x]); };
    // These bounds keep every read inside the rows of `s` and the columns of `t` that were filled
    // above.
    for (int y = 2; y <= h - 3; ++y)
        for (int x = 2; x <= w - 3; ++x) {
            // The weights add up to 181, so a clean step of 100 between the two sides measures
            // 100.
            const int d1 =
                std::abs(56 * (S(x - 2, y) - S(x + 2, y)) + 125 * (S(x - 1, y) - S(x + 1, y))) / 181;
            // Catches thin upright lines, whose equal sides cancel in d1: a centre of 100 between
            // zeros gives 100 here.
            const int d2 = std::abs((2 * S(x, y) - S(x - 2, y) - S(x + 2, y)) >> 1);
            const int e =
                std::abs(56 * (T(x, y - 2) - T(x, y + 2)) + 125 * (T(x, y - 1) - T(x, y + 1))) / 181;
            out[size_t(y) * w + x] = uint8_t(std::min(255 - std::max(d1, d2), 255 - e));
        }
}

} // namespace

// Bad arguments only print a message and leave the output untouched.
void Gray2Gradient(int width, int height, const unsigned char* grey, unsigned char* gradientImage) {
    if (grey == nullptr || gradientImage == nullptr || width <= 0 || height <= 0) {
        std::printf("invalid parameter!\n");
        return;
    }
    std::vector<unsigned char> s(static_cast<size_t>(width) * height), t(size_t(width) * height);
    gradient(width, height, grey, gradientImage, s.data(), t.data());
}

void cal_gray_gradient(int width, int height, const unsigned char* grey, unsigned char* gradientImage) {
    LibdewarpProfile profile("cal_gray_gradient");
    if (grey == nullptr || gradientImage == nullptr || width <= 0 || height <= 0) DEWARP_PARAM_ERROR();
    LibDewarpHeapMemory s = DEWARP_HEAP(int64_t(width) * height), t = DEWARP_HEAP(int64_t(width) * height);
    gradient(width, height, grey, gradientImage, s.data(), t.data());
}

} // namespace dewarp
