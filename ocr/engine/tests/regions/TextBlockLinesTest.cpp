#include "RegionsTestUtil.h"

#include "regions/ryouiki/TextBlockLines.h"
#include "regions/ryouiki/TextBlockTree.h"

#include <algorithm>
#include <string>

using namespace regions_test;

namespace {

struct Box {
    int xs, ys, xe, ye;
};

// Blocks as the growth step leaves them: one line holding every character, each of one base. The
// blocks own their lines and characters; the bases are the base set's.
struct Tree {
    OwnedSet bases;
    Elemset blocks{0, nullptr};
    std::vector<uint8_t> bits;
    TbArea context{};
    Tree() { attach(); }
    ~Tree() { FreeElemsetMemory(&blocks, ELEM_BASE); }
    Element* block(const std::vector<Box>& chars, bool inLines = false, int lineStep = 0) {
        Element* d = CreateElement(ELEM_DAN, ELEM_FREE, 0);
        AddElemset(&blocks, d);
        Element* l = nullptr;
        int lastY = -1;
        for (const Box& b : chars) {
            if (!l || (inLines && (lineStep ? b.ys >= lastY + lineStep : false))) {
                l = CreateElement(ELEM_GYOU, ELEM_FREE, 1);
                AddElemset(&d->child, l);
                lastY = b.ys;
            }
            Element* m = CreateElementRect(ELEM_MOJI, ELEM_FREE, 0, uint16_t(b.xs), uint16_t(b.ys),
                                           uint16_t(b.xe), uint16_t(b.ye));
            AddElemset(&m->child, bases.add(rect(ELEM_BASE, uint16_t(b.xs), uint16_t(b.ys), uint16_t(b.xe),
                                                 uint16_t(b.ye))));
            AddElemset(&l->child, m);
        }
        SetDanParam(d, inLines ? 1 : 0);
        return d;
    }
    // A block of the given lines in writing direction dir (1 rows, 2 columns).
    Element* lines(const std::vector<std::vector<Box>>& ls, int dir) {
        Element* d = CreateElement(ELEM_DAN, ELEM_FREE, 0);
        AddElemset(&blocks, d);
        for (const std::vector<Box>& chars : ls) {
            Element* l = CreateElement(ELEM_GYOU, ELEM_FREE, uint16_t(dir));
            AddElemset(&d->child, l);
            for (const Box& b : chars) {
                Element* m = CreateElementRect(ELEM_MOJI, ELEM_FREE, 0, uint16_t(b.xs), uint16_t(b.ys),
                                               uint16_t(b.xe), uint16_t(b.ye));
                AddElemset(&m->child, bases.add(rect(ELEM_BASE, uint16_t(b.xs), uint16_t(b.ys),
                                                     uint16_t(b.xe), uint16_t(b.ye))));
                AddElemset(&l->child, m);
            }
        }
        SetDanParam(d, dir);
        return d;
    }
    // Paints the characters into the area image.
    void paint(int width, int height, const std::vector<Box>& chars) {
        const int rowBytes = (width + 7) / 8;
        bits.assign(size_t(rowBytes) * height, 0);
        for (const Box& b : chars)
            for (int y = b.ys; y <= b.ye; ++y)
                for (int x = b.xs; x <= b.xe; ++x)
                    bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        context.image.resolution = 300;
        context.image.rowBytes = uint16_t(rowBytes);
        context.image.rows = uint16_t(height);
        context.image.bits = bits.data();
    }
};

std::vector<Box> rows(int count, int perRow, int y0, int step, int size = 40, int pitch = 50) {
    std::vector<Box> out;
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < perRow; ++c)
            out.push_back(
                {100 + c * pitch, y0 + r * step, 100 + c * pitch + size - 1, y0 + r * step + size - 1});
    return out;
}

std::vector<Box> transposed(std::vector<Box> boxes) {
    for (Box& b : boxes)
        b = {b.ys, b.xs, b.ye, b.xe};
    return boxes;
}

TEST(RegionTextBlockLines, ProfileRuns) {
    TbSpan spans[8];
    // Threshold (int)(10 x 0.4) = 4: runs above it.
    const int32_t inner[] = {0, 9, 9, 9, 0, 0, 9, 9, 2, 0};
    ASSERT_EQ(GetGyouList(100, inner, 10, spans, 8, 10, 0.4, 1), 2);
    EXPECT_EQ(spans[0].start, 101);
    EXPECT_EQ(spans[0].end, 104); // the first position at or below the threshold
    EXPECT_EQ(spans[1].start, 106);
    EXPECT_EQ(spans[1].end, 108);
    const int32_t toTheEnd[] = {0, 0, 9, 9, 9};
    ASSERT_EQ(GetGyouList(0, toTheEnd, 5, spans, 8, 10, 0.4, 1), 1);
    EXPECT_EQ(spans[0].end, 4); // closes at the last coordinate
    const int32_t speck[] = {0, 9, 0, 0, 9, 9, 9, 0};
    EXPECT_EQ(GetGyouList(0, speck, 8, spans, 8, 10, 0.4, 2), 1); // a run of length 1 is dropped
    EXPECT_EQ(spans[0].start, 4);
    EXPECT_EQ(spans[1].start, 0);
    // Span lengths against a size.
    const TbSpan good[] = {{0, 39}, {50, 81}}, bad[] = {{0, 39}, {50, 110}};
    EXPECT_EQ(IsHistogramInMargin(good, 2, 40, 0.4), 1);
    EXPECT_EQ(IsHistogramInMargin(bad, 2, 40, 0.4), 0);
    EXPECT_EQ(IsHistogramInMargin(nullptr, 0, 40, 0.4), 1);
    EXPECT_EQ(IsHistogramInMargin(good, 2, 1, 0.4), 0); // lo = 0
}

TEST(RegionTextBlockLines, RowsFoundFromThePixels) {
    struct Case {
        const char* name;
        std::vector<Box> chars;
        uint8_t choice;
        uint16_t lines, dir, perLine;
    } const cases[] = {
        {"three rows of twenty", rows(3, 20, 100, 70), 2, 3, 1, 20},
        {"a column of four",
         {{100, 100, 139, 139}, {100, 150, 139, 189}, {100, 200, 139, 239}, {100, 250, 139, 289}},
         2,
         1,
         2,
         4},
        {"rows only", rows(3, 20, 100, 70), 0, 3, 1, 20},
        // Set on a grid, lines fit the median character both ways; the white between the lines
        // tells them from the characters, also where there are more lines than characters a line.
        {"grid: eight rows of five", rows(8, 5, 100, 70, 40, 44), 2, 8, 1, 5},
        {"grid: eight columns of five", transposed(rows(8, 5, 100, 70, 40, 44)), 2, 8, 2, 5},
    };
    for (const Case& c : cases) {
        Tree t;
        t.paint(1200, 800, c.chars);
        Element* d = t.block(c.chars);
        const TbParams params = GetTbParams();
        ASSERT_EQ(CreateGyouset(&t.blocks, &t.bases.set, c.choice, &t.context, &params), 0) << c.name;
        ASSERT_EQ(t.blocks.count, 1) << c.name;
        ASSERT_EQ(d->child.count, c.lines) << c.name;
        EXPECT_EQ(d->dir, c.dir) << c.name;
        for (uint16_t i = 0; i < d->child.count; ++i)
            EXPECT_EQ(d->child.items[i]->child.count, c.perLine) << c.name << " line " << i;
        EXPECT_EQ(t.bases.set.count, c.chars.size()) << c.name;
    }
}

