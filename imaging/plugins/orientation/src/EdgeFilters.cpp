// The edge-based local threshold: Laplacian of Gaussian, zero-crossing edges, edge levels, the global
// threshold, ring sums and the comparison, each with a form that runs one worker thread per row band.
#include "Binarization.h"
#include "Binding.h"
#include "ZarnLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

namespace zarn {

// The coefficients sum to zero, so a flat area gives 0. Positive and negative ones add up to 112
// each, so 8-bit grey stays within 112 * 255 = 28560 and fits a 16-bit result.
const int32_t kDefaultLogKernel[25] = {4,   7, 8, 7, 4,   7, 2, -15, 2, 7, 8, -15, -52,
                                       -15, 8, 7, 2, -15, 2, 7, 4,   7, 8, 7, 4};

// Hands work the first row to read, the number of rows to read, and the range of rows the band
// owns. Owned ranges are disjoint and cover the image. All workers are joined before the return,
// so work may capture the caller's locals by reference.
void RunBands(int height, int bands, int overlap, const std::function<void(int, int, int, int)>& work) {
    if (bands <= 1 || height / bands < 1) {
        work(0, height, 0, height);
        return;
    }
    const int band = height / bands;
    std::vector<std::thread> workers;
    workers.reserve(size_t(bands));
    for (int k = 0; k < bands; ++k) {
        // The last band also takes the remainder. With height 103, 4 bands and overlap 2, band 1
        // owns rows 25 to 49 and reads 23 to 51, while band 3 owns 75 to 102 and reads from 73.
        const int own = k * band, ownEnd = k == bands - 1 ? height : own + band;
        const int first = std::max(0, own - overlap), last = std::min(height, ownEnd + overlap);
        workers.emplace_back(work, first, last - first, own, ownEnd);
    }
    for (std::thread& t : workers)
        t.join();
}

namespace {

// The centre is 0, so a pixel's own value does not enter its sum; 24 neighbours do.
const int32_t kRingKernel[25] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Copies the band's own rows of a band-local result into the whole image.
template <class T> void KeepOwnRows(const T* local, T* whole, int first, int own, int ownEnd, int width) {
    // Workers can write the shared image without a lock because no two bands own the same row.
    std::memcpy(whole + size_t(own) * size_t(width), local + size_t(own - first) * size_t(width),
                size_t(ownEnd - own) * size_t(width) * sizeof(T));
}

// Runs a per-band operation writing one output image of T: each band computes into its own buffer
// and keeps only its own rows.
template <class T>
void BandsInto(T* out, int height, int width, int bands, const std::function<void(int, int, T*)>& op) {
    if (bands <= 1) {
        op(0, height, out);
        return;
    }
    // Bands start from what the output held before any band wrote its own rows.
    const std::vector<T> before(out, out + size_t(height) * size_t(width));
    // An overlap of 2 is the reach of the 5 by 5 operations. They leave a frame of two rows in the
    // local buffer unwritten, and at an inner seam that frame falls on the overlap rows, which are
    // dropped. A larger kernel would need a larger overlap.
    RunBands(height, bands, 2, [&](int first, int rows, int own, int ownEnd) {
        // Seeding from the snapshot keeps the old contents wherever the operation writes nothing,
        // as a single-threaded run would. Reading the live output here would race with bands
        // already storing their rows.
        std::vector<T> local(before.begin() + std::ptrdiff_t(size_t(first) * size_t(width)),
                             before.begin() + std::ptrdiff_t(size_t(first + rows) * size_t(width)));
        op(first, rows, local.data());
        KeepOwnRows(local.data(), out, first, own, ownEnd, width);
    });
}

inline int At(const uint8_t* g, int width, int x, int y) {
    return g[size_t(y) * size_t(width) + size_t(x)];
}

// The zero-crossing tests; the block difference of the last test that passed goes to *block.
bool EdgeAt(const uint8_t* I, const int16_t* L, int w, int x, int y, int A, int B, int* block) {
    auto l = [&](int xx, int yy) { return int(L[size_t(yy) * size_t(w) + size_t(xx)]); };
    auto i = [&](int xx, int yy) { return At(I, w, xx, yy); };
    // Only the non-positive side of a crossing can be an edge, which with this kernel's negative
    // centre is the brighter side. Reads reach two pixels out in grey, so the caller must keep x
    // and y at least 2 from the border.
    if (l(x, y) > 0) return false;
    bool edge = false;
    // The 2 by 2 block to the left minus the one to the right, skipping column x. For a step from
    // 200 to 100 with x as the last bright column this is 800 - 400 = 400.
    const int ph = i(x - 2, y - 1) + i(x - 1, y - 1) + i(x - 2, y) + i(x - 1, y) - i(x + 1, y - 1) -
                   i(x + 2, y - 1) - i(x + 1, y) - i(x + 2, y);
    if (l(x - 1, y) < 0 && l(x + 1, y) > 0) {
        const int d = i(x, y - 1) + i(x, y) + i(x, y + 1) - i(x + 1, y - 1) - i(x + 1, y) - i(x + 1, y + 1);
        // Either the wide block difference above B or the narrow three-pixel difference above A is
        // enough; both limits are strict. A failed test leaves *block as it was.
        if (std::abs(ph) > B || std::abs(d) > A) edge = true, *block = ph;
    }
    // The crossing now lies between x - 1 and x, so the three-pixel columns compared move one to
    // the left.
    if (l(x - 1, y) > 0 && l(x + 1, y) < 0) {
        const int d = i(x - 1, y - 1) + i(x - 1, y) + i(x - 1, y + 1) - i(x, y - 1) - i(x, y) - i(x, y + 1);
        if (std::abs(ph) > B || std::abs(d) > A) edge = true, *block = ph;
    }
    // The same tests turned by ninety degrees. They run last, so when both directions pass, *block
    // holds the vertical difference.
    const int pv = i(x - 1, y - 2) + i(x, y - 2) + i(x - 1, y - 1) + i(x, y - 1) - i(x - 1, y + 1) -
                   i(x, y + 1) - i(x - 1, y + 2) - i(x, y + 2);
    if (l(x, y - 1) < 0 && l(x, y + 1) > 0) {
        const int d = i(x - 1, y) + i(x, y) + i(x + 1, y) - i(x - 1, y + 1) - i(x, y + 1) - i(x + 1, y + 1);
        if (std::abs(pv) > B || std::abs(d) > A) edge = true, *block = pv;
    }
    if (l(x, y - 1) > 0 && l(x, y + 1) < 0) {
        const int d = i(x - 1, y - 1) + i(x, y - 1) + i(x + 1, y - 1) - i(x - 1, y) - i(x, y) - i(x + 1, y);
        if (std::abs(pv) > B || std::abs(d) > A) edge = true, *block = pv;
    }
    return edge;
}

template <class T> void Set4Side(T* image, int height, int width, int f, int fill) {
    // A fill of 0 or more paints the frame with that value, -1 repeats the nearest inner pixels,
    // and anything lower does nothing.
    if (fill < -1 || f <= 0 || height <= 0 || width <= 0) return;
    f = std::min({f, height, width});
    auto px = [&](int x, int y) -> T& { return image[size_t(y) * size_t(width) + size_t(x)]; };
    if (fill >= 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (y < f || y >= height - f || x < f || x >= width - f) px(x, y) = T(fill);
        return;
    }
    // Without a row and a column inside the frame there is nothing to copy from, so the image
    // stays as it is.
    if (height <= 2 * f || width <= 2 * f) return;
    for (int y = 0; y < f; ++y) {
        std::memcpy(&px(0, y), &px(0, f), size_t(width) * sizeof(T));
        std::memcpy(&px(0, height - 1 - y), &px(0, height - f - 1), size_t(width) * sizeof(T));
    }
    // Runs over the full height, including the rows just copied, so each corner ends up with the
    // value of the nearest inner corner pixel.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < f; ++x) {
            px(x, y) = px(f, y);
            px(width - 1 - x, y) = px(width - f - 1, y);
        }
}

} // namespace

