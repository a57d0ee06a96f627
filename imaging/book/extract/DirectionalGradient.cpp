// The cost images of the boundary search: inverted gradient magnitudes, signed derivatives, the fine
// tracing's cost of the top and the bottom boundary, and the outer boundary's directional edge maps.
#include "DirectionalGradient.h"
#include "CornerSearch.h"
#include "Frame.h"
#include "GrayMorph.h"
#include "OuterEdgeMask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace dewarp {

namespace {

// The seven weights add up to 1000 + 2 * (741 + 301 + 67) = 3218, so dividing by kSmoothSum leaves
// a flat line at its own value. Change a weight and the sum must follow.
constexpr int kSmoothWeights[4] = {1000, 741, 301, 67};
constexpr int kSmoothSum = 3218;
// Index 0 is unused because a centre tap cancels in an antisymmetric derivative. The sum counts
// one side, 74 + 60 + 20 = 154, so a full step of 255 yields at most 39270.
constexpr int kDiffWeights[4] = {0, 74, 60, 20};
constexpr int kDiffSum = 154;

// Only the value 255 blocks a pixel; a null mask or any other value lets it through.
bool passes(const unsigned char* mask, size_t i) {
    return mask == nullptr || mask[i] != 255;
}

// The smoothing of position i of a line of n samples `step` apart, p at that position: the exact form
// where the whole window fits, else the centre and the taps inside the line.
int smoothExact(const unsigned char* p, ptrdiff_t step, int i, int n) {
    if (i >= 3 && i <= n - 4)
        return (67 * (p[-3 * step] + p[3 * step]) + 301 * (p[-2 * step] + p[2 * step]) +
                741 * (p[-step] + p[step]) + 1000 * p[0]) /
               kSmoothSum;
    // Near an end the divisor shrinks with the missing taps, so the border does not darken. At i =
    // 0 of a long line the weights are 1000 + 741 + 301 + 67 = 2109.
    int sum = 1000 * p[0], weights = 1000;
    for (int k = 1; k <= 3; ++k) {
        if (i - k >= 0) sum += kSmoothWeights[k] * p[-k * step], weights += kSmoothWeights[k];
        if (i + k <= n - 1) sum += kSmoothWeights[k] * p[k * step], weights += kSmoothWeights[k];
    }
    return sum / weights;
}

// The signed derivative of position i, from the taps inside the line at its three outermost positions
// (scaled to the full weight), or 0 when none fits.
int derivativeBorder(const unsigned char* p, ptrdiff_t step, int i, int n) {
    // A tap counts only as a pair, with both its neighbours inside the line. At i = 1 only k = 1
    // fits, and f * 154 / 74 brings it to the interior's scale; at i = 0 no pair fits and the
    // result is 0.
    int f = 0, s = 0;
    for (int k = 1; k <= 3; ++k)
        if (i - k >= 0 && i + k <= n - 1) {
            f += kDiffWeights[k] * (p[-k * step] - p[k * step]);
            s += kDiffWeights[k];
        }
    return s == 0 ? 0 : f * kDiffSum / s;
}

// Previous samples minus following ones: the result is positive where the line gets darker in the
// direction of `step`. The caller must keep three samples free on both sides.
int derivativeInterior(const unsigned char* p, ptrdiff_t step) {
    return 74 * (p[-step] - p[step]) + 60 * (p[-2 * step] - p[2 * step]) + 20 * (p[-3 * step] - p[3 * step]);
}

// True for the three positions at each end, where a 7-tap window does not fit. A line of fewer
// than 7 samples has no interior at all, so tiny images go entirely through the border forms.
bool borderPosition(int i, int n) {
    return i < 3 || i > n - 4;
}

// Smoothing along one direction (`alongRows`: along each row) of src into dst, with the tables of the
// record where no mask is given.
void smoothPass(const stGradientArg& a, unsigned char* dst, bool alongRows) {
    const int W = a.iWidth, H = a.iHeight;
    const int n = alongRows ? W : H, lines = alongRows ? H : W;
    const ptrdiff_t step = alongRows ? 1 : W;
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < n; ++i) {
            const size_t at = alongRows ? size_t(l) * W + size_t(i) : size_t(i) * W + size_t(l);
            // A blocked position leaves dst as it was; nothing is copied from the source.
            if (!passes(a.pbySmoothMask, at)) continue;
            const unsigned char* p = a.pbySrc + at;
            // The table weights are 318 + 2 * (238 + 95 + 20) = 1024, hence the shift by 10. They
            // only approximate the exact weights, so masked and unmasked runs can differ slightly
            // on the same pixel.
            if (a.pbySmoothMask == nullptr && !borderPosition(i, n))
                dst[at] = uint8_t((a.pnSmooth318[p[0]] + a.pnSmooth238[p[-step]] + a.pnSmooth238[p[step]] +
                                   a.pnSmooth95[p[-2 * step]] + a.pnSmooth95[p[2 * step]] +
                                   a.pnSmooth20[p[-3 * step]] + a.pnSmooth20[p[3 * step]]) >>
                                  10);
            else
                dst[at] = uint8_t(smoothExact(p, step, i, n));
        }
}

