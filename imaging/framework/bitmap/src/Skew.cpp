// Otsu binarisation, record copies and the skew measurement of 1-bit pages.

#include "qv/bitmap/Skew.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The set pixels among the even columns x of [begin, end) of a 1-bit row (the leftmost pixel in the
// high bit).
int evenColumnBits(const uint8_t* row, int begin, int end) {
    if (begin >= end) return 0;
    // Adds up bits in parallel. The mask 0xAA keeps columns 0, 2, 4 and 6, column 0 being the high
    // bit; 0xF0 goes through 0x50 and 0x20 to 2.
    auto bits = [](unsigned v) {
        v = (v & 0xAA) >> 1; // one bit a pair
        v = (v & 0x33) + ((v >> 2) & 0x33);
        return int((v & 0x0F) + (v >> 4));
    };
    const int first = begin >> 3, last = (end - 1) >> 3;
    // head clears the columns before begin and tail those from end on. For begin 3 and end 6 they
    // are 0x1F and 0xFC, which together leave 0x1C, columns 3 to 5.
    const unsigned head = 0xFFu >> (begin & 7), tail = (0xFF00u >> (((end - 1) & 7) + 1)) & 0xFF;
    // A run inside one byte needs both masks at once; handled as two ends, the byte would be
    // counted twice.
    if (first == last) return bits(row[first] & head & tail);
    int n = bits(row[first] & head) + bits(row[last] & tail);
    int k = first + 1;
    for (; k + 8 <= last; k += 8) {
        uint64_t v;
        // memcpy because the address need not be aligned. Byte order doesn't matter, since the
        // multiplication below sums all eight byte counts into the top byte, and their total of at
        // most 32 fits there.
        std::memcpy(&v, row + k, 8);
        v = (v & 0xAAAAAAAAAAAAAAAAull) >> 1;
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        n += int((v * 0x0101010101010101ull) >> 56);
    }
    for (; k < last; ++k)
        n += bits(row[k]);
    return n;
}

inline int lum(int r, int g, int b) {
    // The weights add up to 256, so white stays 255 and the result can index the 256-entry
    // histogram directly.
    return (77 * r + 150 * g + 29 * b) >> 8;
}

// Shared by the binarisers, which differ just in how luminanceAt reads a pixel. Luminance at or
// below the threshold becomes a set bit, so ink is 1.
template <class F>
void toMono(const uint8_t* data, int width, int height, int rowbytes, int threshold, uint8_t* out,
            int outRowbytes, F luminanceAt) {
    if (!data || !out || width < 1 || height < 1) return;
    // Clearing whole rows first lets the loop set bits with OR and leaves the padding bits at 0.
    std::memset(out, 0, static_cast<size_t>(height) * outRowbytes);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = data + static_cast<ptrdiff_t>(y) * rowbytes;
        uint8_t* d = out + static_cast<ptrdiff_t>(y) * outRowbytes;
        for (int x = 0; x < width; ++x)
            if (luminanceAt(s, x) <= threshold) d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
}

// n is passed apart from the range summed. Both calls in abmp_skew sum n - 1 entries, so the
// remaining one counts as a zero.
double variance(const int32_t* p, int last, double n) {
    if (n <= 0) return 0;
    double s1 = 0, s2 = 0;
    for (int i = 0; i <= last; ++i) {
        s1 += p[i];
        s2 += static_cast<double>(p[i]) * p[i];
    }
    return (s2 - s1 * s1 / n) / n;
}

} // namespace

