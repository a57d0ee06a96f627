// Extraction results: the checks and image handling of result making, label recognition of a
// blank image, rows for added characters, the lines handed on to callers and the distance filter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../DibTestUtil.h"
#include "FormsTestUtil.h"
#include "compat/NameTables.h"
#include "forms/extractword/ExtKeyFile.h"
#include "forms/extractword/ExtListET.h"
#include "forms/extractword/ExtRecords.h"
#include "forms/extractword/ExtResult.h"
#include "forms/keyword/KeyWord.h"
#include "forms/keyword/KeyWordImage.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"
#include "qv/testing/TestEnv.h"

using formstest::charAt;
using formstest::code;

namespace {

// Each field here passes the checks, so a test that changes one field can put the error word it
// gets down to that change alone. The size is 48 bytes, the same number the page record uses; 49
// is refused with 0x2000e.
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
    // Owned by the page and released in its destructor. The record holds a second pointer to the
    // same block, so a test can set record.bitmapInfo to null and still leak nothing.
    BITMAPINFO* dib;
    VUMOOCR_BITMAP record{};
    // Lies ready but is not in use: a test must point record.areas at it and set areaCount to 1
    // before the engine sees an exclusion.
    VUMOOCR_AREA excluded{10, 10, 20, 20};
    // With the default size the area is {0, 0, 198, 98}. It stops short of the image size because
    // an area whose right edge equals the width of 200 is refused with 0x20009.
    explicit Page(int bits, int width = 200, int height = 100)
        : dib(glyphtest::makeDib(width, height, bits)) {
        // A 24-bit DIB has no colour table, so its pixels start right after the 40-byte header;
        // filling them with 255 makes the page white.
        if (bits == 24) std::memset(reinterpret_cast<uint8_t*>(dib) + 40, 255, size_t(GetImageSize(dib)));
        record.size = 48;
        record.bitmapInfo = dib;
        record.resolution = 300;
        record.area = {0, 0, uint16_t(width - 2), uint16_t(height - 2)};
    }
    // Frees through dib and not through the record, whose pointer a test may have cleared by now.
    ~Page() { GR_FREE(dib); }
};

// Each case spoils one thing in a page and parameter record that otherwise pass. The same word can
// stand for several causes, as 0x2000e does for either record size, so the case name is streamed
// to tell them apart.
TEST(ResultMaking, ChecksInOrderWithTheirErrorWords) {
    struct Case {
        const char* name;
        // Gets both records because a case may spoil either of them. It runs after both are filled
        // in and before the call.
        std::function<void(Page&, VUMOOCR_RECOGNIZE_PARAM&)> change;
        int32_t word;
    };
    const std::vector<Case> cases = {
        {"record size 0", [](Page& pg, VUMOOCR_RECOGNIZE_PARAM&) { pg.record.size = 0; }, 0x2000e},
        {"parameter size 49", [](Page&, VUMOOCR_RECOGNIZE_PARAM& p) { p.size = 49; }, 0x2000e},
        {"resolution 0", [](Page& pg, VUMOOCR_RECOGNIZE_PARAM&) { pg.record.resolution = 0; }, 0x20008},
        {"exclusion 1 px outside the area",
         [](Page& pg, VUMOOCR_RECOGNIZE_PARAM&) {
             // The exclusion's left edge 4 is one less than the area's 5. Its other edges lie
             // inside (10 >= 5, 20 <= 150, 20 <= 80), so this one pixel is the sole cause of
             // 0x20009.
             pg.record.area = {5, 5, 150, 80};
             pg.excluded = {4, 10, 20, 20};
             pg.record.areas = &pg.excluded;
             pg.record.areaCount = 1;
         },
         0x20009},
        {"area as wide as the image", [](Page& pg, VUMOOCR_RECOGNIZE_PARAM&) { pg.record.area.right = 200; },
         0x20009},
        {"no kind", [](Page&, VUMOOCR_RECOGNIZE_PARAM& p) { p.dictionaryType = 0x1; }, 0x2000b},
        {"mode byte 3", [](Page&, VUMOOCR_RECOGNIZE_PARAM& p) { p.mode = 3; }, 0x2000a},
        {"mode byte 6", [](Page&, VUMOOCR_RECOGNIZE_PARAM& p) { p.mode = 6; }, 0x2000a},
    };
    for (const Case& c : cases) {
        // A new page for each case, so a size of 0 or a moved area does not reach the next one.
        Page page(1);
        VUMOOCR_RECOGNIZE_PARAM p = validParam();
        c.change(page, p);
        // The engine takes the address of a pointer to the record, hence this extra variable; the
        // record itself stays with the page.
        VUMOOCR_BITMAP* handle = &page.record;
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        // Starts from a null result, so the non-null pointer checked below was made by the call
        // itself, although the call failed.
        EXPECT_EQ(ext_MakeResult(&handle, &p, &result, nullptr, 0, 0), c.word) << c.name;
        // The result is made with its current domain before the page is looked at.
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_NE(result->root, nullptr) << c.name;
        EXPECT_EQ(result->charCount, 0u) << c.name;
        // A failed call still hands out a result, so the caller has to free it on the error path
        // too.
        ext_FreeResult(result);
    }
    Page page(1);
    VUMOOCR_BITMAP* handle = &page.record;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    // A missing parameter record has a word of its own, 0x20002, different from the 0x2000e of a
    // record with a wrong size.
    EXPECT_EQ(ext_MakeResult(&handle, nullptr, &result, nullptr, 0, 0), 0x20002);
    ext_FreeResult(result);
}

