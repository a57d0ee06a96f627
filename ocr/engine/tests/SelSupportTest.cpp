#include "tables/sel/SelSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 1-bit image from text rows ('#' = black), (width + 7) / 8 bytes a row.
struct Bits {
    int width, height, rowBytes;
    std::vector<uint8_t> data;
    Bits(int w, int h) : width(w), height(h), rowBytes((w + 7) / 8), data(size_t(rowBytes) * h) {}
    explicit Bits(const std::vector<std::string>& art) : Bits(int(art[0].size()), int(art.size())) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (art[y][x] == '#') set(x, y);
    }
    void set(int x, int y) { data[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y);
    }
};

// The image size the routines without a row length read.
struct ImageSize {
    ImageSize(int w, int h) {
        SIZEX = SIZEX_ORG = w;
        SIZEY_ORG = h;
    }
    ~ImageSize() { SIZEX = SIZEX_ORG = SIZEY_ORG = 0; }
};

SEL_YOKO yoko(int left, int right, int top, int bottom, int kind = 0) {
    SEL_YOKO l{};
    l.left = l.leftX = left;
    l.right = l.rightX = right;
    l.top = l.leftY = top;
    l.bottom = l.rightY = bottom;
    l.kind = kind;
    return l;
}

TEST(GlyphreadSelSupport, BrokenHorizontalLinesMergeOnlyIntoLongGroupsOfOneFamily) {
    KASURE_WAKU = 4; // reach 3 x 4 = 12 pixels
    const SEL_AREA area{0, 0, 400, 100};
    struct Case {
        const char* what;
        std::vector<SEL_YOKO> lines;
        std::vector<int> states;
        int right0; // right end of the first line after the call
    };
    const Case cases[] = {
        {"pieces with small gaps merge",
         {yoko(0, 40, 10, 11), yoko(48, 90, 10, 11), yoko(95, 160, 11, 12)},
         {0, -1, -1},
         160},
        {"a group shorter than half the area height stays apart",
         {yoko(0, 20, 10, 11), yoko(25, 45, 10, 11)},
         {0, 0},
         20},
        {"a gap beyond the reach stays apart", {yoko(0, 40, 10, 11), yoko(60, 100, 10, 11)}, {0, 0}, 40},
        {"kind 1 never merges with another kind",
         {yoko(0, 40, 10, 11, 1), yoko(45, 100, 10, 11, 2)},
         {0, 0},
         40},
        {"two kinds other than 1 merge", {yoko(0, 40, 10, 11, 2), yoko(45, 100, 10, 11, 3)}, {0, -1}, 100},
        {"a piece off the row stays apart", {yoko(0, 40, 10, 11), yoko(45, 100, 20, 21)}, {0, 0}, 40},
    };
    for (const Case& c : cases) {
        std::vector<SEL_YOKO> lines = c.lines;
        std::vector<SEL_YOKO_RUN> runs(2);
        runs[0].owner = 1;
        runs[1].owner = 0;
        ASSERT_EQ(SEL_yoko_tougou_hm_new(lines.data(), int(lines.size()), runs.data(), 2, &area), 0)
            << c.what;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].state, c.states[i]) << c.what << " " << i;
        EXPECT_EQ(lines[0].right, c.right0) << c.what;
        EXPECT_EQ(runs[0].owner, c.states[1] == -1 ? 0 : 1) << c.what; // a removed member's runs move
    }
    KASURE_WAKU = 0;
}

