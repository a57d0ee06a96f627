// The text-block front end and analysis of a page area, and the label filters and buffer release
// the segmentation drivers share.
#include "regions/ryouiki/DocSegment.h"

#include "api/EngineParams.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"
#include "lineexe/SizeHisto.h"
#include "lineexe/Slant.h"
#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/FrameFigure.h"
#include "regions/ryouiki/Photographs.h"
#include "regions/ryouiki/Separation.h"
#include "regions/ryouiki/TextBlockTree.h"
#include "regions/ryouiki/TreeExtract.h"
#include "regions/ryouiki/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Also the code by which the called steps say that they had nothing to work on, which several
// callers here do not treat as a failure.
constexpr int kNoLabel = 8;
constexpr int kInconsistent = 14;
constexpr int kNoWhiteSpace = 9; // no obstacle in the area
// The list's capacity is an int16_t, so a larger region count could not be stored in it.
constexpr int32_t kListCapacity = 32767;

// Both ends of a rectangle belong to it, hence the added 1.
int widthOf(const LB& l) {
    return l.xe - l.xs + 1;
}

int heightOf(const LB& l) {
    return l.ye - l.ys + 1;
}

// A label stays when one side is at least 4 pixels: 3 by 3 is dropped, 4 by 1 is kept.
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
    // A copy would share the element pointers, and both destructors would delete them.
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
        // Bases, characters and lines are intermediate results and get no region record.
        return int32_t(blocks.count) + figures.count + tables.count + ruledLines.count + frames.count +
               underlines.count;
    }
};

// A tracked-allocator block released at scope end.
template <typename T> struct Owned {
    // Functions given the address of p may replace the block; the destructor frees whichever one
    // is held at the end.
    T* p = nullptr;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { GR_FREE(p); }
};

// Gives the most frequent label height and the tallest one. The histogram is freed before the
// error is looked at, so both outcomes release it.
int frequentHeightOf(const LB* labels, uint16_t count, int* frequent, int* tallest) {
    uint16_t* histogram = nullptr;
    int peak = 0;
    if (size_histo_LB(labels, count, &histogram, tallest, &peak, 1)) return 1;
    int lower = 0, upper = 0, error = 0;
    *frequent = most_freq3(histogram, *tallest, peak, &lower, &upper, &error);
    GR_FREE(histogram);
    return error;
}

// Replaces the contents of merged with the merged form of labels. The buffer has room for as many
// labels as go in and for at least one, so an empty input still leaves a valid pointer.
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
        // Moves page coordinates to the area's origin and clamps at 0 whatever starts before it:
        // with the area at 100, 250 becomes 150 and 40 becomes 0. Without the clamp a negative
        // value would wrap to a large unsigned one.
        const auto shift = [](int v, int origin) { return uint16_t(std::max(0, v - origin)); };
        Element* e = CreateElementRect(ELEM_FIGURE, ELEM_FIXED, 0, shift(a.left, record.area.left),
                                       shift(a.top, record.area.top), shift(a.right, record.area.left),
                                       shift(a.bottom, record.area.top));
        if (!e) return 1;
        // The set did not take the element, so it still has to be deleted here.
        if (AddElemset(separators, e)) {
            DelElement(e);
            return 1;
        }
    }
    return 0;
}

