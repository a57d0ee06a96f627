// Gamma, brightness and contrast tables and the curve machinery behind them.
#include "Binarization.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace zarn {

namespace {

// Cuts off the fraction instead of rounding: 99.9 becomes 99.
uint8_t Limit(double v) {
    return uint8_t(std::clamp(v, 0.0, 255.0));
}

// Binary search for the interval that holds value in ascending x. The result is at most count - 2,
// so callers with two or more points can read lo + 1. Values beyond either end get the outermost
// interval and are extrapolated from it.
int Segment(const int* x, int count, int value) {
    if (count < 3) return 0;
    int lo = 0, hi = count - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (value >= x[mid])
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

// Gamma 25 gives the exponent 1 / 1.5, which lifts grey 128 to 161. A negative gamma uses the same
// curve turned by 180 degrees, so -25 lowers grey 127 to 255 - 161 = 94.
void CreateGammaTableF(int gamma, uint8_t table[256]) {
    const double exponent = 1.0 / (1.0 + 0.02 * std::abs(gamma));
    for (int i = 0; i < 256; ++i) {
        const int f = int(std::clamp(std::pow(i / 255.0, exponent) * 255.0 + 0.5, 0.0, 255.0));
        if (gamma >= 0)
            table[i] = uint8_t(f);
        else
            table[255 - i] = uint8_t(255 - f);
    }
}

void CreateBrightTableLineF(int brightness, uint8_t table[256]) {
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(std::clamp(i + brightness, 0, 255));
}

// Bends the curve between (0, 0) and (255, 255) rather than shifting all levels. Both inner
// control points sit at one spot, which pulls the curve towards it. For b = 50 the spot is x = 20
// on the line from (0, 50) to (255, 255), so v = 66; for b = -50 it is x = 230 on the line from
// (0, 0) to (255, 205), so v = 184.
void CreateBrightTableF(int b, uint8_t table[256]) {
    int cx[4] = {0, 20, 20, 255};
    double v = std::trunc((255.0 - b) / 255.0 * 20.0 + b);
    if (b < 0) {
        cx[1] = cx[2] = 230;
        v = std::trunc((b + 255.0) / 255.0 * 230.0);
    }
    const double cy[4] = {0, v, v, 255};
    uint8_t scratch[256];
    BezierFunction(cx, cy, scratch, table);
}

// Lays a straight line through the pivot (p, p); positive cv makes it steeper, negative flatter.
// The second point lies on the far side of the pivot, at the white end for p below 127 and at the
// black end otherwise. With p = 100 and cv = 40 the line runs through (100, 100) and (215, 255),
// so grey 50 becomes 32.
int CreateContrastLinearTableF(int cv, uint8_t p, uint8_t table[256]) {
    double x1, y1, x2, y2;
    if (p < 127) {
        x1 = p, y1 = p;
        if (cv < 0)
            x2 = 255, y2 = 255 + cv;
        else
            x2 = 255 - cv, y2 = 255;
    } else {
        if (cv < 0)
            x1 = 0, y1 = -cv;
        else
            x1 = cv, y1 = 0;
        x2 = p, y2 = p;
    }
    const double slope = (y2 - y1) / (x2 - x1);
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(std::clamp(int(slope * (i - x1) + y1), 0, 255));
    return 0;
}

// Builds the contrast curve from two Bezier pieces, one below the pivot P and one from P up. Their
// control points come from straight lines through (P, P), and positive cv swaps the roles of x and
// y to make the curve steeper. With q = 100 and cv = 40, k is 115 / 155 and t is 29, so the lower
// piece is pulled to (29, 5) and the upper to (215, 250).
int CreateContrastTableF(int cv, uint8_t q, uint8_t table[256]) {
    const int P = std::clamp(int(q), 20, 240);
    const double a = std::abs(cv);
    int X1, Y1, X2, Y2;
    if (q <= 127) {
        const double k = q < 127 ? ((255 - a) - P) / (255.0 - P) : (P - a) / P;
        const int t = int((5 - P) * k + P);
        if (cv <= 0)
            X1 = 5, Y1 = t, X2 = 250, Y2 = 255 + cv;
        else
            X1 = t, Y1 = 5, X2 = 255 - cv, Y2 = 250;
    } else {
        const double k = (P - a) / P;
        if (cv <= 0)
            X1 = 5, Y1 = -cv, X2 = 250, Y2 = int(250 * k - cv);
        else
            X1 = cv, Y1 = 5, X2 = int(250 * k + cv), Y2 = 250;
    }
    try {
        std::vector<uint8_t> scratchX(256), scratchY(256);
        const int lx[4] = {0, X1, X1, P - 1};
        const double ly[4] = {0, double(Y1), double(Y1), double(P - 1)};
        BezierFunction(lx, ly, scratchX.data(), scratchY.data());
        for (int i = 0; i < P; ++i)
            table[i] = scratchY[size_t(i)];
        const int ux[4] = {P, X2, X2, 255};
        const double uy[4] = {double(P), double(Y2), double(Y2), 255};
        BezierFunction(ux, uy, scratchX.data(), scratchY.data());
        // BezierFunction writes its first value at index 0, so the entry for level P is at i - P.
        for (int i = P; i < 256; ++i)
            table[i] = scratchY[size_t(i - P)];
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

// Samples a cubic Bezier curve and resamples it at each whole x from cx[0] to cx[3]. Both outputs
// need cx[3] - cx[0] + 1 entries, with index 0 standing for cx[0].
int BezierFunction(const int cx[4], const double cy[4], uint8_t* xOut, uint8_t* yOut) {
    int x[102];
    double y[102];
    int n = 0;
    int sx[100];
    double sy[100];
    for (int k = 0; k < 100; ++k) {
        // s runs from 0.01 to 1, so the start point itself is not sampled. It is put in front
        // below unless the first sample's x already truncates to cx[0].
        const double s = 1 - (99 - k) / 100.0, u = 1 - s;
        const double bx = std::pow(u, 3) * cx[0] + 3 * std::pow(u, 2) * s * cx[1] +
                          3 * u * std::pow(s, 2) * cx[2] + std::pow(s, 3) * cx[3];
        const double by = std::pow(u, 3) * cy[0] + 3 * std::pow(u, 2) * s * cy[1] +
                          3 * u * std::pow(s, 2) * cy[2] + std::pow(s, 3) * cy[3];
        sx[k] = int(bx);
        sy[k] = by;
    }
    if (cx[0] != sx[0]) x[n] = cx[0], y[n++] = cy[0];
    for (int k = 0; k < 100; ++k)
        x[n] = sx[k], y[n++] = sy[k];
    if (cx[3] != sx[99]) x[n] = cx[3], y[n++] = cy[3];
    // Cutting x to whole numbers yields repeats, which would make LinearFunction divide by zero.
    TrainLoop(x, y, n, &n);
    LinearFunction(x, y, n, cx[0], cx[3], xOut, yOut);
    return 0;
}

// Sorts the points by x, moving each y along, then keeps the last point of each run of equal x: x
// = 0, 0, 1, 3 with y = 0, 2, 3, 5 leaves (0, 2), (1, 3), (3, 5). The work is done in place.
void TrainLoop(int* x, double* y, int count, int* outCount) {
    for (int j = 0; j + 1 < count; ++j)
        for (int k = j + 1; k < count; ++k)
            if (x[k] < x[j]) {
                std::swap(x[j], x[k]);
                std::swap(y[j], y[k]);
            }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        // The last point has no successor and is compared with the smallest x instead. They match
        // when all x are equal, and then nothing is kept.
        const int next = i + 1 < count ? x[i + 1] : x[0];
        if (count == 1 || x[i] != next) {
            x[kept] = x[i];
            y[kept++] = y[i];
        }
    }
    *outCount = kept;
}

// Interpolates between neighbouring points: with (10, 20) and (14, 30), v = 12 gives 25. The x
// values must be ascending and distinct. With fewer than two points the outputs stay unwritten.
void LinearFunction(const int* x, const double* y, int count, int firstX, int lastX, uint8_t* xOut,
                    uint8_t* yOut) {
    if (count < 2) return;
    for (int v = firstX, i = 0; v <= lastX; ++v, ++i) {
        const int lo = Segment(x, count, v);
        const double value = (v - x[lo]) * (y[lo + 1] - y[lo]) / (x[lo + 1] - x[lo]) + y[lo];
        xOut[i] = uint8_t(v);
        yOut[i] = uint8_t(std::clamp(int(value), 0, 255));
    }
}

// Fits a cubic to each interval so that value, slope and curvature match at the inner points. The
// unknowns are the slopes D at the points, found from one linear system. Points that are not
// strictly ascending in x are refused with -1, because the interval widths h are divisors.
int SplineFunction(const int* x, const double* y, int n, int firstX, int lastX, uint8_t* xOut,
                   uint8_t* yOut) {
    if (n < 3) return -1;
    for (int i = 0; i + 1 < n; ++i)
        if (x[i + 1] <= x[i]) return -1;
    try {
        const size_t count = static_cast<size_t>(n);
        std::vector<double> h(count - 1), m(count - 1), q(count), M(count * count, 0.0), D(count),
            c(count - 1), d(count - 1);
        for (int i = 0; i < n - 1; ++i) {
            h[size_t(i)] = x[i + 1] - x[i];
            m[size_t(i)] = (y[i + 1] - y[i]) / h[size_t(i)];
        }
        auto H = [&](int i) { return h[size_t(i)]; };
        auto S = [&](int i) { return m[size_t(i)]; };
        // The system's coefficients are listed column first: entry (c, r) is row r of column c. Read
        // row first, the spline of points on a line would not be that line.
        auto at = [&](int col, int r) -> double& { return M[size_t(r) * size_t(n) + size_t(col)]; };
        // The first and last equations differ from the inner ones, since an end point has a
        // neighbour on just one side.
        q[0] = ((2 * (x[2] - x[0]) + H(0)) * H(1) * S(0) + H(0) * H(0) * S(1)) / (x[2] - x[0]);
        for (int i = 1; i <= n - 2; ++i)
            q[size_t(i)] = 3 * (H(i) * S(i - 1) + H(i - 1) * S(i));
        q[size_t(n - 1)] =
            (H(n - 2) * H(n - 2) * S(n - 3) + (2 * (x[n - 1] - x[n - 3]) + H(n - 2)) * H(n - 3) * S(n - 2)) /
            (x[n - 1] - x[n - 3]);
        at(0, 0) = H(1);
        at(0, 1) = H(1);
        at(1, 0) = x[2] - x[0];
        for (int i = 1; i <= n - 2; ++i)
            at(i, i) = 2 * (H(i - 1) + H(i));
        for (int i = 1; i <= n - 3; ++i)
            at(i, i + 1) = H(i + 1);
        at(n - 2, n - 1) = x[n - 1] - x[n - 3];
        for (int i = 2; i <= n - 1; ++i)
            at(i, i - 1) = H(i - 2);
        at(n - 1, n - 1) = H(n - 3);
        if (GaussJordan(n, M.data(), 1, q.data(), D.data()) != 0) return -1;
        // Turns the slopes into the cubic and square coefficients, c and d, of each interval. For
        // points on a line D equals S, so both are 0 and the line is reproduced.
        for (int j = 0; j < n - 1; ++j) {
            const double e1 = (D[size_t(j + 1)] - S(j)) / H(j), e0 = (S(j) - D[size_t(j)]) / H(j);
            c[size_t(j)] = (e1 - e0) / H(j);
            d[size_t(j)] = 2 * e0 - e1;
        }
        for (int v = firstX, i = 0; v <= lastX; ++v, ++i) {
            const int lo = Segment(x, n, v);
            const double t = v - x[lo];
            const double value =
                t * D[size_t(lo)] + c[size_t(lo)] * t * t * t + d[size_t(lo)] * t * t + y[lo];
            xOut[i] = uint8_t(v);
            yOut[i] = Limit(value);
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

// Replaces the row-major matrix a by its inverse in place and then forms x = inverse * b for m
// right-hand columns. Callers that still need a must keep a copy. x must not overlap b, which is
// read again for each row of x. The -1 comes from the failed allocation, before a or x is touched.
int GaussJordan(int n, double* a, int m, const double* b, double* x) {
    std::vector<int> record;
    try {
        record.assign(size_t(n), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    auto A = [&](int r, int c) -> double& { return a[size_t(r) * size_t(n) + size_t(c)]; };
    int pivot = 0;
    for (int i = 0; i < n; ++i) {
        double best = 0;
        // Takes the largest remaining entry of the column as pivot, which keeps rounding errors
        // small.
        for (int r = i; r < n; ++r)
            if (std::abs(A(r, i)) > best) best = std::abs(A(r, i)), pivot = r;
        if (best != 0) record[size_t(i)] = pivot;
        if (pivot != i && pivot >= i)
            for (int c = 0; c < n; ++c)
                std::swap(A(i, c), A(pivot, c));
        const double p = A(i, i);
        // The 1 stands for the identity matrix's entry, so the scaling leaves part of the inverse
        // in this slot and no second matrix is needed.
        A(i, i) = 1;
        const double inv = p != 0 ? 1 / p : 1;
        for (int c = 0; c < n; ++c)
            A(i, c) *= inv;
        for (int l = 0; l < n; ++l) {
            if (l == i) continue;
            const double f = A(l, i);
            A(l, i) = 0;
            for (int c = 0; c < n; ++c)
                A(l, c) -= f * A(i, c);
        }
    }
    // Swapping rows of a means swapping columns of its inverse, in reverse order. For {0, 2; 4, 0}
    // the loop above leaves {0.25, 0; 0, 0.5}, and exchanging the columns gives {0, 0.25; 0.5, 0}.
    for (int i = n - 1; i >= 0; --i) {
        const int r = record[size_t(i)];
        if (r != i)
            for (int row = 0; row < n; ++row)
                std::swap(A(row, i), A(row, r));
    }
    for (int j = 0; j < n; ++j)
        for (int col = 0; col < m; ++col) {
            double s = 0;
            for (int k = 0; k < n; ++k)
                s += A(j, k) * b[size_t(k) * size_t(m) + size_t(col)];
            x[size_t(j) * size_t(m) + size_t(col)] = s;
        }
    return 0;
}

// Brings a copy of a to upper triangular form, where the determinant is the product of the
// diagonal times the sign from row swaps. {0, 2; 3, 4} needs one swap and gives -(3 * 2) = -6.
int detMatDigenValue(int n, const double* a, double* det) {
    std::vector<double> c(a, a + size_t(n) * size_t(n));
    auto A = [&](int r, int col) -> double& { return c[size_t(r) * size_t(n) + size_t(col)]; };
    double sign = 1;
    for (int k = 0; k + 1 < n; ++k) {
        if (A(k, k) == 0) {
            // A zero pivot: exchange with a lower row that has one, changing the sign.
            int r = k + 1;
            while (r < n && A(r, k) == 0)
                ++r;
            // The column is zero from here down, so the diagonal keeps its 0 and the product
            // becomes 0.
            if (r == n) continue;
            for (int col = 0; col < n; ++col)
                std::swap(A(k, col), A(r, col));
            sign = -sign;
        }
        for (int r = k + 1; r < n; ++r) {
            const double f = A(r, k) / A(k, k);
            for (int col = k; col < n; ++col)
                A(r, col) -= A(k, col) * f;
        }
    }
    double p = sign;
    for (int i = 0; i < n; ++i)
        p *= A(i, i);
    *det = p;
    return 0;
}

} // namespace zarn
