// Corrections of a character's first candidate from its place in the line, the previous
// character and the rival candidates, and how the corrected list is formed.
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "checks/Checks.h"
#include "codes/HalfFull.h"
#include "recog/Classify.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using List = std::array<CharCandidate, 20>; // a character's ten entries and the next one's

List list(std::initializer_list<CharCandidate> entries) {
    List out;
    out.fill({0, 0xFFFF});
    size_t i = 0;
    for (const CharCandidate& c : entries)
        out[i++] = c;
    return out;
}

class CodeChecks : public ::testing::Test {
protected:
    void SetUp() override {
        thread_.categoryMask = 0x8FFFF;
        work_.thread = &thread_;
    }
    // A block character of the given box in a reference box of 0..99 x 0..99 (size 100: wide).
    static RECT_NODE rect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t refW = 100,
                          int16_t refH = 100) {
        RECT_NODE r{};
        r.x = x;
        r.y = y;
        r.width = w;
        r.height = h;
        r.spaceRight = static_cast<int16_t>(refW - 1);
        r.spaceBottom = static_cast<int16_t>(refH - 1);
        return r;
    }
    uint16_t check(const RECT_NODE& r, const List& l, int32_t direction = 1, int32_t size = 100) {
        return check_char2(&r, l.data(), direction, 10, size, nullptr, 0, 0, &work_);
    }
    ThreadSharedData thread_{};
    GlobalData work_{};
};

TEST_F(CodeChecks, SmallTsuInARow) {
    struct Case {
        int16_t y, h;
        uint16_t expected;
    };
    // つ at dy 0 needs 0.35 <= rh <= 1.15 (reference height 200); from dy 0.3 on both are っ.
    const Case cases[] = {
        {0, 70, 0x82C2}, {0, 69, 0x82C1}, {0, 199, 0x82C2}, {60, 120, 0x82C1}, {60, 60, 0x82C1}};
    for (const Case& c : cases)
        for (uint16_t code : {uint16_t{0x82C1}, uint16_t{0x82C2}}) {
            const RECT_NODE r = rect(0, c.y, 80, c.h, 100, 200);
            EXPECT_EQ(check(r, list({{code, 100}})), c.expected) << c.y << " " << c.h;
        }
    // 1.15 at dy 0 is the upper bound: a box of 231 rows in 200 is too tall for つ.
    RECT_NODE tall = rect(0, 0, 80, 231, 100, 200);
    EXPECT_EQ(check(tall, list({{0x82C2, 100}})), 0x82C1);
}

TEST_F(CodeChecks, KanaPositionIsTakenOnThePixelGrid) {
    struct Case {
        int32_t direction;
        int16_t offset; // pixels from the reference box's left (column) or top (row) edge
        uint16_t expected;
    };
    // ア/ァ in a reference box of 35 x 35: the column's share 0.114 is 3.99 pixels, the row's
    // 0.223 is 7.8; an offset is small only beyond the share by more than half a pixel.
    const Case cases[] = {
        {2, 4, 0x8341}, {2, 5, 0x8340}, {2, 0, 0x8341}, {1, 8, 0x8341}, {1, 9, 0x8340},
    };
    for (const Case& c : cases)
        for (uint16_t code : {uint16_t{0x8340}, uint16_t{0x8341}}) {
            const bool column = c.direction == 2;
            const RECT_NODE r = rect(column ? c.offset : 0, column ? 0 : c.offset, 29, 28, 35, 35);
            EXPECT_EQ(check(r, list({{code, 100}}), c.direction, 35), c.expected)
                << c.direction << " " << c.offset << " " << std::hex << code;
        }
}

TEST_F(CodeChecks, ZeroReferenceBoxGivesZeroRatios) {
    // Width and height 0: a narrow cell, every "above" test fails and every "below" one holds.
    RECT_NODE r = rect(10, 10, 30, 30);
    r.spaceLeft = 5;
    r.spaceRight = 4;
    r.spaceTop = 5;
    r.spaceBottom = 4;
    EXPECT_EQ(check(r, list({{0x8166, 100}})), 0x27);   // ’: short and high, in a narrow cell
    EXPECT_EQ(check(r, list({{'C', 100}})), 'c');       // rh 0 is below the capital's height
    EXPECT_EQ(check(r, list({{0x8260, 100}})), 'A');    // narrow cell: full width becomes half
    EXPECT_EQ(check(r, list({{0x819B, 100}})), 0x819B); // ○ is no larger than 0.81
}

