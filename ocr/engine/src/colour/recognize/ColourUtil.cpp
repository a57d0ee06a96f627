/*
 * Works on packed bitmaps, in which header, palette and pixels form one block, and on the images
 * and groups that recognition derives from them. The size helpers build on each other: palette
 * length and padded row width give the pixel offset and block size that copying, flipping and
 * inverting depend on. The cut-outs and the text image allocate new pixels and hand them to the
 * caller. Row order is the recurring concern: a positive biHeight normally means bottom row first,
 * yet several results here are stored top row first. The progress functions share one helper that
 * turns the caller's answer into a stop flag.
 */
#include "colour/recognize/ColourUtil.h"

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {

// A negative height passes, since it marks an image stored top row first; just zero is refused.
int isValidDIB(const BITMAPINFOHEADER* h) {
    return h && h->biSize >= 40 && h->biCompression == 0 && h->biHeight != 0 && h->biWidth > 0;
}

int getPaletteNum(const BITMAPINFOHEADER* dib) {
    if (!dib) return 0;
    switch (dib->biBitCount) {
    case 1:
    case 4:
    case 8:
        // A biClrUsed of 0 means the full palette for the depth, so an 8-bit image then has 256
        // entries.
        return dib->biClrUsed ? int(dib->biClrUsed) : 1 << dib->biBitCount;
    default:
        return 0;
    }
}

// Rounds the row up to whole bytes and then to a multiple of 4: a 1-bit row of 35 pixels takes 5
// bytes and is stored in 8. Other depths give 0, which also makes the buffer size 0.
int getWidthByte(const BITMAPINFOHEADER* dib) {
    if (!dib) return 0;
    const long long w = dib->biWidth;
    long long bytes;
    switch (dib->biBitCount) {
    case 1:
        bytes = (w + 7) / 8;
        break;
    case 4:
        bytes = (w + 1) / 2;
        break;
    case 8:
        bytes = w;
        break;
    case 24:
        bytes = 3 * w;
        break;
    default:
        return 0;
    }
    return int((bytes + 3) & ~3LL);
}

uint32_t getBitBufferSize(const BITMAPINFOHEADER* dib) {
    if (!dib) return 0;
    return uint32_t(getWidthByte(dib)) * uint32_t(std::abs(dib->biHeight));
}

uint8_t* getBitBuffer(BITMAPINFOHEADER* dib) {
    if (!dib) return nullptr;
    // The palette is taken to follow a 40-byte header directly, at 4 bytes an entry.
    return reinterpret_cast<uint8_t*>(dib) + 40 + 4 * size_t(getPaletteNum(dib));
}

// Moves the rows but leaves biHeight as it is; a caller that changes the meaning of the order must
// account for the sign itself.
int swapUpsideDown(BITMAPINFOHEADER* dib) {
    if (!dib) return 0;
    const size_t rowBytes = size_t(getWidthByte(dib));
    const int h = std::abs(dib->biHeight);
    auto* scratch = static_cast<uint8_t*>(GR_MALLOC(rowBytes ? rowBytes : 1));
    if (!scratch) return 0;
    uint8_t* bits = getBitBuffer(dib);
    // The two indices meet in the middle, so the centre row of an odd height stays in place.
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        std::memcpy(scratch, bits + top * rowBytes, rowBytes);
        std::memcpy(bits + top * rowBytes, bits + bottom * rowBytes, rowBytes);
        std::memcpy(bits + bottom * rowBytes, scratch, rowBytes);
    }
    GR_FREE(scratch);
    return 1;
}

void reverseBits(BITMAPINFOHEADER* dib) {
    if (!dib || dib->biBitCount != 1 || getPaletteNum(dib) != 2) return;
    const size_t rowBytes = size_t(getWidthByte(dib));
    const int w = dib->biWidth, h = std::abs(dib->biHeight);
    const size_t used = size_t(w + 7) / 8;
    // Keeps the pixel bits of the last used byte. A width of 10 gives a shift of 6 and the mask
    // 0xC0; a width of 16 gives a shift of 0 and keeps the whole byte.
    const uint8_t lastMask = uint8_t(0xFF << ((8 - w % 8) % 8));
    uint8_t* bits = getBitBuffer(dib);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bits + size_t(y) * rowBytes;
        for (size_t i = 0; i < used; ++i)
            row[i] = uint8_t(~row[i]);
        // The inversion has just set the unused bits, so they are cleared again. Padding bytes
        // after the used ones are not touched.
        row[used - 1] &= lastMask;
    }
    auto* palette = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(dib) + 40);
    std::swap(palette[0], palette[1]);
}