// The area's white gutters as separator lines for the line-mode order, whose last line pass joins
// aligned pieces of a row however far apart they lie when nothing is between them. They are the
// layout analysis's corridors (75 pixels across and 2000 along at 400 dpi, here at the area's
// resolution) among the merged labels and the excluded areas: tall ones part rows, wide ones part
// vertical columns, both when the direction is left to the lines.
int addGutters(const LB* merged, uint16_t mergedCount, int width, int height, int16_t resolution,
               uint8_t direction, Elemset* separators) {
    // An unset resolution counts as 300, which gives corridors 75 * 300 / 400 = 56 pixels across
    // and 1500 along.
    const int dpi = resolution > 0 ? resolution : 300;
    const uint32_t count = uint32_t(mergedCount) + separators->count;
    Owned<SpaceRect> obstacles;
    obstacles.p = static_cast<SpaceRect*>(GR_MALLOC(sizeof(SpaceRect) * std::max<uint32_t>(count, 1)));
    if (!obstacles.p) return 1;
    // Merged labels fill the front of the array and the existing separators follow. They are
    // copied before the call below, which is also given the separator set to add to.
    for (uint16_t i = 0; i < mergedCount; ++i)
        obstacles.p[i] = SpaceRect{0, merged[i].xs, merged[i].ys, merged[i].xe, merged[i].ye, 0, 0};
    for (uint16_t i = 0; i < separators->count; ++i) {
        const Element& e = *separators->items[i];
        obstacles.p[mergedCount + i] = SpaceRect{0, e.xs, e.ys, e.xe, e.ye, 0, 0};
    }
    const SpaceRect area{
        0, 0, 0, uint16_t(std::clamp(width - 1, 0, 0xFFFF)), uint16_t(std::clamp(height - 1, 0, 0xFFFF)),
        0, 0};
    // Direction 0 switches on only the first of the two flags, 1 only the second, and any other
    // value both.
    const int rc = ryouiki::addSpaceSeparators(obstacles.p, count, area, 75 * dpi / 400, 2000 * dpi / 400,
                                               direction != 1, direction != 0, separators);
    // An area without obstacles simply has no gutters to add.
    return rc == kNoWhiteSpace ? 0 : rc;
}

// An area filled by one large frame: its tallest labels go, so the text inside becomes bases.
int dropEnclosingFrame(const VUMOOCR_IMAGE& record, LB* labels, int* count, int tallest, Owned<LB>& merged,
                       uint16_t* mergedCount) {
    // The widest and the tallest extent may come from different merged labels. The area counts as
    // filled when its width and height are each less than 9 above these; an area spanning 1000
    // across needs a label at least 992 wide.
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
    // The labels close up in place. When none is left, the earlier merged list stays as it is and
    // only the label count drops to 0.
    int kept = 0;
    for (int i = 0; i < *count; ++i)
        if (heightOf(labels[i]) != tallest) labels[kept++] = labels[i];
    *count = kept;
    return kept == 0 ? 0 : merge(labels, uint16_t(kept), merged, mergedCount);
}

int fillResults(RyouikiList* list, uint8_t direction, const AnalysisSets& sets, bool withText,
                int withChildren) {
    // Leaving out the text must change both the count here and the set passed below, so that the
    // records reserved match the regions written.
    const int32_t regions = withText ? sets.regionCount() : sets.regionCount() - sets.blocks.count;
    if (regions > kListCapacity) return kInconsistent;
    list->count = 0;
    list->capacity = int16_t(regions);
    list->records =
        static_cast<RyouikiResult*>(GR_CALLOC(size_t(std::max(regions, int32_t(1))), sizeof(RyouikiResult)));
    // On success the record buffer belongs to the caller's list, even when there are no regions. A
    // failed fill resets the list so that it does not point at freed records.
    if (!list->records) return 1;
    const int rc =
        AllResultNew(list, direction, withText ? &sets.blocks : nullptr, &sets.figures, &sets.tables,
                     &sets.ruledLines, &sets.frames, &sets.underlines, nullptr, 0, withChildren);
    if (rc) {
        GR_FREE(list->records);
        *list = RyouikiList{nullptr, 0, 0};
    }
    return rc;
}

} // namespace

