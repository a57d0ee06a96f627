#include "RegionsTestUtil.h"

#include "regions/ryouiki/TextBlockShared.h"

#include <string>

using namespace regions_test;

namespace {

TEST(RegionTextBlockShared, DefaultsReachTheParameterBlock) {
    TbParams p = GetTbParams();
    EXPECT_DOUBLE_EQ(p.moji_pitch_max, 1.0);
    EXPECT_DOUBLE_EQ(p.dan_moji_pitch_margin, 0.25);
    EXPECT_DOUBLE_EQ(p.gyou_hist_waku_margin, 0.4);
    EXPECT_DOUBLE_EQ(p.comb_dan_size_margin, 0.15);
    EXPECT_EQ(p.remove_noise_size, 3);
    EXPECT_EQ(p.remove_noise_ratio, 10);
    EXPECT_EQ(p.remove_contact_frame_noise_size, 5);
    EXPECT_EQ(p.remove_contact_frame_noise_distance, 1);
    EXPECT_EQ(p.max_danset_num, 1000);
    EXPECT_EQ(p.min_hand_distance, 1500);
    EXPECT_EQ(p.use_handtype_check, 0);
    EXPECT_EQ(p.use_histogram_moji_num, 5);
    // A change is read by the next call.
    g_tb_use_handtype_check = 2;
    g_tb_gyou_size_margin = 0.35;
    p = GetTbParams();
    g_tb_use_handtype_check = 0;
    g_tb_gyou_size_margin = 0.2;
    EXPECT_EQ(p.use_handtype_check, 2);
    EXPECT_DOUBLE_EQ(p.gyou_size_margin, 0.35);
}

TEST(RegionTextBlockShared, NoiseBases) {
    attach();
    const TbParams params = GetTbParams();
    // An area of 200 x 100: the inner frame is (1, 1, 199, 99).
    const TbRect area{300, 40, 499, 139};
    struct Case {
        const char* name;
        uint16_t xs, ys, xe, ye;
        bool noise;
    } const cases[] = {
        {"1 wide", 50, 20, 50, 60, true},
        {"1 high", 20, 50, 60, 50, true},
        {"3 x 3", 50, 50, 52, 52, true},
        {"4 x 3", 50, 50, 53, 52, false},
        {"4 x 60 inside", 50, 20, 53, 79, false},
        {"4 x 60 on the border", 0, 20, 3, 79, true},
        {"40 x 40 on the border", 0, 20, 39, 59, false},
        {"inverted", 60, 20, 50, 30, true},
    };
    OwnedSet bases;
    for (const Case& c : cases)
        bases.add(rect(ELEM_BASE, c.xs, c.ys, c.xe, c.ye));
    for (const Case& c : cases) {
        Element* e = rect(ELEM_BASE, c.xs, c.ys, c.xe, c.ye);
        const TbRect frame{1, 1, 199, 99};
        EXPECT_EQ(IsErrorNoise(e, &frame, &params), c.noise ? 1 : 0) << c.name;
        DelElement(e);
    }
    ASSERT_EQ(RemoveNoiseBase(&bases.set, &area, &params), 0);
    std::string kept;
    for (uint16_t i = 0; i < bases.set.count; ++i)
        kept += std::to_string(bases[i]->xs) + "," + std::to_string(bases[i]->ye) + ";";
    EXPECT_EQ(kept, "50,52;50,79;0,59;");
}

TEST(RegionTextBlockShared, LineAndBlockParameters) {
    attach();
    OwnedSet bases, chars, lines, blocks;
    Element* d = blocks.add(rect(ELEM_DAN, 0, 0, 0, 0));
    // Two rows of four characters 40 wide, centres 50 apart; one character split in two pieces that
    // overlap along the row count as one position.
    for (int r = 0; r < 2; ++r) {
        Element* l = lines.add(rect(ELEM_GYOU, 0, 0, 0, 0));
        AddElemset(&d->child, l);
        for (int c = 3; c >= 0; --c) {
            const uint16_t x = uint16_t(100 + 50 * c), y = uint16_t(100 + 60 * r);
            Element* m = chars.add(rect(ELEM_MOJI, 0, 0, 0, 0));
            AddElemset(&l->child, m);
            AddElemset(&m->child, bases.add(rect(ELEM_BASE, x, y, uint16_t(x + 39), uint16_t(y + 19))));
            AddElemset(&m->child,
                       bases.add(rect(ELEM_BASE, x, uint16_t(y + 22), uint16_t(x + 39), uint16_t(y + 39))));
        }
    }
    SetDanParam(d, 1);
    EXPECT_EQ(d->dir, 1);
    EXPECT_EQ(d->size, 40);
    EXPECT_EQ(d->pitch, 50);
    EXPECT_EQ(d->xs, 100);
    EXPECT_EQ(d->ye, 100 + 60 + 39);
    EXPECT_EQ(d->child.items[0]->child.items[0]->xs, 100); // sorted along the row
    // A line that is neither horizontal nor vertical has no pitch.
    Element* l = d->child.items[1];
    l->dir = 0;
    EXPECT_EQ(GetMojiPitch(l), -1);
    l->dir = 2;
    EXPECT_EQ(GetMojiPitch(l), 0); // all the characters overlap down the column
}

TEST(RegionTextBlockShared, RecognitionSourceRectangles) {
    VUMOOCR_IMAGE source{};
    source.rowBytes = 1250; // 10,000 pixels
    source.rows = 14000;
    TbArea context{};
    context.area = {13, 20, 2000, 3000};
    context.source = &source;
    context.scale = 2;
    TbRect mapped{};
    ASSERT_EQ(MapToRecognitionSource(&context, TbRect{10, 10, 19, 29}, &mapped), 0);
    EXPECT_EQ(mapped.xs, 2 * (10 + 8));
    EXPECT_EQ(mapped.ye, 2 * (29 + 20));
    // Past 65,535 the rectangle is outside any source: no wrapped position.
    context.scale = 3;
    EXPECT_EQ(MapToRecognitionSource(&context, TbRect{22000, 10, 22010, 20}, &mapped), 1);
    // Past the source's own edge.
    EXPECT_EQ(MapToRecognitionSource(&context, TbRect{3330, 10, 3340, 20}, &mapped), 1);
    context.scale = 0;
    ASSERT_EQ(MapToRecognitionSource(&context, TbRect{22000, 10, 22010, 20}, &mapped), 0);
    EXPECT_EQ(mapped.xs, 22000);
}

TEST(RegionTextBlockShared, FreeingKeepsTheBases) {
    attach();
    OwnedSet bases;
    Elemset lines;
    InitElemset(&lines);
    Element* l = CreateElement(ELEM_GYOU, ELEM_FREE, 0);
    AddElemset(&lines, l);
    Element* m = CreateElement(ELEM_MOJI, ELEM_FREE, 0);
    AddElemset(&l->child, m);
    AddElemset(&m->child, bases.add(rect(ELEM_BASE, 1, 1, 9, 9)));
    Element* twin = CreateElement(ELEM_MOJI, ELEM_FREE, 0);
    AddElemset(&twin->child, bases[0]);
    EXPECT_EQ(IsSameMoji(m, twin), 1);
    AddElemset(&twin->child, bases.add(rect(ELEM_BASE, 11, 1, 19, 9)));
    EXPECT_EQ(IsSameMoji(m, twin), 0);
    DelElement(twin);
    FreeElemsetMemory(&lines, ELEM_BASE);
    EXPECT_EQ(lines.count, 0);
    EXPECT_EQ(lines.items, nullptr);
    EXPECT_EQ(bases.set.count, 2); // LSan checks that the line and character are gone
}

} // namespace

