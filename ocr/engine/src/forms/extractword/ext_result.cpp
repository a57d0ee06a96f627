// Extraction results: the characters of a page area recognised into a page layout (first
// recognition or re-recognition without duplicates), rows for added characters, the item, data
// and character lines handed on to callers, and the candidate distance filter.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "api/Results.h"
#include "colour/recognize/ColourUtil.h"
#include "colour/recognize/LayoutRecognition.h"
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

// Turns a page into a layout result and hands the result's lines on. A page is checked, widened to
// 24 bits if its depth is neither 1 nor 24, reduced, binarised and recognised; new characters are
// then stored in or merged into the result. Three coordinate scales meet here: the page, the
// reduced page and the expanded binary image, and rectangles are converted on the way back. The
// result owns its characters, rows, lines and cells, while lines and rows borrow character
// pointers. The scope types restore the caller's page record and free working images on each
// return.
constexpr int32_t kNoMemory = 0x10001;

// Both edges belong to the rectangle, so 10 to 19 is 10 wide. The sum is done in 64 bits because
// 65536 by 65536 no longer fits in 32.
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
    // An existing cell list may still have an empty first slot. The root borrows that cell; the
    // cell list is what frees it.
    if (!r->cells[0]) {
        r->cells[0] = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
        if (!r->cells[0]) return false;
        if (r->cellCount == 0) r->cellCount = 1;
    }
    r->root = r->cells[0];
    return true;
}

// A divisor of 0 or less counts as 1. Each edge is rounded down: 205 by 2 gives 102.
VUMOOCR_AREA divided(const VUMOOCR_AREA& a, int32_t divisor) {
    const int32_t d = divisor > 0 ? divisor : 1;
    return VUMOOCR_AREA{uint16_t(a.left / d), uint16_t(a.top / d), uint16_t(a.right / d),
                        uint16_t(a.bottom / d)};
}

// Makes one line per occurrence. Empty character slots are passed on as null so that the positions
// within the keyword stay the same.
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

// The count is set before appending, so it tells how many lines were meant even if kw_AppendLines
// fails. Without lines the result is left as it is, and no cell is made for it.
int32_t appendCounted(VUMOOCR_LAYOUT_STRUCTURE* result, const std::vector<KwLine>& lines, int32_t* outCount) {
    if (outCount) *outCount = int32_t(lines.size());
    if (lines.empty()) return 0;
    if (!ensureDomain(result)) return kNoMemory;
    return kw_AppendLines(result, lines);
}

// Puts the caller's own DIB back into the page record and frees the widened one. It must therefore
// live as long as anything reads the page through the record.
struct PageScope {
    VUMOOCR_BITMAP* record = nullptr;
    BITMAPINFO* own = nullptr;
    BITMAPINFO* converted = nullptr;
    ~PageScope() {
        if (record) record->bitmapInfo = own;
        GR_FREE(converted);
    }
};

// Frees the working images and the reduced rectangle list when the calling function ends,
// whichever return it takes.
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
    // Tested before the page itself, so a bad record size is reported as 0x2000e even when the DIB
    // is bad as well.
    if (b->size < 1 || b->size > 48 || p->size < 1 || p->size > 48) return 0x2000e;
    const VUMOOCR_BITMAP* page = b;
    // Any answer but 0x20008 is final, success included. With 0x20008 the DIB is looked at again,
    // and a valid one of depth 1 or 24 with a positive resolution is accepted after all.
    const int32_t e = kw_CheckKeywordPage(&page, p);
    // The keyword page is colour only; word extraction also reads two-colour pages.
    if (e != 0x20008 || !b->bitmapInfo || !isValidDIB(&b->bitmapInfo->bmiHeader) || b->resolution <= 0)
        return e;
    const uint16_t depth = b->bitmapInfo->bmiHeader.biBitCount;
    if (depth != 1 && depth != 24) return 0x20008;
    return 0;
}

// Tells whether both functions can be found by name. Just the 24-bit path asks for them; a
// two-colour page goes on without them.
bool binarisersInstalled() {
    return GetProcAddress(nullptr, "Niblack_DeltaG_NoizeRemove_fast") != nullptr &&
           GetProcAddress(nullptr, "FreeBinImg") != nullptr;
}

// The page checks of the text-block and binary-image makers: those of ext_MakeResult, except that
// a record without DIB and a failed widening fail the DIB check. A page of another depth is widened
// to 24 bits and put into the record until dib goes.
int32_t preparePage(VUMOOCR_BITMAP* page, const VUMOOCR_RECOGNIZE_PARAM* param, PageScope& dib) {
    if (!param) return 0x20002;
    // The size test is repeated here because validate is not reached: a bad size still wins with
    // 0x2000e over the DIB error 0x20008.
    if (!page->bitmapInfo)
        return page->size < 1 || page->size > 48 || param->size < 1 || param->size > 48 ? 0x2000e : 0x20008;
    const uint16_t depth = page->bitmapInfo->bmiHeader.biBitCount;
    if (depth != 1 && depth != 24) {
        BITMAPINFO* full = ConvertToFullColorImage(page->bitmapInfo);
        if (!full)
            return page->size < 1 || page->size > 48 || param->size < 1 || param->size > 48 ? 0x2000e
                                                                                            : 0x20008;
        // The scope is the caller's, so the widened DIB stays in the record after this function
        // returns, and also gets undone if validate refuses the page.
        dib.record = page;
        dib.own = page->bitmapInfo;
        dib.converted = full;
        page->bitmapInfo = full;
    }
    if (const int32_t e = validate(page, param)) return e;
    if (page->bitmapInfo->bmiHeader.biBitCount == 24 && !binarisersInstalled()) return 0x20010;
    return 0;
}

