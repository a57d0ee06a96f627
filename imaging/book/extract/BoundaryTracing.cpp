// The coarse and the fine tracing of the four book boundaries.
#include "BoundaryTracing.h"
#include "BoundaryPath.h"
#include "BoundaryRefine.h"
#include "CornerSearch.h"
#include "DirectionalGradient.h"
#include "PathTwoPoints.h"
#include "WorkerThreads.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace dewarp {

namespace {

// Clears rows r0..r1 and columns c0..c1 of a plane, within the patch.
void clearBox(unsigned char* plane, int pw, int ph, int r0, int r1, int c0, int c1) {
    r0 = std::max(r0, 0), r1 = std::min(r1, ph - 1), c0 = std::max(c0, 0), c1 = std::min(c1, pw - 1);
    // A box wholly beside the plane leaves c1 < c0 after clipping; the test keeps memset from a
    // negative width.
    for (int r = r0; r <= r1; ++r)
        if (c1 >= c0) std::memset(plane + size_t(r) * size_t(pw) + size_t(c0), 0, size_t(c1 - c0 + 1));
}

// Columns c0..c1 of a pw-wide plane of ph rows, packed.
void copyColumns(const unsigned char* plane, int pw, int ph, int c0, int c1, unsigned char* out) {
    const int w = c1 - c0 + 1;
    for (int r = 0; r < ph; ++r)
        std::memcpy(out + size_t(r) * size_t(w), plane + size_t(r) * size_t(pw) + size_t(c0), size_t(w));
}

} // namespace

// Traces the top, bottom, left and right path, in this order, into four equal slots of `coarse`,
// which must hold 8 * max(sw, sh) points. ranges[j] receives the start and the exclusive end of
// path j. The corners come as top left, top right, bottom left, bottom right.
int get_dewarp_lwof(const unsigned char* colour, const unsigned char* cost, int sw, int sh,
                    const tagPOINT corners[4], int maskWidth, tagPOINT* coarse, int ranges[4][2],
                    const int* background, bool /*unused*/, const unsigned char* /*unusedImage*/) {
    LibdewarpProfile profile("get_dewarp_lwof");
    if (cost == nullptr || corners == nullptr || coarse == nullptr || ranges == nullptr || sw <= 0 ||
        sh <= 0 || (maskWidth >= 2 && (colour == nullptr || background == nullptr)))
        DEWARP_PARAM_ERROR();
    const int M = std::max(sw, sh);
    const auto extent = [M](const char* key) { return int(iniDouble(key) * M); };
    const int S = int(iniDouble("OEM_CSE_CON_SFT") * M);
    const tagPOINT &tl = corners[0], &tr = corners[1], &bl = corners[2], &br = corners[3];
    const int64_t w1 = sw - 1, h1 = sh - 1;
    stPath2PointsArg records[4];
    // Each path runs S pixels past its two corners, cut at the image border: corners at x = 60 and
    // 400 with S = 10 give a top path from 50 to 410.
    const tagPOINT ends[4][2] = {{{std::max<int64_t>(tl.x - S, 0), std::min(tl.y, h1)},
                                  {std::min<int64_t>(tr.x + S, w1), std::min(tr.y, h1)}},
                                 {{std::max<int64_t>(bl.x - S, 0), std::max<int64_t>(bl.y, 0)},
                                  {std::min<int64_t>(br.x + S, w1), std::max<int64_t>(br.y, 0)}},
                                 {{std::min(tl.x, w1), std::max<int64_t>(tl.y - S, 0)},
                                  {std::min(bl.x, w1), std::min<int64_t>(bl.y + S, h1)}},
                                 {{std::max<int64_t>(tr.x, 0), std::max<int64_t>(tr.y - S, 0)},
                                  {std::max<int64_t>(br.x, 0), std::min<int64_t>(br.y + S, h1)}}};
    const int low[4] = {extent("OEM_CRV_T_EXT_T"), extent("OEM_CRV_B_EXT_T"), extent("OEM_CRV_L_EXT_L"),
                        extent("OEM_CRV_R_EXT_L")};
    const int high[4] = {extent("OEM_CRV_T_EXT_B"), extent("OEM_CRV_B_EXT_B"), extent("OEM_CRV_L_EXT_R"),
                         extent("OEM_CRV_R_EXT_R")};
    for (int j = 0; j < 4; ++j) {
        stPath2PointsArg& r = records[j];
        r.pbyImg = colour;
        r.pbyGrad = cost;
        r.iWidth = sw;
        r.iHeight = sh;
        if (background != nullptr) std::copy(background, background + 3, r.nBkColor);
        r.ptEnds[0] = ends[j][0];
        r.ptEnds[1] = ends[j][1];
        r.iExtLow = low[j];
        r.iExtHigh = high[j];
        r.iEdgeWidth = maskWidth;
        r.bHorizontal = j < 2;
        r.bLowSide = j == 0 || j == 2;
        r.bUpStep = r.bDownStep = true;
        r.pPath = coarse;
        // nPathNum goes in as the slot's start and comes back as the path's end, and the capacity
        // is an index into the whole array, not a length. With M = 500, path 2 owns points 2000 to
        // 2999.
        r.nPathNum = 2 * M * j;
        // Each path stays in its own slot.
        r.nPathCapacity = 2 * M * (j + 1);
        r.bExitThread = true;
    }
    int result = kDone;
    if (iniInt("ENB_MLT_THR") == 1) {
        raiseWorkerFailure(records, 4, runThreads(records, 4, get_path_2_points_local));
    } else {
        for (stPath2PointsArg& r : records)
            result = get_path_2_points(r.pbyImg, r.pbyGrad, sw, sh, r.nBkColor, r.ptEnds, r.iExtLow,
                                       r.iExtHigh, r.iEdgeWidth, r.bHorizontal, r.bLowSide, true, true,
                                       coarse, r.nPathNum, r.nPathCapacity);
    }
    for (int j = 0; j < 4; ++j) {
        ranges[j][0] = 2 * M * j;
        ranges[j][1] = records[j].nPathNum;
    }
    // get_fine_path refuses an empty coarse path, so a missing one stops the work here.
    for (int j = 0; j < 4; ++j)
        if (ranges[j][0] >= ranges[j][1]) DEWARP_THROW(kDetectionFailed, "error in get coarse model");
    return result;
}

