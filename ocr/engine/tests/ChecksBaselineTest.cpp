// Fitted top lines and baselines, the reference boxes they give, and the letter-case and
// small-kana decisions over built lines.
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "checks/Baseline.h"
#include "checks/Checks.h"
#include "checks/ShapeTables.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace {

struct CharSpec {
    uint16_t code;
    int16_t x, y, width, height;
    uint16_t distance = 100;
    std::vector<uint16_t> rivals = {}; // further candidates, distance 200, 300, ...
};

// A block of horizontal lines built from character specs; lines are linked in order.
struct Block {
    std::deque<std::vector<RECT_NODE>> rects;
    std::deque<std::vector<uint32_t>> cands;
    std::deque<TEXT_LINE> lines;

    explicit Block(const std::vector<std::vector<CharSpec>>& specs) {
        for (const auto& spec : specs) {
            auto& r = rects.emplace_back(spec.size());
            auto& c = cands.emplace_back(spec.size() * kLineCandidates, 0u);
            for (size_t j = 0; j < spec.size(); ++j) {
                const CharSpec& s = spec[j];
                r[j] = RECT_NODE{};
                r[j].x = s.x;
                r[j].y = s.y;
                r[j].width = s.width;
                r[j].height = s.height;
                r[j].spaceLeft = s.x;
                r[j].spaceTop = s.y;
                r[j].spaceRight = static_cast<int16_t>(s.x + s.width - 1);
                r[j].spaceBottom = static_cast<int16_t>(s.y + s.height - 1);
                c[j * kLineCandidates] = makeCand(s.code, s.distance);
                for (size_t k = 0; k < s.rivals.size(); ++k)
                    c[j * kLineCandidates + k + 1] =
                        makeCand(s.rivals[k], static_cast<uint16_t>(200 + 100 * k));
            }
            TEXT_LINE& line = lines.emplace_back();
            line = TEXT_LINE{};
            line.direction = 1;
            line.rects = r.data();
            line.cands = c.data();
            line.count = static_cast<int16_t>(spec.size());
        }
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            lines[i].next = &lines[i + 1];
    }
    TEXT_LINE* first() { return &lines[0]; }
    uint16_t code(size_t line, size_t j, size_t k = 0) const {
        return candCode(cands[line][j * kLineCandidates + k]);
    }
    uint16_t distance(size_t line, size_t j, size_t k = 0) const {
        return candDistance(cands[line][j * kLineCandidates + k]);
    }
};

// A row of characters of one height standing on row `base` (bottom row base - 1), 40 pixels apart.
std::vector<CharSpec> row(const std::vector<std::pair<uint16_t, int16_t>>& codeHeights, int16_t base = 100) {
    std::vector<CharSpec> out;
    int16_t x = 0;
    for (auto [code, h] : codeHeights) {
        out.push_back({code, x, static_cast<int16_t>(base - h), 20, h});
        x = static_cast<int16_t>(x + 40);
    }
    return out;
}

class Checks : public ::testing::Test {
protected:
    void SetUp() override {
        thread_.categoryMask = 0x8FFFF;
        work_.thread = &thread_;
    }
    ThreadSharedData thread_{};
    GlobalData work_{};
};

TEST(CheckClasses, LettersKanaAndCategories) {
    struct Case {
        uint16_t code;
        int32_t alph, kana;
    };
    const Case cases[] = {
        {'c', 1, 255},     {'C', 2, 255},     {'K', 1, 255},      {'k', 9, 255},     {'a', 3, 255},
        {'t', 4, 255},     {'Q', 5, 255},     {'g', 6, 255},      {'y', 7, 255},     {'P', 8, 255},
        {'l', 14, 255},    {0x8283, 17, 255}, {0x826F, 24, 255},  {0x829F, 255, 17}, {0x82A0, 255, 18},
        {0x82C1, 255, 19}, {0x82C2, 255, 20}, {0x82A9, 255, 25},  {0x8383, 255, 17}, {0x8396, 255, 17},
        {0x8391, 255, 30}, {0xA7, 255, 1},    {0xB1, 255, 2},     {0xAF, 255, 3},    {0xB6DE, 255, 9},
        {0xDE, 255, 255},  {0xB0, 255, 255},  {0x889F, 255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkalphclass(c.code), c.alph) << std::hex << c.code;
        EXPECT_EQ(checkkanaclass(c.code), c.kana) << std::hex << c.code;
    }
    EXPECT_EQ(checkcategtype('2', 10, 20), kCategoryDigit);
    EXPECT_EQ(checkcategtype(0x8251, 10, 20), kCategoryDigit);
    EXPECT_EQ(checkcategtype('1', 10, 20), kNoClass);
    EXPECT_EQ(checkcategtype(0x889F, 28, 40), kCategorySquare);
    EXPECT_EQ(checkcategtype(0x889F, 27, 40), kNoClass);
    EXPECT_EQ(checkcategtype(0x98A0, 40, 40), kNoClass); // level 2
}

