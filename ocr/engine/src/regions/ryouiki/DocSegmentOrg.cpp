// The line-based page segmentation: specks and underlines taken out, nested rectangles merged, the
// page's tables, figures, frames, photographs and rules set apart, text lines linked straight from
// the component rectangles, tidied and grouped into blocks. The rectangles found inside frames are
// segmented again in further passes; every pass appends to the same region list.
#include "regions/ryouiki/DocSegment.h"

#include "glyphread/Memory.h"
#include "lineexe/LineBuild.h"
#include "lineexe/LineRecords.h"
#include "lineexe/LineSearch.h"
#include "lineexe/Nest.h"
#include "lineexe/Orientation.h"
#include "lineexe/SizeHisto.h"
#include "lineexe/Slant.h"
#include "lineexe/Underline.h"
#include "regions/ryouiki/LineTidy.h"
#include "regions/ryouiki/Photographs.h"
#include "regions/ryouiki/RegionResults.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Coordinates are compared as differences, so one side must span more than 2: xs 10 with xe 12
// fails on width, xe 13 passes. Either side is enough, which keeps thin strokes and drops only
// labels small in both directions.
bool passesSizeFilter(const LB& l) {
    return l.xe - l.xs > 2 || l.ye - l.ys > 2;
}

// A copy of the labels that pass the size filter; count 0 when none does. False when memory runs out.
bool filtered(const LB* labels, uint16_t count, LB** out, uint16_t* outCount) {
    *out = nullptr;
    *outCount = 0;
    // The first loop only counts, so the array is allocated at its exact size. The second loop
    // must apply the same test, or it would write past the end.
    uint16_t n = 0;
    for (uint16_t i = 0; i < count; ++i)
        n += passesSizeFilter(labels[i]);
    if (n == 0) return true;
    *out = static_cast<LB*>(GR_MALLOC(sizeof(LB) * n));
    if (!*out) return false;
    // outCount doubles as the write index and ends equal to n. The caller owns the returned array.
    for (uint16_t i = 0; i < count; ++i)
        if (passesSizeFilter(labels[i])) (*out)[(*outCount)++] = labels[i];
    return true;
}

// Lines and their count; every step that shortens the count releases the records it drops.
struct Lines {
    // Owns the array and each line's rects. The count must match the records present, because
    // release() walks it to find the rects.
    TEXT_LINE* a = nullptr;
    int count = 0;
    void release() {
        // The rects go before the array that holds their pointers. A null array skips the walk
        // even if the count is set, and the reset below makes a second call harmless.
        for (int i = 0; a && i < count; ++i)
            GR_FREE(a[i].rects);
        GR_FREE(a);
        a = nullptr;
        count = 0;
    }
};

} // namespace

