// Our outside runtime over Tesseract, on generated English pages at 300 dpi, directly and through the
// wrapper.
#include "HubTestSupport.h"

#include "ocrhub/OutsideRuntime.h"
#include "qv/pagegen/PageGen.h"
#include "qv/pagegen/ScanPage.h"
#include "qv/testing/WaitUntil.h"

#include <dlfcn.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <barrier>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

using namespace ocrhub;

namespace {

struct Runtime {
    void* handle = dlopen(OPQV_LIB, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    template <typename F> F get(const char* name) const { return reinterpret_cast<F>(dlsym(handle, name)); }
};
const Runtime& runtime() {
    static Runtime r;
    return r;
}

const qv::pagegen::Page& EnglishPage() {
    static const qv::pagegen::Page page = [] {
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 2100;
        layout.heightPx = 760;
        layout.fontPt = 11;
        layout.lineCount = 5;
        layout.seed = 41;
        std::string error;
        auto p = qv::pagegen::render(layout, &error);
        EXPECT_TRUE(p.has_value()) << error;
        return *p;
    }();
    return page;
}

std::wstring Truth(const qv::pagegen::Page& page) {
    std::wstring out;
    for (const auto& l : page.lines) {
        for (unsigned char c : l.text)
            out += wchar_t(c); // the Latin pages are ASCII
        out += L'\n';
    }
    return out;
}

size_t Distance(const std::wstring& a, const std::wstring& b) {
    std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        prev[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

// The page in one of the four forms the wrapper is given.
struct Form {
    const char* name;
    std::vector<uint8_t> pixels;
    _KELVAIMG image{};
};

std::vector<Form> Forms(const qv::pagegen::Page& page) {
    const int w = page.width, h = page.height;
    std::vector<Form> forms;
    for (const char* name : {"RGB", "BGR", "8-bit", "1-bit"}) {
        Form f{name, {}, {}};
        int depth = 24, row = (w * 3 + 3) / 4 * 4;
        if (std::string(name) == "8-bit") depth = 8, row = (w + 3) / 4 * 4;
        if (std::string(name) == "1-bit") {
            depth = 1;
            f.pixels = page.bits(&row);
        } else {
            f.pixels.assign(size_t(row) * h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t g = page.grey[size_t(y) * w + x];
                    if (depth == 8) {
                        f.pixels[size_t(y) * row + x] = g;
                    } else {
                        // A faint tint, so that the colour order matters: red paper ink in RGB order.
                        uint8_t* p = &f.pixels[size_t(y) * row + size_t(x) * 3];
                        const bool bgr = std::string(name) == "BGR";
                        p[bgr ? 2 : 0] = g;
                        p[1] = uint8_t(g * 9 / 10);
                        p[bgr ? 0 : 2] = uint8_t(g * 8 / 10);
                    }
                }
        }
        f.image = _KELVAIMG{nullptr,
                            depth,
                            std::string(name) == "BGR" ? 1 : 0,
                            w,
                            h,
                            row,
                            int32_t(size_t(row) * h),
                            300,
                            300,
                            0,
                            0,
                            w - 1,
                            h - 1};
        forms.push_back(std::move(f));
    }
    for (Form& f : forms)
        f.image.pData = f.pixels.data();
    return forms;
}

std::wstring Text(const _COCROutput& out) {
    std::wstring text;
    for (int32_t z = 0; z < out.zoneCount; ++z)
        for (int32_t l = 0; l < out.zones[z].lineCount; ++l) {
            text += out.zones[z].lines[l].text;
            text += L'\n';
        }
    return text;
}

TEST(Opqv, EnglishPagesReadAlikeInEveryFormWithinTwoPercent) {
    ASSERT_NE(runtime().handle, nullptr) << dlerror();
    auto init = runtime().get<OPQV_InitEngine_t>("OPQV_InitEngine");
    auto recognise = runtime().get<OPQV_RecognizePage_t>("OPQV_RecognizePage");
    auto freeOutput = runtime().get<OPQV_FreeOCROutput_t>("OPQV_FreeOCROutput");
    auto freeImage = runtime().get<OPQV_FreeImage_t>("OPQV_FreeImage");
    ASSERT_TRUE(init && recognise && freeOutput && freeImage);
    ASSERT_EQ(init("").code, 0);
    const auto& page = EnglishPage();
    const std::wstring truth = Truth(page);
    std::vector<std::wstring> texts;
    const int32_t english[] = {0};
    for (Form& f : Forms(page)) {
        SCOPED_TRACE(f.name);
        _COCROutput out{};
        _KELVAIMG back{};
        const OPQV_Status s = recognise(&f.image, english, 1, 4, nullptr, nullptr, 0, &out, &back);
        ASSERT_EQ(s.code, 0);
        EXPECT_EQ(back.nWidth, page.width);
        const std::wstring text = Text(out);
        EXPECT_LE(double(Distance(text, truth)), 0.02 * double(truth.size())) << WideToUtf8Text(text.c_str());
        texts.push_back(text);
        for (int32_t z = 0; z < out.zoneCount; ++z)
            for (int32_t l = 0; l < out.zones[z].lineCount; ++l) {
                const _COCRLine& line = out.zones[z].lines[l];
                EXPECT_EQ(size_t(line.charCount), std::wcslen(line.text));
                EXPECT_LE(line.charCount, 256);
                EXPECT_GE(line.rect.left, 0);
                EXPECT_GE(line.rect.top, 0);
                EXPECT_LE(line.rect.right, page.width);
                EXPECT_LE(line.rect.bottom, page.height);
                for (int32_t k = 0; k < line.charCount; ++k) {
                    EXPECT_EQ(line.chars[k].candidates[0], line.text[k]);
                    EXPECT_GE(line.chars[k].confidence, 0);
                    EXPECT_LE(line.chars[k].confidence, 100);
                }
                // Words are parted by space characters of their own.
                if (const wchar_t* space = std::wcschr(line.text, L' '); space != nullptr) {
                    EXPECT_EQ(line.chars[space - line.text].candidates[0], L' ');
                }
            }
        freeOutput(&out);
        freeImage(&back);
    }
    ASSERT_EQ(texts.size(), 4u);
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], texts[0]) << i;

    // A language without installed data fails; a record that does not describe its pixels too.
    const int32_t italian[] = {13};
    _COCROutput out{};
    _KELVAIMG back{};
    auto forms = Forms(page);
    if (std::getenv("TESSDATA_PREFIX") == nullptr &&
        !std::filesystem::exists("/usr/share/tesseract-ocr/5/tessdata/ita.traineddata")) {
        EXPECT_NE(recognise(&forms[2].image, italian, 1, 4, nullptr, nullptr, 0, &out, &back).code, 0);
    }
    _KELVAIMG broken = forms[2].image;
    broken.nImageSize = 10;
    EXPECT_NE(recognise(&broken, english, 1, 4, nullptr, nullptr, 0, &out, &back).code, 0);
}

// UTF-8 to code points, without the spaces and line breaks the recognition may place differently.
std::wstring CodePoints(const std::string& utf8) {
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3F);
        i += size_t(n);
        if (cp != ' ' && cp != '\n' && cp != 0x3000) out += wchar_t(cp);
    }
    return out;
}

