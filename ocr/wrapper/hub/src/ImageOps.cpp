// Small image operations shared by the engine adapters, the entry points and the long-page handling.
#include "Internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace ocrhub {

const uint8_t m_cbit[256] = {
#define B2(n) n, n + 1, n + 1, n + 2
#define B4(n) B2(n), B2(n + 1), B2(n + 1), B2(n + 2)
#define B6(n) B4(n), B4(n + 1), B4(n + 1), B4(n + 2)
    B6(0), B6(1), B6(1), B6(2)
#undef B6
#undef B4
#undef B2
};

int32_t MonoBytesPerLine(int32_t width) {
    return ((width + 7) / 8 + 3) / 4 * 4;
}

bool RowsFit(const _KELVAIMG* img, int64_t bytesPerPixelRow) {
    return img->pData != nullptr && img->nWidth > 0 && img->nHeight > 0 &&
           img->nLineBytes >= bytesPerPixelRow &&
           int64_t(img->nLineBytes) * img->nHeight <= int64_t(img->nImageSize);
}

namespace {

void SetUpMono(const _KELVAIMG* src, _KELVAIMG* dst) {
    dst->nWidth = src->nWidth;
    dst->nHeight = src->nHeight;
    dst->nXReso = src->nXReso;
    dst->nYReso = src->nYReso;
    dst->nStartX = src->nStartX;
    dst->nStartY = src->nStartY;
    dst->nEndX = src->nEndX;
    dst->nEndY = src->nEndY;
    dst->bBGR = src->bBGR;
    dst->nDepth = 1;
    dst->nLineBytes = MonoBytesPerLine(src->nWidth);
    dst->nImageSize = dst->nLineBytes * dst->nHeight;
}

int ForwardScan(const std::vector<uint32_t>& p, int s, int e, uint32_t noise) {
    bool low = false;
    for (int i = s; i <= e; ++i) {
        if (i < e && p[i] == 0 && p[i + 1] != 0) return i;
        if (p[i] > noise && low) return std::max(i - 1, s);
        if (p[i] <= noise) low = true;
    }
    return s;
}

int BackwardScan(const std::vector<uint32_t>& p, int s, int e, uint32_t noise) {
    bool low = false;
    for (int i = e; i >= s; --i) {
        if (i > s && p[i] == 0 && p[i - 1] != 0) return i;
        if (p[i] > noise && low) return std::min(i + 1, e);
        if (p[i] <= noise) low = true;
    }
    return e;
}

bool Ink(const uint8_t* mono, int bytesPerRow, int x, int y) {
    return (mono[size_t(y) * bytesPerRow + x / 8] & (0x80 >> (x % 8))) != 0;
}

} // namespace

int CopyKELVAimg(const _KELVAIMG* src, _KELVAIMG* dst) {
    if (src == nullptr || dst == nullptr || src->pData == nullptr || src->nImageSize <= 0) {
        ErrorLog("CopyKELVAimg", 0, "Param Error");
        return WRP_ERR_IMAGE;
    }
    auto* pixels = static_cast<uint8_t*>(std::malloc(size_t(src->nImageSize)));
    if (pixels == nullptr) {
        ErrorLog("CopyKELVAimg", 0, "Memory Arroc Error (pasteImage->pbyImg)");
        return WRP_ERR_IMAGE;
    }
    std::memcpy(pixels, src->pData, size_t(src->nImageSize));
    *dst = *src;
    dst->pData = pixels;
    return WRP_OK;
}

int ColorToMono(const _KELVAIMG* src, _KELVAIMG* dst) {
    if (src == nullptr || dst == nullptr || src->nDepth != 24 || !RowsFit(src, int64_t(src->nWidth) * 3))
        return WRP_ERR_ARGUMENT;
    const int w = src->nWidth, h = src->nHeight;
    uint64_t sums[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src->pData + size_t(y) * src->nLineBytes;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                sums[c] += row[x * 3 + c];
    }
    int pick = 1;
    if (sums[0] >= sums[2] && sums[0] >= sums[1] && sums[0] > 0)
        pick = 0;
    else if (sums[2] > sums[0] && sums[2] >= sums[1] && sums[2] > 0)
        pick = 2;
    const int greyRow = (w + 3) / 4 * 4;
    auto* grey = static_cast<uint8_t*>(std::malloc(size_t(greyRow) * h));
    if (grey == nullptr) return WRP_ERR_MEMORY;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src->pData + size_t(y) * src->nLineBytes;
        uint8_t* out = grey + size_t(y) * greyRow;
        for (int x = 0; x < w; ++x)
            out[x] = row[x * 3 + pick];
    }
    SetUpMono(src, dst);
    dst->pData = static_cast<uint8_t*>(std::calloc(size_t(dst->nImageSize), 1));
    if (dst->pData == nullptr) {
        std::free(grey);
        return WRP_ERR_MEMORY;
    }
    my_filterOtsu(grey, w, h, greyRow, 8, dst->pData, dst->nLineBytes);
    std::free(grey);
    return WRP_OK;
}

