/*
 * Stretches a rectangle of a GDI bitmap and turns pixels into grey, binary, smoothed and reduced
 * images. Both stretches read the source through readPixels into a Pixels32 and write into a
 * section from makeSection; sla_expandBitmap runs the bicubic one and converts its result to a
 * packed 24-bit DIB. sla_setImage wraps a DIB in a record, and sla_BitmapToGrayImg reads 24-bit
 * rows into the grey form that the Otsu and Gaussian functions work on. No state is kept between
 * calls. Image and kernel buffers handed out come from the GR_ allocator and belong to the caller,
 * while the Otsu functions fill a buffer the caller supplies.
 */
#include "regions/slant/SlantImage.h"

#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The weights add up to 16 here and to 571 in the larger table. Those sums are the divisors used
// with them, so changing a weight means changing the divisor in both Gaussian functions.
constexpr int kGauss3[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
constexpr int kGauss5[25] = {2,  7,  12, 7,  2,  7,  31, 52, 31, 7,  12, 52, 127,
                             52, 12, 7,  31, 52, 31, 7,  2,  7,  12, 7,  2};

// The pixels of a bitmap as 32-bit rows in stored order, and the stored row where a rectangle starts.
struct Pixels32 {
    // Owned by the struct and freed by its destructor, also when readPixels fails after allocating
    // it.
    uint8_t* data = nullptr;
    int width = 0, rows = 0;
    int bitsPerPixel = 0;
    int firstRow = 0;
    int sw = 0, sh = 0, left = 0;
    ~Pixels32() { GR_FREE(data); }
    // x and y are relative to the rectangle, but y follows the stored order: in a bottom-up
    // bitmap, y = 0 is the lowest row of the rectangle. Rows of 4-byte pixels need no padding, so
    // width * 4 is the stride.
    const uint8_t* at(int x, int y) const {
        return data + (size_t(firstRow + y) * width + size_t(left + x)) * 4;
    }
};

bool readPixels(HBITMAP bitmap, const RECT* r, Pixels32* p) {
    if (!bitmap || !r) return false;
    BITMAP bm{};
    if (!GetObject(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0) return false;
    const int rows = std::abs(int(bm.bmHeight));
    // right and bottom are exclusive, so they may equal the bitmap's size. An empty or reversed
    // rectangle is refused, which keeps sw and sh at 1 or more for the stretches.
    if (r->left < 0 || r->top < 0 || r->right > bm.bmWidth || r->bottom > rows || r->right <= r->left ||
        r->bottom <= r->top)
        return false;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    p->width = bm.bmWidth;
    p->rows = rows;
    p->bitsPerPixel = bm.bmBitsPixel;
    p->data = static_cast<uint8_t*>(GR_CALLOC(size_t(bm.bmWidth) * 4, size_t(rows)));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    // Keeping the sign of the height asks for the rows in the order the bitmap reports, which
    // firstRow below relies on.
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const bool ok = p->data && GetDIBits(dc, bitmap, 0, UINT(rows), p->data, &info, 0);
    DeleteDC(dc);
    if (!ok) return false;
    // In a bottom-up bitmap of 100 rows, a rectangle from 10 to 30 occupies stored rows 70..89, so
    // it starts at 100 - 30 = 70. In a top-down one it starts at row 10.
    p->firstRow = bm.bmHeight > 0 ? rows - r->bottom : r->top;
    p->sw = r->right - r->left;
    p->sh = r->bottom - r->top;
    p->left = r->left;
    return true;
}

HBITMAP makeSection(int width, int height, uint8_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes the section bottom-up, so the stretches can fill it in the stored
    // order of a bottom-up source without flipping. The pixel memory belongs to the section and
    // goes with DeleteObject.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* b = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, 0, &b, nullptr, 0);
    *bits = static_cast<uint8_t*>(b);
    if (section && !b) {
        DeleteObject(section);
        return nullptr;
    }
    return section;
}

// Each axis weight is scaled by 256, so the sum is scaled by 65536 and the shift by 16 undoes
// both. Cubic weights can be negative, so the sum can fall below 0 or pass 255 and has to be
// limited.
uint8_t clampChannel(int64_t sum) {
    if (sum < 1) return 0;
    if (sum >= 0xFF0000) return 255;
    return uint8_t(sum >> 16);
}

// Binarises a grey image at min(Otsu + 1, 254) (threshold from `band` when given) into inverted rows
// of 4 * ((w + 31) / 32) bytes: black below the threshold, padding white.
int binariseOtsu(const uint8_t* grey, int w, int h, const uint8_t* band, int bandWidth, uint8_t* out) {
    // The band affects the threshold alone; the whole grey image is binarised with it either way.
    const int t = band ? threshold_otsu(band, bandWidth, h, nullptr, nullptr)
                       : threshold_otsu(grey, w, h, nullptr, nullptr);
    uint8_t* bin = nullptr;
    if (int r = binarize_r(grey, w, h, std::min(t + 1, 254), &bin)) {
        GR_FREE(bin);
        return r == 1 ? SLA_ERR_MEMORY : (r | SLA_ERR_KERNEL);
    }
    const int rowBytes = (w + 7) / 8;
    const int outRow = 4 * ((w + 31) / 32);
    memset(out, 0, size_t(outRow) * size_t(h));
    for (int y = 0; y < h; ++y) {
        uint8_t* src = bin + size_t(y) * rowBytes;
        // The unused bits of the last byte are set first so that the inversion below turns them
        // white. For w = 10 the mask is 0xFF >> 2 = 0x3F, the low six bits. The bytes that fill
        // the row up to 4 are already 0 from the memset.
        if (w % 8) src[rowBytes - 1] |= uint8_t(0xFFu >> (w % 8));
        for (int i = 0; i < rowBytes; ++i)
            out[size_t(y) * outRow + i] = uint8_t(~src[i]);
    }
    GR_FREE(bin);
    return 0;
}

int smoothGrey(const uint8_t* grey, int width, int height, int radius, const int* weights, int divisor,
               uint8_t** out) {
    *out = nullptr;
    auto* dst = static_cast<uint8_t*>(GR_MALLOC(size_t(width) * size_t(height)));
    if (!dst) return SLA_ERR_MEMORY;
    const int n = 2 * radius + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int i = 0; i < n; ++i) {
                // Coordinates beyond the edge are moved onto it, which repeats the border pixels.
                // The weights therefore keep their full sum at the edges, and an even area keeps
                // its value right up to them.
                const int yy = std::clamp(y + i - radius, 0, height - 1);
                for (int j = 0; j < n; ++j) {
                    const int xx = std::clamp(x + j - radius, 0, width - 1);
                    sum += weights[i * n + j] * grey[size_t(yy) * width + xx];
                }
            }
            dst[size_t(y) * width + x] = uint8_t(sum / divisor);
        }
    *out = dst;
    return 0;
}

} // namespace

