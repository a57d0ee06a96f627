// White-paper judgements: the coarse count of marks darker than a neighbour, then a statistical
// look at the whole grey page that can overrule a "blank".
#include "BlankPage.h"

#include <qv/bitmap/Label.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>

namespace blank {

namespace {

// A pair for one sensitivity: the brightness step that makes a mark, and the base number of marks,
// which is later scaled by resolution.
struct Sample {
    int edgeThreshold, allowedMarks;
};

// Sensitivity runs from -5 to 5 and lower values judge more strictly. s = 0 gives {40, 25}, while
// a value out of range gives {40, 24}, so the two are not the same.
Sample Variant1Table(int s) {
    static constexpr int kEdge[11] = {30, 30, 30, 35, 40, 40, 45, 50, 60, 80, 128};
    static constexpr int kMarks[11] = {10, 15, 20, 20, 20, 25, 25, 30, 50, 50, 50};
    if (s < -5 || s > 5) return {40, 24};
    return {kEdge[s + 5], kMarks[s + 5]};
}

// Here s runs from -2 to 2, and the answer for a value out of range equals that for s = 0, {40,
// 24}.
Sample Variant2Table(int s) {
    static constexpr int kEdge[5] = {30, 35, 40, 45, 45};
    static constexpr int kMarks[5] = {20, 20, 24, 24, 30};
    if (s < -2 || s > 2) return {40, 24};
    return {kEdge[s + 2], kMarks[s + 2]};
}

// Same marks as in the second variant with every edge step 15 lower, so fainter print counts.
Sample Variant3Table(int s) {
    static constexpr int kEdge[5] = {15, 20, 25, 30, 30};
    static constexpr int kMarks[5] = {20, 20, 24, 24, 30};
    if (s < -2 || s > 2) return {25, 24};
    return {kEdge[s + 2], kMarks[s + 2]};
}

// Call it after RectangleFits, since it computes the region pointer without checks. It leaves
// pixelsPerMm, edgeThreshold and distanceFactor to the caller.
void FillWork(const KELVAIMG& image, INHERIT_INF& w) {
    w.image = image.pData;
    w.rowBytes = image.nLineBytes;
    w.width = image.nWidth;
    w.height = image.nHeight;
    w.size = image.nImageSize;
    w.xResolution = image.nXReso;
    w.yResolution = image.nYReso;
    w.bits = 8;
    w.left = image.nStartX;
    w.top = image.nStartY;
    w.right = image.nEndX;
    w.bottom = image.nEndY;
    // The size_t product keeps the offset of a large page from overflowing an int.
    w.region = image.pData + w.left + size_t(w.top) * size_t(w.rowBytes);
    w.regionWidth = w.right - w.left + 1;
    w.regionHeight = w.bottom - w.top + 1;
    w.lastColumn = w.right - w.left;
    w.lastRow = w.bottom - w.top;
    w.callerOwned = 1;
}

// A valid rectangle inside the image; false for one that would read outside it.
bool RectangleFits(const KELVAIMG& image) {
    // The null test comes first and the end coordinates are inclusive, so nEndX may be at most
    // nWidth - 1. A rectangle of one pixel passes; the counting functions then answer 0 for it.
    return image.pData != nullptr && image.nWidth > 0 && image.nHeight > 0 &&
           image.nLineBytes >= image.nWidth && image.nStartX >= 0 && image.nStartY >= 0 &&
           image.nStartX <= image.nEndX && image.nStartY <= image.nEndY && image.nEndX < image.nWidth &&
           image.nEndY < image.nHeight;
}

// Doubles hold these counts exactly and save casts in the divisions that follow.
std::vector<double> Histogram(const Bytes& v) {
    std::vector<double> h(256, 0.0);
    for (uint8_t b : v)
        h[b] += 1;
    return h;
}

} // namespace

// Samples a grid and compares each point with four neighbours t pixels away. A point darker than a
// neighbour by more than the threshold uses up one unit of the allowance, and running out means
// the page is not white. The slow shading of paper changes little over t pixels and so does not
// count.
int img_gray2mono_imgall_uragami(uint8_t* region, int rowBytes, int width, int height, int, int xRes, int,
                                 int firstColumn, int firstRow, int lastColumn, int lastRow, int allowedMarks,
                                 INHERIT_INF* work) {
    if (firstColumn >= lastColumn || firstRow >= lastRow) return 0;
    const int l = work->pixelsPerMm;
    // About half a millimetre plus one pixel between samples. At 200 dpi l is 8 and k is 5, so 25
    // allowed marks become 25 * 8 / 5 = 40 hits.
    const int k = l / 2 + 1;
    const int count0 = allowedMarks * l / k;
    int allowance = count0;
    const int threshold = work->edgeThreshold;
    // The distance grows with resolution so that it stays near a third of a millimetre, e.g. 4
    // pixels at 300 dpi and 8 at 600.
    const int t = xRes >= 600 ? 8 : xRes >= 300 ? 4 : 2;
    const uint8_t* first = region;
    const uint8_t* end = region + size_t(height - 1) * rowBytes + width; // one past the last row's end
    const int top = work->top, left = work->left;
    for (int y = firstRow; y <= lastRow; y += k) {
        for (int x = firstColumn; x <= lastColumn; x += k) {
            const uint8_t* p = region + size_t(y) * rowBytes + x;
            const int P = *p;
            // Starting at 0 drops neighbours that are darker than the point, and a neighbour that
            // is skipped adds nothing.
            int n = 0;
            const uint8_t* up = p - ptrdiff_t(t) * rowBytes;
            // The row must lie in the image and the address must not precede the region; both must
            // hold before the byte is read.
            if (y + top - t >= 0 && up >= first) n = std::max(n, int(*up) - P);
            const uint8_t* down = p + ptrdiff_t(t) * rowBytes;
            if (y + t - top <= height && down < end) n = std::max(n, int(*down) - P);
            const uint8_t* lft = p - t;
            if (x + left - t >= 0 && lft >= first) n = std::max(n, int(*lft) - P);
            const uint8_t* rgt = p + t;
            if (x + t - left <= width && rgt < end) n = std::max(n, int(*rgt) - P);
            if (n > threshold) {
                // With an allowance of 40, forty marks are accepted and the forty-first ends the
                // scan.
                if (allowance <= 0) {
                    BlankPageLog(kLogTrace, "Blank:uragami: th=%d count0=%d count=%d result=NoWhite",
                                 threshold, count0, allowance);
                    return 0;
                }
                --allowance;
            }
        }
    }
    BlankPageLog(kLogTrace, "Blank:uragami: th=%d count0=%d count=%d result=  White", threshold, count0,
                 allowance);
    return 1;
}

// The same count as above on the inside of the region alone, so that shadows and punch marks near
// the border do not make a page non-white.
int img_gray2mono_imgall_uragami(uint8_t* region, int rowBytes, int width, int height, int, int xRes,
                                 int yRes, int firstColumn, int firstRow, int lastColumn, int lastRow,
                                 int allowedMarks, INHERIT_INF2* work) {
    // Roughly the pixels in a millimetre in each direction; below 25 dpi they would be 0 and the
    // divisions below would fail.
    const int lx = xRes / 25, ly = yRes / 25;
    if (lx <= 0 || ly <= 0) return 0;
    // Margins are 4 units for a side under 158 units and 16 otherwise. At 200 dpi an A4 width of
    // 1654 pixels is 206 units, so 16 * 8 = 128 pixels are skipped on each side.
    const int mx = lx * (width / lx < 158 ? 4 : 16);
    const int my = ly * (height / ly < 158 ? 4 : 16);
    // A region used up by its margins cannot be judged and counts as not white.
    if (!(firstColumn + mx < lastColumn - mx) || !(firstRow + my < lastRow - my)) return 0;
    const double f = work->distanceFactor;
    // The neighbours are read without bounds tests, so d must not exceed the margins. At 300 dpi d
    // is 4 or 8 and the horizontal margin at least 48.
    const int d = xRes >= 600 ? int(f * 6) : xRes >= 300 ? int(f * 4) : int(f * 2);
    const int l = work->pixelsPerMm;
    const int k = l / 2 + 1;
    int allowance = allowedMarks * l / k;
    for (int y = firstRow + my; y <= lastRow - my; y += k) {
        for (int x = firstColumn + mx; x <= lastColumn - mx; x += k) {
            const uint8_t* p = region + size_t(y) * rowBytes + x;
            const int P = *p;
            const int n = std::max({0, int(p[-ptrdiff_t(d) * rowBytes]) - P,
                                    int(p[ptrdiff_t(d) * rowBytes]) - P, int(p[-d]) - P, int(p[d]) - P});
            if (n > work->edgeThreshold) {
                if (allowance <= 0) return 0;
                --allowance;
            }
        }
    }
    return 1;
}

// Two tests must both pass: few strong brightness steps on the sampling grid, and no large
// connected dark patch. Steps too weak to count as marks are added up for the caller.
int img_gray2mono_imgall_uragami3(uint8_t* region, int rowBytes, int width, int height, int, int xRes,
                                  int yRes, int firstColumn, int firstRow, int lastColumn, int lastRow,
                                  int allowedMarks, INHERIT_INF2* work, unsigned* weakCount, int s) {
    const int lx = xRes / 25, ly = yRes / 25;
    if (lx <= 0 || ly <= 0) return 0;
    const int mx = lx * (width / lx < 158 ? 4 : 16);
    const int my = ly * (height / ly < 158 ? 4 : 16);
    if (!(firstColumn + mx < lastColumn - mx) || !(firstRow + my < lastRow - my)) return 0;
    const int x0 = firstColumn + mx, y0 = firstRow + my;
    // These are the last inclusive offsets inside the margins, so the pixel counts are one more.
    const int Nw = (lastColumn - mx) - x0, Nh = (lastRow - my) - y0;
    const int columns = Nw + 1, rows = Nh + 1;
    const double f = work->distanceFactor;
    const int d = xRes >= 600 ? int(f * 6) : xRes >= 300 ? int(f * 4) : int(f * 2);
    // The inner rectangle is addressed in place, so neighbour reads reach into the margins around
    // it.
    uint8_t* inner = region + size_t(y0) * rowBytes + x0;

    // Binarisation level of the inner region, and its dark pixels as a bitmap.
    KELVAIMG innerImage{inner, 8, 0, columns, rows, rowBytes, rowBytes * rows, xRes, yRes, 0, 0, Nw, Nh};
    double hist[256];
    img_hist_make(&innerImage, hist);
    uint8_t Lb = 0;
    img_hist_bw(hist, &Lb);
    // The level from the histogram is held between 190 and 210: 150 becomes 190 and 230 becomes
    // 210. A very dark or very light page thus cannot shift the bitmap far.
    const int dark = std::max(190, std::min(int(Lb), 210));
    // Rounds up to whole bytes: 9 columns give Nw = 8 and two bytes.
    const int bitRow = (Nw + 8) / 8;
    std::vector<uint8_t> bits;
    try {
        bits.assign(size_t(bitRow) * size_t(rows), 0);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a result code here, as the exported callers do not catch
        // it for this function.
        return kWhitePaperFailed;
    }
    // One bit for each pixel, with the leftmost in the top bit; set bits are dark.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            if (inner[size_t(y) * rowBytes + x] <= dark)
                bits[size_t(y) * bitRow + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));

