// DIB geometry, cut and paste, creation, row buffers, widening to 24 bits and pixel access.
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "utilities/DibInternal.h"

#include <algorithm>
#include <cstring>

using namespace glyphread::dib;

namespace {

// Reads, builds and edits DIBs held as one block: header, palette, then pixel rows padded to 4
// bytes. The address functions derive palette, pixel and row positions from the header, and the
// rest of the code builds on them. Functions that return a new DIB go through newBlock, which
// limits the size and normalises the header to 40 bytes. Pixel coordinates count y from the top of
// the picture, while the cutting, pasting and widening loops work on memory rows. Failures show as
// null, 0 or -1, and returned blocks are owned by the caller.
constexpr uint32_t kHeaderSize = 40;

const BITMAPINFOHEADER& hdr(const BITMAPINFO* dib) {
    return dib->bmiHeader;
}

// Palette bytes a new block carries for this header.
int64_t paletteBytes(const BITMAPINFOHEADER& h) {
    return 4 * static_cast<int64_t>(paletteCount(h));
}

// Uses the header's own length, as a source header may be longer than 40 bytes.
const uint8_t* paletteOf(const BITMAPINFO* dib) {
    return bytes(dib) + dib->bmiHeader.biSize;
}

// A new zeroed block with the 40 header bytes of `header` and room for palette and pixels.
BITMAPINFO* newBlock(const BITMAPINFOHEADER& header, int64_t palette, int64_t pixels) {
    // A palette count of 2^31 or more turns negative in paletteCount, and an undefined row size is
    // -1; both end here.
    if (palette < 0 || pixels < 0) return nullptr;
    int64_t total = kHeaderSize + palette + pixels;
    // The sum is made in 64 bits, so an oversized request is refused before it is narrowed for the
    // allocation.
    if (total > INT32_MAX) return nullptr;
    auto* block = static_cast<BITMAPINFO*>(GR_CALLOC(1, static_cast<size_t>(total)));
    if (!block) return nullptr;
    std::memcpy(&block->bmiHeader, &header, kHeaderSize);
    // The copied header may have come from a longer one, while this block holds 40 header bytes.
    block->bmiHeader.biSize = kHeaderSize;
    return block;
}

BITMAPINFOHEADER binaryHeader(int32_t width, int32_t height) {
    BITMAPINFOHEADER h{};
    h.biSize = kHeaderSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 1;
    h.biCompression = BI_RGB;
    // Rows are padded to 4 bytes: width 33 needs 5 bytes and takes 8. The height may be negative
    // for top-down rows, hence the absolute value.
    h.biSizeImage = static_cast<DWORD>(rowSize(width, 1) * std::llabs(static_cast<int64_t>(height)));
    return h;
}

// Assumes a 40-byte header, so it suits blocks made by newBlock, not arbitrary DIBs.
void setPaletteEntry(BITMAPINFO* dib, int index, uint32_t value) {
    std::memcpy(bytes(dib) + kHeaderSize + 4 * index, &value, 4);
}

// The height is compared by magnitude, since a negative one just marks top-down rows.
bool pointInside(const BITMAPINFO* dib, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < hdr(dib).biWidth && y < absHeight(hdr(dib));
}

// Bits [start, start + count) of `src` (most significant bit first) into `dst` from bit 0.
void extractBits(const uint8_t* src, int64_t start, int64_t count, int64_t srcBytes, uint8_t* dst) {
    int64_t outBytes = (count + 7) / 8;
    int64_t base = start / 8;
    int shift = static_cast<int>(start % 8);
    for (int64_t k = 0; k < outBytes; ++k) {
        int64_t i = base + k;
        // Each output byte joins the tail of one source byte with the head of the next. With start
        // 10 the base is 1 and the shift 2, so output byte 0 is src[1] << 2 joined with src[2] >>
        // 6. Bytes past srcBytes read as zero.
        unsigned v = i < srcBytes ? static_cast<unsigned>(src[i]) << shift : 0u;
        // With no shift the byte is already complete, and the next one must not be mixed in.
        if (shift && i + 1 < srcBytes) v |= src[i + 1] >> (8 - shift);
        dst[k] = static_cast<uint8_t>(v);
    }
    // Clears what came along behind the last wanted bit: for count 9 the second byte keeps just
    // its top bit (mask 0x80).
    if (count % 8) dst[outBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - count % 8));
}

