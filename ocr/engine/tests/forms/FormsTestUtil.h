// Shared helpers of the form-layer tests: Shift-JIS texts made from UTF-8, and character records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "formgen/FormGen.h"
#include "glyphread/LayoutStructure.h"

namespace formstest {

// The CP932 bytes of a UTF-8 text.
inline std::string sjis(const std::string& utf8) {
    std::string out;
    for (uint16_t c : qv::formgen::toShiftJis(utf8)) {
        if (c > 0xFF) out.push_back(char(c >> 8));
        out.push_back(char(c & 0xFF));
    }
    return out;
}

// The one CP932 code of a one-character UTF-8 text.
inline uint16_t code(const std::string& utf8) {
    return qv::formgen::toShiftJis(utf8).at(0);
}

inline tagCharColor charAt(uint16_t c, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                           uint16_t second = 0) {
    tagCharColor ch{};
    ch.code = c;
    ch.moreCands[0].code = second;
    ch.imageArea = {left, top, right, bottom};
    return ch;
}

// Intersection over union of two rectangles (exclusive right and bottom).
inline double iou(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    const int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    if (w <= 0 || h <= 0) return 0.0;
    const auto area = [](const VUMOOCR_AREA& r) {
        return int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
    };
    return double(w * h) / double(area(a) + area(b) - w * h);
}

} // namespace formstest