// The derivative along one direction of `smoothed` into out: interior positions away from the other
// direction's border, and the border positions of every line.
void derivativePass(const stGradientArg& a, const unsigned char* smoothed, int32_t* out, bool alongRows) {
    const int W = a.iWidth, H = a.iHeight;
    const int n = alongRows ? W : H, lines = alongRows ? H : W;
    const ptrdiff_t step = alongRows ? 1 : W;
    // The x derivative is shifted one bit less than the y derivative, so without a derivative mask
    // an equally strong step counts twice as much across a row as down a column.
    const int shift = alongRows ? 5 : 6;
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < n; ++i) {
            // Interior positions on the three outermost lines of either side are skipped and keep
            // the 0 that gradient() put there before the workers started.
            const bool border = borderPosition(i, n);
            // Interior positions only on the lines away from the other direction's border.
            if (!border && borderPosition(l, lines)) continue;
            const size_t at = alongRows ? size_t(l) * W + size_t(i) : size_t(i) * W + size_t(l);
            if (!passes(a.pbyDiffMask, at)) continue;
            const unsigned char* p = smoothed + at;
            int v;
            if (border) {
                v = derivativeBorder(p, step, i, n);
                // With a mask the signed full-scale value is stored and gradient() shifts the
                // magnitude later. Without one the value must already be absolute and shifted, to
                // match the table branch below.
                if (a.pbyDiffMask == nullptr) v = std::abs(v) >> shift;
            } else if (a.pbyDiffMask != nullptr) {
                v = derivativeInterior(p, step);
            } else {
                // Pixel differences run from -255 to 255, so adding 256 keeps the index within the
                // 512 entries. The tables hold absolute values, so opposite taps add up instead of
                // cancelling: differences of 10 and -10 at the first two taps give 740 + 600 =
                // 1340, where derivativeInterior gives 140.
                v = (a.pnDiff74[p[-step] - p[step] + 256] + a.pnDiff60[p[-2 * step] - p[2 * step] + 256] +
                     a.pnDiff20[p[-3 * step] - p[3 * step] + 256]) >>
                    shift;
            }
            out[at] = v;
        }
}

// Scratch of the two directions: smoothed for x, gx, gy, smoothed for y.
unsigned char* firstSmoothed(const stGradientArg& a) {
    // The scratch holds four planes in a row: n bytes smoothed for x, n ints gx, n ints gy, n
    // bytes smoothed for y. The accessors below derive their offsets from one another, so a change
    // of one plane moves those after it.
    return a.pbyScratch;
}
int32_t* gxOf(const stGradientArg& a) {
    return reinterpret_cast<int32_t*>(a.pbyScratch + size_t(a.iWidth) * a.iHeight);
}
int32_t* gyOf(const stGradientArg& a) {
    return gxOf(a) + size_t(a.iWidth) * a.iHeight;
}
unsigned char* secondSmoothed(const stGradientArg& a) {
    return reinterpret_cast<unsigned char*>(gyOf(a) + size_t(a.iWidth) * a.iHeight);
}

