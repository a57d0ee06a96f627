// The editor's edge image: strokes bridged before the gradient, the frame always white, one thread and
// four alike.
#include "BookGradient.h"
#include "BookTestSupport.h"
#include "Frame.h"
#include "ThrownCode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// White paper (250) with a black vertical line of `lineWidth` columns from column 100, and a grey
// square whose edges must stay.
std::vector<unsigned char> paper(int w, int h, int lineWidth, int lineValue = 0) {
    std::vector<unsigned char> bgr(size_t(w) * h * 3, 250);
    for (int y = 0; y < h; ++y)
        for (int x = 100; x < 100 + lineWidth; ++x)
            std::fill_n(&bgr[(size_t(y) * w + x) * 3], 3, uint8_t(lineValue));
    return bgr;
}

std::vector<unsigned char> edgeImage(const std::vector<unsigned char>& bgr, int w, int h) {
    dewarp::CGradient g;
    g.iWidth = w;
    g.iHeight = h;
    g.pbyColor = bgr.data();
    std::vector<unsigned char> out(size_t(w) * h, 7);
    g.ColorToGradient(out.data());
    return out;
}

int darkest(const std::vector<unsigned char>& out, int w, int y) {
    return *std::min_element(out.begin() + y * w, out.begin() + (y + 1) * w);
}

} // namespace

TEST(BookGradientTest, ThinStrokesAreBridgedAndWideOnesKeepTheirEdges) {
    const int w = 240, h = 60;
    struct Case {
        const char* what;
        int lineWidth, lineValue;
        bool edges;
    } cases[] = {
        {"uniform paper", 0, 0, false},
        {"a line 3 wide", 3, 0, false},
        {"a line 14 wide", 14, 0, true},
        // Exactly the threshold below the paper in every channel: the test is strict, the line stays.
        {"a line at the threshold", 3, 250 - 64, true},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bgr = paper(w, h, c.lineWidth, c.lineValue);
        const std::vector<unsigned char> out = edgeImage(bgr, w, h);
        EXPECT_EQ(darkest(out, w, 30) < 255, c.edges) << c.what;
        // The frame of two rows and columns is white, and the colour image is untouched.
        for (int y : {0, 1, h - 2, h - 1})
            EXPECT_EQ(darkest(out, w, y), 255) << c.what << " row " << y;
        for (int y = 0; y < h; ++y)
            for (int x : {0, 1, w - 2, w - 1})
                ASSERT_EQ(int(out[size_t(y) * w + x]), 255) << c.what;
        EXPECT_EQ(bgr, paper(w, h, c.lineWidth, c.lineValue)) << c.what;
    }
}

TEST(BookGradientTest, OneThreadAndFourGiveTheSameImage) {
    const int w = 97, h = 83;
    const std::vector<unsigned char> bgr = booktest::noise(size_t(w) * h * 3, 5);
    std::vector<unsigned char> results[2];
    int k = 0;
    for (const char* threads : {"0", "1"}) {
        booktest::SettingsSwap swap({{"globals", {{"ENB_MLT_THR", threads}}}},
                                    std::string("book-gradient-") + threads);
        results[k++] = edgeImage(bgr, w, h);
    }
    EXPECT_EQ(results[0], results[1]);
    dewarp::CGradient g;
    g.iWidth = w;
    g.iHeight = h;
    g.pbyColor = bgr.data();
    EXPECT_EQ(booktest::codeOf([&] { g.ColorToGradient(nullptr); }), dewarp::kParameterError);
    // The grey forms.
    std::vector<unsigned char> grey(size_t(w) * h), flat(size_t(w) * h, 90), out(size_t(w) * h);
    dewarp::CGradient::ColorToGray(w, h, 3 * w, bgr.data(), grey.data());
    EXPECT_EQ(grey[5], (bgr[15] + bgr[16] + bgr[17]) / 3);
    EXPECT_EQ(
        booktest::codeOf([&] { dewarp::CGradient::ColorToGray(w, h, 3 * w - 1, bgr.data(), grey.data()); }),
        dewarp::kParameterError);
    ASSERT_EQ(dewarp::CGradient::GrayToGradient(w, h, flat.data(), out.data()), dewarp::kDone);
    EXPECT_EQ(out, std::vector<unsigned char>(out.size(), 255));
}
