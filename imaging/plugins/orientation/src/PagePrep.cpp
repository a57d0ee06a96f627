// Page preparation for the text-line finder: thresholds, pixel-list labelling, the decimated pages
// with the textured-background test, and the noise step.
#include "PagePrep.h"

#include "Binarization.h"
#include "ZarnLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Read by adjust_noise_size, where 0 switches the component budget off.
extern "C" int gccth;

namespace zarn {

namespace {

// Inclusive prefix sums of a W x H table, 64-bit.
template <class Value> std::vector<int64_t> Integral(int width, int height, Value value) {
    // Each entry sums everything above and to the left, itself included. Squared greys reach
    // 65025, so signed 32-bit sums would overflow after about 33000 white pixels. A failed
    // allocation throws and is left to the callers.
    std::vector<int64_t> S(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        int64_t row = 0;
        for (int x = 0; x < width; ++x) {
            row += value(size_t(y) * size_t(width) + size_t(x));
            S[size_t(y) * size_t(width) + size_t(x)] =
                row + (y > 0 ? S[size_t(y - 1) * size_t(width) + size_t(x)] : 0);
        }
    }
    return S;
}

// Sum over columns x0..x1 and rows y0..y1 (inclusive, clipped by the caller).
int64_t BoxSum(const std::vector<int64_t>& S, int width, int x0, int y0, int x1, int y1) {
    auto at = [&](int x, int y) -> int64_t {
        return x < 0 || y < 0 ? 0 : S[size_t(y) * size_t(width) + size_t(x)];
    };
    // The subtracted corners lie one step outside the box; at() returns 0 there when the box
    // touches the top or left edge.
    return at(x1, y1) - at(x0 - 1, y1) - at(x1, y0 - 1) + at(x0 - 1, y0 - 1);
}

// Bilinear resize of a grey image with `rowBytes` bytes per row to dw x dh packed bytes.
void ResizeBilinear(const uint8_t* src, int sw, int sh, int rowBytes, uint8_t* dst, int dw, int dh) {
    const double fx = double(sw) / double(dw), fy = double(sh) / double(dh);
    for (int y = 0; y < dh; ++y) {
        // Maps pixel centres onto each other: with fy = 2, row 0 reads at 0.5 and mixes rows 0 and
        // 1 equally. The clamps repeat the edge pixels.
        const double sy = std::clamp((y + 0.5) * fy - 0.5, 0.0, double(sh - 1));
        const int y0 = int(sy), y1 = std::min(y0 + 1, sh - 1);
        const double dy = sy - y0;
        for (int x = 0; x < dw; ++x) {
            const double sx = std::clamp((x + 0.5) * fx - 0.5, 0.0, double(sw - 1));
            const int x0 = int(sx), x1 = std::min(x0 + 1, sw - 1);
            const double dx = sx - x0;
            auto p = [&](int xx, int yy) { return double(src[size_t(yy) * size_t(rowBytes) + size_t(xx)]); };
            const double v = (p(x0, y0) * (1 - dx) + p(x1, y0) * dx) * (1 - dy) +
                             (p(x0, y1) * (1 - dx) + p(x1, y1) * dx) * dy;
            dst[size_t(y) * size_t(dw) + size_t(x)] = uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
        }
    }
}

} // namespace

// ---- Thresholds ----

int AdaptiveSauvola_parallel(int width, int height, const uint8_t* grey, uint8_t* out, int r, double k,
                             int R) {
    std::vector<int64_t> S, S2;
    try {
        S = Integral(width, height, [&](size_t i) { return int64_t(grey[i]); });
        S2 = Integral(width, height, [&](size_t i) { return int64_t(grey[i]) * grey[i]; });
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const size_t n = size_t(width) * size_t(height);
    std::fill(out, out + n, 255);
    auto at = [&](const std::vector<int64_t>& T, int x, int y) {
        return T[size_t(y) * size_t(width) + size_t(x)];
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int g = grey[size_t(y) * size_t(width) + size_t(x)];
            if (g > 199) continue;
            // x0 and y0 lie just outside the window, as the prefix sums need: r = 15 gives 31
            // columns away from the edges. Where they are clamped to 0, that first row or column
            // drops out of both sum and area.
            const int x0 = std::max(x - r - 1, 0), x1 = std::min(x + r, width - 1);
            const int y0 = std::max(y - r - 1, 0), y1 = std::min(y + r, height - 1);
            const int64_t area = int64_t(x1 - x0) * (y1 - y0);
            if (area <= 0) continue;
            const int64_t sum = at(S, x1, y1) + at(S, x0, y0) - at(S, x1, y0) - at(S, x0, y1);
            const int64_t sq = at(S2, x1, y1) + at(S2, x0, y0) - at(S2, x1, y0) - at(S2, x0, y1);
            const int64_t m = sum / area, s2 = sq / area - m * m;
            // Tests g < m * (1 - k + k * s / R) without a square root, by squaring once d < 0 is
            // settled. With m = 200, k = 0.1, R = 64 and s2 = 1024 the threshold is 190: g = 185
            // gives d = 5, and 100 > 25 makes it black.
            const double d = g - (1.0 - k) * double(m);
            if (d < 0 || double(s2) * double(m * m) * k * k / (double(R) * R) > d * d)
                out[size_t(y) * size_t(width) + size_t(x)] = 0;
        }
    return 0;
}

// Returns the best criterion value, or -1 when no split leaves pixels on both sides; then t is 0
// and only grey 0 comes out black.
double GlobalOtsu(int width, int height, const uint8_t* grey, uint8_t* out) {
    const size_t n = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    double p[256] = {};
    for (size_t i = 0; i < n; ++i)
        p[grey[i]] += 1.0;
    for (double& v : p)
        v /= n > 0 ? double(n) : 1.0;
    double best = -1.0;
    int split = 0;
    for (int i = 2; i <= 255; ++i) {
        double w0 = 0, s0 = 0, q0 = 0, s1 = 0, q1 = 0;
        for (int g = 0; g < 256; ++g) {
            if (g < i) {
                w0 += p[g];
                s0 += g * p[g];
                q0 += double(g) * g * p[g];
            } else {
                s1 += g * p[g];
                q1 += double(g) * g * p[g];
            }
        }
        const double w1 = 1.0 - w0;
        if (!(w0 > 0.0 && w0 < 1.0)) continue;
        const double m0 = s0 / w0, m1 = s1 / w1;
        const double v0 = q0 / w0 - m0 * m0, v1 = q1 / w1 - m1 * m1;
        // Variance between the classes over variance within them; max() removes negative rounding
        // errors. The strict comparison below keeps the lowest of equal splits: equal numbers of
        // greys 10 and 200 give split 11, so t = 10.
        const double c = w0 * w1 * (m0 - m1) * (m0 - m1) / (w0 * std::max(v0, 0.0) + w1 * std::max(v1, 0.0));
        if (c > best) {
            best = c;
            split = i;
        }
    }
    const int t = split > 0 ? split - 1 : 0;
    for (size_t i = 0; i < n; ++i)
        out[i] = grey[i] > t ? 255 : 0;
    return best;
}

// Averages the nonzero pixels of a 21 x 21 window, so a caller can mask a pixel by setting it to
// 0.
int MeanFilterImage(int width, int height, const uint8_t* src, uint8_t* dst) {
    std::vector<int64_t> S, C;
    try {
        S = Integral(width, height, [&](size_t i) { return int64_t(src[i]); });
        C = Integral(width, height, [&](size_t i) { return int64_t(src[i] != 0); });
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int x0 = std::max(x - 10, 0), x1 = std::min(x + 10, width - 1);
            const int y0 = std::max(y - 10, 0), y1 = std::min(y + 10, height - 1);
            const int64_t count = BoxSum(C, width, x0, y0, x1, y1);
            // Without a nonzero pixel in reach dst keeps its value, so the caller has to fill it
            // beforehand.
            if (count > 0)
                dst[size_t(y) * size_t(width) + size_t(x)] =
                    uint8_t(BoxSum(S, width, x0, y0, x1, y1) / count);
        }
    return 0;
}

int AdaptiveSurface(int width, int height, const uint8_t* grey, uint8_t* out, argVorel a) {
    const size_t n = size_t(width) * size_t(height);
    std::vector<uint8_t> A, U;
    std::vector<int64_t> D;
    try {
        A.assign(grey, grey + n);
        // A pixel whose window holds no surface pixel reads as 0.
        U.assign(n, 0);
        // Pixels darker than 90% of the current surface are left out of the next mean: at U = 200,
        // 170 goes and 185 stays. A starts afresh from grey each time, so a pixel rejected by the
        // first surface can return.
        for (int iteration = 0; iteration < 3; ++iteration) {
            if (MeanFilterImage(width, height, A.data(), U.data()) != 0) return -1;
            if (iteration == 2) break;
            A.assign(grey, grey + n);
            for (size_t i = 0; i < n; ++i)
                if (U[i] * 0.9 > A[i]) A[i] = 0;
        }
        D = Integral(width, height, [&](size_t i) { return int64_t(U[i]) - int64_t(grey[i]); });
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const int r = a.halfWindow;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int x0 = std::max(x - r, 0), x1 = std::min(x + r, width - 1);
            const int y0 = std::max(y - r, 0), y1 = std::min(y + r, height - 1);
            const float L = float(BoxSum(D, width, x0, y0, x1, y1)) / float((x1 - x0 + 1) * (y1 - y0 + 1));
            // Contrast below the floor is mirrored above it: a floor of 10 and L = 4 give 16, so
            // with a positive factor flat areas demand more darkness before a pixel turns black.
            const float Lp = L < float(a.contrastFloor) ? 2.0f * float(a.contrastFloor) - L : L;
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            out[i] = float(U[i]) - a.factor * Lp > float(grey[i]) ? 0 : 255;
        }
    return 0;
}

// ---- Pixel-list labelling ----

int CachePixels2(int width, int height, uint8_t* image, uint8_t value, int32_t* offsets) {
    if (height <= 2 || width <= 0) return 0;
    // Setting the border to the complement of value lets LabelObjects2 read neighbours without
    // bounds checks. The caller's image is changed by this.
    const uint8_t other = uint8_t(~value);
    std::fill(image, image + width, other);
    std::fill(image + size_t(height - 1) * size_t(width), image + size_t(height) * size_t(width), other);
    for (int y = 0; y < height; ++y) {
        image[size_t(y) * size_t(width)] = other;
        image[size_t(y) * size_t(width) + size_t(width - 1)] = other;
    }
    int count = 0;
    // Row order matters: LabelObjects2 needs the labels above and to the left, and BoundObjects2
    // takes the last row it meets as the bottom.
    for (int y = 1; y < height - 1; ++y)
        for (int x = 0; x < width; ++x)
            if (image[size_t(y) * size_t(width) + size_t(x)] == value) offsets[count++] = y * width + x;
    return count;
}

// Labels 8-connected components by union-find. offsets must list every pixel of the common value
// once, in row order, because labels are read wherever image holds that value and are not
// initialised here. Returns n; sizes is filled from 1 to n.
int LabelObjects2(int count, const int32_t* offsets, int width, const uint8_t* image, int32_t* labels,
                  int32_t* sizes) {
    if (count <= 0) return 0;
    std::vector<int32_t> parent(size_t(count) + 1);
    const uint8_t v = image[offsets[0]];
    auto root = [&](int32_t x) {
        while (parent[size_t(x)] != x)
            x = parent[size_t(x)];
        return x;
    };
    // The smaller root wins, and both paths are then pointed straight at it, which shortens later
    // searches.
    auto unite = [&](int32_t a, int32_t b) {
        const int32_t r = std::min(root(a), root(b));
        for (int32_t x : {a, b})
            while (true) {
                const int32_t next = parent[size_t(x)];
                parent[size_t(x)] = r;
                if (next == x) break;
                x = next;
            }
        return r;
    };
    int32_t next = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t o = offsets[i];
        const int32_t up = o - width, ul = up - 1, ur = up + 1, lt = o - 1;
        int32_t l;
        // A set pixel above already connects its neighbours, so its label is enough. Without it,
        // ur may belong to another component than ul or lt, and only these cases need a merge. ul
        // and lt touch each other, so one of them suffices.
        if (image[up] == v)
            l = parent[size_t(labels[up])];
        else if (image[ur] == v)
            l = image[ul] == v   ? unite(labels[ul], labels[ur])
                : image[lt] == v ? unite(labels[ur], labels[lt])
                                 : parent[size_t(labels[ur])];
        else if (image[ul] == v)
            l = parent[size_t(labels[ul])];
        else if (image[lt] == v)
            l = parent[size_t(labels[lt])];
        else {
            l = ++next;
            parent[size_t(l)] = l;
        }
        labels[o] = l;
    }
    // Merging leaves gaps among the provisional labels; components are renumbered from 1 in the
    // order of their first pixel.
    std::vector<int32_t> number(size_t(next) + 1, 0);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t r = root(labels[offsets[i]]);
        if (number[size_t(r)] == 0) number[size_t(r)] = ++n;
    }
    for (int k = 1; k <= n; ++k)
        sizes[k] = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t c = number[size_t(root(labels[offsets[i]]))];
        labels[offsets[i]] = c;
        ++sizes[c];
    }
    return n;
}