// The share of the truth's characters found in order in the text.
double FoundInOrder(const std::wstring& truth, const std::wstring& text) {
    std::vector<size_t> prev(text.size() + 1, 0), cur(text.size() + 1, 0);
    for (size_t i = 1; i <= truth.size(); ++i) {
        for (size_t j = 1; j <= text.size(); ++j)
            cur[j] = truth[i - 1] == text[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
        std::swap(prev, cur);
    }
    return truth.empty() ? 1.0 : double(prev[text.size()]) / double(truth.size());
}

// The wrapper over our runtime, from a library folder of the test's own.
void StartWrapper(ocrhubtest::LibraryFolder& folder) {
    ocrhubtest::ResetWrapper();
    ASSERT_EQ(::symlink(OCRHANDLER_LIB, (folder.path + "/libQvSvcOCRHandler.so").c_str()), 0);
    ASSERT_EQ(::symlink(OPQV_LIB, (folder.path + "/libOPQV.so").c_str()), 0);
    folder.add("libbillfields.so");
    // The handler finds its base package beside the real library.
    const std::string lib = std::filesystem::path(OCRHANDLER_LIB).parent_path();
    ASSERT_EQ(::symlink((lib + "/PlugIns").c_str(), (folder.path + "/PlugIns").c_str()), 0);
    ASSERT_EQ(wrpInitialize(), WRP_OK);
}

// Through the wrapper, which hands Japanese to the outside runtime while the own engine is missing:
// rows and columns are read, every line has its place on the page, and a block of columns is marked
// vertical, so that the text layer sets it down the page.
// What a page reads as, in full: every zone's box, and every line's box, text and character boxes.
std::wstring Everything(const _COCROutput& out) {
    std::wstring all;
    auto box = [&](const _OcrRect& r) {
        all += std::to_wstring(r.left) + L',' + std::to_wstring(r.top) + L',' + std::to_wstring(r.right) +
               L',' + std::to_wstring(r.bottom) + L' ';
    };
    for (int32_t z = 0; z < out.zoneCount; ++z) {
        all += L"zone ";
        box(out.zones[z].rect);
        for (int32_t l = 0; l < out.zones[z].lineCount; ++l) {
            const _COCRLine& line = out.zones[z].lines[l];
            all += L"\nline ";
            box(line.rect);
            all += line.text;
            for (int32_t c = 0; c < line.charCount; ++c)
                all += L' ' + std::to_wstring(line.chars[c].x) + L',' + std::to_wstring(line.chars[c].y) +
                       L',' + std::to_wstring(line.chars[c].width) + L',' +
                       std::to_wstring(line.chars[c].height);
        }
        all += L'\n';
    }
    return all;
}

// A page's text blocks are read in pieces on as many engines as there are processors free: the
// road's sample sides read the same on one engine as on three or eight, laid out on a layout engine
// as on their reading engine, and as on one again once the engines have read other pages.
TEST(Opqv, TheRoadsPagesReadTheSameOnOneEngineAsOnSeveral) {
    ASSERT_NE(runtime().handle, nullptr) << dlerror();
    auto init = runtime().get<OPQV_InitEngine_t>("OPQV_InitEngine");
    auto recognise = runtime().get<OPQV_RecognizePage_t>("OPQV_RecognizePage");
    auto freeOutput = runtime().get<OPQV_FreeOCROutput_t>("OPQV_FreeOCROutput");
    auto freeImage = runtime().get<OPQV_FreeImage_t>("OPQV_FreeImage");
    ASSERT_EQ(init("").code, 0);
    std::vector<std::filesystem::path> sides;
    for (const auto& entry : std::filesystem::directory_iterator(QV_SAMPLE_PAGES_DIR))
        if (entry.path().extension() == ".jpg") sides.push_back(entry.path());
    std::sort(sides.begin(), sides.end());
    ASSERT_GE(sides.size(), 2u);
    auto read = [&](const std::vector<uint8_t>& grey, int w, int h, const char* engines,
                    const char* layoutEngine = "1") {
        ::setenv("QV_OPQV_PIECE_ENGINES", engines, 1);
        ::setenv("QV_OPQV_LAYOUT_ENGINE", layoutEngine, 1);
        const _KELVAIMG image{const_cast<uint8_t*>(grey.data()),
                              8,
                              0,
                              w,
                              h,
                              w,
                              int32_t(grey.size()),
                              300,
                              300,
                              0,
                              0,
                              w - 1,
                              h - 1};
        const int32_t english = 0;
        _COCROutput out{};
        _KELVAIMG copy{};
        const OPQV_Status s = recognise(&image, &english, 1, 0, nullptr, nullptr, 0, &out, &copy);
        ::unsetenv("QV_OPQV_PIECE_ENGINES");
        ::unsetenv("QV_OPQV_LAYOUT_ENGINE");
        EXPECT_EQ(s.code, 0) << engines;
        std::wstring all = Everything(out);
        freeOutput(&out);
        freeImage(&copy);
        return all;
    };
    struct Grey {
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
    };
    auto decode = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        const std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(file)), {});
        Grey g;
        tjhandle tj = tjInitDecompress();
        int sub = 0, space = 0;
        if (tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &g.w, &g.h, &sub, &space) == 0) {
            g.pixels.resize(size_t(g.w) * size_t(g.h));
            if (tjDecompress2(tj, jpeg.data(), jpeg.size(), g.pixels.data(), g.w, g.w, g.h, TJPF_GRAY, 0) !=
                0)
                g.pixels.clear();
        }
        tjDestroy(tj);
        return g;
    };
    std::wstring firstSide;
    for (const auto& side : sides) {
        SCOPED_TRACE(side.string());
        const Grey g = decode(side);
        ASSERT_FALSE(g.pixels.empty());
        const std::wstring alone = read(g.pixels, g.w, g.h, "1");
        EXPECT_EQ(read(g.pixels, g.w, g.h, "3"), alone);
        EXPECT_EQ(read(g.pixels, g.w, g.h, "8"), alone);
        EXPECT_EQ(read(g.pixels, g.w, g.h, "3", "0"), alone);
        if (firstSide.empty()) firstSide = alone;
    }
    // The first side holds text, and reads as before once its engines have read the others.
    EXPECT_GT(firstSide.size(), 1000u);
    const Grey g = decode(sides.front());
    EXPECT_EQ(read(g.pixels, g.w, g.h, "1"), firstSide);
}

