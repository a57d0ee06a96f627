// The rest of the searches' shared operations: similarity measures, running medians, normalisation,
// line intersection and rasterisation, patch copies, thresholds, background estimates from the
// picture's border strips and the entropy skew of a binary map.
#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace dewarp {

// On bad arguments -1 goes to both the output and the status. Since -1 is also the true cosine of
// two opposite vectors, a caller must look at the status to tell failure from a result.
int CosineSim(const double* a, const double* b, int n, double* out) {
    if (a == nullptr || b == nullptr || out == nullptr || n < 1) {
        if (out != nullptr) *out = -1;
        return -1;
    }
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < n; ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    *out = ab / (std::sqrt(aa) * std::sqrt(bb));
    return 0;
}

// Adds up the smaller of each pair of bins, so {3, 1} against {2, 5} gives 2 + 1 = 3. Nothing is
// normalised here: the score is bounded by the smaller of the two histogram totals.
int HistogramIntersection(const double* a, const double* b, int n, double* out) {
    if (out == nullptr) return -1;
    *out = 0;
    if (a == nullptr || b == nullptr) return -1;
    for (int i = 0; i < n; ++i)
        *out += std::min(a[i], b[i]);
    return 0;
}

// The range comes out as min x, min y, max x, max y. A list with fewer than two points is refused
// and leaves all four entries at -1.
int CalPointRange(const tagPOINT* points, int n, int range[4]) {
    if (range == nullptr) return -1;
    range[0] = range[1] = range[2] = range[3] = -1;
    if (points == nullptr || n <= 1) return -1;
    range[0] = range[2] = int(points[0].x);
    range[1] = range[3] = int(points[0].y);
    for (int i = 1; i < n; ++i) {
        range[0] = std::min(range[0], int(points[i].x));
        range[1] = std::min(range[1], int(points[i].y));
        range[2] = std::max(range[2], int(points[i].x));
        range[3] = std::max(range[3], int(points[i].y));
    }
    return 0;
}

// Replaces inner values by the median of w neighbours. The first w and last w entries stay as they
// were, and a window that would leave nothing between them is refused by 2 * w < n.
void MidSmooth(int32_t* values, int n, int w) {
    if (values == nullptr || !(1 < w && w < n && 2 * w < n)) return;
    // Medians are taken from this untouched copy; reading the array itself would feed already
    // smoothed values into the next windows.
    const std::vector<int32_t> copy(values, values + n);
    std::vector<int> index(static_cast<size_t>(w));
    for (int j = w; j <= n - w - 1; ++j) {
        const int first = j - w / 2;
        // The sort moves positions, not values: index holds the window's positions, and its middle
        // entry points at the median in the copy. With w = 3 and j = 5 the window is 4, 5, 6 and
        // the middle is index[1].
        std::iota(index.begin(), index.end(), first);
        quicksort(index.data(), copy.data(), 0, w);
        values[j] = copy[size_t(index[size_t(w / 2)])];
    }
}

void Vector1dLinearNorm(double* values, int n) {
    if (values == nullptr || n < 1) return;
    const auto [lo, hi] = std::minmax_element(values, values + n);
    // The extremes are copied out because lo and hi point into the array that the loop below
    // overwrites.
    const double mn = *lo, mx = *hi;
    // A constant vector has no span to divide by and is left unchanged.
    if (!(mn < mx)) return;
    for (int i = 0; i < n; ++i)
        values[i] = (values[i] - mn) / (mx - mn);
}

// Scales only entries above zero; zero and negative entries mark places that are neither measured
// nor changed. The smallest positive entry can itself become 0.
void Vector2dLinearNorm(double** rows, int rowCount, int columns) {
    if (rows == nullptr || rowCount < 1 || columns < 1) return;
    // The first entry seeds both extremes whatever its sign. If it is 0 the minimum stays 0, and
    // the positive entries are then simply divided by the maximum.
    double mn = rows[0][0], mx = rows[0][0];
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columns; ++c)
            if (rows[r][c] > 0) {
                mn = std::min(mn, rows[r][c]);
                mx = std::max(mx, rows[r][c]);
            }
    if (!(mn < mx)) return;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columns; ++c)
            if (rows[r][c] > 0) rows[r][c] = (rows[r][c] - mn) / (mx - mn);
}

