// The table module's call for one candidate area, against a scripted TableMain bound by name.
#include "tables/celllink/CellLink4.h"

#include "compat/NameTables.h"
#include "glyphread/Memory.h"
#include "modules/LinkedModules.h"
#include "tables/TableResult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using glyphread::compat::bindModuleFunction;
using glyphread::compat::Module;

// What the scripted module saw and answers.
struct Script {
    // Copied out of the module's arguments, because the tests inspect the bytes after the call has
    // returned.
    std::vector<uint8_t> seen;
    int seenWidth = 0, seenHeight = 0;
    // A non-zero code, or noTables with code 0, makes scriptedTableMain return with a zeroed
    // result; the lists below count only when neither is set.
    int32_t code = 0;
    bool noTables = false;
    std::vector<NKR_RULEDLINE_SEL> yoko, tate;
    std::vector<WAKU_SEL> cells;
    std::vector<NKR_CORNER_SEL> corners;
};
// A global, because TableMain is called through a plain function pointer whose parameters leave no
// room for test state. SetUp resets it before each test.
Script gScript;

// An empty list becomes a null pointer, matching the zero count the caller stores beside it. The
// array comes from GR_CALLOC, so it can be handed over with the result instead of staying tied to
// the script's vector. The memcpy needs T to be trivially copyable.
template <typename T> T* copyOut(const std::vector<T>& v) {
    if (v.empty()) return nullptr;
    auto* p = static_cast<T*>(GR_CALLOC(v.size(), sizeof(T)));
    std::memcpy(p, v.data(), sizeof(T) * v.size());
    return p;
}

int32_t scriptedTableMain(const uint8_t* page, uint8_t* copy, int16_t width, int16_t height, int16_t, int16_t,
                          HYOUALL* result, int32_t, const void*, const void*, const char*, uint16_t, uint16_t,
                          int16_t, int32_t) {
    // The width already includes both margins. For a 13-pixel area it is 141, which gives 18 bytes
    // per row.
    const int rowBytes = (width + 7) / 8;
    gScript.seen.assign(page, page + size_t(rowBytes) * height);
    gScript.seenWidth = width;
    gScript.seenHeight = height;
    // The module leaves its image of the area in the copy: here every pixel of the area turned black.
    for (int y = KK4_MARGIN; y < height - KK4_MARGIN; ++y)
        std::memset(copy + size_t(y) * rowBytes + 8, 0xFF, size_t(rowBytes - 16));
    *result = HYOUALL{};
    // By now the copy is painted and the result zeroed, so even a failing code leaves image data
    // behind that the caller has to deal with.
    if (gScript.code != 0 || gScript.noTables) return gScript.code;
    result->hyou = static_cast<HYOU_SEL*>(GR_CALLOC(1, sizeof(HYOU_SEL)));
    result->hyou_count = 1;
    HYOU_SEL& h = result->hyou[0];
    h.waku = copyOut(gScript.cells);
    h.waku_count = int32_t(gScript.cells.size());
    h.yoko = copyOut(gScript.yoko);
    h.yoko_count = int32_t(gScript.yoko.size());
    h.tate = copyOut(gScript.tate);
    h.tate_count = int32_t(gScript.tate.size());
    h.corner = copyOut(gScript.corners);
    h.corner_count = int32_t(gScript.corners.size());
    // There is one table, so its own cell count is also the total.
    result->waku_total = h.waku_count;
    return 0;
}

class TableCall4 : public ::testing::Test {
protected:
    // The linked modules are bound first and the script second, so that the scripted TableMain is
    // the binding left in place. FreeHYOUALL stays as bindLinkedModules set it.
    void SetUp() override {
        glyphread::modules::bindLinkedModules();
        ASSERT_TRUE(
            bindModuleFunction(Module::Table, "TableMain", glyphread::compat::toFarProc(scriptedTableMain)));
        gScript = Script{};
    }
    void TearDown() override {
        // TearDown also runs after a fatal assertion has ended a test early, so a withheld entry
        // can't carry over into the next test.
        glyphread::compat::withholdModuleFunction(Module::Table, "TableMain", false);
        glyphread::compat::withholdModuleFunction(Module::Table, "FreeHYOUALL", false);
        glyphread::modules::bindLinkedModules();
    }
    // An all-black page of w x h pixels, called on as one area.
    uint32_t call(int w, int h, NKRHYOUALL4* wrapper, KK4_IMAGE* image = nullptr) {
        // Whole bytes are filled, so bits beyond the width are set too: for w = 13 the last three
        // bits of each row are black although they lie outside the area.
        page.assign(size_t((w + 7) / 8) * h, 0xFF);
        return kkcallsub4_SEL_kkcall(page.data(), w, h, w, 200, wrapper, 1, image);
    }
    std::vector<uint8_t> page;
};