// A signed derivative of the unsmoothed source (hor_grad, ver_grad).
void plainDerivative(int W, int H, const unsigned char* grey, int32_t* out, const unsigned char* mask,
                     bool alongRows) {
    const int n = alongRows ? W : H, lines = alongRows ? H : W;
    const ptrdiff_t step = alongRows ? 1 : W;
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < n; ++i) {
            const size_t at = alongRows ? size_t(l) * W + size_t(i) : size_t(i) * W + size_t(l);
            // Border positions are written whatever the mask says. Blocked interior positions, and
            // interior ones on the outer lines, are not written at all, so the caller must clear
            // `out` first, as mask_gradient_dir does.
            if (borderPosition(i, n))
                out[at] = derivativeBorder(grey + at, step, i, n);
            else if (!borderPosition(l, lines) && passes(mask, at))
                out[at] = derivativeInterior(grey + at, step);
        }
}

// Uses the exact weights throughout and leaves blocked pixels of `out` untouched.
void plainSmoothing(int W, int H, const unsigned char* grey, unsigned char* out, const unsigned char* mask,
                    bool alongRows) {
    const int n = alongRows ? W : H, lines = alongRows ? H : W;
    const ptrdiff_t step = alongRows ? 1 : W;
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < n; ++i) {
            const size_t at = alongRows ? size_t(l) * W + size_t(i) : size_t(i) * W + size_t(l);
            if (passes(mask, at)) out[at] = uint8_t(smoothExact(grey + at, step, i, n));
        }
}

// The fraction is dropped before the shift: a magnitude of 12800.7 with shift 7 gives 100, which
// the callers turn into the cost 155.
int capped(double magnitude, int shift) {
    return std::min(255, int(magnitude) >> shift);
}

} // namespace

// Smoothing runs across the derivative's direction, so noise along an edge is averaged while the
// edge itself stays sharp. The worker writes only the first smoothed plane and gx, so it can run
// beside the other one without a lock.
int GradientImageHorizontal(stGradientArg* arg) {
    LibdewarpProfile profile("GradientImageHorizontal");
    smoothPass(*arg, firstSmoothed(*arg), false);
    derivativePass(*arg, firstSmoothed(*arg), gxOf(*arg), true);
    return 0;
}

// The counterpart for y, writing only gy and the last plane of the scratch.
int GradientImageVirtical(stGradientArg* arg) {
    LibdewarpProfile profile("GradientImageVirtical");
    smoothPass(*arg, secondSmoothed(*arg), true);
    derivativePass(*arg, secondSmoothed(*arg), gyOf(*arg), false);
    return 0;
}

