/*
 * Turns a grey image of one text line into a class index of a trained model. LanguageIdentify
 * calls LineFeat, which binarises the line, erases specks, cuts out wide blank gaps, scales the
 * rest to 24 rows and measures the feature family that the model's settings name. The feature
 * vector is then optionally projected and handed to one of three classifiers. FeatureFamilyLength
 * works out how many floats a family needs, and LineFeat checks it before any of them is written.
 * The feature functions add into or fill a buffer that the caller has already zeroed.
 */
#include "LangIdentify.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

namespace tryzarn {

namespace lang {

namespace {

// All images after Binarize hold just these two values; the feature functions compare against them
// directly, so ink must stay 0.
constexpr uint8_t kInk = 0, kPaper = 255;

} // namespace
} // namespace lang

namespace {
// A run-length step, stored as a float in its 32-bit field.
float Step(int32_t field) {
    return std::bit_cast<float>(field);
}
} // namespace

namespace lang {
namespace {

float Sigmoid(double s) {
    return float(1.0 / (1.0 + std::exp(-s)));
}

// Rows [first, last) of band `b` of `count` over `h` rows.
std::pair<int, int> Band(int b, int count, int h) {
    // The end of one band and the start of the next come from the same product, so neighbours
    // neither overlap nor leave a gap. For 24 rows in 5 bands, per is 4.8 and the first two bands
    // are rows 0 to 3 and 4 to 8. With more bands than rows some bands are empty.
    const float per = float(h) / float(count);
    return {std::max(0, int(float(b) * per)), std::min(h, int(float(b + 1) * per))};
}

// Counts the ink in each row, then averages it with its neighbours, the row itself weighing
// double. Counts 4, 8, 0 become 5.33, 5 and 2.67; the end rows have one neighbour and so divide by
// 3 instead of 4.
std::vector<float> SmoothedProfile(const uint8_t* img, int w, int h) {
    std::vector<float> p(size_t(h), 0.0f), s(size_t(h), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (img[size_t(y) * size_t(w) + size_t(x)] == kInk) p[size_t(y)] += 1.0f;
    // A single row has no neighbour, and p[1] below would lie outside the vector.
    if (h == 1) return p;
    for (int y = 0; y < h; ++y) {
        if (y == 0)
            s[0] = (2 * p[0] + p[1]) / 3;
        else if (y == h - 1)
            s[size_t(y)] = (2 * p[size_t(y)] + p[size_t(y) - 1]) / 3;
        else
            s[size_t(y)] = (2 * p[size_t(y)] + p[size_t(y) - 1] + p[size_t(y) + 1]) / 4;
    }
    return s;
}

// Integer mean of the block of rows y0..y1 and columns x0..x1 (inclusive) inside the image; 0 when none.
int BlockMean(const uint8_t* img, int w, int h, int y0, int y1, int x0, int x1) {
    // Blocks may hang over an edge, so the ranges are cut to the image first. A block wholly
    // outside ends up with an empty range and a count of 0.
    y0 = std::max(y0, 0);
    x0 = std::max(x0, 0);
    y1 = std::min(y1, h - 1);
    x1 = std::min(x1, w - 1);
    int sum = 0, count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            sum += img[size_t(y) * size_t(w) + size_t(x)];
            ++count;
        }
    return count ? sum / count : 0;
}

// Bilinear scaling to 24 rows with the width in proportion. The width is cut to an integer, so a
// very narrow, tall source (3 by 100 gives 0.72) yields w = 0 and an empty image, which the caller
// has to test.
std::vector<uint8_t> Resize24(const uint8_t* src, int sw, int sh, int& w, bool threshold) {
    w = 0;
    if (sw < 1 || sh < 1) return {};
    const float scale = 24.0f / float(sh);
    w = int(float(sw) * scale);
    const float step = 1.0f / scale;
    std::vector<uint8_t> out(size_t(w) * 24);
    // Positions stop at the last but one row and column, so the cell's lower and right neighbours
    // exist. With 12 source rows the step is 0.5, and output rows from 20 on all read position 10.
    // The min on iy1 and ix1 covers sources of one row or column.
    const float rowLimit = float(std::max(0, sh - 2)), colLimit = float(std::max(0, sw - 2));
    float sy = 0;
    for (int y = 0; y < 24; ++y, sy += step) {
        if (sy > rowLimit) sy = rowLimit;
        const int iy = int(sy), iy1 = std::min(iy + 1, sh - 1);
        const float fy = sy - float(iy);
        float sx = 0;
        for (int x = 0; x < w; ++x, sx += step) {
            if (sx > colLimit) sx = colLimit;
            const int ix = int(sx), ix1 = std::min(ix + 1, sw - 1);
            const float fx = sx - float(ix);
            auto at = [&](int yy, int xx) { return float(src[size_t(yy) * size_t(sw) + size_t(xx)]); };
            const int v = int((1 - fx) * (1 - fy) * at(iy, ix) + fx * (1 - fy) * at(iy, ix1) +
                              (1 - fx) * fy * at(iy1, ix) + fx * fy * at(iy1, ix1));
            // Blending two-valued pixels yields in-between greys; splitting at 128 makes the
            // result ink or paper again, as the feature functions require.
            out[size_t(y) * size_t(w) + size_t(x)] = threshold ? (v >= 128 ? kPaper : kInk) : uint8_t(v);
        }
    }
    return out;
}

// One pass of run lengths along `count` lines of `length` pixels; `at(line, i)` reads a pixel and
// `band(line, start, end)` names the band of a run.
template <class At, class BandOf>
void RunLengths(int count, int length, int bins, float step, float* out, At at, BandOf bandOf) {
    // Both scans stop at the last pixel, so `at` is never called past the line. With paper, ink,
    // ink, ink, paper and a step of 2, the run is 1 to 3, its length 3, its bin int(1.5) = 1.
    // Longer runs than the table covers share the last bin.
    for (int line = 0; line < count; ++line) {
        int x = 0;
        while (x < length) {
            while (x < length - 1 && at(line, x) != kInk)
                ++x;
            if (at(line, x) != kInk) break;
            const int start = x;
            while (x < length - 1 && at(line, x) == kInk)
                ++x;
            // The scan ends either on the first pixel after the run or on the line's last pixel
            // while still in ink; only in the second case does x belong to the run.
            const int end = at(line, x) == kInk ? x : x - 1;
            const int bin = std::min(int(float(end - start + 1) / step), bins - 1);
            out[bandOf(line, start, end) * bins + bin] += 1.0f;
            ++x;
        }
    }
}

} // namespace

// Picks the threshold that best separates dark from light, then applies it to the whole image. The
// histogram uses only the middle half of the rows (10 to 29 of 40), so whatever lies near the
// upper and lower edges has no say. Pixels equal to the threshold become ink.
int Binarize(const uint8_t* grey, int w, int h, std::vector<uint8_t>& out) {
    out.assign(size_t(w) * size_t(h), 0);
    const int q = h / 4, first = std::min(q, h - 1), last = std::max(h - q, 0);
    double hist[256] = {};
    int64_t count = 0;
    for (int y = first; y < last; ++y)
        for (int x = 0; x < w; ++x, ++count)
            hist[grey[size_t(y) * size_t(w) + size_t(x)]] += 1;
    int threshold = 0;
    if (count > 0) {
        for (double& v : hist)
            v /= double(count);
        double best = -1e10, P = hist[0];
        for (int t = 1; t <= 254; ++t) {
            P += hist[t];
            // Both classes need some weight, as the means below divide by P and 1 - P. An image of
            // one grey level offers no such split, so the threshold stays 0 and everything but
            // pure black becomes paper.
            if (!(P > 0 && P < 1)) continue;
            double m0 = 0, m1 = 0, d0 = 0, d1 = 0;
            for (int i = 0; i <= t; ++i)
                m0 += i * hist[i];
            for (int i = t + 1; i < 256; ++i)
                m1 += i * hist[i];
            const double u0 = m0 / P, u1 = m1 / (1 - P);
            for (int i = 0; i <= t; ++i)
                d0 += hist[i] * (i - u0) * (i - u0);
            for (int i = t + 1; i < 256; ++i)
                d1 += hist[i] * (i - u1) * (i - u1);
            // Separation of the two class means divided by the spread left inside the classes, so
            // a high value means two tight, distant groups. The strict comparison keeps the lowest
            // threshold among equals.
            const double criterion = P * (1 - P) * (u0 - u1) * (u0 - u1) / (d1 + d0);
            if (criterion > best) {
                best = criterion;
                threshold = t;
            }
        }
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = grey[i] > threshold ? kPaper : kInk;
    return threshold;
}

// Finds 8-connected ink regions in two passes: provisional labels with a table of equivalent ones,
// then final numbers and boxes. The border is erased in the caller's image too, which is what lets
// the first pass read the neighbours of any listed pixel without range checks. Pixels outside a
// region keep label -1.
void RegionExtract(std::vector<uint8_t>& bin, int w, int h, std::vector<SRect>& rects,
                   std::vector<int>& labels) {
    rects.clear();
    labels.assign(size_t(w) * size_t(h), -1);
    if (w < 1 || h < 1) return;
    // The border becomes background; the ink pixels inside are listed in raster order.
    for (int x = 0; x < w; ++x) {
        bin[size_t(x)] = kPaper;
        bin[size_t(h - 1) * size_t(w) + size_t(x)] = kPaper;
    }
    for (int y = 0; y < h; ++y) {
        bin[size_t(y) * size_t(w)] = kPaper;
        bin[size_t(y) * size_t(w) + size_t(w - 1)] = kPaper;
    }
    std::vector<size_t> pixels;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            if (bin[size_t(y) * size_t(w) + size_t(x)] != kPaper)
                pixels.push_back(size_t(y) * size_t(w) + size_t(x));
    if (pixels.empty()) return;
    // The first listed pixel decides which value counts as ink; pixels of another non-paper value
    // stay unlabelled.
    const uint8_t ink = bin[pixels.front()];

    // Provisional labels (0 none) and their equivalence table.
    std::vector<int> lab(size_t(w) * size_t(h), 0), parent{0};
    // A parent is never larger than its entry and a root points to itself, so the walk always
    // ends.
    auto root = [&](int a) {
        while (parent[size_t(a)] != a)
            a = parent[size_t(a)];
        return a;
    };
    // Joins two classes under the smaller root, pointing every entry on both paths to it.
    auto merge = [&](int a, int b) {
        const int r = std::min(root(a), root(b));
        for (int v : {a, b}) {
            // The next entry is read before the current one is overwritten, otherwise the rest of
            // the path would be lost. Joining label 5 (root 4) with label 3 (root 2) points 5, 4
            // and 3 at 2.
            while (parent[size_t(v)] != v) {
                const int next = parent[size_t(v)];
                parent[size_t(v)] = r;
                v = next;
            }
            parent[size_t(v)] = r;
        }
        return r;
    };
    for (size_t i : pixels) {
        if (bin[i] != ink) continue;
        // Only the four neighbours already visited in raster order can have labels. If the pixel
        // above is ink, it touches the other three, so they already share its class. If it is not,
        // the upper right one may belong to a different class than the left side, and that is the
        // one case needing a merge. Upper left and left touch each other, so merging with one
        // covers both.
        const int up = lab[i - size_t(w)], ur = lab[i - size_t(w) + 1], ul = lab[i - size_t(w) - 1],
                  left = lab[i - 1];
        int l;
        if (up)
            l = up;
        else if (ur)
            l = ul ? merge(ur, ul) : left ? merge(ur, left) : ur;
        else if (ul)
            l = ul;
        else if (left)
            l = left;
        else {
            l = int(parent.size());
            parent.push_back(l);
        }
        lab[i] = l;
    }
    // Roots numbered in increasing label order, from 0.
    std::vector<int> number(parent.size(), -1);
    int count = 0;
    // Each class keeps its smallest label as root, so regions are numbered by the raster position
    // of their first pixel.
    for (size_t a = 1; a < parent.size(); ++a)
        if (root(int(a)) == int(a)) number[a] = count++;
    // Boxes start inverted, so the first pixel of a region sets all four sides; this holds for
    // coordinates up to 10000.
    rects.assign(size_t(count), SRect{10000, 0, 10000, 0, true});
    for (size_t i : pixels) {
        if (lab[i] == 0) continue;
        const int n = number[size_t(root(lab[i]))];
        labels[i] = n;
        SRect& r = rects[size_t(n)];
        const int x = int(i % size_t(w)), y = int(i / size_t(w));
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x);
        r.top = std::min(r.top, y);
        r.bottom = std::max(r.bottom, y);
    }
    for (SRect& r : rects) {
        // Each side moves out by a third of the height, cut to the image: rows 10 to 22 grow by 4
        // to 6 and 26. Only the boxes grow, the labels do not, and IsNoise later judges the grown
        // box.
        const int grow = (r.bottom - r.top) / 3;
        r.left = std::max(0, r.left - grow);
        r.right = std::min(w - 1, r.right + grow);
        r.top = std::max(0, r.top - grow);
        r.bottom = std::min(h - 1, r.bottom + grow);
    }
}

// Drops small specks and shallow pieces reaching in from the upper or lower edge. With h = 48 the
// longer side must exceed 2, a box starting at row 0 or 1 needs its centre at row 9 or below, and
// one ending at row 46 or 47 needs it at row 38 or above. A box over rows 0 to 11 has centre 6 and
// is noise.
bool IsNoise(const SRect& r, int h) {
    const int width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    const int size = std::max(width, height), centre = r.top + height / 2;
    const bool kept =
        size > h / 24 && (r.top > 1 || centre >= h / 5) && (r.bottom < h - 2 || centre <= (4 * h) / 5);
    return !kept;
}

// Returns whether any region survived; false tells LineFeat that the line is blank. RegionExtract
// also whitens the image's border as part of this call.
bool NoiseRemoval(std::vector<uint8_t>& bin, int w, int h) {
    std::vector<SRect> rects;
    std::vector<int> labels;
    RegionExtract(bin, w, h, rects, labels);
    bool any = false;
    for (SRect& r : rects) {
        r.keep = !IsNoise(r, h);
        any = any || r.keep;
    }
    // Erases by label, not by box, so ink of a kept region inside a dropped region's box survives.
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i] >= 0 && !rects[size_t(labels[i])].keep) bin[i] = kPaper;
    return any;
}

