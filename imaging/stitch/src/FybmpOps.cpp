// Pixel operations of the image classes: resizing, filters, conversions, binarisation, projections,
// the Otsu threshold, colour spaces and drawing. Fixed point carries 12 fraction bits and blends
// through the rounding table, as the thresholds elsewhere expect.
#include "Fybmp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace sheetjoin {

namespace {

// Built on the first call and then shared. Blend reads it without a range check, so both indexes
// must be from 0 to 255.
const auto& blendTable() {
    static const auto table = [] {
        std::vector<uint8_t> t(256 * 256);
        for (int a = 0; a < 256; ++a)
            for (int w = 0; w < 256; ++w)
                t[a * 256 + w] = static_cast<uint8_t>((a * w + 127) / 255);
        return t;
    }();
    return table;
}

// Steps by stride in 64 bits, so it is right for windows and does not overflow on large images.
inline uint8_t* row(FYBMP& image, int y) {
    return image.pixels + static_cast<int64_t>(y) * image.stride;
}
inline const uint8_t* row(const FYBMP& image, int y) {
    return image.pixels + static_cast<int64_t>(y) * image.stride;
}

// The middle of three values: for 9, 2, 5 the smaller of the first two is 2, min(9, 5) is 5, and
// the larger of these is 5.
int med3(int a, int b, int c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// A null rectangle skips nothing. The right and bottom edges are outside.
bool skipped(const FYRECT* skip, int x, int y) {
    return skip != nullptr && y >= skip->top && y < skip->top + skip->height && x >= skip->left &&
           x < skip->left + skip->width;
}

// The Roberts cross of C-channel rows into a zeroed output of the source size.
template <int C> void roberts(const FYBMP& src, FYBMP& out, const FYRECT* skip) {
    // The last row and column have no diagonal neighbour and keep the zero from AllocMemory, as do
    // skipped pixels.
    for (int y = 0; y + 1 < src.height; ++y) {
        const uint8_t* a = row(src, y);
        const uint8_t* b = row(src, y + 1);
        uint8_t* o = row(out, y);
        for (int x = 0; x + 1 < src.width; ++x) {
            if (skipped(skip, x, y)) continue;
            for (int c = 0; c < C; ++c) {
                // Halving the differences keeps the result within a byte: both are at most 127,
                // and the root of 2 * 127 * 127 is about 180. At full size it could reach 360.
                const int d1 = (a[C * (x + 1) + c] - b[C * x + c]) / 2;
                const int d2 = (a[C * x + c] - b[C * (x + 1) + c]) / 2;
                o[C * x + c] = static_cast<uint8_t>(std::sqrt(static_cast<double>(d1 * d1 + d2 * d2)) + 0.5);
            }
        }
    }
}

// Averages a box a wide and b high around each pixel, straight from the source, so values already
// smoothed never feed into later ones. Both a and b must be at least 1.
template <int C> void smoothing(const FYBMP& src, FYBMP& out, int a, int b) {
    const int W = src.width, H = src.height;
    // Width of the border that is copied unchanged. It is large enough for the box never to leave
    // the image: a = 3 gives a border of 2.
    const int cx = (a + 1) / 2, cy = (b + 1) / 2;
    // Even sizes reach one pixel further right and down: a = 4 covers x - 1 to x + 2.
    const int left = (a - 1) / 2, top = (b - 1) / 2;
    for (int y = 0; y < H; ++y) {
        const bool edgeRow = y < cy || y >= H - cy;
        if (edgeRow) {
            std::memcpy(row(out, y), row(src, y), static_cast<size_t>(src.stride));
            continue;
        }
        uint8_t* o = row(out, y);
        for (int x = 0; x < W; ++x) {
            if (x < cx || x >= W - cx) {
                std::memcpy(o + C * x, row(src, y) + C * x, C);
                continue;
            }
            for (int c = 0; c < C; ++c) {
                int64_t sum = 0;
                for (int yy = y - top; yy < y - top + b; ++yy) {
                    const uint8_t* s = row(src, yy);
                    for (int xx = x - left; xx < x - left + a; ++xx)
                        sum += s[C * xx + c];
                }
                // The added half rounds to the nearest value.
                o[C * x + c] = static_cast<uint8_t>(static_cast<double>(sum) / (a * b) + 0.5);
            }
        }
    }
}

} // namespace

uint8_t Blend(int a, int w) {
    return blendTable()[static_cast<size_t>(a) * 256 + static_cast<size_t>(w)];
}

// --- colour spaces ------------------------------------------------------------------------------

void FYBMP::RgbToHsv(double* h, double* s, double* v, int R, int G, int B) {
    // Greys leave early, since both divisions below would otherwise meet a zero range or, for
    // black, a zero maximum.
    if (R == G && G == B) {
        *h = 0;
        *s = 0;
        *v = R / 255.0;
        return;
    }
    const double r = R / 255.0, g = G / 255.0, b = B / 255.0;
    const double mn = std::min({r, g, b});
    // The largest channel picks the third of the colour circle: red around 0, green around 120,
    // blue around 240.
    if (r >= g && r >= b) {
        *h = 60 * (g - b) / (r - mn);
        *s = (r - mn) / r;
        *v = r;
    } else if (g >= b) {
        *h = 60 * (b - r) / (g - mn) + 120;
        *s = (g - mn) / g;
        *v = g;
    } else {
        *h = 60 * (r - g) / (b - mn) + 240;
        *s = (b - mn) / b;
        *v = b;
    }
    // Reds leaning to blue come out negative: (255, 0, 128) gives about -30.1, which becomes
    // 329.9.
    if (*h < 0) *h += 360;
}

void FYBMP::HsvToRgb(int* R, int* G, int* B, double h, double s, double v) {
    *R = *G = *B = 0;
    // For a hue from 0 to below 360 this is the 60-degree sector, and f below is the position
    // within it. Hue 90 with s = v = 1 gives i = 1, f = 0.5 and q = 127, hence the colour (127,
    // 255, 0).
    const int i = static_cast<int>(h / 60) % 6;
    // A sector outside the table leaves the black set above.
    if (i < 0 || i > 5) return;
    const double f = h / 60 - i;
    const int V = static_cast<int>(255 * v);
    const int p = static_cast<int>((1 - s) * 255 * v);
    const int q = static_cast<int>((1 - s * f) * 255 * v);
    const int t = static_cast<int>((1 - (1 - f) * s) * 255 * v);
    // One row per sector: V is the full channel, p the lowest, q a falling and t a rising one.
    const int table[6][3] = {{V, t, p}, {q, V, p}, {p, V, t}, {p, q, V}, {t, p, V}, {V, p, q}};
    *R = table[i][0];
    *G = table[i][1];
    *B = table[i][2];
}

void FYBMP24::GetHsv(double* h, double* s, double* v, int x, int y) const {
    int r, g, b;
    GetPixel(&r, &g, &b, x, y);
    RgbToHsv(h, s, v, r, g, b);
}

// The weights are applied to the stored channel values as they are. The weights for Y add up to 1,
// so white gives Y = 1.
void FYBMP24::GetXyz(double* X, double* Y, double* Z, int x, int y) const {
    int r, g, b;
    GetPixel(&r, &g, &b, x, y);
    *X = (0.412391 * r + 0.357584 * g + 0.180481 * b) / 255;
    *Y = (0.212639 * r + 0.715169 * g + 0.072192 * b) / 255;
    *Z = (0.019331 * r + 0.119195 * g + 0.950532 * b) / 255;
}

void FYBMP24::GetLab(double* L, double* a, double* b, int x, int y) const {
    double X, Y, Z;
    GetXyz(&X, &Y, &Z, x, y);
    // An exponent of 0.333 stands in for the cube root. White gives L = 116 - 16 = 100; for very
    // dark pixels the 16 is not taken off, so black gives 0. The divisors for X and Z are close to
    // those of white, so greys come out with a and b near 0.
    const double fy = std::pow(Y, 0.333);
    *L = 116 * fy - (Y > 0.008856 ? 16 : 0);
    *a = 500 * (std::pow(X / 0.95045, 0.333) - fy);
    *b = 200 * (fy - std::pow(Z / 1.08892, 0.333));
}

// --- 1-bit --------------------------------------------------------------------------------------

void FYBMP1::OperateXOR(const FYBMP1& o) {
    for (int64_t i = 0; i < static_cast<int64_t>(stride) * height; ++i)
        pixels[i] ^= o.pixels[i];
}
void FYBMP1::OperateOR(const FYBMP1& o) {
    for (int64_t i = 0; i < static_cast<int64_t>(stride) * height; ++i)
        pixels[i] |= o.pixels[i];
}
void FYBMP1::OperateAND(const FYBMP1& o) {
    for (int64_t i = 0; i < static_cast<int64_t>(stride) * height; ++i)
        pixels[i] &= o.pixels[i];
}
// The padding bits are flipped as well. GetPixel does not show them within the width, but WriteBmp
// copies them to the file.
void FYBMP1::OperateNOT() {
    for (int64_t i = 0; i < static_cast<int64_t>(stride) * height; ++i)
        pixels[i] = static_cast<uint8_t>(~pixels[i]);
}

// Copies black as well as white pixels, so the area beneath is replaced and not merged. Parts
// hanging over the edge are dropped by SetPixel.
void FYBMP1::OverwriteImage(const FYBMP1& source, const tagPOINT& at) {
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            SetPixel(static_cast<int>(at.x + x), static_cast<int>(at.y + y), source.GetPixel(x, y));
}

void FYBMP1::FillRect(int left, int top, int w, int h, bool value) {
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x)
            SetPixel(x, y, value ? 1 : 0);
}