extern "C" {

void Free_Ryou(AreaSet* areas) {
    if (!areas) return;
    // Entries without an array are skipped. The record is freed last because the entries live
    // inside it.
    for (AreaEntry& e : areas->entry)
        if (e.areas) GR_FREE(e.areas);
    GR_FREE(areas);
}

// Runs one pass over the page's merged rectangles, then further passes over the rectangles found
// inside frames, until a pass sees no frames, finds nothing more or the cycle limit is reached.
// Within a pass the order is fixed: separate the non-text areas, link rectangles, collect lines,
// tidy them, then append to the list. The list's record array is replaced here, so an earlier one
// must already have been released by its owner.
int doc_segment_org(const uint8_t* image, int width, int height, uint8_t mode, RyouikiList* list,
                    const LB* labels, uint16_t labelCount, int16_t resolution, uint16_t* frequentHeight) {
    const ryouiki::SeparationSteps& steps = ryouiki::separationSteps();
    // Preparation.
    LB* kept = nullptr;
    uint16_t keptCount = 0;
    // Up to the allocation of the records, the early returns leave the list and frequentHeight
    // untouched.
    if (!labels || labelCount == 0) return 8;
    if (!filtered(labels, labelCount, &kept, &keptCount)) return 1;
    if (keptCount == 0) return 8;
    list->records = static_cast<RyouikiResult*>(GR_CALLOC(keptCount, sizeof(RyouikiResult)));
    if (!list->records) {
        GR_FREE(kept);
        return 1;
    }
    // The capacity is 16-bit signed, so it is capped: with 40000 kept labels the array has 40000
    // records but the list admits 32767.
    list->capacity = int16_t(std::min<int>(keptCount, 0x7FFF));
    list->count = 0;

    LB* underlines = nullptr;
    int underlineCount = 0;
    LB* merged = nullptr;
    uint16_t mergedCount = 0;
    LB* inner = nullptr;
    uint16_t innerCount = 0;
    LB* passLabels = nullptr;
    KeisenList* keisen = nullptr;
    AreaSet* areas = nullptr;
    RectLink* links = nullptr;
    uint16_t* heads = nullptr;
    Lines lines;
    DanLayout* layout = nullptr;
    uint8_t* imageCopy = nullptr;
    // Frees what belongs to a single pass and nulls it, so the next pass or releaseAll can run
    // afterwards without freeing twice. The merged and inner rectangles are left out because they
    // carry over to the next pass.
    auto releasePass = [&] {
        GR_FREE(passLabels);
        passLabels = nullptr;
        if (keisen) GR_FREE(keisen->lines);
        GR_FREE(keisen);
        keisen = nullptr;
        Free_Ryou(areas);
        areas = nullptr;
        GR_FREE(links);
        links = nullptr;
        GR_FREE(heads);
        heads = nullptr;
        lines.release();
        if (layout) GR_FREE(layout->linesPerBlock);
        GR_FREE(layout);
        layout = nullptr;
    };
    auto releaseAll = [&] {
        releasePass();
        GR_FREE(kept);
        GR_FREE(underlines);
        GR_FREE(merged);
        GR_FREE(inner);
        GR_FREE(imageCopy);
        kept = underlines = merged = inner = nullptr;
        imageCopy = nullptr;
    };
    // A failure releases the result's array too.
    auto fail = [&](int rc) {
        releaseAll();
        GR_FREE(list->records);
        list->records = nullptr;
        list->capacity = 0;
        list->count = 0;
        return rc;
    };

    int frequent = 0;
    // The size is taken before the underlines are removed because that removal needs it as its
    // measure.
    if (const int rc = most_frequent_size(kept, keptCount, 1, &frequent)) return fail(rc);
    int count = keptCount;
    if (const int rc = rm_underline_rect(&kept, &count, frequent, &underlines, &underlineCount))
        return fail(rc);
    // The underline removal may leave no rectangle; the minimum of one avoids a zero-sized
    // request, whose null result would look like exhausted memory.
    merged = static_cast<LB*>(GR_MALLOC(sizeof(LB) * size_t(std::max(count, 1))));
    if (!merged) return fail(1);
    if (const int rc = rm_nest2(kept, uint16_t(count), &merged, &mergedCount)) return fail(rc);
    GR_FREE(kept);
    kept = nullptr;
    if (frequentHeight) *frequentHeight = uint16_t(frequent);

    for (int pass = 0; pass < ryouiki::kMaxAnalysisCycles; ++pass) {
        uint16_t passCount = 0;
        // Each pass filters the caller's labels afresh, so these still include the components
        // removed as underlines; only the merged rectangles change from pass to pass.
        if (!filtered(labels, labelCount, &passLabels, &passCount)) return fail(1);
        keisen = static_cast<KeisenList*>(GR_CALLOC(1, sizeof(KeisenList)));
        areas = static_cast<AreaSet*>(GR_CALLOC(1, sizeof(AreaSet)));
        inner = static_cast<LB*>(GR_CALLOC(std::max<size_t>(keptCount, 1), sizeof(LB)));
        if (!keisen || !areas || !inner) return fail(1);
        innerCount = 0;
        int side = 0;
        if (const int rc = steps.textFigure(passLabels, passCount, merged, mergedCount, image, width, keisen,
                                            areas, height, resolution, &side))
            return fail(rc);
        if (const int rc = steps.frameFigure(passLabels, passCount, areas, inner, &innerCount, mode,
                                             resolution, width, height, ryouiki::kMaxAnalysisCycles)) {
            if (rc != 8) return fail(rc);
            // Nothing more to find: the earlier passes' regions stay.
            releaseAll();
            return 0;
        }
        // Without a frequent side (8) there is nothing to judge abnormal areas by: none is removed and
        // the text of the page is still segmented.
        if (merged && mergedCount > 0) {
            const int rc = DeleteAbnomalyArea(merged, &mergedCount, resolution, side);
            if (rc != 0 && rc != 8) return fail(rc);
        }
        GR_FREE(passLabels);
        passLabels = nullptr;
        // Read now because releasePass frees the areas before the loop decides whether another
        // pass is needed.
        const int frames = areas->entry[AREA_FRAMES].count;
        if (const int rc = CopyPhotodatToFigarea(areas)) return fail(rc);

        int lineHeight = 0;
        // Measured again from the rectangles of this pass, since text inside frames can differ in
        // size from the page's text.
        if (const int rc = most_frequent_size(merged, mergedCount, 0, &lineHeight)) return fail(rc);
        links = static_cast<RectLink*>(GR_CALLOC(std::max<size_t>(mergedCount, 1), sizeof(RectLink)));
        if (!links) return fail(1);
        make_connect(merged, mergedCount, links, lineHeight);
        cut_large_than_freq(links, merged, mergedCount, lineHeight);
        // The line steps number orientations from 1: mode 0 becomes 1 (horizontal) and mode 1
        // becomes 2 (vertical). For mode 2 the detector decides, and any answer other than 2
        // counts as horizontal.
        int orientation = mode + 1;
        if (mode == 2) {
            int error = 0;
            orientation = detect_orientation2(links, merged, mergedCount, lineHeight, &error);
            if (error) return fail(error);
            orientation = orientation == 2 ? 2 : 1;
        }
        heads = static_cast<uint16_t*>(GR_CALLOC(kLineHeadCapacity, sizeof(uint16_t)));
        if (!heads) return fail(1);
        int lineCount = 0;
        if (const int rc = search_line(links, mergedCount, orientation, heads, &lineCount)) return fail(rc);
        // The areas separated in this pass are dropped too, because they reach the list only
        // through AllResult further down.
        if (lineCount == 0) {
            // Later passes keep what the earlier ones found.
            if (pass == 0) return fail(8);
            releaseAll();
            return 0;
        }
        lines.a = static_cast<TEXT_LINE*>(GR_CALLOC(size_t(lineCount), sizeof(TEXT_LINE)));
        if (!lines.a) return fail(1);
        // Set before the lines are built so that a failure in make_line releases the rects already
        // attached; the zeroed array keeps the unbuilt entries null.
        lines.count = lineCount;
        if (const int rc = make_line(links, merged, mergedCount, heads, lineCount, lines.a, orientation))
            return fail(rc);
        GR_FREE(links);
        links = nullptr;
        if (pass == 0 && lineHeight != 0) {
            // The underline removal erases pixels: it works on a copy, the caller's page stays as it is.
            const size_t bytes = size_t(width / 8) * size_t(height);
            imageCopy = static_cast<uint8_t*>(GR_MALLOC(std::max<size_t>(bytes, 1)));
            if (!imageCopy) return fail(1);
            std::memcpy(imageCopy, image, bytes);
            if (const int rc =
                    rm_underline400dpi(lines.a, lines.count, imageCopy, width, height, lineHeight, 1))
                return fail(rc);
            GR_FREE(imageCopy);
            imageCopy = nullptr;
        }
        // Status 8 is tolerated: the tidying is skipped and AllResult gets no lines or layout, but
        // the pass's areas are still recorded.
        const int small = remove_small_string(&lines.a, &lines.count, lineHeight, orientation);
        if (small != 0 && small != 8) return fail(small);
        if (small == 0) {
            if (const int rc = line_align(&lines.a, lines.count, orientation)) return fail(rc);
            for (int i = 0; i < lines.count; ++i)
                if (const int rc = up_down_rect_integ(&lines.a[i])) return fail(rc);
            layout = static_cast<DanLayout*>(GR_CALLOC(1, sizeof(DanLayout)));
            if (!layout) return fail(1);
            // One entry per line is reserved before the tidying, which can change the line count.
            layout->linesPerBlock = static_cast<int16_t*>(GR_CALLOC(size_t(lines.count), sizeof(int16_t)));
            if (!layout->linesPerBlock) return fail(1);
            const int rc = LineSeiriCopy(&lines.a, &lines.count, orientation, keisen, underlines,
                                         underlineCount, layout);
            if (rc != 0 && rc != 8) return fail(rc);
            if (layout->blockCount == 0) {
                GR_FREE(layout->linesPerBlock);
                layout->linesPerBlock = nullptr;
            }
        }
        GR_FREE(merged);
        // The rectangles found inside frames become the input of the next pass. Clearing inner
        // leaves the array with a single owner, so a failure below frees it once.
        merged = inner;
        mergedCount = innerCount;
        inner = nullptr;
        if (const int rc = AllResult(list, small == 0 ? lines.a : nullptr, small == 0 ? layout : nullptr,
                                     areas, orientation, keisen, underlines, underlineCount))
            return fail(rc);
        // The underlines belong to the whole page and are recorded by the first pass; with none
        // left, later passes cannot append them again.
        GR_FREE(underlines);
        underlines = nullptr;
        underlineCount = 0;
        releasePass();
        if (frames == 0) break;
    }
    releaseAll();
    return 0;
}

// On a histogram failure value is not written. Without a histogram it becomes 0 and the call still
// succeeds, so callers must accept a size of 0.
int most_frequent_size(const LB* rects, uint16_t count, int labelHistogram, int* value) {
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0;
    const int rc = labelHistogram ? size_histo_LB(rects, count, &histogram, &largest, &peak, 1)
                                  : size_histo(rects, count, &histogram, &largest, &peak, 1);
    if (rc) return rc;
    int lower = 0, upper = 0, error = 0;
    *value = histogram ? most_freq3(histogram, largest, peak, &lower, &upper, &error) : 0;
    GR_FREE(histogram);
    return error;
}

} // extern "C"
