/*
 * Turns a grey image into a bitmap in which a set bit marks a dark pixel. Each pixel is judged
 * against a threshold from the mean and deviation of a small window around it, and in doubtful
 * cases against a second threshold taken from the window's brighter values alone. Single-pixel
 * calls return that verdict, while the line probes and the rectangle call write it to the output.
 * The cross search chains probes along rows and columns, going on from places where a short probe
 * found mostly dark pixels. Output bits are set but not cleared here, so the caller has to supply
 * a prepared bitmap.
 */
#include "tables/color/ColorBinarize.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWindowCapacity = 28; // the window's grey values; sides up to 5
constexpr int kMaxSide = 5;
constexpr int kTileWidth = 50, kTileHeight = 30, kProbe = 10, kTolerance = 4;

struct Window {
    int x1, y1, x2, y2;
};

// The half side is rounded down, so side 4 gives the same window as side 3. At the border the
// window is cut, not shifted: side 5 in a corner of a larger image leaves 3 by 3 values.
Window windowOf(int x, int y, int nw, int nh, int width, int height) {
    return {std::max(x - (nw - 1) / 2, 0), std::max(y - (nh - 1) / 2, 0),
            std::min(x + (nw - 1) / 2, width - 1), std::min(y + (nh - 1) / 2, height - 1)};
}

// The mean plus k deviations, cut to an integer: values 10 and 20 with k 0.5 give 15 + 2.5, so 17.
// Rounding can push the variance of a flat window just below zero, which the max keeps away from
// the square root. n must not be 0.
int threshold(long n, long sum, long squares, float k) {
    const float m = float(sum) / float(n);
    const float v = float(squares) / float(n) - m * m;
    const float d = std::sqrt(std::max(v, 0.0f));
    return int(m + k * d);
}

struct Values {
    uint8_t v[kWindowCapacity];
    int n = 0;
    long sum = 0, squares = 0;
};

// The window's values; false when it holds more than the buffer does.
bool collect(const uint8_t* grey, int width, const Window& w, Values* out) {
    // Checked before the first write, so the buffer cannot overflow.
    if ((w.x2 - w.x1 + 1) * (w.y2 - w.y1 + 1) > kWindowCapacity) return false;
    for (int y = w.y1; y <= w.y2; ++y)
        for (int x = w.x1; x <= w.x2; ++x) {
            const uint8_t g = grey[size_t(y) * size_t(width) + size_t(x)];
            out->v[out->n++] = g;
            out->sum += g, out->squares += long(g) * g;
        }
    return true;
}

// The values at or above t.
Values kept(const Values& all, int t) {
    Values k;
    for (int i = 0; i < all.n; ++i)
        if (all.v[i] >= t) k.v[k.n++] = all.v[i], k.sum += all.v[i], k.squares += long(all.v[i]) * all.v[i];
    return k;
}

// Returns 1 for dark and 0 for light. An all-black window is dark and an all-white one light,
// before any threshold is formed.
int niblackDot(const uint8_t* grey, int width, const Window& w, int g, float k) {
    if (w.y1 > w.y2) return 1;
    Values all;
    if (!collect(grey, width, w, &all)) return 0;
    if (all.n == 0) return 0;
    if (all.sum == 0) return 1;
    if (all.sum >= 255L * all.n) return 0;
    const int t1 = threshold(all.n, all.sum, all.squares, k);
    const Values high = kept(all, t1);
    // The first threshold did not split the window, as with a flat grey area, so there is nothing
    // to refine.
    if (high.n == all.n || high.n == 0) return 0;
    if (g < t1) return 1;
    // With k at or below 0 the second threshold cannot exceed the mean of the bright values, so a
    // pixel at or above that mean is light without computing it.
    if (k <= 0 && long(high.n) * g >= high.sum) return 0;
    // With k -0.2 and a window of three 50s, one 180 and five 200s, the first threshold is 133 and
    // the second 195, so the 180 is still dark while a 200 is light.
    return g < threshold(high.n, high.sum, high.squares, k) ? 1 : 0;
}

// Follows niblackDot with two main differences: an all-black window gives 0, and a pixel between
// the two thresholds also needs enough contrast in its window.
int deltaGDot(const uint8_t* grey, int width, const Window& w, int g, float k) {
    if (w.y1 > w.y2) return 0;
    Values all;
    if (!collect(grey, width, w, &all)) return 0;
    if (all.n == 0 || all.sum == 0 || all.sum >= 255L * all.n) return 0;
    const int t1 = threshold(all.n, all.sum, all.squares, k);
    if (g < t1) return 1;
    const Values high = kept(all, t1);
    if (high.n == all.n || high.n == 0) return 0;
    // The dark values must average more than 1, which keeps the integer mean below from being 0.
    // Means of 120 and 100 give 120, under 130, so the pixel is light; 200 and 100 give 200 and go
    // on to the second threshold.
    if (all.sum - high.sum > all.n - high.n) {
        const long bright = high.sum / high.n, dark = (all.sum - high.sum) / (all.n - high.n);
        if (dark > 0 && 100 * bright / dark < 130) return 0;
    }
    return g < threshold(high.n, high.sum, high.squares, k) ? 1 : 0;
}

