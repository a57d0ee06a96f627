/*
 * Turns labelled rectangles of a three-plane image into text bits on a grid enlarged f times. For
 * each label, choosePlane takes the plane whose Otsu split separates best, invertedText reads the
 * polarity off the rectangle's border, and blockStage (larger rectangles) or plainStage writes the
 * bits. Page carries the inputs together with the output and edge-mask buffers that the labels
 * share, so labels are handled in order on one bitmap. The edge mask has to be complete before the
 * closing speck removal reads it. The single-label entry point shares only the plane choice and
 * leaves the bits to binariseComponent.
 */
#include "colour/textimage/OtsuMaskedNiblack.h"

#include "colour/textimage/GreyConversions.h"
#include "colour/textimage/GreyTextImage.h"
#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A zeroed block of n elements from the tracked allocator, released with the scope.
template <typename T> struct Block {
    // alloc overwrites p without freeing it, so a Block is allocated once at most. Memory may also
    // be handed in by writing p, as is done for the Sobel images, provided it comes from the same
    // allocator.
    T* p = nullptr;
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
        if (p) GR_FREE(p);
    }
    bool alloc(size_t n) {
        p = static_cast<T*>(GR_CALLOC(n ? n : 1, sizeof(T)));
        return p != nullptr;
    }
    T& operator[](size_t i) const { return p[i]; }
};