extern "C" {

// Copies the labels larger than a threshold to output, which needs room for count entries. Above
// limit labels, the threshold rises to the smallest size whose removal leaves fewer than limit.
// With 6000 labels, limit 5000, minimum 3 and 400, 300, 200 and 200 labels of sizes 1 to 4, the
// sum first exceeds 1000 at size 4, so the threshold is 4 and 4900 remain.
int setLabelDataNoiseRemoved(const LB* labels, int count, LB* output, int minimum, int limit) {
    int t = minimum;
    if (count > limit) {
        int bySize[10] = {};
        for (int i = 0; i < count; ++i) {
            // The longer side decides, matching the copy below, which drops a label only when
            // neither side exceeds the threshold.
            const int s = std::max(widthOf(labels[i]), heightOf(labels[i]));
            if (s >= 0 && s <= 9) ++bySize[s];
        }
        // If sizes up to 9 are not enough, the threshold stops at 10, and more than limit labels
        // may remain.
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

// The area lists go before the structure that holds their pointers.
void Free_Ryou_New(AreaSet* areas) {
    if (!areas) return;
    for (AreaEntry& e : areas->entry)
        if (e.areas) GR_FREE(e.areas);
    GR_FREE(areas);
}

// p and q may be the same block, which is then freed once. The line list inside keisen is not
// freed here, so its owner has to do that beforehand, as CycleBuffers does.
void Free_doc_analyze(void* b1, void* b2, void* b3, void* p, KeisenList* keisen, AreaSet* areas, void* q) {
    for (void* b : {b1, b2, b3})
        if (b) GR_FREE(b);
    if (p && p != q) GR_FREE(p);
    if (q) GR_FREE(q);
    if (keisen) GR_FREE(keisen);
    Free_Ryou_New(areas);
}

// Returns 1 for labels to drop: hair-thin lines, and large labels that coincide with an excluded
// area.
int remove_line_noise(const LB* label, const VUMOOCR_IMAGE* record) {
    const int a = std::min(label->xe - label->xs, label->ye - label->ys) + 1;
    const int b = std::max(label->xe - label->xs, label->ye - label->ys) + 1;
    if ((a == 1 || a == 2) && float(b) / float(a) > 250.0f) return 1;
    const int16_t resolution = int16_t(record->resolution);
    // At 300 dpi, labels up to 375 pixels long are kept without a look at the excluded areas.
    if (b <= int(1.25 * resolution)) return 0;
    // The tolerance on each edge is a hundredth of an inch, 3 pixels at 300 dpi.
    const int r = resolution / 100;
    for (uint16_t i = 0; record->outAreas && i < record->outAreaCount; ++i) {
        const VUMOOCR_AREA& o = record->outAreas[i];
        if (std::abs(o.left - label->xs) <= r && std::abs(o.top - label->ys) <= r &&
            std::abs(o.right - label->xe) <= r && std::abs(o.bottom - label->ye) <= r)
            return 1;
    }
    return 0;
}

// Runs from raw labels to the element tree: filter, take out underlines, merge nested labels,
// collect separators, make bases and extract the tree. The characters, lines and blocks sets are
// not initialised here, so the caller passes them ready for use.
int doc_analyze_tb(const uint8_t* image, int width, int height, uint8_t direction, const LB* labels,
                   uint16_t labelCount, DocAnalyzeTb* call) {
    for (Elemset* s :
         {call->bases, call->figures, call->tables, call->ruledLines, call->frames, call->underlines})
        InitElemset(s);
    if (labelCount == 0) return kNoLabel;
    Owned<LB> copy;
    // The labels are const, while underline removal and frame dropping rewrite their list, so they
    // work on this copy.
    copy.p = static_cast<LB*>(GR_MALLOC(sizeof(LB) * labelCount));
    if (!copy.p) return 1;
    int count = 0;
    for (uint16_t i = 0; i < labelCount; ++i)
        if (largerThanSpeck(labels[i]) && !remove_line_noise(&labels[i], &call->image))
            copy.p[count++] = labels[i];
    if (count == 0) return kNoLabel;
    int frequent = 0, tallest = 0;
    if (const int rc = frequentHeightOf(copy.p, uint16_t(count), &frequent, &tallest)) return rc;
    if (call->frequentHeight) *call->frequentHeight = uint16_t(frequent);
    Owned<LB> underlines;
    int underlineCount = 0;
    if (const int rc = rm_underline_rect(&copy.p, &count, frequent, &underlines.p, &underlineCount))
        return rc;
    Owned<LB> merged;
    uint16_t mergedCount = 0;
    if (const int rc = merge(copy.p, uint16_t(count), merged, &mergedCount)) return rc;
    if (const int rc = dropEnclosingFrame(call->image, copy.p, &count, tallest, merged, &mergedCount))
        return rc;

    Elemset separators;
    InitElemset(&separators);
    // The excluded areas come first because addGutters treats them as obstacles, and the bases are
    // built last because they have to respect both kinds of separator.
    int rc = excludedSeparators(call->image, &separators);
    if (rc == 0 && call->textBlock == 0)
        rc = addGutters(merged.p, mergedCount, width, height, call->resolution, direction, &separators);
    if (rc == 0) rc = lbl2base(merged.p, mergedCount, width, height, &separators, call->bases);
    if (rc == 0) {
        // Without the text-block option the tree comes from the line mode; otherwise the call
        // record carries the area, the source image and the engine parameters to tree_extract4.
        if (call->textBlock == 0)
            rc = tree_extract2_line_mode(call->bases, call->characters, call->lines, call->blocks,
                                         &separators, call->resolution, direction);
        else {
            TbCall tb{};
            tb.area.image.resolution = call->image.resolution;
            tb.area.image.rowBytes = call->image.rowBytes;
            tb.area.image.rows = call->image.rows;
            tb.area.area = TbRect{call->image.area.left, call->image.area.top, call->image.area.right,
                                  call->image.area.bottom};
            tb.area.source = call->source;
            tb.area.scale = call->scale;
            tb.params = GetTbParams();
            tb.direction = direction;
            tb.englishOnly = ENGPRM_isNewTBOnlyEnglish();
            tb.useHandTypeCheck = ENGPRM_isUseHandTypeCheck();
            tb.outputHandText = ENGPRM_isOutputHandText();
            rc = tree_extract4(call->bases, call->characters, call->lines, call->blocks, &separators, image,
                               &tb);
        }
    }
    // The separators serve only this analysis and are released whether or not a step failed.
    DelElemset(&separators);
    return rc;
}

int doc_segment_tb(const uint8_t* image, int width, int height, uint8_t direction, RyouikiList* list,
                   const LB* labels, uint16_t labelCount, int16_t resolution, uint16_t* frequentHeight,
                   VUMOOCR_IMAGE imageRecord, int, int withChildren, int textBlock,
                   const VUMOOCR_IMAGE* source, int scale) {
    // The sets die with this function, so the records have to be filled before it returns.
    AnalysisSets sets;
    DocAnalyzeTb call{resolution,     &sets.bases,  &sets.characters, &sets.lines,  &sets.blocks,
                      &sets.figures,  &sets.tables, &sets.ruledLines, &sets.frames, &sets.underlines,
                      frequentHeight, imageRecord,  textBlock,        source,       scale};
    // When the analysis fails, the caller's list is left untouched.
    if (const int rc = doc_analyze_tb(image, width, height, direction, labels, labelCount, &call)) return rc;
    return fillResults(list, direction, sets, true, withChildren);
}

} // extern "C"

namespace {

// One table for the whole process, without locking. The cycles read it at each call, so a
// replacement also takes effect in an analysis that is already running.
ryouiki::SeparationSteps& steps() {
    static ryouiki::SeparationSteps s{TextFabFigSep, TextFabFigSepNoTable, FameFigDis};
    return s;
}

} // namespace

// The reference shows later replacements too; a caller who needs a fixed state has to copy it.
const ryouiki::SeparationSteps& ryouiki::separationSteps() {
    return steps();
}

namespace {

// Tree goes on from the bases to the text tree; the other three stop at the bases. SeparatorsOut
// collects the separators directly in the caller's set, while LayoutOut appends them to it after
// the cycles and also uses its own label filter, separation step and cycle limit.
enum class Variant { Tree, NoTree, SeparatorsOut, LayoutOut };

// Holds borrowed pointers only; segmentBasesOut redirects sets to a record of its own.
struct PageCall {
    const uint8_t* image;
    int width, height;
    uint8_t direction;
    const LB* labels;
    uint16_t labelCount;
    int16_t resolution;
    DocAnalyzeSets* sets;
    Variant variant;
    int optionA = 0, optionB = 0;
    bool layout() const { return variant == Variant::LayoutOut; }
};

// The labels the analysis works on: specks dropped, or, for the layout entry, the noise filter.
int filterLabels(const PageCall& c, Owned<LB>& out, int* count) {
    GR_FREE(out.p);
    out.p = static_cast<LB*>(GR_MALLOC(sizeof(LB) * std::max<size_t>(c.labelCount, 1)));
    if (!out.p) return 1;
    // Up to 5000 labels this picks the same ones as the speck test, since a side above 3 pixels is
    // a difference above 2. Only a larger count raises the threshold.
    if (c.layout()) {
        *count = setLabelDataNoiseRemoved(c.labels, c.labelCount, out.p, 3, 5000);
        return 0;
    }
    *count = 0;
    for (uint16_t i = 0; i < c.labelCount; ++i)
        if (largerThanSpeck(c.labels[i])) out.p[(*count)++] = c.labels[i];
    return 0;
}

// The layout entry's option B: large labels whose ink fills more than a sixth of their box go,
// unless that would leave none.
void dropDenseLabels(LB* labels, int* count, int upper, int resolution) {
    // Both sides must span at least t. At 300 dpi t is at least 20 * 15 = 300, and an upper height
    // of 40 raises it to 800.
    const int t = 20 * std::max(upper, resolution / 20);
    const auto dense = [t](const LB& l) {
        if (l.xe - l.xs < t || l.ye - l.ys < t) return false;
        // An area of 0xFFFF marks the 16-bit field as full, and value is used instead. The
        // products are formed in 64 bits because two 16-bit sides can overflow 32. For a 400 by
        // 400 box, 30000 is dense: 180000 exceeds 160000.
        const uint64_t p = l.area == 0xFFFF ? l.value : l.area;
        return p != 0 && 6 * p > uint64_t(widthOf(l)) * uint64_t(heightOf(l));
    };
    // Survivors are counted before anything moves, so a list of only dense labels stays whole.
    int kept = 0;
    for (int i = 0; i < *count; ++i)
        kept += dense(labels[i]) ? 0 : 1;
    if (kept == 0) return;
    int k = 0;
    for (int i = 0; i < *count; ++i)
        if (!dense(labels[i])) labels[k++] = labels[i];
    *count = k;
}

// The work of one cycle, released at its end.
struct CycleBuffers {
    KeisenList* keisen = nullptr;
    AreaSet* areas = nullptr;
    ~CycleBuffers() {
        // The lines go first, because the call below frees the structure that points to them.
        if (keisen) GR_FREE(keisen->lines);
        Free_doc_analyze(nullptr, nullptr, nullptr, nullptr, keisen, areas, nullptr);
    }
};

// Steps 1 to 6 of the page analysis: the cycles of separation, separators and bases.
int runCycles(const PageCall& c, Elemset* separators, bool* stopped) {
    // The sets are initialised once, before the cycles, and the same sets are handed to every
    // cycle.
    DocAnalyzeSets& s = *c.sets;
    for (Elemset* e : {s.bases, s.figures, s.tables, s.ruledLines, s.frames, s.underlines})
        InitElemset(e);
    // Only the layout entry carries on without labels; its later steps then run with a frequent
    // height of 0.
    if (c.labelCount == 0 && !c.layout()) return kNoLabel;
    Owned<LB> copy;
    int count = 0;
    if (filterLabels(c, copy, &count)) return 1;
    if (count == 0 && !c.layout()) return kNoLabel;

    int frequent = 0, upper = 0;
    if (count > 0) {
        uint16_t* histogram = nullptr;
        int largest = 0, peak = 0, lower = 0, error = 0;
        if (size_histo_LB(copy.p, uint16_t(count), &histogram, &largest, &peak, 1)) return 1;
        frequent = most_freq3(histogram, largest, peak, &lower, &upper, &error);
        GR_FREE(histogram);
        if (error) return error;
    }
    Owned<LB> underlines;
    int underlineCount = 0;
    if (const int rc = rm_underline_rect(&copy.p, &count, frequent, &underlines.p, &underlineCount))
        return rc;
    // Must come before the merge, which would otherwise take the dense labels into the first
    // cycle's bases.
    if (c.layout() && c.optionB != 0) dropDenseLabels(copy.p, &count, upper, c.resolution);
    Owned<LB> merged;
    uint16_t mergedCount = 0;
    if (const int rc = merge(copy.p, uint16_t(count), merged, &mergedCount)) return rc;
    if (s.frequentHeight) *s.frequentHeight = uint16_t(frequent);

    const bool quickFrames = c.layout() && c.optionB == 0 && c.optionA != 0;
    int k = 0;
    // Each cycle filters the caller's labels anew and looks for figures and frames. It turns the
    // current merged labels into bases and hands the labels found inside frames to the next cycle
    // as its merged labels. The loop ends when no frame is found or the cycle limit is passed.
    for (int cycle = 0;; ++cycle) {
        Owned<LB> cycleCopy;
        int cycleCount = 0;
        if (filterLabels(c, cycleCopy, &cycleCount)) return 1;
        CycleBuffers work;
        work.keisen = static_cast<KeisenList*>(GR_CALLOC(1, sizeof(KeisenList)));
        work.areas = static_cast<AreaSet*>(GR_CALLOC(1, sizeof(AreaSet)));
        if (!work.keisen || !work.areas) return 1;
        int x = 0;
        int rc = c.layout()
                     ? steps().textFigureNoTable(cycleCopy.p, uint16_t(cycleCount), merged.p, mergedCount,
                                                 c.image, c.width, work.keisen, work.areas, c.height,
                                                 c.resolution, &x, c.optionA, frequent)
                     : steps().textFigure(cycleCopy.p, uint16_t(cycleCount), merged.p, mergedCount, c.image,
                                          c.width, work.keisen, work.areas, c.height, c.resolution, &x);
        if (rc) return rc;
        Owned<LB> inner;
        // Sized for all the labels of the cycle, since any of them may lie inside a frame.
        inner.p = static_cast<LB*>(GR_MALLOC(sizeof(LB) * std::max(cycleCount, 1)));
        if (!inner.p) return 1;
        uint16_t innerCount = 0;
        rc = steps().frameFigure(cycleCopy.p, uint16_t(cycleCount), work.areas, inner.p, &innerCount,
                                 c.direction, c.resolution, c.width, c.height, quickFrames ? 0 : 30);
        // Nothing was left for the frame step. That is a normal end: earlier results stay, and
        // stopped tells analyze to skip the tree extraction.
        if (rc == kNoLabel) {
            *stopped = true;
            return 0;
        }
        if (rc) return rc;
        if (mergedCount > 0 && x > 0) {
            // 8 only says the list had nothing to judge.
            if (const int drc = DeleteAbnomalyArea(merged.p, &mergedCount, c.resolution, x);
                drc != 0 && drc != kNoLabel)
                return drc;
        }
        // Read before the next two steps, which are handed the same area lists.
        const uint16_t frames = work.areas->entry[AREA_FRAMES].count;
        // A single inner label whose left edge lies within 4 pixels of the single undecided area
        // earns the quick mode another cycle. k climbs 0, 1, 2, 3 and then stays at 3.
        if (quickFrames && innerCount == 1 && work.areas->entry[AREA_UNDECIDED].count == 1 &&
            std::abs(int(inner.p[0].xs) - int(work.areas->entry[AREA_UNDECIDED].areas[0].xs)) <= 4)
            k = k < 2 ? k + 1 : 3;
        if (const int prc = CopyPhotodatToFigarea(work.areas); prc != 0 && prc != kNoLabel) return prc;
        rc = big2etc(work.areas, work.keisen, underlines.p, uint16_t(underlineCount), separators, s.figures,
                     s.tables, s.ruledLines, s.frames, s.underlines, c.width, c.height);
        if (rc) return rc;
        // Uses the merged labels of this cycle, so it has to run before the swap below.
        if ((rc = lbl2base(merged.p, mergedCount, c.width, c.height, separators, s.bases))) return rc;
        // The inner labels become the next cycle's merged labels, and the old list, now held by
        // inner, is freed at the end of this pass.
        std::swap(merged.p, inner.p);
        mergedCount = innerCount;
        // Underlines were taken out once, before the loop, so they are reported in the first cycle
        // only. Clearing the pointer keeps the guard from freeing them twice.
        GR_FREE(underlines.p);
        underlines.p = nullptr;
        underlineCount = 0;
        if (frames == 0) return 0;
        // Cycles count from 0 and the test is "greater than", so a limit of 9 allows eleven
        // passes. The quick mode allows five with k at 0 and eight with k at 3, and the other
        // entries exactly kMaxAnalysisCycles.
        const int lastCycle = c.layout() ? (quickFrames ? k + 3 : 9) : ryouiki::kMaxAnalysisCycles - 2;
        if (cycle > lastCycle) return 0;
    }
}

// Runs the cycles and then does what the variant asks for. Separators gather in a local set,
// except for SeparatorsOut, whose caller's set is initialised here and filled directly.
int analyze(PageCall& c) {
    DocAnalyzeSets& s = *c.sets;
    Elemset own;
    InitElemset(&own);
    Elemset* separators = c.variant == Variant::SeparatorsOut ? s.separators : &own;
    if (separators != &own) InitElemset(separators);
    bool stopped = false;
    int rc = runCycles(c, separators, &stopped);
    // A stopped analysis returns success without a text tree.
    if (rc == 0 && !stopped && c.variant == Variant::Tree)
        rc = tree_extract(s.bases, s.characters, s.lines, s.blocks, separators, c.resolution);
    if (rc == 0 && c.variant == Variant::LayoutOut) {
        // The separators join the caller's set; the elements move with them.
        for (uint16_t i = 0; rc == 0 && i < own.count; ++i)
            if (AddElemset(s.separators, own.items[i])) rc = 1;
        if (rc == 0) {
            // Only the pointer array is freed, since the elements now belong to the caller's set.
            // The fresh state leaves the DelElemset below nothing to delete.
            GR_FREE(own.items);
            InitElemset(&own);
        } else {
            // Those already added belong to the caller's set now.
            for (uint16_t i = 0; i < own.count; ++i)
                for (uint16_t j = 0; j < s.separators->count; ++j)
                    if (s.separators->items[j] == own.items[i]) own.items[i] = nullptr;
            uint16_t kept = 0;
            for (uint16_t i = 0; i < own.count; ++i)
                if (own.items[i]) own.items[kept++] = own.items[i];
            own.count = kept;
        }
    }
    if (separators == &own) DelElemset(&own);
    return rc;
}

// The result points into a, which therefore has to outlive it. The initialisers are positional and
// must follow the field order of DocAnalyzeSets.
DocAnalyzeSets setsOf(AnalysisSets& a, Elemset* bases, uint16_t* frequent, Elemset* separators) {
    return {bases ? bases : &a.bases,
            &a.characters,
            &a.lines,
            &a.blocks,
            &a.figures,
            &a.tables,
            &a.ruledLines,
            &a.frames,
            &a.underlines,
            frequent,
            separators};
}

// The front ends that hand the bases out: their own set first, deleted again on failure.
int segmentBasesOut(PageCall& c, AnalysisSets& a, RyouikiList* list, Elemset** baseSet,
                    Elemset* callerSeparators) {
    // Cleared first, so a caller sees null after any failure.
    if (baseSet) *baseSet = nullptr;
    // Allocated apart from the analysis sets, whose destructor would otherwise delete the bases
    // that are handed out.
    auto* bases = static_cast<Elemset*>(GR_MALLOC(sizeof(Elemset)));
    if (!bases) {
        // On each failing path the caller's separators are emptied too, so no partial result is
        // left in them.
        if (callerSeparators) DelElemset(callerSeparators);
        return 0x10001;
    }
    InitElemset(bases);
    DocAnalyzeSets s = setsOf(a, bases, c.sets ? c.sets->frequentHeight : nullptr, callerSeparators);
    // c now points at a local record, so its sets must not be used once this function has
    // returned.
    c.sets = &s;
    int rc = analyze(c);
    // The text is handed out as bases, so the region list leaves the text blocks out.
    if (rc == 0) rc = fillResults(list, c.direction, a, false, 0);
    if (rc) {
        DelElemset(bases);
        GR_FREE(bases);
        if (callerSeparators) DelElemset(callerSeparators);
        return rc;
    }
    // From here the caller owns both the elements and the set structure itself.
    if (baseSet) *baseSet = bases;
    return 0;
}

} // namespace

// Null restores the built-in steps. The previous table comes back by value, so a caller can
// install a replacement and later put the old one back.
ryouiki::SeparationSteps ryouiki::setSeparationSteps(const SeparationSteps* replacement) {
    const SeparationSteps previous = steps();
    steps() = replacement ? *replacement : SeparationSteps{TextFabFigSep, TextFabFigSepNoTable, FameFigDis};
    return previous;
}

extern "C" {

// Initialises the base and region sets itself, but not the characters, lines and blocks, which the
// caller has to prepare.
int doc_analyze(const uint8_t* image, int width, int height, uint8_t direction, const LB* labels,
                uint16_t labelCount, int16_t resolution, DocAnalyzeSets* sets) {
    PageCall c{image, width, height, direction, labels, labelCount, resolution, sets, Variant::Tree};
    return analyze(c);
}

int doc_analyze_no_tree_extract(const uint8_t* image, int width, int height, uint8_t direction,
                                const LB* labels, uint16_t labelCount, int16_t resolution,
                                DocAnalyzeSets* sets) {
    PageCall c{image, width, height, direction, labels, labelCount, resolution, sets, Variant::NoTree};
    return analyze(c);
}

// The caller's separator set is initialised here, so anything it listed before the call is not
// carried on.
int doc_analyze_etc_out(const uint8_t* image, int width, int height, uint8_t direction, const LB* labels,
                        uint16_t labelCount, int16_t resolution, DocAnalyzeSets* sets) {
    PageCall c{image, width, height, direction, labels, labelCount, resolution, sets, Variant::SeparatorsOut};
    return analyze(c);
}

// Unlike the entry above, this one appends to the separator set, so it has to be initialised by
// the caller.
int doc_analyze_no_tree_extract_etc_out(const uint8_t* image, int width, int height, uint8_t direction,
                                        const LB* labels, uint16_t labelCount, int16_t resolution,
                                        DocAnalyzeSets* sets, int optionA, int optionB) {
    PageCall c{image,   width,  height, direction, labels, labelCount, resolution, sets, Variant::LayoutOut,
               optionA, optionB};
    return analyze(c);
}

// Full analysis into a region list. The intermediate sets are deleted on return, also after an
// error.
int doc_segment(const uint8_t* image, int width, int height, uint8_t direction, RyouikiList* list,
                const LB* labels, VUMOOCR_IMAGE, uint16_t labelCount, int16_t resolution,
                uint16_t* frequentHeight) {
    AnalysisSets a;
    DocAnalyzeSets s = setsOf(a, nullptr, frequentHeight, nullptr);
    PageCall c{image, width, height, direction, labels, labelCount, resolution, &s, Variant::Tree};
    if (const int rc = analyze(c)) return rc;
    return fillResults(list, direction, a, true, 0);
}

// Delivers the bases for a later text analysis and lists only the non-text regions.
int doc_segment_baseset_out(const uint8_t* image, int width, int height, uint8_t direction, RyouikiList* list,
                            const LB* labels, uint16_t labelCount, int16_t resolution,
                            uint16_t* frequentHeight, Elemset** baseSet) {
    AnalysisSets a;
    DocAnalyzeSets s = setsOf(a, nullptr, frequentHeight, nullptr);
    PageCall c{image, width, height, direction, labels, labelCount, resolution, &s, Variant::NoTree};
    return segmentBasesOut(c, a, list, baseSet, nullptr);
}

// Hands out bases and separators together. The separators have to arrive as an initialised set,
// and a failure empties it, including what it held before the call.
int doc_segment_out(const uint8_t* image, int width, int height, uint8_t direction, RyouikiList* list,
                    const LB* labels, uint16_t labelCount, int16_t resolution, uint16_t* frequentHeight,
                    Elemset** baseSet, Elemset* separators, int optionA, int optionB) {
    AnalysisSets a;
    DocAnalyzeSets s = setsOf(a, nullptr, frequentHeight, separators);
    PageCall c{image,   width,  height, direction, labels, labelCount, resolution, &s, Variant::LayoutOut,
               optionA, optionB};
    return segmentBasesOut(c, a, list, baseSet, separators);
}

} // extern "C"