// Returns the column ranges to keep, both ends inclusive, after cutting out wide stretches without
// ink. Narrow gaps, such as those between letters, stay. An entirely blank image forms one gap and
// gives no ranges.
std::vector<std::pair<int, int>> WhiteSpaceDetect(const uint8_t* bin, int w, int h, int lineHeight) {
    std::vector<int> ink(size_t(w), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bin[size_t(y) * size_t(w) + size_t(x)] == kInk) ++ink[size_t(x)];
    std::vector<std::pair<int, int>> gaps, segments;
    for (int x = 0; x < w;) {
        if (ink[size_t(x)]) {
            ++x;
            continue;
        }
        const int s = x;
        while (x < w && !ink[size_t(x)])
            ++x;
        if (x < w) {
            // Part of the gap, lineHeight / 4 columns, stays in front of the next ink as spacing.
            // With a line height of 24, blank columns 10 to 29 pass the test (19 >= 8), columns 10
            // to 23 go and 24 to 29 remain. As a quarter is less than a third, the cut part is
            // never empty.
            if (x - s - 1 >= lineHeight / 3) gaps.emplace_back(s, x - 1 - lineHeight / 4);
        } else if (w - 1 - s >= lineHeight / 3) {
            // No ink follows a gap at the right edge, so it is removed whole, without spacing.
            gaps.emplace_back(s, w - 1);
        }
    }
    int at = 0;
    for (auto [first, last] : gaps) {
        // A gap starting at column 0 has nothing before it, and this test avoids an empty range.
        if (first != at) segments.emplace_back(at, first - 1);
        at = last + 1;
    }
    if (gaps.empty() || gaps.back().second != w - 1) segments.emplace_back(at, w - 1);
    return segments;
}