TEST(Opqv, JapanesePagesReadInBothDirections) {
    if (std::getenv("TESSDATA_PREFIX") == nullptr &&
        (!std::filesystem::exists("/usr/share/tesseract-ocr/5/tessdata/jpn.traineddata") ||
         !std::filesystem::exists("/usr/share/tesseract-ocr/5/tessdata/jpn_vert.traineddata")))
        GTEST_SKIP() << "no Japanese recognition data";
    ocrhubtest::LibraryFolder folder;
    StartWrapper(folder);
    if (::testing::Test::HasFatalFailure()) return;
    const int32_t japanese[] = {8};
    ASSERT_EQ(wrpSetLanguage(1, japanese, 0), WRP_OK);
    for (auto kind : {qv::pagegen::ScanKind::JapaneseHorizontal, qv::pagegen::ScanKind::JapaneseVertical}) {
        SCOPED_TRACE(qv::pagegen::scanKindName(kind));
        std::string error;
        const auto page = qv::pagegen::uprightPage(qv::pagegen::scanLayout(kind, 7), &error);
        ASSERT_TRUE(page.has_value()) << error;
        std::string truth;
        for (const auto& line : page->lines)
            truth += line.text;
        std::vector<uint8_t> pixels = page->grey;
        _KELVAIMG image{
            pixels.data(), 8,   0, page->width, page->height,    page->width,     int32_t(pixels.size()),
            300,           300, 0, 0,           page->width - 1, page->height - 1};
        _OcrPageResults title{}, full{};
        ASSERT_EQ(wrpGetLayoutAndAllText(&image, 0, &title, &full), WRP_OK);
        std::wstring text;
        int columns = 0, lines = 0;
        for (uint32_t b = 0; b < full.blockCount; ++b) {
            const _OcrBlockResults& block = full.arrayBlockResults[b];
            for (int32_t l = 0; l < block.lineCount; ++l) {
                const _OcrLineResults& line = block.arrayLineResults[l];
                ASSERT_NE(line.text, nullptr);
                text += line.text;
                EXPECT_GT(line.rect.right, line.rect.left);
                EXPECT_GT(line.rect.bottom, line.rect.top);
                EXPECT_LE(line.rect.right, page->width);
                ++lines;
                if (block.direction == 2) ++columns;
            }
        }
        EXPECT_GE(FoundInOrder(CodePoints(truth), CodePoints(WideToUtf8Text(text.c_str()))), 0.9)
            << WideToUtf8Text(text.c_str());
        EXPECT_EQ(columns, page->vertical ? lines : 0);
        wrpDelResLayout(&title);
        wrpDelResLayout(&full);
    }
    EXPECT_EQ(wrpFinalize(), WRP_OK);
    ocrhubtest::ResetWrapper();
}