#include "regions/ryouiki/PrintedType.h"

namespace {

DistanceRow tableRow(uint16_t code, double mean, double deviation, int32_t upper, int32_t threshold) {
    return DistanceRow{code, {}, mean, deviation, 0, upper, 0, 0, threshold, 0};
}

TEST(RegionPrintedType, DistancesAgainstTheRows) {
    static_assert(sizeof(DistanceRow) == 48);
    const DistanceRow a = tableRow(0x0041, 530.32, 120.56, 852, 809);
    const DistanceRow none = tableRow(0x8140, 0, 0, 0, -1);
    const DistanceRow rows[] = {a, none, tableRow(0xEAA1, 0, 0, 0, -1)};
    const auto lookUp = [&](uint32_t code, uint32_t distance) {
        return dd_is_katsuji_in(rows, 3, code, distance);
    };
    struct Case {
        const char* name;
        int given;    // dd_check_katsuji on the row passed in
        int fallback; // dd_check_katsuji_general
        int looked;   // dd_is_katsuji through the rows
        DistanceRow row;
        uint32_t distance;
    } const cases[] = {
        {"A 809", 1, 1, 1, a, 809},
        {"A 810", -1, 1, -1, a, 810},
        {"A 1013", 0, -1, 0, a, 1013},
        {"A 1012", -1, -1, -1, a, 1012}, // 530.32 + 4 x 120.56 = 1012.56
        {"blank 978", 1, 1, 1, none, 978},
        {"blank 979", -1, -1, -1, none, 979},
        {"blank 1111", -1, 0, 0, none, 1111},
    };
    for (const Case& c : cases) {
        if (c.row.threshold != -1) EXPECT_EQ(dd_check_katsuji(int(c.distance), c.row), c.given) << c.name;
        EXPECT_EQ(dd_check_katsuji_general(c.distance, c.row), c.fallback) << c.name;
        EXPECT_EQ(lookUp(c.row.code, c.distance), c.looked) << c.name;
    }
    // The bands of the fallback thresholds, and a row that is present but unusable.
    struct Band {
        uint32_t code, distance;
        int expected;
    } const bands[] = {{0x9000, 1374, 1}, {0x9000, 1553, -1}, {0x9000, 1554, 0}, {0x9FF9, 1542, 1},
                       {0xE000, 1641, 0}, {0xEAA1, 1250, -1}, {0xF040, 1200, 1}, {0x1F040, 1301, 0}};
    for (const Band& b : bands)
        EXPECT_EQ(lookUp(b.code, b.distance), b.expected)
            << std::hex << b.code << " " << std::dec << b.distance;
    // Only the low 16 bits of the distance count.
    EXPECT_EQ(lookUp(0x0041, 0x10000 + 809), 1);
}

TEST(RegionPrintedType, DistancesInTheTablesUnits) {
    struct Case {
        uint32_t distance;
        int scale;
        uint32_t expected;
    } const cases[] = {
        {0, 2000, 0},           {809, 1000, 809},           {1, 1500, 2}, {3, 1500, 5}, // halves round up
        {700, 2007, 1405},      {0x10000 + 809, 1000, 809},                             // low 16 bits
        {0xFFFF, 2000, 0xFFFF}, {40000, 2000, 0xFFFF}, // an unread mark stays beyond every band
    };
    for (const Case& c : cases)
        EXPECT_EQ(dd_scale_distance(c.distance, c.scale), c.expected) << c.distance << " x " << c.scale;
}

TEST(RegionPrintedType, TheTableIsSortedAndUnique) {
    ASSERT_GT(distance_distribution_count, 0);
    ASSERT_LE(distance_distribution_count, 4299);
    for (int i = 1; i < distance_distribution_count; ++i)
        EXPECT_LT(distance_distribution[i - 1].code, distance_distribution[i].code) << i;
}

} // namespace

