// A found page model measured against a true one, and the drawings of development builds.
#include "GroundTruth.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace dewarp {

namespace {

// Scores a found page model against a true one and paints both into an image. The public
// comparisons bring their truth, whether raw arrays or a second model, into one Truth record and
// hand it to compare, which marks the found boundaries in a byte map and looks near each true
// sample for a mark. Two arguments set how strict it is: a negative spineBand judges the spine
// ends in both directions, while zero or more forgives their height and the columns around them.
// All drawing ends in draw_point, which clips to the image.
constexpr uint32_t kCurve = 0x0000FF, kFound = 0x00FF00, kKey = 0xFF0000, kMissed = 0x00FFFF,
                   kPointOff = 0xFF00FF;

// Half-width of a mark, growing with the image so that it stays visible: 1 up to a longer side of
// 2047, 2 from 2048.
int markSize(int width, int height) {
    return std::max(width, height) / 2048 + 1;
}

struct Boundary {
    std::vector<int> xs, ys;
};

// The samples of one boundary of a dewarp model: columns from its left to its right key point.
Boundary boundaryOf(const DEWARP& d, bool top) {
    Boundary b;
    const int x0 = int(top ? d.x[0] : d.x[3]), x1 = int(top ? d.x[2] : d.x[5]);
    const double* rows = top ? d.top : d.bottom;
    // Sample i belongs to column x0 + i, with key points and rows cut to whole pixels: a left
    // corner at 100.7 puts sample 0 in column 100. The record's capacity bounds the walk even if
    // the right corner lies further out.
    for (int x = x0, i = 0; x <= x1 && i < LIBDEWARP_MAX_SAMPLES; ++x, ++i) {
        b.xs.push_back(x);
        b.ys.push_back(int(rows[i]));
    }
    return b;
}

struct Truth {
    double x[6], y[6];
    Boundary top, bottom;
};

// Adds to the two counters without resetting them, so the caller sets their starting values and
// can total several pages. Truth is painted over the found model, and error marks go on last so
// they stay visible. Needs positive width and height.
int compare(unsigned char* image, int width, int height, const DEWARP& found, const Truth& truth,
            double pointTolerance, double curveTolerance, int* pointErrors, int* curveMisses, int spineBand,
            int keySize) {
    const int d = markSize(width, height);
    const Boundary foundTop = boundaryOf(found, true), foundBottom = boundaryOf(found, false);
    if (image != nullptr) {
        for (const Boundary* b : {&foundTop, &foundBottom})
            for (size_t i = 0; i < b->xs.size(); ++i)
                draw_point(image, width, height, b->xs[i], b->ys[i], d, kFound);
        for (int k = 0; k < 6; ++k)
            draw_point(image, width, height, int(found.x[k]), int(found.y[k]), keySize * d, kFound);
        for (const Boundary* b : {&truth.top, &truth.bottom})
            for (size_t i = 0; i < b->xs.size(); ++i)
                draw_point(image, width, height, b->xs[i], b->ys[i], d, kCurve);
        for (int k = 0; k < 6; ++k)
            draw_point(image, width, height, int(truth.x[k]), int(truth.y[k]), keySize * d, kKey);
    }
    std::vector<uint8_t> map;
    try {
        map.assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return -2;
    }
    // Unlike drawing, which clips for itself, the map is written directly, so samples outside the
    // image must be left out here.
    for (const Boundary* b : {&foundTop, &foundBottom})
        for (size_t i = 0; i < b->xs.size(); ++i)
            if (b->xs[i] >= 0 && b->xs[i] < width && b->ys[i] >= 0 && b->ys[i] < height)
                map[size_t(b->ys[i]) * width + b->xs[i]] = 1;
    // Whole columns around the found spine, at its top and bottom x, count as found boundary. A
    // band of 0 still marks the spine column itself, and the search window below widens the reach
    // by t more columns on each side.
    if (spineBand >= 0)
        for (int side = 0; side < 2; ++side) {
            const int spine = int(side == 0 ? found.x[1] : found.x[4]);
            for (int x = std::max(0, spine - spineBand); x <= std::min(width - 1, spine + spineBand); ++x)
                for (int y = 0; y < height; ++y)
                    map[size_t(y) * width + x] = 1;
        }
    // The tolerance becomes a whole number of pixels: 0.5 gives 6, so a true sample is matched by
    // any mark in the 13 by 13 square around it.
    const int t = int(12 * curveTolerance + 0.5);
    for (const Boundary* b : {&truth.top, &truth.bottom})
        for (size_t i = 0; i < b->xs.size(); ++i) {
            const int u = b->xs[i], v = b->ys[i];
            // For a true sample more than t rows above or below the image y0 exceeds y1, so
            // nothing is searched and it counts as a miss.
            const int y0 = std::max(0, v - t), y1 = std::min(v + t, height - 1);
            bool hit = false;
            for (int x = std::max(0, u - t); x <= std::min(u + t, width - 1) && !hit; ++x)
                for (int y = y0; y <= y1 && !hit; ++y)
                    hit = map[size_t(y) * width + x] != 0;
            if (!hit) {
                ++*curveMisses;
                if (image != nullptr) draw_point(image, width, height, u, v, 2 * d, kMissed);
            }
        }
    const int p = int(12 * pointTolerance + 0.5);
    for (int k = 0; k < 6; ++k) {
        const int dx = int(found.x[k] - truth.x[k]);
        // Entries 1 and 4 are the top and bottom spine ends; with a band in use only their
        // sideways error counts.
        const int dy = spineBand >= 0 && (k == 1 || k == 4) ? 0 : int(found.y[k] - truth.y[k]);
        // Compares squared distances, and a point exactly at the limit passes: p = 5 with offsets
        // 3 and 4 gives 25 against 25.
        if (dx * dx + dy * dy > p * p) {
            ++*pointErrors;
            // The error mark is larger than the key mark in either mode, 5 against 3 or 4 against
            // 2, so it covers it.
            if (image != nullptr)
                draw_point(image, width, height, int(truth.x[k]), int(truth.y[k]), (keySize == 3 ? 5 : 4) * d,
                           kPointOff);
        }
    }
    return 0;
}

// Takes the true boundaries through boundaryOf as well, so both models are cut to pixels by the
// same rule.
Truth truthOf(const DEWARP& d) {
    Truth t;
    for (int k = 0; k < 6; ++k) {
        t.x[k] = d.x[k];
        t.y[k] = d.y[k];
    }
    t.top = boundaryOf(d, true);
    t.bottom = boundaryOf(d, false);
    return t;
}

} // namespace

