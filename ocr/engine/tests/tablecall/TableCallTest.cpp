// The table module's call for an area and the table extraction and frames built on it, against a
// scripted TableMain bound by name.
#include "api/tables/TableCall.h"

#include "api/Results.h"
#include "compat/NameTables.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"
#include "tables/TableResult.h"
#include "tables/sel/HyouRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using glyphread::compat::bindModuleFunction;
using glyphread::compat::Module;
// The work image has this margin on every side of the area; in whole bytes it is 8, as the byte
// loops below and the first test use it.
constexpr int M = HYOU_WORK_MARGIN;

struct ScriptTable {
    std::vector<NKR_RULEDLINE_SEL> yoko, tate;
    std::vector<WAKU_SEL> cells;
    std::vector<NKR_CORNER_SEL> corners;
};

// What the scripted module saw and answers; coordinates are in the module's padded work image.
struct Script {
    // A copy of the image passed to the module, since the caller's buffer is gone by the time a
    // test looks at it.
    std::vector<uint8_t> seen;
    int seenWidth = 0, seenHeight = 0, calls = 0;
    int32_t code = 0;
    // Changes only the reported total; the cells themselves are still handed over and still have
    // to be released.
    int32_t forcedCells = -1; // the total the module reports, when set
    std::vector<ScriptTable> tables;
};
// Global because the scripted entry is a plain function bound by name, with no argument through
// which a test could pass its script.
Script gScript;

// Uses malloc to pair with the free in scriptedFree; an empty list becomes a null pointer with
// count 0.
template <typename T> T* copyOut(const std::vector<T>& v) {
    if (v.empty()) return nullptr;
    auto* p = static_cast<T*>(malloc(sizeof(T) * v.size()));
    std::memcpy(p, v.data(), sizeof(T) * v.size());
    return p;
}

// Stands in for the module's TableMain: records the image it was given, inverts the area in the
// writable copy, then either returns the scripted code with an empty result or builds the scripted
// tables.
int32_t scriptedTableMain(const uint8_t* page, uint8_t* copy, int16_t width, int16_t height, int16_t, int16_t,
                          HYOUALL* result, int32_t, const void*, const void*, const char*, uint16_t, uint16_t,
                          int16_t, int32_t) {
    ++gScript.calls;
    const int rowBytes = (width + 7) / 8;
    gScript.seen.assign(page, page + size_t(rowBytes) * height);
    gScript.seenWidth = width;
    gScript.seenHeight = height;
    // The module's own image of the area: every byte of the area inverted.
    for (int y = M; y < height - M; ++y)
        for (int b = 8; b < rowBytes - 8; ++b)
            copy[size_t(y) * rowBytes + b] = uint8_t(~copy[size_t(y) * rowBytes + b]);
    *result = HYOUALL{};
    // The result has been cleared by now, so a failing code hands over no memory.
    if (gScript.code != 0 || gScript.tables.empty()) return gScript.code;
    result->hyou_count = int32_t(gScript.tables.size());
    result->hyou = static_cast<HYOU_SEL*>(calloc(gScript.tables.size(), sizeof(HYOU_SEL)));
    for (size_t t = 0; t < gScript.tables.size(); ++t) {
        const ScriptTable& s = gScript.tables[t];
        HYOU_SEL& h = result->hyou[t];
        h.waku = copyOut(s.cells);
        h.waku_count = int32_t(s.cells.size());
        h.yoko = copyOut(s.yoko);
        h.yoko_count = int32_t(s.yoko.size());
        h.tate = copyOut(s.tate);
        h.tate_count = int32_t(s.tate.size());
        h.corner = copyOut(s.corners);
        h.corner_count = int32_t(s.corners.size());
        result->waku_total += h.waku_count;
        result->yoko_total += h.yoko_count;
        result->tate_total += h.tate_count;
        result->corner_total += h.corner_count;
    }
    if (gScript.forcedCells >= 0) result->waku_total = gScript.forcedCells;
    return 0;
}

