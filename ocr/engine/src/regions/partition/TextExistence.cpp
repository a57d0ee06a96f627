/*
 * Takes gradients of a rectangle of a grey page, makes 1-bit images of them and labels the
 * connected edges to decide whether the rectangle holds text. Each direction is thresholded and
 * cleaned on its own before the two are ORed, so a long edge is gone before it can join characters
 * into one component. The union is labelled again, nest2d merges the boxes and the remaining ones
 * are counted. Areas include their right and bottom pixels. Work buffers are released with
 * GR_FREE, and results handed out belong to the caller.
 */
#include "regions/partition/TextExistence.h"

#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kNoMemory = 0x10001u;

// Subtracts 1-2-1 weighted sums from either side of a pixel; horizontal means the difference along
// x. The loops skip the outermost rows and columns, so no pixel outside the area is read and the
// zeroed buffer supplies the border.
int edgeImage(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* a, bool horizontal, uint8_t** edge) {
    if (!edge) return 1;
    *edge = nullptr;
    if (!grey || !a || a->right < a->left || a->bottom < a->top) return 1;
    const int w = a->right - a->left + 1, h = a->bottom - a->top + 1;
    auto* out = static_cast<uint8_t*>(GR_CALLOC(size_t(w) * size_t(h), 1));
    if (!out) return 1;
    auto at = [&](int x, int y) { return int(grey[size_t(y) * rowBytes + x]); };
    for (int y = a->top + 1; y < a->bottom; ++y)
        for (int x = a->left + 1; x < a->right; ++x) {
            int g;
            if (horizontal)
                g = (at(x + 1, y - 1) + at(x + 1, y + 1) + 2 * at(x + 1, y)) -
                    (at(x - 1, y - 1) + at(x - 1, y + 1) + 2 * at(x - 1, y));
            else
                g = (at(x - 1, y + 1) + at(x + 1, y + 1) + 2 * at(x, y + 1)) -
                    (at(x - 1, y - 1) + at(x + 1, y - 1) + 2 * at(x, y - 1));
            // Weak edges are tripled: 84 becomes 252, and from 85 on the value saturates at 255.
            const int m = std::abs(g);
            out[size_t(y - a->top) * w + (x - a->left)] = uint8_t(m < 85 ? 3 * m : 255);
        }
    *edge = out;
    return 0;
}

uint32_t label(const uint8_t* image, int w, int h, LB** labels, int* count) {
    *labels = nullptr;
    *count = 0;
    uint16_t n = 0;
    int bandCount = 0;
    int* bands = nullptr;
    const int r = GetLabelData(labels, &n, image, w, h, (w + 7) / 8, &bandCount, &bands, nullptr);
    GR_FREE(bands);
    // An image without components is a success with a count of 0.
    if (r == LB_NOLABEL) {
        GR_FREE(*labels);
        *labels = nullptr;
        return 0;
    }
    if (r != 0) {
        GR_FREE(*labels);
        *labels = nullptr;
        return r == LB_NOMEMORY ? kNoMemory : uint32_t(r);
    }
    *count = n;
    return 0;
}

// One direction's binary edge image, freed of long components.
uint32_t edgeComponents(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* a, bool horizontal, int r,
                        uint8_t** binary) {
    *binary = nullptr;
    const int w = a->right - a->left + 1, h = a->bottom - a->top + 1;
    uint8_t* edge = nullptr;
    if (edgeImage(grey, rowBytes, a, horizontal, &edge)) return 1;
    // The floor of 100 keeps the faint noise of a nearly flat area from passing a low Otsu
    // threshold; after the tripling it stands for a weighted difference of about 33.
    const int t = std::max(threshold_otsu(edge, w, h, nullptr, nullptr), 100);
    uint8_t* bin = nullptr;
    const int b = binarize_r(edge, w, h, t, &bin);
    GR_FREE(edge);
    if (b) {
        GR_FREE(bin);
        return b == 1 ? kNoMemory : uint32_t(b);
    }
    LB* labels = nullptr;
    int count = 0;
    if (uint32_t s = label(bin, w, h, &labels, &count)) {
        GR_FREE(bin);
        return s;
    }
    piet_DeleteLongArea(bin, w, r, labels, count);
    GR_FREE(labels);
    *binary = bin;
    return 0;
}

} // namespace

GR_BEGIN_C

int piet_sobelv_s_x(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* area, uint8_t** edge) {
    return edgeImage(grey, rowBytes, area, true, edge);
}

int piet_sobelv_s_y(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* area, uint8_t** edge) {
    return edgeImage(grey, rowBytes, area, false, edge);
}