BITMAPINFOHEADER* copyDIB(const BITMAPINFOHEADER* dib) {
    if (!dib) return nullptr;
    const size_t n = 40 + 4 * size_t(getPaletteNum(dib)) + size_t(getBitBufferSize(dib));
    auto* copy = static_cast<BITMAPINFOHEADER*>(GR_MALLOC(n));
    if (copy) std::memcpy(copy, dib, n);
    return copy;
}

void freeDIB(BITMAPINFOHEADER* dib) {
    if (dib) GR_FREE(dib);
}

int CutOutBinImgInSelectionArea(const uint8_t* bits, int width, int height, uint8_t** out, int* outWidth,
                                int* outHeight, int x1, int y1, int x2, int y2, int marginV, int marginLeft,
                                int marginRight) {
    *out = nullptr;
    // Adding 7 and clearing the low three bits rounds up to a multiple of 8: x1 = 10, x2 = 20 and
    // margins of 2 give 15 pixels, stored as 16. The extra columns lie on the right, the extra
    // rows at the bottom.
    const int ow = (x2 - x1 + 1 + marginLeft + marginRight + 7) & ~7;
    const int oh = (y2 - y1 + 1 + 2 * marginV + 7) & ~7;
    auto* image = static_cast<uint8_t*>(GR_CALLOC(size_t(ow / 8) * size_t(oh), 1));
    if (!image) return 1;
    const size_t in = size_t(width + 7) / 8, os = size_t(ow / 8);
    // The loops visit just the part of the selection inside the source. Target positions are still
    // counted from x1 and y1, so a selection reaching past the edge keeps its offset and the
    // outside part stays clear.
    for (int y = std::max(y1, 0); y <= y2 && y < height; ++y)
        for (int x = std::max(x1, 0); x <= x2 && x < width; ++x) {
            // The leftmost pixel is the highest bit of its byte.
            if (!(bits[size_t(y) * in + (x >> 3)] & (0x80 >> (x & 7)))) continue;
            const int X = x - x1 + marginLeft, Y = y - y1 + marginV;
            image[size_t(Y) * os + (X >> 3)] |= uint8_t(0x80 >> (X & 7));
        }
    *out = image;
    *outWidth = ow;
    *outHeight = oh;
    return 0;
}

int CutOutColorImgInSelectionArea2(const BITMAPINFOHEADER* header, const uint8_t* bits,
                                   BITMAPINFOHEADER** outHeader, uint8_t** outBits, int x1, int y1, int x2,
                                   int y2, int marginV, int marginLeft, int marginRight, int topFirst) {
    *outHeader = nullptr;
    *outBits = nullptr;
    const int64_t srcW = header->biWidth, srcH = std::abs(int64_t(header->biHeight));
    // Four zeros ask for the whole image, so a selection of the single pixel at 0, 0 cannot be
    // expressed. Margins are ignored in this case.
    const bool whole = x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0;
    const int64_t w = whole ? srcW : int64_t(x2) - x1 + 1 + marginLeft + marginRight;
    const int64_t h = whole ? srcH : int64_t(y2) - y1 + 1 + 2 * int64_t(marginV);
    // An empty selection returns the same 1 as a failed allocation.
    if (w <= 0 || h <= 0) return 1;
    const int64_t row = (3 * w + 3) / 4 * 4, srcRow = (3 * srcW + 3) / 4 * 4;
    // Header and pixels share one block and *outBits points into it, so freeing *outHeader
    // releases both.
    auto* block = static_cast<uint8_t*>(GR_MALLOC(size_t(sizeof(BITMAPINFOHEADER) + row * h)));
    if (!block) return 1;
    auto* out = reinterpret_cast<BITMAPINFOHEADER*>(block);
    *out = *header;
    out->biWidth = int32_t(w);
    out->biHeight = header->biHeight < 0 ? -int32_t(h) : int32_t(h);
    out->biSizeImage = uint32_t(row * h);
    uint8_t* pixels = block + sizeof(BITMAPINFOHEADER);
    std::memset(pixels, 255, size_t(row * h));
    const int sx = whole ? 0 : x1, sy = whole ? 0 : y1;
    const int ox = whole ? 0 : marginLeft, oy = whole ? 0 : marginV;
    const int ex = whole ? int(srcW) - 1 : x2, ey = whole ? int(srcH) - 1 : y2;
    // The low 16 bits alone decide.
    const bool stored = (topFirst & 0xFFFF) != 0;
    for (int y = std::max(sy, 0); y <= ey && y < srcH; ++y) {
        // Picks the source row for picture row y: with 100 rows stored bottom first, row 0 is read
        // from stored row 99. The target row follows y, so the output is written top row first
        // whatever the sign of its biHeight.
        const int64_t from = stored ? y : srcH - 1 - y;
        const int64_t to = y - sy + oy;
        // A negative margin can move pixels outside the new image; this test and the one on tx
        // drop them.
        if (to < 0 || to >= h) continue;
        for (int x = std::max(sx, 0); x <= ex && x < srcW; ++x) {
            const int64_t tx = x - sx + ox;
            if (tx < 0 || tx >= w) continue;
            std::memcpy(pixels + to * row + 3 * tx, bits + from * srcRow + 3 * x, 3);
        }
    }
    *outHeader = out;
    *outBits = pixels;
    return 0;
}