// Nibbles [start, start + count) of `src` (high nibble first) into `dst` from nibble 0.
void extractNibbles(const uint8_t* src, int64_t start, int64_t count, int64_t srcBytes, uint8_t* dst) {
    int64_t outBytes = (count + 1) / 2;
    int64_t base = start / 2;
    bool odd = start % 2;
    for (int64_t k = 0; k < outBytes; ++k) {
        int64_t i = base + k;
        unsigned v = i < srcBytes ? src[i] : 0u;
        // An odd start moves each low nibble up and fills in the high nibble of the following
        // byte.
        if (odd) v = ((v << 4) & 0xF0) | (i + 1 < srcBytes ? src[i + 1] >> 4 : 0u);
        dst[k] = static_cast<uint8_t>(v);
    }
    // With an odd count the last low nibble is not part of the cut and is cleared.
    if (count % 2) dst[outBytes - 1] &= 0xF0;
}

} // namespace

extern "C" {

int32_t GetPaletteNum(const BITMAPINFO* dib) {
    return dib ? paletteCount(hdr(dib)) : 0;
}

// Pixels begin after the header's stated length and 4 bytes per palette entry. The result is
// writable even for a const DIB, so the caller must know whether it may change the block.
uint8_t* GetBitPointer(const BITMAPINFO* dib) {
    if (!dib) return nullptr;
    return const_cast<uint8_t*>(bytes(dib)) + hdr(dib).biSize +
           4 * static_cast<int64_t>(paletteCount(hdr(dib)));
}

// Returns -1 for null, a negative width, an unsupported depth or a row too long for 32 bits. Other
// functions here use that as their validity test.
int32_t GetImageWidthByte(const BITMAPINFO* dib) {
    if (!dib) return -1;
    int64_t r = rowSize(hdr(dib).biWidth, hdr(dib).biBitCount);
    return r > INT32_MAX ? -1 : static_cast<int32_t>(r);
}

// Row y counts from the top of the picture, whatever the storage order. In a bottom-up DIB of
// height 3, y = 0 is memory row 2. The caller must keep y within the height; the pixel functions
// do so through pointInside.
uint8_t* GetLinePointer(const BITMAPINFO* dib, int32_t y) {
    int32_t row = GetImageWidthByte(dib);
    if (row < 0) return nullptr;
    int64_t h = absHeight(hdr(dib));
    int64_t memoryRow = hdr(dib).biHeight < 0 ? y : h - 1 - y;
    return GetBitPointer(dib) + memoryRow * row;
}

// Computed from the sides alone; biSizeImage is not consulted.
int64_t GetImageSize(const BITMAPINFO* dib) {
    int32_t row = GetImageWidthByte(dib);
    if (row < 0) return -1;
    return row * absHeight(hdr(dib));
}

int64_t GetBITMAPINFOSize(const BITMAPINFO* dib) {
    int64_t image = GetImageSize(dib);
    if (image < 0) return -1;
    // A nonzero biSizeImage takes precedence over the computed size; zero means it was not filled
    // in.
    if (hdr(dib).biSizeImage != 0) image = hdr(dib).biSizeImage;
    return hdr(dib).biSize + 4 * static_cast<int64_t>(paletteCount(hdr(dib))) + image;
}

BITMAPINFO* CutBITMAPINFO(const BITMAPINFO* dib, const RECT* rect) {
    return CutBITMAPINFO_SpecifyOrigin(dib, rect, GR_CUT_PICTURE);
}

// Copies a rectangle, right and bottom exclusive, into a new DIB of the same depth, palette and
// row order. The origin decides whether top and bottom are counted from the first or the last
// memory row.
BITMAPINFO* CutBITMAPINFO_SpecifyOrigin(const BITMAPINFO* dib, const RECT* rect, int32_t origin) {
    if (!dib || !rect) return nullptr;
    const BITMAPINFOHEADER& h = hdr(dib);
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
    if (!sidesInRange(h)) return nullptr;
    const int64_t height = absHeight(h);
    // The rectangle must lie inside the picture and hold at least one pixel.
    if (rect->left < 0 || rect->top < 0 || rect->right > h.biWidth || rect->bottom > height ||
        rect->right <= rect->left || rect->bottom <= rect->top)
        return nullptr;
    const int64_t width = rect->right - rect->left;
    const int64_t rows = rect->bottom - rect->top;
    const int64_t srcRow = rowSize(h.biWidth, bits);
    const int64_t dstRow = rowSize(width, bits);

    int64_t firstRow;
    // Counting from the last memory row: with height 100, top 10 and bottom 30, the cut covers
    // memory rows 70 to 89, and picture row 10 is row 89.
    if (origin == GR_CUT_MIRRORED || (origin == GR_CUT_PICTURE && h.biHeight > 0))
        firstRow = height - rect->bottom;
    else
        firstRow = rect->top;

    BITMAPINFOHEADER nh = h;
    nh.biWidth = static_cast<LONG>(width);
    // Keeping the sign lets the loop below copy rows in memory order without reversing them.
    nh.biHeight = static_cast<LONG>(h.biHeight < 0 ? -rows : rows);
    nh.biSizeImage = static_cast<DWORD>(dstRow * rows);
    const int64_t palette = paletteBytes(h);
    BITMAPINFO* out = newBlock(nh, palette, dstRow * rows);
    if (!out) return nullptr;
    std::memcpy(bytes(out) + kHeaderSize, paletteOf(dib), static_cast<size_t>(palette));

    const uint8_t* src = GetBitPointer(dib);
    uint8_t* dst = bytes(out) + kHeaderSize + palette;
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* s = src + (firstRow + r) * srcRow;
        uint8_t* d = dst + r * dstRow;
        switch (bits) {
        case 1:
            // The limit counts bytes that hold pixels, so row padding is not drawn into the cut.
            extractBits(s, rect->left, width, (h.biWidth + 7) / 8, d);
            break;
        case 4:
            extractNibbles(s, rect->left, width, (h.biWidth + 1) / 2, d);
            break;
        // The remaining depths, 8, 24 and 32, have whole bytes per pixel and need no shifting.
        default: {
            int64_t bpp = bits / 8;
            std::memcpy(d, s + rect->left * bpp, static_cast<size_t>(width * bpp));
        }
        }
    }
    return out;
}