// Writes n * n integer coefficients to out. Sigma must not be zero, and n should be odd so that d
// is the true centre.
void CreateLogFilter(double sigma, int n, int32_t* out) {
    const int d = n / 2;
    std::vector<double> G(size_t(n) * size_t(n)), L(G.size());
    double sum = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double v = std::exp(-((i - d) * (i - d) + (j - d) * (j - d)) / (2 * sigma * sigma));
            G[size_t(i * n + j)] = v;
            sum += v;
        }
    if (sum != 0)
        for (double& v : G)
            v /= sum;
    double mean = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double r2 = (i - d) * (i - d) + (j - d) * (j - d);
            L[size_t(i * n + j)] = (r2 - 2 * sigma * sigma) / std::pow(sigma, 4) * G[size_t(i * n + j)];
            mean += L[size_t(i * n + j)];
        }
    // Taking the mean off makes the coefficients sum to zero before rounding, so that flat areas
    // of any brightness answer close to 0.
    mean /= double(n) * n;
    for (double& v : L)
        v -= mean;
    const double centre = L[size_t(d * n + d)];
    // Scaled so that the centre becomes -128.5, which the cast truncates to -128; coefficients of
    // opposite sign to the centre come out positive, as in the default kernel.
    for (size_t k = 0; k < L.size(); ++k)
        out[k] = int32_t(L[k] * -128.5 / centre);
}

