#pragma once

// Ours against a peer in one run: each repetition times both, in alternating order, and one line
// gives both medians (the peer's with its range) and the ratio ours / peer.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace qv::bench {

inline double millisOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline void compareInterleaved(const char* name, int reps, const std::function<void()>& ours,
                               const std::function<void()>& peer, const char* oursName, const char* peerName,
                               int decimals = 2) {
    std::vector<double> a, b;
    for (int r = 0; r < reps; ++r) {
        if (r % 2) {
            b.push_back(millisOf(peer));
            a.push_back(millisOf(ours));
        } else {
            a.push_back(millisOf(ours));
            b.push_back(millisOf(peer));
        }
    }
    const auto [bmin, bmax] = std::minmax_element(b.begin(), b.end());
    std::printf("%-44s %s %8.*f ms   %-22s %8.*f ms [%.*f-%.*f]   ratio %.2f\n", name, oursName, decimals,
                medianOf(a), peerName, decimals, medianOf(b), decimals, *bmin, decimals, *bmax,
                medianOf(a) / medianOf(b));
}

} // namespace qv::bench
