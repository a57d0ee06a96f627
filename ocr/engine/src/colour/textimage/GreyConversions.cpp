/*
 * Turns packed bitmaps and colour rows into 8-bit grey with rows padded to four bytes, and grey
 * into an enlarged one-bit image. A bitmap becomes grey through its palette table, a page-wide
 * threshold over that grey becomes the gate, and cells with a pixel at or below the gate are
 * binarised against local thresholds. The output buffer belongs to the caller, who gets the
 * parameters and its size beforehand. Padding bytes of the grey rows count towards the gate, so
 * they must hold defined values. removeNoise stands apart from this path and cleans a text image
 * already made.
 */
#include "colour/textimage/GreyConversions.h"

#include "api/Engine.h"
#include "colour/textimage/Niblack.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The weights add up to 1024, so the shift divides by their sum and the 512 rounds to nearest.
// White gives (255 * 1024 + 512) >> 10 = 255, so the result fits a byte without clamping.
int luminance(int r, int g, int b) {
    return (306 * r + 601 * g + 117 * b + 512) >> 10;
}

size_t greyStride(int w) {
    return (size_t(w) + 3) & ~size_t{3};
}

} // namespace

extern "C" {

// With mean 200, deviation 40 and k = -0.5 the threshold is 180: a negative k puts it on the dark
// side of the mean.
int ThresholdAllOCR(const uint8_t* grey, int w, int h, int* out, double k) {
    const size_t stride = std::max<size_t>(greyStride(w), 1);
    double sum = 0, sq = 0;
    for (size_t i = 0; i < stride * size_t(h); ++i) {
        sum += grey[i];
        sq += double(grey[i]) * grey[i];
    }
    const float n = float(stride * size_t(h));
    const float fs = float(sum), fq = float(sq);
    const float mean = fs / n;
    const float var = fq / n - mean * mean;
    // Narrowing to float can leave the variance of a flat page slightly below zero, which the
    // square root must not see.
    const float dev = var < 0 ? 0.0f : float(std::sqrt(var));
    *out = int(mean + k * dev);
    return 0;
}

int NiblackSubpixTest(const uint8_t* grey, int w, int h, int window, uint8_t* out, int gate, double localK,
                      int e) {
    if (window < 2) return NIBLACK_ERR_PARAM;
    if (!out) return 2;
    // Grid pixels land on multiples of e: w = 100 and e = 3 give W = 298 and rows of 40 bytes.
    // vumo_ocr_GrayToBinImgPara computes the buffer size by the same formulas, so the two must
    // change together.
    const int W = e * (w - 1) + 1, H = e * (h - 1) + 1;
    const size_t outStride = size_t((W + 31) / 32) * 4;
    std::memset(out, 0, outStride * size_t(H));
    NIBLACK_COEF c{};
    c.expand = e;
    c.window = window;
    c.k = localK;
    if (const int r = KEISU_Cal(&c)) return r;
    const size_t gs = greyStride(w);
    // Packed copy for the evaluation (row stride w).
    auto* packed = static_cast<uint8_t*>(GR_MALLOC(size_t(w) * h));
    auto* upper = static_cast<uint8_t*>(GR_CALLOC(size_t(w), 1));
    auto* lower = static_cast<uint8_t*>(GR_CALLOC(size_t(w), 1));
    if (!packed || !upper || !lower) {
        if (packed) GR_FREE(packed);
        if (upper) GR_FREE(upper);
        if (lower) GR_FREE(lower);
        return 1;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(packed + size_t(y) * w, grey + y * gs, size_t(w));
    auto G = [&](int x, int y) { return int(packed[size_t(y) * w + x]); };
    // A threshold of the row pair, evaluated once; 0 counts as not yet evaluated.
    auto threshold = [&](uint8_t* row, int x, int y) {
        // A threshold that really is 0 is computed again at each use, with the same result. The
        // cast to int turns a wrapped negative back, so that the clamp makes it 0.
        if (!row[x]) {
            unsigned t = 0;
            NiblackCalALL(packed, w, h, x, y, &t, c);
            row[x] = uint8_t(std::clamp(int(t), 0, 255));
        }
        return int(row[x]);
    };
    const int ee = e * e;
    for (int y = 0; y + 1 < h; ++y) {
        std::memset(lower, 0, size_t(w));
        for (int x = 0; x + 1 < w; ++x) {
            const int darkest = std::min({G(x, y), G(x + 1, y), G(x, y + 1), G(x + 1, y + 1)});
            // A cell brighter than the gate at all four corners stays white whatever its local
            // thresholds are, and they need not be computed for it.
            if (darkest > gate) continue;
            const int d00 = G(x, y) - threshold(upper, x, y), d01 = G(x + 1, y) - threshold(upper, x + 1, y);
            const int d10 = G(x, y + 1) - threshold(lower, x, y + 1);
            const int d11 = G(x + 1, y + 1) - threshold(lower, x + 1, y + 1);
            for (int i = 0; i <= e; ++i)
                for (int j = 0; j <= e; ++j) {
                    // Bilinear interpolation of the four differences, scaled by e * e to stay in
                    // integers; d01 is the right neighbour, d10 the one below. Both loops include
                    // e, so adjoining cells share a border and the last row and column are
                    // reached.
                    const int v = ee * d00 + e * j * (d01 - d00) + e * i * (d10 - d00) +
                                  i * j * (d00 + d11 - d01 - d10);
                    // The division truncates towards zero, so black needs at least one full grey
                    // level below the threshold. With e = 2, d00 = -4, d01 = 2, i = 0 and j = 1, v
                    // is -16 + 12 = -4 and v / 4 = -1: black. With d00 = -3, v is -2 and the
                    // quotient 0: white.
                    if (v / ee < 0) {
                        const int X = e * x + j, Y = e * y + i;
                        out[size_t(Y) * outStride + (X >> 3)] |= uint8_t(0x80 >> (X & 7));
                    }
                }
        }
        // Row y + 1 is the next pass's row y, so its thresholds are carried over. The stale row
        // that becomes lower is wiped at the top of the loop.
        std::swap(upper, lower);
    }
    GR_FREE(packed);
    GR_FREE(upper);
    GR_FREE(lower);
    return 0;
}

uint32_t paletteLuminanceTable(const BITMAPINFOHEADER* header, const uint8_t* bits, uint8_t table[256]) {
    std::fill(table, table + 256, uint8_t(255));
    const int depth = header->biBitCount;
    if (depth > 8) return 0;
    const uint32_t most = 1u << depth;
    // A zero count stands for the full palette, for example 16 entries at 4 bits.
    const uint32_t used = header->biClrUsed ? header->biClrUsed : most;
    if (used > most || used > 256) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    // In a packed bitmap the pixels follow the palette: a palette that would reach into them (or a
    // header size that puts it there) is refused rather than read from the pixels or beyond.
    const uintptr_t start = reinterpret_cast<uintptr_t>(header), pixels = reinterpret_cast<uintptr_t>(bits);
    if (pixels > start && uint64_t(header->biSize) + 4 * uint64_t(used) > pixels - start)
        return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    const auto* palette =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) + header->biSize);
    for (uint32_t i = 0; i < used; ++i)
        table[i] = uint8_t(luminance(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue));
    return 0;
}