// Under rows set on a grid, a last row of two characters whose profile rises above the threshold only
// in runs thinner than a character: between white pixel rows of its strokes, or at one stroke the two
// share. The runs are widened to the characters they cross, its one row, so the block is still read
// in rows and not, on the grid, in columns.
TEST(RegionTextBlockLines, AShortRowOfStrokesIsOneRow) {
    std::vector<int> white{670, 671, 672, 673, 686, 687, 688, 689}, oneStroke;
    for (int y = 660; y < 700; ++y)
        if (y < 675 || y > 677) oneStroke.push_back(y);
    for (const std::vector<int>& cleared : {white, oneStroke}) {
        std::vector<Box> chars = rows(8, 5, 100, 70, 40, 44);
        chars.push_back({100, 660, 139, 699});
        chars.push_back({144, 660, 183, 699});
        Tree t;
        t.paint(1200, 800, chars);
        for (int y : cleared)
            for (int x = 100; x < 184; ++x)
                t.bits[size_t(y) * t.context.image.rowBytes + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
        Element* d = t.block(chars);
        const TbParams params = GetTbParams();
        SCOPED_TRACE(cleared.size() == white.size() ? "white rows between strokes" : "one stroke");
        ASSERT_EQ(CreateGyouset(&t.blocks, &t.bases.set, 2, &t.context, &params), 0);
        ASSERT_EQ(t.blocks.count, 1);
        EXPECT_EQ(d->dir, 1);
        ASSERT_EQ(d->child.count, 9);
        EXPECT_EQ(d->child.items[8]->child.count, 2);
        EXPECT_EQ(d->child.items[8]->ys, 660);
        EXPECT_EQ(d->child.items[8]->ye, 699);
    }
}

TEST(RegionTextBlockLines, DifferentGapsDivide) {
    // Rows at gaps 10, 10 and 30: hi = (int)(1.5 x 10) + 1 = 16, the cut in the middle of the 30.
    std::vector<Box> chars;
    for (int y : {100, 150, 200, 270})
        for (int c = 0; c < 5; ++c)
            chars.push_back({100 + 50 * c, y, 139 + 50 * c, y + 39});
    Tree t;
    Element* d = t.block(chars, true, 45);
    ASSERT_EQ(d->child.count, 4);
    ASSERT_EQ(DivideDan_DifferentGyouPitch(&t.blocks, d, 0.5), 0);
    ASSERT_EQ(t.blocks.count, 2);
    EXPECT_EQ(d->ye, 239);
    EXPECT_EQ(t.blocks.items[1]->ys, 270);
    EXPECT_EQ(t.blocks.items[1]->child.count, 1); // the part comes back with one line
    // Even gaps stay together.
    std::vector<Box> even;
    for (int y : {100, 150, 200, 250})
        for (int c = 0; c < 5; ++c)
            even.push_back({100 + 50 * c, y, 139 + 50 * c, y + 39});
    Tree u;
    Element* e = u.block(even, true, 45);
    ASSERT_EQ(DivideDan_DifferentGyouPitch(&u.blocks, e, 0.5), 0);
    EXPECT_EQ(u.blocks.count, 1);
}

// A row at a pitch of 44: a 、 in the lower left of its box is 13 pixels off the grid, 31 and 57
// from its neighbours' centres, and does not cut the row, whether it stands second or within the
// row; a missing character (a jump of two pitches between full-sized ones) does. Nor do the pieces
// growth leaves: a character taken apart into halves, a dot of a radical standing as a character
// of its own, a 。 taken into the right half of a kanji split in two, a kana with its voicing mark.
TEST(RegionTextBlockLines, AMarkDoesNotCutARow) {
    enum Shape { Mark, Empty, Halves, Dot, HalvesHoldingTheMark, Voiced };
    struct Case {
        const char* name;
        Shape shape;
        int at; // the box drawn in that shape
        uint16_t blocks;
    } const cases[] = {{"comma second", Mark, 1, 1},
                       {"comma within", Mark, 5, 1},
                       {"a character missing", Empty, 5, 2},
                       {"a character in two touching halves", Halves, 5, 1},
                       {"a dot of the second kanji's radical", Dot, 1, 1},
                       {"the mark after a kanji in its right half", HalvesHoldingTheMark, 5, 1},
                       {"a kana whose voicing mark is apart", Voiced, 5, 1}};
    for (const Case& c : cases) {
        std::vector<Box> chars;
        std::vector<std::pair<size_t, Box>> held; // further bases of the characters
        for (int k = 0; k < 10; ++k) {
            const int x = 100 + 44 * k;
            if (c.shape == HalvesHoldingTheMark && k == c.at + 1) continue; // the 。's box
            if (k != c.at) {
                chars.push_back({x + 2, 100, x + 41, 139});
                continue;
            }
            switch (c.shape) {
            case Mark:
                chars.push_back({x + 2, 125, x + 14, 137});
                break;
            case Empty:
                break;
            case Halves:
                chars.push_back({x + 2, 100, x + 13, 139});
                chars.push_back({x + 14, 100, x + 41, 139});
                break;
            case Dot:
                chars.push_back({x + 2, 108, x + 6, 119});
                chars.push_back({x + 8, 100, x + 41, 139});
                break;
            case HalvesHoldingTheMark:
                chars.push_back({x + 2, 100, x + 19, 139});
                chars.push_back({x + 24, 100, x + 35, 139});
                held.push_back({chars.size() - 1, {x + 46, 125, x + 58, 137}});
                break;
            case Voiced:
                chars.push_back({x + 2, 104, x + 34, 139});
                held.push_back({chars.size() - 1, {x + 37, 100, x + 43, 107}});
                break;
            }
        }
        Tree t;
        Element* d = t.block(chars, true, 45);
        ASSERT_EQ(d->child.count, 1) << c.name;
        for (const auto& [index, b] : held) {
            Element* m = d->child.items[0]->child.items[index];
            AddElemset(&m->child, t.bases.add(rect(ELEM_BASE, uint16_t(b.xs), uint16_t(b.ys), uint16_t(b.xe),
                                                   uint16_t(b.ye))));
            AreaElement(m);
        }
        SetDanParam(d, 1);
        ASSERT_EQ(DivideGyou_DifferentMojiPitch(&t.blocks, d, 0.5), 0) << c.name;
        EXPECT_EQ(t.blocks.count, c.blocks) << c.name;
    }
}

// Rows of Latin print at 300 dpi: letters of uneven widths on a 24-pixel x-height, some with an
// ascender or a descender, words apart by a space, rows 77 pixels apart; the middle row holds no
// descender and is thinner. Such rows differ in thickness, in the white between them and in their
// letters' pitch, which divides the block of an area of kanji and kana; in a Latin-only area the
// block keeps its rows together.
TEST(RegionTextBlockLines, LatinRowsStayOneBlock) {
    const int widths[] = {20, 8, 27, 18, 15, 22, 9, 19};
    std::vector<Box> chars;
    for (int r = 0; r < 3; ++r) {
        const int y = 100 + 77 * r;
        int x = 100;
        for (int k = 0; k < 40; ++k) {
            const int w = widths[(k + r) % 8];
            const bool ascender = k % 5 == 1, descender = r != 1 && k % 7 == 3;
            chars.push_back({x, ascender ? y : y + 8, x + w - 1, descender ? y + 40 : y + 31});
            x += w + (k % 4 == 3 ? 14 : 3);
        }
    }
    for (const int latin : {0, 1}) {
        Tree t;
        t.paint(1400, 400, chars);
        t.context.latinOnly = latin;
        Element* d = t.block(chars);
        const TbParams params = GetTbParams();
        ASSERT_EQ(CreateGyouset(&t.blocks, &t.bases.set, 0, &t.context, &params), 0) << latin;
        if (!latin) {
            EXPECT_GT(t.blocks.count, 1);
            continue;
        }
        ASSERT_EQ(t.blocks.count, 1);
        ASSERT_EQ(d->child.count, 3);
        EXPECT_EQ(d->dir, 1);
        for (uint16_t i = 0; i < d->child.count; ++i)
            EXPECT_EQ(d->child.items[i]->child.count, 40) << "row " << i;
    }
}

// Rows of Latin print whose only descenders are two letters like y: a thin stem under the x-height
// and a wide foot. Across the stems the profile stays below its threshold, across the feet it does
// not, so the feet make a run of their own, a few pixels thick, under their row. In a Latin-only
// area that run is the row's: every row keeps all its letters, none is cut into a line of tails.
TEST(RegionTextBlockLines, LatinTailsStayWithTheirRow) {
    const int widths[] = {20, 8, 27, 18, 15, 22, 9, 19};
    std::vector<Box> chars, ink;
    for (int r = 0; r < 3; ++r) {
        const int y = 100 + 77 * r;
        int x = 100;
        for (int k = 0; k < 30; ++k) {
            const int w = widths[(k + r) % 8];
            const bool ascender = k % 5 == 1, tail = r == 1 && (k == 6 || k == 17);
            chars.push_back({x, ascender ? y : y + 8, x + w - 1, tail ? y + 44 : y + 31});
            ink.push_back(chars.back());
            if (tail) {
                ink.back().ye = y + 31;
                ink.push_back({x + w / 2 - 2, y + 32, x + w / 2 + 1, y + 39});
                ink.push_back({x, y + 40, x + w - 1, y + 44});
            }
            x += w + (k % 4 == 3 ? 14 : 3);
        }
    }
    Tree t;
    t.paint(1100, 400, ink);
    t.context.latinOnly = 1;
    Element* d = t.block(chars);
    const TbParams params = GetTbParams();
    ASSERT_EQ(CreateGyouset(&t.blocks, &t.bases.set, 0, &t.context, &params), 0);
    ASSERT_EQ(t.blocks.count, 1);
    ASSERT_EQ(d->child.count, 3);
    for (uint16_t i = 0; i < d->child.count; ++i)
        EXPECT_EQ(d->child.items[i]->child.count, 30) << "row " << i;
    EXPECT_EQ(d->child.items[1]->ye, 100 + 77 + 44);
}

// Three rows of ten characters at a pitch of 44, rows 70 apart: four kanji (40 x 40) and six flat
// kana (40 x 24, in the middle of the row) to a row, so that the median character is a kana, lower
// than the rows are thick. Measured against its larger extent, the em, the rows fit and are the
// lines; against its height only the columns would.
TEST(RegionTextBlockLines, RowsOfFlatKanaAreRows) {
    std::vector<Box> chars;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 10; ++k) {
            const int x = 100 + 44 * k, y = 100 + 70 * r;
            chars.push_back(k % 5 == 0 || k % 5 == 3 ? Box{x, y, x + 39, y + 39}
                                                     : Box{x, y + 8, x + 39, y + 31});
        }
    Tree t;
    t.paint(600, 400, chars);
    Element* d = t.block(chars);
    const TbParams params = GetTbParams();
    ASSERT_EQ(CreateGyouset(&t.blocks, &t.bases.set, 2, &t.context, &params), 0);
    ASSERT_EQ(t.blocks.count, 1);
    EXPECT_EQ(d->dir, 1);
    ASSERT_EQ(d->child.count, 3);
    for (uint16_t i = 0; i < d->child.count; ++i)
        EXPECT_EQ(d->child.items[i]->child.count, 10) << "row " << i;
}

