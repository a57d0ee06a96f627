/*
 * Measures how far strokes lean from the step directions of traced contours, and shears binary or
 * grey images by an angle. Measurements run through measure, which blanks the frame of the
 * caller's image, has contour fill a temporary table, and derives the angle from long stroke edges
 * or from the direction counts of all contours. The shears share makeShear for the geometry and
 * sourceColumn for the lookup, so they place pixels alike. Sheared images are newly allocated and
 * pass to the caller.
 */
#include "regions/slant/SlantNormalize.h"

#include "glyphread/Memory.h"
#include "regions/slant/BitImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// contour writes record k before it tests k, and stops at index 798 or 799, so its table must hold
// 800 records. Change this together with the limits 797 and 798 there.
constexpr int kContours = 800;
constexpr int kStatusSlant = 0x1000;
constexpr int kStatusSize = 0x1002;
constexpr int kStatusTrace = 0xFFFF;
constexpr int kNoMemory = 49;
constexpr int kBadMode = 50;
constexpr int kBadCount = 66;
constexpr int kImageMemory = 33;
constexpr int kDegenerate = 34;
constexpr int kFirstGrowth = 256;

// Steps by chain code with y growing downward: 0 right, 2 down, 4 left, 6 up, odd codes between.
// Codes d and d + 4 are opposite.
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

double pi() {
    return 4.0 * std::atan(1.0);
}

// Folds a code difference into -4..3, so that passing between 7 and 0 counts as one step: 0 - 7
// becomes 1. A half turn is -4 from either sign.
int turning(int diff) {
    if (diff <= -5) return diff + 8;
    if (diff > 3) return diff - 8;
    return diff;
}

// Each pointer is stored as soon as its reallocation succeeds and allocated rises after all three,
// so a failure halfway leaves a record that can still be released. Point 257 takes the size from
// 256 to 512, capacity permitting.
bool growContour(SLANT_CONTOUR& c, int need) {
    if (need <= c.allocated) return true;
    if (need > c.capacity) return false;
    int n = std::min(c.capacity, std::max(need, std::max(kFirstGrowth, c.allocated * 2)));
    auto* x = static_cast<uint32_t*>(GR_REALLOC(c.x, size_t(n) * sizeof(uint32_t)));
    if (x) c.x = x;
    auto* y = x ? static_cast<uint32_t*>(GR_REALLOC(c.y, size_t(n) * sizeof(uint32_t))) : nullptr;
    if (y) c.y = y;
    auto* code = y ? static_cast<uint16_t*>(GR_REALLOC(c.code, size_t(n) * sizeof(uint16_t))) : nullptr;
    if (code) c.code = code;
    if (!code) return false;
    c.allocated = n;
    return true;
}

// The shear of one angle: clamped angle, tangent, new width, and whether it is the copy case.
struct Shear {
    double angle;
    double t;
    int width;
    bool copy;
};

// The new width adds the sideways travel over the full height: height 100, width 50 and 42 degrees
// give 90.04 + 50.5, so 140 columns.
int makeShear(double angle, int width, int height, Shear* s) {
    angle = std::clamp(angle, -42.0, 42.0);
    const double rad = angle * pi() / 180.0;
    const double c = std::cos(rad);
    if (std::fabs(c) < 1e-4) return kDegenerate;
    s->angle = angle;
    s->t = std::sin(rad) / c;
    s->copy = std::fabs(angle) <= 1e-4;
    s->width = s->copy ? width : int(height * std::fabs(s->t) + width + 0.5);
    return 0;
}

// Source column of output pixel (j, i), truncated toward zero.
int sourceColumn(const Shear& s, int j, int i, int height) {
    // A row moves right by i * |t| for a negative angle and by (height - i) * t for a positive
    // one. With t = 0.5 and height 40, row 0 shows source column 0 at j = 20. Values between -1
    // and 0 truncate to column 0 and count as inside.
    double sx = j + i * s.t - (s.angle > 0 ? height * s.t : 0.0);
    return int(sx);
}

