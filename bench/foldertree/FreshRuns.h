#pragma once
// Timed runs that need their state set up afresh each time: ours and a peer alternately (order
// swapped each repetition), only the run itself timed, one line printed: name, our median, the
// peer's median with its range, and the ratio ours / peer.

#include "qv/bench/RunTimes.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace foldertree_bench {

struct FreshRun {
    std::function<void()> setUp, run;
};

inline double timedMillis(const FreshRun& r) {
    if (r.setUp) r.setUp();
    const auto t0 = std::chrono::steady_clock::now();
    r.run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Returns the ratio of each repetition (ours / the peer's run beside it).
inline std::vector<double> compareFresh(const char* name, int reps, const FreshRun& ours,
                                        const FreshRun& peer, const char* peerName) {
    std::vector<double> a, b;
    for (int r = 0; r < reps; ++r) {
        if (r % 2) {
            b.push_back(timedMillis(peer));
            a.push_back(timedMillis(ours));
        } else {
            a.push_back(timedMillis(ours));
            b.push_back(timedMillis(peer));
        }
    }
    const auto so = qv::bench::spreadOf(a), sp = qv::bench::spreadOf(b);
    std::printf("%-34s ours %9.2f ms   %-30s %9.2f ms [%.2f-%.2f]   ratio %.3f\n", name, so.median, peerName,
                sp.median, sp.low, sp.high, so.median / sp.median);
    std::fflush(stdout);
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size(); ++i)
        ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0.0);
    return ratios;
}

// The same, with ours' worst run and each repetition's ratio: its median and its worst.
inline void compareFreshRunByRun(const char* name, int reps, const FreshRun& ours, const FreshRun& peer,
                                 const char* peerName) {
    const std::vector<double> ratios = compareFresh(name, reps, ours, peer, peerName);
    const auto r = qv::bench::spreadOf(ratios);
    std::printf("%-34s ratio run by run: median %.3f, worst %.3f (%zu runs)\n", name, r.median, r.high,
                ratios.size());
    std::fflush(stdout);
}

} // namespace foldertree_bench
