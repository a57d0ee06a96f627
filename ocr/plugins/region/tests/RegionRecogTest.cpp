// The plug-in's life cycle and its word re-reading, with the engine's answers scripted.
#include "RegionRecog.h"
#include "ScriptedEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using scripted::character;

// Edges are inclusive, hence the -1: box(40) covers columns 40 to 59 and rows 10 to 39. Boxes that
// touch without overlapping differ by one between right and left.
VUMOOCR_AREA box(int x, int y = 10, int w = 20, int h = 30) {
    return VUMOOCR_AREA{uint16_t(x), uint16_t(y), uint16_t(x + w - 1), uint16_t(y + h - 1)};
}

// A domain of characters at 300 dpi, one text image of the page, and the words over them.
class RegionRecog : public ::testing::Test {
protected:
    // The scripted queue and call log are globals, so a reading left over by one test would answer
    // the first word of the next; both are emptied here. The image's sizes agree with each other:
    // 100 bytes a row at one bit a pixel give the 800 columns 0 to 799, and 200 rows give 0 to
    // 199.
    void SetUp() override {
        scripted::readings.clear();
        scripted::calls.clear();
        int one = 1;
        ASSERT_EQ(region_recog_init_extOcr(&one), 0);
        bitmap.resolution = 300;
        page.bitmap = &bitmap;
        image.resolution = 300;
        image.rowBytes = 100;
        image.rows = 200;
        image.bits = bits.data();
        image.area = {0, 0, 799, 199};
        domain.area = {0, 0, 799, 199};
    }
    // `out` goes back first, while the engine is still initialised, then the init count is run
    // down to nothing, and only then must the allocator's balance be zero. A test that frees `out`
    // itself has to set it to null, or it is freed twice here. The balance is not reset between
    // tests, so one leak also fails the tests that follow.
    void TearDown() override {
        region_recog_freeWord(out);
        while (region_recog_getEngine()->refCount)
            region_recog_end_extOcr();
        EXPECT_EQ(scripted::liveBlocks, 0);
    }
    // The values 7 and 0x123456 mark a record as one handed in: the scripted engine's characters
    // carry 5 as their first candidate's second value, and a new record has 0 in `reserved`. Tests
    // tell kept records from replaced ones by these marks. Each record is allocated on its own, so
    // the addresses in `pointers` stay good while `owned` grows.
    void addChar(uint16_t code, int32_t certainty, VUMOOCR_AREA rect) {
        auto c = std::make_unique<tagCharColor>();
        c->owner = &domain;
        c->code = code;
        c->real = 7;
        c->attribute = certainty;
        c->imageArea = c->recogArea = rect;
        c->reserved = 0x123456;
        owned.push_back(std::move(c));
        pointers.push_back(owned.back().get());
    }
    // The characters must have been added before, since the word's box is taken from them: left
    // and top of the first, right and bottom of the last. addWord(3, 2) covers characters 3 and 4.
    void addWord(int32_t first, int16_t count) {
        VUMOOCR_RECOG_WORD w{};
        w.left = pointers[size_t(first)]->imageArea.left;
        w.top = pointers[size_t(first)]->imageArea.top;
        w.right = pointers[size_t(first + count - 1)]->imageArea.right;
        w.bottom = pointers[size_t(first + count - 1)]->imageArea.bottom;
        w.firstChar = first;
        w.charCount = count;
        words.push_back(w);
    }
    // The lists are linked in just before each call, because adding to the vectors may have moved
    // their storage since the last one. The plug-in's code is returned, and its characters arrive
    // in `out` and `count`, which the caller of run() has to free and reset before another run.
    int32_t run(const VUMOOCR_IMAGE* textImage = nullptr) {
        domain.chars = pointers.data();
        domain.charCount = uint32_t(pointers.size());
        region.domain = &domain;
        region.words = words.data();
        region.wordCount = int32_t(words.size());
        return region_recog_recWord(&page, textImage ? textImage : &image, &param, nullptr, 0, 1, &region,
                                    &out, &count);
    }
    // Each code is cut to one byte, so this suits plain Latin results only; the test with kana
    // compares the 16-bit codes instead.
    std::string codes() const {
        std::string s;
        for (int32_t i = 0; i < count; ++i)
            s += char(out[i].code);
        return s;
    }