// Boxes include their last row and column. They start inverted so that the first pixel sets them,
// and bottom needs no comparison because rows only increase along offsets.
void BoundObjects2(int count, const int32_t* offsets, int width, const int32_t* labels, int n, rect* boxes) {
    for (int k = 1; k <= n; ++k)
        boxes[k] = {10000, 10000, 0, 0};
    for (int i = 0; i < count; ++i) {
        const int x = offsets[i] % width, y = offsets[i] / width;
        rect& b = boxes[labels[offsets[i]]];
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = y;
    }
}

// ---- Page preparation ----

int get_decimate_rate_size(int resolution, int width, int height) {
    // Rounds up: a shorter side of 1500 gives 2, 1501 gives 3. An empty page gives 0.
    const int m = (std::min(width, height) + 749) / 750;
    return resolution > 200 ? std::min(m, 4) : std::min(m, 3);
}

void img_decimate_integer_fast_padding(const uint8_t* src, uint8_t* copy, int width, int height, int rowBytes,
                                       uint8_t* decimated, int dw, int dh, bool) {
    for (int y = 0; y < height; ++y)
        std::memcpy(copy + size_t(y) * size_t(width), src + size_t(y) * size_t(rowBytes), size_t(width));
    if (dw <= 0 || dh <= 0) return;
    // The step comes from the widths and serves both axes, so dw and dh must come from the same
    // divisor.
    const int s = width / dw;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            decimated[size_t(y) * size_t(dw) + size_t(x)] =
                src[size_t(y * s) * size_t(rowBytes) + size_t(x * s)];
}

