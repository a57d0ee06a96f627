/*
 * Lays out synthetic pages of equally sized characters and checks which neighbouring blocks four
 * merge passes join. Page builds bases, characters, lines and blocks bottom-up, and each test then
 * runs a pass on the block set, with the separators where the pass takes them. Most checks compare
 * the number of blocks left; others look at the surviving records, their extents and their lines.
 * The passes change the set they are given, so a new page is built for each run.
 */
#include "RegionsTestUtil.h"

#include "regions/ryouiki/TreeExtract.h"

#include <string>
#include <vector>

using namespace regions_test;

namespace {

// Blocks of lines of characters of one base each; the level sets own the lower elements.
struct Page {
    // Each set keeps one level of the tree, while the child lists only refer to elements of the
    // level below. Members are destroyed in reverse order, so blocks go before lines, lines before
    // characters and characters before bases.
    OwnedSet bases, chars, lines, blocks, separators;
    Page() { attach(); }
    // A destructor body runs before the members are destroyed, so the blocks are deleted while the
    // lines they refer to still exist.
    ~Page() { DelElemset(&blocks.set); }
    // lines rows (or columns when vertical) of count characters of size px, pitch apart along and
    // step apart across.
    Element* block(int x, int y, int rows, int count, int size = 40, int pitch = 46, int step = 50) {
        Element* b = blocks.add(rect(ELEM_DAN, uint16_t(x), uint16_t(y), uint16_t(x), uint16_t(y), 1));
        // Edges are inclusive, hence the - 1. block(100, 100, 4, 5) ends at column 100 + 4 * 46 +
        // 39 = 323 and row 100 + 3 * 50 + 39 = 289. The tests place neighbours and rules by these
        // numbers.
        b->xe = uint16_t(x + (count - 1) * pitch + size - 1);
        b->ye = uint16_t(y + (rows - 1) * step + size - 1);
        for (int r = 0; r < rows; ++r) {
            const int ly = y + r * step;
            Element* l =
                lines.add(rect(ELEM_GYOU, uint16_t(x), uint16_t(ly),
                               uint16_t(x + (count - 1) * pitch + size - 1), uint16_t(ly + size - 1), 1));
            AddElemset(&b->child, l);
            for (int c = 0; c < count; ++c) {
                const uint16_t cx = uint16_t(x + c * pitch);
                Element* m = chars.add(
                    rect(ELEM_MOJI, cx, uint16_t(ly), uint16_t(cx + size - 1), uint16_t(ly + size - 1)));
                // The base has the same rectangle as its character, so all levels agree on the
                // extent.
                Element* base = bases.add(
                    rect(ELEM_BASE, cx, uint16_t(ly), uint16_t(cx + size - 1), uint16_t(ly + size - 1)));
                AddElemset(&m->child, base);
                AddElemset(&l->child, m);
            }
        }
        return b;
    }
    void separator(uint16_t kind, int xs, int ys, int xe, int ye) {
        separators.add(rect(kind, uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye)));
    }
    // Lists the extents of the remaining blocks for failure messages, where a bare count would not
    // tell which pair was joined.
    std::string describe() const {
        std::string s;
        for (uint16_t i = 0; i < blocks.set.count; ++i) {
            const Element* b = blocks.set.items[i];
            s += "[" + std::to_string(b->xs) + "," + std::to_string(b->ys) + "," + std::to_string(b->xe) +
                 "," + std::to_string(b->ye) + "]";
        }
        return s;
    }
};

// Gives the passes one signature, since MergeDan takes no separators and the others do.
struct PassRun {
    const char* name;
    int (*run)(Page&);
};
// The order matters: Case::blocks is indexed by position here, and loops up to 3 cover the passes
// before MergeDan4.
const PassRun kPasses[] = {
    {"MergeDan", [](Page& p) { return MergeDan(&p.blocks.set); }},
    {"MergeDan2", [](Page& p) { return MergeDan2(&p.blocks.set, &p.separators.set); }},
    {"MergeDan3", [](Page& p) { return MergeDan3(&p.blocks.set, &p.separators.set); }},
    {"MergeDan4", [](Page& p) { return MergeDan4(&p.blocks.set, &p.separators.set); }},
};