// Copies the inked rows and the kept columns of both images with one mapping, so a position means
// the same pixel in greyOut and binOut. Without ink both come back empty with cw = ch = 0.
void ImageCrop(const uint8_t* grey, const uint8_t* bin, int w, int h, std::vector<uint8_t>& greyOut,
               std::vector<uint8_t>& binOut, int& cw, int& ch) {
    greyOut.clear();
    binOut.clear();
    cw = ch = 0;
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bin[size_t(y) * size_t(w) + size_t(x)] == kInk) {
                if (first < 0) first = y;
                last = y;
                // One ink pixel is enough to count the row, so the rest of it is skipped.
                break;
            }
    if (first < 0) return;
    // One extra row is kept on each side where the image has it: ink in rows 8 to 30 gives rows 7
    // to 31. The gap widths are then judged against this cropped height, not the full one.
    const int top = std::max(0, first - 1), bottom = std::min(h - 1, last + 1);
    const int height = bottom - top + 1;
    const auto segments = WhiteSpaceDetect(bin, w, h, height);
    int width = 0;
    for (auto [a, b] : segments)
        width += b - a + 1;
    if (segments.empty() || width <= 0) return;
    greyOut.resize(size_t(width) * size_t(height));
    binOut.resize(greyOut.size());
    int ox = 0;
    for (auto [a, b] : segments)
        for (int x = a; x <= b; ++x, ++ox)
            for (int y = 0; y < height; ++y) {
                const size_t from = size_t(top + y) * size_t(w) + size_t(x),
                             to = size_t(y) * size_t(width) + size_t(ox);
                greyOut[to] = grey[from];
                binOut[to] = bin[from];
            }
    cw = width;
    ch = height;
}

