/*
 * Walks the domains of a cell and writes a newly estimated ink into the colour slots of
 * characters, ruled lines and whole areas. For each target the pixels are copied to a small 24-bit
 * plane, a three-times binarisation of it becomes stroke weights, and a least-squares fit turns
 * pixels and weights into one ink per channel. Text shares one plane per domain and is sampled
 * character by character, while lines and areas get a plane each. The plane and weight pointers
 * travel through the recursion as shared state and must be freed and null before the next plane is
 * built, because the builder overwrites them.
 */
#include "colour/recognize/ColourReconstruct.h"

#include "colour/recognize/ColourSample.h"
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The 5 x 5 smoothing kernel by distance class.
const double kCorner = 0.0035085848950894808;
// Counted over the 25 positions (4 corners, 8 next to a corner, 4 edge middles, 4 inner diagonals,
// 4 direct neighbours, 1 centre) the six constants add up to 1, so full coverage away from the
// border stays 1.
const double kEdgeNextCorner = 0.005838040680670973;
const double kEdgeMiddle = 0.0405400579077124;
const double kInnerDiagonal = 0.009714092720649409;
const double kInnerNext = 0.06745583029591934;
const double kCentre = 0.46842141327714976;

// Only the absolute offsets matter, so the kernel is symmetric. The tests rely on both offsets
// lying within -2 to 2; anything unmatched falls through to the centre weight.
double kernel(int dx, int dy) {
    dx = std::abs(dx), dy = std::abs(dy);
    if (dx == 2 && dy == 2) return kCorner;
    if ((dx == 2 && dy == 1) || (dx == 1 && dy == 2)) return kEdgeNextCorner;
    if ((dx == 2 && dy == 0) || (dx == 0 && dy == 2)) return kEdgeMiddle;
    if (dx == 1 && dy == 1) return kInnerDiagonal;
    if (dx + dy == 1) return kInnerNext;
    return kCentre;
}

// The product is truncated before the comparison, so the limit is 131/255, about 0.514: a weight
// of 0.51 gives 130 and is not heavy, 0.52 gives 132 and is.
bool heavy(float w) {
    return static_cast<int>(w * 255.0f) > 130;
}

// The sign of biHeight only tells the row order of a bitmap, so sizes are taken from its
// magnitude.
int imageHeight(const BITMAPINFOHEADER* h) {
    return static_cast<int>(std::llabs(static_cast<long long>(h->biHeight)));
}

// Rows of three-byte pixels padded to a multiple of four bytes: a width of 5 needs 15 bytes and
// gets (120 + 31) / 32 x 4 = 16.
size_t planeStride(int w) {
    return ((static_cast<size_t>(w) * 24 + 31) / 32) * 4;
}

// Row y is simply y strides behind the 40-byte header, the order in which make_weight_plane_inner
// writes the rows. It holds for these planes only, not for the source image, which may have
// another depth or a colour table.
const uint8_t* planePixel(const BITMAPINFOHEADER* plane, int x, int y) {
    const auto* bits = reinterpret_cast<const uint8_t*>(plane) + 40;
    return bits + planeStride(plane->biWidth) * static_cast<size_t>(y) + static_cast<size_t>(x) * 3;
}

// Limits an estimate to a byte value, dropping the fraction. NaN is tested first because
// converting it to int is undefined; a zero determinant in calc_gbgw_inner arrives here as NaN or
// an infinity and becomes 0 or 255.
int writeValue(float v) {
    if (std::isnan(v) || v < 0.0f) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<int>(v);
}

// Lines and areas may be given with their ends swapped; the width and height arithmetic and the
// inclusive loops need left <= right and top <= bottom.
VUMOOCR_AREA ordered(const VUMOOCR_AREA& s) {
    return {std::min(s.left, s.right), std::min(s.top, s.bottom), std::max(s.left, s.right),
            std::max(s.top, s.bottom)};
}

