// The recursive division and the figure entries over scripted page-region steps: the table/figure
// segmentation answers the cells the test gives, and the character extraction of figures records
// that it was reached.
#include "SegmentTestUtil.h"

#include "api/segment/PageSegment.h"
#include "api/segment/TableFigure.h"

#include <cstring>

using namespace segment_test;

namespace {

struct Call {
    int byteLeft, top, width, height;
};

struct Script {
    std::vector<Call> calls;
    // Cells answered on the first call, in page coordinates.
    std::vector<VUMOOCR_AREA> firstCells;
    // Every call answers a cell equal to the area it was given.
    bool repeatTheArea = false;
    int extractions = 0;
};
Script gScript;

} // namespace

extern "C" int doc_tablefigure(const uint8_t*, int width, int height, const LB*, int, int16_t, int byteLeft,
                               int top, VUMOOCR_SEGMENT_RESULT* result, KK_CUTIMAGELIST*, VUMOOCR_CALLBACK,
                               int, int* cancelled) {
    *cancelled = 0;
    *result = VUMOOCR_SEGMENT_RESULT{};
    gScript.calls.push_back(Call{byteLeft, top, width, height});
    std::vector<VUMOOCR_AREA> cells;
    if (gScript.calls.size() == 1) cells = gScript.firstCells;
    if (gScript.repeatTheArea)
        cells = {VUMOOCR_AREA{uint16_t(byteLeft), uint16_t(top), uint16_t(byteLeft + width - 1),
                              uint16_t(top + height - 1)}};
    if (cells.empty()) return 0;
    result->domains = static_cast<VUMOOCR_SEG_DOMAIN*>(GR_CALLOC(1, sizeof(VUMOOCR_SEG_DOMAIN)));
    result->cells = static_cast<VUMOOCR_CELL2*>(GR_CALLOC(cells.size() + 1, sizeof(VUMOOCR_CELL2)));
    if (!result->domains || !result->cells) {
        GR_FREE(result->domains);
        GR_FREE(result->cells);
        *result = VUMOOCR_SEGMENT_RESULT{};
        return 1;
    }
    result->domainCount = 1;
    result->domains[0].kind = VUMOOCR_DOMAIN_TABLE;
    result->domains[0].rect = VUMOOCR_AREA{uint16_t(byteLeft), uint16_t(top), uint16_t(byteLeft + width - 1),
                                           uint16_t(top + height - 1)};
    result->domains[0].cells = result->cells;
    for (size_t i = 0; i < cells.size(); ++i) {
        result->cells[i].rect = cells[i];
        result->cells[i].row = int16_t(i);
    }
    result->cells[cells.size()].row = -1; // the table's end
    result->cells[cells.size()].column = -1;
    result->cellCount = int16_t(cells.size() + 1);
    return 0;
}

extern "C" int ExtractCharacters(const uint8_t*, int, int, int, int, int, int, uint8_t** out, int,
                                 int32_t* components) {
    ++gScript.extractions;
    *out = nullptr;
    *components = 0;
    return 8;
}