    const int l = work->pixelsPerMm;
    const int k = l / 2 + 1;
    const int allowed = allowedMarks * l / k;
    // Pixels of an A4 page at this resolution, 1654 * 2339 at 200 dpi. The allowance is scaled to
    // the region's area, so 38 marks for a full page become 19 for half of one.
    const double a4 = double(int(xRes * 210 / 25.4) + 1) * double(int(yRes * 297 / 25.4) + 1);
    int R = int(double(width) * height * allowed / a4 + 0.5);
    // Pages under 89 mm on either side, after truncation, follow the small-page limits: 700 pixels
    // at 200 dpi give 88.
    const bool small = int(width * 25.4 / xRes) < 89 || int(height * 25.4 / yRes) < 89;
    // Steps above an edge value are marks; steps between weak and edge are only counted.
    struct Row {
        int innerEdge, bandEdge, innerWeak, bandWeak;
    };
    static constexpr Row kLarge[5] = {
        {30, 45, 15, 30}, {30, 45, 15, 30}, {30, 45, 15, 30}, {50, 65, 35, 50}, {70, 85, 55, 70}};
    static constexpr Row kSmall[5] = {
        {20, 20, 10, 10}, {25, 25, 15, 15}, {30, 30, 15, 15}, {50, 50, 35, 35}, {70, 70, 55, 55}};
    // Rows follow s from -2 to 2, and a value out of range takes the middle row.
    const int index = s >= -2 && s <= 2 ? s + 2 : 2;
    const Row& large = kLarge[index];
    const Row& smallRow = kSmall[index];
    // Weak steps are sorted by size, as the range that matters is picked after the scan.
    int weakHist[256] = {};
    for (int y = 0; y < rows; y += k) {
        for (int x = 0; x < columns; x += k) {
            const uint8_t* p = inner + size_t(y) * rowBytes + x;
            const int P = *p;
            const int n = std::max({0, int(p[-ptrdiff_t(d) * rowBytes]) - P,
                                    int(p[ptrdiff_t(d) * rowBytes]) - P, int(p[-d]) - P, int(p[d]) - P});
            // Small pages use the edge step from the variant's table instead of a value from these
            // rows.
            int edge = work->edgeThreshold, weak = smallRow.innerWeak;
            if (!small) {
                // The outer strips and a cross through the middle get higher limits, which suits
                // shadows and fold lines. With 2000 rows and my = 128, the middle strip is the
                // rows between 936 and 1064.
                const bool band = y < my || y > rows - my || (y > (rows - my) / 2 && y < (rows + my) / 2) ||
                                  x < mx || x > columns - mx ||
                                  (x > (columns - mx) / 2 && x < (columns + mx) / 2);
                edge = band ? large.bandEdge : large.innerEdge;
                weak = band ? large.bandWeak : large.innerWeak;
            }
            if (n > edge) {
                // Leaving here skips the update below, so `weakCount` keeps its earlier value.
                if (R <= 0) return 0;
                --R;
            } else if (n > weak) {
                ++weakHist[std::min(n, 255)];
            }
        }
    }
    // Starts from the total so far, which lets several pages add up.
    unsigned total = weakCount != nullptr ? *weakCount : 0;
    // On larger pages bandWeak equals innerEdge in every row, so what lies above it comes from the
    // strips; weak steps of the inner area drop out. Small pages add steps from 15 to 30.
    for (int i = 0; i < 256; ++i)
        if (small ? (i >= 15 && i <= 30) : i > large.bandWeak) total += unsigned(weakHist[i]);
    // The total is kept if it reaches what is left of the allowance, and otherwise goes back to 0.
    if (weakCount != nullptr) *weakCount = int64_t(total) >= R ? total : 0;
    // A level this low skips the search for patches and accepts the page on the edge count alone.
    if (Lb <= 128) return 1;