int GrayToMono(const _KELVAIMG* src, _KELVAIMG* dst) {
    if (src == nullptr || dst == nullptr || src->nDepth != 8 || !RowsFit(src, src->nWidth))
        return WRP_ERR_ARGUMENT;
    SetUpMono(src, dst);
    dst->pData = static_cast<uint8_t*>(std::calloc(size_t(dst->nImageSize), 1));
    if (dst->pData == nullptr) return WRP_ERR_MEMORY;
    my_filterOtsu(src->pData, src->nWidth, src->nHeight, src->nLineBytes, src->nDepth, dst->pData,
                  dst->nLineBytes);
    return WRP_OK;
}

int my_filterOtsu(const uint8_t* grey, int width, int height, int bytesPerRow, int bitsPerPixel,
                  uint8_t* mono, int monoBytesPerRow) {
    if (bitsPerPixel == 24) return 0;
    const int t = threshold_otsu(grey, width, height, bytesPerRow);
    simple_GrayToMonoImg(grey, width, height, bytesPerRow, t, mono, monoBytesPerRow);
    return 0;
}

int threshold_otsu(const uint8_t* grey, int width, int height, int bytesPerRow, float* maxVariance) {
    uint32_t histogram[256] = {};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = grey + size_t(y) * bytesPerRow;
        for (int x = 0; x < width; ++x)
            ++histogram[row[x]];
    }
    return threshold_otsu_with_resion(histogram, uint64_t(width) * uint64_t(height), maxVariance);
}

int threshold_otsu_with_resion(const uint32_t* histogram, uint64_t total, float* maxVariance) {
    if (maxVariance != nullptr) *maxVariance = 0;
    if (histogram == nullptr || total == 0) return 0;
    float p[256];
    float muT = 0;
    for (int i = 0; i < 256; ++i) {
        p[i] = float(histogram[i]) / float(total);
        muT += float(i) * p[i];
    }
    float omega = 0, mu = 0, best = 0;
    int threshold = 0;
    for (int t = 0; t < 256; ++t) {
        omega += p[t];
        mu += float(t) * p[t];
        const float denominator = omega * (1.0f - omega);
        const float sigma =
            denominator < 0.00001f ? 0.0f : (muT * omega - mu) * (muT * omega - mu) / denominator;
        if (sigma > best) {
            best = sigma;
            threshold = t;
        }
    }
    if (maxVariance != nullptr) *maxVariance = best;
    return threshold;
}

void simple_GrayToMonoImg(const uint8_t* grey, int width, int height, int bytesPerRow, int threshold,
                          uint8_t* mono, int monoBytesPerRow) {
    std::memset(mono, 0, size_t(height) * monoBytesPerRow);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = grey + size_t(y) * bytesPerRow;
        uint8_t* out = mono + size_t(y) * monoBytesPerRow;
        for (int x = 0; x < width; ++x)
            if (row[x] <= threshold) out[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
}

int BWBMP2GrayBMP(_KELVAIMG* image) {
    if (image == nullptr || image->nDepth != 1 || image->nWidth > 65535 || image->nHeight > 65535 ||
        !RowsFit(image, (int64_t(image->nWidth) + 7) / 8)) {
        ErrorLog("BWBMP2GrayBMP", 0, "BWBMP2GrayBMP : parameter error");
        return WRP_ERR_ARGUMENT;
    }
    const int w = image->nWidth / 2, h = image->nHeight / 2;
    const int row = (w + 3) / 4 * 4;
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(row) * h + 1, 1));
    if (pixels == nullptr) {
        ErrorLog("BWBMP2GrayBMP", 0, "pbyNewImg malloc failed");
        return WRP_ERR_MEMORY;
    }
    static const uint8_t kGrey[5] = {255, 192, 160, 128, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int black = Ink(image->pData, image->nLineBytes, 2 * x, 2 * y) +
                              Ink(image->pData, image->nLineBytes, 2 * x + 1, 2 * y) +
                              Ink(image->pData, image->nLineBytes, 2 * x, 2 * y + 1) +
                              Ink(image->pData, image->nLineBytes, 2 * x + 1, 2 * y + 1);
            pixels[size_t(y) * row + x] = kGrey[black];
        }
    std::free(image->pData);
    image->pData = pixels;
    image->nDepth = 8;
    image->nWidth = w;
    image->nHeight = h;
    image->nLineBytes = row;
    image->nImageSize = row * h;
    if (image->nXReso > 1150 && image->nXReso < 1250)
        image->nXReso = image->nYReso = 600;
    else if (image->nXReso > 550 && image->nXReso < 650)
        image->nXReso = image->nYReso = 300;
    return WRP_OK;
}

