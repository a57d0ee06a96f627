// The online-lexicon text of alphanumeric lines and the reject mark.
#include "AlnumLines.h"

#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds one zeroed record per character with 0.5 as its first value. The caller releases the
// block with GR_FREE.
ALNUM_CHAR* records(const std::string& text) {
    auto* r = static_cast<ALNUM_CHAR*>(GR_CALLOC(text.size(), sizeof(ALNUM_CHAR)));
    for (size_t i = 0; i < text.size(); ++i) {
        r[i].code = uint8_t(text[i]);
        r[i].values[0] = 0.5f;
    }
    return r;
}

std::string gSent;
int32_t gSentScores = 0;
// A fake recogniser that notes what it was given and returns the records with the first code
// changed to 'X', which shows that its output was used.
int32_t echoLexicon(const char* text, const ALNUM_CHAR* in, int32_t count, char*, ALNUM_CHAR* out,
                    int32_t* outCount, const float*, int32_t scoreCount, int32_t, int32_t) {
    gSent = text;
    gSentScores = scoreCount;
    std::memcpy(out, in, size_t(count) * sizeof(ALNUM_CHAR));
    out[0].code = 'X';
    *outCount = count;
    return 0;
}

} // namespace

TEST(LegacyAlnumLines, AmbiguousLettersReachTheLexiconByTheirNeighbours) {
    const struct {
        const char* read;
        const char* sent;
    } cases[] = {{"aIb", "alb"}, {"aIB", "alB"}, {"AIB", "AIB"}, {"Ibc", "Ibc"}, {"abI", "abI"},
                 {"a1b", "alb"}, {"a1B", "a1B"}, {"A1b", "A1b"}, {"11a", "11a"}, {"I", "I"}};
    for (const auto& c : cases) {
        ALNUM_CHAR* r = records(c.read);
        EXPECT_EQ(glyphreadlegacy::lexiconText(r, int32_t(std::strlen(c.read))), c.sent) << c.read;
        GR_FREE(r);
    }
}

TEST(LegacyAlnumLines, TheLexiconReplacesTheRecordsOfLinesUnderAThousand) {
    glyphreadlegacy::setAlphanumericRecogniserForTests(echoLexicon, nullptr);
    ALNUM_CHAR* r = records("a b");
    int32_t count = 3;
    EXPECT_EQ(CallOnlineLexicon(&r, &count, 1), 1);
    EXPECT_EQ(gSent, "a b");
    EXPECT_EQ(gSentScores, 2); // spaces carry no score
    EXPECT_EQ(count, 3);
    EXPECT_EQ(r[0].code, 'X');
    GR_FREE(r);

    // Cleared so that an empty text proves the recogniser was not called. 1000 records is the
    // first length refused, and the caller's block must stay in place.
    gSent.clear();
    ALNUM_CHAR* many = records(std::string(1000, 'a'));
    count = 1000;
    ALNUM_CHAR* before = many;
    EXPECT_EQ(CallOnlineLexicon(&many, &count, 1), 0);
    EXPECT_TRUE(gSent.empty());
    EXPECT_EQ(many, before);
    GR_FREE(many);
    // The recogniser is global, so it is removed again; left in place it would also serve later
    // tests.
    glyphreadlegacy::setAlphanumericRecogniserForTests(nullptr, nullptr);
    ALNUM_CHAR* one = records("ab");
    count = 2;
    EXPECT_EQ(CallOnlineLexicon(&one, &count, 1), 0); // no recogniser in this build
    GR_FREE(one);
}

TEST(LegacyAlnumLines, ARejectedLineMarksEachFirstCandidate) {
    TEXT_LINE line{};
    line.count = 3;
    // Four entries cannot hold 3 lines of 10 candidates, so the reads below rely on setReject
    // putting a larger block in line.cands.
    line.cands = static_cast<uint32_t*>(GR_CALLOC(4, sizeof(uint32_t)));
    setReject(&line, 10);
    ASSERT_NE(line.cands, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(int32_t(line.cands[i * 10]), -1) << i;
        for (int k = 1; k < 10; ++k)
            EXPECT_EQ(line.cands[i * 10 + k], 0u);
    }
    GR_FREE(line.cands);
}
