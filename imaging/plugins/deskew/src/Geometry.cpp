// Straight-line geometry of the crop engine, in the upward frame (Y = -row).
#include "CropEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace zarncrop {

namespace {

// Rounded up in the last decimal, so std::atan never reaches kHalfPi, and the angle of slope 1
// falls just below kQuarterPi.
constexpr double kHalfPi = 1.570796327;
constexpr double kQuarterPi = 0.7853981635;

bool Steep(const _STRTLINE& l) {
    return l.bVertical || std::fabs(l.dblA) > 1;
}

// The line parallel to `l` through (x, Y).
_STRTLINE ParallelThrough(const _STRTLINE& l, double x, double y) {
    _STRTLINE r;
    if (l.bVertical) {
        r.bVertical = true;
        r.dblX = x;
    } else {
        r.dblA = l.dblA;
        r.dblB = y - l.dblA * x;
    }
    return r;
}

// The line perpendicular to `l` through (x, Y).
_STRTLINE PerpendicularThrough(const _STRTLINE& l, double x, double y) {
    // Perpendicular slopes multiply to -1, which has no solution for slope 0, so flat and vertical
    // lines swap kinds instead. Slope 2 through (4, 3) gives slope -0.5 and intercept 3 + 0.5 * 4
    // = 5.
    _STRTLINE r;
    if (l.bVertical) {
        r.dblB = y; // horizontal
    } else if (l.dblA == 0) {
        r.bVertical = true;
        r.dblX = x;
    } else {
        r.dblA = -1 / l.dblA;
        r.dblB = y - r.dblA * x;
    }
    return r;
}

} // namespace

double RoundHalfAway(double v) {
    return v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
}

double LineAngle(const _STRTLINE& line) {
    if (line.bVertical) return kHalfPi;
    return std::atan(line.dblA);
}

// Entry i holds the sine and cosine of i tenths of a degree, so entry 450 is 45 degrees. The
// caller owns the array and releases it with delete[]; on false, *out is null.
bool MakeSinCosTbl(_SINCOS** out) {
    *out = new (std::nothrow) _SINCOS[kSinCosEntries];
    if (*out == nullptr) return false;
    for (int i = 0; i < kSinCosEntries; ++i) {
        const double t = i * kPi / 1800.0;
        (*out)[i] = {std::sin(t), std::cos(t)};
    }
    return true;
}

// Vertical lines are sorted out first because their slope and intercept mean nothing. For y = 2x +
// 1 and y = -x + 7 the last case gives x = (7 - 1) / (2 + 1) = 2 and y = 5. Parallel lines that
// are not vertical divide by zero, so x comes out infinite or NaN.
void GetXPt(const _STRTLINE& l1, const _STRTLINE& l2, _ACCPT* out) {
    double x, y;
    if (l1.bVertical) {
        x = l1.dblX;
        y = l2.dblA * x + l2.dblB;
    } else if (l1.dblA == 0) {
        y = l1.dblB;
        x = l2.bVertical ? l2.dblX : (y - l2.dblB) / l2.dblA;
    } else if (l2.bVertical) {
        x = l2.dblX;
        y = l1.dblA * x + l1.dblB;
    } else {
        x = (l2.dblB - l1.dblB) / (l1.dblA - l2.dblA);
        y = l2.dblA * x + l2.dblB;
    }
    out->dblX = x;
    out->dblY = y;
}

void GetXPt(const _STRTLINE& l1, const _STRTLINE& l2, tagPOINT* out) {
    _ACCPT p;
    // Each coordinate is treated on its own: an infinite or NaN value becomes 0, a finite one is
    // held within 1e9 either way, because casting a double that int64_t cannot hold is undefined.
    GetXPt(l1, l2, &p);
    // Parallel lines have no intersection; keep the result finite.
    out->x = std::isfinite(p.dblX) ? int64_t(RoundHalfAway(std::clamp(p.dblX, -1e9, 1e9))) : 0;
    out->y = std::isfinite(p.dblY) ? int64_t(RoundHalfAway(std::clamp(p.dblY, -1e9, 1e9))) : 0;
}

void GetSLfm2Pts(tagPOINT p1, tagPOINT p2, _STRTLINE* out) {
    *out = _STRTLINE{};
    // Tested on the integers, so the division below never meets a zero. Two identical points also
    // end here, as a vertical line.
    if (p1.x == p2.x) {
        out->bVertical = true;
        out->dblX = double(p1.x);
        return;
    }
    out->dblA = double(p1.y - p2.y) / double(p1.x - p2.x);
    out->dblB = double(p1.y) - double(p1.x) * out->dblA;
}

