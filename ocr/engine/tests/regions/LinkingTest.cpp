/*
 * Checks the passes that build text lines and blocks out of character boxes, first one by one on
 * small hand-made sets and then chained as in a page's extraction. Page wraps boxes as free
 * characters with one base each; link passes write neighbour pointers into the elements, and
 * extend, resolve and integrate passes use these or the contact lists to merge elements and move
 * children to new parents. Lines and blocks are often made by hand, so that size and pitch have
 * exact values at a limit. The last tests run the whole chain, also with failing allocations, and
 * check that parents and children still agree.
 */
#include "RegionsTestUtil.h"

#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/Linking.h"

#include <cmath>
#include <set>

using namespace regions_test;

namespace {

// Corners are inclusive: a box of size 40 at column 100 ends at column 139.
struct Box {
    uint16_t xs, ys, xe, ye;
};

// Lays out one line of character boxes: size and pitch (gap between boxes), writing direction, a
// skew in degrees (positive tilts a horizontal line downwards to the right), boxes made small (kana
// or punctuation, a third of the size, sitting on the base line) and boxes pulled back onto their
// predecessor by an overlap.
struct LineSpec {
    // Top left corner of the first box when it has full size.
    int x = 100, y = 100;
    int count = 5;
    int size = 40;
    int gap = 10;
    bool vertical = false;
    double skew = 0;
    std::set<int> small;
    std::set<int> overlapping;
    int overlap = 5;
};

// Walks along the writing direction, adding each box's extent and the gap. The defaults give boxes
// starting at columns 100, 150, 200, 250 and 300.
std::vector<Box> layOut(const LineSpec& s) {
    std::vector<Box> boxes;
    const double slope = std::tan(s.skew * 3.14159265358979 / 180.0);
    int along = 0;
    for (int i = 0; i < s.count; ++i) {
        // Takes back the gap already added after the predecessor and then the overlap. With a gap
        // of 10 and an overlap of 5 the box starts 15 pixels earlier and shares 5 columns with the
        // one before.
        if (s.overlapping.count(i)) along -= s.gap + s.overlap;
        // Measured after the pull-back, so an overlapping box still lies on the slanted base line
        // at its real position.
        const int drift = int(std::lround(along * slope));
        const int extent = s.small.count(i) ? std::max(1, s.size / 3) : s.size;
        Box b{};
        if (!s.vertical) {
            b.xs = uint16_t(s.x + along);
            b.xe = uint16_t(b.xs + extent - 1);
            b.ye = uint16_t(s.y + drift + s.size - 1); // small boxes share the bottom edge
            b.ys = uint16_t(b.ye - extent + 1);
        } else {
            b.ys = uint16_t(s.y + along);
            b.ye = uint16_t(b.ys + extent - 1);
            // The drift is subtracted here and added for rows, so a positive skew turns both
            // writing directions the same way: rows sink to the right, columns lean to the left on
            // their way down.
            b.xe = uint16_t(s.x - drift + s.size - 1); // and the right edge in vertical writing
            b.xs = uint16_t(b.xe - extent + 1);
        }
        boxes.push_back(b);
        along += extent + s.gap;
    }
    return boxes;
}

// A page of free characters (each made of one base) with the whole page as link and open area.
struct Page {
    // The levels of the layout tree, from the bases up to the blocks.
    OwnedSet bases, chars, lines, blocks;
    void add(const std::vector<Box>& boxes) {
        for (const Box& b : boxes) {
            // Each box makes two elements of one rectangle. The base is fixed because it already
            // belongs to its character; the character is left for the passes to claim.
            Element* base = bases.add(rect(ELEM_BASE, b.xs, b.ys, b.xe, b.ye));
            Element* c = chars.add(rect(ELEM_MOJI, b.xs, b.ys, b.xe, b.ye));
            AddElemset(&c->child, base);
            base->parent = c;
            base->state = ELEM_FIXED;
            // With the area open from 0 to 4999 on both axes, no separator limits a link and only
            // the passes' own distance and size rules decide. Boxes in these tests have to stay
            // inside that range.
            c->link_xs = c->open_xs = 0;
            c->link_ys = c->open_ys = 0;
            c->link_xe = c->open_xe = 4999;
            c->link_ye = c->open_ye = 4999;
            base->link_xe = base->open_xe = base->link_ye = base->open_ye = 4999;
        }
        FeatureElemset(&chars);
    }
    // Characters to line hypotheses and their resolution.
    int hypotheses(int dpi) {
        // Returns the first non-zero code. The area and feature calls have to come between the two
        // halves, because the lines have just been made and the resolution judges them by their
        // rectangles and sizes.
        int rc = link_same_moji(&chars);
        if (rc == 0) rc = assume_by_neighbor(&chars, &lines);
        if (rc) return rc;
        AreaElemset(&lines);
        FeatureElemset(&chars);
        FeatureElemset(&lines);
        return resolve_by_neighbor(&chars, &lines, dpi);
    }
};

Element* line(OwnedSet& set, uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye, uint16_t dir, uint16_t size,
              uint16_t pitch) {
    // Size and pitch are set by hand rather than computed from children, so a test can place a
    // line exactly at a limit.
    Element* l = set.add(rect(ELEM_GYOU, xs, ys, xe, ye, dir));
    l->size = size;
    l->pitch = pitch;
    l->link_xe = l->open_xe = l->link_ye = l->open_ye = 4999;
    return l;
}

TEST(RegionLinking, TheGeneratorLaysOutLines) {
    LineSpec s;
    s.small = {2};
    s.overlapping = {4};
    const auto boxes = layOut(s);
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[1].xs, 150);
    EXPECT_EQ(boxes[2].ye, boxes[1].ye); // a small box sits on the base line
    EXPECT_EQ(boxes[2].xe - boxes[2].xs + 1, 13);
    // The small box is 13 wide, so box 3 covers columns 223 to 262. Box 4 would start at 273 and
    // is pulled back by 15 to 258.
    EXPECT_LT(boxes[4].xs, boxes[3].xe); // pulled back over its predecessor
    s.skew = 5;
    s.count = 12;
    s.small.clear();
    s.overlapping.clear();
    const auto skewed = layOut(s);
    // The twelfth box is 550 pixels along, and 550 x tan 5 degrees is 48 rows.
    EXPECT_GT(skewed.back().ys, skewed.front().ys + 40);
}