extern "C" int threshold_otsu(const uint8_t* data, int width, int height, int rowbytes, int depth, int bgr) {
    if (!data || width < 1 || height < 1) return 0;
    std::vector<uint64_t> h(256, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = data + static_cast<ptrdiff_t>(y) * rowbytes;
        switch (depth) {
        case 8:
            for (int x = 0; x < width; ++x)
                ++h[s[x]];
            break;
        case 24:
            for (int x = 0; x < width; ++x, s += 3)
                ++h[bgr ? lum(s[2], s[1], s[0]) : lum(s[0], s[1], s[2])];
            break;
        case 32:
            // The first byte of a 32-bit pixel is skipped and bgr is not consulted;
            // simple_RGBToMonoImg2 reads the same three bytes, so threshold and binarisation
            // agree.
            for (int x = 0; x < width; ++x, s += 4)
                ++h[lum(s[1], s[2], s[3])];
            break;
        default:
            return 0;
        }
    }
    const float total = static_cast<float>(width) * static_cast<float>(height);
    float p[256];
    float muT = 0;
    for (int i = 0; i < 256; ++i) {
        p[i] = static_cast<float>(h[i]) / total;
        muT += static_cast<float>(i) * p[i];
    }
    // Otsu's method: omega is the share of pixels up to level k, mu their part of the mean, and v
    // the variance between the two classes. For half the pixels at 50 and half at 200, k = 50
    // scores (62.5 - 25)² / 0.25 = 5625.
    float omega = 0, mu = 0, best = -1;
    int bestK = 0;
    for (int k = 0; k < 256; ++k) {
        omega += p[k];
        mu += static_cast<float>(k) * p[k];
        const float d = omega * (1 - omega);
        // While one class is still empty the divisor is 0, so such a k scores 0.
        const float v = d < 1e-5f ? 0.0f : (muT * omega - mu) * (muT * omega - mu) / d;
        // The strict comparison keeps the lowest of equal levels, 50 in a page of 50 and 200. A
        // page of one level scores 0 throughout and gives threshold 0.
        if (v > best) {
            best = v;
            bestK = k;
        }
    }
    return bestK;
}

extern "C" void simple_GrayToMonoImg(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                                     uint8_t* out, int outRowbytes) {
    toMono(data, width, height, rowbytes, threshold, out, outRowbytes,
           [](const uint8_t* s, int x) { return s[x]; });
}

extern "C" void simple_RGBToMonoImg2_24(const uint8_t* data, int width, int height, int rowbytes,
                                        int threshold, uint8_t* out, int outRowbytes) {
    toMono(data, width, height, rowbytes, threshold, out, outRowbytes,
           [](const uint8_t* s, int x) { return lum(s[3 * x], s[3 * x + 1], s[3 * x + 2]); });
}

extern "C" void simple_RGBToMonoImg(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                                    uint8_t* out, int outRowbytes) {
    simple_RGBToMonoImg2_24(data, width, height, rowbytes, threshold, out, outRowbytes);
}

extern "C" void simple_BGRToMonoImg(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                                    uint8_t* out, int outRowbytes) {
    toMono(data, width, height, rowbytes, threshold, out, outRowbytes,
           [](const uint8_t* s, int x) { return lum(s[3 * x + 2], s[3 * x + 1], s[3 * x]); });
}

extern "C" void simple_RGBToMonoImg2(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                                     uint8_t* out, int outRowbytes) {
    toMono(data, width, height, rowbytes, threshold, out, outRowbytes,
           [](const uint8_t* s, int x) { return lum(s[4 * x + 1], s[4 * x + 2], s[4 * x + 3]); });
}

extern "C" void simple_ARGBToMonoImg(const uint8_t* data, int width, int height, int rowbytes, int threshold,
                                     uint8_t* out, int outRowbytes) {
    simple_RGBToMonoImg2(data, width, height, rowbytes, threshold, out, outRowbytes);
}

namespace {
// bgr matters at depth 24 alone, and a depth other than 24 or 32 is read as one byte a pixel.
int filterWith(int t, const uint8_t* data, int width, int height, int rowbytes, int depth, int bgr,
               uint8_t* out, int outRowbytes) {
    if (depth == 24 && bgr)
        simple_BGRToMonoImg(data, width, height, rowbytes, t, out, outRowbytes);
    else if (depth == 24)
        simple_RGBToMonoImg2_24(data, width, height, rowbytes, t, out, outRowbytes);
    else if (depth == 32)
        simple_RGBToMonoImg2(data, width, height, rowbytes, t, out, outRowbytes);
    else
        simple_GrayToMonoImg(data, width, height, rowbytes, t, out, outRowbytes);
    return 0;
}
} // namespace

extern "C" int filterOtsu(const uint8_t* data, int width, int height, int rowbytes, int depth, int bgr,
                          uint8_t* out, int outRowbytes) {
    const int t = threshold_otsu(data, width, height, rowbytes, depth, bgr);
    return filterWith(t, data, width, height, rowbytes, depth, bgr, out, outRowbytes);
}