TEST(ResultMaking, BlankPagesGiveNoCharactersAndNoDibMeansNothingToRead) {
    // A two-colour page goes the whole way: text image, labelling, no character.
    Page page(1);
    VUMOOCR_RECOGNIZE_PARAM p = validParam();
    VUMOOCR_BITMAP* handle = &page.record;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    EXPECT_EQ(ext_MakeResult(&handle, &p, &result, nullptr, 0, 1), 0);
    ASSERT_NE(result, nullptr);
    // At 300 dpi the page is read at full size; a reduction of 1 means coordinates are not
    // divided.
    EXPECT_EQ(result->reduction, 1u);
    EXPECT_EQ(result->charCount, 0u);
    EXPECT_EQ(EXT_vumo_ocr_char3 + EXT_vumo_ocr_text3, 0);
    // Without a DIB nothing is read, even with a bad parameter record.
    page.record.bitmapInfo = nullptr;
    // Mode 3 gives 0x2000a as long as there is a DIB. Getting 0 here shows that the missing DIB
    // ends the call before the parameters are checked.
    p.mode = 3;
    // The result of the first call goes in again and is freed once at the end, so a caller may
    // keep one result over several calls.
    EXPECT_EQ(ext_MakeResult(&handle, &p, &result, nullptr, 0, 0), 0);
    EXPECT_EQ(result->charCount, 0u);
    ext_FreeResult(result);
}

TEST(ResultMaking, LowDepthPageIsWidenedAndTheHandleKeepsItsDib) {
    // The widened page is checked as a colour one: without the binariser it stops there.
    using glyphread::compat::Module;
    // Stays in force until the matching call with false at the end. Keep the checks in between to
    // EXPECT: a failed ASSERT returns from the test and would leave the module withheld for the
    // tests after it.
    glyphread::compat::withholdModule(Module::Binarization, true);
    Page page(8);
    VUMOOCR_BITMAP* handle = &page.record;
    // Mode 3 must fail with 0x2000a even though the binariser is missing too. Mode 2 gets past
    // that check and stops at the binariser with 0x20010, so the parameter check comes first.
    for (uint8_t mode : {uint8_t(3), uint8_t(2)}) {
        VUMOOCR_RECOGNIZE_PARAM p = validParam();
        p.mode = mode;
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        const int32_t e = ext_MakeResult(&handle, &p, &result, nullptr, 0, 0);
        if (mode == 3)
            EXPECT_EQ(e, 0x2000a);
        else
            EXPECT_EQ(e, 0x20010);
        // The engine works on a widened page, but when the call returns the record must again hold
        // the caller's own 8-bit DIB. Page frees that block, and a record left on another one
        // would point at memory the caller does not own.
        EXPECT_EQ(page.record.bitmapInfo, page.dib);
        EXPECT_EQ(page.record.bitmapInfo->bmiHeader.biBitCount, 8);
        ext_FreeResult(result);
    }
    glyphread::compat::withholdModule(Module::Binarization, false);
}