// Rows take whole bytes with the leftmost pixel in the highest bit: x 10 is mask 0x20 of byte 1.
bool isSet(const uint8_t* out, int width, int x, int y) {
    return (out[size_t(y) * size_t((width + 7) / 8) + size_t(x / 8)] >> (7 - x % 8)) & 1;
}
void set(uint8_t* out, int width, int x, int y) {
    out[size_t(y) * size_t((width + 7) / 8) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
}

// One probe along a row (horizontal) or a column from `from` to `to` in steps of step.
int probe(const uint8_t* grey, int width, int height, bool horizontal, int at, int from, int to, int step,
          float k, int n, int tolerance, uint8_t* out) {
    if (n > kMaxSide) return 0;
    for (int p = from; step > 0 ? p <= to : p >= to; p += step) {
        const int x = horizontal ? p : at, y = horizontal ? at : p;
        // Pixels set earlier count as dark and use up no tolerance, so the result depends on what
        // previous probes wrote.
        if (isSet(out, width, x, y)) continue;
        const Window w = windowOf(x, y, n, n, width, height);
        if (niblackDot(grey, width, w, grey[size_t(y) * size_t(width) + size_t(x)], k)) {
            set(out, width, x, y);
        } else {
            // A tolerance of 4 lets three light pixels pass and fails on the fourth. Bits set
            // before the failure remain.
            if (tolerance <= 1) return 0;
            --tolerance;
        }
    }
    return 1;
}

} // namespace

