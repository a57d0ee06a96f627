#include "regions/ryouiki/Separation.h"

#include "glyphread/Memory.h"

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

} // extern "C"
