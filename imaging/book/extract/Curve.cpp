// The page edge curves of a book model: fitting, bounding and the raised-page test.
#include "Curve.h"
#include "Frame.h"
#include "Model.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dewarp {

// Solves a x = b by Cholesky factorisation, a = L times its transpose, then one forward and one
// backward substitution. Only the diagonal and the lower triangle of a are read, so the matrix
// must be symmetric; neither a nor b is changed. For a = {4 2; 2 5} and b = {8, 10}, L is {2; 1
// 2}, y is {4, 3} and x comes out as {1.25, 1.5}.
bool SolveLinearSystem(int n, double** a, const double* b, double* x) {
    if (n < 1 || a == nullptr || b == nullptr || x == nullptr) DEWARP_PARAM_ERROR();
    std::vector<double> L(static_cast<size_t>(n) * n, 0.0), y(static_cast<size_t>(n));
    auto l = [&](int i, int j) -> double& { return L[size_t(i) * n + j]; };
    for (int j = 0; j < n; ++j) {
        double d = a[j][j];
        for (int k = 0; k < j; ++k)
            d -= l(j, k) * l(j, k);
        // Written as a negation so that a NaN pivot fails too. A pivot of zero or less means a is
        // not positive definite; x has not been touched by then.
        if (!(d > 0)) return false;
        l(j, j) = std::sqrt(d);
        for (int i = j + 1; i < n; ++i) {
            double s = a[i][j];
            for (int k = 0; k < j; ++k)
                s -= l(i, k) * l(j, k);
            l(i, j) = s / l(j, j);
        }
    }
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        for (int k = 0; k < i; ++k)
            s -= l(i, k) * y[size_t(k)];
        y[size_t(i)] = s / l(i, i);
    }
    // Back substitution uses the transpose of L, hence l(k, i) with the indices swapped.
    for (int i = n - 1; i >= 0; --i) {
        double s = y[size_t(i)];
        for (int k = i + 1; k < n; ++k)
            s -= l(k, i) * x[k];
        x[i] = s / l(i, i);
    }
    return true;
}

