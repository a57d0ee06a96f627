// The own engine through a scripted engine loader: binding, starting per language, page and area
// recognition, the conversion of its layout, and the fall-back to the outside engine.
#include "HubTestSupport.h"

#include "FakeLoader.h"
#include "Outside.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <future>
#include <thread>

using namespace ocrhub;

namespace {

OPQV_Status OutsideInit(const char*) {
    return OPQV_Status{0, 0, nullptr};
}

class OwnEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ocrhubtest::ResetWrapper();
        libraries().outside.fn[kInitEngine] = reinterpret_cast<void*>(&OutsideInit);
        Use(Fake());
    }
    virtual std::string Fake() const { return "libocrloader.so"; }
    void TearDown() override {
        ocrhubtest::ResetWrapper();
        libraries().outside = OutsideRuntime{};
        if (module != nullptr) dlclose(module);
    }
    // Places a fake loader in the library folder and reaches its script.
    void Use(const std::string& fake) {
        folder.add(fake);
        module = dlopen((std::string(OCRHUB_TEST_FAKES) + "/" + fake).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        script = reinterpret_cast<FakeLoaderAccess>(dlsym(module, "fakeLoader"))();
        *script = FakeLoaderScript{};
    }
    static void Set(std::initializer_list<int32_t> ids) {
        ASSERT_EQ(wrpSetLanguage(int32_t(ids.size()), ids.begin(), 0), WRP_OK);
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> c;
        c.swap(script->calls);
        return c;
    }
    ocrhubtest::LibraryFolder folder;
    void* module = nullptr;
    FakeLoaderScript* script = nullptr;
};

// A white image of the given depth with its own pixels.
struct Image {
    Image(int32_t width, int32_t height, int32_t depth, int32_t dpi) {
        img.nDepth = depth;
        img.nWidth = width;
        img.nHeight = height;
        img.nLineBytes = depth == 1 ? MonoBytesPerLine(width) : (width * depth / 8 + 3) / 4 * 4;
        img.nImageSize = img.nLineBytes * height;
        img.nXReso = img.nYReso = dpi;
        img.nEndX = width - 1;
        img.nEndY = height - 1;
        pixels.assign(size_t(img.nImageSize), depth == 1 ? 0 : 255);
        img.pData = pixels.data();
    }
    std::vector<uint8_t> pixels;
    _KELVAIMG img{};
};

FakeChar C(uint16_t code, uint16_t l, uint16_t t, uint16_t r, uint16_t b, int32_t confidence = 80) {
    FakeChar c{};
    c.code = code;
    c.rect[0] = l, c.rect[1] = t, c.rect[2] = r, c.rect[3] = b;
    c.confidence = confidence;
    return c;
}

FakeChar End() {
    return C(10, 0, 0, 0, 0);
}

FakeDomain Domain(std::vector<FakeChar> chars, bool vertical = false, int32_t kind = 0) {
    FakeDomain d;
    d.kind = kind;
    d.vertical = vertical;
    d.rect[0] = 10, d.rect[1] = 20, d.rect[2] = 500, d.rect[3] = 80;
    d.chars = std::move(chars);
    return d;
}

struct PageGuard {
    _OcrPageResults page{};
    ~PageGuard() { wrpDelResLayout(&page); }
};

} // namespace

TEST_F(OwnEngine, EachLanguageStartsTheEngineOnceAndOnlyJapaneseConnectsThePlugIn) {
    Set({8, 1});
    EXPECT_EQ(g_recogEngineID, kEngineOwn);
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"ExitInstance", "InitInstance 1041", "InitExtOcr TNOCR"}));
    Set({8});
    EXPECT_TRUE(TakeCalls().empty()); // the same language: nothing to do
    Set({11});
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"EndExtOcr", "ExitInstance", "InitInstance 1042"}));
    const int32_t chinese[] = {10};
    ASSERT_EQ(wrpSetLanguageforPDFExport(1, chinese, 0), WRP_OK);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ExitInstance", "InitInstance 2052"}));
    EXPECT_EQ(wrpFinalize(), 0);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ExitInstance"}));
}