TEST(RegionLinking, SameCharacterLinksNeedCompatibleSizes) {
    attach();
    // Two characters side by side link while the higher is at most 1.5 times the lower: 150
    // against 100 is accepted, 151 is refused, whichever of the two comes first.
    struct Case {
        uint16_t h1, h2;
        bool horizontal;
    } const cases[] = {{40, 60, true}, {100, 150, true}, {100, 151, false}, {151, 100, false}};
    for (const Case& c : cases) {
        Page p;
        p.add({{100, 100, 139, uint16_t(100 + c.h1 - 1)}, {145, 100, 184, uint16_t(100 + c.h2 - 1)}});
        ASSERT_EQ(link_same_moji(&p.chars), 0);
        EXPECT_EQ(p.chars[0]->link_h, c.horizontal ? p.chars[1] : nullptr) << c.h1 << "/" << c.h2;
        EXPECT_EQ(p.chars[1]->link_back, nullptr);
    }
    // Vertically there is no size test.
    Page v;
    // The lower box is 151 wide and 191 high against 100 x 100, a ratio that would be refused side
    // by side.
    v.add({{100, 100, 199, 199}, {100, 210, 250, 400}});
    ASSERT_EQ(link_same_moji(&v.chars), 0);
    EXPECT_EQ(v.chars[0]->link_v, v.chars[1]);
    // The aligned variant refuses the pair whose centres and bottoms are far apart.
    Page tb;
    // The upper neighbour ends at row 99, just above the first character's top, so its centre and
    // its bottom are both 40 rows off.
    tb.add({{100, 100, 139, 139}, {145, 60, 184, 99}, {145, 300, 184, 339}});
    ASSERT_EQ(link_same_moji(&tb.chars), 0);
    ASSERT_EQ(link_same_moji_tb(&tb.chars), 0);
    EXPECT_EQ(tb.chars[0]->link_h, nullptr);
}

TEST(RegionLinking, EqualDistancesGoToTheFirstMetInGridOrder) {
    attach();
    // E spans grid columns 0 and 1; its two lower neighbours start on the same row. The one in column
    // 0 is met first although it comes later in the set.
    Page p;
    // Both lower boxes start at row 150, 11 rows below the first one's bottom, so distance cannot
    // choose between them.
    p.add({{200, 100, 300, 139}, {260, 150, 290, 189}, {210, 150, 250, 189}});
    ASSERT_EQ(link_same_moji(&p.chars), 0);
    EXPECT_EQ(p.chars[0]->link_v, p.chars[2]);
    // Two characters with one number are one element to the pass.
    Page same;
    same.add({{100, 100, 139, 139}, {150, 100, 189, 139}});
    // The pass knows its own element by number and not by address, so with equal numbers the
    // neighbour is skipped as if it were the character itself.
    same.chars[1]->id = same.chars[0]->id;
    ASSERT_EQ(link_same_moji(&same.chars), 0);
    EXPECT_EQ(same.chars[0]->link_h, nullptr);
}

TEST(RegionLinking, DegenerateRectanglesTakePartInNoLink) {
    attach();
    // Beside a character, one whose right edge lies before its left edge.
    for (bool degenerateFirst : {true, false}) {
        // Both orders are tried, so the reversed rectangle is once the one looking for a neighbour
        // and once the neighbour being looked at.
        Page p;
        if (degenerateFirst) {
            p.add({{139, 100, 100, 139}, {145, 100, 184, 139}});
        } else {
            p.add({{100, 100, 139, 139}, {184, 100, 145, 139}});
        }
        ASSERT_EQ(link_same_moji(&p.chars), 0);
        // The result equals the number of characters although no link was made; it is not a count
        // of links.
        EXPECT_EQ(link_skewed_neighbor(&p.chars), 2);
        for (uint16_t i = 0; i < 2; ++i) {
            EXPECT_EQ(p.chars[i]->link_h, nullptr) << degenerateFirst;
            EXPECT_EQ(p.chars[i]->link_v, nullptr) << degenerateFirst;
        }
    }
    OwnedSet blocks;
    Element* good = blocks.add(rect(ELEM_DAN, 0, 0, 299, 99, 2));
    // Only the columns are reversed. The rows start 11 below the good block, a distance at which
    // the blocks of BlockSizeRatios do link.
    Element* bad = blocks.add(rect(ELEM_DAN, 299, 110, 0, 209, 2));
    for (Element* b : {good, bad}) {
        b->size = 100;
        b->link_xe = b->link_ye = 4999;
    }
    link_same_dan(&blocks);
    EXPECT_EQ(good->link_h, nullptr);
    link_small_dan(&blocks);
    EXPECT_EQ(good->link_h, nullptr);
}