// Pastes raw rows at (x, y) of the destination and returns 1, or returns 0 before writing if an
// argument is refused. The source must fit entirely; nothing is clipped. Both buffers share one
// bit count and one row order.
int32_t PasteBits(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceRowSize,
                  int32_t bitCount, uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                  int32_t destinationRowSize, int32_t x, int32_t y, int32_t bottomUp) {
    if (!source || !destination) return 0;
    // The sums are widened to 64 bits so that a large offset cannot wrap round and pass.
    if (x < 0 || y < 0 || sourceWidth < 0 || sourceHeight < 0 ||
        static_cast<int64_t>(x) + sourceWidth > destinationWidth ||
        static_cast<int64_t>(y) + sourceHeight > destinationHeight)
        return 0;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return 0;
    // With no columns the last-byte calculation below would have no pixel to refer to.
    if (sourceWidth == 0) return 1;
    for (int32_t i = 0; i < sourceHeight; ++i) {
        // For bottom-up buffers both indices count from the end. A source of height 2 pasted at y
        // = 3 into height 10 sends source row 1 to row 6, then row 0 to row 5.
        const int64_t srow = bottomUp ? sourceHeight - 1 - i : i;
        const int64_t drow = bottomUp ? destinationHeight - 1 - (y + i) : y + i;
        const uint8_t* s = source + srow * sourceRowSize;
        uint8_t* d = destination + drow * destinationRowSize;
        if (bitCount >= 8) {
            const int bpp = bitCount / 8;
            std::memcpy(d + static_cast<int64_t>(x) * bpp, s, static_cast<size_t>(sourceWidth) * bpp);
            continue;
        }
        // Sub-byte pixels: shift the source row to the destination's phase and merge under a mask.
        const int64_t ppb = 8 / bitCount; // pixels per byte
        // The pixel offset inside the first byte, in bits: x = 5 gives 5 for 1-bit pixels and 4
        // for 4-bit pixels.
        const int shift = static_cast<int>(x % ppb) * bitCount;
        const int64_t srcBytes = (static_cast<int64_t>(sourceWidth) * bitCount + 7) / 8;
        const int64_t firstByte = x / ppb;
        const int64_t lastByte = (static_cast<int64_t>(x) + sourceWidth - 1) / ppb;
        for (int64_t j = firstByte; j <= lastByte; ++j) {
            const int64_t k = j - firstByte;
            // The upper part of byte j comes from the end of the previous source byte, the rest
            // from the current one. Past the source's end zeros are used, and the mask keeps them
            // out.
            unsigned v = (k < srcBytes ? s[k] : 0u) >> shift;
            if (shift && k > 0 && k - 1 < srcBytes)
                v |= (static_cast<unsigned>(s[k - 1]) << (8 - shift)) & 0xFF;
            // Mask of the pasted pixels inside destination byte j.
            const int64_t from = std::max<int64_t>(x, j * ppb) - j * ppb;
            const int64_t to =
                std::min<int64_t>(static_cast<int64_t>(x) + sourceWidth - 1, j * ppb + ppb - 1) - j * ppb;
            // One group of bits per pasted pixel. For 1-bit pixels with x = 5 and width 6, byte 0
            // gets mask 0x07 and byte 1 gets 0xE0.
            unsigned mask = 0;
            for (int64_t p = from; p <= to; ++p)
                mask |= ((1u << bitCount) - 1) << (8 - bitCount * (p + 1));
            // Pixels outside the mask keep their old value, so neighbours sharing the first or
            // last byte survive.
            d[j] = static_cast<uint8_t>((d[j] & ~mask) | (v & mask));
        }
    }
    return 1;
}

