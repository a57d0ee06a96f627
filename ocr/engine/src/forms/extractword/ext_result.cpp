// Extraction results: the characters of a page area recognised into a page layout (first
// recognition or re-recognition without duplicates), rows for added characters, the item, data
// and character lines handed on to callers, and the candidate distance filter.
#include <algorithm>
#include <cstring>
#include <vector>

#include "colour/recognize/ColourUtil.h"
#include "compat/NameTables.h"
#include "forms/extractword/ExtRecords.h"
#include "forms/extractword/ExtResult.h"
#include "forms/extractword/ExtWord.h"
#include "forms/keyword/KeyWord.h"
#include "forms/keyword/KeyWordImage.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;

int64_t inclusiveArea(const VUMOOCR_AREA& a) {
    return (int64_t(a.right) - a.left + 1) * (int64_t(a.bottom) - a.top + 1);
}

// Gives the result a current domain (an empty page cell in the first slot of its cell list)
// when it has none. false when memory runs out.
bool ensureDomain(VUMOOCR_LAYOUT_STRUCTURE* r) {
    if (r->root) return true;
    if (!r->cells) {
        r->cells = static_cast<tagCellColor**>(GR_CALLOC(1, sizeof(tagCellColor*)));
        if (!r->cells) return false;
        r->cellCount = 1;
    }
    if (!r->cells[0]) {
        r->cells[0] = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
        if (!r->cells[0]) return false;
        if (r->cellCount == 0) r->cellCount = 1;
    }
    r->root = r->cells[0];
    return true;
}

VUMOOCR_AREA divided(const VUMOOCR_AREA& a, int32_t divisor) {
    const int32_t d = divisor > 0 ? divisor : 1;
    return VUMOOCR_AREA{uint16_t(a.left / d), uint16_t(a.top / d), uint16_t(a.right / d),
                        uint16_t(a.bottom / d)};
}

void occurrenceLines(const EXT_EXTRACT_INFO* extracts, uint32_t count, int32_t kind, int32_t divisor,
                     std::vector<KwLine>& lines) {
    for (uint32_t o = 0; o < count && extracts; ++o) {
        const EXT_EXTRACT_INFO& x = extracts[o];
        KwLine line;
        line.kind = kind;
        line.area = divided(x.area, divisor);
        for (uint32_t s = 0; s < x.num; ++s)
            line.chars.push_back(x.chars ? x.chars[s] : nullptr);
        lines.push_back(std::move(line));
    }
}

int32_t appendCounted(VUMOOCR_LAYOUT_STRUCTURE* result, const std::vector<KwLine>& lines, int32_t* outCount) {
    if (outCount) *outCount = int32_t(lines.size());
    if (lines.empty()) return 0;
    if (!ensureDomain(result)) return kNoMemory;
    return kw_AppendLines(result, lines);
}

struct PageScope {
    VUMOOCR_BITMAP* record = nullptr;
    BITMAPINFO* own = nullptr;
    BITMAPINFO* converted = nullptr;
    ~PageScope() {
        if (record) record->bitmapInfo = own;
        GR_FREE(converted);
    }
};

struct ImageScope {
    BITMAPINFOHEADER* recog = nullptr;
    VUMOOCR_IMAGE text{};
    VUMOOCR_AREA* areas = nullptr;
    ~ImageScope() {
        if (recog) freeDIB(recog);
        GR_FREE(text.bits);
        GR_FREE(text.outAreas);
        GR_FREE(areas);
    }
};

int32_t validate(const VUMOOCR_BITMAP* b, const VUMOOCR_RECOGNIZE_PARAM* p) {
    if (!p) return 0x20002;
    if (b->size < 1 || b->size > 48 || p->size < 1 || p->size > 48) return 0x2000e;
    const VUMOOCR_BITMAP* page = b;
    const int32_t e = kw_CheckKeywordPage(&page, p);
    // The keyword page is colour only; word extraction also reads two-colour pages.
    if (e != 0x20008 || !b->bitmapInfo || !isValidDIB(&b->bitmapInfo->bmiHeader) || b->resolution <= 0)
        return e;
    const uint16_t depth = b->bitmapInfo->bmiHeader.biBitCount;
    if (depth != 1 && depth != 24) return 0x20008;
    return 0;
}