// Turns the rectangle into an 8-bit image with value for white and 0 for black. The rectangle must
// lie inside, since GetPixel does not check.
void FYBMP1::CopyRect(FYBMP8* out, const FYRECT& rect, int value) const {
    out->AllocMemory(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
            out->SetPixel(x, y, GetPixel(rect.left + x, rect.top + y) != 0 ? value : 0);
}

void FYBMP1::BwToRgb(FYBMP24* out) const {
    out->AllocMemory(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = GetPixel(x, y) != 0 ? 255 : 0;
            out->SetPixel(x, y, v, v, v);
        }
}

// Scales by area: each output cell gets the share of white in the source area it covers. W2 and H2
// must be positive.
void FYBMP1::BwToGray(FYBMP8* out, int W2, int H2, const FYRECT* skip) const {
    out->AllocMemory(W2, H2);
    const double sx = static_cast<double>(width) / W2, sy = static_cast<double>(height) / H2;
    for (int f = 0; f < H2; ++f) {
        const double top = f * sy, bottom = (f + 1) * sy;
        for (int t = 0; t < W2; ++t) {
            if (skipped(skip, t, f)) continue;
            const double left = t * sx, right = (t + 1) * sx;
            double cover = 0;
            for (int y = static_cast<int>(top); y < height && y < bottom; ++y) {
                // Length of source row y that lies within the cell, less than 1 when the cell's
                // edge cuts through the row. Multiplied by the column overlap it is the covered
                // area.
                const double cy = std::min<double>(y + 1, bottom) - std::max<double>(y, top);
                if (cy <= 0) continue;
                for (int x = static_cast<int>(left); x < width && x < right; ++x) {
                    const double cx = std::min<double>(x + 1, right) - std::max<double>(x, left);
                    if (cx > 0 && GetPixel(x, y) != 0) cover += cx * cy;
                }
            }
            // Divides the white area by the cell's area and scales to 255. From 4 x 4 to 2 x 2, a
            // cell with 3 white pixels of 4 gives 3 * 1020 / 16 = 191.
            const int gray = static_cast<int>(cover * (static_cast<double>(W2) * H2 * 255) /
                                              (static_cast<double>(width) * height));
            // Rounding in the overlaps could carry a white cell past 255, which SetPixel would
            // wrap to black.
            out->SetPixel(t, f, std::min(gray, 255));
        }
    }
}

// --- 8-bit --------------------------------------------------------------------------------------

void FYBMP8::ResizeImage(FYBMP8* out, int W2, int H2) const {
    if (W2 == width && H2 == height) {
        *out = *this;
        return;
    }
    // Every output pixel is written below, so old contents in a reused block do not matter. As the
    // block may be replaced, out must be a different image.
    out->TryReuse(W2, H2);
    // Source step per output pixel in 12-bit fixed point, cut down. That keeps the last position
    // inside the source, so just the +1 neighbours need a limit. From 100 to 30 columns sx is
    // 13653, and j = 1 gives ix = 3 and fx = 85, one third of 255.
    const int64_t sx = (static_cast<int64_t>(width) * 4096) / W2,
                  sy = (static_cast<int64_t>(height) * 4096) / H2;
    for (int i = 0; i < H2; ++i) {
        const int64_t Y = i * sy;
        const int iy = static_cast<int>(Y >> 12), fy = static_cast<int>((Y >> 4) & 255);
        // At the bottom edge the last row is blended with itself.
        const int iy1 = std::min(iy + 1, height - 1);
        uint8_t* o = row(*out, i);
        for (int j = 0; j < W2; ++j) {
            const int64_t X = j * sx;
            const int ix = static_cast<int>(X >> 12), fx = static_cast<int>((X >> 4) & 255);
            const int ix1 = std::min(ix + 1, width - 1);
            o[j] = static_cast<uint8_t>(
                Bilinear(GetPixel(ix, iy), GetPixel(ix1, iy), GetPixel(ix, iy1), GetPixel(ix1, iy1), fx, fy));
        }
    }
}

// Relies on AllocMemory clearing out; since that frees the old pixels, out must not be this image.
void FYBMP8::RobertsFilter(FYBMP8* out, const FYRECT* skip) const {
    out->AllocMemory(width, height);
    roberts<1>(*this, *out, skip);
}

void FYBMP8::SmoothingByLocalAve(FYBMP8* out, int a, int b) const {
    out->AllocMemory(width, height);
    smoothing<1>(*this, *out, a, b);
}

// Approximates a 3 x 3 median by two passes of three, rows first and then columns, with t holding
// the result between them.
void FYBMP8::MedianPseudo(FYBMP8* out) const {
    const int W = width, H = height;
    out->AllocMemory(W, H);
    if (W < 3 || H < 3) {
        // Too small for a neighbourhood on both sides: the image stays as it is.
        for (int y = 0; y < H; ++y)
            std::memcpy(row(*out, y), row(*this, y), static_cast<size_t>(W));
        return;
    }
    FYBMP8 t(W, H);
    for (int y = 0; y < H; ++y) {
        // The first and last columns have no neighbour on one side and pass through unchanged.
        t.SetPixel(0, y, GetPixel(0, y));
        for (int x = 1; x < W - 1; ++x)
            t.SetPixel(x, y, med3(GetPixel(x - 1, y), GetPixel(x, y), GetPixel(x + 1, y)));
        t.SetPixel(W - 1, y, GetPixel(W - 1, y));
    }
    for (int x = 0; x < W; ++x) {
        out->SetPixel(x, 0, t.GetPixel(x, 0));
        for (int y = 1; y < H - 1; ++y)
            out->SetPixel(x, y, med3(t.GetPixel(x, y - 1), t.GetPixel(x, y), t.GetPixel(x, y + 1)));
        out->SetPixel(x, H - 1, t.GetPixel(x, H - 1));
    }
    // Corners are set last, because the column pass has already written them. They take the median
    // of the original corner and its two direct neighbours, which removes a lone speck there.
    out->SetPixel(0, 0, med3(GetPixel(0, 0), GetPixel(0, 1), GetPixel(1, 0)));
    out->SetPixel(W - 1, 0, med3(GetPixel(W - 1, 0), GetPixel(W - 2, 0), GetPixel(W - 1, 1)));
    out->SetPixel(0, H - 1, med3(GetPixel(0, H - 1), GetPixel(0, H - 2), GetPixel(1, H - 1)));
    out->SetPixel(W - 1, H - 1, med3(GetPixel(W - 1, H - 1), GetPixel(W - 1, H - 2), GetPixel(W - 2, H - 1)));
}

// Sums columns into width entries when perColumn is set, otherwise rows into height entries.
// Earlier contents of the vector are discarded.
void FYBMP8::ProjectHoriVert(std::vector<int64_t>* sums, bool perColumn) const {
    sums->assign(static_cast<size_t>(perColumn ? width : height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            (*sums)[static_cast<size_t>(perColumn ? x : y)] += GetPixel(x, y);
}

uint32_t FYBMP8::GetSumOfValue() const {
    uint64_t sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum += GetPixel(x, y);
    // Keeps the low 32 bits: 16843009 white pixels still fit exactly, and beyond that the result
    // wraps.
    return static_cast<uint32_t>(sum);
}

void FYBMP8::GetMeanAndVariance(double* mean, double* variance) const {
    // 64-bit sums: the squares of a page overflow 32 bits.
    uint64_t sum = 0, squares = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint64_t v = GetPixel(x, y);
            sum += v;
            squares += v * v;
        }
    // The variance is the mean of the squares minus the square of the mean: values 0 and 10 give
    // 50 - 25 = 25. An image of width or height 0 divides zero by zero and gives NaN.
    const double n = static_cast<double>(width) * height;
    *mean = static_cast<double>(sum) / n;
    *variance = static_cast<double>(squares) / n - *mean * *mean;
}

// Finds the threshold that separates the grey values into two groups lying as far apart as
// possible, from a histogram of the rectangle. Listed grey values are left out of the histogram;
// entries outside 0 to 255 have no effect.
int FYBMP8::GetGrayThreByOtsu(int left, int top, int right, int bottom,
                              const std::vector<int>* ignore) const {
    std::array<double, 256> bins{};
    std::array<bool, 256> ignored{};
    if (ignore != nullptr)
        for (int v : *ignore)
            if (v >= 0 && v < 256) ignored[static_cast<size_t>(v)] = true;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const int v = GetPixel(x, y);
            if (!ignored[static_cast<size_t>(v)]) bins[static_cast<size_t>(v)] += 1;
        }
    // Counts the whole rectangle, ignored pixels too, so with ignored values the shares below add
    // up to less than 1.
    const double n = static_cast<double>(right - left + 1) * (bottom - top + 1);
    double muT = 0;
    for (int i = 0; i < 256; ++i) {
        bins[static_cast<size_t>(i)] /= n;
        muT += i * bins[static_cast<size_t>(i)];
    }
    // As k rises, omega is the share of pixels up to k and mu their part of the mean. Starting
    // best at -1 lets a value of 0 be accepted.
    double omega = 0, mu = 0, best = -1;
    int threshold = 0;
    for (int k = 0; k < 256; ++k) {
        omega += bins[static_cast<size_t>(k)];
        mu += k * bins[static_cast<size_t>(k)];
        // The variance between the groups. With half the pixels at 10 and half at 200, muT is 105,
        // and k = 10 gives (52.5 - 5) squared / 0.25 = 9025.
        const double value = (muT * omega - mu) * (muT * omega - mu) / ((1 - omega) * omega);
        // While one group is empty the division has a zero divisor, and such k are passed over; an
        // image of one grey value therefore returns 0. Ties keep the lowest k, so the example
        // gives 10, the top of the darker group.
        if (std::isfinite(value) && value > best) {
            best = value;
            threshold = k;
        }
    }
    return threshold;
}

int FYBMP8::GetGrayThreByOtsu() const {
    return GetGrayThreByOtsu(0, 0, width - 1, height - 1);
}

// Changes the image in place; a value equal to the threshold becomes white.
void FYBMP8::Binarize(int threshold) {
    for (int y = 0; y < height; ++y) {
        uint8_t* p = row(*this, y);
        for (int x = 0; x < width; ++x)
            p[x] = p[x] >= threshold ? 255 : 0;
    }
}

// Fresh memory is zero, so black needs no writing. TryReuse would not give that guarantee.
void FYBMP8::Binarize(FYBMP1* out, int threshold) const {
    out->Dispose();
    out->AllocMemory(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(x, y) >= threshold) out->SetPixel(x, y, 1);
}

// Blackens pixels where the mask is 0 and keeps the rest. The mask must be at least as large as
// this image, since its GetPixel does not check.
void FYBMP8::OperateAND(const FYBMP1& mask) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask.GetPixel(x, y) == 0) SetPixel(x, y, 0);
}

