#include "RegionsTestUtil.h"

#include "api/SegmentGlobals.h"
#include "regions/ryouiki/Bases.h"

using namespace regions_test;

namespace {

LB label(uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye) {
    return LB{1, xs, ys, xe, ye, 0, 0};
}

TEST(RegionBases, LabelSizesGiveBases) {
    attach();
    OwnedSet separators;
    struct Case {
        LB l;
        uint16_t bases;
    } const cases[] = {
        {label(10, 10, 12, 12), 0}, // 3 x 3
        {label(10, 10, 13, 10), 1}, // 4 x 1
        {label(10, 10, 10, 13), 1}, // 1 x 4
        {label(13, 10, 10, 20), 0}, // degenerate: xe < xs
    };
    for (const Case& c : cases) {
        OwnedSet bases;
        ASSERT_EQ(lbl2base(&c.l, 1, 200, 100, &separators, &bases), 0);
        ASSERT_EQ(bases.set.count, c.bases) << c.l.xs << "," << c.l.xe;
        if (c.bases) {
            const Element* b = bases[0];
            EXPECT_EQ(b->kind, ELEM_BASE);
            EXPECT_EQ(b->state, ELEM_FREE);
            EXPECT_EQ(b->link_xe, 199);
            EXPECT_EQ(b->open_ye, 99);
        }
    }
    // An empty page never wraps its last row or column.
    OwnedSet bases;
    const LB l = label(0, 0, 5, 5);
    ASSERT_EQ(lbl2base(&l, 1, 0, 0, &separators, &bases), 0);
    EXPECT_EQ(bases[0]->link_xe, 0);
    EXPECT_EQ(bases[0]->link_ye, 0);
}

TEST(RegionBases, AreasBecomeSeparatorsAndTypedElements) {
    attach();
    AreaRec table{10, 10, 50, 50, 0, 0}, undecided{1, 1, 2, 2, 0, 0}, figure{60, 60, 90, 90, 2, 0},
        frame{100, 100, 150, 150, 3, 5}, photo{3, 3, 4, 4, 0, 0};
    AreaSet areas{};
    areas.entry[AREA_TABLES] = {0, 1, &table};
    areas.entry[AREA_UNDECIDED] = {1, 1, &undecided};
    areas.entry[AREA_FIGURES] = {2, 1, &figure};
    areas.entry[AREA_FRAMES] = {3, 1, &frame};
    areas.entry[AREA_PHOTOS] = {4, 1, &photo};
    // H = 200, W = 300: horizontal rules need ys > 40 and ye < 160, vertical ones xs > 40, xe < 260.
    AreaRec rules[] = {
        {10, 40, 200, 42, 4, 0},   // top row 40: dropped
        {10, 41, 200, 43, 4, 0},   // kept
        {10, 150, 200, 159, 4, 0}, // kept
        {10, 150, 200, 160, 4, 0}, // bottom row 160: dropped
        {40, 10, 42, 150, 5, 0},   // dropped
        {41, 10, 43, 150, 5, 0},   // kept
        {250, 10, 260, 150, 5, 0}, // dropped
    };
    KeisenList keisen{7, rules};
    const LB underlines[] = {label(50, 40, 120, 41), label(50, 100, 120, 101)};
    OwnedSet separators, figures, tables, ruled, frames, under;
    ASSERT_EQ(big2etc(&areas, &keisen, underlines, 2, &separators, &figures, &tables, &ruled, &frames, &under,
                      300, 200),
              0);
    ASSERT_EQ(tables.set.count, 1);
    ASSERT_EQ(figures.set.count, 1);
    ASSERT_EQ(frames.set.count, 1);
    EXPECT_EQ(frames[0]->kind, ELEM_FRAME | 5);
    ASSERT_EQ(ruled.set.count, 3);
    EXPECT_EQ(ruled[0]->ys, 41);
    EXPECT_EQ(ruled[1]->kind, ELEM_RULE_H);
    EXPECT_EQ(ruled[2]->kind, ELEM_RULE_V);
    ASSERT_EQ(under.set.count, 1);
    EXPECT_EQ(under[0]->ys, 100);
    ASSERT_EQ(separators.set.count, 7); // undecided areas and photographs are not read
    for (uint16_t i = 0; i < separators.set.count; ++i) {
        EXPECT_EQ(separators[i]->state, ELEM_FIXED);
        EXPECT_EQ(separators[i]->dir, 0);
    }
    EXPECT_NE(separators[0], tables[0]);

    // Nothing is kept on an image 40 pixels high or wide.
    OwnedSet s2, f2, t2, r2, fr2, u2;
    AreaRec flat{0, 0, 0, 0, 4, 0};
    KeisenList one{1, &flat};
    ASSERT_EQ(big2etc(&areas, &one, underlines, 2, &s2, &f2, &t2, &r2, &fr2, &u2, 40, 40), 0);
    EXPECT_EQ(r2.set.count + u2.set.count, 0);
}

TEST(RegionBases, SeparatorsCutLinkAreasBeforeTheirMiddle) {
    attach();
    OwnedSet separators, bases;
    separators.add(rect(ELEM_RULE_H, 0, 100, 299, 104, 0, ELEM_FIXED)); // middle row 102
    separators.add(rect(ELEM_RULE_V, 150, 0, 154, 90, 0, ELEM_FIXED));  // middle column 152
    const LB labels[] = {
        label(10, 50, 49, 89),   // above the rule, left of the vertical one
        label(200, 50, 239, 89), // above the rule, right of the vertical one
        label(10, 120, 49, 159), // below the rule
    };
    ASSERT_EQ(lbl2base(labels, 3, 300, 200, &separators, &bases), 0);
    ASSERT_EQ(bases.set.count, 3);
    EXPECT_EQ(bases[0]->link_ye, 101);
    EXPECT_EQ(bases[0]->open_ye, 101);
    EXPECT_EQ(bases[0]->link_xe, 151);
    EXPECT_EQ(bases[1]->link_xs, 153);
    EXPECT_EQ(bases[1]->link_xe, 299);
    EXPECT_EQ(bases[2]->link_ys, 103);
    EXPECT_EQ(bases[2]->link_xe, 299); // beside the vertical rule's rows: no cut

    // A base with no row or column in common with a separator keeps its areas; the memo variant
    // drops labels that meet a separator.
    OwnedSet bases2;
    const LB onRule = label(140, 95, 160, 110);
    ASSERT_EQ(lbl2base_memo(&onRule, 1, 300, 200, &separators, &bases2), 0);
    EXPECT_EQ(bases2.set.count, 0);
}

// Two strokes of one character side by side (8 x 40 each, 3 pixels apart) and far-away characters.
struct StrokePage {
    OwnedSet bases, chars;
    Element* left = nullptr;
    Element* right = nullptr;