TEST_F(CodeChecks, BracketsAgainstTheirRivalParenthesis) {
    const RECT_NODE r = rect(0, 0, 30, 90);
    // Exactly 1.5 times: the brace stays, in the wide cell's width.
    EXPECT_EQ(check(r, list({{'{', 200}, {'a', 250}, {'(', 300}})), 0x816F);
    EXPECT_EQ(check(r, list({{'{', 200}, {'(', 299}})), 0x8169); // wide cell: （
    EXPECT_EQ(check(r, list({{'}', 200}, {')', 339}})), 0x816A);
    EXPECT_EQ(check(r, list({{'}', 200}, {')', 340}})), 0x8170);
    // The search stops at the first parenthesis.
    EXPECT_EQ(check(r, list({{'{', 200}, {'(', 400}, {0x8169, 210}})), 0x816F);
    thread_.categoryMask &= ~0x40u;
    EXPECT_EQ(check(r, list({{'{', 200}, {'(', 299}})), 0x7B); // no full-width symbols at all
}

TEST_F(CodeChecks, KanjiReadByContext) {
    RECT_NODE r = rect(0, 0, 90, 90);
    EXPECT_EQ(check(r, list({{0x9E48, 100}})), 0x93FA); // 曰 at the end of a line becomes 日
    RECT_NODE next = rect(100, 0, 90, 90);
    r.next = &next;
    for (uint16_t following : {uint16_t{0x82AD}, uint16_t{0x82ED}}) {
        List l = list({{0x9E48, 100}});
        l[10] = {following, 100};
        EXPECT_EQ(check(r, l), 0x9E48);
    }
    List l = list({{0x9E48, 100}});
    l[10] = {0x82A0, 100};
    EXPECT_EQ(check(r, l), 0x93FA);
    // After katakana: 口 is ロ, 工 is エ; without katakana allowed nothing changes.
    work_.prevCode = 0x8341;
    EXPECT_EQ(check(r, list({{0x8CFB, 100}})), 0x838D);
    EXPECT_EQ(check(r, list({{0x8D48, 100}})), 0x8347);
    thread_.categoryMask &= ~(0x10u | 0x400u);
    EXPECT_EQ(check(r, list({{0x8CFB, 100}})), 0x8CFB);
}

TEST_F(CodeChecks, ChangedListsAndTheirDistances) {
    RECT_NODE r = rect(0, 0, 30, 90);
    // A corrected first code goes in front; its distance follows from the old ones.
    std::array<CharCandidate, 3> three = {{{'{', 200}, {'(', 400}, {'t', 500}}};
    const int16_t box[4] = {0, 0, 29, 89}, ref[4] = {0, 0, 99, 99};
    change_char(box, ref, three.data(), 1, 3, 100, nullptr, 0, 0, &work_);
    // ｛ in a wide cell (its rival is too far), then 200 / 400 x 200.
    EXPECT_EQ(three[0].code, 0x816F);
    EXPECT_EQ(three[0].distance, 100);
    EXPECT_EQ(three[1].code, '{');
    EXPECT_EQ(three[1].distance, 200);
    EXPECT_EQ(three[2].code, '(');
    EXPECT_EQ(three[2].distance, 400);
    EXPECT_EQ(work_.prevCode, 0x816F);
    EXPECT_EQ(work_.prevCodeCopy, 0x816F);

    List one = list({{'{', 300}});
    change_char2(&r, one.data(), 1, 10, 100, nullptr, 0, 0, &work_);
    EXPECT_EQ(one[0].code, 0x816F);
    EXPECT_EQ(one[0].distance, 225);
    EXPECT_EQ(one[1].code, '{');
    EXPECT_EQ(one[1].distance, 300);
    EXPECT_EQ(one[2].code, 0);
}