std::vector<uint8_t> BinImageResize(const uint8_t* src, int sw, int sh, int& w) {
    return Resize24(src, sw, sh, w, true);
}

std::vector<uint8_t> ImageResize(const uint8_t* src, int sw, int sh, int& w) {
    return Resize24(src, sw, sh, w, false);
}

// Histogram of how many strokes each column crosses, counted as steps from paper down to ink. Ink
// already present in row 0 has no such step and is not counted. With 5 bins, a column of 7 strokes
// lands in bin 4. Dividing by the width makes line length irrelevant.
void VerticalCutFeat(const uint8_t* img, int w, int h, int bins, float* out) {
    for (int x = 0; x < w; ++x) {
        int count = 0;
        for (int y = 0; y + 1 < h; ++y)
            if (img[size_t(y) * size_t(w) + size_t(x)] == kPaper &&
                img[size_t(y + 1) * size_t(w) + size_t(x)] == kInk)
                ++count;
        out[std::min(count, bins - 1)] += 1.0f;
    }
    for (int b = 0; b < bins && w > 0; ++b)
        out[b] /= float(w);
}

// Gives each band's share of the smoothed ink, so the values sum to about 1 whatever the amount of
// ink. Without ink the total is 0 and the output is left as it was.
void ProfileFeat(const uint8_t* img, int w, int h, int bins, float* out) {
    const auto s = SmoothedProfile(img, w, h);
    float total = 0;
    for (int b = 0; b < bins; ++b) {
        const auto [first, last] = Band(b, bins, h);
        for (int y = first; y < last; ++y)
            out[b] += s[size_t(y)];
        total += out[b];
    }
    if (total > 0)
        for (int b = 0; b < bins; ++b)
            out[b] /= total;
}

