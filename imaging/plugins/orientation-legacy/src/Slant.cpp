/*
 * Measures the lean of the ink in a binary image and shears such an image in place. The estimate
 * walks the angles of the shared range, projects the ink onto the columns for each one and keeps
 * the angle that empties the most columns; it never changes the image. Both public shears run
 * through one routine that swaps the axes for columns. The range is process-wide, so a call to
 * SetHWAngle affects later estimates on every thread.
 */
#include "Slant.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace tryzarn {

namespace {

// Atomic so that detections on several threads, which all set the same range, never race.
std::atomic<double> g_smallest{-15 * kSlantUnit}, g_largest{15 * kSlantUnit}, g_step{kSlantUnit};

// Rows shear: `along` is the column count, `across` the row count; the columns form transposes it.
void Shear(int32_t w, int32_t h, uint8_t* image, bool forward, double angle, bool columns) {
    const size_t size = size_t(w) * size_t(h);
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
    // Returning before the memset is what leaves the image unchanged when the copy cannot be had.
    if (!copy) return;
    std::memcpy(copy.get(), image, size);
    std::memset(image, 255, size);
    const double t = std::tan(angle);
    const int32_t along = columns ? h : w, across = columns ? w : h;
    auto at = [&](int32_t a, int32_t c) {
        return size_t(columns ? a : c) * size_t(w) + size_t(columns ? c : a);
    };
    for (int32_t c = 0; c < across; ++c) {
        // The middle row stays put and the others slide by their distance from it: with 90 rows
        // and a tangent of 1/45, row 0 moves by -1 and row 60 by 1/3.
        const double shift = (c - across * 0.5) * t;
        for (int32_t a = 0; a < along; ++a) {
            if (forward) {
                if (copy[at(a, c)] != 0) continue;
                // trunc cuts towards zero, so a sum of -0.7 still lands on 0 while -1.0 is
                // dropped.
                const double target = std::trunc(a + shift + 0.5);
                if (target >= 0 && target <= along - 1) image[at(int32_t(target), c)] = 0;
            } else {
                const double s = a - shift;
                // The blend reads i and i + 1, so s must stay below along - 1; pixels that fail
                // keep the background.
                if (!(s >= 0 && s < along - 1)) continue;
                const int32_t i = int32_t(s);
                const double f = s - i;
                const int mix = int((1 - f) * copy[at(i, c)] + f * copy[at(i + 1, c)]);
                // An even blend of ink and background gives 127 and counts as ink.
                if (mix < 128) image[at(a, c)] = 0;
            }
        }
    }
}

} // namespace

void SetHWAngle(double smallest, double largest, double step) {
    g_smallest.store(smallest * kSlantUnit, std::memory_order_relaxed);
    g_largest.store(largest * kSlantUnit, std::memory_order_relaxed);
    g_step.store(step * kSlantUnit, std::memory_order_relaxed);
}

double EvaluateMPItalic_space(int32_t w, int32_t h, const uint8_t* image) {
    const double smallest = g_smallest.load(std::memory_order_relaxed),
                 largest = g_largest.load(std::memory_order_relaxed),
                 step = g_step.load(std::memory_order_relaxed);
    std::unique_ptr<double[]> hist(new (std::nothrow) double[size_t(w > 0 ? w : 1)]);
    if (!hist) return 0;
    if (smallest > largest) return smallest;
    double best = smallest;
    int32_t bestCount = 0;
    // A step that does not advance would never end; one angle is all such a range has.
    for (double a = smallest; a <= largest; a += step) {
        const double t = std::tan(a);
        std::fill_n(hist.get(), w, 0.0);
        int64_t counted = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (image[size_t(y) * size_t(w) + size_t(x)] != 0) continue;
                // The same mapping as the forward shear; change the two together, or the estimate
                // no longer describes its result.
                const double target = std::trunc(x + (y - h * 0.5) * t + 0.5);
                if (target >= 0 && target <= w - 1) {
                    hist[size_t(target)] += 1;
                    ++counted;
                }
            }
        int32_t empty = 0;
        for (int32_t x = 0; x < w; ++x) {
            hist[size_t(x)] /= double(counted); // no counted pixel: NaN, never 0
            empty += hist[size_t(x)] == 0 ? 1 : 0;
        }
        // Strictly more, so the first and smallest angle wins a tie.
        if (empty > bestCount) {
            bestCount = empty;
            best = a;
        }
        if (!(step > 0)) break;
    }
    return best;
}

void SlantImage(int32_t w, int32_t h, uint8_t* image, bool forward, double angle) {
    Shear(w, h, image, forward, angle, false);
}

void SlantImage_v(int32_t w, int32_t h, uint8_t* image, bool forward, double angle) {
    Shear(w, h, image, forward, angle, true);
}

} // namespace tryzarn