// Coverage of a w x h plane smoothed by the 5 x 5 kernel; neighbours outside the plane are left out
// and the sum is not renormalised.
void smoothCoverage(const float* cover, int w, int h, float* out) {
    // The output must be a separate buffer, since later pixels still read the unsmoothed
    // neighbours. Under full coverage a corner pixel keeps only 9 of the 25 terms and comes out at
    // about 0.71 instead of 1.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    sum += cover[static_cast<size_t>(ny) * w + nx] * kernel(dx, dy);
                }
            out[static_cast<size_t>(y) * w + x] = static_cast<float>(sum);
        }
}

// How far a weight plane w stands for the contrast plane v (pixel minus background, in units of the ink
// contrast): the squared misfit left by the scale a that fits v = a x w best.
double misfit(const float* w, const float* v, size_t n) {
    double wv = 0, ww = 0, vv = 0;
    for (size_t i = 0; i < n; ++i)
        wv += double(w[i]) * v[i], ww += double(w[i]) * w[i], vv += double(v[i]) * v[i];
    // Putting the best scale a = wv / ww into the squared error leaves vv - wv² / ww. For w = {1,
    // 0} and v = {0.5, 0} that is 0.25 - 0.25 = 0: a pure difference of scale costs nothing.
    // Weights that are all zero explain nothing, so the whole vv remains.
    return ww > 0 ? vv - wv * wv / ww : vv;
}

// Resets both pointers as well, so a second call on the same pair does nothing;
// ColorReconstruction relies on this when it frees after every domain.
void freePlane(BITMAPINFOHEADER** plane, float** weights) {
    if (*plane) GR_FREE(*plane);
    if (*weights) GR_FREE(*weights);
    *plane = nullptr;
    *weights = nullptr;
}

// Estimates one colour for a whole area or ruled line through the line binariser. On a builder
// error nothing is left to free, because MakeWeightPlaneArea has already released both buffers.
int reconstructSlot(const BITMAPINFOHEADER* image, const VUMOOCR_AREA& area, bool line, int margin,
                    COLOR_REF* slot, const RGBHSI* background, BITMAPINFOHEADER** plane, float** weights,
                    COLOR_PALETTE* palette) {
    VUMOOCR_AREA rect{};
    const int rc = line ? MakeWeightPlaneLine(image, &area, 0, plane, weights, margin, &rect)
                        : MakeWeightPlaneArea(image, &area, 0, plane, weights, margin, &rect);
    // An area without strokes is not an error: the slot keeps the colour it had and the walk goes
    // on.
    if (rc == COLOUR_PLANE_NO_STROKE) return 0;
    if (rc) return rc;
    // The sample is the entire plane in its own coordinates, margin included, so that paper round
    // the stroke takes part in the fit; without it an unknown background could hardly be separated
    // from the ink.
    const VUMOOCR_AREA whole{0, 0, static_cast<uint16_t>((*plane)->biWidth - 1),
                             static_cast<uint16_t>(imageHeight(*plane) - 1)};
    const int out = Calc_gBgW_Area(*plane, *weights, &whole, slot, background, palette);
    freePlane(plane, weights);
    return out;
}

} // namespace

extern "C" {

// The weights are written only on success. When no sub-pixel is set, or memory runs out, the
// caller's buffer stays as it was.
int WeightsFromSubPixel(const uint8_t* binary, int stride, int binaryWidth, int binaryHeight, int w, int h,
                        float* weights) {
    if (!binary || !weights || w <= 0 || h <= 0) return COLOUR_PLANE_NO_STROKE;
    auto* cover = static_cast<float*>(GR_CALLOC(static_cast<size_t>(w) * h, sizeof(float)));
    if (!cover) return 1;
    bool any = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each plane pixel owns a 3 x 3 block of bits, the leftmost pixel in the highest bit:
            // column 10 is byte 1, shift 5. Blocks cut off by the end of the binary image count
            // the absent bits as paper, since the divisor stays 9.
            int n = 0;
            for (int by = 3 * y; by < 3 * y + 3 && by < binaryHeight; ++by)
                for (int bx = 3 * x; bx < 3 * x + 3 && bx < binaryWidth; ++bx)
                    n += (binary[static_cast<size_t>(by) * stride + bx / 8] >> (7 - bx % 8)) & 1;
            const float c = static_cast<float>(n) / 9.0f;
            cover[static_cast<size_t>(y) * w + x] = c > 0.0f ? c : 0.0f;
            any = any || c > 0.0f;
        }
    if (!any) {
        GR_FREE(cover);
        return COLOUR_PLANE_NO_STROKE;
    }
    smoothCoverage(cover, w, h, weights);
    GR_FREE(cover);
    return 0;
}