bool binarisersInstalled() {
    return GetProcAddress(nullptr, "Niblack_DeltaG_NoizeRemove_fast") != nullptr &&
           GetProcAddress(nullptr, "FreeBinImg") != nullptr;
}

} // namespace

namespace {

template <typename Def, typename Run>
int32_t recogniseAndExtract(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param, Def* def,
                            Run run) {
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    int32_t e = ext_MakeResult(handle, param, &result, nullptr, 0, 0);
    if (!e) {
        const VUMOOCR_BITMAP& page = **handle;
        e = run(page.resolution, page.area, page.areas, page.areaCount, result, def);
    }
    ext_FreeResult(result);
    return e;
}

} // namespace

extern "C" {

int32_t ext_MakeResult(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                       VUMOOCR_LAYOUT_STRUCTURE** result, const uint16_t* codes, int32_t codeCount,
                       int32_t mode) {
    EXT_vumo_ocr_char3 = 0;
    EXT_vumo_ocr_text3 = 0;
    if (!handle || !*handle || !result) return 0x20002;
    if (!*result) {
        *result = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
        if (!*result) return kNoMemory;
        (*result)->reduction = 1;
    }
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    const int32_t scale = r->reduction ? int32_t(r->reduction) : 1;
    if (!ensureDomain(r)) return kNoMemory;

    VUMOOCR_BITMAP* page = *handle;
    if (!page->bitmapInfo) return 0;

    TEXT_IMAGE_INFO info{};
    ImageScope images;
    PageScope dib;
    const VUMOOCR_IMAGE* text = nullptr;
    int32_t factor = scale;
    if (r->textImage && r->textImageParam) {
        text = r->textImage;
        info.expansion = 1;
        info.geometry = *r->textImageParam;
    } else {
        const uint16_t depth = page->bitmapInfo->bmiHeader.biBitCount;
        if (depth != 1 && depth != 24) {
            BITMAPINFO* full = ConvertToFullColorImage(page->bitmapInfo);
            if (!full) return 0x20001;
            dib.record = page;
            dib.own = page->bitmapInfo;
            dib.converted = full;
            page->bitmapInfo = full;
        }
        if (const int32_t e = validate(page, param)) return e;
        if (page->bitmapInfo->bmiHeader.biBitCount == 24 && !binarisersInstalled()) return 0x20010;

        VUMOOCR_BITMAP local = *page;
        local.size = 48;
        const BITMAPINFOHEADER& h = page->bitmapInfo->bmiHeader;
        const int32_t width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        if (h.biBitCount == 24) {
            factor = page->resolution <= 200 ? 1 : (page->resolution <= 400 ? 2 : 3);
            local.resolution = page->resolution / factor;
        }
        // The caller's rectangles stay as they are: the reduced ones live in a copy.
        if (factor > 1) {
            reduceArea(&local.area, factor, width, height);
            if (page->areaCount > 0) {
                images.areas =
                    static_cast<VUMOOCR_AREA*>(GR_CALLOC(size_t(page->areaCount), sizeof(VUMOOCR_AREA)));
                if (!images.areas) return kNoMemory;
                for (int16_t i = 0; i < page->areaCount; ++i) {
                    images.areas[i] = page->areas[i];
                    reduceArea(&images.areas[i], factor, width, height);
                }
                local.areas = images.areas;
            }
        }
        images.recog = extractRecogImage(&page->bitmapInfo->bmiHeader, factor);
        if (!images.recog) return kNoMemory;
        if (int32_t e = convertToTextBinaryImage(&local, images.recog, &images.text, &info))
            return e | 0x60000;
        text = &images.text;
    }

    // The recogniser moves the image's area while it reads; it works on a copy of the record.
    VUMOOCR_IMAGE work = *text;
    if (r->charCount == 0) {
        int32_t e = OcrCharacter(&work, param, &info, r, factor, codes, codeCount, mode);
        if (!e) e = ext_DeleteEquivalentCharacter(r);
        return e;
    }
    VUMOOCR_LAYOUT_STRUCTURE* added =
        static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
    if (!added) return kNoMemory;
    int32_t e = OcrCharacter(&work, param, &info, added, factor, codes, codeCount, mode);
    if (!e) e = ext_DeleteDuplicateCharacter(result, &added, codeCount);
    if (!e) e = ext_DeleteEquivalentCharacter(added);
    tagCharColor** merged = nullptr;
    uint32_t mergedCount = 0;
    if (!e) e = ext_AddOcrCharacter(result, &added, &merged, &mergedCount);
    if (!e) {
        for (uint32_t i = r->charCount; i < mergedCount; ++i)
            if (merged[i]) merged[i]->row = nullptr;
        GR_FREE(r->chars);
        r->chars = merged;
        r->charCount = mergedCount;
        GR_FREE(added->chars);
        added->chars = nullptr;
        added->charCount = 0;
    }
    ext_FreeResult(added);
    return e;
}

int32_t ext_BinarisersBound(void) {
    return binarisersInstalled() ? 1 : 0;
}

int32_t ext_MakeResultUsable(VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!result) return 0x20002;
    if (!*result) {
        *result = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
        if (!*result) return kNoMemory;
        (*result)->reduction = 1;
    }
    return ensureDomain(*result) ? 0 : kNoMemory;
}

