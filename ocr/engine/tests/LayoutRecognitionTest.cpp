// Layout-structure recognition: the input checks, the reduction, the page-border exclusions, the images
// attached to the layout, the engine parameters held for a call, cancelling, the per-cell walk of
// nested tables and the rows made from recognised characters.
#include "colour/recognize/LayoutRecognition.h"
#include "api/EngineParams.h"
#include "api/ThreadData.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "modules/LinkedModules.h"

#include "DibTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A one-bit page (index 1 black) with lines of character-like outlined boxes.
BITMAPINFO* oneBitPage(int w, int h) {
    // The page comes from the heap and passes to the caller: a Request releases it in its
    // destructor, while a test that uses the page without a Request has to call GR_FREE itself.
    BITMAPINFO* dib = glyphtest::makeDib(w, h, 1);
    uint8_t* px = GetBitPointer(dib);
    const int row = GetImageWidthByte(dib);
    // Rows lie bottom-up in the bitmap, so y counts from the top and h - 1 - y picks the stored
    // row. The leftmost pixel is the highest bit of its byte: x = 10 falls in byte 1 under the
    // mask 0x20.
    auto set = [&](int x, int y) { px[size_t(h - 1 - y) * row + x / 8] |= uint8_t(0x80 >> (x % 8)); };
    // Boxes repeat every 24 pixels across and 40 down, and the two bounds keep them on the page. A
    // 400 x 300 page takes all 5 lines of 12, the last box starting at x = 304, y = 200. A 100 x
    // 100 page takes a single line of two boxes, since the next line would need 80 + 24 < 100.
    for (int line = 0; line < 5 && 40 + line * 40 + 24 < h; ++line)
        for (int c = 0; c < 12 && 40 + c * 24 + 18 < w; ++c) {
            const int x0 = 40 + c * 24, y0 = 40 + line * 40;
            // Each box is 18 x 22 with an outline three pixels thick; every third one also gets a
            // bar at y0 + 11, so the shapes in a line are not all alike.
            for (int y = y0; y < y0 + 22; ++y)
                for (int x = x0; x < x0 + 18; ++x)
                    if (y < y0 + 3 || y >= y0 + 19 || x < x0 + 3 || x >= x0 + 15 ||
                        (c % 3 == 0 && y == y0 + 11))
                        set(x, y);
        }
    return dib;
}

// The process and thread records the segmentation's elements are counted in, and the linked modules.
class EngineRecords : public ::testing::Environment {
public:
    void SetUp() override {
        AttachProcess();
        glyphread::modules::bindLinkedModules();
    }
};
// Registering from a static initialiser puts the environment in place before the tests are run,
// and its SetUp then runs once ahead of the first test. GoogleTest owns the object and deletes it,
// so the pointer must not be freed here.
const auto* const gEngineRecords = ::testing::AddGlobalTestEnvironment(new EngineRecords);

// A valid request that the tests alter field by field. input.bitmap points at the bitmap member of
// the same object, so a copied Request would still refer to the original; build one in place for
// each call instead.
struct Request {
    BITMAPINFO* dib = nullptr;
    VUMOOCR_BITMAP bitmap{};
    VUMOOCR_LAYOUT_INPUT input{};
    COLOUR_LAYOUT_PARAM param{};
    explicit Request(BITMAPINFO* d, int32_t dpi = 200) : dib(d) {
        bitmap.size = sizeof bitmap;
        bitmap.bitmapInfo = dib;
        bitmap.resolution = dpi;
        // Area bounds are inclusive, so a 400 x 300 page gives {0, 0, 399, 299}. The height goes
        // through abs because a top-down bitmap stores it as a negative number.
        bitmap.area = VUMOOCR_AREA{0, 0, uint16_t(dib->bmiHeader.biWidth - 1),
                                   uint16_t(std::abs(dib->bmiHeader.biHeight) - 1)};
        input.bitmap = &bitmap;
        param.size = sizeof param;
        // The low 16 bits are the categories and the bits above them the kinds; a request needs at
        // least one of both. 0x1FFFF sets all the categories and one kind, whereas 0x0FFFF and
        // 0x70000 each lack one half and are refused in the input checks.
        param.char_flags = 0x1FFFF;
        param.palette_max = 16;
        param.layout_flags = 0x0B; // tables and text blocks, black-and-white colours
    }
    // The page is released through dib and not through bitmap.bitmapInfo, because a test may set
    // bitmapInfo to null to provoke a refusal and the page must still be freed.
    ~Request() { GR_FREE(dib); }
};

