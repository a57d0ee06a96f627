// The title extractor on small hand-made OCR pages: settings and their defaults, language variants,
// the page conversion, title and date scoring, and the multibyte helpers of the language checks.
#include "ExtractTitle.h"

#include "qv/plist/Plist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks a CExtractTitle both through whole extractions and by calling single steps. Tests build a
// Page of OCR records in memory, point the extractor at a temporary folder, choose a language and
// read the outcome through TitleResult, which hands it back for freeing. The order matters: a
// settings file is written before the language is chosen, and weights are changed after it,
// because choosing a language loads them. The language number and the size and score limits are
// process-wide variables, so the fixture resets the limits before each of its tests.
struct Line {
    _OcrRect rect;
    const wchar_t* text;
    double confidence = 90.0;
};

// A page of blocks of lines; owns the records it hands to the extractor.
class Page {
public:
    // Character records and pixel data are not filled here, so charCount and pData stay zero
    // unless a test sets them afterwards.
    explicit Page(std::vector<std::vector<Line>> blocks, int width = 2480, int height = 3508, int dpi = 300) {
        image.nDepth = 1;
        image.nWidth = width;
        image.nHeight = height;
        image.nXReso = image.nYReso = dpi;
        for (const auto& block : blocks) {
            lines.emplace_back();
            chars.emplace_back();
            for (const Line& l : block) {
                _OcrLineResults r{};
                r.rect = l.rect;
                r.confidence = l.confidence;
                texts.emplace_back(l.text != nullptr ? l.text : L"");
                // A null or an empty text both become a null pointer in the record, although an
                // entry is still added to texts.
                r.text = l.text != nullptr && *l.text != 0 ? texts.back().data() : nullptr;
                lines.back().push_back(r);
            }
        }
        // The block records are made in a second pass, once no line vector grows any more, so the
        // array pointers they take stay valid.
        for (size_t b = 0; b < lines.size(); ++b) {
            _OcrBlockResults r{};
            r.lineCount = static_cast<int32_t>(lines[b].size());
            r.arrayLineResults = lines[b].empty() ? nullptr : lines[b].data();
            blocksOut.push_back(r);
        }
        page.analyzeImage = &image;
        page.blockCount = static_cast<uint32_t>(blocksOut.size());
        page.arrayBlockResults = blocksOut.data();
    }
    // This record points at image and at the private vectors, so a copied Page would still refer
    // to the records of the one it was copied from.
    _OcrPageResults page{};
    _KELVAIMG image{};

private:
    std::vector<std::vector<_OcrLineResults>> lines;
    std::vector<std::vector<_OcrCharResults>> chars;
    // A short string may keep its characters inside the object itself, so moving it would break
    // the pointers already stored in the line records. A deque does not move its elements when it
    // grows at the end.
    std::deque<std::wstring> texts; // stable addresses
    std::vector<_OcrBlockResults> blocksOut;
};

// Owns what an extraction allocates into the record. Copying one would hand the same pointers to
// FreeTitleResult twice, so tests create it in place and pass its address on.
class TitleResult {
public:
    // The destructor also runs for a record whose extraction was refused, so the pointers must be
    // null from the start.
    TitleResult() { std::memset(&r, 0, sizeof(r)); }
    ~TitleResult() { FreeTitleResult(&r); }
    KELVATITLERES r;
    // Collects the candidates in slot order. Empty slots are skipped, while a candidate without
    // text gives an empty string, so the size of the list is the number of filled slots.
    std::vector<std::wstring> titles() const {
        std::vector<std::wstring> out;
        for (auto* c : r.titleCandidates)
            if (c != nullptr) out.emplace_back(c->pstrTitle != nullptr ? c->pstrTitle : L"");
        return out;
    }
};

class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X characters in place, which is why the template is a
        // writable array and not a string literal.
        char tmpl[] = "/tmp/kelvatitle-XXXXXX";
        path = mkdtemp(tmpl);
        // File names are appended directly to the folder, so the path must end in a slash.
        path += "/";
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // Writes the whole settings file. It has to run before language(), since setLanguage is the
    // call that picks the values up.
    void settings(const qv::plist::Dict& root) const {
        ASSERT_TRUE(
            qv::plist::writeFile(path + "COEFFICIENT.plist", qv::plist::Value(root), qv::plist::Format::Xml));
    }
    std::string path;
};

// An extractor for a language that reads its settings from folder, with every weight 0 so that a
// valid line scores exactly 50000 after the logistic step.
void neutral(CExtractTitle& x) {
    // Call this after language(), which would load the weights again. m_geta keeps its 100000, so
    // a weighted sum of 0 gives 100000 / (1 + 1) = 50000.
    x.m_intercept = x.m_charHeight = x.m_posX = x.m_posY = x.m_independence = x.m_keyword = 0;
    x.m_symble = x.m_confidence = x.m_bold = x.m_fontSize = 0;
}

class ExtractTitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two sizes are in millimetres. The score limit counts in thousands of score points:
        // 75 stands for a score of 75000.
        g_iniTitleMinSizeShortSide = 117;
        g_iniTitleMinSizeLongSide = 172;
        g_iniTitleScoreThresshold = 75;
    }
    // Sets the global language number as well as the extractor's own, because parts of the code
    // read the global. A failed ASSERT in here leaves this helper but not the test that called it.
    void language(int lang) {
        g_wLangID = lang;
        ASSERT_TRUE(x.setModuleDirectory(dir.path));
        ASSERT_EQ(x.setLanguage(lang, lang), 0);
    }
    TempDir dir;
    CExtractTitle x;
};

TEST_F(ExtractTitleTest, DefaultsWithoutSettingsFile) {
    struct Case {
        int language;
        int sameLine, bigramThreshold;
    };
    // Each case takes a new extractor, so no value can be left over from the language before it.
    // The weights are the same for the four languages; the same-line count and the bigram
    // threshold differ.
    for (const Case c : {Case{1, 5, 0}, Case{8, 4, 75}, Case{9, 4, 75}, Case{11, 4, 75}}) {
        CExtractTitle t;
        ASSERT_TRUE(t.setModuleDirectory(dir.path));
        g_wLangID = c.language;
        ASSERT_EQ(t.setLanguage(c.language, c.language), 0);
        SCOPED_TRACE(c.language);
        const double expected[14] = {100000,   -15.095678, 0.035868, 0.045638, 0.0529, 0.050699, 0.038018,
                                     0.082452, 0,          0.05,     0.05,     0.05,   0,        0};
        const double actual[14] = {t.m_geta,         t.m_intercept, t.m_charHeight, t.m_posX,       t.m_posY,
                                   t.m_independence, t.m_keyword,   t.m_symble,     t.m_confidence, t.m_boldX,
                                   t.m_boldY,        t.m_bold,      t.m_thickness,  t.m_fontSize};
        for (int i = 0; i < 14; ++i)
            EXPECT_DOUBLE_EQ(actual[i], expected[i]) << i;
        EXPECT_EQ(t.m_sameLineCount, c.sameLine);
        EXPECT_EQ(t.m_charCount, 50);
        EXPECT_EQ(t.m_bigramThreshold, c.bigramThreshold);
        EXPECT_EQ(t.m_bigramJudgement, 10);
        EXPECT_EQ(t.m_bigramRatio, 50);
        EXPECT_EQ(t.m_bandTop, 0);
        EXPECT_EQ(t.m_bandBottom, 100);
    }
}

TEST_F(ExtractTitleTest, CjkThresholdsAndBandFromSettings) {
    using qv::plist::Dict;
    // Sections ending in _JPN serve Japanese and the plain ones serve English, so each pair holds
    // different values to show which one was read. The file stays in place for the whole test
    // while the language changes.
    dir.settings(
        Dict{{"CHECKOUT", Dict{{"SAMELINECOUNT", 7}, {"CHARCOUNT", 30}}},
             {"BIGRAM_JPN", Dict{{"THRESHOLD", 60}}},
             {"LANGUAGE_JPN", Dict{{"JUDEMENT", 12}, {"RATIO", 40}}},
             {"COEFFICIENT_JPN", Dict{{"EXTRACTTITLE_PARAM_POSX", "0.5"}, {"EXTRACTTITLE_PARAM_POSY", ""}}},
             {"COEFFICIENT", Dict{{"EXTRACTTITLE_PARAM_POSX", "0.25"}}},
             {"TITLE_EXTRACT_JPN", Dict{{"AREA_PERCENTAGE_YSTART", -5}, {"AREA_PERCENTAGE_YEND", 150}}},
             {"TITLE_EXTRACT", Dict{{"AREA_PERCENTAGE_YSTART", 20}, {"AREA_PERCENTAGE_YEND", 60}}}});
    language(8);
    // For CJK languages the member holds one less than the setting: 7 gives 6, just as the default
    // there is 4 where English has 5.
    EXPECT_EQ(x.m_sameLineCount, 6);
    EXPECT_EQ(x.m_charCount, 30);
    EXPECT_EQ(x.m_bigramThreshold, 60);
    EXPECT_EQ(x.m_bigramJudgement, 12);
    EXPECT_EQ(x.m_bigramRatio, 40);
    EXPECT_DOUBLE_EQ(x.m_posX, 0.5);
    EXPECT_DOUBLE_EQ(x.m_posY, 0.0529); // an empty value keeps the default
    // Percentages outside the page are clamped: -5 becomes 0 and 150 becomes 100.
    EXPECT_EQ(x.m_bandTop, 0);
    EXPECT_EQ(x.m_bandBottom, 100);
    EXPECT_TRUE(x.usesBigramFilter());
    EXPECT_EQ(x.m_excludeChars.size(), 2u);

    // Switching the same extractor to English must leave nothing Japanese behind: the bigram
    // threshold returns to 0 and the excluded characters are emptied. The same-line count is 5
    // despite the 7 in the file.
    language(1);
    EXPECT_DOUBLE_EQ(x.m_posX, 0.25);
    EXPECT_EQ(x.m_sameLineCount, 5);
    EXPECT_EQ(x.m_bigramThreshold, 0);
    EXPECT_EQ(x.m_bandTop, 20);
    EXPECT_EQ(x.m_bandBottom, 60);
    EXPECT_TRUE(x.m_excludeChars.empty());

    // Both Chinese languages take the CJK settings but no bigram filter.
    for (int lang : {9, 10}) {
        language(lang);
        EXPECT_TRUE(x.isCJK());
        EXPECT_FALSE(x.usesBigramFilter());
        EXPECT_EQ(x.m_sameLineCount, 6);
        EXPECT_EQ(x.m_bigramThreshold, 75); // the Korean section, absent here
        EXPECT_EQ(g_pDateDic, nullptr);
    }
}