// Counterpart of copyOut and the calloc in scriptedTableMain: the lists of each table go first,
// then the table array that points to them. Null lists are fine for free.
void scriptedFree(HYOUALL all) {
    for (int32_t t = 0; t < all.hyou_count; ++t) {
        free(all.hyou[t].waku);
        free(all.hyou[t].yoko);
        free(all.hyou[t].tate);
        free(all.hyou[t].corner);
    }
    free(all.hyou);
}

// Takes work image coordinates as they are, unlike cell() and corner(), so callers add M
// themselves and can also place a line in the margin.
NKR_RULEDLINE_SEL line(int sx, int sy, int ex, int ey, uint32_t kind = 0) {
    return NKR_RULEDLINE_SEL{uint16_t(sx), uint16_t(sy), uint16_t(ex), uint16_t(ey), kind, 2.f};
}

// Coordinates given in the area; the script adds the margin.
WAKU_SEL cell(int sx, int sy, int ex, int ey) {
    WAKU_SEL c{};
    c.sx = uint16_t(sx + M), c.sy = uint16_t(sy + M), c.ex = uint16_t(ex + M), c.ey = uint16_t(ey + M);
    // Recognisable marks: the per-corner test expects row 7 and attribute 3 to come out again.
    c.row = 7, c.col_flag = 1, c.kind = 3;
    return c;
}

NKR_CORNER_SEL corner(int l, int t, int r, int b) {
    NKR_CORNER_SEL k{};
    k.left = uint16_t(l + M), k.top = uint16_t(t + M), k.right = uint16_t(r + M), k.bottom = uint16_t(b + M);
    k.cornerFlags = 5;
    k.lineWidth = 1.5f;
    return k;
}

// A table with one corner around its cells and rules at the given rows and columns (area coordinates).
ScriptTable grid(int l, int t, int r, int b, std::vector<int> ys = {}, std::vector<int> xs = {}) {
    // Makes rules and one corner but no cells, which a test adds when it needs them. The rules run
    // across the full width or height of the corner.
    ScriptTable s;
    s.corners = {corner(l, t, r, b)};
    for (int y : ys)
        s.yoko.push_back(line(l + M, y + M, r + M, y + M));
    for (int x : xs)
        s.tate.push_back(line(x + M, t + M, x + M, b + M));
    return s;
}

class TableCall : public ::testing::Test {
protected:
    void SetUp() override {
        // Binds the linked entries first and then puts the scripted pair in the place of two of
        // them; TearDown uses the same call to bring the linked ones back.
        glyphread::modules::bindLinkedModules();
        ASSERT_TRUE(
            bindModuleFunction(Module::Table, "TableMain", glyphread::compat::toFarProc(scriptedTableMain)));
        ASSERT_TRUE(
            bindModuleFunction(Module::Table, "FreeHYOUALL", glyphread::compat::toFarProc(scriptedFree)));
        gScript = Script{};
    }
    void TearDown() override {
        // Undoes the armed failure and the withheld module even when a test stopped early at an
        // ASSERT, so that nothing carries over into the next test.
        glyphread::memctl::failNthAllocation(0);
        glyphread::compat::withholdModule(Module::Table, false);
        glyphread::modules::bindLinkedModules();
    }
    // A white page of w x h pixels with every pixel black when black is set.
    void makePage(int w, int h, bool black = false) {
        pageWidth = w, pageHeight = h;
        page.assign(size_t((w + 7) / 8) * h, black ? 0xFF : 0);
    }
    uint32_t call(int w, int h, NKRHYOUALL* r, int32_t perTable, HYOU_CUTIMAGE* cut = nullptr) {
        // A fully black page makes both the white margin and the cleared bits beyond the width
        // visible in the work image.
        makePage(w, h, true);
        return kkcallsub_SEL_kkcall(page.data(), w, h, w, 200, r, perTable, cut, 1, 1);
    }
    uint32_t frames(VUMOOCR_AREA area, int32_t* n, TABLEFRAME** f, int32_t option = 1,
                    KK_CUTIMAGELIST* cuts = nullptr) {
        return GetTableFrame(page.data(), pageWidth, pageHeight, 200, area, n, f, 1, 0, 0, cuts, 1, option);
    }
    std::vector<uint8_t> page;
    int pageWidth = 0, pageHeight = 0;
};