// What a seed is read as tells the area's script: letters and digits of either width are Latin,
// kana and kanji are not, marks and punctuation tell nothing.
TEST(RegionTextBlockLines, SeedScripts) {
    using ryouiki::SeedScript;
    const struct {
        uint32_t code;
        SeedScript script;
    } cases[] = {{'a', SeedScript::Latin},    {'Z', SeedScript::Latin},      {'7', SeedScript::Latin},
                 {0x8281, SeedScript::Latin}, {0x8260, SeedScript::Latin},   {0x824F, SeedScript::Latin},
                 {'.', SeedScript::Neither},  {0x8141, SeedScript::Neither}, {0x2E41, SeedScript::Neither},
                 {0xB1, SeedScript::Other},   {0x82A0, SeedScript::Other},   {0x8340, SeedScript::Other},
                 {0x889F, SeedScript::Other}};
    for (const auto& c : cases)
        EXPECT_EQ(ryouiki::seedScript(c.code), c.script) << std::hex << c.code;
}

// Four columns of eight characters, the second from the right shorter, with a jump in its pitch: the
// block is cut along that column only; the long columns beside it stay whole, not cut where the
// short one ends.
TEST(RegionTextBlockLines, APitchJumpInAShortColumnCutsOnlyThatColumn) {
    const int xs[] = {310, 240, 170, 100};
    std::vector<std::vector<Box>> columns;
    for (int k = 0; k < 4; ++k) {
        std::vector<Box> chars;
        const std::vector<int> at = k == 1 ? std::vector<int>{100, 144, 188, 277, 321}
                                           : std::vector<int>{100, 144, 188, 232, 276, 320, 364, 408};
        for (const int y : at)
            chars.push_back({xs[k], y, xs[k] + 39, y + 39});
        columns.push_back(chars);
    }
    Tree t;
    Element* d = t.lines(columns, 2);
    ASSERT_EQ(DivideGyou_DifferentMojiPitch(&t.blocks, d, 0.5), 0);
    ASSERT_GT(t.blocks.count, 1);
    for (uint16_t b = 0; b < t.blocks.count; ++b) {
        const Element* e = t.blocks.items[b];
        if (e->xs <= xs[1] && xs[1] <= e->xe) continue; // the short column's pieces
        EXPECT_EQ(e->ys, 100) << "block " << b;
        EXPECT_EQ(e->ye, 447) << "block " << b;
    }
}