bool bitAt(const uint8_t* bits, size_t stride, int x, int y) {
    return (bits[size_t(y) * stride + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}
void setBit(uint8_t* bits, size_t stride, int x, int y) {
    bits[size_t(y) * stride + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
}
void clearBit(uint8_t* bits, size_t stride, int x, int y) {
    bits[size_t(y) * stride + (x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
}

struct Histogram {
    int count[256] = {};
    int area = 0;
    Histogram(const uint8_t* plane, int stride, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ++count[plane[size_t(y) * stride + x]];
        area = (x1 - x0 + 1) * (y1 - y0 + 1);
    }
    // Means of the values >= t (255 when none) and < t (0 when none).
    void classMeans(int t, double* upper, double* lower) const {
        long long su = 0, nu = 0, sl = 0, nl = 0;
        for (int v = 0; v < 256; ++v)
            (v >= t ? su : sl) += (long long)v * count[v], (v >= t ? nu : nl) += count[v];
        *upper = nu ? double(su) / double(nu) : 255.0;
        *lower = nl ? double(sl) / double(nl) : 0.0;
    }
};

// The chosen plane's thresholds of one candidate.
struct Choice {
    // t is the Otsu threshold; tUp and tLow lie from t towards the upper and lower class mean, and
    // the pair ending in 2 is for cells on strong edges. s ranks the planes, and e is the share of
    // the variance that the split explains.
    int t = 0, tUp = 0, tLow = 0, tUp2 = 0, tLow2 = 0;
    float s = 0.0f, e = 1.0f;
};

int planeValue(int plane, const uint8_t* bgr) {
    const int b = bgr[0], g = bgr[1], r = bgr[2];
    // The weights add up to 1024, so white gives 255. The difference planes run from 1 to 255,
    // with 128 for equal channels.
    if (plane == 0) return (306 * r + 601 * g + 117 * b + 512) >> 10;
    return ((plane == 1 ? r : g) - b) / 2 + 128;
}

// Window sums over a rectangle of a plane clamped to [lo, hi], from 64-bit integral images.
struct Integral {
    Block<int64_t> sum, sq;
    int ex0 = 0, ey0 = 0, ew = 0, eh = 0;
    // lo and hi cap the values before summing, so extremes cannot drag a window's mean. Row 0 and
    // column 0 of the tables keep the allocator's zeros, which spares window a special case at the
    // border. Call it once per object, as both tables are allocated here.
    bool build(const uint8_t* plane, int w, int x0, int y0, int x1, int y1, int lo, int hi) {
        ex0 = x0;
        ey0 = y0;
        ew = x1 - x0 + 1;
        eh = y1 - y0 + 1;
        const size_t n = size_t(ew + 1) * size_t(eh + 1);
        if (!sum.alloc(n) || !sq.alloc(n)) return false;
        for (int y = 0; y < eh; ++y) {
            int64_t rs = 0, rq = 0;
            for (int x = 0; x < ew; ++x) {
                const int64_t v = std::clamp<int>(plane[size_t(y + y0) * w + x + x0], lo, hi);
                rs += v;
                rq += v * v;
                const size_t c = size_t(y + 1) * (ew + 1) + x + 1;
                sum[c] = sum[c - (ew + 1)] + rs;
                sq[c] = sq[c - (ew + 1)] + rq;
            }
        }
        return true;
    }
    // Sums over the inclusive window, in image coordinates inside the extension.
    void window(int xa, int ya, int xb, int yb, int64_t* s, int64_t* q) const {
        xa -= ex0, xb -= ex0, ya -= ey0, yb -= ey0;
        const size_t W = size_t(ew + 1);
        auto at = [&](const Block<int64_t>& t, int x, int y) { return t[size_t(y) * W + x]; };
        *s = at(sum, xb + 1, yb + 1) - at(sum, xa, yb + 1) - at(sum, xb + 1, ya) + at(sum, xa, ya);
        *q = at(sq, xb + 1, yb + 1) - at(sq, xa, yb + 1) - at(sq, xb + 1, ya) + at(sq, xa, ya);
    }
};

struct Page {
    const uint8_t* planes[3];
    const uint8_t* edge;
    const uint8_t* colour;
    int w, h, f;
    double ratio, k;
    uint8_t* out;
    size_t outStride;
    size_t colourStride;
    const int* weights; // 4 per sub-pixel (i, j), i, j in 0..f
    uint8_t* edgeMask;  // w x h bytes, or null
    const uint8_t* sobel[3];
    int sobelThreshold[3];
};

// True means light text, taken when dark pixels outweigh bright ones on the border; a tie means
// dark text. Pixels on the edge map are counted apart and, where both neighbours exist, also vote
// by the contrast between the pixel outside and the one inside. Corner pixels are counted more
// than once.
bool invertedText(const Page& pg, const uint8_t* P, int t, int x0, int y0, int x1, int y1) {
    const int w = pg.w, h = pg.h;
    const size_t es = size_t(w + 7) / 8;
    int dark = 0, bright = 0, edgeDark = 0, edgeBright = 0, outerDark = 0, outerBright = 0;
    auto v = [&](int x, int y) { return int(P[size_t(y) * w + x]); };
    auto visit = [&](int x, int y, bool across, int ox, int oy, int ix, int iy) {
        const bool isDark = v(x, y) <= t;
        if (!pg.edge || !bitAt(pg.edge, es, x, y)) {
            (isDark ? dark : bright)++;
            return;
        }
        (isDark ? edgeDark : edgeBright)++;
        if (!across) return;
        const int d = v(ox, oy) - v(ix, iy);
        if (d < -50) ++outerDark;
        if (d > 50) ++outerBright;
    };
    const bool cols = x0 > 0 && x1 < w - 1;
    for (int y = y0; y <= y1; ++y) {
        visit(x0, y, cols, x0 - 1, y, x0 + 1, y);
        visit(x1, y, cols, x1 + 1, y, x1 - 1, y);
    }
    const bool top = y0 > 0 && y0<h - 1, bottom = y1> 0 && y1 < h - 1;
    for (int x = x0; x <= x1; ++x) {
        visit(x, y0, top, x, y0 - 1, x, y0 + 1);
        visit(x, y1, bottom, x, y1 + 1, x, y1 - 1);
    }
    if (dark + bright == 0) return edgeDark > edgeBright;
    // Contrast votes count half. With dark 30, edgeDark 4, outerDark 2 against bright 20,
    // edgeBright 10, outerBright 12 the sums are 35 and 36, hence dark text.
    if (x0 < x1 && y0 < y1) return outerDark / 2 + dark + edgeDark > outerBright / 2 + bright + edgeBright;
    return dark > bright;
}

// Small rectangles, or the block stage switched off: T on the (interpolated) values.
void plainStage(const Page& pg, const uint8_t* P, const Choice& c, bool inv, int x0, int y0, int x1, int y1) {
    const int w = pg.w, f = pg.f;
    auto v = [&](int x, int y) { return int(P[size_t(y) * w + x]); };
    auto text = [&](int value) { return inv ? value > c.t : value <= c.t; };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (f == 1) {
                if (text(v(x, y))) setBit(pg.out, pg.outStride, x, y);
                continue;
            }
            const int xr = x < x1 ? x + 1 : x, yd = y < y1 ? y + 1 : y;
            const int v00 = v(x, y), v01 = v(xr, y), v10 = v(x, yd), v11 = v(xr, yd);
            // Each pixel fills the f x f cell to its right and below; the last column and row add
            // a single line, so the rectangle spans f * (x1 - x0) + 1 sub-pixels across.
            const int iMax = y == y1 ? 0 : f - 1, jMax = x == x1 ? 0 : f - 1;
            for (int i = 0; i <= iMax; ++i)
                for (int j = 0; j <= jMax; ++j) {
                    const int* wt = pg.weights + 4 * (i * (f + 1) + j);
                    const int value = (wt[0] * v00 + wt[1] * v01 + wt[2] * v10 + wt[3] * v11) / 256;
                    if (text(value)) setBit(pg.out, pg.outStride, f * x + j, f * y + i);
                }
        }
}

// Returns 1 when memory runs out, otherwise 0. Cells of 2 x 2 pixels that pass a loose threshold
// become anchors, then local thresholds decide the bits under them.
int blockStage(const Page& pg, int plane, const Choice& c, bool inv, int x0, int y0, int x1, int y1) {
    const uint8_t* P = pg.planes[plane];
    const int w = pg.w, h = pg.h, f = pg.f;
    const int lw = x1 - x0 + 1, lh = y1 - y0 + 1;
    auto v = [&](int x, int y) { return int(P[size_t(y) * w + x]); };
    Block<uint8_t> mask;
    if (!mask.alloc(size_t(lw) * lh)) return 1;
    auto M = [&](int x, int y) -> uint8_t& { return mask[size_t(y - y0) * lw + (x - x0)]; };
    const uint8_t* sobel = pg.sobel[plane];
    const bool strictPossible = sobel && pg.edgeMask && c.e < 0.85f;
    auto mark = [&](uint8_t* m, size_t stride, int bx, int by, int x, int y) {
        // 1 is the top-left pixel of a passing cell, 2 a pixel merely covered by one. A 2 may turn
        // into 1 later in the scan but never back, since only zeros are overwritten with 2.
        m[size_t(y - by) * stride + (x - bx)] = 1;
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
            uint8_t& cell = m[size_t(y + dy - by) * stride + (x + dx - bx)];
            if (cell == 0) cell = 2;
        }
    };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int mean = (v(x, y) + v(x + 1, y) + v(x, y + 1) + v(x + 1, y + 1)) / 4;
            const bool strict = strictPossible && sobel[size_t(y) * w + x] > pg.sobelThreshold[plane];
            // The limits lie beyond t as seen from the text, so the mask admits more than the Otsu
            // class and the local thresholds trim it afterwards.
            const bool dark = inv ? mean > (strict ? c.tLow2 : c.tLow) : mean <= (strict ? c.tUp2 : c.tUp);
            if (!dark) continue;
            mark(mask.p, size_t(lw), x0, y0, x, y);
            if (strict) mark(pg.edgeMask, size_t(w), 0, 0, x, y);
        }
    // Light text mirrors the sign, so that k shifts the threshold to the same side as seen from
    // the text.
    const double kk = inv ? -pg.k : pg.k;
    if (f == 1) {
        auto anchor = [&](int x, int y) { return x >= x0 && y >= y0 && M(x, y) == 1; };
        // At f = 1 the whole rectangle is rewritten, clearing included, so bits that an earlier
        // overlapping label left in it do not survive unless set again; the path for larger f only
        // sets bits.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (anchor(x, y) || anchor(x - 1, y) || anchor(x, y - 1) || anchor(x - 1, y - 1))
                    setBit(pg.out, pg.outStride, x, y);
                else
                    clearBit(pg.out, pg.outStride, x, y);
            }
        Integral in;
        const int ex0 = std::max(x0 - 3, 0), ey0 = std::max(y0 - 3, 0);
        const int ex1 = std::min(x1 + 3, w - 1), ey1 = std::min(y1 + 3, h - 1);
        if (!in.build(P, w, ex0, ey0, ex1, ey1, 0, 255)) return 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (!bitAt(pg.out, pg.outStride, x, y)) continue;
                const int xa = std::max(x - 3, 0), xb = std::min(x + 3, w - 1);
                const int ya = std::max(y - 3, 0), yb = std::min(y + 3, h - 1);
                int64_t s = 0, q = 0;
                in.window(xa, ya, xb, yb, &s, &q);
                const double n = double((xb - xa + 1) * (yb - ya + 1));
                const double m = double(s) / n, var = double(q) / n - m * m;
                int thr;
                if (pg.k == 0.0 || var <= 0.0) {
                    thr = int(m);
                } else {
                    const double d = std::sqrt(var);
                    thr = otsuNiblackBlend(d, c.t, int(kk * d + m));
                }
                const bool keep = inv ? v(x, y) >= thr : v(x, y) < thr;
                if (!keep) clearBit(pg.out, pg.outStride, x, y);
            }
        return 0;
    }

    // Sub-pixel thresholds over a window standing for 7 x 7 output pixels.
    const double r = pg.ratio;
    // Undoes the mixing tUp = r * mean + (1 - r) * t to get the class mean back: t = 100, tUp =
    // 150 and r = 0.5 give (150 - 50) / 0.5 = 200. r must not be 0.
    const int mUp = r == 1.0 ? c.tUp : int((c.tUp - (1.0 - r) * c.t) / r);
    const int mLow = r == 1.0 ? c.tLow : int((c.tLow - (1.0 - r) * c.t) / r);
    // Only the text side is capped, at its class mean, so very dark strokes (very bright ones in
    // light text) do not inflate the window's deviation.
    const int lo = inv ? 0 : std::min(mLow, mUp), hi = inv ? std::max(mLow, mUp) : 255;
    // Reach of the core of whole grey pixels that fits into 7 output pixels; a weighted ring
    // covers the rest. f = 2 gives hh = 1, a core 3 pixels wide that stands for 6 of the 7, so the
    // ring is used.
    const int hh = ((7 / f) - 1) / 2;
    const bool ring = (2 * hh + 1) * f != 7;
    const int64_t ringWeight = otsuNiblackRingWeight(f);
    const int64_t denom = 50176 / (f * f);
    const int ex0 = std::max(x0 - hh - 1, 0), ey0 = std::max(y0 - hh - 1, 0);
    const int ex1 = std::min(x1 + hh + 1, w - 1), ey1 = std::min(y1 + hh + 1, h - 1);
    Integral in;
    Block<int> thr, spread;
    if (!in.build(P, w, ex0, ey0, ex1, ey1, lo, hi) || !thr.alloc(size_t(lw) * lh) ||
        !spread.alloc(size_t(lw) * lh))
        return 1;
    auto T = [&](int x, int y) -> int& { return thr[size_t(y - y0) * lw + (x - x0)]; };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // -1 marks a pixel without a local threshold; computed ones are clamped to 0..255 and
            // cannot collide with it.
            T(x, y) = -1;
            if (M(x, y) == 0 || pg.k == 0.0) continue;
            double mean, meanSq;
            int64_t cs, cq;
            // With ring on, this fails only near the image border, where the core clipped to the
            // image is averaged alone.
            if (ring && x - hh - 1 >= ex0 && x + hh + 1 <= ex1 && y - hh - 1 >= ey0 && y + hh + 1 <= ey1) {
                int64_t os, oq;
                in.window(x - hh, y - hh, x + hh, y + hh, &cs, &cq);
                in.window(x - hh - 1, y - hh - 1, x + hh + 1, y + hh + 1, &os, &oq);
                // The division drops the ring's part to a whole multiple of 1024: weight 208 and a
                // ring sum of 1000 give 208000, taken as 207872.
                const int64_t sum = 1024 * cs + (ringWeight * (os - cs)) / 1024 * 1024;
                const int64_t sq = 1024 * cq + (ringWeight * (oq - cq)) / 1024 * 1024;
                mean = double(sum) / double(denom);
                meanSq = double(sq) / double(denom);
            } else {
                const int xa = std::max(x - hh, ex0), xb = std::min(x + hh, ex1);
                const int ya = std::max(y - hh, ey0), yb = std::min(y + hh, ey1);
                in.window(xa, ya, xb, yb, &cs, &cq);
                const double n = double((xb - xa + 1) * (yb - ya + 1));
                mean = double(cs) / n;
                meanSq = double(cq) / n;
            }
            const double var = meanSq - mean * mean;
            if (var <= 0.0) continue;
            const double d = std::sqrt(var);
            T(x, y) = otsuNiblackBlend(d, c.t, std::clamp(int(kk * d + mean), 0, 255));
        }
    // A pixel borrows the threshold of a similar pixel a few steps along its row or column.
    auto S = [&](int x, int y) -> int& { return spread[size_t(y - y0) * lw + (x - x0)]; };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Thresholds are read from T and written to S, so the result does not depend on scan
            // order and a borrowed threshold travels no further than 5 pixels.
            int cur = T(x, y);
            if (cur < 0 || cur == c.t) {
                S(x, y) = c.t;
                continue;
            }
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{0, 1}})
                for (int step = 1; step <= 5; ++step) {
                    const int nx = x + dx * step, ny = y + dy * step;
                    if (nx < x0 || nx > x1 || ny < y0 || ny > y1) break;
                    const int other = T(nx, ny), diff = std::abs(v(nx, ny) - v(x, y));
                    // This ends the search in one direction, while differences of 21 to 40 are
                    // stepped over without borrowing. From step 3 on a threshold is taken only if
                    // it is looser: higher for dark text, lower for light.
                    if (other < 0 || other == c.t || diff > 40) break;
                    if (step >= 3 && diff < 21 && (inv ? other < cur : other > cur)) cur = other;
                }
            S(x, y) = cur;
        }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (M(x, y) != 1) continue;
            const int t00 = S(x, y), t01 = S(x + 1, y), t10 = S(x, y + 1), t11 = S(x + 1, y + 1);
            const int d00 = v(x, y) - t00, d01 = v(x + 1, y) - t01, d10 = v(x, y + 1) - t10,
                      d11 = v(x + 1, y + 1) - t11;
            // i and j run up to f inclusive, so neighbouring cells share their border sub-pixels
            // and either may set them.
            for (int i = 0; i <= f; ++i)
                for (int j = 0; j <= f; ++j) {
                    const int* wt = pg.weights + 4 * (i * (f + 1) + j);
                    const int X = f * x + j, Y = f * y + i;
                    bool text;
                    if (pg.colour) {
                        // The enlarged image's own value is compared with the interpolated
                        // threshold, which carries the weights' factor of 256. planeValue
                        // therefore has to be on the same scale as the plane the thresholds came
                        // from.
                        const int value =
                            planeValue(plane, pg.colour + size_t(Y) * pg.colourStride + 3 * size_t(X));
                        const int sum = wt[0] * t00 + wt[1] * t01 + wt[2] * t10 + wt[3] * t11;
                        text = inv ? 256 * value > sum : 256 * value <= sum;
                    } else {
                        // With f = 2, d00 = -10 and d01 = 10 the top row gives -2560, 0 and 2560,
                        // so dark text takes the first two sub-pixels.
                        const int sum = wt[0] * d00 + wt[1] * d01 + wt[2] * d10 + wt[3] * d11;
                        text = inv ? sum > 0 : sum <= 0;
                    }
                    if (text) setBit(pg.out, pg.outStride, X, Y);
                }
        }
    return 0;
}

