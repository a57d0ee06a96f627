// Large areas examined in the page image and sorted into tables, frames and figures: side masks,
// the projection table test, and frames told from figures by the text lines inside them.
#include "RegionsTestUtil.h"

#include "glyphread/Memory.h"
#include "lineexe/LineRecords.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/TableLayout.h"
#include "regions/ryouiki/FrameFigure.h"
#include "regions/ryouiki/RuledAreas.h"
#include "regions/ryouiki/Separation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv::pagegen;

namespace {

LB box(int xs, int ys, int xe, int ye) {
    LB l{};
    l.xs = uint16_t(xs);
    l.ys = uint16_t(ys);
    l.xe = uint16_t(xe);
    l.ye = uint16_t(ye);
    return l;
}

AreaRec areaOf(const LB& l, uint16_t tag, uint16_t attr = 0) {
    return AreaRec{l.xs, l.ys, l.xe, l.ye, tag, attr};
}

void release(AreaSet& s) {
    for (AreaEntry& e : s.entry)
        GR_FREE(e.areas);
    s = AreaSet{};
}

// Sides of the generator (top 1, right 2, bottom 4, left 8) against the engine's mask (left 1,
// right 2, top 4, bottom 8).
TEST(RegionsRuledAreas, SideMasks) {
    struct Case {
        int sides, mask;
    } cases[] = {
        {kSidesAll, 15}, {kSideTop | kSideRight | kSideLeft, 7}, {kSideTop | kSideRight | kSideBottom, 14},
        {kSideTop, 4},   {kSideBottom | kSideLeft, 9},           {0, 0},
    };
    for (const Case& c : cases) {
        BitCanvas page(640, 480);
        drawBox(page, 37, 20, 600, 450, c.sides, 3);
        // A little text inside stays below the rules' weight.
        for (int x = 100; x < 400; x += 20)
            drawRule(page, x, 200, x + 10, 215);
        int error = -1;
        EXPECT_EQ(Get_frame(page.bits.data(), page.width, 0, 37, 20, 600, 450, &error), c.mask) << c.sides;
        EXPECT_EQ(error, 0);
    }
    BitCanvas page(64, 64);
    glyphread::memctl::failNthAllocation(1);
    int error = 0;
    EXPECT_EQ(Get_frame(page.bits.data(), 64, 0, 0, 0, 63, 63, &error), 0);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(error, 1);
}

struct Keisen2 {
    int error = -1;
    std::vector<AreaRec> tables, undecided;
    std::vector<LB> rects;
};

Keisen2 keisen2(BitCanvas& page, std::vector<LB> rects, std::vector<AreaRec> large, int dpi) {
    glyphread::modules::bindLinkedModules();
    Keisen2 out;
    AreaSet set{};
    img_keisen2(large.data(), int(large.size()), page.bits.data(), page.width, &set, &out.error, rects.data(),
                int(rects.size()), page.height, dpi, 40, 1);
    const AreaEntry& t = set.entry[AREA_TABLES];
    const AreaEntry& u = set.entry[AREA_UNDECIDED];
    if (t.areas) out.tables.assign(t.areas, t.areas + t.count);
    if (u.areas) out.undecided.assign(u.areas, u.areas + u.count);
    out.rects = rects;
    release(set);
    return out;
}

// A ruled table is a table; an area holding one rule, or two rules 3 rows apart at 300 dpi (one
// peak once merged), is not, and stays undecided with its component taken out of the text.
TEST(RegionsRuledAreas, ProjectionTableTest) {
    const int dpi = 300;
    TableLayout t;
    t.dpi = dpi;
    t.marginMm = 3;
    t.colWidthsMm = {22, 22, 22};
    t.rowHeightsMm = {9, 9, 9};
    t.text = true;
    const TablePage table = renderTable(t);
    BitCanvas page(2400, 1600);
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < table.width; ++x)
            if (table.black(x, y)) page.set(100 + x, 100 + y);
    const LB tableBox =
        box(100 + table.outer[0], 100 + table.outer[1], 100 + table.outer[2], 100 + table.outer[3]);
    // Narrow characters (runs of 12 pixels) under one rule, and under two one-pixel rules 3 rows apart.
    auto text = [&](int y) {
        for (int r = 0; r < 6; ++r)
            for (int x = 1250; x < 2150; x += 24)
                drawRule(page, x, y + r * 60, x + 11, y + r * 60 + 29);
    };
    drawRule(page, 1200, 100, 2200, 102);
    text(180);
    drawRule(page, 1200, 800, 2200, 800);
    drawRule(page, 1200, 803, 2200, 803);
    text(880);
    const std::vector<LB> rects{tableBox, box(1200, 100, 2200, 600), box(1200, 800, 2200, 1300)};
    const Keisen2 k =
        keisen2(page, rects, {areaOf(rects[0], 0), areaOf(rects[1], 1), areaOf(rects[2], 2)}, dpi);
    EXPECT_EQ(k.error, 0);
    ASSERT_EQ(k.tables.size(), 1u);
    EXPECT_EQ(k.tables[0].tag, 0);
    EXPECT_EQ(k.tables[0].attr & 0xFF, 15) << "a table ruled on all sides";
    ASSERT_EQ(k.undecided.size(), 2u);
    EXPECT_EQ(k.undecided[0].tag, 1);
    EXPECT_EQ(k.undecided[1].tag, 2);
    for (const LB& r : k.rects)
        EXPECT_EQ(r.xe, 0) << "every listed area's component is taken out of the text";
}