TEST_F(ExtractTitleTest, LanguageVariantsInTheSlots) {
    using X = CExtractTitle;
    // Before the first language nothing can be extracted.
    Page p({{{{200, 100, 1200, 180}, L"Annual report"}}});
    {
        TitleResult r;
        // With no language chosen the function slots are still null, so the extraction has to
        // return -1 before it calls through them.
        EXPECT_EQ(x.extractTitle(&p.page, nullptr, &r.r, nullptr, nullptr), -1);
        EXPECT_EQ(x.m_pCalcScoreDate, nullptr);
        EXPECT_EQ(x.m_pIsRejectSymbol, nullptr);
    }
    struct Case {
        int language;
        bool cjk, bigram;
    };
    // Languages 8 to 11 are the CJK range. The cases -1, 7 and 12 lie outside it and must take the
    // Western variants, and 9 and 10 show that the bigram filter is chosen separately from the
    // rest.
    for (const Case c : {Case{-1, false, false}, Case{0, false, false}, Case{1, false, false},
                         Case{7, false, false}, Case{8, true, true}, Case{9, true, false},
                         Case{10, true, false}, Case{11, true, true}, Case{12, false, false}}) {
        SCOPED_TRACE(c.language);
        language(c.language);
        EXPECT_EQ(x.m_pCalcScoreDate, c.cjk ? &X::calcScoreDateForCJK : &X::calcScoreDate);
        EXPECT_EQ(x.m_pMatchDate, c.cjk ? &X::matchDateForCJK : &X::matchDate);
        EXPECT_EQ(x.m_pMatchDoctypeKeyword, c.cjk ? &X::matchDoctypeKeywordForCJK : &X::matchDoctypeKeyword);
        EXPECT_EQ(x.m_pTitleMatching, c.cjk ? &X::TitleMatchingForCJK : &X::TitleMatching);
        EXPECT_EQ(x.m_pRectangleSameLine, c.cjk ? &X::RectangleSameLineForCJK : &X::RectangleSameLine);
        EXPECT_EQ(x.m_pBigramFilterling, c.bigram ? &X::BigramFilterlingForCJK : &X::BigramFilterling);
        EXPECT_EQ(x.m_pIsRejectSymbol, c.cjk ? &isRejectSymbolForCJK : &isRejectSymbol);
        EXPECT_EQ(x.m_pConvDicFittingString,
                  c.cjk ? &X::convDicFittingStringForCJK : &X::convDicFittingString);
        // The reject test decides what the candidate texts drop.
        EXPECT_EQ(x.isRejectSymbolOfLanguage(L'#'), c.cjk);
    }
    // The Western variants leave the lines alone and clear what they report.
    language(1);
    TitleResult r;
    // The conversion fills the line records without scoring them, so titleScore starts at 0 and
    // the last check can tell whether RectangleSameLine touched it.
    ASSERT_EQ(x.OcrPageResultToKELVATITLERES(&p.page, &r.r), 0);
    ItemList list{&r.r.arrayItemLineResults[0]};
    // The two counters start with values other than zero, so that the checks prove the calls clear
    // them and do not merely leave them as they were.
    int n = 1, pairs = 7, known = 3;
    std::wstring text = L"left over";
    EXPECT_EQ(x.TitleMatching(list, n, &r.r, pairs, known), 0);
    EXPECT_EQ(pairs + known, 0);
    pairs = known = 5;
    EXPECT_EQ(x.BigramFilterling(list, n, &r.r, pairs, known, text), 0);
    EXPECT_EQ(pairs + known, 0);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(x.RectangleSameLine(list, n, &r.r), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(list[0]->titleScore, 0);
}

TEST_F(ExtractTitleTest, WeightedTermsKeepTheirWholeValue) {
    // Products a hair below a whole number in double count as that number; other ones keep only their
    // integer part.
    struct Case {
        int score;
        double feature, weight;
        int expected;
    };
    // The product is scaled by 100000 before it is added. 10 * 0.082452 gives 82452, which plain
    // truncation could turn into 82451 if the double lies just below. 1 * 0.0000123 gives 1.23, so
    // 100 becomes 101, and -1.23 becomes -1, towards zero.
    for (const Case c : {Case{0, 50, 0.045638, 228190}, Case{0, -50, 0.045638, -228190},
                         Case{0, 10, 0.082452, 82452}, Case{0, 10, -15.095678, -15095678},
                         Case{100, 1, 0.0000123, 101}, Case{0, -1, 0.0000123, -1}, Case{7, 0, 0.5, 7}}) {
        SCOPED_TRACE(c.feature * c.weight);
        EXPECT_EQ(x.addWeighted(c.score, c.feature, c.weight), c.expected);
    }
}

TEST_F(ExtractTitleTest, ModuleDirectoryTooLongIsRefused) {
    // The length counts both slashes: 1 + 255 + 1 = 257 characters are refused, while 1 + 253 + 1
    // = 255 are accepted and kept whole.
    EXPECT_FALSE(x.setModuleDirectory("/" + std::string(255, 'a') + "/"));
    EXPECT_TRUE(x.setModuleDirectory("/" + std::string(253, 'a') + "/"));
    EXPECT_EQ(x.moduleDirectory().size(), 255u);
}

TEST_F(ExtractTitleTest, WesternDateDictionaryOrder) {
    struct Case {
        int number;
        const char* first;
    };
    // The date dictionary is global and set by setLanguage. In each case it has eight entries led
    // by the common one; the second entry depends on the language number, so that its own formats
    // are tried early.
    for (const Case c : {Case{4, "es"}, Case{0, "en"}, Case{1, "en"}, Case{7, "es"}}) {
        g_wLangID = c.number;
        ASSERT_EQ(x.setLanguage(c.number, c.number), 0);
        ASSERT_EQ(g_iDateDicSize, 8);
        EXPECT_STREQ(g_pDateDic[0].language, "common");
        EXPECT_STREQ(g_pDateDic[1].language, c.first) << c.number;
    }
}

TEST_F(ExtractTitleTest, ExtractionParamsInRecordOrder) {
    ANALYZEIMAGETABLE t;
    // Filling the record with 0xAB first makes it visible which bytes the call writes and which it
    // leaves alone.
    std::memset(&t, 0xAB, sizeof(t));
    // Two different values would reveal a swap, as the record stores confidence and symbol weights
    // in another order than the members suggest.
    x.m_symble = 7;
    x.m_confidence = 6;
    EXPECT_EQ(x.getExtractionParams(&t), 0);
    EXPECT_DOUBLE_EQ(t.intercept, -15.095678);
    EXPECT_DOUBLE_EQ(t.isolation, 0.050699);
    EXPECT_DOUBLE_EQ(t.lowConfidence, 6);
    EXPECT_DOUBLE_EQ(t.symbol, 7);
    EXPECT_DOUBLE_EQ(t.fontSize, 0);
    // Bytes 104 to 119 must be cleared, and the language field behind them must keep its fill
    // pattern.
    const auto* after = reinterpret_cast<const unsigned char*>(&t) + 104;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], 0) << i;
    EXPECT_EQ(t.language, static_cast<int32_t>(0xABABABAB)); // beyond the cleared bytes
}

