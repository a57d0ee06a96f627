// Sub-tables of generated form pages: table selection, the grid of merged edges, cell placement,
// fillers and the release of everything a sub-table owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "formgen/FormGen.h"
#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"
#include "memctl/AllocFailHook.h"

using qv::formgen::generate;
using qv::formgen::parseDescription;

namespace {

// Passed as the last argument of the makers; the plane table test reads it back as node_marks_no
// of its cells.
constexpr int32_t kNodes = 3;

// Parameter sets for both versions, shared by the cases of a test. v2 is held by value, so its
// release takes back the groups and not the record, while v1 and lp are pointers handed whole to
// their own releasers.
struct Params {
    MetaLogicalParams v2{};
    OldMetaLogicalParams* v1 = static_cast<OldMetaLogicalParams*>(GR_CALLOC(1, sizeof(OldMetaLogicalParams)));
    LogicalParams* lp = nullptr;
    Params() {
        // EXPECT rather than ASSERT: the fatal macros return a void expression, which a
        // constructor does not allow.
        EXPECT_EQ(LS2_Make_MetaLogicalParams(&v2), LS_OK);
        EXPECT_EQ(LS2_Make_OldMetaLogicalParams(v1), LS_OK);
        EXPECT_EQ(LS2_Make_LogicalParams(&lp), LS_OK);
    }
    ~Params() {
        LS2_Free_MetaLogicalParams_Groups(&v2);
        LS2_FREE_OldMetaLogicalParams(v1);
        LS2_FREE_LogicalParams(lp);
    }
};

// The sub-tables of one page, released with the page's test.
struct Tables {
    SubTable* array = nullptr;
    uint16_t count = 0;
    int32_t status = -1;
    ~Tables() {
        // LS_Free_SubTable takes back what a slot owns but not the slot itself, so it runs over
        // the counted slots first and the array goes last. The object owns raw pointers and has no
        // copy handling, so pass it by reference.
        for (uint16_t i = 0; i < count; ++i)
            LS_Free_SubTable(&array[i]);
        GR_FREE(array);
    }
    SubTable& operator[](size_t i) const { return array[i]; }
};

// Builds the page's tables with the version 1 or version 2 maker, then fills the holes of each
// grid. The status ends up as the first failure of either step. When a fill fails, the count and
// array from the maker stay in t, so its destructor still releases them. Pass fill = false to look
// at the bare result of the maker.
void make(Tables& t, const VUMOOCR_LAYOUT_STRUCTURE& layout, const Params& p, bool v1 = false,
          bool fill = true) {
    t.status = v1 ? LS_Make_SubCell_old2(&layout, p.v1, p.lp, &t.array, &t.count, kNodes)
                  : LS_Make_SubCell(&layout, &p.v2, p.lp, &t.array, &t.count, kNodes);
    if (t.status == LS_OK && fill)
        for (uint16_t i = 0; i < t.count && t.status == LS_OK; ++i)
            t.status = LS_Cell_Fill2(&t[i]);
}

// Hands out pointers into the sub-table's own cell array, in array order, so they can be compared
// by address with the owner of a grid position. They hold until the sub-table is released.
std::vector<SubCell*> cornerCells(const SubTable& t, uint16_t corner) {
    std::vector<SubCell*> out;
    for (uint16_t i = 0; i < t.corner_cell_no[corner]; ++i)
        out.push_back(&t.corner_cells[corner][i]);
    return out;
}

// Every grid position has an owner whose rectangle holds it, and the numbering adds up.
void expectFilled(const SubTable& t) {
    // The sum also takes in cells that found no place in the grid (flag 0), since their flag is
    // not looked at. A fully placed table of 12 cells gives 12 + 0; each filler raises normal by
    // one.
    int cells = 0;
    for (uint16_t k = 0; k < t.corner_no; ++k)
        cells += t.corner_cell_no[k];
    EXPECT_EQ(t.normal, cells + t.added);
    // A set drops repeated numbers, so two cells sharing one would make its size fall short of
    // normal. Size n together with a largest value of n - 1 leaves just 0 .. n - 1, as the numbers
    // are unsigned.
    std::set<uint16_t> numbers;
    for (uint16_t r = 0; r < t.end_row; ++r)
        for (uint16_t c = 0; c < t.end_col; ++c) {
            const SubCell* s = t.grid[r][c]->owner;
            // Must be fatal, because the next check reads through s. It leaves this helper but not
            // the calling test, which runs on with the failure recorded.
            ASSERT_NE(s, nullptr) << r << ',' << c;
            // Rectangles are half open: x0 and y0 belong to the cell, x1 and y1 are the first
            // column and row past it. A cell in column 2 alone has x0 = 2 and x1 = 3.
            EXPECT_TRUE(c >= s->x0 && c < s->x1 && r >= s->y0 && r < s->y1) << r << ',' << c;
        }
    for (uint16_t i = 0; i < t.added; ++i) {
        // A filler comes from no corner, so its corner index holds the marker 0xFFFF instead of a
        // position in corner_cells.
        EXPECT_EQ(t.added_cells[i]->corner_index, 0xFFFF);
        EXPECT_EQ(t.added_cells[i]->flag, 0);
        numbers.insert(t.added_cells[i]->cell_no);
    }
    for (uint16_t k = 0; k < t.corner_no; ++k)
        for (SubCell* s : cornerCells(t, k))
            numbers.insert(s->cell_no);
    EXPECT_EQ(numbers.size(), size_t(t.normal)); // numbers run 0 .. normal - 1 without a gap
    // rbegin() of an empty set must not be dereferenced, so a table without numbers skips the
    // check of the largest one.
    if (!numbers.empty()) {
        EXPECT_EQ(*numbers.rbegin(), t.normal - 1);
    }
}

// "plane 4 2" yields 4 columns and 3 rows, one row more than its second number: 4 * 3 = 12 cells,
// bounded by 4 + 1 = 5 column edges and 3 + 1 = 4 row edges. The inline element of the form adds
// no sub-table, so the count stays 1.
TEST(SubTableTest, PlaneTableGivesOneSubCellPerCell) {
    Params p;
    auto form = generate(1, parseDescription("plane 4 2\ninline\n"));
    Tables t;
    make(t, form->layout(), p);
    ASSERT_EQ(t.status, LS_OK);
    ASSERT_EQ(t.count, 1);
    const SubTable& s = t[0];
    EXPECT_EQ(s.corner_no, 1);
    EXPECT_EQ(s.normal, 12);
    EXPECT_EQ(s.added, 0);
    EXPECT_EQ(s.end_col, 4);
    EXPECT_EQ(s.end_row, 3);
    EXPECT_EQ(s.edge_no_x, 5);
    EXPECT_EQ(s.edge_no_y, 4);
    EXPECT_EQ(s.grid_no, 12);
    for (SubCell* c : cornerCells(s, 0)) {
        EXPECT_EQ(c->flag, 1);
        EXPECT_EQ(c->x1 - c->x0, 1);
        EXPECT_EQ(c->y1 - c->y0, 1);
        EXPECT_EQ(c->node_marks_no, kNodes);
        EXPECT_EQ(c->inner_x0, 0xFFFF); // nothing nested
    }
    // Edge positions rise strictly; two equal neighbours would make a column of no width.
    for (uint16_t i = 1; i < s.edge_no_x; ++i)
        EXPECT_LT(s.edge_pos_x[i - 1], s.edge_pos_x[i]);
    // The outline and every inner segment are ruled.
    EXPECT_EQ(s.junctions[0][0].line_flags, 2 | 8);
    // Junctions are indexed by row edge, then column edge. The bits tell which ways a ruled
    // segment leaves the junction: 1 up, 2 down, 4 left, 8 right. The top left one therefore has 2
    // | 8, an inner one all four, and the bottom right one, at row edge 3 and column edge 4, has 1
    // | 4.
    EXPECT_EQ(s.junctions[1][1].line_flags, 1 | 2 | 4 | 8);
    EXPECT_EQ(s.junctions[3][4].line_flags, 1 | 4);
    expectFilled(s);
}

// Holder and nested table share one grid but stay apart as corners 0 and 1. The last cell of the
// outer 2 by 2 table is the holder, and its inner rectangle must equal the bounding box of the
// nested cells, which the test works out itself from their grid coordinates.
TEST(SubTableTest, NestedTableLivesInItsHoldersSubTable) {
    Params p;
    auto form = generate(2, parseDescription("nested\n"));
    Tables t;
    make(t, form->layout(), p);
    ASSERT_EQ(t.status, LS_OK);
    ASSERT_EQ(t.count, 1);
    const SubTable& s = t[0];
    ASSERT_EQ(s.corner_no, 2);
    const std::vector<SubCell*> outer = cornerCells(s, 0), inner = cornerCells(s, 1);
    ASSERT_EQ(outer.size(), 4u);
    ASSERT_EQ(inner.size(), 4u);
    const SubCell* holder = outer[3];
    // The minima start at the largest value and the maxima at 0, so the first nested cell replaces
    // all four.
    uint16_t x0 = 0xFFFF, y0 = 0xFFFF, x1 = 0, y1 = 0;
    for (const SubCell* c : inner) {
        EXPECT_EQ(c->flag, 1);
        // The holder's rectangle covers these positions too, yet the nested cell has to be the
        // owner. Placing the holder over its nested cells would fail here.
        for (uint16_t r = c->y0; r < c->y1; ++r)
            for (uint16_t col = c->x0; col < c->x1; ++col)
                EXPECT_EQ(s.grid[r][col]->owner, c);
        x0 = std::min(x0, c->x0), y0 = std::min(y0, c->y0), x1 = std::max(x1, c->x1),
        y1 = std::max(y1, c->y1);
        // The comparisons allow equality because an outer and a nested edge that merge become one
        // grid edge, which then bounds both cells.
        EXPECT_TRUE(c->x0 >= holder->x0 && c->x1 <= holder->x1 && c->y0 >= holder->y0 && c->y1 <= holder->y1);
    }
    EXPECT_EQ(holder->inner_x0, x0);
    EXPECT_EQ(holder->inner_y0, y0);
    EXPECT_EQ(holder->inner_x1, x1);
    EXPECT_EQ(holder->inner_y1, y1);
    EXPECT_EQ(outer[0]->inner_x0, 0xFFFF);
    expectFilled(s);
}

// The nested table's lines moved by (dx, dy) from where the generator put them.
void shiftInner(qv::formgen::GeneratedForm& form, int dx, int dy) {
    // Corner 1 is the nested table. Its corner record is const here, but the lines behind its
    // pointers are not, so they can be moved in place without touching the cells.
    const tagCornerColor* inner = form.layout().corners[1];
    for (uint32_t i = 0; i < inner->lineCount; ++i) {
        tagRuledLineColor* l = inner->lines[i];
        // The sum is done in int, so a negative dx or dy works before the cast back to 16 bits.
        // Both ends move alike, which keeps each line's length and with it its weight in a merge.
        l->x1 = uint16_t(l->x1 + dx), l->x2 = uint16_t(l->x2 + dx);
        l->y1 = uint16_t(l->y1 + dy), l->y2 = uint16_t(l->y2 + dy);
    }
}

// Each table brings 3 column and 3 row edges, 6 in all per direction, and each merged pair takes
// one away. With dx = 8 the left gap grows to 12 + 8 = 20 and the right one shrinks to 12 - 8 = 4,
// so one pair merges and 5 column edges stay. In version 1 with dy = -9 the top gap is 3 and the
// bottom one 21, which again leaves 5.
TEST(SubTableTest, CloseEdgesMergeByDistance) {
    Params p;
    // The generator leaves 12 px between the holder's lines and the nested table's first ones.
    struct Case {
        const char* name;
        int dx, dy;
        bool v1;
        uint16_t edgesX, edgesY;
    };
    const Case cases[] = {
        // Column edges: 10 px apart merge (the right ones, 14 px apart, too); 20 px do not.
        // Rows: 3 outer and 3 nested edges, the nested ones 12 px inside the holder's.
        {"columns 10 apart", -2, 0, false, 4, 6},
        {"columns 20 apart", 8, 0, false, 5, 6},
        {"columns 20 apart, version 1", 8, 0, true, 5, 4},
        // Row edges 3 px apart: kept in version 2 (row distance 0), merged in version 1 (the
        // bottom ones, now 21 px apart, are not).
        {"rows 3 apart", 0, -9, false, 4, 6},
        {"rows 3 apart, version 1", 0, -9, true, 4, 5},
    };
    for (const Case& c : cases) {
        // The form is generated anew for each case because shiftInner changes its lines in place;
        // shifts would otherwise add up from case to case.
        auto form = generate(3, parseDescription("nested\n"));
        shiftInner(*form, c.dx, c.dy);
        Tables t;
        make(t, form->layout(), p, c.v1);
        ASSERT_EQ(t.status, LS_OK) << c.name;
        ASSERT_EQ(t.count, 1) << c.name;
        EXPECT_EQ(t[0].edge_no_x, c.edgesX) << c.name;
        EXPECT_EQ(t[0].edge_no_y, c.edgesY) << c.name;
        expectFilled(t[0]);
    }
}

// The merged position is the mean of both lines weighted by their lengths. For 300 and 100: (100 *
// 300 + 104 * 100) / 400 = 101; with the lengths swapped it is 103. When both lengths are 0 there
// is no weight to divide by, and the plain middle, 102, is expected.
TEST(SubTableTest, MergedEdgeIsWeightedByLineLength) {
    Params p;
    struct Case {
        uint16_t outerLength, innerLength, want;
    };
    const Case cases[] = {{300, 100, 101}, {100, 300, 103}, {0, 0, 102}};
    for (const Case& c : cases) {
        auto form = generate(4, parseDescription("nested\n"));
        const tagCornerColor* outer = form->layout().corners[0];
        const tagCornerColor* inner = form->layout().corners[1];
        // Vertical lines follow the horizontal ones in a generated corner: 3 + 3 outer, 3 + 3 inner.
        tagRuledLineColor* first = outer->lines[3];
        tagRuledLineColor* holderLeft = outer->lines[4];
        tagRuledLineColor* innerLeft = inner->lines[3];
        // The outermost line goes to 50, far enough from 100 to stay an edge of its own. The
        // merged edge is then sure to be entry 1.
        first->x1 = first->x2 = 50;
        holderLeft->x1 = holderLeft->x2 = 100;
        holderLeft->y2 = uint16_t(holderLeft->y1 + c.outerLength);
        innerLeft->x1 = innerLeft->x2 = 104;
        innerLeft->y2 = uint16_t(innerLeft->y1 + c.innerLength);
        Tables t;
        // The maker already sets the edge positions, so the filling step is left out.
        make(t, form->layout(), p, false, false);
        ASSERT_EQ(t.status, LS_OK);
        ASSERT_EQ(t.count, 1);
        EXPECT_EQ(t[0].edge_pos_x[0], 50);
        EXPECT_EQ(t[0].edge_pos_x[1], c.want) << c.outerLength << '/' << c.innerLength;
    }
}

TEST(SubTableTest, ExcludedCornerContributesNothing) {
    Params p;
    auto form = generate(5, parseDescription("nested\n"));
    // A nonzero attribute excludes the corner. Without the nested one just the outer 2 by 2 table
    // is left: 3 edges each way and 4 cells.
    form->layout().corners[1]->attribute = 1;
    Tables t;
    make(t, form->layout(), p);
    ASSERT_EQ(t.status, LS_OK);
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t[0].corner_no, 1);
    EXPECT_EQ(t[0].edge_no_x, 3);
    EXPECT_EQ(t[0].edge_no_y, 3);
    EXPECT_EQ(t[0].normal, 4);