    // Blank pixels are enough here: the scripted engine takes its answers from the queue and does
    // not look at the bits.
    std::vector<uint8_t> bits = std::vector<uint8_t>(100 * 200);
    VUMOOCR_BITMAP bitmap{};
    VUMOOCR_PAGE page{};
    VUMOOCR_IMAGE image{};
    VUMOOCR_PARAM param{};
    tagDomainColor domain{};
    std::vector<std::unique_ptr<tagCharColor>> owned;
    std::vector<tagCharColor*> pointers;
    std::vector<VUMOOCR_RECOG_WORD> words;
    VUMOOCR_RECOG_REGION region{};
    // Null and -1 are start values that a successful reading does not produce, so a test can see
    // whether a call left its outputs alone.
    tagCharColor* out = nullptr;
    int32_t count = -1;
};

// Before a successful init, calls answer 21 and getWord gives 0. Inits are counted: after two of
// them the first end leaves the engine usable, and the second takes it down.
TEST(RegionRecogLifecycle, CountsInitsAndRefusesCallsBeforeInit) {
    // A recognisable start value: the refused getParam must leave 77 in place, while the accepted
    // one further down overwrites it with 0.
    int32_t value = 77;
    EXPECT_EQ(region_recog_getParam(1, &value), 21);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(region_recog_setParam(), 21);
    EXPECT_EQ(region_recog_initPage(), 21);
    EXPECT_EQ(region_recog_getWord(), 0);
    tagCharColor* chars = nullptr;
    int32_t n = 0;
    EXPECT_EQ(region_recog_recWord(nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, &chars, &n), 21);
    // A refused init must not count, or a later end would be needed to balance it.
    EXPECT_EQ(region_recog_init_extOcr(nullptr), 2);
    EXPECT_EQ(region_recog_getEngine()->refCount, nullptr);

    int context = 0;
    ASSERT_EQ(region_recog_init_extOcr(&context), 0);
    ASSERT_EQ(region_recog_init_extOcr(&context), 0);
    region_recog_end_extOcr();
    EXPECT_NE(region_recog_getEngine()->refCount, nullptr);
    EXPECT_EQ(region_recog_getEngine()->reserved, nullptr);
    EXPECT_EQ(region_recog_getParam(1, &value), 0);
    EXPECT_EQ(value, 0);
    region_recog_end_extOcr();
    EXPECT_EQ(region_recog_getEngine()->refCount, nullptr);
    region_recog_end_extOcr(); // never below zero
    EXPECT_EQ(region_recog_setParam(), 21);
    // Null is accepted even with no init outstanding; TearDown relies on null being accepted when
    // a test produced no result.
    EXPECT_EQ(region_recog_freeWord(nullptr), 0);
}

// With an empty word list the call succeeds without touching the outputs, so a caller cannot take
// a return of 0 alone as proof that `out` was set.
TEST_F(RegionRecog, NoWordsLeaveTheOutputsAndNullOutputsAreRefused) {
    addChar('A', 950, box(0));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count, -1);
    // This run leaves `region` holding one valid word, so that the two direct calls below differ
    // from a good call only in their null output. No reading is queued for it, and its return
    // value is of no interest.
    addWord(0, 1);
    run();
    region_recog_freeWord(out);
    out = nullptr;
    EXPECT_EQ(region_recog_recWord(&page, &image, &param, nullptr, 0, 1, &region, nullptr, &count), 2);
    EXPECT_EQ(region_recog_recWord(&page, &image, &param, nullptr, 0, 1, &region, &out, nullptr), 2);
}

// A '?' in the new reading makes the plug-in drop that whole reading, here X?Z in favour of ABC,
// unless the word's earlier characters had one as well.
TEST_F(RegionRecog, AReadingWithAQuestionMarkKeepsTheEarlierCharacters) {
    for (int i = 0; i < 3; ++i)
        addChar(uint16_t("ABC"[i]), 500, box(20 * i));
    addChar('?', 500, box(100));
    addChar('E', 500, box(120));
    addWord(0, 3);
    addWord(3, 2);
    scripted::readings.push_back(
        {0, {character('X', 900, box(0)), character('?', 900, box(20)), character('Z', 900, box(40))}});
    // The earlier characters of the second word already hold one: its new reading is taken.
    scripted::readings.push_back({0, {character('?', 900, box(100)), character('F', 900, box(120))}});
    // Both readings are as long as their words, so positions carry over: 0 to 2 are the first
    // word's old records, 3 and 4 the second word's new ones.
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(codes(), "ABC?F");
    EXPECT_EQ(out[0].reserved, 0x123456u); // kept as handed over
    EXPECT_EQ(out[4].reserved, 0u);        // a new record
    EXPECT_EQ(out[4].owner, &domain);
}

