// Stroke-edge images: thresholds, merging of the second plane's components, border painting and the
// worker threads.
#include "colour/textimage/StrokeEdges.h"
#include "LabelBoxTestUtil.h"
#include "api/Engine.h"
#include "api/ThreadTestSwitch.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A one-bit image with the leftmost pixel in the highest bit and rows padded to whole bytes. Pixel
// x = 10 is bit 0x20 of byte 1 in its row; a width of 60 takes 8 bytes per row.
struct Bits {
    int w, h, stride;
    Bytes b;
    Bits(int w_, int h_) : w(w_), h(h_), stride((w_ + 7) / 8), b(size_t(stride) * h_, 0) {}
    void set(int x, int y) { b[size_t(y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    bool at(int x, int y) const { return b[size_t(y) * stride + x / 8] & (0x80 >> (x % 8)); }
    // Draws the outline only, with both corners inclusive, so (10, 10, 109, 109) is a hollow but
    // connected box of 100 x 100 pixels.
    void rect(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (x == x0 || x == x1 || y == y0 || y == y1) set(x, y);
    }
    int count() const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += at(x, y);
        return n;
    }
};

// A plane with dark strokes (40) on a light ground (220) and some noise.
Bytes strokes(int w, int h, uint32_t seed) {
    // The seed fixes the whole plane, so calls with equal arguments give equal bytes and a failure
    // can be repeated.
    std::mt19937 rng(seed);
    Bytes p(size_t(w) * h, 220);
    for (int n = 0; n < 40; ++n) {
        // Start positions stay 20 px short of the far edges and a stroke is at most 5 + 13 = 18 px
        // long, so the write below needs no bounds check. Both w and h must exceed 20.
        const int x = int(rng() % unsigned(w - 20)), y = int(rng() % unsigned(h - 20)),
                  len = 5 + int(rng() % 14);
        const bool across = rng() & 1;
        for (int i = 0; i < len; ++i)
            for (int t = 0; t < 2; ++t)
                p[size_t(across ? y + t : y + i) * w + (across ? x + i : x + t)] = 40;
    }
    // The noise is -4 to +4, which leaves strokes at 36 to 44 and ground at 216 to 224, far apart
    // for any threshold between them.
    for (auto& v : p)
        v = uint8_t(std::clamp(int(v) + int(rng() % 9) - 4, 0, 255));
    return p;
}

// Owns the buffers the edge functions hand out. Freeing in the destructor also covers a test that
// leaves early on a failed ASSERT; the null checks cover a call that produced nothing.
struct Edges {
    uint8_t* bits = nullptr;
    LB* table = nullptr;
    uint16_t count = 0;
    ~Edges() {
        if (bits) GR_FREE(bits);
        if (table) GR_FREE(table);
    }
};

} // namespace

// The rows sit on both sides of each step. Without flag 0x20 the first threshold does not drop
// below 100 (85 gives 100, 119 stays); with it 85 gives 86. The second one jumps between 59 and
// 60, 79 and 80 (89 down to 50), and 119 and 120 (89 up to 100).
TEST(StrokeEdges, ThresholdRulesOfBothForms) {
    struct Row {
        int otsu, flags, out, out2;
    } rows[] = {
        {85, 0, 100, 55},   {85, 0x20, 86, 55}, {99, 0x20, 99, 69}, {100, 0x20, 100, 70},
        {50, 0x20, 55, 60}, {59, 0, 100, 60},   {60, 0, 100, 70},   {79, 0, 100, 89},
        {80, 0, 100, 50},   {119, 0, 119, 89},  {120, 0, 120, 100}, {200, 0x20, 200, 180},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.otsu);
        EXPECT_EQ(edgeThresholdOut(r.otsu, r.flags), r.out);
        EXPECT_EQ(edgeThresholdOut2(r.otsu), r.out2);
    }
}

TEST(StrokeEdges, FlatPlanesGiveNoComponents) {
    const int w = 40, h = 30;
    const Bytes flat(size_t(w) * h, 128);
    Edges e;
    ASSERT_EQ(EdgeRectangleThread(flat.data(), flat.data(), w, h, &e.bits, &e.table, &e.count, 0x10, 1), 0);
    EXPECT_EQ(e.count, 0);
    Bits zero(w, h);
    // The bit image is handed out even when no component is found, and it must be all zero over
    // its 5 x 30 bytes.
    EXPECT_EQ(Bytes(e.bits, e.bits + zero.b.size()), zero.b);
    Edges e2;
    ASSERT_EQ(EdgeRectangle2(flat.data(), flat.data(), w, h, &e2.bits, &e2.table, &e2.count, 0, 1), 0);
    EXPECT_EQ(e2.count, 0);
}

