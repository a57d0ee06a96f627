/*
 * Checks how page segmentation results become a bounded list of region records, and how that list
 * is then merged, ordered and cleared of duplicates. Records are made in two ways: AllResultNew
 * takes the element sets held by Page, while AllResult takes text lines, areas and rules. Each
 * test hands the call a List and compares kinds, attributes and rectangles by position, so the
 * order of the records matters. Tests that create elements call attach first, because the element
 * counter lives in the thread record.
 */
#include "RegionsTestUtil.h"

#include "lineexe/LineRecords.h"
#include "regions/ryouiki/RegionResults.h"

using namespace regions_test;

namespace {

// The inner list borrows the vector's storage, so the vector must not be resized after
// construction. The destructor releases the children of every record, even past the count, so each
// pointer must be null or owned by this list.
struct List {
    std::vector<RyouikiResult> records;
    RyouikiList list{};
    explicit List(int capacity) : records(size_t(capacity) + 1) {
        list.records = records.data();
        list.capacity = int16_t(capacity);
        records[size_t(capacity)].kind = 77; // a guard just past the room
    }
    ~List() {
        for (auto& r : records)
            GR_FREE(r.children);
        EXPECT_EQ(records.back().kind, 77) << "written past the room";
    }
    const RyouikiResult& operator[](int i) const { return records[size_t(i)]; }
    // There is no bounds check: one record too many lands on the guard and replaces its 77, which
    // the destructor reports.
    void add(int kind, uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye) {
        RyouikiResult& r = records[size_t(list.count++)];
        r = RyouikiResult{int16_t(kind), xs, ys, xe, ye, 0, 15, 0, nullptr};
    }
};

struct Rect {
    uint16_t xs, ys, xe, ye;
    bool operator==(const Rect& o) const { return xs == o.xs && ys == o.ys && xe == o.xe && ye == o.ye; }
};

Rect rectOf(const RyouikiResult& r) {
    return {r.xs, r.ys, r.xe, r.ye};
}

std::vector<Rect> textRects(const List& l) {
    std::vector<Rect> out;
    for (int i = 0; i < l.list.count; ++i)
        if (l[i].kind == RYOU_TEXT) out.push_back(rectOf(l[i]));
    return out;
}

// Lets a failed comparison print the coordinates of a rectangle.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.xs << "," << r.ys << "," << r.xe << "," << r.ye << ")";
}

// The element sets of one segmented page: one of each non-text kind and two text blocks.
struct Page {
    // The sets own their elements; a line or character is also linked into its parent's child set,
    // which shares the same pointer.
    OwnedSet chars, lines, texts, figures, tables, ruled, frames, under;
    Page() {
        figures.add(rect(ELEM_FIGURE, 1, 1, 2, 2));
        tables.add(rect(ELEM_TABLE, 3, 3, 4, 4));
        under.add(rect(ELEM_UNDERLINE, 5, 5, 6, 5));
        ruled.add(rect(ELEM_RULE_H, 7, 7, 90, 8));
        ruled.add(rect(ELEM_RULE_V, 9, 9, 10, 90));
        // The side bits are or-ed into the kind; the 9 is expected back as attr2 of the frame
        // record.
        frames.add(rect(ELEM_FRAME | 9, 11, 11, 50, 50));
        Element* block = texts.add(rect(ELEM_DAN, 100, 100, 300, 200, 2));
        for (uint16_t x : {100, 200}) {
            Element* line = lines.add(rect(ELEM_GYOU, x, 100, uint16_t(x + 99), 200, 2));
            AddElemset(&block->child, line);
            AddElemset(&line->child, chars.add(rect(ELEM_MOJI, x, 100, uint16_t(x + 40), 140)));
        }
        texts.add(rect(ELEM_HANDWRITTEN, 400, 400, 500, 500, 1));
    }
    int build(List& l, int withChildren, const RegionMark* marks = nullptr, int markCount = 0) {
        return AllResultNew(&l.list, 0, &texts, &figures, &tables, &ruled, &frames, &under, marks, markCount,
                            withChildren);
    }
};