TEST(RegionLinking, HypothesesAreResolved) {
    attach();
    // A lone character: both of its single-character lines have its rectangle and go.
    Page lone;
    lone.add({{100, 100, 139, 139}});
    ASSERT_EQ(lone.hypotheses(400), 0);
    EXPECT_EQ(lone.lines.set.count, 0);
    // The character stays free and without a direction, which leaves it to the later passes.
    EXPECT_EQ(lone.chars[0]->state, ELEM_FREE);
    EXPECT_EQ(lone.chars[0]->dir, 0);

    // Five characters: the vertical single lines lie inside the horizontal line and go; at 400 dpi the
    // line must be 7 pixels across and its characters 27 pixels on average.
    struct Case {
        int width, height;
        bool kept;
    } const cases[] = {{27, 27, true}, {26, 26, false}, {27, 7, true}, {27, 6, false}};
    for (const Case& c : cases) {
        Page p;
        LineSpec s;
        s.size = c.height;
        s.gap = 5;
        auto boxes = layOut(s);
        for (size_t i = 0; i < boxes.size(); ++i) {
            // layOut only makes square boxes, so the columns are laid out again with the case's
            // own width and the rows are kept. At a width of 27 the boxes start at 100, 132, 164
            // and so on.
            boxes[i].xs = uint16_t(100 + i * (c.width + 5));
            boxes[i].xe = uint16_t(boxes[i].xs + c.width - 1);
        }
        p.add(boxes);
        ASSERT_EQ(p.hypotheses(400), 0);
        ASSERT_EQ(p.lines.set.count, c.kept ? 1 : 0) << c.width << "x" << c.height;
        if (!c.kept) continue;
        const Element* l = p.lines[0];
        EXPECT_EQ(l->state, ELEM_FREE);
        EXPECT_EQ(l->dir, 1);
        EXPECT_EQ(l->child.count, 5);
        for (uint16_t i = 0; i < p.chars.set.count; ++i) {
            // Once the line is accepted its characters are fixed, point to it as their parent, and
            // have dropped their lists of competing hypotheses.
            EXPECT_EQ(p.chars[i]->state, ELEM_FIXED);
            EXPECT_EQ(p.chars[i]->parent, l);
            EXPECT_EQ(p.chars[i]->owner.count, 0);
        }
    }
}

TEST(RegionLinking, HypothesesOfSkewedAndVerticalLines) {
    attach();
    struct Case {
        const char* name;
        LineSpec spec;
        uint16_t dir;
    };
    LineSpec vertical;
    vertical.vertical = true;
    vertical.count = 6;
    LineSpec skewed;
    skewed.skew = 5;
    skewed.count = 6;
    LineSpec kana; // a small box reaches half its own size: the gap must be within it
    // A small box of 40 / 3 = 13 pixels reaches 6, so a gap of 5 is bridged and the default gap of
    // 10 would not be.
    kana.small = {2};
    kana.gap = 5;
    kana.count = 6;
    for (const Case& c :
         {Case{"vertical", vertical, 2}, Case{"skewed 5 degrees", skewed, 1}, Case{"small kana", kana, 1}}) {
        SCOPED_TRACE(c.name);
        Page p;
        p.add(layOut(c.spec));
        ASSERT_EQ(p.hypotheses(300), 0);
        ASSERT_EQ(p.lines.set.count, 1);
        EXPECT_EQ(p.lines[0]->dir, c.dir);
    }
    // Mode 1 makes only vertical hypotheses.
    Page p;
    p.add(layOut(LineSpec{}));
    ASSERT_EQ(link_same_moji(&p.chars), 0);
    ASSERT_EQ(assume_by_neighbor_line_mode(&p.chars, &p.lines, 1), 0);
    for (uint16_t i = 0; i < p.lines.set.count; ++i)
        EXPECT_EQ(p.lines[i]->dir, 2);
    // One owner each: the horizontal hypothesis that the ordinary pass would add is absent.
    for (uint16_t i = 0; i < p.chars.set.count; ++i)
        EXPECT_EQ(p.chars[i]->owner.count, 1);
    // Skewed neighbours.
    Page s;
    LineSpec steep;
    steep.skew = 5;
    steep.count = 3;
    s.add(layOut(steep));
    // Boxes 1 and 2 sit 4 and 9 rows lower than the first.
    EXPECT_EQ(link_skewed_neighbor(&s.chars), 3);
    EXPECT_EQ(s.chars[0]->link_h, s.chars[1]);
    EXPECT_EQ(s.chars[1]->link_h, s.chars[2]);
}

TEST(RegionLinking, LinesReachHalfTheirPitchAndSize) {
    attach();
    // size 41 + pitch 20: the reach is trunc(30.5) = 30 pixels past the line's end.
    for (int offset : {30, 31}) {
        Page p;
        p.add({{uint16_t(300 + offset), 100, uint16_t(339 + offset), 139}});
        Element* l = line(p.lines, 100, 100, 300, 139, 1, 41, 20);
        ASSERT_EQ(link_moji2gyou(&p.chars, &p.lines), 0);
        // For a horizontal line link_v holds the character found past its end; the next test reads
        // the one before its start from link_h.
        EXPECT_EQ(l->link_v, offset == 30 ? p.chars[0] : nullptr) << offset;
    }
}

TEST(RegionLinking, ClaimedCharactersGoToTheNearerLine) {
    attach();
    struct Case {
        int after, before;
        int winner;
    } const cases[] = {{12, 9, 1}, {12, 12, 0}, {9, 12, 0}};
    for (const Case& c : cases) {
        Page p;
        const uint16_t mxs = uint16_t(300 + c.after), mxe = uint16_t(mxs + 39);
        p.add({{mxs, 100, mxe, 139}});
        Element* l0 = line(p.lines, 100, 100, 300, 139, 1, 40, 20);
        Element* l1 =
            line(p.lines, uint16_t(mxe + c.before), 100, uint16_t(mxe + c.before + 200), 139, 1, 40, 20);
        // Each line starts with two entries in its child list, so a count of 3 shows which line
        // took the character and 2 which did not.
        for (Element* l : {l0, l1})
            AddElemset(&l->child, p.chars[0]), AddElemset(&l->child, p.chars[0]);
        ASSERT_EQ(link_moji2gyou(&p.chars, &p.lines), 0);
        ASSERT_EQ(l0->link_v, p.chars[0]);
        ASSERT_EQ(l1->link_h, p.chars[0]);
        // Starts at a value other than 0 to show that the pass writes it on success too.
        unsigned error = 7;
        EXPECT_EQ(extend_moji2gyou(&p.chars, &p.lines, &error), 1);
        EXPECT_EQ(error, 0u);
        Element* winner = c.winner ? l1 : l0;
        EXPECT_EQ(p.chars[0]->parent, winner) << c.after << "/" << c.before;
        EXPECT_EQ(winner->child.count, 3);
        EXPECT_EQ((c.winner ? l0 : l1)->child.count, 2);
        EXPECT_EQ(p.chars[0]->state, ELEM_FIXED);
        // Both claims are cleared, the loser's as well, so the next round starts without old
        // links.
        EXPECT_EQ(l0->link_v, nullptr);
        EXPECT_EQ(l1->link_h, nullptr);
    }
}