// Two limits are probed from both sides. A certainty of 900 still protects the digit and 899 does
// not; edges may differ by one pixel either way, but not by two.
TEST_F(RegionRecog, AConfidentDigitInTheSameBoxStays) {
    struct Case {
        int32_t certainty;
        int shift; // of the new box's edges
        char expected;
    } cases[] = {{950, 0, '8'}, {950, 1, '8'}, {900, -1, '8'}, {899, 0, 'B'}, {950, 2, 'B'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.certainty << " shift " << c.shift);
        owned.clear(), pointers.clear(), words.clear();
        addChar('8', c.certainty, box(40));
        addWord(0, 1);
        // The shift moves all four edges: with 1 the old box 40 to 59 by 10 to 39 is set against
        // 41 to 60 by 11 to 40.
        const VUMOOCR_AREA moved = box(40 + c.shift, 10 + c.shift, 20, 30);
        scripted::readings.push_back({0, {character('B', 600, moved)}});
        ASSERT_EQ(run(), 0);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(out[0].code, uint16_t(c.expected));
        // The record that results is a mixture: code, certainty and `real` stay the digit's, while
        // the box and the further candidates come from the new reading. 'C' is there because
        // character() makes the second candidate the code after the first.
        EXPECT_EQ(out[0].attribute, c.expected == '8' ? c.certainty : 600);
        EXPECT_EQ(out[0].real, c.expected == '8' ? 7 : 5);
        EXPECT_EQ(out[0].moreCands[0].code, uint16_t('C')); // the new reading's other candidates
        EXPECT_EQ(out[0].imageArea.left, moved.left);
        region_recog_freeWord(out);
        out = nullptr;
    }
}

// Four characters replace three, so what follows moves up by one: the space goes from index 3 to
// 4, and the second word from 4 and 5 to 5 and 6. The second word must still be read from its own
// characters after that shift.
TEST_F(RegionRecog, ALongerReadingMovesEveryLaterWord) {
    for (int i = 0; i < 3; ++i)
        addChar(uint16_t("abc"[i]), 500, box(30 * i, 10, 30));
    // This space belongs to neither word, which cover 0 to 2 and 4 to 5, yet it has to be carried
    // into the output between them.
    addChar(' ', 0, box(90, 10, 10));
    addChar('d', 500, box(100));
    addChar('e', 500, box(120));
    addWord(0, 3);
    addWord(4, 2);
    scripted::readings.push_back({0,
                                  {character('W', 800, box(0)), character('X', 800, box(22)),
                                   character('Y', 800, box(44)), character('Z', 800, box(66))}});
    scripted::readings.push_back({0, {character('D', 800, box(100)), character('E', 800, box(120))}});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(codes(), "WXYZ DE");
    EXPECT_EQ(out[4].code, ' ');
    EXPECT_EQ(out[5].imageArea.left, 100);
    EXPECT_EQ(words[1].firstChar, 4); // the caller's words are not changed
}

