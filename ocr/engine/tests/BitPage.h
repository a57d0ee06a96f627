// A 1-bit page (1 = black, most significant bit leftmost) for the frame recognizer's tests, which also
// sets the page geometry the recognizer reads.
#pragma once

#include "tables/sel/HyouRecords.h"
#include "tables/sel/SelRecords.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

struct BitPage {
    int width, height, rowBytes;
    std::vector<uint8_t> data;
    BitPage(int w, int h) : width(w), height(h), rowBytes((w + 7) / 8), data(size_t(rowBytes) * h) {}
    // Makes this the page of the request: SIZEX_ORG, SIZEY_ORG and the scale to the working image.
    void install(int scale) const {
        SIZEX_ORG = width;
        SIZEY_ORG = height;
        STR_SIZE = scale;
    }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            data[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    bool at(int x, int y) const { return data[size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8)); }
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y);
    }
    // A line of the given thickness (rows for a shallow line, columns for a steep one) between two points.
    void line(int x0, int y0, int x1, int y1, int thickness) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
        for (int i = 0; i <= n; ++i) {
            const int x = x0 + (x1 - x0) * i / std::max(n, 1), y = y0 + (y1 - y0) * i / std::max(n, 1);
            for (int t = 0; t < thickness; ++t)
                steep ? set(x + t - thickness / 2, y) : set(x, y + t - thickness / 2);
        }
    }
    const uint8_t* bits() const { return data.data(); }
};
