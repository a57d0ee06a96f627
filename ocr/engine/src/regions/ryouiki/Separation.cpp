#include "regions/ryouiki/Separation.h"

#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"
#include "regions/ryouiki/Photographs.h"
#include "regions/ryouiki/RuledAreas.h"

#include <algorithm>

namespace {

constexpr int kLargestSide = 65355;

int halfPerimeter(const LB& r) {
    return (r.xe + r.ye - r.xs - r.ys + 2) / 2;
}

int histogramOf(const LB* rects, uint16_t count, uint16_t** histogram, int* maximumSize, int* peakCount,
                bool window) {
    if (!histogram || !maximumSize || !peakCount) return 8;
    auto counted = [&](int s) { return !window || (s >= 3 && s <= kLargestSide); };
    int top = 0;
    for (int i = 0; i < count; ++i) {
        const int s = halfPerimeter(rects[i]);
        if (counted(s)) top = std::max(top, s);
    }
    *histogram = static_cast<uint16_t*>(GR_CALLOC(static_cast<size_t>(top) + 1, sizeof(uint16_t)));
    if (!*histogram) return 1;
    int peak = 0;
    for (int i = 0; i < count; ++i) {
        const int s = halfPerimeter(rects[i]);
        if (!counted(s)) continue;
        ++(*histogram)[s];
        peak = std::max<int>(peak, (*histogram)[s]);
    }
    *maximumSize = top;
    *peakCount = peak;
    return 0;
}

bool ruledLine(const LB& r, int e) {
    const int w = r.xe - r.xs, h = r.ye - r.ys;
    const int longer = std::max(w, h) + 1, shorter = std::min(w, h) + 1;
    return longer > 4 * e && static_cast<float>(shorter) / static_cast<float>(longer) < 0.03f;
}

// The most frequent half perimeter of the rectangles and the largest one.
int frequentSide(const LB* rects, uint16_t count, int* frequent, int* maximumSize) {
    uint16_t* histogram = nullptr;
    int peak = 0;
    *maximumSize = 0;
    if (histogramOf(rects, count, &histogram, maximumSize, &peak, true)) return 1;
    int lower = 0, upper = 0, error = 0;
    *frequent = most_freq3(histogram, *maximumSize, peak, &lower, &upper, &error);
    GR_FREE(histogram);
    return error;
}

// Entries 0 to 3 when no large area was found: empty, with their class codes.
void noLargeAreas(AreaSet* areas) {
    for (int e = 0; e < 4; ++e)
        if (!areas->entry[e].areas) areas->entry[e] = AreaEntry{int16_t(e), 0, nullptr};
}

void emptyKeisen(KeisenList* keisen) {
    GR_FREE(keisen->lines);
    *keisen = KeisenList{0, nullptr};
}

} // namespace

