// The up/down statistics of text lines: the decision table, the line limits, the pattern classes
// and the baseline test on drawn lines.
#include "DirectionStatsInternal.h"
#include "qv/layout/Engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace ds = qv::layout::dirstats;

namespace {

// A 1-bit page held in memory: rows are padded to whole bytes, so 420 pixels take 53, and the
// leftmost pixel is the top bit of its byte. Ink is 1; `fill` takes inclusive corners and does no
// clipping, so callers must stay on the page.
struct Page {
    int width, height, stride;
    std::vector<uint8_t> bits;
    Page(int w, int h) : width(w), height(h), stride((w + 7) / 8), bits(size_t(stride) * size_t(h), 0) {}
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                bits[size_t(y) * size_t(stride) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
    // A line of ten letters 12 pixels wide from row y: x-height letters over 20 rows, every third with
    // an ascender (or, upside down, a descender) of 15 rows more.
    std::vector<int32_t> line(int y, bool upsideDown) {
        // Letters 1, 4 and 7 are the tall ones. Upright, all ten share the bottom row y + 34 and
        // only the tops differ; upside down they share the top row y and the bottoms differ. That
        // common edge is what tells the two cases apart.
        for (int i = 0; i < 10; ++i) {
            const int x = 10 + 20 * i;
            const bool tall = i % 3 == 1;
            if (!upsideDown)
                fill(x, tall ? y : y + 15, x + 11, y + 34);
            else
                fill(x, y, x + 11, tall ? y + 34 : y + 19);
        }
        // Eight values for a line: left, top, right and bottom, two rows beyond the ink above and
        // below, then four zeros.
        return {0, y - 2, 219, y + 36, 0, 0, 0, 0};
    }
};

TEST(DirectionStats, DecisionNeedsAClearMajority) {
    // A lead of 3 is enough at 3:0 and 4:1 but not at 20:17, while 20:15 passes, so larger counts
    // need a larger lead. The answers are 1 upright, 2 upside down, 0 undecided.
    struct Case {
        int up, down, want;
    } cases[] = {{3, 0, 1}, {2, 0, 0}, {20, 17, 0}, {0, 3, 2}, {20, 15, 1}, {0, 0, 0}, {4, 1, 1}};
    for (const Case& c : cases) {
        ds::JUGWORK w{};
        w.votesUpright = c.up;
        w.votesUpsideDown = c.down;
        EXPECT_EQ(ds::jug_direct_jug(&w), c.want) << c.up << ":" << c.down;
    }
    // With a count of zero lines, null pointers are accepted and the answer is undecided.
    EXPECT_EQ(tstchdir_e(nullptr, 0, 0, nullptr), 0);
}

TEST(DirectionStats, LinesOutsideTheLimitsAreSkipped) {
    for (auto [width, studied] : {std::pair{100, false}, std::pair{400, true}}) {
        Page p(420, 60);
        p.fill(5, 5, 5 + width - 1, 5 + 39);
        ds::JUGWORK w{};
        ASSERT_EQ(ds::jug_direct_start(&w), 0);
        w.page = p.bits.data();
        w.rowBytes = p.stride;
        const int32_t rect[4] = {0, 0, 419, 59};
        std::copy(rect, rect + 4, w.rect);
        ds::jug_direct_bunseki(&w);
        // A skipped line leaves the width at the zero it was initialised with.
        EXPECT_EQ(w.w, studied ? width : 0) << width;
        EXPECT_EQ(w.undecidedCount, 1); // studied, a single group is undecided as well
        ds::jug_direct_end(&w);
    }
    // Four character groups: undecided.
    Page p(300, 60);
    // Bars 21 pixels wide with 19 blank columns between them, so they cannot run together into
    // fewer groups.
    for (int i = 0; i < 4; ++i)
        p.fill(10 + 40 * i, 10, 30 + 40 * i, 40);
    ds::JUGWORK w{};
    ASSERT_EQ(ds::jug_direct_start(&w), 0);
    w.page = p.bits.data();
    w.rowBytes = p.stride;
    const int32_t rect[4] = {0, 0, 299, 59};
    std::copy(rect, rect + 4, w.rect);
    ds::jug_direct_bunseki(&w);
    EXPECT_EQ(w.nGroups, 4);
    EXPECT_EQ(w.undecidedCount, 1);
    EXPECT_EQ(w.votesUpright + w.votesUpsideDown, 0);
    ds::jug_direct_end(&w);
}

TEST(DirectionStats, PatternClasses) {
    auto classOf = [](const uint8_t* p) {
        uint8_t turned[25];
        int32_t norm = 0;
        // Reversing the 25 cells turns a five by five pattern by half a turn; the sum of squares
        // is the same either way round.
        for (int i = 0; i < 25; ++i)
            turned[i] = p[24 - i], norm += p[i] * p[i];
        return ds::jug_one_yama(p, turned, norm);
    };
    const uint8_t* b = ds::dictionaryPattern('b');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(classOf(b), 1);
    uint8_t turnedB[25];
    for (int i = 0; i < 25; ++i)
        turnedB[i] = b[24 - i];
    EXPECT_EQ(classOf(turnedB), 2);
    EXPECT_EQ(classOf(ds::dictionaryPattern('o')), 0);
    // An empty pattern has norm 0 and must still yield class 0.
    const uint8_t zeros[25] = {};
    EXPECT_EQ(classOf(zeros), 0);
}

TEST(DirectionStats, BaselineOfDrawnLines) {
    for (bool upsideDown : {false, true}) {
        // Lines start every 50 rows and their rectangles are 39 rows high, so 11 rows separate
        // neighbours; the last rectangle ends at row 296 of 320.
        Page p(240, 6 * 50 + 20);
        std::vector<int32_t> lines;
        for (int i = 0; i < 6; ++i) {
            const auto l = p.line(10 + 50 * i, upsideDown);
            lines.insert(lines.end(), l.begin(), l.end());
        }
        const int32_t want = upsideDown ? 2 : 1;
        EXPECT_EQ(tstchdir_e(p.bits.data(), p.stride, 6, lines.data()), want) << upsideDown;
        const TSTCHDIR_OPTIONS opt{300, {}};
        EXPECT_EQ(tstchdir_e2(p.bits.data(), p.stride, 6, lines.data(), &opt), want) << upsideDown;
        // Through the engine's test over a block of the same lines.
        std::vector<KTJLINE> kl(6);
        for (int i = 0; i < 6; ++i) {
            // The coordinates run from 0 to 296, so narrowing to 16 bits loses nothing.
            kl[size_t(i)].xmin = uint16_t(lines[size_t(8 * i)]);
            kl[size_t(i)].ymin = uint16_t(lines[size_t(8 * i + 1)]);
            kl[size_t(i)].xmax = uint16_t(lines[size_t(8 * i + 2)]);
            kl[size_t(i)].ymax = uint16_t(lines[size_t(8 * i + 3)]);
        }
        tagKTJBLOCK block{};
        // The block only points at `kl`, which must neither be resized nor go away before the last
        // call.
        block.items = kl.data();
        block.e_num = 6;
        ABITMAP ab{};
        ab.data = p.bits.data();
        ab.rowbytes = p.stride;
        ab.width = p.width;
        ab.height = p.height;
        ab.depth = 1;
        EXPECT_EQ(is_updown_e2(&ab, &block, 1), want);
        EXPECT_EQ(is_updown_e3(&ab, &block, 1, &opt), want);
        // Two lines are not enough (a difference of 3 is needed).
        block.e_num = 2;
        // Here 3 is the undecided answer, where tstchdir_e gives 0.
        EXPECT_EQ(is_updown_e2(&ab, &block, 1), 3);
    }
}

} // namespace
