#include "colour/ppt/PptArea.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <vector>

extern "C" {

int SelectPptArea(int imageWidth, int imageHeight, const LB* labels, int count, LB** out, int* outCount) {
    *out = nullptr;
    *outCount = 0;
    const int maxW = static_cast<int>(0.9 * imageWidth), maxH = static_cast<int>(0.9 * imageHeight);
    std::vector<int> picked;
    for (int k = 0; k < count; ++k) {
        const int w = labels[k].xe - labels[k].xs + 1, h = labels[k].ye - labels[k].ys + 1;
        const double shape = double(float(h) / float(w));
        if (shape >= 0.7 && shape <= 0.8 && w >= 320 && w <= maxW && h <= maxH) picked.push_back(k);
    }
    if (picked.empty()) return 0;
    auto* table = static_cast<LB*>(GR_MALLOC(picked.size() * sizeof(LB)));
    if (!table) return 1;
    for (size_t i = 0; i < picked.size(); ++i)
        table[i] = labels[picked[i]];
    *out = table;
    *outCount = int(picked.size());
    return 0;
}

float calc_distortion(const int* offsets, int n) {
    if (n < 2) return 0.0f;
    const double a = 0.0874886635 * n;
    const int lo = static_cast<int>(-a), hi = static_cast<int>(2 * a), cells = static_cast<int>(3 * a);
    if (cells < 1) return 0.0f;
    std::vector<int> acc(size_t(200) * cells, 0);
    for (int i = 1; i < n; ++i) {
        const int v = offsets[i];
        if (v <= 0) continue;
        for (int j = 0; j < 200; ++j) {
            const int intercept = v - i * (j - 100) / 1000;
            if (intercept <= lo || intercept > hi) continue;
            const int cell = intercept - lo - 1;
            if (cell < cells) ++acc[size_t(j) * cells + cell];
        }
    }
    int bestJ = 0, bestVotes = -1;
    for (int j = 0; j < 200; ++j) {
        int most = 0;
        for (int c = 0; c < cells; ++c)
            most = std::max(most, acc[size_t(j) * cells + c]);
        if (most > bestVotes) {
            bestVotes = most;
            bestJ = j;
        }
    }
    if (bestVotes <= static_cast<int>(n * 0.5)) return 0.0f;
    return float(bestJ - 100) / 1000.0f;
}
}