// Same end as the widened 8-bit page, but here the DIB is 24-bit from the start and needs no
// widening.
TEST(ResultMaking, ColourPageWithoutBinariser) {
    using glyphread::compat::Module;
    glyphread::compat::withholdModule(Module::Binarization, true);
    Page page(24);
    VUMOOCR_RECOGNIZE_PARAM p = validParam();
    VUMOOCR_BITMAP* handle = &page.record;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    EXPECT_EQ(ext_MakeResult(&handle, &p, &result, nullptr, 0, 0), 0x20010);
    glyphread::compat::withholdModule(Module::Binarization, false);
    // 198 is the width of 200 less 2, as the Page constructor set it. Processing a colour page may
    // scale coordinates, and that must happen on a copy.
    EXPECT_EQ(page.record.area.right, 198) << "the caller's area is not reduced";
    ext_FreeResult(result);
}

// Here the caller passes a page and one definition and no result. The two functions read the page
// themselves, so they answer a bad mode with the same word as ext_MakeResult.
TEST(ResultMaking, OneDefinitionOnAFreshlyReadPage) {
    Page page(1);
    VUMOOCR_BITMAP* handle = &page.record;
    // An array and not a literal, because the definition's keyword is a pointer to writable
    // characters.
    char keyword[] = "AB";
    EXT_ITEM_DEF item{};
    item.keyword = keyword;
    item.clique_rate = 1000;
    item.answer_rate = 1000;
    EXT_DATA_DEF data{};
    // The good mode runs first, then the refused one on the same two definitions. The occurrence
    // counts must be 0 after both, so a failed call leaves no count for a caller to trip over.
    for (uint8_t mode : {uint8_t(2), uint8_t(3)}) {
        VUMOOCR_RECOGNIZE_PARAM p = validParam();
        p.mode = mode;
        const int32_t word = mode == 3 ? 0x2000a : 0;
        EXPECT_EQ(recog_extract_item(&handle, &p, &item), word) << int(mode);
        EXPECT_EQ(item.extractCount, 0u) << "a blank page holds no label";
        EXPECT_EQ(recog_extract_data(&handle, &p, &data), word) << int(mode);
        EXPECT_EQ(data.extractCount, 0u);
    }
}

// Releases what ext_MakeBinImage hands out. The image owns its bits and its exclusion list, so
// these go before the image; the guard is there because reading the two members needs an image.
void releaseBinImage(VUMOOCR_IMAGE* image, TEXT_IMAGE_INFO* info) {
    if (image) {
        GR_FREE(image->bits);
        GR_FREE(image->outAreas);
    }
    GR_FREE(image);
    GR_FREE(info);
}

TEST(BinaryImageMaking, TwoColourPageGivesItsTextImageAsPattern) {
    Page page(1);
    page.record.areas = &page.excluded;
    page.record.areaCount = 1;
    VUMOOCR_RECOGNIZE_PARAM p = validParam();
    VUMOOCR_BITMAP* handle = &page.record;
    VUMOOCR_IMAGE* image = nullptr;
    TEXT_IMAGE_INFO* info = nullptr;
    int32_t factor = 0;
    // An ASSERT, since the checks below read through the image and info pointers.
    ASSERT_EQ(ext_MakeBinImage(&handle, &p, &image, &info, &factor), 0);
    EXPECT_EQ(factor, 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->expansion, 1u);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->rows, 100);
    EXPECT_EQ(image->resolution, 300);
    EXPECT_EQ(image->area.right, 198);
    // The list in the image is a block of its own, released by releaseBinImage, and not the page's
    // excluded member. At factor 1 its left edge keeps the value 10.
    ASSERT_EQ(image->outAreaCount, 1);
    EXPECT_EQ(image->outAreas[0].left, 10);
    releaseBinImage(image, info);
}

TEST(BinaryImageMaking, ChecksAndTheHandlesDib) {
    struct Case {
        const char* name;
        int bits;
        uint8_t mode;
        bool dib;
        int32_t word;
    };
    // Without a DIB this function fails with 0x20008, while ext_MakeResult takes the same record
    // as nothing to read and returns 0. The 8-bit case shows that the mode is refused for a page
    // that needs widening as well.
    const Case cases[] = {{"mode byte 3", 1, 3, true, 0x2000a},
                          {"8-bit page, mode byte 3", 8, 3, true, 0x2000a},
                          {"no DIB", 1, 2, false, 0x20008}};
    for (const Case& c : cases) {
        Page page(c.bits);
        if (!c.dib) page.record.bitmapInfo = nullptr;
        VUMOOCR_RECOGNIZE_PARAM p = validParam();
        p.mode = c.mode;
        VUMOOCR_BITMAP* handle = &page.record;
        VUMOOCR_IMAGE* image = nullptr;
        TEXT_IMAGE_INFO* info = nullptr;
        int32_t factor = 0;
        EXPECT_EQ(ext_MakeBinImage(&handle, &p, &image, &info, &factor), c.word) << c.name;
        // The variable was 0 before the call, so a 1 here proves that the factor is written on
        // failure too.
        EXPECT_EQ(factor, 1) << c.name;
        EXPECT_NE(image, nullptr) << "handed back on failure too";
        EXPECT_EQ(page.record.bitmapInfo, c.dib ? page.dib : nullptr) << c.name;
        releaseBinImage(image, info);
    }
}