int KELVAImg2BMPData(const _KELVAIMG* image, uint8_t** outBitmap, _OcrRect rect, size_t* outSize) {
    if (image == nullptr || outBitmap == nullptr) return WRP_ERR_ARGUMENT;
    const int bits = image->nDepth;
    int rowLength = 0, colours = 0;
    switch (bits) {
    case 24:
        rowLength = (3 * image->nWidth + 3) / 4 * 4;
        break;
    case 8:
        rowLength = (image->nWidth + 3) / 4 * 4;
        colours = 256;
        break;
    case 1:
        rowLength = (image->nWidth + 31) / 32 * 4;
        colours = 2;
        break;
    default:
        return WRP_ERR_IMAGE;
    }
    if (!RowsFit(image, (int64_t(image->nWidth) * bits + 7) / 8)) return WRP_ERR_ARGUMENT;
    const int left = std::min<int>(std::max<int>(uint16_t(rect.left), 1) - 1, image->nWidth - 1);
    const int top = std::min<int>(std::max<int>(uint16_t(rect.top), 1) - 1, image->nHeight - 1);
    const int right = std::min<int>(int(uint16_t(rect.right)) + 1, image->nWidth - 1);
    const int bottom = std::min<int>(int(uint16_t(rect.bottom)) + 1, image->nHeight - 1);
    if (right < left || bottom < top) return WRP_ERR_ARGUMENT;
    const int outWidth = right - left + 1, outHeight = bottom - top + 1;
    const size_t size = 40 + size_t(colours) * 4 + size_t(outHeight) * rowLength;
    auto* block = static_cast<uint8_t*>(std::calloc(size, 1));
    if (block == nullptr) return WRP_ERR_MEMORY;
    auto put32 = [block](size_t at, uint32_t v) { std::memcpy(block + at, &v, 4); };
    auto put16 = [block](size_t at, uint16_t v) { std::memcpy(block + at, &v, 2); };
    put32(0, 40);
    put32(4, uint32_t(outWidth));
    put32(8, uint32_t(outHeight));
    put16(12, 1);
    put16(14, uint16_t(bits));
    put32(16, 0);
    put32(20, uint32_t(outHeight) * uint32_t(rowLength));
    put32(24, uint32_t(int64_t(image->nXReso) * 10000 / 254));
    put32(28, uint32_t(int64_t(image->nYReso) * 10000 / 254));
    put32(32, uint32_t(colours));
    put32(36, 0);
    uint8_t* table = block + 40;
    if (colours == 2) {
        table[0] = table[1] = table[2] = 255; // white, then black
    } else {
        for (int i = 0; i < colours; ++i)
            table[i * 4] = table[i * 4 + 1] = table[i * 4 + 2] = uint8_t(i);
    }
    uint8_t* rows = table + colours * 4;
    const size_t from = size_t(left) * bits / 8;
    const size_t want = (size_t(outWidth) * bits + 7) / 8;
    const size_t count = std::min({want, size_t(rowLength), size_t(image->nLineBytes) - from});
    for (int r = 0; r < outHeight; ++r) {
        uint8_t* out = rows + size_t(r) * rowLength;
        std::memcpy(out, image->pData + size_t(bottom - r) * image->nLineBytes + from, count);
        if (bits == 24 && image->bBGR == 0)
            for (size_t x = 0; x + 2 < count; x += 3)
                std::swap(out[x], out[x + 2]);
    }
    *outBitmap = block;
    if (outSize != nullptr) *outSize = size;
    return WRP_OK;
}