TEST_F(ExtractTitleTest, DocumentSizeMeasuredAt300DpiWithoutResolution) {
    language(1);
    neutral(x);
    g_iniTitleScoreThresshold = 50;
    const std::vector<std::vector<Line>> blocks{{{{200, 100, 1200, 180}, L"Annual report"}}};
    {
        // A resolution of 0 is replaced by 300 dpi: 2480 / 300 * 25.4 is about 210 mm, above the
        // limit of 117.
        Page a4(blocks, 2480, 3508, 0); // 210 x 297 mm at 300 dpi
        TitleResult r;
        ASSERT_EQ(x.extractTitle(&a4.page, nullptr, &r.r, nullptr, nullptr), 0);
        EXPECT_EQ(r.titles(), std::vector<std::wstring>{L"Annual report"});
    }
    {
        // 1300 / 300 * 25.4 is about 110 mm, below 117. The call still returns 0; a page that is
        // too small is an empty result and not an error.
        Page small(blocks, 1300, 3508, 0); // 110 mm short side
        TitleResult r;
        ASSERT_EQ(x.extractTitle(&small.page, nullptr, &r.r, nullptr, nullptr), 0);
        EXPECT_TRUE(r.titles().empty());
        EXPECT_EQ(r.r.itemLineCount, 0);
    }
}

