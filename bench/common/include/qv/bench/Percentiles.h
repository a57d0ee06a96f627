// The median of a set of times with the range from its 10th to its 90th percentile, as the
// benchmarks that time each page or character print them.
#pragma once

#include <algorithm>
#include <vector>

namespace qv::bench {

struct Percentiles {
    double median = 0, low = 0, high = 0;
};

inline Percentiles percentilesOf(std::vector<double> v) {
    Percentiles s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.low = v[v.size() / 10];
    s.high = v[v.size() * 9 / 10];
    return s;
}

} // namespace qv::bench