TEST(RegionTextBlockLines, CharactersOverTwoRowsAreCut) {
    Tree t;
    std::vector<Box> chars = {{100, 100, 139, 139}, {150, 120, 189, 170}, {200, 150, 239, 189}};
    Element* d = t.block(chars);
    d->xs = 100;
    d->xe = 239;
    const TbSpan spans[] = {{100, 139}, {150, 189}};
    ASSERT_EQ(DivideMoji_OnMultiGyou(d, &t.blocks, &t.bases.set, spans, 2, 1), 0);
    const Elemset& line = d->child.items[0]->child;
    ASSERT_EQ(line.count, 4);
    // The middle character is cut at 139 + (150 - 139) / 2 = 144; so is its base.
    EXPECT_EQ(line.items[1]->ye, 144);
    EXPECT_EQ(line.items[3]->ys, 145);
    EXPECT_EQ(line.items[3]->ye, 170);
    EXPECT_EQ(t.bases.set.count, 4);
    // A span as thin as a rule makes no line; the characters that met no span leave the tree.
    const TbSpan thin[] = {{195, 196}};
    Tree r;
    Element* e = r.block({{100, 195, 400, 196}, {100, 300, 139, 339}});
    ASSERT_EQ(CreateGyouUniteMoji(e, &r.blocks, &r.bases.set, thin, 1, 1), 0);
    EXPECT_EQ(e->child.count, 0);
    EXPECT_EQ(r.bases.set.count, 2);
}

} // namespace

namespace {

// A block of rows of characters (width w, height h, pitch apart), lines and parameters set.
Element* rowsBlock(Tree& t, int x, int y, int rowCount, int perRow, int w, int h, int pitch = 50,
                   int step = 70) {
    std::vector<Box> chars;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < perRow; ++c)
            chars.push_back({x + c * pitch, y + r * step, x + c * pitch + w - 1, y + r * step + h - 1});
    return t.block(chars, true, step > h ? h + 1 : 1);
}

TEST(RegionTextBlockUnion, MergeByLineSize) {
    const TbParams params = GetTbParams();
    struct Case {
        int neighbourHeight;
        uint16_t blocks;
    } const cases[] = {{30, 1}, {35, 1}, {36, 2}, {25, 1}, {24, 2}};
    for (const Case& c : cases) {
        Tree t;
        Element* d = rowsBlock(t, 100, 100, 1, 5, 30, 30, 40);
        // Two character widths to the right of the block.
        rowsBlock(t, 100 + 4 * 40 + 30 + 60, 100, 1, 5, 30, c.neighbourHeight, 40);
        ASSERT_EQ(d->size, 30);
        ASSERT_EQ(UniteDanset_NotUniteGyou(d, &t.blocks, nullptr, &params), 0);
        EXPECT_EQ(t.blocks.count, c.blocks) << c.neighbourHeight;
        if (c.blocks == 1) {
            EXPECT_EQ(d->child.count, 2) << c.neighbourHeight; // lines appended, not merged
        }
    }
    // The whole pass: the taller block takes in the other from its side (30 lies within 30 .. 42).
    Tree both;
    rowsBlock(both, 100, 100, 1, 5, 30, 30, 40);
    rowsBlock(both, 100 + 4 * 40 + 30 + 60, 100, 1, 5, 30, 36, 40);
    ASSERT_EQ(MergeDanset(&both.blocks, nullptr, &params), 0);
    EXPECT_EQ(both.blocks.count, 1);
    // Three character widths away stays apart.
    Tree far;
    rowsBlock(far, 100, 100, 1, 5, 30, 30, 40);
    rowsBlock(far, 100 + 4 * 40 + 30 + 91, 100, 1, 5, 30, 30, 40);
    ASSERT_EQ(MergeDanset(&far.blocks, nullptr, &params), 0);
    EXPECT_EQ(far.blocks.count, 2);
}

// Blocks of two lines of kana-sized characters (30) with a kanji (40) here and there, the lines 40
// thick and 36 apart, one block below (or, in columns, left of) the other: the white space between
// them is wider than the median character, a kana, but not than a line, so they are one block;
// 41 apart they stay two.
TEST(RegionTextBlockUnion, StackedBlocksMergeAcrossALineGap) {
    const TbParams params = GetTbParams();
    const auto line = [](int across, bool columns) {
        std::vector<Box> chars;
        for (int c = 0; c < 6; ++c) {
            const bool kanji = c % 3 == 0;
            const int along = 100 + c * 44, inset = kanji ? 0 : 5, size = kanji ? 40 : 30;
            const Box b{along, across + inset, along + size - 1, across + inset + size - 1};
            chars.push_back(columns ? Box{b.ys, b.xs, b.ye, b.xe} : b);
        }
        return chars;
    };
    for (const bool columns : {false, true})
        for (const int gap : {36, 41}) {
            Tree t;
            const int step = 40 + 36;
            const int second = 100 + 2 * step - 36 + gap;
            // Columns are read right to left: the second block lies left of the first.
            const auto at = [&](int across) { return columns ? 1000 - across : across; };
            t.lines({line(at(100), columns), line(at(100 + step), columns)}, columns ? 2 : 1);
            t.lines({line(at(second), columns), line(at(second + step), columns)}, columns ? 2 : 1);
            ASSERT_EQ(t.blocks.items[0]->size, 40);
            ASSERT_EQ(MergeDanset(&t.blocks, nullptr, &params), 0);
            EXPECT_EQ(t.blocks.count, gap <= 40 ? 1 : 2) << (columns ? "columns " : "rows ") << gap;
        }
}

// Blocks of Latin rows, 32 pixels thick on an x-height of 24 and rows 77 pixels apart, stacked
// with more white between them than a row is thick (rows that lack ascenders or descenders at the
// block's edge). A Latin-only area unites them across up to twice that thickness; others do not.
TEST(RegionTextBlockUnion, LatinBlocksMergeAcrossTheirRowsWhite) {
    const TbParams params = GetTbParams();
    const int widths[] = {20, 8, 27, 18, 15, 22, 9, 19};
    const auto row = [&](int y) {
        std::vector<Box> chars;
        for (int k = 0, x = 100; k < 12; ++k) {
            const int w = widths[k % 8];
            chars.push_back({x, k % 4 == 1 ? y : y + 8, x + w - 1, y + 31});
            x += w + (k % 4 == 3 ? 14 : 3);
        }
        return chars;
    };
    struct Case {
        int gap;
        bool latin, merged;
    } const cases[] = {{50, false, false}, {50, true, true}, {64, true, true}, {70, true, false}};
    for (const Case& c : cases) {
        Tree t;
        t.lines({row(100), row(177)}, 1);
        const int second = 177 + 32 + c.gap;
        t.lines({row(second), row(second + 77)}, 1);
        ASSERT_EQ(t.blocks.items[0]->size, 32);
        ASSERT_EQ(ryouiki::mergeDanset(&t.blocks, nullptr, &params, c.latin), 0);
        EXPECT_EQ(t.blocks.count, c.merged ? 1 : 2) << c.gap << (c.latin ? " Latin" : "");
    }
}