extern "C" {

// The height cuts the window at the bottom too, so no row below the image is read.
int BinarizeNiblackNoiseDot(const uint8_t* grey, int width, int height, int n, int x, int y, float k) {
    if (n > kMaxSide || !grey || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const Window w = windowOf(x, y, n, n, width, height);
    return niblackDot(grey, width, w, grey[size_t(y) * size_t(width) + size_t(x)], k);
}

int CalcDeltaGGrateDot(const uint8_t* grey, int width, int height, int n, int x, int y, float k) {
    if (n > kMaxSide || !grey || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const Window w = windowOf(x, y, n, n, width, height);
    return deltaGDot(grey, width, w, grey[size_t(y) * size_t(width) + size_t(x)], k);
}

int BNN_HorzLineWithWhiteCheck(const uint8_t* grey, int width, int height, int xs, int xe, int y, float k,
                               int n, int tolerance, uint8_t* out) {
    y = std::clamp(y, 0, height - 1), xs = std::max(xs, 0), xe = std::min(xe, width - 1);
    // An empty range counts as passed.
    if (xs > xe) return 1;
    return probe(grey, width, height, true, y, xs, xe, +1, k, n, tolerance, out);
}

int BNN_HorzLineWithWhiteCheckReverse(const uint8_t* grey, int width, int height, int xs, int xe, int y,
                                      float k, int n, int tolerance, uint8_t* out) {
    // Here xs is the right end and xe the left one, so the limits are cut the other way round.
    y = std::clamp(y, 0, height - 1), xs = std::min(xs, width - 1), xe = std::max(xe, 0);
    if (xs < xe) return 1;
    return probe(grey, width, height, true, y, xs, xe, -1, k, n, tolerance, out);
}

int BNN_VertLineWithWhiteCheck(const uint8_t* grey, int width, int height, int x, int ys, int ye, float k,
                               int n, int tolerance, uint8_t* out) {
    x = std::clamp(x, 0, width - 1), ys = std::max(ys, 0), ye = std::min(ye, height - 1);
    if (ys > ye) return 1;
    return probe(grey, width, height, false, x, ys, ye, +1, k, n, tolerance, out);
}

int BNN_VertLineWithWhiteCheckReverse(const uint8_t* grey, int width, int height, int x, int ys, int ye,
                                      float k, int n, int tolerance, uint8_t* out) {
    x = std::clamp(x, 0, width - 1), ys = std::min(ys, height - 1), ye = std::max(ye, 0);
    if (ys < ye) return 1;
    return probe(grey, width, height, false, x, ys, ye, -1, k, n, tolerance, out);
}

// Works tile by tile, first along rows and then along columns. A line whose first 10 pixels in the
// tile pass is extended backwards and forwards in pieces of 10, together with its neighbours up to
// 3 away. Returns 0, with the output untouched, when memory runs out.
int BinarizeNiblackNoiseByXsearch(const uint8_t* grey, int width, int height, int n, uint8_t* out, float k) {
    auto* rowReach = static_cast<int32_t*>(GR_CALLOC(size_t(std::max(height, 1)), sizeof(int32_t)));
    auto* colReach = static_cast<int32_t*>(GR_CALLOC(size_t(std::max(width, 1)), sizeof(int32_t)));
    if (!rowReach || !colReach) {
        if (rowReach) GR_FREE(rowReach);
        if (colReach) GR_FREE(colReach);
        return 0;
    }
    const int t = kTolerance;
    for (int y0 = 0; y0 < height; y0 += kTileHeight)
        for (int x0 = 0; x0 < width; x0 += kTileWidth) {
            const int ye = std::min(y0 + kTileHeight, height), xe = std::min(x0 + kTileWidth, width);
            int last = 0;
            for (int y = y0; y < ye; ++y) {
                if (!BNN_HorzLineWithWhiteCheck(grey, width, height, x0, std::min(x0 + kProbe, xe) - 1, y, k,
                                                n, t, out)) {
                    // Moving the reach up to this tile stops backward searches of later tiles from
                    // crossing into the tiles before it.
                    rowReach[y] = std::max(rowReach[y], x0);
                    continue;
                }
                // Starting no earlier than the previous band's last row avoids most repeats: after
                // row 10 covered 7 to 13, row 11 covers 13 and 14.
                const int hi = std::min(y + 3, height - 1), lo = std::max(y - 3, last);
                if (lo <= hi)
                    for (int r = lo; r <= hi; ++r) {
                        // Goes back from the tile's left edge until a piece fails or the row's
                        // recorded reach is met.
                        for (int p = x0 - 1; rowReach[r] < p; p -= kProbe)
                            if (!BNN_HorzLineWithWhiteCheckReverse(grey, width, height, p, p - kProbe + 1, r,
                                                                   k, n, t, out))
                                break;
                        int p = x0 + kProbe;
                        for (; p < xe; p += kProbe)
                            if (!BNN_HorzLineWithWhiteCheck(grey, width, height, p,
                                                            std::min(p + kProbe, xe) - 1, r, k, n, t, out))
                                break;
                        // The reach is the start of the first failed piece, or the tile's end or
                        // beyond if none failed.
                        rowReach[r] = p;
                    }
                last = hi;
            }
            if (x0 + 4 >= width) continue;
            // From here on last holds a column, so the row value must be dropped.
            last = 0;
            for (int x = x0 + 4; x < xe; ++x) {
                if (!BNN_VertLineWithWhiteCheck(grey, width, height, x, y0, std::min(y0 + kProbe, ye) - 1, k,
                                                n, t, out)) {
                    colReach[x] = std::max(colReach[x], y0);
                    continue;
                }
                const int hi = std::min(x + 3, width - 1), lo = std::max(x - 3, last);
                if (lo <= hi)
                    for (int c = lo; c <= hi; ++c) {
                        // Same scheme as for the rows, now going up from the tile's top edge.
                        for (int p = y0 - 1; colReach[c] < p; p -= kProbe)
                            if (!BNN_VertLineWithWhiteCheckReverse(grey, width, height, c, p, p - kProbe + 1,
                                                                   k, n, t, out))
                                break;
                        int p = y0 + kProbe;
                        for (; p < ye; p += kProbe)
                            if (!BNN_VertLineWithWhiteCheck(grey, width, height, c, p,
                                                            std::min(p + kProbe, ye) - 1, k, n, t, out))
                                break;
                        colReach[c] = p;
                    }
                last = hi;
            }
        }
    GR_FREE(rowReach);
    GR_FREE(colReach);
    return 1;
}

// Applies the deltaGDot test to a rectangle given by inclusive corners. Windows are cut at the
// image and not at the rectangle, so grey values outside it affect its border pixels.
void CalcDeltaGGrateRect(const uint8_t* grey, int width, int height, int nw, int nh, int x1, float k, int y1,
                         int x2, int y2, uint8_t* out) {
    if (!grey || !out || nw > kMaxSide || nh > kMaxSide) return;
    // A rectangle wholly outside the image becomes empty here, and the loops do nothing.
    x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, width - 1), y2 = std::min(y2, height - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            if (isSet(out, width, x, y)) continue;
            if (deltaGDot(grey, width, windowOf(x, y, nw, nh, width, height),
                          grey[size_t(y) * size_t(width) + size_t(x)], k))
                set(out, width, x, y);
        }
}

} // extern "C"
