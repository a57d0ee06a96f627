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
    QvStubRecordValue("languageCount", count);
    QvStubRecordValue("firstLanguage", count > 0 && ids != nullptr ? ids[0] : -1);
    return QvStubCall("wrpSetLanguage", 1);
}
QVSTUB_EXPORT int32_t wrpSetCountry(int32_t, const int32_t*) {
    return QvStubCall("wrpSetCountry", 1);
}
QVSTUB_EXPORT int32_t wrpGetLayoutAndAllText(const _KELVAIMG* image, int32_t, _OcrPageResults* a,
                                             _OcrPageResults* b) {
    if (int32_t rc = QvStubCall("wrpGetLayoutAndAllText", 3)) return rc;
    QvStubRecordValue("recognitionResolution", image != nullptr ? image->nXReso : -1);
    Fill(image, a);
    Fill(image, b);
    return 0;
}
QVSTUB_EXPORT int32_t wrpDelResLayout(_OcrPageResults* page) {
    QvStubCall("wrpDelResLayout", 1);
    if (page == nullptr) return 0;
    std::free(page->arrayBlockResults);
    std::free(page->extraData);
    *page = _OcrPageResults{};
    return 0;
}
}
