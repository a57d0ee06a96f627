// The booking area of two rectangles and the page's character-size statistic.
#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"

namespace {

// Measures how far two rectangles overlap, in thousandths of each one's own area, and finds the
// most frequent character height of a page. Both size statistics run the same histogram in
// charSize and differ in the filter that decides which characters count. LS_Calculate_CharNum uses
// the overlap rates to count the characters of a cell that lie in a given rectangle. Rectangles
// pass between these functions packed into 64 bits.
bool emptyBox(const VUMOOCR_AREA& a) {
    return a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0;
}

// Counts the accepted characters' heights into bins, the last bin taking every taller one, and
// writes the index of the fullest bin from the page's least height on.
template <typename Accept>
int32_t charSize(const VUMOOCR_BITMAP* engine, const VUMOOCR_LAYOUT_STRUCTURE* layout,
                 uint32_t baseResolution, int32_t minHeight, int32_t bins, LogicalParams* params,
                 Accept accept) {
    if (!engine || !layout || !params || !params->chr || bins < 1) return LS_ABSENT;
    auto* hist = static_cast<uint32_t*>(GR_CALLOC(size_t(bins), sizeof(uint32_t)));
    if (!hist) return LS_NO_MEMORY;
    uint32_t counted = 0;
    for (uint32_t i = 0; i < layout->charCount && layout->chars; ++i) {
        const tagCharColor* c = layout->chars[i];
        if (!c || (c->imageArea.bottom == 0 && c->imageArea.top == 0)) continue;
        // An inverted box would give a negative height and so an index before the histogram.
        if (c->imageArea.bottom < c->imageArea.top) continue;
        if (!accept(uint32_t(c->attribute))) continue;
        int32_t h = int32_t(c->imageArea.bottom) - int32_t(c->imageArea.top);
        // With 64 bins, a height of 80 is counted in bin 63.
        ++hist[h >= bins ? bins - 1 : h];
        ++counted;
    }
    // If no character was counted, char_size keeps its old value and the caller gets LS_ABSENT.
    if (counted == 0) {
        GR_FREE(hist);
        return LS_ABSENT;
    }
    int32_t least = 0;
    // minHeight is given at baseResolution and scaled to the page: a height of 10 at 200 becomes
    // 15 at 300. The added 0.1 keeps a product that falls just below a whole number from being cut
    // to the next lower one. A baseResolution of 0 leaves the least height at 0.
    if (baseResolution != 0)
        least = int32_t(float(engine->resolution) * (float(minHeight) / float(baseResolution)) + 0.1f);
    int32_t best = 0;
    if (least >= bins) {
        best = 0;
    } else {
        // The search compares against bin 0 first, and ties go to the smaller height. If the least
        // height is 12 and only heights of 5 were counted, no bin beats bin 0 and the result is 0.
        for (int32_t b = least < 0 ? 0 : least; b < bins; ++b)
            if (hist[b] > hist[best]) best = b;
    }
    params->chr->char_size = uint32_t(best);
    GR_FREE(hist);
    return LS_OK;
}

} // namespace

extern "C" {

int32_t LS_Calculate_BookingArea(uint64_t pa, uint64_t pb, uint16_t* rate_a, uint16_t* rate_b) {
    const VUMOOCR_AREA a = LS_Unpack_Area(pa);
    const VUMOOCR_AREA b = LS_Unpack_Area(pb);
    const int32_t ix0 = a.left > b.left ? a.left : b.left;
    const int32_t ix1 = a.right < b.right ? a.right : b.right;
    const int32_t iy0 = a.top > b.top ? a.top : b.top;
    const int32_t iy1 = a.bottom < b.bottom ? a.bottom : b.bottom;
    uint16_t ra = 0, rb = 0;
    // Boxes that merely touch pass this test but give an overlap of 0, so both rates are 0.
    if (ix1 >= ix0 && iy1 >= iy0) {
        // 64-bit: a 1500 x 1500 overlap in thousandths no longer fits in 32 bits.
        const int64_t inter = int64_t(ix1 - ix0) * int64_t(iy1 - iy0) * 1000;
        const int64_t areaA = int64_t(a.bottom - a.top) * int64_t(a.right - a.left);
        const int64_t areaB = int64_t(b.bottom - b.top) * int64_t(b.right - b.left);
        // For a = (0, 0, 10, 10) and b = (5, 0, 25, 10) the overlap is 50, so ra is 50000 / 100 =
        // 500 and rb is 50000 / 200 = 250. The division truncates, and a box without area gets
        // rate 0 instead of a division by zero.
        ra = areaA != 0 ? uint16_t(inter / areaA) : 0;
        rb = areaB != 0 ? uint16_t(inter / areaB) : 0;
    }
    if (rate_a) *rate_a = ra;
    if (rate_b) *rate_b = rb;
    return LS_OK;
}

int32_t LS_Calculate_CharSize_Statistics(const VUMOOCR_BITMAP* engine, const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                         const MetaLogicalParams* meta, LogicalParams* params, int32_t mode) {
    if (!meta || !meta->barcode || !meta->string) return LS_ABSENT;
    const uint32_t threshold = uint32_t(meta->string->char_coverage);
    return charSize(engine, layout, meta->barcode->base_resolution, meta->string->min_char_height,
                    meta->string->height_bins, params, [&](uint32_t certainty) {
                        // Modes 0 and 1 take characters above the threshold and modes 2 and 3 take
                        // them regardless of it. Another mode accepts none, which ends in
                        // LS_ABSENT.
                        if (mode == 0 || mode == 1) return certainty > threshold;
                        return mode == 2 || mode == 3;
                    });
}

int32_t LS_Calculate_CharSize_Statistics_old(const VUMOOCR_BITMAP* engine,
                                             const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                             const OldMetaLogicalParams* meta, LogicalParams* params) {
    if (!meta || !meta->barcode || !meta->string) return LS_ABSENT;
    const uint32_t threshold = uint32_t(meta->string->char_coverage);
    return charSize(engine, layout, meta->barcode->base_resolution, meta->string->min_char_height,
                    meta->string->height_bins, params,
                    [&](uint32_t certainty) { return certainty > threshold; });
}

// Adds to *count and *inside without resetting them, so one pair of counters can run over several
// cells and the caller must set them first. A null argument changes nothing and still returns
// LS_OK.
int32_t LS_Calculate_CharNum(const tagCellColor* cell, int32_t* count, uint64_t rect, int32_t* inside) {
    if (!cell || !count || !inside) return LS_OK;
    for (uint32_t d = 0; d < cell->domainCount && cell->domains; ++d) {
        const tagDomainColor* dom = cell->domains[d];
        if (!dom || dom->kind != 0) continue;
        // Starts from the full number and takes one off for each null or empty character met.
        int32_t n = int32_t(dom->charCount);
        for (uint32_t i = 0; i < dom->charCount && dom->chars; ++i) {
            const tagCharColor* c = dom->chars[i];
            if (!c || emptyBox(c->imageArea)) {
                --n;
                continue;
            }
            uint16_t ra = 0, rb = 0;
            LS_Calculate_BookingArea(LS_Pack_Area(c->imageArea), rect, &ra, &rb);
            // Rates are whole thousandths, so the overlap must reach a thousandth of both the
            // character and rect to count.
            if (ra != 0 && rb != 0) ++*inside;
        }
        *count += n;
    }
    return LS_OK;
}

} // extern "C"
