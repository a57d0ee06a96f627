/*
 * Turns a bitmap into packed 8-bit grey, either by sampling or by taking the darkest pixel of each
 * block. Both entry points go through convert, which builds a grey table from the palette once and
 * then reads each pixel through one accessor for its bit depth. Row order is kept as stored, also
 * for a negative height.
 */
#include "tables/color/ColorGray.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The weights add up to 1024 and 512 rounds to nearest, so white gives 261632 / 1024 = 255 and the
// result fits a byte.
uint8_t greyOf(int r, int g, int b) {
    return uint8_t((306 * r + 601 * g + 117 * b + 512) / 1024);
}

// Samples every step-th pixel, or with darkest the darkest pixel of every step x step block.
void convert(const BITMAPINFOHEADER* header, const uint8_t* pixels, uint8_t* grey, int step, bool darkest) {
    if (!header || !pixels || !grey || step <= 0) return;
    const int width = int(header->biWidth), height = std::abs(int(header->biHeight)),
              bits = header->biBitCount;
    if (width <= 0 || height <= 0) return;
    uint8_t table[256];
    // Pixel values beyond the palette's entries come out white.
    std::fill(table, table + 256, uint8_t(255));
    size_t stride = 0;
    if (bits == 24) {
        // Rows are padded to four bytes: 5 pixels take 15 bytes and a stride of 16.
        stride = (size_t(3) * width + 3) / 4 * 4;
    } else if (bits == 1 || bits == 4 || bits == 8) {
        const auto* palette = reinterpret_cast<const uint8_t*>(header) + header->biSize;
        // A biClrUsed of 0 stands for the full palette of the bit depth.
        const int entries = std::min(256, header->biClrUsed ? int(header->biClrUsed) : 1 << bits);
        for (int i = 0; i < entries; ++i)
            table[i] = greyOf(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
        stride = bits == 8   ? (size_t(width) + 3) / 4 * 4
                 : bits == 4 ? ((size_t(width) + 1) / 2 + 3) / 4 * 4
                             : ((size_t(width) + 7) / 8 + 3) / 4 * 4;
    } else {
        return;
    }
    auto at = [&](int x, int y) -> uint8_t {
        const uint8_t* row = pixels + size_t(y) * stride;
        if (bits == 24) return greyOf(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        if (bits == 8) return table[row[x]];
        if (bits == 4) return table[(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2]) & 0x0F];
        return table[(row[x / 8] >> (7 - x % 8)) & 1];
    };
    // Output rows have no padding: width 10 with step 3 samples columns 0, 3, 6 and 9, so 4 bytes
    // a row. Blocks at the right and bottom edges are cut to the image.
    uint8_t* out = grey;
    for (int y = 0; y < height; y += step)
        for (int x = 0; x < width; x += step) {
            uint8_t v = at(x, y);
            if (darkest)
                for (int yy = y; yy < std::min(height, y + step); ++yy)
                    for (int xx = x; xx < std::min(width, x + step); ++xx)
                        v = std::min(v, at(xx, yy));
            *out++ = v;
        }
}

} // namespace

extern "C" {

void ColorHyouBitmapToGrayImg(const BITMAPINFOHEADER* header, const uint8_t* pixels, uint8_t* grey,
                              int step) {
    convert(header, pixels, grey, step, false);
}

// Returns 0 even when the input is refused and grey stays unwritten.
int Cp_Color2Gray(const BITMAPINFOHEADER* header, const uint8_t* pixels, uint8_t* grey, int, int,
                  int factor) {
    convert(header, pixels, grey, factor, true);
    return 0;
}

} // extern "C"