TEST(LabelRecognition, BlankImageAndSizeThresholds) {
    // 64 rows of 8 bytes give an image 64 pixels wide and high, which is why the area below ends
    // at 63. All bits 0 is blank.
    std::vector<uint8_t> bits(size_t(8) * 64, 0);
    VUMOOCR_IMAGE image{};
    image.resolution = 400;
    image.rowBytes = 8;
    image.rows = 64;
    image.bits = bits.data();
    image.area = {0, 0, 63, 63};
    VUMOOCR_RECOGNIZE_PARAM p = validParam();
    TEXT_IMAGE_INFO info{};
    info.expansion = 1;
    for (int32_t mode : {0, 1}) {
        // Taken from the engine's allocator because ext_FreeResult releases the structure itself
        // along with its contents.
        auto* result = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
        EXPECT_EQ(OcrCharacter(&image, &p, &info, result, 1, nullptr, 0, mode), 0) << mode;
        EXPECT_EQ(result->charCount, 0u);
        // With nothing found no character list is allocated at all, so a reader must go by
        // charCount and not expect an empty array.
        EXPECT_EQ(result->chars, nullptr);
        EXPECT_EQ(result->rowCount, 0u);
        ext_FreeResult(result);
    }
    // The threshold follows the resolution: 30 at 400 dpi becomes 30 * 200 / 400 = 15 at 200 dpi.
    // A second argument of 3 in place of 0 halves it at 400 dpi.
    EXPECT_EQ(idet_SizeThreshold(400, 0), 30);
    EXPECT_EQ(idet_SizeThreshold(400, 3), 15);
    EXPECT_EQ(idet_SizeThreshold(200, 0), 15);
}

TEST(LabelRecognition, RegionsBelowTheThresholdAreNotReadButGetTheirRows) {
    // Two 29 x 29 regions at 400 dpi: nothing is sent to the recogniser in text-line mode.
    std::vector<uint8_t> bits(size_t(16) * 64, 0);
    VUMOOCR_IMAGE image{};
    image.resolution = 400;
    image.rowBytes = 16;
    image.rows = 64;
    image.bits = bits.data();
    image.area = {0, 0, 127, 63};
    // Each region spans 29 pixels both ways, one below the threshold of 30 for 400 dpi. The second
    // starts at x = 50, so its row can be told from the first one's.
    const LB labels[2] = {{1, 0, 0, 29, 29, 0, 0}, {2, 50, 0, 79, 29, 0, 0}};
    VUMOOCR_RECOGNIZE_PARAM p = validParam();
    auto* result = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
    result->rows = static_cast<tagRowColor**>(GR_CALLOC(1, sizeof(tagRowColor*)));
    // An earlier row put in by hand. Its address is kept so the test can see that growing the row
    // list moves the pointer and does not replace the row.
    tagRowColor* before = result->rows[0] = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
    result->rowCount = 1;
    // A global counter, so it is set to 0 here; what is read after the call then belongs to this
    // call.
    EXT_vumo_ocr_text3 = 0;
    ASSERT_EQ(idet_ocr_char(&image, labels, 2, &p, result, nullptr, 0), 0);
    EXPECT_EQ(EXT_vumo_ocr_text3, 0);
    EXPECT_EQ(result->charCount, 0u);
    // One earlier row plus one for each label makes three, with the second label's row at index 2.
    ASSERT_EQ(result->rowCount, 3u);
    EXPECT_EQ(result->rows[0], before) << "earlier rows stay in front";
    EXPECT_EQ(result->rows[2]->area.left, 50);
    EXPECT_EQ(image.area.right, 127) << "the image's area is restored";
    ext_FreeResult(result);
}