TEST(LayoutStructureInput, EveryCheckAnswersItsWord) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything. That is
        // why the excluded area they refer to is a static object: it can be named without a
        // capture, and its address stays valid during the call.
        void (*spoil)(Request&);
        uint32_t word;
    };
    static VUMOOCR_AREA outside{0, 0, 500, 10};
    // Each entry spoils one aspect of a request that is otherwise valid, so the expected word can
    // be traced to that check. 0x8001 stored in the signed 16-bit count becomes -32767, and the
    // area {0, 0, 500, 10} reaches past the page's last column, 399.
    const Case cases[] = {
        {"no bitmap record", [](Request& r) { r.input.bitmap = nullptr; }, 0x20002},
        {"bitmap size 0", [](Request& r) { r.bitmap.size = 0; }, 0x2000E},
        {"bitmap size 49", [](Request& r) { r.bitmap.size = 49; }, 0x2000E},
        {"parameter size 49", [](Request& r) { r.param.size = 49; }, 0x2000E},
        {"no pixels", [](Request& r) { r.bitmap.bitmapInfo = nullptr; }, 0x20008},
        {"resolution 0", [](Request& r) { r.bitmap.resolution = 0; }, 0x20008},
        {"area past the width", [](Request& r) { r.bitmap.area.right = 400; }, 0x20009},
        {"inverted area", [](Request& r) { r.bitmap.area.left = 300, r.bitmap.area.right = 10; }, 0x20009},
        {"excluded outside", [](Request& r) { r.bitmap.areas = &outside, r.bitmap.areaCount = 1; }, 0x20009},
        {"excluded count bit 15", [](Request& r) { r.bitmap.areaCount = int16_t(0x8001); }, 0x20009},
        {"no kind bits", [](Request& r) { r.param.char_flags = 0x0FFFF; }, 0x2000B},
        {"no category bits", [](Request& r) { r.param.char_flags = 0x70000; }, 0x2000C},
        {"orientation 3", [](Request& r) { r.param.orientation = 3; }, 0x2000A},
        {"orientation 6", [](Request& r) { r.param.orientation = 6; }, 0x2000A},
        {"palette below reserved", [](Request& r) { r.param.reserved_count = 17; }, 0x2000E},
        {"negative percentage", [](Request& r) { r.param.percentage = -1; }, 0x2000E},
        {"no layout bits 0-2", [](Request& r) { r.param.layout_flags = 0x08; }, 0x2000E},
    };
    for (const Case& c : cases) {
        // A fresh request for each case keeps one case's damage out of the next.
        Request r(oneBitPage(400, 300));
        c.spoil(r);
        // The pointer starts as a non-null address that is no layout, so the null check below
        // passes only if the refused call itself cleared it. Starting from nullptr would prove
        // nothing.
        VUMOOCR_LAYOUT_STRUCTURE* layout = reinterpret_cast<VUMOOCR_LAYOUT_STRUCTURE*>(&r);
        EXPECT_EQ(ocr_recognize_layout_structure(&r.input, &r.param, nullptr, nullptr, &layout), c.word)
            << c.name;
        EXPECT_EQ(layout, nullptr) << c.name << ": the caller's pointer is never left stale";
    }
}

TEST(LayoutStructureInput, AShorterRecordReadsItsMissingFieldsAsZero) {
    // Up to the flags: the progress function is missing and reads as none.
    Request r(oneBitPage(400, 300));
    // The size ends the record just before progress. layout_flags lies ahead of that point and is
    // still read; otherwise the call would be refused for having no layout bits instead of
    // answering 0.
    r.param.size = int32_t(offsetof(COLOUR_LAYOUT_PARAM, progress));
    r.param.progress = reinterpret_cast<VUMOOCR_PROGRESS>(0x1); // past the record: never called
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(ocr_recognize_layout_structure(&r.input, &r.param, nullptr, nullptr, &layout), 0u);
    ocr_free_document_structure(layout, nullptr);
    // A record that ends before the flags has no layout bits at all.
    r.param.size = int32_t(offsetof(COLOUR_LAYOUT_PARAM, layout_flags));
    // layout still holds the address released above. It is handed over only as a place for the
    // result, and nothing may read through it after this refusal.
    EXPECT_EQ(ocr_recognize_layout_structure(&r.input, &r.param, nullptr, nullptr, &layout), 0x2000Eu);
}

TEST(LayoutStructureReduction, FactorByDepthResolutionAndMode) {
    struct Case {
        int bits;
        int32_t dpi;
        int mode;
        int factor;
    } cases[] = {{1, 600, 0, 1},  {24, 200, 0, 1}, {24, 201, 0, 2}, {24, 400, 0, 2},
                 {24, 401, 0, 3}, {24, 240, 1, 1}, {24, 241, 1, 2}, {8, 300, 0, 2}};
    // The cases sit on either side of the steps. In mode 0 the deeper pages agree with the
    // resolution divided by 200 and rounded up: 200 gives 1, 201 and 400 give 2, 401 gives 3, and
    // 300 at 8 bits gives 2. Mode 1 moves the first step to 240, and the one-bit page stays at 1
    // even at 600 dpi.
    for (const Case& c : cases)
        EXPECT_EQ(layoutReductionFactor(c.bits, c.dpi, c.mode), c.factor)
            << c.bits << " bits " << c.dpi << " dpi";
}

