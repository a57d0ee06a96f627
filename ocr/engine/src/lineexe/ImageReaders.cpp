/*
 * Loads one-bit images from three file layouts into newly allocated packed rows, and offers two
 * small helpers that invert such rows and swap the bytes of a 32-bit value. Each reader opens its
 * file through a self-closing handle, obtains width and height, checks them against a common
 * limit, and then reads the rows. The sizes are stored only after all rows have been read, so a
 * null result leaves the caller's width and height untouched. A returned buffer comes from
 * GR_MALLOC and belongs to the caller.
 */
#include "lineexe/ImageReaders.h"

#include "glyphread/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long kMaxSide = 65535;

// Closes the file on every return path of the readers. Copying is disabled because two copies
// would close the same handle twice; a null path simply gives a null f.
struct File {
    FILE* f;
    explicit File(const char* path, const char* mode) : f(path ? std::fopen(path, mode) : nullptr) {}
    ~File() {
        if (f) std::fclose(f);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

// Drops the newline but keeps a carriage return. A last line without a newline still counts, while
// end of file with nothing read gives false.
bool readLine(FILE* f, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') return true;
        line.push_back(static_cast<char>(c));
        if (line.size() > 256) return false; // not a header line
    }
    return !line.empty();
}

// "width height" or "widthxheight", both within the reader's limits.
bool parseSize(const std::string& text, char separator, long& w, long& h) {
    const char* p = text.c_str();
    char* end = nullptr;
    w = std::strtol(p, &end, 10);
    if (end == p || *end != separator) return false;
    p = end + 1;
    h = std::strtol(p, &end, 10);
    if (end == p) return false;
    // Text behind the second number is ignored, so "640x480" followed by a carriage return still
    // parses. The upper limit of 65535 lets the callers narrow both values to 16 bits without
    // loss.
    return w >= 0 && h >= 0 && w <= kMaxSide && h <= kMaxSide;
}

uint8_t* readExactly(FILE* f, size_t n) {
    // A size of zero still allocates one byte, so that null can only mean failure.
    auto* buf = static_cast<uint8_t*>(GR_MALLOC(n ? n : 1));
    if (!buf) return nullptr;
    if (n && std::fread(buf, 1, n, f) != n) {
        GR_FREE(buf);
        return nullptr;
    }
    return buf;
}

} // namespace

extern "C" {

uint8_t* read_image_pbm(const char* path, uint16_t* width, uint16_t* height) {
    File in(path, "rb");
    if (!in.f || !width || !height) return nullptr;
    std::string line;
    if (!readLine(in.f, line)) return nullptr; // magic, not checked
    if (!readLine(in.f, line)) return nullptr;
    // At most one comment line is skipped between the magic and the size line.
    if (!line.empty() && line[0] == '#' && !readLine(in.f, line)) return nullptr;
    long w = 0, h = 0;
    if (!parseSize(line, ' ', w, h)) return nullptr;
    uint8_t* buf = readExactly(in.f, static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(h));
    if (!buf) return nullptr;
    *width = static_cast<uint16_t>(w);
    *height = static_cast<uint16_t>(h);
    return buf;
}

uint8_t* read_image(const char* path, int32_t* width, int32_t* height) {
    if (!path || !width || !height) return nullptr;
    // The image file holds bare rows without a header; its size comes from a text file of the same
    // name plus ".pix". That full name may have at most 49 characters, leaving 45 for path.
    const std::string side = std::string(path) + ".pix";
    if (side.size() > 49) return nullptr;
    long w = 0, h = 0;
    {
        File pix(side.c_str(), "r");
        if (!pix.f) return nullptr;
        std::string line;
        if (!readLine(pix.f, line) || !parseSize(line, 'x', w, h)) return nullptr;
    }
    File in(path, "rb");
    if (!in.f) return nullptr;
    uint8_t* buf = readExactly(in.f, static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(h));
    if (!buf) return nullptr;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return buf;
}

uint8_t* read_image_bmp(const char* path, uint16_t* width, uint16_t* height, int32_t* error) {
    int32_t dummy = 0;
    int32_t& err = error ? *error : dummy;
    File in(path, "rb");
    if (!in.f || !width || !height) {
        err = 4;
        return nullptr;
    }
    // Width and height are the two 32-bit fields at offsets 18 and 22 of a BMP file. Error 4
    // covers arguments, opening and this header, 5 the size and the rows, 1 memory.
    uint8_t dims[8];
    if (std::fseek(in.f, 18, SEEK_SET) != 0 || std::fread(dims, 1, 8, in.f) != 8) {
        err = 4;
        return nullptr;
    }
    int32_t w, h;
    std::memcpy(&w, dims, 4);
    std::memcpy(&h, dims + 4, 4);
    // Only bottom-up rows of a sane size can be read backwards from the end of the file.
    if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide) {
        err = 5;
        return nullptr;
    }
    const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
    // BMP rows are padded to four bytes: a width of 33 takes 8 bytes in the file but 5 in the
    // result.
    const long fileRow = ((w + 31) >> 5) * 4;
    auto* buf = static_cast<uint8_t*>(GR_MALLOC(rowBytes * static_cast<size_t>(h) + 1));
    if (!buf) {
        err = 1;
        return nullptr;
    }
    for (int32_t r = 0; r < h; ++r) {
        // The top row is stored last, so row r starts (r + 1) * fileRow bytes before the end of
        // the file. This needs the pixel data to be the last thing in it.
        if (std::fseek(in.f, -static_cast<long>(r + 1) * fileRow, SEEK_END) != 0 ||
            std::fread(buf + static_cast<size_t>(r) * rowBytes, 1, rowBytes, in.f) != rowBytes) {
            GR_FREE(buf);
            err = 5;
            return nullptr;
        }
    }
    *width = static_cast<uint16_t>(w);
    *height = static_cast<uint16_t>(h);
    err = 0;
    return buf;
}

void hanten(uint8_t* rows, int32_t width, int32_t height) {
    if (!rows) return;
    // Works on whole bytes, so the unused bits at the end of each row are inverted too.
    const size_t n =
        (static_cast<size_t>(static_cast<uint16_t>(width)) + 7) / 8 * static_cast<uint16_t>(height);
    for (size_t i = 0; i < n; ++i)
        rows[i] = static_cast<uint8_t>(~rows[i]);
}

// Swaps in place and also returns the result: 0x11223344 becomes 0x44332211. Null gives 0.
uint32_t byteswap_long(uint32_t* value) {
    if (!value) return 0;
    *value = __builtin_bswap32(*value);
    return *value;
}

} // extern "C"
