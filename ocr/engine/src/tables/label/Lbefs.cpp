// Block labelling: each strip of an upper and a lower row is read a 2 x 4 block at a time. The block
// code tables turn a block's pattern into the black pixels of its two 2 x 2 halves (with shortcuts for
// whole-block patterns); the lower row's pixels take the labels of their labelled 8-neighbours from the
// upper row and from the left, and provisional labels meeting in a block are joined in a union-find
// table. A last pass numbers the roots in order and merges every box into its root's record.
#include "tables/label/Lbefs.h"

#include "glyphread/Memory.h"

#include <array>
#include <cstring>

namespace {

constexpr int32_t kFirstProvisional = 0x80000;
constexpr int32_t kLinkEntries = 0x100000;
constexpr uint32_t kBoxOffset = 0x400000;

// Whole-block codes of the first table (a 2 x 4 pattern, upper row in bits 7-4).
constexpr int kBlockWhite = 16;

struct BlockTables {
    std::array<int32_t, 256> left{};  // left 2 x 2 half, or a whole-block code 16..29
    std::array<int32_t, 256> right{}; // right 2 x 2 half
};

// Half code: bit 0 upper second pixel, bit 1 lower second, bit 2 upper first, bit 3 lower first.
constexpr int32_t halfCode(int upperFirst, int upperSecond, int lowerFirst, int lowerSecond) {
    return upperSecond | (lowerSecond << 1) | (upperFirst << 2) | (lowerFirst << 3);
}

constexpr BlockTables makeTables() {
    BlockTables t{};
    for (int p = 0; p < 256; ++p) {
        auto bit = [p](int b) { return (p >> b) & 1; };
        t.left[p] = halfCode(bit(7), bit(6), bit(3), bit(2));
        t.right[p] = halfCode(bit(5), bit(4), bit(1), bit(0));
    }
    constexpr int overrides[][2] = {{0, 16},   {255, 17}, {127, 18}, {63, 19},  {31, 20},
                                    {15, 21},  {7, 22},   {240, 23}, {136, 24}, {204, 25},
                                    {238, 26}, {17, 27},  {51, 28},  {119, 29}};
    for (const auto& o : overrides)
        t.left[o[0]] = o[1];
    return t;
}

constexpr BlockTables kTables = makeTables();

// The left half of a pattern whose first-table entry is a whole-block code: the same pixels read
// through the second table after moving them into its columns.
int32_t leftHalf(int pattern) {
    int32_t c = kTables.left[pattern];
    return c < 16 ? c : kTables.right[(pattern >> 2) & 0x33];
}

struct Table {
    int32_t* link;
    uint16_t* box; // left, top, right, bottom per label number

    int32_t root(int32_t n) const {
        while (link[n] != 0)
            n = link[n];
        return n;
    }
    void join(int32_t a, int32_t b) {
        a = root(a);
        b = root(b);
        if (a == b) return;
        if (a < b)
            link[b] = a;
        else
            link[a] = b;
    }
    void grow(int32_t n, int x, int y) {
        uint16_t* b = box + 4 * n;
        if (x < b[0]) b[0] = uint16_t(x);
        if (x > b[2]) b[2] = uint16_t(x);
        if (y > b[3]) b[3] = uint16_t(y);
    }
};

} // namespace

