// Label boxes for the line-extraction tests.
#pragma once

#include "glyphread/Label.h"

#include <cstdint>

// The inclusive box x1..x2, y1..y2 with a link mark.
inline LB box(int x1, int y1, int x2, int y2, int32_t mark = 0, uint16_t number = 1) {
    LB l{};
    l.number = number;
    l.xs = static_cast<uint16_t>(x1);
    l.ys = static_cast<uint16_t>(y1);
    l.xe = static_cast<uint16_t>(x2);
    l.ye = static_cast<uint16_t>(y2);
    l.value = static_cast<uint32_t>(mark);
    return l;
}