TEST_F(ExtractTitleTest, PrefilterBySizeTextAndDate) {
    language(1);
    neutral(x);
    g_iniTitleScoreThresshold = 50;
    // Each line stands alone in its block; the text says what the prefilter must do with it.
    Page p({{{{0, 100, 100, 115}, L"kept 15x100"}},
            {{{0, 200, 100, 214}, L"dropped 14 high"}},
            {{{0, 300, 1000, 400}, nullptr}},
            {{{0, 500, 100, 460}, L"dropped negative"}},
            {{{0, 600, 1000, 700}, L"dated 2024-05-06"}}});
    TitleResult r;
    // Only the first line passes as a title. The second is one pixel too low, the third has no
    // text, the fourth has its bottom above its top, and the fifth holds a date.
    ASSERT_EQ(x.extractTitle(&p.page, nullptr, &r.r, nullptr, nullptr), 0);
    EXPECT_EQ(r.titles(), std::vector<std::wstring>{L"kept 15x100"});
    // No line carries character records, and the average character height comes out as 40.
    EXPECT_EQ(r.r.averageCharHeight, 40);
    // The line refused as a title because of its date is still offered as a date candidate, with
    // its year and its text filled in.
    ASSERT_NE(r.r.dateCandidates[0], nullptr);
    EXPECT_GT(r.r.dateCandidates[0]->dateScore, 45);
    EXPECT_EQ(r.r.dateCandidates[0]->year, 2024);
    EXPECT_STREQ(r.r.dateCandidates[0]->pstrTitle, L"dated 2024-05-06");
}

TEST_F(ExtractTitleTest, TenSlotsAndExactThreshold) {
    language(1);
    neutral(x);
    std::vector<std::vector<Line>> blocks;
    std::deque<std::wstring> texts; // stable addresses
    for (int i = 0; i < 12; ++i)
        texts.push_back(L"line " + std::to_wstring(i));
    // The texts were all stored before this loop, and Page copies them, so the pointers held in
    // blocks stay valid for as long as they are needed.
    for (int i = 0; i < 12; ++i)
        blocks.push_back({{{100, 100 + 100 * i, 1100, 160 + 100 * i}, texts[i].c_str()}});
    Page p(blocks);
    // The limit is inclusive: 50 stands for 50000, which the lines reach exactly, and 51 below
    // rejects every one of them.
    g_iniTitleScoreThresshold = 50; // a valid line scores exactly 50000
    {
        TitleResult r;
        ASSERT_EQ(x.extractTitle(&p.page, nullptr, &r.r, nullptr, nullptr), 0);
        EXPECT_EQ(r.titles().size(), 10u);
        // Twelve equal lines compete for ten slots. The two that find no place are marked with -1,
        // the same mark an excluded line carries.
        int dropped = 0;
        for (int i = 0; i < r.r.itemLineCount; ++i)
            dropped += r.r.arrayItemLineResults[i].titleScore == -1;
        EXPECT_EQ(dropped, 2);
        for (auto* c : r.r.titleCandidates)
            EXPECT_EQ(c->titleScore, 50000);
    }
    g_iniTitleScoreThresshold = 51;
    TitleResult r;
    ASSERT_EQ(x.extractTitle(&p.page, nullptr, &r.r, nullptr, nullptr), 0);
    EXPECT_TRUE(r.titles().empty());
}

TEST_F(ExtractTitleTest, ExcludedLinesStayBelowValidLinesOfNegativeScore) {
    language(9);
    neutral(x);
    // The mark for an excluded line is -1, but a valid weighted sum can be lower than that.
    // Comparing the values alone would rank the excluded line above the valid one, so the two must
    // be told apart before the logistic step.
    x.m_posX = 1.0;           // a line at the right edge goes far below zero
    x.m_independence = 0.001; // and any line the isolation step reaches gains
    g_iniTitleScoreThresshold = 0;
    Page p({{{{1000, 200, 1480, 260}, L"Centred"}},
            {{{2000, 400, 2470, 460}, L"Right edge"}},
            {{{1000, 600, 1480, 660}, nullptr}}});
    TitleResult r;
    ASSERT_EQ(x.extractTitle(&p.page, nullptr, &r.r, nullptr, nullptr), 0);
    // The line without text stays excluded; the valid line of negative score still counts.
    EXPECT_EQ(r.titles(), (std::vector<std::wstring>{L"Centred", L"Right edge"}));
    // The isolation step adds to the score, so it has to pass over this line; a gain would lift it
    // off -1 and bring it back.
    EXPECT_EQ(r.r.arrayItemLineResults[2].titleScore, -1);
}

