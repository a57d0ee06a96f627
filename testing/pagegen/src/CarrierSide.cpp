// The side of a carrier sheet: the transparent folder's printed header above the document it holds.

#include "qv/pagegen/PageGen.h"

#include <algorithm>

namespace qv::pagegen {

Page carrierSide(const Page& content, bool lineAtRight) {
    auto px = [&](double mm) { return int(mm * content.dpi / 25.4); };
    Page side;
    side.dpi = content.dpi;
    side.width = px(216);
    side.height = content.height + px(45);
    side.angleDeg = content.angleDeg;
    side.script = content.script;
    side.vertical = content.vertical;
    side.fontFile = content.fontFile;
    side.grey.assign(size_t(side.width) * side.height, 255);
    auto ink = [&](int x1, int y1, int x2, int y2) { // inclusive start, exclusive end
        for (int y = std::max(0, y1); y < std::min(side.height, y2); ++y)
            std::fill(side.grey.begin() + ptrdiff_t(y) * side.width + std::max(0, x1),
                      side.grey.begin() + ptrdiff_t(y) * side.width + std::min(side.width, x2), uint8_t(20));
    };
    for (int x = px(36); x < side.width - px(36); x += 2 * px(4))
        ink(x, 0, std::min(x + px(4), side.width - px(36)), px(16));
    // The line's first rows are a little shorter, as a printed edge scans.
    ink(px(12), px(20), side.width - px(12), px(20) + 2);
    ink(px(10), px(20) + 2, side.width - px(10), px(24));
    const int vx = lineAtRight ? side.width - px(11) : px(6);
    ink(vx, px(5), vx + px(5), px(20));
    const int ox = px(3), oy = px(28);
    for (int y = 0; y < content.height && oy + y < side.height; ++y)
        for (int x = 0; x < content.width && ox + x < side.width; ++x)
            side.grey[size_t(oy + y) * side.width + size_t(ox + x)] =
                content.grey[size_t(y) * content.width + x];
    side.lines = content.lines;
    for (LineTruth& line : side.lines)
        for (auto& corner : line.corners)
            corner[0] += ox, corner[1] += oy;
    return side;
}

} // namespace qv::pagegen