TEST_F(Checks, BlockFitSharesTheSlopeOfTiltedLines) {
    // Line 0 rises 0.1 per column; line 1 is level; line 2 has a single reference in each pass.
    std::vector<CharSpec> tilted, level;
    for (int16_t x = 0; x <= 300; x = static_cast<int16_t>(x + 100)) {
        tilted.push_back({'A', x, static_cast<int16_t>(10 + x / 10), 20, 30});
        level.push_back({'A', x, 100, 20, 30});
    }
    Block block({tilted, level, {{'A', 0, 200, 20, 30}, {0x889F, 50, 195, 30, 40}}});
    BaselineModel models[3]{};
    ASSERT_EQ(makeline_all(block.first(), models, 3, 0), 0);
    for (const BaselineModel& m : models) {
        EXPECT_FLOAT_EQ(m.slope, 0.1f);
        EXPECT_EQ(m.topValid, 1);
        EXPECT_EQ(m.bottomValid, 1);
        EXPECT_EQ(m.mode, 0);
    }
    EXPECT_NEAR(models[0].topIntercept, 9.0f, 1e-4);
    EXPECT_NEAR(models[0].bottomIntercept, 39.0f, 1e-4);
    // The level line gets both lines from the block slope.
    EXPECT_NEAR(models[1].topIntercept, 84.0f, 1e-4);
    EXPECT_NEAR(models[1].bottomIntercept, 114.0f, 1e-4);
    // Through the highest top and the lowest bottom row, at their right edges.
    EXPECT_NEAR(models[2].topIntercept, 195.0f - 7.9f, 1e-4);
    EXPECT_NEAR(models[2].bottomIntercept, 234.0f - 7.9f, 1e-4);

    // Reference rows follow the lines, within the image.
    ASSERT_EQ(getspace_baseline_all(block.first(), models, 236, 0), 0);
    EXPECT_EQ(block.rects[0][3].spaceTop, 40);     // row 0.1 * 310 + 9 = 40
    EXPECT_EQ(block.rects[0][3].spaceBottom, 70);  // row 70 against its own bottom row 69
    EXPECT_EQ(block.rects[2][0].spaceBottom, 229); // its own bottom row lies below the line's 227
    EXPECT_EQ(block.rects[2][1].spaceBottom, 234); // its own bottom row stays below the line
    // The kanji is not selected by select 0: select 1 takes it, clamped to the image.
    BaselineModel low = models[2];
    low.bottomIntercept = 300.0f;
    const BaselineModel lows[3] = {models[0], models[1], low};
    ASSERT_EQ(getspace_baseline_all(block.first(), lows, 236, 1), 0);
    EXPECT_EQ(block.rects[2][1].spaceBottom, 235);
    EXPECT_EQ(block.rects[2][0].spaceBottom, 229); // a letter: unchanged by select 1
}

TEST_F(Checks, BlockFitWithoutReferencesLeavesTheModels) {
    Block block({row({{0x82A0, 30}, {0x82A2, 30}}), row({{0x829F, 20}})});
    BaselineModel models[2]{};
    ASSERT_EQ(makeline_all(block.first(), models, 2, 0), 0);
    EXPECT_EQ(models[0].topValid | models[0].bottomValid | models[1].topValid | models[1].bottomValid, 0);
    // The kana fit takes the kana of class 9 (か, き) only; the spread must reach half the line.
    Block kana(
        {row({{0x82A9, 30}, {0x82AB, 30}, {0x82A0, 30}}), row({{0x82A9, 30}, {0x82A0, 30}, {0x82AB, 30}})});
    ASSERT_EQ(makeline_all(kana.first(), models, 2, 1), 0);
    EXPECT_EQ(models[0].mode, 1);
    EXPECT_EQ(models[0].slope, 0.0f); // both lines level: no line contributes a slope
    EXPECT_EQ(models[0].bottomValid, 0);
}

