/*
 * Binarises a grey area in two stages: a mask at source size marks likely ink, then a sub-pixel
 * method draws the enlarged result. The exported functions only fill a TwoStageArgs with a mask
 * kind, a drawing kind and their parameters, and twoStage runs the common path and owns the grey
 * area, the mask and the output until it succeeds. The Otsu and window drawings work only around
 * black mask pixels, while the fast drawing takes its decisions from the grey image alone. Weak
 * specks are removed between the stages for the edge kinds.
 */
#include "binarize/TwoStage.h"

#include "binarize/BinLabel.h"
#include "binarize/NiblackDeltaG.h"
#include "binarize/NoiseRemove.h"
#include "binarize/SubPixel.h"
#include "glyphread/Memory.h"

namespace glyphread::binarize {

// Labels the black components and clears those that are both tiny and weakly edged, judged by the
// mean strength along their outline. The strength comes through a callback, with context handed to
// it untouched, so the edge measure can be exchanged. The mask is changed in place.
int32_t removeWeakSpecks(uint8_t* mask, int32_t w, int32_t h, float edgeMin,
                         int32_t (*strength)(const void* context, int32_t x, int32_t y),
                         const void* context) {
    const int32_t s = binStride(w);
    // The labelling takes width and stride as 16-bit values, and a larger one would be cut off by
    // the casts below.
    if (w > 65535 || s > 65535) return kBinRefused;
    CLABEL_REC* labels = nullptr;
    uint16_t count = 0;
    int32_t bandCount = 0;
    int32_t* bands = nullptr;
    const int32_t rc = GetLabelData4(&labels, &count, mask, static_cast<uint16_t>(w), h,
                                     static_cast<uint16_t>(s), &bandCount, &bands, nullptr);
    // At this point no speck has been cleared, so the caller can still go on with the mask as it
    // is.
    if (rc == 8) return kBinUnfiltered;
    if (rc == 1) return kBinNoMemory;
    if (rc != 0) return kBinRefused;
    for (uint16_t i = 0; i < count; ++i) {
        const CLABEL_REC& l = labels[i];
        int64_t sum = 0, outline = 0, pixels = 0;
        for (uint16_t r = 0; r < l.runCount; ++r) {
            const CLABEL_RUN& run = l.runs[r];
            const int32_t y = run.y;
            for (int32_t x = run.xs; x <= run.xe; ++x) {
                ++pixels;
                // An outline pixel has a white neighbour above, below, left or right. Neighbours
                // outside the image do not count, so a component that fills the whole image has no
                // outline.
                const bool edge =
                    (x > 0 && !binPixel(mask, s, x - 1, y)) || (x < w - 1 && !binPixel(mask, s, x + 1, y)) ||
                    (y > 0 && !binPixel(mask, s, x, y - 1)) || (y < h - 1 && !binPixel(mask, s, x, y + 1));
                if (!edge) continue;
                ++outline;
                // Outline pixels on the image border add nothing to sum but were counted in
                // outline, which lowers the mean of components touching the border.
                if (x > 0 && y > 0 && x < w - 1 && y < h - 1) sum += strength(context, x, y);
            }
        }
        // The outline test guards the division. A 3 x 3 speck inside the image has 9 pixels and 8
        // on its outline; a strength sum of 320 gives a mean of 40, so it goes with edgeMin 50 and
        // stays with edgeMin 40. Clearing starts only after the whole component has been measured.
        if (outline > 0 && pixels <= 12 && static_cast<float>(sum) / static_cast<float>(outline) < edgeMin)
            for (uint16_t r = 0; r < l.runCount; ++r)
                for (int32_t x = l.runs[r].xs; x <= l.runs[r].xe; ++x)
                    clearBinPixel(mask, s, x, l.runs[r].y);
    }
    freeLabelData(labels, count, bands);
    return kBinOk;
}

// The lambda captures nothing, as it must to convert to a plain function pointer, so the grey area
// travels through context. The mask must have the size of grey. Strengths are bytes, so the mean
// compared with edgeMin lies between 0 and 255.
int32_t removeWeakSpecksSobel(const GreyArea& grey, uint8_t* mask, float edgeMin) {
    return removeWeakSpecks(
        mask, grey.width, grey.height, edgeMin,
        [](const void* context, int32_t x, int32_t y) {
            const auto* g = static_cast<const GreyArea*>(context);
            uint8_t m = 0;
            sobel_one(g->data, x, y, g->stride, &m);
            return static_cast<int32_t>(m);
        },
        &grey);
}

} // namespace glyphread::binarize

