// The driver's decisions over scripted pass results.
#include "Driver.h"

#include <gtest/gtest.h>

#include <string>

using namespace tryzarn;

namespace {

// Feeds RunDetection scripted pass results and checks its decisions, with no image or engine
// involved. Lines and Reading build what one pass would report, and ScriptedSteps hands them back
// while it counts how often the driver reads, inverts and asks for the alignment. The tests
// compare the AD_OUTPUT record with those counts, so they see both the answer and the path that
// led to it. The counters add up, so each case has to start with a new ScriptedSteps and a zeroed
// AD_OUTPUT.
PassLines Lines(int32_t usable, int32_t language = 0, int32_t hint = -1) {
    PassLines l;
    // One more than usable, so that a check of lines_pos can tell the two counts apart: Lines(2)
    // has to come out as 3.
    l.selected = usable + 1;
    l.usable = usable;
    l.language = language;
    l.hint = hint;
    l.group = language;
    return l;
}

// The default score of 300 is expected back in best_score when a reading decides. A score of -1
// scripts a reading without a direction, which is reported as direction -1 and score 10000.
PassReading Reading(int32_t usable, int32_t direction, float margin, int32_t recognised,
                    int32_t score = 300) {
    PassReading r;
    r.usable = usable;
    r.direction = direction;
    r.bestMargin = margin;
    r.recognised = recognised;
    r.bestScore = score;
    return r;
}

class ScriptedSteps final : public PageSteps {
public:
    int32_t classes = 9;
    int32_t prepare = 0, invert = 0, alignment = 0, alignedDirection = -1;
    // Indexed by the bool negative: slot 0 is the first pass, slot 1 the inverted one.
    PassLines lines[2];
    PassReading readings[2];
    int reads = 0, inversions = 0, alignments = 0;

