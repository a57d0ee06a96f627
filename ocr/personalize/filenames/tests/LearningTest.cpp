/*
 * Checks how a title and its OCR page become a naming rule, and how that rule later names another
 * document. The tests follow that path: positions are scaled to 300 dpi and compared, neighbouring
 * parts are fused, a rule is created, matched and merged, and its parts are then filled from
 * extracted titles and dates. Nearly all inputs are built in memory; the rule creation test writes
 * a real OCR file under the cache home. Results often come as an outcome around an optional, so
 * "worked, but nothing to give" differs from an error.
 */
#include "Learning.h"
#include "PersonalizeTestSupport.h"

#include "Personalize/LocaleManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Personalize;
using namespace Personalize::Learning;
using namespace PersonalizeTest;
using MT = FileUtil::MeanType;

namespace {

// Position and ignores stay absent unless given. An absent ignores list is not the same as an
// empty one, and the comparisons of whole components below depend on that. Positions are written
// top, bottom, left, right.
Component Part(const QString& value, MT type, std::optional<Position> position = std::nullopt,
               std::optional<QStringList> ignores = std::nullopt) {
    Component c;
    c.value = value;
    c.type = type;
    c.position = position;
    c.ignores = ignores;
    return c;
}

TEST(Learning, ScaleFactorsAreRoundedToTwoDecimals) {
    // The factor is 300 / dpi, so 72 gives 4.1666 and rounds to 4.17. The 96 dpi case is an exact
    // tie, 3.125, and must end as 3.12; rounding halves away from zero would give 3.13.
    const std::pair<int64_t, double> cases[] = {{300, 1.0},  {200, 1.5}, {250, 1.2}, {72, 4.17},
                                                {400, 0.75}, {96, 3.12}, {150, 2.0}};
    for (const auto& [dpi, rate] : cases) {
        SCOPED_TRACE(dpi);
        // The doubles are compared exactly, so the result has to be the very value of the
        // two-decimal literal, not just close to it.
        EXPECT_EQ(getRate(dpi), rate);
    }
}

TEST(Learning, PositionsMatchByNearCornersOrOverlapAtTheBaseResolution) {
    struct Case {
        const char* what;
        Position a;
        int64_t dpiA;
        Position b;
        int64_t dpiB;
        bool match;
    };
    // Thirty units at 300 dpi is the largest corner distance that still counts as near, and a
    // shared edge counts as overlap. For the 150 dpi box the factor is 2.0, so {50, 70, 200, 400}
    // becomes {100, 140, 400, 800}, which is the other box exactly. In the last row the same
    // scaling moves two equal-looking boxes apart.
    const Case cases[] = {
        {"corners 30 apart", {100, 110, 100, 110}, 300, {130, 140, 130, 140}, 300, true},
        {"corners 31 apart, apart", {100, 110, 100, 110}, 300, {131, 141, 131, 141}, 300, false},
        {"31 apart on one axis only", {100, 110, 100, 110}, 300, {100, 110, 131, 141}, 300, false},
        {"40 apart but overlapping", {100, 200, 100, 500}, 300, {140, 240, 140, 540}, 300, true},
        {"touching edges", {0, 100, 0, 100}, 300, {0, 100, 100, 200}, 300, true},
        {"one box at 150 and 300 dpi", {50, 70, 200, 400}, 150, {100, 140, 400, 800}, 300, true},
        {"far apart at 150 dpi", {50, 70, 200, 400}, 150, {50, 70, 200, 400}, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isMatch(c.a, c.dpiA, c.b, c.dpiB), c.match);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(isMatch(c.b, c.dpiB, c.a, c.dpiA), c.match);
    }
    EXPECT_FALSE(isMatch(std::nullopt, 300, Position{}, 300));
    // At 72 dpi the factor 4.17 takes INT64_MAX / 2 to about twice what int64_t can hold, and
    // converting such a double is undefined in C++. The scaling has to cope with that before it
    // compares.
    EXPECT_FALSE(isMatch(Position{INT64_MAX / 2, INT64_MAX / 2, 0, 0}, 72, Position{0, 0, 0, 0}, 300));
}

TEST(Learning, APartASeparatorAndAPartOnOneLineFuse) {
    const Position line{10, 40, 100, 900};
    // Both parts come from the line "To: ACME - Invoice (copy)". The company ignores what
    // surrounds "ACME", the document what surrounds "Invoice".
    QList<Component> parts = {Part("%Company%", MT::Company, line, QStringList{"To: ", " - Invoice (copy)"}),
                              Part("-", MT::Symbol),
                              Part("%Document%", MT::Document, line, QStringList{"To: ACME - ", " (copy)"}),
                              Part("_", MT::Symbol), Part("%Date101%", MT::Date, Position{50, 60, 100, 300})};
    margeComponent(parts);
    ASSERT_EQ(parts.size(), 3);
    // The fused part keeps the first part's value and leading text and takes the trailing text of
    // the second. Five parts become three, because the "_" and the date behind it remain.
    EXPECT_EQ(parts[0], Part("%Company%", MT::Company, line, QStringList{"To: ", " (copy)"}));
    EXPECT_EQ(parts[1].type, MT::Symbol);

    // A date, a part not followed by a separator, and parts on different lines stay apart.
    const QList<QList<Component>> apart = {
        {Part("%Date101%", MT::Date, line), Part("-", MT::Symbol), Part("%Document%", MT::Document, line)},
        {Part("%Company%", MT::Company, line), Part("x", MT::Fix), Part("%Document%", MT::Document, line)},
        {Part("%Company%", MT::Company, line), Part("-", MT::Symbol),
         Part("%Document%", MT::Document, Position{10, 40, 100, 901})},
    };
    // The list is taken by value because margeComponent changes it in place. The last list differs
    // by a single unit in the right edge, 900 against 901, so here one line means equal positions
    // and not merely matching ones.
    for (QList<Component> list : apart) {
        const QList<Component> before = list;
        margeComponent(list);
        EXPECT_EQ(list, before);
    }
}

TEST(Learning, ARuleFromATitleAndItsPage) {
    const std::string ocr = qv::paths::cacheHome() + "/learn.ocr";
    // These rectangles are left, top, right, bottom, unlike a Position. The page number comes
    // first in the file although it stands at the foot of the page.
    ASSERT_TRUE(WriteOcrFile(ocr, {{U"Page 1", {100, 3000, 300, 3030}},
                                   {U"To: ACME-Invoice (copy)", {100, 200, 1500, 260}},
                                   {U"Date 2021-03-04", {100, 400, 900, 440}}}));
    DocumentInfo doc;
    doc.id = "learn1";
    doc.title = "ACME-Invoice_2021-03-04";
    doc.dpi = 300;
    doc.language = 1;
    doc.ocrBinaryFilePath = QString::fromStdString(ocr);
    // The date starts at 500 while its text line starts at 100. The rule is expected to store this
    // narrower place, not that of the line.
    doc.extractedDates = {{2021, 3, 4, {400, 440, 500, 900}, 3}};
    const auto rule = createRule(doc);
    ASSERT_TRUE(rule.ok());
    ASSERT_TRUE(rule->has_value());
    // The company-like word and the keyword on one line became one part; the format holds it once.
    EXPECT_EQ((*rule)->format, "%Document%_%Date101%");
    // Three parts remain: the fused title words, the "_" and the date.
    ASSERT_EQ((*rule)->components.size(), 3);
    EXPECT_EQ((*rule)->components[0].position, (Position{200, 260, 100, 1500}));
    EXPECT_EQ((*rule)->components[0].ignores, (QStringList{"To: ", " (copy)"}));
    EXPECT_EQ((*rule)->components[2].position, (Position{400, 440, 500, 900}));
    EXPECT_EQ((*rule)->usedCount, 1);
    EXPECT_EQ((*rule)->baseDocumentId, "learn1");

    // A missing OCR file gives no rule; an unknown language fails.
    doc.ocrBinaryFilePath = "/nonexistent.ocr";
    EXPECT_FALSE(createRule(doc)->has_value());
    // The OCR path is still the missing one, so this also shows that the unknown language is
    // reported in preference to the missing file.
    doc.language = 12;
    EXPECT_EQ(createRule(doc).error().kind, PersonalizeError::Kind::noLanguage);
}

TEST(Learning, RulesMatchByFormatPartsAndPlacesAndMergeTheirCounts) {
    Rule to;
    to.format = "%Document%_x";
    to.dpi = 300;
    to.usedCount = 5;
    to.components = {Part("%Document%", MT::Document, Position{100, 200, 100, 500}, QStringList{"a"}),
                     Part("_x", MT::Fix)};
    Rule from = to;
    from.usedCount = 3;
    from.dpi = 150;
    from.components[0].position = Position{70, 120, 70, 270}; // 140,240,140,540 at 300 dpi: overlapping
    // The ignore words differ from those of the other rule in content and order, as do the use
    // counts, and the rules still match.
    from.components[0].ignores = QStringList{"b", "a"};
    EXPECT_TRUE(isMatch(from, to));
    Rule other = from;
    other.format = "%Document%_y";
    EXPECT_FALSE(isMatch(other, to));
    other = from;
    // A part with a place does not match the same part without one.
    other.components[0].position.reset();
    EXPECT_FALSE(isMatch(other, to));

    // The first rule is the base: its position and dpi survive, while the second adds its count, 5
    // + 3 = 8, and the ignore words not yet there. "a" is on both sides and is kept once.
    const Rule merged = getMergeRule(to, from);
    EXPECT_EQ(merged.usedCount, 8);
    EXPECT_EQ(merged.components[0].position, to.components[0].position);
    EXPECT_EQ(merged.components[0].ignores, (QStringList{"a", "b"}));
    EXPECT_EQ(merged.dpi, 300);
    // Neither side had ignore words for the fixed part, so the list stays absent instead of
    // becoming empty.
    EXPECT_FALSE(merged.components[1].ignores.has_value());
}

TEST(Learning, SameLayoutNeedsThreeEqualLinesAtMatchingPlaces) {
    using T = FileUtil::OCRText;
    const QList<T> a = {
        {"One", {0, 10, 0, 100}, 10}, {"Two", {50, 60, 0, 100}, 10}, {"Three", {100, 110, 0, 100}, 10}};
    QList<T> b = a;
    EXPECT_TRUE(isSameFormat(a, 300, b, 300));
    // The third line is now far off and overlaps nothing, which leaves two agreeing lines, one too
    // few.
    b[2].position = {1000, 1010, 1000, 1100};
    EXPECT_FALSE(isSameFormat(a, 300, b, 300));
    // Only the first line of equal text is compared.
    b = {{"One", {0, 10, 0, 100}, 10},
         {"Two", {50, 60, 0, 100}, 10},
         {"Three", {900, 910, 0, 100}, 10},
         {"Three", {100, 110, 0, 100}, 10}};
    EXPECT_FALSE(isSameFormat(a, 300, b, 300));
    EXPECT_FALSE(isSameFormat({}, 300, a, 300));
}

TEST(Learning, TitlePartsTakeTheBestScoredTitleNotYetInTheName) {
    DocumentInfo doc;
    doc.dpi = 300;
    doc.language = 1;
    const Component document = Part("%Document%", MT::Document);
    const ExtractWord five{"Invoice five", {0, 10, 0, 10}, 5};
    const ExtractWord nine{"Receipt nine", {500, 510, 0, 10}, 9};
    // Both orders of the list give the same answer, so the score decides and not the place in the
    // list.
    for (const QList<ExtractWord>& titles :
         {QList<ExtractWord>{five, nine}, QList<ExtractWord>{nine, five}}) {
        doc.extractedTitles = titles;
        EXPECT_EQ(*getRecommendValueWithoutDate(document, 300, doc, ""), QString("Receipt nine"));
    }
    // The last argument is the name built so far. It already holds the title scored 9, so the one
    // scored 5 is next.
    EXPECT_EQ(*getRecommendValueWithoutDate(document, 300, doc, "Receipt nine_"), QString("Invoice five"));
    // With both scores at 0 a title is still chosen, and it is the later one.
    doc.extractedTitles = {{"Invoice zero", {}, 0}, {"Report zero", {}, 0}};
    EXPECT_EQ(*getRecommendValueWithoutDate(document, 300, doc, ""), QString("Report zero"));
    doc.extractedTitles = {};
    EXPECT_FALSE(getRecommendValueWithoutDate(document, 300, doc, "")->has_value());
}

TEST(Learning, DatePartsPreferThePlaceThenTheScoreThenTheScanDate) {
    DocumentInfo doc;
    doc.dpi = 300;
    doc.language = 1;
    // The third date has day 0. It is passed over even though it has the highest score and stands
    // at the wanted place.
    doc.extractedDates = {{2020, 1, 2, {0, 10, 0, 10}, 1},
                          {2020, 5, 6, {900, 910, 0, 10}, 9},
                          {2020, 7, 0, {0, 10, 0, 10}, 99}};
    const Component placed = Part("%Date101%", MT::Date, Position{0, 10, 0, 10});
    const Component loose = Part("%Date101%", MT::Date);
    // The date at the rule's place wins with score 1 against score 9 elsewhere. Without a place,
    // the next line expects the score to decide.
    EXPECT_EQ(*getDate(placed, 300, doc), QString("2020-01-02"));
    EXPECT_EQ(*getDate(loose, 300, doc), QString("2020-05-06"));
    doc.extractedDates = {};
    EXPECT_FALSE(getDate(loose, 300, doc)->has_value());
    // The scan date steps in once there are no extracted dates.
    doc.scanDate = ExtractDate{2022, 12, 31, {}, 0};
    EXPECT_EQ(*getDate(loose, 300, doc), QString("2022-12-31"));
    // The scan date is still set here, so the missing value comes from the placeholder, which
    // names no known date format.
    EXPECT_FALSE(getDate(Part("%Nope%", MT::Date), 300, doc)->has_value());
}

TEST(Learning, NamesFromThePageLoseCharactersFileNamesCannotHold) {
    DocumentInfo doc;
    doc.dpi = 300;
    doc.language = 1;
    doc.extractedTitles = {{"A/B: Report", {0, 10, 0, 10}, 5}};
    Rule rule;
    rule.dpi = 300;
    rule.components = {Part("%Document%", MT::Document, Position{0, 10, 0, 10})};
    const QList<FileUtil::OCRText> page = {{"A/B: Report", {0, 10, 0, 10}, 10}};
    // The first star opens the outcome and the second the optional. With the page lines passed in,
    // "/" and ":" are dropped; the call without them returns the title unchanged.
    EXPECT_EQ(**getRecommendFileName(rule, doc, page), "AB Report");
    EXPECT_EQ(**getRecommendFileName(rule, doc), "A/B: Report");
    // The yen sign is removed along with the reserved characters, but the backslash is kept.
    EXPECT_EQ(replaceUnusedCharacters(QString::fromUtf8("¥a/b:c?d*e\"f<g>h|i\\j")), "abcdefghi\\j");

    // Fixed text and separators alone give no name.
    rule.components = {Part("Scan", MT::Fix), Part("-", MT::Symbol)};
    EXPECT_FALSE(getRecommendFileName(rule, doc, page)->has_value());
    rule.components = {};
    EXPECT_FALSE(getRecommendFileName(rule, doc)->has_value());
}

} // namespace
