// The line mask of a table area: the middle row (column) of each ruled line, nothing of characters.
#include "tables/sel/LineMask.h"
#include "BitPage.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using glyphread::memctl::failNthAllocation;

TEST(GlyphreadLineMask, RulesLeaveTheirMiddleLineAndCharactersNothing) {
    BitPage image(320, 160);
    image.fill(20, 50, 300, 52);   // a rule 3 rows thick
    image.fill(100, 40, 102, 140); // a rule 3 columns wide
    image.fill(200, 80, 209, 89);  // a character
    // Rules and character share label 1, so the character has to be rejected by its shape and not
    // by its label.
    std::vector<int32_t> labels(size_t(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            labels[size_t(y) * image.width + x] = image.at(x, y) ? 1 : 0;
    // Entry 0 is blank so that label 1 indexes its own box, which spans the length of both rules.
    const std::vector<LB32> table = {LB32{}, LB32{1, 20, 40, 300, 140, 0, 0}};
    const int32_t list[] = {1};
    LRATE = 0.7;
    WAKUMRG = 10;
    std::vector<uint8_t> scratch(size_t(image.rowBytes + 1) * image.height);
    for (const bool vertical : {false, true}) {
        BitPage mask(image.width, image.height);
        auto build = vertical ? SEL_mask_t_inner_new : SEL_mask_y_inner_new;
        ASSERT_EQ(build(list, 1, table.data(), 40, image.bits(), mask.data.data(), image.width, nullptr,
                        scratch.data(), image.height, labels.data()),
                  0);
        // The middle of rows 50 to 52 is 51, of columns 100 to 102 it is 101. The rules are 281
        // and 101 px long, so the limits 270 and 95 let a few px be missing, while a single px off
        // the line fails.
        int onLine = 0, elsewhere = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (mask.at(x, y)) ++((vertical ? x == 101 : y == 51) ? onLine : elsewhere);
        EXPECT_GE(onLine, vertical ? 95 : 270) << (vertical ? "vertical" : "horizontal");
        EXPECT_EQ(elsewhere, 0) << (vertical ? "vertical" : "horizontal");

        // Makes the first allocation inside the call fail. The check is an EXPECT, so the hook is
        // switched off again even when it does not hold.
        failNthAllocation(1);
        EXPECT_EQ(build(list, 1, table.data(), 40, image.bits(), mask.data.data(), image.width, nullptr,
                        scratch.data(), image.height, labels.data()),
                  10);
        failNthAllocation(0);
    }
}

} // namespace