// Three columns 30 apart, the middle one in two pieces; the outer columns come first in the set,
// so that only the middle column made whole can take them in (the union with one of its pieces
// would hold the other). The whole column takes in the left one, before it in the set, and is then
// tried again: the right one joins too.
TEST(RegionTextBlockUnion, AColumnMadeWholeTakesInBothNeighbours) {
    const TbParams params = GetTbParams();
    const auto column = [](int x, int y0, int y1) {
        std::vector<Box> chars;
        for (int y = y0; y + 39 <= y1; y += 50)
            chars.push_back({x, y, x + 39, y + 39});
        return chars;
    };
    Tree t;
    t.lines({column(100, 100, 899)}, 2);
    t.lines({column(240, 100, 899)}, 2);
    t.lines({column(170, 100, 499)}, 2);
    t.lines({column(170, 550, 899)}, 2);
    ASSERT_EQ(MergeDanset(&t.blocks, nullptr, &params), 0);
    ASSERT_EQ(t.blocks.count, 1);
    const Element* d = t.blocks.items[0];
    EXPECT_EQ(d->child.count, 4);
    EXPECT_EQ(d->xs, 100);
    EXPECT_EQ(d->xe, 279);
}

TEST(RegionTextBlockUnion, NeighboursContinuingTheirRows) {
    const TbParams params = GetTbParams();
    Tree t;
    Element* d = rowsBlock(t, 100, 100, 2, 4, 40, 40);
    rowsBlock(t, 100 + 4 * 50, 100, 2, 4, 40, 40); // the rows go on after one pitch
    ASSERT_EQ(UniteDanset_NearDan(&t.blocks, d, nullptr, &params), 0);
    ASSERT_EQ(t.blocks.count, 1);
    ASSERT_EQ(d->child.count, 2);
    EXPECT_EQ(d->child.items[0]->child.count, 8); // merged line by line
    EXPECT_EQ(d->xe, 100 + 7 * 50 + 39);
    // A separator in the union keeps them apart; so do rows out of line.
    Tree s;
    Element* e = rowsBlock(s, 100, 100, 2, 4, 40, 40);
    rowsBlock(s, 100 + 4 * 50, 100, 2, 4, 40, 40);
    OwnedSet separators;
    separators.add(rect(ELEM_FIGURE, 292, 80, 296, 300));
    ASSERT_EQ(UniteDanset_NearDan(&s.blocks, e, &separators.set, &params), 0);
    EXPECT_EQ(s.blocks.count, 2);
    Tree o;
    Element* f = rowsBlock(o, 100, 100, 2, 4, 40, 40);
    rowsBlock(o, 100 + 4 * 50, 125, 2, 4, 40, 40);
    ASSERT_EQ(UniteDanset_NearDan(&o.blocks, f, nullptr, &params), 0);
    EXPECT_EQ(o.blocks.count, 2);
    // A single character has no pitch to judge the gap by: it takes the character beside it, but
    // not one at the start of the next column's row, across the gutter.
    struct Case {
        int gap;
        uint16_t blocks;
    } const cases[] = {{20, 1}, {60, 1}, {61, 2}, {533, 2}};
    for (const Case& c : cases) {
        Tree one;
        Element* g = rowsBlock(one, 1171, 2058, 1, 1, 30, 34);
        rowsBlock(one, 1171 + 30 + c.gap, 2058, 1, 1, 26, 34);
        ASSERT_EQ(g->pitch, 0);
        ASSERT_EQ(UniteDanset_NearDan(&one.blocks, g, nullptr, &params), 0);
        EXPECT_EQ(one.blocks.count, c.blocks) << c.gap;
    }
}

TEST(RegionTextBlockUnion, SingleCharacterBesideALine) {
    const TbParams params = GetTbParams();
    struct Case {
        int height;
        uint8_t choice;
        uint16_t blocks;
    } const cases[] = {{40, 2, 1}, {46, 2, 1}, {60, 2, 2}, {40, 1, 2}};
    for (const Case& c : cases) {
        Tree t;
        Element* d = rowsBlock(t, 100, 100, 1, 4, 40, 40);
        Element* g = t.block({{300, 100, 339, 100 + c.height - 1}});
        ASSERT_EQ(UniteDanset_SingleDan(&t.blocks, d, nullptr, c.choice, &params), 0);
        EXPECT_EQ(t.blocks.count, c.blocks) << c.height << " choice " << int(c.choice);
        if (c.blocks == 2) {
            EXPECT_EQ(g->dir, c.choice == 1 ? 0 : 1);
        } else {
            EXPECT_EQ(d->child.items[0]->child.count, 5);
        }
    }
    // Two single characters in one row: near they join, across a column gutter they do not.
    for (const auto& [gap, blocks] : {std::pair{20, 1}, {533, 2}}) {
        Tree t;
        Element* d = rowsBlock(t, 1171, 2058, 1, 1, 30, 34); // a row of one character: pitch 0
        t.block({{1201 + gap, 2058, 1226 + gap, 2091}});
        ASSERT_EQ(UniteDanset_SingleDan(&t.blocks, d, nullptr, 2, &params), 0);
        EXPECT_EQ(t.blocks.count, blocks) << gap;
    }
}

} // namespace

