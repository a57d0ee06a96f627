/*
 * Binarises a grey area, clears weak specks from the resulting mask and redraws it enlarged by a
 * whole factor. postProcess carries all three exports, and Variant picks the route: per-pixel
 * thresholds in tiles judged against a gradient image, the grid threshold, or the tiled route with
 * the grey smoothed inside strokes before drawing. The mask must be finished before smoothing and
 * drawing, since both read it. A code saying that filtering was not done travels apart from real
 * errors, so the image is still delivered.
 */
#include "binarize/PostProcess.h"

#include "binarize/BinImage.h"
#include "binarize/BinLabel.h"
#include "binarize/NiblackDeltaG.h"
#include "binarize/SubPixel.h"
#include "binarize/TwoStage.h"
#include "glyphread/Memory.h"

#include <cmath>
#include <cstring>

namespace glyphread::binarize {

// The result shares the grey image's stride, so both are indexed alike. Outer rows and columns
// stay 0 from the calloc because they lack a full neighbourhood; ink there counts as having no
// edge strength. The caller frees *image, which is null when memory runs out.
int32_t sobel(const uint8_t* grey, int32_t w, int32_t h, int32_t stride, uint8_t** image) {
    auto* out = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(stride) * h, 1));
    *image = out;
    if (!out) return kBinNoMemory;
    for (int32_t y = 1; y + 1 < h; ++y)
        for (int32_t x = 1; x + 1 < w; ++x) {
            const uint8_t* up = grey + static_cast<size_t>(y - 1) * stride;
            const uint8_t* mid = up + stride;
            const uint8_t* down = mid + stride;
            const double gx =
                (up[x + 1] + 2 * mid[x + 1] + down[x + 1]) - (up[x - 1] + 2 * mid[x - 1] + down[x - 1]);
            const double gy = (up[x - 1] + 2 * up[x] + up[x + 1]) - (down[x - 1] + 2 * down[x] + down[x + 1]);
            // Same 0.16 scale as sobel_one, so edgeMin means the same here. Gradients of at most
            // 1020 in size keep the value at 230 or below.
            out[static_cast<size_t>(y) * stride + x] =
                static_cast<uint8_t>(0.16 * std::sqrt(gx * gx + gy * gy));
        }
    return kBinOk;
}

// Sums read from grey and results go to a copy, so a pixel already smoothed does not feed into its
// neighbours and the scan order does not matter.
int32_t smooth_stroke(const uint8_t* grey, const uint8_t* mask, int32_t w, int32_t h, int32_t greyStride,
                      int32_t maskStride, uint8_t** image) {
    auto* out = static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(greyStride) * h));
    *image = out;
    if (!out) return kBinNoMemory;
    // Pixels outside the mask keep the grey they get from this copy.
    std::memcpy(out, grey, static_cast<size_t>(greyStride) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (!binPixel(mask, maskStride, x, y)) continue;
            int64_t sum = 0, weight = 0;
            for (int32_t yy = y - 1; yy <= y + 1; ++yy)
                for (int32_t xx = x - 1; xx <= x + 1; ++xx) {
                    // White neighbours are left out, so the background does not lighten the rim of
                    // a stroke.
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h || !binPixel(mask, maskStride, xx, yy))
                        continue;
                    // A centre of 50 with black neighbours 80 and 90 gives (5 * 50 + 80 + 90) / 7
                    // = 60. The centre is itself in the mask, so the total weight is at least 5
                    // and the division is defined.
                    const int32_t wt = (xx == x && yy == y) ? 5 : 1;
                    sum += wt * grey[static_cast<size_t>(yy) * greyStride + xx];
                    weight += wt;
                }
            out[static_cast<size_t>(y) * greyStride + x] = static_cast<uint8_t>(sum / weight);
        }
    return kBinOk;
}

// Clears the bounding box of every component of the enlarged image whose half perimeter is at most 4.
int32_t clearSmallBoxes(uint8_t* image, int32_t w, int32_t h, int32_t stride) {
    if (w > 65535 || stride > 65535) return kBinRefused;
    CLABEL_REC* labels = nullptr;
    uint16_t count = 0;
    int32_t bandCount = 0;
    int32_t* bands = nullptr;
    const int32_t rc = GetLabelData4(&labels, &count, image, static_cast<uint16_t>(w), h,
                                     static_cast<uint16_t>(stride), &bandCount, &bands, nullptr);
    // Code 8 goes up untranslated, while the other non-zero codes become failures.
    if (rc == 8) return rc;
    if (rc == 1) return kBinNoMemory;
    if (rc != 0) return kBinRefused;
    for (uint16_t i = 0; i < count; ++i) {
        const CLABEL_REC& l = labels[i];
        // Extents are one less than sizes, so boxes of 3 x 3 or 5 x 1 are cleared and one of 6 x 1
        // stays.
        if ((l.xmax - l.xmin) + (l.ymax - l.ymin) > 4) continue;
        // The whole box is cleared, not just the label's runs, so pixels of another component that
        // reach into it go as well.
        for (int32_t y = l.ymin; y <= l.ymax; ++y)
            for (int32_t x = l.xmin; x <= l.xmax; ++x)
                clearBinPixel(image, stride, x, y);
    }
    freeLabelData(labels, count, bands);
    return kBinOk;
}

} // namespace glyphread::binarize

