// The direction identification with a scripted line scorer, the votes and the language score.
#include "Identify.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using zarn::Identification;
using zarn::LineScore;
using zarn::ScorerKind;

// Answers each line from a script; records which scorers ran.
class ScriptedScorer : public zarn::LineScorer {
public:
    using Script = std::function<int(ScorerKind, int line, LineScore&)>;
    explicit ScriptedScorer(Script script) : script_(std::move(script)) {}

    // The kind is recorded before the script answers, so a call that fails is still listed. The
    // script sees only the kind and line.index, and its return value becomes the scorer's code.
    int Score(ScorerKind kind, const zarn::TEXTLINE& line, const zarn::TEXT_IMAGE&, int32_t,
              LineScore& s) override {
        kinds.push_back(kind);
        return script_(kind, line.index, s);
    }
    // A constant 0 keeps line heights from influencing the scripted results.
    int32_t CheckHeight(const zarn::TEXTLINE*, int32_t, int32_t) override { return 0; }
    bool Ran(ScorerKind kind) const {
        for (auto k : kinds)
            if (k == kind) return true;
        return false;
    }
    // One entry per Score call, in call order and with repeats, so front() tells which scorer ran
    // first.
    std::vector<ScorerKind> kinds;

private:
    Script script_;
};

// pointers holds addresses of elements in images, so images must not grow after construction, and
// a copied Page would still point into the original's images.
struct Page {
    std::vector<zarn::TEXTLINE> lines;
    std::vector<zarn::TEXT_IMAGE> images;
    std::vector<zarn::TEXT_IMAGE*> pointers;
    explicit Page(int n) : lines(size_t(n)), images(size_t(n)) {
        for (int i = 0; i < n; ++i) {
            lines[size_t(i)] = {};
            lines[size_t(i)].index = i;
            lines[size_t(i)].box = {10, 10 + 30 * i, 400, 30 + 30 * i};
            images[size_t(i)] = {};
            // A similarity of 1 makes the line usable. NoUsableLineIsUnknown sets it to 0, and
            // then no scorer is called at all.
            images[size_t(i)].similarity = 1.0f;
        }
        for (auto& image : images)
            pointers.push_back(&image);
    }
    int Identify(zarn::LineScorer& scorer, Identification& r) {
        return zarn::IdentifyDirection(scorer, 2000, lines.data(), pointers.data(), int32_t(lines.size()), 4,
                                       8, r);
    }
};

// Fills only results[0]; the remaining results stay as the caller handed them over. A direction of
// -1 also clears effective, so such a line casts no vote.
void One(LineScore& s, float confidence, int32_t direction, int32_t strong = 0, int32_t category = 10) {
    s.results[0] = {confidence, category, direction};
    s.effective = direction >= 0 ? 1 : 0;
    s.strong = strong;
}

// Overwrites each result with background and no direction. The 0.3 must not show up in any
// confidence sum, because -1 names no direction to add it to.
void None(LineScore& s) {
    for (auto& r : s.results)
        r = {0.3f, zarn::kBackgroundCategory, -1};
    s.effective = 0;
}

// Slots 0 to 3 are the summed votes per direction; the tests here expect the fifth to stay 0. want
// needs at least five entries. The tolerance absorbs the rounding of sums such as 8 x 0.9.
void ExpectConfidence(const Identification& r, std::vector<float> want) {
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(r.confidence[k], want[k], 1e-5) << k;
}

TEST(Identify, NoUsableLineIsUnknown) {
    for (int n : {0, 3}) {
        Page page(n);
        for (auto& image : page.images)
            image.similarity = 0;
        ScriptedScorer scorer([](ScorerKind, int, LineScore&) { return 0; });
        Identification r;
        // A stale value, to show that a page without usable lines resets the direction to -1
        // instead of leaving it alone.
        r.direction = 3;
        EXPECT_EQ(page.Identify(scorer, r), 0);
        EXPECT_EQ(r.direction, -1);
        EXPECT_EQ(r.effectiveLines, 0);
        ExpectConfidence(r, {0, 0, 0, 0, 0});
        EXPECT_TRUE(scorer.kinds.empty());
    }
}

