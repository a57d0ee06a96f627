// Unsharp mask of page images, the level stretch and the brightening of faint grey pages before they
// are turned into black and white. Everything works in place on the page's pixels.
#include "Crop.h"

#include "ImageLibs.h"
#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qvfw {
namespace {

// Sharpens page pixels and adjusts their grey levels in place. The sharpening entry points end in
// one unsharp mask, except for the classic mode, which calls a separate routine. The grey
// adjustment can choose for itself, from a histogram, between a plain level stretch and a stronger
// treatment for faint pages; the latter darkens the faint writing, stretches the levels and then
// runs the same unsharp mask. Since the page is overwritten as the work goes on, the mask keeps
// copies of the original rows it still needs.
constexpr int32_t kParamErr = -50;
constexpr int32_t kDefaultStrength = 150;
constexpr int kRingRows = 5;

// The channel bytes of a pixel: offset of the first and their count.
bool ChannelLayout(int32_t depth, int* bpp, int* first, int* channels) {
    switch (depth) {
    case 8:
        *bpp = 1, *first = 0, *channels = 1;
        return true;
    case 24:
        *bpp = 3, *first = 0, *channels = 3;
        return true;
    case 32:
        *bpp = 4, *first = 1, *channels = 3;
        return true;
    default:
        return false;
    }
}

// Whether none of the 16 bytes from `at` of row `mid` differs by 8 or more from its blur (the sharpening
// below, whose sums stay under 2^16), with `step` bytes to the neighbours left and right.
bool FlatBlock(const uint8_t* up, const uint8_t* mid, const uint8_t* down, size_t at, size_t step) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i ul = load(up + at - step), ur = load(up + at + step), dl = load(down + at - step),
                  dr = load(down + at + step), v = load(mid + at), u = load(up + at), d = load(down + at),
                  ml = load(mid + at - step), mr = load(mid + at + step);
    // Same blur as the scalar code: 3 x corners + 4 x cross, divided by 32. The weights add up to
    // 4 x 3 + 5 x 4 = 32, so the sum is at most 32 x 255 = 8160 and fits 16 bits.
    auto blur = [&](auto widen) {
        const __m128i corners =
            _mm_add_epi16(_mm_add_epi16(widen(ul), widen(ur)), _mm_add_epi16(widen(dl), widen(dr)));
        const __m128i cross = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(widen(v), widen(u)), widen(d)),
                                            _mm_add_epi16(widen(ml), widen(mr)));
        const __m128i sum =
            _mm_add_epi16(_mm_add_epi16(corners, _mm_slli_epi16(corners, 1)), _mm_slli_epi16(cross, 2));
        return _mm_srli_epi16(sum, 5);
    };
    const __m128i b = _mm_packus_epi16(blur([&](__m128i x) { return _mm_unpacklo_epi8(x, zero); }),
                                       blur([&](__m128i x) { return _mm_unpackhi_epi8(x, zero); }));
    // One of the two saturating differences is zero in each byte, so OR gives the absolute
    // difference. Subtracting 7 with saturation then leaves zero exactly for differences of 7 or
    // less.
    const __m128i difference = _mm_or_si128(_mm_subs_epu8(v, b), _mm_subs_epu8(b, v));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(difference, _mm_set1_epi8(7)), zero)) == 0xFFFF;
#else
    (void)up, (void)mid, (void)down, (void)at, (void)step;
    // Without SSE2 no block is reported flat, so each byte takes the scalar path and the result is
    // the same.
    return false;
#endif
}