Choice choosePlane(const uint8_t* const* planes, int w, int x0, int y0, int x1, int y1, double ratio,
                   bool criterion, int* chosen) {
    Choice best;
    *chosen = -1;
    for (int p = 0; p < 3; ++p) {
        Choice c;
        if (criterion) {
            c.t =
                threshold_otsu_area_shiftF03_CheckCriterion(planes[p], w, x0, y0, x1, y1, ratio, double(0.6f),
                                                            &c.tUp, &c.tUp2, &c.tLow, &c.tLow2, &c.s, &c.e);
        } else {
            c.t = threshold_otsu_area_shiftF03(planes[p], w, x0, y0, x1, y1, ratio, &c.tUp, &c.tLow, &c.s);
            // Without the criterion the strict limits equal the normal ones, and e = 1 keeps the
            // strict test off.
            c.tUp2 = c.tUp;
            c.tLow2 = c.tLow;
            c.e = 1.0f;
        }
        if (*chosen < 0 || c.s > best.s) {
            best = c;
            *chosen = p;
        }
    }
    return best;
}

} // namespace

extern "C" {

int otsuNiblackRingWeight(int f) {
    const int h = ((7 / f) - 1) / 2;
    // Spreads what the core leaves of 1024 * 49 over the 8 * (h + 1) ring pixels. For f = 2 this
    // is (50176 - 36864) / 64 = 208, and 9 * 1024 + 16 * 208 = 12544 matches the divisor in
    // blockStage.
    return (50176 - 1024 * f * f * (2 * h + 1) * (2 * h + 1)) / (8 * (h + 1) * f * f);
}

int otsuNiblackBlend(double d, int t, int n) {
    // Flat windows keep the Otsu threshold, strong contrast takes the local one, and in between
    // the two mix: d = 15, t = 100, n = 121 give 1105 / 10 = 110 after truncation.
    if (d < 10.0) return t;
    if (d < 20.0) return int((20.0 - d) * t + (d - 10.0) * n) / 10;
    return n;
}

int threshold_otsu_area_shiftF03(const uint8_t* plane, int stride, int x0, int y0, int x1, int y1,
                                 double ratio, int* tUp, int* tLow, float* s) {
    const Histogram hist(plane, stride, x0, y0, x1, y1);
    double p[256], m = 0.0;
    int first = -1, last = -1;
    for (int v = 0; v < 256; ++v) {
        p[v] = double(hist.count[v]) / double(hist.area);
        m += v * p[v];
        if (hist.count[v]) {
            if (first < 0) first = v;
            last = v;
        }
    }
    double wk = 0.0, mk = 0.0, best = 0.0;
    int t = 0;
    bool found = false;
    for (int k = 0; k <= last; ++k) {
        wk += p[k];
        mk += k * p[k];
        if (k < first) continue;
        const double den = wk * (1.0 - wk);
        // Such a split leaves one class nearly empty, and the quotient would be rounding noise. A
        // patch of a single value never gets past this line, so t and s stay 0.
        if (den < 1e-5) continue;
        const double val = (m * wk - mk) * (m * wk - mk) / den;
        if (!found || val > best) {
            best = val;
            t = k;
            found = true;
        }
    }
    *s = found ? float(best) : 0.0f;
    double upper, lower;
    hist.classMeans(t, &upper, &lower);
    // The ratio is cut to whole thousandths; the tiny addend keeps a product that lands just under
    // a whole number from losing one.
    const int q = int((ratio + 0x1p-52) * 1000.0);
    *tUp = int((upper * q + (1000 - q) * t) / 1000.0);
    *tLow = int((lower * q + (1000 - q) * t) / 1000.0);
    return t;
}

int threshold_otsu_area_shiftF03_CheckCriterion(const uint8_t* plane, int stride, int x0, int y0, int x1,
                                                int y1, double r1, double r2, int* tUp1, int* tUp2,
                                                int* tLow1, int* tLow2, float* s, float* e) {
    const Histogram hist(plane, stride, x0, y0, x1, y1);
    double p[256], m = 0.0, m2 = 0.0;
    for (int v = 0; v < 256; ++v) {
        p[v] = double(hist.count[v]) / double(hist.area);
        m += v * p[v];
        m2 += double(v) * v * p[v];
    }
    double wk = 0.0, mk = 0.0, best = 0.0;
    int t = 0;
    for (int k = 0; k < 256; ++k) {
        wk += p[k];
        mk += k * p[k];
        const double den = wk * (1.0 - wk);
        const double val = den < 1e-5 ? 0.0 : (m * wk - mk) * (m * wk - mk) / den;
        if (k == 0 || val > best) {
            best = val;
            t = k;
        }
    }
    *s = float(best);
    // The share of the total variance that lies between the classes: 1 for a patch with just two
    // values, 0 when all pixels are equal.
    const double total = m2 - m * m;
    *e = total > 0.0 ? float(best / total) : 0.0f;
    double upper, lower;
    hist.classMeans(t, &upper, &lower);
    *tUp1 = int(r1 * upper + (1.0 - r1) * t);
    *tUp2 = int(r2 * upper + (1.0 - r2) * t);
    *tLow1 = int(r1 * lower + (1.0 - r1) * t);
    *tLow2 = int(r2 * lower + (1.0 - r2) * t);
    return t;
}

// Compares the rows above and below a pixel, so it responds to brightness changing down the image.
// The outer frame stays 0. *out is null on failure, otherwise the caller releases it with GR_FREE.
int sobelEdgeForVertical(const uint8_t* p, int w, int h, uint8_t** out) {
    *out = nullptr;
    const size_t n = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    auto* o = static_cast<uint8_t*>(GR_CALLOC(n ? n : 1, 1));
    if (!o) return 1;
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            const uint8_t* a = p + size_t(y - 1) * w + x;
            const uint8_t* b = p + size_t(y + 1) * w + x;
            const int g = std::abs((b[-1] + 2 * b[0] + b[1]) - (a[-1] + 2 * a[0] + a[1]));
            o[size_t(y) * w + x] = uint8_t(std::min(g, 255));
        }
    *out = o;
    return 0;
}