// Writes rows directly without clipping, so the rectangle must lie inside the image and have no
// negative width.
void FYBMP8::FillRect(const FYRECT& rect, int value) {
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        std::memset(row(*this, y) + rect.left, value & 0xFF, static_cast<size_t>(rect.width));
}

void FYBMP8::GrayToRgb(FYBMP24* out) const {
    out->AllocMemory(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = GetPixel(x, y);
            out->SetPixel(x, y, v, v, v);
        }
}

// Copies whole rows without clipping: the source must fit at (x, y), and it must not be a window
// overlapping the target area, because memcpy does not allow overlap.
void FYBMP8::ReplaceRect(int x, int y, const FYBMP8& source) {
    for (int j = 0; j < source.height; ++j)
        std::memcpy(row(*this, y + j) + x, row(source, j), static_cast<size_t>(source.width));
}

// --- 24-bit -------------------------------------------------------------------------------------

void FYBMP24::ResizeImage(FYBMP24* out, int W2, int H2) const {
    // Every output pixel is written, so a window into another image can take the result in place.
    out->TryReuse(W2, H2);
    const int64_t sx = (static_cast<int64_t>(width) * 4096) / W2,
                  sy = (static_cast<int64_t>(height) * 4096) / H2;
    for (int i = 0; i < H2; ++i) {
        const int64_t Y = i * sy;
        const int iy = static_cast<int>(Y >> 12), fy = static_cast<int>((Y >> 4) & 255);
        // Past the last row the pixel is blended with itself, so no row beyond the image is read.
        const int iy1 = iy + 1 < height ? iy + 1 : iy;
        const uint8_t* r0 = row(*this, iy);
        const uint8_t* r1 = row(*this, iy1);
        uint8_t* o = row(*out, i);
        for (int j = 0; j < W2; ++j) {
            const int64_t X = j * sx;
            const int ix = static_cast<int>(X >> 12), fx = static_cast<int>((X >> 4) & 255);
            const int ix1 = ix < width - 1 ? ix + 1 : ix;
            for (int c = 0; c < 3; ++c)
                o[3 * j + c] = static_cast<uint8_t>(
                    Bilinear(r0[3 * ix + c], r0[3 * ix1 + c], r1[3 * ix + c], r1[3 * ix1 + c], fx, fy));
        }
    }
}

