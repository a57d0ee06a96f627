// Small image and array operations the searches share: resampling, grey conversion, integer Gaussian
// smoothing, histogram thresholds, run closing, line fits and 1-D smoothing.
#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace dewarp {

namespace {

// The weights add up to 1024, so the shift by 10 divides by their sum and white (255, 255, 255)
// stays exactly 255. The first byte of a pixel counts least and the second most, which fits blue,
// green, red byte order.
inline uint8_t greyOf(const unsigned char* p) {
    return uint8_t((117 * p[0] + 601 * p[1] + 306 * p[2]) >> 10);
}

// One pass of the integer Gaussian over `channels` interleaved channels, along rows or columns.
void blurPass(unsigned char* image, int width, int height, int channels, const std::vector<int>& weights,
              bool rows) {
    // The weights are an odd-length list centred on index r, so sample k contributes to sample i
    // with weight k - i + r.
    const int r = int(weights.size()) / 2;
    const int n = rows ? width : height, lines = rows ? height : width;
    // Each row or column is copied here first, because the result is written back in place and
    // later windows still need the unblurred samples.
    std::vector<unsigned char> line(static_cast<size_t>(n) * channels);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> unsigned char* {
            return rows ? image + (size_t(l) * width + i) * channels
                        : image + (size_t(i) * width + l) * channels;
        };
        for (int i = 0; i < n; ++i)
            std::memcpy(&line[size_t(i) * channels], at(i), size_t(channels));
        for (int i = 0; i < n; ++i) {
            // At the borders the window is cut short instead of padded. Dividing by the sum of
            // only the weights used keeps a flat area at its value right up to the edge.
            const int lo = std::max(0, i - r), hi = std::min(n - 1, i + r);
            int64_t wsum = 0;
            for (int k = lo; k <= hi; ++k)
                wsum += weights[size_t(k - i + r)];
            for (int c = 0; c < channels; ++c) {
                int64_t sum = 0;
                for (int k = lo; k <= hi; ++k)
                    sum += int64_t(weights[size_t(k - i + r)]) * line[size_t(k) * channels + c];
                // The quotient is a weighted mean of bytes, so it fits in a byte; the fraction is
                // dropped.
                at(i)[c] = uint8_t(sum / wsum);
            }
        }
    }
}

// Builds integer weights scaled so that the centre is 10000. Sigma 1 gives r = 3 and the seven
// weights 111, 1353, 6065, 10000, 6065, 1353, 111. Sigma must be above zero, since the exponent
// divides by its square.
std::vector<int> gaussWeights(double sigma) {
    const int r = int(std::floor(3 * sigma + 0.5));
    std::vector<int> w(static_cast<size_t>(2 * r + 1));
    for (int i = -r; i <= r; ++i)
        w[size_t(i + r)] = int(std::floor(10000 * std::exp(-double(i * i) / (2 * sigma * sigma))));
    return w;
}

} // namespace

// Nearest-sample resize with one factor for both axes, the larger of the two ratios, so
// proportions are kept and the excess of the source is cut off at the right or bottom. Going from
// 200x100 to 50x50 uses factor 0.5, so x reaches source column 98 at most.
void scale_image(const unsigned char* src, int width, int height, bool colour, unsigned char* dst, int nw,
                 int nh) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || nw <= 0 || nh <= 0)
        DEWARP_PARAM_ERROR();
    const int bpp = colour ? 3 : 1;
    std::memset(dst, 255, size_t(nw) * nh * bpp);
    const float factor = std::max(float(nw) / float(width), float(nh) / float(height));
    for (int y = 0; y < nh; ++y) {
        // The limit keeps a rounded division from selecting a row past the end of the source.
        const int sy = std::min(int(float(y) / factor), height - 1);
        for (int x = 0; x < nw; ++x) {
            const int sx = std::min(int(float(x) / factor), width - 1);
            std::memcpy(dst + (size_t(y) * nw + x) * bpp, src + (size_t(sy) * width + sx) * bpp, size_t(bpp));
        }
    }
}