GR_BEGIN_C

int sla_CubicWeights(int kernel, int u, int32_t wt[4]) {
    // u is the position between two pixels in 1/256 steps. The four pixels lie at distances p, u,
    // w and q from it, the first and last between one and two pixels away.
    const int64_t w = 256 - u, p = 256 + u, q = 512 - u, U = u;
    switch (kernel) {
    // Kernels 0, 1 and 2 are the cubic convolution curve with coefficients -1, -0.75 and -0.5,
    // from sharpest to softest. For kernel 0, u = 128 gives -32, 160, 160, -32, which adds up to
    // 256; u = 0 gives 0, 256, 0, 0, an exact copy.
    case 0:
        wt[0] = int32_t(((5 * p * p) >> 8) - ((p * p * p) >> 16) - 8 * U - 1024);
        wt[1] = int32_t(((U * U * U) >> 16) - U * U / 128 + 256);
        wt[2] = u == 0 ? 0 : int32_t(((w * w * w) >> 16) - ((w * w) >> 7) + 256);
        wt[3] = int32_t(8 * U + ((5 * q * q) >> 8) - ((q * q * q) >> 16) - 3072);
        return 1;
    case 1:
        wt[0] = int32_t(((15 * p * p) >> 10) - 6 * U - ((3 * p * p * p) >> 18) - 768);
        wt[1] = int32_t(((5 * U * U * U) >> 18) - ((9 * U * U) >> 10) + 256);
        wt[2] = u == 0 ? 0 : int32_t(((5 * w * w * w) >> 18) - ((9 * w * w) >> 10) + 256);
        wt[3] = int32_t(((15 * q * q) >> 10) + 6 * U - ((3 * q * q * q) >> 18) - 2304);
        return 1;
    case 2:
        wt[0] = int32_t(((5 * p * p) >> 9) - ((p * p * p) >> 17) - 4 * U - 512);
        wt[1] = int32_t(((3 * U * U * U) >> 17) - ((5 * U * U) >> 9) + 256);
        wt[2] = u == 0 ? 0 : int32_t(((3 * w * w * w) >> 17) - ((5 * w * w) >> 9) + 256);
        wt[3] = int32_t(4 * U + ((5 * q * q) >> 9) - ((q * q * q) >> 17) - 1536);
        return 1;
    default:
        wt[0] = wt[1] = wt[2] = wt[3] = 0;
        return 0;
    }
}