// Builds the lookup tables, lets the two workers fill gx and gy, then joins both into one inverted
// magnitude per pixel. The masks decide whether scaling happens in derivativePass or here.
int gradient(int width, int height, const unsigned char* grey, unsigned char* out,
             const unsigned char* smoothMask, const unsigned char* derivativeMask) {
    LibdewarpProfile profile("gradient");
    if (grey == nullptr || out == nullptr || width < 3 || height < 3) DEWARP_PARAM_ERROR();
    const size_t n = size_t(width) * size_t(height);
    // Ten bytes per pixel: 1 + 4 + 4 + 1 for the four planes the accessors lay out.
    LibDewarpHeapMemory scratch = DEWARP_HEAP(int64_t(10) * int64_t(n));
    // Clears gx and gy together. Pixels the workers skip then count as flat and come out as 255.
    std::memset(scratch.data() + n, 0, 8 * n);
    std::vector<int> products(4 * 256), differences(3 * 512);
    for (int v = 0; v < 256; ++v) {
        products[size_t(v)] = v * 318;
        products[256 + size_t(v)] = v * 238;
        products[512 + size_t(v)] = v * 95;
        products[768 + size_t(v)] = v * 20;
    }
    // The range includes -256, which no pixel difference reaches; it just makes the offset of 256
    // and the table size of 512 plain.
    for (int d = -256; d < 256; ++d) {
        differences[size_t(d + 256)] = 74 * std::abs(d);
        differences[512 + size_t(d + 256)] = 60 * std::abs(d);
        differences[1024 + size_t(d + 256)] = 20 * std::abs(d);
    }
    stGradientArg arg;
    arg.iWidth = width;
    arg.iHeight = height;
    arg.pbySrc = grey;
    arg.pbyScratch = scratch.data();
    arg.pnSmooth318 = products.data();
    arg.pnSmooth238 = products.data() + 256;
    arg.pnSmooth95 = products.data() + 512;
    arg.pnSmooth20 = products.data() + 768;
    arg.pnDiff74 = differences.data();
    arg.pnDiff60 = differences.data() + 512;
    arg.pnDiff20 = differences.data() + 1024;
    arg.pbySmoothMask = smoothMask;
    arg.pbyDiffMask = derivativeMask;
    // Each worker gets its own record, but both records point to the same scratch, tables and
    // masks. Those must outlive the two joins below.
    stGradientArg horizontal = arg, vertical = arg;
    if (iniInt("ENB_MLT_THR") == 1) {
        // A direction whose thread cannot be had runs here.
        std::thread first, second;
        // When the system refuses a thread, std::thread throws and the object stays non-joinable.
        // That state is what the tests below use to run the direction on this thread.
        try {
            first = std::thread(GradientImageHorizontal, &horizontal);
        } catch (const std::system_error&) {
        }
        try {
            second = std::thread(GradientImageVirtical, &vertical);
        } catch (const std::system_error&) {
        }
        if (!first.joinable()) GradientImageHorizontal(&horizontal);
        if (!second.joinable()) GradientImageVirtical(&vertical);
        // Both joins must come before gx and gy are read; destroying a joinable std::thread would
        // also end the program.
        if (first.joinable()) first.join();
        if (second.joinable()) second.join();
    } else {
        GradientImageHorizontal(&horizontal);
        GradientImageVirtical(&vertical);
    }
    const int32_t* gx = gxOf(arg);
    const int32_t* gy = gyOf(arg);
    if (smoothMask != nullptr) {
        for (size_t i = 0; i < n; ++i)
            out[i] = uint8_t(255 - capped(std::sqrt(double(gx[i]) * gx[i] + double(gy[i]) * gy[i]), 7));
    } else {
        // 255 - min(255, |(a, b)|) for both derivatives up to 255, 0 beyond.
        std::vector<unsigned char> magnitude(256 * 256);
        // A precomputed root for the common small values: a = 60 and b = 80 give 100, stored as
        // 155. Pairs whose length passes 255 are stored as 0.
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                magnitude[size_t(a) * 256 + size_t(b)] =
                    uint8_t(255 - std::min(255, int(std::sqrt(double(a * a + b * b)))));
        for (size_t i = 0; i < n; ++i) {
            // A derivative above 255 alone already gives a magnitude above 255, so the 0 chosen
            // there is what the capped formula would yield, and the table needs no more than 256 x
            // 256 entries.
            const int a = std::abs(gx[i]), b = std::abs(gy[i]);
            out[i] = a > 255 || b > 255 ? 0 : magnitude[size_t(a) * 256 + size_t(b)];
        }
    }
    return kDone;
}

int mask_gradient(int width, int height, const unsigned char* grey, unsigned char* out,
                  const unsigned char* smoothMask, const unsigned char* derivativeMask) {
    LibdewarpProfile profile("mask_gradient");
    return gradient(width, height, grey, out, smoothMask, derivativeMask);
}

int hor_grad(int width, int height, const unsigned char* grey, int32_t* out, const unsigned char* mask) {
    LibdewarpProfile profile("hor_grad");
    if (grey == nullptr || out == nullptr || width < 3 || height < 3) DEWARP_PARAM_ERROR();
    plainDerivative(width, height, grey, out, mask, true);
    return kDone;
}

int ver_grad(int width, int height, const unsigned char* grey, int32_t* out, const unsigned char* mask) {
    LibdewarpProfile profile("ver_grad");
    if (grey == nullptr || out == nullptr || width < 3 || height < 3) DEWARP_PARAM_ERROR();
    plainDerivative(width, height, grey, out, mask, false);
    return kDone;
}

int hor_smooth(int width, int height, const unsigned char* grey, unsigned char* out,
               const unsigned char* mask) {
    LibdewarpProfile profile("hor_smooth");
    if (grey == nullptr || out == nullptr || width < 3 || height < 3) DEWARP_PARAM_ERROR();
    plainSmoothing(width, height, grey, out, mask, true);
    return kDone;
}

int ver_smooth(int width, int height, const unsigned char* grey, unsigned char* out,
               const unsigned char* mask) {
    LibdewarpProfile profile("ver_smooth");
    if (grey == nullptr || out == nullptr || width < 3 || height < 3) DEWARP_PARAM_ERROR();
    plainSmoothing(width, height, grey, out, mask, false);
    return kDone;
}

