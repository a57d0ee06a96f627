// A tiny text detector model made by the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace zarntest {

// A one-stage model with 8 x 4 windows: one box over the horizontal-gradient map decides.
inline std::vector<uint8_t> DetectorModel(float threshold = 0.5f) {
    std::vector<uint8_t> b;
    auto i32 = [&b](int32_t v) {
        uint8_t raw[4];
        std::memcpy(raw, &v, 4);
        b.insert(b.end(), raw, raw + 4);
    };
    auto f32 = [&b](float v) {
        uint8_t raw[4];
        std::memcpy(raw, &v, 4);
        b.insert(b.end(), raw, raw + 4);
    };
    for (int32_t v : {8, 4, 0, 1})
        i32(v);
    i32(0);
    i32(1); // features
    for (int32_t v : {0, 0, 0, 0, 8, 4, 0})
        i32(v);
    i32(2); // table length
    i32(0);
    for (int32_t v : {0, 0, 0, 0})
        i32(v);
    for (int32_t v : {1, 2, 3, 4})
        i32(v);
    i32(1); // nodes
    i32(0);
    f32(threshold);
    i32(-1);
    i32(-2);
    i32(3); // leaves
    for (float v : {0.0f, -1.0f, 1.0f})
        f32(v);
    for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.9f, 0.0f, 0.1f, 0.0f})
        f32(v);
    return b;
}

} // namespace zarntest
