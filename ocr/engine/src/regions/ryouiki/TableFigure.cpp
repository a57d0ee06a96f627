#include "regions/ryouiki/TableFigure.h"

#include "api/EngineParams.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"

#include <algorithm>
#include <cstring>

extern "C" {

void InitTableFigureLayer(TableFigureLayer* layer) {
    if (!layer) return;
    std::memset(layer, 0, sizeof(*layer));
    for (Elemset& s : layer->sets)
        InitElemset(&s);
}

void DeleteTableFigureLayer(TableFigureLayer* layer) {
    if (!layer) return;
    for (Elemset& s : layer->sets)
        DelElemset(&s);
    std::memset(layer, 0, sizeof(*layer));
}

int GetIntegLabels(const LB* labels, uint16_t count, LB** merged, uint16_t* mergedCount) {
    if (!merged || !mergedCount) return 8;
    *merged = nullptr;
    *mergedCount = 0;
    auto* list = static_cast<LB*>(GR_MALLOC(sizeof(LB) * (count > 0 ? count : 1)));
    if (!list) return 1;
    uint16_t n = 0;
    const int rc = nest2d(labels, count, list, &n);
    if (rc != 0) {
        GR_FREE(list);
        return rc;
    }
    *merged = list;
    *mergedCount = n;
    return 0;
}

void Free_tablefigure(LB* labelCopy, LB* underlines, LB* merged, AreaRec* separators, AreaSet* areas,
                      Elemset* elements) {
    GR_FREE(labelCopy);
    GR_FREE(underlines);
    GR_FREE(merged);
    GR_FREE(separators);
    if (areas)
        for (AreaEntry& e : areas->entry) {
            GR_FREE(e.areas);
            e = AreaEntry{};
        }
    if (elements) DelElemset(elements);
}

int16_t area_discretion_color(LB* rects, int largestMeanSide, uint16_t count, int frequentMeanSide,
                              int percent, AreaRec** areas, KeisenList* keisen, int* error) {
    if (error) *error = 0;
    if (areas) *areas = nullptr;
    if (keisen) *keisen = KeisenList{0, nullptr};
    if (!rects || !areas || !keisen) {
        if (error) *error = 8;
        return 0;
    }
    int d = frequentMeanSide;
    if (d == largestMeanSide || d < 8)
        d = 20;
    else if (d > 200)
        d = 200;
    else if (largestMeanSide < 4 * d)
        return 0;
    const int f = percent * d / 100;
    const int S = ENGPRM_getSeparatorHeightMax();
    auto separator = [&](const LB& r) {
        const int w = r.xe - r.xs + 1, h = r.ye - r.ys + 1;
        const int longer = std::max(w, h), shorter = std::min(w, h);
        return longer > 4 * d && static_cast<float>(shorter) / static_cast<float>(longer) < 0.03f &&
               (S <= 0 || shorter < S);
    };
    auto meanSide = [](const LB& r) { return (r.xe - r.xs + 1 + r.ye - r.ys + 1) / 2; };
    int ns = 0, na = 0;
    for (int i = 0; i < count; ++i) {
        if (separator(rects[i]))
            ++ns;
        else if (meanSide(rects[i]) >= f)
            ++na;
    }
    if (ns == 0 && na == 0) return 0;
    auto* areaList = static_cast<AreaRec*>(GR_MALLOC(sizeof(AreaRec) * (na > 0 ? na : 1)));
    auto* lineList = static_cast<AreaRec*>(GR_MALLOC(sizeof(AreaRec) * (ns > 0 ? ns : 1)));
    if (!areaList || !lineList) {
        GR_FREE(areaList);
        GR_FREE(lineList);
        if (error) *error = 1;
        return 0;
    }
    int ks = 0, ka = 0;
    for (int i = 0; i < count; ++i) {
        LB& r = rects[i];
        if (separator(r)) {
            const uint16_t kind = (r.ye - r.ys) >= (r.xe - r.xs) ? RYOU_LINE_V : RYOU_LINE_H;
            lineList[ks++] = AreaRec{r.xs, r.ys, r.xe, r.ye, kind, 0};
            r.xe = r.xs;
            r.ye = r.ys;
        } else if (meanSide(r) >= f) {
            areaList[ka++] = AreaRec{r.xs, r.ys, r.xe, r.ye, static_cast<uint16_t>(i), 0};
        }
    }
    if (ns > 0) {
        keisen->count = static_cast<uint16_t>(ns);
        keisen->lines = lineList;
    } else {
        GR_FREE(lineList);
    }
    if (na > 0)
        *areas = areaList;
    else
        GR_FREE(areaList);
    return static_cast<int16_t>(na);
}

} // extern "C"