TEST_F(Checks, SingleLineFit) {
    std::vector<uint32_t> rowWords(3 * kCandidateRowWords, 0u);
    SEGINFO segs[3]{};
    const int16_t lefts[3] = {0, 100, 200};
    for (int i = 0; i < 3; ++i) {
        rowWords[i * kCandidateRowWords] = makeCand('A', 100);
        segs[i].row = &rowWords[i * kCandidateRowWords];
        segs[i].left = lefts[i];
        segs[i].right = static_cast<int16_t>(lefts[i] + 19);
        segs[i].top = static_cast<int16_t>(20 + lefts[i] / 10);
        segs[i].bottom = static_cast<int16_t>(segs[i].top + 29);
        segs[i].space[1] = -5;
        segs[i].space[3] = -5;
        if (i) segs[i - 1].next = &segs[i];
    }
    BaselineModel m{};
    ASSERT_EQ(makeline(segs, &m, 1, 0), 0);
    EXPECT_EQ(m.topValid, 1);
    EXPECT_EQ(m.bottomValid, 1);
    EXPECT_FLOAT_EQ(m.slope, 0.1f);
    EXPECT_NEAR(m.topIntercept, 19.0f, 1e-4);
    ASSERT_EQ(getspace_baseline(segs, &m, 0), 0);
    EXPECT_EQ(segs[2].space[1], 40);
    EXPECT_EQ(segs[2].space[3], 70);

    // Every centre in one column: no slope, no usable line; the reference rows become the
    // characters' own.
    for (SEGINFO& s : segs) {
        s.left = 0;
        s.right = 19;
        s.space[1] = s.space[3] = -5;
    }
    BaselineModel flat{};
    ASSERT_EQ(makeline(segs, &flat, 1, 0), 0);
    EXPECT_EQ(flat.topValid, 0);
    EXPECT_EQ(flat.bottomValid, 0);
    ASSERT_EQ(getspace_baseline(segs, &flat, 0), 0);
    for (const SEGINFO& s : segs) {
        EXPECT_EQ(s.space[1], s.top);
        EXPECT_EQ(s.space[3], s.bottom);
    }
    RECT_NODE r{};
    r.width = 20;
    r.height = 30;
    EXPECT_EQ(casep(&r, flat.slope, 10.0f), -1);

    // A line without references keeps the reference rows the caller set.
    for (SEGINFO& s : segs) {
        s.row[0] = makeCand(0x2D, 100); // a hyphen: no reference
        s.space[1] = s.space[3] = -5;
    }
    BaselineModel none{};
    ASSERT_EQ(makeline(segs, &none, 1, 0), 0);
    ASSERT_EQ(getspace_baseline(segs, &none, 0), 0);
    EXPECT_EQ(segs[0].space[1], -5);
    EXPECT_EQ(segs[0].space[3], -5);
}

TEST(CheckCase, HeightAboveTheBaseline) {
    RECT_NODE p{};
    p.x = 0;
    p.width = 20;
    p.y = 70;
    p.height = 32; // bottom row 101: two rows below the baseline row 100
    EXPECT_EQ(casep(&p, 0.0f, 100.0f), 31);
    p.height = 30; // standing on the baseline
    EXPECT_EQ(casep(&p, 0.0f, 100.0f), -1);
    p.y = 101; // below the baseline
    EXPECT_EQ(casep(&p, 0.0f, 100.0f), -1);
}

TEST(CheckCase, OtsuThreshold) {
    int32_t histogram[31] = {};
    histogram[20] = 4;
    histogram[30] = 3;
    int32_t t = -1;
    ASSERT_EQ(hanbetsu(histogram, 31, 7, &t), 0);
    EXPECT_GE(t, 20);
    EXPECT_LT(t, 30);
    int32_t one[5] = {0, 0, 3, 0, 0};
    ASSERT_EQ(hanbetsu(one, 5, 3, &t), 0);
    EXPECT_EQ(t, 0);
}