// The slant of the strokes that run down the image: every stretch of a contour that only moves down
// (codes 1, 2, 3) or only up (5, 6, 7) is a stroke edge whose slope is its diagonal steps over its
// length. Edges of at least minRun points vote for their angle with their length; the angle is the
// slope of the edges within 3 degrees of the best-supported degree. The all-contour ratio counts
// every diagonal step of sweeps, curves and flat strokes in the denominator, which a shear does not
// move, so it reads short of steep slants and away from zero on upright words with many sweeps.
// false when no edge is long enough.
bool dominantStrokeSlant(int count, const SLANT_CONTOUR* table, int minRun, double* angle) {
    struct Run {
        int length;
        int slope; // diagonal steps to the right going down minus those to the left
    };
    std::vector<Run> runs;
    // Code 5 is step 1 reversed and 7 is step 3 reversed, so slopeOf works modulo 4, while sideOf
    // keeps downward and upward edges apart.
    auto sideOf = [](uint16_t code) { return code > 7 || code == 0 || code == 4 ? 0 : code < 4 ? 1 : -1; };
    auto slopeOf = [](uint16_t code) { return code % 4 == 1 ? 1 : code % 4 == 3 ? -1 : 0; };
    for (int i = 0; i < count; ++i) {
        const SLANT_CONTOUR& c = table[i];
        if (c.count < 8 || c.kind == 3) continue;
        // Start after a step that belongs to no edge, so that an edge is not cut where the contour
        // closes; a contour made only of edge steps cannot close and does not occur.
        int start = -1;
        for (int p = 0; p < c.count && start < 0; ++p)
            if (sideOf(c.code[p]) == 0) start = p;
        if (start < 0) continue;
        int side = 0, length = 0, slope = 0;
        auto close = [&] {
            if (side != 0 && length >= minRun) runs.push_back({length, slope});
            side = length = slope = 0;
        };
        // The round ends on the start step itself, whose side 0 closes the last edge. A direct
        // flip from down to up closes one too.
        for (int k = 1; k <= c.count; ++k) {
            const uint16_t code = c.code[(start + k) % c.count];
            const int s = sideOf(code);
            if (s != side) close();
            if (s == 0) continue;
            side = s;
            ++length;
            slope += slopeOf(code);
        }
        close();
    }
    if (runs.empty()) return false;
    // An edge of n points with k diagonal steps has a slope anywhere in (k - 1/2, k + 1/2) / n: it
    // spreads its length over the degrees of that interval, so that short edges do not pile up on
    // the few angles they can express.
    const double degrees = 180.0 / pi();
    // Ten points with slope 2 span atan(0.15) to atan(0.25), 8.53 to 14.04 degrees, so their 10
    // votes are shared among bins 53 to 59.
    auto interval = [&](const Run& r, double* lo, double* hi) {
        *lo = std::atan((r.slope - 0.5) / r.length) * degrees;
        *hi = std::atan((r.slope + 0.5) / r.length) * degrees;
    };
    double votes[90] = {}; // degree b covers [b - 45, b - 44)
    for (const Run& r : runs) {
        double lo = 0, hi = 0;
        interval(r, &lo, &hi);
        // Bin numbers are clamped but the overlap uses the true interval, so the share of an edge
        // beyond 45 degrees is dropped instead of piling up in an end bin.
        for (int b = std::max(0, int(std::floor(lo)) + 45); b <= std::min(89, int(std::floor(hi)) + 45);
             ++b) {
            const double overlap = std::min(hi, b - 44.0) - std::max(lo, b - 45.0);
            if (overlap > 0) votes[b] += r.length * overlap / (hi - lo);
        }
    }
    int best = 0;
    double bestVotes = -1;
    // Three neighbouring degrees are judged together, so support split by a bin border still
    // counts. A tie keeps the lower degree.
    for (int b = 0; b < 90; ++b) {
        double v = 0;
        for (int k = std::max(0, b - 1); k <= std::min(89, b + 1); ++k)
            v += votes[k];
        if (v > bestVotes) bestVotes = v, best = b;
    }
    const double peak = best - 44.5;
    long long length = 0, slope = 0;
    // Summing before the division weights edges by length: 30 and 10 points with slopes 6 and 1
    // give atan(7 / 40), 9.9 degrees.
    for (const Run& r : runs) {
        double lo = 0, hi = 0;
        interval(r, &lo, &hi);
        if (hi >= peak - 3.0 && lo <= peak + 3.0) length += r.length, slope += r.slope;
    }
    *angle = length > 0 ? std::atan(double(slope) / double(length)) * degrees : peak;
    return true;
}