int MakeGroup(const uint8_t* const* rows, int count, ITEM_GROUP** groups, int* groupCount) {
    *groups = nullptr;
    *groupCount = 0;
    const size_t rowBytes = size_t(std::max(count, 0) + 7) / 8;
    // At least one element is requested, so a count of 0 succeeds with an empty list that still
    // goes to FreeGroup.
    auto* grouped = static_cast<uint8_t*>(GR_CALLOC(size_t(std::max(count, 1)), 1));
    auto* unionRow = static_cast<uint8_t*>(GR_CALLOC(rowBytes ? rowBytes : 1, 1));
    auto* list = static_cast<ITEM_GROUP*>(GR_CALLOC(size_t(std::max(count, 1)), sizeof(ITEM_GROUP)));
    // *groupCount is raised after a group's members are stored, so it tells FreeGroup exactly how
    // many groups are complete.
    auto fail = [&] {
        if (grouped) GR_FREE(grouped);
        if (unionRow) GR_FREE(unionRow);
        if (list) FreeGroup(list, *groupCount);
        *groups = nullptr;
        *groupCount = 0;
        return 1;
    };
    if (!grouped || !unionRow || !list) return fail();
    int n = 0;
    for (int start = 0; start < count; ++start) {
        if (grouped[start]) continue;
        std::vector<int32_t> members{start};
        grouped[start] = 1;
        std::memcpy(unionRow, rows[start], rowBytes);
        // Repeats until a pass adds nothing, because each new member widens unionRow and may
        // connect an item passed over before. With item 0 holding bit 0, item 1 bit 1 and item 2
        // both, the first pass adds 2 and the second adds 1. An item whose row is empty stays
        // alone.
        for (bool added = true; added;) {
            added = false;
            for (int k = 0; k < count; ++k) {
                if (grouped[k]) continue;
                bool shares = false;
                for (size_t b = 0; b < rowBytes && !shares; ++b)
                    shares = (rows[k][b] & unionRow[b]) != 0;
                if (!shares) continue;
                for (size_t b = 0; b < rowBytes; ++b)
                    unionRow[b] |= rows[k][b];
                grouped[k] = 1;
                members.push_back(k);
                added = true;
            }
        }
        // Members were collected in joining order, 0, 2, 1 in that example.
        std::sort(members.begin(), members.end());
        auto* m = static_cast<int32_t*>(GR_MALLOC(members.size() * sizeof(int32_t)));
        if (!m) return fail();
        std::copy(members.begin(), members.end(), m);
        list[n].members = m;
        list[n].count = int32_t(members.size());
        *groupCount = ++n;
    }
    GR_FREE(grouped);
    GR_FREE(unionRow);
    *groups = list;
    return 0;
}

void FreeGroup(ITEM_GROUP* groups, int groupCount) {
    if (!groups) return;
    for (int i = 0; i < groupCount; ++i)
        if (groups[i].members) GR_FREE(groups[i].members);
    GR_FREE(groups);
}
}

