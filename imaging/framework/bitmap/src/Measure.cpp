// Projection profiles, bit counts, bounding boxes, run crossings, colour measures and area swaps.

#include "qv/bitmap/ABitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Keeps the bits of the byte holding x1 from that column rightwards: 0x3F for x1 = 10.
inline uint8_t firstMask(int x1) {
    return static_cast<uint8_t>(0xFF >> (x1 & 7));
}
// Keeps the bits up to and including x2: 0xFC for x2 = 21. For the last column of a byte, the
// shift by 8 is done on an int and yields 0, so the mask becomes 0xFF.
inline uint8_t lastMask(int x2) {
    return static_cast<uint8_t>(~(0xFF >> ((x2 & 7) + 1)));
}

} // namespace

unsigned long CABitmap::_proj_y(const uint8_t* row, int firstByte, int lastByte, uint8_t fm, uint8_t lm,
                                const uint8_t* cbit) {
    // A range within one byte needs both masks at once; the sum below would look that byte up
    // twice.
    if (firstByte == lastByte) return cbit[row[firstByte] & fm & lm];
    unsigned long n = cbit[row[firstByte] & fm] + cbit[row[lastByte] & lm];
    for (int b = firstByte + 1; b < lastByte; ++b)
        n += cbit[row[b]];
    return n;
}

int CABitmap::proj_x(uint16_t* cols, const ARECT2& area) const {
    ARECT2 a;
    if (m_depth != 1 || !cols || !clipChecked(a, area)) return -1;
    // cols is indexed by absolute column and must reach a.x2. Entries outside the clipped area are
    // left as they were.
    std::fill(cols + a.x1, cols + a.x2 + 1, 0);
    for (int y = a.y1; y <= a.y2; ++y) {
        const uint8_t* r = row(y);
        int x = a.x1;
        while (x <= a.x2) {
            const uint8_t v = r[x >> 3];
            // Bytes wholly inside the area are handled in one step, the ragged ends pixel by
            // pixel. For columns 5 to 17, columns 5 to 7 and 16 to 17 go singly and 8 to 15 as one
            // byte.
            if ((x & 7) == 0 && x + 7 <= a.x2) {
                if (v) {
                    for (int b = 0; b < 8; ++b)
                        if (v & m_on_mask[b]) ++cols[x + b];
                }
                x += 8;
            } else {
                if (v & m_on_mask[x & 7]) ++cols[x];
                ++x;
            }
        }
    }
    return 0;
}

int CABitmap::proj_y(uint16_t* rows, const ARECT2& area) const {
    ARECT2 a;
    if (m_depth != 1 || !rows || !clipChecked(a, area)) return -1;
    for (int y = a.y1; y <= a.y2; ++y)
        rows[y] = static_cast<uint16_t>(
            _proj_y(row(y), a.x1 >> 3, a.x2 >> 3, firstMask(a.x1), lastMask(a.x2), m_cbit));
    return 0;
}

int CABitmap::proj(uint16_t* cols, uint16_t* rows, const ARECT2& area) const {
    // proj_y checks rows only after this call, so a null rows returns -1 with cols already filled.
    const int r = proj_x(cols, area);
    return r != 0 ? r : proj_y(rows, area);
}

int CABitmap::proj_x(uint16_t* cols) const {
    return proj_x(cols, whole());
}
int CABitmap::proj_y(uint16_t* rows) const {
    return proj_y(rows, whole());
}
int CABitmap::proj(uint16_t* cols, uint16_t* rows) const {
    return proj(cols, rows, whole());
}

unsigned long CABitmap::CountBit(const ARECT2& area) const {
    ARECT2 a;
    // A rejected area gives 0, just like a blank one, so the result alone cannot tell them apart.
    if (m_depth != 1 || !clipChecked(a, area)) return 0;
    unsigned long n = 0;
    for (int y = a.y1; y <= a.y2; ++y)
        n += _proj_y(row(y), a.x1 >> 3, a.x2 >> 3, firstMask(a.x1), lastMask(a.x2), m_cbit);
    return n;
}

unsigned long CABitmap::CountBit() const {
    return CountBit(whole());
}

extern "C" int hist_yoko(const ABITMAP* bmp, uint16_t* rows) {
    if (!bmp) return -1;
    CABitmap b;
    b.set(*bmp);
    return b.proj_y(rows);
}

extern "C" int hist_tate(const ABITMAP* bmp, uint16_t* cols) {
    if (!bmp) return -1;
    CABitmap b;
    b.set(*bmp);
    return b.proj_x(cols);
}

