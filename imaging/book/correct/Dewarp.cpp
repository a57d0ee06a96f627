// The ruled-surface dewarp.
#include "Dewarp.h"

#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace dewarp {

namespace {

// Straightens a book spread by treating each page as a surface of straight rulings running from
// its top edge to its bottom edge. DewarpBook drives the work: MatchPaths pairs edge points into
// rulings, LineLengths turns their foreshortening into stretch factors, and these give the page
// proportions and each ruling's strip width. Running sums of the widths give every output column a
// fractional ruling index, which Resampler follows through the source. Results pass between steps
// in members, with the right page's rulings stored from index m_nLeft on, so the order of steps is
// fixed and one object serves one call at a time.
Pt intersect(Pt a0, Pt a1, Pt b0, Pt b1) {
    const double d1x = a1.x - a0.x, d1y = a1.y - a0.y;
    const double d2x = b1.x - b0.x, d2y = b1.y - b0.y;
    double den = d1x * d2y - d1y * d2x;
    // Parallel edges never meet, so a tiny divisor puts the crossing very far away instead: x = 0
    // and x = 5, both from y 0 to 10, give t = 5e13 and the point (0, 5e14).
    if (den == 0) den = 1e-12;
    const double t = ((b0.x - a0.x) * d2y - (b0.y - a0.y) * d2x) / den;
    return {a0.x + t * d1x, a0.y + t * d1y};
}

// Cross product whose sign tells on which side of the line from vp to through the point q lies,
// zero being on it. It is linear in q, which lets MatchPaths place a crossing from the values at a
// segment's two ends.
double side(Pt vp, Pt through, Pt q) {
    return (through.x - vp.x) * (q.y - vp.y) - (through.y - vp.y) * (q.x - vp.x);
}

// Dividing by w cancels any common factor in H, so the arbitrary scale and sign of Homography's
// result do not matter.
Pt mapPoint(const double H[9], Pt p) {
    const double u = H[0] * p.x + H[1] * p.y + H[2];
    const double v = H[3] * p.x + H[4] * p.y + H[5];
    const double w = H[6] * p.x + H[7] * p.y + H[8];
    return {u / w, v / w};
}

// One band of output columns resampled along the rulings.
struct Resampler {
    const unsigned char* source;
    int width, height;
    unsigned char* target;
    int H;
    bool colour;
    const std::vector<double>* positions;
    const std::vector<Pt>* top;
    const std::vector<Pt>* bottom;

    // Bands write separate columns and only read shared data, so threads need no lock. H must be
    // at least 2 for the division by H - 1, and ruling g + 1 must exist.
    void columns(int from, int to) const {
        const int channels = colour ? 3 : 1;
        const size_t srcRow = size_t(width) * channels;
        for (int i = from; i < to; ++i) {
            const double pos = (*positions)[i];
            const int g = int(std::floor(pos));
            const double f = pos - g;
            const Pt t{(1 - f) * (*top)[g].x + f * (*top)[g + 1].x,
                       (1 - f) * (*top)[g].y + f * (*top)[g + 1].y};
            const Pt b{(1 - f) * (*bottom)[g].x + f * (*bottom)[g + 1].x,
                       (1 - f) * (*bottom)[g].y + f * (*bottom)[g + 1].y};
            // Fixed point, with 16 fraction bits in x and 15 in y, makes the walk down a ruling
            // plain integer addition: x = 10.5 becomes 688128, pixel 10 with fraction 32768.
            int64_t px = int64_t(t.x * 65536.0 + 0.5);
            int64_t py = int64_t(t.y * 32768.0 + 0.5);
            // The cast truncates towards zero, so the half takes the sign of the step to round to
            // nearest both ways.
            const int64_t sx = int64_t((b.x - t.x) / (H - 1) * 65536.0 + (b.x >= t.x ? 0.5 : -0.5));
            const int64_t sy = int64_t((b.y - t.y) / (H - 1) * 32768.0 + (b.y >= t.y ? 0.5 : -0.5));
            for (int k = 0; k < H; ++k, px += sx, py += sy) {
                // Samples are kept inside the image; the last row and column repeat themselves.
                const int64_t cx = std::clamp<int64_t>(px, 0, int64_t(width - 1) << 16);
                const int64_t cy = std::clamp<int64_t>(py, 0, int64_t(height - 1) << 15);
                const int x0 = int(cx >> 16), y0 = int(cy >> 15);
                const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
                const uint32_t fx = uint32_t(cx & 0xFFFF), fy = uint32_t(cy & 0x7FFF);
                // A product can reach 2^31; the shift by 9 brings the four weights to a sum of at
                // most 2^22. A weighted sum of bytes then fits 32 bits, and the shift by 22
                // returns it to 0..255.
                const uint32_t wtl = uint32_t((uint64_t(65536 - fx) * (32768 - fy)) >> 9);
                const uint32_t wtr = uint32_t((uint64_t(fx) * (32768 - fy)) >> 9);
                const uint32_t wbl = uint32_t((uint64_t(65536 - fx) * fy) >> 9);
                const uint32_t wbr = uint32_t((uint64_t(fx) * fy) >> 9);
                const unsigned char* r0 = source + srcRow * y0;
                const unsigned char* r1 = source + srcRow * y1;
                unsigned char* out = target + srcRow * k + size_t(i) * channels;
                for (int c = 0; c < channels; ++c) {
                    const uint32_t v = wtl * r0[x0 * channels + c] + wtr * r0[x1 * channels + c] +
                                       wbl * r1[x0 * channels + c] + wbr * r1[x1 * channels + c];
                    out[c] = uint8_t(v >> 22);
                }
            }
        }
    }
};

} // namespace

