// Every length is given in tenths of a pixel at 200 dpi, or as a length setting in pixels at 200 dpi,
// and rounded to the working resolution.
#include "tables/pipeline/CandParam.h"

#include "glyphread/Memory.h"
#include "tables/TableSettings.h"

#include <algorithm>
#include <cstring>

using namespace glyphread::tables;

extern "C" {

// Scales the line thresholds to the image's resolution and describes the table area as a box one
// pixel wider, framed by four strips. The two jobs share only the image record, which they read
// and never change. Each clears its output record before filling it, and a null argument leaves
// that record untouched. The strips are the one heap block here: EkSetTrimEdgeMask allocates it
// and EkFreeTrimEdgeMask releases it.
void EkSetCandParam(const HR_IMAGE_INFO* info, EK_CAND_PARAM* p) {
    if (!info || !p) return;
    const int32_t d = info->param.dpi;
    // Adding 1000 before dividing by 2000 rounds to the nearest pixel: sc(70) at 300 dpi is (21000
    // + 1000) / 2000 = 11, for 10.5 exact.
    auto sc = [d](int32_t k) { return (d * k + 1000) / 2000; };
    auto len = [d](int32_t s) { return (s * 10 * d + 1000) / 2000; };
    const int32_t S = iTbl_RlShortLen, L = iTbl_RlLongLen, W = iTbl_RlMaxWidth;
    std::memset(p, 0, sizeof *p);
    p->dpi = d;
    p->edgeSmooth = sc(70);
    p->nibK = info->param.nibK;
    p->window = info->param.nibSize;
    p->rlNibSize = info->param.nibSize;
    p->sideWindow = info->param.nibSize;
    p->minContrast = info->param.deltaMin;
    p->rlNibCount = 5;
    p->shortLen = len(S);
    p->edgeRunLen = 4 * p->shortLen;
    p->longLenA = len(L);
    p->halfLongLen = len(L / 2);
    p->quarterLongLen = ((L / 2) * 10 * d + 1000) / 4000;
    p->charMaxLong = sc(3000);
    p->charMaxShort = sc(1000);
    p->charMinSize = sc(50);
    // Pixel counts are areas, so they grow with the square of the resolution: at 200 dpi this is
    // 40000 / 40 = 1000, at 400 dpi 4000.
    p->charMaxPixels = int32_t(uint32_t(d * d) / 40u);
    p->charDensePixels = 3 * d * d / 400;
    p->charMinPixels = 3 * d * d / 40000;
    p->charMinAspect = 12;
    p->charElongation = 25;
    p->charIsolation = sc(100);
    p->midLen = len(S * 3 / 2);
    p->longLen = len(L);
    p->maxWidth = len(W);
    p->pairMargin = sc(200);
    p->pairOverlapCap = sc(500);
    p->dotParam1 = sc(250);
    p->spare700 = sc(700);
    p->dotParam2 = sc(150);
    p->spare500 = sc(500);
    p->nbrGap = sc(20);
    p->nbrTol = sc(50);
    p->mergeLongLen = sc(1000);
    p->bigBlobPixels = sc(40) * sc(30);
    p->lineMinLen = len(S * 3 / 2);
    p->lineAcross = sc(30);
    p->lineAlong = sc(60);
    p->cellParam1 = len(S * 3 / 2);
    p->cellParam2 = len(W);
    p->cellParam3 = sc(40);
    p->cellParam4 = sc(80);
    p->cellParam5 = sc(100);
    p->endTol = sc(250);
    p->cellParam6 = sc(30);
    p->cellParam7 = sc(20);
    p->cellParam8 = sc(40);
    p->cellParam9 = sc(400);
    p->cellParam10 = sc(200);
    p->cellParam11 = sc(40);
    p->pseudoMinLen = len(L);
    p->pseudoTol = sc(300);
    p->pseudoReach = sc(500);
    p->pseudoOverlap = sc(100);
    // Below 100 dpi sc(10) rounds to 0, so the value is held at 1; sc(20) does the same below 50
    // dpi.
    p->dotParam3 = d < 100 ? 1 : sc(10);
    p->dotParam4 = sc(60);
    p->dotParam5 = d < 50 ? 1 : sc(20);
    p->dotParam6 = sc(160);
    p->dotParam7 = d < 100 ? 1 : sc(10);
    p->dotParam8 = sc(120);
    p->dotParam9 = 3;
    p->dotParam10 = sc(60);
    p->dotParam11 = sc(30);
}

int32_t EkSetTrimEdgeMask(const HR_IMAGE_INFO* info, EK_TRIM_EDGE_MASK_INFO* m) {
    if (!info || !m) return 2;
    // Any strips the mask already owns are forgotten here, not released, so free a used mask
    // before setting it again.
    std::memset(m, 0, sizeof *m);
    const VUMOOCR_AREA_SEL& a = info->area;
    const int32_t w = info->width, h = info->height;
    m->left = a.left > 0 ? a.left - 1 : 0;
    m->top = a.top > 0 ? a.top - 1 : 0;
    m->right = std::min<int32_t>(a.right + 1, w - 1);
    m->bottom = std::min<int32_t>(a.bottom + 1, h - 1);
    m->rects = static_cast<EK_RECT*>(GR_CALLOC(4, sizeof(EK_RECT)));
    if (!m->rects) return 1;
    m->count = 4;
    // Strips run to the image border, include the widened box's own edge line and overlap in the
    // corners: with area.left 10 the left strip covers columns 0 to 9.
    m->rects[0] = {0, 0, w - 1, m->top};
    m->rects[1] = {0, m->bottom, w - 1, h - 1};
    m->rects[2] = {0, 0, m->left, h - 1};
    m->rects[3] = {m->right, 0, w - 1, h - 1};
    for (int32_t& f : m->flags)
        f = 1;
    return 0;
}

void EkFreeTrimEdgeMask(EK_TRIM_EDGE_MASK_INFO* m) {
    if (!m) return;
    if (m->rects) GR_FREE(m->rects);
    // Clearing the pointer makes a second call harmless; the record itself stays with the caller.
    std::memset(m, 0, sizeof *m);
}

} // extern "C"