// Pixel values are copied as they are and palettes are not compared, so indexed images look right
// just when both palettes agree.
int32_t PasteBITMAPINFO(const BITMAPINFO* source, BITMAPINFO* destination, int32_t x, int32_t y) {
    if (!source || !destination) return 0;
    const BITMAPINFOHEADER& s = hdr(source);
    const BITMAPINFOHEADER& d = hdr(destination);
    if (s.biBitCount != d.biBitCount) return 0;
    // PasteBits takes a single row order for both buffers, so the height signs must match; a zero
    // height has no order.
    if (s.biHeight == 0 || d.biHeight == 0 || (s.biHeight > 0) != (d.biHeight > 0)) return 0;
    int32_t srow = GetImageWidthByte(source), drow = GetImageWidthByte(destination);
    if (srow < 0 || drow < 0) return 0;
    return PasteBits(GetBitPointer(source), s.biWidth, static_cast<int32_t>(absHeight(s)), srow, s.biBitCount,
                     GetBitPointer(destination), d.biWidth, static_cast<int32_t>(absHeight(d)), drow, x, y,
                     s.biHeight > 0);
}

// Makes a 1-bit DIB whose pixels are all zero, so it shows palette0 throughout. A negative height
// gives top-down rows.
BITMAPINFO* CreatePlaneBinaryDIB(int32_t width, int32_t height, uint32_t palette0, uint32_t palette1) {
    if (width < 0 || width > GR_DIB_MAX_SIDE || height < -GR_DIB_MAX_SIDE || height > GR_DIB_MAX_SIDE)
        return nullptr;
    BITMAPINFOHEADER h = binaryHeader(width, height);
    // The 8 bytes hold the two palette entries of 4 bytes each.
    BITMAPINFO* out = newBlock(h, 8, h.biSizeImage);
    if (!out) return nullptr;
    setPaletteEntry(out, 0, palette0);
    setPaletteEntry(out, 1, palette1);
    return out;
}

