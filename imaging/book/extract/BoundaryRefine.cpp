// The part of a traced path between two corners and the filling of unset curve samples.
#include "BoundaryRefine.h"
#include "Frame.h"

#include <algorithm>

namespace dewarp {

int get_end_ind(const tagPOINT* path, const int range[2], tagPOINT cornerA, tagPOINT cornerB, int* first,
                int* last) {
    LibdewarpProfile profile("get_end_ind");
    if (path == nullptr || range == nullptr || first == nullptr || last == nullptr) DEWARP_PARAM_ERROR();
    const int n = range[1];
    const int64_t lo = std::min(cornerA.x, cornerB.x), hi = std::max(cornerA.x, cornerB.x);
    int from = range[0];
    if (from < n - 1) {
        int i = std::max(from, 0);
        while (i <= n - 2 && path[i].x < lo)
            ++i;
        if (i > n - 2) {
            *first = *last = n - 1;
            return kDone;
        }
        from = i;
    }
    int to = n - 1;
    if (from < to) {
        int j = to;
        while (j > from && path[j].x > hi)
            --j;
        if (j == from) {
            *first = *last = from;
            return kDone;
        }
        to = j;
    }
    if (to < from) DEWARP_THROW(kDetectionFailed, "??????????????? ");
    *first = from;
    *last = to;
    return kDone;
}

int fill_empty_curve(double* samples, int count, int limit) {
    LibdewarpProfile profile("fill_empty_curve");
    if (count <= 0) return kDone;
    if (samples == nullptr) DEWARP_PARAM_ERROR();
    const auto valid = [limit](double v) { return v >= 0 && v < limit; };
    for (int i = 0; i < count;) {
        if (valid(samples[i])) {
            ++i;
            continue;
        }
        const int p = i == 0 ? 0 : i - 1;
        int q = p + 1;
        while (q < count && !valid(samples[q]))
            ++q;
        if (q >= count) q = count - 1;
        const double f0 = valid(samples[p]) ? samples[p] : samples[q];
        const double f1 = valid(samples[q]) ? samples[q] : samples[p];
        if (!valid(f0) || !valid(f1)) return kBadArgument;
        const double step = q > p ? (f1 - f0) / (q - p) : 0.0;
        for (int k = i; k <= q; ++k)
            samples[k] = f0 + step * (k - p);
        i = q + 1;
    }
    for (int i = 0; i < count; ++i)
        if (!valid(samples[i])) return kBadArgument;
    return kDone;
}

} // namespace dewarp
