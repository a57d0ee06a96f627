// Text-block recognition of word extraction and the entries built on it, on pages that need no
// recogniser: the checks and their error words, the handle's DIB, the result handed back, the
// missing definition files, and the light entries' words when no engine runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../DibTestUtil.h"
#include "forms/extractword/ExtDefFile.h"
#include "forms/extractword/ExtKeyFile.h"
#include "forms/extractword/ExtLight.h"
#include "forms/extractword/ExtRecords.h"
#include "forms/extractword/ExtResult.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "qv/testing/TestEnv.h"

namespace {

// These tests call the text-block and word-extraction entries on blank pages and compare the
// returned word, the result pointer and the state of the caller's page record. Each call takes its
// input from a Page, whose record is reached through a handle, and from the parameters built here,
// which a test changes before the call to fail one check. Tests that depend on definition files
// first put a FormDataDir in place, which points the entries at a fresh folder. A result can come
// back together with a word other than 0, so the tests free what they receive whatever the word
// says.
VUMOOCR_RECOGNIZE_PARAM validParam() {
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.size = 48;
    p.dictionaryType = 0x10001;
    p.flag = 1;
    p.mode = 2;
    return p;
}

// A white page of the given depth at 300 dpi with its whole area to read.
struct Page {
    BITMAPINFO* dib;
    VUMOOCR_BITMAP record{};
    explicit Page(int bits, int width = 240, int height = 120)
        : dib(glyphtest::makeDib(width, height, bits)) {
        // A 24-bit DIB has no palette here, so its pixels start right after the 40-byte header. At
        // 1 or 8 bits the palette sits at that offset and this fill would overwrite it.
        if (bits == 24) std::memset(reinterpret_cast<uint8_t*>(dib) + 40, 255, size_t(GetImageSize(dib)));
        record.size = 48;
        record.bitmapInfo = dib;
        record.resolution = 300;
        // The defaults of 240 by 120 give the area 0, 0, 238, 118, the same rectangle the check
        // table calls whole.
        record.area = {0, 0, uint16_t(width - 2), uint16_t(height - 2)};
    }
    // Freed through dib and not through the record, because a test may set record.bitmapInfo to
    // null while the page still owns the block.
    ~Page() { GR_FREE(dib); }
};

// The definition-file folder of one test, unset again at the end.
struct FormDataDir {
    explicit FormDataDir(const char* name) : dir(qv::testing::makeTempDir(name)) {
        // The variable belongs to the whole process, so the object has to exist before an entry is
        // called and stay alive until the last call that looks for the files.
        setenv("GLYPHREAD_FORM_DATA_DIR", dir.c_str(), 1);
    }
    ~FormDataDir() { unsetenv("GLYPHREAD_FORM_DATA_DIR"); }
    std::string dir;
};

TEST(TextBlocks, ChecksGiveTheirWordsAndNoResult) {
    struct Case {
        const char* name;
        int bits;
        uint32_t pageSize, paramSize;
        uint8_t mode;
        bool dib;
        VUMOOCR_AREA area;
        int32_t word;
    };
    const VUMOOCR_AREA whole{0, 0, 238, 118};
    // The two rows with mode byte 3 expect the same word at 1 and at 8 bits, so the depth must not
    // change which check answers. In the last row the right edge 241 lies beyond the 240 pixel
    // width while the bottom edge 118 still fits.
    const Case cases[] = {
        {"page size 0", 1, 0, 48, 2, true, whole, 0x2000e},
        {"parameter size 49", 1, 48, 49, 2, true, whole, 0x2000e},
        {"mode byte 3", 1, 48, 48, 3, true, whole, 0x2000a},
        {"8-bit page, mode byte 3", 8, 48, 48, 3, true, whole, 0x2000a},
        {"no DIB", 1, 48, 48, 2, false, whole, 0x20008},
        {"area past the image", 1, 48, 48, 2, true, {0, 0, 241, 118}, 0x20009},
    };
    for (const Case& c : cases) {
        Page page(c.bits);
        page.record.size = c.pageSize;
        page.record.area = c.area;
        if (!c.dib) page.record.bitmapInfo = nullptr;
        VUMOOCR_RECOGNIZE_PARAM p = validParam();
        p.size = c.paramSize;
        p.mode = c.mode;
        VUMOOCR_BITMAP* handle = &page.record;
        // Starts as null so that the check after the call shows a refused page leaves no result
        // behind.
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        EXPECT_EQ(ext_Segment4Text(0, &handle, &p, &result, 10), c.word) << c.name;
        EXPECT_EQ(result, nullptr) << c.name;
        EXPECT_EQ(page.record.bitmapInfo, c.dib ? page.dib : nullptr) << c.name;
        // The depth is read only in rows with a DIB, since bitmapInfo is null in the other one.
        if (c.dib) EXPECT_EQ(page.record.bitmapInfo->bmiHeader.biBitCount, c.bits) << c.name;
    }
}

TEST(TextBlocks, WithoutTheEngineTheSegmentationsWordAndNoResult) {
    // This program starts no engine: the page passes its checks, the segmentation refuses.
    for (int bits : {1, 8}) {
        Page page(bits);
        VUMOOCR_RECOGNIZE_PARAM p = validParam();
        VUMOOCR_BITMAP* handle = &page.record;
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        const int32_t e = ext_Segment4Text(1, &handle, &p, &result, 10);
        EXPECT_EQ(page.record.bitmapInfo, page.dib) << bits << "-bit: the handle's own DIB is back";
        EXPECT_EQ(page.record.bitmapInfo->bmiHeader.biBitCount, bits);
        // Two refusals are possible for the 8-bit page: 0x20010 while no binarisers are bound,
        // otherwise the word for the missing engine. The 1-bit page can only give the latter.
        EXPECT_EQ(e, bits == 8 && !ext_BinarisersBound() ? 0x20010 : int32_t(VUMOOCR_ERR_NOT_INITIALIZED))
            << bits;
        EXPECT_EQ(result, nullptr) << bits;
        uint32_t count = 99;
        int32_t latin = 7;
        // The entry built on the segmentation must pass its word on unchanged, so it is compared
        // with e and not with a constant.
        EXPECT_EQ(extract_character_string(&handle, &p, &result, &count, &latin, 10), e);
        EXPECT_EQ(result, nullptr);
        // The caller's parameters must come back as they went in; 0x10001 is the value set by
        // validParam.
        EXPECT_EQ(p.dictionaryType, 0x10001u);
    }
}

TEST(KeywordFileEntries, WithoutTheirFilesTheEntriesHandBackAnEmptyResult) {
    FormDataDir data("kwentries");
    Page page(1);
    VUMOOCR_RECOGNIZE_PARAM p = validParam();
    VUMOOCR_BITMAP* handle = &page.record;
    using Entry = int32_t (*)(VUMOOCR_BITMAP**, const VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE**);
    // The entries share one signature, so a table of function pointers can drive them. The last
    // column is the domainCount expected of each: 1 for light extraction, 0 for the others.
    const struct {
        const char* name;
        Entry entry;
        uint32_t lines;
    } entries[] = {{"keyword extraction", ext_ocr_extract_keyword, 0},
                   {"exported keyword extraction", vumo_ext_ocr_extract_keyword, 0},
                   {"candidate extraction", extract_word_candidate_main, 0},
                   {"light extraction", extract_word_light_main, 1}};
    for (const auto& c : entries) {
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        // The word is 0x10000 and not 0, yet a result is handed over with it, so a caller must not
        // take a nonzero word to mean there is nothing to free.
        EXPECT_EQ(c.entry(&handle, &p, &result), 0x10000) << c.name;
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_NE(result->root, nullptr) << c.name << ": one domain";
        EXPECT_EQ(result->charCount, 0u) << c.name << ": nothing recognised";
        EXPECT_EQ(result->domainCount, c.lines) << c.name;
        EXPECT_EQ(page.record.bitmapInfo, page.dib);
        ext_FreeResult(result);
    }
}

TEST(KeywordFileEntries, LightEntriesWithoutTheEngine) {
    FormDataDir data("kwentriesblank");
    // Both files get the same text, so whichever of them an entry opens, it finds the same
    // definitions.
    for (const char* name : {"tokutei_keyword.txt", "tokutei_keyword_screen.txt"}) {
        const std::string path = data.dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("1\nestimate\n1\nTOTAL\n1\n*\n0\n1\nnum1\n0\n", f);
        std::fclose(f);
    }
    Page page(1);
    VUMOOCR_RECOGNIZE_PARAM p = validParam();
    VUMOOCR_BITMAP* handle = &page.record;
    VUMOOCR_LAYOUT_STRUCTURE* light = nullptr;
    // Without an engine the text blocks cannot be read; the result still has its one line.
    EXPECT_EQ(extract_word_light_main(&handle, &p, &light), int32_t(VUMOOCR_ERR_NOT_INITIALIZED));
    // The error word does not mean a null result here either: the one-line result is still the
    // caller's to free.
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->domainCount, 1u);
    ext_FreeResult(light);
    // The exported light entry on the file's groups: nothing found, nothing held.
    EXT_KEYWORD* groups = nullptr;
    int32_t count = 0;
    // Reads the file by its full path, so this call does not rely on the environment variable. The
    // groups it allocates are released at the end of the test.
    ASSERT_EQ(ext_ReadExtractWord((data.dir + "/tokutei_keyword_screen.txt").c_str(), &groups, &count), 0);
    EXPECT_EQ(vumo_ocr_extract_word_light(&handle, &p, groups, count), int32_t(VUMOOCR_ERR_NOT_INITIALIZED));
    // Fatal on purpose, because the next lines index groups[0].
    ASSERT_EQ(count, 1);
    EXPECT_EQ(groups[0].items[0].extractCount, 0u);
    EXPECT_EQ(groups[0].items[0].kind, 4) << "a keyword without Japanese characters is searched as kind 4";
    // The character data hangs on the groups, so it is released first; after ext_FreeKeyWord the
    // array can no longer be passed on.
    ext_free_char_info(groups, count);
    ext_FreeKeyWord(groups, count);
}

} // namespace
