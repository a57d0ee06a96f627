// The ruled-table analysis on drawn tables at 400 dpi, where the parameters stand as they are.
#include "qv/layout/Table.h"

#include "qv/Paths.h"
#include "qv/testing/TestEnv.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct Drawing {
    int width = 760, height = 460, stride = 95;
    std::vector<uint8_t> bits = std::vector<uint8_t>(size_t(95) * 460, 0);
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                bits[size_t(y) * size_t(stride) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
    void clear(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                bits[size_t(y) * size_t(stride) + size_t(x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
    }
    // Three row lines (y 20, 220, 420) and four column lines (x 20, 220, 420, 620), 3 pixels thick.
    void grid(bool sides = true) {
        for (int y : {20, 220, 420})
            fill(20, y, 622, y + 2);
        for (int x : {20, 220, 420, 620})
            if (sides || (x != 20 && x != 620)) fill(x, 20, x + 2, 422);
    }
    int32_t analyse(ATABLE& t, TABLE_C* c = nullptr) {
        ABITMAP b{};
        b.data = bits.data();
        b.width = width;
        b.height = height;
        b.rowbytes = stride;
        b.depth = 1;
        b.size = int64_t(stride) * height;
        const ARECT area{0, 0, width, height};
        TABLE_C own{130, 72, 8, 8, 35, 35, 40, 40, 30, 0, "c:\\temp", 0, 0};
        return table_main(&b, &area, 400, &t, c ? c : &own);
    }
};

int cellCount(const ATABLE& t) {
    int n = 0;
    for (int r = 0; r < t.nrows; ++r)
        n += t.rows[r].count;
    return n;
}

TEST(Table, GridOfRuledLines) {
    Drawing d;
    d.grid();
    ATABLE t;
    ASSERT_EQ(d.analyse(t), 0);
    EXPECT_EQ(t.nrows, 2);
    EXPECT_EQ(t.ncols, 3);
    ASSERT_EQ(cellCount(t), 6);
    const ACELL& first = t.rows[0].cells[0];
    EXPECT_EQ(first.x1, 23);
    EXPECT_EQ(first.y1, 23);
    EXPECT_EQ(first.x2, 219);
    EXPECT_EQ(first.y2, 219);
    const ACELL& last = t.rows[1].cells[2];
    EXPECT_EQ(last.row, 1);
    EXPECT_EQ(last.col, 2);
    EXPECT_EQ(last.x1, 423);
    EXPECT_EQ(last.y2, 419);
    EXPECT_EQ(t.nypieces, 3);
    EXPECT_EQ(t.ntpieces, 4);
    table_free(&t);
    EXPECT_EQ(t.rows, nullptr);
}

TEST(Table, MergedCellAndItsFullGrid) {
    Drawing d;
    d.grid();
    d.clear(220, 23, 222, 219); // no column line between the first two cells of the first row
    ATABLE t;
    ASSERT_EQ(d.analyse(t), 0);
    ASSERT_EQ(t.nrows, 2);
    ASSERT_EQ(t.rows[0].count, 2);
    EXPECT_EQ(t.rows[0].cells[0].colspan, 2);
    EXPECT_EQ(t.rows[0].cells[0].x2, 419);
    EXPECT_EQ(t.rows[1].count, 3);
    ATABLE full;
    ASSERT_EQ(table_convert2(&full, &t), 0);
    ASSERT_EQ(full.nrows, 2);
    ASSERT_EQ(full.rows[0].count, 3);
    EXPECT_EQ(full.rows[0].cells[0].colspan, 1);
    EXPECT_EQ(full.rows[0].cells[0].x2, 419); // the merged cell's rectangle at its top-left position
    EXPECT_EQ(full.rows[0].cells[1].x1, 0);   // covered: zeros
    EXPECT_EQ(full.rows[0].cells[1].col, 1);
    EXPECT_EQ(full.rows[1].cells[2].x1, 423);
    EXPECT_EQ(full.nypieces, 0);
    const std::string page = qv::testing::makeTempDir("table") + "/t.htm";
    ASSERT_EQ(write_table_html(page.c_str(), &t), 0);
    std::ifstream in(page);
    const std::string html((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(html.find("<th colspan=2>0 0</th><th>0 2</th>\n<tr>\n"), std::string::npos) << html;
    EXPECT_EQ(write_table_html("/nonexistent/t.htm", &t), -2);
    table_free(&full);
    table_free(&t);
}

TEST(Table, VirtualSidesCloseAnOpenTable) {
    Drawing d;
    d.grid(false);
    TABLE_C c{130, 72, 8, 8, 35, 35, 40, 40, 30, 1, "", 0, 0};
    ATABLE t;
    ASSERT_EQ(d.analyse(t, &c), 0);
    EXPECT_EQ(cellCount(t), 6);
    EXPECT_EQ(c.leftAdded, 1);
    EXPECT_EQ(c.rightAdded, 1);
    table_free(&t);
}

TEST(Table, GapsAndStrayLines) {
    struct Case {
        int gap;
        int cells;
    } cases[] = {{6, 6}, {20, 5}}; // a small gap is bridged; a wide one merges the cells above and below it
    for (const Case& c : cases) {
        Drawing d;
        d.grid();
        d.clear(300, 220, 300 + c.gap - 1, 222);
        ATABLE t;
        ASSERT_EQ(d.analyse(t), 0) << c.gap;
        EXPECT_EQ(cellCount(t), c.cells) << c.gap;
        table_free(&t);
    }
    // A stray line inside a cell makes a grid row in which no cell starts: it is compacted away.
    Drawing d;
    d.grid();
    d.fill(223, 120, 370, 122);
    ATABLE t;
    ASSERT_EQ(d.analyse(t), 0);
    EXPECT_EQ(t.nrows, 2);
    EXPECT_EQ(cellCount(t), 6);
    for (int r = 0; r < t.nrows; ++r)
        for (int i = 0; i < t.rows[r].count; ++i) {
            EXPECT_EQ(t.rows[r].cells[i].rowspan, 1);
            EXPECT_EQ(t.rows[r].cells[i].row, r);
        }
    table_free(&t);
    // One horizontal ruled line is no table.
    Drawing one;
    one.fill(20, 20, 622, 22);
    for (int x : {20, 220})
        one.fill(x, 20, x + 2, 200);
    EXPECT_EQ(one.analyse(t), -2);
    table_free(&t);
}

} // namespace

namespace {

TEST(Table, DebugFilesStayBelowTheLogFolder) {
    Drawing d;
    d.grid();
    TABLE_C c{130, 72, 8, 8, 35, 35, 40, 40, 30, 1, "/../dbg/", 0, 0};
    ATABLE t;
    ASSERT_EQ(d.analyse(t, &c), 0);
    const std::string logs = qv::paths::logsDir();
    EXPECT_TRUE(std::filesystem::exists(logs + "/dbg/html.htm"));
    EXPECT_TRUE(std::filesystem::exists(logs + "/dbg/cell.rct"));
    std::ifstream in(logs + "/dbg/cell.rct");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "   23   23  219  219");
    table_free(&t);
}

} // namespace

namespace {

TEST(Table, WhiskerIsRemovedAndTheBrokenLinesAreMended) {
    // The middle row line stops a little after the second column line, which stops at it: a
    // corner. A stub crossing the row line's end dangles there; once it is gone, the corner is
    // mended by continuing both lines, and the grid is whole again.
    Drawing d;
    d.grid();
    d.clear(220, 223, 222, 419);
    d.clear(331, 220, 622, 222);
    d.fill(300, 180, 302, 270);
    ATABLE t;
    ASSERT_EQ(d.analyse(t), 0);
    EXPECT_EQ(t.nrows, 2);
    EXPECT_EQ(t.ncols, 3);
    // The right column has no middle line at all: one cell over both rows. The mended corner
    // gives the middle cell of the second row its own cell.
    ASSERT_EQ(cellCount(t), 5);
    ASSERT_EQ(t.rows[1].count, 2);
    EXPECT_EQ(t.rows[0].cells[2].rowspan, 2);
    const ACELL& mended = t.rows[1].cells[1];
    EXPECT_EQ(mended.col, 1);
    EXPECT_EQ(mended.x1, 223);
    EXPECT_EQ(mended.y1, 223);
    EXPECT_EQ(mended.x2, 419);
    EXPECT_EQ(mended.y2, 419);
    table_free(&t);
}

} // namespace