namespace {

using namespace glyphread::binarize;

// The tiled per-pixel mask: 128 x 128 tiles, each decided, labelled alone and cleared of weak specks
// judged on the whole mask as it stands. Returns the last tile's labelling code (0 or 8), or
// kBinNoMemory / kBinRefused.
int32_t tiledMask(const GreyArea& g, const uint8_t* sobelImage, uint8_t* mask, int32_t window, float k,
                  float deltaMin, float edgeMin) {
    const int32_t w = g.width, h = g.height, s = binStride(w);
    // Only the stride needs this check before its uint16_t cast, since a tile is at most 128
    // pixels wide.
    if (s > 65535) return kBinRefused;
    int32_t last = kBinOk;
    for (int32_t ty = 0; ty < h; ty += 128)
        for (int32_t tx = 0; tx < w; tx += 128) {
            // The last tile in each direction takes what is left: a width of 300 gives tiles of
            // 128, 128 and 44.
            const int32_t tw = tx + 128 > w ? w - tx : 128, th = ty + 128 > h ? h - ty : 128;
            // The 0 for ratioMin switches that test off, leaving the threshold and deltaMin to
            // decide.
            binarize_niblack4_area(g.data, w, h, g.stride, window, mask, k, 0, deltaMin, s, tx, ty,
                                   tx + tw - 1, ty + th - 1);
            CLABEL_REC* labels = nullptr;
            uint16_t count = 0;
            int32_t bandCount = 0;
            int32_t* bands = nullptr;
            // tx is a multiple of 128 and therefore of 8, so tx / 8 is the exact byte where the
            // tile starts. A different tile size would have to keep that.
            const int32_t rc = GetLabelData4(&labels, &count, mask + static_cast<size_t>(ty) * s + tx / 8,
                                             static_cast<uint16_t>(tw), th, static_cast<uint16_t>(s),
                                             &bandCount, &bands, nullptr);
            if (rc == 1) return kBinNoMemory;
            if (rc != 0 && rc != 8) return kBinRefused;
            last = rc;
            for (uint16_t i = 0; i < count; ++i) {
                const CLABEL_REC& l = labels[i];
                int64_t sum = 0, outline = 0, pixels = 0;
                for (uint16_t r = 0; r < l.runCount; ++r)
                    for (int32_t rx = l.runs[r].xs; rx <= l.runs[r].xe; ++rx) {
                        // Runs count from the tile's corner; tx and ty turn them into mask
                        // coordinates.
                        const int32_t x = tx + rx, y = ty + l.runs[r].y;
                        ++pixels;
                        // Neighbours come from the whole mask, so ink in finished tiles to the
                        // left and above is seen. Tiles to the right and below are read before
                        // they have been thresholded.
                        const bool edge = (x > 0 && !binPixel(mask, s, x - 1, y)) ||
                                          (x < w - 1 && !binPixel(mask, s, x + 1, y)) ||
                                          (y > 0 && !binPixel(mask, s, x, y - 1)) ||
                                          (y < h - 1 && !binPixel(mask, s, x, y + 1));
                        if (!edge) continue;
                        ++outline;
                        sum += sobelImage[static_cast<size_t>(y) * g.stride + x];
                    }
                // Pieces above 12 pixels stay however weak they are. Ink that crosses a tile edge
                // is counted separately in each tile: 20 pixels split into 8 and 12 are two pieces
                // that can both be cleared.
                if (outline > 0 && pixels <= 12 &&
                    static_cast<float>(sum) / static_cast<float>(outline) < edgeMin)
                    for (uint16_t r = 0; r < l.runCount; ++r)
                        for (int32_t rx = l.runs[r].xs; rx <= l.runs[r].xe; ++rx)
                            clearBinPixel(mask, s, tx + rx, ty + l.runs[r].y);
            }
            freeLabelData(labels, count, bands);
        }
    return last;
}

// Tiled and Smooth build the mask the same way and differ only in the grey that is drawn; Fast
// alone clears small boxes after drawing.
enum class Variant { Tiled, Fast, Smooth };

int32_t postProcess(Variant v, const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window,
                    int32_t f, uint8_t** image, int32_t* outW, float k, float deltaMin, float edgeMin,
                    float k2, int32_t* outH, int32_t* outStride, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
    if (image) *image = nullptr;
    if (!image || !outW || !outH || !outStride || f < 1 || window < 1) return kBinRefused;
    GreyArea g;
    if (const int32_t rc = makeGreyArea(header, pixels, left, top, right, bottom, GreyRule::A, &g)) return rc;
    const int32_t w = g.width, h = g.height, s = binStride(w);
    // Each later step runs only while rc is kBinOk, so a failure falls through to the shared
    // cleanup. The buffers start as null because a skipped step leaves its own unassigned.
    uint8_t* sobelImage = nullptr;
    uint8_t* smoothed = nullptr;
    uint8_t* out = nullptr;
    uint8_t* mask = allocBinImage(w, h);
    int32_t rc = mask ? kBinOk : kBinNoMemory;
    int32_t result = kBinOk;
    if (rc == kBinOk && v != Variant::Fast) {
        rc = sobel(g.data, w, h, g.stride, &sobelImage);
        if (rc == kBinOk) rc = tiledMask(g, sobelImage, mask, window, k, deltaMin, edgeMin);
    } else if (rc == kBinOk) {
        rc = binarize_niblack4_area_all_HS(g.data, w, h, g.stride, window, mask, k, 0, deltaMin, s);
        rc = rc == 0 ? kBinOk : rc == 3 ? kBinNoMemory : kBinRefused;
        if (rc == kBinOk) rc = removeWeakSpecksSobel(g, mask, edgeMin);
    }
    // An unfiltered mask is still usable: the code moves to result for the caller, and rc returns
    // to kBinOk so that drawing goes ahead.
    if (rc == kBinUnfiltered) result = rc, rc = kBinOk;
    const uint8_t* drawGrey = g.data;
    if (rc == kBinOk && v == Variant::Smooth) {
        // The mask was decided on the original grey; only the drawing sees the smoothed one.
        rc = smooth_stroke(g.data, mask, w, h, g.stride, s, &smoothed);
        drawGrey = smoothed;
    }
    if (rc == kBinOk) {
        out = allocBinImage(enlarged(w, f), enlarged(h, f));
        if (!out) rc = kBinNoMemory;
    }
    int32_t ew = 0, eh = 0, es = 0;
    if (rc == kBinOk) {
        const int32_t drawn =
            SubpixelNiblack4Bin(drawGrey, g.stride, mask, w, h, s, k2, window, f, out, &ew, &eh, &es);
        if (drawn != 0) rc = drawn == 3 ? kBinNoMemory : kBinRefused;
    }
    if (rc == kBinOk && v == Variant::Fast && f >= 2) {
        const int32_t first = clearSmallBoxes(out, ew, eh, es);
        if (first == kBinOk || first == kBinUnfiltered) {
            // The first pass's code becomes the reported result, in place of one noted earlier.
            result = first;
            // Clearing a box can cut another component into new small pieces, which this second
            // pass can pick up. Its code matters only if it is a failure.
            const int32_t second = clearSmallBoxes(out, ew, eh, es);
            if (second != kBinOk && second != kBinUnfiltered) rc = second;
        } else {
            rc = first;
        }
    }
    // drawGrey points into g or smoothed, so these buffers must outlive the drawing above.
    freeGreyArea(&g);
    GR_FREE(mask);
    GR_FREE(sobelImage);
    GR_FREE(smoothed);
    // The output is freed on failure and the size outputs stay unwritten; on success the caller
    // owns the image.
    if (rc != kBinOk) {
        GR_FREE(out);
        return rc;
    }
    *image = out;
    *outW = ew;
    *outH = eh;
    *outStride = es;
    return result;
}

} // namespace