TEST(Opqv, ThroughTheWrapperAPageReadsAsItsLinesAndAMissingLanguageIs34) {
    ocrhubtest::LibraryFolder folder;
    StartWrapper(folder);
    if (::testing::Test::HasFatalFailure()) return;
    const int32_t english[] = {1};
    ASSERT_EQ(wrpSetLanguage(1, english, 0), WRP_OK);
    const auto& page = EnglishPage();
    auto forms = Forms(page);
    _OcrPageResults title{}, full{};
    ASSERT_EQ(wrpGetLayoutAndAllText(&forms[3].image, 0, &title, &full), WRP_OK);
    std::wstring text;
    for (uint32_t b = 0; b < full.blockCount; ++b)
        for (int32_t l = 0; l < full.arrayBlockResults[b].lineCount; ++l) {
            const _OcrLineResults& line = full.arrayBlockResults[b].arrayLineResults[l];
            ASSERT_NE(line.text, nullptr);
            text += line.text;
            text += L'\n';
            EXPECT_EQ(size_t(line.charCount), std::wcslen(line.text)); // every character is in the text
        }
    const std::wstring truth = Truth(page);
    EXPECT_LE(double(Distance(text, truth)), 0.02 * double(truth.size())) << WideToUtf8Text(text.c_str());
    EXPECT_EQ(full.engineKind, 0);
    EXPECT_NE(full.analyzeImage, nullptr);
    wrpDelResLayout(&title);
    wrpDelResLayout(&full);

    if (!std::filesystem::exists("/usr/share/tesseract-ocr/5/tessdata/ita.traineddata")) {
        const int32_t italian[] = {4};
        ASSERT_EQ(wrpSetLanguage(1, italian, 0), WRP_OK);
        _OcrPageResults p{};
        EXPECT_EQ(wrpGetAllText(&forms[2].image, 0, &p, nullptr), WRP_ERR_OUTSIDE_ENGINE);
        wrpDelResLayout(&p);
    }
    EXPECT_EQ(wrpFinalize(), WRP_OK);
    ocrhubtest::ResetWrapper();
}

