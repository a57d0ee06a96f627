#include "SymmetricEigen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv::recogdic {
namespace {

// y += a x, element by element (the same operations in the vector unit and without it).
void axpy(double* y, double a, const double* x, size_t length) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128d av = _mm_set1_pd(a);
    for (; i + 2 <= length; i += 2)
        _mm_storeu_pd(y + i, _mm_add_pd(_mm_loadu_pd(y + i), _mm_mul_pd(av, _mm_loadu_pd(x + i))));
#endif
    for (; i < length; ++i)
        y[i] += a * x[i];
}

// row -= a w + b v, element by element.
void rank2(double* row, double a, const double* w, double b, const double* v, size_t length) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128d av = _mm_set1_pd(a), bv = _mm_set1_pd(b);
    for (; i + 2 <= length; i += 2)
        _mm_storeu_pd(row + i,
                      _mm_sub_pd(_mm_loadu_pd(row + i), _mm_add_pd(_mm_mul_pd(av, _mm_loadu_pd(w + i)),
                                                                   _mm_mul_pd(bv, _mm_loadu_pd(v + i)))));
#endif
    for (; i < length; ++i)
        row[i] -= a * w[i] + b * v[i];
}

// (x, y) -> (c x + s y, c y - s x), element by element.
void rotate(double* x, double* y, double c, double s, size_t length) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128d cv = _mm_set1_pd(c), sv = _mm_set1_pd(s);
    for (; i + 2 <= length; i += 2) {
        const __m128d xi = _mm_loadu_pd(x + i), yi = _mm_loadu_pd(y + i);
        _mm_storeu_pd(x + i, _mm_add_pd(_mm_mul_pd(cv, xi), _mm_mul_pd(sv, yi)));
        _mm_storeu_pd(y + i, _mm_sub_pd(_mm_mul_pd(cv, yi), _mm_mul_pd(sv, xi)));
    }
#endif
    for (; i < length; ++i) {
        const double xi = x[i], yi = y[i];
        x[i] = c * xi + s * yi;
        y[i] = c * yi - s * xi;
    }
}

// sqrt(a^2 + b^2) without overflow or underflow on the way.
double pythag(double a, double b) {
    a = std::fabs(a);
    b = std::fabs(b);
    if (a > b) return a * std::sqrt(1 + (b / a) * (b / a));
    return b == 0 ? 0 : b * std::sqrt(1 + (a / b) * (a / b));
}

} // namespace

bool SymmetricEigen::decompose(std::vector<double>& a, int n) {
    n_ = n;
    a_ = &a;
    d_.assign(size_t(n), 0);
    e_.assign(size_t(n), 0);
    beta_.assign(size_t(n), 0);
    rotations_.clear();
    tridiagonalise();
    return ql();
}

void SymmetricEigen::vectors(const std::vector<int>& wanted, std::vector<double>& y) const {
    const size_t w = wanted.size();
    y.assign(size_t(n_) * w, 0);
    for (size_t j = 0; j < w; ++j)
        y[size_t(wanted[j]) * w + j] = 1;
    // The eigenvector matrix of the tridiagonal form is the product of the rotations in the
    // order they were made: its columns are the rotations applied to unit vectors, the last
    // rotation first.
    for (size_t r = rotations_.size(); r-- > 0;) {
        const Rotation& g = rotations_[r];
        rotate(y.data() + size_t(g.i) * w, y.data() + size_t(g.i + 1) * w, g.c, g.s, w);
    }
    // Then the reflections, the last one first.
    const std::vector<double>& a = *a_;
    std::vector<double> t(w);
    for (int k = n_ - 3; k >= 0; --k) {
        if (beta_[size_t(k)] == 0) continue;
        const double* v = a.data() + size_t(k) * n_;
        std::fill(t.begin(), t.end(), 0.0);
        for (int i = k + 1; i < n_; ++i)
            axpy(t.data(), v[i], y.data() + size_t(i) * w, w);
        for (double& x : t)
            x *= beta_[size_t(k)];
        for (int i = k + 1; i < n_; ++i)
            axpy(y.data() + size_t(i) * w, -v[i], t.data(), w);
    }
}