int isLabelToOverlapNewMask(const uint8_t* mask, const LB* l, int f, int w) {
    // The label is in enlarged coordinates and the mask in grey pixels, hence the divisions. Only
    // 1, a strict anchor, counts; a pixel merely covered by a cell (2) does not.
    for (int y = l->ys / f; y <= l->ye / f; ++y)
        for (int x = l->xs / f; x <= l->xe / f; ++x)
            if (mask[size_t(y) * w + x] == 1) return 1;
    return 0;
}

int lbl_otsu_masked_niblackF03(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* edge,
                               const uint8_t* colour, int w, double ratio, double, double k, int h, int f,
                               const LB* labels, uint16_t count, uint8_t* out, int* outWidth, int* outHeight,
                               int* t1, int* t2, int* t3, int* t4, int edgeMask, int, int inversionOff,
                               int strokeEmphasis, int blockOff, int noiseRemoval) {
    *t1 = *t2 = *t3 = *t4 = 0;
    // f sub-pixels for each gap between pixels plus the last pixel itself: w = 100 and f = 3 give
    // 298, with rows of 40 bytes in out and 896 in colour.
    const int W = f * (w - 1) + 1, H = f * (h - 1) + 1;
    *outWidth = W;
    *outHeight = H;
    Block<int> weights;
    if (!weights.alloc(size_t(4 * (f + 1) * (f + 1)))) return 1;
    for (int i = 0; i <= f; ++i)
        for (int j = 0; j <= f; ++j) {
            int* wt = weights.p + 4 * (i * (f + 1) + j);
            // Each weight is truncated, so the four may add up to less than 256: f = 3, i = j = 1
            // gives 113 + 56 + 56 + 28 = 253.
            wt[0] = 256 * (f - i) * (f - j) / (f * f);
            wt[1] = 256 * (f - i) * j / (f * f);
            wt[2] = 256 * i * (f - j) / (f * f);
            wt[3] = 256 * i * j / (f * f);
        }
    Page pg{{p0, p1, p2},
            edge,
            colour,
            w,
            h,
            f,
            ratio,
            k,
            out,
            size_t((W + 31) / 32) * 4,
            (size_t(W) * 3 + 3) & ~size_t{3},
            weights.p,
            nullptr,
            {nullptr, nullptr, nullptr},
            {0, 0, 0}};
    Block<uint8_t> mask, sobel[3];
    if (edgeMask) {
        if (!mask.alloc(size_t(w) * h)) return 1;
        pg.edgeMask = mask.p;
    }
    const bool criterion = edgeMask && strokeEmphasis;
    if (criterion)
        for (int p = 0; p < 3; ++p) {
            if (sobelEdgeForVertical(pg.planes[p], w, h, &sobel[p].p)) return 1;
            pg.sobel[p] = sobel[p].p;
            pg.sobelThreshold[p] = threshold_otsu(sobel[p].p, w, h, nullptr, nullptr);
        }
    for (int n = 0; n < count; ++n) {
        const LB& l = labels[n];
        const int x0 = l.xs, y0 = l.ys, x1 = std::min<int>(l.xe, w - 1), y1 = std::min<int>(l.ye, h - 1);
        if (x1 < x0 || y1 < y0) continue;
        int plane = 0;
        const Choice c = choosePlane(pg.planes, w, x0, y0, x1, y1, ratio, criterion, &plane);
        const uint8_t* P = pg.planes[plane];
        const bool inv = !inversionOff && invertedText(pg, P, c.t, x0, y0, x1, y1);
        // A rectangle of at least 8 pixels in one direction goes to blockStage; 7 x 7 stays plain.
        if ((x1 - x0 > 6 || y1 - y0 > 6) && !blockOff) {
            if (blockStage(pg, plane, c, inv, x0, y0, x1, y1)) return 1;
        } else {
            plainStage(pg, P, c, inv, x0, y0, x1, y1);
        }
        if (noiseRemoval) {
            const int r =
                removeNoise(out, W, H, int(pg.outStride), P, w, h, w, f * x0, f * y0, f * x1, f * y1, f);
            if (r != 0 && r != 8) return r;
        }
    }
    if (!criterion) return 0;
    // Specks that cover a block decided by the strict edge threshold are erased.
    LB* table = nullptr;
    uint16_t found = 0;
    // The clip is inclusive and holds 16-bit values, so W and H must not exceed 65536.
    const LB_CLIP clip{0, 0, uint16_t(W - 1), uint16_t(H - 1)};
    int bandCount = 0;
    int* bands = nullptr;
    const int r = GetLabelData(&table, &found, out, W, H, int(pg.outStride), &bandCount, &bands, &clip);
    if (bands) GR_FREE(bands);
    if (r != 0) {
        if (table) GR_FREE(table);
        return r == LB_NOLABEL && found == 0 ? 0 : r;
    }
    for (int i = 0; i < found; ++i) {
        const LB& s = table[i];
        // Both extents must be under 3 * f. The loop below then clears the whole rectangle, along
        // with bits of other components inside it.
        if (s.xe - s.xs >= 3 * f || s.ye - s.ys >= 3 * f || !isLabelToOverlapNewMask(mask.p, &s, f, w))
            continue;
        for (int y = s.ys; y <= s.ye; ++y)
            for (int x = s.xs; x <= s.xe; ++x)
                clearBit(out, pg.outStride, x, y);
    }
    if (table) GR_FREE(table);
    return 0;
}