// Fills a square of side 2r + 1 centred on x, y, so r = 0 sets a single pixel. A square wholly
// outside the image leaves the loops empty. Rows are taken as packed, width times 3 bytes.
void draw_point(unsigned char* image, int width, int height, int x, int y, int r, uint32_t colour) {
    if (image == nullptr) return;
    for (int yy = std::max(0, y - r); yy <= std::min(height - 1, y + r); ++yy)
        for (int xx = std::max(0, x - r); xx <= std::min(width - 1, x + r); ++xx) {
            unsigned char* px = image + (size_t(yy) * width + xx) * 3;
            px[0] = uint8_t(colour >> 16);
            px[1] = uint8_t(colour >> 8);
            px[2] = uint8_t(colour);
        }
}

void draw_line(unsigned char* image, int width, int height, int x1, int y1, int x2, int y2, uint32_t colour) {
    if (image == nullptr) return;
    // Steps along the longer axis so the line has no gaps; the ends are swapped so that the loop
    // always counts upward.
    if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
        if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
        // In this branch equal x means both ends coincide, and the slope of 0 leaves one pixel.
        // The other branch is entered only when y differs, so its divisor is never zero.
        const double slope = x2 == x1 ? 0 : double(y2 - y1) / (x2 - x1);
        // Clipping moves only the loop's start. The row is still worked out from the original x1,
        // so a line entering from outside keeps its course.
        for (int x = std::max(0, x1); x <= std::min(width - 1, x2); ++x) {
            const int y = int((x - x1) * slope + y1);
            if (y >= 0 && y < height) draw_point(image, width, height, x, y, 0, colour);
        }
    } else {
        if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
        const double slope = double(x2 - x1) / (y2 - y1);
        for (int y = std::max(0, y1); y <= std::min(height - 1, y2); ++y) {
            const int x = int((y - y1) * slope + x1);
            if (x >= 0 && x < width) draw_point(image, width, height, x, y, 0, colour);
        }
    }
}