// Maps end to end, so the first and last source columns and rows are kept when the target has at
// least two. From 10 to 4 columns fx is 3, and columns 0, 3, 6 and 9 are taken.
void FYBMP24::ResizeImageNearest(FYBMP24* out, int W2, int H2) const {
    out->AllocMemory(W2, H2);
    // A target of one column or row takes the first source column or row.
    const double fx = W2 > 1 ? static_cast<double>(width - 1) / (W2 - 1) : 0.0;
    const double fy = H2 > 1 ? static_cast<double>(height - 1) / (H2 - 1) : 0.0;
    for (int i = 0; i < H2; ++i) {
        // Rounds to the nearest source row; the largest result is height - 1.
        const int sy = static_cast<int>(fy * i + 0.5);
        for (int j = 0; j < W2; ++j) {
            const int sx = static_cast<int>(fx * j + 0.5);
            std::memcpy(row(*out, i) + 3 * j, row(*this, sy) + 3 * sx, 3);
        }
    }
}

void FYBMP24::RobertsFilter(FYBMP24* out, const FYRECT* skip) const {
    out->AllocMemory(width, height);
    roberts<3>(*this, *out, skip);
}

void FYBMP24::SmoothingByLocalAve(FYBMP24* out, int a, int b) const {
    out->AllocMemory(width, height);
    smoothing<3>(*this, *out, a, b);
}

