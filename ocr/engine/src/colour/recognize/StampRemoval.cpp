// Stamp search and removal.
#include "colour/recognize/StampRemoval.h"

#include "api/Results.h"
#include "colour/recognize/ColourModel.h"
#include "colour/recognize/ColourSample.h"
#include "colour/recognize/FormDemo.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The red range of the engine's hue scale, both ends excluded.
constexpr float kRedHueLow = 134.0f;
constexpr float kRedHueHigh = 180.0f;

// Edges are inclusive, hence the + 1: 10 to 57 is 48 pixels, and 48 by 48 is 2304, exactly
// STAMP_MIN_AREA. The 64-bit arithmetic keeps the product from overflowing.
int64_t areaOf(const VUMOOCR_AREA& a) {
    return (int64_t(a.right) - a.left + 1) * (int64_t(a.bottom) - a.top + 1);
}

// The packed colour holds blue in the lowest byte, then green, then red; RGB2HSI() takes them as
// red, green, blue, scaled to 0..1.
bool isRed(uint32_t packed) {
    const float b = float(packed & 0xFF) / 255.0f, g = float((packed >> 8) & 0xFF) / 255.0f,
                r = float((packed >> 16) & 0xFF) / 255.0f;
    float h = 0, s = 0, i = 0;
    RGB2HSI(&h, &s, &i, r, g, b);
    return h > kRedHueLow && h < kRedHueHigh;
}