// The whole text of a page through the wrapper, in the languages set on the calling thread first.
std::wstring ReadThroughWrapper(const std::vector<int32_t>& languages, _KELVAIMG image) {
    std::wstring text;
    if (wrpSetLanguage(int32_t(languages.size()), languages.data(), 0) != WRP_OK)
        return L"(wrpSetLanguage failed)";
    _OcrPageResults title{}, full{};
    if (wrpGetLayoutAndAllText(&image, 0, &title, &full) != WRP_OK) return L"(wrpGetLayoutAndAllText failed)";
    for (uint32_t b = 0; b < full.blockCount; ++b)
        for (int32_t l = 0; l < full.arrayBlockResults[b].lineCount; ++l) {
            const _OcrLineResults& line = full.arrayBlockResults[b].arrayLineResults[l];
            text += line.text != nullptr ? line.text : L"(no text)";
            text += L'\n';
        }
    wrpDelResLayout(&title);
    wrpDelResLayout(&full);
    return text;
}

std::wstring ReadThroughWrapper(int32_t language, _KELVAIMG image) {
    return ReadThroughWrapper(std::vector<int32_t>{language}, image);
}

// What two threads read when they start at the same moment, the i-th with read(i).
std::array<std::wstring, 2> ReadOnTwoThreadsAtOnce(const std::function<std::wstring(int)>& read) {
    std::array<std::wstring, 2> text;
    std::barrier start(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            text[size_t(i)] = read(i);
        });
    for (std::thread& t : threads)
        t.join();
    return text;
}