void texture_background_detection_density(const uint8_t* b, const void*, int w, int h, float* density) {
    // Uses the inner 5 x 5 cells of a 7 x 7 grid, so the page margins do not count.
    const int cw = w / 7, ch = h / 7;
    double sum = 0;
    for (int cy = 1; cy <= 5; ++cy)
        for (int cx = 1; cx <= 5; ++cx) {
            int gx = 0, gy = 0;
            for (int y = cy * ch; y < (cy + 1) * ch; ++y)
                for (int x = cx * cw; x < (cx + 1) * cw; ++x) {
                    if (b[size_t(y) * size_t(w) + size_t(x)] != 0) continue;
                    // Counts white-to-black steps inside the cell. One upright bar, clear of the
                    // left edge of a 10 x 10 cell, gives gx = 10 and gy = 0, a density of 0.1.
                    if (w > 13 && x > cx * cw && b[size_t(y) * size_t(w) + size_t(x - 1)] != 0) ++gx;
                    if (h > 13 && y > cy * ch && b[size_t(y - 1) * size_t(w) + size_t(x)] != 0) ++gy;
                }
            if (cw > 0 && ch > 0) sum += double(std::max(gx, gy)) / double(cw * ch);
        }
    *density = float(sum / 25.0);
}

// Looks at background pixels alone, so dark text does not add to the variance. The result is cut
// to a whole number.
unsigned cal_variance(const uint8_t* grey, const uint8_t* bilevel, int width, int height) {
    const size_t n = size_t(width) * size_t(height);
    double sum = 0, count = 0;
    for (size_t i = 0; i < n; ++i)
        if (bilevel[i] != 0) {
            sum += grey[i];
            ++count;
        }
    // No background at all: nothing varies.
    if (count == 0) return 0;
    const double m = sum / count;
    double v = 0;
    for (size_t i = 0; i < n; ++i)
        if (bilevel[i] != 0) v += (grey[i] - m) * (grey[i] - m);
    return unsigned(v / count);
}

