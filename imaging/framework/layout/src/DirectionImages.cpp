/*
 * Converts images into other forms: RGB to 8-bit grey, an in-memory Windows DIB, a BMP file, or a
 * pointer to a fixed window of the pixels. ConvertDIB and CreateBMPFile each build a 40-byte
 * header, an optional palette and bottom-up rows with the same little-endian and stride helpers;
 * the second puts a 14-byte file header in front. The debug routines write numbered tile images
 * and CSV records through debugPath. No state survives between calls except those files, and their
 * presence decides the next tile number.
 */
#include "qv/layout/DirectionImages.h"

#include "EngineLog.h"
#include "qv/bitmap/Profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Stores the low byte first whatever the host's byte order, as DIB and BMP headers require: 1078
// becomes 36 04 00 00 in hex. The vector must already reach past at + 3.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void put32(uint8_t* b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t(v >> (8 * i));
}

// 24-bit pixels carry their own colour, so they get 0 entries and no palette space.
int paletteEntries(int depth) {
    return depth == 1 ? 2 : depth == 8 ? 256 : 0;
}
// Rounds a row up to whole 32-bit words: 626 one-bit pixels give 657 / 32 = 20 words, so 80 bytes.
int64_t stride4(int64_t bits) {
    return (bits + 31) / 32 * 4;
}

// A debug path in the Windows form lands below the suite's log folder.
std::string debugPath(const std::string& windowsPath) {
    return qv::layout::engine::debugFilePath(windowsPath);
}

} // namespace