// Expects three bytes per source pixel with no padding between rows, and writes one byte per
// pixel.
void rgb2gray(const unsigned char* src, unsigned char* dst, int width, int height) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) DEWARP_PARAM_ERROR();
    const size_t n = size_t(width) * height;
    for (size_t i = 0; i < n; ++i)
        dst[i] = greyOf(src + 3 * i);
}

// A two-dimensional Gaussian is the product of a row pass and a column pass, which costs far less
// than a square window. The column pass reads the bytes already rounded down by the row pass.
void gaussian_blur(unsigned char* image, int width, int height, double sigma) {
    if (image == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    const std::vector<int> w = gaussWeights(sigma);
    blurPass(image, width, height, 1, w, true);
    blurPass(image, width, height, 1, w, false);
}

void gaussian_blur_rgb(unsigned char* image, int width, int height, double sigma) {
    if (image == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    const std::vector<int> w = gaussWeights(sigma);
    const int taps = int(w.size());
    // Unlike the grey variant, this one demands a kernel shorter than both sides: sigma 1 has 7
    // taps, so the image must be at least 8 pixels each way.
    if (taps >= width || taps >= height) DEWARP_PARAM_ERROR();
    blurPass(image, width, height, 3, w, true);
    blurPass(image, width, height, 3, w, false);
}

// Tries each split into levels up to t and levels above t, and keeps the one with the highest
// ratio of between-class to within-class variance. The inner loops read 256 entries whatever
// `bins` is, so hist must hold that many; `bins` limits only the candidates. `total` should be the
// sum of hist so that p is a share.
int get_threshold(const double* hist, int bins, double total) {
    if (hist == nullptr || bins < 1 || total < 1) DEWARP_PARAM_ERROR();
    int best = 0;
    double bestValue = -1;
    for (int t = 1; t < bins; ++t) {
        double w0 = 0, m0 = 0, w1 = 0, m1 = 0;
        for (int i = 0; i < 256; ++i) {
            const double p = hist[i] / total;
            if (i <= t)
                w0 += p, m0 += i * p;
            else
                w1 += p, m1 += i * p;
        }
        // A split with nothing, or everything, in the lower class separates nothing, and an empty
        // lower class would also divide by zero below.
        if (!(w0 > 0 && w0 < 1)) continue;
        m0 /= w0;
        if (w1 > 0) m1 /= w1;
        double v0 = 0, v1 = 0;
        for (int i = 0; i < 256; ++i) {
            const double p = hist[i] / total;
            if (i <= t)
                v0 += p * (i - m0) * (i - m0);
            else
                v1 += p * (i - m1) * (i - m1);
        }
        const double within = v0 + v1; // each class's variance weighted by its share
        // Two classes of one level each have no inner variance, and the score is then 0 instead of
        // a division by zero. With equal spikes at 10 and 200, every t from 10 to 199 scores 0 and
        // the first, 10, is kept.
        const double value = within > 0 ? w0 * w1 * (m0 - m1) * (m0 - m1) / within : 0;
        if (value > bestValue) {
            bestValue = value;
            best = t;
        }
    }
    // Still 0 when every split was skipped, as with a histogram that has a single filled level.
    return best;
}

// Both axes use the width ratio, matching images resized in proportion; the target height serves
// only to limit y. From width 1000 to 250, (999, 40) becomes (249, 10), with fractions dropped.
// The target sides must be at least 1 for the limits to be in order.
void scale_points(int fromWidth, int /*fromHeight*/, int toWidth, int toHeight, tagPOINT* points, int count) {
    if (points == nullptr || fromWidth <= 0) DEWARP_PARAM_ERROR();
    // The factor in single precision, as the working sizes are computed.
    const double f = double(float(toWidth) / float(fromWidth));
    for (int i = 0; i < count; ++i) {
        points[i].x = std::clamp<int64_t>(int64_t(double(points[i].x) * f), 0, toWidth - 1);
        points[i].y = std::clamp<int64_t>(int64_t(double(points[i].y) * f), 0, toHeight - 1);
    }
}

namespace {

// Run-based closing or dilation of one line of n samples at stride `step`, read from `copy`.
void closeLine(const unsigned char* copy, unsigned char* out, int n, size_t step, int target, int fill,
               int gap, bool dilate, bool edgeRuns) {
    // Runs of equal value over positions 0..n-2; the last position never belongs to a run.
    for (int start = 0; start <= n - 2;) {
        // The run is measured on the copy, so pixels already filled in the output cannot join or
        // split later runs.
        int end = start;
        while (end + 1 <= n - 2 && copy[size_t(end + 1) * step] == copy[size_t(start) * step])
            ++end;
        const int v = copy[size_t(start) * step];
        // In this mode `target` is the background: a run of any other value is written as `fill`,
        // widened by `gap` on both sides and cut at the line's ends.
        if (dilate) {
            if (v != target)
                for (int i = std::max(start - gap, 0); i <= std::min(end + gap, n - 1); ++i)
                    out[size_t(i) * step] = uint8_t(fill);
        } else if (v == target && end - start + 1 <= 2 * gap && (edgeRuns || (start > 0 && end < n - 2))) {
            // A run of `target` is filled up to a length of twice `gap`: with gap 3, six samples
            // are filled and seven are left. Runs touching either end of the scanned range are
            // filled only when edgeRuns is set, as they are not enclosed on both sides.
            for (int i = start; i <= end; ++i)
                out[size_t(i) * step] = uint8_t(fill);
        }
        start = end + 1;
    }
}

} // namespace

// Works on each row separately, reading from a full copy and writing to the image. A null or empty
// image is left alone without an error.
void hor_close(unsigned char* image, int value, int fill, int width, int height, int length, bool dilate,
               bool edgeRuns) {
    if (image == nullptr || width < 1 || height < 1) return;
    LibDewarpHeapMemory copy = DEWARP_HEAP(int64_t(width) * height);
    std::memcpy(copy.data(), image, size_t(width) * height);
    for (int y = 0; y < height; ++y)
        closeLine(copy.data() + size_t(y) * width, image + size_t(y) * width, width, 1, value, fill, length,
                  dilate, edgeRuns);
}

// The column counterpart of hor_close: a sample's neighbour in the line is `width` bytes away.
// Runs at the top and bottom ends are always kept when closing, since edgeRuns is passed as false.
void ver_close(unsigned char* image, int value, int fill, int width, int height, int length, bool dilate) {
    if (image == nullptr || width < 1 || height < 1) return;
    LibDewarpHeapMemory copy = DEWARP_HEAP(int64_t(width) * height);
    std::memcpy(copy.data(), image, size_t(width) * height);
    for (int x = 0; x < width; ++x)
        closeLine(copy.data() + x, image + x, height, size_t(width), value, fill, length, dilate, false);
}

// Uses the same single factor and cropping as scale_image but writes one grey byte per pixel,
// converting only the colour pixels it samples. That saves a full-size grey copy.
void scale_image_gray(const unsigned char* src, int width, int height, bool colour, unsigned char* dst,
                      int nw, int nh) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || nw <= 0 || nh <= 0)
        DEWARP_PARAM_ERROR();
    std::memset(dst, 255, size_t(nw) * nh);
    const float factor = std::max(float(nw) / float(width), float(nh) / float(height));
    for (int y = 0; y < nh; ++y) {
        // The division is done in double here and in float in scale_image, so the two can pick
        // neighbouring samples where a quotient falls close to a whole number.
        const int sy = std::min(int(double(y) / factor), height - 1);
        for (int x = 0; x < nw; ++x) {
            const int sx = std::min(int(double(x) / factor), width - 1);
            const size_t i = size_t(sy) * width + sx;
            dst[size_t(y) * nw + x] = colour ? greyOf(src + 3 * i) : src[i];
        }
    }
}