// Latin words in a Japanese line: a capital read where the word's small letter stands (at x-height,
// or under the hook of an f) becomes the small letter among its candidates, a y when it reaches below
// the baseline; a capital as tall as the word's capitals stays, and so does one without its small
// letter among the candidates. A bracket standing on the baseline before a word is its l, a sign as
// tall as the letters at its end its letter, a j on the baseline an i. A stroke that ends at x-height
// is an i without its dot; a tall one first before a consonant or among capitals an I; an i and a
// dot under an f's hook an r; a descender letter on the baseline before katakana the katakana.
TEST_F(OwnEngine, SmallLettersOfLatinWordsInAJapaneseLine) {
    Set({8});
    // Capitals and ascenders from row 20, x-height from 30, the baseline at 50, descenders to 58.
    const auto word = [](std::vector<std::pair<char, int>> letters, uint16_t alternative = 0) {
        std::vector<FakeChar> chars{C(0x93FA, 0, 20, 30, 50)};
        uint16_t x = 40;
        for (auto [letter, top] : letters) {
            const bool descender = letter == 'p' || letter == 'g' || top < 0;
            FakeChar c =
                C(uint16_t(letter), x, uint16_t(top < 0 ? -top : top), uint16_t(x + 12), descender ? 58 : 50);
            if (std::isupper(letter) || std::strchr("[{jbv", letter) != nullptr) c.alternative = alternative;
            chars.push_back(c);
            x += 14;
        }
        chars.push_back(End());
        return chars;
    };
    const struct {
        std::vector<FakeChar> chars;
        const wchar_t* text;
    } cases[] = {
        {word({{'f', 20}, {'O', 21}, {'r', 30}, {'m', 30}}, 'o'), L"日form"},
        {word({{'l', 20}, {'i', 22}, {'k', 20}, {'e', 30}, {'l', 20}, {'V', -30}}, 'y'), L"日likely"},
        {word({{'h', 20}, {'a', 30}, {'V', 30}, {'e', 30}}, 'v'), L"日have"},
        {word({{'A', 20}, {'p', 30}, {'p', 30}, {'S', 20}, {'t', 24}, {'r', 30}, {'e', 30}, {'a', 30}}, 's'),
         L"日AppStrea"},
        {word({{'s', 30}, {'O', 30}, {'n', 30}}, '0'), L"日sOn"},
        // A word's first l read as a bracket, and a bracket that reaches below the baseline.
        {word({{'[', 20}, {'o', 30}, {'n', 30}, {'g', -30}}, 'l'), L"日long"},
        {word({{'[', -18}, {'o', 30}, {'n', 30}}, 'l'), L"日[on"},
        // A sign as tall as the letters at a word's end is its letter; a small one stays.
        {word({{'u', 30}, {'s', 30}, {'e', 30}, {'f', 20}, {'u', 30}, {'{', 20}}, 'l'), L"日useful"},
        {word({{'u', 30}, {'s', 30}, {'e', 30}, {'f', 20}, {'u', 30}, {'{', 45}}, 'l'), L"日usefu{"},
        // A j that does not reach below the baseline is an i; an o under an f's hook read as b.
        {word({{'v', 30}, {'e', 30}, {'r', 30}, {'s', 30}, {'j', 22}, {'o', 30}, {'n', 30}}, 'i'),
         L"日version"},
        {word({{'f', 20}, {'b', 21}, {'r', 30}}, 'o'), L"日for"},
        // An i whose dot is lost, read as l inside a word and as 1 first in it; a tall l stays.
        {word({{'v', 30}, {'e', 30}, {'r', 30}, {'s', 30}, {'l', 30}, {'o', 30}, {'n', 30}}), L"日version"},
        {word({{'1', 30}, {'m', 30}, {'a', 30}, {'g', 30}, {'e', 30}, {'s', 30}}), L"日images"},
        {word({{'o', 30}, {'l', 20}, {'d', 20}}), L"日old"},
        // A tall stroke first before a consonant, or among capitals, is an I; before a vowel an l.
        {word({{'l', 20}, {'n', 30}, {'v', 30}, {'a', 30}, {'l', 20}, {'i', 22}, {'d', 20}}), L"日Invalid"},
        {word({{'\'', 20}, {'n', 30}, {'s', 30}, {'t', 24}, {'a', 30}, {'l', 20}, {'l', 20}}), L"日Install"},
        {word({{'l', 20}, {'e', 30}, {'t', 24}}), L"日let"},
        {word({{'N', 20}, {'l', 20}, {'S', 20}}), L"日NIS"},
        // A tall 1 among small letters is their l; an ordinal's stays.
        {word({{'1', 20}, {'i', 22}, {'k', 20}, {'e', 30}}), L"日like"},
        {word({{'A', 20}, {'1', 20}, {'s', 30}, {'o', 30}}), L"日Also"},
        {word({{'1', 20}, {'s', 30}, {'t', 24}}), L"日1st"},
        // A bracket among capitals, as tall as they are, is their I.
        {word({{'N', 20}, {']', 20}, {'S', 20}}), L"日NIS"},
        // A v that reaches below the baseline is its y.
        {word({{'s', 30}, {'a', 30}, {'v', -30}}, 'y'), L"日say"},
        // A v cut into an x and a kana no between letters.
        {{C(0x93FA, 0, 20, 30, 50), C('h', 40, 20, 52, 50), C('a', 54, 30, 66, 50), C('x', 68, 30, 74, 50),
          C(0x836D, 75, 30, 81, 50), C('e', 83, 30, 95, 50), End()},
         L"日have"},
        // A model number's capitals and digit, and a slash taller than the letters, stay.
        {{C(0x93FA, 0, 20, 30, 50), C('R', 40, 20, 52, 50), C('N', 54, 20, 66, 50), C('7', 68, 20, 78, 50),
          C('S', 80, 20, 92, 50), End()},
         L"日RN7S"},
        {{C(0x93FA, 0, 20, 30, 50), C('a', 40, 30, 52, 50), C('x', 54, 30, 66, 50), C('/', 68, 18, 74, 56),
          C('m', 76, 30, 94, 50), C('n', 96, 30, 108, 50), End()},
         L"日ax/mn"},
        // An r under an f's hook read as an i and a dot at x-height.
        {{C(0x93FA, 0, 20, 30, 50), C('f', 40, 20, 52, 50), C('i', 53, 20, 60, 50), C(0x8144, 61, 30, 66, 34),
          C('o', 68, 30, 80, 50), C('m', 82, 30, 100, 50), End()},
         L"日from"},
        // A p as wide as a kana, on the baseline, before katakana: its katakana candidate (ロ).
        {[] {
             FakeChar p = C('p', 68, 24, 94, 50);
             p.alternative = 0x838D;
             return std::vector<FakeChar>{C(0x93FA, 0, 20, 30, 50),    C('t', 40, 24, 52, 50),
                                          C('o', 54, 30, 66, 50),      p,
                                          C(0x8350, 100, 20, 130, 50), End()};
         }(),
         L"日toロケ"},
    };
    for (const auto& c : cases) {
        FakePage page;
        page.domains.push_back(Domain(c.chars));
        script->pages = {page};
        Image image(800, 600, 24, 300);
        PageGuard out;
        ASSERT_EQ(wrpGetAllText(&image.img, 0, &out.page, nullptr), WRP_OK);
        ASSERT_EQ(out.page.blockCount, 1u);
        ASSERT_EQ(out.page.arrayBlockResults[0].lineCount, 1);
        const _OcrLineResults& l = out.page.arrayBlockResults[0].arrayLineResults[0];
        ASSERT_NE(l.text, nullptr);
        EXPECT_EQ(std::wstring(l.text), c.text);
        ASSERT_EQ(size_t(l.charCount), std::wcslen(c.text));
        for (int32_t i = 0; i < l.charCount; ++i)
            EXPECT_EQ(l.arrayCharResults[i].code, int32_t(c.text[i])) << i;
    }
}

