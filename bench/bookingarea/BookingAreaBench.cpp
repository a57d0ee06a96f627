// LS_Calculate_BookingArea against the same rates from cv::Rect intersection, on one set of random
// rectangle pairs (small strings on a page, large cells and page-sized areas), one thread,
// interleaved repetitions, medians; and whether both give the same rates on every pair.
//
//   bookingarea_bench [repetitions] [pairs]
#include "logstructure/LsRoutines.h"

#include "qv/bench/Interleaved.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Times two ways of finding how much of each rectangle its partner covers, then counts the rates
// that differ. Every pair is held in two forms, packed for LS_Calculate_BookingArea and as
// cv::Rect for viaCv, so neither side converts anything inside the timed loop. Each side fills its
// own array with two slots per pair, and the check after the timing reads what the last repetition
// left there.
struct Pair {
    uint64_t a, b;
    cv::Rect ra, rb;
};

std::vector<Pair> pairs(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Pair> out;
    for (int i = 0; i < n; ++i) {
        VUMOOCR_AREA r[2];
        const int scale = i % 3 == 0 ? 60 : i % 3 == 1 ? 600 : 3000; // strings, cells, page areas
        // Both rectangles of the pair are scattered around this one point, which makes overlaps
        // common even among the small ones.
        const int x = pick(0, 3000), y = pick(0, 4000);
        for (VUMOOCR_AREA& a : r) {
            // The lower bound keeps a negative corner out of uint16_t. With left at most 60000 and
            // a width of at most 3000, right cannot pass 63000 and wrap.
            const int l = std::clamp(x + pick(-scale / 2, scale / 2), 0, 60000);
            const int t = std::clamp(y + pick(-scale / 2, scale / 2), 0, 60000);
            a = VUMOOCR_AREA{uint16_t(l), uint16_t(t), uint16_t(l + pick(0, scale)),
                             uint16_t(t + pick(0, scale))};
        }
        out.push_back(Pair{LS_Pack_Area(r[0]), LS_Pack_Area(r[1]),
                           cv::Rect(r[0].left, r[0].top, r[0].right - r[0].left, r[0].bottom - r[0].top),
                           cv::Rect(r[1].left, r[1].top, r[1].right - r[1].left, r[1].bottom - r[1].top)});
    }
    return out;
}

// Rates are thousandths of each rectangle's own area, rounded down: two 60 x 60 rectangles sharing
// 20 x 30 give 600 * 1000 / 3600 = 166. A rectangle without area gets 0, which also avoids
// dividing by zero.
void viaCv(const Pair& p, uint16_t* ra, uint16_t* rb) {
    // Widened before multiplying, since a 3000 x 3000 overlap times 1000 is 9,000,000,000 and
    // overflows 32 bits.
    const int64_t inter = int64_t((p.ra & p.rb).area()) * 1000;
    const int64_t a = int64_t(p.ra.area()), b = int64_t(p.rb.area());
    *ra = a ? uint16_t(inter / a) : 0;
    *rb = b ? uint16_t(inter / b) : 0;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    const int n = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000000;
    cv::setNumThreads(1);
    const std::vector<Pair> v = pairs(n, 130);
    std::vector<uint16_t> ours(size_t(n) * 2), peer(size_t(n) * 2);
    char name[64];
    std::snprintf(name, sizeof name, "booking rates of %d rectangle pairs", n);
    qv::bench::compareInterleaved(
        name, reps,
        [&] {
            for (size_t i = 0; i < v.size(); ++i)
                LS_Calculate_BookingArea(v[i].a, v[i].b, &ours[2 * i], &ours[2 * i + 1]);
        },
        [&] {
            for (size_t i = 0; i < v.size(); ++i)
                viaCv(v[i], &peer[2 * i], &peer[2 * i + 1]);
        },
        "LS_Calculate_BookingArea", "cv::Rect intersection");
    size_t differ = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        differ += ours[i] != peer[i];
    std::printf("  equal results: %s (%zu of %zu rates differ)\n", differ ? "no" : "yes", differ,
                ours.size());
    // A single differing rate makes the run exit with 1.
    return differ ? 1 : 0;
}