namespace {

// The right and bottom bounds are inclusive, so left equal to right is a valid patch one pixel
// wide.
void checkPatch(const unsigned char* image, int width, int height, int left, int top, int right, int bottom,
                const unsigned char* patch) {
    if (image == nullptr || patch == nullptr || width <= 0 || height <= 0 || right >= width ||
        bottom >= height || bottom < top || right < left || left < 0 || top < 0)
        DEWARP_PARAM_ERROR();
}

} // namespace

// Rows are packed in the patch without padding, so the buffer needs (right - left + 1) * (bottom -
// top + 1) pixels. Columns 10 to 19 in colour take 30 bytes per row.
int copy_patch_out(const unsigned char* image, int width, int height, bool colour, int left, int top,
                   int right, int bottom, unsigned char* patch) {
    checkPatch(image, width, height, left, top, right, bottom, patch);
    const int b = colour ? 3 : 1, row = (right - left + 1) * b;
    for (int y = top; y <= bottom; ++y)
        std::memcpy(patch + size_t(y - top) * row, image + (size_t(y) * width + left) * b, size_t(row));
    return kDone;
}

// The inverse of copy_patch_out: the same rectangle and colour flag put the pixels back where they
// came from.
int copy_patch_in(unsigned char* image, int width, int height, bool colour, int left, int top, int right,
                  int bottom, const unsigned char* patch) {
    checkPatch(image, width, height, left, top, right, bottom, patch);
    const int b = colour ? 3 : 1, row = (right - left + 1) * b;
    for (int y = top; y <= bottom; ++y)
        std::memcpy(image + (size_t(y) * width + left) * b, patch + size_t(y - top) * row, size_t(row));
    return kDone;
}

