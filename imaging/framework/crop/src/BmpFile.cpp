// Debug BMP files of the crop and unite logs: uncompressed, bottom-up, 1-, 8- and 24-bit.
#include "Crop.h"

#include "Internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace qvfw {
namespace {

// The 14-byte file header plus the 40-byte info header; the palette, if the depth has one, starts
// at this offset.
constexpr int kHeaderBytes = 54;

// Writes the low byte first whatever the host's byte order, and p needs no alignment.
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
// Each byte is widened before its shift, since a top byte of 128 or more shifted by 24 would not
// fit a signed int.
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Bytes of a file row, padded to a multiple of four: a 24-bit row of 5 pixels has 15 bytes and
// takes 16, a 1-bit row of 33 pixels takes 8.
int64_t Stride(int32_t depth, int64_t width) {
    switch (depth) {
    case 24:
        return 4 * ((3 * width + 3) / 4);
    case 8:
        return 4 * ((width + 3) / 4);
    case 1:
        return 4 * ((width + 31) / 32);
    default:
        return 0;
    }
}

// Closes the file on the early returns; BmpWrite takes the pointer out first when it needs the
// result of the close.
struct File {
    FILE* f;
    ~File() {
        if (f != nullptr) std::fclose(f);
    }
};

} // namespace