TEST(RegionBlockMerge, PairsJoinOrStayApart) {
    struct Case {
        const char* name;
        void (*build)(Page&);
        uint16_t blocks;
    } const cases[] = {
        // A row and a column meeting at a corner cover less than 40 % of their union box.
        {"corner overlap",
         [](Page& p) {
             // The row covers 546 x 40 and the column 40 x 590 pixels, about 14 % of their 546 x
             // 590 union box.
             p.block(100, 100, 1, 12);
             p.block(560, 100, 12, 1);
         },
         2},
        // A strip over most of another block's area is joined.
        {"wide overlap",
         [](Page& p) {
             // Both blocks are 546 pixels wide and share rows 320 to 389, so together they fill
             // their union box completely.
             p.block(100, 100, 6, 12);
             p.block(100, 320, 4, 12);
         },
         1},
        {"inside",
         [](Page& p) {
             p.block(100, 100, 6, 12);
             p.block(300, 200, 1, 2);
         },
         1},
        {"side by side",
         [](Page& p) {
             // The first block ends at column 323, which leaves 26 empty columns before the
             // second.
             p.block(100, 100, 4, 5);
             p.block(350, 100, 4, 5);
         },
         1},
        {"vertical rule between",
         [](Page& p) {
             p.block(100, 100, 4, 5);
             p.block(350, 100, 4, 5);
             // The rule stands in the gap of columns 324 to 349, and its rows 90 to 300 span both
             // blocks, rows 100 to 289.
             p.separator(ELEM_RULE_V, 335, 90, 336, 300);
         },
         2},
        {"vertical rule above both",
         [](Page& p) {
             p.block(100, 100, 4, 5);
             p.block(350, 100, 4, 5);
             // Same column as in the case before, but the rule ends at row 80, above the first row
             // of the blocks at 100, so it does not part them.
             p.separator(ELEM_RULE_V, 335, 10, 336, 80);
         },
         1},
        {"horizontal rule between",
         [](Page& p) {
             p.block(100, 100, 2, 5);
             p.block(100, 200, 2, 5);
             // The upper block ends at row 189 and the lower one starts at 200, so the rule lies
             // in the gap and spans the full width of both.
             p.separator(ELEM_RULE_H, 90, 192, 400, 193);
         },
         2},
        {"moved rule has no effect",
         [](Page& p) {
             p.block(100, 100, 2, 5);
             p.block(100, 200, 2, 5);
             Element* s = p.separators.add(rect(ELEM_RULE_H, 90, 192, 400, 193));
             // A nonzero order is the only difference from the case before; MergeDan4 then
             // disregards the rule.
             s->order = 1;
         },
         1},
        {"far apart",
         [](Page& p) {
             p.block(100, 100, 4, 5);
             p.block(800, 100, 4, 5);
         },
         2},
        // A column of line numbers beside its text, one number a line.
        {"line numbers",
         [](Page& p) {
             // The numbers end at column 239, 60 columns short of the text. The gap alone does not
             // decide: the next case has the same gap but five numbers for six lines and stays
             // apart.
             p.block(300, 100, 6, 10);
             p.block(200, 100, 6, 1);
         },
         1},
        {"line numbers, one short",
         [](Page& p) {
             p.block(300, 100, 6, 10);
             p.block(200, 100, 5, 1);
         },
         2},
        {"numbers too wide",
         [](Page& p) {
             p.block(300, 100, 6, 10);
             // Three characters at pitch 30 make this column 100 pixels wide, columns 160 to 259.
             // It lies nearer to the text than the numbers above and has a line for each text
             // line, yet it is not joined.
             p.block(160, 100, 6, 3, 40, 30);
         },
         2},
    };
    for (const Case& c : cases) {
        Page p;
        c.build(p);
        ASSERT_EQ(MergeDan4(&p.blocks.set, &p.separators.set), 0) << c.name;
        EXPECT_EQ(p.blocks.set.count, c.blocks) << c.name << " " << p.describe();
    }
}

