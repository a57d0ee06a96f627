// The text-block front end and analysis of a page area, and the label filters and buffer release
// the segmentation drivers share.
#include "regions/ryouiki/DocSegment.h"

#include "glyphread/Memory.h"
#include "lineexe/Nest.h"
#include "lineexe/SizeHisto.h"
#include "lineexe/Slant.h"
#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/TreeExtract.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int kNoLabel = 8;
constexpr int kInconsistent = 14;
constexpr int32_t kListCapacity = 32767;

int widthOf(const LB& l) {
    return l.xe - l.xs + 1;
}

int heightOf(const LB& l) {
    return l.ye - l.ys + 1;
}

bool largerThanSpeck(const LB& l) {
    return l.xe - l.xs > 2 || l.ye - l.ys > 2;
}

// The nine element sets of one analysis, deleted when the front end returns.
struct AnalysisSets {
    Elemset bases, characters, lines, blocks, figures, tables, ruledLines, frames, underlines;
    AnalysisSets() {
        for (Elemset* s : all())
            InitElemset(s);
    }
    AnalysisSets(const AnalysisSets&) = delete;
    AnalysisSets& operator=(const AnalysisSets&) = delete;
    ~AnalysisSets() {
        for (Elemset* s : all())
            DelElemset(s);
    }
    std::array<Elemset*, 9> all() {
        return {&bases, &characters, &lines, &blocks, &figures, &tables, &ruledLines, &frames, &underlines};
    }
    // The sets that become regions, summed without wrapping.
    int32_t regionCount() const {
        return int32_t(blocks.count) + figures.count + tables.count + ruledLines.count + frames.count +
               underlines.count;
    }
};

// A tracked-allocator block released at scope end.
template <typename T> struct Owned {
    T* p = nullptr;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { GR_FREE(p); }
};

int frequentHeightOf(const LB* labels, uint16_t count, int* frequent, int* tallest) {
    uint16_t* histogram = nullptr;
    int peak = 0;
    if (size_histo_LB(labels, count, &histogram, tallest, &peak, 1)) return 1;
    int lower = 0, upper = 0, error = 0;
    *frequent = most_freq3(histogram, *tallest, peak, &lower, &upper, &error);
    GR_FREE(histogram);
    return error;
}

int merge(const LB* labels, uint16_t count, Owned<LB>& merged, uint16_t* mergedCount) {
    GR_FREE(merged.p);
    merged.p = static_cast<LB*>(GR_MALLOC(sizeof(LB) * std::max<size_t>(count, 1)));
    if (!merged.p) return 1;
    *mergedCount = 0;
    return count == 0 ? 0 : nest2d(labels, count, merged.p, mergedCount);
}

// The excluded areas of the record as figure separators in area coordinates.
int excludedSeparators(const VUMOOCR_IMAGE& record, Elemset* separators) {
    for (uint16_t i = 0; record.outAreas && i < record.outAreaCount; ++i) {
        const VUMOOCR_AREA& a = record.outAreas[i];
        const auto shift = [](int v, int origin) { return uint16_t(std::max(0, v - origin)); };
        Element* e = CreateElementRect(ELEM_FIGURE, ELEM_FIXED, 0, shift(a.left, record.area.left),
                                       shift(a.top, record.area.top), shift(a.right, record.area.left),
                                       shift(a.bottom, record.area.top));
        if (!e) return 1;
        if (AddElemset(separators, e)) {
            DelElement(e);
            return 1;
        }
    }
    return 0;
}

// An area filled by one large frame: its tallest labels go, so the text inside becomes bases.
int dropEnclosingFrame(const VUMOOCR_IMAGE& record, LB* labels, int* count, int tallest,
                       Owned<LB>& merged, uint16_t* mergedCount) {
    int mx = 9, my = 9;
    if (*mergedCount > 0) {
        mx = my = 0;
        for (uint16_t i = 0; i < *mergedCount; ++i) {
            mx = std::max(mx, widthOf(merged.p[i]));
            my = std::max(my, heightOf(merged.p[i]));
        }
    }
    if (!(record.area.right - record.area.left < mx + 9 && record.area.bottom - record.area.top < my + 9) ||
        *count == 0)
        return 0;
    int kept = 0;
    for (int i = 0; i < *count; ++i)
        if (heightOf(labels[i]) != tallest) labels[kept++] = labels[i];
    *count = kept;
    return kept == 0 ? 0 : merge(labels, uint16_t(kept), merged, mergedCount);
}

} // namespace

