#include "MarkedPage.h"

#include "colour/securitymark/SecurityMark.h"
#include "glyphread/Memory.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

tagCharColor withCands(uint16_t code, std::vector<uint16_t> more = {}) {
    tagCharColor c{};
    c.code = code;
    for (size_t i = 0; i < more.size() && i < 9; ++i)
        c.moreCands[i].code = more[i];
    return c;
}

TEST(SecurityMark, SecondCandidatesOfTheMarkWords) {
    // Related persons only: the character before "related person" read as a look-alike.
    tagCharColor a = withCands(0x897B, {0x8140}), b = withCands(0x8C57), c = withCands(0x8ED2),
                 d = withCands(0x8A4F), e = withCands(0x94E9);
    tagCharColor* chars[] = {&a, &b, &c, &d, &e};
    VUMOOCR_LAYOUT_STRUCTURE r{};
    r.chars = chars;
    r.charCount = 5;
    ASSERT_EQ(SMECheckCategory(-1, &r), 0);
    EXPECT_EQ(a.moreCands[0].code, 0x8AD6);
    // Company confidential: the character after "company outside", its right reading fourth.
    tagCharColor f = withCands(0x8ED0), g = withCands(0x8A4F),
                 h = withCands(0x8AEC, {0x8140, 0x8141, 0x94E9});
    tagCharColor* company[] = {&f, &g, &h};
    VUMOOCR_LAYOUT_STRUCTURE q{};
    q.chars = company;
    q.charCount = 3;
    ASSERT_EQ(SMECheckCategory(-1, &q), 0);
    EXPECT_EQ(h.moreCands[0].code, 0x94E9);
    // The same characters as text line 0 of a line result.
    tagCharColor k = withCands(0x8ED0), l = withCands(0x8A4F), m = withCands(0x9688);
    tagCharColor* row[] = {&k, &l, &m};
    tagRowColor line{};
    line.chars = row;
    line.charCount = 3;
    tagRowColor* rows[] = {&line};
    VUMOOCR_LAYOUT_STRUCTURE lines{};
    lines.rows = rows;
    lines.rowCount = 1;
    ASSERT_EQ(SMECheckCategory(0, &lines), 0);
    EXPECT_EQ(m.moreCands[0].code, 0x94E9);
    EXPECT_EQ(SMECheckCategory(-1, nullptr), 2);
}

TEST(SecurityMark, ScoreTest) {
    constexpr int T = 500;
    struct Case {
        std::vector<uint16_t> scores;
        bool accepted;
    } cases[] = {
        {{T + 60, T - 10, T - 10}, true}, // average T + 13
        {{T + 60, T + 60}, false},
        {{T + 49}, true},
        {{T + 50}, true},         // one character: the averages without it are 0
        {{T + 200, T - 1}, true}, // without the first below T
        {{}, true},               // no character: the average is T
    };
    for (const Case& c : cases) {
        std::vector<tagCharColor> chars(c.scores.size());
        std::vector<tagCharColor*> list;
        for (size_t i = 0; i < chars.size(); ++i) {
            chars[i].real = c.scores[i];
            list.push_back(&chars[i]);
        }
        EXPECT_EQ(SMEScoreAccepted(list.data(), uint32_t(list.size()), T) != 0, c.accepted)
            << c.scores.size();
    }
}