// Two threads that each set their own language and read their own page at the same time, as the
// image server reads the two sides of a sheet, get the text one thread gets reading them in turn:
// neither reads with the other's language nor through the other's engine, in one language (the
// engines run side by side) or in two (the second waits for the first's data).
TEST(Opqv, TwoThreadsReadingAtOnceInTheirOwnLanguagesGetTheTextOfReadingInTurn) {
    ocrhubtest::LibraryFolder folder;
    StartWrapper(folder);
    if (::testing::Test::HasFatalFailure()) return;
    const bool japanese = std::filesystem::exists("/usr/share/tesseract-ocr/5/tessdata/jpn.traineddata") ||
                          std::getenv("TESSDATA_PREFIX") != nullptr;
    auto forms = Forms(EnglishPage());
    struct Side {
        std::vector<uint8_t> pixels;
        _KELVAIMG image{};
    };
    auto side = [](qv::pagegen::ScanKind kind) {
        std::string error;
        const auto page = qv::pagegen::uprightPage(qv::pagegen::scanLayout(kind, 11), &error);
        EXPECT_TRUE(page.has_value()) << error;
        Side s;
        if (!page) return s;
        s.pixels = page->grey;
        s.image = _KELVAIMG{s.pixels.data(),
                            8,
                            0,
                            page->width,
                            page->height,
                            page->width,
                            int32_t(s.pixels.size()),
                            300,
                            300,
                            0,
                            0,
                            page->width - 1,
                            page->height - 1};
        return s;
    };
    const Side english = side(qv::pagegen::ScanKind::English);
    const Side jp = japanese ? side(qv::pagegen::ScanKind::JapaneseHorizontal) : Side{};
    struct Case {
        const char* name;
        int32_t languages[2];
        _KELVAIMG images[2];
    };
    std::vector<Case> cases = {{"one language", {1, 1}, {forms[2].image, english.image}}};
    if (japanese) cases.push_back({"two languages", {1, 8}, {forms[2].image, jp.image}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring inTurn[2];
        for (int i = 0; i < 2; ++i)
            inTurn[i] = ReadThroughWrapper(c.languages[i], c.images[i]);
        ASSERT_GT(inTurn[0].size(), 100u) << WideToUtf8Text(inTurn[0].c_str());
        ASSERT_GT(inTurn[1].size(), 100u) << WideToUtf8Text(inTurn[1].c_str());
        ASSERT_NE(inTurn[0], inTurn[1]);
        // Twice: the first round makes a second engine, the second takes the idle ones.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::array<std::wstring, 2> atOnce = ReadOnTwoThreadsAtOnce(
                [&](int i) { return ReadThroughWrapper(c.languages[i], c.images[i]); });
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(atOnce[i], inTurn[i]) << i << ": " << WideToUtf8Text(atOnce[i].c_str());
        }
        // This thread still reads in the language it set last.
        EXPECT_EQ(Get_g_recogLangID()[0], c.languages[1]);
    }
    EXPECT_EQ(wrpFinalize(), WRP_OK);
    ocrhubtest::ResetWrapper();
}

// The engines a sheet's two sides take when they are read at once are made ahead while the sheet is
// prepared, once: the sides take those and make none of their own, and read what one engine reads.
TEST(Opqv, TheEnginesOfTwoSidesMadeAheadAreTheOnesTheyReadWith) {
    ocrhubtest::LibraryFolder folder;
    StartWrapper(folder);
    if (::testing::Test::HasFatalFailure()) return;
    const std::filesystem::path marks = std::filesystem::path(folder.path) / "engines";
    std::filesystem::create_directory(marks);
    auto made = [&] {
        return std::distance(std::filesystem::directory_iterator(marks),
                             std::filesystem::directory_iterator());
    };
    // English and French: a set of data no other test reads with, so no engine of it is idle yet.
    const std::vector<int32_t> languages = {1, 2};
    auto forms = Forms(EnglishPage());
    ::setenv("QV_OPQV_ENGINE_MARK_DIR", marks.c_str(), 1);
    ::setenv("QV_OPQV_PIECE_ENGINES", "3", 1);
    ASSERT_EQ(wrpPrepareLanguage(int32_t(languages.size()), languages.data(), 2), WRP_OK);
    const std::array<std::wstring, 2> atOnce = ReadOnTwoThreadsAtOnce(
        [&](int i) { return ReadThroughWrapper(languages, forms[size_t(i) * 2].image); });
    // The sides made none of their own. A side that ended first may have handed its engines on to the
    // other before the last one made ahead was ready: that one is still being made.
    EXPECT_LE(made(), 6);
    EXPECT_TRUE(qv::testing::waitUntil([&] { return made() >= 6; }, 60000));
    EXPECT_EQ(made(), 6); // two sides, each on three engines
    // Made ahead again, the set already has its engines: none is made.
    ASSERT_EQ(wrpPrepareLanguage(int32_t(languages.size()), languages.data(), 2), WRP_OK);
    ::setenv("QV_OPQV_PIECE_ENGINES", "1", 1);
    const std::wstring alone = ReadThroughWrapper(languages, forms[0].image);
    EXPECT_EQ(atOnce[1], ReadThroughWrapper(languages, forms[2].image));
    ::unsetenv("QV_OPQV_PIECE_ENGINES");
    ::unsetenv("QV_OPQV_ENGINE_MARK_DIR");
    EXPECT_EQ(made(), 6);
    EXPECT_GT(alone.size(), 100u) << WideToUtf8Text(alone.c_str());
    EXPECT_EQ(atOnce[0], alone);
    EXPECT_EQ(wrpFinalize(), WRP_OK);
    ocrhubtest::ResetWrapper();
}

} // namespace