extern "C" int filterOtsu2(const uint8_t* data, int width, int height, int rowbytes, int depth, int bgr,
                           uint8_t* out, int outRowbytes) {
    int t = threshold_otsu(data, width, height, rowbytes, depth, bgr);
    // Keeps the threshold within 55 to 225, so a nearly uniform page can't push it to an extreme;
    // a page of one level gets 55 instead of 0.
    if (t < 56)
        t = 55;
    else if (t > 224)
        t = 225;
    return filterWith(t, data, width, height, rowbytes, depth, bgr, out, outRowbytes);
}

// The two records end up pointing at the same pixels. With keep set, fields not assigned here
// retain their values; otherwise they become 0.
extern "C" void pv_copystruct_KELVA2abmp(const KELVAIMG* k, ABITMAP* a, int keep) {
    if (!k || !a) return;
    if (!keep) std::memset(a, 0, sizeof(ABITMAP));
    a->data = k->pData;
    a->depth = static_cast<uint8_t>(k->nDepth);
    a->width = k->nWidth;
    a->height = k->nHeight;
    a->rowbytes = k->nLineBytes;
    // Widened before multiplying so that the size of a large image doesn't overflow 32 bits.
    a->size = static_cast<int64_t>(k->nLineBytes) * k->nHeight;
}

extern "C" void pv_copystruct_abmp2KELVA(const ABITMAP* a, KELVAIMG* k, int dibLayout, int xdpi, int ydpi,
                                         int keep) {
    if (!k || !a) return;
    if (!keep) std::memset(k, 0, sizeof(KELVAIMG));
    k->pData = a->data;
    k->nDepth = a->depth;
    k->nWidth = a->width;
    k->nHeight = a->height;
    k->nLineBytes = a->rowbytes;
    k->nImageSize = a->rowbytes * a->height;
    k->bBGR = dibLayout;
    k->nXReso = xdpi;
    k->nYReso = ydpi;
}

extern "C" void median_filter3(int32_t* v, int count) {
    if (!v || count < 2) return;
    // Each median is stored at the first of its three rows, so the profile moves up by one and the
    // last two entries have no full triple. 5, 1, 9, 2 becomes 5, 2, 0, 0.
    for (int j = 0; j + 2 < count; ++j) {
        // v[j + 1] and v[j + 2] are still the values from before the call.
        const int32_t a = v[j], b = v[j + 1], c = v[j + 2];
        v[j] = std::max(std::min(a, b), std::min(std::max(a, b), c));
    }
    v[count - 2] = 0;
    v[count - 1] = 0;
}

// ---- edge images and slanted projections ----

int make_hist_bmp(CABitmap& out, const CABitmap& in, int pad, int factor) {
    // Factor 8 stores one m_cbit value for every eight pixels, for katamuki_hist_1byte; factor 1
    // keeps the edge bits themselves, for katamuki_hist_1bit.
    if (factor != 8 && factor != 1) return -1;
    if (in.m_depth != 1 || !in.m_data || pad < 0) return -1;
    const int W = in.m_width, H = in.m_height, rb = in.m_rowbytes;
    if (static_cast<int64_t>(H) + 2 * pad > kAbmpMaxSide) return -1;
    if (out.alloc(W, H + 2 * pad, 1, rb) != 0) return -1;
    const int nb = (W + 7) / 8;
    // Keeps stray bits beyond the page width from counting as edges. A width of 13 leaves 5
    // columns in the last byte, hence 0xF8.
    const uint8_t lastMask = (W & 7) ? static_cast<uint8_t>(0xFF << (8 - (W & 7))) : 0xFF;
    for (int y = 0; y < H; ++y) {
        const uint8_t* a = in.row(y);
        const uint8_t* b = y + 1 < H ? in.row(y + 1) : nullptr;
        uint8_t* d = out.row(pad + y);
        for (int k = 0; k < nb; ++k) {
            // A bit is set where a pixel differs from the one below it, so the inside of a solid
            // shape vanishes and its upper and lower borders stay. The last row is compared with
            // blank, which makes any ink there an edge.
            uint8_t v = static_cast<uint8_t>(a[k] ^ (b ? b[k] : 0));
            if (k == nb - 1) v &= lastMask;
            d[k] = factor == 8 ? CABitmap::m_cbit[v] : v;
        }
    }
    return 0;
}