HBITMAP sla_StretchBitmapBicubic(HBITMAP bitmap, int width, int height, const RECT* source, uint8_t kernel) {
    if (width <= 0 || height <= 0) return nullptr;
    Pixels32 src;
    if (!readPixels(bitmap, source, &src)) return nullptr;
    uint8_t* bits = nullptr;
    HBITMAP section = makeSection(width, height, &bits);
    if (!section) return nullptr;
    if (kernel > 2) return section; // no kernel: nothing computed
    // The steps are source pixels in 1/256 units, rounded down. Stretching 100 columns to 300
    // gives a step of 85; the last column lies at 299 * 85 = 25415, in pixel 99, so the position
    // never leaves the source.
    const int stepX = src.sw * 256 / width, stepY = src.sh * 256 / height;
    // The fourth byte is not interpolated here: it is 0 for a 32-bit source and 0xFF for other
    // depths.
    const uint8_t alpha = src.bitsPerPixel == 32 ? 0 : 0xFF;
    for (int i = 0; i < height; ++i) {
        const int Y = i * stepY, yi = Y / 256;
        int32_t wy[4];
        sla_CubicWeights(kernel, Y % 256, wy);
        // Neighbours outside the rectangle are replaced by its edge rows, so pixels of the bitmap
        // around the rectangle never bleed in. The first entry needs no upper limit because yi is
        // at most sh - 1.
        const int ys[4] = {std::max(yi - 1, 0), std::min(yi, src.sh - 1), std::min(yi + 1, src.sh - 1),
                           std::min(yi + 2, src.sh - 1)};
        for (int j = 0; j < width; ++j) {
            const int X = j * stepX, xi = X / 256;
            int32_t wx[4];
            sla_CubicWeights(kernel, X % 256, wx);
            const int xs[4] = {std::max(xi - 1, 0), std::min(xi, src.sw - 1), std::min(xi + 1, src.sw - 1),
                               std::min(xi + 2, src.sw - 1)};
            int64_t sum[3] = {0, 0, 0};
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b) {
                    const uint8_t* s = src.at(xs[b], ys[a]);
                    const int64_t weight = int64_t(wy[a]) * wx[b];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += weight * s[c];
                }
            uint8_t* d = bits + (size_t(i) * width + j) * 4;
            for (int c = 0; c < 3; ++c)
                d[c] = clampChannel(sum[c]);
            d[3] = alpha;
        }
    }
    return section;
}