namespace {

using namespace glyphread::binarize;

// EdgeNiblack is the Niblack mask followed by the weak-speck removal.
enum class MaskKind { Niblack, EdgeNiblack, BlockOtsu };
enum class DrawKind { Fast, Otsu, Window };

// Parameters for both stages; a field that the chosen kinds do not use may keep its zero default.
// mask and draw have no default and must be given in the braces.
struct TwoStageArgs {
    MaskKind mask;
    DrawKind draw;
    // These four shape the Niblack masks; edgeMin is read only for EdgeNiblack.
    int32_t window = 0;
    float k = 0, deltaMin = 0, edgeMin = 0;
    // Block side and lowest deviation, read only for BlockOtsu.
    int32_t block = 0;
    float devMin = 0;
    // The drawing stage has its own window and k; deltaMin2 is read only by the fast drawing.
    int32_t window2 = 0;
    float k2 = 0, deltaMin2 = 0;
    int32_t factor = 1;
};

// The block Otsu mask: b x b blocks from the top-left; blocks with a deviation above the minimum are
// thresholded, the rest and the columns and rows beyond the last whole block stay white.
int32_t blockOtsuMask(const GreyArea& g, int32_t b, float devMin, uint8_t* mask) {
    // A block side of 0 would divide by zero on the next line.
    if (b < 1) return kBinRefused;
    const int32_t bw = g.width / b, bh = g.height / b;
    const size_t blocks = static_cast<size_t>(bw) * bh;
    // With an area smaller than one block the count is 0; asking for one element anyway keeps a
    // null result meaning that memory ran out.
    auto* thr = static_cast<int32_t*>(GR_CALLOC(blocks ? blocks : 1, sizeof(int32_t)));
    auto* dev = static_cast<int32_t*>(GR_CALLOC(blocks ? blocks : 1, sizeof(int32_t)));
    if (!thr || !dev) {
        GR_FREE(thr);
        GR_FREE(dev);
        return kBinNoMemory;
    }
    // Entries are stored row by row, bw to a row. With a width of 100 and b = 32, bw is 3 and
    // columns 96 to 99 belong to no block.
    for (int32_t i = 0; i < bh; ++i)
        for (int32_t j = 0; j < bw; ++j)
            thr[i * bw + j] = threshold_otsu_segment(g.data, g.stride, j * b, i * b, j * b + b - 1,
                                                     i * b + b - 1, &dev[i * bw + j]);
    // The deviation was rounded down to a whole number, so with devMin 10 a block at 10.9 is
    // stored as 10 and stays white, while 11 is thresholded. This keeps flat background from being
    // split into noise.
    for (int32_t i = 0; i < bh; ++i)
        for (int32_t j = 0; j < bw; ++j)
            if (static_cast<float>(dev[i * bw + j]) > devMin)
                binarize_segment(g.data, g.stride, j * b, i * b, j * b + b - 1, i * b + b - 1,
                                 thr[i * bw + j], mask, binStride(g.width));
    GR_FREE(thr);
    GR_FREE(dev);
    return kBinOk;
}

// Runs mask, optional speck removal and drawing, with rc stopping the later steps after a failure.
// The output pointers other than image are written only on success, and the caller then owns the
// image.
int32_t twoStage(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t left, int32_t top,
                 int32_t right, int32_t bottom, const TwoStageArgs& a, uint8_t** image, int32_t* outW,
                 int32_t* outH, int32_t* outStride) {
    if (image) *image = nullptr;
    if (!image || !outW || !outH || !outStride || a.factor < 1) return kBinRefused;
    // The block mask does not use window, so its callers may leave it at 0. window2 is checked by
    // the drawing methods, which return 1 for a value below 2.
    if (a.mask != MaskKind::BlockOtsu && a.window < 1) return kBinRefused;
    GreyArea g;
    if (const int32_t rc = makeGreyArea(header, pixels, left, top, right, bottom, GreyRule::A, &g)) return rc;
    const int32_t w = g.width, h = g.height, s = binStride(w);
    uint8_t* mask = allocBinImage(w, h);
    if (!mask) {
        freeGreyArea(&g);
        return kBinNoMemory;
    }
    int32_t success = kBinOk;
    int32_t rc = kBinOk;
    if (a.mask == MaskKind::BlockOtsu) {
        rc = blockOtsuMask(g, a.block, a.devMin, mask);
    } else {
        // The grid Niblack reports 3 for lack of memory; any other failure becomes kBinRefused.
        rc = binarize_niblack4_area_all_HS(g.data, w, h, g.stride, a.window, mask, a.k, 0, a.deltaMin, s);
        rc = rc == 0 ? kBinOk : rc == 3 ? kBinNoMemory : kBinRefused;
        if (rc == kBinOk && a.mask == MaskKind::EdgeNiblack) {
            rc = removeWeakSpecksSobel(g, mask, a.edgeMin);
            // A labelling that gave up is no failure: drawing continues with the unfiltered mask,
            // and success keeps the code so that the caller learns of it along with a valid image.
            if (rc == kBinUnfiltered) success = rc, rc = kBinOk;
        }
    }
    uint8_t* out = nullptr;
    if (rc == kBinOk) {
        // The size must match what the drawing method works out from the same w, h and factor,
        // since it writes up to the last enlarged row and column.
        out = allocBinImage(enlarged(w, a.factor), enlarged(h, a.factor));
        if (!out) rc = kBinNoMemory;
    }
    int32_t ew = 0, eh = 0, es = 0;
    if (rc == kBinOk) {
        int32_t drawn = 0;
        if (a.draw == DrawKind::Fast)
            drawn = SubpixelNiblack4BinSimpleF(g.data, g.stride, mask, w, h, s, a.k2, a.deltaMin2, 0,
                                               a.window2, a.factor, out, &ew, &eh, &es);
        else if (a.draw == DrawKind::Otsu)
            drawn =
                SubpixelOtsu(g.data, g.stride, mask, w, h, s, a.k2, a.window2, a.factor, out, &ew, &eh, &es);
        else
            drawn = SubpixelNiblack4Bin(g.data, g.stride, mask, w, h, s, a.k2, a.window2, a.factor, out, &ew,
                                        &eh, &es);
        // Drawing codes are not kBin codes, so they are translated before leaving this function.
        if (drawn != 0) rc = drawn == 3 ? kBinNoMemory : kBinRefused;
    }
    // Both inputs are finished with whether drawing worked or not, so one release serves both
    // outcomes.
    freeGreyArea(&g);
    GR_FREE(mask);
    if (rc != kBinOk) {
        GR_FREE(out);
        return rc;
    }
    *image = out;
    *outW = ew;
    *outH = eh;
    *outStride = es;
    return success;
}

} // namespace