extern "C" int lbefs_xy(const uint8_t* image, int32_t* rowLabels, uint8_t* labelTable, int width, int firstX,
                        int firstY, int lastX, int lastY, int32_t* count, LB32* records, int32_t* error) {
    // A range outside the image (or outside 16-bit coordinates) is refused before anything is written.
    if (!image || !rowLabels || !labelTable || !count || !records || width <= 0 || firstX < 0 || firstY < 0 ||
        lastX >= width || lastX > 0xFFFF || lastY > 0xFFFF) {
        if (error) *error = kLbefsErrLabels;
        return -1;
    }
    if (lastX < firstX || lastY <= firstY) { // nothing below the blank first row
        *count = 0;
        records[0].number = 0;
        if (error) *error = 0;
        return 0;
    }

    const int rowBytes = width / 8;
    const int firstByte = firstX / 8, lastByte = lastX / 8;
    const int startX = firstByte * 8, endX = lastByte * 8 + 7; // labelled columns, whole bytes

    auto* rowFlags = static_cast<int32_t*>(GR_CALLOC(size_t(lastY) + 1, sizeof(int32_t)));
    if (!rowFlags) {
        if (error) *error = kLbefsErrMemory;
        return -1;
    }
    for (int y = firstY + 1; y <= lastY; ++y) {
        const uint8_t* row = image + size_t(y) * rowBytes;
        for (int b = firstByte; b <= lastByte; ++b)
            if (row[b]) {
                rowFlags[y] = 1;
                break;
            }
    }

    Table table{reinterpret_cast<int32_t*>(labelTable), reinterpret_cast<uint16_t*>(labelTable + kBoxOffset)};
    table.link[0] = 0;
    int32_t last = kFirstProvisional - 1;
    // The next strip can add at most one label every second column: stop before that could run past
    // the end of the link table.
    const int32_t limit = kLinkEntries - 1 - (endX - startX + 2) / 2;
    bool dirty[2] = {false, false}; // a row buffer holds labels from an earlier strip

    for (int r = firstY; r < lastY; ++r) {
        int32_t* upper = rowLabels + size_t(r & 1) * width;
        int32_t* lower = rowLabels + size_t((r + 1) & 1) * width;
        if (!rowFlags[r] && !rowFlags[r + 1]) {
            if (dirty[(r + 1) & 1]) {
                std::memset(lower + startX, 0, sizeof(int32_t) * size_t(endX - startX + 1));
                dirty[(r + 1) & 1] = false;
            }
            continue;
        }
        dirty[(r + 1) & 1] = true;
        const uint8_t* up = image + size_t(r) * rowBytes;
        const uint8_t* lo = image + size_t(r + 1) * rowBytes;
        const int y = r + 1;
        for (int b = firstByte; b <= lastByte; ++b) {
            const int bx = b * 8;
            if ((up[b] | lo[b]) == 0) {
                std::memset(lower + bx, 0, sizeof(int32_t) * 8);
                continue;
            }
            for (int half = 0; half < 2; ++half) {
                const int shift = half ? 0 : 4;
                const int pattern = (((up[b] >> shift) & 0xF) << 4) | ((lo[b] >> shift) & 0xF);
                const int x4 = bx + 4 * half;
                if (kTables.left[pattern] == kBlockWhite) {
                    lower[x4] = lower[x4 + 1] = lower[x4 + 2] = lower[x4 + 3] = 0;
                    continue;
                }
                const int32_t codes[2] = {leftHalf(pattern), kTables.right[pattern]};
                for (int i = 0; i < 4; ++i) {
                    const int x = x4 + i;
                    const int32_t code = codes[i >> 1];
                    const bool black = (i & 1) ? (code & 2) : (code & 8);
                    if (!black) {
                        lower[x] = 0;
                        continue;
                    }
                    // Labelled 8-neighbours: the three above and the one to the left.
                    int32_t seen[4];
                    int n = 0;
                    if (x > startX) {
                        if (lower[x - 1]) seen[n++] = lower[x - 1];
                        if (upper[x - 1]) seen[n++] = upper[x - 1];
                    }
                    if (upper[x]) seen[n++] = upper[x];
                    if (x < endX && upper[x + 1]) seen[n++] = upper[x + 1];
                    if (n == 0) {
                        const int32_t fresh = ++last;
                        table.link[fresh] = 0;
                        uint16_t* bx4 = table.box + 4 * fresh;
                        bx4[0] = bx4[2] = uint16_t(x);
                        bx4[1] = bx4[3] = uint16_t(y);
                        lower[x] = fresh;
                        continue;
                    }
                    lower[x] = seen[0];
                    table.grow(seen[0], x, y);
                    for (int k = 1; k < n; ++k)
                        if (seen[k] != seen[0]) table.join(seen[0], seen[k]);
                }
            }
        }
        if (last > limit) {
            GR_FREE(rowFlags);
            if (error) *error = kLbefsErrLabels;
            return -1;
        }
    }

    // Roots are numbered in increasing provisional order, which is the order of first pixels; every
    // other label's parent is smaller and already resolved to its final number.
    int32_t components = 0;
    for (int32_t n = kFirstProvisional; n <= last; ++n) {
        const uint16_t* b = table.box + 4 * n;
        const int32_t parent = table.link[n];
        if (parent == 0) {
            ++components;
            LB32& rec = records[components];
            rec.xs = b[0];
            rec.ys = b[1];
            rec.xe = b[2];
            rec.ye = b[3];
            table.link[n] = components;
            continue;
        }
        const int32_t finalNo = table.link[parent];
        table.link[n] = finalNo;
        LB32& rec = records[finalNo];
        if (b[0] < rec.xs) rec.xs = b[0];
        if (b[1] < rec.ys) rec.ys = b[1];
        if (b[2] > rec.xe) rec.xe = b[2];
        if (b[3] > rec.ye) rec.ye = b[3];
    }
    *count = components;
    for (int32_t k = 0; k <= components; ++k)
        records[k].number = uint32_t(k);
    GR_FREE(rowFlags);
    if (error) *error = 0;
    return components;
}
