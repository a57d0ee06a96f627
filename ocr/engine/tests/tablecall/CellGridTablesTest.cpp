// Table domains of a colour layout from a cell grid and its geometry, on small hand-made grids.
#include "colour/recognize/ColourTableResult.h"
#include "colour/recognize/TableFrames.h"

#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// A grid and the geometry of its elements, in the area's coordinates. Cells name their lines by
// index; a cell's table number and corner number follow the grid records.
struct GridFixture {
    // Grid positions are handed out by pointer and the run moves them in place by the page offset,
    // so a fixture serves for one run.
    std::vector<int32_t> rowY, columnX;
    // Cells name their rules by index into these two lists, unused lines included.
    std::vector<CELL_GRID_LINE> h, v;
    std::vector<CELL_GRID_IDX> cells;
    std::vector<CELL_GRID_RUN> corners;
    // Geometry of the used lines only, so hGeo can be shorter than h. A deque keeps the addresses
    // of its elements when more are appended.
    std::deque<tagRuledLineColor> hGeo, vGeo;
    std::deque<tagCellColor> cellGeo;
    std::deque<tagCornerColor> cornerGeo;
    // Pointer arrays that geometry() rebuilds from the deques; the returned record refers to them
    // and to the table member, so the fixture must outlive the run.
    std::vector<tagRuledLineColor*> hp, vp;
    std::vector<tagCellColor*> cp;
    std::vector<tagCornerColor*> kp;
    NKRHYOU_COLOR table{};

    // An unused line adds a grid record but no geometry, so the grid indices after it run ahead of
    // the geometry indices by one.
    void hLine(int y, int gridRow, int x1 = 0, int x2 = 100, bool used = true) {
        h.push_back(CELL_GRID_LINE{0, 0, 0, gridRow, 0, gridRow, used ? 1 : 0});
        if (!used) return;
        tagRuledLineColor l{};
        l.x1 = uint16_t(x1), l.x2 = uint16_t(x2), l.y1 = l.y2 = uint16_t(y);
        l.style = 6, l.thickness = 2.f, l.lineNo = int32_t(hGeo.size()), l.direction = 1;
        hGeo.push_back(l);
    }
    void vLine(int x, int gridColumn, int y1 = 0, int y2 = 100) {
        v.push_back(CELL_GRID_LINE{0, 0, gridColumn, 0, gridColumn, 0, 1});
        tagRuledLineColor l{};
        l.y1 = uint16_t(y1), l.y2 = uint16_t(y2), l.x1 = l.x2 = uint16_t(x);
        l.style = 0, l.thickness = 1.f, l.direction = 2;
        vGeo.push_back(l);
    }
    // Adds the grid record and the geometry at the same index. The four sides are line indices,
    // with -1 for a side without a rule; the table number goes into areaIndex and the corner
    // number into tableIndex.
    void cell(VUMOOCR_AREA a, int left, int top, int right, int bottom, int table, int corner,
              int parent = -1, bool nested = false) {
        CELL_GRID_IDX g{};
        g.leftLine = left, g.topLine = top, g.rightLine = right, g.bottomLine = bottom;
        g.areaIndex = table, g.tableIndex = corner, g.parent = parent, g.hasChild = nested ? 1 : 0;
        cells.push_back(g);
        tagCellColor c{};
        c.area = a;
        cellGeo.push_back(c);
    }
    // The run record stays empty; the cells say which corner they belong to.
    void corner(VUMOOCR_AREA a) {
        corners.push_back(CELL_GRID_RUN{});
        tagCornerColor k{};
        k.area = a, k.attributeByte = 0x80, k.thickness = 2.f, k.origin = 1;
        cornerGeo.push_back(k);
    }
    // Lends pointers into the vectors without copying. Adding an element afterwards may move the
    // storage, so build the whole fixture first. The tableCount field carries the number of
    // corners.
    CELL_GRID_INFO grid() {
        CELL_GRID_INFO g{};
        g.rowCount = int32_t(rowY.size()), g.rowY = rowY.data();
        g.columnCount = int32_t(columnX.size()), g.columnX = columnX.data();
        g.horzLineCount = int32_t(h.size()), g.horzLineGrid = h.data();
        g.vertLineCount = int32_t(v.size()), g.vertLineGrid = v.data();
        g.cellCount = int32_t(cells.size()), g.cellGrid = cells.data();
        g.tableCount = int32_t(corners.size()), g.tables = corners.data();
        return g;
    }
    // Puts the elements of all tables into a single geometry table; which domain an element ends
    // up in follows from the grid records.
    NKRHYOUALL_COLOR geometry() {
        hp.clear(), vp.clear(), cp.clear(), kp.clear();
        for (auto& l : hGeo)
            hp.push_back(&l);
        for (auto& l : vGeo)
            vp.push_back(&l);
        for (auto& c : cellGeo)
            cp.push_back(&c);
        for (auto& k : cornerGeo)
            kp.push_back(&k);
        table.cells = cp.data(), table.cellCount = uint32_t(cp.size());
        table.hLines = hp.data(), table.hLineCount = uint32_t(hp.size());
        table.vLines = vp.data(), table.vLineCount = uint32_t(vp.size());
        table.corners = kp.data(), table.cornerCount = uint32_t(kp.size());
        NKRHYOUALL_COLOR r{};
        r.tables = &table, r.tableCount = 1;
        return r;
    }
};