uint32_t vumo_ocr_BitmapToGrayImg(const BITMAPINFOHEADER* header, const uint8_t* bits, uint8_t* grey) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!header || !bits || !grey) return VUMOOCR_ERR_TEXTIMG_NULL;
    const int depth = header->biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return NIBLACK_ERR_PARAM;
    // The height's magnitude in 64 bits: the smallest 32-bit height has no 32-bit negation.
    const int64_t h64 = std::abs(int64_t(header->biHeight));
    const int w = header->biWidth;
    if (w < 1 || h64 < 1 || h64 > INT32_MAX) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    // Only the magnitude of the height is used and rows are copied in storage order, so a
    // bottom-up bitmap gives grey with its bottom row first.
    const int h = int(h64);
    uint8_t table[256];
    if (const uint32_t r = paletteLuminanceTable(header, bits, table)) return r;
    // Bitmap rows fill whole 32-bit words: 5 pixels at 24 bits are 120 bits, hence 16 bytes.
    const size_t srcStride = ((size_t(w) * depth + 31) / 32) * 4;
    const size_t gs = greyStride(w);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bits + size_t(y) * srcStride;
        uint8_t* dst = grey + size_t(y) * gs;
        for (int x = 0; x < w; ++x) {
            switch (depth) {
            case 1:
                dst[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                dst[x] = table[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                break;
            case 8:
                dst[x] = table[src[x]];
                break;
            default:
                dst[x] = uint8_t(luminance(src[3 * x + 2], src[3 * x + 1], src[3 * x]));
            }
        }
        // ThresholdAllOCR reads the padding too; fixed zeros keep its result repeatable.
        std::memset(dst + w, 0, gs - size_t(w));
    }
    return 0;
}

