// Recognition regions of alphanumeric runs on built paths, the code classes behind them, and the
// parts of block recognition that need no dictionary: block tables, gap histograms, counters,
// argument checks, blocks of rejected specks and oversized lines.
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "block/Block.h"
#include "block/Regions.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "match/Candidates.h"
#include "memctl/AllocFailHook.h"

#include "BlockFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

// A path of characters, each with one candidate row; certainty follows from the distance gap
// between the first and second word.
struct Path {
    // The segments point into rows, so neither vector may grow once link() has run.
    std::vector<SEGINFO> segs;
    std::vector<uint32_t> rows;
    // code, confident: a clear winner or two equally good candidates.
    explicit Path(std::initializer_list<std::pair<uint16_t, bool>> chars) {
        segs.resize(chars.size());
        rows.assign(chars.size() * kCandidateRowWords, 0);
        // Character i spans 10 + 30 * i to 29 + 30 * i, which leaves ten free pixels before the
        // next one. The area expectations below are worked out from these positions.
        int16_t x = 10;
        size_t i = 0;
        for (auto [code, confident] : chars) {
            SEGINFO& s = segs[i];
            s.first = s.last = int16_t(i);
            s.left = x;
            s.right = int16_t(x + 19);
            s.top = 10;
            s.bottom = 29;
            s.space[0] = s.left;
            s.space[1] = 5;
            s.space[2] = s.right;
            s.space[3] = 34;
            uint32_t* row = &rows[i * kCandidateRowWords];
            row[0] = makeCand(code, 200);
            // The runner-up is the code with its lowest bit flipped. At distance 2000 against 200
            // the first word wins clearly; at 200 against 200 neither does, which makes the
            // character doubtful.
            row[1] = makeCand(uint16_t(code ^ 1), confident ? 2000 : 200);
            x = int16_t(x + 30);
            ++i;
        }
        link();
    }
    // Rows and links point into this object: relinked after every copy.
    void link() {
        for (size_t k = 0; k < segs.size(); ++k) {
            segs[k].row = &rows[k * kCandidateRowWords];
            segs[k].next = k + 1 < segs.size() ? &segs[k + 1] : nullptr;
            segs[k].onPath = 1;
        }
    }
    // Reads back the region mark that the extraction wrote into each segment, in path order.
    std::vector<int> flags() const {
        std::vector<int> f;
        for (const SEGINFO& s : segs)
            f.push_back(s.region);
        return f;
    }
};

// kA is an upper-case and kB a lower-case letter, so the runs built from them mix both cases.
constexpr uint16_t kKanji = 0x8A7B, kKanji2 = 0x8CEA, kA = 0x41, kB = 0x62, k3 = 0x33, k4 = 0x34;
constexpr uint16_t kLongVowel = 0x815B, kHira = 0x82A0;

struct Regions : ::testing::Test {
    void TearDown() override { freeRecogRegion(&record); }
    // Links the path again first, because the path may be a copy whose pointers still lead into
    // the original's vectors.
    int32_t extract(Path& p) {
        p.link();
        return extractRecogRegion(&p.segs[0], p.segs.data(), int32_t(p.segs.size()), &record);
    }
    VUMOOCR_RECOG_REGION record{};
};

