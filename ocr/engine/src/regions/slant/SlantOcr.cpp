/*
 * Recognises slanted text by shearing its image upright, running the engine on it and mapping the
 * character boxes back. sla_OcrSlant measures the angle itself and works on an area image supplied
 * by the caller; sla_OcrSlant2 is given the angle and enlarges the area first. Both then go
 * through prepare, which builds the binary engine image, and recogniseInto, which recognises, maps
 * and merges. The caller's result is created when absent and gathers characters over several
 * calls.
 */
#include "regions/slant/SlantOcr.h"

#include "api/Results.h"
#include "colour/recognize/ColourUtil.h"
#include "forms/extractword/ExtRecords.h"
#include "glyphread/Memory.h"
#include "regions/slant/SlantImage.h"
#include "regions/slant/SlantNormalize.h"
#include "regions/texture/CheckCode.h"
#include "regions/texture/ResultChars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRecordMemory = 0x10001;
constexpr double kMaxShear = 42.0;

VUMOOCR_PARAM recognitionParam(const VUMOOCR_RECOGNIZE_PARAM* options) {
    // Without options the parameters stay zero; a mode above 2 is cut to 2.
    VUMOOCR_PARAM p{};
    if (options) {
        p.mode = std::min<uint8_t>(options->mode, 2);
        p.category = options->dictionaryType;
        p.postProcess = options->flag;
    }
    return p;
}

void releaseChars(VUMOOCR_LAYOUT_STRUCTURE* r) {
    for (uint32_t i = 0; r->chars && i < r->charCount; ++i)
        GR_FREE(r->chars[i]);
    GR_FREE(r->chars);
    r->chars = nullptr;
    r->charCount = 0;
}

// A result to add characters to: created when absent, with a first text block.
int prepareResult(VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!*result) {
        *result = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
        if (!*result) return kRecordMemory;
    }
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    if (r->domainCount == 0 || !r->domains) {
        auto** blocks = static_cast<tagDomainColor**>(GR_CALLOC(1, sizeof(tagDomainColor*)));
        auto* block = blocks ? static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor))) : nullptr;
        // The old block array is replaced after both allocations succeed, so a failure leaves the
        // result as it was. A result created above stays with the caller.
        if (!block) {
            GR_FREE(blocks);
            return kRecordMemory;
        }
        GR_FREE(r->domains);
        blocks[0] = block;
        r->domains = blocks;
        r->domainCount = 1;
    }
    return 0;
}

// The margin the shear adds on the left: H tan(|angle|) + 1, the angle at most 42 degrees.
int shearMargin(int height, double angle) {
    // The constant is 42 degrees in radians, the same limit as the clamp of the shear; the two
    // must agree. Height 100 at 10 degrees gives 17.6 + 1, so 18.
    const double a = std::fabs(angle) > kMaxShear ? 0.7330382859333333 : std::fabs(angle) * 3.141592654 / 180;
    return int(height * std::tan(a) + 1);
}

// What the grey area becomes before recognition.
struct Prepared {
    uint8_t* grey = nullptr;
    uint8_t* sheared = nullptr;
    uint8_t* smooth = nullptr;
    uint8_t* binary = nullptr;
    uint8_t* reduced = nullptr;
    VUMOOCR_IMAGE image{};
    int margin = 0;
    ~Prepared() {
        GR_FREE(grey);
        GR_FREE(sheared);
        GR_FREE(smooth);
        GR_FREE(binary);
        GR_FREE(reduced);
    }
};

// Grey of the record's area, sheared upright, smoothed, binarised with the threshold of the columns
// right of the margin, and reduced e times; the engine image of it at the given resolution.
int prepare(const VUMOOCR_BITMAP* record, double angle, int e, int resolution, Prepared& p) {
    BITMAPINFOHEADER* header = &record->bitmapInfo->bmiHeader;
    const VUMOOCR_AREA& a = record->area;
    if (int r = sla_BitmapToGrayImg(header, &a, getBitBuffer(header), &p.grey)) return r;
    const int w = a.right - a.left + 1, h = a.bottom - a.top + 1;
    int W = 0, H = 0;
    if (Normalize_pattern_gray(p.grey, w, h, &p.sheared, &W, &H, angle) != 0) return SLA_ERR_MEASURE;
    if (int r = sla_GrayImgGaussian(p.sheared, W, H, 1, &p.smooth)) return r;
    p.margin = shearMargin(h, angle);
    // W is the padded row length from Normalize_pattern_gray, a multiple of 32, so W / 8 is exact.
    p.binary = static_cast<uint8_t*>(GR_CALLOC(size_t(W / 8) * size_t(H), 1));
    if (!p.binary) return SLA_ERR_MEMORY;
    if (int r = sla_GrayImgToBinImgOtsu(p.smooth, W, H, p.margin, a.right, p.binary)) return r;
    if (e > 1) {
        int rw = 0, rh = 0;
        if (int r = sla_ReduceBinImg(p.binary, W, H, e, &p.reduced, &rw, &rh)) return r;
        // Reduction lowers the resolution with the size: 1200 at e = 2 is announced as 600.
        p.image.resolution = uint16_t(resolution / e);
        p.image.rowBytes = uint16_t((rw + 7) / 8);
        p.image.rows = uint16_t(rh);
        p.image.bits = p.reduced;
        p.image.area = VUMOOCR_AREA{0, 0, uint16_t(rw - 1), uint16_t(rh - 1)};
    } else {
        p.image.resolution = uint16_t(resolution);
        p.image.rowBytes = uint16_t(W / 8);
        p.image.rows = uint16_t(H);
        p.image.bits = p.binary;
        p.image.area = VUMOOCR_AREA{0, 0, uint16_t(W - 1), uint16_t(H - 1)};
    }
    return 0;
}