// A 2 x 2 table of 100 x 100: rules at 0, 50, 100 both ways, one corner.
GridFixture twoByTwo() {
    GridFixture f;
    f.rowY = {0, 50, 100};
    f.columnX = {0, 50, 100};
    for (int i = 0; i < 3; ++i)
        f.hLine(50 * i, i);
    for (int i = 0; i < 3; ++i)
        f.vLine(50 * i, i);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            f.cell(VUMOOCR_AREA{uint16_t(50 * c + 2), uint16_t(50 * r + 2), uint16_t(50 * c + 48),
                                uint16_t(50 * r + 48)},
                   c, r, c + 1, r + 1, 0, 0);
    f.corner(VUMOOCR_AREA{0, 0, 100, 100});
    return f;
}

struct Page {
    tagCellColor root{};
    uint8_t cut[4] = {1, 2, 3, 4};
    // The offset (1000, 500) differs in x and y, so a mix-up of the axes shows in the results.
    int run(GridFixture& f, int ox = 1000, int oy = 500) {
        return appendTableByCellGridResult(&root, cut, 2, 2, ox, oy, f.grid(), f.geometry());
    }
    // The root lives on the stack, so only its domains and their pointer array are released here,
    // the domains first.
    ~Page() {
        for (uint32_t i = 0; i < root.domainCount; ++i)
            ocr_free_domain_color(root.domains[i], nullptr);
        GR_FREE(root.domains);
    }
};

