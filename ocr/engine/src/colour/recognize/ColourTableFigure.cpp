// Table and figure pass of colour pages.
#include "colour/recognize/ColourTableFigure.h"

#include "api/AreaText.h"
#include "api/LangModule.h"
#include "api/Results.h"
#include "colour/recognize/ColourUtil.h"
#include "colour/recognize/StampRemoval.h"
#include "colour/recognize/TableFrames.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"
#include "lineexe/Slant.h"
#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/Separation.h"
#include "regions/ryouiki/TableFigure.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The label count is passed on as uint16_t, where 65536 would wrap to 0.
constexpr int32_t kMaxKeptLabels = 65535;

// The longer side as a difference of end coordinates, without + 1: xs 10 and xe 13 give 3.
int32_t sideOf(const LB& l) {
    return std::max(int32_t(l.xe) - l.xs, int32_t(l.ye) - l.ys);
}

// An element in work-area pixels, held by value so that it outlives the set it was copied from.
struct DomainElement {
    int16_t kind;
    VUMOOCR_AREA area;
    uint16_t attribute;
};

// Appends zeroed domains of page for the elements, moved by the origin. 0, or 1 when memory runs out.
int32_t appendDomains(tagCellColor* page, const std::vector<DomainElement>& elements, int32_t ox,
                      int32_t oy) {
    if (elements.empty()) return 0;
    auto** grown = static_cast<tagDomainColor**>(
        GR_REALLOC(page->domains, (size_t(page->domainCount) + elements.size()) * sizeof(tagDomainColor*)));
    if (!grown) return 1;
    // Stored at once, since the old array may be gone by now and a later allocation can still
    // fail.
    page->domains = grown;
    for (const DomainElement& e : elements) {
        auto* d = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
        if (!d) return 1;
        d->owner = page;
        d->kind = e.kind;
        d->area = e.area;
        OffsetArea(&d->area, ox, oy);
        // Only the low byte survives, so 65535 and 4095 both become 255.
        d->orientation = uint8_t(e.attribute & 0xFF);
        // Counted only once filled in. If a later allocation fails, the page still holds complete
        // domains and the unused slots lie beyond domainCount.
        page->domains[page->domainCount++] = d;
    }
    return 0;
}

// With separators set, the kind argument is ignored and the element decides: 4 for a horizontal
// rule, 5 otherwise.
void collect(const Elemset& set, int16_t kind, uint16_t attribute, std::vector<DomainElement>& out,
             bool separators) {
    for (uint16_t k = 0; k < set.count; ++k) {
        const Element* e = set.items[k];
        const int16_t k2 = separators ? int16_t(e->kind == ELEM_RULE_H ? 4 : 5) : kind;
        out.push_back({k2, {e->xs, e->ys, e->xe, e->ye}, attribute});
    }
}

} // namespace