HBITMAP sla_StretchBitmapBilinear(HBITMAP bitmap, int width, int height, const RECT* source) {
    if (width <= 0 || height <= 0) return nullptr;
    Pixels32 src;
    if (!readPixels(bitmap, source, &src)) return nullptr;
    uint8_t* bits = nullptr;
    HBITMAP section = makeSection(width, height, &bits);
    if (!section) return nullptr;
    const int stepX = src.sw * 256 / width, stepY = src.sh * 256 / height;
    // A reduction (step above 256) has no period of unchanged copies: every pixel is interpolated.
    const int periodX = stepX > 0 && stepX <= 256 ? 256 / stepX : 0;
    const int periodY = stepY > 0 && stepY <= 256 ? 256 / stepY : 0;
    const bool hasAlpha = src.bitsPerPixel == 32;
    for (int i = 0; i < height; ++i) {
        // On the last source row y1 equals y0, so the blend is between a row and itself. Columns
        // work the same way.
        const int Y = i * stepY, y0 = std::min(Y / 256, src.sh - 1), y1 = std::min(y0 + 1, src.sh - 1),
                  fy = Y % 256;
        for (int j = 0; j < width; ++j) {
            const int X = j * stepX, x0 = std::min(X / 256, src.sw - 1), x1 = std::min(x0 + 1, src.sw - 1),
                      fx = X % 256;
            uint8_t* d = bits + (size_t(i) * width + j) * 4;
            const int channels = hasAlpha ? 4 : 3;
            // When enlarging to double size the step is 128 and the period 2, so even rows and
            // columns fall exactly on a source pixel and are copied.
            if (periodX && periodY && i % periodY == 0 && j % periodX == 0) {
                memcpy(d, src.at(x0, y0), size_t(channels));
            } else {
                for (int c = 0; c < channels; ++c) {
                    // Blends along the row first and then between the two rows, shifting the scale
                    // of 256 out each time: 100 and 200 with fx = 128 give 38400 >> 8 = 150. The
                    // alpha of a 32-bit source is blended like a colour.
                    const int top = ((256 - fx) * src.at(x0, y0)[c] + fx * src.at(x1, y0)[c]) >> 8;
                    const int bottom = ((256 - fx) * src.at(x0, y1)[c] + fx * src.at(x1, y1)[c]) >> 8;
                    d[c] = uint8_t(((256 - fy) * top + fy * bottom) >> 8);
                }
            }
            if (!hasAlpha) d[3] = 0xFF;
        }
    }
    return section;
}

int sla_expandBitmap(HDC dc, HBITMAP bitmap, void*, BITMAPINFO** packed, int factor, void*, RECT source,
                     int) {
    if (!packed) return -3;
    *packed = nullptr;
    // The sizes are computed in 64 bits so that a large factor cannot wrap around and slip under
    // the limit of 0x7FFF a side.
    const int64_t w = int64_t(factor) * (source.right - source.left);
    const int64_t h = int64_t(factor) * (source.bottom - source.top);
    if (factor <= 0 || w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) return -4;
    HBITMAP section = sla_StretchBitmapBicubic(bitmap, int(w), int(h), &source, 0);
    HDC mdc = section ? CreateCompatibleDC(dc) : nullptr;
    // Releases the section and the device context on every way out from here on, success included,
    // since the packed DIB holds its own copy of the pixels.
    auto finish = [&](int r) {
        if (section) DeleteObject(section);
        if (mdc) DeleteDC(mdc);
        return r;
    };
    if (!section || !mdc) return finish(-4);
    BITMAPINFO query{};
    query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no bit depth and no buffer given, GetDIBits fills in the header to describe the
    // section. The depth is then changed to 24 bits, the row layout that sla_BitmapToGrayImg
    // reads, and the image size reset because it belonged to the old depth.
    if (!GetDIBits(mdc, section, 0, 0, nullptr, &query, 0)) return finish(-1);
    query.bmiHeader.biPlanes = 1;
    query.bmiHeader.biBitCount = 24;
    query.bmiHeader.biCompression = BI_RGB;
    query.bmiHeader.biSizeImage = 0;
    const int64_t bytes = GetBITMAPINFOSize(&query);
    auto* dib = bytes > 0 ? static_cast<BITMAPINFO*>(GR_CALLOC(size_t(bytes), 1)) : nullptr;
    if (!dib) return finish(-3);
    memcpy(&dib->bmiHeader, &query.bmiHeader, sizeof(BITMAPINFOHEADER));
    const UINT rows = UINT(std::abs(int(query.bmiHeader.biHeight)));
    if (!GetDIBits(mdc, section, 0, rows, GetBitPointer(dib), dib, 0)) {
        GR_FREE(dib);
        return finish(-1);
    }
    *packed = dib;
    return finish(0);
}