TEST_F(ExtractTitleTest, CandidateWithoutTextTakesItsCharactersWithoutTrailingSpaces) {
    language(1);
    // The inner space must survive, while the final space and the ideographic space U+3000 are
    // cut, so seven codes give five characters.
    const wchar_t codes[] = L"AB CD \u3000";
    std::vector<_OcrCharResults> chars(std::wcslen(codes));
    for (size_t i = 0; i < chars.size(); ++i)
        chars[i].code = codes[i];
    // A bare record is used instead of TitleResult because the item lives on the stack and must
    // not reach FreeTitleResult. The text allocated by the call is released by hand at the end.
    KELVATITLERES r;
    std::memset(&r, 0, sizeof(r));
    _ItemLineResults item{};
    item.line.charCount = static_cast<int32_t>(chars.size());
    item.line.arrayCharResults = chars.data();
    r.itemLineCount = 1;
    r.titleCandidates[0] = &item;
    ASSERT_EQ(x.copyTextTitle(&r), 0);
    ASSERT_NE(item.pstrTitle, nullptr);
    EXPECT_STREQ(item.pstrTitle, L"AB CD");
    EXPECT_EQ(chars[0].inText, 1);
    std::free(item.pstrTitle);
}

TEST_F(ExtractTitleTest, BlockCountWithoutBlocksGivesNoLines) {
    language(8);
    Page p({});
    // The count claims three blocks while the array is null. The conversion must go by the
    // pointer, report no blocks and no lines, and still return 0.
    p.page.blockCount = 3; // and no array to hold them
    p.page.arrayBlockResults = nullptr;
    TitleResult r;
    ASSERT_EQ(x.extractTitle(&p.page, nullptr, &r.r, nullptr, nullptr), 0);
    EXPECT_EQ(r.r.itemBlockCount, 0);
    EXPECT_EQ(r.r.itemLineCount, 0);
    EXPECT_TRUE(r.titles().empty());
}

TEST_F(ExtractTitleTest, BlockOfThreeLinesJoinsTexts) {
    language(1);
    neutral(x);
    g_iniTitleScoreThresshold = 50;
    Page p({{{{100, 100, 1100, 160}, L"Quarterly"},
             {{100, 170, 1100, 230}, nullptr},
             {{100, 240, 1100, 300}, L"Plan"}},
            {{{100, 900, 1100, 960}, L"Body"}}});
    TitleResult r;
    ASSERT_EQ(x.extractTitle(&p.page, nullptr, &r.r, nullptr, nullptr), 0);
    // The three lines of the first block become one item, so four lines give two items.
    EXPECT_EQ(r.r.itemLineCount, 2);
    const auto titles = r.titles();
    ASSERT_EQ(titles.size(), 2u);
    // The texts are joined with a space each. The middle line has none, but its separators remain,
    // hence two spaces between the words.
    EXPECT_EQ(titles[0], L"Quarterly  Plan");
    EXPECT_EQ(r.r.titleCandidates[0]->line.rect.top, 0); // the block's rectangle, all zero here
    EXPECT_EQ(titles[1], L"Body");
}