TEST_F(CodeChecks, LanguagePathKeepsTheDisplacedDistance) {
    RECT_NODE r = rect(0, 0, 30, 90);
    work_.prevDistance = 7;
    List l = list({{'{', 300}, {'t', 420}});
    change_char2_forEval(&r, l.data(), 1, 10, 100, nullptr, 0, 0, &work_);
    EXPECT_EQ(l[0].code, 0x816F);
    EXPECT_EQ(l[0].distance, 300);
    EXPECT_EQ(l[1].code, '{');
    EXPECT_EQ(l[1].distance, 300);
    EXPECT_EQ(l[2].code, 't');
    EXPECT_EQ(work_.prevCode, 0x816F);
    EXPECT_EQ(work_.prevDistance, 7);
}

TEST_F(CodeChecks, DeletedListsGetTheUnknownCode) {
    RECT_NODE r = rect(0, 0, 90, 90);
    for (uint16_t mode : {uint16_t{0x4000}, uint16_t{0}}) {
        thread_.optionWord = mode;
        List l = list({{0xFFFE, 100}, {0xFFFE, 200}});
        l[2] = {0, 0xFFFF};
        change_char2(&r, l.data(), 1, 10, 100, nullptr, 0, 0, &work_);
        EXPECT_EQ(l[0].code, mode ? 0xFFFF : 0xFFFD);
    }
}

TEST_F(CodeChecks, CategoriesAndWidthRejects) {
    // A narrow cell: ※ has no half-width form; with only half-width symbols allowed it is
    // rejected and never stays first.
    RECT_NODE r = rect(0, 0, 40, 90, 60, 100);
    thread_.categoryMask = 0x1000;
    List l = list({{0x81A6, 100}, {0x2D, 150}});
    EXPECT_EQ(check(r, l), 0xFFFF);
    change_char2(&r, l.data(), 1, 10, 100, nullptr, 0, 0, &work_);
    EXPECT_EQ(l[0].code, 0x81A6); // the reject is taken out again
    EXPECT_EQ(l[0].distance, 100);
    EXPECT_EQ(l[1].code, 0x2D);
    // Half-width symbols requested alone: the conversion pass drops what has no half-width form.
    thread_.extraCategoryMask = 0x40;
    thread_.categoryMask = 0x1040;
    change_char2(&r, l.data(), 1, 10, 100, nullptr, 0, 0, &work_);
    EXPECT_EQ(thread_.categoryMask, 0x1000u);
    EXPECT_EQ(l[0].code, 0x2D);
    EXPECT_EQ(l[0].distance, 150);
    EXPECT_EQ(l[1].code, 0);
    thread_.extraCategoryMask = 0;
    // A correction to a category the word does not allow keeps the code: no ＼ without 0x40.
    thread_.categoryMask = 0x8FFFF & ~0x40u;
    RECT_NODE wide = rect(0, 0, 90, 90);
    EXPECT_EQ(check(wide, list({{0x8141, 100}})), 0x8141);
    thread_.categoryMask = 0x8FFFF;
    EXPECT_EQ(check(wide, list({{0x8141, 100}})), 0x815F);
}

TEST_F(CodeChecks, FullStopOrRing) {
    // An 8 x 8 bitmap holding a ring of 6 x 6 (two runs in its inner columns) and a dot.
    std::vector<uint8_t> bits = {0x00, 0x7C, 0x44, 0x44, 0x44, 0x7C, 0x00, 0x00};
    const int16_t ring[4] = {1, 1, 5, 5};
    EXPECT_EQ(is_ring(ring, bits.data(), 8, 8, 1.1), 1);
    const int16_t solid[4] = {1, 1, 1, 5};
    EXPECT_EQ(is_ring(solid, bits.data(), 8, 8, 1.1), 0);
    const int16_t beyond[4] = {20, 20, 40, 40};
    EXPECT_EQ(is_ring(beyond, bits.data(), 8, 8, 0.0), 0);
    const int16_t across[4] = {-4, -4, 5, 5}; // clipped: the ring's runs over ten columns
    EXPECT_EQ(is_ring(across, bits.data(), 8, 8, 0.5), 1);

    RECT_NODE r = rect(1, 1, 5, 5, 8, 8);
    EXPECT_EQ(check_char2(&r, list({{0x8144, 100}}).data(), 1, 10, 8, bits.data(), 8, 8, &work_), 0x8142);
    RECT_NODE dot = rect(1, 1, 1, 5, 8, 20); // a short dot high in a tall cell stays ．
    EXPECT_EQ(check_char2(&dot, list({{0x8142, 100}}).data(), 1, 10, 8, bits.data(), 8, 8, &work_), 0x8144);
}