// Replaces the area's pixels with a bar chart of its own black counts, growing from the left edge
// if horizontal is set and up from the bottom otherwise. Each row or column is counted in full
// before it is overwritten. With y2 = 9 and a count of 3, rows 7 to 9 are set.
int abmp_hist(const CABitmap& bmp, const ARECT2& area, int horizontal) {
    ARECT2 a;
    if (bmp.m_depth != 1 || !bmp.clipChecked(a, area)) return -1;
    if (horizontal) {
        for (int y = a.y1; y <= a.y2; ++y) {
            int n = 0;
            for (int x = a.x1; x <= a.x2; ++x)
                n += bmp.getBit(x, y);
            for (int x = a.x1; x <= a.x2; ++x)
                bmp.pset(x, y, static_cast<unsigned long>(x - a.x1 < n));
        }
    } else {
        for (int x = a.x1; x <= a.x2; ++x) {
            int n = 0;
            for (int y = a.y1; y <= a.y2; ++y)
                n += bmp.getBit(x, y);
            for (int y = a.y1; y <= a.y2; ++y)
                bmp.pset(x, y, static_cast<unsigned long>(a.y2 - y < n));
        }
    }
    return 0;
}

// Returns 1 with the tight box around the black pixels, 0 with the clipped area if it is blank,
// and -1 with box untouched if the input is rejected.
int CABitmap::gaisetu(ARECT2& box, const ARECT2& area) const {
    ARECT2 a;
    if (m_depth != 1 || !clipChecked(a, area)) return -1;
    box = a;
    const int b0 = a.x1 >> 3, b1 = a.x2 >> 3;
    const uint8_t fm = firstMask(a.x1), lm = lastMask(a.x2);
    auto masked = [&](const uint8_t* r, int b) {
        uint8_t v = r[b];
        if (b == b0) v &= fm;
        if (b == b1) v &= lm;
        return v;
    };
    auto rowHasInk = [&](int y) { return _proj_y(row(y), b0, b1, fm, lm, m_cbit) != 0; };
    int top = a.y1;
    while (top <= a.y2 && !rowHasInk(top))
        ++top;
    if (top > a.y2) return 0;
    int bottom = a.y2;
    // No bound is needed: row top is known to hold ink, so the search ends there at the latest.
    while (!rowHasInk(bottom))
        --bottom;
    int left = -1, right = -1;
    for (int b = b0; b <= b1 && left < 0; ++b) {
        uint8_t acc = 0;
        for (int y = top; y <= bottom; ++y)
            acc |= masked(row(y), b);
        // The builtin counts over 32 bits, hence the 24. For acc = 0x14 the left edge is 27 - 24 =
        // 3 within the byte, and the right edge below is 7 - 2 = 5. The test for zero is required,
        // as both builtins are undefined for 0.
        if (acc) left = b * 8 + __builtin_clz(static_cast<unsigned>(acc)) - 24;
    }
    for (int b = b1; b >= b0 && right < 0; --b) {
        uint8_t acc = 0;
        for (int y = top; y <= bottom; ++y)
            acc |= masked(row(y), b);
        if (acc) right = b * 8 + 7 - __builtin_ctz(static_cast<unsigned>(acc));
    }
    box = ARECT2{left, top, right, bottom};
    return 1;
}

int CABitmap::gaisetu(ARECT2& box) const {
    return gaisetu(box, whole());
}

namespace {
// The runs of set pixels from position `from` to `to` (inclusive) of one row or column.
template <class Bit> long countRuns(int from, int to, const Bit& bit) {
    long n = 0;
    // Starting from white makes a run cut off by `from` count as well: pixels 1, 1, 0, 1 give 2.
    bool prev = false;
    for (int i = from; i <= to; ++i) {
        const bool b = bit(i);
        if (b && !prev) ++n;
        prev = b;
    }
    return n;
}
} // namespace

long CABitmap::cross_x(int x1, int x2, int y) const {
    // A reversed range gives 0 before the bitmap is even checked. A range partly outside is
    // clamped below, while one wholly outside gives -1.
    if (x2 < x1) return 0;
    if (m_depth != 1 || !m_data || y < 0 || y >= m_height || x2 < 0 || x1 >= m_width) return -1;
    return countRuns(std::max(x1, 0), std::min(x2, m_width - 1), [&](int x) { return getBit(x, y); });
}

long CABitmap::cross_y(int y1, int y2, int x) const {
    if (y2 < y1) return 0;
    if (m_depth != 1 || !m_data || x < 0 || x >= m_width || y2 < 0 || y1 >= m_height) return -1;
    return countRuns(std::max(y1, 0), std::min(y2, m_height - 1), [&](int y) { return getBit(x, y); });
}

unsigned long CABitmap::countColor() const {
    if (m_depth != 24 || !m_data) return 0;
    // One bit for each possible 24-bit value, 2 MiB in all. The upper bits of a value pick the
    // word and the low six the bit, so 258 is bit 2 of word 4.
    std::vector<uint64_t> seen((1u << 24) / 64, 0);
    unsigned long n = 0;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* p = row(y);
        for (int x = 0; x < m_width; ++x, p += 3) {
            const uint32_t v = (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
            uint64_t& w = seen[v >> 6];
            const uint64_t bit = 1ULL << (v & 63);
            if (!(w & bit)) {
                w |= bit;
                ++n;
            }
        }
    }
    return n;
}