// Weighted least squares fit of a polynomial to the traced rows, written to curve as n doubles.
// Rows are scaled to 0..1 before the fit and back after it, which keeps the normal equations well
// scaled. Bad arguments return silently and leave curve as it was. height must be at least 2,
// since the final clamp needs an upper bound that is not below 0.
void PolyFitting(int n, const int* path, double* curve, int height, bool left, bool constrained,
                 int matchedCount, const int* matched, int pageMode) {
    if (n < 1 || path == nullptr || curve == nullptr) return;
    int ymin = 10000, ymax = 0;
    for (int i = 0; i < n; ++i) {
        ymin = std::min(ymin, path[i]);
        ymax = std::max(ymax, path[i]);
    }
    // A flat path has no range to scale by: the division by ymax - ymin below would be by zero.
    if (ymin == ymax) {
        std::fill(curve, curve + n, double(ymax));
        return;
    }
    const int K = iniInt("CRV_FIT_ORD");
    const int cornerWeight = iniInt("CRV_CON_WEI_CP"), pointWeight = iniInt("CRV_CON_WEI_AD");
    std::vector<double> weight(static_cast<size_t>(n), 1.0), t(static_cast<size_t>(n)),
        z(static_cast<size_t>(n));
    // The outer end of the page, the first sample on a left page and the last on a right one,
    // pulls the fit harder. The extra weight adds to the base weight of 1, so samples named in
    // matched can gain on top of it.
    if (pageMode == 0 && constrained) weight[left ? 0 : size_t(n - 1)] += cornerWeight;
    if (constrained && matched != nullptr)
        for (int k = 0; k < matchedCount; ++k)
            if (matched[k] >= 0 && matched[k] < n) weight[size_t(matched[k])] += pointWeight;
    for (int i = 0; i < n; ++i) {
        // Samples sit at the centres of n equal cells, so u stays strictly between 0 and 1.
        double u = (i + 0.5) / n;
        if (pageMode == 0) {
            // After the flip u grows from the spine outwards on both sides. The exponential then
            // stretches the axis near the spine, where the page bends most, and the divisor, 1 -
            // exp(-2), brings the range back to 0..1. The half nearest the spine gets about 73
            // percent of the axis: u = 0.5 gives 0.632 / 0.865 = 0.731.
            if (left) u = 1 - u;
            u = (1 - std::exp(-2 * u)) / 0.8646647167633873;
        }
        t[size_t(i)] = u;
        z[size_t(i)] = double(path[i] - ymin) / double(ymax - ymin);
    }
    const int m = K + 1;
    std::vector<double> rows(static_cast<size_t>(m) * m, 0.0), rhs(static_cast<size_t>(m), 0.0),
        coef(static_cast<size_t>(m), 0.0), powers(static_cast<size_t>(m));
    // Accumulates the normal equations: the matrix sums w * t^r * t^c and the right side sums w *
    // t^r * z. The matrix is symmetric by construction, as SolveLinearSystem requires.
    for (int i = 0; i < n; ++i) {
        double p = 1;
        for (int k = 0; k < m; ++k, p *= t[size_t(i)])
            powers[size_t(k)] = p;
        for (int r = 0; r < m; ++r) {
            rhs[size_t(r)] += weight[size_t(i)] * powers[size_t(r)] * z[size_t(i)];
            for (int c = 0; c < m; ++c)
                rows[size_t(r) * m + c] += weight[size_t(i)] * powers[size_t(r)] * powers[size_t(c)];
        }
    }
    std::vector<double*> matrix(static_cast<size_t>(m));
    for (int r = 0; r < m; ++r)
        matrix[size_t(r)] = &rows[size_t(r) * m];
    // Too few distinct samples for the order: the path stays as it was traced.
    const bool solved = SolveLinearSystem(m, matrix.data(), rhs.data(), coef.data());
    for (int i = 0; i < n; ++i) {
        double v = double(path[i]);
        if (solved) {
            double p = 1, fz = 0;
            for (int k = 0; k < m; ++k, p *= t[size_t(i)])
                fz += coef[size_t(k)] * p;
            v = fz * (ymax - ymin) + ymin;
        }
        // The clamp also covers the unsolved case, where v is the traced row itself.
        curve[i] = std::clamp(v, 0.0, double(height - 2));
    }
}

// Caps the rows at height - 2, the same upper limit PolyFitting applies; rows below 0 are not
// altered.
void BoundCurve(int height, int n, double* curve) {
    for (int i = 0; i < n; ++i)
        if (curve[i] > height - 2) curve[i] = height - 2;
}

// Measures how far the path sags below the straight line between its two ends, rows growing
// downwards, and compares the largest sag with a share of the width. Points above the line count
// for nothing, as excess starts at 0. With n = 101, level ends and ratio 0.05 the limit is 5.05,
// so a sag of 5 rows fails and one of 6 passes.
bool PageIsRaised(int n, const int* path, double ratio) {
    if (path == nullptr || n < iniInt("CRV_CRV_RAI_W_MIN")) return false;
    int excess = 0;
    for (int i = 0; i < n; ++i) {
        // The product is taken in 64 bits. The minimum width tested above has to be 2 or more for
        // the divisor to be non-zero.
        const int chord = path[0] + int(int64_t(i) * (path[n - 1] - path[0]) / (n - 1));
        excess = std::max(excess, path[i] - chord);
    }
    return excess > n * ratio;
}