// Builds a bottom-up binary DIB from rows given top row first, with any row spacing up to the
// padded DIB row. Clear bits are white and set bits black.
BITMAPINFO* CreateBinaryDIB_AnyBoundary(const uint8_t* rows, int32_t width, int32_t height,
                                        int32_t sourceRowSize) {
    const int64_t dstRow = rowSize(width, 1);
    // A longer source row would run over into the next destination row; a shorter one leaves zeros
    // behind it.
    if (dstRow < 0 || sourceRowSize < 0 || sourceRowSize > dstRow) return nullptr;
    BITMAPINFO* out = CreatePlaneBinaryDIB(width, height, 0x00FFFFFFu, 0x00000000u);
    if (!out) return nullptr;
    if (height > 0) {
        if (!rows) {
            GR_FREE(out);
            return nullptr;
        }
        uint8_t* dst = GetBitPointer(out);
        // The first input row goes to the last memory row, as a positive height requires.
        for (int64_t r = 0; r < height; ++r)
            std::memcpy(dst + (height - 1 - r) * dstRow, rows + r * sourceRowSize,
                        static_cast<size_t>(sourceRowSize));
    }
    return out;
}

// For input rows already padded to 4 bytes. A negative width gives a row size of -1, which the
// called function refuses.
BITMAPINFO* CreateBinaryDIB(const uint8_t* rows, int32_t width, int32_t height) {
    return CreateBinaryDIB_AnyBoundary(rows, width, height, static_cast<int32_t>(rowSize(width, 1)));
}

// Returns pixel rows without header or palette, in the requested order whatever the order of the
// source. Rows keep their 4-byte padding, and the caller frees the buffer.
uint8_t* CloneDIBBuffer(const BITMAPINFO* dib, int32_t topDown) {
    int32_t row = GetImageWidthByte(dib);
    if (row < 0 || !sidesInRange(hdr(dib))) return nullptr;
    const int64_t h = absHeight(hdr(dib));
    auto* out = static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(row * h)));
    if (!out) return nullptr;
    for (int64_t y = 0; y < h; ++y) {
        int64_t at = topDown ? y : h - 1 - y;
        std::memcpy(out + at * row, GetLinePointer(dib, static_cast<int32_t>(y)), static_cast<size_t>(row));
    }
    return out;
}

// Reverses memory rows without looking at the height sign: bottom-up input comes out top-down and
// the reverse. CloneDIBBuffer, in contrast, yields a chosen order.
uint8_t* SwapOrder(const BITMAPINFO* dib) {
    int32_t row = GetImageWidthByte(dib);
    if (row < 0 || !sidesInRange(hdr(dib))) return nullptr;
    const int64_t h = absHeight(hdr(dib));
    auto* out = static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(row * h)));
    if (!out) return nullptr;
    const uint8_t* src = GetBitPointer(dib);
    for (int64_t y = 0; y < h; ++y)
        std::memcpy(out + y * row, src + (h - 1 - y) * row, static_cast<size_t>(row));
    return out;
}

