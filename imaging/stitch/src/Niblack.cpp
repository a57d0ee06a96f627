/*
 * Binarizes an area of a grey or 24-bit bitmap into a new 1-bit image and then clears the
 * components that look like noise. The area is first brought to 8-bit grey, in a copy if needed,
 * and the binarizer writes its result to the output. That output is then labelled in horizontal
 * bands with GetLabelData4, and each component is judged by its extent, its pixel count and the
 * mean gradient of the grey image along its outline. Removal edits the output in place, so later
 * bands see what earlier ones cleared.
 */
#include "Niblack.h"

#include "Label4.h"

#include "binarize/NiblackDeltaG.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The leftmost pixel is the top bit of its byte: x = 10 is byte 1, shifted right by 5. clearBit
// uses the same order.
inline bool bitSet(const uint8_t* image, int32_t stride, int32_t x, int32_t y) {
    return (image[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
}
inline void clearBit(uint8_t* image, int32_t stride, int32_t x, int32_t y) {
    image[static_cast<size_t>(y) * stride + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
}

} // namespace

// Passes redFirst as false, so 24-bit pixels are read through LumaOfBgr.
extern "C" int32_t Niblack_DeltaG_NoizeRemove_fast(const sheetjoin::BITMAPINFO* pbmi, const uint8_t* bits,
                                                   int32_t windowSize, int32_t edgeCount, uint8_t** outBits,
                                                   int32_t* outStride, float k, float meanContrast,
                                                   float meanEdge, int32_t left, int32_t top, int32_t right,
                                                   int32_t bottom) {
    return sheetjoin::NiblackDeltaGNoiseRemove(pbmi, bits, windowSize, edgeCount, outBits, outStride, k,
                                               meanContrast, meanEdge, left, top, right, bottom, false);
}

// Returns 0 on success, 1 for rejected arguments and 4 when memory, the binarizer or the labelling
// fails. On success the caller owns outBits, which comes from calloc.
int32_t sheetjoin::NiblackDeltaGNoiseRemove(const BITMAPINFO* pbmi, const uint8_t* bits, int32_t windowSize,
                                            int32_t edgeCount, uint8_t** outBits, int32_t* outStride, float k,
                                            float meanContrast, float meanEdge, int32_t left, int32_t top,
                                            int32_t right, int32_t bottom, bool redFirst) {
    if (pbmi == nullptr || bits == nullptr || outBits == nullptr || outStride == nullptr) return 1;
    const sheetjoin::BITMAPINFOHEADER& h = pbmi->bmiHeader;
    const int depth = h.biBitCount;
    if (depth != 8 && depth != 24) return 1;
    // The area must lie inside a bitmap whose rows hold its pixels.
    if (h.biSize == 0 || h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > 0xFFFF || h.biHeight > 0xFFFF)
        return 1;
    // The row length is taken from biSizeImage, so that field must be filled in; a zero gives
    // stride 0 and is rejected below.
    const int64_t srcStride = static_cast<int64_t>(h.biSizeImage / static_cast<uint64_t>(h.biHeight));
    if (srcStride < h.biWidth * (depth / 8)) return 1;
    if (left < 0 || top < 0 || right < left || bottom < top || right >= h.biWidth || bottom >= h.biHeight)
        return 1;
    // right and bottom are inclusive: 0 to 99 is 100 pixels.
    const int32_t areaW = right - left + 1, areaH = bottom - top + 1;

    // The grey working image: the bitmap itself when it is grey and the area is all of it.
    const bool inPlace = depth == 8 && areaW == h.biWidth && areaH == h.biHeight;
    const uint8_t* work = bits;
    uint8_t* copy = nullptr;
    int32_t workStride = static_cast<int32_t>(srcStride);
    if (!inPlace) {
        // Rows of the copy are padded to four bytes, so a width of 10 takes 12.
        workStride = (areaW + 3) / 4 * 4;
        copy = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(workStride) * areaH, 1));
        if (copy == nullptr) return 4;
        for (int32_t y = 0; y < areaH; ++y) {
            const uint8_t* s = bits + (top + y) * srcStride;
            uint8_t* d = copy + static_cast<size_t>(y) * workStride;
            if (depth == 8) {
                std::memcpy(d, s + left, static_cast<size_t>(areaW));
            } else {
                for (int32_t x = 0; x < areaW; ++x) {
                    const uint8_t* p = s + 3 * (left + x);
                    d[x] = redFirst ? LumaOfRgb(p) : LumaOfBgr(p);
                }
            }
        }
        work = copy;
    }
    // One bit per pixel, padded to 32 bits: a width of 33 takes 8 bytes.
    const int32_t stride = 4 * ((areaW + 31) / 32);
    auto* out = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * areaH, 1));
    if (out == nullptr) {
        std::free(copy);
        return 4;
    }
    *outBits = out;
    *outStride = stride;
    // copy is null when the bitmap is used directly, which free accepts. outBits is reset so that
    // the caller keeps no pointer to freed memory.
    auto fail = [&] {
        std::free(copy);
        std::free(out);
        *outBits = nullptr;
        return 4;
    };
    if (glyphread::binarize::binarize_niblack4_area_all_HS(work, areaW, areaH, workStride, windowSize, out, k,
                                                           0.0f, meanContrast, stride) != 0)
        return fail();

    // Scales meanEdge to the range of the gradient sums below and rounds it: 10 gives 63.
    const int edgeThreshold = static_cast<int>(meanEdge * 6.25f + 0.5f);
    auto p = [&](int x, int y) { return static_cast<int>(work[static_cast<size_t>(y) * workStride + x]); };
    // A height of 300 gives rows 0 to 127, 120 to 255 and 248 to 299. The eight shared rows are
    // judged again with the later band.
    const int bands = (areaH + 127) / 128;
    for (int b = 0; b < bands; ++b) {
        const int start = b == 0 ? 0 : 128 * b - 8;
        const int end = std::min(128 * b + 127, areaH - 1);
        LB4* labels = nullptr;
        uint16_t count = 0;
        int32_t groupCount = 0;
        int32_t* groups = nullptr;
        const int32_t rc = GetLabelData4(&labels, &count, out + static_cast<size_t>(start) * stride,
                                         static_cast<uint16_t>(areaW), static_cast<uint16_t>(end - start + 1),
                                         static_cast<uint16_t>(stride), &groupCount, &groups, nullptr);
        // No set pixel in this band; both pointers are null, so nothing needs freeing.
        if (rc == 8) continue;
        if (rc != 0) return fail();
        for (uint16_t i = 0; i < count; ++i) {
            const LB4& c = labels[i];
            const int ex = c.right - c.left, ey = c.bottom - c.top;
            bool remove = false;
            // The extents are differences, one less than the pixel size: a 3 by 3 box gives 4 and
            // goes, a 4 by 3 box gives 5 and is examined further.
            if (ex + ey < 5) {
                remove = true;
            } else {
                int64_t pixels = 0;
                for (uint16_t r = 0; r < c.runCount; ++r)
                    pixels += c.runs[r].last - c.runs[r].first + 1;
                if (pixels < edgeCount) {
                    remove = true;
                } else {
                    const bool compact = ex <= 8 * edgeCount && ey <= 8 * edgeCount;
                    int64_t sum = 0, counted = 0;
                    for (uint16_t r = 0; r < c.runCount; ++r) {
                        const LBRUN& run = c.runs[r];
                        const int Y = start + run.row;
                        // The 3 by 3 gradient needs a neighbour on each side, so the outermost
                        // rows and columns of the area are not measured.
                        if (Y < 1 || Y > areaH - 2) continue;
                        const int xs = std::max<int>(run.first, 1);
                        const int xe = run.last < areaW - 1 ? run.last : areaW - 2;
                        for (int x = xs; x <= xe; ++x) {
                            // Outline pixels are the ends of the clamped run and those with a
                            // clear pixel above or below. Reading out rather than the run list
                            // lets a band's edge rows see the adjoining band.
                            const bool outline = x == xs || x == xe || !bitSet(out, stride, x, Y - 1) ||
                                                 !bitSet(out, stride, x, Y + 1);
                            if (!outline) continue;
                            // Sobel sums, right minus left and top minus bottom; a straight
                            // vertical step of 20 grey levels gives gx = 80.
                            const int gx = (p(x + 1, Y - 1) + 2 * p(x + 1, Y) + p(x + 1, Y + 1)) -
                                           (p(x - 1, Y - 1) + 2 * p(x - 1, Y) + p(x - 1, Y + 1));
                            const int gy = (p(x - 1, Y - 1) + 2 * p(x, Y - 1) + p(x + 1, Y - 1)) -
                                           (p(x - 1, Y + 1) + 2 * p(x, Y + 1) + p(x + 1, Y + 1));
                            int strength =
                                static_cast<int>(std::sqrt(static_cast<double>(gx * gx + gy * gy)));
                            // Across a thin line the two sides cancel: a column of 50 between
                            // columns of 200 gives gx = 0. Comparing the right column with the
                            // centre one gives 600. This applies only to larger components with a
                            // weak first result, and can only raise the strength.
                            if (!compact && 2 * strength <= edgeThreshold) {
                                const int gx2 = (p(x + 1, Y - 1) + 2 * p(x + 1, Y) + p(x + 1, Y + 1)) -
                                                (p(x, Y - 1) + 2 * p(x, Y) + p(x, Y + 1));
                                const int gy2 = (p(x - 1, Y) + 2 * p(x, Y) + p(x + 1, Y)) -
                                                (p(x - 1, Y + 1) + 2 * p(x, Y + 1) + p(x + 1, Y + 1));
                                strength = std::max(
                                    strength,
                                    static_cast<int>(std::sqrt(static_cast<double>(gx2 * gx2 + gy2 * gy2))));
                            }
                            sum += strength;
                            ++counted;
                        }
                    }
                    // Compares the mean strength with the threshold without dividing. With no
                    // pixel measured this is 0 < 0, so the component stays.
                    remove = sum < counted * edgeThreshold;
                }
            }
            if (remove)
                for (uint16_t r = 0; r < c.runCount; ++r)
                    for (int x = c.runs[r].first; x <= c.runs[r].last; ++x)
                        clearBit(out, stride, x, start + c.runs[r].row);
        }
        FreeLabelData4(labels, count);
        std::free(groups);
    }
    std::free(copy);
    return 0;
}
