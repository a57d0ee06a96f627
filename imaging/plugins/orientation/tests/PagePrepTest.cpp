// Page preparation: thresholds, pixel-list labelling, decimation and the textured-background test,
// and the whole chain from a generated page to its text lines.
#include "PagePrep.h"
#include "TextLineSupport.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace zarn;

// A page as the detector prepares it: its working copy, rate and decimated grey and bilevel pages.
struct Prepared {
    // The page handed in stays const; what the detector makes of it lands in Q, which is sized
    // before the call.
    std::vector<uint8_t> Q;
    // Starts as true, so a false verdict on a plain page can only come from the call itself.
    bool textured = true;
    int rate = 0;
    // The call hands over both arrays through these pointers and this struct then owns them, so a
    // Prepared is used in place and not copied: two copies would free the same arrays.
    uint8_t *G = nullptr, *B = nullptr;
    int status = -1;
    Prepared(const std::vector<uint8_t>& page, int W, int H) : Q(page.size()) {
        status = texture_background_detection(page.data(), Q.data(), W, H, 0, W, &textured, &rate, &G, &B,
                                              nullptr, nullptr);
    }
    ~Prepared() {
        delete[] G;
        delete[] B;
    }
};

TEST(PagePrep, ThresholdsOnPlainImages) {
    for (int level : {200, 150}) {
        // The output starts at 7, a value that is neither ink nor paper, so a full count of 255
        // also shows that every pixel was written.
        std::vector<uint8_t> grey(40 * 30, uint8_t(level)), out(grey.size(), 7);
        ASSERT_EQ(AdaptiveSauvola_parallel(40, 30, grey.data(), out.data(), 15, 0.1, 64), 0);
        EXPECT_EQ(std::count(out.begin(), out.end(), 255), std::ptrdiff_t(out.size())) << level;
    }
    std::vector<uint8_t> grey(100), out(100);
    // Even offsets hold 20 and odd ones 200, so one global threshold has to part offset 0 from
    // offset 1.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = i % 2 ? 200 : 20;
    GlobalOtsu(10, 10, grey.data(), out.data());
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 255);
    // A dark block on white paper is ink for both local thresholds; the paper is not.
    std::vector<uint8_t> page(60 * 60, 230), a(page.size()), b(page.size());
    for (int y = 20; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            page[size_t(y * 60 + x)] = 30;
    ASSERT_EQ(AdaptiveSauvola_parallel(60, 60, page.data(), a.data(), 15, 0.1, 64), 0);
    ASSERT_EQ(AdaptiveSurface(60, 60, page.data(), b.data(), argVorel{5, 1.0f, 20}), 0);
    for (const auto* im : {&a, &b}) {
        // Row 25, column 30 lies inside the block (rows 20 to 29, columns 20 to 39); row 5, column
        // 5 is far from it.
        EXPECT_EQ((*im)[size_t(25 * 60 + 30)], 0);
        EXPECT_EQ((*im)[size_t(5 * 60 + 5)], 255);
    }
}

TEST(PagePrep, PixelListLabelling) {
    const int W = 10, H = 8;
    std::vector<uint8_t> im(size_t(W * H), 255);
    im[size_t(2 * W + 2)] = im[size_t(3 * W + 3)] = im[size_t(4 * W + 4)] = 0; // a diagonal
    im[size_t(2 * W + 7)] = im[size_t(3 * W + 6)] = 0;                         // corner from above-right
    im[size_t(0 * W + 5)] = 0;                                                 // the ring is cleared
    std::vector<int32_t> offsets(im.size()), labels(im.size(), 0), sizes(8, -1);
    // The list holds 3 + 2 = 5 offsets: the pixel in row 0 is not counted, because the call
    // whitens it in the image itself.
    const int count = CachePixels2(W, H, im.data(), 0, offsets.data());
    ASSERT_EQ(count, 5);
    EXPECT_EQ(im[5], 255);
    const int n = LabelObjects2(count, offsets.data(), W, im.data(), labels.data(), sizes.data());
    // Pixels touching only at corners join, otherwise there would be five objects. Labels start at
    // 1 in scan order, so the diagonal, met first in row 2, is 1.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(sizes[1], 3);
    EXPECT_EQ(sizes[2], 2);
    // One entry more than the two objects, as the boxes are indexed by label.
    std::vector<rect> boxes(3);
    BoundObjects2(count, offsets.data(), W, labels.data(), n, boxes.data());
    EXPECT_EQ(boxes[1].left, 2);
    // Edges are inclusive: bottom is the last ink row, 4, not one past it.
    EXPECT_EQ(boxes[1].bottom, 4);
    EXPECT_EQ(boxes[2].left, 6);
    EXPECT_EQ(boxes[2].right, 7);
}