TEST(LayoutStructurePage, WholePageGetsBorderExclusionsOnlyInThePlainForm) {
    // Form 0 is the plain entry on the whole page, form 1 the second entry on the same page, and
    // form 2 the plain entry with an area one column short (398 instead of 399). That single
    // column is enough for the page to lose its border exclusions.
    for (int form = 0; form < 3; ++form) {
        Request r(oneBitPage(400, 300));
        if (form == 2) r.bitmap.area.right = 398; // not the whole page
        VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
        const uint32_t rc =
            form == 1 ? ocr_recognize_layout_structure2(&r.input, &r.param, nullptr, nullptr, &layout)
                      : ocr_recognize_layout_structure(&r.input, &r.param, nullptr, nullptr, &layout);
        ASSERT_EQ(rc, 0u) << form;
        ASSERT_NE(layout, nullptr);
        ASSERT_NE(layout->root, nullptr);
        EXPECT_EQ(layout->root->excludedCount, form == 0 ? 6 : 0) << form;
        if (form == 0) {
            // Two of the six areas are checked, with inclusive bounds on the 400 x 300 page: entry
            // 1 is the 16 x 16 square in the top right corner, and entry 4 a strip 11 pixels wide
            // down the full left side. The indexes make the order of the list part of what is
            // tested.
            const VUMOOCR_AREA* e = layout->root->excluded;
            EXPECT_EQ((std::vector<int>{e[1].left, e[1].top, e[1].right, e[1].bottom}),
                      (std::vector<int>{384, 0, 399, 15}));
            EXPECT_EQ((std::vector<int>{e[4].left, e[4].top, e[4].right, e[4].bottom}),
                      (std::vector<int>{0, 0, 10, 299}));
        }
        ocr_free_document_structure(layout, nullptr);
    }
}

TEST(LayoutStructurePage, ImagesAreAttachedUnlessBit8AsksNot) {
    for (const uint32_t extra : {0u, 0x100u}) {
        Request r(oneBitPage(400, 300));
        r.param.layout_flags |= extra;
        VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
        ASSERT_EQ(ocr_recognize_layout_structure(&r.input, &r.param, nullptr, nullptr, &layout), 0u);
        ASSERT_NE(layout, nullptr);
        // The four pointers are expected to be set or null together, so code that reads one of
        // them has to allow for a layout made with 0x100.
        const bool attached = extra == 0;
        EXPECT_EQ(layout->lineImage != nullptr, attached);
        EXPECT_EQ(layout->textImage != nullptr, attached);
        EXPECT_EQ(layout->textImageParam != nullptr, attached);
        EXPECT_EQ(layout->bitmap != nullptr, attached);
        if (attached) {
            // A one-bit page is not reduced, so the line image keeps the page's 300 rows.
            EXPECT_EQ(layout->reduction, 1u);
            EXPECT_EQ(layout->lineImage->rows, 300);
            EXPECT_GT(layout->textScale, 0.0);
        }
        // Text blocks of the one-bit page were found and every colour came from the palette.
        uint32_t text = 0;
        // This count and the palette limit are checked for both flag values: leaving the images
        // out must not change whether blocks are found or how many colours are used.
        for (uint32_t i = 0; i < layout->domainCount; ++i)
            if (layout->domains[i]->kind == 0) ++text;
        EXPECT_GE(text, 1u);
        EXPECT_LE(layout->colorCount, r.param.palette_max);
        ocr_free_document_structure(layout, nullptr);
    }
}

TEST(LayoutStructurePage, HeightLimitsComeBackAfterEveryForm) {
    // 7 and 9 stand for limits the caller has chosen. They are set once, before the loop, so an
    // entry that fails to put them back is caught right after its own call and would also show in
    // the later forms.
    vumo_ocr_set_engine_param("KeisenHeightMax", "7");
    vumo_ocr_set_engine_param("SeparatorHeightMax", "9");
    for (int form = 0; form < 3; ++form) {
        Request r(oneBitPage(400, 300));
        VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
        uint32_t rc = 0;
        if (form == 0) rc = ocr_recognize_layout_structure2(&r.input, &r.param, nullptr, nullptr, &layout);
        if (form == 1)
            rc = ocr_recognize_layout_structure2_binReuse(&r.input, &r.param, nullptr, nullptr, nullptr,
                                                          nullptr, &layout);
        if (form == 2) rc = ocr_recognize_layout_structure_for_DRAV(&r.input, &r.param, &layout, 1);
        // EXPECT rather than ASSERT matters here: an ASSERT would leave the test at once and skip
        // the two calls at its end that replace the limits.
        EXPECT_EQ(rc, 0u) << form;
        ocr_free_document_structure(layout, nullptr);
        EXPECT_EQ(ENGPRM_getKeisenHeightMax(), 7) << form;
        EXPECT_EQ(ENGPRM_getSeparatorHeightMax(), 9) << form;
    }
    // The limits belong to the engine and not to a request, so without these calls 7 and 9 would
    // carry over into the tests that follow.
    vumo_ocr_set_engine_param("KeisenHeightMax", nullptr);
    vumo_ocr_set_engine_param("SeparatorHeightMax", nullptr);
}

int gReports = 0;
// Returning 0 asks the engine to stop. The number of calls goes into a global, which the test
// clears before it starts the recognition.
int32_t stopAtFirst(VUMOOCR_PROCESS_INFO*) {
    ++gReports;
    return 0;
}