int sla_setImage(BITMAPINFO* dib, void* holder[3], int resolution) {
    if (!holder) return 0;
    holder[0] = holder[1] = holder[2] = nullptr;
    if (!dib) return 0;
    auto* rec = static_cast<VUMOOCR_BITMAP*>(GR_CALLOC(1, sizeof(VUMOOCR_BITMAP)));
    if (!rec) return 0;
    rec->size = sizeof(VUMOOCR_BITMAP);
    // The record points at the DIB and does not copy it, so the DIB has to outlive the record in
    // holder[0].
    rec->bitmapInfo = dib;
    rec->resolution = resolution;
    // The area bounds are inclusive, hence the minus one: a DIB 100 pixels wide gets right = 99.
    // The side limit in sla_expandBitmap keeps its DIBs within these 16-bit fields.
    rec->area = {0, 0, uint16_t(dib->bmiHeader.biWidth - 1),
                 uint16_t(std::abs(int(dib->bmiHeader.biHeight)) - 1)};
    rec->areas = nullptr;
    holder[0] = rec;
    return 1;
}

int sla_BitmapToGrayImg(const BITMAPINFOHEADER* header, const VUMOOCR_AREA* area, const uint8_t* pixels,
                        uint8_t** grey) {
    if (!grey) return SLA_ERR_MEMORY;
    *grey = nullptr;
    if (!header || !area || !pixels || area->right < area->left || area->bottom < area->top ||
        area->right >= header->biWidth || area->bottom >= std::abs(int(header->biHeight)))
        return SLA_ERR_MEMORY;
    const int w = area->right - area->left + 1, h = area->bottom - area->top + 1;
    const int rows = std::abs(int(header->biHeight));
    // Rows of 3-byte pixels are padded to a multiple of 4: a width of 10 needs 30 bytes and takes
    // (33 / 4) * 4 = 32.
    const size_t stride = size_t((header->biWidth * 3 + 3) / 4) * 4;
    auto* out = static_cast<uint8_t*>(GR_MALLOC(size_t(w) * size_t(h)));
    if (!out) return SLA_ERR_MEMORY;
    for (int y = 0; y < h; ++y) {
        // The DIB is read as bottom-up whatever the sign of its height, and the grey image comes
        // out with the top row first.
        const uint8_t* row = pixels + size_t(rows - 1 - (area->top + y)) * stride;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + size_t(area->left + x) * 3;
            // The bytes are stored blue, green, red. The weights add up to 1000 and the 500 rounds
            // to nearest, so white stays 255 and pure red gives 76745 / 1000 = 76.
            out[size_t(y) * w + x] = uint8_t((299 * p[2] + 587 * p[1] + 114 * p[0] + 500) / 1000);
        }
    }
    *grey = out;
    return 0;
}

