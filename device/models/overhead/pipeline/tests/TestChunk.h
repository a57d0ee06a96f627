/*
 * Gives tests an owned RGB buffer together with an image record that describes it.
 */
#pragma once

#include "qv/device/GannetDistortion.h"

#include <cstdint>
#include <vector>

namespace qv::device::devtest {

// An RGB chunk with its image record.
struct Chunk {
    int width, lines;
    std::vector<uint8_t> rgb;
    Chunk(int w, int h, uint8_t fill = 0) : width(w), lines(h), rgb(size_t(w) * size_t(h) * 3, fill) {}
    // The record points into rgb without owning it, so the chunk must outlive the record and rgb
    // must not be resized meanwhile.
    KELVAIMG record(int resolution = 300) {
        KELVAIMG k;
        k.pixels = rgb.data();
        k.width = width;
        k.lines = lines;
        k.rowBytes = width * 3;
        k.size = int32_t(rgb.size());
        k.resolution = k.xResolution = k.yResolution = resolution;
        return k;
    }
    uint8_t& at(int y, int x, int c) { return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)]; }
};

} // namespace qv::device::devtest
