#include "qv/quality/Score.h"
#include "qv/pagegen/PageGen.h"
#include "qv/pagegen/ScanPage.h"

#include <gtest/gtest.h>

#include <random>

using namespace qv::quality;

namespace {

// The textbook full-table distance, to hold the scorer's two-row one against.
template <class Seq> size_t plainDistance(const Seq& a, const Seq& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
    return d[a.size()][b.size()];
}

Grey greyOf(const qv::pagegen::Page& p) {
    return Grey{p.width, p.height, p.grey};
}

// The page turned clockwise by quarter turns, pixel for pixel.
Grey turned(const Grey& g, int quarters) {
    Grey out = g;
    for (int q = 0; q < quarters; ++q) {
        Grey r{out.height, out.width, std::vector<uint8_t>(out.pixels.size())};
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                r.pixels[size_t(x) * r.width + (out.height - 1 - y)] = out.pixels[size_t(y) * out.width + x];
        out = std::move(r);
    }
    return out;
}

qv::pagegen::Page textPage(bool japaneseVertical, double angle) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 150;
    layout.angleDeg = angle;
    layout.seed = 5;
    if (japaneseVertical) {
        layout.script = qv::pagegen::Script::Cjk;
        layout.vertical = true;
        layout.shapeVertical = true;
    }
    auto page = qv::pagegen::render(layout);
    EXPECT_TRUE(page);
    return page ? *page : qv::pagegen::Page{};
}

} // namespace

TEST(QualityScore, EditDistanceAgreesWithThePlainTable) {
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        std::uniform_int_distribution<int> length(0, 30), letter(0, 3);
        std::u32string a, b;
        for (int i = length(rng); i > 0; --i)
            a += char32_t(U'a' + letter(rng));
        for (int i = length(rng); i > 0; --i)
            b += char32_t(U'a' + letter(rng));
        ASSERT_EQ(editDistance(a, b), plainDistance(a, b)) << round;
    }
    const std::vector<std::u32string> w1{U"the", U"page", U"reads"}, w2{U"page", U"read", U"s"};
    EXPECT_EQ(editDistance(w1, w2), plainDistance(w1, w2));
}

TEST(QualityScore, TextIsComparedAfterNfkcAndSpaceFolding) {
    // Full-width letters and a ligature fold to plain ones; runs of white space are one space.
    EXPECT_EQ(normalised("\xef\xbc\xa1\xef\xbc\xa2  c\n\xef\xac\x81", false), U"AB c fi");
    // Japanese by characters: the spaces a reader puts between them do not count.
    const TextScore ja = scoreText("日本語の文", "日 本 語 文", true);
    EXPECT_EQ(ja.chars, 5u);
    EXPECT_EQ(ja.charErrors, 1u);
    const TextScore en = scoreText("the quick  brown fox", "the quack brown\nfox", false);
    EXPECT_EQ(en.words, 4u);
    EXPECT_EQ(en.wordErrors, 1u);
    EXPECT_EQ(en.charErrors, 1u);
    EXPECT_EQ(scoreText("abc", "", false).charErrors, 3u);
    // Marks count in their order: a dropped comma and a full stop read as a comma are two; a
    // full-width mark is its ASCII form; letters never count.
    const TextScore marks = scoreText("Yes, it is (the end).", "Yes it is (the end),", false);
    EXPECT_EQ(marks.punctuation, 4u);
    EXPECT_EQ(marks.punctuationErrors, 2u);
    const TextScore wide = scoreText("A\xef\xbc\x81", "A!", false);
    EXPECT_EQ(wide.punctuation, 1u);
    EXPECT_EQ(wide.punctuationErrors, 0u);
}

TEST(QualityScore, SkewOfPagesOfKnownAngle) {
    for (bool vertical : {false, true})
        for (double angle : {-4.3, -0.4, 0.0, 0.07, 2.5}) {
            const TextLines lines = measureLines(greyOf(textPage(vertical, angle)));
            ASSERT_TRUE(lines.found);
            EXPECT_EQ(lines.acrossPage, !vertical) << angle;
            EXPECT_NEAR(lines.skewDeg, angle, 0.02) << (vertical ? "columns " : "lines ") << angle;
        }
    EXPECT_FALSE(measureLines(Grey{400, 400, std::vector<uint8_t>(160000, 250)}).found);
}