// Makes one ruling per bottom pixel column, its top point being where the line from vp through the
// bottom point crosses the top curve; the end rulings are pinned to the corners. Returns the
// ruling count, 0 for a top edge of no width, or -1 when the bottom spans under one column, the
// top runs backwards or room is too small.
int CDewarp::MatchPaths(const double* top, const double* bottom, Pt topStart, Pt bottomStart, Pt topEnd,
                        Pt bottomEnd, Pt vp, Pt* topOut, Pt* bottomOut, int room) const {
    const int a = int(std::lround(topStart.x)), b = int(std::lround(topEnd.x));
    const int c = int(std::lround(bottomStart.x)), d = int(std::lround(bottomEnd.x));
    if (topStart.x == topEnd.x) return 0;
    const int r = d - c;
    if (r < 1 || r + 1 > room || b < a) return -1;
    topOut[0] = {double(a), top[0]};
    topOut[r] = {double(b), top[b - a]};
    for (int i = 0; i <= r; ++i)
        bottomOut[i] = {double(c + i), bottom[i]};
    int start = 0;
    const int last = b - a;
    for (int i = 1; i < r; ++i) {
        const Pt bp = bottomOut[i];
        bool found = false;
        // The search resumes at the last matched segment, not after it, because several bottom
        // columns can meet the same top segment.
        for (int j = start; j < last; ++j) {
            const Pt s0{double(a + j), top[j]}, s1{double(a + j + 1), top[j + 1]};
            const double d0 = side(vp, bp, s0), d1 = side(vp, bp, s1);
            if (d0 * d1 <= 0) {
                // The crossing as a share of the segment: exact however far the vanishing point lies.
                double den = d0 - d1;
                if (den == 0) den = 1e-12;
                // With d0 = 3 and d1 = -1 the crossing lies at u = 0.75. If both are 0 the
                // segment's left end is taken.
                const double u = std::clamp(d0 / den, 0.0, 1.0);
                topOut[i] = {s0.x + u * (s1.x - s0.x), s0.y + u * (s1.y - s0.y)};
                start = j;
                found = true;
                break;
            }
        }
        if (!found) topOut[i] = {double(a + start), top[start]};
    }
    return r + 1;
}

// Jacobi eigenvalue iteration for a symmetric matrix: each pass rotates away the largest
// off-diagonal entry. The input a is overwritten and ends with the eigenvalues on its diagonal, in
// no particular order; column k of v is the eigenvector for entry k.
void CDewarp::EigJcb(int n, double* a, double* v, double tolerance, int limit) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            v[i * n + j] = i == j ? 1 : 0;
    for (int rotations = 0; rotations <= limit; ++rotations) {
        int p = 0, q = 1;
        double best = -1;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (std::fabs(a[i * n + j]) > best) {
                    best = std::fabs(a[i * n + j]);
                    p = i;
                    q = j;
                }
        if (best < tolerance) return;
        const double app = a[p * n + p], aqq = a[q * n + q], apq = a[p * n + q];
        const double d = (aqq - app) / 2;
        // w is the sine of twice the rotation angle. For app = aqq = 2 and apq = 1, w is -1 and
        // the new diagonal is 1 and 3. The tolerance test above keeps apq, and so the root, from
        // being zero.
        double w = -apq / std::sqrt(apq * apq + d * d);
        if (d < 0) w = -w;
        const double s = w / std::sqrt(2 * (1 + std::sqrt(1 - w * w)));
        const double co = std::sqrt(1 - s * s);
        for (int k = 0; k < n; ++k) {
            if (k == p || k == q) continue;
            const double akp = a[k * n + p], akq = a[k * n + q];
            a[k * n + p] = a[p * n + k] = akp * co + akq * s;
            a[k * n + q] = a[q * n + k] = -akp * s + akq * co;
        }
        a[p * n + p] = app * co * co + aqq * s * s + apq * w;
        a[q * n + q] = app * s * s + aqq * co * co - apq * w;
        a[p * n + q] = a[q * n + p] = 0;
        for (int k = 0; k < n; ++k) {
            const double vkp = v[k * n + p], vkq = v[k * n + q];
            v[k * n + p] = vkp * co + vkq * s;
            v[k * n + q] = -vkp * s + vkq * co;
        }
    }
}

