// Erosion and dilation of 0/1 byte images: through the primitive library, by the two 3 x 3 text-line
// rules for the smallest sizes, and by a separable window that needs no library.
#include "Binarization.h"
#include "Binding.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace zarn {

namespace {

struct Around {
    int L, R, U, D, UL, UR, DL, DR;
};

// Any nonzero pixel reads as 1. There is no bounds check, so (x, y) must lie at least one pixel
// inside the image; TextLine's loops keep to that.
Around Neighbours(const uint8_t* s, int w, int x, int y, bool inverted) {
    auto v = [&](int dx, int dy) {
        const int p = s[size_t(y + dy) * size_t(w) + size_t(x + dx)] != 0;
        return inverted ? 1 - p : p;
    };
    return {v(-1, 0), v(1, 0), v(0, -1), v(0, 1), v(-1, -1), v(1, -1), v(-1, 1), v(1, 1)};
}

// Holds where at least three edge neighbours are set, or where two of them form a corner and the
// diagonal opposite is set too: U, L and DR enclose the pixel, while U and L alone do not.
bool Rule1(const Around& n) {
    return n.L + n.U + n.R + n.D >= 3 || (n.U && n.L && n.DR) || (n.L && n.D && n.UR) ||
           (n.D && n.R && n.UL) || (n.U && n.R && n.DL);
}

// Accepts whatever Rule1 accepts and more: three edge neighbours always include an opposite pair,
// and here L and R, or U and D, are enough by themselves.
bool Rule2(const Around& n) {
    return (n.L && n.R) || (n.U && n.D) || (n.UL && n.DL && n.R) || (n.DL && n.DR && n.U) ||
           (n.UR && n.DR && n.L) || (n.UL && n.UR && n.D) || (n.U && n.L && n.DR) || (n.L && n.D && n.UR) ||
           (n.D && n.R && n.UL) || (n.U && n.R && n.DL) || (n.UL && n.UR && n.DL && n.DR);
}

// A pixel of value `from` whose neighbourhood (read with `from` as 0) satisfies the rule becomes 1 - from.
int TextLine(const uint8_t* src, uint8_t* dst, int h, int w, bool (*rule)(const Around&), bool erode) {
    // The copy supplies the outer border and the unchanged pixels. The rule reads src and not dst,
    // so one changed pixel cannot trigger the next within a pass.
    std::memcpy(dst, src, size_t(h) * size_t(w));
    if (h < 3 || w < 3) return 0;
    const uint8_t from = erode ? 1 : 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if ((src[i] != 0) != (from != 0)) continue;
            // For erosion the neighbours are inverted, so the same rule asks whether background
            // surrounds a foreground pixel.
            if (rule(Neighbours(src, w, x, y, erode))) dst[i] = uint8_t(1 - from);
        }
    return 0;
}