TEST(RegionResults, ElementSetsBecomeRecords) {
    attach();
    Page page;
    List l(16);
    ASSERT_EQ(page.build(l, 1), 0);
    struct Expected {
        // Records follow the order figure, table, underline, rules, frame, texts, not that of the
        // arguments. An underline and a horizontal rule both become kind 4 and differ in attr2,
        // 255 against 15. Text direction 2 comes out as attr1 1, and direction 1 as 0.
        int kind, attr1, attr2;
    } const expected[] = {{2, 255, 255}, {1, 255, 255}, {4, 255, 255}, {4, 255, 15},
                          {5, 255, 15},  {3, 255, 9},   {0, 1, 255},   {6, 0, 255}};
    ASSERT_EQ(l.list.count, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(l[i].kind, expected[i].kind) << i;
        EXPECT_EQ(l[i].attr1, expected[i].attr1) << i;
        EXPECT_EQ(l[i].attr2, expected[i].attr2) << i;
    }
    ASSERT_EQ(l[6].childCount, 2u);
    EXPECT_EQ(l[6].children[1].xs, 200);
    EXPECT_EQ(l[6].children[1].vertical, 1);
    // The hand-written block has no lines linked to it, so it gets no child array even though
    // children were asked for.
    EXPECT_EQ(l[7].children, nullptr);

    // Without children; a hand-written mark around a character turns the block into kind 6, one
    // whose flag is 1 does not.
    for (uint16_t flag : {0, 1}) {
        List plain(16);
        // The mark from 90 to 150 encloses the first character, 100 to 140, but not the second,
        // which starts at x 200.
        const RegionMark mark{0, flag, 90, 90, 150, 150};
        ASSERT_EQ(page.build(plain, 0, &mark, 1), 0);
        EXPECT_EQ(plain[6].kind, flag == 1 ? 0 : 6);
        EXPECT_EQ(plain[6].children, nullptr);
    }

    // A full list drops the records past its room.
    List small(5);
    // Running out of room is not an error: the call still returns 0, and the guard shows that
    // nothing was written beyond it.
    ASSERT_EQ(page.build(small, 1), 0);
    EXPECT_EQ(small.list.count, 5);

    // All sets empty: nothing is written.
    Elemset empty{0, nullptr};
    List none(4);
    // Starting from 2 tells an untouched count from one reset to 0.
    none.list.count = 2;
    EXPECT_EQ(AllResultNew(&none.list, 0, &empty, &empty, &empty, &empty, &empty, &empty, nullptr, 0, 1), 0);
    EXPECT_EQ(none.list.count, 2);
}

TEST(RegionResults, FailedChildArraysAreAllReleased) {
    attach();
    Page page;
    page.texts.add(rect(ELEM_DAN, 600, 600, 700, 700, 2));
    // The new block shares a line with the first one, so two blocks need a child array.
    AddElemset(&page.texts[2]->child, page.lines[0]);
    // Whichever child array fails, the ones made before it are released and no record keeps one.
    List* l = nullptr;
    const int runs = sweepAllocationFailures(
        [&] {
            delete l;
            // Each run needs a fresh list, made in the setup so that its own allocations are not
            // counted.
            l = new List(16);
        },
        [&] { return page.build(*l, 1); },
        [&](int rc, int k) {
            // A negative code marks the last run, where no allocation failed; its records rightly
            // hold children, which the final delete releases.
            if (rc < 0) return;
            EXPECT_EQ(rc, 1) << k;
            for (int i = 0; i < l->list.count; ++i) {
                EXPECT_EQ((*l)[i].children, nullptr) << k << ": record " << i;
                EXPECT_EQ((*l)[i].childCount, 0u) << k << ": record " << i;
            }
        });
    // One array for each of the two blocks with lines; the hand-written block allocates none.
    EXPECT_EQ(runs, 2);
    delete l;
}

// All other fields stay zero, so a block number seen later was written by the tested call.
TEXT_LINE line(int16_t l, int16_t t, int16_t r, int16_t b) {
    TEXT_LINE x{};
    x.left = l;
    x.top = t;
    x.right = r;
    x.bottom = b;
    return x;
}