// The one-plane forms find the strokes of a page and nothing on a flat one.
TEST(StrokeEdges, SinglePlaneForms) {
    const int w = 90, h = 60;
    const Bytes p = strokes(w, h, 4), flat(size_t(w) * h, 90);
    const size_t n = size_t((w + 7) / 8) * h;
    auto count = [&](const uint8_t* b) {
        int c = 0;
        for (size_t i = 0; i < n; ++i)
            c += __builtin_popcount(b[i]);
        return c;
    };
    // Every call hands over a new buffer, so each is freed before the pointer is used again.
    for (int variant : {0, 1}) {
        uint8_t* b = nullptr;
        ASSERT_EQ(EdgeImage(p.data(), w, h, &b, variant), 0);
        EXPECT_GT(count(b), 100);
        GR_FREE(b);
        ASSERT_EQ(EdgeImage(flat.data(), w, h, &b, variant), 0);
        EXPECT_EQ(count(b), 0);
        GR_FREE(b);
    }
    uint8_t *b1 = nullptr, *b2 = nullptr;
    ASSERT_EQ(EdgeImage2(p.data(), w, h, &b1, &b2), 0);
    EXPECT_GT(count(b1), 100);
    EXPECT_GT(count(b2), 0);
    GR_FREE(b1);
    GR_FREE(b2);
    Edges one;
    ASSERT_EQ(EdgeImageOut(p.data(), w, h, &one.bits, &one.table, &one.count, 0x08), 0);
    EXPECT_GT(one.count, 0);
}

TEST(StrokeEdges, OnlySmallComponentsOfTheSecondImageAreMerged) {
    const int w = 240, h = 130;
    Bits first(w, h), second(w, h);
    first.rect(2, 2, 6, 6);
    second.rect(10, 10, 109, 109);  // 100 x 100: merged
    second.rect(120, 10, 220, 19);  // 101 x 10: not
    second.rect(120, 30, 219, 120); // 100 x 91: merged
    const LB table2[] = {glyphtest::labelBox(10, 10, 109, 109), glyphtest::labelBox(120, 10, 220, 19),
                         glyphtest::labelBox(120, 30, 219, 120)};
    LB* out = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(IntegrateLB(w, h, first.b.data(), second.b.data(), table2, 3, &out, &count), 0);
    // One component of the first image plus the two that fit the limit. The limit applies to each
    // side: 100 px still merges, 101 px does not, however low the box is. The merge writes into
    // the first image itself.
    ASSERT_EQ(count, 3);
    EXPECT_TRUE(first.at(10, 10) && first.at(109, 109) && first.at(219, 120));
    EXPECT_FALSE(first.at(120, 10) || first.at(220, 19));
    GR_FREE(out);
}

TEST(StrokeEdges, BorderLinesArePaintedOutOnlyNearTheEdge) {
    const int w = 60, h = 40;
    Bits b(w, h);
    for (int x = 0; x < w; ++x) {
        b.set(x, 3);  // inside the five-row band
        b.set(x, 10); // outside it
    }
    for (int y = 0; y < h; ++y)
        b.set(w - 2, y); // right band, full height
    // This sets x = 0 to 28, 29 pixels, and the right band adds one at x = 58. That makes 30 of
    // 60, exactly half, and a line must cover more than half to be painted out.
    for (int x = 0; x < w / 2 - 1; ++x)
        b.set(x, h - 1); // with the right band's pixel half the width: stays
    b.set(20, 20);
    PaintOutBlackExcessLine(b.b.data(), w, h);
    for (int x = 0; x < w - 2; ++x)
        EXPECT_FALSE(b.at(x, 3)) << x;
    for (int x = 0; x < w - 2; ++x)
        EXPECT_TRUE(b.at(x, 10)) << x;
    // The whole column goes, including its crossing with the row at y = 10 that otherwise stays.
    for (int y = 0; y < h; ++y)
        EXPECT_FALSE(b.at(w - 2, y)) << y;
    EXPECT_TRUE(b.at(0, h - 1) && b.at(w / 2 - 2, h - 1));
    EXPECT_TRUE(b.at(20, 20));
    // Images smaller than the bands are looked at inside their bounds only.
    Bits tiny(3, 2);
    // Two of three pixels are more than half of the row, so the line is removed although the image
    // is smaller than the band.
    tiny.set(0, 0);
    tiny.set(1, 0);
    PaintOutBlackExcessLine(tiny.b.data(), 3, 2);
    EXPECT_EQ(tiny.count(), 0);
}