// A stem read as 1 or l whose ink a blank row splits under a small top part is the i among its
// candidates (the dot of a slab-serif i); a stem without a dot, two dots, or no i among the
// candidates keep the reading.
TEST_F(CodeChecks, StemUnderItsOwnDotIsAnI) {
    const auto column = [](std::initializer_list<std::pair<int, int>> inked) {
        std::vector<uint8_t> bits(20, 0);
        for (auto [from, to] : inked)
            for (int y = from; y <= to; ++y)
                bits[size_t(y)] = 0x18;
        return bits;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bits;
        List candidates;
        uint16_t expected;
    } cases[] = {
        {"dotted stem read 1", column({{0, 2}, {6, 19}}), list({{'1', 100}, {'i', 120}}), 'i'},
        {"dotted stem read l", column({{0, 2}, {6, 19}}), list({{'l', 100}, {'t', 110}, {'i', 130}}), 'i'},
        {"stem alone", column({{0, 19}}), list({{'1', 100}, {'i', 120}}), '1'},
        {"two dots", column({{0, 2}, {6, 8}}), list({{'l', 100}, {'i', 120}}), 'l'},
        {"a break low in the stem", column({{0, 2}, {6, 12}, {15, 19}}), list({{'l', 100}, {'i', 120}}), 'l'},
        {"no i among the candidates", column({{0, 2}, {6, 19}}), list({{'1', 100}, {'l', 120}}), '1'},
    };
    for (const auto& c : cases) {
        const RECT_NODE r = rect(0, 0, 8, 20, 20, 20);
        EXPECT_EQ(check_char2(&r, c.candidates.data(), 1, 10, 40, c.bits.data(), 8, 20, &work_), c.expected)
            << c.what;
    }
}

// A small circle read as the semi-voiced mark ゜ is a full stop when it sits low in the line (as the
// full stops of a 10 pt sans page were read); high after katakana it stays the mark.
TEST_F(CodeChecks, SemiVoicedMarkLowInTheLineIsAFullStop) {
    struct Case {
        uint16_t prev;
        int16_t y;
        uint16_t expected;
    };
    const Case cases[] = {
        {0x82F1, 60, 0x8142}, // ん then a circle at dy 0.6: 。
        {0x8393, 60, 0x8142}, // ン likewise
        {0x836E, 0, 0x814B},  // ハ then a circle at the top: ゜
        {0x82F1, 0, 0x814B},  // high after a hiragana: kept
    };
    for (const Case& c : cases) {
        work_.prevCode = c.prev;
        EXPECT_EQ(check(rect(5, c.y, 36, 36), list({{0x814B, 100}})), c.expected)
            << std::hex << c.prev << " " << std::dec << c.y;
    }
}

TEST_F(CodeChecks, LongVowelMarkAndHyphen) {
    struct Case {
        uint16_t prev, code;
        int16_t y, w;
        uint16_t expected;
    };
    const Case cases[] = {
        {0x8341, 0x815D, 45, 80, 0x815B}, // after katakana: ー
        {0x889F, 0x815B, 45, 90, 0x88EA}, // after a kanji in a wide cell: 一
        {0x82A0, 0x815B, 45, 30, 0x815B}, // after hiragana, mid height: ー stays
        {0x82A0, 0x817C, 45, 30, 0x815D}, // a short － is ‐
        {0x82A0, 0x817C, 5, 80, 0x8150},  // high up: ￣
        {0x82A0, 0x817C, 80, 80, 0x8151}, // low: ＿
    };
    for (const Case& c : cases) {
        work_.prevCode = c.prev;
        const RECT_NODE r = rect(0, c.y, c.w, 8);
        EXPECT_EQ(check(r, list({{c.code, 100}})), c.expected) << std::hex << c.code << " after " << c.prev;
    }
}