    explicit StrokePage(int smallCharacters) {
        left = bases.add(rect(ELEM_BASE, 100, 100, 107, 139));
        right = bases.add(rect(ELEM_BASE, 110, 101, 117, 139));
        bases.add(rect(ELEM_BASE, 400, 400, 499, 499)); // size 99
        for (int i = 0; i < smallCharacters; ++i) {
            const uint16_t x = uint16_t(600 + 100 * (i % 10)), y = uint16_t(100 + 100 * (i / 10));
            bases.add(rect(ELEM_BASE, x, y, uint16_t(x + 19), uint16_t(y + 19))); // size 19
        }
    }
};

TEST(RegionBases, StrokesOfOneCharacterAreJoined) {
    attach();
    // Three characters: the typical size is the largest, 99, so the strokes (17 x 40) are joined.
    StrokePage few(0);
    ASSERT_EQ(base2moji_tb(&few.bases, &few.chars, 100), 0);
    ASSERT_EQ(few.chars.set.count, 2);
    const Element* joined = few.chars[0];
    EXPECT_EQ(joined->xs, 100);
    EXPECT_EQ(joined->xe, 117);
    EXPECT_EQ(joined->ys, 100);
    ASSERT_EQ(joined->child.count, 2);
    EXPECT_EQ(joined->child.items[0], few.left);
    EXPECT_EQ(joined->child.items[1], few.right);
    EXPECT_EQ(few.left->parent, joined);
    EXPECT_EQ(few.right->parent, joined);
    EXPECT_EQ(few.right->state, ELEM_FIXED);
    for (uint16_t i = 0; i < few.chars.set.count; ++i)
        EXPECT_EQ(few.chars[i]->link_h, nullptr);

    // Twenty-five characters: the typical size is the mean, (39 + 39 + 99 + 22 x 19) / 25 = 23, so
    // a 40-pixel-high union is too large and nothing is joined.
    StrokePage many(22);
    ASSERT_EQ(base2moji_tb(&many.bases, &many.chars, 100), 0);
    EXPECT_EQ(many.chars.set.count, 25);

    // Above 200 dpi the sizes below 20 are left out: the mean of 39, 39 and 99 is 59 again.
    StrokePage fine(22);
    ASSERT_EQ(base2moji_tb(&fine.bases, &fine.chars, 400), 0);
    EXPECT_EQ(fine.chars.set.count, 24);

    // The first colour cell pass starts at 20 whatever the resolution.
    round_recogCell = 1;
    StrokePage cell(22);
    ASSERT_EQ(base2moji_tb(&cell.bases, &cell.chars, 100), 0);
    round_recogCell = 0;
    EXPECT_EQ(cell.chars.set.count, 24);
}

TEST(RegionBases, OneCharacterPerBase) {
    attach();
    OwnedSet bases, chars;
    Element* b = bases.add(rect(ELEM_BASE, 5, 6, 7, 8));
    b->link_xe = 33;
    ASSERT_EQ(base2moji(&bases, &chars), 0);
    ASSERT_EQ(chars.set.count, 1);
    EXPECT_EQ(chars[0]->kind, ELEM_MOJI);
    EXPECT_EQ(chars[0]->link_xe, 33);
    EXPECT_EQ(b->parent, chars[0]);
    EXPECT_EQ(b->state, ELEM_FIXED);
}

TEST(RegionBases, FailedAllocationsReportOne) {
    attach();
    OwnedSet separators;
    separators.add(rect(ELEM_RULE_H, 0, 100, 299, 104, 0, ELEM_FIXED));
    const LB labels[] = {label(10, 50, 49, 89), label(60, 50, 99, 89), label(10, 120, 49, 159)};
    OwnedSet bases;
    EXPECT_GT(sweepAllocationFailures([&] { DelElemset(&bases); },
                                      [&] { return lbl2base(labels, 3, 300, 200, &separators, &bases); },
                                      [&](int rc, int k) {
                                          if (rc >= 0) {
                                              EXPECT_EQ(rc, 1) << k;
                                          }
                                      }),
              0);

    StrokePage* page = nullptr;
    EXPECT_GT(sweepAllocationFailures(
                  [&] {
                      delete page;
                      page = new StrokePage(3);
                  },
                  [&] { return base2moji_tb(&page->bases, &page->chars, 100); },
                  [&](int rc, int k) {
                      if (rc >= 0) {
                          EXPECT_EQ(rc, 1) << k;
                      }
                      for (uint16_t i = 0; i < page->bases.set.count; ++i) {
                          const Element* parent = page->bases[i]->parent;
                          if (!parent) continue;
                          bool held = false;
                          for (uint16_t c = 0; c < page->chars.set.count; ++c)
                              held |= page->chars[c] == parent;
                          EXPECT_TRUE(held) << "run " << k << ": a base keeps a parent that is gone";
                      }
                  }),
              0);
    delete page;

    AreaRec table{10, 10, 50, 50, 0, 0};
    AreaSet areas{};
    areas.entry[AREA_TABLES] = {0, 1, &table};
    KeisenList none{0, nullptr};
    OwnedSet s, f, t, r, fr, u;
    EXPECT_GT(sweepAllocationFailures(
                  [&] { DelElemsetList(&s.set, 1), DelElemset(&t); },
                  [&] { return big2etc(&areas, &none, nullptr, 0, &s, &f, &t, &r, &fr, &u, 300, 200); },
                  [&](int rc, int k) {
                      if (rc >= 0) {
                          EXPECT_EQ(rc, 1) << k;
                      }
                  }),
              0);
}

} // namespace