// Text weights drawn again at half the ink contrast. The text image puts a thin stroke's edge halfway
// between the paper and the stroke's own darkest pixel; a stroke of one or two pixels never reaches the
// full ink, so its edges land short of half the contrast, it comes out up to a fifth wider than it covers
// and the ink estimate stays that share short of the ink. From the ink that the weights give against
// the known background, the plane's contrast is measured (projected on ink minus background), its
// three-times sub-pixels, interpolated between pixel centres, are set where they reach half of it, and
// the coverage is taken smoothed by the scanner kernel or as it is, whichever fits the plane better (a
// sharp page is not blurred: the kernel would spread its strokes past their pixels and the fit would
// overshoot the ink). Two rounds bring the edges to half the true contrast. The characters' inks are
// then fitted to these weights as before. 0, or 1 when out of memory; the weights stay when the plane
// has too little contrast.
int RedrawTextWeights(const BITMAPINFOHEADER* plane, float* weights, const RGBHSI& background) {
    const int w = plane->biWidth, h = imageHeight(plane);
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // One allocation holds three planes of n floats, so each exit has a single buffer to free.
    auto* buffer = static_cast<float*>(GR_MALLOC(3 * n * sizeof(float)));
    if (!buffer) return 1;
    float *contrast = buffer, *cover = buffer + n, *smoothed = buffer + 2 * n;
    const double bg[3] = {double(background.R), double(background.G), double(background.B)};
    // Ink minus background from the weights, by the known-background estimator per channel.
    double ink[3] = {0, 0, 0}, ww = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The sums give w x (pixel - background) / w², which is the ink of calc_gbgw_inner
            // with a known background, less that background. Channels run red, green, blue while
            // the plane stores blue first, hence p[2 - k].
            const double wt = weights[static_cast<size_t>(y) * w + x];
            const uint8_t* p = planePixel(plane, x, y);
            for (int k = 0; k < 3; ++k)
                ink[k] += wt * (p[2 - k] - bg[k]);
            ww += wt * wt;
        }
    if (ww <= 0) {
        GR_FREE(buffer);
        return 0;
    }
    for (double& v : ink)
        v /= ww;
    for (int round = 0; round < 2; ++round) {
        const double dd = ink[0] * ink[0] + ink[1] * ink[1] + ink[2] * ink[2];
        // Below a colour distance of 24 the division by dd would mostly amplify noise. A
        // difference of 10 in each channel gives 300 < 576 and stops; 14 in each gives 588 and
        // goes on.
        if (dd < 24.0 * 24.0) break;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = planePixel(plane, x, y);
                double v = 0;
                for (int k = 0; k < 3; ++k)
                    v += (p[2 - k] - bg[k]) * ink[k];
                // The projection puts the background at 0 and the present ink estimate at 1. With
                // an ink difference of -200 per channel, a pixel 100 darker than the paper gives
                // 60000 / 120000 = 0.5.
                contrast[static_cast<size_t>(y) * w + x] = static_cast<float>(v / dd);
            }
        // Coordinates outside the plane repeat its border pixel, so interpolation at the edge does
        // not invent paper or ink.
        auto at = [&](int x, int y) {
            return contrast[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
        };
        bool any = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int set = 0;
                for (int sy = -1; sy <= 1; ++sy)
                    for (int sx = -1; sx <= 1; ++sx) {
                        // Sub-pixel centre (x + sx / 3, y + sy / 3) between the four pixel centres round it.
                        const int x0 = sx < 0 ? x - 1 : x, y0 = sy < 0 ? y - 1 : y;
                        // The offset is measured from x0, which for the left third is the previous
                        // pixel: x - 1 + 2/3 = x - 1/3. With contrast 1 at x and 0 at x + 1, the
                        // right third of x reads 0.67 and is set, the left third of x + 1 reads
                        // 0.33 and is not.
                        const double fx = sx < 0 ? 2.0 / 3 : sx / 3.0, fy = sy < 0 ? 2.0 / 3 : sy / 3.0;
                        const double v = (1 - fx) * (1 - fy) * at(x0, y0) + fx * (1 - fy) * at(x0 + 1, y0) +
                                         (1 - fx) * fy * at(x0, y0 + 1) + fx * fy * at(x0 + 1, y0 + 1);
                        set += v >= 0.5;
                    }
                cover[static_cast<size_t>(y) * w + x] = static_cast<float>(set) / 9.0f;
                any = any || set > 0;
            }
        // Leaves the weights of the previous round, or the caller's own in the first, rather than
        // replacing them with an empty plane.
        if (!any) break;
        smoothCoverage(cover, w, h, smoothed);
        // Both candidates are compared with the same contrast plane, and a tie goes to the
        // smoothed one.
        const bool useSmoothed = misfit(smoothed, contrast, n) <= misfit(cover, contrast, n);
        std::memcpy(weights, useSmoothed ? smoothed : cover, n * sizeof(float));
        // The contrast again from the sums over the strokes and their surround (where the smoothed
        // coverage reaches): unlike a least-squares fit, their ratio does not depend on how far the
        // weights are blurred, only on how much the strokes cover.
        double sv = 0, sw = 0;
        // The mask is taken from the smoothed plane even when the unsmoothed weights were chosen,
        // so the sum of contrast also catches the blurred edge pixels.
        for (size_t i = 0; i < n; ++i)
            if (smoothed[i] > 0) sv += contrast[i], sw += weights[i];
        // A sum of zero or less would divide by zero, wipe out the ink vector or turn it round.
        // The weights already copied in this round are kept.
        if (sw <= 0 || sv <= 0) break;
        // If the contrast sums to 8 where the weights sum to 10, the ink was taken too strong and
        // shrinks to 0.8 of its length, which lowers the half-contrast threshold of the next round
        // accordingly.
        const double scale = sv / sw;
        for (double& v : ink)
            v *= scale;
    }
    GR_FREE(buffer);
    return 0;
}