TEST(StrokeEdges, FrameLineOfTheSecondFormIsRemovedWhenItSpansThePage) {
    const int w = 120, h = 80;
    // A one-pixel line gives edges on its row and the rows beside it.
    for (int row : {2, 10}) {
        SCOPED_TRACE(row);
        Bytes p = strokes(w, h, 5);
        for (int x = 0; x < w; ++x)
            p[size_t(row) * w + x] = 0;
        // The two calls differ only in the last argument, which turns the border painting on. The
        // unpainted result has to contain the wide component in both passes, or its absence in the
        // painted one would prove nothing.
        Edges plain, painted;
        ASSERT_EQ(EdgeImageOut2(p.data(), w, h, &plain.bits, &plain.table, &plain.count, 0x08, 0), 0);
        ASSERT_EQ(EdgeImageOut2(p.data(), w, h, &painted.bits, &painted.table, &painted.count, 0x08, 1), 0);
        bool wide = false;
        for (int i = 0; i < painted.count; ++i)
            wide |= painted.table[i].xe - painted.table[i].xs + 1 > 0.75 * w;
        // More than 0.75 x 120 = 90 px counts as wide. The line at row 2 lies in the border band
        // and disappears; the one at row 10 survives.
        EXPECT_EQ(wide, row == 10);
        bool plainWide = false;
        for (int i = 0; i < plain.count; ++i)
            plainWide |= plain.table[i].xe - plain.table[i].xs + 1 > 0.75 * w;
        EXPECT_TRUE(plainWide);
    }
}

// Running workers are subtracted from the request, but at least one is left: 4 requested with 5
// running gives 1. The result does not exceed the request either, so 0 stays 0.
TEST(StrokeEdges, WorkerCountYieldsToRunningWorkers) {
    struct Row {
        int requested, running, n;
    } rows[] = {{4, 0, 4}, {4, 2, 2}, {4, 3, 1}, {4, 5, 1}, {1, 3, 1}, {0, 3, 0}, {3, 1, 2}};
    for (const Row& r : rows)
        EXPECT_EQ(edgeWorkerCount(r.requested, r.running), r.n) << r.requested << " " << r.running;
}

// The threaded passes write the same image as one thread, for every operator, with and without the
// median, also while other workers run.
TEST(StrokeEdges, WorkersGiveByteIdenticalImages) {
    // Neither size divides evenly: 173 px leaves a partly used last byte, and 121 rows do not
    // split equally among 2, 3, 4 or 7 workers.
    const int w = 173, h = 121;
    const Bytes p1 = strokes(w, h, 11), p2 = strokes(w, h, 12);
    glyphread::setThreadsAvailableForTests(true);
    for (int flags : {0x00, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x30}) {
        Edges one;
        ASSERT_EQ(
            EdgeRectangleThread(p1.data(), p2.data(), w, h, &one.bits, &one.table, &one.count, flags, 1), 0);
        // Without components the comparisons below would pass on empty results.
        ASSERT_GT(one.count, 0);
        const size_t n = size_t((w + 7) / 8) * h;
        for (int running : {0, 2})
            for (int workers : {2, 3, 4, 7}) {
                SCOPED_TRACE(testing::Message() << flags << " " << workers << " " << running);
                // Pretends that other workers are already active. The call must put the shared
                // counter back to this value, which is checked after it.
                glyphread::gPsd.edgeWorkers = running;
                Edges many;
                ASSERT_EQ(EdgeRectangleThread(p1.data(), p2.data(), w, h, &many.bits, &many.table,
                                              &many.count, flags, workers),
                          0);
                EXPECT_EQ(glyphread::gPsd.edgeWorkers, running);
                EXPECT_EQ(Bytes(many.bits, many.bits + n), Bytes(one.bits, one.bits + n));
                ASSERT_EQ(many.count, one.count);
                for (int i = 0; i < one.count; ++i)
                    EXPECT_TRUE(many.table[i].xs == one.table[i].xs && many.table[i].ye == one.table[i].ye);
            }
    }
    // Both the counter and the thread switch are global, so they are reset for the tests that
    // follow.
    glyphread::gPsd.edgeWorkers = 0;
    glyphread::setThreadsAvailableForTests(false);
}