namespace {

TEST(RegionTextBlockConsolidate, CandidatesMeltIntoOneBlock) {
    const TbParams params = GetTbParams();
    Tree t;
    // Two candidates grown from neighbouring seeds share the third and fourth characters' bases.
    Element* a =
        t.block({{100, 100, 129, 139}, {140, 100, 169, 139}, {180, 100, 209, 139}, {220, 100, 249, 139}});
    Element* b = t.block({{260, 100, 289, 139}, {300, 100, 329, 139}});
    Element* shared1 = CreateElement(ELEM_MOJI, ELEM_FREE, 0);
    AddElemset(&shared1->child, a->child.items[0]->child.items[2]->child.items[0]);
    CopyElementArea(a->child.items[0]->child.items[2], shared1);
    AddElemset(&b->child.items[0]->child, shared1);
    Elemset one{1, &b};
    AreaElemset(&b->child);
    AreaElemset(&one);
    // A block far away stays on its own.
    t.block({{900, 100, 929, 139}, {940, 100, 969, 139}});
    ASSERT_EQ(UniteDanset(&t.blocks, &params), 0);
    ASSERT_EQ(t.blocks.count, 2);
    EXPECT_EQ(t.blocks.items[0]->child.items[0]->child.count, 6); // the shared character once
    EXPECT_EQ(t.blocks.items[0]->xs, 100);
    EXPECT_EQ(t.blocks.items[0]->xe, 329);
    EXPECT_EQ(t.bases.set.count, 8);
}

TEST(RegionTextBlockConsolidate, OddSizedCharactersExplode) {
    Tree t;
    std::vector<Box> chars;
    for (int c = 0; c < 20; ++c)
        chars.push_back({100 + 40 * c, 100, 129 + 40 * c, 139});
    Element* d = t.block(chars);
    // One character 70 wide made of two bases.
    Element* wide = CreateElementRect(ELEM_MOJI, ELEM_FREE, 0, 1000, 100, 1069, 139);
    AddElemset(&wide->child, t.bases.add(rect(ELEM_BASE, 1000, 100, 1029, 139)));
    AddElemset(&wide->child, t.bases.add(rect(ELEM_BASE, 1040, 100, 1069, 139)));
    AddElemset(&d->child.items[0]->child, wide);
    int w = 0, h = 0;
    ASSERT_EQ(DivideDanset_DifferentMojiSize(d, &w, &h, 0.3), 0);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(d->child.items[0]->child.count, 22);
}

// Of two characters off the standard size, each made of two strokes that do not touch, the one
// wider than the standard holds two characters and comes apart; い, narrower than the standard
// (24 against 36 - 30 %), is one character and keeps its strokes.
TEST(RegionTextBlockConsolidate, OnlyOversizedCharactersExplode) {
    struct Case {
        const char* name;
        int left, right; // the two strokes' widths, 6 pixels apart
        uint16_t characters;
    } const cases[] = {{"wider: two characters", 36, 36, 22}, {"narrower: い", 4, 14, 21}};
    for (const Case& c : cases) {
        Tree t;
        std::vector<Box> chars;
        for (int k = 0; k < 20; ++k)
            chars.push_back({100 + 44 * k, 100, 135 + 44 * k, 136});
        Element* d = t.block(chars);
        const int xs = 1000, xe = xs + c.left + 6 + c.right - 1;
        Element* two = CreateElementRect(ELEM_MOJI, ELEM_FREE, 0, xs, 100, uint16_t(xe), 136);
        AddElemset(&two->child, t.bases.add(rect(ELEM_BASE, xs, 100, uint16_t(xs + c.left - 1), 120)));
        AddElemset(&two->child,
                   t.bases.add(rect(ELEM_BASE, uint16_t(xe - c.right + 1), 100, uint16_t(xe), 136)));
        AddElemset(&d->child.items[0]->child, two);
        int w = 0, h = 0;
        ASSERT_EQ(DivideDanset_DifferentMojiSize(d, &w, &h, 0.3), 0) << c.name;
        EXPECT_EQ(w, 36) << c.name;
        EXPECT_EQ(d->child.items[0]->child.count, c.characters) << c.name;
    }
}

// The standard size comes from the sizes themselves, not from the order of the characters: a line
// that opens with a character between the single size and the merged one must still find the
// single size, so that characters merged two by two are exploded.
TEST(RegionTextBlockConsolidate, StandardSizeDoesNotDependOnCharacterOrder) {
    Tree t;
    std::vector<Box> chars;
    int x = 100;
    for (int height : {48, 30, 30, 30, 30, 30, 45, 45}) {
        chars.push_back({x, 100, x + 29, 100 + height - 1});
        x += 40;
    }
    Element* d = t.block(chars);
    for (int k = 0; k < 3; ++k, x += 40) {
        // Two characters of 30 taken as one of 60.
        Element* tall = CreateElementRect(ELEM_MOJI, ELEM_FREE, 0, uint16_t(x), 100, uint16_t(x + 29), 159);
        AddElemset(&tall->child, t.bases.add(rect(ELEM_BASE, uint16_t(x), 100, uint16_t(x + 29), 129)));
        AddElemset(&tall->child, t.bases.add(rect(ELEM_BASE, uint16_t(x), 130, uint16_t(x + 29), 159)));
        AddElemset(&d->child.items[0]->child, tall);
    }
    int w = 0, h = 0;
    ASSERT_EQ(DivideDanset_DifferentMojiSize(d, &w, &h, 0.3), 0);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(d->child.items[0]->child.count, 14);
}

// A column of print: kana 27 to 35 pixels high and kanji 36 to 46 lie within 30 % of one size, but
// not of one another, while the characters merged two by two during growth (62, two bases each)
// are all alike and outnumber each of the two. The standard size is still the single characters',
// whatever the order the melted candidates handed them in, and the merged pairs come apart.
TEST(RegionTextBlockConsolidate, StandardSizeIsTheSingleCharacters) {
    struct Case {
        const char* name;
        bool pairsFirst, reversed;
    } const cases[] = {{"pairs last", false, false}, {"pairs first", true, false}, {"reversed", false, true}};
    for (const Case& c : cases) {
        Tree t;
        std::vector<int> heights{27, 30, 33, 35, 38, 42, 46};
        if (c.reversed) std::reverse(heights.begin(), heights.end());
        std::vector<Box> chars;
        int y = 100;
        for (const int height : heights) {
            chars.push_back({100, y, 139, y + height - 1});
            y += 50;
        }
        Element* d = t.block(chars);
        Elemset& line = d->child.items[0]->child;
        for (int k = 0; k < 5; ++k, y += 70) {
            Element* pair =
                CreateElementRect(ELEM_MOJI, ELEM_FREE, 0, 100, uint16_t(y), 139, uint16_t(y + 61));
            AddElemset(&pair->child, t.bases.add(rect(ELEM_BASE, 100, uint16_t(y), 139, uint16_t(y + 29))));
            AddElemset(&pair->child,
                       t.bases.add(rect(ELEM_BASE, 100, uint16_t(y + 32), 139, uint16_t(y + 61))));
            AddElemset(&line, pair);
        }
        if (c.pairsFirst) std::rotate(line.items, line.items + heights.size(), line.items + line.count);
        int w = 0, h = 0;
        ASSERT_EQ(DivideDanset_DifferentMojiSize(d, &w, &h, 0.3), 0) << c.name;
        EXPECT_EQ(w, 40) << c.name;
        EXPECT_EQ(h, 38) << c.name;
        EXPECT_EQ(line.count, 17) << c.name; // 7 single characters, 5 pairs in two
    }
}

// A row whose growth merged neighbours two by two so often that the merged characters (80 wide)
// outnumber the single ones (36): a merged character that holds the bases of single characters of
// the row does not vote, so the standard width is the single one and every merged one comes apart,
// also the two whose single characters are missing.
TEST(RegionTextBlockConsolidate, MergedCharactersDoNotSetTheStandardSize) {
    Tree t;
    std::vector<Box> chars;
    for (int k = 0; k < 6; ++k)
        chars.push_back({100 + 44 * k, 100, 135 + 44 * k, 139});
    Element* d = t.block(chars);
    Elemset& line = d->child.items[0]->child;
    const auto pair = [&](Element* a, Element* b) {
        Element* m = CreateElementRect(ELEM_MOJI, ELEM_FREE, 0, a->xs, 100, b->xe, 139);
        AddElemset(&m->child, a);
        AddElemset(&m->child, b);
        AddElemset(&line, m);
    };
    for (int k = 0; k < 5; ++k)
        pair(line.items[k]->child.items[0], line.items[k + 1]->child.items[0]);
    for (int k = 6; k < 10; k += 2)
        pair(t.bases.add(rect(ELEM_BASE, uint16_t(100 + 44 * k), 100, uint16_t(135 + 44 * k), 139)),
             t.bases.add(rect(ELEM_BASE, uint16_t(144 + 44 * k), 100, uint16_t(179 + 44 * k), 139)));
    int w = 0, h = 0;
    ASSERT_EQ(DivideDanset_DifferentMojiSize(d, &w, &h, 0.3), 0);
    EXPECT_EQ(w, 36);
    EXPECT_EQ(line.count, 10); // the 6 single characters and the 4 of the two lone merged ones
}

TEST(RegionTextBlockConsolidate, BlocksSplitAboveASeparator) {
    Tree t;
    std::vector<Box> chars;
    for (int r = 0; r < 4; ++r)
        chars.push_back({100, 100 + 50 * r, 139, 139 + 50 * r}); // a column of four
    t.block(chars);
    OwnedSet separators;
    separators.add(rect(ELEM_FIGURE, 90, 245, 300, 400)); // meets the fourth character only
    ASSERT_EQ(DivideDanset_OverlapEtcsetOrOtherDan(&t.blocks, &separators.set), 0);
    ASSERT_EQ(t.blocks.count, 2);
    EXPECT_EQ(t.blocks.items[0]->ye, 239);
    EXPECT_EQ(t.blocks.items[1]->ys, 250);
    // Pitches of 0 everywhere: no block is odd.
    Tree z;
    z.block({{100, 100, 139, 139}, {150, 100, 189, 139}});
    z.block({{120, 100, 159, 139}, {170, 100, 209, 139}});
    int px = -1, py = -1;
    ASSERT_EQ(GetDansetTruePitch(&z.blocks, &px, &py, 0.25), 0);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    ASSERT_EQ(DivideDanset_DifferentMojiPitch(&z.blocks, &z.blocks, 0.25), 0);
    EXPECT_EQ(z.blocks.count, 2);
}

} // namespace