// The caller supplies both buffers, sized for the inclusive area, which must lie inside the image
// with its corners in order. Any result other than 0 means the weights must not be used.
int make_weight_plane_inner(const BITMAPINFOHEADER* image, const VUMOOCR_AREA* area, BITMAPINFOHEADER* plane,
                            float* weights, int textWeights) {
    const int w = area->right - area->left + 1, h = area->bottom - area->top + 1;
    // Copying the header first keeps fields such as the resolution for the binarisers; the fields
    // that describe size and pixel format are then replaced to match the 24-bit copy.
    std::memcpy(plane, image, 40);
    plane->biWidth = w;
    plane->biHeight = h;
    plane->biBitCount = 24;
    plane->biClrUsed = 0;
    plane->biCompression = 0;
    plane->biSizeImage = static_cast<uint32_t>(planeStride(w) * h);
    auto* bits = reinterpret_cast<uint8_t*>(plane) + 40;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = getPixelColor(image, area->left + x, area->top + y);
            uint8_t* p = bits + planeStride(w) * y + x * 3;
            // The low byte of the colour is stored first, which gives the blue, green, red order
            // that the estimators index with 2 - k.
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
        }
    if (textWeights) {
        TEXTIMG_PARA para{};
        unsigned tw = 0, th = 0, size = 0;
        if (int rc = vumo_ocr_ExtractTextPara(125, w, static_cast<unsigned>(h), &para, &tw, &th, &size))
            return rc;
        para.niblack_k = -0.1;
        // A size of 0 still allocates one byte, so a null pointer here can only mean that memory
        // ran out.
        auto* text = static_cast<uint8_t*>(GR_CALLOC(size ? size : 1, 1));
        if (!text) return 1;
        const uint32_t rc = vumo_ocr_BitmapToTextImg(plane, bits, 0, text, para);
        int out = static_cast<int>(rc);
        if (rc == 0)
            out = WeightsFromSubPixel(text, static_cast<int>(size / th), static_cast<int>(tw),
                                      static_cast<int>(th), w, h, weights);
        GR_FREE(text);
        return out;
    }
    // The binarisation module's entries, as the engine binds them by name.
    const auto binarise =
        glyphread::compat::fromFarProc<LINE_WEIGHT_BINARISER>(GetProcAddress(nullptr, "NDG_SPNibFast"));
    const auto release =
        glyphread::compat::fromFarProc<LINE_WEIGHT_RELEASE>(GetProcAddress(nullptr, "FreeBinImg"));
    if (!binarise || !release) return COLOUR_PLANE_NO_STROKE;
    uint8_t* binary = nullptr;
    int32_t bw = 0, bh = 0, stride = 0;
    // The factor 3 must agree with the 3 x 3 blocks that WeightsFromSubPixel counts. The last four
    // arguments are the inclusive bounds of the whole plane.
    const int32_t rc = binarise(plane, bits, 15, 13, 3, &binary, -0.1f, 8.0f, 0.0f, -0.3f, 10.0f, 0.0f, &bw,
                                &bh, &stride, 0, 0, w - 1, h - 1);
    if (rc) {
        // A failed call may still have handed over an image, so it is released before the error is
        // passed on. The image belongs to the binarisation module and goes back through its own
        // release entry, not GR_FREE.
        if (binary) release(binary);
        return rc;
    }
    if (!binary) return 1;
    const int out = WeightsFromSubPixel(binary, stride, bw, bh, w, h, weights);
    release(binary);
    return out;
}