extern "C" {

int size_histo_side(const LB* rects, uint16_t count, uint16_t** histogram, int* maximumSize, int* peakCount) {
    return histogramOf(rects, count, histogram, maximumSize, peakCount, true);
}

int size_histo_side_LB(const LB* rects, uint16_t count, uint16_t** histogram, int* maximumSize,
                       int* peakCount) {
    return histogramOf(rects, count, histogram, maximumSize, peakCount, false);
}

int area_discretion(LB* rects, int maximumSize, uint16_t count, int unitSize, int percent,
                    AreaRec** largeAreas, KeisenList* keisen, int resolution, int* error) {
    if (error) *error = 0;
    if (largeAreas) *largeAreas = nullptr;
    if (keisen) *keisen = KeisenList{0, nullptr};
    if (!rects || !largeAreas || !keisen) {
        if (error) *error = 8;
        return 0;
    }
    int e;
    const int tenPointFive = static_cast<int>(resolution * 10 * 10.5 / 72.0);
    if (unitSize == maximumSize || unitSize < 15)
        e = 40;
    else if (unitSize > tenPointFive)
        e = tenPointFive;
    else if (6 * unitSize > maximumSize)
        return 0;
    else
        e = unitSize;
    const int threshold = e * percent / 100;
    int lines = 0, large = 0;
    for (int i = 0; i < count; ++i) {
        if (ruledLine(rects[i], e))
            ++lines;
        else if (halfPerimeter(rects[i]) >= threshold)
            ++large;
    }
    AreaRec* lineList = lines > 0 ? static_cast<AreaRec*>(GR_MALLOC(sizeof(AreaRec) * lines)) : nullptr;
    AreaRec* areaList = large > 0 ? static_cast<AreaRec*>(GR_MALLOC(sizeof(AreaRec) * large)) : nullptr;
    if ((lines > 0 && !lineList) || (large > 0 && !areaList)) {
        GR_FREE(lineList);
        GR_FREE(areaList);
        if (error) *error = 1;
        return 0;
    }
    int nl = 0, na = 0;
    for (int i = 0; i < count; ++i) {
        LB& r = rects[i];
        if (ruledLine(r, e)) {
            const uint16_t kind = (r.ye - r.ys) >= (r.xe - r.xs) ? RYOU_LINE_V : RYOU_LINE_H;
            lineList[nl++] = AreaRec{r.xs, r.ys, r.xe, r.ye, kind, 0};
            r.xe = r.xs;
            r.ye = r.ys;
        } else if (halfPerimeter(r) >= threshold) {
            areaList[na++] = AreaRec{r.xs, r.ys, r.xe, r.ye, static_cast<uint16_t>(i), 0};
        }
    }
    keisen->count = static_cast<uint16_t>(nl);
    keisen->lines = lineList;
    *largeAreas = areaList;
    return na;
}

int getMaxHistWhite(const uint16_t* histogram, int first, int last, int level) {
    if (!histogram || last < first) return 0;
    int best = 0;
    for (int i = first; i <= last; ++i)
        best = std::max(best, level - histogram[i]);
    return best;
}

int TextFabFigSep(const LB* labels, uint16_t labelCount, LB* rects, uint16_t rectCount, const uint8_t* image,
                  int width, KeisenList* keisen, AreaSet* areas, int height, int resolution,
                  int* frequentSize) {
    int F = 0, maximumSize = 0;
    if (const int rc = frequentSide(rects, rectCount, &F, &maximumSize)) return rc;
    *frequentSize = F;
    if (F > 0) {
        if (const int rc = JudgePhotograph(image, width, height, labels, labelCount, rects, rectCount, F,
                                           areas, resolution))
            return rc;
    }
    keisen->count = 0;
    AreaRec* large = nullptr;
    int error = 0;
    const int n = area_discretion(rects, maximumSize, rectCount, std::max(F, 40), 600, &large, keisen,
                                  resolution, &error);
    if (error) return error;
    if (n == 0) {
        noLargeAreas(areas);
        return 0;
    }
    img_keisen(large, n, image, width, areas, &error, rects, 0, height, resolution);
    GR_FREE(large);
    if (error) {
        emptyKeisen(keisen);
        return error;
    }
    return 0;
}

int TextFabFigSepNoTable(const LB* labels, uint16_t labelCount, LB* rects, uint16_t rectCount,
                         const uint8_t* image, int width, KeisenList* keisen, AreaSet* areas, int height,
                         int resolution, int* frequentSize, int tableMode, int fallbackSize) {
    int F = 0, maximumSize = 0;
    if (const int rc = frequentSide(rects, rectCount, &F, &maximumSize)) return rc;
    if (resolution > 0 && F > 80000 / resolution) F = fallbackSize;
    *frequentSize = F;
    if (F > 0) {
        if (const int rc = JudgePhotographCommon(image, width, height, labels, labelCount, rects, rectCount,
                                                 F, areas, resolution, tableMode ? 2 : 1))
            return rc;
    }
    const int U = std::max(F, 40);
    AreaRec* large = nullptr;
    int error = 0;
    const int n = area_discretion(rects, maximumSize, rectCount, U, 600, &large, keisen, resolution, &error);
    if (error) return error;
    if (n == 0) {
        noLargeAreas(areas);
        return 0;
    }
    if (tableMode) {
        img_keisen2(large, n, image, width, areas, &error, rects, rectCount, height, resolution, U,
                    tableMode);
        GR_FREE(large);
        if (error) emptyKeisen(keisen);
        return error;
    }
    auto fail = [&](int rc) {
        for (int e = 0; e < 4; ++e) {
            GR_FREE(areas->entry[e].areas);
            areas->entry[e] = AreaEntry{int16_t(e), 0, nullptr};
        }
        GR_FREE(large);
        emptyKeisen(keisen);
        return rc;
    };
    for (int e = 0; e < 4; ++e) {
        areas->entry[e] =
            AreaEntry{int16_t(e), 0, static_cast<AreaRec*>(GR_CALLOC(size_t(n), sizeof(AreaRec)))};
        if (!areas->entry[e].areas) return fail(1);
    }
    AreaEntry& undecided = areas->entry[AREA_UNDECIDED];
    for (int i = 0; i < n; ++i) {
        const AreaRec& a = large[i];
        LB r = rects[a.tag];
        if (halfPerimeter(r) < 25 * U) {
            int character = 0;
            if (const int rc = discriminate_character(image, width, height, &r, 400, rects, rectCount, U,
                                                      1200, &character))
                return fail(rc);
            if (character) continue;
        }
        int e = 0;
        const int mask = Get_frame(image, width, 0, a.xs, a.ys, a.xe, a.ye, &e);
        if (e) return fail(e);
        undecided.areas[undecided.count++] = AreaRec{a.xs, a.ys, a.xe, a.ye, a.tag, uint16_t(mask)};
        rects[a.tag].xs = rects[a.tag].ys = rects[a.tag].xe = rects[a.tag].ye = 0;
    }
    GR_FREE(large);
    return 0;
}

} // extern "C"