// The two lines use different forms: l1 gives x = l1[0] * y + l1[1], l2 gives y = l2[0] * x +
// l2[1]. Putting one into the other yields x. For l1 = {0, 10} and l2 = {0.5, 3}, d is 1 and the
// point is (10, 8).
int LineIntersection(const double l1[2], const double l2[2], tagPOINT* point) {
    const double d = 1 - l1[0] * l2[0];
    // Parallel lines have no single crossing; the point is then left untouched.
    if (d == 0) return -1;
    const int x = int((l1[0] * l2[1] + l1[1]) / d);
    point->x = x;
    point->y = int(l2[0] * x + l2[1]);
    return 0;
}

namespace {

// A segment as the line dy * x + dx * y + f = 0, with dy taken as y0 - y1. The fields are
// initialised in declaration order, so the end points must stay declared ahead of dy, dx and f,
// which are computed from them.
struct Segment {
    int64_t x0, y0, x1, y1, dy, dx, f;
    explicit Segment(const tagPOINT s[2])
        : x0(s[0].x), y0(s[0].y), x1(s[1].x), y1(s[1].y), dy(y0 - y1), dx(x1 - x0), f(x0 * y1 - y0 * x1) {}
    // For (0, 0) to (4, 2), dy = -2, dx = 4 and f = 0, so x = 3 gives 6 / 4 = 1.5, cut to 1. A
    // vertical segment has no single y per column and answers y0.
    int64_t yAt(int64_t x) const { return dx == 0 ? y0 : int64_t(-double(x * dy + f) / double(dx)); }
    int64_t xAt(int64_t y) const { return dy == 0 ? x0 : int64_t(-double(y * dx + f) / double(dy)); }
};

} // namespace

// Steps along the longer axis so that the points have no gaps. They run by ascending coordinate
// whichever end comes first, and the buffer must hold max(|dx|, |dy|) + 1 points.
void GeneratePntsUsingLine(const tagPOINT segment[2], tagPOINT* points, int* count) {
    const Segment s(segment);
    *count = 0;
    if (std::llabs(s.dy) > std::llabs(s.dx)) {
        for (int64_t y = std::min(s.y0, s.y1); y <= std::max(s.y0, s.y1); ++y)
            points[(*count)++] = {s.xAt(y), y};
    } else {
        for (int64_t x = std::min(s.x0, s.x1); x <= std::max(s.x0, s.x1); ++x)
            points[(*count)++] = {x, s.yAt(x)};
    }
}

// Gives one point per column even when the segment is steep, so neighbouring points may lie many
// rows apart and a vertical segment gives a single point.
void GenerateHorPntsUsingLine(const tagPOINT segment[2], tagPOINT* points, int* count) {
    const Segment s(segment);
    *count = 0;
    for (int64_t x = std::min(s.x0, s.x1); x <= std::max(s.x0, s.x1); ++x)
        points[(*count)++] = {x, s.yAt(x)};
}

// The columns come from the range, not from the segment, so the line is extended past its ends
// where the range is wider.
void GenerateHorPntsUsingLine(const int range[2], const tagPOINT segment[2], tagPOINT* points, int* count) {
    const Segment s(segment);
    *count = 0;
    for (int64_t x = std::min(range[0], range[1]); x <= std::max(range[0], range[1]); ++x)
        points[(*count)++] = {x, s.yAt(x)};
}

void GenerateVerPntsUsingLine(const int range[2], const tagPOINT segment[2], tagPOINT* points, int* count) {
    const Segment s(segment);
    *count = 0;
    for (int64_t y = std::min(range[0], range[1]); y <= std::max(range[0], range[1]); ++y) {
        // A horizontal segment has no single x per row and gives x0 for every row of the range.
        const int64_t x =
            s.dy == 0 ? s.x0
                      : int64_t(-double(s.y1 * s.x0 - s.y0 * s.x1 + y * (s.x1 - s.x0)) / double(s.y0 - s.y1));
        points[(*count)++] = {x, y};
    }
}

// Both corners belong to the patch, so x0 = x1 is a valid one-column patch, and the output needs
// (x1 - x0 + 1) * (y1 - y0 + 1) bytes whether or not the source is in colour.
int CopyPatch2Gray(const unsigned char* image, int width, int height, bool colour, int x0, int y0, int x1,
                   int y1, unsigned char* patch) {
    if (image == nullptr || patch == nullptr ||
        !(0 <= x0 && x0 <= x1 && x1 < width && 0 <= y0 && y0 <= y1 && y1 < height))
        return -1;
    const int pw = x1 - x0 + 1, ph = y1 - y0 + 1;
    if (!colour) {
        copy_patch_out(image, width, height, false, x0, y0, x1, y1, patch);
        return 0;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(pw) * ph * 3);
    copy_patch_out(image, width, height, true, x0, y0, x1, y1, rgb.data());
    rgb2gray(rgb.data(), patch, pw, ph);
    return 0;
}