BITMAPINFO* ConvertToFullColorImage(const BITMAPINFO* dib) {
    if (!dib) return nullptr;
    const BITMAPINFOHEADER& h = hdr(dib);
    const int bits = h.biBitCount;
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || !sidesInRange(h)) return nullptr;
    BITMAPINFOHEADER nh{};
    // The first 32 bytes reach up to the resolution fields; the two colour counts that follow are
    // set to zero.
    std::memcpy(&nh, &h, 32);
    nh.biBitCount = 24;
    nh.biSizeImage = 0;
    // With a palette count of zero GetBitPointer places the pixels right after the header,
    // matching the block allocated without a palette.
    nh.biClrUsed = 0;
    nh.biClrImportant = 0;
    const int64_t height = absHeight(h);
    const int64_t dstRow = rowSize(h.biWidth, 24);
    BITMAPINFO* out = newBlock(nh, 0, dstRow * height);
    if (!out) return nullptr;
    const uint8_t* src = GetBitPointer(dib);
    uint8_t* dst = GetBitPointer(out);
    // Same depth, so the rows are copied whole; a colour table in the source is dropped.
    if (bits == 24) {
        std::memcpy(dst, src, static_cast<size_t>(dstRow * height));
        return out;
    }
    const int64_t srcRow = rowSize(h.biWidth, bits);
    const uint8_t* pal = paletteOf(dib);
    const int32_t palCount = paletteCount(h);
    for (int64_t r = 0; r < height; ++r) {
        const uint8_t* s = src + r * srcRow;
        uint8_t* d = dst + r * dstRow;
        for (int64_t x = 0; x < h.biWidth; ++x) {
            unsigned idx;
            if (bits == 1)
                idx = (s[x / 8] >> (7 - x % 8)) & 1;
            else if (bits == 4)
                idx = (x % 2 == 0) ? s[x / 2] >> 4 : s[x / 2] & 0x0F;
            else
                idx = s[x];
            // Takes the three colour bytes of the 4-byte entry. An index beyond the palette is
            // skipped and the pixel stays black.
            if (static_cast<int32_t>(idx) < palCount) std::memcpy(d + 3 * x, pal + 4 * idx, 3);
        }
    }
    return out;
}

void FreeBITMAPINFOUtilBuffer(void* block) {
    GR_FREE(block);
}

// Returns the stored value: an index up to 8 bits, otherwise the pixel bytes. Zero also stands for
// a point outside, so the result alone cannot tell the two apart.
uint32_t GetPixelValue(const BITMAPINFO* dib, int32_t x, int32_t y) {
    if (!dib || !pointInside(dib, x, y)) return 0;
    const uint8_t* row = GetLinePointer(dib, y);
    if (!row) return 0;
    switch (hdr(dib).biBitCount) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    case 8:
        return row[x];
    case 24: {
        const uint8_t* p = row + 3 * x;
        // The first byte goes to the top and the lowest byte stays empty: bytes 10, 20, 30 hex
        // give 0x10203000. SetPixelValue unpacks the same layout, while GetPixelColor uses
        // another.
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8;
    }
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    default:
        return 0;
    }
}

// Returns a colour with the first stored byte lowest, looking up the palette for indexed depths.
// Bytes 10, 20, 30 hex in a 24-bit pixel give 0x00302010.
uint32_t GetPixelColor(const BITMAPINFO* dib, int32_t x, int32_t y) {
    if (!dib || !pointInside(dib, x, y)) return 0;
    const int bits = hdr(dib).biBitCount;
    if (bits == 1 || bits == 4 || bits == 8) {
        uint32_t idx = GetPixelValue(dib, x, y);
        // A short palette may not cover each index the pixels can hold; such an index yields 0.
        if (static_cast<int32_t>(idx) >= paletteCount(hdr(dib))) return 0;
        uint32_t v;
        std::memcpy(&v, paletteOf(dib) + 4 * idx, 4);
        return v;
    }
    const uint8_t* row = GetLinePointer(dib, y);
    if (bits == 24) {
        const uint8_t* p = row + 3 * x;
        return p[0] | p[1] << 8 | p[2] << 16;
    }
    if (bits == 32) {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        // Drops the fourth byte, which is not part of the colour.
        return v & 0x00FFFFFFu;
    }
    return 0;
}