TEST_F(Regions, RunsWithALetterBecomeAreas) {
    const struct {
        const char* what;
        Path path;
        // The area count and the marks are separate results. Two digits between kanji are marked
        // 1, 1 and still give no area, since a run needs a letter for that; a single letter gets
        // neither.
        int areas;
        std::vector<int> flags;
    } cases[] = {
        {"two letters between kanji",
         Path{{kKanji, true}, {kA, true}, {kB, true}, {kKanji2, true}},
         1,
         {0, 1, 1, 0}},
        {"one letter between kanji", Path{{kKanji, true}, {kA, true}, {kKanji2, true}}, 0, {0, 0, 0}},
        {"two digits, no letter",
         Path{{kKanji, true}, {k3, true}, {k4, true}, {kKanji2, true}},
         0,
         {0, 1, 1, 0}},
        {"long vowel after a confident kanji",
         Path{{kKanji, true}, {kLongVowel, true}, {kA, true}, {kKanji2, true}},
         1,
         {0, 1, 1, 0}},
        {"long vowel after a doubtful kanji",
         Path{{kKanji, false}, {kLongVowel, true}, {kA, true}, {kKanji2, true}},
         0,
         {0, 0, 0, 0}},
        {"doubtful hiragana joins two runs",
         Path{{kA, true}, {kB, true}, {kHira, false}, {kA, true}, {kB, true}},
         1,
         {1, 1, 1, 1, 1}},
        {"confident hiragana parts two runs",
         Path{{kA, true}, {kB, true}, {kHira, true}, {kA, true}, {kB, true}},
         2,
         {1, 1, 0, 1, 1}},
        {"two runs",
         Path{{kA, true}, {kB, true}, {kKanji, true}, {k3, true}, {kA, true}},
         2,
         {1, 1, 0, 1, 1}},
    };
    // Taken by value because the extraction writes into the segments and the table is const. The
    // copy is linked again inside extract().
    for (auto c : cases) {
        // The record is emptied between cases so that wordCount holds the areas of this path
        // alone.
        freeRecogRegion(&record);
        EXPECT_EQ(extract(c.path), 0) << c.what;
        EXPECT_EQ(record.wordCount, c.areas) << c.what;
        EXPECT_EQ(c.path.flags(), c.flags) << c.what;
    }
}

TEST_F(Regions, AreaWideningInsideAndAtTheLineEnd) {
    // Characters 20 wide at 30-pixel steps, top 10, bottom 29, space area 5..34.
    Path inside{{kKanji, true}, {kA, true}, {kB, true}, {kKanji2, true}};
    ASSERT_EQ(extract(inside), 0);
    ASSERT_EQ(record.wordCount, 1);
    const VUMOOCR_RECOG_WORD& w = record.words[0];
    // Left moves up to 4 towards the previous character, right up to 4 towards the next, and the
    // box grows 2 above and below within the space area.
    EXPECT_EQ(w.left, 40 - 4);
    // The run ends at 89 and the next character starts at 100, so four pixels of widening stay
    // within the gap. Vertically 10 - 2 = 8 and 29 + 2 = 31 lie inside the space area of 5 to 34.
    EXPECT_EQ(w.right, 89 + 4);
    EXPECT_EQ(w.top, 8);
    EXPECT_EQ(w.bottom, 31);

    freeRecogRegion(&record);
    // With no character after the run, only the left side moves, from 40 to 36. Right, top and
    // bottom keep the characters' own limits.
    Path atEnd{{kKanji, true}, {kA, true}, {kB, true}};
    ASSERT_EQ(extract(atEnd), 0);
    ASSERT_EQ(record.wordCount, 1);
    EXPECT_EQ(record.words[0].left, 36);
    EXPECT_EQ(record.words[0].right, 89);
    EXPECT_EQ(record.words[0].top, 10);
    EXPECT_EQ(record.words[0].bottom, 29);
}

