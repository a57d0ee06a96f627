/*
 * Keeps the process-wide parameters of the line search and of the request kind, fills them from
 * fixed values, and releases the two kinds of table result. Both loaders test their argument
 * before the first assignment, so a refused value leaves the earlier parameters in force. Because
 * the parameters are plain globals, a load changes what every later reader sees and has to come
 * before the search that uses them.
 */
#include "tables/sel/HyouRecords.h"

#include "glyphread/Memory.h"

#include <cstddef>

int32_t TH_STRETCHDPI = 100, WMAX = 8, WMIN = 1, HMAX = 6, HMIN = 1, LMAX = 20, LMIN = 1, GAP = 2,
        OCRBNUM = 10, LENGTH = 20;
int32_t Y_WMAX = 6, Y_WMIN = 1, Y_HMAX = 8, Y_HMIN = 1, Y_LMAX = 20, Y_LMIN = 1, Y_GAP = 2, Y_OCRBNUM = 10,
        Y_LENGTH = 20;
double LRATE = 0;
int32_t REVISION = 0, Y_REVISION = 0;
int32_t YOKOAKI_HYOU = 0, SHIROMUKI = 0, GENGAZAHYOU = 0, OVERLAY = 0, NANAMESEN_OUT = 0;
int32_t ZATUON_X_MAX = 0, ZATUON_Y_MAX = 0, MAX_FUTOSA = 0;
int32_t STR_SIZE = 0, DPI_ORG = 0, SIZEY = 0;

namespace {

// One line-search parameter set, in the order of the globals.
struct LineParams {
    // Serves only as the lookup key. The dpi that gets stored is the next field: set 0 stores 400
    // and set 1 stores 150.
    int32_t set;
    int32_t stretchDpi, wmax, wmin, hmax, hmin, lmax, lmin, gap, ocrbnum, length;
    int32_t yWmax, yWmin, yHmax, yHmin, yLmax, yLmin, yGap, yOcrbnum, yLength;
    int32_t hmrateKasure, lrateX10;
};

// The rows are filled by position, so a field added to or moved in LineParams must be moved in
// every row as well.
constexpr LineParams kLineParams[] = {
    {0, 400, 20, 2, 6, 1, 20, 1, 3, 15, 20, 6, 1, 14, 2, 33, 1, 2, 5, 20, 5, 7},
    {1, 150, 8, 1, 5, 1, 18, 1, 2, 10, 15, 5, 1, 6, 1, 15, 1, 2, 10, 15, 3, 8},
    {150, 150, 8, 1, 5, 1, 18, 1, 2, 10, 15, 5, 1, 6, 1, 15, 1, 2, 10, 15, 3, 8},
    {100, 100, 5, 1, 3, 1, 16, 1, 1, 10, 10, 3, 1, 4, 1, 10, 1, 1, 10, 10, 3, 7},
    {200, 200, 10, 1, 6, 1, 20, 1, 2, 10, 20, 6, 1, 8, 1, 20, 1, 2, 10, 20, 3, 7},
    {300, 300, 13, 1, 9, 1, 30, 1, 3, 10, 30, 9, 1, 12, 1, 30, 1, 3, 10, 30, 3, 7},
    {400, 400, 16, 1, 12, 1, 40, 1, 4, 10, 40, 12, 1, 16, 1, 40, 1, 4, 10, 40, 3, 7},
    {600, 600, 22, 1, 18, 1, 60, 1, 6, 10, 60, 18, 1, 24, 1, 60, 1, 6, 10, 60, 3, 7},
};

} // namespace

int read_param_nofile(int th_stretchdpi) {
    for (const LineParams& p : kLineParams) {
        if (p.set != th_stretchdpi) continue;
        TH_STRETCHDPI = p.stretchDpi;
        WMAX = p.wmax, WMIN = p.wmin, HMAX = p.hmax, HMIN = p.hmin;
        LMAX = p.lmax, LMIN = p.lmin, GAP = p.gap, OCRBNUM = p.ocrbnum, LENGTH = p.length;
        Y_WMAX = p.yWmax, Y_WMIN = p.yWmin, Y_HMAX = p.yHmax, Y_HMIN = p.yHmin;
        Y_LMAX = p.yLmax, Y_LMIN = p.yLmin, Y_GAP = p.yGap, Y_OCRBNUM = p.yOcrbnum, Y_LENGTH = p.yLength;
        HMRATE_KASURE = p.hmrateKasure;
        LRATEx10 = p.lrateX10;
        // Dividing by 10.0 keeps the fraction: 7 gives 0.7, where an integer division would give 0
        // and let nearly every line pass as dense in LineMask.cpp.
        LRATE = p.lrateX10 / 10.0;
        REVISION = Y_REVISION = 0;
        return 0;
    }
    return 1;
}

int read_param_prcs_nofile(int yokoaki_hyou) {
    if (yokoaki_hyou != 0 && yokoaki_hyou != 1) return 1;
    // The argument is inverted here: 0 turns the four switches on, 1 turns them off.
    const int32_t flag = yokoaki_hyou == 0 ? 1 : 0;
    YOKOAKI_HYOU = yokoaki_hyou;
    SHIROMUKI = GENGAZAHYOU = OVERLAY = NANAMESEN_OUT = flag;
    ZATUON_X_MAX = ZATUON_Y_MAX = yokoaki_hyou == 0 ? 1 : 2;
    MAX_FUTOSA = yokoaki_hyou == 0 ? 20 : 40;
    return 0;
}

// The record comes in by value, so the caller's copy still holds the old pointers and must not be
// used or freed again.
void FreeHYOUALL(HYOUALL result) {
    if (result.hyou) {
        for (int32_t i = 0; i < result.hyou_count; ++i) {
            HYOU_SEL& h = result.hyou[i];
            if (h.waku)
                for (int32_t w = 0; w < h.waku_count; ++w)
                    if (h.waku[w].rect_count != 0 && h.waku[w].rect) GR_FREE(h.waku[w].rect);
            if (h.waku) GR_FREE(h.waku);
            if (h.yoko) GR_FREE(h.yoko);
            if (h.tate) GR_FREE(h.tate);
            if (h.corner) GR_FREE(h.corner);
        }
    }
    GR_FREE(result.hyou);
}

// Works from the inside out, since the segment and rectangle pointers are stored in the arrays
// freed after them. The first count entries must be initialised, because their pointers and counts
// are read.
void FreeHYOU(HYOU_INF* items, int count) {
    if (items) {
        for (int i = 0; i < count; ++i) {
            HYOU_INF& h = items[i];
            if (h.yoko)
                for (int32_t k = 0; k < h.yoko_count; ++k)
                    GR_FREE(h.yoko[k].seg);
            if (h.tate)
                for (int32_t k = 0; k < h.tate_count; ++k)
                    GR_FREE(h.tate[k].seg);
            if (h.waku)
                for (int32_t k = 0; k < h.waku_count; ++k)
                    GR_FREE(h.waku[k].rect);
            GR_FREE(h.yoko);
            GR_FREE(h.tate);
            GR_FREE(h.waku);
            GR_FREE(h.corner);
        }
    }
    GR_FREE(items);
}
