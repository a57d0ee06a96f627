// Overhead search: rectangles of two horizontal and two vertical lines scored by the support of
// their sides and corners, the sideways widening over a bent lower edge, and the squared corners.
#include "DigSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvfw::dig {
namespace {

// Limits the candidates whose four sides pass the vote; at the limit GetRectLine stops and keeps
// the best found so far.
constexpr int32_t kMaxCandidates = 32000;
constexpr size_t kKeptRects = 20;

// Reads one byte per pixel without a range check, so callers must clamp or test x and y first.
inline uint8_t Px(const KELVAIMG& e, int32_t x, int32_t y) {
    return e.pData[ptrdiff_t(y) * e.nLineBytes + x];
}

// Along x (alongY false) or y of a segment: its start and end.
inline void SegmentSpan(const LineXY& l, int32_t k, bool alongY, int32_t& S, int32_t& E) {
    S = alongY ? l.segment[k][1] : l.segment[k][0];
    E = alongY ? l.segment[k][3] : l.segment[k][2];
}

// Measures how the line's segments cover the side from first to second. The first corner must have
// the smaller coordinate. With s = 10, e = 50 and segments 5..30 and 40..60, inside is 21 + 11 =
// 32, before is 5, after is 10, the span is 41 and the gap is 9.
void getLineVt(const Corner& first, const Corner& second, LineXY& line, EdgeVt& ev, bool alongY) {
    const int32_t s = int32_t(alongY ? first.y : first.x), e = int32_t(alongY ? second.y : second.x);
    int32_t inside = 0, before = 0, after = 0;
    for (int32_t k = 0; k < line.count; ++k) {
        int32_t S = 0, E = 0;
        SegmentSpan(line, k, alongY, S, E);
        if (S > s && S > e) {
            // A segment lying wholly past the side counts as overshoot only for a type 2 line;
            // other types are charged only for segments that cross a corner.
            if (line.type == 2) after += E - S + 1;
        } else if (S > s) {
            inside += std::min(E, e) - S + 1;
            if (E > e) after += E - e;
        } else if (E < s) {
            if (line.type == 2) before += E - S + 1;
        } else {
            inside += std::min(E, e) - s + 1;
            before += s - S;
            if (E > e) after += E - e;
        }
    }
    ev.inside = inside;
    ev.gap = std::max(e + 1 - inside - s, 0);
    ev.span = e - s + 1;
    // A type 1 line may run on past the corners without cost.
    ev.before = line.type == 1 ? 0 : before;
    ev.after = line.type == 1 ? 0 : after;
    line.vote = inside;
}

// Returns 0 when the support, less the overshoot, covers at least half the side. With a span of 41
// and inside 32, an overshoot of 15 leaves 17, or 41 percent, and fails; an overshoot of 10 leaves
// 22, or 53 percent, and passes. The vote also loses half the gap, which affects the ranking but
// not this test.
int32_t calcLineVt(const KELVAIMG& edge, LineXY& line, const EdgeVt& ev, const EdgeVt& opposite) {
    const int32_t t = Mm(edge.nXReso, k10mm);
    int32_t before = ev.before, after = ev.after;
    // A long overshoot is charged in full only if the opposite side overshoots by more than 10 mm
    // at the same end; otherwise the charge stops at 10 mm.
    if (before > t && opposite.before <= t) before = t;
    if (after > t && opposite.after <= t) after = t;
    const int32_t outside = line.type == 1 ? 0 : before + after;
    const int32_t score = ev.inside - outside;
    line.vote = score - ev.gap / 2;
    return ev.span > 0 && score * 100 / ev.span >= 50 ? 0 : kDigErrNotFound;
}

// Counts the columns from first to last that have an edge pixel within 2 mm above or below the
// line. A column counts once however many pixels it holds, so the result cannot exceed the width
// of the range. A vertical line has no single y for a column and gives 0.
int32_t calcCornerVtH(const KELVAIMG& edgeH, const LineXY& line, int32_t first, int32_t last) {
    if (line.vertical) return 0;
    // A range wholly off the image shrinks to the border column, which can still count as one.
    first = std::clamp(first, 0, edgeH.nWidth - 1);
    last = std::clamp(last, 0, edgeH.nWidth - 1);
    const int32_t b = Mm(edgeH.nXReso, k2mm);
    int32_t count = 0;
    for (int32_t x = first; x <= last; ++x) {
        const int32_t y = int32_t(x * line.slope + line.intercept);
        const int32_t lo = std::clamp(y - b, 0, edgeH.nHeight - 1),
                      hi = std::clamp(y + b, 0, edgeH.nHeight - 1);
        for (int32_t r = lo; r <= hi; ++r)
            if (Px(edgeH, x, r) == 255) {
                ++count;
                break;
            }
    }
    return count;
}

// Counterpart of calcCornerVtH for upright lines, counting rows instead of columns. A level line
// has no single x for a row, and leaving early also keeps the division by the slope away from
// zero.
int32_t calcCornerVtV(const KELVAIMG& edgeV, const LineXY& line, int32_t first, int32_t last) {
    if (!line.vertical && line.slope == 0) return 0;
    first = std::clamp(first, 0, edgeV.nHeight - 1);
    last = std::clamp(last, 0, edgeV.nHeight - 1);
    const int32_t b = Mm(edgeV.nXReso, k2mm);
    int32_t count = 0;
    for (int32_t y = first; y <= last; ++y) {
        const int32_t x = line.vertical ? int32_t(line.x) : int32_t((y - line.intercept) / line.slope);
        const int32_t lo = std::clamp(x - b, 0, edgeV.nWidth - 1),
                      hi = std::clamp(x + b, 0, edgeV.nWidth - 1);
        for (int32_t c = lo; c <= hi; ++c)
            if (Px(edgeV, c, y) == 255) {
                ++count;
                break;
            }
    }
    return count;
}

// Overshoot of just the segments that cover a corner: with s = 10, e = 50 and a segment 4..60,
// before is 6 and after is 10. Values are assigned, not summed, so detached pieces farther out do
// not count, unlike in getLineVt for type 2.
void calcLineNgVt(const Corner& first, const Corner& second, const LineXY& line, bool alongY, int32_t& before,
                  int32_t& after) {
    before = after = 0;
    const int32_t s = int32_t(alongY ? first.y : first.x), e = int32_t(alongY ? second.y : second.x);
    for (int32_t k = 0; k < line.count; ++k) {
        int32_t S = 0, E = 0;
        SegmentSpan(line, k, alongY, S, E);
        if (S <= s && s <= E) before = s - S;
        if (S <= e && E >= s && E > e) after = E - e;
    }
}

// Foot of the perpendicular from a point onto a side: its x for a left or right side, its y for an
// upper or lower side.
double FootX(const LineXY& side, const Corner& p) {
    if (side.vertical) return side.x;
    if (side.slope == 0) return p.x;
    const double a = side.slope;
    // Projection onto y = a * x + intercept; for slope 1, intercept 0 and the point (4, 0) the
    // foot is at x = 2. The vertical and level cases are handled above.
    return (p.x + a * (p.y - side.intercept)) / (a * a + 1);
}
double FootY(const LineXY& side, const Corner& p) {
    if (side.vertical) return p.y;
    if (side.slope == 0) return side.intercept;
    const double a = side.slope, x = (p.x + a * (p.y - side.intercept)) / (a * a + 1);
    return a * x + side.intercept;
}

// Accepts an angle within 3 degrees of a right angle to c or to c2, the same direction half a turn
// away. With c = 92, an angle of 1 differs by 91 and passes.
bool Perpendicular(const LineXY& v, double c, double c2) {
    return std::abs(std::abs(v.theta - c) - 90) <= 3 || std::abs(std::abs(v.theta - c2) - 90) <= 3;
}

// Scores each corner by the edge pixels along its two sides, from 2 to 7 mm away from it: support
// towards the inside of the rectangle adds, support beyond the corner subtracts. A clean corner
// has both inner arms full and both outer arms empty and gets 100. The four scores are stored in
// the corners and their sum is returned.
int32_t CornerScore(const KELVAIMG& edgeH, const KELVAIMG& edgeV, RectLine& r) {
    const int32_t e2 = Mm(edgeH.nXReso, k2mm), e5 = Mm(edgeH.nXReso, k5mm), s7 = e2 + e5;
    const int32_t w = edgeH.nWidth, h = edgeH.nHeight;
    auto hH = [&](const LineXY& l, int32_t lo, int32_t hi) { return calcCornerVtH(edgeH, l, lo, hi); };
    auto hV = [&](const LineXY& l, int32_t lo, int32_t hi) { return calcCornerVtV(edgeV, l, lo, hi); };
    auto score = [&](Corner& c, const LineXY& hs, const LineXY& vs, bool left, bool upper) {
        const int32_t X = int32_t(c.x), Y = int32_t(c.y);
        const bool outside = (left ? X < 0 : X >= w) || (upper ? Y < 0 : Y >= h);
        // A corner off the image cannot be measured and gets half of the full score, 50, so a
        // document cut off by the scan border stays in the running.
        int32_t v = e5 + 1;
        if (!outside) {
            // An upper line of type 1 is not charged for edges beyond its corners, in line with
            // its free overshoot in getLineVt.
            const int32_t beforeX = hs.type == 1 && upper && left ? 0 : hH(hs, X - s7, X - e2);
            const int32_t afterX = hs.type == 1 && upper && !left ? 0 : hH(hs, X + e2, X + s7);
            const int32_t beforeY = hV(vs, Y - s7, Y - e2), afterY = hV(vs, Y + e2, Y + s7);
            v = (left ? afterX - beforeX : beforeX - afterX) + (upper ? afterY - beforeY : beforeY - afterY);
        }
        // Each range holds e5 + 1 positions and two inner arms count, so 2 * (e5 + 1) is the
        // maximum and maps to 100.
        c.vt = int32_t(v * 100.0 / (2 * (e5 + 1)));
        return c.vt;
    };
    return score(r.UL, r.U, r.L, true, true) + score(r.DL, r.D, r.L, true, false) +
           score(r.UR, r.U, r.R, false, true) + score(r.DR, r.D, r.R, false, false);
}

// Tries each pair of horizontal lines with each pair of upright ones. Cheap tests on angle and
// distance come first, then the side votes, and the corner score last. The result is at most
// kKeptRects rectangles, best vote first.
void GetRectLine(const KELVAIMG& base, const KELVAIMG& edgeH, const KELVAIMG& edgeV, Lines& linesH,
                 Lines& linesV, Rects& rects) {
    const int32_t apart = Mm(base.nXReso, k20mm);
    int32_t scored = 0;
    int32_t lowest = std::numeric_limits<int32_t>::max();
    for (size_t i1 = 0; i1 < linesH.size(); ++i1) {
        for (size_t i2 = i1 + 1; i2 < linesH.size(); ++i2) {
            LineXY& H1 = linesH[i1];
            LineXY& H2 = linesH[i2];
            // Type 10 takes a line out of the search without removing it from the list.
            if (H1.type == 10 || H2.type == 10) continue;
            const int32_t mid = base.nWidth / 2;
            // Sloping lines are compared at the middle column to tell which one is upper.
            const bool h1Upper = mid * H1.slope + H1.intercept < mid * H2.slope + H2.intercept;
            const LineXY& Up = h1Upper ? H1 : H2;
            const LineXY& Dn = h1Upper ? H2 : H1;
            // Angles wrap at 180, so nearly parallel lines can read 1 and 179; c2 = 181 brings
            // them within 2 degrees.
            const double c = Up.theta, c2 = c > 90 ? c - 180 : c + 180;
            // A type 2 lower line comes from a curved edge, so its fitted angle gets 8 degrees of
            // play instead of 3.
            const double tol = Dn.type == 2 ? 8 : 3;
            if (std::abs(Dn.theta - c) > tol && std::abs(Dn.theta - c2) > tol) continue;
            if (std::abs(Dn.rho - Up.rho) < apart) continue;
            for (size_t j1 = 0; j1 < linesV.size(); ++j1) {
                if (!Perpendicular(linesV[j1], c, c2)) continue;
                // The pair of a line with itself drops out at the distance test below, since its
                // rho difference is 0.
                for (size_t j2 = j1; j2 < linesV.size(); ++j2) {
                    LineXY& V1 = linesV[j1];
                    LineXY& V2 = linesV[j2];
                    if (!Perpendicular(V2, c, c2) || std::abs(V2.rho - V1.rho) < apart) continue;
                    Corner p11, p12, p21, p22;
                    // The first digit of each name is the horizontal line, the second the upright
                    // one. A pair without a crossing drops the candidate.
                    if (getCorner(H1, V1, p11) || getCorner(H1, V2, p12) || getCorner(H2, V1, p21) ||
                        getCorner(H2, V2, p22))
                        continue;
                    EdgeVt e1, e2, f1, f2;
                    // The corners are swapped where needed, because getLineVt expects the smaller
                    // coordinate first.
                    getLineVt(p11.x < p12.x ? p11 : p12, p11.x < p12.x ? p12 : p11, H1, e1, false);
                    getLineVt(p21.x < p22.x ? p21 : p22, p21.x < p22.x ? p22 : p21, H2, e2, false);
                    getLineVt(p11.y < p21.y ? p11 : p21, p11.y < p21.y ? p21 : p11, V1, f1, true);
                    getLineVt(p12.y < p22.y ? p12 : p22, p12.y < p22.y ? p22 : p12, V2, f2, true);
                    // Both sides of a pair must be measured before either is judged, as each call
                    // also looks at the overshoot of the opposite side. One weak side rejects the
                    // candidate.
                    if (calcLineVt(edgeH, H1, e1, e2) || calcLineVt(edgeH, H2, e2, e1) ||
                        calcLineVt(edgeV, V1, f1, f2) || calcLineVt(edgeV, V2, f2, f1))
                        continue;
                    const bool v1Left = p11.x < p12.x && p21.x<p22.x, v1Right = p11.x> p12.x && p21.x > p22.x;
                    const bool h1Above =
                        p11.y < p21.y && p12.y<p22.y, h1Below = p11.y> p21.y && p12.y > p22.y;
                    // The order must be the same at both ends; otherwise two sides cross inside
                    // the rectangle.
                    if ((!v1Left && !v1Right) || (!h1Above && !h1Below)) continue;
                    RectLine r;
                    // Copied only after the votes are in: the lines in the lists are shared by
                    // many candidates, and their vote is overwritten by the next one.
                    r.U = h1Above ? H1 : H2;
                    r.D = h1Above ? H2 : H1;
                    r.L = v1Left ? V1 : V2;
                    r.R = v1Left ? V2 : V1;
                    const Corner& u1 = h1Above ? p11 : p21; // upper line with V1
                    const Corner& u2 = h1Above ? p12 : p22;
                    const Corner& d1 = h1Above ? p21 : p11;
                    const Corner& d2 = h1Above ? p22 : p12;
                    r.UL = v1Left ? u1 : u2;
                    r.UR = v1Left ? u2 : u1;
                    r.DL = v1Left ? d1 : d2;
                    r.DR = v1Left ? d2 : d1;
                    if (scored >= kMaxCandidates) return;
                    ++scored;
                    r.rectVt = r.U.vote + r.D.vote + r.L.vote + r.R.vote + CornerScore(edgeH, edgeV, r);
                    // The list stays in descending order and lowest is the vote of its last entry.
                    // After votes of 50, 70 and 40 it holds 70, 50, 40 and lowest is 40. Once it
                    // is full, a vote equal to lowest is dropped.
                    if (r.rectVt > lowest) {
                        auto at = std::find_if(rects.begin(), rects.end(),
                                               [&](const RectLine& k) { return k.rectVt < r.rectVt; });
                        rects.insert(at, r);
                        if (rects.size() > kKeptRects) {
                            rects.pop_back();
                            lowest = rects.back().rectVt;
                        }
                    } else if (rects.size() < kKeptRects) {
                        rects.push_back(r);
                        lowest = r.rectVt;
                    }
                }
            }
        }
    }
}

// True when all four corners of Y lie more than e2 inside the sides of X, measured from the foot
// of each corner on the side, so that tilted sides are compared fairly.
bool Inside(const RectLine& Y, const RectLine& X, double e2) {
    return Y.UL.x - e2 > FootX(X.L, Y.UL) && Y.UL.y - e2 > FootY(X.U, Y.UL) &&
           Y.UR.x + e2 < FootX(X.R, Y.UR) && Y.UR.y - e2 > FootY(X.U, Y.UR) &&
           Y.DL.x - e2 > FootX(X.L, Y.DL) && Y.DL.y + e2 < FootY(X.D, Y.DL) &&
           Y.DR.x + e2 < FootX(X.R, Y.DR) && Y.DR.y + e2 < FootY(X.D, Y.DR);
}

// True when X covers Y to within about a fifth of its width on one side and reaches past it by
// more than about four fifths on the other. For a top edge of Y from 100 to 200, X qualifies if it
// starts left of 120 and ends right of 280; the second pair of tests is the mirror image.
bool ReachesBeyond(const RectLine& Y, const RectLine& X) {
    const int32_t yul = int32_t(Y.UL.x), yur = int32_t(Y.UR.x), ydl = int32_t(Y.DL.x), ydr = int32_t(Y.DR.x);
    const int32_t xul = int32_t(X.UL.x), xur = int32_t(X.UR.x), xdr = int32_t(X.DR.x);
    const int32_t topW = yur - yul, botW = ydr - ydl;
    const int32_t At = (8 * topW + 8) / 10, Ab = (8 * botW + 8) / 10, Bt = (topW + 1) / 5,
                  Bb = (botW + 1) / 5;
    const bool p = yur + At < xur || ydr + Ab < xdr;
    const bool q = yul + Bt > xul || ydl + Bb > xul;
    const bool r = yur - Bt < xur || ydr - Bb < xdr;
    const bool t = yul - At > xul || ydl - Ab > xul;
    return (p && q) || (r && t);
}

// Moves each rectangle in front of the first earlier one that the test puts inside it.
template <typename Test> void SortWalk(Rects& rects, Test test) {
    for (size_t i = 1; i < rects.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (test(rects[j], rects[i])) {
                // Copied first, because the erase below destroys the entry. As j is less than i,
                // the erase does not shift the place of insertion.
                RectLine x = rects[i];
                rects.erase(rects.begin() + ptrdiff_t(i));
                rects.insert(rects.begin() + ptrdiff_t(j), x);
                break;
            }
}

// Drops rectangles whose sides run on past the corners, a sign that the true border lies farther
// out, provided a later rectangle reaches out that way.
void RmvRectOverLine(const KELVAIMG& base, Rects& rects) {
    const int32_t t = Mm(base.nXReso, k10mm);
    int lastOvershoot = 0; // 0 none yet, 1 kept, 2 removed
    for (size_t i = 0; i < rects.size();) {
        const RectLine& X = rects[i];
        int32_t ub, ua, db, da, lb, la, rb, ra;
        calcLineNgVt(X.UL, X.UR, X.U, false, ub, ua);
        calcLineNgVt(X.DL, X.DR, X.D, false, db, da);
        calcLineNgVt(X.UL, X.DL, X.L, true, lb, la);
        calcLineNgVt(X.UR, X.DR, X.R, true, rb, ra);
        // A direction counts only when both sides leading that way overshoot by more than 10 mm; a
        // single long line is not enough.
        const bool left = ub > t && db > t, right = ua > t && da > t, up = lb > t && rb > t,
                   down = la > t && ra > t;
        if (!left && !right && !up && !down) {
            ++i;
            continue;
        }
        bool remove = false;
        if (i + 1 == rects.size()) {
            // The last rectangle has no later one to compare with. It stays only if the latest
            // overshooting one before it was kept, so a lone overshooting rectangle is removed and
            // the search ends as not found.
            remove = lastOvershoot != 1;
        } else {
            for (size_t j = i + 1; j < rects.size() && !remove; ++j) {
                const RectLine& Y = rects[j];
                // A direction without overshoot is met by default, so one later rectangle must lie
                // farther out in all the overshooting directions at once. A level line cannot
                // serve as a left or right side and never meets the test.
                const bool l = !left || (!X.L.vertical && X.L.slope == 0
                                             ? false
                                             : Y.UL.x < FootX(X.L, Y.UL) && Y.DL.x < FootX(X.L, Y.DL));
                const bool r = !right || (!X.R.vertical && X.R.slope == 0
                                              ? false
                                              : Y.UR.x > FootX(X.R, Y.UR) && Y.DR.x > FootX(X.R, Y.DR));
                const bool u =
                    !up || (!X.U.vertical && Y.UL.y < FootY(X.U, Y.UL) && Y.UR.y < FootY(X.U, Y.UR));
                const bool d =
                    !down || (!X.D.vertical && Y.DL.y > FootY(X.D, Y.DL) && Y.DR.y > FootY(X.D, Y.DR));
                remove = l && r && u && d;
            }
        }
        lastOvershoot = remove ? 2 : 1;
        if (remove)
            rects.erase(rects.begin() + ptrdiff_t(i));
        else
            ++i;
    }
}

// Start of the first segment and end of the last one.
inline void Ends(const LineXY& l, int32_t& sx, int32_t& sy, int32_t& ex, int32_t& ey) {
    // Keeps the index at 0 for a line without segments.
    const int32_t last = std::max(l.count - 1, 0);
    sx = l.segment[0][0], sy = l.segment[0][1], ex = l.segment[last][2], ey = l.segment[last][3];
}

inline int32_t LineLength(const LineXY& l) {
    int32_t sx, sy, ex, ey;
    Ends(l, sx, sy, ex, ey);
    return int32_t(std::sqrt(double(sx - ex + 1) * (sx - ex + 1) + double(sy - ey + 1) * (sy - ey + 1)));
}

// Turns the slope of an upright side into that of its perpendicular, so it can be averaged with
// the upper and lower sides: a slope of -50 gives 0.02. A vertical side gives 0.
inline double Rise(const LineXY& l) {
    return l.vertical || l.slope == 0 ? 0 : -1 / l.slope;
}

// The offset, from start by step while within the bound, at which most label pixels lie on the
// line of the given slope; the bound when no count is above 0.
double BestOffset(const KELVAIMG& labels, const LineXY& side, int32_t x0, int32_t x1, double a, double start,
                  double bound, double step) {
    double best = start;
    int64_t bestCount = 0;
    for (int k = 0;; ++k) {
        // Computed from k rather than summed up, so rounding does not build up; the small margin
        // lets the bound itself be tried. A range of 3 pixels at a step of 0.1 makes 31 tries.
        const double o = start + step * k;
        if (step > 0 ? o > bound + 1e-9 : o < bound - 1e-9) break;
        int64_t count = 0;
        for (int32_t n = 0; n < side.count; ++n)
            for (int32_t x = x0; x <= x1; ++x) {
                const int32_t row = std::clamp(int32_t(a * x + o), 0, labels.nHeight - 1);
                if (LabelAt(labels, x, row) == uint16_t(side.label[n].label)) ++count;
            }
        // On equal counts the offset nearest to start wins.
        if (count > bestCount) {
            bestCount = count;
            best = o;
        }
    }
    return bestCount > 0 ? best : bound;
}

// Replaces a side by a sloped line. The Hough form is recomputed last, from the new values, since
// GetPointAdjust goes on to read theta.
void SetSide(LineXY& l, double slope, double intercept) {
    l.slope = slope;
    l.intercept = intercept;
    l.vertical = false;
    l.x = 0;
    calcLineToHough(l);
}

} // namespace

// Crossing of two lines, with c left unchanged when they are parallel. For y = 0.5x + 1 and y = -x
// + 4 it gives (2, 2).
int32_t getCorner(const LineXY& a, const LineXY& b, Corner& c) {
    if (a.vertical && b.vertical) return kKelvaErrParam;
    if (a.vertical || b.vertical) {
        const LineXY& v = a.vertical ? a : b;
        const LineXY& o = a.vertical ? b : a;
        c.x = v.x;
        c.y = v.x * o.slope + o.intercept;
        return 0;
    }
    if (a.slope == b.slope) return kKelvaErrParam;
    c.x = -(a.intercept - b.intercept) / (a.slope - b.slope);
    c.y = (a.slope * b.intercept - a.intercept * b.slope) / (a.slope - b.slope);
    return 0;
}

int32_t GetRectLineMain(const KELVAIMG& base, const KELVAIMG& edgeH, const KELVAIMG& edgeV, Lines& linesH,
                        Lines& linesV, Rects& rects) {
    rects.clear();
    GetRectLine(base, edgeH, edgeV, linesH, linesV, rects);
    if (rects.empty()) return kDigErrNotFound;
    const double e2 = Mm(base.nXReso, k2mm);
    // Starts from the vote order and lets a larger rectangle overtake one it encloses. The reach
    // test then works on that new order and the overshoot test on the result, so changing the
    // sequence can change which rectangle ends up in front and is kept.
    SortWalk(rects, [&](const RectLine& Y, const RectLine& X) { return Inside(Y, X, e2); });
    SortWalk(rects, [](const RectLine& Y, const RectLine& X) { return ReachesBeyond(Y, X); });
    RmvRectOverLine(base, rects);
    if (rects.empty()) return kDigErrNotFound;
    rects.resize(1);
    return 0;
}

// With a curved lower edge, the upright lines found may stop short of the true side. This moves
// the left or right side outward to a similar line nearby, if horizontal edges join their top
// ends. A lower side of another type leaves the rectangle as it is.
int32_t GetAdjustLineMain(const KELVAIMG& edgeH, const Lines& linesV, Rects& rects) {
    if (rects.empty() || rects.front().D.type != 2) return 0;
    RectLine& rect = rects.front();
    // 15 mm and 2 mm in pixels; at a resolution of 50 these are 29 and 3.
    const int32_t near = int32_t(15 * edgeH.nXReso / 25.4), band = int32_t(2 * edgeH.nXReso / 25.4);
    // Share of empty columns of the horizontal edges around the join of the two top ends.
    auto joint = [&](int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
        const int32_t r0 = std::max(0, std::min(ya, yb) - band);
        const int32_t r1 = std::min(std::max(ya, yb) + band, edgeH.nHeight - 1);
        int32_t empty = 0, columns = 0;
        for (int32_t x = xa; x <= xb; ++x, ++columns) {
            bool none = true;
            for (int32_t y = r0; y <= r1 && none; ++y)
                none = x < 0 || x >= edgeH.nWidth || Px(edgeH, x, y) == 0;
            if (none) ++empty;
        }
        return columns > 0 && double(empty) / columns < 0.5;
    };
    for (bool leftSide : {true, false}) {
        if (linesV.empty()) break;
        LineXY& side = leftSide ? rect.L : rect.R;
        const int32_t L0 = LineLength(side);
        // Candidates are measured against the original side throughout, so the length cannot drift
        // over several moves.
        const double lo = 0.8 * L0, hi = 1.2 * L0;
        const LineXY* current = &side;
        const LineXY* accepted = nullptr;
        for (const LineXY& K : linesV) {
            const int32_t len = LineLength(K);
            if (len < lo || len > hi) continue;
            int32_t csx, csy, cex, cey, ksx, ksy, kex, key;
            Ends(*current, csx, csy, cex, cey);
            Ends(K, ksx, ksy, kex, key);
            // Positive means farther out, for the start and the end alike; a line that leans
            // inward at either end is refused.
            const int32_t ds = leftSide ? csx - ksx : ksx - csx, de = leftSide ? cex - kex : kex - cex;
            if (ds < 0 || ds > near || de < 0 || de > near) continue;
            // The arguments are swapped for the right side so that the columns run from left to
            // right.
            if (!(leftSide ? joint(ksx, ksy, csx, csy) : joint(csx, csy, ksx, ksy))) continue;
            accepted = &K;
            // The next candidate is measured from this one, so the side can move in hops: with a
            // limit of 29, hops of 20 and 25 carry it 45 pixels. The outcome depends on the order
            // of linesV.
            current = &K;
        }
        if (accepted == nullptr) continue;
        side = *accepted;
        // The corners still belong to the old side until they are computed again.
        if (int32_t r = calcCorner(rect)) return r;
    }
    return 0;
}

int32_t calcCorner(RectLine& rect) {
    // Works on copies, so a failure leaves all four corners as they were; the copies also carry
    // over the corner scores.
    Corner ul = rect.UL, ur = rect.UR, dl = rect.DL, dr = rect.DR;
    if (getCorner(rect.U, rect.L, ul) || getCorner(rect.U, rect.R, ur) || getCorner(rect.D, rect.L, dl) ||
        getCorner(rect.D, rect.R, dr))
        return kDigErrNotFound;
    rect.UL = ul, rect.UR = ur, rect.DL = dl, rect.DR = dr;
    return 0;
}

// Refits curved upper and lower sides to their label pixels at the rectangle's mean slope, then
// squares the corners. Only the corners take the squared values; the side lines keep their own.
int32_t GetPointAdjust(const KELVAIMG& base, const KELVAIMG& labels, Rects& rects) {
    const double mm2 = Mm(labels.nXReso, k2mm);
    auto column = [&](double x) { return std::clamp(int32_t(x), 0, labels.nWidth - 1); };
    for (RectLine& r : rects) {
        const bool curvedD = r.D.type == 2, curvedU = r.U.type == 2;
        // A curved lower side has no dependable slope, so it is left out and the mean is taken
        // over three sides instead of four.
        const double a = curvedD ? (r.U.slope + Rise(r.L) + Rise(r.R)) / 3
                                 : (r.U.slope + r.D.slope + Rise(r.L) + Rise(r.R)) / 4;
        if (curvedD && r.D.count > 0) {
            const int32_t x0 = column(r.DL.x), x1 = column(r.DR.x);
            bool found = false;
            double g = -std::numeric_limits<double>::infinity();
            for (int32_t n = 0; n < r.D.count; ++n) {
                const LabelInfo& e = r.D.label[n];
                const int32_t y0 = std::clamp<int32_t>(e.top, 0, labels.nHeight - 1);
                const int32_t y1 = std::clamp<int32_t>(e.bottom, 0, labels.nHeight - 1);
                for (int32_t y = y0; y <= y1; ++y)
                    for (int32_t x = x0; x <= x1; ++x)
                        if (LabelAt(labels, x, y) == uint16_t(e.label)) {
                            // Finds the offset of the lowest label pixel, taken at its centre and
                            // along slope a. With a = 0 and a lowest pixel in row 120, g is 120.5.
                            g = std::max(g, (y + 0.5) - a * (x + 0.5));
                            found = true;
                        }
            }
            // Looks from 2 mm above the lowest pixel down to it for the row that holds most of the
            // edge, so a single stray pixel does not set the side.
            if (found) SetSide(r.D, a, BestOffset(labels, r.D, x0, x1, a, g - mm2, g, 0.1));
        }
        if (curvedU && r.U.count > 0) {
            const int32_t x0 = column(r.UL.x), x1 = column(r.UR.x);
            bool found = false;
            double h = std::numeric_limits<double>::infinity();
            for (int32_t n = 0; n < r.U.count; ++n) {
                const LabelInfo& e = r.U.label[n];
                const int32_t y0 = std::clamp<int32_t>(e.top, 0, labels.nHeight - 1);
                for (int32_t x = x0; x <= x1; ++x) {
                    const int32_t y1 =
                        std::clamp(int32_t(r.U.slope * x + r.U.intercept + 0.5), 0, labels.nHeight - 1);
                    // Climbs from the present line and stops at the first label pixel, so each
                    // column gives the pixel nearest to the line, not the top of the label.
                    for (int32_t y = y1; y >= y0; --y)
                        if (LabelAt(labels, x, y) == uint16_t(e.label)) {
                            h = std::min(h, (y + 0.5) - a * (x + 0.5));
                            found = true;
                            break;
                        }
                }
            }
            if (found) SetSide(r.U, a, BestOffset(labels, r.U, x0, x1, a, h + mm2, h, -0.1));
        }
        // Both curved sides move half a pixel inward, towards the document.
        if (curvedD) SetSide(r.D, r.D.slope, r.D.intercept - 0.5);
        if (curvedU) SetSide(r.U, r.U.slope, r.U.intercept + 0.5);
        if (r.U.theta > 89 && r.U.theta < 91) {
            const int32_t y = int32_t((base.nWidth / 2) * r.U.slope + r.U.intercept);
            // A nearly level upper side within about 13 mm of the top of the image moves down by
            // one pixel.
            if (y > 0 && y < 2 * Mm(base.nXReso, k6p5mm)) SetSide(r.U, r.U.slope, r.U.intercept + 1);
        }
        // The sides have moved, so the corners must be renewed before they are squared.
        if (int32_t e = calcCorner(r)) return e;
        // Squared at the mean angle: the inner box of the four corners in the turned frame.
        const double t = std::atan(a), c = std::cos(t), s = std::sin(t);
        auto X = [&](const Corner& p) { return p.x * c + p.y * s; };
        auto Y = [&](const Corner& p) { return -p.x * s + p.y * c; };
        // The inner box takes the lower of the two top corners and the higher of the two bottom
        // ones, so nothing outside the document is included.
        double top = std::max(Y(r.UL), Y(r.UR)), bottom = std::min(Y(r.DL), Y(r.DR));
        double left = std::max(X(r.UL), X(r.DL)), right = std::min(X(r.UR), X(r.DR));
        if (curvedD) {
            const double m = Mm(base.nXReso, k2mm);
            // With a curved lower edge the corners can disagree widely, so each side may move in
            // by at most 2 mm from its outermost corner. For tops at 10 and 20 and a margin of 3,
            // the top becomes 13 instead of 20.
            top = std::min(top, std::min(Y(r.UL), Y(r.UR)) + m);
            left = std::min(left, std::min(X(r.UL), X(r.DL)) + m);
            bottom = std::max(bottom, std::max(Y(r.DL), Y(r.DR)) - m);
            right = std::max(right, std::max(X(r.UR), X(r.DR)) - m);
        }
        // Inverse of the rotation done by X and Y, back to image coordinates.
        auto back = [&](double bx, double by, Corner& p) {
            p.x = bx * c - by * s;
            p.y = bx * s + by * c;
        };
        back(left, top, r.UL);
        back(right, top, r.UR);
        back(left, bottom, r.DL);
        back(right, bottom, r.DR);
    }
    return 0;
}

int32_t GetPointRectMain(const KELVAIMG& base, const KELVAIMG& labels, Rects& rects, int32_t factor,
                         KELVADIGPOS& pos) {
    if (int32_t r = GetPointAdjust(base, labels, rects)) return r;
    if (rects.empty()) return kDigErrNotFound;
    const RectLine& r = rects.front();
    // Sides shorter than 20 mm are not taken for a document.
    const double min = base.nXReso * k20mm;
    const double w = std::hypot(r.UR.x - r.UL.x + 1, r.UR.y - r.UL.y + 1);
    const double h = std::hypot(r.DL.x - r.UL.x + 1, r.DL.y - r.UL.y + 1);
    if (w < min || h < min) return kDigErrNotFound;
    // Rounds to the nearest scan pixel: 12.3 at factor 6 is 73.8 and becomes 74. The result is not
    // clamped, so a corner may lie outside the scan.
    auto scale = [&](double v) { return int64_t(int32_t(v * factor + 0.5)); };
    pos.ptUL = {scale(r.UL.x), scale(r.UL.y)};
    pos.ptUR = {scale(r.UR.x), scale(r.UR.y)};
    pos.ptDL = {scale(r.DL.x), scale(r.DL.y)};
    pos.ptDR = {scale(r.DR.x), scale(r.DR.y)};
    return 0;
}

} // namespace qvfw::dig