// On success the caller owns both buffers; on any failure after the argument check both pointers
// are null. The reported rect is the origin needed to turn image coordinates into plane
// coordinates.
int MakeWeightPlaneArea(const BITMAPINFOHEADER* image, const VUMOOCR_AREA* area, int textWeights,
                        BITMAPINFOHEADER** plane, float** weights, int margin, VUMOOCR_AREA* rect) {
    if (!image || !area || !plane || !weights || !rect) return 1;
    *plane = nullptr;
    *weights = nullptr;
    VUMOOCR_AREA a = ordered(*area);
    // Text areas have already been widened and clipped by ColorReconstructionInner, so the margin
    // is used for line weights only. Clamping in int before the cast keeps a left edge of 3 with a
    // margin of 7 at 0 instead of wrapping round in 16 bits.
    if (!textWeights) {
        const int width = image->biWidth, height = imageHeight(image);
        a.left = static_cast<uint16_t>(std::max(0, a.left - margin));
        a.top = static_cast<uint16_t>(std::max(0, a.top - margin));
        a.right = static_cast<uint16_t>(std::min(width - 1, a.right + margin));
        a.bottom = static_cast<uint16_t>(std::min(height - 1, a.bottom + margin));
    }
    *rect = a;
    // Clipping can turn an area inside out: in an image 100 wide, an area starting at 120 with
    // margin 5 gets left 115 and right 99, so it has no pixels.
    if (a.right < a.left || a.bottom < a.top) return COLOUR_PLANE_NO_STROKE;
    const int w = a.right - a.left + 1, h = a.bottom - a.top + 1;
    *plane = static_cast<BITMAPINFOHEADER*>(GR_CALLOC(40 + planeStride(w) * h, 1));
    *weights = static_cast<float*>(GR_CALLOC(static_cast<size_t>(w) * h, sizeof(float)));
    int rc = *plane && *weights ? make_weight_plane_inner(image, &a, *plane, *weights, textWeights) : 1;
    if (rc) freePlane(plane, weights);
    return rc;
}

int MakeWeightPlaneLine(const BITMAPINFOHEADER* image, const VUMOOCR_AREA* segment, int textWeights,
                        BITMAPINFOHEADER** plane, float** weights, int margin, VUMOOCR_AREA* rect) {
    if (!segment) return 1;
    const VUMOOCR_AREA a = ordered(*segment);
    return MakeWeightPlaneArea(image, &a, textWeights, plane, weights, margin, rect);
}

