/*
 * Lays out synthetic pages of character boxes and checks how the tree-building entry points group
 * them into characters, lines and blocks. Most tests follow one path: textColumn produces labels,
 * the Tree constructor turns them into bases, one extraction function fills the upper sets, and
 * the assertions read counts, directions and rectangles. An extraction writes into the sets of its
 * Tree, so a case starts from a newly built one. The direction rule and the shared-children check
 * are tested directly, without a Tree.
 */
#include "RegionsTestUtil.h"

#include "api/SegmentGlobals.h"
#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/TreeExtract.h"

#include <algorithm>
#include <array>
#include <string>

using namespace regions_test;

namespace {

// Coordinates are inclusive and narrowed to 16 bits, so callers must keep them within 0 to 65535.
LB label(int xs, int ys, int xe, int ye) {
    return LB{1, uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye), 0, 0};
}

// Character boxes of a column of text: lines of count boxes of size px, pitch apart along the line
// and lineStep apart across; vertical writing runs the lines top to bottom, right to left.
void textColumn(std::vector<LB>& out, int x, int y, int lines, int count, int size, int pitch, int lineStep,
                bool vertical = false) {
    for (int l = 0; l < lines; ++l)
        for (int c = 0; c < count; ++c) {
            // In vertical writing the across offset is subtracted from x, so x is the left edge of
            // the rightmost line and must be at least (lines - 1) * lineStep. With x 900, six
            // lines and a step of 70, the last line starts at 550.
            const int along = c * pitch, across = l * lineStep;
            if (!vertical)
                out.push_back(label(x + along, y + across, x + along + size - 1, y + across + size - 1));
            else
                out.push_back(label(x - across, y + along, x - across + size - 1, y + along + size - 1));
        }
}

// Holds the sets of one page from bases up to blocks, plus the separators that the extraction
// functions read. The constructor only fills bases and separators; chars, lines and blocks stay
// empty until an extraction runs.
struct Tree {
    OwnedSet bases, chars, lines, blocks, separators;
    Tree(const std::vector<LB>& labels, int width = 3000, int height = 3000,
         const std::vector<std::array<int, 4>>& figures = {}) {
        // The figures have to be in the separator set before lbl2base runs, because that call
        // receives the set as well.
        attach();
        for (const auto& f : figures)
            separators.add(rect(ELEM_FIGURE, uint16_t(f[0]), uint16_t(f[1]), uint16_t(f[2]), uint16_t(f[3]),
                                0, ELEM_FIXED));
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow; a failure is recorded and the test goes on. The label count is passed as 16 bits,
        // so a page must stay below 65536 boxes.
        EXPECT_EQ(lbl2base(labels.data(), uint16_t(labels.size()), width, height, &separators, &bases), 0);
    }
    ~Tree() {
        // Lower levels are owned by their level sets; the upper sets go first.
        DelElemset(&blocks.set);
        // This body runs before the members' own destructors, so the level sets are emptied from
        // the top down whatever order the members are declared in.
        DelElemset(&lines.set);
        DelElemset(&chars.set);
    }
    // Gives the rectangle, line count and direction of each block for failure messages, since a
    // wrong block count alone does not show what was merged or split.
    std::string describe() const {
        std::string s;
        for (uint16_t i = 0; i < blocks.set.count; ++i) {
            const Element* b = blocks.set.items[i];
            s += "[" + std::to_string(b->xs) + "," + std::to_string(b->ys) + "," + std::to_string(b->xe) +
                 "," + std::to_string(b->ye) + " lines " + std::to_string(b->child.count) + " dir " +
                 std::to_string(b->dir) + "]";
        }
        return s;
    }
};

using Order = uint32_t (*)(Tree&);

// The cast gives this function the signature of Order, so both extractions can sit in one case
// table.
uint32_t pageOrder(Tree& t) {
    return uint32_t(tree_extract(&t.bases, &t.chars, &t.lines, &t.blocks, &t.separators, 300));
}

uint32_t layoutOrder(Tree& t) {
    return tree_extract3(&t.bases, &t.chars, &t.lines, &t.blocks, &t.separators, 400);
}

