// Grey-level minimum and maximum filters: runs, frames, the square as rows then columns.
#include "GrayMorph.h"
#include "BookTestSupport.h"
#include "Frame.h"
#include "ThrownCode.h"

namespace {

using booktest::codeOf;

} // namespace

TEST(GrayMorphTest, RunsFramesAndSquares) {
    const int w = 12, h = 7;
    std::vector<unsigned char> img(size_t(w) * h, 255), out(img.size());
    img[size_t(3) * w + 5] = 0;
    // The row minimum of one black pixel is a run of three; the maximum removes it.
    dewarp::dilate_gray(img.data(), out.data(), w, h, 1, 1, nullptr);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 3);
    EXPECT_EQ(out[size_t(3) * w + 4], 0);
    EXPECT_EQ(out[size_t(3) * w + 6], 0);
    dewarp::erode_gray(img.data(), out.data(), w, h, 1, 1, nullptr);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 0);

    // The square maximum leaves a frame of r pixels; along the rows only the side columns.
    std::vector<unsigned char> flat(size_t(w) * h, 100);
    dewarp::erode_gray(flat.data(), out.data(), w, h, 2, 0, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool frame = x < 2 || x >= w - 2 || y < 2 || y >= h - 2;
            EXPECT_EQ(out[size_t(y) * w + x], frame ? 255 : 100) << x << "," << y;
        }
    dewarp::erode_gray(flat.data(), out.data(), w, h, 2, 1, nullptr);
    EXPECT_EQ(out[size_t(0) * w + 5], 100);
    EXPECT_EQ(out[size_t(3) * w + 1], 255);

    // The square equals rows then columns; the destination may be the source.
    const std::vector<unsigned char> noisy = booktest::noise(size_t(w) * h, 4);
    std::vector<unsigned char> square(noisy.size()), twoPass = noisy;
    dewarp::dilate_gray(noisy.data(), square.data(), w, h, 2, 0, nullptr);
    dewarp::dilate_gray(twoPass.data(), twoPass.data(), w, h, 2, 1, nullptr);
    dewarp::dilate_gray(twoPass.data(), twoPass.data(), w, h, 2, 2, nullptr);
    EXPECT_EQ(square, twoPass);
    // A radius beyond the width: each pixel takes its row's minimum.
    dewarp::dilate_gray(noisy.data(), out.data(), w, h, w, 1, nullptr);
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(out[size_t(y) * w + 3],
                  *std::min_element(noisy.begin() + y * w, noisy.begin() + (y + 1) * w));
    EXPECT_EQ(codeOf([&] { dewarp::dilate_gray(img.data(), out.data(), w, h, 0, 1, nullptr); }),
              dewarp::kParameterError);
}