extern "C" {

// 120 is the floor, and the switch makes no jump: 403 * 120 / 400 would also give 120, 404 gives
// 121 and 600 gives 180.
int32_t minimumFigureSide(int32_t resolution) {
    return resolution < 404 ? 120 : resolution * 120 / 400;
}

int32_t minimumTableSide(int32_t resolution) {
    return resolution / 5;
}

// Picks the threshold so that the labels above it fit a 16-bit count where possible. With 50000
// labels of side 9 or more and 20000 of side 5, the running total passes 65535 at t = 5, so 5 is
// returned and the 50000 larger labels are kept.
int32_t labelSizeThreshold(const LB* labels, int32_t count) {
    int64_t bins[10] = {};
    for (int32_t k = 0; k < count; ++k) {
        const int32_t side = sideOf(labels[k]);
        // Bin 9 gathers sides of 9 and more. Negative sides are left out here and cannot pass the
        // filter later, as the threshold is at least 2.
        if (side >= 0) ++bins[std::min(side, 9)];
    }
    int32_t candidate = 0;
    int64_t atLeast = 0;
    for (int32_t t = 9; t >= 1; --t) {
        atLeast += bins[t];
        if (atLeast > 65535) {
            candidate = t;
            break;
        }
    }
    return candidate >= 3 ? candidate : 2;
}

// Splits the merged labels into candidate areas and sorts each into tables, figures or neither.
// The caller owns candidates and separators and releases them on success and failure alike, so
// candidates must come in zeroed. A stop by the progress callback also returns 0, so the caller
// has to test *stop besides the result.
int32_t ExtractTableFigureSeparetor_color(const BITMAPINFO* colour, LB* merged, uint16_t mergedCount,
                                          const uint8_t* bits, int32_t imageWidth, KeisenList* separators,
                                          AreaSet* candidates, int32_t areaHeight, int16_t resolution,
                                          int32_t ox, int32_t oy, const uint8_t* hiBits, int32_t hiWidth,
                                          int32_t hiHeight, int16_t hiResolution, tagCellColor* page,
                                          const COLOUR_LAYOUT_PARAM* options, int32_t* stop, void* cutList,
                                          int32_t gridMode) {
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0;
    if (const int rc = size_histo_side(merged, mergedCount, &histogram, &largest, &peak)) return rc;
    int lower = 0, upper = 0, error = 0;
    int size = most_freq3(histogram, largest, peak, &lower, &upper, &error);
    GR_FREE(histogram);
    if (error) return error;
    // Areas are split with a size of at least 40: a most frequent size of 25 is treated as 40.
    size = std::max(size, 40);

    separators->count = 0;
    separators->lines = nullptr;
    AreaRec* areas = nullptr;
    int discretionError = 0;
    const int16_t percent = options ? int16_t(options->percentage) : 0;
    const int n = area_discretion_color(merged, largest, mergedCount, size, percent, &areas, separators,
                                        &discretionError);
    if (discretionError == 1) return 1;
    // No candidate area is not an error; the separator list stays with the caller.
    if (n <= 0) {
        GR_FREE(areas);
        return 0;
    }
    if (!areas) return 1;
    // Each list has room for all n areas, so the appends below need no bounds check: an area goes
    // into one list at most.
    for (AreaEntry& e : candidates->entry) {
        e.areas = static_cast<AreaRec*>(GR_CALLOC(size_t(n), sizeof(AreaRec)));
        e.count = 0;
        if (!e.areas) {
            GR_FREE(areas);
            return 1;
        }
    }
    const int32_t minFigure = minimumFigureSide(resolution);
    const int32_t minTable = minimumTableSide(resolution);
    AreaEntry& tables = candidates->entry[AREA_TABLES];
    AreaEntry& figures = candidates->entry[AREA_FIGURES];
    for (int k = 0; k < n; ++k) {
        if (callbackTableFigure(options ? options->progress : nullptr, page)) {
            *stop = 1;
            GR_FREE(areas);
            return 0;
        }
        const AreaRec& a = areas[k];
        const int32_t width = int32_t(a.xe) - a.xs + 1, height = int32_t(a.ye) - a.ys + 1;
        int32_t found = 0;
        // The mean of the sides is tested, not each side. At resolution 400 the limit is 80, so an
        // area of 150 x 10 still gets a table attempt.
        if (gridMode != TABLE_PASS_NO_TABLES && (width + height) / 2 >= minTable) {
            const uint32_t rc = GetTableFrame_color(colour, bits, uint16_t(imageWidth), uint16_t(areaHeight),
                                                    resolution, VUMOOCR_AREA{a.xs, a.ys, a.xe, a.ye}, &found,
                                                    hiBits, uint16_t(hiWidth), uint16_t(hiHeight),
                                                    hiResolution, ox, oy, page, cutList, gridMode, options);
            // A failed module or a missing frame only means that this area is no table, and the
            // loop goes on. Other codes end the pass.
            if (rc != 0 && rc != TABLE_FRAME_MODULE_FAILED && rc != TABLE_FRAME_NONE) {
                GR_FREE(separators->lines);
                // Cleared because the caller's cleanup passes the same pointer on and would free
                // it a second time.
                separators->lines = nullptr;
                separators->count = 0;
                GR_FREE(areas);
                return int32_t(rc);
            }
        }
        // Without a table, an area becomes a figure only if both sides reach the minimum, and is
        // dropped otherwise. Under TABLE_PASS_NO_TABLES found stays 0, so a large table ends up
        // among the figures.
        if (found > 0)
            tables.areas[tables.count++] = a;
        else if (width >= minFigure && height >= minFigure)
            figures.areas[figures.count++] = a;
    }
    tables.code = 0;
    figures.code = 2;
    GR_FREE(areas);
    return 0;
}

// The steps build on each other: the size filter, the character size, which underline removal
// needs, then merging of the remaining labels, the split into candidates, and big2etc, whose sets
// become domains. The labels passed in are not changed, because the caller uses them again for the
// stamp search.
int32_t doc_tablefigure_color(const BITMAPINFO* colour, const uint8_t* bits, int32_t imageWidth,
                              int32_t areaHeight, const LB* labels, int32_t count, int16_t resolution,
                              int32_t ox, int32_t oy, const uint8_t* hiBits, int32_t hiWidth,
                              int32_t hiHeight, int16_t hiResolution, const COLOUR_LAYOUT_PARAM* options,
                              int32_t* stop, tagCellColor* page, void* cutList, int32_t gridMode) {
    VUMOOCR_PROGRESS progress = options ? options->progress : nullptr;
    const int32_t threshold = labelSizeThreshold(labels, count);
    int32_t keptCount = 0;
    for (int32_t k = 0; k < count; ++k)
        if (sideOf(labels[k]) > threshold) ++keptCount;
    if (keptCount == 0) return 8;
    // Possible only at threshold 9, where the last bin cannot tell sides of 9 from larger ones.
    if (keptCount > kMaxKeptLabels) return 8;
    auto* kept = static_cast<LB*>(GR_MALLOC(size_t(keptCount) * sizeof(LB)));
    if (!kept) return 1;
    int n = 0;
    // This test has to match the counting loop above, since kept has room for exactly keptCount
    // labels.
    for (int32_t k = 0; k < count; ++k)
        if (sideOf(labels[k]) > threshold) kept[n++] = labels[k];

    LB* underlines = nullptr;
    LB* merged = nullptr;
    AreaSet candidates;
    std::memset(&candidates, 0, sizeof candidates);
    KeisenList separators = {0, nullptr};
    Elemset all;
    InitElemset(&all);
    // Captures by reference, so each call releases what the variables hold at that moment. They
    // are therefore all initialised before the first early return that uses it.
    auto freeAll = [&] { Free_tablefigure(kept, underlines, merged, separators.lines, &candidates, &all); };
    if (callbackTableFigure(progress, page)) {
        *stop = 1;
        freeAll();
        return 0;
    }
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0;
    if (const int rc = size_histo_LB(kept, uint16_t(n), &histogram, &largest, &peak, 1)) {
        freeAll();
        return rc;
    }
    int lower = 0, upper = 0, error = 0;
    const int charSize = most_freq3(histogram, largest, peak, &lower, &upper, &error);
    GR_FREE(histogram);
    if (error) {
        freeAll();
        return error;
    }
    int underlineCount = 0;
    // Gets the addresses of kept and n, so both are read afresh afterwards.
    if (const int rc = rm_underline_rect(&kept, &n, charSize, &underlines, &underlineCount)) {
        freeAll();
        return rc;
    }
    uint16_t mergedCount = 0;
    if (const int rc = GetIntegLabels(kept, uint16_t(n), &merged, &mergedCount)) {
        freeAll();
        return rc;
    }
    GR_FREE(kept);
    // Cleared because freeAll still passes kept on.
    kept = nullptr;
    if (callbackTableFigure(progress, page)) {
        *stop = 1;
        freeAll();
        return 0;
    }
    if (const int32_t rc = ExtractTableFigureSeparetor_color(
            colour, merged, mergedCount, bits, imageWidth, &separators, &candidates, areaHeight, resolution,
            ox, oy, hiBits, hiWidth, hiHeight, hiResolution, page, options, stop, cutList, gridMode)) {
        freeAll();
        return rc;
    }
    // A stop during the extraction comes back as 0, so the flag is tested before the lists are
    // used.
    if (*stop || callbackTableFigure(progress, page)) {
        *stop = 1;
        freeAll();
        return 0;
    }
    TableFigureLayer layer;
    InitTableFigureLayer(&layer);
    const int rc = big2etc(&candidates, &separators, underlines, uint16_t(underlineCount), &all,
                           &layer.sets[TF_LAYER_FIGURES], &layer.sets[TF_LAYER_TABLES],
                           &layer.sets[TF_LAYER_RULED_LINES], &layer.sets[TF_LAYER_FRAMES],
                           &layer.sets[TF_LAYER_UNDERLINES], imageWidth, areaHeight);
    // Filled by value, because the layer and the lists are released before the domains are built.
    std::vector<DomainElement> elements;
    if (rc == 0) {
        // The table and frame sets are not collected: GetTableFrame_color was given page itself.
        // Domains are added in the order figures, underlines, ruled lines.
        collect(layer.sets[TF_LAYER_FIGURES], 2, 65535, elements, false);
        collect(layer.sets[TF_LAYER_UNDERLINES], 4, 65535, elements, false);
        collect(layer.sets[TF_LAYER_RULED_LINES], 0, 4095, elements, true);
    }
    // Reached after a failure of big2etc too; elements is then empty and no domain is appended.
    DeleteTableFigureLayer(&layer);
    freeAll();
    if (rc) return rc;
    return appendDomains(page, elements, ox, oy);
}

// Labels the work area, runs doc_tablefigure_color on the labels and may then search for stamps
// with the same labels, so these live until the end. Failures of the steps are combined with
// 0x40000, while a failed copy returns VUMOOCR_ERR_NOMEMORY directly.
uint32_t ocr_tablefigure_color(const BITMAPINFO* colour, const VUMOOCR_IMAGE* binary,
                               const COLOUR_LAYOUT_PARAM* options, tagCellColor* page, int32_t* stop,
                               void* cutList, const VUMOOCR_IMAGE* hiBinary, VUMOOCR_AREA** stamps,
                               int32_t gridMode) {
    *stop = 0;
    uint8_t* start = nullptr;
    int32_t bufferWidth = 0, height = 0, imageWidth = 0, rowBytes = 0;
    GetCutImageInfo(&start, &bufferWidth, &height, &imageWidth, &rowBytes, binary);
    uint8_t* hiStart = nullptr;
    int32_t hiWidth = 0, hiHeight = 0;
    // The second image is optional; without it the pointer and sizes go on as null and 0.
    if (hiBinary && hiBinary->bits) {
        int32_t hiBuffer = 0, hiRow = 0;
        GetCutImageInfo(&hiStart, &hiBuffer, &hiHeight, &hiWidth, &hiRow, hiBinary);
    }
    VUMOOCR_PROGRESS progress = options ? options->progress : nullptr;
    if (callbackTableFigure(progress, page)) {
        *stop = 1;
        return 0;
    }
    uint8_t* copy = nullptr;
    const uint8_t* image = start;
    // White-out areas are drawn into a copy, so binary keeps its pixels for the caller and for the
    // stamp search, which reads binary.
    if (binary->outAreas && binary->outAreaCount) {
        const size_t size = size_t(rowBytes) * size_t(height);
        copy = static_cast<uint8_t*>(GR_MALLOC(size ? size : 1));
        if (!copy) return VUMOOCR_ERR_NOMEMORY;
        std::memcpy(copy, start, size);
        DrawWhiteOutArea(copy, rowBytes, *binary);
        image = copy;
    }
    LB* labels = nullptr;
    int count = 0, bandCount = 0;
    int* bands = nullptr;
    int32_t e = GetLabelDataINTextension(&labels, &count, image, bufferWidth, height, rowBytes, &bandCount,
                                         &bands, nullptr);
    // Released before the error test, as the bands are not needed on either path.
    GR_FREE(bands);
    if (e) {
        GR_FREE(labels);
        GR_FREE(copy);
        return MakeErrCode(&e, 0x40000);
    }
    if (callbackTableFigure(progress, page)) {
        *stop = 1;
        GR_FREE(labels);
        GR_FREE(copy);
        return 0;
    }
    // The work area's bits start on a byte boundary, so left is rounded down to a multiple of 8:
    // 13 gives 8. Found positions count from there, and adding ox and oy moves them to page
    // coordinates.
    const int32_t ox = binary->area.left & ~7, oy = binary->area.top;
    e = doc_tablefigure_color(colour, image, imageWidth, height, labels, count, int16_t(binary->resolution),
                              ox, oy, hiStart, hiWidth, hiHeight,
                              hiBinary ? int16_t(hiBinary->resolution) : 0, options, stop, page, cutList,
                              gridMode);
    // image may point to the copy, so it is released only after the pass.
    GR_FREE(copy);
    if (e) {
        GR_FREE(labels);
        return MakeErrCode(&e, 0x40000);
    }
    uint32_t word = 0;
    // Skipped after a stop and for nested cells, whose owner is set.
    if (!*stop && options && (options->layout_flags & LAYOUT_FLAG_STAMPS) && !page->owner && stamps)
        word = SearchStampArea(&colour->bmiHeader, binary, labels, count, stamps);
    GR_FREE(labels);
    return word;
}
}
