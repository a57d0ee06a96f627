// Allocation of the QVIMG image record.
#include "Records.h"
#include "Tools.h"

#include <cstdlib>

namespace {

// Bytes per row for a depth, or -1 for a depth the library does not allocate.
int64_t RowBytes(int32_t depth, int64_t width, bool forUnite) {
    auto up16 = [](int64_t v) { return (v + 15) / 16 * 16; };
    switch (depth) {
    case 1:
        return up16((width + 7) / 8);
    case 8:
    case 40:
        return up16(width);
    case 24:
        return forUnite ? (width * 24 + 31) / 32 * 4 : width * 3;
    case 32:
        return up16(width * 4);
    default:
        return -1;
    }
}

OSErr Create(QVIMG** out, const QVRect* rect, int32_t depth, bool forUnite) {
    if (out == nullptr) return Tools::kParamErr;
    *out = nullptr;
    if (rect == nullptr) return Tools::kParamErr;
    const int64_t width = int64_t(rect->right) - rect->left;
    const int64_t height = int64_t(rect->bottom) - rect->top;
    const int64_t bpl = RowBytes(depth, width, forUnite);
    if (bpl < 0) return Tools::kParamErr;
    const int64_t bytes = Tools::CheckedImageBytes(width, height, bpl);
    if (bytes < 0) return Tools::kParamErr;
    return qvpixel::AllocateImage(out, depth, int32_t(width), int32_t(height), int32_t(bpl));
}

} // namespace

namespace qvpixel {

OSErr AllocateImage(QVIMG** out, int32_t depth, int32_t width, int32_t height, int32_t bpl) {
    *out = nullptr;
    const int64_t bytes = Tools::CheckedImageBytes(width, height, bpl);
    if (bytes < 0) return Tools::kParamErr;
    // Cache-line aligned, as OpenCV's own images are, so that vector stores of the first row never
    // straddle a line; freed with free() like any heap block.
    void* block = nullptr;
    if (::posix_memalign(&block, 64, static_cast<size_t>(bytes)) != 0) return Tools::kMemFullErr;
    auto* pixels = static_cast<uint8_t*>(block);
    auto* image = static_cast<QVIMG*>(std::malloc(sizeof(QVIMG)));
    if (image == nullptr) {
        std::free(pixels);
        return Tools::kMemFullErr;
    }
    image->pData = pixels;
    image->nDepth = depth;
    image->nWidth = width;
    image->nHeight = height;
    image->nBPL = bpl;
    image->nSize = int32_t(bytes);
    *out = image;
    return Tools::kNoErr;
}

void DisposeImage(QVIMG*& image) {
    DisposeQVIMG(image);
    image = nullptr;
}

} // namespace qvpixel

extern "C" {

void QVSetRect(QVRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (rect == nullptr) return;
    rect->top = top;
    rect->left = left;
    rect->bottom = bottom;
    rect->right = right;
}

OSErr CreateNewQVIMGPtr(QVIMG** out, const QVRect* rect, int32_t depth) {
    return Create(out, rect, depth, false);
}

OSErr CreateNewQVIMGPtrForUnite(QVIMG** out, const QVRect* rect, int32_t depth) {
    return Create(out, rect, depth, true);
}

void DisposeQVIMG(QVIMG* image) {
    if (image == nullptr) return;
    std::free(image->pData);
    std::free(image);
}

} // extern "C"
