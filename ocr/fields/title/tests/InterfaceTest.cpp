// The title library as the image framework uses it: the flat interface of the shipped library with its
// shipped settings and dictionaries, on hand-made OCR results and generated page images.
#include "kelvabigrm/BigramModelFile.h"
#include "kelvatitle/KelvaTitle.h"

#include "qv/Paths.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The box is 40 wide and 50 high with a fixed top of 100; Ocr later replaces top and bottom per
// line. Candidate 0 repeats the code at distance 200 and the remaining candidates stay zero.
_OcrCharResults character(wchar_t c, int left) {
    _OcrCharResults ch{};
    ch.rect = {left, 100, left + 40, 150};
    ch.code = ch.candidates[0] = c;
    ch.candidateScores[0] = 200;
    ch.confidence = 800;
    return ch;
}

// The count of size() + 1 carries the terminating null along. The block comes from malloc, not
// new, because it is handed over to the page with the calloc'ed title result that points at it.
wchar_t* duplicate(const std::wstring& text) {
    auto* out = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    std::wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// A title result as the OCR side attaches it: item lines whose characters spell `chars` and whose
// candidate texts are `texts`, all of them title candidates in order. Owned by the page once attached.
KELVATITLERES* attachedTitle(const std::vector<std::wstring>& chars, const std::vector<std::wstring>& texts) {
    auto* r = static_cast<KELVATITLERES*>(std::calloc(1, sizeof(KELVATITLERES)));
    r->itemLineCount = static_cast<int32_t>(texts.size());
    r->arrayItemLineResults =
        static_cast<_ItemLineResults*>(std::calloc(texts.size(), sizeof(_ItemLineResults)));
    for (size_t i = 0; i < texts.size() && i < 10; ++i) {
        _ItemLineResults& l = r->arrayItemLineResults[i];
        // chars may be shorter than texts: a missing entry takes the candidate text itself, as in
        // the photo case, which passes no characters and five texts. Where both are given they
        // differ, so a result shows which of the two was looked at.
        const std::wstring& c = i < chars.size() ? chars[i] : texts[i];
        l.line.charCount = static_cast<int32_t>(c.size());
        l.line.arrayCharResults =
            static_cast<_OcrCharResults*>(std::calloc(c.size(), sizeof(_OcrCharResults)));
        for (size_t k = 0; k < c.size(); ++k)
            l.line.arrayCharResults[k] = character(c[k], 100 + 40 * static_cast<int>(k));
        l.pstrTitle = duplicate(texts[i]);
        l.titleScore = 100;
        // The candidate points into the array allocated above, so that array must keep its address
        // while the result lives.
        r->titleCandidates[i] = &l;
    }
    return r;
}

// OCR results of the given lines: one block, or one block per line.
struct Ocr {
    // Works in three passes: characters and texts, then lines, then blocks. Each later pass stores
    // raw pointers into the vectors of an earlier one, so a vector must have stopped growing
    // before anything points into it. A copied Ocr would still point into the source object's
    // vectors.
    explicit Ocr(const std::vector<std::wstring>& lines, bool blockPerLine = false) {
        int top = 300;
        for (const std::wstring& text : lines) {
            std::vector<_OcrCharResults> cs;
            for (size_t k = 0; k < text.size(); ++k)
                cs.push_back(character(text[k], 300 + 60 * static_cast<int>(k)));
            for (auto& ch : cs)
                ch.rect.top = top, ch.rect.bottom = top + 60;
            chars.push_back(std::move(cs));
            texts.push_back(text);
            top += 200;
        }
        // Starts only once texts is complete: a short wstring keeps its characters inside the
        // object, so growing the vector would move what l.text points at.
        for (size_t i = 0; i < chars.size(); ++i) {
            _OcrLineResults l{};
            // Reads the first character, so each text given to Ocr must hold at least one.
            l.rect = {300, chars[i][0].rect.top, 300 + 60 * static_cast<int>(chars[i].size()),
                      chars[i][0].rect.bottom};
            l.text = texts[i].data();
            l.confidence = 90;
            l.charCount = static_cast<int32_t>(chars[i].size());
            l.arrayCharResults = chars[i].data();
            ocrLines.push_back(l);
        }
        // Without blockPerLine one block covers the whole line array, and an empty list still
        // gives one block with no lines and a null array. With it, block b covers just line b.
        for (size_t b = 0; b < (blockPerLine ? ocrLines.size() : 1); ++b) {
            _OcrBlockResults block{};
            block.lineCount = blockPerLine ? 1 : static_cast<int32_t>(ocrLines.size());
            block.arrayLineResults = ocrLines.empty() ? nullptr : &ocrLines[b];
            blocks.push_back(block);
        }
        page.blockCount = static_cast<uint32_t>(blocks.size());
        page.arrayBlockResults = blocks.data();
    }
    // The body runs before the vectors are destroyed, so the page still points at live blocks and
    // lines while the library releases what was attached through extraData.
    ~Ocr() { KelvaTitleDelOCRResult(&page); }
    std::vector<std::vector<_OcrCharResults>> chars;
    std::vector<std::wstring> texts;
    std::vector<_OcrLineResults> ocrLines;
    std::vector<_OcrBlockResults> blocks;
    _OcrPageResults page{};
};

enum class Content { None, Lines, Columns, Block };

// A white 24-bit page with a drawn pattern. Millimetres are rounded to pixels: 210 x 297 mm at 300
// dpi gives 2480 x 3508, the size the image table is expected to report. The image points into the
// pixels vector and is valid only while the Page exists.
struct Page {
    Page(double widthMm, double heightMm, Content content, int dpi = 300) {
        image.nWidth = static_cast<int>(widthMm * dpi / 25.4 + 0.5);
        image.nHeight = static_cast<int>(heightMm * dpi / 25.4 + 0.5);
        image.nXReso = image.nYReso = dpi;
        image.nDepth = 24;
        image.nLineBytes = image.nWidth * 3;
        image.nImageSize = image.nLineBytes * image.nHeight;
        image.nEndX = image.nWidth - 1;
        image.nEndY = image.nHeight - 1;
        pixels.assign(static_cast<size_t>(image.nImageSize), 255);
        image.pData = pixels.data();
        const int m = dpi / 10;
        for (int y = m; y < image.nHeight - m; ++y)
            for (int x = m; x < image.nWidth - m; ++x) {
                bool dark = content == Content::Block;
                // Counted from the margin, the first 40 rows of each 80 are dark and, within them,
                // 120 of each 160 pixels, which gives words on horizontal lines. Columns swaps the
                // two axes.
                if (content == Content::Lines) dark = (y - m) % 80 < 40 && (x - m) % 160 < 120;
                if (content == Content::Columns) dark = (x - m) % 80 < 40 && (y - m) % 160 < 120;
                if (dark) std::memset(&pixels[static_cast<size_t>(y) * image.nLineBytes + 3 * x], 30, 3);
            }
    }
    std::vector<uint8_t> pixels;
    _KELVAIMG image{};
};

// Six entries although at most five are expected to be filled, so the last one reveals a write
// past the limit.
struct Judged {
    int type;
    KELVADOCTYPENTRY entries[6];
    int flag;
};

// Runs the two-sided judgement with a front image and no back. depth goes into the image info and
// is independent of the page's own nDepth, which stays 24; a test makes a page count as grey by
// passing 8.
Judged judge(_OcrPageResults* ocr, const Page& page, int depth, int capacity = 5, bool keywords = true) {
    Judged j{};
    // No check here expects -7 from the library, so an entry that still holds it was not written.
    for (auto& e : j.entries)
        e = KELVADOCTYPENTRY{-7, -7, -7};
    // The 77 is a starting value that no test expects, so a flag of 0 or 1 proves that the library
    // stored it.
    KELVADOCTYPRES result{capacity, 0, j.entries, reinterpret_cast<void*>(0), 77, 0};
    KELVAIMGINFO info{depth, {0, 0}};
    j.type = KelvaTitleGetDoctyp_DoubleSide(ocr, nullptr, const_cast<_KELVAIMG*>(&page.image), nullptr, &info,
                                            nullptr, nullptr, &result, keywords ? 1 : 0);
    j.flag = result.keywordFlag;
    // The entries live in j and are read by the tests after this release, so the release has to
    // leave them as they are.
    EXPECT_EQ(KelvaTitleDelDoctypResult(&result), 0);
    return j;
}

class TitleLibrary : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. Finalising after each
    // test leaves the library uninitialised, which the tests that start without this fixture
    // depend on.
    void SetUp() override { ASSERT_EQ(KelvaTitleInitialize(), 0); }
    void TearDown() override { EXPECT_EQ(KelvaTitleFinalize(), 0); }
};

} // namespace

