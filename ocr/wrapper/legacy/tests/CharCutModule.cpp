// A character-cutting library for the tests: it cuts a line into characters at the columns without
// ink, and can hand its bitmaps over byte-swapped.
#include "glyphreadlegacy/CharCut.h"

#include <cstdlib>
#include <cstring>

namespace {

// Private to the library, so the tests reach both values through the exported functions below.
// They last as long as the library stays loaded.
int gSwap = 0;
int gCalls = 0;

// The leftmost pixel is the highest bit: x = 10 is in byte 1 under mask 0x80 >> 2 = 0x20.
bool ink(const LEGACY_LINE_IMAGE& im, int x, int y) {
    return im.bits[y * im.stride + x / 8] & (0x80 >> (x % 8));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void charcut_test_set_swap(int swap) {
    gSwap = swap;
}

__attribute__((visibility("default"))) int charcut_test_calls() {
    return gCalls;
}

// Corner 0 is the top left and corner 3 the bottom right, both inclusive. A line without ink
// succeeds with a count of zero.
__attribute__((visibility("default"))) int32_t vumo_ocr_CharCut(const LEGACY_CHARCUT_REQUEST* request,
                                                                LEGACY_CHARCUT_RESULT* result) {
    ++gCalls;
    const LEGACY_LINE_IMAGE& im = *request->image;
    const int left = request->corners[0][0], top = request->corners[0][1];
    const int right = request->corners[3][0], bottom = request->corners[3][1];
    // No more characters than columns can be found, so one slot for each column is enough.
    result->chars =
        static_cast<LEGACY_CHARCUT_CHAR*>(std::calloc(right - left + 1, sizeof(LEGACY_CHARCUT_CHAR)));
    result->count = 0;
    if (!result->chars) return 0x30001;
    auto columnInk = [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (ink(im, x, y)) return true;
        return false;
    };
    for (int x = left; x <= right;) {
        if (!columnInk(x)) {
            ++x;
            continue;
        }
        // Each unbroken run of inked columns is one character: ink in columns 3 to 5 and 8 gives
        // two, of widths 3 and 1.
        int end = x;
        while (end + 1 <= right && columnInk(end + 1))
            ++end;
        int y0 = bottom, y1 = top;
        for (int y = top; y <= bottom; ++y)
            for (int cx = x; cx <= end; ++cx)
                if (ink(im, cx, y)) y0 = y < y0 ? y : y0, y1 = y > y1 ? y : y1;
        LEGACY_CHARCUT_CHAR& c = result->chars[result->count++];
        c.x = int16_t(x), c.y = int16_t(y0), c.width = int16_t(end - x + 1), c.height = int16_t(y1 - y0 + 1);
        // Rows are padded to 16 bits, so width 17 takes 4 bytes. The even size lets the swap below
        // pair up every byte.
        c.bitmapRowBytes = (c.width + 15) / 16 * 2;
        auto* bitmap = static_cast<uint8_t*>(std::calloc(c.bitmapRowBytes, c.height));
        for (int y = 0; y < c.height; ++y)
            for (int cx = 0; cx < c.width; ++cx)
                if (ink(im, x + cx, y0 + y))
                    bitmap[y * c.bitmapRowBytes + cx / 8] |= uint8_t(0x80 >> (cx % 8));
        if (gSwap)
            for (int i = 0; i + 1 < c.bitmapRowBytes * c.height; i += 2) {
                const uint8_t t = bitmap[i];
                bitmap[i] = bitmap[i + 1];
                bitmap[i + 1] = t;
            }
        c.bitmap = bitmap;
        c.swapBytes = gSwap;
        c.inkLeft = 0, c.inkTop = 0, c.inkRight = c.width - 1, c.inkBottom = c.height - 1;
        x = end + 1;
    }
    return 0;
}

// The bitmaps go before the array that holds their pointers. Clearing the result makes a second
// call harmless.
__attribute__((visibility("default"))) void vumo_ocr_CharCutMemoryFree(LEGACY_CHARCUT_RESULT* result) {
    for (int i = 0; result->chars && i < result->count; ++i)
        std::free(const_cast<uint8_t*>(result->chars[i].bitmap));
    std::free(result->chars);
    result->chars = nullptr;
    result->count = 0;
}

} // extern "C"