    // Trailing excluded corners are cut from the count; one in between is skipped by the gathering.
    tagCornerColor a{}, b{}, c{};
    b.attribute = 1;
    c.attribute = 1;
    tagCornerColor* list[] = {&a, &b, &c};
    uint16_t n = 3;
    LS_Get_CornerNumber(list, &n);
    // The count is cut from the end while the last corner is excluded: c goes, then b, and a stops
    // it at 1.
    EXPECT_EQ(n, 1);
    a.attribute = 1;
    n = 3;
    LS_Get_CornerNumber(list, &n);
    // With all three excluded the count still stops at 1, so it does not fall to 0 and the
    // gathering has to test the attribute itself.
    EXPECT_EQ(n, 1);
    a.attribute = 0, c.attribute = 0;
    n = 3;
    LS_Get_CornerNumber(list, &n);
    // The last corner now counts, so nothing is cut although b in the middle is excluded.
    EXPECT_EQ(n, 3);
    tagCornerColor** gathered = nullptr;
    uint16_t gatheredCount = 0;
    ASSERT_EQ(LS_CornerToMatrix3(list, 3, &gathered, &gatheredCount), LS_OK);
    ASSERT_EQ(gatheredCount, 2);
    EXPECT_EQ(gathered[0], &a);
    EXPECT_EQ(gathered[1], &c);
    // The gathering allocates a new array of pointers that belongs to the caller. The corners it
    // points to are locals of this test and must not be released with it.
    GR_FREE(gathered);
}