// A result of characters without rows, and rows the test gives it.
struct Layout {
    // This structure and all it lists come from the engine's allocator, because ext_FreeResult in
    // the destructor releases them.
    VUMOOCR_LAYOUT_STRUCTURE* r =
        static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
    Layout(const std::vector<tagCharColor>& chars, const std::vector<VUMOOCR_AREA>& rows) {
        // One slot more than needed, so that an empty list still asks for a block of non-zero
        // size.
        r->chars = static_cast<tagCharColor**>(GR_CALLOC(chars.size() + 1, sizeof(tagCharColor*)));
        for (const tagCharColor& c : chars) {
            auto* p = static_cast<tagCharColor*>(GR_MALLOC(sizeof(tagCharColor)));
            *p = c;
            r->chars[r->charCount++] = p;
        }
        r->rows = static_cast<tagRowColor**>(GR_CALLOC(rows.size() + 1, sizeof(tagRowColor*)));
        for (const VUMOOCR_AREA& a : rows) {
            // Zeroed, so a row starts with no characters; the test then sees just what ext_AddRow
            // puts in.
            auto* row = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
            row->area = a;
            r->rows[r->rowCount++] = row;
        }
    }
    ~Layout() { ext_FreeResult(r); }
};

TEST(AddedRows, CharactersJoinTheLargestRowCoveringMoreThanHalf) {
    const uint16_t kanji = code("合");
    // '2' lies inside row 0 (40 x 12) and row 1 (90 x 30). '4' spans x 70 to 79, of which row 2
    // reaches 74. The kanji has a Japanese second candidate as well.
    Layout page({charAt('1', 0, 0, 9, 9), charAt('2', 12, 2, 21, 11), charAt(kanji, 30, 0, 39, 9, kanji),
                 charAt('3', 50, 0, 59, 9), charAt('4', 70, 0, 79, 9)},
                {{0, 0, 40, 12}, {10, 0, 100, 30}, {68, 0, 74, 10}});
    // The index 1 marks the first added character. Character 0 lies wholly inside row 0 and still
    // gets no row, since it comes before that index.
    ASSERT_EQ(ext_AddRow(page.r, 1), 0);
    tagRowColor** rows = page.r->rows;
    EXPECT_EQ(page.r->chars[0]->row, nullptr) << "before the first added index";
    EXPECT_EQ(page.r->chars[1]->row, rows[1]) << "the larger of two covering rows";
    EXPECT_EQ(page.r->chars[2]->row, nullptr) << "wholly Japanese";
    EXPECT_EQ(page.r->chars[3]->row, rows[1]);
    // Row 2 covers under half of the last character: row 1 takes it.
    EXPECT_EQ(page.r->chars[4]->row, rows[1]);
    // Row 1 takes '2', '3' and '4' in the order of the result, so its third entry is character 4
    // of the page.
    ASSERT_EQ(rows[1]->charCount, 3u);
    EXPECT_EQ(rows[1]->chars[0], page.r->chars[1]);
    EXPECT_EQ(rows[1]->chars[2], page.r->chars[4]);
    EXPECT_EQ(rows[0]->charCount, 0u);
    EXPECT_EQ(rows[2]->charCount, 0u);
}