namespace {

struct Seeded {
    OwnedSet bases;
    Element* block = nullptr;
    Seeded(const std::vector<Box>& boxes, int seed) {
        attach();
        for (const Box& b : boxes)
            bases.add(rect(ELEM_BASE, uint16_t(b.xs), uint16_t(b.ys), uint16_t(b.xe), uint16_t(b.ye)));
        for (uint16_t i = 0; i < bases.set.count; ++i)
            bases[i]->flag = 1;
        block = CreateSingleDanFromBase(bases[seed]);
        bases[seed]->flag = 0;
    }
    ~Seeded() { FreeElementMemory(block, ELEM_BASE); }
    int characters() const { return block->child.items[0]->child.count; }
};

TEST(RegionTextBlockGrowth, AnEvenLineIsCollectedAtItsFirstPitch) {
    const TbParams params = GetTbParams();
    struct Case {
        const char* name;
        int shift; // of the seventh character
        int collected;
    } const cases[] = {{"even", 0, 8}, {"within the widening", 4, 8}, {"beyond it", 6, 6}};
    for (const Case& c : cases) {
        std::vector<Box> boxes;
        for (int i = 0; i < 8; ++i) {
            const int x = 100 + 50 * i + (i >= 6 ? c.shift : 0);
            boxes.push_back({x, 100, x + 39, 139});
        }
        Seeded s(boxes, 0);
        ASSERT_EQ(CreateDan(s.block, &s.bases.set, nullptr, &params), 0) << c.name;
        EXPECT_EQ(s.characters(), c.collected) << c.name;
        EXPECT_EQ(s.block->pitch_x, 50) << c.name;
        EXPECT_EQ(s.block->pitch_y, 0) << c.name;
    }
    // Grown from the middle, both ways.
    std::vector<Box> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back({100 + 50 * i, 100, 139 + 50 * i, 139});
    Seeded mid(boxes, 2);
    ASSERT_EQ(CreateDan(mid.block, &mid.bases.set, nullptr, &params), 0);
    EXPECT_EQ(mid.characters(), 5);
    EXPECT_EQ(mid.block->xs, 100);
    EXPECT_EQ(mid.block->xe, 339);
    // A first neighbour farther than a character width is not taken; a lone character has no pitch.
    Seeded lone({{100, 100, 139, 139}, {190, 100, 229, 139}}, 0);
    ASSERT_EQ(CreateDan(lone.block, &lone.bases.set, nullptr, &params), 0);
    EXPECT_EQ(lone.characters(), 1);
    EXPECT_EQ(lone.block->pitch_x, 0);
}

// A character that took three stacked characters fixes a pitch of three: its window, moved up by
// that pitch past a small character, reaches over the white space between two blocks of columns.
// A base beyond more than two characters' worth of white space is not taken; a nearer one is.
TEST(RegionTextBlockGrowth, NoStepOverWhiteSpaceBetweenBlocks) {
    const TbParams params = GetTbParams();
    struct Case {
        int white; // between the small character and the base above it
        bool taken;
    } const cases[] = {{169, false}, {120, false}, {82, true}, {60, true}};
    for (const Case& c : cases) {
        const int top = 652 - c.white - 40;
        Seeded s(
            {{100, 848, 139, 980}, {100, 703, 139, 835}, {100, 652, 139, 692}, {100, top, 139, top + 39}}, 0);
        uint16_t pitch = 0;
        ASSERT_EQ(CreateDanSingleDirection(0, s.block, &s.bases.set, nullptr, &pitch, TB_UP, &params), 0);
        EXPECT_EQ(pitch, 145) << c.white;
        EXPECT_EQ(s.block->ys, c.taken ? top : 652) << c.white;
    }
}

// A character that took a whole word (200 pixels wide, 44 high) grows to the right. Its width lets
// the first step go as far as 200 pixels, over the 100-pixel gutter to the next column's first
// letter. A Latin row steps over a word space but not over white one and a half times as wide as
// its letters are high.
TEST(RegionTextBlockGrowth, LatinRowsStopAtTheGutter) {
    const TbParams params = GetTbParams();
    struct Case {
        int white;
        bool latin, taken;
    } const cases[] = {{100, false, true}, {100, true, false}, {70, true, false}, {20, true, true}};
    for (const Case& c : cases) {
        const int x = 300 + c.white;
        Seeded s({{100, 100, 299, 143}, {x, 108, x + 21, 143}}, 0);
        uint16_t pitch = 0;
        ASSERT_EQ(ryouiki::createDanSingleDirection(0, s.block, &s.bases.set, nullptr, &pitch, TB_RIGHT,
                                                    &params, c.latin),
                  0);
        EXPECT_EQ(s.characters(), c.taken ? 2 : 1) << c.white << (c.latin ? " Latin" : "");
    }
}

// A column set at 44 pixels, kanji 40 high of a short top stroke and a body, one 、 in the upper
// right of its box next to the seed. The mark's centre lies 11 pixels off the grid: a pitch taken
// from it moves the window onto the next kanji's stroke or short of a kanji's body within a step
// or two. The next full-sized character fixes the pitch; every character comes out whole.
TEST(RegionTextBlockGrowth, AMarkBesideTheSeedFixesNoPitch) {
    const TbParams params = GetTbParams();
    struct Case {
        const char* name;
        int mark;        // box of the 、; the seed is box 3
        int first, then; // directions grown in turn
    } const cases[] = {{"mark above, grown up first", 2, TB_UP, TB_DOWN},
                       {"mark below, grown down first", 4, TB_DOWN, TB_UP}};
    for (const Case& c : cases) {
        std::vector<Box> boxes{{100, 234, 139, 273}}; // the seed, box 3, one base
        for (int k = 0; k < 9; ++k) {
            const int top = 100 + 44 * k;
            if (k == c.mark)
                boxes.push_back({124, top + 4, 136, top + 16});
            else if (k != 3)
                boxes.insert(boxes.end(), {{100, top + 2, 139, top + 8}, {100, top + 11, 139, top + 41}});
        }
        Seeded s(boxes, 0);
        uint16_t pitch = 0;
        for (int d : {c.first, c.then})
            ASSERT_EQ(CreateDanSingleDirection(0, s.block, &s.bases.set, nullptr, &pitch, d, &params), 0)
                << c.name;
        EXPECT_EQ(pitch, 44) << c.name;
        const Element* line = s.block->child.items[0];
        EXPECT_GE(line->child.count, 4) << c.name;
        for (uint16_t i = 0; i < line->child.count; ++i) {
            const Element* m = line->child.items[i];
            const int h = m->ye - m->ys + 1;
            EXPECT_TRUE(h == 13 || h == 40) << c.name << ": character " << m->ys << "-" << m->ye;
        }
    }
}

// A reader that gives the seed stages their distances in turn, all for one code: a user-defined
// code, which the printed-type table never has a row for, so that the fixed threshold of its band
// (1200) judges it whatever the build measured.
constexpr uint16_t kStageCode = 0xF040;
std::vector<uint16_t> gStageDistances;
size_t gStageCalls = 0;
uint32_t scriptedStages(const VUMOOCR_IMAGE*, int, const Element*, VUMOOCR_ONECHAR* candidates,
                        const TbArea*) {
    const uint16_t d = gStageCalls < gStageDistances.size() ? gStageDistances[gStageCalls] : 0xFFFF;
    ++gStageCalls;
    candidates->cands[0] = VUMOOCR_CAND{kStageCode, d};
    return 0;
}

TEST(RegionTextBlockGrowth, TheSeedKeepsTheBasesOfItsBestStage) {
    struct Case {
        const char* name;
        std::vector<uint16_t> distances; // stage k reads the seed with k bases added
        int bases;                       // of the seed character afterwards
        uint16_t best;
    } const cases[] = {
        {"equal best at stages 2 and 5", {900, 800, 500, 700, 600, 500, 950}, 3, 500},
        {"stage 5 better", {900, 800, 500, 700, 600, 499, 950}, 6, 499},
        {"the seed alone best", {400, 800, 500, 700, 600, 500, 950}, 1, 400},
        {"best not printed type", {1201, 1300, 1250, 1400, 1500, 1600, 1700}, 1, 1201},
    };
    for (const Case& c : cases) {
        std::vector<Box> boxes{{100, 100, 139, 139}};
        for (int i = 1; i <= 6; ++i)
            boxes.push_back({100 + 45 * i, 100, 139 + 45 * i, 139});
        Seeded s(boxes, 0);
        gStageDistances = c.distances;
        gStageCalls = 0;
        const TbArea context{};
        VUMOOCR_CAND best{};
        ASSERT_EQ(
            CreateFirstMojiWith(s.block, &s.bases.set, nullptr, nullptr, 0, &best, &context, scriptedStages),
            0)
            << c.name;
        EXPECT_EQ(gStageCalls, c.distances.size()) << c.name;
        EXPECT_EQ(best.code, kStageCode) << c.name;
        EXPECT_EQ(best.distance, c.best) << c.name;
        EXPECT_EQ(s.block->child.items[0]->child.items[0]->child.count, c.bases) << c.name;
    }
}

// A reader whose one call gives a status: the value 8 alone is a success and the growth goes on;
// any other bit ends it at once with that status.
uint32_t gStatus = 0;
size_t gStatusCall = 0;
uint32_t scriptedStatus(const VUMOOCR_IMAGE*, int, const Element*, VUMOOCR_ONECHAR* candidates,
                        const TbArea*) {
    candidates->cands[0] = VUMOOCR_CAND{kStageCode, 500};
    return gStageCalls++ == gStatusCall ? gStatus : 0;
}

TEST(RegionTextBlockGrowth, OnlyTheValue8IsARecognitionSuccess) {
    struct Case {
        uint32_t status;
        size_t call;
        int rc;
        size_t calls;
    } const cases[] = {{8, 0, 0, 7}, {9, 2, 9, 3}, {0x100, 0, 0x100, 1}, {0x108, 4, 0x108, 5}};
    for (const Case& c : cases) {
        std::vector<Box> boxes{{100, 100, 139, 139}};
        for (int i = 1; i <= 6; ++i)
            boxes.push_back({100 + 45 * i, 100, 139 + 45 * i, 139});
        Seeded s(boxes, 0);
        gStatus = c.status;
        gStatusCall = c.call;
        gStageCalls = 0;
        const TbArea context{};
        VUMOOCR_CAND best{};
        EXPECT_EQ(
            CreateFirstMojiWith(s.block, &s.bases.set, nullptr, nullptr, 0, &best, &context, scriptedStatus),
            c.rc)
            << std::hex << c.status;
        EXPECT_EQ(gStageCalls, c.calls) << std::hex << c.status;
    }
}

TEST(RegionTextBlockGrowth, Intervals) {
    attach();
    Element* a = rect(ELEM_BASE, 100, 100, 139, 139);
    struct Case {
        Box b;
        int direction, gap;
    } const cases[] = {
        {{150, 100, 189, 139}, TB_RIGHT, 10},  {{150, 100, 189, 139}, TB_LEFT, -1},
        {{150, 100, 189, 139}, TB_DOWN, -1},   {{100, 150, 139, 189}, TB_DOWN, 9 + 1},
        {{100, 40, 139, 79}, TB_UP, 20},       {{120, 120, 160, 160}, TB_RIGHT, 0},
        {{150, 100, 189, 139}, TB_CENTRE, 50}, {{150, 150, 189, 189}, TB_RIGHT, -1},
    };
    for (const Case& c : cases) {
        Element* b = rect(ELEM_BASE, uint16_t(c.b.xs), uint16_t(c.b.ys), uint16_t(c.b.xe), uint16_t(c.b.ye));
        EXPECT_EQ(GetElemInterval(a, b, c.direction), c.gap)
            << c.b.xs << "," << c.b.ys << " d " << c.direction;
        DelElement(b);
    }
    DelElement(a);
}

} // namespace