TEST_F(TableCall, WorkImagePadsTheAreaAndClearsBitsBeyondItsWidth) {
    NKRHYOUALL r{};
    // The empty script reports no table, hence HYOU_ERR_NONE; the module has been called all the
    // same and its input can be examined.
    EXPECT_EQ(HYOU_ERR_NONE, call(13, 5, &r, 0));
    ASSERT_EQ(13 + 2 * M, gScript.seenWidth);
    ASSERT_EQ(5 + 2 * M, gScript.seenHeight);
    const int rowBytes = (13 + 7) / 8 + 16;
    for (int y = 0; y < gScript.seenHeight; ++y)
        for (int b = 0; b < rowBytes; ++b) {
            const bool area = y >= M && y < M + 5;
            // Of 13 black pixels 8 fill byte 8 and 5 the top of byte 9, which gives 0xF8. The
            // page's own byte had its last three bits set as well, so they must have been cleared.
            const uint8_t want = !area ? 0 : b == 8 ? 0xFF : b == 9 ? 0xF8 : 0;
            ASSERT_EQ(want, gScript.seen[size_t(y) * rowBytes + b]) << "row " << y << " byte " << b;
        }
}

TEST_F(TableCall, PerCornerModeSplitsAModuleTableAndShiftsIntoTheArea) {
    ScriptTable s;
    s.corners = {corner(0, 0, 100, 50), corner(100, 0, 200, 50)};
    // The shared cell lies in both corners (edges included) and goes to the first.
    s.cells = {cell(10, 10, 90, 40), cell(100, 10, 100, 40), cell(110, 10, 190, 40)};
    // Double line slanted from (10, 20) to (200, 23) in the area; another reaching into the margin.
    s.yoko = {line(10 + M, 20 + M, 200 + M, 23 + M, 2), line(M - 30, 45 + M, 150 + M, 45 + M, 9)};
    s.tate = {line(150 + M, 0 + M, 150 + M, 50 + M, 3)};
    gScript.tables = {s};
    NKRHYOUALL r{};
    HYOU_CUTIMAGE cut{};
    ASSERT_EQ(0u, call(240, 60, &r, 0, &cut));
    ASSERT_EQ(2, r.tableCount);
    // Both results come from module table 0 and keep that number, although they are separate
    // tables now.
    EXPECT_EQ(0u, r.tables[0].number);
    EXPECT_EQ(0u, r.tables[1].number);
    ASSERT_EQ(2, r.tables[0].cellCount);
    EXPECT_EQ(100, r.tables[0].cells[1].area.left);
    ASSERT_EQ(1, r.tables[1].cellCount);
    EXPECT_EQ(110, r.tables[1].cells[0].area.left);
    EXPECT_EQ(3, r.cellTotal);
    EXPECT_EQ(7, r.tables[0].cells[0].row);
    EXPECT_EQ(3, r.tables[0].cells[0].attribute);
    EXPECT_EQ(2, r.tables[0].cells[0].kind);

    // Both horizontal lines meet the first corner and go to it; the oblique one the second.
    ASSERT_EQ(2, r.tables[0].hLineCount);
    const HYOULINE& d = r.tables[0].hLines[0];
    // Line kinds are translated on the way out: 2 becomes 4 here, and further down 9 becomes 7 and
    // 3 becomes 5.
    EXPECT_EQ(4, d.kind);
    EXPECT_EQ((std::vector<int>{10, 21, 200, 21}), (std::vector<int>{d.x1, d.y1, d.x2, d.y2}));
    const HYOULINE& f = r.tables[0].hLines[1];
    EXPECT_EQ(7, f.kind);
    EXPECT_EQ(0, f.x1) << "a start in the margin clamps to 0";
    EXPECT_EQ(0, r.tables[1].hLineCount);
    // The vertical rule at x = 150 lies outside the first corner, 0..100, so only the second can
    // take it.
    ASSERT_EQ(1, r.tables[1].vLineCount);
    EXPECT_EQ(5, r.tables[1].vLines[0].kind);
    EXPECT_EQ(50, r.tables[1].vLines[0].y2);

    ASSERT_EQ(1, r.tables[1].cornerCount);
    EXPECT_EQ(100, r.tables[1].area.left);
    EXPECT_EQ(5, r.tables[1].corners[0].flags);
    EXPECT_FLOAT_EQ(1.5f, r.tables[1].corners[0].width);

    // The module's image of the area, without the margin.
    ASSERT_NE(nullptr, cut.bits);
    // 240 pixels are 30 bytes, so the 8 margin bytes on either side are gone.
    EXPECT_EQ(30, cut.rowBytes);
    EXPECT_EQ(60, cut.rows);
    // The page was black and the module inverted its copy, so zeros prove that the image comes
    // from the module and not from the page.
    for (int i = 0; i < cut.rowBytes * cut.rows; ++i)
        ASSERT_EQ(0, cut.bits[i]);
    // The cut image is not part of the result record and is released on its own.
    GR_FREE(cut.bits);
    FreeHYOUALLWRAP(&r);
    EXPECT_EQ(nullptr, r.tables);
}