// A table that is left out is no error: the status stays LS_OK and the later tables close the gap,
// so slot 0 holds the plane table with its 3 + 1 = 4 column edges. If no table remains, the count
// is 0 and no array is handed out.
TEST(SubTableTest, TablesWithoutCharactersOrGridAreLeftOut) {
    Params p;
    {
        auto form = generate(6, parseDescription("header-right 2\nplane 3 2\n"));
        // The first table's cells lose their text: content 0.
        for (uint32_t i = 0; i < form->layout().corners[0]->cellCount; ++i)
            form->layout().corners[0]->cells[i]->domainCount = 0;
        Tables t;
        make(t, form->layout(), p);
        ASSERT_EQ(t.status, LS_OK);
        ASSERT_EQ(t.count, 1);
        EXPECT_EQ(t[0].edge_no_x, 4); // the plane table moved up
    }
    {
        auto form = generate(6, parseDescription("header-right 2\nplane 3 2\n"));
        // The first table's cells have no left or right lines: no column edge, no grid.
        for (uint32_t i = 0; i < form->layout().corners[0]->cellCount; ++i)
            form->layout().corners[0]->cells[i]->leftLine = form->layout().corners[0]->cells[i]->rightLine =
                nullptr;
        Tables t;
        make(t, form->layout(), p);
        ASSERT_EQ(t.status, LS_OK);
        ASSERT_EQ(t.count, 1);
        EXPECT_EQ(t[0].edge_no_x, 4);
    }
    {
        auto form = generate(6, parseDescription("inline\nbarcode\n"));
        Tables t;
        make(t, form->layout(), p);
        EXPECT_EQ(t.status, LS_OK);
        EXPECT_EQ(t.count, 0);
        EXPECT_EQ(t.array, nullptr);
    }
}