// Refits the four curves of the model in place and moves its corner points along with them. An
// empty curve is skipped and its corner stays as it was.
int model_smooth(tagBOOK_MODEL* model, const tagBOK_CRR_PRM* /*prm*/, int width, int height) {
    LibdewarpProfile profile("model_smooth");
    if (model == nullptr || width <= 0 || height <= 0) DEWARP_PARAM_ERROR();
    // Every curve is judged before any is changed.
    for (int k = 0; k < 4; ++k)
        if (!CheckCurve(height, model->iCurveLen[k], model->pCurveY[k]))
            DEWARP_THROW(kDetectionFailed, "invalid points of curve. ");
    // One sample per image column at most.
    for (int k = 0; k < 4; ++k)
        if (model->iCurveLen[k] > width || (model->iCurveLen[k] > 0 && model->pCurveX[k] == nullptr))
            DEWARP_PARAM_ERROR();
    std::vector<int> samples(static_cast<size_t>(width));
    for (int k = 0; k < 4; ++k) {
        const int n = model->iCurveLen[k];
        if (n < 1) continue;
        // The curve is both input and output of the fit, so its rows are copied out first,
        // truncated to integers.
        for (int i = 0; i < n; ++i)
            samples[size_t(i)] = int(model->pCurveY[k][i]);
        // Curves 0 and 2 are fitted as left pages, 1 and 3 as right ones. Page mode 0 gives the
        // axis stretched near the spine; without constraints each sample weighs the same.
        PolyFitting(n, samples.data(), model->pCurveY[k], height, k % 2 == 0, false, 0, nullptr, 0);
    }
    // The four corners follow the smoothed curves' outer ends; the spine points stay.
    const auto setPoint = [&](int point, int k, bool first) {
        const int n = model->iCurveLen[k];
        if (n < 1) return;
        const int i = first ? 0 : n - 1;
        model->iPointX[point] = int(model->pCurveX[k][i]);
        model->iPointY[point] = int(model->pCurveY[k][i]);
    };
    setPoint(0, 0, true);
    setPoint(2, 1, false);
    setPoint(3, 2, true);
    setPoint(5, 3, false);
    return kDone;
}

} // namespace dewarp

namespace dewarp {

// Cheapens likely top-edge cells: a cell below the threshold T is divided by 4 when the square of
// 2D + 1 cells a side, lying D to 3D rows beneath it, averages above T. With D = 2 and T = 100 a
// cell of 80 becomes 20 if the 25 cells below sum to more than 2500.
void EnhanceBookTopCurve(CostBand& b) {
    const int D = iniInt("CRV_ENH_CRV_T_DIS"), T = iniInt("CRV_ENH_CRV_T_THR");
    const int W = b.cols + 1;
    // Summed-area table with an extra zero row and column, so box needs no edge cases. It is built
    // before any cell changes, so earlier reductions do not influence later tests.
    std::vector<int64_t> sum(static_cast<size_t>(W) * (b.rows + 1), 0);
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < b.cols; ++c)
            sum[size_t(r + 1) * W + c + 1] =
                sum[size_t(r) * W + c + 1] + sum[size_t(r + 1) * W + c] - sum[size_t(r) * W + c] + b.at(r, c);
    auto box = [&](int r0, int r1, int c0, int c1) {
        return sum[size_t(r1 + 1) * W + c1 + 1] - sum[size_t(r0) * W + c1 + 1] -
               sum[size_t(r1 + 1) * W + c0] + sum[size_t(r0) * W + c0];
    };
    // Comparing sums instead of means avoids a division per cell.
    const int64_t bright = int64_t(2 * D + 1) * (2 * D + 1) * T;
    // The loop bounds keep the whole box, down to row r + 3D and D columns to either side, inside
    // the band.
    for (int r = D + 1; r <= b.rows - 3 * D - 1; ++r)
        for (int c = D + 1; c <= b.cols - D - 1; ++c)
            if (b.at(r, c) < T && box(r + D, r + 3 * D, c - D, c + D) > bright) b.at(r, c) >>= 2;
}