TEST(LayoutStructurePage, ACancelReturnsZeroAndNoLayout) {
    Request r(oneBitPage(400, 300));
    r.param.progress = stopAtFirst;
    gReports = 0;
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    // A cancel is not reported as an error. The return value is the same 0 as for success, so a
    // caller has to look at the layout pointer to tell the two apart.
    EXPECT_EQ(ocr_recognize_layout_structure(&r.input, &r.param, nullptr, nullptr, &layout), 0u);
    EXPECT_EQ(layout, nullptr);
    // The engine must not report again once it has been told to stop; a second report would raise
    // the count to 2.
    EXPECT_EQ(gReports, 1);
    LAYOUT_PROCESS_TIME times{};
    // The times can be asked for even after a cancelled run, and a null record is answered with 0
    // as well.
    EXPECT_EQ(vumo_ocr_debug_get_layout_structure_process_time(&times), 0u);
    EXPECT_EQ(vumo_ocr_debug_get_layout_structure_process_time(nullptr), 0u);
    EXPECT_EQ(sizeof times.values / sizeof times.values[0], 9u);
}

TEST(LayoutStructurePage, AGreyPageIsConvertedForTheCallAndTheCallersBitmapComesBack) {
    glyphread::modules::bindLinkedModules();
    BITMAPINFO* grey = glyphtest::makeDib(600, 400, 8);
    std::memset(GetBitPointer(grey), 255, size_t(GetImageWidthByte(grey)) * 400);
    Request r(grey, 300);
    r.param.layout_flags = 0x03; // colour path
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(ocr_recognize_layout_structure(&r.input, &r.param, nullptr, nullptr, &layout), 0u);
    // The pointer itself is compared: whatever bitmap the call worked on, the caller's record must
    // refer to the caller's own page again when it returns.
    EXPECT_EQ(r.bitmap.bitmapInfo, grey);
    ASSERT_NE(layout, nullptr);
    // 300 dpi at 8 bits gives a factor of 2, so the 400 rows of the page become 200 in the line
    // image.
    EXPECT_EQ(layout->reduction, 2u);
    EXPECT_EQ(layout->lineImage->rows, 200);
    EXPECT_LE(layout->colorCount, r.param.palette_max);
    ocr_free_document_structure(layout, nullptr);
}

// ---- The per-cell walk -------------------------------------------------------------------------

struct Tree {
    // Each block handed out is noted here and released from this flat list, so the destructor need
    // not follow the links between tables, corners and cells, and a test may link them in any
    // shape.
    std::vector<void*> blocks;
    template <typename T> T* make() {
        // The memory is zeroed and no constructor runs. Fields a test leaves alone are therefore
        // null or 0, which is how a cell without tables ends the walk.
        T* p = static_cast<T*>(GR_CALLOC(1, sizeof(T)));
        blocks.push_back(p);
        return p;
    }
    template <typename T> T** array(size_t n) {
        // An empty array still gets room for one pointer, so the allocation is never asked for
        // zero elements.
        T** p = static_cast<T**>(GR_CALLOC(n ? n : 1, sizeof(T*)));
        blocks.push_back(p);
        return p;
    }
    ~Tree() {
        for (void* p : blocks)
            GR_FREE(p);
    }
    // A table of one corner per given area, each corner holding one cell of its area.
    tagDomainColor* table(tagCellColor* owner, const std::vector<VUMOOCR_AREA>& corners) {
        // The links run both ways: the table points up to the cell that holds it and down to its
        // corners, and each corner to its cells. Both the corner and the cell name the table as
        // owner, so a cell does not lead back to its corner.
        auto* d = make<tagDomainColor>();
        d->owner = owner;
        d->kind = 1;
        d->corners = array<tagCornerColor>(corners.size());
        d->cornerCount = uint32_t(corners.size());
        for (size_t i = 0; i < corners.size(); ++i) {
            auto* c = make<tagCornerColor>();
            c->owner = d;
            c->area = corners[i];
            c->cells = array<tagCellColor>(1);
            c->cellCount = 1;
            auto* cell = make<tagCellColor>();
            cell->owner = d;
            cell->area = corners[i];
            c->cells[0] = cell;
            d->corners[i] = c;
        }
        return d;
    }
};

// Runs the walk without images or layout bits, which leaves just the visiting of cells to observe,
// and returns how many cells were entered, the starting page included.
uint32_t walk(tagCellColor* page, int32_t budget) {
    COLOUR_LAYOUT_PARAM options{};
    options.size = sizeof options;
    options.nest_budget = budget;
    int32_t cancel = 0;
    CELL_RECOG_CONTEXT ctx{};
    ctx.cancel = &cancel;
    ctx.factor = 1;
    // The counter is a global that the walk adds to, so it has to be cleared before each run; that
    // lets one tree be walked several times with different budgets.
    round_recogCell = 0;
    EXPECT_EQ(recognizeCell(&ctx, &options, page, 1), 0u);
    return uint32_t(round_recogCell);
}

