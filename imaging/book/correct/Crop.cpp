// Cropping of the corrected pages out of the correction's output: one region, or the left and the
// right page apart.
#include "Frame.h"

#include <cstdio>
#include <cstring>

using namespace dewarp;

namespace {

std::string ptr(const void* p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return buffer;
}

// Starts with a space so that the pieces can be joined directly. Prefix "Src" with label "src"
// gives " pSrcImg=... srcWidth=... srcHeight=... srcWidthstep=...".
std::string imageFields(const char* prefix, const void* p, int w, int h, int ws, const char* label) {
    return std::string(" p") + prefix + "Img=" + ptr(p) + " " + label + "Width=" + std::to_string(w) + " " +
           label + "Height=" + std::to_string(h) + " " + label + "Widthstep=" + std::to_string(ws);
}

// Bytes of one row a region of `width` pixels takes.
int64_t regionRowBytes(int width, int depth) {
    // One-bit rows are rounded up to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes.
    if (depth == 24) return 3 * int64_t(width);
    if (depth == 8) return width;
    return (int64_t(width) + 7) / 8;
}

// A region must lie inside the source: its rows and the columns it copies.
bool regionInside(int srcWidth, int srcHeight, int depth, int firstColumn, int width, int height) {
    // The sum is formed in 64 bits so that two large widths cannot wrap round and pass. With a
    // source 1000 wide and a first column of 600, a width of 400 still fits and 401 does not.
    return height <= srcHeight && int64_t(firstColumn) + width <= srcWidth &&
           (depth != 1 || int64_t(firstColumn) + width <= int64_t(srcWidth));
}

} // namespace

// Copies the top-left region of the source, row by row, into an image with its own row stride.
// Both images have the depth of the source, and a region larger than the source is refused, not
// clipped.
extern "C" int32_t DewarpedBookCropping(unsigned char* pSrcImg, int32_t srcWidth, int32_t srcHeight,
                                        int32_t srcWidthstep, int32_t srcDepth, unsigned char* pDstImg,
                                        int32_t dstWidth, int32_t dstHeight, int32_t dstWidthstep) {
    if (!validImage(pSrcImg, srcWidth, srcHeight, srcWidthstep, srcDepth) ||
        !validImage(pDstImg, dstWidth, dstHeight, dstWidthstep, srcDepth))
        return LIBDEWARP_BAD_PARAMETER;
    // Regions beyond the source are refused rather than read past its end.
    if (!regionInside(srcWidth, srcHeight, srcDepth, 0, dstWidth, dstHeight)) return LIBDEWARP_BAD_PARAMETER;
    // One-bit rows are copied by the full destination stride, so a longer stride than the source's
    // would read into the next row, and past the end of the image on the last one.
    if (srcDepth == 1 && dstWidthstep > srcWidthstep) return LIBDEWARP_BAD_PARAMETER;
    static constexpr const char* kName = "DewarpedBookCropping";
    return guarded([&]() -> int32_t {
        LibdewarpProfile profile(kName);
        if (traceOn("LOG_API_FNC_PRM"))
            writeApiParameter(kName,
                              imageFields("Src", pSrcImg, srcWidth, srcHeight, srcWidthstep, "src") +
                                  " srcDepth=" + std::to_string(srcDepth) +
                                  imageFields("Dst", pDstImg, dstWidth, dstHeight, dstWidthstep, "dst"));
        writeImageTrace(kName, "original", srcWidth, srcHeight, srcWidthstep, pSrcImg);
        // At depth 8 and 24 just the pixel bytes are copied and the padding of the destination
        // rows keeps its content. At depth 1 the whole stride is taken over, with whatever bits
        // follow the last pixel.
        const size_t bytes =
            srcDepth == 1 ? size_t(dstWidthstep) : size_t(regionRowBytes(dstWidth, srcDepth));
        for (int r = 0; r < dstHeight; ++r)
            std::memcpy(pDstImg + size_t(dstWidthstep) * r, pSrcImg + size_t(srcWidthstep) * r, bytes);
        writeImageTrace(kName, "both_page", dstWidth, dstHeight, dstWidthstep, pDstImg);
        return LIBDEWARP_OK;
    });
}