// Makes the straight line between the two ends expensive over the middle columns, from up rows
// above it to down rows below it, so that the trace does not take the direct way across a raised
// page.
void EnhanceRaisedBookTopCurve(CostBand& b, int first, int last) {
    const int j0 = int(std::floor(iniDouble("CRV_ENH_CRV_RAI_REG_L") * b.cols));
    // A right share of 1 would give the column after the last one, hence the limit.
    const int j1 = std::min(int(std::floor(iniDouble("CRV_ENH_CRV_RAI_REG_R") * b.cols)), b.cols - 1);
    const int up = iniInt("CRV_ENH_CRV_RAI_T_MAX"), down = iniInt("CRV_ENH_CRV_RAI_T_MIN");
    for (int j = j0; j <= j1; ++j) {
        const int y = b.cols > 1 ? (last - first) * j / (b.cols - 1) + first : first;
        for (int r = std::max(y - up, 0); r <= std::min(y + down, b.rows - 1); ++r)
            b.at(r, j) = 255;
    }
}

// Cheapens likely bottom-edge cells: the cost is divided by 4 where it is already under costLimit
// and the photo D rows further down is dark in all three channels. photo must point at the band's
// top-left pixel, while width stays that of the full image because it sets the row stride.
void EnhanceBookBottomCurve(int width, CostBand& b, const unsigned char* photo, int darkLimit,
                            int costLimit) {
    const int D = iniInt("CRV_ENH_CRV_B_DIS");
    if (D >= b.rows) return;
    for (int r = 0; r <= b.rows - D - 1; ++r)
        for (int c = 0; c < b.cols; ++c) {
            const unsigned char* p = photo + (size_t(r + D) * width + c) * 3;
            if (b.at(r, c) < costLimit && p[0] < darkLimit && p[1] < darkLimit && p[2] < darkLimit)
                b.at(r, c) >>= 2;
        }
}

// Blocks cells that a path through a known point should not visit. Above each point it fills a
// triangle with its tip at the point and its base on the band's first row; for a top curve it also
// fills a widening wedge below. A margin of 12 rows around the point's own row keeps the way
// through it open.
void TriangleRegion(CostBand& b, bool left, bool top, int span, int count, const int* xs, const int* ys,
                    int pageMode) {
    // The division is between integers, so w6 is a whole number of columns and spans under 5 give
    // 0.
    const float w6 = float((span + 1) / 6);
    if (w6 <= 0) return;
    for (int k = 0; k < count; ++k) {
        const int px = xs[k], ry = ys[k];
        // Above the point.
        int half = int(w6);
        // The triangle is twice as wide for points in the half of the page next to the spine.
        if (pageMode == 0 && (left ? px / w6 >= 3 : px / w6 <= 3)) half *= 2;
        // Keeps the sides at least as steep as one row in six columns, so a point close to the
        // band's top gets a narrow triangle.
        half = std::min(half, 6 * ry);
        const int a = std::max(px - half, 0), e = std::min(px + half, b.cols - 1);
        if (a != e)
            for (int j = a; j <= e; ++j) {
                // The height falls linearly from ry at the point to 0 at the clipped edge on that
                // side. With px = 100, ry = 60 and a = 0, column 50 has h = 60 * 50 / 100 = 30,
                // and rows 0 to 18 are blocked.
                const int reach = j < px ? px - a : e - px;
                const int h = reach > 0 ? ry * (reach - std::abs(j - px)) / reach : ry;
                for (int r = 0; r <= std::min(std::max(h, 12) - 12, b.rows - 1); ++r)
                    b.at(r, j) = 255;
            }
        if (!top) continue;
        // Below the point.
        const int below = 10 * (b.rows - 1 - ry);
        if (below <= 0) continue;
        for (int j = std::max(px - below, 0); j <= std::min(px + below, b.cols - 1); ++j) {
            const int first =
                std::min(ry + 12 + int(int64_t(b.rows - 1 - ry) * std::abs(j - px) / below), b.rows - 1);
            for (int r = first; r < b.rows; ++r)
                b.at(r, j) = 255;
        }
    }
}