int measure(uint8_t* image, int width, int stride, int height, int capacity, double* angle, int minRun = 0) {
    // width serves this check alone. Blanking and tracing cover the whole stride, so black padding
    // bits would be measured as ink.
    if (width <= 0 || stride < width || height <= 0) return kStatusSize;
    if (stride % 8 != 0) return kStatusSlant;
    const int bpr = stride / 8;
    // This changes the caller's image for good; Slant_normalization then shears the blanked
    // version.
    for (int y = 0; y < height; ++y) {
        EFD_bit_off(image, 0, y, bpr, height);
        EFD_bit_off(image, stride - 1, y, bpr, height);
    }
    for (int x = 0; x < stride; ++x) {
        EFD_bit_off(image, x, 0, bpr, height);
        EFD_bit_off(image, x, height - 1, bpr, height);
    }
    SLANT_CONTOUR* table = nullptr;
    if (int r = AllocFree_contour(0, kContours, capacity, &table)) return r | kStatusSlant;
    int count = 0;
    // A -1 becomes 0xFFFF and 49 becomes 0x1031. When contour gives up on too many contours it
    // returns 0 with count 0, which leaves the histogram empty and the angle 0.
    int r = contour(image, stride, height, &count, capacity, table);
    int32_t histogram[4] = {0, 0, 0, 0};
    if (r == 0)
        r = Count_directional_code(1, count, table, 8, histogram);
    else
        r = r == -1 ? kStatusTrace : r | kStatusSlant;
    if (r == kBadCount) r |= kStatusSlant;
    if (r == 0 && (minRun <= 0 || !dominantStrokeSlant(count, table, minRun, angle)))
        Slant_calculation(histogram, angle);
    AllocFree_contour(1, 0, 0, &table);
    return r;
}

} // namespace

GR_BEGIN_C

int AllocFree_contour(int mode, int count, int capacity, SLANT_CONTOUR** table) {
    // Mode 0 overwrites *table without releasing it, so a filled table must go through mode 1
    // first.
    if (!table) return kBadMode;
    auto release = [&] {
        SLANT_CONTOUR* t = *table;
        if (!t) return;
        const size_t n = GR_MSIZE(t) / sizeof(SLANT_CONTOUR);
        for (size_t i = 0; i < n; ++i) {
            GR_FREE(t[i].x);
            GR_FREE(t[i].y);
            GR_FREE(t[i].code);
        }
        GR_FREE(t);
        *table = nullptr;
    };
    if (mode == 1) {
        release();
        return 0;
    }
    if (mode != 0) {
        release();
        return kBadMode;
    }
    *table = nullptr;
    if (count <= 0 || capacity <= 0) return kNoMemory;
    auto* t = static_cast<SLANT_CONTOUR*>(GR_CALLOC(size_t(count), sizeof(SLANT_CONTOUR)));
    if (!t) return kNoMemory;
    *table = t;
    for (int i = 0; i < count; ++i) {
        t[i].capacity = capacity;
        // growContour raises the 16 to 256 if the capacity allows, so 800 records take about 2 MB
        // at 10 bytes a point.
        if (!growContour(t[i], std::min(capacity, 16))) {
            release();
            return kNoMemory;
        }
    }
    return 0;
}

