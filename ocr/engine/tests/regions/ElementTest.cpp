/*
 * Runs the region element and set functions on small hand-built boxes and compares the results
 * with values worked out by hand. Elements are built with rect or CreateElement and gathered in an
 * OwnedSet, while plain Elemset lists and child lists borrow the same pointers. An element taken
 * out of its owner without being deleted must therefore be deleted by the test, and a borrowed
 * list is emptied with ZeroElemset, which leaves the elements alive. Each test calls attach()
 * before it creates anything. The later tests repeat operations under forced allocation failures
 * and check that sets keep their former array and count.
 */
#include "RegionsTestUtil.h"

#include <set>
#include <string>
#include <thread>

using namespace regions_test;

namespace {

TEST(RegionElements, SetOperationsFollowTheirRules) {
    attach();
    struct Case {
        std::string name;
        std::function<void()> run;
    };
    // Each entry builds its own sets, so the cases do not depend on their order; the name is used
    // to label a failure.
    const std::vector<Case> cases = {
        {"growth keeps 13 to 16 spare slots",
         [] {
             OwnedSet s;
             s.add(rect(ELEM_BASE, 0, 0, 9, 9));
             EXPECT_EQ(roomOf(s.set), 16u);
             for (int i = 0; i < 3; ++i)
                 s.add(rect(ELEM_BASE, 0, 0, 9, 9));
             // The division is integer: with 3 held, 4 * (3 / 4) + 16 is still 16, which is 13
             // beyond those 3. With 4 held it becomes 20, 16 beyond them. These are the two ends
             // of the range in the name.
             EXPECT_EQ(roomOf(s.set), 16u);
             s.add(rect(ELEM_BASE, 0, 0, 9, 9)); // the fifth append asks for 4 * (4 / 4) + 16
             EXPECT_EQ(roomOf(s.set), 20u);
             EXPECT_EQ(s.set.count, 5);
         }},
        {"AddElemset2 of a present element",
         [] {
             OwnedSet s;
             Element* e = s.add(rect(ELEM_BASE, 0, 0, 9, 9));
             // The array pointer is compared as well as the count, so adding a present element
             // must neither store it twice nor reallocate.
             Element** before = s.set.items;
             EXPECT_EQ(AddElemset2(&s, e), 0);
             EXPECT_EQ(s.set.count, 1);
             EXPECT_EQ(s.set.items, before);
         }},
        {"SubElemset of the only element, and of an absent one",
         [] {
             OwnedSet s;
             Element* e = s.add(rect(ELEM_BASE, 0, 0, 9, 9));
             Element* other = rect(ELEM_BASE, 0, 0, 9, 9);
             // Removing an element the set does not hold counts as success, not as an error.
             EXPECT_EQ(SubElemset(&s, other), 0);
             EXPECT_EQ(s.set.count, 1);
             EXPECT_EQ(SubElemset(&s, e), 0);
             EXPECT_EQ(s.set.count, 0);
             // Taking out the last element leaves a null array. DelElemsetByFlag below differs: it
             // ends with a non-null array that has no room.
             EXPECT_EQ(s.set.items, nullptr);
             // SubElemset detaches without deleting, so the set no longer releases this element
             // and the test has to.
             DelElement(e);
             DelElement(other);
         }},
        {"SubElemset keeps the order in an exact-size array",
         [] {
             OwnedSet s;
             Element* a = s.add(rect(ELEM_BASE, 0, 0, 1, 1));
             Element* b = s.add(rect(ELEM_BASE, 0, 0, 1, 1));
             Element* c = s.add(rect(ELEM_BASE, 0, 0, 1, 1));
             ASSERT_EQ(SubElemset(&s, b), 0);
             ASSERT_EQ(s.set.count, 2);
             // Three appends gave room for 16; the removal moves the two survivors into an array
             // of exactly 2, so the spare slots are gone.
             EXPECT_EQ(roomOf(s.set), 2u);
             EXPECT_EQ(s[0], a);
             EXPECT_EQ(s[1], c);
             DelElement(b);
         }},
        {"DelElemsetByFlag of every element",
         [] {
             OwnedSet s;
             for (int i = 0; i < 3; ++i)
                 s.add(rect(ELEM_BASE, 0, 0, 9, 9))->flag = 0;
             ASSERT_EQ(DelElemsetByFlag(&s, 0), 0);
             EXPECT_EQ(s.set.count, 0);
             // Count 0 does not imply a null array here, so code that tests for an empty set must
             // look at the count and not at the pointer.
             ASSERT_NE(s.set.items, nullptr);
             EXPECT_EQ(roomOf(s.set), 0u);
         }},
        {"SubElemsetByFlag keeps the rest in order and deletes nothing",
         [] {
             OwnedSet s;
             Element* a = s.add(rect(ELEM_BASE, 0, 0, 1, 1));
             Element* b = s.add(rect(ELEM_BASE, 0, 0, 1, 1));
             Element* c = s.add(rect(ELEM_BASE, 0, 0, 1, 1));
             a->flag = 1;
             b->flag = -1;
             c->flag = 1;
             ASSERT_EQ(SubElemsetByFlag(&s, -1), 0);
             ASSERT_EQ(s.set.count, 2);
             EXPECT_EQ(s[0], a);
             EXPECT_EQ(s[1], c);
             // A flag that matches nothing must not cause a new array, which the saved pointer
             // shows.
             Element** before = s.set.items;
             EXPECT_EQ(SubElemsetByFlag(&s, 7), 0); // no match: unchanged
             EXPECT_EQ(s.set.items, before);
             DelElement(b);
         }},
        {"MergeElemset skips what the destination holds",
         [] {
             OwnedSet owner;
             Element* a = owner.add(rect(ELEM_BASE, 0, 0, 1, 1));
             Element* b = owner.add(rect(ELEM_BASE, 0, 0, 1, 1));
             // Both sets borrow from owner, so the same element may sit in several lists without
             // being deleted twice.
             Elemset source{0, nullptr}, destination{0, nullptr};
             AddElemset(&source, a);
             AddElemset(&source, b);
             AddElemset(&source, a);
             AddElemset(&destination, b);
             ASSERT_EQ(MergeElemset(&source, &destination), 0);
             // The source holds a, b, a and the destination b. The first a is appended, b is
             // skipped, and the second a is skipped because the merge itself has just added it,
             // leaving b, a.
             ASSERT_EQ(destination.count, 2);
             EXPECT_EQ(destination.items[1], a);
             ZeroElemset(&source);
             ZeroElemset(&destination);
         }},
        {"CopyElementArea keeps the valid marks",
         [] {
             Element* s = rect(ELEM_BASE, 1, 2, 3, 4);
             s->link_xs = 5;
             s->open_ye = 6;
             s->link_valid = 1;
             s->open_valid = 1;
             Element* d = rect(ELEM_MOJI, 0, 0, 0, 0);
             CopyElementArea(s, d);
             EXPECT_EQ(d->xe, 3);
             EXPECT_EQ(d->link_xs, 5);
             EXPECT_EQ(d->open_ye, 6);
             // The marks kept are the destination's own: the source has both set to 1, yet d stays
             // at 0 although it received the link and open coordinates.
             EXPECT_EQ(d->link_valid, 0);
             EXPECT_EQ(d->open_valid, 0);
             DelElement(s);
             DelElement(d);
         }},
        {"NearestNoncreatedElement skips assumed lines and keeps the first of equals",
         [] {
             OwnedSet s;
             Element* e = rect(ELEM_MOJI, 100, 100, 109, 109);
             s.add(rect(ELEM_GYOU, 0, 0, 9, 9, 0, ELEM_ASSUMED));
             s.add(rect(ELEM_GYOU, 200, 200, 209, 209, 0, ELEM_ASSUMED));
             EXPECT_EQ(NearestNoncreatedElement(e, &s), nullptr);
             // Distances are differences of facing edges: 100 - 89 = 11 on the left and 120 - 109
             // = 11 on the right. The tie goes to the line added first.
             Element* left = s.add(rect(ELEM_GYOU, 80, 100, 89, 109)); // distance 11
             s.add(rect(ELEM_GYOU, 120, 100, 129, 109));               // distance 11 too
             EXPECT_EQ(NearestNoncreatedElement(e, &s), left);
             // A line lying within the element is nearer than either neighbour, even though it was
             // added last.
             Element* inside = s.add(rect(ELEM_GYOU, 101, 101, 102, 102));
             EXPECT_EQ(NearestNoncreatedElement(e, &s), inside);
             DelElement(e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST(RegionElements, FeaturesOfCharactersLinesAndBlocks) {
    attach();
    struct Case {
        uint16_t w, h, dir;
        uint16_t size, pitch;
    } const cases[] = {{12, 30, 0, 40, 20}, {50, 90, 0, 90, 45}, {50, 90, 2, 50, 25}, {50, 90, 1, 90, 45}};
    // For 50 x 90, direction 2 takes the width 50, direction 1 the height 90, and direction 0 the
    // longer side 90. The 12 x 30 character gets 40 instead of 30, so a small one is raised. The
    // pitch is half the size in each row.
    for (const Case& c : cases) {
        OwnedSet s;
        Element* e = s.add(rect(ELEM_MOJI, 10, 10, uint16_t(10 + c.w - 1), uint16_t(10 + c.h - 1), c.dir));
        FeatureElemset(&s);
        EXPECT_EQ(e->size, c.size) << c.w << "x" << c.h;
        EXPECT_EQ(e->pitch, c.pitch) << c.w << "x" << c.h;
    }

    // A horizontal line of three 40-pixel characters with gaps of 10 and 20.
    OwnedSet chars, lines;
    // The line's own box is a single pixel, so its pitch has to come from the children: (10 + 20)
    // / 2 = 15. Ends are inclusive, so the first gap is 50 - 39 - 1 = 10.
    Element* line = lines.add(rect(ELEM_GYOU, 0, 0, 0, 0, 1));
    for (uint16_t xs : {0, 50, 110})
        AddElemset(&line->child, chars.add(rect(ELEM_MOJI, xs, 0, uint16_t(xs + 39), 39)));
    FeatureElemset(&chars);
    FeatureElemset(&lines);
    EXPECT_EQ(line->size, 40);
    EXPECT_EQ(line->pitch, 15);

    // Overlapping children: the gap sum is read as unsigned 16-bit, so the pitch is large.
    OwnedSet chars2, lines2;
    Element* overlapping = lines2.add(rect(ELEM_GYOU, 0, 0, 0, 0, 1));
    for (uint16_t xs : {0, 30})
        AddElemset(&overlapping->child, chars2.add(rect(ELEM_MOJI, xs, 0, uint16_t(xs + 39), 39)));
    FeatureElemset(&chars2);
    FeatureElemset(&lines2);
    // The single gap is -10, which reads as 65526 in 16 bits. A caller that uses the pitch as a
    // distance must expect such values.
    EXPECT_EQ(overlapping->pitch, uint16_t(30 - 39 - 1));
}

TEST(RegionElements, LinkAndOpenAreasOfLines) {
    attach();
    OwnedSet chars, lines;
    Element* a = chars.add(rect(ELEM_MOJI, 100, 100, 139, 139));
    Element* b = chars.add(rect(ELEM_MOJI, 150, 100, 189, 139));
    // The line's link area is the intersection of its children's areas: the larger start, max(0,
    // 20) = 20, and the smaller end, min(400, 300) = 300.
    a->link_xs = 0, a->link_ys = 0, a->link_xe = 500, a->link_ye = 400;
    b->link_xs = 20, b->link_ys = 10, b->link_xe = 600, b->link_ye = 300;
    Element* line = lines.add(rect(ELEM_GYOU, 100, 100, 189, 139, 1));
    AddElemset(&line->child, a);
    AddElemset(&line->child, b);
    // This neighbour spans y 90 to 150 and so covers the line's rows 100 to 139. It stops the open
    // area at x 250, although the link area would allow 500.
    Element* right = lines.add(rect(ELEM_GYOU, 250, 90, 300, 150, 1));
    Element* c = chars.add(rect(ELEM_MOJI, 250, 90, 300, 150));
    c->link_xe = 1000, c->link_ye = 1000;
    AddElemset(&right->child, c);
    LinkAreaElemset(nullptr, &lines);
    EXPECT_EQ(line->link_valid, 1);
    EXPECT_EQ(line->link_xs, 20);
    EXPECT_EQ(line->link_ye, 300);
    EXPECT_EQ(line->open_valid, 1);
    EXPECT_EQ(line->open_xe, 250); // reaches onto the neighbour's edge

    // Disjoint child areas make the link area invalid.
    b->link_xs = 501;
    LinkAreaElemset2(&lines);
    EXPECT_EQ(line->link_valid, 0);
    EXPECT_EQ(line->open_valid, 0);
}

// Four blocks in two columns of two; returns the order of the top-left, bottom-left, top-right
// and bottom-right block.
std::vector<int> placeTwoByTwo(uint16_t linkDir, bool reversedInput) {
    OwnedSet blocks, lines;
    const uint16_t boxes[4][4] = {{0, 0, 99, 99}, {0, 200, 99, 299}, {200, 0, 299, 99}, {200, 200, 299, 299}};
    Element* made[4];
    for (int i = 0; i < 4; ++i) {
        // With reversed input, made[i] holds box 3 - i, so the same mapping is needed below to
        // report the orders by box and not by insertion.
        const auto* r = boxes[reversedInput ? 3 - i : i];
        made[i] = blocks.add(rect(ELEM_DAN, r[0], r[1], r[2], r[3], linkDir));
        AddElemset(&made[i]->child, lines.add(rect(ELEM_GYOU, r[0], r[1], r[2], r[3])));
        // A value no block can receive, so a block that sort_dan skipped would show up.
        made[i]->order = 99;
    }
    EXPECT_EQ(sort_dan(&blocks), 0);
    std::vector<int> order(4);
    for (int i = 0; i < 4; ++i) {
        const int box = reversedInput ? 3 - i : i;
        order[box] = made[i]->order;
        // Sorting also sets dir to the direction across the link direction: 1 gives 2, and 2 gives
        // 1.
        EXPECT_EQ(made[i]->dir, linkDir == 1 ? 2 : 1);
    }
    // The set itself is rearranged too: after sorting, a block's index equals its order.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(blocks[i]->order, i);
    return order;
}

TEST(RegionElements, ReadingOrderOfBlocks) {
    attach();
    // The order must depend on the positions alone, so both input sequences have to give the same
    // result.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed input" : "input in place");
        // Horizontal text (lines follow one another downwards, dir 2): left column, then right.
        EXPECT_EQ(placeTwoByTwo(2, reversed), (std::vector<int>{0, 1, 2, 3}));
        // Vertical text (dir 1): top pair right before left, then the lower pair.
        EXPECT_EQ(placeTwoByTwo(1, reversed), (std::vector<int>{1, 3, 0, 2}));
    }
}

TEST(RegionElements, ReadingOrderWhenEveryBlockWaitsForAnother) {
    attach();
    // Degenerate rectangles of vertical text where each block has one that must come first: the
    // blocks take the positions in their sorted order (by top edge) instead of keeping stale ones.
    OwnedSet blocks, lines;
    // The second box ends above its top (50 to 10) and the third ends left of its start (80 to
    // 30), which makes the "comes first" relation circular.
    const uint16_t boxes[3][4] = {{40, 20, 80, 70}, {30, 50, 50, 10}, {80, 0, 30, 20}};
    Element* made[3];
    for (int i = 0; i < 3; ++i) {
        const auto* r = boxes[i];
        made[i] = blocks.add(rect(ELEM_DAN, r[0], r[1], r[2], r[3], 1));
        AddElemset(&made[i]->child, lines.add(rect(ELEM_GYOU, 0, 0, 9, 9)));
        made[i]->order = 77;
    }
    ASSERT_EQ(sort_dan(&blocks), 0);
    // The top edges are 20, 50 and 0, so the sorted sequence is third, first, second.
    EXPECT_EQ(made[2]->order, 0);
    EXPECT_EQ(made[0]->order, 1);
    EXPECT_EQ(made[1]->order, 2);
}

TEST(RegionElements, CopiesAreReleasedByTheOwnershipRule) {
    attach();
    OwnedSet lines, chars, separators;
    Element* line = lines.add(rect(ELEM_GYOU, 0, 0, 99, 39, 1));
    AddElemset(&line->child, chars.add(rect(ELEM_MOJI, 0, 0, 39, 39)));
    separators.add(rect(ELEM_RULE_V, 50, 0, 52, 500, 0, ELEM_FIXED));

    Elemset copies{0, nullptr};
    ASSERT_EQ(CopyElemsetEntity(&lines, &copies), 0);
    ASSERT_EQ(copies.count, 1);
    EXPECT_NE(copies.items[0], line);
    EXPECT_EQ(copies.items[0]->id, line->id);
    EXPECT_EQ(copies.items[0]->child.items, line->child.items); // shared with the source
    // The copy shares its child array with the source, so just the record is freed. Releasing the
    // array too would leave line pointing at freed memory.
    for (uint16_t i = 0; i < copies.count; ++i)
        GR_FREE(copies.items[i]);
    ZeroElemset(&copies);

    // Separators have empty arrays: their copies go through DelElement.
    ASSERT_EQ(CopyElemsetEntity(&separators, &copies), 0);
    DelElemset(&copies);
    EXPECT_EQ(separators[0]->kind, ELEM_RULE_V);
}

TEST(RegionElements, NumbersStayDistinctPastSixteenBits) {
    attach();
    std::vector<Element*> made;
    std::set<uint32_t> ids;
    // Ten more than 16 bits can number: a 16-bit counter would wrap and repeat ten ids, making the
    // set smaller than the list.
    for (int i = 0; i < 65536 + 10; ++i) {
        Element* e = CreateElement(ELEM_BASE, ELEM_FREE, 0);
        ASSERT_NE(e, nullptr);
        ids.insert(e->id);
        made.push_back(e);
    }
    EXPECT_EQ(ids.size(), made.size());
    for (Element* e : made)
        DelElement(e);
}

TEST(RegionElements, FailedAllocationsLeaveTheSetsAsTheyWere) {
    attach();
    OwnedSet owner;
    for (int i = 0; i < 5; ++i)
        owner.add(rect(ELEM_BASE, 0, 0, 9, 9))->flag = int16_t(i % 2);
    Elemset work{0, nullptr};
    Element** before = nullptr;
    uint16_t countBefore = 0;
    // Rebuilds the list of four borrowed elements and records its array and count, since a
    // completed attempt has changed them.
    auto fill = [&] {
        ZeroElemset(&work);
        for (int i = 0; i < 4; ++i)
            AddElemset(&work, owner[i]);
        before = work.items;
        countBefore = work.count;
    };
    auto unchanged = [&](int rc, int k) {
        // A negative rc marks the attempt that ran through without a failure, where the set has
        // rightly changed.
        if (rc < 0) return;
        EXPECT_EQ(rc, 1) << k;
        EXPECT_EQ(work.items, before) << k;
        EXPECT_EQ(work.count, countBefore) << k;
    };
    // The fifth element is the one that grows the array from 16 to 20 slots, so this append has to
    // allocate.
    EXPECT_GT(sweepAllocationFailures(
                  fill, [&] { return AddElemset(&work, owner[4]); }, unchanged),
              0);
    // Removal needs memory as well, because the survivors go into a new exact-size array. The old
    // one must stay in place until that has succeeded.
    EXPECT_GT(sweepAllocationFailures(
                  fill, [&] { return SubElemset(&work, owner[1]); }, unchanged),
              0);
    EXPECT_GT(sweepAllocationFailures(
                  fill, [&] { return SubElemsetByFlag(&work, 1); }, unchanged),
              0);
    ZeroElemset(&work);

    // Copies: a failure frees what was made and leaves the destination unset.
    Elemset copies{0, nullptr};
    // No preparation is needed, since a failed copy leaves copies empty and the completed one is
    // released in the check.
    EXPECT_GT(sweepAllocationFailures([] {}, [&] { return CopyElemsetEntity(&owner, &copies); },
                                      [&](int rc, int k) {
                                          if (rc < 0) {
                                              for (uint16_t i = 0; i < copies.count; ++i)
                                                  GR_FREE(copies.items[i]);
                                              ZeroElemset(&copies);
                                              return;
                                          }
                                          EXPECT_EQ(rc, 1) << k;
                                          EXPECT_EQ(copies.items, nullptr) << k;
                                      }),
              0);

    // Deleting by flag: a failure deletes nothing.
    OwnedSet doomed;
    // Deletes whatever the last attempt left, then adds four elements with flags 0, 1, 0, 1.
    // Deleting flag 0 therefore leaves 2, and a failure must leave 4.
    auto refill = [&] {
        DelElemset(&doomed);
        for (int i = 0; i < 4; ++i)
            doomed.add(rect(ELEM_BASE, 0, 0, 1, 1))->flag = int16_t(i % 2);
    };
    EXPECT_GT(sweepAllocationFailures(
                  refill, [&] { return DelElemsetByFlag(&doomed, 0); },
                  [&](int rc, int k) {
                      if (rc < 0) {
                          EXPECT_EQ(doomed.set.count, 2);
                          return;
                      }
                      EXPECT_EQ(rc, 1) << k;
                      EXPECT_EQ(doomed.set.count, 4) << k;
                  }),
              0);
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(CreateElement(ELEM_BASE, ELEM_FREE, 0), nullptr);
    // Switches the forced failure off again so that it does not reach later allocations.
    glyphread::memctl::failNthAllocation(0);
}

} // namespace
