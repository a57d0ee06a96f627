/*
 * Supplies the steps that turn a grey plane into cleaned, labelled bits: median smoothing, Sobel
 * variants, Otsu thresholds, packing to bits, labelling, a stroke-width estimate and the removal
 * of specks and long lines. Grey and edge images hold one byte per pixel; bit images pack eight
 * pixels to a byte, leftmost in the top bit, with rows padded to whole bytes. Functions that
 * create an image or table allocate it and leave it to the caller to free. The row-wise forms
 * write into a caller's buffer instead and split the rows by index and count, so that several
 * threads can fill one image.
 */
#include "colour/textimage/TextImageBlocks.h"

#include "glyphread/Memory.h"
#include "lineexe/Nest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Entry k rounds sqrt(256 k) down unless it lies within 0.1 of the next integer.
struct SqrtTable {
    // Entry 14 is 59, since 16 * sqrt(14) is 59.87, but entry 15 is 62, since 61.97 lies within
    // 0.1 of it.
    int32_t v[256];
    SqrtTable() {
        for (int k = 0; k < 256; ++k)
            v[k] = static_cast<int32_t>(std::floor(16.0 * std::sqrt(double(k)) + 0.1));
        v[255] = 255;
    }
};
const SqrtTable kTable;

// Neighbourhood sums of the 3 x 3 window around an inner pixel.
struct Sums {
    // Sums weighted 1-2-1: L, Mc and R over the left, middle and right columns, T, Mr and B over
    // the upper, middle and lower rows. The gradient needs only the outer ones; the middle ones
    // tell suppress where the centre lies on the step. Neighbours are read unchecked, so x and y
    // must be at least one pixel inside the image.
    int L, Mc, R, T, Mr, B;
    Sums(const uint8_t* g, int w, int x, int y) {
        const uint8_t* a = g + size_t(y - 1) * w;
        const uint8_t* m = a + w;
        const uint8_t* b = m + w;
        L = a[x - 1] + 2 * m[x - 1] + b[x - 1];
        Mc = a[x] + 2 * m[x] + b[x];
        R = a[x + 1] + 2 * m[x + 1] + b[x + 1];
        T = a[x - 1] + 2 * a[x] + a[x + 1];
        Mr = m[x - 1] + 2 * m[x] + m[x + 1];
        B = b[x - 1] + 2 * b[x] + b[x + 1];
    }
    int gx() const { return R - L; }
    int gy() const { return B - T; }
};

// Keeps a direction's response only on the darker side of the step: factors a/den and b/den.
int suppress(int G, int d, int a, int b, int den) {
    // G is the change from left to right or top to bottom, d the part of it reached at the centre.
    // A rising step is dropped once the centre has passed b/den of it, a falling one until the
    // centre has dropped by a/den, so pixels near the bright end give 0. With 15, 85 and 100, G =
    // 200 is kept for d up to 170 and G = -200 for d of -30 or less. The result is a magnitude,
    // never negative.
    if (G >= 0) return den * d > b * G ? 0 : G;
    return (d <= 0 && den * -d >= a * -G) ? -G : 0;
}

int clamp255(int v) {
    return v > 255 ? 255 : v;
}

enum class Op { S, S2, Euclid, ShrinkEuclid, S4 };

int edgeValue(Op op, const Sums& s) {
    const int gx = s.gx(), gy = s.gy();
    switch (op) {
    case Op::S: {
        const int v = std::abs(gx) + std::abs(gy);
        // Adds half again: 100 becomes 150, and 170 or more ends at 255.
        return clamp255(v + (v >> 1));
    }
    case Op::S2: {
        const int v = suppress(gx, s.Mc - s.L, 40, 224, 256) + suppress(gy, s.Mr - s.T, 40, 224, 256);
        return clamp255(v + (v >> 1));
    }
    case Op::Euclid: {
        const int q = gx * gx + gy * gy;
        // Small sums take the true root, cut to an integer; from 1024 on the coarser table stands
        // in for it. gx = 48 and gy = 36 give q = 3600, index 14 and the value 59, where the root
        // is 60. The index stays at or below 254, as q above 65024 returns 255 directly.
        if (q <= 1023) return static_cast<int>(std::sqrt(double(q)));
        if (q <= 65024) return kTable.v[(q + 128) >> 8];
        return 255;
    }
    case Op::ShrinkEuclid: {
        const double hx = suppress(gx, s.Mc - s.L, 15, 85, 100);
        const double hy = suppress(gy, s.Mr - s.T, 15, 85, 100);
        return clamp255(static_cast<int>(std::sqrt(hx * hx + hy * hy)));
    }
    case Op::S4:
        // Measures how unequal the two directions are: |gx| = 40 and |gy| = 10 give 240, equal
        // magnitudes give 0.
        return clamp255(8 * std::abs(std::abs(gx) - std::abs(gy)));
    }
    return 0;
}