int contour(const uint8_t* image, int stride, int height, int* count, int capacity, SLANT_CONTOUR* table) {
    if (count) *count = 0;
    if (!image || !table || !count || stride <= 0 || stride % 8 != 0 || height <= 0) return -1;
    const int bpr = stride / 8;
    auto* visited = static_cast<uint8_t*>(GR_CALLOC(size_t(stride) * size_t(height), 1));
    if (!visited) return kNoMemory;
    auto isBlack = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < stride && y < height && EFD_bit_check(image, x, y, bpr, height);
    };
    auto fail = [&](int r) {
        GR_FREE(visited);
        return r;
    };
    int k = 0;
    for (int sy = 0; sy < height; ++sy)
        for (int sx = 0; sx < stride; ++sx) {
            // A start is an untraced black pixel with white on its left. That rules out the inside
            // of solid areas, yet lets the right rim of a hole start a contour of its own.
            if (!isBlack(sx, sy) || visited[size_t(sy) * stride + sx] || isBlack(sx - 1, sy)) continue;
            SLANT_CONTOUR& c = table[k];
            c.count = 0;
            visited[size_t(sy) * stride + sx] = 1;
            constexpr int kFirst[8] = {5, 6, 7, 0, 1, 2, 3, 4};
            int d = -1;
            for (int dir : kFirst)
                if (isBlack(sx + kDx[dir], sy + kDy[dir])) {
                    d = dir;
                    break;
                }
            if (d < 0) {
                if (!growContour(c, 1)) return fail(capacity < 1 ? -1 : kNoMemory);
                c.x[0] = uint32_t(sx);
                c.y[0] = uint32_t(sy);
                c.code[0] = 0xFFFF;
                c.count = 1;
                c.kind = 3;
            } else {
                // The neighbour is stored first and the start pixel last, on return to it, so the
                // points form a closed ring with one code per step.
                int x = sx + kDx[d], y = sy + kDy[d];
                const int first = d;
                int sum = 0;
                auto append = [&](int px, int py, int dir) {
                    if (c.count + 1 > c.capacity) return -1;
                    if (!growContour(c, c.count + 1)) return kNoMemory;
                    c.x[c.count] = uint32_t(px);
                    c.y[c.count] = uint32_t(py);
                    c.code[c.count] = uint16_t(dir);
                    ++c.count;
                    visited[size_t(py) * stride + px] = 1;
                    return 0;
                };
                if (int r = append(x, y, d)) return fail(r);
                c.kind = 1;
                while (x != sx || y != sy) {
                    int next = -1;
                    // The pixel just left lies at d + 4. The search begins one place clockwise of
                    // it and tries it last: for d = 0 the order is 5, 6, 7, 0, 1, 2, 3, 4, so the
                    // walk turns back when no other neighbour is black.
                    for (int i = 5; i <= 12; ++i) {
                        int dir = (d + i) % 8;
                        if (isBlack(x + kDx[dir], y + kDy[dir])) {
                            next = dir;
                            break;
                        }
                    }
                    if (next < 0) break; // cannot happen: the pixel we came from is black
                    x += kDx[next];
                    y += kDy[next];
                    if (int r = append(x, y, next)) return fail(r);
                    sum += turning(d - next);
                    d = next;
                }
                // The turn into the first step closes the ring. A solid 2 by 2 square makes four
                // turns of -2 and sums to -8; the rim of a hole runs the other way, to +8.
                sum += turning(d - first);
                if (sum == 8) c.kind = 2;
            }
            // Too many contours drop the whole result without an error.
            if ((c.kind == 2 && k > 797) || (c.kind != 2 && k > 798)) {
                *count = 0;
                return fail(0);
            }
            ++k;
        }
    *count = k;
    return fail(0);
}