    int32_t Classes() const override { return classes; }
    int32_t Prepare() override { return prepare; }
    PassLines FindLines(bool negative) override { return lines[negative]; }
    int32_t Invert() override {
        ++inversions;
        return invert;
    }
    // The lines passed in are ignored, so a test must itself keep the usable counts of its lines
    // and its reading in the relation it wants.
    PassReading Read(bool negative, const PassLines&) override {
        ++reads;
        return readings[negative];
    }
    int32_t Alignment(int32_t* direction) override {
        ++alignments;
        *direction = alignedDirection;
        return alignment;
    }
};

TEST(Driver, DirectionalLanguageWithTwoLinesTakesTheHintWithoutReading) {
    for (const auto& [classes, language] : {std::pair{5, 3}, std::pair{7, 3}, std::pair{9, 9}}) {
        SCOPED_TRACE(std::to_string(classes) + " classes");
        ScriptedSteps steps;
        steps.classes = classes;
        steps.lines[0] = Lines(2, language, 3);
        AD_OUTPUT out{};
        EXPECT_EQ(RunDetection(steps, out), 0);
        EXPECT_EQ(out.direction, 3);
        EXPECT_EQ(steps.reads, 0);
        EXPECT_EQ(steps.inversions, 0);
        EXPECT_EQ(out.best_score, 0);
        EXPECT_EQ(out.best_margin, 0.0f);
        // The scripted selected count is 3, so a 0 here is the value left from the zeroed record.
        EXPECT_EQ(out.lines_pos, 0) << "the line counts are not written on this path";
        EXPECT_EQ(out.language_pos, language);
    }
    // One line is not enough, and a language below the directional classes reads.
    for (const auto& [usable, language] : {std::pair{1, 3}, std::pair{2, 2}}) {
        ScriptedSteps steps;
        steps.classes = 5;
        steps.lines[0] = Lines(usable, language, 3);
        // The reading says 1 and the hint says 3, so the direction tells which of the two was
        // used.
        steps.readings[0] = Reading(usable, 1, 0.4f, 3);
        AD_OUTPUT out{};
        EXPECT_EQ(RunDetection(steps, out), 0);
        EXPECT_EQ(steps.reads, 1);
        EXPECT_EQ(out.direction, 1);
    }
}

// The two cases that expect no inversion still script a second pass, with another direction and
// the larger margin 0.9, so an inverted pass run by mistake would change the answer.
TEST(Driver, TheInvertedPassAndTheFinalChoice) {
    struct Case {
        const char* what;
        PassLines pos;
        PassReading first;
        PassLines neg;
        PassReading second;
        bool inverted;
        int32_t direction, score;
        float margin;
    };
    // Neighbouring rows enclose a limit: margin 0.05 with two lines stops after the first pass,
    // 0.049 goes on. With 7 lines against 2 the first pass wins in spite of its margin of 0.01,
    // while with 6 against 2 the margin 0.5 wins and gives direction 3. Where a hint decides,
    // score and margin are expected as 0.
    const Case cases[] = {
        {"two lines at margin 0.05 are clear", Lines(2), Reading(2, 1, 0.05f, 2), Lines(2),
         Reading(2, 3, 0.9f, 2), false, 1, 300, 0.05f},
        {"two lines at margin 0.049 are not", Lines(2), Reading(2, 1, 0.049f, 2), Lines(2),
         Reading(2, 3, 0.5f, 2), true, 3, 300, 0.5f},
        {"three lines are clear at any margin", Lines(3), Reading(3, 2, 0.01f, 3), Lines(3),
         Reading(3, 3, 0.9f, 3), false, 2, 300, 0.01f},
        {"a clear margin without a direction inverts", Lines(3), Reading(3, -1, 0.3f, 3, -1), Lines(2),
         Reading(2, 0, 0.2f, 2), true, -1, 10000, 0.3f},
        {"7 lines against 2: the first pass", Lines(7), Reading(7, 1, 0.01f, 1), Lines(2),
         Reading(2, 3, 0.5f, 2), true, 1, 300, 0.01f},
        {"6 lines against 2: the margins decide", Lines(6), Reading(6, 1, 0.01f, 1), Lines(2),
         Reading(2, 3, 0.5f, 2), true, 3, 300, 0.5f},
        {"equal margins, languages 2 or below: the inverted pass", Lines(2, 2), Reading(2, 1, 0.03f, 1),
         Lines(2, 1), Reading(2, 2, 0.03f, 1), true, 2, 300, 0.03f},
        {"a larger first margin wins", Lines(2), Reading(2, 1, 0.04f, 1), Lines(2), Reading(2, 2, 0.03f, 1),
         true, 1, 300, 0.04f},
        {"no lines in the inverted pass: the first", Lines(1), Reading(1, 2, 0.01f, 1), Lines(0),
         PassReading{}, true, 2, 300, 0.01f},
        {"no readable line in the first pass: the inverted", Lines(1), Reading(0, -1, -2.0f, 0), Lines(2),
         Reading(2, 3, 0.02f, 2), true, 3, 300, 0.02f},
        {"a negative score has no direction", Lines(1), Reading(1, 2, 0.3f, 1, -1), Lines(0), PassReading{},
         true, -1, 10000, 0.3f},
        {"first language above 2, weak inverted pass: the first hint", Lines(1, 3, 2),
         Reading(1, 1, 0.01f, 1), Lines(1, 0), Reading(1, 3, 0.09f, 2), true, 2, 0, 0.0f},
        {"first language above 2, inverted margin 0.1: the inverted", Lines(1, 3, 2), Reading(1, 1, 0.01f, 1),
         Lines(1, 0), Reading(1, 3, 0.1f, 1), true, 3, 300, 0.1f},
        {"first language above 2, three inverted lines read: the inverted", Lines(1, 3, 2),
         Reading(1, 1, 0.01f, 1), Lines(3, 0), Reading(3, 0, 0.01f, 3), true, 0, 300, 0.01f},
        {"inverted language above 2, first margin 0.1: the inverted hint", Lines(1, 0),
         Reading(1, 1, 0.1f, 1), Lines(1, 4, 0), Reading(1, 3, 0.5f, 1), true, 0, 0, 0.0f},
        {"inverted language above 2, first margin above 0.1: the first", Lines(1, 0), Reading(1, 1, 0.11f, 1),
         Lines(1, 4, 0), Reading(1, 3, 0.5f, 1), true, 1, 300, 0.11f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSteps steps;
        steps.lines[0] = c.pos;
        steps.readings[0] = c.first;
        steps.lines[1] = c.neg;
        steps.readings[1] = c.second;
        AD_OUTPUT out{};
        ASSERT_EQ(RunDetection(steps, out), 0);
        EXPECT_EQ(steps.inversions, c.inverted ? 1 : 0);
        EXPECT_EQ(out.direction, c.direction);
        EXPECT_EQ(out.best_score, c.score);
        // Compared exactly: the margin is handed through without arithmetic, so 0.049f must come
        // back as the same float.
        EXPECT_EQ(out.best_margin, c.margin);
        // Every case has at least one usable line in its first pass, so the alignment fallback is
        // not reached.
        EXPECT_EQ(steps.alignments, 0);
        EXPECT_EQ(out.lines_pos, c.pos.selected);
        EXPECT_EQ(out.lines_neg, c.inverted ? c.neg.selected : 0);
    }
}

// Neither pass has a usable line, so nothing is read and the direction comes from Alignment, also
// when that is -1. The two passes carry different dominant values, 0 and 1, to show which one ends
// up in the output.
TEST(Driver, NoUsableLineFallsBackToAlignment) {
    for (const int32_t aligned : {2, -1}) {
        ScriptedSteps steps;
        steps.lines[0] = Lines(0);
        steps.lines[0].dominant = 0;
        steps.lines[1] = Lines(0);
        steps.lines[1].dominant = 1;
        steps.alignedDirection = aligned;
        AD_OUTPUT out{};
        ASSERT_EQ(RunDetection(steps, out), 0);
        EXPECT_EQ(out.dominant, 1) << "the inverted pass's verdict";
        EXPECT_EQ(steps.reads, 0);
        EXPECT_EQ(steps.inversions, 1);
        EXPECT_EQ(steps.alignments, 1);
        EXPECT_EQ(out.direction, aligned);
        EXPECT_EQ(out.best_score, 10000);
        EXPECT_EQ(out.best_margin, -1.0f);
    }
}

TEST(Driver, FailingStepsEndTheRunWithTheirStatus) {
    struct Case {
        const char* what;
        void (*arrange)(ScriptedSteps&);
        int32_t status;
    };
    const Case cases[] = {
        {"preparation out of memory", [](ScriptedSteps& s) { s.prepare = kNoMemory; }, kNoMemory},
        {"noise marking", [](ScriptedSteps& s) { s.lines[0].status = kNoiseFailed; }, kNoiseFailed},
        {"inverted binarisation", [](ScriptedSteps& s) { s.invert = kNoMemory; }, kNoMemory},
        {"inverted lines", [](ScriptedSteps& s) { s.lines[1].status = kLineMismatch; }, kLineMismatch},
        {"alignment", [](ScriptedSteps& s) { s.alignment = -4; }, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSteps steps;
        c.arrange(steps);
        AD_OUTPUT out{};
        EXPECT_EQ(RunDetection(steps, out), c.status);
        // The 0 comes from the zeroed record; a finished run without a direction would have
        // written -1.
        EXPECT_EQ(out.direction, 0) << "a failed run decides nothing";
    }
}

} // namespace