void edgeRows(Op op, const uint8_t* g, int w, int h, uint8_t* edge, int index, int count) {
    if (w < 3 || h < 3 || count < 1) return;
    for (int y = 1; y <= h - 2; ++y) {
        // With count 3, index 0 takes rows 3, 6 and so on, index 1 rows 2, 5 and index 2 rows 1,
        // 4. Indices 0 to count - 1 thus cover the inner rows without overlap, and threads need no
        // lock on the buffer.
        if ((index + y) % count != 0) continue;
        uint8_t* row = edge + size_t(y) * w;
        for (int x = 1; x <= w - 2; ++x)
            row[x] = static_cast<uint8_t>(edgeValue(op, Sums(g, w, x, y)));
    }
}

int edgeImage(Op op, const uint8_t* g, int w, int h, uint8_t** out, uint64_t* zero, size_t extra = 0) {
    if (zero) *zero = 0;
    *out = nullptr;
    const size_t n = size_t(std::max(w, 0)) * size_t(std::max(h, 0)) + extra;
    // The memory must be cleared, because edgeRows never writes the outer ring and leaves images
    // under 3 x 3 untouched. At least one byte is requested, so that an empty image is not taken
    // for a lack of memory.
    auto* edge = static_cast<uint8_t*>(GR_CALLOC(n ? n : 1, 1));
    if (!edge) return 1;
    edgeRows(op, g, w, h, edge, 1, 1);
    *out = edge;
    return 0;
}

// Otsu over a histogram of the given number of samples; the first threshold of maximal variance.
int otsuOfHistogram(const int* hist, int samples, float* p) {
    // p stays unset for an empty histogram; otherwise the caller can go on using the relative
    // frequencies in it.
    if (samples <= 0) return 0;
    float muT = 0.0f;
    for (int i = 0; i < 256; ++i) {
        p[i] = static_cast<float>(hist[i]) / static_cast<float>(samples);
        muT += static_cast<float>(i) * p[i];
    }
    float omega = 0.0f, mu = 0.0f, best = 0.0f;
    int t = 0;
    for (int i = 0; i < 256; ++i) {
        omega += p[i];
        mu += static_cast<float>(i) * p[i];
        // When one class holds next to nothing the denominator vanishes, and the variance counts
        // as 0. A flat image therefore returns 0.
        const float denom = omega * (1.0f - omega);
        const float var = denom < 0.00001f ? 0.0f : (muT * omega - mu) * (muT * omega - mu) / denom;
        // The strict test keeps the first of equal maxima. With half the samples at 10 and half at
        // 200 the variance is 9025 for i from 10 to 199, and t is 10.
        if (var > best) {
            best = var;
            t = i;
        }
    }
    return t;
}