// Maps the edge setting linearly to sigma: 5 gives 1.0 and 50 gives 1 + 45 / 45 = 2.0, a wider and
// smoother filter.
void GetFilterModulus(int edge, int32_t out[25]) {
    CreateLogFilter(1 + (edge - 5) / 45.0, 5, out);
}

void FilterGaussLaplacianIpp(const int16_t* src, int16_t* dst, const int32_t kernel[25], int height,
                             int width) {
    if (height < 10 || width < 10)
        ZarnLog(kLogError, "%s height=%d width=%d", "FilterGaussLaplacianIpp", height, width);
    // Sizes from 5 to 9 are logged above but still filtered. Below 5, or without the primitive,
    // dst is left as the caller prepared it, so callers clear it first.
    const PrimitiveTable& p = primitives();
    if (height < 5 || width < 5 || p.IPPShare_ippiFilter_16s_C1R == nullptr) return;
    // Starting at row 2, column 2 and shrinking the region by 4 keeps the 5 by 5 window inside the
    // image. The two-pixel frame of dst is not written. Steps are in bytes, hence width * 2.
    const size_t start = size_t(2) * size_t(width) + 2;
    const int ret = p.IPPShare_ippiFilter_16s_C1R(src + start, width * 2, dst + start, width * 2,
                                                  IppiSize{width - 4, height - 4}, kernel, IppiSize{5, 5},
                                                  IppiPoint{2, 2}, 1);
    if (ret != 0) ZarnLog(kLogError, "%s enmRet=%d", "FilterGaussLaplacianIpp", ret);
}

void CreateEdge2Ipp(const uint8_t* grey, const int16_t* log, uint8_t* edge, int height, int width, int A,
                    int B) {
    if (height < 5 || width < 5) return;
    // Keeps the reads of EdgeAt inside the image; the two-pixel frame of the edge map is left for
    // the caller to set.
    for (int y = 2; y <= height - 3; ++y)
        for (int x = 2; x <= width - 3; ++x) {
            int block = 0;
            edge[size_t(y) * size_t(width) + size_t(x)] =
                EdgeAt(grey, log, width, x, y, A, B, &block) ? 1 : 0;
        }
}

void CreateEdge2IppForNoiseF(const uint8_t* grey, const int16_t* log, uint8_t* edge, uint8_t* strength,
                             int height, int width, int A, int B) {
    if (height < 5 || width < 5) return;
    for (int y = 2; y <= height - 3; ++y)
        for (int x = 2; x <= width - 3; ++x) {
            int block = 0;
            const bool e = EdgeAt(grey, log, width, x, y, A, B, &block);
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            edge[i] = e ? 1 : 0;
            // The block is a difference of two four-pixel sums, at most 4 * 255 = 1020, so a
            // quarter of it is the mean contrast and fits a byte.
            strength[i] = e ? uint8_t(std::abs(block) / 4) : 0;
        }
}