// Each point pair gives two linear equations in the nine entries of H. The unit vector that best
// solves all eight is the eigenvector of A-transposed-A with the smallest eigenvalue.
bool CDewarp::Homography(const Pt src[4], const Pt dst[4], double H[9]) {
    double A[8][9];
    for (int i = 0; i < 4; ++i) {
        const double x = src[i].x, y = src[i].y, u = dst[i].x, v = dst[i].y;
        const double r0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, -u};
        const double r1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, -v};
        std::memcpy(A[2 * i], r0, sizeof r0);
        std::memcpy(A[2 * i + 1], r1, sizeof r1);
    }
    double N[81], V[81];
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            double sum = 0;
            for (int k = 0; k < 8; ++k)
                sum += A[k][i] * A[k][j];
            N[i * 9 + j] = sum;
        }
    EigJcb(9, N, V, 1e-6, 1000);
    double smallest = 1e10;
    int best = -1;
    for (int i = 0; i < 9; ++i)
        if (N[i * 9 + i] < smallest) {
            smallest = N[i * 9 + i];
            best = i;
        }
    // Nothing is chosen when no eigenvalue is below 1e10, which includes NaN, since every
    // comparison with it fails.
    if (best < 0) return false;
    for (int r = 0; r < 9; ++r)
        H[r] = V[r * 9 + best];
    return true;
}

// Maps each page's quadrilateral to an upright rectangle and measures every ruling there. Stretch
// is the longest length over the ruling's own, so it is at least 1: lengths 500 and 400 give 1 and
// 1.25. Needs P and the matched rulings to be in place.
bool CDewarp::LineLengths(int n, double h) {
    const int total = m_nLeft + m_nRight;
    m_stretch.assign(size_t(total), 1.0);
    std::vector<double> length(size_t(total), 0.0);
    const Pt rect[4] = {{0, 0}, {0, h / 1000}, {n / 1000.0, 0}, {n / 1000.0, h / 1000}};
    // Working in thousands of pixels keeps coordinates near the 1s in the equations, which suits
    // the fixed tolerance Homography passes on.
    auto scaled = [](Pt p) { return Pt{p.x / 1000, p.y / 1000}; };
    auto page = [&](Pt a, Pt b, Pt c, Pt d, int from, int count) {
        const Pt quad[4] = {scaled(a), scaled(b), scaled(c), scaled(d)};
        double H[9];
        if (!Homography(quad, rect, H)) return false;
        for (int i = from; i < from + count; ++i)
            length[i] = (mapPoint(H, scaled(m_bottom[i])).y - mapPoint(H, scaled(m_top[i])).y) * 1000;
        return true;
    };
    // P: 0 top-left, 1 bottom-left, 2 top of the spine, 3 bottom of the spine, 4 top-right, 5 bottom-right.
    if (!page(P[0], P[1], P[2], P[3], 0, m_nLeft)) return false;
    if (m_nRight > 0 && !page(P[2], P[3], P[4], P[5], m_nLeft, m_nRight)) return false;
    double longest = 0;
    for (double l : length) {
        // Written as a negation so that NaN is refused too, before any length is used as a
        // divisor.
        if (!(l > 0) || !std::isfinite(l)) return false;
        longest = std::max(longest, l);
    }
    for (int i = 0; i < total; ++i)
        m_stretch[i] = longest / length[i];
    return true;
}

