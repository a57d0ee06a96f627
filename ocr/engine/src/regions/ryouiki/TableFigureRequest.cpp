// The table-and-figure segmentation of one labelled page area: specks dropped, underlines taken
// apart, the merged component rectangles classified into large areas and separators, every large
// area handed to the table-frame extraction, and the tables (with their cells, ruled lines and
// corners), figures, underlines and separators written as domains of a segment result in page
// coordinates. Kept in a unit of its own so that a program can put a scripted step in its place.
#include "regions/ryouiki/TableFigureRequest.h"

#include "api/LangModule.h"
#include "api/Results.h"
#include "api/segment/PageSegment.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"
#include "lineexe/Slant.h"
#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/Separation.h"
#include "regions/ryouiki/TableFigure.h"

#include <algorithm>
#include <cstring>

namespace {

// The result's counts are signed 16-bit: more entries than this cannot be handed over.
constexpr int32_t kMaxCount = 0x7FFF;
constexpr int kNothing = 8;
// Domain kinds of the table-and-figure result.
constexpr uint16_t kFigure = 2;
constexpr uint16_t kHorizontalLine = 4;
constexpr uint16_t kVerticalLine = 5;

template <typename T> T* allocArray(int32_t n) {
    return n > 0 ? static_cast<T*>(GR_CALLOC(size_t(n), sizeof(T))) : nullptr;
}

uint16_t moved(int32_t v, int32_t by) {
    return uint16_t(std::clamp<int32_t>(v + by, 0, 0xFFFF));
}

void moveArea(VUMOOCR_AREA& a, int32_t dx, int32_t dy) {
    a.left = moved(a.left, dx);
    a.right = moved(a.right, dx);
    a.top = moved(a.top, dy);
    a.bottom = moved(a.bottom, dy);
}

VUMOOCR_CELL2 endCell() {
    VUMOOCR_CELL2 c{};
    c.row = -1;
    c.column = -1;
    return c;
}

VUMOOCR_RULEDLINE2 endLine() {
    VUMOOCR_RULEDLINE2 l{};
    l.kind = 12;
    return l;
}

VUMOOCR_SEG_CORNER endCorner() {
    VUMOOCR_SEG_CORNER c{};
    c.flag = 0xFF;
    return c;
}

struct Counts {
    int32_t tables = 0, cells = 0, lines = 0, corners = 0;
};

Counts countOf(const TableFrameList& frames) {
    Counts n;
    for (int32_t e = 0; e < frames.count; ++e)
        for (int32_t f = 0; f < frames.entries[e].count; ++f) {
            const TABLEFRAME& t = frames.entries[e].frames[f];
            ++n.tables;
            n.cells += t.cellCount + 1;
            n.lines += t.lineCount + 1;
            n.corners += t.cornerCount + 1;
        }
    return n;
}

// The extraction keeps a frame it judged not to be a table (an outline round a drawing) as a cleared
// record; such a frame makes no table of its area. Returns the number of table frames, moved to the
// front.
int32_t dropNonTables(TABLEFRAME* frames, int32_t count) {
    int32_t kept = 0;
    for (int32_t i = 0; frames && i < count; ++i) {
        if (frames[i].status == 0) {
            // Cleared by the extraction; whatever it still owns is released on its own.
            if (frames[i].cells || frames[i].lines || frames[i].corners) {
                if (auto* one = static_cast<TABLEFRAME*>(GR_MALLOC(sizeof(TABLEFRAME)))) {
                    *one = frames[i];
                    FreeTableFrame(1, one);
                } else {
                    frames[kept++] = frames[i]; // kept as a table rather than leaked
                }
            }
            continue;
        }
        frames[kept++] = frames[i];
    }
    for (int32_t i = kept; frames && i < count; ++i)
        frames[i] = TABLEFRAME{};
    return kept;
}

int sideOf(const LB& b) {
    return std::max(int(b.xe) - int(b.xs), int(b.ye) - int(b.ys));
}

} // namespace