// The point comes in row coordinates and the line in the upward frame, hence the sign change of y.
double GetDistance(tagPOINT p, const _STRTLINE& l) {
    const double x = double(p.x), y = -double(p.y);
    if (l.bVertical) return std::fabs(x - l.dblX);
    if (l.dblA == 0) return std::fabs(y - l.dblB);
    // Foot of the perpendicular, rounded to whole pixels.
    const _STRTLINE perp = PerpendicularThrough(l, x, y);
    _ACCPT foot;
    GetXPt(l, perp, &foot);
    // Rounding makes slanted distances approximate: from (0, 0) to y = x - 3 the foot (1.5, -1.5)
    // becomes (2, -2), and the result is 2.83 instead of 2.12.
    const double fx = RoundHalfAway(foot.dblX), fy = RoundHalfAway(foot.dblY);
    return std::hypot(x - fx, y - fy);
}

// Gives the turn that brings the line onto the nearest axis, about 45 degrees at most: 80 degrees
// gives +10, 10 gives -10 and -80 gives -10. The vertical flag is not read; a vertical line with
// its slope left at zero gives 0.
void GetDskwAngle(const _STRTLINE& line, double* out) {
    const double a = std::atan(line.dblA);
    if (a > kQuarterPi)
        *out = kHalfPi - a;
    else if (a > -kQuarterPi)
        *out = -a;
    else
        *out = -kHalfPi - a;
}

bool IsOrthogonalEx(double a1, double a2) {
    constexpr double kEighth = 0.39269908175, kThreeEighths = 1.17809724525;
    if (std::fabs(a1) > kEighth && std::fabs(a1) < kThreeEighths) return std::fabs(a1 - a2) > kQuarterPi;
    return std::fabs(std::fabs(a1) - std::fabs(a2)) > kQuarterPi;
}

// Puts the lines in the order left, bottom, right, top, by which Corners and RotatedBox index
// them.
void SortSLs(_STRTLINE lines[4]) {
    int steep[2] = {-1, -1}, rest[4] = {-1, -1, -1, -1};
    int ns = 0, nr = 0;
    for (int i = 0; i < 4; ++i) {
        // A third steep line goes to rest, and only the first two lines in rest are given a role
        // below.
        if (Steep(lines[i]) && ns < 2)
            steep[ns++] = i;
        else
            rest[nr++] = i;
    }
    // Steep lines are compared where they cross Y = 0: slope 2 with intercept -10 gives column 5.
    // Their slope exceeds 1 in magnitude, so the divisor is never zero.
    auto column = [](const _STRTLINE& l) {
        return l.bVertical ? RoundHalfAway(l.dblX) : RoundHalfAway(-l.dblB / l.dblA);
    };
    _STRTLINE out[4] = {};
    if (ns == 2) {
        const bool swap = column(lines[steep[1]]) < column(lines[steep[0]]);
        out[0] = lines[steep[swap ? 1 : 0]];
        out[2] = lines[steep[swap ? 0 : 1]];
    } else if (ns == 1) {
        out[0] = lines[steep[0]]; // the absent right role stays all zero
    }
    if (nr >= 2) {
        const _STRTLINE& h0 = lines[rest[0]];
        const _STRTLINE& h1 = lines[rest[1]];
        // The smaller intercept is the bottom; on equal intercepts the later line is the bottom.
        const bool firstIsBottom = h0.dblB < h1.dblB;
        out[1] = firstIsBottom ? h0 : h1;
        out[3] = firstIsBottom ? h1 : h0;
    } else if (nr == 1) {
        out[1] = lines[rest[0]];
    }
    for (int i = 0; i < 4; ++i)
        lines[i] = out[i];
}

// Sorts by x, then orders each half by y, which in row coordinates gives upper left, lower left,
// lower right, upper right. The split by x separates left from right only when the box is roughly
// upright.
void SortXPts(tagPOINT p[4]) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i < 3; ++i) {
            if (p[i].x > p[i + 1].x) {
                std::swap(p[i], p[i + 1]);
                swapped = true;
                break;
            }
        }
    }
    if (p[0].y > p[1].y) std::swap(p[0], p[1]);
    if (p[2].y < p[3].y) std::swap(p[2], p[3]);
}