TEST(GlyphreadSelSupport, VerticalTraceRestartsOnceAtTheLastFork) {
    ImageSize size(24, 40);
    // Going up from row 30: at row 20 the line forks; the left branch (taken first) dies at row 18,
    // the right one runs to the top.
    Bits up(24, 40);
    up.fill(10, 21, 10, 30);
    up.fill(9, 18, 9, 20);
    up.fill(11, 0, 11, 20);
    int x = -1, y = -1;
    EXPECT_EQ(S_tate_tsk(0, 23, 10, 30, 0, -1, &x, &y, 2, up.data.data(), up.rowBytes), 0);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 0);

    // A second dead fork on the right branch is not tried: the trace ends where the restart died.
    Bits twice(24, 40);
    twice.fill(10, 21, 10, 30);
    twice.fill(9, 18, 9, 20);
    twice.fill(11, 10, 11, 20);
    twice.fill(10, 5, 10, 9); // left of the second fork at row 9
    twice.fill(12, 0, 12, 9); // right of it, never reached
    EXPECT_EQ(S_tate_tsk(0, 23, 10, 30, 0, -1, &x, &y, 2, twice.data.data(), twice.rowBytes), 5);
    EXPECT_EQ(x, 10);

    // Going down the restart starts left of the fork. Here the left limit kept the first trace from
    // turning left, so it went right; the restart dies at once outside the limit, short of the first
    // trace's end, which stands with no gap taken off.
    Bits down(24, 40);
    down.fill(10, 0, 10, 9);
    down.fill(9, 10, 9, 12);
    down.fill(11, 10, 11, 25);
    EXPECT_EQ(S_tate_tsk(10, 23, 10, 0, 39, 1, &x, &y, 2, down.data.data(), down.rowBytes), 27);
    EXPECT_EQ(x, 11);

    // Without a fork the trace ends after its gap tolerance, at the last black row.
    Bits plain(24, 40);
    plain.fill(5, 0, 5, 12);
    EXPECT_EQ(S_tate_tsk(0, 23, 5, 0, 39, 1, &x, &y, 3, plain.data.data(), plain.rowBytes), 12);
}

TEST(GlyphreadSelSupport, ShortLinesBetweenExtensionBoxesAndTheirLimits) {
    ImageSize size(64, 64);
    LRATEx10 = 100; // gap allowance factor x 10
    Bits im(64, 64);
    im.fill(20, 10, 22, 40); // ink between the two boxes
    SEL_BOX boxes[2] = {{20, 5, 23, 10}, {19, 40, 23, 44}};
    const SEL_BOX_LIST list{boxes, 2, 2};
    std::vector<SEL_TATE_RUN> shortLines(30001);
    std::vector<SEL_TATE> tate(3001);

    struct Case {
        const char* what;
        int shortCount, tateCount, large, rc, found;
    };
    const Case cases[] = {
        {"found", 0, 0, 0, 0, 1},
        {"vertical list full at 3000", 0, 3000, 0, 10, 0},
        {"short list full at 6000", 6000, 0, 0, 10, 0},
        {"large short list takes more", 6000, 0, 1, 0, 1},
        {"large short list full at 30000", 30000, 0, 1, 10, 0},
    };
    for (const Case& c : cases) {
        int shortCount = c.shortCount, tateCount = c.tateCount;
        EXPECT_EQ(RSrchShrtLineYoko(shortLines.data(), &shortCount, tate.data(), &tateCount, 40,
                                    im.data.data(), im.rowBytes, &list, c.large),
                  c.rc)
            << c.what;
        EXPECT_EQ(shortCount, c.shortCount + c.found) << c.what;
        EXPECT_EQ(tateCount, c.tateCount + c.found) << c.what;
    }
    const SEL_TATE_RUN& found = shortLines[0];
    EXPECT_EQ(found.left, 20);
    EXPECT_EQ(found.right, 23);
    EXPECT_EQ(found.top, 5);
    EXPECT_EQ(found.bottom, 44);
    EXPECT_EQ(found.type, 1);
    EXPECT_EQ(tate[0].state, 0);
    EXPECT_EQ(tate[0].column, 0);

    // A break in the ink finds nothing.
    Bits broken(64, 64);
    broken.fill(20, 10, 22, 20);
    broken.fill(20, 23, 22, 40);
    int shortCount = 0, tateCount = 0;
    EXPECT_EQ(RSrchShrtLineYoko(shortLines.data(), &shortCount, tate.data(), &tateCount, 40,
                                broken.data.data(), broken.rowBytes, &list, 0),
              0);
    EXPECT_EQ(shortCount, 0);
    LRATEx10 = 0;
}