int sla_BitmapToBinImgOtsu(const BITMAPINFOHEADER* header, const VUMOOCR_AREA* area, const uint8_t* pixels,
                           uint8_t* out) {
    if (!out) return SLA_ERR_MEMORY;
    uint8_t* grey = nullptr;
    if (int r = sla_BitmapToGrayImg(header, area, pixels, &grey)) return r;
    // The area can be used here without further checks because the grey conversion has refused an
    // invalid one. out must hold 4 * ((w + 31) / 32) bytes for each row, 16 for a width of 100.
    const int r =
        binariseOtsu(grey, area->right - area->left + 1, area->bottom - area->top + 1, nullptr, 0, out);
    GR_FREE(grey);
    return r;
}

int sla_GrayImgToBinImgOtsu(const uint8_t* grey, int width, int height, int first, int last, uint8_t* out) {
    if (!grey || !out || width <= 0 || height <= 0) return SLA_ERR_MEMORY;
    // The columns first..last are inclusive and limit where the threshold is taken from. A single
    // column or a range outside the image is no error: the whole image is used instead.
    if (first < last && first >= 0 && last < width) {
        const int bw = last - first + 1;
        auto* band = static_cast<uint8_t*>(GR_MALLOC(size_t(bw) * size_t(height)));
        if (!band) return SLA_ERR_MEMORY;
        for (int y = 0; y < height; ++y)
            memcpy(band + size_t(y) * bw, grey + size_t(y) * width + first, size_t(bw));
        const int r = binariseOtsu(grey, width, height, band, bw, out);
        GR_FREE(band);
        return r;
    }
    return binariseOtsu(grey, width, height, nullptr, 0, out);
}

int sla_GrayImgGaussian(const uint8_t* grey, int width, int height, int kind, uint8_t** out) {
    if (!out) return SLA_ERR_MEMORY;
    *out = nullptr;
    if (kind != 1 && kind != 2) return SLA_ERR_KERNEL;
    if (!grey || width <= 0 || height <= 0) return SLA_ERR_MEMORY;
    return kind == 1 ? smoothGrey(grey, width, height, 1, kGauss3, 16, out)
                     : smoothGrey(grey, width, height, 2, kGauss5, 571, out);
}

int sla_GrayImgGaussian2(const uint8_t* grey, int width, int height, const double* kernel, int radius,
                         uint8_t** out) {
    if (!out) return SLA_ERR_MEMORY;
    *out = nullptr;
    if (!grey || !kernel || width <= 0 || height <= 0 || radius < 0) return SLA_ERR_MEMORY;
    auto* dst = static_cast<uint8_t*>(GR_MALLOC(size_t(width) * size_t(height)));
    if (!dst) return SLA_ERR_MEMORY;
    const int n = 2 * radius + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                const int yy = std::clamp(y + i - radius, 0, height - 1);
                for (int j = 0; j < n; ++j)
                    sum += kernel[i * n + j] *
                           grey[size_t(yy) * width + std::clamp(x + j - radius, 0, width - 1)];
            }
            // The kernel is applied as given, without dividing by its sum, so it should be
            // normalised as sla_MakeGaussianFilter does. The result is cut to a whole number, not
            // rounded, and limited to 0..255.
            dst[size_t(y) * width + x] = uint8_t(std::clamp(int(sum), 0, 255));
        }
    *out = dst;
    return 0;
}

int sla_MakeGaussianFilter(int radius, double** kernel, double sigma) {
    if (!kernel) return SLA_ERR_MEMORY;
    *kernel = nullptr;
    // The kernel has 2 * radius + 1 entries a side, the layout sla_GrayImgGaussian2 expects for
    // the same radius. sigma must not be 0: the centre would become 0 / 0, and the NaN would
    // spread through the total to all entries.
    if (radius < 1) return SLA_ERR_RADIUS;
    const int n = 2 * radius + 1;
    auto* k = static_cast<double*>(GR_MALLOC(size_t(n) * size_t(n) * sizeof(double)));
    if (!k) return SLA_ERR_MEMORY;
    double total = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double v = std::exp(-double((i - radius) * (i - radius) + (radius - j) * (radius - j)) /
                                      (2 * sigma * sigma));
            k[i * n + j] = v;
            total += v;
        }
    for (int i = 0; i < n * n; ++i)
        k[i] /= total;
    *kernel = k;
    return 0;
}