TEST(CellGridTables, TwoByTwoTableBecomesOneLinkedDomain) {
    GridFixture f = twoByTwo();
    Page page;
    ASSERT_EQ(1, page.run(f));
    // The second column was at 50 and is now at 1050: the caller's own grid array has been
    // shifted.
    EXPECT_EQ(1000, f.columnX[1] - 50) << "grid positions move into the page";
    EXPECT_EQ(550, f.rowY[1]);
    ASSERT_EQ(1u, page.root.domainCount);
    tagDomainColor* d = page.root.domains[0];
    EXPECT_EQ(&page.root, d->owner);
    EXPECT_EQ(1, d->kind);
    EXPECT_EQ((std::vector<int>{1000, 500, 1100, 600}),
              (std::vector<int>{d->area.left, d->area.top, d->area.right, d->area.bottom}));
    ASSERT_EQ(4u, d->cellCount);
    // Three rules each way; a rule shared by neighbouring cells counts once.
    ASSERT_EQ(6u, d->lineCount);
    ASSERT_EQ(1u, d->cornerCount);
    ASSERT_NE(nullptr, d->textImage);
    // The domain holds its own copy of the cut image, which it can release without touching the
    // caller's bytes.
    EXPECT_NE(page.cut, d->textImage->bits);
    EXPECT_EQ(4, d->textImage->bits[3]);
    tagCornerColor* k = d->corners[0];
    EXPECT_EQ(d, k->owner);
    EXPECT_EQ(0x80, k->attributeByte);
    ASSERT_EQ(4u, k->cellCount);
    EXPECT_EQ(1002, k->cells[0]->area.left);
    // Links run both ways: the corner lists its cells, and each cell names its corner and its
    // domain.
    EXPECT_EQ(k, k->cells[3]->corner);
    EXPECT_EQ(d, k->cells[3]->owner);
    ASSERT_NE(nullptr, k->leftLine);
    // The corner takes the outermost rules of its cells: x 0 and 100 and y 0 and 100 before the
    // offset.
    EXPECT_EQ(1000, k->leftLine->x1);
    EXPECT_EQ(1100, k->rightLine->x1);
    EXPECT_EQ(500, k->topLine->y1);
    EXPECT_EQ(600, k->bottomLine->y1);
    EXPECT_EQ(6, k->topLine->style);
    EXPECT_EQ(1u, k->topLine->cornerCount);
    EXPECT_EQ(k, k->topLine->corners[0]);
    const tagCellColor* c3 = k->cells[3];
    EXPECT_EQ(1050, c3->leftLine->x1);
    EXPECT_EQ(600, c3->bottomLine->y1);
}

TEST(CellGridTables, EdgeCasesOfTheGrid) {
    {
        SCOPED_TRACE("all cells without a table");
        GridFixture f = twoByTwo();
        // Cells outside any table are no error: the run returns 1 and not even the domain array is
        // allocated.
        for (auto& c : f.cells)
            c.areaIndex = -1;
        Page page;
        ASSERT_EQ(1, page.run(f));
        EXPECT_EQ(0u, page.root.domainCount);
        EXPECT_EQ(nullptr, page.root.domains);
    }
    {
        SCOPED_TRACE("a cell without lines");
        GridFixture f = twoByTwo();
        f.cells[3].leftLine = f.cells[3].topLine = f.cells[3].rightLine = f.cells[3].bottomLine = -1;
        f.cells[1].rightLine = f.cells[1].bottomLine = -1;
        f.cells[2].rightLine = f.cells[2].bottomLine = -1;
        Page page;
        ASSERT_EQ(1, page.run(f));
        const tagCornerColor* k = page.root.domains[0]->corners[0];
        const tagCellColor* c3 = k->cells[3];
        EXPECT_EQ(nullptr, c3->leftLine);
        EXPECT_EQ(nullptr, c3->bottomLine);
        EXPECT_EQ(4u, k->lineCount) << "the far rules came only from the bare cell's sides";
        EXPECT_EQ(1050, k->rightLine->x1);
    }
    {
        SCOPED_TRACE("two lines at one grid column");
        GridFixture f = twoByTwo();
        f.vLine(3, 0); // vertical line 3 at grid column 0, named by the lower-left cell
        f.cells[2].leftLine = 3;
        f.cells[0].leftLine = 0;
        Page page;
        ASSERT_EQ(1, page.run(f));
        const tagCornerColor* k = page.root.domains[0]->corners[0];
        EXPECT_EQ(1000, k->leftLine->x1) << "the first listed of equals wins";
        EXPECT_EQ(7u, k->lineCount);
    }
    {
        SCOPED_TRACE("an unused grid line takes no geometry");
        GridFixture f = twoByTwo();
        f.h.insert(f.h.begin() + 1, CELL_GRID_LINE{0, 0, 0, 9, 0, 9, 0});
        for (auto& c : f.cells) {
            if (c.topLine >= 1) ++c.topLine;
            if (c.bottomLine >= 1) ++c.bottomLine;
        }
        Page page;
        ASSERT_EQ(1, page.run(f));
        const tagCornerColor* k = page.root.domains[0]->corners[0];
        EXPECT_EQ(550, k->cells[0]->bottomLine->y1);
        EXPECT_EQ(600, k->bottomLine->y1);
    }
    {
        SCOPED_TRACE("a corner whose cells are of two tables");
        GridFixture f = twoByTwo();
        // Corner 0 now holds cells of tables 0 and 1. The run still succeeds, but neither table
        // becomes a domain.
        f.cells[3].areaIndex = 1;
        Page page;
        ASSERT_EQ(1, page.run(f));
        EXPECT_EQ(0u, page.root.domainCount) << "neither table keeps the mixed corner";
    }
}