// The four sides are searched in a fixed order, each scan going outward from the character and
// using the limits already narrowed. Both rectangles are in plane coordinates, and r must contain
// c and lie within the plane.
void SearchValidMargin(const float* weights, int rowLength, const VUMOOCR_AREA* c, VUMOOCR_AREA* r) {
    if (!weights || !c || !r) return;
    auto rowHeavy = [&](int y) {
        for (int x = r->left; x <= r->right; ++x)
            if (heavy(weights[static_cast<size_t>(y) * rowLength + x])) return true;
        return false;
    };
    auto columnHeavy = [&](int x) {
        for (int y = r->top; y <= r->bottom; ++y)
            if (heavy(weights[static_cast<size_t>(y) * rowLength + x])) return true;
        return false;
    };
    // With the character at top 20, the limit at 10 and a heavy row at 14, the top becomes 15. If
    // no heavy row is met the limit stays.
    for (int y = c->top - 1; y >= r->top; --y)
        if (rowHeavy(y)) {
            r->top = static_cast<uint16_t>(y + 1);
            break;
        }
    for (int y = c->bottom + 1; y <= r->bottom; ++y)
        if (rowHeavy(y)) {
            r->bottom = static_cast<uint16_t>(y - 1);
            break;
        }
    // The column scans run after the row scans so that they see only the shortened height; a text
    // line above or below that was just cut away can no longer narrow the sides.
    for (int x = c->left - 1; x >= r->left; --x)
        if (columnHeavy(x)) {
            r->left = static_cast<uint16_t>(x + 1);
            break;
        }
    for (int x = c->right + 1; x <= r->right; ++x)
        if (columnHeavy(x)) {
            r->right = static_cast<uint16_t>(x - 1);
            break;
        }
}

void calc_gbgw_inner(const BITMAPINFOHEADER* plane, const float* weights, const VUMOOCR_AREA* rect, int* ink,
                     int* background, int kind) {
    // The remainder makes kinds 0 and 3 both select red at byte 2, and so on down to blue at byte
    // 0.
    const int channel = 2 - kind % 3; // plane bytes are blue, green, red
    const int w = plane->biWidth;
    if (kind < 3) {
        float sww = 0, sbb = 0, swb = 0, scw = 0, scb = 0;
        for (int y = rect->top; y <= rect->bottom; ++y)
            for (int x = rect->left; x <= rect->right; ++x) {
                const float wt = weights[static_cast<size_t>(y) * w + x];
                const float c = planePixel(plane, x, y)[channel];
                sww += wt * wt;
                sbb += (1 - wt) * (1 - wt);
                swb += wt * (1 - wt);
                scw += c * wt;
                scb += c * (1 - wt);
            }
        // Solves the two normal equations for ink and background. Pixels 40, 120, 200 with weights
        // 1, 0.5, 0 give sww = sbb = 1.25, swb = 0.25, scw = 100, scb = 260 and det = 1.5, hence
        // ink (125 - 65) / 1.5 = 40 and background (325 - 25) / 1.5 = 200.
        const float det = sww * sbb - swb * swb;
        *ink = writeValue((sbb * scw - swb * scb) / det);
        *background = writeValue((sww * scb - swb * scw) / det);
        return;
    }
    const float b = static_cast<float>(*background);
    float num = 0, den = 0, sw = 0;
    for (int y = rect->top; y <= rect->bottom; ++y)
        for (int x = rect->left; x <= rect->right; ++x) {
            const float wt = weights[static_cast<size_t>(y) * w + x];
            const float c = planePixel(plane, x, y)[channel];
            // The background's share is removed before the fit: weight 0.5, pixel 120 and
            // background 200 leave 120 - 100 = 20, and 0.5 x 20 / 0.25 = 40 is the ink.
            num += wt * (c - (1 - wt) * b);
            den += wt * wt;
            sw += wt;
        }
    // Without any weight in the rectangle *ink keeps its incoming value, which Calc_gBgW_Area sets
    // to the slot's present colour.
    if (sw > 0 && den > 0) *ink = writeValue(num / den);
}