void MakeRect(_STRTLINE lines[4]) {
    double angle[4];
    const bool slanted = !lines[0].bVertical && std::fabs(std::atan(lines[0].dblA)) * 180 / kPi >= 15 &&
                         std::fabs(std::atan(lines[0].dblA)) * 180 / kPi <= 75;
    for (int i = 0; i < 4; ++i) {
        const double a = lines[i].bVertical ? 90.0 : std::atan(lines[i].dblA) * 180 / kPi;
        // Near an axis, sides at 89 and -89 degrees are almost parallel, so magnitudes are
        // compared. On a slanted page that would pair 45 with -45, so the signs stay.
        angle[i] = slanted ? a : std::fabs(a);
    }
    int partner = 1;
    double best = 180;
    for (int k = 1; k < 4; ++k) {
        const double d = std::fabs(angle[k] - angle[0]);
        if (d < best) {
            best = d;
            partner = k;
        }
    }
    int p1 = -1, p3 = -1;
    for (int k = 1; k < 4; ++k) {
        if (k == partner) continue;
        (p1 < 0 ? p1 : p3) = k;
    }
    const _STRTLINE& l0 = lines[0];
    _ACCPT A, B, E, F;
    GetXPt(l0, lines[p1], &A);
    GetXPt(l0, lines[p3], &B);
    GetXPt(lines[partner], lines[p1], &E);
    GetXPt(lines[partner], lines[p3], &F);
    // The corners stay exact: rounded, they would move the fitted sides by up to half a pixel.

    // Unit direction along line 0 and its normal, in the upward frame.
    double ux, uy;
    if (l0.bVertical) {
        ux = 0;
        uy = 1;
    } else {
        const double n = std::hypot(1.0, l0.dblA);
        ux = 1 / n;
        uy = l0.dblA / n;
    }
    const double nx = -uy, ny = ux;
    auto along = [&](const _ACCPT& p) { return p.dblX * ux + p.dblY * uy; };
    auto across = [&](const _ACCPT& p) { return p.dblX * nx + p.dblY * ny; };

    // The opposite side goes through the corner of the partner farther from line 0.
    const double base = across(A);
    const bool positive = (across(E) + across(F)) / 2 >= base;
    const _ACCPT& far = (positive ? across(E) >= across(F) : across(E) <= across(F)) ? E : F;
    // The two other sides go through the corner of each pair that lies farther outward along line 0.
    const bool p1Low = (along(A) + along(E)) / 2 <= (along(B) + along(F)) / 2;
    // With along values of 0 for A, -3 for E, 100 for B and 98 for F, the first pair is the low
    // one; E and B are chosen and the rectangle is 103 long.
    const _ACCPT& c1 = (p1Low ? along(A) <= along(E) : along(A) >= along(E)) ? A : E;
    const _ACCPT& c3 = (p1Low ? along(B) >= along(F) : along(B) <= along(F)) ? B : F;

    _STRTLINE out[4];
    out[0] = l0;
    out[1] = ParallelThrough(l0, far.dblX, far.dblY);
    out[2] = PerpendicularThrough(l0, c1.dblX, c1.dblY);
    out[3] = PerpendicularThrough(l0, c3.dblX, c3.dblY);
    SortSLs(out);
    for (int i = 0; i < 4; ++i)
        lines[i] = out[i];
}