TEST(CellGridTables, NestedTableHangsUnderItsParentCell) {
    GridFixture f = twoByTwo();
    f.cells[3].hasChild = 1;
    // A one-cell table inside cell 3 (52..98): its own four rules, its own corner.
    f.hLine(60, 3, 60, 90);
    // The nested rules get grid rows and columns 3 and 4, after those of the outer table, and line
    // indices 3 and 4 to match.
    f.hLine(90, 4, 60, 90);
    f.vLine(60, 3, 60, 90);
    f.vLine(90, 4, 60, 90);
    f.cell(VUMOOCR_AREA{62, 62, 88, 88}, 3, 3, 4, 4, 1, 1, 3);
    f.corner(VUMOOCR_AREA{60, 60, 90, 90});
    Page page;
    ASSERT_EQ(1, page.run(f));
    // The inner table is reached through its parent cell only; the page lists just the outer one,
    // whose four cells do not include the nested one.
    ASSERT_EQ(1u, page.root.domainCount);
    tagDomainColor* outer = page.root.domains[0];
    EXPECT_EQ(4u, outer->cellCount);
    tagCellColor* parent = outer->corners[0]->cells[3];
    ASSERT_EQ(1u, parent->domainCount);
    tagDomainColor* inner = parent->domains[0];
    EXPECT_EQ(parent, inner->owner);
    EXPECT_EQ(1u, inner->cellCount);
    EXPECT_EQ(4u, inner->lineCount);
    EXPECT_EQ(1060, inner->area.left);
}

// Each allocation failing in turn: 0, the page untouched, nothing left behind (LSan).
TEST(CellGridTables, AllocationFailuresLeaveThePageAlone) {
    bool reachedEnd = false;
    // Fails allocation 1, then 2 and so on, until a run makes fewer allocations than n and
    // therefore finishes undisturbed. The limit of 400 only keeps a run that never gets there from
    // looping on.
    for (int64_t n = 1; n < 400 && !reachedEnd; ++n) {
        GridFixture f = twoByTwo();
        f.cells[3].hasChild = 1;
        f.hLine(60, 3, 60, 90);
        f.cell(VUMOOCR_AREA{62, 62, 88, 88}, -1, 3, -1, -1, 1, 1, 3);
        f.corner(VUMOOCR_AREA{60, 60, 90, 90});
        Page page;
        // Armed after the fixture is built and just before the run, so that the count starts with
        // the run.
        glyphread::memctl::failNthAllocation(n);
        const int rc = page.run(f);
        const int64_t made = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        // With five allocations in a run, n = 6 is the first value that strikes none, and the run
        // has to succeed.
        reachedEnd = made < n;
        if (reachedEnd) {
            EXPECT_EQ(1, rc);
            EXPECT_EQ(1u, page.root.domainCount);
        } else {
            EXPECT_EQ(0, rc) << "allocation " << n;
            EXPECT_EQ(0u, page.root.domainCount) << "allocation " << n;
        }
    }
    // Without this check, hitting the limit would pass although the successful run was never seen.
    EXPECT_TRUE(reachedEnd);
}

} // namespace