void CreateEdgeIc4Ipp(const uint8_t* grey, const uint8_t* edge, int16_t* level, int height, int width,
                      int32_t histMin[64], int32_t histCentre[64], int w) {
    // Adds to the histograms without clearing them, so they must arrive zeroed or hold counts that
    // are meant to be extended.
    if (height < 5 || width < 5) return;
    for (int y = 2; y <= height - 3; ++y)
        for (int x = 2; x <= width - 3; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            if (edge[i] != 1) {
                level[i] = 0;
                continue;
            }
            const int v = grey[i];
            // The darkest of the eight neighbours, leaving out the centre; an edge pixel darker
            // than its surroundings therefore has e above v, which is why the histogram below
            // takes the smaller of the two.
            int e = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0) e = std::min(e, At(grey, width, x + dx, y + dy));
            const int m = std::min(e, v);
            ++histMin[m / 4];
            ++histCentre[v / 4];
            // The level lies between the pixel and its darkest neighbour, with w eighths going to
            // the pixel: v = 200, e = 100 and w = 2 give (400 + 600) / 8 = 125.
            level[i] = int16_t((w * v + (8 - w) * e) / 8);
        }
}

int CreateSTreshold(const int32_t* histMin, const int32_t* histCentre, int N, int a, uint8_t* threshold,
                    int s) {
    // Returns the first bin at which more than 40 percent of the counts have been passed, or 0 for
    // an empty histogram.
    auto percentile = [N](const int32_t* h) {
        int64_t total = 0;
        for (int i = 0; i < N; ++i)
            total += h[i];
        if (total == 0) return 0;
        int64_t run = 0;
        for (int i = 0; i < N; ++i) {
            run += h[i];
            if (double(run) > 0.4 * double(total)) return i;
        }
        return N - 1;
    };
    const int n = percentile(histMin), e = percentile(histCentre);
    // Blends the two bins in sixteenths and converts to grey, each bin being 4 levels wide: n =
    // 20, e = 30 and s = 8 give (160 + 240) / 4 = 100. When both bins are 0, as with no edges at
    // all, the middle value 128 is used.
    int T = n != 0 || e != 0 ? ((16 - s) * n + s * e) / 4 : 128;
    const int vn = histMin[n], ve = histCentre[e];
    if (n < e && ve != 0) {
        // Looks for the first bin where the darker histogram drops below the centre histogram
        // scaled to the same height, ignoring bins under about a tenth of the reference counts.
        // That bin pulls T a quarter of the way: i = 24 and T = 100 give (96 + 300) / 4 = 99.
        for (int i = n; i < e; ++i) {
            if (histMin[i] > int(0.1 * vn + 1) && histCentre[i] > int(0.1 * ve + 1) &&
                int64_t(histMin[i]) < int64_t(histCentre[i]) * vn / ve) {
                T = (4 * i + 3 * T) / 4;
                break;
            }
        }
    }
    int h = n;
    if (n == 0) {
        h = 0;
    } else {
        // h becomes the dark limit, one bin below the first one with a noticeable count. If there
        // is none before n, n itself is the limit.
        for (int i = 0; i < n; ++i)
            if (histMin[i] > 0.1 * vn) {
                h = std::max(i, 1) - 1;
                break;
            }
    }
    h *= 4;
    int u = e;
    if (e < N - 1) {
        // The bright limit is found the same way from the top, one bin above the last noticeable
        // one but never past N - 1.
        for (int i = N - 1; i > e; --i)
            if (histCentre[i] > 0.1 * ve) {
                u = i == N - 1 ? N - 1 : i + 1;
                break;
            }
    }
    // A negative a moves T towards the bright limit and reaches it at -50; a positive one moves it
    // towards the dark limit and reaches that at 50. With T = 100, h = 40 and a = 25 the result is
    // 40 + 60 * -25 / -50 = 70. Values beyond 50 overshoot, which the clamp bounds.
    if (a < 0)
        T = T + (4 * u - T) * a / -50;
    else if (a > 0)
        T = h + (T - h) * (a - 50) / -50;
    T = std::clamp(T, 0, 255);
    *threshold = uint8_t(T);
    return T;
}

void CreateSumFilter16SIpp(const int16_t* src, int16_t* dst, int height, int width, int16_t fill) {
    const PrimitiveTable& p = primitives();
    if (height >= 5 && width >= 5 && p.IPPShare_ippiFilter_16s_C1R != nullptr) {
        const size_t start = size_t(2) * size_t(width) + 2;
        p.IPPShare_ippiFilter_16s_C1R(src + start, width * 2, dst + start, width * 2,
                                      IppiSize{width - 4, height - 4}, kRingKernel, IppiSize{5, 5},
                                      IppiPoint{2, 2}, 1);
    }
    // Pixels with no edge level around them have a sum of 0, and this replaces values below 1 with
    // fill. Passing the global threshold as fill makes it their limit. It covers the whole of dst,
    // frame included.
    if (p.IPPShare_ippiThreshold_LTVal_16s_C1IR != nullptr)
        p.IPPShare_ippiThreshold_LTVal_16s_C1IR(dst, width * 2, IppiSize{width, height}, 1, fill);
}

