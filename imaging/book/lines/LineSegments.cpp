/*
 * Finds straight line segments in a grey image and returns their end points in image coordinates.
 * LineDetector drives it: the image is smoothed and shrunk, each pixel gets an edge angle and
 * strength, and the strongest unused pixels seed regions of similar angle. Each region is fitted
 * with a rectangle, thinned out or regrown if too sparse, and kept only if its count of aligned
 * pixels is unlikely to arise by chance. The steps share one map of used pixels and one region
 * buffer whose first entry must stay the seed. The rectangle scan runs firstp, then nextp until
 * lastp holds, and the caller deletes the iterator.
 */
#include "LineSegments.h"

#include "Frame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace dewarp {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kThreeHalvesPi = 4.712389f;
constexpr float kPrec = 0.3926991f; // 22.5 degrees
// Chance that a random angle falls within kPrec on either side of a given one: 22.5 / 180 = 0.125.
// LineValidate halves p and prec together to keep this relation.
constexpr float kAlignedP = 0.125f;
constexpr float kMagnitudeThreshold = 5.2262516f; // 2 / sin(22.5 degrees)
constexpr int kBins = 1024;
constexpr float kDensity = 0.7f;
// A rectangle passes when FalseValue exceeds this, that is when the number of tests times the
// chance tail is below 10.
constexpr float kLogEps = -1.0f;
// Keeps width * height at or below 399960001, so pixel indices such as it->y * width + it->x fit
// in an int.
constexpr int kMaxSide = 19999;
constexpr int kFirstRoom = 10000;
constexpr int kTableSize = 100000;
constexpr unsigned char kUsed = 1, kFree = 0;

[[noreturn]] void parameterError(const char* function, int line) {
    throwBook(kParameterError, "parameter error", line, function, "linedetector");
}
// A macro, so that __func__ and __LINE__ name the function whose argument failed rather than a
// helper.
#define ARGS_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) parameterError(__func__, __LINE__);                                                \
    } while (0)

bool validSize(int width, int height) {
    return width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide;
}

// Reciprocals 1 / i of the tail sum, filled once for every detector of the process.
const float* reciprocals() {
    // A function-local static is initialised once even when several threads arrive together. Entry
    // 0 stays 0 and is not a reciprocal.
    static const std::vector<float> table = [] {
        std::vector<float> t(kTableSize, 0.0f);
        for (int i = 1; i < kTableSize; ++i)
            t[size_t(i)] = 1.0f / float(i);
        return t;
    }();
    return table.data();
}

// The tolerance is relative, about 1.2e-5 of the larger value, so two coordinates near 1000 count
// as equal when they are within about 0.012.
bool nearlyEqual(float a, float b) {
    if (a == b) return true;
    float largest = std::max(std::fabs(a), std::fabs(b));
    if (largest < FLT_MIN) largest = FLT_MIN;
    return std::fabs(a - b) / largest <= 100.0f * FLT_EPSILON;
}