TEST_F(Checks, LetterCaseByLine) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, int16_t>> letters;
        uint32_t allowed;
        std::vector<uint16_t> expected; // first codes after the decision
    };
    const Case cases[] = {
        {"x-height letters make c o s lower",
         {{'a', 20}, {'e', 20}, {'C', 20}, {'O', 21}, {0x8272, 20}},
         0x8FFFF,
         {'a', 'e', 'c', 'o', 0x8293}},
        {"lower case not allowed keeps them",
         {{'a', 20}, {'C', 20}, {0x8272, 20}},
         0x8FFFF & ~0x200u & ~0x08u,
         {'a', 'C', 0x8272}},
        {"capitals of one cluster make them upper",
         {{'A', 30}, {'B', 30}, {'c', 29}, {'o', 28}, {'K', 28}},
         0x8FFFF,
         {'A', 'B', 'C', 'O', 'K'}},
        {"close to q y: upper", {{'q', 20}, {'y', 20}, {'c', 19}, {'s', 20}}, 0x8FFFF, {'q', 'y', 'C', 'S'}},
        {"taller than q y: lower",
         {{'q', 20}, {'y', 20}, {'C', 21}, {'S', 21}},
         0x8FFFF,
         {'q', 'y', 'c', 's'}},
        {"only hanzi-like kanji: no decision", {{0x889F, 30}, {0x88A0, 30}}, 0x8FFFF, {0x889F, 0x88A0}},
    };
    for (const Case& c : cases) {
        Block block({row(c.letters)});
        BaselineModel m{};
        thread_.categoryMask = c.allowed;
        ASSERT_EQ(change_daisyou(block.first(), &m, 0, &work_), 0) << c.name;
        for (size_t j = 0; j < c.expected.size(); ++j)
            EXPECT_EQ(block.code(0, j), c.expected[j]) << c.name << " " << j;
    }
}

TEST_F(Checks, CaseOfPFromTheBaselineAndTheCandidateList) {
    // x-height letters standing on row 100; p reaches two rows below, P stands on the line.
    auto letters = row({{'a', 20}, {'e', 20}, {'n', 20}});
    letters.push_back({'P', 120, 80, 20, 22});
    letters.push_back({'P', 160, 70, 20, 30});
    letters.push_back({'C', 200, 80, 20, 20, 300, {'c', 'e', 'o', 'G', 'Q', '0', 'D', 'O', 'U'}});
    Block block({letters});
    BaselineModel m{};
    m.bottomValid = 1;
    m.bottomIntercept = 100.0f;
    ASSERT_EQ(change_daisyou(block.first(), &m, 0, &work_), 0);
    EXPECT_EQ(block.code(0, 3), 'p'); // 20 rows above the line
    EXPECT_EQ(block.code(0, 4), 'P'); // never measured
    // A full list loses its tenth entry.
    EXPECT_EQ(block.code(0, 5, 0), 'c');
    EXPECT_EQ(block.code(0, 5, 1), 'C');
    EXPECT_EQ(block.code(0, 5, 9), 'O');
    EXPECT_EQ(block.distance(0, 5, 0), 300 * 300 / 200);
}

TEST_F(Checks, LanguagePathKeepsTheDisplacedDistance) {
    // Capitals fix the cluster: c becomes C with the distance of the c it displaces.
    auto letters = row({{'A', 30}, {'B', 30}});
    letters.push_back({'c', 80, 71, 20, 29, 300, {'e'}});
    Block block({letters});
    block.cands[0][2 * kLineCandidates + 1] = makeCand('e', 420);
    BaselineModel m{};
    ASSERT_EQ(change_daisyou_forEval(block.first(), &m, 0, &work_), 0);
    EXPECT_EQ(block.code(0, 2, 0), 'C');
    EXPECT_EQ(block.distance(0, 2, 0), 300);
    EXPECT_EQ(block.code(0, 2, 1), 'c');
    EXPECT_EQ(block.distance(0, 2, 1), 300);
    EXPECT_EQ(block.code(0, 2, 2), 'e');
    EXPECT_EQ(block.distance(0, 2, 2), 420);

    // Small kana likewise.
    Block kana({{{0x82A9, 0, 70, 20, 30}, {0x82C2, 40, 85, 14, 14, 250}}});
    for (RECT_NODE& r : kana.rects[0])
        r.spaceBottom = 99;
    m.mode = 1;
    ASSERT_EQ(change_daisyou_jp_forEval(kana.first(), &m, &work_), 0);
    EXPECT_EQ(kana.code(0, 1, 0), 0x82C1);
    EXPECT_EQ(kana.distance(0, 1, 0), 250);
    EXPECT_EQ(kana.code(0, 1, 1), 0x82C2);
}

// Letter case in GBK text, with the engine's code page set to GBK.
class GbkChecks : public Checks {
protected:
    void SetUp() override {
        Checks::SetUp();
        saved_ = glyphread::gCharSet;
        glyphread::gCharSet = glyphread::kCharSetGbk;
    }
    void TearDown() override { glyphread::gCharSet = saved_; }
    uint32_t saved_ = 0;
};