// A word read alone has no line around it: what the line's reading knew stays. Boxes are given as
// left and width (top 10, height 30); a space has no box.
TEST_F(RegionRecog, TheLinesReadingKeepsWhatAWordReadAloneCannotKnow) {
    // One character of the table, in the short form the cases below are written in; a negative
    // `left` stands for the all-zero box of a space.
    struct Char {
        uint16_t code;
        int32_t certainty;
        int left, width;
    };
    const Char space{' ', 999, -1, 0};
    // `line` is what the caller hands over, `alone` the engine's answer for the word by itself,
    // and `expected` the merged result. Boxes and certainties carry the cases: a kana at 799
    // between letters gives way, while one at 512 at the word's end stays. The m at 0 to 39 is
    // covered exactly by r at 0 to 14 and n at 15 to 39; in the last case the pieces reach from 8
    // to 51 around an m at 10 to 49, and it must stay just the same.
    struct Case {
        const char* name;
        std::vector<Char> line, alone;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"no space at a letter gap the line read without one",
         {{'u', 999, 0, 20}, {'p', 999, 28, 20}, {'d', 999, 50, 20}, {'a', 999, 72, 20}},
         {{'u', 999, 0, 20}, space, {'p', 999, 28, 20}, {'d', 999, 50, 20}, {'a', 999, 72, 20}},
         {'u', 'p', 'd', 'a'}},
        {"a word gap where the line read no Latin letters",
         {{'A', 999, 0, 20}, {0x8271, 500, 22, 20}, {0x8267, 500, 70, 20}, {'A', 999, 92, 20}},
         {{'A', 999, 0, 20}, {'R', 999, 22, 20}, space, {'H', 999, 70, 20}, {'A', 999, 92, 20}},
         {'A', 'R', ' ', 'H', 'A'}},
        {"a confident kana read as letters stays one kana",
         {{0x82C8, 999, 0, 40}, {'h', 883, 44, 20}, {'a', 999, 66, 20}},
         {{'t', 531, 0, 20}, {'K', 480, 20, 20}, space, {'h', 999, 44, 20}, {'a', 999, 66, 20}},
         {0x82C8, 'h', 'a'}},
        {"a doubtful kana between letters is read again", // below 800 the engine counts it doubtful
         {{'h', 883, 0, 20}, {0x82C8, 799, 22, 20}, {'a', 999, 44, 20}},
         {{'h', 999, 0, 20}, {'n', 900, 22, 20}, {'a', 999, 44, 20}},
         {'h', 'n', 'a'}},
        {"a doubtful kana at the word's end stays, and so does a letter reaching into it",
         {{'a', 999, 0, 20}, {'h', 883, 22, 20}, {0x8367, 512, 50, 24}},
         {{'a', 999, 0, 20}, {'h', 999, 22, 20}, {'H', 600, 44, 12}, {'F', 700, 56, 18}},
         {'a', 'h', 0x8367}},
        {"a kana joined to the letter after it keeps both",
         {{0x82A2, 999, 0, 36}, {'i', 907, 40, 5}, {'n', 999, 50, 20}},
         {{'a', 461, 0, 45}, {'n', 999, 50, 20}},
         {0x82A2, 'i', 'n'}},
        {"a reject in a kana's box keeps the kana",
         {{0x82F1, 929, 0, 30}, {'P', 999, 40, 20}},
         {{0xFFFD, 461, 0, 30}, {'P', 999, 40, 20}},
         {0x82F1, 'P'}},
        {"a half-width sign in a full-width sign's box is that sign",
         {{0x8142, 405, 0, 11}, {'a', 999, 30, 20}},
         {{0xA1, 515, 0, 11}, {'a', 999, 30, 20}},
         {0x8142, 'a'}},
        {"a half-width sign in a kana's box is no reading of it",
         {{0x815B, 600, 0, 30}, {'a', 999, 34, 20}},
         {{'-', 900, 0, 30}, {'a', 999, 34, 20}},
         {0x815B, 'a'}},
        {"an m cut into r and n stays an m",
         {{'m', 459, 0, 40}, {'e', 831, 44, 20}},
         {{'r', 817, 0, 15}, {'n', 999, 15, 25}, {'e', 999, 44, 20}},
         {'m', 'e'}},
        {"letters that differ from their capitals in size keep the line's case",
         {{'t', 999, 0, 12}, {'w', 380, 14, 28}, {'o', 427, 44, 20}, {'V', 600, 66, 20}},
         {{'t', 999, 0, 12}, {'W', 480, 14, 28}, {'O', 528, 44, 20}, {'y', 999, 66, 20}},
         {'t', 'w', 'o', 'y'}},
        {"a tall stroke stays as the line read it",
         {{'o', 999, 0, 20}, {'l', 700, 24, 6}, {'d', 999, 34, 20}},
         {{'o', 999, 0, 20}, {'I', 800, 24, 6}, {'d', 999, 34, 20}},
         {'o', 'l', 'd'}},
        {"an m cut into pieces a little out of its box stays an m",
         {{'m', 459, 10, 40}, {'e', 831, 54, 20}},
         {{'r', 817, 8, 15}, {'n', 999, 25, 27}, {'e', 999, 54, 20}},
         {'m', 'e'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three lists go together: `pointers` refers to the records in `owned`, and a word
        // refers to positions in `pointers`.
        owned.clear(), pointers.clear(), words.clear();
        for (const Char& k : c.line)
            addChar(k.code, k.certainty, box(k.left, 10, k.width));
        // The whole line is one word, so one queued reading answers the single engine call of each
        // case.
        addWord(0, int16_t(c.line.size()));
        scripted::Reading reading;
        for (const Char& k : c.alone)
            reading.chars.push_back(character(
                k.code, k.certainty, k.left < 0 ? VUMOOCR_AREA{0, 0, 0, 0} : box(k.left, 10, k.width)));
        scripted::readings.push_back(reading);
        ASSERT_EQ(run(), 0);
        std::vector<uint16_t> read;
        for (int32_t i = 0; i < count; ++i)
            read.push_back(out[i].code);
        EXPECT_EQ(read, c.expected);
        // The result is freed in every round, since TearDown frees just the last value of `out`.
        region_recog_freeWord(out);
        out = nullptr;
        count = -1;
    }
}

// The engine's code decides how far a failure reaches. After 3 the word keeps its earlier
// characters and the next word is still read; 0x20009 ends the call, is returned unchanged and
// leaves the outputs alone. TearDown's balance also checks that the abandoned call freed what it
// had allocated.
TEST_F(RegionRecog, FailuresOfTheReadingEitherSkipTheWordOrEndTheCall) {
    addChar('a', 500, box(0));
    addChar('b', 500, box(40));
    addWord(0, 1);
    addWord(1, 1);
    scripted::readings.push_back({3, {}});
    scripted::readings.push_back({0, {character('B', 800, box(40))}});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(codes(), "aB");
    region_recog_freeWord(out);
    out = nullptr;
    count = -1;

    scripted::readings.push_back({0x20009, {}});
    EXPECT_EQ(run(), 0x20009);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count, -1);
}