// Runs both orders over both writing directions and expects the same structure: two blocks of six
// lines, with no box lost or joined to another.
TEST(RegionTreeExtract, PageOrdersBuildOneBlockPerColumn) {
    struct Case {
        const char* name;
        Order run;
        bool vertical;
    } const cases[] = {{"page", pageOrder, false},
                       {"layout", layoutOrder, false},
                       {"page vertical", pageOrder, true},
                       {"layout vertical", layoutOrder, true}};
    for (const Case& c : cases) {
        std::vector<LB> labels;
        // Two columns of six lines, 155 pixels apart (rows) or 160 (columns).
        if (!c.vertical) {
            // Boxes are 6 pixels apart within a row and rows 30 apart. The left column ends at 100
            // + 11 * 46 + 39 = 645, well before the right one starts at 800, so the gutter is the
            // widest gap on the page.
            textColumn(labels, 100, 100, 6, 12, 40, 46, 70);
            textColumn(labels, 800, 100, 6, 12, 40, 46, 70);
        } else {
            // Here the two groups lie one above the other: ten boxes down from 100 end at 100 + 9
            // * 46 + 39 = 553, and the second group starts at 720.
            textColumn(labels, 900, 100, 6, 10, 40, 46, 70, true);
            textColumn(labels, 900, 720, 6, 10, 40, 46, 70, true);
        }
        Tree t(labels);
        ASSERT_EQ(c.run(t), 0u) << c.name;
        // A fatal check, because the code below indexes the first block.
        ASSERT_EQ(t.blocks.set.count, 2) << c.name << " " << t.describe();
        EXPECT_EQ(t.chars.set.count, labels.size()) << c.name;
        uint16_t lineCount = 0;
        for (uint16_t i = 0; i < t.blocks.set.count; ++i) {
            const Element* b = t.blocks[i];
            EXPECT_EQ(b->child.count, 6) << c.name << " " << t.describe();
            for (uint16_t k = 0; k < b->child.count; ++k) {
                const Element* l = b->child.items[k];
                // Lines carry direction 1 for rows and 2 for vertical writing.
                EXPECT_EQ(l->dir, c.vertical ? 2 : 1) << c.name;
                EXPECT_EQ(l->child.count, c.vertical ? 10 : 12) << c.name;
                ++lineCount;
            }
        }
        EXPECT_EQ(lineCount, 12) << c.name;
        // The block order is part of the expectation: the left column comes first for rows, the
        // upper group for vertical writing. The rectangle must fit the outer boxes exactly, for
        // example 100 + 5 * 70 + 39 = 489 for the bottom edge.
        const Element* first = t.blocks[0];
        if (!c.vertical) {
            EXPECT_EQ(first->xs, 100);
            EXPECT_EQ(first->xe, 100 + 11 * 46 + 39);
            EXPECT_EQ(first->ye, 100 + 5 * 70 + 39);
        } else {
            EXPECT_EQ(first->ys, 100);
            EXPECT_EQ(first->xe, 939);
            EXPECT_EQ(first->xs, 900 - 5 * 70);
        }
    }
}

// The same grid of 6 by 12 boxes can be read either way, so the line count reveals the direction
// used. Choice 0 gives rows and choice 1 columns whatever the spacing, while choice 2 follows the
// closer spacing. Rows read with choice 1 become 12 lines of direction 2.
TEST(RegionTreeExtract, LineModeFollowsTheDirectionChoice) {
    struct Case {
        bool vertical;
        uint8_t choice;
        uint16_t lines, dir;
    } const cases[] = {
        {false, 0, 6, 1}, {false, 1, 12, 2}, {false, 2, 6, 1}, // rows; choice 1 reads them as columns
        {true, 0, 12, 1}, {true, 1, 6, 2},   {true, 2, 6, 2},
    };
    for (const Case& c : cases) {
        std::vector<LB> labels;
        textColumn(labels, c.vertical ? 900 : 100, 100, 6, 12, 40, 46, 70, c.vertical);
        Tree t(labels);
        ASSERT_EQ(
            tree_extract2_line_mode(&t.bases, &t.chars, &t.lines, &t.blocks, &t.separators, 300, c.choice),
            0);
        const std::string what =
            std::string(c.vertical ? "columns" : "rows") + " choice " + std::to_string(c.choice);
        EXPECT_EQ(t.lines.set.count, c.lines) << what;
        for (uint16_t i = 0; i < t.lines.set.count; ++i)
            EXPECT_EQ(t.lines[i]->dir, c.dir) << what;
        // The direction changes how the grid is cut into lines, but the whole grid still forms one
        // block.
        ASSERT_EQ(t.blocks.set.count, 1) << what << t.describe();
    }
}

// The line-mode order reaches along a row as far as the page goes, so aligned rows of two columns
// become one line unless a separator lies in the gutter; and it stacks only rows whose both ends
// agree, so a ragged column keeps each row a block of its own.
TEST(RegionTreeExtract, LineModeJoinsRowsAcrossAGutterUnlessSeparated) {
    struct Case {
        const char* name;
        bool ragged, separated;
        uint16_t lines, blocks;
    } const cases[] = {{"two columns", false, false, 6, 1},
                       {"two columns, gutter separated", false, true, 12, 2},
                       {"one ragged column", true, false, 6, 6}};
    for (const Case& c : cases) {
        std::vector<LB> labels;
        if (c.ragged) {
            // Rows get 12, 10, 8, 12, 10 and 8 boxes. They share the left edge 100 but end at 645,
            // 553 or 461, so no two neighbouring rows agree on the right.
            for (int l = 0; l < 6; ++l)
                textColumn(labels, 100, 100 + 70 * l, 1, 12 - 2 * (l % 3), 40, 46, 70);
        } else {
            textColumn(labels, 100, 100, 6, 12, 40, 46, 70);
            textColumn(labels, 800, 100, 6, 12, 40, 46, 70);
        }
        std::vector<std::array<int, 4>> gutter;
        // The figure stands between the column edges 645 and 800 and spans the rows' full height,
        // 100 to 489, so no row can pass above or below it.
        if (c.separated) gutter.push_back({700, 100, 760, 489});
        Tree t(labels, 3000, 3000, gutter);
        ASSERT_EQ(tree_extract2_line_mode(&t.bases, &t.chars, &t.lines, &t.blocks, &t.separators, 300, 2), 0)
            << c.name;
        EXPECT_EQ(t.lines.set.count, c.lines) << c.name;
        ASSERT_EQ(t.blocks.set.count, c.blocks) << c.name << " " << t.describe();
        // With the separator present, each block must lie wholly on one side of it.
        for (uint16_t i = 0; i < t.blocks.set.count; ++i)
            if (c.separated) EXPECT_TRUE(t.blocks[i]->xe < 700 || t.blocks[i]->xs > 760) << t.describe();
    }
}

