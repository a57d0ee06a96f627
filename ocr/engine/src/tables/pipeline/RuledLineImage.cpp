// Per-direction images of the ruled-line candidate stage: the thin-line image from the Niblack
// statistics and the shape of each pixel's window, with short marked gaps along the line closed; and
// the ridge image of the smoothed gradient across the lines, linked along them.
#include "tables/pipeline/HrImageInfo.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace glyphread::tables;

namespace {

// Without a mask every pixel counts as a candidate; with one, any of the low three bits admits it.
// The mask holds one byte per pixel and shares the grey image's row stride.
bool isCandidate(const uint8_t* mask, int32_t stride, int x, int y) {
    return !mask || (mask[ptrdiff_t(y) * stride + x] & 7) != 0;
}

// The map keeps two bits per pixel, four pixels to a byte, and this sets the upper bit of the
// pair. For x = 5 that is byte 1, bit 0x20. lineMapMarked must use the same layout.
void markLineMap(HR_IMAGE_INFO& in, int x, int y) {
    in.lineMap[ptrdiff_t(y) * 2 * in.binLineBytes + x / 4] |= uint8_t(0x80 >> (2 * (x % 4)));
}

bool lineMapMarked(const HR_IMAGE_INFO& in, int x, int y) {
    return (in.lineMap[ptrdiff_t(y) * 2 * in.binLineBytes + x / 4] & (0x80 >> (2 * (x % 4)))) != 0;
}

// Shape flags of the window around (x, y): 1 and 2 for a line-like centre with light parallel lines,
// 4 for a certain thin line, 8 for very dark pixels on the centre line.
int shapeFlags(const HR_IMAGE_INFO& in, int x, int y, int t, int t2, int direction, int lenA, int lenB) {
    // The window reaches h pixels each way and nothing here checks bounds, so the caller must keep
    // (x, y) at least h pixels, and at least one, away from each image border.
    const int n = in.param.nibSize, h = n / 2, s = in.grayLineBytes;
    auto at = [&](int along, int across) {
        // along and across offsets from the pixel
        return direction == 1 ? int(in.grayImage[ptrdiff_t(y + across) * s + x + along])
                              : int(in.grayImage[ptrdiff_t(y + along) * s + x + across]);
    };
    int dark = 0, veryDark = 0, run = 0, cur = 0;
    for (int i = -h; i <= h; ++i) {
        const int v = at(i, 0);
        if (v < t) {
            ++dark;
            run = std::max(run, ++cur);
        } else {
            cur = 0;
        }
        if (v < t2) ++veryDark;
    }
    // One very dark pixel at the centre or right beside it along the line is enough here;
    // otherwise lenA of them are needed across the window.
    const bool dark8 = veryDark >= lenA || at(0, 0) < t2 || at(-1, 0) < t2 || at(1, 0) < t2;
    // A horizontal line needs lenA dark pixels in total, while a vertical one may also pass on an
    // unbroken run of lenB. Pixels that fail can still report flag 8.
    const bool early = direction == 1 ? dark < lenA : (dark < lenA && run < lenB);
    if (early) return dark8 ? 8 : 0;
    int lightMax = 0, lightRun = 0;
    for (int c = -h; c <= h; ++c) {
        if (c == 0) continue;
        // Both counters restart for each parallel line, so lightMax and lightRun are the best
        // values of single lines and may come from different ones.
        int light = 0, r = 0;
        for (int i = -h; i <= h; ++i) {
            if (at(i, c) >= t) {
                ++light;
                lightRun = std::max(lightRun, ++r);
            } else {
                r = 0;
            }
        }
        lightMax = std::max(lightMax, light);
    }
    int f = 0;
    // Flag 1 needs a centre line and one parallel line that each miss the window size by at most
    // one pixel. The caller relaxes its contrast test for it.
    if (dark >= n - 1 && lightMax >= n - 1)
        f = 3;
    else if (dark >= lenA && lightMax >= lenA)
        f = 2;
    if (run >= lenB || dark >= lenA) {
        if (lightRun > lenB || lightMax > lenA) {
            f |= 4;
        } else {
            // Here no light count exceeds its limit. If both fall short, nothing is added; if one
            // just equals its limit, the dark side decides: beyond its own limits it gives a
            // certain line, otherwise only flag 2.
            const bool few = lightMax < lenA && lightRun < lenB;
            if ((run <= lenB && dark <= lenA) || few) {
                if (!few) f |= 2;
            } else {
                f |= 4;
            }
        }
    }
    if (dark8) f |= 8;
    return f;
}

} // namespace

