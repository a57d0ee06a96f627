// Conversions between a caller's image and the packed 24-bit work format, and the copy of the model
// curves into its page-line set.
#include "Frame.h"
#include "Model.h"

#include <cstring>

namespace dewarp {

// Moves images between a caller's layout (1, 8 or 24 bits per pixel, rows widthstep bytes apart)
// and packed rows of exactly width * 3 bytes. One pair of functions converts through a separate
// buffer. The other closes up a padded 24-bit image in place and spreads it out again, so both
// calls need the same geometry and the same padding buffer. A depth that a function does not
// handle leaves its output untouched. The last part copies a model's boundary curves into its own
// line slots.
void InImage2ColorFormat(const unsigned char* src, int width, int height, int widthstep, int depth,
                         unsigned char* packed) {
    const size_t row = size_t(width) * 3;
    if (depth == 24) {
        if (size_t(widthstep) == row) {
            std::memcpy(packed, src, row * size_t(height));
            return;
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(packed + row * y, src + size_t(widthstep) * y, row);
    } else if (depth == 8) {
        for (int y = 0; y < height; ++y) {
            const unsigned char* s = src + size_t(widthstep) * y;
            unsigned char* d = packed + row * y;
            for (int x = 0; x < width; ++x)
                d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
        }
    } else if (depth == 1) {
        for (int y = 0; y < height; ++y) {
            const unsigned char* s = src + size_t(widthstep) * y;
            unsigned char* d = packed + row * y;
            // Pixels beyond the row's bytes (a widthstep of width / 8 rounded down) read as white.
            std::memset(d, 255, row);
            for (int b = 0; b < widthstep; ++b)
                for (int k = 0; k < 8; ++k) {
                    const int x = 8 * b + k;
                    if (x >= width) break;
                    // The highest bit is the leftmost pixel, and a set bit is white.
                    const unsigned char v = (s[b] >> (7 - k)) & 1 ? 255 : 0;
                    d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = v;
                }
        }
    }
}

// Only the first of the three channels is read for 8 and 1 bit, so a grey image that was expanded
// to three equal channels comes back exactly.
void ColorImage2InFormat(const unsigned char* packed, int width, int height, int widthstep, int depth,
                         unsigned char* dst) {
    const size_t row = size_t(width) * 3;
    if (depth == 24) {
        if (size_t(widthstep) == row) {
            std::memcpy(dst, packed, row * size_t(height));
            return;
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(dst + size_t(widthstep) * y, packed + row * y, row);
    } else if (depth == 8) {
        for (int y = 0; y < height; ++y) {
            const unsigned char* s = packed + row * y;
            unsigned char* d = dst + size_t(widthstep) * y;
            for (int x = 0; x < width; ++x)
                d[x] = s[3 * x];
        }
    } else if (depth == 1) {
        for (int y = 0; y < height; ++y) {
            const unsigned char* s = packed + row * y;
            unsigned char* d = dst + size_t(widthstep) * y;
            for (int b = 0; b < widthstep; ++b) {
                unsigned char v = 0;
                for (int k = 0; k < 8; ++k) {
                    const int x = 8 * b + k;
                    // 128 and above becomes a set bit. Bits past the width stay 0: with width 10,
                    // the second byte can only hold 0x80 and 0x40.
                    if (x < width && s[3 * x] >= 128) v |= uint8_t(0x80 >> k);
                }
                d[b] = v;
            }
        }
    }
}

void GetUnalignedColorData(unsigned char* image, int width, int height, int widthstep, int depth,
                           unsigned char* padding) {
    const size_t row = size_t(width) * 3;
    if (depth != 24 || size_t(widthstep) <= row || height <= 0) return;
    const size_t pad = size_t(widthstep) - row;
    // The padding must be saved before any row moves. With width 2 and widthstep 8, row 1 moves
    // from byte 8 to byte 6 and overwrites row 0's padding at bytes 6 and 7.
    for (int y = 0; y < height; ++y)
        std::memcpy(padding + pad * y, image + size_t(widthstep) * y + row, pad);
    // Rows move towards the start, so going upwards never overwrites a row still to be read.
    // Source and destination can overlap, hence memmove.
    for (int y = 1; y < height; ++y)
        std::memmove(image + row * y, image + size_t(widthstep) * y, row);
}

void GetAlignedColorData(unsigned char* image, int width, int height, int widthstep, int depth,
                         const unsigned char* padding) {
    const size_t row = size_t(width) * 3;
    if (depth != 24 || size_t(widthstep) <= row || height <= 0) return;
    const size_t pad = size_t(widthstep) - row;
    // The last row goes first, because rows now move towards the end: in the 2-pixel example,
    // moving row 1 to bytes 8 to 13 would destroy the start of packed row 2 at byte 12.
    for (int y = height - 1; y >= 1; --y)
        std::memmove(image + size_t(widthstep) * y, image + row * y, row);
    if (padding == nullptr) return;
    for (int y = 0; y < height; ++y)
        std::memcpy(image + size_t(widthstep) * y + row, padding + pad * y, pad);
}

namespace {

// Sample i of the slot belongs to x = iStartX + i. The end points are stored even when no samples
// can be copied.
void fillSlot(stLineCurve& slot, const tagBOOK_MODEL& m, int a, int b, int curve) {
    slot.iStartX = m.iPointX[a];
    slot.iEndX = m.iPointX[b];
    slot.iStartY = m.iPointY[a];
    slot.iEndY = m.iPointY[b];
    // Both ends count, so x from 100 to 400 needs 301 samples.
    const int n = slot.iEndX - slot.iStartX + 1;
    if (n <= 0 || m.pCurveY[curve] == nullptr) return;
    // A slot and the curve carry at most their own number of samples.
    const int count = std::min({n, LIBDEWARP_MAX_SAMPLES, std::max(m.iCurveLen[curve], 0)});
    for (int i = 0; i < count; ++i)
        slot.fY[i] = float(m.pCurveY[curve][i]);
}

} // namespace

void FillBookBBLine(tagBOOK_MODEL* model) {
    if (model == nullptr) DEWARP_PARAM_ERROR();
    tagLINE_INFO& lines = model->stLineInfo;
    // A line count of 0 is raised to 1, which keeps the last-line index from going below the
    // block's first slot.
    const int left = std::clamp(lines.iLineNum[0], 1, LIBDEWARP_BLOCK_LINES);
    const int right = std::clamp(lines.iLineNum[1], 1, LIBDEWARP_BLOCK_LINES);
    fillSlot(lines.curve[0], *model, 0, 1, 0);
    fillSlot(lines.curve[left - 1], *model, 3, 4, 2);
    fillSlot(lines.curve[LIBDEWARP_BLOCK_LINES], *model, 1, 2, 1);
    fillSlot(lines.curve[LIBDEWARP_BLOCK_LINES + right - 1], *model, 4, 5, 3);
}

} // namespace dewarp