extern "C" {

// s and t must be different objects, since t is wiped before s is read. On success the caller owns
// t->pData, which comes from malloc. An empty source returns 0 with pData null; a failed
// allocation returns -1002.
int32_t ConvRGB2GrayN(const KELVAIMG* s, KELVAIMG* t) {
    std::memset(t, 0, sizeof *t);
    t->nDepth = 8;
    t->bBGR = s->bBGR;
    t->nWidth = s->nWidth;
    t->nHeight = s->nHeight;
    t->nXReso = s->nXReso;
    t->nYReso = s->nYReso;
    t->nStartX = s->nStartX;
    t->nStartY = s->nStartY;
    t->nEndX = s->nEndX;
    t->nEndY = s->nEndY;
    t->nImageSize = s->nImageSize;
    t->nLineBytes = (s->nWidth + 3) / 4 * 4;
    if (s->nWidth <= 0 || s->nHeight <= 0 || !s->pData) return 0;
    auto* out = static_cast<uint8_t*>(std::malloc(size_t(t->nLineBytes) * size_t(s->nHeight)));
    if (!out) {
        t->nLineBytes = 0;
        return -1002;
    }
    // The weights add up to 256, so the shift by 8 keeps the byte range: three times 255 gives
    // 65280 >> 8 = 255.
    auto grey = [](const uint8_t* p) { return uint8_t((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8); };
    // Without padding on either side the image is one run of pixels. Width 8 with 24-byte source
    // rows qualifies; width 5 does not, because its grey rows take 8 bytes.
    if (t->nLineBytes == s->nWidth && s->nLineBytes == 3 * s->nWidth) {
        const size_t n = size_t(s->nWidth) * size_t(s->nHeight);
        for (size_t i = 0; i < n; ++i)
            out[i] = grey(s->pData + 3 * i);
    } else {
        for (int y = 0; y < s->nHeight; ++y) {
            const uint8_t* in = s->pData + size_t(y) * size_t(s->nLineBytes);
            uint8_t* o = out + size_t(y) * size_t(t->nLineBytes);
            for (int x = 0; x < s->nWidth; ++x)
                o[x] = grey(in + 3 * x);
            std::memset(o + s->nWidth, 0, size_t(t->nLineBytes - s->nWidth));
        }
    }
    t->pData = out;
    return 0;
}

// Returns header, palette and pixels as one calloc block that the caller must release with free,
// or null for an unsupported depth, an empty image or a failed allocation.
void* ConvertDIB(const KELVAIMG* img) {
    const int depth = img->nDepth;
    if ((depth != 1 && depth != 8 && depth != 24) || img->nWidth <= 0 || img->nHeight <= 0 || !img->pData)
        return nullptr;
    const int64_t rb = stride4(int64_t(img->nWidth) * depth);
    const int pal = paletteEntries(depth);
    const size_t pixels = size_t(rb) * size_t(img->nHeight);
    const size_t total = 40 + size_t(pal) * 4 + pixels;
    auto* block = static_cast<uint8_t*>(std::calloc(total, 1));
    if (!block) return nullptr;
    // DIB headers hold pixels per metre: 300 dpi gives 3000000 / 254 = 11811.
    const uint32_t ppm = uint32_t(int64_t(img->nXReso) * 10000 / 254);
    put32(block, 40);
    put32(block + 4, uint32_t(img->nWidth));
    put32(block + 8, uint32_t(img->nHeight));
    block[12] = 1;
    block[14] = uint8_t(depth);
    put32(block + 20, uint32_t(pixels));
    put32(block + 24, ppm);
    put32(block + 28, uint32_t(int64_t(img->nYReso) * 10000 / 254));
    put32(block + 32, uint32_t(pal));
    uint8_t* p = block + 40;
    if (depth == 1) {
        const uint8_t white[4] = {255, 255, 255, 0};
        std::memcpy(p, white, 4); // black stays zero
    } else if (depth == 8) {
        // Index 0 is white and 255 black, the same polarity as the 1-bit palette above.
        for (int j = 0; j < 256; ++j)
            p[4 * j] = p[4 * j + 1] = p[4 * j + 2] = uint8_t(255 - j);
    }
    uint8_t* px = p + pal * 4;
    // The smaller of the two strides keeps the copy inside both buffers; bytes left over stay zero
    // from calloc.
    const size_t copy = size_t(std::min<int64_t>(rb, img->nLineBytes));
    for (int y = 0; y < img->nHeight; ++y) {
        // A positive header height means bottom-up rows, so source row 0 goes last.
        uint8_t* row = px + size_t(img->nHeight - 1 - y) * size_t(rb);
        std::memcpy(row, img->pData + size_t(y) * size_t(img->nLineBytes), copy);
        if (depth == 24)
            for (int x = 0; x < img->nWidth; ++x)
                std::swap(row[3 * x], row[3 * x + 2]);
    }
    return block;
}

// The result points into img's own pixels, so it lives only as long as they do. The window starts
// at row 1325 and is 80 rows high, so the image needs at least 1405 rows.
void select_area(const KELVAIMG* img, int64_t* width, int64_t* height, int64_t* rowbytes, uint8_t** first,
                 int32_t*) {
    qv::profile::settingsfile::GetPrivateProfileInt("AREA", "CUTAREA", 7, nullptr); // read, not used
    *width = 626;
    *height = 80;
    *rowbytes = img->nLineBytes;
    // One-bit rows can only be entered at a whole byte: 62 bytes are 496 pixels, against exactly
    // 500 at the other depths.
    const size_t across = img->nDepth == 1 ? 62 : size_t(500) * size_t(img->nDepth / 8);
    *first = img->pData + size_t(1325) * size_t(img->nLineBytes) + across;
}

int32_t CreateBMPFile(const char* path, const uint8_t* src, int32_t depth, int32_t width, int32_t height,
                      int32_t rowbytes, int32_t dpi) {
    if (depth != 1 && depth != 8 && depth != 24) {
        std::printf("Depth error.\n");
        return -2;
    }
    const int64_t rb = stride4(int64_t(width) * depth);
    const int pal = paletteEntries(depth);
    // The pixel offset is 62 for 1-bit, 1078 for 8-bit and 54 for 24-bit images.
    const size_t offset = 14 + 40 + size_t(pal) * 4;
    std::vector<uint8_t> file;
    try {
        file.assign(offset + size_t(rb) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        std::printf("malloc failed.\n");
        return -1;
    }
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, uint32_t(file.size()));
    put32(file, 10, uint32_t(offset));
    put32(file, 14, 40);
    put32(file, 18, uint32_t(width));
    put32(file, 22, uint32_t(height));
    put16(file, 26, 1);
    put16(file, 28, uint16_t(depth));
    put32(file, 34, uint32_t(size_t(rb) * size_t(height)));
    const uint32_t ppm = uint32_t(int64_t(dpi) * 3937 / 100);
    put32(file, 38, ppm);
    put32(file, 42, ppm);
    uint8_t* p = file.data() + 54;
    if (depth == 1) {
        p[0] = p[1] = p[2] = 255; // 0 white, 1 black
    } else if (depth == 8) {
        for (int j = 0; j < 256; ++j)
            p[4 * j] = p[4 * j + 1] = p[4 * j + 2] = uint8_t(j);
    }
    const size_t copy = size_t(std::min<int64_t>(rb, rowbytes));
    // A null src leaves the rows zero, so a file of the right size is still written.
    for (int y = 0; y < height && src; ++y)
        std::memcpy(file.data() + offset + size_t(height - 1 - y) * size_t(rb),
                    src + size_t(y) * size_t(rowbytes), copy);
    FILE* f = std::fopen(path, "w");
    if (!f) {
        std::printf("Create file failed.\n");
        return -3;
    }
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    return 0;
}

void outKELVAIMG(KELVAIMG img, const char* path) {
    CreateBMPFile(path, img.pData, img.nDepth, img.nWidth, img.nHeight, img.nLineBytes, img.nXReso);
}

int32_t SaveDbgImageList(const KELVAIMG* tiles, int32_t) {
    int n = 0;
    char name[64];
    // Only the _0 tile is tested, so the first n without one names the whole set: with sets 0 and
    // 1 on disk, n is 2.
    for (;; ++n) {
        std::snprintf(name, sizeof name, "C:\\KELVACMUKI_%d_0.bmp", n);
        if (!std::filesystem::exists(debugPath(name))) break;
    }
    // tiles must hold four images, and each is written as 1-bit whatever its nDepth says.
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "C:\\KELVACMUKI_%d_%d.bmp", n, i);
        const KELVAIMG& t = tiles[i];
        CreateBMPFile(debugPath(name).c_str(), t.pData, 1, t.nWidth, t.nHeight, t.nLineBytes, t.nXReso);
    }
    return 0;
}

int32_t write_rtn_value(int32_t page, int32_t direction, int32_t step, int32_t step2, int32_t position,
                        uint32_t value) {
    // Append mode keeps earlier records, and closing after each one flushes it before the call
    // returns.
    FILE* f = std::fopen(debugPath("C:\\KELVACMuki_rtn.csv").c_str(), "a+");
    if (!f) return -1;
    const char* arrow = direction == 1   ? "↑"
                        : direction == 2 ? "→"
                        : direction == 3 ? "↓"
                        : direction == 4 ? "←"
                                         : "？";
    std::fprintf(f, "%dページ%s,%dSTEP,STEP2=%d,%d番目で決定,%d\r", page, arrow, step, step2, position,
                 int(value));
    std::fclose(f);
    return 0;
}
}