int mask_gradient_dir(int width, int height, const unsigned char* grey, unsigned char* out,
                      const unsigned char* maskA, const unsigned char* maskB, int boundary, int /*unused*/,
                      int patchTop) {
    LibdewarpProfile profile("mask_gradient_dir");
    // The side boundaries need no special treatment and take the plain gradient; only the top and
    // the bottom continue below.
    if (boundary >= 2) return gradient(width, height, grey, out, maskA, maskB);
    if (grey == nullptr || out == nullptr || width < 3 || height < 3) DEWARP_PARAM_ERROR();
    const int W = width, H = height;
    const size_t n = size_t(W) * size_t(H);
    const auto at = [W](int x, int y) { return size_t(y) * size_t(W) + size_t(x); };
    // Tests the image bounds before the mask, so it may be asked about points outside the patch.
    const auto open = [&](int x, int y) {
        return x >= 0 && x < W && y >= 0 && y < H && passes(maskA, at(x, y));
    };
    const int e = iniInt("FIN_BND_SCL_WID"), f = (e - 1) / 2;
    std::vector<unsigned char> ratio;
    if (boundary == 0) {
        // Large where the column is busy above a pixel and flat below it.
        ratio.assign(n, 0);
        std::vector<unsigned char> low(n), high(n);
        dilate_gray(grey, low.data(), W, H, f, 2, maskA);
        erode_gray(grey, high.data(), W, H, f, 2, maskA);
        // The spread of grey values near a pixel. erode_gray's result is taken as the upper bound
        // and dilate_gray's as the lower; exchanging them would turn the sign of the ratio.
        const auto range = [&](int x, int y) { return int(high[at(x, y)]) - int(low[at(x, y)]); };
        // The ratio is in 64ths, since the shifts by 6 below undo it. A range of 60 above and 5
        // below gives 6 * 60 / (5 + 1) = 60, a factor just under 1. The added 1 avoids a division
        // by zero, and pixels without open neighbours at distance e keep 0.
        if (W > 2 * e)
            for (int y = e; y <= H - e - 1; ++y)
                for (int x = e; x <= W - e - 1; ++x)
                    if (open(x, y + e) && open(x, y - e) && open(x + e, y) && open(x - e, y))
                        ratio[at(x, y)] =
                            uint8_t(std::min(255, 6 * range(x, y - f - 1) / (range(x, y + f + 1) + 1)));
        // Rows next to the image's top: the range above counts as 30.
        if (e >= patchTop)
            for (int y = 0; y <= std::min(e - patchTop, H - f - 2); ++y)
                for (int x = e; x <= W - e - 1; ++x)
                    if (open(x, y + e) && open(x + e, y) && open(x - e, y))
                        ratio[at(x, y)] = uint8_t(std::min(255, 180 / (range(x, y + f + 1) + 1)));
    }
    // Must start at zero, because the derivative passes do not write blocked pixels or interior
    // positions on the outer lines.
    std::vector<int32_t> gy(n, 0), gx(n, 0);
    ver_grad(W, H, grey, gy.data(), maskB);
    hor_grad(W, H, grey, gx.data(), maskB);
    if (boundary == 1) {
        const double k = iniDouble("FIN_BOT_CNT_REG_WID");
        // The end zones are x < t and x > u: with W = 1000 and k = 0.2 they are the columns below
        // 200 and above 800.
        const int t = int(W * k), u = int(W - W * k);
        std::memset(out, 255, n);
        for (size_t i = 0; i < n; ++i)
            if (passes(maskA, i))
                out[i] = uint8_t(255 - capped(std::sqrt(double(gx[i]) * gx[i] + double(gy[i]) * gy[i]), 6));
        // Near the ends, an edge with another edge just above it is the page stack's, not the page's.
        const std::vector<unsigned char> kept(out, out + n);
        // Reads neighbours from `kept` and writes to `out`, so a pixel already changed in an upper
        // row does not alter the decision for the rows beneath it.
        for (int y = e; y <= H - e - 1; ++y)
            for (int x = 0; x < W; ++x) {
                if (!(x < t || x > u) || !passes(maskA, at(x, y))) continue;
                int v = out[at(x, y)];
                if (v >= 128) continue;
                bool above = false;
                for (int yy = y - e; yy <= y - f && !above; ++yy)
                    above = kept[at(x, yy)] < 128;
                // Since v is below 128, adding 128 stays within a byte and lifts the pixel out of
                // the strong edges. A cost of 60 becomes 188 with an edge above and 30 without.
                v = above ? v + 128 : v / 2;
                out[at(x, y)] = uint8_t(v);
            }
    } else {
        const double k = iniDouble("FIN_TOP_CNT_REG_WID");
        const int t = int(W * k), u = int(W - W * k);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const size_t i = at(x, y);
                if (!passes(maskA, i)) continue;
                if (x < t || x > u) {
                    // The ratio scales only the y derivative, so a side edge in gx keeps its full
                    // strength in the end zones. With ratio 128, gy = 1000 counts as 2000.
                    const int g = (int(ratio[i]) * gy[i]) >> 6;
                    out[i] = uint8_t(255 - capped(std::sqrt(double(gx[i]) * gx[i] + double(g) * g), 5));
                } else {
                    // Between the end zones gx is ignored and the ratio decides alone with gy: gy
                    // = 3200 and ratio 128 give 100 * 128 / 64 = 200, cost 55. A ratio of 0 makes
                    // the pixel flat however strong its edge is.
                    out[i] = uint8_t(255 - std::min(255, ((std::abs(gy[i]) >> 5) * int(ratio[i])) >> 6));
                }
            }
    }
    return kDone;
}