TEST_F(GbkChecks, LetterCaseByLine) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, int16_t>> letters;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"hanzi only", {{0xB0A1, 30}, {0xD2BB, 30}}, {0xB0A1, 0xD2BB}},
        {"next to digits at close heights: upper",
         {{'3', 30}, {0xA3B4, 30}, {'c', 29}, {0xA3EF, 28}},
         {'3', 0xA3B4, 'C', 0xA3CF}},
        {"full-width 2 is no tall reference", {{0xA3B2, 30}, {'c', 29}, {'o', 30}}, {0xA3B2, 'c', 'o'}},
        {"x-height letters: lower",
         {{'a', 20}, {0xA3E5, 20}, {0xA3C3, 20}, {'S', 21}},
         {'a', 0xA3E5, 0xA3E3, 's'}},
    };
    for (const Case& c : cases) {
        Block block({row(c.letters)});
        LineCaseInfo m{};
        int32_t t = -1;
        ASSERT_EQ(threshold_hanbetsu_gbk(block.first(), &m, &t, 0), 0);
        if (c.letters[0].first == 0xB0A1) EXPECT_EQ(t, 0);
        // The Shift-JIS entry hands over under the GBK code page.
        ASSERT_EQ(change_daisyou(block.first(), &m, 0, &work_), 0) << c.name;
        for (size_t j = 0; j < c.expected.size(); ++j)
            EXPECT_EQ(block.code(0, j), c.expected[j]) << c.name << " " << j;
    }
    EXPECT_EQ(checkcategtype_gbk(0xA3B2, 10, 30), kCategoryDigit);
    EXPECT_EQ(checkcategtype_gbk(0xB0A1, 30, 30), kCategorySquare);
    EXPECT_EQ(checkcategtype_gbk(0x889F, 30, 30), kNoClass);
    EXPECT_EQ(checkalphclass_gbk(0xA3C3), 18);
    EXPECT_EQ(checkalphclass_gbk(0x8262), kNoClass);
}

TEST_F(GbkChecks, FullListLosesItsTenthAndSelectorsAreRefused) {
    auto letters = row({{'3', 30}, {'4', 30}});
    letters.push_back({'c', 80, 71, 20, 29, 200, {'e', 'o', 'G', 'Q', '0', 'D', 'O', 'U', 'V'}});
    Block block({letters});
    LineCaseInfo m{};
    ASSERT_EQ(change_daisyou_gbk(block.first(), &m, 0, &work_), 0);
    EXPECT_EQ(block.code(0, 2, 0), 'C');
    EXPECT_EQ(block.code(0, 2, 1), 'c');
    EXPECT_EQ(block.code(0, 2, 9), 'U');

    // Selector 1 is refused before anything changes.
    LineCaseInfo models[1] = {{0.5f, 1.0f, 2.0f, 1, 1, 7}};
    const LineCaseInfo before = models[0];
    int32_t t = -1;
    EXPECT_EQ(makeline_all_gbk(block.first(), models, 1, 1), 14);
    EXPECT_EQ(makeline_all(block.first(), models, 1, 1), 14); // handed over
    EXPECT_EQ(threshold_hanbetsu_gbk(block.first(), models, &t, 1), 14);
    EXPECT_EQ(change_daisyou_gbk(block.first(), models, 1, &work_), 14);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(models[0].slope, before.slope);
    EXPECT_EQ(models[0].mode, before.mode);
    SEGINFO seg{};
    EXPECT_EQ(makeline_gbk(&seg, models, 1, 1), 14);
    EXPECT_EQ(block.code(0, 2, 0), 'C');
}

