// The pairing features and the pair choice, unit by unit: colour strings, the binarisation's repair,
// the colour veto and the greedy choice with its normalisation.
#include "Engine.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sheetjoin;

namespace {

using ScoreMap = std::map<int32_t, std::map<int32_t, double>>;

COLORDIST Colours(const std::vector<std::string>& hues) {
    COLORDIST c;
    c.vMajorHue = hues;
    // No block is flagged as white, so the white flags exclude none of the given positions from
    // the comparison.
    c.vbWhiteBlock.assign(hues.size(), 0);
    return c;
}

} // namespace

TEST(PairingFeatures, ColourStringsOfGreyAndColourBlocks) {
    SHEETJOIN engine;
    double values[16][16];
    // The function writes through an array of row pointers, so the square buffer needs this table
    // of its 16 rows.
    double* rows[16];
    for (int i = 0; i < 16; ++i)
        rows[i] = values[i];
    std::string hue;
    int32_t white = -1;

    FYBMP8 grey(27, 27);
    std::memset(grey.pixels, 128, size_t(grey.stride) * grey.height);
    engine.GetSmallGrayImage(rows, &hue, &white, grey, 0, 0, 27);
    // One key covers the whole block and therefore fills all ten characters.
    EXPECT_EQ(hue, std::string(10, 'B'));
    EXPECT_EQ(white, 1); // the mean on the 0..255 scale against 0.95
    EXPECT_EQ(values[3][5], 128);

    // Split in half between two keys: five characters each, the larger key first.
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 27; ++x)
            grey.SetPixel(x, y, (y * 27 + x) % 2 == 0 ? 0 : 255);
    // 27 is odd, so the parity of y * 27 + x makes a checkerboard. The block is 26 wide because 26
    // x 26 = 676 pixels split into exactly 338 of each value; 27 x 27 = 729 could not be halved.
    engine.GetSmallGrayImage(rows, &hue, &white, grey, 0, 0, 26);
    EXPECT_EQ(hue, "SSSSS00000");

    FYBMP24 colour(27, 27);
    std::memset(colour.pixels, 255, size_t(colour.stride) * colour.height);
    engine.GetSmallGrayImage(rows, &hue, &white, colour, 0, 0, 27);
    EXPECT_EQ(hue, std::string(10, 'w'));
    EXPECT_EQ(white, 1);
    // A 1-bit page has no colour string: nothing is written.
    FYBMP1 bits(27, 27);
    // The string still holds the ten 'w' of the colour block before, which is how the next line
    // can tell that the call left it alone.
    engine.GetSmallGrayImage(rows, &hue, &white, bits, 0, 0, 27);
    EXPECT_EQ(hue, std::string(10, 'w'));
}

TEST(PairingFeatures, TheRepairedBinarisationOfOneOrTwoRowsIsEmpty) {
    SHEETJOIN engine;
    FYBMP8 page(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            page.SetPixel(x, y, (x / 4) % 2 == 0 ? 20 : 235);
    // The page has strong stripes four pixels wide, 20 against 235, so an empty result cannot be
    // put down to a flat input.
    for (int rows : {1, 2}) {
        FYBMP1 out;
        // The rectangle's last column and row are included: 10 to 10 + 2 - 1 = 11 gives two rows,
        // and 10 to 10 gives one.
        engine.NiblackAndDiEr(&out, page, 0, 10, 39, 10 + rows - 1);
        ASSERT_EQ(out.height, rows);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 40; ++x)
                EXPECT_EQ(out.GetPixel(x, y), 0);
    }
}