int piet_DeleteLongArea(uint8_t* image, int width, int r, const LB* labels, int count) {
    if (!image || !labels) return 0;
    const int row = (width + 7) / 8;
    for (int i = 0; i < count; ++i) {
        const LB& l = labels[i];
        const int dw = l.xe - l.xs, dh = l.ye - l.ys;
        // With r = 400, boxes spanning 200 or more either way go, as do those spanning 100 or more
        // that are over ten times longer than thick: 120 x 10 is cleared, 120 x 12 stays.
        const bool clear = dw >= r / 2 || dh >= r / 2 || (dw >= r / 4 && 0.1 * (dw + 1) > dh + 1) ||
                           (dh >= r / 4 && dw + 1 < 0.1 * (dh + 1));
        if (!clear) continue;
        // The whole box is wiped, including pixels of other components inside it. Only x is
        // checked, so ye must lie within the image.
        for (int y = l.ys; y <= l.ye; ++y)
            for (int x = l.xs; x <= l.xe && x < width; ++x)
                image[size_t(y) * row + x / 8] &= uint8_t(~(0x80u >> (x % 8)));
    }
    return 0;
}

int piet_CheckText(const LB* labels, int count, int r, int* found) {
    if (!found) return 0;
    *found = 0;
    if (!labels) return 0;
    // Half of r: 150 for r = 300. A box must span less than that both ways, with neither side four
    // times the other or more; 40 x 10 fails because 10 > 10 is false.
    const int limit = 200 * r / 400;
    for (int i = 0; i < count; ++i) {
        const int dw = labels[i].xe - labels[i].xs, dh = labels[i].ye - labels[i].ys;
        if (dw < limit && dh < limit && dh + 1 > 0.25 * (dw + 1) && dw + 1 > 0.25 * (dh + 1)) ++*found;
    }
    return 0;
}

int piet_OrBinImage(uint8_t* target, const uint8_t* source, int width, int rows) {
    if (!target || !source || width <= 0) return 0;
    const size_t row = size_t(std::max((width + 7) / 8, 1));
    for (size_t i = 0; i < row * size_t(rows); ++i)
        target[i] |= source[i];
    return 0;
}

int piet_AllBinImage(uint8_t* page, int pageWidth, const uint8_t* areaImage, const VUMOOCR_AREA* a) {
    if (!page || !areaImage || !a || a->right < a->left || a->bottom < a->top) return 0;
    const int w = a->right - a->left + 1, h = a->bottom - a->top + 1;
    // The row layouts differ: a width of 33 takes 8 bytes in the area image and 5 in the page.
    const int areaRow = (w + 31) / 32 * 4, pageRow = (pageWidth + 7) / 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((areaImage[size_t(y) * areaRow + x / 8] >> (7 - x % 8)) & 1) {
                const int px = a->left + x, py = a->top + y;
                // Pixels right of the page are dropped, but rows are not checked, so the area must
                // end within the page height.
                if (px < pageWidth) page[size_t(py) * pageRow + px / 8] |= uint8_t(0x80u >> (px % 8));
            }
    return 0;
}

uint32_t piet_AreaHasText(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* a, int r, int* hasText) {
    return piet_AreaTextComponents(grey, rowBytes, a, r, hasText, nullptr, nullptr);
}

uint32_t piet_AreaTextComponents(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* a, int r,
                                 int* hasText, LB** components, uint16_t* componentCount) {
    if (!hasText) return kNoMemory;
    *hasText = 0;
    // Cleared before the area check, so an early return leaves null and 0 behind. componentCount
    // must be given whenever components is.
    if (components) *components = nullptr;
    if (componentCount) *componentCount = 0;
    if (!grey || !a || a->right < a->left || a->bottom < a->top) return 0;
    const int w = a->right - a->left + 1, h = a->bottom - a->top + 1;
    uint8_t* x = nullptr;
    uint8_t* y = nullptr;
    if (uint32_t s = edgeComponents(grey, rowBytes, a, true, r, &x)) return s;
    if (uint32_t s = edgeComponents(grey, rowBytes, a, false, r, &y)) {
        GR_FREE(x);
        return s;
    }
    piet_OrBinImage(x, y, w, h);
    GR_FREE(y);
    LB* labels = nullptr;
    int count = 0;
    uint32_t s = label(x, w, h, &labels, &count);
    GR_FREE(x);
    if (s) return s;
    int found = 0;
    if (count > 0) {
        auto* merged = static_cast<LB*>(GR_CALLOC(size_t(count), sizeof(LB)));
        uint16_t mergedCount = 0;
        if (!merged || nest2d(labels, uint16_t(count), merged, &mergedCount) != 0) {
            GR_FREE(merged);
            GR_FREE(labels);
            return kNoMemory;
        }
        piet_CheckText(merged, mergedCount, r, &found);
        // The merged array changes owner only when text is found; otherwise it is released here
        // and the caller keeps null.
        if (components && found >= 2) {
            *components = merged;
            *componentCount = mergedCount;
        } else {
            GR_FREE(merged);
        }
    }
    GR_FREE(labels);
    *hasText = found >= 2 ? 1 : 0;
    return 0;
}

GR_END_C
