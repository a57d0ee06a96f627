// The line scorers over tiny engines: page rectangles, the turn of vertical lines and the tests that
// keep a line from being classified.
#include "LineScore.h"
#include "EngineSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace zarntest;

zarn::TEXTLINE Line(int64_t left, int64_t top, int64_t right, int64_t bottom, int vertical) {
    zarn::TEXTLINE l{};
    l.box = {left, top, right, bottom};
    l.width = int32_t(right - left + 1);
    l.height = int32_t(bottom - top + 1);
    l.vertical = vertical;
    return l;
}

TEST(LineScore, RectanglesAndThickness) {
    const auto top = zarn::LinePageRect(Line(2, 0, 50, 5, 0), 4, 400, 300);
    EXPECT_EQ(top.top, 0);
    EXPECT_EQ(top.bottom, 24);
    EXPECT_EQ(top.left, 8);
    const auto side = zarn::LinePageRect(Line(90, 2, 99, 60, 1), 4, 400, 300);
    EXPECT_EQ(side.right, 399);
    EXPECT_EQ(side.left, 356);
    const auto lines = std::vector{Line(0, 10, 50, 12, 0), Line(0, 10, 50, 14, 0)};
    EXPECT_EQ(zarn::checkHeight(lines.data(), 0, 4), 0);
    EXPECT_EQ(zarn::checkHeight(lines.data(), 1, 4), 0); // (12 + 1) x 4 - 9 x 4 = 16
    EXPECT_EQ(zarn::checkHeight(lines.data(), 2, 4), 1); // 24
}

TEST(LineScore, VerticalLinesTurnTheDirectionBackAndFailedTestsClassifyNothing) {
    EngineFolder folder;
    Engines grey, binary;
    grey.a = folder.Make("g.txt", Logits({3}, 0.8));
    binary.a = folder.Make("b.txt", Logits({11}, 0.8));
    ASSERT_NE(grey.a, nullptr);
    std::vector<uint8_t> page(200 * 200, 230);
    zarn::CnnLineScorer scorer(grey.a, nullptr, binary.a, nullptr, page.data(), 200, 200, 2);
    zarn::TEXT_IMAGE image{};
    image.similarity = 1;
    // Both pairs answer 90 degrees, which on a vertical line is upright.
    zarn::CnnLineScorer same(grey.a, nullptr, grey.a, nullptr, page.data(), 200, 200, 2);
    zarn::LineScore s{};
    ASSERT_EQ(same.Score(zarn::ScorerKind::BaselineNoValidate, Line(20, 10, 30, 90, 1), image, 0, s), 0);
    EXPECT_EQ(s.results[0].category, 3);
    EXPECT_EQ(s.results[0].direction, 0);
    EXPECT_EQ(s.effective, 1);
    // Blank paper is no text: the validated scorer answers background and stays ineffective.
    s = {};
    ASSERT_EQ(scorer.Score(zarn::ScorerKind::Baseline, Line(10, 20, 90, 30, 0), image, 0, s), 0);
    EXPECT_EQ(s.results[0].category, zarn::kBackgroundCategory);
    EXPECT_EQ(s.results[0].direction, -1);
    EXPECT_EQ(s.effective, 0);
    // Thin crops are not classified by the three-patch scorer when the page has thick lines.
    s = {};
    ASSERT_EQ(scorer.Score(zarn::ScorerKind::ThreePatchComplex, Line(10, 20, 90, 25, 0), image, 1, s), 0);
    EXPECT_EQ(s.results[2].direction, -1);
    s = {};
    ASSERT_EQ(scorer.Score(zarn::ScorerKind::ThreePatchComplex, Line(10, 20, 90, 25, 0), image, 0, s), 0);
    EXPECT_EQ(s.results[2].direction, 3);
    // The two-engine scorer: grey then binary.
    s = {};
    ASSERT_EQ(scorer.Score(zarn::ScorerKind::CombineV1, Line(10, 20, 90, 30, 0), image, 0, s), 0);
    EXPECT_EQ(s.results[0].category, 3);
    EXPECT_EQ(s.results[1].category, 11);
}

} // namespace
