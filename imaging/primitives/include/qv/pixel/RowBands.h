// Loops over the rows of a page whose rows do not depend on each other, run in bands side by side on
// the processors this process may use. Much of such a loop over a large page is the kernel's first
// writes to a fresh output buffer's pages, which spread over threads as the loop's own work does; a
// small page keeps to the caller's thread.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace qv::pixel {

// At most this many bands: past it a page's loops gain little more.
constexpr int kMaxRowBands = 4;
// A band is given a thread of its own only for this many bytes of rows or more.
constexpr size_t kMinRowBandBytes = size_t(1) << 20;

inline int ProcessorsForRowBands() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// Runs work(first, end) over the row ranges that make up [0, rows), a row's work touching about
// `rowBytes` bytes; returns when every band has run. A band whose thread cannot be started runs on the
// caller's thread.
template <typename Work> void ForEachRowBand(int rows, size_t rowBytes, const Work& work) {
    if (rows <= 0) return;
    const size_t bytes = size_t(rows) * rowBytes;
    const size_t byBytes = std::max<size_t>(1, bytes / kMinRowBandBytes);
    const int bands =
        int(std::min<size_t>({size_t(kMaxRowBands), size_t(ProcessorsForRowBands()), byBytes, size_t(rows)}));
    if (bands <= 1) {
        work(0, rows);
        return;
    }
    auto edge = [&](int k) { return int(int64_t(rows) * k / bands); };
    std::vector<std::thread> others;
    others.reserve(size_t(bands - 1));
    for (int k = 1; k < bands; ++k) {
        const int first = edge(k), end = edge(k + 1);
        try {
            others.emplace_back([&work, first, end] { work(first, end); });
        } catch (const std::system_error&) {
            work(first, end);
        }
    }
    work(0, edge(1));
    for (std::thread& t : others)
        t.join();
}

} // namespace qv::pixel