// Projects the edges along lines tilted by angleDeg: a pixel at column x counts for the row
// trunc(x * tan) above it, and just the even columns are sampled. e must come from make_hist_bmp
// with the same pad.
int katamuki_hist_1bit(const CABitmap& e, double angleDeg, int pad, int32_t* profile) {
    const int H = e.m_height - 2 * pad;
    if (H < 1 || !profile) return -1;
    std::fill(profile, profile + H, 0);
    const double t = std::tan(angleDeg * M_PI / 180.0);
    // The columns fall into runs of one shift (a few dozen a row at the angles measured), and each
    // run's set pixels go to one row of the profile at once.
    struct Run {
        int begin, end, shift;
    };
    std::vector<Run> runs;
    // The shift never turns back as x grows, so comparing with the last run is enough. At 1 degree
    // columns 0 to 57 have shift 0 and 58 to 114 shift 1.
    for (int x = 0; x < e.m_width; ++x) {
        const int shift = static_cast<int>(x * t);
        if (runs.empty() || runs.back().shift != shift)
            runs.push_back({x, x + 1, shift});
        else
            runs.back().end = x + 1;
    }
    for (int R = 0; R < e.m_height; ++R) {
        const uint8_t* r = e.row(R);
        for (const Run& run : runs) {
            // The padding rows are scanned as well, and whatever lands outside the page's own H
            // rows is dropped.
            const int row = R - pad - run.shift;
            if (row >= 0 && row < H) profile[row] += evenColumnBits(r, run.begin, run.end);
        }
    }
    return 0;
}

// The coarse counterpart of katamuki_hist_1bit: eight columns share the shift of their first one,
// so a row costs one addition a byte.
int katamuki_hist_1byte(const CABitmap& c, double angleDeg, int pad, int32_t* profile) {
    const int H = c.m_height - 2 * pad;
    if (H < 1 || !profile) return -1;
    const int groups = (c.m_width + 7) / 8;
    const double t = std::tan(angleDeg * M_PI / 180.0);
    std::vector<int> shift(static_cast<size_t>(groups));
    for (int m = 0; m < groups; ++m)
        shift[m] = static_cast<int>(m * 8 * t);
    for (int r = 0; r < H; ++r) {
        int32_t s = 0;
        for (int m = 0; m < groups; ++m) {
            const int row = pad + r + shift[m];
            if (row >= 0 && row < c.m_height) s += c.row(row)[m];
        }
        profile[r] = s;
    }
    return 0;
}

// ---- skew ----