// The result depends on the order of the domains. With the holder first, slot 0 has both corners
// and the nested table gets a second slot of its own. With the nested table first, its slot is
// dropped when the holder's corner is built, leaving one table with 2 corners.
TEST(SubTableTest, SequentialVariantDropsEarlierTablesInsideLaterCorners) {
    Params p;
    struct Case {
        const char* name;
        bool nestedFirst;
        int16_t count;
        uint16_t firstCorners;
    };
    // In layout order the holder comes first: both tables are built. With the nested table listed
    // first, the holder's corner takes it over.
    const Case cases[] = {{"holder first", false, 2, 2}, {"nested first", true, 1, 2}};
    for (const Case& c : cases) {
        auto form = generate(10, parseDescription("nested\n"));
        VUMOOCR_LAYOUT_STRUCTURE& L = form->layout();
        // A copy of the domain pointers that can be reordered. L.domains is pointed at it below,
        // so the vector has to live through the maker call.
        std::vector<tagDomainColor*> order(L.domains, L.domains + L.domainCount);
        if (c.nestedFirst) {
            auto nested =
                std::find_if(order.begin() + 1, order.end(), [](tagDomainColor* d) { return d->kind == 1; });
            // Moves the found domain to the front and shifts those before it back by one, keeping
            // their order. This needs a domain of kind 1 after the first entry, since the search
            // starts at the second.
            std::rotate(order.begin(), nested, nested + 1);
        }
        L.domains = order.data();
        // This variant counts in int16_t, so the tables cannot go through Tables and are released
        // by hand: the slots first, then the array.
        SubTable* tables = nullptr;
        int16_t count = -1;
        ASSERT_EQ(LS_Make_SubCell_old(&L, &p.v2, p.lp, &tables, &count, kNodes), LS_OK) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        ASSERT_NE(tables, nullptr);
        EXPECT_EQ(tables[0].corner_no, c.firstCorners) << c.name;
        for (int16_t i = 0; i < count; ++i)
            LS_Free_SubTable(&tables[i]);
        GR_FREE(tables);
    }
}

