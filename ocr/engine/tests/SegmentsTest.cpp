// Segment finding in the line mask and the thickness check against the working image.
#include "tables/sel/Segments.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Black-on-white bitmap whose rows are padded to whole bytes, so 100 columns take 13 bytes a row.
// It starts all white, and set does no bounds check, so callers must stay inside the image.
struct Bits {
    int width, height, rowBytes;
    std::vector<uint8_t> data;
    // The initialisers rely on the member order: data is sized from rowBytes, which must therefore
    // be declared before it.
    Bits(int w, int h) : width(w), height(h), rowBytes((w + 7) / 8), data(size_t(rowBytes) * h) {}
    // The leftmost pixel is the top bit of its byte: x = 10 goes to byte 1 with mask 0x20.
    void set(int x, int y) { data[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    // Both corners are included, so equal coordinates fill one pixel.
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y);
    }
};

// The working size and the line-search parameters of set 0 (LRATE 0.7) for one test.
struct Request {
    Request(int w, int h) {
        SIZEX = w;
        SIZEY = h;
        read_param_nofile(0);
    }
    // The sizes are globals, so they are cleared to keep one test's image size from reaching the
    // next. The parameters read by the constructor are left as they are.
    ~Request() { SIZEX = SIZEY = 0; }
};

// The corners are inclusive, so 20 to 219 is 200 wide. The fields are unsigned, so coordinates
// must not be negative.
LB32 area(int x1, int y1, int x2, int y2) {
    LB32 l{};
    l.xs = uint32_t(x1), l.ys = uint32_t(y1), l.xe = uint32_t(x2), l.ye = uint32_t(y2);
    return l;
}

TEST(GlyphreadSegments, HorizontalWindowsOverlapByHalfAndTheLastEndsAtTheAreaEdge) {
    Request req(240, 100);
    Bits mask(240, 100);
    mask.fill(20, 50, 219, 50); // one row thick
    const LB32 a = area(20, 30, 219, 80);
    std::vector<YOKO_SENBUN> segs(kHyouMaxSegments);
    std::vector<uint16_t> counts(16);
    int n = -1;
    // a = 30 (working 100 dpi), b = 1: the 3-row band around the line holds 30 > 21.
    ASSERT_EQ(
        SEL_yoko_rinsetsu(30, 1, &n, segs.data(), mask.data.data(), mask.rowBytes, &a, counts.data(), 16), 0);
    // Windows of 30 step by 15 from column 20: twelve fit, the last of them spanning 185 to 214.
    // One starting at 200 would pass column 219, so the thirteenth is set back to start at 219 -
    // 30 = 189.
    ASSERT_EQ(n, 13);
    for (int i = 0; i < n; ++i) {
        // A 3-row band touches row 50 when centred on 49, 50 or 51, and together those bands cover
        // rows 48 to 52.
        EXPECT_EQ(segs[i].sy, 48) << i;
        EXPECT_EQ(segs[i].ey, 52) << i;
        EXPECT_EQ(segs[i].used + segs[i].valid + int(segs[i].kind), 0) << i;
    }
    EXPECT_EQ(segs[0].sx, 20);
    EXPECT_EQ(segs[0].ex, 49);
    EXPECT_EQ(segs[1].sx, 35);
    EXPECT_EQ(segs[11].ex, 214);
    EXPECT_EQ(segs[12].sx, 189); // placed back from the edge
    EXPECT_EQ(segs[12].ex, 219);
}

TEST(GlyphreadSegments, NarrowAreaIsOneWholeWidthWindowWithTheNominalThreshold) {
    Request req(64, 60);
    const LB32 a = area(10, 10, 29, 40); // 20 wide, narrower than a = 30
    std::vector<YOKO_SENBUN> segs(8);
    uint16_t counts[3];
    struct Case {
        int rows, found;
    };
    // The threshold stays 0.7 x 30 = 21 although the window is only 20 wide. Scaled to the real
    // width it would be 14, and the one-row case would be found.
    for (const Case c : {Case{1, 0}, Case{2, 1}}) { // 20 black is not above 21; 40 is
        Bits mask(64, 60);
        mask.fill(10, 20, 29, 20 + c.rows - 1);
        int n = -1;
        ASSERT_EQ(SEL_yoko_rinsetsu(30, 1, &n, segs.data(), mask.data.data(), mask.rowBytes, &a, counts, 3),
                  0);
        ASSERT_EQ(n, c.found) << c.rows;
        if (n) {
            EXPECT_EQ(segs[0].sx, 10);
            EXPECT_EQ(segs[0].ex, 29);
        }
    }
}

TEST(GlyphreadSegments, VerticalSegmentsSpanTheirWindowRows) {
    Request req(140, 240);
    Bits mask(140, 240);
    mask.fill(100, 20, 100, 219);
    const LB32 a = area(80, 20, 120, 219);
    std::vector<TATE_SENBUN> segs(kHyouMaxSegments);
    std::vector<uint16_t> counts(3);
    int n = -1;
    // The segment array comes before the count here, the reverse of SEL_yoko_rinsetsu.
    ASSERT_EQ(
        SEL_tate_rinsetsu(20, 1, segs.data(), &n, mask.data.data(), mask.rowBytes, &a, counts.data(), 3), 0);
    // Windows of 20 step by 10 over 200 rows, giving (200 - 20) / 10 + 1 = 19. The last ends
    // exactly on row 219, so none is set back.
    ASSERT_EQ(n, 19);
    EXPECT_EQ(segs[0].sx, 98);
    EXPECT_EQ(segs[0].ex, 102);
    EXPECT_EQ(segs[0].sy, 20);
    EXPECT_EQ(segs[0].ey, 39);
    EXPECT_EQ(segs[0].line_no, -1);
    EXPECT_EQ(segs[18].sy, 200);
    EXPECT_EQ(segs[18].ey, 219);
}