TEST_F(ExtractTitleTest, DateScoringSizeAndPositionBonus) {
    language(1);
    std::vector<std::vector<Line>> blocks;
    // Six date lines exactly 12 high and 3 times as wide, then one 11 high.
    for (int i = 0; i < 6; ++i)
        blocks.push_back({{{0, 100 * i, 36, 100 * i + 12}, L"2024-05-06"}});
    blocks.push_back({{{0, 50, 33, 61}, L"2023-01-01"}});
    Page p(blocks);
    TitleResult r;
    // The comma expression runs the conversion first and then passes the filled record on, so
    // calcScoreDate is tested without the title scoring.
    ASSERT_EQ(x.calcScoreDate(nullptr, (x.OcrPageResultToKELVATITLERES(&p.page, &r.r), &r.r)), 0);
    // Scores fall by 10 from each date line to the next lower one. The last line has the same
    // proportions, 33 by 11, and stands near the top, but it is one pixel short of the height of
    // 12 and gets -1.
    const int expected[7] = {100, 90, 80, 70, 60, 50, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(r.r.arrayItemLineResults[i].dateScore, expected[i]) << i;
    // Six lines have a valid score, yet only the best three are offered as candidates.
    ASSERT_NE(r.r.dateCandidates[2], nullptr);
    EXPECT_EQ(r.r.dateCandidates[3], nullptr);
    EXPECT_EQ(r.r.dateCandidates[0]->line.text, nullptr);
    EXPECT_EQ(r.r.dateCandidates[0]->line.rect.bottom, 12);
}

TEST_F(ExtractTitleTest, SameLineLimitExcludesRow) {
    language(8);
    ASSERT_EQ(x.m_sameLineCount, 4);
    // The first line has this many neighbours on its row. Three stay below the limit of 4 and
    // change nothing; with four the limit is reached and the whole row is excluded.
    for (int others : {3, 4}) {
        std::vector<_ItemLineResults> lines(static_cast<size_t>(others) + 2);
        ItemList list;
        for (size_t i = 0; i < lines.size(); ++i) {
            lines[i].line.rect = {static_cast<int32_t>(200 * i), 100, static_cast<int32_t>(200 * i + 150),
                                  140};
            lines[i].titleScore = 1000 - static_cast<int>(i);
            list.push_back(&lines[i]);
        }
        // The last line overlaps none of the others vertically, so it has to survive in both
        // cases.
        lines.back().line.rect = {0, 500, 300, 540}; // on a row of its own
        int n = static_cast<int>(lines.size());
        x.RectangleSameLineForCJK(list, n, nullptr);
        SCOPED_TRACE(others);
        // With four neighbours the list shrinks from 6 lines to 1. The count is passed by
        // reference and tells how many entries remain valid.
        EXPECT_EQ(n, others == 4 ? 1 : others + 2);
        EXPECT_EQ(lines[0].titleScore, others == 4 ? -1 : 1000);
        EXPECT_NE(lines.back().titleScore, -1);
    }
}

TEST_F(ExtractTitleTest, StrokeThicknessFromPageImage) {
    language(1);
    neutral(x);
    g_iniTitleScoreThresshold = 50;
    Page p({{{{100, 100, 400, 160}, L"Bold heading"}}, {{{100, 3000, 2600, 3060}, L"outside the image"}}},
           2480, 3508);
    // Two strokes five rows thick across the first line; set bits are ink.
    std::vector<uint8_t> pixels(static_cast<size_t>(312) * 3508, 0);
    // 2480 pixels need 310 bytes; 312 rounds this up to a multiple of four.
    p.image.nLineBytes = 312;
    p.image.nImageSize = 312 * 3508;
    p.image.pData = pixels.data();
    for (int y : {120, 121, 122, 123, 124, 140, 141, 142, 143, 144})
        for (int px = 110; px <= 390; ++px)
            pixels[static_cast<size_t>(y) * 312 + px / 8] |= 0x80 >> (px % 8);
    TitleResult r;
    ASSERT_EQ(x.extractTitle(&p.page, nullptr, &r.r, nullptr, nullptr), 0);
    // Scoring may reorder the lines, so the heading is found by its first letter and not by its
    // index.
    const _ItemLineResults& bold = r.r.arrayItemLineResults[0].pstrTitle[0] == L'B'
                                       ? r.r.arrayItemLineResults[0]
                                       : r.r.arrayItemLineResults[1];
    const _ItemLineResults& outside =
        &bold == &r.r.arrayItemLineResults[0] ? r.r.arrayItemLineResults[1] : r.r.arrayItemLineResults[0];
    // Integer arithmetic: 5 * 10000 / 300 gives 166.
    EXPECT_EQ(bold.thicknessV, 5 * 10000 / 300); // runs of 5 pixels at 300 dpi
    EXPECT_EQ(bold.thicknessH, 0);               // the long rows are beyond the run limit
    // This line ends at x = 2600 on a page 2480 wide, so no thickness is measured for it.
    EXPECT_EQ(outside.thicknessV, 0);

    // Rows shorter than the width, or fewer pixel bytes than rows, are never read.
    for (const auto& [lineBytes, imageSize] : {std::pair{40, 40 * 3508}, std::pair{312, 312 * 100}}) {
        p.image.nLineBytes = lineBytes;
        p.image.nImageSize = imageSize;
        TitleResult short_;
        ASSERT_EQ(x.extractTitle(&p.page, nullptr, &short_.r, nullptr, nullptr), 0);
        EXPECT_EQ(short_.r.arrayItemLineResults[0].thicknessV + short_.r.arrayItemLineResults[1].thicknessV,
                  0);
    }

    // The helpers handle one bit per pixel; an image of depth 8 is answered with the code 87.
    _KELVAIMG grey = p.image;
    grey.nDepth = 8;
    tagRECT rect{0, 0, 10, 10};
    _KELVAIMG cut{};
    int colour = 0;
    EXPECT_EQ(GetBinarizeImageBW(&grey, &rect, &cut), 87);
    EXPECT_EQ(GetCharColorBW(&grey, &rect, &colour), 87);
}

TEST_F(ExtractTitleTest, CjkIsolationAndCandidateText) {
    language(8);
    neutral(x);
    g_iniTitleScoreThresshold = 50;
    Page p({{{{800, 200, 1700, 300}, L"見積書"}}, {{{200, 1000, 2200, 1060}, L"本文の行です"}}});
    TitleResult r;
    ASSERT_EQ(x.extractTitle(&p.page, nullptr, &r.r, nullptr, nullptr), 0);
    const _ItemLineResults& head = r.r.arrayItemLineResults[0];
    // Upper corners reach the page edge beyond 3 H; the lower ones stop at the body line 700 below.
    EXPECT_EQ(head.marginUpperLeft, 120);
    EXPECT_EQ(head.marginUpperRight, 120);
    EXPECT_EQ(head.marginLowerLeft, 120);
    // The four margins add up to 480; in tenths of the character height this is 4800 / 40 = 120.
    EXPECT_EQ(head.isolation, (4 * 120 * 10) / 40);
    EXPECT_EQ(head.posY, 80);
    EXPECT_EQ(head.charHeight, 150);
    EXPECT_EQ(r.titles()[0], L"見積書");
}

TEST_F(ExtractTitleTest, CjkCandidatesOfOneCharacterOrOnlyDatesAreExcluded) {
    language(8);
    neutral(x);
    g_iniTitleScoreThresshold = 50;
    struct Case {
        const wchar_t* chars;
        bool kept;
    };
    // A lone character, a pure date and a page number between dashes are dropped. One character
    // followed by a middle dot is kept, and so is a number that stands among other words.
    for (const Case c : {Case{L"見 !", false}, Case{L"2024年5月6日", false}, Case{L"― 12 ―", false},
                         Case{L"見・", true}, Case{L"見積書", true}, Case{L"第3期 報告", true}}) {
        Page p({{{{800, 200, 1700, 300}, c.chars}}});
        TitleResult r;
        // Conversion and scoring are called separately, because the character records have to be
        // attached to the converted line in between.
        ASSERT_EQ(x.OcrPageResultToKELVATITLERES(&p.page, &r.r), 0);
        // Characters of the line, one per text character.
        _ItemLineResults& l = r.r.arrayItemLineResults[0];
        const size_t count = std::wcslen(c.chars);
        l.line.charCount = static_cast<int32_t>(count);
        l.line.arrayCharResults = static_cast<_OcrCharResults*>(std::calloc(count, sizeof(_OcrCharResults)));
        for (size_t i = 0; i < count; ++i)
            l.line.arrayCharResults[i].code = c.chars[i];
        ASSERT_EQ(x.calcScoreTitle(&p.image, &r.r, nullptr, nullptr), 0);
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.chars)));
        EXPECT_EQ(r.titles().size(), c.kept ? 1u : 0u);
        EXPECT_EQ(l.titleScore == -1, !c.kept);
    }
}