int get_directional_edge2(const unsigned char* patch, int width, int height, const unsigned char* mask,
                          const int background[3], unsigned char* out, int type) {
    LibdewarpProfile profile("get_directional_edge2");
    if (patch == nullptr || out == nullptr || background == nullptr || width < 3 || height < 3)
        DEWARP_PARAM_ERROR();
    const int W = width, H = height;
    const size_t n = size_t(W) * size_t(H);
    LibDewarpHeapMemory scratch = DEWARP_HEAP(int64_t(4) * int64_t(n));
    unsigned char* distance = scratch.data();
    unsigned char* filtered = distance + n;
    unsigned char* binary = filtered + n;
    unsigned char* other = binary + n;
    get_bk_dis_map(patch, W, H, background, distance);
    const int e = iniInt("FIN_BND_SCL_WID");
    erode_gray(distance, filtered, W, H, (e - 1) / 2, type <= 1 ? 1 : 2, mask);
    GlobalOtsu(W, H, filtered, binary);
    // The same as min(3, W * 3 / 1024): 0 up to a width of 341, 1 from 342, and 3 from 1024 on.
    const int gap = W > 1365 ? 3 : W * 3 / 1024;
    if (type == 0 || type == 1) {
        ver_close(binary, 0, 255, W, H, gap, false);
        vertical_edge_map(binary, W, H, out, type == 1);
    } else if (type >= 2 && type <= 4) {
        hor_close(binary, 0, 255, W, H, gap, false, false);
        // Both side maps are joined by keeping a 0 from either one. `other` is the fourth scratch
        // plane, used for this type alone.
        if (type == 4) {
            horizontal_edge_map(binary, W, H, out, true);
            horizontal_edge_map(binary, W, H, other, false);
            for (size_t i = 0; i < n; ++i)
                if (other[i] == 0) out[i] = 0;
        } else {
            horizontal_edge_map(binary, W, H, out, type == 3);
        }
    }
    return kDone;
}

int get_outer_gradient(const unsigned char* patch, int width, int height, int, int, const unsigned char* mask,
                       unsigned char* out, int boundary, const int background[3]) {
    LibdewarpProfile profile("get_outer_gradient");
    get_directional_edge2(patch, width, height, mask, background, out, boundary);
    // The side edges are added only for the top and the bottom boundary, letting a path there
    // follow the page's side where it turns at a corner.
    if (boundary == 0 || boundary == 1) {
        const size_t n = size_t(width) * size_t(height);
        LibDewarpHeapMemory sides = DEWARP_HEAP(int64_t(n));
        if (sides.data() == nullptr) return kBadArgument;
        get_directional_edge2(patch, width, height, mask, background, sides.data(), 4);
        for (size_t i = 0; i < n; ++i)
            if (sides.data()[i] == 0) out[i] = 0;
    }
    return kDone;
}

} // namespace dewarp