int Primitive(const uint8_t* src, uint8_t* dst, int h, int w, int s, bool erode) {
    const PrimitiveTable& p = primitives();
    uint8_t mask[36];
    if (p.IPPShare_ippiSet_8u_C1R == nullptr || p.IPPShare_ippiSet_8u_C1R(1, mask, 6, IppiSize{6, 6}) != 0)
        return -1;
    // The mask side is one less than the size: s = 7 gives d = 6, e = 3 and f = 6; s = 4 gives d =
    // 3, e = 1 and f = 2. The outer e rows and columns of dst are not written.
    const int d = s - 1, e = d / 2, f = d & ~1;
    if (w - f <= 0 || h - f <= 0) return 0;
    // The mask was set with a row step of 6, but the call below passes no mask step, so its d x d
    // part is packed.
    uint8_t packed[36];
    for (int r = 0; r < d; ++r)
        for (int c = 0; c < d; ++c)
            packed[r * d + c] = mask[r * 6 + c];
    const IppiPoint anchor{(s - 2) / 2, (s - 2) / 2};
    auto fn = erode ? p.IPPShare_ippiErode_8u_C1R : p.IPPShare_ippiDilate_8u_C1R;
    if (fn == nullptr) return -1;
    // The primitive's window for an even mask reaches one row and one column past the region, beyond
    // the image's last row: it reads a copy with that spare row and column.
    const int step = w + 1;
    std::vector<uint8_t> padded;
    try {
        padded.assign(size_t(step) * size_t(h + 1), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(&padded[size_t(y) * size_t(step)], src + size_t(y) * size_t(w), size_t(w));
    const uint8_t* in = padded.data() + size_t(e) * size_t(step) + size_t(e);
    uint8_t* out = dst + size_t(e) * size_t(w) + size_t(e);
    return fn(in, step, out, w, IppiSize{w - f, h - f}, packed, IppiSize{d, d}, anchor) == 0 ? 0 : -1;
}

int Separable(const uint8_t* src, uint8_t* dst, int h, int w, int s, bool erode) {
    // The window runs from n before the pixel to m after it: s = 3 gives 1 and 1, s = 4 gives 1
    // and 2.
    const int n = int(s * 0.5 - 0.5), m = s - n - 1;
    std::vector<uint8_t> t;
    try {
        // The fill is neutral for the second pass, 1 for erosion and 0 for dilation, because that
        // pass also reads margin rows the first one does not compute.
        t.assign(size_t(h) * size_t(w), erode ? 1 : 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int y = n; y < h - m; ++y)
        for (int x = n; x < w - m; ++x) {
            bool any = false, every = true;
            for (int k = x - n; k < x - n + s; ++k) {
                const bool v = src[size_t(y) * size_t(w) + size_t(k)] != 0;
                any = any || v;
                every = every && v;
            }
            t[size_t(y) * size_t(w) + size_t(x)] = (erode ? every : any) ? 1 : 0;
        }
    for (int y = n; y < h - m; ++y)
        for (int x = n; x < w - m; ++x) {
            bool any = false, every = true;
            for (int k = y - n; k < y - n + s; ++k) {
                const bool v = t[size_t(k) * size_t(w) + size_t(x)] == 1;
                any = any || v;
                every = every && v;
            }
            dst[size_t(y) * size_t(w) + size_t(x)] = (erode ? every : any) ? 1 : 0;
        }
    return 0;
}

} // namespace

int imageTextLine1LDilateF(const uint8_t* src, uint8_t* dst, int h, int w, int) {
    return TextLine(src, dst, h, w, Rule1, false);
}
int imageTextLine2LDilateF(const uint8_t* src, uint8_t* dst, int h, int w, int) {
    return TextLine(src, dst, h, w, Rule2, false);
}
int imageTextLine1LErodeF(const uint8_t* src, uint8_t* dst, int h, int w, int) {
    return TextLine(src, dst, h, w, Rule1, true);
}
int imageTextLine2LErodeF(const uint8_t* src, uint8_t* dst, int h, int w, int) {
    return TextLine(src, dst, h, w, Rule2, true);
}

// Sizes 1 and 2 copy the border from src, while larger ones leave there what dst held; size 0 or
// less succeeds without writing dst. Sizes over 7 act as 7, since the mask has at most 6 x 6
// cells.
int imageDilateFIpp(const uint8_t* src, uint8_t* dst, int h, int w, int size) {
    if (size <= 0) return 0;
    if (size == 1) return imageTextLine1LDilateF(src, dst, h, w, size);
    if (size == 2) return imageTextLine2LDilateF(src, dst, h, w, size);
    return Primitive(src, dst, h, w, std::min(size, 7), false);
}

int imageErodeFIpp(const uint8_t* src, uint8_t* dst, int h, int w, int size) {
    if (size <= 0) return 0;
    if (size == 1) return imageTextLine1LErodeF(src, dst, h, w, size);
    if (size == 2) return imageTextLine2LErodeF(src, dst, h, w, size);
    return Primitive(src, dst, h, w, std::min(size, 7), true);
}

int imageDilateF(const uint8_t* src, uint8_t* dst, int h, int w, int size) {
    return Separable(src, dst, h, w, size, false);
}

int imageErodeF(const uint8_t* src, uint8_t* dst, int h, int w, int size) {
    return Separable(src, dst, h, w, size, true);
}

} // namespace zarn
