// The page decision's rules over its two passes.
#include "PageVote.h"

#include <gtest/gtest.h>

namespace {

using zarn::PassResult;

PassResult Pass(int direction, float confidence, int effective, int ambiguous = 0,
                std::vector<float> classes = {}) {
    PassResult p;
    p.direction = direction;
    p.confidence = confidence;
    p.effectiveLines = effective;
    p.ambiguous = ambiguous;
    for (size_t k = 0; k < classes.size(); ++k)
        p.classConfidence[k] = classes[k];
    return p;
}

TEST(PageVote, SecondPassAndVote) {
    EXPECT_FALSE(zarn::WantsSecondPass(Pass(0, 3.0f, 1)));
    EXPECT_TRUE(zarn::WantsSecondPass(Pass(0, 2.0f, 2)));
    EXPECT_TRUE(zarn::WantsSecondPass(Pass(-1, 0, 0)));
    EXPECT_FALSE(zarn::WantsSecondPass(Pass(1, 4.0f, 4)));
    auto three = Pass(1, 3.0f, 3);
    EXPECT_FALSE(zarn::WantsSecondPass(three));
    three.complexUsed = 1;
    EXPECT_TRUE(zarn::WantsSecondPass(three));

    // Both passes count: the largest summed class confidence, halved.
    auto v = zarn::VotePasses(Pass(0, 2.0f, 2, 0, {1.0f, 1.0f}), Pass(0, 1.2f, 1, 0, {1.2f}));
    EXPECT_EQ(v.direction, 0);
    EXPECT_EQ(v.confidenceValue, 1100);
    // No direction in either pass gives none, whatever the class confidences.
    v = zarn::VotePasses(Pass(-1, 0, 0, 0, {2.0f}), PassResult{});
    EXPECT_EQ(v.direction, -1);
    EXPECT_EQ(v.confidenceValue, 0);
    // Only pass 1 ambiguous: pass 2 is taken when it has an effective line.
    v = zarn::VotePasses(Pass(0, 1.0f, 2, 1), Pass(2, 1.5f, 1));
    EXPECT_EQ(v.direction, 2);
    EXPECT_EQ(v.confidenceValue, 1500);
    v = zarn::VotePasses(Pass(0, 1.0f, 2, 1), Pass(2, 1.5f, 0));
    EXPECT_EQ(v.direction, 0);
}

TEST(PageVote, ReadingOrderAndCount) {
    std::vector<int32_t> order;
    EXPECT_EQ(zarn::OrderForReading({1, 10, 1, 1}, 4, 4, 0, true, order), 1);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(zarn::OrderForReading({10, 1, 8, 1}, 2, 2, 2, true, order), 2);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(zarn::OrderForReading({10, 1, 8, 1}, 2, 2, 2, false, order), 4);
    // A second group six times heavier moves its best to position min(L, 8) - 1.
    zarn::OrderForReading({1, 2, 12, 3}, 2, 2, 2, false, order);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0, 3}));
}

TEST(PageVote, LanguageFoldsIntoUprightClasses) {
    int32_t h[zarn::kCategoryCount] = {};
    EXPECT_EQ(zarn::calc_mode_language(h, true), -1);
    h[3] = 5;
    h[10] = 4;
    EXPECT_EQ(zarn::calc_mode_language(h, true), 2);
    EXPECT_EQ(zarn::calc_mode_language(h, false), 3);
    h[11] = 2;
    int32_t count = 0;
    EXPECT_EQ(zarn::calc_mode_language(h, true, &count), 10);
    EXPECT_EQ(count, 6);
}

} // namespace