int ThresholdingImage(int width, int height, const unsigned char* grey, double ratio, unsigned char* out) {
    if (grey == nullptr || out == nullptr || width < 1 || height < 1) return -1;
    const size_t n = size_t(width) * height;
    int64_t hist[256] = {};
    for (size_t i = 0; i < n; ++i)
        ++hist[grey[i]];
    int peak = 0;
    // The test on peak == 0 makes level 1 the first candidate, so pure black never becomes the
    // peak, however many pixels it has.
    for (int v = 1; v < 256; ++v)
        if (peak == 0 || hist[v] > hist[peak]) peak = v;
    int threshold = peak;
    const int64_t limit = int64_t(double(hist[peak]) * ratio);
    // Walks down from the peak to the first level that is rare compared with it. With 1000 pixels
    // at the peak and a ratio of 0.1, the first level holding fewer than 100 becomes the
    // threshold; if there is none, the peak itself does.
    for (int k = peak; k >= 1; --k)
        if (hist[k] < limit) {
            threshold = k;
            break;
        }
    for (size_t i = 0; i < n; ++i)
        out[i] = grey[i] >= threshold ? 255 : 0;
    return 0;
}

int RemoveNoise(int width, int height, unsigned char* map) {
    if (map == nullptr || width < 1 || height < 1) return -1;
    // Neighbours are read from the copy so that a pixel whitened here cannot cause the next one to
    // be whitened. This clears strokes one pixel thick, while the outermost rows and columns are
    // not touched.
    const std::vector<unsigned char> copy(map, map + size_t(width) * height);
    auto at = [&](int x, int y) { return copy[size_t(y) * width + x]; };
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x)
            if (at(x, y) == 0 && ((at(x - 1, y) == 255 && at(x + 1, y) == 255) ||
                                  (at(x, y - 1) == 255 && at(x, y + 1) == 255)))
                map[size_t(y) * width + x] = 255;
    return 0;
}

namespace {

// Visits the pixels of a border strip type 0..3.
template <class F> void stripPixels(int w, int h, int strip, F&& visit) {
    // Bit 1 of the strip type picks top or bottom rows, bit 0 the left or right columns: type 3 is
    // bottom and right. The column part starts at row 15 in all four types, so with a bottom strip
    // the shared corner is visited twice and weighs double.
    const bool bottom = strip >= 2, right = strip % 2 == 1;
    const int rows = bottom ? 16 : 15;
    for (int y = bottom ? std::max(0, h - rows) : 0; y < (bottom ? h : std::min(rows, h)); ++y)
        for (int x = 0; x < w; ++x)
            visit(x, y);
    for (int y = 15; y < h; ++y)
        for (int x = right ? std::max(0, w - 15) : 0; x < (right ? w : std::min(15, w)); ++x)
            visit(x, y);
}

int modeOf(const int64_t* hist) {
    int best = 0;
    for (int v = 1; v < 256; ++v)
        if (hist[v] > hist[best]) best = v;
    return best;
}

} // namespace

// The estimate is the most frequent level of the strip, not an average, so a few dark marks at the
// border do not shift it.
int EstGrayBgMean(int width, int height, const unsigned char* grey, int strip, int* background) {
    if (grey == nullptr || background == nullptr || width < 1 || height < 1 || strip < 0 || strip > 3)
        return -1;
    int64_t hist[256] = {}, counted = 0;
    stripPixels(width, height, strip, [&](int x, int y) {
        ++hist[grey[size_t(y) * width + x]];
        ++counted;
    });
    if (counted > 0) *background = modeOf(hist);
    return 0;
}

int EstColorBgMean(int width, int height, const unsigned char* image, int strip, int background[3]) {
    if (image == nullptr || background == nullptr || width < 1 || height < 1 || strip < 0 || strip > 3)
        return -1;
    // Each channel gets its own mode, so the resulting colour need not occur in the picture.
    int64_t hist[3][256] = {}, counted = 0;
    stripPixels(width, height, strip, [&](int x, int y) {
        const unsigned char* p = image + (size_t(y) * width + x) * 3;
        for (int c = 0; c < 3; ++c)
            ++hist[c][p[c]];
        ++counted;
    });
    if (counted > 0)
        for (int c = 0; c < 3; ++c)
            background[c] = modeOf(hist[c]);
    return 0;
}