// A set bit is black and the leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by
// 5. Positions outside the image are white; the width comes from rowBytes, so it is a multiple of
// 8.
bool isBlack(const VUMOOCR_IMAGE* binary, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || y >= binary->rows || x >= int64_t(binary->rowBytes) * 8) return false;
    return (binary->bits[size_t(y) * binary->rowBytes + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
}

bool isStamp(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* binary, const VUMOOCR_AREA& r) {
    const int64_t area = areaOf(r);
    if (area < STAMP_MIN_AREA || area > STAMP_MAX_AREA) return false;
    int64_t black = 0, red = 0;
    for (int64_t y = r.top; y <= r.bottom; ++y)
        for (int64_t x = r.left; x <= r.right; ++x) {
            if (binary->bits && isBlack(binary, x, y)) ++black;
            if (isRed(getPixelColor(image, int(x), int(y)))) ++red;
        }
    // Red pixels have to outnumber about a third of the black ones: with 1000 black, 331 red pass
    // and 330 do not. With no black at all a single red pixel is enough.
    return red > int64_t(0.33 * double(black));
}

bool clipTo(VUMOOCR_AREA* r, const VUMOOCR_AREA& bound) {
    r->left = std::max(r->left, bound.left);
    r->top = std::max(r->top, bound.top);
    r->right = std::min(r->right, bound.right);
    r->bottom = std::min(r->bottom, bound.bottom);
    // An all-zero result is refused because it would read as the end mark of the stamp list and
    // hide the stamps after it.
    return r->left || r->top || r->right || r->bottom;
}

bool intersects(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Counts the cell's own tables, not those nested in their cells.
int countTables(const tagCellColor* cell) {
    int n = 0;
    for (uint32_t d = 0; d < cell->domainCount; ++d)
        if (cell->domains[d] && cell->domains[d]->kind == 1) ++n;
    return n;
}

bool stampCovers(const tagCellColor* cell, const tagDomainColor* domain, const VUMOOCR_AREA& stamp,
                 int tables) {
    const VUMOOCR_AREA& a = domain->area;
    // The whole stamp's area is compared, not the overlap: a figure of 10000 pixels goes when it
    // touches a stamp of more than 3800.
    if (domain->kind == 2) return intersects(a, stamp) && 0.38 * double(areaOf(a)) < double(areaOf(stamp));
    if (domain->kind != 1) return false;
    const int64_t w = int64_t(a.right) - a.left, h = int64_t(a.bottom) - a.top;
    if (w > 500 || h > 500) return false;
    // Larger tables need more evidence. Neither side may exceed twice the other, so 200 by 90 is
    // kept, and the only table of a cell without an owner is kept too, since it may well be the
    // page's content.
    if (w + h > 250) {
        const bool square = w <= 2 * h && h <= 2 * w;
        if (!square || (!cell->owner && tables <= 1)) return false;
    }
    // The table has to lie wholly inside the stamp grown by 20 pixels on each side, the growth
    // stopping at the cell's edge.
    const int64_t left = std::max<int64_t>(cell->area.left, int64_t(stamp.left) - 20);
    const int64_t top = std::max<int64_t>(cell->area.top, int64_t(stamp.top) - 20);
    const int64_t right = std::min<int64_t>(int64_t(stamp.right) + 20, cell->area.right);
    const int64_t bottom = std::min<int64_t>(int64_t(stamp.bottom) + 20, cell->area.bottom);
    return a.left >= left && a.top >= top && a.right <= right && a.bottom <= bottom;
}

} // namespace

extern "C" {

// Orders by value, lowest first; the 64-bit difference cannot overflow.
int sortflag(const void* a, const void* b) {
    const int64_t d = int64_t(static_cast<const LB*>(a)->value) - int64_t(static_cast<const LB*>(b)->value);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int32_t countStamps(const VUMOOCR_AREA* stamps) {
    int32_t n = 0;
    while (stamps && (stamps[n].left || stamps[n].top || stamps[n].right || stamps[n].bottom))
        ++n;
    return n;
}

uint32_t SearchStampArea(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* binary, LB* labels,
                         int32_t count, VUMOOCR_AREA** stamps) {
    *stamps = nullptr;
    int32_t small = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int64_t area =
            (int64_t(labels[k].xe) - labels[k].xs + 1) * (int64_t(labels[k].ye) - labels[k].ys + 1);
        // 0 marks a component small enough to merge, 2 one that is too large. The sort below
        // brings the zeros to the front, so nest2d() can be given just the first "small" labels.
        labels[k].value = area < STAMP_MAX_AREA + 1 ? 0 : 2;
        if (labels[k].value == 0) ++small;
    }
    if (count > 0) std::qsort(labels, size_t(count), sizeof(LB), sortflag);
    // nest2d counts in 16 bits.
    small = std::min<int32_t>(small, 0xFFFF);
    auto* merged = static_cast<LB*>(GR_CALLOC(size_t(small > 0 ? small : 1), sizeof(LB)));
    if (!merged) return VUMOOCR_ERR_NOMEMORY;
    uint16_t mergedCount = 0;
    if (small > 0) {
        int32_t e = nest2d(labels, uint16_t(small), merged, &mergedCount);
        if (e) {
            GR_FREE(merged);
            return MakeErrCode(&e, 0x50000);
        }
    }
    std::vector<VUMOOCR_AREA> found;
    for (uint16_t k = 0; k < mergedCount; ++k) {
        const LB& m = merged[k];
        VUMOOCR_AREA r;
        // The cut-out of the work area starts at the byte that holds its left edge.
        const int originX = binary->area.left & ~7;
        // Label coordinates count from the cut-out's first byte: with a left edge of 21 the origin
        // is 16, and a label at 5 lies at 21 on the page.
        r.left = uint16_t(m.xs + originX);
        r.top = uint16_t(m.ys + binary->area.top);
        r.right = uint16_t(m.xe + originX);
        r.bottom = uint16_t(m.ye + binary->area.top);
        // The colour and size test sees the merged rectangle before clipping, so a stamp partly
        // outside the area is judged by its full size.
        if (isStamp(image, binary, r) && clipTo(&r, binary->area)) found.push_back(r);
    }
    GR_FREE(merged);
    *stamps = static_cast<VUMOOCR_AREA*>(GR_CALLOC(found.size() + 1, sizeof(VUMOOCR_AREA)));
    if (!*stamps) return VUMOOCR_ERR_NOMEMORY;
    std::copy(found.begin(), found.end(), *stamps);
    return 0;
}

// Works through the stamps in order on one page that is overwritten as it goes, so each stamp is
// read from a page already freed of the earlier ones. A failure part way leaves those changes in
// the page.
int ExtractTextPattern_forRemoveStamp(BITMAPINFO* page, int32_t resolution, STAMP_PATTERN_LIST* patterns,
                                      VUMOOCR_AREA* stamps) {
    patterns->entries = nullptr;
    patterns->count = 0;
    const int32_t n = countStamps(stamps);
    if (n == 0) return 1;
    patterns->entries = static_cast<STAMP_PATTERN*>(GR_CALLOC(size_t(n), sizeof(STAMP_PATTERN)));
    if (!patterns->entries) return 0;
    // The count stays at the number of stamps while "next" packs the patterns found at the front,
    // so trailing entries can have a null image, which the paste has to skip.
    patterns->count = n;
    const int64_t pageSize = GetBITMAPINFOSize(page);
    int32_t next = 0;
    for (int32_t k = 0; k < n; ++k) {
        VUMOOCR_AREA& s = stamps[k];
        FR_IMAGE record;
        if (!setFrImage(&record, page, &s, resolution)) {
            FreeRemoveStampImageList(patterns);
            return 0;
        }
        FR_QUAD quad = {{s.right, s.top, s.left, s.top, s.right, s.bottom, s.left, s.bottom}};
        FR_STAMP_RESULT result;
        std::memset(&result, 0, sizeof result);
        result.quad = &quad;
        const int answer = FormRecog_ExtractStamp(&record, 7, -0.1f, 230, 60, 130, 1, &result);
        if (answer == 0 && result.pattern) {
            // Equal size is required because the result is copied over the caller's page in place;
            // a larger one would run past its buffer.
            if (result.stampFree && GetBITMAPINFOSize(result.stampFree) == pageSize)
                std::memcpy(page, result.stampFree, size_t(pageSize));
            const int64_t patternSize = GetBITMAPINFOSize(result.pattern);
            auto* copy = patternSize > 0 ? static_cast<BITMAPINFO*>(GR_MALLOC(size_t(patternSize))) : nullptr;
            // An empty pattern also ends up here and is treated like exhausted memory.
            if (!copy) {
                freeFrImage(&record);
                FreeRemoveStampImageList(patterns);
                return 0;
            }
            std::memcpy(copy, result.pattern, size_t(patternSize));
            patterns->entries[next].image = copy;
            // The result is relative to the cut-out, so its origin is added to get page
            // coordinates. The caller's stamp rectangle changes as well, and code that uses the
            // list afterwards sees the new one.
            s.left = uint16_t(result.left + record.left);
            s.top = uint16_t(result.top + record.top);
            s.right = uint16_t(result.right + record.left);
            s.bottom = uint16_t(result.bottom + record.top);
            patterns->entries[next].rect = s;
            ++next;
        }
        freeFrImage(&record);
    }
    return 1;
}

int RemoveDomain_OverlapStampArea(tagCellColor* cell, const VUMOOCR_AREA* stamps, int32_t count) {
    if (!cell || !stamps || count <= 0 || !cell->domainCount) return 1;
    // Counted once before anything is removed, so that dropping one table does not change the
    // verdict on the next.
    const int tables = countTables(cell);
    std::vector<tagDomainColor*> doomed;
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain) continue;
        for (int32_t s = 0; s < count; ++s)
            if (stampCovers(cell, domain, stamps[s], tables)) {
                doomed.push_back(domain);
                // One covering stamp is enough; going on could list the domain twice and free it
                // twice.
                break;
            }
    }
    // Freed after the scan, so that cell->domains is not walked while its domains are going away.
    for (tagDomainColor* domain : doomed)
        freeDomainColor(domain);
    return 1;
}