// Runs each layout through all four passes, so a row of expected counts shows where they differ.
// For a vertical rule MergeDan alone joins, because it is given no separators; for a rule with
// order 1 MergeDan2 alone still keeps the blocks apart.
TEST(RegionBlockMerge, EarlierPassesReadSeparatorsSpacingAndGrownBlocksTheirOwnWay) {
    struct Case {
        const char* name;
        void (*build)(Page&);
        uint16_t blocks[4]; // left by MergeDan, MergeDan2, MergeDan3, MergeDan4
    } const cases[] = {
        {"vertical rule between",
         [](Page& p) {
             p.block(100, 100, 4, 5);
             p.block(350, 100, 4, 5);
             p.separator(ELEM_RULE_V, 335, 90, 336, 300);
         },
         {1, 2, 2, 2}},
        {"moved rule between",
         [](Page& p) {
             p.block(100, 100, 2, 5);
             p.block(100, 200, 2, 5);
             p.separators.add(rect(ELEM_RULE_H, 90, 192, 400, 193))->order = 1;
         },
         {1, 2, 1, 1}},
        // Blocks that meet are joined past separators by the passes that compare spacing.
        {"rule across a block inside another",
         [](Page& p) {
             p.block(100, 100, 6, 12);
             p.block(300, 200, 2, 2);
             // The rule crosses the last line of the outer block, rows 350 to 389, and lies below
             // the inner block, which ends at row 289. Only MergeDan3 lets it keep the two apart.
             p.separator(ELEM_RULE_H, 90, 380, 700, 381);
         },
         {1, 1, 2, 1}},
        {"table fitting both",
         [](Page& p) {
             p.block(100, 100, 2, 5);
             p.block(100, 200, 2, 5);
             // The table rectangle encloses both blocks, columns 100 to 323 and rows 100 to 289,
             // instead of running between them.
             p.separator(ELEM_TABLE, 80, 80, 350, 310);
         },
         {1, 1, 2, 1}},
        // Gaps of 5 and 19 pixels between the characters of two blocks side by side.
        {"different spacing",
         [](Page& p) {
             p.block(100, 100, 4, 5, 40, 44);
             p.block(350, 100, 4, 5, 40, 58);
         },
         {2, 2, 1, 1}},
        // The last two join each other and only then lie next to the first two.
        {"meets once grown",
         [](Page& p) {
             p.block(100, 100, 1, 5);
             p.block(100, 150, 1, 5);
             // This block starts at column 350, right of the first two, which end at 323. The one
             // below it starts at column 300 but 61 rows under them. Joined, they cover columns
             // 300 to 573 from row 200, and so share columns with the first pair just 11 rows
             // below it.
             p.block(350, 200, 1, 5);
             p.block(300, 250, 1, 5);
         },
         {2, 2, 1, 1}},
        {"line numbers",
         [](Page& p) {
             p.block(300, 100, 6, 10);
             p.block(200, 100, 6, 1);
         },
         {2, 2, 2, 1}},
    };
    for (const Case& c : cases)
        for (int k = 0; k < 4; ++k) {
            Page p;
            c.build(p);
            ASSERT_EQ(kPasses[k].run(p), 0) << c.name << " " << kPasses[k].name;
            EXPECT_EQ(p.blocks.set.count, c.blocks[k])
                << c.name << " " << kPasses[k].name << " " << p.describe();
        }
}

// MergeDan, MergeDan2 and MergeDan3 replace the records in the set, even for a block that joins
// nothing, and gather the lines of the joined blocks. MergeDan4 differs in both, as the next test
// shows.
TEST(RegionBlockMerge, EarlierPassesMakeNewRecordsHoldingEveryLine) {
    for (int k = 0; k < 3; ++k) {
        Page p;
        Element* first = p.block(100, 100, 2, 5);
        Element* second = p.block(100, 200, 2, 5);
        Element* alone = p.block(900, 900, 1, 2);
        AddElemset(&second->child, first->child.items[0]); // a line held by both
        // Taken before the run, because the pass puts a new record in place of this one.
        const uint32_t firstId = first->id;
        // The expected order is the first block's lines, then the second's. The line held by both
        // must appear once, so four lines remain of the five entries.
        const std::vector<const Element*> lines{first->child.items[0], first->child.items[1],
                                                second->child.items[0], second->child.items[1]};
        ASSERT_EQ(kPasses[k].run(p), 0) << kPasses[k].name;
        ASSERT_EQ(p.blocks.set.count, 2) << kPasses[k].name << " " << p.describe();
        const Element* merged = p.blocks[0];
        EXPECT_NE(merged, first) << kPasses[k].name;
        EXPECT_EQ(merged->id, firstId) << kPasses[k].name;
        EXPECT_EQ(merged->ye, 289) << kPasses[k].name;
        EXPECT_EQ(std::vector<const Element*>(merged->child.items, merged->child.items + merged->child.count),
                  lines)
            << kPasses[k].name;
        EXPECT_NE(p.blocks[1], alone) << kPasses[k].name;
        EXPECT_EQ(p.blocks[1]->xs, 900) << kPasses[k].name;
        EXPECT_EQ(p.blocks[1]->child.count, 1) << kPasses[k].name;
    }
}