TEST(RegionResults, TextRegionsAreCutByAreas) {
    // One block of three horizontal lines.
    struct Case {
        const char* name;
        int entry;
        AreaRec area;
        std::vector<Rect> texts;
    } const cases[] = {
        {"a figure between two lines cuts",
         AREA_FIGURES,
         {150, 35, 250, 38, 2, 0},
         {{10, 10, 200, 30}, {10, 40, 200, 90}}},
        {"a frame around all lines does not", AREA_FRAMES, {0, 0, 300, 100, 3, 15}, {{10, 10, 200, 90}}},
        {"a frame across the lines does",
         AREA_FRAMES,
         {0, 35, 300, 100, 3, 15},
         {{10, 10, 200, 30}, {10, 40, 200, 90}}},
        {"a table far away does not", AREA_TABLES, {500, 500, 600, 600, 0, 0}, {{10, 10, 200, 90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gap between the first two lines runs from y 31 to 39. The figure at 35 to 38 falls
        // into it, and the crossing frame starts there, leaving the first line outside. Either way
        // the first line stands alone and the other two join into 10,40,200,90.
        TEXT_LINE lines[] = {line(10, 10, 200, 30), line(10, 40, 200, 60), line(10, 70, 200, 90)};
        int16_t perBlock[] = {3};
        const DanLayout layout{0, 1, perBlock, 0};
        AreaSet areas{};
        for (int i = 0; i < 5; ++i)
            areas.entry[i].code = int16_t(i);
        AreaRec a = c.area;
        areas.entry[c.entry].count = 1;
        areas.entry[c.entry].areas = &a;
        KeisenList keisen{0, nullptr};
        List l(16);
        ASSERT_EQ(AllResult(&l.list, lines, &layout, &areas, 1, &keisen, nullptr, 0), 0);
        EXPECT_EQ(textRects(l), c.texts);
        // The number is that of the block, not of the piece: all three lines keep 1 even where the
        // block was cut.
        for (const TEXT_LINE& x : lines)
            EXPECT_EQ(x.number, 1);
    }
}

TEST(RegionResults, DirectionsAndMissingLines) {
    AreaRec figure{0, 500, 10, 510, 2, 0}, table{0, 10, 10, 20, 0, 0};
    AreaSet areas{};
    for (int i = 0; i < 5; ++i)
        areas.entry[i].code = int16_t(i);
    areas.entry[AREA_FIGURES] = {2, 1, &figure};
    areas.entry[AREA_TABLES] = {0, 1, &table};
    AreaRec rule{300, 0, 302, 900, 5, 0};
    KeisenList keisen{1, &rule};
    const LB underline{1, 20, 700, 80, 701, 0, 0};
    {
        List l(8);
        // Null lines and layout are accepted. The figure at top 500 stays ahead of the table at
        // top 10, which shows that nothing was sorted.
        ASSERT_EQ(AllResult(&l.list, nullptr, nullptr, &areas, 1, &keisen, &underline, 1), 0);
        ASSERT_EQ(l.list.count, 4);
        const int kinds[] = {2, 1, 4, 5}; // unsorted without lines
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(l[i].kind, kinds[i]);
        EXPECT_EQ(l[3].attr2, 15);
        EXPECT_EQ(l[2].attr2, 255);
    }
    struct Case {
        int direction;
        int attr1;
        bool sortedByTop;
    } const cases[] = {{0, 0, true}, {1, 0, true}, {3, 3, false}};
    // The tops are rule 0, table 10, text 300 and figure 500, so sorting by top puts the rule
    // first and the text at index 2. Direction 3 gives another order, with the figure first and
    // the text last.
    for (const Case& c : cases) {
        TEXT_LINE lines[] = {line(400, 300, 500, 320)};
        int16_t perBlock[] = {1};
        const DanLayout layout{0, 1, perBlock, 0};
        List l(8);
        ASSERT_EQ(AllResult(&l.list, lines, &layout, &areas, c.direction, &keisen, nullptr, 0), 0);
        ASSERT_EQ(l.list.count, 4);
        EXPECT_EQ(l[c.sortedByTop ? 2 : 3].kind, RYOU_TEXT) << c.direction;
        EXPECT_EQ(l[c.sortedByTop ? 2 : 3].attr1, c.attr1) << c.direction;
        EXPECT_EQ(l[0].kind, c.sortedByTop ? RYOU_LINE_V : RYOU_FIGURE) << c.direction;
    }
}

TEST(RegionResults, LinesOfALaterBlockCutAndGetTheirNumbers) {
    // Block 1: two lines far apart; block 2's line lies between them.
    TEXT_LINE lines[] = {line(10, 10, 200, 30), line(10, 100, 200, 120), line(50, 60, 150, 70)};
    // The counts split the flat line array: the first two lines belong to block 1, the third to
    // block 2.
    int16_t perBlock[] = {2, 1};
    List l(8);
    DanResult(0, lines, 2, perBlock, &l.list, 0, 0);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[1].number, 1);
    EXPECT_EQ(lines[2].number, 2);
    EXPECT_EQ(textRects(l), (std::vector<Rect>{{10, 10, 200, 30}, {10, 100, 200, 120}, {50, 60, 150, 70}}));
}

TEST(RegionResults, TidyingTheList) {
    {
        List l(8);
        for (int i = 0; i < 3; ++i)
            l.add(RYOU_TEXT, 5, 5, 50, 50);
        l.add(RYOU_FIGURE, 1, 1, 2, 2);
        // Three equal text records shrink to one, and the figure moves down to index 1.
        ResultChk(&l.list);
        ASSERT_EQ(l.list.count, 2);
        EXPECT_EQ(l[1].kind, RYOU_FIGURE);
    }
    {
        List l(8);
        l.add(RYOU_TEXT, 0, 0, 10, 10); // before first: left alone
        l.add(RYOU_TEXT, 10, 30, 30, 40);
        l.add(RYOU_FIGURE, 0, 0, 500, 500);
        l.add(RYOU_TEXT, 25, 40, 40, 60); // touches the first text at or after first
        l.add(RYOU_TEXT, 50, 100, 70, 120);
        l.add(RYOU_TEXT, 60, 105, 65, 110);
        // The second and fourth records share the edge y 40 and overlap in x from 25 to 30, so
        // they join into 10,30,40,60 at the earlier position. The last text lies inside the one
        // before it and is absorbed. The figure covers them all but takes no part.
        RyouInteg(&l.list, 1);
        ASSERT_EQ(l.list.count, 4);
        EXPECT_EQ(rectOf(l[0]), (Rect{0, 0, 10, 10}));
        EXPECT_EQ(rectOf(l[1]), (Rect{10, 30, 40, 60}));
        EXPECT_EQ(l[2].kind, RYOU_FIGURE);
        EXPECT_EQ(rectOf(l[3]), (Rect{50, 100, 70, 120}));
    }
    struct Case {
        uint16_t laterTop;
        bool exchanged;
    } const cases[] = {{100, true}, {189, true}, {190, false}};
    // The left record comes second and moves ahead only if its top is near enough: with 45 passed,
    // a difference of 89 still exchanges and 90 does not.
    for (const Case& c : cases) {
        List l(4);
        l.add(RYOU_TEXT, 500, 100, 600, 150);
        l.add(RYOU_TEXT, 100, c.laterTop, 200, uint16_t(c.laterTop + 50));
        AreaRigLeftChange(&l.list, 45, 0);
        EXPECT_EQ(l[0].xs, c.exchanged ? 100 : 500) << c.laterTop;
    }
    // With the last argument 1, the upper record moves ahead; the left edges are only 20 apart.
    List v(4);
    v.add(RYOU_TEXT, 500, 300, 600, 400);
    v.add(RYOU_TEXT, 480, 100, 520, 200);
    AreaRigLeftChange(&v.list, 45, 1);
    EXPECT_EQ(v[0].ys, 100);
}

TEST(RegionResults, SmallListFunctions) {
    const AreaRec frames[] = {{1, 2, 3, 4, 3, 0x10A}, {5, 6, 7, 8, 3, 1}};
    List l(1);
    // The room for one record drops the second frame, and only the low byte of 0x10A reaches
    // attr2.
    WakuResult(frames, 2, &l.list);
    ASSERT_EQ(l.list.count, 1);
    EXPECT_EQ(l[0].attr2, 0x0A);

    uint16_t rects[] = {100, 0, 200, 100, 0, 50, 90, 60, 300, 0, 400, 100};
    // Each rectangle takes four values, so 0, 4 and 8 index the left edges. The first two, with
    // tops 50 apart, change places; the third is already in order.
    LineRigLeftChange(rects, 3, 100);
    EXPECT_EQ(rects[0], 0);
    EXPECT_EQ(rects[4], 100);
    EXPECT_EQ(rects[8], 300);
}

} // namespace
