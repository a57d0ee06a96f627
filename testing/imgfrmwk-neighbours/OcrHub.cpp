/*
 * Hands out fixed recognition results, taking only resolution and size from the image. A filled
 * page owns its block, line and text memory, all from calloc, and wrpDelResLayout releases it. An
 * entry told to fail returns before filling, so the caller's page stays as it was.
 */
#include "StubCore.h"

#include <ocrhub/OcrResults.h>

#include <cstdint>
#include <cstdlib>

namespace {
// A result of one empty block at the image's resolution.
void Fill(const _KELVAIMG* image, _OcrPageResults* page) {
    *page = _OcrPageResults{};
    page->resolution = image != nullptr ? image->nXReso : 0;
    page->rect = _OcrRect{0, 0, image != nullptr ? image->nWidth : 0, image != nullptr ? image->nHeight : 0};
    page->blockCount = 1;
    // Zeroed memory gives the block no lines and a null line array, which wrpDelResLayout accepts.
    // The page is overwritten without freeing, so an earlier result has to be deleted first.
    page->arrayBlockResults = static_cast<_OcrBlockResults*>(std::calloc(1, sizeof(_OcrBlockResults)));
}
} // namespace

extern "C" {
QVSTUB_EXPORT int32_t wrpInitialize(void) {
    return QvStubCall("wrpInitialize", 1);
}
QVSTUB_EXPORT int32_t wrpFinalize(void) {
    return QvStubCall("wrpFinalize", 2);
}
QVSTUB_EXPORT int32_t wrpSetLanguage(int32_t count, const int32_t* ids, int32_t) {
    // Recorded before the call is made, so a test sees the values even when the entry is told to
    // fail.
    QvStubRecordValue("languageCount", count);
    // An empty or null list is recorded as -1.
    QvStubRecordValue("firstLanguage", count > 0 && ids != nullptr ? ids[0] : -1);
    return QvStubCall("wrpSetLanguage", 1);
}
QVSTUB_EXPORT int32_t wrpPrepareLanguage(int32_t count, const int32_t*, int32_t pages) {
    QvStubRecordValue("preparedLanguageCount", count);
    QvStubRecordValue("preparedPages", pages);
    return QvStubCall("wrpPrepareLanguage", 1);
}
QVSTUB_EXPORT int32_t wrpSetCountry(int32_t, const int32_t*) {
    return QvStubCall("wrpSetCountry", 1);
}
QVSTUB_EXPORT int32_t wrpGetLayoutAndAllText(const _KELVAIMG* image, int32_t, _OcrPageResults* a,
                                             _OcrPageResults* b) {
    if (int32_t rc = QvStubCall("wrpGetLayoutAndAllText", 3)) return rc;
    QvStubRecordValue("recognitionResolution", image != nullptr ? image->nXReso : -1);
    // Each page gets its own block, so both need deleting.
    Fill(image, a);
    Fill(image, b);
    return 0;
}
// A card or receipt of one field line "Jane Roe" of wrapper type 4.
int32_t Fields(const _KELVAIMG* image, _OcrPageResults* page, const char* name) {
    // Each entry passes its own name, so a test can fail the card, receipt and area entries
    // separately.
    if (int32_t rc = QvStubCall(name, 3)) return rc;
    Fill(image, page);
    _OcrBlockResults& block = page->arrayBlockResults[0];
    block.lineCount = 1;
    block.arrayLineResults = static_cast<_OcrLineResults*>(std::calloc(1, sizeof(_OcrLineResults)));
    block.arrayLineResults[0].type = 4;
    const wchar_t text[] = L"Jane\tRoe";
    // Room for 16 characters; the text takes 9 with its terminator. It needs its own allocation
    // because wrpDelResLayout frees it.
    block.arrayLineResults[0].text = static_cast<wchar_t*>(std::calloc(16, sizeof(wchar_t)));
    for (size_t i = 0; i < sizeof text / sizeof text[0]; ++i)
        block.arrayLineResults[0].text[i] = text[i];
    return 0;
}
QVSTUB_EXPORT int32_t wrpGetCardInfo(const _KELVAIMG* image, int32_t, _OcrPageResults* page, uint8_t) {
    return Fields(image, page, "wrpGetCardInfo");
}
QVSTUB_EXPORT int32_t wrpGetReceiptInfo(const _KELVAIMG* image, int32_t, int32_t, _OcrPageResults* page,
                                        uint8_t) {
    return Fields(image, page, "wrpGetReceiptInfo");
}
QVSTUB_EXPORT int32_t wrpGetCardAreaResult(const _KELVAIMG* image, int32_t, const _OcrRect* area, int32_t,
                                           uint8_t, uint8_t, _OcrPageResults* page) {
    const int32_t rc = Fields(image, page, "wrpGetCardAreaResult");
    // The line exists only after success, so rc is tested before it is reached.
    if (rc == 0 && area != nullptr) page->arrayBlockResults[0].arrayLineResults[0].rect = *area;
    return rc;
}
QVSTUB_EXPORT int32_t wrpDelResLayout(_OcrPageResults* page) {
    // The outcome is ignored: naming this entry as failing still frees the page and returns 0.
    QvStubCall("wrpDelResLayout", 1);
    if (page == nullptr) return 0;
    // The inner arrays go first, since they are reached through the block array. The null tests
    // cover pages with counts but no arrays.
    for (uint32_t b = 0; page->arrayBlockResults != nullptr && b < page->blockCount; ++b) {
        _OcrBlockResults& block = page->arrayBlockResults[b];
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l)
            std::free(block.arrayLineResults[l].text);
        std::free(block.arrayLineResults);
    }
    std::free(page->arrayBlockResults);
    // Null after Fill, which free accepts. The reset that follows makes a second delete of the
    // same page harmless.
    std::free(page->extraData);
    *page = _OcrPageResults{};
    return 0;
}
}