float distance(float x1, float y1, float x2, float y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// a - b wrapped into (-pi, pi].
float signedAngleDiff(float a, float b) {
    a -= b;
    while (a <= -kPi)
        a += kTwoPi;
    while (a > kPi)
        a -= kTwoPi;
    return a;
}

bool noAngle(float a) {
    return std::fabs(a - kNoAngle) < 1e-5f;
}

// Mirror index with period twice the size.
int mirrored(int j, int size) {
    // The border pixel is repeated: with size 5, index -1 becomes 9 and then 0, and index 5
    // becomes 4. The modulo also handles images narrower than the kernel.
    const int period = 2 * size;
    j %= period;
    if (j < 0) j += period;
    return j < size ? j : period - 1 - j;
}

// Height of a rectangle side at column x. A vertical side has no single height, so the lower end
// is returned here and the higher one in interHigh; together they cover the whole side.
float interLow(float x, float x1, float y1, float x2, float y2) {
    if (nearlyEqual(x1, x2)) return std::min(y1, y2);
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

float interHigh(float x, float x1, float y1, float x2, float y2) {
    if (nearlyEqual(x1, x2)) return std::max(y1, y2);
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

// Gives up every pixel of the region farther than the radius from the seed until the rectangle is
// dense enough; false below two pixels.
bool reduceRadius(int width, int height, point* region, int& size, const float* magnitudes, float angle,
                  float& rectWidth, lrect* rect, unsigned char* used, float prec, float p) {
    // Pixels per unit of rectangle area. LinePos keeps the width at 1 or more, so a zero length
    // gives infinity, which passes as dense.
    float density = float(size) / (distance(rect->x1, rect->y1, rect->x2, rect->y2) * rect->width);
    if (density >= kDensity) return true;
    const float xc = float(region[0].x), yc = float(region[0].y);
    float radius = std::max(distance(xc, yc, rect->x1, rect->y1), distance(xc, yc, rect->x2, rect->y2));
    while (density < kDensity) {
        // The loop must end: once the radius drops below 1 only the seed can remain, and a single
        // pixel returns false.
        radius *= 0.75f;
        for (int i = 0; i < size; ++i)
            if (distance(xc, yc, float(region[i].x), float(region[i].y)) > radius) {
                // Freed pixels can join or seed a later region.
                used[size_t(region[i].y) * width + region[i].x] = kFree;
                // The last pixel fills the gap, and stepping i back makes the loop test it as
                // well. The seed has distance 0, so it is not removed and region[0] stays valid.
                region[i] = region[size - 1];
                --size;
                --i;
            }
        if (size < 2) return false;
        // The rectangle has to be refitted to the remaining pixels before the density is measured
        // again.
        LinePos(magnitudes, width, height, region, size, angle, rect, prec, p, rectWidth);
        density = float(size) / (distance(rect->x1, rect->y1, rect->x2, rect->y2) * rect->width);
    }
    return true;
}

} // namespace

void FreeLines(lines* set) {
    if (set == nullptr) return;
    delete[] set->pSeg;
    delete set;
}

// Natural logarithm of the gamma function, so lgg(n + 1) is ln(n!); lgg(5) is about ln 24 = 3.178.
// Two approximations are used, split at 15, and working with logarithms avoids the overflow of
// large factorials.
float lgg(float x) {
    if (x > 15.0f)
        return 0.918938533204673f + (x - 0.5f) * std::log(x) - x +
               0.5f * x * std::log(x * std::sinh(1.0f / x) + 1.0f / (810.0f * std::pow(x, 6.0f)));
    static const float q[7] = {75122.6331530f, 80916.6278952f, 36308.2951477f, 8687.24529705f,
                               1168.92649479f, 83.8676043424f, 2.50662827511f};
    float a = (x + 0.5f) * std::log(x + 5.5f) - (x + 5.5f);
    float b = 0.0f;
    for (int n = 0; n < 7; ++n) {
        a -= std::log(x + float(n));
        b += q[n] * std::pow(x, float(n));
    }
    return a + std::log(b);
}

// Natural logarithm of the binomial probability of exactly k hits in n trials. For n = 2, k = 1, p
// = 0.5 it is ln 0.5 = -0.693. p must lie strictly between 0 and 1.
float binterm(int n, int k, float p) {
    return lgg(float(n) + 1.0f) - lgg(float(k) + 1.0f) - lgg(float(n - k) + 1.0f) + float(k) * std::log(p) +
           float(n - k) * std::log(1.0f - p);
}

// Returns -log10(number of tests * chance of at least k aligned pixels among n), with logNT the
// log10 of the number of tests. Larger means less likely by chance. An empty count gives the tail
// 1 and so -logNT.
float FalseValue(int n, int k, float p, float logNT) {
    const float tolerance = 0.1f;
    if (n <= 0 || k <= 0) return -logNT;
    // With all pixels aligned the tail is just p^n: ten of ten at p = 0.125 give 9.03 - logNT.
    if (k >= n) return -logNT - float(n) * std::log10(p);
    const float pTerm = p / (1.0f - p);
    const float logFirst = binterm(n, k, p);
    float term = std::exp(logFirst);
    // The first term is too small for a float. Above the expected count n * p the tail is close to
    // that term, so its logarithm is used directly; below it the tail is close to 1, whose
    // logarithm is 0.
    if (term <= 100.0f * FLT_EPSILON * FLT_MIN) {
        if (float(k) > float(n) * p) return -logFirst / 2.3025851f - logNT;
        return -logNT;
    }
    const float* inverse = reciprocals();
    float tail = term;
    for (int i = k + 1; i <= n; ++i) {
        // Each binomial term follows from the one before by the factor (n - i + 1) / i * p / (1 -
        // p), so no further logarithms are needed. Indices beyond the table fall back to a
        // division.
        const float binTerm = float(n - i + 1) * (i < kTableSize ? inverse[i] : 1.0f / float(i));
        const float multTerm = binTerm * pTerm;
        term *= multTerm;
        tail += term;
        // From here on the factors keep shrinking, so a geometric series with the current factor
        // bounds the rest of the sum. The loop stops once that bound would change the result by
        // less than about a tenth of its size.
        if (binTerm < 1.0f) {
            const float err =
                term * ((1.0f - std::pow(multTerm, float(n - i + 1))) / (1.0f - multTerm) - 1.0f);
            if (err < tolerance * std::fabs(-std::log10(tail) - logNT) * tail) break;
        }
    }
    return -std::log10(tail) - logNT;
}

float AngleDifference(int index, const float* angles, float angle) {
    ARGS_CHECK(angles != nullptr && index >= 0);
    const float a = angles[index];
    // A pixel without an angle gets a difference far above any angle tolerance, so it neither
    // joins a region nor counts as aligned.
    if (noAngle(a)) return 100000.0f;
    float d = std::fabs(angle - a);
    // Folds differences across the wrap: 3.1 against -3.1 gives 6.2, then about 0.083. This also
    // copes with an angle to which LinePos has added pi.
    if (d > kThreeHalvesPi) d = std::fabs(d - kTwoPi);
    return d;
}

void GetSmImage(const unsigned char* image, int width, int height, float* out, int& outWidth, int& outHeight,
                float scale) {
    ARGS_CHECK(image != nullptr && out != nullptr && validSize(width, height) && scale > 0.0f &&
               scale <= 1.0f);
    const int ws = int(std::floor(float(width) * scale));
    const int hs = int(std::floor(float(height) * scale));
    outWidth = ws;
    outHeight = hs;
    // The sizes are already set to the floored values here, but out is left unwritten.
    if (ws < 1 || hs < 1) return;
    // The blur widens as the scale falls, to limit aliasing: scale 0.5 gives sigma 1.2 source
    // pixels.
    const float sigma = 0.6f / scale;
    std::vector<float> across(size_t(ws) * height);
    float kernel[11];
    // Fills the shared kernel for output index i and returns the source pixel it is centred on, so
    // it must run before the sums that read the kernel. The weights follow the exact centre: at
    // scale 0.8, index 3 lies at 3.75 and m is 4.
    auto weights = [&](int i) {
        const float centre = float(i) / scale;
        const int m = int(std::floor(centre + 0.5f));
        float sum = 0.0f;
        for (int l = 0; l < 11; ++l) {
            const float v = (float(l - 5 + m) - centre) / sigma;
            kernel[l] = std::exp(-0.5f * v * v);
            sum += kernel[l];
        }
        // Normalising keeps flat areas at their grey level although the Gaussian is cut to 11
        // taps.
        for (float& k : kernel)
            k /= sum;
        return m;
    };
    for (int i = 0; i < ws; ++i) {
        const int m = weights(i);
        for (int y = 0; y < height; ++y) {
            const unsigned char* row = image + size_t(y) * width;
            float v = 0.0f;
            for (int l = 0; l < 11; ++l)
                v += kernel[l] * float(row[mirrored(m - 5 + l, width)]);
            across[size_t(y) * ws + i] = v;
        }
    }
    // The second pass runs down the columns of the already narrowed plane, which still has the
    // full source height.
    for (int j = 0; j < hs; ++j) {
        const int m = weights(j);
        for (int x = 0; x < ws; ++x) {
            float v = 0.0f;
            for (int l = 0; l < 11; ++l)
                v += kernel[l] * across[size_t(mirrored(m - 5 + l, height)) * ws + x];
            out[size_t(j) * ws + x] = v;
        }
    }
}

void GetEdgeImage(const float* plane, int width, int height, float* angles, float* magnitudes, int* xs,
                  int* ys, int& count) {
    ARGS_CHECK(plane != nullptr && angles != nullptr && magnitudes != nullptr && xs != nullptr &&
               ys != nullptr && validSize(width, height));
    count = 0;
    const size_t w = size_t(width);
    // The gradient needs a right and a lower neighbour, so the last column and row have none and
    // are marked as having no angle.
    for (int y = 0; y < height; ++y) {
        angles[size_t(y) * w + size_t(width - 1)] = kNoAngle;
        magnitudes[size_t(y) * w + size_t(width - 1)] = 0.0f;
    }
    for (int x = 0; x < width; ++x) {
        angles[size_t(height - 1) * w + size_t(x)] = kNoAngle;
        magnitudes[size_t(height - 1) * w + size_t(x)] = 0.0f;
    }
    for (int y = 0; y + 1 < height; ++y)
        for (int x = 0; x + 1 < width; ++x) {
            const size_t at = size_t(y) * w + size_t(x);
            // The two diagonals of a 2 by 2 block give both differences: gx is right minus left
            // and gy is bottom minus top, each summed over two pixels. A vertical step of 10 gives
            // gx = 20 and a norm of 10.
            const float com1 = plane[at + w + 1] - plane[at];
            const float com2 = plane[at + 1] - plane[at + w];
            const float gx = com1 + com2, gy = com1 - com2;
            const float norm = std::sqrt(gx * gx + gy * gy) / 2.0f;
            magnitudes[at] = norm;
            // The angle runs along the edge, at right angles to the gradient: an edge that is
            // brighter on the right gets pi / 2. Opposite polarities therefore differ by pi and do
            // not merge into one region.
            angles[at] = norm <= kMagnitudeThreshold ? kNoAngle : std::atan2(gx, -gy);
        }
    // Pseudo-ordering: bins of magnitude against a fixed maximum of 255, pixels in scan order (x outer).
    std::vector<int> binCount(kBins, 0);
    std::vector<int> binOf(size_t(width) * height, -1);
    for (int x = 0; x + 1 < width; ++x)
        for (int y = 0; y + 1 < height; ++y) {
            const size_t at = size_t(y) * w + size_t(x);
            if (magnitudes[at] <= kMagnitudeThreshold) continue;
            // Magnitude 51 falls into bin 204. The full 255 would give 1024, so it is clipped to
            // the last bin.
            const int bin = std::min(int(magnitudes[at] * float(kBins) / 255.0f), kBins - 1);
            binOf[at] = bin;
            ++binCount[size_t(bin)];
        }
    std::vector<int> start(kBins, 0);
    int total = 0;
    // A counting sort from strong to weak: each bin starts after all stronger ones, and the
    // increment in the last pass keeps scan order within a bin.
    for (int b = kBins - 1; b >= 0; --b) {
        start[size_t(b)] = total;
        total += binCount[size_t(b)];
    }
    for (int x = 0; x + 1 < width; ++x)
        for (int y = 0; y + 1 < height; ++y) {
            const size_t at = size_t(y) * w + size_t(x);
            const int bin = binOf[at];
            if (bin < 0 || noAngle(angles[at])) continue;
            const int slot = start[size_t(bin)]++;
            xs[slot] = x;
            ys[slot] = y;
            ++count;
        }
}

// The region array is also the queue: the outer loop visits pixels appended while it runs. The
// used map admits a pixel once, so width * height entries are enough. The incoming angle is
// ignored and replaced by the seed's.
void LineRegion(const float* angles, int width, int height, int seedX, int seedY, unsigned char* used,
                point* region, int& size, float& angle, float tolerance) {
    ARGS_CHECK(angles != nullptr && used != nullptr && region != nullptr && validSize(width, height) &&
               seedX >= 0 && seedX < width && seedY >= 0 && seedY < height);
    const size_t w = size_t(width);
    size = 1;
    region[0] = {seedX, seedY};
    angle = angles[size_t(seedY) * w + size_t(seedX)];
    float sumX = std::cos(angle), sumY = std::sin(angle);
    used[size_t(seedY) * w + size_t(seedX)] = kUsed;
    for (int i = 0; i < size; ++i)
        for (int xx = region[i].x - 1; xx <= region[i].x + 1; ++xx)
            for (int yy = region[i].y - 1; yy <= region[i].y + 1; ++yy) {
                if (xx < 0 || yy < 0 || xx >= width || yy >= height) continue;
                const size_t at = size_t(yy) * w + size_t(xx);
                if (used[at] == kUsed) continue;
                // The small slack lets a tolerance of 0 accept equal angles, and the negated
                // comparison also turns away a NaN.
                if (!(AngleDifference(int(at), angles, angle) - tolerance < 1e-10f)) continue;
                used[at] = kUsed;
                region[size++] = {xx, yy};
                // Summing unit vectors averages angles correctly across the wrap at pi. The mean
                // moves with every pixel, so the result depends on the order of visits.
                sumX += std::cos(angles[at]);
                sumY += std::sin(angles[at]);
                angle = std::atan2(sumY, sumX);
            }
}

void LinePos(const float* magnitudes, int width, int height, const point* region, int size, float angle,
             lrect* rect, float prec, float p, float& rectWidth) {
    ARGS_CHECK(magnitudes != nullptr && region != nullptr && rect != nullptr && validSize(width, height) &&
               size >= 1);
    const size_t w = size_t(width);
    float cx = 0.0f, cy = 0.0f, sum = 0.0f;
    for (int i = 0; i < size; ++i) {
        const float weight = magnitudes[size_t(region[i].y) * w + size_t(region[i].x)];
        cx += float(region[i].x) * weight;
        cy += float(region[i].y) * weight;
        sum += weight;
    }
    if (sum <= 0.0f) {
        // Pixels without weight: the plain centre.
        cx = cy = 0.0f;
        for (int i = 0; i < size; ++i) {
            cx += float(region[i].x);
            cy += float(region[i].y);
        }
        sum = float(size);
    }
    cx /= sum;
    cy /= sum;
    float ixx = 0.0f, iyy = 0.0f, ixy = 0.0f;
    for (int i = 0; i < size; ++i) {
        const float weight = magnitudes[size_t(region[i].y) * w + size_t(region[i].x)];
        const float ex = float(region[i].x) - cx, ey = float(region[i].y) - cy;
        ixx += ey * ey * weight;
        iyy += ex * ex * weight;
        ixy -= ex * ey * weight;
    }
    // The smaller eigenvalue of the weighted inertia matrix belongs to the long axis of the
    // region. The larger diagonal entry selects the formula for its angle.
    const float lambda = 0.5f * (ixx + iyy - std::sqrt((ixx - iyy) * (ixx - iyy) + 4.0f * ixy * ixy));
    float theta =
        std::fabs(ixx) > std::fabs(iyy) ? std::atan2(lambda - ixx, ixy) : std::atan2(ixy, lambda - iyy);
    // The axis has no sense of direction, so it is turned to agree with the region angle. A
    // horizontal row gives theta = pi; with a region angle of 0 it becomes 2 pi, and dx is 1.
    if (std::fabs(signedAngleDiff(theta, angle)) > prec) theta += kPi;
    const float dx = std::cos(theta), dy = std::sin(theta);
    // Extents are measured from the centre, so the minima are at most 0 and the maxima at least 0.
    // The end points therefore run from 1 to 2 in the direction of theta.
    float lMin = 0.0f, lMax = 0.0f, wMin = 0.0f, wMax = 0.0f;
    for (int i = 0; i < size; ++i) {
        const float ex = float(region[i].x) - cx, ey = float(region[i].y) - cy;
        const float l = ex * dx + ey * dy;
        const float across = -ex * dy + ey * dx;
        lMin = std::min(lMin, l);
        lMax = std::max(lMax, l);
        wMin = std::min(wMin, across);
        wMax = std::max(wMax, across);
    }
    rect->x1 = cx + lMin * dx;
    rect->y1 = cy + lMin * dy;
    rect->x2 = cx + lMax * dx;
    rect->y2 = cy + lMax * dy;
    rect->cx = cx;
    rect->cy = cy;
    rect->dx = dx;
    rect->dy = dy;
    rect->theta = theta;
    rect->prec = prec;
    rect->p = p;
    // A perfectly straight row of pixels has no extent across; the floor of 1 keeps the area used
    // for density from vanishing on that account.
    rect->width = std::max(wMax - wMin, 1.0f);
    rectWidth = rect->width;
}

// Accepts a rectangle at least 70 percent full, for example 30 pixels on 20 by 2. Otherwise it
// regrows the region from the same seed with a tighter or looser tolerance, then tries
// reduceRadius. Region, size, rect and used are all updated; false means the candidate is to be
// dropped.
bool LineSeg(int width, int height, point* region, int& size, const float* magnitudes, float angle,
             float& rectWidth, lrect* rect, unsigned char* used, float prec, float p, const float* angles) {
    ARGS_CHECK(region != nullptr && magnitudes != nullptr && rect != nullptr && used != nullptr &&
               angles != nullptr && validSize(width, height) && size >= 1);
    const size_t w = size_t(width);
    float density = float(size) / (distance(rect->x1, rect->y1, rect->x2, rect->y2) * rect->width);
    if (density >= kDensity) return true;

    // The angle spread near the seed gives the tolerance of a second growth.
    const int seedX = region[0].x, seedY = region[0].y;
    const float seedAngle = angles[size_t(seedY) * w + size_t(seedX)];
    float sum = 0.0f, squares = 0.0f;
    int n = 0;
    for (int i = 0; i < size; ++i) {
        const size_t at = size_t(region[i].y) * w + size_t(region[i].x);
        // Every pixel has to be released first, as LineRegion skips used ones.
        used[at] = kFree;
        if (distance(float(seedX), float(seedY), float(region[i].x), float(region[i].y)) < rect->width) {
            const float d = signedAngleDiff(angles[at], seedAngle);
            sum += d;
            squares += d * d;
            ++n;
        }
    }
    const float mean = sum / float(std::max(n, 1));
    // Twice the standard deviation of the angles near the seed. The inner maximum stops rounding
    // from passing a negative variance to the square root.
    const float tau =
        2.0f * std::sqrt(std::max((squares - 2.0f * mean * sum) / float(std::max(n, 1)) + mean * mean, 0.0f));
    float regrown = angle;
    LineRegion(angles, width, height, seedX, seedY, used, region, size, regrown, tau);
    if (size < 2) return false;
    LinePos(magnitudes, width, height, region, size, regrown, rect, prec, p, rectWidth);
    density = float(size) / (distance(rect->x1, rect->y1, rect->x2, rect->y2) * rect->width);
    if (density < kDensity)
        return reduceRadius(width, height, region, size, magnitudes, regrown, rectWidth, rect, used, prec, p);
    return true;
}

// Orders the corners so that 0 has the smallest x and 2 the largest; 0-1-2 then bounds y from
// above and 0-3-2 from below, which nextp relies on. The iterator returned is already on the first
// pixel, or past the end if there is none.
nextpoint* firstp(const lrect* rect) {
    ARGS_CHECK(rect != nullptr);
    float vx[4], vy[4];
    const float hx = rect->dx * rect->width / 2.0f, hy = rect->dy * rect->width / 2.0f;
    vx[0] = rect->x1 - hy;
    vy[0] = rect->y1 + hx;
    vx[1] = rect->x2 - hy;
    vy[1] = rect->y2 + hx;
    vx[2] = rect->x2 + hy;
    vy[2] = rect->y2 - hx;
    vx[3] = rect->x1 + hy;
    vy[3] = rect->y1 - hx;
    int offset;
    if (rect->x1 < rect->x2 && rect->y1 <= rect->y2)
        offset = 0;
    else if (rect->x1 >= rect->x2 && rect->y1 < rect->y2)
        offset = 1;
    else if (rect->x1 > rect->x2 && rect->y1 >= rect->y2)
        offset = 2;
    else
        offset = 3;
    auto* it = new nextpoint;
    for (int n = 0; n < 4; ++n) {
        it->vx[n] = vx[(offset + n) % 4];
        it->vy[n] = vy[(offset + n) % 4];
    }
    bool finite = true;
    for (int n = 0; n < 4; ++n)
        finite = finite && std::isfinite(it->vx[n]) && std::isfinite(it->vy[n]);
    // This must precede the conversions to int, which are undefined for such values. Setting vx[2]
    // to -1 with x at 0 makes lastp true at once.
    if (!finite) {
        // A rectangle without a place covers nothing.
        it->vx[2] = -1.0f;
        it->x = 0;
        it->y = 0;
        it->ys = it->ye = -1e10f;
        return it;
    }
    // Starts one column early with an empty y range, so that the nextp call below steps into the
    // first real column and computes its limits.
    it->x = int(std::ceil(it->vx[0])) - 1;
    it->y = int(std::ceil(it->vy[0]));
    it->ys = it->ye = -1e10f;
    nextp(it);
    return it;
}

bool lastp(const nextpoint* it) {
    ARGS_CHECK(it != nullptr);
    return float(it->x) > it->vx[2];
}

void nextp(nextpoint* it) {
    ARGS_CHECK(it != nullptr);
    if (!lastp(it)) ++it->y;
    // Loops because a column can hold no whole y: limits of 4.2 and 4.8 give y = 5, which is
    // already past the end, so the next column is tried.
    while (float(it->y) > it->ye && !lastp(it)) {
        ++it->x;
        if (lastp(it)) return;
        const float x = float(it->x);
        it->ys = x < it->vx[3] ? interLow(x, it->vx[0], it->vy[0], it->vx[3], it->vy[3])
                               : interLow(x, it->vx[3], it->vy[3], it->vx[2], it->vy[2]);
        it->ye = x < it->vx[1] ? interHigh(x, it->vx[0], it->vy[0], it->vx[1], it->vy[1])
                               : interHigh(x, it->vx[1], it->vy[1], it->vx[2], it->vy[2]);
        it->y = int(std::ceil(it->ys));
    }
}

float LineScore(const lrect* rect, const float* angles, int width, int height, float logNT) {
    ARGS_CHECK(rect != nullptr && angles != nullptr && validSize(width, height));
    int n = 0, k = 0;
    nextpoint* it = firstp(rect);
    for (; !lastp(it); nextp(it))
        if (it->x >= 0 && it->y >= 0 && it->x < width && it->y < height) {
            ++n;
            if (AngleDifference(it->y * width + it->x, angles, rect->theta) < rect->prec) ++k;
        }
    delete it;
    return FalseValue(n, k, rect->p, logNT);
}

// Tries variants of the rectangle until one exceeds logEps, and leaves the best found in *rect.
// Each stage starts from the best so far, while the steps within a stage build on each other even
// if they did not improve the score.
float LineValidate(lrect* rect, const float* angles, int width, int height, float logNT, float logEps) {
    ARGS_CHECK(rect != nullptr && angles != nullptr && validSize(width, height));
    const float delta = 0.5f, halfDelta = delta / 2.0f;
    float best = LineScore(rect, angles, width, height, logNT);
    if (best > logEps) return best;
    auto consider = [&](const lrect& r) {
        const float v = LineScore(&r, angles, width, height, logNT);
        if (v > best) {
            best = v;
            *rect = r;
        }
    };
    // Five halvings take p from 0.125 to about 0.0039 and the angle tolerance from 22.5 to about
    // 0.7 degrees.
    lrect r = *rect; // finer precision
    for (int n = 0; n < 5; ++n) {
        r.p /= 2.0f;
        r.prec = r.p * kPi;
        consider(r);
    }
    if (best > logEps) return best;
    r = *rect; // narrower
    for (int n = 0; n < 5; ++n)
        if (r.width - delta >= 0.5f) {
            r.width -= delta;
            consider(r);
        }
    if (best > logEps) return best;
    r = *rect; // one side in
    for (int n = 0; n < 5; ++n)
        if (r.width - delta >= 0.5f) {
            // Moving the axis by a quarter pixel while the width loses half a pixel keeps one side
            // in place and brings the other in by half a pixel.
            r.x1 += -r.dy * halfDelta;
            r.y1 += r.dx * halfDelta;
            r.x2 += -r.dy * halfDelta;
            r.y2 += r.dx * halfDelta;
            r.width -= delta;
            consider(r);
        }
    if (best > logEps) return best;
    r = *rect; // the other side in
    for (int n = 0; n < 5; ++n)
        if (r.width - delta >= 0.5f) {
            r.x1 -= -r.dy * halfDelta;
            r.y1 -= r.dx * halfDelta;
            r.x2 -= -r.dy * halfDelta;
            r.y2 -= r.dx * halfDelta;
            r.width -= delta;
            consider(r);
        }
    if (best > logEps) return best;
    r = *rect; // finer precision again
    for (int n = 0; n < 5; ++n) {
        r.p /= 2.0f;
        r.prec = r.p * kPi;
        consider(r);
    }
    return best;
}

// The caller owns the result and releases it with FreeLines. An image with few edges gives an
// empty set, not null. A scale that leaves a side shorter than one pixel ends in a parameter
// error.
lines* LineDetector(const unsigned char* image, int width, int height, float scale) {
    ARGS_CHECK(image != nullptr && validSize(width, height) && scale > 0.0f && scale <= 1.0f);
    reciprocals();
    int room = kFirstRoom;
    // Starts with a null pSeg so that FreeLines in the handler works even if the first array
    // allocation throws.
    auto* out = new lines{0, nullptr};
    try {
        out->pSeg = new stLineSeg[size_t(room)];
        const int ws = int(std::floor(float(width) * scale));
        const int hs = int(std::floor(float(height) * scale));
        std::vector<float> small(size_t(std::max(ws, 0)) * size_t(std::max(hs, 0)));
        int smallWidth = 0, smallHeight = 0;
        GetSmImage(image, width, height, small.data(), smallWidth, smallHeight, scale);
        const size_t pixels = size_t(smallWidth) * size_t(smallHeight);
        std::vector<float> angles(pixels), magnitudes(pixels);
        std::vector<int> xs(pixels), ys(pixels);
        int candidates = 0;
        GetEdgeImage(small.data(), smallWidth, smallHeight, angles.data(), magnitudes.data(), xs.data(),
                     ys.data(), candidates);
        small = {};
        if (candidates < 1024) return out;

        const float logNT = 2.5f * (std::log10(float(smallWidth)) + std::log10(float(smallHeight)));
        // 0.90309 is -log10(0.125), so smaller regions could hardly pass at that precision even
        // with all pixels aligned. A 1000 by 1000 plane gives logNT = 15 and a minimum of 16
        // pixels.
        const int minSize = int(std::floor(logNT / 0.90309f));
        std::vector<unsigned char> used(pixels, kFree);
        std::vector<point> region(pixels);
        for (int c = 0; c < candidates; ++c) {
            const int x = xs[size_t(c)], y = ys[size_t(c)];
            if (used[size_t(y) * smallWidth + x] != kFree) continue;
            int size = 0;
            float regionAngle = 0.0f;
            LineRegion(angles.data(), smallWidth, smallHeight, x, y, used.data(), region.data(), size,
                       regionAngle, kPrec);
            // The pixels of a region that is too small stay marked as used, so they are not tried
            // again as seeds.
            if (size < minSize) continue;
            lrect rect{};
            float rectWidth = 0.0f;
            LinePos(magnitudes.data(), smallWidth, smallHeight, region.data(), size, regionAngle, &rect,
                    kPrec, kAlignedP, rectWidth);
            if (!LineSeg(smallWidth, smallHeight, region.data(), size, magnitudes.data(), regionAngle,
                         rectWidth, &rect, used.data(), kPrec, kAlignedP, angles.data()))
                continue;
            if (!(LineValidate(&rect, angles.data(), smallWidth, smallHeight, logNT, kLogEps) > kLogEps))
                continue;
            if (out->iSegNum == room) {
                // The old array stays attached to out until the copy is done, so a failed
                // allocation still frees it in the handler.
                auto* grown = new stLineSeg[size_t(room) * 2];
                std::memcpy(grown, out->pSeg, sizeof(stLineSeg) * size_t(room));
                delete[] out->pSeg;
                out->pSeg = grown;
                room *= 2;
            }
            stLineSeg& s = out->pSeg[out->iSegNum++];
            // Back to source scale with an offset of one pixel: 10 at scale 0.5 becomes 21.
            s.x1 = rect.x1 / scale + 1.0f;
            s.y1 = rect.y1 / scale + 1.0f;
            s.x2 = rect.x2 / scale + 1.0f;
            s.y2 = rect.y2 / scale + 1.0f;
        }
    } catch (...) {
        FreeLines(out);
        throw;
    }
    return out;
}

} // namespace dewarp
