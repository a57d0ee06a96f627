// Direction recognition: the look-alike tables, the best-to-second ratio, the comparison of two
// readings half a turn apart over results made here, the italic correction, and the lines the reading
// skips before the engine is asked.
#include "Recognise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tryzarn;

namespace {

TEST(DirectionRecognition, LookAlikeTables) {
    struct Case {
        uint16_t a, b;
        bool same, alphabet;
    };
    // The tables compare one shape with the other turned half round, not equal codes: '6' matches
    // '9' but not itself, while 'H' matches itself because the turn leaves it unchanged. The
    // alphabet form is narrower and refuses the pairs that hold a two-byte code.
    for (const Case& c :
         {Case{'6', '9', true, true}, Case{'d', 'p', true, true}, Case{'o', '0', true, true},
          Case{'6', '6', false, false}, Case{'b', 'b', false, false}, Case{'n', 'u', true, true},
          Case{'H', 'H', true, true}, Case{0x8388, 'E', true, false}, Case{'a', 'e', false, false},
          Case{0x838D, 0x8CFB, true, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b);
        EXPECT_EQ(is_same_shape_code(c.a, c.b), c.same);
        EXPECT_EQ(is_same_shape_alphabet_code(c.a, c.b), c.alphabet);
    }
    // `out` is written whether the call returns 1 or 0. In these cases 1 goes with the half-turn
    // twin ('q' to 'b'), and 0 with mere capitalising ('x' to 'X') or a code passed through
    // unchanged.
    uint16_t out = 0;
    EXPECT_EQ(code_convert('q', &out), 1);
    EXPECT_EQ(out, 'b');
    EXPECT_EQ(code_convert('x', &out), 0);
    EXPECT_EQ(out, 'X');
    EXPECT_EQ(code_convert(0x4E9C, &out), 0);
    EXPECT_EQ(out, 0x4E9C);
    EXPECT_EQ(code_convert_letter(0xC4, &out), 0);
    EXPECT_EQ(out, 'A');
    EXPECT_EQ(code_convert_numeral('|', &out), 0);
    EXPECT_EQ(out, '1');
    EXPECT_TRUE(is_kanji(0x82A0));
    EXPECT_FALSE(is_kanji(0x8397));
    EXPECT_TRUE(is_letter(0x838D));
    EXPECT_TRUE(is_korean(0xB0A1));
    EXPECT_FALSE(is_korean(0xC8FF));
    EXPECT_TRUE(is_numeral('r'));
    EXPECT_TRUE(is_numeral_symbol(0xA0));
}

TEST(DirectionRecognition, BestToSecondRatio) {
    // The indices start at values that differ from the expected answer, so an untouched output can
    // be told from a written one. On a tie the ratio is 0 and the earlier index counts as best.
    int32_t best = 3, second = 2;
    const float equal[4] = {5, 5, 7, 9};
    EXPECT_EQ(diff_rate4_min(equal, &best, &second), 0.0f);
    EXPECT_EQ(best, 0);
    EXPECT_EQ(second, 1);
    // Both are set again because a lowest value of 0 must return 0 and leave them alone; values
    // left from the tie above would hide a stray write.
    best = 3;
    second = 2;
    const float zero[4] = {0, 1, 2, 3};
    EXPECT_EQ(diff_rate4_min(zero, &best, &second), 0.0f);
    EXPECT_EQ(best, 3);
    EXPECT_EQ(second, 2);
    // The ratio is the gap over the best value: best 2, second 3, so (3 - 2) / 2 = 0.5.
    const float spread[4] = {4, 2, 3, 8};
    EXPECT_FLOAT_EQ(diff_rate4_min(spread, &best, &second), 0.5f);
    EXPECT_EQ(best, 1);
    EXPECT_EQ(second, 2);
}

// A reading: characters with a box along x and their candidates (code, distance).
struct Reading {
    std::vector<VUMOOCR_CHAR> chars;
    Reading& Char(uint16_t left, uint16_t right, uint16_t code, uint16_t distance,
                  std::vector<VUMOOCR_CAND> more = {}) {
        VUMOOCR_CHAR c{};
        // Unused candidates get the largest distance. Left at zero they would look like perfect
        // matches, since a lower distance is the better one.
        for (VUMOOCR_CAND& k : c.cand)
            k = {0, 0xFFFF};
        c.cand[0] = {code, distance};
        for (size_t i = 0; i < more.size() && i < 9; ++i)
            c.cand[i + 1] = more[i];
        c.rect = {left, 1, right, 8};
        chars.push_back(c);
        return *this;
    }
    // The result borrows the character array. The `Reading` must outlive it, and a later `Char`
    // call may move the array and leave the pointer dangling.
    VUMOOCR_RESULT Result() {
        VUMOOCR_RESULT r{};
        r.chars = chars.data();
        r.charCount = uint16_t(chars.size());
        return r;
    }
};

struct Combined {
    int32_t result;
    float scores[4];
    int32_t flags[4];
};

// Pair 0 of images 30 wide and 10 high, read along x.
Combined Combine(Reading& a, Reading& b, int32_t language = 0) {
    // Pair 0 owns slots 0 and 2, the two directions half a turn apart. Everything is filled with
    // "no reading" and -1 first, so the tests can see which slots the call left alone.
    Combined c{0, {kNoReading, kNoReading, kNoReading, kNoReading}, {-1, -1, -1, -1}};
    c.result = avg_conf_combine_DP_v2(a.Result(), b.Result(), 30, 10, language, 30, 0, c.scores, c.flags);
    return c;
}

// The image turned half round mirrors the boxes: [l, r] becomes [29 - r, 29 - l], in reverse order.
TEST(DirectionRecognition, ReadingsHalfATurnApartAreAlignedAndScored) {
    {
        SCOPED_TRACE("one to one, unlike shapes");
        Reading a, b;
        a.Char(2, 8, 'a', 100).Char(10, 16, 'k', 200);
        // Mirrored, [13, 19] becomes [10, 16] and falls on 'k', and [21, 27] becomes [2, 8] and
        // falls on 'a'. Each score is the mean distance: (100 + 200) / 2 = 150 and (300 + 400) / 2
        // = 350.
        b.Char(13, 19, 'x', 300).Char(21, 27, 'y', 400);
        const Combined c = Combine(a, b);
        EXPECT_EQ(c.result, 0);
        EXPECT_FLOAT_EQ(c.scores[0], 150.0f);
        EXPECT_FLOAT_EQ(c.scores[2], 350.0f);
        EXPECT_EQ(c.flags[0], 0);
        EXPECT_EQ(c.flags[2], 0);
        EXPECT_EQ(c.scores[1], kNoReading) << "the other pair stays as it was";
    }
    {
        SCOPED_TRACE("a half-turn twin shares its distances");
        Reading a, b;
        a.Char(2, 8, '6', 100);
        // The box lands exactly on the '6'. As the two shapes are half-turn twins, their distances
        // say nothing about direction, and both sides get (100 + 300) / 2 = 200.
        b.Char(21, 27, '9', 300);
        const Combined c = Combine(a, b);
        EXPECT_FLOAT_EQ(c.scores[0], 200.0f);
        EXPECT_FLOAT_EQ(c.scores[2], 200.0f);
    }
    {
        SCOPED_TRACE("one character over two");
        Reading a, b;
        a.Char(2, 16, 'm', 100);
        // Both mirrored boxes, [10, 16] and [2, 8], lie inside the 'm' at [2, 16]. The wide
        // character counts once for each partner, so neither side gains by having read fewer
        // characters.
        b.Char(13, 19, 'r', 150).Char(21, 27, 'n', 170);
        const Combined c = Combine(a, b);
        EXPECT_FLOAT_EQ(c.scores[0], 100.0f); // 100 x 2 over two units
        EXPECT_FLOAT_EQ(c.scores[2], 160.0f);
    }
    {
        SCOPED_TRACE("two characters over one");
        Reading a, b;
        a.Char(2, 8, 'r', 150).Char(10, 16, 'n', 170);
        b.Char(13, 27, 'm', 100);
        const Combined c = Combine(a, b);
        EXPECT_FLOAT_EQ(c.scores[0], 160.0f);
        EXPECT_FLOAT_EQ(c.scores[2], 100.0f);
    }
    {
        SCOPED_TRACE("nothing aligns");
        Reading a, b;
        a.Char(2, 8, 'a', 100);
        // This box mirrors to [20, 26], clear of [2, 8]. The return value is still 0, so it does
        // not prove that a score was written; the scores have to be compared with `kNoReading`.
        b.Char(3, 9, 'b', 100);
        const Combined c = Combine(a, b);
        EXPECT_EQ(c.result, 0);
        EXPECT_EQ(c.scores[0], kNoReading);
        EXPECT_EQ(c.scores[2], kNoReading);
    }
    {
        SCOPED_TRACE("the lower sum won fewer characters");
        Reading a, b;
        // After mirroring the pairs are 50 against 500, 60 against 59 and 70 against 69. The first
        // reading has the lower sum, 180 against 628, but wins only one character of three, and
        // that conflict is reported as 1.
        a.Char(0, 4, 'a', 50).Char(10, 14, 'c', 60).Char(20, 24, 'e', 70);
        b.Char(5, 9, 'f', 69).Char(15, 19, 'g', 59).Char(25, 29, 'h', 500);
        EXPECT_EQ(Combine(a, b).result, 1);
    }
}

// On a Latin page the readings are scored on their letter candidates.
TEST(DirectionRecognition, LatinRescoring) {
    Reading a, b;
    // The best candidate is no letter and has distance 50; the letter 'a' comes second at 300.
    // Rescoring on letters therefore turns the outcome round, from 50 against 100 to 300 against
    // 100, and flag 1 records that it took place.
    for (uint16_t x : {0, 10, 20})
        a.Char(x, uint16_t(x + 4), 0x889F, 50, {{'a', 300}});
    for (uint16_t x : {5, 15, 25})
        b.Char(x, uint16_t(x + 4), 'b', 100);
    const Combined plain = Combine(a, b, 0);
    EXPECT_EQ(plain.flags[0], 0);
    EXPECT_FLOAT_EQ(plain.scores[0], 50.0f);
    const Combined latin = Combine(a, b, 2);
    EXPECT_EQ(latin.flags[0], 1);
    EXPECT_EQ(latin.flags[2], 1);
    EXPECT_FLOAT_EQ(latin.scores[0], 300.0f);
    EXPECT_FLOAT_EQ(latin.scores[2], 100.0f);
    // Hangul rescoring needs Hangul readings.
    EXPECT_EQ(Combine(a, b, 1).flags[0], 0);
}

TEST(DirectionRecognition, TooManyCharactersLeaveNoScore) {
    Reading a, b;
    for (int i = 0; i < 1000; ++i)
        a.Char(1, 2, 'a', 10);
    b.Char(1, 2, 'a', 10);
    Combined c = Combine(a, b);
    // Unlike the case where nothing aligns, which returns 0, an oversized reading returns 1 and
    // leaves even the flags at their initial -1.
    EXPECT_EQ(c.result, 1);
    for (float s : c.scores)
        EXPECT_EQ(s, kNoReading);
    EXPECT_EQ(c.flags[0], -1);
}

// Bars drawn upright or leaning by `lean` pixels a row.
std::vector<uint8_t> Bars(int32_t w, int32_t h, double lean) {
    std::vector<uint8_t> image(size_t(w) * size_t(h), 255);
    for (int32_t y = 2; y < h - 2; ++y)
        for (int32_t bar = 10; bar + 6 < w - 10; bar += 14)
            for (int32_t x = 0; x < 4; ++x) {
                // Rows shift about the middle one: with 30 rows and a lean of 0.3, row 2 moves by
                // 13 * 0.3, rounded to 4 pixels right, and row 27 by 4 pixels left. The bounds
                // check drops whatever would leave the row.
                const int32_t at = bar + x + int32_t(std::lround((h / 2 - y) * lean));
                if (at >= 0 && at < w) image[size_t(y) * size_t(w) + size_t(at)] = 0;
            }
    return image;
}

TEST(DirectionRecognition, ItalicLinesAreSetUpright) {
    // The correction works in place and returns 1 only when it changed the image, so a copy is
    // kept for comparison. An upright image must come back identical, pixel for pixel.
    std::vector<uint8_t> upright = Bars(160, 30, 0), kept = upright;
    EXPECT_EQ(ImageDeSlant_v2(upright.data(), 160, 30, 0), 0);
    EXPECT_EQ(upright, kept);
    std::vector<uint8_t> italic = Bars(160, 30, 0.3), before = italic;
    EXPECT_EQ(ImageDeSlant_v2(italic.data(), 160, 30, 0), 1);
    EXPECT_NE(italic, before);
}

// Lines left out before the engine is asked: no engine is given.
TEST(DirectionRecognition, LinesThatCannotBeRead) {
    const int32_t W = 400, H = 120;
    std::vector<uint8_t> page(size_t(W) * size_t(H), 255);
    // A barcode: bars 2 pixels apart over 40 rows.
    for (int32_t y = 10; y < 50; ++y)
        for (int32_t x = 20; x < 380; x += 4)
            page[size_t(y) * size_t(W) + size_t(x)] = page[size_t(y) * size_t(W) + size_t(x + 1)] = 0;
    struct Case {
        const char* what;
        bool barcode;
        int32_t ink; // 0 none, 1 a rule across the image
        // Barcodes leave the caller's counter at 2, while blank and ruled images are deducted from
        // it. The images of the barcode case are blank as well, yet the counter stays, so the
        // barcode test comes first.
        int32_t usableAfter;
    };
    for (const Case& c : {Case{"every line a barcode", true, 0, 2}, Case{"no black pixel", false, 0, 0},
                          Case{"a rule", false, 1, 0}}) {
        SCOPED_TRACE(c.what);
        zarn::TEXTLINE lines[2] = {};
        std::vector<uint8_t> pixels[2];
        zarn::TEXT_IMAGE images[2] = {};
        zarn::TEXT_IMAGE* pointers[2] = {&images[0], &images[1]};
        for (int i = 0; i < 2; ++i) {
            // The barcode is looked for on the page under the line's box, not in the line image.
            // The other cases place the box on rows 70 to 100, where the page is white, so that
            // only the image's own pixels decide.
            lines[i].box = c.barcode ? zarn::tagRECT{20, 10, 379, 49} : zarn::tagRECT{20, 70, 379, 100};
            pixels[i].assign(100 * 20, 255);
            if (c.ink == 1)
                for (int32_t x = 5; x < 95; ++x)
                    pixels[i][size_t(10 * 100 + x)] = 0;
            images[i] =
                zarn::TEXT_IMAGE{100, 20, pixels[i].data(), pixels[i].data(), 0, lines[i].box, 1, 1.0f, 0};
        }
        // Each output starts at a value the call would not produce here. Direction and accepted
        // count are written even when no line could be read; the score is not.
        int32_t usable = 2, direction = 7, score = -5, accepted = -1, count = -1;
        float margin = -5;
        EXPECT_EQ(textline_direction_OCR_v3(page.data(), W, H, lines, 1, pointers, 2, &usable, 0, nullptr,
                                            nullptr, &direction, &score, &margin, &accepted, &count, nullptr),
                  kReadNoLine);
        EXPECT_EQ(direction, -1);
        EXPECT_EQ(accepted, 0);
        EXPECT_EQ(usable, c.usableAfter);
        EXPECT_EQ(score, -5) << "written only on success";
        // The zeroed similarity stays in the caller's image as the mark of a rejected barcode;
        // images that are merely blank or ruled keep theirs.
        EXPECT_EQ(images[0].similarity, c.barcode ? 0.0f : 1.0f);
    }
}

// A scripted engine: each text recognition answers the next reading of the script, one character
// whose box is mirrored between the readings of a half turn; a distance of 0 fails the call.
struct ScriptedEngine {
    // The engine object holds plain function pointers with no context argument, so the script
    // lives in static members. `Read` rewinds it before each run, and two runs must not overlap.
    static inline std::vector<uint16_t> distances;
    static inline size_t next = 0;
    static inline int32_t width = 0;
    static uint32_t Text(VUMOOCR_RESULT_SIZE* size, const uint16_t*, int32_t, VUMOOCR_IMAGE image,
                         VUMOOCR_PARAM) {
        // The width is kept for `Result`, which needs it to mirror the box and is handed no image
        // itself.
        width = image.area.right + 1;
        // A failure consumes its script entry here, a success only in `Result`, so each reading
        // uses up exactly one distance. Running off the end of the script counts as a failure too.
        if (next >= distances.size() || distances[next] == 0) {
            ++next;
            return 1;
        }
        size->charCount = 1;
        return 0;
    }
    static uint32_t Result(VUMOOCR_RESULT* r) {
        // Odd entries play the turned image. After a failed first reading the parity shifts for
        // the lines that follow, but the two boxes of a pair still mirror each other, so they go
        // on aligning.
        const bool turned = next % 2 == 1;
        VUMOOCR_CHAR& c = r->chars[0];
        for (VUMOOCR_CAND& k : c.cand)
            k = {0, 0xFFFF};
        c.cand[0] = {'k', distances[next++]};
        const uint16_t lo = 2, hi = 5;
        // For an image 60 wide, columns 2..5 become 54..57, which mirror back onto 2..5.
        c.rect = turned ? VUMOOCR_AREA{uint16_t(width - 1 - hi), 1, uint16_t(width - 1 - lo), 8}
                        : VUMOOCR_AREA{lo, 1, hi, 8};
        r->charCount = 1;
        return 0;
    }
};

struct Vote {
    int32_t status, direction, score, accepted, usable;
    float margin;
    // Script entries consumed, failed readings included; this shows whether the vote stopped
    // early.
    size_t reads;
};

// Horizontal lines read by the scripted engine; each pair of distances is one line's two readings.
Vote Read(std::vector<uint16_t> distances, int32_t lineCount, bool italic = false) {
    ScriptedEngine::distances = std::move(distances);
    ScriptedEngine::next = 0;
    ENGINEOBJ engine{};
    engine.text3AutoOrientation = &ScriptedEngine::Text;
    engine.result = &ScriptedEngine::Result;
    const int32_t W = italic ? 160 : 60, H = italic ? 30 : 14;
    std::vector<uint8_t> page(size_t(400) * 200, 255);
    std::vector<zarn::TEXTLINE> lines(static_cast<size_t>(lineCount));
    std::vector<zarn::TEXT_IMAGE> images(static_cast<size_t>(lineCount));
    std::vector<zarn::TEXT_IMAGE*> pointers;
    // Three small blocks (no rule, no speck, no lean), or leaning bars.
    std::vector<uint8_t> pixels(size_t(W) * H, 255);
    for (int32_t x0 : {5, 25, 45})
        for (int32_t y = 3; y < 11; ++y)
            for (int32_t x = x0; x < x0 + 8; ++x)
                pixels[size_t(y) * W + size_t(x)] = 0;
    if (italic) pixels = Bars(W, H, 0.3);
    for (int32_t i = 0; i < lineCount; ++i) {
        // The boxes lie on an all-white page, so no line is taken for a barcode. All the images
        // share one pixel buffer, and their vector is sized beforehand so that the pointers
        // collected here stay valid.
        lines[size_t(i)].box = {10, 10 + 20 * i, 69, 23 + 20 * i};
        images[size_t(i)] =
            zarn::TEXT_IMAGE{W, H, pixels.data(), pixels.data(), 0, lines[size_t(i)].box, 1, 1.0f, 0};
        pointers.push_back(&images[size_t(i)]);
    }
    Vote v{};
    v.usable = lineCount;
    v.score = -5;
    v.margin = -5;
    int32_t count = 0;
    v.status = textline_direction_OCR_v3(page.data(), 400, 200, lines.data(), 1, pointers.data(), lineCount,
                                         &v.usable, 0, &engine, &engine, &v.direction, &v.score, &v.margin,
                                         &v.accepted, &count, nullptr);
    v.reads = ScriptedEngine::next;
    return v;
}

TEST(DirectionRecognition, TheVoteOverTheLines) {
    {
        SCOPED_TRACE("two strong votes decide at once");
        // The margins are (200 - 100) / 100 = 1 and (300 - 100) / 100 = 2. Two such votes for
        // direction 0 end the loop after four readings, and the larger margin is reported.
        const Vote v = Read({100, 200, 100, 300, 100, 200}, 3);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.direction, 0);
        EXPECT_EQ(v.accepted, 2);
        EXPECT_EQ(v.reads, 4u) << "the third line is not read";
        EXPECT_EQ(v.score, 100);
        EXPECT_FLOAT_EQ(v.margin, 2.0f);
    }
    {
        SCOPED_TRACE("2 to 1 without strong votes is not decided");
        // The lines vote 0, 2, 0, 0, each with a margin of only 0.1. At 2 to 1 after the third
        // line the loop goes on, and the fourth is read and counted.
        const Vote v = Read({100, 110, 110, 100, 100, 110, 100, 110}, 4);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.direction, 0);
        EXPECT_EQ(v.accepted, 4);
    }
    {
        SCOPED_TRACE("tied votes and equal margins give the runner-up");
        // One vote each for directions 0 and 2, both with margin (110 - 100) / 100 = 0.1. Neither
        // count nor margin separates them, and the answer is 2, not the direction that voted
        // first.
        const Vote v = Read({100, 110, 110, 100}, 2);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.direction, 2);
        EXPECT_EQ(v.score, 100);
        EXPECT_NEAR(v.margin, 0.1f, 1e-6);
    }
    {
        SCOPED_TRACE("a failed reading drops its line and leaves the counter");
        // The first line fails on its first reading and its second is never requested, which
        // leaves 100 and 200 for the second line. `usable` stays at 2, unlike for blank lines.
        const Vote v = Read({0, 100, 200}, 2);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.direction, 0);
        EXPECT_EQ(v.accepted, 1);
        EXPECT_EQ(v.usable, 2);
    }
    {
        SCOPED_TRACE("a line set upright is taken even unread");
        // The leaning bars are straightened before the engine is called. That alone makes the line
        // count for direction 0, with a score of 10000 in place of a measured distance.
        const Vote v = Read({0}, 1, true);
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.direction, 0);
        EXPECT_EQ(v.accepted, 1);
        EXPECT_EQ(v.score, 10000);
    }
    {
        SCOPED_TRACE("no line scored");
        // One entry per line is enough, because each line is dropped at its first failure. The
        // direction becomes -1 and the score keeps its initial -5.
        const Vote v = Read({0, 0}, 2);
        EXPECT_EQ(v.status, kReadNoLine);
        EXPECT_EQ(v.direction, -1);
        EXPECT_EQ(v.score, -5);
    }
}

} // namespace
