/*
 * Fits and smooths sequences of values and draws simple shapes. A polynomial fit scales its
 * samples, builds the normal equations and passes them to CMatrix, which factors the matrix and
 * substitutes forward, then backward. The cut-paper variant chooses between that fit and the
 * Gaussian. The float and double entry points of the solver and the fit share one template each,
 * so a change there affects both. Nothing is kept between calls.
 */
#include "Fitting.h"

#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dewarp {

namespace {

// Builds L row by row so that A = L L^T. For rows (4, 2) and (2, 5) it gives L = (2, 0) and (1,
// 2): 2 / 2 = 1, then the root of 5 - 1. Each row needs the finished rows above it.
template <class T> void choleskyFactor(int n, const T* A, T* L) {
    std::fill(L, L + size_t(n) * n, T(0));
    for (int i = 0; i < n; ++i) {
        T s = 0;
        for (int j = 0; j < i; ++j) {
            T v = A[size_t(i) * n + j];
            for (int k = 0; k < j; ++k)
                v -= L[size_t(i) * n + k] * L[size_t(j) * n + k];
            const T pivot = L[size_t(j) * n + j];
            // A zero pivot gives a zero entry in place of a division by zero, so a dependent
            // column drops out.
            L[size_t(i) * n + j] = pivot > T(0) ? v / pivot : T(0);
            s += L[size_t(i) * n + j] * L[size_t(i) * n + j];
        }
        // Rounding can push the remainder slightly below zero; the clamp keeps the root from
        // becoming NaN.
        L[size_t(i) * n + i] = std::sqrt(std::max(A[size_t(i) * n + i] - s, T(0)));
    }
}

template <class T> int choleskySolve(int n, const T* A, const T* b, T* x) {
    if (n <= 0) return kDone;
    if (A == nullptr || b == nullptr || x == nullptr) DEWARP_PARAM_ERROR();
    LibDewarpHeapMemory scratch = DEWARP_HEAP(int64_t(n) * n * int64_t(sizeof(T)));
    T* L = reinterpret_cast<T*>(scratch.data());
    choleskyFactor(n, A, L);
    std::copy(b, b + n, x);
    // Works in place: the entries before i already hold z when row i needs them. With the factor
    // above and b = (8, 14), z is (4, 5).
    for (int i = 0; i < n; ++i) { // L z = b
        T v = x[i];
        for (int k = 0; k < i; ++k)
            v -= L[size_t(i) * n + k] * x[k];
        const T pivot = L[size_t(i) * n + i];
        x[i] = pivot > T(0) ? v / pivot : T(0);
    }
    // Runs upward because row i needs the unknowns after it. L is read by column, which stands for
    // its transpose; z = (4, 5) gives x = (0.75, 2.5).
    for (int i = n - 1; i >= 0; --i) { // L^T x = z
        T v = x[i];
        for (int k = i + 1; k < n; ++k)
            v -= L[size_t(k) * n + i] * x[k];
        const T pivot = L[size_t(i) * n + i];
        x[i] = pivot > T(0) ? v / pivot : T(0);
    }
    return kDone;
}

template <class Out> void polyFit(int n, const int* y, Out* out, int order) {
    if (n <= 0) return;
    if (y == nullptr || out == nullptr) DEWARP_PARAM_ERROR();
    const auto [lo, hi] = std::minmax_element(y, y + n);
    const int ymin = *lo, ymax = *hi;
    // Leaves early because the range would be 0 and the scaling below divides by it.
    if (ymin == ymax) {
        std::fill(out, out + n, Out(ymin));
        return;
    }
    // m counts coefficients, one more than the order: 4 samples at order 10 give m = 4.
    const int m = std::max(std::min(order, n - 1), 0) + 1;
    const double range = double(ymax) - double(ymin);
    std::vector<double> X(size_t(n) * m), M(size_t(m) * m, 0.0), r(size_t(m), 0.0), c(size_t(m), 0.0);
    for (int k = 0; k < n; ++k) {
        // Both the position and the value lie within 0 to 1, so high powers cannot grow and the
        // sums stay of moderate size.
        const double u = (k + 0.5) / n, t = (double(y[k]) - ymin) / range;
        double p = 1.0;
        for (int j = 0; j < m; ++j, p *= u)
            X[size_t(k) * m + j] = p;
        for (int i = 0; i < m; ++i) {
            r[size_t(i)] += X[size_t(k) * m + i] * t;
            // Only the lower triangle is summed, since the solver reads nothing above the
            // diagonal.
            for (int j = 0; j <= i; ++j)
                M[size_t(i) * m + j] += X[size_t(k) * m + i] * X[size_t(k) * m + j];
        }
    }
    CMatrix().SolveLinearSystem(m, M.data(), r.data(), c.data());
    for (int k = 0; k < n; ++k) {
        double v = 0.0;
        for (int j = 0; j < m; ++j)
            v += c[size_t(j)] * X[size_t(k) * m + j];
        out[k] = Out(v * range + ymin);
    }
}

} // namespace