// Recognition of the prepared image and the merge of its characters into the result.
int recogniseInto(const Prepared& p, const VUMOOCR_RECOGNIZE_PARAM* param, int d, int b,
                  const VUMOOCR_AREA& mapped, int shift, bool english, VUMOOCR_LAYOUT_STRUCTURE* result) {
    // sla_ocr_text begins by releasing the characters of its target, so it may write straight into
    // a result that has none. Otherwise a local result takes the new characters and the earlier
    // ones survive a failed recognition.
    if (result->charCount == 0) {
        int r = sla_ocr_text(p.image, param, result);
        if (!r && english) r = ext_DeleteEnglishCharacter(result);
        if (!r) r = sla_ChangeArea(result, d, b, &mapped, shift);
        if (!r) r = ext_DeleteEquivalentCharacter(result);
        return r;
    }
    auto* local = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
    if (!local) return kRecordMemory;
    int r = sla_ocr_text(p.image, param, local);
    if (!r && english) r = ext_DeleteEnglishCharacter(local);
    // Mapping comes before the merge because the characters already in the result are in page
    // coordinates and must not be mapped twice.
    if (!r) r = sla_ChangeArea(local, d, b, &mapped, shift);
    if (!r) r = ext_DeleteEquivalentCharacter(local);
    tagCharColor** joined = nullptr;
    uint32_t count = 0;
    if (!r) r = ext_AddOcrCharacter(&result, &local, &joined, &count);
    if (!r) {
        // The records move into the joined array; the local list is released without them.
        GR_FREE(result->chars);
        result->chars = joined;
        result->charCount = count;
        GR_FREE(local->chars);
    } else {
        releaseChars(local);
    }
    GR_FREE(local);
    return r;
}

} // namespace

GR_BEGIN_C

int sla_SlantDegree(const VUMOOCR_BITMAP* page, const VUMOOCR_AREA* area, double* angle) {
    if (angle) *angle = 0.0;
    if (!page || !page->bitmapInfo || !area || !angle || area->right < area->left || area->bottom < area->top)
        return SLA_ERR_MEMORY;
    BITMAPINFOHEADER* header = &page->bitmapInfo->bmiHeader;
    if (area->right >= header->biWidth || area->bottom >= std::abs(int(header->biHeight)))
        return SLA_ERR_MEMORY;
    const int w = area->right - area->left + 1, h = area->bottom - area->top + 1;
    // Rows are padded to 32 bits, 50 columns to 64. The padded width is also passed as the image
    // width below, and the calloc makes the padding start white.
    const int padded = (w + 31) / 32 * 32;
    auto* bin = static_cast<uint8_t*>(GR_CALLOC(size_t(padded / 8) * size_t(h), 1));
    if (!bin) return SLA_ERR_MEMORY;
    int r = sla_BitmapToBinImgOtsu(header, area, getBitBuffer(header), bin);
    // Stroke edges of a fifth of the area's height or more; a word's vertical strokes run most of it.
    if (r == 0 && Slant_degree_strokes(bin, padded, padded, h, std::max(8, h / 5), angle) != 0)
        r = SLA_ERR_MEASURE;
    GR_FREE(bin);
    return r;
}

VUMOOCR_AREA sla_EnlargedArea(VUMOOCR_AREA a, int d, int e) {
    // Corners are inclusive, so the right edge takes in the whole enlarged last pixel: d = 6, e =
    // 2 turns columns 10..19 into 30..59. Factors of 0 or less return the area unchanged.
    if (d <= 0 || e <= 0) return a;
    return VUMOOCR_AREA{uint16_t(d * a.left / e), uint16_t(d * a.top / e),
                        uint16_t(d * a.right / e + d / e - 1), uint16_t(d / e + d * a.bottom / e - 1)};
}