int32_t BmpWrite(const KELVAIMG* img, const char* path) {
    if (img == nullptr || path == nullptr) return 0;
    File file{std::fopen(path, "wb")};
    if (file.f == nullptr) return 0;
    const int32_t depth = img->nDepth;
    if ((depth != 1 && depth != 8 && depth != 24) || img->pData == nullptr || img->nWidth < 1 ||
        img->nHeight < 1)
        return 0;
    const int64_t stride = Stride(depth, img->nWidth);
    const uint32_t entries = depth == 8 ? 256 : depth == 1 ? 2 : 0;
    const int64_t pixelBytes = stride * img->nHeight;
    // Has to come before the casts below: the header holds sizes in 32-bit fields, so the whole
    // file must stay within INT32_MAX.
    if (pixelBytes + kHeaderBytes + 4 * entries > INT32_MAX) return 0;
    uint8_t header[kHeaderBytes] = {'B', 'M'};
    Put32(header + 2, uint32_t(kHeaderBytes + 4 * entries + pixelBytes));
    Put32(header + 10, kHeaderBytes + 4 * entries);
    Put32(header + 14, 40);
    Put32(header + 18, uint32_t(img->nWidth));
    Put32(header + 22, uint32_t(img->nHeight));
    Put16(header + 26, 1);
    Put16(header + 28, uint16_t(depth));
    Put32(header + 34, uint32_t(pixelBytes));
    // Dots per inch become dots per metre with the fraction cut off: 300 gives 11811.
    Put32(header + 38, uint32_t(int32_t(img->nXReso * 1000 / 25.4)));
    Put32(header + 42, uint32_t(int32_t(img->nYReso * 1000 / 25.4)));
    Put32(header + 46, entries);
    std::vector<uint8_t> palette(4 * entries, 0);
    // 8-bit pixels get a grey ramp, so index and grey are equal. In 1-bit files entry 0 is white
    // and entry 1 stays black, because a set bit means black.
    if (depth == 8)
        for (uint32_t k = 0; k < 256; ++k)
            palette[4 * k] = palette[4 * k + 1] = palette[4 * k + 2] = uint8_t(k);
    else if (depth == 1)
        palette[0] = palette[1] = palette[2] = 255;
    if (std::fwrite(header, 1, sizeof header, file.f) != sizeof header ||
        (!palette.empty() && std::fwrite(palette.data(), 1, palette.size(), file.f) != palette.size()))
        return 0;
    std::vector<uint8_t> row;
    try {
        row.resize(size_t(stride));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Source rows may be shorter or longer than file rows; whatever the source does not fill stays
    // zero from the fill in the loop.
    const size_t copied = size_t(std::min<int64_t>(img->nLineBytes, stride));
    // A positive height in the header means that the bottom row is stored first.
    for (int32_t y = img->nHeight - 1; y >= 0; --y) {
        const uint8_t* src = img->pData + size_t(y) * img->nLineBytes;
        std::fill(row.begin(), row.end(), 0);
        // The file wants blue first, while the image holds red first.
        if (depth == 24) {
            for (int32_t x = 0; x < img->nWidth; ++x) {
                row[3 * size_t(x)] = src[3 * size_t(x) + 2];
                row[3 * size_t(x) + 1] = src[3 * size_t(x) + 1];
                row[3 * size_t(x) + 2] = src[3 * size_t(x)];
            }
        } else {
            std::memcpy(row.data(), src, copied);
        }
        if (std::fwrite(row.data(), 1, row.size(), file.f) != row.size()) return 0;
    }
    // Buffered bytes may reach the disk only at the close, so its result decides success. The
    // exchange keeps the destructor from closing a second time.
    return std::fclose(std::exchange(file.f, nullptr)) == 0 ? 1 : 0;
}

// Fills *img only on success; its pixels then come from malloc and belong to the caller.
int32_t BmpRead(KELVAIMG* img, const char* path) {
    if (img == nullptr || path == nullptr) return 0;
    File file{std::fopen(path, "rb")};
    if (file.f == nullptr) return 0;
    uint8_t header[kHeaderBytes];
    if (std::fread(header, 1, sizeof header, file.f) != sizeof header) return 0;
    if (header[0] != 'B' || header[1] != 'M' || Get32(header + 14) != 40 || Get32(header + 30) != 0) return 0;
    const auto width = int32_t(Get32(header + 18)), height = int32_t(Get32(header + 22));
    const int32_t depth = Get16(header + 28);
    // Top-down files carry a negative height and are refused here. The product is taken in 64 bits
    // so that it cannot wrap before the comparison.
    if ((depth != 1 && depth != 8 && depth != 24) || width < 1 || height < 1 ||
        int64_t(width) * height >= kMaxPixels)
        return 0;
    const int64_t stride = Stride(depth, width);
    // Rows in memory carry no padding: 33 pixels at 1 bit take 5 bytes here but 8 in the file.
    const int32_t rowBytes = depth == 24 ? 3 * width : depth == 8 ? width : (width + 7) / 8;
    // The palette is skipped, not applied, so pixels keep their raw values; it must have its full
    // 256 or 2 entries.
    const long palette = depth == 8 ? 1024 : depth == 1 ? 8 : 0;
    if (std::fseek(file.f, palette, SEEK_CUR) != 0) return 0;
    auto* pixels = static_cast<uint8_t*>(std::malloc(size_t(rowBytes) * height));
    std::vector<uint8_t> row;
    try {
        row.resize(size_t(stride));
    } catch (const std::bad_alloc&) {
        std::free(pixels);
        return 0;
    }
    if (pixels == nullptr) return 0;
    for (int32_t y = height - 1; y >= 0; --y) {
        if (std::fread(row.data(), 1, row.size(), file.f) != row.size()) {
            std::free(pixels);
            return 0;
        }
        uint8_t* dst = pixels + size_t(y) * rowBytes;
        std::memcpy(dst, row.data(), size_t(rowBytes));
        if (depth == 24)
            for (int32_t x = 0; x < width; ++x)
                std::swap(dst[3 * size_t(x)], dst[3 * size_t(x) + 2]);
    }
    // Undoes the cut made on writing: 11811 alone would give 299.9994 and truncate to 299, but
    // 11816 gives 300.1 and so 300.
    auto resolution = [](uint32_t perMetre) {
        return int32_t((double(int32_t(perMetre)) + 5) * 25.4 / 1000);
    };
    *img = KELVAIMG{pixels,
                    depth,
                    0,
                    width,
                    height,
                    rowBytes,
                    rowBytes * height,
                    resolution(Get32(header + 38)),
                    resolution(Get32(header + 42)),
                    0,
                    0,
                    width - 1,
                    height - 1};
    return 1;
}

} // namespace qvfw