extern "C" {

// k2 and deltaMin2 steer the grid Niblack on the enlarged image, where window2 counts enlarged
// pixels. The two unnamed floats have no effect.
int32_t NDG_SPNibFast(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window, int32_t window2,
                      int32_t factor, uint8_t** image, float k, float deltaMin, float, float k2,
                      float deltaMin2, float, int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left,
                      int32_t top, int32_t right, int32_t bottom) {
    TwoStageArgs a{MaskKind::Niblack, DrawKind::Fast};
    a.window = window, a.k = k, a.deltaMin = deltaMin, a.window2 = window2, a.k2 = k2,
    a.deltaMin2 = deltaMin2;
    a.factor = factor;
    return twoStage(header, pixels, left, top, right, bottom, a, image, outW, outH, outStride);
}

// Here k2 multiplies the grey deviation of the window2 area, and the product is added to its Otsu
// threshold.
int32_t NDG_SPOtsu(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window, int32_t window2,
                   int32_t factor, uint8_t** image, float k, float deltaMin, float, float k2, int32_t* outW,
                   int32_t* outH, int32_t* outStride, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) {
    TwoStageArgs a{MaskKind::Niblack, DrawKind::Otsu};
    a.window = window, a.k = k, a.deltaMin = deltaMin, a.window2 = window2, a.k2 = k2, a.factor = factor;
    return twoStage(header, pixels, left, top, right, bottom, a, image, outW, outH, outStride);
}

// Selects the window drawing, which interpolates per-pixel Niblack thresholds, so window2 counts
// source pixels.
int32_t NDG_TSubNibFast(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window,
                        int32_t window2, int32_t factor, uint8_t** image, float k, float deltaMin, float,
                        float k2, int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left, int32_t top,
                        int32_t right, int32_t bottom) {
    TwoStageArgs a{MaskKind::Niblack, DrawKind::Window};
    a.window = window, a.k = k, a.deltaMin = deltaMin, a.window2 = window2, a.k2 = k2, a.factor = factor;
    return twoStage(header, pixels, left, top, right, bottom, a, image, outW, outH, outStride);
}

// Can return kBinUnfiltered together with a valid image, so callers must not take every code other
// than kBinOk as a failure.
int32_t EdgeNib_SPOtsu(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window, int32_t window2,
                       int32_t factor, uint8_t** image, float k, float deltaMin, float edgeMin, float k2,
                       int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left, int32_t top,
                       int32_t right, int32_t bottom) {
    TwoStageArgs a{MaskKind::EdgeNiblack, DrawKind::Otsu};
    a.window = window, a.k = k, a.deltaMin = deltaMin, a.edgeMin = edgeMin, a.window2 = window2, a.k2 = k2;
    a.factor = factor;
    return twoStage(header, pixels, left, top, right, bottom, a, image, outW, outH, outStride);
}

// With the fast drawing the speck removal does not alter the drawn pixels, but kBinUnfiltered can
// still be returned.
int32_t EdgeNib_SPNibFast(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window,
                          int32_t window2, int32_t factor, uint8_t** image, float k, float deltaMin,
                          float edgeMin, float k2, float deltaMin2, float, int32_t* outW, int32_t* outH,
                          int32_t* outStride, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    TwoStageArgs a{MaskKind::EdgeNiblack, DrawKind::Fast};
    a.window = window, a.k = k, a.deltaMin = deltaMin, a.edgeMin = edgeMin, a.window2 = window2, a.k2 = k2;
    a.deltaMin2 = deltaMin2, a.factor = factor;
    return twoStage(header, pixels, left, top, right, bottom, a, image, outW, outH, outStride);
}

// Takes no first window: block and devMin alone shape the mask, and a block below 1 is refused.
int32_t BlkOtsu_SubPixel_Otsu(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t block,
                              float devMin, int32_t window2, int32_t factor, float k2, uint8_t** image,
                              int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left, int32_t top,
                              int32_t right, int32_t bottom) {
    TwoStageArgs a{MaskKind::BlockOtsu, DrawKind::Otsu};
    a.block = block, a.devMin = devMin, a.window2 = window2, a.k2 = k2, a.factor = factor;
    return twoStage(header, pixels, left, top, right, bottom, a, image, outW, outH, outStride);
}

// Active cells get Niblack thresholds from window2 and k2; the block thresholds serve only to
// build the mask.
int32_t BlkOtsu_TSubNibFast(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t block,
                            float devMin, int32_t window2, int32_t factor, float k2, uint8_t** image,
                            int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left, int32_t top,
                            int32_t right, int32_t bottom) {
    TwoStageArgs a{MaskKind::BlockOtsu, DrawKind::Window};
    a.block = block, a.devMin = devMin, a.window2 = window2, a.k2 = k2, a.factor = factor;
    return twoStage(header, pixels, left, top, right, bottom, a, image, outW, outH, outStride);
}

// deltaMin2 goes to the grid Niblack of the drawing stage; the unnamed float is ignored.
int32_t BlkOtsu_SubPixel_NiblackF(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t block,
                                  float devMin, int32_t window2, int32_t factor, float k2, float deltaMin2,
                                  float, uint8_t** image, int32_t* outW, int32_t* outH, int32_t* outStride,
                                  int32_t left, int32_t top, int32_t right, int32_t bottom) {
    TwoStageArgs a{MaskKind::BlockOtsu, DrawKind::Fast};
    a.block = block, a.devMin = devMin, a.window2 = window2, a.k2 = k2, a.deltaMin2 = deltaMin2,
    a.factor = factor;
    return twoStage(header, pixels, left, top, right, bottom, a, image, outW, outH, outStride);
}

// Fixed setup for a whole image, with only the drawing parameters open to the caller.
int32_t BinarizeMobile(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window2, int32_t factor,
                       uint8_t** image, int32_t* outW, float, float, float, float k2, int32_t* outH,
                       int32_t* outStride) {
    if (image) *image = nullptr;
    // The header is read below for the rectangle, so it must be tested before twoStage gets
    // control.
    if (!header) return kBinRefused;
    // At factor 1 the window drawing is used; any larger factor takes Otsu, and a factor below 1
    // is refused by twoStage.
    TwoStageArgs a{MaskKind::BlockOtsu, factor == 1 ? DrawKind::Window : DrawKind::Otsu};
    // An image narrower or lower than 32 pixels holds no whole block, so its mask stays white and
    // the result is white. At 100 x 70 there are 3 x 2 blocks, and columns from 96 and rows from
    // 64 stay white in the mask.
    a.block = 32, a.devMin = 10, a.window2 = window2, a.k2 = k2, a.factor = factor;
    return twoStage(header, pixels, 0, 0, header->biWidth - 1, header->biHeight - 1, a, image, outW, outH,
                    outStride);
}

} // extern "C"
