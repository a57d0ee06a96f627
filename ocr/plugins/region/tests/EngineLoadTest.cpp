// The engine opens the plug-in from its own folder and binds every entry.
#include "api/RegionPlugin.h"

#include <gtest/gtest.h>

#include "glyphread/Dib.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "qv/pagegen/PageGen.h"

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

// Works in two halves: the library is first opened directly to look for its exported names, then
// the engine is taken through bind, refused second bind, release and bind again.
TEST(ExtOcrPlugin, TheEngineOpensItFromItsOwnFolder) {
    // RTLD_NOW resolves the library's undefined functions at once, so an unresolved one fails here
    // with dlerror's text instead of at a later call.
    void* handle = dlopen(REGION_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name : {"region_recog_init_extOcr", "region_recog_end_extOcr", "region_recog_recWord",
                             "region_recog_getEngine", "region_recog_freeWord", "region_recog_initPage",
                             "region_recog_endPage", "region_recog_addWordArea", "region_recog_recPage",
                             "region_recog_getWord", "region_recog_setParam", "region_recog_getParam"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    // Closed before the engine's turn, so that this handle does not keep the library loaded while
    // the engine binds and releases it.
    dlclose(handle);

    int context = 0;
    const VUMOOCR_REGION_RECOG_INIT init{"libExtOCRTNOCR.so", &context};
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    EXPECT_EQ(vumo_ocr_region_recog_init(&init), 0x20012u); // already bound
    EXPECT_EQ(vumo_ocr_region_recog_end(), 0u);
    // Ended and unloaded, it binds again.
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    EXPECT_EQ(vumo_ocr_region_recog_end(), 0u);
}

// The engine's held result of an area reading, and the sizes it gave.
std::vector<VUMOOCR_CHAR> readArea(VUMOOCR_IMAGE image, uint32_t* rc,
                                   VUMOOCR_RESULT_SIZE* sizeOut = nullptr) {
    // The reading takes two calls: the first recognises the area and gives the sizes, the second
    // fills a buffer that this function allocates from them. A failure of the first returns an
    // empty list with the code left in *rc.
    VUMOOCR_PARAM param{};
    param.category = 0xFFFFF; // every category and kind
    VUMOOCR_RESULT_SIZE size{};
    *rc = vumo_ocr_text3(&size, nullptr, 0, image, param);
    if (sizeOut) *sizeOut = size;
    std::vector<VUMOOCR_CHAR> chars(*rc ? 0 : size.charCount);
    if (*rc) return chars;
    VUMOOCR_RESULT result{};
    result.chars = chars.data();
    result.charCount = size.charCount;
    *rc = vumo_ocr_result(&result);
    // charCount goes in as the buffer's capacity and is read back after the call, so the list is
    // cut to the count the engine reports.
    chars.resize(result.charCount);
    return chars;
}

// The engine's words and characters of the area, read again by the plug-in (opened here) from the
// page's bitmap with no text image handed over, as page recognition may call it.
std::vector<VUMOOCR_CHAR> readFromPage(VUMOOCR_IMAGE image, int rowBytes) {
    VUMOOCR_PARAM param{};
    param.category = 0xFFFFF;
    // vumo_ocr_text3_rgn fills the region; its words are released with GR_FREE at the end, while
    // its domain is pointed at local storage below.
    VUMOOCR_RECOG_REGION region{};
    VUMOOCR_RESULT_SIZE size{};
    if (vumo_ocr_text3_rgn(&size, &region, nullptr, 0, image, param) != 0) return {};
    std::vector<VUMOOCR_CHAR> plain(size.charCount);
    VUMOOCR_RESULT result{};
    result.chars = plain.data();
    result.charCount = size.charCount;
    vumo_ocr_result(&result);
    plain.resize(result.charCount);
    // Sized in full before any address is taken: pointers holds the addresses of these elements,
    // and growing the vector would leave them dangling.
    std::vector<tagCharColor> colours(plain.size());
    std::vector<tagCharColor*> pointers;
    for (size_t i = 0; i < plain.size(); ++i) {
        tagCharColor& k = colours[i];
        k.code = plain[i].cand[0].code;
        k.real = plain[i].cand[0].distance;
        // The first candidate is already in code and real, so the copy starts at the second; its
        // length is set by the size of moreCands.
        std::memcpy(k.moreCands, plain[i].cand + 1, sizeof k.moreCands);
        k.attribute = plain[i].certainty;
        k.imageArea = plain[i].rect;
        k.recogArea = plain[i].rect2;
        pointers.push_back(&k);
    }
    // The domain refers to pointers, which refers to colours, so both vectors have to live until
    // region_recog_recWord has returned.
    tagDomainColor domain{};
    domain.chars = pointers.data();
    domain.charCount = uint32_t(pointers.size());
    region.domain = &domain;
    // The width is in pixels at one bit each and covers the whole row, padding included: a row of
    // 300 bytes gives 300 * 8 = 2400.
    BITMAPINFO* dib = CreateBinaryDIB_AnyBoundary(image.bits, image.rowBytes * 8, image.rows, rowBytes);
    VUMOOCR_BITMAP bitmap{};
    bitmap.size = sizeof bitmap;
    bitmap.bitmapInfo = dib;
    bitmap.resolution = image.resolution;
    const VUMOOCR_PAGE page{&bitmap, nullptr, 0};

    std::vector<VUMOOCR_CHAR> read;
    void* handle = dlopen(REGION_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
    using Init = int32_t (*)(const void*);
    using RecWord = int32_t (*)(const VUMOOCR_PAGE*, const VUMOOCR_IMAGE*, const void*, const uint16_t*,
                                int32_t, int32_t, VUMOOCR_RECOG_REGION*, tagCharColor**, int32_t*);
    using FreeWord = int32_t (*)(tagCharColor*);
    using End = int32_t (*)();
    int context = 0;
    tagCharColor* chars = nullptr;
    int32_t count = 0;
    // If the library, the bitmap or the initialisation fails, read stays empty and the caller's
    // searches for the words fail.
    if (handle && dib && reinterpret_cast<Init>(dlsym(handle, "region_recog_init_extOcr"))(&context) == 0) {
        const int32_t rc = reinterpret_cast<RecWord>(dlsym(handle, "region_recog_recWord"))(
            &page, nullptr, &param, nullptr, 0, 1, &region, &chars, &count);
        EXPECT_EQ(rc, 0);
        // The records are copied into read because the plug-in's list does not outlive
        // region_recog_freeWord.
        for (int32_t i = 0; rc == 0 && i < count; ++i) {
            VUMOOCR_CHAR c{};
            c.cand[0] = {chars[i].code, chars[i].real};
            c.certainty = chars[i].attribute;
            c.rect = chars[i].imageArea;
            read.push_back(c);
        }
        // The order matters: the list goes back to the plug-in that allocated it, then the plug-in
        // is ended, and only then is the library closed, since both functions live in it.
        reinterpret_cast<FreeWord>(dlsym(handle, "region_recog_freeWord"))(chars);
        reinterpret_cast<End>(dlsym(handle, "region_recog_end_extOcr"))();
    }
    if (handle) dlclose(handle);
    FreeBITMAPINFOUtilBuffer(dib);
    GR_FREE(region.words);
    return read;
}

// Rendered lines read with "RegionRecogByExtOcr" on: the plug-in reads the engine's words (the Latin
// runs) again, and every digit the engine read with confidence stays where it was; the reading's
// direction and line feeds are the engine's own, not those of the plug-in's last word.
TEST(ExtOcrPlugin, ALineIsReadAgainByThePlugin) {
    const std::string dir = REGION_DICTIONARY_DIR;
    // dic holds only c_str() pointers into these strings, so they must stay alive and unchanged
    // while it is used.
    std::string paths[8];
    const char* names[8] = {"evec.bin",  "dist.bin",    "basic.dic", "basic.kanri",
                            "user1.dic", "user1.kanri", "user2.dic", "user2.kanri"};
    for (int i = 0; i < 8; ++i)
        paths[i] = dir + "/" + names[i];
    const VUMOOCR_DICINFO dic{paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str(),
                              paths[4].c_str(), paths[5].c_str(), paths[6].c_str(), paths[7].c_str(),
                              nullptr,          nullptr};
    ASSERT_EQ(vumo_ocr_init(0, dic), 0u);

    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 2400;
    layout.heightPx = 500;
    layout.marginInch = 0.2;
    layout.fontPt = 12;
    layout.script = qv::pagegen::Script::Cjk;
    layout.lineCount = 2;
    // Each line sets Latin capitals among Japanese text, giving words to read again; the 8 in the
    // second line supplies the digit that the last check needs.
    layout.givenLines = {"会議はSTAR HALLで開きます", "参加者は8階のBLUE GATEに集合"};
    std::string error;
    const auto page = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(page) << error;
    int rowBytes = 0;
    std::vector<uint8_t> bits = page->bits(&rowBytes);
    VUMOOCR_IMAGE image{};
    image.resolution = 300;
    image.rowBytes = uint16_t(rowBytes);
    image.rows = uint16_t(page->height);
    image.bits = bits.data();
    // The area's edges are inclusive, hence the - 1: a page 2400 pixels wide has its right edge at
    // 2399.
    image.area = {0, 0, uint16_t(page->width - 1), uint16_t(page->height - 1)};

    uint32_t rc = 0;
    VUMOOCR_RESULT_SIZE plainSize{}, againSize{};
    // The baseline is read before the plug-in is bound, so it holds the engine's own reading.
    const std::vector<VUMOOCR_CHAR> plain = readArea(image, &rc, &plainSize);
    ASSERT_EQ(rc, 0u);
    int context = 0;
    const VUMOOCR_REGION_RECOG_INIT init{"libExtOCRTNOCR.so", &context};
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    vumo_ocr_set_engine_param("RegionRecogByExtOcr", "true");
    const std::vector<VUMOOCR_CHAR> again = readArea(image, &rc, &againSize);
    vumo_ocr_set_engine_param("RegionRecogByExtOcr", "");
    vumo_ocr_region_recog_end();
    // Runs after the engine has released its binding, because it opens and initialises the plug-in
    // itself, but before vumo_ocr_end, because it still needs the engine for the first reading.
    const std::vector<VUMOOCR_CHAR> fromPage = readFromPage(image, rowBytes);
    vumo_ocr_end();
    // Checked only after the engine is ended, so a failed second reading does not leave it
    // initialised.
    ASSERT_EQ(rc, 0u);

    // Codes from 0x80 up become one '*' each, so the searches below match half-width letters only.
    auto text = [](const std::vector<VUMOOCR_CHAR>& chars) {
        std::string s;
        for (const VUMOOCR_CHAR& c : chars)
            s += c.cand[0].code < 0x80 ? char(c.cand[0].code) : '*';
        return s;
    };
    SCOPED_TRACE("engine: " + text(plain) + "  plug-in: " + text(again));
    ASSERT_GE(again.size(), 2u);
    EXPECT_EQ(againSize.selector, plainSize.selector);
    EXPECT_EQ(againSize.word, plainSize.word);
    // Without this, the equality above could hold with both counts at zero.
    EXPECT_GT(plainSize.word, 0u); // two lines: one feed at least
    EXPECT_EQ(againSize.charCount, again.size());
    EXPECT_EQ(again.back().cand[0].code, VUMOOCR_CODE_END);
    // The Latin words, read again with the narrowed dictionary, come back whole.
    EXPECT_NE(text(again).find("STAR HALL"), std::string::npos);
    EXPECT_NE(text(again).find("BLUE GATE"), std::string::npos);
    // Handed the page alone, the plug-in makes the text image itself and reads the words the same.
    EXPECT_NE(text(fromPage).find("STAR HALL"), std::string::npos) << text(fromPage);
    EXPECT_NE(text(fromPage).find("BLUE GATE"), std::string::npos) << text(fromPage);
    size_t digits = 0;
    for (const VUMOOCR_CHAR& c : plain) {
        const uint16_t code = c.cand[0].code;
        // The digits are 0x30 to 0x39 half-width and 0x824F to 0x8258 full-width in Shift_JIS, so
        // an 8 is 0x38 or 0x8257. At a certainty of 899 a digit is skipped, at 900 it must be
        // kept.
        if (!((code >= 0x30 && code <= 0x39) || (code >= 0x824F && code <= 0x8258)) || c.certainty < 900)
            continue;
        ++digits;
        bool kept = false;
        // Kept means the same code with the same left and right edges; top and bottom are not
        // compared. The index is not used either, since the second reading may hold a different
        // number of characters.
        for (const VUMOOCR_CHAR& d : again)
            kept |= d.cand[0].code == code && d.rect.left == c.rect.left && d.rect.right == c.rect.right;
        EXPECT_TRUE(kept) << "the digit at " << c.rect.left;
    }
    // With no confident digit the loop would check nothing and still pass.
    EXPECT_GT(digits, 0u) << "no confident digit in the engine's reading";
}

} // namespace