// Needs a library that no earlier test left initialised. Extraction, judgement, language choice
// and releasing a title answer -1, while releasing document types or OCR results, cloning an empty
// title and finalising answer 0.
TEST(TitleLibraryLifecycle, CallsBeforeInitialisationFail) {
    KELVATITLERES title{};
    KELVADOCTYPENTRY entries[5];
    KELVADOCTYPRES doc{5, 0, entries, nullptr, 0, 0};
    _OcrPageResults page{};
    EXPECT_EQ(KelvaTitleSetLanguage(1, 1), -1);
    EXPECT_EQ(KelvaTitleGetTitle(&page, nullptr, &title), -1);
    EXPECT_EQ(KelvaTitleDelResult(&title), -1);
    EXPECT_EQ(KelvaTitleGetDoctyp(&page, nullptr, nullptr, &doc), -1);
    EXPECT_EQ(
        KelvaTitleGetDoctyp_DoubleSide(&page, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &doc, 1),
        -1);
    EXPECT_EQ(KelvaTitleDelDoctypResult(&doc), 0);
    EXPECT_EQ(KelvaTitleDelOCRResult(&page), 0);
    EXPECT_EQ(cloneTitleResult(&title, &title), 0);
    EXPECT_EQ(KelvaTitleFinalize(), 0);
}

