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

VUMOOCR_AREA sla_EnlargedArea(VUMOOCR_AREA a, int d, int e) {
    if (d <= 0 || e <= 0) return a;
    return VUMOOCR_AREA{uint16_t(d * a.left / e), uint16_t(d * a.top / e),
                        uint16_t(d * a.right / e + d / e - 1), uint16_t(d / e + d * a.bottom / e - 1)};
}

int sla_ChangeArea(VUMOOCR_LAYOUT_STRUCTURE* result, int d, int b, const VUMOOCR_AREA* area, int shift) {
    if (!result || !area || d <= 0 || b < 0) return 0;
    auto unshift = [shift](uint16_t& x) { x = uint16_t(x > shift ? x - shift : 0); };
    auto mapX = [&](uint16_t& x) { x = uint16_t(uint32_t(b) * (uint32_t(x) + area->left) / uint32_t(d)); };
    auto mapY = [&](uint16_t& y) { y = uint16_t(uint32_t(b) * (uint32_t(y) + area->top) / uint32_t(d)); };
    auto move = [&](VUMOOCR_AREA& r) {
        unshift(r.left);
        unshift(r.right);
        mapX(r.left);
        mapX(r.right);
        mapY(r.top);
        mapY(r.bottom);
    };
    for (uint32_t i = 0; i < result->charCount; ++i)
        if (tagCharColor* c = result->chars[i]) {
            move(c->imageArea);
            move(c->recogArea);
        }
    for (uint32_t i = 0; i < result->rowCount; ++i)
        if (tagRowColor* r = result->rows[i]) move(r->area);
    return 0;
}

GR_END_C