// Counts the edge pixels around each pixel, at most 24. Where there are none, a fill of 1 makes
// the later comparison a plain test of grey against the filled sum.
void CreateSumFilter8UIpp(const uint8_t* src, uint8_t* dst, int height, int width, uint8_t fill) {
    const PrimitiveTable& p = primitives();
    if (height >= 5 && width >= 5 && p.IPPShare_ippiFilter_8u_C1R != nullptr) {
        const size_t start = size_t(2) * size_t(width) + 2;
        p.IPPShare_ippiFilter_8u_C1R(src + start, width, dst + start, width, IppiSize{width - 4, height - 4},
                                     kRingKernel, IppiSize{5, 5}, IppiPoint{2, 2}, 1);
    }
    if (p.IPPShare_ippiThreshold_LTVal_8u_C1IR != nullptr)
        p.IPPShare_ippiThreshold_LTVal_8u_C1IR(dst, width, IppiSize{width, height}, 1, fill);
}

void CreateBinImg3Ipp(const uint8_t* grey, const int16_t* sum, const uint8_t* count, uint8_t* out, int height,
                      int width) {
    // Tests grey against the mean level of nearby edges without dividing. Three edges summing to
    // 390 have mean 130: grey 130 gives 390 and sets 1, grey 129 gives 387 and sets 0.
    for (size_t i = 0, n = size_t(height) * size_t(width); i < n; ++i)
        out[i] = int(count[i]) * int(grey[i]) >= int(sum[i]) ? 1 : 0;
}

// The two buffers must not overlap. Tests read the input while removals go to the output, so
// removing one pixel cannot make its neighbours count as isolated.
void RemoveisolatedNoiseEdge(const uint8_t* in, uint8_t* out, int height, int width) {
    std::memcpy(out, in, size_t(height) * size_t(width));
    for (int y = 2; y <= height - 3; ++y)
        for (int x = 2; x <= width - 3; ++x) {
            if (in[size_t(y) * size_t(width) + size_t(x)] == 0) continue;
            // Starts at -1 to cancel the pixel itself, which the window includes. An edge pixel
            // survives with at least three others in its 5 by 5 window; those in the two-pixel
            // frame are kept untested.
            int others = -1;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    others += in[size_t(y + dy) * size_t(width) + size_t(x + dx)] != 0;
            if (others <= 2) out[size_t(y) * size_t(width) + size_t(x)] = 0;
        }
}

void Set4SideByteMemery(uint8_t* image, int height, int width, int frame, int fill) {
    Set4Side(image, height, width, frame, fill);
}

void Set4SideShortMemery(int16_t* image, int height, int width, int frame, int fill) {
    Set4Side(image, height, width, frame, fill);
}

// ---- Band forms ----

void FilterGaussLaplacianIppEx(const int16_t* src, int16_t* dst, const int32_t kernel[25], int height,
                               int width, int bands) {
    BandsInto<int16_t>(dst, height, width, bands, [&](int first, int rows, int16_t* out) {
        FilterGaussLaplacianIpp(src + size_t(first) * size_t(width), out, kernel, rows, width);
    });
}

void CreateEdge2IppEx(const uint8_t* grey, const int16_t* log, uint8_t* edge, int height, int width, int A,
                      int B, int bands) {
    BandsInto<uint8_t>(edge, height, width, bands, [&](int first, int rows, uint8_t* out) {
        const size_t o = size_t(first) * size_t(width);
        CreateEdge2Ipp(grey + o, log + o, out, rows, width, A, B);
    });
}