// A larger first number is not enough for direction 2: 4 against 3 and 3 against 2 still give 1,
// while 5 against 3 gives 2. The table thus places the switch above a ratio of 3/2 and no higher
// than 5/3. A tie gives 1.
TEST(RegionTreeExtract, LinesTakeTheDirectionOfMoreChains) {
    struct Case {
        int t, v;
        uint16_t dir;
    } const cases[] = {{5, 3, 2}, {4, 3, 1}, {2, 1, 2}, {1, 1, 1}, {3, 2, 1}, {4, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ryouiki::lineDirectionFromChains(c.t, c.v), c.dir) << c.t << "/" << c.v;
}

// The check returns 0 when two blocks share a child and 1 when they do not. Equal rectangles count
// as shared even if the elements are different objects.
TEST(RegionTreeExtract, SharedChildrenAreFound) {
    attach();
    struct Case {
        const char* name;
        bool sameElement, sameRect;
        int expected;
    } const cases[] = {{"one line in two blocks", true, true, 0},
                       {"two lines with one rectangle", false, true, 0},
                       {"distinct lines", false, false, 1}};
    for (const Case& c : cases) {
        // Declared in this order, blocks is destroyed before the lines its children point to.
        OwnedSet lines, blocks;
        Element* a = lines.add(rect(ELEM_GYOU, 10, 10, 200, 50));
        Element* b =
            lines.add(c.sameRect ? rect(ELEM_GYOU, 10, 10, 200, 50) : rect(ELEM_GYOU, 10, 60, 200, 100));
        Element* b1 = blocks.add(rect(ELEM_DAN, 10, 10, 200, 100));
        Element* b2 = blocks.add(rect(ELEM_DAN, 10, 10, 200, 100));
        AddElemset(&b1->child, a);
        AddElemset(&b2->child, c.sameElement ? a : b);
        EXPECT_EQ(check_same_childlen(&blocks.set), c.expected) << c.name;
        // One block holding both lines shares nothing with itself.
        OwnedSet single;
        Element* s = single.add(rect(ELEM_DAN, 10, 10, 200, 100));
        AddElemset(&s->child, a);
        AddElemset(&s->child, b);
        // Expected to be 1 even where both lines have the same rectangle, so only children of
        // different blocks are compared.
        EXPECT_EQ(check_same_childlen(&single.set), 1) << c.name;
    }
}

// Every order, failing each allocation in turn, reports the failure and leaves sets that delete cleanly.
TEST(RegionTreeExtract, AllocationFailuresAreReported) {
    std::vector<LB> labels;
    textColumn(labels, 100, 100, 3, 5, 40, 46, 70);
    textColumn(labels, 500, 100, 3, 5, 40, 46, 70);
    // A lone 20 pixel box, 120 pixels below the left column, adds a piece that belongs to no
    // regular row.
    labels.push_back(label(100, 400, 119, 419));
    for (int order = 0; order < 4; ++order) {
        Tree* t = nullptr;
        const int runs = sweepAllocationFailures(
            [&] {
                // Each run needs untouched sets, so the previous tree is deleted first; this also
                // exercises the destructor on whatever a failed run left half built. On the first
                // run the pointer is null and delete does nothing.
                delete t;
                t = new Tree(labels);
            },
            [&] {
                // The lambda's return type is deduced, so all branches must return the same type;
                // hence the casts on the unsigned results.
                switch (order) {
                case 0:
                    return int(pageOrder(*t));
                case 1:
                    return tree_extract2(&t->bases, &t->chars, &t->lines, &t->blocks, &t->separators, 300);
                case 2:
                    return tree_extract2_line_mode(&t->bases, &t->chars, &t->lines, &t->blocks,
                                                   &t->separators, 300, 2);
                default:
                    return int(layoutOrder(*t));
                }
            },
            [&](int rc, int k) {
                // Negative values are let through; any other result must be exactly 1, so a failed
                // allocation that still returned 0 would be caught.
                if (rc >= 0) {
                    EXPECT_EQ(rc, 1) << "order " << order << " run " << k;
                }
            });
        // Guards against a sweep that stops early and so tests hardly any allocation.
        EXPECT_GT(runs, 10) << order;
        delete t;
    }
}

} // namespace