int32_t vumo_ocr_ext_MakeResult(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                VUMOOCR_LAYOUT_STRUCTURE** result, const uint16_t* codes, int32_t codeCount,
                                int32_t mode) {
    return ext_MakeResult(handle, param, result, codes, codeCount, mode);
}

int32_t recog_extract_item(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                           EXT_ITEM_DEF* item) {
    return recogniseAndExtract(handle, param, item, extract_item);
}

int32_t recog_extract_data(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                           EXT_DATA_DEF* data) {
    return recogniseAndExtract(handle, param, data, extract_data);
}

int32_t vumo_ocr_recog_extract_item(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                    EXT_ITEM_DEF* item) {
    return recog_extract_item(handle, param, item);
}

int32_t vumo_ocr_recog_extract_data(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                    EXT_DATA_DEF* data) {
    return recog_extract_data(handle, param, data);
}

int32_t ext_MakeBinImage(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_IMAGE** image,
                         TEXT_IMAGE_INFO** info, int32_t* factor) {
    if (factor) *factor = 1;
    if (!image || !info) return 0x20002;
    *image = static_cast<VUMOOCR_IMAGE*>(GR_CALLOC(1, sizeof(VUMOOCR_IMAGE)));
    *info = *image ? static_cast<TEXT_IMAGE_INFO*>(GR_CALLOC(1, sizeof(TEXT_IMAGE_INFO))) : nullptr;
    if (!*info) {
        GR_FREE(*image);
        *image = nullptr;
        return kNoMemory;
    }
    if (!handle || !*handle) return 0x20002;
    VUMOOCR_BITMAP* page = *handle;
    PageScope dib;
    if (!param) return 0x20002;
    if (!page->bitmapInfo)
        return page->size < 1 || page->size > 48 || param->size < 1 || param->size > 48 ? 0x2000e : 0x20008;
    const uint16_t depth = page->bitmapInfo->bmiHeader.biBitCount;
    if (depth != 1 && depth != 24) {
        BITMAPINFO* full = ConvertToFullColorImage(page->bitmapInfo);
        if (!full) return 0x20008;
        dib.record = page;
        dib.own = page->bitmapInfo;
        dib.converted = full;
        page->bitmapInfo = full;
    }
    if (const int32_t e = validate(page, param)) return e;
    if (page->bitmapInfo->bmiHeader.biBitCount == 24 && !binarisersInstalled()) return 0x20010;
    VUMOOCR_BITMAP local = *page;
    local.size = 48;
    ImageScope images;
    int32_t n = 1;
    if (page->bitmapInfo->bmiHeader.biBitCount == 24) {
        if (kw_ReduceKeywordPage(page, &local, &n)) return kNoMemory;
        images.areas = local.areas;
        local.size = 48;
        if (factor) *factor = n;
    }
    images.recog = extractRecogImage(&page->bitmapInfo->bmiHeader, n);
    if (!images.recog) return kNoMemory;
    if (int32_t e = convertToTextBinaryImage(&local, images.recog, &images.text, *info)) return e | 0x60000;
    const BITMAPINFO* own = dib.record ? dib.own : page->bitmapInfo;
    if (int32_t e = ExtractTextPatternImage(own, page->resolution, &images.text, *info, *image))
        return e | 0x60000;
    return 0;
}

