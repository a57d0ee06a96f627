// Small synthetic images with a margin around the region of interest, and reference computations.
#pragma once

#include <qv/pixel/Primitives.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixeltest {

// An 8-bit (or 16-bit) buffer of (w + 2m) x (h + 2m) elements of `channels` channels, filled with a
// seeded pattern; roi() points at the first element of the inner w x h region.
template <typename T> struct Buffer {
    int w, h, m, channels;
    int stride; // elements a row
    std::vector<T> data;
    Buffer(int w_, int h_, int m_, int ch = 1, uint32_t seed = 1, int lo = 0, int hi = 255)
        : w(w_), h(h_), m(m_), channels(ch), stride((w_ + 2 * m_) * ch + 5),
          data(size_t(stride) * size_t(h_ + 2 * m_)) {
        uint32_t s = seed * 2654435761u + 12345u;
        for (T& v : data) {
            s = s * 1664525u + 1013904223u;
            v = T(lo + int((s >> 8) % uint32_t(hi - lo + 1)));
        }
    }
    int step() const { return stride * int(sizeof(T)); }
    T* roi() { return data.data() + size_t(m) * stride + size_t(m) * channels; }
    // Element (x, y, c) relative to the region's origin; x and y may reach into the margin.
    T at(int x, int y, int c = 0) const {
        return data[size_t(y + m) * stride + size_t(x + m) * channels + c];
    }
    T& ref(int x, int y, int c = 0) { return data[size_t(y + m) * stride + size_t(x + m) * channels + c]; }
};

// A QVIMG view of caller memory (not owned) for the image-level calls.
QVIMG View(uint8_t* data, int depth, int width, int height, int bpl);

} // namespace pixeltest
