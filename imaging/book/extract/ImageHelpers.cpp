// Small image and array operations the searches share: resampling, grey conversion, integer Gaussian
// smoothing, histogram thresholds, run closing, line fits and 1-D smoothing.
#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dewarp {

namespace {

inline uint8_t greyOf(const unsigned char* p) {
    return uint8_t((117 * p[0] + 601 * p[1] + 306 * p[2]) >> 10);
}

// One pass of the integer Gaussian over `channels` interleaved channels, along rows or columns.
void blurPass(unsigned char* image, int width, int height, int channels, const std::vector<int>& weights,
              bool rows) {
    const int r = int(weights.size()) / 2;
    const int n = rows ? width : height, lines = rows ? height : width;
    std::vector<unsigned char> line(static_cast<size_t>(n) * channels);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> unsigned char* {
            return rows ? image + (size_t(l) * width + i) * channels
                        : image + (size_t(i) * width + l) * channels;
        };
        for (int i = 0; i < n; ++i)
            std::memcpy(&line[size_t(i) * channels], at(i), size_t(channels));
        for (int i = 0; i < n; ++i) {
            const int lo = std::max(0, i - r), hi = std::min(n - 1, i + r);
            int64_t wsum = 0;
            for (int k = lo; k <= hi; ++k)
                wsum += weights[size_t(k - i + r)];
            for (int c = 0; c < channels; ++c) {
                int64_t sum = 0;
                for (int k = lo; k <= hi; ++k)
                    sum += int64_t(weights[size_t(k - i + r)]) * line[size_t(k) * channels + c];
                at(i)[c] = uint8_t(sum / wsum);
            }
        }
    }
}

std::vector<int> gaussWeights(double sigma) {
    const int r = int(std::floor(3 * sigma + 0.5));
    std::vector<int> w(static_cast<size_t>(2 * r + 1));
    for (int i = -r; i <= r; ++i)
        w[size_t(i + r)] = int(std::floor(10000 * std::exp(-double(i * i) / (2 * sigma * sigma))));
    return w;
}

} // namespace

void scale_image(const unsigned char* src, int width, int height, bool colour, unsigned char* dst, int nw,
                 int nh) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || nw <= 0 || nh <= 0)
        DEWARP_PARAM_ERROR();
    const int bpp = colour ? 3 : 1;
    std::memset(dst, 255, size_t(nw) * nh * bpp);
    const float factor = std::max(float(nw) / float(width), float(nh) / float(height));
    for (int y = 0; y < nh; ++y) {
        const int sy = std::min(int(float(y) / factor), height - 1);
        for (int x = 0; x < nw; ++x) {
            const int sx = std::min(int(float(x) / factor), width - 1);
            std::memcpy(dst + (size_t(y) * nw + x) * bpp, src + (size_t(sy) * width + sx) * bpp, size_t(bpp));
        }
    }
}

void rgb2gray(const unsigned char* src, unsigned char* dst, int width, int height) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) DEWARP_PARAM_ERROR();
    const size_t n = size_t(width) * height;
    for (size_t i = 0; i < n; ++i)
        dst[i] = greyOf(src + 3 * i);
}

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
    if (taps >= width || taps >= height) DEWARP_PARAM_ERROR();
    blurPass(image, width, height, 3, w, true);
    blurPass(image, width, height, 3, w, false);
}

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
        const double value = within > 0 ? w0 * w1 * (m0 - m1) * (m0 - m1) / within : 0;
        if (value > bestValue) {
            bestValue = value;
            best = t;
        }
    }
    return best;
}

void scale_points(int fromWidth, int /*fromHeight*/, int toWidth, int toHeight, tagPOINT* points, int count) {
    if (points == nullptr || fromWidth <= 0) DEWARP_PARAM_ERROR();
    const double f = double(toWidth) / double(fromWidth);
    for (int i = 0; i < count; ++i) {
        points[i].x = std::clamp<int64_t>(int64_t(double(points[i].x) * f), 0, toWidth - 1);
        points[i].y = std::clamp<int64_t>(int64_t(double(points[i].y) * f), 0, toHeight - 1);
    }
}

void hor_close(unsigned char* image, int value, int fill, int width, int height, int length, bool f1,
               bool f2) {
    if (image == nullptr || width < 1 || height < 1 || f1 || f2) return;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image + size_t(y) * width;
        for (int x = 0; x < width;) {
            if (row[x] != value) {
                ++x;
                continue;
            }
            int e = x;
            while (e + 1 < width && row[e + 1] == value)
                ++e;
            if (x > 0 && e < width - 2 && e - x + 1 <= 2 * length)
                std::memset(row + x, fill, size_t(e - x + 1));
            x = e + 1;
        }
    }
}

void ver_close(unsigned char* image, int value, int fill, int width, int height, int length, bool f1) {
    if (image == nullptr || width < 1 || height < 1 || f1) return;
    for (int x = 0; x < width; ++x) {
        auto at = [&](int y) -> unsigned char& { return image[size_t(y) * width + x]; };
        for (int y = 0; y < height;) {
            if (at(y) != value) {
                ++y;
                continue;
            }
            int e = y;
            while (e + 1 < height && at(e + 1) == value)
                ++e;
            if (y > 0 && e < height - 2 && e - y + 1 <= 2 * length)
                for (int k = y; k <= e; ++k)
                    at(k) = uint8_t(fill);
            y = e + 1;
        }
    }
}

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
    const double den = mxx - mx * mx;
    line[0] = (mxy - mx * my) / den;
    line[1] = (my * mxx - mx * mxy) / den;
    return kDone;
}

template <class T> void gauss1d(T* out, const T* in, int count, double sigma) {
    if (out == nullptr || in == nullptr || count < 1) DEWARP_PARAM_ERROR();
    const int r = int(std::floor(3 * sigma)) + 1;
    std::vector<double> w(static_cast<size_t>(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += w[size_t(i + r)] = std::exp(-double(i * i) / (2 * sigma * sigma));
    for (double& v : w)
        v /= sum;
    for (int j = 0; j < count; ++j) {
        double acc = 0;
        for (int i = -r; i <= r; ++i)
            acc += w[size_t(i + r)] * double(in[std::clamp(j + i, 0, count - 1)]);
        out[j] = T(acc);
    }
}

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

template void gauss1d<int>(int*, const int*, int, double);
template void gauss1d<int>(int*, int, double);

} // namespace dewarp