// A pixel turns black when all three channels are below the threshold and white otherwise: at 128,
// (100, 100, 200) becomes white. The image stays 24-bit.
void FYBMP24::BinarizeOR(int threshold) {
    for (int y = 0; y < height; ++y) {
        uint8_t* p = row(*this, y);
        for (int x = 0; x < width; ++x) {
            const bool dark = p[3 * x] < threshold && p[3 * x + 1] < threshold && p[3 * x + 2] < threshold;
            std::memset(p + 3 * x, dark ? 0 : 255, 3);
        }
    }
}

void FYBMP24::BinarizeOR(FYBMP1* out, int threshold) const {
    out->TryReuse(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = row(*this, y);
        for (int x = 0; x < width; ++x)
            if (p[3 * x] >= threshold || p[3 * x + 1] >= threshold || p[3 * x + 2] >= threshold)
                out->SetPixel(x, y, 1);
    }
}

void FYBMP24::RgbToGray(FYBMP8* out, double wr, double wg, double wb) const {
    out->TryReuse(width, height);
    // Equal weights mean a plain integer average, whatever their size: (10, 20, 31) gives 61 / 3 =
    // 20. Unequal weights should add up to no more than 1, as the result is cut to a byte.
    const bool equal = wr == wg && wg == wb;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = row(*this, y);
        uint8_t* o = row(*out, y);
        for (int x = 0; x < width; ++x) {
            const int r = p[3 * x], g = p[3 * x + 1], b = p[3 * x + 2];
            o[x] = static_cast<uint8_t>(equal ? (r + g + b) / 3 : static_cast<int>(r * wr + g * wg + b * wb));
        }
    }
}