namespace glyphread::tables {

// Walks one row (direction 1) or column from one end to the other and, after a run of at least
// minRun set pixels, fills the following unset pixels that the line map marks. Filled pixels get
// 128, which keeps them apart from the 255 of found pixels. The caller runs it once each way on
// the same line, and the second walk relies on that difference.
void closeGaps(const HR_IMAGE_INFO& in, uint8_t* out, int direction, int fixed, int from, int to, int step,
               int minRun, int fillLen) {
    auto px = [&](int i) -> uint8_t& {
        return direction == 1 ? out[ptrdiff_t(fixed) * in.grayLineBytes + i]
                              : out[ptrdiff_t(i) * in.grayLineBytes + fixed];
    };
    auto marked = [&](int i) {
        return direction == 1 ? lineMapMarked(in, i, fixed) : lineMapMarked(in, fixed, i);
    };
    int run = 0;
    for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
        if (px(i)) {
            ++run;
            continue;
        }
        // Only a long enough run may extend into a gap. A minRun of 0 or less turns the closing
        // off altogether.
        if (run < minRun || minRun <= 0) {
            run = 0;
            continue;
        }
        int k = 0;
        int j = i;
        // The count is tested before each step, so up to fillLen / 2 + 1 pixels are taken: with
        // fillLen 6, k stops at 4. A short run is also held to twice minRun.
        while ((step > 0 ? j <= to : j >= to) && k <= fillLen / 2 && k < 2 * minRun && !px(j) && marked(j)) {
            j += step;
            ++k;
        }
        // A gap that the extension from its other side has already entered is wider than one
        // extension reaches: it stays open, so only gaps of up to fillLen / 2 + 1 pixels close.
        if (k > 0 && (step > 0 ? j <= to : j >= to) && px(j) == 128) k = 0, j = i;
        for (int f = 0; f < k; ++f)
            px(i + f * step) = 128;
        // Filled pixels lengthen the run, so a line can go on across several short gaps. If the
        // fill stopped at another unset pixel, the run restarts, which keeps one run from filling
        // on and on through a wide gap.
        run += k;
        if (step > 0 ? j > to : j < to) break;
        if (px(j))
            ++run;
        else
            run = 0;
        i = j;
    }
}

} // namespace glyphread::tables

extern "C" {

int32_t HrBinarizeNiblackForRuledLine(HR_IMAGE_INFO* info, const VUMOOCR_AREA_SEL* area, int32_t minRun,
                                      int32_t fillLen, int32_t /*ignored*/, const uint8_t* mask,
                                      uint32_t direction, uint8_t** out) {
    if (!info || (direction != 1 && direction != 2) || !info->grayImage || !info->sobelInfo ||
        !info->nibInfo || !info->lineMap || !out)
        return 2;
    HR_IMAGE_INFO& in = *info;
    const size_t size = size_t(in.grayLineBytes) * in.height;
    // A null *out is allocated here and then belongs to the caller. A buffer passed in is cleared
    // and reused, so it must hold grayLineBytes * height bytes.
    if (!*out) {
        *out = static_cast<uint8_t*>(GR_CALLOC(size, 1));
        if (!*out) return 1;
    } else {
        std::memset(*out, 0, size);
    }
    uint8_t* o = *out;
    // The map is rebuilt by each call, so it describes only the direction processed last.
    std::memset(in.lineMap, 0, size_t(2 * in.binLineBytes) * in.height);
    const VUMOOCR_AREA_SEL a = area ? *area : in.area;
    const int n = in.param.nibSize, h = n / 2, s = in.grayLineBytes, dmin = in.param.deltaMin;
    // The limits are fractions of minRun, cut to whole pixels: minRun 15 gives lenA 12 and lenB
    // 10.
    const int lenA = minRun == 0 ? n + 1 : int(0.85 * minRun);
    const int lenB = minRun == 0 ? n + 1 : int(0.7 * minRun);
    // The area is pulled in by half a window so that shapeFlags and the neighbour reads below stay
    // inside the image.
    const int x0 = std::max<int>(a.left, h), x1 = std::min<int>(a.right, in.width - h - 1);
    const int y0 = std::max<int>(a.top, h), y1 = std::min<int>(a.bottom, in.height - h - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!isCandidate(mask, s, x, y)) continue;
            const int g = in.grayImage[ptrdiff_t(y) * s + x];
            const HR_NIB_INFO& nb = in.nibInfo[ptrdiff_t(y) * in.width + x];
            const int t = nb.thr, con = nb.contrast;
            int flag = 1;
            // A pixel brighter than its threshold is kept only as a low-contrast, one-pixel gap
            // between two dark neighbours along the line. With flag 0 it can enter the line map
            // but is never drawn.
            if (g > t) {
                const int p = direction == 1 ? in.grayImage[ptrdiff_t(y) * s + x - 1]
                                             : in.grayImage[ptrdiff_t(y - 1) * s + x];
                const int q = direction == 1 ? in.grayImage[ptrdiff_t(y) * s + x + 1]
                                             : in.grayImage[ptrdiff_t(y + 1) * s + x];
                if (p > t || q > t) continue;
                flag = 0;
                if (con >= dmin) continue;
            }
            // The very-dark limit lies a quarter of the contrast below the threshold: t = 120 with
            // contrast 40 gives 110.
            const int t2 = std::max(t - con / 4, 0);
            const int f = shapeFlags(in, x, y, t, t2, int(direction), lenA, lenB);
            // Flag 1 triples the contrast before the test, so with dmin 30 a contrast of 12 passes
            // for a nearly full line (36) and fails for other shapes.
            if (((f & 1) ? 3 * con : con) < dmin) {
                flag = 0;
                if (f & 2) markLineMap(in, x, y);
            }
            if (g <= t && flag == 0) continue;
            if (f & 4) {
                if (flag == 1) o[ptrdiff_t(y) * s + x] = 255;
            } else if (f & (2 | 8)) {
                markLineMap(in, x, y);
            }
        }
    if (x0 <= x1 && y0 <= y1) {
        if (direction == 1) {
            for (int y = y0; y <= y1; ++y) {
                // The backward walk must come second: it recognises the forward fill by its 128
                // and leaves a gap open when the two would meet inside it.
                closeGaps(in, o, 1, y, x0, x1, 1, minRun, fillLen);
                closeGaps(in, o, 1, y, x1, x0, -1, minRun, fillLen);
            }
        } else {
            for (int x = x0; x <= x1; ++x) {
                closeGaps(in, o, 2, x, y0, y1, 1, minRun, fillLen);
                closeGaps(in, o, 2, x, y1, y0, -1, minRun, fillLen);
            }
        }
    }
    return 0;
}