// Whichever allocation fails, including those of the table-frame extraction, the call reports it
// and every component keeps its rectangle: nothing of the page is lost to a half-done test.
TEST(RegionsRuledAreas, FailuresKeepTheComponents) {
    TableLayout t;
    t.dpi = 300;
    t.marginMm = 3;
    t.colWidthsMm = {20, 20};
    t.rowHeightsMm = {8, 8};
    const TablePage table = renderTable(t);
    BitCanvas page(1600, 800);
    drawFigure(page, 50, 50, 600, 600, 3);
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < table.width; ++x)
            if (table.black(x, y)) page.set(800 + x, 50 + y);
    const std::vector<LB> rects{box(50, 50, 600, 600), box(800 + table.outer[0], 50 + table.outer[1],
                                                           800 + table.outer[2], 50 + table.outer[3])};
    const std::vector<AreaRec> large{areaOf(rects[0], 0), areaOf(rects[1], 1)};
    ASSERT_EQ(keisen2(page, rects, large, 300).tables.size(), 1u);
    int failed = 0;
    for (int n = 1; n < 400; ++n) {
        glyphread::memctl::failNthAllocation(n);
        const Keisen2 k = keisen2(page, rects, large, 300);
        const int64_t made = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        if (k.error == 0) {
            if (made < n) break; // every allocation of the call was made
            continue;
        }
        ++failed;
        EXPECT_TRUE(k.tables.empty() && k.undecided.empty()) << n;
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_EQ(k.rects[i].xe, rects[i].xe) << "allocation " << n << ", component " << i;
    }
    EXPECT_GT(failed, 2);
}

// A paragraph of `rows` lines of 12 characters 30 x 40 from (x, y).
void paragraph(std::vector<LB>& out, int x, int y, int rows) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 12; ++c)
            out.push_back(box(x + c * 40, y + r * 60, x + c * 40 + 29, y + r * 60 + 39));
}

struct Verdicts {
    int rc = -1;
    std::vector<AreaRec> figures, frames;
    std::vector<LB> inner;
};

Verdicts frameFigure(const std::vector<LB>& components, const LB& area, int sides, int dpi,
                     int nestLimit = 30) {
    AreaSet set{};
    for (int e = 1; e < 4; ++e)
        set.entry[e] = AreaEntry{int16_t(e), 0, static_cast<AreaRec*>(GR_CALLOC(4, sizeof(AreaRec)))};
    set.entry[AREA_UNDECIDED].areas[0] = areaOf(area, 7, uint16_t(sides));
    set.entry[AREA_UNDECIDED].count = 1;
    std::vector<LB> inner(components.size());
    uint16_t innerCount = 0;
    Verdicts v;
    v.rc = FameFigDis(components.data(), uint16_t(components.size()), &set, inner.data(), &innerCount, 0, dpi,
                      4000, 4000, nestLimit);
    const AreaEntry& f = set.entry[AREA_FIGURES];
    const AreaEntry& r = set.entry[AREA_FRAMES];
    v.figures.assign(f.areas, f.areas + f.count);
    v.frames.assign(r.areas, r.areas + r.count);
    v.inner.assign(inner.begin(), inner.begin() + innerCount);
    release(set);
    return v;
}

TEST(RegionsFrameFigure, FramesAndFigures) {
    std::vector<LB> text;
    paragraph(text, 200, 200, 5);
    const LB outer = box(100, 100, 800, 600);
    struct Case {
        const char* what;
        std::vector<LB> components;
        LB area;
        int sides, dpi;
        bool frame;
        size_t inner;
    };
    std::vector<LB> ruled = text;
    ruled.push_back(outer);
    // Two characters 40 high on one line: regular-character tests fail, a large box needs none.
    std::vector<LB> oneLine{outer, box(200, 300, 239, 339), box(250, 300, 289, 339)};
    const LB big = box(100, 100, 900, 1000);
    oneLine[0] = big;
    const Case cases[] = {
        {"unruled, moderate size", ruled, outer, 0, 300, false, 0},
        {"ruled on four sides with a paragraph", ruled, outer, 15, 300, true, text.size()},
        {"ruled on one side with a paragraph", ruled, outer, 4, 300, true, text.size()},
        {"ruled, empty", {outer}, outer, 15, 300, false, 0},
        {"800 x 900 at 200 dpi, one thick line", oneLine, big, 15, 200, true, 2},
        {"800 x 900 at 300 dpi, one thick line", oneLine, big, 15, 300, false, 0},
    };
    for (const Case& c : cases) {
        const Verdicts v = frameFigure(c.components, c.area, c.sides, c.dpi);
        EXPECT_EQ(v.rc, 0) << c.what;
        EXPECT_EQ(v.frames.size(), c.frame ? 1u : 0u) << c.what;
        EXPECT_EQ(v.figures.size(), c.frame ? 0u : 1u) << c.what;
        EXPECT_EQ(v.inner.size(), c.inner) << c.what;
        for (const AreaRec& a : v.frames)
            EXPECT_EQ(a.attr, c.sides) << c.what;
    }
}

