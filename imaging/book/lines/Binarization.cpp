/*
 * Smooths a grey image with a box mean and turns one into black on white with a threshold that
 * follows local brightness and contrast. Both functions first build running sums over the whole
 * image, so the cost per pixel does not grow with the window. They are independent of each other
 * and keep no state between calls.
 */
#include "Binarization.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace dewarp {

// The integral planes are summed modulo 2^32: a plane of a large page overflows 32 bits, but every
// window's sum is far below 2^32, so the differences of four corners are exact.

void MeanSmoothImg(int width, int height, unsigned char* gray, int radius) {
    if (!gray || width <= 0 || height <= 0 || radius <= 0) return;
    // The extra row and column of zeros let windows at the top and left edges use the same
    // four-corner formula as the rest.
    const size_t stride = size_t(width) + 1;
    std::vector<uint32_t> sum(stride * (size_t(height) + 1), 0);
    for (int y = 0; y < height; ++y) {
        uint32_t row = 0;
        const unsigned char* src = gray + size_t(y) * width;
        uint32_t* above = sum.data() + size_t(y) * stride;
        uint32_t* here = above + stride;
        for (int x = 0; x < width; ++x) {
            row += src[x];
            here[x + 1] = above[x + 1] + row;
        }
    }
    for (int y = 0; y < height; ++y) {
        // The window is half-open: radius 2 at row 5 covers rows 3 to 6. It holds at least the
        // pixel itself, so the divisor is never 0. Writing into gray is possible because the sums
        // are complete by now.
        const int y0 = std::max(y - radius, 0), y1 = std::min(y + radius, height);
        const uint32_t* top = sum.data() + size_t(y0) * stride;
        const uint32_t* bottom = sum.data() + size_t(y1) * stride;
        unsigned char* dst = gray + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const int x0 = std::max(x - radius, 0), x1 = std::min(x + radius, width);
            const uint32_t box = bottom[x1] - top[x1] - bottom[x0] + top[x0];
            const float mean = float(box) / float((y1 - y0) * (x1 - x0));
            dst[x] = static_cast<unsigned char>(std::clamp(mean, 0.0f, 255.0f));
        }
    }
}

int AdaptiveSauvola_parallel_mask(int width, int height, const unsigned char* gray, unsigned char* out,
                                  const unsigned char* mask, int halfWindow, double k, int range) {
    if (!gray || !out || width <= 0 || height <= 0) return -1;
    const size_t size = size_t(width) * size_t(height);
    std::unique_ptr<uint32_t[]> sum(new (std::nothrow) uint32_t[size]);
    if (!sum) return -1;
    std::unique_ptr<uint32_t[]> squares(new (std::nothrow) uint32_t[size]);
    if (!squares) return -1;

    // Inclusive planes: rows 0..y and columns 0..x.
    for (int y = 0; y < height; ++y) {
        uint32_t row = 0, rowSquares = 0;
        const size_t base = size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const uint32_t v = gray[base + x];
            row += v;
            rowSquares += v * v;
            sum[base + x] = row + (y ? sum[base - width + x] : 0u);
            squares[base + x] = rowSquares + (y ? squares[base - width + x] : 0u);
        }
    }

    // White is the default, and the loop below only adds black. Neither gray nor mask may share
    // this buffer, since both are read after the fill.
    std::fill(out, out + size, 255);
    const double factor = k * k / (double(range) * double(range));
    for (int y = 0; y < height; ++y) {
        // The start row and column are themselves excluded from the sums. With halfWindow 2,
        // column 10 covers 8 to 12, while column 1 covers 1 to 3; area counts the same columns, so
        // the mean stays right at the edges.
        const int t0 = std::max(y - halfWindow - 1, 0), t1 = std::min(y + halfWindow, height - 1);
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * width + x;
            if ((mask && mask[at] == 255) || gray[at] > 199) continue;
            const int l0 = std::max(x - halfWindow - 1, 0), l1 = std::min(x + halfWindow, width - 1);
            // A one-pixel-wide or one-pixel-high image has no window.
            const int64_t area = int64_t(l1 - l0) * (t1 - t0);
            if (area <= 0) continue;
            const size_t a = size_t(t1) * width + l1, b = size_t(t0) * width + l1;
            const size_t c = size_t(t1) * width + l0, d = size_t(t0) * width + l0;
            const int64_t windowSum = uint32_t(sum[a] - sum[b] - sum[c] + sum[d]);
            // Squares fit 32 bits for any window up to halfWindow 128: 257 * 257 * 65025 is just
            // under 2^32.
            const int64_t windowSquares = uint32_t(squares[a] - squares[b] - squares[c] + squares[d]);
            const int64_t mean = windowSum / area;
            const int64_t variance = windowSquares / area - mean * mean;
            const double diff = double(gray[at]) - (1.0 - k) * double(mean);
            // This is Sauvola's test, pixel below mean * (1 + k * (deviation / range - 1)),
            // squared to avoid a root; a negative diff is black at once, as squaring would lose
            // its sign. With k 0.2, range 128, mean 150 and variance 400 the left side is about
            // 21.97: grey 124 has diff 4 and turns black, 125 has diff 5 and stays white.
            if (diff < 0 || double(variance) * double(mean) * double(mean) * factor > diff * diff)
                out[at] = 0;
        }
    }
    return 0;
}

} // namespace dewarp