TEST(RegionLinking, AlignmentChecksOfLinesAndBlocks) {
    attach();
    OwnedSet lines;
    Element* e = line(lines, 0, 100, 99, 139, 1, 40, 10);
    Element* n = line(lines, 400, 100, 499, 139, 1, 40, 10);
    EXPECT_EQ(GyouGyouHVCheck2(e, n, &lines), 1);
    ASSERT_EQ(link_same_gyou_orient_tb(&lines), 0);
    EXPECT_EQ(e->link_h, n);
    Element* tall = line(lines, 200, 50, 219, 300, 2, 20, 10);   // not square: blocks
    Element* square = line(lines, 200, 105, 235, 138, 1, 34, 0); // nearly square, inside: does not
    EXPECT_EQ(GyouGyouHVCheck2(e, n, &lines), 0);                // the tall line is met first
    // Only takes the line out of the list; the element stays alive and is added again below.
    ASSERT_EQ(SubElemset(&lines, tall), 0);
    EXPECT_EQ(GyouGyouHVCheck2(e, n, &lines), 1);
    // Adding it again puts it behind the square line. The check stops at the first line it meets
    // between the two, so the order of the set decides the result, with the same lines on the
    // page.
    ASSERT_EQ(AddElemset(&lines, tall), 0);
    EXPECT_EQ(GyouGyouHVCheck2(e, n, &lines), 1); // the square one now comes first
    ASSERT_EQ(link_same_gyou_orient_tb(&lines), 0);
    EXPECT_EQ(e->link_h, n);
    (void)square;

    OwnedSet blocks;
    Element* b1 = blocks.add(rect(ELEM_DAN, 0, 0, 100, 100, 2));
    Element* b2 = blocks.add(rect(ELEM_DAN, 500, 900, 510, 905, 2));
    Element* b3 = blocks.add(rect(ELEM_DAN, 500, 900, 510, 905, 1));
    b1->size = 40;
    b2->size = 200;
    // Mode 1 accepts these two blocks of one direction although they lie far apart and differ in
    // size by a factor of 5. Mode 2 and mode 0 refuse the same pair, and b3 is refused for its
    // other direction.
    EXPECT_EQ(DanDanHVCheck(b1, b2, 1), 1);
    EXPECT_EQ(DanDanHVCheck(b1, b2, 2), 0);
    EXPECT_EQ(DanDanHVCheck(b1, b3, 1), 0);
    EXPECT_EQ(DanDanHVCheck(b1, b2, 0), 0);
}

// A block of n lines of k characters each, stacked downwards.
Element* block(OwnedSet& blocks, OwnedSet& lines, OwnedSet& chars, uint16_t xs, uint16_t ys, uint16_t xe,
               uint16_t ye, int n, int k, uint16_t size, uint16_t pitch) {
    // Every line and character gets the block's own rectangle, since the tests using this need
    // only the counts of lines and characters together with the block's size, pitch and place.
    Element* b = blocks.add(rect(ELEM_DAN, xs, ys, xe, ye, 2));
    b->size = size;
    b->pitch = pitch;
    b->link_xe = b->link_ye = 4999;
    for (int i = 0; i < n; ++i) {
        Element* l = lines.add(rect(ELEM_GYOU, xs, ys, xe, ye, 1));
        AddElemset(&b->child, l);
        for (int j = 0; j < k; ++j)
            AddElemset(&l->child, chars.add(rect(ELEM_MOJI, xs, ys, xe, ye)));
    }
    return b;
}

TEST(RegionLinking, CharactersAndPiecesAcrossALine) {
    attach();
    OwnedSet lines, chars;
    Element* l = line(lines, 100, 100, 400, 139, 1, 40, 10); // rows 100..139: thickness 39
    struct Case {
        uint16_t ys, ye;
        int fits;
    } const cases[] = {
        {100, 139, 1}, // the line's own rows
        {132, 141, 1}, // small, below the centre, bottom 2 rows off
        {140, 149, 0}, // small, bottom 10 rows off (20 % of 39 is 7.8)
        {60, 69, 0},   // small and high
        {115, 145, 0}, // thick and off the line's rows
    };
    for (const Case& c : cases) {
        // Each candidate starts 20 columns past the line's end, so only its rows differ between
        // the cases.
        const Element* m = chars.add(rect(ELEM_MOJI, 420, c.ys, 440, c.ye));
        EXPECT_EQ(GyouMojiHVCheck(l, m), c.fits) << c.ys << ".." << c.ye;
    }
    // Vertical lines judge the columns and the right edge.
    Element* v = line(lines, 100, 100, 139, 400, 2, 40, 10);
    // The second and the fourth case from above with rows and columns exchanged.
    EXPECT_EQ(GyouMojiHVCheck(v, chars.add(rect(ELEM_MOJI, 132, 420, 141, 440))), 1);
    EXPECT_EQ(GyouMojiHVCheck(v, chars.add(rect(ELEM_MOJI, 60, 420, 69, 440))), 0);

    // Pieces of one line: equal thickness and centred, a thin piece on the far edge, other directions.
    Element* piece = line(lines, 500, 102, 600, 141, 1, 40, 10);
    Element* thin = line(lines, 500, 130, 600, 139, 1, 10, 10);
    // As thick as the line but 30 rows lower, so equal thickness alone is not enough. The thin
    // piece passes because it shares the bottom row 139.
    Element* off = line(lines, 500, 130, 600, 169, 1, 40, 10);
    EXPECT_EQ(GyouGyouHVCheck(l, piece), 1);
    EXPECT_EQ(GyouGyouHVCheck(l, thin), 1);
    EXPECT_EQ(GyouGyouHVCheck(l, off), 0);
    EXPECT_EQ(GyouGyouHVCheck(l, v), 0);
    EXPECT_EQ(GyouGyouHVCheck3(l, piece), 1);
}