TEST_F(TableCall, PerTableModeKeepsEachModuleTableWhole) {
    ScriptTable s;
    // The empty corner in the middle still counts, giving three corners. The table's area is the
    // hull of its corners: right 200 and bottom 60 come from the last one.
    s.corners = {corner(0, 0, 100, 50), NKR_CORNER_SEL{}, corner(100, 0, 200, 60)};
    s.cells = {cell(10, 10, 90, 40), cell(110, 10, 190, 40)};
    gScript.tables = {s, grid(0, 70, 50, 90)};
    gScript.tables[1].cells = {cell(1, 71, 49, 89)};
    NKRHYOUALL r{};
    ASSERT_EQ(0u, call(240, 100, &r, 1));
    ASSERT_EQ(2, r.tableCount);
    // In this mode the number is the position of the table in the module's list.
    EXPECT_EQ(1u, r.tables[1].number);
    EXPECT_EQ(2, r.tables[0].cellCount);
    EXPECT_EQ(3, r.tables[0].cornerCount);
    const VUMOOCR_AREA& a = r.tables[0].area;
    EXPECT_EQ((std::vector<int>{0, 0, 200, 60}), (std::vector<int>{a.left, a.top, a.right, a.bottom}));
    EXPECT_EQ(4, r.cornerTotal);
    FreeHYOUALLWRAP(&r);
}

TEST_F(TableCall, FailuresAndTheirCodes) {
    const struct {
        const char* what;
        int32_t module;
        bool tables;
        int32_t forcedCells;
        uint32_t returned;
    } cases[] = {
        {"module memory", 1, false, -1, 1}, {"module code 2", 2, false, -1, 2},
        {"module code 9", 9, false, -1, 9}, {"module code 14", 14, false, -1, 14},
        {"other code", 5, false, -1, 3},    {"no table", 0, false, -1, 8},
        {"cell total 0", 0, true, 0, 8},
    };
    // Codes 1, 2, 9 and 14 pass through unchanged and the other code, 5, becomes 3. No table and a
    // cell total of 0 both give 8.
    for (const auto& c : cases) {
        gScript = Script{};
        gScript.code = c.module;
        gScript.forcedCells = c.forcedCells;
        if (c.tables) {
            // For the total of 0 the module does hand over a table with a cell, so the call has to
            // judge by the reported total and still release what it got.
            gScript.tables = {grid(0, 0, 20, 20)};
            gScript.tables[0].cells = {cell(1, 1, 19, 19)};
        }
        NKRHYOUALL r{};
        HYOU_CUTIMAGE cut{};
        EXPECT_EQ(c.returned, call(32, 32, &r, 0, &cut)) << c.what;
        // A failure leaves both outputs empty, so the caller has nothing to release.
        EXPECT_EQ(nullptr, cut.bits) << c.what;
        EXPECT_EQ(nullptr, r.tables) << c.what;
    }
    // More cells than the engine's 16-bit counts hold.
    gScript = Script{};
    ScriptTable big = grid(0, 0, 20, 20);
    // 70000 is above 65535, the most a 16-bit count can hold; the call must refuse rather than
    // report a wrapped count of 4464.
    big.cells.assign(70000, cell(1, 1, 2, 2));
    gScript.tables = {big};
    NKRHYOUALL r{};
    EXPECT_EQ(HYOU_ERR_NONE, call(32, 32, &r, 1));
    EXPECT_EQ(nullptr, r.tables);
}

