// Keyword extraction on a page image: the page checked and reduced, its label regions read as
// text lines from the text-pattern image, and the keyword list run over the page's characters.
#include "api/Engine.h"
#include "colour/recognize/ColourUtil.h"
#include "forms/extractword/ExtRecords.h"
#include "forms/extractword/ExtResult.h"
#include "forms/keyword/KeyWord.h"
#include "forms/keyword/KeyWordImage.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;

// Marks characters read straight into the caller's result as owned, so that the new lines do
// not append them to the character list a second time. It is no line.
tagDomainColor placeholder{};

// Owns what the extraction allocates along the way, so every early return cleans up through the
// destructor.
struct Images {
    BITMAPINFOHEADER* recog = nullptr;
    VUMOOCR_IMAGE text{};
    VUMOOCR_IMAGE pattern{};
    VUMOOCR_AREA* exclusions = nullptr;
    VUMOOCR_LAYOUT_STRUCTURE* labels = nullptr;
    // The structures are emptied after freeing because the destructor calls this again; otherwise
    // the same blocks would be freed twice.
    void releaseImages() {
        GR_FREE(text.bits);
        GR_FREE(text.outAreas);
        GR_FREE(pattern.bits);
        GR_FREE(pattern.outAreas);
        text = {};
        pattern = {};
    }
    ~Images() {
        releaseImages();
        if (recog) freeDIB(recog);
        GR_FREE(exclusions);
        ext_FreeResult(labels);
    }
};

} // namespace

extern "C" {

int32_t ocr_extract_keyword(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                            VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!result) return 0x20002;
    if (int32_t e = ext_MakeResultUsable(result)) return e;
    if (int32_t e = kw_CheckKeywordPage(bitmap, param)) return e;
    if (!ext_BinarisersBound()) return 0x20010;
    const VUMOOCR_BITMAP* page = *bitmap;
    Images w;
    VUMOOCR_BITMAP local{};
    int32_t n = 1;
    if (kw_ReduceKeywordPage(page, &local, &n)) return kNoMemory;
    local.size = 48;
    // The area list made by the reduction is handed to w, which frees it on each way out; local
    // only borrows it from here on.
    w.exclusions = local.areas;
    w.recog = extractRecogImage(&page->bitmapInfo->bmiHeader, n);
    if (!w.recog) return kNoMemory;
    TEXT_IMAGE_INFO info{};
    // Failures of the two image steps are marked with the bits of 0x60000; codes from the later
    // steps are returned unchanged.
    if (int32_t e = convertToTextBinaryImage(&local, w.recog, &w.text, &info)) return e | 0x60000;
    if (int32_t e = ExtractTextPatternImage(page->bitmapInfo, page->resolution, &w.text, &info, &w.pattern))
        return e | 0x60000;
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    // If the caller's result already holds characters, they stay as they are and the page is read
    // into a separate structure. Otherwise the page is read straight into the result.
    const bool separate = r->charCount > 0;
    if (separate) {
        w.labels = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
        if (!w.labels) return kNoMemory;
    }
    int32_t e = OcrCharacter(&w.pattern, param, &info, separate ? w.labels : r, n, nullptr, 0, 0);
    if (!e && !separate)
        for (uint32_t i = 0; i < r->charCount; ++i)
            if (r->chars[i]) r->chars[i]->owner = &placeholder;
    w.releaseImages();
    if (e) return e;
    VUMOOCR_LAYOUT_STRUCTURE none{};
    const uint32_t firstLine = r->domainCount;
    // The division drops the remainder before multiplying back: a resolution of 400 with n = 3
    // becomes 399.
    e = DrivenExtractTextblock(r, separate ? w.labels : &none, n * (page->resolution / n));
    ext_FreeResult(w.labels);
    // Cleared so that the destructor does not free the labels a second time.
    w.labels = nullptr;
    if (!e) e = AddNewCharsDomain(r, firstLine);
    // Runs after a failure too, since no character may keep pointing at the placeholder.
    // Characters found in a line get that line as owner, the others none.
    if (!separate) {
        for (uint32_t l = 0; l < r->domainCount && r->domains; ++l) {
            tagDomainColor* line = r->domains[l];
            for (uint32_t i = 0; line && i < line->charCount && line->chars; ++i)
                if (line->chars[i] && line->chars[i]->owner == &placeholder) line->chars[i]->owner = line;
        }
        for (uint32_t i = 0; i < r->charCount; ++i)
            if (r->chars[i] && r->chars[i]->owner == &placeholder) r->chars[i]->owner = nullptr;
    }
    return e;
}

int32_t vumo_ocr_extract_keyword(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                 VUMOOCR_LAYOUT_STRUCTURE** result) {
    // Held for the whole call; ocr_extract_keyword itself takes no lock.
    glyphread::EntryLock lock(glyphread::engineMutex());
    return ocr_extract_keyword(bitmap, param, result);
}

} // extern "C"