// A sheet's two sides are read on two threads: each page is read in its own thread's language, even
// when the other thread started the engine in another one after it.
TEST_F(OwnEngine, EachThreadReadsInItsOwnLanguage) {
    FakePage page;
    page.domains.push_back(Domain({C(0x41, 10, 20, 40, 70), End()}));
    script->pages = {page};
    Image image(800, 600, 24, 300);
    std::promise<void> koreanSet, japaneseSet;
    int32_t koreanRead = -1, koreanLanguage = -1;
    std::thread korean([&] {
        const int32_t ids[] = {11};
        koreanRead = wrpSetLanguage(1, ids, 0);
        koreanSet.set_value();
        japaneseSet.get_future().wait();
        PageGuard out;
        if (koreanRead == WRP_OK) koreanRead = wrpGetAllText(&image.img, 0, &out.page, nullptr);
        koreanLanguage = out.page.language;
    });
    koreanSet.get_future().wait();
    Set({8});
    japaneseSet.set_value();
    korean.join();
    EXPECT_EQ(koreanRead, WRP_OK);
    EXPECT_EQ(koreanLanguage, 11);
    PageGuard out;
    ASSERT_EQ(wrpGetAllText(&image.img, 0, &out.page, nullptr), WRP_OK);
    EXPECT_EQ(out.page.language, 8);
    const std::vector<std::string> calls = TakeCalls();
    const auto starts = std::count_if(calls.begin(), calls.end(),
                                      [](const std::string& c) { return c.starts_with("InitInstance"); });
    EXPECT_EQ(starts, 4) << "Korean, Japanese, Korean again for its page, Japanese again for this one";
}

