/*
 * Computes a local threshold, mean + k * deviation, at one point of an enlarged grid without
 * building the enlarged image: each nearby grey pixel is weighted by the part of its bilinear tent
 * that the window covers. Axis sums these weights along one dimension, and evaluate multiplies
 * them for rows and columns to get both moments. The exported threshold functions differ in the
 * factor and window they accept; they all end in evaluate, which reads only expand, window and k
 * from the record. KEISU_Cal fills the record's remaining fields.
 */
#include "colour/textimage/Niblack.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// One-dimensional geometry of a window: the grey pixels at offsets -reach..reach from the grid point
// carry weight lin[i + reach] (the sum of their tent over the window's samples), and a pixel pairs with
// itself and its neighbours with weight sq[i + reach][0..1] (the sum over the window of the products
// of the two tents).
struct Axis {
    int reach = 0;
    std::vector<int64_t> lin, self, next; // next: pixel i with pixel i + 1
    bool ok = false;

    Axis(int f, int W) {
        if (f < 1 || W < 1) return;
        const int a = (W - 1) / 2;
        // One step more than a / f, because a pixel outside the window may still reach into it
        // with its tent. For f = 3 and W = 7, a = 3 and reach = 2, and lin becomes 0, 6, 9, 6, 0;
        // its sum f * W = 21 makes f^2 * W^2 the divisor of the mean.
        reach = a / f + 1;
        lin.assign(size_t(2 * reach + 1), 0);
        self = next = lin;
        for (int i = -reach; i <= reach; ++i) {
            int64_t l = 0, s = 0, n = 0;
            for (int X = -a; X <= a; ++X) {
                const int64_t t = std::max(0, f - std::abs(X - i * f));
                const int64_t u = std::max(0, f - std::abs(X - (i + 1) * f));
                l += t;
                s += t * t;
                n += t * u;
            }
            lin[i + reach] = l;
            self[i + reach] = s;
            next[i + reach] = n;
        }
        ok = true;
    }
};

int clampTo(int v, int n) {
    return v < 0 ? 0 : v >= n ? n - 1 : v;
}

// Threshold from the exact integer sums: mean = floor(S1 / (f^2 W^2)), E2 = S2 / (f^4 W^2).
int evaluate(const uint8_t* g, int w, int h, int x, int y, int f, int W, double k) {
    const Axis ax(f, W);
    if (!ax.ok) return 0;
    const int r = ax.reach;
    int64_t s1 = 0;
    double s2 = 0.0;
    auto at = [&](int i, int j) -> int64_t { return g[size_t(clampTo(y + j, h)) * w + clampTo(x + i, w)]; };
    for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i) {
            const int64_t p = at(i, j);
            const int64_t li = ax.lin[i + r], lj = ax.lin[j + r];
            // A zero lin means the tent misses every sample, so the self and next weights of that
            // pixel are zero too and skipping loses nothing.
            if (!li || !lj) continue;
            s1 += li * lj * p;
            // Pairs (p, q) with q to the right, below, below-right and below-left, each counted twice.
            int64_t q = ax.self[i + r] * ax.self[j + r] * p * p;
            if (i < r) q += 2 * ax.next[i + r] * ax.self[j + r] * p * at(i + 1, j);
            if (j < r) q += 2 * ax.self[i + r] * ax.next[j + r] * p * at(i, j + 1);
            if (i < r && j < r) q += 2 * ax.next[i + r] * ax.next[j + r] * p * at(i + 1, j + 1);
            // next is indexed by the left pixel of a pair, so the pair with i - 1 sits one entry
            // lower.
            if (i > -r && j < r) q += 2 * ax.next[i - 1 + r] * ax.next[j + r] * p * at(i - 1, j + 1);
            s2 += double(q);
        }
    const int64_t ff = int64_t(f) * f, ww = int64_t(W) * W;
    const int64_t mean = s1 / (ff * ww);
    const double e2 = s2 / double(ff * ff * ww);
    const double var = e2 - double(mean) * double(mean);
    // mean is floored, which can only enlarge var, so a negative value comes from rounding alone;
    // sqrt must not see it.
    if (var < 0) return int(mean);
    return int(double(mean) + k * std::sqrt(var));
}

bool isSet(const NIBLACK_COEF& c, int f, int W, double k) {
    return c.expand == f && c.window == W && std::fabs(c.k - k) < 1e-9;
}

} // namespace

