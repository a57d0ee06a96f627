// The wrapper with the shipped engine loader beside it: with a stand-in for the engine's page
// recognition a Japanese page is read by the own engine and its lines decoded; the engine as built
// decides whether Japanese goes to it or to the outside engine; and the real engine reads rendered
// Japanese rows and columns close to their truth.
#include "HubTestSupport.h"

#include "Outside.h"

#include "qv/pagegen/PageGen.h"
#include "qv/pagegen/ScanPage.h"
#include "qv/plist/Plist.h"

#include <dlfcn.h>

using namespace ocrhub;

namespace {

OPQV_Status OutsideInit(const char*) {
    return OPQV_Status{0, 0, nullptr};
}

struct PageGuard {
    _OcrPageResults page{};
    ~PageGuard() { wrpDelResLayout(&page); }
};

class RealLoader : public ::testing::Test {
protected:
    void SetUp() override {
        ocrhubtest::ResetWrapper();
        libraries().outside.fn[kInitEngine] = reinterpret_cast<void*>(&OutsideInit);
        folder.addLibrary(OCRHUB_TEST_LOADER);
        folder.addLibrary(OCRHUB_TEST_LOADER_SETTINGS);
        // The engine opens the region plug-in from its own folder, as installed.
        folder.addLibrary(OCRHUB_TEST_REGION_PLUGIN);
        folder.addLibrary(OCRHUB_TEST_DICTIONARY_DIR);
        folder.addLibrary(OCRHUB_TEST_GBK_DICTIONARY_DIR);
        folder.addLibrary(OCRHUB_TEST_EUCKR_DICTIONARY_DIR);
    }
    void TearDown() override {
        finalize_TNOCR();
        ocrhubtest::ResetWrapper();
        libraries().outside = OutsideRuntime{};
    }
    static void Set(std::initializer_list<int32_t> ids) {
        ASSERT_EQ(wrpSetLanguage(int32_t(ids.size()), ids.begin(), 0), WRP_OK);
    }
    ocrhubtest::LibraryFolder folder;

    // A rendered page read by the own engine in one language: the wrapper's traces name the own
    // engine, the outside engine is not asked; the characters read and the page's truth, each without
    // the characters the comparison leaves out.
    static void ReadByTheOwnEngine(const qv::pagegen::Page& rendered, int32_t language, std::u32string* read,
                                   std::u32string* truth);
    // The quality benchmark's Japanese rows with Latin words, read at the folder's settings: at least
    // 99 % of the rows with their Latin words whole.
    static void ReadLatinWordsInJapaneseRows();
};

} // namespace

TEST_F(RealLoader, AJapanesePageIsReadByTheOwnEngineThroughTheLoader) {
    folder.addLibrary(OCRHUB_TEST_SHIM_ENGINE);
    // The traces name the engine that read each page.
    ASSERT_TRUE(qv::paths::ensureDir(qv::paths::preferencesDir()));
    ASSERT_TRUE(qv::plist::writeFile(
        SettingsPath(), qv::plist::Value(qv::plist::Dict{{"Log", qv::plist::Dict{{"TraceLog", 1}}}}),
        qv::plist::Format::Xml));
    ocrhubtest::LogCapture log;
    Set({8});
    ASSERT_EQ(g_recogEngineID, kEngineOwn);
    _KELVAIMG img{};
    std::vector<uint8_t> pixels(size_t(400) * 3 * 300, 255);
    img.pData = pixels.data();
    img.nDepth = 24;
    img.nWidth = 400;
    img.nHeight = 300;
    img.nLineBytes = 1200;
    img.nImageSize = int32_t(pixels.size());
    img.nXReso = img.nYReso = 300;
    img.nEndX = 399;
    img.nEndY = 299;
    PageGuard out;
    ASSERT_EQ(wrpGetAllText(&img, 0, &out.page, nullptr), WRP_OK);
    EXPECT_EQ(out.page.engineKind, 1);
    ASSERT_EQ(out.page.blockCount, 1u);
    const _OcrBlockResults& b = out.page.arrayBlockResults[0];
    EXPECT_EQ(b.rect.left, 1);
    EXPECT_EQ(b.rect.right, 398);
    ASSERT_EQ(b.lineCount, 1);
    ASSERT_NE(b.arrayLineResults[0].text, nullptr);
    // The stand-in's one character, Shift_JIS 0x82A0.
    EXPECT_EQ(std::wstring(b.arrayLineResults[0].text), L"あ");
    EXPECT_EQ(b.arrayLineResults[0].rect.left, 2);
    EXPECT_EQ(b.arrayLineResults[0].rect.bottom, 12);
    EXPECT_TRUE(log.contains("page  - read by the own engine (TNOCR)"));
    EXPECT_FALSE(log.contains("read by the outside engine"));
    std::filesystem::remove(SettingsPath());
}

