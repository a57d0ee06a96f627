/*
 * Tests the language analyzers, which cut a title into typed words, find those words on the OCR
 * page and write dates back in a given format. An analyzer is fetched by language code and shared
 * by its callers; the tests that need known tables build their own object and fill in symbols,
 * keywords and date patterns first. Words flow from the title into components that carry a
 * placeholder, a place on the page and the text around the word. The second half covers English,
 * which also recognises phrases by their spaces and capitals.
 */
#include "Personalize/LocaleManager.h"

#include "QVLog/QVLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Personalize;
using Personalize::English;
using DF = LocaleManager::DateFormat;
using MT = FileUtil::MeanType;
using Word = LocaleManager::AnalyzeWord;

namespace Personalize {
// This has to live in the namespace of the printed type, because GoogleTest finds PrintTo by
// argument-dependent lookup. Elsewhere, failed comparisons of word lists would show raw bytes.
void PrintTo(const LocaleManager::AnalyzeWord& w, std::ostream* os) {
    *os << "{" << w.sentence.toStdString() << ", " << FileUtil::meanTypeName(w.meanType).toStdString() << ", "
        << LocaleManager::dateFormatName(w.dateFormat).toStdString() << "}";
}
} // namespace Personalize

namespace {

// The log sink is a plain function and can carry no state, so the captured lines sit in this
// function-local static, which is built on first use.
std::vector<std::string>& Captured() {
    static std::vector<std::string> lines;
    return lines;
}

// The text is copied into a string, so the stored line does not depend on the logger's buffer
// after the call.
void Capture(int, const char* text) {
    Captured().emplace_back(text);
}

// An analyzer with tables the test sets, without resources.
class Bare : public LocaleManager {
public:
    Bare() : LocaleManager(LocaleKit::LanguageCode::RAVODA_LANG_ID_ENGLISH) {}
};

// The first star opens the outcome, the second the pointer. The object is shared, so a test must
// not change its tables; tests that need other tables use Bare or Tables.
LocaleManager& Shipped() {
    return **LocaleManager::getInstance(1);
}

TEST(LocaleManager, UnknownCodesFailAndEachLanguageHasOneAnalyzer) {
    qv::log::setLogSink(&Capture, false);
    for (int64_t code : {0, 12}) {
        // Cleared for each code, so the count of one below means one message per failed request.
        Captured().clear();
        const auto analyzer = LocaleManager::getInstance(code);
        ASSERT_FALSE(analyzer.ok());
        EXPECT_EQ(analyzer.error().kind, PersonalizeError::Kind::noLanguage);
        EXPECT_EQ(analyzer.error().lang, code);
        ASSERT_EQ(Captured().size(), 1u);
        EXPECT_NE(Captured()[0].find("Undefined language code. lang = " + std::to_string(code)),
                  std::string::npos);
    }
    // Puts logging back, so that later tests do not write into the captured list.
    qv::log::setLogSink(nullptr, true);

    const auto first = LocaleManager::getInstance(10);
    const auto second = LocaleManager::getInstance(10);
    ASSERT_TRUE(first.ok() && second.ok());
    // These are pointers, so equality means one and the same analyzer and not two with equal
    // contents.
    EXPECT_EQ(*first, *second);
    EXPECT_EQ((*first)->getIdentifier(), "zh_Hans");
    EXPECT_EQ((*LocaleManager::getInstance(6))->getIdentifier(), "pt_BR");
}

TEST(LocaleManager, EachLanguageReadsItsOwnKeywordsInLowerCase) {
    struct Case {
        int64_t code;
        const char* file;
        QString keyword;
    };
    // The keywords are stored in lower case because characterConvert puts text in lower case
    // before words are looked up in it.
    const Case cases[] = {
        {1, "DocumentKey.json", "invoice"},
        {2, "DocumentKey_fr.json", "facture"},
        {600, "DocumentKey_ro.json", QString::fromUtf8("factură")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto analyzer = LocaleManager::getInstance(c.code);
        ASSERT_TRUE(analyzer.ok());
        EXPECT_EQ(OtherLanguage::documentKeyFileName((*analyzer)->languageType()), c.file);
        EXPECT_TRUE((*analyzer)->DocumentKeys.contains(c.keyword));
        EXPECT_FALSE((*analyzer)->DateRegexDic.isEmpty());
    }
}

TEST(LocaleManager, SimilarWordsAllowForMisreadCharacters) {
    struct Case {
        QString correct, compare;
        std::optional<QString> answer;
    };
    // The answer is the piece cut from the second text, with its misread letters, and not the
    // correct word. So "report" in "monthly rcport 2021" gives "rcport", and "invoice" in
    // "invoices" loses the final "s".
    const Case cases[] = {
        {"invoice", "invoices", QString("invoice")},
        {"invoice", "lnvoice", QString("lnvoice")}, // found by the window pass
        {"abc", "xyz", std::nullopt},
        {"abcdef", "aXcXeX", std::nullopt}, // six characters allow two edits, not three
        {"abcdef", "abXdYf", QString("abXdYf")},
        {"abcde", "abXdY", std::nullopt}, // five characters allow one
        {"abcde", "abXde", QString("abXde")},
        {"report", "monthly rcport 2021", QString("rcport")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.correct.toStdString() + " in " + c.compare.toStdString());
        EXPECT_EQ(LocaleManager::getSameWord(c.correct, c.compare), c.answer);
    }
    // Through an analysed word: found in the converted text, answered as the page spells it.
    Bare bare;
    // The search sees "sum total12", but the answer is cut from the page's own text, hence the
    // capitals.
    EXPECT_EQ(bare.getSameWord(Word{"Total", MT::Document, DF::NonDate}, QString::fromUtf8("Sum TOTAL１２")),
              QString("TOTAL"));
    // Full-width letters go to lower case but stay full-width, while full-width digits become
    // ASCII ones.
    EXPECT_EQ(bare.characterConvert(QString::fromUtf8("ＡＢ１２")), QString::fromUtf8("ａｂ12"));
    EXPECT_EQ(bare.characterConvert(QString::fromUtf8("Total１２")), "total12");
}

TEST(LocaleManager, TitlesAreCutAtDatesSymbolsAndKeywords) {
    Bare bare;
    // With separators as the sole table filled, "abc" and "def" can be nothing but undefined
    // words. The separator is kept as a word of its own, so the title can be put together again.
    bare.SymbolKeys = {"-", "_"};
    const auto plain = bare.getMeanTokens("abc-def");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(*plain, (QList<Word>{{"abc", MT::Undefined, DF::NonDate},
                                   {"-", MT::Symbol, DF::NonDate},
                                   {"def", MT::Undefined, DF::NonDate}}));
    EXPECT_TRUE(bare.getMeanTokens("")->isEmpty());

    // The date remains one word although it contains hyphens.
    const auto words = Shipped().getMeanTokens("Invoice_2021-03-04");
    ASSERT_TRUE(words.ok());
    EXPECT_EQ(*words, (QList<Word>{{"Invoice", MT::Document, DF::NonDate},
                                   {"_", MT::Symbol, DF::NonDate},
                                   {"2021-03-04", MT::Date, DF::Date101}}));
}

TEST(LocaleManager, ComponentsTieFoundWordsToTheirLines) {
    // A typed word is replaced by its type name between percent signs, so the rule can fit other
    // documents. Fixed text keeps its own wording.
    EXPECT_EQ(LocaleManager::createNewComponent("Company", MT::Company, std::nullopt, std::nullopt).value,
              "%Company%");
    EXPECT_EQ(LocaleManager::createNewComponent("Report", MT::Fix, std::nullopt, std::nullopt).value,
              "Report");

    Bare bare;
    const Position line{10, 40, 100, 400};
    // Two lines hold the company name. The first of them is used, even though the last one is an
    // exact match.
    const QList<FileUtil::OCRText> page = {{"Nothing here", {0, 5, 0, 50}, 5},
                                           {"To: Blue Ltd. (copy)", line, 30},
                                           {"Blue Ltd.", {50, 80, 0, 90}, 30}};
    const auto company = bare.getNewComponent({"Blue Ltd.", MT::Company, DF::NonDate}, {}, page);
    EXPECT_EQ(company.value, "%Company%");
    EXPECT_EQ(company.position, line);
    // The ignore words are what stands before and after the found word on its line, with their
    // spaces.
    EXPECT_EQ(company.ignores, (QStringList{"To: ", " (copy)"}));

    // A word that fills its whole line has nothing around it. The list is then present but empty,
    // which tells it apart from a word that was not found.
    const auto whole = bare.getNewComponent({"Blue Ltd.", MT::Company, DF::NonDate}, {}, {page[2]});
    ASSERT_TRUE(whole.ignores.has_value());
    EXPECT_TRUE(whole.ignores->isEmpty());
    // This is the way back: the stored surroundings are removed from a line to leave the name
    // itself.
    EXPECT_EQ(bare.formatIgnoreWord(company, "To: Blue Ltd. (copy)"), "Blue Ltd.");

    // An undefined word turns into fixed text and gets no place.
    const auto fix = bare.getNewComponent({"Quarterly", MT::Undefined, DF::NonDate}, {}, page);
    EXPECT_EQ(fix.type, MT::Fix);
    EXPECT_EQ(fix.value, "Quarterly");
    EXPECT_FALSE(fix.position.has_value());
    // A keyword that the page does not show still gets its placeholder, but no position.
    const auto unseen = bare.getNewComponent({"Invoice", MT::Document, DF::NonDate}, {}, page);
    EXPECT_EQ(unseen.value, "%Document%");
    EXPECT_FALSE(unseen.position.has_value());
    EXPECT_EQ(bare.getNewComponent({"-", MT::Symbol, DF::NonDate}, {}, page).value, "-");
}

TEST(LocaleManager, DatesAreReadMatchedAndWritten) {
    LocaleManager& en = Shipped();
    const ExtractDate first{2021, 3, 4, {1, 2, 3, 4}, 7};
    const ExtractDate other{2021, 3, 5, {9, 9, 9, 9}, 99};
    const ExtractDate second{2021, 3, 4, {5, 6, 7, 8}, 7};
    // The date scored 99 is another day and does not count. Two dates fit with score 7, and the
    // one listed first gives the position.
    const auto date = en.createDateComponent({"2021-03-04", MT::Date, DF::Date101}, {other, first, second});
    EXPECT_EQ(date.value, "%Date101%");
    EXPECT_EQ(date.position, first.position); // equal scores keep the earlier date
    EXPECT_FALSE(en.createDateComponent({"2021-03-04", MT::Date, DF::Date101}, {}).position.has_value());
    // Month 13 is no date, so the text matches nothing.
    EXPECT_FALSE(en.isMatchDate("2021-13-04", DF::Date101, first));

    // A date of zeros is written as the first of January 2016 instead of failing.
    EXPECT_EQ(en.getFormatDate(DF::Date101, 0, 0, 0), "2016-01-01");
    // Days past the end of the month roll over: February 2021 has 28 days, so day 30 is the second
    // of March.
    EXPECT_EQ(en.getFormatDate(DF::Date101, 2021, 2, 30), "2021-03-02");
    EXPECT_EQ(en.getFormatDate(DF::Date4, 2021, 3, 4), "March 4, 2021");
    // A format the English analyzer cannot write gives an empty string and no error.
    EXPECT_EQ(en.getFormatDate(DF::Date114, 2021, 3, 4), "");
    EXPECT_TRUE(en.isMatchDateDigits(DF::Date1, first));
    // Day 0 marks an incomplete date, which does not match by its digits either.
    EXPECT_FALSE(en.isMatchDateDigits(DF::Date1, {2021, 3, 0, {}, 0}));
}

} // namespace

namespace {

// The English analyzer over the tables the examples assume.
English& Tables() {
    // Built once, on the first call, and deliberately left allocated, so no destructor runs at
    // exit while something may still refer to it.
    static English* english = [] {
        auto* e = new English();
        e->SymbolKeys = {"_", "-"};
        e->DocumentKeys = {"invoice"};
        // Both patterns fit "2021-03-04"; the cases below expect Date101 to be the one chosen.
        e->DateRegexDic.insert(DF::Date1, R"(\d{4}-\d{2}-\d{2})");
        e->DateRegexDic.insert(DF::Date101, R"(\d{4}-\d{2}-\d{2})");
        return e;
    }();
    return *english;
}

TEST(EnglishAnalyzer, TitlesAreCutAtDatesAndKeywordsThenBySpacingAndCapitals) {
    const English& en = Tables();
    struct Case {
        QString title;
        QList<Word> words;
    };
    // Blanks at either end of a title collapse into this one symbol, and a title of three blanks
    // gives it just once.
    const Word space{" ", MT::Symbol, DF::NonDate};
    // The keyword is cut out even inside a longer word, so "Invoices" leaves an undefined "s".
    // What remains is sorted by its form: inner spaces make a sentence, mixed capitals such as
    // "iPhone" a phrase without spaces, while "ABCD" and "123" stay undefined.
    const Case cases[] = {
        {"Invoice_2021-03-04",
         {{"Invoice", MT::Document, DF::NonDate},
          {"_", MT::Symbol, DF::NonDate},
          {"2021-03-04", MT::Date, DF::Date101}}},
        {"INVOICE", {{"INVOICE", MT::Document, DF::NonDate}}},
        {" Monthly report ", {space, {"Monthly report", MT::Sentence, DF::NonDate}, space}},
        {"iPhone-MonthlyReport-Invoices-invoice-ABCD-123",
         {{"iPhone", MT::NonSpaceSentence, DF::NonDate},
          {"-", MT::Symbol, DF::NonDate},
          {"MonthlyReport", MT::NonSpaceSentence, DF::NonDate},
          {"-", MT::Symbol, DF::NonDate},
          {"Invoice", MT::Document, DF::NonDate},
          {"s", MT::Undefined, DF::NonDate},
          {"-", MT::Symbol, DF::NonDate},
          {"invoice", MT::Undefined, DF::NonDate}, // only the first occurrence
          {"-", MT::Symbol, DF::NonDate},
          {"ABCD", MT::Undefined, DF::NonDate},
          {"-", MT::Symbol, DF::NonDate},
          {"123", MT::Undefined, DF::NonDate}}},
        {"   ", {space}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(*en.getMeanTokens(c.title), c.words);
    }
    // Separators are kept as items of their own. A text without the separator comes back whole.
    EXPECT_EQ(English::separateSentence("x-y-z", {"-"}), (QStringList{"x", "-", "y", "-", "z"}));
    EXPECT_EQ(English::separateSentence("x-y-z", {"+"}), QStringList{"x-y-z"});
    // The double space must not leave a gap, and the next line shows that a text already joined is
    // left as it is.
    EXPECT_EQ(English::upperCaseAndDeleteSpace("monthly  sales report"), "MonthlySalesReport");
    EXPECT_EQ(English::upperCaseAndDeleteSpace("MonthlyReport"), "MonthlyReport");

    // The analyzer of code 1 is this class, over the shipped tables.
    LocaleManager* shipped = *LocaleManager::getInstance(1);
    // A dynamic cast to a pointer yields null for any other class, so this checks the real type
    // behind the base pointer.
    ASSERT_NE(dynamic_cast<English*>(shipped), nullptr);
    EXPECT_EQ(*shipped->getMeanTokens("Invoice_2021-03-04"), cases[0].words);
}

TEST(EnglishAnalyzer, APhraseWithoutSpacesIsFoundWrittenWithSpaces) {
    const English& en = Tables();
    const Position place{100, 140, 200, 900};
    const QList<FileUtil::OCRText> page = {{"Total 12", {0, 10, 0, 10}, 10},
                                           {"Our Monthly Report 2021", place, 40}};
    // The words are joined in the title but spaced on the page, and they must still be found
    // there. Unlike a company or keyword, a phrase records no ignore words, although its line also
    // holds "Our" and "2021".
    const auto phrase = en.getNewComponent({"MonthlyReport", MT::NonSpaceSentence, DF::NonDate}, {}, page);
    EXPECT_EQ(phrase.value, "%NonSpaceSentence%");
    EXPECT_EQ(phrase.position, place);
    ASSERT_TRUE(phrase.ignores.has_value());
    EXPECT_TRUE(phrase.ignores->isEmpty());
    const auto sentence = en.getNewComponent({"Monthly Report", MT::Sentence, DF::NonDate}, {}, page);
    EXPECT_EQ(sentence.value, "%Sentence%");
    EXPECT_TRUE(sentence.ignores->isEmpty());

    FileUtil::Component nonSpace = phrase;
    // "Report" must not be cut from the joined form: doing so after joining would leave "Monthly"
    // and "Sales" in the next two checks.
    nonSpace.ignores = QStringList{"Report"};
    EXPECT_EQ(*en.getMatchMeanWords(nonSpace, {"monthly report", {}, 1}), "MonthlyReport");
    EXPECT_EQ(en.formatIgnoreWord(nonSpace, "sales report"), "SalesReport");
    FileUtil::Component document = phrase;
    document.type = MT::Document;
    // The one keyword in these tables is "invoice". For this text the call succeeds with an empty
    // string.
    EXPECT_EQ(*en.getMatchMeanWords(document, {"monthly report", {}, 1}), "");
    document.ignores = QStringList{" copy"};
    EXPECT_EQ(*en.getMatchMeanWords(document, {"Invoice copy", {}, 1}), "Invoice");
}

} // namespace