TEST(TitleText, MultibyteLimitsAndSteps) {
    g_wLangID = 8;
    char out[16];
    std::memset(out, 'x', sizeof(out));
    // Two characters take 4 bytes and the closing zero 1. A third would need 7 bytes in all, so
    // the text is cut before it and no character is split. The byte after the zero stays
    // untouched.
    EXPECT_EQ(wcs2mbs(out, L"日本語", 6), 4); // the third character does not fit with the zero
    EXPECT_EQ(out[4], '\0');
    EXPECT_EQ(out[5], 'x');
    EXPECT_EQ(wcs2mbs(out, L"日本語", sizeof(out)), 6);
    EXPECT_EQ(CharNextExA(932, out), out + 2);
    // A character outside the code page keeps its place.
    EXPECT_EQ(wcs2mbs(out, L"日\u0e01本", sizeof(out)), 5);
    EXPECT_EQ(out[2], '?');
    EXPECT_EQ(CharNextExA(932, out + 2), out + 3);

    const char lone[] = "\x88"; // a lead byte at the end of the text
    // A lead byte normally means a step of two, but here the next byte is the closing zero. The
    // step must be one, or a loop would run past the end; at the zero itself the pointer stays
    // where it is.
    EXPECT_EQ(CharNextExA(932, lone), lone + 1);
    EXPECT_EQ(CharNextExA(932, lone + 1), lone + 1);

    // wcs2mbs takes no code page argument and goes by the global language, so the global must be
    // changed before Korean text is converted.
    g_wLangID = 11;
    EXPECT_EQ(wcs2mbs(out, L"한국", sizeof(out)), 4);
    EXPECT_EQ(CharNextExA(949, out), out + 2);
    EXPECT_EQ(getcodepage(11), 949);
    EXPECT_EQ(getcodepage(9), 932);
}

TEST(TitleText, SymbolTables) {
    EXPECT_TRUE(isAllSymbol(L'【'));
    EXPECT_TRUE(isAllSymbol(L'Ж'));
    EXPECT_FALSE(isAllSymbol(L'a'));
    EXPECT_FALSE(isAllSymbol(L'~'));
    // The custom table holds characters that the general one lacks, as this mark shows.
    EXPECT_TRUE(isAllSymbolCustom(L'»'));
    EXPECT_FALSE(isAllSymbol(L'»'));
    EXPECT_TRUE(isRejectSymbolForCJK(L'~'));
    // Zero ends a text and is not a symbol to drop.
    EXPECT_FALSE(isRejectSymbolForCJK(0));
}

} // namespace
