// Tests on cut-out line images and line rectangles: does it look like text, how noisy is it, what
// background does it have, does it fall apart into pieces, and is it ink the cleaning kept.
#include "PagePrep.h"
#include "TextLine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace zarn {

// The boxes of the image's 8-connected ink components; the image's frame becomes paper.
std::vector<rect> ComponentBoxes(uint8_t* image, int width, int height) {
    std::vector<rect> boxes;
    if (width <= 0 || height <= 0) return boxes;
    try {
        const size_t pixels = size_t(width) * size_t(height);
        std::vector<int32_t> offsets(pixels), labels(pixels, 0);
        const int count = CachePixels2(width, height, image, 0, offsets.data());
        std::vector<int32_t> sizes(size_t(count) + 1, 0);
        const int n = LabelObjects2(count, offsets.data(), width, image, labels.data(), sizes.data());
        boxes.resize(size_t(n) + 1);
        BoundObjects2(count, offsets.data(), width, labels.data(), n, boxes.data());
        boxes.erase(boxes.begin());
    } catch (const std::bad_alloc&) {
        boxes.clear();
    }
    return boxes;
}

namespace {

// Runs of occupied columns (or rows) and the windows of five runs that are short against the
// line's thickness; -1 when over-segmented.
template <class InkAt> int OverSegmented(int width, int height, InkAt ink, int windowLimit) {
    const bool horizontal = height < width;
    const int len = horizontal ? width : height, thick = horizontal ? height : width;
    std::vector<std::pair<int, int>> runs;
    try {
        int start = -1;
        for (int a = 0; a < len; ++a) {
            bool occupied = false;
            for (int t = 0; t < thick && !occupied; ++t)
                occupied = horizontal ? ink(a, t) : ink(t, a);
            if (occupied && start < 0) start = a;
            if (!occupied && start >= 0) {
                runs.emplace_back(start, a - 1);
                start = -1;
            }
        }
        if (start >= 0) runs.emplace_back(start, len - 1);
    } catch (const std::bad_alloc&) {
        return kOverSegmentNoMemory;
    }
    const int j = int(runs.size());
    int count = 0;
    if (j >= 5)
        for (int l = 0; l + 4 < j; ++l)
            if (double(runs[size_t(l + 4)].second - runs[size_t(l)].first) < 1.5 * thick) ++count;
    return count > windowLimit || count > j / 2.0 ? kOverSegmented : 0;
}

} // namespace

int CheckTextvalidate(uint8_t* image, int W, int H, int& strong) {
    int64_t S = 0;
    for (const rect& b : ComponentBoxes(image, W, H)) {
        const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
        if (w < (3 * h) / 2 && h >= (2 * H) / 7) S += w;
    }
    if (S >= W / 3) strong = 1;
    return ((S >= W / 5 && H >= 14 && W >= 3 * H) || (10 * H < W && H != 13)) ? 1 : 0;
}

int CheckTextvalidate_v1(uint8_t*, int, int height, int&) {
    return height >= 18 ? 1 : 0;
}

int BinNoiseNumber(uint8_t* image, int width, int height) {
    int n = 0;
    for (const rect& b : ComponentBoxes(image, width, height))
        n += (b.right - b.left < 4 && b.bottom - b.top < 4) ? 1 : 0;
    return n;
}

void Iscomplex_background(const uint8_t* grey, const void*, const uint8_t* binary, int width, int height,
                          int& cls) {
    const size_t n = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    double sum = 0, count = 0;
    for (size_t i = 0; i < n; ++i)
        if (binary[i] != 0) {
            sum += grey[i];
            ++count;
        }
    double m = count > 0 ? sum / count : 0.0;
    if (count == 0 || m == 0.0) {
        cls = 1;
        m = 0.0;
    }
    double var = 0;
    if (count > 0) {
        for (size_t i = 0; i < n; ++i)
            if (binary[i] != 0) var += (grey[i] - m) * (grey[i] - m);
        var /= count;
    }
    if (m < 70.0 || var > 1600.0)
        cls = 2;
    else if (var > 400.0)
        cls = 1;
}

int is_over_segmented(const uint8_t* image, int width, int height) {
    return OverSegmented(
        width, height, [&](int x, int y) { return image[size_t(y) * size_t(width) + size_t(x)] == 0; }, 10);
}

int is_over_segmented(uint8_t** rows, int, int, tagRECT box) {
    const int width = int(box.right - box.left + 1), height = int(box.bottom - box.top + 1);
    if (width <= 0 || height <= 0) return 0;
    return OverSegmented(
        width, height, [&](int x, int y) { return rows[box.top + y][box.left + x] == 0; }, 5);
}