// The reduction of a colour page for recognition: 1 up to 200 dpi, 2 up to 400, else 3.
int32_t colourReduction(int32_t resolution) {
    return resolution <= 200 ? 1 : (resolution <= 400 ? 2 : 3);
}

// The page record reduced by factor into local: resolution, area and exclusions (a copy in areas).
bool reduceLocal(const VUMOOCR_BITMAP* page, int32_t factor, VUMOOCR_BITMAP& local, VUMOOCR_AREA*& areas) {
    // A page of 300 dpi with factor 2 is treated as 150 dpi. With factor 1 nothing else in local
    // changes, and it goes on sharing the page's rectangles.
    local.resolution = page->resolution / factor;
    if (factor <= 1) return true;
    const BITMAPINFOHEADER& h = page->bitmapInfo->bmiHeader;
    // A negative height marks a DIB stored top row first; its size is the absolute value.
    const int32_t width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    reduceArea(&local.area, factor, width, height);
    if (page->areaCount <= 0) return true;
    areas = static_cast<VUMOOCR_AREA*>(GR_CALLOC(size_t(page->areaCount), sizeof(VUMOOCR_AREA)));
    // False means that memory ran out and nothing else. The list stays with the caller's scope,
    // which frees it.
    if (!areas) return false;
    for (int16_t i = 0; i < page->areaCount; ++i) {
        areas[i] = page->areas[i];
        reduceArea(&areas[i], factor, width, height);
    }
    local.areas = areas;
    return true;
}

} // namespace

namespace {

// Recognises the page into a temporary result, runs one search on it and frees the result on
// success and on failure; what remains is what the search stored in def.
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

// Recognises a page area into the result. An empty result takes the characters directly; one that
// has characters gets the newly found ones merged in without duplicates. A result made here stays
// with the caller even when an error follows, so it is to be released with ext_FreeResult in both
// cases.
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
    // Done before the DIB is looked at: a page without one returns 0 with an empty result that can
    // still take lines.
    if (!ensureDomain(r)) return kNoMemory;

    VUMOOCR_BITMAP* page = *handle;
    if (!page->bitmapInfo) return 0;