// Describes the shape of the row profile by its higher central moments: k = 0 is order 3, k = 1
// order 4 and so on. Mean and deviation come from all rows, while each sum covers one band.
// Results lie band by band, `moments` values each.
void ProfileMoment(const uint8_t* img, int w, int h, int bins, int moments, float* out) {
    const auto s = SmoothedProfile(img, w, h);
    double mean = 0, var = 0;
    for (float v : s)
        mean += v;
    mean /= h;
    for (float v : s)
        var += (v - mean) * (v - mean);
    const double sd = std::sqrt(var / h), per = double(float(h) / float(bins));
    if (sd <= 0) return; // a flat profile has no moments
    for (int b = 0; b < bins; ++b) {
        const auto [first, last] = Band(b, bins, h);
        for (int k = 0; k < moments; ++k) {
            double sum = 0;
            for (int y = first; y < last; ++y)
                sum += std::pow(double(s[size_t(y)]) - mean, k + 3);
            // Dividing by the deviation to the same power removes the dependence on line length
            // and stroke weight, and dividing by per evens out band height.
            out[b * moments + k] = float(sum / per / std::pow(sd, k + 3));
        }
    }
}

// Gives each pixel a code from 0 to 15, built from four one-bit comparisons around it. Scale 0
// compares single pixels, scales 1 and 2 compare means of blocks, and larger scales leave all
// codes 0.
void LBPCodeMap(const uint8_t* img, int w, int h, int scale, std::vector<int>& codes) {
    codes.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int right, left, lr, ul, below, above, ll = 0, ur;
            if (scale == 0) {
                const int c = img[size_t(y) * size_t(w) + size_t(x)];
                auto px = [&](int dy, int dx) {
                    const int yy = y + dy, xx = x + dx;
                    // A neighbour outside the image takes the centre's value, so every access
                    // stays in range.
                    return yy < 0 || yy >= h || xx < 0 || xx >= w
                               ? c
                               : int(img[size_t(yy) * size_t(w) + size_t(xx)]);
                };
                right = px(0, 1), left = px(0, -1), lr = px(1, 1), ul = px(-1, -1), below = px(1, 0),
                above = px(-1, 0), ll = px(1, -1), ur = px(-1, 1);
                // Each bit compares two opposite neighbours. On the upper edge of a horizontal
                // stroke, with paper above and ink below, right equals left and the other three
                // bits are set: 2 + 4 + 8 = 14. An even surface gives 0.
                codes[size_t(y) * size_t(w) + size_t(x)] =
                    (right < left) + 2 * (lr < ul) + 4 * (below < above) + 8 * (ll < ur);
                continue;
            }
            if (scale > 2) continue;
            const int r = scale;
            right = BlockMean(img, w, h, y, y + r, x + r, x + 2 * r - 1);
            left = BlockMean(img, w, h, y, y + r - 1, x - r, x - 1);
            below = BlockMean(img, w, h, y + r, y + 2 * r - 1, x, x + r - 1);
            above = BlockMean(img, w, h, y - r, y - 1, x, x + r - 1);
            lr = BlockMean(img, w, h, y + r, y + 2 * r - 1, x + r, x + 2 * r - 1);
            ul = BlockMean(img, w, h, y - r, y - 1, x - r, x - 1);
            ur = BlockMean(img, w, h, y - r, y - 1, x + r, x + 2 * r - 1);
            (void)ll;
            codes[size_t(y) * size_t(w) + size_t(x)] =
                (right < left) + 2 * (lr < ul) + 4 * (below < above) + 8 * (ur > 0);
        }
}

// Builds one code histogram for each band and scale, as a share of the image area. They lie scale
// by scale, then band by band: with 16 codes and 3 bands, code 14 of band 2 at scale 1 is at (2 +
// 3) * 16 + 14 = 94.
void LBPFeat(const uint8_t* img, int w, int h, int codes, int bands, int scales, float* out) {
    std::vector<int> map;
    for (int s = 0; s < scales; ++s) {
        if (s > 2) break; // no codes at larger scales
        LBPCodeMap(img, w, h, s, map);
        for (int b = 0; b < bands; ++b) {
            const auto [first, last] = Band(b, bands, h);
            for (int y = first; y < last; ++y)
                for (int x = 0; x < w; ++x)
                    out[(b + s * bands) * codes + map[size_t(y) * size_t(w) + size_t(x)]] += 1.0f;
        }
    }
    const float area = float(w) * float(h);
    for (int i = 0; i < bands * codes * scales && area > 0; ++i)
        out[i] /= area;
}

