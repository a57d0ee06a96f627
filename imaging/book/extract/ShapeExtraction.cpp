// The two stages of the page model from the coarse corners: the four boundaries traced on the reduced
// working image, then again at full resolution along the top page's edge and, when the outline model
// rejects that, along the page stack's, with the corners where they meet, the spine and the smoothed
// model; and the small corner measures beside them.
#include "BoundaryTracing.h"
#include "CornerSearch.h"
#include "Curve.h"
#include "DirectionalGradient.h"
#include "Extract.h"
#include "FineCorner.h"
#include "Frame.h"
#include "Model.h"
#include "ModelBuild.h"
#include "ShapeModel.h"
#include "WorkerThreads.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace dewarp {

namespace {

// Both limits are inclusive pixel indices, so with a width of 100 an x of 99 is inside and 100 is
// not.
bool inside(const tagPOINT& p, int width, int height) {
    return p.x >= 0 && p.x <= width - 1 && p.y >= 0 && p.y <= height - 1;
}

} // namespace

// Reduces the image so that its longer side is workSize, never enlarging it, then traces on the
// gradient of that working image. The caller must supply the buffer for coarse, and the points,
// the ranges and the returned status all come from get_dewarp_lwof.
int get_coarse_model(const unsigned char* image, int width, int height, bool colour,
                     const tagPOINT corners[4], const int* background, int workSize, int maskWidth,
                     tagPOINT*& coarse, int ranges[4][2]) {
    LibdewarpProfile profile("get_coarse_model");
    if (coarse == nullptr) DEWARP_THROW(kMemoryExhausted, "memory error ");
    // A copy, because scale_points moves the corners to the working size in place.
    tagPOINT c[4] = {corners[0], corners[1], corners[2], corners[3]};
    const int M = std::max(width, height);
    // Multiplying before dividing matters in integers: a workSize of 800, a maskWidth of 60 and a
    // longer side of 3200 give 15, where 800 / 3200 alone would already be 0.
    const int workMask = workSize * maskWidth / M;
    int sw = width, sh = height;
    if (workSize < M) {
        // The 64-bit product cannot overflow. A 4000 x 3000 image with a workSize of 1000 becomes
        // 1000 x 750.
        sw = int(int64_t(width) * workSize / M);
        sh = int(int64_t(height) * workSize / M);
    }
    const int64_t area = int64_t(sw) * sh;
    // The first area bytes take the grey plane, and the remaining 3 * area hold the reduced image
    // when there is one.
    LibDewarpHeapMemory work = DEWARP_HEAP(4 * area);
    // Stays null only for a grey image used at its own size, so the tracing then gets no colour
    // plane.
    const unsigned char* colourImage = nullptr;
    const unsigned char* grey = work.data();
    if (workSize < M) {
        scale_image(image, width, height, colour, work.data() + area, sw, sh);
        rgb2gray(work.data() + area, work.data(), sw, sh);
        colourImage = work.data() + area;
    } else if (colour) {
        rgb2gray(image, work.data(), width, height);
        colourImage = image;
    } else {
        // A grey image that needs no reduction is read directly, without a copy.
        grey = image;
    }
    LibDewarpHeapMemory cost = DEWARP_HEAP(3 * area);
    gradient(sw, sh, grey, cost.data(), nullptr, nullptr);
    // The corners must be in the coordinates of the gradient image before the tracing uses them.
    scale_points(width, height, sw, sh, c, 4);
    return get_dewarp_lwof(colourImage, cost.data(), sw, sh, c, workMask, coarse, ranges, background, false,
                           nullptr);
}