TEST(PagePrep, DecimationRate) {
    struct Case {
        int resolution, side, rate;
    } cases[] = {{0, 750, 1}, {0, 751, 2}, {0, 1500, 2}, {0, 1501, 3}, {0, 4000, 3}, {300, 4000, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(get_decimate_rate_size(c.resolution, c.side + 100, c.side), c.rate) << c.side;
}

TEST(PagePrep, PlainAndTexturedPages) {
    std::string error;
    qv::pagegen::PageLayout layout;
    layout.dpi = 150;
    const auto page = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(page) << error;
    const Prepared plain(page->grey, page->width, page->height);
    ASSERT_EQ(plain.status, 0);
    EXPECT_FALSE(plain.textured);
    EXPECT_EQ(plain.rate, 2);
    // A plain page passes into the working copy unchanged, unlike the screened one below.
    EXPECT_EQ(plain.Q, page->grey);
    // The decimated page has whole cells only, so each side is divided by the rate of 2 and
    // rounded down.
    const size_t cells = size_t(page->width / 2) * size_t(page->height / 2);
    const auto ink = std::count(plain.B, plain.B + cells, 0);
    EXPECT_GT(ink, 0);
    EXPECT_LT(ink, std::ptrdiff_t(cells / 5));

    // A fine diagonal screen over the whole page.
    std::vector<uint8_t> screen(800 * 800, 235);
    // One pixel in three is dark, along diagonals that repeat every three pixels.
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x)
            if ((x + y) % 3 == 0) screen[size_t(y * 800 + x)] = 60;
    const Prepared textured(screen, 800, 800);
    ASSERT_EQ(textured.status, 0);
    EXPECT_TRUE(textured.textured);
    EXPECT_NE(textured.Q, screen); // smoothed
}

// From a whole A4 page of 40 lines to its lines, as the detector prepares it.
TEST(PagePrep, FortyLinePageGivesItsLines) {
    std::string error;
    qv::pagegen::PageLayout layout;
    layout.dpi = 150;
    layout.lineCount = 40;
    layout.seed = 7;
    const auto page = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(page) << error;
    ASSERT_EQ(page->lines.size(), 40u);
    const Prepared prepared(page->grey, page->width, page->height);
    ASSERT_EQ(prepared.status, 0);
    const int rate = prepared.rate, w = page->width / rate, h = page->height / rate;
    zarntest::Working work;
    // Load gets its own copy of the bilevel cells, as Prepared still frees the array.
    work.Load(std::vector<uint8_t>(prepared.B, prepared.B + size_t(w) * size_t(h)), w, h);
    CC* cc = nullptr;
    int n = 0;
    // This runs on the loaded image before Find, and its component array is the caller's to free.
    ASSERT_EQ(adjust_noise_size(work.binary.data(), w, h, 150, rate, &work.img, 0, &cc, &n), 0);
    EXPECT_EQ(n, work.img.labelCount);
    delete[] cc;
    work.Find();
    EXPECT_EQ(work.dominant, 0);
    // Bounds, not exact counts: of the 40 rendered lines up to four may be missing here.
    EXPECT_GE(work.nhv, 36);
    EXPECT_LE(work.nvv, 4);
}

} // namespace