// The outermost rows and columns of dst are not written, so the caller fills dst first.
void smoothing(uint8_t* dst, const uint8_t* src, int width, int height) {
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            int s = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    s += src[size_t(y + dy) * size_t(width) + size_t(x + dx)];
            dst[size_t(y) * size_t(width) + size_t(x)] = uint8_t(s / 9);
        }
}

// Takes nine samples two pixels apart, reaching across 5 x 5 for the cost of 3 x 3; two border
// rows and columns stay as they were.
void smoothing_5(uint8_t* dst, const uint8_t* src, int width, int height) {
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width - 2; ++x) {
            int s = 0;
            for (int dy = -2; dy <= 2; dy += 2)
                for (int dx = -2; dx <= 2; dx += 2)
                    s += src[size_t(y + dy) * size_t(width) + size_t(x + dx)];
            dst[size_t(y) * size_t(width) + size_t(x)] = uint8_t(s / 9);
        }
}

// *G and *B belong to the caller once allocated, on later error returns as well, and need
// delete[]. Q receives the packed page, which is smoothed if the page proves textured.
int texture_background_detection(const uint8_t* page, uint8_t* Q, int W, int H, int resolution, int rowBytes,
                                 bool* textured, int* rate, uint8_t** G, uint8_t** B, const char*,
                                 const char*) {
    static const char* const kWhere = "DetectOrientation3::texture_background_detection";
    *textured = false;
    const int r = get_decimate_rate_size(resolution, W, H);
    *rate = r;
    // An empty page has no rate; it is refused here.
    if (r <= 0) return kTextLineNoMemory;
    const int w = W / r, h = H / r;
    auto noMemory = [&] {
        ZarnLog(kLogError, "%s bad memory allocation", kWhere);
        return kTextLineNoMemory;
    };
    *G = new (std::nothrow) uint8_t[size_t(w) * size_t(h)];
    *B = new (std::nothrow) uint8_t[size_t(w) * size_t(h)];
    if (*G == nullptr || *B == nullptr) return noMemory();
    img_decimate_integer_fast_padding(page, Q, W, H, rowBytes, *G, w, h, false);
    if (AdaptiveSauvola_parallel(w, h, *G, *B, 15, 0.1, 64) != 0) return noMemory();
    float d = 0;
    texture_background_detection_density(*B, nullptr, w, h, &d);
    const unsigned variance = cal_variance(*G, *B, w, h);
    // A page with few edges and a background deviation of at most 6 is binarised again from an
    // interpolated page with one global threshold. d is not recomputed and is under 0.144 in both
    // cases, so the next test then returns.
    if ((d < 0.0111f && variance <= 36) ||
        (d >= 0.026f && d <= 0.0263f && variance >= 67 && variance <= 69)) {
        ResizeBilinear(page, W, H, rowBytes, *G, w, h);
        GlobalOtsu(w, h, *G, *B);
    }
    if (d <= 0.144f) return 0;
    *textured = true;
    std::vector<uint8_t> smoothed, binary;
    try {
        smoothed.assign(Q, Q + size_t(W) * size_t(H));
        binary.assign(size_t(W) * size_t(H), 0);
    } catch (const std::bad_alloc&) {
        return noMemory();
    }
    if (r == 4)
        smoothing_5(smoothed.data(), Q, W, H);
    else
        smoothing(smoothed.data(), Q, W, H);
    std::memcpy(Q, smoothed.data(), smoothed.size());
    // The unit's defaults without the filter choice and the later thresholds.
    int32_t params[kParamCount];
    // The defaults go in first, or they would undo the two changes after them.
    DefaultBinaryParam(params);
    params[kParamGaussLogFilterM] = 0;
    std::fill(params + kParamBPixelRThreshold + 1, params + kParamCount, 0);
    int32_t status[kStatusCount] = {};
    TBinaryOrientation(Q, binary.data(), H, W, 4, params,
                       kModeAutoContrast | kModePreProc | kModeAnalyzeBackground, status);
    // Negating a byte keeps 0 and turns 1 into 255, the white value B has on the other path.
    for (uint8_t& v : binary)
        v = uint8_t(-v);
    ResizeBilinear(binary.data(), W, H, W, *B, w, h);
    return 0;
}