TEST(GlyphreadSelSupport, ExtensionBoxesAccumulateUntilTheListIsFull) {
    SEL_BOX storage[2];
    SEL_BOX_LIST list{storage, 0, 2};
    SEL_YOKO line = yoko(10, 50, 20, 21);
    EXPECT_EQ(RChckYokoLine_extnd(&list, nullptr, &line, 20, 60, 30, 1, 1), 0);
    EXPECT_EQ(RChckYokoLine_extnd(&list, nullptr, &line, 21, 5, 12, -1, 0), 0);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(line.right, 60);
    EXPECT_EQ(line.rightX, 60);
    EXPECT_EQ(line.left, 5);
    EXPECT_EQ(line.leftX, 5);
    EXPECT_EQ(storage[0].left, 57);
    EXPECT_EQ(storage[0].right, 60);
    EXPECT_EQ(storage[0].top, 20);
    EXPECT_EQ(storage[0].bottom, 30);
    EXPECT_EQ(storage[1].left, 5);
    EXPECT_EQ(storage[1].right, 8);
    EXPECT_EQ(storage[1].top, 12);
    EXPECT_EQ(storage[1].bottom, 21);
    EXPECT_EQ(RChckYokoLine_extnd(&list, nullptr, &line, 20, 70, 30, 1, 1), 30);
    EXPECT_EQ(list.count, 2);
}