// Finds the entry for a three-byte colour in palette byte order. An exact match is returned first,
// otherwise the nearest. The 255 for missing input or palette can also be a real index in a
// 256-entry palette.
int32_t GetPaletteIndex(const BITMAPINFO* dib, const uint8_t* color) {
    if (!dib || !color) return 255;
    const int32_t n = paletteCount(hdr(dib));
    if (n == 0) return 255;
    const uint8_t* pal = paletteOf(dib);
    for (int32_t i = 0; i < n; ++i)
        if (pal[4 * i] == color[0] && pal[4 * i + 1] == color[1] && pal[4 * i + 2] == color[2]) return i;
    int32_t best = 0;
    int bestDiff = INT32_MAX;
    for (int32_t i = 0; i < n; ++i) {
        // Distance is the sum of the three channel differences, at most 3 * 255 = 765.
        int diff = std::abs(pal[4 * i] - color[0]) + std::abs(pal[4 * i + 1] - color[1]) +
                   std::abs(pal[4 * i + 2] - color[2]);
        // The strict comparison lets the lowest index win a tie.
        if (diff < bestDiff) {
            bestDiff = diff;
            best = i;
        }
    }
    return best;
}

// Writes a raw value in the layout GetPixelValue returns; points outside are ignored. One-bit
// pixels take any nonzero value as set, and 4-bit ones use the low nibble.
void SetPixelValue(BITMAPINFO* dib, int32_t x, int32_t y, uint32_t value) {
    if (!dib || !pointInside(dib, x, y)) return;
    uint8_t* row = GetLinePointer(dib, y);
    if (!row) return;
    switch (hdr(dib).biBitCount) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        if (value)
            row[x / 8] |= bit;
        else
            row[x / 8] &= static_cast<uint8_t>(~bit);
        break;
    }
    case 4: {
        uint8_t& b = row[x / 2];
        if (x % 2 == 0)
            b = static_cast<uint8_t>((b & 0x0F) | ((value & 0x0F) << 4));
        else
            b = static_cast<uint8_t>((b & 0xF0) | (value & 0x0F));
        break;
    }
    case 8:
        row[x] = static_cast<uint8_t>(value);
        break;
    case 24:
        row[3 * x] = static_cast<uint8_t>(value >> 24);
        row[3 * x + 1] = static_cast<uint8_t>(value >> 16);
        row[3 * x + 2] = static_cast<uint8_t>(value >> 8);
        break;
    case 32:
        std::memcpy(row + 4 * x, &value, 4);
        break;
    default:
        break;
    }
}

// Writes a three-byte colour. Indexed images get the nearest existing palette entry; the palette
// itself is not changed.
void SetPixelColor(BITMAPINFO* dib, int32_t x, int32_t y, const uint8_t* color) {
    if (!dib || !color || !pointInside(dib, x, y)) return;
    const int bits = hdr(dib).biBitCount;
    if (bits == 1 || bits == 4 || bits == 8) {
        int32_t idx = GetPaletteIndex(dib, color);
        // A 1-bit pixel can store 0 or 1, so any index other than 0 becomes a set bit.
        SetPixelValue(dib, x, y, bits == 1 ? (idx != 0) : static_cast<uint32_t>(idx));
        return;
    }
    uint8_t* row = GetLinePointer(dib, y);
    if (bits == 24) {
        std::memcpy(row + 3 * x, color, 3);
    } else if (bits == 32) {
        std::memcpy(row + 4 * x, color, 3);
        row[4 * x + 3] = 0;
    }
}

} // extern "C"