TEST(ResultLines, OccurrencesAndCharactersBecomeLines) {
    Layout page({charAt('A', 10, 20, 29, 39), charAt('B', 30, 20, 49, 39)}, {});
    tagCellColor cell{};
    page.r->root = &cell;
    // The second slot stands for a keyword character that was not found; it must still take its
    // place in the line.
    tagCharColor* slots[2] = {page.r->chars[0], nullptr};
    EXT_EXTRACT_INFO found[2]{};
    found[0].area = {10, 20, 49, 39};
    // Both occurrences share one slot array. The second sets num to 1 and so reads just the 'A'.
    found[0].chars = slots;
    found[0].num = 2;
    found[1].area = {31, 21, 49, 39};
    found[1].chars = slots;
    found[1].num = 1;
    EXT_ITEM_DEF item{};
    item.extracts = found;
    item.extractCount = 2;
    EXT_DATA_DEF data{};
    data.extracts = found;
    data.extractCount = 1;
    int32_t n = -1;
    // The third argument divides coordinates: with 2 the first occurrence's x range 10 to 49
    // becomes 5 to 24. The call for the data passes 1 and keeps 49.
    ASSERT_EQ(ext_SetItemResult(&item, 1, 2, page.r, &n), 0);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(ext_SetDataResult(&data, 1, 1, page.r, &n), 0);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(ext_SetCharResult(10, page.r, &n), 0);
    EXPECT_EQ(n, 2);
    // Two item lines, one value line and one line for each of the two characters make five. Each
    // call appends after the earlier ones and reports in n just what it added.
    ASSERT_EQ(page.r->domainCount, 5u);
    ASSERT_EQ(page.r->rowCount, 5u);
    tagDomainColor** l = page.r->domains;
    EXPECT_EQ(l[0]->kind, 8);
    EXPECT_EQ(l[0]->owner, &cell);
    EXPECT_EQ(l[0]->area.left, 5);
    EXPECT_EQ(l[0]->area.right, 24);
    EXPECT_EQ(l[1]->area.top, 10) << "21 / 2";
    ASSERT_EQ(l[0]->charCount, 2u);
    EXPECT_EQ(l[0]->chars[0]->code, 'A');
    EXPECT_NE(l[0]->chars[0], page.r->chars[0]) << "a copy";
    EXPECT_EQ(l[0]->chars[1]->code, 0) << "an empty slot is a zeroed character";
    EXPECT_EQ(l[2]->kind, 9);
    EXPECT_EQ(l[2]->area.right, 49);
    EXPECT_EQ(l[3]->kind, -10);
    // 'B' starts at x = 30, and ext_SetCharResult was given the divisor 10.
    EXPECT_EQ(l[4]->area.left, 3);
    ASSERT_EQ(l[4]->charCount, 1u);
    EXPECT_EQ(l[4]->chars[0]->code, 0);
    // A line and its row are listed twice, in the result and in the line, through the same
    // pointer.
    EXPECT_EQ(page.r->rows[4], l[4]->rows[0]);
    // Nothing to append changes nothing; failing memory leaves the lines as they were.
    EXT_ITEM_DEF none{};
    ASSERT_EQ(ext_SetItemResult(&none, 1, 1, page.r, &n), 0);
    EXPECT_EQ(n, 0);
    // Fails the first, second, third and fourth allocation in turn. Whichever one fails, both
    // counts must stay at 5, so a caller never meets a half-added line.
    for (int k = 1; k <= 4; ++k) {
        glyphread::memctl::failNthAllocation(k);
        EXPECT_EQ(ext_SetItemResult(&item, 1, 1, page.r, &n), 0x10001) << k;
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(page.r->domainCount, 5u) << k;
        EXPECT_EQ(page.r->rowCount, 5u) << k;
    }
}

TEST(ResultLines, PairedItemsAndValuesThenCharacters) {
    // Two item occurrences share the value right of the first and below the second; an unpaired
    // value of a second group gives no line.
    Layout page({charAt('A', 10, 20, 29, 39), charAt('1', 40, 20, 59, 39), charAt('B', 40, 0, 59, 15)}, {});
    tagCellColor cell{};
    page.r->root = &cell;
    EXT_EXTRACT_INFO items[2]{}, value{}, lone{};
    // The first item lies left of the value at the same height (x 10 to 29 against 40 to 59). The
    // second lies above it in the same columns (y 0 to 15 against 20 to 39).
    items[0].area = {10, 20, 29, 39};
    items[1].area = {40, 0, 59, 15};
    value.area = {40, 20, 59, 39};
    lone.area = {300, 300, 310, 310};
    char text[] = "A";
    EXT_ITEM_DEF item{};
    item.keyword = text;
    item.extracts = items;
    item.extractCount = 2;
    EXT_DATA_DEF data{};
    data.extracts = &value;
    data.extractCount = 1;
    EXT_KEYWORD group{};
    group.items = &item;
    group.itemCount = 1;
    group.datas = &data;
    group.dataCount = 1;
    ASSERT_EQ(ext_KeyWordSetResultET(page.r, &group), 0);
    // Two pairs of item (8) and value (9), then one -10 line for each of the three characters,
    // seven in all. The value is written once for each item that shares it.
    const std::vector<int32_t> kinds = {8, 9, 8, 9, -10, -10, -10};
    ASSERT_EQ(page.r->domainCount, kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(page.r->domains[i]->kind, kinds[i]) << i;
        EXPECT_EQ(page.r->domains[i]->owner, &cell) << i;
    }
    EXPECT_EQ(page.r->domains[0]->area.left, 10);
    EXPECT_EQ(page.r->domains[1]->area.left, 40);
    EXPECT_EQ(page.r->domains[2]->area.top, 0);
    EXPECT_EQ(page.r->domains[3]->area.top, 20) << "the shared value again";
    EXPECT_EQ(cell.domainCount, kinds.size()) << "all owned by the current domain";
    // No group: only the character lines; memory running out gives 0x10001.
    Layout bare({charAt('A', 10, 20, 29, 39)}, {});
    bare.r->root = &cell;
    ASSERT_EQ(ext_KeyWordSetResultET(bare.r, nullptr), 0);
    ASSERT_EQ(bare.r->domainCount, 1u);
    EXPECT_EQ(bare.r->domains[0]->kind, -10);
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(ext_KeyWordSetResultET(bare.r, &group), 0x10001);
    glyphread::memctl::failNthAllocation(0);
    // The cell is a local variable, so no result frees the domain list that the engine allocated
    // for it; the test does that itself.
    GR_FREE(cell.domains);
}