uint32_t vumo_ocr_ColorToGrayImg(const uint8_t* colour, int width, unsigned height, uint8_t* grey) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!colour || !grey) return VUMOOCR_ERR_TEXTIMG_NULL;
    if (width <= 0 || height == 0) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    // The padding pixels are converted as well, so the colour rows must be padded to the same
    // pixel count: a width of 5 needs 8 pixels, 24 bytes, per row.
    const size_t n = greyStride(width) * height;
    for (size_t i = 0; i < n; ++i) {
        const double b = colour[3 * i], g = colour[3 * i + 1], r = colour[3 * i + 2];
        grey[i] = uint8_t(int(0.114 * b + (0.299 * r + 0.587 * g)));
    }
    return 0;
}

uint32_t vumo_ocr_GrayToBinImgPara(unsigned r, int width, unsigned height, GRAYBIN_PARA* para,
                                   unsigned* outWidth, unsigned* outHeight, unsigned* outSize) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (outWidth) *outWidth = 0;
    if (outHeight) *outHeight = 0;
    if (outSize) *outSize = 0;
    if (!para || !outWidth || !outHeight || !outSize) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    struct Row {
        unsigned upTo;
        GRAYBIN_PARA p;
    };
    static const Row rows[] = {{85, {-0.5, 8, 17, -0.03}},
                               {95, {-0.7, 6, 13, -0.01}},
                               {125, {-0.6, 6, 13, -0.1}},
                               {175, {-0.9, 3, 7, -0.1}},
                               {~0u, {-1.1, 2, 5, -0.1}}};
    // The limits ascend and the first match wins: 90 passes over 85 and takes the row for 95, and
    // anything above 175 ends at the last row.
    for (const Row& row : rows)
        if (r <= row.upTo) {
            *para = row.p;
            break;
        }
    if (width < 1 || height < 1) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    const uint64_t e = uint64_t(para->expand);
    const uint64_t W = e * (uint64_t(width) - 1) + 1, H = e * (uint64_t(height) - 1) + 1;
    const uint64_t size = H * ((W + 31) / 32) * 4;
    if (size > VUMOOCR_TEXTIMG_MAX_BYTES || size > UINT32_MAX) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    *outWidth = unsigned(W);
    *outHeight = unsigned(H);
    *outSize = unsigned(size);
    return 0;
}

uint32_t vumo_ocr_BitmapToBinImg(const BITMAPINFOHEADER* header, const uint8_t* bits, uint8_t* out,
                                 GRAYBIN_PARA para) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!header || !bits || !out) return VUMOOCR_ERR_TEXTIMG_NULL;
    const int64_t w = header->biWidth, h = std::abs(int64_t(header->biHeight));
    if (w < 1 || h < 1 || w > 65535 || h > 65535) return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    // Rows rounded up to 32 bytes are at least as long as the 4-byte padded rows written here: a
    // width of 33 reserves 64 bytes and uses 36.
    auto* grey = static_cast<uint8_t*>(GR_MALLOC(size_t(h) * ((size_t(w) + 31) & ~size_t{31})));
    if (!grey) return 1;
    // Both calls take the engine lock again while it is held here, so this relies on the lock
    // admitting the same thread twice.
    uint32_t r = vumo_ocr_BitmapToGrayImg(header, bits, grey);
    if (r == 0) r = vumo_ocr_GrayToBinImg(grey, int(w), unsigned(h), out, para);
    GR_FREE(grey);
    return r;
}

