// The OCR result library's free function, counting its calls.
#include "qv/testing/FakeRegionOcr.h"

#include "ocrhub/OcrResults.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<int32_t> g_frees{0};
}

extern "C" {

QVFAKE_EXPORT int FreeMemoryOCRResultFile(_OcrPageResults* page) {
    if (page == nullptr) {
        std::puts("OcrResultStore The argument is NULL in FreeMemoryOCRResultFile().");
        return -1;
    }
    for (uint32_t b = 0; page->arrayBlockResults != nullptr && b < page->blockCount; ++b) {
        _OcrBlockResults& block = page->arrayBlockResults[b];
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            std::free(block.arrayLineResults[l].text);
            std::free(block.arrayLineResults[l].arrayCharResults);
        }
        std::free(block.arrayLineResults);
    }
    std::free(page->arrayBlockResults);
    page->arrayBlockResults = nullptr;
    page->blockCount = 0;
    if (page->analyzeImage != nullptr) {
        std::free(page->analyzeImage->pData);
        std::free(page->analyzeImage);
        page->analyzeImage = nullptr;
    }
    ++g_frees;
    return 0;
}

QVFAKE_EXPORT int32_t FakeOcrResultStore_Frees(void) {
    return g_frees.load();
}

} // extern "C"