TEST_F(Regions, AnAreaThatCannotBeAddedEmptiesTheRecord) {
    // Set to non-zero values so that the zeros at the end show the whole record was cleared, not
    // just its word list.
    record.domainIndex = 3;
    record.kind = 2;
    Path first{{kA, true}, {kB, true}, {kKanji, true}};
    ASSERT_EQ(extract(first), 0);
    ASSERT_EQ(record.wordCount, 1);
    Path second{{kA, true}, {kB, true}, {kKanji, true}, {kA, true}, {kB, true}};
    // The record already holds an area from the first path. Failing the first allocation of the
    // second extraction makes the call return 1, and the earlier area is lost with it: the caller
    // gets an empty record, not a partial one.
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(extract(second), 1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(record.words, nullptr);
    EXPECT_EQ(record.wordCount, 0);
    EXPECT_EQ(record.domainIndex, 0);
    EXPECT_EQ(record.kind, 0);
}

TEST(CodeClasses, CheckANSCodeByPosition) {
    const struct {
        uint32_t code;
        // Position 1 is before a run, 2 inside it and 3 after it. The same code can differ by
        // position: the comma 0x8141 is accepted at 1 and refused at 2. For hiragana the certainty
        // limit lies between 750, still doubtful, and 800, already confident.
        int32_t certainty, position, expected;
    } cases[] = {
        {0x8169, 900, 1, 1}, // opening bracket before a run
        {0x816B, 900, 1, 0}, // listed before a run
        {0x82A0, 750, 2, 1}, // doubtful hiragana
        {0x82A0, 800, 2, 0}, // confident hiragana
        {0x889F, 799, 3, 1}, // doubtful kanji
        {0xB1, 900, 2, 0},   // confident half-width katakana
        {0x8141, 900, 2, 0}, // comma inside a run
        {0x8141, 900, 1, 1}, // comma may stand before one
        {0x8142, 900, 3, 0}, // full stop after a run
        {0x0A, 100, 2, 0},   // line end
        {0x41, 900, 0, 0},   // position outside 1..3
        {0x41, 900, 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckANSCode(c.code, c.certainty, c.position), c.expected)
            << std::hex << c.code << " " << std::dec << c.certainty << " " << c.position;
}

TEST(CodeClasses, Predicates) {
    // The codes sit on the edges of the accepted ranges, so a limit shifted by one shows up. 0x40
    // counts as a letter here although it is the at sign, while 0x5B, just after Z, does not.
    EXPECT_TRUE(isAlphaCode(0x40) && isAlphaCode(0x7A) && isAlphaCode(0x8260) && isAlphaCode(0x829A));
    EXPECT_FALSE(isAlphaCode(0x5B) || isAlphaCode(0x829B) || isAlphaCode(0x30));
    EXPECT_TRUE(isNumCode(0x30) && isNumCode(0x8258) && !isNumCode(0x8259));
    EXPECT_TRUE(isSymbolCode(0x21) && isSymbolCode(0x8197) && isSymbolCode(0x7E));
    EXPECT_FALSE(isSymbolCode(0x8198) || isSymbolCode(0x41) || isSymbolCode(0x8100));
    // 0xFFFD is the code that block recognition leaves on a rejected character, and it is classed
    // with the line end 10. The carriage return 13 is not.
    EXPECT_TRUE(isControlCode(10) && isControlCode(0xFFFD) && !isControlCode(13));
    EXPECT_TRUE(isKanjiCode(0x889F) && !isKanjiCode(0x889E));
    EXPECT_TRUE(isHiraCode(0x829F) && isHiraCode(0x82F1) && !isHiraCode(0x82F2));
    EXPECT_FALSE(nearAlphaNumSymbolCode(0x8160) || nearAlphaNumSymbolCode(0x82A0) ||
                 nearAlphaNumSymbolCode(11));
    EXPECT_TRUE(nearAlphaNumSymbolCode(0x8340));
    for (uint32_t c : {0x00B0u, 0x815Bu, 0x815Cu, 0x815Du, 0x817Cu, 0x88EAu})
        EXPECT_TRUE(possibleAlphaNumSymbolCode(c));
    EXPECT_FALSE(possibleAlphaNumSymbolCode(0x815E));
}

// ---- Block recognition without a dictionary ---------------------------------------------------

int gCalls = 0;
int32_t countCalls(VUMOOCR_CHAR*, int32_t) {
    // The comma operator counts the call and then returns 1 whatever the count is.
    return ++gCalls, 1;
}

// The character set is a global, so it is saved and put back around each test. The work data
// points at the fixture's own thread data, which has to outlive the calls.
struct BlockFlow : ::testing::Test {
    void SetUp() override {
        saved = glyphread::gCharSet;
        glyphread::gCharSet = glyphread::kCharSetShiftJis;
        thread.categoryMask = 0x8FFFF;
        work.thread = &thread;
    }
    void TearDown() override { glyphread::gCharSet = saved; }
    int16_t run(blocktest::SpeckBlock& b, int32_t n, int32_t* error, BlockCallback cb = nullptr,
                int16_t hint = 0) {
        // One counter for each position along the longer side plus one, so a 200 x 40 block gets
        // 201. They are zeroed again for each run.
        counters.assign(size_t(std::max(b.width, b.height)) + 1, 0);
        return rec_block2(b.lines[0], 1, b.image.data(), b.width, b.height, n, counters.data(), error, cb, 0,
                          hint, hint, nullptr, nullptr, 0, &work);
    }
    ThreadSharedData thread{};
    GlobalData work{};
    uint32_t saved = 0;
    std::vector<uint16_t> counters;
};

TEST_F(BlockFlow, RejectedSpecksCallNoCallback) {
    // Specks of 2 x 2 give a character size below 5, so every hypothesis is rejected.
    blocktest::SpeckBlock b(200, 40);
    b.addLine(5, 6, 2, 12);
    b.addLine(20, 4, 2, 12);
    gCalls = 0;
    // Starts at -1 so that the 0 checked afterwards must have been written by the call.
    int32_t error = -1;
    const int16_t chars = run(b, 10, &error, countCalls);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(gCalls, 0);
    EXPECT_GT(chars, 0);
    for (const TEXT_LINE* l : b.lines)
        for (int i = 0; i < l->count; ++i)
            EXPECT_EQ(candCode(l->cands[size_t(i) * 10]), 0xFFFD);
}

TEST_F(BlockFlow, AFailedBlockGivesTheRegionsBack) {
    // The width holds 3501 specks at steps of five plus margins, 17517 pixels, which still fits
    // the 16-bit rectangle coordinates. One speck more than 3500 is what makes the block fail.
    blocktest::SpeckBlock b(4 + 3501 * 5 + 8, 12);
    b.addLine(4, 3501, 2, 5);
    VUMOOCR_RECOG_REGION regions{};
    const int16_t area[4] = {1, 2, 3, 4};
    // An area is stored beforehand so that the failing call has something to release. Afterwards
    // the list is null and the count 0, which is why the test frees nothing itself.
    ASSERT_EQ(addRegionArea(&regions, area), 0);
    counters.assign(size_t(b.width) + 1, 0);
    int32_t error = -1;
    EXPECT_EQ(rec_block2(b.lines[0], 1, b.image.data(), b.width, b.height, 10, counters.data(), &error,
                         nullptr, 0, 0, 0, nullptr, &regions, 0, &work),
              0);
    EXPECT_EQ(error, 8);
    EXPECT_EQ(regions.words, nullptr);
    EXPECT_EQ(regions.wordCount, 0);
}

TEST_F(BlockFlow, CandidateCountOutsideTheRowIsRefused) {
    blocktest::SpeckBlock b(100, 20);
    b.addLine(5, 3, 2, 12);
    // 70 words per row are accepted further down and 71 is the first count above that. A refused
    // count returns no characters and sets error 14.
    for (int32_t n : {0, 71, -1}) {
        int32_t error = -1;
        EXPECT_EQ(run(b, n, &error), 0);
        EXPECT_EQ(error, 14) << n;
    }
    int32_t error = -1;
    run(b, 70, &error);
    EXPECT_EQ(error, 0);
}

TEST_F(BlockFlow, MoreThan3500RectanglesInALine) {
    for (int32_t count : {3500, 3501}) {
        blocktest::SpeckBlock b(4 + count * 5 + 8, 12);
        b.addLine(4, count, 2, 5);
        int32_t error = -1;
        const int16_t chars = run(b, 10, &error);
        if (count == 3501) {
            EXPECT_EQ(chars, 0);
            EXPECT_EQ(error, 8);
        } else {
            // Merged hypotheses come on top of 3500 pre-segments: the buffer is full.
            EXPECT_EQ(error, 8);
        }
    }
}

std::vector<VUMOOCR_CHAR> gReported;
int32_t keepReported(VUMOOCR_CHAR* chars, int32_t count) {
    // The characters are copied because the array belongs to the caller. Each call replaces the
    // previous list, so only the last report is kept.
    gReported.assign(chars, chars + count);
    return 1;
}

TEST_F(BlockFlow, PreCutLinesKeepTheServiceRowsInPlace) {
    thread.optionWord |= 0x8000; // no code checks on the made-up rows
    for (int32_t direction : {1, 2}) {
        blocktest::SpeckBlock b(200, 200);
        TEXT_LINE* l = b.addLine(20, 3, 16, 24);
        l->direction = int16_t(direction);
        // Swapping x and y turns the positions 4, 28 and 52 along a row into positions down a
        // column. Only the rectangles move; the ink stays where addLine drew it.
        if (direction == 2)
            for (int i = 0; i < 3; ++i)
                std::swap(l->rects[i].x, l->rects[i].y);
        // The service's rows: n = 10 words per rectangle.
        l->cands = static_cast<uint32_t*>(GR_CALLOC(3 * 10, sizeof(uint32_t)));
        // The middle rectangle carries the rejection code, so three characters are counted but
        // only two reach the callback.
        const uint16_t codes[3] = {0x41, 0xFFFD, 0x42};
        for (int i = 0; i < 3; ++i)
            l->cands[i * 10] = makeCand(codes[i], 300);
        // Remembered to prove that the supplied rows are used where they are, neither replaced nor
        // allocated again.
        uint32_t* const cands = l->cands;
        gReported.clear();
        int32_t error = -1;
        // The offset packs y in the high half and x in the low half: 7 and 5. The first horizontal
        // rectangle at (4, 20) is therefore reported at left 9 and top 27.
        const int16_t chars = rec_block2_yoko(l, direction, b.image.data(), b.width, b.height, 10, nullptr,
                                              &error, keepReported, 7 << 16 | 5, 0, 0, nullptr, &work);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(chars, 3);
        EXPECT_EQ(l->cands, cands);
        ASSERT_EQ(gReported.size(), 2u); // the rejected one is not reported
        EXPECT_EQ(gReported[0].cand[0].code, 0x41);
        EXPECT_EQ(gReported[0].rect.left, l->rects[0].x + 5);
        EXPECT_EQ(gReported[0].rect.top, l->rects[0].y + 7);
        EXPECT_EQ(gReported[1].cand[0].code, 0x42);
    }
}

TEST(BlockTables, VerticalCharacterSize) {
    // In the first two rows the result equals the larger of w + 1 and W: 12 over 10, then 10 over
    // 8. In the last two it equals maxH, 15 and 30.
    const struct {
        int32_t w, W, maxH, S;
    } cases[] = {{9, 12, 30, 12}, {9, 8, 30, 10}, {9, 12, 15, 15}, {19, 12, 30, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(vertical_char_size(c.w, c.W, c.maxH), c.S) << c.w << " " << c.W << " " << c.maxH;
}

std::vector<std::pair<int, int32_t>> gKorean; // line top, threshold
} // namespace
// Stands in for the Korean split routine at link time and only records what it is given. It needs
// external linkage for that, which is why the unnamed namespace is closed before it and opened
// again after it.
extern "C" void change_char_kor(const int16_t* box, const int16_t*, CharCandidate*, int32_t, int32_t, int32_t,
                                const uint8_t*, int32_t, int32_t threshold, GlobalData*) {
    gKorean.push_back({box[1], threshold});
}
namespace {

TEST_F(BlockFlow, KoreanSplitThresholdCarriesOverLinesWithoutGaps) {
    // Set after SetUp has chosen Shift-JIS; TearDown restores the value from before the test.
    glyphread::gCharSet = glyphread::kCharSetEucKr;
    blocktest::SpeckBlock b(300, 60);
    b.addLine(5, 4, 2, 2); // touching specks: no positive gap
    TEXT_LINE* gaps = b.addLine(20, 6, 2, 4);
    b.addLine(35, 4, 2, 2); // again none: keeps the line before's threshold
    // Gaps of 2, 2, 2 and 20, 20 along the second line.
    for (int i = 4; i < 6; ++i)
        gaps->rects[i].x = int16_t(gaps->rects[i].x + 18 * (i - 3));
    gKorean.clear();
    int32_t error = -1;
    run(b, 10, &error);
    EXPECT_EQ(error, 0);
    // The routine may be called several times for one line. A set with a single member shows that
    // the threshold stayed the same throughout the line.
    std::map<int, std::set<int32_t>> byLine;
    for (auto [top, t] : gKorean)
        byLine[top].insert(t);
    ASSERT_EQ(byLine.size(), 3u);
    // The first line has no gap and no line before it, so its threshold is 0. The third line has
    // no gap either but takes over the second line's value.
    EXPECT_EQ(byLine[5], std::set<int32_t>{0});
    ASSERT_EQ(byLine[20].size(), 1u);
    const int32_t t = *byLine[20].begin();
    EXPECT_GT(t, 0);
    EXPECT_EQ(byLine[35], std::set<int32_t>{t});
}

TEST(BlockTables, HintsSetEveryGroup) {
    blocktest::SpeckBlock b(400, 200);
    b.addLine(5, 5, 8, 20);
    b.addLine(60, 5, 30, 40);
    uint16_t *widths = nullptr, *heights = nullptr, *groups = nullptr;
    ASSERT_EQ(set_block_freq(b.lines[0], 0, &widths, &heights, &groups, 17, 13), 0);
    for (int i = 0; i < 2; ++i) {
        // groups has two entries per line, and the second one is the index into the height and
        // width tables. Both lines read 17 and 13 although their specks are 8 and 30 pixels in
        // size, so the hints override the measured values.
        EXPECT_EQ(heights[groups[2 * i + 1]], 17);
        EXPECT_EQ(widths[groups[2 * i + 1]], 13);
    }
    // The order is heights, widths, groups, whereas the functions that fill the tables take widths
    // first. All three are the same pointer type, so the compiler would not notice a mix-up.
    free_block_freq(heights, widths, groups);
    ASSERT_EQ(calc_block_freq(b.lines[0], 0, &widths, &heights, &groups), 0);
    EXPECT_EQ(heights[groups[1]], 8);
    free_block_freq(heights, widths, groups);
}

TEST(BlockTables, SpaceHistogram) {
    blocktest::SpeckBlock b(400, 40);
    TEXT_LINE* l = b.addLine(5, 4, 4, 10); // x 4, 12, 20, 60: gaps of 4, 4 and 36
    l->rects[1].x = 12;
    l->rects[2].x = 20;
    l->rects[3].x = 60;
    int32_t maxGap = -1, maxCount = -1;
    // The histogram is indexed by the gap itself: 12 - (4 + 4) = 4 twice and 60 - (20 + 4) = 36
    // once. maxCount is the tallest entry, not the number of gaps.
    int32_t* h = make_space_hist(l, &maxGap, &maxCount);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(maxGap, 36);
    EXPECT_EQ(maxCount, 2);
    EXPECT_EQ(h[4], 2);
    EXPECT_EQ(h[36], 1);
    GR_FREE(h);
    // With the link cut, one rectangle is left to walk although count still says 4, so the walk
    // follows next. A line without gaps returns an empty histogram, not null, and it still has to
    // be freed.
    l->rects[0].next = nullptr;
    h = make_space_hist(l, &maxGap, &maxCount);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(maxGap, 0);
    EXPECT_EQ(h[0], 0);
    GR_FREE(h);
}

TEST(BlockTables, SubEngineCounters) {
    blocktest::SpeckBlock b(400, 60);
    b.addLine(5, 3, 4, 10);
    b.addLine(15, 1, 4, 10);
    b.addLine(25, 5, 4, 10);
    // The counters add up the count fields, 3 + 0 + 5 = 8. The second line still has its rectangle
    // but no longer contributes.
    b.lines[1]->count = 0;
    int32_t error = -1;
    EXPECT_EQ(rec_block2_alpha_numeric(b.lines[0], &error), 8);
    EXPECT_EQ(error, 0);
    error = -1;
    EXPECT_EQ(rec_block2_ANKS(b.lines[0], &error), 8);
    EXPECT_EQ(error, 0);
    // A first line that is not a line record leaves the error alone.
    auto* small = static_cast<TEXT_LINE*>(GR_MALLOC(8));
    error = -1;
    EXPECT_EQ(rec_block2_alpha_numeric(small, &error), 0);
    EXPECT_EQ(error, -1);
    GR_FREE(small);
    EXPECT_EQ(get_result_all2_alphaNumeric(), 0);
    EXPECT_EQ(get_result_all2_ANKS(), 0);
}

} // namespace
