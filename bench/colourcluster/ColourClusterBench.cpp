// The colour recogniser's clustering and sampling, one thread, interleaved repetitions, medians:
//  - the heap clustering of 2,000 distinct colours to 16 against cv::kmeans (the cost reference);
//  - the heap clustering against the plain loop that recomputes every live pair after each merge,
//    for n up to 800, with whether the partitions agree;
//  - GetRectColor over a 600 x 400 rectangle against cv::mean with the same mask.
//
//   colourcluster_bench [repetitions]
#include "colour/recognize/ColourCluster.h"
#include "colour/recognize/ColourModel.h"
#include "colour/recognize/ColourSample.h"

#include "qv/bench/Interleaved.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Times the colour clustering and the masked colour sampling on generated data. Distinct random
// colours are converted to HSI triples, which feed the heap clustering and its two peers. The
// partitions of heap and plainLoop are compared as ordered lists of colour indices, and the result
// is printed without affecting the exit status. The sampling part builds one bitmap and one mask
// in memory and lets both sides read them; its results are discarded, as only the time matters.
std::vector<float> hsiOfDistinctColours(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<float> v;
    // One flag for each 24-bit colour. Repeats are drawn again, so the loop ends only if n is no
    // more than 16,777,216.
    std::vector<char> used(1 << 24, 0);
    while (static_cast<int>(v.size()) < n * 3) {
        const uint32_t c = rng() & 0xFFFFFF;
        if (used[c]) continue;
        used[c] = 1;
        float h, s, i;
        RGB2HSI(&h, &s, &i, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f);
        v.insert(v.end(), {h, s, i});
    }
    return v;
}

std::vector<std::vector<int>> heap(const std::vector<float>& v, int limit) {
    HSI_CLUSTER* c = nullptr;
    int n = 0;
    std::vector<std::vector<int>> out;
    if (hierarchi_cluster_number_hsi(static_cast<int>(v.size() / 3), v.data(), 3, limit, &n, &c) != 0)
        return out;
    // The members are copied out before free_clust releases the clusters they belong to.
    for (int k = 0; k < n; ++k)
        out.emplace_back(c[k].members, c[k].members + c[k].count);
    free_clust(c, n);
    return out;
}

std::vector<std::vector<int>> plainLoop(const std::vector<float>& v, int limit) {
    const int n = static_cast<int>(v.size() / 3);
    std::vector<std::vector<int>> members(n);
    // Every colour starts as its own cluster, so the initial means are the colours themselves.
    std::vector<float> means(v);
    std::vector<bool> live(n, true);
    for (int k = 0; k < n; ++k)
        members[k] = {k};
    for (int clusters = n; clusters > limit; --clusters) {
        int bd = INT_MAX, bi = -1, bj = -1;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                if (!live[i] || !live[j]) continue;
                const int d = clust_distance_hsi(&means[i * 3], &means[j * 3]);
                // The strict < keeps the first of equally close pairs in scan order.
                if (d < bd) bd = d, bi = i, bj = j;
            }
        // No pair came in below INT_MAX, so merging stops early and more than limit clusters
        // remain.
        if (bi < 0) break;
        members[bi].insert(members[bi].end(), members[bj].begin(), members[bj].end());
        std::sort(members[bi].begin(), members[bi].end());
        members[bj].clear();
        live[bj] = false;
        // The mean is taken afresh from the original colours of all members, not from the two old
        // means, so rounding does not build up over merges. The slot of bj goes stale, but live
        // keeps it from being read.
        calc_m_hsi(v.data(), members[bi].data(), static_cast<int>(members[bi].size()), &means[bi * 3]);
    }
    std::vector<std::vector<int>> out;
    // As bi < bj in every merge, k is the smallest member of its cluster, which fixes the order
    // that the partition check relies on.
    for (int k = 0; k < n; ++k)
        if (live[k]) out.push_back(members[k]);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    cv::setNumThreads(1);
    {
        const auto v = hsiOfDistinctColours(2000, 2000);
        // The matrix wraps the vector's memory without copying, so v must outlive it. The cast is
        // there because the constructor takes a non-const pointer.
        cv::Mat samples(2000, 3, CV_32F, const_cast<float*>(v.data()));
        qv::bench::compareInterleaved(
            "2000 distinct colours into 16", reps, [&] { heap(v, 16); },
            [&] {
                cv::Mat labels, centres;
                cv::theRNG().state = 143;
                cv::kmeans(samples, 16, labels,
                           cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 100, 0.01), 3,
                           cv::KMEANS_PP_CENTERS, centres);
            },
            "heap", "cv::kmeans");
    }
    for (int n : {200, 400, 800}) {
        const auto v = hsiOfDistinctColours(n, static_cast<uint32_t>(n));
        std::vector<std::vector<int>> a, b;
        char name[64];
        std::snprintf(name, sizeof name, "%d colours into 16", n);
        qv::bench::compareInterleaved(
            name, reps, [&] { a = heap(v, 16); }, [&] { b = plainLoop(v, 16); }, "heap", "plain pair loop");
        std::printf("  same partition: %s\n", a == b ? "yes" : "no");
    }
    {
        const int w = 640, h = 480, rowBytes = (w + 7) / 8;
        std::mt19937 rng(5);
        // Bitmap rows are padded to whole 32-bit words: (640 * 24 + 31) / 32 = 480 words, or 1920
        // bytes, which for this width means no padding.
        const size_t stride = ((static_cast<size_t>(w) * 24 + 31) / 32) * 4;
        std::vector<uint8_t> dib(40 + stride * h);
        auto* hd = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        hd->biSize = 40, hd->biWidth = w, hd->biHeight = h, hd->biPlanes = 1, hd->biBitCount = 24;
        // Starts behind the 40-byte header so that the random bytes leave it intact.
        for (size_t k = 40; k < dib.size(); ++k)
            dib[k] = static_cast<uint8_t>(rng());
        std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * h), maskBytes(static_cast<size_t>(w) * h);
        // Marks about a third of the pixels in both mask forms at once, so they select the same
        // ones. The packed form has the leftmost pixel in the top bit: x = 10 sets 0x20 in byte 1
        // of its row.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rng() % 3 == 0) bits[y * rowBytes + x / 8] |= 0x80 >> (x % 8), maskBytes[y * w + x] = 255;
        VUMOOCR_IMAGE mask{};
        mask.rowBytes = rowBytes, mask.rows = h, mask.bits = bits.data();
        cv::Mat img(h, w, CV_8UC3, dib.data() + 40, stride), m(h, w, CV_8U, maskBytes.data());
        // The same rectangle as the corners passed to GetRectColor, whose last column and row are
        // 20 + 600 - 1 = 619 and 40 + 400 - 1 = 439.
        const cv::Rect roi(20, 40, 600, 400);
        int r, g, b, failed;
        qv::bench::compareInterleaved(
            "masked mean of a 600 x 400 rectangle", reps,
            [&] { GetRectColor(&mask, hd, 20, 40, 619, 439, &r, &g, &b, SAMPLE_FOREGROUND, &failed); },
            [&] { cv::mean(img(roi), m(roi)); }, "GetRectColor", "cv::mean");
    }
    return 0;
}
