// Black-pixel counters, row and column profiles and word-wise inverters of one-bit images.
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"

namespace {

// Counts, profiles and inverts one-bit images whose leftmost pixel is the high bit of each byte.
// The counters and profiles take inclusive pixel ranges: each row is found from its byte stride,
// its two end bytes are masked to the range, and the bytes between are taken whole. Counting goes
// through a 256-entry table built at compile time, so there is no start-up order to respect. The
// inverters ignore pixel ranges and work on the whole buffer in 32-bit words.
struct PixCountTable {
    uint8_t v[256];
    constexpr PixCountTable() : v() {
        for (int i = 0; i < 256; ++i) {
            int n = 0;
            for (int b = i; b; b >>= 1)
                n += b & 1;
            v[i] = static_cast<uint8_t>(n);
        }
    }
};
constexpr PixCountTable pixCountTable;

inline uint8_t firstMask(int32_t x1) {
    return static_cast<uint8_t>(0xFF >> (x1 % 8));
}
// Keeps the bits up to and including x2. With x1 = 3 and x2 = 5 the masks are 0x1F and 0xFC, and
// their AND, 0x1C, leaves columns 3 to 5.
inline uint8_t lastMask(int32_t x2) {
    return static_cast<uint8_t>((0xFF << (7 - x2 % 8)) & 0xFF);
}

int32_t countRow(const uint8_t* row, int32_t x1, int32_t x2) {
    if (x1 > x2) return 0;
    const int32_t b1 = x1 / 8, b2 = x2 / 8;
    // Both ends share this byte, so both masks apply at once; adding two separately masked counts
    // would count pixels twice.
    if (b1 == b2) return pixCountTable.v[row[b1] & firstMask(x1) & lastMask(x2)];
    int32_t n = pixCountTable.v[row[b1] & firstMask(x1)] + pixCountTable.v[row[b2] & lastMask(x2)];
    for (int32_t b = b1 + 1; b < b2; ++b)
        n += pixCountTable.v[row[b]];
    return n;
}

// Needs x1 <= x2, unlike countRow.
bool rowIsZero(const uint8_t* row, int32_t x1, int32_t x2) {
    const int32_t b1 = x1 / 8, b2 = x2 / 8;
    if (b1 == b2) return (row[b1] & firstMask(x1) & lastMask(x2)) == 0;
    unsigned acc = (row[b1] & firstMask(x1)) | (row[b2] & lastMask(x2));
    for (int32_t b = b1 + 1; b < b2; ++b)
        acc |= row[b];
    return acc == 0;
}

inline const uint8_t* rowAt(const uint8_t* image, int32_t rowBytes, int32_t y) {
    // The product is formed in 64 bits so that a large image cannot overflow int32_t.
    return image + static_cast<int64_t>(y) * rowBytes;
}

void addColumns(const uint8_t* row, int32_t x1, int32_t x2, uint16_t* columnProfile) {
    for (int32_t x = x1; x <= x2; ++x)
        if ((row[x / 8] >> (7 - x % 8)) & 1) columnProfile[x - x1]++;
}

} // namespace

extern "C" {

int32_t PixelCountHorzLine(const uint8_t* row, int32_t, int32_t x1, int32_t x2) {
    return countRow(row, x1, x2);
}

int32_t PixelCountAll(const uint8_t* image, int32_t, int32_t, int32_t rowBytes, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2) {
    int32_t n = 0;
    for (int32_t y = y1; y <= y2; ++y)
        n += countRow(rowAt(image, rowBytes, y), x1, x2);
    return n;
}

// Overwrites each rowProfile entry, while the column profiles add to what columnProfile already
// holds, so only the latter must be cleared beforehand.
void PixelHistY(const uint8_t* image, int32_t, int32_t, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2,
                int32_t y2, uint16_t* rowProfile) {
    if (!rowProfile) return;
    for (int32_t y = y1; y <= y2; ++y)
        rowProfile[y - y1] = static_cast<uint16_t>(countRow(rowAt(image, rowBytes, y), x1, x2));
}

int32_t PixelHistX(const uint8_t* image, int32_t, int32_t, int32_t rowBytes, int32_t x1, int32_t y1,
                   int32_t x2, int32_t y2, uint16_t* columnProfile) {
    if (!columnProfile) return 14;
    for (int32_t y = y1; y <= y2; ++y)
        addColumns(rowAt(image, rowBytes, y), x1, x2, columnProfile);
    return 0;
}

int32_t PixelHistXY(const uint8_t* image, int32_t, int32_t, int32_t rowBytes, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2, uint16_t* columnProfile, uint16_t* rowProfile) {
    // Both pointers are tested before any write, so a refused call leaves both profiles untouched.
    if (!columnProfile || !rowProfile) return 14;
    for (int32_t y = y1; y <= y2; ++y) {
        const uint8_t* row = rowAt(image, rowBytes, y);
        addColumns(row, x1, x2, columnProfile);
        rowProfile[y - y1] = static_cast<uint16_t>(countRow(row, x1, x2));
    }
    return 0;
}

int32_t PixelIsZeroAll(const uint8_t* image, int32_t, int32_t, int32_t rowBytes, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2) {
    // rowIsZero would misread an empty range: x1 = 8, x2 = 7 would test columns 0 to 15.
    if (x1 > x2) return 1;
    for (int32_t y = y1; y <= y2; ++y)
        if (!rowIsZero(rowAt(image, rowBytes, y), x1, x2)) return 0;
    return 1;
}

void InvertBits(uint32_t* words, int32_t rowBytes, int32_t height) {
    if (!words || rowBytes <= 0 || height <= 0) return;
    // Rows are taken as contiguous whole words, so rowBytes must be a multiple of 4: 12 bytes by
    // 10 rows gives 30 words. Padding bits are inverted too.
    const int64_t n = static_cast<int64_t>(rowBytes / 4) * height;
    for (int64_t i = 0; i < n; ++i)
        words[i] = ~words[i];
}

// Leaves the source unchanged. On success the caller owns *out; on any error after the null test,
// *out is null.
uint32_t InvertBits2(const uint32_t* source, int32_t rowBytes, int32_t height, uint32_t** out) {
    if (!out) return VUMOOCR_ERR_NULL;
    *out = nullptr;
    if (rowBytes < 0 || height < 0) return VUMOOCR_ERR_GEOMETRY;
    auto* buffer = static_cast<uint32_t*>(GR_MALLOC(static_cast<size_t>(rowBytes) * height));
    if (!buffer) return VUMOOCR_ERR_NOMEMORY;
    const int64_t n = static_cast<int64_t>(rowBytes / 4) * height;
    for (int64_t i = 0; i < n; ++i)
        buffer[i] = ~source[i];
    *out = buffer;
    return 0;
}

} // extern "C"