// This variant puts all cells of the layout into one corner of a single sub-table and adds the
// page borders as edges. No fill runs here, so positions in the margin around the table keep a
// null owner.
TEST(SubTableTest, WholePageVariantFramesThePageAndMergesLinesThatDoNotOverlap) {
    Params p;
    {
        auto form = generate(11, parseDescription("plane 3 2\n"));
        SubTable t{};
        int16_t flag = 0;
        ASSERT_EQ(LS_Make_SubCell2(&form->layout(), &p.v2, nullptr, &t, &flag, kNodes), LS_OK);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(t.corner_no, 1);
        EXPECT_EQ(t.corner_cell_no[0], form->layout().cellCount);
        EXPECT_EQ(t.edge_no_x, 6); // page left, 4 lines, page right
        // The 3 rows have 4 lines, and the page's top and bottom make 6.
        EXPECT_EQ(t.edge_no_y, 6);
        EXPECT_EQ(t.edge_pos_x[0], 0);
        EXPECT_EQ(t.edge_pos_y[5], form->layout().root->area.bottom);
        EXPECT_EQ(t.corner_cells[0][0].flag, 0); // the page cell is not placed
        for (uint16_t i = 1; i < t.corner_cell_no[0]; ++i)
            EXPECT_EQ(t.corner_cells[0][i].flag, 1);
        EXPECT_EQ(t.grid[0][0]->owner, nullptr);
        // Cell 0 is the page itself, so the first cell of the table is cell 1. It lies at row 1,
        // column 1, because row 0 and column 0 are the page margin.
        EXPECT_EQ(t.grid[1][1]->owner, &t.corner_cells[0][1]);
        LS_Free_SubTable(&t);
    }
    // Two one-row tables, the second moved up to 5 px under the first: their row edges merge only
    // when their lines do not overlap along the edge.
    for (const bool apart : {false, true}) {
        auto form = generate(12, parseDescription("header-right 1\nheader-right 1\n"));
        const tagCornerColor* second = form->layout().corners[1];
        for (uint32_t i = 0; i < second->lineCount; ++i) {
            tagRuledLineColor* l = second->lines[i];
            l->y1 = uint16_t(l->y1 - 75), l->y2 = uint16_t(l->y2 - 75);
            // Moving the second table 900 px right ends the overlap along the edge. The page's 2
            // row edges and 2 per table make 6; merging the two that are 5 px apart leaves 5.
            if (apart) l->x1 = uint16_t(l->x1 + 900), l->x2 = uint16_t(l->x2 + 900);
        }
        SubTable t{};
        int16_t flag = 0;
        ASSERT_EQ(LS_Make_SubCell2(&form->layout(), &p.v2, nullptr, &t, &flag, 0), LS_OK);
        EXPECT_EQ(t.edge_no_y, apart ? 5 : 6) << apart;
        LS_Free_SubTable(&t);
    }
}

