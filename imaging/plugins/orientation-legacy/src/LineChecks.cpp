/*
 * Pixel tests on binary and grey line images, with black as 0. Two of them compare a reference
 * area with a crop, at a different or at the same resolution, and give a weight of 0 or 1: they
 * first reject an area that is much lighter in the second image, then require the black pixels to
 * agree in both directions. The other two judge shape, one by how densely ink runs follow each
 * other along a line, the other by long, narrow white gaps between bars. They share no state and
 * can be called in any order.
 */
#include "LineChecks.h"

#include "PagePrep.h" // GlobalOtsu
#include "TryLog.h"

#include <memory>
#include <new>
#include <vector>

namespace tryzarn {

int32_t binary_simliarity_Helvo(uint8_t* const* R, uint8_t* const* L, int32_t Wr, int32_t Hr,
                                const zarn::tagRECT& box, int32_t fine, const uint8_t* K, int32_t kw,
                                int32_t kh, int32_t coarse, float* weight) {
    // Past this point the factor f is above 1, so the crop is the finer image and one reference
    // pixel covers more than one crop pixel.
    if (coarse >= fine) {
        *weight = 0.0f;
        return kSimilarityFactors;
    }
    const int64_t left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    // The edges are inclusive, so this also turns away a box one pixel wide or high; it gets
    // weight 1 with status 0.
    if (left >= right || top >= bottom) {
        *weight = 1.0f;
        TryLog(kLogError, "%s Invalid roi left=%d, top=%d, right=%d, bottom=%d", "binary_simliarity_Helvo",
               int(left), int(top), int(right), int(bottom));
        return 0;
    }
    const double f = double(fine) / double(coarse);
    // Crop pixels outside the crop count as paper.
    auto black = [&](int64_t col, int64_t row) {
        return col >= 0 && row >= 0 && col < kw && row < kh && K[row * kw + col] == 0;
    };
    int64_t nb = 0, t = 0, d = 0;
    for (int64_t y = top; y <= bottom; ++y)
        for (int64_t x = left; x <= right; ++x) {
            // Grows by 255 for a pixel that is black in R and white in L, so d / 255 is the net
            // number of black pixels lost in L.
            d += int64_t(L[y][x]) - int64_t(R[y][x]);
            if (R[y][x] != 0) continue;
            ++nb;
            const bool atLeft = x == left, atRight = x == right, atTop = y == top, atBottom = y == bottom;
            bool supported = false;
            // A corner pixel is tied to the matching crop corner and its two inward neighbours,
            // whatever the rounding of f gives.
            if ((atLeft || atRight) && (atTop || atBottom)) {
                const int64_t col = atLeft ? 0 : kw - 1, row = atTop ? 0 : kh - 1;
                supported = black(col, row) || black(atLeft ? col + 1 : col - 1, row) ||
                            black(col, atTop ? row + 1 : row - 1);
            } else if (atLeft || atRight) {
                // On a side edge the row is scaled and the neighbours above, below and inward are
                // tried too. With f 2 and y three rows below the top, row 6 is tested along with 5
                // and 7. The top and bottom edges do the same with columns.
                const int64_t row = int64_t((y - top) * f), col = atLeft ? 0 : int64_t((right - left) * f);
                supported = black(col, row) || black(atLeft ? col + 1 : col - 1, row) ||
                            black(col, row - 1) || black(col, row + 1);
            } else if (atTop || atBottom) {
                const int64_t col = int64_t((x - left) * f), row = atTop ? 0 : int64_t((bottom - top) * f);
                supported = black(col, row) || black(col - 1, row) || black(col + 1, row) ||
                            black(col, atTop ? row + 1 : row - 1);
            } else {
                // An inner pixel searches a window about f wide on either side of its scaled
                // position. With f 2 and an offset of 3, r0 is 5 and the rows are 5 to 7; the
                // first black pixel ends the search.
                const double h = 0.5 * f, r0 = (y - top) * f - h, c0 = (x - left) * f - h;
                for (int64_t row = int64_t(r0); row <= int64_t(r0 + f + 1) - 1 && !supported; ++row)
                    for (int64_t col = int64_t(c0); col <= int64_t(c0 + f + 1) - 1 && !supported; ++col)
                        supported = black(col, row);
            }
            t += supported;
        }
    *weight = 0.0f;
    // Of 100 black reference pixels, a net loss of 60 or more settles the answer as unlike before
    // the crop is scanned.
    if (double(d / 255) >= 0.6 * double(nb)) return 0;
    int64_t n = 0, u = 0;
    auto refBlack = [&](int64_t x, int64_t y) {
        return x >= 0 && y >= 0 && x < Wr && y < Hr && R[y][x] == 0;
    };
    for (int64_t row = 0; row < kh; ++row)
        for (int64_t col = 0; col < kw; ++col) {
            if (K[row * kw + col] != 0) continue;
            ++n;
            // The reverse mapping: with f 2 and left 10, crop column 7 falls on reference column
            // 13. The four direct neighbours count as well, which absorbs the rounding, and they
            // may lie outside the box as long as they are inside the image.
            const int64_t rx = left + int64_t(col / f), ry = top + int64_t(row / f);
            if (refBlack(rx, ry) || (ry > 0 && refBlack(rx, ry - 1)) || (rx > 0 && refBlack(rx - 1, ry)) ||
                (rx < Wr - 1 && refBlack(rx + 1, ry)) || (ry < Hr - 1 && refBlack(rx, ry + 1)))
                ++u;
        }
    const float w = float(t) / float(nb), v = float(u) / float(n); // none: NaN, never alike
    // Weakness in one direction has to be made up in the other: 0.75 and 0.95 fail, while 0.75 and
    // 0.99 pass.
    if ((w > 0.8f && v > 0.9f) || (w > 0.7f && v >= 0.99f) || (w >= 0.99f && v > 0.7f)) *weight = 1.0f;
    return 0;
}

int32_t binary_simliarity_samesize(uint8_t* const* R, uint8_t* const* L, const zarn::tagRECT& box,
                                   const uint8_t* crop, float* weight) {
    // The crop must be packed at exactly the width of the inclusive box, since this is its row
    // stride.
    const int64_t width = box.right - box.left + 1;
    int64_t e = 0, a = 0, d = 0, g = 0, b = 0;
    for (int64_t y = box.top; y <= box.bottom; ++y)
        for (int64_t x = box.left; x <= box.right; ++x) {
            const bool ref = R[y][x] == 0, cut = crop[(y - box.top) * width + (x - box.left)] == 0;
            d += int64_t(L[y][x]) - int64_t(R[y][x]);
            e += ref;
            a += ref && cut;
            g += cut;
            b += cut && ref;
        }
    if (double(d / 255) >= 0.6 * double(e))
        *weight = 0.0f;
    else
        *weight = double(a) >= 0.6 * double(e) && double(b) >= 0.6 * double(g) ? 1.0f : 0.0f;
    return 0;
}

int32_t is_over_segmented(const uint8_t* image, int32_t width, int32_t height) {
    // The scan follows the longer side; a square image is scanned from top to bottom.
    const bool alongX = height < width;
    const int32_t length = alongX ? width : height, thickness = alongX ? height : width;
    std::vector<int32_t> first, last;
    try {
        bool open = false;
        for (int32_t p = 0; p < length; ++p) {
            bool occupied = false;
            for (int32_t q = 0; q < thickness && !occupied; ++q)
                occupied = image[alongX ? size_t(q) * size_t(width) + size_t(p)
                                        : size_t(p) * size_t(width) + size_t(q)] == 0;
            if (occupied && !open) first.push_back(p);
            if (!occupied && open) last.push_back(p - 1);
            open = occupied;
        }
        // Closing a run that reaches the end keeps `first` and `last` the same length, which the
        // pairing below relies on.
        if (open) last.push_back(length - 1);
    } catch (const std::bad_alloc&) {
        return kChecksNoMemory;
    }
    const int64_t runs = int64_t(first.size());
    int64_t shortSpans = 0;
    for (int64_t k = 0; k + 4 < runs; ++k)
        if (1.5 * thickness > double(last[size_t(k + 4)] - first[size_t(k)])) ++shortSpans;
    if (runs < 5) return 0;
    // There are four fewer groups than runs, so this takes at least 9 runs: 8 runs give at most 4
    // groups, and 2 * 4 is not above 8, while 9 runs can give 5.
    return shortSpans > 5 || 2 * shortSpans > runs ? kOverSegmented : 0;
}

bool IsBarcode(const uint8_t* page, int32_t rowBytes, int32_t pageHeight, const zarn::tagRECT& box,
               int32_t scale, int32_t direction) {
    if (direction != 0 && direction != 1) return false;
    const int64_t s = scale, l = s * box.left, t = s * box.top, r = s * box.right, b = s * box.bottom;
    // The scaled box is rejected, not clamped, when it leaves the page; `rowBytes` serves as the
    // page width here.
    if (l < 0 || t < 0 || r < l || b < t || r >= rowBytes || b >= pageHeight) return false;
    const int64_t rows = b - t + 1, cols = r - l + 1;
    // For direction 1 the copy is turned, so the sides swap and the scans below need no second
    // case.
    const int32_t W = int32_t(direction == 0 ? cols : rows), H = int32_t(direction == 0 ? rows : cols);
    try {
        std::vector<uint8_t> copy(size_t(W) * size_t(H)), bin(copy.size());
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                // Columns: each row of the copy is one page column, read from the bottom up.
                const int64_t py = direction == 0 ? t + y : b - x, px = direction == 0 ? l + x : l + y;
                copy[size_t(y) * size_t(W) + size_t(x)] = page[size_t(py) * size_t(rowBytes) + size_t(px)];
            }
        zarn::GlobalOtsu(W, H, copy.data(), bin.data());
        auto white = [&](int32_t x, int32_t y) { return bin[size_t(y) * size_t(W) + size_t(x)] != 0; };
        std::vector<int32_t> across(copy.size(), -1), down(copy.size(), -1);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 1; x < W; ++x) {
                // A white run counts only when black precedes it in the row, so one touching the
                // left edge keeps −1 and is left out of the sum.
                if (!white(x, y) || white(x - 1, y)) continue;
                int32_t end = x;
                while (end + 1 < W && white(end + 1, y))
                    ++end;
                for (int32_t i = x; i <= end; ++i)
                    across[size_t(y) * size_t(W) + size_t(i)] = end - x + 1;
                // Jumps to the end of the run; the loop's increment then steps onto the pixel
                // after it.
                x = end;
            }
        for (int32_t x = 0; x < W; ++x)
            for (int32_t y = 0; y < H; ++y) {
                // Vertical runs need no black before them, so a gap may reach the top of the box.
                if (!white(x, y)) continue;
                int32_t end = y;
                while (end + 1 < H && white(x, end + 1))
                    ++end;
                for (int32_t i = y; i <= end; ++i)
                    down[size_t(i) * size_t(W) + size_t(x)] = end - y + 1;
                y = end;
            }
        int64_t count = 0, sum = 0;
        // Sums height over width for white pixels in gaps up to 5 wide. A gap 3 wide and 60 high
        // adds 20 for each of its 180 pixels.
        for (size_t p = 0; p < across.size(); ++p)
            if (across[p] > 0 && across[p] <= 5 && down[p] > 0) {
                ++count;
                sum += down[p] / across[p];
            }
        // At W 200 more than 2400 such pixels are needed, with a whole-number average of at least
        // 13. The first test also ensures that `count` is not zero before the division.
        return count > 12 * int64_t(W) && sum / count > 12;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace tryzarn
