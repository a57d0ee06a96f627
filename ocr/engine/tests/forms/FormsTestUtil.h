// Shared helpers of the form-layer tests: Shift-JIS texts made from UTF-8, and character records.
#pragma once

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

} // namespace formstest