// Cells are numbered row by row, so in a table 3 wide cells 4 and 5 sit in row 1, columns 1 and 2.
// Lacking a top line, they get no place in the grid, and each hole receives a filler of its own.
TEST(SubTableTest, FillersAndTheSegmentsBetweenThem) {
    Params p;
    auto form = generate(7, parseDescription("plane 3 2\n"));
    const tagCornerColor* corner = form->layout().corners[0];
    // Cells 4 and 5 (the record row's middle and right cells) lose their top line: they own nothing.
    corner->cells[4]->topLine = nullptr;
    corner->cells[5]->topLine = nullptr;
    Tables t;
    make(t, form->layout(), p);
    ASSERT_EQ(t.status, LS_OK);
    ASSERT_EQ(t.count, 1);
    const SubTable& s = t[0];
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(s.corner_cells[0][4].flag, 0);
    expectFilled(s);
    // Between the two fillers (row 1, columns 1 and 2) the vertical segment is gone ...
    EXPECT_EQ(s.junctions[1][2].line_flags & 2, 0);
    // A segment is stored at both of its ends: as "down" in the upper junction and as "up" in the
    // lower one. Removing it has to clear both bits.
    EXPECT_EQ(s.junctions[2][2].line_flags & 1, 0);
    // ... between a real cell and a filler it stays.
    EXPECT_NE(s.junctions[1][1].line_flags & 2, 0);
    EXPECT_NE(s.junctions[2][1].line_flags & 1, 0);
}

