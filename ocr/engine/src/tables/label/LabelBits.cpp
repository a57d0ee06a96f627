#include "tables/label/LabelBits.h"

#include "tables/label/TableLabel.h"

#include <cstring>

using namespace glyphread::tables;

namespace {

int32_t outRowBytes(int32_t x1, int32_t x2) {
    return (x2 - x1 + 8) / 8;
}

bool bitAt(const uint8_t* image, int32_t rowBytes, int32_t x, int32_t y) {
    return (image[static_cast<size_t>(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;
}

void putBit(uint8_t* image, int32_t rowBytes, int32_t x, int32_t y, bool on) {
    uint8_t& b = image[static_cast<size_t>(y) * rowBytes + (x >> 3)];
    const auto mask = static_cast<uint8_t>(0x80 >> (x & 7));
    b = on ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
}

} // namespace

extern "C" void get_lbl_bit_lbimg(const int32_t* labelimg, int32_t rowPixels, const LB32* record,
                                  uint8_t* out) {
    const int32_t x1 = lbX1(*record), y1 = lbY1(*record), x2 = lbX2(*record), y2 = lbY2(*record);
    const int32_t rb = outRowBytes(x1, x2), no = lbNo(*record);
    std::memset(out, 0, static_cast<size_t>(rb) * (y2 - y1 + 1));
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            if (labelimg[static_cast<size_t>(y) * rowPixels + x] == no) putBit(out, rb, x - x1, y - y1, true);
}

extern "C" void get_img_bit(const uint8_t* page, int32_t rowbits, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, uint8_t* out) {
    const int32_t rb = outRowBytes(x1, x2);
    std::memset(out, 0, static_cast<size_t>(rb) * (y2 - y1 + 1));
    get_bit(out, rb, x1, y1, page, rowbits / 8, 0, 0, x1, y1, x2, y2);
}

extern "C" void get_bit(uint8_t* dst, int32_t dstRowBytes, int32_t dstX, int32_t dstY, const uint8_t* src,
                        int32_t srcRowBytes, int32_t srcX, int32_t srcY, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2) {
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            putBit(dst, dstRowBytes, x - dstX, y - dstY, bitAt(src, srcRowBytes, x - srcX, y - srcY));
}

extern "C" void del_bit(uint8_t* dst, int32_t rowBytes, int32_t originX, int32_t originY, int32_t x1,
                        int32_t y1, int32_t x2, int32_t y2) {
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            putBit(dst, rowBytes, x - originX, y - originY, false);
}

extern "C" int32_t check_img_bit(const int32_t* labelimg, int32_t rowPixels, const uint8_t* bits,
                                 int32_t label, const LB32* record, FILE* stream) {
    const int32_t x1 = lbX1(*record), y1 = lbY1(*record), x2 = lbX2(*record), y2 = lbY2(*record);
    const int32_t rb = outRowBytes(x1, x2);
    int32_t differing = 0;
    for (int32_t i = 0; i <= y2 - y1; ++i)
        for (int32_t j = 0; j <= x2 - x1; ++j) {
            const int32_t l = labelimg[static_cast<size_t>(y1 + i) * rowPixels + x1 + j];
            const bool set = bitAt(bits, rb, j, i);
            if ((l == label) == set) continue;
            ++differing;
            if (!stream) continue;
            std::fprintf(stream, "error: label number = %d\n", label);
            std::fprintf(stream, "xmin = %d, ymin = %d, xmax = %d ymax = %d\n", x1, y1, x2, y2);
            std::fprintf(stream, "i = %d, j = %d, *jm_buf = %d, lbl = %d\n", i, j,
                         bits[static_cast<size_t>(i) * rb + (j >> 3)], l);
        }
    return differing;
}