TEST(RegionLinking, BlockSizeRatios) {
    attach();
    // The first block has size 100; at a ratio of exactly 1.3 the same-block passes link only when the
    // smaller block is one line of at most two characters.
    struct Case {
        // Size of the second block. The field same holds for link_same_dan and link_same_dan2,
        // near for link_near_dan, which still accepts 130 against 100 but not 131.
        uint16_t second;
        int firstLines, firstChars;
        bool same, near;
    } const cases[] = {
        {129, 3, 5, true, true},  {130, 3, 5, false, true},  {130, 1, 2, true, true},
        {130, 1, 3, false, true}, {131, 1, 2, false, false},
    };
    for (const Case& c : cases) {
        OwnedSet blocks, lines, chars;
        Element* e = block(blocks, lines, chars, 0, 0, 299, 99, c.firstLines, c.firstChars, 100, 20);
        Element* n = block(blocks, lines, chars, 0, 110, 299, 209, 3, 5, c.second, 20);
        link_same_dan(&blocks);
        EXPECT_EQ(e->link_h, c.same ? n : nullptr) << c.second << " " << c.firstLines << "x" << c.firstChars;
        link_same_dan2(&blocks);
        EXPECT_EQ(e->link_h, c.same ? n : nullptr) << c.second << " " << c.firstLines << "x" << c.firstChars;
        link_near_dan(&blocks);
        EXPECT_EQ(e->link_h, c.near ? n : nullptr) << c.second << " " << c.firstLines << "x" << c.firstChars;
        EXPECT_EQ(n->link_v, nullptr);
    }
    // Single lines 1.4 x (pitch + size) apart: only the wider reach of link_same_dan2 links them.
    OwnedSet blocks, lines, chars;
    Element* e = block(blocks, lines, chars, 0, 0, 299, 39, 1, 5, 40, 10);
    // Rows 40 to 109 are white: 70 rows against a pitch plus size of 50.
    Element* n = block(blocks, lines, chars, 0, 110, 299, 149, 1, 5, 40, 10);
    link_same_dan(&blocks);
    EXPECT_EQ(e->link_h, nullptr);
    link_same_dan2(&blocks);
    EXPECT_EQ(e->link_h, n);
}

TEST(RegionLinking, SmallBlocksJoinOnlyWithOneLineBlocks) {
    attach();
    // The second block has three lines both times; the line count of the first alone decides.
    for (int lines1 : {1, 3}) {
        OwnedSet blocks, lines, chars;
        Element* e = block(blocks, lines, chars, 0, 0, 299, 99, lines1, 5, 40, 10);
        Element* n = block(blocks, lines, chars, 0, 105, 299, 204, 3, 5, 40, 10);
        e->dir = n->dir = 1;
        link_small_dan(&blocks);
        EXPECT_EQ(e->link_h, lines1 == 1 ? n : nullptr) << lines1;
    }
}

TEST(RegionLinking, ChainsAndLoopsAreMerged) {
    attach();
    OwnedSet lines, chars;
    Element* a = line(lines, 0, 0, 100, 20, 1, 40, 0);
    Element* b = line(lines, 50, 0, 150, 20, 1, 40, 0);
    Element* c = line(lines, 300, 0, 400, 20, 1, 40, 0);
    for (Element* l : {a, b, c}) {
        // One character for each line, with its parent set, so that the move of children to the
        // surviving line can be seen.
        Element* m = chars.add(rect(ELEM_MOJI, l->xs, 0, l->xs, 0));
        AddElemset(&l->child, m);
        m->parent = l;
    }
    a->link_h = b;
    b->link_h = a; // a closed loop: no head
    unsigned error = 9;
    EXPECT_EQ(extend_same_gyou(&lines, &error), 1);
    EXPECT_EQ(error, 0u);
    ASSERT_EQ(lines.set.count, 2);
    // The loop has no natural start, so the first line in the set survives and takes over the
    // other's character.
    EXPECT_EQ(lines[0], a);
    EXPECT_EQ(a->child.count, 2);
    EXPECT_EQ(a->link_h, nullptr);
    for (uint16_t i = 0; i < a->child.count; ++i)
        EXPECT_EQ(a->child.items[i]->parent, a);
    a->link_h = c;
    EXPECT_EQ(check_same_gyou_tb(&lines, &error), 1);
    // The block pass is run on lines here and merges them the same way: it follows link_h,
    // whatever level the set holds.
    EXPECT_EQ(extend_same_dan(&lines, &error), 1);
    EXPECT_EQ(a->child.count, 3);
}