TEST(TitleLibraryLifecycle, FinalizeThenInitializeReleasesEverything) {
    // Run under the leak checker: every dictionary, format and result of a round is released.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(KelvaTitleInitialize(), 0);
        ASSERT_EQ(KelvaTitleInitialize(), 0); // a second initialisation replaces the extractor
        for (int language : {8, 1, 11}) {
            ASSERT_EQ(KelvaTitleSetLanguage(language, language), 0);
            Ocr ocr({L"御見積書", L"2023年4月15日", L"Quarterly Report 2023-04-15"});
            const Page a4(210, 297, Content::None);
            KELVATITLERES title{};
            ASSERT_EQ(KelvaTitleGetTitle(&ocr.page, const_cast<_KELVAIMG*>(&a4.image), &title), 0);
            ASSERT_NE(title.pRecognizedInfo, nullptr);
            // Attached after the title extraction, so only the judgement sees it. The blank A4
            // page fits no type and is answered with 999.
            ocr.page.extraData = attachedTitle({L"小計"}, {L"ご案内"});
            EXPECT_EQ(judge(&ocr.page, a4, 24).type, 999) << language;
            EXPECT_EQ(KelvaTitleDelResult(&title), 0);
            EXPECT_EQ(title.pRecognizedInfo, nullptr);
        }
        ASSERT_EQ(KelvaTitleFinalize(), 0);
        EXPECT_EQ(KelvaTitleFinalize(), 0);
    }
}

