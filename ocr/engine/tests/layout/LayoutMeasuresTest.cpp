// The measuring and domain steps of layout analysis on small hand-made fixtures: text-block
// discrimination, character size, base merging and containment, reductions, figure tolerance,
// base sets and domain colours.
#include "api/ThreadData.h"
#include "api/layout/LayoutDomains.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Page {
    int width, height, rowBytes;
    std::vector<uint8_t> bits;
    Page(int w, int h) : width(w), height(h), rowBytes((w + 7) / 8), bits(size_t(rowBytes) * size_t(h), 0) {}
    void set(int x, int y) {
        bits[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
    void fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                set(x, y);
    }
};

struct LayoutMeasures : ::testing::Test {
    void SetUp() override {
        AttachProcess();
        ASSERT_NE(GetThreadSharedData(), nullptr);
    }
};

Element* element(uint16_t kind, int xs, int ys, int xe, int ye) {
    return CreateElementRect(kind, 0, 1, uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye));
}

// Verdicts on rectangles that show each rule of the discrimination.
TEST_F(LayoutMeasures, TextBlockDiscrimination) {
    Page p(640, 200);
    // Columns of text: strokes 4 wide every 8 columns, 30 rows high.
    for (int x = 10; x < 210; x += 8)
        p.fill(x, 10, x + 3, 39);
    // 70 % black: a solid slab with a few holes.
    p.fill(300, 10, 399, 39);
    for (int x = 300; x < 400; x += 10)
        for (int y = 10; y < 19; ++y)
            p.bits[size_t(y) * p.rowBytes + size_t(x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
    // Narrow: the same strokes, 15 columns only.
    for (int x = 450; x < 465; x += 8)
        p.fill(x, 10, std::min(x + 3, 464), 39);
    // Low and irregular: runs of 1, 7, 13, 19 and 25 columns, 12 rows high.
    int x = 10;
    for (int len : {1, 7, 13, 19, 25}) {
        p.fill(x, 100, x + len - 1, 111);
        x += len + 6;
    }
    struct Case {
        const char* name;
        int l, t, r, b;
        int verdict;
    } const cases[] = {
        {"regular strokes", 10, 10, 209, 39, 1},
        {"60 % black or more", 300, 10, 399, 39, 0},
        {"narrower than 20 columns", 450, 10, 464, 39, 0},
        {"irregular runs lower than 20 rows", 10, 100, x, 111, 0},
    };
    for (const Case& c : cases) {
        int verdict = -1;
        ASSERT_EQ(discriminate_textblock(p.bits.data(), p.width, p.height, c.l, c.t, c.r, c.b, &verdict), 0)
            << c.name;
        EXPECT_EQ(verdict, c.verdict) << c.name;
    }
    // The irregular runs give a column ratio inside (0, 0.4]: the row profile decides.
    std::vector<uint16_t> columns(size_t(x - 10 + 1), 0);
    for (int c = 10; c <= x; ++c)
        for (int y = 100; y <= 111; ++y)
            columns[size_t(c - 10)] += (p.bits[size_t(y) * p.rowBytes + size_t(c >> 3)] >> (7 - (c & 7))) & 1;
    double ratio = -1;
    ASSERT_EQ(pixel_ratio(columns.data(), int(columns.size()), &ratio), 0);
    EXPECT_GT(ratio, 0);
    EXPECT_LE(ratio, 0.4);
    // Out of memory is reported, never a verdict.
    glyphread::memctl::failNthAllocation(1);
    int verdict = -1;
    EXPECT_EQ(discriminate_textblock(p.bits.data(), p.width, p.height, 10, 10, 209, 39, &verdict), 1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(verdict, 0);
}

TEST_F(LayoutMeasures, CharacterSizeAndBases) {
    Elemset none{};
    int size = 0;
    EXPECT_EQ(CalcCharSize(&none, &size), 0u);
    EXPECT_EQ(size, 55);

    // Two bases with the same sides overlapping vertically become one; two that only touch at a
    // corner stay apart.
    LB bases[4] = {{1, 10, 10, 200, 100, 0, 0},
                   {2, 13, 90, 203, 300, 0, 0},
                   {3, 400, 400, 500, 500, 0, 0},
                   {4, 500, 500, 620, 640, 0, 0}};
    Elemset elements{};
    Element* inMerged = element(ELEM_BASE, 20, 250, 40, 270);
    Element* inCorner = element(ELEM_BASE, 550, 550, 560, 560);
    AddElemset(&elements, inMerged);
    AddElemset(&elements, inCorner);
    int32_t count = 0;
    Elemset* sets = nullptr;
    ASSERT_EQ(DivideBase_set2(&elements, nullptr, bases, 4, 1, &count, &sets), 0u);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(bases[0].xs, 10);
    EXPECT_EQ(bases[0].xe, 203);
    EXPECT_EQ(bases[0].ye, 300);
    EXPECT_EQ(int32_t(bases[1].value), -1);
    EXPECT_NE(int32_t(bases[2].value), -1);
    EXPECT_NE(int32_t(bases[3].value), -1);
    EXPECT_EQ(sets[0].count, 1);
    EXPECT_EQ(sets[1].count, 0); // merged away
    EXPECT_EQ(sets[3].count, 1);
    DelElemsetList(sets, count);
    GR_FREE(sets);

    // Small bases go; containment lists keep the direct children only.
    LB nest[4] = {{0, 0, 0, 1000, 1000, 0, 0},
                  {0, 100, 100, 600, 600, 0, 0},
                  {0, 200, 200, 400, 400, 0, 0},
                  {0, 700, 700, 720, 720, 0, 0}};
    uint16_t n = 4;
    BaseContain* contain = nullptr;
    int32_t containCount = 0;
    ASSERT_EQ(MakeContainSmallRemoved(nest, &n, 30, &contain, &containCount), 0u);
    ASSERT_EQ(n, 3);
    ASSERT_EQ(containCount, 3);
    ASSERT_EQ(contain[0].count, 1);
    EXPECT_EQ(contain[0].indices[0], 1);
    ASSERT_EQ(contain[1].count, 1);
    EXPECT_EQ(contain[1].indices[0], 2);
    EXPECT_EQ(contain[2].count, 0);
    FreeBaseContain(contain, containCount);
    DelElemset(&elements);
}

TEST_F(LayoutMeasures, ReductionsAndScaling) {
    std::vector<uint8_t> bits(size_t(80) * 64, 0);
    bits[size_t(9) * 80 + 2] = 0x01; // pixel (23, 9)
    VUMOOCR_IMAGE im{};
    im.rowBytes = 80;
    im.rows = 64;
    im.bits = bits.data();
    im.area = VUMOOCR_AREA{0, 0, 639, 63};
    struct Case {
        int dpi;
        bool hundred;
        int factor, resolution;
    } const cases[] = {{600, true, 8, 75},   {400, true, 4, 100},  {150, true, 2, 75},  {100, true, 1, 100},
                       {300, false, 2, 150}, {600, false, 4, 150}, {200, false, 1, 200}};
    for (const Case& c : cases) {
        im.resolution = uint16_t(c.dpi);
        int w = 0, h = 0, r = 0, f = 0;
        uint8_t* out = nullptr;
        ASSERT_EQ((c.hundred ? Make100DPIImage : Make200DPIImage)(&im, &w, &h, &out, &r, &f), 0);
        EXPECT_EQ(f, c.factor) << c.dpi;
        EXPECT_EQ(r, c.resolution) << c.dpi;
        EXPECT_EQ(h, (64 + c.factor - 1) / c.factor);
        const int x = 23 / c.factor, y = 9 / c.factor, row = (w + 7) / 8;
        EXPECT_TRUE((out[size_t(y) * row + size_t(x >> 3)] >> (7 - (x & 7))) & 1) << c.dpi;
        GR_FREE(out);
    }
    std::vector<uint8_t> dst(64, 0xAB);
    EXPECT_EQ(norm2_fast(bits.data(), 64, 8, 1, dst.data(), 64, 1.0, 8, 8), 14);
    EXPECT_EQ(dst[0], 0xAB);
    // Doubling: the source pixel (23, 9) covers (46..47, 18..19).
    std::vector<uint8_t> src(size_t(12) * 16, 0);
    src[size_t(9) * 12 + 2] = 0x01;
    std::vector<uint8_t> big(size_t(24) * 32, 0);
    ASSERT_EQ(norm2_fast(src.data(), 96, 16, 1, big.data(), 192, 2.0, 32, 1), 0);
    for (int y : {18, 19})
        for (int x : {46, 47})
            EXPECT_TRUE((big[size_t(y) * 24 + size_t(x >> 3)] >> (7 - (x & 7))) & 1);
    EXPECT_FALSE((big[size_t(17) * 24 + 5] >> 1) & 1);
}

TEST_F(LayoutMeasures, FigureSetsAndContainedBases) {
    Element* figure = element(ELEM_FIGURE, 100, 100, 200, 200);
    Elemset components{};
    struct Case {
        const char* name;
        int xs, ys, xe, ye;
        bool joins;
    } const cases[] = {
        {"inside", 120, 120, 150, 150, true},
        {"3 out at the left", 97, 150, 120, 160, true},
        {"4 out at the left", 96, 150, 120, 160, false},
        {"3 out at the bottom", 150, 150, 160, 203, true},
        {"4 out at the right", 150, 150, 204, 160, false},
        {"3 out at the top", 150, 97, 160, 120, true},
    };
    for (const Case& c : cases)
        AddElemset(&components, element(ELEM_BASE, c.xs, c.ys, c.xe, c.ye));
    Elemset* sets = nullptr;
    int count = 0;
    ASSERT_EQ(GetZuBaseSetOut(1, &figure, &components, &sets, &count), 0);
    ASSERT_EQ(count, 1);
    std::vector<bool> joined(std::size(cases), false);
    for (uint16_t i = 0; i < sets[0].count; ++i)
        for (size_t k = 0; k < std::size(cases); ++k)
            if (sets[0].items[i]->xs == cases[k].xs && sets[0].items[i]->ye == cases[k].ye) joined[k] = true;
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(joined[k], cases[k].joins) << cases[k].name;
    DelElemsetList(sets, count);
    GR_FREE(sets);
    Elemset empty{};
    EXPECT_EQ(GetZuBaseSetOut(1, &figure, &empty, &sets, &count), 0);
    EXPECT_EQ(sets, nullptr);
    EXPECT_EQ(count, 0);

    // An element in base 0 and in base 1 inside it joins base 1 only.
    const LB bases[2] = {{1, 0, 0, 1000, 1000, 0, 0}, {2, 100, 100, 500, 500, 0, 0}};
    int32_t inner[1] = {1};
    const BaseContain contain[2] = {{1, inner}, {0, nullptr}};
    Elemset two{};
    AddElemset(&two, element(ELEM_BASE, 200, 200, 300, 300));
    AddElemset(&two, element(ELEM_BASE, 600, 600, 700, 700));
    Elemset baseSets[2] = {{}, {}};
    ASSERT_EQ(layout_add_contained_baseset(&two, 2, bases, contain, baseSets), 0);
    ASSERT_EQ(baseSets[0].count, 1);
    EXPECT_EQ(baseSets[0].items[0]->xs, 600);
    ASSERT_EQ(baseSets[1].count, 1);
    EXPECT_EQ(baseSets[1].items[0]->xs, 200);

    // Bases with empty sets are skipped by the tree extraction.
    Elemset emptySets[2] = {{}, {}};
    Elemset output{};
    EXPECT_EQ(layout_tree_extract(&two, emptySets, 2, bases, contain, &output), 0);
    EXPECT_EQ(output.count, 0);
    DelElemsetList(baseSets, 2);
    DelElemset(&two);
    DelElemset(&components);
    DelElement(figure);
}

TEST_F(LayoutMeasures, DomainRecordsAndColours) {
    Element* els[4] = {element(ELEM_DAN, 0, 0, 9, 9), element(ELEM_FIGURE, 20, 20, 30, 30),
                       element(ELEM_RULE_H, 0, 40, 60, 41), element(ELEM_DAN, 40, 0, 63, 20)};
    els[0]->dir = 1;
    els[1]->dir = 0;
    els[3]->dir = 2;
    tagDomainColor** domains = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(Create_domain_color(2, els, &domains, &count), 0);
    ASSERT_EQ(Add_domain_color(2, els + 2, &domains, &count), 0);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(domains[0]->kind, 0);
    EXPECT_EQ(domains[0]->orientation, 0);
    EXPECT_EQ(domains[1]->kind, 2);
    EXPECT_EQ(domains[1]->orientation, 2);
    EXPECT_EQ(domains[2]->kind, 4);
    EXPECT_EQ(domains[3]->orientation, 1);
    // Failing in the middle leaves the existing array as it was.
    tagDomainColor** before = domains;
    glyphread::memctl::failNthAllocation(2);
    EXPECT_EQ(Add_domain_color(2, els, &domains, &count), 1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(domains, before);
    EXPECT_EQ(count, 4u);

    // The top-left domain's ring starts at row 0 and column 0 and is dark: white on black. The
    // domain at the right edge has a light ring clipped to the page.
    Page p(64, 64);
    p.fill(0, 0, 10, 0);
    p.fill(0, 0, 0, 10);
    p.fill(10, 0, 10, 10);
    p.fill(0, 10, 10, 10);
    p.fill(39, 21, 63, 21); // the bottom row of the second text domain's ring only
    getDomainCharaColor(p.bits.data(), p.width, p.height, p.rowBytes, domains, count);
    EXPECT_EQ(domains[0]->charColor.given_G, 255);
    EXPECT_EQ(domains[0]->backColor.given_G, 0);
    EXPECT_EQ(domains[3]->charColor.given_G, 0);
    EXPECT_EQ(domains[3]->backColor.given_R, 255);
    EXPECT_EQ(domains[1]->charColor.given_G, 0); // figures keep no colour
    EXPECT_EQ(domains[1]->backColor.given_G, 0);
    for (uint32_t i = 0; i < count; ++i)
        GR_FREE(domains[i]);
    GR_FREE(domains);
    for (Element* e : els)
        DelElement(e);
}

} // namespace
