// Handing back page results: every array, text and image of the family is freed with its record.
#include "Internal.h"

#include <cstdlib>

using namespace ocrhub;

extern "C" {

// Frees the character array and the text the line points to, but not the line record, which may
// sit inside a block's array or a vector. With the pointers nulled, a second call on the same line
// only frees null.
WRP_EXPORT int32_t wrpDelResText(_OcrLineResults* line) {
    if (line == nullptr) {
        ErrorLog("wrpDelResText", 0, "Param Error");
        return WRP_ERR_ARGUMENT;
    }
    std::free(line->arrayCharResults);
    std::free(line->text);
    line->arrayCharResults = nullptr;
    line->text = nullptr;
    line->charCount = 0;
    return WRP_OK;
}

// Frees from the inside out: each line's own memory, then the block's line array, then the block
// array, which the loop reads until then. The page record stays the caller's and can be filled
// again afterwards.
WRP_EXPORT int32_t wrpDelResLayout(_OcrPageResults* page) {
    if (page == nullptr) {
        ErrorLog("wrpDelResLayout", 0, "Param Error");
        return WRP_ERR_ARGUMENT;
    }
    if (page->arrayBlockResults != nullptr) {
        for (uint32_t i = 0; i < page->blockCount; ++i) {
            _OcrBlockResults& block = page->arrayBlockResults[i];
            if (block.arrayLineResults == nullptr) continue;
            for (int32_t j = 0; j < block.lineCount; ++j)
                wrpDelResText(&block.arrayLineResults[j]);
            std::free(block.arrayLineResults);
            block.arrayLineResults = nullptr;
            block.lineCount = 0;
        }
    }
    // The pixels go before the image record, because their pointer is stored in it.
    if (page->analyzeImage != nullptr) {
        std::free(page->analyzeImage->pData);
        std::free(page->analyzeImage);
        page->analyzeImage = nullptr;
    }
    std::free(page->arrayBlockResults);
    std::free(page->extraData);
    page->arrayBlockResults = nullptr;
    page->extraData = nullptr;
    page->blockCount = 0;
    return WRP_OK;
}

} // extern "C"