TEST_F(GbkChecks, WorkFailsCleanlyWhenMemoryRunsOut) {
    Block block({row({{'3', 30}, {'c', 29}, {'e', 20}, {0xA3CF, 30}}), row({{0xB0A1, 30}, {'o', 20}}, 200)});
    std::vector<uint32_t> words(2 * kCandidateRowWords, 0u);
    SEGINFO segs[2]{};
    for (int i = 0; i < 2; ++i) {
        words[i * kCandidateRowWords] = makeCand('A', 100);
        segs[i].row = &words[i * kCandidateRowWords];
        segs[i].left = static_cast<int16_t>(i * 100);
        segs[i].right = static_cast<int16_t>(i * 100 + 19);
        segs[i].top = static_cast<int16_t>(i * 10);
        segs[i].bottom = static_cast<int16_t>(i * 10 + 29);
    }
    segs[0].next = &segs[1];
    LineCaseInfo models[2]{};
    int32_t histogram[3] = {1, 0, 1};
    int32_t t = 0;
    const std::vector<std::pair<const char*, std::function<int32_t()>>> calls = {
        {"makeline_gbk", [&] { return makeline_gbk(segs, models, 1, 0); }},
        {"makeline_all_gbk", [&] { return makeline_all_gbk(block.first(), models, 2, 0); }},
        {"hanbetsu_gbk", [&] { return hanbetsu_gbk(histogram, 3, 2, &t); }},
        {"threshold_hanbetsu_gbk", [&] { return threshold_hanbetsu_gbk(block.first(), models, &t, 0); }},
        {"change_daisyou_gbk", [&] { return change_daisyou_gbk(block.first(), models, 0, &work_); }},
        {"change_daisyou_forEval_gbk",
         [&] { return change_daisyou_forEval_gbk(block.first(), models, 0, &work_); }},
        {"checkBlock",
         [&] { return glyphread::checks::checkBlock(block.first(), 2, 300, nullptr, 0, &work_); }},
    };
    for (const auto& [name, call] : calls) {
        for (int64_t n = 1;; ++n) {
            glyphread::memctl::failNthAllocation(n);
            const int32_t result = call();
            const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
            glyphread::memctl::failNthAllocation(0);
            if (!failed) {
                EXPECT_EQ(result, 0) << name;
                EXPECT_GT(n, 1) << name << " allocates nothing";
                break;
            }
            EXPECT_EQ(result, 1) << name << " failing allocation " << n;
        }
    }
}

TEST_F(GbkChecks, LanguagePathHandsOver) {
    auto letters = row({{'3', 30}, {'4', 30}});
    letters.push_back({0xA3E3, 80, 71, 20, 29, 300, {'e'}});
    Block block({letters});
    block.cands[0][2 * kLineCandidates + 1] = makeCand('e', 420);
    LineCaseInfo m{};
    ASSERT_EQ(change_daisyou_forEval(block.first(), &m, 0, &work_), 0);
    EXPECT_EQ(block.code(0, 2, 0), 0xA3C3);
    EXPECT_EQ(block.distance(0, 2, 0), 300);
    EXPECT_EQ(block.code(0, 2, 1), 0xA3E3);
    EXPECT_EQ(block.distance(0, 2, 1), 300);
}

TEST_F(Checks, SmallKanaByBaselineDistance) {
    // Kana standing on row 100 with reference bottoms at row 99; a small っ sits low.
    std::vector<CharSpec> kana = {
        {0x82A9, 0, 70, 20, 30},   // か: reference, D = 99 - 85 = 14
        {0x82C2, 40, 85, 14, 14},  // つ read for a small っ: D = 99 - 92 = 7
        {0x82C1, 80, 70, 20, 30},  // っ read for a full-size つ: D = 14
        {0x8384, 120, 84, 14, 15}, // ヤ small: D = 99 - 91.5
    };
    Block block({kana});
    for (RECT_NODE& r : block.rects[0])
        r.spaceBottom = 99;
    BaselineModel m{};
    m.mode = 1;
    EXPECT_FLOAT_EQ(glyphread::checks::smallKanaThreshold(block.first(), m), 0.86f * 14.0f);
    ASSERT_EQ(change_daisyou_jp(block.first(), &m, &work_), 0);
    EXPECT_EQ(block.code(0, 1), 0x82C1);
    EXPECT_EQ(block.code(0, 2), 0x82C2);
    EXPECT_EQ(block.code(0, 3), 0x8383);

    // A kana whose foot reaches below the fitted baseline (row 100) is measured from it: ヤ down to
    // row 103 has D 14 from its own bottom (full-size) and 11 from the baseline (small).
    for (uint8_t fitted : {0, 1}) {
        Block low({{kana[0], {0x8384, 40, 74, 20, 30}}});
        low.rects[0][0].spaceBottom = 99;
        low.rects[0][1].spaceBottom = 103;
        BaselineModel fit{};
        fit.mode = 1;
        fit.bottomValid = fitted;
        fit.bottomIntercept = 100.0f;
        ASSERT_EQ(change_daisyou_jp(low.first(), &fit, &work_), 0);
        EXPECT_EQ(low.code(0, 1), fitted ? 0x8383 : 0x8384) << int(fitted);
    }

    // Without a reference character: 0.86 of the largest distance of the other characters.
    Block others({{{0x82C2, 0, 85, 14, 14}, {'a', 40, 70, 20, 30}, {0x8140, 80, 0, 20, 20}}});
    for (RECT_NODE& r : others.rects[0])
        r.spaceBottom = 99;
    EXPECT_FLOAT_EQ(glyphread::checks::smallKanaThreshold(others.first(), m), 0.86f * 14.0f);
    m.mode = 0; // a letter fit decides no kana
    EXPECT_EQ(glyphread::checks::smallKanaThreshold(others.first(), m), 0.0f);
}

