#include "RegionsTestUtil.h"

#include "regions/ryouiki/TreeExtract.h"

#include <string>

using namespace regions_test;

namespace {

// Blocks of lines of characters of one base each; the level sets own the lower elements.
struct Page {
    OwnedSet bases, chars, lines, blocks, separators;
    Page() { attach(); }
    ~Page() { DelElemset(&blocks.set); }
    // lines rows (or columns when vertical) of count characters of size px, pitch apart along and
    // step apart across.
    Element* block(int x, int y, int rows, int count, int size = 40, int pitch = 46, int step = 50) {
        Element* b = blocks.add(rect(ELEM_DAN, uint16_t(x), uint16_t(y), uint16_t(x), uint16_t(y), 1));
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

TEST(RegionBlockMerge, PairsJoinOrStayApart) {
    struct Case {
        const char* name;
        void (*build)(Page&);
        uint16_t blocks;
    } const cases[] = {
        // A row and a column meeting at a corner cover less than 40 % of their union box.
        {"corner overlap",
         [](Page& p) {
             p.block(100, 100, 1, 12);
             p.block(560, 100, 12, 1);
         },
         2},
        // A strip over most of another block's area is joined.
        {"wide overlap",
         [](Page& p) {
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
             p.block(100, 100, 4, 5);
             p.block(350, 100, 4, 5);
         },
         1},
        {"vertical rule between",
         [](Page& p) {
             p.block(100, 100, 4, 5);
             p.block(350, 100, 4, 5);
             p.separator(ELEM_RULE_V, 335, 90, 336, 300);
         },
         2},
        {"vertical rule above both",
         [](Page& p) {
             p.block(100, 100, 4, 5);
             p.block(350, 100, 4, 5);
             p.separator(ELEM_RULE_V, 335, 10, 336, 80);
         },
         1},
        {"horizontal rule between",
         [](Page& p) {
             p.block(100, 100, 2, 5);
             p.block(100, 200, 2, 5);
             p.separator(ELEM_RULE_H, 90, 192, 400, 193);
         },
         2},
        {"moved rule has no effect",
         [](Page& p) {
             p.block(100, 100, 2, 5);
             p.block(100, 200, 2, 5);
             Element* s = p.separators.add(rect(ELEM_RULE_H, 90, 192, 400, 193));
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

TEST(RegionBlockMerge, JoinedBlocksKeepTheFirstRecordWithTheWholeExtent) {
    // Each block meets only its neighbour; all three become one.
    Page p;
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
    q.block(300, 200, 1, 2);
    q.block(100, 100, 6, 12);
    ASSERT_EQ(MergeDan4(&q.blocks.set, &q.separators.set), 0);
    ASSERT_EQ(q.blocks.set.count, 1);
    EXPECT_EQ(q.blocks[0]->xs, 100);
    EXPECT_EQ(q.blocks[0]->ye, 100 + 5 * 50 + 39);
}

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
    EXPECT_GT(runs, 3);
    delete p;
}

} // namespace