void proj_y(uint16_t* counts, int left, int top, int right, int bottom, const uint8_t* mono,
            int bytesPerRow) {
    const int firstByte = left / 8, lastByte = right / 8;
    const uint8_t firstMask = uint8_t(0xFF >> (left % 8));
    const uint8_t lastMask = uint8_t(0xFF << (7 - right % 8));
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* row = mono + size_t(y) * bytesPerRow;
        uint32_t n = 0;
        if (firstByte == lastByte) {
            n = m_cbit[row[firstByte] & firstMask & lastMask];
        } else {
            n = m_cbit[row[firstByte] & firstMask] + m_cbit[row[lastByte] & lastMask];
            for (int b = firstByte + 1; b < lastByte; ++b)
                n += m_cbit[row[b]];
        }
        counts[y - top] = uint16_t(n);
    }
}

void proj_x(uint16_t* counts, int left, int top, int right, int bottom, const uint8_t* mono,
            int bytesPerRow) {
    for (int x = left; x <= right; ++x) {
        uint32_t n = 0;
        for (int y = top; y <= bottom; ++y)
            n += Ink(mono, bytesPerRow, x, y);
        counts[x - left] = uint16_t(n);
    }
}

int range_update(const uint8_t* mono, int width, int height, int bytesPerRow, int /*ignored*/, int left,
                 int top, int right, int bottom, int* outLeft, int* outTop, int* outRight, int* outBottom) {
    *outLeft = left;
    *outTop = top;
    *outRight = right;
    *outBottom = bottom;
    // Only a rectangle inside the image is narrowed.
    if (mono == nullptr || left < 0 || top < 0 || right >= width || bottom >= height ||
        bytesPerRow * 8 < width)
        return 0;
    int l = left, t = top, r = right, b = bottom;
    std::vector<uint16_t> raw;
    std::vector<uint32_t> profile;
    try {
        raw.resize(size_t(std::max(width, height)) + 1);
        profile.resize(raw.size());
    } catch (const std::bad_alloc&) {
        return -1;
    }
    using Projection = void (*)(uint16_t*, int, int, int, int, const uint8_t*, int);
    // Narrows [start, end] to the profile's ink; the noise level is the other axis's extent / 100.
    auto narrow = [&](Projection project, int& start, int& end, int otherExtent) {
        if (b < t || r < l) return;
        project(raw.data(), l, t, r, b, mono, bytesPerRow);
        const int n = end - start + 1;
        for (int i = 0; i < n; ++i)
            profile[i] = raw[i];
        const uint32_t noise = uint32_t(otherExtent) / 100;
        const int from = start;
        start = from + ForwardScan(profile, 0, n - 1, noise);
        end = from + BackwardScan(profile, 0, n - 1, noise);
    };
    auto rows = [&] { narrow(&proj_y, t, b, r - l + 1); };
    auto columns = [&] { narrow(&proj_x, l, r, b - t + 1); };
    if (height < width) {
        rows();
        columns();
    } else {
        columns();
        rows();
    }
    if (l < r && t < b) {
        *outLeft = l;
        *outTop = t;
        *outRight = r;
        *outBottom = b;
    }
    return 0;
}

int32_t GetFontSize(_OcrRect rect, int32_t resolution, int32_t rotation) {
    const int64_t extent = (rotation == 0 || rotation == 2) ? rect.bottom - rect.top : rect.right - rect.left;
    if (resolution == 0 || extent == 0) return 0;
    return int32_t((extent * 1440 + resolution / 2) / resolution);
}

void ClearRect(_OcrRect* rect) {
    if (rect == nullptr) return;
    rect->left = rect->top = 2147483647;
    rect->right = rect->bottom = -2147483647 - 1;
}

void printLineResult(const _OcrLineResults* line) {
    if (line == nullptr) return;
    SystemLog("----------print BLOCK-LINE start----------\n");
    NSLog("BLOCK-LINE rect.left: %d\n", line->rect.left);
    NSLog("BLOCK-LINE rect.top: %d\n", line->rect.top);
    NSLog("BLOCK-LINE rect.right: %d\n", line->rect.right);
    NSLog("BLOCK-LINE rect.bottom: %d\n", line->rect.bottom);
    NSLog("BLOCK-LINE type: %d\n", line->type);
    SystemLog("BLOCK-LINE text: " + WideToUtf8Text(line->text));
    SystemLog("----------print BLOCK-LINE end----------\n");
}

} // namespace ocrhub