    ABITMAP bmp{bits.data(), int64_t(bits.size()), 1, 0, columns, rows, bitRow};
    CLbl_data labels;
    if (lbl_main2(&bmp, nullptr, &labels) != 0) return kWhitePaperFailed;
    if (labels.count == 0) return 1;
    // The least patch size falls with s: at 200 dpi it is 11 pixels for -2, 30 for -1 and 62,
    // about 8 mm, for the rest.
    const int Sx = s == -2 ? xRes / 18 : s == -1 ? 11 * xRes / 72 : int(8 * xRes / 25.4);
    const int Sy = s == -2 ? yRes / 18 : s == -1 ? 11 * yRes / 72 : int(8 * yRes / 25.4);
    // Labels are numbered from 1, so the rectangle at index 0 is not looked at.
    for (int64_t i = 1; i <= labels.count; ++i) {
        const KRECT& r = labels.rects[i];
        // Both sides must be large, so a long thin line does not fail the page here.
        if (r.x2 - r.x1 >= Sx && r.y2 - r.y1 >= Sy) return 0;
    }
    return 1;
}

// Works in three parts that do not overlap: top rows, bottom rows, and the two side strips of the
// rows between.
int Count_Page_Edge_Black(const uint8_t* mask, int g, int height, int width) {
    int count = 0;
    auto row = [&](int y) {
        for (int x = 0; x < width; ++x)
            count += mask[size_t(y) * width + x] == 0;
    };
    for (int y = 0; y < std::min(g, height); ++y)
        row(y);
    // Starting at g or later keeps rows from counting twice on a low page: height 50 with g = 30
    // gives rows 0 to 29 and then 30 to 49.
    for (int y = std::max(g, height - g); y < height; ++y)
        row(y);
    // When the top and bottom bands already cover the height, no rows are left for the side
    // strips.
    if (height > 2 * g)
        for (int y = g; y < height - g; ++y)
            for (int x = 0; x < width; ++x)
                if (x < g || x >= width - g) count += mask[size_t(y) * width + x] == 0;
    return count;
}