void CreateEdgeIc4IppEx(const uint8_t* grey, const uint8_t* edge, int16_t* level, int height, int width,
                        int32_t histMin[64], int32_t histCentre[64], int weight, int bands) {
    if (bands <= 1) {
        CreateEdgeIc4Ipp(grey, edge, level, height, width, histMin, histCentre, weight);
        return;
    }
    // Each band counts only its own rows: its edge map outside them is masked off.
    std::vector<std::vector<int32_t>> mins(size_t(bands), std::vector<int32_t>(64)),
        centres(size_t(bands), std::vector<int32_t>(64));
    const int band = height / bands;
    const std::vector<int16_t> before(level, level + size_t(height) * size_t(width));
    RunBands(height, bands, 2, [&](int first, int rows, int own, int ownEnd) {
        const size_t o = size_t(first) * size_t(width);
        // Only the edge map is masked. The grey rows of the overlap stay readable, since the
        // darkest neighbour of a pixel at a band's edge may lie there. Without the mask, edges in
        // the overlap would be counted by two bands.
        std::vector<uint8_t> mask(edge + o, edge + o + size_t(rows) * size_t(width));
        for (int y = 0; y < rows; ++y)
            if (first + y < own || first + y >= ownEnd)
                std::memset(&mask[size_t(y) * size_t(width)], 0, size_t(width));
        std::vector<int16_t> local(before.begin() + std::ptrdiff_t(o),
                                   before.begin() + std::ptrdiff_t(o + size_t(rows) * size_t(width)));
        // Recovers the band's index from its first owned row. When there are more bands than rows,
        // band is 0 and everything runs inline with own = 0, so max avoids a division by zero and
        // slot 0 is used.
        const size_t k = size_t(own / std::max(1, band));
        CreateEdgeIc4Ipp(grey + o, mask.data(), local.data(), rows, width, mins[k].data(), centres[k].data(),
                         weight);
        KeepOwnRows(local.data(), level, first, own, ownEnd, width);
    });
    for (const auto& m : mins)
        for (int i = 0; i < 64; ++i)
            histMin[i] += m[size_t(i)];
    for (const auto& c : centres)
        for (int i = 0; i < 64; ++i)
            histCentre[i] += c[size_t(i)];
}

void CreateSumFilter16SIppEx(const int16_t* src, int16_t* dst, int height, int width, int16_t fill,
                             int bands) {
    BandsInto<int16_t>(dst, height, width, bands, [&](int first, int rows, int16_t* out) {
        CreateSumFilter16SIpp(src + size_t(first) * size_t(width), out, rows, width, fill);
    });
}

void CreateSumFilter8UIppEx(const uint8_t* src, uint8_t* dst, int height, int width, uint8_t fill,
                            int bands) {
    BandsInto<uint8_t>(dst, height, width, bands, [&](int first, int rows, uint8_t* out) {
        CreateSumFilter8UIpp(src + size_t(first) * size_t(width), out, rows, width, fill);
    });
}

void CreateSumFilterIppEx(const uint8_t* src8, uint8_t* dst8, const int16_t* src16, int16_t* dst16,
                          int height, int width, uint8_t fill8, int16_t fill16, int bands) {
    // The two filters run side by side, so each gets half of the bands: 8 become 4 and 4. The byte
    // filter's thread borrows this function's arguments and must be joined before the return.
    const int each = bands == 1 ? 1 : std::max(1, bands / 2);
    std::thread bytes([&] { CreateSumFilter8UIppEx(src8, dst8, height, width, fill8, each); });
    CreateSumFilter16SIppEx(src16, dst16, height, width, fill16, each);
    bytes.join();
}

void CreateBinImg3IppEx(const uint8_t* grey, const int16_t* sum, const uint8_t* count, uint8_t* out,
                        int height, int width, int bands) {
    BandsInto<uint8_t>(out, height, width, bands, [&](int first, int rows, uint8_t* band) {
        const size_t o = size_t(first) * size_t(width);
        CreateBinImg3Ipp(grey + o, sum + o, count + o, band, rows, width);
    });
}

void RemoveisolatedNoiseEdgeEx(const uint8_t* in, uint8_t* out, int height, int width, int bands) {
    BandsInto<uint8_t>(out, height, width, bands, [&](int first, int rows, uint8_t* band) {
        RemoveisolatedNoiseEdge(in + size_t(first) * size_t(width), band, rows, width);
    });
}

int ippiConvert_8u16s_C1REx(const uint8_t* src, int srcStep, int16_t* dst, int dstStep, int width, int height,
                            int bands) {
    const PrimitiveTable& p = primitives();
    if (p.IPPShare_ippiConvert_8u16s_C1R == nullptr) return -1;
    // A pointwise conversion needs no overlap. The steps are in bytes, so the destination row is
    // reached through a byte pointer.
    RunBands(height, bands, 0, [&](int, int, int own, int ownEnd) {
        p.IPPShare_ippiConvert_8u16s_C1R(
            src + size_t(own) * size_t(srcStep), srcStep,
            reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(dst) + size_t(own) * size_t(dstStep)),
            dstStep, IppiSize{width, ownEnd - own});
    });
    return 0;
}

