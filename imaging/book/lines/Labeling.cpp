/*
 * Connected foreground pixels get a common number through a table of provisional labels, in which
 * each entry points to an equal or smaller label of the same component. The first pass hands out
 * provisional labels and merges them where branches meet; the table is then flattened and
 * renumbered without gaps, and the second pass rewrites the pixels. The public calls clear the
 * image's frame first, because the first pass reads its neighbours without bounds checks. The box
 * functions run afterwards on the finished labels and need the returned component count.
 */
#include "Labeling.h"

#include "Frame.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace dewarp {

namespace {

// The two raster passes over provisional labels of type L; provisional labels beyond `limit` stop the
// pass and give false.
template <class L>
bool labelPasses(int width, int height, const unsigned char* image, L* labels, int64_t limit,
                 int& components) {
    const size_t w = size_t(width), size = w * size_t(height);
    // Entry 0 stands for background, so the number of provisional labels is table.size() - 1.
    std::vector<L> table(1, 0);
    table.reserve(1024);
    auto root = [&](L k) {
        while (table[k] != k)
            k = table[k];
        return k;
    };
    // Both chains point to the smaller representative.
    auto merge = [&](L p, L q) {
        const L rp = root(p), rq = root(q), r = std::min(rp, rq);
        // Each node on both chains is pointed straight at r, which keeps later root searches
        // short.
        for (L k : {q, p}) {
            const L end = k == q ? rq : rp;
            for (;;) {
                const L next = table[k];
                table[k] = r;
                if (k == end) break;
                k = next;
            }
        }
        return r;
    };
    for (size_t y = 0; y < size_t(height); ++y)
        for (size_t x = 0; x < w; ++x) {
            const size_t at = y * w + x;
            if (image[at] != 0) {
                labels[at] = 0;
                continue;
            }
            // The frame is background, so every neighbour of a foreground pixel lies inside.
            const L a = labels[at - w], al = labels[at - w - 1], ar = labels[at - w + 1], l = labels[at - 1];
            L label;
            // A pixel above touches all the other neighbours, so they are already one component.
            // The same holds for the upper left and the left pixel. Only an upper right pixel can
            // meet a separate component here, so only that case merges.
            if (a != 0)
                label = table[a];
            else if (ar == 0) {
                if (al != 0)
                    label = table[al];
                else if (l != 0)
                    label = table[l];
                else {
                    // With a limit of 65535 the last label handed out is 65535. On false, labels
                    // is only partly written and components is unchanged.
                    if (int64_t(table.size()) > limit) return false;
                    label = L(table.size());
                    table.push_back(label);
                }
            } else if (al != 0)
                label = merge(al, ar);
            else if (l != 0)
                label = merge(l, ar);
            else
                label = table[ar];
            labels[at] = label;
        }
    const size_t n = table.size() - 1;
    // Ascending order makes one step enough, since the smaller entry is already resolved: with 2
    // -> 1 and 3 -> 2, entry 3 reads entry 2 and becomes 1.
    for (size_t k = 1; k <= n; ++k)
        table[k] = table[table[k]];
    std::vector<L> final(n + 1, 0);
    L next = 0;
    // A representative is the smallest label of its set, so its final number exists before any
    // other member asks for it.
    for (size_t k = 1; k <= n; ++k)
        final[k] = table[k] == L(k) ? ++next : final[table[k]];
    for (size_t at = 0; at < size; ++at)
        if (labels[at] != 0) labels[at] = final[labels[at]];
    components = int(next);
    return true;
}

template <class L> void bounds(int width, int height, const L* labels, int n, rect* boxes) {
    // Inverted start values; a number without pixels keeps this inverted box.
    for (int i = 1; i <= n; ++i)
        boxes[i] = {width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const L k = labels[size_t(y) * width + x];
            if (k == 0 || int(k) > n) continue;
            rect& b = boxes[k];
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            // Rows ascend, so the last assignment is the maximum.
            b.bottom = y;
        }
}

} // namespace

void CLbl::RemoveEdgePixels(int width, int height, unsigned char* image) {
    if (image == nullptr || width <= 0 || height <= 0) return;
    std::fill(image, image + width, 255);
    std::fill(image + size_t(height - 1) * width, image + size_t(height) * width, 255);
    for (int y = 0; y < height; ++y) {
        image[size_t(y) * width] = 255;
        image[size_t(y) * width + width - 1] = 255;
    }
}

int CLbl::LabelingScan8(int width, int height, unsigned char* image, int32_t* labels, int32_t* counts) {
    if (image == nullptr || labels == nullptr || width <= 0 || height <= 0) return 0;
    RemoveEdgePixels(width, height, image);
    int n = 0;
    labelPasses<int32_t>(width, height, image, labels, std::numeric_limits<int32_t>::max(), n);
    // counts is cleared only from 1 to n, once n is known; counts[0] is left as it was.
    if (counts != nullptr && n > 0) {
        std::fill(counts + 1, counts + n + 1, 0);
        for (size_t at = 0; at < size_t(width) * height; ++at)
            if (labels[at] > 0) ++counts[labels[at]];
    }
    return n;
}

void CLbl::GetBound(int width, int height, const int32_t* labels, int n, rect* boxes) {
    if (labels != nullptr && boxes != nullptr) bounds(width, height, labels, n, boxes);
}

uint16_t CLbl::LabelingScan8MemEco(int width, int height, unsigned char* image, uint16_t* labels) {
    if (image == nullptr || labels == nullptr || width <= 0 || height <= 0) return 0;
    RemoveEdgePixels(width, height, image);
    int n = 0;
    // Provisional labels can outnumber components, as a U shape uses two for one component, so the
    // fallback may run even when the final count fits 16 bits.
    if (labelPasses<uint16_t>(width, height, image, labels, 65535, n)) return uint16_t(n);
    // Too many provisional labels for 16 bits: label in 32 bits and keep what 16 bits can name.
    const size_t size = size_t(width) * height;
    std::vector<int32_t> wide(size);
    labelPasses<int32_t>(width, height, image, wide.data(), std::numeric_limits<int32_t>::max(), n);
    for (size_t at = 0; at < size; ++at)
        labels[at] = wide[at] > 65535 ? 0 : uint16_t(wide[at]);
    return uint16_t(std::min(n, 65535));
}

void CLbl::GetBoundMemEco(int width, int height, const uint16_t* labels, uint16_t n, rect* boxes) {
    if (labels != nullptr && boxes != nullptr) bounds(width, height, labels, n, boxes);
}

} // namespace dewarp