// Looks at every fourth pixel of every fourth row, a sixteenth of the page, and turns the counts
// into percentages.
void img_hist_make(const KELVAIMG* image, double hist[256]) {
    std::fill(hist, hist + 256, 0.0);
    for (int y = 0; y < image->nHeight; y += 4)
        for (int x = 0; x < image->nWidth; x += 4)
            hist[image->pData[size_t(y) * image->nLineBytes + x]] += 1;
    // Rounds up as the loops do: a width of 10 is sampled at 0, 4 and 8, and (10 + 3) / 4 is 3.
    const double samples = double((image->nWidth + 3) / 4) * double((image->nHeight + 3) / 4);
    for (int i = 0; i < 256; ++i)
        hist[i] = samples > 0 ? hist[i] / samples * 100 : 0;
}

// Tries each level as a split and takes the one with the least squared distance of the greys from
// two fixed centres, the middles of the dark and the light range. For level 200 these are 100 and
// 227.
void img_hist_bw(const double hist[256], uint8_t* level) {
    double best = 0;
    int bestLevel = 10;
    for (int i = 10; i <= 239; ++i) {
        double cost = 0;
        for (int j = 0; j < 256; ++j) {
            const double m = j < i ? i / 2 : (255 - i) / 2 + i;
            cost += hist[j] * (m - j) * (m - j);
        }
        // The strict comparison keeps the lowest level on a tie, so an all-zero histogram gives
        // 10.
        if (i == 10 || cost < best) {
            best = cost;
            bestLevel = i;
        }
    }
    *level = uint8_t(bestLevel);
}

// ---- Statistics ----

double calc_stddev(const Bytes& v) {
    if (v.empty()) return 0;
    double s = 0, s2 = 0;
    for (uint8_t b : v) {
        s += b;
        s2 += double(b) * b;
    }
    const double n = double(v.size()), m = s / n;
    // Rounding can leave a tiny negative variance for a flat page, and its square root would be
    // NaN.
    return std::sqrt(std::max(0.0, s2 / n - m * m));
}

// Distance between the first grey where the running share reaches 5 percent and the last where it
// is at most 95 percent. A page of grey 240 alone gives 239 - 240 = -1, so the result can be
// negative; empty input also gives -1.
int hist_width(const Bytes& v) {
    const std::vector<double> h = Histogram(v);
    const double n = double(v.size());
    double F = 0;
    int a = 256, b = -1;
    for (int i = 0; i < 256; ++i) {
        F += n > 0 ? h[size_t(i)] / n : 0;
        if (a == 256 && F >= 0.05) a = i;
        if (F <= 0.95) b = i;
    }
    return b - a;
}

// In bits, from 0 for one grey to 8 for an even spread over all 256; two equally common greys give
// 1.
double entropy_value(const Bytes& v) {
    const std::vector<double> h = Histogram(v);
    const double n = double(v.size());
    double e = 0;
    // Empty bins are skipped because log2(0) is not finite. With no pixels every bin is empty, so
    // n is not used as a divisor.
    for (double c : h)
        if (c > 0) e -= (c / n) * std::log2(c / n);
    return e;
}