// ---- Grey to binary ----

int Gray2BinImageForNoiseF(const uint8_t* grey, uint8_t* out, uint8_t* strength, int height, int width, int t,
                           int background, int weight, int step, uint32_t flags, int32_t* status) {
    try {
        const size_t n = size_t(height) * size_t(width);
        std::vector<int16_t> G(n), Lg(n, 0), V(n, 0), S(n, 0);
        std::vector<uint8_t> K(n, 0);
        const PrimitiveTable& p = primitives();
        if (p.IPPShare_ippiConvert_8u16s_C1R == nullptr) return -1;
        p.IPPShare_ippiConvert_8u16s_C1R(grey, width, G.data(), width * 2, IppiSize{width, height});
        // A higher t lowers both limits and lets weaker edges through: t = 20 gives f = 6, A = 78
        // and B = 24. From 46 upwards f stays at -20, which makes both limits 0.
        const int f = t < 47 ? std::min(26 - t, 100) : -20;
        const int A = 3 * f + 60, B = std::max(4 * f, 0);
        FilterGaussLaplacianIpp(G.data(), Lg.data(), kDefaultLogKernel, height, width);
        Set4SideShortMemery(Lg.data(), height, width, 2, 0);
        // Until the final comparison, out serves as the edge map. The edge step does not write the
        // frame, so old contents have to be cleared first.
        std::memset(out, 0, n);
        std::memset(strength, 0, n);
        CreateEdge2IppForNoiseF(grey, Lg.data(), out, strength, height, width, A, B);
        Set4SideByteMemery(out, height, width, 2, 0);
        int32_t histMin[64] = {}, histCentre[64] = {};
        CreateEdgeIc4Ipp(grey, out, V.data(), height, width, histMin, histCentre, weight);
        Set4SideShortMemery(V.data(), height, width, 2, 0);
        uint8_t thr = 0;
        CreateSTreshold(histMin, histCentre, 64, background, &thr, step);
        // With flags this high the threshold stored in status is applied instead of the computed
        // one; otherwise the computed one is stored there.
        if (flags >= 0x10000000u)
            thr = uint8_t(status[kStatusThreshold]);
        else
            status[kStatusThreshold] = thr;
        CreateSumFilter16SIpp(V.data(), S.data(), height, width, int16_t(thr));
        CreateSumFilter8UIpp(out, K.data(), height, width, 1);
        // The filters do not compute the frame, and the fill step gave it the global threshold and
        // a count of 1. Repeating the nearest inner sums and counts gives border pixels the local
        // limit instead.
        Set4SideShortMemery(S.data(), height, width, 2, -1);
        Set4SideByteMemery(K.data(), height, width, 2, -1);
        // Overwriting the edge map is fine at this point, since levels and counts were already
        // taken from it; only strength still tells of the edges.
        CreateBinImg3Ipp(grey, S.data(), K.data(), out, height, width);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

int GetAverage(const uint8_t* bytes, int count) {
    if (count <= 0) return 0;
    int64_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return int(sum / count);
}

int GetActualHeight(const uint8_t* grey, int width, int height) {
    int i = 0;
    // Counts rows from the bottom in which every pixel is at least 248. A page that is blank
    // throughout keeps its full height.
    while (i < height) {
        const uint8_t* row = grey + size_t(height - 1 - i) * size_t(width);
        if (!std::all_of(row, row + width, [](uint8_t v) { return v >= 248; })) break;
        ++i;
    }
    if (i == height) return height;
    // Skips up to eight nearly white rows above the blank ones. With height 1000 and 40 blank
    // rows, if row 959 averages 250 and row 958 averages 200, the result is 959, which still
    // includes row 958. If none of the eight is dark enough, only the blank rows are cut.
    for (int j = 0; j < 8 && height - 1 - i - j >= 0; ++j)
        if (GetAverage(grey + size_t(height - 1 - i - j) * size_t(width), width) < 248) return height - i - j;
    return height - i;
}

} // namespace zarn