// Fills map so that map[i] is the index in a of the line matching b[i]. Lines are grouped by
// direction first, then paired by their distance from the origin.
void MakeConvList(const _STRTLINE a[4], const _STRTLINE b[4], int map[4]) {
    auto distance = [](const _STRTLINE& l) {
        if (l.bVertical) return std::fabs(l.dblX);
        return GetDistance(tagPOINT{0, 0}, l);
    };
    double angA[4], angB[4], disA[4], disB[4];
    for (int i = 0; i < 4; ++i) {
        angA[i] = a[i].bVertical ? kHalfPi : std::atan(a[i].dblA);
        angB[i] = b[i].bVertical ? kHalfPi : std::atan(b[i].dblA);
        disA[i] = distance(a[i]);
        disB[i] = distance(b[i]);
    }
    const double w = angB[0], u = std::fabs(w);
    const bool nearAxis = u > 7 * kPi / 16 || u < kPi / 16;
    int s = 1;
    double best = 1e300;
    for (int k = 1; k < 4; ++k) {
        const double d = nearAxis ? u - std::fabs(angB[k]) : std::fabs(angB[k] - w);
        const double m = std::fabs(d);
        if (m < best) {
            best = m;
            s = k;
        }
    }
    int par[2] = {-1, -1}, perp[2] = {-1, -1};
    int np = 0, nq = 0;
    // A full group passes its line to the other, so four lines end as two pairs even when three
    // share a direction.
    for (int i = 0; i < 4; ++i) {
        const double d = nearAxis ? std::fabs(std::fabs(angA[i]) - u) : std::fabs(angA[i] - w);
        if (d < kPi / 4 && np < 2)
            par[np++] = i;
        else if (nq < 2)
            perp[nq++] = i;
        else if (np < 2)
            par[np++] = i;
    }
    if (np < 2 || nq < 2) {
        for (int i = 0; i < 4; ++i)
            map[i] = i;
        return;
    }
    // Around 45 degrees, parallel sides may lie on opposite sides of the origin: slope 1 with
    // intercepts 100 and -100 is 70.7 away both times. The sign of the intercept tells them apart.
    if (3 * kPi / 16 < u && u < 5 * kPi / 16) {
        for (int i = 0; i < 4; ++i) {
            if (!a[i].bVertical && a[i].dblA != 0 && a[i].dblB < 0) disA[i] = -disA[i];
            if (!b[i].bVertical && b[i].dblA != 0 && b[i].dblB < 0) disB[i] = -disB[i];
        }
    }
    int slots[2], ns = 0;
    for (int k = 1; k < 4; ++k)
        if (k != s) slots[ns++] = k;
    auto closer = [&](const int pair[2], double target) {
        return std::fabs(disA[pair[0]] - target) < std::fabs(disA[pair[1]] - target) ? 0 : 1;
    };
    // Distance decides for b[0] and the first slot only; their partners take what is left, so no
    // index of a is used twice. A tie goes to the second candidate.
    const int c0 = closer(par, disB[0]);
    map[0] = par[c0];
    map[s] = par[1 - c0];
    const int c1 = closer(perp, disB[slots[0]]);
    map[slots[0]] = perp[c1];
    map[slots[1]] = perp[1 - c1];
}

// This map runs the other way from the one for lines: map[i] is the index in b of the first point
// equal to a[i], or 4 when there is none.
void MakeConvList(const tagPOINT a[4], const tagPOINT b[4], int map[4]) {
    for (int i = 0; i < 4; ++i) {
        map[i] = 4;
        for (int j = 0; j < 4; ++j) {
            if (b[j].x == a[i].x && b[j].y == a[i].y) {
                map[i] = j;
                break;
            }
        }
    }
}

void GetAllXPts4(const _STRTLINE lines[4], tagPOINT out[4]) {
    const bool steep0 = Steep(lines[0]);
    int partner = -1;
    for (int k = 1; k < 4; ++k) {
        if (Steep(lines[k]) == steep0) {
            partner = k;
            break;
        }
    }
    if (partner < 0) return;
    int others[2], n = 0;
    for (int k = 1; k < 4; ++k)
        if (k != partner) others[n++] = k;
    GetXPt(lines[0], lines[others[0]], &out[0]);
    GetXPt(lines[0], lines[others[1]], &out[1]);
    GetXPt(lines[partner], lines[others[0]], &out[2]);
    GetXPt(lines[partner], lines[others[1]], &out[3]);
}

// Moves the origin to (dx, dy) in the lines' own frame. Slope 0.5 and intercept 10 with dx 4 and
// dy 3 give 10 - 3 + 2 = 9: the old point (4, 12) is now (0, 9).
void CrrctSLs(_STRTLINE lines[4], int dx, int dy) {
    for (int i = 0; i < 4; ++i) {
        _STRTLINE& l = lines[i];
        if (l.bVertical)
            l.dblX -= dx;
        else if (l.dblA == 0)
            l.dblB -= dy;
        else
            l.dblB = l.dblB - dy + l.dblA * dx; // exact: a rounded intercept moves the side by up to a pixel
    }
}

