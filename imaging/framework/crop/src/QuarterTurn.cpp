// Exact quarter turns of plain bitmaps: pixels move without resampling into a new handle.
#include "Crop.h"

#include "Internal.h"

#include <algorithm>
#include <cstring>

namespace qvfw {
namespace {

// Turns bitmaps by multiples of 90 degrees into a freshly allocated handle. Each turn first works
// out the padded row length for the new width, then has the destination allocated and described,
// and finally copies pixels to their mapped positions. Rows are padded to 4 bytes, so a 24-bit row
// of 5 pixels holds 15 bytes and takes 16. The returned handle owns the pixels that dst points to,
// so dst is usable only while the handle lives.
int32_t TurnRowBytes(uint8_t depth, int32_t w) {
    switch (depth) {
    case 4:
        return (w + 7) / 8 * 4;
    case 8:
        return (w + 3) / 4 * 4;
    case 24:
        return (3 * w + 3) / 4 * 4;
    case 32:
        return 4 * w;
    default:
        return 0;
    }
}

// Allocates and describes dst; null when memory runs out (dst's pixels then stay unset).
char** Prepare(ABITMAP* dst, const ABITMAP* src, int32_t width, int32_t height, int32_t rowBytes) {
    const int64_t bytes = int64_t(rowBytes) * height;
    // At least one byte is requested, so an empty bitmap still asks for a real block and null
    // keeps meaning failure.
    char** handle = NewHandle(size_t(std::max<int64_t>(bytes, 1)));
    if (handle == nullptr) return nullptr;
    dst->depth = src->depth;
    dst->width = width;
    dst->height = height;
    dst->rowbytes = rowBytes;
    dst->size = bytes;
    dst->data = reinterpret_cast<uint8_t*>(*handle);
    if (dst->data == nullptr) {
        DisposeHandle(handle);
        return nullptr;
    }
    return handle;
}

// Moves every pixel to map(x, y) in dst; only 24- and 32-bit pixels move.
template <typename Map> void Move(ABITMAP* dst, const ABITMAP* src, Map map) {
    // The source is walked in its own order and each pixel lands through map, which must stay
    // within the dimensions given to Prepare.
    const int bpp = src->depth == 24 ? 3 : src->depth == 32 ? 4 : 0;
    if (bpp == 0) return;
    for (int32_t y = 0; y < src->height; ++y) {
        const uint8_t* row = src->data + size_t(y) * src->rowbytes;
        for (int32_t x = 0; x < src->width; ++x) {
            const auto [dx, dy] = map(x, y);
            std::memcpy(dst->data + size_t(dy) * dst->rowbytes + size_t(dx) * bpp, row + size_t(x) * bpp,
                        size_t(bpp));
        }
    }
}

} // namespace

char** pv_integrot90(ABITMAP* dst, const ABITMAP* src) {
    const int32_t W = src->width, H = src->height;
    char** h = Prepare(dst, src, H, W, TurnRowBytes(src->depth, H));
    // Clockwise: in a 3 x 2 bitmap, (0, 0) goes to (1, 0) and (2, 1) to (0, 2) of the 2 x 3
    // result.
    if (h != nullptr) Move(dst, src, [&](int32_t x, int32_t y) { return std::pair{H - 1 - y, x}; });
    return h;
}

char** pv_integrot180(ABITMAP* dst, const ABITMAP* src) {
    const int32_t W = src->width, H = src->height;
    char** h = Prepare(dst, src, W, H, TurnRowBytes(src->depth, W));
    if (h != nullptr) Move(dst, src, [&](int32_t x, int32_t y) { return std::pair{W - 1 - x, H - 1 - y}; });
    return h;
}

char** pv_integrot270(ABITMAP* dst, const ABITMAP* src) {
    const int32_t W = src->width, H = src->height;
    char** h = Prepare(dst, src, H, W, TurnRowBytes(src->depth, H));
    // Counter-clockwise: in a 3 x 2 bitmap, (0, 0) goes to (0, 2) and (2, 1) to (1, 0).
    if (h != nullptr) Move(dst, src, [&](int32_t x, int32_t y) { return std::pair{y, W - 1 - x}; });
    return h;
}

// Takes only the exact values 0, 90, 180 and 270; another angle, including 360 or -90, gives null
// and leaves dst untouched.
char** pv_integrot(ABITMAP* dst, const ABITMAP* src, int64_t angle) {
    switch (angle) {
    case 0: {
        const int32_t W = src->width;
        const int32_t rowBytes = src->depth == 32   ? 4 * W
                                 : src->depth == 24 ? (3 * W + 3) / 4 * 4
                                 : src->depth == 8  ? (W + 3) / 4 * 4
                                                    : W;
        char** h = Prepare(dst, src, W, src->height, rowBytes);
        // Whole rows are copied, whatever the depth. The source stride may be longer than the new
        // one: an 8-bit row 5 pixels wide with a stride of 16 is copied as 8 bytes.
        if (h != nullptr)
            for (int32_t y = 0; y < src->height; ++y)
                std::memcpy(dst->data + size_t(y) * dst->rowbytes, src->data + size_t(y) * src->rowbytes,
                            size_t(std::min(dst->rowbytes, src->rowbytes)));
        return h;
    }
    case 90:
        return pv_integrot90(dst, src);
    case 180:
        return pv_integrot180(dst, src);
    case 270:
        return pv_integrot270(dst, src);
    default:
        return nullptr;
    }
}

} // namespace qvfw