// Numbers a pair of pixels from 0 (both ink) to 3 (both paper), which is why FeatureFamilyLength
// asks for at least 4 codes.
int GLCMCode(uint8_t p, uint8_t q) {
    return (p != 0 ? 2 : 0) + (q != 0 ? 1 : 0);
}

// Pairs each pixel with the one d steps away: 0 to the right, 1 up and right, 2 down and right, 3
// down. Where the partner would fall outside, the pixel is paired with itself and gets 0 or 3.
void GLCMMap(const uint8_t* img, int w, int h, int d, int direction, std::vector<int>& codes) {
    codes.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int qy = y, qx = x;
            if (direction == 0 && x < w - d)
                qx = x + d;
            else if (direction == 1 && x < w - d && y >= d)
                qx = x + d, qy = y - d;
            else if (direction == 2 && x < w - d && y < h - d)
                qx = x + d, qy = y + d;
            else if (direction == 3 && y < h - d)
                qy = y + d;
            codes[size_t(y) * size_t(w) + size_t(x)] =
                GLCMCode(img[size_t(y) * size_t(w) + size_t(x)], img[size_t(qy) * size_t(w) + size_t(qx)]);
        }
}

// Counts the pair codes for each distance, direction and band, as a share of the image area. The
// band runs fastest, then the direction, then the distance: with 4 codes, 3 bands and 4
// directions, code 3 at distance 2, direction 1, band 0 is at (1 + 4) * 3 * 4 + 3 = 63.
void GLCMFeat(const uint8_t* img, int w, int h, int codes, int bands, int distances, int directions,
              float* out) {
    std::vector<int> map;
    for (int d = 1; d <= distances; ++d)
        for (int k = 0; k < directions; ++k) {
            GLCMMap(img, w, h, d, k, map);
            for (int b = 0; b < bands; ++b) {
                const auto [first, last] = Band(b, bands, h);
                for (int y = first; y < last; ++y)
                    for (int x = 0; x < w; ++x)
                        out[(b + (k + (d - 1) * directions) * bands) * codes +
                            map[size_t(y) * size_t(w) + size_t(x)]] += 1.0f;
            }
        }
    const float area = float(w) * float(h);
    for (int i = 0; i < bands * codes * distances * directions && area > 0; ++i)
        out[i] /= area;
}

// Histogram of horizontal ink runs, kept separately for each band of rows. RunLengths asks for the
// band once per run, so the callback also counts the runs, and dividing by that count makes the
// whole table sum to 1.
void HorRunLengthHist(const uint8_t* img, int w, int h, int bands, int bins, float step, float* out) {
    const float perBand = float(h) / float(bands);
    int runs = 0;
    RunLengths(
        h, w, bins, step, out, [&](int y, int x) { return img[size_t(y) * size_t(w) + size_t(x)]; },
        [&](int y, int, int) {
            ++runs;
            return std::min(bands - 1, int(float(y) / perBand));
        });
    for (int i = 0; i < bands * bins && runs > 0; ++i)
        out[i] /= float(runs);
}

// Same histogram for vertical runs, walking down the columns. A run can cross several bands, so
// its middle row decides: with 24 rows and 3 bands, a run over rows 6 to 13 has middle 9 and goes
// to band 1.
void VerRunLengthHist(const uint8_t* img, int w, int h, int bands, int bins, float step, float* out) {
    const float perBand = float(h) / float(bands);
    int runs = 0;
    RunLengths(
        w, h, bins, step, out, [&](int x, int y) { return img[size_t(y) * size_t(w) + size_t(x)]; },
        [&](int, int start, int end) {
            ++runs;
            return std::min(bands - 1, int(float((start + end) / 2) / perBand));
        });
    for (int i = 0; i < bands * bins && runs > 0; ++i)
        out[i] /= float(runs);
}

// Nearest template by squared distance. Templates lie class by class, T of N floats each, and a
// tie goes to the lower class. The answer stays -1 when there are no templates or no distance is
// below 1e10.
int32_t TemplateClassify(const float* x, int32_t NC, int32_t N, int32_t T, const float* templates) {
    double best = 1e10;
    int32_t answer = -1;
    for (int32_t c = 0; c < NC; ++c)
        for (int32_t t = 0; t < T; ++t) {
            const float* v = templates + (int64_t(c) * T + t) * N;
            double d = 0;
            for (int32_t j = 0; j < N; ++j)
                d += double(x[j] - v[j]) * double(x[j] - v[j]);
            if (d < best) {
                best = d;
                answer = c;
            }
        }
    return answer;
}