// The three outputs must be different images, since each is allocated before any is filled.
void FYBMP24::SeperateRGB(FYBMP8* red, FYBMP8* green, FYBMP8* blue) const {
    red->AllocMemory(width, height);
    green->AllocMemory(width, height);
    blue->AllocMemory(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = row(*this, y);
        for (int x = 0; x < width; ++x) {
            red->SetPixel(x, y, p[3 * x]);
            green->SetPixel(x, y, p[3 * x + 1]);
            blue->SetPixel(x, y, p[3 * x + 2]);
        }
    }
}

void FYBMP24::DifferentialOfRgb(FYBMP24* out, const FYBMP24& other) const {
    // The size test comes before out is touched, so a mismatch leaves the output as it was. The
    // exception is an int32_t.
    if (other.width != width || other.height != height) throw static_cast<int32_t>(1112355380);
    out->AllocMemory(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = row(*this, y);
        const uint8_t* b = row(other, y);
        uint8_t* o = row(*out, y);
        // Runs over the channel bytes of the row and leaves the padding at 0.
        for (int i = 0; i < 3 * width; ++i)
            o[i] = static_cast<uint8_t>(std::abs(a[i] - b[i]));
    }
}

// Writes without clipping, so the rectangle must lie inside; DrawRect goes through SetPixel and
// may hang over the edge.
void FYBMP24::FillRect(const FYRECT& rect, int r, int g, int b) {
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        uint8_t* p = row(*this, y);
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            p[3 * x] = static_cast<uint8_t>(r);
            p[3 * x + 1] = static_cast<uint8_t>(g);
            p[3 * x + 2] = static_cast<uint8_t>(b);
        }
    }
}