// Returns false only when the row buffer can't be allocated, before any pixel has changed.
// Unsupported depths and pages under 5 pixels in either direction count as success, and the outer
// two rows and columns are never altered.
bool UnsharpMask(KELVAIMG* page, int32_t strength) {
    int bpp, first, channels;
    if (!ChannelLayout(page->nDepth, &bpp, &first, &channels)) return true; // other depths: untouched
    const int32_t w = page->nWidth, h = page->nHeight;
    if (w < 5 || h < 5) return true;
    uint8_t gain[256];
    for (int d = 0; d < 256; ++d) {
        // Amount added or removed for a difference d. At strength 150, d = 8 gives 1 and d = 20
        // gives 1950 / 100 = 19. 25599 is the last product whose hundredth fits a byte, and a
        // negative strength yields 0.
        const int64_t s = int64_t(strength) * (d - 7);
        gain[d] = d < 8 ? 0 : s <= 25599 ? uint8_t(std::max<int64_t>(s / 100, 0)) : 255;
    }
    const size_t rowBytes = size_t(page->nLineBytes);
    // Rows y - 2 to y + 2 are held in their original state, because the rows above in the page are
    // already sharpened. Blurring from the page itself would feed results back into later rows.
    char** ring = NewHandle(rowBytes * kRingRows);
    if (ring == nullptr) return false;
    auto* rows = reinterpret_cast<uint8_t*>(*ring);
    auto slot = [&](int32_t y) { return rows + size_t(y % kRingRows) * rowBytes; };
    for (int32_t y = 0; y < 4; ++y)
        std::memcpy(slot(y), page->pData + size_t(y) * rowBytes, rowBytes);
    for (int32_t y = 2; y <= h - 3; ++y) {
        // Row y + 2 replaces row y - 3, which is no longer needed. It must be fetched before the
        // loop reaches and overwrites it in the page.
        std::memcpy(slot(y + 2), page->pData + size_t(y + 2) * rowBytes, rowBytes);
        const uint8_t *up = slot(y - 2), *mid = slot(y), *down = slot(y + 2);
        uint8_t* out = page->pData + size_t(y) * rowBytes;
        // Byte `at` of the row, from the blur of its neighbours two pixels away.
        auto sharpen = [&](size_t at) {
            const size_t l = at - 2 * bpp, r = at + 2 * bpp;
            const int corners = up[l] + up[r] + down[l] + down[r];
            const int cross = mid[at] + up[at] + down[at] + mid[l] + mid[r];
            const int b = (3 * corners + 4 * cross) >> 5;
            const int v = mid[at];
            // With v = 100 and its eight neighbours at 80, corners are 320 and cross is 420, so b
            // = 2640 >> 5 = 82 and d = 18. At strength 150 the gain is 16 and the pixel becomes
            // 116.
            const int d = std::abs(v - b);
            if (d < 8) return;
            out[at] = uint8_t(v > b ? std::min(255, v + gain[d]) : std::max(0, v - gain[d]));
        };
        if (channels == bpp) {
            // Every byte of the pixels is a component: the bytes from the third pixel to the third
            // last in a run, skipped 16 at a time where none differs enough from its blur to change.
            size_t at = size_t(2) * bpp;
            const size_t end = size_t(w - 2) * bpp;
            // Starting at the third pixel and stopping two before the end keeps FlatBlock's side
            // reads inside the row. A block that isn't flat is redone byte by byte, as some of its
            // bytes may still be below the threshold.
            for (; at + 16 <= end; at += 16)
                if (!FlatBlock(up, mid, down, at, 2 * size_t(bpp)))
                    for (size_t k = at; k < at + 16; ++k)
                        sharpen(k);
            for (; at < end; ++at)
                sharpen(at);
        } else {
            for (int32_t x = 2; x <= w - 3; ++x)
                for (int c = 0; c < channels; ++c)
                    sharpen(size_t(x) * bpp + first + c);
        }
    }
    DisposeHandle(ring);
    return true;
}

} // namespace

// Missing options mean the default strength; the second and third parameters are ignored.
bool DoUSM_NORMAL(KELVAIMG* page, const KELVAIMG*, void*, const USMOptions* options) {
    if (page == nullptr || page->pData == nullptr) return false;
    return UnsharpMask(page, options != nullptr ? options->strength : kDefaultStrength);
}

bool DoUSM2(KELVAIMG* page, const KELVAIMG*) {
    if (page == nullptr || page->pData == nullptr) return false;
    return UnsharpMask(page, kDefaultStrength);
}

int32_t QvSvcDoUSM2_Dazu(QVIMG* image, ImageDescriptionExHandle desc, void*, uint8_t classicSharpness,
                         const USMOptions* options) {
    if (image == nullptr || desc == nullptr || *desc == nullptr) return kParamErr;
    if (classicSharpness != 0) {
        // The classic routine is given 8- and 24-bit pages only; other depths return 0 unchanged.
        if (image->nDepth != 8 && image->nDepth != 24) return 0;
        return DoUSM(image->pData, 0,
                     SharpenFrame{image->nDepth, image->nWidth, image->nHeight, image->nBPL});
    }
    KELVAIMG page{};
    QVIMG2KELVAIMG(image, desc, &page);
    // The same error code covers missing pixels and a failed buffer allocation.
    return DoUSM_NORMAL(&page, &page, nullptr, options) ? 0 : kParamErr;
}