unsigned long CABitmap::average_color(const CARect2& area) const {
    ARECT2 a;
    if (m_depth != 24 || !clipChecked(a, area)) return 0;
    uint64_t s[3] = {0, 0, 0};
    for (int y = a.y1; y <= a.y2; ++y) {
        const uint8_t* p = row(y) + 3 * a.x1;
        for (int x = a.x1; x <= a.x2; ++x, p += 3) {
            s[0] += p[0];
            s[1] += p[1];
            s[2] += p[2];
        }
    }
    const uint64_t n = static_cast<uint64_t>(a.x2 - a.x1 + 1) * (a.y2 - a.y1 + 1);
    // The pixel's first byte ends up lowest and its third highest. Division rounds down, so first
    // bytes of 10 and 13 average to 11.
    return static_cast<unsigned long>(((s[2] / n) << 16) | ((s[1] / n) << 8) | (s[0] / n));
}

unsigned long CABitmap::average_color() const {
    return average_color(CARect2(whole()));
}

namespace {
void fillMean(const CABitmap& b, int x1, int y1, int x2, int y2) {
    // Empty blocks must leave before the division by n. mosaic2 produces them when it is asked for
    // more tiles than there are pixels.
    if (x2 < x1 || y2 < y1) return;
    uint64_t s[3] = {0, 0, 0};
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* p = b.row(y) + 3 * x1;
        for (int x = x1; x <= x2; ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                s[c] += p[c];
    }
    const uint64_t n = static_cast<uint64_t>(x2 - x1 + 1) * (y2 - y1 + 1);
    uint8_t m[3];
    for (int c = 0; c < 3; ++c)
        m[c] = static_cast<uint8_t>(s[c] / n);
    for (int y = y1; y <= y2; ++y) {
        uint8_t* p = b.row(y) + 3 * x1;
        for (int x = x1; x <= x2; ++x, p += 3)
            std::memcpy(p, m, 3);
    }
}
} // namespace

int CABitmap::mosaic(int bw, int bh) const {
    if (m_depth != 24 || !m_data || bw < 1 || bh < 1) return -1;
    // Blocks at the right and bottom edges are cut to the bitmap: width 10 with bw = 4 gives
    // columns 0-3, 4-7 and 8-9.
    for (int y = 0; y < m_height; y += bh)
        for (int x = 0; x < m_width; x += bw)
            fillMean(*this, x, y, std::min(x + bw, m_width) - 1, std::min(y + bh, m_height) - 1);
    return 0;
}

int CABitmap::mosaic2(int nx, int ny) const {
    if (m_depth != 24 || !m_data || nx < 1 || ny < 1) return -1;
    // Each tile ends just before the next one's start, computed by the same formula, so tiles
    // leave no gap or overlap and their sizes differ by at most one. Width 10 with nx = 3 gives
    // columns 0-2, 3-5 and 6-9. The products are formed in 64 bits to avoid overflow.
    for (int k = 0; k < ny; ++k)
        for (int j = 0; j < nx; ++j)
            fillMean(*this, static_cast<int>(static_cast<int64_t>(j) * m_width / nx),
                     static_cast<int>(static_cast<int64_t>(k) * m_height / ny),
                     static_cast<int>(static_cast<int64_t>(j + 1) * m_width / nx) - 1,
                     static_cast<int>(static_cast<int64_t>(k + 1) * m_height / ny) - 1);
    return 0;
}

int abmp_swap(const CABitmap& a, const ARECT2& areaA, const CABitmap& b, const ARECT2& areaB) {
    if (a.m_depth != b.m_depth) return -1;
    auto empty = [](const ARECT2& r) { return r.x2 < r.x1 || r.y2 < r.y1; };
    if (empty(areaA) && empty(areaB)) return 0;
    ARECT2 ra, rb;
    if (!a.clipChecked(ra, areaA) || !b.clipChecked(rb, areaB)) return -1;
    // Sizes are compared after clipChecked, on the rectangles that are really swapped.
    if (ra.x2 - ra.x1 != rb.x2 - rb.x1 || ra.y2 - ra.y1 != rb.y2 - rb.y1) return -1;
    unsigned long va = 0, vb = 0;
    for (int j = 0; j <= ra.y2 - ra.y1; ++j)
        for (int i = 0; i <= ra.x2 - ra.x1; ++i) {
            // Both pixels are read before either is written, otherwise one value would be lost.
            a.pget(ra.x1 + i, ra.y1 + j, va);
            b.pget(rb.x1 + i, rb.y1 + j, vb);
            a.pset(ra.x1 + i, ra.y1 + j, vb);
            b.pset(rb.x1 + i, rb.y1 + j, va);
        }
    return 0;
}
