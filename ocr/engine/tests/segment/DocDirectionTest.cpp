// The reading direction of a page: the window, rotation and vote steps, and generated Latin and
// Japanese pages in four turns read with the full generated dictionary set.
#include "SegmentTestUtil.h"

#include "../LinesTestUtil.h"
#include "api/segment/DocDirection.h"
#include "api/segment/PageSegment.h"
#include "api/segment/TableFigure.h"
#include "codes/CodeTables.h"
#include "qv/pagegen/ColumnPage.h"
#include "qv/pagegen/TableLayout.h"

#include <cstdio>
#include <functional>
#include <string>

using namespace segment_test;
using namespace qv::pagegen;

namespace {

// GoogleTest takes ownership of the pointer and deletes it, so it is never freed here. Being a
// namespace-scope constant, it registers before the tests start, and the fixture's SetUp can then
// rely on FullSet::ready.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

// The leftmost pixel is the top bit of its byte: x = 9 reads byte 1 shifted right by 6.
// Coordinates are not checked, so x must stay below rowBytes * 8.
bool bit(const uint8_t* bits, int rowBytes, int x, int y) {
    return (bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

TEST(DirectionSteps, RotationsMapEveryPixel) {
    // An L of three pixels in a 16 x 3 image: (0,0), (0,1), (1,1).
    std::vector<uint8_t> src(2 * 3, 0);
    // Rows are two bytes long, so src[2] starts row 1, and 0xC0 sets its pixels 0 and 1.
    src[0] = 0x80;
    src[2] = 0xC0;
    struct Case {
        int type, rows, rowBytes;
        std::vector<std::pair<int, int>> black; // (x, y) in the result
    };
    // Quarter turns: 16 rows of 32 pixels (3 rows rounded up); half turn: 3 rows of 32 pixels.
    const Case cases[] = {
        {0, 3, 4, {{0, 0}, {0, 1}, {1, 1}}},
        {1, 16, 4, {{31, 0}, {30, 0}, {30, 1}}}, // (x, y) -> (31 - y, x)
        {2, 3, 4, {{31, 2}, {31, 1}, {30, 1}}},  // (x, y) -> (31 - x, 2 - y)
        {3, 16, 4, {{0, 15}, {1, 15}, {1, 14}}}, // (x, y) -> (y, 15 - x)
    };
    for (const Case& c : cases) {
        uint8_t* out = nullptr;
        int32_t rb = 0, rows = 0;
        // The source is given as 2 bytes by 3 rows. In a quarter turn the 3 rows become columns of
        // a 32-pixel row, which is why type 1 counts from 31 and not from 2: (0,1) lands on
        // (30,0).
        ASSERT_EQ(image_rotate(src.data(), 2, 3, &out, &rb, &rows, c.type), 0);
        EXPECT_EQ(rows, c.rows) << c.type;
        EXPECT_EQ(rb, c.rowBytes) << c.type;
        // Counting over the whole padded row, together with the three positions checked below,
        // shows that the padding holds no stray black pixel.
        int count = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < rb * 8; ++x)
                count += bit(out, rb, x, y) ? 1 : 0;
        EXPECT_EQ(count, 3) << c.type;
        for (const auto& [x, y] : c.black)
            EXPECT_TRUE(bit(out, rb, x, y)) << "type " << c.type << " at " << x << "," << y;
        // Each turn hands out a new buffer from the engine allocator, which the caller has to
        // release.
        GR_FREE(out);
    }
}

TEST(DirectionSteps, WindowsCutsAndRatios) {
    // Row 0: pixels 2, 3 and 6 black; row 1: pixel 5.
    std::vector<uint8_t> img = {0x32, 0x00, 0x04, 0x00};
    // The window is left, top, right, bottom with both ends included, so 0..9 by 0..1 has 20
    // pixels. This ratio counts black runs: pixels 2 and 3 are one run.
    EXPECT_FLOAT_EQ(area_bwrate(img.data(), 2, 0, 0, 0, 9, 1), 3.0f / 20); // runs at 2, 6 and 5
    // Starting at x = 3 cuts the run 2..3, and its remainder still counts as a run: with pixel 6
    // that makes 2 in 7 pixels.
    EXPECT_FLOAT_EQ(area_bwrate(img.data(), 2, 0, 3, 0, 9, 0), 2.0f / 7);  // a run cut by the window
    // The second ratio counts black pixels instead of runs, hence 4 where the first one gives 3.
    EXPECT_FLOAT_EQ(area_bwrate2(img.data(), 2, 0, 0, 0, 9, 1), 4.0f / 20);
    EXPECT_EQ(area_bwrate(img.data(), 2, 0, 0, 1, 9, 0), 0.0f) << "bottom above top";
    uint8_t* cut = nullptr;
    int32_t rb = 0, rows = 0;
    // The window 2..6 is 5 pixels wide, yet its rows are padded to 4 bytes, so the second row
    // starts at cut[4]. There pixel 5 moves to 3, which is 0x10.
    ASSERT_EQ(CutImg(img.data(), 2, 0, 2, 0, 6, 1, &cut, &rb, &rows), 0);
    EXPECT_EQ(rb, 4);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cut[0], 0xC8); // pixels 0, 1 and 4 of the window
    EXPECT_EQ(cut[4], 0x10);
    GR_FREE(cut);

    // Black ratios of exactly 0.1 and 0.4 are not samples.
    std::vector<uint8_t> ten = {0x80, 0x00, 0xF0, 0x00}; // 1 of 10 and 4 of 10
    EXPECT_FALSE(glyphread::segment::sampleRatio(area_bwrate2(ten.data(), 2, 0, 0, 0, 9, 0)));
    EXPECT_FALSE(glyphread::segment::sampleRatio(area_bwrate2(ten.data(), 2, 0, 0, 1, 9, 1)));
    // Both rows together give 5 of 20, or 0.25, which lies between the two excluded bounds.
    EXPECT_TRUE(glyphread::segment::sampleRatio(area_bwrate2(ten.data(), 2, 0, 0, 0, 9, 1)));
}

TEST(DirectionSteps, LimitsAndVotes) {
    const auto l0 = glyphread::segment::directionLimits(0);
    EXPECT_EQ(l0.s, 29);
    EXPECT_EQ(l0.L, 58);
    EXPECT_EQ(l0.R, 90);
    EXPECT_EQ(l0.U, 60);
    // The values for 300 are three quarters of those for 0 with the fraction dropped: 29 gives
    // 21.75 and so 21, 90 gives 67.5 and so 67.
    const auto l300 = glyphread::segment::directionLimits(300);
    EXPECT_EQ(l300.s, 21);
    EXPECT_EQ(l300.R, 67);
    struct Case {
        std::array<int32_t, 4> votes;
        int32_t direction;
    };
    // Vote slots are not direction numbers: a win in slot 1 means direction 3 and a win in slot 3
    // means direction 1, while 0 and 2 stand for themselves. On a tie the lower slot wins, so {0,
    // 2, 0, 2} gives 3, and no votes at all give 0.
    const Case cases[] = {{{2, 2, 0, 1}, 0}, {{0, 3, 1, 0}, 3}, {{0, 1, 1, 3}, 1},
                          {{0, 0, 0, 0}, 0}, {{1, 0, 4, 1}, 2}, {{0, 2, 0, 2}, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(glyphread::segment::directionOfVotes(c.votes.data()), c.direction)
            << c.votes[0] << c.votes[1] << c.votes[2] << c.votes[3];
}

// The page turned clockwise by quarter turns: the result's rows are padded to 32-bit words.
BitCanvas turned(const BitCanvas& page, int quarters) {
    if (quarters == 0) return page;
    const bool swap = quarters % 2 == 1;
    const int w = swap ? page.height : page.width, h = swap ? page.width : page.height;
    // Width and height are exact and only the row bytes are padded, so the padding lies to the
    // right of the image whatever the turn.
    BitCanvas out(w, h, (w + 31) / 32 * 4);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            if (!page.black(x, y)) continue;
            // One clockwise turn sends (x, y) to (height - 1 - y, x): on a page 50 high the top
            // left pixel goes to (49, 0). The last branch takes whatever is neither 1 nor 2, so
            // quarters must be 0 to 3.
            if (quarters == 1)
                out.set(page.height - 1 - y, x);
            else if (quarters == 2)
                out.set(page.width - 1 - x, page.height - 1 - y);
            else
                out.set(y, page.width - 1 - x);
        }
    return out;
}

struct DocDirection : ::testing::Test {
    void SetUp() override {
        attach();
        // A skip raised in SetUp keeps the test body from running, so the tests of this fixture
        // need no check of their own.
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    }
};

// Rules only: no table, no character-sized component.
TEST_F(DocDirection, APageWithoutCharactersIsUpright) {
    BitCanvas page(1200, 900);
    drawRule(page, 100, 100, 1100, 104);
    drawRule(page, 100, 100, 104, 800);
    drawBox(page, 300, 300, 900, 700, 15, 3);
    for (const int dpi : {300, 0}) {
        // 7 is no valid direction, so the 0 expected below must have been written by the call.
        int32_t direction = 7;
        EXPECT_EQ(vumo_ocr_doc_direction(&direction, wholeOf(page, dpi)), 0u) << dpi;
        EXPECT_EQ(direction, 0) << dpi;
    }
}

// 40 generated pages in four turns: a page turned clockwise by a quarter reads after a quarter turn
// counter-clockwise (1), and so on.
TEST_F(DocDirection, GeneratedPagesInFourTurns) {
    const int expected[4] = {0, 1, 2, 3};
    int total = 0, right = 0;
    for (int i = 0; i < 40; ++i) {
        PageLayout l;
        // The bits of i choose resolution, script and column count independently, so each of the
        // eight combinations comes up five times, each time with another seed.
        l.dpi = i % 2 ? 400 : 300;
        l.script = (i / 2) % 2 ? Script::Cjk : Script::Latin;
        // Five inches rounded up to a multiple of 32 pixels: 1500 becomes 1504 at 300 dpi, and
        // 2000 becomes 2016 at 400 dpi.
        l.widthPx = (l.dpi * 500 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 400 / 100;
        l.marginInch = 0.4;
        l.seed = uint32_t(i + 11);
        std::string error;
        auto p = renderColumns(l, 1 + (i / 4) % 2, l.dpi / 3, &error);
        ASSERT_TRUE(p) << error;
        for (int q = 0; q < 4; ++q) {
            BitCanvas page = turned(p->page, q);
            int32_t direction = -1;
            ASSERT_EQ(vumo_ocr_doc_direction(&direction, wholeOf(page, p->dpi)), 0u) << i << " turn " << q;
            ++total;
            right += direction == expected[q] ? 1 : 0;
            // A wrong direction is only printed here. The test is decided by the total below.
            if (direction != expected[q])
                std::printf("  page %d (%s, %d dpi) turned %d: direction %d\n", i,
                            l.script == Script::Cjk ? "Japanese" : "Latin", l.dpi, q * 90, direction);
        }
    }
    std::printf("vumo_ocr_doc_direction: %d pages, direction right %d/%d (%.1f %%)\n", total, right, total,
                100.0 * right / std::max(total, 1));
    // Of the 160 readings at least 156 must be right, since 155 * 100 is below 160 * 97.
    EXPECT_GE(right * 100, total * 97);
}

// Lines of Latin text, their ink moved to (8, 8) of a canvas of the given size.
BitCanvas lineImage(int dpi, const std::vector<std::string>& lines, int widthPx, int heightPx) {
    PageLayout l;
    l.dpi = dpi;
    // 12 * 6 / 72 is one inch, so the page rendered first is at least an inch wide and exactly an
    // inch high, whatever the size of the canvas asked for.
    l.widthPx = std::max(widthPx, dpi * 12 * 6 / 72);
    l.heightPx = dpi * 12 * 6 / 72;
    l.marginInch = 0.05;
    l.fontPt = 12;
    l.givenLines = lines;
    std::string error;
    auto page = render(l, &error);
    EXPECT_TRUE(page) << error;
    BitCanvas out(widthPx, heightPx, (widthPx + 31) / 32 * 4);
    // A function returning a value cannot use ASSERT_TRUE, so a failed rendering is recorded above
    // and a blank canvas is returned.
    if (!page) return out;
    int rowBytes = 0;
    const std::vector<uint8_t> bits = page->bits(&rowBytes);
    // Starting beyond the last pixel lets the minimum find the ink's top left corner. On a page
    // without ink the copying loops below then do not run.
    int x0 = page->width, y0 = page->height;
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x)
            if ((bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1)
                x0 = std::min(x0, x), y0 = std::min(y0, y);
    // Ink that would fall outside the canvas is dropped without notice, so the caller must choose
    // a size that holds the text.
    for (int y = y0; y < page->height; ++y)
        for (int x = x0; x < page->width; ++x)
            if ((bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1 && x - x0 + 8 < widthPx &&
                y - y0 + 8 < heightPx)
                out.set(x - x0 + 8, y - y0 + 8);
    return out;
}

// The recognition steps: a window read in one call, the best of four turns, and a cell appended
// to a table's characters.
TEST_F(DocDirection, RecognitionSteps) {
    BitCanvas line = lineImage(400, {"Morning trains"}, 960, 160);
    const VUMOOCR_IMAGE im = wholeOf(line, 400);
    VUMOOCR_RESULT read{};
    // Success is 1 here, unlike the entry points, which return 0. The characters go to the
    // caller's structure, who frees them.
    ASSERT_EQ(RecogExecute(&read, nullptr, im, im.area, nullptr), 1);
    ASSERT_GT(read.charCount, 5);
    EXPECT_EQ(read.chars[read.charCount - 1].cand[0].code, VUMOOCR_CODE_END);
    EXPECT_GT(FirstTotalDistance(&read), 0u);
    GR_FREE(read.chars);
    VUMOOCR_RESULT none{};
    EXPECT_EQ(vumo_ocr_result(&none), VUMOOCR_ERR_EMPTY) << "nothing is left held";

    EXPECT_EQ(RecogDirect(line.bits.data(), line.rowBytes, line.height), 0);
    BitCanvas upsideDown = turned(line, 2);
    EXPECT_EQ(RecogDirect(upsideDown.bits.data(), upsideDown.rowBytes, upsideDown.height), 2);
    // Arming with 1 makes the very next allocation fail, and 0 disarms. The result is kept in a
    // variable so that the hook is off again before the expectation runs.
    glyphread::memctl::failNthAllocation(1);
    const int32_t failed = RecogDirect(line.bits.data(), line.rowBytes, line.height);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(failed, -3) << "a rotation that cannot be made";

    // A cell without ruled lines appends characters only.
    VUMOOCR_RESULT table{};
    // The array has room for two characters and comes back with more, so it must belong to the
    // engine allocator, and only the pointer left in the structure afterwards may be freed.
    table.chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(2, sizeof(VUMOOCR_CHAR)));
    table.chars[0].cand[0].code = 0x41;
    table.chars[1].cand[0].code = VUMOOCR_CODE_CELL_END;
    table.charCount = 2;
    // position goes in as the index to append at and comes back as the new character count;
    // firstChar receives the old value, 2. The presets -1 and 9 show which outputs were written:
    // firstLine stays, selector becomes 0.
    int32_t firstChar = -1, firstLine = -1, position = 2;
    uint8_t selector = 9;
    VUMOOCR_PARAM param{};
    param.mode = 0;
    param.category = 0x1FFFF;
    ASSERT_EQ(RecogText(&table, &firstChar, &firstLine, &position, &selector, im, param), 0u);
    EXPECT_EQ(firstChar, 2);
    EXPECT_GT(position, 7);
    EXPECT_EQ(table.charCount, position);
    EXPECT_EQ(table.chars[0].cand[0].code, 0x41);
    EXPECT_EQ(firstLine, -1);
    EXPECT_EQ(table.lineCount, 0);
    EXPECT_EQ(selector, 0);
    GR_FREE(table.chars);
    GR_FREE(table.lines);
}

// The empty and the filled table share this layout, so they differ in their text alone.
TableLayout tableLayout() {
    TableLayout t;
    t.dpi = 300;
    t.colWidthsMm = {50, 50};
    t.rowHeightsMm = {14, 14};
    t.thicknessPx = 3;
    return t;
}

// A 2 x 2 ruled table with a word in every cell.
TablePage filledTable() {
    TablePage filled = renderTable(tableLayout());
    const char* words[] = {"North", "Seven", "River", "Forty"};
    for (size_t i = 0; i < filled.cells.size() && i < 4; ++i) {
        const CellTruth& c = filled.cells[i];
        // The width is rounded down to whole 32-pixel words, so the word stays narrower than its
        // cell: a cell 590 wide gives 580 and then 576.
        BitCanvas word = lineImage(300, {words[i]}, (c.x2 - c.x1 - 10) / 32 * 32, c.y2 - c.y1 - 10);
        for (int y = 0; y < word.height && c.y1 + 4 + y < c.y2 - 4; ++y)
            for (int x = 0; x < word.width && c.x1 + 6 + x < c.x2 - 4; ++x)
                if (word.black(x, y)) {
                    const int px = c.x1 + 6 + x, py = c.y1 + 4 + y;
                    // Or-ing the pixel in leaves the rules and earlier ink as they are. Pixel 10
                    // is 0x20 in byte 1.
                    filled.bits[size_t(py) * filled.rowBytes + px / 8] |= uint8_t(0x80 >> (px % 8));
                }
    }
    return filled;
}

// The request points into the page's own bits, so the page must outlive every call made with it.
VUMOOCR_RECOG_REQUEST tableRequest(TablePage& p) {
    VUMOOCR_RECOG_REQUEST r{};
    r.image.resolution = 300;
    r.image.rowBytes = uint16_t(p.rowBytes);
    r.image.rows = uint16_t(p.height);
    r.image.bits = p.bits.data();
    // The area reaches 4 pixels past the outer frame so that the outer rules lie inside it. The
    // frame must start at 4 or more, or the unsigned conversion wraps.
    r.image.area = VUMOOCR_AREA{uint16_t(p.outer[0] - 4), uint16_t(p.outer[1] - 4), uint16_t(p.outer[2] + 4),
                                uint16_t(p.outer[3] + 4)};
    r.param.mode = 0;
    r.param.category = 0x1FFFF;
    return r;
}

// A ruled table read cell by cell: each cell's text ends with the cell-end code, the whole with the
// end code; a table without text says so.
TEST_F(DocDirection, TableReadCellByCell) {
    TablePage empty = renderTable(tableLayout());
    TablePage filled = filledTable();
    VUMOOCR_RESULT_SIZE size{};
    // Reading takes two calls: the first keeps the result and reports the sizes, the second fills
    // arrays the caller has allocated to those sizes.
    ASSERT_EQ(vumo_ocr_table(&size, tableRequest(filled)), 0u);
    std::vector<VUMOOCR_CHAR> chars(size.charCount);
    std::vector<VUMOOCR_CELL> cells(size.cellCount);
    std::vector<VUMOOCR_RULEDLINE> lines(size.lineCount);
    VUMOOCR_RESULT r{};
    r.chars = chars.data();
    r.charCount = size.charCount;
    r.cells = cells.data();
    r.cellCount = size.cellCount;
    r.lines = lines.data();
    r.lineCount = size.lineCount;
    ASSERT_EQ(vumo_ocr_result(&r), 0u);
    int cellEnds = 0;
    for (int i = 0; i < r.charCount; ++i)
        cellEnds += chars[size_t(i)].cand[0].code == VUMOOCR_CODE_CELL_END ? 1 : 0;
    EXPECT_EQ(cellEnds, 3) << "the last cell's end is the end of the data";
    EXPECT_EQ(chars[size_t(r.charCount - 1)].cand[0].code, VUMOOCR_CODE_END);
    // Only records with a row of 0 or more count as table cells, as the list may hold others.
    int tableCells = 0;
    for (int i = 0; i < r.cellCount; ++i)
        tableCells += cells[size_t(i)].row >= 0 ? 1 : 0;
    EXPECT_EQ(tableCells, 4);
    EXPECT_EQ(lines[size_t(r.lineCount - 1)].kind, VUMOOCR_LINE_LIST_END);

    EXPECT_EQ(vumo_ocr_table(&size, tableRequest(empty)), 0x30008u);
}

} // namespace

namespace {

// Each allocation failing in turn (every one on small pages, every seventh on the direction's page):
// the memory code, nothing held, nothing leaked.
TEST_F(DocDirection, EachAllocationFailingInTurn) {
    BitCanvas line = lineImage(300, {"Quiet harbour lights", "Seven small boats"}, 800, 260);
    // moduleClass: the class of a called module's own codes (the table module answers some failed
    // allocations as "no table").
    auto sweep = [](const char* name, int stride, const std::function<uint32_t()>& call,
                    const std::function<void()>& release, uint32_t moduleClass = 0) {
        int failing = 0;
        for (int k = 1; k < 400000; k += stride) {
            glyphread::memctl::failNthAllocation(k);
            const uint32_t rc = call();
            // The count has to be read before the hook is disarmed. Fewer than k allocations mean
            // that nothing failed in this run, so it must succeed, and it ends the sweep.
            const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
            glyphread::memctl::failNthAllocation(0);
            if (rc != 0) {
                VUMOOCR_RESULT none{};
                EXPECT_EQ(vumo_ocr_result(&none), VUMOOCR_ERR_EMPTY) << name << " " << k;
            }
            // Released after success and failure alike, so that no round inherits a result from
            // the one before.
            release();
            if (!reached) {
                EXPECT_EQ(rc, 0u) << name;
                break;
            }
            // A call may get over a failed allocation and still succeed; such a run is not counted
            // as failing.
            if (rc == 0) continue;
            ++failing;
            // A low half of 1 is the memory code in whatever class; 0x30000 has a low half of 0
            // and is therefore listed by itself. With the class 0x50000 a code such as 0x50008
            // passes too.
            EXPECT_TRUE(rc == 1u || rc == 0x10001u || rc == 0x20001u || rc == 0x30000u ||
                        (rc & 0xFFFF) == 1u || (moduleClass && (rc & 0xFFFF0000u) == moduleClass))
                << name << " " << k << ": 0x" << std::hex << rc;
        }
        // Without this a sweep in which no allocation ever failed would pass unnoticed.
        EXPECT_GT(failing, 0) << name;
        std::printf("%s: %d failing runs\n", name, failing);
    };
    TablePage table = filledTable();
    VUMOOCR_RESULT_SIZE size{};
    sweep(
        "vumo_ocr_table", 1, [&] { return vumo_ocr_table(&size, tableRequest(table)); },
        [] { glyphread::segment::dropHeldResult(); }, 0x50000u);
    int32_t direction = 0;
    sweep(
        "vumo_ocr_doc_direction", 7, [&] { return vumo_ocr_doc_direction(&direction, wholeOf(line, 300)); },
        [] {});
    VUMOOCR_DOMAIN* areas = nullptr;
    int32_t count = 0;
    VUMOOCR_ARTICLES articles{};
    sweep(
        "vumo_ocr_segment_article", 1,
        [&] { return vumo_ocr_segment_article(&areas, &count, &articles, wholeOf(line, 300)); },
        [&] {
            vumo_ocr_segment_article_free(areas, &articles);
            // The pointer is used again in the next round, and a call that fails before writing it
            // must not lead to a second release of the same array.
            areas = nullptr;
        });
}

} // namespace