TEST_F(TableCall, MissingModuleOrEntryIsReportedBeforeAnyCall) {
    gScript.tables = {grid(0, 0, 20, 20)};
    // The null name stands for the whole module being withheld; the other two rounds withhold one
    // entry each.
    for (const char* name : {"TableMain", "FreeHYOUALL", static_cast<const char*>(nullptr)}) {
        if (name)
            ASSERT_TRUE(glyphread::compat::withholdModuleFunction(Module::Table, name, true));
        else
            glyphread::compat::withholdModule(Module::Table, true);
        NKRHYOUALL r{};
        gScript.calls = 0;
        EXPECT_EQ(HYOU_ERR_NO_MODULE, call(16, 16, &r, 0)) << (name ? name : "module");
        // TableMain must not run even when only the freeing entry is missing, because its result
        // could not be released then.
        EXPECT_EQ(0, gScript.calls);
        // Given back in every round, so that the next one lacks a single thing only.
        if (name) glyphread::compat::withholdModuleFunction(Module::Table, name, false);
        glyphread::compat::withholdModule(Module::Table, false);
    }
}

// An outer table 0..300 x 0..200 whose cell (100..200, 50..150) holds a nested table of two cells.
void nestedScript() {
    ScriptTable outer = grid(0, 0, 300, 200, {0, 50, 150, 200}, {0, 100, 200, 300});
    outer.cells = {cell(2, 2, 98, 48), cell(102, 52, 198, 148), cell(202, 2, 298, 48)};
    ScriptTable inner = grid(105, 55, 195, 145, {100}, {});
    inner.cells = {cell(107, 57, 193, 98), cell(107, 102, 193, 143)};
    // The inner table comes first, so the outer one has index 1, the number that the merged table
    // keeps.
    gScript.tables = {inner, outer};
}

TEST_F(TableCall, NestedTableMergesIntoItsOuterTableWithoutTheEnclosingCell) {
    nestedScript();
    makePage(320, 220);
    NKRHYOUALL r{};
    // This entry goes beyond the plain module call: it also merges nested tables and numbers rows
    // and columns.
    ASSERT_EQ(0u, kkcall(page.data(), 320, 220, 320, 200, &r));
    ASSERT_EQ(1, r.tableCount);
    const HYOU& t = r.tables[0];
    EXPECT_EQ(1u, t.number);
    EXPECT_EQ(4, t.cellCount) << "outer cells 1 and 3, both nested cells";
    EXPECT_EQ(4, r.cellTotal);
    // Four horizontal rules of the outer table and the one at y 100 of the inner.
    EXPECT_EQ(5, t.hLineCount);
    EXPECT_EQ(2, t.cornerCount);
    for (int i = 0; i < t.cellCount; ++i)
        EXPECT_NE(102, t.cells[i].area.left) << "the cell that held the nested table is gone";
    FreeHYOUALLWRAP(&r);
}