// Adds to the histogram without clearing it, so the caller zeroes it first: 4 entries for mode 1,
// 8 for mode 2. Skipping one-point contours keeps the code 0xFFFF out of the counts.
int Count_directional_code(int mode, int count, const SLANT_CONTOUR* table, int minPoints,
                           int32_t* histogram) {
    if (minPoints < 1) return kBadCount;
    if (!table || !histogram) return count > 0 ? kBadCount : 0;
    for (int i = 0; i < count; ++i) {
        const SLANT_CONTOUR& c = table[i];
        if (c.count <= 1 || c.count < minPoints) continue;
        if (mode != 1 && mode != 2) return kBadCount;
        for (int p = 0; p < c.count; ++p) {
            if (mode == 1) {
                ++histogram[c.code[p] % 4];
            } else {
                if (c.code[p] > 7 || c.code[(p + minPoints) % c.count] > 7) return kBadCount;
                ++histogram[c.code[p]];
            }
        }
    }
    return 0;
}

// Flat steps, h[0], stay out of the ratio. Counts 20, 70, 10 for h[1] to h[3] give atan(100 / 10)
// = 84.3 degrees, so 5.7. With 20 and 10 swapped, theta is -84.3 + 180 = 95.7 and the result -5.7.
// Equal diagonals mean upright and would divide by zero.
int Slant_calculation(const int32_t h[4], double* angle) {
    *angle = 0.0;
    const double n1 = h[1], n2 = h[2], n3 = h[3];
    if (h[0] + h[1] + h[2] + h[3] == 0 || h[1] == h[3]) return 0;
    double theta = std::atan((n1 + n2 + n3) / (n1 - n3));
    if (theta < 0) theta += pi();
    *angle = 90.0 - theta * 180.0 / pi();
    return 0;
}

int Slant_degree(uint8_t* image, int width, int stride, int height, double* angle) {
    if (angle) *angle = 0.0;
    if (!image || !angle) return kStatusSize;
    // The longest contour allowed is a third of the pixels or, for flat images, twice width plus
    // height: 64 by 6 gives 140 over 128. The 64-bit sum lets an oversized image be refused
    // instead of wrapping.
    const int64_t area = int64_t(stride) * height / 3;
    const int64_t capacity = std::max<int64_t>(2 * int64_t(stride) + 2 * int64_t(height), area);
    if (capacity > INT32_MAX) return kStatusSize;
    return measure(image, width, stride, height, int(capacity), angle);
}

int Slant_degree_strokes(uint8_t* image, int width, int stride, int height, int minRun, double* angle) {
    if (angle) *angle = 0.0;
    if (!image || !angle) return kStatusSize;
    const int64_t area = int64_t(stride) * height / 3;
    const int64_t capacity = std::max<int64_t>(2 * int64_t(stride) + 2 * int64_t(height), area);
    if (capacity > INT32_MAX) return kStatusSize;
    // The floor of 2 also keeps minRun above 0, which measure would take as a request for the
    // plain ratio.
    return measure(image, width, stride, height, int(capacity), angle, std::max(minRun, 2));
}

int Slant_normalization(uint8_t* image, int width, int stride, int height, uint8_t** out, int* outWidth,
                        int* outStride, int* outHeight) {
    if (out) *out = nullptr;
    if (outWidth) *outWidth = 0;
    if (outStride) *outStride = 0;
    if (outHeight) *outHeight = 0;
    if (!image || !out || !outWidth || !outStride || !outHeight) return kStatusSize;
    const int64_t capacity = int64_t(stride) * height / 2;
    if (capacity > INT32_MAX) return kStatusSize;
    double angle = 0.0;
    if (int r = measure(image, width, stride, height, int(std::max<int64_t>(capacity, 1)), &angle)) return r;
    if (int r = Normalize_pattern(image, width, stride, height, out, outWidth, angle, outStride, outHeight)) {
        if (*out) GR_FREE(*out);
        *out = nullptr;
        *outWidth = *outStride = *outHeight = 0;
        return r | kStatusSlant;
    }
    return 0;
}