// Grows every zero pixel that is at least r from the borders into a zero square of side 2r + 1.
int inflate(unsigned char* mask, int width, int height, int r) {
    if (mask == nullptr || width <= 0 || height <= 0) DEWARP_PARAM_ERROR();
    if (r < 0) return kDone;
    // Zeros are looked up in the copy; testing the mask itself would let freshly written zeros
    // spread further.
    LibDewarpHeapMemory copy = DEWARP_HEAP(int64_t(width) * height);
    std::memcpy(copy.data(), mask, size_t(width) * height);
    // Starting r pixels inside keeps each square within the mask, so no clipping is needed. A mask
    // narrower or lower than 2r + 1 is left as it is.
    for (int y = r; y <= height - r - 1; ++y)
        for (int x = r; x <= width - r - 1; ++x)
            if (copy.data()[size_t(y) * width + x] == 0)
                for (int yy = y - r; yy <= y + r; ++yy)
                    std::memset(mask + size_t(yy) * width + x - r, 0, size_t(2 * r + 1));
    return kDone;
}

// Writes 0 on edges and 255 elsewhere. Border pixels count as edges where the source is 0, and
// inner pixels where a neighbour has a different value.
void edge_map(const unsigned char* src, unsigned char* dst, int width, int height) {
    if (src == nullptr || dst == nullptr || width < 2 || height < 2) DEWARP_PARAM_ERROR();
    std::memset(dst, 255, size_t(width) * height);
    auto at = [&](int x, int y) { return size_t(y) * width + x; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((y == 0 || y == height - 1 || x == 0 || x == width - 1) && src[at(x, y)] == 0)
                dst[at(x, y)] = 0;
    // The order matters, because the search stops at the first differing neighbour: direct
    // neighbours are tried before diagonal ones.
    static const int order[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            // A pixel already marked by an earlier neighbour is not examined again, which keeps it
            // from marking a further pixel and thickening the edge.
            if (dst[at(x, y)] != 255) continue;
            for (const auto& d : order) {
                const size_t q = at(x + d[0], y + d[1]);
                if (src[q] != src[at(x, y)]) {
                    dst[q] = 0;
                    dst[at(x, y)] = 0;
                    break;
                }
            }
        }
}

// Maps every byte through a table, so the power is computed just 256 times. With gamma 2, 64
// becomes 127, while 0 and 255 stay put for any positive gamma.
int degamma_correction(unsigned char* image, int width, int height, bool colour, double gamma) {
    if (image == nullptr || width <= 0 || height <= 0) DEWARP_PARAM_ERROR();
    unsigned char table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(int(255 * std::pow(i / 255.0, 1 / gamma)));
    const size_t n = size_t(width) * height * (colour ? 3 : 1);
    for (size_t i = 0; i < n; ++i)
        image[i] = table[image[i]];
    return kDone;
}

// Reports failure as -1 and not as an error number; *file is null in that case.
int fopen_s(std::FILE** file, const char* path, const char* mode) {
    *file = std::fopen(path, mode);
    return *file != nullptr ? 0 : -1;
}

// Milliseconds on a monotonic clock: only differences between two calls have a meaning, and
// setting the system time does not disturb them.
double GetTimeCounter() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double(t.tv_sec) * 1e9 + double(t.tv_nsec)) / 1e6;
}