namespace {

// A character of two bases, rows 40..45 and 48..60, in a line of a block.
struct Cut {
    OwnedSet bases, chars;
    Element* m;
    Cut() {
        attach();
        m = chars.add(rect(ELEM_MOJI, 10, 40, 30, 60, 1));
        AddElemset(&m->child, bases.add(rect(ELEM_BASE, 10, 40, 30, 45)));
        AddElemset(&m->child, bases.add(rect(ELEM_BASE, 10, 48, 30, 60)));
    }
};

TEST(RegionTextBlockDivide, ChildrenCutAtARow) {
    struct Case {
        int cut;
        int cutChildren;
        const char* kept;  // rows of the character's bases after the cut
        const char* split; // rows of the new sibling's bases
        int bases;
    } const cases[] = {
        {50, 1, "40-45 48-50", "51-60", 3},
        {48, 1, "40-45", "49-60", 2},  // the one-row piece 48..48 is dropped
        {50, 0, "40-45 48-60", "", 2}, // a straddling base without leave to cut: nothing changes
        {45, 0, "40-45", "48-60", 2},
        {70, 1, "40-45 48-60", "", 2}, // beyond every child
    };
    for (const Case& c : cases) {
        Cut t;
        ASSERT_EQ(DivideElem_EachLowElem(&t.chars.set, t.m, c.cut, 1, 0, c.cutChildren, &t.bases.set), 0)
            << c.cut;
        const auto rows = [](const Element* e) {
            std::string s;
            for (uint16_t i = 0; i < e->child.count; ++i)
                s += (i ? " " : "") + std::to_string(e->child.items[i]->ys) + "-" +
                     std::to_string(e->child.items[i]->ye);
            return s;
        };
        EXPECT_EQ(rows(t.m), c.kept) << c.cut;
        if (*c.split) {
            ASSERT_EQ(t.chars.set.count, 2) << c.cut;
            EXPECT_EQ(rows(t.chars[1]), c.split) << c.cut;
            EXPECT_EQ(t.chars[1]->ys, t.chars[1]->child.items[0]->ys); // rectangles follow the children
        } else {
            EXPECT_EQ(t.chars.set.count, 1) << c.cut;
        }
        EXPECT_EQ(t.bases.set.count, c.bases) << c.cut;
    }
}

// A block of one line of four characters 40 wide, 50 apart from x = 100.
// The blocks own their lines, as the division primitives expect.
struct Block {
    OwnedSet bases, chars, blocks;
    Element* d;
    Block() {
        attach();
        d = blocks.add(rect(ELEM_DAN, 0, 0, 0, 0, 1));
        Element* l = rect(ELEM_GYOU, 0, 0, 0, 0, 1);
        AddElemset(&d->child, l);
        for (int c = 0; c < 4; ++c) {
            const uint16_t x = uint16_t(100 + 50 * c);
            Element* m = chars.add(rect(ELEM_MOJI, x, 100, uint16_t(x + 39), 139));
            AddElemset(&m->child, bases.add(rect(ELEM_BASE, x, 100, uint16_t(x + 39), 139)));
            AddElemset(&l->child, m);
        }
        SetDanParam(d, 1);
    }
    ~Block() {
        for (uint16_t i = 0; i < blocks.set.count; ++i)
            for (uint16_t k = 0; k < blocks[i]->child.count; ++k)
                DelElement(blocks[i]->child.items[k]);
    }
};

TEST(RegionTextBlockDivide, BlocksSplitIntoOneLineBlocks) {
    Block b;
    ASSERT_EQ(DivideElem_Each2LowElem(&b.blocks.set, b.d, 245, 2, 3), 0);
    ASSERT_EQ(b.blocks.set.count, 2);
    EXPECT_EQ(b.d->xe, 239);
    EXPECT_EQ(b.blocks[1]->xs, 250);
    EXPECT_EQ(b.blocks[1]->child.count, 1);
    EXPECT_EQ(b.blocks[1]->child.items[0]->child.count, 1);
    EXPECT_EQ(b.d->child.items[0]->child.count, 3);
    EXPECT_EQ(b.d->pitch, 50);
    // Beyond every character, or through one, nothing changes.
    for (int cut : {500, 120}) {
        Block c;
        ASSERT_EQ(DivideElem_Each2LowElem(&c.blocks.set, c.d, cut, 2, 3), 0);
        EXPECT_EQ(c.blocks.set.count, 1) << cut;
        EXPECT_EQ(c.d->child.items[0]->child.count, 4) << cut;
    }
    // A rectangle inside one character straddles every cut.
    Block r;
    Element* inside = rect(ELEM_BASE, 160, 110, 170, 120);
    ASSERT_EQ(DivideContactElem_Each2LowElem(&r.blocks.set, r.d, inside), 0);
    EXPECT_EQ(r.blocks.set.count, 1);
    DelElement(inside);
    // One around the middle two characters leaves them in the block, the others outside.
    Block m;
    Element* middle = rect(ELEM_BASE, 145, 90, 245, 150);
    ASSERT_EQ(DivideContactElem_Each2LowElem(&m.blocks.set, m.d, middle), 0);
    EXPECT_EQ(m.blocks.set.count, 3);
    EXPECT_EQ(m.d->xs, 150);
    EXPECT_EQ(m.d->xe, 239);
    DelElement(middle);
}

TEST(RegionTextBlockDivide, Unions) {
    Block a, b;
    // Move b's block into a's set, then join it: its line lies beside a's and merges into it.
    Element* other = b.d;
    other->xs = 400;
    ASSERT_EQ(AddElemset(&a.blocks.set, other), 0);
    b.blocks.set.count = 0; // a's set owns it now
    GR_FREE(b.blocks.set.items);
    b.blocks.set.items = nullptr;
    OwnedSet separators;
    ASSERT_EQ(UniteElem_UniteLowElem(a.d, &a.blocks.set, 1, &separators.set), 0);
    EXPECT_EQ(a.blocks.set.count, 1);
    ASSERT_EQ(a.d->child.count, 1);
    EXPECT_EQ(a.d->child.items[0]->child.count, 8);
    // A character made of two bases becomes two characters.
    Cut t;
    Element* l = rect(ELEM_GYOU, 10, 40, 30, 60, 2);
    AddElemset(&l->child, t.m);
    t.chars.set.count = 0;
    GR_FREE(t.chars.set.items);
    t.chars.set.items = nullptr;
    ASSERT_EQ(AnalyzeMojiToBase(l, t.m), 0);
    ASSERT_EQ(l->child.count, 2);
    EXPECT_EQ(l->child.items[1]->ys, 48);
    FreeElemsetMemory(&l->child, ELEM_BASE);
    DelElement(l);
}

} // namespace