// Runs the inner pass first and the outer pass only if the inner outline is rejected. Whichever
// pass ran last leaves its outline in the model and its spine status as the return value. An
// unusable path, corner or spine throws instead of returning.
int get_fine_model(const unsigned char* image, int width, int height, bool colour, int workSize,
                   const tagPOINT* /*corners*/, const tagPOINT* coarse, const int ranges[4][2],
                   const int* background, tagBOOK_MODEL* model, tagBOK_CRR_PRM* prm) {
    LibdewarpProfile profile("get_fine_model");
    const int w = width, h = height;
    // Columns a path never visits stay invalid, so that the smoothing refuses them.
    std::vector<double> topCurve(size_t(w), -1.0), bottomCurve(size_t(w), -1.0);
    std::vector<tagPOINT> fine(size_t(4) * (size_t(w) + size_t(h)));
    // One buffer holds all four paths in separate slots. With w = 1000 and h = 800 they start at
    // 0, 2000, 4000 and 5600 of 7200 points, so boundaries traced in parallel have separate output
    // ranges.
    const int slot[4] = {0, 2 * w, 4 * w, 4 * w + 2 * h};
    const int room[4] = {2 * w, 2 * w, 2 * h, 2 * h};
    const double threshold = iniDouble("INBB_REJ_THRESH");
    int result = kDone;
    // A threshold of zero or less starts at the outer pass. The inner pass is then skipped and
    // bInnerBoundaryOk is left as the caller set it.
    for (int pass = threshold <= 0 ? 1 : 0; pass <= 1; ++pass) {
        const bool outer = pass == 1;
        stFinePathArg records[4];
        for (int j = 0; j < 4; ++j) {
            stFinePathArg& r = records[j];
            r.pbyImg = image;
            r.iWidth = w;
            r.iHeight = h;
            r.bColor = colour;
            r.iWorkSize = workSize;
            r.pCoarsePath = coarse + ranges[j][0];
            // A range is a start and an end index into coarse with the end excluded, so the
            // difference is the number of points.
            r.nCoarseNum = ranges[j][1] - ranges[j][0];
            r.pPath = fine.data() + slot[j];
            r.nPathNum = 0;
            r.iDirection = j;
            r.pBkColor = background;
            r.bOuter = outer;
            r.bExitThread = true;
            r.nPathCapacity = room[j];
        }
        if (iniInt("ENB_MLT_THR") == 1) {
            // The inner pass traces all four boundaries at once, the outer pass the top and the bottom
            // while this thread waits, then the sides here.
            const int threaded = outer ? 2 : 4;
            raiseWorkerFailure(records, threaded, runThreads(records, threaded, get_fine_path_local));
            for (int j = threaded; j < 4; ++j) {
                stFinePathArg& r = records[j];
                get_fine_path(image, w, h, colour, workSize, r.pCoarsePath, r.nCoarseNum, r.rcPatch, r.pPath,
                              r.nPathNum, j, background, outer, r.nPathCapacity);
            }
        } else {
            for (int j = 0; j < 4; ++j) {
                stFinePathArg& r = records[j];
                get_fine_path(image, w, h, colour, workSize, r.pCoarsePath, r.nCoarseNum, r.rcPatch, r.pPath,
                              r.nPathNum, j, background, outer, r.nPathCapacity);
            }
        }
        // The intersections below need at least one point on every boundary, so an empty path ends
        // the extraction here.
        for (const stFinePathArg& r : records)
            if (r.nPathNum < 1) DEWARP_THROW(kDetectionFailed, "error in get_fine_path");
        const stFinePathArg &top = records[0], &bottom = records[1], &left = records[2], &right = records[3];
        tagPOINT corners[4];
        // The corners are numbered top-left, top-right, bottom-left, bottom-right. The first two
        // flags of each call say whether the corner is on the left and whether it is at the top.
        get_intersect(top.pPath, top.nPathNum, top.rcPatch, left.pPath, left.nPathNum, left.rcPatch,
                      corners[0], true, true, outer);
        get_intersect(top.pPath, top.nPathNum, top.rcPatch, right.pPath, right.nPathNum, right.rcPatch,
                      corners[1], false, true, outer);
        get_intersect(bottom.pPath, bottom.nPathNum, bottom.rcPatch, left.pPath, left.nPathNum, left.rcPatch,
                      corners[2], true, false, outer);
        get_intersect(bottom.pPath, bottom.nPathNum, bottom.rcPatch, right.pPath, right.nPathNum,
                      right.rcPatch, corners[3], false, false, outer);
        for (const tagPOINT& c : corners)
            if (!inside(c, w, h)) DEWARP_THROW(kDetectionFailed, "??????????????? ");
        // Only the inner pass refines its corners, and since this can move them, their bounds are
        // tested once more below.
        if (!outer) {
            bool found[4] = {};
            if (fine_corner(image, w, h, colour, top.pPath, top.nPathNum, bottom.pPath, bottom.nPathNum,
                            corners, found) != kDone)
                DEWARP_THROW(kDetectionFailed, "error in fine_corner");
        }
        const tagPOINT &tl = corners[0], &tr = corners[1], &bl = corners[2], &br = corners[3];
        // The curves hold one sample per column between their corners.
        if (tr.x < tl.x || br.x < bl.x || !inside(tl, w, h) || !inside(tr, w, h) || !inside(bl, w, h) ||
            !inside(br, w, h))
            DEWARP_THROW(kDetectionFailed, "??????????????? ");
        // Without the refill, columns outside the new corners would keep samples from the rejected
        // inner pass.
        std::fill(topCurve.begin(), topCurve.end(), -1.0);
        std::fill(bottomCurve.begin(), bottomCurve.end(), -1.0);
        // Both ranges index the shared path buffer, which is why the bottom one begins at its slot
        // and not at 0.
        const int topRange[2] = {0, top.nPathNum}, bottomRange[2] = {slot[1], slot[1] + bottom.nPathNum};
        get_hor_curve(fine.data(), topRange, tl, tr, topCurve.data(), true);
        get_hor_curve(fine.data(), bottomRange, bl, br, bottomCurve.data(), false);
        tagPOINT spine[2];
        result = get_ver_spine(image, w, h, colour, fine.data(), topRange, tl, tr, fine.data(), bottomRange,
                               bl, br, spine, outer);
        // The strict inequalities also keep the curve lookups below in range. With bl.x = 100,
        // br.x = 900 and a spine at 899, k is 799 and k + 1 is 800, the last sample between the
        // corners.
        if (!(spine[0].x > tl.x && spine[0].x < tr.x && spine[1].x > bl.x && spine[1].x < br.x))
            DEWARP_THROW(kDetectionFailed, "??????????????? ");
        const int64_t k = spine[1].x - bl.x;
        // The curves are indexed from their left corner, so the spine's column is made relative to
        // it. The spine points take their heights from the curves, and the bottom one uses the
        // smaller y of two neighbouring columns.
        const tagPOINT six[6] = {
            tl,
            {spine[0].x, int64_t(int(topCurve[size_t(spine[0].x - tl.x)]))},
            tr,
            bl,
            {spine[1].x, int64_t(std::min(int(bottomCurve[size_t(k)]), int(bottomCurve[size_t(k + 1)])))},
            br};
        BBFromBound(six, topCurve.data(), bottomCurve.data(), model);
        // Smoothing comes before the check, so the outline model judges the same shape that would
        // be returned.
        model_smooth(model, nullptr, w, h);
        if (!outer) {
            bool ok = true;
            // The status is not consulted, only ok. If book.model cannot be loaded, ok stays true
            // and the inner outline is kept.
            CheckInnerBoundary(model, &ok);
            prm->bInnerBoundaryOk = ok;
            if (ok) break;
        }
    }
    return result;
}