// Percentage of pixels with a strong Sobel gradient. The border is not tested but stays in the
// divisor, so a tiny page scores slightly low.
double edge_density(const Bytes& v, int W, int H) {
    if (H < 3 || W < 3) return 0;
    int64_t edges = 0;
    auto P = [&](int x, int y) { return int(v[size_t(y) * W + x]); };
    for (int y = 1; y <= H - 2; ++y)
        for (int x = 1; x <= W - 2; ++x) {
            // The weights on each side add up to 4, so a straight vertical step of 26 greys gives
            // 104 and counts, while one of 25 gives exactly 100 and does not.
            const int gx = (P(x + 1, y - 1) + P(x + 1, y + 1) + 2 * P(x + 1, y)) -
                           (P(x - 1, y - 1) + P(x - 1, y + 1) + 2 * P(x - 1, y));
            const int gy = (P(x - 1, y + 1) + P(x + 1, y + 1) + 2 * P(x, y + 1)) -
                           (P(x - 1, y - 1) + P(x + 1, y - 1) + 2 * P(x, y - 1));
            edges += std::abs(gx) + std::abs(gy) > 100;
        }
    return 100.0 * double(edges) / (double(W) * H);
}

// Variance of the four-neighbour Laplacian: flat or evenly sloping paper stays near 0 and sharp
// print raises it.
double laplace_variance(const Bytes& v, int W, int H) {
    double s = 0, s2 = 0;
    int64_t n = 0;
    auto P = [&](int x, int y) { return int(v[size_t(y) * W + x]); };
    for (int y = 1; y <= H - 2; ++y)
        for (int x = 1; x <= W - 2; ++x) {
            const double L = 4 * P(x, y) - P(x - 1, y) - P(x + 1, y) - P(x, y - 1) - P(x, y + 1);
            s += L;
            s2 += L * L;
            ++n;
        }
    const double m = s / double(n); // NaN without interior pixels: every comparison then fails
    return s2 / double(n) - m * m;
}

// True when dark pixels are few and their largest connected group is small, which tells dust from
// text or pictures. A page with no dark pixel passes too.
bool allow_big_dust_gate(const Bytes& v, int W, int H, int darkLevel, double maxDark, double maxBlob) {
    if (v.empty() || W <= 0 || H <= 0) return false;
    const double area = double(W) * H;
    size_t dark = 0;
    for (uint8_t b : v)
        dark += b <= darkLevel;
    // The cheap share test goes first and spares the search for groups on pages with much print.
    if (double(dark) / area >= maxDark) return false;
    std::vector<uint8_t> seen(v.size(), 0);
    // An explicit stack replaces recursion, which a large dark patch could drive too deep.
    std::vector<int> stack;
    stack.reserve(1024);
    int64_t largest = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (seen[i] || v[i] > darkLevel) continue;
        int64_t size = 0;
        // Marked when pushed, not when popped, so a pixel enters the stack once and is counted
        // once.
        seen[i] = 1;
        stack.push_back(int(i));
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            ++size;
            const int px = p % W, py = p / W;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int qx = px + dx, qy = py + dy;
                    // Testing the column as well as the row stops a group from wrapping from one
                    // row's end to the next row's start.
                    if (qx < 0 || qy < 0 || qx >= W || qy >= H) continue;
                    const size_t q = size_t(qy) * W + qx;
                    if (seen[q] || v[q] > darkLevel) continue;
                    seen[q] = 1;
                    stack.push_back(int(q));
                }
        }
        largest = std::max(largest, size);
    }
    return double(largest) / area <= maxBlob;
}

// Share of pixels at or above `level`; an empty rectangle gives 0 and so never passes as white.
double white_coverage(const Bytes& v, int rowLength, const ROI& roi, int level) {
    const double area = double(roi.right - roi.left) * (roi.bottom - roi.top);
    if (area <= 0) return 0;
    int64_t white = 0;
    for (int y = roi.top; y < roi.bottom; ++y)
        for (int x = roi.left; x < roi.right; ++x)
            white += v[size_t(y) * rowLength + x] >= level;
    return double(white) / area;
}

int percentile_from_hist(const Bytes& v, double f) {
    if (v.empty()) return 255;
    const std::vector<double> h = Histogram(v);
    const int64_t n = int64_t(v.size());
    // The rank is held between 1 and n. For 20 pixels and a fraction of 0.01 it rounds to 0 and is
    // raised to 1, the darkest pixel; rank 0 would match grey 0 at once.
    const int64_t target = std::clamp<int64_t>(int64_t(std::floor(f * double(n) + 0.5)), 1, n);
    int64_t run = 0;
    for (int i = 0; i < 256; ++i) {
        run += int64_t(h[size_t(i)]);
        if (run >= target) return i;
    }
    return 255;
}

// Drops the padding at the row ends, which the statistics need as they index by width. It takes
// the whole image, not the nStartX to nEndY rectangle.
void extractGray(const KELVAIMG& image, Bytes& out) {
    out.resize(size_t(image.nWidth) * size_t(image.nHeight));
    for (int y = 0; y < image.nHeight; ++y)
        std::copy_n(image.pData + size_t(y) * image.nLineBytes, image.nWidth,
                    out.begin() + ptrdiff_t(y) * image.nWidth);
}

