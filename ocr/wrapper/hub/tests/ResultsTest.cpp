#include "HubTestSupport.h"

#include <cstring>

using namespace ocrhub;

namespace {

// A page of two blocks (the second without lines), an analysed image and extra data, all on the heap.
_OcrPageResults* HeapPage() {
    auto* page = static_cast<_OcrPageResults*>(std::calloc(1, sizeof(_OcrPageResults)));
    page->blockCount = 2;
    page->arrayBlockResults = static_cast<_OcrBlockResults*>(std::calloc(2, sizeof(_OcrBlockResults)));
    _OcrBlockResults& b = page->arrayBlockResults[0];
    b.lineCount = 2;
    b.arrayLineResults = static_cast<_OcrLineResults*>(std::calloc(2, sizeof(_OcrLineResults)));
    b.arrayLineResults[0].charCount = 1;
    b.arrayLineResults[0].arrayCharResults =
        static_cast<_OcrCharResults*>(std::calloc(1, sizeof(_OcrCharResults)));
    b.arrayLineResults[0].text = static_cast<wchar_t*>(std::calloc(2, sizeof(wchar_t)));
    b.arrayLineResults[0].rect = {1, 2, 3, 4};
    page->analyzeImage = static_cast<_KELVAIMG*>(std::calloc(1, sizeof(_KELVAIMG)));
    page->analyzeImage->pData = static_cast<uint8_t*>(std::malloc(16));
    page->extraData = std::malloc(8);
    return page;
}

TEST(Results, DelResLayoutFreesEveryPartAndASecondCallIsHarmless) {
    _OcrPageResults* page = HeapPage();
    _OcrLineResults& line = page->arrayBlockResults[0].arrayLineResults[0];
    EXPECT_EQ(wrpDelResText(&line), 0);
    EXPECT_EQ(line.text, nullptr);
    EXPECT_EQ(line.arrayCharResults, nullptr);
    EXPECT_EQ(line.charCount, 0);
    EXPECT_EQ(line.rect.right, 3); // the rectangle stays
    EXPECT_EQ(wrpDelResText(&line), 0);
    EXPECT_EQ(wrpDelResLayout(page), 0);
    EXPECT_EQ(page->arrayBlockResults, nullptr);
    EXPECT_EQ(page->analyzeImage, nullptr);
    EXPECT_EQ(page->extraData, nullptr);
    EXPECT_EQ(page->blockCount, 0u);
    EXPECT_EQ(wrpDelResLayout(page), 0);
    std::free(page);
}

TEST(Results, DelResLayoutWithACountButNoBlockArrayFreesTheImageAndExtraData) {
    _OcrPageResults* page = HeapPage();
    _OcrBlockResults* blocks = page->arrayBlockResults;
    page->arrayBlockResults = nullptr;
    EXPECT_EQ(wrpDelResLayout(page), 0);
    EXPECT_EQ(page->analyzeImage, nullptr);
    EXPECT_EQ(page->extraData, nullptr);
    page->arrayBlockResults = blocks;
    page->blockCount = 2;
    EXPECT_EQ(wrpDelResLayout(page), 0); // what is left goes too: nothing leaks under the sanitizer
    std::free(page);
}

TEST(Results, NullRecordsAreRefused) {
    ocrhubtest::LogCapture log;
    EXPECT_EQ(wrpDelResText(nullptr), 1);
    EXPECT_EQ(wrpDelResLayout(nullptr), 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Error-[wrpDelResText]: Param Error",
                                                   "Error-[wrpDelResLayout]: Param Error"}));
}

} // namespace