TEST(CellWalk, TheNestingBudgetSkipsTablesAndDuplicateCornersAreEnteredOnce) {
    Tree t;
    auto* page = t.make<tagCellColor>();
    page->area = VUMOOCR_AREA{0, 0, 999, 999};
    page->domains = t.array<tagDomainColor>(3);
    page->domainCount = 3;
    for (int i = 0; i < 3; ++i)
        page->domains[i] = t.table(page, {VUMOOCR_AREA{uint16_t(i * 300), 0, uint16_t(i * 300 + 200), 100}});
    // The page itself uses one unit of the budget. With 1 nothing is left for a table, with 3 the
    // page and two single-cell tables fit, and without a limit the count is 1 + 3 = 4.
    EXPECT_EQ(walk(page, 1), 1u) << "a budget of 1 skips every table";
    EXPECT_EQ(walk(page, 3), 3u) << "a budget of 3 enters two of three tables";
    EXPECT_EQ(walk(page, 0), 4u) << "0 is unlimited";

    // Two corners overlapping by half in both directions: only the first one's cells are walked.
    Tree u;
    auto* other = u.make<tagCellColor>();
    other->domains = u.array<tagDomainColor>(1);
    other->domainCount = 1;
    // The second corner shares the square from 40 to 100 with the first, more than half of its
    // side both ways, and is taken for the same corner. The third begins at x = 300 and touches
    // neither.
    other->domains[0] = u.table(other, {VUMOOCR_AREA{0, 0, 100, 100}, VUMOOCR_AREA{40, 40, 140, 140},
                                        VUMOOCR_AREA{300, 0, 400, 100}});
    EXPECT_EQ(walk(other, 0), 3u) << "the page, the first corner and the third, which lies apart";
}

TEST(CellWalk, MetafileCharactersWithoutFlagsFailTextBlocks) {
    Tree t;
    auto* page = t.make<tagCellColor>();
    page->area = VUMOOCR_AREA{0, 0, 99, 99};
    BITMAPINFO* dib = oneBitPage(100, 100);
    VUMOOCR_IMAGE line{};
    line.resolution = 200;
    // 16 bytes a row hold the 100 pixels with padding, and 16 x 100 rows give the 1600 bytes of
    // the buffer. The image merely points at the vector, which has to outlive the call.
    line.rowBytes = 16;
    line.rows = 100;
    std::vector<uint8_t> bits(1600, 0);
    line.bits = bits.data();
    // The character is zeroed and so carries no flags, yet the count below says that characters
    // were supplied. With the text-block bit set, that combination makes the call answer 14.
    tagCharColor* one = t.make<tagCharColor>();
    COLOUR_LAYOUT_PARAM options{};
    options.layout_flags = 0x02;
    int32_t cancel = 0;
    CELL_RECOG_CONTEXT ctx{};
    ctx.recogImage = dib;
    ctx.lineImage = &line;
    ctx.cancel = &cancel;
    ctx.factor = 1;
    ctx.chars = &one;
    ctx.charCount = 1;
    EXPECT_EQ(recognizeCell(&ctx, &options, page, 1), 14u);
    GR_FREE(dib);
}

// ---- Rows from recognised characters -----------------------------------------------------------

VUMOOCR_CHAR ch(uint16_t code, uint16_t l, uint16_t t, uint16_t r, uint16_t b) {
    // Just the first candidate is filled; the others stay 0. Both rectangles get the same area, so
    // the result does not depend on which of the two is used.
    VUMOOCR_CHAR c{};
    c.cand[0].code = code;
    c.rect = c.rect2 = VUMOOCR_AREA{l, t, r, b};
    return c;
}

TEST(CharacterRows, LineFeedsSplitRowsAndNoRowIsEmpty) {
    struct Case {
        const char* name;
        std::vector<uint16_t> codes;
        std::vector<uint32_t> rowSizes;
    } cases[] = {
        {"ending with a line feed", {'A', 'B', 0xFFFE}, {2}},
        {"two line feeds", {'A', 10, 0xFFFE, 'B', 0xFFFE}, {1, 1}},
        {"no line feed", {'A', 'B', 'C'}, {3}},
        {"after the last line feed", {'A', 10, 'B'}, {1}},
    };
    // Both 10 and 0xFFFE end a row, and neither counts in its size. Two in succession do not make
    // an empty row: A, 10, 0xFFFE, B, 0xFFFE gives two rows of one. Without a line feed the whole
    // string is one row, but characters behind the last line feed get no row of their own: A, 10,
    // B gives a single row of one.
    for (const Case& c : cases) {
        std::vector<VUMOOCR_CHAR> results;
        for (size_t i = 0; i < c.codes.size(); ++i)
            results.push_back(ch(c.codes[i], uint16_t(10 * i), 0, uint16_t(10 * i + 8), 10));
        tagDomainColor d{};
        d.area = VUMOOCR_AREA{0, 0, 200, 50};
        ASSERT_EQ(setCharResult(&d, uint32_t(results.size()), results.data(), 1), 0) << c.name;
        std::vector<uint32_t> sizes;
        for (uint32_t r = 0; r < d.rowCount; ++r)
            sizes.push_back(d.rows[r]->charCount);
        EXPECT_EQ(sizes, c.rowSizes) << c.name;
        for (uint32_t i = 0; i < d.charCount; ++i)
            EXPECT_NE(d.chars[i]->code, 0xFFFE) << c.name << ": a line feed is stored as 10";
        setCharResult(&d, 0, nullptr, 1); // releases them
        EXPECT_EQ(d.rowCount, 0u);
        EXPECT_EQ(d.charCount, 0u);
    }
}