// Paper covered by one ruling: the hypotenuse of its stretch and a slope taken from the change in
// stretch between its neighbours. Valid only for i from 1 to n - 2, as both neighbours are read.
double CDewarp::widthElement(int imageHeight, int i) const {
    const double cof = iniDouble("DWP_LEN_COF");
    const double slope = cof * imageHeight * (m_stretch[i + 1] - m_stretch[i - 1]);
    return std::sqrt(m_stretch[i] * m_stretch[i] + slope * slope);
}

// Page width over height, from the summed strip widths. Pages whose widths nearly agree share the
// mean: sums 900 and 1100 differ by 0.1 of the total, and at J = 500 give 2 each if that is under
// the limit, otherwise 1.8 and 2.2. The total is the same either way.
void CDewarp::EstimateAspectRatio(int imageHeight, int J) {
    const int n = m_nLeft + m_nRight;
    double lsum = 0, rsum = 0;
    for (int i = 1; i <= n - 2; ++i)
        (i < m_nLeft ? lsum : rsum) += widthElement(imageHeight, i);
    if ((lsum + rsum) > 0 && std::fabs(lsum - rsum) / (lsum + rsum) < iniDouble("DWP_EQL_ASP")) {
        m_aspectLeft = m_aspectRight = (lsum + rsum) / (2.0 * J);
    } else {
        m_aspectLeft = lsum / J;
        m_aspectRight = rsum / J;
    }
}

// Clears strips outward from the spine on each side, starting with the minimum count and growing
// while the outermost one is at least expand wide. With minimum 1, expand 2 and widths 5, 3, 1
// from the spine, all three go if the maximum allows. A count above the page's rulings clears
// nothing.
void CDewarp::RemoveCenterLines(std::vector<double>& w) const {
    const int minimum = iniInt("DWP_LIN_RMV_MIN"), maximum = iniInt("DWP_LIN_RMV_MAX");
    const double expand = iniDouble("DWP_LIN_EXP");
    int kl = minimum;
    while (kl < maximum && m_nLeft - kl >= 0 && w[m_nLeft - kl] >= expand)
        ++kl;
    int kr = minimum;
    while (kr < maximum && m_nLeft + kr - 1 < int(w.size()) && w[m_nLeft + kr - 1] >= expand)
        ++kr;
    if (kl > 0 && kl <= m_nLeft)
        for (int i = m_nLeft - kl; i < m_nLeft; ++i)
            w[i] = 0;
    if (kr > 0 && kr <= m_nRight)
        for (int i = m_nLeft; i < m_nLeft + kr; ++i)
            w[i] = 0;
}