void HrCannyForRuledLine(const HR_IMAGE_INFO* info, const VUMOOCR_AREA_SEL* area, int32_t /*ignored*/,
                         int32_t smoothLen, const uint8_t* mask, int16_t* gradWork, int32_t* sums,
                         uint8_t* halfEdge, int32_t direction, uint8_t* out) {
    // With a missing buffer or a bad direction the function returns silently and leaves out
    // untouched.
    if (!info || !info->halfSobel || !gradWork || !sums || !halfEdge || !out ||
        (direction != 1 && direction != 2))
        return;
    const HR_IMAGE_INFO& in = *info;
    const int hw = in.halfWidth, hh = in.halfHeight, hs = halfGrayLineBytes(in);
    const VUMOOCR_AREA_SEL a = area ? *area : in.area;
    const int ax0 = a.left / 2, ay0 = a.top / 2, ax1 = (a.right + 1) / 2, ay1 = (a.bottom + 1) / 2;
    // The radius is in half-resolution pixels: smoothLen 20 gives r = 5, a window of 11 such
    // pixels.
    const int r = std::max(smoothLen / 4, 0);
    std::memset(gradWork, 0, sizeof(int16_t) * size_t(hw) * hh);
    const HR_SOBEL* sb = in.halfSobel;
    // Adds the gradient across the line over three neighbours, also across the line, so x or y
    // must stay one pixel inside the border.
    auto G = [&](int x, int y) {
        return direction == 1 ? sb[ptrdiff_t(y) * hw + x].dy + sb[ptrdiff_t(y - 1) * hw + x].dy +
                                    sb[ptrdiff_t(y + 1) * hw + x].dy
                              : sb[ptrdiff_t(y) * hw + x].dx + sb[ptrdiff_t(y) * hw + x - 1].dx +
                                    sb[ptrdiff_t(y) * hw + x + 1].dx;
    };
    // The smoothed range is r + 1 wider than the area, so that pixels on the area's edge get full
    // windows and have smoothed neighbours to compare with. It never starts before 1.
    auto extStart = [&](int v) {
        const int e = v - r - 1;
        return e < 2 ? 1 : e;
    };
    const int ex0 = extStart(ax0), ex1 = std::min(ax1 + r + 1, hw - 2);
    const int ey0 = extStart(ay0), ey1 = std::min(ay1 + r + 1, hh - 2);
    // Smoothing along the line with a running sum: sums[i] holds the sum of the first i values.
    const bool h = direction == 1;
    const int l0 = h ? ey0 : ex0, l1 = h ? ey1 : ex1; // lines
    const int p0 = h ? ex0 : ey0, p1 = h ? ex1 : ey1; // positions along a line
    for (int l = l0; l <= l1; ++l) {
        if (p0 > p1) break;
        sums[0] = 0;
        for (int p = p0; p <= p1; ++p)
            sums[p - p0 + 1] = sums[p - p0] + (h ? G(p, l) : G(l, p));
        for (int p = p0; p <= p1; ++p) {
            int v = h ? G(p, l) : G(l, p);
            // With r = 2, p0 = 1 and p = 5 this is (sums[7] - sums[2]) / 5, the mean of positions
            // 3 to 7. Where the window would pass an end of the range, the unsmoothed value stays.
            if (p - r >= p0 && p + r <= p1) v = (sums[p + r - p0 + 1] - sums[p - r - p0]) / (2 * r + 1);
            gradWork[h ? ptrdiff_t(l) * hw + p : ptrdiff_t(p) * hw + l] = int16_t(v);
        }
    }
    std::memset(halfEdge, 0, size_t(hs) * hh);
    const int rx0 = std::max(ax0, 1), rx1 = std::min(ax1, hw - 2);
    const int ry0 = std::max(ay0, 1), ry1 = std::min(ay1, hh - 2);
    auto cand = [&](int x, int y) {
        // The half-size image may be rounded up, so the full-size position is checked before the
        // mask is read.
        return 2 * x < in.width && 2 * y < in.height && isCandidate(mask, in.grayLineBytes, 2 * x, 2 * y);
    };
    for (int y = ry0; y <= ry1; ++y)
        for (int x = rx0; x <= rx1; ++x) {
            if (!cand(x, y)) continue;
            const int m = gradWork[ptrdiff_t(y) * hw + x];
            const int px = h ? x : x - 1, py = h ? y - 1 : y;
            const int qx = h ? x : x + 1, qy = h ? y + 1 : y;
            const int P = gradWork[ptrdiff_t(py) * hw + px], Q = gradWork[ptrdiff_t(qy) * hw + qx];
            // A ridge must beat both neighbours across the line strictly and reach 11. Its
            // stronger neighbour is marked too if it also reaches 11: for 9, 20, 14 the last two
            // are marked. Rising gradients get 15, falling ones 240.
            if (m >= 11 && m > P && m > Q) {
                halfEdge[ptrdiff_t(y) * hs + x] = 15;
                if (P > Q ? P >= 11 : Q >= 11) {
                    const bool usep = P > Q;
                    halfEdge[ptrdiff_t(usep ? py : qy) * hs + (usep ? px : qx)] = 15;
                }
            } else if (m <= -11 && m < P && m < Q) {
                halfEdge[ptrdiff_t(y) * hs + x] = 240;
                if (P < Q ? P <= -11 : Q <= -11) {
                    const bool usep = P < Q;
                    halfEdge[ptrdiff_t(usep ? py : qy) * hs + (usep ? px : qx)] = 240;
                }
            }
        }
    // Linking along the line, forwards then backwards.
    const int L0 = h ? ry0 : rx0, L1 = h ? ry1 : rx1;
    const int P0 = h ? rx0 : ry0, P1 = h ? rx1 : ry1;
    for (int l = L0; l <= L1; ++l)
        for (int step : {1, -1}) {
            bool linked = false;
            const int from = step > 0 ? P0 : P1, to = step > 0 ? P1 : P0;
            for (int p = from; step > 0 ? p <= to : p >= to; p += step) {
                const int x = h ? p : l, y = h ? l : p;
                uint8_t& e = halfEdge[ptrdiff_t(y) * hs + x];
                if (!cand(x, y)) {
                    linked = false;
                    continue;
                }
                // An existing edge pixel starts or continues a link; an empty one is considered
                // only while linked. So prev below is read only after a step inside the range.
                if (e != 0 || !linked) {
                    linked = e != 0;
                    continue;
                }
                const int prev =
                    h ? gradWork[ptrdiff_t(y) * hw + x - step] : gradWork[ptrdiff_t(y - step) * hw + x];
                const int q = gradWork[ptrdiff_t(y) * hw + x];
                if (prev > 0 && q <= 0) {
                    linked = false;
                    continue;
                }
                // The link goes on only while the gradient keeps its sign and its size stays above
                // 5. From an edge with gradient 14, followed by 8, 6 and 5, it takes 8 and 6 and
                // stops at 5.
                const int rr = (prev > 0 && q > 0) || (prev < 0 && q < 0) ? q : 0;
                if (std::abs(rr) > 5)
                    e = rr <= 0 ? 240 : 15;
                else
                    linked = false;
            }
        }
    // Each half-resolution pixel is repeated over its 2 x 2 block, so out has the layout of the
    // grey image.
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            out[ptrdiff_t(y) * in.grayLineBytes + x] = halfEdge[ptrdiff_t(y / 2) * hs + x / 2];
}

} // extern "C"