TEST(CharacterRows, RectanglesAreScaledDownOutward) {
    VUMOOCR_CHAR one = ch('A', 3, 3, 8, 8);
    tagDomainColor d{};
    d.area = VUMOOCR_AREA{0, 0, 100, 100};
    ASSERT_EQ(setCharResult(&d, 1, &one, 2), 0);
    // At a factor of 2 the left edge, 3 / 2 = 1.5, goes down to 1, and the right edge, 8 / 2, is
    // exactly 4. The row around a single character has the same edges.
    EXPECT_EQ(d.chars[0]->imageArea.left, 1);
    EXPECT_EQ(d.chars[0]->imageArea.right, 4);
    EXPECT_EQ(d.rows[0]->area.left, 1);
    EXPECT_EQ(d.rows[0]->area.right, 4);
    setCharResult(&d, 0, nullptr, 1);
}

} // namespace

// ---- Colour addition ---------------------------------------------------------------------------

namespace {

// A 24-bit page: white with lines of boxes in the given ink (blue, green, red order).
BITMAPINFO* colourPage(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    BITMAPINFO* dib = glyphtest::makeDib(w, h, 24);
    uint8_t* px = GetBitPointer(dib);
    const int row = GetImageWidthByte(dib);
    // The row width in bytes is used, so any padding at the end of a row is filled too.
    std::memset(px, 255, size_t(row) * h);
    for (int line = 0; line < 5 && 40 + line * 40 + 24 < h; ++line)
        for (int c = 0; c < 12 && 40 + c * 24 + 18 < w; ++c) {
            const int x0 = 40 + c * 24, y0 = 40 + line * 40;
            for (int y = y0; y < y0 + 22; ++y)
                for (int x = x0; x < x0 + 18; ++x)
                    if (y < y0 + 3 || y >= y0 + 19 || x < x0 + 3 || x >= x0 + 15) {
                        // Three bytes a pixel in a bottom-up bitmap: x = 40 starts 120 bytes into
                        // its row, and row 0 of the page is the last one stored.
                        uint8_t* p = px + size_t(h - 1 - y) * row + size_t(x) * 3;
                        p[0] = b, p[1] = g, p[2] = r;
                    }
        }
    return dib;
}

} // namespace

TEST(ColourAddition, TheAddColourEntryColoursALayoutFromItsPage) {
    Request page(colourPage(400, 300, 20, 20, 200));
    page.param.layout_flags = 0x0B; // a black-and-white layout of the page first
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(ocr_recognize_layout_structure(&page.input, &page.param, nullptr, nullptr, &layout), 0u);
    ASSERT_NE(layout, nullptr);
    page.param.layout_flags = 0x03;
    // The entry colours an existing layout in place, so the recognition above has to come first,
    // and the blocks read below are the ones it found.
    ASSERT_EQ(ocr_add_color_entry(&page.input, &page.param, nullptr, layout), 0u);
    int text = 0;
    for (uint32_t i = 0; i < layout->domainCount; ++i) {
        const tagDomainColor* d = layout->domains[i];
        if (d->kind != 0) continue;
        // Counting the text blocks keeps the loop from passing without having checked a single
        // colour.
        ++text;
        // The ink is blue 20, green 20, red 200. Red may lie between 160 and 240, while green and
        // blue must stay below 90, far from the 255 of the paper.
        EXPECT_NEAR(d->charColor.given_R, 200, 40) << i;
        EXPECT_LT(d->charColor.given_G, 90) << i;
        EXPECT_LT(d->charColor.given_B, 90) << i;
    }
    EXPECT_GE(text, 1);
    ocr_free_document_structure(layout, nullptr);

    // Only 24-bit pages can be coloured.
    Request grey(glyphtest::makeDib(100, 100, 8));
    VUMOOCR_LAYOUT_STRUCTURE empty{};
    EXPECT_EQ(ocr_add_color_entry(&grey.input, &grey.param, nullptr, &empty), 0x20008u);
}

TEST(ColourAddition, TinyOrEmptyElementsAreNotSampled) {
    BITMAPINFO* dib = colourPage(100, 100, 0, 0, 0);
    const VUMOOCR_AREA tiny{10, 10, 12, 12}, none{0, 0, 0, 0};
    // The values are marks. The page holds pure black and white, 0 or 255 in each channel, so a 1
    // still found afterwards shows that no pixel was copied over it.
    uint8_t colour[3] = {1, 2, 3};
    for (const int kind : {1, 2, 3, 11, 12}) {
        EXPECT_EQ(ocr_add_color_limit(&dib->bmiHeader, nullptr, nullptr, nullptr, &tiny, kind, colour), 8)
            << kind;
        EXPECT_EQ(ocr_add_color_limit(&dib->bmiHeader, nullptr, nullptr, nullptr, &none, kind, colour), 8)
            << kind;
    }
    EXPECT_EQ(colour[0], 1);
    GR_FREE(dib);
}