extern "C" {

void FreeTableFrameList(TableFrameList* frames) {
    if (!frames) return;
    for (int32_t i = 0; i < frames->count; ++i)
        if (frames->entries[i].frames) FreeTableFrame(frames->entries[i].count, frames->entries[i].frames);
    GR_FREE(frames->entries);
    *frames = TableFrameList{};
}

int ExtractTableFigureSeparetor(LB* rects, uint16_t count, const uint8_t* bits, int width, KeisenList* keisen,
                                AreaSet* areas, int height, int16_t resolution, TableFrameList* frames,
                                int offsetX, int offsetY, KK_CUTIMAGELIST* cutImages, VUMOOCR_CALLBACK cancel,
                                int percent, int* cancelled) {
    *keisen = KeisenList{0, nullptr};
    *frames = TableFrameList{};
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0;
    if (size_histo_side(rects, count, &histogram, &largest, &peak)) return 1;
    int lower = 0, upper = 0, error = 0;
    int unit = histogram ? most_freq3(histogram, largest, peak, &lower, &upper, &error) : 0;
    GR_FREE(histogram);
    unit = std::max(unit, 40);
    error = 0;
    AreaRec* found = nullptr;
    const int n = area_discretion(rects, largest, count, unit, percent, &found, keisen, resolution, &error);
    if (error == 1) return 1;
    if (n <= 0) {
        GR_FREE(found);
        return 0;
    }
    auto failWith = [&](int rc) {
        for (AreaEntry& e : areas->entry) {
            GR_FREE(e.areas);
            e = AreaEntry{};
        }
        GR_FREE(keisen->lines);
        *keisen = KeisenList{0, nullptr};
        GR_FREE(found);
        FreeTableFrameList(frames);
        return rc;
    };
    for (AreaEntry& e : areas->entry) {
        e = AreaEntry{};
        e.areas = allocArray<AreaRec>(n);
        if (!e.areas) return failWith(1);
    }
    frames->entries = allocArray<TableFrameEntry>(n);
    if (!frames->entries) return failWith(1);
    frames->count = n;
    const int figureSide = unit == largest ? 240 : 6 * unit;
    AreaEntry& tables = areas->entry[AREA_TABLES];
    AreaEntry& figures = areas->entry[AREA_FIGURES];
    for (int i = 0; i < n; ++i) {
        if (isLayoutCancel(cancel)) {
            *cancelled = 1;
            GR_FREE(found);
            return 0;
        }
        const AreaRec& a = found[i];
        TableFrameEntry& e = frames->entries[i];
        const uint32_t rc =
            GetTableFrame(bits, width, height, resolution, VUMOOCR_AREA{a.xs, a.ys, a.xe, a.ye}, &e.count,
                          &e.frames, 1, offsetX, offsetY, cutImages, 1, 1);
        if (rc != 0 && rc != 3 && rc != 8) return failWith(int(rc));
        if (rc != 0) {
            if (e.frames) FreeTableFrame(e.count, e.frames);
            e = TableFrameEntry{};
        }
        e.count = dropNonTables(e.frames, e.count);
        if (e.count == 0 && e.frames) {
            FreeTableFrame(0, e.frames);
            e.frames = nullptr;
        }
        if (e.count > 0)
            tables.areas[tables.count++] = a;
        else if (a.xe - a.xs + 1 >= figureSide && a.ye - a.ys + 1 >= figureSide)
            figures.areas[figures.count++] = a;
    }
    tables.code = AREA_TABLES;
    figures.code = AREA_FIGURES;
    GR_FREE(found);
    return 0;
}

int GetTableResult(const TableFrameList* frames, VUMOOCR_SEGMENT_RESULT* result, int32_t* domainIndex,
                   int offsetX, int offsetY) {
    int status = 0;
    int32_t j = 0, k = 0, i = 0;
    for (int32_t e = 0; e < frames->count; ++e)
        for (int32_t f = 0; f < frames->entries[e].count; ++f) {
            const TABLEFRAME& t = frames->entries[e].frames[f];
            VUMOOCR_SEG_DOMAIN& d = result->domains[(*domainIndex)++];
            d = VUMOOCR_SEG_DOMAIN{};
            d.kind = VUMOOCR_DOMAIN_TABLE;
            d.rect = t.area;
            moveArea(d.rect, offsetX, offsetY);
            d.byte1 = 3;
            d.cells = result->cells + j;
            d.lines = result->lines + k;
            d.corners = result->corners + i;
            for (int32_t c = 0; c < t.cellCount; ++c) {
                const HYOUCELL& from = t.cells[c];
                VUMOOCR_CELL2& to = result->cells[j++];
                to = VUMOOCR_CELL2{};
                to.rect = from.area;
                moveArea(to.rect, offsetX, offsetY);
                to.row = int16_t(from.row);
                to.column = int16_t(from.column);
                to.attribute = uint8_t(from.attribute);
                if (from.inner && from.innerCount > 0) {
                    to.entries = allocArray<VUMOOCR_AREA>(from.innerCount);
                    if (!to.entries) {
                        // The cell stays without its white-out rectangles; the caller is told.
                        status = 1;
                        continue;
                    }
                    to.entryCount = from.innerCount;
                    for (int16_t r = 0; r < from.innerCount; ++r) {
                        to.entries[r] = from.inner[r];
                        moveArea(to.entries[r], offsetX, offsetY);
                    }
                }
            }
            result->cells[j++] = endCell();
            for (int32_t l = 0; l < t.lineCount; ++l) {
                const HYOULINE& from = t.lines[l];
                VUMOOCR_RULEDLINE2& to = result->lines[k++];
                to = VUMOOCR_RULEDLINE2{};
                to.x1 = moved(from.x1, offsetX);
                to.y1 = moved(from.y1, offsetY);
                to.x2 = moved(from.x2, offsetX);
                to.y2 = moved(from.y2, offsetY);
                to.kind = from.kind;
            }
            result->lines[k++] = endLine();
            for (int32_t c = 0; c < t.cornerCount; ++c) {
                const HYOUCORNER& from = t.corners[c];
                VUMOOCR_SEG_CORNER& to = result->corners[i++];
                to = VUMOOCR_SEG_CORNER{};
                to.rect = from.area;
                moveArea(to.rect, offsetX, offsetY);
                for (int s = 0; s < 4; ++s) {
                    to.sides[s] = from.sides[s];
                    moveArea(to.sides[s], offsetX, offsetY);
                }
                to.flag = from.flags;
                to.value = uint32_t(from.value);
                to.width = from.width;
            }
            result->corners[i++] = endCorner();
        }
    return status;
}

int doc_tablefigure(const uint8_t* bits, int width, int height, const LB* labels, int labelCount,
                    int16_t resolution, int byteLeft, int top, VUMOOCR_SEGMENT_RESULT* result,
                    KK_CUTIMAGELIST* cutImages, VUMOOCR_CALLBACK cancel, int threshold, int* cancelled) {
    *result = VUMOOCR_SEGMENT_RESULT{};
    *cancelled = 0;
    if (!bits || !labels || labelCount <= 0) return kNothing;

    // Specks: never those of 3 x 3 pixels or less, and so many of the smallest that at most 65535 stay.
    int32_t bins[10] = {};
    for (int i = 0; i < labelCount; ++i) {
        const int s = sideOf(labels[i]);
        if (s >= 0) ++bins[std::min(s, 9)];
    }
    int limit = 0;
    for (int t = 9, sum = 0; t >= 1; --t) {
        sum += bins[t];
        if (sum > 65535) {
            limit = t;
            break;
        }
    }
    limit = std::max(limit, 2);
    int kept = 0;
    for (int i = 0; i < labelCount; ++i)
        kept += sideOf(labels[i]) > limit;
    if (kept == 0 || kept > 65535) return kNothing;
    LB* copy = static_cast<LB*>(GR_MALLOC(sizeof(LB) * size_t(kept)));
    if (!copy) return 1;
    int count = 0;
    for (int i = 0; i < labelCount; ++i)
        if (sideOf(labels[i]) > limit) copy[count++] = labels[i];

    LB* underlines = nullptr;
    int underlineCount = 0;
    LB* merged = nullptr;
    uint16_t mergedCount = 0;
    KeisenList keisen{0, nullptr};
    AreaSet areas{};
    Elemset all;
    InitElemset(&all);
    TableFigureLayer layer;
    InitTableFigureLayer(&layer);
    TableFrameList frames{};
    auto release = [&] {
        Free_tablefigure(copy, underlines, merged, keisen.lines, &areas, &all);
        copy = underlines = merged = nullptr;
        keisen = KeisenList{0, nullptr};
        DeleteTableFigureLayer(&layer);
        FreeTableFrameList(&frames);
    };
    auto stop = [&] {
        *cancelled = 1;
        release();
        return 0;
    };
    if (isLayoutCancel(cancel)) return stop();

    int frequent = 0;
    {
        uint16_t* histogram = nullptr;
        int largest = 0, peak = 0, lower = 0, upper = 0, error = 0;
        if (size_histo_LB(copy, uint16_t(count), &histogram, &largest, &peak, 1)) {
            release();
            return 1;
        }
        frequent = most_freq3(histogram, largest, peak, &lower, &upper, &error);
        GR_FREE(histogram);
    }
    if (const int rc = rm_underline_rect(&copy, &count, frequent, &underlines, &underlineCount)) {
        release();
        return rc;
    }
    if (const int rc = GetIntegLabels(copy, uint16_t(count), &merged, &mergedCount)) {
        release();
        return rc;
    }
    GR_FREE(copy);
    copy = nullptr;
    if (isLayoutCancel(cancel)) return stop();

    int stopped = 0;
    if (const int rc =
            ExtractTableFigureSeparetor(merged, mergedCount, bits, width, &keisen, &areas, height, resolution,
                                        &frames, byteLeft, top, cutImages, cancel, threshold, &stopped)) {
        release();
        return rc;
    }
    if (stopped || isLayoutCancel(cancel)) return stop();

    if (big2etc(&areas, &keisen, underlines, uint16_t(underlineCount), &all, &layer.sets[TF_LAYER_FIGURES],
                &layer.sets[TF_LAYER_TABLES], &layer.sets[TF_LAYER_RULED_LINES], &layer.sets[TF_LAYER_FRAMES],
                &layer.sets[TF_LAYER_UNDERLINES], width, height)) {
        release();
        return 1;
    }
    const Elemset& figureSet = layer.sets[TF_LAYER_FIGURES];
    const Elemset& underlineSet = layer.sets[TF_LAYER_UNDERLINES];
    const Elemset& ruleSet = layer.sets[TF_LAYER_RULED_LINES];
    // Counts in 32 bits: the result's signed 16-bit counts must not wrap.
    const int32_t others = int32_t(figureSet.count) + underlineSet.count + ruleSet.count;
    const Counts n = countOf(frames);
    const int32_t domains = n.tables + others;
    if (domains == 0 || domains > kMaxCount || n.cells > kMaxCount || n.lines > kMaxCount ||
        n.corners > kMaxCount) {
        release();
        return kNothing;
    }
    result->domains = allocArray<VUMOOCR_SEG_DOMAIN>(domains);
    if (n.tables > 0) {
        result->cells = allocArray<VUMOOCR_CELL2>(n.cells);
        result->lines = allocArray<VUMOOCR_RULEDLINE2>(n.lines);
        result->corners = allocArray<VUMOOCR_SEG_CORNER>(n.corners);
    }
    if (!result->domains || (n.tables > 0 && (!result->cells || !result->lines || !result->corners))) {
        Free_Segment_Result(result);
        release();
        return 1;
    }
    result->domainCount = int16_t(domains);
    int32_t d = 0;
    int status = 0;
    if (n.tables > 0) {
        result->cellCount = int16_t(n.cells);
        result->lineCount = int16_t(n.lines);
        result->cornerCount = int16_t(n.corners);
        status = GetTableResult(&frames, result, &d, byteLeft, top);
    }
    auto append = [&](const Elemset& set, bool rules, uint16_t kind) {
        for (uint16_t i = 0; i < set.count; ++i) {
            const Element* e = set.items[i];
            VUMOOCR_SEG_DOMAIN& dm = result->domains[d++];
            dm = VUMOOCR_SEG_DOMAIN{};
            dm.kind = rules ? (e->kind == ELEM_RULE_H ? kHorizontalLine : kVerticalLine) : kind;
            dm.rect = VUMOOCR_AREA{e->xs, e->ys, e->xe, e->ye};
            moveArea(dm.rect, byteLeft, top);
            dm.byte1 = 3;
        }
    };
    append(figureSet, false, kFigure);
    append(underlineSet, false, kHorizontalLine);
    append(ruleSet, true, 0);
    release();
    if (status) Free_Segment_Result(result);
    return status;
}

} // extern "C"