TEST(KeywordEntry, ChecksListFileAndBalancedLinesOnABlankPage) {
    const std::string dir = qv::testing::makeTempDir("kwentry");
    VUMOOCR_RECOGNIZE_PARAM p = validParam();
    // Checks first; the result is made usable before them.
    {
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        EXPECT_EQ(ocr_extract_keyword(nullptr, &p, &result), 0x20002);
        ASSERT_NE(result, nullptr);
        EXPECT_NE(result->root, nullptr);
        ext_FreeResult(result);
        Page grey(8);
        VUMOOCR_BITMAP* handle = &grey.record;
        result = nullptr;
        // ext_MakeResult widens an 8-bit page, but this entry refuses it. The word is the one a
        // missing DIB gives in ext_MakeBinImage.
        EXPECT_EQ(ocr_extract_keyword(&handle, &p, &result), 0x20008) << "colour pages only";
        ext_FreeResult(result);
        using glyphread::compat::Module;
        glyphread::compat::withholdModule(Module::Binarization, true);
        Page colour(24);
        handle = &colour.record;
        result = nullptr;
        EXPECT_EQ(ocr_extract_keyword(&handle, &p, &result), 0x20010);
        glyphread::compat::withholdModule(Module::Binarization, false);
        ext_FreeResult(result);
    }
    glyphread::modules::bindLinkedModules();
    // A blank 400 dpi page: no label is read. Without the list file 0x10000 and no lines; with a
    // keyword that finds nothing one empty item line and one empty value line. The caller's
    // exclusion rectangle is never reduced.
    for (bool withList : {false, true}) {
        // Both rounds use one directory, so the round without the file has to come first.
        if (withList)
            std::ofstream(dir + "/mitsumori_keyword.txt", std::ios::binary)
                << formstest::sjis("1\ntotal 合計\nR4\nnum10\n0\n1\n合計\n0\n0\n");
        setenv("GLYPHREAD_FORM_DATA_DIR", dir.c_str(), 1);
        Page page(24, 400, 200);
        page.record.resolution = 400;
        // Odd right and bottom edges make any halving visible: 201 / 2 would leave 100 and 101 / 2
        // would leave 50.
        page.excluded = {100, 50, 201, 101};
        page.record.areas = &page.excluded;
        page.record.areaCount = 1;
        VUMOOCR_BITMAP* handle = &page.record;
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        // The second call gets the result of the first. It appends its lines, so two calls with a
        // list leave 8, 9, 8, 9.
        for (int call = 0; call < 2; ++call) {
            const int32_t e = ocr_extract_keyword(&handle, &p, &result);
            EXPECT_EQ(e, withList ? 0 : 0x10000) << call;
            EXPECT_EQ(page.excluded.right, 201) << call;
            EXPECT_EQ(page.excluded.bottom, 101) << call;
        }
        // Unset before the ASSERTs below, which would return from the test and leave the variable
        // to later tests.
        unsetenv("GLYPHREAD_FORM_DATA_DIR");
        ASSERT_NE(result, nullptr);
        const std::vector<int32_t> kinds =
            withList ? std::vector<int32_t>{8, 9, 8, 9} : std::vector<int32_t>{};
        ASSERT_EQ(result->domainCount, kinds.size());
        for (size_t i = 0; i < kinds.size(); ++i) {
            EXPECT_EQ(result->domains[i]->kind, kinds[i]) << i;
            EXPECT_EQ(result->domains[i]->charCount, 0u) << i;
        }
        EXPECT_EQ(result->root->domainCount, kinds.size());
        ext_FreeResult(result);
    }
}