// A chain of tests from cheap to costly, where the first that matches decides: white coverage,
// flat background, narrow spread of greys, dust, then signs of content. A page with no clear sign
// of content ends as blank.
JudgeResult judge_gray_image(const Bytes& p, int W, int H, const Thresholds& t) {
    JudgeResult r;
    // Cuts a centred span from one axis. For 1000 pixels the margin is 60 on each side, 90 percent
    // of the remaining 880 is 792, and the span is 104 to 896.
    auto axis = [&](int L, int& start, int& end) {
        const int m = int(std::floor(t.marginRatio * L));
        const int inner = L - m > m ? L - 2 * m : L;
        const int s = int(std::floor(t.roiRatio * inner));
        const int off = (L - s) / 2;
        start = L - s >= -1 ? off : 0;
        end = std::min(s + off, L);
        // On a tiny axis the span can round to nothing: length 1 gives s = 0, so the full length
        // is used.
        if (end <= start) {
            start = 0;
            end = L;
        }
    };
    ROI roi;
    axis(W, roi.left, roi.right);
    axis(H, roi.top, roi.bottom);
    const double c240 = white_coverage(p, W, roi, t.whiteLevel);
    if (c240 >= t.whiteCoverage) {
        r.blank = true;
        r.reason = "white_coverage";
        return r;
    }
    // A second, lower level accepts slightly grey paper but asks for 99 percent coverage in
    // return.
    const double c235 = white_coverage(p, W, roi, 235);
    if (c235 >= 0.99) {
        r.blank = true;
        r.reason = "white_coverage_235";
        return r;
    }
    const int Wr = roi.right - roi.left, Hr = roi.bottom - roi.top;
    // R is the cropped page as scanned. K is a copy with sparse columns and rows whitened; it is
    // used for the edge and Laplace measures alone.
    Bytes R(size_t(Wr) * size_t(Hr));
    for (int y = 0; y < Hr; ++y)
        std::copy_n(p.begin() + ptrdiff_t(roi.top + y) * W + roi.left, Wr, R.begin() + ptrdiff_t(y) * Wr);
    Bytes K = R;
    int cleaned = 0;
    for (int x = 0; x < Wr; ++x) {
        int dark = 0;
        for (int y = 0; y < Hr; ++y)
            dark += R[size_t(y) * Wr + x] < 229;
        // Fewer than 4 percent dark pixels, e.g. under 40 in 1000, are taken as specks. A column
        // with none passes as well and is counted.
        if (double(dark) / Hr < 0.04) {
            ++cleaned;
            for (int y = 0; y < Hr; ++y)
                K[size_t(y) * Wr + x] = 255;
        }
    }
    // When over a quarter of the columns were whitened the cleaning is undone, since sparse print
    // could vanish with it.
    if (cleaned > 0.25 * Wr) K = R;
    cleaned = 0;
    // Darkness is counted in R, so the column step has no influence on which rows are cleaned.
    for (int y = 0; y < Hr; ++y) {
        int dark = 0;
        for (int x = 0; x < Wr; ++x)
            dark += R[size_t(y) * Wr + x] < 229;
        if (double(dark) / Wr < 0.04) {
            ++cleaned;
            std::fill_n(K.begin() + ptrdiff_t(y) * Wr, Wr, 255);
        }
    }
    // Going back to R here also drops what the column step had whitened.
    if (cleaned > 0.25 * Hr) K = R;
    // Range of greys without the darkest and lightest percent, so single specks do not widen it.
    const int G = percentile_from_hist(R, 0.99) - percentile_from_hist(R, 0.01);

    double resDev = 0, resEdge = 0;
    // A page smaller than the 15 x 15 window leaves both residual values at 0, and the first test
    // below then rests on G.
    if (Wr >= 15 && Hr >= 15) {
        // A table of running sums with an extra row and column of zeros, so windows at the border
        // need no special case. Each window mean then costs four lookups whatever its size.
        std::vector<int64_t> sat(size_t(Wr + 1) * size_t(Hr + 1), 0);
        for (int y = 0; y < Hr; ++y)
            for (int x = 0; x < Wr; ++x)
                sat[size_t(y + 1) * (Wr + 1) + x + 1] =
                    R[size_t(y) * Wr + x] + sat[size_t(y) * (Wr + 1) + x + 1] +
                    sat[size_t(y + 1) * (Wr + 1) + x] - sat[size_t(y) * (Wr + 1) + x];
        auto box = [&](int x0, int y0, int x1, int y1) { // inclusive-exclusive
            return sat[size_t(y1) * (Wr + 1) + x1] - sat[size_t(y0) * (Wr + 1) + x1] -
                   sat[size_t(y1) * (Wr + 1) + x0] + sat[size_t(y0) * (Wr + 1) + x0];
        };
        double s = 0, s2 = 0;
        int64_t n = 0, edges = 0;
        auto P = [&](int x, int y) { return int(R[size_t(y) * Wr + x]); };
        // The bounds keep the window inside: with 15 rows just y = 7 remains.
        for (int y = 7; y <= Hr - 8; ++y)
            for (int x = 7; x <= Wr - 8; ++x) {
                // Subtracting the mean of the 225 pixels around removes slow shading, so what is
                // left is texture or print.
                const double mean = double(box(x - 7, y - 7, x + 8, y + 8)) / 225.0;
                const double res = P(x, y) - mean;
                s += res;
                s2 += res * res;
                ++n;
                // A gentler edge test than the Sobel one: the horizontal and vertical differences
                // must add up to more than 40.
                edges += std::abs(P(x + 1, y) - P(x - 1, y)) + std::abs(P(x, y + 1) - P(x, y - 1)) > 40;
            }
        if (n > 0) {
            const double m = s / double(n);
            resDev = std::sqrt(std::max(0.0, s2 / double(n) - m * m));
            resEdge = 100.0 * double(edges) / double(n);
        }
    }
    if (G < 60 && resDev < 4.6 && resEdge < 0.18) {
        r.blank = true;
        r.reason = "quantile+residual";
        r.histWidth = G;
        return r;
    }
    // Near misses of the coverage tests are accepted when the greys are close together and the
    // uncleaned page has few edges.
    if ((c235 >= 0.992 || c240 >= 0.985) && G < 60 && edge_density(R, Wr, Hr) < 0.25) {
        r.blank = true;
        r.reason = "quantile+whitecov";
        r.histWidth = G;
        return r;
    }
    // The spread measures use R so that no mark is hidden from them, while the edge measures use K
    // so that stray specks do not look like print.
    r.stddev = calc_stddev(R);
    r.entropy = entropy_value(R);
    r.histWidth = hist_width(R);
    r.edgeDensity = edge_density(K, Wr, Hr);
    r.laplaceVar = laplace_variance(K, Wr, Hr);
    if (r.stddev < t.monoMaxStd && r.entropy < t.monoMaxEntropy && r.edgeDensity < t.monoMaxEdge) {
        r.blank = true;
        r.reason = "monotone";
        return r;
    }
    // Fewer than 1.5 percent of pixels at 200 or darker, with no group above 0.6 percent, pass as
    // dust. In a million pixels that is under 15000 dark ones and at most 6000 in one group.
    if (allow_big_dust_gate(R, Wr, Hr, 200, 0.015, 0.006)) {
        // A fresh result is returned, so the measures taken above are reported as 0.
        JudgeResult dust;
        dust.blank = true;
        dust.reason = "allow_big_dust";
        return dust;
    }
    if (r.histWidth < t.gateMaxHistWidth && r.entropy < t.gateMaxEntropy && r.edgeDensity < t.gateMaxEdge) {
        r.blank = true;
        r.reason = "gate_blank";
        return r;
    }
    // One strong sign is enough. The Laplace variance needs some edges beside it, as paper grain
    // alone can raise it; a NaN from a tiny page fails the comparison.
    if (r.histWidth >= t.contentHistWidth || r.entropy >= t.contentEntropy ||
        r.edgeDensity >= t.contentEdge || (r.edgeDensity >= 0.2 && r.laplaceVar >= t.contentLaplace)) {
        r.blank = false;
        r.reason = "content_detected";
        return r;
    }
    // Both labels mean blank; the residuals only choose which one is reported.
    r.blank = true;
    r.reason =
        resEdge < 1.5 && resDev < 4.0 && G < 25 && r.histWidth < 24 ? "fallback_residual" : "near_monotone";
    return r;
}