TEST(RegionLinking, ContactsMergeAlongChains) {
    attach();
    OwnedSet lines, chars;
    Element* e1 = line(lines, 0, 0, 100, 20, 1, 40, 0);
    // Touches e1 in columns 90 to 100 and e3 in 190 to 200, while e1 and e3 do not touch. All
    // three must still end up as one.
    Element* e2 = line(lines, 90, 0, 200, 20, 1, 40, 0);
    Element* e3 = line(lines, 190, 0, 300, 20, 1, 40, 0);
    for (Element* l : {e1, e2, e3}) {
        AddElemset(&l->child, chars.add(rect(ELEM_MOJI, l->xs, 0, l->xs, 0)));
        l->child.items[0]->parent = l;
    }
    unsigned error = 5;
    ASSERT_EQ(check_contact(&lines, &error), 1);
    EXPECT_EQ(error, 0u);
    ASSERT_EQ(resolve_contact(&lines), 0);
    ASSERT_EQ(lines.set.count, 1);
    // The last line of the chain survives here, whereas merging along link_h above kept the first.
    // Pointers to the other lines must not be used after this pass.
    EXPECT_EQ(lines[0], e3);
    EXPECT_EQ(e3->child.count, 3);
    for (uint16_t i = 0; i < 3; ++i)
        EXPECT_EQ(e3->child.items[i]->parent, e3);
    EXPECT_EQ(e3->contact.count, 0);

    // Different directions never merge.
    OwnedSet crossing;
    line(crossing, 0, 0, 100, 20, 1, 40, 0);
    line(crossing, 50, 0, 70, 300, 2, 40, 0);
    EXPECT_EQ(check_contact(&crossing, &error), 0);
    EXPECT_EQ(crossing[0]->contact.count, 0);
}

TEST(RegionLinking, FreeCharactersTouchingOneLineAreAbsorbed) {
    attach();
    Page p;
    // The first box overlaps only the left line; the second overlaps the left line in columns 290
    // to 300 and the right one in 310 to 320.
    p.add({{90, 100, 129, 139}, {290, 100, 320, 139}});
    Element* left = line(p.lines, 100, 100, 300, 139, 1, 40, 10);
    Element* right = line(p.lines, 310, 100, 500, 139, 1, 40, 10);
    ASSERT_EQ(assume_between_contact(&p.chars, &p.lines), 0);
    ASSERT_EQ(resolve_between_contact(&p.chars, &p.lines), 0);
    EXPECT_EQ(p.chars[0]->parent, left);
    EXPECT_EQ(p.chars[0]->state, ELEM_FIXED);
    EXPECT_EQ(p.chars[1]->state, ELEM_FREE); // touches both lines
    EXPECT_EQ(right->child.count, 0);
    // The contact and owner lists serve only between the two passes and are empty again
    // afterwards, also for the character that was not absorbed.
    EXPECT_EQ(left->contact.count + right->contact.count + p.chars[1]->owner.count, 0);
}

TEST(RegionLinking, OverlappingMembersAreFused) {
    attach();
    Page p;
    // Boxes 0 and 1 overlap in columns 25 to 30 and fuse to 10..40; box 3 lies wholly inside box
    // 2, which keeps 50..70.
    p.add({{10, 0, 30, 39}, {25, 0, 40, 39}, {50, 0, 70, 39}, {60, 0, 65, 39}});
    Element* l = line(p.lines, 10, 0, 70, 39, 1, 40, 0);
    // Added out of reading order on purpose: the pass must sort the members by position before
    // neighbours can be compared.
    for (int i : {2, 0, 3, 1})
        AddElemset(&l->child, p.chars[i]);
    ASSERT_EQ(integrate_by_upper(&p.chars, &p.lines), 0);
    ASSERT_EQ(p.chars.set.count, 2);
    ASSERT_EQ(l->child.count, 2);
    EXPECT_EQ(l->child.items[0]->xs, 10);
    EXPECT_EQ(l->child.items[0]->xe, 40);
    EXPECT_EQ(l->child.items[1]->xs, 50);
    EXPECT_EQ(l->child.items[1]->xe, 70);
    // A fused character's base must move to the survivor, or it would point to a character that
    // has left the set.
    for (uint16_t i = 0; i < p.bases.set.count; ++i) {
        const Element* holder = p.bases[i]->parent;
        EXPECT_TRUE(holder == l->child.items[0] || holder == l->child.items[1]) << i;
    }
}

TEST(RegionLinking, BlocksAreCutAtRules) {
    attach();
    struct Case {
        // Right edge of the block and of its lower line. The rule starts at column 300: reaching
        // 10 columns past that, to 310, leads to a cut, 309 does not. A block of one line stays
        // whole even at 400, having nothing to divide.
        uint16_t secondXe;
        int lines;
        int blocks;
    } const cases[] = {{310, 2, 2}, {309, 2, 1}, {400, 1, 1}};
    for (const Case& c : cases) {
        OwnedSet blocks, lines, separators;
        separators.add(rect(ELEM_RULE_V, 300, 0, 302, 500, 0, ELEM_FIXED));
        separators.add(rect(ELEM_FRAME | 15, 0, 0, 1000, 1000, 0, ELEM_FIXED)); // the block lies inside
        Element* b = blocks.add(rect(ELEM_DAN, 100, 100, c.secondXe, 200, 2));
        Element* first = lines.add(rect(ELEM_GYOU, 100, 160, c.secondXe, 200, 1));
        AddElemset(&b->child, first);
        first->parent = b;
        Element* second = nullptr;
        if (c.lines == 2) {
            second = lines.add(rect(ELEM_GYOU, 100, 100, 289, 140, 1)); // first in reading order
            AddElemset(&b->child, second);
            second->parent = b;
        }
        ASSERT_EQ(divide_by_contact(nullptr, &blocks, &separators), 0);
        ASSERT_EQ(blocks.set.count, c.blocks) << c.secondXe;
        if (c.blocks == 2) {
            EXPECT_EQ(b->child.count, 1);
            // The line crossing the rule stays in the old block, and the line ending before it
            // moves to a new one, whose right edge 289 comes from that line alone.
            EXPECT_EQ(b->child.items[0], first);
            EXPECT_EQ(second->parent, blocks[1]);
            EXPECT_EQ(blocks[1]->xe, 289);
            EXPECT_EQ(blocks[1]->flag, 0);
        }
    }
}

