// Character removal: a character's pixels take the mean colour of the frame of pixels around its box
// (first over every unflagged pixel, then again over those near that first mean), and are then
// smoothed with a 7 x 7 Gaussian so no hard edge is left where the character was.
#include "tables/pipeline/DelChar.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kFlagExcluded = 1 | 16;
// Distance from the first mean allowed in each colour channel: a mean of 200 accepts 150 to 250.
// Limits below 0 or above 255 do no harm because the comparison is made in int.
constexpr int kBound = 50;

struct Weights {
    int32_t w[7][7];
    Weights() {
        double g[7][7];
        double sum = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                // The exponent is that of a Gaussian with sigma 9, wide for this window, so the
                // weights are nearly flat: a corner, at squared distance 18, still has about 0.89
                // of the centre's weight.
                g[dy + 3][dx + 3] = 0.017683882867420668 * std::exp(-double(dx * dx + dy * dy) / 162.0);
                sum += g[dy + 3][dx + 3];
            }
        // The scaled value is floored before the division and the quotient is cut to an integer,
        // so the weights need not add up to 10000. Users must divide by the sum of the weights
        // they applied, as eraseOne does.
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j)
                w[i][j] = int32_t(std::floor(10000.0 * g[i][j]) / sum);
    }
};

const Weights& weights() {
    static const Weights table; // built once, constant afterwards
    return table;
}

struct ColourSum {
    long r = 0, g = 0, b = 0, count = 0;
};

struct Bounds {
    int lo[3]; // red, green, blue
    int hi[3];
};

bool excluded(const uint8_t* flag) {
    return (*flag & kFlagExcluded) != 0;
}

// Adds one pixel (blue, green, red in memory) when it is unflagged and, with bounds, inside them.
void addPixel(const uint8_t* px, const uint8_t* flag, ColourSum& s, const Bounds* bounds) {
    if (excluded(flag)) return;
    // Memory order is blue, green, red; turning it round here lets Bounds, ColourSum and the means
    // share the order red, green, blue.
    const int rgb[3] = {px[2], px[1], px[0]};
    // One channel outside its limits rejects the whole pixel.
    if (bounds)
        for (int c = 0; c < 3; ++c)
            if (rgb[c] < bounds->lo[c] || rgb[c] > bounds->hi[c]) return;
    s.r += rgb[0];
    s.g += rgb[1];
    s.b += rgb[2];
    ++s.count;
}

// Colour and flag rows have separate strides, since one holds three bytes a pixel and the other a
// single byte.
struct Image {
    uint8_t* colour;
    const uint8_t* flags;
    int colourLine;
    int flagLine;
    uint8_t* px(int x, int y) const { return colour + size_t(y) * colourLine + 3 * size_t(x); }
    const uint8_t* flag(int x, int y) const { return flags + size_t(y) * flagLine + x; }
};

void getHorzClrSum(const Image& im, int y, int x0, int x1, ColourSum& s, const Bounds* bounds) {
    for (int x = x0; x <= x1; ++x)
        addPixel(im.px(x, y), im.flag(x, y), s, bounds);
}

void getVertClrSum(const Image& im, int x, int y0, int y1, ColourSum& s, const Bounds* bounds) {
    for (int y = y0; y <= y1; ++y)
        addPixel(im.px(x, y), im.flag(x, y), s, bounds);
}

// The rows and columns overlap at the corners, so corner pixels count twice: a 4 x 3 ring gives 14
// samples from 10 pixels.
void ringSum(const Image& im, int x0, int y0, int x1, int y1, ColourSum& s, const Bounds* bounds) {
    getHorzClrSum(im, y0, x0, x1, s, bounds);
    getHorzClrSum(im, y1, x0, x1, s, bounds);
    getVertClrSum(im, x0, y0, y1, s, bounds);
    getVertClrSum(im, x1, y0, y1, s, bounds);
}

bool isCharacter(const EK_LABEL& l) {
    // Clearing the lowest bit lets classes 2 and 3 pass with one comparison.
    return l.id >= 0 && (l.cls & ~1) == 2;
}