// Draws an outline one pixel thick inside the rectangle; the far sides are at left + width - 1 and
// top + height - 1.
void FYBMP24::DrawRect(const FYRECT& rect, int r, int g, int b) {
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
        SetPixel(x, rect.top, r, g, b);
        SetPixel(x, rect.top + rect.height - 1, r, g, b);
    }
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        SetPixel(rect.left, y, r, g, b);
        SetPixel(rect.left + rect.width - 1, y, r, g, b);
    }
}

// Draws the line twice, stepping along x and then along y, so that neither flat nor steep lines
// have gaps. From (0, 0) to (2, 10) the first pass sets 3 pixels and the second one in each of the
// 11 rows.
void FYBMP24::DrawLine(int x0, int y0, int x1, int y1, int r, int g, int b) {
    // Orders the ends from left to right, because the first loop counts h upwards from x0.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // Vertical lines skip this pass, which would divide by zero. If both ends are the same point,
    // neither pass runs.
    if (x1 != x0)
        for (int h = 0; h <= x1 - x0; ++h)
            SetPixel(x0 + h, static_cast<int>(static_cast<double>(y1 - y0) / (x1 - x0) * h + y0 + 0.5), r, g,
                     b);
    if (y1 != y0) {
        const bool firstLow = y0 < y1;
        // The second pass runs downwards from the upper end, with xs and xe following their own
        // ends.
        const int ylo = firstLow ? y0 : y1, yhi = firstLow ? y1 : y0;
        const int xs = firstLow ? x0 : x1, xe = firstLow ? x1 : x0;
        const double slope = static_cast<double>(xe - xs) / (yhi - ylo);
        for (int m = 0; m <= yhi - ylo; ++m)
            SetPixel(static_cast<int>(m * slope + xs + 0.5), ylo + m, r, g, b);
    }
}

// Takes whole rows without clipping, so the source must fit at (x, y) and must not overlap the
// target in memory.
void FYBMP24::ReplaceRect(int x, int y, const FYBMP24& source) {
    for (int j = 0; j < source.height; ++j)
        std::memcpy(row(*this, y + j) + 3 * x, row(source, j), static_cast<size_t>(3) * source.width);
}

// Spreads each grey value over three channels. As it uses SetPixel, parts outside the image are
// dropped, unlike in the overload above.
void FYBMP24::ReplaceRect(int x, int y, const FYBMP8& source) {
    for (int j = 0; j < source.height; ++j)
        for (int i = 0; i < source.width; ++i) {
            const int v = source.GetPixel(i, j);
            SetPixel(x + i, y + j, v, v, v);
        }
}

} // namespace sheetjoin