extern "C" BITMAPINFOHEADER* extractRecogImage(const BITMAPINFOHEADER* bitmap, int factor) {
    if (!bitmap) return nullptr;
    BITMAPINFOHEADER* image = nullptr;
    if (factor < 2) {
        image = copyDIB(bitmap);
    } else {
        BITMAPINFO* reduced = ReduceBITMAPINFO(reinterpret_cast<const BITMAPINFO*>(bitmap), factor, 0);
        if (!reduced) return nullptr;
        // Copied so that both branches yield a block for freeDIB, while the reduced bitmap goes
        // back through its own release function.
        image = copyDIB(&reduced->bmiHeader);
        FreeBITMAPINFOUtilBuffer(reduced);
    }
    if (!image) return nullptr;
    if (image->biHeight < 0) {
        image->biHeight = -image->biHeight; // rows already come top first
    } else if (!swapUpsideDown(image)) {
        freeDIB(image);
        return nullptr;
    }
    return image;
}

namespace {

// Translates the answer: the function returns 0 to stop, and this returns 1 for it. The record
// lives on the stack, so its address is good just for the duration of the call.
int report(VUMOOCR_PROGRESS progress, int32_t kind, void* chars, int32_t count, tagCellColor* cell) {
    if (!progress) return 0;
    VUMOOCR_PROCESS_INFO info{};
    info.kind = kind;
    info.chars = chars;
    info.count = count;
    info.cell = cell;
    return progress(&info) == 0 ? 1 : 0;
}

} // namespace

extern "C" {

int callbackTableFigure(VUMOOCR_PROGRESS progress, tagCellColor* cell) {
    return report(progress, 1, nullptr, 0, cell);
}

int callbackTextBlock(VUMOOCR_PROGRESS progress, tagCellColor* cell) {
    return report(progress, 2, nullptr, 0, cell);
}

int callbackText(VUMOOCR_PROGRESS progress, void* data, int count) {
    // Data and count are passed on together or not at all, so the function does not see a pointer
    // with a count of 0 or a count without a pointer.
    const bool given = data && count > 0;
    return report(progress, 0, given ? data : nullptr, given ? count : 0, nullptr);
}

uint8_t* areaTextImage(const BITMAPINFO* dib, int resolution, const VUMOOCR_AREA* a, VUMOOCR_IMAGE* image,
                       int32_t* factor) {
    if (!dib || !a || !image || !factor || resolution <= 0 || a->right < a->left || a->bottom < a->top)
        return nullptr;
    // The area includes its right and bottom pixels while a RECT excludes them, hence the added 1.
    const RECT rect{a->left, a->top, a->right + 1, a->bottom + 1};
    BITMAPINFO* cut = CutBITMAPINFO(dib, &rect);
    if (!cut) return nullptr;
    TEXTIMG_PARA para{};
    unsigned w = 0, h = 0, size = 0;
    const int width = a->right - a->left + 1, height = a->bottom - a->top + 1;
    bool ok =
        vumo_ocr_ExtractTextPara(unsigned(resolution), width, unsigned(height), &para, &w, &h, &size) == 0;
    // The cut bitmap's pixels in their stored row order, as its header gives it.
    auto* bits = ok ? static_cast<uint8_t*>(GR_CALLOC(size, 1)) : nullptr;
    ok = bits && vumo_ocr_BitmapToTextImg(&cut->bmiHeader, GetBitPointer(cut), 0, bits, para) == 0;
    // Read now because the cut bitmap, with its header, is freed on the next line.
    const bool bottomUp = cut->bmiHeader.biHeight > 0;
    FreeBITMAPINFOUtilBuffer(cut);
    if (!ok) {
        GR_FREE(bits);
        return nullptr;
    }
    // The text image keeps the stored row order: a bottom-up bitmap's is turned top row first.
    const size_t rowBytes = size / h;
    std::vector<uint8_t> swap(rowBytes);
    // Swaps rows pairwise up to the middle: with 5 rows, 0 and 4 then 1 and 3, leaving 2.
    for (unsigned y = 0; bottomUp && y < h / 2; ++y) {
        uint8_t* top = bits + y * rowBytes;
        uint8_t* bottom = bits + (h - 1 - y) * rowBytes;
        std::memcpy(swap.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, swap.data(), rowBytes);
    }
    *factor = para.expand;
    *image = VUMOOCR_IMAGE{};
    image->resolution = uint16_t(para.expand * resolution);
    image->rowBytes = uint16_t(rowBytes);
    image->rows = uint16_t(h);
    image->bits = bits;
    // The area is inclusive, so an image of 640 by 480 gets 0, 0, 639, 479. The record's bits and
    // the return value are the same block, to be freed once.
    image->area = VUMOOCR_AREA{0, 0, uint16_t(w - 1), uint16_t(h - 1)};
    return bits;
}

} // extern "C"