uint32_t vumo_ocr_GrayToBinImg(const uint8_t* grey, int width, unsigned height, uint8_t* out,
                               GRAYBIN_PARA para) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!grey) return VUMOOCR_ERR_TEXTIMG_NULL;
    if (para.global_k == 0 || para.expand == 0 || para.window == 0 || para.local_k == 0)
        return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    if (width < 1 || height < 1 || height > 65535 || width > 65535 || para.expand < 0)
        return VUMOOCR_ERR_TEXTIMG_ARGUMENT;
    int gate = 0;
    ThresholdAllOCR(grey, width, int(height), &gate, para.global_k);
    const int r =
        NiblackSubpixTest(grey, width, int(height), para.window, out, gate, para.local_k, para.expand);
    return r ? (VUMOOCR_ERR_TEXTIMG | uint32_t(r)) : 0;
}

} // extern "C"

extern "C" int removeNoise(uint8_t* text, int, int, int stride, const uint8_t* plane, int planeW, int planeH,
                           int planeStride, int x0, int y0, int x1, int y1, int f) {
    // Labelling starts at a whole byte, so the region is widened to the left and the clip masks
    // the extra pixels: x0 = 13 gives bx = 8 and a clip from 5. Label coordinates count from (bx,
    // y0), which is added back below.
    const int bx = x0 & ~7;
    const LB_CLIP32 clip{uint32_t(x0 - bx), 0, uint32_t(x1 - bx), uint32_t(y1 - y0)};
    LB32* table = nullptr;
    uint32_t count = 0;
    const int r = GetLabelData32(&table, &count, text + size_t(y0) * stride + bx / 8, x1 - bx + 1,
                                 y1 - y0 + 1, stride, nullptr, nullptr, &clip, 1, 0, 0, nullptr);
    if (r) {
        if (table) GR_FREE(table);
        return r;
    }
    auto P = [&](int x, int y) { return int(plane[size_t(y) * planeStride + x]); };
    auto black = [&](int x, int y) { return (text[size_t(y) * stride + (x >> 3)] & (0x80 >> (x & 7))) != 0; };
    for (uint32_t n = 0; n < count; ++n) {
        const LB32& l = table[n];
        const int lx0 = bx + int(l.xs), lx1 = bx + int(l.xe), ly0 = y0 + int(l.ys), ly1 = y0 + int(l.ye);
        const int cw = lx1 - lx0 + 1, ch = ly1 - ly0 + 1;
        if (cw + ch > 4 * f) continue;
        int from = lx0, to = lx1;
        // The gradient needs a neighbour on each side, so the plane's outermost columns are left
        // out. The erasing loop uses the same from and to, so pixels outside them stay.
        if (lx0 / f == 0) from = std::max(from, f);
        if (lx1 / f >= planeW - 1) to = std::min(to, f * (planeW - 2));
        bool erase = cw <= f && ch <= f && !(cw == f && ch == f);
        if (!erase) {
            long long sum = 0, most = 0, measured = 0;
            for (int y = ly0; y <= ly1; ++y) {
                const int sy = y / f;
                if (sy == 0 || sy >= planeH - 1) continue;
                for (int x = from; x <= to; ++x) {
                    if (!black(x, y)) continue;
                    const int sx = x / f;
                    if (sx < 1 || sx > planeW - 2) continue;
                    // Horizontal and vertical Sobel differences at the plane pixel under the
                    // sub-pixel. Each black sub-pixel counts once, so a plane pixel weighs as much
                    // as the black it covers.
                    const int gx = (P(sx + 1, sy - 1) + 2 * P(sx + 1, sy) + P(sx + 1, sy + 1)) -
                                   (P(sx - 1, sy - 1) + 2 * P(sx - 1, sy) + P(sx - 1, sy + 1));
                    const int gy = (P(sx - 1, sy - 1) + 2 * P(sx, sy - 1) + P(sx + 1, sy - 1)) -
                                   (P(sx - 1, sy + 1) + 2 * P(sx, sy + 1) + P(sx + 1, sy + 1));
                    const long long m = static_cast<long long>(std::sqrt(double(gx) * gx + double(gy) * gy));
                    sum += m;
                    most = std::max(most, m);
                    ++measured;
                }
            }
            // A component whose mean gradient reaches 100 stays: over 5 pixels a sum of 500 keeps
            // it, 499 does not. When nothing could be measured, 0 >= 0 keeps it too.
            erase = !(sum >= 100 * measured || most >= 200 * measured);
        }
        if (!erase) continue;
        for (int y = ly0; y <= ly1; ++y)
            for (int x = from; x <= to; ++x)
                text[size_t(y) * stride + (x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
    }
    if (table) GR_FREE(table);
    return 0;
}