int adjust_noise_size(uint8_t* bilevel, int width, int height, int resolution, int rate, CC_IMG* img, int,
                      CC** components, int* count) {
    // k is a side length in decimated pixels, and budget is how many k x k squares fit the page.
    // gccth = 60 at resolution 300 and rate 2 gives k = 12.5, so a 1000 x 1250 page allows 8000
    // components.
    double budget = 0;
    if (gccth != 0 && rate > 0) {
        const double k = resolution * (gccth / 10.0 / 72.0) / rate;
        budget = k > 0 ? double(height) * double(width) / (k * k) : 0;
    }
    // Raises the level until no more than budget components are left unmarked; without a budget
    // one pass at level 0 ends it.
    for (int level = 0;; ++level) {
        if (noise_cc_removal_v1(bilevel, width, height, img, level) != 0) return kTextLineNoiseFailed;
        // The old array goes before the new one is built, so on entry *components must be null or
        // come from new[].
        delete[] * components;
        *components = BuildComponents(*img, count);
        if (*components == nullptr) return kTextLineNoiseFailed;
        int kept = 0;
        for (int i = 0; i < *count; ++i)
            kept += (*components)[i].noise ? 0 : 1;
        if (budget == 0 || kept <= budget) return 0;
        // Every component has a mark once the level passes the page's size.
        if (level > std::max(width, height)) return 0;
    }
}

} // namespace zarn