void eraseOne(const EK_LABEL& l, int32_t n, const int32_t* map, int width, int height, const Image& im) {
    const int left = std::max(l.x0, 0), top = std::max(l.y0, 0);
    const int right = std::min(l.x1, width - 1), bottom = std::min(l.y1, height - 1);
    if (left > right || top > bottom) return;
    // The ring lies one pixel outside the box. At an image border it is clamped and so falls on
    // the box's own edge there.
    const int x0 = std::max(left - 1, 0), x1 = std::min(right + 1, width - 1);
    const int y0 = std::max(top - 1, 0), y1 = std::min(bottom + 1, height - 1);

    ColourSum first;
    ringSum(im, x0, y0, x1, y1, first, nullptr);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (map[size_t(y) * width + x] != l.id) {
                const uint8_t* p = im.px(x, y);
                first.r += p[2];
                first.g += p[1];
                first.b += p[0];
                ++first.count;
            }
    // Without a single usable pixel there is no colour to paint, so the character stays as it is
    // and the division below is avoided.
    if (first.count == 0) return;
    const int mean1[3] = {int(first.r / first.count), int(first.g / first.count), int(first.b / first.count)};
    Bounds bounds{};
    for (int c = 0; c < 3; ++c) {
        bounds.lo[c] = mean1[c] - kBound;
        bounds.hi[c] = mean1[c] + kBound;
    }
    // The second pass reads the ring alone and drops outliers: with a first mean of 200, black
    // pixels of a nearby rule no longer pull the colour down.
    ColourSum second;
    ringSum(im, x0, y0, x1, y1, second, &bounds);
    int mean[3] = {mean1[0], mean1[1], mean1[2]};
    // The second sum can be empty: values split evenly between 0 and 200 have the mean 100, and
    // none lies within 50 to 150. The first mean is then kept.
    if (second.count > 0) {
        mean[0] = int(second.r / second.count);
        mean[1] = int(second.g / second.count);
        mean[2] = int(second.b / second.count);
    }

    // The whole character is painted before any smoothing; otherwise the 7 x 7 windows would mix
    // its own remaining ink back in.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (map[size_t(y) * width + x] == n) {
                uint8_t* p = im.px(x, y);
                p[2] = uint8_t(mean[0]);
                p[1] = uint8_t(mean[1]);
                p[0] = uint8_t(mean[2]);
            }

    const auto& w = weights().w;
    // Smoothing works in place, so a pixel reads neighbours above and to the left that may already
    // be smoothed. The result depends on this scan order.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (map[size_t(y) * width + x] != n) continue;
            long sum[3] = {0, 0, 0}, wsum = 0;
            for (int dy = -3; dy <= 3; ++dy) {
                const int yy = y + dy;
                // Neighbours outside the image are left out of both sums, so a pixel at the border
                // is not darkened.
                if (yy < 0 || yy >= height) continue;
                for (int dx = -3; dx <= 3; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= width) continue;
                    const int32_t k = w[dy + 3][dx + 3];
                    // The window takes whatever lies there, without looking at flags or labels,
                    // including neighbouring characters that have not been erased yet.
                    const uint8_t* q = im.px(xx, yy);
                    sum[0] += long(k) * q[0];
                    sum[1] += long(k) * q[1];
                    sum[2] += long(k) * q[2];
                    wsum += k;
                }
            }
            if (wsum == 0) continue;
            uint8_t* p = im.px(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::min<long>(sum[c] / wsum, 255));
        }
}

} // namespace

namespace glyphread::tables {
// Gives out the very table eraseOne uses, by reference and not as a copy.
const int32_t (&delCharWeights())[7][7] {
    return weights().w;
}
} // namespace glyphread::tables

extern "C" void EkDelChar(const EK_LABEL_INFO* labels, const HR_IMAGE_INFO* info, uint8_t* colorImage,
                          const uint8_t* flagImage) {
    if (!labels || !labels->map || !labels->labels || !info || !colorImage || !flagImage) return;
    // The size comes from the label map and only the row strides from info, so both images must
    // cover the map's width and height.
    const int width = labels->width, height = labels->height;
    if (width <= 0 || height <= 0) return;
    const Image im{colorImage, flagImage, info->colorLineBytes, info->grayLineBytes};
    for (int32_t i = 0; i < labels->count; ++i) {
        const EK_LABEL& l = labels->labels[i];
        // Map values are the label's index plus one, hence i + 1. Labels are erased one after
        // another in the same image, so a later one sees the painted colour of an earlier one.
        if (isCharacter(l)) eraseOne(l, i + 1, labels->map, width, height, im);
    }
}
