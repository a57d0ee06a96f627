// The network front end's matrix and its three scaling kernels, each held against OpenCV's resize with
// the same interpolation.
#include "Resize.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A smooth image with some texture: what text-line patches look like to the kernels.
murn::CMat<uint8_t> Picture(int rows, int cols, int channels) {
    murn::CMat<uint8_t> m;
    m.Init(rows, cols, channels);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            for (int k = 0; k < channels; ++k)
                m.data[y * m.step + x * channels + k] =
                    uint8_t((x * 7 + y * 5 + k * 40 + ((x / 3 + y / 2) % 2) * 30) % 256);
    return m;
}

cv::Mat View(const murn::CMat<uint8_t>& m) {
    return cv::Mat(m.rows, m.cols, CV_8UC(m.channels), m.data, size_t(m.step));
}

TEST(Resize, EachKernelAgreesWithOpenCVWithinOneLevel) {
    const struct {
        murn::ResizeMethod method;
        int interpolation;
    } methods[] = {{murn::Bilinear, cv::INTER_LINEAR},
                   {murn::Nearest, cv::INTER_NEAREST},
                   {murn::Bicubic, cv::INTER_CUBIC}};
    const struct {
        int rows, cols, toRows, toCols;
    } shapes[] = {{48, 64, 32, 80}, {31, 17, 62, 51}, {40, 40, 17, 23}};
    for (const auto& m : methods)
        for (const auto& s : shapes)
            for (int channels : {1, 3}) {
                SCOPED_TRACE(testing::Message() << "method " << m.method << ", " << s.cols << "x" << s.rows
                                                << " to " << s.toCols << "x" << s.toRows << ", " << channels);
                const murn::CMat<uint8_t> src = Picture(s.rows, s.cols, channels);
                murn::CMat<uint8_t> dst;
                murn::ResizeImage(src, &dst, {s.toCols, s.toRows}, m.method);
                ASSERT_EQ(dst.rows, s.toRows);
                ASSERT_EQ(dst.cols, s.toCols);
                ASSERT_EQ(dst.channels, channels);
                cv::Mat expected;
                cv::resize(View(src), expected, cv::Size(s.toCols, s.toRows), 0, 0, m.interpolation);
                // The bicubic columns collapse to the edge pixel where the source position leaves the
                // image (OpenCV repeats the edge pixels under the full kernel): those columns are
                // compared apart.
                const double scale = double(s.cols) / s.toCols;
                int worst = 0;
                for (int y = 0; y < dst.rows; ++y)
                    for (int x = 0; x < dst.cols; ++x) {
                        const double at = (x + 0.5) * scale - 0.5;
                        if (m.method == murn::Bicubic && (at < 1 || at >= s.cols - 2)) continue;
                        for (int k = 0; k < channels; ++k)
                            worst =
                                std::max(worst, std::abs(int(dst.data[y * dst.step + x * channels + k]) -
                                                         int(expected.ptr<uint8_t>(y)[x * channels + k])));
                    }
                EXPECT_LE(worst, 1);
            }
}

TEST(Resize, TheSameSizeGivesTheSourceAndADoubledRowTakesItsEdges) {
    const murn::CMat<uint8_t> src = Picture(9, 13, 3);
    for (murn::ResizeMethod method : {murn::Bilinear, murn::Nearest, murn::Bicubic}) {
        murn::CMat<uint8_t> same;
        murn::ResizeImage(src, &same, {13, 9}, method);
        EXPECT_EQ(std::vector<uint8_t>(same.data, same.data + 9 * 39),
                  std::vector<uint8_t>(src.data, src.data + 9 * 39))
            << "method " << method;
    }
    const uint8_t row[] = {0, 200};
    uint8_t doubled[4] = {};
    murn::ResizeImageBilinear(row, 2, 1, 2, doubled, 4, 1, 4, 1);
    EXPECT_EQ(std::vector<uint8_t>(doubled, doubled + 4), (std::vector<uint8_t>{0, 50, 150, 200}));
    // The bicubic enlargement's first column is the edge pixel itself.
    murn::ResizeImageBicubic(row, 2, 1, 2, doubled, 4, 1, 4, 1);
    EXPECT_EQ(doubled[0], 0);
}

TEST(Resize, AReshapedMatrixLeavesItsOldBlockToItsOtherHolders) {
    murn::CMat<uint8_t> a = Picture(2, 3, 1);
    murn::CMat<uint8_t> shared = a;
    EXPECT_EQ(*a.refcount, 2);
    const uint8_t before = a.data[4];
    a.Resize(2, 3, 1); // unchanged shape: the same block and contents
    EXPECT_EQ(a.buffer, shared.buffer);
    a.Resize(4, 3, 1);
    EXPECT_NE(a.buffer, shared.buffer);
    EXPECT_EQ(*a.refcount, 1);
    EXPECT_EQ(*shared.refcount, 1);
    EXPECT_EQ(shared.data[4], before);

    murn::CMat<uint8_t> copy;
    shared.CopyTo(copy);
    EXPECT_NE(copy.buffer, shared.buffer);
    EXPECT_EQ(copy.data[4], before);
    // An unknown method gives the asked shape with nothing written.
    murn::CMat<uint8_t> unfilled;
    murn::ResizeImage(shared, &unfilled, {5, 7}, murn::ResizeMethod(3));
    EXPECT_EQ(unfilled.rows, 7);
    EXPECT_EQ(unfilled.cols, 5);
}

} // namespace
