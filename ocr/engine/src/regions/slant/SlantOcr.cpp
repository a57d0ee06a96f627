#include "regions/slant/SlantOcr.h"

#include "colour/recognize/ColourUtil.h"
#include "glyphread/Memory.h"
#include "regions/slant/SlantImage.h"
#include "regions/slant/SlantNormalize.h"

#include <cstdlib>

GR_BEGIN_C

int sla_SlantDegree(const VUMOOCR_BITMAP* page, const VUMOOCR_AREA* area, double* angle) {
    if (angle) *angle = 0.0;
    if (!page || !page->bitmapInfo || !area || !angle || area->right < area->left || area->bottom < area->top)
        return SLA_ERR_MEMORY;
    BITMAPINFOHEADER* header = &page->bitmapInfo->bmiHeader;
    if (area->right >= header->biWidth || area->bottom >= std::abs(int(header->biHeight)))
        return SLA_ERR_MEMORY;
    const int w = area->right - area->left + 1, h = area->bottom - area->top + 1;
    const int padded = (w + 31) / 32 * 32;
    auto* bin = static_cast<uint8_t*>(GR_CALLOC(size_t(padded / 8) * size_t(h), 1));
    if (!bin) return SLA_ERR_MEMORY;
    int r = sla_BitmapToBinImgOtsu(header, area, getBitBuffer(header), bin);
    if (r == 0 && Slant_degree(bin, padded, padded, h, angle) != 0) r = SLA_ERR_MEASURE;
    GR_FREE(bin);
    return r;
}

GR_END_C