int Normalize_pattern(const uint8_t* image, int width, int stride, int height, uint8_t** out, int* outWidth,
                      double angle, int* outStride, int* outHeight) {
    *out = nullptr;
    *outWidth = *outStride = *outHeight = 0;
    Shear s;
    if (int r = makeShear(angle, width, height, &s)) return r;
    // A width of 140 becomes a stride of 144 bits. A copy keeps the source stride, so that whole
    // rows match in the memcpy.
    const int newStride = s.copy ? stride : (s.width + 7) / 8 * 8;
    const int bpr = newStride / 8, srcBpr = stride / 8;
    auto* dst = static_cast<uint8_t*>(GR_CALLOC(size_t(bpr) * size_t(height), 1));
    if (!dst) return kImageMemory;
    if (s.copy) {
        memcpy(dst, image, size_t(bpr) * size_t(height));
    } else {
        // The last row and column stay white from the calloc. Testing sx against width, not
        // stride, keeps the padding bits of the source out.
        for (int i = 0; i + 1 < height; ++i)
            for (int j = 0; j + 1 < s.width; ++j) {
                int sx = sourceColumn(s, j, i, height);
                if (sx >= 0 && sx < width && EFD_bit_check(image, sx, i, srcBpr, height))
                    EFD_bit_on(dst, j, i, bpr, height);
            }
    }
    *out = dst;
    *outWidth = s.width;
    *outStride = newStride;
    *outHeight = height;
    return 0;
}

int Normalize_pattern_gray(const uint8_t* grey, int width, int height, uint8_t** out, int* outStride,
                           int* outHeight, double angle) {
    *out = nullptr;
    *outStride = *outHeight = 0;
    Shear s;
    if (int r = makeShear(angle, width, height, &s)) return r;
    const int row = (s.width + 31) / 32 * 32;
    auto* dst = static_cast<uint8_t*>(GR_CALLOC(size_t(row) * size_t(height), 1));
    if (!dst) return kImageMemory;
    for (int i = 0; i < height; ++i) {
        uint8_t* d = dst + size_t(i) * row;
        const uint8_t* src = grey + size_t(i) * width;
        if (s.copy) {
            memcpy(d, src, size_t(width));
            // A copied row repeats its last pixel into the padding, so width must be at least 1;
            // sheared rows get 255 there.
            memset(d + width, src[width - 1], size_t(row - width));
            continue;
        }
        for (int j = 0; j < row; ++j) {
            int sx = sourceColumn(s, j, i, height);
            d[j] = sx >= 0 && sx < width ? src[sx] : 255;
        }
    }
    *out = dst;
    *outStride = row;
    *outHeight = height;
    return 0;
}

int Slant_normalization_gray(const uint8_t* grey, int width, int height, uint8_t** out, int* outWidth,
                             int* outHeight, double angle) {
    *out = nullptr;
    *outWidth = *outHeight = 0;
    Shear s;
    if (int r = makeShear(angle, width, height, &s)) return r;
    // Rows are exactly s.width bytes, without padding. Places with no source pixel keep 0, where
    // Normalize_pattern_gray writes 255.
    auto* dst = static_cast<uint8_t*>(GR_CALLOC(size_t(s.width) * size_t(height), 1));
    if (!dst) return kImageMemory;
    if (s.copy) {
        memcpy(dst, grey, size_t(width) * size_t(height));
    } else {
        for (int i = 0; i + 1 < height; ++i)
            for (int j = 0; j + 1 < s.width; ++j) {
                int sx = sourceColumn(s, j, i, height);
                if (sx >= 0 && sx < width) dst[size_t(i) * s.width + j] = grey[size_t(i) * width + sx];
            }
    }
    *out = dst;
    *outWidth = s.width;
    *outHeight = height;
    return 0;
}

GR_END_C