// Measures how far each corner of p lies from the matching side of q: corners 0 and 2 against the
// line through q[0] and q[2], corners 1 and 3 against the one through q[1] and q[3]. For a side
// from (10, 0) to (10, 100) and a corner at (13, 5) the result is 3.
int EvalCorner(const tagPOINT p[4], const tagPOINT q[4], double d[4]) {
    if (p == nullptr || q == nullptr || d == nullptr) DEWARP_PARAM_ERROR();
    // x = k y + m through q[a] and q[b].
    const auto line = [q](int a, int b, double* k, double* m) {
        // Taking x as a function of y keeps upright sides finite, with a slope of 0. Two points of
        // equal y are treated as an upright line through q[a].
        const double dy = double(q[a].y - q[b].y);
        *k = dy == 0 ? 0 : double(q[a].x - q[b].x) / dy;
        *m = double(q[a].x) - *k * double(q[a].y);
    };
    double kl, ml, kr, mr;
    line(0, 2, &kl, &ml);
    line(1, 3, &kr, &mr);
    for (int i = 0; i < 4; ++i) {
        const double k = i % 2 == 0 ? kl : kr, m = i % 2 == 0 ? ml : mr;
        // The division by the root turns the horizontal gap into the perpendicular distance.
        d[i] = std::fabs(double(p[i].x) - k * double(p[i].y) - m) / std::sqrt(k * k + 1);
    }
    return 0;
}

// Fits a = r * b + o to each of the three pairs (i, i + 3), then asks that the ratios agree and
// that the middle offset is the mean of the outer two. The two b values of a pair must differ, as
// their difference is the divisor.
bool check_6_points(const int32_t a[6], const int32_t b[6], double ratioTolerance, double offsetTolerance) {
    LibdewarpProfile profile("check_6_points");
    const double r0 = double(a[0] - a[3]) / double(b[0] - b[3]),
                 r1 = double(a[1] - a[4]) / double(b[1] - b[4]),
                 r2 = double(a[2] - a[5]) / double(b[2] - b[5]);
    if (std::max({std::fabs(r0 - r1), std::fabs(r0 - r2), std::fabs(r1 - r2)}) >= ratioTolerance)
        return false;
    // For a = {20, 30, 40, 0, 10, 20} and b = {10, 10, 10, 0, 0, 0} the ratios are all 2 and the
    // offsets 0, 10 and 20, so the middle one deviates by 0 and the test passes for a positive
    // tolerance.
    const double o0 = a[0] - r0 * b[0], o2 = a[2] - r2 * b[2], o1 = a[1] - r1 * b[1];
    return std::fabs(2 * o1 / (o0 + o2) - 1) < offsetTolerance;
}

} // namespace dewarp
