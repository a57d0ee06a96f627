#include "regions/texture/TextureMemory.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TextureMemory, PagesOfTheRegistry) {
    if (!GetThreadSharedData()) AttachProcess();
    ASSERT_NE(GetThreadSharedData(), nullptr);
    allocInit();
    std::vector<void*> blocks;
    for (int i = 0; i < 4097; ++i) {
        blocks.push_back(callocEx(1, 8));
        ASSERT_NE(blocks.back(), nullptr);
    }
    EXPECT_EQ(texture_page_count(), 2);
    EXPECT_EQ(static_cast<uint8_t*>(blocks[4096])[7], 0);
    freeEx(blocks[4096]); // the second page empties and goes
    EXPECT_EQ(texture_page_count(), 1);
    freeEx(blocks[0]);
    void* again = mallocEx(16); // takes the freed slot of the first page
    EXPECT_EQ(texture_page_count(), 1);
    freeEx(GR_MALLOC(4)); // an unregistered block is released as well
    // What is left goes at once; the leak checker of the sanitizer build watches for the rest.
    allocTerm();
    EXPECT_EQ(texture_page_count(), 0);
    (void)again;
}

} // namespace