// Householder reduction: step k reflects rows and columns k + 1 onwards so that row k has a
// single off-diagonal element; the reflection's vector is kept in row k.
void SymmetricEigen::tridiagonalise() {
    std::vector<double>& a = *a_;
    const int n = n_;
    std::vector<double> p(static_cast<size_t>(n)), w(static_cast<size_t>(n));
    double size = 0;
    for (double x : a)
        size = std::max(size, std::fabs(x));
    const double eps = std::numeric_limits<double>::epsilon();
    for (int k = 0; k + 2 < n; ++k) {
        double* v = a.data() + size_t(k) * n;
        d_[size_t(k)] = v[k];
        // The reflection is made from the column scaled to a largest element of 1; a column
        // that is zero next to the matrix's size needs none.
        double scale = 0;
        for (int i = k + 2; i < n; ++i)
            scale = std::max(scale, std::fabs(v[i]));
        if (scale <= eps * eps * size) {
            e_[size_t(k)] = v[k + 1];
            beta_[size_t(k)] = 0;
            continue;
        }
        scale = std::max(scale, std::fabs(v[k + 1]));
        double sigma = 0;
        for (int i = k + 1; i < n; ++i)
            v[i] /= scale;
        for (int i = k + 2; i < n; ++i)
            sigma += v[i] * v[i];
        const double x0 = v[k + 1];
        const double norm = std::sqrt(x0 * x0 + sigma);
        const double alpha = x0 > 0 ? -norm : norm;
        v[k + 1] = x0 - alpha;
        const double beta = 2 / (v[k + 1] * v[k + 1] + sigma);
        e_[size_t(k)] = alpha * scale;
        beta_[size_t(k)] = beta;
        // p = beta A22 v, gathered row by row (A22 is symmetric).
        std::fill(p.begin() + k + 1, p.end(), 0.0);
        const size_t length = size_t(n - k - 1);
        for (int r = k + 1; r < n; ++r)
            axpy(p.data() + k + 1, v[r], a.data() + size_t(r) * n + k + 1, length);
        double pv = 0;
        for (int i = k + 1; i < n; ++i) {
            p[size_t(i)] *= beta;
            pv += p[size_t(i)] * v[i];
        }
        const double half = beta * pv / 2;
        for (int i = k + 1; i < n; ++i)
            w[size_t(i)] = p[size_t(i)] - half * v[i];
        // A22 -= v w^T + w v^T
        for (int r = k + 1; r < n; ++r)
            rank2(a.data() + size_t(r) * n + k + 1, v[r], w.data() + k + 1, w[size_t(r)], v + k + 1, length);
    }
    if (n >= 2) {
        d_[size_t(n) - 2] = a[size_t(n - 2) * n + size_t(n - 2)];
        e_[size_t(n) - 2] = a[size_t(n - 2) * n + size_t(n - 1)];
    }
    d_[size_t(n) - 1] = a[size_t(n - 1) * n + size_t(n - 1)];
    e_[size_t(n) - 1] = 0;
}

// Implicit QL with shifts on the tridiagonal form (d, e: e[i] couples i and i + 1).
bool SymmetricEigen::ql() {
    const int n = n_;
    auto& d = d_;
    auto& e = e_;
    // Off-diagonal elements below rounding at the matrix's size count as zero, also between
    // diagonal elements that are zero but for rounding (directions no render varies in).
    double size = 0;
    for (int i = 0; i < n; ++i)
        size = std::max(size, std::fabs(d[size_t(i)]) + std::fabs(e[size_t(i)]));
    const double eps = std::numeric_limits<double>::epsilon(), negligible = eps * size;
    for (int l = 0; l < n; ++l) {
        for (int iteration = 0;; ++iteration) {
            int m = l;
            for (; m < n - 1; ++m) {
                const double dd = std::fabs(d[size_t(m)]) + std::fabs(d[size_t(m) + 1]);
                if (std::fabs(e[size_t(m)]) <= std::max(eps * dd, negligible)) break;
            }
            if (m == l) break;
            if (iteration == 100) return false;
            double g = (d[size_t(l) + 1] - d[size_t(l)]) / (2 * e[size_t(l)]);
            double r = pythag(g, 1);
            g = d[size_t(m)] - d[size_t(l)] + e[size_t(l)] / (g + std::copysign(r, g));
            double s = 1, c = 1, p = 0;
            bool split = false;
            for (int i = m - 1; i >= l; --i) {
                const double f = s * e[size_t(i)], b = c * e[size_t(i)];
                r = pythag(f, g);
                e[size_t(i) + 1] = r;
                if (r == 0) {
                    // An off-diagonal element underflowed: the matrix splits there.
                    d[size_t(i) + 1] -= p;
                    e[size_t(m)] = 0;
                    split = true;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d[size_t(i) + 1] - p;
                r = (d[size_t(i)] - g) * s + 2 * c * b;
                p = s * r;
                d[size_t(i) + 1] = g + p;
                g = c * r - b;
                rotations_.push_back(Rotation{i, c, s});
            }
            if (split) continue;
            d[size_t(l)] -= p;
            e[size_t(l)] = g;
            e[size_t(m)] = 0;
        }
    }
    return true;
}

} // namespace qv::recogdic