int CDewarp::DewarpBook(DEWARP& dw, int width, int height, const unsigned char* source, unsigned char* target,
                        bool colour) {
    // The record lists the top row and then the bottom row; P wants top and bottom pairs from left
    // to right.
    const int order[6] = {0, 3, 1, 4, 2, 5};
    for (int i = 0; i < 6; ++i)
        P[i] = {dw.x[order[i]], dw.y[order[i]]};
    m_vpLeft = intersect(P[0], P[1], P[2], P[3]);
    m_vpRight = intersect(P[2], P[3], P[4], P[5]);
    m_top.assign(LIBDEWARP_MAX_SAMPLES, Pt{});
    m_bottom.assign(LIBDEWARP_MAX_SAMPLES, Pt{});
    m_nLeft = MatchPaths(dw.top, dw.bottom, P[0], P[1], P[2], P[3], m_vpLeft, m_top.data(), m_bottom.data(),
                         LIBDEWARP_MAX_SAMPLES);
    if (m_nLeft < 2) return kBadArgument;
    // The right page's samples start just after the left page's: corners at 100 and 900 take
    // entries 0 to 800, so the shift is 801.
    const int topShift = int(dw.x[1] - dw.x[0] + 1.5), bottomShift = int(dw.x[4] - dw.x[3] + 1.5);
    m_nRight = MatchPaths(dw.top + topShift, dw.bottom + bottomShift, P[2], P[3], P[4], P[5], m_vpRight,
                          m_top.data() + m_nLeft, m_bottom.data() + m_nLeft, LIBDEWARP_MAX_SAMPLES - m_nLeft);
    if (m_nRight < 0 || m_nRight == 1) return kBadArgument;
    const int n = m_nLeft + m_nRight;
    const double sumTop = dw.y[0] + dw.y[1] + dw.y[2], sumBottom = dw.y[3] + dw.y[4] + dw.y[5];
    if (!LineLengths(n / 2, (sumBottom - sumTop) / 3)) return kBadArgument;
    // Mean page height counted in rows, both ends included: a mean difference of 1000 gives 1001.
    const int J = int((sumBottom - sumTop + 3) / 3 + 0.5);
    if (J < 2) return kBadArgument;
    EstimateAspectRatio(height, J);
    const double K = m_aspectLeft + m_aspectRight;
    if (!(K > 0) || !std::isfinite(K)) return kBadArgument;
    const double Wd = J * K + 0.5;
    const int L = int(std::min<double>(Wd, width));
    // A result wider than the image is shrunk in both directions: J = 1000, K = 1.5 and width 1200
    // give L = 1200 and H = 800.
    const int H = Wd > width ? int(width / K + 0.5) : J;
    if (L < 2 || H < 2 || H > height) return kBadArgument;

    // Width of each ruling's strip; the gutter's rulings get none.
    std::vector<double> w(size_t(n), 0.0);
    for (int i = 1; i <= n - 2; ++i)
        w[i] = widthElement(height, i);
    // The last ruling has no right neighbour for widthElement. It is set before the gutter is
    // cleared, so that clearing can still zero it.
    w[n - 1] = m_stretch[n - 1];
    RemoveCenterLines(w);
    std::vector<double> pos(size_t(L), 0.0);
    const int s = int(m_aspectLeft * L / K + 0.5);
    // Inverts the running sum of widths for one page. Widths 0, 1, 3 give shares 0, 0.25, 1; with
    // two columns, the first looks for 0.5 and lands at ruling 1.33, the second for 1 and lands at
    // 2. Zero-width strips add nothing to the sum and are skipped over. Fails when no width is
    // left.
    auto place = [&](int from, int count, int col0, int cols, double fallback) {
        std::vector<double> c(size_t(count), 0.0);
        double run = 0;
        for (int j = 0; j < count; ++j)
            c[j] = (run += w[from + j]);
        if (!(run > 0)) return false;
        for (double& v : c)
            v /= run;
        for (int i = 0; i < cols; ++i) {
            const double e = double(i + 1) / cols;
            double p = fallback;
            if (!(from > 0 && c[0] > e))
                for (int j = 0; j + 1 < count; ++j)
                    if (c[j] <= e && e <= c[j + 1]) {
                        p = from + j + (c[j + 1] > c[j] ? (e - c[j]) / (c[j + 1] - c[j]) : 0);
                        break;
                    }
            pos[col0 + i] = p;
        }
        return true;
    };
    if (s > 0 && !place(0, m_nLeft, 0, s, 0)) return kBadArgument;
    if (L - s > 0) {
        if (m_nRight < 2) {
            for (int i = s; i < L; ++i)
                pos[i] = m_nLeft - 1;
        } else if (!place(m_nLeft, m_nRight, s, L - s, m_nLeft)) {
            return kBadArgument;
        }
    }
    // Keeps g + 1 within the filled rulings: with n = 800, position 799 becomes 798.9999 and
    // blends rulings 798 and 799.
    for (double& p : pos)
        p = std::clamp(p, 0.0, n - 1.0001);

    // Output beyond the corrected pages is white.
    const int channels = colour ? 3 : 1;
    std::memset(target, 255, size_t(width) * channels * size_t(height));
    Resampler job{source, width, height, target, H, colour, &pos, &m_top, &m_bottom};
    const int bands = iniInt("ENB_MLT_THR") == 1 ? 4 : 1;
    std::vector<std::thread> workers;
    // Rounded up so the bands cover all columns: L = 10 in four bands gives 3, 3, 3 and 1. This
    // thread takes the first band itself.
    const int per = (L + bands - 1) / bands;
    for (int b = 1; b < bands; ++b) {
        const int from = b * per, to = std::min(L, from + per);
        if (from >= to) break;
        try {
            // The bounds are copied because they end with the iteration; job is shared by
            // reference and outlives the workers, which are joined below.
            workers.emplace_back([&job, from, to] { job.columns(from, to); });
        } catch (const std::system_error&) {
            job.columns(from, to); // a worker that cannot start: this thread does its share
        }
    }
    job.columns(0, std::min(L, per));
    for (std::thread& t : workers)
        t.join();

    // Corners go back in the record's own order, top row then bottom row, not in the order of P.
    const int32_t xs[6] = {0, s, L - 1, 0, s, L - 1};
    const int32_t ys[6] = {0, 0, 0, H - 1, H - 1, H - 1};
    std::memcpy(dw.corners.iPointX, xs, sizeof xs);
    std::memcpy(dw.corners.iPointY, ys, sizeof ys);
    return kDone;
}

} // namespace dewarp