TEST_F(TableCall, RowsAndColumnsFollowTheVirtualGrid) {
    // Rules at y 50 and x 100, 200: the left cell spans both rows, the right column has one cell per row.
    ScriptTable s = grid(0, 0, 300, 100, {50}, {100, 200});
    // Listed out of order on purpose: the result has to come back sorted by row and then by
    // column.
    s.cells = {cell(202, 52, 298, 98), cell(2, 2, 98, 98), cell(102, 2, 298, 48), cell(102, 52, 198, 98)};
    gScript.tables = {s};
    makePage(320, 120);
    NKRHYOUALL r{};
    ASSERT_EQ(0u, kkcall(page.data(), 320, 120, 320, 200, &r));
    const HYOU& t = r.tables[0];
    ASSERT_EQ(4, t.cellCount);
    // Columns count the cells that start in the row. The left cell spans both rows but starts in
    // row 1, so the cell at (102, 52) is column 1 of row 2.
    const struct {
        int left, top, row, column;
    } want[] = {{2, 2, 1, 1}, {102, 2, 1, 2}, {102, 52, 2, 1}, {202, 52, 2, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(want[i].left, t.cells[i].area.left) << i;
        EXPECT_EQ(want[i].top, t.cells[i].area.top) << i;
        EXPECT_EQ(want[i].row, t.cells[i].row) << i;
        EXPECT_EQ(want[i].column, t.cells[i].column) << i;
    }
    FreeHYOUALLWRAP(&r);
}

TEST_F(TableCall, FrameJudgementByCellCover) {
    // Requested area 0..100 x 0..100, so A = 10000 and a cell 0..p x 0..100 covers p %.
    const struct {
        const char* what;
        int cover;
        bool nested;
        int16_t status;
        uint8_t kind;
    } cases[] = {
        {"one cell at 71 %", 71, false, 0, 15}, {"two nested cells at 71 %", 71, true, 1, 0},
        {"one cell at 70 %", 70, false, 1, 0},  {"one cell at 65 %", 65, false, 1, 0},
        {"one cell at 64 %", 64, false, 2, 0},  {"nested at 90 %", 90, true, 0, 15},
    };
    // A single cell needs more than 70 % cover for status 0 and kind 15; 65 to 70 % gives status 1
    // and 64 % status 2. With a second cell inside the first, 71 % is no longer enough but 90 %
    // is.
    for (const auto& c : cases) {
        gScript = Script{};
        ScriptTable s = grid(0, 0, c.cover, 100);
        s.cells = {cell(0, 0, c.cover, 100)};
        // Lies wholly inside the first cell, so it adds to the cell count but not to the ground
        // covered.
        if (c.nested) s.cells.push_back(cell(10, 10, 20, 20));
        gScript.tables = {s};
        makePage(101, 101);
        int32_t n = 0;
        TABLEFRAME* f = nullptr;
        ASSERT_EQ(0u, frames(VUMOOCR_AREA{0, 0, 100, 100}, &n, &f)) << c.what;
        ASSERT_EQ(1, n) << c.what;
        EXPECT_EQ(c.status, f[0].status) << c.what;
        EXPECT_EQ(c.kind, f[0].kind) << c.what;
        // A frame judged to be of kind 15 carries no cells.
        if (c.kind == 15) EXPECT_EQ(nullptr, f[0].cells) << c.what;
        FreeTableFrame(n, f);
    }
}

TEST_F(TableCall, FramesMoveIntoThePageAndKeepTheModulesImage) {
    ScriptTable s = grid(0, 0, 60, 40, {20}, {30});
    s.cells = {cell(2, 2, 28, 18), cell(32, 2, 58, 18), cell(2, 22, 58, 38)};
    gScript.tables = {s};
    makePage(200, 120);
    // Rows are 25 bytes, so byte 5 holds columns 40 to 47: the second byte of an area that starts
    // at byte 4.
    page[size_t(10 * 25 + 5)] = 0x81; // a mark inside the area, row 10, byte 5
    KK_CUTIMAGELIST cuts;
    KK_CUTIMAGELIST_initialize(&cuts);
    int32_t n = 0;
    TABLEFRAME* f = nullptr;
    // Left 37 starts in byte 4; the right edge beyond the page clamps to column 199.
    ASSERT_EQ(0u, GetTableFrame(page.data(), 200, 120, 200, VUMOOCR_AREA{37, 10, 900, 100}, &n, &f, 1, 16, 3,
                                &cuts, 1, 1));
    // The left edge goes down to 32, the start of its byte. (199 - 32) & ~7 is 160, plus 8 makes
    // 168 pixels, and the margins bring it to 296.
    EXPECT_EQ(((199 - 32) & ~7) + 8 + 2 * M, gScript.seenWidth);
    ASSERT_EQ(1, n);
    // Results shift by the byte-aligned left edge 32, not by the requested 37, since that is where
    // the module's image began.
    EXPECT_EQ(32 + 2, f[0].cells[0].area.left);
    EXPECT_EQ(10 + 2, f[0].cells[0].area.top);
    ASSERT_EQ(2, f[0].lineCount);
    EXPECT_EQ(10 + 20, f[0].lines[0].y1) << "horizontal lines first";
    EXPECT_EQ(32 + 30, f[0].lines[1].x1);
    EXPECT_EQ(32 + 60, f[0].corners[0].area.right);
    EXPECT_EQ(32, f[0].corners[0].sides[0].left) << "side lines move even when empty";
    ASSERT_EQ(1, cuts.count);
    // The offsets 16 and 3 passed to the call move only the pasted position, to byte 4 + 2 = 6 and
    // row 13; the frames above stay without them.
    EXPECT_EQ(37 / 8 + 16 / 8, cuts.entries[0].byteColumn);
    EXPECT_EQ(10 + 3, cuts.entries[0].top);
    // Row 10 of the page is row 0 of the cut and byte 5 is byte 1, so the inverted mark 0x7E
    // stands at index 1.
    EXPECT_EQ(uint8_t(~0x81), cuts.entries[0].bits[1]) << "the module's image, with the page's mark";
    FreeTableFrame(n, f);
    KK_CUTIMAGELIST_destroy(&cuts);
    EXPECT_EQ(0, cuts.count);
}

TEST_F(TableCall, SmallHelpers) {
    const struct {
        HYOULINE a, b;
        int32_t want;
    } orders[] = {
        {{5, 0, 5, 9, 0, 0}, {6, 0, 6, 9, 0, 0}, -1}, {{5, 0, 5, 9, 0, 0}, {5, 0, 5, 9, 0, 0}, 1},
        {{0, 5, 9, 5, 0, 0}, {0, 5, 9, 5, 0, 0}, 1},  {{0, 4, 9, 4, 0, 0}, {0, 5, 9, 5, 0, 0}, -1},
        {{0, 6, 9, 6, 0, 0}, {0, 5, 9, 5, 0, 0}, 1},
    };
    // Vertical lines are ordered by x and horizontal ones by y; equal positions give 1, so 0 is
    // not among the answers here.
    for (const auto& o : orders)
        EXPECT_EQ(o.want, LineUpDown(&o.a, &o.b));

    VUMOOCR_AREA a{9, 8, 1, 2};
    NormalizeArea(&a);
    EXPECT_EQ((std::vector<int>{1, 2, 9, 8}), (std::vector<int>{a.left, a.top, a.right, a.bottom}));
    VUMOOCR_AREA b{3, 70, 10, 80};
    // Left would be 3 - 5 and stops at 0, because the fields are unsigned; the other edges just
    // shift, as in 70 - 64 = 6.
    OffsetAreaHyouResult(&b, -5, -64);
    EXPECT_EQ((std::vector<int>{0, 6, 5, 16}), (std::vector<int>{b.left, b.top, b.right, b.bottom}));
    // A size of 0 gives null, and a real block comes back zeroed.
    EXPECT_EQ(nullptr, HAlloc(0));
    auto* p = static_cast<uint8_t*>(HAlloc(16));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, p[15]);
    HFree(p);

    // Line numbers over frames: frame 0's lines 1..2, frame 1's from 4.
    VUMOOCR_RULEDLINE4 l0[2]{}, l1[2]{};
    l0[1].segment.left = 7;
    // Frame 1's second line equals frame 0's second, so its link resolves to number 2 in the
    // earlier frame and not to its own place.
    l1[0].segment.left = 9, l1[1].segment.left = 7;
    TABLEFRAME4 fr[2]{};
    fr[0].lines = l0, fr[0].lineCount = 2, fr[1].lines = l1, fr[1].lineCount = 2;
    EXPECT_EQ(4, convertToLineNoFromLinkAddress(&l1[0], fr, 2));
    EXPECT_EQ(2, convertToLineNoFromLinkAddress(&l1[1], fr, 2)) << "the first equal line";
    VUMOOCR_RULEDLINE4 stray{};
    // A line of no frame gives -1 and a null link gives 0, which keeps the two apart; real numbers
    // start at 1.
    EXPECT_EQ(-1, convertToLineNoFromLinkAddress(&stray, fr, 2));
    EXPECT_EQ(0, convertToLineNoFromLinkAddress(nullptr, fr, 2));
}