TEST(RegionBlockMerge, JoinedBlocksKeepTheFirstRecordWithTheWholeExtent) {
    // Each block meets only its neighbour; all three become one.
    Page p;
    // Rows 100 to 139, 150 to 189 and 200 to 239: the first and third are 61 rows apart and come
    // together through the middle one. The union ends at row 239.
    Element* first = p.block(100, 100, 1, 5);
    p.block(100, 150, 1, 5);
    p.block(100, 200, 1, 5);
    p.block(900, 900, 1, 2);
    ASSERT_EQ(MergeDan4(&p.blocks.set, &p.separators.set), 0);
    ASSERT_EQ(p.blocks.set.count, 2) << p.describe();
    EXPECT_EQ(p.blocks[0], first);
    EXPECT_EQ(p.blocks[0]->ys, 100);
    EXPECT_EQ(p.blocks[0]->ye, 239);
    EXPECT_EQ(p.blocks[0]->child.count, 1); // the survivor keeps its own lines
    // A block inside takes the outer one's extent.
    Page q;
    // The inner block comes first in the set, so its record survives and has to grow from columns
    // 300 to 385 out to the outer block's edges.
    q.block(300, 200, 1, 2);
    q.block(100, 100, 6, 12);
    ASSERT_EQ(MergeDan4(&q.blocks.set, &q.separators.set), 0);
    ASSERT_EQ(q.blocks.set.count, 1);
    EXPECT_EQ(q.blocks[0]->xs, 100);
    EXPECT_EQ(q.blocks[0]->ye, 100 + 5 * 50 + 39);
}

// Three blocks in a chain need more than one join, so a failure can come after some work is done.
// The set must still hold all three blocks then.
TEST(RegionBlockMerge, AllocationFailuresLeaveTheSet) {
    Page* p = nullptr;
    const int runs = sweepAllocationFailures(
        [&] {
            delete p;
            p = new Page;
            p->block(100, 100, 1, 5);
            p->block(100, 150, 1, 5);
            p->block(100, 200, 1, 5);
        },
        [&] { return MergeDan4(&p->blocks.set, &p->separators.set); },
        [&](int rc, int k) {
            if (rc >= 0) {
                EXPECT_EQ(rc, 1) << k;
                EXPECT_EQ(p->blocks.set.count, 3) << k;
            }
        });
    // The lower bound on the count keeps the sweep from passing with hardly a run made.
    EXPECT_GT(runs, 3);
    for (int k = 0; k < 3; ++k) {
        const int earlier = sweepAllocationFailures(
            [&] {
                delete p;
                p = new Page;
                p->block(100, 100, 1, 5);
                p->block(100, 150, 1, 5);
                p->block(100, 200, 1, 5);
            },
            [&] { return kPasses[k].run(*p); },
            [&](int rc, int n) {
                if (rc >= 0) {
                    EXPECT_EQ(rc, 1) << kPasses[k].name << " " << n;
                    EXPECT_EQ(p->blocks.set.count, 3) << kPasses[k].name << " " << n;
                }
            });
        EXPECT_GT(earlier, 3) << kPasses[k].name;
        // The page of the last run is still there, and its single block shows that this run
        // completed the merge.
        EXPECT_EQ(p->blocks.set.count, 1) << kPasses[k].name;
    }
    delete p;
}

} // namespace