int sla_ChangeArea(VUMOOCR_LAYOUT_STRUCTURE* result, int d, int b, const VUMOOCR_AREA* area, int shift) {
    if (!result || !area || d <= 0 || b < 0) return 0;
    // The shift comes off first, stopping at 0, then the origin of the enlarged area is added and
    // the sum scaled by b / d. With shift 5, left 30, b = 2 and d = 6, x = 20 becomes (15 + 30) *
    // 2 / 6 = 15. Rows have no shift, as the shear moves pixels sideways.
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

int sla_ocr_text(VUMOOCR_IMAGE image, const VUMOOCR_RECOGNIZE_PARAM* param,
                 VUMOOCR_LAYOUT_STRUCTURE* result) {
    if (!result) return 0;
    releaseChars(result);
    VUMOOCR_RESULT_SIZE size{};
    // A failure here counts as an area without text: 0 with an empty character list.
    if (vumo_ocr_text(&size, image, recognitionParam(param)) != 0) return 0;
    VUMOOCR_RESULT got{};
    // Even without buffers vumo_ocr_result is called, on an empty result, so each successful
    // vumo_ocr_text is followed by it.
    if (!AllocResultBuffer(&size, &got)) {
        VUMOOCR_RESULT drop{};
        vumo_ocr_result(&drop);
        return kRecordMemory;
    }
    if (const uint32_t e = vumo_ocr_result(&got)) {
        Free_Recog_Result(&got, nullptr);
        return int(e);
    }
    const int r = charColorsOfResult(got, &result->chars, &result->charCount, kRecordMemory);
    Free_Recog_Result(&got, nullptr);
    return r;
}

int sla_OcrSlant2(const VUMOOCR_BITMAP* page, const VUMOOCR_RECOGNIZE_PARAM* param, const VUMOOCR_AREA* area,
                  int scale, HDC dc, HBITMAP bitmap, double angle, int, int d, int e, int english,
                  VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!area || !result || d <= 0 || e <= 0 || area->right < area->left || area->bottom < area->top)
        return SLA_ERR_MEASURE;
    const VUMOOCR_AREA mapped = sla_EnlargedArea(*area, d, e);
    if (int r = prepareResult(result)) return r;
    BITMAPINFO* dib = nullptr;
    // The area is inclusive and the RECT exclusive, hence the + 1.
    const RECT source{area->left, area->top, area->right + 1, area->bottom + 1};
    if (sla_expandBitmap(dc, bitmap, nullptr, &dib, d, nullptr, source, 0) != 0 || !dib)
        return SLA_ERR_MEASURE;
    // The enlarged image's resolution: the page's times the enlargement.
    const int resolution = (page ? page->resolution : 0) * d;
    void* holder[3] = {};
    if (!sla_setImage(dib, holder, resolution)) {
        GR_FREE(dib);
        return kRecordMemory;
    }
    auto* record = static_cast<VUMOOCR_BITMAP*>(holder[0]);
    int r = 0;
    {
        Prepared p;
        r = prepare(record, angle, e, resolution, p);
        // The shear moves one end of a stroke by the full margin and the other by almost nothing,
        // so half the margin is taken off, divided by e for the reduced image: margin 44 at e = 2
        // gives 11. Errors stay in r so that record and dib are still freed.
        if (!r) r = recogniseInto(p, param, d, e * scale, mapped, p.margin / 2 / e, english != 0, *result);
    }
    GR_FREE(record);
    GR_FREE(dib);
    return r;
}

int sla_OcrSlant(const VUMOOCR_BITMAP* page, const VUMOOCR_RECOGNIZE_PARAM* param, const VUMOOCR_AREA* area,
                 int scale, const VUMOOCR_BITMAP* areaImage, int a, VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!area || !result || !areaImage || !areaImage->bitmapInfo || a <= 0) return SLA_ERR_MEASURE;
    const VUMOOCR_AREA mapped{uint16_t(a * area->left), uint16_t(a * area->top),
                              uint16_t(a * (area->right + 1) - 1), uint16_t(a * (area->bottom + 1) - 1)};
    double angle = 0;
    if (int r = sla_SlantDegree(page, area, &angle)) return r == SLA_ERR_MEMORY ? r : SLA_ERR_MEASURE;
    // Angles under 4 or over 30 degrees return 0 before prepareResult, so the caller's result is
    // untouched and success does not mean that characters were added.
    if (std::fabs(angle) < 4 || std::fabs(angle) > 30) return 0;
    if (int r = prepareResult(result)) return r;
    Prepared p;
    // With e = 1 nothing is reduced, so the boxes come back in pixels of the area image, a times
    // the page, and are scaled by scale / a.
    if (int r = prepare(areaImage, angle, 1, areaImage->resolution, p)) return r;
    return recogniseInto(p, param, a, scale, mapped, p.margin / 2, false, *result);
}

GR_END_C
