#pragma once

#include "glyphread/Label.h"

#include <cstdint>

namespace glyphtest {

// A label record of the box from (x0, y0) to (x1, y1), both corners inside; the other fields zero.
inline LB labelBox(int x0, int y0, int x1, int y1) {
    LB l{};
    l.xs = uint16_t(x0);
    l.ys = uint16_t(y0);
    l.xe = uint16_t(x1);
    l.ye = uint16_t(y1);
    return l;
}

} // namespace glyphtest