int32_t QvSvcDoUSM2(QVIMG* image, ImageDescriptionExHandle desc, void*, const USMOptions* options) {
    if (image == nullptr || desc == nullptr || *desc == nullptr) return kParamErr;
    KELVAIMG page{};
    QVIMG2KELVAIMG(image, desc, &page);
    return DoUSM_NORMAL(&page, &page, nullptr, options) ? 0 : kParamErr;
}

// Measures how light the darkest cells are, darkens the page if they are faint, then sharpens in
// either case. A false result from the sharpening can come after the levels were already changed.
bool DoUSM_BW(uint8_t* pixels, uint8_t blackLevel, uint8_t whiteLevel, uint8_t darkenStep, KELVAIMG page) {
    page.pData = pixels;
    // Side of a square cell in pixels: 6 at 300 dpi. Averaging over cells keeps single dark specks
    // from deciding the page's level.
    const int32_t h = page.nXReso / 50;
    if (pixels == nullptr || h < 1) return false; // no 50 dpi cell below 50 dpi
    const int32_t bw = page.nWidth / h, bh = page.nHeight / h;
    std::vector<uint8_t> cells;
    try {
        cells.assign(2 * size_t(bw + 1) * size_t(bh + 1), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int64_t hist[256] = {};
    if (page.nDepth == 8 || page.nDepth == 24) {
        const int bpp = page.nDepth == 8 ? 1 : 3;
        for (int32_t j = 0; j < bh; ++j)
            for (int32_t k = 0; k < bw; ++k) {
                int64_t sum = 0;
                for (int32_t dy = 0; dy < h; ++dy) {
                    const uint8_t* row = pixels + size_t(j * h + dy) * page.nLineBytes + size_t(k * h) * bpp;
                    // The weights add up to 256, so white stays 255 after the shift.
                    for (int32_t dx = 0; dx < h; ++dx, row += bpp)
                        sum += bpp == 1 ? row[0] : (77 * row[0] + 150 * row[1] + 29 * row[2]) >> 8;
                }
                const auto v = uint8_t(sum / h / h);
                cells[size_t(j) * (bw + 1) + k] = v;
                ++hist[v];
            }
    }
    // About one percent of the cells: a 2480 x 3508 page at 300 dpi has 413 x 584 whole cells and
    // a limit of 414 x 585 / 100 = 2421. The bin that crosses the limit is counted whole.
    const int64_t limit = int64_t(bw + 1) * (bh + 1) / 100;
    int64_t count = 0, weighted = 0;
    for (int v = 0; v < 256 && count <= limit; ++v) {
        count += hist[v];
        weighted += hist[v] * v;
    }
    if (count > 0) {
        const auto g = int32_t(weighted / count);
        // Below 160 the writing is dark enough to leave the levels alone. 255 must be excluded
        // because the second line of l2 divides by g - 255.
        if (g >= 160 && g != 255) {
            uint8_t l1[256], l2[256];
            for (int k = 0; k < 256; ++k) {
                if (k <= blackLevel)
                    l1[k] = 0;
                else if (k >= whiteLevel)
                    l1[k] = 255;
                else
                    l1[k] =
                        uint8_t(std::clamp((255 * k - 255 * blackLevel) / (255 - 2 * blackLevel), 0, 255));
            }
            const int shift = darkenStep + 1;
            // Target for grey g. With g = 200, step 0 gives 360 >> 1 = 180, step 1 gives 760 >> 2
            // = 190 and step 2 gives 760 >> 3 = 95. The guard avoids a shift as wide as the type.
            const int32_t m = shift >= 31 ? 0 : ((darkenStep != 0 ? 3 * g : g) + 160) >> shift;
            for (int k = 0; k < 256; ++k)
                l2[k] = uint8_t(
                    std::clamp(k < g ? k * m / g : ((g - m) * 255 + k * (m - 255)) / (g - 255), 0, 255));
            const int32_t bytes = page.nDepth == 8 ? page.nWidth : page.nDepth == 24 ? 3 * page.nWidth : 0;
            for (int32_t y = 0; y < page.nHeight; ++y) {
                uint8_t* row = pixels + size_t(y) * page.nLineBytes;
                // The order matters: l2 pulls the faint grey down first, and l1 stretches what
                // comes out of it.
                for (int32_t x = 0; x < bytes; ++x)
                    row[x] = l1[l2[row[x]]];
            }
        }
    }
    return DoUSM2(&page, &page);
}

} // namespace qvfw

extern "C" {

// Mode 0 picks mode 1 or 2 from the page, mode 1 stretches the levels and mode 2 runs DoUSM_BW.
// Any other mode returns 0 and changes nothing.
int32_t AdjustGrayImage(QVIMG** image, ImageDescriptionExHandle desc, uint8_t byBlkLvl, uint8_t byWhtLvl,
                        int32_t iExeMode, uint8_t darkenStep) {
    using namespace qvfw;
    if (desc == nullptr || *desc == nullptr || image == nullptr || *image == nullptr ||
        (*image)->pData == nullptr)
        return kParamErr;
    QVIMG* img = *image;
    KELVAIMG page{};
    QVIMG2KELVAIMG(img, desc, &page);
    if (iExeMode == 0) {
        if (img->nDepth != 8) return kParamErr;
        int64_t hist[256] = {};
        for (int32_t y = 0; y < img->nHeight; ++y) {
            const uint8_t* row = img->pData + size_t(y) * img->nBPL;
            for (int32_t x = 0; x < img->nWidth; ++x)
                ++hist[row[x]];
        }
        const int64_t limit = int64_t(img->nWidth) * img->nHeight / 100;
        int64_t count = 0, weighted = 0;
        // Mean grey of the darkest one percent, with whole bins counted as in DoUSM_BW, but over
        // single pixels. The count stays 0 only for a page without pixels, which is refused before
        // the division.
        for (int v = 0; v < 256 && count <= limit; ++v) {
            count += hist[v];
            weighted += hist[v] * v;
        }
        if (count == 0) return kParamErr;
        // A page is faint when even its darkest 1 % is light. Ink darker than that on less than 1 % of
        // the page (a near-blank page of one word or line) is ink all the same: the darkest 1 % is then
        // paper, and brightening would pull that paper down to the writing's level, where the
        // black-and-white conversion speckles it. Such a page gets the level stretch.
        int64_t ink = 0;
        for (int v = 0; v < 128; ++v)
            ink += hist[v];
        // A 2480 x 3508 page needs 86 pixels darker than 128 to count as having ink; the minimum
        // of 1 keeps small pages from passing with none.
        const int64_t someInk = std::max<int64_t>(1, int64_t(img->nWidth) * img->nHeight / 100000);
        iExeMode = weighted / count >= 128 && ink < someInk ? 2 : 1;
    }
    if (iExeMode == 1) {
        if (byWhtLvl <= byBlkLvl) return kParamErr; // no range to stretch
        int bpp, first, channels;
        if (!ChannelLayout(img->nDepth, &bpp, &first, &channels)) return kParamErr;
        uint8_t table[256];
        // With levels 50 and 200, k = 125 becomes 255 x 75 / 150 = 127 after truncation, and the
        // two levels themselves map to 0 and 255.
        for (int k = 0; k < 256; ++k)
            table[k] = k < byBlkLvl   ? 0
                       : k > byWhtLvl ? 255
                                      : uint8_t(255.0 * (k - byBlkLvl) / double(byWhtLvl - byBlkLvl));
        for (int32_t y = 0; y < img->nHeight; ++y) {
            uint8_t* row = img->pData + size_t(y) * img->nBPL;
            for (int32_t x = 0; x < img->nWidth; ++x)
                for (int c = 0; c < channels; ++c)
                    row[size_t(x) * bpp + first + c] = table[row[size_t(x) * bpp + first + c]];
        }
        return 0;
    }
    if (iExeMode == 2) return DoUSM_BW(img->pData, byBlkLvl, byWhtLvl, darkenStep, page) ? 0 : kParamErr;
    return 0;
}

} // extern "C"