    TEXT_IMAGE_INFO info{};
    ImageScope images;
    PageScope dib;
    const VUMOOCR_IMAGE* text = nullptr;
    int32_t factor = scale;
    // A result that kept its binary image, as ext_Segment4Text leaves it, is read from that image
    // again. Page checks, widening and binarisation are skipped, and factor stays the reduction
    // stored in the result.
    if (r->textImage && r->textImageParam) {
        text = r->textImage;
        info.geometry = *r->textImageParam;
        info.expansion = info.geometry.expand > 0 ? uint32_t(info.geometry.expand) : 1;
    } else {
        const uint16_t depth = page->bitmapInfo->bmiHeader.biBitCount;
        if (depth != 1 && depth != 24) {
            BITMAPINFO* full = ConvertToFullColorImage(page->bitmapInfo);
            // A failed widening is reported as 0x20001 here, where preparePage gives 0x20008 for
            // it.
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
        // The caller's rectangles stay as they are: the reduced ones live in a copy.
        if (page->bitmapInfo->bmiHeader.biBitCount == 24) {
            // For a colour page the factor comes from the resolution and replaces the result's
            // reduction: 300 dpi gives 2. A two-colour page keeps the reduction from the result.
            factor = colourReduction(page->resolution);
            if (!reduceLocal(page, factor, local, images.areas)) return kNoMemory;
        } else if (factor > 1 && !reduceLocal(page, factor, local, images.areas)) {
            return kNoMemory;
        }
        // reduceLocal has divided the resolution too; a two-colour page goes to the binariser with
        // its full resolution and just the rectangles reduced.
        if (page->bitmapInfo->bmiHeader.biBitCount != 24) local.resolution = page->resolution;
        images.recog = extractRecogImage(&page->bitmapInfo->bmiHeader, factor);
        if (!images.recog) return kNoMemory;
        // The added bits 0x60000 mark a code as coming from the binary-image step.
        if (int32_t e = convertToTextBinaryImage(&local, images.recog, &images.text, &info))
            return e | 0x60000;
        text = &images.text;
    }

    // The recogniser moves the image's area while it reads; it works on a copy of the record.
    VUMOOCR_IMAGE work = *text;
    // First recognition: nothing to compare with, so characters go straight into the result and
    // are just cleared of equivalents among themselves.
    if (r->charCount == 0) {
        int32_t e = OcrCharacter(&work, param, &info, r, factor, codes, codeCount, mode);
        if (!e) e = ext_DeleteEquivalentCharacter(r);
        return e;
    }
    VUMOOCR_LAYOUT_STRUCTURE* added =
        static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
    if (!added) return kNoMemory;
    int32_t e = OcrCharacter(&work, param, &info, added, factor, codes, codeCount, mode);
    // The order matters: first the new characters already in the result are dropped, then
    // equivalents among the rest, and the merged list is built from what is left.
    if (!e) e = ext_DeleteDuplicateCharacter(result, &added, codeCount);
    if (!e) e = ext_DeleteEquivalentCharacter(added);
    tagCharColor** merged = nullptr;
    uint32_t mergedCount = 0;
    if (!e) e = ext_AddOcrCharacter(result, &added, &merged, &mergedCount);
    if (!e) {
        // The merged list holds the old characters first and the new ones from the old count on.
        // Their row pointers would lead into added, which is freed below; ext_AddRow can give them
        // rows of the result later.
        for (uint32_t i = r->charCount; i < mergedCount; ++i)
            if (merged[i]) merged[i]->row = nullptr;
        // Just the old pointer array goes; its characters live on in merged.
        GR_FREE(r->chars);
        r->chars = merged;
        r->charCount = mergedCount;
        // The new characters now belong to the result. Emptying the list keeps ext_FreeResult from
        // freeing them along with added.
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

// Makes sure there is a result with a root cell, creating what is lacking and leaving existing
// content alone.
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

// Makes the binary image of a page and its text-pattern image. The two output records are
// allocated before the page is checked, so after most errors they are set and still have to be
// released by the caller; when their own allocation fails both are null.
int32_t ext_MakeBinImage(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_IMAGE** image,
                         TEXT_IMAGE_INFO** info, int32_t* factor) {
    if (factor) *factor = 1;
    if (!image || !info) return 0x20002;
    *image = static_cast<VUMOOCR_IMAGE*>(GR_CALLOC(1, sizeof(VUMOOCR_IMAGE)));
    *info = *image ? static_cast<TEXT_IMAGE_INFO*>(GR_CALLOC(1, sizeof(TEXT_IMAGE_INFO))) : nullptr;
    // info is allocated just when image was, so this one test covers both allocations.
    if (!*info) {
        GR_FREE(*image);
        *image = nullptr;
        return kNoMemory;
    }
    if (!handle || !*handle) return 0x20002;
    VUMOOCR_BITMAP* page = *handle;
    PageScope dib;
    if (const int32_t e = preparePage(page, param, dib)) return e;
    VUMOOCR_BITMAP local = *page;
    local.size = 48;
    ImageScope images;
    int32_t n = 1;
    if (page->bitmapInfo->bmiHeader.biBitCount == 24) {
        if (kw_ReduceKeywordPage(page, &local, &n)) return kNoMemory;
        // Hands the rectangle list of the reduced record to the scope, which frees it on return.
        images.areas = local.areas;
        local.size = 48;
        if (factor) *factor = n;
    }
    images.recog = extractRecogImage(&page->bitmapInfo->bmiHeader, n);
    if (!images.recog) return kNoMemory;
    if (int32_t e = convertToTextBinaryImage(&local, images.recog, &images.text, *info)) return e | 0x60000;
    // While dib is active the record shows the widened DIB. The pattern image is made from the
    // caller's original one, at the page's own resolution.
    const BITMAPINFO* own = dib.record ? dib.own : page->bitmapInfo;
    if (int32_t e = ExtractTextPatternImage(own, page->resolution, &images.text, *info, *image))
        return e | 0x60000;
    return 0;
}

// Gives characters from index first on a row of the result. Rows are chosen for all of them first
// and the row arrays grown afterwards, so each array is reallocated at most once. Characters that
// fit no row keep the row pointer they had.
int32_t ext_AddRow(VUMOOCR_LAYOUT_STRUCTURE* result, uint32_t first) {
    if (!result) return 0;
    std::vector<std::vector<tagCharColor*>> received(result->rowCount);
    for (uint32_t i = first; i < result->charCount; ++i) {
        tagCharColor* c = result->chars[i];
        if (!c) continue;
        // Skipped when ext_CheckJapaneseCode accepts both the code and the first further
        // candidate; one of the two failing is enough for the character to be placed.
        if (ext_CheckJapaneseCode(c->code) && ext_CheckJapaneseCode(c->moreCands[0].code)) continue;
        const VUMOOCR_AREA& a = c->imageArea;
        int32_t chosen = -1;
        int64_t chosenArea = 0;
        for (uint32_t k = 0; k < result->rowCount; ++k) {
            const tagRowColor* row = result->rows[k];
            if (!row) continue;
            const VUMOOCR_AREA& b = row->area;
            // Strict comparison: rectangles that merely share an edge coordinate do not meet.
            if (!(a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top)) continue;
            const VUMOOCR_AREA x{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                                 std::min(a.bottom, b.bottom)};
            // More than half of the character must lie in the row. For a character of 10 by 10, an
            // overlap of 5 columns gives 2 * 50 = 100 and is refused; 6 columns give 120 and pass.
            if (2 * inclusiveArea(x) <= inclusiveArea(a)) continue;
            const int64_t area = inclusiveArea(b);
            // Among several rows the largest wins, and on a tie the one that comes first.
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
        // The old array is kept until the longer one exists. Existing members stay in front and
        // the new ones follow in page-list order.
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

// Appends one line of kind 8 per occurrence, with areas divided by divisor. outCount may be null;
// ext_SetTupleResult adds it to the data count to know how many lines to hand to
// SetResultRootDomain.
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

// One line of kind -10 per character, with a single empty slot: it carries the rectangle but no
// link to the character. Each slot of the result's character list must be filled.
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

// Blanks codes whose distance lies above limit; a distance equal to limit stays. The character and
// its further candidates are judged separately, and no slot is removed, so indices stay valid. A
// null result is accepted.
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

// ---- Text-block recognition ----------------------------------------------------------------

namespace {

// The recognition parameters as the layout recogniser reads them.
COLOUR_LAYOUT_PARAM layoutParam(const VUMOOCR_RECOGNIZE_PARAM* p) {
    // Starts from zero, so without recognition parameters just the size is filled in and the other
    // options stay 0.
    COLOUR_LAYOUT_PARAM c{};
    c.size = int32_t(sizeof c);
    if (!p) return c;
    c.char_flags = p->dictionaryType;
    c.orientation = p->mode;
    c.percentage = int32_t(p->percentage);
    c.layout_flags = p->flags;
    c.progress = p->progress;
    return c;
}

// The characters of a recognised layout copied behind the result's own, and its rows copied with
// the copies; nothing changes when memory runs out (0x10001).
int32_t adoptLayout(const VUMOOCR_LAYOUT_STRUCTURE& layout, VUMOOCR_LAYOUT_STRUCTURE* r) {
    // The copies are first-recognition characters: they belong to the result's first line.
    if (!r->domains) {
        r->domains = static_cast<tagDomainColor**>(GR_CALLOC(1, sizeof(tagDomainColor*)));
        if (!r->domains) return 0x10001;
    }
    if (!r->domains[0]) {
        r->domains[0] = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
        if (!r->domains[0]) return 0x10001;
        r->domains[0]->owner = r->root;
    }
    if (r->domainCount == 0) r->domainCount = 1;
    tagDomainColor* const line = r->domains[0];
    // Maps each source character to its copy, so that the rows below can be rebuilt with pointers
    // to the copies.
    std::map<const tagCharColor*, tagCharColor*> copies;
    std::vector<tagCharColor*> chars;
    std::vector<tagRowColor*> rows;
    bool ok = true;
    for (uint32_t i = 0; ok && i < layout.charCount; ++i) {
        const tagCharColor* c = layout.chars[i];
        // End marks and empty slots get no copy. They are then missing from the map, and the rows
        // leave them out as well.
        if (!c || c->code == VUMOOCR_CODE_LAYOUT_END) continue;
        auto* copy = static_cast<tagCharColor*>(GR_MALLOC(sizeof(tagCharColor)));
        if (!(ok = copy != nullptr)) break;
        *copy = *c;
        copy->owner = line;
        // The source pointer leads into the layout that the caller frees afterwards. It stays null
        // unless a copied row takes the character in below.
        copy->row = nullptr;
        copy->charColor = COLOR_REF{};
        copy->backColor = COLOR_REF{};
        chars.push_back(copy);
        copies[c] = copy;
    }
    for (uint32_t i = 0; ok && i < layout.rowCount; ++i) {
        const tagRowColor* row = layout.rows[i];
        if (!row) continue;
        auto* copy = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
        // Sized for the full source row; charCount then counts just the members that have copies.
        // A row of ten with one end mark gets nine.
        auto** members =
            static_cast<tagCharColor**>(GR_CALLOC(size_t(row->charCount) + 1, sizeof(tagCharColor*)));
        if (!(ok = copy && members)) {
            GR_FREE(copy);
            GR_FREE(members);
            break;
        }
        copy->orientation = row->orientation;
        copy->area = row->area;
        copy->charSize = row->charSize;
        for (uint32_t k = 0; k < row->charCount; ++k) {
            const auto it = copies.find(row->chars[k]);
            if (it == copies.end()) continue;
            members[copy->charCount++] = it->second;
            it->second->row = copy;
        }
        copy->chars = members;
        rows.push_back(copy);
    }
    // Both new arrays are obtained before the result's own are touched. The extra element keeps
    // the request above zero when there is nothing to store.
    auto** charArray = ok ? static_cast<tagCharColor**>(
                                GR_CALLOC(size_t(r->charCount) + chars.size() + 1, sizeof(tagCharColor*)))
                          : nullptr;
    auto** rowArray = charArray ? static_cast<tagRowColor**>(
                                      GR_CALLOC(size_t(r->rowCount) + rows.size() + 1, sizeof(tagRowColor*)))
                                : nullptr;
    // Each allocation is tried just when the previous steps worked, so a null rowArray stands for
    // a failure at any point above.
    if (!rowArray) {
        for (tagCharColor* c : chars)
            GR_FREE(c);
        for (tagRowColor* w : rows) {
            GR_FREE(w->chars);
            GR_FREE(w);
        }
        GR_FREE(charArray);
        return 0x10001;
    }
    // From here on nothing can fail. Old entries keep their indices, copies follow behind them,
    // and the pointer arrays are swapped.
    std::copy(r->chars, r->chars + r->charCount, charArray);
    std::copy(chars.begin(), chars.end(), charArray + r->charCount);
    std::copy(r->rows, r->rows + r->rowCount, rowArray);
    std::copy(rows.begin(), rows.end(), rowArray + r->rowCount);
    GR_FREE(r->chars);
    GR_FREE(r->rows);
    r->chars = charArray;
    r->charCount += uint32_t(chars.size());
    r->rows = rowArray;
    r->rowCount += uint32_t(rows.size());
    return 0;
}

// The characters of the result: every line, row and character rectangle multiplied by n.
void scaleResult(VUMOOCR_LAYOUT_STRUCTURE* r, int32_t n) {
    // Multiplies the coordinates themselves: 10 to 19 with n = 2 becomes 20 to 38. The products
    // are stored in 16 bits, so they must not pass 65535.
    const auto times = [n](VUMOOCR_AREA& a) {
        a.left = uint16_t(a.left * n);
        a.top = uint16_t(a.top * n);
        a.right = uint16_t(a.right * n);
        a.bottom = uint16_t(a.bottom * n);
    };
    for (uint32_t i = 0; i < r->domainCount; ++i)
        if (r->domains[i]) times(r->domains[i]->area);
    for (uint32_t i = 0; i < r->rowCount; ++i)
        if (r->rows[i]) times(r->rows[i]->area);
    for (uint32_t i = 0; i < r->charCount; ++i)
        if (r->chars[i]) {
            times(r->chars[i]->imageArea);
            times(r->chars[i]->recogArea);
        }
}

// Lines and rows still hold the old pointers afterwards; they must be replaced or freed without
// being followed, as ext_FreeResult does.
void releaseChars(VUMOOCR_LAYOUT_STRUCTURE* r) {
    for (uint32_t i = 0; i < r->charCount && r->chars; ++i)
        GR_FREE(r->chars[i]);
    GR_FREE(r->chars);
    r->chars = nullptr;
    r->charCount = 0;
}

// The fourth 32-bit field of the parameter record: the table depth handed to the segmentation.
int32_t segmentationDepth(const VUMOOCR_RECOGNIZE_PARAM* p) {
    int32_t v = 0;
    // Copies bytes 12 to 15 of the record instead of reading through a cast pointer, so neither
    // alignment nor the declared field type matters.
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(p) + 12, sizeof v);
    return v;
}

// A result with a current domain and an empty first line, as the text-block recogniser expects.
bool ensureFirstLine(VUMOOCR_LAYOUT_STRUCTURE* r) {
    // The cell comes first because the new line takes the root as its owner.
    if (!ensureDomain(r)) return false;
    if (!r->domains) {
        r->domains = static_cast<tagDomainColor**>(GR_CALLOC(1, sizeof(tagDomainColor*)));
        if (!r->domains) return false;
    }
    if (!r->domains[0]) {
        r->domains[0] = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
        if (!r->domains[0]) return false;
        r->domains[0]->owner = r->root;
    }
    if (r->domainCount == 0) r->domainCount = 1;
    return true;
}

} // namespace

extern "C" {

// Recognises each region as a text block. One line per region is added behind the existing lines,
// while the result's character and row lists are replaced by those of the new lines. m is the
// expansion of the image, by which rectangles are divided. No regions means nothing to do, and the
// result stays as it is.
int32_t ext_ocr_text(VUMOOCR_IMAGE* image, const LB* regions, int32_t count,
                     const VUMOOCR_RECOGNIZE_PARAM* param, int32_t m, VUMOOCR_LAYOUT_STRUCTURE* result,
                     const uint16_t* codes, int32_t codeCount) {
    if (!image || !param || !result || count < 0 || (count > 0 && !regions)) return 0x20002;
    if (count == 0) return 0;
    const int32_t e = m > 0 ? m : 1;
    // New lines, one per region, behind the result's own.
    auto** domains = static_cast<tagDomainColor**>(
        GR_CALLOC(size_t(result->domainCount) + size_t(count), sizeof(tagDomainColor*)));
    if (!domains) return kNoMemory;
    for (int32_t k = 0; k < count; ++k) {
        domains[result->domainCount + uint32_t(k)] =
            static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
        if (!domains[result->domainCount + uint32_t(k)]) {
            // Undoes just the lines made in this call. The result has not been changed yet, so it
            // stays whole.
            for (int32_t j = 0; j < k; ++j)
                GR_FREE(domains[result->domainCount + uint32_t(j)]);
            GR_FREE(domains);
            return kNoMemory;
        }
    }
    const uint32_t first = result->domainCount;
    for (uint32_t i = 0; i < first; ++i)
        domains[i] = result->domains[i];
    GR_FREE(result->domains);
    // The line records moved over as pointers; from here the result owns the new lines, and later
    // failures leave them in place, possibly empty.
    result->domains = domains;
    result->domainCount = first + uint32_t(count);

    const VUMOOCR_PARAM settings = kw_RecogniserParam(param);
    const VUMOOCR_AREA saved = image->area;
    int32_t error = 0;
    for (int32_t k = 0; k < count && !error; ++k) {
        tagDomainColor* line = domains[first + uint32_t(k)];
        const LB& g = regions[k];
        line->owner = result->root;
        // The line gets the region in unexpanded coordinates, while the recogniser below needs it
        // as it lies on the image: with e = 2 an xs of 300 is stored as 150.
        line->area =
            VUMOOCR_AREA{uint16_t(g.xs / e), uint16_t(g.ys / e), uint16_t(g.xe / e), uint16_t(g.ye / e)};
        image->area = VUMOOCR_AREA{g.xs, g.ys, g.xe, g.ye};
        VUMOOCR_RESULT_SIZE size{};
        // Counts the recogniser calls; ext_MakeResult and ext_Segment4Text set the counter back to
        // 0 at their start.
        ++EXT_vumo_ocr_text3;
        if ((vumo_ocr_text3(&size, codes, uint16_t(std::max(codeCount, 0)), *image, settings) & 0xFFFF) != 0)
            continue; // the region stays empty
        VUMOOCR_RESULT got{};
        // Recognition first reports the sizes, then buffers of that size are allocated, and then
        // vumo_ocr_result fills them; the order cannot be changed.
        if (!AllocResultBuffer(&size, &got)) {
            error = kNoMemory;
            break;
        }
        if (uint32_t f = vumo_ocr_result(&got)) {
            error = int32_t(f);
        } else if (int w = setCharResult(line, got.charCount, got.chars, e)) {
            // Bit 0x10000 marks a code that comes from storing the characters, as opposed to one
            // from the recogniser.
            error = w | 0x10000;
        }
        // Reached after errors of reading or storing too, so the buffers are freed for each region
        // that got them.
        Free_Recog_Result(&got, nullptr);
    }
    // The area was moved from region to region; the caller gets its image record back as it was,
    // also after an error.
    image->area = saved;
    // The result's characters and rows: those of the new lines, line after line.
    std::vector<tagCharColor*> chars;
    std::vector<tagRowColor*> rows;
    // Lists the new lines' characters and rows in line order. Both the line and the result then
    // point to the same records, and the result's lists are the ones that free them.
    for (uint32_t i = first; i < result->domainCount; ++i) {
        const tagDomainColor* d = result->domains[i];
        chars.insert(chars.end(), d->chars, d->chars + d->charCount);
        rows.insert(rows.end(), d->rows, d->rows + d->rowCount);
    }
    auto* charArray = static_cast<tagCharColor**>(GR_CALLOC(chars.size() + 1, sizeof(tagCharColor*)));
    auto* rowArray = static_cast<tagRowColor**>(GR_CALLOC(rows.size() + 1, sizeof(tagRowColor*)));
    if (!charArray || !rowArray) {
        GR_FREE(charArray);
        GR_FREE(rowArray);
        // The lines keep their characters and rows: hand them to the result one by one is not
        // possible without memory, so they are released here with the lines' own arrays.
        for (uint32_t i = first; i < result->domainCount; ++i) {
            tagDomainColor* d = result->domains[i];
            for (uint32_t c = 0; c < d->charCount; ++c)
                GR_FREE(d->chars[c]);
            for (uint32_t w = 0; w < d->rowCount; ++w) {
                GR_FREE(d->rows[w]->chars);
                GR_FREE(d->rows[w]);
            }
            GR_FREE(d->chars);
            GR_FREE(d->rows);
            d->chars = nullptr;
            d->rows = nullptr;
            d->charCount = d->rowCount = 0;
        }
        return kNoMemory;
    }
    std::copy(chars.begin(), chars.end(), charArray);
    std::copy(rows.begin(), rows.end(), rowArray);
    // The old characters and rows go just now, when the new lists are certain to exist.
    releaseChars(result);
    for (uint32_t i = 0; i < result->rowCount && result->rows; ++i)
        if (result->rows[i]) {
            GR_FREE(result->rows[i]->chars);
            GR_FREE(result->rows[i]);
        }
    GR_FREE(result->rows);
    result->chars = charArray;
    result->charCount = uint32_t(chars.size());
    result->rows = rowArray;
    result->rowCount = uint32_t(rows.size());
    // After a failure in some region the characters of the regions before it are already in the
    // result; ext_OcrCharacter4 reacts by releasing them.
    return error;
}

// Splits the binary image into regions, recognises the text ones and brings the rectangles back to
// page scale. Mode 0 reads each text region by itself; any other mode reads one rectangle around
// all of them. An image without text regions returns 0 with the result unchanged.
int32_t ext_OcrCharacter4(int32_t mode, VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                          const TEXT_IMAGE_INFO* info, VUMOOCR_LAYOUT_STRUCTURE** result, int32_t n,
                          int32_t segmentation) {
    if (!image || !param || !result || !*result) return 0x20002;
    VUMOOCR_SEGMENT4_RESULT seg{};
    if (uint32_t e = vumo_ocr_segment4_forVOLM(4, segmentationDepth(param), 1, &seg, segmentation, *image)) {
        // The segmentation may have allocated parts before failing, so its record is released on
        // this path as well.
        vumo_ocr_free_segment4_result(&seg);
        return int32_t(e);
    }
    std::vector<LB> regions;
    for (uint16_t i = 0; i < seg.domainCount && seg.domains; ++i) {
        const VUMOOCR_DOMAIN4& d = seg.domains[i];
        if (d.kind != VUMOOCR_DOMAIN4_TEXT) continue;
        LB g{};
        g.xs = d.area.left;
        g.ys = d.area.top;
        g.xe = d.area.right;
        g.ye = d.area.bottom;
        if (mode == 0 || regions.empty()) {
            regions.push_back(g);
        } else {
            // Grows the first region to enclose the next one: 10 to 50 and 40 to 90 become 10 to
            // 90.
            LB& u = regions[0];
            u.xs = std::min(u.xs, g.xs);
            u.ys = std::min(u.ys, g.ys);
            u.xe = std::max(u.xe, g.xe);
            u.ye = std::max(u.ye, g.ye);
        }
    }
    vumo_ocr_free_segment4_result(&seg);
    if (regions.empty()) return 0;
    // Two steps lead back to the page: ext_ocr_text divides by the expansion m, then scaleResult
    // multiplies by the reduction n. With m = 2 and n = 3 an x of 200 becomes 100 and then 300.
    const int32_t m = info && info->expansion ? int32_t(info->expansion) : 1;
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    int32_t e = ext_ocr_text(image, regions.data(), int32_t(regions.size()), param, m, r, nullptr, 0);
    if (e) {
        releaseChars(r);
        return e;
    }
    scaleResult(r, n > 0 ? n : 1);
    return 0;
}

// Binarises the page afresh, segments it and recognises its text blocks. On success the binary
// image stays in the result. A failure after the argument check also frees a result the caller
// passed in, so the caller must not keep other pointers to it.
int32_t ext_Segment4Text(int32_t mode, VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                         VUMOOCR_LAYOUT_STRUCTURE** result, int32_t segmentation) {
    EXT_vumo_ocr_char3 = 0;
    EXT_vumo_ocr_text3 = 0;
    if (!handle || !*handle || !result) return 0x20002;
    const bool made = *result == nullptr;
    if (made) {
        *result = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
        if (!*result) return kNoMemory;
        (*result)->reduction = 1;
    }
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    // Any failure releases the result and hands back none.
    const auto fail = [&](int32_t e) {
        ext_FreeResult(*result);
        *result = nullptr;
        return e;
    };
    if (!ensureFirstLine(r)) return fail(kNoMemory);
    int32_t n = r->reduction ? int32_t(r->reduction) : 1;
    // A fresh binary image and information record, whatever the result held.
    freeBinaryImage(r->textImage, nullptr);
    GR_FREE(r->textImage);
    GR_FREE(r->textImageParam);
    // Stored in the result at once, so that ext_FreeResult releases both if a later step fails.
    r->textImage = static_cast<VUMOOCR_IMAGE*>(GR_CALLOC(1, sizeof(VUMOOCR_IMAGE)));
    r->textImageParam = static_cast<TEXTIMG_PARA*>(GR_CALLOC(1, sizeof(TEXTIMG_PARA)));
    if (!r->textImage || !r->textImageParam) return fail(kNoMemory);

    VUMOOCR_BITMAP* page = *handle;
    PageScope dib;
    if (const int32_t e = preparePage(page, param, dib)) return fail(e);
    VUMOOCR_BITMAP local = *page;
    local.size = 48;
    ImageScope images;
    if (page->bitmapInfo->bmiHeader.biBitCount == 24) {
        // A colour page takes its factor from the resolution; a two-colour page stays with the
        // result's reduction, and its local record is not reduced.
        n = colourReduction(page->resolution);
        if (!reduceLocal(page, n, local, images.areas)) return fail(kNoMemory);
    }
    images.recog = extractRecogImage(&page->bitmapInfo->bmiHeader, n);
    if (!images.recog) return fail(kNoMemory);
    TEXT_IMAGE_INFO info{};
    if (int32_t e = convertToTextBinaryImage(&local, images.recog, r->textImage, &info))
        return fail(e | 0x60000);
    *r->textImageParam = info.geometry;
    // ext_MakeResult reads the expansion from this record when it reuses the image, so a missing
    // value is filled from info, with 1 as the last resort.
    if (r->textImageParam->expand <= 0)
        r->textImageParam->expand = int32_t(info.expansion ? info.expansion : 1);
    // Kept for the same reuse: ext_MakeResult takes it as the factor that leads back to page
    // coordinates.
    r->reduction = uint32_t(n);
    // ext_ocr_text moves the area of the image it is given, so it gets a copy of the record; the
    // pixel data is shared.
    VUMOOCR_IMAGE work = *r->textImage;
    if (int32_t e = ext_OcrCharacter4(mode, &work, param, &info, result, n, segmentation)) return fail(e);
    return 0;
}

// Segments the image, recognises the characters of all regions in one call and converts the
// rectangles to the scale given by target. On a recognition error the characters are released and
// the code handed back.
int32_t ext_OcrCharacter(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                         const TEXT_IMAGE_INFO* info, VUMOOCR_LAYOUT_STRUCTURE** result, int32_t target) {
    if (!image || !result || !*result) return 0x20002;
    VUMOOCR_RESULT_SIZE size{};
    uint32_t rc = vumo_ocr_segment(4, &size, *image);
    // Just the low 16 bits are compared. An empty image is a success that leaves the result as it
    // is.
    if ((rc & 0xFFFF) == 8) return 0; // nothing on the image
    if (rc) return int32_t(rc);
    VUMOOCR_RESULT got{};
    if (!AllocResultBuffer(&size, &got)) return kNoMemory;
    if ((rc = vumo_ocr_result(&got)) != 0) {
        Free_Recog_Result(&got, nullptr);
        return int32_t(rc);
    }
    std::vector<LB> regions;
    for (uint16_t i = 0; i < got.domainCount && got.domains; ++i) {
        LB g{};
        g.xs = got.domains[i].rect.left;
        g.ys = got.domains[i].rect.top;
        g.xe = got.domains[i].rect.right;
        g.ye = got.domains[i].rect.bottom;
        // The rectangles are copied out, because the recogniser's buffers are freed before the
        // regions are used.
        regions.push_back(g);
    }
    Free_Recog_Result(&got, nullptr);
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    int32_t e = idet_ocr_char(image, regions.data(), int32_t(regions.size()), param, r, nullptr, 0);
    if (e) {
        releaseChars(r);
        return e;
    }
    const int32_t m = info && info->expansion ? int32_t(info->expansion) : 1;
    const int32_t f = target > 0 ? target : 1;
    // Left and top are rounded down and right and bottom up, so the character is not cut. With m =
    // 2 and f = 3, left 5 gives 2 and then 6, right 9 gives 5 and then 15.
    const auto toTarget = [m, f](VUMOOCR_AREA& a) {
        a.left = uint16_t(f * (a.left / m));
        a.top = uint16_t(f * (a.top / m));
        a.right = uint16_t(f * ((a.right + m - 1) / m));
        a.bottom = uint16_t(f * ((a.bottom + m - 1) / m));
    };
    // The characters are all assigned to the first row, or to none when the result has no rows.
    tagRowColor* firstLine = r->rows && r->rowCount ? r->rows[0] : nullptr;
    for (uint32_t i = 0; i < r->charCount; ++i) {
        toTarget(r->chars[i]->imageArea);
        toTarget(r->chars[i]->recogArea);
        r->chars[i]->row = firstLine;
    }
    for (uint32_t i = 0; i < r->rowCount; ++i)
        if (r->rows[i]) toTarget(r->rows[i]->area);
    return 0;
}

// Runs the layout recogniser, the second variant if layout2 is set, and copies its characters and
// rows into the result. The layout itself is temporary and freed here, which is why adoptLayout
// makes copies. A successful call that yields no layout adds nothing.
int32_t ext_RecogniseLayout(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                            VUMOOCR_LAYOUT_STRUCTURE** result, int32_t layout2) {
    if (!handle || !*handle || !param) return 0x20002;
    if (int32_t e = ext_MakeResultUsable(result)) return e;
    VUMOOCR_LAYOUT_INPUT input{*handle, nullptr, 0};
    const COLOUR_LAYOUT_PARAM options = layoutParam(param);
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    int32_t e =
        int32_t(layout2 ? ocr_recognize_layout_structure2(&input, &options, nullptr, nullptr, &layout)
                        : ocr_recognize_layout_structure(&input, &options, nullptr, nullptr, &layout));
    if (!e && layout) e = adoptLayout(*layout, *result);
    ocr_free_document_structure(layout, nullptr);
    return e;
}

// Recognises the page in one or two ways and searches the groups on it. Choice 0 uses
// ext_MakeResult alone and 1 the layout recogniser alone. Any other value runs the layout first,
// and ext_MakeResult then merges in characters the layout did not have.
int32_t recog_extract_word(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param, EXT_KEYWORD* groups,
                           int32_t count, int32_t choice) {
    if (!handle || !*handle || !param) return 0x20002;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    int32_t e = 0;
    if (choice != 0) {
        // Layout-structure recognition is asked for by bit 3 of the option byte, for this call only.
        VUMOOCR_RECOGNIZE_PARAM layout = *param;
        layout.flags |= 0x8u;
        e = ext_RecogniseLayout(handle, &layout, &result, 0);
    }
    if (!e && choice != 1) e = ext_MakeResult(handle, param, &result, nullptr, 0, 0);
    if (!e) e = ext_MakeResultUsable(&result);
    const VUMOOCR_BITMAP& page = **handle;
    // Within a group the items go before the data definitions, and the first error ends the
    // search; occurrences found until then stay in the groups.
    for (int32_t g = 0; !e && groups && g < count; ++g) {
        for (int32_t i = 0; !e && i < groups[g].itemCount; ++i)
            e = extract_item(page.resolution, page.area, page.areas, page.areaCount, result,
                             &groups[g].items[i]);
        for (int32_t d = 0; !e && d < groups[g].dataCount; ++d)
            e = extract_data(page.resolution, page.area, page.areas, page.areaCount, result,
                             &groups[g].datas[d]);
    }
    ext_FreeResult(result);
    return e;
}

int32_t vumo_ocr_recog_extract_word(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                    EXT_KEYWORD* groups, int32_t count, int32_t choice) {
    return recog_extract_word(handle, param, groups, count, choice);
}

} // extern "C"