TEST_F(RealLoader, TheEngineAsBuiltReadsJapaneseOnlyWhenItHasPageRecognition) {
    folder.addLibrary(OCRHUB_TEST_ENGINE);
    void* engine = dlopen(OCRHUB_TEST_ENGINE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(engine, nullptr);
    const bool reads = dlsym(engine, "vumo_ocr_segment_color_recognition") != nullptr &&
                       dlsym(engine, "vumo_ocr_free_document_structure") != nullptr;
    dlclose(engine);
    ocrhubtest::LogCapture log;
    Set({8});
    if (reads) {
        EXPECT_EQ(g_recogEngineID, kEngineOwn);
    } else {
        EXPECT_EQ(g_recogEngineID, kEngineOutside);
        EXPECT_TRUE(log.contains("error  - InitInstance (TNOCR)"));
        EXPECT_TRUE(log.contains("the outside engine reads the page"));
    }
}

TEST_F(RealLoader, APageOfFortyThousandRowsIsReadInTwoPiecesThroughTheLoader) {
    folder.addLibrary(OCRHUB_TEST_SHIM_ENGINE);
    folder.addLibrary(OCRHUB_TEST_PIXEL_LIBRARY); // the wrapper resamples the long page with it
    Set({8});
    ASSERT_EQ(g_recogEngineID, kEngineOwn);
    _KELVAIMG img{};
    img.nDepth = 1;
    img.nWidth = 64;
    img.nHeight = 40001;
    img.nLineBytes = MonoBytesPerLine(64);
    img.nImageSize = img.nLineBytes * img.nHeight;
    std::vector<uint8_t> pixels(size_t(img.nImageSize), 0);
    img.pData = pixels.data();
    img.nXReso = img.nYReso = 300;
    img.nEndX = 63;
    img.nEndY = 40000;
    PageGuard out;
    int32_t resolution = 0;
    ASSERT_EQ(wrpGetAllText(&img, 0, &out.page, &resolution), WRP_OK);
    EXPECT_EQ(out.page.engineKind, 1);
    // The page is read at 200 dpi, in two halves of the resampled page.
    EXPECT_EQ(resolution, 200);
    EXPECT_EQ(out.page.rect.bottom, (40001 * 2 + 2) / 3 - 1);
    ASSERT_EQ(out.page.blockCount, 2u);
    const _OcrLineResults& first = out.page.arrayBlockResults[0].arrayLineResults[0];
    const _OcrLineResults& second = out.page.arrayBlockResults[1].arrayLineResults[0];
    EXPECT_EQ(std::wstring(first.text), L"あ");
    EXPECT_EQ(std::wstring(second.text), L"あ");
    EXPECT_EQ(first.rect.top, 3);
    // The bottom half's character lies as far below the cut as the top half's below the top.
    EXPECT_EQ(second.rect.top, (out.page.rect.bottom + 1) / 2 + 3);
}

namespace {

// The edit distance of two texts, by characters.
size_t EditDistance(const std::u32string& a, const std::u32string& b) {
    std::vector<size_t> row(b.size() + 1), next(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        next[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
        row.swap(next);
    }
    return row[b.size()];
}

// A text's characters without white space.
std::u32string Characters(const std::u32string& text) {
    std::u32string out;
    for (char32_t c : text)
        if (c != U' ' && c != U'\n' && c != U'\t' && c != U'\u3000') out += c;
    return out;
}

std::u32string FromUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = uint8_t(text[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + size_t(k) < text.size(); ++k)
            c = (c << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
        out += c;
        i += size_t(n);
    }
    return out;
}

void RealLoader::ReadByTheOwnEngine(const qv::pagegen::Page& rendered, int32_t language, std::u32string* read,
                                    std::u32string* truth) {
    ocrhubtest::LogCapture log;
    Set({language});
    ASSERT_EQ(g_recogEngineID, kEngineOwn);
    std::vector<uint8_t> grey = rendered.grey;
    _KELVAIMG img{};
    img.pData = grey.data();
    img.nDepth = 8;
    img.nWidth = rendered.width;
    img.nHeight = rendered.height;
    img.nLineBytes = rendered.width;
    img.nImageSize = int32_t(grey.size());
    img.nXReso = img.nYReso = 300;
    img.nEndX = rendered.width - 1;
    img.nEndY = rendered.height - 1;
    PageGuard out;
    ASSERT_EQ(wrpGetAllText(&img, 0, &out.page, nullptr), WRP_OK);
    EXPECT_EQ(out.page.engineKind, 1);
    EXPECT_TRUE(log.contains("page  - read by the own engine (TNOCR)"));
    EXPECT_FALSE(log.contains("read by the outside engine"));
    for (uint32_t b = 0; b < out.page.blockCount; ++b)
        for (int32_t l = 0; l < out.page.arrayBlockResults[b].lineCount; ++l)
            if (const wchar_t* text = out.page.arrayBlockResults[b].arrayLineResults[l].text)
                for (; *text != 0; ++text)
                    *read += char32_t(*text);
    for (const auto& line : rendered.lines)
        *truth += FromUtf8(line.text);
    *read = Characters(*read);
    *truth = Characters(*truth);
}

std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

// The real engine behind the shipped loader reads a rendered Japanese page, rows and columns: the
// wrapper's traces name the own engine for it, the outside engine is not asked, and the lines'
// texts, decoded from the engine's codes, are the page's truth but for a few characters. Each line
// of ink is read once, though the page's layout may give it to two overlapping blocks.
TEST_F(RealLoader, ARenderedJapanesePageIsReadByTheRealEngineCloseToItsTruth) {
    folder.addLibrary(OCRHUB_TEST_ENGINE);
    ASSERT_TRUE(qv::paths::ensureDir(qv::paths::preferencesDir()));
    ASSERT_TRUE(qv::plist::writeFile(
        SettingsPath(), qv::plist::Value(qv::plist::Dict{{"Log", qv::plist::Dict{{"TraceLog", 1}}}}),
        qv::plist::Format::Xml));
    // Columns read more small kana as their full-size forms than rows do.
    for (const auto& [vertical, bound] : {std::pair{false, 0.02}, std::pair{true, 0.05}}) {
        SCOPED_TRACE(vertical ? "columns" : "rows");
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 2480;
        layout.heightPx = 3508;
        layout.script = qv::pagegen::Script::Cjk;
        layout.vertical = vertical;
        layout.shapeVertical = vertical;
        layout.fontPt = 10.5;
        layout.lineCount = 12;
        layout.seed = 207;
        std::string error;
        const auto rendered = qv::pagegen::render(layout, &error);
        ASSERT_TRUE(rendered) << error;
        std::u32string read, truth;
        ReadByTheOwnEngine(*rendered, 8, &read, &truth);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_GT(truth.size(), 100u);
        const double cer = double(EditDistance(truth, read)) / double(truth.size());
        EXPECT_LE(cer, bound) << "character error rate " << cer << "\n" << Utf8(read) << "\n" << Utf8(truth);
    }
    std::filesystem::remove(SettingsPath());
}

// Simplified Chinese and Korean pages go to the own engine too, each started with its own profile and
// dictionary set (the GBK and EUC-KR sets), and read close to their truth.
TEST_F(RealLoader, RenderedChineseAndKoreanPagesAreReadByTheRealEngineWithTheirOwnSets) {
    folder.addLibrary(OCRHUB_TEST_ENGINE);
    ASSERT_TRUE(qv::paths::ensureDir(qv::paths::preferencesDir()));
    ASSERT_TRUE(qv::plist::writeFile(
        SettingsPath(), qv::plist::Value(qv::plist::Dict{{"Log", qv::plist::Dict{{"TraceLog", 1}}}}),
        qv::plist::Format::Xml));
    const struct {
        const char* name;
        int32_t language;
        qv::pagegen::Script script;
        double bound;
    } kinds[] = {{"simplified Chinese", 10, qv::pagegen::Script::Cjk, 0.05},
                 {"Korean", 11, qv::pagegen::Script::Korean, 0.05}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 2480;
        layout.heightPx = 3508;
        layout.script = kind.script;
        layout.cjkText = qv::pagegen::CjkText::Chinese;
        layout.fontPt = 10.5;
        layout.lineCount = 12;
        layout.seed = 211;
        std::string error;
        const auto rendered = qv::pagegen::render(layout, &error);
        ASSERT_TRUE(rendered) << error;
        std::u32string read, truth;
        ReadByTheOwnEngine(*rendered, kind.language, &read, &truth);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_GT(truth.size(), 100u);
        const double cer = double(EditDistance(truth, read)) / double(truth.size());
        EXPECT_LE(cer, kind.bound) << "character error rate " << cer << "\n"
                                   << Utf8(read) << "\n"
                                   << Utf8(truth);
    }
    std::filesystem::remove(SettingsPath());
}

// Japanese rows with Latin words among their phrases, in sans and serif faces at 9 to 12 pt, read by
// the real engine at the shipped settings, where the region plug-in reads the words once more, and
// again with the plug-in off: nearly every row keeps its Latin words whole, with their letters and no more,
// small letters included (a serif f reaches over the letter after it). Read alone, a word has no line to
// measure its letters against and no neighbours: the plug-in's readings put no space into a word, keep the
// kana and kanji pulled into it, the line's case of c, o, s, w and the like, and its m where the word
// alone reads "rn".
TEST_F(RealLoader, LatinWordsInJapaneseRowsAreReadWhole) {
    folder.addLibrary(OCRHUB_TEST_ENGINE);
    const std::string settings = folder.path + "/ocrloader.plist";
    for (const int64_t plugin : {1, 0}) {
        SCOPED_TRACE(plugin ? "as shipped, with the region plug-in" : "with the region plug-in off");
        if (!plugin) {
            finalize_TNOCR();
            ocrhubtest::ResetWrapper();
            auto copy = qv::plist::readFile(OCRHUB_TEST_LOADER_SETTINGS);
            ASSERT_TRUE(copy && copy->isDict());
            qv::plist::Value* own = nullptr;
            if (auto it = copy->asDict()->find("QUELTOCR_Setting"); it != copy->asDict()->end())
                own = &it->second;
            ASSERT_TRUE(own && own->isDict());
            (*own->asDict())["Use_ExtOcr"] = qv::plist::Value(plugin);
            std::filesystem::remove(settings);
            ASSERT_TRUE(qv::plist::writeFile(settings, *copy, qv::plist::Format::Xml));
        }
        ReadLatinWordsInJapaneseRows();
        // The engine opened the plug-in only when it was switched on.
        void* opened = dlopen(OCRHUB_TEST_REGION_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(opened != nullptr, plugin == 1);
        if (opened) dlclose(opened);
    }
}

void RealLoader::ReadLatinWordsInJapaneseRows() {
    Set({8});
    ASSERT_EQ(g_recogEngineID, kEngineOwn);
    int rows = 0, whole = 0;
    std::string missed;
    // The Japanese rows with Latin words of the quality benchmark's text set.
    for (int n = 5; n < 6 * 6; n += 6) {
        const qv::pagegen::ScanLayout layout = qv::pagegen::textSetLayout(n, 1);
        ASSERT_EQ(layout.kind, qv::pagegen::ScanKind::JapaneseLatin);
        std::string error;
        auto page = qv::pagegen::uprightPage(layout, &error);
        ASSERT_TRUE(page) << error;
        _KELVAIMG img{};
        img.pData = page->grey.data();
        img.nDepth = 8;
        img.nWidth = page->width;
        img.nHeight = page->height;
        img.nLineBytes = page->width;
        img.nImageSize = int32_t(page->grey.size());
        img.nXReso = img.nYReso = 300;
        img.nEndX = page->width - 1;
        img.nEndY = page->height - 1;
        PageGuard out;
        ASSERT_EQ(wrpGetAllText(&img, 0, &out.page, nullptr), WRP_OK);
        std::u32string read;
        for (uint32_t b = 0; b < out.page.blockCount; ++b)
            for (int32_t l = 0; l < out.page.arrayBlockResults[b].lineCount; ++l)
                if (const wchar_t* text = out.page.arrayBlockResults[b].arrayLineResults[l].text) {
                    for (; *text != 0; ++text)
                        read += char32_t(*text);
                    read += U'\n';
                }
        const auto latin = [](char32_t c) { return c < 0x80 && std::isalpha(int(c)) != 0; };
        for (const auto& line : page->lines) {
            const std::u32string row = FromUtf8(line.text);
            bool any = false, ok = true;
            for (size_t i = 0; i < row.size();) {
                if (!latin(row[i])) {
                    ++i;
                    continue;
                }
                size_t e = i;
                while (e < row.size() && latin(row[e]))
                    ++e;
                const std::u32string word = row.substr(i, e - i);
                bool found = false;
                for (size_t at = read.find(word); at != std::u32string::npos && !found;
                     at = read.find(word, at + 1))
                    found = !(at > 0 && latin(read[at - 1])) &&
                            !(at + word.size() < read.size() && latin(read[at + word.size()]));
                if (!found) missed += Utf8(word) + " ";
                any = true;
                ok = ok && found;
                i = e;
            }
            rows += any;
            whole += any && ok;
        }
    }
    ASSERT_GT(rows, 200);
    EXPECT_GE(whole, 0.99 * rows) << whole << " of " << rows << " rows whole; missed: " << missed;
}
