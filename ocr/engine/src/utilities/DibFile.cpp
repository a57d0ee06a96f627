// DIB files: BMP in and out, one-bit TIFF out, Netpbm writers and the YUV 4:2:0 converter.
// A file that fails to read gives no image; a file that fails to write is removed.
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "utilities/DibInternal.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace glyphread::dib;

namespace {

constexpr uint32_t kMaxPalette = 256;

struct File {
    FILE* f = nullptr;
    explicit File(FILE* file) : f(file) {}
    ~File() {
        if (f) std::fclose(f);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

// A file being written: removed again unless it was finished.
class OutFile {
public:
    explicit OutFile(const char* path) : path_(path), f_(path ? std::fopen(path, "wb") : nullptr) {}
    ~OutFile() {
        if (!f_) return;
        std::fclose(f_);
        if (!done_) ::unlink(path_);
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    FILE* get() const { return f_; }
    bool write(const void* p, size_t n) { return n == 0 || std::fwrite(p, 1, n, f_) == n; }
    bool print(const char* text) { return std::fputs(text, f_) >= 0; }
    // Flushes and closes; true when everything reached the file.
    bool finish() {
        bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
        ok = (std::fclose(f_) == 0) && ok;
        f_ = nullptr;
        if (!ok) ::unlink(path_);
        done_ = ok;
        return ok;
    }

private:
    const char* path_;
    FILE* f_;
    bool done_ = false;
};

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint8_t clampChannel(int64_t sum) {
    if (sum >= 25500000) return 255;
    if (sum <= 0) return 0;
    return static_cast<uint8_t>((sum + 50000) / 100000);
}

bool areaValid(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    return x1 >= 0 && y1 >= 0 && x2 >= x1 && y2 >= y1;
}

// A binary bitmap (P4) or grey (P5) file of a width x height image: the header, then `count` bytes
// of each row from y1 to y2, starting `offset` bytes into the row. 1 when all of it was written.
int32_t writePnm(const char* path, bool bitmap, int32_t width, int32_t height, const uint8_t* rows,
                 int32_t rowBytes, int32_t y1, int32_t y2, int32_t offset, size_t count) {
    OutFile out(path);
    if (!out.get()) return 0;
    if (bitmap)
        std::fprintf(out.get(), "P4\n%d %d\n", width, height);
    else
        std::fprintf(out.get(), "P5\n%d %d\n255\n", width, height);
    for (int32_t y = y1; y <= y2; ++y)
        if (!out.write(rows + static_cast<int64_t>(y) * rowBytes + offset, count)) return 0;
    return out.finish() ? 1 : 0;
}

} // namespace

extern "C" {

BITMAPINFO* LoadBITMAPFile(const char* path) {
    if (!path) return nullptr;
    File in(std::fopen(path, "rb"));
    if (!in.f) return nullptr;
    uint8_t fh[14];
    if (std::fread(fh, 1, 14, in.f) != 14) return nullptr;
    if (fh[0] != 'B' || fh[1] != 'M') return nullptr;
    const uint32_t fileSize = get32(fh + 2);
    const uint32_t offset = get32(fh + 10);
    if (fileSize - offset <= 3) return nullptr; // unsigned, as the header is read

    BITMAPINFOHEADER h;
    if (std::fread(&h, 1, 40, in.f) != 40) return nullptr;
    if (h.biSize != 40 || h.biPlanes != 1) return nullptr;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 &&
        h.biBitCount != 32)
        return nullptr;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return nullptr;
    // Sizes from the file are not trusted: bounded sides and palette, 64-bit arithmetic.
    if (!sidesInRange(h) || h.biClrUsed > kMaxPalette) return nullptr;
    const int64_t palette = paletteCount(h);
    const int64_t image = rowSize(h.biWidth, h.biBitCount) * absHeight(h);
    if (image < 0) return nullptr;
    if (h.biSizeImage != 0 && h.biSizeImage != image) h.biSizeImage = static_cast<DWORD>(image);

    const size_t total = static_cast<size_t>(40 + 4 * palette + image);
    auto* block = static_cast<uint8_t*>(GR_MALLOC(total));
    if (!block) return nullptr;
    std::memcpy(block, &h, 40);
    bool ok =
        std::fread(block + 40, 1, static_cast<size_t>(4 * palette), in.f) == static_cast<size_t>(4 * palette);
    const int64_t skip = static_cast<int64_t>(offset) - (54 + 4 * palette);
    if (ok && skip > 0) ok = std::fseek(in.f, static_cast<long>(skip), SEEK_CUR) == 0;
    if (ok)
        ok = std::fread(block + 40 + 4 * palette, 1, static_cast<size_t>(image), in.f) ==
             static_cast<size_t>(image);
    if (!ok) {
        GR_FREE(block);
        return nullptr;
    }
    return reinterpret_cast<BITMAPINFO*>(block);
}

int32_t SaveFile(const BITMAPINFO* dib, const char* path) {
    if (!dib || !path) return 0;
    const int64_t size = GetBITMAPINFOSize(dib);
    if (size < 0 || size + 14 > UINT32_MAX) return 0;
    // The block must really hold what its header announces.
    const int64_t pixels = GetImageSize(dib);
    if (dib->bmiHeader.biSizeImage != 0 && dib->bmiHeader.biSizeImage > pixels) return 0;
    uint8_t fh[14] = {'B', 'M'};
    put32(fh + 2, static_cast<uint32_t>(size + 14));
    put32(fh + 10, static_cast<uint32_t>(14 + dib->bmiHeader.biSize + 4 * GetPaletteNum(dib)));
    OutFile out(path);
    if (!out.get()) return 0;
    if (!out.write(fh, 14) || !out.write(dib, static_cast<size_t>(size))) return 0;
    return out.finish() ? 1 : 0;
}

int32_t writeIFDEntry(void* file, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    if (!file) return 0;
    uint8_t e[12];
    put16(e, tag);
    put16(e + 2, type);
    put32(e + 4, count);
    put32(e + 8, value);
    return std::fwrite(e, 1, 12, static_cast<FILE*>(file)) == 12 ? 1 : 0;
}

int32_t SaveTiffFile(const BITMAPINFO* dib, int32_t resolution, const char* path) {
    if (!dib || !path) return 0;
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    if (h.biBitCount != 1 || h.biPlanes != 1 || !sidesInRange(h)) return 0;
    const uint32_t width = static_cast<uint32_t>(h.biWidth);
    const uint32_t height = static_cast<uint32_t>(absHeight(h));
    const uint32_t rowBytes = (width + 7) / 8;
    OutFile out(path);
    FILE* f = out.get();
    if (!f) return 0;
    uint8_t head[10] = {'I', 'I'};
    put16(head + 2, 42);
    put32(head + 4, 8);
    put16(head + 8, 17);
    if (!out.write(head, 10)) return 0;
    const struct {
        uint16_t tag, type;
        uint32_t count, value;
    } entries[17] = {
        {254, 4, 1, 0},
        {256, 3, 1, width},
        {257, 3, 1, height},
        {258, 3, 1, 1},
        {259, 3, 1, 1},
        {262, 3, 1, 1},
        {266, 3, 1, 1},
        {273, 4, 1, 254},
        {277, 3, 1, 1},
        {278, 4, 1, height},
        {279, 4, 1, rowBytes * height},
        {281, 3, 1, 1},
        {282, 5, 1, 218},
        {283, 5, 1, 226},
        {284, 3, 1, 1},
        {296, 3, 1, 2},
        {305, 2, 20, 234},
    };
    for (const auto& e : entries)
        if (!writeIFDEntry(f, e.tag, e.type, e.count, e.value)) return 0;
    uint8_t tail[40] = {};
    put32(tail + 4, static_cast<uint32_t>(resolution));
    put32(tail + 8, 1);
    put32(tail + 12, static_cast<uint32_t>(resolution));
    put32(tail + 16, 1);
    std::memcpy(tail + 20, "BITMAPINFOUtil", 14);
    if (!out.write(tail, sizeof tail)) return 0;
    for (uint32_t y = 0; y < height; ++y)
        if (!out.write(GetLinePointer(dib, static_cast<int32_t>(y)), rowBytes)) return 0;
    return out.finish() ? 1 : 0;
}

int32_t MakePbm(const char* path, const uint8_t* rows, int32_t width, int32_t height, int32_t rowBytes) {
    if (!rows || width < 0 || height < 0) return 0;
    return writePnm(path, true, width, height, rows, rowBytes, 0, height - 1, 0,
                    static_cast<size_t>((width + 7) / 8));
}

int32_t MakePbmArea(const char* path, const uint8_t* rows, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                    int32_t rowBytes) {
    if (!rows || !areaValid(x1, x2, y1, y2)) return 0;
    return writePnm(path, true, x2 - x1 + 1, y2 - y1 + 1, rows, rowBytes, y1, y2, x1 / 8,
                    static_cast<size_t>((x2 - x1 + 8) / 8));
}

int32_t MakePgm(const char* path, const uint8_t* rows, int32_t width, int32_t height, int32_t rowBytes) {
    if (!rows || width < 0 || height < 0) return 0;
    return writePnm(path, false, width, height, rows, rowBytes, 0, height - 1, 0, static_cast<size_t>(width));
}

int32_t MakePgmArea(const char* path, const uint8_t* rows, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                    int32_t rowBytes) {
    if (!rows || !areaValid(x1, x2, y1, y2)) return 0;
    return writePnm(path, false, x2 - x1 + 1, y2 - y1 + 1, rows, rowBytes, y1, y2, x1,
                    static_cast<size_t>(x2 - x1 + 1));
}

namespace {

// Prints the pixels x1..x2 of rows y (in the given order) of 24-bit rows `stride` bytes apart.
int32_t writePpm(const char* path, const uint8_t* rows, int64_t stride, int32_t x1, int32_t x2, int32_t y1,
                 int32_t y2, bool reverse) {
    if (!rows || !areaValid(x1, x2, y1, y2)) return 0;
    OutFile out(path);
    if (!out.get()) return 0;
    std::fprintf(out.get(), "P3\n%d %d %d\n", x2 - x1 + 1, y2 - y1 + 1, 255);
    for (int32_t i = 0; i <= y2 - y1; ++i) {
        const int32_t y = reverse ? y2 - i : y1 + i;
        const uint8_t* p = rows + y * stride + 3 * static_cast<int64_t>(x1);
        for (int32_t x = x1; x <= x2; ++x, p += 3)
            if (std::fprintf(out.get(), "%d %d %d ", p[2], p[1], p[0]) < 0) return 0;
    }
    return out.finish() ? 1 : 0;
}

int64_t stride24(int64_t width) {
    return (3 * width + 3) / 4 * 4;
}

} // namespace

int32_t MakePpm(const char* path, const uint8_t* rows, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    return writePpm(path, rows, stride24(width), 0, width - 1, 0, height - 1, false);
}

int32_t MakePpmReverse(const char* path, const uint8_t* rows, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    return writePpm(path, rows, stride24(width), 0, width - 1, 0, height - 1, true);
}

// The area writers take rows of an image exactly x2 + 1 pixels wide.
int32_t MakePpmArea(const char* path, const uint8_t* rows, int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    return writePpm(path, rows, stride24(static_cast<int64_t>(x2) + 1), x1, x2, y1, y2, false);
}

int32_t MakePpmAreaReverse(const char* path, const uint8_t* rows, int32_t x1, int32_t x2, int32_t y1,
                           int32_t y2) {
    return writePpm(path, rows, stride24(static_cast<int64_t>(x2) + 1), x1, x2, y1, y2, true);
}

void YUVtoRGB(const uint8_t* yuv, uint8_t* out, int32_t width, int32_t height, int32_t bottomUp,
              int32_t chromaOrder) {
    if (!yuv || !out || width <= 0 || height <= 0) return;
    const uint8_t* chroma = yuv + static_cast<int64_t>(width) * height;
    const int64_t stride = stride24(width);
    // Order 2 stores Cr before Cb; every other order is read as order 1 (Cb first).
    const bool crFirst = chromaOrder == 2;
    for (int32_t i = 0; i < height; ++i) {
        const uint8_t* yRow = yuv + static_cast<int64_t>(i) * width;
        const uint8_t* cRow = chroma + static_cast<int64_t>(i / 2) * width;
        uint8_t* o = out + (bottomUp ? height - 1 - i : i) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t even = x & ~1;
            const int32_t odd = even + 1 < width ? even + 1 : even;
            const int64_t Y = yRow[x];
            const int64_t Cb = crFirst ? cRow[odd] : cRow[even];
            const int64_t Cr = crFirst ? cRow[even] : cRow[odd];
            o[3 * x] = clampChannel(116400 * Y + 201800 * Cb - 27692800);
            o[3 * x + 1] = clampChannel(116400 * Y - 39100 * Cb - 81300 * Cr + 13548800);
            o[3 * x + 2] = clampChannel(116400 * Y + 159600 * Cr - 22291200);
        }
    }
}

} // extern "C"