void draw_path(unsigned char* image, int width, int height, const tagPOINT* points, int count,
               uint32_t colour, int r) {
    if (points == nullptr) return;
    // Only a negative r asks for the automatic size, so 0 draws single pixels; draw_dewarp treats
    // 0 as automatic too.
    const int size = r < 0 ? markSize(width, height) : r;
    for (int i = 0; i < count; ++i)
        draw_point(image, width, height, int(points[i].x), int(points[i].y), size, colour);
}

void draw_dewarp(unsigned char* image, int width, int height, const DEWARP& dewarp, int r) {
    const int size = r <= 0 ? markSize(width, height) : r;
    for (bool top : {true, false}) {
        const Boundary b = boundaryOf(dewarp, top);
        for (size_t i = 0; i < b.xs.size(); ++i)
            draw_point(image, width, height, b.xs[i], b.ys[i], size, kCurve);
    }
    // Key points come after the curves and at three times their size, so the boundary samples do
    // not hide them.
    for (int k = 0; k < 6; ++k)
        draw_point(image, width, height, int(dewarp.x[k]), int(dewarp.y[k]), 3 * size, kKey);
}

int compare_with_GT(unsigned char* image, int width, int height, const DEWARP* found, const int32_t* topX,
                    const int32_t* topY, int topCount, const int32_t* bottomX, const int32_t* bottomY,
                    int bottomCount, double pointTolerance, double curveTolerance, int* pointErrors,
                    int* curveMisses) {
    if (image == nullptr || found == nullptr || topX == nullptr || topY == nullptr || bottomX == nullptr ||
        bottomY == nullptr || pointErrors == nullptr || curveMisses == nullptr || width < 1 || height < 1)
        return -3;
    Truth t;
    // The arrays hold left corner, spine end and right corner in turn, which fills the top into
    // entries 0 to 2 and the bottom into 3 to 5, the order the found model uses.
    for (int k = 0; k < 3; ++k) {
        t.x[k] = topX[3 + k];
        t.y[k] = topY[3 + k];
        t.x[3 + k] = bottomX[3 + k];
        t.y[3 + k] = bottomY[3 + k];
    }
    for (int i = 0; i < topCount; ++i) {
        t.top.xs.push_back(topX[6 + i]);
        t.top.ys.push_back(topY[6 + i]);
    }
    for (int i = 0; i < bottomCount; ++i) {
        t.bottom.xs.push_back(bottomX[6 + i]);
        t.bottom.ys.push_back(bottomY[6 + i]);
    }
    // The band of -1 turns off the leniency at the spine, so the spine ends are judged by height
    // as well.
    return compare(image, width, height, *found, t, pointTolerance, curveTolerance, pointErrors, curveMisses,
                   -1, 3);
}

int compare_with_GT_Loose(unsigned char* image, int width, int height, const DEWARP* found,
                          const DEWARP* truth, double pointTolerance, double curveTolerance, int* pointErrors,
                          int* curveMisses, int spineBand) {
    if (found == nullptr || truth == nullptr || pointErrors == nullptr || curveMisses == nullptr ||
        width < 1 || height < 1)
        return -3;
    // A negative band is raised to 0, because compare would otherwise switch to the strict
    // treatment of the spine.
    return compare(image, width, height, *found, truthOf(*truth), pointTolerance, curveTolerance, pointErrors,
                   curveMisses, std::max(0, spineBand), 2);
}

int compare_with_GT(unsigned char* image, int width, int height, const DEWARP* found, const DEWARP* truth,
                    double pointTolerance, double curveTolerance, int* pointErrors, int* curveMisses) {
    // A band of three columns: the spine column and one on each side.
    return compare_with_GT_Loose(image, width, height, found, truth, pointTolerance, curveTolerance,
                                 pointErrors, curveMisses, 1);
}

} // namespace dewarp