TEST(RegionLinking, LinesBecomeBlocksAndCharactersBecomeLines) {
    attach();
    for (int width : {9, 10}) {
        OwnedSet lines, blocks;
        Element* l = lines.add(rect(ELEM_GYOU, 0, 0, uint16_t(width - 1), 8, 1));
        ASSERT_EQ(gyou2dan(&lines, &blocks, 0), 0);
        ASSERT_EQ(blocks.set.count, width == 10 ? 1 : 0);
        EXPECT_EQ(l->state, ELEM_FIXED);
        EXPECT_EQ(l->parent, width == 10 ? blocks[0] : nullptr);
        if (width == 10) {
            EXPECT_EQ(blocks[0]->dir, 2);
        }
    }
    // With only assumed lines the default direction decides.
    for (int choice : {0, 2, 5}) {
        Page p;
        p.add({{10, 10, 49, 49}, {100, 10, 139, 49}});
        line(p.lines, 500, 500, 600, 540, 1, 40, 0)->state = ELEM_ASSUMED;
        const int rc = moji2gyou_tb(&p.chars, &p.lines, choice);
        EXPECT_EQ(rc, choice == 5 ? 14 : 0);
        EXPECT_EQ(p.chars[0]->state, choice == 2 ? ELEM_FIXED : ELEM_FREE) << choice;
        if (choice == 2) {
            EXPECT_EQ(p.lines.set.count, 3);
            EXPECT_EQ(p.chars[1]->parent->dir, 2);
        }
    }
    Page p;
    p.add({{10, 10, 49, 49}});
    // This line is not merely assumed, so its vertical direction is taken over by the character's
    // new line.
    line(p.lines, 500, 500, 540, 600, 2, 40, 0);
    ASSERT_EQ(moji2gyou(&p.chars, &p.lines), 0);
    EXPECT_EQ(p.chars[0]->dir, 2);
    EXPECT_EQ(p.chars[0]->parent, p.lines[1]);
}

// A bit image of w x h with one horizontal line at row y.
std::vector<uint8_t> lineImage(uint32_t w, uint32_t h, uint32_t y) {
    // Rows are padded to whole bytes, and the leftmost pixel is the highest bit of its byte.
    const size_t row = (w + 7) / 8;
    std::vector<uint8_t> image(row * h, 0);
    for (uint32_t x = 0; x < w; ++x)
        image[y * row + x / 8] |= uint8_t(0x80 >> (x % 8));
    return image;
}

TEST(RegionLinking, SlantedImages) {
    const uint32_t w = 200, h = 150;
    const auto image = lineImage(w, h, 100);
    uint8_t* out = nullptr;
    uint16_t rows = 0;
    ASSERT_EQ(SlantImageCal(image.data(), w, h, &out, &rows, 1, 0.0), 0);
    ASSERT_EQ(rows, h);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), out));

    for (double slope : {0.1, -0.1}) {
        ASSERT_EQ(SlantImageCal(image.data(), w, h, &out, &rows, 1, slope), 0);
        const double sn = std::fabs(slope) / std::sqrt(slope * slope + 1),
                     cs = 1 / std::sqrt(slope * slope + 1);
        // At a slope of 0.1 this is 200 x 0.0995 + 150 x 0.9950 = 169.2, cut to 169 rows.
        EXPECT_EQ(rows, uint16_t(w * sn + h * cs));
        int set = 0;
        const size_t row = (w + 7) / 8;
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < row * 8; ++x) {
                if (!((out[y * row + x / 8] >> (7 - x % 8)) & 1)) continue;
                ++set;
                // Turning back by the slope puts the pixel on the source line.
                const double back = slope >= 0 ? x * sn + y * cs : -double(x) * sn + y * cs;
                EXPECT_LE(std::fabs(back - 100), 1.0) << slope << " at " << x << "," << y;
            }
        // The loop above would also accept an empty image; more than 180 set pixels show that the
        // line of 200 came through.
        EXPECT_GT(set, int(w) * 9 / 10) << slope;
    }

    // More than 65,535 rows are refused and the old image stays.
    const auto wide = lineImage(100000, 1, 0);
    uint8_t* kept = out;
    // The turned image would need about 100000 x 0.707 = 70711 rows, more than the 16-bit row
    // count can hold.
    EXPECT_EQ(SlantImageCal(wide.data(), 100000, 1, &out, &rows, 1, 1.0), 1);
    EXPECT_EQ(out, kept);
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(SlantImageCal(image.data(), w, h, &out, &rows, 1, 0.0), 1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(out, kept);
    // The perpendicular mode turns a steep slope into a shallow one.
    ASSERT_EQ(SlantImageCal(image.data(), w, h, &out, &rows, 0, -10.0), 0);
    // A slope of -10 becomes 0.1, so the height is the same 169 rows as above.
    EXPECT_EQ(rows, uint16_t(w * (0.1 / std::sqrt(1.01)) + h * (1 / std::sqrt(1.01))));
    GR_FREE(out);
}