TEST_F(TableCall, CutImageListCopiesAndPastes) {
    KK_CUTIMAGELIST cuts;
    KK_CUTIMAGELIST_initialize(&cuts);
    uint8_t bits[4] = {0xF0, 0x0F, 0xAA, 0x55};
    ASSERT_EQ(1, KK_CUTIMAGELIST_addImage(&cuts, bits, 2, 2, 1, 1));
    // Changed after the call to show that the list does not refer to the caller's bytes.
    bits[0] = 0;
    EXPECT_EQ(0xF0, cuts.entries[0].bits[0]) << "the list keeps its own copy";
    uint8_t later[1] = {0x01};
    // One byte at column 2, row 1, on top of the first image's 0x0F: images are pasted in the
    // order they were added, so 0x01 wins.
    ASSERT_EQ(1, KK_CUTIMAGELIST_addImage(&cuts, later, 1, 1, 2, 1));
    std::vector<uint8_t> pageBits(3 * 3, 0);
    VUMOOCR_IMAGE pageImage{};
    pageImage.resolution = 300, pageImage.rowBytes = 3, pageImage.rows = 3, pageImage.bits = pageBits.data();
    VUMOOCR_IMAGE* pasted = KK_CUTIMAGELIST_getImage(&cuts, &pageImage);
    ASSERT_NE(nullptr, pasted);
    // The 2 x 2 image sits at byte column 1 and row 1 of a 3 x 3 page, so row 0 and column 0 keep
    // the page's zeros.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0xF0, 0x01, 0, 0xAA, 0x55}),
              std::vector<uint8_t>(pasted->bits, pasted->bits + 9));
    KK_CUTIMAGELIST_freeImage(pasted);
    KK_CUTIMAGELIST_destroy(&cuts);
    EXPECT_EQ(nullptr, cuts.entries);
    KK_CUTIMAGELIST empty;
    KK_CUTIMAGELIST_initialize(&empty);
    // Without any cut there is nothing to paste and no image is made.
    EXPECT_EQ(nullptr, KK_CUTIMAGELIST_getImage(&empty, &pageImage));
}