// The exported caller checks the depth first, so the exception does not cross the C interface from
// there.
JudgeResult judgeKELVAIMG(const KELVAIMG& image) {
    if (image.nDepth != 8) throw std::runtime_error("nDepth must be 8 for grayscale");
    Bytes pixels;
    extractGray(image, pixels);
    return judge_gray_image(pixels, image.nWidth, image.nHeight, Thresholds{});
}

namespace {

// The work record of the second and third variants; null with the code when the image is refused.
std::unique_ptr<INHERIT_INF2> Work2(const KELVAIMG* image, const KELVAJDGWP_OPTION* option,
                                    const Sample& table, int* rc) {
    // The null test must stay first, as the others read the image. A resolution under 25 would
    // make the pixel units 0.
    if (image == nullptr || image->nDepth != 8 || image->nXReso < 25 || image->nYReso < 25 ||
        !RectangleFits(*image)) {
        *rc = kWhitePaperBadImage;
        return nullptr;
    }
    // The nothrow form turns lack of memory into a result code for the C callers.
    std::unique_ptr<INHERIT_INF2> work(new (std::nothrow) INHERIT_INF2);
    if (work == nullptr) {
        *rc = kWhitePaperNoMemory;
        return nullptr;
    }
    work->pixelsPerMm = image->nXReso / 25;
    work->distanceFactor = option != nullptr && option->bDoubleDistance != 0 ? 2.0 : 1.0;
    FillWork(*image, *work);
    work->edgeThreshold = table.edgeThreshold;
    return work;
}

} // namespace

} // namespace blank

using namespace blank;