// The passes in the order of a page's tree extraction, over two columns of lines.
struct Extraction {
    Page p;
    OwnedSet separators;
    Extraction() {
        for (int column = 0; column < 2; ++column)
            for (int row = 0; row < 3; ++row) {
                // Each line has a small box that the gap of 5 still lets link and a pair
                // overlapping by 5 columns that must be fused. The left column ends at column 417
                // and the right one starts at 700, on either side of the rule added below.
                LineSpec s;
                s.x = 100 + column * 600;
                s.y = 100 + row * 60;
                s.count = 8;
                s.gap = 5;
                s.small = {3};
                s.overlapping = {6};
                p.add(layOut(s));
            }
        separators.add(rect(ELEM_RULE_V, 640, 50, 642, 400, 0, ELEM_FIXED));
    }
    int contactCleanup(Elemset* set) {
        unsigned error = 0;
        // Merging enlarges a rectangle, which can bring it into contact with another, so the
        // rectangles are renewed and the check repeated until it finds nothing. It also returns 0
        // when it fails, and error then tells the two apart.
        while (check_contact(set, &error)) {
            if (int rc = resolve_contact(set)) return rc;
            AreaElemset(set);
        }
        return int(error);
    }
    int run() {
        int rc = p.hypotheses(300);
        if (!rc) rc = contactCleanup(&p.lines);
        if (!rc) rc = assume_between_contact(&p.chars, &p.lines);
        if (!rc) rc = resolve_between_contact(&p.chars, &p.lines);
        if (!rc) rc = integrate_by_upper(&p.chars, &p.lines);
        // Lines grow by taking in characters and then by joining each other; either can bring new
        // neighbours within reach. The rounds stop when neither step joined anything, at a
        // failure, or after eight.
        for (int round = 0; !rc && round < 8; ++round) {
            // The joins of the round before changed the lines, so rectangles, features and link
            // areas are renewed before new links are searched. The same is done again before lines
            // are linked to lines.
            AreaElemset(&p.lines);
            FeatureElemset(&p.chars);
            FeatureElemset(&p.lines);
            LinkAreaElemset(nullptr, &p.lines);
            unsigned error = 0;
            rc = link_moji2gyou(&p.chars, &p.lines);
            const int s = rc ? 0 : extend_moji2gyou(&p.chars, &p.lines, &error);
            if (!rc) rc = int(error);
            AreaElemset(&p.lines);
            if (!rc) rc = assume_between_contact(&p.chars, &p.lines);
            if (!rc) rc = resolve_between_contact(&p.chars, &p.lines);
            AreaElemset(&p.lines);
            if (!rc) rc = integrate_by_upper(&p.chars, &p.lines);
            AreaElemset(&p.lines);
            FeatureElemset(&p.lines);
            LinkAreaElemset(nullptr, &p.lines);
            if (!rc) rc = link_same_gyou(&p.lines);
            const int u = rc ? 0 : extend_same_gyou(&p.lines, &error);
            if (!rc) rc = int(error);
            if (!rc) rc = contactCleanup(&p.lines);
            if (s + u == 0) break;
        }
        // Characters still free after the rounds get lines of their own here, so that the block
        // passes see them.
        if (!rc) rc = moji2gyou(&p.chars, &p.lines);
        AreaElemset(&p.lines);
        FeatureElemset(&p.lines);
        LinkAreaElemset(nullptr, &p.lines);
        if (!rc) rc = gyou2dan(&p.lines, &p.blocks, 300);
        AreaElemset(&p.blocks);
        FeatureElemset(&p.blocks);
        LinkAreaElemset(nullptr, &p.blocks);
        unsigned error = 0;
        if (!rc) link_same_dan(&p.blocks);
        if (!rc) extend_same_dan(&p.blocks, &error), rc = int(error);
        AreaElemset(&p.blocks);
        if (!rc) rc = contactCleanup(&p.blocks);
        // Cutting comes after the blocks have been joined and cleaned of contacts, because those
        // joins may reach over a rule. Fusing and sorting then work on the final blocks.
        if (!rc) rc = divide_by_contact(nullptr, &p.blocks, &separators);
        if (!rc) rc = integrate_by_upper(&p.lines, &p.blocks);
        if (!rc) rc = integrate_by_upper(&p.chars, &p.lines);
        if (!rc) rc = sort_dan(&p.blocks);
        return rc;
    }
};

// Compares addresses and never reads through e, so it can be asked about an element that may
// already be gone.
bool holds(const Elemset& set, const Element* e) {
    for (uint16_t i = 0; i < set.count; ++i)
        if (set.items[i] == e) return true;
    return false;
}

// Every parent is a live element of the level above that lists the child.
void expectParentsHold(const Extraction& x) {
    for (uint16_t i = 0; i < x.p.chars.set.count; ++i) {
        const Element* c = x.p.chars.set.items[i];
        if (!c->parent) continue;
        // Has to stop this function on failure, because the next line reads the parent's child
        // list and a parent outside the set may no longer exist.
        ASSERT_TRUE(holds(x.p.lines.set, c->parent)) << "character " << i;
        EXPECT_TRUE(holds(c->parent->child, c));
    }
    for (uint16_t i = 0; i < x.p.lines.set.count; ++i) {
        const Element* l = x.p.lines.set.items[i];
        if (!l->parent) continue;
        ASSERT_TRUE(holds(x.p.blocks.set, l->parent)) << "line " << i;
        EXPECT_TRUE(holds(l->parent->child, l));
    }
}

TEST(RegionLinking, ExtractionOfTwoColumns) {
    attach();
    Extraction x;
    ASSERT_EQ(x.run(), 0);
    EXPECT_EQ(x.p.lines.set.count, 6);
    ASSERT_EQ(x.p.blocks.set.count, 2);
    // Block 0 is the left column: the sort at the end of the run puts the blocks in order.
    EXPECT_EQ(x.p.blocks[0]->xs, 100);
    EXPECT_EQ(x.p.blocks[0]->child.count, 3);
    EXPECT_EQ(x.p.blocks[0]->dir, 1);
    for (uint16_t i = 0; i < x.p.chars.set.count; ++i)
        EXPECT_EQ(x.p.chars[i]->state, ELEM_FIXED);
    expectParentsHold(x);
}

TEST(RegionLinking, FailedAllocationsInEveryPass) {
    attach();
    Extraction* x = nullptr;
    const int runs = sweepAllocationFailures(
        [&] {
            // Every run needs a fresh tree, since a failed one leaves it half built. Deleting the
            // null pointer of the first call does nothing.
            delete x;
            x = new Extraction();
        },
        [&] { return x->run(); },
        [&](int rc, int k) {
            // A code of 0 or more must be exactly 1, the passes' code for a failed allocation.
            if (rc >= 0) {
                EXPECT_EQ(rc, 1) << k;
            }
            // A pass may give up half way, but no character or line may be left pointing to a
            // parent that is gone or does not list it.
            expectParentsHold(*x);
        });
    EXPECT_GT(runs, 50);
    delete x;
}

} // namespace
