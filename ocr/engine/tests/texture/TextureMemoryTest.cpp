#include "regions/texture/TextureMemory.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <iterator>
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

#include "regions/texture/TextureSize.h"

namespace {

TEST(TextureSize, WindowOfALine) {
    int hi = 0, lo = 0;
    texture_size_window(40, &hi, &lo);
    EXPECT_EQ(hi, 46);
    EXPECT_EQ(lo, 1);
    texture_size_window(19, &hi, &lo);
    EXPECT_EQ(lo, 0);

    if (!GetThreadSharedData()) AttachProcess();
    allocInit();
    struct Case {
        int w, h;
        bool horizontal, vertical;
    } cases[] = {
        {46, 10, false, true}, // exactly hi wide: dropped from a horizontal line, kept by a vertical one
        {45, 10, true, true},  {1, 10, true, true}, // one pixel wide but of a fitting height
        {1, 1, false, false},                       // a speck: neither
        {10, 46, true, false}, {30, 60, true, false},
    };
    const int n = int(std::size(cases));
    for (int vertical : {0, 1}) {
        auto* comps = static_cast<TEXTURE_COMP*>(callocEx(size_t(n) + 1, sizeof(TEXTURE_COMP)));
        for (int i = 0; i < n; ++i)
            comps[i + 1] = {
                uint16_t(i + 1), 10, 10, uint16_t(10 + cases[i].w - 1), uint16_t(10 + cases[i].h - 1), 1};
        int count = n;
        ASSERT_EQ(RestrictBySize(&comps, &count, 40, vertical), 0);
        std::vector<int> kept, expected;
        for (int i = 1; i <= count; ++i)
            kept.push_back(comps[i].label);
        for (int i = 0; i < n; ++i)
            if (vertical ? cases[i].vertical : cases[i].horizontal) expected.push_back(i + 1);
        EXPECT_EQ(kept, expected) << "vertical " << vertical;
        EXPECT_EQ(comps[0].label, 0);
    }
    allocTerm(); // the last arrays are released with the registry
}

} // namespace

namespace {

TEST(TextureLinks, OverlapAndTexture) {
    // b lies inside a's x range and below it: the x overlap measure is 0, so the pair links on texture.
    const TEXTURE_COMP a{1, 10, 10, 40, 30, 100};
    const TEXTURE_COMP b{2, 15, 35, 35, 50, 100};
    struct Case {
        int aBorder, bBorder;
        int linked;
    } cases[] = {{20, 30, 1}, {20, 40, 0}, {0, 90, 1}, {30, 20, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(newhandan(&a, c.aBorder, &b, c.bBorder), c.linked) << c.aBorder << "/" << c.bBorder;
    // Apart in both directions: overlap 1, never linked.
    const TEXTURE_COMP far{3, 100, 100, 120, 120, 100};
    EXPECT_EQ(newhandan(&a, 0, &far, 0), 0);
    // An empty component links.
    const TEXTURE_COMP empty{4, 5, 5, 4, 4, 0};
    EXPECT_EQ(newhandan(&a, 20, &empty, 0), 1);
}

} // namespace
