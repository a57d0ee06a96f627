// Digital filters, the Laplacian sign filters, the histogram helpers, the tone step, the pixel-format
// helpers and the median pre-filter of the binarisation unit.
#include "Binarization.h"
#include "Binding.h"
#include "ZarnLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace zarn {

// Slots not set here start at 0, and PreProImage skips gamma, brightness or contrast whose value
// is 0.
void DefaultBinaryParam(int32_t p[kParamCount]) {
    std::fill(p, p + kParamCount, 0);
    p[kParamGamma] = 25;
    p[kParamTextWide] = 5;
    p[kParamBackGroundStep] = 4;
    p[kParamGaussLogFilterM] = 1;
    p[kParamThreadNum] = 1;
    p[kParamTsenThreshold] = 10;
    p[kParamTBContThreshold] = 50;
    p[kParamBPixelRThreshold] = 50;
    p[21] = 50;
    p[22] = 50;
}

// Turns a strength level into the mask size and kind that FilterMedianIpp takes: level 2 gives a
// 3x3 box, level 3 a 5x5 cross. The 7-wide mask is paired with the box kind, since the cross
// branch there knows just 3x3 and 5x5. A level outside 1 to 5 returns false and leaves both
// outputs untouched.
bool PreFilterOfLevel(int level, int* maskSize, int* kind) {
    static constexpr int kSize[6] = {0, 3, 3, 5, 5, 7}, kKind[6] = {0, 0, 1, 0, 1, 1};
    if (level < 1 || level > 5) return false;
    *maskSize = kSize[level];
    *kind = kKind[level];
    return true;
}

// Runs the difference equation y[i] = sum of b[j]*x[i-j] minus sum of a[j]*y[i-j] for j >= 1. Both
// coefficient arrays are divided by a[0] in place, so the caller's arrays change. Earlier inputs
// are read again for later outputs, so x and y must be separate buffers. Returns -1, with nothing
// written, unless length is greater than count.
int DigfilterF(const double* x, double* y, const double* z, int length, double* a, double* b, int count) {
    if (count >= length) return -1;
    const double a0 = a[0];
    for (int j = 0; j < count; ++j) {
        a[j] /= a0;
        b[j] /= a0;
    }
    for (int i = 0; i < length; ++i) {
        double v = 0;
        for (int j = 0; j <= std::min(i, count - 1); ++j)
            v += b[j] * x[i - j] - (j == 0 ? 0.0 : a[j] * y[i - j]);
        y[i] = v;
        // The start state goes into y itself, so the recursion of later samples sees it too; it
        // has count - 1 entries.
        if (z != nullptr && i < count - 1) y[i] += z[i];
    }
    a[0] = 1;
    return 0;
}