// Traces one coarse path again at full size: scales it up, cuts out a patch around it, turns the
// patch into costs, searches in a narrow band along the coarse path and mends the ends of an inner
// top path. The work is done in patch coordinates and moved to image coordinates at the end.
// Boundary 0 is the top, 1 the bottom, 2 and 3 are the sides.
int get_fine_path(const unsigned char* image, int width, int height, bool colour, int workSize,
                  const tagPOINT* coarse, int coarseCount, tagRECT& patch, tagPOINT* fine, int& fineCount,
                  int boundary, const int* background, bool outer, int capacity) {
    LibdewarpProfile profile("get_fine_path");
    if (image == nullptr || coarse == nullptr || fine == nullptr || coarseCount < 1 || workSize <= 0 ||
        width <= 0 || height <= 0 || boundary < 0 || boundary > 3)
        DEWARP_PARAM_ERROR();
    // Coarse coordinates times s give image coordinates: a longer side of 4000 against a work size
    // of 1000 gives 4.
    const float s = float(std::max(width, height)) / float(workSize);
    int64_t minX = width - 1, maxX = 0, minY = height - 1, maxY = 0;
    for (int i = 0; i < coarseCount; ++i) {
        minX = std::min(minX, coarse[i].x), maxX = std::max(maxX, coarse[i].x);
        minY = std::min(minY, coarse[i].y), maxY = std::max(maxY, coarse[i].y);
    }
    const bool horizontal = boundary < 2;
    const int EXT = iniInt(horizontal ? "FIN_CRS_BND_EXT_HOR" : "FIN_CRS_BND_EXT_VER");
    const int INF = iniInt(horizontal ? "FIN_CRS_BND_INF_HOR" : "FIN_CRS_BND_INF_VER");
    const int IV = iniInt("FIN_CRS_BND_INF_VER"), EV = iniInt("FIN_CRS_BND_EXT_VER");
    const double RAN = iniDouble("FIN_BOT_BND_RAN");
    // The patch is the coarse path's box, widened by EXT before scaling and by a pixel after it:
    // minX = 50, EXT = 10 and s = 4 give x0 = 159.
    const int x0 = std::clamp(int(float(minX - EXT) * s - 1), 0, width - 1);
    const int y0 = std::clamp(int(float(minY - EXT) * s - 1), 0, height - 1);
    const int x1 = std::clamp(int(float(maxX + EXT) * s + 1), 0, width - 1);
    const int y1 = std::clamp(int(float(maxY + EXT) * s + 1), 0, height - 1);
    const int pw = x1 - x0 + 1, ph = y1 - y0 + 1;
    const int64_t A = int64_t(pw) * ph;
    LibDewarpHeapMemory planes = DEWARP_HEAP(5 * A);
    // 255 in a mask means blocked, so the planes start closed and the loop below opens the bands
    // with 0.
    std::memset(planes.data(), 255, size_t(5 * A));
    unsigned char* narrow = planes.data();
    unsigned char* costPlane = narrow + A;
    unsigned char* plane2 = costPlane + A;
    unsigned char* plane3 = plane2 + A;
    unsigned char* plane4 = plane3 + A;
    // Half widths in image pixels: INF = 5 and s = 4 give a = 22 and b = 28.
    const int a = int(float(INF) * s + 2), b = int(float(INF + 1) * s + 4), u = int(float(IV) * s + 2),
              v = int(float(EV + 1) * s + 4);

    // The bands around the coarse path: narrow (plane 0) and wide (plane 3).
    for (int i = 0; i < coarseCount; ++i) {
        const int px = int(float(coarse[i].x) * s) - x0, py = int(float(coarse[i].y) * s) - y0;
        const bool ends = px < RAN * pw || px > (1 - RAN) * pw;
        if (boundary == 0) {
            if (ends) {
                // At a top path's ends the band reaches half as far again upwards and sideways: a
                // = 22 opens 33 rows above, 22 below and 33 columns each way.
                clearBox(narrow, pw, ph, py - 3 * a / 2, py + a, px - 3 * a / 2, px + 3 * a / 2);
                clearBox(plane3, pw, ph, py - 3 * b / 2, py + b, px - 3 * b / 2, px + 3 * b / 2);
            } else {
                clearBox(narrow, pw, ph, py - u, py + a, px - u, px + u);
                clearBox(plane3, pw, ph, py - v, py + b, px - v, px + v);
            }
        } else if (boundary == 1) {
            // A bottom path gets the a and b bands around its middle as well as at its ends, and
            // is opened evenly up and down.
            const bool middle = (0.5 - RAN) * pw < px && px < (0.5 + RAN) * pw;
            if (ends || middle) {
                clearBox(narrow, pw, ph, py - a, py + a, px - a, px + a);
                clearBox(plane3, pw, ph, py - b, py + b, px - b, px + b);
            } else {
                clearBox(narrow, pw, ph, py - u, py + u, px - u, px + u);
                clearBox(plane3, pw, ph, py - v, py + v, px - v, px + v);
            }
        } else {
            clearBox(narrow, pw, ph, py - u, py + a, px - a, px + a);
            clearBox(plane3, pw, ph, py - v, py + b, px - b, px + b);
        }
    }
    // For an inner path the grey patch overwrites plane 3, so the wide band is saved in plane 2
    // first. An outer path overwrites both and keeps only the narrow band.
    std::memcpy(plane2, plane3, size_t(A));

    int result = kDone;
    if (outer) {
        // Planes 2 to 4 hold the colour patch.
        copy_patch_out(image, width, height, colour, x0, y0, x1, y1, plane2);
        result = get_outer_gradient(plane2, pw, ph, 0, 0, narrow, costPlane, boundary, background);
    } else {
        // The grey patch only inside the wide band (plane 3 holds 255 outside it).
        copy_image_gray(image, width, height, colour, x0, x1, y0, y1, plane3);
        mask_gradient_dir(pw, ph, plane3, costPlane, plane2, narrow, boundary, 0, y0);
        if (boundary == 0) remove_gap_gradients(image, width, height, x0, x1, y0, y1, plane3, costPlane);
    }

    const tagPOINT& first = coarse[0];
    const tagPOINT& last = coarse[coarseCount - 1];
    // The ends move outwards by INF coarse pixels, in x only: first.x = 50, INF = 5, s = 4 and x0
    // = 159 give 180 - 159 = 21.
    tagPOINT ends[2] = {
        {int64_t(float(first.x - INF) * s - float(x0)), int64_t(float(first.y) * s - float(y0))},
        {int64_t(float(last.x + INF) * s - float(x0)), int64_t(float(last.y) * s - float(y0))}};
    for (tagPOINT& p : ends) {
        p.x = std::clamp<int64_t>(p.x, 0, pw - 1);
        p.y = std::clamp<int64_t>(p.y, 0, ph - 1);
    }
    // find_path appends, so the count must start at 0. Where the narrow band is broken it searches
    // again without it, so the result may leave the band.
    fineCount = 0;
    find_path(costPlane, pw, ph, ends, 2, fine, &fineCount, horizontal, true, true, narrow, capacity);

    const int iterations = iniInt("FIN_REF_BND_MAX_ITERATION");
    if (boundary == 0 && !outer && iterations > 0) {
        // The top path's ends, where it may have jumped onto an edge beside the book, traced again.
        const int longer = std::max(width, height);
        const double shiftRatio = iniDouble("OEM_CSE_CON_SFT");
        const int shift = int(shiftRatio * longer);
        const int lo = fineCount >= 2 ? int(double(fine[0].x) + shiftRatio * longer) : 0;
        const int hi = fineCount >= 2 ? int(double(fine[fineCount - 1].x) - shiftRatio * longer) : width - 1;
        std::vector<tagPOINT> repair(size_t(2) * size_t(longer));
        int64_t rememberedLeft = -1, rememberedRight = -1;
        int leftCount = 0, rightCount = 0;
        for (int iteration = 0; iteration < iterations; ++iteration) {
            // These values mean no jump; refine_boundary writes only the side it repaired. It also
            // raises costs in costPlane for good, so each round searches an image changed by the
            // rounds before.
            int li = 0, ri = fineCount - 1;
            if (refine_boundary(costPlane, pw, ph, shift, nullptr, 0, fine, fineCount, 0, li, ri) != kDone)
                break;
            const bool leftValid = li > 0 && li<fineCount, rightValid = ri> 0 && ri < fineCount;
            bool leftMoving = false, rightMoving = false;
            if (leftValid) {
                const int64_t lx = fine[li].x;
                // A first jump is retraced. After that it must move more than 20 columns outwards,
                // or it gets two more tries; a jump that stays put no longer counts at its fourth
                // sighting.
                if (rememberedLeft < 0) {
                    leftMoving = true;
                } else if (lx < rememberedLeft - 20) {
                    leftMoving = true;
                    leftCount = 0;
                } else {
                    leftMoving = leftCount < 2;
                    ++leftCount;
                }
                rememberedLeft = lx;
            }
            if (rightValid) {
                const int64_t rx = fine[ri].x;
                if (rememberedRight < 0) {
                    rightMoving = true;
                } else if (rx > rememberedRight + 20) {
                    rightMoving = true;
                    rightCount = 0;
                } else {
                    rightMoving = rightCount < 2;
                    ++rightCount;
                }
                rememberedRight = rx;
            }
            if (!((li >= lo && leftMoving) || (ri <= hi && rightMoving))) break;
            // Each end's stretch traced again on the columns between the end point and the jump.
            const auto retrace = [&](const tagPOINT& from, const tagPOINT& to, int p, int q, int& count) {
                const int c0 = std::min(p, q), c1 = std::max(p, q), w = c1 - c0 + 1;
                // find_path refuses an image under 3 pixels wide or high, so such a strip keeps
                // its old path.
                if (w < 3 || ph < 3) return 0;
                copyColumns(costPlane, pw, ph, c0, c1, plane3);
                copyColumns(narrow, pw, ph, c0, c1, plane4);
                // The strip has a spare column at each side because find_path blocks the frame:
                // ends at columns 21 and 300 give a strip from 20 to 301 and local columns 1 and
                // 280.
                const tagPOINT local[2] = {{from.x - c0, from.y}, {to.x - c0, to.y}};
                const int before = count;
                find_path(plane3, w, ph, local, 2, repair.data(), &count, true, true, true, plane4,
                          int(repair.size()));
                for (int k = before; k < count; ++k)
                    repair[size_t(k)].x += c0;
                return count - before;
            };
            int repairCount = 0, leftPatch = 0, rightPatch = 0;
            if (leftValid)
                leftPatch = retrace(ends[0], fine[li], std::max(int(ends[0].x) - 1, 0),
                                    std::min(int(fine[li].x) + 1, pw - 1), repairCount);
            // An ri at the last point is the starting value, not a jump, and leaves nothing to
            // retrace.
            if (ri >= 0 && ri < fineCount - 1)
                rightPatch = retrace(fine[ri], ends[1], std::max(int(fine[ri].x) - 1, 0),
                                     std::min(int(ends[1].x) + 1, pw - 1), repairCount);
            if (repairCount == 0) break;
            std::vector<tagPOINT> rebuilt;
            // The left stretch ends on fine[li] and the right one starts on fine[ri]. Both points
            // are in the kept middle already, so one copy is dropped at each joint.
            if (leftPatch >= 2)
                rebuilt.insert(rebuilt.end(), repair.begin(), repair.begin() + (leftPatch - 1));
            const int keepFrom = leftValid ? li : 0, keepTo = ri >= 0 && ri < fineCount ? ri : fineCount - 1;
            rebuilt.insert(rebuilt.end(), fine + keepFrom, fine + keepTo + 1);
            if (rightPatch >= 2)
                rebuilt.insert(rebuilt.end(), repair.begin() + leftPatch + 1,
                               repair.begin() + leftPatch + rightPatch);
            // The rebuilt path must fit the caller's room.
            if (int64_t(rebuilt.size()) > capacity) break;
            std::copy(rebuilt.begin(), rebuilt.end(), fine);
            fineCount = int(rebuilt.size());
        }
    }
    // This has to wait until here, as the repair rounds index the cost plane with patch
    // coordinates.
    for (int i = 0; i < fineCount; ++i) {
        fine[i].x += x0;
        fine[i].y += y0;
    }
    patch = {x0, y0, x1, y1};
    // An outer path passes on the code of get_outer_gradient.
    return outer ? result : kDone;
}

// Runs get_fine_path from one argument record. The return value is 0 in any case; the point count
// and the patch are written straight into the record through references, so results are read from
// there.
int get_fine_path_local(stFinePathArg* arg) {
    keepFailure(arg, [arg] {
        int& count = arg->nPathNum;
        return get_fine_path(arg->pbyImg, arg->iWidth, arg->iHeight, arg->bColor, arg->iWorkSize,
                             arg->pCoarsePath, arg->nCoarseNum, arg->rcPatch, arg->pPath, count,
                             arg->iDirection, arg->pBkColor, arg->bOuter, arg->nPathCapacity);
    });
    return 0;
}

int GradientImage(int width, int height, const unsigned char* grey, unsigned char* out) {
    LibdewarpProfile profile("GradientImage");
    gradient(width, height, grey, out, nullptr, nullptr);
    return kDone;
}

} // namespace dewarp