// One sigmoid output per class, the largest winning and ties going to the lower index. Each row of
// weights has N + 1 floats, the last being the bias, and work must have room for NC outputs.
int32_t SLNNClassify(const float* x, int32_t N, int32_t NC, const float* weights, float* work) {
    if (NC <= 0) return 0;
    float best = -1e6f;
    int32_t answer = 0;
    for (int32_t i = 0; i < NC; ++i) {
        const float* row = weights + int64_t(i) * (N + 1);
        double s = 0;
        for (int32_t j = 0; j < N; ++j)
            s += double(row[j]) * x[j];
        work[i] = Sigmoid(s + row[N]);
        if (work[i] > best) {
            best = work[i];
            answer = i;
        }
    }
    return answer;
}

// Feeds the input through the layers, each layer's output becoming the next one's input. x must
// hold layerSizes[0] floats, and layer i has one row per output with its bias last. Running out of
// memory gives 0, which cannot be told from class 0.
int32_t MLPClassify(const float* x, int32_t NC, const LangModel& net) {
    try {
        std::vector<float> prev(x, x + net.layerSizes[0]), next;
        for (size_t i = 1; i < net.layerSizes.size(); ++i) {
            const int32_t size = net.layerSizes[i], in = net.layerSizes[i - 1];
            next.assign(size_t(size), 0.0f);
            const std::vector<float>& weights = net.layers[i - 1];
            for (int32_t j = 0; j < size; ++j) {
                const float* row = weights.data() + int64_t(j) * (in + 1);
                double s = 0;
                for (int32_t k = 0; k < in; ++k)
                    s += double(row[k]) * prev[size_t(k)];
                next[size_t(j)] = Sigmoid(s + row[in]);
            }
            prev.swap(next);
        }
        float best = -1e6f;
        int32_t answer = 0;
        // Bounded by the last layer's size as well, so a class count larger than the network's
        // output reads nothing past it.
        for (int32_t c = 0; c < NC && c < int32_t(prev.size()); ++c)
            if (prev[size_t(c)] > best) {
                best = prev[size_t(c)];
                answer = c;
            }
        return answer;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace lang

// Returns how many floats the family in f[1] will write, or -1 when its settings cannot be used.
// Family 4 with 10 cut bins, 16 codes, 3 bands and 2 scales needs 10 + 96 = 106. Its cases must
// stay in step with the switch in LineFeat, which relies on this number to stay within the buffer.
int64_t FeatureFamilyLength(const int32_t* f) {
    const int64_t cuts = f[11], profile = f[12], codes = f[8], bands = f[9], scales = f[10],
                  directions = f[7];
    auto positive = [](std::initializer_list<int64_t> values) {
        // The upper limit keeps the products within 64 bits: even four factors of 4096 make only 2
        // to the power 48.
        return std::all_of(values.begin(), values.end(), [](int64_t v) { return v > 0 && v <= 4096; });
    };
    auto lbp = [&]() -> int64_t {
        // Codes run up to 15 and are used as indexes, so a smaller table would be overrun; only
        // scales 0 to 2 exist.
        return positive({codes, bands, scales}) && codes >= 16 && scales <= 3 ? codes * bands * scales : -1;
    };
    auto glcm = [&]() -> int64_t {
        return positive({codes, bands, scales, directions}) && codes >= 4 && directions <= 4
                   ? codes * bands * scales * directions
                   : -1;
    };
    auto vcut = [&]() -> int64_t { return positive({cuts}) ? cuts : -1; };
    auto hor = [&]() -> int64_t {
        // Run lengths are divided by the step, so zero, negative, infinite and NaN values are
        // refused.
        return positive({profile, f[14]}) && std::isfinite(Step(f[16])) && Step(f[16]) > 0 ? profile * f[14]
                                                                                           : -1;
    };
    auto ver = [&]() -> int64_t {
        return positive({profile, f[15]}) && std::isfinite(Step(f[17])) && Step(f[17]) > 0 ? profile * f[15]
                                                                                           : -1;
    };
    auto sum = [](std::initializer_list<int64_t> parts) -> int64_t {
        int64_t total = 0;
        for (int64_t p : parts) {
            // One unusable part makes the whole family unusable; adding its -1 would only shorten
            // the total.
            if (p < 0) return -1;
            total += p;
        }
        return total;
    };
    switch (f[1]) {
    case 0:
        return vcut();
    case 1:
        return positive({profile}) ? profile : -1;
    case 2:
        return lbp();
    case 3:
        return glcm();
    case 4:
        return sum({vcut(), lbp()});
    case 5:
        return sum({vcut(), glcm()});
    case 6:
        return positive({profile, f[13]}) && f[13] <= 64 ? sum({profile * f[13], vcut()}) : -1;
    case 7:
        return hor();
    case 8:
        return ver();
    case 9:
        return sum({hor(), ver(), vcut()});
    default:
        return -1;
    }
}

// Returns false only when memory runs out. A blank line, a crop that scales to no width or
// unusable settings give true with a vector of f[2] zeros, so the classifier still runs.
bool LineFeat(const uint8_t* image, int32_t width, int32_t height, const int32_t* f,
              std::vector<float>& feature) {
    using namespace lang;
    try {
        std::vector<uint8_t> bin;
        Binarize(image, width, height, bin);
        const bool any = NoiseRemoval(bin, width, height);
        feature.assign(size_t(std::max(0, f[2])), 0.0f);
        if (!any) return true;
        std::vector<uint8_t> greyCrop, binCrop;
        int cw = 0, ch = 0;
        ImageCrop(image, bin.data(), width, height, greyCrop, binCrop, cw, ch);
        // The full-size image is no longer needed once cropped, so its memory is given back before
        // the next one is made.
        bin = {};
        int w = 0;
        const std::vector<uint8_t> img = BinImageResize(binCrop.data(), cw, ch, w);
        // Guards the writes below: the family must fit in the f[2] floats of the vector. A shorter
        // family is accepted and leaves zeros at the end.
        if (w < 1 || FeatureFamilyLength(f) < 0 || FeatureFamilyLength(f) > f[2]) return true;
        const int h = 24;
        float* out = feature.data();
        const float hstep = Step(f[16]), vstep = Step(f[17]);
        // Combined families write their parts one after another, each offset being the length of
        // the parts before it.
        switch (f[1]) {
        case 0:
            VerticalCutFeat(img.data(), w, h, f[11], out);
            break;
        case 1:
            ProfileFeat(img.data(), w, h, f[12], out);
            break;
        case 2:
            LBPFeat(img.data(), w, h, f[8], f[9], f[10], out);
            break;
        case 3:
            GLCMFeat(img.data(), w, h, f[8], f[9], f[10], f[7], out);
            break;
        case 4:
            VerticalCutFeat(img.data(), w, h, f[11], out);
            LBPFeat(img.data(), w, h, f[8], f[9], f[10], out + f[11]);
            break;
        case 5:
            VerticalCutFeat(img.data(), w, h, f[11], out);
            GLCMFeat(img.data(), w, h, f[8], f[9], f[10], f[7], out + f[11]);
            break;
        case 6:
            ProfileMoment(img.data(), w, h, f[12], f[13], out);
            VerticalCutFeat(img.data(), w, h, f[11], out + f[12] * f[13]);
            break;
        case 7:
            HorRunLengthHist(img.data(), w, h, f[12], f[14], hstep, out);
            break;
        case 8:
            VerRunLengthHist(img.data(), w, h, f[12], f[15], vstep, out);
            break;
        case 9:
            HorRunLengthHist(img.data(), w, h, f[12], f[14], hstep, out);
            VerRunLengthHist(img.data(), w, h, f[12], f[15], vstep, out + f[12] * f[14]);
            // With 3 bands, 8 horizontal bins and 6 vertical ones, the vertical runs start at 24
            // and the stroke counts at 42.
            VerticalCutFeat(img.data(), w, h, f[11], out + f[12] * f[14] + f[12] * f[15]);
            break;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Returns the winning class index. Bad arguments, lack of memory and an unknown classifier type
// all give 0, the same as a genuine class 0, while the template classifier can also give -1.
int32_t LanguageIdentify(const uint8_t* image, int32_t width, int32_t height, const LangModel* m) {
    if (m == nullptr || image == nullptr || width < 1 || height < 1) return 0;
    std::vector<float> feature;
    if (!LineFeat(image, width, height, m->featType, feature)) return 0;
    try {
        std::vector<float> projected;
        const float* input = feature.data();
        // Optional reduction from D features to K values: subtract the mean, then multiply by a K
        // by D matrix stored row by row. Features (3, 5) with mean (1, 1) and row (0.5, 0.25) give
        // 1 + 1 = 2. D must not exceed the f[2] floats of the vector, and the classifier must
        // expect no more than K inputs.
        if (m->P > 0) {
            projected.assign(size_t(m->K), 0.0f);
            for (int32_t i = 0; i < m->K; ++i) {
                double s = 0;
                const float* row = m->projection.data() + int64_t(i) * m->D;
                for (int32_t j = 0; j < m->D; ++j)
                    s += double(feature[size_t(j)] - m->mean[size_t(j)]) * row[j];
                projected[size_t(i)] = float(s);
            }
            input = projected.data();
        }
        switch (m->type) {
        case kMultiLayer:
            return lang::MLPClassify(input, m->NC, *m);
        case kSingleLayer: {
            // The scratch buffer is made per call, so the model itself is only read.
            std::vector<float> work(size_t(m->NC));
            return lang::SLNNClassify(input, m->N, m->NC, m->weights.data(), work.data());
        }
        case kTemplateClassifier:
            return lang::TemplateClassify(input, m->NC, m->N, m->templatesPerClass, m->templates.data());
        default:
            return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace tryzarn