// Leaves a corridor of 23 rows around each known point, parallel to the line between the curve's
// ends, and blocks what lies above and below it. When both ends are near the top of the image the
// corridor is level and reaches a sixth of the span to each side instead of a twelfth.
void UpperRegion(CostBand& b, bool left, int span, int y0, int y1, int imageY0, int imageY1, int count,
                 const int* xs, const int* ys, int pageMode) {
    const int flatTop = iniInt("CRV_FL_TOP");
    const bool flat = imageY0 < flatTop && imageY1 < flatTop;
    const double s = flat || b.cols < 2 ? 0.0 : double(y1 - y0) / double(b.cols - 1);
    const float f = float(span + 1) / 6;
    const int half = int(f / 2), full = int(f);
    const bool narrow = b.cols < iniInt("CRV_REMV_PAG_W_MIN");
    for (int k = 0; k < count; ++k) {
        const int px = xs[k], ry = ys[k];
        int hw = half;
        if (flat) {
            hw = full;
            if (narrow) {
                // On a narrow band the wide reach is dropped in the sixth next to the spine, or in
                // either outer sixth when the page mode is not 0.
                const float q = f > 0 ? px / f : 0;
                if (pageMode == 0)
                    hw = (left ? q <= 5 : q >= 1) ? full : half;
                else if (q < 1 || q > 5)
                    hw = half;
            }
        }
        const int c0 = std::max(px - hw, 0), c1 = std::min(px + hw, b.cols - 1);
        if (c0 != c1)
            for (int j = c0; j <= c1; ++j) {
                const int row = std::clamp(int((j - px) * s) + ry + 12, 0, b.rows - 1);
                for (int r = row; r < b.rows; ++r)
                    b.at(r, j) = 255;
            }
        // The blocking above the corridor leaves out the outer sixth at both ends of the band; the
        // blocking below has no such limit.
        const int u0 = std::max(px - hw, int(f)), u1 = std::min(px + hw, b.cols - 1 - int(f));
        if (u0 < u1)
            for (int j = u0; j <= u1; ++j) {
                const int row = std::clamp(int((j - px) * s) + ry - 12, 0, b.rows - 1);
                for (int r = 0; r <= row; ++r)
                    b.at(r, j) = 255;
            }
    }
}

