// Run-based labelling: runs are extracted row by row from 32-bit words, runs of neighbouring rows that
// touch are united (the earlier root stays root), and every root gives one label.
#include "RunLabel.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A horizontal stretch of black pixels; first and last are both inclusive columns. parent is an
// index into the run vector, not a pointer, so it survives growth of the vector.
struct Run {
    int32_t parent; // the run it was merged into, -1 for a root
    int32_t first, last, row;
};

// Follows parents up to the root and shortens the path on the way by pointing runs at their
// grandparents. It therefore writes to runs even when used as a lookup.
int32_t root(std::vector<Run>& runs, int32_t i) {
    while (runs[i].parent >= 0) {
        if (runs[runs[i].parent].parent >= 0) runs[i].parent = runs[runs[i].parent].parent;
        i = runs[i].parent;
    }
    return i;
}

// The 32 pixels from byte `at` of the row, most significant bit first; bytes after the row read as 0.
uint32_t word(const uint8_t* row, int rowBytes, int at) {
    // Needs at < rowBytes, which the caller's loop ensures. Only the bytes left in the row are
    // copied, so the last word does not read beyond it.
    uint8_t b[4] = {};
    std::memcpy(b, row + at, size_t(std::min(4, rowBytes - at)));
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

} // namespace

extern "C" int GetLabelData32_FAST(LB32** labels, uint32_t* count, const uint8_t* bits, int width, int rows,
                                   int stride, uint32_t* groupCount, uint32_t** groupTable,
                                   const LB_CLIP32* area, int keepDots, int fourConnected, uint32_t limit,
                                   LB_IMAGE32* labelImage) {
    if (!labels || !count) return LB_NOMEMORY;
    *labels = nullptr;
    *count = 0;
    // Outputs are cleared before any other check, so an early return leaves no stale pointer for
    // the caller to free.
    if (groupCount) *groupCount = 0;
    if (groupTable) *groupTable = nullptr;
    // The product is taken in 64 bits, since stride * 8 could overflow an int.
    if (!bits || width <= 0 || rows <= 0 || int64_t(stride) * 8 < width) return LB_NOLABEL;
    const int firstColumn = area ? int(std::min<uint32_t>(area->left, uint32_t(width - 1))) : 0;
    const int lastColumn = area ? int(std::min<uint32_t>(area->right, uint32_t(width - 1))) : width - 1;
    if (lastColumn < firstColumn) return LB_NOLABEL;
    const int rowBytes = lastColumn / 8 + 1;

    // 1. Runs, row by row; rowStart[y] is the index of the first run of row y.
    std::vector<Run> runs;
    // The extra last entry lets rowStart[y + 1] serve as the end of row y for the last row too; a
    // row without runs has equal start and end.
    std::vector<int32_t> rowStart(size_t(rows) + 1, 0);
    try {
        runs.reserve(65536);
        for (int y = 0; y < rows; ++y) {
            rowStart[size_t(y)] = int32_t(runs.size());
            const uint8_t* row = bits + size_t(y) * size_t(stride);
            // The start column of the run in progress, or -1. It lives outside the word loop so
            // that a run can cross word borders.
            int open = -1;
            // Starts at the multiple of 4 bytes at or before the first column: column 40 is in
            // byte 5, so at begins at 4.
            for (int at = (firstColumn / 8) & ~3; at < rowBytes; at += 4) {
                uint32_t w = word(row, rowBytes, at);
                const int base = at * 8;
                // Columns outside the labelled range count as white.
                for (int k = 0; k < 32; ++k) {
                    const int x = base + k;
                    if (x < firstColumn || x > lastColumn) w &= ~(0x80000000u >> k);
                }
                // state is the colour being passed through, repeated in all bits, so the highest
                // set bit of change is the next colour switch. With w = 0x3C000000 the first
                // switch is at 2 and opens a run; against all ones the next is at 6, which closes
                // it as 2 to 5.
                uint32_t state = open >= 0 ? 0xFFFFFFFFu : 0;
                uint32_t change = w ^ state;
                while (change) {
                    const int k = __builtin_clz(change);
                    const int x = base + k;
                    if (open < 0) {
                        open = x;
                    } else {
                        runs.push_back({-1, open, x - 1, y});
                        open = -1;
                    }
                    state = ~state;
                    // Keeps only bits after k. Position 31 is handled apart because shifting a
                    // 32-bit value by 32 is undefined.
                    change = (w ^ state) & (k == 31 ? 0u : 0xFFFFFFFFu >> (k + 1));
                }
            }
            // Still open only when the last column is the last bit of its word; otherwise the
            // cleared columns after it have closed the run.
            if (open >= 0) runs.push_back({-1, open, lastColumn, y});
        }
        rowStart[size_t(rows)] = int32_t(runs.size());
    } catch (const std::bad_alloc&) {
        return LB_NOMEMORY;
    }
    if (runs.empty()) return LB_NOLABEL;

    // 2. Runs of neighbouring rows that touch are united.
    const int reach = fourConnected ? 0 : 1;
    for (int y = 1; y < rows; ++y) {
        int32_t u = rowStart[size_t(y - 1)], l = rowStart[size_t(y)];
        const int32_t uEnd = rowStart[size_t(y)], lEnd = rowStart[size_t(y) + 1];
        while (u < uEnd && l < lEnd) {
            const Run &up = runs[size_t(u)], &low = runs[size_t(l)];
            // With up 2 to 4 and low 5 to 7, the runs meet only at a corner: 5 <= 4 + 1 unites
            // them with a reach of 1, but not with four-connection.
            if (up.first <= low.last + reach && low.first <= up.last + reach) {
                const int32_t a = root(runs, u), b = root(runs, l);
                // The smaller index stays root, so parents always precede their children: no cycle
                // can form, and a root is the first run of its component.
                if (a != b) runs[size_t(std::max(a, b))].parent = std::min(a, b);
            }
            // The run that ends first can touch nothing further on, since runs in a row are at
            // least one white pixel apart. The other may still touch the next one.
            if (up.last < low.last)
                ++u;
            else
                ++l;
        }
    }

    // 3. One label per root, in run order.
    std::vector<LB32> found;
    std::vector<int32_t> labelOfRoot(runs.size(), -1);
    std::vector<uint32_t> runsOf;
    try {
        for (size_t i = 0; i < runs.size(); ++i) {
            const int32_t r = root(runs, int32_t(i));
            const Run& run = runs[i];
            // A component's first run is its root, so labels are created in scan order and ys is
            // already the top row; only the other edges need updating below.
            if (labelOfRoot[size_t(r)] < 0) {
                labelOfRoot[size_t(r)] = int32_t(found.size());
                found.push_back({uint32_t(found.size() + 1), uint32_t(run.first), uint32_t(run.row),
                                 uint32_t(run.last), uint32_t(run.row), 0, 0});
                runsOf.push_back(0);
            }
            LB32& lb = found[size_t(labelOfRoot[size_t(r)])];
            lb.xs = std::min(lb.xs, uint32_t(run.first));
            lb.xe = std::max(lb.xe, uint32_t(run.last));
            lb.ye = std::max(lb.ye, uint32_t(run.row));
            lb.sum += uint32_t(run.last - run.first + 1);
            ++runsOf[size_t(labelOfRoot[size_t(r)])];
        }
    } catch (const std::bad_alloc&) {
        return LB_NOMEMORY;
    }
    // A single pixel is a dot, dropped without the keep-dots flag.
    std::vector<int32_t> finalNumber(found.size(), 0);
    std::vector<LB32> kept;
    for (size_t i = 0; i < found.size(); ++i)
        if (keepDots || found[i].sum > 1 || runsOf[i] > 1) kept.push_back(found[i]);
    // 4. The limit keeps the largest components, in their order.
    if (limit && kept.size() > limit) {
        std::vector<size_t> order(kept.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Equal sizes keep their order, so the earlier label wins a tie. For sums 5, 9, 5, 7 and a
        // limit of 3 the order is 1, 3, 0, which the second sort turns into 0, 1, 3.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return kept[a].sum > kept[b].sum; });
        order.resize(limit);
        std::sort(order.begin(), order.end());
        std::vector<LB32> top;
        for (size_t i : order)
            top.push_back(kept[i]);
        kept.swap(top);
    }
    if (kept.empty()) return LB_NOLABEL;
    for (size_t i = 0; i < kept.size(); ++i) {
        // number still holds the position in found plus 1 here, so it must be read before it is
        // overwritten. Dropped labels keep 0 in finalNumber.
        finalNumber[kept[i].number - 1] = int32_t(i + 1);
        kept[i].number = uint32_t(i + 1);
    }

    // 5. The label image.
    if (labelImage && labelImage->pixels)
        for (size_t i = 0; i < runs.size(); ++i) {
            const int32_t n = finalNumber[size_t(labelOfRoot[size_t(root(runs, int32_t(i)))])];
            const Run& run = runs[i];
            // Pixels of dropped components, and all white pixels, are left as the caller had them.
            if (!n || uint32_t(run.row) >= labelImage->height) continue;
            for (int x = run.first; x <= run.last && uint32_t(x) < labelImage->width; ++x)
                labelImage->pixels[size_t(run.row) * labelImage->width + size_t(x)] = uint32_t(n);
        }

    // 6. Groups of labels whose rows overlap.
    if (groupCount && groupTable) {
        // Labels are ordered by top row, so one pass with the lowest row so far is enough. Rows
        // 0-5, 3-9 and 10-12 give bottoms 5 and 9, then 10 > 9 opens a group: the table is 0, 2, 3
        // and the count 2.
        std::vector<uint32_t> starts{0};
        uint32_t bottom = kept[0].ye;
        for (size_t i = 1; i < kept.size(); ++i) {
            if (kept[i].ys > bottom) {
                starts.push_back(uint32_t(i));
                bottom = kept[i].ye;
            } else {
                bottom = std::max(bottom, kept[i].ye);
            }
        }
        auto* table = static_cast<uint32_t*>(GR_CALLOC(starts.size() + 1, sizeof(uint32_t)));
        if (!table) return LB_NOMEMORY;
        std::copy(starts.begin(), starts.end(), table);
        table[starts.size()] = uint32_t(kept.size());
        *groupTable = table;
        *groupCount = uint32_t(starts.size());
    }

    // 7. The labels in a block of exactly their count.
    auto* out = static_cast<LB32*>(GR_MALLOC(kept.size() * sizeof(LB32)));
    if (!out) {
        // The group table was already handed out, so it is taken back: a failed call leaves the
        // caller nothing to free.
        if (groupTable && *groupTable) {
            GR_FREE(*groupTable);
            *groupTable = nullptr;
            if (groupCount) *groupCount = 0;
        }
        return LB_NOMEMORY;
    }
    std::memcpy(out, kept.data(), kept.size() * sizeof(LB32));
    *labels = out;
    *count = uint32_t(kept.size());
    return LB_OK;
}