TEST_F(TitleLibrary, PageWithoutBlocksStillReportsTheImageTable) {
    ASSERT_EQ(KelvaTitleSetLanguage(1, 1), 0);
    _OcrPageResults empty{};
    const Page a4(210, 297, Content::None);
    KELVATITLERES title{};
    // A leftover count shows that the call resets the structure even when there is nothing to
    // extract.
    title.itemLineCount = 99;
    ASSERT_EQ(KelvaTitleGetTitle(&empty, const_cast<_KELVAIMG*>(&a4.image), &title), 0);
    EXPECT_EQ(title.itemLineCount, 0);
    EXPECT_EQ(title.titleCandidates[0], nullptr);
    ASSERT_NE(title.pRecognizedInfo, nullptr);
    const std::string info = title.pRecognizedInfo;
    const std::string head = "\n###KELVATITLE.DLL Recognized Infomation(start)###\n"
                             "###AnalyzeImageTable.csv (start)###\n,2480,3508,300,";
    const std::string tail =
        "\n###AnalyzeImageTable.csv (end)###\n###KELVATITLE.DLL Recognized Infomation (end)###\n";
    EXPECT_EQ(info.substr(0, head.size()), head);
    // Fatal because a shorter text would make the unsigned subtraction below wrap and substr
    // throw.
    ASSERT_GE(info.size(), tail.size());
    EXPECT_EQ(info.substr(info.size() - tail.size()), tail);
    EXPECT_EQ(KelvaTitleDelResult(&title), 0);

    // A page with text: the title and the date come back as candidates.
    ASSERT_EQ(KelvaTitleSetLanguage(8, 8), 0);
    Ocr ocr({L"御見積書", L"発行日 2023年4月15日"}, true);
    // The title line gets a box 150 high against 60 for the date line. The blocks point at these
    // same line objects, so a change made after construction is seen through the page.
    ocr.ocrLines[0].rect.bottom = ocr.ocrLines[0].rect.top + 150;
    ocr.ocrLines[0].rect.right = ocr.ocrLines[0].rect.left + 600;
    // Carries sizes but no pixels: at 1 bit per pixel a row takes 2480 / 8 = 310 bytes.
    _KELVAIMG layout{nullptr, 1, 0, 2480, 3508, 310, 310 * 3508, 300, 300, 0, 0, 2479, 3507};
    ocr.page.analyzeImage = &layout; // the image the layout was found on gives the page size
    ASSERT_EQ(KelvaTitleGetTitle(&ocr.page, nullptr, &title), 0);
    ASSERT_NE(title.dateCandidates[0], nullptr);
    // The shipped keyword dictionary marks the title line ("見積書$").
    ASSERT_EQ(title.itemLineCount, 2);
    EXPECT_EQ(title.arrayItemLineResults[0].keywordMatch, 100);
    EXPECT_EQ(title.arrayItemLineResults[0].keyword, 50);
    EXPECT_EQ(title.dateCandidates[0]->year, 2023);
    // The extractor's tables join the image table, in name order; texts are Base64 of UTF-8.
    const std::string tables = title.pRecognizedInfo;
    const size_t block = tables.find("###AnalyzeBlockTable.csv (start)###\n"),
                 chars = tables.find("###AnalyzeCharacterTable.csv (start)###\n"),
                 image = tables.find("###AnalyzeImageTable.csv (start)###\n"),
                 lines = tables.find("###AnalyzeLineTable.csv (start)###\n");
    // npos is the largest size_t, so once lines is known to be found, the chain block < chars <
    // image < lines proves that the other three tables were found too.
    ASSERT_NE(lines, std::string::npos);
    EXPECT_LT(block, chars);
    EXPECT_LT(chars, image);
    EXPECT_LT(image, lines);
    EXPECT_NE(tables.find(",\"5b6h6KaL56mN5pu4\","), std::string::npos); // the title line's text
    EXPECT_EQ(title.dateCandidates[0]->month, 4);
    EXPECT_EQ(title.dateCandidates[0]->day, 15);
    EXPECT_EQ(KelvaTitleDelResult(&title), 0);
}

