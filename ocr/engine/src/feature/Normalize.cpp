// Normalisation of a character rectangle into the 52 x 52 frame: large characters are sampled
// down, medium ones copied, small ones enlarged with a smoothing vote.
#include "feature/Feature.h"

#include <algorithm>
#include <cstring>

namespace {

// Brings a character rectangle to at most 48 x 48 cells inside the frame. seikika clears the grid,
// picks a scale reference and a method from the rectangle's sides, and records a status that lets
// a second call with pass 1 produce a stretched variant. The methods step through the source in
// 16.16 fixed point and write cells and size into the same pattern. Reduction takes the nearest
// source pixel; enlargement first builds a magnified copy and takes a majority vote around each
// sample.
constexpr int kEnlargeCells = 10000; // work area of the enlarged image

inline int pixel(const CharImage* image, int rowBytes, int x, int y) {
    return (image->bits[size_t(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;
}

// The offset of 2 leaves a blank border, in which the extraction marks the outer contour.
inline uint8_t& cell(NORM_PATTERN* p, int r, int c) {
    return p->grid[(2 + r) * kNormFrame + 2 + c];
}

int rowBytesOf(const CharImage* image) {
    return (image->imageWidth + 7) / 8;
}

// Rows (or columns) of a stretch reduction from a side of length len with step s.
uint32_t stretchCount(uint32_t len, uint32_t s) {
    return len == 1 ? 1 : ((((len - 1) << 17) + s) / (2 * s));
}

} // namespace

extern "C" {

void seikika_normal_copy(const CharImage* image, NORM_PATTERN* pattern, int w, int h, int, int rowBytes,
                         int xs, int ys, int, int) {
    for (int r = 0; r < h && r < kNormMaxSize; ++r)
        for (int c = 0; c < w && c < kNormMaxSize; ++c)
            cell(pattern, r, c) = static_cast<uint8_t>(pixel(image, rowBytes, xs + c, ys + r));
    pattern->width = static_cast<uint32_t>(std::min(w, kNormMaxSize));
    pattern->height = static_cast<uint32_t>(std::min(h, kNormMaxSize));
}

void seikika_syukusyou(const CharImage* image, NORM_PATTERN* pattern, int w, int h, int size, int rowBytes,
                       int xs, int ys, int mode) {
    const uint32_t uw = static_cast<uint32_t>(w);
    const uint32_t uh = static_cast<uint32_t>(h);
    uint32_t sx, sy, m, n;
    if (mode == 0) { // uniform, relative to size
        // One step for both axes keeps the proportions. It maps size - 1 source intervals to 47
        // frame intervals: size 95 gives exactly 2.0 (131072).
        sx = sy = ((static_cast<uint32_t>(size) << 16) - 65536) / 47;
        m = sx ? ((uw << 17) - 131072 + sx) / (2 * sx) + 1 : 1;
        n = sy ? ((uh << 17) - 131072 + sy) / (2 * sy) + 1 : 1;
    } else { // stretch
        // Separate steps per axis, so both sides are fitted to the frame and the proportions are
        // lost.
        sy = ((uh << 16) - 65536) / 47;
        sx = ((uw << 16) - 65536) / 47;
        n = stretchCount(uh, sy);
        m = stretchCount(uw, sx);
    }
    // Drops the last sample when its rounded position would lie beyond the rectangle.
    if (n > 0 && uh - 1 < ((sy * (n - 1) + 32768) >> 16)) --n;
    if (m > 0 && uw - 1 < ((sx * (m - 1) + 32768) >> 16)) --m;
    pattern->height = std::min<uint32_t>(n, kNormMaxSize);
    pattern->width = std::min<uint32_t>(m, kNormMaxSize);
    for (uint32_t r = 0; r < pattern->height; ++r) {
        const uint32_t y = (r * sy + 32768) >> 16;
        if (y >= uh) break;
        for (uint32_t c = 0; c < pattern->width; ++c) {
            const uint32_t x = (c * sx + 32768) >> 16;
            if (x >= uw) break;
            cell(pattern, int(r), int(c)) =
                static_cast<uint8_t>(pixel(image, rowBytes, xs + int(x), ys + int(y)));
        }
    }
}

void seikika_kakudai_smooth(const CharImage* image, NORM_PATTERN* pattern, int w, int h, int size,
                            int rowBytes, int xs, int ys, int, int, int mode) {
    int k = 2;
    if (mode == 0) {
        // The magnification grows as the character shrinks: 2 for sizes of 24 and more, 3 for 16
        // to 23, 4 for 15 and less.
        const int q = 47 / std::max(size, 1);
        k = q <= 1 ? 2 : (q == 2 ? 3 : 4);
    }
    const int ew = k * w + 4; // enlarged image with a margin of two cells
    const int eh = k * h + 4;
    int8_t big[kEnlargeCells];
    // A 48 x 48 character at k = 2 makes 100 x 100 cells and just fits.
    if (ew * eh > kEnlargeCells) {
        // Larger than the work area (only a forced stretch enlargement of a large character gets
        // here): sample it down instead.
        seikika_syukusyou(image, pattern, w, h, size, rowBytes, xs, ys, 1);
        return;
    }
    std::memset(big, 0, size_t(ew) * eh);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Black votes 1 and white -1; the margin stays 0 and is neutral.
            const int8_t v = pixel(image, rowBytes, xs + c, ys + r) ? 1 : -1;
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j)
                    big[(2 + r * k + i) * ew + 2 + c * k + j] = v;
        }
    const uint32_t kw = uint32_t(k * w), kh = uint32_t(k * h);
    uint32_t sx, sy;
    if (mode == 0) {
        // k is at least 2, so none of the steps can be 0 and the divisions below are defined, even
        // for a side of one pixel.
        sx = sy = (uint32_t(k * size) * 65536 - 65536) / 47;
    } else {
        sx = (kw * 65536 - 65536) / 47;
        sy = (kh * 65536 - 65536) / 47;
    }
    uint32_t n = (kh * 131072 - 131072 + sy) / (2 * sy);
    // The rounded quotient may stop one short; a further sample is taken if it still lands inside
    // the enlarged image.
    if (((sy * n + 32768) >> 16) <= kh - 1) ++n;
    uint32_t m = (kw * 131072 - 131072 + sx) / (2 * sx);
    if (((sx * m + 32768) >> 16) <= kw - 1) ++m;
    pattern->height = std::min<uint32_t>(n, kNormMaxSize);
    pattern->width = std::min<uint32_t>(m, kNormMaxSize);
    const int radius = k == 4 ? 2 : 1;
    for (uint32_t r = 0; r < pattern->height; ++r) {
        const int yr = int((r * sy + 32768) >> 16) + 2;
        for (uint32_t c = 0; c < pattern->width; ++c) {
            const int xc = int((c * sx + 32768) >> 16) + 2;
            int sum = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int yy = yr + dy, xx = xc + dx;
                    if (yy >= 0 && yy < eh && xx >= 0 && xx < ew) sum += big[yy * ew + xx];
                }
            // A full window has 9 or 25 votes and cannot tie. At the edge neutral cells make a tie
            // possible, for instance 3 against 3, and it goes to black.
            cell(pattern, int(r), int(c)) = sum >= 0 ? 1 : 0;
        }
    }
}

int seikika(const CharImage* image, NORM_PATTERN* pattern, int size, int pass, int32_t* status) {
    // The methods write only the pattern's own cells, so the border and the rest of the frame
    // depend on this clearing.
    std::memset(pattern->grid, 0, sizeof pattern->grid);
    if (image->xe < image->xs || image->ye < image->ys) return 9;
    const int w = image->xe - image->xs + 1;
    const int h = image->ye - image->ys + 1;
    int a = std::max(w, h);
    // A character no larger than half the reference keeps its relative size instead of filling the
    // frame: with size 40, a 10 x 12 mark is measured against 40 and copied as it is.
    if (a <= size / 2) a = size;
    const bool moderate = w >= 48 && h >= 48 && w < 3 * h && h < 3 * w;
    const int rb = rowBytesOf(image);
    const int xs = image->xs, ys = image->ys, xe = image->xe, ye = image->ye;
    bool stretchReduced = false;
    // Status 3 and 4 select the stretched form of enlargement and reduction. With status 5 a
    // second pass goes through the same choice as the first and gives the same pattern.
    if (pass == 1 && *status == 3) {
        seikika_kakudai_smooth(image, pattern, w, h, a, rb, xs, ys, xe, ye, 1);
    } else if (pass == 1 && *status == 4) {
        seikika_syukusyou(image, pattern, w, h, a, rb, xs, ys, 1);
    } else if (a >= 37 && a <= 48) {
        seikika_normal_copy(image, pattern, w, h, a, rb, xs, ys, xe, ye);
    } else if (a <= 36) {
        seikika_kakudai_smooth(image, pattern, w, h, a, rb, xs, ys, xe, ye, 0);
    } else if (moderate) {
        seikika_syukusyou(image, pattern, w, h, a, rb, xs, ys, 1);
        stretchReduced = true;
    } else {
        seikika_syukusyou(image, pattern, w, h, a, rb, xs, ys, 0);
    }
    if (pass != 1) {
        // Tested first, because a stretched character also has sides of 48 or more and would
        // otherwise get 4. The flag, not moderate, decides: a 48 x 48 character is moderate but
        // copied, and gets 4.
        if (stretchReduced)
            *status = 5;
        else if (w >= 48 || h >= 48)
            *status = 4;
        else if (w > a / 3 && h > a / 3)
            *status = 3;
        else
            *status = 5;
    }
    return 0;
}

// Writes parts boundaries at equal distances; the last is b itself and absorbs the remainder. For
// 0..9 in 3 parts they are 3, 6 and 9.
void div_kintou(int a, int b, int parts, int* out) {
    if (parts <= 0) return;
    const int step = (b - a + 1) / parts;
    for (int k = 0; k < parts - 1; ++k)
        out[k] = a + (k + 1) * step;
    out[parts - 1] = b;
}

// Takes every step-th pixel of every step-th row. Black bits are only ORed in, so dst has to be
// cleared beforehand.
void norm(const uint8_t* src, int srcWidth, int, uint8_t* dst, int dstWidth, int dstHeight, int step) {
    const int srcBytes = (srcWidth + 7) / 8;
    const int dstBytes = (dstWidth + 7) / 8;
    for (int j = 0; j < dstHeight; ++j)
        for (int i = 0; i < dstWidth; ++i) {
            const int x = step * i, y = step * j;
            if ((src[size_t(y) * srcBytes + (x >> 3)] >> (7 - (x & 7))) & 1)
                dst[size_t(j) * dstBytes + (i >> 3)] |= uint8_t(0x80 >> (i & 7));
        }
}

} // extern "C"