int abmp_skew(const CABitmap& bmp, int dpi, double& angle, int checkDirection, const char*, int range) {
    if (bmp.m_depth != 1 || !bmp.m_data) return -1;
    // A page this small is reported as straight, with success, before any direction check.
    if (bmp.m_width < 25 || bmp.m_height < 25) {
        angle = 0;
        return 0;
    }
    try {
        CABitmap turned;
        const CABitmap* page = &bmp;
        if (checkDirection) {
            ABITMAP rec;
            bmp.getABITMAP(rec);
            const int area[4] = {0, 0, bmp.m_width, bmp.m_height};
            const int dir = mojiretu_no_muki(&rec, area, dpi);
            if (dir == 2) {
                // Vertical text is turned so that its lines run along the rows, the direction the
                // projections measure. turned is declared outside this block because page points
                // to it from here on.
                if (turned.rotate270(bmp) != 0) return -1;
                page = &turned;
            } else if (dir != 1) {
                // An undecided direction (3) or an error goes straight to the caller, with angle
                // untouched.
                return dir;
            }
        }
        const int W = page->m_width, H = page->m_height;
        const int W8 = (W + 7) / 8 * 8;
        // The padding has to hold the largest shift tested. For a width of 2480 and a range of 10
        // degrees it is 438, and the last column shifts by 437.
        const int P = static_cast<int>(std::tan(range * M_PI / 180.0) * W8 + 1);
        CABitmap counts;
        if (make_hist_bmp(counts, *page, P, 8) != 0) return -1;
        std::vector<int32_t> zero(static_cast<size_t>(H));
        katamuki_hist_1byte(counts, 0.0, P, zero.data());
        bool ink = false;
        // The first and last rows are left out, so a solid black page, whose one edge row is the
        // last, counts as empty and gets angle 0.
        for (int r = 1; r <= H - 2; ++r)
            ink |= zero[r] != 0;
        if (H < 3 || !ink) {
            angle = 0;
            return 0;
        }
        // The coarse pass tries 21 angles from -range to +range; with a range of 10 they lie one
        // degree apart.
        const double step = range / 10.0;
        int E = 10;
        double bestScore = -1;
        std::vector<int32_t> prof(static_cast<size_t>(H));
        for (int i = 0; i <= 20; ++i) {
            // Copied, because the median filter works in place. The profile for angle 0 already
            // exists from the ink test.
            if (i == 10)
                prof = zero;
            else
                katamuki_hist_1byte(counts, (i - 10) * step, P, prof.data());
            median_filter3(prof.data(), H);
            // When the tilt matches the text, rows on line edges fill up and rows between them
            // empty, so the profile varies most at the right angle.
            const double score = H == 3 ? 0.0 : variance(prof.data(), H - 4, H - 2);
            if (score > bestScore) {
                bestScore = score;
                E = i;
            }
        }
        counts.Free();
        // Brackets the winner by one step on each side: E = 12 stands for 2 steps and gives 1 to
        // 3. At either end the bracket is a single step, as angles beyond range would shift
        // further than the padding P allows.
        int lower = E - 11, upper = E - 9;
        if (E == 0) {
            lower = -10;
            upper = -9;
        } else if (E == 20) {
            lower = 9;
            upper = 10;
        }
        CABitmap edges;
        if (make_hist_bmp(edges, *page, P, 1) != 0) return -1;
        // The fine profiles are not median-filtered: near the true angle every text line's edge rows
        // collapse into one-row peaks, and a median of three rows would flatten exactly those, making
        // the true angle a local minimum of the score.
        std::vector<std::vector<int32_t>> fine(21, std::vector<int32_t>(static_cast<size_t>(H)));
        for (int J = 0; J <= 20; ++J) {
            // Divides the bracket into 20 parts: 0.1 degree for a range of 10, or 0.05 at the
            // ends.
            const double a = lower * step + J * (upper - lower) * step / 20.0;
            katamuki_hist_1bit(edges, a, P, fine[J].data());
        }
        int bestK = 0;
        bestScore = -1;
        std::vector<int32_t> comb(static_cast<size_t>(H));
        // Neighbouring fine profiles are blended with weights 1/4, 1/2 and 1/4, which steadies the
        // score; 4, 10 and 8 give (6 + 10) >> 1 = 8. K stops at 18 because K + 2 must stay within
        // the 21 profiles.
        for (int K = 0; K <= 18; ++K) {
            for (int r = 0; r < H; ++r)
                comb[r] = (((fine[K][r] + fine[K + 2][r]) >> 1) + fine[K + 1][r]) >> 1;
            const double score = variance(comb.data(), H - 2, H);
            if (score > bestScore) {
                bestScore = score;
                bestK = K;
            }
        }
        // The blend is centred on its middle profile, hence bestK + 1. With range 10, E = 12 and
        // bestK = 9 the angle is 1 + 2 * 10 / 20 = 2 degrees.
        angle = lower * step + (upper - lower) * step * (bestK + 1) / 20.0;
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int abmp_skew(const ABITMAP* bmp, int dpi, double& angle, int checkDirection, const char* name, int range) {
    if (!bmp) return -1;
    CABitmap b;
    b.set(*bmp);
    return abmp_skew(b, dpi, angle, checkDirection, name, range);
}

extern "C" int color_skew_degree(const KELVAIMG* k, double* angle, int) {
    if (!k || !angle || !k->pData || k->nWidth < 1 || k->nHeight < 1) return -1;
    // Rows are padded to 4 bytes, so a width of 33 takes 8.
    const int rb = (k->nWidth + 31) / 32 * 4;
    auto* buf = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(k->nHeight + 4) * rb, 1));
    if (!buf) return -1;
    filterOtsu(k->pData, k->nWidth, k->nHeight, k->nLineBytes, k->nDepth, k->bBGR, buf, rb);
    ABITMAP rec{buf, static_cast<int64_t>(rb) * k->nHeight, 1, 0, k->nWidth, k->nHeight, rb};
    double a = 0;
    const int r = abmp_skew(&rec, k->nXReso, a, 1, nullptr, 10);
    // rec points into buf, so it can be freed only once the measurement is done.
    std::free(buf);
    if (r == 0) {
        *angle = a;
        return 0;
    }
    // An undecided text direction is passed on as 3 with angle 0, while other failures become -1
    // and leave *angle alone.
    if (r == 3) {
        *angle = 0;
        return 3;
    }
    return -1;
}
