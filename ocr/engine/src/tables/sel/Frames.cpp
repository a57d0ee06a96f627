#include "tables/sel/Frames.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>

int SetCmn(SEL_COMMON* common, int r, int value) {
    if (!common) return kHyouErrMemory;
    *common = SEL_COMMON{};
    common->tcorner = static_cast<int32_t(*)[4]>(GR_MALLOC(sizeof(int32_t[4]) * kHyouMaxCorners));
    common->ycorner = static_cast<int32_t(*)[4]>(GR_MALLOC(sizeof(int32_t[4]) * kHyouMaxCorners));
    common->band = static_cast<CORNER_WORK*>(GR_MALLOC(sizeof(CORNER_WORK) * kHyouMaxCorners));
    if (!common->tcorner || !common->ycorner || !common->band) {
        FreeCmn(common);
        return kHyouErrMemory;
    }
    common->corner_cap = kHyouMaxCorners;
    common->rmargin = r * 15 / 100;
    common->rsize = r * 15 / 100;
    common->rstart = 0;
    common->rmin = r / 20;
    common->waku_base = value;
    common->rfound = 1;
    return 0;
}

void FreeCmn(SEL_COMMON* common) {
    if (!common) return;
    GR_FREE(common->tcorner);
    GR_FREE(common->ycorner);
    GR_FREE(common->band);
    *common = SEL_COMMON{};
}