extern "C" {

int setLabelDataNoiseRemoved(const LB* labels, int count, LB* output, int minimum, int limit) {
    int t = minimum;
    if (count > limit) {
        int bySize[10] = {};
        for (int i = 0; i < count; ++i) {
            const int s = std::max(widthOf(labels[i]), heightOf(labels[i]));
            if (s >= 0 && s <= 9) ++bySize[s];
        }
        int j = 10, cumulative = bySize[0];
        for (int s = 1; s <= 9; ++s) {
            cumulative += bySize[s];
            if (cumulative > count - limit) {
                j = s;
                break;
            }
        }
        t = std::max(minimum, j);
    }
    int copied = 0;
    for (int i = 0; i < count; ++i)
        if (widthOf(labels[i]) > t || heightOf(labels[i]) > t) output[copied++] = labels[i];
    return copied;
}

void Free_Ryou_New(AreaSet* areas) {
    if (!areas) return;
    for (AreaEntry& e : areas->entry)
        if (e.areas) GR_FREE(e.areas);
    GR_FREE(areas);
}

void Free_doc_analyze(void* b1, void* b2, void* b3, void* p, KeisenList* keisen, AreaSet* areas, void* q) {
    for (void* b : {b1, b2, b3})
        if (b) GR_FREE(b);
    if (p && p != q) GR_FREE(p);
    if (q) GR_FREE(q);
    if (keisen) GR_FREE(keisen);
    Free_Ryou_New(areas);
}

int remove_line_noise(const LB* label, const VUMOOCR_IMAGE* record) {
    const int a = std::min(label->xe - label->xs, label->ye - label->ys) + 1;
    const int b = std::max(label->xe - label->xs, label->ye - label->ys) + 1;
    if ((a == 1 || a == 2) && float(b) / float(a) > 250.0f) return 1;
    const int16_t resolution = int16_t(record->resolution);
    if (b <= int(1.25 * resolution)) return 0;
    const int r = resolution / 100;
    for (uint16_t i = 0; record->outAreas && i < record->outAreaCount; ++i) {
        const VUMOOCR_AREA& o = record->outAreas[i];
        if (std::abs(o.left - label->xs) <= r && std::abs(o.top - label->ys) <= r &&
            std::abs(o.right - label->xe) <= r && std::abs(o.bottom - label->ye) <= r)
            return 1;
    }
    return 0;
}

int doc_analyze_tb(const uint8_t*, int width, int height, uint8_t direction, const LB* labels, uint16_t labelCount,
                   DocAnalyzeTb* call) {
    for (Elemset* s : {call->bases, call->figures, call->tables, call->ruledLines, call->frames, call->underlines})
        InitElemset(s);
    if (labelCount == 0) return kNoLabel;
    Owned<LB> copy;
    copy.p = static_cast<LB*>(GR_MALLOC(sizeof(LB) * labelCount));
    if (!copy.p) return 1;
    int count = 0;
    for (uint16_t i = 0; i < labelCount; ++i)
        if (largerThanSpeck(labels[i]) && !remove_line_noise(&labels[i], &call->image)) copy.p[count++] = labels[i];
    if (count == 0) return kNoLabel;
    int frequent = 0, tallest = 0;
    if (const int rc = frequentHeightOf(copy.p, uint16_t(count), &frequent, &tallest)) return rc;
    if (call->frequentHeight) *call->frequentHeight = uint16_t(frequent);
    Owned<LB> underlines;
    int underlineCount = 0;
    if (const int rc = rm_underline_rect(&copy.p, &count, frequent, &underlines.p, &underlineCount)) return rc;
    Owned<LB> merged;
    uint16_t mergedCount = 0;
    if (const int rc = merge(copy.p, uint16_t(count), merged, &mergedCount)) return rc;
    if (const int rc = dropEnclosingFrame(call->image, copy.p, &count, tallest, merged, &mergedCount)) return rc;

    Elemset separators;
    InitElemset(&separators);
    int rc = excludedSeparators(call->image, &separators);
    if (rc == 0) rc = lbl2base(merged.p, mergedCount, width, height, &separators, call->bases);
    if (rc == 0) {
        if (call->textBlock == 0)
            rc = tree_extract2_line_mode(call->bases, call->characters, call->lines, call->blocks, &separators,
                                         call->resolution, direction);
        else
            rc = kInconsistent; // the recognised-seed text-block pass is not part of this build yet
    }
    DelElemset(&separators);
    return rc;
}

int doc_segment_tb(const uint8_t* image, int width, int height, uint8_t direction, RyouikiList* list,
                   const LB* labels, uint16_t labelCount, int16_t resolution, uint16_t* frequentHeight,
                   VUMOOCR_IMAGE imageRecord, int, int withChildren, int textBlock, const VUMOOCR_IMAGE* source,
                   int scale) {
    AnalysisSets sets;
    DocAnalyzeTb call{resolution,   &sets.bases,   &sets.characters, &sets.lines,
                      &sets.blocks, &sets.figures, &sets.tables,     &sets.ruledLines,
                      &sets.frames, &sets.underlines, frequentHeight, imageRecord,
                      textBlock,    source,        scale};
    if (const int rc = doc_analyze_tb(image, width, height, direction, labels, labelCount, &call)) return rc;
    const int32_t regions = sets.regionCount();
    if (regions > kListCapacity) return kInconsistent;
    list->count = 0;
    list->capacity = int16_t(regions);
    list->records = static_cast<RyouikiResult*>(GR_CALLOC(size_t(std::max(regions, int32_t(1))), sizeof(RyouikiResult)));
    if (!list->records) return 1;
    if (AllResultNew(list, direction, &sets.blocks, &sets.figures, &sets.tables, &sets.ruledLines, &sets.frames,
                     &sets.underlines, nullptr, 0, withChildren)) {
        GR_FREE(list->records);
        list->records = nullptr;
        list->count = list->capacity = 0;
        return 1;
    }
    return 0;
}

} // extern "C"
