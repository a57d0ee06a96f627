// Small-kana and letter-case decisions from one ratio of a character against its reference box.
// A ratio is single precision against a threshold in double precision, so the cases keep clear of
// thresholds that a float cannot hold exactly.
#include "api/ThreadData.h"
#include "checks/SmallKana.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckRules, HalfWidthSmallKanaInARow) {
    struct Case {
        uint16_t code;
        float rh;
        uint16_t expected;
    };
    const Case cases[] = {
        {0xDC, 0.1f, 0xDC},  {0xB6, 0.1f, 0xB6},  {0xB9, 2.0f, 0xB9}, // ﾜ ｶ ｹ keep themselves
        {0xB3, 0.65f, 0xA9}, {0xA9, 0.66f, 0xB3},                     // ｳ/ｩ at 0.660
        {0xAA, 0.54f, 0xB4},                                          // ｪ reaches 0.540: ｴ
        {0xAF, 0.6f, 0xAF},  {0xB1, 0.3f, 0xA7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glyphread::checks::halfWidthSmallKana(c.code, c.rh), c.expected) << std::hex << c.code;
    EXPECT_EQ(glyphread::checks::halfWidthSmallKana(0xA6, 0.1f), 0); // ｦ: no small form
}

TEST(CheckRules, FullWidthSmallKana) {
    struct Case {
        const char* what;
        // All three rules share this signature, but the ratio differs: a size for zslchange, an
        // offset for zslchange_upspace. A large size speaks for the full-size kana, a large offset
        // for the small one.
        uint16_t (*rule)(uint16_t, int32_t, float);
        uint16_t code;
        int32_t direction;
        float ratio;
        uint16_t expected;
    };
    // The codes are Shift_JIS, where the small form comes directly before its full-size one
    // (0x8383 ャ, 0x8384 ヤ). Paired cases enclose a threshold from both sides, such as 0.976 and
    // 0.978. zslchange_dash goes from a voiced kana straight to the small unvoiced one, づ to っ.
    const Case cases[] = {
        {"ャ row by height", zslchange, 0x8384, 1, 0.976f, 0x8383},
        {"ャ row by height", zslchange, 0x8383, 1, 0.978f, 0x8384},
        {"ャ column by width", zslchange, 0x8384, 2, 0.854f, 0x8383},
        {"ャ column by width", zslchange, 0x8383, 2, 0.856f, 0x8384},
        {"ゎ column: no size test", zslchange, 0x82EC, 2, 0.1f, 0x82ED},
        {"ゎ column by position", zslchange_upspace, 0x82ED, 2, 0.643f, 0x82EC},
        {"ゎ column by position", zslchange_upspace, 0x82EC, 2, 0.641f, 0x82ED},
        {"ャ row: any offset is small", zslchange_upspace, 0x8384, 1, 0.01f, 0x8383},
        {"ャ row: no offset is large", zslchange_upspace, 0x8383, 1, 0.0f, 0x8384},
        {"not a small kana", zslchange, 0x82A9, 1, 0.1f, 0x82A9},
        {"づ small in a row", zslchange_dash, 0x82C3, 1, 0.5f, 0x82C1},
        {"づ large in a row stays", zslchange_dash, 0x82C3, 1, 0.6f, 0x82C3},
        {"ゲ in a column", zslchange_dash, 0x8351, 2, 0.8f, 0x8396},
        {"っ is no voiced kana", zslchange_dash, 0x82C1, 1, 0.1f, 0x82C1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule(c.code, c.direction, c.ratio), c.expected) << c.what;
}

TEST(CheckRules, SmallKanaPositionWithTheExtentInPixels) {
    struct Case {
        uint16_t code;
        int32_t direction;
        float ratio, extent;
        uint16_t expected;
    };
    // The cases fit a margin of half a pixel beyond the threshold. Of 35 pixels, 0.114 is 3.99: an
    // offset of 4 stays within the margin and keeps ア, while 5 exceeds it and gives ァ. In 1000
    // pixels the margin shrinks to 0.0005, hence 0.6425 for ゎ.
    const Case cases[] = {
        {0x8341, 2, 4.0f / 35.0f, 35.0f, 0x8341}, // ア 4 of 35 pixels in: 0.01 pixel beyond 0.114
        {0x8341, 2, 4.0f / 35.0f, 0.0f, 0x8340},  // no extent: the share alone
        {0x8341, 2, 5.0f / 35.0f, 35.0f, 0x8340},
        {0x82EC, 2, 0.6424f, 1000.0f, 0x82ED}, // ゎ needs 0.6425 in 1000 pixels
        {0x82ED, 2, 0.643f, 1000.0f, 0x82EC},
        {0x82A9, 2, 0.9f, 35.0f, 0x82A9}, // not a small kana
    };
    for (const Case& c : cases)
        EXPECT_EQ(glyphread::checks::smallKanaByPosition(c.code, c.direction, c.ratio, c.extent), c.expected)
            << std::hex << c.code << " " << c.ratio << " " << c.extent;
}

TEST(CheckRules, LetterCaseByHeight) {
    // Zeroed structures on the stack are enough here, since the cases set nothing but the category
    // mask, which alphchange reaches through work.thread.
    ThreadSharedData thread{};
    GlobalData work{};
    work.thread = &thread;
    struct Case {
        uint16_t code;
        float rh;
        uint32_t allowed;
        uint16_t expected;
    };
    // The ratio proposes a case and the mask must admit it: 'c' at 0.9 stays small under 0x200,
    // and 'C' at 0.5 stays a capital under 0x100. Letters such as 'p', 'u' and 'a' keep their case
    // whatever the ratio.
    const Case cases[] = {
        {'c', 0.765f, 0x8FFFF, 'C'},   {'C', 0.763f, 0x8FFFF, 'c'},    {'z', 0.8f, 0x8FFFF, 'Z'},
        {'c', 0.9f, 0x200, 'c'},       {'C', 0.5f, 0x100, 'C'},        {'p', 0.1f, 0x8FFFF, 'p'},
        {'u', 0.9f, 0x8FFFF, 'u'},     {0x8283, 0.771f, 0x04, 0x8262}, {0x8262, 0.5f, 0x08, 0x8283},
        {0x8262, 0.5f, 0x200, 0x8262}, {'a', 0.1f, 0x8FFFF, 'a'},
    };
    for (const Case& c : cases) {
        thread.categoryMask = c.allowed;
        EXPECT_EQ(alphchange(c.code, &work, c.rh), c.expected) << std::hex << c.code << " " << c.rh;
    }
}

} // namespace