TEST(SubTableTest, SetEmptiesWithoutReleasingAndFreeReleasesAll) {
    Params p;
    auto form = generate(8, parseDescription("nested\nplane 2 2\n"));
    Tables t;
    make(t, form->layout(), p);
    ASSERT_EQ(t.status, LS_OK);
    ASSERT_EQ(t.count, 2);
    // Sets as the set stages add them: owned by the sub-table.
    SubTable& s = t[0];
    // These arrays are allocated with GR_CALLOC at every level, because the sub-table takes
    // ownership and its release has to walk down to the cell list and the single class member.
    s.item_set = static_cast<ItemSet**>(GR_CALLOC(1, sizeof(ItemSet*)));
    s.item_set[0] = static_cast<ItemSet*>(GR_CALLOC(1, sizeof(ItemSet)));
    s.item_set[0]->cell = static_cast<SubCell**>(GR_CALLOC(2, sizeof(SubCell*)));
    s.item_set_no = 1;
    s.class_sets = static_cast<ClassSet**>(GR_CALLOC(1, sizeof(ClassSet*)));
    s.class_sets[0] = static_cast<ClassSet*>(GR_CALLOC(1, sizeof(ClassSet)));
    s.class_sets[0]->member = static_cast<DataSet**>(GR_CALLOC(1, sizeof(DataSet*)));
    s.class_sets[0]->member[0] = static_cast<DataSet*>(GR_CALLOC(1, sizeof(DataSet)));
    s.class_sets[0]->member_no = 1;
    s.class_set_no = 1;

    // A shallow copy, taken before the record is emptied: it is the sole remaining holder of the
    // pointers. Emptying first would lose all of them.
    SubTable copy = s;
    EXPECT_EQ(LS_Set_SubTable(&s), LS_OK);
    const SubTable empty{};
    // Compares the whole record byte by byte, so a field that the emptying missed shows up without
    // being named here.
    EXPECT_EQ(std::memcmp(&s, &empty, sizeof s), 0);
    EXPECT_EQ(LS_Set_SubTable(nullptr), LS_ABSENT);
    // Nothing was released: the copy still owns it all, and its release is clean under LSan.
    EXPECT_EQ(LS_Free_SubTable(&copy), LS_OK);
    // The release also clears the counts and pointers, so a second release of the same record
    // finds nothing to do. The destructor of t relies on this too, since slot 0 is released again
    // there.
    EXPECT_EQ(copy.corner_no, 0);
    EXPECT_EQ(copy.added, 0);
    EXPECT_EQ(copy.grid, nullptr);
    EXPECT_EQ(copy.junctions, nullptr);
    EXPECT_EQ(copy.item_set, nullptr);
    EXPECT_EQ(copy.class_sets, nullptr);
    EXPECT_EQ(LS_Free_SubTable(nullptr), LS_OK);
    EXPECT_EQ(LS_Free_SubTable(&s), LS_OK); // an empty record: nothing to do
}

// One row of n cells side by side, 3 px wide: n + 1 column edges.
struct WideRow {
    // Cells point into lines, and the corner points into the vectors. Both main vectors therefore
    // get their full size in the constructor and must not grow later, and a WideRow must not be
    // copied.
    std::vector<tagRuledLineColor> lines;
    std::vector<tagCellColor> cells;
    std::vector<tagRuledLineColor*> linePtrs;
    std::vector<tagCellColor*> cellPtrs;
    tagCornerColor corner{};
    tagCornerColor* corners[1] = {&corner};
    explicit WideRow(int n) : lines(size_t(n) + 3), cells(size_t(n)) {
        for (int i = 0; i <= n; ++i) {
            // Neighbouring cells share a line: n cells need n + 1 verticals. The largest x used
            // here, for n = 4096, is 10 + 3 * 4096 = 12298, which fits into 16 bits.
            auto x = uint16_t(10 + 3 * i);
            lines[size_t(i)] = tagRuledLineColor{};
            lines[size_t(i)].x1 = lines[size_t(i)].x2 = x;
            lines[size_t(i)].y1 = 0;
            lines[size_t(i)].y2 = 50;
        }
        // The two horizontals follow the n + 1 verticals, at n + 1 and n + 2, hence the size n +
        // 3. The top line's y stays 0 from the vector's value initialization.
        tagRuledLineColor& top = lines[size_t(n) + 1];
        tagRuledLineColor& bottom = lines[size_t(n) + 2];
        top.x2 = bottom.x2 = uint16_t(10 + 3 * n);
        bottom.y1 = bottom.y2 = 50;
        for (int i = 0; i < n; ++i) {
            tagCellColor& c = cells[size_t(i)];
            c.leftLine = &lines[size_t(i)];
            c.rightLine = &lines[size_t(i) + 1];
            c.topLine = &top;
            c.bottomLine = &bottom;
            cellPtrs.push_back(&c);
        }
        for (auto& l : lines)
            linePtrs.push_back(&l);
        corner.cells = cellPtrs.data();
        corner.cellCount = uint32_t(n);
        corner.lines = linePtrs.data();
        corner.lineCount = uint32_t(linePtrs.size());
    }
};