TEST(TitleLibraryLog, EntryAndExitLinesAtLogMode2) {
    const std::string share = std::string(std::getenv("HOME")) + "/share";
    std::filesystem::create_directories(share + "/KELVATITLE");
    std::ofstream(share + "/KELVATITLE/KELVATITLE.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>COMMON</key><dict>"
           "<key>LogMode</key><integer>2</integer><key>LogMax</key><integer>3</integer></dict></dict></"
           "plist>\n";
    // Set before initialisation and removed only after finalising, so the whole round runs against
    // the settings file written above.
    setenv("QV_SHARE_DIR", share.c_str(), 1);
    ASSERT_EQ(KelvaTitleInitialize(), 0);
    ASSERT_EQ(KelvaTitleSetLanguage(1, 1), 0);
    _OcrPageResults empty{};
    KELVATITLERES title{};
    EXPECT_EQ(KelvaTitleGetTitle(&empty, nullptr, &title), 0);
    EXPECT_EQ(KelvaTitleDelResult(&title), 0);
    KELVADOCTYPRES doc{};
    EXPECT_EQ(KelvaTitleDelDoctypResult(&doc), 0);
    EXPECT_EQ(KelvaTitleFinalize(), 0);
    unsetenv("QV_SHARE_DIR");
    std::ifstream in(qv::paths::logsDir() + "/KELVATITLE/KELVATITLE.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The lines may stand in any order, but blanks count: the exit line of
    // KelvaTitleDelDoctypResult has two before its dash where the other exit lines have one.
    for (const char* line : {"Msg : in  - KelvaTitleGetTitle\n", "Msg : in  - getExtractionParams\n",
                             "Msg : Info - Skip Title(OCR result empty)\n",
                             "Msg : out - KelvaTitleGetTitle\n", "Msg : in  - setLanguage\n",
                             "Msg : out  - KelvaTitleDelDoctypResult\n", "Msg : out - KelvaTitleFinalize\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    std::filesystem::remove_all(share);
}

TEST_F(TitleLibrary, DocumentTypeResultCapacity) {
    ASSERT_EQ(KelvaTitleSetLanguage(1, 1), 0);
    const Page receipt(76, 250, Content::Lines);
    Judged j = judge(nullptr, receipt, 8, 1);
    EXPECT_EQ(j.type, 1);
    EXPECT_EQ(j.entries[0].type, 1);
    EXPECT_EQ(j.entries[0].score, 50);
    EXPECT_EQ(j.entries[1].type, -7);
    EXPECT_EQ(j.flag, 0);
    // With no room for entries the winner still comes back as the return value.
    j = judge(nullptr, receipt, 8, 0);
    EXPECT_EQ(j.type, 1);
    EXPECT_EQ(j.entries[0].type, -7);
    EXPECT_EQ(j.flag, 0); // written even with no room for entries
    // The capacity given is larger than the array of six, so the limit of five has to come from
    // the library itself.
    j = judge(nullptr, receipt, 8, 9);
    EXPECT_NE(j.entries[4].type, -7);
    EXPECT_EQ(j.entries[5].type, -7); // at most five entries
    // The one-sided judgement.
    KELVADOCTYPENTRY entries[5] = {};
    KELVADOCTYPRES doc{5, 0, entries, nullptr, 0, 0};
    EXPECT_EQ(KelvaTitleGetDoctyp(nullptr, const_cast<_KELVAIMG*>(&receipt.image), nullptr, &doc), 1);
    EXPECT_EQ(entries[0].score, 50);
}

TEST_F(TitleLibrary, KeywordChecksOverruleTheImages) {
    ASSERT_EQ(KelvaTitleSetLanguage(8, 8), 0);
    struct Case {
        const char* what;
        double w, h;
        Content content;
        int depth;
        std::vector<std::wstring> chars, texts;
        int type, flag, frontScore, marker;
    } cases[] = {
        // Scored a receipt and of card size: the keyword check runs, the expressions do not.
        {"receipt of card size", 55, 91, Content::Lines, 8, {L"ご案内"}, {L"領収書"}, 1, 0, 80, 0},
        // A landscape card with horizontal lines goes straight to the expressions; none matches, and the
        // type the expression check answers (the card's own) still sets the flag.
        {"card, lines across", 91, 55, Content::Lines, 24, {L"小計"}, {L"ご案内"}, 2, 1, 60, 0},
        // With vertical lines the keyword check runs first and finds a receipt word.
        {"card, lines down", 91, 55, Content::Columns, 24, {L"小計"}, {L"ご案内"}, 1, 0, 60, 1},
        // An expression in the fifth candidate turns a photo into a receipt.
        {"photo",
         89,
         127,
         Content::Block,
         24,
         {},
         {L"ご案内", L"写真", L"旅行", L"記念", L"領収書をお受け取りください"},
         1,
         1,
         60,
         1},
    };
    for (const Case& c : cases) {
        // The line "x" gives the page a block, without which the keyword step is skipped; the
        // words that decide come from the attached title.
        Ocr ocr({L"x"});
        ocr.page.extraData = attachedTitle(c.chars, c.texts);
        const Page page(c.w, c.h, c.content);
        const Judged j = judge(&ocr.page, page, c.depth);
        EXPECT_EQ(j.type, c.type) << c.what;
        EXPECT_EQ(j.flag, c.flag) << c.what;
        EXPECT_EQ(j.entries[0].type, c.type) << c.what;
        EXPECT_EQ(j.entries[0].score, c.frontScore) << c.what;
        EXPECT_EQ(j.entries[0].marker, c.marker) << c.what;
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(j.entries[i].marker, 0) << c.what;
    }
    // Without OCR blocks the keyword step is skipped.
    _OcrPageResults none{};
    const Page photo(89, 127, Content::Block);
    // Same size, content and depth as the photo case above, which became type 1 through its
    // expression; here the type from the image, 3, stands.
    EXPECT_EQ(judge(&none, photo, 24).type, 3);
}

namespace {

// The JIS X 0208 code of a character, as a Japanese bigram model stores it.
uint16_t jisOf(wchar_t c) {
    iconv_t cd = iconv_open("EUC-JP", "WCHAR_T");
    unsigned char out[4] = {};
    char* in = reinterpret_cast<char*>(&c);
    char* o = reinterpret_cast<char*>(out);
    size_t inLeft = sizeof(c), outLeft = sizeof(out);
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // EUC-JP holds a JIS X 0208 character in two bytes with their top bits set, and clearing those
    // bits gives the JIS code: あ is A4 A2 and becomes 0x2422. Characters outside that set must not
    // be passed in.
    return static_cast<uint16_t>(((out[0] & 0x7F) << 8) | (out[1] & 0x7F));
}

// A Japanese model that knows every adjacent pair of the texts, each with probability 1.
std::string modelKnowing(const std::vector<std::wstring>& texts) {
    // The map hands the first characters to the model in ascending code order. 御見積書 gives three of
    // them with one follower each; a text of a single character adds none.
    std::map<uint16_t, std::vector<kelvabigrm::ModelPair>> pairs;
    for (const std::wstring& t : texts)
        for (size_t i = 0; i + 1 < t.size(); ++i)
            pairs[jisOf(t[i])].push_back({jisOf(t[i + 1]), 0});
    std::vector<kelvabigrm::ModelFirst> firsts;
    for (auto& [code, list] : pairs)
        firsts.push_back({code, 0, list});
    return kelvabigrm::modelFileBytes(firsts);
}

} // namespace

// The bigram library beside the title library filters Japanese titles whose pairs the model does not
// know; without a model the filter is skipped.
TEST(TitleLibraryBigram, UnknownPairsRejectTheTitle) {
    // Asked before QV_SHARE_DIR changes, so it names the shipped folder. The link below then shows
    // the shipped settings and dictionaries inside the new share folder, beside a bigram folder
    // that the test controls.
    const std::string shipped = qv::paths::resourceDir("KELVATITLE");
    const std::string share = std::string(std::getenv("HOME")) + "/bigram-share";
    std::filesystem::create_directories(share + "/KELVABIGRM/DIC");
    std::filesystem::create_directory_symlink(shipped, share + "/KELVATITLE");
    const std::string model = share + "/KELVABIGRM/DIC/bigram41.bpr";
    setenv("QV_SHARE_DIR", share.c_str(), 1);
    struct Case {
        const char* what;
        const char* model; // null: no model file
        bool titled;
    } cases[] = {
        {"known pairs", "known", true},
        {"empty model", "empty", false},
        {"no model", nullptr, true},
    };
    for (const Case& c : cases) {
        // The case without a model writes nothing, so it depends on this removal of the previous
        // case's file.
        std::filesystem::remove(model);
        // The temporary stream closes at the end of the statement, so the model is complete on
        // disk before the library is initialised.
        if (c.model != nullptr)
            std::ofstream(model, std::ios::binary)
                << (std::string(c.model) == "known" ? modelKnowing({L"御見積書"})
                                                    : kelvabigrm::modelFileBytes({}));
        ASSERT_EQ(KelvaTitleInitialize(), 0);
        ASSERT_EQ(KelvaTitleSetLanguage(8, 8), 0);
        Ocr ocr({L"御見積書"}, true);
        ocr.ocrLines[0].rect.bottom = ocr.ocrLines[0].rect.top + 150;
        ocr.ocrLines[0].rect.right = ocr.ocrLines[0].rect.left + 600;
        _KELVAIMG layout{nullptr, 1, 0, 2480, 3508, 310, 310 * 3508, 300, 300, 0, 0, 2479, 3507};
        ocr.page.analyzeImage = &layout;
        KELVATITLERES title{};
        ASSERT_EQ(KelvaTitleGetTitle(&ocr.page, nullptr, &title), 0) << c.what;
        // With the empty model none of the title's pairs is known and the candidate is dropped,
        // yet the call itself still answers 0.
        EXPECT_EQ(title.titleCandidates[0] != nullptr, c.titled) << c.what;
        if (c.titled && title.titleCandidates[0] != nullptr)
            EXPECT_STREQ(title.titleCandidates[0]->pstrTitle, L"御見積書") << c.what;
        EXPECT_EQ(KelvaTitleDelResult(&title), 0);
        EXPECT_EQ(KelvaTitleFinalize(), 0);
    }
    unsetenv("QV_SHARE_DIR");
}
