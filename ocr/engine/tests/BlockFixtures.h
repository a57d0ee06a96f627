// Blocks of square specks for block-recognition tests that need no dictionary.
#pragma once

#include "glyphread/Memory.h"
#include "lineexe/LineRecords.h"

#include <cstdint>
#include <vector>

namespace blocktest {

// Rectangles of size w x h every step pixels along a horizontal line, ink in the image.
struct SpeckBlock {
    int32_t width, height, stride;
    std::vector<uint8_t> image;
    std::vector<TEXT_LINE*> lines;
    SpeckBlock(int32_t w, int32_t h)
        : width(w), height(h), stride((w + 7) / 8), image(size_t(stride) * h, 0) {}
    ~SpeckBlock() {
        for (TEXT_LINE* l : lines) {
            GR_FREE(l->rects);
            GR_FREE(l->cands);
            GR_FREE(l);
        }
    }
    void ink(int32_t x, int32_t y) { image[size_t(y) * stride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8)); }
    // count rectangles size high and wide (width when given) every step pixels.
    TEXT_LINE* addLine(int32_t y, int32_t count, int32_t size, int32_t step, int32_t wide = 0) {
        const int32_t w = wide ? wide : size;
        auto* l = static_cast<TEXT_LINE*>(GR_CALLOC(1, sizeof(TEXT_LINE)));
        l->rects = static_cast<RECT_NODE*>(GR_CALLOC(size_t(count), sizeof(RECT_NODE)));
        l->count = int16_t(count);
        l->direction = 1;
        for (int32_t i = 0; i < count; ++i) {
            RECT_NODE& r = l->rects[i];
            r.x = int16_t(4 + i * step);
            r.y = int16_t(y);
            r.width = int16_t(w);
            r.height = int16_t(size);
            r.next = i + 1 < count ? &l->rects[i + 1] : nullptr;
            r.prev = i ? &l->rects[i - 1] : nullptr;
            for (int32_t yy = 0; yy < size; ++yy)
                for (int32_t xx = 0; xx < w; ++xx)
                    ink(r.x + xx, y + yy);
        }
        l->left = 4;
        l->right = int16_t(4 + (count - 1) * step + w - 1);
        l->top = int16_t(y);
        l->bottom = int16_t(y + size - 1);
        if (!lines.empty()) lines.back()->next = l;
        lines.push_back(l);
        return l;
    }
};

} // namespace blocktest