// A window with a frame (label 1) around `inside` blobs: the frame goes only when it encloses two.
TEST(SecurityMark, AFrameEnclosesTwoLabels) {
    for (int inside : {1, 2}) {
        const int W = 120, H = 30, rb = 16;
        std::vector<uint8_t> window(size_t(rb) * H, 0);
        std::vector<uint16_t> labels(size_t(W) * H, 0);
        auto put = [&](int x, int y, uint16_t label) {
            window[size_t(y) * rb + x / 8] |= uint8_t(0x80 >> (x % 8));
            labels[size_t(y) * W + x] = label;
        };
        std::vector<LB> table;
        table.push_back(LB{1, 0, 0, W - 1, H - 1, 0, 0});
        for (int x = 0; x < W; ++x)
            put(x, 0, 1), put(x, H - 1, 1);
        for (int y = 0; y < H; ++y)
            put(0, y, 1), put(W - 1, y, 1);
        for (int k = 0; k < inside; ++k) {
            const uint16_t n = uint16_t(2 + k);
            const int x0 = 40 + 30 * k;
            table.push_back(LB{n, uint16_t(x0), 8, uint16_t(x0 + 12), 20, 0, 0});
            for (int y = 8; y <= 20; ++y)
                for (int x = x0; x <= x0 + 12; ++x)
                    put(x, y, n);
        }
        int found = -1;
        ASSERT_EQ(SMEFrameRemoval(1, table.data(), int(table.size()), labels.data(), window.data(), W, H, rb,
                                  &found),
                  0);
        EXPECT_EQ(found, 1);
        const bool frameLeft = window[0] & 0x80;
        EXPECT_EQ(frameLeft, inside == 1) << inside;
        EXPECT_TRUE(window[size_t(14) * rb + 5] & 0x80); // the blob at x 40 stays
    }
    int found = 0;
    const LB flat{1, 0, 0, 9, 0, 0, 0};
    uint8_t one[2] = {};
    uint16_t map[10] = {};
    EXPECT_EQ(SMEFrameRemoval(1, &flat, 1, map, one, 0, 1, 2, &found), SME_ERR_GEOMETRY);
}

using marktest::Marked;

TEST(SecurityMark, SizesAndALineWithoutCharacters) {
    for (bool inverted : {false, true}) {
        Marked mark("関係者外秘", inverted);
        int found = -1;
        VUMOOCR_AREA low = mark.area(), high = mark.area();
        low.bottom = uint16_t(low.top + 2);    // 3 units high
        high.bottom = uint16_t(high.top + 79); // 80 units high
        for (const VUMOOCR_AREA& a : {low, high}) {
            EXPECT_EQ(SecurityMarkExtraction(0, 1, 500, 0, nullptr, 0, 1, &a, 0, 0, &found, &mark.line), 0);
            EXPECT_EQ(found, 0);
        }
        // The frame is found, but a line without characters is not read.
        const VUMOOCR_AREA a = mark.area();
        EXPECT_EQ(SecurityMarkExtraction(0, 1, 500, 0, nullptr, 0, 1, &a, 0, 0, &found, &mark.line), 0);
        EXPECT_EQ(found, 1) << "inverted " << inverted;
        EXPECT_EQ(mark.line.charCount, 0u);
        // A window reaching below the page's last row reads the page's rows only.
        VUMOOCR_AREA below = a;
        below.bottom = uint16_t(mark.image.rows + 30);
        EXPECT_EQ(SecurityMarkExtraction(0, 1, 500, 0, nullptr, 0, 1, &below, 0, 0, &found, &mark.line), 0);
    }
    int found = 0;
    const VUMOOCR_AREA a{0, 0, 100, 30};
    EXPECT_EQ(SecurityMarkExtraction(0, 1, 500, 0, nullptr, 0, 0, &a, 0, 0, &found, nullptr),
              SME_ERR_GEOMETRY);
}

// The word-image variant refuses what is not shaped like a mark: nothing is added to the line.
TEST(SecurityMark, WordImageShapes) {
    Marked mark("関係者外秘", false);
    VUMOOCR_BITMAP word = mark.word();
    EXPECT_EQ(SecurityMarkExtraction2(&word, nullptr, 0, 0, &mark.line), SME_ERR_GEOMETRY);
    struct Case {
        int width, height;
    } refused[] = {{200, 3}, {200, 160}, {20, 10}, {400, 20}, {60, 50}};
    for (const Case& c : refused) {
        VUMOOCR_BITMAP shaped = word;
        shaped.area = {10, 10, uint16_t(10 + c.width - 1), uint16_t(10 + c.height - 1)};
        EXPECT_EQ(SecurityMarkExtraction2(&shaped, nullptr, 1, 0, &mark.line), 0)
            << c.width << "x" << c.height;
        EXPECT_EQ(mark.line.charCount, 0u);
    }
}

} // namespace
