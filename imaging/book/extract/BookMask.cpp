// The book mask read as geometry: the top edge as two lines meeting at the spine, the book's height as
// the most frequent column height, its left and right ends, the side lines by a robust fit, and the
// corners where the mask beside each side line turns solid.
#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dewarp {

namespace {

// Zero is book and any other value background. There is no bounds test, so callers must keep x and
// y inside the mask.
inline bool book(const unsigned char* mask, int width, int x, int y) {
    return mask[size_t(y) * width + x] == 0;
}

inline const double* topLineOf(const double lines[2][2], int x, int split) {
    return x > split ? lines[1] : lines[0];
}

} // namespace

int remove_bound(unsigned char* mask, int width, int height) {
    LibdewarpProfile profile("remove_bound");
    if (mask == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    const int B = iniInt("BVL_BOR_PIX");
    for (int y = 0; y < height; ++y) {
        unsigned char* row = mask + size_t(y) * width;
        if (y < B || y >= height - B) {
            std::fill(row, row + width, 255);
            continue;
        }
        for (int x = 0; x < std::min(B, width); ++x)
            row[x] = 255;
        for (int x = std::max(0, width - B); x < width; ++x)
            row[x] = 255;
    }
    return kDone;
}

// Fits one line through all points, drops those too far from it, then fits a line to each half.
// Lines are slope and intercept, y = line[0] * x + line[1]. The split is the mean column of the
// kept points, and a point on it goes left: columns 10, 20 and 60 split at 30.
int estimate_hor_line(const int* xs, const int* ys, int count, double lines[2][2], int* split) {
    LibdewarpProfile profile("estimate_hor_line");
    if (xs == nullptr || ys == nullptr || lines == nullptr || split == nullptr || count < 1)
        DEWARP_PARAM_ERROR();
    double mean = 0;
    for (int i = 0; i < count; ++i)
        mean += ys[i];
    double line[2] = {0, mean / count};
    int inliers = 0;
    fitline_ransac(xs, ys, count, true, line, &inliers);
    std::vector<int> kx, ky;
    // Dividing by norm turns the vertical gap into the distance at right angles to the line: at
    // slope 0.75 a gap of 5 counts as 4.
    const double norm = std::sqrt(line[0] * line[0] + 1);
    for (int i = 0; i < count; ++i)
        if (std::fabs(ys[i] - line[0] * xs[i] - line[1]) / norm <= iniInt("BVL_LIN_T_DIS")) {
            kx.push_back(xs[i]);
            ky.push_back(ys[i]);
        }
    if (kx.empty()) DEWARP_THROW(kParameterError, "invalid number of points");
    double mx = 0;
    for (int x : kx)
        mx += x;
    *split = int(mx / double(kx.size()));
    std::vector<int> lx, ly, rx, ry;
    for (size_t i = 0; i < kx.size(); ++i) {
        if (kx[i] <= *split) {
            lx.push_back(kx[i]);
            ly.push_back(ky[i]);
        } else {
            rx.push_back(kx[i]);
            ry.push_back(ky[i]);
        }
    }
    fithorline(lx.data(), ly.data(), int(lx.size()), lines[0]);
    fithorline(rx.data(), ry.data(), int(rx.size()), lines[1]);
    return kDone;
}

int get_top_boundary(const unsigned char* mask, int width, int height, double lines[2][2], int* split) {
    LibdewarpProfile profile("get_top_boundary");
    if (mask == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    std::vector<int> xs, ys;
    // Takes the first change in a column from background to two book pixels in a row, so a lone
    // pixel is not taken for the edge. A column without such a change adds no point.
    for (int x = 0; x < width; ++x)
        for (int y = 1; y <= height - 2; ++y)
            if (!book(mask, width, x, y - 1) && book(mask, width, x, y) && book(mask, width, x, y + 1)) {
                xs.push_back(x);
                ys.push_back(y);
                break;
            }
    if (xs.empty()) DEWARP_THROW(kDetectionFailed, "invalid top boundary");
    return estimate_hor_line(xs.data(), ys.data(), int(xs.size()), lines, split);
}

// Heights are measured at right angles to the top line. `points` must hold 2 * width entries: top
// ends first, bottom ends from index width on. Unusable arguments return kDone with the outputs
// untouched, so the caller has to preset them.
int get_book_height(const unsigned char* mask, int width, int height, const double lines[2][2], int split,
                    int* bookHeight, int* heights, tagPOINT* points) {
    LibdewarpProfile profile("get_book_height");
    if (!(split > 0 && split < width) || heights == nullptr || points == nullptr || bookHeight == nullptr)
        return kDone;
    const int B = iniInt("BVL_BOR_PIX"), offLine = iniInt("BVL_BOK_H_DIS"), minH = iniInt("BVL_MIN_H");
    const double fillMin = iniDouble("BVL_HOL_PER");
    // The image diagonal is the longest height counted: 300 x 400 gives 500, and so 501 bins.
    const int D = int(std::floor(std::sqrt(double(width) * width + double(height) * height)));
    std::vector<int> hist(size_t(D) + 1, 0);
    for (int i = B; i <= width - B - 1; ++i) {
        const double* line = topLineOf(lines, i, split);
        const double a = line[0], b = line[1];
        int ty = -1;
        for (int y = B; y <= height - B - 2; ++y)
            if (book(mask, width, i, y)) {
                ty = y;
                break;
            }
        // A column without book pixels keeps the caller's values and stays out of the histogram.
        if (ty < 0) continue;
        points[i] = {i, ty};
        const bool off = std::fabs(ty - a * i - b) / std::sqrt(a * a + 1) > offLine;
        int bx = -1, by = -1, inside = 0;
        // Climbs from the bottom along the line at right angles to the top line: at slope 0.1, 200
        // rows below the top, the column lies 20 to the left. The first book pixel met is the
        // bottom end.
        for (int row = height - B - 1; row > ty; --row) {
            const int x = int(i + a * (ty - row) + 0.5);
            if (!(x > 0 && x < width - 1) || !book(mask, width, x, row)) continue;
            if (by < 0) {
                bx = x;
                by = row;
            } else {
                ++inside;
            }
        }
        int h = 0;
        if (by >= 0) {
            points[width + i] = {bx, by};
            // The bottom pixel is counted but not the top one: a solid run from row 10 to row 109
            // gives 99 / 100.
            const double fill = double(1 + inside) / double(by - ty + 1);
            // A column that starts far from the top line needs enough book pixels to count; one
            // close to it counts even with holes.
            if (!off || fill > fillMin) {
                const double dx = bx - i, dy = by - ty;
                h = int(std::floor(std::sqrt((dx + 1) * (dx + 1) + (dy + 1) * (dy + 1))));
            }
        }
        heights[i] = h = std::min(h, D);
        ++hist[size_t(h)];
    }
    gauss1d<int>(hist.data(), int(hist.size()), 2);
    // Bins below the minimum height are not considered, and a tie keeps the smaller height.
    int best = minH;
    if (D >= minH)
        for (int v = minH + 1; v <= D; ++v)
            if (hist[size_t(v)] > hist[size_t(best)]) best = v;
    *bookHeight = best;
    return kDone;
}

int gethist_leftright_pos(const int* heights, int width, int bookHeight, int split, int* left, int* right) {
    LibdewarpProfile profile("gethist_leftright_pos");
    if (heights == nullptr || left == nullptr || right == nullptr || split <= 0 || split >= width ||
        bookHeight <= 0)
        return kDone;
    // Going outward from the split, the first drop below this threshold marks the end of the book:
    // height 1000 with a ratio of 0.5 gives 500. Without a drop, the image edge is used.
    const int T = int(std::floor(bookHeight * iniDouble("BVL_BOK_H_RAT")));
    *left = 0;
    for (int i = split; i >= 1; --i)
        if (heights[i - 1] < T && T <= heights[i]) {
            *left = i;
            break;
        }
    *right = width - 1;
    for (int n = split + 1; n <= width - 2; ++n)
        if (heights[n] >= T && T > heights[n + 1]) {
            *right = n;
            break;
        }
    return kDone;
}

// On entry each line is the top line of its half, y from x; once edge pixels are found it becomes
// the side line, x from y. With no edge pixels the line stays as it was and its count is 0, and a
// corner outside the image leaves both sides that way.
int revise_boundary(const unsigned char* mask, int width, int height, const tagPOINT corners[4],
                    double lines[2][2], int counts[2]) {
    LibdewarpProfile profile("revise_boundary");
    counts[0] = counts[1] = 0;
    for (int i = 0; i < 4; ++i)
        if (corners[i].x < 0 || corners[i].x >= width || corners[i].y < 0 || corners[i].y >= height)
            return kDone;
    const int64_t y0 = std::min(corners[0].y, corners[1].y), y1 = std::max(corners[2].y, corners[3].y);
    const int R = iniInt("BVL_REG_W"), F = iniInt("BVL_FOR_S");
    for (int side = 0; side < 2; ++side) {
        const double a = lines[side][0];
        const double xc = double(corners[side].x), yc = double(corners[side].y);
        std::vector<int> xs, ys;
        for (int64_t r = y0; r <= y1; ++r) {
            // The column where the line through the corner, at right angles to the top line,
            // crosses row r: corner (100, 50) with slope 0.1 gives 80 at row 250.
            const int D = int(std::floor(xc + a * (yc - double(r)) + 0.5));
            for (int J = std::max(D - R, F); J <= std::min(D + R, width - 1 - F); ++J) {
                // The sampled row follows the slope of the top line as J moves away from D; the
                // clamp leaves a row above and below.
                const int K = std::clamp(int(std::floor(double(r) + a * (J - D) + 0.5)), 1, height - 2);
                // The change must hold both one pixel and F pixels away on either side, so an
                // isolated pixel is not taken for the side of the book.
                const bool edge = side == 0
                                      ? book(mask, width, J, K) && book(mask, width, J + 1, K) &&
                                            book(mask, width, J + F, K) && !book(mask, width, J - 1, K) &&
                                            !book(mask, width, J - F, K)
                                      : book(mask, width, J, K) && book(mask, width, J - 1, K) &&
                                            book(mask, width, J - F, K) && !book(mask, width, J + 1, K) &&
                                            !book(mask, width, J + F, K);
                if (edge) {
                    xs.push_back(J);
                    ys.push_back(K);
                }
            }
        }
        if (xs.empty()) continue;
        int support = 0;
        fitline_ransac(xs.data(), ys.data(), int(xs.size()), false, lines[side], &support);
        counts[side] = support;
    }
    return kDone;
}

// Counts book pixels in a window of up to W x W on the page side of a side line, x = a * row + b.
// With W at 20, row 100 covers rows 100-119 downward or 80-99 upward in a tall enough image.
int count_forepixels(const unsigned char* mask, int width, int height, const double line[2], int row,
                     bool leftSide, bool downward, int* count) {
    if (mask == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    const int W = iniInt("BVL_COR_WIN");
    const double a = line[0], b = line[1];
    const int r0 = downward ? row : std::max(row - W, 0), r1 = downward ? std::min(row + W, height - 1) : row;
    int n = 0;
    for (int i = r0; i < r1; ++i) {
        const int f = int(std::floor(a * i + b + 0.5));
        if (f < 0 || f >= width) continue;
        const int c0 = leftSide ? f : std::max(f - W, 0), c1 = leftSide ? std::min(f + W, width - 1) : f;
        for (int j = c0; j < c1; ++j) {
            // The window leans with the line: at a = 0.1, ten pixels right of it, the sampled row
            // is one higher.
            const int y = int(std::floor(i + a * (f - j) + 0.5));
            if (y < 0 || y >= height) continue;
            if (book(mask, width, j, y)) ++n;
        }
    }
    *count = n;
    return kDone;
}

// Returns kDone whether or not a row passes. If none does, *point keeps its earlier value, so a
// corner the caller set before stands.
int cal_line_point(const unsigned char* mask, int width, int height, const double line[2], bool leftSide,
                   bool fromTop, tagPOINT* point) {
    const int W = iniInt("BVL_COR_WIN");
    // W 20 with a ratio of 0.5 gives 200, so a window passes from 201 book pixels on.
    const int need = int(std::floor(iniDouble("BVL_CORNER_FORE_RATIO") * W * W));
    auto passes = [&](int r, bool down) {
        int n = 0;
        count_forepixels(mask, width, height, line, r, leftSide, down, &n);
        return n > need;
    };
    if (fromTop) {
        for (int r = 0; r < height; ++r)
            if (passes(r, true)) {
                *point = {int64_t(std::floor(line[0] * r + line[1])), r};
                return kDone;
            }
    } else {
        // Ends at row 1, because the upward window of row 0 is empty.
        for (int r = height - 1; r >= 1; --r)
            if (passes(r, false)) {
                *point = {int64_t(std::floor(line[0] * r + line[1])), r};
                return kDone;
            }
    }
    return kDone;
}

int detect_corner_valid(const unsigned char* mask, int width, int height, const double sides[2][2],
                        tagPOINT corners[4]) {
    LibdewarpProfile profile("detect_corner_valid");
    cal_line_point(mask, width, height, sides[0], true, true, &corners[0]);
    cal_line_point(mask, width, height, sides[0], true, false, &corners[2]);
    cal_line_point(mask, width, height, sides[1], false, true, &corners[1]);
    cal_line_point(mask, width, height, sides[1], false, false, &corners[3]);
    return kDone;
}

// Works from the top line alone when the side lines lack support: it finds where the amount of
// book below that line falls off on either side of the split, then runs a line at right angles
// from there to the bottom corner. A corner not found keeps its earlier value.
int detect_corner_invalid(const unsigned char* mask, int width, int height, const double lines[2][2],
                          int split, tagPOINT corners[4]) {
    LibdewarpProfile profile("detect_corner_invalid");
    if (split < 0 || split > width - 1) DEWARP_PARAM_ERROR();
    const int P = iniInt("BVL_CORNER_INVALID_WIN_W");
    const int depth = int(std::floor(iniDouble("BVL_CORNER_INVALID_WIN_H") * height));
    std::vector<int> prof(static_cast<size_t>(width), 0);
    for (int j = P; j <= width - P - 1; ++j) {
        const double* line = topLineOf(lines, j, split);
        const double a = line[0], b = line[1];
        int n = 0;
        // The window is 2 * P + 1 columns wide, 11 for P = 5, and each column is followed downward
        // at right angles to the top line.
        for (int k = j - P; k <= j + P; ++k) {
            const int yk = int(std::floor(a * k + b));
            if (yk < 0 || yk >= height) continue;
            for (int row = yk; row <= std::min(yk + depth, height - 1); ++row) {
                const int x = int(k + a * (yk - row));
                if (x >= 0 && x < width && book(mask, width, x, row)) ++n;
            }
        }
        prof[size_t(j)] = n;
    }
    // The threshold is a share of the fullest window, so it adapts to how much book this mask
    // holds.
    const int T = int(
        std::floor(iniDouble("BVL_CORNER_INVALID_MAX_RATIO") * *std::max_element(prof.begin(), prof.end())));
    auto onLine = [&](int j, const double* line) {
        int64_t y = int64_t(std::floor(line[0] * j + line[1]));
        if (y < 0) y = 1;
        if (y >= height) y = height - 1;
        return tagPOINT{j, y};
    };
    // Walking outward from the split makes the crossing nearest to it win. The lower limit also
    // keeps j - 1 inside the profile.
    if (P + 2 < split)
        for (int j = split; j > P + 2; --j)
            if (prof[size_t(j)] >= T && T >= prof[size_t(j - 1)]) {
                corners[0] = onLine(j, lines[0]);
                // The side line as x from y, through the corner and at right angles to the top
                // line: corner (100, 50) with slope 0.1 gives x = -0.1 * y + 105, which is 80 at
                // row 250.
                const double side[2] = {-lines[0][0],
                                        double(corners[0].x) + lines[0][0] * double(corners[0].y)};
                cal_line_point(mask, width, height, side, true, false, &corners[2]);
                break;
            }
    for (int j = split; j <= width - P - 1 && j + 1 < width; ++j)
        if (prof[size_t(j)] >= T && T >= prof[size_t(j + 1)]) {
            corners[1] = onLine(j, lines[1]);
            const double side[2] = {-lines[1][0], double(corners[1].x) + lines[1][0] * double(corners[1].y)};
            cal_line_point(mask, width, height, side, false, false, &corners[3]);
            break;
        }
    return kDone;
}

int refine_book_mask(unsigned char* mask, int width, int height, tagPOINT corners[4]) {
    LibdewarpProfile profile("refine_book_mask");
    if (mask == nullptr || corners == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    // Each step feeds the next: the cleared border lets the top edge show as a change of colour,
    // the top lines give the direction for the heights, and the heights give the left and right
    // ends whose points become the first corners.
    remove_bound(mask, width, height);
    int split = width / 2;
    double top[2][2] = {};
    get_top_boundary(mask, width, height, top, &split);
    int H = height;
    std::vector<int> heights(static_cast<size_t>(width), 0);
    std::vector<tagPOINT> points(static_cast<size_t>(2) * width, tagPOINT{0, 0});
    get_book_height(mask, width, height, top, split, &H, heights.data(), points.data());
    int left = 1, right = width - 1;
    gethist_leftright_pos(heights.data(), width, H, split, &left, &right);
    corners[0] = points[size_t(left)];
    corners[1] = points[size_t(right)];
    corners[2] = points[size_t(width + left)];
    corners[3] = points[size_t(width + right)];
    // revise_boundary reads the top slopes from its line argument and overwrites them, so it gets
    // a copy; `top` is still needed for the fallback and the slope check.
    double sides[2][2] = {{top[0][0], top[0][1]}, {top[1][0], top[1][1]}};
    int support[2] = {};
    revise_boundary(mask, width, height, corners, sides, support);
    // With a height of 1000 and a ratio of 0.5 each side needs 500 supporting points; one weak
    // side sends both to the fallback.
    const int need = int(std::floor(iniDouble("BOOK_LINE_VALID_THRESH") * H));
    if (support[0] < need || support[1] < need)
        return detect_corner_invalid(mask, width, height, top, split, corners);
    const double maxDiff = iniDouble("BVL_SLO_DIF");
    for (int s = 0; s < 2; ++s) {
        const double t = top[s][0];
        // A side at right angles to a top line of slope t has slope -t, so the sum measures the
        // deviation: t 0.1 with a side of -0.08 gives 0.02. Beyond the limit, the side becomes the
        // right-angle line through the top point at that end.
        if (std::fabs(sides[s][0] + t) > maxDiff) {
            const tagPOINT& p = points[size_t(s == 0 ? left : right)];
            sides[s][0] = -t;
            sides[s][1] = double(p.x) + t * double(p.y);
        }
    }
    return detect_corner_valid(mask, width, height, sides, corners);
}

} // namespace dewarp
