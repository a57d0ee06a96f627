// The board mask of the character path, its binarisation, and the line set of the page curves.
#include "BBLine.h"
#include "Binarization.h"
#include "Frame.h"

#include <algorithm>
#include <cstring>

namespace dewarp {

namespace {

// Truncates toward zero rather than flooring, so -0.5 and 0.5 both give 0; the column and row
// limits below depend on this.
int trunc32(double v) {
    return int(v);
}

// Steps shared by the mask and the whitening: the bands above the top curve, below the bottom curve,
// beside the outer edges and along the spine get `fill`.
void paintBoard(unsigned char* plane, int W, int H, const int* origin, const DEWARP& m, const tagPOINT* sm,
                bool spine, unsigned char fill) {
    // The model's curves are in full-size coordinates while the plane is a half-size cut starting
    // at `origin`, so a curve point is shifted by the origin and then halved.
    const int left = origin[0], top = origin[1];
    // Does no bounds check of its own: both callers test the column and the row limit first.
    auto column = [&](int d, int from, int to) {
        for (int r = from; r <= to; ++r)
            plane[size_t(r) * W + size_t(d)] = fill;
    };
    const int x0 = trunc32(m.x[0]), x2 = trunc32(m.x[2]), x3 = trunc32(m.x[3]), x5 = trunc32(m.x[5]);
    for (int X = x0; X <= x2 && X - x0 < LIBDEWARP_MAX_SAMPLES; ++X) {
        // The band reaches 50 plane rows past the curve. With a curve at row 300 and an origin row
        // of 100, r = 100 + 50 = 150, and rows 0 to 150 are filled.
        const int r = trunc32((m.top[X - x0] - top) * 0.5 + 50);
        const int d = X - left;
        // An offset of -1 is let through because -1 / 2 is 0 in integer division, so it lands in
        // column 0.
        if (r >= 0 && r < H && d >= -1 && d / 2 < W) column(d / 2, 0, r);
    }
    for (int X = x3; X <= x5 && X - x3 < LIBDEWARP_MAX_SAMPLES; ++X) {
        const int r = trunc32((m.bottom[X - x3] - top) * 0.5 - 50);
        const int d = X - left;
        if (r >= 0 && r < H && d >= -1 && d / 2 < W) column(d / 2, r, H - 1);
    }
    // x on the straight line through two region points at row k.
    auto along = [](const tagPOINT& a, const tagPOINT& b, int k) {
        // The loops below run only while k is under the second point's row, so two points on one
        // row give no iterations and this division never sees a zero denominator.
        const double slope = double(a.x - b.x) / double(a.y - b.y);
        return trunc32(k * slope + double(a.x) - double(a.y) * slope);
    };
    // Clips the span to the plane, so callers may pass rows or columns outside it.
    auto rowFill = [&](int k, int from, int to) {
        if (k < 0 || k >= H) return;
        from = std::max(from, 0);
        to = std::min(to, W - 1);
        if (from <= to) std::memset(plane + size_t(k) * W + size_t(from), fill, size_t(to - from + 1));
    };
    // The left band covers the edge and 49 columns right of it; an edge at x = -49 still paints
    // column 0.
    for (int64_t k = sm[0].y; k < sm[3].y; ++k) {
        const int x = along(sm[0], sm[3], int(k));
        if (x >= -49 && x + 50 < W - 1) rowFill(int(k), 0, x + 49);
    }
    for (int64_t k = sm[2].y; k < sm[5].y; ++k) {
        const int x = along(sm[2], sm[5], int(k));
        if (x > 50 && x - 50 < W - 1) rowFill(int(k), x - 50, W - 1);
    }
    if (spine)
        for (int64_t k = sm[1].y; k < sm[4].y; ++k) {
            const int x = along(sm[1], sm[4], int(k));
            if (x > 0 && x < W - 1) {
                // The spine band runs from 25 columns left of the line to 49 right of it: x = 100
                // fills 75 to 149. Raising s to 25 keeps the start at 0 or more, so x = 10 fills 0
                // to 59.
                const int s = std::max(x, 25), e = std::min(x + 50, W - 1);
                if (s - 25 < e) rowFill(int(k), s - 25, e - 1);
            }
        }
}

// A model curve into a slot, at most a slot's samples.
void curveSlot(stLineCurve& slot, int x0, int x1, int y0, int y1, const double* samples, int offset,
               int last) {
    slot.iStartX = x0;
    slot.iEndX = x1;
    slot.iStartY = y0;
    slot.iEndY = y1;
    const int n = std::min(x1 - x0 + 1, LIBDEWARP_MAX_SAMPLES);
    // Past the curve's last sample the final value repeats: with offset 100 and last 150, i = 60
    // reads sample 150. The outer clamp keeps the index inside the array whatever the model holds.
    for (int i = 0; i < n; ++i)
        slot.fY[i] = float(samples[std::clamp(std::min(i + offset, last), 0, LIBDEWARP_MAX_SAMPLES - 1)]);
}

} // namespace

int CBBLine::GenerateBoardMask(int W, int H, const int* origin, const DEWARP* model, unsigned char* mask) {
    if (W < 1 || H < 1 || mask == nullptr || origin == nullptr || model == nullptr) return kBadArgument;
    // Cleared first because paintBoard writes only the excluded areas; what stays 0 is open to
    // thresholding.
    std::memset(mask, 0, size_t(W) * H);
    paintBoard(mask, W, H, origin, *model, ptSmCorner, iContentMode == 0, 255);
    return kDone;
}

int CBBLine::RmvBoardData(unsigned char* image, int W, int H, const int* origin, const DEWARP* model) {
    if (W < 1 || H < 1 || image == nullptr || origin == nullptr || model == nullptr) return kBadArgument;
    paintBoard(image, W, H, origin, *model, ptSmCorner, iContentMode == 0, 255);
    return kDone;
}

// `gray` is smoothed in place, so the caller's plane is changed afterwards. Smoothing must come
// before the threshold, which reads the smoothed values, and the mask must be built before it too.
// The half window of 15 means a 31 x 31 neighbourhood.
int CBBLine::ImageThresholding(unsigned char* gray, int W, int H, unsigned char* bin) {
    LibDewarpHeapMemory mask = DEWARP_HEAP(int64_t(W) * H);
    const int origin[2] = {iLeft, iTop};
    GenerateBoardMask(W, H, origin, pDewarp, mask.data());
    MeanSmoothImg(W, H, gray, 2);
    AdaptiveSauvola_parallel_mask(W, H, gray, bin, mask.data(), 15, double(0.2f), 64);
    return kDone;
}

// Moves the lines from region to page coordinates and frames each block's lines with the model's
// top and bottom curves. It edits `info` in place, so a second call would shift the lines and add
// the curves again.
void CBBLine::OrgLineModel(const DEWARP* model, tagLINE_INFO* info) {
    if (model == nullptr || info == nullptr) return;
    const DEWARP& m = *model;
    for (int block = 0; block < 2; ++block) {
        const int base = block * LIBDEWARP_BLOCK_LINES;
        // Room for the two curves: at most the block's slots less two lines.
        const int n = std::clamp(int(info->iLineNum[block]), 0, LIBDEWARP_BLOCK_LINES - 2);
        // Each line moves up one slot to free the first for the top curve. Going from the last
        // line down keeps a line from being overwritten before it has been copied.
        for (int i = n - 1; i >= 0; --i) {
            stLineCurve& to = info->curve[base + i + 1];
            to = info->curve[base + i];
            to.iStartX = std::min(iLeft + to.iStartX, iWidth - 1);
            to.iEndX = std::min(iLeft + to.iEndX, iWidth - 1);
            to.iStartY = std::min(iTop + to.iStartY, iHeight - 1);
            to.iEndY = std::min(iTop + to.iEndY, iHeight - 1);
            // Counted from the clamped ends, so samples cut off at the page's right side are not
            // shifted.
            const int samples = std::min(to.iEndX - to.iStartX + 1, LIBDEWARP_MAX_SAMPLES);
            for (int k = 0; k < samples; ++k)
                to.fY[k] = std::min(to.fY[k] + float(iTop), float(iHeight - 1));
        }
        const int x[6] = {trunc32(m.x[0]), trunc32(m.x[1]), trunc32(m.x[2]),
                          trunc32(m.x[3]), trunc32(m.x[4]), trunc32(m.x[5])};
        const int y[6] = {trunc32(m.y[0]), trunc32(m.y[1]), trunc32(m.y[2]),
                          trunc32(m.y[3]), trunc32(m.y[4]), trunc32(m.y[5])};
        const int topLast = trunc32(m.x[2] - m.x[0]), bottomLast = trunc32(m.x[5] - m.x[3]);
        if (block == 0) {
            curveSlot(info->curve[base], x[0], x[1], y[0], y[1], m.top, 0, topLast);
            curveSlot(info->curve[base + n + 1], x[3], x[4], y[3], y[4], m.bottom, 0, bottomLast);
        } else {
            // The second block starts at x[1], but the samples start at x[0], so reading begins at
            // their distance: with 100 and 900 the first sample taken is number 800.
            curveSlot(info->curve[base], x[1], x[2], y[1], y[2], m.top, trunc32(m.x[1] - m.x[0]), topLast);
            curveSlot(info->curve[base + n + 1], x[4], x[5], y[4], y[5], m.bottom, trunc32(m.x[4] - m.x[3]),
                      bottomLast);
        }
        info->iLineNum[block] = n + 2;
    }
}

} // namespace dewarp