TEST(ColourAddition, AOneBitPageIsColouredBlackAndWhiteOnly) {
    Request r(oneBitPage(400, 300));
    r.param.layout_flags = 0x03; // the colour path; a one-bit page never samples
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(ocr_recognize_layout_structure(&r.input, &r.param, nullptr, nullptr, &layout), 0u);
    ASSERT_NE(layout, nullptr);
    for (uint32_t i = 0; i < layout->colorCount; ++i) {
        const RGBHSI* c = layout->colors[i];
        // All three channels must agree at one end of the range, so a grey or tinted palette entry
        // fails.
        const bool blackOrWhite =
            (c->R == 0 && c->G == 0 && c->B == 0) || (c->R == 255 && c->G == 255 && c->B == 255);
        EXPECT_TRUE(blackOrWhite) << int(c->R) << " " << int(c->G) << " " << int(c->B);
    }
    ocr_free_document_structure(layout, nullptr);
}

// ---- Ruled lines removed from table cells ----------------------------------------------------------

#include "colour/recognize/CellLineRemoval.h"

namespace {

// A page with one ruled cell on it. The cell points at the four line members and the image at the
// cell page's own bits, so the object must stay where it was built and not be copied.
struct CellPage {
    static constexpr int kW = 200, kH = 200, kRow = kW / 8;
    std::vector<uint8_t> bits = std::vector<uint8_t>(size_t(kRow) * kH, 0);
    tagRuledLineColor left{}, top{}, right{}, bottom{};
    tagCellColor cell{};
    VUMOOCR_IMAGE image{};
    // Both ends are included, and rows run top-down here, unlike the bitmaps made by the page
    // helpers above: row y starts at y * kRow.
    void box(int l, int t, int r, int b) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                bits[size_t(y) * kRow + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    bool at(const uint8_t* p, int rowBytes, int x, int y) const {
        return (p[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
    }
    CellPage(int x0, int y0, int x1, int y1) {
        left = {nullptr, nullptr, 0, uint16_t(x0), uint16_t(y0), uint16_t(x0), uint16_t(y1)};
        top = {nullptr, nullptr, 0, uint16_t(x0), uint16_t(y0), uint16_t(x1), uint16_t(y0)};
        right = {nullptr, nullptr, 0, uint16_t(x1), uint16_t(y0), uint16_t(x1), uint16_t(y1)};
        bottom = {nullptr, nullptr, 0, uint16_t(x0), uint16_t(y1), uint16_t(x1), uint16_t(y1)};
        cell.leftLine = &left, cell.topLine = &top, cell.rightLine = &right, cell.bottomLine = &bottom;
        // The rules are drawn two pixels thick, inward from the given coordinates, while the area
        // begins one pixel in. The inner row of each rule therefore lies inside the cell: with y0
        // = 60 the top rule covers rows 60 and 61, and the area starts at 61.
        cell.area = VUMOOCR_AREA{uint16_t(x0 + 1), uint16_t(y0 + 1), uint16_t(x1 - 1), uint16_t(y1 - 1)};
        box(x0, y0, x1, y0 + 1), box(x0, y1 - 1, x1, y1), box(x0, y0, x0 + 1, y1), box(x1 - 1, y0, x1, y1);
        image.resolution = 200;
        image.rowBytes = kRow;
        image.rows = kH;
        image.bits = bits.data();
        image.area = cell.area;
    }
    // Removing the lines can give a rule a list of the cells it borders. Those lists are released
    // here, after the test has looked at them.
    ~CellPage() {
        for (tagRuledLineColor* l : {&left, &top, &right, &bottom})
            if (l->cells) GR_FREE(l->cells);
    }
};

} // namespace

TEST(CellLineRemoval, ACellNarrowerThanTheMarginIsLeftAlone) {
    CellPage p(40, 40, 51, 120); // 11 pixels between the lines at 200 dpi
    uint8_t* start = nullptr;
    int32_t w = 0, h = 0, row = 0, iw = 0;
    // The answer is 0 although no image is made, so a caller must test start before reading from
    // it; there is then nothing to release.
    EXPECT_EQ(RemoveLineImage(&p.image, &start, &w, &h, &row, &iw, &p.cell), 0u);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(p.image.area.left, 41);
}

TEST(CellLineRemoval, ARoundCornerGoesWithWhatTouchesItAndAStrokeOnOneSideStays) {
    // A 32 x 24 box holding a quarter-circle arc from its left side to its top side (a rounded frame
    // corner) and a character touching the arc's end on the top side only: for corner 0 (top-left)
    // the arc goes with what touches it, a stroke touching the left side alone stays; for corner 3
    // (bottom-right) nothing touches both its sides and nothing goes.
    struct Case {
        int corner;
        bool arcGoes;
    };
    for (const Case c : {Case{0, true}, Case{3, false}}) {
        const int rowBytes = 8, rows = 40;
        std::vector<uint8_t> image(size_t(rowBytes) * rows, 0);
        auto set = [&](int x, int y) { image[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); };
        auto get = [&](int x, int y) { return (image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1; };
        const int left = 8, top = 4, right = 39, bottom = 27;
        // At 0 degrees the arc lies on the left side at top + 14, and at 90 degrees on the top
        // side at left + 14. It thus joins the two sides that meet in corner 0.
        for (int a = 0; a <= 90; ++a) { // radius 14 around (left + 14, top + 14), two pixels thick
            for (int r = 13; r <= 14; ++r) {
                const double t = a * 3.14159265 / 180.0;
                set(left + 14 - int(std::lround(r * std::cos(t))),
                    top + 14 - int(std::lround(r * std::sin(t))));
            }
        }
        // The stroke starts in the column next to the arc's top end, so the two form one connected
        // piece.
        for (int y = top; y <= top + 6; ++y) // a character stroke touching the arc's top end
            set(left + 15, y), set(left + 16, y);
        // Rows top + 15 to top + 17 stay blank, which separates this stroke from the arc. It ends
        // at top + 22, one row short of the bottom side, and so touches the left side alone.
        for (int y = top + 18; y <= top + 22; ++y) // a stroke on the left side only
            set(left, y), set(left + 1, y);
        ASSERT_EQ(RemoveRoundCorner(image.data(), rowBytes, left, right, top, bottom, c.corner), 0u);
        EXPECT_EQ(get(left, top + 14) != 0, !c.arcGoes) << c.corner;     // the arc's left end
        EXPECT_EQ(get(left + 14, top) != 0, !c.arcGoes) << c.corner;     // its top end
        EXPECT_EQ(get(left + 16, top + 6) != 0, !c.arcGoes) << c.corner; // the touching stroke
        EXPECT_TRUE(get(left, top + 20)) << c.corner;
    }
}

TEST(CellLineRemoval, TextTouchingTheTopRuleLosesTheRuleRowsAndTheLineListsTheCell) {
    CellPage p(40, 60, 160, 160);
    p.box(80, 50, 84, 90); // a stroke crossing the top rule
    for (int k = 0; k < 5; ++k)
        p.box(60 + k * 18, 100, 70 + k * 18, 120); // characters inside
    uint8_t* start = nullptr;
    int32_t w = 0, h = 0, row = 0, iw = 0;
    ASSERT_EQ(RemoveLineImage(&p.image, &start, &w, &h, &row, &iw, &p.cell), 0u);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(p.top.cellCount, 1u);
    EXPECT_EQ(p.top.cells[0], &p.cell);
    // The cleaned image starts on a whole byte, so its first column is the cell's left edge
    // rounded down to a multiple of 8: 41 becomes 40. Adding cx and cy turns its coordinates back
    // into page coordinates.
    const int cx = p.cell.area.left & ~7, cy = p.cell.area.top;
    ASSERT_LE(cy, 61) << "the rule's inner row lies in the cleaned image";
    bool ruleLeft = false, textKept = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!p.at(start, row, x, y)) continue;
            const int px = cx + x, py = cy + y;
            // Columns 78 to 86 are left out because the stroke crosses the rule there, and those
            // up to 45 and from 155 on because the side rules meet it there. Any other black pixel
            // in rows 60 and 61 is a remainder of the rule.
            if ((py == 60 || py == 61) && (px < 78 || px > 86) && px > 45 && px < 155) ruleLeft = true;
            if (py >= 100 && py <= 120) textKept = true;
        }
    EXPECT_FALSE(ruleLeft) << "the rule rows are gone";
    EXPECT_TRUE(textKept);
    GR_FREE(start);
}

#include "api/ThreadTestSwitch.h"

TEST(LayoutStructureThreads, TheTwoWorkerPathGivesTheSameLayout) {
    // Both switches are set for the run and put back before the lambda returns, so neither the
    // other run nor a later test inherits them. An ASSERT cannot be used in a lambda that returns
    // a value, hence the extra test of layout in the loop.
    auto domains = [](bool threads) {
        glyphread::setThreadsAvailableForTests(threads);
        vumo_ocr_set_engine_param("UseThread", threads ? "true" : "false");
        Request r(oneBitPage(400, 300));
        VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
        EXPECT_EQ(ocr_recognize_layout_structure(&r.input, &r.param, nullptr, nullptr, &layout), 0u);
        std::vector<std::vector<int>> out;
        for (uint32_t i = 0; layout && i < layout->domainCount; ++i) {
            const VUMOOCR_AREA& a = layout->domains[i]->area;
            out.push_back({layout->domains[i]->kind, a.left, a.top, a.right, a.bottom});
        }
        ocr_free_document_structure(layout, nullptr);
        glyphread::setThreadsAvailableForTests(false);
        vumo_ocr_set_engine_param("UseThread", nullptr);
        return out;
    };
    const auto sequential = domains(false);
    // Two empty lists would compare equal, so the sequential run must have found something first.
    // The comparison then covers the kind, the box and the order of the blocks.
    EXPECT_FALSE(sequential.empty());
    EXPECT_EQ(domains(true), sequential);
}
