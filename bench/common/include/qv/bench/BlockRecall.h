#pragma once
// How the page benchmarks score the areas a layout step finds against a page's truth: boxes as
// (left, top, right, bottom) with inclusive edges, matched by intersection over union.

#include <algorithm>
#include <array>
#include <vector>

namespace qv::bench {

using Rect4 = std::array<int, 4>;

inline double iou(const Rect4& a, const Rect4& b) {
    const int ix = std::min(a[2], b[2]) - std::max(a[0], b[0]) + 1;
    const int iy = std::min(a[3], b[3]) - std::max(a[1], b[1]) + 1;
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = double(ix) * iy;
    return inter / (double(a[2] - a[0] + 1) * (a[3] - a[1] + 1) +
                    double(b[2] - b[0] + 1) * (b[3] - b[1] + 1) - inter);
}

// The truth boxes some found box matches at an intersection over union of at least 0.8.
inline int recalled(const std::vector<Rect4>& truth, const std::vector<Rect4>& found) {
    int n = 0;
    for (const Rect4& b : truth)
        for (const Rect4& f : found)
            if (iou(b, f) >= 0.8) {
                ++n;
                break;
            }
    return n;
}

} // namespace qv::bench