// The float Gaussian: R = (int)(3 sigma), 2R + 3 taps for the offsets -(R + 1) .. R + 1, edge samples
// repeated.
template <> void gauss1d<float>(float* out, const float* in, int count, double sigma) {
    if (out == nullptr || in == nullptr || count <= 0) DEWARP_PARAM_ERROR();
    const float s = float(sigma);
    // A sigma of 8 gives r = 25, so 51 taps.
    const int r = int(3.0f * s) + 1;
    std::vector<float> w(size_t(2 * r + 1));
    float sum = 0.0f;
    for (int d = -r; d <= r; ++d)
        sum += w[size_t(d + r)] = std::exp(-float(d * d) / (2.0f * s * s));
    // Dividing by the sum makes the weights add up to 1, so a constant sequence keeps its level up
    // to rounding, even at its ends.
    for (float& v : w)
        v /= sum;
    // `out` must not overlap `in`, since later sums still read earlier inputs.
    for (int i = 0; i < count; ++i) {
        float acc = 0.0f;
        for (int d = -r; d <= r; ++d)
            acc += w[size_t(d + r)] * in[std::clamp(i + d, 0, count - 1)];
        out[i] = acc;
    }
}

template <> void gauss1d<float>(float* values, int count, double sigma) {
    if (values == nullptr || count <= 0) DEWARP_PARAM_ERROR();
    // The copy provides the separate input that the two-array version needs.
    LibDewarpHeapMemory scratch = DEWARP_HEAP(int64_t(count) * int64_t(sizeof(float)));
    float* copy = reinterpret_cast<float*>(scratch.data());
    std::memcpy(copy, values, sizeof(float) * size_t(count));
    gauss1d<float>(values, copy, count, sigma);
}

void CMatrix::CholeskyDecomposition(int n, const double* A, double* L) {
    if (n > 0) choleskyFactor(n, A, L);
}
void CMatrix::CholeskyDecompositionFloat(int n, const float* A, float* L) {
    if (n > 0) choleskyFactor(n, A, L);
}
int CMatrix::SolveLinearSystem(int n, const double* A, const double* b, double* x) {
    return choleskySolve(n, A, b, x);
}
int CMatrix::SolveLinearSystemFloat(int n, const float* A, const float* b, float* x) {
    return choleskySolve(n, A, b, x);
}

void PolyFitting(int n, const int* y, double* out, int order) {
    polyFit(n, y, out, order);
}
void PolyFittingFloat(int n, const int* y, float* out, int order) {
    polyFit(n, y, out, order);
}

void PolyFittingFloatCutPaper(int width, int n, const int* y, float* out, int order) {
    if (n <= 0) return;
    if (y == nullptr || out == nullptr) DEWARP_PARAM_ERROR();
    // Starts again from y, so a rejected polynomial leaves no trace in `out`.
    auto smooth = [&] {
        for (int k = 0; k < n; ++k)
            out[k] = float(y[k]);
        gauss1d<float>(out, n, 8.0);
    };
    // For a sheet 1000 wide, a line of 800 or more samples goes straight to the Gaussian.
    if (n >= int(width * 0.8)) {
        smooth();
        return;
    }
    PolyFittingFloat(n, y, out, order);
    float worst = 0.0f;
    for (int k = 0; k < n; ++k)
        worst = std::max(worst, std::fabs(float(y[k]) - out[k]));
    // One sample off by 3.5 is enough to discard the whole fit.
    if (worst >= 3.5f) smooth();
}

double PntsEuclidDist(double x1, double y1, double x2, double y2, double& d) {
    d = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    return d;
}

int FillXYWith2PntsFloat(const float* p1, const float* p2, bool alongX, float* xs, float* ys, int& n) {
    if (p1[0] == p2[0] && p1[1] == p2[1]) return -1;
    // u is the stepped axis, v the other one.
    const int a = alongX ? 0 : 1, b = alongX ? 1 : 0;
    float* us = alongX ? xs : ys;
    float* vs = alongX ? ys : xs;
    const double u1 = p1[a], v1 = p1[b], u2 = p2[a], v2 = p2[b];
    // Both arrays need room for this many samples: stepping from 2 to 5 gives 4, at 2, 3, 4 and 5.
    // The loop also tests k against n, so it cannot write beyond that.
    n = int(std::fabs(u2 - u1) + 1);
    const int first = int(std::min(u1, u2)), last = int(std::max(u1, u2));
    int k = 0;
    for (int u = first; u <= last && k < n; ++u, ++k) {
        us[k] = float(u);
        // With no extent along the stepped axis the slope is undefined, so the first point's value
        // is used.
        vs[k] = u1 == u2 ? float(v1) : float(v1 + (double(u) - u1) * (v2 - v1) / (u2 - u1));
    }
    n = k;
    return 0;
}

int DrawPoint(unsigned char* image, int width, int height, int x, int y, int radius, unsigned colour) {
    if (image == nullptr || x < 0 || y < 0 || x >= width || y >= height) return 0;
    for (int yy = std::max(y - radius, 0); yy <= std::min(y + radius, height - 1); ++yy)
        for (int xx = std::max(x - radius, 0); xx <= std::min(x + radius, width - 1); ++xx) {
            // Compares squared distances, which needs no root: radius 2 keeps the offset (2, 0)
            // but drops (2, 1), as 5 exceeds 4.
            if ((xx - x) * (xx - x) + (yy - y) * (yy - y) > radius * radius) continue;
            unsigned char* p = image + (size_t(yy) * width + xx) * 3;
            // Bits 16 to 23 of the colour go into the first byte of the pixel, the lowest eight
            // into the third.
            p[0] = static_cast<unsigned char>(colour >> 16);
            p[1] = static_cast<unsigned char>(colour >> 8);
            p[2] = static_cast<unsigned char>(colour);
        }
    return 0;
}

} // namespace dewarp