TEST(Identify, ClearVotesStandWithoutRetry) {
    {
        // Eight lines at 0.9 for direction 2 add up to 7.2, and nothing competes with them.
        Page page(8);
        ScriptedScorer scorer([](ScorerKind, int, LineScore& s) { return One(s, 0.9f, 2), 0; });
        Identification r;
        EXPECT_EQ(page.Identify(scorer, r), 0);
        EXPECT_EQ(r.direction, 2);
        EXPECT_EQ(r.effectiveLines, 8);
        ExpectConfidence(r, {0, 0, 7.2f, 0, 0});
        EXPECT_FALSE(scorer.Ran(ScorerKind::ThreePatchComplex));
    }
    {
        // Strong confidences above 1 are doubled: 1.4 -> 2.8 and 1.1 -> 2.2 is no near tie.
        Page page(4);
        ScriptedScorer scorer([](ScorerKind, int line, LineScore& s) {
            if (line == 0)
                One(s, 1.4f, 0, 1);
            else if (line == 1)
                One(s, 1.1f, 1, 1);
            else
                One(s, 0.5f, -1);
            return 0;
        });
        Identification r;
        EXPECT_EQ(page.Identify(scorer, r), 0);
        EXPECT_EQ(r.direction, 0);
        EXPECT_EQ(r.ambiguous, 0);
        ExpectConfidence(r, {2.8f, 2.2f, 0, 0, 0});
        EXPECT_FALSE(scorer.Ran(ScorerKind::ThreePatchComplex));
    }
    {
        // Without the strong flag 1.4 stays 1.4.
        Page page(4);
        ScriptedScorer scorer([](ScorerKind, int, LineScore& s) { return One(s, 1.4f, 3), 0; });
        Identification r;
        EXPECT_EQ(page.Identify(scorer, r), 0);
        EXPECT_EQ(r.direction, 3);
        ExpectConfidence(r, {0, 0, 0, 5.6f, 0});
    }
}

// The first pass gives 0.9 against 0.8 from one line each, which is close enough to set ambiguous
// and run ThreePatchComplex. Its votes replace the first ones: 4 lines x 3 results x 0.8 = 9.6,
// with no 0.9 left in the sum.
TEST(Identify, NearTieOfTwoLinesIsAmbiguousAndRecognisedAgain) {
    Page page(4);
    ScriptedScorer scorer([](ScorerKind kind, int line, LineScore& s) {
        if (kind == ScorerKind::ThreePatchComplex) {
            for (int k = 0; k < 3; ++k)
                s.results[k] = {0.8f, 10, 0};
            s.effective = 1;
        } else if (line == 0) {
            One(s, 0.9f, 0);
        } else if (line == 1) {
            One(s, 0.8f, 1);
        } else {
            One(s, 0.2f, -1);
        }
        return 0;
    });
    Identification r;
    EXPECT_EQ(page.Identify(scorer, r), 0);
    EXPECT_EQ(r.ambiguous, 1);
    EXPECT_TRUE(scorer.Ran(ScorerKind::ThreePatchComplex));
    EXPECT_EQ(r.direction, 0);
    EXPECT_EQ(r.effectiveLines, 4);
    ExpectConfidence(r, {9.6f, 0, 0, 0, 0});
}

TEST(Identify, PassesAfterLinesWithoutDirection) {
    {
        // Five lines: reverse-polarity votes that all say upright end unknown.
        Page page(5);
        // All other scorers answer background, so the reverse-polarity pass is reached with no
        // direction found. Its upright votes are discarded completely: the direction is -1 and the
        // confidences are 0 too, not 5 x 6 x 0.7.
        ScriptedScorer scorer([](ScorerKind kind, int, LineScore& s) {
            None(s);
            if (kind == ScorerKind::CombineComplexReverse) {
                for (auto& res : s.results)
                    res = {0.7f, 10, 0};
                s.effective = 1;
            }
            return 0;
        });
        Identification r;
        EXPECT_EQ(page.Identify(scorer, r), 0);
        EXPECT_TRUE(scorer.Ran(ScorerKind::BaselineNoValidate));
        EXPECT_EQ(r.direction, -1);
        EXPECT_EQ(r.effectiveLines, 5);
        ExpectConfidence(r, {0, 0, 0, 0, 0});
    }
    {
        // The same with votes for 180 degrees stands.
        Page page(5);
        // Here the votes are kept: 5 lines x 6 results x 0.5 = 15.
        ScriptedScorer scorer([](ScorerKind kind, int, LineScore& s) {
            None(s);
            if (kind == ScorerKind::CombineComplexReverse) {
                for (auto& res : s.results)
                    res = {0.5f, 11, 2};
                s.effective = 1;
            }
            return 0;
        });
        Identification r;
        EXPECT_EQ(page.Identify(scorer, r), 0);
        EXPECT_EQ(r.direction, 2);
        ExpectConfidence(r, {0, 0, 15.0f, 0, 0});
    }
    {
        // Seven lines without a direction: the two-engine pass decides.
        Page page(7);
        // Only results[0] has a direction, so the sum is 7 x 0.6 = 4.2 and the 0.4 of results[1]
        // is left out. With seven lines the reverse-polarity scorer used for five is never called.
        ScriptedScorer scorer([](ScorerKind kind, int, LineScore& s) {
            None(s);
            if (kind == ScorerKind::CombineV1) {
                s.results[0] = {0.6f, 5, 1};
                s.results[1] = {0.4f, 24, -1};
                s.effective = 1;
            }
            return 0;
        });
        Identification r;
        EXPECT_EQ(page.Identify(scorer, r), 0);
        EXPECT_FALSE(scorer.Ran(ScorerKind::CombineComplexReverse));
        EXPECT_EQ(r.direction, 1);
        EXPECT_EQ(r.effectiveLines, 7);
        ExpectConfidence(r, {0, 4.2f, 0, 0, 0});
        // Every result's category counts, the background too; CJK weighs 4 on the left third.
        EXPECT_EQ(r.languageScore[5], 7 * 4);
    }
}

