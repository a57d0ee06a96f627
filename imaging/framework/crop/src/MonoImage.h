// A zero-filled 1-bit work image (rows of ((width + 31) / 32) x 4 bytes, set bit = mark) and the
// labelling of an area of it; shared by the page judgements.
#pragma once

#include <qv/bitmap/Label.h>

#include <cstdint>
#include <new>
#include <vector>

namespace qvfw {

struct MonoImage {
    int32_t width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> bits;

    // False when memory runs out.
    bool alloc(int32_t w, int32_t h) {
        width = w;
        height = h;
        rowBytes = (w + 31) / 32 * 4;
        try {
            bits.assign(size_t(rowBytes) * size_t(h > 0 ? h : 0), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    bool get(int32_t x, int32_t y) const {
        return (bits[size_t(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
    void set(int32_t x, int32_t y) { bits[size_t(y) * rowBytes + (x >> 3)] |= uint8_t(0x80 >> (x & 7)); }
    void clear(int32_t x, int32_t y) { bits[size_t(y) * rowBytes + (x >> 3)] &= uint8_t(~(0x80 >> (x & 7))); }
    ABITMAP record() { return ABITMAP{bits.data(), int64_t(bits.size()), 1, 0, width, height, rowBytes}; }
};

// Labels the marks of the inclusive area; false when the labelling fails. An empty area labels nothing.
inline bool LabelArea(MonoImage& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, LBL_DATA* out) {
    *out = LBL_DATA{};
    if (x2 < x1 || y2 < y1) return true;
    ABITMAP rec = image.record();
    const ARECT area{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
    return lbl_main2(&rec, &area, out) == 0;
}

} // namespace qvfw