// One word ends past the list, 0 + 2 against a single character, and the other starts before it at
// -1. Both are passed over without asking the engine, and the characters still come back.
TEST_F(RegionRecog, WordsOutsideTheListAreNotRead) {
    addChar('a', 500, box(0));
    addWord(0, 1);
    words[0].charCount = 2;
    VUMOOCR_RECOG_WORD negative = words[0];
    negative.firstChar = -1;
    negative.charCount = 1;
    words.push_back(negative);
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(scripted::calls.empty());
    EXPECT_EQ(codes(), "a");
}

// The word is given at 300 dpi and read in a 600 dpi image, so coordinates double on the way in
// and halve on the way back.
TEST_F(RegionRecog, WordsAreReadAtTheTextImageResolution) {
    addChar('a', 500, box(10, 20, 20, 20));
    addWord(0, 1);
    VUMOOCR_IMAGE doubled = image;
    doubled.resolution = 600;
    // 200 bytes by 60 rows need 12000 bytes, which the fixture's buffer of 20000 still covers.
    doubled.rowBytes = 200;
    doubled.rows = 60; // the word's bottom is cut to the image
    // The first area overlaps the word and is cut to it; the second starts at column 100, beyond
    // the word, and must not be passed on.
    VUMOOCR_AREA outAreas[] = {{0, 0, 25, 45}, {100, 0, 120, 10}};
    doubled.outAreas = outAreas;
    doubled.outAreaCount = 2;
    // The caller sets every bit, yet the engine is expected to receive just 0x211380.
    param.category = 0xFFFFFFFFu;
    // Read at 600 dpi: 20..59 wide maps back to 10..29.
    scripted::readings.push_back({0, {character('A', 800, VUMOOCR_AREA{20, 40, 59, 59})}});
    ASSERT_EQ(run(&doubled), 0);
    ASSERT_EQ(scripted::calls.size(), 1u);
    const scripted::Call& call = scripted::calls[0];
    EXPECT_EQ(call.area.left, 20);
    EXPECT_EQ(call.area.top, 40);
    // The right edge is 29 * 2 = 58. The bottom would be 39 * 2 = 78, but the image's last row is
    // 59.
    EXPECT_EQ(call.area.right, 58);
    EXPECT_EQ(call.area.bottom, 59);
    EXPECT_EQ(call.category, 0x211380u);
    ASSERT_EQ(call.outAreas.size(), 1u);
    EXPECT_EQ(call.outAreas[0].left, 20);
    EXPECT_EQ(call.outAreas[0].right, 25);
    ASSERT_EQ(count, 1);
    // Halving rounds down: the right and bottom edges of 59 come back as 29.
    EXPECT_EQ(out[0].imageArea.left, 10);
    EXPECT_EQ(out[0].imageArea.top, 20);
    EXPECT_EQ(out[0].imageArea.right, 29);
    EXPECT_EQ(out[0].imageArea.bottom, 29);
}

} // namespace