// Follows a straight cheap line from the outer end (xo, yo) towards the spine in up to four steps
// of a sixth of the width, and blocks everything outside a narrow corridor around each accepted
// step. It stops at the first step without a good line or with too sharp a bend; corridors already
// cut stay.
void LineRegion(CostBand& b, bool left, int xo, int yo, int xe, int ye) {
    if (std::abs(xo - xe) < iniInt("CRV_LIN_PAG_W_MIN")) return;
    const int Wd = std::abs(xo - xe + 1), s = Wd / 6;
    const double per = iniDouble("CRV_LIN_PER"), maxAngle = iniDouble("CRV_LIN_ANG");
    const int dark = iniInt("CRV_LIN_DRK");
    int u = xo, v = yo, accepted = 0;
    double previousAngle = 0;
    auto rowOn = [](int ua, int va, int ub, int vb, int c) {
        return ub == ua ? va : va + (vb - va) * (c - ua) / (ub - ua);
    };
    for (int seg = 0; seg < 4; ++seg) {
        const int far = left ? u + s : u - s;
        if (far < 0 || far >= b.cols) break;
        const int c0 = std::min(u, far), c1 = std::max(u, far);
        int bestRow = v, bestScore = INT32_MAX;
        std::vector<int> minima;
        // Each end row from two above the current one down to the band's bottom is tried, so a
        // step may rise by 2 rows at most but fall freely.
        for (int i = std::max(v - 2, 0); i < b.rows; ++i) {
            minima.clear();
            for (int c = c0; c <= c1; ++c) {
                const int y = rowOn(u, v, far, i, c);
                int m = 255;
                // Taking the cheapest cell within 3 rows tolerates a line that is not quite
                // straight.
                for (int r = std::max(y - 3, 0); r <= std::min(y + 3, b.rows - 1); ++r)
                    m = std::min(m, b.at(r, c));
                minima.push_back(m);
            }
            std::sort(minima.begin(), minima.end());
            int score = 255;
            // The score is a quantile of the column minima, so a few broken columns do not spoil a
            // line. With s = 10 and per = 0.8 the first k + 1 above 8.8 is 9: the ninth smallest
            // of 11 values counts.
            for (size_t k = 0; k < minima.size(); ++k)
                if (double(k + 1) > per * (s + 1)) {
                    score = minima[k];
                    break;
                }
            if (score < bestScore) {
                bestScore = score;
                bestRow = i;
            }
        }
        if (bestScore > dark) {
            // With no line at the very start, the first strip is still held near the end point's
            // row, within Wd / 60 rows: 10 rows for a width of 600.
            if (seg == 0) {
                const int reach = Wd / 60;
                for (int c = c0; c <= c1; ++c)
                    for (int r = 0; r < b.rows; ++r)
                        if ((r < v - reach && v - reach > 0) || r > std::min(v + reach, b.rows - 1))
                            b.at(r, c) = 255;
            }
            return;
        }
        // The rows are put in left-to-right order, so the angle has the same sign convention on
        // both pages.
        const int leftRow = left ? v : bestRow, rightRow = left ? bestRow : v;
        const double angle = std::atan(double(leftRow - rightRow) / std::max(1, s)) * 180 / M_PI;
        if (seg > 0 && std::fabs(angle - previousAngle) > maxAngle) return;
        previousAngle = angle;
        for (int c = c0; c <= c1; ++c) {
            const int y = rowOn(u, v, far, bestRow, c);
            for (int r = 0; r < b.rows; ++r)
                if (r < y - 4 || r > y + 4) b.at(r, c) = 255;
        }
        u = far;
        v = bestRow;
        ++accepted;
    }
    // Only a line followed through all four steps is extended to the inner end. There just the
    // rows above it are blocked, so the curve may still fall away beneath.
    if (accepted < 4) return;
    for (int c = std::min(u, xe); c <= std::max(u, xe); ++c) {
        const int y = rowOn(u, v, xe, ye, c);
        for (int r = 0; r <= std::min(std::max(y, 12) - 12, b.rows - 1); ++r)
            b.at(r, c) = 255;
    }
}

// Lays a zero-cost straight trail between neighbouring known points. The arrays are sorted by
// column in place, each row moving with its column, so the caller must pass copies if it needs the
// old order.
void PathRegion(CostBand& b, bool left, int count, int pageMode, int* xs, int* ys) {
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (xs[j] < xs[i]) {
                std::swap(xs[i], xs[j]);
                std::swap(ys[i], ys[j]);
            }
    const int maxDist = iniInt("CRV_POI_DIS_MAX"), minDist = iniInt("CRV_POI_DIS_MIN");
    const double zone = iniDouble("CRV_POI_CEN") * b.cols, steepSlope = iniDouble("CRV_POI_SLO");
    for (int i = 0; i + 1 < count; ++i) {
        const int xa = xs[i], ya = ys[i], xb = xs[i + 1], yb = ys[i + 1];
        const int dx = xb - xa, dy = yb - ya;
        const bool steep = std::abs(dy) > dx * steepSlope;
        const bool nearSpine = pageMode == 0 ? (left ? xb >= b.cols - 1 - zone : xa <= zone)
                                             : (xa <= zone || xb >= b.cols - 1 - zone);
        // No trail is laid over a gap that is too wide, or over a moderate one that is steep and
        // near the spine. The last test skips points in the same or adjacent columns, which also
        // keeps dx = 0 out of the division below.
        if (dx > maxDist || (dx > minDist && steep && nearSpine) || xa + 1 >= xb) continue;
        // From (10, 50) to (14, 52) the cells are row 50 in column 11 and row 51 in columns 12 and
        // 13.
        for (int k = 1; k <= dx - 1; ++k)
            b.at(std::clamp(ya + k * dy / dx, 0, b.rows - 1), xa + k) = 0;
    }
}