void binary_simliarity(uint8_t** raw, uint8_t** cleaned, int W, int H, tagRECT box, int scale,
                       const uint8_t* fine, int bw, int bh, int k, float& similarity, const char*,
                       const char*) {
    if (k >= scale) {
        similarity = 0.0f;
        return;
    }
    const int64_t L = box.left, T = box.top, R = box.right, B = box.bottom;
    const double f = double(scale) / double(k);
    const int64_t last = int64_t(bw) * bh;
    auto fineInk = [&](int64_t p) { return p >= 0 && p < last && fine[p] == 0; };
    int64_t D = 0, n = 0, h = 0;
    for (int64_t y = T; y <= B; ++y)
        for (int64_t x = L; x <= R; ++x) {
            D += int64_t(cleaned[y][x]) - int64_t(raw[y][x]);
            if (raw[y][x] != 0) continue;
            ++n;
            std::vector<int64_t> probes;
            const bool left = x == L, right = x == R, top = y == T, bottom = y == B;
            if (top && left)
                probes = {0, 1, bw};
            else if (top && right)
                probes = {bw - 1, bw - 2, 2 * int64_t(bw) - 1};
            else if (bottom && left)
                probes = {int64_t(bh - 1) * bw, int64_t(bh - 1) * bw + 1, int64_t(bh - 2) * bw};
            else if (bottom && right)
                probes = {last - 1, last - 2, int64_t(bh - 1) * bw - 1};
            else {
                const int64_t p = int64_t(double(x - L) * f) + int64_t(double(y - T) * f) * bw;
                probes.push_back(p);
                if (!left) probes.push_back(p - 1);
                if (!right) probes.push_back(p + 1);
                if (!top) probes.push_back(p - bw);
                if (!bottom) probes.push_back(p + bw);
            }
            if (std::any_of(probes.begin(), probes.end(), fineInk)) ++h;
        }
    if (double(D / 255) >= 0.6 * double(n)) {
        similarity = 0.0f;
        return;
    }
    int64_t m = 0, h2 = 0;
    const double back = double(k) / double(scale);
    for (int yy = 0; yy < bh; ++yy)
        for (int xx = 0; xx < bw; ++xx) {
            if (fine[size_t(yy) * size_t(bw) + size_t(xx)] != 0) continue;
            ++m;
            const int64_t i = T + int64_t(yy * back), j = L + int64_t(xx * back);
            if (i < 0 || i >= H || j < 0 || j >= W) continue;
            const bool hit = raw[i][j] == 0 || (i > 0 && raw[i - 1][j] == 0) ||
                             (j > 0 && raw[i][j - 1] == 0) || (j < W - 1 && raw[i][j + 1] == 0) ||
                             (i < H - 1 && raw[i + 1][j] == 0);
            h2 += hit ? 1 : 0;
        }
    const float u = m > 0 ? float(h2) / float(m) : NAN;
    const float v = n > 0 ? float(h) / float(n) : NAN;
    similarity = ((u > 0.9f && v > 0.9f) || u == 1.0f || v == 1.0f) ? 1.0f : 0.0f;
}

void binary_simliarity_samesize(uint8_t** raw, uint8_t** cleaned, int, int, tagRECT box, const uint8_t* image,
                                int, int, float& similarity, const char*, const char*) {
    if (box.top > box.bottom || box.left > box.right) {
        similarity = 0.0f;
        return;
    }
    int64_t D = 0, n = 0, a = 0, m = 0, b = 0, k = 0;
    for (int64_t y = box.top; y <= box.bottom; ++y)
        for (int64_t x = box.left; x <= box.right; ++x, ++k) {
            D += int64_t(cleaned[y][x]) - int64_t(raw[y][x]);
            if (raw[y][x] == 0) {
                ++n;
                a += image[k] == 0 ? 1 : 0;
            }
            if (image[k] == 0) {
                ++m;
                b += raw[y][x] == 0 ? 1 : 0;
            }
        }
    if (double(D / 255) >= 0.6 * double(n)) {
        similarity = 0.0f;
        return;
    }
    similarity =
        ((a >= 0.6 * double(n) && b >= 0.6 * double(m)) || double(a + b) >= 1.4 * double(n + m) || a == n)
            ? 1.0f
            : 0.0f;
}

bool is_bad_layer(uint8_t** cleaned, uint8_t** raw, int left, int right, int top, int bottom) {
    if (bottom < top) return false;
    int64_t n = 0, q = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            n += raw[y][x] == 0 ? 1 : 0;
            q += cleaned[y][x] == 0 ? 1 : 0;
        }
    return 2 * q < n;
}

} // namespace zarn