// Tests both sides of the limit: 4095 cells give 4096 edges and pass, one more cell gives 4097 and
// LS_LIMIT. The latter must leave the edge count at 0 and a record that can still be released.
TEST(SubTableTest, MoreEdgesThanTheGridHoldsGiveTheLimitStatus) {
    Params p;
    p.v2.area->column_merge_distance = 0; // 3 px apart: keep every edge
    {
        WideRow row(4095); // 4096 column edges: the most a grid holds
        SubTable t{};
        // Starts at -1 so that the 0 expected below can come from nothing but the call.
        int16_t noGrid = -1;
        ASSERT_EQ(LS_CornerToMatrix2(&p.v2, p.lp, row.corners, 1, &t, 0, &noGrid), LS_OK);
        EXPECT_EQ(noGrid, 0);
        EXPECT_EQ(t.edge_no_x, 4096);
        EXPECT_EQ(t.normal, 4095);
        LS_Free_SubTable(&t);
    }
    {
        WideRow row(4096);
        SubTable t{};
        int16_t noGrid = -1;
        EXPECT_EQ(LS_CornerToMatrix2(&p.v2, p.lp, row.corners, 1, &t, 0, &noGrid), LS_LIMIT);
        EXPECT_EQ(t.edge_no_x, 0);
        LS_Free_SubTable(&t);
    }
}

// Makes the first allocation fail, then the second, and so on, until n exceeds the number of
// allocations a run makes and the run succeeds. By then each allocation has failed once. The upper
// bound keeps a maker that never succeeds from looping on and is caught by the check of succeeded.
TEST(SubTableTest, EveryFailedAllocationReportsAndLeavesNothing) {
    Params p;
    auto form = generate(9, parseDescription("nested\nplane 3 2\nheader-below 2\n"));
    for (const bool v1 : {false, true}) {
        bool succeeded = false;
        for (int64_t n = 1; n < 5000 && !succeeded; ++n) {
            Tables t;
            glyphread::memctl::failNthAllocation(n);
            make(t, form->layout(), p, v1);
            // Zero switches the hook off before the checks and the release, so the failure stays
            // confined to the build.
            glyphread::memctl::failNthAllocation(0);
            if (t.status == LS_OK) {
                succeeded = true;
                EXPECT_EQ(t.count, 3);
                continue;
            }
            ASSERT_EQ(t.status, LS_NO_MEMORY) << n;
            // With a count above 0 it was the filling that failed, and the destructor releases the
            // slots. The pointer is cleared because that destructor passes it to GR_FREE again.
            if (t.count == 0 && t.array) { // a failed build: the slots were released, the array is ours
                GR_FREE(t.array);
                t.array = nullptr;
            }
        }
        EXPECT_TRUE(succeeded);
    }
    // The sequential and the whole-page variants.
    bool sequential = false, page = false;
    // Both variants run with the same n but need different numbers of allocations, so the loop
    // goes on until each has succeeded once.
    for (int64_t n = 1; n < 5000 && !(sequential && page); ++n) {
        SubTable* tables = nullptr;
        int16_t count = -1;
        glyphread::memctl::failNthAllocation(n);
        const int32_t st = LS_Make_SubCell_old(&form->layout(), &p.v2, p.lp, &tables, &count, kNodes);
        glyphread::memctl::failNthAllocation(0);
        ASSERT_TRUE(st == LS_OK || st == LS_NO_MEMORY) << n;
        // After LS_NO_MEMORY nothing is released here, so the sequential maker has to take back
        // its own partial work.
        if (st == LS_OK) {
            sequential = true;
            EXPECT_EQ(count, 4); // the nested table too
            for (int16_t i = 0; i < count; ++i)
                LS_Free_SubTable(&tables[i]);
            GR_FREE(tables);
        }
        SubTable whole{};
        int16_t flag = 0;
        glyphread::memctl::failNthAllocation(n);
        const int32_t st2 = LS_Make_SubCell2(&form->layout(), &p.v2, nullptr, &whole, &flag, kNodes);
        glyphread::memctl::failNthAllocation(0);
        ASSERT_TRUE(st2 == LS_OK || st2 == LS_NO_MEMORY) << n;
        page = page || st2 == LS_OK;
        // Runs after a failure as well: the whole-page maker may leave a partly built record, but
        // it must be one that the release can take.
        LS_Free_SubTable(&whole);
    }
    EXPECT_TRUE(sequential && page);
}

} // namespace