namespace {

// Each distance indexes the histogram and must lie in 0..255. Pixels close to the background
// become 255 and the others 0, with the cut never above 40.
void binaryFromDistance(int width, int height, const std::vector<int>& distance, unsigned char* out) {
    double hist[256] = {};
    for (int d : distance)
        hist[d] += 1;
    const int threshold = std::min(40, get_threshold(hist, 256, double(width) * height));
    for (size_t i = 0; i < distance.size(); ++i)
        out[i] = distance[i] < threshold ? 255 : 0;
}

} // namespace

int Gray2BinaryBg(int width, int height, const unsigned char* grey, int strip, unsigned char* out) {
    if (strip > 3 || grey == nullptr || out == nullptr || width <= 15 || height <= 15) return -1;
    // A negative strip passes the check above but is refused by the estimate, which leaves this -1
    // in place to signal the failure.
    int bg = -1;
    EstGrayBgMean(width, height, grey, strip, &bg);
    if (bg == -1) return -1;
    std::vector<int> distance(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < distance.size(); ++i)
        distance[i] = std::min(255, std::abs(grey[i] - bg));
    binaryFromDistance(width, height, distance, out);
    return 0;
}

int Color2BinaryBg(int width, int height, const unsigned char* image, int strip, unsigned char* out) {
    if (strip > 3 || image == nullptr || out == nullptr || width <= 15 || height <= 15) return -1;
    int bg[3] = {-1, -1, -1};
    EstColorBgMean(width, height, image, strip, bg);
    if (bg[0] == -1) return -1;
    std::vector<int> distance(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < distance.size(); ++i) {
        const unsigned char* p = image + 3 * i;
        distance[i] =
            std::min(255, (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2])) / 3);
    }
    binaryFromDistance(width, height, distance, out);
    return 0;
}

int entropySkew(int width, int height, const unsigned char* map, bool horizontal, double range, double step,
                double* angle) {
    std::vector<int> xs, ys;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (map[size_t(y) * width + x] == 0) {
                // Coordinates are taken from the picture's centre so that turning them keeps the
                // projection around the middle bin.
                xs.push_back(x - width / 2);
                ys.push_back(y - height / 2);
            }
    if (xs.size() < 2) return 0;
    const int L = int(std::sqrt(double(width) * width + double(height) * height + 1));
    std::vector<double> bins(static_cast<size_t>(L));
    double bestEntropy = 1e10, best = 0;
    auto measure = [&](double degrees) {
        const double t = degrees * M_PI / 180;
        // Sine and cosine are fixed-point with 12 fractional bits: 4096 is 1, L * 2048 is half of
        // L, and the shift by 12 gives the bin.
        const int si = int(std::sin(t) * 4096 + 0.5), co = int(std::cos(t) * 4096 + 0.5);
        // Starting each bin at 1 keeps the logarithm away from zero; total includes these L extra
        // counts, so the probabilities still sum to 1.
        std::fill(bins.begin(), bins.end(), 1.0);
        for (size_t i = 0; i < xs.size(); ++i) {
            const int64_t v = horizontal ? int64_t(L) * 2048 + int64_t(si) * xs[i] + int64_t(co) * ys[i]
                                         : int64_t(L) * 2048 + int64_t(co) * xs[i] - int64_t(si) * ys[i];
            // A pixel in an extreme corner may round just outside the bins: it counts in the end bin.
            bins[size_t(std::clamp<int64_t>(v >> 12, 0, L - 1))] += 1;
        }
        const double total = double(xs.size()) + L;
        double entropy = 0;
        for (double b : bins) {
            const double p = b / total;
            entropy -= p * std::log(p);
        }
        // At the right angle the pixels pile up in few bins, which makes the entropy low, so the
        // smallest value wins.
        if (entropy < bestEntropy) {
            bestEntropy = entropy;
            best = degrees;
        }
    };
    for (double a = -range; a <= range + 1e-9; a += step)
        measure(a);
    // The coarse winner is copied because measure changes best while the finer loop runs, which
    // would move the loop's end.
    const double centre = best;
    for (double a = centre - 0.4; a <= centre + 0.4 + 1e-9; a += 0.1)
        measure(a);
    *angle = best * M_PI / 180;
    return kDone;
}

// Tries -30 to 30 degrees in steps of 2, then tenths around the best. A map with fewer than two
// black pixels gives kBadArgument and leaves the angle unset; otherwise the angle is in radians.
int CalSkewEntropy(int width, int height, const unsigned char* map, bool horizontal, double* angle) {
    if (map == nullptr || angle == nullptr || width < 1 || height < 1) return kBadArgument;
    const int r = entropySkew(width, height, map, horizontal, 30, 2, angle);
    return r == 0 ? kBadArgument : r;
}

} // namespace dewarp