TEST_F(OwnEngine, AnEngineThatCannotStartLeavesItsLanguagesToTheOutsideEngine) {
    script->initCode = 0x20006; // no dictionaries
    ocrhubtest::LogCapture log;
    Set({9});
    EXPECT_EQ(g_recogEngineID, kEngineOutside);
    EXPECT_TRUE(log.contains("error  - InitInstance (TNOCR)"));
    EXPECT_TRUE(OutsideEngineInitialised());
    script->calls.clear();
    Set({9}); // tried again, as the start never succeeded
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ExitInstance", "InitInstance 1028"}));
    script->initCode = 0;
    Set({9});
    EXPECT_EQ(g_recogEngineID, kEngineOwn);
}

class IncompleteLoader : public OwnEngine {
protected:
    std::string Fake() const override { return "incomplete-loader/libocrloader.so"; }
};

TEST_F(IncompleteLoader, IsMissingAndItsLanguagesGoToTheOutsideEngine) {
    ocrhubtest::LogCapture log;
    EXPECT_EQ(checkTNOCRModule(), WRP_ERR_OWN_LOADER);
    EXPECT_TRUE(log.contains("OCRHub:LoadLibrary:ocrloader_ExtractTextPara Error. failed"));
    Set({8});
    EXPECT_EQ(g_recogEngineID, kEngineOutside);
    EXPECT_TRUE(script->calls.empty());
}