// Filters forward and then backward, so the phase shifts of the two passes cancel. The signal is
// first lengthened by E samples at each end to keep the start-up swing out of the result. With
// count = 3, E is 6, so at least 7 samples are needed. On -1, y is unwritten.
int DigfiltfilterF(const double* x, double* y, int length, const double* aIn, const double* bIn, int count) {
    const int N = count - 1, E = 3 * N;
    if (E >= length || count <= 1) return -1;
    try {
        std::vector<double> a(aIn, aIn + count), b(bIn, bIn + count);
        const double a0 = a[0];
        for (int j = 0; j < count; ++j)
            a[size_t(j)] /= a0, b[size_t(j)] /= a0;
        const int total = length + 2 * E;
        const size_t all = static_cast<size_t>(total);
        std::vector<double> ext(all), fwd(all), rev(all), back(all, 0.0);
        // Mirrors the signal through its first sample, turned upside down, so value and slope run
        // on smoothly: with x[0] = 10 and x[1] = 12, the sample just before the start is 8. The
        // tail gets the same treatment around x[length - 1].
        for (int k = 0; k < E; ++k)
            ext[size_t(k)] = 2 * x[0] - x[E - k];
        for (int k = 0; k < length; ++k)
            ext[size_t(E + k)] = x[k];
        for (int k = 0; k < E; ++k)
            ext[size_t(E + length + k)] = 2 * x[length - 1] - x[length - 2 - k];
        const size_t order = static_cast<size_t>(N);
        // Solves S*z = r for the filter state that a constant input of 1 would settle into.
        // Multiplied by the first sample of a pass, it lets the filter start as if that value had
        // been there forever.
        std::vector<double> S(order * order, 0.0), r(order), z(order);
        for (int k = 0; k < N; ++k) {
            S[size_t(k) * size_t(N)] = k == 0 ? 1 + a[1] : a[size_t(k + 1)];
            if (k > 0) {
                S[size_t(k) * size_t(N) + size_t(k)] = 1;
                S[size_t(k - 1) * size_t(N) + size_t(k)] = -1;
            }
            r[size_t(k)] = b[size_t(k + 1)] - a[size_t(k + 1)] * b[0];
        }
        // If the solver fails, both passes still run, but from a zero state.
        const bool haveZ = GaussJordan(N, S.data(), 1, r.data(), z.data()) == 0;
        const double e0 = ext[0];
        std::vector<double> zf(order);
        for (int k = 0; k < N; ++k)
            zf[size_t(k)] = z[size_t(k)] * e0;
        DigfilterF(ext.data(), fwd.data(), haveZ ? zf.data() : nullptr, total, a.data(), b.data(), count);
        for (int k = 0; k < total; ++k)
            rev[size_t(k)] = fwd[size_t(total - 1 - k)];
        const double f0 = rev[0];
        // zf already contains the factor e0, so f0 / e0 turns it into the settled state for f0,
        // the first sample of the reversed pass. When e0 is nearly 0 the division is avoided and
        // the state stays close to 0.
        const double scale = std::abs(e0) > 1e-6 ? f0 / e0 : e0;
        std::vector<double> zr(order);
        for (int k = 0; k < N; ++k)
            zr[size_t(k)] = zf[size_t(k)] * scale;
        DigfilterF(rev.data(), back.data(), haveZ ? zr.data() : nullptr, total, a.data(), b.data(), count);
        // Reading from the back undoes the reversal, and starting at total - E - 1 skips the
        // extension.
        for (int l = 0; l < length; ++l)
            y[l] = back[size_t(total - E - 1 - l)];
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

// Writes the sign of a 5x5 weighted sum: 1 for positive, 0 for zero, 255 for negative, which is -1
// as a signed byte. The weights add up to -4, so a flat area of grey 100 gives -400 and is marked
// 255, while flat black gives 0. The two-pixel frame, where the kernel would reach outside, stays
// 0.
void filter_imLaplacian(const uint8_t* grey, uint8_t* out, int height, int width) {
    static constexpr int k[5][5] = {{46, 32, 19, 32, 46},
                                    {32, -28, -70, -28, 32},
                                    {19, -70, -128, -70, 19},
                                    {32, -28, -70, -28, 32},
                                    {46, 32, 19, 32, 46}};
    std::memset(out, 0, size_t(height) * size_t(width));
    if (height <= 4 || width <= 4) return;
    for (int y = 2; y <= height - 3; ++y)
        for (int x = 2; x <= width - 3; ++x) {
            int s = 0;
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    s += k[r][c] * grey[size_t(y - 2 + r) * size_t(width) + size_t(x - 2 + c)];
            out[size_t(y) * size_t(width) + size_t(x)] = s > 0 ? 1 : s == 0 ? 0 : 255;
        }
}

// Of equal peaks the first wins, because the comparison is strict. If all bins are 0, *index is
// not written and its old value is returned, so the caller must set it beforehand.
int CreateHistMax(const uint32_t* hist, int bins, int* index, uint32_t* maximum) {
    uint32_t best = 0;
    for (int i = 0; i < bins; ++i)
        if (hist[i] > best) best = hist[i], *index = i;
    *maximum = best;
    return *index;
}

// Adds to hist without clearing it, so the caller passes zeroed bins. Sampling uses a grid: for
// 1000x800 pixels and 100 samples the margin is 50 and the step is (800 - 100) / 100 = 7 in both
// directions.
void CreateHist(const uint8_t* grey, int height, int width, uint32_t hist[256], int samples) {
    const int smaller = std::min(height, width);
    const int margin = smaller >= 200 ? 50 : 0;
    const int step = std::max(1, (smaller - 2 * margin) / std::max(1, samples));
    for (int y = margin; y < height - margin; y += step)
        for (int x = margin; x < width - margin; x += step)
            ++hist[grey[size_t(y) * size_t(width) + size_t(x)]];
}

// Merges the wanted tone curves into one table and maps the page through it once. Bit 0 of mode
// takes gamma and contrast from status instead of params, falling back to params if the analysis
// fails. With bit 31 set the analysis is skipped, and status is used as the caller filled it.
int PreProImage(const uint8_t* grey, int height, int width, const int32_t* params, uint32_t mode,
                uint8_t* out, int32_t* status, int samples) {
    uint32_t hist[256] = {};
    CreateHist(grey, height, width, hist, samples);
    bool ok = true;
    // Bit 31 is clear here, so the last argument is simply bit 30, 0 or 1.
    if ((mode & 0x80000000u) == 0) ok = AnalyHist(hist, 256, status, int((mode >> 30) & 3)) == 0;
    int flags = 0;
    uint8_t gammaT[256], brightT[256], contrastT[256];
    int g = params[kParamGamma];
    if ((mode & 1) != 0) g = ok ? status[kStatusGamma] : params[kParamGamma];
    if (g != 0) CreateGammaTableF(g, gammaT), flags |= 4;
    if (params[kParamBrightness] != 0) CreateBrightTableF(params[kParamBrightness], brightT), flags |= 2;
    const int p = status[kStatusContrastPoint] & 0xFF;
    const int c = ok && (mode & 1) != 0 ? status[kStatusContrast] : params[kParamContrast];
    // The contrast line turns around grey level p; a pivot outside 21 to 239 drops the contrast
    // step.
    if (c != 0 && p >= 21 && p <= 239) CreateContrastLinearTableF(c, uint8_t(p), contrastT), flags |= 1;
    ZarnLog(kLogSummary, "iDTC LUTAnalyze param=[Gam=%d Cont=%d ContX=%d TabConvFg=%d]", g, c, p, flags);
    uint8_t table[256], tmp[256];
    // The flags are 4 for gamma, 2 for brightness and 1 for contrast. TabConv applies its first
    // table first, so the argument order matters: gamma leads wherever it takes part, case 3 puts
    // brightness before contrast, and case 7 puts it after.
    switch (flags) {
    case 1:
        std::memcpy(table, contrastT, 256);
        break;
    case 2:
        std::memcpy(table, brightT, 256);
        break;
    case 4:
        std::memcpy(table, gammaT, 256);
        break;
    case 3:
        TabConv(brightT, contrastT, table, 256);
        break;
    case 5:
        TabConv(gammaT, contrastT, table, 256);
        break;
    case 6:
        TabConv(gammaT, brightT, table, 256);
        break;
    case 7:
        TabConv(gammaT, contrastT, tmp, 256);
        TabConv(tmp, brightT, table, 256);
        break;
    // No curve is wanted, so out stays unwritten and -1 tells the caller so.
    default:
        return -1;
    }
    ImageConv(grey, height, width, table, out);
    return 0;
}

// The weights are in units of 1/102400. Presets 0 and 2 overwrite w, so the caller gets them back;
// with other values w is used as passed in. Preset 0 copies the green channel.
void rgb2y(const uint8_t* src, uint8_t* dst, int height, int width, int preset, int32_t w[3]) {
    if (preset == 2) w[0] = 30608, w[1] = 60068, w[2] = 11722;
    if (preset == 0) w[0] = 0, w[1] = 102400, w[2] = 0;
    for (size_t i = 0, n = size_t(height) * size_t(width); i < n; ++i) {
        const int64_t v =
            (int64_t(w[0]) * src[3 * i] + int64_t(w[1]) * src[3 * i + 1] + int64_t(w[2]) * src[3 * i + 2]) /
            102400;
        dst[i] = uint8_t(std::clamp<int64_t>(v, 0, 255));
    }
}

// The output is three times as large and is written from the front, so it must not overlap src.
void y2rgb(const uint8_t* src, uint8_t* dst, int height, int width) {
    for (size_t i = 0, n = size_t(height) * size_t(width); i < n; ++i)
        dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = src[i];
}

void bin2rgb(const uint8_t* src, uint8_t* dst, int height, int width) {
    for (size_t i = 0, n = size_t(height) * size_t(width); i < n; ++i)
        dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = src[i] != 0 ? 255 : 0;
}

void bin2byte(const uint8_t* src, uint8_t* dst, int height, int width) {
    for (size_t i = 0, n = size_t(height) * size_t(width); i < n; ++i)
        dst[i] = src[i] != 0 ? 255 : 0;
}

void plane2rgb(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* dst, int height, int width) {
    for (size_t i = 0, n = size_t(height) * size_t(width); i < n; ++i)
        dst[3 * i] = p0[i], dst[3 * i + 1] = p1[i], dst[3 * i + 2] = p2[i];
}

// Packs eight pixels per byte, leftmost in the top bit, each row starting on a new byte. At width
// 10 a row takes 2 bytes, and x = 9 sets 0x40 in the second.
void bin2pac(const uint8_t* src, uint8_t* dst, int height, int width) {
    const size_t rowBytes = (size_t(width) + 7) / 8;
    std::memset(dst, 0, rowBytes * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (src[size_t(y) * size_t(width) + size_t(x)] != 0)
                dst[size_t(y) * rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
}

// Chains two tables, a first and then b. The entries of a index b, so b must cover every value in
// a.
void TabConv(const uint8_t* a, const uint8_t* b, uint8_t* out, int length) {
    for (int i = 0; i < length; ++i)
        out[i] = b[a[i]];
}

void ImageConv(const uint8_t* grey, int height, int width, const uint8_t* table, uint8_t* out) {
    for (size_t i = 0, n = size_t(height) * size_t(width); i < n; ++i)
        out[i] = table[grey[i]];
}

// Kind 1 is a k by k box, kinds 2 and 3 a centre-weighted 3x3 median, and the rest a cross. A page
// too small to hold the mask is copied and counts as success. The borders are copied from src
// after filtering, so dst must be a separate buffer.
int FilterMedianIpp(const uint8_t* src, uint8_t* dst, int height, int width, int k, int kind) {
    const int r = k / 2;
    if (width <= 2 * r || height <= 2 * r) {
        std::memcpy(dst, src, size_t(height) * size_t(width));
        return 0;
    }
    const PrimitiveTable& p = primitives();
    // The filter starts at pixel (r, r) on a region smaller by r on each side, so the mask stays
    // within the page: with k = 5, a 100x80 page has a 96x76 region.
    const size_t start = size_t(r) * size_t(width) + size_t(r);
    const IppiSize roi{width - 2 * r, height - 2 * r};
    // Stays -1 when the library entry is absent, which leads to the same plain copy as a filter
    // error.
    int status = -1;
    if (kind == 3 || kind == 2) {
        if (p.IPPShare_ippiFilterMedianWeightedCenter3x3_8u_C1R != nullptr)
            status = p.IPPShare_ippiFilterMedianWeightedCenter3x3_8u_C1R(src + start, width, dst + start,
                                                                         width, roi, kind == 3 ? 5 : 3);
    } else if (kind == 1) {
        if (p.IPPShare_ippiFilterMedian_8u_C1R != nullptr)
            status = p.IPPShare_ippiFilterMedian_8u_C1R(src + start, width, dst + start, width, roi,
                                                        IppiSize{k, k}, IppiPoint{r, r});
    } else if (p.IPPShare_ippiFilterMedianCross_8u_C1R != nullptr) {
        status = p.IPPShare_ippiFilterMedianCross_8u_C1R(src + start, width, dst + start, width, roi,
                                                         k == 3 ? ippMskSize3x3 : ippMskSize5x5);
    }
    if (status != 0) { // a refused filter leaves the page as it was, never unwritten bytes
        std::memcpy(dst, src, size_t(height) * size_t(width));
        return -1;
    }
    for (int y = 0; y < height; ++y) {
        const size_t row = size_t(y) * size_t(width);
        if (y < r || y >= height - r) {
            std::memcpy(dst + row, src + row, size_t(width));
        } else {
            std::memcpy(dst + row, src + row, size_t(r));
            std::memcpy(dst + row + size_t(width - r), src + row + size_t(width - r), size_t(r));
        }
    }
    return 0;
}

} // namespace zarn