bool bitAt(const uint8_t* bits, int stride, int x, int y) {
    return (bits[size_t(y) * stride + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

} // namespace

extern "C" {

int32_t sobel_sqrt_entry(int k) {
    return k < 0 || k > 255 ? 0 : kTable.v[k];
}

int SmoothingMedian(const uint8_t* g, int w, int h, uint8_t** out) {
    *out = nullptr;
    const size_t n = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    auto* o = static_cast<uint8_t*>(GR_MALLOC(n ? n : 1));
    if (!o) return 1;
    SmoothingMedianRows(g, w, h, o, 0, 1);
    *out = o;
    return 0;
}

void SmoothingMedianRows(const uint8_t* g, int w, int h, uint8_t* o, int index, int count) {
    if (w < 1 || h < 1 || count < 1) return;
    // Border pixels lack a full neighbourhood and are copied. Only index 0 does this, so a
    // threaded pass needs a participant with that index, or the border of o is never written.
    if (index == 0) {
        std::memcpy(o, g, size_t(w));
        if (h > 1) std::memcpy(o + size_t(h - 1) * w, g + size_t(h - 1) * w, size_t(w));
        for (int y = 1; y < h - 1; ++y) {
            const size_t c = size_t(y) * w;
            o[c] = g[c];
            o[c + w - 1] = g[c + w - 1];
        }
    }
    for (int y = 1; y < h - 1; ++y) {
        if ((index + y) % count != 0) continue;
        for (int x = 1; x < w - 1; ++x) {
            const size_t c = size_t(y) * w + x;
            // Median of the pixel and its four direct neighbours: 200 amid 10, 11, 12 and 13
            // becomes 12. o must be a separate buffer, because later pixels still need the
            // unsmoothed values.
            uint8_t v[5] = {g[c], g[c - 1], g[c + 1], g[c - w], g[c + w]};
            std::nth_element(v, v + 2, v + 5);
            o[c] = v[2];
        }
    }
}

int mergeOverlappingLabels(LB* labels, uint16_t* count) {
    if (!*count) return 0;
    auto* merged = static_cast<LB*>(GR_CALLOC(*count, sizeof(LB)));
    if (!merged) return -1;
    uint16_t n = 0;
    const int r = nest2d(labels, *count, merged, &n);
    if (r == 0) {
        // Only the rectangles are copied back; the other fields of labels[i] stay those of the old
        // record at i. After a nonzero code nothing is copied and count keeps its value; -1 stands
        // for a lack of memory.
        for (int i = 0; i < n; ++i) {
            labels[i].xs = merged[i].xs;
            labels[i].ys = merged[i].ys;
            labels[i].xe = merged[i].xe;
            labels[i].ye = merged[i].ye;
        }
        *count = n;
    }
    GR_FREE(merged);
    return r;
}

int labelBinaryImage(const uint8_t* bits, int w, int h, LB** table, uint16_t* count) {
    *table = nullptr;
    *count = 0;
    // The clip corner is inclusive and 16 bits wide, so w and h must be at least 1: a size of 0
    // would wrap to 65535.
    const LB_CLIP clip{0, 0, uint16_t(w - 1), uint16_t(h - 1)};
    int bandCount = 0;
    int* bands = nullptr;
    const int r = GetLabelData(table, count, bits, w, h, (w + 7) / 8, &bandCount, &bands, &clip);
    if (bands) GR_FREE(bands);
    if (r == 0) return 0;
    // Finding no label is not an error: the result is 0 with a null table and count 0, so callers
    // must accept a null table on success. Other codes are passed on after the table has been
    // freed.
    const bool empty = r == LB_NOLABEL && *count == 0;
    if (*table) GR_FREE(*table);
    *table = nullptr;
    *count = 0;
    return empty ? 0 : r;
}

int sobelv_s(const uint8_t* g, int w, int h, uint8_t** out, uint64_t* zero) {
    return edgeImage(Op::S, g, w, h, out, zero);
}
int sobelv_s2(const uint8_t* g, int w, int h, uint8_t** out, uint64_t* zero) {
    return edgeImage(Op::S2, g, w, h, out, zero);
}
int sobelv_Euclid(const uint8_t* g, int w, int h, uint8_t** out, uint64_t* zero) {
    return edgeImage(Op::Euclid, g, w, h, out, zero, 4);
}
int sobelv_Shrink_Euclid(const uint8_t* g, int w, int h, uint8_t** out, uint64_t* zero) {
    return edgeImage(Op::ShrinkEuclid, g, w, h, out, zero);
}
int sobelv_s4(const uint8_t* g, int w, int h, uint8_t** out, uint64_t* zero) {
    return edgeImage(Op::S4, g, w, h, out, zero);
}

int sobelv_s3(const uint8_t* g, int w, int h, uint8_t** out1, uint8_t** out2) {
    *out1 = *out2 = nullptr;
    const size_t n = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    auto* a = static_cast<uint8_t*>(GR_CALLOC(n ? n : 1, 1));
    if (!a) return 1;
    auto* b = static_cast<uint8_t*>(GR_CALLOC(n ? n : 1, 1));
    if (!b) {
        GR_FREE(a);
        return 1;
    }
    if (w >= 3 && h >= 3)
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x) {
                // The first image has the values of sobelv_s, since 1.5 * v cut to an integer
                // equals v + (v >> 1). The second suppresses with 15/85/100 where sobelv_s2 uses
                // 40/224/256, so those two can differ.
                const Sums s(g, w, x, y);
                const size_t c = size_t(y) * w + x;
                a[c] = static_cast<uint8_t>(
                    clamp255(static_cast<int>(1.5 * (std::abs(s.gx()) + std::abs(s.gy())))));
                const int v =
                    suppress(s.gx(), s.Mc - s.L, 15, 85, 100) + suppress(s.gy(), s.Mr - s.T, 15, 85, 100);
                b[c] = static_cast<uint8_t>(clamp255(static_cast<int>(1.5 * v)));
            }
    *out1 = a;
    *out2 = b;
    return 0;
}

// The _Thread forms fill only their share of the inner rows. The outer ring is never written, so
// the caller has to pass a cleared buffer.
int sobelv_s_Thread(const uint8_t* g, int w, int h, uint8_t* edge, int index, int count) {
    edgeRows(Op::S, g, w, h, edge, index, count);
    return 0;
}
int sobelv_s2_Thread(const uint8_t* g, int w, int h, uint8_t* edge, int index, int count) {
    edgeRows(Op::S2, g, w, h, edge, index, count);
    return 0;
}
int sobelv_Euclid_Thread(const uint8_t* g, int w, int h, uint8_t* edge, int index, int count) {
    edgeRows(Op::Euclid, g, w, h, edge, index, count);
    return 0;
}
int sobelv_Shrink_Euclid_Thread(const uint8_t* g, int w, int h, uint8_t* edge, int index, int count) {
    edgeRows(Op::ShrinkEuclid, g, w, h, edge, index, count);
    return 0;
}

EdgeOperator edgeOperatorForFlags(int flags) {
    // The choice must match edgeRowsOperatorForFlags, or the edge image would depend on whether
    // the pass ran on threads.
    const bool a = flags & 0x04, b = flags & 0x08;
    if (a && b) return sobelv_Euclid;
    if (a) return sobelv_Shrink_Euclid;
    if (b) return sobelv_s;
    return sobelv_s2;
}

EdgeRowsOperator edgeRowsOperatorForFlags(int flags) {
    const bool a = flags & 0x04, b = flags & 0x08;
    if (a && b) return sobelv_Euclid_Thread;
    if (a) return sobelv_Shrink_Euclid_Thread;
    if (b) return sobelv_s_Thread;
    return sobelv_s2_Thread;
}

int threshold_otsu(const uint8_t* image, int w, int h, int* out1, int* out2) {
    if (out1 && out2) *out1 = *out2 = 0;
    const size_t n = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    // Large images are sampled: 400 x 300 is 120000 pixels, so one in 250 is read, 480 in all.
    const size_t step = n > 100000 ? 250 : 1;
    int hist[256] = {};
    int samples = 0;
    for (size_t i = 0; i < n; i += step) {
        ++hist[image[i]];
        ++samples;
    }
    float p[256];
    return otsuOfHistogram(hist, samples, p);
}

int threshold_otsu_area_shift14(const uint8_t* g, int stride, int, int x0, int y0, int x1, double ratio,
                                int y1, int* tUp, int* tLow) {
    int hist[256] = {};
    int area = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            ++hist[g[size_t(y) * stride + x]];
            ++area;
        }
    float p[256];
    const int t = otsuOfHistogram(hist, area, p);
    float hiW = 0, hiM = 0, loW = 0, loM = 0;
    for (int i = 0; i < 256; ++i) {
        // The value t itself counts with the upper class. When t is the lowest value present, the
        // lower class is empty and its mean falls back to 0 below.
        if (i >= t) {
            hiW += p[i];
            hiM += static_cast<float>(i) * p[i];
        } else {
            loW += p[i];
            loM += static_cast<float>(i) * p[i];
        }
    }
    const double meanHi = hiW > 0 ? double(hiM / hiW) : 255.0;
    const double meanLo = loW > 0 ? double(loM / loW) : 0.0;
    if (area == 0) {
        // An empty rectangle: no classes to shift toward.
        if (tUp) *tUp = 0;
        if (tLow) *tLow = 0;
        return 0;
    }
    // With T = 100, class means 180 and 60 and a ratio of 0.25, the results are 120 and 90. A
    // ratio of 0 leaves T, 1 gives the class mean.
    if (tUp) *tUp = static_cast<int>(meanHi * ratio + t * (1.0 - ratio));
    if (tLow) *tLow = static_cast<int>(meanLo * ratio + t * (1.0 - ratio));
    return t;
}

int binarize_r(const uint8_t* image, int w, int h, int threshold, uint8_t** out) {
    *out = nullptr;
    const int stride = (std::max(w, 0) + 7) / 8;
    const size_t n = size_t(stride) * size_t(std::max(h, 0));
    // Cleared memory keeps the padding bits at the row ends 0. A pixel equal to the threshold
    // turns black, so a threshold of 0 blackens the whole image.
    auto* bits = static_cast<uint8_t*>(GR_CALLOC(n ? n : 1, 1));
    if (!bits) return 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image[size_t(y) * w + x] >= threshold)
                bits[size_t(y) * stride + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
    *out = bits;
    return 0;
}

float stroke_widthM05(const uint8_t* mask, int cw, int ch, int* noStroke, int* error) {
    *noStroke = 0;
    *error = 0;
    // No run is longer than the longer side, so m + 1 counters are enough.
    const int m = std::max(std::max(cw, ch), 0);
    auto* hist = static_cast<int*>(GR_CALLOC(size_t(m) + 1, sizeof(int)));
    // noStroke stays 0 here, so a caller must test error before it trusts the returned width.
    if (!hist) {
        *error = 1;
        return 0.0f;
    }
    // Rows and then columns feed one histogram, so a black pixel counts in both directions: a
    // solid bar of 3 x 20 adds twenty runs of 3 and three of 20.
    for (int y = 0; y < ch; ++y) {
        int run = 0;
        for (int x = 0; x < cw; ++x) {
            if (mask[size_t(y) * cw + x]) {
                ++run;
            } else if (run) {
                ++hist[run];
                run = 0;
            }
        }
        // A run that reaches the edge has no white pixel to end it and is counted here.
        if (run) ++hist[run];
    }
    for (int x = 0; x < cw; ++x) {
        int run = 0;
        for (int y = 0; y < ch; ++y) {
            if (mask[size_t(y) * cw + x]) {
                ++run;
            } else if (run) {
                ++hist[run];
                run = 0;
            }
        }
        if (run) ++hist[run];
    }
    // Sums over lengths 0..upTo: count and weighted count.
    auto sums = [&](int upTo, long long& count, long long& weighted) {
        count = weighted = 0;
        for (int i = 0; i <= std::min(upTo, m); ++i) {
            count += hist[i];
            weighted += static_cast<long long>(i) * hist[i];
        }
    };
    float result = 0.0f;
    long long c = 0, s = 0;
    sums(m, c, s);
    if (c == 0) {
        *noStroke = 1;
    } else {
        // Trims long runs so that the length of strokes does not swamp their thickness. Eight runs
        // of 3 and two of 20 have the integer mean 6, so u is 12. The runs up to 12 have mean 3,
        // and as 2 * 3 does not exceed 12, a last round over lengths up to 6 returns 3.0. With u
        // above m no run could be cut off, and the plain mean is returned.
        const long long u = 2 * (s / c);
        if (u > m) {
            result = static_cast<float>(s) / static_cast<float>(c);
        } else {
            sums(int(u), c, s);
            if (c == 0) {
                *noStroke = 1;
            } else {
                const long long mean2 = s / c;
                if (2 * mean2 > u) {
                    result = static_cast<float>(s) / static_cast<float>(c);
                } else {
                    sums(int(2 * mean2), c, s);
                    if (c == 0)
                        *noStroke = 1;
                    else
                        result = static_cast<float>(s) / static_cast<float>(c);
                }
            }
        }
    }
    GR_FREE(hist);
    return *noStroke ? 0.0f : result;
}

int rmsmllbl91(const uint8_t* grey, const uint8_t* binary, int w, int h, LB* labels, int count, int sizeLimit,
               int contrastLimit, uint8_t** outBinary, LB** outLabels, uint16_t* outCount, int isolated) {
    const uint8_t* planes[1] = {grey};
    return removeSmallLabels(planes, 1, binary, w, h, labels, count, sizeLimit, contrastLimit, outBinary,
                             outLabels, outCount, isolated, false);
}

int removeSmallLabels(const uint8_t* const* planes, int planeCount, const uint8_t* binary, int w, int h,
                      LB* labels, int count, int sizeLimit, int rangeLimit, uint8_t** outBinary,
                      LB** outLabels, uint16_t* outCount, int isolated, bool keepTinyPixels) {
    *outBinary = nullptr;
    *outLabels = nullptr;
    *outCount = 0;
    const int stride = (std::max(w, 0) + 7) / 8;
    const size_t n = size_t(stride) * size_t(std::max(h, 0));
    auto* bits = static_cast<uint8_t*>(GR_CALLOC(n ? n : 1, 1));
    if (!bits) return 1;
    if (!isolated) {
        if (n) std::memcpy(bits, binary, n);
    } else {
        // Drops black pixels without a black neighbour left, right, above or below; diagonal
        // contact does not count. The test reads binary and writes bits, so one removal does not
        // lead to another.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!bitAt(binary, stride, x, y)) continue;
                const bool touched = (x > 0 && bitAt(binary, stride, x - 1, y)) ||
                                     (x + 1 < w && bitAt(binary, stride, x + 1, y)) ||
                                     (y > 0 && bitAt(binary, stride, x, y - 1)) ||
                                     (y + 1 < h && bitAt(binary, stride, x, y + 1));
                if (touched) bits[size_t(y) * stride + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
            }
    }
    int kept = 0;
    for (int k = 0; k < count; ++k) {
        LB& l = labels[k];
        const int lw = l.xe - l.xs + 1, lh = l.ye - l.ys + 1;
        const int m = std::max(lw, lh);
        bool keep, clear = true;
        // A label of a single pixel is always dropped from the table; keepTinyPixels only decides
        // whether its pixel stays in the image.
        if (m < 2) {
            keep = false;
            clear = !keepTinyPixels;
        } else if (m > sizeLimit) {
            keep = true;
        } else {
            // With limits 20 and 50, a 12 x 8 label with 30 black pixels stays. With 15 it stays
            // only if the values of some plane span more than 50 inside the rectangle, such as 90
            // to 150.
            int black = 0;
            for (int y = l.ys; y <= l.ye; ++y)
                for (int x = l.xs; x <= l.xe; ++x)
                    black += bitAt(binary, stride, x, y);
            keep = black > sizeLimit;
            for (int p = 0; p < planeCount && !keep; ++p) {
                int lo = 255, hi = 0;
                for (int y = l.ys; y <= l.ye; ++y)
                    for (int x = l.xs; x <= l.xe; ++x) {
                        const int v = planes[p][size_t(y) * w + x];
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                keep = hi - lo > rangeLimit;
            }
        }
        // value marks the kept labels for the loop that builds the table, so the caller's records
        // are overwritten.
        l.value = keep ? 1u : 0u;
        if (keep) {
            ++kept;
            continue;
        }
        if (!clear) continue;
        // The whole rectangle is cleared, including pixels of other labels that reach into it.
        for (int y = l.ys; y <= l.ye; ++y)
            for (int x = l.xs; x <= l.xe; ++x)
                bits[size_t(y) * stride + (x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
    }
    // With nothing kept, one zeroed entry is still allocated, so the table is not null and has to
    // be freed even when the count is 0.
    auto* table = static_cast<LB*>(GR_CALLOC(size_t(kept ? kept : 1), sizeof(LB)));
    if (!table) {
        GR_FREE(bits);
        return 1;
    }
    int j = 0;
    for (int k = 0; k < count; ++k) {
        // Kept records close up in their old order and are numbered again from 1.
        if (!labels[k].value) continue;
        table[j] = labels[k];
        table[j].number = static_cast<uint16_t>(j + 1);
        table[j].area = 0;
        table[j].value = 0;
        ++j;
    }
    *outBinary = bits;
    *outLabels = table;
    *outCount = static_cast<uint16_t>(kept);
    return 0;
}

} // extern "C"

// Clears long horizontal and vertical runs in a copy of the image. The length needed is fr times
// the mean thickness of the labels, thickness being a label's shorter side. binary is only read,
// so a run cleared in the row scans still counts in the column scans that cross it.
extern "C" int rmline(const uint8_t* binary, int w, int h, const LB* labels, int count, uint8_t** outBinary,
                      double fl, double fr) {
    *outBinary = nullptr;
    const int stride = (std::max(w, 0) + 7) / 8;
    const size_t n = size_t(stride) * size_t(std::max(h, 0));
    auto* bits = static_cast<uint8_t*>(GR_MALLOC(n ? n : 1));
    const size_t pixels = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    auto* owner = static_cast<uint16_t*>(GR_CALLOC(pixels ? pixels : 1, sizeof(uint16_t)));
    auto* thick = static_cast<int*>(GR_CALLOC(size_t(count > 0 ? count : 1), sizeof(int)));
    if (!bits || !owner || !thick) {
        if (bits) GR_FREE(bits);
        if (owner) GR_FREE(owner);
        if (thick) GR_FREE(thick);
        return 1;
    }
    if (n) std::memcpy(bits, binary, n);
    long long sum = 0, thickCount = 0;
    for (int k = 0; k < count; ++k) {
        thick[k] = std::min(labels[k].xe - labels[k].xs + 1, labels[k].ye - labels[k].ys + 1);
        // Thinner labels do not enter the mean: 5, 15 and 24 give 39 / 2 = 19. If no label reaches
        // 11, the copy is returned unchanged.
        if (thick[k] >= 11) {
            sum += thick[k];
            ++thickCount;
        }
    }
    if (thickCount > 0) {
        const long long mean = sum / thickCount;
        // Each pixel belongs to the thinnest label covering it, the earlier one on a tie.
        for (int k = 0; k < count; ++k) {
            const LB& l = labels[k];
            for (int y = l.ys; y <= l.ye && y < h; ++y)
                for (int x = l.xs; x <= l.xe && x < w; ++x) {
                    uint16_t& o = owner[size_t(y) * w + x];
                    // 0 means no owner, so label k is stored as k + 1, which 16 bits can hold for
                    // up to 65535 labels.
                    if (!o || thick[k] < thick[o - 1]) o = uint16_t(k + 1);
                }
        }
        const int ql = static_cast<int>(fl * double(mean));
        const int len = static_cast<int>(fr * double(mean));
        // Scans one line of a label (count steps from (x, y) by (dx, dy)), clearing long runs.
        auto scan = [&](int k, int x, int y, int dx, int dy, int steps) {
            auto owned = [&](int i) { return owner[size_t(y + i * dy) * w + x + i * dx] == k + 1; };
            auto black = [&](int i) { return bitAt(binary, stride, x + i * dx, y + i * dy); };
            int ownedBlack = 0;
            for (int i = 0; i < steps; ++i)
                ownedBlack += owned(i) && black(i);
            // The line needs len black pixels of its own label in total. A bridged white pixel
            // does not count here, though it does count toward the span that clearRun tests.
            if (ownedBlack < len) return;
            auto clearRun = [&](int first, int last) {
                if (last - first + 1 < len) return;
                for (int i = first; i <= last; ++i)
                    if (owned(i) && black(i)) {
                        const int px = x + i * dx, py = y + i * dy;
                        bits[size_t(py) * stride + (px >> 3)] &= uint8_t(~(0x80 >> (px & 7)));
                    }
            };
            bool inRun = false;
            int first = 0, last = 0, gaps = 0;
            for (int i = 0; i < steps; ++i) {
                const bool o = owned(i), b = o && black(i);
                if (!inRun) {
                    if (b) {
                        inRun = true;
                        first = last = i;
                        gaps = 0;
                    }
                    continue;
                }
                // One white pixel inside a run is bridged; the second ends it, adjacent or not,
                // and so does a pixel of another owner. With len 60, 40 black, 1 white and 25
                // black span 66 and are cleared. Stretches of 30, 20 and 40 split by single white
                // pixels form runs of 51 and 40, and both stay.
                if (!o || (!b && ++gaps == 2)) {
                    clearRun(first, last);
                    inRun = false;
                } else if (b) {
                    last = i;
                }
            }
            if (inRun) clearRun(first, last);
        };
        for (int k = 0; k < count; ++k) {
            const LB& l = labels[k];
            const int lw = l.xe - l.xs + 1, lh = l.ye - l.ys + 1;
            // Only labels whose width plus height exceeds twice ql are scanned. A rectangle
            // reaching past the image is passed over whole, because scan indexes without a bounds
            // check.
            if (lw + lh <= 2 * ql || l.xe >= w || l.ye >= h) continue;
            for (int y = l.ys; y <= l.ye; ++y)
                scan(k, l.xs, y, 1, 0, lw);
            for (int x = l.xs; x <= l.xe; ++x)
                scan(k, x, l.ys, 0, 1, lh);
        }
    }
    GR_FREE(owner);
    GR_FREE(thick);
    *outBinary = bits;
    return 0;
}