NKR_RULEDLINE_SEL line(uint16_t sx, uint16_t sy, uint16_t ex, uint16_t ey, uint32_t kind, float width = 2.f) {
    return NKR_RULEDLINE_SEL{sx, sy, ex, ey, kind, width};
}

// The last four arguments are indices into the module's line lists: left and right count in tate,
// top and bottom in yoko. A negative index means no line on that side.
WAKU_SEL cell(uint16_t sx, uint16_t sy, uint16_t ex, uint16_t ey, int32_t left, int32_t top, int32_t right,
              int32_t bottom) {
    WAKU_SEL c{};
    c.sx = sx, c.sy = sy, c.ex = ex, c.ey = ey;
    c.row = 0x10002; // only the low half counts
    c.col_flag = 3;
    c.kind = 3;
    c.line_idx[0] = left, c.line_idx[1] = top, c.line_idx[2] = right, c.line_idx[3] = bottom;
    return c;
}

TEST_F(TableCall4, WorkImageHasMarginAndClearsBitsBeyondTheWidth) {
    NKRHYOUALL4 w{};
    gScript.noTables = true;
    // Success from the module without a table in the result is reported as 8.
    EXPECT_EQ(8u, call(13, 5, &w));
    ASSERT_EQ(13 + 2 * KK4_MARGIN, gScript.seenWidth);
    ASSERT_EQ(5 + 2 * KK4_MARGIN, gScript.seenHeight);
    // The margin of 64 pixels is 8 bytes on each side, so the area starts exactly at byte 8 and
    // needs no bit shifting.
    const int rowBytes = (13 + 7) / 8 + 16;
    for (int y = 0; y < gScript.seenHeight; ++y)
        for (int b = 0; b < rowBytes; ++b) {
            const uint8_t v = gScript.seen[size_t(y) * rowBytes + b];
            const bool area = y >= KK4_MARGIN && y < KK4_MARGIN + 5;
            // Thirteen pixels fill byte 8 and the top five bits of byte 9, hence 0xF8. The three
            // stray black bits of the source row must be gone.
            const uint8_t want = !area ? 0 : b == 8 ? 0xFF : b == 9 ? 0xF8 : 0;
            ASSERT_EQ(want, v) << "row " << y << " byte " << b;
        }
    EXPECT_EQ(nullptr, w.tables);
}