TEST(GlyphreadSelSupport, SlantAndDensity) {
    ImageSize size(64, 32);
    Bits im(64, 32);
    // A dark path parallel to the segment (0, 20)-(40, 10), starting 12 columns in (30 % of its
    // length) and stepping down its rows as the segment does.
    for (int n = 0; 12 + n < 40; ++n)
        im.set(12 + n, 20 - n * 11 / 41);
    struct Case {
        const char* what;
        int x0, y0, x1, y1, expected;
    };
    const Case cases[] = {
        {"a path along the segment", 0, 20, 40, 10, 2},
        {"nothing below it", 0, 30, 40, 25, 1},
        {"one column wide", 7, 5, 7, 9, 1},
        {"reversed ends", 40, 10, 0, 20, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NanameSenOutSideAreaChck(im.data.data(), c.x0, c.y0, c.x1, c.y1), c.expected) << c.what;

    Bits box(64, 32);
    box.fill(8, 4, 19, 9);
    EXPECT_FLOAT_EQ(kurogaso_mitsudo(box.data.data(), 8, 4, 19, 9), 1.0f);
    EXPECT_FLOAT_EQ(kurogaso_mitsudo(box.data.data(), 8, 4, 31, 9), 0.5f);
    EXPECT_FLOAT_EQ(kurogaso_mitsudo(box.data.data(), 8, 9, 19, 4), 0.0f);
}

TEST(GlyphreadSelSupport, ColourLineSetsBecomeRunRecords) {
    std::vector<SEL_BOX> yokoRuns = {{10, 20, 50, 23}};
    std::vector<SEL_BOX> tateRuns = {{30, 5, 33, 60}, {70, 5, 71, 9}};
    SEL_COLOR_SENBUN set[2] = {{yokoRuns.data(), 1, tateRuns.data(), 1},
                               {nullptr, 0, tateRuns.data() + 1, 1}};
    std::vector<SEL_YOKO_RUN> yo(4);
    std::vector<SEL_TATE_RUN> ta(4);
    int ny = -1, nt = -1;
    ASSERT_EQ(Cp_ColorSenbun(set, 2, yo.data(), 4, &ny, ta.data(), 4, &nt, 2, 4, 2), 0);
    EXPECT_EQ(ny, 1);
    EXPECT_EQ(nt, 2);
    EXPECT_EQ(yo[0].left, 6);
    EXPECT_EQ(yo[0].right, 26);
    EXPECT_EQ(yo[0].top, 12);
    EXPECT_EQ(yo[0].bottom, 13);
    EXPECT_EQ(yo[0].traced, 1);
    EXPECT_EQ(yo[0].owner, -1);
    EXPECT_EQ(yo[0].leftRow, (4 + 21) / 2);
    EXPECT_EQ(ta[1].left, 36);
    EXPECT_EQ(ta[1].number, 1);
    EXPECT_EQ(ta[1].column0, (2 + 70) / 2);

    // Refused: an entry of exactly 30000 runs of one kind, and more runs than the caller's room.
    std::vector<SEL_BOX> many(30000, SEL_BOX{0, 0, 1, 1});
    SEL_COLOR_SENBUN big{many.data(), 30000, nullptr, 0};
    EXPECT_EQ(Cp_ColorSenbun(&big, 1, yo.data(), 4, &ny, ta.data(), 4, &nt, 0, 0, 1), 30);
    SEL_COLOR_SENBUN tall{nullptr, 0, many.data(), 30000};
    EXPECT_EQ(Cp_ColorSenbun(&tall, 1, yo.data(), 4, &ny, ta.data(), 4, &nt, 0, 0, 1), 30);
    SEL_COLOR_SENBUN five{many.data(), 5, nullptr, 0};
    ny = -1;
    EXPECT_EQ(Cp_ColorSenbun(&five, 1, yo.data(), 4, &ny, ta.data(), 4, &nt, 0, 0, 1), 30);
    EXPECT_EQ(ny, -1);
}

TEST(GlyphreadSelSupport, FrameLinesAreCutToTheirFrameAndOutlinesChecked) {
    // One frame: top line 0, bottom line 1, left line 0, right line 1; one inner line each way.
    SEL_YOKO h[3] = {yoko(12, 90, 10, 11), yoko(5, 100, 50, 51), yoko(0, 120, 30, 31)};
    h[0].row = 0;
    h[1].row = 2;
    h[2].row = 1;
    SEL_TATE v[3] = {};
    auto setV = [](SEL_TATE& t, int left, int right, int top, int bottom, int column) {
        t.left = left;
        t.right = right;
        t.top = t.topCopy = top;
        t.bottom = t.bottomCopy = bottom;
        t.column = column;
    };
    setV(v[0], 10, 11, 15, 45, 0);
    setV(v[1], 100, 101, 10, 51, 2);
    setV(v[2], 50, 51, 0, 60, 1);
    SEL_WAKU w{};
    w.left = 10;
    w.right = 101;
    w.top = 10;
    w.bottom = 51;
    w.topLine = 0;
    w.bottomLine = 1;
    w.leftLine = 0;
    w.rightLine = 1;
    SEL_lgth_hosei(v, 3, h, 3, &w, 1);
    EXPECT_EQ(v[2].bottom, 11); // the inner vertical line stops at the top line's bottom
    EXPECT_EQ(h[2].right, 11);  // the inner horizontal line stops at the left line's right edge
    EXPECT_EQ(v[0].top, 10);    // the left line starts at the frame's top ...
    EXPECT_EQ(v[0].bottom, 51); // ... and ends at its bottom
    EXPECT_EQ(h[0].right, 101);
    EXPECT_EQ(h[0].left, 10);

    WAKUMRG = 3;
    int l = -1, r = -1, t = -1, b = -1;
    EXPECT_EQ(RLineSymmetry(&w, 1, v, h, &l, &r, &t, &b), 1);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b, 1);
    h[0].left = 40; // the top line starts well inside the outline
    EXPECT_EQ(RLineSymmetry(&w, 1, v, h, &l, &r, &t, &b), 0);
    WAKUMRG = 0;
}

} // namespace