extern "C" {

int KelvaJugWhitePaper(KELVAIMG* image, int* sensitivity, KELVAIMG*, int*) {
    if (image == nullptr || image->nDepth != 8) return kWhitePaperBadImage;
    // At 25 dpi and above pixelsPerMm is at least 1, so the allowance is not scaled to nothing.
    if (image->nXReso <= 24 || !RectangleFits(*image)) return kWhitePaperBadImage;
    INHERIT_INF* work = new (std::nothrow) INHERIT_INF;
    if (work == nullptr) return kWhitePaperNoMemory;
    std::unique_ptr<INHERIT_INF> owner(work);
    work->pixelsPerMm = image->nXReso / 25;
    FillWork(*image, *work);
    // A null sensitivity means 0, the middle of the table.
    const int s = sensitivity != nullptr ? *sensitivity : 0;
    const Sample table = Variant1Table(s);
    work->edgeThreshold = table.edgeThreshold;
    BlankPageLog(kLogTrace, "Blank:KELVAJDGWP: pPrmI=%d iKuroCount=%d bibun=%d", s, table.allowedMarks,
                 table.edgeThreshold);
    // `work` is an INHERIT_INF pointer, so this is the overload without margins. The coordinates
    // are relative to the region and therefore start at 0.
    int answer = img_gray2mono_imgall_uragami(
        work->region, work->rowBytes, work->regionWidth, work->regionHeight, work->size, work->xResolution,
        work->yResolution, 0, 0, work->lastColumn, work->lastRow, table.allowedMarks, work);
    const double inchesW = double(image->nWidth) / image->nXReso,
                 inchesH = double(image->nHeight) / image->nXReso;
    // The second look runs after a "white" answer, so it can turn 1 into 0 but not the reverse.
    // Pages under 1.2 inches, 240 pixels at 200 dpi, and the legacy setting keep the first answer.
    if (answer == 1 && BlankPageLegacy == 0 && inchesW >= 1.2 && inchesH >= 1.2) {
        try {
            // This judges the whole image, while the count above was limited to the rectangle.
            const JudgeResult r = judgeKELVAIMG(*image);
            BlankPageLog(kLogTrace, "Blank:judge_gray_image blank=%d reason=%s", r.blank ? 1 : 0,
                         r.reason.c_str());
            answer = r.blank ? 1 : 0;
        } catch (const std::bad_alloc&) {
            return kWhitePaperNoMemory;
        }
    }
    return answer;
}

// The INHERIT_INF2 record selects the overload that skips the margins; `option` may be null and
// then means single distance.
int KelvaJugWhitePaper2(KELVAIMG* image, int* sensitivity, KELVAIMG*, int*, KELVAJDGWP_OPTION* option) {
    int rc = 0;
    const Sample table = Variant2Table(sensitivity != nullptr ? *sensitivity : 0);
    std::unique_ptr<INHERIT_INF2> work = Work2(image, option, table, &rc);
    if (work == nullptr) return rc;
    return img_gray2mono_imgall_uragami(work->region, work->rowBytes, work->regionWidth, work->regionHeight,
                                        work->size, work->xResolution, work->yResolution, 0, 0,
                                        work->lastColumn, work->lastRow, table.allowedMarks, work.get());
}

// Judges at the resolution it is given; s is passed on because the third variant has further
// tables of its own.
int KelvaJugWhitePaper3_Main(KELVAIMG* image, int* sensitivity, KELVAIMG*, int*, KELVAJDGWP_OPTION* option,
                             unsigned* weakCount) {
    int rc = 0;
    const int s = sensitivity != nullptr ? *sensitivity : 0;
    const Sample table = Variant3Table(s);
    std::unique_ptr<INHERIT_INF2> work = Work2(image, option, table, &rc);
    if (work == nullptr) return rc;
    return img_gray2mono_imgall_uragami3(work->region, work->rowBytes, work->regionWidth, work->regionHeight,
                                         work->size, work->xResolution, work->yResolution, 0, 0,
                                         work->lastColumn, work->lastRow, table.allowedMarks, work.get(),
                                         weakCount, s);
}

int KelvaJugWhitePaper3(KELVAIMG* image, int* sensitivity, KELVAIMG* reserved1, int* reserved2,
                        KELVAJDGWP_OPTION* option, unsigned* weakCount) {
    if (image == nullptr || image->nDepth != 8) return kWhitePaperBadImage;
    // From 600 dpi the page is reduced first, so the count works on a sixteenth of the pixels at a
    // quarter of the resolution, e.g. 150 dpi.
    if (image->nXReso < 600)
        return KelvaJugWhitePaper3_Main(image, sensitivity, reserved1, reserved2, option, weakCount);
    if (!RectangleFits(*image)) return kWhitePaperBadImage;
    // 4:1 reduction: each pixel the floor of the mean of its 4 x 4 block.
    const int w = image->nWidth / 4, h = image->nHeight / 4;
    // At least one byte is requested, as malloc(0) may return null and would look like a failure.
    // A page under 4 pixels then has w or h of 0 and is refused by the rectangle check.
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(std::max<size_t>(size_t(w) * size_t(h), 1)));
    if (pixels == nullptr) return kWhitePaperBadImage;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    sum += image->pData[size_t(4 * y + j) * image->nLineBytes + 4 * x + i];
            pixels[size_t(y) * w + x] = uint8_t(sum / 16);
        }
    // The reduced rows have no padding, the rectangle spans the whole reduced page, and both
    // resolutions are divided as well so that the millimetre sizes still hold.
    KELVAIMG reduced{pixels, 8, 0, w, h, w, w * h, image->nXReso / 4, image->nYReso / 4, 0, 0, w - 1, h - 1};
    // The answer is held until the buffer is freed; `reduced` only borrows the pixels.
    const int rc = KelvaJugWhitePaper3_Main(&reduced, sensitivity, reserved1, reserved2, option, weakCount);
    std::free(pixels);
    return rc;
}

// Makes no checks and returns 1 in every case, so the image must be valid with one byte per pixel.
// The level lies between 10 and 239.
int img_slice_make(KELVAIMG* image, uint8_t* level) {
    double hist[256];
    img_hist_make(image, hist);
    img_hist_bw(hist, level);
    return 1;
}

} // extern "C"
