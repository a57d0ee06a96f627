#pragma once
// Runs ours and a peer alternately (the order swapped each repetition) and prints one line: name,
// our median, the peer's median with its range, and the ratio ours / peer.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace benchcompare {

using Clock = std::chrono::steady_clock;

inline double millis(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline void compare(const char* name, int reps, const std::function<void()>& ours,
                    const std::function<void()>& peer, const char* peerName) {
    std::vector<double> a, b;
    for (int r = 0; r < reps; ++r) {
        if (r % 2) {
            b.push_back(millis(peer));
            a.push_back(millis(ours));
        } else {
            a.push_back(millis(ours));
            b.push_back(millis(peer));
        }
    }
    const auto [bmin, bmax] = std::minmax_element(b.begin(), b.end());
    std::printf("%-44s ours %8.2f ms   %-22s %8.2f ms [%.2f-%.2f]   ratio %.2f\n", name, median(a), peerName,
                median(b), *bmin, *bmax, median(a) / median(b));
}

} // namespace benchcompare