TEST_F(OwnEngine, APageBecomesBlocksOfDecodedLines) {
    Set({8});
    FakePage page;
    // 日本, a space, A, line end; then a table, a domain without a line end, and one of line ends only.
    page.domains.push_back(Domain({C(0x93FA, 10, 20, 50, 70, 90), C(0x967B, 60, 20, 100, 70, 70),
                                   C(0x20, 105, 20, 115, 70), C(0x41, 120, 25, 150, 72), End()}));
    page.domains.push_back(Domain({C(0x41, 10, 100, 40, 140), End()}, false, 1));
    page.domains.push_back(Domain({C(0x41, 10, 100, 40, 140)}));
    page.domains.push_back(Domain({End(), End()}));
    script->pages = {page};
    Image image(800, 600, 24, 300);
    PageGuard out;
    ASSERT_EQ(wrpGetAllText(&image.img, 0, &out.page, nullptr), WRP_OK);
    EXPECT_EQ(script->layoutsOut, 0);
    EXPECT_EQ(out.page.engineKind, 1);
    EXPECT_EQ(out.page.language, 8);
    EXPECT_EQ(out.page.rect.right, 799);
    EXPECT_EQ(out.page.rect.bottom, 599);
    ASSERT_EQ(out.page.blockCount, 1u);
    const _OcrBlockResults& b = out.page.arrayBlockResults[0];
    EXPECT_EQ(b.direction, 0);
    EXPECT_EQ(b.rect.left, 10);
    ASSERT_EQ(b.lineCount, 1);
    const _OcrLineResults& l = b.arrayLineResults[0];
    ASSERT_NE(l.text, nullptr);
    EXPECT_EQ(std::wstring(l.text), L"日本 A");
    ASSERT_EQ(l.charCount, 4);
    EXPECT_EQ(l.rect.left, 10);
    EXPECT_EQ(l.rect.right, 150);
    EXPECT_EQ(l.rect.bottom, 72);
    EXPECT_EQ(l.arrayCharResults[0].code, int32_t(L'日'));
    EXPECT_EQ(l.arrayCharResults[0].candidates[1], 0);
    EXPECT_EQ(l.arrayCharResults[1].candidateScores[0], 10);
    EXPECT_EQ(l.arrayCharResults[3].baseline, 72);
    EXPECT_EQ(l.arrayCharResults[3].kind, 4);
    EXPECT_EQ(l.arrayCharResults[3].inText, 1);
    EXPECT_EQ(l.confidence, 80.0); // the integer mean of 90, 70, 80, 80
    ASSERT_NE(out.page.analyzeImage, nullptr);
    EXPECT_EQ(out.page.analyzeImage->nDepth, 1);
}

// Japanese text has no spaces between its characters: a gap the engine reads between two of them
// (two spaces here) is left out, one before a Latin letter is kept.
TEST_F(OwnEngine, NoSpaceBetweenTwoJapaneseCharacters) {
    Set({8});
    FakePage page;
    page.domains.push_back(
        Domain({C(0x93FA, 10, 20, 50, 70), C(0x20, 52, 20, 56, 70), C(0x20, 57, 20, 59, 70),
                C(0x967B, 60, 20, 100, 70), C(0x20, 105, 20, 115, 70), C(0x41, 120, 25, 150, 72), End()}));
    script->pages = {page};
    Image image(800, 600, 24, 300);
    PageGuard out;
    ASSERT_EQ(wrpGetAllText(&image.img, 0, &out.page, nullptr), WRP_OK);
    ASSERT_EQ(out.page.blockCount, 1u);
    ASSERT_EQ(out.page.arrayBlockResults[0].lineCount, 1);
    const _OcrLineResults& l = out.page.arrayBlockResults[0].arrayLineResults[0];
    ASSERT_NE(l.text, nullptr);
    EXPECT_EQ(std::wstring(l.text), L"日本 A");
    EXPECT_EQ(l.charCount, 4);
}

TEST_F(OwnEngine, A600DpiMonoPageIsReadAsGreyAtHalfSizeAndItsCoordinatesDoubled) {
    Set({8});
    FakePage page;
    page.domains.push_back(Domain({C(0x41, 10, 20, 40, 70), End()}, true));
    script->pages = {page};
    Image image(800, 600, 1, 600);
    PageGuard out;
    ASSERT_EQ(wrpGetAllText(&image.img, 0, &out.page, nullptr), WRP_OK);
    EXPECT_EQ(layout::Read<uint16_t>(script->lastBitmap, 14), 8); // bits per pixel
    EXPECT_EQ(layout::Read<int32_t>(script->lastBitmap, 4), 400); // width
    ASSERT_EQ(out.page.blockCount, 1u);
    EXPECT_EQ(out.page.arrayBlockResults[0].direction, 2);
    const _OcrCharResults& c = out.page.arrayBlockResults[0].arrayLineResults[0].arrayCharResults[0];
    EXPECT_EQ(c.rect.left, 20);
    EXPECT_EQ(c.rect.bottom, 140);
    EXPECT_EQ(c.baseline, 20); // vertical text: the line's left edge
}