// The left width is also the place of the cut: the right page begins at column dstLeftWidth of the
// source. Both pages start at the top row but may differ in height.
extern "C" int32_t DewarpedBookCroppingSplit(unsigned char* pSrcImg, int32_t srcWidth, int32_t srcHeight,
                                             int32_t srcWidthstep, int32_t srcDepth,
                                             unsigned char* pDstLeftImg, int32_t dstLeftWidth,
                                             int32_t dstLeftHeight, int32_t dstLeftWidthstep,
                                             unsigned char* pDstRightImg, int32_t dstRightWidth,
                                             int32_t dstRightHeight, int32_t dstRightWidthstep) {
    if (!validImage(pSrcImg, srcWidth, srcHeight, srcWidthstep, srcDepth) ||
        !validImage(pDstLeftImg, dstLeftWidth, dstLeftHeight, dstLeftWidthstep, srcDepth) ||
        !validImage(pDstRightImg, dstRightWidth, dstRightHeight, dstRightWidthstep, srcDepth))
        return LIBDEWARP_BAD_PARAMETER;
    // The right region is checked from the cut onwards, so the two widths together must not exceed
    // the source's. Columns to the right of both are left out.
    if (!regionInside(srcWidth, srcHeight, srcDepth, 0, dstLeftWidth, dstLeftHeight) ||
        !regionInside(srcWidth, srcHeight, srcDepth, dstLeftWidth, dstRightWidth, dstRightHeight))
        return LIBDEWARP_BAD_PARAMETER;
    static constexpr const char* kName = "DewarpedBookCroppingSplit";
    return guarded([&]() -> int32_t {
        LibdewarpProfile profile(kName);
        if (traceOn("LOG_API_FNC_PRM"))
            writeApiParameter(kName, imageFields("Src", pSrcImg, srcWidth, srcHeight, srcWidthstep, "src") +
                                         " srcDepth=" + std::to_string(srcDepth) +
                                         imageFields("DstLeft", pDstLeftImg, dstLeftWidth, dstLeftHeight,
                                                     dstLeftWidthstep, "dstLeft") +
                                         imageFields("DstRight", pDstRightImg, dstRightWidth, dstRightHeight,
                                                     dstRightWidthstep, "dstRight"));
        writeImageTrace(kName, "original", srcWidth, srcHeight, srcWidthstep, pSrcImg);
        if (srcDepth != 1) {
            // Pixels of whole bytes can be copied directly. For a left page 600 wide at depth 24
            // the right page starts 1800 bytes into each source row.
            const int bpp = srcDepth == 24 ? 3 : 1;
            for (int r = 0; r < dstLeftHeight; ++r)
                std::memcpy(pDstLeftImg + size_t(dstLeftWidthstep) * r, pSrcImg + size_t(srcWidthstep) * r,
                            size_t(dstLeftWidth) * bpp);
            for (int r = 0; r < dstRightHeight; ++r)
                std::memcpy(pDstRightImg + size_t(dstRightWidthstep) * r,
                            pSrcImg + size_t(srcWidthstep) * r + size_t(dstLeftWidth) * bpp,
                            size_t(dstRightWidth) * bpp);
        } else {
            // At depth 1 the cut may fall inside a byte, where a plain copy cannot start. The
            // source is therefore spread out to one byte per pixel, 255 for a set bit and 0
            // otherwise, and packed again for each page.
            LibDewarpHeapMemory pixels = DEWARP_HEAP(int64_t(srcWidth) * srcHeight);
            unsigned char* px = pixels.data();
            for (int y = 0; y < srcHeight; ++y)
                for (int x = 0; x < srcWidth; ++x) {
                    // The leftmost pixel is the highest bit: x = 10 lies in byte 1, shifted down
                    // by 5. A column beyond the row stride counts as 0 and is not read from the
                    // next row.
                    const int b = x / 8;
                    px[size_t(srcWidth) * y + x] =
                        b < srcWidthstep && (pSrcImg[size_t(srcWidthstep) * y + b] >> (7 - x % 8)) & 1 ? 255
                                                                                                       : 0;
                }
            // Writes every byte of each destination row, so unlike the direct copy above it sets
            // the padding to 0.
            auto pack = [&](unsigned char* dst, int w, int h, int ws, int firstColumn) {
                for (int r = 0; r < h; ++r)
                    for (int b = 0; b < ws; ++b) {
                        unsigned char v = 0;
                        for (int k = 0; k < 8; ++k) {
                            const int col = 8 * b + k;
                            // Stops at the page's last column and leaves the remaining bits 0: for
                            // a page 10 wide, byte 1 takes columns 8 and 9 in its two highest
                            // bits.
                            if (col >= w || firstColumn + col >= srcWidth) break;
                            // Column 0 of the right page comes from firstColumn. With a cut at 13
                            // it is source pixel 13, the sixth bit of a byte, and lands in the
                            // highest bit here.
                            if (px[size_t(srcWidth) * r + firstColumn + col] == 255) v |= uint8_t(0x80 >> k);
                        }
                        dst[size_t(ws) * r + b] = v;
                    }
            };
            pack(pDstLeftImg, dstLeftWidth, dstLeftHeight, dstLeftWidthstep, 0);
            pack(pDstRightImg, dstRightWidth, dstRightHeight, dstRightWidthstep, dstLeftWidth);
        }
        writeImageTrace(kName, "left_page", dstLeftWidth, dstLeftHeight, dstLeftWidthstep, pDstLeftImg);
        writeImageTrace(kName, "right_page", dstRightWidth, dstRightHeight, dstRightWidthstep, pDstRightImg);
        return LIBDEWARP_OK;
    });
}
