// The book against its mat: the mat's colour from a border strip, a distance map from it, and the book
// mask grown by hysteresis from the pixels that are surely book; the grey twin with one global
// threshold; and the painting-out of the scanner's base and ruler.
#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dewarp {

namespace {

// Keeps the top five bits of each channel, so near colours share one of 32768 keys: (200, 100, 50)
// gives 25 * 1024 + 12 * 32 + 6 = 25990. base_detection takes keys apart by this same layout, so
// the two must change together.
inline int colourKey(const unsigned char* p) {
    return (p[0] >> 3) * 1024 + (p[1] >> 3) * 32 + (p[2] >> 3);
}

// The distance is that of the worst channel; small differences in several channels do not add up.
inline int largestDifference(const unsigned char* p, const int bg[3]) {
    return std::max({std::abs(p[0] - bg[0]), std::abs(p[1] - bg[1]), std::abs(p[2] - bg[2])});
}

} // namespace

// Estimates the mat's colour from the border, writes each pixel's distance from it into `mask`,
// then lets dis_map_binarization turn that map in place into the result: 0 for the book, 255 for
// the mat. The blur is applied to the caller's own buffer, so `image` is working space here, not
// just input.
int fastseg_rgb(unsigned char* image, int width, int height, unsigned char* mask, int background[3],
                bool topOnly) {
    LibdewarpProfile profile("fastseg_rgb");
    if (image == nullptr || mask == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    const int m = std::min(width, height);
    // The strip is a fraction of the shorter side up to a fixed maximum; a picture too small for
    // one row of border ends in the exception below.
    const int B = std::min(m / iniInt("FSG_BOU_BND_RAT"), iniInt("FSG_BOU_BND_MAX"));
    if (B < 1) DEWARP_THROW(kMemoryExhausted, "can't allocate memory");
    double sigma = iniDouble("FSG_SMT_BEF_SEG");
    if (m > 1023) sigma *= 2;
    gaussian_blur_rgb(image, width, height, sigma);

    // The border samples and their key histogram.
    const int64_t room = 2 * int64_t(B) * (int64_t(width) + height);
    // `room` counts the four corner squares twice, so it is an upper bound for either sampling
    // pattern and `take` needs no check of its own.
    LibDewarpHeapMemory samples = DEWARP_HEAP(room * 3);
    LibDewarpHeapMemory keyHist = DEWARP_HEAP(int64_t(32768) * sizeof(int32_t));
    auto* hist = reinterpret_cast<int32_t*>(keyHist.data());
    std::memset(hist, 0, 32768 * sizeof(int32_t));
    std::vector<int> keys;
    keys.reserve(size_t(room));
    int64_t count = 0;
    auto take = [&](int x, int y) {
        const unsigned char* p = image + (size_t(y) * width + x) * 3;
        std::memcpy(samples.data() + 3 * count, p, 3);
        const int k = colourKey(p);
        keys.push_back(k);
        ++hist[k];
        ++count;
    };
    // Here the mat is read from the outer quarters of the top rows, columns 0 to 249 and 750 to
    // 999 at a width of 1000. The middle, where base_removal later blanks the base, stays out of
    // the colour estimate.
    if (topOnly) {
        for (int y = 0; y < std::min(B, height); ++y) {
            for (int x = 0; x < width / 4; ++x)
                take(x, y);
            for (int x = 3 * width / 4; x < width; ++x)
                take(x, y);
        }
    } else {
        for (int y = 0; y < std::min(B, height); ++y)
            for (int x = 0; x < width; ++x)
                take(x, y);
        // Starting no higher than row B keeps a sample from being taken twice when the strips
        // would overlap; the side strips below likewise cover just the rows between top and
        // bottom.
        for (int y = std::max(B, height - B); y < height; ++y)
            for (int x = 0; x < width; ++x)
                take(x, y);
        if (B < height - B) {
            for (int x = 0; x < std::min(B, width); ++x)
                for (int y = B; y <= height - B - 1; ++y)
                    take(x, y);
            for (int x = std::max(B, width - B); x < width; ++x)
                for (int y = B; y <= height - B - 1; ++y)
                    take(x, y);
        }
    }
    if (count == 0) DEWARP_THROW(kMemoryExhausted, "can't allocate memory");

    // The mat's colour: the mean of the samples of the most frequent key (the smallest key on ties).
    int mode = 0;
    for (int k = 1; k < 32768; ++k)
        if (hist[k] > hist[mode]) mode = k;
    // Averaging the samples of the winning key recovers the precision lost in the key. `n` is at
    // least 1, because `count` is not zero and so the most frequent key has a sample.
    int64_t sum[3] = {}, n = 0;
    for (int64_t i = 0; i < count; ++i)
        if (keys[size_t(i)] == mode) {
            for (int c = 0; c < 3; ++c)
                sum[c] += samples.data()[3 * i + c];
            ++n;
        }
    int bg[3];
    for (int c = 0; c < 3; ++c)
        bg[c] = int(sum[c] / n);
    if (background != nullptr)
        for (int c = 0; c < 3; ++c)
            background[c] = bg[c];

    // The border's own threshold, then the distance map's.
    double h1[256] = {};
    // Distances are tripled as in the map below, so that both thresholds share one scale. Samples
    // further than 85 from the mat are left out of the histogram, though the total handed on still
    // counts them.
    for (int64_t i = 0; i < count; ++i) {
        const int d = largestDifference(samples.data() + 3 * i, bg);
        if (3 * d <= 255) h1[3 * d] += 1;
    }
    const int t1 = get_threshold(h1, 256, double(count));
    double h2[256] = {};
    const size_t pixels = size_t(width) * height;
    for (size_t i = 0; i < pixels; ++i) {
        const int d = largestDifference(image + 3 * i, bg);
        // Tripling spreads the small distances and saturates the rest: 20 becomes 60, while 86 and
        // more become 255.
        mask[i] = uint8_t(d <= 85 ? 3 * d : 255);
        h2[mask[i]] += 1;
    }
    const int t2 = get_threshold(h2, 256, double(pixels));
    int low, high;
    // On a nearly black mat the map's own threshold decides alone. Otherwise the border's
    // threshold, raised to at least the setting, may lower it: t1 = 40, a setting of 60 and t2 =
    // 90 give high = 60.
    if (bg[0] <= 30 && bg[1] <= 30 && bg[2] <= 30) {
        low = iniInt("FSG_DIS_MAP_THR_MAX");
        high = t2;
    } else {
        low = iniInt("FSG_DIS_MAP_THR_MIN");
        high = std::min(t2, std::max(t1, iniInt("FSG_DIS_MAP_THR_MAX")));
    }
    // Distance 0 stands for the mat's own colour. The base is blanked after both histograms were
    // counted, so it does not shift the thresholds.
    if (topOnly) base_removal(mask, width, height, 0, 0);
    return dis_map_binarization(mask, width, height, low, high);
}

// Level 0 marks sure book and 255 sure mat; between them the level rises as the distance falls
// towards `low`. Results below zero wrap into a byte: with low 30, step 10 and high 60, v = 30
// gives 20, v = 35 gives 10 and v = 45 gives -10, stored as 246. `high` is tested first and wins
// if the two limits cross.
void dis_map_levels(int low, int high, int step, unsigned char table[256]) {
    for (int v = 0; v < 256; ++v) {
        if (v >= high)
            table[v] = 0;
        else if (v < low)
            table[v] = 255;
        else
            table[v] = uint8_t(int(20 * (low + step - v) / step) & 0xFF);
    }
}

// Hysteresis in place: pixels of level 0 start as book, and the book then spreads through the
// levels in between. `map` is read once through the table and from then on holds the mask K, while
// G keeps the levels unchanged during the growth.
int dis_map_binarization(unsigned char* map, int width, int height, int low, int high) {
    LibdewarpProfile profile("dis_map_binarization");
    if (map == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    unsigned char table[256];
    dis_map_levels(low, high, iniInt("FSG_DIS_MAP_THR_STP"), table);
    const size_t n = size_t(width) * height;
    LibDewarpHeapMemory levels = DEWARP_HEAP(int64_t(n));
    unsigned char* G = levels.data();
    unsigned char* K = map;
    for (size_t i = 0; i < n; ++i) {
        G[i] = table[map[i]];
        K[i] = G[i] != 0 ? 255 : 0;
    }
    // The frame gets the level of sure mat, so growth neither starts from it nor enters it. K was
    // filled before this, so frame pixels keep the mask value from their own distance.
    for (int x = 0; x < width; ++x)
        G[x] = G[size_t(height - 1) * width + x] = 255;
    for (int y = 0; y < height; ++y)
        G[size_t(y) * width] = G[size_t(y) * width + width - 1] = 255;

    auto neighbours = [&](size_t p, auto&& visit) {
        const int x = int(p % size_t(width)), y = int(p / size_t(width));
        if (x > 0) visit(p - 1);
        if (x < width - 1) visit(p + 1);
        if (y < height - 1) visit(p + size_t(width));
        if (y > 0) visit(p - size_t(width));
    };
    std::vector<size_t> pass, next;
    // Just the rim of the level 0 areas forms the first front; a pixel surrounded by level 0 has
    // nothing to grow into.
    for (size_t p = 0; p < n; ++p) {
        if (G[p] != 0) continue;
        bool edge = false;
        neighbours(p, [&](size_t q) { edge = edge || G[q] != 0; });
        if (edge) pass.push_back(p);
    }
    // Each round advances the front by one pixel, so the book reaches at most 255 steps from its
    // seeds.
    for (int round = 0; round < 255 && !pass.empty(); ++round) {
        next.clear();
        for (size_t p : pass)
            neighbours(p, [&](size_t q) {
                // Growth stops at sure mat and follows levels that stay equal or rise: 0, 10, 20
                // is a valid path, 20 to 10 is not. Clearing K at once keeps a pixel from entering
                // the next front twice.
                if (G[q] != 255 && K[q] != 0 && G[q] >= G[p]) {
                    K[q] = 0;
                    next.push_back(q);
                }
            });
        pass.swap(next);
    }
    return kDone;
}

// The level returned is the peak of the smoothed histogram of the border, not an average. The
// strip is a twentieth of the shorter side, 20 pixels for 400, and 30 from 600 on; below 20 pixels
// it is empty and the level comes out as 0.
int get_background_mean(const unsigned char* image, int width, int height, unsigned char* level) {
    LibdewarpProfile profile("get_background_mean");
    if (image == nullptr || level == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    const int m = std::min(width, height);
    const int B = m < 600 ? m / 20 : 30;
    int64_t hist[256] = {};
    auto at = [&](int x, int y) { return image[size_t(y) * width + x]; };
    for (int y = 0; y < std::min(B, height); ++y)
        for (int x = 0; x < width; ++x)
            ++hist[at(x, y)];
    for (int y = std::max(0, height - B); y < height; ++y)
        for (int x = 0; x < width; ++x)
            ++hist[at(x, y)];
    if (B < height - B)
        for (int y = B; y < height - B; ++y) {
            for (int x = 0; x < std::min(B, width); ++x)
                ++hist[at(x, y)];
            for (int x = std::max(0, width - B); x < width; ++x)
                ++hist[at(x, y)];
        }
    // The weights add up to 3218, the divisor below, so the smoothing keeps the scale of the
    // counts. The three outermost greys at either end lack neighbours and keep their raw counts.
    static const int kernel[7] = {67, 301, 741, 1000, 741, 301, 67};
    int64_t smooth[256];
    for (int v = 0; v < 256; ++v) {
        if (v < 3 || v > 252) {
            smooth[v] = hist[v];
            continue;
        }
        int64_t s = 0;
        for (int k = -3; k <= 3; ++k)
            s += kernel[k + 3] * hist[v + k];
        smooth[v] = s / 3218;
    }
    // A uniform picture with nothing in the search range reads as black.
    int best = -1;
    // The strip width also limits the greys searched: with B = 30 a peak must lie within 30 to
    // 225. On equal peaks the darker grey wins.
    for (int v = B; v <= 255 - B; ++v)
        if (smooth[v] > 0 && (best < 0 || smooth[v] > smooth[best])) best = v;
    *level = uint8_t(best < 0 ? 0 : best);
    return kDone;
}

// Tries each threshold from 1 to 254 and keeps the one with the largest ratio of between-class to
// within-class variance, the lowest on ties. Pixels above it become 255, the others 0.
void GlobalOtsu(int width, int height, const unsigned char* image, unsigned char* out) {
    LibdewarpProfile profile("GlobalOtsu");
    if (image == nullptr || out == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    const size_t n = size_t(width) * height;
    double p[256] = {};
    for (size_t i = 0; i < n; ++i)
        p[image[i]] += 1;
    for (double& v : p)
        v /= double(n);
    int threshold = 0;
    double best = -1;
    for (int t = 1; t <= 254; ++t) {
        double w0 = 0, m0 = 0, m1 = 0;
        for (int v = 0; v <= t; ++v)
            w0 += p[v], m0 += v * p[v];
        // An empty class has no mean and would divide by zero. In a uniform picture no threshold
        // splits the greys, so it stays 0 and any grey but 0 comes out as 255.
        if (!(w0 > 0 && w0 < 1)) continue;
        const double w1 = 1 - w0;
        for (int v = t + 1; v < 256; ++v)
            m1 += v * p[v];
        m0 /= w0;
        m1 /= w1;
        double s0 = 0, s1 = 0;
        for (int v = 0; v <= t; ++v)
            s0 += (v - m0) * (v - m0) * p[v];
        for (int v = t + 1; v < 256; ++v)
            s1 += (v - m1) * (v - m1) * p[v];
        const double within = s0 + s1;
        // Two pure greys leave no variance within the classes. The score is then 0, which still
        // beats the initial -1, so greys 10 and 200 are separated.
        const double c = within > 0 ? w0 * w1 * (m0 - m1) * (m0 - m1) / within : 0;
        if (c > best) {
            best = c;
            threshold = t;
        }
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = image[i] > threshold ? 255 : 0;
}

// Turns a blurred copy into distances from the border's grey and splits these with GlobalOtsu;
// `image` itself stays untouched. The mask has the same sense as that of fastseg_rgb, 0 for the
// book and 255 for the mat.
int fastseg_gray(const unsigned char* image, int width, int height, unsigned char* mask) {
    LibdewarpProfile profile("fastseg_gray");
    if (image == nullptr || mask == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    const size_t n = size_t(width) * height;
    std::vector<unsigned char> copy;
    try {
        copy.assign(image, image + n);
    } catch (const std::bad_alloc&) {
        DEWARP_THROW(kMemoryExhausted, "can't allocate memory ");
    }
    gaussian_blur(copy.data(), width, height, 1.0);
    unsigned char level = 0;
    get_background_mean(copy.data(), width, height, &level);
    const int a = level;
    int b = a <= 128 ? a : 255 - a;
    // The lower bound avoids a division by zero for level 0 and limits how far faint differences
    // are stretched. At level 240 the divisor is 35, not 15, so grey 220 maps to 20 * 255 / 35 =
    // 145.
    if (b < 36) b = 35;
    for (size_t i = 0; i < n; ++i)
        copy[i] = uint8_t(std::min(255, std::abs(copy[i] - a) * 255 / b));
    GlobalOtsu(width, height, copy.data(), mask);
    hor_close(mask, 255, 0, width, height, 4, false, false);
    ver_close(mask, 255, 0, width, height, 4, false);
    // Up to here the distant pixels, the book, are 255, and the closings are called with that
    // sense; inverting earlier would swap what they work on.
    for (size_t i = 0; i < n; ++i)
        mask[i] = uint8_t(255 - mask[i]);
    return kDone;
}

// Paints over the base in two halves that meet at the centre column, since its left and right
// parts have separate heights, and then the ruler's rectangle.
int base_removal_rgb(unsigned char* image, int width, int height, const unsigned char colour[3]) {
    LibdewarpProfile profile("base_removal_rgb");
    if (image == nullptr || colour == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    const double h = iniDouble("BSR_BASE_HALF_WID");
    const int xc = int(std::floor(width * 0.5));
    // Bounds are inclusive. Columns and the first row are clipped here but the last row is not, so
    // callers must keep y1 below the height.
    auto paint = [&](int y0, int y1, int x0, int x1) {
        x0 = std::max(0, x0);
        x1 = std::min(width - 1, x1);
        for (int y = std::max(0, y0); y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                std::memcpy(image + (size_t(y) * width + x) * 3, colour, 3);
    };
    paint(0, std::min(iniInt("BSR_BASE_LEFT_HEI"), height - 1), int(std::floor((0.5 - h) * width)), xc);
    paint(0, std::min(iniInt("BSR_BASE_RIGHT_HEI"), height - 1), xc, int(std::floor((0.5 + h) * width)));
    const int x0 = std::min(iniInt("RULER_STA_X"), width - 1),
              y0 = std::min(iniInt("RULER_STA_Y"), height - 1);
    const int x1 = std::min(iniInt("RULER_END_X"), width - 1),
              y1 = std::min(iniInt("RULER_END_Y"), height - 1);
    if (y1 >= y0 && x1 >= x0) paint(y0, y1, x0, x1);
    return kDone;
}

// Fills the base's columns, centred on the picture, in the top rows of a map with one byte per
// pixel.
int base_removal(unsigned char* map, int width, int height, unsigned char fill, int /*spare*/) {
    LibdewarpProfile profile("base_removal");
    if (map == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    const double h = iniDouble("BSR_BASE_HALF_WID");
    const int rows = std::min(iniInt("BSR_BASE_MIN_HEI"), height);
    const int x0 = std::max(0, int(std::floor((0.5 - h) * width)));
    const int x1 = std::min(width - 1, int(std::floor((0.5 + h) * width)));
    for (int y = 0; y < rows; ++y)
        for (int x = x0; x <= x1; ++x)
            map[size_t(y) * width + x] = fill;
    return kDone;
}

// Raises the cost to 255 where the reference stays at 20 or below for four rows running, in the
// gap under the base. x0..x1 and y0..y1 place both patches in the image; the patches themselves
// are packed rows of x1 - x0 + 1 bytes.
int remove_gap_gradients(const unsigned char* /*image*/, int width, int /*height*/, int x0, int x1, int y0,
                         int y1, const unsigned char* reference, unsigned char* cost) {
    LibdewarpProfile profile("remove_gap_gradients");
    if (reference == nullptr || cost == nullptr || x1 < x0 || y1 < y0) DEWARP_PARAM_ERROR();
    const int H = iniInt("BSR_BASE_MAX_HEI"), G = iniInt("BSR_BASE_MAX_GAP");
    const double h = iniDouble("BSR_BASE_HALF_WID");
    const int bx0 = int(std::floor((0.5 - h) * width)), bx1 = int(std::floor((0.5 + h) * width));
    if (x1 < bx0 || bx1 < x0) return kDone;
    // The gap runs from the base's lower edge (image row H) for G rows, plus the three rows the test
    // looks below; in patch rows, and never beyond the patch.
    const int m = x1 - x0 + 1, rows = y1 - y0 + 1;
    // With H = 100, G = 20 and a patch starting at image row 90, the gap covers patch rows 10 to
    // 33 at most, and a test may start at rows 10 to 30.
    const int first = H - y0, last = std::min(H + G + 3 - y0, rows - 1);
    if (last < 0 || first + 3 > last) return kDone;
    for (int x = std::max(x0, bx0); x <= std::min(x1, bx1); ++x) {
        const int c = x - x0;
        for (int r = std::max(0, first); r + 3 <= last; ++r) {
            bool flat = true;
            for (int k = 0; k < 4 && flat; ++k)
                flat = reference[size_t(r + k) * m + c] <= 20;
            if (!flat) continue;
            // The three rows above the start are raised too, so the edge just over the gap is
            // covered; near the patch's top they may not exist.
            for (int k = r - 3; k <= r; ++k)
                if (k >= 0) cost[size_t(k) * m + c] = 255;
        }
    }
    return kDone;
}

// Looks for a row near the expected height where the picture brightens downwards, checks its
// strength, learns the colour beneath it and follows that colour sideways. Finding no base is not
// an error: the result is still kDone, with -1 in the row and the columns, so callers must test
// `baseRow`.
int base_detection(const unsigned char* image, int width, int height, int* baseRow, int baseColumns[4]) {
    LibdewarpProfile profile("base_detection");
    if (image == nullptr || baseRow == nullptr || baseColumns == nullptr || width < 1 || height < 1)
        DEWARP_PARAM_ERROR();
    *baseRow = -1;
    std::fill(baseColumns, baseColumns + 4, -1);
    const double h = iniDouble("BSR_BASE_HALF_WID");
    const int H = iniInt("BSR_BASE_MAX_HEI");
    // The search runs in a centred window: width 1000 and h = 0.1 give d = 200, e = 400 and f =
    // 201, so window column j is image column e + j.
    const int d = int(std::floor(2 * h * width));
    const int e = width - d < 2 ? 0 : (width - d) / 2;
    const int right = std::min((width + d) / 2, width - 1);
    const int f = right - e + 1;
    const int rows = std::min(H + 121, height);
    if (f < 5 || rows < 7) return kDone;
    // Per pixel the brightest channel, and its brightening downwards over six rows.
    std::vector<int> M(static_cast<size_t>(f) * rows), D(static_cast<size_t>(f) * rows, 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < f; ++x) {
            const unsigned char* p = image + (size_t(y) * width + e + x) * 3;
            M[size_t(y) * f + x] = std::max({p[0], p[1], p[2]});
        }
    // Rows are limited to the neighbourhood of H and to those with three rows on either side;
    // elsewhere D stays 0. Darkening counts as 0.
    for (int i = std::max(3, H - 15); i <= std::min(H + 11, rows - 4); ++i)
        for (int j = 0; j < f; ++j)
            D[size_t(i) * f + j] = std::max(0, M[size_t(i + 3) * f + j] - M[size_t(i - 3) * f + j]);
    // The edge is judged in two bands, at 20 to 40 and 60 to 80 percent of the window, leaving out
    // its middle and its ends.
    const int a0 = int(0.2 * f), a1 = int(0.4 * f), b0 = int(0.6 * f), b1 = int(0.8 * f);
    auto inBands = [&](int j) { return (j >= a0 && j < a1) || (j >= b0 && j < b1); };
    std::vector<int64_t> score(static_cast<size_t>(rows), 0), smooth(static_cast<size_t>(rows), 0);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < f; ++j)
            if (inBands(j) && D[size_t(i) * f + j] > 39) score[size_t(i)] += D[size_t(i) * f + j];
    int E = -1;
    for (int i = 1; i <= std::min(H + 119, rows - 2); ++i) {
        smooth[size_t(i)] = (score[size_t(i - 1)] + 2 * score[size_t(i)] + score[size_t(i + 1)]) / 4;
        if (smooth[size_t(i)] > 0 && (E < 0 || smooth[size_t(i)] > smooth[size_t(E)])) E = i;
    }
    if (E < 0) return kDone;
    int strong = 0;
    for (int j = 0; j < f; ++j)
        if (inBands(j) && D[size_t(E) * f + j] > 39) ++strong;
    // Dividing by the strong columns gives the average brightening per column, which must reach
    // 80. Smoothing can put the peak on a row with no strong column, hence the test for zero
    // first.
    if (strong == 0 || smooth[size_t(E)] / strong < 80) return kDone;

    // The base's colour below its edge, and the columns that hold it.
    std::vector<int> keyHist(32768, 0);
    // Sampling starts 15 rows below the edge, clear of the transition, and uses just the columns
    // where the edge is strong.
    for (int y = E + 15; y < std::min(E + 30, rows); ++y)
        for (int j = 0; j < f; ++j)
            if (inBands(j) && D[size_t(E) * f + j] > 39)
                ++keyHist[size_t(colourKey(image + (size_t(y) * width + e + j) * 3))];
    const int mode = int(std::max_element(keyHist.begin(), keyHist.end()) - keyHist.begin());
    // Undoes colourKey: 25990 gives 25, 12 and 6. The tolerance of 5 below is in these steps of
    // eight levels.
    const int m0 = mode >> 10, m1 = (mode % 1024) >> 5, m2 = mode % 32;
    std::vector<char> base(static_cast<size_t>(f), 0);
    for (int j = 0; j < f; ++j) {
        if (D[size_t(E) * f + j] <= 39) continue;
        int alike = 0;
        for (int y = E; y <= std::min(E + 60, height - 1); ++y) {
            const unsigned char* p = image + (size_t(y) * width + e + j) * 3;
            if (std::abs((p[0] >> 3) - m0) <= 5 && std::abs((p[1] >> 3) - m1) <= 5 &&
                std::abs((p[2] >> 3) - m2) <= 5)
                ++alike;
        }
        // A column belongs to the base if its edge is strong and at least 15 of the up to 61 rows
        // from E down have the base's colour.
        base[size_t(j)] = alike > 14;
    }
    *baseRow = E;
    // Two starts, at 30 and 70 percent, are each walked left and right to the first column off the
    // base, or to the window's end or middle. With f = 201 and base columns 20 to 180 the result
    // is 19, 100, 100, 181; a start off the base leaves both its values in place.
    int c[4] = {int(0.3 * f), int(0.3 * f), int(0.7 * f), int(0.7 * f)};
    while (c[0] > 0 && base[size_t(c[0])])
        --c[0];
    while (c[1] < f / 2 && base[size_t(c[1])])
        ++c[1];
    while (c[2] > f / 2 && base[size_t(c[2])])
        --c[2];
    while (c[3] < f - 1 && base[size_t(c[3])])
        ++c[3];
    for (int i = 0; i < 4; ++i)
        baseColumns[i] = c[i] + e;
    return kDone;
}

} // namespace dewarp