int one_lbl_otsu_masked_niblackF03(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, int w, int h,
                                   int f, double ratio, double widthCoef, double k, const LB* label,
                                   uint8_t** out, int* outWidth, int* outHeight) {
    *out = nullptr;
    // Sized from the label as given, even where it runs past the image; a label wholly outside
    // yields a blank image and 0.
    const int W = (label->xe - label->xs) * f + 1, H = (label->ye - label->ys) * f + 1;
    *outWidth = W;
    *outHeight = H;
    const size_t stride = size_t(W + 7) / 8;
    auto* image = static_cast<uint8_t*>(GR_CALLOC(stride * size_t(H), 1));
    if (!image) return 1;
    const uint8_t* planes[3] = {p0, p1, p2};
    const int x1 = std::min<int>(label->xe, w - 1), y1 = std::min<int>(label->ye, h - 1);
    if (x1 >= label->xs && y1 >= label->ys) {
        int plane = 0;
        const Choice c = choosePlane(planes, w, label->xs, label->ys, x1, y1, ratio, false, &plane);
        if (binariseComponent(planes[plane], w, h, f, *label, c.t, c.tUp, c.tLow, widthCoef, k, image, stride,
                              label->xs * f, label->ys * f)) {
            // *out is still null here, so the caller has nothing to release, though the sizes are
            // already written.
            GR_FREE(image);
            return 1;
        }
    }
    *out = image;
    return 0;
}

} // extern "C"