int32_t ext_AddRow(VUMOOCR_LAYOUT_STRUCTURE* result, uint32_t first) {
    if (!result) return 0;
    std::vector<std::vector<tagCharColor*>> received(result->rowCount);
    for (uint32_t i = first; i < result->charCount; ++i) {
        tagCharColor* c = result->chars[i];
        if (!c) continue;
        if (ext_CheckJapaneseCode(c->code) && ext_CheckJapaneseCode(c->moreCands[0].code)) continue;
        const VUMOOCR_AREA& a = c->imageArea;
        int32_t chosen = -1;
        int64_t chosenArea = 0;
        for (uint32_t k = 0; k < result->rowCount; ++k) {
            const tagRowColor* row = result->rows[k];
            if (!row) continue;
            const VUMOOCR_AREA& b = row->area;
            if (!(a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top)) continue;
            const VUMOOCR_AREA x{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                                 std::min(a.bottom, b.bottom)};
            if (2 * inclusiveArea(x) <= inclusiveArea(a)) continue;
            const int64_t area = inclusiveArea(b);
            if (chosen < 0 || area > chosenArea) {
                chosen = int32_t(k);
                chosenArea = area;
            }
        }
        if (chosen < 0) continue;
        c->row = result->rows[chosen];
        received[size_t(chosen)].push_back(c);
    }
    for (uint32_t k = 0; k < result->rowCount; ++k) {
        if (received[k].empty()) continue;
        tagRowColor* row = result->rows[k];
        auto* chars = static_cast<tagCharColor**>(
            GR_CALLOC(size_t(row->charCount) + received[k].size(), sizeof(tagCharColor*)));
        if (!chars) return kNoMemory;
        for (uint32_t i = 0; i < row->charCount; ++i)
            chars[i] = row->chars[i];
        for (size_t i = 0; i < received[k].size(); ++i)
            chars[row->charCount + i] = received[k][i];
        GR_FREE(row->chars);
        row->chars = chars;
        row->charCount += uint32_t(received[k].size());
    }
    return 0;
}

int32_t ext_SetItemResult(const EXT_ITEM_DEF* items, int32_t count, int32_t divisor,
                          VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* outCount) {
    std::vector<KwLine> lines;
    for (int32_t i = 0; i < count && items; ++i)
        occurrenceLines(items[i].extracts, items[i].extractCount, 8, divisor, lines);
    return appendCounted(result, lines, outCount);
}

int32_t ext_SetDataResult(const EXT_DATA_DEF* datas, int32_t count, int32_t divisor,
                          VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* outCount) {
    std::vector<KwLine> lines;
    for (int32_t i = 0; i < count && datas; ++i)
        occurrenceLines(datas[i].extracts, datas[i].extractCount, 9, divisor, lines);
    return appendCounted(result, lines, outCount);
}

int32_t ext_SetCharResult(int32_t divisor, VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* outCount) {
    std::vector<KwLine> lines;
    for (uint32_t i = 0; i < result->charCount; ++i) {
        KwLine line;
        line.kind = -10;
        line.area = divided(result->chars[i]->imageArea, divisor);
        line.chars.push_back(nullptr);
        lines.push_back(std::move(line));
    }
    return appendCounted(result, lines, outCount);
}

int32_t ext_CheckDistance(VUMOOCR_LAYOUT_STRUCTURE* result, uint32_t first, int32_t limit) {
    for (uint32_t i = first; result && i < result->charCount; ++i) {
        tagCharColor* c = result->chars[i];
        if (!c) continue;
        if (int32_t(c->real) > limit) c->code = 0;
        for (VUMOOCR_CAND& k : c->moreCands)
            if (int32_t(k.distance) > limit) k.code = 0;
    }
    return 0;
}

} // extern "C"