TEST_F(Checks, KanaDecisionNeedsItsCategory) {
    EXPECT_EQ(daisyou_change_kana(0xA7, 1, &work_, 5.0f, 6.0f), 0xB1);
    EXPECT_EQ(daisyou_change_kana(0xB1, 2, &work_, 5.0f, 4.0f), 0xA7);
    EXPECT_EQ(daisyou_change_kana(0x8396, 17, &work_, 5.0f, 6.0f), 0x8350);
    thread_.categoryMask = 0x8FFFF & ~0x400u;
    EXPECT_EQ(daisyou_change_kana(0xA7, 1, &work_, 5.0f, 6.0f), 0xA7);
    thread_.categoryMask = 0x20;
    EXPECT_EQ(daisyou_change_kana(0x8362, 19, &work_, 5.0f, 6.0f), 0x8363);
}

TEST_F(Checks, BlockChecksInOrder) {
    // Letters: the capitals fix both lines, so c and o of nearly their height are capitals.
    // Kana on a line falling one row in 40: か and き fix the kana lines; a small low character
    // read as つ is っ, a full-size one read as っ is つ.
    Block block({row({{'A', 30}, {'B', 30}, {'c', 29}, {'o', 28}}),
                 {{0x82A9, 0, 170, 20, 30},
                  {0x82C2, 40, 187, 14, 14},
                  {0x82AB, 80, 172, 20, 30},
                  {0x82C1, 120, 173, 20, 30}}});
    work_.prevCodeCopy = 0;
    ASSERT_EQ(glyphread::checks::checkBlock(block.first(), 2, 300, nullptr, 0, &work_), 0);
    EXPECT_EQ(block.code(0, 2), 'C');
    EXPECT_EQ(block.code(0, 3), 'O');
    EXPECT_EQ(block.code(1, 0), 0x82A9);
    EXPECT_EQ(block.code(1, 1), 0x82C1);
    EXPECT_EQ(block.code(1, 2), 0x82AB);
    EXPECT_EQ(block.code(1, 3), 0x82C2);
    // Reference rows come from the fits: the kana line's top row is that of か and き.
    EXPECT_EQ(block.rects[1][1].spaceTop, 170);
    EXPECT_EQ(block.rects[1][1].spaceBottom, 200);
    EXPECT_EQ(work_.prevCode, 0x82C2);
}

TEST_F(Checks, WorkFailsCleanlyWhenMemoryRunsOut) {
    Block block({row({{'A', 30}, {'c', 20}, {'e', 20}, {'O', 30}}),
                 row({{0x82A9, 30}, {0x82C2, 14}, {0x82AB, 30}}, 200)});
    std::vector<uint32_t> words(2 * kCandidateRowWords, 0u);
    SEGINFO segs[2]{};
    for (int i = 0; i < 2; ++i) {
        words[i * kCandidateRowWords] = makeCand('A', 100);
        segs[i].row = &words[i * kCandidateRowWords];
        segs[i].left = static_cast<int16_t>(i * 100);
        segs[i].right = static_cast<int16_t>(i * 100 + 19);
        segs[i].top = static_cast<int16_t>(i * 10);
        segs[i].bottom = static_cast<int16_t>(i * 10 + 29);
    }
    segs[0].next = &segs[1];
    BaselineModel models[2]{};
    models[1].mode = 1;
    int32_t histogram[3] = {1, 0, 1};
    int32_t t = 0;
    const std::vector<std::pair<const char*, std::function<int32_t()>>> calls = {
        {"makeline", [&] { return makeline(segs, models, 1, 0); }},
        {"makeline_all", [&] { return makeline_all(block.first(), models, 2, 0); }},
        {"hanbetsu", [&] { return hanbetsu(histogram, 3, 2, &t); }},
        {"threshold_hanbetsu", [&] { return threshold_hanbetsu(block.first(), 0.0f, 0, &t, 0, 0.0f, 0.0f); }},
        {"change_daisyou", [&] { return change_daisyou(block.first(), models, 0, &work_); }},
        {"change_daisyou_jp", [&] { return change_daisyou_jp(block.first(), models, &work_); }},
        {"change_daisyou_forEval", [&] { return change_daisyou_forEval(block.first(), models, 0, &work_); }},
        {"change_daisyou_jp_forEval",
         [&] { return change_daisyou_jp_forEval(block.first(), models, &work_); }},
        {"checkBlock",
         [&] { return glyphread::checks::checkBlock(block.first(), 2, 300, nullptr, 0, &work_); }},
    };
    for (const auto& [name, call] : calls) {
        for (int64_t n = 1;; ++n) {
            glyphread::memctl::failNthAllocation(n);
            const int32_t result = call();
            const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
            glyphread::memctl::failNthAllocation(0);
            if (!failed) {
                EXPECT_EQ(result, 0) << name;
                EXPECT_GT(n, 1) << name << " allocates nothing";
                break;
            }
            EXPECT_EQ(result, 1) << name << " failing allocation " << n;
        }
    }
    EXPECT_EQ(threshold_hanbetsu(block.first(), 0.0f, 0, &t, 1, 0.0f, 0.0f), 14);
}

} // namespace