TEST_F(OwnEngine, EngineAnswersAndOverlongLines) {
    Set({8});
    Image image(200, 100, 8, 300);
    script->pageAnswer = 0x30008; // nothing found
    PageGuard out;
    out.page.resolution = 123;
    EXPECT_EQ(wrpGetAllText(&image.img, 0, &out.page, nullptr), WRP_OK);
    EXPECT_EQ(out.page.resolution, 123);
    script->pageAnswer = 0x30003;
    EXPECT_EQ(wrpGetAllText(&image.img, 0, &out.page, nullptr), WRP_ERR_OWN_ENGINE);

    // 130 double-byte characters on one line: the line ends once it holds more than 250 bytes.
    script->pageAnswer = 0;
    std::vector<FakeChar> chars;
    for (uint16_t i = 0; i < 130; ++i)
        chars.push_back(C(0x93FA, uint16_t(i), 10, uint16_t(i + 1), 30));
    chars.push_back(End());
    FakePage page;
    page.domains.push_back(Domain(chars));
    script->pages = {page};
    ocrhubtest::LogCapture log;
    PageGuard longLine;
    ASSERT_EQ(wrpGetAllText(&image.img, 0, &longLine.page, nullptr), WRP_OK);
    ASSERT_EQ(longLine.page.blockCount, 1u);
    EXPECT_EQ(longLine.page.arrayBlockResults[0].lineCount, 1);
    EXPECT_EQ(longLine.page.arrayBlockResults[0].arrayLineResults[0].charCount, 126);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), " Warning:  Over 250 character in one-line"), 4);
}

TEST_F(OwnEngine, AnAreaIsReadWithCharactersPlacedOnThePage) {
    Set({8});
    OcrLoaderChar a{}, control{}, b{};
    a.cand[0] = {0x41, 5};
    a.cand[1] = {0x42, 9};
    a.cand[2] = {10, 0};
    a.confidence = 70;
    a.rect = {0, 0, 20, 40};
    control.cand[0] = {10, 0};
    b.cand[0] = {0x93FA, 3};
    b.cand[1] = {0xFFFF, 0};
    b.rect = {30, 0, 60, 40};
    script->areaChars = {a, control, b};
    Image image(800, 600, 24, 300);
    _OcrLineResults line{};
    line.rect = {100, 200, 400, 260};
    ASSERT_EQ(wrpGetText(&image.img, 0, &line), WRP_OK);
    EXPECT_EQ(script->lastArea.left, 100);
    EXPECT_EQ(script->lastArea.bottom, 260);
    ASSERT_EQ(line.charCount, 2);
    EXPECT_EQ(line.arrayCharResults[0].rect.left, 100);
    EXPECT_EQ(line.arrayCharResults[1].rect.left, 130);
    EXPECT_EQ(line.arrayCharResults[1].rect.bottom, 240);
    EXPECT_EQ(line.arrayCharResults[0].candidates[1], int32_t('B'));
    EXPECT_EQ(line.arrayCharResults[0].candidates[2], 0);
    EXPECT_EQ(line.arrayCharResults[0].candidateScores[1], 9);
    EXPECT_EQ(line.fontsize, 288); // 60 px at 300 dpi
    ASSERT_NE(line.text, nullptr);
    EXPECT_EQ(std::wstring(line.text), L"A日");
    EXPECT_EQ(line.confidence, 0.0);
    wrpDelResText(&line);
}