namespace {

// Corners of a rectangle in the upward frame: left-top, left-bottom, bottom-right, right-top.
void Corners(const _STRTLINE lines[4], tagPOINT c[4]) {
    GetXPt(lines[0], lines[3], &c[0]);
    GetXPt(lines[0], lines[1], &c[1]);
    GetXPt(lines[1], lines[2], &c[2]);
    GetXPt(lines[2], lines[3], &c[3]);
}

tagPOINT Rotated(tagPOINT p, double t) {
    const double x = double(p.x), y = double(p.y);
    return tagPOINT{int64_t(RoundHalfAway(x * std::cos(t) - y * std::sin(t))),
                    -int64_t(RoundHalfAway(x * std::sin(t) + y * std::cos(t)))};
}

} // namespace

// Takes the inner edge on each side: left corners at 9.8 and 10.2 and a right edge of 19.7 give x0
// = 11 and width 19 - 11 + 1 = 9. Edges that cross over give size 0.
void RotatedBox(const _STRTLINE r[4], double t, int64_t* x0, int64_t* y0, int64_t* width, int64_t* height) {
    _ACCPT c[4];
    GetXPt(r[0], r[1], &c[0]); // left-bottom
    GetXPt(r[0], r[3], &c[1]); // left-top
    GetXPt(r[2], r[1], &c[2]); // right-bottom
    GetXPt(r[2], r[3], &c[3]); // right-top
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        const double cx = std::clamp(c[i].dblX, -1e7, 1e7), cy = std::clamp(c[i].dblY, -1e7, 1e7);
        x[i] = cx * std::cos(t) - cy * std::sin(t);
        y[i] = -(cx * std::sin(t) + cy * std::cos(t));
    }
    // Upright, the two left corners are the ones of the left side, and so on: the box holds the pixels
    // whose centres lie inside the rectangle on every side.
    constexpr double kSlack = 1e-6;
    const double left = std::max(x[0], x[1]), right = std::min(x[2], x[3]);
    const double top = std::max(y[1], y[3]), bottom = std::min(y[0], y[2]);
    *x0 = int64_t(std::ceil(left - kSlack));
    *y0 = int64_t(std::ceil(top - kSlack));
    *width = std::max<int64_t>(0, int64_t(std::floor(right + kSlack)) - *x0 + 1);
    *height = std::max<int64_t>(0, int64_t(std::floor(bottom + kSlack)) - *y0 + 1);
}

// The size is that of the upright crop, but the four points are in unrotated row coordinates;
// turning the corners only decides which one is which.
void GetWolmPaperLayout(const _STRTLINE lines[4], double t, WOLM_CRP_S_PAPER_LAYOUT* out) {
    tagPOINT c[4];
    Corners(lines, c);
    tagPOINT r[4], sorted[4];
    for (int i = 0; i < 4; ++i)
        sorted[i] = r[i] = Rotated(c[i], t);
    SortXPts(sorted);
    int64_t x0, y0, w, h;
    RotatedBox(lines, t, &x0, &y0, &w, &h);
    out->nLayoutWidth = int32_t(w);
    out->nLayoutHeight = int32_t(h);
    tagPOINT* targets[4] = {&out->ptUpperLeft, &out->ptLowerLeft, &out->ptLowerRight, &out->ptUpperRight};
    for (int i = 0; i < 4; ++i) {
        int from = 0;
        for (int j = 0; j < 4; ++j)
            if (r[j].x == sorted[i].x && r[j].y == sorted[i].y) from = j;
        *targets[i] = tagPOINT{c[from].x, -c[from].y};
    }
    out->dblAngle = t * 180 / kPi;
}

int GetDiagonalLength(const KelvaImage* image) {
    const double w = image->nWidth, h = image->nHeight;
    return int(std::sqrt(w * w + h * h) + 0.5);
}

bool PtInRect(const tagRECT* rect, tagPOINT p) {
    return rect->left <= p.x && p.x < rect->right && rect->top <= p.y && p.y < rect->bottom;
}

bool IsLongPage(const _STRTLINE lines[4], int dpi, bool a3) {
    double d[4];
    for (int i = 0; i < 4; ++i)
        d[i] = lines[i].bVertical ? std::fabs(lines[i].dblX) : GetDistance(tagPOINT{0, 0}, lines[i]);
    // Fourteen or seventeen inches plus 3 percent: at 300 dpi that is 4326 pixels, or 5253 when a3
    // is set.
    const int limit = int(dpi * (a3 ? 17 : 14) * 1.03);
    return std::fabs(d[0] - d[2]) > limit || std::fabs(d[1] - d[3]) > limit;
}

} // namespace zarncrop