// Least-squares fit of y = line[0] x + line[1] from means. For (0, 1) and (2, 5) the means are mx
// 1, my 3, mxx 2 and mxy 5, which gives slope 2 and intercept 1.
int fithorline(const int* xs, const int* ys, int count, double line[2]) {
    if (xs == nullptr || ys == nullptr || line == nullptr || count <= 0) DEWARP_PARAM_ERROR();
    double mx = 0, my = 0, mxx = 0, mxy = 0;
    for (int i = 0; i < count; ++i) {
        mx += xs[i];
        my += ys[i];
        mxx += double(xs[i]) * xs[i];
        mxy += double(xs[i]) * ys[i];
    }
    mx /= count;
    my /= count;
    mxx /= count;
    mxy /= count;
    // This is the variance of the xs, which is zero when they are all equal, so callers need at
    // least two different xs. fitLine in ModelBuild.cpp checks for that first.
    const double den = mxx - mx * mx;
    line[0] = (mxy - mx * my) / den;
    line[1] = (my * mxx - mx * mxy) / den;
    return kDone;
}

// `out` and `in` must be separate arrays, because later windows read samples that earlier steps
// would have overwritten.
template <class T> void gauss1d(T* out, const T* in, int count, double sigma) {
    if (out == nullptr || in == nullptr || count < 1) DEWARP_PARAM_ERROR();
    // Sigma 2 gives r = 7, hence 15 weights, which are then scaled to add up to 1.
    const int r = int(std::floor(3 * sigma)) + 1;
    std::vector<double> w(static_cast<size_t>(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += w[size_t(i + r)] = std::exp(-double(i * i) / (2 * sigma * sigma));
    for (double& v : w)
        v /= sum;
    for (int j = 0; j < count; ++j) {
        double acc = 0;
        // Past either end the first or last sample is repeated, whereas blurPass shortens its
        // window.
        for (int i = -r; i <= r; ++i)
            acc += w[size_t(i + r)] * double(in[std::clamp(j + i, 0, count - 1)]);
        // For an integer T the fraction is dropped, not rounded.
        out[j] = T(acc);
    }
}

// Smooths in place by running the two-array form from a private copy of the values.
template <class T> void gauss1d(T* values, int count, double sigma) {
    if (values == nullptr || count < 1) DEWARP_PARAM_ERROR();
    std::vector<T> copy;
    try {
        copy.assign(values, values + count);
    } catch (const std::bad_alloc&) {
        DEWARP_THROW(kMemoryExhausted, "memory error ");
    }
    gauss1d<T>(values, copy.data(), count, sigma);
}

// The template bodies live in this source file, so another element type needs its own pair of
// lines here to be linkable elsewhere.
template void gauss1d<int>(int*, const int*, int, double);
template void gauss1d<int>(int*, int, double);

} // namespace dewarp