TEST(PairSearchUnits, EditDistanceAndTheColourVeto) {
    EXPECT_EQ(SHEETJOIN::edit_distance_bit("AAAAAAAAAA", "AAAAAAAAAB"), 1);
    EXPECT_EQ(SHEETJOIN::edit_distance_bit("", "abc"), 3);
    // Three edits: k becomes s, e becomes i, and a g is added at the end.
    EXPECT_EQ(SHEETJOIN::edit_distance_bit("kitten", "sitting"), 3);

    // 100 compared blocks: dominant, similar and unmatched positions; identical DCT records, so an
    // accepted pair scores 0 and a vetoed one -9999999.
    struct Case {
        int dominant, similar;
        bool vetoed;
    };
    // The cases sit on both sides of the limits. With 25 dominant blocks, 34 similar ones are too
    // few and 35 are enough; with 26 dominant blocks no similar one is needed.
    for (const Case& c : {Case{25, 34, true}, Case{26, 0, false}, Case{25, 35, false}}) {
        std::vector<std::string> a, b;
        for (int k = 0; k < 100; ++k) {
            // These strings differ in all ten characters and still count as dominant matches, so
            // the keys '3' and '4' must be taken as close colours and not merely compared for
            // equality.
            if (k < c.dominant) {
                a.push_back(std::string(10, '3'));
                b.push_back(std::string(10, '4'));
            } else if (k < c.dominant + c.similar) {
                // One character of ten differs, an edit distance of 1.
                a.push_back(std::string(10, 'A'));
                b.push_back(std::string(9, 'A') + "B");
            } else {
                a.push_back(std::string(10, '0'));
                b.push_back(std::string(10, 'w'));
            }
        }
        DCT2 record{};
        // One coefficient is set so that the records are not all zero; both sides get the same
        // vector, so their difference is still 0.
        record[5] = 1;
        const std::vector<DCT2> dct(100, record);
        SHEETJOIN engine;
        const double score = engine.CompareDct2Matrix(dct, dct, Colours(a), Colours(b), false, 0, 1);
        EXPECT_EQ(score, c.vetoed ? -9999999 : 0) << c.dominant << " " << c.similar;
    }
}

TEST(PairSearchUnits, TheBestPairIsChosenAndTurnedUpright) {
    // A score key is twice the page index plus 0 or 1 for the page's edge: key 3 is page 1, second
    // edge. Each expected row lists left page, its rotation, right page, its rotation. Keys 0 and
    // 3 therefore give page 0 upright on the left and page 1 turned by 180 on the right, while an
    // odd first key puts page 1 on the left.
    struct Case {
        ScoreMap scores;
        std::vector<std::array<int, 4>> pairs;
    };
    const Case cases[] = {
        {{{0, {{2, -0.1}}}}, {{0, 0, 1, 0}}},
        {{{0, {{3, -0.1}}}}, {{0, 0, 1, 180}}},
        {{{1, {{2, -0.1}}}}, {{1, 180, 0, 0}}},
        {{{1, {{3, -0.1}}}}, {{1, 0, 0, 0}}},
        // Page 1 pairs with both 0 and 2: only the better pair; 0 is no score; below the threshold none.
        {{{0, {{2, -0.2}}}, {2, {{4, -0.05}}}}, {{1, 0, 2, 0}}},
        {{{0, {{2, 0.0}}}}, {}},
        {{{0, {{2, -0.3}}}}, {}},
    };
    for (const Case& c : cases) {
        SHEETJOIN engine;
        // The table of cases is const, so the search gets a copy of its own to work on.
        ScoreMap scores = c.scores;
        std::vector<IMAGEPAIRINFO> pairs;
        engine.FindEdgePairLR(&pairs, scores);
        std::vector<std::array<int, 4>> found;
        for (const IMAGEPAIRINFO& p : pairs)
            found.push_back({p.idLeft, p.rotationLeft, p.idRight, p.rotationRight});
        EXPECT_EQ(found, c.pairs);
    }
}

TEST(PairingFeatures, ABlankPageKeepsNoPairingFeatures) {
    SHEETJOIN engine;
    FYBMP8 page(600, 800);
    // An even 250 rather than pure white: the page is still accepted and gets id 0, but its
    // features stay empty and its cutoff unknown.
    std::memset(page.pixels, 250, size_t(page.stride) * page.height);
    int id = -1;
    engine.RegisterImage(&id, &page, 200, false);
    ASSERT_EQ(id, 0);
    const auto& f = engine.Pages()[0].imageFeature;
    EXPECT_EQ(f.cutoff, SHEETJOIN::IMAGEFEATURE::UNKNOWN);
    EXPECT_TRUE(f.vdct2Left.empty());
    EXPECT_TRUE(f.vdct2Right.empty());
}