namespace {

// A column: its characters' sides centred on the axis of its kanji, 0.85 of their extent apart,
// following the column's slant; a speck beside the column or a narrow kana does not move them.
TEST(CheckColumns, SidesFollowTheKanjiAxis) {
    constexpr uint16_t kKanji = 0x93FA, kKana = 0x8341, kSpeck = 0x8145;
    const auto column = [](std::vector<CharSpec> spec) {
        Block b({std::move(spec)});
        for (TEXT_LINE& l : b.lines) {
            l.direction = 2;
            l.top = l.rects[0].y;
            l.bottom = static_cast<int16_t>(l.rects[l.count - 1].y + l.rects[l.count - 1].height - 1);
        }
        return b;
    };
    const auto sides = [](const Block& b, size_t j) {
        const RECT_NODE& r = b.rects[0][j];
        return std::pair<int, int>(r.spaceLeft, r.spaceRight);
    };
    {
        // Kanji 100..139 (axis 119.5, half 17): sides 103..137, widened to a character beyond.
        Block b = column({{kSpeck, 90, 0, 3, 3},
                          {kKanji, 100, 10, 40, 40},
                          {kKana, 105, 60, 30, 36},
                          {kKanji, 100, 110, 40, 40},
                          {kKanji, 100, 160, 40, 40}});
        ASSERT_EQ(glyphread::checks::fitColumnSides(b.first(), 1, kLineCandidates), 0);
        EXPECT_EQ(sides(b, 0), std::make_pair(90, 137));
        EXPECT_EQ(sides(b, 1), std::make_pair(100, 139));
        EXPECT_EQ(sides(b, 2), std::make_pair(103, 137));
    }
    {
        // Slanted: the kanji drift one pixel every 50 rows, the sides with them.
        std::vector<CharSpec> spec;
        for (int16_t k = 0; k < 8; ++k)
            spec.push_back({k % 2 ? kKana : kKanji, static_cast<int16_t>(100 + k + (k % 2) * 5),
                            static_cast<int16_t>(50 * k), 40 - (k % 2) * 10, 40});
        Block b = column(spec);
        ASSERT_EQ(glyphread::checks::fitColumnSides(b.first(), 1, kLineCandidates), 0);
        EXPECT_EQ(sides(b, 1).first - sides(b, 7).first, -6);
        EXPECT_EQ(sides(b, 1).second - sides(b, 1).first, sides(b, 7).second - sides(b, 7).first);
    }
    {
        // Two kanji give no axis; rows are left alone.
        Block few = column({{kKanji, 100, 10, 40, 40}, {kKana, 105, 60, 30, 36}, {kKanji, 100, 110, 40, 40}});
        ASSERT_EQ(glyphread::checks::fitColumnSides(few.first(), 1, kLineCandidates), 0);
        EXPECT_EQ(sides(few, 1), std::make_pair(105, 134));
        Block rows({row({{kKanji, 40}, {kKanji, 40}, {kKanji, 40}, {kKana, 30}})});
        ASSERT_EQ(glyphread::checks::fitColumnSides(rows.first(), 1, kLineCandidates), 0);
        EXPECT_EQ(rows.rects[0][3].spaceLeft, 120);
    }
    // Memory.
    Block b = column({{kKanji, 100, 10, 40, 40}, {kKanji, 100, 60, 40, 40}, {kKanji, 100, 110, 40, 40}});
    for (int64_t n : {1, 2}) {
        glyphread::memctl::failNthAllocation(n);
        EXPECT_EQ(glyphread::checks::fitColumnSides(b.first(), 1, kLineCandidates), 1) << n;
        glyphread::memctl::failNthAllocation(0);
    }
}

} // namespace
