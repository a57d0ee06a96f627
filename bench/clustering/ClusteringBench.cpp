// hierarchi_cluster_number_fast2 on 500 to 3,000 colour vectors (u8, three channels), one thread,
// interleaved repetitions, medians:
//  - against cv::kmeans with the same cluster count (the cost reference; k-means partitions differ);
//  - against a plain cubic group-average loop in double precision, with whether the partitions agree.
//
//   clustering_bench [repetitions] [largest count]
#include "cluster/Clustering.h"
#include "glyphread/Memory.h"

#include "qv/bench/Interleaved.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace {

// Generates colours scattered around random centres and times the clustering of them, first
// against k-means and then against a direct group-average loop. Both group-average sides return
// their clusters as lists of vector indices, so the partitions can be compared with a plain ==.
// That comparison also depends on the order of the clusters and of the members in them. Its
// outcome is only printed and does not change the exit status.
constexpr int kDim = 3;
constexpr int kClusters = 8;

std::vector<uint8_t> colours(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<int> centres(kClusters * kDim);
    for (int& c : centres)
        c = std::uniform_int_distribution<int>(20, 235)(rng);
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i) {
        const int b = std::uniform_int_distribution<int>(0, kClusters - 1)(rng);
        // Centres lie in 20 to 235 and the jitter is at most 20 either way, so the sums already
        // fit 0 to 255.
        for (int k = 0; k < kDim; ++k)
            v.push_back(uint8_t(std::clamp(
                centres[size_t(b * kDim + k)] + std::uniform_int_distribution<int>(-20, 20)(rng), 0, 255)));
    }
    return v;
}

// Sorted member lists of the live clusters.
std::vector<std::vector<int>> ours(const std::vector<uint8_t>& v, int n) {
    CLUST_INFO* c = nullptr;
    std::vector<std::vector<int>> out;
    // A failed call yields an empty list, which can't equal the partition from plain.
    if (hierarchi_cluster_number_fast2(n, v.data(), CLUST_TYPE_U8, kDim, kClusters, &c) != 0) return out;
    // The member lists are released as one block that starts at the first cluster's list, so its
    // address is kept here and freed once, after every list has been copied. The means are
    // released cluster by cluster.
    int32_t* block = c[0].vectNo;
    for (int i = 0; i < n && c[i].id >= 0; ++i) {
        out.emplace_back(c[i].vectNo, c[i].vectNo + c[i].count);
        GR_FREE(c[i].mean);
    }
    GR_FREE(block);
    GR_FREE(c);
    return out;
}

// Group average by the book: truncated city-block distances, the closest pair merged (last zero, or
// first smallest), distances to the merged cluster weighted by size.
std::vector<std::vector<int>> plain(const std::vector<uint8_t>& v, int n) {
    // Only the half with row < column is filled. At 3,000 vectors the full square still takes 72
    // MB.
    std::vector<double> d(size_t(n) * size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            int s = 0;
            for (int k = 0; k < kDim; ++k)
                s += std::abs(int(v[size_t(i * kDim + k)]) - int(v[size_t(j * kDim + k)]));
            d[size_t(i) * n + j] = s;
        }
    std::vector<int> size(static_cast<size_t>(n), 1), label(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        label[size_t(i)] = i;
    // Puts the smaller index first so that either order reaches the filled half: with n = 500,
    // at(7, 3) is d[3 * 500 + 7].
    auto at = [&](int a, int b) -> double& { return a < b ? d[size_t(a) * n + b] : d[size_t(b) * n + a]; };
    for (int live = n; live > kClusters; --live) {
        int p = -1, q = -1;
        bool zero = false;
        double best = std::numeric_limits<double>::infinity();
        for (int i = 0; i < n; ++i) {
            if (!size[size_t(i)]) continue;
            for (int j = i + 1; j < n; ++j) {
                if (!size[size_t(j)]) continue;
                const double x = d[size_t(i) * n + j];
                // Among zero distances the last one scanned wins, and once one is found no
                // positive distance can replace it. Among positive distances the strict < keeps
                // the first of equals.
                if (x == 0)
                    p = i, q = j, zero = true;
                else if (!zero && x < best)
                    p = i, q = j, best = x;
            }
        }
        // Each old distance counts by its cluster's size: sizes 3 and 1 at distances 10 and 20
        // give (30 + 20) / 4 = 12.5. Row p is overwritten in place, so q must still hold its old
        // distances here.
        const double sp = size[size_t(p)], sq = size[size_t(q)];
        for (int m = 0; m < n; ++m)
            if (size[size_t(m)] && m != p && m != q) at(p, m) = (at(p, m) * sp + at(q, m) * sq) / (sp + sq);
        size[size_t(p)] += size[size_t(q)];
        // Size 0 marks q as dead. Its distances stay in the table but are skipped from now on.
        size[size_t(q)] = 0;
        for (int& l : label)
            if (l == q) l = p;
    }
    std::vector<std::vector<int>> out;
    // Since p < q in every merge, a cluster keeps the index of its smallest member, so clusters
    // come out ordered by that member and each list ascends.
    for (int i = 0; i < n; ++i)
        if (size[size_t(i)]) {
            out.emplace_back();
            for (int j = 0; j < n; ++j)
                if (label[size_t(j)] == i) out.back().push_back(j);
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    // A limit below 500, including text that atoi reads as 0, runs no size at all.
    const int largest = argc > 2 ? std::atoi(argv[2]) : 3000;
    cv::setNumThreads(1);
    for (int n : {500, 1000, 2000, 3000}) {
        if (n > largest) break;
        const auto v = colours(n, uint32_t(n));
        cv::Mat samples(n, kDim, CV_32F);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < kDim; ++k)
                samples.at<float>(i, k) = v[size_t(i * kDim + k)];
        char name[64];
        std::snprintf(name, sizeof name, "%d colours into %d clusters", n, kClusters);
        qv::bench::compareInterleaved(
            name, reps, [&] { ours(v, n); },
            [&] {
                cv::Mat labels, centres;
                // Resetting the generator gives every repetition the same random starting centres,
                // and so the same work.
                cv::theRNG().state = 128;
                cv::kmeans(samples, kClusters, labels,
                           cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 100, 0.01), 3,
                           cv::KMEANS_PP_CENTERS, centres);
            },
            "fast2", "cv::kmeans");
        std::vector<std::vector<int>> a, b;
        qv::bench::compareInterleaved(
            name, reps, [&] { a = ours(v, n); }, [&] { b = plain(v, n); }, "fast2", "plain group average");
        std::printf("  same partition: %s\n", a == b ? "yes" : "no");
    }
    return 0;
}