TEST(KeywordFileEntries, TheResultKeepsItsOwnCharacters) {
    const std::string dir = qv::testing::makeTempDir("kwfile");
    const uint16_t go = code("合"), kei = code("計");
    for (bool withFile : {false, true}) {
        if (withFile)
            std::ofstream(dir + "/tokutei_keyword.txt", std::ios::binary)
                << formstest::sjis("1\nestimate\n1\n合計\n1\n*\n0\n1\nnum1\n0\n");
        setenv("GLYPHREAD_FORM_DATA_DIR", dir.c_str(), 1);
        // The two characters stand side by side on one line and spell the keyword of the
        // definition file. Each has its own code as second candidate.
        Layout page({charAt(go, 100, 100, 139, 139, go), charAt(kei, 150, 100, 189, 139, kei)}, {});
        Layout added({charAt('1', 300, 100, 329, 139), charAt('2', 340, 100, 369, 139)}, {});
        page.r->chars[0]->real = page.r->chars[1]->real = 1;
        tagCellColor cell{};
        cell.area = {0, 0, 1000, 1000};
        page.r->root = &cell;
        // Remembers the address of the list. The call searches the added characters too, so the
        // page must end up with its own array and its count of 2, not a longer merged list.
        tagCharColor** const own = page.r->chars;
        const int32_t e = ext_DrivenExtractTextblock({0, 0, 999, 999}, nullptr, 0, &page.r, &added.r, 400);
        unsetenv("GLYPHREAD_FORM_DATA_DIR");
        EXPECT_EQ(e, withFile ? 0 : 0x10000);
        EXPECT_EQ(page.r->chars, own);
        EXPECT_EQ(page.r->charCount, 2u);
        if (withFile) {
            // The keyword's item line (the value needs rows this page does not have).
            ASSERT_GE(page.r->domainCount, 1u);
            EXPECT_EQ(page.r->domains[0]->kind, 8);
            EXPECT_EQ(page.r->domains[0]->charCount, 2u);
            EXPECT_EQ(cell.domainCount, page.r->domainCount);
            EXPECT_EQ(added.r->chars[0]->owner, nullptr) << "the added characters stay with their result";
        } else {
            EXPECT_EQ(page.r->domainCount, 0u);
        }
        // The cell lives for one round, so its engine-allocated list is freed in the same round.
        GR_FREE(cell.domains);
    }
    // The caller's result without a definition file: made usable, 0x10000.
    VUMOOCR_BITMAP record{};
    record.size = 48;
    record.resolution = 400;
    VUMOOCR_BITMAP* handle = &record;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    // A new directory, because the first one holds a definition file by now.
    const std::string empty = qv::testing::makeTempDir("kwfilenone");
    setenv("GLYPHREAD_FORM_DATA_DIR", empty.c_str(), 1);
    EXPECT_EQ(ext_extract_keyword(&handle, nullptr, &result), 0x10000);
    unsetenv("GLYPHREAD_FORM_DATA_DIR");
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result->root, nullptr);
    EXPECT_EQ(result->domainCount, 0u);
    ext_FreeResult(result);
}

TEST(ResultLines, DistanceFilterClearsFarCandidates) {
    // The character's own distance is 300 and its candidates have 100, 201 and 200 against a limit
    // of 200. So 'A' and 'C' go, while 'B' and 'D' stay.
    tagCharColor c = charAt('A', 0, 0, 9, 9, 'B');
    c.real = 300;
    c.moreCands[0].distance = 100;
    c.moreCands[1] = {uint16_t('C'), 201};
    c.moreCands[2] = {uint16_t('D'), 200};
    Layout page({charAt('Z', 0, 0, 9, 9), c}, {});
    page.r->chars[0]->real = 999;
    ASSERT_EQ(ext_CheckDistance(page.r, 1, 200), 0);
    EXPECT_EQ(page.r->chars[0]->code, 'Z') << "before the first index";
    // A code is cleared to 0 in place and nothing moves up. A reader can meet an empty first code
    // with valid candidates behind it.
    EXPECT_EQ(page.r->chars[1]->code, 0);
    EXPECT_EQ(page.r->chars[1]->moreCands[0].code, 'B');
    EXPECT_EQ(page.r->chars[1]->moreCands[1].code, 0);
    EXPECT_EQ(page.r->chars[1]->moreCands[2].code, 'D') << "equal to the limit stays";
}

} // namespace