extern "C" {

// Can return kBinUnfiltered together with a delivered image, so a caller must not take every code
// other than kBinOk for a failure.
int32_t Niblack_DeltaG_PostProcess_SubPixel(const BITMAPINFOHEADER* header, const uint8_t* pixels,
                                            int32_t window, int32_t factor, uint8_t** image, int32_t* outW,
                                            float k, float deltaMin, float edgeMin, float k2, int32_t* outH,
                                            int32_t* outStride, int32_t left, int32_t top, int32_t right,
                                            int32_t bottom) {
    return postProcess(Variant::Tiled, header, pixels, window, factor, image, outW, k, deltaMin, edgeMin, k2,
                       outH, outStride, left, top, right, bottom);
}

// Small boxes are cleared only from factor 2 up; at factor 1 the speck removal on the mask is the
// only filter.
int32_t Niblack_DeltaG_PostProcess_SubPixel_Fast(const BITMAPINFOHEADER* header, const uint8_t* pixels,
                                                 int32_t window, int32_t factor, uint8_t** image,
                                                 int32_t* outW, float k, float deltaMin, float edgeMin,
                                                 float k2, int32_t* outH, int32_t* outStride, int32_t left,
                                                 int32_t top, int32_t right, int32_t bottom) {
    return postProcess(Variant::Fast, header, pixels, window, factor, image, outW, k, deltaMin, edgeMin, k2,
                       outH, outStride, left, top, right, bottom);
}

// Needs one more grey buffer than the tiled export, stride times height bytes, held until the
// drawing is done.
int32_t Niblack_DeltaG_PostProcess_SubPixel_Smooth2(const BITMAPINFOHEADER* header, const uint8_t* pixels,
                                                    int32_t window, int32_t factor, uint8_t** image,
                                                    int32_t* outW, float k, float deltaMin, float edgeMin,
                                                    float k2, int32_t* outH, int32_t* outStride, int32_t left,
                                                    int32_t top, int32_t right, int32_t bottom) {
    return postProcess(Variant::Smooth, header, pixels, window, factor, image, outW, k, deltaMin, edgeMin, k2,
                       outH, outStride, left, top, right, bottom);
}

} // extern "C"