// A box whose only content is a box is entered; with the limit 30 at most 29 times, so a paragraph
// 20 boxes deep is found and one 40 boxes deep is not.
TEST(RegionsFrameFigure, NestedBoxesAreEnteredToTheLimit) {
    for (const int depth : {20, 40}) {
        std::vector<LB> components;
        for (int d = 0; d < depth; ++d)
            components.push_back(box(100 + 10 * d, 100 + 10 * d, 1400 - 10 * d, 1400 - 10 * d));
        std::vector<LB> text;
        paragraph(text, 600, 600, 4);
        components.insert(components.end(), text.begin(), text.end());
        const Verdicts v = frameFigure(components, components[0], 15, 300);
        EXPECT_EQ(v.rc, 0);
        if (depth == 20) {
            ASSERT_EQ(v.frames.size(), 1u);
            EXPECT_EQ(v.inner.size(), text.size());
        } else {
            EXPECT_LT(v.inner.size(), text.size()) << "the paragraph lies beyond the limit";
        }
    }
}

TEST(RegionsFrameFigure, LineTests) {
    // Lines as the line builder leaves them: characters of the given widths along a row.
    auto lineOf = [](std::vector<int> widths, int height, std::vector<RECT_NODE>& store) {
        store.clear();
        int x = 0;
        for (const int w : widths) {
            RECT_NODE n{};
            n.x = int16_t(x), n.y = 0, n.width = int16_t(w), n.height = int16_t(height);
            store.push_back(n);
            x += w + 5;
        }
        TEXT_LINE l{};
        l.left = 0, l.top = 0, l.right = int16_t(x), l.bottom = int16_t(height - 1);
        l.rects = store.data();
        l.count = int16_t(store.size());
        return l;
    };
    std::vector<RECT_NODE> a, b, c;
    int frame = -1;
    TEXT_LINE regular = lineOf({30, 31, 29, 30, 32, 30}, 40, a);
    LineToFrame1(&regular, 0, 1, &frame);
    EXPECT_EQ(frame, 1);
    TEXT_LINE two = lineOf({30, 30}, 40, b);
    LineToFrame1(&two, 0, 1, &frame);
    EXPECT_EQ(frame, 0) << "fewer than three characters";
    TEXT_LINE ragged = lineOf({10, 30, 50, 70, 90, 110, 130}, 40, c);
    LineToFrame1(&ragged, 0, 1, &frame);
    EXPECT_EQ(frame, 0) << "every next character 20 pixels wider";
    // Two lines of similar thickness make a frame; 40 and 100 do not.
    TEXT_LINE pair[2] = {regular, lineOf({30, 30, 30}, 44, b)};
    LineToFrame2_5(pair, 2, 1, &frame);
    EXPECT_EQ(frame, 1);
    pair[1] = lineOf({30, 30, 30}, 100, b);
    LineToFrame2_5(pair, 2, 1, &frame);
    EXPECT_EQ(frame, 0);
    // Three similar pairs of thick lines are needed among six or more.
    std::vector<RECT_NODE> s[6];
    TEXT_LINE six[6];
    for (int i = 0; i < 6; ++i)
        six[i] = lineOf({30, 30}, i < 4 ? 40 : 12, s[i]);
    LineToFrame6(six, 6, 1, &frame);
    EXPECT_EQ(frame, 1);
    six[3] = lineOf({30, 30}, 12, s[3]);
    LineToFrame6(six, 6, 1, &frame);
    EXPECT_EQ(frame, 0);
    // Rectangles over four units are cleared.
    LB rects[2] = {box(0, 0, 100, 100), box(0, 0, 80, 80)};
    EXPECT_EQ(NestRectDel(rects, 2, 45), 1);
    EXPECT_EQ(rects[0].xe, 0);
    EXPECT_EQ(rects[1].xe, 80);
}

// On the path without table detection a frequent size above 80000 / resolution is implausible and
// the caller's size is taken instead.
TEST(RegionsSeparation, ImplausibleFrequentSizeTakesTheFallback) {
    std::vector<LB> rects;
    for (int i = 0; i < 20; ++i)
        rects.push_back(box(i * 400, 0, i * 400 + 299, 299));
    BitCanvas page(8000, 400);
    KeisenList keisen{};
    AreaSet areas{};
    int frequent = 0;
    EXPECT_EQ(TextFabFigSepNoTable(rects.data(), uint16_t(rects.size()), rects.data(), uint16_t(rects.size()),
                                   page.bits.data(), page.width, &keisen, &areas, page.height, 400, &frequent,
                                   0, 33),
              0);
    EXPECT_EQ(frequent, 33);
    GR_FREE(keisen.lines);
    release(areas);
}

} // namespace
