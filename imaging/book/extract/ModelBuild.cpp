// The book model from traced boundaries: corners, curves, spine points, the six-point model and the
// fallback from the coarse paths.
#include "ModelBuild.h"
#include "BoundaryRefine.h"
#include "CornerSearch.h"
#include "Curve.h"
#include "Frame.h"
#include "Spine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace dewarp {

namespace {

// Start and end of each of the four curves as indexes into the six points, which are ordered top
// left, top spine, top right, then the same along the bottom. Both spine points, 1 and 4, end one
// curve and start the next.
constexpr int kCurveEnds[4][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};
// Start values that lose to any real row: -1 under a maximum for the top curve, the huge value
// under a minimum for the bottom one. Left in place, they mark columns that no path point covered.
constexpr double kUnsetTop = -1.0, kUnsetBottom = 4294967295.0;

// Leaves out the root, since comparing squares gives the same order.
int64_t squaredDistance(const tagPOINT& a, const tagPOINT& b) {
    const int64_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A least-squares line through points [from, to) of `path`: y = line[0] x + line[1], or with
// `byY` x = line[0] y + line[1]. False when fewer than two points or one abscissa only.
bool fitLine(const tagPOINT* path, int from, int to, bool byY, double line[2]) {
    if (to - from < 2) return false;
    std::vector<int> abscissa, ordinate;
    for (int i = from; i < to; ++i) {
        // Swapping the axes lets a nearly vertical path be fitted with a small slope instead of an
        // almost infinite one.
        abscissa.push_back(int(byY ? path[i].y : path[i].x));
        ordinate.push_back(int(byY ? path[i].x : path[i].y));
    }
    // Equal abscissas would make the denominator in fithorline zero.
    if (std::all_of(abscissa.begin(), abscissa.end(), [&](int v) { return v == abscissa.front(); }))
        return false;
    fithorline(abscissa.data(), ordinate.data(), int(abscissa.size()), line);
    return std::isfinite(line[0]) && std::isfinite(line[1]);
}

} // namespace

// Turns a path into one y per column from the smaller to the larger of p.x and q.x, so `values`
// needs room for both ends. Where several points share a column, the top curve keeps the largest y
// and the bottom curve the smallest, the side facing the page. With lo = 10, top points (12, 40)
// and (12, 43) give values[2] = 43.
int get_hor_curve(const tagPOINT* points, const int range[2], tagPOINT p, tagPOINT q, double* values,
                  bool top) {
    LibdewarpProfile profile("get_hor_curve");
    if (points == nullptr || range == nullptr || values == nullptr) DEWARP_PARAM_ERROR();
    const int64_t lo = std::min(p.x, q.x), hi = std::max(p.x, q.x);
    if (range[1] <= range[0] || range[0] < 0) return kBadArgument;
    // The second test refuses a stretch whose last point lies left of the wanted columns.
    if (lo < 0 || points[range[1] - 1].x < lo) return kBadArgument;
    std::fill(values, values + (hi - lo + 1), top ? kUnsetTop : kUnsetBottom);
    for (int i = range[0]; i < range[1]; ++i) {
        const tagPOINT& pt = points[i];
        if (pt.x < lo || pt.x > hi) continue;
        double& v = values[pt.x - lo];
        v = top ? std::max(v, double(pt.y)) : std::min(v, double(pt.y));
    }
    // The corners override whatever the path gave in their columns, so both ends of the curve are
    // set even if the path misses them.
    values[p.x - lo] = double(p.y);
    values[q.x - lo] = double(q.y);
    return kDone;
}

// Cuts both paths down to the stretch between their corners, has get_spine choose one position on
// each, and translates these positions back into path points.
int get_ver_spine(const unsigned char* image, int width, int height, bool colour, const tagPOINT* topPath,
                  const int topRange[2], tagPOINT topLeft, tagPOINT topRight, const tagPOINT* bottomPath,
                  const int bottomRange[2], tagPOINT bottomLeft, tagPOINT bottomRight, tagPOINT spine[2],
                  bool outer) {
    LibdewarpProfile profile("get_ver_spine");
    if (topPath == nullptr || bottomPath == nullptr || spine == nullptr) DEWARP_PARAM_ERROR();
    int iA = 0, iB = 0, jA = 0, jB = 0;
    get_end_ind(topPath, topRange, topLeft, topRight, &iA, &iB);
    get_end_ind(bottomPath, bottomRange, bottomLeft, bottomRight, &jA, &jB);
    // The positions are relative to iA and jA and begin at the middle of each stretch. With iA =
    // 20 and iB = 120 the start is 50, which stands for topPath[70].
    int found[2] = {(iB - iA) / 2, (jB - jA) / 2};
    const int result = get_spine(image, width, height, colour, topPath + iA, iB - iA, bottomPath + jA,
                                 jB - jA, found, outer);
    // Both points are filled in whatever code get_spine returned, so a caller may go on with them
    // after a result other than kDone.
    spine[0] = topPath[iA + found[0]];
    spine[1] = bottomPath[jA + found[1]];
    return result;
}

// Finds the corner between a mostly horizontal path `a` and a mostly vertical path `b`. It first
// takes the outermost point of `a` with a point of `b` close by, then fits a line to each path
// near it and moves to the point of `a` nearest to where the lines meet. The scans stop early, so
// `a` must run left to right and `b` top to bottom.
int get_intersect(const tagPOINT* a, int countA, const tagRECT& rectA, const tagPOINT* b, int countB,
                  const tagRECT& rectB, tagPOINT& corner, bool leftSide, bool top, bool outer) {
    LibdewarpProfile profile("get_intersect");
    if (a == nullptr || b == nullptr) DEWARP_PARAM_ERROR();
    const int xLo = std::max(int(rectA.left), int(rectB.left)),
              xHi = std::min(int(rectA.right), int(rectB.right));
    const int yLo = std::max(int(rectA.top), int(rectB.top)),
              yHi = std::min(int(rectA.bottom), int(rectB.bottom));
    // A corner can only lie where the two rectangles overlap, and the limits above are that
    // overlap.
    if (xHi < xLo || yHi < yLo) DEWARP_THROW(kDetectionFailed, "???????????");
    // The number of path points per line fit: with rectA.right 2000 and rectB.bottom 3000 it is
    // 300.
    const int win = std::max(int(rectA.right), int(rectB.bottom)) / 10;
    // A lower score means further out towards the wanted corner, with y counting double. At the
    // top left, (10, 20) scores 50 and (14, 17) scores 48, so the higher point wins. For an outer
    // bottom corner x counts double instead.
    int wx = leftSide ? 1 : -1, wy = top ? 2 : -2;
    if (!top && outer) {
        wx = leftSide ? 2 : -2;
        wy = -1;
    }
    const auto score = [&](const tagPOINT& p) { return wx * int(p.x) + wy * int(p.y); };
    // The search starts from the opposite, innermost end of the score, which a real candidate has
    // to beat.
    tagPOINT best{leftSide ? rectB.right - 1 : 0, top ? rectA.bottom - 1 : 0};
    int bestScore = score(best), bestA = -1, bestB = -1;
    const auto tryPoint = [&](int i) {
        for (int j = 0; j < countB; ++j) {
            if (b[j].y < yLo) continue;
            if (b[j].y > yHi) break;
            // Near means at most 8 pixels apart on each axis. The first such point of `b` settles
            // the pairing for this point of `a`, even if a later one is closer.
            if (std::max(std::llabs(a[i].x - b[j].x), std::llabs(a[i].y - b[j].y)) <= 8) {
                if (score(a[i]) < bestScore) {
                    best = a[i];
                    bestScore = score(a[i]);
                    bestA = i;
                    bestB = j;
                }
                break;
            }
        }
    };
    // Scanning starts from the outer side, and tryPoint replaces only on a strictly lower score,
    // so of equal candidates the one met first is kept.
    if (leftSide) {
        for (int i = 0; i < countA; ++i) {
            if (a[i].x < xLo) continue;
            if (a[i].x > xHi) break;
            tryPoint(i);
        }
    } else {
        for (int i = countA - 1; i >= 0; --i) {
            if (a[i].x > xHi) continue;
            if (a[i].x < xLo) break;
            tryPoint(i);
        }
    }
    // No point of `a` both had a partner in `b` and beat the starting score.
    if (bestA < 0) DEWARP_THROW(kBadArgument, "???????????");
    corner = best;
    // An outer bottom corner is not refined by line fits; the candidate itself is the answer.
    if (!top && outer) return kDone;

    // The two boundaries near the candidate as straight lines, and the path point nearest their meeting.
    double lineA[2], lineB[2];
    // Each line uses points leading away from the corner into the page: after the candidate for a
    // left or top position, before it for a right or bottom one.
    const bool fittedA = leftSide ? fitLine(a, bestA, std::min(bestA + win, countA - 1), false, lineA)
                                  : fitLine(a, std::max(bestA - win, 0), bestA, false, lineA);
    const bool fittedB = top ? fitLine(b, bestB, std::min(bestB + win, countB - 1), true, lineB)
                             : fitLine(b, std::max(bestB - win, 0), bestB, true, lineB);
    // Too few points for a line: the candidate is the corner.
    if (!fittedA || !fittedB) return kDone;
    // Line A is y = ka x + ba and line B is x = kb y + mb; putting one into the other gives the
    // formulas below. With ka 0, ba 50, kb 0.1 and mb 20 they meet at (25, 50). A product ka * kb
    // of 1 means parallel lines, which have no single meeting point.
    const double ka = lineA[0], ba = lineA[1], kb = lineB[0], mb = lineB[1];
    double x = 0, y = ba;
    if (ka * kb != 1) {
        x = (ba * kb + mb) / (1 - ka * kb);
        y = (ka * mb + ba) / (1 - ka * kb);
    }
    // The corner moves only to a point of `a` within about 20 columns and a summed distance below
    // 200; otherwise the candidate stays. The result is therefore a path point, not the computed
    // meeting point.
    double nearest = 200;
    for (int i = 0; i < countA; ++i) {
        if (a[i].x < int(x) - 20) continue;
        if (a[i].x > int(x) + 20) break;
        const double d = std::fabs(double(a[i].x) - x) + std::fabs(double(a[i].y) - y);
        if (d < nearest) {
            nearest = d;
            corner = a[i];
        }
    }
    return kDone;
}

// Works on two index stretches of one point array, each with an exclusive end. It looks for their
// closest approach and returns the midpoint of the gap, or the middle of the shared run if they
// touch.
int get_intersect(const tagPOINT* points, const int a[2], const int b[2], tagPOINT& result) {
    LibdewarpProfile profile("get_intersect");
    if (points == nullptr || a == nullptr || b == nullptr) DEWARP_PARAM_ERROR();
    const int a0 = a[0], a1 = a[1], b0 = b[0], b1 = b[1];
    if (a1 <= a0 || b1 <= b0) DEWARP_PARAM_ERROR();
    const auto sq = [&](int i, int j) {
        const int dx = int(points[i].x - points[j].x), dy = int(points[i].y - points[j].y);
        return dx * dx + dy * dy;
    };
    // The distances between the stretches' ends give a first upper bound, which lets the double
    // loop reject most far pairs cheaply.
    int v = std::min({sq(a0, b0), sq(a0, b1 - 1), sq(a1 - 1, b0), sq(a1 - 1, b1 - 1)});
    int r = int(std::sqrt(double(v)));
    int i = a1 - 1, j = b1 - 1;
    for (int k = a0; k < a1; ++k)
        for (int m = b0; m < b1; ++m) {
            // r is the root of v rounded down, so an offset above r on either axis already means a
            // squared distance greater than v.
            if (std::llabs(points[k].x - points[m].x) > r || std::llabs(points[k].y - points[m].y) > r)
                continue;
            const int d = sq(k, m);
            if (d < v) {
                v = d;
                r = int(std::sqrt(double(v)));
                i = k;
                j = m;
            }
        }
    // Since r is rounded down, a gap just under 4 still passes: a squared distance of 15 gives 3,
    // while 16 gives 4 and fails.
    if (r > 3) return kDetectionFailed;
    if (r > 0) {
        result = {(points[i].x + points[j].x) / 2, (points[i].y + points[j].y) / 2};
        return kDone;
    }
    // The stretches share a point: the middle of the run they share.
    const auto holds = [&](const tagPOINT& p, int from, int to) {
        // The search window is clipped to the second stretch, so a match outside it does not
        // count.
        for (int m = std::max(from, b0); m <= std::min(to, b1 - 1); ++m)
            if (points[m].x == p.x && points[m].y == p.y) return true;
        return false;
    };
    // d is the index offset between the stretches. Walking back and then forward from i, each
    // point is looked for within ten positions of its expected partner, so the stretches may drift
    // apart a little in index but must follow the shared part in the same direction.
    const int d = j - i;
    int k = i;
    while (k > a0 && holds(points[k - 1], k + d - 11, k + d + 9))
        --k;
    int forward = i;
    while (forward < a1 - 1 && holds(points[forward + 1], forward + d - 9, forward + d + 11))
        ++forward;
    // The added 1 rounds up: a run from 10 to 13 gives point 12.
    result = points[(k + forward + 1) / 2];
    return kDone;
}

// Splits the top and bottom curves at the spine points and copies them into the model's four
// arrays. `top` must start at the column of six[0] and `bottom` at that of six[3], with one sample
// per column.
int BBFromBound(const tagPOINT six[6], const double* top, const double* bottom, tagBOOK_MODEL* model) {
    if (top == nullptr || bottom == nullptr)
        DEWARP_THROW(kDetectionFailed, "Invalid top or bottom boundary!");
    if (six == nullptr || model == nullptr) DEWARP_PARAM_ERROR();
    int lengths[4];
    for (int j = 0; j < 4; ++j) {
        // Both end columns count, so points at x 100 and 400 give 301 samples. All four lengths
        // and arrays are checked before anything is written to the model.
        lengths[j] = int(six[kCurveEnds[j][1]].x - six[kCurveEnds[j][0]].x + 1);
        // The model's arrays hold LIBDEWARP_MAX_SAMPLES samples each.
        if (lengths[j] > LIBDEWARP_MAX_SAMPLES) DEWARP_PARAM_ERROR();
        if (lengths[j] > 0 && (model->pCurveX[j] == nullptr || model->pCurveY[j] == nullptr))
            DEWARP_PARAM_ERROR();
    }
    for (int k = 0; k < 6; ++k) {
        model->iPointX[k] = int32_t(six[k].x);
        model->iPointY[k] = int32_t(six[k].y);
    }
    // The second half starts on the last sample of the first, so the spine column is in both. With
    // points at 100, 400 and 900, the right half begins at top + 300. The limit at 0 keeps the
    // pointer from moving ahead of the array.
    const double* sources[4] = {top, top + std::max(lengths[0] - 1, 0), bottom,
                                bottom + std::max(lengths[2] - 1, 0)};
    for (int j = 0; j < 4; ++j) {
        model->iCurveLen[j] = lengths[j];
        const int64_t x0 = six[kCurveEnds[j][0]].x;
        for (int k = 0; k < lengths[j]; ++k) {
            model->pCurveX[j][k] = double(x0 + k);
            model->pCurveY[j][k] = sources[j][k];
        }
        model->bCurveFlag[j] = true;
    }
    return kDone;
}

// Builds the model from the coarse paths alone: scale them up, find the corners on them, make a
// gapless curve per edge, locate the spine, then fill and smooth the model. Corners come as top
// left, top right, bottom left, bottom right in full-size coordinates, and just the first two
// ranges, top and bottom, are used.
int init_book_model_from_coarse_model(const unsigned char* image, int width, int height,
                                      const tagPOINT corners[4], int workSize, const tagPOINT* coarse,
                                      const int ranges[4][2], tagBOOK_MODEL* model,
                                      const tagBOK_CRR_PRM* /*prm*/) {
    LibdewarpProfile profile("init_book_model_from_coarse_model");
    if (width <= 0 || height <= 0 || corners == nullptr || workSize <= 0 || coarse == nullptr ||
        model == nullptr)
        DEWARP_PARAM_ERROR();
    for (int j = 0; j < 2; ++j)
        if (ranges[j][0] < 0 || ranges[j][0] >= ranges[j][1]) return kBadArgument;
    const int topCount = ranges[0][1] - ranges[0][0], bottomCount = ranges[1][1] - ranges[1][0];
    // Each copy has the room of two points per column.
    if (topCount > 2 * width || bottomCount > 2 * width) return kBadArgument;
    // One block holds both paths, two points per column each, and a second holds both curves, one
    // sample per column each.
    std::vector<tagPOINT> paths(size_t(4) * size_t(width));
    std::vector<double> curves(size_t(2) * size_t(width));
    tagPOINT* topPath = paths.data();
    tagPOINT* bottomPath = paths.data() + 2 * size_t(width);
    double* topCurve = curves.data();
    double* bottomCurve = curves.data() + size_t(width);
    std::copy(coarse + ranges[0][0], coarse + ranges[0][1], topPath);
    std::copy(coarse + ranges[1][0], coarse + ranges[1][1], bottomPath);
    // The factor is cut to a whole number. A longer side of 4000 with a working size of 1000 gives
    // 4, so (120, 50) becomes (480, 200).
    const int64_t factor = int64_t(float(std::max(width, height)) / float(workSize));
    for (tagPOINT* path : {topPath, bottomPath})
        for (int i = 0; i < (path == topPath ? topCount : bottomCount); ++i) {
            path[i].x *= factor;
            path[i].y *= factor;
        }

    // The path points nearest the coarse corners, searched from each end as far beyond the corner
    // as the end lies before it.
    const auto nearEnds = [](const tagPOINT* path, int count, const tagPOINT& left, const tagPOINT& right,
                             tagPOINT* foundLeft, tagPOINT* foundRight) {
        *foundLeft = path[0];
        // With the path starting at x 100 and the corner at 130, points up to x 160 are tried. If
        // the corner lies left of the path, the loop ends at once and the first point is kept.
        for (int i = 0; i < count && path[i].x <= 2 * left.x - path[0].x; ++i)
            if (squaredDistance(path[i], left) < squaredDistance(*foundLeft, left)) *foundLeft = path[i];
        *foundRight = path[count - 1];
        // The same search mirrored from the right end.
        for (int i = count - 1; i >= 0 && path[i].x >= 2 * right.x - path[count - 1].x; --i)
            if (squaredDistance(path[i], right) < squaredDistance(*foundRight, right)) *foundRight = path[i];
    };
    tagPOINT tl, tr, bl, br;
    nearEnds(topPath, topCount, corners[0], corners[1], &tl, &tr);
    nearEnds(bottomPath, bottomCount, corners[2], corners[3], &bl, &br);
    // The curves hold one sample per image column.
    for (const tagPOINT* c : {&tl, &tr, &bl, &br})
        if (c->x < 0 || c->x >= width) return kBadArgument;
    // The columns below are counted from left to right, so a right corner left of its partner
    // cannot be used.
    if (tr.x < tl.x || br.x < bl.x) return kBadArgument;

    const int topRange[2] = {0, topCount}, bottomRange[2] = {0, bottomCount};
    // Order matters: get_hor_curve leaves marks in uncovered columns, and fill_empty_curve runs on
    // each curve before it is read. The chain stops at the first step that fails.
    if (get_hor_curve(topPath, topRange, tl, tr, topCurve, true) != kDone ||
        fill_empty_curve(topCurve, int(tr.x - tl.x), height) != kDone ||
        get_hor_curve(bottomPath, bottomRange, bl, br, bottomCurve, false) != kDone ||
        fill_empty_curve(bottomCurve, int(br.x - bl.x), height) != kDone)
        return kBadArgument;

    // One point per column along each curve.
    const int topColumns = int(tr.x - tl.x), bottomColumns = int(br.x - bl.x);
    // The path buffers are reused, so the scaled coarse points are gone from here on. The right
    // corner's own column is left out, and position k now stands for column tl.x + k.
    for (int k = 0; k < topColumns; ++k)
        topPath[k] = {tl.x + k, int64_t(topCurve[k])};
    for (int k = 0; k < bottomColumns; ++k)
        bottomPath[k] = {bl.x + k, int64_t(bottomCurve[k])};
    const int topColumnRange[2] = {0, topColumns}, bottomColumnRange[2] = {0, bottomColumns};
    tagPOINT spine[2];
    get_ver_spine(image, width, height, true, topPath, topColumnRange, tl, tr, bottomPath, bottomColumnRange,
                  bl, br, spine, false);

    // k is the spine's column within the bottom curve. As bottomPath leaves out the last column, k
    // + 1 is still a valid sample.
    const int64_t k = spine[1].x - bl.x;
    // The order has to match kCurveEnds. The top spine y comes from the curve itself, while the
    // bottom one takes the smaller y of two neighbouring columns.
    const tagPOINT six[6] = {tl,
                             {spine[0].x, int64_t(int(topCurve[spine[0].x - tl.x]))},
                             tr,
                             bl,
                             {spine[1].x, int64_t(std::min(int(bottomCurve[k]), int(bottomCurve[k + 1])))},
                             br};
    // The curves are copied into the model here, so the local buffers may go out of scope;
    // smoothing comes after, because it works on the filled model.
    BBFromBound(six, topCurve, bottomCurve, model);
    model_smooth(model, nullptr, width, height);
    return kDone;
}

} // namespace dewarp