TEST(GlyphreadSegments, TheSegmentPastTheCapacityAnswersTwenty) {
    // One window, a line every 4 rows: one segment each.
    for (const int lines : {kHyouMaxSegments, kHyouMaxSegments + 1}) {
        const int height = 4 * lines + 8;
        Request req(32, height);
        Bits mask(32, height);
        for (int i = 0; i < lines; ++i)
            mask.fill(0, 4 + 4 * i, 29, 4 + 4 * i);
        const LB32 a = area(0, 2, 29, height - 3);
        std::vector<YOKO_SENBUN> segs(kHyouMaxSegments);
        uint16_t counts[3];
        int n = -1;
        const int rc =
            SEL_yoko_rinsetsu(30, 1, &n, segs.data(), mask.data.data(), mask.rowBytes, &a, counts, 3);
        if (lines == kHyouMaxSegments) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(n, kHyouMaxSegments);
        } else {
            EXPECT_EQ(rc, 20);
            // On failure the caller's count is left untouched.
            EXPECT_EQ(n, -1);
        }
    }
    // A buffer shorter than the band is refused the same way.
    Request req(32, 32);
    // The mask is blank, so the answer 20 can only come from the counts buffer: b = 1 needs 3
    // entries and 2 are given.
    Bits mask(32, 32);
    const LB32 a = area(0, 2, 29, 29);
    YOKO_SENBUN seg{};
    uint16_t counts[2];
    int n = -1;
    EXPECT_EQ(SEL_yoko_rinsetsu(30, 1, &n, &seg, mask.data.data(), mask.rowBytes, &a, counts, 2), 20);
}

TEST(GlyphreadSegments, HorizontalThicknessGainsOneRowAndRejectsBlackMasses) {
    // a = 30: a row above of more than 24 black thickens, more than 9 continues the shadow.
    struct Case {
        const char* what;
        std::vector<std::array<int, 4>> fills; // x0, y0, x1, y1 black in the working image
        // Rows of the segment before the call and the thickness limit. Two rows against a limit of
        // 2 already set used, while two against 9 do not.
        int sy, ey, limit;
        int wantSy, wantEy, used, valid;
    };
    const Case cases[] = {
        {"85 % row above gains one row; a second one is shadow", {{20, 48, 45, 49}}, 50, 50, 9, 49, 50, 0, 0},
        {"80 % row above (24) does not thicken", {{20, 49, 43, 49}}, 50, 50, 9, 50, 50, 0, 0},
        {"inside a black mass", {{20, 40, 49, 60}}, 50, 50, 9, 49, 51, 1, -1},
        {"at the area top: no gain, no shadow above", {{20, 30, 49, 40}}, 30, 30, 9, 30, 31, 0, 0},
        {"thick against the limit", {{20, 49, 49, 49}}, 50, 50, 2, 49, 50, 1, 0},
        {"clipped to the area", {}, 25, 90, 99, 30, 80, 0, 0},
    };
    Request req(100, 100);
    const LB32 a = area(20, 30, 80, 80);
    for (const Case& c : cases) {
        Bits image(100, 100);
        for (const auto& f : c.fills)
            image.fill(f[0], f[1], f[2], f[3]);
        YOKO_SENBUN s{};
        s.sx = 20, s.ex = 49, s.sy = c.sy, s.ey = c.ey;
        // This case is recognised by its text, so rewording it in the table must be matched here
        // and in the check below, or the wide segment is no longer tested.
        if (std::string(c.what) == "clipped to the area") s.sx = 10, s.ex = 90;
        S_yoko_snbn_futosa(30, 1, &s, image.data.data(), image.rowBytes, c.limit, &a);
        EXPECT_EQ(s.sy, c.wantSy) << c.what;
        EXPECT_EQ(s.ey, c.wantEy) << c.what;
        EXPECT_EQ(s.used, c.used) << c.what;
        EXPECT_EQ(s.valid, c.valid) << c.what;
        if (std::string(c.what) == "clipped to the area") {
            EXPECT_EQ(s.sx, 20);
            EXPECT_EQ(s.ex, 80);
        }
    }
}

TEST(GlyphreadSegments, VerticalThicknessCountsAtTheLevelsAndKeepsRejectedSegmentsUnclipped) {
    Request req(100, 100);
    const LB32 a = area(30, 20, 80, 80);
    TATE_SENBUN s{};
    // a = 20: a column of exactly 16 black over the segment's rows is added.
    Bits image(100, 100);
    // Rows 30 to 45 are 16 black, exactly 80 % of 20. Equality is enough here, whereas the
    // horizontal check needs more than its 24.
    image.fill(49, 30, 49, 45);
    s.sx = s.ex = 50, s.sy = 30, s.ey = 49;
    S_tate_snbn_futosa(20, 1, &s, image.data.data(), image.rowBytes, 0, &a);
    EXPECT_EQ(s.sx, 49);
    EXPECT_EQ(s.valid, 0);

    // Inside a block wider than twice the segment: rejected, and its rows are not clipped.
    Bits block(100, 100);
    block.fill(40, 10, 60, 90);
    TATE_SENBUN t{};
    t.sx = t.ex = 50, t.sy = 10, t.ey = 29;
    S_tate_snbn_futosa(20, 1, &t, block.data.data(), block.rowBytes, 0, &a);
    EXPECT_EQ(t.used, 1);
    EXPECT_EQ(t.valid, -1);
    // The area starts at row 20, so a clipped segment would have come back with 20 here.
    EXPECT_EQ(t.sy, 10);
}

} // namespace