namespace {

struct Page {
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image{};
    Page(int width, int height, int dpi = 300) : bits(size_t(width / 8) * height, 0) {
        // Some ink so that labelling finds components.
        for (int y = 0; y < height; y += 6)
            for (int x = 0; x < width / 8; x += 2)
                bits[size_t(y) * (width / 8) + x] = 0x18;
        image.resolution = uint16_t(dpi);
        image.rowBytes = uint16_t(width / 8);
        image.rows = uint16_t(height);
        image.bits = bits.data();
        image.area = VUMOOCR_AREA{0, 0, uint16_t(width - 1), uint16_t(height - 1)};
    }
};

VUMOOCR_SEGMENT_REQUEST requestOf(const VUMOOCR_IMAGE& image, int32_t depth) {
    VUMOOCR_SEGMENT_REQUEST r{};
    r.image = image;
    r.mode = 2;
    r.maxDepth = depth;
    r.withText = 0;
    r.threshold = 50;
    return r;
}

struct Recursive : ::testing::Test {
    void SetUp() override {
        attach();
        gScript = Script{};
    }
};

// Where the division starts, and how deep it goes.
TEST_F(Recursive, StartingCellAndDepth) {
    Page page(512, 400);
    struct Case {
        const char* name;
        VUMOOCR_AREA area;
        int32_t depth;
        std::vector<VUMOOCR_AREA> cells;
        int calls;
        int firstTop, firstHeight;
    };
    const std::vector<VUMOOCR_AREA> two = {{80, 80, 200, 150}, {208, 80, 300, 150}};
    const Case cases[] = {
        {"40 x 40 starts from the inner 20 x 20", {8, 8, 47, 47}, 0, {}, 1, 18, 20},
        {"21 x 100 is not shrunk", {8, 8, 28, 107}, 0, {}, 1, 8, 100},
        {"30 x 100 is", {8, 8, 37, 107}, 0, {}, 1, 18, 80},
        {"depth limit 1 does not enter the cells", {0, 0, 511, 399}, 1, two, 1, 10, 380},
        {"no depth limit enters them", {0, 0, 511, 399}, 0, two, 3, 10, 380},
        {"depth limit 2 enters them once", {0, 0, 511, 399}, 2, two, 3, 10, 380},
    };
    for (const Case& c : cases) {
        gScript = Script{};
        gScript.firstCells = c.cells;
        VUMOOCR_IMAGE im = page.image;
        im.area = c.area;
        VUMOOCR_SEGMENT_RESULT r{};
        ASSERT_EQ(vumo_ocr_segment3(&r, requestOf(im, c.depth)), 0u) << c.name;
        ASSERT_EQ(int(gScript.calls.size()), c.calls) << c.name;
        EXPECT_EQ(gScript.calls[0].top, c.firstTop) << c.name;
        EXPECT_EQ(gScript.calls[0].height, c.firstHeight) << c.name;
        // Without the text flag each cell's text is one domain of kind 0 over it, first byte 2.
        int texts = 0;
        for (int i = 0; i < r.domainCount; ++i)
            texts += r.domains[i].kind == 0 && r.domains[i].byte1 == 2 ? 1 : 0;
        EXPECT_EQ(texts, c.calls) << c.name;
        if (!c.cells.empty()) EXPECT_EQ(r.cellCount, 3) << c.name;
        vumo_ocr_free_segment_result(&r);
    }
}

// A table whose one cell is the area it was found in would be divided the same way for ever.
TEST_F(Recursive, ACellEqualToItsAreaIsNotEnteredAgain) {
    Page page(256, 200);
    gScript.repeatTheArea = true;
    VUMOOCR_SEGMENT_RESULT r{};
    ASSERT_EQ(vumo_ocr_segment3(&r, requestOf(page.image, 0)), 0u);
    EXPECT_EQ(gScript.calls.size(), 1u) << "the cell found is the shrunk area itself";
    vumo_ocr_free_segment_result(&r);
}

uint32_t stopAtOnce(void*, uint32_t) {
    return 0;
}

TEST_F(Recursive, RequestsAndCancel) {
    Page page(256, 200);
    VUMOOCR_SEGMENT_REQUEST req = requestOf(page.image, 0);
    req.cancel = stopAtOnce;
    VUMOOCR_SEGMENT_RESULT r{};
    EXPECT_EQ(vumo_ocr_segment3(&r, req), 0u);
    EXPECT_EQ(r.domainCount, 0);
    EXPECT_TRUE(gScript.calls.empty());

    VUMOOCR_IMAGE bad = page.image;
    bad.area.right = 300; // beyond the page
    EXPECT_EQ(vumo_ocr_segment3(&r, requestOf(bad, 0)) & 0xFFFF0000u, 0x20000u);
    EXPECT_EQ(vumo_ocr_tablefigure(&r, bad) & 0xFFFF0000u, 0x20000u);

    gScript = Script{};
    gScript.firstCells = {{40, 40, 100, 100}};
    ASSERT_EQ(vumo_ocr_tablefigure(&r, page.image), 0u);
    ASSERT_EQ(r.domainCount, 1);
    EXPECT_EQ(r.domains[0].kind, VUMOOCR_DOMAIN_TABLE);
    EXPECT_EQ(r.cellCount, 2);
    vumo_ocr_free_segment_result(&r);
    EXPECT_EQ(r.domains, nullptr);
}

// Each allocation failing in turn: the memory code and an empty result, nothing leaked.
TEST_F(Recursive, EachAllocationFailingInTurn) {
    Page page(512, 400);
    VUMOOCR_AREA out{100, 100, 140, 140};
    int failing = 0;
    for (int k = 1; k < 100000; ++k) {
        gScript = Script{};
        gScript.firstCells = {{80, 80, 200, 150}, {208, 80, 300, 150}};
        VUMOOCR_IMAGE im = page.image;
        im.outAreas = &out;
        im.outAreaCount = 1;
        VUMOOCR_SEGMENT_RESULT r{};
        glyphread::memctl::failNthAllocation(k);
        const uint32_t rc = vumo_ocr_segment3(&r, requestOf(im, 0));
        const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
        glyphread::memctl::failNthAllocation(0);
        if (!reached) {
            EXPECT_EQ(rc, 0u);
            vumo_ocr_free_segment_result(&r);
            break;
        }
        if (rc == 0) {
            vumo_ocr_free_segment_result(&r);
            continue;
        }
        ++failing;
        EXPECT_TRUE(rc == 0x10001u || rc == 0x20001u || rc == 0x40001u) << k << ": 0x" << std::hex << rc;
        EXPECT_EQ(r.domains, nullptr) << k;
        EXPECT_EQ(r.cells, nullptr) << k;
        EXPECT_EQ(r.domainCount + r.cellCount, 0) << k;
    }
    EXPECT_GT(failing, 3);
}

VUMOOCR_RECOG_REQUEST figureRequest(const VUMOOCR_IMAGE& image, VUMOOCR_AREA area) {
    VUMOOCR_RECOG_REQUEST r{};
    r.image = image;
    r.image.area = area;
    r.param.mode = 2;
    r.param.category = 0x9ffff;
    return r;
}

TEST_F(Recursive, FigureAreas) {
    Page page(512, 400);
    struct Case {
        const char* name;
        int flag;
        VUMOOCR_AREA area;
        bool extracted;
    };
    const Case cases[] = {
        {"flag 0, 100 x 50", 0, {10, 10, 109, 59}, false},
        {"flag 1, 100 x 50", 1, {10, 10, 109, 59}, true},
        {"flag 0, 111 x 50", 0, {10, 10, 120, 59}, true},
    };
    for (const Case& c : cases) {
        gScript = Script{};
        VUMOOCR_RESULT_SIZE size{};
        EXPECT_EQ(vumo_ocr_figure(&size, c.flag, figureRequest(page.image, c.area)), 0x20003u) << c.name;
        EXPECT_EQ(gScript.extractions > 0, c.extracted) << c.name;
    }
    VUMOOCR_RESULT_SIZE size{};
    EXPECT_EQ(vumo_ocr_figure_org(&size, figureRequest(page.image, {10, 10, 109, 59})), 0x20003u)
        << "shorter than five times its height";
}

// The table entry's small steps.
uint32_t goOn(void*, uint32_t) {
    return 1;
}

TEST_F(Recursive, TableSteps) {
    EXPECT_EQ(CallBackApp(nullptr), 1);
    EXPECT_EQ(CallBackApp(goOn), 1);
    EXPECT_EQ(CallBackApp(stopAtOnce), 0);

    VUMOOCR_CHAR chars[2]{};
    chars[0].cand[0].code = 0x41;
    VUMOOCR_RESULT held{};
    held.chars = chars;
    held.charCount = 2;
    VUMOOCR_RESULT_SIZE size{};
    size.charCount = 2;
    VUMOOCR_PARAM param{};
    param.postProcess = 0;
    EXPECT_EQ(CallLang(&held, &size, &param, 1), 0u);
    EXPECT_EQ(held.chars, chars);
    EXPECT_EQ(size.charCount, 2);

    Page page(512, 400);
    VUMOOCR_IMAGE im = page.image;
    im.area = VUMOOCR_AREA{13, 20, 900, 900};
    VUMOOCR_AREA out{20, 30, 40, 50};
    im.outAreas = &out;
    im.outAreaCount = 1;
    uint8_t* pixels = nullptr;
    int32_t width = 0, cutWidth = 0, rows = 0;
    EXPECT_EQ(GetCutImgInfo(&pixels, &width, &cutWidth, &rows, &im), 380);
    EXPECT_EQ(im.area.right, 511);
    EXPECT_EQ(im.area.bottom, 399);
    EXPECT_EQ(im.outAreaCount, 0);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(cutWidth, 504);
    EXPECT_EQ(pixels, page.bits.data() + 20 * 64 + 1);
}

} // namespace
