/*
 * Checks the analyzer that LocaleManager returns for language 8: splitting titles into typed
 * words, comparing kana of different widths, turning a word on the page into a component and
 * reading it back, and formatting and matching dates. The tests fetch it through Ja(), and the
 * first one checks that repeated requests give the same instance.
 */
#include "Personalize/LocaleManager.h"

#include <gtest/gtest.h>

using namespace Personalize;
using DF = LocaleManager::DateFormat;
using MT = FileUtil::MeanType;
using Word = LocaleManager::AnalyzeWord;

namespace Personalize {
// Declared in the type's own namespace, where GoogleTest finds it by argument-dependent lookup to
// print the words when a comparison fails.
void PrintTo(const LocaleManager::AnalyzeWord& w, std::ostream* os);
}

namespace {

Japanese& Ja() {
    auto analyzer = LocaleManager::getInstance(8);
    EXPECT_TRUE(analyzer.ok()) << (analyzer.ok() ? "" : analyzer.error().message.toStdString());
    return *dynamic_cast<Japanese*>(*analyzer);
}

TEST(JapaneseAnalyzer, TokensAreJoinedBetweenSymbolsAndTypedByTheirCategories) {
    Japanese& ja = Ja();
    EXPECT_EQ(*LocaleManager::getInstance(8), &ja);
    struct Case {
        QString title;
        QList<Word> words;
    };
    const Case cases[] = {
        {"御請求書_株式会社山田",
         {{"御請求書", MT::Document, DF::NonDate},
          {"_", MT::Symbol, DF::NonDate},
          {"株式会社山田", MT::Company, DF::NonDate}}},
        // The run's first defined meaning holds even with a company key in it.
        {"見積書株式会社", {{"見積書株式会社", MT::Document, DF::NonDate}}},
        {"、、", {{"、", MT::Symbol, DF::NonDate}, {"、", MT::Symbol, DF::NonDate}}},
        {"", {}},
        // A date inside a word splits it; 元年 stays in the date word's text.
        {"見積2021年3月4日分",
         {{"見積", MT::Fix, DF::NonDate},
          {"2021年3月4日", MT::Date, DF::Date1},
          {"分", MT::Fix, DF::NonDate}}},
        {"令和元年5月1日_納品書",
         {{"令和元年5月1日", MT::Date, DF::Date101},
          {"_", MT::Symbol, DF::NonDate},
          {"納品書", MT::Document, DF::NonDate}}},
        // Re-printing 2021年03月04日 in the format without padding differs: the padded format takes it.
        {"2021年03月04日", {{"2021年03月04日", MT::Date, DF::Date6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const auto words = ja.getMeanTokens(c.title);
        ASSERT_TRUE(words.ok());
        EXPECT_EQ(*words, c.words);
    }
}

TEST(JapaneseAnalyzer, KanaAreEvenedOutBeforeComparing) {
    const Japanese& ja = Ja();
    // Half-width kana become full-width and small ones full-sized: ｬ and ｯ turn into ヤ and ツ.
    EXPECT_EQ(ja.characterConvert("ｷｬｯﾁ"), "キヤツチ");
    EXPECT_EQ(ja.characterConvert("ｶﾞｽ"), "ガス");
    // ｱ has no voiced form to merge with its mark, so the pair stays as it was.
    EXPECT_EQ(ja.characterConvert("ｱﾞ"), "ｱﾞ");
    EXPECT_EQ(ja.characterConvert("ＡＢ１２"), "ａｂ12");
    // Both sides even out to キヤツチ and so match; the result keeps the spelling of the searched
    // text.
    EXPECT_EQ(ja.getSameWord(Word{"キャッチ", MT::Undefined, DF::NonDate}, "株式会社ｷｬｯﾁ様"),
              QString("ｷｬｯﾁ"));
}

TEST(JapaneseAnalyzer, ComponentsOnTheLinesOfThePage) {
    const Japanese& ja = Ja();
    const Position line{10, 50, 100, 900};
    const QList<FileUtil::OCRText> page = {{"件名 御見積書 (控)", {0, 5, 0, 5}, 5},
                                           {"株式会社 山田商事 御中", line, 40}};
    // The word is found on the second line: the component takes that line's position and keeps the
    // other words there as ignores.
    const auto company = ja.getNewComponent({"山田商事", MT::Undefined, DF::NonDate}, {}, page);
    EXPECT_EQ(company.value, "%Company%");
    EXPECT_EQ(company.position, line);
    EXPECT_EQ(company.ignores, (QStringList{"株式会社", "御中"}));
    const auto document = ja.getNewComponent({"御見積書", MT::Document, DF::NonDate}, {}, page);
    EXPECT_EQ(document.ignores, (QStringList{"件名", "(控)"}));
    EXPECT_EQ(ja.getNewComponent({"未知", MT::Undefined, DF::NonDate}, {}, {}).type, MT::Fix);
    // The ignores are taken off the new text along with the full-width and normal spaces, leaving
    // the name.
    EXPECT_EQ(ja.formatIgnoreWord(company, "株式会社　山田商事 御中"), "山田商事");
    EXPECT_EQ(*ja.getMatchMeanWords(company, {"株式会社 山田商事 御中", {}, 1}), "山田商事");
    FileUtil::Component doc = document;
    // A line that does not match gives a good result holding an empty string, not an error.
    EXPECT_EQ(*ja.getMatchMeanWords(doc, {"山田商事", {}, 1}), "");
}

TEST(JapaneseAnalyzer, EraDatesAndTheirParts) {
    const Japanese& ja = Ja();
    EXPECT_EQ(ja.getFormatDate(DF::Date101, 2019, 5, 1), "令和元年5月1日");
    // 2029 - 2018 = 11: 元 stands for year 1 alone, not for a year ending in 1.
    EXPECT_EQ(ja.getFormatDate(DF::Date101, 2029, 5, 1), "令和11年5月1日");
    EXPECT_EQ(ja.getFormatDate(DF::Date101, 2039, 5, 1), "令和21年5月1日");
    // Zero parts fall back to 2016, January and day 1.
    EXPECT_EQ(ja.getFormatDate(DF::Date1, 0, 0, 0), "2016年1月1日");
    EXPECT_EQ(ja.getFormatDate(DF::Date103, 2021, 3, 4), "R03.03.04");
    EXPECT_TRUE(ja.isMatchDate("令和元年5月1日", DF::Date101, {2019, 5, 1, {}, 0}));
    // The last day of 平成: 2019 - 1988 = 31, while 1 May of that year is already 令和.
    EXPECT_TRUE(ja.isMatchDate("平成31年4月30日", DF::Date101, {2019, 4, 30, {}, 0}));
    // Only the month, or only the day, is compared.
    EXPECT_TRUE(ja.isMatchDate("3月", DF::Date110, {1999, 3, 17, {}, 0}));
    EXPECT_FALSE(ja.isMatchDate("4月", DF::Date110, {1999, 3, 17, {}, 0}));
    EXPECT_TRUE(ja.isMatchDate("17日", DF::Date111, {2020, 8, 17, {}, 0}));
    // Zero marks a missing part: a year alone is too little for Date102, a month is enough for
    // Date110, and Date1 lacks its day here.
    EXPECT_FALSE(ja.isMatchDateDigits(DF::Date102, {2021, 0, 0, {}, 0}));
    EXPECT_TRUE(ja.isMatchDateDigits(DF::Date110, {0, 3, 0, {}, 0}));
    EXPECT_FALSE(ja.isMatchDateDigits(DF::Date1, {2021, 3, 0, {}, 0}));
}

} // namespace
