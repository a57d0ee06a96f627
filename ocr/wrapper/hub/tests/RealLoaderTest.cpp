// The wrapper with the shipped engine loader beside it: with an engine that reads pages (the real
// engine behind a stand-in for its page recognition) a Japanese page is read by the own engine and its
// lines decoded; the engine as built today decides whether Japanese goes to it or to the outside engine.
#include "HubTestSupport.h"

#include "Outside.h"

#include "qv/plist/Plist.h"

#include <dlfcn.h>

using namespace ocrhub;

namespace {

OPQV_Status OutsideInit(const char*) {
    return OPQV_Status{0, 0, nullptr};
}

class RealLoader : public ::testing::Test {
protected:
    void SetUp() override {
        ocrhubtest::ResetWrapper();
        libraries().outside.fn[kInitEngine] = reinterpret_cast<void*>(&OutsideInit);
        folder.addLibrary(OCRHUB_TEST_LOADER);
        folder.addLibrary(OCRHUB_TEST_LOADER_SETTINGS);
        folder.addLibrary(OCRHUB_TEST_DICTIONARY_DIR);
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
};

struct PageGuard {
    _OcrPageResults page{};
    ~PageGuard() { wrpDelResLayout(&page); }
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