// With two lines CombineComplex runs first. The script never sets strong, yet each 1.5 counts as
// 3.0, so this path doubles without the flag that ClearVotesStandWithoutRetry depends on.
TEST(Identify, FewLinesUseSixResultsDoubledAboveOne) {
    Page page(2);
    ScriptedScorer scorer([](ScorerKind, int, LineScore& s) {
        for (auto& res : s.results)
            res = {1.5f, 2, 0};
        // The sixth result has no direction, which leaves five votes per line: 2 x 5 x 3.0 = 30.
        s.results[5] = {0.5f, 24, -1};
        s.effective = 1;
        return 0;
    });
    Identification r;
    EXPECT_EQ(page.Identify(scorer, r), 0);
    EXPECT_EQ(r.complexUsed, 1);
    EXPECT_EQ(r.direction, 0);
    ExpectConfidence(r, {2 * 5 * 3.0f, 0, 0, 0, 0});
    EXPECT_EQ(scorer.kinds.front(), ScorerKind::CombineComplex);
}

// The scorer's code is passed through unchanged and the result keeps its old direction 3. A caller
// therefore has to check the code before reading the direction.
TEST(Identify, FailingScorerEndsWithItsCode) {
    Page page(6);
    ScriptedScorer scorer([](ScorerKind, int line, LineScore& s) {
        One(s, 0.9f, 2);
        return line == 2 ? 65535 : 0;
    });
    Identification r;
    r.direction = 3;
    EXPECT_EQ(page.Identify(scorer, r), 65535);
    EXPECT_EQ(r.direction, 3);
}

// The first vote moves the initial best, -1, down to second place, overwriting the 0 set here. The
// second vote only equals the leader's 0.7, so direction 2 stays best and direction 0 becomes
// second: a tie does not displace the leader.
TEST(Identify, VotesAndLanguageScore) {
    int32_t count[5] = {};
    double sum[5] = {};
    int32_t bestDir = -1, secondDir = 0;
    double best = 0, second = 0;
    float c = 0.7f;
    zarn::voteByConfidence(count, sum, bestDir, best, secondDir, second, 2, c, 0);
    EXPECT_EQ(secondDir, -1);
    // The confidence is passed by reference and may be changed by the call, so it is set again
    // before each vote.
    c = 0.7f;
    zarn::voteByConfidence(count, sum, bestDir, best, secondDir, second, 0, c, 0);
    EXPECT_EQ(bestDir, 2);
    EXPECT_EQ(secondDir, 0);
    EXPECT_NEAR(second, 0.7, 1e-6);
    // Doubling needs both the strong flag and a confidence strictly above 1, so 1.0 stays 1.0.
    // These values are exact in float, which allows the comparison without a tolerance.
    for (auto [in, strong, out] : {std::tuple{1.5f, 1, 3.0f}, {1.5f, 0, 1.5f}, {1.0f, 1, 1.0f}}) {
        float v = in;
        zarn::voteByConfidence(count, sum, bestDir, best, secondDir, second, 1, v, strong);
        EXPECT_EQ(v, out);
    }

    int32_t score[zarn::kCategoryCount] = {};
    zarn::TEXTLINE line{};
    const int32_t korean = 8, latin = 10;
    line.box.left = 100;
    zarn::add_language_score(score, &korean, 3000, line, 1, 0, 0);
    // At 100 of 3000 the line starts in the left third and Korean gains 4; at 1500 it gains 3,
    // giving 7 in total.
    line.box.left = 1500;
    zarn::add_language_score(score, &korean, 3000, line, 1, 0, 0);
    zarn::add_language_score(score, &latin, 3000, line, 1, 0, 0);
    zarn::add_language_score(score, &latin, 3000, line, 1, -1, 0);
    EXPECT_EQ(score[korean], 7);
    EXPECT_EQ(score[latin], 1);
}

// Turning twice must return to the same category, and the direction moves by two quarter turns: 3
// becomes (3 + 2) % 4 = 1. Categories without a direction map to one without a direction.
TEST(Identify, HalfTurnCounterparts) {
    for (int c = 0; c < zarn::kCategoryCount; ++c) {
        const int t = zarn::HalfTurnCategory(c);
        // Fatal on purpose, because t indexes kCategoryDirection below and a negative value would
        // read outside the table.
        ASSERT_GE(t, 0) << c;
        EXPECT_EQ(zarn::HalfTurnCategory(t), c);
        const int d = zarn::kCategoryDirection[c];
        EXPECT_EQ(zarn::kCategoryDirection[t], d < 0 ? -1 : (d + 2) % 4) << zarn::CATEGORY[c];
    }
    EXPECT_EQ(zarn::HalfTurnCategory(25), -1);
}

} // namespace