int pasteRemovedStampImage(VUMOOCR_IMAGE* binary, const STAMP_PATTERN_LIST* patterns) {
    if (!patterns || patterns->count <= 0 || !patterns->entries) return 1;
    // The width is the full rowBytes * 8, so whole bytes go out and come back, including bits
    // beyond the image's nominal width.
    BITMAPINFO* dib =
        CreateBinaryDIB_AnyBoundary(binary->bits, binary->rowBytes * 8, binary->rows, binary->rowBytes);
    if (!dib) return 0;
    int ok = 1;
    for (int32_t k = 0; ok && k < patterns->count; ++k) {
        const STAMP_PATTERN& p = patterns->entries[k];
        if (p.image && !PasteBITMAPINFO(p.image, dib, p.rect.left, p.rect.top)) ok = 0;
    }
    // Nothing is copied back unless every paste succeeded; a failed paste leaves the binary image
    // as it was.
    for (int32_t y = 0; ok && y < binary->rows; ++y) {
        const uint8_t* row = GetLinePointer(dib, y);
        if (!row) {
            ok = 0;
            break;
        }
        std::memcpy(binary->bits + size_t(y) * binary->rowBytes, row, binary->rowBytes);
    }
    FreeBITMAPINFOUtilBuffer(dib);
    return ok;
}

// Resets the list after freeing, so a second call finds nothing to free.
void FreeRemoveStampImageList(STAMP_PATTERN_LIST* patterns) {
    if (!patterns) return;
    for (int32_t k = 0; patterns->entries && k < patterns->count; ++k)
        GR_FREE(patterns->entries[k].image);
    GR_FREE(patterns->entries);
    patterns->entries = nullptr;
    patterns->count = 0;
}
}