TEST_F(OwnEngine, ALongPageIsReadInTwoPiecesAndMerged) {
    Set({8});
    // 24,501 rows at 300 dpi reach 32,668 at 400 dpi: cut at row 12,250.
    Image image(64, 24501, 1, 300);
    FakePage top, bottom;
    top.domains.push_back(Domain({C(0x41, 10, 100, 40, 140), C(0x42, 45, 100, 60, 140), End()}));
    bottom.domains.push_back(Domain({C(0x43, 10, 500, 40, 540), End()}));
    script->pages = {top, bottom};
    PageGuard out;
    ASSERT_EQ(wrpGetAllText(&image.img, 0, &out.page, nullptr), WRP_OK);
    EXPECT_EQ(script->pageCalls, 2u);
    EXPECT_EQ(layout::Read<int32_t>(script->lastBitmap, 8), 24501 - 12250); // the bottom piece's rows
    ASSERT_EQ(out.page.blockCount, 2u);
    EXPECT_EQ(out.page.rect.bottom, 24500);
    const _OcrLineResults& second = out.page.arrayBlockResults[1].arrayLineResults[0];
    EXPECT_EQ(second.rect.top, 12750);
    EXPECT_EQ(second.arrayCharResults[0].rect.top, 12750);
    ASSERT_NE(second.text, nullptr);
    EXPECT_EQ(std::wstring(second.text), L"C");
    EXPECT_EQ(std::wstring(out.page.arrayBlockResults[0].arrayLineResults[0].text), L"AB");
    ASSERT_NE(out.page.analyzeImage, nullptr);
    EXPECT_EQ(out.page.analyzeImage->nHeight, 24501);
}

TEST_F(OwnEngine, AWidePageIsReadInTwoPiecesWithOneAnalysedImage) {
    Set({8});
    // 24,501 columns at 300 dpi: cut at column 12,248 (half, down to a multiple of 8).
    Image image(24501, 64, 1, 300);
    FakePage left, right;
    left.domains.push_back(Domain({C(0x41, 100, 10, 140, 40), End()}));
    right.domains.push_back(Domain({C(0x42, 5000, 10, 5040, 40), End()}));
    script->pages = {left, right};
    PageGuard out;
    ASSERT_EQ(wrpGetAllText(&image.img, 0, &out.page, nullptr), WRP_OK);
    EXPECT_EQ(script->pageCalls, 2u);
    EXPECT_EQ(layout::Read<int32_t>(script->lastBitmap, 4), 24501 - 12248); // the right piece's columns
    ASSERT_EQ(out.page.blockCount, 2u);
    EXPECT_EQ(out.page.arrayBlockResults[1].arrayLineResults[0].arrayCharResults[0].rect.left, 17248);
    EXPECT_EQ(std::wstring(out.page.arrayBlockResults[1].arrayLineResults[0].text), L"B");
    EXPECT_EQ(out.page.rect.right, 24500);
    ASSERT_NE(out.page.analyzeImage, nullptr);
    EXPECT_EQ(out.page.analyzeImage->nWidth, 24501);
    EXPECT_EQ(out.page.analyzeImage->nHeight, 64);
}

TEST_F(OwnEngine, TheTitleLayoutHasOneBlockPerLine) {
    Set({8});
    FakePage page;
    for (uint16_t d = 0; d < 3; ++d)
        page.domains.push_back(
            Domain({C(0x41, 10, uint16_t(100 * d), 40, uint16_t(100 * d + 30)), End(),
                    C(0x42, 10, uint16_t(100 * d + 50), 40, uint16_t(100 * d + 80)), End()}));
    script->pages = {page};
    Image image(800, 600, 8, 300);
    PageGuard title, full;
    ASSERT_EQ(wrpGetLayoutAndAllText(&image.img, 0, &title.page, &full.page), WRP_OK);
    ASSERT_EQ(full.page.blockCount, 3u);
    ASSERT_EQ(title.page.blockCount, 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        const _OcrBlockResults& b = title.page.arrayBlockResults[i];
        ASSERT_EQ(b.lineCount, 1);
        EXPECT_EQ(b.rect.top, b.arrayLineResults[0].rect.top);
        EXPECT_EQ(std::wstring(b.arrayLineResults[0].text), i % 2 == 0 ? L"A" : L"B");
    }
    EXPECT_EQ(title.page.engineKind, 1);
}