class GbkCodeChecks : public CodeChecks {
protected:
    void SetUp() override {
        CodeChecks::SetUp();
        saved_ = glyphread::gCharSet;
        glyphread::gCharSet = glyphread::kCharSetGbk;
    }
    void TearDown() override { glyphread::gCharSet = saved_; }
    uint32_t saved_ = 0;
};

TEST_F(GbkCodeChecks, RingOrMiddleDot) {
    std::vector<uint8_t> bits = {0x00, 0x7C, 0x44, 0x44, 0x44, 0x7C, 0x00, 0x00};
    RECT_NODE ring = rect(1, 1, 5, 5, 8, 8);
    RECT_NODE solid = rect(1, 1, 1, 5, 8, 20);
    // A lone degree sign (between mid and full height, no letter before) stays as it is read.
    EXPECT_EQ(check_char2(&ring, list({{0xA1E3, 100}}).data(), 1, 10, 8, bits.data(), 8, 8, &work_), 0xA1E3);
    EXPECT_EQ(check_char2(&solid, list({{0xA1E3, 100}}).data(), 1, 10, 8, bits.data(), 8, 8, &work_), 0xA1A4);
}

TEST_F(GbkCodeChecks, SmallCharacterTestIsPlain) {
    // 20 x 40 in a 100 x 100 cell: the plain test needs both ratios at most 0.35.
    const int16_t tall[4] = {0, 0, 19, 39}, ref[4] = {0, 0, 99, 99};
    EXPECT_EQ(check_small_char(tall, ref, 0, 0.35), 0); // handed over: no mixed bounds
    EXPECT_EQ(check_small_char(tall, ref, 1, 0.35), 1);
    glyphread::gCharSet = glyphread::kCharSetShiftJis;
    EXPECT_EQ(check_small_char(tall, ref, 0, 0.35), 1); // 3 hr <= 2 t fails, 2 hr <= 3 t and 3 wr <= 2 t hold
}

TEST_F(GbkCodeChecks, PlusAfterHanziIsTen) {
    RECT_NODE r = rect(0, 0, 90, 90);
    for (int32_t direction : {1, 2}) {
        work_.prevCodeGbk = 0xB0A1;
        EXPECT_EQ(check(r, list({{0xA3AB, 100}}), direction), 0xCAAE) << direction;
        work_.prevCodeGbk = 0x41;
        EXPECT_EQ(check(r, list({{0xA3AB, 100}}), direction), 0xA3AB) << direction;
    }
    thread_.categoryMask &= ~0x01u;
    work_.prevCodeGbk = 0xB0A1;
    EXPECT_EQ(check(r, list({{0xA3AB, 100}}), 1), 0xA3AB);
}

TEST_F(GbkCodeChecks, RejectedCodesStayInTheList) {
    // Half-width symbols requested alone: ※ (no half-width row) is rejected, ＋ converted.
    thread_.categoryMask = 0x1040 | 0x01;
    thread_.extraCategoryMask = 0x40;
    RECT_NODE r = rect(0, 0, 90, 90);
    List l = list({{0xB0A1, 100}, {0xA1F9, 200}, {0xA3AB, 300}});
    change_char2(&r, l.data(), 1, 10, 100, nullptr, 0, 0, &work_);
    EXPECT_EQ(l[0].code, 0xB0A1);
    EXPECT_EQ(l[1].code, 0xFFFF);
    EXPECT_EQ(l[2].code, 0x2B);
    EXPECT_EQ(work_.prevCodeGbk, 0xB0A1);
    EXPECT_EQ(work_.prevCode, 0);
    // A narrow-cell conversion answers a half-width code, 0 or a reject.
    thread_.categoryMask = 0x1000;
    EXPECT_EQ(zcdtohcd_gbk(0xA3AB, &work_), 0x2B);
    EXPECT_EQ(zcdtohcd_gbk(0xA1F9, &work_), 0xFFFF);
    EXPECT_EQ(zcdtohcd_gbk(0xB0A1, &work_), 0);
    // An emptied list gets 0xFFFF whatever the mode word.
    thread_.extraCategoryMask = 0;
    thread_.optionWord = 0;
    List deleted = list({{0xFFFE, 100}});
    change_char2(&r, deleted.data(), 1, 10, 100, nullptr, 0, 0, &work_);
    EXPECT_EQ(deleted[0].code, 0xFFFF);
}

} // namespace