int Calc_gBgW_Area(const BITMAPINFOHEADER* plane, const float* weights, const VUMOOCR_AREA* rect,
                   COLOR_REF* slot, const RGBHSI* background, COLOR_PALETTE* palette) {
    if (!plane || !weights || !rect || !slot) return 1;
    int ink[3] = {0, 0, 0};
    int bg[3] = {background ? background->R : 0, background ? background->G : 0,
                 background ? background->B : 0};
    for (int k = 0; k < 3; ++k) {
        // Indexing from R needs R, G and B to be adjacent in RGBHSI. A slot without a colour
        // starts from black.
        if (background) ink[k] = slot->color ? (&slot->color->R)[k] : 0;
        calc_gbgw_inner(plane, weights, rect, &ink[k], &bg[k], background ? k + 3 : k);
    }
    // Set before the palette is asked, so the mark stays even when the palette returns no colour
    // and the result is 1. A background estimated in the loop is dropped.
    slot->color_set = 1;
    return COLOR_PALETTE_getRGBColor(palette, slot, ink[0], ink[1], ink[2]) ? 0 : 1;
}

int Calc_gBgW_Line(const BITMAPINFOHEADER* plane, const float* weights, const VUMOOCR_AREA* segment,
                   COLOR_REF* slot, const RGBHSI* background, COLOR_PALETTE* palette) {
    if (!segment) return 1;
    const VUMOOCR_AREA a = ordered(*segment);
    return Calc_gBgW_Area(plane, weights, &a, slot, background, palette);
}