TEST(QualityScore, TurnOfPagesTurnedByQuarters) {
    for (bool vertical : {false, true}) {
        const Grey upright = greyOf(textPage(vertical, 1.2));
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(measureTurn(turned(upright, q), vertical), 90 * q)
                << (vertical ? "columns " : "lines ") << q;
    }
}

// Pages of two blocks (rows in two columns, columns in two blocks one above the other): each block's
// aligned margin tells the turn as one block's does.
TEST(QualityScore, TurnOfPagesOfTwoBlocks) {
    for (const auto kind :
         {qv::pagegen::ScanKind::JapaneseHorizontal, qv::pagegen::ScanKind::JapaneseVertical})
        for (const bool serif : {false, true}) {
            qv::pagegen::ScanLayout l = qv::pagegen::scanLayout(kind, 3);
            l.dpi = 100;
            l.blocks = 2;
            l.serif = serif;
            l.fontPt = 10;
            const auto page = qv::pagegen::uprightPage(l);
            ASSERT_TRUE(page);
            const bool vertical = kind == qv::pagegen::ScanKind::JapaneseVertical;
            // The white between the blocks is no white between lines: the lines' direction holds.
            EXPECT_EQ(measureLines(greyOf(*page)).acrossPage, !vertical) << serif;
            for (int q = 0; q < 4; ++q)
                EXPECT_EQ(measureTurn(turned(greyOf(*page), q), vertical), 90 * q)
                    << (vertical ? "columns " : "rows ") << q << (serif ? " serif" : " sans");
        }
}

TEST(QualityScore, CropMeasures) {
    Grey g{200, 100, std::vector<uint8_t>(20000, 240)};
    EXPECT_DOUBLE_EQ(bedLeft(g), 0.0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 2; ++x)
            g.pixels[size_t(y) * 200 + x] = 30; // the bed along the left edge
    EXPECT_GT(bedLeft(g), 0.2);
    EXPECT_DOUBLE_EQ(paperOverlap(210, 297, 210, 297), 1.0);
    EXPECT_DOUBLE_EQ(paperOverlap(297, 210, 210, 297), 1.0);
    EXPECT_NEAR(paperOverlap(230, 317, 210, 297), 210.0 * 297 / (230.0 * 317), 1e-12);
    EXPECT_EQ(paperOverlap(0, 297, 210, 297), 0.0);
}

TEST(QualityScore, ReadingOrderCountsLinesFollowedByTheirSuccessor) {
    const std::vector<std::string> lines = {"the first line of the page", "a second line follows it",
                                            "then comes the third line", "and the last line ends it"};
    const struct {
        const char* name;
        std::string read;
        size_t followed;
    } cases[] = {
        {"in order",
         "the first line of the page\na second line follows it\nthen comes the third line\n"
         "and the last line ends it",
         3},
        {"misread letters",
         "tne first 1ine of the page a secand line follows it then comes the thrid line "
         "and the last line ends lt",
         3},
        // Two columns of two lines read across the page: no line is followed by its successor.
        {"two lines swapped",
         "the first line of the page then comes the third line a second line follows it "
         "and the last line ends it",
         0},
        {"a line lost", "the first line of the page then comes the third line and the last line ends it", 1},
        {"all reversed",
         "and the last line ends it then comes the third line a second line follows it "
         "the first line of the page",
         0},
        {"nothing read", "", 0},
    };
    for (const auto& c : cases) {
        const ReadingOrder order = readingOrder(lines, c.read, false);
        EXPECT_EQ(order.pairs, 3u) << c.name;
        EXPECT_EQ(order.followed, c.followed) << c.name;
    }
    // Columns of Japanese, compared by characters: spaces the reader puts in do not matter, and a
    // text whose columns come left to right keeps none of the order.
    const std::vector<std::string> columns = {"日本語の縦書きの文", "二行目の文が続く", "三行目で終わる"};
    EXPECT_EQ(readingOrder(columns, "日本語の 縦書きの文\n二行目の文が 続く\n三行目で終わる", true).followed,
              2u);
    EXPECT_EQ(readingOrder(columns, "三行目で終わる二行目の文が続く日本語の縦書きの文", true).followed, 0u);
}