int sla_BinImgGaussian(const uint8_t* image, int width, int height, int kind, uint8_t** out) {
    if (!out) return SLA_ERR_MEMORY;
    *out = nullptr;
    if (kind != 1 && kind != 2) return SLA_ERR_KERNEL;
    if (!image || width <= 0 || height <= 0) return SLA_ERR_MEMORY;
    const int radius = kind == 1 ? 1 : 2, n = 2 * radius + 1, divisor = kind == 1 ? 16 : 571;
    const int* weights = kind == 1 ? kGauss3 : kGauss5;
    // The input rows are (width + 7) / 8 bytes, not the 4-byte aligned rows the Otsu functions
    // write. The output has one byte a pixel and rows rounded up to 32 pixels, so a width of 100
    // takes 128; the extra pixels stay 255.
    const int srcRow = (width + 7) / 8, row = (width + 31) / 32 * 32;
    auto* dst = static_cast<uint8_t*>(GR_MALLOC(size_t(row) * size_t(height)));
    if (!dst) return SLA_ERR_MEMORY;
    memset(dst, 255, size_t(row) * size_t(height));
    auto black = [&](int x, int y) {
        // Pixels outside the image count as white, so ink fades at the border, unlike in the grey
        // versions, which repeat the edge.
        return x >= 0 && y >= 0 && x < width && y < height &&
               ((image[size_t(y) * srcRow + x / 8] >> (7 - x % 8)) & 1);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (black(x + j - radius, y + i - radius)) sum += weights[i * n + j];
            // The more black weight, the darker the result: all black gives 0, and a lone black
            // pixel with the small kernel gives 255 - 4 * 255 / 16 = 192 at its own place.
            dst[size_t(y) * row + x] = uint8_t(255 - sum * 255 / divisor);
        }
    *out = dst;
    return 0;
}

int sla_ReduceBinImg(const uint8_t* image, int width, int height, int factor, uint8_t** out, int* outWidth,
                     int* outHeight) {
    if (!out || !outWidth || !outHeight) return SLA_ERR_MEMORY;
    *out = nullptr;
    *outWidth = *outHeight = 0;
    if (!image || width <= 0 || height <= 0 || factor <= 0) return SLA_ERR_MEMORY;
    // Sizes round up, so a partial group at the right or bottom still gets a pixel: 10 columns
    // reduced by 4 give 3.
    const int ow = (width + factor - 1) / factor, oh = (height + factor - 1) / factor;
    const int srcRow = (width + 7) / 8, row = (ow + 7) / 8;
    auto* dst = static_cast<uint8_t*>(GR_CALLOC(size_t(row) * size_t(oh), 1));
    if (!dst) return SLA_ERR_MEMORY;
    // Samples one pixel per group and does not average: the last row and the first column of each.
    // With 10 rows and factor 4, rows 3 and 7 are read; the third group would need row 11, so its
    // output row stays white from the zeroed buffer.
    for (int k = 0; k * factor + factor - 1 < height; ++k) {
        const int sy = k * factor + factor - 1;
        for (int g = 0; g < ow; ++g) {
            const int sx = g * factor;
            if ((image[size_t(sy) * srcRow + sx / 8] >> (7 - sx % 8)) & 1)
                dst[size_t(k) * row + g / 8] |= uint8_t(0x80u >> (g % 8));
        }
    }
    *out = dst;
    *outWidth = ow;
    *outHeight = oh;
    return 0;
}

GR_END_C