TEST_F(TableCall4, ConvertsLinesCellsAndCornersIntoTheAreasCoordinates) {
    const int W = 100, H = 60;
    // Horizontal: a slanted double line (kind 2 -> 4, straightened) and a diagonal (kind 3 -> 5, kept).
    gScript.yoko = {line(70, 80, 150, 84, 2), line(70, 70, 150, 110, 3)};
    // Vertical: one left of the area (x 30 -> 0) and one beyond its right edge (-> W - 1).
    gScript.tate = {line(30, 70, 30, 110, 0),
                    line(uint16_t(KK4_MARGIN + W + 10), 70, uint16_t(KK4_MARGIN + W + 10), 110, 9)};
    gScript.cells = {cell(70, 70, 120, 100, 0, -1, 1, 0), cell(120, 70, 150, 100, 1, 0, -5, 1)};
    NKR_CORNER_SEL k{};
    k.left = 64, k.top = 64, k.right = 100, k.bottom = 90;
    k.topRect[0] = 64, k.topRect[1] = 64, k.topRect[2] = 100, k.topRect[3] = 64;
    k.subTableMark = 0;
    k.cornerFlags = 7;
    NKR_CORNER_SEL zero{}; // all-zero areas take no part in the table's area
    gScript.corners = {k, zero};

    NKRHYOUALL4 w{};
    KK4_IMAGE image{};
    ASSERT_EQ(0u, call(W, H, &w, &image));
    ASSERT_EQ(1, w.tableCount);
    const NKRTABLE4& t = w.tables[0];
    EXPECT_EQ(0, t.index);

    ASSERT_EQ(2, t.horizontalCount);
    EXPECT_EQ(4, t.horizontal[0].kind);
    EXPECT_EQ(t.horizontal[0].segment.top, t.horizontal[0].segment.bottom);
    // Both ends take the middle of 80 and 84, which is 82, and then lose the margin of 64, giving
    // 18.
    EXPECT_EQ(82 - KK4_MARGIN, t.horizontal[0].segment.top);
    EXPECT_EQ(5, t.horizontal[1].kind);
    EXPECT_EQ(70 - KK4_MARGIN, t.horizontal[1].segment.top);
    EXPECT_EQ(110 - KK4_MARGIN, t.horizontal[1].segment.bottom);

    ASSERT_EQ(2, t.verticalCount);
    EXPECT_EQ(0, t.vertical[0].segment.left);
    EXPECT_EQ(0, t.vertical[0].kind);
    EXPECT_EQ(W - 1, t.vertical[1].segment.left);
    EXPECT_EQ(W - 1, t.vertical[1].segment.right);
    // Kind 9 comes out as 7, while kind 0 above stays 0.
    EXPECT_EQ(7, t.vertical[1].kind);

    ASSERT_EQ(2, t.cellCount);
    const VUMOOCR_CELL4& c0 = t.cells[0];
    EXPECT_EQ(2, c0.row);
    EXPECT_EQ(3, c0.column);
    EXPECT_EQ(3, c0.type);
    EXPECT_EQ(2, c0.mark);
    // 70 - 64 is 6, and the bottom edge is 100 - 64 = 36.
    EXPECT_EQ(6, c0.area.left);
    EXPECT_EQ(36, c0.area.bottom);
    // The last argument picks the list, 0 for vertical and 1 for horizontal lines. The link
    // resolves to the table's own record, so addresses are compared.
    EXPECT_EQ(&t.vertical[0], kk4ResolveLineLink(&w, c0.lines[0], 0));
    EXPECT_EQ(0, c0.lines[1]) << "a negative module index gives no link";
    EXPECT_EQ(&t.vertical[1], kk4ResolveLineLink(&w, c0.lines[2], 0));
    EXPECT_EQ(&t.horizontal[0], kk4ResolveLineLink(&w, c0.lines[3], 1));
    EXPECT_EQ(0, t.cells[1].lines[2]);
    EXPECT_EQ(&t.horizontal[1], kk4ResolveLineLink(&w, t.cells[1].lines[3], 1));

    // The all-zero corner is still converted and counted; it is just ignored when the table's area
    // is formed.
    ASSERT_EQ(2, t.cornerCount);
    EXPECT_EQ(0, t.corners[0].area.left);
    EXPECT_EQ(36, t.corners[0].area.right);
    EXPECT_EQ(7, t.corners[0].value8);
    EXPECT_EQ(0, t.corners[0].flag);
    EXPECT_EQ((VUMOOCR_AREA{0, 0, 36, 26}).right, t.area.right);
    EXPECT_EQ(0, t.area.left);
    EXPECT_EQ(26, t.area.bottom);

    // The module's image of the area without the margin.
    ASSERT_NE(nullptr, image.rows);
    // 100 pixels take 13 bytes, the same 13 the script paints per row: 29 bytes with margins, less
    // 16.
    EXPECT_EQ((W + 7) / 8, image.rowBytes);
    EXPECT_EQ(H, image.rowCount);
    for (int i = 0; i < image.rowBytes * image.rowCount; ++i)
        ASSERT_EQ(0xFF, image.rows[i]);
    // The image is released separately from the tables, which FreeHYOUALL4WRAP frees while also
    // clearing the wrapper.
    GR_FREE(image.rows);
    FreeHYOUALL4WRAP(&w);
    EXPECT_EQ(nullptr, w.tables);
    EXPECT_EQ(0, w.tableCount);
}

// The table's area comes from the corner records, so a line and a cell alone leave it at zero.
TEST_F(TableCall4, TableWithoutFrameRecordsHasZeroArea) {
    gScript.tate = {line(80, 70, 80, 90, 0)};
    gScript.cells = {cell(70, 70, 90, 90, 0, -1, -1, -1)};
    NKRHYOUALL4 w{};
    ASSERT_EQ(0u, call(40, 40, &w));
    const VUMOOCR_AREA& a = w.tables[0].area;
    EXPECT_TRUE(!a.left && !a.top && !a.right && !a.bottom);
    FreeHYOUALL4WRAP(&w);
}

// Codes 1, 2, 8, 9 and 14 pass through unchanged; 5 and -1 are both turned into 3.
TEST_F(TableCall4, ModuleCodes) {
    const struct {
        int32_t module;
        uint32_t returned;
    } cases[] = {{1, 1}, {2, 2}, {8, 8}, {9, 9}, {14, 14}, {5, 3}, {-1, 3}};
    for (const auto& c : cases) {
        gScript.code = c.module;
        NKRHYOUALL4 w{};
        KK4_IMAGE image{};
        EXPECT_EQ(c.returned, call(16, 16, &w, &image)) << c.module;
        EXPECT_EQ(nullptr, image.rows) << "the image is freed on failure";
        EXPECT_EQ(nullptr, w.tables);
    }
}

// The script keeps its default code 0, so the refusal can't come from the module's answer. The
// call needs FreeHYOUALL as much as TableMain.
TEST_F(TableCall4, MissingModuleEntries) {
    for (const char* name : {"TableMain", "FreeHYOUALL"}) {
        ASSERT_TRUE(glyphread::compat::withholdModuleFunction(Module::Table, name, true));
        NKRHYOUALL4 w{};
        EXPECT_EQ(0x20010u, call(16, 16, &w)) << name;
        // Given back before the next round, so that one entry at a time is missing.
        glyphread::compat::withholdModuleFunction(Module::Table, name, false);
    }
}

} // namespace