// Traces one page edge as the cheapest left-to-right path through a band of the cost map. ends
// holds x0, x1, y0, y1; extra holds extraCount columns followed by as many rows. path needs x1 -
// x0 + 1 entries and receives full-image rows, even when the result is false; matched needs room
// for extraCount entries.
bool DynamicPath(int width, int height, const unsigned char* photo, const unsigned char* cost, bool left,
                 bool top, const int ends[4], int extraCount, const int* extra, int pageMode, int* matched,
                 int* matchedCount, int* path, bool raised) {
    LibdewarpProfile profile("DynamicPath");
    if (photo == nullptr || cost == nullptr || ends == nullptr || path == nullptr || width < 1 || height < 1)
        DEWARP_PARAM_ERROR();
    const int x0 = ends[0], x1 = ends[1], y0 = ends[2], y1 = ends[3];
    if (!(0 <= x0 && x0 < x1 && x1 < width && 0 <= y0 && y0 < height && 0 <= y1 && y1 < height) ||
        extraCount < 0 || (extraCount > 0 && extra == nullptr))
        DEWARP_PARAM_ERROR();
    int bandTop, bandBottom;
    if (top) {
        bandTop = std::max(std::min(y0, y1), 2) - 2;
        bandBottom = std::min(int(std::max(y0, y1) + 0.5 * std::floor(iniDouble("CRV_REG_HEX_MAX") * height)),
                              height - 1);
    } else {
        bandTop = std::max(std::min(y0, y1) - int(std::floor(iniDouble("CRV_REG_HEX_MIN") * height)), 0);
        bandBottom =
            std::min(std::max(y0, y1) + int(std::floor(iniDouble("CRV_REG_HEX_MAX") * height)), height - 1);
    }
    // The band grows to take in each known point that lies within the image's rows; others are
    // clamped into it further down.
    for (int k = 0; k < extraCount; ++k) {
        const int y = extra[extraCount + k];
        if (y >= 0 && y < height) {
            bandTop = std::min(bandTop, y);
            bandBottom = std::max(bandBottom, y);
        }
    }
    CostBand b;
    b.cols = x1 - x0 + 1;
    b.rows = bandBottom - bandTop + 1;
    b.m.resize(size_t(b.cols) * b.rows);
    // The edits below work on this copy, so the caller's cost map stays unchanged.
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < b.cols; ++c)
            b.at(r, c) = cost[size_t(bandTop + r) * width + x0 + c];
    const int r0 = y0 - bandTop, r1 = y1 - bandTop;
    if (top) {
        EnhanceBookTopCurve(b);
        if (raised) EnhanceRaisedBookTopCurve(b, r0, r1);
    } else {
        EnhanceBookBottomCurve(width, b, photo + (size_t(bandTop) * width + x0) * 3, 20, 235);
    }
    std::vector<int> px(static_cast<size_t>(extraCount)), py(static_cast<size_t>(extraCount));
    for (int k = 0; k < extraCount; ++k) {
        px[size_t(k)] = std::clamp(extra[k] - x0, 0, b.cols - 1);
        py[size_t(k)] = std::clamp(extra[extraCount + k] - bandTop, 0, b.rows - 1);
    }
    if (extraCount > 0) {
        TriangleRegion(b, left, top, x1 - x0, extraCount, px.data(), py.data(), pageMode);
        if (top) UpperRegion(b, left, x1 - x0, r0, r1, y0, y1, extraCount, px.data(), py.data(), pageMode);
    }
    if (pageMode == 0) {
        if (left)
            LineRegion(b, true, 0, r0, b.cols - 1, r1);
        else
            LineRegion(b, false, b.cols - 1, r1, 0, r0);
    }
    // Runs after the blocking steps, so that its zeros are not overwritten with 255. It gets
    // copies, because px and py must keep the order of extra.
    if (extraCount > 0) {
        std::vector<int> lx = {0, b.cols - 1}, ly = {r0, r1};
        lx.insert(lx.end(), px.begin(), px.end());
        ly.insert(ly.end(), py.begin(), py.end());
        PathRegion(b, left, int(lx.size()), pageMode, lx.data(), ly.data());
    }
    // One anchor outweighs a whole path of the dearest cells: for 100 columns it is 25600 against
    // at most 25500. It is subtracted last because the steps above assign cell values outright and
    // would erase it.
    const int anchor = 256 * b.cols;
    b.at(r0, 0) -= anchor;
    b.at(r1, b.cols - 1) -= anchor;
    for (int k = 0; k < extraCount; ++k)
        b.at(py[size_t(k)], px[size_t(k)]) -= anchor;

    // Column by column, each row from the cheapest predecessor row.
    const int pen = iniInt("CRV_TRC_PEN");
    const int E = int(std::floor(iniDouble("CRV_TRC_CEN") * b.cols)),
              S = int(std::floor(iniDouble("CRV_TRC_STP_MAX") * b.rows));
    std::vector<int64_t> A(b.m.size());
    std::vector<int> from(b.m.size(), 0);
    for (int r = 0; r < b.rows; ++r)
        A[size_t(r) * b.cols] = b.at(r, 0);
    auto acc = [&](int r, int c) { return A[size_t(r) * b.cols + c]; };
    // Steps of one row are allowed everywhere, longer ones only in the zone of E columns by the
    // spine, or at both ends when the page mode is not 0. S applies to the single column
    // transition at the very edge.
    for (int j = 1; j < b.cols; ++j) {
        int limit = 0;
        bool fromBelow = false, fromAbove = false;
        if (pageMode == 0) {
            // The longer steps go one way only: towards the spine a top curve may drop and a
            // bottom curve may rise. As columns run left to right, that means coming from below
            // for the left bottom and right top curves, and from above for the other two.
            if (left ? j >= b.cols - E : j < E) {
                limit = j == (left ? b.cols - 1 : 1) ? S : 3;
                (left != top ? fromBelow : fromAbove) = true;
            }
        } else if (j < E || j >= b.cols - E) {
            limit = j == 1 || j == b.cols - 1 ? S : 3;
            fromBelow = fromAbove = true;
        }
        if (top) limit = std::min(limit, 3);
        for (int r = 0; r < b.rows; ++r) {
            // Staying in the row costs nothing extra and wins ties, since a rival must be strictly
            // cheaper; a move of k rows adds k times the penalty.
            int64_t best = acc(r, j - 1);
            int row = r;
            auto consider = [&](int q, int64_t extraCost) {
                if (q < 0 || q >= b.rows) return;
                const int64_t v = acc(q, j - 1) + extraCost;
                if (v < best) {
                    best = v;
                    row = q;
                }
            };
            consider(r - 1, pen);
            consider(r + 1, pen);
            for (int k = 2; k <= limit; ++k) {
                if (fromBelow) consider(r + k, int64_t(k) * pen);
                if (fromAbove) consider(r - k, int64_t(k) * pen);
            }
            A[size_t(r) * b.cols + j] = best + b.at(r, j);
            from[size_t(r) * b.cols + j] = row;
        }
    }
    int end = 0;
    for (int r = 1; r < b.rows; ++r)
        if (acc(r, b.cols - 1) < acc(end, b.cols - 1)) end = r;
    // Walks back from the cheapest cell of the last column. The entries of column 0 in from are
    // just the initial zeros, read once and not used.
    for (int j = b.cols - 1, r = end; j >= 0; --j) {
        path[j] = r + bandTop;
        r = from[size_t(r) * b.cols + j];
    }
    // Reports the known points the path really goes through, as columns counted from x0 and in the
    // order of extra.
    int n = 0;
    for (int k = 0; k < extraCount; ++k)
        if (path[px[size_t(k)]] - bandTop == py[size_t(k)] && matched != nullptr)
            matched[n++] = px[size_t(k)];
    if (matchedCount != nullptr) *matchedCount = n;
    // Despite the anchors the step limits can keep the path from reaching an end, so both are
    // checked.
    return path[0] == y0 && path[b.cols - 1] == y1;
}

} // namespace dewarp