// Kind 1 domains recurse through their cells, kinds 4 and 5 are measured as one area, and kind 0
// is measured per character; other kinds are left alone. The first error ends the walk, and
// colours written before it remain.
int ColorReconstructionInner(const BITMAPINFOHEADER* image, int resolution, int partial, tagDomainColor* d,
                             const COLOR_REF* background, BITMAPINFOHEADER** plane, float** weights,
                             COLOR_PALETTE* palette) {
    if (!image || !d || !plane || !weights) return 0;
    // The margin grows with the resolution: 300 dots per inch give 7 pixels, and anything below 40
    // gives none.
    const int m = resolution / 40;
    const RGBHSI* known = background ? background->color : nullptr;
    if (d->kind == 4 || d->kind == 5)
        return reconstructSlot(image, d->area, false, m, &d->charColor, known, plane, weights, palette);
    if (d->kind == 1) {
        for (uint32_t k = 0; k < d->cornerCount; ++k) {
            tagCornerColor* corner = d->corners[k];
            for (uint32_t l = 0; l < corner->lineCount; ++l) {
                tagRuledLineColor* line = corner->lines[l];
                const VUMOOCR_AREA seg{line->x1, line->y1, line->x2, line->y2};
                // Ruled lines get no known background, so ink and background are solved together
                // from the line and its margin.
                if (int rc =
                        reconstructSlot(image, seg, true, m, &line->color, nullptr, plane, weights, palette))
                    return rc;
            }
            for (uint32_t c = 0; c < corner->cellCount; ++c) {
                tagCellColor* cell = corner->cells[c];
                for (uint32_t n = 0; n < cell->domainCount; ++n)
                    if (int rc = ColorReconstructionInner(image, resolution, partial, cell->domains[n],
                                                          &cell->fill, plane, weights, palette))
                        return rc;
            }
        }
        return 0;
    }
    if (d->kind != 0 || d->charCount == 0) return 0;
    const int width = image->biWidth, height = imageHeight(image);
    VUMOOCR_AREA a = d->area;
    if (partial) {
        // A partial run takes just one pixel round the domain, clipped to the image. Otherwise the
        // full margin is used but clipped to the owning cell, which keeps the cell's borders and
        // its neighbours out of the text plane.
        a = {static_cast<uint16_t>(std::max(0, a.left - 1)), static_cast<uint16_t>(std::max(0, a.top - 1)),
             static_cast<uint16_t>(std::min(width - 1, a.right + 1)),
             static_cast<uint16_t>(std::min(height - 1, a.bottom + 1))};
    } else {
        VUMOOCR_AREA cellArea{0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1)};
        if (d->owner) cellArea = d->owner->area;
        a = {static_cast<uint16_t>(std::max<int>(cellArea.left, a.left - m)),
             static_cast<uint16_t>(std::max<int>(cellArea.top, a.top - m)),
             static_cast<uint16_t>(std::min<int>(cellArea.right, a.right + m)),
             static_cast<uint16_t>(std::min<int>(cellArea.bottom, a.bottom + m))};
    }
    VUMOOCR_AREA rect{};
    int rc = MakeWeightPlaneArea(image, &a, 1, plane, weights, m, &rect);
    if (rc == COLOUR_PLANE_NO_STROKE) return 0;
    if (rc) return rc;
    // The second drawing needs a known background to measure contrast; without one the first
    // weights are used as they are. This branch must free the plane itself because it returns
    // before the common release.
    if (known && RedrawTextWeights(*plane, *weights, *known)) {
        freePlane(plane, weights);
        return 1;
    }
    const int pw = (*plane)->biWidth, ph = imageHeight(*plane);
    auto toPlane = [&](int v, int origin, int limit) { return std::clamp(v - origin, 0, limit - 1); };
    for (uint32_t r = 0; r < d->rowCount && rc == 0; ++r)
        for (uint32_t c = 0; c < d->rows[r]->charCount && rc == 0; ++c) {
            tagCharColor* ch = d->rows[r]->chars[c];
            const VUMOOCR_AREA& ia = ch->imageArea;
            // An image area of four zeros marks a character without a position in the image, and
            // its colour is left unchanged.
            if ((ia.left | ia.top | ia.right | ia.bottom) == 0) continue;
            // Subtracting the plane's origin turns image into plane coordinates: with rect.left
            // 100, a character at 130 starts at 30. Parts outside the plane are pulled to its
            // border so that the weight lookups stay inside the buffer.
            const VUMOOCR_AREA charRect{static_cast<uint16_t>(toPlane(ia.left, rect.left, pw)),
                                        static_cast<uint16_t>(toPlane(ia.top, rect.top, ph)),
                                        static_cast<uint16_t>(toPlane(ia.right, rect.left, pw)),
                                        static_cast<uint16_t>(toPlane(ia.bottom, rect.top, ph))};
            // Start from the character widened by the margin; neighbours within it are cut away.
            VUMOOCR_AREA sample{static_cast<uint16_t>(std::max(0, charRect.left - m)),
                                static_cast<uint16_t>(std::max(0, charRect.top - m)),
                                static_cast<uint16_t>(std::min(pw - 1, charRect.right + m)),
                                static_cast<uint16_t>(std::min(ph - 1, charRect.bottom + m))};
            // The limits must be narrowed before the fit, or strokes of neighbouring characters
            // within the margin would mix their ink into this one.
            SearchValidMargin(*weights, pw, &charRect, &sample);
            rc = Calc_gBgW_Area(*plane, *weights, &sample, &ch->charColor, known, palette);
        }
    freePlane(plane, weights);
    return rc;
}

int ColorReconstruction(const BITMAPINFOHEADER* image, tagCellColor* cell, int partial,
                        COLOR_PALETTE* palette) {
    if (!image || !cell || cell->domainCount == 0) return 0;
    // Converts pixels per metre to dots per inch, with half a pixel added against the truncation:
    // 11811 gives 300.01 and so 300, where without the addition it would give 299.9994 and so 299.
    const int resolution = static_cast<int>((image->biXPelsPerMeter + 0.5) * 2.54 / 100.0);
    BITMAPINFOHEADER* plane = nullptr;
    float* weights = nullptr;
    for (uint32_t n = 0; n < cell->domainCount; ++n) {
        const int rc = ColorReconstructionInner(image, resolution, partial, cell->domains[n], &cell->fill,
                                                &plane, &weights, palette);
        // Runs before the result is tested, so an error return cannot leak the buffers either.
        freePlane(&plane, &weights);
        if (rc) return rc;
    }
    return 0;
}
}
