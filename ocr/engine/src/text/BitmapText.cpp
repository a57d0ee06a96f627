// The area text of a two-colour device-independent bitmap: the rows are brought into the engine's
// one-bit form (top-down, 1 = black) and read with the caller's character size hints.
#include "text/BitmapText.h"
#include "api/Engine.h"
#include "glyphread/Memory.h"
#include "glyphread/WinTypes.h"
#include "text/AreaCore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kHeaderBytes = 40;

int brightness(const RGBQUAD& q) {
    return q.rgbBlue + q.rgbGreen + q.rgbRed;
}

// A copy of *from* of at most sizeof(T) bytes, as far as its leading size word says.
template <typename T> T copiedBySize(const T* from) {
    T to{};
    const size_t n = std::min<size_t>(from->size, sizeof(T));
    std::memcpy(&to, from, n);
    return to;
}

} // namespace

extern "C" {

void ReverseImage(uint8_t* bits, int32_t width, int32_t rows, int32_t rowBytes) {
    if (!bits || width < 0 || rows <= 0 || rowBytes <= 0 || width > rowBytes * 8) return;
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
        for (int32_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>(~row[i]);
        // The padding right of the width carries no ink.
        const int32_t full = width / 8, rest = width % 8;
        if (rest) row[full] &= static_cast<uint8_t>(0xFF00u >> rest);
        for (int32_t i = full + (rest ? 1 : 0); i < rowBytes; ++i)
            row[i] = 0;
    }
}

uint32_t vumo_ocr_text2(const VUMOOCR_BITMAP* bitmapIn, const VUMOOCR_TEXT_OPTIONS* optionsIn,
                        VUMOOCR_RESULT_SIZE* size) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!bitmapIn || !optionsIn || !size) return VUMOOCR_ERR_NULL;
    const VUMOOCR_BITMAP bitmap = copiedBySize(bitmapIn);
    const VUMOOCR_TEXT_OPTIONS options = copiedBySize(optionsIn);
    if (!bitmap.bitmapInfo) return VUMOOCR_ERR_NULL;
    const BITMAPINFOHEADER& h = bitmap.bitmapInfo->bmiHeader;
    if (h.biSize < kHeaderBytes || h.biCompression != 0) return VUMOOCR_ERR_UNSUPPORTED;
    if (h.biBitCount != 1 || (h.biClrUsed != 2 && h.biClrUsed != 0)) return VUMOOCR_ERR_UNSUPPORTED;
    // The engine's image record counts rows and row bytes in 16 bits.
    const int64_t width = h.biWidth, rows = std::llabs(static_cast<long long>(h.biHeight));
    const int64_t rowBytes = (width + 31) / 32 * 4;
    if (width <= 0 || rows <= 0 || rows > 0xFFFF || rowBytes > 0xFFFF) return VUMOOCR_ERR_UNSUPPORTED;
    const int64_t imageBytes = rowBytes * rows;
    if (h.biSizeImage != 0 && imageBytes > static_cast<int64_t>(h.biSizeImage))
        return VUMOOCR_ERR_UNSUPPORTED;

    // The palette follows the header, whatever its length; the rows follow the two entries.
    const auto* base = reinterpret_cast<const uint8_t*>(bitmap.bitmapInfo);
    RGBQUAD palette[2];
    std::memcpy(palette, base + h.biSize, sizeof palette);
    uint8_t* const given = const_cast<uint8_t*>(base + h.biSize + sizeof palette);
    const bool bottomUp = h.biHeight > 0;
    const bool inverted = brightness(palette[0]) < brightness(palette[1]);

    uint8_t* copy = nullptr;
    if (bottomUp || inverted) {
        if (!(copy = static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(imageBytes)))))
            return VUMOOCR_ERR_NOMEMORY;
        for (int64_t y = 0; y < rows; ++y) {
            const int64_t from = bottomUp ? rows - 1 - y : y;
            std::memcpy(copy + y * rowBytes, given + from * rowBytes, static_cast<size_t>(rowBytes));
        }
        if (inverted)
            ReverseImage(copy, static_cast<int32_t>(width), static_cast<int32_t>(rows),
                         static_cast<int32_t>(rowBytes));
    }
    struct Free {
        uint8_t* p;
        ~Free() { GR_FREE(p); }
    } freeCopy{copy};

    VUMOOCR_IMAGE image{};
    image.resolution = static_cast<uint16_t>(bitmap.resolution & 0xFFFF);
    image.rowBytes = static_cast<uint16_t>(rowBytes);
    image.rows = static_cast<uint16_t>(rows);
    image.bits = copy ? copy : given;
    image.area = bitmap.area;
    image.outAreas = bitmap.areas;
    image.outAreaCount = static_cast<uint16_t>(bitmap.areaCount);
    VUMOOCR_PARAM param{};
    param.mode = options.mode;
    param.category = options.category;
    param.postProcess = options.postProcess;
    param.callback = options.callback;
    return ocr_text_entry3(size, options.widthHint, options.heightHint, nullptr, 0, nullptr, image, param,
                           nullptr, 1, nullptr);
}

} // extern "C"
