// The engine's image files for its diagnostic output: an uncompressed bitmap writer, and the image
// saver that writes a JPEG or bitmap file by the path's extension.
#include "CornerSearch.h"

#include <turbojpeg.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace dewarp {

namespace {

// Writes pixel buffers to disk as bitmap or JPEG files. save_color_bmp_mac pads tightly packed
// rows and passes them to save_image_to_path, which lets the path's extension choose the format
// and does nothing for an unknown one. JPEG data is compressed in memory and then put in place by
// writeWhole, while WriteMiddleFile1 builds a bitmap header with these little-endian helpers and
// streams the rows straight to the target path.
void put16(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<unsigned char>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Writes `bytes` to `path` through a temporary file beside it, renamed over the path once complete.
bool writeWhole(const std::string& path, const unsigned char* bytes, size_t size) {
    // mkstemp fills in the six X characters in place, so temp holds the real name afterwards.
    // Staying in the target's directory keeps the rename within one file system.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    size_t done = 0;
    // write may accept fewer bytes than asked, so the loop continues from where it stopped.
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    // The data is forced to disk before the rename, so that a crash cannot leave the final name on
    // incomplete contents.
    const bool ok = done == size && ::fsync(fd) == 0;
    ::close(fd);
    // On failure an older file at the path stays as it was and only the temporary one is removed.
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string lowerExtension(const char* path) {
    const std::string p(path);
    const size_t slash = p.find_last_of('/'), dot = p.find_last_of('.');
    // A dot before the last slash belongs to a directory, so "out.d/page" has no extension, while
    // "out.d/page.JPG" gives "jpg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = p.substr(dot + 1);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e;
}

} // namespace

int WriteMiddleFile1(unsigned char* data, long width, long height, long kind, long flip, const char* path) {
    if (data == nullptr || path == nullptr || width <= 0 || height <= 0 || (kind != 2 && kind != 3)) return 0;
    const uint64_t bytes = kind == 2 ? 1 : 3;
    // Bitmap rows are rounded up to a multiple of 4 bytes: 5 colour pixels take 15 bytes and are
    // stored in 16.
    const uint64_t stride = (uint64_t(width) * bytes + 3) / 4 * 4;
    const uint64_t pixels = stride * uint64_t(height);
    const uint32_t palette = kind == 2 ? 256 * 4 : 0;
    const uint64_t offset = 14 + 40 + palette;
    // The header holds sizes in 32 bits. Checking before fopen means a refused image does not
    // truncate an existing file.
    if (width > INT32_MAX || height > INT32_MAX || offset + pixels > UINT32_MAX) return 0;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return 0;
    std::vector<unsigned char> head;
    head.reserve(size_t(offset));
    head.push_back('B');
    head.push_back('M');
    put32(head, uint32_t(offset + pixels));
    put32(head, 0);
    put32(head, uint32_t(offset));
    put32(head, 40);
    put32(head, uint32_t(width));
    // A positive height declares the rows as stored bottom first, so data that starts with the top
    // row needs flip = 1.
    put32(head, uint32_t(height));
    put16(head, 1);
    put16(head, uint32_t(bytes * 8));
    put32(head, 0);
    put32(head, uint32_t(pixels));
    put32(head, 0);
    put32(head, 0);
    put32(head, kind == 2 ? 256 : 0);
    put32(head, 0);
    // Each palette entry maps an index to the same grey level, so pixel bytes can be stored
    // unchanged.
    for (uint32_t i = 0; i < palette / 4; ++i) {
        head.push_back(uint8_t(i));
        head.push_back(uint8_t(i));
        head.push_back(uint8_t(i));
        head.push_back(0);
    }
    bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
    // Grey rows are `width` bytes and padded with white; colour rows come padded already.
    std::vector<unsigned char> row(size_t(stride), 255);
    for (long n = 0; ok && n < height; ++n) {
        const long source = flip == 1 ? height - 1 - n : n;
        if (kind == 2) {
            std::memcpy(row.data(), data + uint64_t(source) * uint64_t(width), size_t(width));
            ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
        } else {
            ok = std::fwrite(data + uint64_t(source) * stride, 1, size_t(stride), file) == size_t(stride);
        }
    }
    // fclose comes first in the expression so that the file is closed even after a failed write;
    // its own result counts because it flushes buffered data.
    ok = std::fclose(file) == 0 && ok;
    return ok ? 1 : 0;
}

int save_image_to_path(unsigned char* data, int width, int height, int bitsPerPixel, int bytesPerRow,
                       const char* path) {
    if (data == nullptr || path == nullptr || width <= 0 || height <= 0 || bytesPerRow <= 0) return 0;
    const std::string extension = lowerExtension(path);
    if (extension == "jpg") {
        int format = -1;
        if (bitsPerPixel == 8 || bitsPerPixel == 40) format = TJPF_GRAY;
        if (bitsPerPixel == 24) format = TJPF_RGB;
        if (bitsPerPixel == 32) format = TJPF_XRGB;
        // Rejects depths without a format, and rows too short for their pixels, which the encoder
        // would read past.
        if (format < 0 || int64_t(bytesPerRow) < int64_t(width) * tjPixelSize[format]) return 0;
        // The colour pixels are handed on in red, green, blue order, and the caller keeps them so.
        if (bitsPerPixel == 24)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    std::swap(data[size_t(y) * size_t(bytesPerRow) + size_t(x) * 3],
                              data[size_t(y) * size_t(bytesPerRow) + size_t(x) * 3 + 2]);
        // With a null jpeg pointer TurboJPEG allocates the output itself, hence tjFree below,
        // which is reached whether or not the encoding succeeded.
        tjhandle encoder = tjInitCompress();
        if (encoder == nullptr) return 0;
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        const bool encoded = tjCompress2(encoder, data, width, bytesPerRow, height, format, &jpeg, &size,
                                         format == TJPF_GRAY ? TJSAMP_GRAY : TJSAMP_444, 90, 0) == 0;
        if (encoded) writeWhole(path, jpeg, size);
        tjFree(jpeg);
        tjDestroy(encoder);
    } else if (extension == "bmp") {
        // Rows are taken as 3 bytes per pixel whatever bitsPerPixel says. If their spacing is not
        // the padded stride, they are repacked, since WriteMiddleFile1 steps through colour data
        // by that stride.
        const int64_t stride = (int64_t(width) * 3 + 3) / 4 * 4;
        if (bytesPerRow < int64_t(width) * 3) return 0;
        if (bytesPerRow == stride) {
            WriteMiddleFile1(data, width, height, 3, 1, path);
        } else {
            std::vector<unsigned char> rows(size_t(stride) * size_t(height), 0);
            for (int y = 0; y < height; ++y)
                std::memcpy(rows.data() + size_t(y) * size_t(stride), data + size_t(y) * size_t(bytesPerRow),
                            size_t(width) * 3);
            WriteMiddleFile1(rows.data(), width, height, 3, 1, path);
        }
    }
    return 0;
}

int save_color_bmp_mac(int width, int height, const unsigned char* pixels, bool /*flag*/, const char* path) {
    if (path == nullptr || pixels == nullptr || width <= 0 || height <= 0) return -1;
    const int64_t stride = (int64_t(width) * 3 + 3) / 4 * 4;
    // The copy adds the row padding and also keeps the caller's const pixels unchanged, because
    // the JPEG branch swaps red and blue in place.
    std::vector<unsigned char> rows(size_t(stride) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.data() + size_t(y) * size_t(stride), pixels + size_t(y) * size_t(width) * 3,
                    size_t(width) * 3);
    save_image_to_path(rows.data(), width, height, 24, int(stride), path);
    return 0;
}

} // namespace dewarp