// Each allocation failing in turn: every entry answers its memory code and keeps nothing (LSan).
TEST_F(TableCall, AllocationFailures) {
    nestedScript();
    gScript.tables[1].cells[0].rect = nullptr;
    makePage(320, 220);
    // Three entries in turn: kkcall, then the frames with option 1 and with option 0.
    for (int kind = 0; kind < 3; ++kind) {
        bool reachedEnd = false;
        for (int64_t n = 1; n < 200 && !reachedEnd; ++n) {
            NKRHYOUALL r{};
            int32_t count = 0;
            TABLEFRAME* f = nullptr;
            KK_CUTIMAGELIST cuts;
            KK_CUTIMAGELIST_initialize(&cuts);
            glyphread::memctl::failNthAllocation(n);
            uint32_t rc = 0;
            if (kind == 0) rc = kkcall(page.data(), 320, 220, 320, 200, &r);
            if (kind == 1) rc = frames(VUMOOCR_AREA{0, 0, 319, 219}, &count, &f, 1, &cuts);
            if (kind == 2) rc = frames(VUMOOCR_AREA{0, 0, 319, 219}, &count, &f, 0, &cuts);
            // Read before the hook is disarmed by the next call, since the count belongs to the
            // armed run.
            const int64_t made = glyphread::memctl::allocationsSinceArmed();
            glyphread::memctl::failNthAllocation(0);
            // Fewer allocations than n means that none was made to fail, so this run has to
            // succeed and ends the loop.
            reachedEnd = made < n;
            if (reachedEnd) {
                EXPECT_EQ(0u, rc) << kind;
            } else {
                EXPECT_EQ(1u, rc) << "kind " << kind << " allocation " << n;
                EXPECT_EQ(nullptr, r.tables);
                EXPECT_EQ(nullptr, f);
                EXPECT_EQ(0, count);
            }
            // Released after every run, failed ones included, so the release functions also have
            // to accept the empty results of a failure.
            FreeHYOUALLWRAP(&r);
            FreeTableFrame(count, f);
            KK_CUTIMAGELIST_destroy(&cuts);
        }
        EXPECT_TRUE(reachedEnd) << kind;
    }
}

} // namespace