extern "C" {

int KEISU_Cal(NIBLACK_COEF* c) {
    const int64_t f = c->expand, W = c->window;
    // Past this test W is odd and at least 2 f + 1, hence a >= f and N >= 1.
    if (W <= 1 || W % 2 == 0 || f <= 0 || W < 2 * f) return NIBLACK_ERR_PARAM;
    const int64_t a = (W - 1) / 2, N = a / f, d = a % f;
    int64_t v[23] = {};
    // With d = 0 the outermost sample lies on a grey pixel. For f = 3, W = 7 the weights 36
    // (inside), 24 (side) and 16 (corner) give 36 + 4 * 24 + 4 * 16 = 196 = 4 * W^2.
    if (d == 0) {
        const int64_t q = 2 * f * f + 1;
        const int64_t d0[14] = {4 * W * W,
                                4 * f * f,
                                2 * f * (f + 1),
                                (f + 1) * (f + 1),
                                0,
                                0,
                                0,
                                36 * f * f * W * W,
                                4 * q * q,
                                (2 * f + 2) * (2 * f + 1) * q,
                                (f + 1) * (f + 1) * (2 * f + 1) * (2 * f + 1),
                                4 * (f + 1) * q * (f - 1),
                                (2 * f + 1) * (f + 1) * (f - 1) * (2 * f + 2),
                                (f + 1) * (f - 1) * (f - 1) * (2 * f + 2)};
        std::copy(d0, d0 + 14, v);
    } else {
        // Twice the lin sums of the pixels N and N + 1 steps out, which the window edge cuts. For
        // f = 3, W = 9 (N = 1, d = 1) the sums are 8 and 1, so t = 16 and e = 2.
        const int64_t t = f * (f + 2 * d + 1) - d * (d + 1), e = d * (d + 1);
        const int64_t dn[10] = {4 * f * f * W * W,
                                4 * f * f * f * f,
                                2 * f * f * t,
                                t * t,
                                2 * f * f * e,
                                2 * t * e,
                                e * e,
                                36 * f * f * f * f * W * W,
                                0,
                                0};
        std::copy(dn, dn + 10, v);
    }
    for (int i = 0; i < 23; ++i)
        c->coef[i] = int32_t(v[i]);
    c->ring = int32_t(2 * N);
    c->rem = int32_t(d);
    return 0;
}

int NiblackCalNorm(const uint8_t* g, int w, int h, int x, int y, unsigned* out, NIBLACK_COEF c) {
    *out = unsigned(evaluate(g, w, h, x, y, c.expand, c.window, c.k));
    return 0;
}

int NiblackCal150(const uint8_t* g, int w, int h, int x, int y, unsigned* out, NIBLACK_COEF c) {
    if (c.expand != 3 || (c.window != 7 && c.window != 9 && c.window != 11 && c.window != 13))
        return NIBLACK_ERR_PARAM;
    *out = unsigned(evaluate(g, w, h, x, y, 3, c.window, c.k));
    return 0;
}

int NiblackCal100(const uint8_t* g, int w, int h, int x, int y, unsigned* out, NIBLACK_COEF c) {
    if (c.expand != 6 || c.window != 13) return NIBLACK_ERR_PARAM;
    *out = unsigned(evaluate(g, w, h, x, y, 6, 13, c.k));
    return 0;
}

int NiblackCalALL(const uint8_t* g, int w, int h, int x, int y, unsigned* out, NIBLACK_COEF c) {
    if (isSet(c, 6, 13, -0.1)) return NiblackCal100(g, w, h, x, y, out, c);
    if (isSet(c, 3, 7, -0.1)) return NiblackCal150(g, w, h, x, y, out, c);
    return NiblackCalNorm(g, w, h, x, y, out, c);
}

int ParaKeiSuCh(const NIBLACK_COEF* c) {
    if (isSet(*c, 8, 17, -0.03)) return 80;
    // Differs from the next set in k alone, so the comparison of k in isSet decides between them.
    if (isSet(*c, 6, 13, -0.01)) return 90;
    if (isSet(*c, 6, 13, -0.1)) return 100;
    if (isSet(*c, 3, 7, -0.1)) return 150;
    if (isSet(*c, 2, 5, -0.1)) return 200;
    return 0;
}
}
